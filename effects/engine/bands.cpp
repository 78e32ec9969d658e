// The banding rule, the band rows and the soft edge's box average.
#include "effects/engine/bands.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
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
    ring.lo.assign((size_t)ring.k, 0);
    ring.hi.assign((size_t)ring.k, -1);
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

// Coverage bytes x0..x1 from the column sums.
template <typename Sum>
void SlideWindow(const uint32_t *sums, uint8_t *coverage, int x0, int x1, int k) {
  const Sum area = (Sum)k * (Sum)k;
  const Reciprocal inverse((uint64_t)area);
  Sum run = 0;
  for (int x = x0; x < x0 + k; x++) run += sums[x];
  if (inverse.shift) {
    const uint64_t m = inverse.m;
    const int s = inverse.shift;
    coverage[x0] = (uint8_t)(((uint64_t)run * m) >> s);
    for (int x = x0 + 1; x <= x1; x++) {
      run += sums[x + k - 1];
      run -= sums[x - 1];
      coverage[x] = (uint8_t)(((uint64_t)run * m) >> s);
    }
    return;
  }
  coverage[x0] = (uint8_t)(run / area);
  for (int x = x0 + 1; x <= x1; x++) {
    run += sums[x + k - 1];
    run -= sums[x - 1];
    coverage[x] = (uint8_t)(run / area);
  }
}

// The first and last non-zero byte of row[0..n-1] (lo > hi: none), eight
// bytes at a time over the clear stretches either side.
void NonZeroSpan(const uint8_t *row, int n, int *lo, int *hi) {
  int a = 0, b = n - 1;
  uint64_t word;
  while (a + 8 <= n && (memcpy(&word, row + a, 8), word == 0)) a += 8;
  while (a < n && !row[a]) a++;
  while (b - 7 > a && (memcpy(&word, row + b - 7, 8), word == 0)) b -= 8;
  while (b >= a && !row[b]) b--;
  *lo = a, *hi = b;
}

void AddSpan(uint32_t *sums, const uint8_t *row, int lo, int hi) {
  for (int x = lo; x <= hi; x++) sums[x] += row[x];
}

void SubtractSpan(uint32_t *sums, const uint8_t *row, int lo, int hi) {
  for (int x = lo; x <= hi; x++) sums[x] -= row[x];
}

}  // namespace

void BoxAverageRow(LassoCoverageRing &ring, uint8_t *coverage, int width, int *first, int *last) {
  const int k = ring.k;
  const int n = width + k - 1;
  // A column sum stays below 255 k, which the ring's size limit keeps in 32
  // bits; the window's sum of k of them may not.
  uint32_t *sums = ring.sums.data();
  auto take = [&](int slot) {
    const std::vector<uint8_t> &row = ring.rows[(size_t)slot];
    NonZeroSpan(row.data(), std::min(n, (int)row.size()), &ring.lo[(size_t)slot], &ring.hi[(size_t)slot]);
    AddSpan(sums, row.data(), ring.lo[(size_t)slot], ring.hi[(size_t)slot]);
  };
  if (ring.first) {
    for (int i = 0; i < k; i++) take((ring.oldest + i) % k);
  } else {
    take(ring.write);
  }
  // Column sums are non-zero only where some row of the window is.
  int lo = n, hi = -1;
  for (int i = 0; i < k; i++) lo = std::min(lo, ring.lo[(size_t)i]), hi = std::max(hi, ring.hi[(size_t)i]);
  const int x0 = std::max(0, lo - k + 1), x1 = std::min(width - 1, hi);
  if (x0 > x1) {
    memset(coverage, 0, (size_t)width);
  } else {
    memset(coverage, 0, (size_t)x0);
    memset(coverage + x1 + 1, 0, (size_t)(width - 1 - x1));
    if (255 * (uint64_t)k * (uint64_t)k <= UINT32_MAX)
      SlideWindow<uint32_t>(sums, coverage, x0, x1, k);
    else
      SlideWindow<uint64_t>(sums, coverage, x0, x1, k);
  }
  if (first) *first = x0;
  if (last) *last = x1;
  const int old = ring.oldest;
  SubtractSpan(sums, ring.rows[(size_t)old].data(), ring.lo[(size_t)old], ring.hi[(size_t)old]);
  ring.lo[(size_t)old] = 0, ring.hi[(size_t)old] = -1;
  ring.write = (ring.write + 1) % k;
  ring.oldest = (ring.oldest + 1) % k;
  ring.first = 0;
}
