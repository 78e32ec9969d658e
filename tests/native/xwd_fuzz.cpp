// Fuzz target of the library's X window dump reader.
#include "tests/native/libcodec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzLibCodec(kLibXwd, data, size);
  return 0;
}
