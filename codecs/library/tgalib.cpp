// Colour-mapped Targa of the image-format library (format code 3): 8-bit
// palette images written as type 1 with a 24-bit colour map of 256 entries,
// rows bottom first, which the program's own Targa driver does not write.
// Grey images go as type 3. Write only: the own driver reads every Targa.
// Portable: no windows.h.
#include "codecs/tgacodec.h"
#include "codecs/library/libcodec.h"
#include <cstring>

namespace {

int TgaLibWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *) {
  if (!DimensionsOk(info->width, info->height) || info->width > 65535 || info->height > 65535) return ZE_UNSUPPORTED;
  const bool mapped = info->form == LPF_INDEX;
  if (!mapped && info->form != LPF_GREY) return ZE_UNSUPPORTED;
  TgaHeader h = {};
  h.colorMapType = mapped ? 1 : 0;
  h.imageType = mapped ? 1 : 3;
  h.mapLength = mapped ? 256 : 0;
  h.mapEntryBits = mapped ? 24 : 0;
  h.width = (uint16_t)info->width;
  h.height = (uint16_t)info->height;
  h.pixelDepth = 8;
  uint8_t raw[kTgaHeaderSize];
  TgaFormatHeader(h, raw);
  CodecWriter out;
  out.init(io);
  out.write(raw, sizeof raw);
  if (mapped)
    for (int i = 0; i < 256; i++) {
      const uint8_t *c = i < info->paletteSize ? info->palette[i] : nullptr;
      const uint8_t bgr[3] = {c ? c[2] : (uint8_t)0, c ? c[1] : (uint8_t)0, c ? c[0] : (uint8_t)0};
      out.write(bgr, 3);
    }
  // Bottom row first, as the header's origin says.
  for (int32_t y = info->height - 1; y >= 0; y--) {
    const uint8_t *row = src->row(src->ctx, y);
    if (!row) return ZE_CANCELLED;
    out.write(row, (size_t)info->width);
    if (out.failed) return ZE_SYSTEM;
  }
  return out.flush() && !out.failed ? ZE_OK : ZE_SYSTEM;
}

}  // namespace

extern const LibCodec kLibTarga = {
    3, "TGA", nullptr, nullptr, nullptr, TgaLibWrite, (1u << LPF_INDEX) | (1u << LPF_GREY)};
