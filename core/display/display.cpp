// The display device record: filled once at start-up from the screen, with
// the checks that the display can run the program at all, and freed at exit.
#include "core/display/display.h"
#include "core/settings/settings.h"
#include <cstdlib>

ScreenRecord *g_screen;
int g_hScrollHeight, g_vScrollWidth;

namespace {

// The DC goes back before the message shows.
int Refuse(WindowDC &dc, const char *text) {
  dc.reset();
  ErrorBox(g_frame, nullptr, MB_OK | MB_ICONSTOP, "%s", text);
  FreeScreenDevice();
  return 0;
}

}  // namespace

int InitScreenDevice() {
  BroadcastSysColorChange();
  BuildColorCubePalette();
  ScreenRecord *s = (ScreenRecord *)calloc(1, sizeof(ScreenRecord));
  if (!s) {
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }
  g_screen = s;
  WindowDC dc(g_frame);
  if (!dc) return Refuse(dc, "Unable to get a Device Context.");
  if (GetDeviceCaps(dc, DRIVERVERSION) < 0x300)
    return Refuse(dc, "This Software Needs A Display Driver V3.00 Or Higher");

  s->bitsPerPixel = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  s->bytesPerPixel = s->bitsPerPixel / 8;
  s->width = s->screenWidth = GetDeviceCaps(dc, HORZRES);
  s->height = s->screenHeight = GetDeviceCaps(dc, VERTRES);
  s->aspect = 100;
  g_hScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  g_vScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  const int raster = GetDeviceCaps(dc, RASTERCAPS);
  if ((raster & RC_PALETTE) && s->bitsPerPixel == 8) {
    s->caps |= SCR_PALETTE8;
    s->paletteSize = GetDeviceCaps(dc, SIZEPALETTE);
    s->reservedColors = GetDeviceCaps(dc, NUMRESERVED);
    s->colorResolution = GetDeviceCaps(dc, COLORRES);
  }
  if (GetDeviceCaps(dc, 4096)) s->caps |= SCR_CAPS4096;
  if (!(raster & RC_BITBLT)) return Refuse(dc, "This Software Requires Raster Capabilities 'RC_BITBLT'");
  s->caps |= SCR_BITBLT;

  if (s->bitsPerPixel <= 8 && !(s->convert = (uint8_t *)calloc(16384, 1))) {
    dc.reset();
    FreeScreenDevice();
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }
  // A one-row bitmap of the screen's width as the display makes it: a
  // display that cannot take device-independent rows cannot show images.
  struct {
    BITMAPINFOHEADER h;
    uint16_t indices[256];
  } info = {};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = s->width > 0 ? s->width : 1;
  info.h.biHeight = 1;
  info.h.biPlanes = 1;
  info.h.biBitCount = 32;
  for (int i = 0; i < 256; i++) info.indices[i] = (uint16_t)i;
  GdiObject<HBITMAP> test(
      CreateDIBitmap(dc, &info.h, 0, nullptr, nullptr, s->bitsPerPixel <= 8 ? DIB_PAL_COLORS : DIB_RGB_COLORS));
  if (!test) return Refuse(dc, "Call To CreateDIBitmap() Failed");
  test.reset();
  dc.reset();
  if (!(s->row = (uint8_t *)calloc((size_t)info.h.biWidth * 4, 1))) {
    FreeScreenDevice();
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }
  InitScreenCache();
  return 1;
}

void FreeScreenDevice() {
  FreeColorCubePalette();
  if (!g_screen) return;
  free(g_screen->row);
  free(g_screen->convert);
  free(g_screen);
  g_screen = nullptr;
}
