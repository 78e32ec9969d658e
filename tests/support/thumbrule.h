// The thumbnail's size by the sampling rule, from its description, for the
// tests: at most the box's width, the height by the proportions (both
// aspects 100), bounded by the box; and the two axes' ratio pairs. Header
// only.
#pragma once
#include <algorithm>
#include <cstdint>

namespace thumbrule {

inline int64_t Nearest(int64_t n, int64_t d) { return (n + d / 2) / d; }

struct Plan {
  int w, h;
  int64_t pt, ps;  // horizontal ratio pair
  int64_t rt, rs;  // vertical ratio pair
};

// A W x H picture in a box of bw x bh.
inline Plan Size(int64_t W, int64_t H, int bw, int bh) {
  int64_t w = std::min<int64_t>(bw, W), h = Nearest(w * H, W);
  int64_t pt = w, ps = W, rt = w * 100, rs = W * 100;
  if (h > bh) {
    h = bh > H ? H : bh;
    w = Nearest(h * W, H);
    pt = h * 100, ps = H * 100, rt = h, rs = H;
  }
  return Plan{(int)std::max<int64_t>(w, 1), (int)std::max<int64_t>(h, 1), pt, ps, rt, rs};
}

}  // namespace thumbrule
