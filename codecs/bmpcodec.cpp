// Device-independent bitmaps: header checks, row reading with palette
// expansion and depth conversion, in-place updates, packed DIBs, and the
// writer with its colour-cube dithering.
#include "codecs/bmpcodec.h"
#include <cstring>
#include <new>

namespace {

// Puts the value together byte by byte, so the result depends neither on the alignment of p nor on
// the byte order of the machine. The other three helpers work the same way.
inline uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline void Put16(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
inline void Put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

// Pixels per metre to dots per inch, rounded; 0 for none or nonsense.
int32_t PelsToDpi(int32_t ppm) {
  if (ppm <= 0) return 0;
  // One inch is 0.0254 m, hence 254 / 10000, and the added 5000 rounds to nearest: 2835 pixels per
  // metre give 725090 / 10000 = 72. The product is taken in 64 bits because a large ppm would
  // overflow 32.
  return (int32_t)(((int64_t)ppm * 254 + 5000) / 10000);
}

// Header sizes read as the Windows layout (the first 40 bytes in common).
bool IsWindowsHeaderSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// Sets the error text and hands back the code, so that a caller can report and leave in one
// statement.
int ReadFailed(const char *what) {
  CodecSetError("The bitmap is cut short in its %s.", what);
  return ZE_EOF;
}

// Expands one row of palette indices (1, 4 or 8 bits, most significant bits
// first) starting at pixel `x0` of src through the table of W-byte entries.
template <int W>
void ExpandIndices(const uint8_t *src, int bits, int x0, int n, const uint8_t *table, uint8_t *dst) {
  if (bits == 8) {
    src += x0;
    for (int i = 0; i < n; i++) memcpy(dst + (size_t)i * W, table + (size_t)src[i] * W, W);
    return;
  }
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  for (int i = 0; i < n; i++) {
    int x = x0 + i;
    // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 is in byte 1 with shift 0,
    // the low half; at 1 bit, pixel 10 is in byte 1 with shift 5. The shift binds tighter than the
    // mask, so the mask applies to the shifted value.
    int index = src[x / perByte] >> ((perByte - 1 - x % perByte) * bits) & mask;
    memcpy(dst + (size_t)i * W, table + (size_t)index * W, W);
  }
}

// One mask's field of a pixel widened to 8 bits: its shift and width are
// found from the mask; fields narrower than 8 bits repeat their top bits.
struct Field {
  int shift = 0, width = 0;
  explicit Field(uint32_t mask) {
    // Without this return the first loop would never end on an empty mask. The width stays 0, and
    // of() then gives 0 for the channel. For a mask such as 0x07E0 the loops find shift 5 and
    // width 6.
    if (!mask) return;
    while (!(mask & 1)) mask >>= 1, shift++;
    while (mask & 1) mask >>= 1, width++;
  }
  uint8_t of(uint32_t value) const {
    if (!width) return 0;
    // Shifting a 32-bit value by 32 is undefined, so a full-width field takes 0 - 1, which is all
    // ones, as its mask.
    const uint32_t v = (value >> shift) & ((width >= 32 ? 0u : 1u << width) - 1u);
    if (width >= 8) return (uint8_t)(v >> (width - 8));
    uint32_t out = 0;
    int have = 0;
    // Repeating the bits makes a full field reach 255 instead of stopping short. A 5-bit 22
    // becomes 22 x 32 + 22 = 726 in 10 bits, and dropping the 2 surplus bits gives 181; a 5-bit 31
    // gives 1023 >> 2 = 255.
    for (; have < 8; have += width) out = (out << width) | v;
    return (uint8_t)(out >> (have - 8));
  }
};

// Takes n pixels of 2 or 4 bytes apart by the red, green and blue masks into
// pixels of toBytes (blue, green, red; a fourth byte 0; 1 byte the grey).
void ExpandBitFields(const uint8_t *src, int bytes, const uint32_t *masks, int n, uint8_t *dst, int toBytes) {
  // The masks are taken apart once per call, not once per pixel.
  const Field red(masks[0]), green(masks[1]), blue(masks[2]);
  for (int i = 0; i < n; i++, src += bytes, dst += toBytes) {
    const uint32_t v = bytes == 2 ? Le16(src) : Le32(src);
    const uint8_t b = blue.of(v), g = green.of(v), r = red.of(v);
    if (toBytes == 1) {
      // An equal-weight mean that rounds up: a sum of 1 gives 1, and three times 255 gives 767 / 3
      // = 255, so it cannot pass a byte.
      dst[0] = (uint8_t)((b + g + r + 2) / 3);
      continue;
    }
    dst[0] = b, dst[1] = g, dst[2] = r;
    if (toBytes == 4) dst[3] = 0;
  }
}

// Converts n file pixels starting at pixel x0 of src to delivered pixels.
void ConvertRow(const BmpReader *s, const uint8_t *src, int x0, int n, uint8_t *dst) {
  const int bits = s->info.bits;
  if (bits <= 8) {
    // The entries of s->colors are packed at wantBytes each, so the template width has to match
    // it. BmpOpenRead lets only 1, 3 and 4 through, which makes the default case the 4-byte one.
    switch (s->wantBytes) {
      case 1: ExpandIndices<1>(src, bits, x0, n, s->colors, dst); break;
      case 3: ExpandIndices<3>(src, bits, x0, n, s->colors, dst); break;
      default: ExpandIndices<4>(src, bits, x0, n, s->colors, dst); break;
    }
    return;
  }
  const int bytes = bits / 8;
  if (s->info.bitFields) {
    ExpandBitFields(src + (size_t)x0 * bytes, bytes, s->info.masks, n, dst, s->wantBytes);
    return;
  }
  CodecConvertPixels(src + (size_t)x0 * bytes, bytes, dst, s->wantBytes, (size_t)n);
}

// Reads n bytes at pos, after writing out in-place updates and dropping what
// the reader buffered before them.
int ReadAt(BmpReader *s, int64_t pos, uint8_t *buf, size_t n) {
  // Both the sequential and the random reads come through here, so a read after BmpWriteRows sees
  // the new pixels. If the flush fails, the flag stays set and the next read tries it again.
  if (s->wrote) {
    if (!s->out.flush()) {
      CodecSetError("An in-place write to the bitmap fell short.");
      return ZE_SYSTEM;
    }
    s->in.init(s->io, s->in.buf.size());
    s->wrote = false;
  }
  // A short read leaves this flag set; it is cleared so that one failed row does not spoil later
  // reads of rows that are there.
  s->in.failed = false;
  if (!s->in.seek(pos)) {
    CodecSetError("Cannot seek in the bitmap.");
    return ZE_SYSTEM;
  }
  if (s->in.read(buf, n) != n) return ReadFailed("pixel data");
  return ZE_OK;
}

// Widens n pixels of 1 or 3 bytes at the start of row to 4 bytes, from the
// last pixel back so that nothing is overwritten before it is read.
void WidenInPlace(uint8_t *row, int fromBytes, size_t n) {
  // The row must have room for 4 x n bytes. Going forward, 3-byte pixel 0 would be written over
  // bytes 0..3 and destroy byte 3, the first of pixel 1. A pixel's own source and target can
  // overlap too, so its bytes are copied to locals before the first store.
  for (size_t i = n; i-- > 0;) {
    const uint8_t *p = row + i * fromBytes;
    uint8_t b = p[0], g = fromBytes == 1 ? b : p[1], r = fromBytes == 1 ? b : p[2];
    uint8_t *d = row + i * 4;
    d[0] = b, d[1] = g, d[2] = r, d[3] = 0;
  }
}

// Once this has passed, the span holds between 1 and width pixels, and that is what lets the
// callers use the one-row buffer without further checks. It sets only the text; the callers choose
// the code they return.
bool SpanOk(const BmpReader *s, int first, int last, int row) {
  if (first < 0 || first > last || last >= s->info.width || row < 0 || row >= s->info.height) {
    CodecSetError("Columns %d..%d of row %d lie outside the %dx%d bitmap.", first, last, row, s->info.width,
                  s->info.height);
    return false;
  }
  return true;
}

}  // namespace

// Works from front to back: optional file header, size field, rest of the header, masks, colour
// table, then the values derived from them. The result is cleared first and filled on the way, so
// after an error it holds only what had been reached and the caller must go by the return code.
int BmpReadHeader(CodecReader &in, BmpInfo *info) {
  memset(info, 0, sizeof *info);
  const int64_t start = in.tell();
  info->start = start;
  uint8_t fh[14];
  uint32_t offBits = 0;
  if (in.read(fh, sizeof fh) == sizeof fh && fh[0] == 'B' && fh[1] == 'M') {
    info->fileHeader = true;
    offBits = Le32(fh + 10);
  } else {
    // No file header: a DIB as the clipboard gives it, starting at its header.
    in.failed = false;
    if (!in.seek(start)) return ReadFailed("header");
  }
  const int64_t headerPos = in.tell();
  uint8_t h[40] = {};
  // The size field comes first because it decides the layout of the rest. Later reads continue at
  // h + 4, so offsets into h equal offsets in the stored header.
  in.read(h, 4);
  const uint32_t size = Le32(h);
  if (in.failed) return ReadFailed("header");
  BmpHeader &bh = info->header;
  bh.size = size;
  if (size == 12) {
    info->core = true;
    in.read(h + 4, 8);
    // The core header's sizes are unsigned 16-bit values, so its height is never negative and such
    // a bitmap is never top-first. The fields it lacks keep the zeros from the memset.
    bh.width = Le16(h + 4);
    bh.height = Le16(h + 6);
    bh.planes = Le16(h + 8);
    bh.bits = Le16(h + 10);
  } else if (IsWindowsHeaderSize(size)) {
    in.read(h + 4, 36);
    bh.width = (int32_t)Le32(h + 4);
    bh.height = (int32_t)Le32(h + 8);
    bh.planes = Le16(h + 12);
    bh.bits = Le16(h + 14);
    bh.compression = Le32(h + 16);
    bh.imageSize = Le32(h + 20);
    bh.xPelsPerMeter = (int32_t)Le32(h + 24);
    bh.yPelsPerMeter = (int32_t)Le32(h + 28);
    bh.clrUsed = Le32(h + 32);
    bh.clrImportant = Le32(h + 36);
  } else {
    CodecSetError("%s: its header size %u is not one of a Windows or OS/2 bitmap.", kBmpNotBmpText, (unsigned)size);
    return ZE_UNSUPPORTED;
  }
  if (in.failed) return ReadFailed("header");

  // Bit fields: masks inside the longer headers, or 12 bytes after a 40-byte one.
  uint32_t masks[3] = {0, 0, 0};
  int64_t maskBytes = 0;
  // This has to come before the mask reading below: in a 64-byte OS/2 header, compression 3 means
  // Huffman coding and not bit fields.
  if (size == 64 && bh.compression != 0) {
    CodecSetError("Compressed OS/2 bitmaps are not supported.");
    return ZE_UNSUPPORTED;
  }
  if (bh.compression == 3) {
    uint8_t m[12];
    if (size == 40) {
      in.read(m, 12);
      // Masks after a 40-byte header push the colour table back by 12 bytes. In the longer headers
      // they are already counted in the header size, so maskBytes stays 0 there.
      maskBytes = 12;
    } else {
      in.read(m, 12);  // bytes 40..51 of the longer headers
    }
    if (in.failed) return ReadFailed("colour masks");
    for (int i = 0; i < 3; i++) masks[i] = Le32(m + 4 * i);
  }

  const int bits = bh.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    CodecSetError("Bitmaps of %d bits per pixel are not supported.", bits);
    return ZE_UNSUPPORTED;
  }
  if (bh.compression == 1 || bh.compression == 2) {
    CodecSetError("Run-length compressed bitmaps are not supported.");
    return ZE_UNSUPPORTED;
  }
  if (bh.compression == 3) {
    if (bits != 16 && bits != 32) {
      CodecSetError("Bit fields on %d-bit pixels are not supported.", bits);
      return ZE_UNSUPPORTED;
    }
    // The plain layout (blue, green, red, fourth byte) is read as stored.
    info->bitFields = bits == 16 || masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF;
    memcpy(info->masks, masks, sizeof masks);
  } else if (bits == 16) {
    // Without bit fields, 16-bit pixels are 5 bits each of red, green and blue.
    static const uint32_t k555[3] = {0x7C00, 0x03E0, 0x001F};
    info->bitFields = true;
    memcpy(info->masks, k555, sizeof k555);
  } else if (bh.compression != 0) {
    CodecSetError("Bitmaps with compression %u are not supported.", (unsigned)bh.compression);
    return ZE_UNSUPPORTED;
  }
  // Widened before the negation, since the most negative 32-bit height has no positive counterpart
  // in 32 bits.
  const int64_t height = bh.height < 0 ? -(int64_t)bh.height : (int64_t)bh.height;
  if (!DimensionsOk(bh.width, height)) {
    CodecSetError("The bitmap's size %dx%d is not supported.", (int)bh.width, (int)bh.height);
    return ZE_UNSUPPORTED;
  }
  info->width = bh.width;
  info->height = (int32_t)height;
  info->bits = bits;
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes of which the last is padding.
  info->fileRowBytes = ((size_t)bits * (size_t)bh.width + 31) / 32 * 4;  // at most 131,068

