// Display output: the shared header and row DIB section, the blit of cached
// rows (calibrated already) to a window, and the exported ZStretchDIBits,
// which calibrates what other programs hand it.
#include "core/display/screenblit.h"
#include "core/display/display.h"
#include "core/util/dither.h"
#include "core/util/pixels.h"
#include "core/settings/settings.h"
#include "geometry/geometry.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Header {
  BITMAPINFOHEADER h;
  union {
    uint16_t indices[256];  // DIB_PAL_COLORS: entry i of the selected palette
    RGBQUAD colors[256];    // the 8-bit section's table: the cube
  };
};

struct Shared {
  bool ready = false;
  Header header = {};
  GdiObject<HBITMAP> section;  // selected into sectionDC
  MemoryDC sectionDC;
  HGDIOBJ sectionOld = nullptr;
  uint8_t *sectionBits = nullptr;
  int sectionWidth = 0, sectionHeight = 0, sectionStride = 0;
} s;

void FreeShared() {
  if (s.sectionDC && s.sectionOld) SelectObject(s.sectionDC, s.sectionOld);
  s.sectionDC.reset();
  s.section.reset();
  s.sectionOld = nullptr, s.sectionBits = nullptr;
  s.sectionWidth = s.sectionHeight = s.sectionStride = 0;
}

BITMAPINFO *HeaderFor(int width, int height, int bits) {
  s.header.h.biSize = sizeof(BITMAPINFOHEADER);
  s.header.h.biWidth = width;
  s.header.h.biHeight = height;
  s.header.h.biPlanes = 1;
  s.header.h.biBitCount = (WORD)bits;
  s.header.h.biCompression = BI_RGB;
  for (int i = 0; i < 256; i++) s.header.indices[i] = (uint16_t)i;
  return (BITMAPINFO *)&s.header;
}

}  // namespace

void InitScreenCache() {
  Locked<CritSec> lock(g_imageMemoryLock);
  if (s.ready) return;
  s.ready = true;
  memset(&s.header, 0, sizeof s.header);
  for (int i = 0; i < 256; i++) s.header.indices[i] = (uint16_t)i;
  atexit(FreeShared);
}

bool PaletteDisplay() { return g_screen && g_screen->bitsPerPixel <= 8; }

uint8_t *RowSectionRows(int width, int rows, int *stride) {
  InitScreenCache();
  const bool eight = PaletteDisplay();
  const int bits = eight ? 8 : 32;
  if (!s.section || s.sectionWidth < width || s.sectionHeight < rows) {
    const int screen = g_screen && g_screen->screenWidth > 0 ? g_screen->screenWidth : GetSystemMetrics(SM_CXSCREEN);
    const int w = std::max({width, s.sectionWidth, screen}), h = std::max(rows, s.sectionHeight);
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[256];
    } info = {};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = w;
    info.h.biHeight = -h;  // top row first
    info.h.biPlanes = 1;
    info.h.biBitCount = (WORD)bits;
    uint8_t cube[kCubeColors * 4];
    FillCubePalette(cube);
    for (int i = 0; i < 256; i++) memcpy(&info.colors[i], &cube[4 * (i % kCubeColors)], 4);
    void *bitsOut = nullptr;
    GdiObject<HBITMAP> section(CreateDIBSection(nullptr, (BITMAPINFO *)&info, DIB_RGB_COLORS, &bitsOut, nullptr, 0));
    if (!section) return s.sectionBits && s.sectionWidth >= width && s.sectionHeight >= rows ? s.sectionBits : nullptr;
    if (!s.sectionDC) s.sectionDC = MemoryDC(nullptr);
    if (!s.sectionDC) return nullptr;
    HGDIOBJ old = SelectObject(s.sectionDC, section.get());
    if (!s.sectionOld) s.sectionOld = old;
    s.section = std::move(section);  // the one it replaces is no longer selected: it goes
    s.sectionBits = (uint8_t *)bitsOut;
    s.sectionWidth = w, s.sectionHeight = h;
    s.sectionStride = ((w * bits + 31) / 32) * 4;
  }
  if (stride) *stride = s.sectionStride;
  return s.sectionBits;
}

