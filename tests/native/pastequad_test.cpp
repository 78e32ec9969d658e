// The turned paste's placing and the row-at-a-time resampling against plain
// references written here: pictures turned by index arithmetic top-down,
// source positions computed in floating point per pixel, and the engine's
// whole-block result.
#include "paint/paste/quad.h"
#include "geometry/resize/resample.h"
#include "core/runtime/results.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Pic {
  int w = 0, h = 0, bpp = 4;
  std::vector<uint8_t> px;
  Pic() = default;
  Pic(int w_, int h_, int bpp_ = 4) : w(w_), h(h_), bpp(bpp_), px((size_t)w_ * h_ * bpp_) {}
  uint8_t *at(int x, int y) { return px.data() + ((size_t)y * w + x) * bpp; }
  const uint8_t *at(int x, int y) const { return px.data() + ((size_t)y * w + x) * bpp; }
  const uint8_t *row(int y) const { return at(0, y); }
};

Pic Random(int w, int h, int bpp, unsigned seed) {
  Pic p(w, h, bpp);
  std::mt19937 rng(seed);
  for (auto &v : p.px) v = (uint8_t)rng();
  if (bpp == 4)
    for (int i = 3; i < (int)p.px.size(); i += 4) p.px[(size_t)i] = 255;
  return p;
}

// A picture placed on a target of tw x th through the rasteriser, in strips
// of stripRows rows; pixels not written stay 0 and `written` says which were.
struct Placed {
  Pic pic;
  std::vector<uint8_t> written;
};
// How the strips take their rows: every row as it comes; or only the rows
// each needs (from three before), as a paste's strips run, in groups of
// rows placed together, or (a paste that only moves pixels) as blocks of
// rows whose pixels are moved, the columns the strip takes alone.
enum class Runs { kEveryRow, kGroups, kMovedBlocks };
Placed Place(const Pic &src, const int32_t c[4][2], int tw, int th, int quality, bool fade, int stripRows = 0,
             Runs runs = Runs::kEveryRow, int group = 1) {
  Placed out{Pic(tw, th, src.bpp), std::vector<uint8_t>((size_t)tw * th, 0)};
  PasteQuad q;
  EXPECT_EQ(PasteQuadInit(&q, c, src.w, src.h, quality, src.bpp, fade, ResampleWeights(75)), ZE_OK);
  if (runs == Runs::kGroups) EXPECT_EQ(PasteQuadGroup(&q, group), ZE_OK);
  if (runs == Runs::kMovedBlocks) EXPECT_TRUE(PasteQuadMovesPixels(q));
  if (stripRows <= 0) stripRows = th;
  for (int top = 0; top < th; top += stripRows) {
    const int bottom = std::min(th - 1, top + stripRows - 1), rows = bottom - top + 1;
    std::vector<uint8_t> pixels((size_t)tw * rows * src.bpp, 0);
    std::vector<int32_t> first((size_t)rows, tw), last((size_t)rows, -1);
    PasteStrip s{{0, top, tw - 1, bottom}, pixels.data(), first.data(), last.data()};
    int j0 = 0, j1 = -1;
    PasteQuadRows(q, s.box, &j0, &j1);
    const int from = runs == Runs::kEveryRow ? 0 : std::max(0, j0 - 3);
    const int end = runs == Runs::kEveryRow ? src.h : std::min(j1 + 1, src.h);
    if (runs == Runs::kMovedBlocks) {
      int c0 = 0, c1 = -1;
      PasteQuadColumns(q, s.box, &c0, &c1);
      const size_t bytes = (size_t)(c1 - c0 + 1) * src.bpp;
      for (int j = from; j < end && c0 <= c1; j += group) {
        const int n = std::min(group, end - j);
        std::vector<uint8_t> block(bytes * n + 4);
        for (int k = 0; k < n; k++) memcpy(&block[bytes * k], src.at(c0, j + k), bytes);
        PasteQuadMoveRows(q, &s, j, n, block.data(), bytes, c0, c1);
      }
    } else {
      PasteQuadBegin(&q);
      for (int j = from; j < end; j++) PasteQuadRow(&q, &s, j, src.row(j));
      if (end == src.h)
        PasteQuadEnd(&q, &s);
      else
        PasteQuadFlush(&q, &s);
    }
    for (int y = 0; y < rows; y++)
      for (int x = first[(size_t)y]; x <= last[(size_t)y]; x++) {
        memcpy(out.pic.at(x, top + y), pixels.data() + ((size_t)y * tw + x) * src.bpp, (size_t)src.bpp);
        out.written[(size_t)(top + y) * tw + x] = 1;
      }
  }
  return out;
}

