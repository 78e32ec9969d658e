// A bitmap object's picture rendered into a buffer: nearest enlargements
// repeat pixels, a quarter turn is the picture read sideways (references
// built top-down by plain code), rendering in strips of any height gives the
// bytes of one whole render, a frame outside the clip renders nothing, and
// the masking sets the alpha.
#include "paint/bitmaps/render.h"
#include "geometry/resize/resample.h"
#include "paint/rowkernels.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// The sides differ, so a quarter turn changes the frame's shape from 13 by 7 to 7 by 13, and
// swapped axes can't pass unnoticed.
const int PW = 13, PH = 7;

// Pixel (x, t) of the picture, t from the top.
void Pixel(int x, int t, uint8_t out[4]) {
  // No value wraps a byte: the first peaks at 12 * 17 + 6 = 210, the second at 191, and the third
  // bottoms out at 74. The second byte gives t and the first then gives x, so no two pixels are
  // alike. Only (3, 2) is clear.
  out[0] = (uint8_t)(x * 17 + t), out[1] = (uint8_t)(t * 31 + 5), out[2] = (uint8_t)(200 - x * 9 - t * 3),
  out[3] = (uint8_t)(x == 3 && t == 2 ? 0 : 255);
}

// Bottom row first, as the bitmap table keeps it.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> p((size_t)PW * PH * 4);
  // Row t goes to stored row PH - 1 - t, so the top row starts at byte 6 * 13 * 4 = 312.
  for (int t = 0; t < PH; t++)
    for (int x = 0; x < PW; x++) Pixel(x, t, &p[((size_t)(PH - 1 - t) * PW + x) * 4]);
  return p;
}

// The request keeps a bare pointer into pixels, so the vector must outlive every render made from
// it. Corners run top-left, bottom-left, bottom-right, top-right of the picture, and name the last
// pixel inside, not one past it.
BitmapRenderRequest Request(const std::vector<uint8_t> &pixels, const int32_t corners[4][2], int quality) {
  BitmapRenderRequest q{};
  q.pixels = pixels.data(), q.width = PW, q.height = PH;
  // The corners parameter is really a pointer, so the size has to come from the member.
  memcpy(q.corners, corners, sizeof q.corners);
  q.scaleQuality = q.rotateQuality = quality;
  q.weights = ResampleWeights(75);
  q.masking = 28205;  // Alpha: the picture's own
  return q;
}

// The clip's edges are inclusive, hence the + 1. The buffer starts as 0xEE, so bytes the renderer
// leaves unwritten differ from the expected zeros.
std::vector<uint8_t> Render(const BitmapRenderRequest &q, const QuadBox &clip) {
  const size_t w = (size_t)(clip.right - clip.left + 1), h = (size_t)(clip.bottom - clip.top + 1);
  std::vector<uint8_t> out(w * h * 4, 0xEE);
  EXPECT_EQ(RenderBitmapStrips(q, clip, out.data(), w * 4), 0);
  return out;
}

TEST(BitmapRender, NearestTwiceRepeatsEachPixelTwoByTwo) {
  const std::vector<uint8_t> pic = Picture();
  const int x0 = 5, y0 = 3, w = PW * 2, h = PH * 2;
  const int32_t corners[4][2] = {{x0, y0}, {x0, y0 + h - 1}, {x0 + w - 1, y0 + h - 1}, {x0 + w - 1, y0}};
  const QuadBox clip{0, 0, 40, 25};
  const std::vector<uint8_t> out = Render(Request(pic, corners, 1), clip);
  for (int y = 0; y <= clip.bottom; y++)
    for (int x = 0; x <= clip.right; x++) {
      uint8_t want[4] = {0, 0, 0, 0};
      // Halving the offset picks the source pixel: output (8, 6) is offset (3, 3), which reads
      // picture pixel (1, 1).
      if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) Pixel((x - x0) / 2, (y - y0) / 2, want);
      ASSERT_EQ(memcmp(&out[((size_t)y * 41 + x) * 4], want, 4), 0) << x << "," << y;
    }
}

