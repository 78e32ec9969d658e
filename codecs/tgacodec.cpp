// Truevision Targa codec: reading and writing headers, colour maps, the
// version 2.0 extension area and footer, run-length packets and pixel rows,
// with the conversions between file pixels and the program's pixel forms.
#include "codecs/tgacodec.h"
#include "core/util/cpu.h"
#include <algorithm>
#include <cstring>
#include <new>
#if ZADIRI_X86
#include <tmmintrin.h>
#endif

namespace {

// Pixel forms of file rows and of caller rows.
enum Form : int {
  kBits1,  // packed, most significant bit first, 0 black 1 white
  kBits2,  // packed grey levels
  kBits4,
  kGrey8,
  kRgb15,        // 5-5-5, bit 15 not used
  kRgb16,        // 5-5-5 and bit 15 a transparency mark
  kGreyAlpha16,  // a grey level, then its alpha (grey files of 16 bits)
  kBgr24,
  kBgra32,
  // The enumerators index the rows of kConvert, so a new form needs a table row at the same
  // position, ahead of this count.
  kFormCount
};

// One pixel with its channels widened to 0..255. The member order matters: Load returns brace
// lists in blue, green, red, alpha order, and forms without alpha give a = 0.
struct Px {
  unsigned b, g, r, a;
};

// The top bits are repeated at the bottom so that the range is filled: 31 becomes 248 | 7 = 255
// and 16 becomes 128 | 4 = 132.
inline unsigned Expand5(unsigned c) { return (c << 3) | (c >> 2); }

// The form is a template argument, so the choice is made at compile time and row loops carry no
// branch for it. The index counts pixels, not bytes, also in the packed forms.
template <int F>
inline Px Load(const uint8_t *s, size_t i) {
  if constexpr (F == kBits1) {
    // Pixel 10 is in byte 1 at shift 7 - 2 = 5. Multiplying by 255 here, 85 for two bits and 17
    // for four maps the highest level to 255 in all three packed forms.
    unsigned v = ((s[i >> 3] >> (7 - (i & 7))) & 1) * 255;
    return {v, v, v, 0};
  } else if constexpr (F == kBits2) {
    unsigned v = ((s[i >> 2] >> (6 - 2 * (i & 3))) & 3) * 85;
    return {v, v, v, 0};
  } else if constexpr (F == kBits4) {
    unsigned v = ((s[i >> 1] >> (4 - 4 * (i & 1))) & 15) * 17;
    return {v, v, v, 0};
  } else if constexpr (F == kGrey8) {
    unsigned v = s[i];
    return {v, v, v, 0};
  } else if constexpr (F == kRgb15 || F == kRgb16) {
    unsigned w = s[2 * i] | s[2 * i + 1] << 8;
    // Bit 15 counts as alpha only in kRgb16; in kRgb15 it is ignored.
    unsigned a = (F == kRgb16 && (w & 0x8000)) ? 255 : 0;
    return {Expand5(w & 31), Expand5((w >> 5) & 31), Expand5((w >> 10) & 31), a};
  } else if constexpr (F == kGreyAlpha16) {
    unsigned v = s[2 * i];
    return {v, v, v, s[2 * i + 1]};
  } else if constexpr (F == kBgr24) {
    return {s[3 * i], s[3 * i + 1], s[3 * i + 2], 0};
  } else {
    return {s[4 * i], s[4 * i + 1], s[4 * i + 2], s[4 * i + 3]};
  }
}

// Conversions follow the program's pixel utilities: grey is (b + g + r + 2) / 3,
// 5-5-5 keeps the top five bits and marks bit 15 for a non-zero alpha.
template <int F, int W>
void ConvertRowT(const uint8_t *s, uint8_t *d, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if constexpr ((F == kRgb15 || F == kRgb16) && W == 2) {
      unsigned w = s[2 * i] | s[2 * i + 1] << 8;
      // The unused bit is cleared so that the receiver of two-byte pixels does not take it for a
      // transparency mark.
      if (F == kRgb15) w &= 0x7FFF;
      d[2 * i] = (uint8_t)w;
      d[2 * i + 1] = (uint8_t)(w >> 8);
    } else if constexpr ((F == kRgb15 || F == kRgb16) && W == 1) {
      unsigned w = s[2 * i] | s[2 * i + 1] << 8;
      // Averages the five-bit values before widening, which is not the same as greying widened
      // ones: pure blue gives (31 + 2) / 3 = 11, so 90, where the general path would give 85.
      unsigned g5 = ((w & 31) + ((w >> 5) & 31) + ((w >> 10) & 31) + 2) / 3;
      d[i] = (uint8_t)((g5 << 3) | (g5 >> 2));
    } else {
      Px p = Load<F>(s, i);
      if constexpr (W == 1) {
        d[i] = (uint8_t)((p.b + p.g + p.r + 2) / 3);
      } else if constexpr (W == 2) {
        // Green's top five bits land in bits 5 to 9 and red's in 10 to 14. Green 128 with a
        // non-zero alpha gives 0x0200 | 0x8000 = 0x8200.
        unsigned w = (p.b >> 3) | (p.g & 0xF8) << 2 | (p.r & 0xF8) << 7 | (p.a ? 0x8000 : 0);
        d[2 * i] = (uint8_t)w;
        d[2 * i + 1] = (uint8_t)(w >> 8);
      } else if constexpr (W == 3) {
        d[3 * i] = (uint8_t)p.b;
        d[3 * i + 1] = (uint8_t)p.g;
        d[3 * i + 2] = (uint8_t)p.r;
      } else {
        d[4 * i] = (uint8_t)p.b;
        d[4 * i + 1] = (uint8_t)p.g;
        d[4 * i + 2] = (uint8_t)p.r;
        d[4 * i + 3] = (uint8_t)p.a;
      }
    }
  }
}

template <int W>
void CopyRow(const uint8_t *s, uint8_t *d, size_t n) {
  memcpy(d, s, n * W);
}

// Three-byte pixels widened to four, the fourth 0, as ConvertRowT gives
// them: a word a pixel (all but the last pixel load the next pixel's first
// byte too and drop it), the common case of a true-colour file held at four bytes.
#if ZADIRI_X86
// Four pixels a step by a byte shuffle; 16 bytes are loaded for 12, so it
// stops while 16 remain. The count done.
__attribute__((target("ssse3"))) size_t WidenBgr24Ssse3(const uint8_t *s, uint8_t *d, size_t n) {
  // An index of -1 makes the shuffle write a zero byte, which supplies the empty fourth channel.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  size_t i = 0;
  // Five remaining pixels are only 15 bytes, too few for a 16-byte load, hence the test for six.
  // With n = 10 it handles pixels 0 to 7 and returns 8, leaving two to the caller.
  for (; i + 6 <= n; i += 4)
    _mm_storeu_si128((__m128i *)(d + 4 * i), _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(s + 3 * i)), spread));
  return i;
}
#endif

// The stages share i, each going on where the one before stopped, so the result is the same
// whichever of them the machine can run.
void WidenBgr24(const uint8_t *s, uint8_t *d, size_t n) {
  size_t i = 0;
#if ZADIRI_X86
  if (CpuHasSsse3()) i = WidenBgr24Ssse3(s, d, n);
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Stops before the last pixel, whose four-byte load would run one byte past the row. The mask
  // clears the fourth byte only in little-endian order, hence the condition around the loop.
  for (; i + 1 < n; i++) {
    uint32_t v;
    memcpy(&v, s + 3 * i, 4);
    v &= 0x00FFFFFFu;
    memcpy(d + 4 * i, &v, 4);
  }
#endif
  for (; i < n; i++) d[4 * i] = s[3 * i], d[4 * i + 1] = s[3 * i + 1], d[4 * i + 2] = s[3 * i + 2], d[4 * i + 3] = 0;
}

