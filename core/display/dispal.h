// Display palettes of screens of 256 colours or fewer: the shared 6 x 6 x 6
// colour-cube palette, each image's display-palette record, selecting it into
// device contexts, and the calibrated ordered dither of display rows.
#pragma once
#include "core/memory/imagerec.h"

struct DisplayPaletteRecord {
  HPALETTE palette;
  uint32_t flags;  // DP_SHARED: the cube palette, not freed with the record
  int32_t mode;
  uint16_t entries;
  uint16_t reserved;
  LOGPALETTE *logical;
};
enum : uint32_t { DP_SHARED = 1 };

// Builds the cube's logical palette (256 entries: the 216 colours, then the
// first 40 again) and creates the shared palette; 1, or 0 when it cannot.
int BuildColorCubePalette();
void FreeColorCubePalette();
HPALETTE GetColorCubePalette();

// Makes the image's record when absent, stores mode and installs the palette
// the mode asks for: the shared cube unless one of the bits 1, 2, 4, 8, 16 is
// set (their builders install nothing and answer 0). 0 when out of memory.
int SetDisplayPaletteMode(ImageRecord *record, int mode, int ignored);
// Replaces the image's record by a zeroed one (a copy of `from` when given).
int NewDisplayPalette(ImageRecord *record, const DisplayPaletteRecord *from);
void FreeDisplayPalette(ImageRecord *record);
HPALETTE GetDisplayPalette(ImageRecord *record);
// restore 0: selects the image's palette into dc as a foreground palette and
// realises it, remembering dc (one selection at a time for the program);
// the entries realised, -1 without a record. restore 1: puts the remembered
// old palette back when dc is the remembered one (0), else forgets it (-1).
int SelectDisplayPalette(ImageRecord *record, HDC dc, int restore);

// Converts `rows` rows of `count` display pixels (bytesPerPixel apart, rows
// `count` x bytesPerPixel apart), monitor calibration already applied, to
// cube indices; output rows are padded to a multiple of 4. Row r uses
// threshold row y0 + r; x starts at x0 on the first row and at 0 on the others.
void DitherDisplayRows(const uint8_t *src, uint8_t *dst, int bytesPerPixel, int x0, int count, int rows, int y0);
