// The pixel and colour utilities: row conversion between every pair of depths
// (in place, at counts that are not whole bytes of a one-bit row), the hue
// circle, line clipping and drawing, the shift register and fixed-point text.
#include "core/util/pixels.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const int kSize[] = {0, 1, 2, 3, 4, 5};  // bytes per pixel of each depth code (0: packed bits)

// One pixel converted alone, the reference for whole rows converted in place.
std::vector<uint8_t> ConvertOne(const uint8_t *pixel, int from, int to) {
  std::vector<uint8_t> buffer(8, 0);
  memcpy(buffer.data(), pixel, from == 0 ? 1 : kSize[from]);
  ConvertPixelRow(buffer.data(), from == 0 ? 1 : 1, from, to);
  buffer.resize(to == 0 ? 1 : kSize[to]);
  return buffer;
}

struct Pair {
  int from, to;
  std::vector<uint8_t> in, out;  // one pixel (a one-bit source: the byte holding it as bit 7)
};

const Pair kPairs[] = {
    {0, 1, {0x80}, {255}},
    {0, 1, {0x00}, {0}},
    {0, 2, {0x80}, {0xFF, 0x7F}},
    {0, 3, {0x80}, {255, 255, 255}},
    {0, 4, {0x80}, {255, 255, 255, 0}},
    {1, 2, {200}, {0x39, 0x67}},  // 200 >> 3 = 25 in every field: 25 | 25 << 5 | 25 << 10
    {1, 3, {77}, {77, 77, 77}},
    {1, 4, {77}, {77, 77, 77, 0}},
    {2, 1, {0x1F, 0x00}, {90}},           // blue 31 alone: (31 + 2) / 3 = 11, 11 << 3 | 11 >> 2
    {2, 3, {0x1F, 0x7C}, {255, 0, 255}},  // blue and red full, green 0
    {2, 4, {0x00, 0x80}, {0, 0, 0, 255}},
    {2, 4, {0x10, 0x02}, {132, 132, 0, 0}},  // blue 16, green 16: 16 << 3 | 16 >> 2
    {3, 1, {10, 20, 31}, {21}},
    {3, 2, {0xFF, 0x08, 0x80}, {0x3F, 0x40}},  // b 31, g 1, r 16
    {3, 4, {1, 2, 3}, {1, 2, 3, 0}},
    {4, 1, {10, 20, 31, 99}, {21}},
    {4, 2, {0xFF, 0x08, 0x80, 1}, {0x3F, 0xC0}},
    {4, 2, {0xFF, 0x08, 0x80, 0}, {0x3F, 0x40}},
    {4, 3, {1, 2, 3, 4}, {1, 2, 3}},
    {4, 5, {1, 2, 3, 4}, {1, 2, 3, 4, 0}},
    {5, 4, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
    {5, 3, {1, 2, 3, 4, 5}, {1, 2, 3}},
};

}  // namespace

TEST(ConvertPixelRow, EachPairConvertsOnePixel) {
  for (const Pair &p : kPairs) {
    std::vector<uint8_t> row(8, 0xEE);
    memcpy(row.data(), p.in.data(), p.in.size());
    EXPECT_EQ(ConvertPixelRow(row.data(), 1, p.from, p.to), kSize[p.to]);
    row.resize(p.out.size());
    EXPECT_EQ(row, p.out) << p.from << " to " << p.to;
  }
}

