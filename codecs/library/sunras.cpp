// Sun raster files: 1-, 8-, 24- and 32-bit pixels, plain or byte-run encoded,
// with an optional RGB colour map; rows padded to 16 bits, big-endian header.
#include "codecs/library/librast.h"
#include <cstring>
#include <vector>

namespace {

// Reads and writes Sun raster images between a byte stream and the library's row interface.
// SunRead takes the eight header words, then the colour map, sends the image header to the sink
// and finally unpacks one padded row at a time into palette indexes, grey levels or red-green-blue
// pixels. SunWrite does the reverse from a row source, and in run-encoded files it goes back to
// fill in the data length once that is known. Runs may cross rows when reading, so a RunState
// outlives each row, while the writer ends its runs with the row.
constexpr uint32_t kSunMagic = 0x59a66a95;
enum { kTypeOld = 0, kTypeStandard = 1, kTypeRle = 2, kTypeRgb = 3 };
enum { kMapNone = 0, kMapRgb = 1, kMapRaw = 2 };
constexpr uint8_t kEscape = 0x80;

// SunRead fills this through a pointer to the first field, so the fields must stay eight 32-bit
// words in file order.
struct SunHeader {
  uint32_t magic, width, height, depth, length, type, mapType, mapLength;
};

// Byte-run decoding across the whole pixel stream: a run may go on into the
// next row, so its state lives between rows.
struct RunState {
  // Copies of value still owed to the output; zero means the next byte comes from the stream.
  uint32_t left = 0;
  uint8_t value = 0;
};

// Fills exactly n bytes, serving a pending run before it reads on. False means the stream failed,
// and the row is then incomplete.
bool ReadRunRow(CodecReader *in, RunState *run, uint8_t *out, size_t n) {
  size_t at = 0;
  while (at < n) {
    if (run->left) {
      // A run is cut at the row's end and the rest stays in left: with 2 bytes free and 5 owed, 2
      // are written now and 3 open the next row.
      size_t take = run->left < n - at ? run->left : n - at;
      memset(out + at, run->value, take);
      run->left -= (uint32_t)take;
      at += take;
      continue;
    }
    const uint8_t c = in->u8();
    if (c != kEscape) {
      out[at++] = c;
    } else {
      const uint8_t count = in->u8();
      if (count == 0) {
        out[at++] = kEscape;
      } else {
        run->value = in->u8();
        // The count byte is one less than the run, so 80 04 07 gives five bytes of 07. A zero
        // count has no value byte and stands for a single literal 80.
        run->left = (uint32_t)count + 1;
      }
    }
    if (in->failed) return false;
  }
  return !in->failed;
}

int Refuse(const SunHeader &h, const char *why) {
  CodecSetError("Sun raster: %s (type %u, %ux%u, %u bits, map type %u of %u bytes)", why, h.type, h.width, h.height,
                h.depth, h.mapType, h.mapLength);
  return ZE_UNSUPPORTED;
}

bool SunProbe(const uint8_t *head, size_t n, int64_t) {
  return n >= 32 && head[0] == 0x59 && head[1] == 0xa6 && head[2] == 0x6a && head[3] == 0x95;
}

int SunRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  SunHeader h;
  uint32_t *fields = &h.magic;
  for (int i = 0; i < 8; i++) fields[i] = in.be32();
  // One check serves all eight reads, as the reader keeps its failed flag.
  if (in.failed) {
    CodecSetError("Sun raster: the file is shorter than its 32-byte header");
    return ZE_EOF;
  }
  if (h.magic != kSunMagic) return Refuse(h, "not a Sun raster file");
  if (h.type > kTypeRgb) return Refuse(h, "unsupported encoding");
  if (h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32) return Refuse(h, "unsupported depth");
  if (h.mapType > kMapRaw) return Refuse(h, "unsupported colour map type");
  // Three bytes an entry and at most 768 bytes keep the palette at 1 to 256 entries, which bounds
  // the fill loop below.
  if (h.mapType == kMapRgb && (h.mapLength % 3 || h.mapLength > 768 || h.mapLength == 0))
    return Refuse(h, "bad colour map length");
  if (h.mapType == kMapRgb && h.depth > 8) return Refuse(h, "colour map on a direct-colour image");
  if (!DimensionsOk(h.width, h.height)) return Refuse(h, "bad dimensions");