// The count n is in pixels; source and destination sizes follow from the two forms.
typedef void (*ConvertFn)(const uint8_t *s, uint8_t *d, size_t n);

// Rows whose file form equals the wanted form are copied whole. kRgb15 to two bytes is
// deliberately not among them, since its bit 15 has to be cleared on the way.
template <int F>
constexpr ConvertFn Pick(int w) {
  if (F == kGrey8 && w == 1) return CopyRow<1>;
  if (F == kRgb16 && w == 2) return CopyRow<2>;
  if (F == kBgr24 && w == 3) return CopyRow<3>;
  if (F == kBgra32 && w == 4) return CopyRow<4>;
  if (F == kBgr24 && w == 4) return WidenBgr24;
  return w == 1 ? ConvertRowT<F, 1> : w == 2 ? ConvertRowT<F, 2> : w == 3 ? ConvertRowT<F, 3> : ConvertRowT<F, 4>;
}

// [form][bytes per pixel wanted]: one call per row, the loops inline the pixel work.
const ConvertFn kConvert[kFormCount][5] = {
    {nullptr, Pick<kBits1>(1), Pick<kBits1>(2), Pick<kBits1>(3), Pick<kBits1>(4)},
    {nullptr, Pick<kBits2>(1), Pick<kBits2>(2), Pick<kBits2>(3), Pick<kBits2>(4)},
    {nullptr, Pick<kBits4>(1), Pick<kBits4>(2), Pick<kBits4>(3), Pick<kBits4>(4)},
    {nullptr, Pick<kGrey8>(1), Pick<kGrey8>(2), Pick<kGrey8>(3), Pick<kGrey8>(4)},
    {nullptr, Pick<kRgb15>(1), Pick<kRgb15>(2), Pick<kRgb15>(3), Pick<kRgb15>(4)},
    {nullptr, Pick<kRgb16>(1), Pick<kRgb16>(2), Pick<kRgb16>(3), Pick<kRgb16>(4)},
    {nullptr, Pick<kGreyAlpha16>(1), Pick<kGreyAlpha16>(2), Pick<kGreyAlpha16>(3), Pick<kGreyAlpha16>(4)},
    {nullptr, Pick<kBgr24>(1), Pick<kBgr24>(2), Pick<kBgr24>(3), Pick<kBgr24>(4)},
    {nullptr, Pick<kBgra32>(1), Pick<kBgra32>(2), Pick<kBgra32>(3), Pick<kBgra32>(4)},
};

// The form of the rows a caller passes at 1-4 bytes per pixel.
int CallerForm(int bytes) {
  // Two-byte caller pixels are 5-5-5 with bit 15 as the transparency mark, never grey and alpha;
  // that is why kGreyAlpha16 files need kToGreyAlpha when they are written.
  static const int forms[5] = {kGrey8, kGrey8, kRgb16, kBgr24, kBgra32};
  return forms[bytes];
}

// Caller pixels of form F to grey and alpha pairs, the grey as the program
// greys a colour.
template <int F>
void ToGreyAlpha(const uint8_t *s, uint8_t *d, size_t n) {
  // Needed beside kConvert because its two-byte column produces 5-5-5 colour. Caller forms that
  // carry no alpha load it as 0, and that 0 is what gets written.
  for (size_t i = 0; i < n; i++) {
    const Px p = Load<F>(s, i);
    d[2 * i] = (uint8_t)((p.b + p.g + p.r + 2) / 3);
    d[2 * i + 1] = (uint8_t)p.a;
  }
}
// [caller bytes per pixel]
const ConvertFn kToGreyAlpha[5] = {nullptr, ToGreyAlpha<kGrey8>, ToGreyAlpha<kRgb16>, ToGreyAlpha<kBgr24>,
                                   ToGreyAlpha<kBgra32>};

// Form of colour-map entries of this size; -1 when not expandable.
int MapEntryForm(int bits) {
  switch (bits) {
    case 8: return kGrey8;  // one grey level per entry, as tgatoppm reads them
    case 15: return kRgb15;
    case 16: return kRgb16;
    case 24: return kBgr24;
    case 32: return kBgra32;
  }
  // TgaCheckHeader turns this -1 into a refusal, so later code can index kConvert with the result
  // unchecked.
  return -1;
}

// Form of pixels of this depth in a file of this type that is not
// colour-mapped; -1 when not readable. As other readers do, the depth
// decides: 8 bits are grey also in type 2; but 16 bits are a grey level and
// its alpha in the grey types 3 and 11, and 5-5-5 colour in the others.
int PixelForm(int depth, int type) {
  switch (depth) {
    case 1: return kBits1;
    case 2: return kBits2;
    case 4: return kBits4;
    case 8: return kGrey8;
    case 15: return kRgb15;
    case 16: return type == 3 || type == 11 ? kGreyAlpha16 : kRgb16;
    case 24: return kBgr24;
    case 32: return kBgra32;
  }
  return -1;
}

inline uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
// Each byte is widened to 32 bits before the shift; as a plain int, a top byte of 128 or more
// shifted by 24 would reach the sign bit.
inline uint32_t Le32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// Like Put32 and PutText it returns the position after the field, which lets FormatExtension walk
// the area without offsets.
inline uint8_t *Put16(uint8_t *p, unsigned v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  return p + 2;
}
inline uint8_t *Put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> 8 * i);
  return p + 4;
}
inline const uint8_t *Text(const uint8_t *p, char *out, size_t n) {
  memcpy(out, p, n);
  out[n - 1] = 0;  // a full field without its NUL stays in bounds
  return p + n;
}
// At most n - 1 characters are taken and the rest is zeroed, so the field always ends in a NUL and
// no stale memory reaches the file.
inline uint8_t *PutText(uint8_t *p, const char *s, size_t n) {
  size_t len = strnlen(s, n - 1);
  memcpy(p, s, len);
  memset(p + len, 0, n - len);
  return p + n;
}

// Extension area fields in the standard's order, from and to 495 bytes.
void ParseExtension(const uint8_t *p, TgaHeaderBlock *b) {
  // The cursor advances by each field's width, so a wrong width or order here shifts all that
  // follows. The size read is kept but not used to bound the parsing: the caller must supply the
  // full 495 bytes.
  b->extSize = Le16(p), p += 2;
  p = Text(p, b->author, 41);
  for (auto &c : b->comments) p = Text(p, c, 81);
  for (auto &v : b->dateTime) v = Le16(p), p += 2;
  p = Text(p, b->jobName, 41);
  for (auto &v : b->jobTime) v = Le16(p), p += 2;
  p = Text(p, b->softwareId, 41);
  b->versionNumber = Le16(p), p += 2;
  b->versionLetter = (char)*p++;
  b->keyColor = Le32(p), p += 4;
  b->aspectNum = Le16(p), b->aspectDen = Le16(p + 2), p += 4;
  b->gammaNum = Le16(p), b->gammaDen = Le16(p + 2), p += 4;
  b->colorCorrectionOffset = Le32(p), p += 4;
  b->stampOffset = Le32(p), p += 4;
  b->scanLineOffset = Le32(p), p += 4;
  b->attributesType = *p;
}

// Must mirror ParseExtension field for field. The size written is the constant and not b.extSize,
// since this is the amount really produced.
void FormatExtension(const TgaHeaderBlock &b, uint8_t *p) {
  p = Put16(p, kTgaExtensionSize);
  p = PutText(p, b.author, 41);
  for (auto &c : b.comments) p = PutText(p, c, 81);
  for (auto v : b.dateTime) p = Put16(p, v);
  p = PutText(p, b.jobName, 41);
  for (auto v : b.jobTime) p = Put16(p, v);
  p = PutText(p, b.softwareId, 41);
  p = Put16(p, b.versionNumber);
  *p++ = (uint8_t)b.versionLetter;
  p = Put32(p, b.keyColor);
  p = Put16(p, b.aspectNum), p = Put16(p, b.aspectDen);
  p = Put16(p, b.gammaNum), p = Put16(p, b.gammaDen);
  p = Put32(p, b.colorCorrectionOffset);
  p = Put32(p, b.stampOffset);
  p = Put32(p, b.scanLineOffset);
  *p = b.attributesType;
}

