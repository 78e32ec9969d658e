// PCX and DCX codecs of the image-format library: PCX files of 1 bit in 1 to
// 4 planes, 2, 4 and 8 bits with their palettes, and 8 bits in 3 or 4 planes
// (colour, and alpha); DCX files as their pages of PCX. Written as 8-bit
// palette (or grey) or as three planes of colour; DCX with one page.
// Portable: no windows.h.
#include "codecs/library/libcodec.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Reads and writes PCX images, alone or as pages of a DCX container. Both read entry points end in
// ReadPcxAt, which takes a start offset and the end of the image's data, since a 256-colour
// palette is found by counting back from that end. It parses the header, sends the image info to
// the sink, then decodes one line at a time and sends each as packed pixels. Both write entry
// points share WritePcx; the DCX one first puts a page table in front of it.
constexpr uint32_t kDcxMagic = 987654321u;
constexpr int kDcxSlots = 1024;  // the page table: up to 1023 offsets and a 0

struct PcxHeader {
  int version, encoding, bits, planes, bytesPerLine;
  int32_t width, height, xDpi, yDpi;
  uint8_t colours[16][3];
};

// Fills the struct and tells whether the combination of bits and planes is one ReadPcxAt can
// decode. The size is not judged here: the corners are inclusive, so 0 to 639 gives 640, and
// reversed corners give zero or less, which the caller has to refuse.
bool ParseHeader(const uint8_t *h, PcxHeader *p) {
  if (h[0] != 0x0A || h[1] > 5 || h[2] > 1) return false;
  p->version = h[1];
  p->encoding = h[2];
  p->bits = h[3];
  const int xmin = h[4] | h[5] << 8, ymin = h[6] | h[7] << 8, xmax = h[8] | h[9] << 8, ymax = h[10] | h[11] << 8;
  p->width = xmax - xmin + 1;
  p->height = ymax - ymin + 1;
  p->xDpi = h[12] | h[13] << 8;
  p->yDpi = h[14] | h[15] << 8;
  memcpy(p->colours, h + 16, 48);
  p->planes = h[65];
  p->bytesPerLine = h[66] | h[67] << 8;
  const bool known = (p->bits == 1 && p->planes >= 1 && p->planes <= 4) ||
                     ((p->bits == 2 || p->bits == 4) && p->planes == 1) ||
                     (p->bits == 8 && (p->planes == 1 || p->planes == 3 || p->planes == 4));
  return known;
}

bool PcxProbe(const uint8_t *head, size_t n, int64_t) {
  PcxHeader p;
  // The length test has to come first, as ParseHeader reads up to byte 67 without knowing n.
  return n >= 128 && ParseHeader(head, &p);
}

// The top byte is cast before the shift, because as a plain int a value of 128 or more would be
// shifted into the sign bit.
uint32_t Le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

bool DcxProbe(const uint8_t *head, size_t n, int64_t) { return n >= 8 && Le32(head) == kDcxMagic; }

