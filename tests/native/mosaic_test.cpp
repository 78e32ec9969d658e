// Mosaic against references written over pictures held top row first, as
// the picture shows them: the grid's anchor corner, Align's placing and its
// partial cell row, the triangle's apex and the turn's sense; runs split into
// bands equal to one run; hostile sizes refused.
#include "effects/shape/mosaic.h"
#include "core/runtime/results.h"
#include "tests/support/samebytes.h"
#include "tests/native/toppic.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

// Rows and columns beyond the picture come from the nearest inside.
int Fetch(void *context, uint8_t *dest, int x0, int x1, int s) {
  const Pic &p = *(const Pic *)context;
  EXPECT_TRUE(x0 >= 0 && x1 < p.w) << "columns " << x0 << ".." << x1;
  memcpy(dest, p.at(x0, std::clamp(s, 0, p.h - 1)), (size_t)(x1 - x0 + 1) * p.pb);
  return ZE_OK;
}

// A fixed table of 8192 numbers, read at the stream's position.
int TableRandom(void *, int *position, int n, int sign) {
  if (*position < 0 || *position >= 8192) *position = 0;
  uint32_t v = (uint32_t)(*position)++ * 2654435761u;
  v ^= v >> 15;
  const uint16_t value = (uint16_t)v;
  if (n <= 0) return value;
  return sign ? (int)(value % (2 * (unsigned)n)) - n : value % n;
}

MosaicParams Defaults() {
  MosaicParams p{};
  p.shape = MOSAIC_RECTANGLE;
  p.width = p.height = 10;
  p.sizeMin = 95, p.sizeMax = 105;
  p.angleMin = -30, p.angleMax = 30;
  p.border[0] = p.border[1] = 20;
  p.positionRange = p.shapeRange = 1;
  p.background = MOSAIC_CANVAS;
  return p;
}

const uint8_t kCanvas[5] = {7, 8, 9, 10, 11};

// The whole picture through the kernel as the engine runs it (image rows
// upward, so screen rows from the bottom), a fresh work record for each of
// `bands` parts; the result top row first.
Pic Apply(const Pic &p, const MosaicParams &params, int bands = 1) {
  Pic out = p;
  MosaicWork w;
  const int per = (p.h + bands - 1) / bands;
  for (int y = 0; y < p.h; y++) {
    if (y % per == 0) {
      EXPECT_EQ(MosaicSetup(w, params, p.w, p.pb, kCanvas, TableRandom, nullptr), ZE_OK);
      MosaicAlignTo(w, 0, p.h - 1);
    }
    const int s = p.h - 1 - y;
    EXPECT_EQ(MosaicComputeRow(w, s, 0, p.w - 1, 0, p.w - 1, out.at(0, s), Fetch, (void *)&p), ZE_OK);
  }
  return out;
}

// 10 x 10 rectangles, cells every stepX pixels across and stepY down (12
// with 20 percent borders), each tile taking (left, top) to (left + 9,
// top + 9) the colour at (cx, cy), or with fill the picture under it; later
// tiles over earlier ones.
Pic Rectangles(const Pic &p, int firstLeft, int firstTop, int cxOffset, int cyOffset, int lastTop, int lastRight,
               int stepX = 12, int stepY = 12, bool fill = false) {
  Pic want = p;
  for (int s = 0; s < p.h; s++)
    for (int x = 0; x < p.w; x++) {
      uint8_t *o = want.at(x, s);
      memcpy(o, kCanvas, (size_t)p.pb);
      o[p.pb - 1] = 0;
      for (int top = firstTop; top <= lastTop; top += stepY)
        for (int left = firstLeft; left + 9 <= lastRight || (lastRight < 0 && left < p.w); left += stepX) {
          if (x < left || x > left + 9 || s < top || s > top + 9) continue;
          const uint8_t *c =
              fill ? p.at(x, s) : p.at(std::clamp(left + cxOffset, 0, p.w - 1), std::clamp(top + cyOffset, 0, p.h - 1));
          memcpy(o, c, (size_t)p.pb);
          o[p.pb - 1] = 255;
        }
    }
  return want;
}

TEST(Mosaic, GridAnchorsAtTheTopLeftAsSeen) {
  // 29 rows, not a multiple of the step: a grid counted from the bottom
  // would put every tile elsewhere.
  for (int pb : {4, 5}) {
    const Pic p = NoisePic(31, 29, pb, 3);
    // Cell centres at multiples of 12 from the top-left corner, tiles from
    // 5 left and 4 above the centre.
    ExpectSameBytes(Apply(p, Defaults()).px, Rectangles(p, -5, -4, 5, 4, 28, -1).px, p.w, pb, "grid");
  }
}