  // The colour table: colours-used entries, else 2 to the bits up to 8.
  uint64_t entries = size != 12 && bh.clrUsed ? bh.clrUsed : bits <= 8 ? 1u << bits : 0;
  int entryBytes = info->core ? 3 : 4;
  // An OS/2 2.x header (64 bytes) calls for 4-byte entries, but some writers
  // give it the 3-byte ones of OS/2 1.x: the room the data offset leaves
  // for the table tells them apart.
  if (size == 64 && bits <= 8 && offBits >= 14 + size) {
    // With 256 entries the table takes 1024 bytes at 4 each and 768 at 3. A data offset of 846
    // leaves 846 - 14 - 64 = 768 bytes, so the entries are read as 3 bytes. Less room than that
    // proves nothing, and the size stays 4.
    const uint64_t room = offBits - 14 - size;
    if (room < entries * 4 && room >= entries * 3) entryBytes = 3;
  }
  const int64_t tablePos = headerPos + size + maskBytes;
  if (!in.seek(tablePos)) return ReadFailed("colour table");
  if (bits <= 8) {
    // The count comes from the file and can be any 32-bit number, so it is capped before the cast
    // to keep the reads within e and the palette. The uncapped count still places the pixels when
    // no data offset is given.
    int readable = entries > 256 ? 256 : (int)entries;
    uint8_t e[256 * 4];
    if (in.read(e, (size_t)readable * entryBytes) != (size_t)readable * entryBytes) return ReadFailed("colour table");
    for (int i = 0; i < readable; i++) {
      memcpy(info->palette + 4 * i, e + (size_t)i * entryBytes, 3);
      info->palette[4 * i + 3] = 0;
    }
    info->colors = readable;
  }
  if (info->fileHeader && offBits) {
    if (offBits < 14 + size + maskBytes) {
      CodecSetError("The bitmap's pixel data offset %u points into its header.", (unsigned)offBits);
      return ZE_UNSUPPORTED;
    }
    // The stored offset counts from the file header, which need not be at position 0 of the
    // stream, so start is added.
    info->dataOffset = start + offBits;
  } else {
    // Without a usable offset the pixels follow the table directly. Above 8 bits a table announced
    // by the colours-used field is not read, but it is still stepped over here.
    info->dataOffset = tablePos + (int64_t)entries * entryBytes;
  }

