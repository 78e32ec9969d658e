// Punch and register's geometry: turning a point, skewing it, the bounds of
// a turned frame, the point an image registers at, and where a frame goes so
// that its registration point lies on the target's punch point. Expected
// values are worked out by hand (y up from the bottom row).
#include "paint/paste/punch.h"
#include "paint/rotatepoint.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>

namespace {

const double kPi = 3.14159265358979323846;

TEST(PunchGeometry, RotatePointAboutTurnsCounterClockwise) {
  struct Case {
    double x, y, angle, cx, cy, wx, wy;
  } cases[] = {
      {5, 7, 0, 2, 3, 5, 7},          // no turn
      {1, 0, kPi / 2, 0, 0, 0, 1},    // a quarter turn about the origin
      {3, 2, kPi, 2, 2, 1, 2},        // half a turn about (2, 2)
      {4, 1, -kPi / 2, 1, 1, 1, -2},  // clockwise
  };
  for (const Case &c : cases) {
    double x = c.x, y = c.y;
    RotatePointAbout(&x, &y, c.angle, c.cx, c.cy);
    EXPECT_NEAR(x, c.wx, 1e-9) << c.x << "," << c.y << " by " << c.angle;
    EXPECT_NEAR(y, c.wy, 1e-9) << c.x << "," << c.y << " by " << c.angle;
  }
}

TEST(PunchGeometry, SkewMovesXByTheTruncatedLeanTimesTheHeightShare) {
  const double size[2] = {100, 50};
  struct Case {
    int32_t skew;
    double y, wantX;
  } cases[] = {
      {0, 25, 10},      // no skew
      {150, 25, 17.5},  // k = 15: 10 + 15 * 25 / 50
      {-150, 50, -5},   // k = -15
      {9, 40, 10},      // k = 0.9 truncates to 0
  };
  for (const Case &c : cases) {
    double p[2] = {10, c.y};
    SkewPoint(p, size, c.skew);
    EXPECT_DOUBLE_EQ(p[0], c.wantX) << c.skew;
    EXPECT_DOUBLE_EQ(p[1], c.y);
  }
  double p[2] = {3, 4};
  const double flat[2] = {100, 0};
  SkewPoint(p, flat, 150);
  EXPECT_EQ(p[0], 3);
}

TEST(PunchGeometry, TurnedFrameBoundsHoldEveryCorner) {
  const double size[2] = {40, 20};
  PunchBounds b = FrameCornerBounds(size, 0, 0);
  EXPECT_DOUBLE_EQ(b.left, 0);
  EXPECT_DOUBLE_EQ(b.bottom, 0);
  EXPECT_DOUBLE_EQ(b.right, 40);
  EXPECT_DOUBLE_EQ(b.top, 20);
  b = FrameCornerBounds(size, 0, 900);  // a quarter turn about (20, 10): 20 wide, 40 high
  EXPECT_NEAR(b.left, 10, 1e-4);
  EXPECT_NEAR(b.right, 30, 1e-4);
  EXPECT_NEAR(b.bottom, -10, 1e-4);
  EXPECT_NEAR(b.top, 30, 1e-4);
  b = FrameCornerBounds(size, 500, 0);  // k = 20: the top edge leans 20 right
  EXPECT_DOUBLE_EQ(b.left, 0);
  EXPECT_DOUBLE_EQ(b.right, 60);
}

TEST(PunchGeometry, AnImageRegistersAtItsPunchPointCentreOrCorner) {
  const int32_t punch[2] = {7, 3};
  struct Case {
    int32_t source, corner, x, y;
  } cases[] = {
      {PUNCH_AT_POINT, PUNCH_UPPERLEFT, 7, 3},    {PUNCH_AT_CENTER, PUNCH_LOWERLEFT, 10, 5},
      {PUNCH_AT_CORNER, PUNCH_UPPERLEFT, 0, 10},  {PUNCH_AT_CORNER, PUNCH_UPPERRIGHT, 20, 10},
      {PUNCH_AT_CORNER, PUNCH_LOWERRIGHT, 20, 0}, {PUNCH_AT_CORNER, PUNCH_LOWERLEFT, 0, 0},
  };
  for (const Case &c : cases) {
    int32_t out[2];
    PunchImagePoint(21, 11, punch, c.source, c.corner, out);
    EXPECT_EQ(out[0], c.x) << c.source << " " << c.corner;
    EXPECT_EQ(out[1], c.y) << c.source << " " << c.corner;
  }
}

TEST(PunchGeometry, AFramePutsItsRegistrationPointOnThePunchPoint) {
  const int32_t target[2] = {50, 40};
  struct Case {
    int32_t source, corner;
    double width, height;  // shown at (the base is 20 x 10)
    int32_t rotation, fromImage;
    int32_t x, y;  // the offset
  } cases[] = {
      {PUNCH_AT_POINT, 0, 20, 10, 0, 1, 50 - 6, 40 - 4},    // the image's own point (6, 4)
      {PUNCH_AT_POINT, 0, 20, 10, 0, 0, 50, 40},            // no image: its corner
      {PUNCH_AT_POINT, 0, 40, 30, 0, 1, 50 - 12, 40 - 12},  // scaled with the frame
      {PUNCH_AT_CENTER, 0, 20, 10, 0, 1, 40, 35},
      {PUNCH_AT_CORNER, PUNCH_UPPERRIGHT, 20, 10, 0, 1, 50 - 19, 40 - 9},
      // Half a turn about (10, 5): the point (6, 4) goes to (14, 6), within
      // the truncation of the turn's rounding.
      {PUNCH_AT_POINT, 0, 20, 10, 1800, 1, 50 - 14, 40 - 6},
  };
  for (const Case &c : cases) {
    PunchParams options{0, 0, c.source, c.corner, PUNCH_PASTE};
    PunchFrame f{20, 10, c.width, c.height, c.rotation, 0, 0, 0, {6, 4}, c.fromImage};
    PunchFramePlacement(target, options, &f);
    const int slack = c.rotation ? 1 : 0;
    EXPECT_LE(std::abs(f.offsetX - c.x), slack)
        << c.source << " " << c.corner << " " << c.rotation << ": " << f.offsetX;
    EXPECT_LE(std::abs(f.offsetY - c.y), slack)
        << c.source << " " << c.corner << " " << c.rotation << ": " << f.offsetY;
  }
}

}  // namespace
