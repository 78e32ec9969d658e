// Photoshop documents (PSD, version 1): the flattened composite image at the
// end of the file, raw or PackBits per channel row, channels one after the
// other. Bitmap, grey, indexed, RGB and CMYK modes at 8 bits (bitmap at 1);
// an extra channel of grey or RGB is alpha. Layers are passed over.
#include "codecs/library/librast.h"
#include <cstring>
#include <vector>

namespace {

enum { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4 };
enum { kRaw = 0, kRle = 1 };
constexpr int kHeaderBytes = 26;
constexpr int32_t kMaxSide = 30000;  // the format's own limit

bool PsdProbe(const uint8_t *head, size_t n, int64_t) {
  return n >= kHeaderBytes && !memcmp(head, "8BPS", 4) && head[4] == 0 && head[5] == 1;
}

// The image resources: blocks of "8BIM", an id, a padded Pascal name and a
// padded length. Resolution information (1005) gives the dots per inch in
// 16.16 fixed point, whatever unit it is shown in. Leaves the reader at the
// end of the section.
constexpr uint16_t kResolutionInfo = 1005;

void ReadResolution(CodecReader *in, uint32_t length, LibImageInfo *info) {
  const int64_t end = in->tell() + length;
  for (int blocks = 0; blocks < 4096 && in->tell() + 12 <= end && !in->failed; blocks++) {
    uint8_t sig[4];
    in->read(sig, 4);
    const uint16_t id = in->be16();
    const uint8_t nameLength = in->u8();
    in->skip(((nameLength + 2u) & ~1u) - 1);  // the name: with its length byte, padded to even
    const uint32_t size = in->be32();
    const int64_t next = in->tell() + size + (size & 1);
    if (memcmp(sig, "8BIM", 4) || next > end) break;
    if (id == kResolutionInfo && size >= 16) {
      const uint32_t h = in->be32();
      in->skip(4);
      const uint32_t v = in->be32();
      info->xDpi = (int32_t)((h + 0x8000u) >> 16), info->yDpi = (int32_t)((v + 0x8000u) >> 16);
    }
    in->seek(next);
  }
  in->seek(end);
}

int Refuse(const char *why, int mode, int channels, int depth) {
  CodecSetError("PSD: %s (mode %d, %d channels, %d bits)", why, mode, channels, depth);
  return ZE_UNSUPPORTED;
}

int PsdRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  uint8_t sig[4];
  in.read(sig, 4);
  const uint16_t version = in.be16();
  in.skip(6);
  const int channels = in.be16();
  const uint32_t h = in.be32(), w = in.be32();
  const int depth = in.be16(), mode = in.be16();
  if (in.failed) {
    CodecSetError("PSD: the file is shorter than its 26-byte header");
    return ZE_EOF;
  }
  if (memcmp(sig, "8BPS", 4) || version != 1)
    return Refuse("not a version 1 Photoshop document", mode, channels, depth);
  if (w < 1 || h < 1 || w > (uint32_t)kMaxSide || h > (uint32_t)kMaxSide || channels < 1 || channels > 56)
    return Refuse("bad dimensions or channel count", mode, channels, depth);
  // The channels the composite needs of each mode, and its depth.
  int colourChannels;
  switch (mode) {
    case kBitmap: colourChannels = 1; break;
    case kGrey:
    case kIndexed: colourChannels = 1; break;
    case kRgb: colourChannels = 3; break;
    case kCmyk: colourChannels = 4; break;
    default: return Refuse("unsupported colour mode", mode, channels, depth);
  }
  if (channels < colourChannels) return Refuse("too few channels for the mode", mode, channels, depth);
  if (mode == kBitmap ? depth != 1 : depth != 8) return Refuse("unsupported depth", mode, channels, depth);

