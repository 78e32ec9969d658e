// The colour-mapping kernels against references written out here from their
// formulas: the image control's tables and LUT/curve texts (hostile texts
// among them), remap, hi-con, posterize, monochrome and pixellate, the last
// split into bands as the engine splits an apply.
#include "effects/colour/maps.h"
#include "effects/shape/pointillize.h"
#include "core/runtime/results.h"
#include "core/util/pixels.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

std::unique_ptr<ImageControlParams> Fresh(int model = IC_RGB) {
  std::unique_ptr<ImageControlParams> p(new ImageControlParams{});
  p->model = model;
  InitImageControl(p.get());
  return p;
}

std::vector<uint8_t> RandomRow(int count, int pb, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> row((size_t)count * pb);
  for (auto &b : row) b = (uint8_t)rng();
  return row;
}

}  // namespace

TEST(ImageControlTables, LineAndGammaFollowTheirFormulas) {
  uint8_t t[256];
  IdentityTable(t);
  for (int i = 0; i < 256; i++) ASSERT_EQ(t[i], i);
  // Contrast 50 truncates to slope 255/256: one level up at the bottom.
  EXPECT_EQ(ContrastSlope(50), 255);
  BuildLineTable(t, ContrastSlope(50), 0);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[255], 255);
  // -50 inverts.
  BuildLineTable(t, ContrastSlope(-50), 0);
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[255], 1);
  for (int i = 1; i < 256; i++) EXPECT_LE(t[i], t[i - 1]);
  // Contrast 100 is a near-vertical step at the top; brightness lifts the line.
  BuildLineTable(t, ContrastSlope(100), 0);
  EXPECT_EQ(t[255], 255);
  EXPECT_EQ(t[254], 127);
  EXPECT_EQ(t[253], 0);
  BuildLineTable(t, 256, 40);
  EXPECT_EQ(t[0], 40);
  EXPECT_EQ(t[215], 255);
  BuildGammaTable(200, t);
  for (int i = 1; i < 255; i++) EXPECT_EQ(t[i], (int)std::trunc(std::sqrt(255.0 * i) + 0.5)) << i;
  BuildGammaTable(100, t);
  for (int i = 0; i < 256; i++) EXPECT_EQ(t[i], i);
}

// The curve type's table is the piecewise Hermite cubic through the points
// with the slopes the chord and three-point rules give.
TEST(ImageControlTables, CurveIsTheHermiteCubicThroughItsPoints) {
  auto p = Fresh();
  CurveSet &s = p->sets[IC_SET_RGB];
  s.pointCount = 4;
  const int xs[] = {0, 60, 150, 255}, ys[] = {10, 120, 90, 250};
  for (int i = 0; i < 4; i++) s.points[0][i] = {xs[i], ys[i], 0};
  RecomputeCurveSpan(&s, 0, 0, 3);
  double m[4];
  m[0] = double(ys[1] - ys[0]) / (xs[1] - xs[0]);
  m[3] = double(ys[3] - ys[2]) / (xs[3] - xs[2]);
  for (int i = 1; i < 3; i++) {
    // The parabola's derivative at the middle point.
    const double x0 = xs[i - 1], x1 = xs[i], x2 = xs[i + 1];
    m[i] = ys[i - 1] * (x1 - x2) / ((x0 - x1) * (x0 - x2)) + ys[i] * (2 * x1 - x0 - x2) / ((x1 - x0) * (x1 - x2)) +
           ys[i + 1] * (x1 - x0) / ((x2 - x0) * (x2 - x1));
  }
  for (int i = 0; i < 3; i++)
    for (int x = xs[i]; x < xs[i + 1]; x++) {
      const double h = xs[i + 1] - xs[i], t = (x - xs[i]) / h;
      const double v = (2 * t * t * t - 3 * t * t + 1) * ys[i] + (t * t * t - 2 * t * t + t) * h * (float)m[i] +
                       (-2 * t * t * t + 3 * t * t) * ys[i + 1] + (t * t * t - t * t) * h * (float)m[i + 1];
      EXPECT_NEAR(s.tables[0][x], std::clamp(v, 0.0, 255.0), 1.0) << x;
    }
  EXPECT_EQ(s.tables[0][255], 250);
  // Default points take their y from the table the previous type made.
  auto q = Fresh();
  BuildGammaTable(200, q->sets[0].tables[1]);
  DefaultCurvePoints(&q->sets[0], 1);
  ASSERT_EQ(q->sets[0].pointCount, 7);
  EXPECT_EQ(q->sets[0].points[1][3].x, 128);
  EXPECT_EQ(q->sets[0].points[1][3].y, q->sets[0].tables[1][128]);
}

