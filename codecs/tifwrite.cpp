// TIFF writing: "II" files, chunky, uncompressed, PackBits or LZW, strips
// written as rows arrive, and the directory with its tag data written last,
// once every strip's place and size is known.
#include "codecs/tifcodec.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// Pairs a tag number with its TIFF field type. TypeOf searches the table from the front, so the
// order of the entries does not matter.
struct TagType {
  uint16_t tag, type;
};
// The field type of each tag the writer knows; other tags are refused.
constexpr TagType kTagTypes[] = {
    {254, kTifLong},  {255, kTifShort},    {256, kTifLong},     {257, kTifLong},     {258, kTifShort},
    {259, kTifShort}, {262, kTifShort},    {263, kTifShort},    {264, kTifShort},    {265, kTifShort},
    {266, kTifShort}, {269, kTifAscii},    {270, kTifAscii},    {271, kTifAscii},    {272, kTifAscii},
    {273, kTifLong},  {274, kTifShort},    {277, kTifShort},    {278, kTifLong},     {279, kTifLong},
    {280, kTifShort}, {281, kTifShort},    {282, kTifRational}, {283, kTifRational}, {284, kTifShort},
    {285, kTifAscii}, {286, kTifRational}, {287, kTifRational}, {288, kTifLong},     {289, kTifLong},
    {290, kTifShort}, {291, kTifShort},    {292, kTifLong},     {293, kTifLong},     {296, kTifShort},
    {297, kTifShort}, {301, kTifShort},    {305, kTifAscii},    {306, kTifAscii},    {315, kTifAscii},
    {316, kTifAscii}, {317, kTifShort},    {320, kTifShort},    {338, kTifShort},
};
// Tags the writer sets from the parameters, or that would contradict them.
constexpr uint16_t kOwnTags[] = {254, 255, 256, 257, 258, 259, 262, 266, 273, 274, 277, 278,
                                 279, 282, 283, 284, 288, 289, 292, 293, 296, 317, 320, 338};

// Returns 0 for a tag outside the table, which TiffSetTag takes as a refusal. AddValue passes the
// result on unchecked, so a tag given to it must have an entry.
uint16_t TypeOf(uint16_t tag) {
  for (const TagType &t : kTagTypes)
    if (t.tag == tag) return t.type;
  return 0;
}

// Bytes of one value in the file. ASCII and the unknown type 0 both give 1, so TiffSetTag can
// divide by the result before it has checked the type.
size_t SizeOf(uint16_t type) { return type == kTifShort ? 2 : type == kTifLong ? 4 : type == kTifRational ? 8 : 1; }

// Low byte first whatever the host's order, to match the "II" mark in the header. Bits above the
// sixteenth are dropped.
void Put16(std::vector<uint8_t> *d, uint32_t v) {
  d->push_back((uint8_t)v);
  d->push_back((uint8_t)(v >> 8));
}
// Low byte first as well: 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t> *d, uint32_t v) {
  for (int i = 0; i < 4; i++) d->push_back((uint8_t)(v >> 8 * i));
}

// Adds or replaces a tag; values are host numbers of the tag's type
// (rationals as numerator, denominator pairs; ASCII as bytes).
void AddTag(TiffWriter *w, uint16_t tag, uint16_t type, const uint32_t *values, uint32_t count,
            const char *text = nullptr) {
  // The data is kept in file byte order, ready to be copied out, while count stays a number of
  // values: one rational has count 1 and 8 bytes of data.
  TiffTagOut t{tag, type, count, {}};
  if (type == kTifAscii) {
    t.data.assign(text, text + count);
  } else {
    const uint32_t n = type == kTifRational ? 2 * count : count;
    for (uint32_t i = 0; i < n; i++) type == kTifShort ? Put16(&t.data, values[i]) : Put32(&t.data, values[i]);
  }
  // Keeps the tags in ascending order, which TIFF requires of a directory. TiffFinishWrite writes
  // them in the order found here and does no sorting.
  auto at =
      std::lower_bound(w->tags.begin(), w->tags.end(), tag, [](const TiffTagOut &a, uint16_t b) { return a.tag < b; });
  if (at != w->tags.end() && at->tag == tag)
    *at = std::move(t);
  else
    w->tags.insert(at, std::move(t));
}

