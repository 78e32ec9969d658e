// Photo CD tone curves: the stock curves' stated values, the editor's Hermite
// segments against the curves they must reproduce, and the ".PLT"/".PLC"
// curve files: exact text, round trips, short and broken files.
#include "formats/photocd/pcdcurves.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

TEST(PcdCurves, StockCurvesKeepTheirStatedValues) {
  struct Tell {
    int curve, v[6];
  } tells[] = {{1, {26, 74, 118, 188, 244, 255}},
               {4, {2, 46, 87, 165, 239, 255}},
               {5, {0, 39, 78, 159, 238, 255}},
               {9, {0, 19, 53, 134, 232, 255}}};
  const int at[6] = {0, 45, 90, 180, 270, 360};
  for (const Tell &t : tells)
    for (int i = 0; i < 6; i++) EXPECT_EQ(PcdCurveValues(t.curve)[at[i]], t.v[i]) << t.curve << " at " << at[i];
  for (int n = 1; n <= 9; n++) {
    const uint8_t *c = PcdCurveValues(n);
    int full = -1;
    for (int i = 1; i < kPcdLevels; i++) {
      EXPECT_GE(c[i], c[i - 1]) << n << " at " << i;
      if (full < 0 && c[i] == 255) full = i;
    }
    EXPECT_GE(full, 325) << n;
    EXPECT_LE(full, 334) << n;
    if (n >= 5) {
      const int zeroTo = 5 * (n - 4);
      EXPECT_EQ(c[zeroTo], 0) << n;
      EXPECT_GT(c[zeroTo + 1], 0) << n;
    }
  }
  EXPECT_EQ(PcdCurveValues(0), nullptr);
  EXPECT_EQ(PcdCurveValues(11), nullptr);
}

// Points on y = x * x / 510 with the parabola's own slopes between the ends:
// every inner Hermite segment is the parabola itself.
TEST(PcdCurves, HermiteSegmentsFollowTheCurveThroughThePoints) {
  PcdCurveBlock b{};
  const int xs[] = {0, 40, 100, 150, 230, 300, 360};
  b.count = 7;
  for (int i = 0; i < 7; i++) b.points[0][i] = {xs[i], (int)std::lround(xs[i] * xs[i] / 510.0), 0.0f};
  RecomputePCDCurve(&b, 0, 6, 0);
  for (int x = xs[1]; x <= xs[5]; x++) EXPECT_NEAR(b.curve[0][x], x * x / 510.0, 1.01) << x;
  EXPECT_EQ(b.curve[0][360], b.points[0][6].y);
  // A straight line stays straight everywhere, halves rounded up.
  for (int i = 0; i < 7; i++) b.points[0][i].y = xs[i] / 2;
  RecomputePCDCurve(&b, 0, 6, 0);
  for (int x = 0; x <= 360; x++) EXPECT_EQ(b.curve[0][x], (x + 1) / 2) << x;
  EXPECT_DOUBLE_EQ(TwoPointSlope(3, 1, 3, 9), 1000.0);
}

std::string Slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(PcdCurves, FilesRoundTripInTheirExactText) {
  TempFolder dir("pcdcurves");
  PcdCurveBlock b{};
  for (int i = 0; i < kPcdLevels; i++) b.curve[0][i] = (uint8_t)((i * 7) % 256);
  b.count = 4;
  const PcdPoint pts[] = {{0, 0, 0}, {100, 50, 0}, {200, 255, 0}, {360, 17, 0}};
  for (int i = 0; i < 4; i++) b.points[0][i] = pts[i];
  const std::string plt = dir.path("c.plt"), plc = dir.path("c.PLC");
  char companion[300];
  PcdCompanionPath(plt.c_str(), companion, sizeof companion);
  EXPECT_EQ(std::string(companion), plc);
  ASSERT_EQ(WritePCDLutFile(plt.c_str(), plc.c_str(), &b, "w"), 0);
  // 18 lines of 20 values and one of 1, each value in 4 characters.
  std::string want;
  for (int i = 0; i < kPcdLevels; i++) {
    if (i && i % 20 == 0) want += "\n";
    char v[8];
    snprintf(v, sizeof v, "%4d", (i * 7) % 256);
    want += v;
  }
  want += "\n";
  EXPECT_EQ(Slurp(plt), want);
  EXPECT_EQ(Slurp(plc), "   0   0\n 100  50\n 200 255\n 360  17\n");
  PcdCurveBlock back{};
  ASSERT_EQ(ReadPCDLutFile(plt.c_str(), plc.c_str(), &back), 0);
  EXPECT_EQ(memcmp(back.curve, b.curve, sizeof b.curve), 0);
  ASSERT_EQ(back.count, 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(back.points[0][i].x, pts[i].x);
    EXPECT_EQ(back.points[0][i].y, pts[i].y);
  }
  // The inner points take the slope of their neighbouring curve values.
  EXPECT_FLOAT_EQ(back.points[0][1].slope, (b.curve[0][101] - b.curve[0][99]) / 2.0f);
  EXPECT_EQ(ReadPCDLutFile(dir.path("none.plt").c_str(), plc.c_str(), &back), -2);
  EXPECT_EQ(WritePCDLutFile(dir.path("no/such/dir.plt").c_str(), plc.c_str(), &b, "w"), -2);
}

