// Display output shared by the screen caches and ZStretchDIBits: the row DIB
// section that calibrated rows are copied through, and the blit of a block
// of cached rows to a window. Internal to the screen cache; callers hold the
// image-memory lock.
#pragma once
#include "core/display/screencache.h"

// The row section: 32 bits per pixel above 8-bit displays, 8 (cube colours)
// on them; at least width x rows, grown and never shrunk. Its rows, top first,
// or null when it cannot be had.
uint8_t *RowSectionRows(int width, int rows, int *stride);
bool PaletteDisplay();  // 8 bits per pixel or fewer

// Draws cached rows to dc at (left, top): `rows` rows of w pixels starting at
// column `column` of the top-down buffers (32-bit pixels of `width` per row,
// monitor calibration applied; the 8-bit copy with rows of width + pad), as
// they are. Returns the rows drawn.
int BlitCacheRows(HDC dc, int left, int top, int w, int rows, const uint8_t *pixels, const uint8_t *pixels8, int width,
                  int pad, int column);
