// Fuzz target of the Scitex CT reader: the header's text fields, sequential
// rows, random spans and in-place writes, on any bytes.
#include "codecs/sctcodec.h"
#include "tests/native/fuzz_util.h"
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  LinePlanarFile *f = new LinePlanarFile();
  SctInfo info;
  if (SctOpenRead(f, &info, m.io(), 0) == ZE_OK) {
    const int w = info.width, h = info.height;
    ReadFirstRows(h, 2, [&](uint8_t **out) { return LinePlanarReadNextRow(f, out); });
    std::vector<uint8_t> span((size_t)w * f->wantBytes);
    for (int row = 0; row < h && row < kFuzzRows; row += 5) {
      const int first = (row * 3) % w;
      if (LinePlanarReadRows(f, span.data(), first, w - 1, row) == ZE_OK && row % 2)
        LinePlanarWriteRows(f, span.data(), first, w - 1, row);
    }
    LinePlanarWriteRows(f, nullptr, 0, 0, 0);
  }
  delete f;
  char text[15];
  if (size >= 8) {
    double v;
    memcpy(&v, data, sizeof v);
    FormatScitexNumber(v, text);
    if (strlen(text) != 14) __builtin_trap();
  }
  return 0;
}