  LibImageInfo info;
  const bool alpha = (mode == kGrey || mode == kRgb) && channels > colourChannels;
  LibInfoInit(&info, (int32_t)w, (int32_t)h, LPF_RGB, depth * (colourChannels + (alpha ? 1 : 0)));
  const uint32_t modeData = in.be32();
  if (mode == kIndexed) {
    if (modeData < 768) return Refuse("indexed without its 768-byte colour table", mode, channels, depth);
    uint8_t table[768];
    in.read(table, sizeof table);
    for (int i = 0; i < 256; i++)
      for (int c = 0; c < 3; c++) info.palette[i][c] = table[c * 256 + i];
    info.paletteSize = 256;
    info.form = LPF_INDEX;
    in.skip(modeData - 768);
  } else {
    in.skip(modeData);
  }
  if (mode == kBitmap) {
    LibSetBitmapPalette(&info);
    info.form = LPF_INDEX;
  } else if (mode == kGrey) {
    info.form = alpha ? LPF_RGBA : LPF_GREY;
  } else if (mode == kRgb) {
    info.form = alpha ? LPF_RGBA : LPF_RGB;
  } else if (mode == kCmyk) {
    info.form = LPF_CMYK;
  }
  ReadResolution(&in, in.be32(), &info);
  in.skip(in.be32());  // layers and masks
  const int compression = in.be16();
  if (in.failed) {
    CodecSetError("PSD: the file ends before its image data");
    return ZE_EOF;
  }
  if (compression != kRaw && compression != kRle) return Refuse("ZIP-compressed image data", mode, channels, depth);
  info.compressed = compression == kRle;

  size_t rowBytes = 0;
  RowBytes(w, depth, &rowBytes);
  const int used = colourChannels + (alpha ? 1 : 0);
  const int64_t fileSize = in.fileSize();
  // Where each row of each channel starts, and its packed length.
  std::vector<int64_t> start;
  std::vector<uint16_t> packed;
  const int64_t dataStart = in.tell() + (compression == kRle ? (int64_t)channels * h * 2 : 0);
  // The row table, or the raw rows, must be in the file before any of it is kept.
  const int64_t least = compression == kRle ? dataStart : dataStart + (int64_t)used * h * (int64_t)rowBytes;
  if (fileSize >= 0 && least > fileSize) {
    CodecSetError("PSD: the file ends before its %s", compression == kRle ? "row lengths" : "pixels");
    return ZE_EOF;
  }
  start.resize((size_t)used * h);
  if (compression == kRle) {
    packed.resize((size_t)used * h);
    int64_t at = dataStart;
    for (int c = 0; c < channels; c++)
      for (uint32_t y = 0; y < h; y++) {
        const uint16_t n = in.be16();
        if (c < used) packed[(size_t)c * h + y] = n, start[(size_t)c * h + y] = at;
        at += n;
      }
    if (in.failed) {
      CodecSetError("PSD: the file ends inside its row lengths");
      return ZE_EOF;
    }
  } else {
    for (int c = 0; c < used; c++)
      for (uint32_t y = 0; y < h; y++) start[(size_t)c * h + y] = dataStart + ((int64_t)c * h + y) * (int64_t)rowBytes;
  }
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  const int outBytes = LibFormBytes(info.form);
  std::vector<uint8_t> planes((size_t)used * rowBytes), src(65536), row((size_t)w * outBytes);
  for (uint32_t y = 0; y < h; y++) {
    bool ok = true;
    for (int c = 0; c < used && ok; c++) {
      uint8_t *plane = &planes[(size_t)c * rowBytes];
      const int64_t at = start[(size_t)c * h + y];
      if (compression == kRle) {
        const uint16_t n = packed[(size_t)c * h + y];
        ok = in.readAt(at, src.data(), n) == n;
        // PackBits from memory, clamped to the row.
        size_t i = 0, o = 0;
        while (ok && o < rowBytes) {
          if (i >= n) {
            ok = false;
            break;
          }
          const int k = (int8_t)src[i++];
          if (k >= 0) {
            const size_t count = (size_t)k + 1;
            if (count > n - i) {
              ok = false;
              break;
            }
            const size_t take = count < rowBytes - o ? count : rowBytes - o;
            memcpy(plane + o, &src[i], take);
            i += count, o += take;
          } else if (k != -128) {
            if (i >= n) {
              ok = false;
              break;
            }
            const size_t count = (size_t)(1 - k), take = count < rowBytes - o ? count : rowBytes - o;
            memset(plane + o, src[i++], take);
            o += take;
          }
        }
      } else {
        ok = in.readAt(at, plane, rowBytes) == rowBytes;
      }
    }
    if (!ok) {
      CodecSetError("PSD: the pixels end or go wrong in row %u of %u", y + 1, h);
      return ZE_EOF;
    }
    if (mode == kBitmap) {
      LibUnpackIndexes(planes.data(), 1, (int32_t)w, row.data());
    } else {
      for (uint32_t x = 0; x < w; x++)
        for (int k = 0; k < outBytes; k++) {
          // Grey with alpha fills red, green and blue from its one channel;
          // CMYK is stored as 255 for no ink.
          const int c = mode == kGrey && alpha ? (k < 3 ? 0 : 1) : k;
          const uint8_t v = planes[(size_t)c * rowBytes + x];
          row[(size_t)x * outBytes + k] = mode == kCmyk ? (uint8_t)(255 - v) : v;
        }
    }
    if ((result = sink->row(sink->ctx, (int32_t)y, row.data())) != 0) return result;
  }
  return ZE_OK;
}

