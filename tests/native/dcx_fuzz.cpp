// Fuzz target of the image-format library's Dcx reader (libpages_fuzz.h).
#include "tests/native/libpages_fuzz.h"
// The codec is compiled into this target, so that its branches carry the
// fuzzer's coverage marks; the library's copy is then never linked in.
#include "codecs/library/pcxcodec.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzLibPages(kLibDcx, data, size);
  return 0;
}
