// The display device record, and the per-window screen cache.
#pragma once
#include "core/app.h"

struct ScreenRecord {
  int32_t width, height;          // screen size in pixels
  int32_t bitsPerPixel, bytesPerPixel;
  int32_t dpiX, dpiY;
  int32_t paletteSize, reservedColors, colorResolution;
  int32_t aspect;                 // display pixel aspect x100 (square pixels: 100)
  uint32_t caps;                  // RC_* raster capabilities
  uint8_t *row;                   // one-row conversion buffer
};
extern ScreenRecord *g_screen;

int InitScreenRecord();   // 1 on success
void FreeScreenRecord();
void InitScreenCache();

struct ImageRecord;
// The per-window screen cache (1 or 0), and its row input: one window row
// span of 32-bit pixels, rows counted from the bottom of the cached rectangle.
int AllocScreenCache(ImageRecord *record);
void FreeScreenCache(ImageRecord *record);
int WriteScreenCacheRow(ImageRecord *record, const uint8_t *pixels, int x0, int x1, int row, int ignored);
// Blends a display row over the mask colour (the mask in MaskBuild mode).
void BlendRowOverColor(ImageRecord *record, uint8_t *row, int pixels);
// Display palettes of 8-bit displays: 0 when out of memory.
int SetDisplayPaletteMode(ImageRecord *record, int mode, int ignored);
void FreeDisplayPalette(ImageRecord *record);
