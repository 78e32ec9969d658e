// The tracer's stages on plain memory: a pixel's channel value and range
// test, the per-row runs of inside pixels, following one region boundary at
// a time over the runs, reducing a boundary to straight segments, and
// fitting Bezier nodes through them with the corner test. Portable (no
// windows.h); the task, its statuses and the lassos are tracetask.cpp's.
//
// Coordinates are image pixels with y growing downwards (row 0 the top).
// The working words of the TraceSettings record passed in (runs, points,
// nodes, cursor, kept control, working flags) belong to one trace run on one
// thread; TraceFreeWork releases them.
#pragma once
#include "geometry/geometryrecs.h"
#include "objects/model/model.h"
#include "core/runtime/results.h"
#include <cstdint>

// Working flags of TraceSettings::flags.
enum : uint32_t { TRACE_INNER = 0x1, TRACE_SINGLEPIXEL = 0x2, TRACE_FIRSTCORNER = 0x4 };

// The traced box, inclusive.
struct TraceArea {
  int32_t left, top, right, bottom;
};

// What the long stages ask of their caller: whether Esc was pressed, and a
// status to show (TRACESTATUS_START, or TRACESTATUS_POINTS with the count).
// TRACESTATUS_LINES and TRACESTATUS_BEZIER as a boundary is reduced.
enum : int { TRACESTATUS_START = 1, TRACESTATUS_POINTS = 2, TRACESTATUS_LINES = 3, TRACESTATUS_BEZIER = 4 };
struct TraceHooks {
  int (*cancelled)(void *context);
  void (*status)(void *context, int what, int value);
  void *context;
};

// A box (left, top, right, bottom) lies on an image of width x height and
// holds more than one pixel each way.
bool TraceBoxValid(const int32_t *box, int32_t width, int32_t height);

// The channel value of one pixel (bytes B, G, R, X: blue, green, red and
// alpha for RGB; for CMYK the first three bytes hold yellow, magenta, cyan
// and X black) for a method TRACE_MAX .. TRACE_ALPHA; -1 is never inside
// (the hue of a grey, and the methods the colour model has no channel for).
int TraceChannelValue(int32_t method, int cmyk, const uint8_t *pixel);
// low <= value <= high; with high < low (a wrapped range) value >= 0 and
// (value >= low or value <= high).
bool TraceInRange(int value, int32_t low, int32_t high);

// One run array per row of an image height rows tall (all empty), and their
// release with the rest of the working memory. ZE_OK or ZE_NOMEM.
int TraceAllocRuns(TraceSettings *t, int32_t height);
void TraceFreeWork(TraceSettings *t, int32_t height);
// The runs of image row y from count pixels of bytesPerPixel bytes starting
// at column x0: those whose value lies in the settings' range and, when mask
// is given, whose bit (x - maskX0, most significant bit first) is set.
// ZE_OK or ZE_NOMEM.
int TraceScanRow(TraceSettings *t, int32_t y, const uint8_t *pixels, int32_t x0, int32_t count, int bytesPerPixel,
                 int cmyk, const uint8_t *mask, int32_t maskX0);

// The next region boundary, from the row cursor on: its points (x, y pairs,
// the last one repeating the first) in t->points, TRACE_INNER set for the
// boundary of a hole, TRACE_SINGLEPIXEL (and no points) for a lone pixel.
// ZE_OK, TRACE_NOREGION when no region is left, ZE_CANCELLED or ZE_NOMEM.
enum : int { TRACE_NOREGION = ZE_REPORTED };
int TraceFollowContours(TraceSettings *t, const TraceArea &area, const TraceHooks *hooks);
// Reduces t->points in place to the polygon's vertices (the last repeating
// the first); with TRACE_MERGEPOINTS near vertices merge.
void TraceBuildLines(TraceSettings *t);
// TraceBuildLines, then Bezier nodes (image pixels, rounded) through the
// vertices into t->nodes: sides between corners fitted within the
// tolerance, straight between neighbouring corners. ZE_OK (no nodes when
// the boundary is too short), ZE_CANCELLED or ZE_NOMEM.
int TraceFitBeziers(TraceSettings *t, const TraceHooks *hooks);
// The corner test at vertex c between p and n, with the vertex ring for the
// segment sums: vertices (x, y pairs), count of them, c's index.
bool TraceIsCorner(const int32_t *vertices, int32_t count, int32_t c, double angleRadians, int32_t segments);

// Makes one lasso from a reduced boundary: the vertices in t->points (Line)
// or the nodes in t->nodes (Bezier). 1 when a lasso was made, 0 when the
// boundary was too short for one, or a failure code.
typedef int (*TraceLassoMaker)(TraceSettings *t, void *context);
// Every region left in the runs, boundary by boundary (lone pixels have
// none): reduced by the settings' curve and handed to make. *outer counts
// the outer boundaries that became lassos. ZE_OK once no region is left
// (the normal end), else the first failure: ZE_CANCELLED, ZE_NOMEM or make's.
int TraceRegions(TraceSettings *t, const TraceArea &area, const TraceHooks *hooks, TraceLassoMaker make, void *context,
                 int *outer);
