// The warp's arithmetic: nearest scaling, the sixteen-sample average, the
// mesh lines' splines, the passes, the shading and the mesh file, against
// values worked out from the rules by hand or by plain code here.
#include "geometry/warp/warp.h"
#include "core/runtime/results.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Mesh {
  WarpMesh m{};
  Mesh(int columns, int rows, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t flags = WARP_HORZ | WARP_VERT) {
    m.columns = columns, m.rows = rows;
    m.flags = flags;
    m.depthHigh = m.depthLow = 100;
    m.lightAngleH = 20;
    m.fill = 30, m.main = 70, m.highlightValue = 20, m.gloss = 500;
    m.shadeType = WARP_PHONG;
    EXPECT_EQ(AllocWarpArrays(&m), 0);
    const int32_t rect[4] = {l, t, r, b};
    InitWarpMeshGrid(&m, rect);
    UpdateWarpMeshSplines(&m);
  }
  ~Mesh() {
    BuildPhongTable(&m, 0);
    FreeWarpArrays(&m);
  }
  WarpPointInfo &At(int c, int r) { return m.pointInfo[r * (m.columns + 1) + c]; }
};

// Four sample lines of n pixels.
struct Samples {
  std::vector<uint8_t> bytes[4];
  uint8_t *p[4];
  Samples(int n, int bpp) {
    for (int s = 0; s < 4; s++) bytes[s].assign((size_t)n * (size_t)bpp * 4, 0), p[s] = bytes[s].data();
  }
};

TEST(Warp, ScaleSpanNearestByTheStepAndFraction) {
  struct Case {
    std::vector<uint8_t> src;
    int length;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {{1, 2, 3}, 3, {1, 2, 3}},
      {{1, 2, 3}, 6, {1, 1, 2, 2, 3, 3}},
      // 2 to 5: step 2, fraction 128: the first pixel twice, the second three times
      {{1, 2}, 5, {1, 1, 2, 2, 2}},
      {{1, 2, 3, 4}, 2, {1, 3}},
      {{1, 2, 3, 4, 5}, 2, {1, 3}},
      {{7}, 4, {7, 7, 7, 7}},
      {{1, 2, 3, 4, 5, 6, 7}, 1, {1}},
  };
  for (const Case &k : cases) {
    std::vector<uint8_t> out((size_t)k.length, 0);
    ScaleSpanNearest(k.src.data(), out.data(), (int)k.src.size(), k.length, 1);
    EXPECT_EQ(out, k.want) << k.src.size() << " to " << k.length;
  }
  // Multi-byte pixels move whole, and the target is never overrun.
  const uint8_t src[6] = {1, 2, 3, 4, 5, 6};
  uint8_t out[16];
  std::memset(out, 0xEE, sizeof out);
  ScaleSpanNearest(src, out, 2, 7, 2);
  const uint8_t want[16] = {1, 2, 1, 2, 1, 2, 3, 4, 3, 4, 3, 4, 3, 4, 0xEE, 0xEE};
  EXPECT_EQ(0, std::memcmp(out, want, sizeof want));
}

TEST(Warp, AverageIsTheRoundedMeanOfSixteen) {
  Samples s(2, 2);
  // Pixel 0: byte 0 all 10 but one 18 (sum 168 -> (168 + 8) >> 4 = 11); byte 1 sums to 8 -> 1.
  for (int l = 0; l < 4; l++)
    for (int k = 0; k < 4; k++) s.p[l][k * 2] = 10, s.p[l][k * 2 + 1] = (l == 0 && k == 0) ? 8 : 0;
  s.p[3][6] = 18;
  // Pixel 1: 255 everywhere stays 255.
  for (int l = 0; l < 4; l++) std::memset(s.p[l] + 8, 255, 8);
  uint8_t out[4];
  AverageOversampled(s.p, out, 2, 2);
  EXPECT_EQ(out[0], 11);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 255);
  EXPECT_EQ(out[3], 255);
}