// The picture turned clockwise by quarter turns, built top-down.
Pic Turned(const Pic &s, int quarters) {
  const bool swap = quarters % 2 == 1;
  Pic t(swap ? s.h : s.w, swap ? s.w : s.h, s.bpp);
  for (int y = 0; y < t.h; y++)
    for (int x = 0; x < t.w; x++) {
      int sx = x, sy = y;
      if (quarters == 1) sx = y, sy = s.h - 1 - x;
      if (quarters == 2) sx = s.w - 1 - x, sy = s.h - 1 - y;
      if (quarters == 3) sx = s.w - 1 - y, sy = x;
      memcpy(t.at(x, y), s.at(sx, sy), (size_t)s.bpp);
    }
  return t;
}

TEST(PasteQuad, CornersOfARectangleTurnedAndPlaced) {
  struct Case {
    int w, h, angle, x, y;
    int32_t c[4][2];
  };
  const Case cases[] = {
      {100, 50, 0, 10, 20, {{10, 20}, {10, 69}, {109, 69}, {109, 20}}},
      // Clockwise: the top-left pixel lands top-right, the top edge runs down.
      {100, 50, 900, 0, 0, {{49, 0}, {0, 0}, {0, 99}, {49, 99}}},
      {100, 50, -900, 0, 0, {{0, 99}, {49, 99}, {49, 0}, {0, 0}}},
      {7, 4, 1800, 3, 1, {{9, 4}, {9, 1}, {3, 1}, {3, 4}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.angle);
    int32_t c[4][2];
    QuadBox b;
    CalcTransformedCorners(k.w, k.h, k.angle, 1, 1, k.x, k.y, &b, c);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(c[i][0], k.c[i][0]) << i;
      EXPECT_EQ(c[i][1], k.c[i][1]) << i;
    }
    EXPECT_EQ(b.left, k.x);
    EXPECT_EQ(b.top, k.y);
    int32_t tw, th;
    PasteTargetSize(&tw, &th, c);
    EXPECT_EQ(tw, k.w);
    EXPECT_EQ(th, k.h);
  }
  // A turned rectangle keeps its size within a pixel.
  int32_t c[4][2];
  CalcTransformedCorners(200, 120, 300, 1, 1, 0, 0, nullptr, c);
  int32_t tw, th;
  PasteTargetSize(&tw, &th, c);
  EXPECT_NEAR(tw, 200, 1);
  EXPECT_NEAR(th, 120, 1);
}

