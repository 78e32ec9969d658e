// The paste request's sizes and scales, worked out by hand.
#include "paint/paste/size.h"
#include <gtest/gtest.h>

TEST(PasteSize, PercentToSizeRoundsAndNeverGivesZero) {
  struct Case {
    double scale;
    int32_t source, want;
  };
  const Case cases[] = {{0.4, 100, 1},  {0.0, 100, 1}, {100.0, 61, 61}, {-100.0, 61, 61},
                        {50.0, 61, 31}, {33.3, 10, 3}, {250.0, 3, 8},   {-0.6, 100, 1}};
  for (const Case &c : cases) {
    int32_t sizes[2] = {-7, -7};
    const double scales[2] = {c.scale, c.scale};
    const int32_t sources[2] = {c.source, c.source};
    PastePercentToSize(sizes, scales, sources, 1);
    EXPECT_EQ(sizes[0], c.want) << c.scale << "% of " << c.source;
    EXPECT_EQ(sizes[1], -7);  // only the axis asked for
    PastePercentToSize(sizes, scales, sources, 2);
    EXPECT_EQ(sizes[1], c.want);
  }
}

TEST(PasteSize, SizeToPercentKeepsAMirror) {
  double scales[2] = {-100.0, 100.0};
  const int32_t sizes[2] = {50, 300}, sources[2] = {100, 200};
  PasteSizeToPercent(scales, sizes, sources, 3);
  EXPECT_DOUBLE_EQ(scales[0], -50.0);
  EXPECT_DOUBLE_EQ(scales[1], 150.0);
  // A source of 0 leaves the scale.
  const int32_t none[2] = {0, 0};
  PasteSizeToPercent(scales, sizes, none, 3);
  EXPECT_DOUBLE_EQ(scales[0], -50.0);
}

TEST(PasteSize, NormalizeCompletesSizesAndScales) {
  PasteOptions p{};
  p.sourceWidth = 61, p.sourceHeight = 47;
  // A queue line without SIZE= or SCALE=: 100 percent.
  PasteNormalizeScale(&p);
  EXPECT_EQ(p.width, 61);
  EXPECT_EQ(p.height, 47);
  EXPECT_DOUBLE_EQ(p.scaleX, 100.0);
  // SCALE=-100,50 alone; then SIZE= alone, the mirror kept.
  p.width = p.height = 0, p.scaleX = -100.0, p.scaleY = 50.0;
  PasteNormalizeScale(&p);
  EXPECT_EQ(p.width, 61);
  EXPECT_EQ(p.height, 24);
  p.width = 122, p.height = 47;
  PasteNormalizeScale(&p);
  EXPECT_DOUBLE_EQ(p.scaleX, -200.0);
  EXPECT_DOUBLE_EQ(p.scaleY, 100.0);
}

TEST(PasteSize, LockedProportionAndTenthsOfADegree) {
  PasteOptions p{};
  p.sourceWidth = 200, p.sourceHeight = 50;
  p.scaleX = -40.0, p.scaleY = 100.0, p.width = 80, p.height = 50;
  PasteLockProportion(&p, 1);  // a new X% takes Y% and the height along
  EXPECT_DOUBLE_EQ(p.scaleY, -40.0);
  EXPECT_EQ(p.height, 20);
  EXPECT_EQ(p.width, 80);
  p.scaleY = 300.0;
  PasteLockProportion(&p, 2);
  EXPECT_DOUBLE_EQ(p.scaleX, 300.0);
  EXPECT_EQ(p.width, 600);
  const struct {
    double degrees;
    int32_t tenths;
  } angles[] = {{45.06, 450}, {45.1, 451}, {-45.06, -450}, {359.9, 3599}, {-0.05, 0}, {0.1, 1}};
  for (const auto &a : angles) EXPECT_EQ(PasteTenths(a.degrees), a.tenths) << a.degrees;
}
