// Palette files: a Targa file holding only a colour map of 256 entries, the
// Full Palette (".PAL", 16-byte swatch records, 4114 bytes) or the RGB
// Palette (".COL", blue, green, red and alpha, 1042 bytes). Reading takes any
// colour-mapped Targa header. Portable: no windows.h; the file glue and the
// dialog are in panels/colour/palettefiles.cpp.
#pragma once
#include "codecs/codec.h"
#include "panels/colour/swatch.h"
#include <vector>

// Results beside 0: -1 the file cannot be opened or ends inside its
// header; -2 no colour map, an entry of 0 or over 16 bytes, or fewer
// entries than announced; -3 the entries were not written whole (or no
// memory for them).
enum { PALFILE_OPEN = -1, PALFILE_BAD = -2, PALFILE_WRITE = -3 };
constexpr int kPaletteFullBytes = 18 + 256 * 16, kPaletteRgbBytes = 18 + 256 * 4;

// Reads a palette file from io into palette. The file is read into a copy
// and the palette changes only when the whole file was good. Entries of 1-3
// bytes (grey, 5-5-5, blue-green-red) widen to colours with alpha 0 for
// entry 0 and 255 for the others; entries of 4-15 bytes give blue, green,
// red and alpha, the other forms recomputed (a grey keeps the hue it had);
// 16-byte entries are swatches taken as stored. Past a map shorter than 256
// entries the palette keeps its own entries.
int DecodePaletteFile(const CodecIO &io, ColorSwatch *palette);
// The RGB Palette form for file type 2 or a name ending in ".COL" (any case).
bool PaletteFileIsRgb(const char *path, int fileType);
// The file's bytes: header and 256 entries of the form. Empty without memory.
std::vector<uint8_t> EncodePaletteFile(const ColorSwatch *palette, bool rgbForm);
