// Macintosh PICT pictures, version 1 and 2: the opcodes are walked (their
// lengths from the format's table) to the first bitmap opcode, whose image
// is read: one-bit bitmaps, indexed pixel maps of 1 to 8 bits with their
// colour table, and direct 16- and 32-bit pixel maps, plain or PackBits.
#include "codecs/library/librast.h"
#include <cstring>
#include <vector>

namespace {

constexpr int kFileHeader = 512;
constexpr int kMaxOpcodes = 1 << 20;  // a picture of more opcodes than this is not worth walking

struct Rect {
  int16_t top, left, bottom, right;
};

Rect ReadRect(CodecReader *in) {
  Rect r;
  r.top = (int16_t)in->be16(), r.left = (int16_t)in->be16();
  r.bottom = (int16_t)in->be16(), r.right = (int16_t)in->be16();
  return r;
}

// Where the picture's size word is: after a 512-byte file header, or at the
// start (a picture taken from a resource or the clipboard). The version
// opcode follows the size and frame.
bool VersionAt(const uint8_t *head, size_t n, size_t at) {
  if (n < at + 14) return false;
  const uint8_t *v = head + at + 10;
  return (v[0] == 0x11 && v[1] == 0x01) || (v[0] == 0 && v[1] == 0x11 && v[2] == 0x02 && v[3] == 0xff);
}

// A file with the 512-byte header shows its version opcode at byte 522: a
// probe shown only 512 bytes cannot tell it from MacPaint's zero header.
bool PictProbe(const uint8_t *head, size_t n, int64_t) {
  return VersionAt(head, n, kFileHeader) || VersionAt(head, n, 0);
}

// PackBits of `unit` bytes (1, or 2 for 16-bit pixels) from memory; false
// when the data ends before `n` bytes are out. Runs are clamped.
bool UnpackMemory(const uint8_t *src, size_t srcLen, uint8_t *out, size_t n, int unit) {
  size_t at = 0, i = 0;
  while (at < n) {
    if (i >= srcLen) return false;
    const int c = (int8_t)src[i++];
    if (c >= 0) {
      size_t bytes = ((size_t)c + 1) * unit;
      if (bytes > srcLen - i) return false;
      const size_t take = bytes < n - at ? bytes : n - at;
      memcpy(out + at, src + i, take);
      i += bytes, at += take;
    } else if (c != -128) {
      if ((size_t)unit > srcLen - i) return false;
      for (int k = 0; k < 1 - c && at < n; k++)
        for (int b = 0; b < unit && at < n; b++) out[at++] = src[i + b];
      i += unit;
    }
  }
  return true;
}

// Skips an opcode's data; false for opcodes whose length is not known.
bool SkipOpcode(CodecReader *in, uint32_t op, bool v2) {
  auto lengthWord = [&] { return in->skip(in->be16()); };
  auto region = [&] {  // a region or polygon: its size word counts itself
    const uint16_t size = in->be16();
    return size >= 2 && in->skip(size - 2u);
  };
  if (op == 0x11) return in->skip(v2 ? 2 : 1);
  if (op <= 0xff) {
    static const int8_t kFixed[0x24] = {0,  -1, 8,  2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4, 8, -2,
                                        -3, -3, -3, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6, 8, 4, 6, 2};
    if (op < 0x24) {
      const int k = kFixed[op];
      if (k >= 0) return in->skip((uint64_t)k);
      if (k == -1) return region();
      return false;  // pixel patterns are not walked
    }
    if (op <= 0x27) return lengthWord();
    if (op == 0x28) return in->skip(4) && in->skip(in->u8());
    if (op == 0x29 || op == 0x2a) return in->skip(1) && in->skip(in->u8());
    if (op == 0x2b) return in->skip(2) && in->skip(in->u8());
    if (op <= 0x2f) return lengthWord();
    if (op <= 0x37) return in->skip(8);
    if (op <= 0x3f) return true;
    if (op <= 0x47) return in->skip(8);
    if (op <= 0x4f) return true;
    if (op <= 0x57) return in->skip(8);
    if (op <= 0x5f) return true;
    if (op <= 0x67) return in->skip(12);
    if (op <= 0x6f) return in->skip(4);
    if (op <= 0x77) return region();
    if (op <= 0x7f) return true;
    if (op <= 0x87) return region();
    if (op <= 0x8f) return true;
    if (op <= 0x9b) return false;  // bitmaps are read, not skipped
    if (op <= 0x9f) return lengthWord();
    if (op == 0xa0) return in->skip(2);
    if (op == 0xa1) return in->skip(2) && lengthWord();
    if (op <= 0xaf) return lengthWord();
    if (op <= 0xcf) return true;
    return in->skip(in->be32());  // 0xd0..0xfe
  }
  if (op <= 0x7fff) return in->skip((op >> 8) * 2);
  if (op <= 0x80ff) return true;
  return in->skip(in->be32());
}

int Corrupt(const char *what) {
  CodecSetError("PICT: %s", what);
  return ZE_UNSUPPORTED;
}

// Reads a bitmap opcode's image and hands it to the sink.
int ReadBitmap(CodecReader *in, uint32_t op, const LibReadOptions *opt, LibImageSink *sink) {
  const bool direct = op == 0x9a || op == 0x9b, region = op & 1;
  if (direct) in->skip(4);  // base address
  const uint16_t rowWord = in->be16();
  const bool pixMap = direct || (rowWord & 0x8000);
  const size_t rowBytes = rowWord & 0x3fff;
  const Rect bounds = ReadRect(in);
  const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (!DimensionsOk(w, h)) return Corrupt("bad bitmap bounds");
  int pixelSize = 1, packType = 0, cmpCount = 1;
  LibImageInfo info;
  LibInfoInit(&info, w, h, LPF_INDEX, 1);
  if (pixMap) {
    in->skip(2);  // version
    packType = in->be16();
    in->skip(4);  // packed size
    const uint32_t hRes = in->be32(), vRes = in->be32();
    info.xDpi = (int32_t)(hRes >> 16), info.yDpi = (int32_t)(vRes >> 16);
    in->skip(2);  // pixel type
    pixelSize = in->be16();
    cmpCount = in->be16();
    in->skip(2 + 4 + 4 + 4);  // component size, plane bytes, table, reserved
    info.fileBits = pixelSize;
  } else {
    LibSetBitmapPalette(&info);
  }
  if (direct) {
    if (pixelSize != 16 && pixelSize != 32) return Corrupt("direct pixels of other than 16 or 32 bits");
    if (pixelSize == 32 && cmpCount != 3 && cmpCount != 4) return Corrupt("bad component count");
    info.form = LPF_RGB;
  } else if (pixMap) {
    if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) return Corrupt("unsupported pixel size");
    in->skip(4);
    const uint16_t flags = in->be16();
    const int entries = in->be16() + 1;
    if (entries > 256) return Corrupt("colour table of more than 256 entries");
    info.paletteSize = 1 << pixelSize;  // values no entry names are black
    for (int i = 0; i < entries; i++) {
      const uint16_t value = in->be16();
      uint16_t rgb[3] = {in->be16(), in->be16(), in->be16()};
      // With the device flag the entries stand in order; else each names its value.
      const int at = flags & 0x8000 ? i : value;
      if (at < info.paletteSize)
        for (int c = 0; c < 3; c++) info.palette[at][c] = (uint8_t)(((uint32_t)rgb[c] * 255 + 32767) / 65535);
    }
  }
  in->skip(16 + 2);  // source and destination rectangles, transfer mode
  if (region) {
    const uint16_t size = in->be16();
    if (size < 10) return Corrupt("bad mask region");
    in->skip(size - 2u);
  }
  if (in->failed) {
    CodecSetError("PICT: the file ends inside a bitmap header");
    return ZE_EOF;
  }
  // The bytes of a row once unpacked.
  size_t need = 0;
  if (direct && pixelSize == 32) {
    if (packType == 0) packType = 4;
    need = packType == 2 ? (size_t)w * 3 : packType == 4 ? (size_t)w * cmpCount : (size_t)w * 4;
  } else {
    if (!RowBytes(w, pixelSize, &need)) return Corrupt("bad row size");
  }
  if (rowBytes < ((size_t)w * pixelSize + 7) / 8) return Corrupt("rows shorter than the bounds");
  const bool packed = rowBytes >= 8 && packType != 1 && packType != 2;
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  std::vector<uint8_t> src(packed ? 65536 : (packType == 2 ? need : rowBytes)), raw(need > rowBytes ? need : rowBytes);
  std::vector<uint8_t> row((size_t)w * (info.form == LPF_RGB ? 3 : 1));
  for (int32_t y = 0; y < h; y++) {
    bool ok;
    if (packed) {
      const size_t count = rowBytes > 250 ? in->be16() : in->u8();
      ok = in->read(src.data(), count) == count &&
           UnpackMemory(src.data(), count, raw.data(), need, direct && pixelSize == 16 ? 2 : 1);
    } else {
      ok = in->read(raw.data(), src.size()) == src.size();
    }
    if (!ok) {
      CodecSetError("PICT: the pixels end or go wrong in row %d of %d", y + 1, h);
      return ZE_EOF;
    }
    if (!direct) {
      LibUnpackIndexes(raw.data(), pixelSize, w, row.data());
    } else if (pixelSize == 16) {
      for (int32_t x = 0; x < w; x++) {
        const uint16_t v = (uint16_t)(raw[2 * x] << 8 | raw[2 * x + 1]);
        const uint8_t c[3] = {(uint8_t)(v >> 10 & 31), (uint8_t)(v >> 5 & 31), (uint8_t)(v & 31)};
        for (int k = 0; k < 3; k++) row[3 * x + k] = (uint8_t)(c[k] << 3 | c[k] >> 2);
      }
    } else {
      for (int32_t x = 0; x < w; x++)
        for (int k = 0; k < 3; k++) {
          // Planes of red, green, blue (after alpha with four components),
          // or whole pixels: pad or alpha, red, green, blue; or packed RGB.
          row[3 * x + k] = packType == 4   ? raw[(size_t)(cmpCount - 3 + k) * w + x]
                           : packType == 2 ? raw[(size_t)x * 3 + k]
                                           : raw[(size_t)x * 4 + 1 + k];
        }
    }
    if ((result = sink->row(sink->ctx, y, row.data())) != 0) return result;
  }
  return ZE_OK;
}

int PictRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  uint8_t head[kFileHeader + 16];
  const int64_t fileSize = in.fileSize();
  const size_t n = in.read(head, fileSize >= 0 && fileSize < (int64_t)sizeof head ? (size_t)fileSize : sizeof head);
  const int64_t start = VersionAt(head, n, kFileHeader) ? kFileHeader : VersionAt(head, n, 0) ? 0 : -1;
  if (start < 0) {
    CodecSetError("PICT: no picture header");
    return n < sizeof head ? ZE_EOF : ZE_UNSUPPORTED;
  }
  in.seek(start + 10);
  const bool v2 = head[start + 10] == 0;
  for (int ops = 0; ops < kMaxOpcodes; ops++) {
    if (v2 && ((in.tell() - start) & 1)) in.skip(1);  // version 2 opcodes are word-aligned
    const uint32_t op = v2 ? in.be16() : in.u8();
    if (in.failed) break;
    if (op == 0xff) {
      CodecSetError("PICT: the picture holds no bitmap");
      return ZE_UNSUPPORTED;
    }
    if (op >= 0x90 && op <= 0x9b && op != 0x92 && op != 0x93 && op != 0x94 && op != 0x95 && op != 0x96 && op != 0x97)
      return ReadBitmap(&in, op, opt, sink);
    if (!SkipOpcode(&in, op, v2)) {
      CodecSetError("PICT: opcode 0x%04x is not supported", op);
      return ZE_UNSUPPORTED;
    }
  }
  CodecSetError("PICT: the picture ends before a bitmap");
  return ZE_EOF;
}

}  // namespace

extern const LibCodec kLibPict = {15, "PICT", PictProbe, PictRead, nullptr, nullptr, 0};
