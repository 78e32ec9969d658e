// Fuzz target of the library's GEM raster reader.
#include "tests/native/libcodec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzLibCodec(kLibGemImg, data, size);
  return 0;
}