TEST(Warp, GridSpreadsTheRemainder) {
  Mesh g(5, 2, 0, 10, 99, 30);
  // 99 over 5 steps: 19 each, the remainder 4 added from an accumulator at 2.
  const int32_t xs[6] = {0, 20, 40, 59, 79, 99}, ys[3] = {10, 20, 30};
  for (int r = 0; r <= 2; r++)
    for (int c = 0; c <= 5; c++) {
      const WarpPointInfo &p = g.At(c, r);
      EXPECT_EQ(p.x, xs[c]);
      EXPECT_EQ(p.u, xs[c]);
      EXPECT_EQ(p.y, ys[r]);
      const int edges = (r == 0 ? 0x10 : 0) | (c == 0 ? 0x02 : 0) | (c == 5 ? 0x04 : 0) | (r == 2 ? 0x08 : 0);
      EXPECT_EQ(p.flags, edges);
      EXPECT_EQ(g.m.points[r * 6 + c].x, xs[c]);
    }
  EXPECT_TRUE(g.m.flags & WARP_POINTSSET);
  const int32_t frame[8] = {0, 10, 0, 30, 99, 30, 99, 10};
  EXPECT_EQ(0, std::memcmp(g.m.frame, frame, sizeof frame));
  // Remapped onto a box twice as wide, moved: the points follow.
  const int32_t box[4] = {100, 0, 298, 20};
  RemapWarpMesh(&g.m, box);
  EXPECT_EQ(g.At(0, 0).x, 100);
  EXPECT_EQ(g.At(5, 2).x, 298);
  EXPECT_EQ(g.At(5, 2).y, 20);
  EXPECT_EQ(g.At(3, 1).x, 100 + 2 * 59);
  EXPECT_EQ(g.At(3, 1).u, 100 + 2 * 59);
  EXPECT_EQ(g.At(3, 1).y, 10);
}

TEST(Warp, SplinesPassThroughTheirPointsWithLimitedSlopes) {
  Mesh g(4, 4, 0, 0, 400, 400);
  // A column of points pushed about, one step far steeper than 0.75.
  const int32_t xs[5] = {200, 230, 400, 170, 180};
  for (int r = 0; r <= 4; r++) g.At(2, r).x = xs[r];
  UpdateWarpMeshSplines(&g.m);
  for (int r = 0; r < 4; r++) {
    const WarpPointInfo *p = &g.At(2, r), *n = &g.At(2, r + 1);
    EXPECT_NEAR(EvaluateWarpSpline(p, n, 0, p->v, false), p->x, 1e-3);
    EXPECT_NEAR(EvaluateWarpSpline(p, n, 0, n->v, false), n->x, 1e-3);
    EXPECT_LE(std::fabs(p->columnSlope), 0.75f);
    // The curve leaves the point with its slope.
    const double d = (EvaluateWarpSpline(p, n, 0, p->v + 0.01, false) - p->x) / 0.01;
    EXPECT_NEAR(d, p->columnSlope, 0.02);
  }
  EXPECT_FLOAT_EQ(g.At(2, 0).columnSlope, 0.3f);  // the secant from the top point
  EXPECT_FLOAT_EQ(g.At(2, 4).columnSlope, 0.1f);  // the bottom point's secant
  EXPECT_FLOAT_EQ(ClampedSecantSlope(0, 0, 10, 100), 0.75f);
  EXPECT_FLOAT_EQ(ClampedSecantSlope(0, 0, 10, -100), -0.75f);
  EXPECT_FLOAT_EQ(ClampedSecantSlope(5, 0, 5, 100), 0.75f);
  // Through three points on a line the slope is the line's.
  WarpPointInfo a{}, b{}, c{};
  a.v = 0, a.x = 0, b.v = 10, b.x = 5, c.v = 30, c.x = 15;
  EXPECT_NEAR(ThreePointSlope(&a, &b, &c, 0), 0.5f, 1e-6);
  // Linear between two points.
  EXPECT_DOUBLE_EQ(EvaluateWarpSpline(&a, &b, 0, 4, true), 2.0);
}

