// The CMYK curve editor's arithmetic: the field's mapping, the point a click
// hits, which clicks insert a point, drags against a Hermite reference
// written out here, deletion, and the slider's tables.
#include "geometry/calibration/cmykcurve.h"
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<CMYKTables> Defaults() {
  auto t = std::make_unique<CMYKTables>();
  DefaultCMYKTables(t.get());
  return t;
}

// ---- the table from points, written out again: cubic Hermite segments
// through the points, end slopes the secants, inner slopes the parabola's
// through the neighbours, 1000 for a zero difference.

struct P {
  double x, y;
};

double Diff(double d) { return d == 0 ? 1000.0 : d; }

std::vector<double> Slopes(const std::vector<P> &p) {
  const size_t n = p.size();
  std::vector<double> m(n);
  m[0] = (p[1].y - p[0].y) / Diff(p[1].x - p[0].x);
  m[n - 1] = (p[n - 1].y - p[n - 2].y) / Diff(p[n - 1].x - p[n - 2].x);
  for (size_t i = 1; i + 1 < n; i++) {
    const double d01 = Diff(p[i - 1].x - p[i].x), d02 = Diff(p[i - 1].x - p[i + 1].x), d12 = Diff(p[i].x - p[i + 1].x);
    m[i] = p[i - 1].y * d12 / (d02 * d01) - p[i].y * (d12 - d01) / (d01 * d12) - p[i + 1].y * d01 / (d02 * d12);
  }
  return m;
}

// The whole table of points p (first x 0, last x 255).
std::vector<int> HermiteTable(const std::vector<P> &p) {
  const std::vector<double> m = Slopes(p);
  std::vector<int> T(256, -1);
  for (size_t i = 0; i + 1 < p.size(); i++) {
    const double h = p[i + 1].x - p[i].x;
    for (int x = (int)p[i].x; x < (int)p[i + 1].x; x++) {
      const double s = (x - p[i].x) / h, s2 = s * s, s3 = s2 * s;
      const double v = (2 * s3 - 3 * s2 + 1) * p[i].y + (s3 - 2 * s2 + s) * h * m[i] + (-2 * s3 + 3 * s2) * p[i + 1].y +
                       (s3 - s2) * h * m[i + 1];
      T[(size_t)x] = std::clamp((int)std::trunc(v + 0.5), 0, 255);
    }
  }
  T[(size_t)p.back().x] = (int)p.back().y;
  return T;
}

std::vector<P> PointsOf(const CMYKTables &t, int k) {
  std::vector<P> p;
  for (int j = 0; j < t.pointCount; j++) p.push_back({(double)t.curves[k][j].x, (double)t.curves[k][j].y});
  return p;
}

}  // namespace

// Values from pixels and back: the field spans pixels 1 .. size - 2; a
// drag rounds to the nearest value in both directions.
TEST(CMYKCurve, FieldMapsPixelsAndValues) {
  struct {
    CurveField f;
    int px, py, x, y;
  } cases[] = {
      {{258, 258}, 1, 1, 0, 255},     {{258, 258}, 256, 256, 255, 0}, {{258, 258}, 129, 129, 128, 127},
      {{131, 131}, 65, 65, 128, 127}, {{131, 131}, 1, 129, 0, 0},     {{131, 131}, 129, 1, 255, 255},
      {{131, 67}, 2, 33, 2, 127},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.f.width << "x" << c.f.height << " at " << c.px << "," << c.py);
    int x, y;
    CurveFieldValue(c.f, c.px, c.py, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    int px, py;
    CurveFieldPoint(c.f, c.x, c.y, &px, &py);
    // Back to the pixel, or the nearest when a pixel holds several values.
    EXPECT_LE(std::abs(px - c.px), 1);
    EXPECT_LE(std::abs(py - c.py), 1);
  }
  struct {
    int h, dy, delta;
  } drags[] = {{258, 1, -1}, {258, -1, 1}, {258, 10, -10}, {131, 1, -2},
               {131, -1, 2}, {131, 0, 0},  {514, -1, 0},   {514, -2, 1}};
  for (const auto &d : drags) EXPECT_EQ(CurveDragDelta({100, d.h}, d.dy), d.delta) << d.h << " " << d.dy;
}

