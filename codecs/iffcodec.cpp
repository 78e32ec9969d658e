// IFF ILBM: the chunk walk, ByteRun1, plane rows to and from pixels, and the
// reader and writer built on them.
#include "codecs/iffcodec.h"
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Reads and writes ILBM pictures by walking chunks and regrouping bits between plane rows and
// pixels. IffOpenRead gathers the header chunks up to the BODY, checks them, sizes the row buffers
// and, for up to 16 planes, builds a table from index to output pixel; rows are then fetched in
// turn or, when uncompressed, at random, both through ConvertRow. IffAttach needs a reader that
// was opened before, as it reuses that header and table. For writing, IffCreateWrite puts out what
// precedes the pixels, IffWriteNextRow takes rows in file order through a shared buffer, and
// IffFinishWrite must end the file.
inline uint16_t Be16(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }
inline uint32_t Be32(const uint8_t *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}
inline void Put16(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)(v >> 8);
  p[1] = (uint8_t)v;
}
inline void Put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (24 - 8 * i));
}

// Chunk ids are compared without regard to case.
bool IdIs(const uint8_t *id, const char *name) {
  for (int i = 0; i < 4; i++) {
    uint8_t a = id[i], b = (uint8_t)name[i];
    // Only the file's letters are raised, so name must be given in capitals: "form" in a file
    // matches "FORM".
    if (a >= 'a' && a <= 'z') a = (uint8_t)(a - 32);
    if (a != b) return false;
  }
  return true;
}

constexpr uint32_t kCamgHam = 0x800, kCamgHalfBright = 0x80;
constexpr size_t kMaxCmapBytes = 3 * 65536;

int CutShort(const char *what) {
  CodecSetError("The ILBM file is cut short in its %s.", what);
  return ZE_EOF;
}

// Runs when the BODY is reached, since the map and CAMG that decide the outcome may stand anywhere
// before it. Besides refusing pictures it fills the row sizes, flags and aspect that the row
// readers depend on.
int CheckHeader(IffInfo *info) {
  const int planes = info->planes;
  if (planes == 0) {
    CodecSetError("The ILBM picture has no bit planes (a colour map file).");
    return ZE_UNSUPPORTED;
  }
  if (info->compression > 1) {
    CodecSetError("ILBM compression %d is not supported.", info->compression);
    return ZE_UNSUPPORTED;
  }
  if (info->masking > 3) {
    CodecSetError("ILBM masking %d is not supported.", info->masking);
    return ZE_UNSUPPORTED;
  }
  if (info->camg & kCamgHam) {
    CodecSetError("Hold-and-modify ILBM pictures are not supported.");
    return ZE_UNSUPPORTED;
  }
  if (info->camg & kCamgHalfBright) {
    CodecSetError("Extra-half-bright ILBM pictures are not supported.");
    return ZE_UNSUPPORTED;
  }
  if (!DimensionsOk(info->width, info->height)) {
    CodecSetError("The ILBM picture's size %dx%d is not supported.", info->width, info->height);
    return ZE_UNSUPPORTED;
  }
  info->colorMapped = info->cmapEntries > 0 && planes <= 16;
  // Up to 8 planes pass with or without a map, 9 to 16 need one: 12 planes and no map is refused.
  if (!(planes <= 8 || (planes <= 16 && info->colorMapped) || planes == 24)) {
    CodecSetError("ILBM pictures of %d planes%s are not supported.", planes,
                  planes <= 16 ? " without a colour map" : "");
    return ZE_UNSUPPORTED;
  }
  // Plane rows are padded to whole 16-bit words: 16 pixels take 2 bytes, 17 take 4.
  info->planeRowBytes = 2 * (((size_t)info->width + 15) / 16);
  // Masking 1 stores one more plane per row, which counts for the distance between rows but is
  // left out by the converters: 320 pixels at 8 planes give 9 * 40 = 360 bytes.
  info->fileRowBytes = (size_t)(planes + (info->masking == 1)) * info->planeRowBytes;

  uint32_t flags = IF_NOINPLACE | IF_TOPFIRST;
  if (info->colorMapped) {
    flags |= IF_NOINPLACE | IF_NOBACKING | IF_COLORMAPPED;
  } else {
    if (planes < 24) flags |= IF_GREY;
    if (planes < 8) flags |= IF_NOINPLACE | IF_NOBACKING;
    if (planes == 1) flags = (flags | IF_NOINPLACE | IF_NOBACKING | IF_MONOCHROME) & ~(uint32_t)IF_GREY;
  }
  if (info->compression == 1) flags |= IF_NOINPLACE | IF_NOBACKING | IF_COMPRESSED;
  info->imageFlags = flags;
  if (info->xAspect > 0 && info->yAspect > 0) {
    int num = info->yAspect * 100 / info->xAspect;  // at most 25,500
    // An aspect of y 1 to x 255 gives 100 / 255 = 0, raised to 1 so that the ratio stays above
    // zero.
    info->aspect[0] = num < 1 ? 1 : num;
    info->aspect[1] = 100;
  }
  return ZE_OK;
}