// A grey ramp row: pixel x = x (mod 256), 3 bytes a pixel.
std::vector<uint8_t> Ramp(int w, int bpp) {
  std::vector<uint8_t> row((size_t)w * (size_t)bpp * 4);
  for (int x = 0; x < w; x++)
    for (int b = 0; b < bpp; b++) row[(size_t)(x * bpp + b)] = (uint8_t)(x * 2 + b);
  return row;
}

TEST(Warp, RowPassEdgeCases) {
  const int W = 60, bpp = 3;
  const std::vector<uint8_t> ramp = Ramp(W, bpp);
  // A 1x1 mesh on the corners copies each row exactly.
  {
    Mesh g(1, 1, 0, 0, W - 1, 9);
    for (int y = 0; y < 10; y++) {
      std::vector<uint8_t> row = ramp;
      Samples s(W, bpp);
      WarpRowPass(&g.m, row.data(), s.p, W, W, y, bpp);
      EXPECT_EQ(0, std::memcmp(row.data(), ramp.data(), (size_t)W * bpp)) << y;
    }
  }
  // Without Horz equal widths are left as they are; other widths scale evenly.
  {
    Mesh g(3, 3, 0, 0, W - 1, 9, WARP_VERT);
    g.At(1, 1).x += 7;
    UpdateWarpMeshSplines(&g.m);
    std::vector<uint8_t> row = ramp;
    Samples s(2 * W, bpp);
    std::memset(s.p[0], 0x55, s.bytes[0].size());
    WarpRowPass(&g.m, row.data(), s.p, W, W, 3, bpp);
    EXPECT_EQ(0, std::memcmp(row.data(), ramp.data(), (size_t)W * bpp));
    WarpRowPass(&g.m, row.data(), s.p, W, 2 * W, 3, bpp);
    for (int x = 0; x < 2 * W; x++) EXPECT_EQ(row[(size_t)x * bpp], ramp[(size_t)(x / 2) * bpp]) << x;
  }
  // The right edge pulled in along the rows of a 1x1 mesh: row y holds the
  // whole source row squeezed onto 0..right(y), right linear in y.
  {
    const int H = 11;
    Mesh g(1, 1, 0, 0, W - 1, H - 1, WARP_HORZ);
    g.At(1, 1).x = W / 2 - 1;  // bottom right
    UpdateWarpMeshSplines(&g.m);
    for (int y = 0; y < H; y++) {
      std::vector<uint8_t> row = ramp;
      Samples s(W, bpp);
      WarpRowPass(&g.m, row.data(), s.p, W, W, y, bpp);
      const double right = (W - 1) + (W / 2 - 1 - (W - 1)) * (y + 0.375) / (H - 1);
      for (int x = 1; x + 1 < (int)right; x++) {
        const double want = 2.0 * (x + 0.5) * W / (right + 1) - 0.5 * 2;
        EXPECT_NEAR(row[(size_t)x * bpp], want, 3.0 + 2.0 * W / right) << "y " << y << " x " << x;
      }
    }
  }
}

// Shade-only scales the picture evenly whatever the mesh says.
TEST(Warp, ShadeOnlyScalesEvenly) {
  const int W = 40, bpp = 4;
  const std::vector<uint8_t> ramp = Ramp(W, bpp);
  Mesh g(2, 2, 0, 0, W - 1, 9, WARP_HORZ | WARP_SHADEONLY);
  g.At(1, 1).x = 5;
  UpdateWarpMeshSplines(&g.m);
  std::vector<uint8_t> row = ramp;
  Samples s(W, bpp);
  WarpRowPass(&g.m, row.data(), s.p, W, W, 5, bpp);
  EXPECT_EQ(0, std::memcmp(row.data(), ramp.data(), (size_t)W * bpp));
}

