// Colour ramps: their boxes and facets, the rows of all four kinds against
// the plain formulas computed top-down in doubles and against ImageMagick's
// gradients, CMYK inks, the opacity, rows rendered in bands on several
// threads against one thread, the ring built without the shared flatness,
// and the ramp settings into attribute blocks.
#include "effects/ramps/kernels.h"
#include "objects/model/flatten.h"
#include "objects/fills/ramp.h"
#include "pnm_util.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

ColorSwatch Swatch(int r, int g, int b, int a = 255) {
  ColorSwatch s{};
  s.red = (uint8_t)r, s.green = (uint8_t)g, s.blue = (uint8_t)b, s.alpha = (uint8_t)a;
  // Inks of their own, so that a CMYK row shows which bytes it took.
  s.yellow = (uint8_t)(255 - b), s.magenta = (uint8_t)(255 - g), s.cyan = (uint8_t)(255 - r),
  s.black = (uint8_t)(a / 2);
  return s;
}

// An attribute block owning its table, freed with it.
struct Block {
  ObjAttributes a{};
  std::vector<ColorSwatch> table = std::vector<ColorSwatch>(RAMP_TABLE_ENTRIES);
  Block() {
    ObjDefaultAttributes(&a);
    a.transparency = 255;
  }
  ~Block() { a.rampTable = nullptr; }
  void Table(int kind, int first, const std::vector<ColorSwatch> &entries) {
    a.fillKind = kind;
    a.rampTable = table.data();
    a.rampFirst = first;
    a.rampLength = (int32_t)entries.size();
    for (size_t i = 0; i < entries.size(); i++) table[(first + i) & 255] = entries[i];
  }
};

// Rows of the ramp over rect, top row first (row y of the image is picture
// row height - 1 - y), pb bytes a pixel.
struct Picture {
  int width, height, pb;
  std::vector<uint8_t> px;
  const uint8_t *at(int x, int rowFromTop) const { return &px[((size_t)rowFromTop * width + x) * pb]; }
};
Picture Render(const ObjAttributes &a, const PixelRect &rect, int pb = 4, int flag = 0) {
  Picture p{rect.right - rect.left + 1, rect.bottom - rect.top + 1, pb, {}};
  p.px.assign((size_t)p.width * p.height * pb, 0);
  RampFacets *f = BuildRampFacets(rect, a, flag);
  EXPECT_TRUE(f);
  if (!f) return p;
  for (int y = rect.top; y <= rect.bottom; y++)
    EXPECT_EQ(RampRenderRow(*f, a, y, &p.px[(size_t)(rect.bottom - y) * p.width * pb], rect.left, rect.right, pb), 1);
  free(f);
  return p;
}

// The table colour (channel k of a swatch) at position t in 0..1 of a range.
double TableAt(const ObjAttributes &a, double t, int k) {
  t = std::clamp(t, 0.0, 1.0) * (a.rampLength - 1);
  const int i = std::min((int)t, a.rampLength - 1);
  const double f = t - i;
  const uint8_t *c0 = (const uint8_t *)&a.rampTable[(a.rampFirst + i) & 255];
  const uint8_t *c1 = (const uint8_t *)&a.rampTable[(a.rampFirst + i + 1) & 255];
  return c0[k] + (c1[k] - c0[k]) * f;
}

TEST(RampFacets, BoxesGrowByATwentiethAtLeastAPixel) {
  const struct {
    PixelRect rect, box;
  } cases[] = {{{0, 0, 19, 19}, {-1, -1, 20, 20}}, {{0, 0, 99, 39}, {-4, -1, 103, 40}}, {{5, 5, 5, 5}, {4, 4, 6, 6}}};
  for (const auto &c : cases) {
    const PixelRect b = RampBox(c.rect, FILLKIND_LINEAR, 0);
    EXPECT_EQ(b.left, c.box.left);
    EXPECT_EQ(b.top, c.box.top);
    EXPECT_EQ(b.right, c.box.right);
    EXPECT_EQ(b.bottom, c.box.bottom);
  }
  // With the flag the corner ramps keep the rectangle, the table ramps grow.
  const PixelRect r{0, 0, 99, 39};
  EXPECT_EQ(RampBox(r, FILLKIND_RAMP4, 1).left, 0);
  EXPECT_EQ(RampBox(r, FILLKIND_CIRCULAR, 1).left, -4);
}

