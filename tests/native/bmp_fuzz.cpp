// Fuzz target of the bitmap reader: header checks, sequential and random row
// reading at every delivered size, in-place writes and the packed DIB, on any
// bytes (with or without a file header).
#include "formats/bmpcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m;
  m.bytes.assign(data, data + size);
  for (int want : {0, 1, 3, 4}) {
    m.pos = 0;
    BmpReader *r = new BmpReader();
    if (BmpOpenRead(r, m.io(), want) == ZE_OK) {
      const int w = r->info.width, h = r->info.height;
      std::vector<uint8_t> span((size_t)w * r->wantBytes);
      for (int row = 0; row < h && row < 64; row += 5)
        if (BmpReadRows(r, span.data(), row % w, w - 1, row) == ZE_OK && want == 4 && row % 2)
          BmpWriteRows(r, span.data(), row % w, w - 1, row);
      BmpWriteRows(r, nullptr, 0, 0, 0);
      BmpBeginRead(r);
      uint8_t *p;
      for (int row = 0; row < h && row < 64; row++)
        if (BmpReadNextRow(r, (row & 1) ? &p : nullptr) != ZE_OK) break;
    }
    BmpClose(r);
    delete r;
  }
  m.pos = 0;
  std::vector<uint8_t> dib;
  if (BmpReadPackedDib(m.io(), &dib) == ZE_OK && dib.size() < 40) __builtin_trap();
  return 0;
}
