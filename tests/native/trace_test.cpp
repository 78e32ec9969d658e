// The tracer's stages: the fourteen channel methods on RGB and CMYK pixels
// against the formulas written out here, ranges plain and wrapped, boundaries
// of shapes drawn here (a filled rectangle, a ring, lone pixels), the line
// reduction with and without merging, the corner test and the Bezier nodes
// of a square and a disc, and random masks like the fuzz target's.
#include "trace_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace {

// The hue a textbook gives (degrees over 360), on the 0..255 scale; -1 grey.
int TextbookHue(int r, int g, int b) {
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  // A grey has no spread to divide by, so it leaves here before d can be zero. The -1 is also what
  // the tracer gives for a pixel without a hue.
  if (mx == mn) return -1;
  const double d = mx - mn;
  // Each branch covers two sixths of the circle: -1..1 around red, 1..3 around green, 3..5 around
  // blue. For r 128, g 5, b 250 blue is largest and d is 245, so h = 4 + 123 / 245 = 4.502, which
  // comes out as 192.
  double h = mx == r ? (g - b) / d : mx == g ? 2 + (b - r) / d : 4 + (r - g) / d;
  // Only the red branch goes negative, when blue exceeds green; adding a full turn of 6 puts it at
  // the top of the scale.
  if (h < 0) h += 6;
  return (int)(h * 256 / 6);  // 1536 steps / 6
}

// Every pixel is read twice, as RGB (0) and as CMYK (1), because the same four bytes mean
// different things in each. An expected -1 marks a method that has no value for that kind of
// pixel.
TEST(Trace, ChannelMethods) {
  struct Px {
    // Memory order, blue first. The fourth byte is alpha for an RGB pixel and black for a CMYK
    // one.
    uint8_t b, g, r, x;
  };
  const Px pixels[] = {{10, 200, 30, 255}, {0, 0, 0, 0}, {255, 255, 255, 128}, {77, 77, 77, 9}, {250, 5, 128, 40}};
  for (const Px &p : pixels) {
    const uint8_t bytes[4] = {p.b, p.g, p.r, p.x};
    const int r = p.r, g = p.g, b = p.b;
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int light = (mx + mn) / 2;
    struct Row {
      int32_t method;
      int rgb, cmyk;
    };
    // The averages round to nearest: the first pixel sums to 240, and 242 / 3 is 80. The luminance
    // weights add up to 256, so white stays 255; the first pixel gives 32918 / 256 = 128.
    const Row rows[] = {
        {TRACE_MAX, mx, mx},
        {TRACE_AVERAGE, (r + g + b + 2) / 3, (r + g + b + 2) / 3},
        {TRACE_LUMINANCE, (77 * r + 151 * g + 28 * b + 128) / 256, -1},
        {TRACE_RED, r, -1},
        {TRACE_GREEN, g, -1},
        {TRACE_BLUE, b, -1},
        {TRACE_LIGHTNESS, light, -1},
        {TRACE_CYAN, 255 - r, p.r},  // CMYK: cyan is the third byte
        {TRACE_MAGENTA, 255 - g, p.g},
        {TRACE_YELLOW, 255 - b, p.b},
        {TRACE_BLACK, -1, p.x},
        {TRACE_ALPHA, p.x, p.x},
    };
    for (const Row &row : rows) {
      SCOPED_TRACE(row.method);
      EXPECT_EQ(TraceChannelValue(row.method, 0, bytes), row.rgb);
      EXPECT_EQ(TraceChannelValue(row.method, 1, bytes), row.cmyk);
    }
    // Grey must match exactly, while a real hue may differ by one step, since the reference works
    // in floating point and truncates.
    const int hue = TraceChannelValue(TRACE_HUE, 0, bytes), want = TextbookHue(r, g, b);
    if (want < 0)
      EXPECT_EQ(hue, -1);
    else
      EXPECT_NEAR(hue, want, 1);
    EXPECT_EQ(TraceChannelValue(TRACE_HUE, 1, bytes), -1);
    // Saturation: the difference over the sum (or its complement), 0..255.
    const int sat =
        mx == mn ? 0 : std::min(255, light < 128 ? (mx - mn) * 256 / (mx + mn) : (mx - mn) * 256 / (510 - mx - mn));
    // The first pixel has 190 * 256 / 210 = 231. The cap matters when mn is 0 and the quotient
    // reaches 256, one more than a byte holds.
    EXPECT_EQ(TraceChannelValue(TRACE_SATURATION, 0, bytes), sat);
  }
}

