// Colour swatches: the conversions between their three forms on the cases
// that pin them, and the built-in palette's rows.
#include "panels/colour/swatch.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Fields not named here start at zero, so the HLS and CMYK bytes hold nothing until a conversion
// fills them.
ColorSwatch Rgb(int r, int g, int b, int a = 255) {
  ColorSwatch s = {};
  s.red = (uint8_t)r, s.green = (uint8_t)g, s.blue = (uint8_t)b, s.alpha = (uint8_t)a;
  return s;
}
// Reads the swatch as 16 raw bytes, so one comparison covers all its forms at once. They are
// widened to int so that a failure prints numbers.
std::vector<int> Bytes(const ColorSwatch &s) {
  const uint8_t *p = (const uint8_t *)&s;
  return std::vector<int>(p, p + 16);
}

}  // namespace

TEST(Swatch, PureRedThroughEveryForm) {
  ColorSwatch s = Rgb(255, 0, 0, 200);
  ConvertSwatchColor(&s, 0);
  // Each ink is the complement of its channel: yellow 255 - 0, magenta 255 - 0, cyan 255 - 255,
  // with no black.
  EXPECT_EQ((std::vector<int>{s.yellow, s.magenta, s.cyan, s.black, s.alpha3}),
            (std::vector<int>{255, 255, 0, 0, 200}));
  EXPECT_EQ(s.hue, 0);
  EXPECT_EQ(s.saturation, 255);
  EXPECT_EQ(s.alpha2, 200);
  ColorSwatch back = s;
  // Spoil the RGB bytes so that the match below shows they were rebuilt from the inks.
  back.red = back.green = back.blue = 9;
  ConvertSwatchCMYK(&back, 1);
  EXPECT_EQ(Bytes(back), Bytes(s));
  // from HLS: red again, to the HLS arithmetic's rounding
  ColorSwatch h = s;
  h.red = h.green = h.blue = 0;
  ConvertSwatchColor(&h, 1);
  EXPECT_GE(h.red, 254);
  EXPECT_EQ(h.green + h.blue, 0);
  EXPECT_EQ(h.yellow, 255 - h.blue);
}

TEST(Swatch, AGreyKeepsItsHueAndBlackDominatesFromCMYK) {
  ColorSwatch s = Rgb(90, 90, 90);
  // A grey has no hue of its own, so a planted 77 shows whether a conversion overwrites it.
  s.hue = 77;
  ConvertSwatchColor(&s, 0);
  EXPECT_EQ(s.hue, 77);
  EXPECT_EQ(s.saturation, 0);
  s.hue = 77;
  ConvertSwatchColor(&s, 2);
  EXPECT_EQ(s.hue, 77);
  UpdateSwatchHLSForModel(&s, false);
  EXPECT_EQ(s.hue, 77);
  ColorSwatch c = {};
  // The larger of ink and black counts, not their sum: green is 255 - max(10, 100) = 155, where
  // adding would give 145.
  c.cyan = 255, c.magenta = 10, c.yellow = 0, c.black = 100;
  ConvertSwatchCMYK(&c, 1);
  EXPECT_EQ((std::vector<int>{c.red, c.green, c.blue}), (std::vector<int>{0, 155, 155}));
}

TEST(Swatch, HueBytesTurnBackIntoTheirHue) {
  // Hue byte 255 is hue 1535 (magenta's side of red), byte 0 is red.
  ColorSwatch s = {};
  s.lightness = 128, s.saturation = 255, s.hue = 0;
  ConvertSwatchColor(&s, 1);
  EXPECT_EQ(s.red, 255);
  EXPECT_EQ(s.green, s.blue);  // hue 0 is red itself
  s.hue = 255;
  ConvertSwatchColor(&s, 1);
  EXPECT_EQ(s.red, 255);
  EXPECT_LE(s.green, 1);
  EXPECT_LE(s.blue, 3);  // hue 1535: a breath towards magenta
  // Blue at or above green puts the colour on the magenta side of red, not the yellow side.
  EXPECT_GE(s.blue, s.green);
}

TEST(Swatch, HLSOfACMYKColourComesFromItsInks) {
  ColorSwatch s = Rgb(0, 0, 0);  // RGB says black, the inks say pure cyan
  s.cyan = 255;
  UpdateSwatchHLSForModel(&s, true);
  // Cyan lies halfway round the 1536 hue steps. Adding 768 rounds to nearest: 127.5 becomes 128.
  EXPECT_EQ(s.hue, (768 * 255 + 768) / 1536);
  EXPECT_EQ(s.red, 0);  // the RGB bytes stay
  UpdateSwatchHLSForModel(&s, false);
  EXPECT_EQ(s.saturation, 0);
}