// Converts n pixels from pixel `first` of the row just read into dst.
void ConvertRow(IffReader *s, int first, int n, uint8_t *dst) {
  const IffInfo &info = s->info;
  if (info.planes == 24) {
    // The whole row is unpacked even for a few columns, so chunky and indices hold a full width
    // and first selects from them.
    IffPlanarToBgr(s->fileRow.data(), info.planeRowBytes, info.width, s->chunky.data());
    CodecConvertPixels(s->chunky.data() + (size_t)first * 3, 3, dst, s->wantBytes, (size_t)n);
    return;
  }
  IffPlanarToIndices(s->fileRow.data(), info.planeRowBytes, info.planes, info.width, s->indices.data());
  const uint16_t *idx = s->indices.data() + first;
  // No bounds test is needed: the table has an entry for each of the 2^planes values an index can
  // take.
  const uint8_t *table = s->table.data();
  switch (s->wantBytes) {
    case 1:
      for (int i = 0; i < n; i++) dst[i] = table[idx[i]];
      break;
    case 3:
      for (int i = 0; i < n; i++) memcpy(dst + 3 * i, table + 3 * idx[i], 3);
      break;
    default:
      for (int i = 0; i < n; i++) memcpy(dst + 4 * i, table + 4 * idx[i], 4);
      break;
  }
}

int RowsPastBody(const IffInfo &info, int row) {
  CodecSetError("The ILBM BODY ends in row %d of %d.", row + 1, info.height);
  return ZE_EOF;
}

int AllocRows(IffReader *s) {
  const IffInfo &info = s->info;
  try {
    s->fileRow.resize(info.fileRowBytes);
    s->outRow.resize((size_t)info.width * (size_t)s->wantBytes);
    s->indices.resize((size_t)info.width);
    if (info.planes == 24) s->chunky.resize((size_t)info.width * 3);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory for the ILBM picture's rows.");
    return ZE_NOMEM;
  }
  return ZE_OK;
}

}  // namespace

