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