// Quarter turns map every pixel exactly, at each quality (the interpolating
// ones sample at phase 0), in one strip or many; a mirror is the corners
// swapped.
TEST(PasteQuad, QuarterTurnsAndMirrorsAreExact) {
  const Pic src = Random(13, 7, 4, 5);
  for (int quarters = 0; quarters < 4; quarters++)
    for (int quality = 1; quality <= 2; quality++)
      for (int strip : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "quarter " << quarters << " quality " << quality << " strip " << strip);
        int32_t c[4][2];
        QuadBox b;
        CalcTransformedCorners(src.w, src.h, quarters * 900, 1, 1, 0, 0, &b, c);
        const Pic want = Turned(src, quarters);
        ASSERT_EQ(b.right + 1, want.w);
        ASSERT_EQ(b.bottom + 1, want.h);
        const Placed got = Place(src, c, want.w, want.h, quality, false, strip);
        EXPECT_EQ(got.pic.px, want.px);
        EXPECT_EQ(std::count(got.written.begin(), got.written.end(), 0), 0);
      }
  // Mirror: corners 0 and 3, 1 and 2 change places.
  int32_t c[4][2];
  CalcTransformedCorners(src.w, src.h, 0, 1, 1, 0, 0, nullptr, c);
  std::swap(c[0][0], c[3][0]), std::swap(c[0][1], c[3][1]), std::swap(c[1][0], c[2][0]), std::swap(c[1][1], c[2][1]);
  Pic mirrored(src.w, src.h);
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++) memcpy(mirrored.at(x, y), src.at(src.w - 1 - x, y), 4);
  EXPECT_EQ(Place(src, c, src.w, src.h, 1, false).pic.px, mirrored.px);
}

// Strips that read only the rows they need, placed in groups of rows, and
// pastes that only move pixels laid in blocks of rows give the pixels of
// every row placed as it comes: random sizes, angles (right ones mirrored
// too), skews, qualities, pixel sizes, strips, groups and blocks.
TEST(PasteQuad, GroupsOfRowsAndMovedBlocksGiveTheRowsPixels) {
  std::mt19937 rng(23);
  const int angles[] = {0, 300, -450, 1234, 2900, 900, 1800, 2700, -900}, sizes[] = {1, 3, 4};
  for (int n = 0; n < 160; n++) {
    const int w = 1 + (int)(rng() % 37), h = 1 + (int)(rng() % 29), bpp = sizes[rng() % 3];
    const int angle = angles[rng() % std::size(angles)], right = PasteAngle(angle) % 900 == 0;
    const int skew = right || rng() % 2 ? 0 : (int)(rng() % 500) - 250;
    const bool mirror = right && rng() % 2, fade = rng() % 2;
    const int quality = 1 + (int)(rng() % (right ? 2 : 3)), stripRows = 1 + (int)(rng() % 23);
    const int group = 1 + (int)(rng() % 70);
    SCOPED_TRACE(testing::Message() << w << "x" << h << " bpp " << bpp << " angle " << angle << " skew " << skew
                                    << (mirror ? " mirrored" : "") << " quality " << quality << " fade " << fade
                                    << " strips " << stripRows << " group " << group);
    const Pic src = Random(w, h, bpp, (unsigned)n);
    int32_t c[4][2];
    PasteCorners(w, h, angle, skew, 0, 0, c);
    if (mirror) std::swap(c[0], c[3]), std::swap(c[1], c[2]);
    const QuadBox b = QuadBounds(c);
    const Placed want = Place(src, c, b.right + 1, b.bottom + 1, quality, fade);
    const Placed got = Place(src, c, b.right + 1, b.bottom + 1, quality, fade, stripRows, Runs::kGroups, group);
    EXPECT_EQ(got.pic.px, want.pic.px);
    EXPECT_EQ(got.written, want.written);
    if (!right || angle == 0) continue;
    const Placed moved = Place(src, c, b.right + 1, b.bottom + 1, quality, fade, stripRows, Runs::kMovedBlocks, group);
    EXPECT_EQ(moved.pic.px, want.pic.px);
    EXPECT_EQ(moved.written, want.written);
  }
}

