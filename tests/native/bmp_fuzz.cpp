// Fuzz target of the bitmap reader: header checks, sequential and random row
// reading at every delivered size, in-place writes and the packed DIB, on any
// bytes (with or without a file header).
#include "codecs/bmpcodec.h"
#include "tests/native/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  EachDeliveredSize(m, [&](int want) {
    BmpReader *r = new BmpReader();
    if (BmpOpenRead(r, m.io(), want) == ZE_OK) {
      const int w = r->info.width, h = r->info.height;
      std::vector<uint8_t> span((size_t)w * r->wantBytes);
      for (int row = 0; row < h && row < kFuzzRows; row += 5)
        if (BmpReadRows(r, span.data(), row % w, w - 1, row) == ZE_OK && want == 4 && row % 2)
          BmpWriteRows(r, span.data(), row % w, w - 1, row);
      BmpWriteRows(r, nullptr, 0, 0, 0);
      BmpBeginRead(r);
      ReadFirstRows(h, 2, [&](uint8_t **out) { return BmpReadNextRow(r, out); });
    }
    BmpClose(r);
    delete r;
  });
  m.pos = 0;
  std::vector<uint8_t> dib;
  if (BmpReadPackedDib(m.io(), &dib) == ZE_OK && dib.size() < 40) __builtin_trap();
  return 0;
}