// Two 32-bit offsets and 18 signature bytes; TgaReadFooter looks for the signature at byte 8
// accordingly.
void FormatFooter(const TgaHeaderBlock &b, uint8_t *p) {
  p = Put32(p, b.extOffset);
  p = Put32(p, b.devOffset);
  memcpy(p, kTgaSignature, 18);
}

// A short transfer counts as failure, and so does a missing callback, which lets callers skip
// testing the pointers first.
bool IoReadAll(const CodecIO &io, void *buf, size_t n) { return io.read && io.read(io.ctx, buf, n) == n; }
bool IoWriteAll(const CodecIO &io, const void *buf, size_t n) { return io.write && io.write(io.ctx, buf, n) == n; }
bool IoSeek(const CodecIO &io, int64_t pos) { return io.seek && io.seek(io.ctx, pos) == 0; }

// The reader's buffer no longer matches the file after a write through its io.
void DropReaderBuffer(CodecReader &in) { in.init(in.io, in.buf.size()); }

// Run-length decoding of one file row into d->fileRow. Packets may cross row
// ends: what a packet holds beyond the row stays pending for the next one.
int ReadRleRow(TgaDecoder *d) {
  // rowUnits counts pixels, except below 8 bits, where it counts packed bytes; a packet unit is
  // then one byte holding several pixels.
  const size_t pb = (size_t)d->fileBytes;
  uint8_t *out = d->fileRow.data();
  size_t left = d->rowUnits;
  CodecReader &in = d->in;
  while (left) {
    if (d->pending == 0) {
      uint8_t h = in.u8();
      // The low seven bits hold the count less one: 0x83 is a run of 4 equal pixels, 0x03 is
      // followed by 4 separate ones.
      d->pending = (h & 0x7Fu) + 1;
      d->pendingRun = (h & 0x80) != 0;
      // The repeated pixel is kept in the decoder and not in a local, because a run may have to
      // continue in the next call.
      if (d->pendingRun) in.read(d->runPixel, pb);
      if (in.failed) break;
    }
    // With 10 pixels to a row, a run of 15 fills this row and leaves 5 pending, which the next
    // call uses before it reads another packet header.
    size_t n = std::min((size_t)d->pending, left);
    if (d->pendingRun) {
      if (pb == 1) {
        memset(out, d->runPixel[0], n);
      } else {
        for (size_t i = 0; i < n; i++) memcpy(out + i * pb, d->runPixel, pb);
      }
    } else {
      in.read(out, n * pb);
    }
    if (in.failed) break;
    d->pending -= (unsigned)n;
    left -= n;
    out += n * pb;
  }
  if (in.failed) {
    CodecSetError("Targa: the run-length data ends in row %d of %d", d->nextRow + 1, d->height);
    return ZE_EOF;
  }
  return ZE_OK;
}

template <int W>
void ExpandRow(const uint8_t *s, uint8_t *d, size_t n, const uint8_t *palette) {
  // Palette entries lie 4 bytes apart whatever W is; only their first W bytes hold a converted
  // colour.
  for (size_t i = 0; i < n; i++) memcpy(d + i * W, palette + 4 * s[i], W);
}

// File pixels at src to wanted pixels at dst.
void ConvertFileRow(const TgaDecoder *d, const uint8_t *src, uint8_t *dst, size_t pixels) {
  // A colour-mapped pixel needs just a lookup, since OpenRead has already converted the palette to
  // the wanted form.
  if (!d->colorMapped) {
    kConvert[d->form][d->wantedBytes](src, dst, pixels);
    return;
  }
  switch (d->wantedBytes) {
    case 1: ExpandRow<1>(src, dst, pixels, d->palette); break;
    case 2: ExpandRow<2>(src, dst, pixels, d->palette); break;
    case 3: ExpandRow<3>(src, dst, pixels, d->palette); break;
    default: ExpandRow<4>(src, dst, pixels, d->palette); break;
  }
}

// An open decoder bound to its file, with its row buffers (freed by TgaClose).
int Ready(TgaDecoder *d) {
  if (!d->opened || !d->attached) {
    CodecSetError("Targa: the file is not open");
    return ZE_NODRIVER;
  }
  // TgaClose frees the buffers but leaves opened set. After TgaAttach the decoder can thus go on
  // without parsing the header again, and the buffers are made anew here.
  if (d->fileRow.empty()) {
    try {
      d->fileRow.assign(d->fileRowBytes, 0);
      d->outRow.assign(d->wantedRowBytes, 0);
    } catch (const std::bad_alloc &) {
      CodecSetError("Targa: no memory for the row buffers");
      return ZE_NOMEM;
    }
  }
  return ZE_OK;
}

int FlushGather(TgaDecoder *d) {
  // Writes the gathered bytes through the io directly, behind the reader's back. The reader's
  // buffer is therefore dropped even on failure, when part of the bytes may have been written.
  if (!d->gatherLen) return ZE_OK;
  const CodecIO &io = d->in.io;
  bool ok = IoSeek(io, d->gatherPos) && IoWriteAll(io, d->gather.data(), d->gatherLen);
  DropReaderBuffer(d->in);
  if (!ok) {
    CodecSetError("Targa: writing rows into the file failed at byte %lld", (long long)d->gatherPos);
  }
  // Cleared on failure too: the bytes are given up, so the error is returned once and not again at
  // each later flush.
  d->gatherLen = 0;
  return ok ? ZE_OK : ZE_SYSTEM;
}

}  // namespace

void TgaParseHeader(const uint8_t r[kTgaHeaderSize], TgaHeader *h) {
  h->idLength = r[0];
  h->colorMapType = r[1];
  h->imageType = r[2];
  h->mapFirst = Le16(r + 3);
  h->mapLength = Le16(r + 5);
  h->mapEntryBits = r[7];
  h->xOrigin = Le16(r + 8);
  h->yOrigin = Le16(r + 10);
  h->width = Le16(r + 12);
  h->height = Le16(r + 14);
  h->pixelDepth = r[16];
  h->descriptor = r[17];
}

void TgaFormatHeader(const TgaHeader &h, uint8_t r[kTgaHeaderSize]) {
  r[0] = h.idLength;
  r[1] = h.colorMapType;
  r[2] = h.imageType;
  Put16(r + 3, h.mapFirst);
  Put16(r + 5, h.mapLength);
  r[7] = h.mapEntryBits;
  Put16(r + 8, h.xOrigin);
  Put16(r + 10, h.yOrigin);
  Put16(r + 12, h.width);
  Put16(r + 14, h.height);
  r[16] = h.pixelDepth;
  r[17] = h.descriptor;
}

// Reports the first reason found. The order matters: the type is known to be valid before the
// depth tests depend on it. A colour map in a true-colour file is accepted, as OpenRead skips it.
int TgaCheckHeader(const TgaHeader &h) {
  const char *why = nullptr;
  int type = h.imageType;
  bool mapped = type == 1 || type == 9;
  if (h.colorMapType > 1)
    why = "colour-map type";
  else if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
    why = "image type";
  else if (mapped && (h.colorMapType != 1 || h.pixelDepth != 8 || h.mapLength == 0))
    why = "colour-mapped image without an 8-bit index and a colour map";
  else if (mapped && MapEntryForm(h.mapEntryBits) < 0)
    why = "colour-map entry size";
  else if (!mapped && PixelForm(h.pixelDepth, type) < 0)
    why = "pixel depth";
  else if (h.width == 0 || h.height == 0)
    why = "image size";
  else if (!DimensionsOk(h.width, h.height))
    why = "image width";
  if (!why) return ZE_OK;
  CodecSetError("%s: %s (type %d, %dx%d, %d bits, colour map type %d, %d entries of %d bits)", kTgaNotTgaText, why,
                type, h.width, h.height, h.pixelDepth, h.colorMapType, h.mapLength, h.mapEntryBits);
  return ZE_UNSUPPORTED;
}

