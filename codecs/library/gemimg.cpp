// GEM raster images (IMG): a header of big-endian words (version, header
// length, planes, pattern length, pixel size in microns, width, height),
// then scan lines of solid runs, pattern runs, literal bit strings and
// vertical replication, one line a plane. One plane: set bits black. More
// planes make palette indexes (the first plane the lowest bit), coloured by
// an XIMG palette in the header, else, for four planes, the 16 standard
// colours of the GEM screen.
#include "codecs/library/librast.h"
#include <cstring>
#include <vector>

namespace {

struct GemHeader {
  uint16_t version, headerWords, planes, patternLength, micronsX, micronsY, width, height;
};

GemHeader ParseHeader(const uint8_t *b) {
  uint16_t w[8];
  for (int i = 0; i < 8; i++) w[i] = (uint16_t)(b[2 * i] << 8 | b[2 * i + 1]);
  return GemHeader{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]};
}

bool HeaderPlausible(const GemHeader &h) {
  return h.version >= 1 && h.version <= 3 && h.headerWords >= 8 && h.headerWords <= 2048 && h.planes >= 1 &&
         h.planes <= 8 && h.patternLength >= 1 && h.patternLength <= 8 && h.width >= 1 && h.height >= 1;
}

// The 16 standard colours by pixel value, as GEM shows four planes.
const uint8_t kStandard16[16][3] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {170, 170, 170},
                                    {85, 85, 85},    {170, 0, 0},   {0, 170, 0},   {170, 170, 0},
                                    {0, 0, 170},     {170, 0, 170}, {0, 170, 170}, {0, 0, 0}};

bool GemProbe(const uint8_t *head, size_t n, int64_t) { return n >= 16 && HeaderPlausible(ParseHeader(head)); }

// One scan line of `n` bytes; *repeat takes a vertical replication count
// that comes before it. False when the data ends or goes wrong.
bool ReadLine(CodecReader *in, const GemHeader &h, uint8_t *out, size_t n, int *repeat) {
  size_t at = 0;
  uint8_t pattern[8];
  while (at < n) {
    const uint8_t c = in->u8();
    if (in->failed) return false;
    if (c == 0) {
      const uint8_t count = in->u8();
      if (count == 0) {
        // 00 00 FF n: the line that follows is used n times.
        if (in->u8() != 0xff || at != 0 || !repeat) return false;
        *repeat = in->u8();
        continue;
      }
      in->read(pattern, h.patternLength);
      for (int k = 0; k < count && at < n; k++)
        for (int b = 0; b < h.patternLength && at < n; b++) out[at++] = pattern[b];
    } else if (c == 0x80) {
      const size_t count = in->u8(), take = count < n - at ? count : n - at;
      in->read(out + at, take);
      if (count > take) in->skip(count - take);
      at += take;
    } else {
      const size_t count = c & 0x7f, take = count < n - at ? count : n - at;
      memset(out + at, c & 0x80 ? 0xff : 0, take);
      at += take;
    }
    if (in->failed) return false;
  }
  return true;
}

int GemRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  uint8_t b[16];
  if (in.read(b, sizeof b) != sizeof b) {
    CodecSetError("GEM IMG: the file is shorter than its 16-byte header");
    return ZE_EOF;
  }
  const GemHeader h = ParseHeader(b);
  if (!HeaderPlausible(h)) {
    CodecSetError("GEM IMG: not a GEM image (version %u, header of %u words)", h.version, h.headerWords);
    return ZE_UNSUPPORTED;
  }
  if (!DimensionsOk(h.width, h.height)) {
    CodecSetError("GEM IMG: bad dimensions %ux%u", h.width, h.height);
    return ZE_UNSUPPORTED;
  }
  LibImageInfo info;
  LibInfoInit(&info, h.width, h.height, LPF_INDEX, h.planes);
  // An XIMG header: its tag, an RGB colour model, then per-mille red, green
  // and blue for every pixel value.
  const uint32_t entries = 1u << h.planes;
  bool ximg = false;
  if (h.headerWords >= 11 + 3 * entries) {
    uint8_t tag[4];
    in.read(tag, 4);
    const uint16_t model = in.be16();
    if (!memcmp(tag, "XIMG", 4) && model == 0) {
      ximg = true;
      for (uint32_t i = 0; i < entries; i++)
        for (int c = 0; c < 3; c++) {
          const uint16_t v = in.be16();
          info.palette[i][c] = (uint8_t)(((v > 1000 ? 1000 : v) * 255u + 500) / 1000u);
        }
    }
    in.seek(sizeof b);
  }
  if (h.planes == 1 && !ximg) {
    LibSetBitmapPalette(&info);
  } else if (h.planes == 4 && !ximg) {
    memcpy(info.palette, kStandard16, sizeof kStandard16);
  } else if (!ximg) {
    CodecSetError("GEM IMG: %u bit planes without an XIMG palette are not supported", h.planes);
    return ZE_UNSUPPORTED;
  }
  info.paletteSize = (int32_t)entries;
  if (!in.skip(2u * h.headerWords - sizeof b)) {
    CodecSetError("GEM IMG: the file ends inside its header");
    return ZE_EOF;
  }
  info.compressed = 1;
  if (h.micronsX) info.xDpi = (25400 + h.micronsX / 2) / h.micronsX;
  if (h.micronsY) info.yDpi = (25400 + h.micronsY / 2) / h.micronsY;
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  const size_t rowBytes = ((size_t)h.width + 7) / 8;
  std::vector<uint8_t> packed(rowBytes), bits(h.width), row(h.width);
  for (int32_t y = 0; y < (int32_t)h.height;) {
    int repeat = 1;
    memset(row.data(), 0, row.size());
    for (int plane = 0; plane < h.planes; plane++) {
      // A replication count comes before the first plane's line only.
      if (!ReadLine(&in, h, packed.data(), rowBytes, plane == 0 ? &repeat : nullptr)) {
        CodecSetError("GEM IMG: the scan lines end or go wrong in row %d of %u", y + 1, h.height);
        return ZE_EOF;
      }
      LibUnpackIndexes(packed.data(), 1, h.width, bits.data());
      for (size_t x = 0; x < h.width; x++) row[x] |= (uint8_t)(bits[x] << plane);
    }
    // Replication stops at the last row.
    for (int k = 0; k < (repeat < 1 ? 1 : repeat) && y < (int32_t)h.height; k++, y++)
      if ((result = sink->row(sink->ctx, y, row.data())) != 0) return result;
  }
  return ZE_OK;
}

}  // namespace

extern const LibCodec kLibGemImg = {28, "GEM IMG", GemProbe, GemRead, nullptr, nullptr, 0};