TEST(ImageControlRows, TablesMapChannelsHlsPassAndMaskBuild) {
  auto p = Fresh();
  for (int i = 0; i < 256; i++)
    p->sets[0].tables[0][i] = (uint8_t)(255 - i), p->sets[0].tables[1][i] = (uint8_t)(i / 2);
  const std::vector<uint8_t> in = RandomRow(300, 4, 7);
  std::vector<uint8_t> row = in;
  ImageControlPixels(*p, row.data(), 300, 4, false);
  for (int i = 0; i < 300; i++) {
    EXPECT_EQ(row[i * 4 + 2], 255 - in[i * 4 + 2]);
    EXPECT_EQ(row[i * 4 + 1], in[i * 4 + 1] / 2);
    EXPECT_EQ(row[i * 4 + 0], in[i * 4 + 0]);
    EXPECT_EQ(row[i * 4 + 3], in[i * 4 + 3]);
  }
  // MaskBuild: the mask byte alone, through table 1.
  row = in;
  ImageControlPixels(*p, row.data(), 300, 4, true);
  for (int i = 0; i < 300; i++) {
    EXPECT_EQ(0, memcmp(&row[i * 4], &in[i * 4], 3));
    EXPECT_EQ(row[i * 4 + 3], in[i * 4 + 3] / 2);
  }
  // The HLS pass: lightness halved; a grey keeps its undefined hue.
  auto h = Fresh();
  h->hlsInUse = 1;
  for (int i = 0; i < 256; i++) h->sets[IC_SET_HLS].tables[1][i] = (uint8_t)(i / 2);
  uint8_t px[8] = {100, 100, 100, 9, 0, 0, 200, 9};
  ImageControlPixels(*h, px, 2, 4, false);
  EXPECT_EQ(px[0], 50);
  EXPECT_EQ(px[1], 50);
  EXPECT_EQ(px[2], 50);
  int r, g, b;
  HLStoRGB(&r, &g, &b, 0, 50, 255);
  EXPECT_EQ(px[6], r);
  EXPECT_EQ(px[4], b);
  EXPECT_EQ(px[7], 9);
}

// The unrolled table pass against one look-up a byte, for every pixel size
// and model and for counts around its four-pixel steps: byte 2 through table
// 0, 1 through 1, 0 through 2, a CMYK pixel's black through 3, the rest kept.
TEST(ImageControlRows, EveryByteThroughItsTableAtAnyCount) {
  const struct { int model, pb, tables; } cases[] = {{IC_RGB, 4, 3}, {IC_RGB, 5, 3}, {IC_CMYK, 5, 4}, {IC_CMYK, 4, 3}};
  for (const auto &k : cases) {
    auto p = Fresh(k.model);
    CurveSet &set = p->sets[k.model == IC_CMYK ? IC_SET_CMYK : IC_SET_RGB];
    for (int c = 0; c < 4; c++)
      for (int i = 0; i < 256; i++) set.tables[c][i] = (uint8_t)(i * (2 * c + 3) + c);
    // Short rows and long ones (whose tables are widened first), around the four-pixel step.
    for (int count : {1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 256, 257, 258, 259, 260, 1001}) {
      const std::vector<uint8_t> in = RandomRow(count, k.pb, (uint32_t)count);
      std::vector<uint8_t> row = in;
      ImageControlPixels(*p, row.data(), count, k.pb, false);
      for (int i = 0; i < count * k.pb; i++) {
        const int b = i % k.pb, table = b < 3 ? 2 - b : b == 3 && k.tables == 4 ? 3 : -1;
        ASSERT_EQ(row[i], table < 0 ? in[i] : set.tables[table][in[i]])
            << "model " << k.model << ", " << k.pb << " bytes, count " << count << ", byte " << i;
      }
      // From the source row into another (the engine's one pass): the same bytes, the source kept.
      std::vector<uint8_t> out((size_t)count * k.pb, 0xA5);
      ImageControlPixels(*p, in.data(), out.data(), count, k.pb, false);
      ASSERT_EQ(out, row) << "model " << k.model << ", " << k.pb << " bytes, count " << count;
      for (bool mask : {false, true}) {
        auto h = Fresh(k.model);
        *h = *p;
        h->hlsInUse = 1;
        for (int i = 0; i < 256; i++) h->sets[IC_SET_HLS].tables[1][i] = (uint8_t)(255 - i);
        std::vector<uint8_t> inPlace = in, apart((size_t)count * k.pb, 0x5A);
        ImageControlPixels(*h, inPlace.data(), count, k.pb, mask);
        ImageControlPixels(*h, in.data(), apart.data(), count, k.pb, mask);
        ASSERT_EQ(apart, inPlace) << "HLS pass, mask " << mask << ", count " << count;
      }
    }
  }
}

