// Fuzz target of the IFF ILBM reader: the chunk walk, ByteRun1 and plane
// conversion at every delivered size, and random row access, on any bytes.
#include "codecs/iffcodec.h"
#include "tests/native/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  EachDeliveredSize(m, [&](int want) {
    IffReader *r = new IffReader();
    if (IffOpenRead(r, m.io(), want) == ZE_OK) {
      const int w = r->info.width, h = r->info.height;
      ReadFirstRows(h, 3, [&](uint8_t **out) { return IffReadNextRow(r, out); });
      std::vector<uint8_t> span((size_t)w * r->wantBytes);
      for (int row = 0; row < h && row < kFuzzRows; row += 7) IffReadRows(r, span.data(), row % w, w - 1, row);
      IffClose(r);
      uint8_t *p;
      if (IffAttach(r, m.io()) == ZE_OK && h > 0 && IffReadNextRow(r, &p) == ZE_OK && p == nullptr) __builtin_trap();
    }
    delete r;
  });
  return 0;
}