void AddValue(TiffWriter *w, uint16_t tag, uint32_t value) { AddTag(w, tag, TypeOf(tag), &value, 1); }

// TIFF wants values and directories on even offsets. At an odd position one zero byte is added, so
// 1001 becomes 1002.
void Align(CodecWriter *out) {
  if (out->tell() & 1) out->u8(0);
}

// Makes the failure stick: with failed set, later rows and TiffFinishWrite return ZE_SYSTEM at
// once.
int WriteFailed(TiffWriter *w) {
  w->failed = true;
  CodecSetError("writing the file failed");
  return ZE_SYSTEM;
}

// Takes one row already in the file's layout, rowBytes long, and opens or closes a strip around it
// as the row count demands. With 10 rows and 4 per strip, strips open before rows 0, 4 and 8 and
// close after 4, 8 and 10 rows.
int WriteFileRow(TiffWriter *w, const uint8_t *row) {
  if (w->failed) return ZE_SYSTEM;
  // A surplus row is refused without setting failed, so an image that already has its full height
  // can still be finished.
  if (w->rowsWritten >= (uint32_t)w->p.height) {
    CodecSetError("more rows than the image's %d were given", w->p.height);
    return ZE_UNSUPPORTED;
  }
  CodecWriter &out = w->out;
  uint8_t *packed = w->packed.data();
  if (w->rowsWritten % w->rowsPerStrip == 0) {
    const int64_t at = out.tell();
    // Strip offsets are 32-bit fields, so the position must be checked before it is narrowed.
    if (at > (int64_t)UINT32_MAX) {
      CodecSetError("a TIFF file cannot grow past 4 GB");
      w->failed = true;
      return ZE_UNSUPPORTED;
    }
    w->stripOffsets.push_back((uint32_t)at);
    // Each encoder call writes from the start of packed again, so its output must go to the file
    // before the next call.
    if (w->lzw) out.write(packed, (size_t)(LzwEncodeBegin(w->lzw.get(), packed) - packed));
  }
  switch (w->p.compression) {
    // Each row is packed on its own, so no run crosses a row boundary, as TIFF requires of
    // PackBits.
    case kTifPackBits: out.write(packed, PackBitsEncodeRow(row, w->rowBytes, packed)); break;
    // The LZW string and the unwritten bits stay in the encoder between rows, so the bytes written
    // here need not hold the whole row until LzwEncodeEnd flushes the rest.
    case kTifLzw: out.write(packed, (size_t)(LzwEncodeBytes(w->lzw.get(), row, w->rowBytes, packed) - packed)); break;
    default: out.write(row, w->rowBytes); break;
  }
  w->rowsWritten++;
  // Tested after the row is counted. The second condition closes a last strip that has fewer than
  // rowsPerStrip rows.
  if (w->rowsWritten % w->rowsPerStrip == 0 || w->rowsWritten == (uint32_t)w->p.height) {
    // The End code and last bits must go out before the position is read, or the strip's byte
    // count would miss them.
    if (w->lzw) out.write(packed, (size_t)(LzwEncodeEnd(w->lzw.get(), packed) - packed));
    const int64_t end = out.tell();
    if (end > (int64_t)UINT32_MAX) {
      CodecSetError("a TIFF file cannot grow past 4 GB");
      w->failed = true;
      return ZE_UNSUPPORTED;
    }
    w->stripByteCounts.push_back((uint32_t)(end - w->stripOffsets.back()));
  }
  return out.failed ? WriteFailed(w) : ZE_OK;
}

}  // namespace

uint16_t TiffSaveCompression(int bitsPerPixel, bool compressed) {
  if (!compressed) return kTifNone;
  return bitsPerPixel <= 8 ? kTifPackBits : kTifLzw;
}

// Compressed images get one row per strip. Plain ones get as many rows as fit in kCodecBufferMax,
// at least one and at most the height. The early return also rules out a division by zero and a
// clamp whose upper bound is below its lower one.
uint32_t TiffSaveRowsPerStrip(size_t rowBytes, int32_t height, uint16_t compression) {
  if (compression != kTifNone || rowBytes == 0 || rowBytes > kCodecBufferMax || height < 1) return 1;
  return (uint32_t)std::clamp<size_t>(kCodecBufferMax / rowBytes, 1, (size_t)height);
}

