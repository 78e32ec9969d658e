// The palette editor's state and the seam between its two halves: the
// palette part (panels/colour/palettedlg.cpp: grid, current colour, sliders,
// buttons) and the ramp part (panels/colour/rampdlg.cpp: stops, preview, type,
// mode, angle). One editor at a time, under the dialog lock, on the
// user-interface thread.
#pragma once
#include "panels/colour/palettecalc.h"
#include "objects/objectrecs.h"
#include "platform/win.h"

struct PaletteEditor {
  ColorSwatch palette[256];  // the edited copy
  ColorSwatch color;         // the current colour
  RampSettings ramp;         // the edited ramp (ramp editing only)
  int flags;                 // PALDLG_*
  bool rampEditing, ready;
  int bank, model;  // kept between runs
  PaletteModes modes;
  int markStart, markEnd;
  int selected, selectedStop;  // -1 none; a stop is 0-4
  // Drags: 0 none, 1 pressed, 2 moved.
  int gridDrag, wellDrag, stopDrag;
  bool pointDrag;  // the fifth well follows the pointer
  POINT pressCursor, pressWell;
  int32_t pressX, pressY;  // the point's place at the press
  bool filling;            // controls being set: their notices are ignored
  RECT layout[2];          // where the palette (0) and ramp (1) layouts were last
  HCURSOR dropColor, dropStart, dropEnd, noDrop;
  UINT helpContext;
};
extern PaletteEditor g_paletteEditor;

// Alpha mode: a ramp of mode 1 edits only the alpha bytes.
inline bool PaletteAlphaMode(const PaletteEditor &e) { return e.rampEditing && e.ramp.mode == 1; }

// Palette part, for the ramp part.
void DrawPaletteGrid(HWND dialog, bool resize);
void ShowPaletteSliders(HWND dialog);
// Where the pointer was at the last event of picture box id (screen point):
// drags take their points from their events, never from the cursor's place
// when the event is handled.
POINT PaletteEventPoint(HWND dialog, int id);
// A drop of the current colour at a screen point.
void DropPaletteColor(HWND dialog, POINT screen);
// The cursor a drag shows over the cursor's place.
void ShowDropCursor(HWND dialog, POINT screen);

// Ramp part: set-up, repaints, and its share of WM_COMMAND (true when the
// notice was one of its controls').
void InitRampPart(HWND dialog);
void ShowRampTypeControls(HWND dialog);
void DrawPaletteSwatches(HWND dialog);
void DrawRampPreview(HWND dialog);
void RedrawRampIfInRange(HWND dialog, int a, int b);
bool RampCommand(HWND dialog, int id, int code);
// The child of the ramp area under a screen point that takes a drop: a stop
// index 0-4, or -1.
int RampDropStop(HWND dialog, POINT screen);