uint32_t TgaImageFlags(const TgaHeader &h, bool extensionArea) {
  uint32_t f = 0;
  if (h.descriptor & 0x20) f |= IF_TOPFIRST;
  // Right-to-left files are also barred from in-place writing; TgaWriteRows checks IF_NOINPLACE
  // and has no mirroring of its own.
  if (h.descriptor & 0x10) f |= IF_RIGHTORIGIN | IF_NOBACKING | IF_NOINPLACE;
  int type = h.imageType;
  if (type == 1 || type == 9) f |= IF_COLORMAPPED;
  if (type == 3 || type == 11) f |= IF_GREY;
  if (type > 8) f |= IF_COMPRESSED;
  // Only types 2 and 3, uncompressed and without a colour map, have pixels that can be overwritten
  // where they stand.
  if (type != 2 && type != 3) f |= IF_NOBACKING | IF_NOINPLACE;
  // Comes after the type tests because it takes back the IF_GREY that type 3 has set: packed
  // depths count as monochrome.
  if (h.pixelDepth < 8) f = (f | IF_NOBACKING | IF_NOINPLACE | IF_MONOCHROME) & ~IF_GREY;
  if (extensionArea) f |= IF_MOREINFO;
  return f;
}

// Reads from the io's present position without seeking. A caller's id buffer needs 256 bytes, for
// up to 255 characters and the NUL.
int TgaReadHeader(const CodecIO &io, TgaHeader *h, uint8_t *id) {
  uint8_t raw[kTgaHeaderSize];
  if (id) id[0] = 0;
  if (!IoReadAll(io, raw, sizeof raw)) {
    CodecSetError("Targa: the file is shorter than its 18-byte header");
    return ZE_EOF;
  }
  TgaParseHeader(raw, h);
  uint8_t scratch[256];
  // The id is read even when nobody wants it, so that on success the io stands just after it.
  uint8_t *to = id ? id : scratch;
  if (h->idLength && !IoReadAll(io, to, h->idLength)) {
    if (id) id[0] = 0;
    CodecSetError("Targa: the file ends inside its image id");
    return ZE_EOF;
  }
  if (id) id[h->idLength] = 0;
  return ZE_OK;
}

// Fills the block from both ends of the file, then returns the reader to the byte after the image
// id, where OpenRead expects the colour map or the pixels. Only the header and id are required; a
// missing footer leaves the offsets 0 and is no error.
int TgaReadFooter(CodecReader &in, TgaHeaderBlock *b) {
  uint8_t raw[kTgaHeaderSize];
  if (in.tell() != 0 && !in.seek(0)) {
    CodecSetError("Targa: cannot seek to the header");
    return ZE_EOF;
  }
  in.read(raw, sizeof raw);
  if (in.failed) {
    CodecSetError("Targa: the file is shorter than its 18-byte header");
    return ZE_EOF;
  }
  TgaParseHeader(raw, &b->header);
  in.read(b->id, b->header.idLength);
  b->id[b->header.idLength] = 0;
  if (in.failed) {
    CodecSetError("Targa: the file ends inside its image id");
    return ZE_EOF;
  }
  const int64_t afterId = in.tell();
  const int64_t size = in.fileSize();
  b->extOffset = b->devOffset = 0;
  memset(b->signature, 0, sizeof b->signature);
  // Only bytes known to be in the file are read, so the reader never fails here.
  if (size >= afterId + kTgaFooterSize && in.seek(size - kTgaFooterSize)) {
    uint8_t f[kTgaFooterSize];
    in.read(f, sizeof f);
    if (!in.failed && memcmp(f + 8, kTgaSignature, 18) == 0) {
      b->extOffset = Le32(f);
      b->devOffset = Le32(f + 4);
      memcpy(b->signature, f + 8, 18);
    }
    // An extension area must lie between the header and the footer.
    if (b->extOffset &&
        (b->extOffset < kTgaHeaderSize || b->extOffset + (int64_t)kTgaExtensionSize > size - kTgaFooterSize))
      b->extOffset = 0;
    // By now a non-zero offset has passed the range test, which adds in 64 bits so that an offset
    // near 2^32 cannot wrap round into the allowed range.
    if (b->extOffset && in.seek(b->extOffset)) {
      uint8_t e[kTgaExtensionSize];
      in.read(e, sizeof e);
      if (!in.failed) ParseExtension(e, b);
      // The stamp's size is not part of the extension area; it is the first two bytes at the
      // stamp's own offset, and it stays 0 when those are not within the file.
      b->stampWidth = b->stampHeight = 0;
      if (!in.failed && b->stampOffset && b->stampOffset + (int64_t)2 <= size && in.seek(b->stampOffset)) {
        b->stampWidth = in.u8();
        b->stampHeight = in.u8();
      }
    }
  }
  // A failure in the optional parts must not stick to the reader, or the image data after it would
  // be refused as well.
  in.failed = false;
  if (!in.seek(afterId)) {
    CodecSetError("Targa: cannot return to the image data");
    return ZE_EOF;
  }
  return ZE_OK;
}

namespace {
int OpenRead(TgaDecoder *d, const CodecIO &io, int wantedBytes, unsigned mode) {
  if (wantedBytes < 0 || wantedBytes > 4) {
    CodecSetError("Targa: rows of %d bytes per pixel cannot be delivered", wantedBytes);
    return ZE_UNSUPPORTED;
  }
  // Has to precede init: rows still gathered for an earlier file are flushed through the io the
  // reader holds at this moment.
  TgaClose(d);
  d->opened = false;
  d->in.init(io);
  d->attached = true;
  // Parsed into a block of its own so that, with kTgaKeepBlock, the caller's extension fields
  // survive and only the header and id are replaced.
  TgaHeaderBlock fresh{};
  int rc = TgaReadFooter(d->in, &fresh);
  if (rc) return rc;
  if (TgaCheckHeader(fresh.header) != 0) return ZE_UNSUPPORTED;
  if (mode & kTgaKeepBlock) {
    d->block.header = fresh.header;
    memcpy(d->block.id, fresh.id, sizeof fresh.id);
  } else {
    d->block = fresh;
    // The flag travels with the block: TgaFinishWrite tests it to decide whether a file written
    // from this block gets an extension area.
    if (d->block.extOffset) d->block.extFlag = 1;
  }
  const TgaHeader &h = fresh.header;
  d->width = h.width;
  d->height = h.height;
  d->origin = h.descriptor & 0x30;
  d->imageFlags = TgaImageFlags(h, fresh.extOffset != 0);
  d->colorMapped = h.imageType == 1 || h.imageType == 9;
  d->rle = h.imageType > 8;
  d->fileBits = h.pixelDepth;
  // Rounds up, so 15-bit pixels take two bytes and depths below 8 count as one.
  d->fileBytes = (h.pixelDepth + 7) / 8;
  d->form = d->colorMapped ? kGrey8 : PixelForm(h.pixelDepth, h.imageType);
  int entryBytes = (h.mapEntryBits + 7) / 8;
  if (wantedBytes == 0) {
    // With no size asked for, 24-bit entries are delivered at four bytes; the others keep their
    // own size, 15 and 16 bits both giving two.
    if (d->colorMapped)
      wantedBytes = entryBytes == 3 ? 4 : entryBytes;
    else if (d->form == kGreyAlpha16)
      wantedBytes = 4;  // two bytes a pixel would be taken for 5-5-5 colour
    else
      wantedBytes = d->fileBytes;
  }
  d->wantedBytes = wantedBytes;
  // Rows below 8 bits keep their last partial byte.
  d->rowUnits = h.pixelDepth < 8 ? ((size_t)h.width * h.pixelDepth + 7) / 8 : h.width;
  // Ten pixels of 4 bits make (40 + 7) / 8 = 5 units of one byte. As the units are already bytes
  // there, fileBytes is 1 and the product holds for all depths.
  d->fileRowBytes = d->rowUnits * d->fileBytes;
  d->wantedRowBytes = (size_t)h.width * wantedBytes;

  memset(d->palette, 0, sizeof d->palette);  // indexes the map does not cover stay black
  if (h.colorMapType == 1 && h.mapLength) {
    uint64_t mapBytes = (uint64_t)h.mapLength * entryBytes;
    if (d->colorMapped) {
      // Entries past index 255 cannot be reached by 8-bit pixels: they are skipped,
      // never stored past the table.
      size_t usable = h.mapFirst < 256 ? std::min<size_t>(h.mapLength, 256 - h.mapFirst) : 0;
      // Room for 256 entries of four bytes, the most that usable and a 32-bit entry size allow.
      uint8_t raw[256 * 4], conv[256 * 4];
      // With a first index of 250 and 20 entries, usable is 6: six are read and fourteen skipped.
      // The skip is needed to bring the reader to the first pixel.
      d->in.read(raw, usable * entryBytes);
      d->in.skip(mapBytes - usable * entryBytes);
      if (d->in.failed) {
        CodecSetError("Targa: the file ends inside its colour map");
        return ZE_EOF;
      }
      // Converts the map once, to the wanted form, instead of converting each pixel; the loop then
      // spreads the entries to the 4-byte spacing ExpandRow relies on.
      kConvert[MapEntryForm(h.mapEntryBits)][wantedBytes](raw, conv, usable);
      for (size_t i = 0; i < usable; i++)
        memcpy(d->palette + 4 * (h.mapFirst + i), conv + i * wantedBytes, wantedBytes);
    } else if (!d->in.skip(mapBytes)) {
      CodecSetError("Targa: the file ends inside its colour map");
      return ZE_EOF;
    }
  }
  d->firstPixel = d->in.tell();
  d->fileRow.assign(d->fileRowBytes, 0);
  d->outRow.assign(d->wantedRowBytes, 0);
  d->nextRow = 0;
  d->pending = 0;
  // Set last, so a decoder whose opening failed on the way is turned away by Ready.
  d->opened = true;
  return ZE_OK;
}
}  // namespace