// Checks the parameters, sizes the buffers, writes the 8-byte header and collects the tags in
// memory. Rows and TiffSetTag calls may then follow in any order, but both must come before
// TiffFinishWrite, which writes the directory.
int TiffCreateWrite(TiffWriter *w, const CodecIO &io, const TiffWriteParams &p) {
  *w = TiffWriter();
  w->p = p;
  if (!DimensionsOk(p.width, p.height)) {
    CodecSetError("an image of %d x %d pixels cannot be written", p.width, p.height);
    return ZE_UNSUPPORTED;
  }
  if (p.callerBytes != 1 && p.callerBytes != 3 && p.callerBytes != 4 && p.callerBytes != 5) {
    CodecSetError("rows of %d bytes per pixel cannot be written", p.callerBytes);
    return ZE_UNSUPPORTED;
  }
  if (p.compression != kTifNone && p.compression != kTifLzw && p.compression != kTifPackBits) {
    CodecSetError("compression \"%s\" (%u) is not written", TiffCompressionName(p.compression), p.compression);
    return ZE_UNSUPPORTED;
  }
  TiffPixelForm &f = w->form;
  // Photometric values of the TIFF standard: 1 is grey with 0 as black, 2 is RGB and 5 is
  // separated inks, here CMYK.
  uint32_t photometric = 1;
  switch (p.bitsPerPixel) {
    case 1:
    case 2:
    case 4:
    case 8:
      f.kind = kTifGrey;
      f.bits = p.bitsPerPixel;
      f.samples = 1;
      break;
    case 16:
    case 24:
      // A 16-bit image has 5 bits per colour: it is written as three 8-bit samples.
      f.kind = kTifRgb;
      f.samples = 3;
      photometric = 2;
      break;
    // The same depth has two meanings: four inks without alpha, or RGB with alpha as the fourth
    // sample.
    case 32:
      f.kind = p.cmyk ? kTifCmyk : kTifRgb;
      f.samples = 4;
      f.alpha = !p.cmyk;
      photometric = p.cmyk ? 5 : 2;
      break;
    case 40:
      f.kind = kTifCmyk;
      f.samples = 5;
      f.alpha = true;
      photometric = 5;
      break;
    // Zero samples marks a depth that cannot be written; the test after the switch turns it into
    // an error.
    default: f.samples = 0; break;
  }
  // Also refuses a CMYK request at a depth that gave a grey or RGB form, such as 24 bits.
  if (f.samples == 0 || (p.cmyk && f.kind != kTifCmyk)) {
    CodecSetError("%s images of %d bits per pixel are not written", p.cmyk ? "CMYK" : "RGB", p.bitsPerPixel);
    return ZE_UNSUPPORTED;
  }
  // The row size follows the file's form, not p.bitsPerPixel: a 16-bit image counts 3 samples of 8
  // bits, 24 bits per pixel.
  RowBytes(p.width, (int64_t)f.bits * f.samples, &w->rowBytes);
  w->rowsPerStrip = p.rowsPerStrip ? std::min(p.rowsPerStrip, (uint32_t)p.height)
                                   : TiffSaveRowsPerStrip(w->rowBytes, p.height, p.compression);
  // Rounds up, so a short last strip counts: 10 rows at 4 per strip give (10 + 3) / 4 = 3. The sum
  // is done in 64 bits so that it cannot wrap.
  w->stripCount = (uint32_t)(((uint64_t)p.height + w->rowsPerStrip - 1) / w->rowsPerStrip);
  size_t packedBytes = 16;
  if (p.compression == kTifLzw) packedBytes += LzwEncodeBound(w->rowBytes);
  if (p.compression == kTifPackBits) packedBytes += PackBitsBound(w->rowBytes);
  // Memory is taken before the first byte is written, so running out leaves the output untouched.
  // With room reserved for stripCount entries, the strip lists do not grow while rows arrive.
  try {
    w->stripOffsets.reserve(w->stripCount);
    w->stripByteCounts.reserve(w->stripCount);
    w->fileRow.resize(w->rowBytes);
    w->packed.resize(packedBytes);
    // Made for LZW alone; WriteFileRow tests this pointer to decide whether a strip needs its
    // begin and end codes.
    if (p.compression == kTifLzw) w->lzw = std::make_unique<LzwEncoder>();
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }

  w->out.init(io);
  w->out.write("II", 2);
  w->out.le16(42);
  w->out.le32(0);  // the directory's offset, set when it is written

  AddValue(w, kTagNewSubfileType, 0);
  AddValue(w, kTagImageWidth, (uint32_t)p.width);
  AddValue(w, kTagImageLength, (uint32_t)p.height);
  uint32_t bits[8];
  // BitsPerSample holds one value per sample, all equal here. The forms above have at most 5
  // samples, so 8 places suffice.
  std::fill(bits, bits + 8, (uint32_t)f.bits);
  AddTag(w, kTagBitsPerSample, kTifShort, bits, (uint32_t)f.samples);
  AddValue(w, kTagCompression, p.compression);
  AddValue(w, kTagPhotometric, photometric);
  // Rows stored bottom first, or mirrored, are said so; top-left is the default.
  const uint32_t orientation = p.topFirst ? (p.rightToLeft ? 2 : 1) : (p.rightToLeft ? 3 : 4);
  if (orientation != 1) AddValue(w, kTagOrientation, orientation);
  AddValue(w, kTagSamplesPerPixel, (uint32_t)f.samples);
  AddValue(w, kTagRowsPerStrip, w->rowsPerStrip);
  // Resolution is left out unless both values are positive. Each is written as a whole number over
  // 1, and unit 2 means per inch.
  if (p.xResolution > 0 && p.yResolution > 0) {
    uint32_t x[2] = {(uint32_t)p.xResolution, 1}, y[2] = {(uint32_t)p.yResolution, 1};
    AddTag(w, kTagXResolution, kTifRational, x, 1);
    AddTag(w, kTagYResolution, kTifRational, y, 1);
    AddValue(w, kTagResolutionUnit, 2);
  }
  if (f.samples > 1) AddValue(w, kTagPlanarConfig, 1);
  // Without ExtraSamples a fourth sample of an RGB file (or a fifth of CMYK)
  // is unaccounted for: 2 marks it as unassociated alpha.
  if (f.alpha) AddValue(w, kTagExtraSamples, 2);
  if (w->out.failed) return WriteFailed(w);
  return ZE_OK;
}

