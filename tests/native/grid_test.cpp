// The grid's arithmetic: the four unit forms at a resolution, a resolution
// change by unit, the snap's rounding, tolerance and grid-or-guide choice,
// the lines a view shows, and the colour bar's first-and-count rule. Expected
// values are worked by hand from one inch = 100, 254 and 720 in the inch,
// millimetre and point forms.
#include "panels/grid/gridcalc.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

GridRecord PixelGrid(int32_t sx, int32_t sy, int32_t ox = 0, int32_t oy = 0) {
  GridRecord g{};
  g.GridState = GRID_ON, g.GridUnits = GRID_PIXELS, g.GridDpi[0] = g.GridDpi[1] = 300;
  g.GridFrequency[0] = sx, g.GridFrequency[1] = sy, g.GridOrigin[0] = ox, g.GridOrigin[1] = oy;
  GridConvertUnits(&g, GRID_CONVERT_ALL);
  return g;
}

std::vector<int32_t> Forms(int32_t v, int unit, int32_t dpi) {
  int32_t f[GRID_UNIT_FORMS] = {-7, -7, -7, -7};
  ConvertUnitForms(v, unit, dpi, f);
  return {f[0], f[1], f[2], f[3]};
}

}  // namespace

TEST(GridUnits, EachFormFollowsTheEnteredOne) {
  struct Case {
    int32_t v;
    int unit;
    int32_t dpi;
    std::vector<int32_t> forms;  // pixels, in/100, mm/10, pt/10
  } cases[] = {
      {100, 0, 300, {100, 33, 85, 240}},  // 33.3, 84.7, 240
      {254, 2, 300, {300, 100, 254, 720}},
      {720, 3, 300, {300, 100, 254, 720}},  // 720 x 0.35278 = 254.0016
      {50, 1, 300, {150, 50, 127, 360}},
      {-100, 0, 300, {-100, -33, -85, -240}},  // half away from zero on both sides
      {150, 0, 0, {150, 50, 127, 360}},        // no resolution: 300
      {1, 2, 96, {0, 0, 1, 3}},                // 0.39 in/100 rounds to 0, and pixels follow it
  };
  for (const Case &c : cases) EXPECT_EQ(Forms(c.v, c.unit, c.dpi), c.forms) << c.v << " in form " << c.unit;
}

TEST(GridUnits, ConvertFlagsTouchOnlyTheirValues) {
  GridRecord g = PixelGrid(100, 100, 0, 0);
  g.GridDpi[1] = 0;
  g.GridUnits = GRID_PIXELS + 1;  // inches
  g.GridFrequency[0] = 50, g.GridFrequency[1] = 70, g.GridOrigin[0] = 10, g.GridOrigin[1] = 20;
  GridConvertUnits(&g, GRID_CONVERT | GRID_CONVERT_SPACING_X);
  EXPECT_EQ(g.GridDpi[1], 300) << "a resolution below 1 becomes 300";
  EXPECT_EQ(g.spacing[0][0], 150);
  EXPECT_EQ(g.spacing[1][1], 33) << "spacing y untouched";
  EXPECT_EQ(g.origin[1][0], 0) << "origin x untouched";
  GridConvertUnits(&g, GRID_CONVERT | GRID_CONVERT_ORIGIN_Y);
  EXPECT_EQ(g.origin[0][1], 60);
  EXPECT_EQ(g.origin[0][0], 0);
  // Without bit 0 the entered words take the current unit's forms.
  g.GridUnits = GRID_PIXELS;
  GridConvertUnits(&g, 0);
  EXPECT_EQ(g.GridFrequency[0], 150);
  EXPECT_EQ(g.GridFrequency[1], 100);
  EXPECT_EQ(g.GridOrigin[1], 60);
  // A unit outside the four changes nothing.
  const GridRecord before = g;
  g.GridUnits = 31409;
  g.GridFrequency[0] = 5;
  GridConvertUnits(&g, GRID_CONVERT_ALL);
  GridConvertUnits(&g, 0);
  EXPECT_EQ(memcmp(g.spacing, before.spacing, sizeof g.spacing), 0);
  EXPECT_EQ(g.GridFrequency[0], 5);
}

