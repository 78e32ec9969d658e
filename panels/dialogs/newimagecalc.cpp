// The New Image dialog's arithmetic.
#include "panels/dialogs/newimagecalc.h"
#include <algorithm>

// Turns source sizes into the preset list, shapes sizes by a proportion, and converts between
// pixels and lengths. The functions keep no state, so the dialog passes in its size, resolution
// and unit on each call.
int BuildNewImagePresets(const NewImageSources &s, NewImagePreset *list, int *sourceCount) {
  int n = 0;
  // Does not check for room: with every source present the entries come to 12, exactly
  // NEWIMAGE_PRESETS_MAX.
  auto add = [&](int id, int32_t w, int32_t h) { list[n++] = NewImagePreset{id, w, h}; };
  add(PRESET_NONE, 0, 0);
  add(PRESET_DEFAULT, s.defaultWidth, s.defaultHeight);
  add(PRESET_SCREEN, s.screenWidth, s.screenHeight);
  if (s.imageWidth > 0 && s.imageHeight > 0) add(PRESET_IMAGE, s.imageWidth, s.imageHeight);
  if (s.clipboardWidth > 0 && s.clipboardHeight > 0) {
    add(PRESET_CLIPBOARD, s.clipboardWidth, s.clipboardHeight);
    add(PRESET_COPYCLIPBOARD, s.clipboardWidth, s.clipboardHeight);
  }
  if (s.systemWidth > 0 && s.systemHeight > 0) {
    add(PRESET_SYSCLIPBOARD, s.systemWidth, s.systemHeight);
    add(PRESET_COPYSYSCLIPBOARD, s.systemWidth, s.systemHeight);
  }
  if (sourceCount) *sourceCount = n;
  // Relies on consecutive ids: 1988 to 1991 give sides of 2048, 4096, 8192 and 16384.
  for (int id = PRESET_2K, side = 2048; id <= PRESET_16K; id++, side *= 2) add(id, side, side);
  return n;
}

bool IsSourcePreset(int id) { return id >= PRESET_DEFAULT && id <= PRESET_COPYSYSCLIPBOARD; }

void ApplyProportion(int32_t *width, int32_t *height, int proportion, int orientation, int film35, int film4x5) {
  if (proportion < PROPORTION_35MM || proportion > PROPORTION_SQUARE) return;
  const int32_t ratio = proportion == PROPORTION_35MM ? film35 : proportion == PROPORTION_4X5 ? film4x5 : 2048;
  // A film setting of 2048 means equal sides too, so it is treated like Square. Otherwise the long
  // side is kept: landscape 3000 wide at 1365 gives 3000 * 1365 / 2048 = 1999 high.
  if (ratio == 2048) {
    *width = *height = std::max(*width, *height);
  } else if (orientation == ORIENT_LANDSCAPE) {
    *height = (int32_t)((int64_t)*width * ratio / 2048);
  } else {
    *width = (int32_t)((int64_t)*height * ratio / 2048);
  }
}

uint32_t NewImageEstimateK(int32_t width, int32_t height, int32_t pixelBytes) {
  if (width <= 0 || height <= 0 || pixelBytes <= 0) return 0;
  const uint64_t k = (uint64_t)width * (uint64_t)pixelBytes * (uint64_t)height / 1024;
  return k > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)k;
}

double UnitsPerInch(int unit) {
  switch (unit) {
    case UNIT_INCHES: return 1.0;
    case UNIT_MILLIMETERS: return 25.4;
    case UNIT_POINTS: return 72.0;
    default: return 0.0;
  }
}

double PixelsToUnits(int32_t pixels, int32_t dpi, int unit) {
  const double f = UnitsPerInch(unit);
  // Without a usable resolution the pixel count itself is returned, which also avoids dividing by
  // zero.
  if (f == 0.0 || dpi <= 0) return pixels;
  return (double)pixels / dpi * f;
}

int32_t UnitsToPixels(double length, int32_t dpi, int unit) {
  const double f = UnitsPerInch(unit);
  if (f == 0.0 || dpi <= 0) return (int32_t)length;
  const double px = length * dpi / f;
  // A length shown rounded to its decimals may sit a hair under the whole
  // pixel it stands for.
  const double nudged = px + 1e-6;
  // Limited before the cast, because converting a double beyond int32_t is undefined.
  return nudged >= 2147483647.0 ? 2147483647 : nudged <= 0 ? 0 : (int32_t)nudged;
}

UnitSpin UnitSpinFor(int unit, int32_t dpi, int32_t maxWidth) {
  if (UnitsPerInch(unit) == 0.0 || dpi <= 0) return UnitSpin{false, 0, 1.0, 1.0, (double)maxWidth};
  const bool inches = unit == UNIT_INCHES;
  // The limits are one pixel and maxWidth as lengths: at 100 dpi, 20000 pixels give 0.01 to 200
  // inches.
  return UnitSpin{true, inches ? 2 : 1, inches ? 0.01 : 0.1, PixelsToUnits(1, dpi, unit),
                  PixelsToUnits(maxWidth, dpi, unit)};
}
