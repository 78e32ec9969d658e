// The draw tools on an image pane (rectangle, oval, freehand and Bezier
// paths) and the XOR overlay of the active object set: what the objects hook
// hands the mouse, key, timer and paint messages to. User-interface thread.
#pragma once
#include "core/memory/imagerec.h"
#include "objects/model/model.h"
#include "platform/handles.h"

struct ContourList;

// A window point in object units (through the picture pixel shown there),
// and back.
ObjPoint ObjWindowToDoc(const ImageRecord *r, POINT w);
POINT ObjDocToWindow(const ImageRecord *r, int32_t x, int32_t y);

// Where XOR feedback goes: the overlay's paint DC while the pane paints,
// else the pane's own; the XOR pen and no brush selected, both put back
// when it goes.
struct ObjXorSurface {
  WindowDC own;
  HDC dc = nullptr;
  int oldRop = 0;
  HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
  explicit ObjXorSurface(const ImageRecord *r);
  ObjXorSurface(const ObjXorSurface &) = delete;
  ObjXorSurface &operator=(const ObjXorSurface &) = delete;
  ~ObjXorSurface();
};

// The tool handler of the current draw tool for a pane message (mouse, keys,
// focus, the leave timer, UM_FINISHGESTURE). 1 always, as a window
// procedure's "not handled" for the messages it lets through.
LRESULT ObjToolMouse(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// The object made from count points of the draw buffer by a tool (CMD_Tools*)
// into the active set: a lasso (asLasso) or a drawing object with the current
// attributes. 1, or 0 on failure (nothing is left behind).
int ObjCreateFromTool(const PathPoint *points, int32_t count, int tool, int asLasso, ImageRecord *r);
// Finishes what the draw tool has pending: two points or more are closed
// back to the first one (a lasso in the lasso set); fewer are dropped. The
// buffer is empty afterwards.
void ObjCompleteDrawPath(ImageRecord *r);
// What a command does first to a path the draw tool has pending: two
// points or more become a lasso closed back to the first one, or in the
// draw set an open path ending at the last one; fewer are dropped.
void ObjEndDrawPath(ImageRecord *r);
// The lasso set's way to end a pending path: the selection goes first.
void ObjFinishDrawPath(ImageRecord *r);
// Drops the pending gesture and its feedback (a tool change).
void ObjToolReset(ImageRecord *r);
// The overlay over a rectangle the pane just painted (window units): the
// objects' outlines, the pending path and a drag's feedback, XOR-drawn on dc.
void ObjPaintOverlay(ImageRecord *r, HDC dc, const RECT *paint);
// One Bezier segment from (x0, y0) through the controls (x1, y1) and
// (x2, y2) to (x3, y3), document units, XOR-drawn on dc as rubber-band
// feedback: a straight one (controls on their ends) as one line, a curve
// flattened in quarter pixels of the window. Drawn again, it is gone.
void XorCurve(const ImageRecord *r, HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              int32_t x3, int32_t y3);
// One line, and a rectangle's four edges from corner a to corner b (either
// way round), in window units on an XOR surface's dc.
void XorLine(HDC dc, POINT a, POINT b);
void XorRectOutline(HDC dc, POINT a, POINT b);
// Contours in object units as window polylines on an XOR surface's dc,
// closed back to their first point when asked.
void XorContours(const ImageRecord *r, HDC dc, const ContourList &list, bool closed);
// One object's outline, XOR-drawn on the pane (drawn again, it is gone).
void ObjXorOutline(ImageRecord *r, const ObjectNode *node);
// The same on dc with the object placed by frame instead of its own.
void ObjXorOutlineAt(const ImageRecord *r, HDC dc, const ObjectNode *node, const ObjFrame &frame);

// The attribute converters of the tool settings (objects/tools/attrs.cpp):
// edge options with an edge colour, the shadow settings (sizes in image
// pixels, kept in document units), the fill of a fill mode (FILLKIND_COLOR
// with the colour, FILLKIND_BITMAP with the current bitmap fill while there
// is one, anything else none) with a transparency; and all of them
// from the current settings for a new drawing object. The getters fill the
// edge options and the shadow settings back from an object (sizes out of
// document units, ObjToPixels).
struct EdgeOptions;
struct ShadowSettings;
void ObjSetEdges(ObjAttributes *a, const EdgeOptions &edges, const ColorSwatch &color, const ImageRecord *r);
void ObjSetShadow(ObjAttributes *a, const ShadowSettings &shadow, const ImageRecord *r);
void ObjGetEdges(const ObjAttributes &a, EdgeOptions *edges, const ImageRecord *r);
void ObjGetShadow(const ObjAttributes &a, ShadowSettings *shadow, const ImageRecord *r);
int32_t ObjToPixels(const ImageRecord *r, int32_t units);
void ObjSetFill(ObjAttributes *a, int32_t fillMode, const ColorSwatch &primary, int32_t transparency);
void ObjSetToolAttributes(ObjectNode *node, const ImageRecord *r);
