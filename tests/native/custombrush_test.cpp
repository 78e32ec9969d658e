// Custom brushes at the stroke's size: the fitted and turned sizes, area
// means against plain 2 x 2 means, the masks of the four painting modes,
// CMYK brushes and pictures, and right-angle turns against a rotation built
// here pixel by pixel, rows from the top.
#include "paint/brushes/custom.h"
#include "geometry/calibration/colortables.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

// The Python writer's pixels: blue, green, red, alpha of brush k at (x, y).
void FixturePixel(int k, int x, int y, uint8_t *p) {
  p[0] = (uint8_t)(x * 7 + y * 3 + k), p[1] = (uint8_t)(x * y + 11 * k), p[2] = (uint8_t)(255 - x * 5 - k);
  p[3] = (uint8_t)(y * 13 + x);
}

CustomBrush Brush(int k, int mode, int plane, int w, int h) {
  CustomBrush b{};
  b.words[BW_MODE] = mode, b.words[BW_WIDTH] = w, b.words[BW_HEIGHT] = h, b.words[BW_BITS] = 32;
  b.words[BW_ROWBYTES] = w * 4, b.words[BW_PIXELBYTES] = 4, b.words[BW_PLANE] = plane;
  b.bitmap.resize((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) FixturePixel(k, x, y, &b.bitmap[((size_t)y * w + x) * 4]);
  return b;
}

struct Rendered {
  std::vector<uint8_t> pixels, mask;
};
Rendered Render(const CustomBrush &b, int size, int angle, bool cmyk) {
  CustomBrushRequest q{};
  FitCustomBrushSize(size, b.words[BW_WIDTH], b.words[BW_HEIGHT], &q.fitWidth, &q.fitHeight);
  q.width = q.fitWidth, q.height = q.fitHeight, q.angle = angle;
  RotateCustomBrushSize(angle, &q.width, &q.height);
  q.cmykImage = cmyk, q.convert = ConvertCMYKBufferPlain;
  Rendered r;
  r.pixels.assign((size_t)q.width * q.height * CustomBrushPixelBytes(b, cmyk), 0);
  r.mask.assign((size_t)q.width * q.height, 0);
  EXPECT_EQ(RenderCustomBrush(b, q, r.pixels.data(), r.mask.data()), 0);
  return r;
}

}  // namespace

TEST(CustomBrush, FittedSizesKeepTheLongerSideAndTurnedSizesHoldTheTurnedBrush) {
  const struct {
    int size, w, h, fw, fh;
  } fits[] = {{20, 40, 10, 20, 5}, {20, 10, 40, 5, 20}, {40, 40, 10, 40, 10}, {3, 40, 10, 3, 1},
              {1, 10, 40, 1, 1},   {7, 7, 7, 7, 7},     {0, 5, 9, 1, 1}};
  for (const auto &f : fits) {
    int32_t w = 0, h = 0;
    FitCustomBrushSize(f.size, f.w, f.h, &w, &h);
    EXPECT_EQ(w, f.fw) << f.size << " " << f.w << "x" << f.h;
    EXPECT_EQ(h, f.fh) << f.size << " " << f.w << "x" << f.h;
  }
  // Right angles exchange the sides; others grow by 2 and take the box.
  const struct {
    int angle, w, h, tw, th;
  } turns[] = {
      {0, 20, 5, 20, 5}, {900, 20, 5, 5, 20}, {1800, 20, 5, 20, 5}, {-900, 20, 5, 5, 20}, {450, 10, 10, 16, 16}};
  for (const auto &t : turns) {
    int32_t w = t.w, h = t.h;
    RotateCustomBrushSize(t.angle, &w, &h);
    EXPECT_EQ(w, t.tw) << t.angle;
    EXPECT_EQ(h, t.th) << t.angle;
  }
}

TEST(CustomBrush, ModesMakeTheirMasksAndHalfSizeIsTheMeanOfEachFourPixels) {
  // At its own size a brush is its pixels; the mask follows the mode.
  for (int mode = BRUSH_IMAGEALPHA; mode <= BRUSH_IMAGEASALPHA; mode++) {
    SCOPED_TRACE(mode);
    const CustomBrush b = Brush(1, mode, BRUSH_PLANE_RGB, 12, 6);
    const Rendered r = Render(b, 12, 0, false);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 12; x++) {
        uint8_t p[4];
        FixturePixel(1, x, y, p);
        const uint8_t *got = &r.pixels[((size_t)y * 12 + x) * 4];
        EXPECT_TRUE(std::equal(p, p + 3, got)) << x << "," << y;
        const int want = mode == BRUSH_IMAGEONLY      ? 255
                         : mode == BRUSH_IMAGEASALPHA ? std::max({p[0], p[1], p[2]})
                                                      : p[3];
        ASSERT_EQ(r.mask[(size_t)y * 12 + x], want) << x << "," << y;
      }
  }
  // 40 x 10 at size 20: each pixel the rounded mean of a 2 x 2 square.
  const CustomBrush b = Brush(0, BRUSH_IMAGEALPHA, BRUSH_PLANE_RGB, 40, 10);
  const Rendered r = Render(b, 20, 0, false);
  ASSERT_EQ(r.mask.size(), 100u);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 20; x++)
      for (int c = 0; c < 4; c++) {
        int sum = 0;
        for (int dy = 0; dy < 2; dy++)
          for (int dx = 0; dx < 2; dx++) sum += b.bitmap[((size_t)(2 * y + dy) * 40 + 2 * x + dx) * 4 + c];
        ASSERT_NEAR(r.pixels[((size_t)y * 20 + x) * 4 + c], (sum + 2) / 4, 0) << x << "," << y << " byte " << c;
      }
}

