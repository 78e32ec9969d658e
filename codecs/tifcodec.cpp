// TIFF reading: the header, the first image file directory and its tags, the
// checks that decide whether an image can be read, strips decoded row by row,
// and in-place writes over uncompressed rows.
#include "codecs/tifcodec.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The two bytes at b as a number in the file's byte order: 0x12 0x34 gives 0x1234 when be is set
// and 0x3412 when it is not.
uint16_t Get16(const uint8_t *b, bool be) { return be ? (uint16_t)(b[0] << 8 | b[1]) : (uint16_t)(b[0] | b[1] << 8); }
// Each byte is widened to uint32_t before it is shifted, because a byte of 0x80 or more moved up
// 24 places would not fit a signed int.
uint32_t Get32(const uint8_t *b, bool be) {
  return be ? (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3]
            : (uint32_t)b[3] << 24 | (uint32_t)b[2] << 16 | (uint32_t)b[1] << 8 | b[0];
}

// Bytes per value of a TIFF field type, 0 for a type not in the list. TiffGetTag treats 0 as
// nothing to return, and EntryInts checks the type itself before it asks for the size.
size_t TypeSize(uint16_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8: return 2;  // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12: return 8;  // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
  }
}

// Bits of a byte in the other order, for FillOrder 2 files.
struct BitReverse {
  uint8_t t[256];
  // Bit b of the index becomes bit 7 - b of the result, so 0x06 (bits 1 and 2) becomes 0x60 (bits
  // 6 and 5). Being constexpr, the constructor has to initialise t before the loop fills it.
  constexpr BitReverse() : t() {
    for (int i = 0; i < 256; i++) {
      int r = 0;
      for (int b = 0; b < 8; b++)
        if (i & 1 << b) r |= 0x80 >> b;
      t[i] = (uint8_t)r;
    }
  }
};
constexpr BitReverse kBitReverse;

// Reverses the bits inside each of the n bytes in place; the order of the bytes stays. Running it
// twice over the same bytes restores them, so each buffer must pass through here once per read.
void ReverseBits(uint8_t *p, size_t n) {
  for (size_t i = 0; i < n; i++) p[i] = kBitReverse.t[p[i]];
}

