// The arithmetic of contact sheets (see thumbprintlayout.h): all in double
// until a coordinate is used, then to the nearest pixel, so that the preview,
// the printer and the metafiles show the same page.
#include "queue/sheets/thumbprintlayout.h"
#include "core/util/paths.h"
#include "queue/printing/printlayout.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. Adding a whole number of pixels
// therefore never changes how a fraction rounds.
int32_t Round(double v) { return (int32_t)std::floor(v + 0.5); }

// The self-comparison rejects NaN and the bounds reject infinities, leaving values that fit an
// int32_t once rounded.
bool Finite(double v) { return v == v && v > -1e9 && v < 1e9; }

SheetRect Span(double x0, double y0, double x1, double y1) {
  const int32_t l = Round(x0), t = Round(y0), r = Round(x1), b = Round(y1);
  return SheetRect{l, t, r - l, b - t};
}

}  // namespace

// Scales the sheet to the box's height, or to its width for landscape, and centres it in the other
// direction. Empty input returns a zero device, which LayoutSheet refuses.
SheetDevice PreviewSheetDevice(int32_t boxW, int32_t boxH, double paperW, double paperH, bool landscape) {
  SheetDevice d{};
  if (boxW <= 0 || boxH <= 0 || !(paperW > 0) || !(paperH > 0)) return d;
  if (landscape) {
    d.dpiX = d.dpiY = boxW / paperH;
    d.pageW = boxW;
    d.pageH = boxW * paperW / paperH;
  } else {
    d.dpiX = d.dpiY = boxH / paperH;
    d.pageH = boxH;
    d.pageW = boxH * paperW / paperH;
  }
  const double cx = (boxW - d.pageW) / 2, cy = (boxH - d.pageH) / 2;
  d.offsetX = -(cx > 0 ? cx : 0);
  d.offsetY = -(cy > 0 ? cy : 0);
  return d;
}

int LayoutSheet(const SheetSettings &s, const SheetDevice &d, SheetLayout *out) {
  *out = SheetLayout{};
  out->settings = s;
  out->device = d;
  // Written as negations so that a NaN resolution is refused along with zero.
  if (!(d.dpiX > 0) || !(d.dpiY > 0) || s.columns < 1 || s.rows < 1) return SHEET_NOROOM;
  // The area is in inches; the cell sizes become pixels only after the spacing has been taken off.
  out->areaW = d.pageW / d.dpiX - (s.margins[0] + s.margins[1]);
  out->areaH = d.pageH / d.dpiY - (s.margins[2] + s.margins[3]);
  out->cellW = (out->areaW - (s.columns - 1) * s.spacing[0]) / s.columns * d.dpiX;
  // With captions the vertical spacing also lies below the last row.
  const int32_t gaps = s.captions ? s.rows : s.rows - 1;
  out->cellH = (out->areaH - gaps * s.spacing[1]) / s.rows * d.dpiY;
  // Subtracting the offset turns a distance from the paper's edge into the context's coordinates;
  // the preview's negative offset moves the cells right or down onto its centred sheet.
  out->x0 = s.margins[0] * d.dpiX - d.offsetX;
  out->y0 = s.margins[2] * d.dpiY - d.offsetY;
  out->stepX = out->cellW + s.spacing[0] * d.dpiX;
  out->stepY = out->cellH + s.spacing[1] * d.dpiY;
  if (!Finite(out->cellW) || !Finite(out->cellH) || !Finite(out->x0) || !Finite(out->y0)) return SHEET_NOROOM;
  out->cellPixelsW = Round(out->cellW);
  out->cellPixelsH = Round(out->cellH);
  // A cell of no pixel would draw pictures of no size or turned inside out.
  if (out->cellPixelsW < 1 || out->cellPixelsH < 1) return SHEET_NOROOM;
  return SHEET_OK;
}

// Index counts from 0 along the rows. With x0 = 50 and a step of 258.33, the third column is at
// 566.67 and rounds to 567; a step rounded first would put it at 566.
SheetRect SheetCell(const SheetLayout &l, int32_t index) {
  // Stepped cell by cell as the pages are filled, so that every target
  // rounds the same sums.
  double x = l.x0, y = l.y0;
  const int32_t columns = l.settings.columns > 0 ? l.settings.columns : 1;
  for (int32_t i = 0, c = 0; i < index; i++) {
    x += l.stepX;
    if (++c == columns) c = 0, x = l.x0, y += l.stepY;
  }
  return SheetRect{Round(x), Round(y), l.cellPixelsW, l.cellPixelsH};
}

