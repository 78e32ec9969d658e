// The image-format library's portable core: the codec table, probing by
// content, and the conversions between the codecs' neutral rows and the rows,
// header records and packed bitmaps that the library's functions hand over.
#include "codecs/library/libcore.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Carries pictures between files and the library's callers, leaving format work to a table of
// codecs. A read picks a codec by content, checks the page, then lets the codec call ReadHeader
// and ReadRow, which convert into a ReadState buffer and pass the result to the caller's
// callbacks. LibLoadDib uses the same path: it gathers the rows in a Whole, then builds the
// bitmap. A write runs the other way, with the codec pulling rows through SourceRow. A callback's
// stop value is kept in the state struct and outranks the codec's own result code.
const LibCodec *const kCodecs[] = {
#define LIB_CODEC(name) &name,
#include "codecs/library/libcodecs.inc"
#undef LIB_CODEC
};

// Pixels per metre from dots per inch, rounded.
int32_t PerMetre(int32_t dpi) { return dpi > 0 ? (int32_t)((dpi * 10000LL + 127) / 254) : 0; }

void FillHeader(const LibImageInfo &info, int32_t code, ImportLibHeader *h) {
  memset(h, 0, sizeof *h);
  h->size = 40;
  h->width = info.width;
  h->height = info.height;
  h->planes = 1;
  h->compressed = info.compressed;
  h->format = code;
  // 72 dpi gives (720000 + 127) / 254 = 2835 per metre, which LibWriteFile turns back into 72; an
  // unknown 0 stays 0.
  h->xPelsPerMeter = PerMetre(info.xDpi);
  h->yPelsPerMeter = PerMetre(info.yDpi);
  h->transparent = -1;
  if (info.form == LPF_INDEX) {
    const int bits = info.fileBits;
    // Depths 1, 2 and 4 are reported as stored and anything else as 8, but the rows hold one byte
    // a pixel in each case, as LibRowBytes counts them.
    h->bitsPerPixel = (uint16_t)(bits == 1 || bits == 2 || bits == 4 ? bits : 8);
    // Clamped because it bounds the loop over two 256-entry palettes.
    h->colorsUsed = std::clamp(info.paletteSize, 0, 256);
    for (int i = 0; i < h->colorsUsed; i++) {
      h->palette[i][0] = info.palette[i][2];
      h->palette[i][1] = info.palette[i][1];
      h->palette[i][2] = info.palette[i][0];
    }
    if (info.transparentIndex >= 0 && info.transparentIndex < 256) h->transparent = info.transparentIndex;
  } else if (info.form == LPF_GREY) {
    h->bitsPerPixel = 8;
    // Grey rows go out unchanged as palette indexes, so they need a ramp in which entry i is the
    // colour i, i, i.
    h->colorsUsed = 256;
    for (int i = 0; i < 256; i++) h->palette[i][0] = h->palette[i][1] = h->palette[i][2] = (uint8_t)i;
  } else {
    // CMYK counts as 24 bits because ToLibraryRow reduces its four bytes to three; the two must
    // agree or the row buffer has the wrong size.
    h->bitsPerPixel = info.form == LPF_RGBA ? 32 : 24;
  }
}

// A neutral row into the library's form: indexes and grey as they are; RGB
// and RGBA as blue, green, red (and alpha); CMYK as blue, green, red.
void ToLibraryRow(int form, const uint8_t *src, int32_t width, uint8_t *out) {
  switch (form) {
    case LPF_INDEX:
    case LPF_GREY: memcpy(out, src, (size_t)width); break;
    case LPF_RGB:
      for (int32_t x = 0; x < width; x++, src += 3, out += 3) out[0] = src[2], out[1] = src[1], out[2] = src[0];
      break;
    case LPF_RGBA:
      for (int32_t x = 0; x < width; x++, src += 4, out += 4)
        out[0] = src[2], out[1] = src[1], out[2] = src[0], out[3] = src[3];
      break;
    case LPF_CMYK:
      for (int32_t x = 0; x < width; x++, src += 4, out += 3) {
        // Each ink's remainder is scaled by what black leaves: cyan 55 with black 155 gives red
        // 200 * 100 / 255 = 78, and no magenta gives green 255 * 100 / 255 = 100.
        const int k = 255 - src[3];
        out[0] = (uint8_t)((255 - src[2]) * k / 255);
        out[1] = (uint8_t)((255 - src[1]) * k / 255);
        out[2] = (uint8_t)((255 - src[0]) * k / 255);
      }
      break;
  }
}