// The runs of a noisy row are painted back into one byte a pixel and compared with a pixel by
// pixel range test, for a plain and a wrapped range.
TEST(Trace, ScannedRunsFollowTheChannelValues) {
  std::mt19937 rng(3);
  std::vector<uint8_t> row(300 * 4);
  for (auto &b : row) b = (uint8_t)rng();
  for (int cmyk : {0, 1})
    for (int32_t method = TRACE_MAX; method <= TRACE_ALPHA; method++)
      for (auto range : {std::pair<int, int>{60, 190}, std::pair<int, int>{200, 40}}) {
        TraceSettings t{};
        t.method = method, t.low = range.first, t.high = range.second;
        ASSERT_EQ(TraceAllocRuns(&t, 1), ZE_OK);
        // The row starts at column 10 rather than 0, so runs that forgot the left offset would be
        // noticed.
        ASSERT_EQ(TraceScanRow(&t, 0, row.data(), 10, 300, 4, cmyk, nullptr, 0), ZE_OK);
        std::vector<uint8_t> got(300, 0), want(300, 0);
        // A run's last column is inside it, and its columns are absolute, hence the - 10 to index
        // the 300 pixels.
        for (int i = 0; i < t.runs[0].count; i++)
          for (int x = t.runs[0].runs[i].first; x <= t.runs[0].runs[i].last; x++) got[x - 10] = 1;
        // Methods without a value for this kind of pixel give -1, which no range accepts, so they
        // must produce no runs.
        for (int i = 0; i < 300; i++)
          want[i] = TraceInRange(TraceChannelValue(method, cmyk, &row[i * 4]), t.low, t.high);
        EXPECT_EQ(got, want) << method << " cmyk " << cmyk;
        TraceFreeWork(&t, 1);
      }
}

// Both ends belong to the range. With low above high it wraps: 200..50 takes 200 and up or 50 and
// down, so 30 is in and 100 is out. The -1 of a missing value stays out even there, although it is
// below 50.
TEST(Trace, Ranges) {
  struct Case {
    int value, low, high;
    bool in;
  } cases[] = {{127, 127, 255, true}, {126, 127, 255, false}, {255, 127, 255, true}, {0, 0, 0, true},
               {100, 200, 50, false}, {200, 200, 50, true},   {50, 200, 50, true},   {30, 200, 50, true},
               {-1, 0, 255, false},   {-1, 200, 50, false}};
  for (const Case &c : cases)
    EXPECT_EQ(TraceInRange(c.value, c.low, c.high), c.in) << c.value << " " << c.low << " " << c.high;
}

// Only '#' is inside. Rows left out or shorter than w stay outside.
TraceMask Draw(int w, int h, const std::vector<const char *> &rows) {
  TraceMask m;
  m.width = w, m.height = h;
  m.in.assign((size_t)w * h, 0);
  // The x loop also stops at the string's terminator, so a short row is not read past its end.
  for (int y = 0; y < h && y < (int)rows.size(); y++)
    for (int x = 0; x < w && rows[y][x]; x++) m.in[(size_t)y * w + x] = rows[y][x] == '#';
  return m;
}

