// Displacement as a row kernel: each output pixel takes the source pixel at
// its own position shifted by amounts read from a map pixel, one value per
// axis by the axis's method, percent, offset and invert bit. Portable: no
// windows.h, no globals; a work record belongs to one thread. Row 0 is the
// bottom row, as image memory counts them; a map value above the offset
// (without invert) samples from the left and from above, as the picture
// shows it.
#pragma once
#include "core/util/pixels.h"
#include "effects/shape/kernels.h"
#include <cstdint>
#include <vector>

enum : int32_t { DISPLACE_WRAP = 0, DISPLACE_REPEAT = 1, DISPLACE_CANVAS = 2 };

// A map pixel's value by method 0..8 (average grey, maximum grey,
// luminance, lightness, alpha, byte 2, byte 1, byte 0, byte 3); cmyk: the
// bytes are yellow, magenta, cyan, black. A pixel without colour bytes is
// its own grey.
int DisplaceMapValue(const uint8_t *pixel, int method, int pixelBytes, bool cmyk);

struct DisplaceWork {
  int32_t percent[2] = {0, 0}, offset[2] = {0, 0}, method[2] = {0, 0};
  int32_t edges = DISPLACE_WRAP;
  bool invert[2] = {false, false}, antiAlias = false, cmyk = false;
  int32_t pixelBytes = 0, span = 0;
  PixelRect bounds{0, 0, -1, -1};
  uint8_t canvas[8] = {};                           // the canvas colour, its alpha byte 0
  std::vector<int32_t> xs, ys;                      // the row's displaced coordinates
  std::vector<int32_t> wideX, wideY, nextX, nextY;  // anti-alias: 4 a pixel, this row's and the next's
  std::vector<uint32_t> sums;
  // Source rows read whole across the bounds, kept while the next pixels
  // ask for them: slot i holds row cachedRow[i].
  std::vector<std::vector<uint8_t>> cache;
  std::vector<int32_t> cachedRow;
  int32_t nextSlot = 0;
  bool first = true;
};

// Rows of n pixels; percents 0..9999, offsets 0..255, methods 0..8 (beyond
// it 0), edges DISPLACE_*; the canvas colour's pixelBytes bytes. 0 or ZE_NOMEM.
int DisplaceWorkSetup(DisplaceWork &w, const int32_t percent[2], const int32_t offset[2], const int32_t method[2],
                      int edges, bool invertX, bool invertY, bool antiAlias, bool cmyk, const uint8_t *canvas, int n,
                      int pixelBytes);
// Output pixels x0..x1 of row y into out from the map row's pixels x0..x1
// (and with anti-alias the next row's, nextMap; null at the last row);
// source pixels come through fetch (whole rows of w.bounds' columns, reach
// 0). 0 or the fetch's code.
int DisplaceComputeRow(DisplaceWork &w, int y, int x0, int x1, const uint8_t *map, const uint8_t *nextMap, uint8_t *out,
                       ShapeFetchProc fetch, void *context);