TEST(Mosaic, AlignStartsAtTheAreaAndLeavesThePartialRowBare) {
  MosaicParams q = Defaults();
  q.flags = MZ_ALIGN;
  const Pic p = NoisePic(31, 29, 4, 5);
  // The first tile B / 2 + 1 in from the left, 3 rows down; a cell row whose
  // band of 15 rows would pass the last row (from row 24) gets no tiles, nor
  // a tile that would cross the right edge.
  ExpectSameBytes(Apply(p, q).px, Rectangles(p, 2, 3, 5, 4, 15, 30).px, p.w, 4, "align");
}

// Borders as the dialog allows them: -99 percent across steps one pixel, so
// each tile covers all but the first column of the one before; -50 down lets
// cell rows overlap by half a tile; fill with image shows the picture under
// each tile, in 4- and 5-byte pixels alike.
TEST(Mosaic, NegativeBordersOverlapAndFillShowsThePicture) {
  for (int pb : {4, 5}) {
    const Pic p = NoisePic(31, 29, pb, 13);
    const struct {
      const char *name;
      int borderX, borderY, flags, stepX, stepY;
    } cases[] = {
        {"-99 across", -99, 20, 0, 1, 12},
        {"-50 down", 20, -50, 0, 12, 5},
        {"both", -99, -50, 0, 1, 5},
        {"fill", 20, 20, MZ_FILLIMAGE, 12, 12},
    };
    for (const auto &c : cases) {
      MosaicParams q = Defaults();
      q.border[0] = c.borderX, q.border[1] = c.borderY, q.flags = c.flags;
      ExpectSameBytes(Apply(p, q).px,
                      Rectangles(p, -5, -4, 5, 4, 28, -1, c.stepX, c.stepY, (c.flags & MZ_FILLIMAGE) != 0).px, p.w, pb,
                      std::string(c.name) + (pb == 5 ? " CMYK" : ""));
    }
  }
}

// Fill with image near the band's edge: triangles turned 45 degrees stand
// taller than their band of 9 rows and overlap the cell rows above and
// below; every tile pixel shows the picture under it (the canvas colour
// where it reaches beyond its band is cut off with the band), and between
// the tiles the canvas shows with alpha 0.
TEST(Mosaic, FilledTilesTallerThanTheirBandShowThePictureUnderThem) {
  for (int pb : {4, 5}) {
    const Pic p = NoisePic(37, 31, pb, 17);
    MosaicParams q = Defaults();
    q.shape = MOSAIC_TRIANGLE, q.width = q.height = 9, q.angle = 45, q.flags = MZ_FILLIMAGE;
    q.border[0] = q.border[1] = 0;
    const Pic out = Apply(p, q);
    int picture = 0, wrong = 0;
    for (int s = 0; s < p.h; s++)
      for (int x = 0; x < p.w; x++) {
        const uint8_t *o = out.at(x, s);
        const int alpha = o[pb - 1];
        if (alpha == 255 && memcmp(o, p.at(x, s), (size_t)pb - 1) == 0)
          picture++;
        else if (!(alpha == 0 && memcmp(o, kCanvas, (size_t)pb - 1) == 0) && wrong++ < 3)
          ADD_FAILURE() << pb << " bytes: pixel " << x << "," << s << " is neither the picture nor the canvas";
      }
    EXPECT_EQ(wrong, 0) << pb;
    EXPECT_GT(picture, p.w * p.h / 3) << pb;
  }
}

