// The image-format library's Photo CD codec (its format code 39): the same
// reader of image packs as the Photo CD library, delivering colour rows at the
// resolution index given as the page, or at the smallest base resolution that
// covers a size asked for.
#include "codecs/library/libcodec.h"
#include "codecs/photocd/pcdcodec.h"
#include <cstring>

namespace {

bool ProbePcd(const uint8_t *head, size_t n, int64_t) {
  return n >= kPcdSector + 7 && memcmp(head + kPcdSector, "PCD_IPI", 7) == 0;
}

struct Delivery {
  LibImageSink *sink;
  PcdRender render;
  std::vector<uint8_t> rgb;
};

int DeliverRow(void *ctx, int32_t y, const uint8_t *ycc) {
  Delivery *d = (Delivery *)ctx;
  PcdYccToColour(ycc, d->rgb.data(), 3, d->rgb.size() / 3, &d->render);
  return d->sink->row(d->sink->ctx, y, d->rgb.data());
}

int ReadPcd(const CodecIO &in, const LibReadOptions *opt, LibImageSink *sink) {
  uint32_t mask = 0;
  int rc = PcdProbe(in, &mask);
  if (rc != ZE_OK) return rc;
  int32_t code = 0, w = 0, h = 0;
  if (opt && (opt->maxWidth > 0 || opt->maxHeight > 0)) {
    // A size asked for: the smallest base resolution that covers it.
    for (int32_t c = PCD_BASE16; c <= PCD_BASE && !code; c++)
      if ((mask & (1u << c)) && PcdResolutionSize(c, &w, &h) &&
          (c == PCD_BASE || (w >= opt->maxWidth && h >= opt->maxHeight)))
        code = c;
  } else {
    // The page is the resolution index the user chose.
    code = PcdIndexCode(opt ? opt->page : 0);
    if (!(mask & (1u << code)) || !PcdResolutionSize(code, &w, &h)) code = 0;
  }
  if (!code) {
    CodecSetError("the pack does not hold the resolution asked for");
    return ZE_UNSUPPORTED;
  }
  LibImageInfo info{};
  info.width = w, info.height = h, info.form = LPF_RGB, info.fileBits = 24, info.transparentIndex = -1;
  info.pages = 1;
  rc = sink->header(sink->ctx, &info);
  if (rc || (opt && opt->headerOnly)) return rc;
  Delivery d{sink, {}, std::vector<uint8_t>((size_t)w * 3)};
  PcdDefaultRender(&d.render);
  return PcdReadYcc(in, code, 0, h, DeliverRow, &d);
}

}  // namespace

const LibCodec kLibPcd = {39, "PCD", ProbePcd, ReadPcd, nullptr, nullptr, 0};
