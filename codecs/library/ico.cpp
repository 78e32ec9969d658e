// Windows icons and cursors: a directory of images, each a BMP-style bitmap
// (header, palette, colour rows bottom first, then a one-bit AND mask). The
// largest image is read; the mask, or the alpha of 32-bit images, becomes
// the alpha of the rows. Images stored as PNG are not read.
#include "codecs/library/librast.h"
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxEntries = 1024;
constexpr int32_t kMaxSide = 1024;  // icons hold up to 256; larger is not an icon
constexpr uint32_t kInfoHeader = 40;

struct Bitmap {
  int64_t offset = 0;  // of the bitmap header in the file
  uint32_t headerSize = 0;
  int32_t width = 0, height = 0, bits = 0, colours = 0;
};

uint32_t Le32(const uint8_t *p) { return (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

bool IcoProbe(const uint8_t *head, size_t n, int64_t) {
  if (n < 22 || Le16(head) != 0 || (Le16(head + 2) != 1 && Le16(head + 2) != 2)) return false;
  const uint16_t count = Le16(head + 4);
  const uint32_t offset = Le32(head + 18);
  return count >= 1 && count <= kMaxEntries && offset >= 6u + 16u * count;
}

size_t Stride(int32_t width, int32_t bits) { return ((size_t)width * bits + 31) / 32 * 4; }

// The bitmap header of one directory entry; false when it is not a bitmap
// this reader takes (PNG images set *png).
bool ReadBitmapHeader(CodecReader *in, int64_t offset, Bitmap *b, bool *png) {
  uint8_t h[kInfoHeader];
  if (in->readAt(offset, h, sizeof h) != sizeof h) return false;
  if (!memcmp(h, "\x89PNG", 4)) {
    *png = true;
    return false;
  }
  b->offset = offset;
  b->headerSize = Le32(h);
  b->width = (int32_t)Le32(h + 4);
  const int32_t doubled = (int32_t)Le32(h + 8);
  b->bits = Le16(h + 14);
  const uint32_t compression = Le32(h + 16), used = Le32(h + 32);
  // The height counts the colour rows and the mask rows.
  b->height = doubled / 2;
  if (b->headerSize < kInfoHeader || b->headerSize > 1024 || Le16(h + 12) != 1 || compression != 0) return false;
  if (b->width < 1 || b->width > kMaxSide || b->height < 1 || b->height > kMaxSide || doubled % 2) return false;
  if (b->bits != 1 && b->bits != 4 && b->bits != 8 && b->bits != 24 && b->bits != 32) return false;
  b->colours = b->bits <= 8 ? (used && used < (1u << b->bits) ? (int32_t)used : 1 << b->bits) : 0;
  return true;
}

int IcoRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  uint8_t dir[6];
  if (in.read(dir, 6) != 6) {
    CodecSetError("ICO: the file is shorter than its 6-byte header");
    return ZE_EOF;
  }
  const int count = Le16(dir + 4);
  if (Le16(dir) != 0 || (Le16(dir + 2) != 1 && Le16(dir + 2) != 2) || count < 1 || count > kMaxEntries) {
    CodecSetError("ICO: not an icon directory (type %d, %d images)", Le16(dir + 2), count);
    return ZE_UNSUPPORTED;
  }
  std::vector<uint8_t> entries((size_t)count * 16);
  if (in.read(entries.data(), entries.size()) != entries.size()) {
    CodecSetError("ICO: the file ends inside its directory of %d images", count);
    return ZE_EOF;
  }
  // The largest image, the deepest among equals.
  Bitmap best;
  bool any = false, png = false;
  const int64_t fileSize = in.fileSize();
  for (int i = 0; i < count; i++) {
    Bitmap b;
    const int64_t offset = Le32(&entries[(size_t)i * 16 + 12]);
    if (fileSize >= 0 && offset + (int64_t)kInfoHeader > fileSize) continue;  // an entry past the end is passed over
    if (!ReadBitmapHeader(&in, offset, &b, &png)) continue;
    const int64_t area = (int64_t)b.width * b.height, bestArea = (int64_t)best.width * best.height;
    if (!any || area > bestArea || (area == bestArea && b.bits > best.bits)) best = b, any = true;
  }
  if (in.failed) {
    CodecSetError("ICO: an image header cannot be read");
    return ZE_EOF;
  }
  if (!any) {
    CodecSetError(png ? "ICO: the images are PNG-compressed, which is not supported"
                      : "ICO: no image of a supported kind (1, 4, 8, 24 or 32 bits, uncompressed)");
    return ZE_UNSUPPORTED;
  }
  const int32_t w = best.width, h = best.height;
  const size_t xorStride = Stride(w, best.bits), andStride = Stride(w, 1);
  const size_t paletteBytes = (size_t)best.colours * 4;
  const uint64_t need = (uint64_t)best.headerSize + paletteBytes + (xorStride + andStride) * (uint64_t)h;
  if (fileSize >= 0 && (uint64_t)best.offset + need > (uint64_t)fileSize) {
    CodecSetError("ICO: the %dx%d image runs past the end of the file", w, h);
    return ZE_EOF;
  }
  std::vector<uint8_t> palette(paletteBytes), colour(xorStride * h), mask(andStride * h);
  const int64_t at = best.offset + best.headerSize;
  in.readAt(at, palette.data(), paletteBytes);
  in.readAt(at + (int64_t)paletteBytes, colour.data(), colour.size());
  in.readAt(at + (int64_t)(paletteBytes + colour.size()), mask.data(), mask.size());
  if (in.failed) {
    CodecSetError("ICO: the %dx%d image ends early", w, h);
    return ZE_EOF;
  }

  // 32-bit images carry alpha of their own unless it is all zero.
  bool ownAlpha = false, clear = false;
  if (best.bits == 32)
    for (int32_t y = 0; y < h && !ownAlpha; y++)
      for (int32_t x = 0; x < w && !ownAlpha; x++) ownAlpha = colour[y * xorStride + (size_t)x * 4 + 3] != 0;
  auto masked = [&](int32_t row, int32_t x) { return (mask[row * andStride + x / 8] >> (7 - x % 8)) & 1; };
  for (int32_t y = 0; y < h && !clear; y++)
    for (int32_t x = 0; x < w && !clear; x++)
      clear = ownAlpha ? colour[y * xorStride + (size_t)x * 4 + 3] != 255 : masked(y, x);

  LibImageInfo info;
  LibInfoInit(&info, w, h, clear ? LPF_RGBA : best.bits <= 8 ? LPF_INDEX : LPF_RGB, best.bits);
  if (best.bits <= 8) {
    for (int i = 0; i < best.colours; i++) {
      // Blue, green, red, reserved.
      info.palette[i][0] = palette[i * 4 + 2], info.palette[i][1] = palette[i * 4 + 1];
      info.palette[i][2] = palette[i * 4];
    }
    info.paletteSize = 1 << best.bits;  // indexes past the used colours are black
  }
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  const int outBytes = LibFormBytes(info.form);
  std::vector<uint8_t> idx((size_t)w), row((size_t)w * outBytes);
  for (int32_t y = 0; y < h; y++) {
    const int32_t stored = h - 1 - y;
    const uint8_t *src = &colour[stored * xorStride];
    if (best.bits <= 8) LibUnpackIndexes(src, best.bits, w, idx.data());
    for (int32_t x = 0; x < w; x++) {
      uint8_t rgb[3], alpha = 255;
      if (best.bits <= 8) {
        memcpy(rgb, info.palette[idx[x]], 3);
      } else {
        const uint8_t *p = src + (size_t)x * (best.bits / 8);
        rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
        if (ownAlpha) alpha = p[3];
      }
      if (!ownAlpha && masked(stored, x)) alpha = 0;
      if (info.form == LPF_INDEX) {
        row[x] = idx[x];
      } else {
        uint8_t *o = &row[(size_t)x * outBytes];
        memcpy(o, rgb, 3);
        if (outBytes == 4) o[3] = alpha;
      }
    }
    if ((result = sink->row(sink->ctx, y, row.data())) != 0) return result;
  }
  return ZE_OK;
}

// One image: palette images at 1, 4 or 8 bits, grey at 8 bits with a grey
// palette, RGB and RGBA at 32 bits (more readers take them than 24-bit
// icons), the mask set where alpha is zero. Icons are at most 256 pixels a
// side.
int IcoWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *) {
  const int32_t w = info->width, h = info->height;
  if (w < 1 || h < 1 || w > 256 || h > 256) {
    CodecSetError("ICO: icons are at most 256x256 pixels, not %dx%d", w, h);
    return ZE_UNSUPPORTED;
  }
  int32_t bits;
  switch (info->form) {
    case LPF_INDEX:
      if (info->paletteSize < 1 || info->paletteSize > 256) return LibRefuseDepth("ICO", info);
      bits = info->paletteSize <= 2 && info->fileBits <= 1 ? 1 : info->paletteSize <= 16 && info->fileBits <= 4 ? 4 : 8;
      break;
    case LPF_GREY: bits = 8; break;
    case LPF_RGB:
    case LPF_RGBA: bits = 32; break;
    default: return LibRefuseDepth("ICO", info);
  }
  const int colours = bits <= 8 ? 1 << bits : 0;
  const size_t xorStride = Stride(w, bits), andStride = Stride(w, 1);
  const size_t imageBytes = (xorStride + andStride) * (size_t)h;
  const uint32_t resBytes = (uint32_t)(kInfoHeader + colours * 4 + imageBytes);

  // Rows are stored bottom first: gather the picture (at most 256 x 256).
  std::vector<uint8_t> colour(xorStride * h, 0), mask(andStride * h, 0);
  const int inBytes = LibFormBytes(info->form);
  for (int32_t y = 0; y < h; y++) {
    const uint8_t *row = LibSourceRow(src, y, "ICO");
    if (!row) return ZE_UNSUPPORTED;
    uint8_t *c = &colour[(size_t)(h - 1 - y) * xorStride], *m = &mask[(size_t)(h - 1 - y) * andStride];
    if (bits <= 8) LibPackIndexes(row, bits, w, c);
    for (int32_t x = 0; x < w; x++) {
      const uint8_t *p = row + (size_t)x * inBytes;
      bool transparent = false;
      if (bits == 32) {
        uint8_t *o = c + (size_t)x * 4;
        o[0] = p[2], o[1] = p[1], o[2] = p[0];
        o[3] = inBytes == 4 ? p[3] : 255;
        transparent = o[3] == 0;
      } else {
        transparent = info->form == LPF_INDEX && p[0] == info->transparentIndex;
      }
      if (transparent) m[x / 8] |= (uint8_t)(0x80 >> (x % 8));
    }
  }

  CodecWriter out;
  out.init(io);
  out.le16(0), out.le16(1), out.le16(1);
  out.u8((uint8_t)(w & 0xff)), out.u8((uint8_t)(h & 0xff));  // 256 is written as 0
  out.u8((uint8_t)(colours & 0xff)), out.u8(0);
  out.le16(1), out.le16((uint16_t)bits);
  out.le32(resBytes), out.le32(22);
  out.le32(kInfoHeader), out.le32((uint32_t)w), out.le32((uint32_t)(2 * h));
  out.le16(1), out.le16((uint16_t)bits);
  out.le32(0), out.le32((uint32_t)imageBytes), out.le32(0), out.le32(0), out.le32(0), out.le32(0);
  for (int i = 0; i < colours; i++) {
    uint8_t c[3] = {(uint8_t)i, (uint8_t)i, (uint8_t)i};
    if (info->form == LPF_INDEX) {
      if (i < info->paletteSize)
        memcpy(c, info->palette[i], 3);
      else
        memset(c, 0, 3);
    }
    out.u8(c[2]), out.u8(c[1]), out.u8(c[0]), out.u8(0);
  }
  out.write(colour.data(), colour.size());
  out.write(mask.data(), mask.size());
  return out.finish("ICO");
}

}  // namespace

extern const LibCodec kLibIco = {
    25, "ICO", IcoProbe, IcoRead, nullptr, IcoWrite, 1u << LPF_INDEX | 1u << LPF_GREY | 1u << LPF_RGB | 1u << LPF_RGBA};
