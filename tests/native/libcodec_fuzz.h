// The fuzz pass of one of the image-format library's readers: the probe, the
// page count, a header-only read and a read stopped by the sink after
// kFuzzRows rows, the rows checked against the header's size. Header only.
#pragma once
#include "codecs/library/libcodec.h"
#include "tests/native/fuzz_util.h"
#include <cstring>

inline void FuzzLibCodec(const LibCodec &codec, const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  codec.probe(data, size, (int64_t)size);
  if (codec.pageCount) {
    m.pos = 0;
    codec.pageCount(m.io());
  }
  struct Ctx {
    LibImageInfo info;
    int rows;
  } ctx{};
  LibImageSink sink;
  sink.ctx = &ctx;
  sink.header = [](void *c, const LibImageInfo *info) {
    Ctx *x = (Ctx *)c;
    x->info = *info;
    if (info->width < 1 || info->height < 1 || info->width > kMaxCodecWidth || info->height > kMaxCodecHeight)
      __builtin_trap();
    if (info->form == LPF_INDEX && (info->paletteSize < 1 || info->paletteSize > 256)) __builtin_trap();
    return 0;
  };
  sink.row = [](void *c, int32_t y, const uint8_t *p) {
    Ctx *x = (Ctx *)c;
    if (y < 0 || y >= x->info.height) __builtin_trap();
    const int bytes = x->info.form == LPF_RGB ? 3 : x->info.form >= LPF_RGBA ? 4 : 1;
    unsigned sum = 0;
    for (size_t i = 0; i < (size_t)x->info.width * bytes; i++) sum += p[i];  // every byte readable
    if (x->info.form == LPF_INDEX)
      for (int i = 0; i < x->info.width; i++)
        if (p[i] >= x->info.paletteSize) __builtin_trap();
    (void)sum;
    return ++x->rows >= kFuzzRows ? 1 : 0;
  };
  for (int headerOnly = 1; headerOnly >= 0; headerOnly--) {
    LibReadOptions opt{};
    opt.headerOnly = headerOnly;
    ctx.rows = 0;
    m.pos = 0;
    codec.read(m.io(), &opt, &sink);
  }
}