int TgaOpenRead(TgaDecoder *d, const CodecIO &io, int wantedBytes, unsigned mode) {
  CodecClearError();
  int rc;
  try {
    rc = OpenRead(d, io, wantedBytes, mode);
  } catch (const std::bad_alloc &) {
    CodecSetError("Targa: no memory for the row buffers");
    rc = ZE_NOMEM;
  }
  // A failed opening releases the buffers and detaches the decoder; TgaClose is called again by
  // the next opening, which does no harm.
  if (rc) TgaClose(d);
  return rc;
}

// Binds an io to a decoder that was opened before, without reading anything. The io must lead to
// the same file, because firstPixel and the row sizes are taken over unchanged.
void TgaAttach(TgaDecoder *d, const CodecIO &io) {
  d->in.init(io);
  d->attached = true;
}

// Writes gathered rows while the io is still bound and returns that result, so the caller learns
// of lost rows here. Swapping with empty vectors gives the memory back, which clear() need not do.
int TgaClose(TgaDecoder *d) {
  int rc = d->attached && d->gatherLen ? FlushGather(d) : ZE_OK;
  d->gatherLen = 0;
  d->attached = false;
  std::vector<uint8_t>().swap(d->fileRow);
  std::vector<uint8_t>().swap(d->outRow);
  std::vector<uint8_t>().swap(d->gather);
  std::vector<uint8_t>().swap(d->in.buf);
  d->in.have = d->in.at = 0;
  return rc;
}

int TgaBeginRead(TgaDecoder *d) {
  if (int rc = Ready(d)) return rc;
  d->nextRow = 0;
  // A packet left over from an interrupted pass would otherwise be continued at the first row.
  d->pending = 0;
  d->pendingRun = false;
  d->in.failed = false;
  if (!d->in.seek(d->firstPixel)) {
    CodecSetError("Targa: cannot seek to the image data");
    return ZE_EOF;
  }
  return ZE_OK;
}

// Delivers rows in file order, whatever the origin bits say. The returned pointer refers to outRow
// and holds only until the next call that fills it. A null row skips one.
int TgaReadNextRow(TgaDecoder *d, uint8_t **row) {
  if (int rc = Ready(d)) return rc;
  if (d->nextRow >= d->height) {
    CodecSetError("Targa: all %d rows have been read", d->height);
    return ZE_EOF;
  }
  if (d->rle) {
    // Skipped rows are decoded too: packets run on from row to row.
    int rc = ReadRleRow(d);
    if (rc) return rc;
  } else {
    int64_t pos = d->firstPixel + (int64_t)d->nextRow * (int64_t)d->fileRowBytes;
    if (!row) {
      // An uncompressed row is skipped without touching the file, since its position is computed
      // from nextRow.
      d->nextRow++;
      return ZE_OK;
    }
    if (!d->in.seek(pos) || d->in.read(d->fileRow.data(), d->fileRowBytes) != d->fileRowBytes) {
      CodecSetError("Targa: the file ends in row %d of %d", d->nextRow + 1, d->height);
      return ZE_EOF;
    }
  }
  d->nextRow++;
  if (row) {
    ConvertFileRow(d, d->fileRow.data(), d->outRow.data(), (size_t)d->width);
    *row = d->outRow.data();
  }
  return ZE_OK;
}

// The file's row holding columns firstCol..lastCol of image row `row`; -1,
// with the error set, when they lie outside the image.
static int FileRowOf(const TgaDecoder *d, int firstCol, int lastCol, int row) {
  if (firstCol < 0 || lastCol < firstCol || lastCol >= d->width || row < 0 || row >= d->height) {
    CodecSetError("Targa: columns %d-%d of row %d lie outside the image", firstCol, lastCol, row);
    return -1;
  }
  // Image rows count from the bottom. In a top-first file of 100 rows, row 0 is file row 99; in a
  // bottom-first file the two numbers agree.
  return (d->origin & 0x20) ? d->height - 1 - row : row;
}

// Random access needs a computable row position, which run-length data does not have. Columns are
// counted in file order. The decoder's row buffers serve as scratch, so a pointer from
// TgaReadNextRow may see its contents change.
int TgaReadRows(TgaDecoder *d, uint8_t *dest, int firstCol, int lastCol, int row) {
  if (int rc = Ready(d)) return rc;
  if (d->rle) {
    CodecSetError("Targa: run-length rows cannot be read at random");
    return ZE_UNSUPPORTED;
  }
  const int fileRow = FileRowOf(d, firstCol, lastCol, row);
  if (fileRow < 0) return ZE_UNSUPPORTED;
  if (int rc = FlushGather(d)) return rc;  // rows written in place read back as written
  int64_t pos = d->firstPixel + (int64_t)fileRow * (int64_t)d->fileRowBytes;
  size_t count = (size_t)(lastCol - firstCol + 1);
  // A reader that failed in an earlier call may be used again here.
  d->in.failed = false;
  if (d->fileBits < 8) {
    // Packed pixels do not start on byte boundaries: take the whole row.
    if (!d->in.seek(pos) || d->in.read(d->fileRow.data(), d->fileRowBytes) != d->fileRowBytes) {
      CodecSetError("Targa: the file ends in row %d", fileRow + 1);
      return ZE_EOF;
    }
    ConvertFileRow(d, d->fileRow.data(), d->outRow.data(), (size_t)d->width);
    memcpy(dest, d->outRow.data() + (size_t)firstCol * d->wantedBytes, count * d->wantedBytes);
    return ZE_OK;
  }
  size_t bytes = count * d->fileBytes;
  // Rows read out of order come straight from the file, not through the buffer.
  if (d->in.readAt(pos + (int64_t)firstCol * d->fileBytes, d->fileRow.data(), bytes) != bytes) {
    CodecSetError("Targa: the file ends in row %d", fileRow + 1);
    return ZE_EOF;
  }
  ConvertFileRow(d, d->fileRow.data(), dest, count);
  return ZE_OK;
}