// A linear search that returns the first match, so a repeated tag counts with its first entry. The
// pointer goes into r->entries and is valid until that vector is changed, as TiffReadHeader does.
const TiffEntry *FindEntry(const TiffReader *r, uint16_t tag) {
  for (const TiffEntry &e : r->entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

// Whether the first n values of an entry lie inside the file (ZE_OK), else
// ZE_EOF with the detail. Checked before anything is sized from n.
int EntryFits(TiffReader *r, const TiffEntry &e, uint32_t n) {
  // The product is taken in 64 bits: a 32-bit count times 8 can exceed 32 bits, and a wrapped
  // product would pass the check below.
  const uint64_t want = (uint64_t)n * TypeSize(e.type);
  // Values of at most 4 bytes in total sit in the entry itself. The whole count decides this, not
  // n: three SHORTs take 6 bytes and live elsewhere in the file even when just the first is
  // wanted. A negative fileSize means the size is not known, so the read itself has to find the
  // end.
  if ((uint64_t)e.count * TypeSize(e.type) <= 4 || r->fileSize < 0) return ZE_OK;
  const uint32_t at = Get32(e.value, r->image.bigEndian);
  if ((uint64_t)at + want <= (uint64_t)r->fileSize) return ZE_OK;
  CodecSetError(
      "the values of tag %u (%llu bytes at %u) lie past the end of the file "
      "(%lld bytes)",
      e.tag, (unsigned long long)want, at, (long long)r->fileSize);
  return ZE_EOF;
}

// The first n values of an entry as stored (n x type size bytes).
int EntryData(TiffReader *r, const TiffEntry &e, uint32_t n, uint8_t *out) {
  // n must not exceed e.count, and out needs room for n times the type size. The bytes arrive in
  // the file's order; EntryInts and TiffGetTag convert them.
  const size_t size = TypeSize(e.type);
  const uint64_t want = (uint64_t)n * size;
  if ((uint64_t)e.count * size <= 4) {
    // Inline values start at the first byte of the field in both byte orders, so copying from the
    // front is right even when they fill less than 4 bytes.
    memcpy(out, e.value, (size_t)want);
    return ZE_OK;
  }
  if (int rc = EntryFits(r, e, n); rc != ZE_OK) return rc;
  const uint32_t at = Get32(e.value, r->image.bigEndian);
  r->in.seek(at);
  r->in.read(out, (size_t)want);
  // This still matters after EntryFits has passed, since that check lets everything through when
  // the file size is unknown.
  if (r->in.failed) {
    CodecSetError("the file ends inside the values of tag %u", e.tag);
    return ZE_EOF;
  }
  return ZE_OK;
}

// The first n integer values (BYTE, SHORT or LONG) of an entry; n <= count.
int EntryInts(TiffReader *r, const TiffEntry &e, uint32_t n, uint32_t *out) {
  // A wrong type is an error here, while TagUint filters such tags out first and falls back on its
  // default. The callers in TiffSetupRead that come here directly therefore refuse the image.
  if (e.type != kTifByte && e.type != kTifShort && e.type != kTifLong) {
    CodecSetError("tag %u has field type %u where numbers belong", e.tag, e.type);
    return ZE_UNSUPPORTED;
  }
  const size_t size = TypeSize(e.type);
  std::vector<uint8_t> raw;
  try {
    raw.resize((size_t)n * size);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  if (int rc = EntryData(r, e, n, raw.data()); rc != ZE_OK) return rc;
  const bool be = r->image.bigEndian;
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t *p = raw.data() + (size_t)i * size;
    // BYTE, SHORT and LONG values are all widened to uint32_t, so callers need not care which of
    // the three the file used.
    out[i] = size == 1 ? p[0] : size == 2 ? Get16(p, be) : Get32(p, be);
  }
  return ZE_OK;
}

// The first value of a number tag; def when the tag is missing, empty or of
// another type (such a tag is ignored, as other readers do).
int TagUint(TiffReader *r, uint16_t tag, uint32_t def, uint32_t *v) {
  *v = def;
  const TiffEntry *e = FindEntry(r, tag);
  // The default covers a tag that cannot be used. A usable tag whose values lie outside the file
  // still fails through EntryInts, so callers must check the return code as well.
  if (!e || e->count == 0 || (e->type != kTifByte && e->type != kTifShort && e->type != kTifLong)) return ZE_OK;
  return EntryInts(r, *e, 1, v);
}

// A resolution in dots per inch: the rational divided in integers, 0 when
// missing or not a number. Centimetres are converted.
int TagResolution(TiffReader *r, uint16_t tag, uint32_t unit, int32_t *dpi) {
  *dpi = 0;
  const TiffEntry *e = FindEntry(r, tag);
  if (!e || e->count == 0) return ZE_OK;
  uint64_t value;
  if (e->type == kTifRational) {
    uint8_t b[8];
    if (int rc = EntryData(r, *e, 1, b); rc != ZE_OK) return rc;
    uint32_t num = Get32(b, r->image.bigEndian), den = Get32(b + 4, r->image.bigEndian);
    // The division drops the fraction, so 11811/100 becomes 118 before any change of unit.
    value = den ? num / den : 0;  // a zero denominator counts as no resolution
  } else if (e->type == kTifShort || e->type == kTifLong) {
    uint32_t v;
    if (int rc = EntryInts(r, *e, 1, &v); rc != ZE_OK) return rc;
    value = v;
  } else {
    return ZE_OK;
  }
  // Unit 3 is the centimetre. 2.54 is applied as 254/100 with 50 added to round: 118 per cm gives
  // 29972 + 50 = 30022, then 300 dpi. A 32-bit value times 254 fits the 64-bit variable, and the
  // result is capped at INT32_MAX afterwards.
  if (unit == 3) value = (value * 254 + 50) / 100;
  *dpi = (int32_t)std::min<uint64_t>(value, INT32_MAX);
  return ZE_OK;
}

// Works from the parsed tags alone and runs before TiffSetupRead judges the image, so the flags
// are also set for images that are refused later.
uint32_t FlagsOf(const TiffImage &im) {
  uint32_t f = 0;
  if (im.bitsPerPixel < 8) f |= IF_NOBACKING | IF_NOINPLACE;
  switch (im.photometric) {
    case 0:
    case 1:
    case 4: f |= IF_MONOCHROME; break;
    case 3: f |= IF_COLORMAPPED | IF_NOINPLACE; break;
    case 5: f |= IF_CMYK | IF_NOINPLACE; break;
  }
  // Grey at 8 bits per sample trades IF_MONOCHROME for IF_GREY. This has to follow the switch that
  // sets the first flag; photometric 4 keeps IF_MONOCHROME at any depth.
  if (im.photometric <= 1 && im.bitsPerSample == 8) f = (f & ~IF_MONOCHROME) | IF_GREY;
  if (im.compression == kTifLzw)
    f |= IF_COMPRESSED | IF_LZW | IF_NOBACKING | IF_NOINPLACE;
  else if (im.compression != kTifNone)
    f |= IF_COMPRESSED | IF_NOBACKING | IF_NOINPLACE;
  // Orientations 5 to 8 (rows and columns exchanged): the driver turns the
  // whole picture upright in memory, top row first; no row stays in the file.
  const int o = im.orientation;
  // Orientations 3 and 4 have their first stored row at the bottom and so get no IF_TOPFIRST.
  if (o == 1 || o == 2 || o > 4) f |= IF_TOPFIRST;
  if (o > 4) f |= IF_NOBACKING | IF_NOINPLACE;
  // Orientations 2 and 3 start at the right edge. An uncompressed image with orientation 3 thus
  // gets IF_RIGHTORIGIN without IF_TOPFIRST, and its rows cannot be used as they lie in the file.
  if (o == 2 || o == 3) f |= IF_RIGHTORIGIN | IF_NOBACKING | IF_NOINPLACE;
  // Rows with reversed bits must be turned after reading, and TiffWritePixelRows refuses them too.
  if (im.fillOrder == 2) f |= IF_NOBACKING | IF_NOINPLACE;
  return f;
}

struct CompressionName {
  unsigned value;
  const char *name;
};
// Names for messages, covering far more schemes than TiffCompressionSupported accepts, so that a
// refusal can say what the file uses. Two values share the name Deflate.
constexpr CompressionName kCompressionNames[] = {
    {1, "None"},        {2, "Huffman"},      {3, "Fax Group 3"},   {4, "Fax Group 4"},
    {5, "LZW"},         {6, "Old JPEG"},     {7, "JPEG"},          {8, "Deflate"},
    {32946, "Deflate"}, {32773, "PackBits"}, {32766, "NeXT"},      {32809, "ThunderScan"},
    {34661, "JBIG"},    {34676, "SGI Log"},  {34677, "SGI Log24"}, {34712, "JPEG 2000"},
    {34887, "LERC"},    {34925, "LZMA"},     {50000, "Zstandard"}, {50001, "WebP"},
};

// Called by the decoders through ByteSource when their input runs out. It loads the next piece of
// the strip into c->in and returns false when there is nothing more to give.
bool RefillStrip(ByteSource *src) {
  TiffStripCursor *c = (TiffStripCursor *)src->ctx;
  TiffReader *r = c->reader;
  size_t k = (size_t)std::min<uint64_t>(c->inLeft, c->in.size());
  if (k == 0) return false;
  size_t got = 0;
  // Every refill seeks to the cursor's own position, because the cursors of all planes share r->in
  // and another plane may have moved it since.
  if (r->in.seek((int64_t)c->inPos)) got = r->in.read(c->in.data(), k);
  // A short read sets readFailed, which lets StripFailure tell a truncated file from a strip whose
  // data is too short. Clearing inLeft stops further tries, but the bytes that did arrive are
  // still handed on.
  if (got < k) {
    r->readFailed = true;
    c->inLeft = 0;
  } else {
    c->inLeft -= k;
  }
  c->inPos += got;
  if (r->image.fillOrder == 2) ReverseBits(c->in.data(), got);
  src->p = c->in.data();
  src->end = c->in.data() + got;
  return got > 0;
}

// Horizontal differencing: each sample adds the same sample of the pixel
// before. The common pixel sizes keep their running sums in registers rather
// than reading back what the previous step stored.
template <size_t S>
void UndoDifferencingBy(uint8_t *p, size_t n) {
  // Needs n to be at least S, which UndoDifferencing ensures by returning early for shorter rows.
  // The first pixel is stored as it is and seeds the sums.
  uint8_t sum[S];
  for (size_t k = 0; k < S; k++) sum[k] = p[k];
  size_t i = S;
  // Sums wrap at 256. With S = 3, the bytes 10 20 30, 1 2 255 become 10 20 30, 11 22 29, since 30
  // + 255 = 285 and 285 - 256 = 29.
  for (; i + S <= n; i += S)
    for (size_t k = 0; k < S; k++) p[i + k] = sum[k] = (uint8_t)(sum[k] + p[i + k]);
  // A tail shorter than one pixel still takes the sums of its first samples.
  for (size_t k = 0; i < n; i++, k++) p[i] = (uint8_t)(p[i] + sum[k]);
}

void UndoDifferencing(uint8_t *p, size_t n, size_t step) {
  // A row of one pixel or less holds no differences. The early return also keeps the fixed-size
  // versions from reading S bytes out of a shorter row.
  if (n <= step) return;
  switch (step) {
    case 1: UndoDifferencingBy<1>(p, n); break;
    case 3: UndoDifferencingBy<3>(p, n); break;
    case 4: UndoDifferencingBy<4>(p, n); break;
    default:
      // Must run upwards: p[i - step] has to be the restored value, not the stored difference.
      for (size_t i = step; i < n; i++) p[i] = (uint8_t)(p[i] + p[i - step]);
  }
}

// The distance in bytes between equal samples of neighbouring pixels. This holds because the
// predictor is accepted at 8 bits per sample alone: 3 for interleaved RGB, 1 inside a separate
// plane.
size_t PredictorStep(const TiffReader *r) { return r->form.planar ? 1 : (size_t)r->form.samples; }

// LZW strips up to this size (decoded, and compressed) are decoded whole.
constexpr uint64_t kWholeStripMax = 4u << 20;

// Reads an LZW strip whole and decodes it into c->whole.
int DecodeWholeStrip(TiffReader *r, TiffStripCursor *c, uint32_t strip, size_t stripBytes) {
  const size_t count = r->stripByteCounts[strip];
  try {
    if (c->in.size() < count) c->in.resize(count);
    // The buffer grows and does not shrink, so strips of equal size reuse it. It holds a lead, the
    // decoded bytes and some slack; assign overwrites the lead, hence the fresh
    // LzwStripBufferInit.
    if (c->whole.size() < kLzwStripLead + stripBytes + kLzwStripSlack) {
      c->whole.assign(kLzwStripLead + stripBytes + kLzwStripSlack, 0);
      LzwStripBufferInit(c->whole.data());
    }
    if (!c->table) c->table = std::make_unique<LzwStripTable>();
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  size_t got = 0;
  if (r->in.seek((int64_t)r->stripOffsets[strip])) got = r->in.read(c->in.data(), count);
  // Decoding goes on with the bytes that were read, which may still yield whole rows.
  if (got < count) r->readFailed = true;
  if (r->image.fillOrder == 2) ReverseBits(c->in.data(), got);
  c->wholeStatus =
      LzwDecodeStrip(c->table.get(), c->in.data(), got, c->whole.data(), stripBytes, &c->wholeGot, &c->badCode);
  if (r->image.predictor == 2) {
    uint8_t *row = c->whole.data() + kLzwStripLead;
    // Differences restart at each row, so rows are undone one by one, and only complete ones: with
    // 300-byte rows and 1000 bytes decoded, three rows are restored and the last 100 bytes are
    // left alone.
    for (size_t k = c->wholeGot / r->rowBytes; k > 0; k--, row += r->rowBytes)
      UndoDifferencing(row, r->rowBytes, PredictorStep(r));
  }
  return ZE_OK;
}

// Points the cursor at the start of a strip. Small LZW strips are decoded at once; others get an
// empty byte source and fresh decoder state, and DecodeRow then pulls the rows in order.
int StartStrip(TiffReader *r, TiffStripCursor *c, uint32_t strip) {
  c->reader = r;
  c->strip = strip;
  c->nextRow = 0;
  const uint32_t rps = r->image.rowsPerStrip;
  // Strips are numbered through all planes, so the remainder gives the place within one. With 4
  // strips per plane, strip 6 is the third strip of plane 1 and starts at row 2 * rps.
  const uint32_t first = (strip % r->stripsPerPlane) * rps;
  // The last strip of a plane may be shorter: at height 100 and 32 rows per strip, the fourth
  // starts at row 96 and holds 4 rows.
  const uint64_t stripBytes = (uint64_t)std::min<uint32_t>(rps, (uint32_t)r->image.height - first) * r->rowBytes;
  c->isWhole =
      r->image.compression == kTifLzw && stripBytes <= kWholeStripMax && r->stripByteCounts[strip] <= kWholeStripMax;
  if (c->isWhole) {
    int rc = DecodeWholeStrip(r, c, strip, (size_t)stripBytes);
    // The cursor was marked with this strip above. Taking the mark back makes the next request
    // start over instead of using a buffer that was not filled.
    if (rc != ZE_OK) c->strip = -1;
    return rc;
  }
  try {
    if (c->in.size() < kCodecBufferMax) c->in.resize(kCodecBufferMax);
    if (r->image.compression == kTifLzw && !c->lzw) c->lzw = std::make_unique<LzwDecoder>();
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  c->inPos = r->stripOffsets[strip];
  c->inLeft = r->stripByteCounts[strip];
  // The source starts with no bytes, so the decoder's first demand goes to RefillStrip, which
  // finds its way back through the cursor's address. The cursor must not move in memory while the
  // strip is in use.
  c->src = ByteSource{nullptr, nullptr, c, RefillStrip};
  if (c->lzw) LzwDecodeInit(c->lzw.get());
  // A PackBits run cut off by the end of the previous strip must not carry over into this one.
  c->packBits = PackBitsDecoder();
  return ZE_OK;
}

// Why a strip gave no more rows, after `rows` whole rows and `partial` bytes.
int StripFailure(TiffReader *r, TiffStripCursor *c, int st, size_t rows, size_t partial) {
  // Saved for the messages before the cursor's own number is wiped. As -1 matches no strip, the
  // next read through this cursor begins with StartStrip.
  const long long strip = c->strip;
  c->strip = -1;  // the decoder cannot go on from here
  if (st == kDecodeBadCode) {
    CodecSetError("strip %lld: LZW code %u is neither in the table nor the next free code", strip,
                  c->isWhole ? c->badCode
                  : c->lzw   ? c->lzw->badCode
                             : 0u);
    return ZE_UNSUPPORTED;
  }
  // Both cases return ZE_EOF; readFailed picks the message that names the file rather than the
  // strip's data as what ran out.
  if (r->readFailed) {
    CodecSetError("the file ends inside strip %lld", strip);
  } else {
    CodecSetError("strip %lld ends early: after %llu whole rows, %llu bytes of the next", strip,
                  (unsigned long long)rows, (unsigned long long)partial);
  }
  return ZE_EOF;
}

// The next row of a strip decoded row by row into dest.
int DecodeRow(TiffReader *r, TiffStripCursor *c, uint8_t *dest) {
  size_t got = 0;
  // FetchPlaneRow serves uncompressed rows itself, so what is not LZW here is PackBits. Decoder
  // state lives in the cursor and continues from row to row, which is why rows must be taken in
  // order.
  int st = c->lzw && r->image.compression == kTifLzw ? LzwDecode(c->lzw.get(), &c->src, dest, r->rowBytes, &got)
                                                     : PackBitsDecode(&c->packBits, &c->src, dest, r->rowBytes, &got);
  if (st == kDecodeOk) {
    c->nextRow++;
    return ZE_OK;
  }
  // got holds the bytes of the unfinished row. nextRow was not advanced, so it equals the number
  // of whole rows delivered.
  return StripFailure(r, c, st, c->nextRow, got);
}

// Row `row` of one plane as stored. *out points at it: at dest (rowBytes),
// or inside the buffer of a strip decoded whole, valid until the plane's next
// read.
int FetchPlaneRow(TiffReader *r, int plane, uint32_t row, uint8_t *dest, const uint8_t **out) {
  const TiffImage &im = r->image;
  // All strips of plane 0 come first, then those of plane 1, and so on. With 4 strips of 32 rows
  // per plane, row 70 of plane 2 is in strip 2 * 4 + 2 = 10, at row 6 of that strip.
  const uint32_t strip = (uint32_t)plane * r->stripsPerPlane + row / im.rowsPerStrip;
  const uint32_t inStrip = row % im.rowsPerStrip;
  *out = dest;
  if (im.compression == kTifNone) {
    // Uncompressed rows have fixed places, so they can be read in any order without a cursor. The
    // sum is taken in 64 bits because offsets can reach 4 GB.
    const int64_t pos = (int64_t)r->stripOffsets[strip] + (int64_t)inStrip * (int64_t)r->rowBytes;
    r->in.readAt(pos, dest, r->rowBytes);
    if (r->in.failed) {
      CodecSetError("the file ends inside row %u", row);
      return ZE_EOF;
    }
    if (im.fillOrder == 2) ReverseBits(dest, r->rowBytes);
    return ZE_OK;
  }
  TiffStripCursor *c = &r->cursors[plane];
  // A strip decoded row by row cannot go back, so an earlier row, or the same row again, decodes
  // the strip from its start. Reading such strips from the bottom up therefore costs far more than
  // from the top down. Whole strips have no such limit.
  if (c->strip != (int64_t)strip || (!c->isWhole && c->nextRow > inStrip)) {
    if (int rc = StartStrip(r, c, strip); rc != ZE_OK) return rc;
  }
  if (c->isWhole) {
    // Any row of a whole strip: those it holds entire are ready, the
    // predictor undone.
    const size_t at = (size_t)inStrip * r->rowBytes;
    if (c->wholeGot >= at + r->rowBytes) {
      *out = c->whole.data() + kLzwStripLead + at;
      return ZE_OK;
    }
    // The row is missing or incomplete, so the status kept by DecodeWholeStrip is reported now,
    // with the count of rows and left-over bytes worked out from wholeGot.
    return StripFailure(r, c, c->wholeStatus, c->wholeGot / r->rowBytes, c->wholeGot % r->rowBytes);
  }
  // Skipped rows are decoded into dest and overwritten by the next one. Their predictor need not
  // be undone, because no row depends on the one above it.
  while (c->nextRow < inStrip)
    if (int rc = DecodeRow(r, c, dest); rc != ZE_OK) return rc;
  if (int rc = DecodeRow(r, c, dest); rc != ZE_OK) return rc;
  if (im.predictor == 2) UndoDifferencing(dest, r->rowBytes, PredictorStep(r));
  return ZE_OK;
}

// Row `row` of one plane as stored, into dest (rowBytes).
int ReadPlaneRow(TiffReader *r, int plane, uint32_t row, uint8_t *dest) {
  const uint8_t *p;
  int rc = FetchPlaneRow(r, plane, row, dest, &p);
  // The row is copied when it lies in a whole-strip buffer. TiffReadRows needs this, as its result
  // must be in the caller's memory.
  if (rc == ZE_OK && p != dest) memcpy(dest, p, r->rowBytes);
  return rc;
}

// Samples that carry colour, without alpha or extras; grey and palette images have one.
int ColourSamples(TiffKind k) { return k == kTifRgb ? 3 : k == kTifCmyk ? 4 : 1; }

const char *KindName(TiffKind k) {
  switch (k) {
    case kTifGrey: return "a grey";
    case kTifPalette: return "a palette";
    case kTifRgb: return "an RGB";
    default: return "a CMYK";
  }
}

// Drops the arrays that setup has sized so far and passes rc through. The directory entries and
// r->image stay as they were read.
int SetupFailure(TiffReader *r, int rc) {
  TiffCloseRead(r);
  return rc;
}

}  // namespace

// Returns the header's length, 8, or 0 when it is not a classic TIFF header. bigEndian may be null
// and is written on success alone.
int TiffCheckHeader(const uint8_t *h, size_t n, bool *bigEndian) {
  if (n < 8) return 0;
  bool be;
  if (h[0] == 'I' && h[1] == 'I')
    be = false;
  else if (h[0] == 'M' && h[1] == 'M')
    be = true;
  else
    return 0;
  // The mark 42 is stored in the file's own order: 2A 00 after "II", 00 2A after "MM".
  if (Get16(h + 2, be) != 42) return 0;
  if (bigEndian) *bigEndian = be;
  return 8;
}

const char *TiffCompressionName(unsigned compression) {
  for (const CompressionName &c : kCompressionNames)
    if (c.value == compression) return c.name;
  return "Unknown";
}

bool TiffCompressionSupported(unsigned compression) {
  return compression == kTifNone || compression == kTifLzw || compression == kTifPackBits;
}

// Reads the directory chosen by r->directory (0 is the first), which must be set before the call,
// and fills r->entries and r->image. No rows can be read until TiffSetupRead has accepted the
// result.
int TiffReadHeader(TiffReader *r, const CodecIO &io) {
  TiffCloseRead(r);
  r->entries.clear();
  r->image = TiffImage();
  r->in.init(io);
  r->in.seek(0);
  r->fileSize = r->in.fileSize();
  uint8_t h[8];
  size_t got = r->in.read(h, 8);
  bool be = false;
  if (got < 8 || !TiffCheckHeader(h, 8, &be)) {
    // be was not set by the failed check, so the order is taken from the first letter again. A
    // valid order mark with version 43 is BigTIFF and gets its own message.
    bool order = got >= 4 && ((h[0] == 'I' && h[1] == 'I') || (h[0] == 'M' && h[1] == 'M'));
    if (order && Get16(h + 2, h[0] == 'M') == 43)
      CodecSetError("BigTIFF files are not supported");
    else
      CodecSetError("%s: the file does not start with a TIFF header", kTifNotTifText);
    return ZE_UNSUPPORTED;
  }
  TiffImage &im = r->image;
  im.bigEndian = be;
  uint32_t ifd = Get32(h + 4, be);
  // Later images: their directories follow the chain from the first, each
  // checked before it is followed (a loop ends at the step limit).
  for (int32_t d = 0; d < r->directory && ifd >= 8; d++) {
    // Setting ifd to 0 marks the image as absent; the check after the loop turns that into the
    // error.
    if (d >= kTifMaxDirectories || (r->fileSize >= 0 && (uint64_t)ifd + 2 > (uint64_t)r->fileSize)) {
      ifd = 0;
      break;
    }
    uint8_t c[4];
    r->in.seek(ifd);
    r->in.read(c, 2);
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link to the next. One at
    // offset 8 with 10 entries has its link at 8 + 2 + 120 = 130.
    const uint64_t after = (uint64_t)ifd + 2 + 12ull * Get16(c, be);
    if (!r->in.seek((int64_t)after) || r->in.read(c, 4) < 4) {
      ifd = 0;
      break;
    }
    ifd = Get32(c, be);
  }
  if (r->in.failed || (r->directory > 0 && ifd < 8)) {
    CodecSetError("the file has no image %d", r->directory + 1);
    return ZE_UNSUPPORTED;
  }
  // Offsets below 8 would point into the header. For later images the check above has already
  // caught this, so the case left here is the first directory.
  if (ifd < 8) {
    CodecSetError("the first image directory's offset %u is not valid", ifd);
    return ZE_UNSUPPORTED;
  }
  if (r->fileSize >= 0 && (uint64_t)ifd + 2 > (uint64_t)r->fileSize) {
    CodecSetError("the first image directory (at %u) lies past the end of the file (%lld bytes)", ifd,
                  (long long)r->fileSize);
    return ZE_EOF;
  }
  uint8_t c[2];
  r->in.seek(ifd);
  r->in.read(c, 2);
  const uint32_t n = Get16(c, be);
  if (r->in.failed) {
    CodecSetError("the file ends inside the first image directory");
    return ZE_EOF;
  }
  if (n == 0) {
    CodecSetError("the first image directory has no entries");
    return ZE_UNSUPPORTED;
  }
  if (r->fileSize >= 0 && (uint64_t)ifd + 2 + 12ull * n > (uint64_t)r->fileSize) {
    CodecSetError(
        "the image directory at %u (%u entries) runs past the end of the file "
        "(%lld bytes)",
        ifd, n, (long long)r->fileSize);
    return ZE_EOF;
  }
  // The count is a 16-bit number, so even when the file size is unknown this stays below 800 KB.
  std::vector<uint8_t> raw(12 * (size_t)n);
  r->in.read(raw.data(), raw.size());
  if (r->in.failed) {
    CodecSetError("the file ends inside the first image directory");
    return ZE_EOF;
  }
  r->entries.resize(n);
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t *p = raw.data() + 12 * (size_t)i;
    TiffEntry &e = r->entries[i];
    e.tag = Get16(p, be);
    e.type = Get16(p + 2, be);
    e.count = Get32(p + 4, be);
    // The 4 bytes are kept unconverted, since they hold either the values or an offset, and the
    // type and count decide which.
    memcpy(e.value, p + 8, 4);
  }

  uint32_t width, height, v;
  // Checked apart from TagUint, which would return its default without saying that the tag is
  // missing. A size tag of an unusable type ends up as 0 and is refused below.
  if (!FindEntry(r, kTagImageWidth) || !FindEntry(r, kTagImageLength)) {
    CodecSetError("the image has no %s", FindEntry(r, kTagImageWidth) ? "ImageLength" : "ImageWidth");
    return ZE_UNSUPPORTED;
  }
  if (int rc = TagUint(r, kTagImageWidth, 0, &width); rc != ZE_OK) return rc;
  if (int rc = TagUint(r, kTagImageLength, 0, &height); rc != ZE_OK) return rc;
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) {
    CodecSetError("the image size %u x %u is not valid", width, height);
    return ZE_UNSUPPORTED;
  }
  im.width = (int32_t)width;
  im.height = (int32_t)height;
  if (int rc = TagUint(r, kTagBitsPerSample, 1, &v); rc != ZE_OK) return rc;
  // Capped rather than cut to 16 bits: a stored 65544 would otherwise turn into 8 and pass as a
  // supported depth. The other 16-bit fields do the same.
  im.bitsPerSample = (uint16_t)std::min<uint32_t>(v, 65535);
  if (int rc = TagUint(r, kTagSamplesPerPixel, 1, &v); rc != ZE_OK) return rc;
  im.samplesPerPixel = (uint16_t)std::min<uint32_t>(v, 65535);
  // Without the tag, three or more samples are taken as RGB and fewer as grey with black at zero.
  if (int rc = TagUint(r, kTagPhotometric, im.samplesPerPixel >= 3 ? 2 : 1, &v); rc != ZE_OK) return rc;
  im.photometric = (uint16_t)std::min<uint32_t>(v, 65535);
  if (int rc = TagUint(r, kTagCompression, kTifNone, &v); rc != ZE_OK) return rc;
  im.compression = (uint16_t)std::min<uint32_t>(v, 65535);
  if (int rc = TagUint(r, kTagPredictor, 1, &v); rc != ZE_OK) return rc;
  // The predictor only goes with LZW here, as with other readers.
  im.predictor = im.compression == kTifLzw ? (uint16_t)std::min<uint32_t>(v, 65535) : 1;
  if (int rc = TagUint(r, kTagPlanarConfig, 1, &v); rc != ZE_OK) return rc;
  // With one sample per pixel both layouts are the same, so the tag is ignored and an odd value in
  // it does no harm.
  im.planar = im.samplesPerPixel > 1 ? (uint16_t)std::min<uint32_t>(v, 65535) : 1;
  if (int rc = TagUint(r, kTagOrientation, 1, &v); rc != ZE_OK) return rc;
  im.orientation = v >= 1 && v <= 8 ? (uint16_t)v : 1;
  if (int rc = TagUint(r, kTagFillOrder, 1, &v); rc != ZE_OK) return rc;
  im.fillOrder = v == 2 ? 2 : 1;
  if (int rc = TagUint(r, kTagRowsPerStrip, height, &v); rc != ZE_OK) return rc;
  // Zero or more rows than the image has means one strip. Afterwards the value lies between 1 and
  // height, which the divisions by rowsPerStrip rely on.
  im.rowsPerStrip = v == 0 || v > height ? height : v;
  uint32_t unit;
  if (int rc = TagUint(r, kTagResolutionUnit, 2, &unit); rc != ZE_OK) return rc;
  if (int rc = TagResolution(r, kTagXResolution, unit, &im.xResolution); rc != ZE_OK) return rc;
  if (int rc = TagResolution(r, kTagYResolution, unit, &im.yResolution); rc != ZE_OK) return rc;
  im.bitsPerPixel = (int32_t)std::min<int64_t>((int64_t)im.bitsPerSample * im.samplesPerPixel, INT32_MAX);
  // Comes last because FlagsOf reads the fields set above.
  im.imageFlags = FlagsOf(im);
  return ZE_OK;
}

// Checks the image against what can be decoded, then works out row size, planes and strips, and
// loads the palette. ready is set at the very end, so a failure at any step leaves the read and
// write calls refusing.
int TiffSetupRead(TiffReader *r) {
  TiffImage &im = r->image;
  r->ready = false;
  if (r->entries.empty()) {
    CodecSetError("no image directory has been read");
    return ZE_UNSUPPORTED;
  }
  // What kind of image it is, against the list of what is read.
  if (FindEntry(r, kTagTileWidth) || FindEntry(r, kTagTileOffsets)) {
    CodecSetError("tiled images are not supported");
    return ZE_UNSUPPORTED;
  }
  if (!TiffCompressionSupported(im.compression)) {
    CodecSetError("compression \"%s\" (%u) is not supported", TiffCompressionName(im.compression), im.compression);
    return ZE_UNSUPPORTED;
  }
  const uint32_t spp = im.samplesPerPixel;
  // The limit of 8 is also the size of values here and of the plane pointer arrays in
  // TiffReadPixelRows and TiffWritePixelRows; raising it means enlarging those.
  if (spp < 1 || spp > 8) {
    CodecSetError("%u samples per pixel are not supported", spp);
    return ZE_UNSUPPORTED;
  }
  uint32_t values[8];
  if (const TiffEntry *e = FindEntry(r, kTagSampleFormat); e && e->count) {
    uint32_t n = std::min(e->count, spp);
    if (int rc = EntryInts(r, *e, n, values); rc != ZE_OK) return rc;
    for (uint32_t i = 0; i < n; i++) {
      if (values[i] == 1 || values[i] == 4) continue;  // unsigned, or unspecified
      if (values[i] == 2)
        CodecSetError("signed integer samples are not supported");
      else if (values[i] == 3)
        CodecSetError("floating-point samples are not supported");
      else
        CodecSetError("sample format %u is not supported", values[i]);
      return ZE_UNSUPPORTED;
    }
  }
  const uint32_t bits = im.bitsPerSample;
  // bitsPerSample holds the first value, so the others are compared with it. A single value is
  // taken to stand for all samples.
  if (const TiffEntry *e = FindEntry(r, kTagBitsPerSample); e && e->count > 1) {
    uint32_t n = std::min(e->count, spp);
    if (int rc = EntryInts(r, *e, n, values); rc != ZE_OK) return rc;
    for (uint32_t i = 1; i < n; i++)
      if (values[i] != bits) {
        CodecSetError("samples of different sizes (%u and %u bits) are not supported", bits, values[i]);
        return ZE_UNSUPPORTED;
      }
  }
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
    CodecSetError("%u bits per sample are not supported", bits);
    return ZE_UNSUPPORTED;
  }
  TiffPixelForm f;
  int colour = 1;
  switch (im.photometric) {
    case 0:
    case 1:
    case 4:
      f.kind = kTifGrey;
      f.whiteIsZero = im.photometric == 0;
      break;
    case 2:
      f.kind = kTifRgb;
      colour = 3;
      break;
    case 3: f.kind = kTifPalette; break;
    case 5: {
      f.kind = kTifCmyk;
      colour = 4;
      uint32_t inks;
      if (int rc = TagUint(r, kTagInkSet, 1, &inks); rc != ZE_OK) return rc;
      if (inks != 1) {
        CodecSetError("separated images with inks other than CMYK are not supported");
        return ZE_UNSUPPORTED;
      }
      break;
    }
    case 6: CodecSetError("YCbCr images are not supported"); return ZE_UNSUPPORTED;
    case 8:
    case 9:
    case 10: CodecSetError("CIE L*a*b* images are not supported"); return ZE_UNSUPPORTED;
    default: CodecSetError("photometric interpretation %u is not supported", im.photometric); return ZE_UNSUPPORTED;
  }
  if (spp < (uint32_t)colour) {
    CodecSetError("%s image needs %d samples per pixel; this one has %u", KindName(f.kind), colour, spp);
    return ZE_UNSUPPORTED;
  }
  if (f.kind == kTifPalette && spp != 1) {
    CodecSetError("palette images with %u samples per pixel are not supported", spp);
    return ZE_UNSUPPORTED;
  }
  // Depths below 8 bits are accepted for one sample per pixel alone, so samples of different kinds
  // do not share a byte.
  if (bits != 8 && spp != 1) {
    CodecSetError("%u bits per sample are not supported for %s image with %u samples per pixel", bits, KindName(f.kind),
                  spp);
    return ZE_UNSUPPORTED;
  }
  if (im.planar != 1 && im.planar != 2) {
    CodecSetError("planar configuration %u is not valid", im.planar);
    return ZE_UNSUPPORTED;
  }
  if (im.predictor != 1) {
    if (im.predictor == 3) {
      CodecSetError("the floating-point predictor is not supported");
      return ZE_UNSUPPORTED;
    }
    if (im.predictor != 2) {
      CodecSetError("predictor %u is not supported", im.predictor);
      return ZE_UNSUPPORTED;
    }
    if (bits != 8) {
      CodecSetError("the horizontal predictor is not supported at %u bits per sample", bits);
      return ZE_UNSUPPORTED;
    }
  }
  if (!DimensionsOk(im.width, im.height)) {
    CodecSetError("the image is %d x %d pixels; at most %d x %d are read", im.width, im.height, kMaxCodecWidth,
                  kMaxCodecHeight);
    return ZE_UNSUPPORTED;
  }
  f.bits = (int)bits;
  f.samples = (int)spp;
  f.planar = im.planar == 2;
  // The first sample after the colours counts as alpha; further ones are ignored when reading
  // pixels.
  f.alpha = spp > (uint32_t)colour;
  // A pointer into the reader. The palette itself is filled at the end of this function, and
  // r->form sees it through this pointer, so the reader must stay where it is.
  f.palette = r->palette;
  if (!RowBytes(im.width, (int64_t)bits * (f.planar ? 1 : spp), &r->rowBytes)) {
    CodecSetError("the rows are too long");
    return ZE_UNSUPPORTED;
  }
  r->form = f;
  r->planes = f.planar ? (int)spp : 1;
  // Planes needed to build pixels. Planar RGB with 5 samples has 5 planes but uses 4: three
  // colours and the alpha. TiffReadRows can still reach the fifth.
  r->usedPlanes = f.planar ? std::min((int)spp, colour + (f.alpha ? 1 : 0)) : 1;

  // Strips: the count the size asks for, each inside the file.
  const uint32_t rps = im.rowsPerStrip;
  // Rounded up, so a short last strip counts: (100 + 32 - 1) / 32 = 4.
  r->stripsPerPlane = (uint32_t)(((uint64_t)im.height + rps - 1) / rps);
  const uint64_t needed = (uint64_t)r->stripsPerPlane * (uint64_t)r->planes;
  const TiffEntry *offs = FindEntry(r, kTagStripOffsets);
  if (!offs) {
    CodecSetError("the image has no StripOffsets");
    return ZE_UNSUPPORTED;
  }
  // More entries than needed are accepted and the surplus is not read.
  if (offs->count < needed) {
    CodecSetError("the image has %u strips where %llu are needed", offs->count, (unsigned long long)needed);
    return ZE_UNSUPPORTED;
  }
  const bool compressed = im.compression != kTifNone;
  const TiffEntry *counts = FindEntry(r, kTagStripByteCounts);
  if (compressed && counts && counts->count < needed) {
    CodecSetError("the image has %u strip byte counts where %llu are needed", counts->count,
                  (unsigned long long)needed);
    return ZE_UNSUPPORTED;
  }
  // A missing byte count can be made up for when there is one strip and the file size is known, as
  // the strip then runs to the end of the file. Uncompressed images need no counts at all, since
  // theirs follow from the row size.
  if (compressed && !counts && (needed != 1 || r->fileSize < 0)) {
    CodecSetError("the image has no StripByteCounts");
    return ZE_UNSUPPORTED;
  }
  if (int rc = EntryFits(r, *offs, (uint32_t)needed); rc != ZE_OK) return rc;
  if (compressed && counts)
    if (int rc = EntryFits(r, *counts, (uint32_t)needed); rc != ZE_OK) return rc;
  try {
    r->stripOffsets.resize((size_t)needed);
    r->stripByteCounts.resize((size_t)needed);
    r->planeRows.resize((size_t)r->usedPlanes * r->rowBytes);
    r->scratch.resize((size_t)im.width);
    // One cursor for each stored plane, not just the used ones, because TiffReadRows accepts any
    // plane. Separate cursors let planes be read in turn without restarting strips.
    if (compressed) r->cursors.resize((size_t)r->planes);
  } catch (const std::bad_alloc &) {
    return SetupFailure(r, ZE_NOMEM);
  }
  // The arrays were sized only after their place in the file was checked, so
  // a count from the file never sizes more than the file holds.
  if (int rc = EntryInts(r, *offs, (uint32_t)needed, r->stripOffsets.data()); rc != ZE_OK) return SetupFailure(r, rc);
  if (compressed) {
    if (counts) {
      if (int rc = EntryInts(r, *counts, (uint32_t)needed, r->stripByteCounts.data()); rc != ZE_OK)
        return SetupFailure(r, rc);
    } else {
      // One strip without a byte count runs to the end of the file.
      r->stripByteCounts[0] =
          (uint32_t)std::min<int64_t>(std::max<int64_t>(r->fileSize - (int64_t)r->stripOffsets[0], 0), UINT32_MAX);
    }
  }
  for (uint64_t s = 0; s < needed; s++) {
    uint64_t bytes;
    if (compressed) {
      bytes = r->stripByteCounts[s];
    } else {
      const uint64_t first = (s % r->stripsPerPlane) * rps;
      const uint64_t rows = std::min<uint64_t>(rps, (uint64_t)im.height - first);
      bytes = rows * r->rowBytes;
      // Any counts stored in the file are replaced by the computed size for uncompressed strips.
      r->stripByteCounts[s] = (uint32_t)std::min<uint64_t>(bytes, UINT32_MAX);
    }
    // Checked for each strip in 64 bits, so an offset near 4 GB plus the length cannot wrap around
    // and appear to fit.
    if (r->fileSize >= 0 && (uint64_t)r->stripOffsets[s] + bytes > (uint64_t)r->fileSize) {
      CodecSetError("strip %llu (%llu bytes at %u) runs past the end of the file (%lld bytes)", (unsigned long long)s,
                    (unsigned long long)bytes, r->stripOffsets[s], (long long)r->fileSize);
      return SetupFailure(r, ZE_EOF);
    }
  }

  if (f.kind == kTifPalette) {
    const TiffEntry *e = FindEntry(r, kTagColorMap);
    // 4 bits give 16 entries and 48 values. Palette images have one sample of at most 8 bits by
    // now, so 3 * 256 values are enough for map.
    const uint32_t entries = 1u << bits;
    if (!e || e->type != kTifShort || e->count < 3 * entries) {
      CodecSetError("the palette image has no ColorMap of %u entries", entries);
      return SetupFailure(r, ZE_UNSUPPORTED);
    }
    uint32_t map[3 * 256];
    if (int rc = EntryInts(r, *e, 3 * entries, map); rc != ZE_OK) return SetupFailure(r, rc);
    // Maps are 16-bit; some old writers stored 8-bit values, known when no
    // value reaches 256.
    const bool eightBit = std::all_of(map, map + 3 * entries, [](uint32_t m) { return m < 256; });
    memset(r->palette, 0, sizeof r->palette);
    for (uint32_t i = 0; i < entries; i++) {
      for (int ch = 0; ch < 3; ch++) {
        // The map stores all reds, then all greens, then all blues, while the palette takes blue,
        // green, red and a zero byte per entry. With 16 entries, colour 5 comes from map[5],
        // map[21] and map[37] and goes to palette[22], [21] and [20].
        uint32_t m = map[ch * entries + i];
        r->palette[i * 4 + 2 - ch] = (uint8_t)(eightBit ? m : m >> 8);
      }
    }
  }
  r->readFailed = false;
  r->ready = true;
  return ZE_OK;
}

