// Curve flattening against the exact Bezier computed in doubles, the edge
// cases of paths, ovals and rectangles, and the depth limit read once a
// curve while another thread changes it.
#include "objects/model/flatten.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

struct Curve {
  int32_t x[4], y[4];
};

const Curve kCurves[] = {
    {{0, 30, 70, 100}, {0, 100, 100, 0}},              // an arch
    {{0, 200, -100, 100}, {0, 0, 100, 100}},           // an S
    {{10, 300, -200, 40}, {10, 90, 90, 10}},           // a loop
    {{-500, 900, -900, 500}, {300, -700, 700, -300}},  // large: depth 6 is too coarse for it
    {{5, 5, 5, 5}, {5, 5, 5, 5}},                      // a point
    {{0, 1, 2, 3}, {0, 0, 0, 0}},                      // tiny and straight
};

double Exact(const int32_t *v, double t) {
  const double u = 1 - t;
  return u * u * u * v[0] + 3 * u * u * t * v[1] + 3 * u * t * t * v[2] + t * t * t * v[3];
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The largest distance between the polyline and the exact curve, both ways.
// A flattened point is the curve's point truncated: it stands for the
// middle of its pixel.
double Deviation(const Curve &c, std::vector<ObjPoint> truncated) {
  std::vector<std::pair<double, double>> points;
  for (const ObjPoint &p : truncated) points.push_back({p.x + 0.5, p.y + 0.5});
  std::vector<std::pair<double, double>> exact;
  for (int i = 0; i <= 4000; i++) exact.push_back({Exact(c.x, i / 4000.0), Exact(c.y, i / 4000.0)});
  double worst = 0;
  for (auto [ex, ey] : exact) {
    double best = 1e9;
    for (size_t i = 0; i + 1 < points.size(); i++)
      best = std::min(best, DistanceToSegment(ex, ey, points[i].first, points[i].second, points[i + 1].first,
                                              points[i + 1].second));
    if (points.size() == 1) best = std::hypot(ex - points[0].first, ey - points[0].second);
    worst = std::max(worst, best);
  }
  for (auto [px, py] : points) {
    double best = 1e9;
    for (auto [ex, ey] : exact) best = std::min(best, std::hypot(ex - px, ey - py));
    worst = std::max(worst, best);
  }
  return worst;
}

std::vector<ObjPoint> Flatten(const Curve &c, int quarter, int depth) {
  std::vector<ObjPoint> points((size_t)CurveCapacity(depth));
  int count = 0;
  CurveFlatten(c.x[0], c.x[1], c.x[2], c.x[3], c.y[0], c.y[1], c.y[2], c.y[3], quarter, depth, points.data(), &count);
  points.resize((size_t)count);
  return points;
}

void ExpectNoRepeats(const std::vector<ObjPoint> &points) {
  for (size_t i = 1; i < points.size(); i++)
    EXPECT_FALSE(points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) << "repeated point " << i;
}

TEST(Flatten, DepthSixStaysWithinAPixelOfTheCurve) {
  for (const Curve &c : kCurves) {
    const int depth = c.x[0] == -500 ? 9 : 6;
    const std::vector<ObjPoint> whole = Flatten(c, 0, depth);
    EXPECT_LE(Deviation(c, whole), 1.0) << c.x[1];
    EXPECT_EQ(whole.front().x, c.x[0]);
    EXPECT_EQ(whole.back().y, c.y[3]);
    ExpectNoRepeats(whole);
    // Quarter units, as paths take them, back in whole units.
    std::vector<ObjPoint> quarter = Flatten(c, 1, depth);
    for (ObjPoint &p : quarter) p.x >>= 2, p.y >>= 2;
    EXPECT_LE(Deviation(c, quarter), 1.0) << c.x[1];
  }
}

TEST(Flatten, PointCountsByDepth) {
  const Curve &loop = kCurves[3];
  struct Case {
    int depth;
    size_t most;
  } kCases[] = {{0, 2}, {1, 2}, {2, 3}, {6, 33}, {7, 65}, {8, 129}, {9, 257}, {12, 257}};
  for (const Case &c : kCases) {
    const std::vector<ObjPoint> points = Flatten(loop, 1, c.depth);
    EXPECT_LE(points.size(), c.most) << c.depth;
    EXPECT_LE(points.size(), (size_t)CurveCapacity(c.depth)) << c.depth;
    if (c.depth >= 6) EXPECT_GT(points.size(), c.most / 2) << c.depth;  // this curve needs them
  }
  FlatnessDepth = 12;  // a setting above 9 is treated as 9 and left at 9
  EXPECT_EQ(FlattenDepth(), 9);
  EXPECT_EQ(FlatnessDepth.load(), 9);
  FlatnessDepth = FLATNESS_DEFAULT;
}

TEST(Flatten, PathsOvalsAndRectangles) {
  // Nodes: x, y, incoming control, outgoing control, flags.
  const PathPoint line[] = {{0, 0, 0, 0, 0, 0, 0}, {50, 20, 50, 20, 50, 20, 0}};
  const PathPoint curve[] = {{0, 0, 0, 0, 30, 100, 0}, {100, 0, 70, 100, 100, 0, 0}};
  const PathPoint single[] = {{7, -3, 1, 1, 2, 2, 0}};
  ObjContour out{};
  ASSERT_EQ(PathToPoints(line, 2, 0, &out), 1);
  ASSERT_EQ(out.count, 2);  // a straight segment: its two end points
  EXPECT_EQ(out.points[1].x, 50);
  free(out.points);
  ASSERT_EQ(PathToPoints(line, 2, 1, &out), 1);
  EXPECT_EQ(out.count, 3);  // closed: back to the start
  EXPECT_EQ(out.points[2].y, 0);
  free(out.points);
  ASSERT_EQ(PathToPoints(single, 1, 1, &out), 1);
  ASSERT_EQ(out.count, 1);
  EXPECT_EQ(out.points[0].x, 7);
  EXPECT_EQ(out.points[0].y, -3);
  free(out.points);
  ASSERT_EQ(PathToPoints(curve, 2, 1, &out), 1);
  std::vector<ObjPoint> points(out.points, out.points + out.count);
  free(out.points);
  ExpectNoRepeats(points);
  EXPECT_EQ(points.back().x, 0);
  points.pop_back();  // the closing line
  EXPECT_LE(Deviation(kCurves[0], points), 1.0);

  ASSERT_EQ(RectToPoints(1, 2, 30, 40, &out), 1);
  const std::vector<std::pair<int, int>> corners{{1, 2}, {1, 40}, {30, 40}, {30, 2}, {1, 2}};
  ASSERT_EQ(out.count, 5);
  for (int i = 0; i < 5; i++) EXPECT_EQ(std::make_pair(out.points[i].x, out.points[i].y), corners[(size_t)i]);
  free(out.points);

  ASSERT_EQ(OvalToPoints(-7, 9, -7, 9, &out), 1);  // a point: every vertex on the centre
  EXPECT_GT(out.count, 0);
  for (int i = 0; i < out.count; i++) EXPECT_TRUE(out.points[i].x == -7 && out.points[i].y == 9);
  free(out.points);
  // An oval's vertices lie on the ellipse (within a pixel and a half of its
  // 50-pixel radius: the 0.55 control factor and truncation), quarter after
  // quarter round the centre.
  ASSERT_EQ(OvalToPoints(0, 0, 200, 100, &out), 1);
  ASSERT_EQ(out.count % 4, 0);
  const int k = out.count / 4;
  for (int i = 0; i < out.count; i++) {
    const double nx = (out.points[i].x - 100) / 100.0, ny = (out.points[i].y - 50) / 50.0;
    EXPECT_NEAR(std::hypot(nx, ny), 1.0, 0.03) << i;
    const int quadrant = i / k;
    EXPECT_TRUE((quadrant == 0 || quadrant == 3) ? out.points[i].x >= 100 : out.points[i].x <= 100) << i;
    EXPECT_TRUE(quadrant < 2 ? out.points[i].y >= 50 : out.points[i].y <= 50) << i;
  }
  EXPECT_EQ(out.points[0].x, 200);
  EXPECT_EQ(out.points[k - 1].y, 100);
  free(out.points);
}

TEST(Flatten, DepthIsReadOnceACurve) {
  // The limit a caller sized its buffer by is the one the subdivision keeps,
  // whatever the setting says meanwhile: the buffer for depth 6 holds the
  // curve with the setting at 9 (AddressSanitizer sees any overrun).
  FlatnessDepth = 9;
  EXPECT_LE(Flatten(kCurves[3], 1, 6).size(), 33u);
  // Paths flatten while another thread lowers and raises the setting.
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    for (int i = 0; !stop; i++) FlatnessDepth = 1 + i % 12;
  });
  const PathPoint wild[] = {
      {-500, 300, 0, 0, 900, -700, 0}, {500, -300, -900, 700, 0, 0, 0}, {0, 900, 400, 0, -400, 0, 0}};
  for (int i = 0; i < 300; i++) {
    ObjContour out{};
    ASSERT_EQ(PathToPoints(wild, 3, 1, &out), 1);
    EXPECT_LE(out.count, 3 * 257);
    free(out.points);
  }
  stop = true;
  changer.join();
  FlatnessDepth = FLATNESS_DEFAULT;
}

}  // namespace