int TgaReadRowsFrom(const TgaDecoder *d, const CodecIO &io, uint8_t *dest, int firstCol, int lastCol, int row) {
  // Gathered rows are a reason to refuse, because the const decoder cannot flush them and the file
  // would give old pixels. Packed depths are refused too, as columns would not start on bytes.
  if (!d->opened || d->rle || d->fileBits < 8 || d->gatherLen || !io.seek || !io.read) return ZE_UNSUPPORTED;
  // A null destination only asks whether such reads are possible; nothing is read.
  if (!dest) return ZE_OK;
  const int fileRow = FileRowOf(d, firstCol, lastCol, row);
  if (fileRow < 0) return ZE_UNSUPPORTED;
  const size_t count = (size_t)(lastCol - firstCol + 1), bytes = count * d->fileBytes;
  // A buffer per thread that only grows, and a caller-supplied io, keep the decoder's own reader
  // and row buffers out of this path.
  thread_local std::vector<uint8_t> fileBytes;
  if (fileBytes.size() < bytes) {
    try {
      fileBytes.resize(bytes);
    } catch (const std::bad_alloc &) {
      CodecSetError("Targa: no memory for the row buffers");
      return ZE_NOMEM;
    }
  }
  const int64_t pos = d->firstPixel + (int64_t)fileRow * (int64_t)d->fileRowBytes + (int64_t)firstCol * d->fileBytes;
  if (!IoSeek(io, pos) || !IoReadAll(io, fileBytes.data(), bytes)) {
    CodecSetError("Targa: the file ends in row %d", fileRow + 1);
    return ZE_EOF;
  }
  ConvertFileRow(d, fileBytes.data(), dest, count);
  return ZE_OK;
}

int TgaWriteRows(TgaDecoder *d, const uint8_t *src, int firstCol, int lastCol, int row) {
  // A null source asks for a flush. It comes before Ready so that it also succeeds on a closed
  // decoder, where nothing is gathered.
  if (!src) return d->gatherLen ? FlushGather(d) : ZE_OK;
  if (int rc = Ready(d)) return rc;
  if (d->imageFlags & IF_NOINPLACE) {
    CodecSetError("Targa: this file cannot be written in place");
    return ZE_UNSUPPORTED;
  }
  if (firstCol < 0 || lastCol < firstCol || lastCol >= d->width || row < 0 || row >= d->height) {
    CodecSetError("Targa: columns %d-%d of row %d lie outside the image", firstCol, lastCol, row);
    return ZE_UNSUPPORTED;
  }
  int fileRow = (d->origin & 0x20) ? d->height - 1 - row : row;
  int64_t pos = d->firstPixel + (int64_t)fileRow * (int64_t)d->fileRowBytes + (int64_t)firstCol * d->fileBytes;
  size_t count = (size_t)(lastCol - firstCol + 1);
  size_t bytes = count * d->fileBytes;
  if (d->gather.empty()) {
    try {
      // At least one full row long, so after a flush a single call's bytes fit.
      d->gather.assign(std::max(kCodecBufferMax, d->fileRowBytes), 0);
    } catch (const std::bad_alloc &) {
      CodecSetError("Targa: no memory for the rows to write");
      return ZE_NOMEM;
    }
    d->gatherLen = 0;
  }
  // Only bytes that continue the gathered stretch are added. Full rows 0, 1, 2 of a bottom-first
  // file are joined into one write; in a top-first file the same order runs backwards and flushes
  // each time, as partial rows do.
  if (d->gatherLen && (pos != d->gatherPos + (int64_t)d->gatherLen || d->gatherLen + bytes > d->gather.size())) {
    int rc = FlushGather(d);
    if (rc) return rc;
  }
  if (!d->gatherLen) d->gatherPos = pos;
  uint8_t *to = d->gather.data() + d->gatherLen;
  if (d->form == kGreyAlpha16)
    kToGreyAlpha[d->wantedBytes](src, to, count);
  else
    kConvert[CallerForm(d->wantedBytes)][d->fileBytes](src, to, count);
  // The conversion to two bytes may set bit 15 for alpha, which this form does not use.
  if (d->form == kRgb15)
    for (size_t i = 0; i < count; i++) to[2 * i + 1] &= 0x7F;
  // Success means gathered, not written: the bytes reach the file at a later flush, from a call
  // that does not continue them, TgaReadRows, a null source or TgaClose.
  d->gatherLen += bytes;
  return ZE_OK;
}

int TgaReadImage(const CodecIO &io, int wantedBytes, std::vector<uint8_t> *pixels, int *width, int *height,
                 int *bytesPerPixel) {
  TgaDecoder *d = new (std::nothrow) TgaDecoder();
  if (!d) return ZE_NOMEM;
  int rc = TgaOpenRead(d, io, wantedBytes, 0);
  if (rc == ZE_OK) rc = TgaBeginRead(d);
  if (rc == ZE_OK) {
    const size_t rowBytes = d->wantedRowBytes;
    const int bpp = d->wantedBytes;
    // A picture larger than the file's bytes can hold is refused before its
    // memory is taken: a few bytes of header could otherwise ask for
    // gigabytes. Uncompressed rows are stored whole; a run-length packet of
    // two bytes or more gives at most 128 pixels.
    const int64_t fileSize = io.size ? io.size(io.ctx) : -1;
    if (fileSize >= 0) {
      const int64_t left = fileSize > d->firstPixel ? fileSize - d->firstPixel : 0;
      // Two bytes for 128 units make 64 units a byte, so 1000 bytes left allow at most 64000
      // units. This is a bound, not a promise that the data suffices; ReadRleRow still finds a
      // short file.
      const bool fits =
          d->rle ? (int64_t)d->rowUnits * d->height <= left * 64 : (int64_t)d->fileRowBytes * d->height <= left;
      if (!fits) {
        CodecSetError("Targa: the file ends before its %dx%d picture", d->width, d->height);
        rc = ZE_EOF;
      }
    }
    size_t total = 0;
    if (rc == ZE_OK) try {
        // An overflowing product takes the same way out as a failed allocation.
        if (!CheckedMul(rowBytes, (size_t)d->height, &total)) throw std::bad_alloc();
        pixels->assign(total, 0);
      } catch (const std::bad_alloc &) {
        CodecSetError("Targa: no memory for a picture of %dx%d", d->width, d->height);
        rc = ZE_NOMEM;
      }
    // If a row fails, the rows before it stay in pixels and the sizes are still set; the result
    // code alone tells that the picture is incomplete.
    for (int i = 0; rc == ZE_OK && i < d->height; i++) {
      uint8_t *row;
      rc = TgaReadNextRow(d, &row);
      if (rc) break;
      // The result is normalised to bottom row first, left to right: the first row of a top-first
      // file goes to the end, and right-to-left rows are mirrored below.
      int at = (d->origin & 0x20) ? d->height - 1 - i : i;
      uint8_t *to = pixels->data() + (size_t)at * rowBytes;
      if (d->origin & 0x10) {
        for (int x = 0; x < d->width; x++) memcpy(to + (size_t)(d->width - 1 - x) * bpp, row + (size_t)x * bpp, bpp);
      } else {
        memcpy(to, row, rowBytes);
      }
    }
    *width = d->width;
    *height = d->height;
    *bytesPerPixel = bpp;
  }
  TgaClose(d);
  delete d;
  return rc;
}