TEST(RampFacets, VerticesOfEachKind) {
  Block b;
  for (int i = 0; i < 4; i++) b.a.stops[i].color = Swatch(40 * i, 0, 0);
  b.a.stops[5].color = Swatch(9, 9, 9);
  b.a.fillKind = FILLKIND_RAMP5;
  b.a.rampCenterX = b.a.rampCenterY = 500;
  RampFacets *f = BuildRampFacets({0, 0, 99, 39}, b.a, 1);  // sixteenths of a pixel
  ASSERT_TRUE(f);
  ASSERT_EQ(f->count, 6);
  EXPECT_EQ(f->vertices[5].x, 99 * 16 / 2);  // the middle of the box
  EXPECT_EQ(f->vertices[5].y, 39 * 16 / 2);
  free(f);
  f = BuildRampFacets({0, 0, 99, 39}, b.a, 1, 0);  // whole pixels from here on
  ASSERT_TRUE(f);
  EXPECT_EQ(f->vertices[4].x, f->vertices[0].x);
  EXPECT_EQ(f->vertices[5].color.red, 9);
  free(f);
  // Four points: the centre is the corners' mean, place and colour.
  b.a.fillKind = FILLKIND_RAMP4;
  f = BuildRampFacets({0, 0, 99, 39}, b.a, 1, 0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->vertices[5].x, (0 + 99 + 99 + 0) >> 2);
  EXPECT_EQ(f->vertices[5].color.red, (0 + 40 + 80 + 120) >> 2);
  free(f);
  // A linear ramp whose first index is 255 takes its second stop from entry 0.
  b.Table(FILLKIND_LINEAR, 255, {Swatch(1, 1, 1), Swatch(2, 2, 2), Swatch(3, 3, 3)});
  f = BuildRampFacets({0, 0, 99, 39}, b.a, 0, 0);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->count, 6);
  EXPECT_EQ(f->vertices[2].color.red, 2);
  EXPECT_EQ(f->vertices[2].color.red, b.table[0].red);
  free(f);
}

// Line ramps at several angles against the plane: position = projection of
// the pixel on the ramp's direction over the box's extent, with the angle
// turning clockwise on the screen from left-to-right (90: top to bottom).
TEST(RampRows, LinearRampsFollowThePlaneAtEveryAngle) {
  Block b;
  b.Table(FILLKIND_LINEAR, 250,
          {Swatch(0, 0, 0), Swatch(255, 40, 0), Swatch(30, 255, 90), Swatch(0, 0, 255), Swatch(200, 200, 200, 90)});
  const PixelRect rect{0, 0, 220, 131};
  const PixelRect box = RampBox(rect, FILLKIND_LINEAR, 0);
  for (int angle : {0, 90, 30, 135, 270}) {
    b.a.rampAngle = angle * 10;
    const Picture p = Render(b.a, rect);
    const double th = angle * std::acos(-1.0) / 180, dx = std::cos(th), dy = std::sin(th);
    // Top-down coordinates about the box's centre.
    const double cx = (box.left + box.right) / 2.0, cyDown = (box.bottom - box.top) / 2.0;
    double lo = 1e9, hi = -1e9;
    for (double x : {(double)box.left, (double)box.right})
      for (double y : {0.0, (double)(box.bottom - box.top)}) {
        const double d = (x - cx) * dx + (y - cyDown) * dy;
        lo = std::min(lo, d), hi = std::max(hi, d);
      }
    double worst = 0;
    for (int row = 0; row < p.height; row++)
      for (int x = 0; x < p.width; x++) {
        const double yDown = (box.bottom - rect.bottom) + row;  // from the box's top
        const double t = ((x - cx) * dx + (yDown - cyDown) * dy - lo) / (hi - lo);
        for (int k = 0; k < 4; k++) worst = std::max(worst, std::fabs(p.at(x, row)[k] - TableAt(b.a, t, k)));
      }
    // The dither's level, and a little for stops placed to a sixteenth of a pixel.
    EXPECT_LT(worst, 1.5) << "angle " << angle;
  }
}

