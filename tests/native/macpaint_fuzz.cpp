// Fuzz target of the library's MacPaint reader.
#include "tests/native/libcodec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzLibCodec(kLibMacPaint, data, size);
  return 0;
}
