// Test pictures for the one-bit formats: noise, solid stretches, repeated
// byte patterns and runs of identical rows, so that every kind of run and
// the vertical replication of the encoders show up. Header only.
#pragma once
#include "tests/native/pnm_util.h"

inline PnmImage StructuredBitmap(int w, int h, uint32_t seed) {
  PnmImage noise = MakeTestImage(w, h, 1, 0, seed);
  PnmImage img;
  img.width = w, img.height = h, img.channels = 1;
  img.pixels.resize((size_t)w * h);
  for (int y = 0; y < h; y++) {
    const int band = (y / 5 + (int)seed) % 4;  // five rows alike, then the next kind
    for (int x = 0; x < w; x++) {
      bool black;
      switch (band) {
        case 0: black = noise.row(y)[x] < 128; break;
        case 1: black = (x / 40 + y / 5) % 2 == 0; break;
        case 2: black = ((x * 7 + y / 5) % 16) < 5; break;
        default: black = noise.row(y / 5 * 5)[x] < 100; break;
      }
      img.row(y)[x] = black ? 0 : 255;
    }
  }
  return img;
}