// Corner ramps are exact at their corners and centre and within a level of
// the two planes of each triangle elsewhere.
TEST(RampRows, CornerRampsExactAtTheirVertices) {
  Block b;
  const ColorSwatch bl = Swatch(255, 0, 0), br = Swatch(0, 255, 0, 128), tr = Swatch(0, 0, 255),
                    tl = Swatch(250, 250, 0);
  b.a.stops[0].color = bl, b.a.stops[1].color = br, b.a.stops[2].color = tr, b.a.stops[3].color = tl;
  b.a.fillKind = FILLKIND_RAMP4;
  const PixelRect rect{0, 0, 60, 40};
  const Picture p = Render(b.a, rect, 4, 1);
  const auto same = [&](int x, int rowFromTop, const ColorSwatch &c) {
    const uint8_t *q = p.at(x, rowFromTop);
    EXPECT_EQ(q[0], c.blue);
    EXPECT_EQ(q[1], c.green);
    EXPECT_EQ(q[2], c.red);
    EXPECT_EQ(q[3], c.alpha);
  };
  // Rows count from the bottom: the bottom-left corner is the picture's last row.
  same(0, 40, bl);
  same(60, 40, br);
  same(60, 0, tr);
  same(0, 0, tl);
  // Halfway along the bottom edge: the mean of its two corners.
  EXPECT_NEAR(p.at(30, 40)[2], (255 * 30 + 0 * 30) / 60.0, 1.0);
  EXPECT_NEAR(p.at(30, 40)[3], (255 * 30 + 128 * 30) / 60.0, 1.0);
}

// The circular ramp against the ellipse through the box's corners, and
// exact at its centre.
TEST(RampRows, CircularRampFollowsTheDistanceFromItsCentre) {
  Block b;
  b.Table(FILLKIND_CIRCULAR, 10, {Swatch(255, 255, 255), Swatch(0, 0, 0)});
  b.a.rampCenterX = b.a.rampCenterY = 500;
  const PixelRect rect{0, 0, 150, 90};
  const Picture p = Render(b.a, rect);
  const PixelRect box = RampBox(rect, FILLKIND_CIRCULAR, 0);
  const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const double hx = (box.right - box.left) / 2 * std::sqrt(2.0), hy = (box.bottom - box.top) / 2 * std::sqrt(2.0);
  double worst = 0;
  for (int row = 0; row < p.height; row++)
    for (int x = 0; x < p.width; x++) {
      const int y = rect.bottom - row;
      const double t = std::hypot((x - cx) / hx, (y - cy) / hy);
      worst = std::max(worst, std::fabs(p.at(x, row)[1] - 255 * (1 - t)));
    }
  // The dither's level, and the ring's chords (a 68-point polygon) inside the ellipse.
  EXPECT_LT(worst, 2.0);
  EXPECT_EQ(p.at((int)cx, rect.bottom - (int)cy)[1], 255);
}

TEST(RampRows, CMYKTakesTheInksAndOpacityScalesAlpha) {
  Block b;
  b.Table(FILLKIND_LINEAR, 0, {Swatch(10, 20, 30, 200), Swatch(10, 20, 30, 200)});
  const PixelRect rect{0, 0, 9, 2};
  Picture p = Render(b.a, rect, 5);
  const uint8_t *q = p.at(4, 1);
  EXPECT_EQ(q[0], 255 - 30);  // yellow
  EXPECT_EQ(q[1], 255 - 20);  // magenta
  EXPECT_EQ(q[2], 255 - 10);  // cyan
  EXPECT_EQ(q[3], 100);       // black
  EXPECT_EQ(q[4], 200);       // alpha
  b.a.transparency = 128;     // halves the alpha, truncating
  p = Render(b.a, rect, 4);
  EXPECT_EQ(p.at(4, 1)[3], 200 * 128 / 256);
  b.Table(FILLKIND_LINEAR, 0, {Swatch(10, 20, 30, 255), Swatch(10, 20, 30, 255)});
  p = Render(b.a, rect, 4);
  EXPECT_EQ(p.at(4, 1)[3], 127);
  b.a.transparency = 255;  // opaque keeps the table's alpha
  p = Render(b.a, rect, 4);
  EXPECT_EQ(p.at(4, 1)[3], 255);
}

