// A displacement map pixel's value by method, written out plainly for the
// kernel's and the program's tests: RGB pixels (blue, green, red, alpha).
#pragma once
#include <algorithm>
#include <cstdint>

namespace displaceref {

// Average grey, maximum grey, luminance, lightness, alpha, red, green, blue.
inline int MapValue(const uint8_t *p, int method) {
  const int b = p[0], g = p[1], r = p[2];
  switch (method) {
    case 0: return (b + g + r + 2) / 3;
    case 1: return std::max({b, g, r});
    case 2: return (77 * r + 151 * g + 28 * b + 128) >> 8;
    case 3: return (std::max({b, g, r}) + std::min({b, g, r})) >> 1;
    case 4: return p[3];
    case 5: return r;
    case 6: return g;
    default: return b;
  }
}

}  // namespace displaceref