// One read in progress: the caller's callbacks and the row being converted.
struct ReadState {
  const LibReadCallbacks *cb;
  int32_t code;
  // Kept apart from the codec's result because the caller must get its own value back, while the
  // codec is only told ZE_CANCELLED.
  int32_t stop = 0;  // a callback's stop value
  int form = 0;
  int32_t width = 0, height = 0, bytes = 0;
  std::vector<uint8_t> row;
};

int ReadHeader(void *ctx, const LibImageInfo *info) {
  ReadState *s = (ReadState *)ctx;
  // Checked before anything is sized: LibRowBytes multiplies in 32 bits, and ToLibraryRow writes
  // nothing for a form outside this range.
  if (!DimensionsOk(info->width, info->height) || info->form < LPF_INDEX || info->form > LPF_CMYK) {
    CodecSetError("the codec delivers no readable picture");
    return ZE_UNSUPPORTED;
  }
  ImportLibHeader h;
  FillHeader(*info, s->code, &h);
  s->form = info->form;
  s->width = info->width, s->height = info->height;
  s->bytes = LibRowBytes(h.width, h.bitsPerPixel);
  try {
    // One row buffer serves the whole read, so the pointer given to the row callback holds that
    // row only until the next one is converted. Allocating before the header callback means the
    // caller sees no header when memory runs out here.
    s->row.assign((size_t)s->bytes, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  if (int32_t v = s->cb->header(s->cb->ctx, &h)) {
    s->stop = v;
    return ZE_CANCELLED;
  }
  return ZE_OK;
}

int ReadRow(void *ctx, int32_t y, const uint8_t *pixels) {
  ReadState *s = (ReadState *)ctx;
  // The codec's row number is checked here because WholeRow uses it unchecked as an offset into
  // its pixels.
  if (y < 0 || y >= s->height) return ZE_UNSUPPORTED;
  ToLibraryRow(s->form, pixels, s->width, s->row.data());
  if (int32_t v = s->cb->row(s->cb->ctx, s->row.data(), y, s->bytes)) {
    s->stop = v;
    return ZE_CANCELLED;
  }
  return ZE_OK;
}

// Checks the page against the file's pages: 0 or LS_NOPAGE.
int32_t CheckPage(const LibCodec *c, const CodecIO &io, int32_t page) {
  // A Photo CD pack's page is the resolution index; its reader checks it.
  if (page == 0 || c->code == LC_PHOTOCD) return 0;
  // Page 0 has already passed, so a codec that cannot count pages is refused here for any other
  // number.
  if (page < 0 || !c->pageCount) return LS_NOPAGE;
  // Counting reads from the source, so it is rewound both before the count and again for the read
  // that follows.
  if (io.seek) io.seek(io.ctx, 0);
  int n = c->pageCount(io);
  if (io.seek) io.seek(io.ctx, 0);
  // Pages count from 0: with n = 3, page 2 passes and page 3 does not. A zero or negative count
  // fails too.
  return n > page ? 0 : LS_NOPAGE;
}

}  // namespace

const LibCodec *LibCodecForCode(int32_t code) {
  // Only the lookup folds the two compressed codes; LibWriteFile keeps the code it was given and
  // chooses the compression from it.
  if (code == LC_TIFFCOMPRESSED) code = LC_TIFF;
  if (code == LC_BMPCOMPRESSED) code = LC_BMP;
  for (const LibCodec *c : kCodecs)
    if (c->code == code) return c;
  return nullptr;
}

const LibCodec *LibCodecForFile(const CodecIO &io) {
  // 4096 bytes: a PICT's version opcode sits past its 512-byte header, a
  // Photo CD pack's signature at its second 2048-byte sector.
  uint8_t head[4096];
  if (!io.read || (io.seek && io.seek(io.ctx, 0) != 0)) return nullptr;
  size_t n = 0;
  // A read may return fewer bytes than asked, so it repeats until the buffer is full or a read
  // returns 0. Bytes past n stay unset, and probes must respect n.
  while (n < sizeof head) {
    size_t got = io.read(io.ctx, head + n, sizeof head - n);
    if (!got) break;
    n += got;
  }
  if (io.seek) io.seek(io.ctx, 0);
  const int64_t size = io.size ? io.size(io.ctx) : -1;
  // Table order decides between codecs that both accept a file. It matters for weak probes such as
  // MacPaint's, which can accept a zero version word and a sufficient size.
  for (const LibCodec *c : kCodecs)
    if (c->probe && c->read && c->probe(head, n, size)) return c;
  return nullptr;
}

// Codes without a case become LS_CORRUPT, including the ZE_UNSUPPORTED that ReadHeader and ReadRow
// return.
int32_t LibStatusOf(int rc) {
  switch (rc) {
    case ZE_OK: return LS_OK;
    case ZE_NOMEM:
    case ZE_TEMPBUF: return LS_NOMEM;
    case ZE_CANCELLED: return LS_CANCEL;
    case ZE_SYSTEM: return LS_READERROR;
    case ZE_DISKFULL: return LS_DISKFULL;
    default: return LS_CORRUPT;
  }
}

namespace {

// A read of the page; a codec that decodes at a reduced scale (JPEG's DCT)
// may deliver the smallest size at least maxWidth x maxHeight (0: full).
int32_t ReadPage(const CodecIO &io, int32_t page, const LibReadCallbacks &cb, int32_t maxWidth, int32_t maxHeight) {
  const LibCodec *c = LibCodecForFile(io);
  if (!c) {
    CodecSetError("no format of the library recognises the file's content");
    return LS_UNSUPPORTED;
  }
  if (int32_t s = CheckPage(c, io, page)) return s;
  ReadState st;
  st.cb = &cb;
  st.code = c->code;
  LibReadOptions opt = {};
  opt.page = page;
  // A null row callback asks for the header alone; ReadRow calls it without a check, so the codec
  // must then stop after the header.
  opt.headerOnly = cb.row ? 0 : 1;
  opt.maxWidth = maxWidth, opt.maxHeight = maxHeight;
  LibImageSink sink = {&st, ReadHeader, ReadRow};
  // Cleared after probing and page counting, so the error text afterwards belongs to this read.
  CodecClearError();
  int rc = c->read(io, &opt, &sink);
  // Tested before rc, or a caller's stop would come back as LS_CANCEL. WholeHeader's LS_NOMEM
  // reaches LibLoadDib this way.
  if (st.stop) return st.stop;
  return LibStatusOf(rc);
}

}  // namespace

int32_t LibReadFile(const CodecIO &io, int32_t page, const LibReadCallbacks &cb) {
  return ReadPage(io, page, cb, 0, 0);
}

int32_t LibPageCount(const CodecIO &io) {
  const LibCodec *c = LibCodecForFile(io);
  if (!c) return -LS_UNSUPPORTED;
  if (!c->pageCount) return 1;
  // Failures are negated to stay apart from counts: a result of 0 or less from the codec becomes
  // -3.
  int n = c->pageCount(io);
  return n > 0 ? n : -LS_CORRUPT;
}

// ---- Whole images ----

namespace {

// The decoded picture in the library's row form, top row first.
struct Whole {
  ImportLibHeader h;
  int32_t bytes = 0;
  std::vector<uint8_t> pixels;
  const LibProgress *progress = nullptr;
  // Counted separately from the row index, since rows may arrive in any order and progress must
  // still rise by one each time.
  int32_t rowsDone = 0;
};

int32_t WholeHeader(void *ctx, const ImportLibHeader *h) {
  Whole *w = (Whole *)ctx;
  w->h = *h;
  w->bytes = LibRowBytes(h->width, h->bitsPerPixel);
  size_t total;
  if (!CheckedMul((size_t)w->bytes, (size_t)h->height, &total)) return LS_NOMEM;
  try {
    // Zero-filled, so a row the codec does not deliver reads as index 0 or black.
    w->pixels.assign(total, 0);
  } catch (const std::bad_alloc &) {
    return LS_NOMEM;
  }
  // The first step announces the row total; the later ones, from WholeRow, report rows done.
  if (w->progress && w->progress->step(w->progress->ctx, h->height)) return LS_CANCEL;
  return 0;
}

int32_t WholeRow(void *ctx, const uint8_t *row, int32_t index, int32_t bytes) {
  Whole *w = (Whole *)ctx;
  // Rows are placed by index, so a bottom-up or interlaced file still ends top row first.
  memcpy(w->pixels.data() + (size_t)index * w->bytes, row, (size_t)std::min(bytes, w->bytes));
  if (w->progress && w->progress->step(w->progress->ctx, ++w->rowsDone)) return LS_CANCEL;
  return 0;
}

// Written byte by byte, so the bitmap is little-endian whatever the host's byte order.
void PutLe32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8), p[2] = (uint8_t)(v >> 16), p[3] = (uint8_t)(v >> 24);
}

}  // namespace

