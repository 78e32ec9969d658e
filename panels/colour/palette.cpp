// The built-in default palette and the swatch operations that ask the
// program's state (the colour model of an image).
#include "panels/panels.h"
#include "core/memory/imagerec.h"
#include <cstring>

namespace {

// The palette starts as the built-in triplets in its first 768 bytes, which
// start-up expands into swatches (ExpandRGBPalette).
ColorSwatch *WithDefaultTriplets(ColorSwatch *palette) {
  DefaultPaletteTriplets((uint8_t *)palette);
  return palette;
}

}  // namespace

ColorSwatch g_defaultPalette[256];
ColorSwatch *g_currentPalette[2] = {WithDefaultTriplets(g_defaultPalette), g_defaultPalette};

int SwatchColorModel(const ImageRecord *record) {
  if (record) return record->ColorModel;
  const OptionBlock *o = Options();
  return o && o->words[OB_COLORMODEL] ? o->words[OB_COLORMODEL] : COLORMODEL_RGB;
}

void UpdateSwatchHLS(ColorSwatch *swatch, const ImageRecord *record) {
  if (swatch) UpdateSwatchHLSForModel(swatch, SwatchColorModel(record) == COLORMODEL_CMYK);
}
