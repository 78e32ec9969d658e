// The display device record, filled once at start-up.
#include "core/display.h"
#include <cstdlib>

// Start-up fills a local record and publishes it here only once complete, so a failed call leaves
// this pointer unchanged; freeing resets it to null.
ScreenRecord *g_screen;

int InitScreenRecord() {
  ScreenRecord *s = (ScreenRecord *)calloc(1, sizeof(ScreenRecord));
  if (!s) return 0;
  HDC dc = GetDC(nullptr);
  if (!dc) {
    free(s);
    return 0;
  }
  s->width = GetSystemMetrics(SM_CXSCREEN);
  s->height = GetSystemMetrics(SM_CYSCREEN);
  s->bitsPerPixel = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  // Rounds up to whole bytes: 15 bits give 22 / 8 = 2.
  s->bytesPerPixel = (s->bitsPerPixel + 7) / 8;
  s->dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  s->dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  s->aspect = 100;
  s->caps = (uint32_t)GetDeviceCaps(dc, RASTERCAPS);
  // Without a palette these three fields keep calloc's zero.
  if (s->caps & RC_PALETTE) {
    s->paletteSize = GetDeviceCaps(dc, SIZEPALETTE);
    s->reservedColors = GetDeviceCaps(dc, NUMRESERVED);
    s->colorResolution = GetDeviceCaps(dc, COLORRES);
  }
  ReleaseDC(nullptr, dc);
  // Four bytes per pixel at any display depth; the minimum width of 1 avoids a zero-size request.
  s->row = (uint8_t *)calloc((size_t)(s->width > 0 ? s->width : 1) * 4, 1);
  if (!s->row) {
    free(s);
    return 0;
  }
  BroadcastSysColorChange();
  g_screen = s;
  return 1;
}

void FreeScreenRecord() {
  if (!g_screen) return;
  free(g_screen->row);
  free(g_screen);
  g_screen = nullptr;
}
