// The New Image dialog's arithmetic: the preset list, proportions, units and
// the memory estimate.
#include "panels/dialogs/newimagecalc.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Keeps only the ids, in list order. The buffer has room for NEWIMAGE_PRESETS_MAX entries, and
// just the first n, the returned count, are read.
std::vector<int> PresetIds(const NewImageSources &s, int *sources) {
  NewImagePreset list[NEWIMAGE_PRESETS_MAX];
  const int n = BuildNewImagePresets(s, list, sources);
  std::vector<int> ids;
  for (int i = 0; i < n; i++) ids.push_back(list[i].id);
  return ids;
}

}  // namespace

TEST(NewImage, PresetsFollowWhatHoldsAnImage) {
  // A size left at 0 x 0 drops its entries: with four pairs given as two sizes and three zero
  // pairs, 1983 to 1987 are absent. The value put in sources is the index of 1988, the first fixed
  // size: 3 here, then 6 and 8 as entries come in before it.
  NewImageSources s = {1024, 768, 1280, 1024, 0, 0, 0, 0, 0, 0};
  int sources = -1;
  EXPECT_EQ(PresetIds(s, &sources), (std::vector<int>{1980, 1981, 1982, 1988, 1989, 1990, 1991}));
  EXPECT_EQ(sources, 3);
  // The image size adds one entry (1983), the system size two (1986 and 1987), so 1988 moves from
  // index 3 to 6.
  s.imageWidth = 10, s.imageHeight = 20, s.systemWidth = 5, s.systemHeight = 6;
  EXPECT_EQ(PresetIds(s, &sources), (std::vector<int>{1980, 1981, 1982, 1983, 1986, 1987, 1988, 1989, 1990, 1991}));
  EXPECT_EQ(sources, 6);
  s.clipboardWidth = 7, s.clipboardHeight = 8;
  NewImagePreset list[NEWIMAGE_PRESETS_MAX];
  // Fatal on a mismatch, because the loop below reads every slot of the list.
  ASSERT_EQ(BuildNewImagePresets(s, list, &sources), NEWIMAGE_PRESETS_MAX);
  EXPECT_EQ(sources, 8);
  const NewImagePreset expect[] = {{1980, 0, 0},       {1981, 1024, 768},  {1982, 1280, 1024}, {1983, 10, 20},
                                   {1984, 7, 8},       {1985, 7, 8},       {1986, 5, 6},       {1987, 5, 6},
                                   {1988, 2048, 2048}, {1989, 4096, 4096}, {1990, 8192, 8192}, {1991, 16384, 16384}};
  for (int i = 0; i < NEWIMAGE_PRESETS_MAX; i++) {
    EXPECT_EQ(list[i].id, expect[i].id) << i;
    EXPECT_EQ(list[i].width, expect[i].width) << i;
    EXPECT_EQ(list[i].height, expect[i].height) << i;
  }
}

TEST(NewImage, ProportionsShapeTheShortSide) {
  const struct {
    int32_t w, h;
    int proportion, orientation;
    int32_t ew, eh;
  } cases[] = {
      {2048, 2048, PROPORTION_4X5, ORIENT_PORTRAIT, 1536, 2048},
      {2048, 2048, PROPORTION_4X5, ORIENT_LANDSCAPE, 2048, 1536},
      {2048, 1000, PROPORTION_35MM, ORIENT_LANDSCAPE, 2048, 1366},
      {1000, 600, PROPORTION_SQUARE, ORIENT_LANDSCAPE, 1000, 1000},
      {600, 1000, PROPORTION_SQUARE, ORIENT_PORTRAIT, 1000, 1000},
      {640, 480, PROPORTION_NONE, ORIENT_LANDSCAPE, 640, 480},
      {16384, 16384, PROPORTION_35MM, ORIENT_PORTRAIT, 10928, 16384},
  };
  for (const auto &c : cases) {
    int32_t w = c.w, h = c.h;
    // The orientation picks the side that is kept, height for portrait and width for landscape;
    // the other is replaced. 1366 and 1536 are short sides for a long side of 2048, so 16384 with
    // 35MM gives 16384 x 1366 / 2048 = 10928.
    ApplyProportion(&w, &h, c.proportion, c.orientation, 1366, 1536);
    EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " p" << c.proportion;
    EXPECT_EQ(h, c.eh) << c.w << "x" << c.h << " p" << c.proportion;
  }
  EXPECT_EQ(OrientationOf(1001, 1000), ORIENT_LANDSCAPE);
  // Equal sides count as portrait; landscape needs a width strictly greater.
  EXPECT_EQ(OrientationOf(1000, 1000), ORIENT_PORTRAIT);
}

