// The arithmetic of contact sheets, free of windows.h: pages of the selected
// files, the grid of cells on a device or in the preview box, a picture's
// place in its cell, the caption, header and footer boxes, the header's
// tokens, the page files' names, the placeable metafile header and the
// cells' pixel rows. Lengths are inches; positions are device pixels with
// 0, 0 the device's top left (the printable area's on a printer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the layout reads of the contact sheets' options.
struct SheetSettings {
  int32_t columns, rows;
  double margins[4];  // left, right, top, bottom
  double spacing[2];  // horizontal, vertical
  bool captions;      // any caption item is on
};

// The device's resolution and page, and the page's offset from the device's
// origin, in pixels (a printer's unprintable edge; in the preview the
// negative centring in the box).
struct SheetDevice {
  double dpiX, dpiY;
  double pageW, pageH;
  double offsetX, offsetY;
};

// The preview box of boxW x boxH pixels as a device: the paper (paperW x
// paperH inches, turned in landscape) fills the box's height (portrait) or
// width (landscape), centred.
SheetDevice PreviewSheetDevice(int32_t boxW, int32_t boxH, double paperW, double paperH, bool landscape);

struct SheetRect {
  int32_t x, y, w, h;
};

enum : int {
  SHEET_OK = 0,
  SHEET_NOROOM = 1,  // margins, spacing, columns or rows leave a cell below one pixel
};

struct SheetLayout {
  SheetSettings settings;
  SheetDevice device;
  double areaW, areaH;               // the printable rectangle, inches
  double cellW, cellH;               // pixels
  double x0, y0;                     // the printable rectangle's top left, pixels
  double stepX, stepY;               // from one cell's origin to the next one's
  int32_t cellPixelsW, cellPixelsH;  // the cell to the nearest pixel
};
// The grid: SHEET_OK, or SHEET_NOROOM when a cell would not hold one pixel
// (or the device gives no resolution).
int LayoutSheet(const SheetSettings &settings, const SheetDevice &device, SheetLayout *out);
// The cell of the index-th picture of a page (left to right, then down).
SheetRect SheetCell(const SheetLayout &layout, int32_t index);
// A picture of picW x picH fitted into the cell, keeping its proportions,
// centred (half the difference, toward zero). Empty for an empty picture.
SheetRect FitSheetPicture(const SheetRect &cell, int32_t picW, int32_t picH);
// Where a cell's caption is written: the cell widened by half the
// horizontal spacing on each side, from 0.05 in below it, the vertical
// spacing high.
SheetRect SheetCaptionBox(const SheetLayout &layout, const SheetRect &cell);
// The header's band (above the printable rectangle, the top margin high) and
// the footer's (below it, the bottom margin high).
SheetRect SheetHeaderBand(const SheetLayout &layout);
SheetRect SheetFooterBand(const SheetLayout &layout);

// Pages of the selected files, columns x rows to a page.
int32_t SheetPageCount(int32_t selected, int32_t columns, int32_t rows);
// The page's first selected file (0-based among the selected) and how many
// it holds; 0 for a page out of range.
int32_t SheetPageFiles(int32_t page, int32_t selected, int32_t columns, int32_t rows, int32_t *first);

// The header and footer's token values.
struct HeaderTokenValues {
  const char *path;  // the sheet's folder
  int32_t page, pages;
  int32_t day, month, year, hour, minute, second;  // local time
};
enum { HEADER_TEXT_MAX = 255 };
// Expands "@PATH", "@PAGE", "@PAGES", "@DA", "@MO", "@YR", "@DATE" and
// "@TIME" in text (HEADER_TEXT_MAX characters and its zero at most), in place.
void ExpandHeaderTokens(const HeaderTokenValues &values, char *text);
// The header and footer lists' entries: the eight tokens, then the page line.
extern const char *const g_headerTokenChoices[9];

// The file of one page of a metafile export of exported pages: with more than
// one, the file name (never the folder) is cut at its first "(" and the page
// number follows in parentheses, zero-padded to the digits of exported,
// before the extension.
std::string SheetPageFileName(const std::string &path, int32_t page, int32_t exported);

// A page's frame in hundredths of a millimetre: pixels at dpi to the nearest.
int32_t SheetFrameHundredths(double pixels, double dpi);
// The 22-byte header of a placeable metafile whose enhanced frame is
// left, top, right, bottom hundredths of a millimetre, at 1000 units per inch.
enum { PLACEABLE_HEADER_BYTES = 22 };
void MakePlaceableHeader(const int32_t frame[4], uint8_t out[PLACEABLE_HEADER_BYTES]);
// The XOR of the header's first ten 16-bit words.
uint16_t PlaceableChecksum(const uint8_t header[20]);

// A cell's pixels: pixels whose blue, green and red are all 0 become white
// (the alpha byte kept).
void ReplaceBlackWithWhite(uint32_t *pixels, size_t count);
// 32-bit pixels (blue, green, red, 0) to 3 bytes a pixel, each row padded to
// a multiple of 4 bytes, rows kept in their order. The padded row's size, or
// 0 when width is out of range.
size_t PaddedBGR24RowBytes(int32_t width);
void ToPaddedBGR24(const uint32_t *pixels, int32_t width, int32_t height, uint8_t *out);