  // The header as GetDibInfo completes it.
  if (!bh.imageSize) {
    uint64_t total = (uint64_t)info->fileRowBytes * (uint64_t)height;
    bh.imageSize = total <= UINT32_MAX ? (uint32_t)total : 0;
  }
  if (!bh.clrUsed && size != 12) bh.clrUsed = (uint32_t)info->colors;

  info->resolution[0] = PelsToDpi(bh.xPelsPerMeter);
  info->resolution[1] = PelsToDpi(bh.yPelsPerMeter);
  if (bh.xPelsPerMeter > 0 && bh.yPelsPerMeter > 0) {
    // Rounded, so that 300 by 150 dots per inch give 200 in spite of the
    // rounding to whole pixels per metre; the pair is 16-bit.
    int64_t num = ((int64_t)bh.xPelsPerMeter * 100 + bh.yPelsPerMeter / 2) / bh.yPelsPerMeter;
    info->aspect[0] = (int32_t)(num < 1 ? 1 : num > 32767 ? 32767 : num);
    info->aspect[1] = 100;
  }
  uint32_t flags = 0;
  if (bits <= 8) {
    if (info->colors > 0)
      flags |= IF_COLORMAPPED | IF_NOBACKING | IF_NOINPLACE;
    else if (bits == 8)
      flags |= IF_GREY;
    if (bits < 8) flags |= IF_NOBACKING | IF_NOINPLACE;
    if (bits == 1) flags = (flags | IF_MONOCHROME) & ~(uint32_t)IF_GREY;
  }
  // BmpReadRows, BmpWriteRows and BmpReadPackedDib turn the row order round by this flag, because
  // info->height has lost the sign.
  if (bh.height < 0) flags |= IF_TOPFIRST;
  info->imageFlags = flags;

