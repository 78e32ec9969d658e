// Curve flattening: cubic Bezier segments, paths, ovals and rectangles as
// plain point lists for the scan converter, the dot shapes and the ramp
// facets. Fixed point only (coordinates x 64 in 64-bit integers). Portable:
// no windows.h; callable on any thread at once.
#pragma once
#include <atomic>
#include <cstdint>

#include "objects/model/model.h"

// Lists built here (ObjContour: a count and points from malloc) go back with
// free(list.points).

// The subdivision limit of every flattening, from the object preferences
// (default 6). Read it through FlattenDepth, once per curve or list.
extern std::atomic<int32_t> FlatnessDepth;
enum : int32_t { FLATNESS_DEFAULT = 6, FLATNESS_MAX = 9 };
// FlatnessDepth as read now; a value above 9 is set back to 9 first.
int FlattenDepth();
// Points one curve can yield at that depth (2^(depth-1) + 1 at most, and
// never fewer than 34 rooms).
int CurveCapacity(int depth);

// Appends (x, y) unless it equals the last point of the array.
void AppendPoint(int32_t x, int32_t y, ObjPoint *points, int *count);
// Appends the cubic Bezier from (x0, y0) through (x1, y1) and (x2, y2) to
// (x3, y3), start and end included, to points. Coordinates are whole units;
// quarter 1 gives the points in quarter units. depth is the limit the caller
// read once and sized the array by: it must hold *count + CurveCapacity(depth).
void CurveFlatten(int32_t x0, int32_t x1, int32_t x2, int32_t x3, int32_t y0, int32_t y1, int32_t y2, int32_t y3,
                  int quarter, int depth, ObjPoint *points, int *count);

// A path of count nodes as one point list in the path's units, the closing
// segment added when closed; a single node gives itself. 1, or 0 when memory
// ran out (out is then empty; the caller reports).
int PathToPoints(const PathPoint *nodes, int count, int closed, ObjContour *out);
// The ellipse inscribed in the rectangle as a closed polygon of 4k points
// (k points a quarter arc). 1, or 0 when memory ran out.
int OvalToPoints(int32_t left, int32_t top, int32_t right, int32_t bottom, ObjContour *out);
// The same at the caller's depth (1..9) in place of the preferences'.
int OvalToPointsAt(int32_t left, int32_t top, int32_t right, int32_t bottom, int depth, ObjContour *out);
// The rectangle as five points: (left, top), (left, bottom), (right, bottom),
// (right, top), (left, top). 1, or 0 when memory ran out.
int RectToPoints(int32_t left, int32_t top, int32_t right, int32_t bottom, ObjContour *out);