// A LUT and curve text written with HLS tables and points reads back to the
// same tables, points and HLS state.
TEST(LutFiles, WrittenTextReadsBackTheSame) {
  auto p = Fresh();
  p->curveType = IC_CURVE;
  p->hlsInUse = 1;
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++)
      p->sets[0].tables[c][i] = (uint8_t)(i * (c + 1) / 3), p->sets[1].tables[c][i] = (uint8_t)(255 - i / (c + 1));
  for (int c = 0; c < 3; c++) DefaultCurvePoints(&p->sets[0], c), DefaultCurvePoints(&p->sets[1], c);
  const std::string lut = FormatLutText(*p), ctl = FormatCurveText(*p);
  EXPECT_EQ(lut.substr(0, 8), "   0   0");
  EXPECT_EQ(lut.find('\n'), 80u);  // 20 entries a line
  EXPECT_NE(ctl.find("  -1\n"), std::string::npos);
  auto q = Fresh();
  bool curve = false;
  ASSERT_EQ(ParseLutText(lut.data(), lut.size(), ctl.data(), ctl.size(), q.get(), &curve), LUT_READ);
  EXPECT_TRUE(curve);
  EXPECT_EQ(q->hlsInUse, 1);
  for (int s = 0; s < 2; s++) {
    EXPECT_EQ(0, memcmp(q->sets[s].tables, p->sets[s].tables, 3 * 256)) << s;
    ASSERT_EQ(q->sets[s].pointCount, 7);
    for (int i = 0; i < 7; i++) EXPECT_EQ(q->sets[s].points[2][i].y, p->sets[s].points[2][i].y);
  }
  // A CMYK model reads four tables and no HLS.
  auto k = Fresh(IC_CMYK);
  std::string four;
  for (int i = 0; i < 1024; i++) four += std::to_string(i / 4) + " ";
  ASSERT_EQ(ParseLutText(four.data(), four.size(), nullptr, 0, k.get(), &curve), LUT_READ);
  EXPECT_EQ(k->sets[IC_SET_CMYK].tables[3][255], 255);
  EXPECT_EQ(k->hlsInUse, 0);
}

// Hostile texts: no crash, the sound parts read, a text without a value
// changes nothing, and unsound points give the default points.
TEST(LutFiles, HostileTextsAreBoundedAndRefusalsChangeNothing) {
  auto numbers = [](int count, int value) {
    std::string s;
    for (int i = 0; i < count; i++) s += std::to_string(value >= 0 ? value : i % 256) + "\n";
    return s;
  };
  const std::string full = numbers(768, -1);
  std::string points200;
  for (int i = 0; i < 200; i++)
    points200 += std::to_string(i) + " 5 " + std::to_string(i) + " 5 " + std::to_string(i) + " 5\n";
  struct Case {
    const char *name;
    std::string lut, ctl;
    bool hasCurve;
    int result, pointCount, hls, table0at5;
    bool pointsRead;
  } cases[] = {
      {"empty", "", "", false, LUT_NOVALUE, 0, 0, 5, false},
      {"letters", "abc 1 2", "", false, LUT_NOVALUE, 0, 0, 5, false},
      {"100 values", numbers(100, 7), "", false, LUT_READ, 7, 0, 7, false},
      {"1024 values", numbers(1024, -1), "0 0 0 0 0 0\n255 255 255 255 255 255\n", true, LUT_READ, 7, 0, 5, false},
      // Values beyond 32 bits keep their low byte too: 2^32 + 5 gives 5, 2^64 + 5 gives 5.
      {"big numbers", "300 -5 99999999999 4294967301 -4294967301 18446744073709551621 " + numbers(762, 1), "", false,
       LUT_READ, 7, 0, 1, false},
      {"letters after values", numbers(300, 3) + "x" + numbers(600, 4), "", false, LUT_READ, 7, 0, 3, false},
      {"200 curve lines", full, points200, true, LUT_READ, 128, 0, 5, true},
      {"x = 300", full, "0 0 0 0 0 0\n300 1 300 1 300 1\n", true, LUT_READ, 7, 0, 5, false},
      {"-1 without HLS", full, "0 0 0 0 0 0\n-1 3 -1 3 -1 3\n", true, LUT_READ, 7, 0, 5, false},
      {"decreasing x", full, "0 0 0 0 0 0\n90 1 90 1 90 1\n80 1 80 1 80 1\n255 1 255 1 255 1\n", true, LUT_READ, 7, 0,
       5, false},
      {"CR and NUL", std::string("1\r\n2\r\n\0\n3", 8), "", false, LUT_READ, 7, 0, 2, false},
  };
  for (const Case &c : cases) {
    auto p = Fresh();
    for (int i = 0; i < 256; i++) p->sets[0].tables[0][i] = 5;
    auto before = Fresh();
    *before = *p;
    bool curve = true;
    const int rc =
        ParseLutText(c.lut.data(), c.lut.size(), c.hasCurve ? c.ctl.data() : nullptr, c.ctl.size(), p.get(), &curve);
    EXPECT_EQ(rc, c.result) << c.name;
    if (rc != LUT_READ) {
      EXPECT_EQ(0, memcmp(p.get(), before.get(), sizeof *p)) << c.name;
      continue;
    }
    EXPECT_EQ(p->sets[0].pointCount, c.pointCount) << c.name;
    EXPECT_EQ(p->hlsInUse, c.hls) << c.name;
    EXPECT_EQ(curve, c.pointsRead) << c.name;
    EXPECT_EQ(p->sets[0].tables[0][c.name[0] == 'b' ? 0 : 5], c.name[0] == 'b' ? 44 : c.table0at5) << c.name;
    if (c.name[0] == 'b') {
      EXPECT_EQ(p->sets[0].tables[0][1], 251);
      EXPECT_EQ(p->sets[0].tables[0][2], 0x174876E7FFll & 255);
      EXPECT_EQ(p->sets[0].tables[0][3], 5);
      EXPECT_EQ(p->sets[0].tables[0][4], 251);
      EXPECT_EQ(p->sets[0].tables[0][5], 5);
    }
    for (int i = 1; i < p->sets[0].pointCount; i++) EXPECT_GT(p->sets[0].points[0][i].x, p->sets[0].points[0][i - 1].x);
  }
}

