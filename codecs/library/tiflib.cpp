// TIFF codec of the image-format library: any image of a file, its directory
// chosen by position, through the program's own TIFF codec
// (codecs/tifcodec.h); written uncompressed, or compressed (PackBits at 8
// bits, LZW above) for format code 9. Portable: no windows.h.
#include "codecs/tifcodec.h"
#include "codecs/library/libcodec.h"
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Adapts the program's TIFF reader and writer to the library's codec table. Reading opens the
// directory chosen by page, reports its size and form to the sink, then converts each row from
// blue-first to red-first order and puts mirrored or bottom-up images upright. Writing sets up the
// parameters, converts rows the other way, expands palette images to 24-bit colour and finishes
// the file only when every row went through.
bool TifProbe(const uint8_t *head, size_t n, int64_t) {
  bool be;
  return n >= 8 && TiffCheckHeader(head, n, &be) != 0;
}

int TifPages(const CodecIO &io) { return TiffCountDirectories(io); }

int TifRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  // Allocated without exceptions, so running out of memory comes back as ZE_NOMEM.
  std::unique_ptr<TiffReader> r(new (std::nothrow) TiffReader());
  if (!r) return ZE_NOMEM;
  r->directory = opt ? opt->page : 0;
  int rc = TiffOpenRead(r.get(), io);
  if (rc != ZE_OK) return rc;
  const TiffImage &im = r->image;
  LibImageInfo info = {};
  info.width = im.width, info.height = im.height;
  info.fileBits = im.bitsPerPixel;
  info.transparentIndex = -1;
  info.xDpi = im.xResolution, info.yDpi = im.yResolution;
  info.pages = 1;
  info.compressed = im.compression != kTifNone;
  int outBytes;
  switch (r->form.kind) {
    case kTifGrey: info.form = LPF_GREY, outBytes = 1; break;
    // The reader is asked for 5 bytes a pixel here, of which the row loop passes on the first
    // four, with the first and third swapped.
    case kTifCmyk: info.form = LPF_CMYK, outBytes = 5; break;
    default: info.form = r->form.alpha ? LPF_RGBA : LPF_RGB, outBytes = r->form.alpha ? 4 : 3; break;
  }
  if ((rc = sink->header(sink->ctx, &info)) != ZE_OK) return rc;
  if (opt && opt->headerOnly) return ZE_OK;
  const bool topFirst = (im.imageFlags & IF_TOPFIRST) != 0, mirror = (im.imageFlags & IF_RIGHTORIGIN) != 0;
  std::vector<uint8_t> px, row;
  try {
    px.assign((size_t)im.width * outBytes, 0);
    // Four bytes a pixel is the widest row sent to the sink; grey and RGB rows use only the front
    // of it.
    row.assign((size_t)im.width * 4, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  for (int32_t f = 0; f < im.height; f++) {
    int got = TiffReadPixelRows(r.get(), f, 1, px.data(), outBytes);
    if (got < 0) return got;
    // A negative count is an error code and goes back as it is; no row at all counts as the end of
    // the file.
    if (got != 1) return ZE_EOF;
    uint8_t *o = row.data();
    for (int32_t x = 0; x < im.width; x++) {
      // For a right-hand origin the row is read backwards: at width 4, x = 0 takes pixel 3.
      const uint8_t *p = px.data() + (size_t)(mirror ? im.width - 1 - x : x) * outBytes;
      switch (info.form) {
        case LPF_GREY: o[x] = p[0]; break;
        case LPF_RGB: o[x * 3] = p[2], o[x * 3 + 1] = p[1], o[x * 3 + 2] = p[0]; break;
        case LPF_RGBA: o[x * 4] = p[2], o[x * 4 + 1] = p[1], o[x * 4 + 2] = p[0], o[x * 4 + 3] = p[3]; break;
        default: o[x * 4] = p[2], o[x * 4 + 1] = p[1], o[x * 4 + 2] = p[0], o[x * 4 + 3] = p[3]; break;
      }
    }
    // Rows are read in file order and numbered from the top for the sink: in a bottom-up image of
    // height 10, f = 0 is sent as row 9.
    if ((rc = sink->row(sink->ctx, topFirst ? f : im.height - 1 - f, o)) != ZE_OK) return rc;
  }
  return ZE_OK;
}

int TifWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *opt) {
  TiffWriteParams p;
  p.width = info->width, p.height = info->height;
  const bool grey = info->form == LPF_GREY;
  const bool alpha = info->form == LPF_RGBA;
  if (!grey && !alpha && info->form != LPF_RGB && info->form != LPF_INDEX) return ZE_UNSUPPORTED;
  // Palette images fall under 24 bits, as their rows are written as full colours.
  p.bitsPerPixel = grey ? 8 : alpha ? 32 : 24;
  p.callerBytes = grey ? 1 : alpha ? 4 : 3;
  p.compression = TiffSaveCompression(p.bitsPerPixel, opt && opt->compression);
  p.xResolution = info->xDpi, p.yResolution = info->yDpi;
  std::unique_ptr<TiffWriter> w(new (std::nothrow) TiffWriter());
  if (!w) return ZE_NOMEM;
  int rc = TiffCreateWrite(w.get(), io, p);
  if (rc != ZE_OK) return rc;
  std::vector<uint8_t> row;
  try {
    row.assign((size_t)info->width * p.callerBytes, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  for (int32_t y = 0; y < info->height && rc == ZE_OK; y++) {
    const uint8_t *s = src->row(src->ctx, y);
    if (!s) return ZE_CANCELLED;
    uint8_t *o = row.data();
    for (int32_t x = 0; x < info->width; x++) {
      if (grey) {
        o[x] = s[x];
        continue;
      }
      // Palette pixels are looked up here, so from this point indexed and direct colours share the
      // same swap to blue-first order.
      const uint8_t *c = info->form == LPF_INDEX ? info->palette[s[x]] : s + (size_t)x * p.callerBytes;
      uint8_t *d = o + (size_t)x * p.callerBytes;
      d[0] = c[2], d[1] = c[1], d[2] = c[0];
      if (alpha) d[3] = c[3];
    }
    rc = TiffWritePixelRows(w.get(), o, 1);
  }
  // Reached with ZE_OK only after all rows are written; a failed row leaves its own code as the
  // result.
  if (rc == ZE_OK) rc = TiffFinishWrite(w.get());
  return rc;
}

}  // namespace

extern const LibCodec kLibTiff = {
    0,
    "TIFF",
    TifProbe,
    TifRead,
    TifPages,
    TifWrite,
    (1u << LPF_INDEX) | (1u << LPF_GREY) | (1u << LPF_RGB) | (1u << LPF_RGBA),
};
