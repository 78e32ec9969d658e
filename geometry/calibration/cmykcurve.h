// The CMYK curve editor's arithmetic: the field's mapping between client
// pixels and values, the point under a click, inserting, moving and deleting
// control points, and a table rebuilt from its curve's points (Hermite
// cubics). The dialog draws and takes the mouse. Portable: no windows.h.
#pragma once
#include "geometry/calibration/colortables.h"

// The editor's client size in pixels; its field maps values 0-255 onto
// pixels 1 .. size - 2 both ways (up is higher).
struct CurveField {
  int32_t width, height;
};

// A client pixel's values, not clamped (a click beside the field gives
// values beyond 0-255).
void CurveFieldValue(const CurveField &f, int px, int py, int *x, int *y);
// The client pixel of values x, y.
void CurveFieldPoint(const CurveField &f, int x, int y, int *px, int *py);
// The value change of a drag of dy pixels down (negative: up), rounded to
// the nearest value either way.
int CurveDragDelta(const CurveField &f, int dy);

// The point at values x, y (squared distance below 33) among the curves
// whose bit is in the curve mask, the lowest curve first: its index, and
// the curve in *curve; -1 when none.
int HitCMYKPoint(const CMYKTables &t, int x, int y, int *curve);
// A point at values x, y: refused (-1) with 128 points already, at the x of
// a point, outside the first and last points, or more than 4 away from the
// current curve's table. Else every curve gets a point there, after the last
// one left of x, with its own table's value at x and that table's secant for
// slope (the tables stay as they are): the new point's index.
int InsertCMYKPoint(CMYKTables *t, int x, int y);
// Point moved by delta in every curve of the mask, clamped to 0-255, each
// such table rebuilt from two points before to two after it; the tables are
// marked changed (0x1000, 0x2000).
void MoveCMYKPoint(CMYKTables *t, int point, int delta);
// An inner point taken out of every curve while they hold at least four;
// the tables keep their values. True when deleted.
bool DeleteCMYKPoint(CMYKTables *t, int point);
// Table k rebuilt between its points first and last: the end points'
// slopes their secants, the inner ones the parabola's through their
// neighbours, each segment the Hermite cubic of its ends.
void CMYKTableFromPoints(CMYKTables *t, int k, int first, int last);
