// The fuzz pass of the image-format library's paged readers (GIF, PCX, DCX,
// TIFF): every page the file claims (a few), header only and whole, rows
// checked to lie inside the picture, on any bytes. Header only; the target
// compiles its codec in beside it for the fuzzer's coverage marks.
#pragma once
#include "codecs/library/libcodec.h"
#include "tests/native/fuzz_util.h"

namespace libpages_fuzz {

struct Seen {
  int32_t width = 0, height = 0, rows = 0;
};

inline int Header(void *ctx, const LibImageInfo *info) {
  Seen *s = (Seen *)ctx;
  if (info->width < 1 || info->height < 1 || info->paletteSize < 0 || info->paletteSize > 256) __builtin_trap();
  s->width = info->width, s->height = info->height;
  return ZE_OK;
}

inline int Row(void *ctx, int32_t y, const uint8_t *pixels) {
  Seen *s = (Seen *)ctx;
  if (y < 0 || y >= s->height || !pixels) __builtin_trap();
  // Many rows are valid; they only slow the search down.
  return ++s->rows > kFuzzRows * 16 ? ZE_CANCELLED : ZE_OK;
}

}  // namespace libpages_fuzz

// Reads data as codec c: every page the file claims (a few), header only and
// whole.
inline void FuzzLibPages(const LibCodec &c, const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  int pages = 1;
  if (c.pageCount) {
    pages = c.pageCount(m.io());
    m.pos = 0;
  }
  for (int page = 0; page < pages && page < 3; page++)
    for (int headerOnly : {1, 0}) {
      libpages_fuzz::Seen s;
      LibImageSink sink = {&s, libpages_fuzz::Header, libpages_fuzz::Row};
      LibReadOptions opt = {page, 0, 0, headerOnly};
      m.pos = 0;
      c.read(m.io(), &opt, &sink);
    }
}