// Whole rows in place, in buffers exactly as large as the wider depth needs
// (AddressSanitizer catches a byte written before or after): every pixel must
// come out as it does alone. Counts that are not whole bytes of a one-bit row
// must neither reach before the row nor past its end.
TEST(ConvertPixelRow, RowsInPlaceMatchPixelsAlone) {
  std::set<std::pair<int, int>> pairs;
  for (const Pair &p : kPairs) pairs.insert({p.from, p.to});
  for (auto [from, to] : pairs) {
    for (int count : {1, 5, 8, 10, 13, 64, 67}) {
      const size_t inBytes = from == 0 ? (size_t)(count + 7) / 8 : (size_t)count * kSize[from];
      const size_t outBytes = (size_t)count * kSize[to];
      const size_t size = std::max(inBytes, outBytes);
      std::unique_ptr<uint8_t[]> row(new uint8_t[size]);
      std::vector<uint8_t> source(inBytes);
      for (size_t i = 0; i < inBytes; i++) source[i] = (uint8_t)(i * 37 + count * 11 + 5);
      memcpy(row.get(), source.data(), inBytes);
      ASSERT_EQ(ConvertPixelRow(row.get(), count, from, to), (int)outBytes);
      for (int i = 0; i < count; i++) {
        uint8_t pixel[8] = {};
        if (from == 0)
          pixel[0] = ((source[i / 8] >> (7 - i % 8)) & 1) ? 0x80 : 0;
        else
          memcpy(pixel, &source[(size_t)i * kSize[from]], (size_t)kSize[from]);
        std::vector<uint8_t> want = ConvertOne(pixel, from, to);
        ASSERT_EQ(0, memcmp(want.data(), row.get() + (size_t)i * kSize[to], want.size()))
            << from << " to " << to << ", count " << count << ", pixel " << i;
      }
    }
  }
}

TEST(ConvertPixelRow, RoundTripsAndPairsWithoutConversion) {
  std::vector<uint8_t> row = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> original(row.begin(), row.begin() + 9);
  ConvertPixelRow(row.data(), 3, 3, 4);
  ConvertPixelRow(row.data(), 3, 4, 3);
  EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 9), original);

  std::vector<uint8_t> bgra = {10, 20, 30, 40, 50, 60, 70, 80, 0, 0};
  ConvertPixelRow(bgra.data(), 2, 4, 5);
  ConvertPixelRow(bgra.data(), 2, 5, 4);
  EXPECT_EQ(std::vector<uint8_t>(bgra.begin(), bgra.begin() + 8),
            (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80}));

  // Pairs without a conversion change nothing and still answer to x count.
  std::vector<uint8_t> same = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  std::vector<uint8_t> before = same;
  EXPECT_EQ(ConvertPixelRow(same.data(), 2, 1, 5), 10);
  EXPECT_EQ(ConvertPixelRow(same.data(), 2, 5, 1), 2);
  EXPECT_EQ(ConvertPixelRow(same.data(), 2, 3, 3), 6);
  EXPECT_EQ(same, before);
}

// ---- Hue, lightness, saturation

TEST(HueCircle, EdgeCases) {
  int h, l, s;
  RGBtoHLS(255, 0, 0, &h, &l, &s);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(l, 127);
  EXPECT_EQ(s, 255);
  RGBtoHLS(0, 255, 0, &h, &l, &s);
  EXPECT_EQ(h, 512);
  RGBtoHLS(0, 0, 255, &h, &l, &s);
  EXPECT_EQ(h, 1024);
  RGBtoHLS(90, 90, 90, &h, &l, &s);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l, 90);

  int r, g, b;
  HLStoRGB(&r, &g, &b, 77, 140, 0);
  EXPECT_EQ(r, 140);
  EXPECT_EQ(g, 140);
  EXPECT_EQ(b, 140);
  // Hue 1024 evaluates red at 1536, which the circle folds to 1 (not 0): the
  // rising edge gives m1 + (m2 - m1) / 256 instead of m1.
  HLStoRGB(&r, &g, &b, 1024, 127, 255);
  EXPECT_EQ(b, 254);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(r, 0 + (254 * 1 >> 8));
  HLStoRGB(&r, &g, &b, 0, 127, 255);
  EXPECT_EQ(r, 254);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
}

TEST(HueCircle, ComponentsStayInRangeAndRoundTrip) {
  for (int l = 0; l < 256; l += 3)
    for (int s = 0; s < 256; s += 5)
      for (int hue = 0; hue < 1536; hue += 7) {
        int r, g, b;
        HLStoRGB(&r, &g, &b, hue, l, s);
        ASSERT_TRUE(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255) << hue << " " << l << " " << s;
      }
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        int h, l, s, r2, g2, b2;
        RGBtoHLS(r, g, b, &h, &l, &s);
        ASSERT_TRUE(h >= -1 && h < 1536 && l >= 0 && l <= 255 && s >= 0 && s <= 255);
        HLStoRGB(&r2, &g2, &b2, h, l, s);
        EXPECT_NEAR(r2, r, 6) << r << "," << g << "," << b;
        EXPECT_NEAR(g2, g, 6) << r << "," << g << "," << b;
        EXPECT_NEAR(b2, b, 6) << r << "," << g << "," << b;
      }
}

