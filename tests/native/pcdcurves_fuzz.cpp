// Fuzz target of the Photo CD curve files: the values text and, after the
// first NUL byte, the companion's control points; then the editor's curve
// over whatever points were kept.
#include "formats/photocd/pcdcurves.h"
#include <cstring>
#include "formats/photocd/pcdcurves.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *text = (const char *)data;
  const char *nul = (const char *)memchr(text, 0, size);
  const size_t first = nul ? (size_t)(nul - text) : size;
  PcdCurveBlock b{};
  ParsePCDLutText(text, first, nul ? nul + 1 : nullptr, nul ? size - first - 1 : 0, &b);
  if (b.count < 2 || b.count > kPcdMaxPoints) __builtin_trap();
  for (int i = 1; i < b.count; i++)
    if (b.points[0][i].x <= b.points[0][i - 1].x || b.points[0][i].y < 0 || b.points[0][i].y > 255) __builtin_trap();
  RecomputePCDCurve(&b, 0, b.count - 1, 0);
  return 0;
}