// A click within the hit radius (squared distance below 33) of a point of
// a curve in the mask; the lowest curve wins.
TEST(CMYKCurve, HitTest) {
  auto t = Defaults();
  // Table 0 (setting 30) at 128 is 38; table 1 (setting 15) is 19.
  struct {
    int32_t mask;
    int x, y, point, curve;
  } cases[] = {
      {1, 128, 38, 1, 0},  {1, 131, 40, 1, 0},  {1, 132, 42, 1, 0}, {1, 133, 41, -1, 0},
      {1, 134, 38, -1, 0}, {1, 128, 19, -1, 0}, {2, 128, 19, 1, 1}, {3, 128, 19, 1, 1},
      {3, 0, 0, 0, 0},     {2, 0, 0, 0, 1},     {1, 255, 76, 2, 0}, {0, 128, 38, -1, 0},
  };
  for (const auto &c : cases) {
    t->curveMask = c.mask;
    int curve = -7;
    const int point = HitCMYKPoint(*t, c.x, c.y, &curve);
    EXPECT_EQ(point, c.point) << c.mask << " " << c.x << "," << c.y;
    if (c.point >= 0) {
      EXPECT_EQ(curve, c.curve);
    }
  }
}

// Which clicks insert: near the current curve (4 or less), between the end
// points, at a new x, below 128 points. Every curve gets the point, with its
// own table's value and secant; no table changes.
TEST(CMYKCurve, InsertRules) {
  struct {
    int curve, x, y;
    bool inserted;
  } cases[] = {
      {0, 64, 19, true},   {0, 64, 23, true}, {0, 64, 15, true},   {0, 64, 24, false}, {0, 64, 14, false},
      {0, 128, 38, false}, {0, -1, 0, false}, {0, 256, 76, false}, {1, 64, 9, true},   {1, 64, 19, false},
      {2, 200, 60, true},  {0, 1, 0, true},   {0, 254, 76, true},  {0, 0, 0, false},   {0, 255, 76, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.x << "," << c.y);
    auto t = Defaults();
    const auto before = *t;
    t->curve = c.curve;
    const int at = InsertCMYKPoint(t.get(), c.x, c.y);
    EXPECT_EQ(at >= 0, c.inserted);
    EXPECT_EQ(memcmp(t->tables, before.tables, sizeof t->tables), 0);
    if (!c.inserted) {
      EXPECT_EQ(t->pointCount, 3);
      continue;
    }
    ASSERT_EQ(t->pointCount, 4);
    ASSERT_EQ(at, c.x < 128 ? 1 : 2);
    for (int k = 0; k < kCMYKTableCount; k++) {
      const uint8_t *T = t->tables[k];
      EXPECT_EQ(t->curves[k][at].x, c.x);
      EXPECT_EQ(t->curves[k][at].y, T[c.x]);
      EXPECT_FLOAT_EQ(t->curves[k][at].slope, (T[c.x + 1] - T[c.x - 1]) / 2.0f);
      EXPECT_EQ(t->curves[k][0].x, 0);
      EXPECT_EQ(t->curves[k][3].x, 255);
    }
  }
  // The 128th point is the last.
  auto t = Defaults();
  t->curve = 8;
  int added = 0;
  for (int x = 1; x < 255; x++)
    if (x != 128 && InsertCMYKPoint(t.get(), x, t->tables[8][x]) >= 0) added++;
  EXPECT_EQ(added, 125);
  EXPECT_EQ(t->pointCount, 128);
}

