// Emboss and shadow against references written out plainly here (every
// output pixel from its whole window, cell by cell, the window's rows from
// the top as the picture shows them), on random images with alpha; runs split
// into bands equal to one run; windows and drops too large refused.
#include "effects/shape/kernels.h"
#include "core/runtime/results.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

// Row 0 the bottom row; columns beyond the sides repeat the edge, rows
// beyond the top and bottom read as zero bytes.
struct Pic {
  int w, h, pb;
  std::vector<uint8_t> px;
  int at(int x, int y, int b) const {
    if (y < 0 || y >= h) return 0;
    x = std::clamp(x, 0, w - 1);
    return px[((size_t)y * w + x) * pb + b];
  }
};

Pic Random(int w, int h, int pb, uint32_t seed) {
  std::mt19937 rng(seed);
  Pic p{w, h, pb, std::vector<uint8_t>((size_t)w * h * pb)};
  for (size_t i = 0; i < p.px.size(); i++) p.px[i] = (uint8_t)rng();
  // Runs of alpha 0 and 255 as well as between: edges to find.
  for (size_t i = 0; i < p.px.size() / pb; i++) {
    const int kind = (int)((i / 5) % 4);
    if (kind == 0) p.px[i * pb + pb - 1] = 0;
    if (kind == 1) p.px[i * pb + pb - 1] = 255;
  }
  return p;
}

int Fetch(void *context, uint8_t *dest, int x0, int x1, int y, int reach) {
  const Pic &p = *(const Pic *)context;
  for (int x = x0 - reach, i = 0; x <= x1 + reach; x++, i++)
    for (int b = 0; b < p.pb; b++) dest[(size_t)i * p.pb + b] = (uint8_t)p.at(x, y, b);
  return ZE_OK;
}

// Row y's output written over the picture, as an apply on one thread does
// before it computes the next row.
void WriteBack(Pic &p, const uint8_t *row, int x0, int x1, int y) {
  memcpy(&p.px[((size_t)y * p.w + x0) * p.pb], row, (size_t)(x1 - x0 + 1) * p.pb);
}

ShapeColour Colour(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e) {
  return ShapeColour{{a, b, c, d, e, 0, 0, 0}};
}

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The weight of window cell (t from the top, c from the left) for direction d.
int EmbossWeight(int d, int k, int t, int c) {
  const int r = k / 2;
  switch (d) {
    case 45: return Sign(t - c);
    case 225: return Sign(c - t);
    case 90: return Sign(r - c);
    case 270: return Sign(c - r);
    case 135: return Sign(k - 1 - t - c);
    case 315: return Sign(c - (k - 1 - t));
    case 180: return Sign(r - t);
    default: return Sign(t - r);
  }
}

void OverPixel(uint8_t *p, const ShapeColour &c, int e, int pb) {
  for (int b = 0; b < pb - 1; b++) p[b] = (uint8_t)((c.bytes[b] * e + p[b] * (255 - e) + 255) >> 8);
  p[pb - 1] = (uint8_t)(255 - (((255 - p[pb - 1]) * (255 - e) + 128) >> 8));
}

std::vector<uint8_t> EmbossReference(const Pic &p, int size, int angle, bool under, const ShapeColour &hi,
                                     const ShapeColour &lo, int x0, int x1, int y0, int y1) {
  const int k = 2 * size + 1, r = size, pb = p.pb, n = x1 - x0 + 1;
  int a = angle > 360 ? angle - 360 : angle;
  a = (a + 22) / 45 * 45;
  const int d = (180 - a + 360) % 360;
  std::vector<uint8_t> out((size_t)n * (y1 - y0 + 1) * pb);
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      uint8_t *o = &out[((size_t)(y - y0) * n + (x - x0)) * pb];
      for (int b = 0; b < pb; b++) o[b] = under ? 0 : (uint8_t)p.at(x, y, b);
      long long v = 0, total = 0;
      for (int t = 0; t < k; t++)
        for (int c = 0; c < k; c++) {
          const int alpha = p.at(x - r + c, y + r - t, pb - 1);  // t = 0 is the window's top row
          total += alpha;
          v += (long long)EmbossWeight(d, k, t, c) * alpha;
        }
      const int e = (int)std::min<long long>(std::llabs(v) / k, 255);
      if (total == 0 || e == 0) continue;
      const ShapeColour &col = v >= 0 ? hi : lo;
      if (under) {
        for (int b = 0; b < pb - 1; b++) o[b] = col.bytes[b];
        o[pb - 1] = (uint8_t)e;
      } else {
        OverPixel(o, col, e, pb);
      }
    }
  return out;
}