int IffReadHeader(CodecReader &in, IffInfo *info) {
  *info = IffInfo{};
  bool inIlbm = false, haveBmhd = false;
  for (;;) {
    uint8_t ch[8];
    if (in.read(ch, 8) != 8) {
      CodecSetError("No ILBM picture with a BMHD and a BODY was found before the end of the file.");
      return ZE_UNSUPPORTED;
    }
    const uint32_t size = Be32(ch + 4);
    // An odd chunk is followed by a pad byte: size 5 occupies 6. In 32 bits a size of 0xFFFFFFFF
    // would wrap to 0 here.
    const uint64_t padded = (uint64_t)size + (size & 1);
    if (IdIs(ch, "FORM")) {
      // The form's contents are read as chunks; only an ILBM's count.
      uint8_t type[4];
      if (in.read(type, 4) != 4) {
        CodecSetError("No ILBM picture with a BMHD and a BODY was found before the end of the file.");
        return ZE_UNSUPPORTED;
      }
      inIlbm = IdIs(type, "ILBM");
      // Going on without skipping enters the form, so its chunks come up next in this same loop;
      // inIlbm holds until another FORM is met.
      continue;
    }
    uint64_t used = 0;
    if (inIlbm && IdIs(ch, "BMHD")) {
      if (size < 20) {
        CodecSetError("The ILBM BMHD chunk holds %u bytes, not 20.", (unsigned)size);
        return ZE_UNSUPPORTED;
      }
      uint8_t b[20];
      if (in.read(b, 20) != 20) return CutShort("BMHD chunk");
      info->width = Be16(b);
      info->height = Be16(b + 2);
      info->origin[0] = (int16_t)Be16(b + 4);
      info->origin[1] = (int16_t)Be16(b + 6);
      info->planes = b[8];
      info->masking = b[9];
      info->compression = b[10];
      info->transparent = Be16(b + 12);
      info->xAspect = b[14];
      info->yAspect = b[15];
      info->pageWidth = (int16_t)Be16(b + 16);
      info->pageHeight = (int16_t)Be16(b + 18);
      haveBmhd = true;
      used = 20;
    } else if (inIlbm && IdIs(ch, "CMAP")) {
      size_t keep = size < kMaxCmapBytes ? size : kMaxCmapBytes;
      // Whole entries only: 770 bytes keep 768, and the 2 left over are skipped below.
      keep -= keep % 3;
      try {
        info->cmap.resize(keep);
      } catch (const std::bad_alloc &) {
        CodecSetError("No memory for the ILBM colour map.");
        return ZE_NOMEM;
      }
      if (in.read(info->cmap.data(), keep) != keep) return CutShort("CMAP chunk");
      info->cmapEntries = (int)(keep / 3);
      used = keep;
    } else if (inIlbm && IdIs(ch, "CAMG")) {
      uint8_t b[4] = {0, 0, 0, 0};
      used = size < 4 ? size : 4;
      // A short chunk is aligned to the right: the two bytes 08 00 land in b[2] and b[3] and read
      // as 0x800.
      if (in.read(b + (4 - used), (size_t)used) != used) return CutShort("CAMG chunk");
      info->camg = Be32(b);
    } else if (inIlbm && haveBmhd && IdIs(ch, "BODY")) {
      // The position just after the chunk's head is the origin of row offsets. A BODY met before
      // any BMHD does not get here and is skipped like an unknown chunk.
      info->bodyPos = in.tell();
      info->bodySize = size;
      return CheckHeader(info);
    }
    if (padded > used && !in.skip(padded - used)) {
      CodecSetError("No ILBM picture with a BMHD and a BODY was found before the end of the file.");
      return ZE_UNSUPPORTED;
    }
  }
}

int ByteRun1DecodeRow(CodecReader &in, uint8_t *out, size_t n) {
  size_t done = 0;
  while (done < n) {
    // As a signed byte, 0 to 127 announces c + 1 literal bytes, -1 to -127 repeats the next byte 1
    // - c times and -128 does nothing: 0xFE is -2 and gives 3 copies.
    const int c = (int8_t)in.u8();
    // Must be tested before c is used: a failed u8 returns 0, which would pass for a literal of
    // one byte.
    if (in.failed) break;
    if (c >= 0) {
      // A run may be longer than what the row still needs. The surplus is consumed and dropped, so
      // the next row starts at a control byte.
      const size_t len = (size_t)c + 1, keep = len < n - done ? len : n - done;
      in.read(out + done, keep);
      if (len > keep) in.skip(len - keep);
      done += keep;
    } else if (c != -128) {
      const size_t len = (size_t)(1 - c), keep = len < n - done ? len : n - done;
      memset(out + done, in.u8(), keep);
      done += keep;
    }
    if (in.failed) break;
  }
  if (in.failed) {
    CodecSetError("The ILBM's compressed rows end early.");
    return ZE_EOF;
  }
  return ZE_OK;
}