// Drags reshape the table between two points either side as the Hermite
// reference does, in the curves of the mask only; the ends clamp and move
// the table's ends; deletion keeps the ends and at least three points.
TEST(CMYKCurve, DragsAgainstAHermiteReference) {
  auto t = Defaults();
  t->curve = 0, t->curveMask = 1;
  for (int x : {40, 90, 170, 220}) ASSERT_GE(InsertCMYKPoint(t.get(), x, t->tables[0][x]), 0);
  ASSERT_EQ(t->pointCount, 7);  // x 0, 40, 90, 128, 170, 220, 255
  const auto table1 = std::vector<uint8_t>(t->tables[1], t->tables[1] + 256);
  struct {
    int point, delta;
  } moves[] = {{3, 60}, {1, -30}, {5, 25}, {3, 200}, {0, 50}, {6, 300}, {2, -400}};
  for (const auto &m : moves) {
    SCOPED_TRACE(testing::Message() << "point " << m.point << " by " << m.delta);
    MoveCMYKPoint(t.get(), m.point, m.delta);
    EXPECT_TRUE((t->flags & 0x3000) == 0x3000);
  }
  std::vector<P> p = PointsOf(*t, 0);
  // The ends and clamps as moved: 0 + 50, 76 + 300 clamped, 38 + 60 + 200 clamped, 27 - 400 clamped.
  EXPECT_EQ(p[0].y, 50);
  EXPECT_EQ(p[6].y, 255);
  EXPECT_EQ(p[3].y, 255);
  EXPECT_EQ(p[2].y, 0);
  EXPECT_EQ(t->tables[0][0], 50);
  EXPECT_EQ(t->tables[0][255], 255);
  // Every segment was rebuilt by some move: the whole table is the reference's.
  const std::vector<int> want = HermiteTable(p);
  for (int x = 0; x < 256; x++) EXPECT_EQ(t->tables[0][x], want[(size_t)x]) << "x " << x;
  // Curve 1 was outside the mask: untouched.
  EXPECT_EQ(std::vector<uint8_t>(t->tables[1], t->tables[1] + 256), table1);
  EXPECT_EQ(t->curves[1][3].y, t->tables[1][128]);

  // Deleting: inner points while four or more are left; the table stays.
  const auto kept = std::vector<uint8_t>(t->tables[0], t->tables[0] + 256);
  EXPECT_FALSE(DeleteCMYKPoint(t.get(), 0));
  EXPECT_FALSE(DeleteCMYKPoint(t.get(), 6));
  for (int left = 7; left > 3; left--) ASSERT_TRUE(DeleteCMYKPoint(t.get(), 1));
  EXPECT_EQ(t->pointCount, 3);
  EXPECT_FALSE(DeleteCMYKPoint(t.get(), 1));
  EXPECT_EQ(t->curves[0][0].x, 0);
  EXPECT_EQ(t->curves[0][1].x, 220);
  EXPECT_EQ(t->curves[0][2].x, 255);
  EXPECT_EQ(std::vector<uint8_t>(t->tables[0], t->tables[0] + 256), kept);
}

// A curve of its two end points alone is the Hermite cubic over the whole
// range: a straight line when the slopes agree.
TEST(CMYKCurve, TwoPointCurve) {
  auto t = Defaults();
  t->pointCount = 2;
  for (int k = 0; k < kCMYKTableCount; k++) t->curves[k][0] = {0, 0, 0}, t->curves[k][1] = {255, 255, 0};
  t->curves[4][0].y = 30, t->curves[4][1].y = 200;
  for (int k : {3, 4}) {
    CMYKTableFromPoints(t.get(), k, 0, 1);
    const std::vector<int> want = HermiteTable(PointsOf(*t, k));
    for (int x = 0; x < 256; x++) ASSERT_EQ(t->tables[k][x], want[(size_t)x]) << k << " x " << x;
  }
  for (int x = 0; x < 256; x++) ASSERT_EQ(t->tables[3][x], x);
}

// A slider's table: tables 0-6 the ramp i x setting / 100; tables 7 and 8
// the power curve between the ends they have, which stay.
TEST(CMYKCurve, SliderTables) {
  auto t = Defaults();
  t->settings[2] = 90;
  BuildCMYKTable(t.get(), 2);
  for (int i = 0; i < 256; i++) ASSERT_EQ(t->tables[2][i], i * 90 / 100);
  struct {
    int k, setting, first, last;
  } cases[] = {{7, 100, 40, 200}, {8, 50, 10, 255}, {8, 300, 230, 20}};
  for (const auto &c : cases) {
    uint8_t *T = t->tables[c.k];
    t->settings[c.k] = c.setting;
    T[0] = (uint8_t)c.first, T[255] = (uint8_t)c.last;
    BuildCMYKTable(t.get(), c.k);
    EXPECT_EQ(T[0], c.first);
    EXPECT_EQ(T[255], c.last);
    const double a = std::abs(c.last - c.first), e = 100.0 / c.setting;
    for (int i = 1; i < 255; i++) {
      const int d = (int)std::trunc(a * std::pow((i + 1) / 255.0, e) + 0.5);
      ASSERT_EQ(T[i], c.last < c.first ? c.first - d : c.first + d) << c.k << " i " << i;
    }
  }
}