std::vector<uint8_t> EmbossRun(const Pic &p, int size, int angle, bool under, const ShapeColour &hi,
                               const ShapeColour &lo, int x0, int x1, int y0, int y1, int bandRows,
                               bool inPlace = false) {
  Pic live = p;  // what the fetch reads: written over as rows come when in place
  const int n = x1 - x0 + 1, pb = p.pb;
  std::vector<uint8_t> out((size_t)n * (y1 - y0 + 1) * pb);
  EmbossWork w;
  for (int y = y0; y <= y1; y++) {
    if (y == y0 || (bandRows && (y - y0) % bandRows == 0))
      EXPECT_EQ(EmbossWorkSetup(w, size, angle, under, hi, lo, n, pb), ZE_OK);
    EXPECT_EQ(EmbossComputeRow(w, y, x0, x1, &out[(size_t)(y - y0) * n * pb], Fetch, (void *)&live), ZE_OK);
    if (inPlace) WriteBack(live, &out[(size_t)(y - y0) * n * pb], x0, x1, y);
  }
  return out;
}

std::vector<uint8_t> ShadowReference(const Pic &p, int s, int dx, int dy, bool under, const ShapeColour &col, int x0,
                                     int x1, int y0, int y1) {
  const int k = 2 * s + 1, pb = p.pb, n = x1 - x0 + 1;
  std::vector<uint8_t> out((size_t)n * (y1 - y0 + 1) * pb);
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      uint8_t *o = &out[((size_t)(y - y0) * n + (x - x0)) * pb];
      for (int b = 0; b < pb; b++) o[b] = under ? 0 : (uint8_t)p.at(x, y, b);
      const int sx = x - dx, sy = y - dy;
      if (sx < 0 || sx >= p.w) continue;  // no source column: no shadow
      long long sum = 0;
      for (int j = -s; j <= s; j++)
        for (int i = -s; i <= s; i++) sum += p.at(sx + i, sy + j, pb - 1);
      const int g = (int)(sum / ((long long)k * k));
      if (under) {
        for (int b = 0; b < pb - 1; b++) o[b] = col.bytes[b];
        o[pb - 1] = (uint8_t)g;
      } else if (g > 0) {
        OverPixel(o, col, g, pb);
      }
    }
  return out;
}

std::vector<uint8_t> ShadowRun(const Pic &p, int s, int dx, int dy, bool under, const ShapeColour &col, int x0, int x1,
                               int y0, int y1, int bandRows, bool inPlace = false) {
  Pic live = p;  // what the fetch reads: written over as rows come when in place
  const int n = x1 - x0 + 1, pb = p.pb;
  std::vector<uint8_t> out((size_t)n * (y1 - y0 + 1) * pb);
  ShadowWork w;
  for (int y = y0; y <= y1; y++) {
    if (y == y0 || (bandRows && (y - y0) % bandRows == 0))
      EXPECT_EQ(ShadowWorkSetup(w, s, dx, dy, under, col, 0, p.w - 1, n, pb), ZE_OK);
    EXPECT_EQ(ShadowComputeRow(w, y, x0, x1, &out[(size_t)(y - y0) * n * pb], Fetch, (void *)&live), ZE_OK);
    if (inPlace) WriteBack(live, &out[(size_t)(y - y0) * n * pb], x0, x1, y);
  }
  return out;
}

