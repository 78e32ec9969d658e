// The held clipboard bitmap: refused when its rows or its width do not fit,
// read bottom row first whichever way it is stored, every pixel opaque.
#include "paint/clipboard/heldib.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

// A 24-bit DIB of w x h whose pixel (x, y from the top) is x, y, 7.
std::vector<uint8_t> Dib(int w, int h, bool topDown) {
  const size_t stride = ((size_t)w * 3 + 3) / 4 * 4;
  std::vector<uint8_t> d(40 + stride * h, 0);
  Put32(d, 0, 40), Put32(d, 4, (uint32_t)w), Put32(d, 8, (uint32_t)(topDown ? -h : h));
  d[12] = 1, d[14] = 24;
  for (int i = 0; i < h; i++)
    for (int x = 0; x < w; x++) {
      uint8_t *p = &d[40 + (size_t)i * stride + (size_t)x * 3];
      p[0] = (uint8_t)x, p[1] = (uint8_t)(topDown ? i : h - 1 - i), p[2] = 7;
    }
  return d;
}

}  // namespace

TEST(HeldDib, RowsBottomFirstOpaqueWhicheverWayStored) {
  for (bool topDown : {false, true}) {
    const std::vector<uint8_t> d = Dib(5, 4, topDown);
    HeldDib held;
    ASSERT_EQ(OpenHeldDib(&held, d.data(), d.size(), 100), ZE_OK) << CodecErrorText();
    uint8_t row[5 * 4];
    for (int r = 0; r < 4; r++) {
      ASSERT_EQ(ReadHeldDibRow(&held, row, 1, 3, r), ZE_OK);
      for (int i = 0; i < 3; i++) {
        EXPECT_EQ(row[i * 4], 1 + i);
        EXPECT_EQ(row[i * 4 + 1], 3 - r) << "row " << r << (topDown ? " top-down" : "");
        EXPECT_EQ(row[i * 4 + 3], 255);
      }
    }
  }
}

TEST(HeldDib, RowsPastTheBlockAndWidthsPastTheBuffersAreRefused) {
  std::vector<uint8_t> d = Dib(5, 4, false);
  HeldDib held;
  // One byte short of the last row, and a height that claims more rows.
  EXPECT_EQ(OpenHeldDib(&held, d.data(), d.size() - 1, 100), ZE_EOF);
  std::vector<uint8_t> tall = d;
  Put32(tall, 8, 5);
  EXPECT_EQ(OpenHeldDib(&held, tall.data(), tall.size(), 100), ZE_EOF);
  EXPECT_EQ(OpenHeldDib(&held, d.data(), d.size(), 4), ZE_TEMPBUF);
  EXPECT_EQ(OpenHeldDib(&held, d.data(), d.size(), 5), ZE_OK);
}
