// GIF codec of the image-format library: reads the first image of GIF87a and
// GIF89a files (global or local colour table, interlaced or not, the
// transparent index of its graphic control extension) and writes one image
// with LZW from palette indexes or grey. Portable: no windows.h.
#include "codecs/library/libcodec.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// GIF codes are at most 12 bits long, so both the reader's and the writer's tables stop at 4096
// codes.
constexpr int kMaxCodes = 4096;

// Needs only the first 6 bytes; the file size is ignored, which is why GifRead can pass -1.
bool GifProbe(const uint8_t *head, size_t n, int64_t) {
  return n >= 6 && (memcmp(head, "GIF87a", 6) == 0 || memcmp(head, "GIF89a", 6) == 0);
}

// LZW codes from the image's data sub-blocks, least significant bit first.
struct CodeReader {
  CodecReader *in;
  uint32_t acc = 0;
  int accBits = 0;
  uint8_t block[256];
  int blockLen = 0, blockPos = 0;
  bool ended = false;  // the terminating empty block, or the end of the file

  // The next code of `size` bits; -1 when the data ended first.
  int next(int size) {
    // At most 11 bits are left when another byte is added, so acc never holds more than 19.
    while (accBits < size) {
      if (blockPos == blockLen) {
        if (ended) return -1;
        blockLen = in->u8();
        blockPos = 0;
        // A block cut short by the end of the file is dropped whole. Zeroing blockLen makes it
        // equal blockPos, so later calls reach the ended test and return -1 without reading again.
        if (in->failed || blockLen == 0 || in->read(block, (size_t)blockLen) < (size_t)blockLen) {
          ended = true;
          blockLen = 0;
          return -1;
        }
      }
      acc |= (uint32_t)block[blockPos++] << accBits;
      accBits += 8;
    }
    // The oldest bits are the lowest. With 3-bit codes the bytes 0x8C 0x2D give 4, then 1, then 6:
    // the two bits left of the first byte (10) with the lowest bit of the second above them.
    int code = (int)(acc & ((1u << size) - 1));
    acc >>= size;
    accBits -= size;
    return code;
  }
};

// Skips data sub-blocks up to and including the empty one.
bool SkipSubBlocks(CodecReader &in) {
  for (;;) {
    uint8_t n = in.u8();
    if (in.failed) return false;
    if (n == 0) return true;
    in.skip(n);
  }
}

// Where decoded pixels go: rows of the image in the order the file stores
// them, each handed to the sink when complete.
struct RowOut {
  LibImageSink *sink;
  int32_t width, height;
  bool interlaced;
  std::vector<uint8_t> row;
  int32_t x = 0, y = 0, done = 0;
  int pass = 0;
  int rc = ZE_OK;

  // Advances to the next row's place after one is complete; false when every row is in.
  bool endRow() {
    // Interlaced rows arrive out of order, so the sink must place them by y. The buffer is reused
    // for the next row, so the sink has to take what it needs during the call.
    if ((rc = sink->row(sink->ctx, y, row.data())) != ZE_OK) return false;
    done++;
    x = 0;
    if (done == height) return false;
    if (!interlaced) {
      y++;
      return true;
    }
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    // Passes with no rows in a low picture are stepped over. For height 10 the order is 0, 8, then
    // 4, then 2, 6, then 1, 3, 5, 7, 9; for height 3 it is 0, 2, 1.
    y += kStep[pass];
    while (y >= height && pass < 3) y = kStart[++pass];
    return y < height;
  }
};

int GifRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io);
  uint8_t head[13];
  if (in.read(head, 13) < 13 || !GifProbe(head, 13, -1)) {
    CodecSetError("the file does not start with a GIF header");
    return in.failed ? ZE_EOF : ZE_UNSUPPORTED;
  }
  LibImageInfo info = {};
  info.transparentIndex = -1;
  info.pages = 1;
  info.compressed = 1;
  info.form = LPF_INDEX;
  uint8_t global[256][3] = {};
  int globalSize = 0;
  if (head[10] & 0x80) {
    // The three low bits give sizes from 2 (value 0) to 256 (value 7) entries.
    globalSize = 2 << (head[10] & 7);
    in.read(global, (size_t)globalSize * 3);
  }
  // Set by a graphic control extension and kept until the image starts; a later extension replaces
  // the value of an earlier one.
  int transparent = -1;
  for (;;) {
    const uint8_t kind = in.u8();
    if (in.failed) {
      CodecSetError("the file ends before its first image");
      return ZE_EOF;
    }
    if (kind == 0x21) {
      const uint8_t label = in.u8();
      if (label == 0xF9) {
        uint8_t n = in.u8();
        uint8_t gce[255] = {};
        in.read(gce, n);
        transparent = n >= 4 && (gce[0] & 1) ? gce[3] : -1;
      }
      if (!SkipSubBlocks(in)) {
        CodecSetError("the file ends inside an extension");
        return ZE_EOF;
      }
      continue;
    }
    if (kind == 0x3B) {
      CodecSetError("the file holds no image");
      return ZE_UNSUPPORTED;
    }
    if (kind != 0x2C) {
      CodecSetError("unknown block 0x%02X before the first image", kind);
      return ZE_UNSUPPORTED;
    }
    break;
  }
  uint8_t desc[9];
  in.read(desc, 9);
  // The first four bytes, the image's position on the logical screen, are not used: the result has
  // the size of the image, not of the screen.
  info.width = desc[4] | desc[5] << 8;
  info.height = desc[6] | desc[7] << 8;
  const bool interlaced = (desc[8] & 0x40) != 0;
  if (desc[8] & 0x80) {
    info.paletteSize = 2 << (desc[8] & 7);
    in.read(info.palette, (size_t)info.paletteSize * 3);
  } else if (globalSize) {
    info.paletteSize = globalSize;
    memcpy(info.palette, global, sizeof global);
  } else {
    // No colour table at all: black and white, then greys.
    info.paletteSize = 256;
    for (int i = 0; i < 256; i++) info.palette[i][0] = info.palette[i][1] = info.palette[i][2] = i ? 255 : 0;
  }
  int bits = 1;
  while ((1 << bits) < info.paletteSize) bits++;
  info.fileBits = bits;
  info.transparentIndex = transparent;
  const int minCode = in.u8();
  // The descriptor and local palette reads above are not checked one by one; this test covers them
  // and relies on failed staying set.
  if (in.failed) {
    CodecSetError("the file ends inside the image descriptor");
    return ZE_EOF;
  }
  if (!DimensionsOk(info.width, info.height)) {
    CodecSetError("the image is %d x %d pixels", info.width, info.height);
    return ZE_UNSUPPORTED;
  }
  if (minCode < 1 || minCode > 8) {
    CodecSetError("the LZW code size %d is not valid", minCode);
    return ZE_UNSUPPORTED;
  }
  if (int rc = sink->header(sink->ctx, &info); rc != ZE_OK) return rc;
  if (opt && opt->headerOnly) return ZE_OK;

  RowOut out;
  out.sink = sink;
  out.width = info.width, out.height = info.height;
  out.interlaced = interlaced;
  try {
    out.row.assign((size_t)info.width, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  // A string is stored as the code of all but its last byte (prefix) and that last byte (suffix);
  // first keeps its opening byte so that it need not be walked to. Codes below clear stand for
  // themselves.
  uint16_t prefix[kMaxCodes];
  uint8_t suffix[kMaxCodes], first[kMaxCodes];
  uint8_t stack[kMaxCodes];
  const int clear = 1 << minCode, eoi = clear + 1;
  for (int i = 0; i < clear; i++) suffix[i] = first[i] = (uint8_t)i, prefix[i] = 0;
  int size = minCode + 1, next = clear + 2, prev = -1;
  CodeReader codes;
  codes.in = &in;
  bool more = true;
  while (more) {
    int code = codes.next(size);
    // Running out of data is not an error yet: if all rows are in, nothing is lost, and the row
    // count after the loop decides.
    if (code < 0 || code == eoi) break;
    if (code == clear) {
      size = minCode + 1, next = clear + 2, prev = -1;
      continue;
    }
    int depth = 0;
    // The first code after a clear has no predecessor, so it adds no table entry and must be a
    // plain pixel value.
    if (prev < 0) {
      if (code > clear) {
        CodecSetError("the image data starts with code %d", code);
        return ZE_UNSUPPORTED;
      }
      stack[depth++] = suffix[code];
    } else {
      int c = code;
      // The code may name the entry about to be made, which is the previous string plus its own
      // first byte. With a code size of 2, pixels 1 1 1 come as 4 (clear), 1, 6: 6 equals next, so
      // it yields 1 1.
      if (code == next) {
        stack[depth++] = first[prev];
        c = prev;
      } else if (code > next) {
        CodecSetError("code %d ahead of the table (%d)", code, next);
        return ZE_UNSUPPORTED;
      }
      // The chain gives the bytes last first, hence the stack. Each prefix is a lower code than
      // its entry, so the walk ends at a plain value.
      while (c >= clear) {
        stack[depth++] = suffix[c];
        c = prefix[c];
      }
      stack[depth++] = suffix[c];
      // The new entry is the previous string plus the first byte of this one, which is now on top
      // of the stack. A full table stays as it is until a clear code, and codes keep 12 bits.
      if (next < kMaxCodes) {
        prefix[next] = (uint16_t)prev;
        suffix[next] = stack[depth - 1];
        first[next] = first[prev];
        next++;
        if (next == (1 << size) && size < 12) size++;
      }
    }
    // A string may run over the end of a row. Pixels beyond the last row are dropped, as more
    // turns false.
    while (depth > 0 && more) {
      out.row[(size_t)out.x++] = stack[--depth];
      if (out.x == out.width) more = out.endRow();
    }
    prev = code;
  }
  // The sink's own error goes first; otherwise a stopped sink would be reported as short image
  // data.
  if (out.rc != ZE_OK) return out.rc;
  if (out.done < out.height) {
    CodecSetError("the image data ends after %d of %d rows", out.done, out.height);
    return ZE_EOF;
  }
  return ZE_OK;
}

// ---- Writing ----

// LZW codes into data sub-blocks of 255 bytes.
struct CodeWriter {
  CodecWriter *out;
  uint32_t acc = 0;
  int accBits = 0;
  uint8_t block[255];
  int used = 0;

  void put(int code, int size) {
    acc |= (uint32_t)code << accBits;
    accBits += size;
    while (accBits >= 8) {
      // Fewer than 8 bits remain between calls, so a 12-bit code makes 19 at most. A full block is
      // flushed at once, which leaves room for the byte finish may add.
      block[used++] = (uint8_t)acc;
      acc >>= 8;
      accBits -= 8;
      if (used == 255) flushBlock();
    }
  }
  void flushBlock() {
    // An empty block must not be written here: its zero length byte would end the image data
    // early.
    if (!used) return;
    out->u8((uint8_t)used);
    out->write(block, (size_t)used);
    used = 0;
  }
  void finish() {
    if (accBits > 0) {
      block[used++] = (uint8_t)acc;
      acc = 0, accBits = 0;
    }
    flushBlock();
    out->u8(0);
  }
};

// The string table of the encoder: (prefix code, byte) to code, open
// addressing; a stamp per slot empties it at a clear without touching it.
struct CodeTable {
  static constexpr uint32_t kSlots = 1u << 14;
  std::vector<uint32_t> key, stamp;
  std::vector<uint16_t> code;
  uint32_t now = 1;

  CodeTable() : key(kSlots), stamp(kSlots), code(kSlots) {}
  void clear() { now++; }
  // The slot of key k: its code when present (found true), else where it goes.
  uint32_t find(uint32_t k, bool *found) const {
    // The top 14 bits of the product index the 2^14 slots. The table holds fewer than 4096
    // entries, so at least three quarters of the slots are free and the probing always ends.
    uint32_t i = (k * 2654435761u) >> 18;
    while (stamp[i] == now) {
      if (key[i] == k) {
        *found = true;
        return i;
      }
      i = (i + 1) & (kSlots - 1);
    }
    *found = false;
    return i;
  }
  void put(uint32_t slot, uint32_t k, uint16_t c) { stamp[slot] = now, key[slot] = k, code[slot] = c; }
};

int GifWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *) {
  // Width and height are 16-bit fields in the file.
  if (!DimensionsOk(info->width, info->height) || info->width > 65535 || info->height > 65535) return ZE_UNSUPPORTED;
  if (info->form != LPF_INDEX && info->form != LPF_GREY) return ZE_UNSUPPORTED;
  const int entries = info->form == LPF_GREY ? 256 : std::clamp(info->paletteSize, 1, 256);
  // The colour table must be a power of two: 5 entries take 3 bits, and the last 3 of the 8
  // colours are written black.
  int bits = 1;
  while ((1 << bits) < entries) bits++;
  CodecWriter out;
  out.init(io);
  const bool transparent = info->form == LPF_INDEX && info->transparentIndex >= 0 && info->transparentIndex < entries;
  out.write(transparent ? "GIF89a" : "GIF87a", 6);
  out.le16((uint16_t)info->width);
  out.le16((uint16_t)info->height);
  // Global table present, then bits - 1 as colour resolution and as table size: 0xA2 for 3 bits.
  out.u8((uint8_t)(0x80 | (bits - 1) << 4 | (bits - 1)));
  out.u8(0);
  out.u8(0);
  for (int i = 0; i < (1 << bits); i++) {
    uint8_t rgb[3] = {0, 0, 0};
    if (info->form == LPF_GREY)
      rgb[0] = rgb[1] = rgb[2] = (uint8_t)i;
    else if (i < entries)
      memcpy(rgb, info->palette[i], 3);
    out.write(rgb, 3);
  }
  if (transparent) {
    const uint8_t gce[8] = {0x21, 0xF9, 4, 1, 0, 0, (uint8_t)info->transparentIndex, 0};
    out.write(gce, 8);
  }
  out.u8(0x2C);
  out.le16(0), out.le16(0);
  out.le16((uint16_t)info->width);
  out.le16((uint16_t)info->height);
  out.u8(0);
  // The format wants a code size of at least 2, even for two colours; the pixels are still masked
  // to one bit.
  const int minCode = std::max(2, bits);
  out.u8((uint8_t)minCode);

  CodeTable table;
  CodeWriter codes;
  codes.out = &out;
  const int clear = 1 << minCode, eoi = clear + 1;
  int size = minCode + 1, next = clear + 2;
  codes.put(clear, size);
  int prefix = -1;
  // Keeps each pixel inside the written colour table and below the clear code.
  const uint8_t mask = (uint8_t)((1 << bits) - 1);
  for (int32_t y = 0; y < info->height; y++) {
    const uint8_t *row = src->row(src->ctx, y);
    if (!row) return ZE_CANCELLED;
    int32_t x = 0;
    // Only the very first pixel starts a string here; afterwards the pending string carries over
    // from row to row.
    if (prefix < 0) prefix = row[x++] & mask;
    for (; x < info->width; x++) {
      const uint8_t c = row[x] & mask;
      const uint32_t k = (uint32_t)prefix << 8 | c;
      bool found;
      // The slot found stays valid for the put below, since nothing changes the table in between.
      const uint32_t slot = table.find(k, &found);
      if (found) {
        prefix = table.code[slot];
        continue;
      }
      codes.put(prefix, size);
      if (next < kMaxCodes) {
        table.put(slot, k, (uint16_t)next++);
        // The decoder adds each entry one code later than this loop, so the width grows at one
        // past the power of two. From 9 bits, next is 513 here when GifRead's is 512, and both go
        // to 10 bits for the following code.
        if (next > (1 << size) && size < 12) size++;
      } else {
        // Table full: start again, as every decoder expects after a clear.
        codes.put(clear, size);
        table.clear();
        size = minCode + 1, next = clear + 2;
      }
      prefix = c;
    }
    if (out.failed) return ZE_SYSTEM;
  }
  // The last string is still pending when the rows end.
  codes.put(prefix, size);
  codes.put(eoi, size);
  codes.finish();
  out.u8(0x3B);
  if (!out.flush() || out.failed) return ZE_SYSTEM;
  return ZE_OK;
}

}  // namespace

// The two form bits must agree with the forms GifWrite accepts.
extern const LibCodec kLibGif = {
    4, "GIF", GifProbe, GifRead, nullptr, GifWrite, (1u << LPF_INDEX) | (1u << LPF_GREY),
};