  const int32_t w = (int32_t)h.width, ht = (int32_t)h.height;
  LibImageInfo info;
  LibInfoInit(&info, w, ht, LPF_RGB, (int32_t)h.depth);
  info.compressed = h.type == kTypeRle;
  if (h.mapType == kMapRgb) {
    const uint32_t n = h.mapLength / 3;
    // The map is stored by plane, all reds, then all greens, then all blues: two colours lie as R0
    // R1 G0 G1 B0 B1.
    for (int c = 0; c < 3; c++)
      for (uint32_t i = 0; i < n; i++) info.palette[i][c] = in.u8();
    info.paletteSize = (int32_t)n;
    info.form = LPF_INDEX;
  } else {
    in.skip(h.mapLength);  // a raw map means nothing to the pixels
    if (h.depth == 1) {
      LibSetBitmapPalette(&info);
      info.form = LPF_INDEX;
    } else if (h.depth == 8) {
      info.form = LPF_GREY;
    }
  }
  if (in.failed) {
    CodecSetError("Sun raster: the file ends inside its colour map");
    return ZE_EOF;
  }
  // Both values of a 1-bit pixel index the palette, and the range check in the row loop covers
  // 8-bit pixels only, so two entries must exist here.
  if (h.depth == 1 && info.paletteSize < 2) return Refuse(h, "colour map too short for 1-bit pixels");

  size_t rowBytes = 0;
  if (!RowBytes(w, h.depth, &rowBytes)) return Refuse(h, "bad row size");
  // Pads to an even count: three 24-bit pixels take 9 bytes and are stored as 10.
  rowBytes += rowBytes & 1;
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  std::vector<uint8_t> raw(rowBytes), pixels((size_t)w * 3);
  // Declared outside the row loop so that a run cut at a row's end carries on; a fresh state for
  // each row would lose the owed bytes.
  RunState run;
  const bool rgbOrder = h.type == kTypeRgb;
  for (int32_t y = 0; y < ht; y++) {
    bool ok =
        h.type == kTypeRle ? ReadRunRow(&in, &run, raw.data(), rowBytes) : in.read(raw.data(), rowBytes) == rowBytes;
    if (!ok) {
      CodecSetError("Sun raster: the pixel data ends in row %d of %d", y + 1, ht);
      return ZE_EOF;
    }
    const uint8_t *out = pixels.data();
    if (h.depth == 1) {
      LibUnpackIndexes(raw.data(), 1, w, pixels.data());
    } else if (h.depth == 8) {
      out = raw.data();
      if (info.form == LPF_INDEX)
        for (int32_t x = 0; x < w; x++)
          if (raw[x] >= info.paletteSize) raw[x] = 0;  // beyond the map: its first colour
    } else {
      // A 32-bit pixel has one extra byte in front, so skip is 1 there and 0 at 24 bits; the byte
      // is dropped. Colours are stored blue first unless the type is kTypeRgb.
      const int step = (int)h.depth / 8, skip = step - 3;
      for (int32_t x = 0; x < w; x++) {
        const uint8_t *p = &raw[(size_t)x * step + skip];
        uint8_t *o = &pixels[(size_t)x * 3];
        o[0] = p[rgbOrder ? 0 : 2], o[1] = p[1], o[2] = p[rgbOrder ? 2 : 0];
      }
    }
    if ((result = sink->row(sink->ctx, y, out)) != 0) return result;
  }
  return ZE_OK;
}

// Byte-run encoding of one row: runs of three or more and every escape byte
// become escape sequences.
void EncodeRunRow(const uint8_t *in, size_t n, std::vector<uint8_t> *out) {
  out->clear();
  size_t i = 0;
  while (i < n) {
    // Stops at 256, the longest run a count byte can express (255 + 1).
    size_t run = 1;
    while (i + run < n && run < 256 && in[i + run] == in[i]) run++;
    if (run >= 3 || in[i] == kEscape) {
      out->push_back(kEscape);
      out->push_back((uint8_t)(run - 1));
      // A lone escape byte becomes 80 00 with no value after it, matching the zero count in
      // ReadRunRow; two of them become 80 01 80.
      if (run > 1 || in[i] != kEscape) out->push_back(in[i]);
    } else {
      out->insert(out->end(), in + i, in + i + run);
    }
    i += run;
  }
}

int SunWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *opt) {
  const int32_t w = info->width, ht = info->height;
  if (!DimensionsOk(w, ht)) {
    CodecSetError("Sun raster: bad dimensions %dx%d", w, ht);
    return ZE_UNSUPPORTED;
  }
  uint32_t depth;
  bool bitsInverted = false, map = false;
  switch (info->form) {
    case LPF_INDEX: {
      if (info->paletteSize < 1 || info->paletteSize > 256) return LibRefuseDepth("Sun raster", info);
      // One bit only for black and white, which need no map (set bits are
      // black); other palettes take a byte a pixel with the map.
      depth = 8;
      map = true;
      const uint8_t *p0 = info->palette[0], *p1 = info->palette[1];
      const bool p0White = p0[0] == 255 && p0[1] == 255 && p0[2] == 255, p0Black = !p0[0] && !p0[1] && !p0[2];
      const bool p1White = p1[0] == 255 && p1[1] == 255 && p1[2] == 255, p1Black = !p1[0] && !p1[1] && !p1[2];
      if (info->fileBits == 1 && info->paletteSize == 2 && ((p0White && p1Black) || (p0Black && p1White)))
        depth = 1, map = false, bitsInverted = p0Black;
      break;
    }
    case LPF_GREY: depth = 8; break;
    case LPF_RGB: depth = 24; break;
    case LPF_RGBA: depth = 32; break;
    default: return LibRefuseDepth("Sun raster", info);
  }
  const bool rle = opt && opt->compression != 0;
  size_t rowBytes = 0;
  RowBytes(w, depth, &rowBytes);
  rowBytes += rowBytes & 1;
  const uint32_t mapLength = map ? 3u * (uint32_t)info->paletteSize : 0;
  // Computed in 64 bits, because the product can exceed the 32-bit header field; the header then
  // holds 0.
  uint64_t plainLength = (uint64_t)rowBytes * (uint64_t)ht;

  CodecWriter out;
  out.init(io);
  const int64_t start = out.tell();
  const uint32_t head[8] = {kSunMagic,
                            (uint32_t)w,
                            (uint32_t)ht,
                            depth,
                            rle ? 0 : (uint32_t)(plainLength > 0xffffffffu ? 0 : plainLength),
                            rle ? (uint32_t)kTypeRle : (uint32_t)kTypeStandard,
                            map ? (uint32_t)kMapRgb : (uint32_t)kMapNone,
                            mapLength};
  for (uint32_t v : head) out.be32(v);
  if (map)
    for (int c = 0; c < 3; c++)
      for (int i = 0; i < info->paletteSize; i++) out.u8(info->palette[i][c]);
  const int64_t dataStart = out.tell();

  std::vector<uint8_t> raw(rowBytes), packed;
  const int inBytes = LibFormBytes(info->form);
  for (int32_t y = 0; y < ht; y++) {
    const uint8_t *row = LibSourceRow(src, y, "Sun raster");
    if (!row) return ZE_UNSUPPORTED;
    // Clears the pad byte too, which the pixel code below does not write.
    memset(raw.data(), 0, rowBytes);
    if (depth == 1) {
      LibPackIndexes(row, 1, w, raw.data());
      if (bitsInverted)
        for (size_t i = 0; i < (size_t)((w + 7) / 8); i++) raw[i] = (uint8_t)~raw[i];
      // Clears the bits after the last pixel, which the inversion may have set. For w = 10 the
      // mask's low byte is c0, keeping the top two bits of the second byte.
      if (w % 8) raw[(w - 1) / 8] &= (uint8_t)(0xff00 >> (w % 8));
    } else if (depth == 8) {
      memcpy(raw.data(), row, (size_t)w);
    } else {
      // Blue, green, red; a 32-bit pixel leads with its alpha.
      const int step = (int)depth / 8, skip = step - 3;
      for (int32_t x = 0; x < w; x++) {
        const uint8_t *p = row + (size_t)x * inBytes;
        uint8_t *o = &raw[(size_t)x * step];
        if (skip) o[0] = p[3];
        o[skip] = p[2], o[skip + 1] = p[1], o[skip + 2] = p[0];
      }
    }
    if (rle) {
      EncodeRunRow(raw.data(), rowBytes, &packed);
      out.write(packed.data(), packed.size());
    } else {
      out.write(raw.data(), rowBytes);
    }
    if (out.failed) break;
  }
  if (rle && !out.failed) {
    const int64_t end = out.tell();
    const uint64_t length = (uint64_t)(end - dataStart);
    // The length is the fifth header word, 16 bytes after the start. The header went out with 0
    // there, since the encoded size is known only after the last row.
    if (out.seek(start + 16)) out.be32(length > 0xffffffffu ? 0 : (uint32_t)length);
  }
  return out.finish("Sun raster");
}

}  // namespace

extern const LibCodec kLibSunRaster = {37,
                                       "Sun raster",
                                       SunProbe,
                                       SunRead,
                                       nullptr,
                                       SunWrite,
                                       1u << LPF_INDEX | 1u << LPF_GREY | 1u << LPF_RGB | 1u << LPF_RGBA};