TEST(BitmapRender, AQuarterTurnReadsThePictureSideways) {
  const std::vector<uint8_t> pic = Picture();
  // Turned clockwise: the top-left lands top-right, the bottom-left top-left.
  const int x0 = 2, y0 = 1;
  const int32_t corners[4][2] = {{x0 + PH - 1, y0}, {x0, y0}, {x0, y0 + PW - 1}, {x0 + PH - 1, y0 + PW - 1}};
  for (int quality : {1, 2, 3}) {
    const QuadBox clip{0, 0, 12, 16};
    const std::vector<uint8_t> out = Render(Request(pic, corners, quality), clip);
    for (int i = 0; i < PH; i++)
      for (int j = 0; j < PW; j++) {
        uint8_t want[4];
        // Output column i reads a picture row counted from the bottom, and output row j reads
        // picture column j: i = 6, j = 0 gives the picture's top-left. Alpha is not compared here.
        Pixel(j, PH - 1 - i, want);
        const uint8_t *got = &out[((size_t)(y0 + j) * 13 + x0 + i) * 4];
        ASSERT_EQ(memcmp(got, want, 3), 0) << "quality " << quality << " at " << i << "," << j;
      }
  }
}

TEST(BitmapRender, StripsOfAnyHeightGiveTheWholeRender) {
  const std::vector<uint8_t> pic = Picture();
  // Both frames reach outside the clip: this one starts at column -3, the slanted one starts at
  // row -2 and ends at column 39.
  const int32_t upright[4][2] = {{-3, 2}, {-3, 19}, {29, 19}, {29, 2}};
  const int32_t turned[4][2] = {{10, -2}, {1, 14}, {30, 30}, {39, 14}};
  for (const auto *corners : {upright, turned})
    for (int quality : {1, 2, 3}) {
      const BitmapRenderRequest q = Request(pic, corners, quality);
      const QuadBox whole{0, 0, 35, 33};
      const std::vector<uint8_t> all = Render(q, whole);
      // 34 rows is the whole height in one strip. Strips of 4 and 7 don't divide it, so their last
      // ones are cut to 2 and 6 rows.
      for (int rows : {1, 4, 7, 34}) {
        for (int top = 0; top <= whole.bottom; top += rows) {
          const QuadBox part{whole.left, top, whole.right, std::min(whole.bottom, top + rows - 1)};
          const std::vector<uint8_t> got = Render(q, part);
          ASSERT_EQ(memcmp(got.data(), &all[(size_t)top * 36 * 4], got.size()), 0)
              << "quality " << quality << ", strips of " << rows << " at " << top;
        }
      }
    }
}

TEST(BitmapRender, OutsideTheClipNothingAndTheMaskingSetsTheAlpha) {
  const std::vector<uint8_t> pic = Picture();
  const int32_t corners[4][2] = {{50, 50}, {50, 56}, {62, 56}, {62, 50}};
  const std::vector<uint8_t> none = Render(Request(pic, corners, 2), QuadBox{0, 0, 20, 20});
  for (uint8_t b : none) ASSERT_EQ(b, 0);

  // The frame has the picture's own size, so output pixel (x, t) is picture pixel (x, t).
  const int32_t here[4][2] = {{0, 0}, {0, PH - 1}, {PW - 1, PH - 1}, {PW - 1, 0}};
  BitmapRenderRequest q = Request(pic, here, 1);
  std::vector<uint8_t> out = Render(q, QuadBox{0, 0, PW - 1, PH - 1});
  EXPECT_EQ(out[((size_t)2 * PW + 3) * 4 + 3], 0);  // its own clear pixel
  q.masking = BITMAPMASK_NONE;
  out = Render(q, QuadBox{0, 0, PW - 1, PH - 1});
  for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 255);
  q.masking = BITMAPMASK_CLEAR;
  // The key becomes the colour 89, 129, 143. Its right-hand neighbour has 106, 129, 134 and so
  // must stay opaque.
  Pixel(5, 4, q.key);
  out = Render(q, QuadBox{0, 0, PW - 1, PH - 1});
  EXPECT_EQ(out[((size_t)4 * PW + 5) * 4 + 3], 0);
  EXPECT_EQ(out[((size_t)4 * PW + 6) * 4 + 3], 255);
}

}  // namespace
