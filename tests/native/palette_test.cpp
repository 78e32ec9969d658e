// The palette editor's arithmetic and the palette files: grid geometry and
// hit test, spread, sliders, drops, modes and markers, the ramp's point, and
// .PAL/.COL files built here byte by byte from their layout.
#include "panels/colour/palettecalc.h"
#include "panels/colour/palettefile.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// Only the RGB and alpha bytes are set by hand; ConvertSwatchColor then derives the other forms
// from them, which is why later tests can read hue or cyan straight from the result. Arguments are
// cut to a byte, so keep them within 0-255.
ColorSwatch Rgb(int r, int g, int b, int a = 255) {
  ColorSwatch s = {};
  s.red = (uint8_t)r, s.green = (uint8_t)g, s.blue = (uint8_t)b, s.alpha = (uint8_t)a;
  ConvertSwatchColor(&s, 0);
  return s;
}

// Both calls work on the same 256-swatch buffer: the first writes raw bytes into it and the second
// turns those into full swatches in place, so their order is fixed.
std::vector<ColorSwatch> DefaultPalette() {
  std::vector<ColorSwatch> p(256);
  DefaultPaletteTriplets((uint8_t *)p.data());
  ExpandRGBPalette(p.data());
  return p;
}

// A Targa header: colour map type, map length and entry bits, then the id.
std::vector<uint8_t> Header(int mapType, int length, int bits, int idLength = 0) {
  // The map length is stored low byte first, so 300 becomes 44 and 1. Byte 2, the image type,
  // stays 0 because a palette file carries no picture. The id bytes sit between header and map,
  // and a reader has to skip them.
  std::vector<uint8_t> h(18, 0);
  h[0] = (uint8_t)idLength, h[1] = (uint8_t)mapType, h[2] = 0;
  h[5] = (uint8_t)length, h[6] = (uint8_t)(length >> 8), h[7] = (uint8_t)bits;
  h.insert(h.end(), (size_t)idLength, 'x');
  return h;
}

// Runs the decoder over a memory copy of the bytes and hands back its result: 0 for success, -1 or
// -2 for the refusals tested at the end.
int Decode(const std::vector<uint8_t> &bytes, ColorSwatch *palette) {
  MemoryFile f;
  f.bytes = bytes;
  return DecodePaletteFile(f.io(), palette);
}

}  // namespace

