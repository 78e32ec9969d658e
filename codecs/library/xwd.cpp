// X window dumps (version 7): a header of 25 32-bit fields in either byte
// order plus the window name, X colour entries, then the pixmap (Z format at
// 1 to 32 bits a pixel, or a single bit plane). Colour-mapped visuals give
// palette images, true and direct colour ones RGB through their masks.
#include "codecs/library/librast.h"
#include <cstring>
#include <vector>

namespace {

enum { kXYBitmap = 0, kXYPixmap = 1, kZPixmap = 2 };
// The numbers are the ones stored in the file and their order counts: XwdRead treats classes up to
// kGrayScale as grey when there are no colours, and refuses those above kDirectColor.
enum { kStaticGray = 0, kGrayScale = 1, kStaticColor = 2, kPseudoColor = 3, kTrueColor = 4, kDirectColor = 5 };
enum { kLsbFirst = 0, kMsbFirst = 1 };
constexpr uint32_t kVersion = 7, kHeaderBytes = 100, kMaxName = 4096, kMaxColours = 65536;

// Field order is file order. XwdRead fills the struct as raw bytes and both directions walk it as
// an array of 32-bit words starting at headerSize, so a field added, moved or resized changes the
// format.
struct XwdHeader {
  uint32_t headerSize, version, format, depth, width, height, xOffset, byteOrder, bitmapUnit, bitOrder, bitmapPad,
      bitsPerPixel, bytesPerLine, visualClass, redMask, greenMask, blueMask, bitsPerRgb, colormapEntries, ncolors,
      windowWidth, windowHeight, windowX, windowY, borderWidth;
};
static_assert(sizeof(XwdHeader) == kHeaderBytes, "25 fields of the file's header");

// Reads the version as both big- and little-endian, then takes the header size in whichever order
// gave 7. The size has to lie in 100..4196, which keeps a stray 7 in bytes 4 to 7 from being
// enough for a match.
bool XwdProbe(const uint8_t *head, size_t n, int64_t) {
  if (n < kHeaderBytes) return false;
  const uint32_t be = (uint32_t)head[4] << 24 | head[5] << 16 | head[6] << 8 | head[7];
  const uint32_t le = (uint32_t)head[7] << 24 | head[6] << 16 | head[5] << 8 | head[4];
  const uint32_t size = be == kVersion ? ((uint32_t)head[0] << 24 | head[1] << 16 | head[2] << 8 | head[3])
                                       : ((uint32_t)head[3] << 24 | head[2] << 16 | head[1] << 8 | head[0]);
  return (be == kVersion || le == kVersion) && size >= kHeaderBytes && size <= kHeaderBytes + kMaxName;
}

// Prints header fields as numbers, so call it only once XwdRead has put them in native order. It
// returns the error code so that a check can refuse in one statement.
int Refuse(const XwdHeader &h, const char *why) {
  CodecSetError("XWD: %s (format %u, %ux%u, depth %u, %u bits a pixel, visual class %u, %u colours)", why, h.format,
                h.width, h.height, h.depth, h.bitsPerPixel, h.visualClass, h.ncolors);
  return ZE_UNSUPPORTED;
}

// One channel through its mask, scaled to 0..255 with the fraction dropped,
// as xwdtopnm and ImageMagick scale it.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no set bit, so the shift loop below would never find its end.
  if (!mask) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) shift++;
  // For mask 0xf800 the shift is 11 and max is 31; a field value of 16 gives 16 * 255 / 31 = 131.
  const uint32_t max = mask >> shift, v = (pixel & mask) >> shift;
  // The product needs 64 bits because a mask may be up to 32 bits wide.
  return (uint8_t)((uint64_t)v * 255 / max);
}

// Rounds to nearest, so 0x8000 gives 128. It exactly undoes the times 257 that XwdWrite applies to
// a palette byte.
uint8_t Scale16(uint16_t v) { return (uint8_t)(((uint32_t)v * 255 + 32767) / 65535); }

int XwdRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  XwdHeader h;
  if (in.read(&h, sizeof h) != sizeof h) {
    CodecSetError("XWD: the file is shorter than its 100-byte header");
    return ZE_EOF;
  }
  // The header's byte order is the writer's: the version field tells it.
  uint32_t *f = &h.headerSize;
  // Byte 7 is the low byte of a big-endian version. A little-endian 7 has 0 there, and any other
  // version is refused after the swap whichever order was picked.
  const bool bigEndian = (((const uint8_t *)&h)[7] == kVersion);
  for (size_t i = 0; i < kHeaderBytes / 4; i++) {
    // b points at the very word being replaced; this works because all four bytes are read before
    // the assignment stores the result.
    const uint8_t *b = (const uint8_t *)&f[i];
    f[i] = bigEndian ? (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]
                     : (uint32_t)b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0];
  }
  if (h.version != kVersion) return Refuse(h, "not a version 7 window dump");
  if (h.headerSize < kHeaderBytes || h.headerSize > kHeaderBytes + kMaxName) return Refuse(h, "bad header size");
  if (!DimensionsOk(h.width, h.height)) return Refuse(h, "bad dimensions");
  const uint32_t bpp = h.bitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return Refuse(h, "unsupported pixel size");
  if (h.format == kXYBitmap || h.format == kXYPixmap) {
    // One bit plane reads as a one-bit Z pixmap.
    if (h.depth != 1) return Refuse(h, "bit planes of more than one bit are not supported");
  } else if (h.format != kZPixmap) {
    return Refuse(h, "unknown pixmap format");
  }
  // The depth may be smaller than the pixel size, as with 24 bits in a 32-bit pixel, but never
  // larger. The range 1..32 also bounds the shifts by depth further down.
  if (h.depth < 1 || h.depth > 32 || h.depth > bpp) return Refuse(h, "bad depth");
  if (h.visualClass > kDirectColor) return Refuse(h, "unknown visual class");
  // Bounds the two tables below before they are allocated: 7 bytes an entry, so at most 458752
  // bytes.
  if (h.ncolors > kMaxColours) return Refuse(h, "too many colours");
  if (h.xOffset > 64) return Refuse(h, "bad row offset");
  if (h.byteOrder > kMsbFirst || h.bitOrder > kMsbFirst) return Refuse(h, "bad bit or byte order");
  size_t need = 0;
  // The xOffset pixels to skip at the left of each row count towards the bytes needed, since the
  // pixel loop indexes raw from x + xOffset.
  if (!RowBytes((int64_t)h.width + h.xOffset, bpp, &need) || h.bytesPerLine < need) return Refuse(h, "rows too short");
  // Passes over the window name, whose length is whatever the header size exceeds 100 by.
  in.skip(h.headerSize - kHeaderBytes);

  // The colour entries: pixel value, 16-bit red, green, blue, flags, pad.
  std::vector<uint32_t> pixelOf(h.ncolors);
  std::vector<uint8_t> rgbOf((size_t)h.ncolors * 3);
  for (uint32_t i = 0; i < h.ncolors; i++) {
    uint8_t e[12];
    // The result isn't tested here: in.failed keeps a short read on record and is checked once
    // after the loop.
    in.read(e, sizeof e);
    pixelOf[i] = bigEndian ? (uint32_t)e[0] << 24 | e[1] << 16 | e[2] << 8 | e[3]
                           : (uint32_t)e[3] << 24 | e[2] << 16 | e[1] << 8 | e[0];
    for (int c = 0; c < 3; c++)
      rgbOf[i * 3 + c] = Scale16(bigEndian ? (uint16_t)(e[4 + 2 * c] << 8 | e[5 + 2 * c])
                                           : (uint16_t)(e[5 + 2 * c] << 8 | e[4 + 2 * c]));
  }
  if (in.failed) {
    CodecSetError("XWD: the file ends inside its colour entries");
    return ZE_EOF;
  }

  const bool direct = h.visualClass == kTrueColor || h.visualClass == kDirectColor;
  const int32_t w = (int32_t)h.width, ht = (int32_t)h.height;
  LibImageInfo info;
  LibInfoInit(&info, w, ht, LPF_RGB, (int32_t)h.depth);
  if (!direct) {
    // Index and grey rows are delivered as one byte a pixel, and the palette is sized from the
    // depth, so 8 bits is the limit.
    if (h.depth > 8) return Refuse(h, "colour-mapped pixels of more than 8 bits");
    if (h.ncolors) {
      // Indexed by pixel value; values with no entry are black.
      info.form = LPF_INDEX;
      // Sized by depth rather than by ncolors, so any masked pixel is a valid index: depth 4 gives
      // 16 entries and a mask of 15.
      info.paletteSize = 1 << h.depth;
      // Runs backwards so that the first of several entries for the same pixel value is the one
      // that stays. Entries whose value lies outside the palette are ignored.
      for (uint32_t i = h.ncolors; i-- > 0;)
        if (pixelOf[i] < (uint32_t)info.paletteSize) memcpy(info.palette[pixelOf[i]], &rgbOf[i * 3], 3);
    } else if (h.visualClass <= kGrayScale) {
      info.form = LPF_GREY;
    } else {
      return Refuse(h, "colour-mapped pixels without colours");
    }
  } else if (!h.redMask || !h.greenMask || !h.blueMask) {
    return Refuse(h, "direct colour without masks");
  }
  // Direct colour with a full set of ramps goes through them, channel by channel.
  const bool ramps = h.visualClass == kDirectColor && h.ncolors >= 256 && h.redMask == 0xff0000 &&
                     h.greenMask == 0xff00 && h.blueMask == 0xff;
  int result;
  // When this returns false the read ends with the result it stored, before any pixel row is read.
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  // raw holds just the needed bytes; the rest of bytesPerLine is skipped for each row. pixels has
  // room for RGB, and index and grey rows use only its first w bytes.
  std::vector<uint8_t> raw(need), pixels((size_t)w * 3);
  // Depth 32 is handled apart because shifting a 32-bit value by 32 is undefined.
  const uint32_t greyMax = h.depth >= 32 ? 0xffffffffu : (1u << h.depth) - 1;
  for (int32_t y = 0; y < ht; y++) {
    in.read(raw.data(), need);
    in.skip(h.bytesPerLine - need);
    if (in.failed) {
      CodecSetError("XWD: the pixels end in row %d of %d", y + 1, ht);
      return ZE_EOF;
    }
    for (int32_t x = 0; x < w; x++) {
      const size_t px = (size_t)x + h.xOffset;
      uint32_t v;
      if (bpp == 1) {
        // With an xOffset of 8, x = 2 gives px = 10: byte 1, and bit 5 when the high bit comes
        // first or bit 2 when the low one does.
        const int bit = h.bitOrder == kMsbFirst ? 7 - (int)(px & 7) : (int)(px & 7);
        v = raw[px / 8] >> bit & 1;
      } else if (bpp == 4) {
        // Two pixels share a byte, and it is the byte order, not the bit order, that decides which
        // comes first: the even pixel is the high half for kMsbFirst and the low half for
        // kLsbFirst.
        const bool high = (px & 1) == (h.byteOrder == kMsbFirst ? 0u : 1u);
        v = high ? raw[px / 2] >> 4 : raw[px / 2] & 15;
      } else {
        const int bytes = (int)bpp / 8;
        const uint8_t *p = &raw[px * bytes];
        v = 0;
        // k = 0 stands for the most significant byte. At 16 bits and kLsbFirst, bytes 34 12 (hex)
        // give p[1] << 8 | p[0] = 0x1234.
        for (int k = 0; k < bytes; k++)
          v |= (uint32_t)p[h.byteOrder == kMsbFirst ? k : bytes - 1 - k] << 8 * (bytes - 1 - k);
      }
      if (info.form == LPF_INDEX) {
        // Drops bits above the depth, which could otherwise index past the palette.
        pixels[x] = (uint8_t)(v & (uint32_t)(info.paletteSize - 1));
      } else if (info.form == LPF_GREY) {
        v &= greyMax;
        // Stretches the depth's range to 0..255: at depth 4, 9 becomes 9 * 255 / 15 = 153.
        pixels[x] = (uint8_t)((uint64_t)v * 255 / greyMax);
      } else if (ramps) {
        uint8_t *o = &pixels[(size_t)x * 3];
        o[0] = rgbOf[(v >> 16 & 0xff) * 3], o[1] = rgbOf[(v >> 8 & 0xff) * 3 + 1], o[2] = rgbOf[(v & 0xff) * 3 + 2];
      } else {
        uint8_t *o = &pixels[(size_t)x * 3];
        o[0] = Channel(v, h.redMask), o[1] = Channel(v, h.greenMask), o[2] = Channel(v, h.blueMask);
      }
    }
    // A nonzero result from the sink stops the read and is handed back unchanged.
    if ((result = sink->row(sink->ctx, y, pixels.data())) != 0) return result;
  }
  return ZE_OK;
}