namespace {
int CreateWrite(TgaEncoder *e, const CodecIO &io, const TgaWriteParams &p, const TgaHeaderBlock *block) {
  int bits = p.bitsPerPixel;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    CodecSetError("Targa: %d-bit files are not written", bits);
    return ZE_UNSUPPORTED;
  }
  if (p.callerBytes < 1 || p.callerBytes > 4) {
    CodecSetError("Targa: rows of %d bytes per pixel cannot be written", p.callerBytes);
    return ZE_UNSUPPORTED;
  }
  // The header stores the height in 16 bits, so a greater one would be cut silently.
  if (!DimensionsOk(p.width, p.height) || p.height > 65535) {
    CodecSetError("Targa: an image of %dx%d cannot be written", p.width, p.height);
    return ZE_UNSUPPORTED;
  }
  if (block)
    e->block = *block;
  else
    e->block = TgaHeaderBlock{};
  TgaHeader &h = e->block.header;
  // A block passed in supplies the extension fields only. Its header and id belong to another
  // file, so both start afresh, and the pixels follow the 18 header bytes directly.
  h = TgaHeader{};
  e->block.id[0] = 0;
  // Gives 2 for colour and 3 for grey, or 10 and 11 with run-length packets.
  h.imageType = (uint8_t)((p.rle ? 10 : 2) + (bits == 8 ? 1 : 0));
  h.xOrigin = p.xOrigin;
  h.yOrigin = p.yOrigin;
  h.width = (uint16_t)p.width;
  h.height = (uint16_t)p.height;
  h.pixelDepth = (uint8_t)bits;
  h.descriptor = (uint8_t)((bits == 32 ? 8 : 0) | (p.topFirst ? 0x20 : 0) | (p.rightToLeft ? 0x10 : 0));
  e->width = p.width;
  e->height = p.height;
  e->fileBits = bits;
  e->fileBytes = bits / 8;
  e->callerBytes = p.callerBytes;
  e->callerForm = CallerForm(p.callerBytes);
  e->rle = p.rle;
  e->fileRowBytes = (size_t)p.width * e->fileBytes;
  e->callerRowBytes = (size_t)p.width * p.callerBytes;
  e->rowsWritten = 0;
  e->rowsInLoad = 0;
  // A row longer than the buffer limit would give 0, hence the minimum of one row a load.
  e->rowsPerLoad = (int)std::max<size_t>(1, kCodecBufferMax / e->fileRowBytes);
  e->callerRow.assign(e->callerRowBytes, 0);
  // Run-length packets are encoded a load of rows at a time, so they run on
  // across row ends. They go to a buffer of their own that holds the worst
  // case of one header byte per pixel: grey packets can outgrow their pixels.
  size_t loadBytes = e->fileRowBytes * (size_t)(e->rle ? e->rowsPerLoad : 1);
  e->load.assign(loadBytes, 0);
  if (e->rle) e->packets.assign(loadBytes / e->fileBytes * (e->fileBytes + 1), 0);
  e->out.init(io);
  uint8_t raw[kTgaHeaderSize];
  TgaFormatHeader(h, raw);
  e->out.write(raw, sizeof raw);
  // Flushed at once so that an unwritable file shows up here and not after rows have been passed.
  if (!e->out.flush()) {
    CodecSetError("Targa: writing the header failed");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}
}  // namespace

int TgaCreateWrite(TgaEncoder *e, const CodecIO &io, const TgaWriteParams &p, const TgaHeaderBlock *block) {
  CodecClearError();
  int rc;
  try {
    rc = CreateWrite(e, io, p, block);
  } catch (const std::bad_alloc &) {
    CodecSetError("Targa: no memory for the row buffers");
    rc = ZE_NOMEM;
  }
  // An empty load vector is what TgaWriteRow and TgaFinishWrite take for "not open", so a failed
  // creation has to free it.
  if (rc) {
    std::vector<uint8_t>().swap(e->callerRow);
    std::vector<uint8_t>().swap(e->load);
    std::vector<uint8_t>().swap(e->packets);
  }
  return rc;
}