// At any angle and skew each target pixel is made once, from the source
// pixel under its centre, whatever the strips; interpolation agrees with
// the bilinear of the same position; fading edges reach half a pixel
// further with falling alpha.
TEST(PasteQuad, AnyAngleAndSkewCoversTheQuadWithoutGaps) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; round++) {
    const int w = 1 + (int)(rng() % 40), h = 1 + (int)(rng() % 30);
    const Pic src = Random(w, h, 4, (unsigned)round);
    // Corners of a parallelogram: an angle, a skew, a place.
    const double a = (rng() % 3600) * 3.14159265358979 / 1800, sk = ((int)(rng() % 1200) - 600) * 0.001;
    const double ox = 40, oy = 40;
    auto at = [&](double x, double y, int32_t *out) {
      const double sx = x + sk * y;
      out[0] = (int32_t)std::lround(ox + sx * std::cos(a) - y * std::sin(a));
      out[1] = (int32_t)std::lround(oy + sx * std::sin(a) + y * std::cos(a));
    };
    int32_t c[4][2];
    at(0, 0, c[0]), at(0, h - 1, c[1]), at(w - 1, h - 1, c[2]), at(w - 1, 0, c[3]);
    PasteQuad q;
    if (PasteQuadInit(&q, c, w, h, 1, 4, false, nullptr) != ZE_OK) continue;  // flat: nothing to place
    SCOPED_TRACE(testing::Message() << "round " << round << " " << w << "x" << h);
    const Placed one = Place(src, c, 100, 100, 1, false);
    const Placed strips = Place(src, c, 100, 100, 1, false, 1 + (int)(rng() % 9));
    EXPECT_EQ(one.pic.px, strips.pic.px);
    EXPECT_EQ(one.written, strips.written);
    // The reference: each target centre mapped back in floating point.
    const double dux = w > 1 ? (c[3][0] - c[0][0]) / (double)(w - 1) : 0,
                 duy = w > 1 ? (c[3][1] - c[0][1]) / (double)(w - 1) : 0;
    const double dvx = h > 1 ? (c[1][0] - c[0][0]) / (double)(h - 1) : 0,
                 dvy = h > 1 ? (c[1][1] - c[0][1]) / (double)(h - 1) : 0;
    const double det = dux * dvy - duy * dvx;
    if (w < 2 || h < 2 || std::fabs(det) < 1e-9) continue;
    int mismatches = 0, made = 0;
    for (int Y = 0; Y < 100; Y++)
      for (int X = 0; X < 100; X++) {
        const double px = X - c[0][0], py = Y - c[0][1];
        const double u = (dvy * px - dvx * py) / det, v = (-duy * px + dux * py) / det;
        const double fu = u + 0.5 - std::floor(u + 0.5), fv = v + 0.5 - std::floor(v + 0.5);
        if (fu < 1e-6 || fu > 1 - 1e-6 || fv < 1e-6 || fv > 1 - 1e-6) continue;  // on a boundary: either side
        const bool inside = u >= -0.5 && u < w - 0.5 && v >= -0.5 && v < h - 0.5;
        EXPECT_EQ(one.written[(size_t)Y * 100 + X] != 0, inside) << X << "," << Y;
        if (!inside) continue;
        made++;
        if (memcmp(one.pic.at(X, Y), src.at((int)std::floor(u + 0.5), (int)std::floor(v + 0.5)), 4) != 0) mismatches++;
      }
    EXPECT_EQ(mismatches, 0) << "of " << made;
    // Bilinear, fading: the same pixels and up to half a pixel more, the new
    // ones less than opaque; strips agree.
    const Placed soft = Place(src, c, 100, 100, 2, true), softStrips = Place(src, c, 100, 100, 2, true, 4);
    EXPECT_EQ(soft.pic.px, softStrips.pic.px);
    for (size_t i = 0; i < one.written.size(); i++) {
      if (one.written[i]) EXPECT_TRUE(soft.written[i]) << i;
      if (soft.written[i] && !one.written[i]) EXPECT_LT(soft.pic.px[i * 4 + 3], 255) << i;
    }
    const Placed cubic = Place(src, c, 100, 100, 3, true), cubicStrips = Place(src, c, 100, 100, 3, true, 5);
    EXPECT_EQ(cubic.pic.px, cubicStrips.pic.px);
    EXPECT_EQ(cubic.written, soft.written);
    // The spans a paste's work is shared out by: each row's pixels written,
    // to a pixel, sharp and fading.
    PasteQuad fading;
    ASSERT_EQ(PasteQuadInit(&fading, c, w, h, 2, 4, true, nullptr), ZE_OK);
    for (const auto &[quad, placed] : {std::pair<const PasteQuad *, const Placed *>{&q, &one}, {&fading, &soft}})
      for (int Y = 0; Y < 100; Y++) {
        int first = 100, last = -1, s0 = 0, s1 = -1;
        for (int X = 0; X < 100; X++)
          if (placed->written[(size_t)Y * 100 + X]) first = std::min(first, X), last = X;
        PasteQuadSpan(*quad, Y, 0, 99, &s0, &s1);
        if (first > last) {
          EXPECT_LE(s1 - s0, 1) << "row " << Y;
        } else {
          EXPECT_NEAR(s0, first, 1) << "row " << Y;
          EXPECT_NEAR(s1, last, 1) << "row " << Y;
        }
      }
  }
}