// All four bounds are inclusive and must lie within w x h, as nothing is clipped: 7..46 is 40
// pixels wide.
TraceMask Rect(int w, int h, int l, int t, int r, int b) {
  TraceMask m;
  m.width = w, m.height = h;
  m.in.assign((size_t)w * h, 0);
  for (int y = t; y <= b; y++)
    for (int x = l; x <= r; x++) m.in[(size_t)y * w + x] = 1;
  return m;
}

// Runs the line reduction alone on a copy of the boundary, so b can be reduced again with the
// other merge setting. The result is x, y pairs with the first vertex repeated at the end.
std::vector<int32_t> Lines(const TracedBoundary &b, bool merge) {
  TraceSettings t{};
  t.flags = merge ? TRACE_MERGEPOINTS : 0;
  t.points = (int32_t *)malloc(b.points.size() * sizeof(int32_t));
  std::copy(b.points.begin(), b.points.end(), t.points);
  // Points, not numbers: each takes two entries.
  t.pointCount = (int32_t)b.points.size() / 2;
  TraceBuildLines(&t);
  // The count is read again here because the reduction shortens the list; the vertices are copied
  // out before t's work is freed.
  std::vector<int32_t> v(t.points, t.points + 2 * t.pointCount);
  TraceFreeWork(&t, 0);
  return v;
}

TEST(Trace, FilledRectangleIsOneBoundaryWithFourCorners) {
  const TraceMask m = Rect(60, 50, 7, 9, 46, 38);  // 40 x 30
  std::vector<TracedBoundary> found;
  ASSERT_TRUE(TraceMaskBoundaries(m, &found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].inner);
  EXPECT_TRUE(BoundaryCloses(m, found[0]));
  // Every edge pixel once, and back to the start.
  EXPECT_EQ(found[0].points.size() / 2, 2u * (40 + 30) - 4 + 1);
  // With merging off only straight runs collapse: 137 boundary points become five vertices.
  const std::vector<int32_t> v = Lines(found[0], false);
  ASSERT_EQ(v.size(), 10u);  // four corners and the first again
  // Sorted, so that the starting corner and the direction of the walk do not matter. The loop
  // stops at 8 to leave out the repeated first vertex.
  std::vector<std::pair<int, int>> corners;
  for (size_t i = 0; i < 8; i += 2) corners.push_back({v[i], v[i + 1]});
  std::sort(corners.begin(), corners.end());
  const std::vector<std::pair<int, int>> want = {{7, 9}, {7, 38}, {46, 9}, {46, 38}};
  EXPECT_EQ(corners, want);
  EXPECT_EQ(v[8], v[0]);
  EXPECT_EQ(v[9], v[1]);
}