int32_t LibLoadDib(const CodecIO &io, int32_t page, int32_t width, int32_t height, const LibProgress *progress,
                   std::vector<uint8_t> *dib) {
  Whole w;
  w.progress = progress;
  LibReadCallbacks cb = {&w, WholeHeader, WholeRow};
  // A smaller picture is wanted: decoded at the least scale that still holds
  // it (a JPEG from its DCT at 1/8, 1/4 or 1/2), then averaged down.
  const bool smaller = width > 0 && height > 0;
  if (int32_t s = ReadPage(io, page, cb, smaller ? width : 0, smaller ? height : 0)) return s;
  const ImportLibHeader &h = w.h;
  // Compared with the size the codec delivered, which may already be reduced. An exact match skips
  // the averaging and keeps the picture's own depth.
  const bool resample = width > 0 && height > 0 && (width != h.width || height != h.height);
  if (resample && !DimensionsOk(width, height)) return LS_NOMEM;
  const int32_t outW = resample ? width : h.width, outH = resample ? height : h.height;
  const int32_t inBytes = h.bitsPerPixel <= 8 ? 1 : h.bitsPerPixel / 8;
  const int32_t outBits = resample ? 24 : h.bitsPerPixel <= 8 ? 8 : h.bitsPerPixel;
  const int32_t outBytes = outBits / 8;
  // Rounds each row up to 4 bytes: 5 pixels at 24 bits take 15 bytes and get a stride of 16.
  const size_t stride = ((size_t)outW * outBytes + 3) & ~(size_t)3;
  const size_t paletteBytes = outBits == 8 ? 1024 : 0;
  size_t total;
  if (!CheckedMul(stride, (size_t)outH, &total) || !CheckedAdd(total, 40 + paletteBytes, &total)) return LS_NOMEM;
  try {
    dib->assign(total, 0);
  } catch (const std::bad_alloc &) {
    return LS_NOMEM;
  }
  uint8_t *d = dib->data();
  PutLe32(d, 40);
  PutLe32(d + 4, (uint32_t)outW);
  // A positive height marks the rows as bottom-up, which is why the copies below start at outH -
  // 1.
  PutLe32(d + 8, (uint32_t)outH);
  d[12] = 1;
  d[14] = (uint8_t)outBits;
  PutLe32(d + 20, (uint32_t)(stride * outH));
  PutLe32(d + 24, (uint32_t)h.xPelsPerMeter);
  PutLe32(d + 28, (uint32_t)h.yPelsPerMeter);
  if (paletteBytes) {
    PutLe32(d + 32, 256);
    memcpy(d + 40, h.palette, 1024);
  }
  uint8_t *rows = d + 40 + paletteBytes;
  if (!resample) {
    for (int32_t y = 0; y < outH; y++)
      memcpy(rows + (size_t)(outH - 1 - y) * stride, w.pixels.data() + (size_t)y * w.bytes, (size_t)w.bytes);
    return 0;
  }
  // Each output pixel is the mean of the source pixels its area covers (at
  // least one): palette pixels through their colours.
  std::vector<uint32_t> sum((size_t)outW * 3);
  for (int32_t oy = 0; oy < outH; oy++) {
    // Rows y0 up to but not including y1 feed this output row. Shrinking 10 rows to 4 gives 0-2,
    // 2-5, 5-7 and 7-10, with no gap or overlap. When enlarging, the max with y0 + 1 repeats a
    // source row and keeps n above 0 for the division. The products are 64-bit so they cannot
    // overflow.
    const int32_t y0 = (int32_t)((int64_t)oy * h.height / outH);
    const int32_t y1 = std::max(y0 + 1, (int32_t)((int64_t)(oy + 1) * h.height / outH));
    uint8_t *out = rows + (size_t)(outH - 1 - oy) * stride;
    for (int32_t ox = 0; ox < outW; ox++) {
      const int32_t x0 = (int32_t)((int64_t)ox * h.width / outW);
      const int32_t x1 = std::max(x0 + 1, (int32_t)((int64_t)(ox + 1) * h.width / outW));
      uint32_t b = 0, g = 0, r = 0, n = 0;
      for (int32_t y = y0; y < y1; y++) {
        const uint8_t *src = w.pixels.data() + (size_t)y * w.bytes;
        for (int32_t x = x0; x < x1; x++) {
          // Indexes cannot be averaged, so their colours are; both sources start blue, green, red,
          // and a fourth alpha byte is ignored.
          const uint8_t *p = inBytes == 1 ? h.palette[src[x]] : src + (size_t)x * inBytes;
          b += p[0], g += p[1], r += p[2], n++;
        }
      }
      // Adding n / 2 rounds to nearest: 1 and 2 average to (3 + 1) / 2 = 2.
      out[ox * 3] = (uint8_t)((b + n / 2) / n);
      out[ox * 3 + 1] = (uint8_t)((g + n / 2) / n);
      out[ox * 3 + 2] = (uint8_t)((r + n / 2) / n);
    }
  }
  return 0;
}