// Walks the chain with a reader of its own, so no open TiffReader is disturbed. Returns 0 when the
// header is not TIFF.
int TiffCountDirectories(const CodecIO &io) {
  CodecReader in;
  in.init(io, 512);
  uint8_t h[8];
  bool be = false;
  if (in.read(h, 8) < 8 || !TiffCheckHeader(h, 8, &be)) return 0;
  const int64_t size = in.fileSize();
  uint32_t ifd = Get32(h + 4, be);
  int n = 0;
  // The step limit also ends a chain that loops back on itself; such a file reports
  // kTifMaxDirectories images.
  while (ifd >= 8 && n < kTifMaxDirectories && (size < 0 || (uint64_t)ifd + 2 <= (uint64_t)size)) {
    uint8_t c[4];
    in.seek(ifd);
    in.read(c, 2);
    const uint64_t after = (uint64_t)ifd + 2 + 12ull * Get16(c, be);
    if (in.failed || !in.seek((int64_t)after) || in.read(c, 4) < 4) {
      n++;  // a last directory without its link still holds an image
      break;
    }
    n++;
    ifd = Get32(c, be);
  }
  return n;
}

int TiffOpenRead(TiffReader *r, const CodecIO &io) {
  int rc = TiffReadHeader(r, io);
  if (rc == ZE_OK) rc = TiffSetupRead(r);
  return rc;
}