// ---- Clipping and lines

TEST(ClipLine, Cases) {
  const PixelRect rect = {10, 20, 110, 120};
  struct Case {
    int x0, y0, x1, y1, result, cx0, cy0, cx1, cy1;
  } cases[] = {
      {20, 30, 40, 50, 1, 20, 30, 40, 50},          // inside: unchanged
      {0, 30, 5, 90, 0, 0, 30, 5, 90},              // wholly left: untouched, 0
      {0, 0, 200, 0, 0, 0, 0, 200, 0},              // above
      {0, 70, 200, 70, 1, 10, 70, 110, 70},         // across both sides
      {60, 0, 60, 500, 1, 60, 20, 60, 120},         // across top and bottom
      {0, 20, 20, 40, 1, 10, 30, 20, 40},           // enters through the left edge
      {100, 110, 130, 140, 1, 100, 110, 110, 120},  // leaves through the corner
      {0, 130, 20, 150, 0, 0, 130, 20, 150},        // below and left
      {5, 135, 25, 115, 1, 20, 120, 25, 115},       // cuts the corner region
  };
  for (const Case &c : cases) {
    int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    EXPECT_EQ(ClipLine(&x0, &y0, &x1, &y1, &rect), c.result) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_EQ(x0, c.cx0);
    EXPECT_EQ(y0, c.cy0);
    EXPECT_EQ(x1, c.cx1);
    EXPECT_EQ(y1, c.cy1);
  }
}

namespace {
struct Canvas {
  std::vector<uint8_t> pixels;
  PixelBuffer b = {};
  Canvas(int w, int h, int bpp) : pixels((size_t)w * h * bpp) {
    b.width = w, b.height = h, b.bytesPerPixel = bpp, b.rowBytes = w * bpp, b.data = pixels.data();
  }
  int Count(uint8_t v) const {
    int n = 0;
    for (size_t i = 0; i < pixels.size(); i += b.bytesPerPixel) n += pixels[i] == v;
    return n;
  }
  uint8_t At(int x, int y) const { return pixels[((size_t)y * b.width + x) * b.bytesPerPixel]; }
};
}  // namespace

TEST(PixDrawLine, LinesCoverTheirEndsOneStepAtATime) {
  const uint8_t ink[3] = {7, 7, 7};
  struct L {
    int x0, y0, x1, y1;
  } lines[] = {{2, 3, 17, 9}, {17, 9, 2, 3}, {4, 1, 6, 18}, {15, 2, 3, 12}, {5, 5, 5, 15}, {12, 4, 1, 4}, {3, 3, 3, 3}};
  for (const L &l : lines) {
    Canvas c(20, 20, 3);
    PixDrawLine(&c.b, ink, l.x0, l.y0, l.x1, l.y1, PIX_COPY);
    const int steps = std::max(abs(l.x1 - l.x0), abs(l.y1 - l.y0));
    EXPECT_EQ(c.Count(7), steps + 1) << l.x0 << "," << l.y0 << " " << l.x1 << "," << l.y1;
    EXPECT_EQ(c.At(l.x0, l.y0), 7);
    EXPECT_EQ(c.At(l.x1, l.y1), 7);
    // One pixel per row (steep) or per column (flat), each next to the last.
    for (int i = 0; i <= steps; i++) {
      const bool steep = abs(l.y1 - l.y0) > abs(l.x1 - l.x0);
      int lit = 0;
      for (int j = 0; j < 20; j++)
        lit += steep ? c.At(j, std::min(l.y0, l.y1) + i) == 7 : c.At(std::min(l.x0, l.x1) + i, j) == 7;
      EXPECT_EQ(lit, 1);
    }
  }
}