// Rows rendered in bands on several threads, each with facets of its own,
// are the rows of one thread byte for byte, on an odd height.
TEST(RampRows, BandsEqualOneThread) {
  Block b;
  std::vector<ColorSwatch> entries;
  for (int i = 0; i < 40; i++) entries.push_back(Swatch(i * 6, 255 - i * 5, (i * 37) & 255, 100 + i * 3));
  for (int kind : {FILLKIND_LINEAR, FILLKIND_CIRCULAR, FILLKIND_RAMP5}) {
    b.Table(kind, 200, entries);
    for (int i = 0; i < 6; i++) b.a.stops[i].color = entries[(size_t)i * 7];
    b.a.rampAngle = 370, b.a.rampCenterX = 300, b.a.rampCenterY = 700;
    for (int pb : {4, 5}) {
      const PixelRect rect{3, 2, 301, 2 + 198};  // 199 rows
      const Picture one = Render(b.a, rect, pb);
      for (int bands : {1, 2, 3, 4, 8}) {
        std::vector<uint8_t> px(one.px.size(), 0);
        std::vector<std::thread> threads;
        const int rows = rect.bottom - rect.top + 1;
        for (int band = 0; band < bands; band++)
          threads.emplace_back([&, band] {
            RampFacets *f = BuildRampFacets(rect, b.a, 0);
            if (!f) return;
            for (int y = rect.top + rows * band / bands; y < rect.top + rows * (band + 1) / bands; y++)
              RampRenderRow(*f, b.a, y, &px[(size_t)(rect.bottom - y) * one.width * pb], rect.left, rect.right, pb);
            free(f);
          });
        for (std::thread &t : threads) t.join();
        EXPECT_EQ(px, one.px) << "kind " << kind << ", " << bands << " bands, " << pb << " bytes";
      }
    }
  }
}

