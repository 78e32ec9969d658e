// MacPaint pictures: a 512-byte header (version and 38 fill patterns), then
// 720 rows of 576 one-bit pixels, each row PackBits-encoded, set bits black.
// A 128-byte MacBinary header in front is passed over.
#include "codecs/library/librast.h"
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWidth = 576, kHeight = 720, kRowBytes = kWidth / 8;
constexpr int kHeaderBytes = 512, kMacBinaryBytes = 128;
// The least a picture takes: every row one run of 72 bytes.
constexpr int64_t kMinData = 2 * kHeight;

bool MacBinary(const uint8_t *head, size_t n) {
  return n >= kMacBinaryBytes && head[0] == 0 && head[1] >= 1 && head[1] <= 63 && !memcmp(head + 65, "PNTG", 4);
}

bool VersionOk(const uint8_t *p) {
  return p[0] == 0 && p[1] == 0 && p[2] == 0 && (p[3] == 0 || p[3] == 2 || p[3] == 3);
}

bool MacPaintProbe(const uint8_t *head, size_t n, int64_t fileSize) {
  if (MacBinary(head, n)) return true;
  // No signature: the version word and room for the rows.
  return n >= 4 && VersionOk(head) && fileSize >= kHeaderBytes + kMinData;
}

int MacPaintRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  uint8_t head[kMacBinaryBytes];
  if (in.read(head, sizeof head) != sizeof head) {
    CodecSetError("MacPaint: the file is shorter than its header");
    return ZE_EOF;
  }
  const int64_t start = MacBinary(head, sizeof head) ? kMacBinaryBytes : 0;
  uint8_t version[4];
  if (!in.seek(start) || in.read(version, 4) != 4) {
    CodecSetError("MacPaint: the file is shorter than its header");
    return ZE_EOF;
  }
  if (!VersionOk(version)) {
    CodecSetError("MacPaint: unknown version %u", (unsigned)version[3]);
    return ZE_UNSUPPORTED;
  }
  if (!in.seek(start + kHeaderBytes)) {
    CodecSetError("MacPaint: the file ends inside its header");
    return ZE_EOF;
  }
  LibImageInfo info;
  LibInfoInit(&info, kWidth, kHeight, LPF_INDEX, 1);
  LibSetBitmapPalette(&info);
  info.compressed = 1;
  info.xDpi = info.yDpi = 72;
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;
  uint8_t packed[kRowBytes], row[kWidth];
  for (int32_t y = 0; y < kHeight; y++) {
    if (!LibUnpackBitsRow(&in, packed, kRowBytes)) {
      CodecSetError("MacPaint: the pixels end in row %d of %d", y + 1, kHeight);
      return ZE_EOF;
    }
    LibUnpackIndexes(packed, 1, kWidth, row);
    if ((result = sink->row(sink->ctx, y, row)) != 0) return result;
  }
  return ZE_OK;
}

}  // namespace

extern const LibCodec kLibMacPaint = {21, "MacPaint", MacPaintProbe, MacPaintRead, nullptr, nullptr, 0};
