// Fuzz target of the IFF ILBM reader: the chunk walk, ByteRun1 and plane
// conversion at every delivered size, and random row access, on any bytes.
#include "formats/iffcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m;
  m.bytes.assign(data, data + size);
  for (int want : {0, 1, 3, 4}) {
    m.pos = 0;
    IffReader *r = new IffReader();
    if (IffOpenRead(r, m.io(), want) == ZE_OK) {
      const int w = r->info.width, h = r->info.height;
      uint8_t *p;
      for (int row = 0; row < h && row < 64; row++)
        if (IffReadNextRow(r, (row % 3) ? &p : nullptr) != ZE_OK) break;
      std::vector<uint8_t> span((size_t)w * r->wantBytes);
      for (int row = 0; row < h && row < 64; row += 7) IffReadRows(r, span.data(), row % w, w - 1, row);
      IffClose(r);
      if (IffAttach(r, m.io()) == ZE_OK && h > 0 && IffReadNextRow(r, &p) == ZE_OK && p == nullptr) __builtin_trap();
    }
    delete r;
  }
  return 0;
}