// Fits the width first and falls back to the height, enlarging small pictures too. A 100 x 200
// picture in a 200 x 150 cell would be 400 high, so it becomes 75 x 150, placed 62 pixels in.
SheetRect FitSheetPicture(const SheetRect &cell, int32_t picW, int32_t picH) {
  if (picW <= 0 || picH <= 0 || cell.w <= 0 || cell.h <= 0) return SheetRect{cell.x, cell.y, 0, 0};
  double w = cell.w, h = (double)picH * cell.w / picW;
  if (h > cell.h) {
    h = cell.h;
    w = (double)cell.h / picH * picW;
  }
  int32_t pw = Round(w), ph = Round(h);
  // A very long, thin picture can round to nothing, so each side keeps at least one pixel.
  if (pw < 1) pw = 1;
  if (ph < 1) ph = 1;
  if (pw > cell.w) pw = cell.w;
  if (ph > cell.h) ph = cell.h;
  return SheetRect{cell.x + (cell.w - pw) / 2, cell.y + (cell.h - ph) / 2, pw, ph};
}

// Reaches half the horizontal spacing to either side, so neighbouring captions meet in mid-gap.
// The box is as high as the vertical spacing and starts 0.05 inch below the cell.
SheetRect SheetCaptionBox(const SheetLayout &l, const SheetRect &cell) {
  const double half = l.settings.spacing[0] * l.device.dpiX / 2;
  const double top = cell.y + cell.h + 0.05 * l.device.dpiY;
  return Span(cell.x - half, top, cell.x + cell.w + half, top + l.settings.spacing[1] * l.device.dpiY);
}

// Fills the top margin, from the paper's edge down to the first row; the footer's band does the
// same for the bottom margin.
SheetRect SheetHeaderBand(const SheetLayout &l) {
  return Span(l.x0, l.y0 - l.settings.margins[2] * l.device.dpiY, l.x0 + l.areaW * l.device.dpiX, l.y0);
}

SheetRect SheetFooterBand(const SheetLayout &l) {
  const double bottom = l.y0 + l.areaH * l.device.dpiY;
  return Span(l.x0, bottom, l.x0 + l.areaW * l.device.dpiX, bottom + l.settings.margins[3] * l.device.dpiY);
}

// Rounds up in 64 bits: 25 pictures at 4 x 5 are (25 + 19) / 20 = 2 pages.
int32_t SheetPageCount(int32_t selected, int32_t columns, int32_t rows) {
  if (selected <= 0 || columns < 1 || rows < 1) return 0;
  const int64_t per = (int64_t)columns * rows;
  return (int32_t)((selected + per - 1) / per);
}

// Pages count from 1 and first from 0. Page 2 of 25 pictures at 20 each starts at 20 and holds 5;
// a page out of range gives 0 files.
int32_t SheetPageFiles(int32_t page, int32_t selected, int32_t columns, int32_t rows, int32_t *first) {
  *first = 0;
  if (page < 1 || page > SheetPageCount(selected, columns, rows)) return 0;
  const int64_t per = (int64_t)columns * rows, start = (page - 1) * per;
  *first = (int32_t)start;
  return (int32_t)(selected - start < per ? selected - start : per);
}

const char *const g_headerTokenChoices[9] = {
    "@PATH", "@PAGE", "@PAGES", "@DA", "@MO", "@YR", "@DATE", "@TIME", "Page @PAGE of @PAGES"};

// Replaces text in place, so its buffer needs room for HEADER_TEXT_MAX + 1 bytes. Numbers are not
// padded: five past nine and 7 seconds is "9:5:7".
void ExpandHeaderTokens(const HeaderTokenValues &v, char *text) {
  char page[16], pages[16], day[16], month[16], year[16], date[48], time[48];
  snprintf(page, sizeof page, "%d", (int)v.page);
  snprintf(pages, sizeof pages, "%d", (int)v.pages);
  snprintf(day, sizeof day, "%d", (int)v.day);
  snprintf(month, sizeof month, "%d", (int)v.month);
  snprintf(year, sizeof year, "%d", (int)v.year);
  snprintf(date, sizeof date, "%d/%d/%d", (int)v.month, (int)v.day, (int)v.year);
  snprintf(time, sizeof time, "%d:%d:%d", (int)v.hour, (int)v.minute, (int)v.second);
  // In this order: a word matches the first token it begins ("@PA" is the
  // path), and "@PAGES" is too long to be "@PAGE".
  const TextToken tokens[] = {{"PATH", v.path ? v.path : ""},
                              {"PAGE", page},
                              {"PAGES", pages},
                              {"DA", day},
                              {"MO", month},
                              {"YR", year},
                              {"DATE", date},
                              {"TIME", time}};
  char out[HEADER_TEXT_MAX + 1];
  ExpandTextTokens(tokens, sizeof tokens / sizeof tokens[0], text, out);
  memcpy(text, out, strlen(out) + 1);
}