// Grey, indexed, RGB and RGB with alpha at 8 bits; PackBits rows unless the
// options ask for none (compression 1). Rows are gathered: the channels are
// stored one after the other.
int PsdWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *opt) {
  const int32_t w = info->width, h = info->height;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    CodecSetError("PSD: bad dimensions %dx%d", w, h);
    return ZE_UNSUPPORTED;
  }
  int mode, channels;
  switch (info->form) {
    case LPF_INDEX:
      if (info->paletteSize < 1 || info->paletteSize > 256) return LibRefuseDepth("PSD", info);
      mode = kIndexed, channels = 1;
      break;
    case LPF_GREY: mode = kGrey, channels = 1; break;
    case LPF_RGB: mode = kRgb, channels = 3; break;
    case LPF_RGBA: mode = kRgb, channels = 4; break;
    default: return LibRefuseDepth("PSD", info);
  }
  const bool rle = !(opt && opt->compression == 1);
  const int inBytes = LibFormBytes(info->form);
  std::vector<std::vector<uint8_t>> data(channels);
  std::vector<uint16_t> lengths((size_t)channels * h);
  std::vector<uint8_t> plane((size_t)w), packed((size_t)w + (size_t)w / 128 + 2);
  for (int32_t y = 0; y < h; y++) {
    const uint8_t *row = LibSourceRow(src, y, "PSD");
    if (!row) return ZE_UNSUPPORTED;
    for (int c = 0; c < channels; c++) {
      for (int32_t x = 0; x < w; x++) plane[x] = row[(size_t)x * inBytes + c];
      if (rle) {
        const size_t n = LibPackBitsRow(plane.data(), plane.size(), packed.data());
        lengths[(size_t)c * h + y] = (uint16_t)n;
        data[c].insert(data[c].end(), packed.begin(), packed.begin() + (ptrdiff_t)n);
      } else {
        data[c].insert(data[c].end(), plane.begin(), plane.end());
      }
    }
  }
  CodecWriter out;
  out.init(io);
  out.write("8BPS", 4);
  out.be16(1);
  for (int i = 0; i < 6; i++) out.u8(0);
  out.be16((uint16_t)channels), out.be32((uint32_t)h), out.be32((uint32_t)w), out.be16(8), out.be16((uint16_t)mode);
  if (mode == kIndexed) {
    out.be32(768);
    for (int c = 0; c < 3; c++)
      for (int i = 0; i < 256; i++) out.u8(i < info->paletteSize ? info->palette[i][c] : 0);
  } else {
    out.be32(0);
  }
  if (info->xDpi > 0 && info->yDpi > 0 && info->xDpi < 32768 && info->yDpi < 32768) {
    // Resolution information: per inch, widths and heights in inches.
    out.be32(28);
    out.write("8BIM", 4);
    out.be16(kResolutionInfo);
    out.be16(0);  // empty name, padded
    out.be32(16);
    out.be32((uint32_t)info->xDpi << 16), out.be16(1), out.be16(1);
    out.be32((uint32_t)info->yDpi << 16), out.be16(1), out.be16(1);
  } else {
    out.be32(0);  // no image resources
  }
  out.be32(0);  // layers and masks
  out.be16(rle ? kRle : kRaw);
  if (rle)
    for (uint16_t n : lengths) out.be16(n);
  for (const auto &d : data) out.write(d.data(), d.size());
  return out.finish("PSD");
}

}  // namespace

extern const LibCodec kLibPsd = {
    41, "PSD", PsdProbe, PsdRead, nullptr, PsdWrite, 1u << LPF_INDEX | 1u << LPF_GREY | 1u << LPF_RGB | 1u << LPF_RGBA};