// The columns of a strip are independent: warping a picture in strips of
// any width gives the bytes of one strip.
TEST(Warp, StripsEqualOneStrip) {
  const int W = 23, Hs = 17, Ht = 29, bpp = 3;
  Mesh g(3, 4, 0, 0, W - 1, Ht - 1);
  g.At(1, 1).y += 3, g.At(2, 3).y -= 4, g.At(3, 2).y += 2;
  UpdateWarpMeshSplines(&g.m);
  std::vector<uint8_t> whole((size_t)W * Hs * bpp);
  for (size_t i = 0; i < whole.size(); i++) whole[i] = (uint8_t)(i * 37 + i / 7);
  auto warp = [&](int stripWidth) {
    std::vector<uint8_t> out((size_t)W * Ht * bpp);
    for (int x0 = 0; x0 < W; x0 += stripWidth) {
      const int sw = std::min(stripWidth, W - x0);
      std::vector<uint8_t> strip((size_t)sw * std::max(Hs, Ht) * bpp), column((size_t)std::max(Hs, Ht) * bpp);
      for (int y = 0; y < Hs; y++)
        std::memcpy(&strip[(size_t)y * sw * bpp], &whole[((size_t)y * W + x0) * bpp], (size_t)sw * bpp);
      for (int c = 0; c < sw; c++) {
        Samples s(Ht, bpp);
        WarpColumnPass(&g.m, strip.data(), c, column.data(), s.p, Hs, Ht, x0 + c, sw, bpp);
      }
      for (int y = 0; y < Ht; y++)
        std::memcpy(&out[((size_t)y * W + x0) * bpp], &strip[(size_t)y * sw * bpp], (size_t)sw * bpp);
    }
    return out;
  };
  const std::vector<uint8_t> one = warp(W);
  for (int sw : {1, 4, 7}) EXPECT_EQ(warp(sw), one) << sw;
}

// A line of n pixels at 4 bytes, every byte 128.
std::vector<uint8_t> Grey(int n, int bpp = 4) { return std::vector<uint8_t>((size_t)n * (size_t)bpp, 128); }

TEST(Warp, FlatShadingRampsToTheCellOffset) {
  Mesh g(1, 1, 0, 0, 9, 9);
  // One cell squeezed to half its grid extent: asin(1/2) = pi/6, offset
  // trunc(100 * pi/6 * 2/pi) = 33, reached at the cell's middle.
  ShadeSlot slots[2] = {{100, 50, 0}, {0, 0, 40}};
  struct Case {
    uint32_t flags;
    int sign;
  };
  for (const Case &k : {Case{0, 1}, Case{WARP_SHADEREVERSE, -1}, Case{WARP_CMYK, -1}}) {
    g.m.flags = WARP_HORZ | k.flags;
    std::vector<uint8_t> line = Grey(48);
    ShadeFlat(&g.m, line.data(), slots, 0, 4);
    EXPECT_EQ(line[0], 128 + k.sign * (33 * 1 / 20));
    EXPECT_EQ(line[19 * 4], 128 + k.sign * 33);
    EXPECT_EQ(line[19 * 4 + 2], 128 + k.sign * 33);
    EXPECT_EQ(line[19 * 4 + 3], 128) << "the last byte is left alone";
    EXPECT_EQ(line[29 * 4], 128 + k.sign * (33 + (0 - 33) * 10 / 20));
    EXPECT_EQ(line[39 * 4], 128);
    EXPECT_EQ(line[40 * 4], 128);
  }
  // A cell whose span is its grid extent has no offset.
  g.m.flags = WARP_HORZ;
  ShadeSlot even[2] = {{50, 50, 0}, {0, 0, 40}};
  std::vector<uint8_t> line = Grey(48);
  ShadeFlat(&g.m, line.data(), even, 0, 4);
  EXPECT_EQ(line, Grey(48));
}

// Columns may be taller than 65,535 pixels: a cell's extent and its place on
// the line do not wrap.
TEST(Warp, FlatShadingOfTallColumns) {
  Mesh g(1, 1, 0, 0, 9, 9);
  const int length = 140000;
  ShadeSlot slots[2] = {{100000, 50000, 0}, {0, 0, length}};
  std::vector<uint8_t> line = Grey(length + 8);
  ShadeFlat(&g.m, line.data(), slots, 1, 4);
  // asin(1/2) at depth 100: 33, reached at the cell's middle and back to 0 at its end.
  EXPECT_EQ(line[(size_t)(length / 2 - 1) * 4], 128 + 33);
  EXPECT_EQ(line[(size_t)(length / 4) * 4], 128 + 33 * (length / 4 + 1) / (length / 2));
  EXPECT_EQ(line[(size_t)(length - 1) * 4], 128);
}