void IffPlanarToIndices(const uint8_t *planar, size_t planeRowBytes, int planes, int width, uint16_t *indices) {
  memset(indices, 0, (size_t)width * sizeof *indices);
  // A width of 10 gives one full byte and a tail of 2; the byte after the full ones is read only
  // for a tail.
  const int fullBytes = width / 8, tail = width % 8;
  for (int p = 0; p < planes; p++) {
    const uint8_t *src = planar + (size_t)p * planeRowBytes;
    // Plane p gives bit p: a pixel set in planes 0 and 2 gets index 5.
    const uint16_t bit = (uint16_t)(1u << p);
    for (int j = 0; j < fullBytes; j++) {
      const unsigned b = src[j];
      uint16_t *o = indices + 8 * j;
      for (int k = 0; k < 8; k++)
        if (b & (0x80u >> k)) o[k] |= bit;
    }
    for (int k = 0; k < tail; k++)
      if (src[fullBytes] & (0x80u >> k)) indices[8 * fullBytes + k] |= bit;
  }
}

void IffPlanarToBgr(const uint8_t *planar, size_t planeRowBytes, int width, uint8_t *bgr) {
  memset(bgr, 0, (size_t)width * 3);
  for (int p = 0; p < 24; p++) {
    const uint8_t *src = planar + (size_t)p * planeRowBytes;
    uint8_t *channel = bgr + 2 - p / 8;  // red planes first, stored last in the pixel
    const uint8_t bit = (uint8_t)(1u << (p % 8));
    for (int x = 0; x < width; x++)
      if (src[x >> 3] & (0x80u >> (x & 7))) channel[3 * x] |= bit;
  }
}

int IffOpenRead(IffReader *s, const CodecIO &io, int wantBytes) {
  s->io = io;
  s->nextRow = 0;
  try {
    s->in.init(io);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to read the ILBM file.");
    return ZE_NOMEM;
  }
  int code = IffReadHeader(s->in, &s->info);
  if (code) return code;
  const IffInfo &info = s->info;
  if (wantBytes == 0) wantBytes = info.colorMapped || info.planes == 24 ? 3 : 1;
  if (wantBytes != 1 && wantBytes != 3 && wantBytes != 4) {
    CodecSetError("ILBM rows cannot be delivered at %d bytes per pixel.", wantBytes);
    return ZE_UNSUPPORTED;
  }
  // Stored before AllocRows, which sizes the output row by it.
  s->wantBytes = wantBytes;
  if ((code = AllocRows(s)) != 0) return code;
  if (info.planes <= 16) {
    // Every index the planes can form has an entry: past the map's end black,
    // without a map a grey ramp over the plane count's range.
    const size_t entries = (size_t)1 << info.planes;
    try {
      s->table.assign(entries * (size_t)wantBytes, 0);
    } catch (const std::bad_alloc &) {
      CodecSetError("No memory for the ILBM colour map.");
      return ZE_NOMEM;
    }
    for (size_t i = 0; i < entries; i++) {
      uint8_t r, g, b;
      if (info.colorMapped) {
        if (i >= (size_t)info.cmapEntries) continue;
        r = info.cmap[3 * i], g = info.cmap[3 * i + 1], b = info.cmap[3 * i + 2];
      } else {
        // Rounded division stretches the range to 0..255: with 4 planes, 8 becomes (2040 + 7) / 15
        // = 136. At least one plane is certain by now, so the divisor is not 0.
        r = g = b = (uint8_t)((i * 255 + (entries - 1) / 2) / (entries - 1));
      }
      uint8_t *e = s->table.data() + i * wantBytes;
      if (wantBytes == 1) {
        e[0] = g;  // one byte per pixel takes the map's green
      } else {
        e[0] = b, e[1] = g, e[2] = r;
      }
    }
  }
  return IffBeginRead(s);
}

// Picks up a reader after IffClose or on another CodecIO without parsing the header again: info,
// table and wantBytes must still be in place, and only the buffers are made anew.
int IffAttach(IffReader *s, const CodecIO &io) {
  s->io = io;
  try {
    s->in.init(io);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to read the ILBM file.");
    return ZE_NOMEM;
  }
  int code = AllocRows(s);
  return code ? code : IffBeginRead(s);
}

