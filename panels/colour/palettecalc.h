// The palette editor's arithmetic without windows: the patch grid's
// geometry, its hit test and picture, finding a colour, spreading a range,
// the channel sliders' values, the drop rules, the modes of its three toggle
// buttons, the range markers and the ramp's movable point.
// Portable: no windows.h. The editor's window code is panels/colour/palettedlg.cpp.
#pragma once
#include "panels/colour/swatch.h"
#include <cstdint>

// The grid shows one bank of 128 patches, 16 columns by 8 rows, with a
// 2-pixel gap before every patch and after the last.
enum { PALETTE_COLUMNS = 16, PALETTE_ROWS = 8, PALETTE_BANK = 128 };
struct PaletteGrid {
  int patchWidth, patchHeight;  // w and h, at least 1
  int width, height;            // 16w + 34 by 8h + 18
};
// The geometry a grid control of the given client size holds.
PaletteGrid PaletteGridSize(int clientWidth, int clientHeight);
// The palette index under a grid point (bank 0 entries 0-127, bank 1 128-255),
// or -1; a point in a gap counts as the patch to its upper left.
int HitTestPalettePatch(const PaletteGrid &grid, int bank, int x, int y);
// The top-left corner of the patch of palette index (in either bank).
void PalettePatchCorner(const PaletteGrid &grid, int index, int *x, int *y);

// Markers the grid draws: a full frame round the selected patch, or in the
// range and spread modes frames open to the right (start) and left (end).
struct PaletteMarks {
  int selected;             // the full frame, -1 none
  int openRight, openLeft;  // -1 none
};
// Paints the bank into a bottom-up 32-bit picture of grid.width x
// grid.height: grey background, patches (alpha mode: the grey of the alpha
// byte; cmyk: the ink bytes), then the markers of this bank.
void PaintPaletteGrid(uint32_t *pixels, const PaletteGrid &grid, const ColorSwatch *palette, int bank, bool alphaMode,
                      bool cmyk, const PaletteMarks &marks);

// Channel models of the sliders.
enum { PALETTE_RGB = 0, PALETTE_HLS = 1, PALETTE_CMYK = 2 };
// The first index whose colour equals c in the model (RGB bytes 0-2, HLS
// bytes 4-6, CMYK bytes 8-11; alpha mode byte 3), or -1.
int FindPalettePatch(const ColorSwatch *palette, const ColorSwatch &c, int model, bool alphaMode);
// Fills the entries strictly between a and b by even steps with the error
// spread; nothing when they are less than two apart. Alpha mode: the three
// alpha bytes; colour mode: blue, green, red and the four inks, then each
// entry's HLS from its RGB (a grey keeps its hue).
void SpreadPalette(ColorSwatch *palette, int a, int b, bool alphaMode);
// A colour copied or dropped onto a patch or stop: alpha mode takes only the
// alpha bytes (3, 7, 12); colour mode takes everything but them.
void DropSwatchColor(ColorSwatch *target, const ColorSwatch &color, bool alphaMode);

// The sliders of a model (alpha mode overrides it): how many, their maximum
// (CMYK 100, else 255), the value slider i shows and the colour a slider's
// new value makes (the other forms refreshed). The labels' string ids follow
// PaletteSliderLabel's order (R G B, H L S, C M Y K, A).
int PaletteSliderCount(int model, bool alphaMode);
int PaletteSliderMax(int model, bool alphaMode);
int PaletteSliderValue(const ColorSwatch &c, int model, bool alphaMode, int slider);
void SetPaletteSliderValue(ColorSwatch *c, int model, bool alphaMode, int slider, int value);
// 0-10 over R, G, B, H, L, S, C, M, Y, K, A.
int PaletteSliderLabel(int model, bool alphaMode, int slider);

// Copy, Spread and Set Range: at most one on. Pressing one turns off the
// other that is on, then toggles its own; the answer says which one was
// turned off (or -1) so the caller repaints as that mode's end asks.
enum { PALETTE_COPY = 0, PALETTE_SPREAD = 1, PALETTE_SETRANGE = 2, PALETTE_MODES = 3 };
struct PaletteModes {
  bool on[PALETTE_MODES];
  int spreadStart;  // -1 until the first patch of a spread
  bool grabbedEnd;  // Set Range: the end marker was grabbed last
};
int PressPaletteMode(PaletteModes *m, int mode);

// A press on patch index in Set Range mode: a marker pressed is grabbed (1:
// a drag starts); another patch takes the marker grabbed last (0).
int PressRangeMarker(PaletteModes *m, int *start, int *end, int index);

// SetRampPaletteRange: each marker in 0-255 becomes the ramp's; a marker
// outside takes the ramp's value back.
void SetRampPaletteRange(int32_t *rampStart, int32_t *rampEnd, int *markStart, int *markEnd);
// Whether a change of entries a..b (either order) reaches the ramp's range
// [min(start, end), max(start, end)]; a negative a or b always does.
bool RampRangeTouched(int32_t start, int32_t end, int a, int b);

// The ramp's point in thousandths (x from the left, y from the bottom) of the
// room range = preview size minus well size, from the well's offset in the
// preview (left, and from the bottom), clamped to 0-1000; and back.
int RampPointFromOffset(int offset, int range);
int RampOffsetFromPoint(int point, int range);
