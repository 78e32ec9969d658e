// The live preview of an effect dialog: a picture box (IDC_PREVIEW) that
// shows the effect, with the dialog's not yet accepted parameters, applied by
// the engine's buffer mode to an area of the image read into a buffer. The
// dialog carries its PreviewInfo as the window property "ZAN_PREV_DLG".
// User-interface thread only: a render runs ApplyEffect inline.
#pragma once
#include "effects/effects.h"
#include <vector>

#define PREVIEW_PROP "ZAN_PREV_DLG"

// The preview box's menu items (the box is IDC_PREVIEW of resource.h).
enum : int { IDM_PREVIEWTOGGLE = 7501, IDM_PREVIEWOPTIONS = 7502 };

// PreviewInfo flags.
enum : uint32_t {
  PV_FIT = 0x1,           // fit the whole image into the control
  PV_AREACURRENT = 0x2,   // the area buffer is current
  PV_VIEWPENDING = 0x4,   // a read of the zoomed-in part is pending
  PV_SOURCENEW = 0x8,     // the source changed since the last render
  PV_REFRESHING = 0x10,   // a refresh is under way
  PV_DISABLED = 0x20,     // preview disabled: "BMP_OF_NOTHUMBNAIL" shown instead
  PV_PROGRESS = 0x40,     // show the progress meter while rendering
  PV_CAPTION = 0x80,      // show the status caption while rendering
  PV_LINKED = 0x100,      // reading the linked source
  PV_IGNOREVIEW = 0x200,  // the first area is the whole image, not the visible part
};

// One per open effect dialog. Pixels are the image's own layout (4 or 5
// bytes, alpha last), row 0 the bottom row, rows packed.
struct PreviewInfo {
  ImageRecord *image;
  HWND picture;
  intptr_t dialogData;        // what the dialog passed when attaching
  const uint8_t *source;      // the area as read, before the effect: area or view pixels
  int32_t width, height;      // of the source
  std::vector<uint8_t> area;  // the whole chosen area
  int32_t areaWidth, areaHeight;
  std::vector<uint8_t> view;  // the part of the area shown while zoomed in
  int32_t viewWidth, viewHeight;
  PixelRect chosen;           // image rectangle the user chose: x0, y0, x1, y1 as left, top,
                              // right, bottom, row 0 the bottom row
  PixelRect shown;            // image rectangle shown now
  int32_t command;            // the effect previewed
  void *params;               // the dialog's working parameter block
  void *extra;                // what the effect reads beside it (ApplyBuffer::extra)
  std::vector<uint8_t> work;  // during a render: what the effect reads and writes
  uint32_t flags;             // PV_*
  const uint8_t *linked;      // the linked source's pixels for the source's area, or null
  std::vector<uint8_t> areaLinked, viewLinked;
  // Beside the record: the image pane, its bytes per pixel, and what the
  // dialog's system menu and Cancel put back.
  HWND pane;
  int32_t pixelBytes;
  int32_t calcAtAttach, transparencyAtAttach;
  int32_t transparency;  // the preview's transparency, 255 opaque
  RECT firstWindow;      // the dialog's first size: it never shrinks below
  RECT lastClient;       // its client size before the last resize
  int32_t *placeKey;     // the settings rectangle the dialog is kept at, or null
  WNDPROC oldProc;
};

// What an effect dialog hands AttachPreview.
struct PreviewAttach {
  HWND pane;          // the image pane previewed
  int command;        // the effect command (6303 for the filters)
  void *params;       // the dialog's working parameter block
  void *extra;        // ApplyBuffer::extra: the Custom filter's kernel record
  int32_t *placeKey;  // settings rectangle (EfxFilterDlgRect ...), or null
  uint32_t flags;     // PV_FIT, PV_DISABLED, PV_IGNOREVIEW
  intptr_t dialogData;
};

// on: subclasses the dialog, hangs a new PreviewInfo on it, builds the system
// menu and places the dialog at its rectangle; the first render is the
// caller's UpdatePreview(mode 1). off: undoes all of it. 1 or 0 on failure.
int AttachPreview(HWND dialog, const PreviewAttach *attach, int on);
// The dialog's preview, or null.
PreviewInfo *DialogPreview(HWND dialog);
// OK and Cancel end an effect dialog (1 and 2) and Help shows the command's
// help: true when id was one of them.
bool EffectDialogButton(HWND dialog, int id, int command);
// 1 start, 2 back to the whole chosen area, 3 read the shown part, 4 render
// again only, 5 read again after the image changed, 6 end (free the
// buffers). Every mode but 6 ends with a render. 0 or a result code.
int UpdatePreview(PreviewInfo *preview, int mode);

// The dialog's choices, as its system menu and the Preview Options dialog
// make them: the calculate mode (OB_CALCMODE), the transparency
// (OB_TRANSPARENCY) and the preview's disabled flag; each re-renders.
void PreviewSetCalcMode(HWND dialog, int mode);
void PreviewSetTransparency(HWND dialog, int transparency);
void PreviewSetDisabled(HWND dialog, bool disabled);
// The modeless Preview Options dialog (9600) for the effect dialog's
// preview; one at a time. ClosePreviewOptions ends it.
void OpenPreviewOptions(HWND dialog);
void ClosePreviewOptions();
HWND PreviewOptionsWindow();

