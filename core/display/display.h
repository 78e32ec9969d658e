// The display device record, filled once at start-up from the screen, and the
// scroll-bar sizes the image windows lay out with. The per-window screen cache
// is core/display/screencache.h; display palettes are core/display/dispal.h.
#pragma once
#include "core/app/app.h"

// Capability flags of the record.
enum : uint32_t {
  SCR_BITBLT = 0x1,       // raster device that can BitBlt
  SCR_PALETTE8 = 0x100,   // palette device at 8 bits per pixel
  SCR_CAPS4096 = 0x1000,  // GetDeviceCaps index 4096 answered non-zero
};

struct ScreenRecord {
  int32_t bytesPerPixel;  // bits per pixel / 8
  int32_t bitsPerPixel;
  int32_t width, height;                                 // HORZRES, VERTRES
  int32_t screenWidth, screenHeight;                     // the widths of the shared row section and the conversion row
  int32_t aspect;                                        // display pixel aspect x100: 100
  uint8_t *row;                                          // one-row conversion buffer, width x 4 bytes
  uint32_t caps;                                         // SCR_*
  int32_t paletteSize, reservedColors, colorResolution;  // 8-bit palette devices only
  uint8_t *convert;                                      // 16384 bytes on displays of 8 bits or fewer
};
extern ScreenRecord *g_screen;
extern int g_hScrollHeight, g_vScrollWidth;  // SM_CYHSCROLL, SM_CXVSCROLL

// Fills the record from the display (and builds the colour cube's palette):
// 1, or 0 after showing why the program cannot run on this display.
int InitScreenDevice();
// Frees the record, its buffers, the display palettes and the shared sections.
void FreeScreenDevice();

#include "core/display/dispal.h"
#include "core/display/screencache.h"