// The tiles a turned paste's bands take: they cover the box once, and each
// holds the covered pixels of the others to within a row and a column of
// them (a turned picture's empty corners are not counted as work).
TEST(PasteQuad, TilesCoverTheBoxOnceAndShareTheCoveredPixels) {
  struct Case {
    int angle, skew, down, across;
  };
  const Case cases[] = {{300, 0, 3, 2},    {300, 0, 2, 3}, {450, 0, 6, 1},
                        {1350, 200, 2, 4}, {0, 0, 4, 2},   {900, 0, 1, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " skew " << c.skew << ", " << c.down << " x "
                                    << c.across);
    int32_t corners[4][2];
    PasteCorners(420, 260, c.angle, c.skew, 0, 0, corners);
    PasteQuad q;
    ASSERT_EQ(PasteQuadInit(&q, corners, 420, 260, 2, 4, true, nullptr), ZE_OK);
    const QuadBox box = QuadBounds(corners);
    const int width = box.right - box.left + 1, height = box.bottom - box.top + 1;
    const std::vector<QuadBox> tiles = PasteQuadTiles(q, box, c.down, c.across);
    ASSERT_EQ(tiles.size(), (size_t)(c.down * c.across));
    std::vector<int> times((size_t)width * height, 0);
    std::vector<int64_t> covered(tiles.size(), 0);
    int64_t total = 0;
    for (size_t i = 0; i < tiles.size(); i++) {
      const QuadBox &t = tiles[i];
      ASSERT_TRUE(t.left <= t.right && t.top <= t.bottom) << "tile " << i;
      for (int y = t.top; y <= t.bottom; y++) {
        int first = 0, last = -1;
        PasteQuadSpan(q, y, t.left, t.right, &first, &last);
        covered[i] += std::max(0, last - first + 1);
        for (int x = t.left; x <= t.right; x++) times[(size_t)(y - box.top) * width + (x - box.left)]++;
      }
      total += covered[i];
    }
    EXPECT_TRUE(std::all_of(times.begin(), times.end(), [](int n) { return n == 1; }));
    const double share = (double)total / (double)tiles.size();
    for (size_t i = 0; i < tiles.size(); i++) EXPECT_NEAR((double)covered[i], share, width + height) << "tile " << i;
  }
}

