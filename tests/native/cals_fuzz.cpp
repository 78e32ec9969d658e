// Fuzz target of the library's CALS raster reader.
#include "tests/native/libcodec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzLibCodec(kLibCals, data, size);
  return 0;
}