// Ends reading but keeps the entries, the image description and the chosen directory.
// TiffReadHeader relies on this: it calls here first and still finds r->directory set.
void TiffCloseRead(TiffReader *r) {
  r->ready = false;
  r->stripOffsets = {};
  r->stripByteCounts = {};
  r->cursors.clear();
  r->cursors.shrink_to_fit();
  r->planeRows = {};
  r->scratch = {};
  r->in.buf = {};
  // The positions go back to 0 together with the emptied buffer, as they would otherwise describe
  // bytes it no longer holds.
  r->in.have = r->in.at = 0;
}

// Copies all values of a tag into dest in host order and returns the bytes written. It returns 0
// when the tag is missing or empty, its type is unknown, the values do not fit room, or they
// cannot be read; it does not deliver a part.
size_t TiffGetTag(TiffReader *r, uint16_t tag, void *dest, size_t room) {
  const TiffEntry *e = FindEntry(r, tag);
  const size_t size = e ? TypeSize(e->type) : 0;
  if (!size) return 0;
  const bool be = r->image.bigEndian;
  // A single SHORT is widened when the caller offers 4 bytes, so one uint32_t serves for tags that
  // files store as either SHORT or LONG.
  if (e->type == kTifShort && e->count == 1 && room == 4) {
    uint32_t v = Get16(e->value, be);
    memcpy(dest, &v, 4);
    return 4;
  }
  const uint64_t total = (uint64_t)e->count * size;
  if (total > room || total == 0) return 0;
  uint8_t *out = (uint8_t *)dest;
  if (EntryData(r, *e, e->count, out) != ZE_OK) return 0;
  // Into host order, element by element (a rational is two LONGs).
  const size_t unit = size == 8 && e->type != 12 ? 4 : size;
  for (size_t i = 0; i + unit <= total; i += unit) {
    if (unit == 2) {
      uint16_t v = Get16(out + i, be);
      memcpy(out + i, &v, 2);
    } else if (unit == 4) {
      uint32_t v = Get32(out + i, be);
      memcpy(out + i, &v, 4);
    } else if (unit == 8) {
      uint64_t v = be ? (uint64_t)Get32(out + i, true) << 32 | Get32(out + i + 4, true)
                      : (uint64_t)Get32(out + i + 4, false) << 32 | Get32(out + i, false);
      memcpy(out + i, &v, 8);
    }
  }
  return (size_t)total;
}

