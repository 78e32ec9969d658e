// Contact sheets' arithmetic, against values worked by hand from the rules:
// pages of the selected files, the grid on letter paper and in the preview
// box, pictures fitted into cells, the caption, header and footer boxes, the
// header's tokens, the page files' names and the placeable header.
#include "queue/sheets/thumbprintlayout.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

SheetSettings Settings(int columns, int rows, bool captions, double margin = 0.5, double spacing = 0.25) {
  SheetSettings s{};
  s.columns = columns, s.rows = rows;
  for (double &m : s.margins) m = margin;
  s.spacing[0] = s.spacing[1] = spacing;
  s.captions = captions;
  return s;
}

// Letter paper at dpi, its printable area offset by offset pixels.
SheetDevice Letter(double dpi, double offset = 0) { return SheetDevice{dpi, dpi, 8.5 * dpi, 11 * dpi, offset, offset}; }

TEST(ContactSheets, PagesOfTheSelectedFiles) {
  struct Case {
    int selected, columns, rows, pages, page, first, count;
  } cases[] = {
      {7, 3, 2, 2, 1, 0, 6}, {7, 3, 2, 2, 2, 6, 1},   {7, 3, 2, 2, 3, 0, 0},   {6, 3, 2, 1, 1, 0, 6},
      {0, 3, 2, 0, 1, 0, 0}, {48, 4, 5, 3, 3, 40, 8}, {1, 99, 99, 1, 1, 0, 1}, {5, 1, 1, 5, 4, 3, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SheetPageCount(c.selected, c.columns, c.rows), c.pages) << c.selected << " " << c.columns;
    int32_t first = -1;
    EXPECT_EQ(SheetPageFiles(c.page, c.selected, c.columns, c.rows, &first), c.count) << c.selected << " p" << c.page;
    EXPECT_EQ(first, c.first) << c.selected << " p" << c.page;
  }
}

TEST(ContactSheets, GridOnLetterPaper) {
  // 8.5 x 11 in at 100 dpi, half-inch margins, quarter-inch spacing, 4 x 5:
  // the area is 7.5 x 10 in; a cell (7.5 - 3 x 0.25) / 4 = 1.6875 in wide,
  // (10 - 4 x 0.25) / 5 = 1.8 in high, 1.75 in with captions (5 gaps).
  SheetLayout l;
  ASSERT_EQ(LayoutSheet(Settings(4, 5, false), Letter(100), &l), SHEET_OK);
  EXPECT_DOUBLE_EQ(l.cellW, 168.75);
  EXPECT_DOUBLE_EQ(l.cellH, 180);
  struct Cell {
    int index, x, y;
  } cells[] = {{0, 50, 50}, {1, 244, 50}, {3, 631, 50}, {4, 50, 255}, {5, 244, 255}, {19, 631, 870}};
  for (const Cell &c : cells) {
    const SheetRect r = SheetCell(l, c.index);
    EXPECT_EQ(r.x, c.x) << c.index;
    EXPECT_EQ(r.y, c.y) << c.index;
    EXPECT_EQ(r.w, 169);
    EXPECT_EQ(r.h, 180);
  }
  // The last row ends at the bottom margin without captions: 870 + 180.
  EXPECT_EQ(SheetCell(l, 19).y + SheetCell(l, 19).h, 1050);
  ASSERT_EQ(LayoutSheet(Settings(4, 5, true), Letter(100), &l), SHEET_OK);
  EXPECT_DOUBLE_EQ(l.cellH, 175);
  // With captions a spacing lies below the last row too: 50 + 4 x 200 + 175.
  EXPECT_EQ(SheetCell(l, 19).y + SheetCell(l, 19).h, 1025);

  // A printer's unprintable edge of 0.25 in moves every cell up and left.
  ASSERT_EQ(LayoutSheet(Settings(4, 5, false), Letter(300, 75), &l), SHEET_OK);
  EXPECT_EQ(SheetCell(l, 0).x, 75);
  EXPECT_EQ(SheetCell(l, 0).y, 75);
  EXPECT_EQ(SheetCell(l, 1).x, 75 + 506 + 75);  // 168.75 x 3 = 506.25, + 0.25 in
}