// ---- Writing ----

namespace {

struct WriteState {
  const LibWriteCallbacks *cb;
  int32_t width = 0, bytes = 0, bits = 0;
  int32_t stop = 0;
  // in holds the caller's row with blue first, out the same row with red first for the codec; out
  // is reused, so a returned row lasts until the next call.
  std::vector<uint8_t> in, out;
};

// Rows never come back null: after a stop the writer gets blank rows and
// the write's result is the stop value.
const uint8_t *SourceRow(void *ctx, int32_t y) {
  WriteState *s = (WriteState *)ctx;
  // Once stopped, the caller's callback is not called again.
  if (s->stop) {
    std::fill(s->out.begin(), s->out.end(), 0);
    return s->out.data();
  }
  if (int32_t v = s->cb->row(s->cb->ctx, s->in.data(), y, s->bytes)) {
    s->stop = v;
    std::fill(s->out.begin(), s->out.end(), 0);
    return s->out.data();
  }
  const uint8_t *p = s->in.data();
  uint8_t *o = s->out.data();
  if (s->bits == 8) {
    memcpy(o, p, (size_t)s->width);
  } else {
    const int n = s->bits / 8;
    for (int32_t x = 0; x < s->width; x++, p += n, o += n) {
      o[0] = p[2], o[1] = p[1], o[2] = p[0];
      if (n == 4) o[3] = p[3];
    }
  }
  return s->out.data();
}

}  // namespace