TEST(Remap, RangesRunsAndGreys) {
  RemapParams p = {{240, 16}, {0, 32}, {200, 100}, {0, 255}, {0, 255}, {0, 255}, 3};
  RemapTables t;
  BuildRemapTables(p, &t);
  int inside = 0;
  for (int i = 0; i < 256; i++) inside += t.planes[0][i] != 65535;
  EXPECT_EQ(inside, 33);  // 240..255 and 0..16
  EXPECT_EQ(t.planes[0][240], 0);
  EXPECT_EQ(t.planes[0][16], 32);
  // Lightness 200..100 onto 0..255: 100 takes 255 and 200 takes 0.
  EXPECT_EQ(t.planes[1][100], 255);
  EXPECT_LE(t.planes[1][200], 3);  // the last source level after the skipped runs
  EXPECT_EQ(t.planes[1][99], 65535);
  for (int i = 101; i <= 200; i++) EXPECT_LT(t.planes[1][i], t.planes[1][i - 1]);
  // Saturation is off: the identity.
  for (int i = 0; i < 256; i++) EXPECT_EQ(t.planes[2][i], i);
  // A grey is never kept out by the hue range and leaves with saturation 0.
  uint8_t grey[4] = {150, 150, 150, 7};
  RemapPixels(t, grey, 1, 4, false);
  EXPECT_EQ(grey[0], grey[2]);
  EXPECT_EQ(grey[3], 7);
  // All flags clear converts and converts back.
  RemapParams none = p;
  none.flags = 0;
  BuildRemapTables(none, &t);
  std::vector<uint8_t> row = RandomRow(500, 4, 3), want = row;
  RemapPixels(t, row.data(), 500, 4, false);
  for (int i = 0; i < 500; i++) {
    int h, l, s, r, g, b;
    RGBtoHLS(want[i * 4 + 2], want[i * 4 + 1], want[i * 4], &h, &l, &s);
    // The hue goes through its 0..255 scale and back.
    if (h >= 0) h = 6 * (h / 6) + ((6 * (h / 6)) >> 8);
    HLStoRGB(&r, &g, &b, h, l, h < 0 ? 0 : s);
    EXPECT_EQ(row[i * 4 + 2], r);
    EXPECT_EQ(row[i * 4 + 3], want[i * 4 + 3]);
  }
}

TEST(HiCon, SetPointsInOrderAndInverted) {
  HiConParams p = {{100, 50}, {}, {}};
  p.low.red = 1, p.high.red = 2, p.high.blue = 3;
  for (int level = 0; level < 256; level++) {
    uint8_t px[4] = {(uint8_t)level, (uint8_t)level, (uint8_t)level, 9};
    HiConPixels(p, px, 1, 4, false);
    if (level >= 50 && level <= 100)
      EXPECT_TRUE(px[2] == 2 && px[0] == 3 && px[3] == 9) << level;
    else
      EXPECT_EQ(px[2], level) << level;
  }
  // Both set points at T is a threshold; MaskBuild works on the mask byte alone.
  HiConParams t = {{128, 128}, {}, {}};
  t.high.red = t.high.green = t.high.blue = 255;
  for (int level : {0, 128, 129, 255}) {
    uint8_t px[4] = {(uint8_t)level, (uint8_t)level, (uint8_t)level, (uint8_t)level};
    HiConPixels(t, px, 1, 4, false);
    EXPECT_EQ(px[1], level > 128 ? 255 : 0);
    uint8_t m[4] = {1, 2, 3, (uint8_t)level};
    HiConPixels(t, m, 1, 4, true);
    EXPECT_EQ(m[3], level > 128 ? 255 : 0);
    EXPECT_EQ(m[0] + m[1] + m[2], 6);
  }
}

