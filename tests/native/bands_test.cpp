// The banding rule, the band rows, and the soft edge's box average against a
// plain k x k mean.
#include "effects/engine/bands.h"
#include <gtest/gtest.h>
#include <random>

namespace {

TEST(Bands, RuleByCommandProcessorsAndUndo) {
  struct Case {
    int command, processors, win32s, undo, want;
  } kCases[] = {
      {APPLY_COLOR, 1, 0, 0, BAND_NO}, {APPLY_COLOR, 4, 0, 0, BAND_YES}, {APPLY_COLOR, 4, 1, 1, BAND_NO},
      {6304, 2, 0, 0, BAND_YES},       {6308, 2, 0, 0, BAND_YES},        {6300, 2, 0, 0, BAND_NEEDSUNDO},
      {6303, 2, 0, 1, BAND_YES},       {6309, 2, 0, 0, BAND_NEEDSUNDO},  // reads other bands' rows
      {6313, 8, 0, 0, BAND_NEEDSUNDO}, {6312, 8, 0, 1, BAND_YES},        {APPLY_RAMPS, 8, 0, 1, BAND_NO},
      {APPLY_UNDO, 8, 0, 1, BAND_NO},  {6395, 8, 0, 1, BAND_NO},
  };
  for (const Case &c : kCases) EXPECT_EQ(BandingRule(c.command, c.processors, c.win32s, c.undo), c.want) << c.command;
}

TEST(Bands, RowsCoverEveryRowOnce) {
  std::vector<int> first, last;
  ASSERT_EQ(SplitBands(0, 9, 4, first, last), 4);
  EXPECT_EQ(first, (std::vector<int>{0, 2, 4, 6}));
  EXPECT_EQ(last, (std::vector<int>{1, 3, 5, 9}));
  ASSERT_EQ(SplitBands(5, 7, 8, first, last), 3);  // more processors than rows: a band a row
  EXPECT_EQ(first, (std::vector<int>{5, 6, 7}));
  for (int n = 1; n <= 9; n++)
    for (int rows = 1; rows < 40; rows++) {
      const int count = SplitBands(3, 3 + rows - 1, n, first, last);
      int next = 3;
      for (int i = 0; i < count; i++) {
        EXPECT_EQ(first[(size_t)i], next);
        next = last[(size_t)i] + 1;
      }
      EXPECT_EQ(next, 3 + rows);
    }
}

TEST(Bands, BoxAverageIsTheTruncatedWindowMean) {
  // A single 255 in an empty mask with softness 1 gives 255 / 9 = 28 at its
  // centre and every neighbour.
  LassoCoverageRing ring;
  const int s = 1, width = 3, n = width + 2 * s;
  ASSERT_EQ(InitCoverageRing(ring, s, n), 0);
  std::vector<std::vector<uint8_t>> mask(5, std::vector<uint8_t>((size_t)n, 0));
  mask[2][2] = 255;
  for (int i = 0; i < ring.k - 1; i++) ring.rows[(size_t)i].assign(mask[(size_t)i].begin(), mask[(size_t)i].end());
  std::vector<std::vector<uint8_t>> out;
  for (int row = ring.k - 1; row < 5; row++) {
    std::copy(mask[(size_t)row].begin(), mask[(size_t)row].end(), ring.rows[(size_t)ring.write].begin());
    std::vector<uint8_t> c((size_t)width);
    BoxAverageRow(ring, c.data(), width);
    out.push_back(c);
  }
  EXPECT_EQ(out[0], (std::vector<uint8_t>{28, 28, 28}));
  EXPECT_EQ(out[1], (std::vector<uint8_t>{28, 28, 28}));
  EXPECT_EQ(out[2], (std::vector<uint8_t>{28, 28, 28}));

  // Random masks at several softnesses against the plain mean: dense ones,
  // and sparse ones (rows clear, or bytes only in a run that may touch
  // either end), whose columns beyond every row's bytes the ring skips.
  std::mt19937 gen(7);
  for (int sparse = 0; sparse < 2; sparse++)
    for (int soft : {1, 2, 5}) {
      const int w = 23, h = 19, mw = w + 2 * soft;
      std::vector<std::vector<uint8_t>> m((size_t)h + 2 * soft, std::vector<uint8_t>((size_t)mw));
      for (auto &r : m) {
        const int lo = (int)(gen() % (unsigned)mw), hi = (int)(gen() % (unsigned)mw), kind = (int)(gen() % 4);
        for (int x = 0; x < mw; x++) {
          const bool inside = kind == 0 ? false : kind == 1 ? x <= hi : kind == 2 ? x >= lo : x >= lo && x <= hi;
          r[(size_t)x] = !sparse || inside ? (uint8_t)gen() : 0;
        }
      }
      LassoCoverageRing rg;
      ASSERT_EQ(InitCoverageRing(rg, soft, mw), 0);
      for (int i = 0; i < rg.k - 1; i++)
        std::copy(m[(size_t)i].begin(), m[(size_t)i].end(), rg.rows[(size_t)i].begin());
      for (int y = 0; y < h; y++) {
        std::copy(m[(size_t)y + rg.k - 1].begin(), m[(size_t)y + rg.k - 1].end(), rg.rows[(size_t)rg.write].begin());
        std::vector<uint8_t> c((size_t)w, 77);
        int first = -1, last = -1;
        BoxAverageRow(rg, c.data(), w, &first, &last);
        for (int x = 0; x < w; x++) {
          unsigned sum = 0;
          for (int dy = 0; dy < rg.k; dy++)
            for (int dx = 0; dx < rg.k; dx++) sum += m[(size_t)(y + dy)][(size_t)(x + dx)];
          ASSERT_EQ(c[(size_t)x], sum / (unsigned)(rg.k * rg.k)) << sparse << " " << soft << " " << x << " " << y;
          if (sum) EXPECT_TRUE(x >= first && x <= last) << x << " outside " << first << ".." << last;
        }
      }
    }
}

// The mean is taken by a multiply in place of the division: the sums just
// below a whole multiple of the window's area, where a reciprocal that is a
// little off truncates one level wrong, at small and large windows.
TEST(Bands, BoxAverageIsExactAtTheTopOfEveryLevel) {
  for (int soft : {1, 7, 128, 1000}) {
    const int k = 2 * soft + 1, width = 2, mw = width + 2 * soft;
    LassoCoverageRing ring;
    ASSERT_EQ(InitCoverageRing(ring, soft, mw), 0);
    // Window 0 holds k^2 bytes of 255 less one: the mean 254.99.. gives 254.
    // Window 1 (one column on) leaves the 254 out and takes a 255 in.
    std::vector<std::vector<uint8_t>> m((size_t)k, std::vector<uint8_t>((size_t)mw + 1, 255));
    m[0][0] = 254;
    for (int i = 0; i < k - 1; i++) ring.rows[(size_t)i] = m[(size_t)i];
    ring.rows[(size_t)ring.write] = m[(size_t)k - 1];
    uint8_t out[2];
    BoxAverageRow(ring, out, width);
    EXPECT_EQ(out[0], 254) << soft;
    EXPECT_EQ(out[1], 255) << soft;
  }
}

// A softness from a file or a queue line can ask for any ring: one that
// cannot be had is refused before anything is allocated.
TEST(Bands, ARingPastTwoGigabytesOrNarrowerThanItsWindowIsRefused) {
  struct {
    int s, maskWidth, result;
  } cases[] = {{40000, 80001, -3}, {INT32_MAX, 100, -3}, {3, 6, -3}, {3, 7, 0}, {2100, 4201, 0}};
  for (const auto &c : cases) {
    LassoCoverageRing ring;
    EXPECT_EQ(InitCoverageRing(ring, c.s, c.maskWidth), c.result) << c.s << " " << c.maskWidth;
    EXPECT_EQ(ring.k, c.result ? 0 : 2 * c.s + 1);
  }
}

}  // namespace
