// GEM raster images (IMG) of one bit plane: a header of big-endian words
// (version, header length, planes, pattern length, pixel size in microns,
// width, height), then scan lines of solid runs, pattern runs, literal bit
// strings and vertical replication. Set bits are black.
#include "platform/accuimr5/librast.h"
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
        if (in->u8() != 0xff || at != 0) return false;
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
  if (h.planes != 1) {
    CodecSetError("GEM IMG: images of %u bit planes are not supported", h.planes);
    return ZE_UNSUPPORTED;
  }
  if (!DimensionsOk(h.width, h.height)) {
    CodecSetError("GEM IMG: bad dimensions %ux%u", h.width, h.height);
    return ZE_UNSUPPORTED;
  }
  if (!in.skip(2u * h.headerWords - sizeof b)) {
    CodecSetError("GEM IMG: the file ends inside its header");
    return ZE_EOF;
  }
  LibImageInfo info;
  LibInfoInit(&info, h.width, h.height, LPF_INDEX, 1);
  LibSetBitmapPalette(&info);
  info.compressed = 1;
  if (h.micronsX) info.xDpi = (25400 + h.micronsX / 2) / h.micronsX;
  if (h.micronsY) info.yDpi = (25400 + h.micronsY / 2) / h.micronsY;
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  const size_t rowBytes = ((size_t)h.width + 7) / 8;
  std::vector<uint8_t> packed(rowBytes), row(h.width);
  for (int32_t y = 0; y < (int32_t)h.height;) {
    int repeat = 1;
    if (!ReadLine(&in, h, packed.data(), rowBytes, &repeat)) {
      CodecSetError("GEM IMG: the scan lines end or go wrong in row %d of %u", y + 1, h.height);
      return ZE_EOF;
    }
    LibUnpackIndexes(packed.data(), 1, h.width, row.data());
    // Replication stops at the last row.
    for (int k = 0; k < (repeat < 1 ? 1 : repeat) && y < (int32_t)h.height; k++, y++)
      if ((result = sink->row(sink->ctx, y, row.data())) != 0) return result;
  }
  return ZE_OK;
}

}  // namespace

extern const LibCodec kLibGemImg = {28, "GEM IMG", GemProbe, GemRead, nullptr, nullptr, 0};
