// Steps shared by the library's raster codecs (see librast.h).
#include "codecs/library/librast.h"
#include <cstring>

// Small steps without shared state that raster codecs string together. A reader sets up its info,
// sends it with LibSendHeader and goes on only if that returns true; packed rows then pass through
// LibUnpackBitsRow and LibUnpackIndexes to the sink. The writing helpers mirror this:
// LibSourceRow, LibPackIndexes, LibPackBitsRow. Buffers belong to the caller, which must size
// them.
void LibInfoInit(LibImageInfo *info, int32_t width, int32_t height, int32_t form, int32_t fileBits) {
  memset(info, 0, sizeof *info);
  info->width = width;
  info->height = height;
  info->form = form;
  info->fileBits = fileBits;
  // Must follow the memset, since 0 would name a real palette entry.
  info->transparentIndex = -1;
  info->pages = 1;
}

void LibSetBitmapPalette(LibImageInfo *info) {
  info->paletteSize = 2;
  memset(info->palette[0], 255, 3);
  memset(info->palette[1], 0, 3);
}

bool LibSendHeader(LibImageSink *sink, const LibImageInfo *info, const LibReadOptions *opt, int *result) {
  *result = sink->header ? sink->header(sink->ctx, info) : ZE_OK;
  if (*result != ZE_OK) return false;
  return !(opt && opt->headerOnly);
}

void LibUnpackIndexes(const uint8_t *src, int bits, int32_t width, uint8_t *out) {
  if (bits == 8) {
    memcpy(out, src, (size_t)width);
    return;
  }
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  for (int32_t x = 0; x < width; x++) {
    // The first pixel sits highest: at 2 bits, pixel 1 has shift 8 - 2 * 2 = 4, so byte 0x1B
    // unpacks to 0, 1, 2, 3.
    const int shift = 8 - bits * (x % perByte + 1);
    out[x] = (uint8_t)((src[x / perByte] >> shift) & mask);
  }
}

void LibPackIndexes(const uint8_t *idx, int bits, int32_t width, uint8_t *out) {
  if (bits == 8) {
    memcpy(out, idx, (size_t)width);
    return;
  }
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  // Cleared first because the pixels are ORed in.
  memset(out, 0, ((size_t)width * bits + 7) / 8);
  for (int32_t x = 0; x < width; x++) {
    const int shift = 8 - bits * (x % perByte + 1);
    out[x / perByte] |= (uint8_t)((idx[x] & mask) << shift);
  }
}

bool LibUnpackBitsRow(CodecReader *in, uint8_t *out, size_t n) {
  size_t at = 0;
  while (at < n) {
    // The control byte is signed: 2 means 3 literal bytes follow, 0xFE (-2) means the next byte
    // repeats 3 times, and -128 does nothing.
    const int c = (int8_t)in->u8();
    if (in->failed) return false;
    if (c >= 0) {
      size_t count = (size_t)c + 1, take = count < n - at ? count : n - at;
      in->read(out + at, take);
      // Literals beyond the row are still consumed, or the next row would read them as control
      // bytes.
      if (count > take) in->skip(count - take);
      at += take;
    } else if (c != -128) {
      size_t count = (size_t)(1 - c);
      const uint8_t v = in->u8();
      if (count > n - at) count = n - at;
      memset(out + at, v, count);
      at += count;
    }
    if (in->failed) return false;
  }
  return true;
}

size_t LibPackBitsRow(const uint8_t *in, size_t n, uint8_t *out) {
  size_t i = 0, o = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) run++;
    if (run >= 2) {
      // A run of 3 is stored as -2 and the longest, 128, as -127, so the no-op -128 is never
      // written.
      out[o++] = (uint8_t)(1 - (int)run);
      out[o++] = in[i];
      i += run;
      continue;
    }
    // A literal stretch ends where a run of three or more begins (a pair
    // inside it costs no more as literal bytes), so the output stays within
    // n + n / 128 + 1 bytes.
    size_t lit = 1;
    while (i + lit < n && lit < 128 &&
           !(i + lit + 2 < n && in[i + lit] == in[i + lit + 1] && in[i + lit] == in[i + lit + 2]))
      lit++;
    out[o++] = (uint8_t)(lit - 1);
    memcpy(out + o, in + i, lit);
    o += lit;
    i += lit;
  }
  return o;
}

const uint8_t *LibSourceRow(LibImageSource *src, int32_t y, const char *format) {
  const uint8_t *row = src && src->row ? src->row(src->ctx, y) : nullptr;
  if (!row) CodecSetError("%s: no pixels for row %d", format, y + 1);
  return row;
}

int LibFormBytes(int32_t form) {
  switch (form) {
    case LPF_RGB: return 3;
    case LPF_RGBA:
    case LPF_CMYK: return 4;
    default: return 1;
  }
}

int LibRefuseDepth(const char *format, const LibImageInfo *info) {
  static const char *const kForms[] = {"?", "palette", "grey", "RGB", "RGBA", "CMYK"};
  // An unknown form falls back to entry 0, keeping the lookup inside the table.
  const int f = info->form >= 1 && info->form <= 5 ? info->form : 0;
  CodecSetError("%s: %d-bit %s images cannot be written", format, info->fileBits, kForms[f]);
  return ZE_UNSUPPORTED;
}