TEST(PaletteGrid, GeometryAndHitTest) {
  // w = (300 - 34) / 16 = 16, h = (156 - 18) / 8 = 17: grid 290 x 154.
  const PaletteGrid g = PaletteGridSize(300, 156);
  // Both divisions round down: 266 / 16 is 16.6 and 138 / 8 is 17.25. The grid is then sized from
  // the whole patches plus 2-pixel lines on both sides of each: 16 * 16 + 17 * 2 = 290 and 8 * 17
  // + 9 * 2 = 154.
  EXPECT_EQ(g.patchWidth, 16);
  EXPECT_EQ(g.patchHeight, 17);
  EXPECT_EQ(g.width, 290);
  EXPECT_EQ(g.height, 154);
  struct Case {
    int bank, x, y, index;
  } cases[] = {
      {0, 2, 2, 0},       {0, 17, 18, 0},          {0, 19, 20, 0},  // a gap counts as the patch to its upper left
      {0, 20, 2, 1},      {1, 2, 2, 128},          {0, 2 + 10 * 18 + 5, 2 + 19 + 5, 26},
      {0, 287, 151, 127}, {1, 287, 151, 255},      {0, 1, 5, -1},
      {0, 5, 1, -1},      {0, 2 + 16 * 18, 5, -1}, {0, 5, 2 + 8 * 19, -1},
  };
  // Columns repeat every 18 pixels and rows every 19, after a 2-pixel border. For x 187, y 26 that
  // is column 185 / 18 = 10, row 24 / 19 = 1, so 16 + 10 = 26; bank 1 adds 128. The border at x or
  // y 1 misses, and so do x 290 and y 154, the first positions past the grid.
  for (const Case &c : cases) EXPECT_EQ(HitTestPalettePatch(g, c.bank, c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST(PaletteGrid, PictureShowsPatchesAndMarkers) {
  const PaletteGrid g = PaletteGridSize(34 + 16 * 4, 18 + 8 * 3);  // 4 x 3 patches
  std::vector<ColorSwatch> p = DefaultPalette();
  std::vector<uint32_t> px((size_t)g.width * g.height);
  // The pixel rows are stored bottom up, so y is flipped here to let the checks below count from
  // the top. Rows follow each other without padding.
  auto at = [&](int x, int y) { return px[(size_t)(g.height - 1 - y) * g.width + x]; };  // visual, top first
  // The last argument holds three marked entries, with -1 for none. The first gets the full frame
  // checked here; the second is the start marker, checked in the last picture.
  PaintPaletteGrid(px.data(), g, p.data(), 0, false, false, {26, -1, -1});
  EXPECT_EQ(at(0, 0), 0x7F7F7Fu);
  EXPECT_EQ(at(2 + 6 * 1, 2 + 5 * 0), 0xFF0000u);  // entry 1: red
  // entry 26 (column 10, row 1) pure blue, framed: light outside, dark inside
  const int x26 = 2 + 10 * 6, y26 = 2 + 5;
  EXPECT_EQ(at(x26 + 1, y26 + 1), 0x0000FFu);
  EXPECT_EQ(at(x26 - 2, y26 - 2), 0xFFFFFFu);
  EXPECT_EQ(at(x26 - 1, y26), 0u);
  // Patch 26 covers x26 to x26 + 3, so the dark line falls on x26 + 4 and the light one on x26 +
  // 5. The frame thus fills the 2-pixel gap exactly and stays off the neighbouring patch.
  EXPECT_EQ(at(x26 + 5, y26 + 1), 0xFFFFFFu);  // right outer line
  // alpha mode shows the alpha byte as a grey; bank B shows 128-255
  PaintPaletteGrid(px.data(), g, p.data(), 0, true, false, {-1, -1, -1});
  // Entry 0 of the default palette has alpha 0 and entry 1 has 255, hence black and white although
  // entry 1 is red.
  EXPECT_EQ(at(2, 2), 0u);
  EXPECT_EQ(at(8, 2), 0xFFFFFFu);
  // With the last flag set a pixel holds four inks instead of RGB, yellow in the lowest byte and
  // black in the highest, so even the background has a different value.
  PaintPaletteGrid(px.data(), g, p.data(), 1, false, true, {-1, 130, 26});
  EXPECT_EQ(at(0, 0), 0x99999999u);
  // entry 128 (k = 0: red 128): inks yellow 255, magenta 255, cyan 127, black 127
  EXPECT_EQ(at(3, 3), 0x7F7FFFFFu);
  const int x130 = 2 + 2 * 6;
  EXPECT_EQ(at(x130 + 4, 2), 0x99999999u) << "the start marker's right side is open";
  EXPECT_EQ(at(x130 - 1, 2), 0xFFFFFFFFu);
}

TEST(PaletteEdit, SpreadSteps) {
  std::vector<ColorSwatch> p(256);
  // A uniform 7 makes a stray write visible, and the alpha check further down relies on it for
  // entry 31.
  for (auto &s : p) s = Rgb(7, 7, 7);
  p[0] = Rgb(0, 255, 10);
  p[3] = Rgb(255, 0, 10);
  // The ends are given in reverse, 3 before 0, and the result must still run from entry 0 to entry
  // 3: 255 over three steps is 85 each.
  SpreadPalette(p.data(), 3, 0, false);
  EXPECT_EQ((std::vector<int>{p[1].red, p[2].red}), (std::vector<int>{85, 170}));
  EXPECT_EQ((std::vector<int>{p[1].green, p[2].green}), (std::vector<int>{170, 85}));
  EXPECT_EQ((std::vector<int>{p[1].cyan, p[2].cyan}), (std::vector<int>{170, 85}));
  EXPECT_EQ(p[1].blue, 10);
  // HLS from the new RGB; the alpha bytes stay
  ColorSwatch want = p[1];
  // Converting a copy again from its RGB must change nothing, which shows that the spread already
  // refreshed hue and lightness for the entries it filled.
  ConvertSwatchColor(&want, 0);
  EXPECT_EQ(p[1].hue, want.hue);
  EXPECT_EQ(p[1].lightness, want.lightness);
  // 10 and 11: nothing; 10 and 20: nine entries, the ends stay
  std::vector<ColorSwatch> before = p;
  SpreadPalette(p.data(), 10, 11, false);
  EXPECT_EQ(memcmp(p.data(), before.data(), 256 * 16), 0);
  p[10] = Rgb(0, 0, 0), p[20] = Rgb(100, 0, 0);
  before = p;
  SpreadPalette(p.data(), 10, 20, false);
  for (int i = 11; i < 20; i++) EXPECT_EQ(p[i].red, (i - 10) * 10) << i;
  EXPECT_EQ(memcmp(&p[10], &before[10], 16), 0);
  EXPECT_EQ(memcmp(&p[20], &before[20], 16), 0);
  EXPECT_EQ(memcmp(&p[21], &before[21], 16), 0);
  // a falling channel with a remainder: 10 down to 0 over 4 steps
  p[30] = Rgb(10, 0, 0, 10), p[34] = Rgb(0, 0, 0, 250);
  // Alpha climbs by (250 - 10) / 4 = 60 per entry. Red also differs between the two ends, so a
  // spread that ignored the mode would show up in entry 31.
  SpreadPalette(p.data(), 30, 34, true);
  EXPECT_EQ((std::vector<int>{p[31].alpha, p[32].alpha, p[33].alpha}), (std::vector<int>{70, 130, 190}));
  EXPECT_EQ(p[31].alpha3, 70);
  EXPECT_EQ(p[31].red, 7) << "alpha mode leaves the colour";
  p[40] = Rgb(10, 0, 0), p[44] = Rgb(0, 0, 0);
  SpreadPalette(p.data(), 40, 44, false);
  // delta -10, step -2, remainder -2, error from -2: 8-1, 5, 3-1 ... by the rule
  EXPECT_EQ((std::vector<int>{p[41].red, p[42].red, p[43].red}), (std::vector<int>{7, 5, 2}));
}

// A drop moves either the colour or the alpha, never both, and in either case the three alpha
// bytes must end up equal. Each half starts from a fresh copy of the target.
TEST(PaletteEdit, DropsKeepAlphaOrTakeOnlyAlpha) {
  ColorSwatch target = Rgb(1, 2, 3, 40);
  const ColorSwatch colour = Rgb(200, 100, 50, 222);
  ColorSwatch t = target;
  DropSwatchColor(&t, colour, false);
  EXPECT_EQ((std::vector<int>{t.red, t.green, t.blue, t.alpha, t.alpha2, t.alpha3}),
            (std::vector<int>{200, 100, 50, 40, 40, 40}));
  t = target;
  DropSwatchColor(&t, colour, true);
  EXPECT_EQ((std::vector<int>{t.red, t.green, t.blue, t.alpha, t.alpha2, t.alpha3}),
            (std::vector<int>{1, 2, 3, 222, 222, 222}));
}

TEST(PaletteEdit, SlidersByModel) {
  ColorSwatch c = Rgb(255, 128, 0, 90);
  struct Case {
    int model;
    bool alpha;
    int count, max;
    std::vector<int> values, labels;
  } cases[] = {
      {PALETTE_RGB, false, 3, 255, {255, 128, 0}, {0, 1, 2}},
      {PALETTE_HLS, false, 3, 255, {c.hue, c.lightness, c.saturation}, {3, 4, 5}},
      // cyan 0, magenta 127, yellow 255, black 0 as (v*100 + 127) / 255
      {PALETTE_CMYK, false, 4, 100, {0, 50, 100, 0}, {6, 7, 8, 9}},
      {PALETTE_CMYK, true, 1, 255, {90}, {10}},
  };
  // The alpha flag overrides the model: CMYK with alpha has a single slider up to 255, not four up
  // to 100. In HLS the second slider is lightness, and the labels number the sliders on across the
  // models.
  for (const Case &k : cases) {
    EXPECT_EQ(PaletteSliderCount(k.model, k.alpha), k.count);
    EXPECT_EQ(PaletteSliderMax(k.model, k.alpha), k.max);
    for (int i = 0; i < k.count; i++) {
      EXPECT_EQ(PaletteSliderValue(c, k.model, k.alpha, i), k.values[i]) << k.model << " " << i;
      EXPECT_EQ(PaletteSliderLabel(k.model, k.alpha, i), k.labels[i]);
    }
  }
  ColorSwatch s = c;
  SetPaletteSliderValue(&s, PALETTE_CMYK, false, 0, 50);  // cyan (50*255 + 50) / 100 = 128
  EXPECT_EQ(s.cyan, 128);
  // Moving one slider has to refresh the other forms as well: cyan 128 gives red 255 - 128 = 127,
  // and below, blue 255 gives yellow 0.
  EXPECT_EQ(s.red, 127);
  SetPaletteSliderValue(&s, PALETTE_RGB, false, 2, 255);  // blue
  EXPECT_EQ(s.blue, 255);
  EXPECT_EQ(s.yellow, 0);
  SetPaletteSliderValue(&s, PALETTE_RGB, true, 0, 17);
  EXPECT_EQ((std::vector<int>{s.alpha, s.alpha2, s.alpha3, s.blue}), (std::vector<int>{17, 17, 17, 255}));
  s = Rgb(0, 0, 0);
  SetPaletteSliderValue(&s, PALETTE_HLS, false, 1, 128);  // lightness: a grey
  EXPECT_EQ(s.red, s.green);
  // Only a lower bound is checked, since the trip from HLS to RGB may round 128 to a neighbouring
  // value.
  EXPECT_GE(s.red, 127);
}

TEST(PaletteEdit, FindByModel) {
  std::vector<ColorSwatch> p = DefaultPalette();
  ColorSwatch blue = Rgb(0, 0, 255);
  EXPECT_EQ(FindPalettePatch(p.data(), blue, PALETTE_RGB, false), 26);
  EXPECT_EQ(FindPalettePatch(p.data(), blue, PALETTE_CMYK, false), 26);
  // In alpha mode the colour is ignored: 1, 2, 3 is not in the palette, as the next check shows,
  // but its alpha 0 matches entry 0.
  EXPECT_EQ(FindPalettePatch(p.data(), Rgb(1, 2, 3, 0), PALETTE_RGB, true), 0);
  EXPECT_EQ(FindPalettePatch(p.data(), Rgb(1, 2, 3), PALETTE_RGB, false), -1);
}

TEST(PaletteEdit, ModesMarkersAndRange) {
  PaletteModes m = {{false, false, false}, -1, false};
  // The return value names the mode that had to be switched off to make room, or -1 if there was
  // none. Pressing the active mode again, as at the end of the Set Range steps, just turns it off
  // and also returns -1.
  EXPECT_EQ(PressPaletteMode(&m, PALETTE_COPY), -1);
  EXPECT_TRUE(m.on[PALETTE_COPY]);
  EXPECT_EQ(PressPaletteMode(&m, PALETTE_SPREAD), PALETTE_COPY) << "Spread turns Copy off first";
  EXPECT_FALSE(m.on[PALETTE_COPY]);
  EXPECT_TRUE(m.on[PALETTE_SPREAD]);
  // Stands for a spread whose first patch is already chosen; leaving Spread must forget it, or the
  // next spread would begin from an old patch.
  m.spreadStart = 12;
  EXPECT_EQ(PressPaletteMode(&m, PALETTE_SETRANGE), PALETTE_SPREAD);
  EXPECT_EQ(m.spreadStart, -1);
  // Set Range: another patch moves the start, then the end once grabbed
  int start = 1, end = 31;
  EXPECT_EQ(PressRangeMarker(&m, &start, &end, 40), 0);
  EXPECT_EQ((std::vector<int>{start, end}), (std::vector<int>{40, 31}));
  // Pressing a patch that is itself a marker grabs that marker and returns 1 without moving
  // anything. The press on 50 then moves the end, while 40 stays the start.
  EXPECT_EQ(PressRangeMarker(&m, &start, &end, 31), 1);
  EXPECT_EQ(PressRangeMarker(&m, &start, &end, 50), 0);
  EXPECT_EQ((std::vector<int>{start, end}), (std::vector<int>{40, 50}));
  EXPECT_EQ(PressPaletteMode(&m, PALETTE_SETRANGE), -1);
  EXPECT_FALSE(m.on[PALETTE_SETRANGE]);
  // markers into the ramp; one outside 0-255 takes the ramp's back
  int32_t rs = 5, re = 9;
  int ms = 40, me = 300;
  // Values flow both ways: marker 40 is valid and goes into the ramp, while 300 is not and is
  // replaced by the ramp's own end, 9.
  SetRampPaletteRange(&rs, &re, &ms, &me);
  EXPECT_EQ((std::vector<int>{rs, re, ms, me}), (std::vector<int>{40, 9, 40, 9}));
  struct Touch {
    int start, end, a, b;
    bool touched;
  } touches[] = {{10, 20, 5, 9, false},
                 {10, 20, 9, 10, true},
                 {20, 10, 15, 15, true},
                 {10, 20, 21, 30, false},
                 {10, 20, -1, 3, true}};
  // Both ranges include their ends, so 9-10 touches 10-20, and the ramp may run backwards. A
  // changed range that starts at -1 counts as touching, even though 3 lies below 10.
  for (const Touch &t : touches) EXPECT_EQ(RampRangeTouched(t.start, t.end, t.a, t.b), t.touched);
}

TEST(PaletteEdit, RampPointAndWell) {
  // range 80: offset 0 is 0, 40 is 500, 80 is 1000; beyond clamps; (3/2 + 1000) / 3 is 333
  struct Case {
    int offset, range, point;
  } cases[] = {{0, 80, 0}, {40, 80, 500}, {80, 80, 1000}, {90, 80, 1000}, {-5, 80, 0}, {1, 3, 333}, {0, 0, 0}};
  // A range of 0 must yield 0 and not a division by zero.
  for (const Case &c : cases) EXPECT_EQ(RampPointFromOffset(c.offset, c.range), c.point) << c.offset;
  EXPECT_EQ(RampOffsetFromPoint(500, 80), 40);
  EXPECT_EQ(RampOffsetFromPoint(1000, 80), 80);
  EXPECT_EQ(RampOffsetFromPoint(333, 81), 27);  // (81*333 + 500) / 1000
}

TEST(PaletteFile, FullPaletteRoundTripIsExact) {
  std::vector<ColorSwatch> p = DefaultPalette();
  // A reserved byte and a hue that does not fit its colour would both be lost if the decoder
  // rebuilt the entries, so they prove that the full form is copied byte for byte. Its size is 18
  // + 256 * 16 = 4114.
  p[7].reserved[1] = 9;
  p[8].hue = 201;  // stored bytes, not recomputed
  const std::vector<uint8_t> bytes = EncodePaletteFile(p.data(), false);
  ASSERT_EQ(bytes.size(), 4114u);
  const std::vector<uint8_t> head = {0, 1, 0, 0, 0, 0, 1, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), head);
  EXPECT_EQ(memcmp(bytes.data() + 18, p.data(), 4096), 0);
  std::vector<ColorSwatch> back(256);
  EXPECT_EQ(Decode(bytes, back.data()), 0);
  EXPECT_EQ(memcmp(back.data(), p.data(), 4096), 0);
}

TEST(PaletteFile, RgbPaletteGetsFreshForms) {
  std::vector<ColorSwatch> p = DefaultPalette();
  p[5].alpha = 77;
  const std::vector<uint8_t> bytes = EncodePaletteFile(p.data(), true);
  ASSERT_EQ(bytes.size(), 1042u);
  EXPECT_EQ(bytes[7], 32);
  // Entry 26, pure blue, starts at 18 + 26 * 4 = 122, and its bytes run blue, green, red, alpha.
  EXPECT_EQ((std::vector<int>{bytes[18 + 26 * 4], bytes[19 + 26 * 4], bytes[20 + 26 * 4], bytes[21 + 26 * 4]}),
            (std::vector<int>{255, 0, 0, 255}));
  // into a palette whose grey entry 120 holds hue 99 and whose forms are stale
  std::vector<ColorSwatch> into(256);
  for (auto &s : into) s = Rgb(3, 3, 3), s.hue = 99, s.cyan = 1;
  EXPECT_EQ(Decode(bytes, into.data()), 0);
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(memcmp(&into[i], &p[i], 3), 0) << i;
    EXPECT_EQ(into[i].alpha, i == 5 ? 77 : p[i].alpha);
    EXPECT_EQ(into[i].alpha2, into[i].alpha);
    EXPECT_EQ(into[i].cyan, 255 - p[i].red);
  }
  // A grey has no hue of its own, so the value already in the target palette survives, whereas the
  // blue entry 26 gets a newly computed one.
  EXPECT_EQ(into[120].hue, 99) << "a grey keeps the hue it had";
  EXPECT_EQ(into[26].hue, p[26].hue);
}

TEST(PaletteFile, FormByFilterAndExtension) {
  struct Case {
    const char *path;
    int type;
    bool rgb;
  } cases[] = {{"A.PAL", 1, false}, {"a.pal", 2, true},      {"b.col", 1, true},    {"B.CoL", 3, true},
               {"c", 3, false},     {"d.col.pal", 1, false}, {"x.colour", 1, false}};
  // Type 2 gives the RGB form even for .pal; types 1 and 3 go by the extension, in any letter
  // case. Only the last extension counts and it must match whole, so d.col.pal and x.colour are
  // not RGB.
  for (const Case &c : cases) EXPECT_EQ(PaletteFileIsRgb(c.path, c.type), c.rgb) << c.path << " " << c.type;
}

TEST(PaletteFile, OtherColourMapsAndRefusals) {
  const std::vector<ColorSwatch> original = DefaultPalette();
  std::vector<ColorSwatch> p = original;
  // 24-bit entries with an id field, more than 256 of them: the first 256,
  // alpha 0 for entry 0 and 255 elsewhere
  std::vector<uint8_t> f = Header(1, 300, 24, 5);
  // Each entry differs per channel, so a decoder that failed to skip the 5 id bytes would mix up
  // the colours. Green wraps at a byte: entry 100 holds 300 & 255 = 44.
  for (int i = 0; i < 300; i++) f.insert(f.end(), {(uint8_t)i, (uint8_t)(i * 3), (uint8_t)(255 - i)});
  ASSERT_EQ(Decode(f, p.data()), 0);
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ((std::vector<int>{p[i].blue, p[i].green, p[i].red}), (std::vector<int>{i, (i * 3) & 255, 255 - i}));
    EXPECT_EQ(p[i].alpha, i ? 255 : 0);
  }
  // 8-bit grey and 16-bit 5-5-5 entries, a map shorter than 256 entries:
  // the entries past it stay
  p = original;
  f = Header(1, 2, 8);
  f.insert(f.end(), {10, 200});
  ASSERT_EQ(Decode(f, p.data()), 0);
  EXPECT_EQ((std::vector<int>{p[1].blue, p[1].green, p[1].red, p[1].alpha}), (std::vector<int>{200, 200, 200, 255}));
  EXPECT_EQ(memcmp(&p[2], &original[2], 254 * 16), 0);
  f = Header(1, 1, 15);
  // A 15-bit entry still takes two bytes, low byte first: 0x7C1F has 31 in the top and bottom five
  // bits, and 31 widens to 255.
  f.insert(f.end(), {0x1F, 0x7C});  // red 31, blue 31: magenta
  ASSERT_EQ(Decode(f, p.data()), 0);
  EXPECT_EQ((std::vector<int>{p[0].blue, p[0].green, p[0].red, p[0].alpha}), (std::vector<int>{255, 0, 255, 0}));
  // Refused, the palette untouched: entries over 16 bytes, no colour map,
  // entries of 0 bits, a short map, a short header.
  std::vector<uint8_t> longEntries = Header(1, 256, 136);
  // The map data is complete, here and in noMap, so the refusal must come from the header: 136
  // bits are 17 bytes, one more than a swatch holds.
  longEntries.resize(18 + 256 * 17, 1);
  std::vector<uint8_t> noMap = Header(0, 256, 32);
  noMap.resize(18 + 1024, 1);
  std::vector<uint8_t> zeroBits = Header(1, 256, 0);
  std::vector<uint8_t> zeroLength = Header(1, 0, 32);
  std::vector<uint8_t> shortId = Header(1, 256, 32, 200);
  shortId.resize(18 + 100);
  std::vector<uint8_t> shortMap = Header(1, 256, 32);
  // One byte short of 256 * 4, and filled with 9 so that entries written before the shortage was
  // noticed would show.
  shortMap.resize(18 + 1023, 9);
  const struct {
    std::vector<uint8_t> bytes;
    int result;
  } refused[] = {{longEntries, -2}, {noMap, -2},    {zeroBits, -2},
                 {zeroLength, -2},  {shortMap, -2}, {std::vector<uint8_t>(17, 0), -1},
                 {shortId, -1}};
  // -1 means the header or its id field could not be read in full; -2 means the colour map is
  // unsuitable or cut short. The palette is reset each time so that one case cannot hide damage
  // done by another.
  for (const auto &r : refused) {
    p = original;
    EXPECT_EQ(Decode(r.bytes, p.data()), r.result) << r.bytes.size();
    EXPECT_EQ(memcmp(p.data(), original.data(), 4096), 0) << r.bytes.size();
  }
}