// Glow: the outline is 255 where a mask cell (the square, or the cells at
// most t from the centre) meets a non-zero alpha; the halo its box average,
// the outline counting 0 beyond the row's span.
std::vector<uint8_t> GlowReference(const Pic &p, int s, int t, bool round, bool under, const ShapeColour &col, int x0,
                                   int x1, int y0, int y1) {
  const int pb = p.pb, n = x1 - x0 + 1, ks = 2 * s + 1;
  auto outline = [&](int x, int y) {
    if (x < x0 || x > x1) return 0;
    for (int dy = -t; dy <= t; dy++)
      for (int dx = -t; dx <= t; dx++)
        if ((!round || dx * dx + dy * dy <= t * t) && p.at(x + dx, y + dy, pb - 1)) return 255;
    return 0;
  };
  std::vector<uint8_t> out((size_t)n * (y1 - y0 + 1) * pb);
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      uint8_t *o = &out[((size_t)(y - y0) * n + (x - x0)) * pb];
      long long sum = 0;
      for (int j = -s; j <= s; j++)
        for (int i = -s; i <= s; i++) sum += outline(x + i, y + j);
      const int g = (int)(sum / ((long long)ks * ks));
      if (under) {
        for (int b = 0; b < pb - 1; b++) o[b] = col.bytes[b];
        o[pb - 1] = (uint8_t)g;
        continue;
      }
      for (int b = 0; b < pb; b++) o[b] = (uint8_t)p.at(x, y, b);
      if (g > 0) OverPixel(o, col, g, pb);
    }
  return out;
}

std::vector<uint8_t> GlowRun(const Pic &p, int s, int t, bool round, bool under, const ShapeColour &col, int x0, int x1,
                             int y0, int y1, int bandRows, bool inPlace = false) {
  Pic live = p;  // what the fetch reads: written over as rows come when in place
  const int n = x1 - x0 + 1, pb = p.pb;
  std::vector<uint8_t> out((size_t)n * (y1 - y0 + 1) * pb);
  GlowWork w;
  for (int y = y0; y <= y1; y++) {
    if (y == y0 || (bandRows && (y - y0) % bandRows == 0))
      EXPECT_EQ(GlowWorkSetup(w, s, t, round, under, col, n, pb), ZE_OK);
    EXPECT_EQ(GlowComputeRow(w, y, x0, x1, &out[(size_t)(y - y0) * n * pb], Fetch, (void *)&live), ZE_OK);
    if (inPlace) WriteBack(live, &out[(size_t)(y - y0) * n * pb], x0, x1, y);
  }
  return out;
}

}  // namespace

// Box and round, thickness and softness 0 to 3, over and under, a part of
// the row; bands equal one run.
TEST(GlowKernel, EqualsOutlineAndBoxReference) {
  const ShapeColour white = Colour(255, 254, 253, 252, 255);
  for (int pb : {4, 5}) {
    Pic p = Random(22, 16, pb, 6300 + pb);
    // Mostly transparent, so that the outline has room to grow.
    for (size_t i = 0; i < p.px.size() / pb; i++)
      if (i % 11) p.px[i * pb + pb - 1] = 0;
    for (int t : {0, 1, 2, 3})
      for (int s : {0, 1, 3})
        for (bool round : {false, true})
          for (bool under : {false, true}) {
            const std::string what = "pb " + std::to_string(pb) + " t " + std::to_string(t) + " s " +
                                     std::to_string(s) + (round ? " round" : " box") + (under ? " under" : " over");
            const auto want = GlowReference(p, s, t, round, under, white, 0, p.w - 1, 0, p.h - 1);
            EXPECT_EQ(GlowRun(p, s, t, round, under, white, 0, p.w - 1, 0, p.h - 1, 0), want) << what;
            EXPECT_EQ(GlowRun(p, s, t, round, under, white, 0, p.w - 1, 0, p.h - 1, 3), want) << what << " bands";
            EXPECT_EQ(GlowRun(p, s, t, round, under, white, 0, p.w - 1, 0, p.h - 1, 0, true), want)
                << what << " in place";
            EXPECT_EQ(GlowRun(p, s, t, round, under, white, 3, 17, 2, 12, 0),
                      GlowReference(p, s, t, round, under, white, 3, 17, 2, 12))
                << what << " part";
          }
  }
}