int32_t LibWriteFile(const CodecIO &out, int32_t code, const ImportLibHeader &header, const LibWriteCallbacks &cb,
                     int32_t quality) {
  const LibCodec *c = LibCodecForCode(code);
  if (!c || !c->write) {
    CodecSetError("the library writes no file of format code %d", code);
    return LS_UNSUPPORTED;
  }
  if (!DimensionsOk(header.width, header.height)) return LS_CORRUPT;
  LibImageInfo info = {};
  info.width = header.width;
  info.height = header.height;
  info.fileBits = header.bitsPerPixel;
  info.transparentIndex = -1;
  info.pages = 1;
  info.xDpi = (int32_t)((header.xPelsPerMeter * 254LL + 5000) / 10000);
  info.yDpi = (int32_t)((header.yPelsPerMeter * 254LL + 5000) / 10000);
  switch (header.bitsPerPixel) {
    case 8: {
      info.form = LPF_INDEX;
      // A count of 0 or one beyond 256 means the full palette.
      info.paletteSize = header.colorsUsed > 0 && header.colorsUsed <= 256 ? header.colorsUsed : 256;
      // Only a full ramp, with entry i equal to i, i, i, counts as grey: the indexes are then grey
      // values already and SourceRow can copy them unchanged.
      bool grey = info.paletteSize == 256;
      for (int i = 0; i < info.paletteSize; i++) {
        info.palette[i][0] = header.palette[i][2];
        info.palette[i][1] = header.palette[i][1];
        info.palette[i][2] = header.palette[i][0];
        grey = grey && header.palette[i][0] == i && header.palette[i][1] == i && header.palette[i][2] == i;
      }
      // A grey ramp goes to formats that hold grey but no palette.
      if (!(c->writeForms & (1u << LPF_INDEX)) && grey && (c->writeForms & (1u << LPF_GREY))) info.form = LPF_GREY;
      if (!(c->writeForms & (1u << info.form))) return LS_PALETTE;
      break;
    }
    case 24: info.form = LPF_RGB; break;
    case 32: info.form = LPF_RGBA; break;
    // Depths 1, 2 and 4 are refused too, so a header taken from a read of such a file must be set
    // to 8 first.
    default: return LS_DEPTH;
  }
  if (!(c->writeForms & (1u << info.form))) return LS_DEPTH;
  if (code == LC_BMPCOMPRESSED && header.bitsPerPixel != 8) return LS_DEPTH;  // RLE8 holds 8 bits only
  WriteState st;
  st.cb = &cb;
  st.width = header.width;
  st.bits = header.bitsPerPixel;
  st.bytes = LibRowBytes(header.width, header.bitsPerPixel);
  try {
    st.in.assign((size_t)st.bytes, 0);
    st.out.assign((size_t)st.bytes, 0);
  } catch (const std::bad_alloc &) {
    return LS_NOMEM;
  }
  LibImageSource src = {&st, SourceRow};
  LibWriteOptions opt = {};
  opt.quality = quality;
  opt.compression = code == LC_TIFFCOMPRESSED || code == LC_BMPCOMPRESSED ? 1 : 0;
  CodecClearError();
  int rc = c->write(out, &info, &src, &opt);
  if (st.stop) return st.stop;
  if (rc == ZE_OK) return LS_OK;
  // ZE_SYSTEM is caught here because LibStatusOf would report it as a read error, while in a write
  // it is taken as a full disk.
  return rc == ZE_SYSTEM ? LS_DISKFULL : LibStatusOf(rc);
}
