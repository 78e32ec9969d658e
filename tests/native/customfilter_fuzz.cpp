// Fuzz target of the custom filter kernel files: any bytes as a ".FLT" file;
// a refused file leaves the record as it was.
#include "effects/filters/kernels.h"
#include <cstring>
// Compiled in for the fuzzer's coverage marks (see tga_fuzz.cpp).
#include "effects/filters/customfilter.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CustomFilterRecord r = {};
  r.width = 3, r.divisor = 7;
  const CustomFilterRecord before = r;
  std::vector<int32_t> kernel;
  if (!ParseCustomFilter((const char *)data, size, &r, &kernel)) {
    if (memcmp(&r, &before, sizeof r) != 0 || !kernel.empty()) __builtin_trap();
    return 0;
  }
  if ((int64_t)r.width * r.height != (int64_t)kernel.size() || r.divisor == 0) __builtin_trap();
  return 0;
}
