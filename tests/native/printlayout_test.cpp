// The printed page's arithmetic: sizes and places from the page-setup rules
// worked by hand, the row bands of the 1/256 accumulator, caption places,
// crop marks, the grey bar and the caption's tokens.
#include "queue/printing/printlayout.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Letter paper at 100 dpi, no unprintable edge.
PrintDevice Letter(int ppi = 100, int offset = 0) {
  PrintDevice d{};
  d.ppiX = d.ppiY = ppi;
  d.pageW = (int)(8.5 * ppi), d.pageH = 11 * ppi;
  d.offsetX = d.offsetY = offset;
  d.printW = d.pageW - 2 * offset, d.printH = d.pageH - 2 * offset;
  return d;
}

PrintSetupValues Values(int flags, double w = 4, double h = 0, double margin = 0.75, int aspectV = 100) {
  PrintSetupValues s{};
  s.margins[0] = s.margins[1] = margin;
  s.size[0] = w, s.size[1] = h;
  s.aspectV = aspectV, s.aspectH = 100;
  s.flags = flags;
  return s;
}

TEST(PrintLayout, PrintedSizes) {
  struct Case {
    int pageH100;  // paper height at 100 dpi
    int flags;
    double w, h;
    int aspectV;
    double wantW, wantH;
  } cases[] = {
      // 8.5 in paper less two 0.75 in margins leaves 7 in.
      {1100, 0x40, 0, 0, 100, 7.0, 3.5},
      {1100, 0x40, 0, 0, 200, 7.0, 7.0},
      // 6.5 in paper leaves 5 in of height: the 7 x 7 shrinks to it.
      {650, 0x40, 0, 0, 200, 5.0, 5.0},
      // No size at all: 4 in high.
      {1100, 0, 0, 0, 100, 8.0, 4.0},
      // A width alone, a height alone.
      {1100, 0, 3, 0, 100, 3.0, 1.5},
      {1100, 0, 0, 2, 100, 4.0, 2.0},
      {1100, 0, 0, 2, 200, 2.0, 2.0},
      // Both given: as they stand.
      {1100, 0, 3, 5, 100, 3.0, 5.0},
  };
  for (const Case &c : cases) {
    PrintDevice d = Letter();
    d.pageH = d.printH = c.pageH100;
    PrintPlacement p;
    ASSERT_EQ(PrintLayout(d, Values(c.flags | 3, c.w, c.h, 0.75, c.aspectV), 1000, 500, &p), PRINTLAYOUT_OK);
    EXPECT_NEAR(p.widthIn, c.wantW, 1e-9) << c.flags << " " << c.w << " " << c.h << " " << c.aspectV;
    EXPECT_NEAR(p.heightIn, c.wantH, 1e-9) << c.flags << " " << c.w << " " << c.h << " " << c.aspectV;
    EXPECT_EQ(p.w, (int)(c.wantW * 100 + 0.5));
    EXPECT_EQ(p.h, (int)(c.wantH * 100 + 0.5));
  }
}

TEST(PrintLayout, PlacesCountFromThePapersEdge) {
  // 300 dpi letter paper whose printable area starts 0.25 in (75 pixels) in.
  const PrintDevice d = Letter(300, 75);
  PrintPlacement p;
  // Uncentred, 1 in margins: 1 in of paper, 0.75 in of printable area.
  ASSERT_EQ(PrintLayout(d, Values(0, 2, 1, 1.0), 200, 100, &p), PRINTLAYOUT_OK);
  EXPECT_EQ(p.x, 225);
  EXPECT_EQ(p.y, 225);
  EXPECT_EQ(p.w, 600);
  EXPECT_EQ(p.h, 300);
  // Centred on the paper, not on the printable area.
  ASSERT_EQ(PrintLayout(d, Values(3, 2, 1, 1.0), 200, 100, &p), PRINTLAYOUT_OK);
  EXPECT_EQ(p.x, (2550 - 600) / 2 - 75);
  EXPECT_EQ(p.y, (3300 - 300) / 2 - 75);
  // Centred one way only.
  ASSERT_EQ(PrintLayout(d, Values(1, 2, 1, 0.5), 200, 100, &p), PRINTLAYOUT_OK);
  EXPECT_EQ(p.x, (2550 - 600) / 2 - 75);
  EXPECT_EQ(p.y, 75);
  // Fitted with 1 in margins: 6.5 in wide, 1 in of paper left each side.
  ASSERT_EQ(PrintLayout(d, Values(0x40, 0, 0, 1.0), 200, 100, &p), PRINTLAYOUT_OK);
  EXPECT_EQ(p.w, 1950);
  EXPECT_EQ(p.x, 225);
}

