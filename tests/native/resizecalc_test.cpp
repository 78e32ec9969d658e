// Resize and rotate's arithmetic against the values worked out by hand.
#include "geometry/resize/resizecalc.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Settings at 100 percent, 300 dpi and proportion 100. Sizes, inches, borders and angle start at
// zero, so a test sets those it needs.
ResizeRotateSettings Source(int w, int h) {
  ResizeRotateSettings s{};
  s.sourceWidth = w, s.sourceHeight = h;
  s.scaleX = s.scaleY = 100.0;
  s.dpi = 300, s.proportion = 100;
  return s;
}

TEST(ResizeCalc, SizesAndScalesBothWays) {
  struct Case {
    double sx, sy;
    int w, h;
  };
  const Case cases[] = {
      {100, 100, 200, 100}, {50, 33.3, 100, 33}, {-100, 100, 200, 100}, {0.001, 0.4, 1, 1}, {250, -75, 500, 75},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.sx << "," << k.sy);
    ResizeRotateSettings s = Source(200, 100);
    s.scaleX = k.sx, s.scaleY = k.sy;
    // 33.3 percent of 100 gives 33, and 0.001 percent of 200 still gives one pixel. A negative
    // scale gives a positive size.
    SizeFromScale(&s, 3);
    EXPECT_EQ(s.width, k.w);
    EXPECT_EQ(s.height, k.h);
    EXPECT_DOUBLE_EQ(s.widthInches, k.w / 300.0);
    // Back to scales: the sign a scale had stays.
    ScaleFromSize(&s, 3);
    EXPECT_EQ(s.scaleX < 0, k.sx < 0);
    EXPECT_EQ(s.scaleY < 0, k.sy < 0);
    // The scale comes back from the whole pixels: 33.3 percent returns as 33, and 0.001 as 0.5.
    EXPECT_DOUBLE_EQ(std::fabs(s.scaleX), k.w * 100.0 / 200);
  }
  // The resolution from a size and its inches.
  ResizeRotateSettings s = Source(200, 100);
  s.width = 600, s.widthInches = 2.0;
  DPIFromInches(&s, 1);
  EXPECT_EQ(s.dpi, 300);
}

TEST(ResizeCalc, ALockedProportionKeepsTheShape) {
  ResizeRotateSettings s = Source(200, 100);
  s.width = 50;
  KeepProportion(&s, 1);
  EXPECT_EQ(s.height, 25);
  s.height = -40;  // a flipped height keeps its sign
  // Half of 7 is 3.5, which ends as 4 under the kept minus sign.
  s.width = 7;
  KeepProportion(&s, 1);
  EXPECT_EQ(s.height, -4);
  s.height = 30;
  KeepProportion(&s, 2);
  EXPECT_EQ(s.width, 60);
  s.proportion = 200;  // pixels twice as wide as high
  s.width = 100;
  KeepProportion(&s, 1);
  EXPECT_EQ(s.height, 25);
  s.width = 1, s.proportion = 100;
  KeepProportion(&s, 1);
  EXPECT_EQ(s.height, 1);
}

TEST(ResizeCalc, CanvasAroundTheTurnedSourceAndItsMemory) {
  ResizeRotateSettings s = Source(200, 100);
  // The angle is in tenths of a degree: a quarter turn swaps the sides. Borders 0 and 1 widen the
  // canvas, 2 and 3 heighten it.
  s.width = 200, s.height = 100, s.angle = 900;
  s.borders[0] = 3, s.borders[1] = 4, s.borders[2] = 5, s.borders[3] = 6;
  UpdateCanvas(&s);
  EXPECT_EQ(s.canvasWidth, 100 + 7);
  EXPECT_EQ(s.canvasHeight, 200 + 11);
  // The source's top-left lands top-right.
  EXPECT_EQ(s.corners[0][0], 99);
  EXPECT_EQ(s.corners[0][1], 0);
  // The 11 spare columns split into 5 and 6, the odd one going second.
  CenterBorders(&s, 111, 200);
  EXPECT_EQ(s.borders[0], 5);
  EXPECT_EQ(s.borders[1], 6);
  EXPECT_EQ(s.borders[2], 0);
  EXPECT_EQ(s.borders[3], 0);
  EXPECT_EQ(s.canvasHeight, 200);
  // 3,000,000 bytes take twelve blocks of 262144, which is 3072 kilobytes.
  EXPECT_EQ(CanvasKilobytes(1000, 1000, 3, 262144), 3072u);
  EXPECT_EQ(CanvasKilobytes(0, 1000, 3, 262144), 0u);
  ResetResizeRotate(&s, 72);
  EXPECT_EQ(s.width, 200);
  EXPECT_EQ(s.canvasWidth, 200);
  EXPECT_EQ(s.dpi, 72);
  EXPECT_EQ(s.angleButton, RR_ANGLE_0);
}

}  // namespace
