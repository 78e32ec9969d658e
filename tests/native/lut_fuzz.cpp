// Fuzz target of the LUT and curve file texts: any bytes, split into a LUT
// text and a curve text at the first 0xFF byte. A text without a value
// changes nothing; points stay within their bounds and increase.
#include "effects/colour/maps.h"
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const uint8_t *split = (const uint8_t *)memchr(data, 0xFF, size);
  const size_t lutSize = split ? (size_t)(split - data) : size;
  const char *curve = split ? (const char *)split + 1 : nullptr;
  const size_t curveSize = split ? size - lutSize - 1 : 0;
  std::unique_ptr<ImageControlParams> p(new ImageControlParams{}), before(new ImageControlParams{});
  p->model = size % 3 == 0 ? IC_CMYK : IC_RGB;
  InitImageControl(p.get());
  *before = *p;
  bool read = false;
  if (ParseLutText((const char *)data, lutSize, curve, curveSize, p.get(), &read) != LUT_READ) {
    if (memcmp(p.get(), before.get(), sizeof *p) != 0) __builtin_trap();
    return 0;
  }
  for (const CurveSet &s : p->sets) {
    if (s.pointCount < 0 || s.pointCount > IC_MAXPOINTS) __builtin_trap();
    for (int i = 0; i < s.pointCount; i++)
      if (s.points[0][i].x < 0 || s.points[0][i].x > 255 || (i && s.points[0][i].x <= s.points[0][i - 1].x))
        __builtin_trap();
  }
  return 0;
}