TEST(Posterize, PaletteRunsOverTheSlots) {
  ColorSwatch palette[256] = {};
  for (int i = 0; i < 256; i++) palette[i].red = (uint8_t)i, palette[i].alpha = 255;
  PosterizeParams p = {POSTERIZE_LIT, {0, 255}, {0, 255}, {0, 255}, {1, 31}, nullptr, 0};
  PosterizeSlots s;
  ASSERT_TRUE(BuildPosterizeSlots(p, palette, &s));
  ASSERT_EQ(s.slots.size(), 256u);
  // 31 entries over 256 slots in runs of 8 or 9, in order.
  std::vector<int> runs(32, 0);
  for (auto &w : s.slots) runs[w.red]++;
  EXPECT_EQ(runs[0], 0);
  for (int e = 1; e <= 31; e++) EXPECT_TRUE(runs[e] == 8 || runs[e] == 9) << e << " " << runs[e];
  for (size_t i = 1; i < s.slots.size(); i++) EXPECT_GE(s.slots[i].red, s.slots[i - 1].red);
  uint8_t px[4] = {0, 0, 255, 3};  // lightness 127
  PosterizePixels(s, px, 1, 4, false, nullptr);
  EXPECT_EQ(px[2], s.slots[127].red);
  EXPECT_EQ(px[3], 255);
  // A backwards hue range wraps through 0.
  PosterizeParams h = p;
  h.plane = POSTERIZE_HUE, h.hueIn[0] = 250, h.hueIn[1] = 5;
  ASSERT_TRUE(BuildPosterizeSlots(h, palette, &s));
  EXPECT_EQ(s.slots.size(), 12u);
  EXPECT_TRUE(s.wrap);
}

TEST(Monochrome, MethodsOnPrimariesAndAlpha) {
  // The luminance of pure green is 150 by the formula (77, 151, 28 weights).
  const struct {
    int method;
    uint8_t px[4];
    int want;
  } cases[] = {{MONO_LUM, {0, 0, 255, 1}, 77},  {MONO_LUM, {0, 255, 0, 1}, 150}, {MONO_LUM, {255, 0, 0, 1}, 28},
               {MONO_AVG, {1, 2, 2, 1}, 2},     {MONO_MAX, {9, 3, 4, 1}, 9},     {MONO_CYA, {0, 0, 55, 1}, 200},
               {MONO_HUE, {0, 255, 0, 1}, 85},  {MONO_HUE, {60, 60, 60, 1}, 60}, {MONO_RED, {1, 2, 3, 4}, 3},
               {MONO_ALPHA, {1, 2, 3, 77}, 77}, {MONO_BLK, {1, 2, 3, 4}, -1}};  // -1: left as it was
  for (const auto &c : cases) {
    uint8_t px[4];
    memcpy(px, c.px, 4);
    MonochromeParams p = {c.method, MONO_AVG};
    MonochromePixels(p, px, 1, 4, false);
    EXPECT_EQ(px[0], c.want < 0 ? c.px[0] : c.want) << c.method;
    EXPECT_EQ(px[2], c.want < 0 ? c.px[2] : c.want) << c.method;
    EXPECT_EQ(px[3], c.method == MONO_ALPHA ? 77 : c.px[3]) << c.method;
  }
  uint8_t cmyk[5] = {10, 20, 30, 40, 5};
  MonochromeParams p = {MONO_LUM, MONO_AVG};
  MonochromePixels(p, cmyk, 1, 5, true);
  EXPECT_EQ(cmyk[0], 25);
  EXPECT_EQ(cmyk[4], 25);
}

namespace {

struct Image {
  int w, h, pb;
  std::vector<uint8_t> px;  // row 0 the bottom row
  const uint8_t *at(int x, int y) const {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    return &px[((size_t)y * w + x) * pb];
  }
};

int Fetch(void *context, uint8_t *dest, int x0, int x1, int y) {
  const Image &im = *(const Image *)context;
  for (int x = x0; x <= x1; x++) memcpy(dest + (size_t)(x - x0) * im.pb, im.at(x, y), im.pb);
  return ZE_OK;
}

// Rows y0..y1 of columns x0..x1 pixellated, in bands that each start a call sequence.
Image Pixellated(const Image &in, const PixellateParams &p, int x0, int y0, int x1, int y1, int bands) {
  Image out = in;
  const int rows = y1 - y0 + 1;
  for (int b = 0; b < bands; b++) {
    const int first = y0 + rows * b / bands, last = y0 + rows * (b + 1) / bands - 1;
    PixellateWork w;
    PixellateSetup(w, p, in.pb, x0, y0);
    std::vector<uint8_t> row((size_t)(x1 - x0 + 1) * in.pb);
    for (int y = first; y <= last; y++) {
      EXPECT_EQ(PixellateComputeRow(w, y, x0, x1, row.data(), Fetch, (void *)&in), ZE_OK);
      memcpy(&out.px[((size_t)y * in.w + x0) * in.pb], row.data(), row.size());
    }
  }
  return out;
}

}  // namespace

