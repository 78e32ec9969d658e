// The live preview of an effect dialog: a picture box (control 7500) that
// shows the effect, with the dialog's not yet accepted parameters, applied by
// the engine's buffer mode to an area of the image read into a buffer. The
// dialog carries its PreviewInfo as the window property "ZAN_PREV_DLG".
// User-interface thread only: a render runs ApplyEffect inline.
#pragma once
#include "effects/effects.h"
#include <vector>

#define PREVIEW_PROP "ZAN_PREV_DLG"

enum : int { IDC_PREVIEW = 7500, IDM_PREVIEWTOGGLE = 7501, IDM_PREVIEWOPTIONS = 7502 };

// PreviewInfo flags.
enum : uint32_t {
  PV_FIT = 0x1,          // fit the whole image into the control
  PV_AREACURRENT = 0x2,  // the area buffer is current
  PV_VIEWPENDING = 0x4,  // a read of the zoomed-in part is pending
  PV_SOURCENEW = 0x8,    // the source changed since the last render
  PV_REFRESHING = 0x10,  // a refresh is under way
  PV_DISABLED = 0x20,    // preview disabled: "BMP_OF_NOTHUMBNAIL" shown instead
  PV_PROGRESS = 0x40,    // show the progress meter while rendering
  PV_CAPTION = 0x80,     // show the status caption while rendering
  PV_LINKED = 0x100,     // reading the linked source
  PV_IGNOREVIEW = 0x200, // the first area is the whole image, not the visible part
};

// One per open effect dialog. Pixels are the image's own layout (4 or 5
// bytes, alpha last), row 0 the bottom row, rows packed.
struct PreviewInfo {
  ImageRecord *image;
  HWND picture;
  intptr_t dialogData;            // what the dialog passed when attaching
  const uint8_t *source;          // the area as read, before the effect: area or view pixels
  int32_t width, height;          // of the source
  std::vector<uint8_t> area;      // the whole chosen area
  int32_t areaWidth, areaHeight;
  std::vector<uint8_t> view;      // the part of the area shown while zoomed in
  int32_t viewWidth, viewHeight;
  PixelRect chosen;               // image rectangle the user chose: x0, y0, x1, y1 as left, top,
                                  // right, bottom, row 0 the bottom row
  PixelRect shown;                // image rectangle shown now
  int32_t command;                // the effect previewed
  void *params;                   // the dialog's working parameter block
  void *extra;                    // what the effect reads beside it (ApplyBuffer::extra)
  std::vector<uint8_t> work;      // during a render: what the effect reads and writes
  uint32_t flags;                 // PV_*
  const uint8_t *linked;          // the linked source's pixels for the source's area, or null
  std::vector<uint8_t> areaLinked, viewLinked;
  // Beside the record: the image pane, its bytes per pixel, and what the
  // dialog's system menu and Cancel put back.
  HWND pane;
  int32_t pixelBytes;
  int32_t calcAtAttach, transparencyAtAttach;
  int32_t transparency;           // the preview's transparency, 255 opaque
  RECT firstWindow;               // the dialog's first size: it never shrinks below
  RECT lastClient;                // its client size before the last resize
  int32_t *placeKey;              // the settings rectangle the dialog is kept at, or null
  WNDPROC oldProc;
};

// What an effect dialog hands AttachPreview.
struct PreviewAttach {
  HWND pane;         // the image pane previewed
  int command;       // the effect command (6303 for the filters)
  void *params;      // the dialog's working parameter block
  void *extra;       // ApplyBuffer::extra: the Custom filter's kernel record
  int32_t *placeKey; // settings rectangle (EfxFilterDlgRect ...), or null
  uint32_t flags;    // PV_FIT, PV_DISABLED, PV_IGNOREVIEW
  intptr_t dialogData;
};

// on: subclasses the dialog, hangs a new PreviewInfo on it, builds the system
// menu and places the dialog at its rectangle; the first render is the
// caller's UpdatePreview(mode 1). off: undoes all of it. 1 or 0 on failure.
int AttachPreview(HWND dialog, const PreviewAttach *attach, int on);
// The dialog's preview, or null.
PreviewInfo *DialogPreview(HWND dialog);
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
// 1 when a left-button press waits, or a released Esc key was taken.
int PreviewAbortCheck(int progress);