TEST(Warp, ShadingLeavesLinesAloneWhereTheRulesSay) {
  Mesh g(3, 3, 0, 0, 99, 99, WARP_HORZ | WARP_VERT);
  ShadeSlot slots[4] = {{100, 40, 0}, {100, 160, 40}, {100, 100, 200}, {0, 0, 300}};
  struct Case {
    WarpShadeProc proc;
    int fill, main, bpp;
    bool changes;
  };
  const Case cases[] = {
      {ShadeGouraud, 100, 0, 4, false}, {ShadePhong, 100, 0, 4, false}, {ShadeFlat, 30, 70, 1, false},
      {ShadeGouraud, 30, 70, 1, false}, {ShadePhong, 30, 70, 1, false}, {ShadeGouraud, 30, 70, 4, true},
      {ShadePhong, 30, 70, 4, true},    {ShadeFlat, 30, 70, 4, true},
  };
  for (const Case &k : cases) {
    g.m.fill = k.fill, g.m.main = k.main;
    BuildPhongTable(&g.m, 1);
    std::vector<uint8_t> line = Grey(320, k.bpp);
    k.proc(&g.m, line.data(), slots, 0, k.bpp);
    EXPECT_EQ(line != Grey(320, k.bpp), k.changes) << k.fill << " " << k.main << " " << k.bpp;
    // Without slots nothing happens.
    line = Grey(320, k.bpp);
    k.proc(&g.m, line.data(), nullptr, 0, k.bpp);
    EXPECT_EQ(line, Grey(320, k.bpp));
  }
  // Phong without its table does nothing.
  BuildPhongTable(&g.m, 0);
  std::vector<uint8_t> line = Grey(320);
  ShadePhong(&g.m, line.data(), slots, 0, 4);
  EXPECT_EQ(line, Grey(320));
}

TEST(Warp, GouraudLevelsFollowTheLight) {
  // Level of angle 0 under light L: trunc(2.56 (main cos L + fill) + 0.5);
  // two even cells have flat boundaries, so the whole line takes that level.
  Mesh g(2, 2, 0, 0, 99, 99);
  ShadeSlot slots[3] = {{50, 50, 0}, {50, 50, 100}, {0, 0, 200}};
  for (int light : {0, 20, -60}) {
    g.m.lightAngleH = light;
    const int level = (int)(2.56 * (70 * std::cos(light * 0.01745329) + 30) + 0.5);
    std::vector<uint8_t> line = Grey(200);
    ShadeGouraud(&g.m, line.data(), slots, 0, 4);
    for (int x : {0, 50, 120, 199}) EXPECT_EQ(line[(size_t)x * 4], std::min(255, 128 + level - 256)) << light;
  }
}

TEST(Warp, PhongTableFollowsItsFormula) {
  Mesh g(1, 1, 0, 0, 9, 9);
  for (int light : {0, 30}) {
    g.m.lightAngleH = light;
    g.m.lightAngleV = -light;
    for (int code : {1, 3}) {
      BuildPhongTable(&g.m, code);
      ASSERT_NE(g.m.phongTable, nullptr);
      const double L = (code & 2 ? -light : light) * 0.01745329;
      for (int i : {0, 1, 100, 261, 523, 1000, 1569})
        for (int half = 0; half < 2; half++) {
          const double t = 0.001 * i, a = std::fabs(half ? 2 * t + L : 2 * t - L);
          double I = std::cos(t) * 70 + 30;
          if (L != 0 && a < 1.57079635) I += std::pow(std::cos(a), 50.0) * 70 * 20 * 0.01;
          EXPECT_EQ(g.m.phongTable[half * 1570 + i], (int)(2.56 * I + 0.5)) << light << " " << code << " " << i;
        }
    }
  }
  // No highlight under a light of 0: the two halves agree.
  g.m.lightAngleH = 0;
  BuildPhongTable(&g.m, 1);
  EXPECT_EQ(0, std::memcmp(g.m.phongTable, g.m.phongTable + 1570, 1570 * 2));
  BuildPhongTable(&g.m, 0);
  EXPECT_EQ(g.m.phongTable, nullptr);
}