// The ring of a circular ramp has its own depth: building it never writes
// the flatness the other threads read, whatever the preferences hold.
TEST(RampFacets, CircularRingLeavesTheSharedFlatnessAlone) {
  Block b;
  b.Table(FILLKIND_CIRCULAR, 0, {Swatch(0, 0, 0), Swatch(255, 255, 255)});
  FlatnessDepth = 9;
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  std::thread reader([&] {
    while (!stop)
      if (FlatnessDepth.load() != 9) seen++;
  });
  int32_t count = 0;
  for (int i = 0; i < 2000; i++) {
    RampFacets *f = BuildRampFacets({0, 0, 500, 300}, b.a, 0);
    ASSERT_TRUE(f);
    count = f->count;
    free(f);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(seen.load(), 0);
  EXPECT_EQ(FlatnessDepth.load(), 9);
  ObjContour ring{};
  ASSERT_EQ(OvalToPointsAt(-100, -100, 100, 100, RAMP_RING_DEPTH, &ring), 1);
  EXPECT_EQ(count, ring.count + 1);
  free(ring.points);
  FlatnessDepth = FLATNESS_DEFAULT;
}

// An object's ramp turns with its frame: a left-to-right ramp on a frame
// turned by 90 degrees runs down the target, and a half-size frame at
// quarter pixels puts it in the pixels the outline covers.
TEST(RampFacets, ObjectRampsFollowTheirFrames) {
  Block b;
  b.Table(FILLKIND_LINEAR, 0, {Swatch(0, 0, 0), Swatch(255, 255, 255)});
  ObjFrame frame;
  const PixelRect body{-10000, -10000, 10000, 10000};
  FrameFromRect(&frame, &body);
  frame.width = frame.height = 1000;  // the square drawn 1000 units wide
  frame.offsetX = 2000, frame.offsetY = 3000;
  frame.rotation = 900;
  bool noMemory = true;
  RampFacets *f = ObjRampFacets(frame, b.a, 0.5, 1, &noMemory);  // 0.5 units a document unit, 4 a pixel
  ASSERT_TRUE(f);
  EXPECT_FALSE(noMemory);
  // The square covers pixels 187..312 across and 312..437 up.
  std::vector<uint8_t> row(4 * 400);
  auto at = [&](int x, int y) {
    EXPECT_EQ(RampRenderRow(*f, b.a, y, row.data(), 0, 399, 4), 1);
    return (int)row[(size_t)x * 4 + 1];
  };
  const int top = at(250, 430), bottom = at(250, 320), left = at(190, 375), right = at(310, 375);
  EXPECT_LT(top, 40);  // the first entry at the top
  EXPECT_GT(bottom, 215);
  EXPECT_NEAR(left, right, 2);  // nothing changes across
  free(f);
  // A table ramp without its table has no facets, and says it is not memory.
  b.a.rampTable = nullptr;
  EXPECT_FALSE(ObjRampFacets(frame, b.a, 0.5, 1, &noMemory));
  EXPECT_FALSE(noMemory);
}

TEST(RampSettingsFill, RangesTranslucencyAndCorners) {
  std::vector<ColorSwatch> palette(256, Swatch(1, 2, 3));
  RampSettings ramp{};
  ramp.type = RAMP_LINE;
  ramp.angle = 45;
  ramp.start = 250, ramp.end = 5;
  ObjAttributes a;
  ObjDefaultAttributes(&a);
  ASSERT_EQ(ObjSetRampFill(&a, ramp, palette.data(), 255), 1);
  EXPECT_EQ(a.fillKind, FILLKIND_LINEAR);
  EXPECT_EQ(a.rampLength, 12);  // 250..255 and 0..5
  EXPECT_EQ(a.rampFirst, 250);
  EXPECT_EQ(a.rampAngle, 450);
  EXPECT_EQ(a.blend, 0);   // every entry opaque at transparency 255
  palette[3].alpha = 100;  // inside the wrapped range
  ASSERT_EQ(ObjSetRampFill(&a, ramp, palette.data(), 255), 1);
  EXPECT_EQ(a.translucent, 1);
  EXPECT_EQ(a.blend, 1);
  palette[3].alpha = 255, palette[100].alpha = 0;  // outside it
  ASSERT_EQ(ObjSetRampFill(&a, ramp, palette.data(), 255), 1);
  EXPECT_EQ(a.blend, 0);
  ASSERT_EQ(ObjSetRampFill(&a, ramp, palette.data(), 200), 1);
  EXPECT_EQ(a.blend, 1);
  // The corners go to stops 3, 2, 1, 0 and back again.
  ramp.type = RAMP_5PT;
  for (int i = 0; i < 5; i++) ramp.stops[i] = Swatch(10 * i, 0, 0);
  ramp.centerX = 250, ramp.centerY = 750;
  ASSERT_EQ(ObjSetRampFill(&a, ramp, palette.data(), 255), 1);
  EXPECT_EQ(a.fillKind, FILLKIND_RAMP5);
  EXPECT_EQ(a.stops[3].color.red, 0);
  EXPECT_EQ(a.stops[0].color.red, 30);
  EXPECT_EQ(a.stops[5].color.red, 40);
  RampSettings back{};
  std::vector<ColorSwatch> table(256);
  ASSERT_EQ(ObjGetRamp(a, &back, table.data()), 1);
  EXPECT_EQ(back.type, RAMP_5PT);
  EXPECT_EQ(back.stops[0].red, 0);
  EXPECT_EQ(back.stops[3].red, 30);
  EXPECT_EQ(back.centerY, 750);
  ObjFreeAttributeData(&a);
}

// Against ImageMagick: a two-entry Line ramp at 90 degrees is its vertical
// gradient over the ramp's box, a square Circ ramp its radial gradient.
TEST(RampRows, WithinTwoLevelsOfImageMagick) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder dir("ramps");
  Block b;
  b.Table(FILLKIND_LINEAR, 0, {Swatch(255, 0, 0), Swatch(0, 0, 255)});
  b.a.rampAngle = 900;
  b.a.rampCenterX = b.a.rampCenterY = 500;
  struct Case {
    int kind;
    PixelRect rect;
    const char *gradient;
  } cases[] = {{FILLKIND_LINEAR, {0, 0, 199, 159}, "gradient:red-blue"},
               {FILLKIND_CIRCULAR, {0, 0, 180, 180}, "-define gradient:extent=diagonal radial-gradient:red-blue"}};
  for (const Case &c : cases) {
    b.a.fillKind = c.kind;
    const PixelRect box = RampBox(c.rect, c.kind, 0);
    const int bw = box.right - box.left + 1, bh = box.bottom - box.top + 1;
    const std::string out = dir.path("g.ppm");
    const std::string cmd =
        "convert -size " + std::to_string(bw) + "x" + std::to_string(bh) + " " + c.gradient + " -depth 8 " + out;
    ASSERT_EQ(RunCommand(cmd), 0) << cmd;
    std::vector<uint8_t> bytes;
    PnmImage im;
    ASSERT_TRUE(ReadFileBytes(out, &bytes) && ParsePnm(bytes, &im));
    const Picture p = Render(b.a, c.rect);
    int worst = 0;
    for (int row = 0; row < p.height; row++)
      for (int x = 0; x < p.width; x++) {
        const uint8_t *ref = im.row(row + (box.bottom - c.rect.bottom)) + (size_t)(x - box.left) * im.channels;
        worst = std::max({worst, std::abs(p.at(x, row)[2] - ref[0]), std::abs(p.at(x, row)[0] - ref[2])});
      }
    EXPECT_LE(worst, 2) << c.gradient;
  }
}

}  // namespace
