// The display device record, and the per-window screen cache.
#pragma once
#include "core/app.h"

struct ScreenRecord {
  int32_t width, height;          // screen size in pixels
  int32_t bitsPerPixel, bytesPerPixel;
  int32_t dpiX, dpiY;
  int32_t paletteSize, reservedColors, colorResolution;
  uint32_t caps;                  // RC_* raster capabilities
  uint8_t *row;                   // one-row conversion buffer
};
extern ScreenRecord *g_screen;

int InitScreenRecord();   // 1 on success
void FreeScreenRecord();
void InitScreenCache();