// Cells count from the bottom-left corner (row 0 the bottom row) or, aligned,
// from the area's first row and column; an even cell samples the row half a
// cell above its lowest; bands give the bytes of one run.
TEST(Pixellate, CellsFromTheirOriginInAnyBandCount) {
  Image in{37, 23, 4, RandomRow(37 * 23, 4, 11)};
  for (int method : {PIXELLATE_SAMPLE, PIXELLATE_AVERAGE})
    for (int align : {0, 1})
      for (auto [cw, ch] : {std::pair{4, 6}, std::pair{5, 3}, std::pair{1, 1}, std::pair{50, 50}}) {
        const PixellateParams p = {cw, ch, method, align};
        const int x0 = 3, y0 = 2, x1 = 33, y1 = 21;
        const Image one = Pixellated(in, p, x0, y0, x1, y1, 1);
        for (int bands : {2, 3, 4, 8}) EXPECT_EQ(Pixellated(in, p, x0, y0, x1, y1, bands).px, one.px) << bands;
        const int ox = align ? x0 : 0, oy = align ? y0 : 0;
        for (int y = y0; y <= y1; y++)
          for (int x = x0; x <= x1; x++) {
            const int cx = ox + (int)std::floor(double(x - ox) / cw) * cw;
            const int cy = oy + (int)std::floor(double(y - oy) / ch) * ch;
            for (int b = 0; b < 4; b++) {
              int want;
              if (method == PIXELLATE_SAMPLE) {
                want = in.at(cx + cw / 2, cy + ch / 2)[b];
              } else {
                uint64_t sum = 0;
                for (int j = cy; j < cy + ch; j++)
                  for (int i = cx; i < cx + cw; i++) sum += in.at(i, j)[b];
                want = (int)(sum / ((uint64_t)cw * ch));
              }
              ASSERT_EQ(one.at(x, y)[b], want)
                  << method << " " << align << " " << cw << "x" << ch << " at " << x << "," << y;
            }
          }
        if (cw == 1 && ch == 1) EXPECT_EQ(one.px, in.px);
      }
}

// The largest cell's sums pass 32 bits: 8192 x 8192 bytes of 255 average to 255.
TEST(Pixellate, LargestCellAveragesWithoutWrapping) {
  PixellateWork w;
  PixellateSetup(w, PixellateParams{8192, 8192, PIXELLATE_AVERAGE, 0}, 4, 0, 0);
  auto white = [](void *, uint8_t *dest, int x0, int x1, int) {
    memset(dest, 255, (size_t)(x1 - x0 + 1) * 4);
    return (int)ZE_OK;
  };
  uint8_t out[8] = {};
  ASSERT_EQ(PixellateComputeRow(w, 0, 5, 6, out, white, nullptr), ZE_OK);
  for (uint8_t b : out) EXPECT_EQ(b, 255);
}

namespace {

PointillizeParams Dots(int shape, int size, int overlap) {
  PointillizeParams p{};
  p.shape = shape, p.width = p.height = size, p.sizeMin = 50, p.sizeMax = 150, p.varySizeBy = 9407;
  p.angleMin = -45, p.angleMax = 45, p.varyAngleBy = 9414, p.overlap[0] = p.overlap[1] = overlap;
  p.positionRange = p.shapeRange = 1, p.background = POINTILLIZE_CANVAS;
  return p;
}

// A fixed table of 8192 numbers, read at the stream's position, as the
// program's random table is.
int TableRandom(void *, int *position, int n) {
  if (!position || *position < 0 || *position >= 8192) return 0;
  uint32_t v = (uint32_t)(*position)++ * 2654435761u;
  v ^= v >> 15;
  return (uint16_t)v % n;
}

// Rows y0..y1 of columns x0..x1 pointillized, in bands that each start a call sequence.
Image Pointillized(const Image &in, const PointillizeParams &p, int x0, int y0, int x1, int y1, int bands,
                   DotRandom random = nullptr) {
  Image out = in;
  const int rows = y1 - y0 + 1;
  const uint8_t canvas[5] = {10, 20, 30, 40, 50};
  for (int b = 0; b < bands; b++) {
    const int first = y0 + rows * b / bands, last = y0 + rows * (b + 1) / bands - 1;
    PointillizeWork w;
    EXPECT_EQ(PointillizeSetup(w, p, in.pb, canvas, random, nullptr), ZE_OK);
    std::vector<uint8_t> row((size_t)(x1 - x0 + 1) * in.pb);
    for (int y = first; y <= last; y++) {
      EXPECT_EQ(PointillizeComputeRow(w, y, x0, x1, row.data(), Fetch, (void *)&in), ZE_OK);
      memcpy(&out.px[((size_t)y * in.w + x0) * in.pb], row.data(), row.size());
    }
  }
  return out;
}

}  // namespace

