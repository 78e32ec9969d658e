// A picture held top row first, as the file and the screen show it, for the
// kernel tests' references: the kernels count rows from the bottom, so row y
// of a kernel is row h - 1 - y here. Header only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

struct Pic {
  int w, h, pb;
  std::vector<uint8_t> px;
  uint8_t *at(int x, int s) { return &px[((size_t)s * w + x) * pb]; }
  const uint8_t *at(int x, int s) const { return &px[((size_t)s * w + x) * pb]; }
};

// w x h pixels of pb bytes of noise from seed.
inline Pic NoisePic(int w, int h, int pb, uint32_t seed) {
  std::mt19937 rng(seed);
  Pic p{w, h, pb, std::vector<uint8_t>((size_t)w * h * pb)};
  for (uint8_t &b : p.px) b = (uint8_t)rng();
  return p;
}