TEST(PrintLayout, RefusesWhatCannotBePrinted) {
  const PrintDevice d = Letter();
  PrintPlacement p;
  // Margins that meet or cross in the middle of the paper.
  EXPECT_EQ(PrintLayout(d, Values(0x40, 0, 0, 4.25), 100, 100, &p), PRINTLAYOUT_NOROOM);
  EXPECT_EQ(PrintLayout(d, Values(0, 2, 2, 6.0), 100, 100, &p), PRINTLAYOUT_NOROOM);
  // Below one device pixel either way.
  EXPECT_EQ(PrintLayout(d, Values(0, 0.004, 0, 0), 100, 100, &p), PRINTLAYOUT_TOOSMALL);
  EXPECT_EQ(PrintLayout(d, Values(0, 5, 0, 0), 10000, 1, &p), PRINTLAYOUT_TOOSMALL);
  EXPECT_EQ(PrintLayout(d, Values(0, 0.005, 0.005, 0), 100, 100, &p), PRINTLAYOUT_OK);
  EXPECT_EQ(p.w, 1);
}

// Every step of the print loop.
struct Step {
  int src, dev, band;
};
std::vector<Step> Steps(int H, int D) {
  PrintRowSteps s;
  StartPrintRows(&s, H, D);
  std::vector<Step> out;
  Step t;
  while (NextPrintRows(&s, &t.src, &t.dev, &t.band)) out.push_back(t);
  return out;
}

TEST(PrintRows, EnlargingAlternatesBandsByTheAccumulator) {
  // 100 rows to 250: f = (50 x 256 + 50) / 100 = 128, so 2, 3, 2, 3 ...
  const std::vector<Step> s = Steps(100, 250);
  ASSERT_EQ(s.size(), 100u);
  int dev = 0;
  for (int i = 0; i < 100; i++) {
    EXPECT_EQ(s[i].src, 99 - i);
    EXPECT_EQ(s[i].dev, dev);
    EXPECT_EQ(s[i].band, i % 2 ? 3 : 2) << i;
    dev += s[i].band;
  }
  EXPECT_EQ(dev, 250);
  // The same size: one row each; twice as high: two each.
  for (const Step &t : Steps(7, 7)) EXPECT_EQ(t.band, 1);
  for (const Step &t : Steps(7, 14)) EXPECT_EQ(t.band, 2);
}

TEST(PrintRows, ReducingSkipsRowsByTheSameRule) {
  // 250 rows to 100: one device row a step, the source moving 2, 3, 2, 3 ...
  const std::vector<Step> s = Steps(250, 100);
  ASSERT_EQ(s.size(), 100u);
  int src = 249;
  for (int i = 0; i < 100; i++) {
    EXPECT_EQ(s[i].src, src) << i;
    EXPECT_EQ(s[i].dev, i);
    EXPECT_EQ(s[i].band, 1);
    src -= i % 2 ? 3 : 2;
  }
}

TEST(PrintRows, BandsFillTheDeviceRowsExactly) {
  // Odd sizes both ways: bands are the whole part or one more, the source
  // always inside the image and falling, and every device row printed: where
  // the rounded accumulator falls short, the last source row covers the rows
  // left, so no blank line shows at the picture's bottom.
  const int sizes[][2] = {{3, 4}, {7, 1000}, {999, 1000}, {1000, 999}, {1000, 7}, {1, 1},
                          {1, 5}, {5, 1},    {640, 480},  {25, 313},   {48, 600}, {1001, 3}};
  for (const auto &z : sizes) {
    const int H = z[0], D = z[1];
    int dev = 0, last = H;
    for (const Step &t : Steps(H, D)) {
      EXPECT_GE(t.src, 0);
      EXPECT_LT(t.src, last);
      last = t.src;
      EXPECT_EQ(t.dev, dev);
      EXPECT_GE(t.band, 1);
      if (D >= H && t.src > 0) EXPECT_LE(t.band, D / H + 1);
      dev += t.band;
    }
    EXPECT_EQ(dev, D) << H << " to " << D;
  }
}