TEST(Swatch, TheDefaultPaletteHasItsRows) {
  ColorSwatch p[256];
  // The triplets go into the front of the swatch array itself and are then expanded in place, so
  // both calls need the same buffer, in this order.
  DefaultPaletteTriplets((uint8_t *)p);
  ExpandRGBPalette(p);
  auto rgb = [&](int i) { return std::vector<int>{p[i].red, p[i].green, p[i].blue}; };
  EXPECT_EQ(rgb(0), (std::vector<int>{0, 0, 0}));
  // Entries 0 and 255 are both black; only alpha tells them apart.
  EXPECT_EQ(p[0].alpha, 0);
  EXPECT_EQ(rgb(1), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(rgb(16), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(rgb(26), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(rgb(31), (std::vector<int>{255, 0, 255}));
  EXPECT_EQ(rgb(96), (std::vector<int>{231, 212, 182}));
  EXPECT_EQ(rgb(111), (std::vector<int>{105, 68, 0}));
  // Three ramps of 16: white down to black, half red up to full red, and deep blue up to white (k
  // = 15 gives 255, 255, 255).
  for (int k = 0; k < 16; k++) {
    EXPECT_EQ(rgb(112 + k), (std::vector<int>(3, 255 - 17 * k)));
    EXPECT_EQ(rgb(128 + k), (std::vector<int>{128 + 127 * k / 15, 0, 0}));
    EXPECT_EQ(rgb(208 + k), (std::vector<int>{16 * k + 15, 16 * k + 15, 255}));
  }
  EXPECT_EQ(rgb(233), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(rgb(234), (std::vector<int>{64, 0, 64}));
  EXPECT_EQ(rgb(254), (std::vector<int>{255, 255, 0}));
  EXPECT_EQ(rgb(255), (std::vector<int>{0, 0, 0}));
  for (int i = 1; i < 256; i++) {
    EXPECT_EQ(p[i].alpha, 255) << i;
    EXPECT_EQ(p[i].alpha3, 255) << i;
    EXPECT_EQ(p[i].yellow, 255 - p[i].blue) << i;
  }
  EXPECT_EQ(p[120].hue, 0);  // greys get hue 0 here
  // Even the weakest channel is bright in 33 to 63, and even the strongest is subdued in 65 to 95.
  for (int i = 33; i < 64; i++) EXPECT_GE(std::min({p[i].red, p[i].green, p[i].blue}), 164) << i;
  for (int i = 65; i < 96; i++) EXPECT_LE(std::max({p[i].red, p[i].green, p[i].blue}), 158) << i;
}

// The swatch frame drawn as the colour wells and palette patches show it:
// each visual row (top first) of an 8 x 6 picture, frame 6 x 5; L light,
// D dark, . untouched.
TEST(Swatch, FrameLinesByEdgeFlags) {
  struct Case {
    // Bit 1 leaves the left side open and bit 0 the right; the dark lines then run out to that
    // edge.
    int edges;
    const char *rows[6];
  } cases[] = {
      {0, {"LLLLLL..", "LDDDDL..", "LD..DL..", "LDDDDL..", "LLLLLL..", "........"}},
      {2, {"LLLLLL..", "DDDDDL..", "....DL..", "DDDDDL..", "LLLLLL..", "........"}},
      {1, {"LLLLLL..", "LDDDDD..", "LD......", "LDDDDD..", "LLLLLL..", "........"}},
      {3, {"LLLLLL..", "DDDDDD..", "........", "DDDDDD..", "LLLLLL..", "........"}},
  };
  for (bool cmyk : {false, true}) {
    // As inks, light is no ink and dark is all four in full, the reverse of RGB. The blank value
    // differs from both, so a stray write shows.
    const uint32_t light = cmyk ? 0u : 0x00FFFFFFu, dark = cmyk ? 0xFFFFFFFFu : 0u, blank = 0x12345678u;
    for (const Case &c : cases) {
      std::vector<uint32_t> px(8 * 6, blank);
      DrawSwatchFrame(px.data(), 8, 6, 6, 5, c.edges, cmyk);
      for (int v = 0; v < 6; v++)
        for (int x = 0; x < 8; x++) {
          const char k = c.rows[v][x];
          const uint32_t want = k == 'L' ? light : k == 'D' ? dark : blank;
          // The picture is stored bottom row first: visual row 0 starts at pixel 40 and row 5 at
          // pixel 0.
          EXPECT_EQ(px[(size_t)(5 - v) * 8 + x], want)
              << "edges " << c.edges << " cmyk " << cmyk << " row " << v << " column " << x;
        }
    }
  }
}