TEST(ContactSheets, CellsOfNoPixelAreRefused) {
  struct Case {
    int columns, rows;
    double margin, spacing, dpi;
    int result;
  } cases[] = {
      {4, 5, 0.5, 0.25, 100, SHEET_OK},    {4, 5, 4.25, 0, 100, SHEET_NOROOM},  // margins eat the width
      {4, 5, 6, 0, 100, SHEET_NOROOM},                                          // and more than all of it
      {4, 2, 0.5, 2.5, 100, SHEET_NOROOM},                                      // spacing leaves less than nothing
      {99, 2, 0.5, 0, 6, SHEET_NOROOM},                                         // 7.5 in / 99 at 6 dpi: 0.45 px
      {99, 2, 0.5, 0, 100, SHEET_OK},                                           // 7.6 px
      {0, 2, 0.5, 0, 100, SHEET_NOROOM},                                        // no columns
  };
  for (const Case &c : cases) {
    SheetLayout l;
    EXPECT_EQ(LayoutSheet(Settings(c.columns, c.rows, false, c.margin, c.spacing), Letter(c.dpi), &l), c.result)
        << c.columns << " " << c.margin << " " << c.spacing << " " << c.dpi;
  }
}

TEST(ContactSheets, PreviewBoxIsAPage) {
  // Portrait 8.5 x 11 in a box 200 x 220: 20 pixels an inch, 170 x 220,
  // centred 15 pixels from the left.
  SheetDevice d = PreviewSheetDevice(200, 220, 8.5, 11, false);
  EXPECT_DOUBLE_EQ(d.dpiX, 20);
  EXPECT_DOUBLE_EQ(d.dpiY, 20);
  EXPECT_DOUBLE_EQ(d.pageW, 170);
  EXPECT_DOUBLE_EQ(d.pageH, 220);
  EXPECT_DOUBLE_EQ(d.offsetX, -15);
  EXPECT_DOUBLE_EQ(d.offsetY, 0);
  SheetLayout l;
  ASSERT_EQ(LayoutSheet(Settings(1, 1, false, 1, 0), d, &l), SHEET_OK);
  EXPECT_EQ(SheetCell(l, 0).x, 35);  // 15 + 1 in
  EXPECT_EQ(SheetCell(l, 0).y, 20);
  EXPECT_EQ(SheetCell(l, 0).w, 130);
  EXPECT_EQ(SheetCell(l, 0).h, 180);
  // Landscape: the paper turned, as wide as the box (220 / 11 = 20 an inch),
  // 170 high, centred 15 pixels from the top of a box 200 high.
  d = PreviewSheetDevice(220, 200, 8.5, 11, true);
  EXPECT_DOUBLE_EQ(d.dpiX, 20);
  EXPECT_DOUBLE_EQ(d.pageW, 220);
  EXPECT_DOUBLE_EQ(d.pageH, 170);
  EXPECT_DOUBLE_EQ(d.offsetX, 0);
  EXPECT_DOUBLE_EQ(d.offsetY, -15);
  ASSERT_EQ(LayoutSheet(Settings(1, 1, false, 1, 0), d, &l), SHEET_OK);
  EXPECT_EQ(SheetCell(l, 0).y, 35);
  EXPECT_EQ(SheetCell(l, 0).w, 180);
  EXPECT_EQ(SheetCell(l, 0).h, 130);
  // A page wider than the box is not centred off its left edge.
  d = PreviewSheetDevice(100, 220, 8.5, 11, false);
  EXPECT_DOUBLE_EQ(d.offsetX, 0);
}

