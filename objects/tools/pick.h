// The pick tool and the edit commands of the active object set: the
// selection frame on the pane (its XOR feedback, presses on its handles,
// drags and their end), select all, next and previous, flips, and the
// object clipboards behind Cut, Copy, Paste, Dupe and Clear (drawing objects
// in draw mode, lassos in paint mode). User-interface thread.
#pragma once
#include "core/memory/imagerec.h"
#include "objects/model/model.h"

// The pick tool's handler of a pane message (mouse, Space, right button).
// 1 always.
LRESULT ObjPickToolMouse(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam);
// The selection's feedback as the overlay paints it on dc: the frame with
// its handles (or the frame being dragged) and a selection band, while the
// pick tool is current.
void ObjPaintSelection(ImageRecord *r, HDC dc);
// The floating paste's frame on its pane's paint while the overlay (and so
// its own paint of the frame) is hidden.
void ObjPaintPasteFrame(ImageRecord *r, HDC dc);
// XOR-toggles the pick tool's feedback on the pane: the frame at rest with
// its handles, or during a drag the band, the frame being dragged or (when
// the preferences ask for outlines) the selected objects' outlines placed
// as the drag places them. Nothing without a selection or drag; twice
// leaves the pane as it was.
void ObjRedrawChanged(ImageRecord *r);
// The rotate icon (16 x 16, its top-left 7 pixels up and left of each
// corner) at the frame's four window corners, XOR-drawn on dc.
void ObjDrawRotateCorners(HDC dc, const POINT corners[4]);
// The edit commands (select, flip, cut, copy, paste, dupe, clear) of the
// image's active set. 1 when the command is one of them (*result set).
int ObjEditCommand(ImageRecord *r, ObjLayerRecord *layer, int command, LPARAM lParam, int *result);
// The attribute commands (ApplyColor, ApplyNone, ApplyTransparency,
// ApplySoftness, ApplyEdges, ApplyShadow) on the selected drawing objects
// (objects/tools/apply.cpp). 1 when the command is one of them in draw mode.
int ObjApplyCommand(ImageRecord *r, ObjLayerRecord *layer, int command, int *result);
// The pick-ups (2140-2150 and the ramp pick 2130): the primary selected
// drawing object's attributes into the settings, or the edge options block
// lParam points at (2143) and the shadow settings one (2150, else the
// option block's). 1 when the command is one of them (*result set).
int ObjPickUpCommand(ImageRecord *r, ObjLayerRecord *layer, int command, LPARAM lParam, int *result);
// Applies a finished drag from start to end (object units) to the selected
// objects: one undo step, the frame recomputed, the pane repainted.
void ObjDragEnd(ObjPoint start, ObjPoint end, ImageRecord *r);
// Drops the selection (its feedback goes with a repaint).
void ObjEditDeselectAll(ImageRecord *r);

// The hinges of Flip Horizontal and Flip Vertical (FLIP:HINGE Horz=,
// Vert=): 0 the left or top side, 1 the middle, 2 the right or bottom side.
// The flips about a side set them.
extern int32_t g_flipHingeHorz, g_flipHingeVert;