  if (!in.seek(info->dataOffset)) return ReadFailed("pixel data");
  return ZE_OK;
}

int BmpOpenRead(BmpReader *s, const CodecIO &io, int wantBytes) {
  s->io = io;
  s->wrote = false;
  s->nextRow = 0;
  try {
    s->in.init(io);
    int code = BmpReadHeader(s->in, &s->info);
    if (code) return code;
    const BmpInfo &info = s->info;
    if (wantBytes == 0) wantBytes = info.bits <= 8 ? 4 : info.bits == 16 ? 3 : info.bits / 8;
    if (wantBytes != 1 && wantBytes != 3 && wantBytes != 4) {
      CodecSetError("Bitmap rows cannot be delivered at %d bytes per pixel.", wantBytes);
      return ZE_UNSUPPORTED;
    }
    s->wantBytes = wantBytes;
    // Holds one whole stored row, padding included; the row functions all use it as their scratch
    // space.
    s->fileRow.assign(info.fileRowBytes, 0);
    s->outRow.assign((size_t)info.width * (size_t)wantBytes, 0);
    s->out.init(io);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory for the bitmap's rows.");
    return ZE_NOMEM;
  }
  s->fileSize = s->in.fileSize();
  // The palette once in the delivered form; black for indexes past the table.
  CodecConvertPixels(s->info.palette, 4, s->colors, s->wantBytes, 256);
  return ZE_OK;
}