// Palette images as pseudo colour (one-bit ones as a single bit a pixel),
// grey as pseudo colour with a grey ramp (ImageMagick reads static grey of
// one bit only), RGB as 32-bit true colour; big-endian.
int XwdWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *) {
  const int32_t w = info->width, ht = info->height;
  if (!DimensionsOk(w, ht)) {
    CodecSetError("XWD: bad dimensions %dx%d", w, ht);
    return ZE_UNSUPPORTED;
  }
  if (info->form == LPF_INDEX && (info->paletteSize < 1 || info->paletteSize > 256)) return LibRefuseDepth("XWD", info);
  if (info->form != LPF_INDEX && info->form != LPF_GREY && info->form != LPF_RGB) return LibRefuseDepth("XWD", info);
  static const char kName[] = "image";
  XwdHeader h{};
  // sizeof counts the name's closing zero, so the header size is 106.
  h.headerSize = kHeaderBytes + sizeof kName;
  h.version = kVersion;
  h.format = kZPixmap;
  h.width = h.windowWidth = (uint32_t)w;
  h.height = h.windowHeight = (uint32_t)ht;
  h.byteOrder = h.bitOrder = kMsbFirst;
  // All three conditions matter: a third palette entry could not be expressed in one bit a pixel.
  const bool oneBit = info->form == LPF_INDEX && info->fileBits == 1 && info->paletteSize <= 2;
  if (info->form == LPF_RGB) {
    h.depth = 24, h.bitsPerPixel = 32, h.bitmapUnit = h.bitmapPad = 32;
    h.visualClass = kTrueColor;
    // These masks match the byte order of the rows below: an unused zero byte, then red, green and
    // blue. ncolors stays 0, so no colour entries are written.
    h.redMask = 0xff0000, h.greenMask = 0xff00, h.blueMask = 0xff;
    h.bitsPerRgb = 8, h.colormapEntries = 256;
  } else {
    h.depth = h.bitsPerPixel = oneBit ? 1 : 8;
    h.bitmapUnit = h.bitmapPad = 8;
    h.visualClass = kPseudoColor;
    h.bitsPerRgb = h.depth;
    h.colormapEntries = h.ncolors = info->form == LPF_GREY ? 256 : (uint32_t)info->paletteSize;
  }
  size_t rowBytes = 0;
  RowBytes(w, h.bitsPerPixel, &rowBytes);
  h.bytesPerLine = (uint32_t)rowBytes;

  CodecWriter out;
  out.init(io);
  // Relies on the fields being contiguous, which the static_assert on the struct's size guards.
  for (const uint32_t *f = &h.headerSize; f <= &h.borderWidth; f++) out.be32(*f);
  out.write(kName, sizeof kName);
  for (uint32_t i = 0; i < h.ncolors; i++) {
    const uint8_t grey[3] = {(uint8_t)i, (uint8_t)i, (uint8_t)i};
    // For grey, entry i is the grey level i, so the row's samples can be stored unchanged as
    // indexes.
    const uint8_t *c = info->form == LPF_GREY ? grey : info->palette[i];
    out.be32(i);
    // Times 257 repeats the byte in both halves, so 255 becomes 65535 and 0x80 becomes 0x8080.
    for (int k = 0; k < 3; k++) out.be16((uint16_t)(c[k] * 257));
    out.u8(7);  // red, green and blue are set
    out.u8(0);
  }
  std::vector<uint8_t> raw(rowBytes);
  // Stops asking for rows once a write has failed; finish then supplies the result.
  for (int32_t y = 0; y < ht && !out.failed; y++) {
    const uint8_t *row = LibSourceRow(src, y, "XWD");
    if (!row) return ZE_UNSUPPORTED;
    if (info->form == LPF_RGB) {
      for (int32_t x = 0; x < w; x++) {
        uint8_t *o = &raw[(size_t)x * 4];
        o[0] = 0, o[1] = row[3 * x], o[2] = row[3 * x + 1], o[3] = row[3 * x + 2];
      }
    } else if (oneBit) {
      LibPackIndexes(row, 1, w, raw.data());
    } else {
      memcpy(raw.data(), row, (size_t)w);
    }
    out.write(raw.data(), rowBytes);
  }
  return out.finish("XWD");
}

}  // namespace

extern const LibCodec kLibXwd = {
    36, "XWD", XwdProbe, XwdRead, nullptr, XwdWrite, 1u << LPF_INDEX | 1u << LPF_GREY | 1u << LPF_RGB};
