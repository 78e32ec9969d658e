// Linear motion blur as the picture shows it, written out plainly for the
// kernel's and the program's tests: each pixel with the pixels after it
// along (ux, uy) (uy down the picture; axis or diagonal directions only), as
// far as the picture goes; the weights spread evenly over however many
// samples remain; the pixel's own alpha kept where the blur thinned it.
// Pixels are pb bytes, the alpha byte last, the top row first.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace motionref {

struct Linear {
  int distance, accel;
  int intensity;  // percent, with doubleExpose
  bool doubleExpose;
  int ux, uy, steps;  // direction and the path's steps before clipping
};

inline std::vector<uint8_t> Blur(const std::vector<uint8_t> &px, int w, int h, int pb, const Linear &m) {
  std::vector<uint8_t> out = px;
  const int d = m.distance;
  std::vector<int> weight(d + 1);
  for (int i = 0; i <= d; i++) weight[i] = 100 - (int)((double)i / d * ((double)i / d) * (100 - m.accel));
  auto at = [&](int x, int s) { return &px[((size_t)s * w + x) * pb]; };
  for (int s = 0; s < h; s++)
    for (int x = 0; x < w; x++) {
      int len = 0;
      while (len < m.steps && x + (len + 1) * m.ux >= 0 && x + (len + 1) * m.ux < w && s + (len + 1) * m.uy >= 0 &&
             s + (len + 1) * m.uy < h)
        len++;
      long long sum[8] = {}, weights = 0;
      for (int j = 0; j <= len; j++) {
        const int k = len ? (j * d + len / 2) / len : 0;
        const uint8_t *q = at(x + j * m.ux, s + j * m.uy);
        for (int b = 0; b < pb; b++) {
          if (m.doubleExpose) {
            const int e = std::min(255, (((m.intensity * q[b] + 50) / 100) * weight[k] + 50) / 100);
            sum[b] = (((255 - e) * sum[b] + 255) >> 8) + e;
          } else {
            sum[b] += (long long)weight[k] * q[b];
          }
        }
        weights += weight[k];
      }
      uint8_t *o = &out[((size_t)s * w + x) * pb];
      for (int b = 0; b < pb; b++) o[b] = (uint8_t)(m.doubleExpose ? sum[b] : sum[b] / weights);
      const int a = o[pb - 1], e = at(x, s)[pb - 1];
      o[pb - 1] = (uint8_t)(a == 0 ? e : a == 255 ? 255 : 255 - ((255 - a) * (255 - e) + 128) / 256);
    }
  return out;
}

}  // namespace motionref
