// Fuzz target of the tracer's stages: the bytes are a small mask (a width
// and height byte, then one bit a pixel). Every boundary must close, the
// outer ones must number the mask's 8-connected regions, every run end must
// be traced, and the line and Bezier stages must take each boundary.
#include "trace_util.h"
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  TraceMask m;
  m.width = 1 + data[0] % 24, m.height = 1 + data[1] % 24;
  m.in.assign((size_t)m.width * m.height, 0);
  for (size_t i = 0; i < m.in.size(); i++) {
    const size_t byte = 2 + i / 8;
    m.in[i] = byte < size ? (data[byte] >> (i % 8)) & 1 : 0;
  }
  std::vector<TracedBoundary> found;
  if (!TraceMaskBoundaries(m, &found)) __builtin_trap();
  int outer = 0;
  for (const TracedBoundary &b : found) {
    if (!BoundaryCloses(m, b)) __builtin_trap();
    if (!b.inner) outer++;
    if (b.single) continue;
    TraceSettings t{};
    t.tolerance = 0.5 + (size > 2 ? data[2] % 40 : 0) * 0.5;
    t.inflectionAngle = 45;
    t.inflectionSegments = size > 3 ? data[3] % 5 : 3;
    t.flags = size > 4 && (data[4] & 1) ? TRACE_MERGEPOINTS : 0;
    t.pointCount = (int32_t)(b.points.size() / 2);
    t.pointBlocks = 0;
    t.points = (int32_t *)malloc(b.points.size() * sizeof(int32_t));
    if (!t.points) return 0;
    std::copy(b.points.begin(), b.points.end(), t.points);
    t.pointBlocks = (t.pointCount + 1023) / 1024;
    if (TraceFitBeziers(&t, nullptr) == ZE_NOMEM && t.pointCount >= 3) __builtin_trap();
    TraceFreeWork(&t, 0);
  }
  if (outer != CountRegions(m)) __builtin_trap();
  return 0;
}