TEST(ContactSheets, PicturesFitTheirCells) {
  const SheetRect cell{10, 20, 100, 50};
  struct Case {
    int w, h;
    SheetRect want;
  } cases[] = {
      {400, 100, {10, 32, 100, 25}},  // wide: touches left and right, centred down
      {100, 400, {53, 20, 13, 50}},   // tall: 12.5 to 13 wide, (100 - 13) / 2 = 43 in
      {2, 1, {10, 20, 100, 50}},      // the cell's own proportion
      {1, 1, {35, 20, 50, 50}},       // enlarged to the cell
      {1, 30000, {59, 20, 1, 50}},    // at least one pixel wide
  };
  for (const Case &c : cases) {
    const SheetRect r = FitSheetPicture(cell, c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
  EXPECT_EQ(FitSheetPicture(cell, 0, 5).w, 0);
}

TEST(ContactSheets, CaptionHeaderAndFooterBoxes) {
  SheetLayout l;
  ASSERT_EQ(LayoutSheet(Settings(4, 5, true), Letter(100), &l), SHEET_OK);
  // Cell 0 is 50, 50, 169 x 175; its caption 12.5 px wider each side, from
  // 5 px below it, 25 high.
  const SheetRect c = SheetCaptionBox(l, SheetCell(l, 0));
  EXPECT_EQ(c.x, 38);  // 37.5 to the nearest
  EXPECT_EQ(c.y, 230);
  EXPECT_EQ(c.x + c.w, 232);  // 50 + 169 + 12.5 = 231.5
  EXPECT_EQ(c.h, 25);
  const SheetRect h = SheetHeaderBand(l), f = SheetFooterBand(l);
  EXPECT_EQ(h.x, 50);
  EXPECT_EQ(h.w, 750);
  EXPECT_EQ(h.y, 0);
  EXPECT_EQ(h.h, 50);
  EXPECT_EQ(f.y, 1050);
  EXPECT_EQ(f.h, 50);
}

TEST(ContactSheets, HeaderTokens) {
  std::string longPath(250, 'p');
  HeaderTokenValues v{"C:\\pics", 2, 12, 5, 7, 2026, 9, 4, 3};
  struct Case {
    const char *text, *want;
  } cases[] = {
      {"@PATH", "C:\\pics"},
      {"@PA", "C:\\pics"},  // a word names the first token it begins
      {"@PAG", "2"},
      {"@PAGE of @PAGES", "2 of 12"},
      {"@pages", "12"},
      {"Page @PAGE of @PAGES", "Page 2 of 12"},
      {"@DA.@MO.@YR", "5.7.2026"},
      {"@D", "5"},
      {"@DAT", "7/5/2026"},
      {"@DATE @TIME", "7/5/2026 9:4:3"},
      {"a@@b", "a@b"},
      {"mail@", "mail"},
      {"@PAGESX", "@PAGESX"},
      {"@xyz!", "@xyz!"},
      {"(@PAGE)", "(2)"},
      {"", ""},
  };
  for (const Case &c : cases) {
    char text[HEADER_TEXT_MAX + 1];
    strcpy(text, c.text);
    ExpandHeaderTokens(v, text);
    EXPECT_STREQ(text, c.want) << c.text;
  }
  // 255 characters at most.
  v.path = longPath.c_str();
  char text[HEADER_TEXT_MAX + 1] = "@PATH@PATH";
  ExpandHeaderTokens(v, text);
  EXPECT_EQ(strlen(text), 255u);
  EXPECT_EQ(std::string(text), std::string(255, 'p'));
  EXPECT_STREQ(g_headerTokenChoices[8], "Page @PAGE of @PAGES");
}

TEST(ContactSheets, PageFileNames) {
  struct Case {
    const char *path;
    int page, exported;
    const char *want;
  } cases[] = {
      {"C:\\out\\sheet.wmf", 1, 1, "C:\\out\\sheet.wmf"},
      {"C:\\out\\sheet.wmf", 1, 12, "C:\\out\\sheet(01).wmf"},
      {"C:\\out\\sheet.wmf", 12, 12, "C:\\out\\sheet(12).wmf"},
      {"C:\\out\\sheet.wmf", 9, 4, "C:\\out\\sheet(9).wmf"},
      {"C:\\out\\sheet.wmf", 12, 4, "C:\\out\\sheet(12).wmf"},
      {"C:\\out\\sheet(03).emf", 2, 3, "C:\\out\\sheet(2).emf"},
      {"C:\\out\\sheet.wmf", 7, 100, "C:\\out\\sheet(007).wmf"},
      // A folder with a parenthesis keeps it.
      {"C:\\a(1)\\sheet.wmf", 2, 2, "C:\\a(1)\\sheet(2).wmf"},
      {"C:\\a(1)\\b(2)\\s(x)y.wmf", 1, 2, "C:\\a(1)\\b(2)\\s(1).wmf"},
      {"sheet", 3, 10, "sheet(03)"},
  };
  for (const Case &c : cases) EXPECT_EQ(SheetPageFileName(c.path, c.page, c.exported), c.want) << c.path;
}

TEST(ContactSheets, PlaceableHeader) {
  // 8.5 x 11 in at any resolution: 21590 x 27940 hundredths of a millimetre.
  EXPECT_EQ(SheetFrameHundredths(2550, 300), 21590);
  EXPECT_EQ(SheetFrameHundredths(3300, 300), 27940);
  EXPECT_EQ(SheetFrameHundredths(1275, 150), 21590);
  const int32_t frame[4] = {0, 0, 21590, 27940};
  uint8_t h[PLACEABLE_HEADER_BYTES];
  MakePlaceableHeader(frame, h);
  auto word = [&](int at) { return (uint16_t)(h[at] | h[at + 1] << 8); };
  EXPECT_EQ(word(0) | (uint32_t)word(2) << 16, 0x9AC6CDD7u);
  EXPECT_EQ(word(4), 0);
  EXPECT_EQ(word(6), 0);
  EXPECT_EQ(word(8), 0);
  EXPECT_EQ(word(10), 8500);
  EXPECT_EQ(word(12), 11000);
  EXPECT_EQ(word(14), 1000);
  EXPECT_EQ(word(16), 0);
  EXPECT_EQ(word(18), 0);
  EXPECT_EQ(word(20), 0xCDD7 ^ 0x9AC6 ^ 8500 ^ 11000 ^ 1000);
  // Toward zero: 2539 hundredths are 999.6 thousandths of an inch.
  const int32_t odd[4] = {2539, 1, 5079, 2541};
  MakePlaceableHeader(odd, h);
  EXPECT_EQ(word(6), 999);
  EXPECT_EQ(word(8), 0);
  EXPECT_EQ(word(10), 1999);
  EXPECT_EQ(word(12), 1000);
  EXPECT_EQ(word(20), 0xCDD7 ^ 0x9AC6 ^ 999 ^ 1999 ^ 1000 ^ 1000);
}

TEST(ContactSheets, CellPixels) {
  // Blue, green, red, 0 in memory; black (any alpha) becomes white.
  std::vector<uint32_t> px = {0x00000000, 0x00010000, 0xFF000000, 0x00000001, 0x00FFFFFF};
  ReplaceBlackWithWhite(px.data(), px.size());
  EXPECT_EQ(px, (std::vector<uint32_t>{0x00FFFFFF, 0x00010000, 0xFFFFFFFF, 0x00000001, 0x00FFFFFF}));
  // 3 x 2 pixels: rows of 9 bytes padded to 12, in their order.
  const uint32_t in[6] = {0x00030201, 0x00060504, 0x00090807, 0x00121110, 0x00151413, 0x00181716};
  EXPECT_EQ(PaddedBGR24RowBytes(3), 12u);
  EXPECT_EQ(PaddedBGR24RowBytes(4), 12u);
  EXPECT_EQ(PaddedBGR24RowBytes(0), 0u);
  uint8_t out[24];
  memset(out, 0xEE, sizeof out);
  ToPaddedBGR24(in, 3, 2, out);
  const uint8_t want[24] = {1,    2,    3,    4,    5,    6,    7,    8,    9,    0, 0, 0,
                            0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0, 0, 0};
  EXPECT_EQ(memcmp(out, want, sizeof want), 0);
}

}  // namespace