TEST(Warp, ShadingPreviewRestoresTheMesh) {
  Mesh g(5, 7, 0, 0, 99, 99, WARP_HORZ | WARP_SHADE);
  const uint32_t flags = g.m.flags;
  for (int type : {WARP_FLAT, WARP_GOURAUD, WARP_PHONG}) {
    g.m.shadeType = type;
    std::vector<uint8_t> px;
    RenderShadingPreview(&g.m, 64, 48, px);
    ASSERT_EQ(px.size(), 64u * 48 * 4);
    EXPECT_EQ(g.m.columns, 5);
    EXPECT_EQ(g.m.rows, 7);
    EXPECT_EQ(g.m.flags, flags);
    EXPECT_EQ(g.m.phongTable, nullptr);
    // The dome is lit: not all one grey.
    int lo = 255, hi = 0;
    for (size_t i = 0; i < px.size(); i += 4) lo = std::min<int>(lo, px[i]), hi = std::max<int>(hi, px[i]);
    EXPECT_GT(hi - lo, 10) << type;
  }
}

// ---- The mesh file

uint32_t Word(const std::vector<uint8_t> &f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | (uint32_t)f[at + 3] << 24;
}

TEST(Warp, MeshFileRoundTrip) {
  Mesh g(5, 5, 10, 20, 110, 220, WARP_HORZ | WARP_SHADE | WARP_SHADEONLY | WARP_TRANSPARENTPROXY);
  g.At(2, 3).x += 9, g.At(2, 3).columnCoeff[2] = 1.25f;
  g.m.depthHigh = 321, g.m.lightAngleV = -45, g.m.shadeType = WARP_GOURAUD, g.m.sourceWidth = 640;
  const std::vector<uint8_t> file = EncodeWarpMeshFile(&g.m);
  ASSERT_EQ(file.size(), 256u + 36 * 16 + 36 * 60);
  EXPECT_EQ(Word(file, 0), 19799u);
  EXPECT_EQ(file[0], 'W');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Word(file, 4), 100u);
  EXPECT_EQ(Word(file, 8), 5u);
  EXPECT_EQ(Word(file, 80), 10u);    // target left
  EXPECT_EQ(Word(file, 128), 640u);  // source width
  EXPECT_EQ(Word(file, 160), 321u);  // depth high
  EXPECT_EQ(Word(file, 192), (uint32_t)WARP_GOURAUD);
  EXPECT_EQ(Word(file, 196), g.m.flags);
  for (size_t k = 200; k < 256; k++) EXPECT_EQ(file[k], 0);
  const size_t info = 256 + 36 * 16 + (size_t)(3 * 6 + 2) * 60;
  EXPECT_EQ(Word(file, info), (uint32_t)g.At(2, 3).x);
  float c2;
  std::memcpy(&c2, &file[info + 16 + 12], 4);
  EXPECT_EQ(c2, 1.25f);
  EXPECT_EQ(file[info + 56], 2);  // column
  EXPECT_EQ(file[info + 57], 3);  // row

  // Read into another mesh: everything but the flags outside the shading
  // bits, which keep their values; the mesh is set up.
  Mesh h(2, 2, 0, 0, 9, 9, WARP_VERT | WARP_LASTMESH);
  h.m.flags &= ~WARP_POINTSSET;
  ASSERT_EQ(DecodeWarpMeshFile(file.data(), file.size(), &h.m), 0);
  EXPECT_EQ(h.m.columns, 5);
  EXPECT_EQ(h.m.flags, WARP_VERT | WARP_LASTMESH | WARP_SHADE | WARP_SHADEONLY | WARP_POINTSSET);
  EXPECT_EQ(h.m.depthHigh, 321);
  EXPECT_EQ(h.m.lightAngleV, -45);
  EXPECT_EQ(h.m.shadeType, WARP_GOURAUD);
  EXPECT_EQ(0, std::memcmp(h.m.target, g.m.target, sizeof g.m.target));
  EXPECT_EQ(0, std::memcmp(h.m.frame, g.m.frame, sizeof g.m.frame));
  EXPECT_EQ(0, std::memcmp(h.m.pointInfo, g.m.pointInfo, 36 * sizeof(WarpPointInfo)));
  EXPECT_EQ(0, std::memcmp(h.m.points, g.m.points, 36 * sizeof(WarpMeshPoint)));
  EXPECT_EQ(EncodeWarpMeshFile(&h.m).size(), file.size());
}

