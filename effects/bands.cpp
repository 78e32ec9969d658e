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
    ring.ordered.assign((size_t)ring.k, nullptr);
  } catch (const std::exception &) {  // bad_alloc, or a length past what a vector holds
    ring = LassoCoverageRing();
    return -3;
  }
  ring.write = ring.k - 1;
  return 0;
}

namespace {

// The window's sum in Sum: 32 bits while 255 k^2 fits in them, else 64.
template <typename Sum>
void SlideWindow(const uint32_t *sums, uint8_t *coverage, int width, int k) {
  const Sum area = (Sum)k * (Sum)k;
  Sum run = 0;
  for (int x = 0; x < k; x++) run += sums[x];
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
  for (int i = 0; i < k; i++) ring.ordered[(size_t)i] = ring.rows[(size_t)((ring.oldest + i) % k)].data();
  const int n = width + k - 1;
  // A column sum stays below 255 k, which the ring's size limit keeps in 32
  // bits; the window's sum of k of them may not.
  uint32_t *sums = ring.sums.data();
  if (ring.first) {
    for (int i = 0; i < k; i++)
      for (int x = 0; x < n; x++) sums[x] += ring.ordered[(size_t)i][x];
  } else {
    const uint8_t *newest = ring.ordered[(size_t)k - 1];
    for (int x = 0; x < n; x++) sums[x] += newest[x];
  }
  if (255 * (uint64_t)k * (uint64_t)k <= UINT32_MAX)
    SlideWindow<uint32_t>(sums, coverage, width, k);
  else
    SlideWindow<uint64_t>(sums, coverage, width, k);
  const uint8_t *oldest = ring.ordered[0];
  for (int x = 0; x < n; x++) sums[x] -= oldest[x];
  ring.write = (ring.write + 1) % k;
  ring.oldest = (ring.oldest + 1) % k;
  ring.first = 0;
}