// Needs a state that BmpOpenRead has filled. The header is not read again, so the handle must lead
// to the same bitmap; info, the converted palette and nextRow carry over, and sequential reading
// goes on where it stopped.
int BmpAttach(BmpReader *s, const CodecIO &io) {
  s->io = io;
  s->wrote = false;
  s->fileSize = io.size ? io.size(io.ctx) : -1;
  try {
    s->in.init(io);
    s->out.init(io);
    s->fileRow.resize(s->info.fileRowBytes);
    s->outRow.resize((size_t)s->info.width * (size_t)s->wantBytes);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory for the bitmap's rows.");
    return ZE_NOMEM;
  }
  return ZE_OK;
}

// Nothing is flushed here, so gathered in-place updates have to be written out first by
// BmpWriteRows with a null src.
void BmpClose(BmpReader *s) {
  s->fileRow = {};
  s->outRow = {};
  s->in.buf = {};
  s->out.buf = {};
  // Reset together with the buffer, so that the reader does not count on bytes that are no longer
  // there.
  s->in.have = s->in.at = 0;
}

int BmpBeginRead(BmpReader *s) {
  // No seek is needed, because BmpReadNextRow works out each row's position from this number. That
  // also lets random reads come between sequential ones.
  s->nextRow = 0;
  s->in.failed = false;
  return ZE_OK;
}

int BmpReadNextRow(BmpReader *s, uint8_t **row) {
  if (s->nextRow >= s->info.height) {
    CodecSetError("All %d rows of the bitmap have been read.", s->info.height);
    return ZE_EOF;
  }
  // Counted before the read, so a row that fails is not tried again: the next call goes on to the
  // one after it. Skipping a row touches no file data.
  const int r = s->nextRow++;
  if (!row) return ZE_OK;
  const int64_t pos = s->info.dataOffset + (int64_t)r * (int64_t)s->info.fileRowBytes;
  int code = ReadAt(s, pos, s->fileRow.data(), s->info.fileRowBytes);
  if (code) {
    if (code == ZE_EOF) CodecSetError("The bitmap's pixel data end in row %d of %d.", r + 1, s->info.height);
    return code;
  }
  ConvertRow(s, s->fileRow.data(), 0, s->info.width, s->outRow.data());
  *row = s->outRow.data();
  return ZE_OK;
}