// The buffer-mode row callbacks (see ApplyBuffer): ZE_REPORTED when no
// preview is rendering for window's image.
int PreviewGetRows(HWND window, uint8_t *row, int x0, int x1, int y, unsigned flags);
int PreviewGetUndoRows(HWND window, uint8_t *row, int x0, int x1, int y, unsigned flags);
int PreviewGetLinkedRows(HWND window, uint8_t *row, int x0, int x1, int y, unsigned flags);
int PreviewPutRows(HWND window, const uint8_t *row, int x0, int x1, int y, unsigned flags);
// While window's preview renders: xy scaled by the preview's size over the
// size of the image area it shows (x by the widths, y by the heights).
void PreviewScaleToBuffer(HWND window, int32_t xy[2]);
// 1 when a left-button press waits, or a released Esc key was taken.
int PreviewAbortCheck(int progress);

// The picture's inner size (inside the box's two-pixel sunken frame).
void PreviewControlSize(HWND picture, int *w, int *h);

// The pixels of rect of pane's image (null: the whole image), rows from the
// bottom, in the image's own layout (4 or 5 bytes), scaled to fit the
// dialog's picture IDC_PREVIEWIMAGE, into *pixels and *size: 0 on success.
int DrawPreviewImage(HWND pane, HWND dialog, const PixelRect *rect, std::vector<uint8_t> *pixels, SIZE *size);
// w x h pixels of pb bytes (rows from the bottom) shown centred in picture;
// 5-byte pixels are packed to their four inks in place first.
void ShowPreviewPixels(HWND picture, uint8_t *pixels, int w, int h, int pb);
// The image's mask tint (MaskBuild) over n pixels of pb bytes.
void TintByMask(uint8_t *pixels, size_t n, int pb);

// The choice of the preview area on the image window: a state machine kept
// once for the program (0 idle, 1 choosing a point, 2 moving a box, 3
// dragging a box open), fed by the preview picture's notifications (event a
// PBN_ code: PBN_PRESS starts, PBN_CONTEXT, PBN_DOUBLE and PBN_ENTER confirm,
// PBN_RELEASE cancels) and by the image pane's messages. While it runs the
// effect dialog is out of sight and the box is drawn in XOR on the image
// window. 0, 2 when the preview was refreshed, 3 without an image.
int TrackPreviewArea(HWND dialog, int event, int key, PreviewInfo *preview);
// The dialog whose area is being chosen, or null.
HWND PreviewAreaDialog();
// Ends a choice under way without taking a new area.
void EndPreviewArea();

// ---- Picture-box strips of the hue, lightness and saturation range dialogs

// Drag-to-set on a picture box that shows a range's strip (events as the
// box's notifications): PBN_PRESS focuses and captures the box and chooses
// the spin control nearer the cursor (lowSpin or highSpin, both showing
// values in low..high across the box's width), noting Shift; PBN_RELEASE
// releases the capture; PBN_DOUBLE sets the chosen spin to its limit;
// PBN_MOVE adds the cursor's horizontal movement to the chosen spin, clamped,
// and sends the dialog WM_COMMAND(spin, NCN_CHANGED). With Shift held and
// PickCompanion set, the companion spin (spin - 2 with PickCompanionBelow,
// else spin + 2) moves by the same amount. A margin leaves that many pixels
// at each end of the box outside the range (a marker strip along a ramp).
enum : unsigned { PickCompanion = 1, PickCompanionBelow = 2 };
void PreviewPickColor(HWND dialog, int event, int boxId, POINT cursor, int lowSpin, int highSpin, int low, int high,
                      unsigned flags, int margin = 0);
// The column of a strip w pixels wide where value (clamped) lies in low..high.
int RangeColumn(int value, int low, int high, int w);
// Fills the picture box with a strip as wide as the box: mode 0 hues across
// at lightness 128 and saturation 255 (128 when not full), mode 1 greys of
// lightness 0 to 256 (64 to 192 when not full), mode 2 saturations 0 to 256
// (64 to 192 when not full) at hue 0 and lightness 128.
void FillHLSStrip(HWND box, int mode, bool full);
// Shows w x h 32-bit pixels (bottom row first) in the picture box.
void ShowBoxPixels(HWND box, const uint32_t *pixels, int w, int h);
// Draws the two 6-pixel-wide range markers at columns first and last of a
// strip of 32-bit pixels (w x h, rows packed) in XOR, from one of two
// patterns (pattern 0 points up, 1 points down); drawing again erases.
void DrawRangeMarkers(uint32_t *pixels, int w, int h, int first, int last, int pattern);
// Moves a marker control onto the top edge (flags bit 1) or the bottom edge
// of the picture box boxId: 10 pixels high and width + 10 wide.
void PlaceRangeMarker(HWND dialog, int control, int boxId, int width, unsigned flags);