TEST(CustomBrush, CmykBrushesAndPicturesMeetThroughTheConversion) {
  // A CMYK brush on an RGB picture is opaque light from its inks; on a CMYK
  // picture it keeps its inks with an opaque fifth byte.
  const CustomBrush cmyk = Brush(2, BRUSH_IMAGEALPHA, BRUSH_PLANE_CMYK, 4, 3);
  const Rendered onRgb = Render(cmyk, 4, 0, false), onCmyk = Render(cmyk, 4, 0, true);
  ASSERT_EQ(onCmyk.pixels.size(), 4u * 3 * 5);
  for (int i = 0; i < 12; i++) {
    const uint8_t *p = &cmyk.bitmap[(size_t)i * 4];
    EXPECT_EQ(onRgb.pixels[(size_t)i * 4 + 0], 255 - std::max(p[0], p[3]));
    EXPECT_EQ(onRgb.pixels[(size_t)i * 4 + 2], 255 - std::max(p[2], p[3]));
    EXPECT_EQ(onRgb.mask[(size_t)i], 255);
    EXPECT_TRUE(std::equal(p, p + 4, &onCmyk.pixels[(size_t)i * 5]));
    EXPECT_EQ(onCmyk.pixels[(size_t)i * 5 + 4], 255);
  }
  // An RGB brush on a CMYK picture: inks, its alpha the fifth byte; an
  // image-as-alpha brush reads its RGB form there too.
  const CustomBrush rgb = Brush(3, BRUSH_IMAGEALPHA, BRUSH_PLANE_RGB, 4, 3);
  const Rendered inks = Render(rgb, 4, 0, true);
  for (int i = 0; i < 12; i++) {
    const uint8_t *p = &rgb.bitmap[(size_t)i * 4];
    EXPECT_EQ(inks.pixels[(size_t)i * 5 + 0], 255 - p[0]);
    EXPECT_EQ(inks.pixels[(size_t)i * 5 + 4], p[3]);
    EXPECT_EQ(inks.mask[(size_t)i], p[3]);
  }
  const CustomBrush asAlpha = Brush(3, BRUSH_IMAGEASALPHA, BRUSH_PLANE_CMYK, 4, 3);
  EXPECT_EQ(CustomBrushPixelBytes(asAlpha, true), 4);
  const Rendered light = Render(asAlpha, 4, 0, true);
  const uint8_t *p = &asAlpha.bitmap[0];
  EXPECT_EQ(light.mask[0],
            std::max({255 - std::max(p[0], p[3]), 255 - std::max(p[1], p[3]), 255 - std::max(p[2], p[3])}));
}

TEST(CustomBrush, RightAngleTurnsMovePixelsExactlyClockwiseAsShown) {
  // Rows from the top: a quarter turn clockwise puts the brush's left
  // column on the top row, its bottom-left pixel at the top-left.
  const int w = 7, h = 3;
  const CustomBrush b = Brush(4, BRUSH_IMAGEALPHA, BRUSH_PLANE_RGB, w, h);
  for (int angle : {900, 1800, 2700}) {
    SCOPED_TRACE(angle);
    const Rendered r = Render(b, w, angle, false);
    const int tw = angle == 1800 ? w : h, th = angle == 1800 ? h : w;
    ASSERT_EQ(r.mask.size(), (size_t)tw * th);
    for (int y = 0; y < th; y++)
      for (int x = 0; x < tw; x++) {
        int sx = x, sy = y;
        if (angle == 900) sx = y, sy = h - 1 - x;
        if (angle == 1800) sx = w - 1 - x, sy = h - 1 - y;
        if (angle == 2700) sx = w - 1 - y, sy = x;
        const uint8_t *want = &b.bitmap[((size_t)sy * w + sx) * 4], *got = &r.pixels[((size_t)y * tw + x) * 4];
        ASSERT_TRUE(std::equal(want, want + 4, got)) << x << "," << y;
        ASSERT_EQ(r.mask[(size_t)y * tw + x], want[3]);
      }
  }
}

TEST(CustomBrush, AnImageOnlyBrushTurnedByAnOddAngleIsOpaqueInsideAndClearAround) {
  CustomBrush b = Brush(0, BRUSH_IMAGEONLY, BRUSH_PLANE_RGB, 21, 21);
  const Rendered r = Render(b, 21, 450, false);
  // 23 x 23 turned by 45 degrees: a box of 33.
  ASSERT_EQ(r.mask.size(), 33u * 33);
  auto at = [&](int x, int y) { return (int)r.mask[(size_t)y * 33 + x]; };
  EXPECT_EQ(at(16, 16), 255);
  EXPECT_EQ(at(16, 4), 255);
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(32, 32), 0);
  EXPECT_EQ(at(32, 0), 0);
  EXPECT_EQ(at(3, 3), 0);
  // The turned square is symmetric about its centre.
  for (int y = 0; y < 33; y++)
    for (int x = 0; x < 33; x++) EXPECT_NEAR(at(x, y), at(32 - x, 32 - y), 2) << x << "," << y;
}