// Takes the caller's values in host byte order and adds the tag, or replaces one set earlier. Tags
// outside the type table or listed in kOwnTags are refused, as is data that is empty, over 65536
// bytes or not a whole number of values: 6 bytes make three shorts, 5 bytes are an error.
int TiffSetTag(TiffWriter *w, uint16_t tag, const void *data, size_t byteCount) {
  const uint16_t type = TypeOf(tag);
  const size_t size = SizeOf(type);
  if (!type || std::find(std::begin(kOwnTags), std::end(kOwnTags), tag) != std::end(kOwnTags) || byteCount == 0 ||
      byteCount % size != 0 || byteCount > 65536) {
    CodecSetError("tag %u cannot be set", tag);
    return ZE_UNSUPPORTED;
  }
  const uint8_t *d = (const uint8_t *)data;
  if (type == kTifAscii) {
    std::string text((const char *)d, byteCount);
    // TIFF text ends in a zero byte that its count includes, so "abc" given as 3 bytes is stored
    // with count 4.
    if (text.back() != 0) text.push_back(0);
    AddTag(w, tag, type, nullptr, (uint32_t)text.size(), text.data());
    return ZE_OK;
  }
  const uint32_t count = (uint32_t)(byteCount / size);
  std::vector<uint32_t> values;
  // A rational is read as two 4-byte numbers: 16 bytes give four entries in values but a count of
  // 2, the pairing AddTag expects.
  for (size_t i = 0; i < byteCount; i += type == kTifShort ? 2 : 4) {
    if (type == kTifShort) {
      uint16_t v;
      // Copied out bytewise because the caller's data need not be aligned.
      memcpy(&v, d + i, 2);
      values.push_back(v);
    } else {
      uint32_t v;
      memcpy(&v, d + i, 4);
      values.push_back(v);
    }
  }
  AddTag(w, tag, type, values.data(), count);
  return ZE_OK;
}