// Rows as stored, without colour conversion, for any plane of the file. Success returns count
// rather than ZE_OK, so a request for no rows returns 0.
int TiffReadRows(TiffReader *r, int plane, int32_t firstRow, int32_t count, uint8_t *dest, size_t room) {
  size_t need;
  if (!r->ready || plane < 0 || plane >= r->planes || firstRow < 0 || count < 0 ||
      (int64_t)firstRow + count > r->image.height || !CheckedMul((size_t)count, r->rowBytes, &need) || need > room) {
    CodecSetError("rows %d to %d of plane %d cannot be read here", firstRow, firstRow + count - 1, plane);
    return ZE_UNSUPPORTED;
  }
  for (int32_t i = 0; i < count; i++)
    if (int rc = ReadPlaneRow(r, plane, (uint32_t)(firstRow + i), dest + (size_t)i * r->rowBytes); rc != ZE_OK)
      return rc;
  return count;
}

// Rows converted to outBytes per pixel and packed without padding: width 100 at 3 bytes takes 300
// bytes a row. There is no room argument, so the caller must provide count times that size.
int TiffReadPixelRows(TiffReader *r, int32_t firstRow, int32_t count, uint8_t *dest, int outBytes) {
  if (!r->ready || firstRow < 0 || count < 0 || (int64_t)firstRow + count > r->image.height ||
      (outBytes != 1 && outBytes != 3 && outBytes != 4 && outBytes != 5)) {
    CodecSetError("rows %d to %d at %d bytes per pixel cannot be read here", firstRow, firstRow + count - 1, outBytes);
    return ZE_UNSUPPORTED;
  }
  const uint8_t *planes[8];
  const size_t outRow = (size_t)r->image.width * (size_t)outBytes;
  for (int32_t i = 0; i < count; i++) {
    // All planes of a row are fetched before it is converted. The pointers stay valid meanwhile,
    // because each plane has its own part of planeRows and its own cursor.
    for (int p = 0; p < r->usedPlanes; p++)
      if (int rc =
              FetchPlaneRow(r, p, (uint32_t)(firstRow + i), r->planeRows.data() + (size_t)p * r->rowBytes, &planes[p]);
          rc != ZE_OK)
        return rc;
    TiffConvertRow(r->form, planes, r->image.width, dest + (size_t)i * outRow, outBytes, r->scratch.data());
  }
  return count;
}