TEST(PixDrawLine, ModesAndClippingToTheBuffer) {
  Canvas c(8, 8, 2);
  const uint8_t a[2] = {0xF0, 0x0F}, x[2] = {0xFF, 0xFF};
  PixFillRect(&c.b, a, 6, 6, 1, 1);
  EXPECT_EQ(c.Count(0xF0), 36);
  PixDrawLine(&c.b, x, 0, 3, 7, 3, PIX_XOR);  // XOR twice restores what was there
  PixDrawLine(&c.b, x, 0, 3, 7, 3, PIX_XOR);
  EXPECT_EQ(c.Count(0xF0), 36);
  PixDrawLine(&c.b, x, -50, -50, 60, 60, PIX_COPY);  // outside parts are not written
  EXPECT_EQ(c.At(0, 0), 0xFF);
  EXPECT_EQ(c.At(7, 7), 0xFF);
  uint8_t out[2] = {};
  PixGetPixel(&c.b, out, 2, 1);
  EXPECT_EQ(out[0], 0xF0);
  EXPECT_EQ(out[1], 0x0F);
  const uint8_t run[6] = {1, 1, 2, 2, 3, 3};
  PixPutRun(&c.b, run, 6, 8, 0);  // the pixel past the edge is dropped
  EXPECT_EQ(c.At(6, 0), 1);
  EXPECT_EQ(c.At(7, 0), 2);
  uint8_t *p = nullptr;
  EXPECT_EQ(PixelAddress(&c.b, 8, 0, &p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(PixelAddress(&c.b, 7, 7, &p), 1);
  EXPECT_EQ(p, c.pixels.data() + (7 * 8 + 7) * 2);
}

// ---- Random numbers

TEST(Random, ShiftRegisterHasFullPeriodAndZeroStays) {
  EXPECT_EQ(LfsrStep(0), 0);
  uint16_t s = 1;
  int period = 0;
  do {
    s = LfsrStep(s);
    period++;
    ASSERT_NE(s, 0);
  } while (s != 1 && period < 70000);
  EXPECT_EQ(period, 65535);  // taps 0xB400 give every non-zero state once
  EXPECT_EQ(LfsrStep(1), 0xB400);
  EXPECT_EQ(LfsrStep(0xB400), 0x5A00);
}

TEST(Random, ReductionAndTable) {
  EXPECT_EQ(ReduceRandom(1000, 0, 0), 1000);
  EXPECT_EQ(ReduceRandom(1000, 7, 0), 1000 % 7);
  EXPECT_EQ(ReduceRandom(1000, 7, 1), 1000 % 14 - 7);
  for (int v = 0; v < 65536; v += 97) {
    int r = ReduceRandom((uint16_t)v, 10, 1);
    ASSERT_TRUE(r >= -10 && r <= 9);
  }
  std::vector<uint16_t> table(kRandomTableSize);
  FillRandomTable(table.data(), 0x10001);  // the low 16 bits: 1
  EXPECT_EQ(table[0], LfsrStep(1));
  for (int i = 1; i < kRandomTableSize; i++) ASSERT_EQ(table[i], LfsrStep(table[i - 1]));
}

// ---- Fixed-point text

TEST(FormatFixedPoint, FieldsAndOverflow) {
  struct Case {
    int32_t value;
    int decimals, width;
    const char *text;
  } cases[] = {
      {12345, 2, 6, "123.45"},
      {-150, 2, 7, "  -1.50"},
      {5, 2, 6, "   .05"},
      {-5, 2, 4, "-.05"},
      {0, 2, 4, " .00"},
      {42, 0, 5, "   42"},
      {-42, 0, 3, "-42"},
      {7, 1, 3, " .7"},
      // Too many digits for the field: never another number, never more bytes.
      {123456, 2, 6, "******"},
      {-12345, 2, 6, "******"},
      {1234, 0, 3, "***"},
      {INT32_MIN, 0, 11, "-2147483648"},
  };
  for (const Case &c : cases) {
    char text[32];
    memset(text, '#', sizeof text);
    FormatFixedPoint(c.value, text, c.decimals, c.width);
    EXPECT_STREQ(text, c.text) << c.value << " " << c.decimals << " " << c.width;
    EXPECT_EQ(text[c.width + 1], '#') << "wrote past the field and its terminating zero";
  }
  char untouched[8] = "abcdefg";
  FormatFixedPoint(5, untouched, 3, 3);  // width - 1 below decimals: nothing written
  EXPECT_STREQ(untouched, "abcdefg");
}