// What a broken companion leaves: the default points on the curve read.
void ExpectDefaultPoints(const PcdCurveBlock &b) {
  const int xs[] = {0, 45, 112, 180, 249, 316, 360};
  ASSERT_EQ(b.count, 7);
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(b.points[0][i].x, xs[i]);
    EXPECT_EQ(b.points[0][i].y, b.curve[0][xs[i]]);
  }
}

TEST(PcdCurves, ShortAndBrokenFiles) {
  std::string values;
  for (int i = 0; i < kPcdLevels; i++) values += std::to_string(i * 255 / 360) + " ";
  // Fewer than 361 values: 255 for the rest, the companion ignored.
  {
    PcdCurveBlock b{};
    const std::string part = "1 2 3 x 9";
    const std::string points = "0 0\n360 255\n";
    ParsePCDLutText(part.data(), part.size(), points.data(), points.size(), &b);
    EXPECT_EQ(b.curve[0][0], 1);
    EXPECT_EQ(b.curve[0][2], 3);
    EXPECT_EQ(b.curve[0][3], 255);
    EXPECT_EQ(b.curve[0][360], 255);
    ExpectDefaultPoints(b);
  }
  std::string many;
  for (int i = 0; i < 200; i++) many += std::to_string(i * 360 / 199) + " 10\n";
  std::string exact;  // 128 points: as many as the block holds
  for (int i = 0; i < 128; i++) exact += std::to_string(i * 360 / 127) + " 10\n";
  struct Case {
    const char *what;
    std::string points;
    int count;  // -1: the default points
  } cases[] = {
      {"more than 128 lines", many, -1},
      {"exactly 128 lines", exact, 128},
      {"x beyond 360", "0 0\n200 5\n400 9\n", -1},
      {"x below 0", "-5 0\n200 5\n360 9\n", -1},
      {"x not increasing", "0 0\n200 5\n200 6\n360 9\n", -1},
      {"x going back", "0 0\n200 5\n100 6\n360 9\n", -1},
      {"not starting at 0", "10 0\n200 5\n360 9\n", -1},
      {"not ending at 360", "0 0\n200 5\n", -1},
      {"y clamped", "0 -40\n180 300\n360 255\n", 3},
      {"blank lines kept out", "0 0\n\n360 255\n\n", 2},
      {"empty", "", -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PcdCurveBlock b{};
    ParsePCDLutText(values.data(), values.size(), k.points.data(), k.points.size(), &b);
    if (k.count < 0) {
      ExpectDefaultPoints(b);
      continue;
    }
    ASSERT_EQ(b.count, k.count);
    for (int i = 0; i < b.count; i++) {
      EXPECT_GE(b.points[0][i].y, 0);
      EXPECT_LE(b.points[0][i].y, 255);
    }
  }
  PcdCurveBlock b{};
  const std::string clamped = "0 -40\n180 300\n360 255\n";
  ParsePCDLutText(values.data(), values.size(), clamped.data(), clamped.size(), &b);
  EXPECT_EQ(b.points[0][0].y, 0);
  EXPECT_EQ(b.points[0][1].y, 255);
}

}  // namespace
