// The colour cube's dithers as the display and the writers share them: the
// display's dither from rows of 3 and 4 bytes, its agreement with the writers'
// ordered dither, refused level counts, and writers dithering on several
// threads at once without disturbing each other.
#include "core/util/dither.h"
#include "core/runtime/results.h"
#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include <vector>

TEST(DisplayDither, GreysWhiteAndBlackAtEveryPlace) {
  for (int y = 0; y < 32; y++) {
    std::vector<uint8_t> grey(20 * 3, 128), white(20 * 3, 255), black(20 * 3, 0), out(20);
    DitherRowToCube(grey.data(), 3, out.data(), 20, 5, y);
    for (int x = 0; x < 20; x++) {
      // Mid-grey (level 2, remainder 26) steps up to 3 where the threshold is below 26.
      const int level = DitherThreshold(5 + x, y) < 26 ? 3 : 2;
      ASSERT_EQ(out[x], 43 * level) << x << "," << y;
    }
    DitherRowToCube(white.data(), 3, out.data(), 20, 0, y);
    for (int x = 0; x < 20; x++) ASSERT_EQ(out[x], 215);
    DitherRowToCube(black.data(), 3, out.data(), 20, 0, y);
    for (int x = 0; x < 20; x++) ASSERT_EQ(out[x], 0);
  }
}

TEST(DisplayDither, SameIndicesFromThreeAndFourBytesAndAsTheWriters) {
  const int n = 300;
  std::vector<uint8_t> bgra((size_t)n * 4), bgr((size_t)n * 3);
  for (int i = 0; i < n; i++) {
    uint8_t b = (uint8_t)(i * 7), g = (uint8_t)(i * 13 + 40), r = (uint8_t)(255 - i);
    uint8_t px[4] = {b, g, r, (uint8_t)i};
    memcpy(&bgra[(size_t)i * 4], px, 4);
    memcpy(&bgr[(size_t)i * 3], px, 3);
  }
  DitherTables t;
  InitDitherTables(&t);
  for (int y = 0; y < 16; y++) {
    std::vector<uint8_t> a(n), b(n), inPlace = bgra;
    DitherRowToCube(bgra.data(), 4, a.data(), n, 3, y);
    DitherRowToCube(bgr.data(), 3, b.data(), n, 3, y);
    DitherRowOrdered(&t, inPlace.data(), n, 3, y);
    ASSERT_EQ(a, b);
    ASSERT_EQ(std::vector<uint8_t>(inPlace.begin(), inPlace.begin() + n), a);
  }
}

TEST(WriterDither, LevelCountsOutsideTheRangeAreRefused) {
  DitherTables t;
  for (int levels : {-3, 0, 1, 257}) EXPECT_EQ(BuildDitherLevels(&t, 8, levels), ZE_UNSUPPORTED) << levels;
  EXPECT_EQ(BuildDitherLevels(&t, 8, 2), ZE_OK);
  EXPECT_EQ(BuildDitherLevels(&t, 8, 256), ZE_OK);
  for (int v = 0; v < 256; v++) ASSERT_EQ(t.level[v].value, v);  // 256 levels: every value its own
}

// The level values the diffusion rounds to: the remainder of 255 over the
// steps is spread so that white stays white.
TEST(WriterDither, LevelValues) {
  struct Case {
    int levels;
    std::vector<int> values;
  } cases[] = {{6, {0, 51, 102, 153, 204, 255}}, {4, {0, 85, 170, 255}}, {5, {0, 63, 127, 191, 255}}, {2, {0, 255}}};
  for (const Case &c : cases) {
    DitherTables t;
    ASSERT_EQ(BuildDitherLevels(&t, 4, c.levels), ZE_OK);
    std::vector<int> seen;
    for (int v = 0; v < 256; v++) {
      if (seen.empty() || seen.back() != t.level[v].value) seen.push_back(t.level[v].value);
      ASSERT_EQ(t.level[v].error, v - t.level[v].value);
    }
    EXPECT_EQ(seen, c.values) << c.levels << " levels";
  }
  // A constant row at an exact level: no error, no pattern.
  DitherTables t;
  ASSERT_EQ(BuildDitherLevels(&t, 40, 6), ZE_OK);
  for (int y = 0; y < 4; y++) {
    std::vector<uint8_t> row(40 * 4, 153);
    DitherRowDiffuse(&t, row.data(), 40, 4);
    for (int x = 0; x < 40; x++) ASSERT_EQ(row[(size_t)x * 4], 153);
  }
}

// Two writers at once, each with its own levels: each must get exactly what
// it gets alone. Tables shared between writers would mix 6-level and 3-level
// values and their carried errors.
TEST(WriterDither, WritersOnSeveralThreadsShareNothing) {
  const int width = 257, rows = 120;
  auto picture = [](int y, int x) { return (uint8_t)((x * 5 + y * 3) ^ (x * y)); };
  auto run = [&](int levels, std::vector<uint8_t> *out) {
    DitherTables t;
    InitDitherTables(&t);
    ASSERT_EQ(BuildDitherLevels(&t, width, levels), ZE_OK);
    std::vector<uint8_t> row((size_t)width * 4);
    for (int y = 0; y < rows; y++) {
      for (int x = 0; x < width; x++)
        for (int c = 0; c < 4; c++) row[(size_t)x * 4 + c] = picture(y, x + 31 * c);
      DitherRowDiffuse(&t, row.data(), width, 4);
      if (levels == 6) MapRowToColorCube(row.data(), width);
      out->insert(out->end(), row.begin(), row.begin() + (levels == 6 ? width : width * 4));
    }
  };
  std::vector<uint8_t> alone6, alone3;
  run(6, &alone6);
  run(3, &alone3);
  for (int round = 0; round < 4; round++) {
    std::vector<uint8_t> r6[2], r3[2];
    std::thread threads[] = {std::thread(run, 6, &r6[0]), std::thread(run, 3, &r3[0]), std::thread(run, 6, &r6[1]),
                             std::thread(run, 3, &r3[1])};
    for (std::thread &th : threads) th.join();
    for (int i = 0; i < 2; i++) {
      ASSERT_EQ(r6[i], alone6) << "round " << round;
      ASSERT_EQ(r3[i], alone3) << "round " << round;
    }
  }
}
