// Display palettes of screens of 256 colours or fewer: the shared colour-cube
// palette, each image's display-palette record, the one remembered palette
// selection, and the ordered dither of display rows to cube indices.
#include "core/display/dispal.h"
#include "core/util/dither.h"
#include "core/memory/vimem.h"
#include <cstdlib>

namespace {

HPALETTE s_cube;
LOGPALETTE *s_cubeLogical;
// The one selection remembered for the program (the screen cache selects
// under the image-memory lock): the device context and what it held before.
HDC s_selectedDC;
HPALETTE s_previous;

}  // namespace

int BuildColorCubePalette() {
  if (s_cube) return 1;
  s_cubeLogical = (LOGPALETTE *)calloc(1, sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  if (!s_cubeLogical) return 0;
  s_cubeLogical->palVersion = 0x300;
  s_cubeLogical->palNumEntries = 256;
  uint8_t table[kCubeColors * 4];
  FillCubePalette(table);
  for (int i = 0; i < 256; i++) {
    const uint8_t *c = &table[4 * (i % kCubeColors)];
    s_cubeLogical->palPalEntry[i] = {c[2], c[1], c[0], 0};
  }
  s_cube = CreatePalette(s_cubeLogical);
  return s_cube != nullptr;
}

void FreeColorCubePalette() {
  if (s_cube) DeleteObject(s_cube);
  s_cube = nullptr;
  free(s_cubeLogical);
  s_cubeLogical = nullptr;
}

HPALETTE GetColorCubePalette() { return s_cube; }

int NewDisplayPalette(ImageRecord *r, const DisplayPaletteRecord *from) {
  if (!r) return 0;
  if (r->DisplayPalette) FreeDisplayPalette(r);
  r->DisplayPalette = (DisplayPaletteRecord *)MemCalloc(1, sizeof(DisplayPaletteRecord));
  if (!r->DisplayPalette) return 0;
  if (from) *r->DisplayPalette = *from;
  return 1;
}

void FreeDisplayPalette(ImageRecord *r) {
  if (!r || !r->DisplayPalette) return;
  DisplayPaletteRecord *p = r->DisplayPalette;
  if (!(p->flags & DP_SHARED)) {
    if (p->palette) DeleteObject(p->palette);
    MemFree(p->logical);
  }
  MemFree(p);
  r->DisplayPalette = nullptr;
}

int SetDisplayPaletteMode(ImageRecord *r, int mode, int) {
  if (!r) return 0;
  if (!r->DisplayPalette && !NewDisplayPalette(r, nullptr)) return 0;
  DisplayPaletteRecord *p = r->DisplayPalette;
  p->mode = mode;
  // Modes 1, 2, 4, 8 and 16 name palettes of their own that nothing builds:
  // they are kept, and the image goes on showing through what it had.
  if (mode & 0x1F) return 0;
  if (!(p->flags & DP_SHARED) && p->palette) {
    DeleteObject(p->palette);
    MemFree(p->logical);
  }
  BuildColorCubePalette();
  p->flags |= DP_SHARED;
  p->palette = s_cube;
  p->logical = s_cubeLogical;
  p->entries = s_cubeLogical ? s_cubeLogical->palNumEntries : 0;
  return 1;
}

HPALETTE GetDisplayPalette(ImageRecord *r) { return r && r->DisplayPalette ? r->DisplayPalette->palette : nullptr; }

int SelectDisplayPalette(ImageRecord *r, HDC dc, int restore) {
  if (restore) {
    if (dc && dc == s_selectedDC) {
      if (s_previous) SelectPalette(dc, s_previous, FALSE);
      s_selectedDC = nullptr;
      s_previous = nullptr;
      return 0;
    }
    s_selectedDC = nullptr;
    s_previous = nullptr;
    return -1;
  }
  HPALETTE palette = GetDisplayPalette(r);
  if (!palette || !dc) return -1;
  s_selectedDC = dc;
  s_previous = SelectPalette(dc, palette, FALSE);
  return (int)RealizePalette(dc);
}

void DitherDisplayRows(const uint8_t *src, uint8_t *dst, int bytesPerPixel, int x0, int count, int rows, int y0) {
  if (!src || !dst || count <= 0 || bytesPerPixel < 3) return;
  const int pad = (4 - count % 4) % 4;
  for (int r = 0; r < rows; r++) {
    DitherRowToCube(src, bytesPerPixel, dst, count, r == 0 ? x0 : 0, y0 + r);
    src += (size_t)count * bytesPerPixel;
    dst += count + pad;
  }
}