// The PCX image at `base` whose data end at `end` (the next page, or the
// end of the file; -1 unknown).
int ReadPcxAt(CodecReader &in, int64_t base, int64_t end, const LibReadOptions *opt, LibImageSink *sink, int pages) {
  uint8_t raw[128];
  in.seek(base);
  if (in.read(raw, 128) < 128) {
    CodecSetError("the file ends inside the PCX header");
    return ZE_EOF;
  }
  PcxHeader p;
  if (!ParseHeader(raw, &p)) {
    CodecSetError("not a PCX header, or %d bits in %d planes", raw[3], raw[65]);
    return ZE_UNSUPPORTED;
  }
  if (!DimensionsOk(p.width, p.height)) {
    CodecSetError("the image is %d x %d pixels", p.width, p.height);
    return ZE_UNSUPPORTED;
  }
  size_t need;
  // bytesPerLine may be larger than the pixels need; the padding is decoded with the line and then
  // dropped. A smaller value would make the unpacking below read past its plane.
  if (!RowBytes(p.width, p.bits, &need) || (size_t)p.bytesPerLine < need) {
    CodecSetError("%d bytes a line cannot hold %d pixels", p.bytesPerLine, p.width);
    return ZE_UNSUPPORTED;
  }
  LibImageInfo info = {};
  info.width = p.width, info.height = p.height;
  info.xDpi = p.xDpi, info.yDpi = p.yDpi;
  info.transparentIndex = -1;
  info.pages = pages;
  info.compressed = p.encoding;
  info.fileBits = p.bits * p.planes;
  if (p.bits == 8 && p.planes >= 3) {
    info.form = p.planes == 4 ? LPF_RGBA : LPF_RGB;
  } else if (p.bits == 8) {
    info.form = LPF_INDEX;
    info.paletteSize = 256;
    // The 256 colours follow the pixels, marked by 12.
    uint8_t tail[769];
    const int64_t size = end >= 0 ? end : in.fileSize();
    bool found = false;
    // The size must leave room for the 128-byte header and the 769-byte tail, so header bytes are
    // not taken for a palette. An unknown size of -1 fails this test too, and the image then gets
    // a grey ramp.
    if (size >= base + 128 + 769) {
      const int64_t back = in.tell();
      found = in.readAt(size - 769, tail, 769) == 769 && tail[0] == 12;
      // A failed palette read only means the grey ramp is used; left set, the flag would make the
      // first row fail.
      in.failed = false;
      in.seek(back);
    }
    for (int i = 0; i < 256; i++)
      for (int c = 0; c < 3; c++) info.palette[i][c] = found ? tail[1 + i * 3 + c] : (uint8_t)i;
  } else {
    info.form = LPF_INDEX;
    info.paletteSize = 1 << info.fileBits;
    memcpy(info.palette, p.colours, 48);
    if (info.fileBits == 1 && !memcmp(p.colours[0], p.colours[1], 3)) {
      // Both entries alike (often both black): black and white.
      memset(info.palette[0], 0, 3);
      memset(info.palette[1], 255, 3);
    }
  }
  if (int rc = sink->header(sink->ctx, &info); rc != ZE_OK) return rc;
  if (opt && opt->headerOnly) return ZE_OK;

  const size_t lineBytes = (size_t)p.bytesPerLine * p.planes;
  std::vector<uint8_t> line, row;
  try {
    line.assign(lineBytes, 0);
    row.assign((size_t)p.width * 4, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  int runLeft = 0;
  uint8_t runValue = 0;
  for (int32_t y = 0; y < p.height; y++) {
    // A run may carry over from one line into the next.
    size_t at = 0;
    if (p.encoding == 0) {
      at = in.read(line.data(), lineBytes);
    } else {
      while (at < lineBytes) {
        if (runLeft > 0) {
          // With 100-byte lines, a run of 20 starting at byte 90 puts 10 bytes here and leaves 10
          // in runLeft for the start of the next line.
          const size_t n = std::min((size_t)runLeft, lineBytes - at);
          memset(line.data() + at, runValue, n);
          at += n;
          runLeft -= (int)n;
          continue;
        }
        uint8_t b = in.u8();
        if (in.failed) break;
        if ((b & 0xC0) == 0xC0) {
          // C5 07 stands for five bytes of 7. A count of 0 uses up its value byte and writes
          // nothing.
          runLeft = b & 0x3F;
          runValue = in.u8();
        } else {
          line[at++] = b;
        }
      }
    }
    // The flag is tested as well as the count, since a run whose value byte was missing can still
    // fill the line.
    if (in.failed || at < lineBytes) {
      CodecSetError("the file ends in row %d of %d", y, p.height);
      return ZE_EOF;
    }
    const uint8_t *l = line.data();
    uint8_t *o = row.data();
    const size_t bpl = (size_t)p.bytesPerLine;
    if (p.bits == 8 && p.planes == 1) {
      memcpy(o, l, (size_t)p.width);
    } else if (p.bits == 8) {
      for (int32_t x = 0; x < p.width; x++)
        for (int c = 0; c < p.planes; c++) o[(size_t)x * p.planes + c] = l[c * bpl + x];
    } else if (p.planes == 1) {
      const int per = 8 / p.bits, mask = (1 << p.bits) - 1;
      // The leftmost pixel is in the highest bits: at 2 bits, x = 5 is in byte 1, shifted right by
      // 4.
      for (int32_t x = 0; x < p.width; x++) o[x] = (uint8_t)(l[x / per] >> ((per - 1 - x % per) * p.bits) & mask);
    } else {
      for (int32_t x = 0; x < p.width; x++) {
        int v = 0;
        // Plane c gives bit c of the index, so a pixel set in planes 0 and 2 only has index 5.
        for (int c = 0; c < p.planes; c++) v |= (l[c * bpl + (size_t)(x >> 3)] >> (7 - (x & 7)) & 1) << c;
        o[x] = (uint8_t)v;
      }
    }
    if (int rc = sink->row(sink->ctx, y, o); rc != ZE_OK) return rc;
  }
  return ZE_OK;
}

int PcxRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  if (opt && opt->page != 0) return ZE_UNSUPPORTED;
  CodecReader in;
  in.init(io);
  return ReadPcxAt(in, 0, -1, opt, sink, 1);
}

// The page offsets of a DCX file; empty when it has none or is not one.
std::vector<uint32_t> DcxPages(CodecReader &in) {
  std::vector<uint32_t> pages;
  in.seek(0);
  if (in.le32() != kDcxMagic) return pages;
  const int64_t size = in.fileSize();
  for (int i = 0; i < kDcxSlots - 1; i++) {
    uint32_t at = in.le32();
    if (in.failed || at == 0) break;
    // An offset outside the file ends the list, but the pages before it are kept.
    if (at < 8 || (size >= 0 && at >= size)) break;
    pages.push_back(at);
  }
  return pages;
}

int DcxPageCount(const CodecIO &io) {
  CodecReader in;
  in.init(io);
  return (int)DcxPages(in).size();
}

int DcxRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io);
  std::vector<uint32_t> pages = DcxPages(in);
  const int page = opt ? opt->page : 0;
  if (pages.empty()) {
    CodecSetError("the DCX file lists no page");
    // DcxPages leaves the reader's flag as it was, which tells a cut-off table from one without
    // pages.
    return in.failed ? ZE_EOF : ZE_UNSUPPORTED;
  }
  if (page < 0 || page >= (int)pages.size()) {
    CodecSetError("the DCX file has no page %d", page + 1);
    return ZE_UNSUPPORTED;
  }
  const uint32_t base = pages[(size_t)page];
  int64_t end = in.fileSize();
  // Pages need not be in file order, so the end is the nearest larger offset: with 4100, 9000 and
  // 6000, the first page ends at 6000.
  for (uint32_t at : pages)
    if (at > base && (end < 0 || at < end)) end = at;
  // A table cut off after some valid offsets leaves the flag set, which would spoil the reading of
  // the page.
  in.failed = false;
  return ReadPcxAt(in, base, end, opt, sink, (int)pages.size());
}

