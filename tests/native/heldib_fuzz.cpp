// Fuzz target of the held clipboard bitmap: the checks against its block and
// every row read back, on any bytes taken as a DIB without a file header.
#include "paint/clipboard/heldib.h"
#include "tests/native/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HeldDib *d = new HeldDib();
  if (OpenHeldDib(d, data, size, 4096) == ZE_OK) {
    const int w = d->reader.info.width, h = d->reader.info.height;
    std::vector<uint8_t> row((size_t)w * 4);
    // Every row lies inside the block: none may fail to read.
    for (int y = 0; y < h && y < kFuzzRows; y++)
      if (ReadHeldDibRow(d, row.data(), 0, w - 1, y) != ZE_OK) __builtin_trap();
  }
  BmpClose(&d->reader);
  delete d;
  return 0;
}
