// The bitmap table's slots, the reduction factor and indexed rows, against
// values worked out by hand.
#include "paint/bitmaps/rows.h"
#include <gtest/gtest.h>
#include <vector>

TEST(BitmapRows, SlotsGrowByChunksAndReuseTheLowestFreeId) {
  BitmapSlots t;
  std::vector<BitmapSlotEntry> e(40);
  for (int i = 0; i < 33; i++) ASSERT_EQ(BitmapSlotAdd(&t, &e[(size_t)i], 32), i + 1);
  EXPECT_EQ(t.chunks, 2);  // the 33rd grows the table to 64 slots
  EXPECT_EQ(BitmapSlotRemove(&t, 1), &e[0]);
  EXPECT_EQ(BitmapSlotAdd(&t, &e[33], 32), 1);
  // 0, negative, past the table and stale ids name nothing and change nothing.
  e[5].id = 99;
  for (int32_t id : {0, -1, 65, 1000, 6}) {
    EXPECT_EQ(BitmapSlotFind(&t, id), nullptr) << id;
    EXPECT_EQ(BitmapSlotRemove(&t, id), nullptr) << id;
  }
  EXPECT_EQ(t.count, 33);
  e[5].id = 6;
  for (int32_t id = 1; id <= 33; id++) ASSERT_NE(BitmapSlotRemove(&t, id), nullptr) << id;
  // The last one out takes the table; the next starts from nothing.
  EXPECT_EQ(t.slots, nullptr);
  EXPECT_EQ(t.chunks, 0);
  EXPECT_EQ(BitmapSlotAdd(&t, &e[0], 32), 1);
  EXPECT_EQ(t.chunks, 1);
  BitmapSlotRemove(&t, 1);
}

TEST(BitmapRows, TheReductionFactorFitsTheScreenAndAlwaysEnds) {
  const struct {
    int32_t w, h, sw, sh, percent, factor;
  } cases[] = {
      {4000, 300, 1000, 800, 50, 8},   // limit 500
      {300, 4000, 1000, 800, 50, 10},  // taller than wide: the screen's height
      {400, 300, 1000, 800, 50, 1},
      {4000, 300, 1000, 800, 0, 364},  // at or below 0 taken as 1 percent: limit 10, 4000 / 364 is 10
      {4000, 300, 1000, 800, -100, 364},
      {4000, 300, 1000, 800, 500, 4},  // above 100 taken as 100
      {90, 10, 20, 20, 1, 46},         // a limit of 0 pixels taken as 1
  };
  for (const auto &c : cases)
    EXPECT_EQ(BitmapReductionFactor(c.w, c.h, c.sw, c.sh, c.percent), c.factor)
        << c.w << "x" << c.h << " at " << c.percent << "%";
}

TEST(BitmapRows, IndexedRowsExpandThroughTheTableAndPastItToBlack) {
  const uint8_t table[3 * 4] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
  struct Case {
    int32_t bits;
    std::vector<uint8_t> packed;
    std::vector<int> want;  // indices, -1 black
  };
  const Case cases[] = {
      {1, {0xA0}, {1, 0, 1, 0, 0}},
      {4, {0x21, 0xF0}, {2, 1, -1}},
      {8, {2, 0, 3, 200}, {2, 0, -1, -1}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> row(c.want.size() * 4, 0xEE);
    std::copy(c.packed.begin(), c.packed.end(), row.begin());
    ExpandIndexedRow(row.data(), table, 3, (int32_t)c.want.size(), c.bits);
    for (size_t x = 0; x < c.want.size(); x++) {
      const int i = c.want[x];
      const uint8_t b = i < 0 ? 0 : table[i * 4], g = i < 0 ? 0 : table[i * 4 + 1], r = i < 0 ? 0 : table[i * 4 + 2];
      EXPECT_EQ(row[x * 4], b) << c.bits << " bits, pixel " << x;
      EXPECT_EQ(row[x * 4 + 1], g);
      EXPECT_EQ(row[x * 4 + 2], r);
      EXPECT_EQ(row[x * 4 + 3], 255);
    }
  }
}