// Frees the row and file buffers but keeps info, table and wantBytes for IffAttach.
void IffClose(IffReader *s) {
  s->fileRow = {};
  s->outRow = {};
  s->chunky = {};
  s->indices = {};
  s->in.buf = {};
  // With buf gone, leftover counts would make the next read copy from an empty vector.
  s->in.have = s->in.at = 0;
}

int IffBeginRead(IffReader *s) {
  s->nextRow = 0;
  s->seqPos = s->info.bodyPos;
  s->in.failed = false;
  if (!s->in.seek(s->info.bodyPos)) {
    CodecSetError("Cannot seek to the ILBM BODY.");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

int IffReadNextRow(IffReader *s, uint8_t **row) {
  const IffInfo &info = s->info;
  if (s->nextRow >= info.height) {
    CodecSetError("All %d rows of the ILBM picture have been read.", info.height);
    return ZE_EOF;
  }
  const int r = s->nextRow++;
  const int64_t bodyEnd = info.bodyPos + (int64_t)info.bodySize;
  s->in.failed = false;
  if (info.compression == 1) {
    // Compressed rows are decoded in turn, skipped ones too.
    if (s->in.tell() != s->seqPos && !s->in.seek(s->seqPos)) return RowsPastBody(info, r);
    int code = ByteRun1DecodeRow(s->in, s->fileRow.data(), info.fileRowBytes);
    // A row that ran on into bytes behind the BODY decodes without error, so the end is compared
    // afterwards.
    if (code || s->in.tell() > bodyEnd) return RowsPastBody(info, r);
    s->seqPos = s->in.tell();
  } else {
    // Uncompressed rows are found by multiplication, so a skipped one costs no reading.
    if (!row) return ZE_OK;
    const int64_t pos = info.bodyPos + (int64_t)r * (int64_t)info.fileRowBytes;
    if (pos + (int64_t)info.fileRowBytes > bodyEnd) return RowsPastBody(info, r);
    if (!s->in.seek(pos) || s->in.read(s->fileRow.data(), info.fileRowBytes) != info.fileRowBytes)
      return RowsPastBody(info, r);
  }
  if (!row) return ZE_OK;
  // The pointer handed out refers to outRow, and its pixels last until a later call fills it
  // again.
  ConvertRow(s, 0, info.width, s->outRow.data());
  *row = s->outRow.data();
  return ZE_OK;
}

int IffReadRows(IffReader *s, uint8_t *dst, int first, int last, int row) {
  const IffInfo &info = s->info;
  if (first < 0 || first > last || last >= info.width || row < 0 || row >= info.height) {
    CodecSetError("Columns %d..%d of row %d lie outside the %dx%d ILBM picture.", first, last, row, info.width,
                  info.height);
    return ZE_UNSUPPORTED;
  }
  if (info.compression) {
    CodecSetError("Rows of a compressed ILBM picture are not read at random.");
    return ZE_UNSUPPORTED;
  }
  // Rows are counted from the bottom here, while the file runs from the top: row 0 of 100 is file
  // row 99.
  const int fileRow = info.imageFlags & IF_TOPFIRST ? info.height - 1 - row : row;
  const int64_t pos = info.bodyPos + (int64_t)fileRow * (int64_t)info.fileRowBytes;
  s->in.failed = false;
  if (pos + (int64_t)info.fileRowBytes > info.bodyPos + (int64_t)info.bodySize || !s->in.seek(pos) ||
      s->in.read(s->fileRow.data(), info.fileRowBytes) != info.fileRowBytes)
    return RowsPastBody(info, fileRow);
  ConvertRow(s, first, last - first + 1, dst);
  return ZE_OK;
}

void IffChunkyToPlanar(const uint8_t *chunky, int bits, int width, size_t planeRowBytes, uint8_t *planar) {
  // Clears the padding bits too, as the loops below set bits only for real pixels.
  memset(planar, 0, (size_t)bits * planeRowBytes);
  if (bits == 24) {
    for (int p = 0; p < 24; p++) {
      uint8_t *dst = planar + (size_t)p * planeRowBytes;
      const uint8_t *channel = chunky + 2 - p / 8;
      const unsigned bit = 1u << (p % 8);
      for (int x = 0; x < width; x++)
        if (channel[3 * x] & bit) dst[x >> 3] |= (uint8_t)(0x80u >> (x & 7));
    }
    return;
  }
  for (int x = 0; x < width; x++) {
    const unsigned v = chunky[x];
    const uint8_t mask = (uint8_t)(0x80u >> (x & 7));
    // Value 5 sets this pixel's bit in planes 0 and 2, the reverse of IffPlanarToIndices.
    for (int p = 0; p < bits; p++)
      if (v & (1u << p)) planar[(size_t)p * planeRowBytes + (x >> 3)] |= mask;
  }
}

void IffAspectBytes(int32_t num, int32_t den, int *xAspect, int *yAspect) {
  if (num <= 0 || den <= 0) num = den = 100;
  // The bytes keep the ratio y : x = num : den within 1..255.
  const double ratio = (double)num / den;
  // A ratio of 1.2 gives 100 and 120. Above 2.55 y would pass a byte, so y is held at 255 and x
  // shrinks: ratio 3 gives 85.
  if (ratio * 100 <= 255) {
    *xAspect = 100;
    int y = (int)std::lround(ratio * 100);
    *yAspect = y < 1 ? 1 : y;
  } else {
    int x = (int)std::lround(255 / ratio);
    *xAspect = x < 1 ? 1 : x;
    *yAspect = 255;
  }
}

int IffCreateWrite(IffWriter *w, const CodecIO &io, const IffWriteParams &params) {
  w->params = params;
  w->rowsWritten = 0;
  // The parameters are checked before the first write, so a refused picture leaves the sink
  // untouched.
  if (params.bits != 8 && params.bits != 24) {
    CodecSetError("ILBM files are written with 8 or 24 planes, not %d.", params.bits);
    return ZE_UNSUPPORTED;
  }
  if (params.callerBytes != 1 && params.callerBytes != 3 && params.callerBytes != 4) {
    CodecSetError("Rows of %d bytes per pixel cannot be written to an ILBM file.", params.callerBytes);
    return ZE_UNSUPPORTED;
  }
  // BMHD holds the sizes in 16 bits.
  if (!DimensionsOk(params.width, params.height) || params.height > 65535) {
    CodecSetError("An ILBM picture of %dx%d pixels cannot be written.", params.width, params.height);
    return ZE_UNSUPPORTED;
  }
  w->planeRowBytes = 2 * (((size_t)params.width + 15) / 16);
  const uint64_t body = (uint64_t)params.height * (uint64_t)params.bits * w->planeRowBytes;
  const uint32_t cmapBytes = params.bits == 8 ? 768 : 0;
  // Counts what follows the FORM's own 8 bytes: 320x200 at 8 bits has a body of 64000 and a form
  // of 4 + 28 + 776 + 12 + 8 + 64000 = 64828.
  const uint64_t form = 4 + (8 + 20) + (cmapBytes ? 8 + cmapBytes : 0) + (8 + 4) + 8 + body;
  if (form > UINT32_MAX) {
    CodecSetError("An ILBM picture of %dx%d pixels would pass the format's 4 GB limit.", params.width, params.height);
    return ZE_UNSUPPORTED;
  }
  w->fileSize = 8 + form;
  const bool cube = params.bits == 8 && !params.grey;
  try {
    w->out.init(io);
    // Four bytes per pixel cover each size callerBytes may have, and dithering needs them in
    // chunky.
    w->row.assign((size_t)params.width * 4, 0);
    w->chunky.assign((size_t)params.width * 4, 0);
    w->planar.assign((size_t)params.bits * w->planeRowBytes, 0);
    if (cube) {
      InitDitherTables(&w->dither);
      if (params.diffuse && BuildDitherLevels(&w->dither, params.width, 6) != ZE_OK) throw std::bad_alloc();
    }
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to write the ILBM file.");
    return ZE_NOMEM;
  }

  uint8_t h[12 + 28] = {};
  memcpy(h, "FORM", 4);
  Put32(h + 4, (uint32_t)form);
  memcpy(h + 8, "ILBM", 4);
  memcpy(h + 12, "BMHD", 4);
  Put32(h + 16, 20);
  uint8_t *b = h + 20;
  Put16(b, (uint32_t)params.width);
  Put16(b + 2, (uint32_t)params.height);
  Put16(b + 4, (uint32_t)(uint16_t)params.origin[0]);
  Put16(b + 6, (uint32_t)(uint16_t)params.origin[1]);
  b[8] = (uint8_t)params.bits;
  int xAspect, yAspect;
  IffAspectBytes(params.aspect[0], params.aspect[1], &xAspect, &yAspect);
  b[14] = (uint8_t)xAspect;
  b[15] = (uint8_t)yAspect;
  Put16(b + 16, (uint32_t)params.width);
  Put16(b + 18, (uint32_t)params.height);
  w->out.write(h, sizeof h);
  if (cmapBytes) {
    uint8_t c[8 + 768] = {};
    memcpy(c, "CMAP", 4);
    Put32(c + 4, 768);
    if (cube) {
      uint8_t table[kCubeColors * 4];
      FillCubePalette(table);
      for (int i = 0; i < kCubeColors; i++) {
        // The palette's entries run blue, green, red; a CMAP wants red first.
        c[8 + 3 * i] = table[4 * i + 2];
        c[8 + 3 * i + 1] = table[4 * i + 1];
        c[8 + 3 * i + 2] = table[4 * i];
      }
    } else {
      // Entry i is grey level i, so grey pixels can be stored as indices unchanged.
      for (int i = 0; i < 256; i++) c[8 + 3 * i] = c[8 + 3 * i + 1] = c[8 + 3 * i + 2] = (uint8_t)i;
    }
    w->out.write(c, sizeof c);
  }
  uint8_t t[12 + 8] = {};
  memcpy(t, "CAMG", 4);
  Put32(t + 4, 4);
  memcpy(t + 12, "BODY", 4);
  Put32(t + 16, (uint32_t)body);
  w->out.write(t, sizeof t);
  if (w->out.failed) {
    CodecSetError("Writing the ILBM header fell short.");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

// The caller fills this with one row at callerBytes per pixel before IffWriteNextRow.
uint8_t *IffWriteBuffer(IffWriter *w) { return w->row.data(); }

int IffWriteNextRow(IffWriter *w) {
  const IffWriteParams &params = w->params;
  // Extra rows would overrun the BODY size already written in the header.
  if (w->rowsWritten >= params.height) {
    CodecSetError("More rows than the ILBM picture's height of %d were passed.", params.height);
    return ZE_UNSUPPORTED;
  }
  const size_t n = (size_t)params.width;
  uint8_t *chunky = w->chunky.data();
  if (params.bits == 8 && !params.grey) {
    // Dithering works on four-byte pixels and leaves the indices at the start.
    CodecConvertPixels(w->row.data(), params.callerBytes, chunky, 4, n);
    if (params.diffuse) {
      // Here the dither leaves pixels and a second step turns them into indices; the ordered
      // dither below does both.
      DitherRowDiffuse(&w->dither, chunky, params.width, 4);
      MapRowToColorCube(chunky, params.width);
    } else {
      DitherRowOrdered(&w->dither, chunky, params.width, 0, w->rowsWritten);
    }
  } else {
    CodecConvertPixels(w->row.data(), params.callerBytes, chunky, params.bits == 8 ? 1 : 3, n);
  }
  IffChunkyToPlanar(chunky, params.bits, params.width, w->planeRowBytes, w->planar.data());
  w->out.write(w->planar.data(), w->planar.size());
  w->rowsWritten++;
  if (w->out.failed) {
    CodecSetError("Writing the ILBM rows fell short.");
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

int IffFinishWrite(IffWriter *w) {
  // Flushed before the count is checked, so the rows that did arrive are handed to the sink even
  // when some are missing.
  if (!w->out.flush()) {
    CodecSetError("Writing the ILBM file fell short.");
    return ZE_SYSTEM;
  }
  if (w->rowsWritten < w->params.height) {
    CodecSetError("Only %d of the ILBM picture's %d rows were written.", w->rowsWritten, w->params.height);
    return ZE_EOF;
  }
  return ZE_OK;
}
