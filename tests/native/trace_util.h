// Shared by the tracer's test and fuzz target: a mask of inside pixels traced
// through the stages, every boundary checked to close, and the mask's
// 8-connected regions counted by plain flood filling. Header only.
#pragma once
#include "geometry/trace/tracecore.h"
#include <cstdlib>
#include <vector>

struct TraceMask {
  int width = 0, height = 0;
  std::vector<uint8_t> in;  // row 0 the top
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && in[(size_t)y * width + x]; }
};

// Regions of 8-connected inside pixels.
inline int CountRegions(const TraceMask &m) {
  std::vector<uint8_t> seen(m.in.size(), 0);
  std::vector<int> stack;
  int regions = 0;
  for (int i = 0; i < (int)m.in.size(); i++) {
    if (!m.in[i] || seen[i]) continue;
    regions++;
    stack.push_back(i), seen[i] = 1;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int x = at % m.width, y = at / m.width;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          const int nx = x + dx, ny = y + dy;
          if (!m.At(nx, ny) || seen[(size_t)ny * m.width + nx]) continue;
          seen[(size_t)ny * m.width + nx] = 1;
          stack.push_back(ny * m.width + nx);
        }
    }
  }
  return regions;
}

struct TracedBoundary {
  bool inner = false, single = false;
  std::vector<int32_t> points;  // x, y pairs
};

// Scans the mask (alpha 255 inside, 0 outside at the default range) and
// follows every boundary; false when a stage failed. area: the whole mask
// unless given.
inline bool TraceMaskBoundaries(const TraceMask &m, std::vector<TracedBoundary> *out, TraceSettings *settings = nullptr,
                                const TraceArea *box = nullptr) {
  TraceSettings local{};
  TraceSettings &t = settings ? *settings : local;
  if (!settings) t.method = TRACE_ALPHA, t.low = 127, t.high = 255;
  if (TraceAllocRuns(&t, m.height) != ZE_OK) return false;
  const TraceArea area = box ? *box : TraceArea{0, 0, m.width - 1, m.height - 1};
  std::vector<uint8_t> row((size_t)m.width * 4);
  bool ok = true;
  for (int y = area.top; y <= area.bottom && ok; y++) {
    for (int x = 0; x < m.width; x++) row[(size_t)x * 4 + 3] = m.At(x, y) ? 255 : 0;
    const int count = area.right - area.left + 1;
    ok = TraceScanRow(&t, y, row.data() + (size_t)area.left * 4, area.left, count, 4, 0, nullptr, 0) == ZE_OK;
  }
  while (ok) {
    const int rc = TraceFollowContours(&t, area, nullptr);
    if (rc == TRACE_NOREGION) break;
    if (rc != ZE_OK) {
      ok = false;
      break;
    }
    TracedBoundary b;
    b.inner = t.flags & TRACE_INNER;
    b.single = t.flags & TRACE_SINGLEPIXEL;
    b.points.assign(t.points, t.points + 2 * t.pointCount);
    out->push_back(b);
  }
  // Every run's ends lie on some boundary once all are traced.
  for (int y = 0; ok && y < m.height; y++)
    for (int i = 0; i < t.runs[y].count; i++) ok = t.runs[y].runs[i].visited == 0x3;
  TraceFreeWork(&t, m.height);
  return ok;
}

// A boundary closes: it starts and ends on one inside pixel, and each step
// goes to one of the eight neighbours, inside the mask.
inline bool BoundaryCloses(const TraceMask &m, const TracedBoundary &b) {
  if (b.single) return b.points.empty();
  const size_t n = b.points.size() / 2;
  if (n < 2 || b.points[0] != b.points[2 * n - 2] || b.points[1] != b.points[2 * n - 1]) return false;
  for (size_t i = 0; i < n; i++) {
    if (!m.At(b.points[2 * i], b.points[2 * i + 1])) return false;
    if (i && (std::abs(b.points[2 * i] - b.points[2 * i - 2]) > 1 ||
              std::abs(b.points[2 * i + 1] - b.points[2 * i - 1]) > 1))
      return false;
  }
  return true;
}