TEST(PrintCaption, PlacedByAlignmentAndSide) {
  const PrintDevice d = Letter();  // 850 x 1100, 0.1 in = 10 pixels
  const PrintPlacement r{0, 0, 100, 200, 400, 300};
  struct Case {
    int align;
    bool above;
    int x, y;
  } cases[] = {
      {27017, false, 100, 200 + 300 + 10}, {27018, false, 300 - 30, 510}, {27019, false, 500 - 60, 510},
      {27017, true, 100, 200 - 10 - 20},   {27018, true, 270, 170},       {27019, true, 440, 170},
  };
  for (const Case &c : cases) {
    int x, y;
    EXPECT_TRUE(PlaceCaption(d, r, c.align, c.above, 0.1, 60, 20, &x, &y));
    EXPECT_EQ(x, c.x) << c.align << c.above;
    EXPECT_EQ(y, c.y) << c.align << c.above;
  }
  int x, y;
  // No room above: moved to the top; below: moved up to end at the bottom.
  const PrintPlacement top{0, 0, 100, 5, 400, 300};
  EXPECT_TRUE(PlaceCaption(d, top, 27017, true, 0.1, 60, 20, &x, &y));
  EXPECT_EQ(y, 0);
  const PrintPlacement low{0, 0, 100, 795, 400, 300};
  EXPECT_TRUE(PlaceCaption(d, low, 27017, false, 0.1, 60, 20, &x, &y));
  EXPECT_EQ(y, 1080);
  // Too wide for the page at each alignment; too tall for it.
  EXPECT_FALSE(PlaceCaption(d, r, 27017, false, 0.1, 750, 20, &x, &y));
  EXPECT_TRUE(PlaceCaption(d, r, 27017, false, 0.1, 749, 20, &x, &y));
  EXPECT_FALSE(PlaceCaption(d, r, 27019, false, 0.1, 501, 20, &x, &y));
  EXPECT_FALSE(PlaceCaption(d, r, 27018, false, 0.1, 851, 20, &x, &y));
  EXPECT_FALSE(PlaceCaption(d, r, 27018, false, 0.1, 60, 1101, &x, &y));
}

TEST(PrintMarks, EightLinesClippedToThePrintableArea) {
  const PrintDevice d = Letter();  // 1/8 in = 13 pixels at 100 dpi (12.5 rounded)
  const PrintPlacement r{0, 0, 100, 200, 400, 300};
  PrintLine l[8];
  ASSERT_EQ(CropMarkLines(d, r, 0.375, 0.25, l), 8);
  const PrintLine want[8] = {
      {100 - 13 - 38, 200, 87, 200},  {513, 200, 551, 200}, {49, 499, 87, 499},   {513, 499, 551, 499},
      {100, 200 - 13 - 25, 100, 187}, {100, 513, 100, 538}, {499, 162, 499, 187}, {499, 513, 499, 538}};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(l[i].x0, want[i].x0) << i;
    EXPECT_EQ(l[i].y0, want[i].y0) << i;
    EXPECT_EQ(l[i].x1, want[i].x1) << i;
    EXPECT_EQ(l[i].y1, want[i].y1) << i;
  }
  // A picture at the printable area's top left corner: the marks to its
  // left and above fall off; those that stay are cut at the edge.
  const PrintPlacement corner{0, 0, 20, 0, 400, 300};
  const int n = CropMarkLines(d, corner, 0.375, 0.25, l);
  EXPECT_EQ(n, 6);
  for (int i = 0; i < n; i++) {
    EXPECT_GE(l[i].x0, 0);
    EXPECT_GE(l[i].y0, 0);
    EXPECT_LE(l[i].x1, d.printW);
    EXPECT_LE(l[i].y1, d.printH);
  }
  EXPECT_EQ(l[0].x0, 0);  // the top left mark, cut to the 7 pixels left
  EXPECT_EQ(l[0].x1, 7);
}

TEST(PrintGrayBar, PatchesFromWhiteToBlack) {
  uint8_t v[256];
  // 255 / 10 = 25 a step; the remainder 5 adds one every other step.
  GrayBarLevels(10, v);
  const uint8_t ten[10] = {255, 229, 204, 178, 153, 127, 102, 76, 51, 0};
  for (int i = 0; i < 10; i++) EXPECT_EQ(v[i], ten[i]) << i;
  GrayBarLevels(2, v);
  EXPECT_EQ(v[0], 255);
  EXPECT_EQ(v[1], 0);
  for (int steps : {3, 7, 64, 255, 256}) {
    GrayBarLevels(steps, v);
    EXPECT_EQ(v[0], 255);
    EXPECT_EQ(v[steps - 1], 0);
    for (int i = 1; i < steps - 1; i++) {
      EXPECT_GE(v[i - 1] - v[i], 255 / steps) << steps;
      EXPECT_LE(v[i - 1] - v[i], 255 / steps + 1) << steps;
    }
  }
  // Centred at the bottom, its height in proportion, at most the width.
  const PrintDevice d = Letter();
  int x, y, w, h;
  GrayBarPlace(d, 3.75, 0.375, &x, &y, &w, &h);
  EXPECT_EQ(w, 375);
  EXPECT_EQ(h, 38);
  EXPECT_EQ(x, (850 - 375) / 2);
  EXPECT_EQ(y, 1100 - 38);
  GrayBarPlace(d, 17.0, 1.0, &x, &y, &w, &h);
  EXPECT_EQ(w, 850);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(x, 0);
}