std::string SheetPageFileName(const std::string &path, int32_t page, int32_t exported) {
  if (exported <= 1) return path;
  const std::string folder = PathFolder(path), name = PathFileName(path);
  const std::string extension = PathExtension(name);
  std::string base = PathWithoutExtension(name);
  // Only the file's own name is cut: a folder "a(1)" stays whole.
  const size_t paren = base.find('(');
  // Drops a number left from an earlier export, so "sheet(01)" does not become "sheet(01)(02)".
  if (paren != std::string::npos) base.resize(paren);
  // The number is padded to the width of the export count so that names sort by page: page 3 of 12
  // turns "sheet.wmf" into "sheet(03).wmf".
  int digits = 1;
  for (int32_t n = exported; n >= 10; n /= 10) digits++;
  char number[32];
  snprintf(number, sizeof number, "(%.*d)", digits, (int)page);
  std::string out = folder + base + number;
  if (!extension.empty()) out += "." + extension;
  return out;
}

int32_t SheetFrameHundredths(double pixels, double dpi) { return dpi > 0 ? Round(pixels / dpi * 2540) : 0; }

// XORs the ten little-endian words that precede the checksum in the header.
uint16_t PlaceableChecksum(const uint8_t header[20]) {
  uint16_t sum = 0;
  for (int i = 0; i < 20; i += 2) sum ^= (uint16_t)(header[i] | header[i + 1] << 8);
  return sum;
}

void MakePlaceableHeader(const int32_t frame[4], uint8_t out[PLACEABLE_HEADER_BYTES]) {
  memset(out, 0, PLACEABLE_HEADER_BYTES);
  auto put16 = [&](int at, uint32_t v) {
    out[at] = (uint8_t)v;
    out[at + 1] = (uint8_t)(v >> 8);
  };
  const uint32_t key = 0x9AC6CDD7u;
  put16(0, key & 0xFFFF);
  put16(2, key >> 16);
  // Hundredths of a millimetre to thousandths of an inch, toward zero.
  for (int i = 0; i < 4; i++) put16(6 + 2 * i, (uint32_t)(int16_t)(int32_t)((int64_t)frame[i] * 1000 / 2540));
  put16(14, 1000);
  // Comes last because the sum covers every byte written above.
  put16(20, PlaceableChecksum(out));
}

// Only exact black changes; 0x000001 stays, and so does the top byte of each pixel.
void ReplaceBlackWithWhite(uint32_t *pixels, size_t count) {
  for (size_t i = 0; i < count; i++)
    if (!(pixels[i] & 0x00FFFFFFu)) pixels[i] |= 0x00FFFFFFu;
}

// Rows end on a multiple of four bytes: 5 pixels take 15 bytes, padded to 16. The width limit
// keeps the product within 32 bits, and 0 means refused.
size_t PaddedBGR24RowBytes(int32_t width) {
  if (width <= 0 || width > (1 << 28)) return 0;
  return ((size_t)width * 3 + 3) & ~(size_t)3;
}

// Keeps the order of the rows and drops the top byte: 0x00112233 is written as 33 22 11. The out
// buffer needs the padded row size times height.
void ToPaddedBGR24(const uint32_t *pixels, int32_t width, int32_t height, uint8_t *out) {
  const size_t stride = PaddedBGR24RowBytes(width);
  if (!stride || height <= 0) return;
  for (int32_t y = 0; y < height; y++) {
    const uint32_t *src = pixels + (size_t)y * width;
    uint8_t *dst = out + (size_t)y * stride;
    for (int32_t x = 0; x < width; x++) {
      const uint32_t p = src[x];
      dst[3 * x] = (uint8_t)p;
      dst[3 * x + 1] = (uint8_t)(p >> 8);
      dst[3 * x + 2] = (uint8_t)(p >> 16);
    }
    // Padding is cleared so that no leftover memory ends up in the output.
    for (size_t i = (size_t)width * 3; i < stride; i++) dst[i] = 0;
  }
}
