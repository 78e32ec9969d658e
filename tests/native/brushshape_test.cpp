// The brushes' arithmetic: soft and hard masks against values worked out by
// hand from their profiles, the dab's opacity weights, the outline, where
// dabs fall along lines, and the refusal of masks too big to allocate.
#include "paint/brushes/shape.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> Mask(void (*shape)(uint8_t *, int, int), int size) {
  const int w = 2 * size + 1;
  std::vector<uint8_t> m((size_t)w * w, 77);
  shape(m.data(), w, w);
  return m;
}

}  // namespace

TEST(BrushShape, SoftMaskFollowsItsBellAndIsSymmetric) {
  // Size 0 is one full pixel; size 1 a 3 x 3 bell.
  EXPECT_EQ(Mask(SoftBrushShape, 0), std::vector<uint8_t>{255});
  EXPECT_EQ(Mask(SoftBrushShape, 1), (std::vector<uint8_t>{43, 128, 43, 128, 255, 128, 43, 128, 43}));
  // Along the axis and the diagonal from the centre, size 7 (radius 8); a
  // size of 63 is the same bell stretched eight times.
  const struct {
    int size, step;
    std::vector<int> axis, diagonal;
  } cases[] = {
      {7, 1, {255, 247, 223, 182, 128, 71, 31, 8}, {255, 239, 191, 112, 43, 7, 0, 0}},
      {63, 8, {255, 247, 223, 182, 128, 71, 31, 8}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    const auto m = Mask(SoftBrushShape, c.size);
    const int w = 2 * c.size + 1, k = c.size;
    auto at = [&](int x, int y) { return (int)m[(size_t)(k + y) * w + k + x]; };
    for (size_t i = 0; i < c.axis.size(); i++) {
      const int d = (int)i * c.step;
      EXPECT_EQ(at(d, 0), c.axis[i]) << d;
      EXPECT_EQ(at(-d, 0), c.axis[i]) << d;
      EXPECT_EQ(at(0, d), c.axis[i]) << d;
      EXPECT_EQ(at(0, -d), c.axis[i]) << d;
    }
    for (size_t i = 0; i < c.diagonal.size(); i++) {
      const int d = (int)i;
      EXPECT_EQ(at(d, d), c.diagonal[i]) << d;
      EXPECT_EQ(at(-d, d), c.diagonal[i]) << d;
      EXPECT_EQ(at(d, -d), c.diagonal[i]) << d;
    }
  }
  // A mask wider than tall keeps a round bell of the larger half size.
  std::vector<uint8_t> wide(15 * 5, 77);
  SoftBrushShape(wide.data(), 15, 5);
  EXPECT_EQ(wide[2 * 15 + 7], 255);
  EXPECT_EQ(wide[2 * 15 + 14], 8);
  EXPECT_EQ(wide[0 * 15 + 7], 223);
}

TEST(BrushShape, HardMaskIsTheDiscOfRadiusSizePlusOne) {
  const struct { int size, full; } cases[] = {{0, 1}, {1, 9}, {7, 193}, {63, 12849}};
  for (const auto &c : cases) {
    const auto m = Mask(HardBrushShape, c.size);
    int full = 0;
    for (uint8_t v : m) {
      EXPECT_TRUE(v == 0 || v == 255);
      full += v == 255;
    }
    EXPECT_EQ(full, c.full) << c.size;
  }
  // Size 7: (7, 3) lies inside the radius 8, (7, 4) and the corners outside.
  const auto m = Mask(HardBrushShape, 7);
  EXPECT_EQ(m[(7 + 3) * 15 + 14], 255);
  EXPECT_EQ(m[(7 + 4) * 15 + 14], 0);
  EXPECT_EQ(m[0], 0);
}

TEST(BrushShape, OpacityTableWeighsByOpacityTimesDensity) {
  const struct {
    int opacity, density;
    std::vector<std::pair<int, int>> entries;  // index, weight
  } cases[] = {
      {255, 255, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
      {128, 255, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5, 3}, {255, 128}}},
      {255, 128, {{255, 128}, {100, 50}}},
      {0, 255, {{255, 0}, {0, 0}}},
      {200, 100, {{255, 79}, {128, 40}}},  // k = (20000 + 255) >> 8 = 79
  };
  for (const auto &c : cases) {
    uint8_t t[256];
    BuildBrushOpacityTable(t, c.opacity, c.density);
    for (const auto &[i, want] : c.entries) EXPECT_EQ(t[i], want) << c.opacity << " x " << c.density << " at " << i;
  }
}

TEST(BrushShape, OutlineMarksTheMaskEdge) {
  const auto m = Mask(HardBrushShape, 2);  // 5 x 5, full: radius 3 reaches the corners
  uint8_t bits[5 * 4];
  BuildBrushOutline(m.data(), 5, 5, bits, 4);
  const uint8_t want[5] = {0xF8, 0x88, 0x88, 0x88, 0xF8};
  for (int y = 0; y < 5; y++) EXPECT_EQ(bits[y * 4], want[y]) << y;
}