// Square dots of 4 centred on a grid from the bottom-left corner: a dot at
// grid point (cx, r) covers columns cx-2..cx+1 and rows r-1..r+2 (rows count
// up), in the colour under its centre. Overlap 0 tiles them edge to edge;
// overlap -50 spaces them 6 apart with the canvas, alpha 0, between.
TEST(Pointillize, SquareDotsOnTheGridFromTheBottomLeft) {
  for (int pb : {4, 5}) {
    Image in{29, 19, pb, RandomRow(29 * 19, pb, 5)};
    for (int overlap : {0, -50}) {
      const int step = overlap ? 6 : 4;
      const Image out = Pointillized(in, Dots(POINTILLIZE_RECT, 4, overlap), 0, 0, in.w - 1, in.h - 1, 1);
      for (int y = 0; y < in.h; y++)
        for (int x = 0; x < in.w; x++) {
          const int cx = (int)std::floor((x + 2) / double(step)) * step;
          const int r = (int)std::floor((y + 1) / double(step)) * step;
          const bool inDot = x >= cx - 2 && x <= cx + 1 && y >= r - 1 && y <= r + 2;
          const uint8_t canvas[5] = {10, 20, 30, 40, 50};
          for (int b = 0; b < pb; b++) {
            const int want = b == pb - 1 ? (inDot ? 255 : 0) : inDot ? in.at(std::min(cx, in.w - 1), r)[b] : canvas[b];
            ASSERT_EQ(out.at(x, y)[b], want) << pb << " " << overlap << " at " << x << "," << y << " byte " << b;
          }
        }
    }
  }
}

// Dots reach across band edges: every band count gives the bytes of one run,
// on a height that is no multiple of the spacing, for turned, anti-aliased,
// size-varying and overlapping dots over the image, and for dots whose size,
// angle, outline, place and stacking come from the random table.
TEST(Pointillize, BandsGiveTheBytesOfOneRun) {
  Image in{41, 27, 4, RandomRow(41 * 27, 4, 9)};
  for (bool random : {false, true})
    for (int shape : {POINTILLIZE_OVAL, POINTILLIZE_RECT}) {
      PointillizeParams p = Dots(shape, 7, 30);
      p.angle = 30, p.flags = PT_ANTIALIAS, p.sizeOptions = 1, p.angleOptions = 1, p.background = POINTILLIZE_IMAGE;
      if (random) {
        p.sizeOptions = p.angleOptions = 2, p.positionOptions = 2, p.positionRange = p.shapeRange = 2;
        p.flags |= PT_RANDTABLE | PT_OVERUNDER | PT_RANDSHAPE;
      }
      const DotRandom table = random ? TableRandom : nullptr;
      const Image one = Pointillized(in, p, 2, 1, 38, 25, 1, table);
      for (int bands : {2, 3, 4, 5, 8})
        EXPECT_EQ(Pointillized(in, p, 2, 1, 38, 25, bands, table).px, one.px) << bands << (random ? " random" : "");
    }
}

// A positive angle turns a dot clockwise on screen: a bar turned by 45
// degrees falls to the right, lying in the mask's top-left and bottom-right
// quarters (rows top-down).
TEST(Pointillize, PositiveAngleTurnsClockwise) {
  DotMask m;
  ASSERT_EQ(MakePointillizeDot(m, POINTILLIZE_RECT, 15, 3, 45, 0, false, nullptr, nullptr), ZE_OK);
  ASSERT_GT(m.width, 5);
  int quarters[2][2] = {};  // [bottom half][right half]
  for (int j = 0; j < m.height; j++)
    for (int i = 0; i < m.width; i++)
      if (2 * j + 1 != m.height && 2 * i + 1 != m.width)
        quarters[2 * j > m.height][2 * i > m.width] += m.cover[(size_t)j * m.width + i] > 0;
  EXPECT_GT(quarters[0][0], 4 * quarters[0][1] + 3);
  EXPECT_GT(quarters[1][1], 4 * quarters[1][0] + 3);
}

// The largest dot (8192 at 999 %) would pass 32 bits in area: out of memory,
// not a wrapped size.
TEST(Pointillize, HugeDotsAreOutOfMemory) {
  PointillizeParams p = Dots(POINTILLIZE_OVAL, 8192, 0);
  p.sizeOptions = 1, p.sizeMax = 999;
  PointillizeWork w;
  EXPECT_EQ(PointillizeSetup(w, p, 4, nullptr, nullptr, nullptr), ZE_NOMEM);
}

