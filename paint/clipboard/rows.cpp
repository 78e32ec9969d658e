// The clipboard's row routines: a row's alpha scaled by a coverage row, a row
// laid over a plain colour, and the pasted row turned end for end. Pure
// functions of their rows, on any thread.
#include "paint/rowkernels.h"

static inline int Scale255(int value, int by) { return (value * by + 255) >> 8; }

void ScaleAlphaByCoverage(uint8_t *row, const uint8_t *coverage, int count, int mode, int pixelBytes) {
  const int pb = pixelBytes < 1 ? 4 : pixelBytes;
  for (int i = 0; i < count; i++) {
    uint8_t *p = row + (size_t)i * pb;
    const int c = coverage[i];
    if (c == 255) continue;
    if (c == 0) {
      p[pb - 1] = 0;
      continue;
    }
    if (mode == SCALE_ALPHAONLY) {
      p[pb - 1] = (uint8_t)Scale255(p[pb - 1], c);
    } else {
      for (int k = 0; k < pb; k++) p[k] = (uint8_t)Scale255(p[k], c);
    }
  }
}

void CompositeOverColor(uint8_t *row, const uint8_t *color, int count, int pixelBytes) {
  const int pb = pixelBytes < 1 ? 4 : pixelBytes;
  for (int i = 0; i < count; i++) {
    uint8_t *p = row + (size_t)i * pb;
    const int a = p[pb - 1];
    if (a == 255) continue;
    for (int k = 0; k < pb - 1; k++) p[k] = a == 0 ? color[k] : (uint8_t)((color[k] * (255 - a) + p[k] * a + 255) >> 8);
  }
}
