// Fuzz target of the Targa reader: whole-image decoding at several pixel
// forms, random row access (through the decoder's source and through one of
// its own), header and footer reading and the caption text, on any bytes.
#include "codecs/tgacodec.h"
#include "tests/native/fuzz_util.h"
#include <cstring>
// The codec is compiled into this target, so that its branches carry the
// fuzzer's coverage marks (the shared portable library is built without them);
// the library's copy is then never linked in.
#include "codecs/tgacodec.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  // Pictures of many megapixels are valid; they only slow the search down.
  if (size >= 18) {
    unsigned w = data[12] | data[13] << 8, h = data[14] | data[15] << 8;
    if ((uint64_t)w * h > (1u << 18)) return 0;
  }
  std::vector<uint8_t> pixels;
  int w = 0, h = 0, bpp = 0;
  for (int wanted : {0, 4, 1}) {
    m.pos = 0;
    if (TgaReadImage(m.io(), wanted, &pixels, &w, &h, &bpp) == ZE_OK && pixels.size() != (size_t)w * h * bpp)
      __builtin_trap();
  }

  TgaDecoder *d = new TgaDecoder();
  m.pos = 0;
  if (TgaOpenRead(d, m.io(), 3, 1) == ZE_OK) {
    std::vector<uint8_t> row((size_t)d->width * 3);
    MemoryFile own = InputFile(data, size);  // a source of the reader's own
    for (int r = 0; r < d->height && r < kFuzzRows; r += 7) {
      TgaReadRows(d, row.data(), r % d->width, d->width - 1, r);
      TgaReadRowsFrom(d, own.io(), row.data(), r % d->width, d->width - 1, r);
    }
    TgaBeginRead(d);
    ReadFirstRows(d->height, 2, [&](uint8_t **out) { return TgaReadNextRow(d, out); });
  }
  TgaClose(d);
  delete d;

  char text[24] = "x";
  CodecIO io = m.io();
  if (GetTgaInfoText(&io, text, sizeof text) >= sizeof text) __builtin_trap();
  m.pos = 0;
  TgaHeader hd;
  uint8_t id[256];
  TgaReadHeader(m.io(), &hd, id);
  return 0;
}
