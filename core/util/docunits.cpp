/*
 * Converts coordinates both ways through one integer scale, multiplying in double so that products
 * cannot overflow 32 bits.
 */
#include "core/util/docunits.h"
#include <algorithm>
#include <cmath>

int32_t DocScaleOf(int32_t width, int32_t height) {
  return (int32_t)((1 << 27) / std::max<int32_t>(std::max(width, height), 1));
}

double DocUnitsToPixels(int32_t width, int32_t height, int unit) { return 4096.0 * unit / DocScaleOf(width, height); }

int32_t DocToImageUnits(int32_t p, int32_t docScale, int unit) {
  // Floor after adding a half sends negative halves up too: -2.5 gives -2, not -3.
  return (int32_t)std::floor((double)p * 4096.0 * unit / std::max<int32_t>(docScale, 1) + 0.5);
}

int32_t ImageToDocUnits(int32_t p, int32_t docScale) {
  return (int32_t)std::floor((double)p * docScale / 4096.0 + 0.5);
}
