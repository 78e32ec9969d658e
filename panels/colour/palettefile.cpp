// Palette files: the colour-map-only Targa forms read and written.
#include "panels/colour/palettefile.h"
#include "codecs/tgacodec.h"
#include "core/util/paths.h"
#include "core/util/pixels.h"
#include <cstring>

namespace {

bool ReadAll(const CodecIO &io, uint8_t *to, size_t n) {
  while (n) {
    const size_t got = io.read ? io.read(io.ctx, to, n) : 0;
    if (got == 0 || got > n) return false;
    to += got, n -= got;
  }
  return true;
}

}  // namespace

int DecodePaletteFile(const CodecIO &io, ColorSwatch *palette) {
  if (!palette) return PALFILE_BAD;
  TgaHeader h{};
  if (TgaReadHeader(io, &h, nullptr) != ZE_OK) return PALFILE_OPEN;
  const int size = (h.mapEntryBits + 7) / 8;
  // A header without a colour map, or with entries of no bytes, holds no
  // palette: taking it as one would load nothing and say it worked.
  if (h.colorMapType == 0 || size == 0 || size > 16 || h.mapLength == 0) return PALFILE_BAD;
  const int count = h.mapLength < 256 ? h.mapLength : 256;
  // The file goes into a scratch area, the palette changes only when all of
  // it was read.
  uint8_t raw[256 * 16] = {};
  if (!ReadAll(io, raw, (size_t)count * (size_t)size)) return PALFILE_BAD;
  ColorSwatch next[256];
  memcpy(next, palette, sizeof next);
  if (size == 16) {
    memcpy(next, raw, (size_t)count * 16);
  } else {
    int width = size;
    if (size <= 3) {
      // grey, 5-5-5 or blue-green-red widened to four bytes; the alpha is
      // the map's own rule: entry 0 clear, the others opaque.
      ConvertPixelRow(raw, 256, size == 1 ? PIX_GREY : size == 2 ? PIX_555 : PIX_BGR, PIX_BGRA);
      for (int i = 0; i < 256; i++) raw[i * 4 + 3] = i ? 255 : 0;
      width = 4;
    }
    for (int i = 0; i < count; i++) {
      memcpy(&next[i], raw + (size_t)i * width, 4);
      ConvertSwatchColor(&next[i], 0);
    }
  }
  memcpy(palette, next, sizeof next);
  return 0;
}

bool PaletteFileIsRgb(const char *path, int fileType) {
  return fileType == 2 || (path && SameNoCase(PathExtension(path), "COL"));
}

std::vector<uint8_t> EncodePaletteFile(const ColorSwatch *palette, bool rgbForm) {
  std::vector<uint8_t> bytes;
  if (!palette) return bytes;
  const int entry = rgbForm ? 4 : 16;
  try {
    bytes.assign(kTgaHeaderSize + 256 * (size_t)entry, 0);
  } catch (const std::bad_alloc &) {
    return bytes;
  }
  TgaHeader h{};
  h.colorMapType = 1;
  h.mapLength = 256;
  h.mapEntryBits = (uint8_t)(entry * 8);
  TgaFormatHeader(h, bytes.data());
  for (int i = 0; i < 256; i++) memcpy(&bytes[kTgaHeaderSize + (size_t)i * entry], &palette[i], (size_t)entry);
  return bytes;
}