namespace {

std::vector<std::pair<int, int>> Dabs(int x0, int y0, int x1, int y1, int spacing, int start) {
  std::vector<std::pair<int, int>> out;
  WalkBrushLine(
      x0, y0, x1, y1, spacing, start,
      [](void *c, int x, int y) {
        ((std::vector<std::pair<int, int>> *)c)->push_back({x, y});
        return 0;
      },
      nullptr, &out);
  return out;
}

using P = std::vector<std::pair<int, int>>;

}  // namespace

TEST(BrushShape, LineDabsKeepTheSpacing) {
  const struct {
    int x0, y0, x1, y1, spacing, start;
    P want;
  } cases[] = {
      {0, 0, 20, 0, 5, 1, {{0, 0}, {6, 0}, {12, 0}, {18, 0}, {20, 0}}},
      {0, 0, 18, 0, 5, 1, {{0, 0}, {6, 0}, {12, 0}, {18, 0}}},
      {0, 0, 19, 0, 5, 1, {{0, 0}, {6, 0}, {12, 0}, {18, 0}}},  // the end's neighbour had one
      {0, 0, 20, 0, 5, 0, {{6, 0}, {12, 0}, {18, 0}, {20, 0}}},
      {3, 20, 3, 0, 5, 1, {{3, 20}, {3, 14}, {3, 8}, {3, 2}, {3, 0}}},
      {0, 0, 3, 0, 0, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {0, 0, 10, 10, 5, 1, {{0, 0}, {4, 4}, {8, 8}, {10, 10}}},
      {0, 0, 12, -3, 5, 1, {{0, 0}, {5, -1}, {10, -2}, {12, -3}}},
      {4, 4, 4, 4, 5, 1, {{4, 4}}},
      {4, 4, 4, 4, 5, 0, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Dabs(c.x0, c.y0, c.x1, c.y1, c.spacing, c.start), c.want)
        << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1 << " spacing " << c.spacing;
  // A dab's failure ends the line with its code.
  int calls = 0;
  EXPECT_EQ(WalkBrushLine(
                0, 0, 20, 0, 5, 1, [](void *c, int, int) { return ++*(int *)c == 2 ? -3 : 0; }, nullptr, &calls),
            -3);
  EXPECT_EQ(calls, 2);
}

TEST(BrushShape, BufferSizesCountIn64BitsAndRefuseHugeBrushes) {
  EXPECT_EQ(BrushBufferBytes(127, 127, 4), 127 * 127 * 4);
  EXPECT_EQ(BrushBufferBytes(32767, 1, 5), 32767 * 5);
  // Size 16384: (2 x 16384 + 1)^2 x 4 wraps in 32 bits to a small number.
  EXPECT_EQ(BrushBufferBytes(32769, 32769, 4), -1);
  EXPECT_EQ(BrushBufferBytes(65535, 65535, 1), -1);
  EXPECT_EQ(BrushBufferBytes(0, 5, 4), -1);
}

TEST(BrushShape, DabRowBlendsTheBrushThroughMaskAndWeights) {
  // Three pixels of blue 100, green 150, red 200 under mask 0, 128 and 255.
  const uint8_t mask[3] = {0, 128, 255};
  uint8_t identity[256], half[256];
  BuildBrushOpacityTable(identity, 255, 255);
  BuildBrushOpacityTable(half, 128, 255);
  const struct {
    const char *what;
    uint8_t brush, imageAlpha;
    const uint8_t *table;
    uint32_t flags;
    int calc, build;
    std::vector<uint8_t> want;
  } cases[] = {
      {"black at full opacity", 0, 255, identity, 0, 6430, 0, {100, 150, 200, 255, 50, 75, 100, 255, 0, 0, 0, 255}},
      {"half opacity", 0, 255, half, 0, 6430, 0, {100, 150, 200, 255, 75, 112, 150, 255, 50, 75, 100, 255}},
      {"red locked", 0, 255, identity, 1, 6430, 0, {100, 150, 200, 255, 50, 75, 200, 255, 0, 0, 200, 255}},
      {"multiply by grey", 128, 255, identity, 0, 6436, 0, {100, 150, 200, 255, 75, 112, 150, 255, 50, 75, 100, 255}},
      {"alpha joins the mask", 0, 0, identity, 0, 6430, 0, {100, 150, 200, 0, 50, 75, 100, 128, 0, 0, 0, 255}},
      {"mask build toward 200",
       0,
       255,
       identity,
       0x8000 | (200u << 16) | 7,
       6430,
       1,
       {100, 150, 200, 255, 100, 150, 200, 227, 100, 150, 200, 200}},
  };
  for (const auto &c : cases) {
    uint8_t image[12], brush[12];
    for (int i = 0; i < 3; i++) {
      image[i * 4] = 100, image[i * 4 + 1] = 150, image[i * 4 + 2] = 200, image[i * 4 + 3] = c.imageAlpha;
      brush[i * 4] = brush[i * 4 + 1] = brush[i * 4 + 2] = c.brush, brush[i * 4 + 3] = 0;
    }
    const DabRowParams p = {4, c.flags, c.table, c.calc, 0, 0, nullptr, 0, c.build, 0};
    PaintDabRow(brush, mask, image, 3, p);
    EXPECT_EQ(std::vector<uint8_t>(image, image + 12), c.want) << c.what;
  }
  // An effect's row is blended by the mask row, its alpha byte with the
  // colour (the effect made it), and keeps its own alpha where the mask is 0.
  uint8_t image[12] = {100, 150, 200, 255, 100, 150, 200, 255, 100, 150, 200, 255};
  uint8_t effect[12] = {0, 50, 250, 0, 0, 50, 250, 0, 0, 50, 250, 0};
  const DabRowParams p = {4, 0, identity, 6430, 0, 0, nullptr, 0, 0, 1};
  PaintDabRow(effect, mask, image, 3, p);
  EXPECT_EQ(std::vector<uint8_t>(image, image + 12),
            (std::vector<uint8_t>{100, 150, 200, 255, 50, 100, 225, 127, 0, 50, 250, 0}));
}

namespace {

// (old x (255 - w) + new x w + 255) >> 8, with w 0 and 255 exact.
int Mix(int old, int now, int w) { return w == 0 ? old : w == 255 ? now : (old * (255 - w) + now * w + 255) >> 8; }

}  // namespace

// Under a mask in use the image's alpha a (255 - a outside) mixes the colour
// into the row as the stroke found it, and the dab's weight (the mask through
// the opacity table) mixes that into the row as the earlier dabs left it; the
// image's alpha stays. Two dabs over the same pixels: the second starts from
// what the first laid, and neither passes the masked colour.
TEST(BrushShape, MaskUseDabWeighsTheBrushByTheImageAlphaAndBuildsOnEarlierDabs) {
  const int n = 7;
  const uint8_t alphas[n] = {0, 255, 128, 37, 200, 1, 254};
  const uint8_t masks[n] = {255, 255, 128, 200, 0, 60, 255};
  const uint8_t colour[3] = {20, 240, 90};
  uint8_t table[256];
  BuildBrushOpacityTable(table, 200, 255);
  for (int outside = 0; outside <= 1; outside++) {
    SCOPED_TRACE(outside ? "outside" : "inside");
    std::vector<uint8_t> found((size_t)n * 4), image, want;
    for (int i = 0; i < n; i++)
      for (int k = 0; k < 3; k++) found[(size_t)i * 4 + k] = (uint8_t)(30 + 31 * i + 70 * k);
    for (int i = 0; i < n; i++) found[(size_t)i * 4 + 3] = alphas[i];
    image = want = found;
    for (int dab = 0; dab < 2; dab++) {
      for (int i = 0; i < n; i++) {
        const int a = outside ? 255 - alphas[i] : alphas[i], w = table[masks[i]];
        for (int k = 0; k < 3; k++) {
          uint8_t &d = want[(size_t)i * 4 + k];
          d = (uint8_t)Mix(d, Mix(found[(size_t)i * 4 + k], colour[k], a), w);
        }
      }
      // The alpha bit locked, as the brush locks it under a mask in use.
      const DabRowParams p = {4, 0x8, table, 6430, 0, 0, nullptr, 0, 0, 0};
      std::vector<uint8_t> brush((size_t)n * 4), before = found;
      for (int i = 0; i < n; i++) memcpy(&brush[(size_t)i * 4], colour, 3), brush[(size_t)i * 4 + 3] = 99;
      PaintMaskUseDabRow(brush.data(), masks, before.data(), image.data(), n, outside, p);
      EXPECT_EQ(image, want) << "dab " << dab;
    }
  }
}

namespace {

struct CurveDab {
  int x, y, pressure;
};
int KeepCurveDab(void *c, int x, int y, int p) {
  ((std::vector<CurveDab> *)c)->push_back({x, y, p});
  return 0;
}
std::vector<CurveDab> Curve(const std::vector<BrushCurvePoint> &points, int spacing) {
  std::vector<CurveDab> dabs;
  EXPECT_EQ(WalkBrushCurve(points.data(), (int)points.size(), spacing, KeepCurveDab, nullptr, &dabs), 0);
  return dabs;
}

}  // namespace

TEST(BrushShape, ConnectedStrokesDabAlongTheirCurveAtTheSpacing) {
  // The rounded square root: the closer of Newton's last two steps.
  const int64_t roots[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {8, 3}, {15, 4}, {99, 10}, {1000000000000, 1000000}};
  for (const auto &r : roots) EXPECT_EQ(RoundedSqrt(r[0]), r[1]) << r[0];
  // One point is one dab; two are a straight line with its start.
  auto xs = [](const std::vector<CurveDab> &d) {
    std::vector<int> v;
    for (const auto &e : d) v.push_back(e.x);
    return v;
  };
  EXPECT_EQ(xs(Curve({{7, 3, 200}}, 5)), std::vector<int>{7});
  EXPECT_EQ(xs(Curve({{0, 4, 255}, {20, 4, 255}}, 5)), (std::vector<int>{0, 6, 12, 18, 20}));
  // Three points in a row: the cubic is the line itself, dabbed every sixth
  // pixel across the middle point, and the end.
  const auto row = Curve({{10, 50, 0}, {30, 50, 100}, {50, 50, 200}}, 5);
  EXPECT_EQ(xs(row), (std::vector<int>{10, 16, 22, 28, 34, 40, 46, 50}));
  for (const auto &d : row) EXPECT_EQ(d.y, 50);
  // The pressure runs between the points' pressures.
  EXPECT_EQ(row[1].pressure, 30);
  EXPECT_EQ(row[4].pressure, 120);
  EXPECT_EQ(row.back().pressure, 200);
  // Five points around a bend: the curve starts and ends on its points,
  // passes near every one, and its dabs lie spacing + 1 apart.
  const std::vector<BrushCurvePoint> bend = {{0, 0, 255}, {40, 10, 255}, {60, 50, 255}, {40, 90, 255}, {0, 100, 255}};
  const auto dabs = Curve(bend, 5);
  ASSERT_GE(dabs.size(), 25u);
  EXPECT_EQ(dabs.front().x, 0);
  EXPECT_EQ(dabs.front().y, 0);
  EXPECT_EQ(dabs.back().x, 0);
  EXPECT_EQ(dabs.back().y, 100);
  for (size_t i = 1; i + 1 < dabs.size(); i++) {
    const double d = std::hypot(dabs[i].x - dabs[i - 1].x, dabs[i].y - dabs[i - 1].y);
    EXPECT_GE(d, 4.0) << i;
    EXPECT_LE(d, 7.5) << i;
  }
  for (const auto &p : bend) {
    double nearest = 1e9;
    for (const auto &d : dabs) nearest = std::min(nearest, std::hypot(d.x - p.x, d.y - p.y));
    EXPECT_LE(nearest, 4.0) << p.x << "," << p.y;
  }
}

TEST(BrushShape, PenPressureScalesAboveItsThresholdAndFollowsItsCurve) {
  // The first start's settings: maximum 63, 405 / 100, threshold 40. No pen
  // (0) is full pressure; 10 scales to 40, the threshold: nothing; 63 and
  // more are full.
  const int cases[][2] = {{0, 255}, {10, 0}, {9, 0}, {63, 255}, {200, 255}, {20, 49}};
  for (const auto &c : cases) EXPECT_EQ(ScalePenPressure(c[0], 63, 405, 100, 40), c[1]) << c[0];
  // Without a threshold the scaled value is the pressure.
  EXPECT_EQ(ScalePenPressure(20, 63, 405, 100, 0), 81);
  uint8_t t[256];
  BuildPressureCurve(t, 100);
  for (int i = 0; i < 256; i++) ASSERT_EQ(t[i], i);
  BuildPressureCurve(t, 200);
  EXPECT_EQ(t[128], 181);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 255);
  BuildPressureCurve(t, 50);
  EXPECT_EQ(t[128], 64);
}

TEST(BrushShape, RampEntriesStepTowardTheLastAndStartAgain) {
  // Up from 3 to 6, down from 9 to 7, and a range of one entry; a restart
  // (or no entry yet) is the first, and an entry outside the range (the
  // range changed) goes back to it.
  const struct {
    int first, last;
    std::vector<int> steps;
  } cases[] = {{3, 6, {3, 4, 5, 6, 3, 4}}, {9, 7, {9, 8, 7, 9, 8}}, {5, 5, {5, 5, 5}}};
  for (const auto &c : cases) {
    int at = -1;
    for (int want : c.steps) EXPECT_EQ(at = NextRampEntry(at, c.first, c.last, 0), want) << c.first << ".." << c.last;
    EXPECT_EQ(NextRampEntry(at, c.first, c.last, 1), c.first);
  }
  EXPECT_EQ(NextRampEntry(20, 3, 6, 0), 3);
  EXPECT_EQ(NextRampEntry(0, 9, 7, 0), 9);
  EXPECT_EQ(NextRampEntry(255, 250, 255, 0), 250);
}
