// Pointillize: the image repainted as a grid of dots (ovals or rectangles),
// each the colour of the pixel under its centre, over the image or the canvas
// colour. Portable: no windows.h; effects/colour/procs.cpp reads the rows.
// Rows count up from the bottom. Dot centres lie on a grid anchored at the
// image's row 0 and column 0, and each dot draws its random numbers from a
// stream that starts where its grid point says, so a band of rows comes out
// the same whichever thread draws it. A positive angle turns a dot clockwise
// as seen on screen.
#pragma once
#include "effects/engine/params.h"
#include <cstdint>
#include <deque>
#include <vector>

// Reads pixels x0..x1 of image row y (rows outside replicated) into dest.
typedef int (*DotFetch)(void *context, uint8_t *dest, int x0, int x1, int y);
// A random number 0..n-1 (n >= 1) from a stream: *position is where it
// stands in the random table, moved on by the call.
typedef int (*DotRandom)(void *context, int *position, int n);

// A dot's coverage, rows top-down; (originX, originY) is the dot's centre
// pixel counted from the mask's left column and top row.
struct DotMask {
  int32_t width = 0, height = 0, originX = 0, originY = 0;
  std::vector<uint8_t> cover;
};
struct PlacedDot {
  int32_t left, top;  // image column of the mask's left column, image row of its top row
  int32_t mask;       // index into the dot row's masks, -1 the shared one
  int32_t under;      // goes under the dots already stamped
  uint8_t colour[5];
};
struct DotRow {
  int32_t y;
  std::vector<PlacedDot> dots;
  std::vector<DotMask> masks;
};

struct PointillizeWork {
  PointillizeParams p{};
  int pixelBytes = 4;
  uint8_t canvas[5] = {};
  int spacingX = 1, spacingY = 1;  // the dot grid's steps
  int reach = 1;                   // rows and columns a dot may reach from its grid point
  bool perDot = false;             // dots differ one from another: each gets its own mask
  bool first = true;
  DotMask shared;
  std::deque<DotRow> rows;  // the dot rows the current row meets, lowest first
  std::vector<uint8_t> read, stamp;
  DotRandom random = nullptr;
  void *randomContext = nullptr;
};

// 0, or ZE_NOMEM when a dot's mask would not fit in memory (sizes counted in
// 64 bits). canvas: the background colour's bytes in the image's order.
int PointillizeSetup(PointillizeWork &w, const PointillizeParams &p, int pixelBytes, const uint8_t *canvas,
                     DotRandom random, void *randomContext);
// Output pixels x0..x1 of row y.
int PointillizeComputeRow(PointillizeWork &w, int y, int x0, int x1, uint8_t *out, DotFetch fetch, void *context);
// The dot's coverage: an oval or rectangle of width x height turned by angle
// degrees, each outline vertex moved by up to jitter pixels (random), 4 x 4
// samples a pixel when antiAlias; the jitter's numbers come from the stream
// at *position. 0, or ZE_NOMEM.
int MakePointillizeDot(DotMask &m, int shape, int width, int height, int angle, int jitter, bool antiAlias,
                       DotRandom random, void *randomContext, int *position = nullptr);
