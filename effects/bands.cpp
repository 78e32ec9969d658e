// The banding rule, the band rows and the soft edge's box average.
#include "effects/bands.h"
#include <cstdint>
#include <exception>

int BandingRule(int command, int processors, int win32s, int undoOn) {
  if (processors <= 1 || win32s) return BAND_NO;
  if (command == APPLY_COLOR || (command >= EFFECT_POINTWISE && command <= 6308)) return BAND_YES;
  if (command >= EFFECT_FIRST && command <= EFFECT_LAST) return undoOn ? BAND_YES : BAND_NEEDSUNDO;
  return BAND_NO;
}

int SplitBands(int y0, int y1, int n, std::vector<int> &first, std::vector<int> &last) {
  first.clear(), last.clear();
  const int rows = y1 - y0 + 1;
  if (rows <= 0) return 0;
  if (n < 1) n = 1;
  if (n > rows) n = rows;
  const int h = rows / n;
  for (int i = 1; i < n; i++) first.push_back(y0 + (i - 1) * h), last.push_back(y0 + i * h - 1);
  first.push_back(y0 + (n - 1) * h), last.push_back(y1);
  return n;
}

int InitCoverageRing(LassoCoverageRing &ring, int s, int maskWidth) {
  ring = LassoCoverageRing();
  if (s <= 0) return 0;
  // The 32-bit product cannot hold a ring past 2 GiB; a larger softness
  // (from a file or a queue line) fails here instead of wrapping a size.
  const int64_t k = 2 * (int64_t)s + 1;
  // Mask rows span at least the window (a row of output).
  if ((int64_t)maskWidth < k || k * ((int64_t)maskWidth + 1) > INT32_MAX) return -3;
  try {
    ring.k = (int)k;
    ring.sums.assign((size_t)maskWidth + 1, 0);
    ring.rows.assign((size_t)ring.k, std::vector<uint8_t>((size_t)maskWidth + 1, 0));
  } catch (const std::exception &) {  // bad_alloc, or a length past what a vector holds
    ring = LassoCoverageRing();
    return -3;
  }
  ring.write = ring.k - 1;
  return 0;
}

namespace {

// The window's mean by a multiply and a shift in place of a division: with
// m = ceil(2^s / d) and d x n < 2^s for every sum n the quotient is exact
// (n < 255 d here, so 255 d^2 < 2^s suffices). Past that the division stays.
struct Reciprocal {
  uint64_t m = 0;
  int shift = 0;
  explicit Reciprocal(uint64_t d) {
    // s stays below 56 so that a sum (below 2^8 d) times m fits in 64 bits.
    if (d >= (1ull << 24)) return;
    for (int s = 32; s <= 55; s++)
      if (d * d < (1ull << s) / 255) {
        m = ((1ull << s) + d - 1) / d, shift = s;
        return;
      }
  }
};

template <typename Sum>
void SlideWindow(const uint32_t *sums, uint8_t *coverage, int width, int k) {
  const Sum area = (Sum)k * (Sum)k;
  const Reciprocal inverse((uint64_t)area);
  Sum run = 0;
  for (int x = 0; x < k; x++) run += sums[x];
  if (inverse.shift) {
    const uint64_t m = inverse.m;
    const int s = inverse.shift;
    coverage[0] = (uint8_t)(((uint64_t)run * m) >> s);
    for (int x = 1; x < width; x++) {
      run += sums[x + k - 1];
      run -= sums[x - 1];
      coverage[x] = (uint8_t)(((uint64_t)run * m) >> s);
    }
    return;
  }
  coverage[0] = (uint8_t)(run / area);
  for (int x = 1; x < width; x++) {
    run += sums[x + k - 1];
    run -= sums[x - 1];
    coverage[x] = (uint8_t)(run / area);
  }
}

}  // namespace

void BoxAverageRow(LassoCoverageRing &ring, uint8_t *coverage, int width) {
  const int k = ring.k;
  const int n = width + k - 1;
  // A column sum stays below 255 k, which the ring's size limit keeps in 32
  // bits; the window's sum of k of them may not.
  uint32_t *sums = ring.sums.data();
  if (ring.first) {
    for (int i = 0; i < k; i++) {
      const uint8_t *row = ring.rows[(size_t)((ring.oldest + i) % k)].data();
      for (int x = 0; x < n; x++) sums[x] += row[x];
    }
  } else {
    const uint8_t *newest = ring.rows[(size_t)ring.write].data();
    for (int x = 0; x < n; x++) sums[x] += newest[x];
  }
  if (255 * (uint64_t)k * (uint64_t)k <= UINT32_MAX)
    SlideWindow<uint32_t>(sums, coverage, width, k);
  else
    SlideWindow<uint64_t>(sums, coverage, width, k);
  const uint8_t *oldest = ring.rows[(size_t)ring.oldest].data();
  for (int x = 0; x < n; x++) sums[x] -= oldest[x];
  ring.write = (ring.write + 1) % k;
  ring.oldest = (ring.oldest + 1) % k;
  ring.first = 0;
}
