// The New Image dialog's arithmetic: presets, proportions, units and the
// memory estimate. Portable: no windows.h.
#pragma once
#include <cstdint>

// Preset ids (their names are the strings of the same numbers).
enum {
  PRESET_NONE = 1980,
  PRESET_DEFAULT = 1981,
  PRESET_SCREEN = 1982,
  PRESET_IMAGE = 1983,
  PRESET_CLIPBOARD = 1984,
  PRESET_COPYCLIPBOARD = 1985,
  PRESET_SYSCLIPBOARD = 1986,
  PRESET_COPYSYSCLIPBOARD = 1987,
  PRESET_2K = 1988,
  PRESET_16K = 1991,
};
// Orientation and unit ids.
enum { ORIENT_PORTRAIT = 1970, ORIENT_LANDSCAPE = 1971 };
enum { UNIT_PIXELS = 1972, UNIT_INCHES = 1973, UNIT_MILLIMETERS = 1974, UNIT_POINTS = 1975 };
// Proportion indexes.
enum { PROPORTION_NONE = 0, PROPORTION_35MM = 1, PROPORTION_4X5 = 2, PROPORTION_SQUARE = 3 };

struct NewImagePreset {
  int32_t id, width, height;
};
enum { NEWIMAGE_PRESETS_MAX = 12 };

// What the presets are built from: sizes, and whether the active image and
// the two clipboards hold one (a zero size there means none).
struct NewImageSources {
  int32_t defaultWidth, defaultHeight;
  int32_t screenWidth, screenHeight;
  int32_t imageWidth, imageHeight;          // the active image
  int32_t clipboardWidth, clipboardHeight;  // the internal clipboard's image
  int32_t systemWidth, systemHeight;        // the image on the system clipboard
};

// Fills list (NEWIMAGE_PRESETS_MAX entries) in the dialog's order; returns
// the number of entries and sets *sourceCount to the number before "2k".
int BuildNewImagePresets(const NewImageSources &s, NewImagePreset *list, int *sourceCount);
// A source preset takes its size from something (Default to Copy System Clipbd).
bool IsSourcePreset(int id);

// Shapes a size by a proportion (index 1-3; 0 or another leaves it) at the
// short sides of 35mm and 4x5 film per 2048 of the long side: Square makes
// both sides the larger, otherwise the short side follows the orientation.
void ApplyProportion(int32_t *width, int32_t *height, int proportion, int orientation, int film35, int film4x5);
// Landscape when wider than high.
inline int OrientationOf(int32_t width, int32_t height) { return width > height ? ORIENT_LANDSCAPE : ORIENT_PORTRAIT; }

// The memory estimate in kilobytes, width x bytes x height / 1024, counted in
// 64 bits (a CMYK 16384 x 60000 image does not wrap); beyond 32 bits it
// stays at the largest 32-bit number.
uint32_t NewImageEstimateK(int32_t width, int32_t height, int32_t pixelBytes);

// A unit's length per inch (0 for pixels, which need no conversion).
double UnitsPerInch(int unit);
// Pixels as a length in the unit at dpi, and a typed length back to pixels
// (truncated). Pixels pass through.
double PixelsToUnits(int32_t pixels, int32_t dpi, int unit);
int32_t UnitsToPixels(double length, int32_t dpi, int unit);
// How the size spins show a unit: whole numbers for pixels, else decimals.
struct UnitSpin {
  bool decimal;
  int decimals;
  double step, minimum, maximum;
};
UnitSpin UnitSpinFor(int unit, int32_t dpi, int32_t maxWidth);
