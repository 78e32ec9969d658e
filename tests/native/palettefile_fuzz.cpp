// Fuzz target of the palette file reader: any bytes over the default
// palette. A refused file leaves the palette whole; an accepted one keeps
// every entry the map did not reach and writes back to a file of its form.
#include "panels/colour/palettefile.h"
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ColorSwatch palette[256], before[256];
  DefaultPaletteTriplets((uint8_t *)palette);
  ExpandRGBPalette(palette);
  memcpy(before, palette, sizeof palette);
  MemoryView view;
  view.data = data, view.size = size;
  const int result = DecodePaletteFile(view.io(), palette);
  if (result != 0) {
    if (result != PALFILE_OPEN && result != PALFILE_BAD) __builtin_trap();
    if (memcmp(palette, before, sizeof palette) != 0) __builtin_trap();
    return 0;
  }
  if (size < 18 || data[1] == 0) __builtin_trap();
  const size_t count = (size_t)(data[5] | data[6] << 8);
  if (count < 256 && memcmp(palette + count, before + count, (256 - count) * 16) != 0) __builtin_trap();
  if (EncodePaletteFile(palette, size & 1).size() != (size & 1 ? 1042u : 4114u)) __builtin_trap();
  return 0;
}