TEST(Trace, RingHasAnOuterAndAnInnerBoundary) {
  TraceMask m = Rect(30, 30, 5, 5, 24, 24);
  for (int y = 10; y <= 19; y++)
    for (int x = 10; x <= 19; x++) m.in[(size_t)y * 30 + x] = 0;
  std::vector<TracedBoundary> found;
  ASSERT_TRUE(TraceMaskBoundaries(m, &found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FALSE(found[0].inner);
  EXPECT_TRUE(found[1].inner);
  for (const TracedBoundary &b : found) EXPECT_TRUE(BoundaryCloses(m, b));
  // The hole's boundary runs on the ring's pixels next to it: (9..20, 9..20).
  for (size_t i = 0; i < found[1].points.size(); i += 2) {
    const int x = found[1].points[i], y = found[1].points[i + 1];
    EXPECT_TRUE(x == 9 || x == 20 || y == 9 || y == 20) << x << "," << y;
  }
  // Five vertices again, so the walk passes through corner pixels such as (9, 9). Cutting from (9,
  // 10) to (10, 9) would add a vertex at each such corner.
  EXPECT_EQ(Lines(found[1], false).size(), 10u);
}

TEST(Trace, LonePixelsAndMergedPairs) {
  // The three groups are at least two columns apart, so no diagonal contact joins them. They are
  // expected in scan order, top row first.
  const TraceMask m = Draw(8, 4, {"#.......", "...##...", "........", "......#."});
  std::vector<TracedBoundary> found;
  ASSERT_TRUE(TraceMaskBoundaries(m, &found));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(found[0].single);
  EXPECT_FALSE(found[1].single);
  EXPECT_TRUE(found[2].single);
  // The pair: there and back.
  EXPECT_EQ(Lines(found[1], false), (std::vector<int32_t>{3, 1, 4, 1, 3, 1}));
  // Merged, nothing is left to make a lasso of.
  EXPECT_LE(Lines(found[1], true).size(), 4u);
}

TEST(Trace, BoundaryThroughAStartPixelTwiceIsWhole) {
  // The first pixel joins two arms: the walk passes it twice before closing.
  const TraceMask m = Draw(5, 3, {".#...", "#.#..", "....."});
  std::vector<TracedBoundary> found;
  ASSERT_TRUE(TraceMaskBoundaries(m, &found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(BoundaryCloses(m, found[0]));
  // Start, one arm, start, other arm, start. A walk ending at the first return would have three
  // points and miss an arm.
  EXPECT_EQ(found[0].points.size() / 2, 5u);
}

TEST(Trace, AreaAndWrappedRange) {
  // A grey ramp across 256 columns: values 200..255 and 0..50 inside.
  TraceSettings t{};
  t.method = TRACE_MAX, t.low = 200, t.high = 50;
  ASSERT_EQ(TraceAllocRuns(&t, 4), ZE_OK);
  std::vector<uint8_t> row(256 * 4);
  for (int x = 0; x < 256; x++) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = (uint8_t)x, row[x * 4 + 3] = 255;
  // All four rows are scanned before any contour is followed, since following works on the stored
  // runs of the whole area.
  for (int y = 0; y < 4; y++) ASSERT_EQ(TraceScanRow(&t, y, row.data(), 0, 256, 4, 0, nullptr, 0), ZE_OK);
  ASSERT_EQ(t.runs[0].count, 2);
  EXPECT_EQ(t.runs[0].runs[0].first, 0);
  EXPECT_EQ(t.runs[0].runs[0].last, 50);
  EXPECT_EQ(t.runs[0].runs[1].first, 200);
  EXPECT_EQ(t.runs[0].runs[1].last, 255);
  int regions = 0;
  // Each call traces one boundary and leaves its kind in t.flags; any result but ZE_OK, the end of
  // the regions included, ends the loop. Inner boundaries are not counted.
  for (int rc; (rc = TraceFollowContours(&t, {0, 0, 255, 3}, nullptr)) == ZE_OK;) regions += !(t.flags & TRACE_INNER);
  EXPECT_EQ(regions, 2);
  TraceFreeWork(&t, 4);

  // A box traces only what lies in it; a polygon mask removes pixels.
  const TraceMask m = Draw(10, 3, {"##..##..##", "##..##..##", ".........."});
  std::vector<TracedBoundary> found;
  // Left, top, right, bottom, all inclusive: columns 3..6 hold only the middle block at 4 and 5.
  const TraceArea box{3, 0, 6, 2};
  ASSERT_TRUE(TraceMaskBoundaries(m, &found, nullptr, &box));
  ASSERT_EQ(found.size(), 1u);
  for (size_t i = 0; i < found[0].points.size(); i += 2)
    EXPECT_TRUE(found[0].points[i] == 4 || found[0].points[i] == 5);
  TraceSettings s{};
  s.method = TRACE_ALPHA, s.low = 127, s.high = 255;
  ASSERT_EQ(TraceAllocRuns(&s, 1), ZE_OK);
  const uint8_t px[4 * 8] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                             0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  const uint8_t mask[1] = {0xE7};  // columns 2..9 against mask bits from column 2: 11100111
  ASSERT_EQ(TraceScanRow(&s, 0, px, 2, 8, 4, 0, mask, 2), ZE_OK);
  // Every pixel has alpha 255, so the split comes from the mask alone: its two zero bits take out
  // columns 5 and 6.
  ASSERT_EQ(s.runs[0].count, 2);
  EXPECT_EQ(s.runs[0].runs[0].first, 2);
  EXPECT_EQ(s.runs[0].runs[0].last, 4);
  EXPECT_EQ(s.runs[0].runs[1].first, 7);
  EXPECT_EQ(s.runs[0].runs[1].last, 9);
  TraceFreeWork(&s, 1);
}

TEST(Trace, CornerTest) {
  // A square ring of vertices, a straight run and a long side beside short ones.
  const int32_t square[] = {0, 0, 0, 10, 10, 10, 10, 0};
  // The angle is passed in radians, hence the factor. Each vertex of the square turns by 90
  // degrees, well over 45, and the list is taken as closed, so vertices 0 and 3 have both
  // neighbours.
  for (int c = 0; c < 4; c++) EXPECT_TRUE(TraceIsCorner(square, 4, c, 45 * 0.01745329, 0));
  const int32_t line[] = {0, 0, 5, 0, 10, 0, 15, 0, 15, 9, 0, 9};
  EXPECT_FALSE(TraceIsCorner(line, 6, 1, 45 * 0.01745329, 0));
  EXPECT_FALSE(TraceIsCorner(line, 6, 2, 45 * 0.01745329, 0));
  // Gentle turns of 30 degrees stay smooth at 45, are corners at 20.
  const double a = 30 * M_PI / 180;
  // At radius 100 rounding to whole pixels hardly bends the turns: (100, 0), (87, 50), (50, 87)
  // turn by about 30.4 degrees, far from both limits.
  std::vector<int32_t> poly;
  for (int i = 0; i < 12; i++)
    poly.push_back((int32_t)std::lround(100 * std::cos(i * a))),
        poly.push_back((int32_t)std::lround(100 * std::sin(i * a)));
  for (int c = 0; c < 12; c++) {
    EXPECT_FALSE(TraceIsCorner(poly.data(), 12, c, 45 * 0.01745329, 0));
    EXPECT_TRUE(TraceIsCorner(poly.data(), 12, c, 20 * 0.01745329, 0));
  }
  // Long side (length 40) after short ones (1 each): 3 segments do not reach it.
  const int32_t spur[] = {0, 0, 1, 0, 2, 0, 3, 0, 3, 40, 2, 40};
  // The turn here is 90 degrees, so a limit of 179 rules out the angle and leaves the lengths to
  // decide: three segments of 1 make 3, short of 40. A segment count of 0 turns that rule off.
  EXPECT_TRUE(TraceIsCorner(spur, 6, 3, 179 * 0.01745329, 3));
  EXPECT_FALSE(TraceIsCorner(spur, 6, 3, 179 * 0.01745329, 0));
}

// Fits the first boundary found, so the mask should hold a single shape. The closing point is not
// repeated among the nodes.
std::vector<PathPoint> Nodes(const TraceMask &m, double tolerance, int segments) {
  std::vector<TracedBoundary> found;
  EXPECT_TRUE(TraceMaskBoundaries(m, &found));
  EXPECT_FALSE(found.empty());
  TraceSettings t{};
  t.tolerance = tolerance, t.inflectionAngle = 45, t.inflectionSegments = segments;
  t.points = (int32_t *)malloc(found[0].points.size() * sizeof(int32_t));
  std::copy(found[0].points.begin(), found[0].points.end(), t.points);
  t.pointCount = (int32_t)found[0].points.size() / 2;
  EXPECT_EQ(TraceFitBeziers(&t, nullptr), ZE_OK);
  // Copied while t still holds them, before its work is freed.
  std::vector<PathPoint> nodes(t.nodes, t.nodes + t.nodeCount);
  TraceFreeWork(&t, 0);
  return nodes;
}

TEST(Trace, SquareGivesFourCuspNodesWithStraightSides) {
  const std::vector<PathPoint> nodes = Nodes(Rect(40, 40, 5, 5, 34, 34), 4.0, 0);
  ASSERT_EQ(nodes.size(), 4u);
  for (const PathPoint &n : nodes) {
    EXPECT_TRUE(n.flags & PP_CUSP);
    EXPECT_TRUE(n.x == 5 || n.x == 34);
    EXPECT_TRUE(n.y == 5 || n.y == 34);
    // Straight sides: both controls on the node.
    EXPECT_EQ(n.outX, n.x);
    EXPECT_EQ(n.outY, n.y);
    EXPECT_EQ(n.inX, n.x);
    EXPECT_EQ(n.inY, n.y);
  }
}

TEST(Trace, DiscFitsWithinTheBoundWithFewNodes) {
  TraceMask m;
  m.width = m.height = 101;
  m.in.assign(101 * 101, 0);
  for (int y = 0; y < 101; y++)
    for (int x = 0; x < 101; x++) m.in[(size_t)y * 101 + x] = (x - 50) * (x - 50) + (y - 50) * (y - 50) <= 40 * 40;
  std::vector<TracedBoundary> found;
  ASSERT_TRUE(TraceMaskBoundaries(m, &found));
  const std::vector<PathPoint> nodes = Nodes(m, 4.0, 3);
  ASSERT_GE(nodes.size(), 2u);
  // Fewer than one node for every eight boundary points, so a fit that put nodes nearly everywhere
  // would fail even though it is close.
  EXPECT_LT(nodes.size() * 8, found[0].points.size() / 2);
  // Sampled, the closed path of segments stays within 2.5 pixels of the
  // boundary pixels, and every boundary pixel within 2.5 of it.
  std::vector<std::pair<double, double>> curve;
  for (size_t i = 0; i < nodes.size(); i++) {
    // The modulo joins the last node to the first and closes the path.
    const PathPoint &a = nodes[i], &b = nodes[(i + 1) % nodes.size()];
    for (int k = 0; k < 64; k++) {
      // The cubic Bezier weights of a, a's outgoing control, b's incoming control and b; at s =
      // 0.5 they are 1/8, 3/8, 3/8, 1/8. s stops short of 1 because that point is the next
      // segment's first sample.
      const double s = k / 64.0, w0 = (1 - s) * (1 - s) * (1 - s), w1 = 3 * s * (1 - s) * (1 - s),
                   w2 = 3 * s * s * (1 - s), w3 = s * s * s;
      curve.push_back({w0 * a.x + w1 * a.outX + w2 * b.inX + w3 * b.x, w0 * a.y + w1 * a.outY + w2 * b.inY + w3 * b.y});
    }
  }
  auto nearest = [](double x, double y, const auto &set) {
    double best = 1e9;
    for (const auto &q : set) best = std::min(best, std::hypot(q.first - x, q.second - y));
    return best;
  };
  std::vector<std::pair<double, double>> pixels;
  for (size_t i = 0; i < found[0].points.size(); i += 2)
    pixels.push_back({(double)found[0].points[i], (double)found[0].points[i + 1]});
  for (const auto &c : curve) EXPECT_LE(nearest(c.first, c.second, pixels), 2.5);
  // The other direction is needed too: a path covering just part of the circle would pass the
  // check above.
  for (const auto &p : pixels) EXPECT_LE(nearest(p.first, p.second, curve), 2.5);
}

// What MakeLasso keeps between calls, passed through the context pointer. It fails once failAt
// lassos exist; -1 never matches, as the count starts at 0.
struct Made {
  int lassos = 0, vertices = 0, failAt = -1;
};
// Returns 1 for a lasso made, 0 for a boundary too small to make one, or an error code.
int MakeLasso(TraceSettings *t, void *context) {
  Made &m = *(Made *)context;
  if (m.lassos == m.failAt) return ZE_NOMEM;
  // Line points repeat the first at the end and nodes do not, so only the former lose one: a
  // square counts 4 either way.
  const int count = t->curve == TRACE_BEZIER ? t->nodeCount : t->pointCount - 1;
  if (count < 2) return 0;
  m.lassos++, m.vertices += count;
  return 1;
}

TEST(Trace, RegionsEndInSuccess) {
  // A ring, a lone pixel and a merged pair: one outer lasso counted, two
  // made; the end of the regions is success and a maker's failure stops it.
  TraceMask m = Rect(40, 40, 5, 5, 24, 24);
  for (int y = 10; y <= 19; y++)
    for (int x = 10; x <= 19; x++) m.in[(size_t)y * 40 + x] = 0;
  m.in[(size_t)30 * 40 + 30] = 1;
  m.in[(size_t)35 * 40 + 30] = m.in[(size_t)35 * 40 + 31] = 1;
  for (int32_t curve : {TRACE_LINE, TRACE_BEZIER})
    for (int failAt : {-1, 1}) {
      // Fresh settings for each case, as the runs record which of their ends have been traced.
      TraceSettings t{};
      t.method = TRACE_ALPHA, t.low = 127, t.high = 255, t.curve = curve, t.tolerance = 4, t.inflectionAngle = 45;
      t.flags = TRACE_MERGEPOINTS;
      ASSERT_EQ(TraceAllocRuns(&t, 40), ZE_OK);
      std::vector<uint8_t> row(40 * 4, 0);
      for (int y = 0; y < 40; y++) {
        for (int x = 0; x < 40; x++) row[x * 4 + 3] = m.At(x, y) ? 255 : 0;
        ASSERT_EQ(TraceScanRow(&t, y, row.data(), 0, 40, 4, 0, nullptr, 0), ZE_OK);
      }
      Made made;
      made.failAt = failAt;
      // Starts at a value no count can have, so a result never written would show.
      int outer = -1;
      const int rc = TraceRegions(&t, {0, 0, 39, 39}, nullptr, MakeLasso, &made, &outer);
      if (failAt < 0) {
        EXPECT_EQ(rc, ZE_OK);
        EXPECT_EQ(made.lassos, 2);
        EXPECT_EQ(outer, 1);
        // Four corners of the outer boundary and four of the hole.
        if (curve == TRACE_LINE) EXPECT_EQ(made.vertices, 8);
      } else {
        // The first lasso is made, the second refused, and the maker's own code must come back
        // unchanged.
        EXPECT_EQ(rc, ZE_NOMEM);
        EXPECT_EQ(made.lassos, 1);
      }
      TraceFreeWork(&t, 40);
    }
}

// The fixed seed makes a failure repeatable, and the round in the message tells which mask it was.
TEST(Trace, RandomMasksCloseAndCountTheirRegions) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; round++) {
    TraceMask m;
    m.width = 1 + (int)(rng() % 20), m.height = 1 + (int)(rng() % 20);
    // From 20 to 79 percent inside: scattered pixels at one end, large regions with holes at the
    // other.
    const unsigned density = 20 + rng() % 60;
    m.in.resize((size_t)m.width * m.height);
    for (auto &v : m.in) v = rng() % 100 < density;
    std::vector<TracedBoundary> found;
    ASSERT_TRUE(TraceMaskBoundaries(m, &found)) << round;
    int outer = 0;
    for (const TracedBoundary &b : found) {
      EXPECT_TRUE(BoundaryCloses(m, b)) << round;
      outer += !b.inner;
    }
    // Each 8-connected region has exactly one outer boundary, however many holes it has, so the
    // flood fill gives an independent count.
    ASSERT_EQ(outer, CountRegions(m)) << round;
  }
}

}  // namespace
