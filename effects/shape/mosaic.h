// Mosaic: the image repainted as tiles of one shape laid along rows of cells,
// each the colour under its cell's centre or the image cut to its outline.
// Portable: no windows.h; effects/shape/procs.cpp reads the rows.
// The kernel counts rows top-down as the picture shows them (screen rows);
// the caller turns image rows into them. The grid is anchored at the
// picture's top-left corner, or with Align at the apply area's, and each
// cell row is built from its own number alone, so a band of rows comes out
// the same whichever thread draws it. A triangle's apex points down and a
// positive angle turns the tiles clockwise as seen.
#pragma once
#include "effects/engine/params.h"
#include <cstdint>
#include <deque>
#include <vector>

// Reads pixels x0..x1 of screen row s (rows and columns outside the picture
// replicated by the caller) into dest.
typedef int (*TileFetch)(void *context, uint8_t *dest, int x0, int x1, int s);
// A random number from a stream (position in the random table, moved on):
// 0..n-1 unsigned, -n..n-1 signed, the raw 16-bit value for n 0.
typedef int (*TileRandom)(void *context, int *position, int n, int sign);

struct TileMask {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> cover;  // rows top-down as seen
};
struct PlacedTile {
  int32_t left, top;  // span column of the mask's left column, band row of its top row
  int32_t mask;       // index into the cell row's masks, -1 the shared one
  int32_t under;      // goes under the tiles already laid
  int64_t pixels;     // fill with image: offset of its pixels in the cell row's, else -1
  uint8_t colour[5];
};
struct CellRow {
  int64_t number;
  int64_t top;  // screen row of the band's first row
  std::vector<PlacedTile> tiles;
  std::vector<TileMask> masks;
  std::vector<uint8_t> pixels;
};

enum { MOSAIC_STREAMS = 5 };

struct MosaicWork {
  MosaicParams p{};
  int pixelBytes = 4;
  uint8_t canvas[5] = {};
  int32_t E = 1, L = 0, V = 1, S = 1, B = 0;
  int64_t D = 1;
  bool randomMode = false;
  bool first = true;
  // The grid: without Align the picture's top row and the span's grid from
  // column 0; with Align the apply area's top and bottom screen rows.
  bool align = false;
  int64_t areaTop = 0, areaBottom = 0;
  TileMask shared[2];  // without the random mode: even and odd cell rows
  std::deque<CellRow> rows;
  std::vector<uint8_t> read, stamp, band;
  TileRandom random = nullptr;
  void *randomContext = nullptr;
};

// Derives E, L, V, S, B and D. 0, or ZE_NOMEM when the drawing surface or a
// band would not fit in memory (sizes counted in 64 bits). canvas: the
// canvas colour's bytes in the image's order.
int MosaicSetup(MosaicWork &w, const MosaicParams &p, int width, int pixelBytes, const uint8_t *canvas,
                TileRandom random, void *randomContext);
// Align: the apply area's top and bottom screen rows (inclusive).
void MosaicAlignTo(MosaicWork &w, int64_t areaTop, int64_t areaBottom);
// Output pixels x0..x1 of screen row s; the columns count from the span's
// first (x0) for the grid unless Align is off, when they count from 0.
int MosaicComputeRow(MosaicWork &w, int s, int x0, int x1, int minX, int maxX, uint8_t *out, TileFetch fetch,
                     void *context);
// One tile's outline as the tile is seen (tests): q's shape, size and angle;
// odd turns it by a further 180 degrees. 0, or ZE_NOMEM.
int MakeMosaicTile(MosaicWork &w, const MosaicParams &q, bool odd, int *position, TileMask &m);