int BlitCacheRows(HDC dc, int left, int top, int w, int rows, const uint8_t *pixels, const uint8_t *pixels8, int width,
                  int pad, int column) {
  if (!dc || w <= 0 || rows <= 0) return 0;
  if (PaletteDisplay() && pixels8) {
    BITMAPINFO *info = HeaderFor(width + pad, -rows, 8);
    return StretchDIBits(dc, left, top, w, rows, column, 0, w, rows, pixels8, info, DIB_PAL_COLORS, SRCCOPY) ? rows : 0;
  }
  if (!pixels) return 0;
  // The cache's pixels are calibrated already: straight from it.
  BITMAPINFO *info = HeaderFor(width, -rows, 32);
  return StretchDIBits(dc, left, top, w, rows, column, 0, w, rows, pixels, info, DIB_RGB_COLORS, SRCCOPY) ? rows : 0;
}

// ---- ZStretchDIBits

extern "C" __declspec(dllexport) int WINAPI
    ZStretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                   const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop, DWORD flags) {
  InitScreenCache();
  if (!dc || !bits || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const BITMAPINFOHEADER &h = info->bmiHeader;
  const int64_t width = h.biWidth, height = h.biHeight < 0 ? -(int64_t)h.biHeight : h.biHeight;
  // Other programs hand us this: the source rectangle must lie inside the bitmap.
  if (width <= 0 || height <= 0 || h.biPlanes != 1 || wSrc <= 0 || hSrc <= 0 || wDest == 0 || hDest == 0 || xSrc < 0 ||
      ySrc < 0 || xSrc + (int64_t)wSrc > width || ySrc + (int64_t)hSrc > height)
    return 0;
  const int bpp = h.biBitCount;
  if (bpp <= 8 || h.biCompression != BI_RGB || (bpp != 16 && bpp != 24 && bpp != 32))
    return StretchDIBits(dc, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, bits, info, usage, rop);
  const int64_t stride = (width * bpp + 31) / 32 * 4;
  if (stride * height > INT32_MAX) return 0;

  Locked<CritSec> lock(g_imageMemoryLock);
  // The rectangle's rows, top row first, as 32-bit pixels: into the row
  // section, or (palette displays, rectangles wider than the section can
  // be) into a buffer of our own drawn with StretchDIBits.
  int sectionStride = 0;
  uint8_t *section = PaletteDisplay() ? nullptr : RowSectionRows(wSrc, hSrc, &sectionStride);
  std::vector<uint8_t> own;
  if (!section) {
    try {
      own.resize((size_t)wSrc * hSrc * 4);
    } catch (...) {
      return 0;
    }
  }
  const uint8_t *base = (const uint8_t *)bits;
  const int from = bpp == 16 ? PIX_555 : bpp == 24 ? PIX_BGR : PIX_BGRA;
  for (int k = 0; k < hSrc; k++) {
    // ySrc counts from the bottom of a bottom-up bitmap, from the top of a top-down one.
    const int64_t memoryRow = h.biHeight > 0 ? (int64_t)ySrc + (hSrc - 1 - k) : (int64_t)ySrc + k;
    const uint8_t *src = base + memoryRow * stride + (int64_t)xSrc * (bpp / 8);
    uint8_t *dst = section ? section + (size_t)k * sectionStride : &own[(size_t)k * wSrc * 4];
    memcpy(dst, src, (size_t)wSrc * (bpp / 8));
    ConvertPixelRow(dst, wSrc, from, PIX_BGRA);
    if (!(flags & ZSD_NOCALIBRATE)) CalibrateBuffer(dst, wSrc, 4, 0);
  }
  BOOL ok;
  if (section) {
    ok = StretchBlt(dc, xDest, yDest, wDest, hDest, s.sectionDC, 0, 0, wSrc, hSrc, rop);
  } else {
    BITMAPINFO *top = HeaderFor(wSrc, -hSrc, 32);
    ok = StretchDIBits(dc, xDest, yDest, wDest, hDest, 0, 0, wSrc, hSrc, own.data(), top, DIB_RGB_COLORS, rop) != 0;
  }
  GdiFlush();
  return ok ? hSrc : 0;
}