TEST(PasteQuad, SamplersAtPhaseZeroAndBetween) {
  const uint8_t up[] = {10, 20, 30, 40, 50, 60, 70, 80, 90}, down[] = {110, 120, 130, 140, 150, 160, 170, 180, 190};
  uint8_t out[3];
  SampleBilinear(out, up, down, 1 << 16, 0, 3);  // pixel 1 exactly
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{40, 50, 60}));
  SampleBilinear(out, up, down, (1 << 16) + (1 << 15), 128, 3);  // the mean of four
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{105, 115, 125}));
  // The cubic of a flat patch is flat at every phase; of a ramp, the ramp.
  const uint16_t *w = ResampleWeights(75);
  std::vector<uint8_t> flat(8, 90), ramp{0, 10, 20, 30, 40, 50, 60, 70};
  const uint8_t *rows[4] = {flat.data(), flat.data(), flat.data(), flat.data()};
  const uint8_t *ramps[4] = {ramp.data(), ramp.data(), ramp.data(), ramp.data()};
  for (int f = 0; f < 256; f += 17) {
    uint8_t v;
    SampleCubic(&v, rows, (3 << 16) + (f << 8), f, w, 1);
    EXPECT_EQ(v, 90) << f;
    SampleCubic(&v, ramps, (3 << 16) + (f << 8), 0, w, 1);
    EXPECT_NEAR(v, 30 + 10 * f / 256.0, 2) << f;
  }
}

TEST(PasteQuad, PaddingCopiesEdgesOrFillsAndSetsAlpha) {
  std::vector<uint8_t> row(4 * 6, 0);
  uint8_t *p = row.data() + 8;  // two pixels of margin, then 2 pixels
  const uint8_t a[] = {1, 2, 3, 200, 4, 5, 6, 210};
  memcpy(p, a, 8);
  PadRowEdges(p, 2, 2, 4, 0, false, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 8), (std::vector<uint8_t>{1, 2, 3, 0, 1, 2, 3, 0}));
  EXPECT_EQ(std::vector<uint8_t>(row.begin() + 16, row.end()), (std::vector<uint8_t>{4, 5, 6, 0, 4, 5, 6, 0}));
  EXPECT_EQ(std::vector<uint8_t>(p, p + 8), std::vector<uint8_t>(a, a + 8));
  const uint8_t fill[] = {9, 8, 7, 255};
  PadRowEdges(p, 2, 2, 4, 255, true, fill);
  for (int i = 0; i < 6; i++) EXPECT_EQ(memcmp(row.data() + 4 * i, fill, 4), 0) << i;
}

// ---- the engine a row at a time

struct Stream {
  const Pic *src;
  Pic *dst;
  std::vector<int> reads;
  int stopAfter = -1;
};
int ReadRow(void *ctx, int y, const uint8_t **row) {
  Stream *s = (Stream *)ctx;
  if (!s->reads.empty() && y < s->reads.back()) return ZE_UNSUPPORTED;  // never backwards
  s->reads.push_back(y);
  *row = s->src->row(y);
  return ZE_OK;
}
int PutRow(void *ctx, int t, const uint8_t *row) {
  Stream *s = (Stream *)ctx;
  memcpy(s->dst->at(0, t), row, (size_t)s->dst->w * s->dst->bpp);
  return t == s->stopAfter ? 1 : ZE_OK;
}
Pic Streamed(int kind, const Pic &src, int w, int h, Stream *st = nullptr) {
  Pic out(w, h, src.bpp);
  Stream local{&src, &out, {}, -1};
  Stream &s = st ? *st : local;
  s.src = &src, s.dst = &out;
  EXPECT_EQ(ResampleRows(kind, ResampleSize{src.w, src.h}, ResampleSize{w, h}, src.bpp, ResampleWeights(75),
                         ResampleStream{ReadRow, &s, PutRow, &s}),
            ZE_OK);
  return out;
}