// ---- Writing ----

// One plane's line, run-length coded.
void PutLine(CodecWriter &out, const uint8_t *p, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t v = p[i];
    size_t run = 1;
    while (i + run < n && run < 63 && p[i + run] == v) run++;
    if (run > 1 || (v & 0xC0) == 0xC0) out.u8((uint8_t)(0xC0 | run));
    out.u8(v);
    i += run;
  }
}

int WritePcx(CodecWriter &out, const LibImageInfo *info, LibImageSource *src) {
  if (!DimensionsOk(info->width, info->height) || info->width > 65535 || info->height > 65535) return ZE_UNSUPPORTED;
  const bool colour = info->form == LPF_RGB;
  if (!colour && info->form != LPF_INDEX && info->form != LPF_GREY) return ZE_UNSUPPORTED;
  const int planes = colour ? 3 : 1;
  // Lines are padded to an even length: a width of 5 gives 6 bytes, the last staying 0 from the
  // assign.
  const size_t bpl = ((size_t)info->width + 1) & ~(size_t)1;
  uint8_t h[128] = {};
  h[0] = 0x0A, h[1] = 5, h[2] = 1, h[3] = 8;
  const int xmax = info->width - 1, ymax = info->height - 1;
  h[8] = (uint8_t)xmax, h[9] = (uint8_t)(xmax >> 8);
  h[10] = (uint8_t)ymax, h[11] = (uint8_t)(ymax >> 8);
  const int xd = info->xDpi > 0 && info->xDpi < 65536 ? info->xDpi : 72,
            yd = info->yDpi > 0 && info->yDpi < 65536 ? info->yDpi : 72;
  h[12] = (uint8_t)xd, h[13] = (uint8_t)(xd >> 8), h[14] = (uint8_t)yd, h[15] = (uint8_t)(yd >> 8);
  h[65] = (uint8_t)planes;
  h[66] = (uint8_t)bpl, h[67] = (uint8_t)(bpl >> 8);
  // ParseHeader does not read this byte, so a grey image comes back as indexed with a grey
  // palette.
  h[68] = colour || info->form == LPF_INDEX ? 1 : 2;
  out.write(h, 128);
  std::vector<uint8_t> plane;
  try {
    plane.assign(bpl, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  for (int32_t y = 0; y < info->height; y++) {
    const uint8_t *row = src->row(src->ctx, y);
    if (!row) return ZE_CANCELLED;
    for (int c = 0; c < planes; c++) {
      for (int32_t x = 0; x < info->width; x++) plane[(size_t)x] = row[(size_t)x * planes + c];
      PutLine(out, plane.data(), bpl);
    }
    if (out.failed) return ZE_SYSTEM;
  }
  if (!colour) {
    // The marker and 768 colour bytes must be the last thing written, as ReadPcxAt looks for them
    // 769 bytes before the end.
    out.u8(12);
    for (int i = 0; i < 256; i++) {
      uint8_t rgb[3] = {(uint8_t)i, (uint8_t)i, (uint8_t)i};
      if (info->form == LPF_INDEX) {
        if (i < info->paletteSize)
          memcpy(rgb, info->palette[i], 3);
        else
          memset(rgb, 0, 3);
      }
      out.write(rgb, 3);
    }
  }
  return out.failed ? ZE_SYSTEM : ZE_OK;
}

int PcxWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *) {
  CodecWriter out;
  out.init(io);
  int rc = WritePcx(out, info, src);
  if (rc == ZE_OK && !out.flush()) rc = ZE_SYSTEM;
  return rc;
}

int DcxWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *) {
  CodecWriter out;
  out.init(io);
  out.le32(kDcxMagic);
  // The only page starts right after the magic and the full table, at 4 + 4096 = 4100, so the
  // offset is known before the image is written. The zeros that follow end the list for DcxPages.
  out.le32(4 + 4 * kDcxSlots);
  for (int i = 1; i < kDcxSlots; i++) out.le32(0);
  int rc = WritePcx(out, info, src);
  if (rc == ZE_OK && !out.flush()) rc = ZE_SYSTEM;
  return rc;
}

// Keep this in step with the forms WritePcx accepts.
constexpr uint32_t kPcxForms = (1u << LPF_INDEX) | (1u << LPF_GREY) | (1u << LPF_RGB);

}  // namespace

extern const LibCodec kLibPcx = {2, "PCX", PcxProbe, PcxRead, nullptr, PcxWrite, kPcxForms};
extern const LibCodec kLibDcx = {11, "DCX", DcxProbe, DcxRead, DcxPageCount, DcxWrite, kPcxForms};