TEST(Warp, BadMeshFilesChangeNothing) {
  Mesh g(5, 5, 0, 0, 99, 99);
  const std::vector<uint8_t> good = EncodeWarpMeshFile(&g.m);
  auto put = [](std::vector<uint8_t> f, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) f[at + (size_t)k] = (uint8_t)(v >> (8 * k));
    return f;
  };
  std::vector<uint8_t> shorter = good, longer = good;
  shorter.pop_back(), longer.push_back(0);
  struct Case {
    std::vector<uint8_t> bytes;
    int result;
  };
  const Case cases[] = {
      {put(good, 0, 19798), kWarpFileInvalid},
      {put(good, 4, 101), kWarpFileInvalid},
      {put(good, 8, 0), kWarpFileInvalid},
      {put(good, 12, 1000), kWarpFileInvalid},
      {put(put(good, 8, 0x40000000), 12, 0x40000000), kWarpFileInvalid},
      {put(good, 8, 6), kWarpFileInvalid},  // the size no longer fits the count
      {shorter, kWarpFileInvalid},
      {longer, kWarpFileInvalid},
      {std::vector<uint8_t>(good.begin(), good.begin() + 255), ZE_EOF},
  };
  Mesh h(2, 3, 0, 0, 9, 9, WARP_HORZ);
  h.At(1, 1).x = 4;
  const WarpMesh before = h.m;
  const std::vector<uint8_t> infoBefore(reinterpret_cast<uint8_t *>(h.m.pointInfo),
                                        reinterpret_cast<uint8_t *>(h.m.pointInfo + 12));
  for (const Case &k : cases) {
    EXPECT_EQ(DecodeWarpMeshFile(k.bytes.data(), k.bytes.size(), &h.m), k.result);
    EXPECT_EQ(0, std::memcmp(&h.m, &before, sizeof before));
    EXPECT_EQ(0, std::memcmp(h.m.pointInfo, infoBefore.data(), infoBefore.size()));
  }
}

TEST(Warp, CompareSettings) {
  Mesh a(2, 2, 0, 0, 9, 9);
  struct Case {
    void (*change)(WarpMesh &);
    int want;
  };
  const Case cases[] = {
      {[](WarpMesh &) {}, 0},
      {[](WarpMesh &m) { m.flags ^= WARP_HORZ; }, 3},
      {[](WarpMesh &m) { m.flags ^= WARP_VERT | WARP_SHADE; }, 3},
      {[](WarpMesh &m) { m.masking = WARP_MASKALPHA; }, 2},
      {[](WarpMesh &m) { m.flags ^= WARP_TRANSPARENTPROXY; }, 2},
      {[](WarpMesh &m) { m.transparency = 7; }, 2},
      {[](WarpMesh &m) { m.shadeType = WARP_FLAT; }, 2},
      {[](WarpMesh &m) { m.flags ^= WARP_SHADEREVERSE; }, 2},
      {[](WarpMesh &m) { m.flags ^= WARP_CURVES | WARP_NOPOINTS; }, 0},
      {[](WarpMesh &m) { m.columns = 9; }, 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    WarpMesh b = a.m;
    cases[i].change(b);
    EXPECT_EQ(CompareWarpSettings(&a.m, &b), cases[i].want) << i;
  }
}

}  // namespace
