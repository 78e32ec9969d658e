// What the brush controller (paint/brushes/controller.cpp) and its tracker (paint/brushes/tracker.cpp)
// share: the stroke's option bits and paint operations, the tracking state,
// and the controller's helpers that the tracker calls.
#pragma once
#include "paint/paint.h"
#include "paint/brushes/shape.h"
#include <vector>

// BrushOptionsFlag bits the stroke itself keeps.
enum : int32_t {
  BOF_CONNECTING = 0x1,
  BOF_LINE = 0x2,
  BOF_LINESTART = 0x4,
  BOF_LINEDRAWN = 0x8,
  BOF_BEGINUNDO = 0x10,
  BOF_ZOOMED = 0x20,
  BOF_ALTPRESS = 0x40,
  BOF_KEPTATEND = 0x80 | 0x100 | 0x400 | 0x800,  // the pressure choices
};
// BrushUndoMode bits.
enum : int32_t { UNDO_EVERYCLICKS = 1, UNDO_NEWWINDOW = 2, UNDO_NEWBRUSH = 4 };
// Paint procedure operations.
enum {
  OP_SETUP = 1,
  OP_PRESS = 2,
  OP_DAB = 3,
  OP_COLOURS = 6,
  OP_OPACITY = 7,
  OP_RESIZE = 9,
  OP_END = 10,
  OP_ENDRESIZE = 11
};

// BrushOptionsFlag bits of pen pressure.
enum : int32_t {
  BOF_PRESSUREDENSITY = 0x80,
  BOF_PRESSURESIZE = 0x100,
  BOF_RESIZING = 0x200,
  BOF_TOWARDMIN = 0x400,
  BOF_DENSITYINVERTED = 0x800
};

// The Shift stroke: the brush painting the image's undo copy back, set up
// at a Shift press beside the main stroke and ended at its release; and
// the custom brush laying its own pixels.
enum { kShiftStroke = 2312, kCustomImage = 2311 };

// The tracker's state: one press to its release on one pane, and what the
// copying brushes keep between strokes.
struct BrushTracking {
  HWND pane;         // the pane the stroke is set up for
  int tracking;      // the button is held
  POINT last;        // the last dab (image point)
  int lastPressure;  // ... and the pen's pressure there
  POINT lineStart;   // the line mode's start, while BOF_LINESTART
  int32_t clicksToUndo;
  HWND source;     // the clone's source pane, picked by its first press
  POINT sourceAt;  // ... and the point picked there
  POINT offset;    // source point minus dab point, fixed by the clone's second press
  POINT smudgeAt;  // where the smudge picks up its next dab
  int shift;       // a Shift stroke paints this press's stroke
  int shiftBack;   // ... from the undo copy this many steps back
  POINT pointer;   // the last pane point the pointer was seen at
  bool over;       // ... and it is over the pane
  // A connected stroke's points while the button is held (image points),
  // and where its XOR trail runs on the pane.
  std::vector<BrushCurvePoint> points;
  std::vector<POINT> trail;
  // Ctrl at the press: 1 armed, then 2 along the row or 4 along the column
  // through the press point.
  int constrain;
  POINT pressAt;
  // Line mode's XOR line from the line start (pane points) while the button is held.
  POINT lineFrom, lineTo;
  bool lineShown;
  // Alt+Ctrl at the press: rows are selected from rowFrom (an image row)
  // until the release.
  int rowSelect;
  int rowFrom;
};
extern BrushTracking g_brushTrack;
enum { CONSTRAIN_ARMED = 1, CONSTRAIN_ROW = 2, CONSTRAIN_COLUMN = 4 };

// The stroke's size from now on (the soft and hard brushes' BrushSize stays).
void SetStrokeSize(int size);
// The current shape's feedback (BFB_*).
int BrushCursorKind();
void FreeStrokeBuffers(BrushStroke *s);
// Clears the stroke's buffer pointers without freeing them (a copy's own are made anew).
void ForgetStrokeBuffers(BrushStroke *s);
// The colour a dab lays and how it blends, from the image and the options.
void TakeStrokeColour(ImageRecord *r, BrushStroke *s);
// The copying brushes' source: the brush's square of source's image centred
// on (cx, cy), the mask as its alpha.
int PickBrushSource(HWND source, BrushStroke *s, int cx, int cy);