// Rows must already be in the file's layout, rowBytes each with no gap between them. The first
// failure stops the loop; rows before it stay written.
int TiffWriteRows(TiffWriter *w, const uint8_t *rows, int32_t count) {
  for (int32_t i = 0; i < count; i++)
    if (int rc = WriteFileRow(w, rows + (size_t)i * w->rowBytes); rc != ZE_OK) return rc;
  return ZE_OK;
}

// Converts the caller's pixels row by row into fileRow, which is reused, then writes that. Input
// rows follow each other without padding: 100 pixels of 3 bytes take 300 bytes.
int TiffWritePixelRows(TiffWriter *w, const uint8_t *pixels, int32_t count) {
  const size_t inRow = (size_t)w->p.width * (size_t)w->p.callerBytes;
  uint8_t *planes[1] = {w->fileRow.data()};
  for (int32_t i = 0; i < count; i++) {
    TiffPackRow(w->form, pixels + (size_t)i * inRow, w->p.callerBytes, w->p.width, planes);
    if (int rc = WriteFileRow(w, w->fileRow.data()); rc != ZE_OK) return rc;
  }
  return ZE_OK;
}

// Adds the strip tags, then writes the long tag values, the directory and, last, the directory's
// offset in the header. The values must precede the directory because its entries hold their
// offsets.
int TiffFinishWrite(TiffWriter *w) {
  if (w->failed) return ZE_SYSTEM;
  if (w->rowsWritten != (uint32_t)w->p.height) {
    CodecSetError("only %u of the image's %d rows were written", w->rowsWritten, w->p.height);
    return ZE_EOF;
  }
  AddTag(w, kTagStripOffsets, kTifLong, w->stripOffsets.data(), w->stripCount);
  AddTag(w, kTagStripByteCounts, kTifLong, w->stripByteCounts.data(), w->stripCount);
  CodecWriter &out = w->out;
  // Values longer than four bytes go before the directory, on even offsets.
  std::vector<uint32_t> where(w->tags.size(), 0);
  for (size_t i = 0; i < w->tags.size(); i++) {
    // Data of up to four bytes is stored in the directory entry itself, so its place stays 0 and
    // is not used.
    if (w->tags[i].data.size() <= 4) continue;
    Align(&out);
    where[i] = (uint32_t)out.tell();
    out.write(w->tags[i].data.data(), w->tags[i].data.size());
  }
  Align(&out);
  const int64_t ifd = out.tell();
  // The directory takes 2 bytes for the entry count, 12 per entry and 4 for the next directory's
  // offset: 15 tags need 6 + 180 = 186 bytes.
  if (ifd + 6 + 12 * (int64_t)w->tags.size() > (int64_t)UINT32_MAX) {
    CodecSetError("a TIFF file cannot grow past 4 GB");
    return ZE_UNSUPPORTED;
  }
  out.le16((uint16_t)w->tags.size());
  for (size_t i = 0; i < w->tags.size(); i++) {
    const TiffTagOut &t = w->tags[i];
    out.le16(t.tag);
    out.le16(t.type);
    out.le32(t.count);
    // Short data sits at the front of the field with zeros after it; longer data is replaced by
    // its file offset, low byte first.
    uint8_t value[4] = {0, 0, 0, 0};
    if (t.data.size() <= 4)
      memcpy(value, t.data.data(), t.data.size());
    else
      for (int k = 0; k < 4; k++) value[k] = (uint8_t)(where[i] >> 8 * k);
    out.write(value, 4);
  }
  // A zero offset says that no further directory follows.
  out.le32(0);
  // Offset 4 is the header field that TiffCreateWrite left at zero.
  out.seek(4);
  out.le32((uint32_t)ifd);
  // Flushed before the failure test, so that an error in writing the remaining buffered bytes is
  // still reported.
  out.flush();
  if (out.failed) return WriteFailed(w);
  return ZE_OK;
}

// Size of an uncompressed file without its directory and other tags: the rows, 8 bytes per strip
// for its offset and byte count, and the 8-byte header. For 100 rows of 300 bytes in 100 strips
// that is 30000 + 800 + 8 = 30808.
uint64_t TiffPlainFileBytes(const TiffWriter *w) {
  return (uint64_t)w->p.height * w->rowBytes + 8ull * w->stripCount + 8;
}