// The graph's edits on all channels of an identity set with its default
// points, on a graph whose levels are one pixel each: a point is added only
// on the curve, between the ends and at a new x; a drag stops at 255 and on
// an ink display goes the other way; the ends and the last 3 points stay; a
// free-hand line sets every level between its ends.
TEST(CurveGraph, EditsFollowTheMouseRules) {
  auto p = Fresh();
  CurveSet &set = p->sets[IC_SET_RGB];
  for (int c = 0; c < 3; c++) DefaultCurvePoints(&set, c);
  ASSERT_EQ(set.pointCount, 7);
  const CurveGraph g = {258, 258, false};
  auto mouse = [&](int x, int y) {
    int px, py;
    LevelToPixel(g, x, y, &px, &py);
    int lx, ly;
    MouseToLevel(g, px, py, &lx, &ly);
    {
      EXPECT_EQ(lx, x);
      EXPECT_EQ(ly, y);
    }
    return std::pair{px, py};
  };
  auto [farX, farY] = mouse(100, 200);
  EXPECT_EQ(AddCurvePoint(g, &set, 31, 3, farX, farY), -1);
  auto [nearX, nearY] = mouse(100, 103);
  EXPECT_EQ(AddCurvePoint(g, &set, 31, 3, nearX, nearY), 3);
  ASSERT_EQ(set.pointCount, 8);
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(set.points[c][3].x, 100);
    EXPECT_EQ(set.points[c][3].y, 100);
  }
  auto [onX, onY] = mouse(128, 128);
  EXPECT_EQ(AddCurvePoint(g, &set, 31, 3, onX, onY), -1);
  int channel = -1;
  EXPECT_EQ(HitCurvePoint(g, set, 31, 3, onX, onY, &channel), 4);
  EXPECT_EQ(channel, 0);
  DragCurvePoint(g, &set, 31, 3, 4, -1000);
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(set.points[c][4].y, 255);
    EXPECT_EQ(set.tables[c][128], 255);
  }
  DragCurvePoint(g, &set, 1 << 1, 3, 4, 55);  // green alone, down
  EXPECT_EQ(set.points[1][4].y, 200);
  EXPECT_EQ(set.points[0][4].y, 255);
  DragCurvePoint({258, 258, true}, &set, 1 << 1, 3, 4, -20);  // inks: up lowers
  EXPECT_EQ(set.points[1][4].y, 180);
  EXPECT_FALSE(DeleteCurvePoint(&set, 0));
  EXPECT_FALSE(DeleteCurvePoint(&set, set.pointCount - 1));
  while (set.pointCount > 3) ASSERT_TRUE(DeleteCurvePoint(&set, 1));
  EXPECT_FALSE(DeleteCurvePoint(&set, 1));
  for (auto [x0, y0, x1, y1] : {std::array{255, 0, 0, 255}, std::array{10, 0, 12, 200}, std::array{40, 90, 200, -50}}) {
    uint8_t t[256];
    memset(t, 7, sizeof t);
    DrawFreehandLine(t, x0, y0, x1, y1);
    const int lo = std::min(x0, x1), hi = std::max(x0, x1);
    for (int x = lo; x <= hi; x++) {
      const double want = y0 + double(y1 - y0) * (x - x0) / (x1 - x0);
      EXPECT_NEAR(t[x], std::clamp(want, 0.0, 255.0), 1.0) << x0 << ".." << x1 << " at " << x;
    }
    EXPECT_EQ(t[lo - (lo > 0)], lo > 0 ? 7 : t[0]);
  }
}

// The densitometer reads the picked colour, or what the tables make of it,
// or building a mask the alpha through table 1.
TEST(CurveGraph, DensitometerReadsThroughTheTables) {
  auto p = Fresh();
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++) p->sets[IC_SET_RGB].tables[c][i] = (uint8_t)(c == 1 ? i / 2 : 255 - i);
  ColorSwatch s{};
  s.red = 10, s.green = 100, s.blue = 200, s.alpha = 60;
  int levels[4];
  ASSERT_EQ(DensitometerLevels(*p, s, false, false, levels), 3);
  EXPECT_EQ(std::vector<int>(levels, levels + 3), (std::vector<int>{10, 100, 200}));
  ASSERT_EQ(DensitometerLevels(*p, s, true, false, levels), 3);
  EXPECT_EQ(std::vector<int>(levels, levels + 3), (std::vector<int>{245, 50, 55}));
  ASSERT_EQ(DensitometerLevels(*p, s, true, true, levels), 1);
  EXPECT_EQ(levels[0], 30);
}