// Nearest takes the pixel under each target centre: a whole enlargement
// repeats pixels, a halving keeps the second of each pair.
TEST(ResampleRows, NearestTakesThePixelUnderEachCentre) {
  const Pic src = Random(9, 6, 3, 1);
  const int sizes[][2] = {{18, 12}, {4, 3}, {27, 4}, {1, 1}, {9, 6}, {13, 17}};
  for (const auto &sz : sizes) {
    SCOPED_TRACE(testing::Message() << sz[0] << "x" << sz[1]);
    const Pic got = Streamed(RESAMPLE_NEAREST, src, sz[0], sz[1]);
    for (int y = 0; y < sz[1]; y++)
      for (int x = 0; x < sz[0]; x++) {
        const int sx = (int)std::floor((x + 0.5) * src.w / sz[0]), sy = (int)std::floor((y + 0.5) * src.h / sz[1]);
        ASSERT_EQ(memcmp(got.at(x, y), src.at(sx, sy), 3), 0) << x << "," << y;
      }
  }
  EXPECT_EQ(NearestSource(0, 10, 5), 1);
  EXPECT_EQ(NearestSource(0, 5, 10), 0);
  EXPECT_EQ(NearestSource(1, 5, 10), 0);
}

// Cubic a row at a time is the engine's block result byte for byte; linear
// follows a plain bilinear of the same positions within a level or two;
// rows are read forward only; a writer that has enough stops the run.
TEST(ResampleRows, CubicIsTheBlockResultAndLinearFollowsItsReference) {
  const Pic src = Random(23, 17, 4, 3);
  const int sizes[][2] = {{50, 40}, {11, 7}, {60, 9}, {8, 35}, {23, 17}};
  for (const auto &sz : sizes) {
    SCOPED_TRACE(testing::Message() << sz[0] << "x" << sz[1]);
    Pic block(sz[0], sz[1], 4);
    ASSERT_EQ(
        ResampleBlock(75, ResampleSize{src.w, src.h}, src.px.data(), ResampleSize{sz[0], sz[1]}, block.px.data(), 4, 1),
        ZE_OK);
    EXPECT_EQ(Streamed(RESAMPLE_CUBIC, src, sz[0], sz[1]).px, block.px);
  }
  // Smooth content, enlarged: across, each source pixel makes 2 or 3 target
  // pixels (the fraction's carry) blending toward the next; down, target row
  // t lies at source row t / scale.
  Pic smooth(20, 15, 1);
  for (int y = 0; y < 15; y++)
    for (int x = 0; x < 20; x++) *smooth.at(x, y) = (uint8_t)(120 + 100 * std::sin(x * 0.3) * std::cos(y * 0.4));
  const Pic up = Streamed(RESAMPLE_LINEAR, smooth, 50, 45);
  std::vector<double> across;
  for (int x = 0, q = 0; x < 20; x++) {
    q += 128;
    int n = 2;
    if (q > 256) q -= 256, n++;
    if (x == 19) n = 50 - (int)across.size();
    for (int k = 0; k < n; k++) across.push_back(x + (double)k / n);
  }
  int worst = 0;
  for (int y = 0; y < 45; y++)
    for (int x = 0; x < 50; x++) {
      const double sx = std::min(across[(size_t)x], 19.0), sy = std::min(y * 15.0 / 45, 14.0);
      const int x0 = (int)sx, y0 = (int)sy, x1 = std::min(x0 + 1, 19), y1 = std::min(y0 + 1, 14);
      const double fx = sx - x0, fy = sy - y0;
      const double v = (*smooth.at(x0, y0) * (1 - fx) + *smooth.at(x1, y0) * fx) * (1 - fy) +
                       (*smooth.at(x0, y1) * (1 - fx) + *smooth.at(x1, y1) * fx) * fy;
      worst = std::max(worst, (int)std::lround(std::fabs(v - *up.at(x, y))));
    }
  EXPECT_LE(worst, 1);
  // Halving across by area: the mean of each pair.
  const Pic quarter = Streamed(RESAMPLE_LINEAR, smooth, 10, 15);
  for (int y = 0; y < 15; y++)
    for (int x = 0; x < 10; x++)
      EXPECT_NEAR(*quarter.at(x, y), (*smooth.at(2 * x, y) + *smooth.at(2 * x + 1, y)) / 2.0, 1) << x << "," << y;
  Stream st{};
  st.stopAfter = 4;
  Streamed(RESAMPLE_LINEAR, smooth, 50, 45, &st);
  EXPECT_LE(st.reads.back(), 4);
}