// Counted in 32 bits, 16384 x 60000 CMYK wraps to a few hundred thousand.
TEST(NewImage, EstimateCountsInSixtyFourBits) {
  // 4000000 bytes / 1024 = 3906.25, and the fraction is dropped.
  EXPECT_EQ(NewImageEstimateK(1000, 1000, 4), 3906u);
  EXPECT_EQ(NewImageEstimateK(1000, 1000, 5), 4882u);
  // 16384 x 60000 x 5 = 4915200000 bytes, above the 4294967295 that 32 unsigned bits hold.
  EXPECT_EQ(NewImageEstimateK(16384, 60000, 5), 4800000u);
  EXPECT_EQ(NewImageEstimateK(16384, 60000, 4), 3840000u);
  EXPECT_EQ(NewImageEstimateK(0, 10, 4), 0u);
}

TEST(NewImage, UnitsConvertAtTheResolution) {
  EXPECT_DOUBLE_EQ(PixelsToUnits(600, 300, UNIT_INCHES), 2.0);
  EXPECT_DOUBLE_EQ(PixelsToUnits(300, 300, UNIT_MILLIMETERS), 25.4);
  EXPECT_DOUBLE_EQ(PixelsToUnits(300, 300, UNIT_POINTS), 72.0);
  EXPECT_DOUBLE_EQ(PixelsToUnits(123, 300, UNIT_PIXELS), 123.0);
  // A length shown to its decimals comes back as the pixels it stood for.
  for (int32_t px : {1, 7, 1023, 1024, 4097, 16384}) {
    for (int unit : {UNIT_INCHES, UNIT_MILLIMETERS, UNIT_POINTS}) {
      for (int32_t dpi : {72, 96, 300}) {
        // Division and multiplication in doubles can land just under the whole pixel, where bare
        // truncation would lose one.
        EXPECT_EQ(UnitsToPixels(PixelsToUnits(px, dpi, unit), dpi, unit), px) << px << " " << unit << " " << dpi;
      }
    }
  }
  // 3.419 x 300 = 1025.7, which rounding would make 1026.
  EXPECT_EQ(UnitsToPixels(3.419, 300, UNIT_INCHES), 1025);  // truncated
  const UnitSpin inches = UnitSpinFor(UNIT_INCHES, 300, 16384);
  EXPECT_TRUE(inches.decimal);
  EXPECT_EQ(inches.decimals, 2);
  EXPECT_DOUBLE_EQ(inches.step, 0.01);
  // The limits are one pixel and the largest pixel count, both expressed in the unit.
  EXPECT_DOUBLE_EQ(inches.minimum, 1.0 / 300);
  EXPECT_DOUBLE_EQ(inches.maximum, 16384.0 / 300);
  const UnitSpin mm = UnitSpinFor(UNIT_MILLIMETERS, 300, 16384);
  EXPECT_EQ(mm.decimals, 1);
  EXPECT_DOUBLE_EQ(mm.step, 0.1);
  const UnitSpin px = UnitSpinFor(UNIT_PIXELS, 300, 16384);
  EXPECT_FALSE(px.decimal);
  EXPECT_DOUBLE_EQ(px.maximum, 16384.0);
}