TEST(PrintTokens, Expanded) {
  const PrintTokenValues v{"01/02/2026 10:00", "C:\\pics\\cat.bmp", "(3x2x24 RGB)",
                           "cat.bmp",          "1234 bytes",        "Wed Dec 16 09:00:00 2026"};
  const struct {
    const char *in, *out;
  } cases[] = {
      {"Printed @today by @NAME", "Printed Wed Dec 16 09:00:00 2026 by cat.bmp"},
      {"@@", "@"},
      {"a@@b", "a@b"},
      {"@xyz", "@xyz"},
      {"@xyz.", "@xyz."},
      {"@NAMES", "@NAMES"},
      {"@n @Full @i @s @d", "cat.bmp C:\\pics\\cat.bmp (3x2x24 RGB) 1234 bytes 01/02/2026 10:00"},
      {"(@name)", "(cat.bmp)"},
      {"end@", "end"},
      {"x@.y", "x.y"},
      {"", ""},
  };
  for (const auto &c : cases) {
    char out[PRINT_CAPTION_MAX + 1];
    ExpandPrintTokenText(v, c.in, out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  // An image without a file has no date and no size.
  const PrintTokenValues none{nullptr, "Untitled1", "(1x1x24 RGB)", "Untitled1", nullptr, "now"};
  char out[PRINT_CAPTION_MAX + 1];
  ExpandPrintTokenText(none, "[@DATE|@SIZE]", out);
  EXPECT_STREQ(out, "[|]");
}

TEST(PrintTokens, CutAt255Characters) {
  std::string path(250, 'p');
  const PrintTokenValues v{"d", path.c_str(), "i", "n", "s", "t"};
  std::string text;
  for (int i = 0; i < 30; i++) text += "@FULLNAME ";  // 300 characters of tokens
  char out[PRINT_CAPTION_MAX + 2];
  out[PRINT_CAPTION_MAX + 1] = 'X';
  ExpandPrintTokenText(v, text.c_str(), out);
  EXPECT_EQ(std::strlen(out), 255u);
  EXPECT_EQ(std::string(out), path + " pppp");
  EXPECT_EQ(out[PRINT_CAPTION_MAX + 1], 'X');
}

TEST(PrintTokens, RandomTextsNeverPassTheLimit) {
  std::mt19937 rng(59);
  const char alphabet[] = "@@@ .,!NAMEFULLINFOSIZETODAYDATEnamedxyz";
  std::string long1(300, 'L');
  const PrintTokenValues v{long1.c_str(), long1.c_str(), "", "n", long1.c_str(), "t"};
  for (int round = 0; round < 20000; round++) {
    std::string text(rng() % 400, ' ');
    for (char &c : text) c = alphabet[rng() % (sizeof alphabet - 1)];
    char out[PRINT_CAPTION_MAX + 1];
    ExpandPrintTokenText(v, text.c_str(), out);
    ASSERT_LE(std::strlen(out), (size_t)PRINT_CAPTION_MAX) << text;
  }
}

TEST(PrintSizes, NaturalSizeAndUnits) {
  double s[2];
  ASSERT_TRUE(NaturalPrintInches(300, 150, 150, 100, 100, 100, s));
  EXPECT_DOUBLE_EQ(s[0], 2.0);
  EXPECT_DOUBLE_EQ(s[1], 1.0);
  ASSERT_TRUE(NaturalPrintInches(300, 150, 150, 1, 100, 100, s));
  EXPECT_DOUBLE_EQ(s[0], 0.1);  // 0.02 in, raised to the floor
  EXPECT_DOUBLE_EQ(s[1], 0.05);
  ASSERT_TRUE(NaturalPrintInches(300, 150, 150, 50, 200, 100, s));
  EXPECT_DOUBLE_EQ(s[0], 1.0);
  EXPECT_DOUBLE_EQ(s[1], 1.0);
  EXPECT_FALSE(NaturalPrintInches(300, 150, 0, 100, 100, 100, s));
  // 25.4 typed in millimetres is one inch; points are 72 an inch.
  EXPECT_DOUBLE_EQ(25.4 / g_pageUnits[PageUnitRow(1974)].factor, 1.0);
  EXPECT_DOUBLE_EQ(g_pageUnits[PageUnitRow(1975)].factor, 72.0);
  EXPECT_STREQ(g_pageUnits[PageUnitRow(1973)].name, "Inches");
  EXPECT_EQ(PageUnitRow(1234), 0);
  // 12 points at 300 dpi: 50 pixels.
  EXPECT_EQ(CaptionFontHeight(120, 300), 50);
  EXPECT_EQ(CaptionFontHeight(100, 96), 13);
}

}  // namespace