// Bands of target rows, each run alone from its own reader (forward only
// within the band), give the rows of the whole run byte for byte at every
// kind, enlarging, reducing and one to one, in 1 to 8 bands.
TEST(ResampleRows, BandsOfRowsGiveTheWholeRunsBytes) {
  const Pic src = Random(37, 29, 4, 11);
  const int sizes[][2] = {{90, 71}, {13, 9}, {37, 29}, {50, 12}, {8, 60}, {37, 3}};
  for (int kind = RESAMPLE_NEAREST; kind <= RESAMPLE_CUBIC; kind++)
    for (const auto &sz : sizes) {
      const Pic whole = Streamed(kind, src, sz[0], sz[1]);
      for (int bands = 1; bands <= 8; bands++) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " " << sz[0] << "x" << sz[1] << " bands " << bands);
        Pic out(sz[0], sz[1], 4);
        for (int b = 0; b < bands; b++) {
          Stream s{&src, &out, {}, -1};
          ASSERT_EQ(
              ResampleRowRange(kind, ResampleSize{src.w, src.h}, ResampleSize{sz[0], sz[1]}, 4, ResampleWeights(75),
                               ResampleStream{ReadRow, &s, PutRow, &s}, sz[1] * b / bands, sz[1] * (b + 1) / bands),
              ZE_OK);
        }
        EXPECT_EQ(out.px, whole.px);
      }
    }
}

// Any sizes, from a thousandth to a thousand times, at each kind and pixel
// size: every target row comes once, in order, and nothing is read or
// written outside the rows (the sanitizer watches).
TEST(ResampleRows, AnySizesStayInsideTheirRows) {
  std::mt19937 rng(7);
  for (int round = 0; round < 120; round++) {
    const int bpp = 1 + (int)(rng() % 5), kind = 1 + (int)(rng() % 3);
    const bool big = rng() % 2;
    const int sw = big ? 1 + (int)(rng() % 3000) : 1 + (int)(rng() % 4), sh = 1 + (int)(rng() % 5);
    const int dw = big ? 1 + (int)(rng() % 4) : 1 + (int)(rng() % 3000), dh = 1 + (int)(rng() % 40);
    SCOPED_TRACE(testing::Message() << kind << ": " << sw << "x" << sh << " to " << dw << "x" << dh << " bpp " << bpp);
    const Pic src = Random(sw, sh, bpp, (unsigned)round);
    Pic out(dw, dh, bpp);
    std::vector<int> rows;
    struct Io {
      const Pic *src;
      std::vector<int> *rows;
    } io{&src, &rows};
    auto read = [](void *ctx, int y, const uint8_t **row) -> int {
      Io *o = (Io *)ctx;
      if (y < 0 || y >= o->src->h) return ZE_UNSUPPORTED;
      // A row of its own, exactly as long as the source's, so that a read
      // past its end is seen.
      static thread_local std::vector<uint8_t> copy;
      copy.assign(o->src->row(y), o->src->row(y) + (size_t)o->src->w * o->src->bpp);
      *row = copy.data();
      return ZE_OK;
    };
    auto put = [](void *ctx, int t, const uint8_t *) -> int {
      ((Io *)ctx)->rows->push_back(t);
      return ZE_OK;
    };
    ASSERT_EQ(ResampleRows(kind, ResampleSize{sw, sh}, ResampleSize{dw, dh}, bpp, ResampleWeights(75),
                           ResampleStream{read, &io, put, &io}),
              ZE_OK);
    ASSERT_EQ((int)rows.size(), dh);
    for (int t = 0; t < dh; t++) EXPECT_EQ(rows[(size_t)t], t);
  }
}

}  // namespace
