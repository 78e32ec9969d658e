// Fuzz target of the "DRAS A" reader and the line-planar engine: header
// checks, sequential rows at every delivered size, narrow and wide random
// spans, in-place writes and a reopen, on any bytes.
#include "codecs/drascodec.h"
#include "tests/native/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  EachDeliveredSize(m, [&](int want) {
    LinePlanarFile *f = new LinePlanarFile();
    DrasInfo info;
    if (DrasOpenRead(f, &info, m.io(), want) == ZE_OK) {
      const int w = info.width, h = info.height;
      ReadFirstRows(h, 2, [&](uint8_t **out) { return LinePlanarReadNextRow(f, out); });
      std::vector<uint8_t> span((size_t)w * f->wantBytes);
      for (int row = 0; row < h && row < kFuzzRows; row += 5) {
        const int first = (row * 7) % w, last = row % 2 ? w - 1 : first;
        if (LinePlanarReadRows(f, span.data(), first, last, row) == ZE_OK && want == 4)
          LinePlanarWriteRows(f, span.data(), first, last, row);
      }
      LinePlanarWriteRows(f, nullptr, 0, 0, 0);
      LinePlanarClose(f);
      if (LinePlanarAttach(f, m.io()) == ZE_OK) LinePlanarReadRows(f, span.data(), 0, w - 1, h - 1);
    }
    delete f;
  });
  return 0;
}