TEST(GridUnits, AResolutionChangeKeepsInchesOrPixelsByUnit) {
  GridRecord inches = PixelGrid(300, 300, 150, 0);  // one inch, half an inch at 300
  inches.GridUnits = GRID_PIXELS + 1;
  GridRecord pixels = PixelGrid(300, 300, 150, 0);
  const int32_t dpi[2] = {600, 0};
  GridSetResolution(&inches, dpi);
  GridSetResolution(&pixels, dpi);
  EXPECT_EQ(inches.GridDpi[0], 600);
  EXPECT_EQ(inches.GridDpi[1], 300) << "0 is 300: unchanged";
  EXPECT_EQ(inches.spacing[1][0], 100);
  EXPECT_EQ(inches.spacing[0][0], 600) << "the inch stays: twice the pixels";
  EXPECT_EQ(inches.origin[0][0], 300);
  EXPECT_EQ(inches.spacing[0][1], 300);
  EXPECT_EQ(pixels.spacing[0][0], 300) << "the pixels stay";
  EXPECT_EQ(pixels.spacing[1][0], 50);
  EXPECT_EQ(pixels.spacing[2][0], 127);
  EXPECT_EQ(pixels.origin[3][0], 180);
}

TEST(GridSnap, HalfwayGoesAwayFromTheOriginAfterItAndTowardsItBefore) {
  struct Case {
    int32_t u, origin, s, line;
  } cases[] = {
      {5, 0, 10, 10},   {4, 0, 10, 0},     {15, 0, 10, 20},  {-5, 0, 10, 0}, {-15, 0, 10, -10},
      {-6, 0, 10, -10}, {-16, 0, 10, -20},  // before the origin the nearer line, not the origin's
      {3, 30, 50, -20}, {12, 30, 50, 30},  {55, 30, 50, 80}, {7, 0, 5, 5},   {-7, 0, 5, -5},
  };
  for (const Case &c : cases) EXPECT_EQ(NearestGridLine(c.u, c.origin, c.s), c.line) << c.u << " by " << c.s;
}

TEST(GridSnap, ToleranceIsTwiceTheRadiusScaledByAReduction) {
  EXPECT_EQ(SnapTolerance(3, 1, 4), 24);
  EXPECT_EQ(SnapTolerance(3, 4, 1), 6);
  EXPECT_EQ(SnapTolerance(5, 1, 1), 10);
  EXPECT_EQ(SnapTolerance(3, 2, 3), 9);
  EXPECT_EQ(SnapTolerance(5, 0, 0), 10);
}

TEST(GridSnap, PointsWithinToleranceLandOnTheGrid) {
  const int32_t tol[2] = {10, 10};
  struct Case {
    GridRecord g;
    int32_t height, x, y;
    int bits;
    int32_t sx, sy;
  };
  GridRecord top = PixelGrid(50, 50);
  top.GridTopOrigin = 1;
  GridRecord inch = PixelGrid(300, 300);
  inch.GridUnits = GRID_PIXELS + 1;
  GridConvertUnits(&inch, 0);
  GridRecord negative = PixelGrid(-50, 50);
  const Case cases[] = {
      {PixelGrid(50, 50), 200, 57, 93, 3, 50, 100},
      {PixelGrid(50, 50), 200, 75, 43, 2, 75, 50},  // x 25 off either line: stays
      {PixelGrid(50, 0), 200, 57, 93, 1, 50, 93},   // no spacing y: y stays
      {PixelGrid(0, 0), 200, 57, 93, 0, 57, 93},    //
      {top, 200, 57, 93, 3, 50, 99},                // row 99 is 100 from the top
      {inch, 200, 305, 7, 3, 300, 0},               // 102 hundredths snap to one inch
      {PixelGrid(50, 50, 7, 3), 200, 0, 60, 3, 7, 53},
      {negative, 200, 57, 93, 3, 50, 100},  // spacing -50 snaps as 50
  };
  for (const Case &c : cases) {
    int32_t x = c.x, y = c.y;
    EXPECT_EQ(GridSnapPoint(c.g, c.height, tol, &x, &y), c.bits) << c.x << "," << c.y;
    EXPECT_EQ(x, c.sx) << c.x << "," << c.y;
    EXPECT_EQ(y, c.sy) << c.x << "," << c.y;
  }
}

