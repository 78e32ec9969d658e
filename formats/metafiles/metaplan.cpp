// Metafile import, the arithmetic: placeable header, target sizes with the
// aspect rule, anti-aliasing strips and the 4 x 4 mean.
#include "formats/metafiles/metaplan.h"
#include <algorithm>

// Integer arithmetic that keeps no state between calls: it reads and checks header bytes, works
// out sizes in 64 bits, and plans and averages a rendering of four times the size.
// ResolveMetafileTarget turns percent values into pixels before KeepMetafileAspect fills in a
// missing side. PlanMetafileStrips gives strips whose rows are a multiple of four, so the four
// rows that AverageMetafileRow needs can lie in one strip.
int ParsePlaceableHeader(const uint8_t *b, size_t size, PlaceableHeader *h) {
  if (size < 4) return 0;
  const uint32_t key = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
  if (key != kPlaceableKey) return 0;
  if (size < kPlaceableHeaderSize) return -1;
  auto s16 = [&](size_t at) { return (int32_t)(int16_t)(b[at] | b[at + 1] << 8); };
  h->left = s16(6), h->top = s16(8), h->right = s16(10), h->bottom = s16(12);
  h->unitsPerInch = b[14] | b[15] << 8;
  return h->unitsPerInch ? 1 : -1;
}

void PlaceablePixels(const PlaceableHeader &h, int32_t dpiX, int32_t dpiY, int32_t *width, int32_t *height) {
  const int64_t upi = h.unitsPerInch > 0 ? h.unitsPerInch : 1;
  auto pixels = [&](int64_t units, int64_t dpi) {
    // Adding half the divisor rounds to nearest: 1000 units at 96 dpi and 1440 per inch give 96720
    // / 1440 = 67. A box whose right lies left of its left comes out as 0.
    return (int32_t)std::clamp<int64_t>((units * dpi + upi / 2) / upi, 0, INT32_MAX);
  };
  *width = pixels((int64_t)h.right - h.left, dpiX);
  *height = pixels((int64_t)h.bottom - h.top, dpiY);
}

bool WindowsMetafilePlayable(const uint8_t *b, size_t size) {
  constexpr size_t kHeader = 18;
  if (!b || size < kHeader) return false;
  auto u16 = [&](size_t at) { return (uint32_t)(b[at] | b[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if ((u16(0) != 1 && u16(0) != 2) || u16(2) != 9 || (u16(4) != 0x100 && u16(4) != 0x300)) return false;
  for (size_t at = kHeader; size - at >= 6;) {
    const uint64_t words = u32(at);
    // At least 3 words means the loop moves on, and a record that fits keeps at within size, so
    // size - at cannot wrap.
    if (words < 3 || words * 2 > size - at) return false;
    if (u16(at + 4) == 0) return true;  // the end-of-file record
    at += (size_t)words * 2;
  }
  return false;
}

int32_t MetafileTargetPixels(int32_t value, int32_t natural) {
  if (value >= 0) return value;
  // A value of -50 with a natural size of 300 gives (15000 + 50) / 100 = 150. Widening before the
  // negation keeps the lowest 32-bit value in range.
  const int64_t v = ((int64_t)natural * -(int64_t)value + 50) / 100;
  return (int32_t)std::min<int64_t>(v, INT32_MAX);
}

bool KeepMetafileAspect(MetafileOptions *o, bool widthChanged) {
  const int64_t nw = o->naturalWidth, nh = o->naturalHeight, a = o->aspect;
  if (nw < 1 || nh < 1 || a < 1) return false;
  // With a natural size of 400 x 300 and a width of 200, aspect 100 gives a height of 150 and
  // aspect 200 gives 300.
  if (widthChanged)
    o->height = (int32_t)std::min<int64_t>((o->width * nh * a + nw * 50) / (nw * 100), INT32_MAX);
  else
    o->width = (int32_t)std::min<int64_t>((o->height * nw * 100 + nh * a / 2) / (nh * a), INT32_MAX);
  return true;
}

bool ResolveMetafileTarget(MetafileOptions *o) {
  if (o->naturalWidth < 1 || o->naturalHeight < 1) return false;
  o->width = MetafileTargetPixels(o->width, o->naturalWidth);
  o->height = MetafileTargetPixels(o->height, o->naturalHeight);
  if (o->width == 0 && o->height == 0)
    o->width = o->naturalWidth, o->height = o->naturalHeight;
  else if (o->width == 0)
    KeepMetafileAspect(o, false);
  else if (o->height == 0)
    KeepMetafileAspect(o, true);
  // A derived side can still round to 0, which also gives false.
  return o->width >= 1 && o->height >= 1;
}

bool PlanMetafileStrips(int64_t budget, int64_t rowBytes, int32_t rows4, MetafileStrips *out) {
  if (rowBytes < 1 || rows4 < 4) return false;
  // A budget of 100000 with rows of 3000 bytes and 400 rows gives 33 rows, cut to 32, and (400 +
  // 31) / 32 = 13 strips, the last one shorter.
  budget = std::clamp<int64_t>(budget, 4 * rowBytes, rowBytes * rows4);
  int64_t rows = budget / rowBytes;
  rows -= rows % 4;
  rows = std::min<int64_t>(std::max<int64_t>(rows, 4), rows4);
  out->rows = (int32_t)rows;
  out->count = (int32_t)((rows4 + rows - 1) / rows);
  return true;
}

void AverageMetafileRow(const uint8_t *top, ptrdiff_t rowStep, int32_t w, int32_t p, uint8_t *out) {
  for (int32_t x = 0; x < w; x++)
    for (int32_t c = 0; c < p; c++) {
      uint32_t sum = 0;
      for (int r = 0; r < 4; r++) {
        const uint8_t *row = top + r * rowStep + (size_t)x * 4 * p + c;
        for (int k = 0; k < 4; k++) sum += row[k * p];
      }
      out[(size_t)x * p + c] = (uint8_t)(sum / 16);
    }
}