int TiffWritePixelRows(TiffReader *r, int32_t firstRow, int32_t count, const uint8_t *pixels, int inBytes) {
  const TiffImage &im = r->image;
  if (!r->ready || firstRow < 0 || count < 0 || (int64_t)firstRow + count > im.height ||
      (inBytes != 1 && inBytes != 3 && inBytes != 4 && inBytes != 5)) {
    CodecSetError("rows %d to %d cannot be written here", firstRow, firstRow + count - 1);
    return ZE_UNSUPPORTED;
  }
  // Writing in place needs each row to keep its exact size and position, which compressed data
  // cannot promise. The callbacks are tested too, as a source opened for reading may have no
  // write.
  if (im.compression != kTifNone || im.fillOrder != 1 || r->form.bits != 8 || r->form.kind == kTifPalette ||
      !r->in.io.write || !r->in.io.seek) {
    CodecSetError("this file's rows cannot be written in place");
    return ZE_UNSUPPORTED;
  }
  const CodecIO &io = r->in.io;
  uint8_t *planes[8];
  for (int p = 0; p < r->usedPlanes; p++) planes[p] = r->planeRows.data() + (size_t)p * r->rowBytes;
  const size_t inRow = (size_t)im.width * (size_t)inBytes;
  int rc = ZE_OK;
  for (int32_t i = 0; i < count && rc == ZE_OK; i++) {
    const uint32_t row = (uint32_t)(firstRow + i);
    // Samples the program does not hold (beyond the alpha) stay as the file has them.
    if (!r->form.planar && r->form.samples > ColourSamples(r->form.kind) + 1) {
      if ((rc = ReadPlaneRow(r, 0, row, planes[0])) != ZE_OK) break;
    }
    TiffPackRow(r->form, pixels + (size_t)i * inRow, inBytes, im.width, planes);
    for (int p = 0; p < r->usedPlanes && rc == ZE_OK; p++) {
      const uint32_t strip = (uint32_t)p * r->stripsPerPlane + row / im.rowsPerStrip;
      const int64_t pos = (int64_t)r->stripOffsets[strip] + (int64_t)(row % im.rowsPerStrip) * (int64_t)r->rowBytes;
      // Goes straight to the callbacks and past the reader's buffer, which is why the reader is
      // set up again at the end.
      if (io.seek(io.ctx, pos) != 0 || io.write(io.ctx, planes[p], r->rowBytes) != r->rowBytes) {
        CodecSetError("writing row %u in place failed", row);
        // Stops both loops. Rows written before the failure, and earlier planes of this row, stay
        // changed in the file.
        rc = ZE_SYSTEM;
      }
    }
  }
  // What the reader buffered may be stale now.
  r->in.init(io);
  // Returns ZE_OK on success, unlike the two read functions, which return the row count.
  return rc;
}