TEST(GridSnap, TheNearerOfGridAndGuideWinsTheGridOnATie) {
  int32_t x, y;
  // x: grid 4 away, guide 4 away (tie: grid); y: grid 6, guide 2 (guide).
  EXPECT_EQ(CombineSnaps(54, 94, 3, 50, 100, 3, 58, 96, &x, &y), 3);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 96);
  // Only a guide in x, only the grid in y.
  EXPECT_EQ(CombineSnaps(54, 94, 2, 50, 100, 1, 58, 96, &x, &y), 3);
  EXPECT_EQ(x, 58);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(CombineSnaps(54, 94, 0, 50, 100, 0, 58, 96, &x, &y), 0);
  EXPECT_EQ(x, 54);
  EXPECT_EQ(y, 94);
}

TEST(GridLines, TheFirstLineIsFoundByDivisionFromAnyOrigin) {
  struct Case {
    int32_t lo, hi, origin, s;
    int64_t first, last;
  } cases[] = {
      {0, 200, 30, 50, -1, 4},  // -20 .. 230
      {0, 200, 0, 50, 0, 4},    // on the lines
      {100, 120, 99999, 1, -99899, -99879},
      {0, 99, -99999, 7, 14285, 14300},
      {120, 100, 0, 50, 2, 3},  // either order
  };
  for (const Case &c : cases) {
    int64_t first, last;
    GridLineSpan(c.lo, c.hi, c.origin, c.s, &first, &last);
    EXPECT_EQ(first, c.first) << c.lo << ".." << c.hi << " from " << c.origin;
    EXPECT_EQ(last, c.last) << c.lo << ".." << c.hi << " from " << c.origin;
    EXPECT_LE(c.origin + first * c.s, std::min(c.lo, c.hi));
    EXPECT_GE(c.origin + last * c.s, std::max(c.lo, c.hi));
  }
  // A negative spacing is its magnitude; 0 stays "no lines".
  EXPECT_EQ(GridAxisSpacing(PixelGrid(-50, 0), 0), 50);
  EXPECT_EQ(GridAxisSpacing(PixelGrid(-50, 0), 1), 0);
}

TEST(ColorBar, FirstAndCountKeepTheStripFull) {
  struct Case {
    int32_t first, width, patch, shownFirst, count;
  } cases[] = {
      {0, 180, 18, 0, 11},      // the eleventh cut
      {250, 180, 18, 246, 10},  // pulled back, exactly full, ending at 255
      {255, 18, 18, 255, 1},   {0, 0, 18, 0, 1}, {300, 180, 18, 246, 10}, {-4, 36, 18, 0, 3}, {0, 18 * 300, 18, 0, 256},
  };
  for (const Case &c : cases) {
    int32_t first = c.first;
    EXPECT_EQ(ColorBarFit(&first, c.width, c.patch), c.count) << c.first << " in " << c.width;
    EXPECT_EQ(first, c.shownFirst) << c.first << " in " << c.width;
  }
}

TEST(ColorBar, ArrowsStepAndAClickPicksAtMost255) {
  EXPECT_EQ(ColorBarScroll(0, 11, 8, -1), 0) << "the right arrow at 0 stays";
  EXPECT_EQ(ColorBarScroll(0, 11, 8, 1), 8) << "the left arrow moves by the increment";
  EXPECT_EQ(ColorBarScroll(240, 11, 8, 1), 245) << "up to 256 - shown";
  EXPECT_EQ(ColorBarScroll(5, 11, 8, -1), 0);
  EXPECT_EQ(ColorBarScroll(20, 11, 8, -1), 12);
  EXPECT_EQ(ColorBarScroll(0, 256, 255, 1), 0);
  EXPECT_EQ(ColorBarPatchAt(0, 0, 18), 0);
  EXPECT_EQ(ColorBarPatchAt(0, 17, 18), 0);
  EXPECT_EQ(ColorBarPatchAt(0, 18, 18), 1);
  EXPECT_EQ(ColorBarPatchAt(246, 179, 18), 255);
  EXPECT_EQ(ColorBarPatchAt(250, 179, 18), 255) << "never past the palette";
}
