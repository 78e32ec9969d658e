// Painting's records that the option block carries, so that a dialog and a
// queue line edit the same values and a recorded line shows them.
#pragma once
#include <cstdint>

// Punch and register: the punch point (image pixels, row 0 the bottom row),
// what a link or paste registers at and which corner.
enum : int32_t {
  PUNCH_AT_POINT = 9203,
  PUNCH_AT_CENTER = 9204,
  PUNCH_AT_CORNER = 9205,
  PUNCH_UPPERLEFT = 9206,
  PUNCH_UPPERRIGHT = 9207,
  PUNCH_LOWERRIGHT = 9208,
  PUNCH_LOWERLEFT = 9209,
};
enum : uint32_t { PUNCH_LINKS = 1, PUNCH_PASTE = 2 };
struct PunchParams {
  int32_t x, y;
  int32_t source;  // PUNCH_AT_*
  int32_t corner;  // PUNCH_UPPERLEFT .. PUNCH_LOWERLEFT
  uint32_t flags;  // PUNCH_LINKS, PUNCH_PASTE
};
static_assert(sizeof(PunchParams) == 20, "five 32-bit fields");

// The bitmap fill of draw objects: the file, its page, masking, calculate
// mode and the one-to-one and refresh choices.
enum : int32_t {
  BITMAP_MASK_NONE = 28203,
  BITMAP_MASK_CLEAR = 28204,
  BITMAP_MASK_ALPHA = 28205,
  BITMAP_MASK_MATTE = 28206
};
enum : uint32_t { BITMAP_ONETOONE = 1, BITMAP_REFRESH = 4 };
struct BitmapOptions {
  int32_t mask;  // BITMAP_MASK_*
  int32_t calc;  // 6430..6438
  char fileName[260];
  int32_t format;  // a FileFormatId; -1 the name's extension decides
  int32_t page;    // image number in a multi-page file
  uint32_t flags;  // BITMAP_ONETOONE, BITMAP_REFRESH
};
static_assert(sizeof(BitmapOptions) == 280, "five 32-bit fields and a 260-character name");

// The paste request: what a paste places, where and how. One in the option
// block (what EDIT:PASTE and the paste commands set), and a copy in every
// paste task. Positions (location, corners) count x from the left and y
// down from the top edge of the target; sizes are pixels, scales percent
// (negative mirrors), angles tenths of a degree.
enum : int32_t {
  PASTE_FROM_CLIPBOARD = 0,
  PASTE_FROM_FILE = 1,
  PASTE_FROM_WINDOW = 2,
  PASTE_FROM_SYSTEM = 3,
  PASTEMASK_ALPHA = 31204,
  PASTEMASK_MATTE = 31205,
  PASTEMASK_REPLACE = 31230,
};
enum : uint32_t {
  PASTE_PROXYCLEAR = 0x1,
  PASTE_NOPASTE = 0x4,  // "PASTE=NO"
  PASTE_READFLAGS = 0x40,
  PASTE_UNDOOPEN = 0x80,
  PASTE_QUIET = 0x200,
  PASTE_FILEOFFSETS = 0x400,
  PASTE_LOCKPROPORTION = 0x800,
  PASTE_CORNERSGIVEN = 0x1000,  // the request's corners place it (else its place, size and angle)
};
// The floating paste's placement: the frame tool keeps it up to date while
// the paste floats, and bitmap objects hand in one of the same layout.
// Positions are image pixels counted from the top-left, as the paste's
// location is.
struct PasteFrame {
  int32_t lead[2];
  int32_t angle, skew;        // tenths of a degree
  int32_t x, y;               // where the frame's bounds start
  double scaleX, scaleY;      // percent; negative mirrors in X, inverts in Y
  int32_t corners[4][2];      // top-left, bottom-left, bottom-right, top-right
  int32_t flags;              // nonzero while the frame floats; cleared when the paste is applied
  int32_t movedOnly, dx, dy;  // the last change only moved the frame, by (dx, dy)
  int32_t bitmap;             // a paste from a file: its picture's bitmap-table id (rows read), else 0
  int32_t spare1;
  int32_t masking;  // the masking in force
  int32_t spare2;
  int32_t width, height;
  int32_t margin[2];  // their sum widens the proxy for a frame effect
};
static_assert(sizeof(PasteFrame) == 120, "thirty 32-bit words");
struct PasteOptions {
  int32_t bytesPerPixel;  // the target's, set by the paste task
  int32_t sourceKind;     // PASTE_FROM_*
  int32_t showFrame;
  int32_t pasteMasking;   // the masking of every source but a file
  int32_t bitmapMasking;  // the masking of a file
  int32_t masking;        // in force: 31202 None, 31203 Clear, 31204 Alpha, 31205 Matte, 31230 replace
  int32_t calcMode;       // 6430..6438
  int32_t opacity;        // 0..255, 255 opaque
  double scaleX, scaleY;
  int32_t width, height;
  int32_t angle, skew;
  int32_t locationX, locationY;
  int32_t scaleQuality, rotateQuality;  // 1 Low, 2 Med, 3 High
  int32_t sourceWidth, sourceHeight;
  uint8_t fillColor[16];  // a ColorSwatch: the key colour of Clear masking
  int32_t corners[4][2];  // where the source's top-left, bottom-left, bottom-right and top-right land
  uint32_t composeFlags;
  uint32_t taskState;
  uint32_t pasteFlags;  // PASTE_*
  int32_t page;         // the page of a file source of several, from 0
  PasteFrame frame;     // the floating paste's frame, while it is up
};
static_assert(sizeof(PasteOptions) == 272, "a fixed record of 32-bit fields and doubles");
