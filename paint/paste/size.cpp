// The paste request's sizes and scales.
#include "paint/paste/size.h"
#include <cmath>

// Converts between a paste's percent scales and its pixel sizes, axis by axis: bit 0 of `which`
// picks x, bit 1 y. A scale's sign is dropped on the way to a size and kept on the way back. The
// functions on PasteOptions work on local pairs, then store both.
void PastePercentToSize(int32_t sizes[2], const double scales[2], const int32_t sources[2], int which) {
  for (int i = 0; i < 2; i++) {
    if (!(which & (1 << i))) continue;
    // Adding 0.5 before the cut rounds to nearest: 25 at -50 gives 12.5, so 13.
    const int32_t n = (int32_t)(std::fabs(scales[i] * 0.01) * sources[i] + 0.5);
    sizes[i] = n < 1 ? 1 : n;
  }
}

void PasteSizeAtScales(int32_t sizes[2], double scaleX, double scaleY, int32_t width, int32_t height) {
  const double scales[2] = {PasteScale(scaleX), PasteScale(scaleY)};
  const int32_t sources[2] = {width, height};
  PastePercentToSize(sizes, scales, sources, 3);
}

void PasteSizeToPercent(double scales[2], const int32_t sizes[2], const int32_t sources[2], int which) {
  for (int i = 0; i < 2; i++) {
    if (!(which & (1 << i)) || sources[i] <= 0) continue;
    const double s = std::abs(sizes[i]) * 100.0 / sources[i];
    // Size 50 of 200 with an old scale of -100 gives -25.
    scales[i] = scales[i] < 0 ? -s : s;
  }
}

void PasteNormalizeScale(PasteOptions *p) {
  double scales[2] = {p->scaleX, p->scaleY};
  int32_t sizes[2] = {p->width, p->height};
  const int32_t sources[2] = {p->sourceWidth, p->sourceHeight};
  for (int i = 0; i < 2; i++) {
    // A size below 1 counts as not given and comes from the scale; otherwise the size wins.
    if (sizes[i] < 1) {
      scales[i] = PasteScale(scales[i]);
      PastePercentToSize(sizes, scales, sources, 1 << i);
    } else {
      PasteSizeToPercent(scales, sizes, sources, 1 << i);
    }
  }
  p->scaleX = scales[0], p->scaleY = scales[1];
  p->width = sizes[0], p->height = sizes[1];
}

void PasteLockProportion(PasteOptions *p, int which) {
  double scales[2] = {p->scaleX, p->scaleY};
  int32_t sizes[2] = {p->width, p->height};
  const int32_t sources[2] = {p->sourceWidth, p->sourceHeight};
  if (which & 1) scales[1] = scales[0], PastePercentToSize(sizes, scales, sources, 2);
  // With both bits set x wins, since scales[1] already holds scales[0] here.
  if (which & 2) scales[0] = scales[1], PastePercentToSize(sizes, scales, sources, 1);
  p->scaleX = scales[0], p->scaleY = scales[1];
  p->width = sizes[0], p->height = sizes[1];
}

// The spin shows one decimal of a double: 45.06 is held as 45.0599...,
// which must still give 450, and 45.1 (45.0999...) must give 451.
int32_t PasteTenths(double degrees) { return (int32_t)(degrees * 10.0 + (degrees < 0 ? -1e-7 : 1e-7)); }
