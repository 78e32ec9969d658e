// Fuzz target of the library's X bitmap reader.
#include "tests/native/libcodec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzLibCodec(kLibXbm, data, size);
  return 0;
}