int BmpReadRows(BmpReader *s, uint8_t *dst, int first, int last, int row) {
  if (!SpanOk(s, first, last, row)) return ZE_UNSUPPORTED;
  const BmpInfo &info = s->info;
  // Image rows count from the bottom. In a top-first file of 10 rows, image row 0 is file row 9;
  // otherwise the two numbers agree.
  const int fileRow = info.imageFlags & IF_TOPFIRST ? info.height - 1 - row : row;
  const int64_t rowPos = info.dataOffset + (int64_t)fileRow * (int64_t)info.fileRowBytes;
  const int n = last - first + 1;
  int code;
  if (info.bits >= 8) {
    const int bytes = info.bits / 8;
    // Pixels of whole bytes can be read from the first column on, so the buffer starts with that
    // column and the conversion starts at 0.
    code = ReadAt(s, rowPos + (int64_t)first * bytes, s->fileRow.data(), (size_t)n * bytes);
    if (!code) ConvertRow(s, s->fileRow.data(), 0, n, dst);
  } else {
    // Below 8 bits the first column may lie inside a byte, so the whole row is read and the
    // conversion finds the column.
    code = ReadAt(s, rowPos, s->fileRow.data(), info.fileRowBytes);
    if (!code) ConvertRow(s, s->fileRow.data(), first, n, dst);
  }
  return code;
}