TEST(Mosaic, TriangleApexDownAndPositiveAnglesTurnClockwise) {
  MosaicWork w;
  MosaicParams q = Defaults();
  q.shape = MOSAIC_TRIANGLE;
  q.width = q.height = 9;
  ASSERT_EQ(MosaicSetup(w, q, 20, 4, kCanvas, TableRandom, nullptr), ZE_OK);
  auto count = [](const TileMask &m, bool row, int i) {
    int n = 0;
    for (int k = 0; k < (row ? m.width : m.height); k++)
      n += (row ? m.cover[(size_t)i * m.width + k] : m.cover[(size_t)k * m.width + i]) != 0;
    return n;
  };
  TileMask m;
  int position = 0;
  ASSERT_EQ(MakeMosaicTile(w, q, false, &position, m), ZE_OK);
  ASSERT_EQ(m.width, 9);
  ASSERT_EQ(m.height, 9);
  EXPECT_EQ(count(m, true, 0), 9);  // the flat side on top
  EXPECT_LE(count(m, true, 8), 2);  // the apex below
  // Turned 90 degrees clockwise the apex points left (the left half holds
  // far less); odd rows' further 180 degrees point it right.
  auto halves = [&](const TileMask &t) {
    int left = 0, right = 0;
    for (int x = 0; x < t.width / 2; x++) left += count(t, false, x), right += count(t, false, t.width - 1 - x);
    return std::make_pair(left, right);
  };
  q.angle = 90;
  ASSERT_EQ(MakeMosaicTile(w, q, false, &position, m), ZE_OK);
  EXPECT_LE(count(m, false, 0), 2);
  EXPECT_LT(2 * halves(m).first, halves(m).second);
  ASSERT_EQ(MakeMosaicTile(w, q, true, &position, m), ZE_OK);
  EXPECT_LE(count(m, false, m.width - 1), 2);
  EXPECT_GT(halves(m).first, 2 * halves(m).second);
  // A polygon one pixel high has no scale: drawn as its rectangle.
  q.shape = MOSAIC_TRIANGLE + 2, q.angle = 0, q.height = 1;
  ASSERT_EQ(MakeMosaicTile(w, q, false, &position, m), ZE_OK);
  EXPECT_EQ(m.height, 1);
  EXPECT_EQ(count(m, true, 0), 9);
}

TEST(Mosaic, BandsEqualOneRun) {
  const Pic p = NoisePic(41, 37, 4, 9);
  const Pic c = NoisePic(23, 31, 5, 11);
  struct Case {
    const char *name;
    int shape, sizeOptions, angleOptions, angle, positionOptions, flags, background, border;
  } cases[] = {
      {"plain", MOSAIC_RECTANGLE, 0, 0, 0, 0, 0, MOSAIC_CANVAS, 20},
      {"random all", MOSAIC_TRIANGLE + 3, 1, 1, 0, 1, MZ_RANDSHAPE | MZ_RANDTABLE, MOSAIC_IMAGE, 20},
      {"overlap over under", MOSAIC_OVAL, 1, 0, 15, 1, MZ_OVERUNDER | MZ_ANTIALIAS | MZ_RANDTABLE, MOSAIC_IMAGE, -50},
      {"fill align odd turn", MOSAIC_TRIANGLE, 0, 0, 30, 0, MZ_FILLIMAGE | MZ_ALIGN | MZ_ODDTURN, MOSAIC_CANVAS, 0},
      {"octagon aa fill", MOSAIC_TRIANGLE + 4, 0, 1, 0, 0, MZ_ANTIALIAS | MZ_FILLIMAGE | MZ_RANDTABLE, MOSAIC_IMAGE,
       10},
  };
  for (const Case &k : cases) {
    MosaicParams q = Defaults();
    q.shape = k.shape, q.sizeOptions = k.sizeOptions, q.angleOptions = k.angleOptions, q.angle = k.angle;
    q.positionOptions = k.positionOptions, q.positionRange = 3, q.flags = k.flags, q.background = k.background;
    q.border[0] = q.border[1] = k.border;
    q.width = 7, q.height = 6;
    for (const Pic *pic : {&p, &c}) {
      const Pic one = Apply(*pic, q, 1);
      for (int bands : {2, 3, 4, 8})
        ExpectSameBytes(Apply(*pic, q, bands).px, one.px, pic->w, pic->pb,
                        std::string(k.name) + ", " + std::to_string(bands) + " bands");
    }
  }
}

TEST(Mosaic, SizesBeyondMemoryAreRefused) {
  MosaicWork w;
  MosaicParams q = Defaults();
  q.width = q.height = 8192;
  q.sizeOptions = 1, q.sizeMin = 0, q.sizeMax = 999;
  EXPECT_EQ(MosaicSetup(w, q, 100, 4, kCanvas, TableRandom, nullptr), ZE_NOMEM);
  q.sizeOptions = 0, q.flags = MZ_FILLIMAGE;
  EXPECT_EQ(MosaicSetup(w, q, 1 << 20, 4, kCanvas, TableRandom, nullptr), ZE_NOMEM);
}

}  // namespace