// The round mask of t = 2 leaves out the square's corners and keeps (0, 2);
// with t = s = 0 over makes every pixel with alpha the colour, opaque.
TEST(GlowKernel, RoundMaskAndNoneAtAll) {
  Pic dot{9, 9, 4, std::vector<uint8_t>(9 * 9 * 4, 0)};
  dot.px[((size_t)4 * 9 + 4) * 4 + 3] = 255;
  const ShapeColour c = Colour(1, 2, 3, 4, 0);
  const auto out = GlowRun(dot, 0, 2, true, true, c, 0, 8, 0, 8, 0);
  auto alpha = [&](int x, int y) { return (int)out[((size_t)y * 9 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(6, 6), 0);
  EXPECT_EQ(alpha(2, 2), 0);
  EXPECT_EQ(alpha(4, 6), 255);
  EXPECT_EQ(alpha(6, 4), 255);
  EXPECT_EQ(alpha(5, 6), 0);  // 1*1 + 2*2 = 5 > 4: outside
  Pic p = Random(7, 5, 4, 1);
  const auto none = GlowRun(p, 0, 0, false, false, c, 0, 6, 0, 4, 0);
  for (size_t i = 0; i < p.px.size() / 4; i++) {
    const bool opaque = p.px[i * 4 + 3] != 0;
    EXPECT_EQ(none[i * 4], opaque ? 1 : p.px[i * 4]) << i;
    EXPECT_EQ(none[i * 4 + 3], opaque ? 255 : 0) << i;
  }
}

// Windows past 255 rows count every opaque row (a count kept in a byte would
// come to 0 at 256); sizes beyond memory are refused.
TEST(GlowKernel, LargeWindows) {
  const ShapeColour c{};
  Pic tall{3, 300, 4, std::vector<uint8_t>(3 * 300 * 4, 255)};
  for (int t : {128, 200}) {
    const auto out = GlowRun(tall, 0, t, false, true, c, 0, 2, 0, 299, 0);
    for (size_t i = 0; i < out.size() / 4; i++) ASSERT_EQ(out[i * 4 + 3], 255) << "t " << t << " pixel " << i;
  }
  GlowWork w;
  EXPECT_EQ(GlowWorkSetup(w, 32767, 32767, true, true, c, 5000, 4), ZE_NOMEM);
  EXPECT_EQ(GlowWorkSetup(w, 0, 2147483647, false, true, c, 10, 4), ZE_NOMEM);
}

TEST(EmbossKernel, DirectionsFoldAndRound) {
  const struct {
    int angle, d;
  } cases[] = {{0, 180}, {22, 180},  {23, 135},  {45, 135},  {67, 135},  {68, 90},   {90, 90},
               {180, 0}, {270, 270}, {315, 225}, {337, 225}, {338, 180}, {359, 180}, {405, 135}};
  for (const auto &c : cases) EXPECT_EQ(EmbossDirection(c.angle), c.d) << c.angle;
}

// Every direction, sizes 0 to 3, over and under, RGBA and CMYK pixels, a
// part of the row and the whole; each band a fresh run gives the same bytes.
TEST(EmbossKernel, EqualsCellByCellReference) {
  const ShapeColour hi = Colour(250, 240, 230, 220, 255), lo = Colour(10, 20, 30, 40, 255);
  for (int pb : {4, 5}) {
    const Pic p = Random(23, 17, pb, 6301 + pb);
    for (int angle : {0, 45, 90, 135, 180, 225, 270, 315, 30, 350})
      for (int size : {0, 1, 2, 3})
        for (bool under : {false, true}) {
          const std::string what = "pb " + std::to_string(pb) + " angle " + std::to_string(angle) + " size " +
                                   std::to_string(size) + (under ? " under" : " over");
          const auto want = EmbossReference(p, size, angle, under, hi, lo, 0, p.w - 1, 0, p.h - 1);
          EXPECT_EQ(EmbossRun(p, size, angle, under, hi, lo, 0, p.w - 1, 0, p.h - 1, 0), want) << what;
          EXPECT_EQ(EmbossRun(p, size, angle, under, hi, lo, 0, p.w - 1, 0, p.h - 1, 4), want) << what << " bands";
          EXPECT_EQ(EmbossRun(p, size, angle, under, hi, lo, 0, p.w - 1, 0, p.h - 1, 0, true), want)
              << what << " in place";
          EXPECT_EQ(EmbossRun(p, size, angle, under, hi, lo, 5, 14, 3, 12, 0),
                    EmbossReference(p, size, angle, under, hi, lo, 5, 14, 3, 12))
              << what << " part";
        }
  }
}

// An opaque square: with a 1 x 1 kernel over leaves it and under clears
// it; its flat inside is cleared under and kept over; angle 45 lights the
// lower-right rim (as the picture shows it: low rows, high columns).
TEST(EmbossKernel, OpaqueSquareEdges) {
  Pic p{12, 12, 4, std::vector<uint8_t>(12 * 12 * 4, 0)};
  for (int y = 3; y < 9; y++)
    for (int x = 3; x < 9; x++) {
      uint8_t *px = &p.px[((size_t)y * 12 + x) * 4];
      px[0] = 100, px[1] = 110, px[2] = 120, px[3] = 255;
    }
  const ShapeColour hi = Colour(255, 255, 255, 255, 0), lo = Colour(0, 0, 0, 255, 0);
  EXPECT_EQ(EmbossRun(p, 0, 45, false, hi, lo, 0, 11, 0, 11, 0), p.px);
  EXPECT_EQ(EmbossRun(p, 0, 45, true, hi, lo, 0, 11, 0, 11, 0), std::vector<uint8_t>(p.px.size(), 0));
  const auto under = EmbossRun(p, 1, 45, true, hi, lo, 0, 11, 0, 11, 0);
  auto alpha = [&](int x, int y) { return under[((size_t)y * 12 + x) * 4 + 3]; };
  auto red = [&](int x, int y) { return under[((size_t)y * 12 + x) * 4 + 2]; };
  EXPECT_EQ(alpha(5, 5), 0);  // the flat inside
  // The lower-right corner's outer pixel (row 2 lies below the square) is lit, the upper-left one shaded.
  EXPECT_GT(alpha(9, 2), 0);
  EXPECT_EQ(red(9, 2), 255);
  EXPECT_GT(alpha(2, 9), 0);
  EXPECT_EQ(red(2, 9), 0);
}

TEST(EmbossKernel, WindowTooLargeIsRefused) {
  EmbossWork w;
  const ShapeColour c{};
  EXPECT_EQ(EmbossWorkSetup(w, 32767, 45, true, c, c, 5000, 4), ZE_NOMEM);
  EXPECT_EQ(EmbossWorkSetup(w, 2147483647, 45, true, c, c, 10, 4), ZE_NOMEM);
  EXPECT_EQ(EmbossWorkSetup(w, 2, 45, true, c, c, 10, 4), ZE_OK);
}

// Drops both ways, beyond the image's sides and rows, softness 0 to 2, over
// and under, a part of the row; bands equal one run.
TEST(ShadowKernel, EqualsBoxAverageReference) {
  const ShapeColour grey = Colour(128, 129, 130, 131, 255);
  for (int pb : {4, 5}) {
    const Pic p = Random(21, 15, pb, 6302 + pb);
    const struct {
      int dx, dy;
    } drops[] = {{10, -10}, {0, 0}, {-3, 4}, {2, 1}, {25, 0}, {-25, 0}, {0, 40}, {0, -40}, {20, 3}, {-20, -3}};
    for (const auto &d : drops)
      for (int s : {0, 1, 2})
        for (bool under : {false, true}) {
          const std::string what = "pb " + std::to_string(pb) + " drop " + std::to_string(d.dx) + "," +
                                   std::to_string(d.dy) + " soft " + std::to_string(s) + (under ? " under" : " over");
          const auto want = ShadowReference(p, s, d.dx, d.dy, under, grey, 0, p.w - 1, 0, p.h - 1);
          EXPECT_EQ(ShadowRun(p, s, d.dx, d.dy, under, grey, 0, p.w - 1, 0, p.h - 1, 0), want) << what;
          EXPECT_EQ(ShadowRun(p, s, d.dx, d.dy, under, grey, 0, p.w - 1, 0, p.h - 1, 4), want) << what << " bands";
          EXPECT_EQ(ShadowRun(p, s, d.dx, d.dy, under, grey, 0, p.w - 1, 0, p.h - 1, 0, true), want)
              << what << " in place";
          EXPECT_EQ(ShadowRun(p, s, d.dx, d.dy, under, grey, 4, 13, 2, 11, 0),
                    ShadowReference(p, s, d.dx, d.dy, under, grey, 4, 13, 2, 11))
              << what << " part";
        }
  }
}

TEST(ShadowKernel, SoftnessTooLargeIsRefused) {
  ShadowWork w;
  const ShapeColour c{};
  EXPECT_EQ(ShadowWorkSetup(w, 32767, 10, -10, true, c, 0, 99999, 100000, 4), ZE_NOMEM);
  EXPECT_EQ(ShadowWorkSetup(w, 2147483647, 0, 0, true, c, 0, 9, 10, 4), ZE_NOMEM);
  // The largest drop either way is no size at all.
  EXPECT_EQ(ShadowWorkSetup(w, 2, 32768, -32768, true, c, 0, 9, 10, 4), ZE_OK);
}