int BmpWriteRows(BmpReader *s, const uint8_t *src, int first, int last, int row) {
  if (!src) {
    // The wrote flag is left as it is, so the next read still drops what the reader had buffered
    // before the updates.
    if (!s->out.flush()) {
      CodecSetError("An in-place write to the bitmap fell short.");
      return ZE_SYSTEM;
    }
    return ZE_OK;
  }
  if (s->info.bits <= 8) {
    CodecSetError("Palette bitmaps are not written in place.");
    return ZE_UNSUPPORTED;
  }
  if (!SpanOk(s, first, last, row)) return ZE_UNSUPPORTED;
  const BmpInfo &info = s->info;
  const int bytes = info.bits / 8, n = last - first + 1;
  const int fileRow = info.imageFlags & IF_TOPFIRST ? info.height - 1 - row : row;
  const int64_t pos = info.dataOffset + (int64_t)fileRow * (int64_t)info.fileRowBytes + (int64_t)first * bytes;
  // Rows the file does not hold are not made by writing into them.
  if (s->fileSize >= 0 && pos + (int64_t)n * bytes > s->fileSize) {
    CodecSetError("Row %d lies past the end of the bitmap's data.", row);
    return ZE_EOF;
  }
  // The file row buffer holds a whole row, so any span fits.
  CodecConvertPixels(src, s->wantBytes, s->fileRow.data(), bytes, (size_t)n);
  s->out.write(pos, s->fileRow.data(), (size_t)n * bytes);
  // Set before the outcome is looked at, so that even after a failed write the next read does not
  // rely on old buffered data.
  s->wrote = true;
  if (s->out.failed) {
    CodecSetError("An in-place write to the bitmap fell short.");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

void BmpMakeDibHeader(const BmpInfo &info, std::vector<uint8_t> *block) {
  const int colors = info.bits <= 8 ? info.colors : 0;
  // The zero fill also supplies the compression field, which is not set below. With 256 colours
  // the block is 40 + 1024 = 1064 bytes.
  block->assign(40 + (size_t)colors * 4, 0);
  uint8_t *h = block->data();
  Put32(h, 40);
  Put32(h + 4, (uint32_t)info.width);
  Put32(h + 8, (uint32_t)info.height);
  Put16(h + 12, 1);
  Put16(h + 14, (uint32_t)info.bits);
  uint64_t total = (uint64_t)info.fileRowBytes * (uint64_t)info.height;
  Put32(h + 20, total <= UINT32_MAX ? (uint32_t)total : 0);
  Put32(h + 24, (uint32_t)(info.header.xPelsPerMeter > 0 ? info.header.xPelsPerMeter : 0));
  Put32(h + 28, (uint32_t)(info.header.yPelsPerMeter > 0 ? info.header.yPelsPerMeter : 0));
  Put32(h + 32, (uint32_t)colors);
  memcpy(h + 40, info.palette, (size_t)colors * 4);
}

// After an error the vector may already hold the header block and some of the rows, so only the
// return code tells whether it can be used.
int BmpReadPackedDib(const CodecIO &io, std::vector<uint8_t> *dib) {
  try {
    CodecReader in;
    in.init(io);
    BmpInfo info;
    int code = BmpReadHeader(in, &info);
    if (code) return code;
    BmpMakeDibHeader(info, dib);
    const size_t head = dib->size();
    size_t pixels;
    // From here on pixels is the size of the whole block, header included, and both steps are
    // checked for overflow.
    if (!CheckedMul(info.fileRowBytes, (size_t)info.height, &pixels) || !CheckedAdd(head, pixels, &pixels)) {
      CodecSetError("The bitmap is too large to load whole.");
      return ZE_NOMEM;
    }
    // A file that cannot hold the rows is refused before the memory is taken.
    const int64_t fileSize = in.fileSize();
    // The offset is compared first, so the difference cannot be negative when it is cast to
    // unsigned.
    if (fileSize >= 0 && (info.dataOffset > fileSize || (uint64_t)info.fileRowBytes * (uint64_t)info.height >
                                                            (uint64_t)(fileSize - info.dataOffset))) {
      CodecSetError("The bitmap's pixel data end before its last row.");
      return ZE_EOF;
    }
    dib->resize(pixels);
    const bool topFirst = info.imageFlags & IF_TOPFIRST;
    for (int r = 0; r < info.height; r++) {
      // Rows go bottom row first whatever order the file keeps.
      const int dest = topFirst ? info.height - 1 - r : r;
      // The file is read straight through from where BmpReadHeader left the reader; only the
      // target row changes with the order.
      in.read(dib->data() + head + (size_t)dest * info.fileRowBytes, info.fileRowBytes);
      if (in.failed) {
        CodecSetError("The bitmap's pixel data end in row %d of %d.", r + 1, info.height);
        return ZE_EOF;
      }
    }
    return ZE_OK;
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to load the bitmap.");
    return ZE_NOMEM;
  }
}

void DibDefaultPalette(uint8_t *table) {
  for (int i = 0; i < 256; i++) {
    // The index splits into 2 bits of blue, 3 of green and 3 of red from the top. Index 200 is 11
    // 001 000 in binary, which gives blue 192, green 32 and red 0; the brightest entry, 255, is
    // 192, 224, 224.
    table[4 * i + 0] = (uint8_t)((i >> 6) * 64);
    table[4 * i + 1] = (uint8_t)((i >> 3 & 7) * 32);
    table[4 * i + 2] = (uint8_t)((i & 7) * 32);
    table[4 * i + 3] = 0;
  }
}

// Depth, size and memory are settled before the first byte goes out, so a refusal for any of them
// writes nothing.
int BmpCreateWrite(BmpWriter *w, const CodecIO &io, const BmpWriteParams &params) {
  w->params = params;
  w->rowsWritten = 0;
  if (params.bits != 8 && params.bits != 24 && params.bits != 32) {
    CodecSetError("Bitmaps are written at 8, 24 or 32 bits per pixel, not %d.", params.bits);
    return ZE_UNSUPPORTED;
  }
  if (params.callerBytes != 1 && params.callerBytes != 3 && params.callerBytes != 4) {
    CodecSetError("Rows of %d bytes per pixel cannot be written to a bitmap.", params.callerBytes);
    return ZE_UNSUPPORTED;
  }
  if (!DimensionsOk(params.width, params.height)) {
    CodecSetError("A bitmap of %dx%d pixels cannot be written.", params.width, params.height);
    return ZE_UNSUPPORTED;
  }
  w->fileRowBytes = ((size_t)params.bits * (size_t)params.width + 31) / 32 * 4;
  const uint32_t paletteBytes = params.bits == 8 ? 1024 : 0;
  const uint64_t imageSize = (uint64_t)w->fileRowBytes * (uint64_t)params.height;
  w->fileSize = 14 + 40 + paletteBytes + imageSize;
  if (w->fileSize > UINT32_MAX) {
    CodecSetError("A bitmap of %dx%d pixels would pass the format's 4 GB limit.", params.width, params.height);
    return ZE_UNSUPPORTED;
  }
  const bool cube = params.bits == 8 && !params.grey;
  try {
    w->out.init(io);
    // Four bytes per pixel whatever the caller passes, because BmpWriteNextRow may widen the
    // pixels inside this buffer.
    w->row.assign((size_t)params.width * 4, 0);
    w->fileRow.assign(w->fileRowBytes, 0);
    if (cube) {
      InitDitherTables(&w->dither);
      // A failure to build the tables is thrown so that it shares the handler and the ZE_NOMEM
      // below.
      if (params.diffuse && BuildDitherLevels(&w->dither, params.width, 6) != ZE_OK) throw std::bad_alloc();
    }
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to write the bitmap.");
    return ZE_NOMEM;
  }

  uint8_t h[54] = {};
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, (uint32_t)w->fileSize);
  Put32(h + 10, 54 + paletteBytes);
  Put32(h + 14, 40);
  Put32(h + 18, (uint32_t)params.width);
  // A top-first file says so by its negative height.
  Put32(h + 22, (uint32_t)(params.topFirst ? -params.height : params.height));
  Put16(h + 26, 1);
  Put16(h + 28, (uint32_t)params.bits);
  Put32(h + 34, (uint32_t)imageSize);
  for (int i = 0; i < 2; i++) {
    double dpi = params.resolution[i] > 0 && params.resolution[i] < 1000000 ? params.resolution[i] : 0;
    // There are 39.37 inches to the metre: 96 dpi give 3779.53, and adding 0.5 before the cut
    // makes 3780. Values out of range were turned into 0 above, which keeps the cast within 32
    // bits.
    Put32(h + 38 + 4 * i, (uint32_t)(dpi * 39.37007874015748 + 0.5));
  }
  Put32(h + 46, params.bits == 8 ? 256 : 0);
  Put32(h + 50, cube ? kCubeColors : 0);
  w->out.write(h, sizeof h);
  if (params.bits == 8) {
    uint8_t table[1024] = {};
    if (cube) {
      FillCubePalette(table);
    } else {
      for (int i = 0; i < 256; i++) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = (uint8_t)i;
    }
    w->out.write(table, sizeof table);
  }
  if (w->out.failed) {
    CodecSetError("Writing the bitmap's header fell short.");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

// The caller fills this buffer afresh before each BmpWriteNextRow, since dithering leaves changed
// data in it.
uint8_t *BmpWriteBuffer(BmpWriter *w) { return w->row.data(); }

int BmpWriteNextRow(BmpWriter *w) {
  const BmpWriteParams &params = w->params;
  if (w->rowsWritten >= params.height) {
    CodecSetError("More rows than the bitmap's height of %d were passed.", params.height);
    return ZE_UNSUPPORTED;
  }
  uint8_t *row = w->row.data(), *out = w->fileRow.data();
  const size_t n = (size_t)params.width;
  if (params.bits == 8 && !params.grey) {
    // The dither works on four-byte pixels in place; the buffer holds four per pixel.
    if (params.callerBytes != 4) WidenInPlace(row, params.callerBytes, n);
    if (params.diffuse) {
      DitherRowDiffuse(&w->dither, row, params.width, 4);
      MapRowToColorCube(row, params.width);
    } else {
      // The row number goes along so that the pattern can follow the position in the image.
      DitherRowOrdered(&w->dither, row, params.width, 0, w->rowsWritten);
    }
    // Both dithers leave one palette index per pixel packed at the front of row, and the rest of
    // the file row is zeroed as padding.
    memcpy(out, row, n);
    memset(out + n, 0, w->fileRowBytes - n);
  } else {
    CodecConvertPixels(row, params.callerBytes, out, params.bits / 8, n);
  }
  w->out.write(out, w->fileRowBytes);
  w->rowsWritten++;
  if (w->out.failed) {
    CodecSetError("Writing the bitmap's rows fell short.");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

int BmpFinishWrite(BmpWriter *w) {
  // Flushed before the rows are counted, so the rows that were passed still reach the file when
  // some are missing, and a short write is reported ahead of a short count.
  if (!w->out.flush()) {
    CodecSetError("Writing the bitmap fell short.");
    return ZE_SYSTEM;
  }
  if (w->rowsWritten < w->params.height) {
    CodecSetError("Only %d of the bitmap's %d rows were written.", w->rowsWritten, w->params.height);
    return ZE_EOF;
  }
  return ZE_OK;
}