namespace {
// For run-length files it encodes the collected rows as one sequence; otherwise it only reports an
// earlier write failure. No packet spans two loads.
int FlushLoad(TgaEncoder *e) {
  if (e->rle && e->rowsInLoad) {
    // The driver passes no depth hint: a run starts at the first repeat.
    size_t n = TgaEncodeRleRow(e->load.data(), e->packets.data(), e->fileRowBytes * e->rowsInLoad, e->fileBytes,
                               e->fileBytes, -1);
    e->out.write(e->packets.data(), n);
  }
  e->rowsInLoad = 0;
  if (e->out.failed) {
    CodecSetError("Targa: writing the image rows failed");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}
}  // namespace

// Takes rows in the order they are to stand in the file; the origin chosen at creation is only
// recorded in the header, nothing is flipped.
int TgaWriteRow(TgaEncoder *e, const uint8_t *row) {
  if (e->load.empty()) {
    CodecSetError("Targa: the file is not open for writing");
    return ZE_NODRIVER;
  }
  if (e->rowsWritten >= e->height) {
    CodecSetError("Targa: more rows than the image's %d", e->height);
    return ZE_UNSUPPORTED;
  }
  // Uncompressed files reuse the single row of load each time, while run-length rows line up
  // behind one another until the load is full.
  uint8_t *to = e->load.data() + (e->rle ? e->fileRowBytes * e->rowsInLoad : 0);
  kConvert[e->callerForm][e->fileBytes](row, to, (size_t)e->width);
  e->rowsWritten++;
  if (!e->rle) {
    e->out.write(to, e->fileRowBytes);
  } else if (++e->rowsInLoad == e->rowsPerLoad) {
    return FlushLoad(e);
  }
  if (e->out.failed) {
    CodecSetError("Targa: writing the image rows failed");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

int TgaBeginWrite(TgaEncoder *e, uint8_t **row) {
  if (e->callerRow.empty()) {
    CodecSetError("Targa: the file is not open for writing");
    return ZE_NODRIVER;
  }
  *row = e->callerRow.data();
  return ZE_OK;
}

// Writes what the caller put into the buffer from TgaBeginWrite and returns the same buffer for
// the next row, so its old contents remain until overwritten.
int TgaWriteNextRow(TgaEncoder *e, uint8_t **row) {
  int rc = TgaWriteRow(e, e->callerRow.data());
  *row = e->callerRow.data();
  return rc;
}

int TgaFinishWrite(TgaEncoder *e, const TgaStamp *stamp) {
  if (e->load.empty()) {
    CodecSetError("Targa: the file is not open for writing");
    return ZE_NODRIVER;
  }
  // The last load is usually only partly filled and exists nowhere but in memory until this call.
  // The output is flushed next, because the footer is appended at the file's end as io.size
  // reports it.
  int rc = FlushLoad(e);
  if (rc == ZE_OK && !e->out.flush()) {
    CodecSetError("Targa: writing the image rows failed");
    rc = ZE_SYSTEM;
  }
  if (rc == ZE_OK && e->rowsWritten < e->height) {
    CodecSetError("Targa: only %d of %d rows were written", e->rowsWritten, e->height);
    rc = ZE_EOF;
  }
  // An incomplete or failed image gets no extension area, and the result of writing one is not
  // passed on.
  if (rc == ZE_OK && e->block.extFlag) {
    // The extension area's own failures leave the image data standing.
    TgaStamp none{};
    TgaWriteFooter(e->out.io, &e->block, stamp ? *stamp : none, e->fileBytes, 0);
  }
  std::vector<uint8_t>().swap(e->callerRow);
  std::vector<uint8_t>().swap(e->load);
  std::vector<uint8_t>().swap(e->packets);
  return rc;
}

// Counts header and uncompressed rows only; run-length data and an extension area make the real
// size differ.
uint64_t TgaPlainFileBytes(const TgaEncoder *e) {
  return kTgaHeaderSize + (uint64_t)e->fileRowBytes * (uint64_t)e->height;
}

int TgaWriteFooter(const CodecIO &io, TgaHeaderBlock *b, const TgaStamp &s, int fileBytes, int update) {
  if (!io.tell || !io.seek || !io.size) return ZE_UNSUPPORTED;
  // The position is remembered because both ways out after this point that touched the file return
  // to it.
  const int64_t back = io.tell(io.ctx);
  const int64_t end = io.size(io.ctx);
  int64_t at;
  if (update) {
    uint8_t f[kTgaFooterSize];
    bool ok = end >= kTgaHeaderSize + kTgaFooterSize && IoSeek(io, end - kTgaFooterSize) &&
              IoReadAll(io, f, sizeof f) && memcmp(f + 8, kTgaSignature, 18) == 0;
    uint32_t ext = ok ? Le32(f) : 0;
    // An update needs an extension area already in place; without a valid one the offsets are
    // cleared and ZE_OK returned, with nothing written.
    if (!ok || ext < kTgaHeaderSize || ext + (int64_t)kTgaExtensionSize > end - kTgaFooterSize) {
      b->extOffset = b->devOffset = 0;
      memset(b->signature, 0, sizeof b->signature);
      IoSeek(io, back);
      return ZE_OK;
    }
    b->extOffset = ext;
    b->devOffset = Le32(f + 4);
    memcpy(b->signature, kTgaSignature, 18);
    at = ext;
  } else {
    if (end < 0 || end > (int64_t)UINT32_MAX - kTgaExtensionSize) return ZE_UNSUPPORTED;  // offsets are 32-bit
    at = end;
    b->extOffset = (uint32_t)end;
    b->devOffset = 0;
    memcpy(b->signature, kTgaSignature, 18);
    // Tables of the file the block came from are not in the new one: offsets
    // to them would point into its pixels.
    b->colorCorrectionOffset = b->stampOffset = b->scanLineOffset = 0;
    b->stampWidth = b->stampHeight = 0;
  }
  b->extSize = kTgaExtensionSize;
  memcpy(b->dateTime, s.dateTime, sizeof b->dateTime);
  memset(b->softwareId, 0, sizeof b->softwareId);
  // Takes at most 39 characters, up to a colon, into the zeroed field, so a NUL always follows.
  if (s.frameTitle)
    for (int i = 0; i < 39 && s.frameTitle[i] && s.frameTitle[i] != ':'; i++) b->softwareId[i] = s.frameTitle[i];
  // Version 2, 1 is stored as 201.
  b->versionNumber = (uint16_t)(s.version[0] * 100 + s.version[1]);
  b->versionLetter = ' ';
  b->keyColor = Le32(s.keyColor);
  b->aspectNum = s.aspectNum;
  b->aspectDen = s.aspectDen;
  // The ratio has 100 as denominator, so 220 per cent stands for a gamma of 2.2.
  b->gammaNum = s.gammaPercent;
  b->gammaDen = 100;
  b->attributesType = fileBytes == 4 ? 3 : 0;
  uint8_t area[kTgaExtensionSize + kTgaFooterSize];
  FormatExtension(*b, area);
  FormatFooter(*b, area + kTgaExtensionSize);
  // An update rewrites only the extension area; the footer stands.
  size_t n = update ? kTgaExtensionSize : sizeof area;
  int rc = IoSeek(io, at) && IoWriteAll(io, area, n) ? ZE_OK : ZE_SYSTEM;
  IoSeek(io, back);
  return rc;
}

// Appends to the text already in the buffer and returns the new length. When there is no source,
// memory or extension area, the old text stands.
size_t GetTgaInfoText(const CodecIO *source, char *text, size_t room) {
  if (!text || room == 0) return 0;
  size_t len = strnlen(text, room);
  if (len == room) text[--len] = 0;  // an unterminated text is cut to fit
  if (!source) return len;
  TgaHeaderBlock *b = new (std::nothrow) TgaHeaderBlock();
  if (!b) return len;
  CodecReader in;
  in.init(*source, 4096);
  if (TgaReadFooter(in, b) == ZE_OK && b->extOffset) {
    const char *fields[6] = {b->author, b->jobName, b->comments[0], b->comments[1], b->comments[2], b->comments[3]};
    for (const char *f : fields) {
      if (!*f) continue;
      // One byte is held back for the NUL; with a room of 20 and 15 characters present, at most 4
      // more are copied. The line break is added only if it leaves that byte free.
      size_t n = std::min(strlen(f), room - 1 - len);
      memcpy(text + len, f, n);
      len += n;
      if (len + 1 < room) text[len++] = '\n';
      text[len] = 0;
      if (len + 1 >= room) break;
    }
  }
  delete b;
  return len;
}

size_t TgaEncodeRleRow(const uint8_t *src, uint8_t *dst, size_t srcBytes, size_t stride, int pixelBytes,
                       int depthHint) {
  if (stride == 0 || pixelBytes < 1) return 0;
  const size_t pb = (size_t)pixelBytes;
  // Pixels lie stride bytes apart but only pixelBytes of each are compared and stored, so a wider
  // pixel can be encoded by its leading bytes.
  const size_t n = srcBytes / stride;
  // A run normally starts at two equal pixels; with a hint of 8 it takes three, since a run of two
  // one-byte pixels saves nothing.
  const unsigned t = depthHint == 8 ? 2 : 1;
  uint8_t *o = dst;
  auto pix = [&](size_t i) { return src + i * stride; };
  auto emitRaw = [&](size_t start, size_t count) {
    *o++ = (uint8_t)(count - 1);
    for (size_t i = 0; i < count; i++, o += pb) memcpy(o, pix(start + i), pb);
  };
  auto emitRun = [&](size_t start, size_t count) {
    *o++ = (uint8_t)(0x80 | (count - 1));
    memcpy(o, pix(start), pb);
    o += pb;
  };
  // The open packet is the count pixels from start. A B B B C with one repeat needed sends A raw
  // when the second B arrives, then a run of 3 when C arrives, then C raw: headers 0x00, 0x82,
  // 0x00.
  size_t start = 0, count = 0;
  unsigned repeats = 0;
  bool run = false;
  for (size_t i = 0; i < n; i++) {
    if (count == 0) {
      start = i;
      count = 1;
      repeats = 0;
      run = false;
    } else if (memcmp(pix(i), pix(i - 1), pb) == 0) {
      repeats++;
      count++;
      if (!run && repeats >= t) {
        // The repeated pixels become a run; what precedes them goes out raw.
        size_t literals = count - (repeats + 1);
        if (literals) emitRaw(start, literals);
        start += literals;
        count = repeats + 1;
        run = true;
      }
    } else if (run) {
      emitRun(start, count);
      start = i;
      count = 1;
      repeats = 0;
      run = false;
    } else {
      // Too few repeats to make a run are simply kept as literals of the same packet.
      repeats = 0;
      count++;
    }
    // A header can count no further than 128. Setting count to 0 makes the next pixel open a new
    // packet without being compared to the one before.
    if (count == 128) {
      if (run)
        emitRun(start, count);
      else
        emitRaw(start, count);
      count = 0;
    }
  }
  if (count) {
    if (run)
      emitRun(start, count);
    else
      emitRaw(start, count);
  }
  return (size_t)(o - dst);
}

void TgaExpandPalette(uint8_t *row, const uint8_t *palette, size_t pixels, int bytesPerPixel) {
  const size_t bpp = (size_t)bytesPerPixel;
  // Works in place from the last pixel back. At 3 bytes a pixel, pixel 5 fills bytes 15 to 17
  // while indexes 0 to 4 are still unread; going forward would overwrite them.
  for (size_t i = pixels; i-- > 0;) memcpy(row + i * bpp, palette + 4 * row[i], bpp);
}
