// The CMYK curve editor's arithmetic. The segments are the Photo CD tone
// curves' Hermite spans: one implementation over both.
#include "geometry/calibration/cmykcurve.h"
#include "formats/photocd/pcdcurves.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The field leaves out pixel 0 and the last pixel, so a size of 258 gives a span of 255, one pixel
// per value. The floor of 4 keeps the divisor at 1 or more.
int Span(int32_t size) { return std::max<int32_t>(4, size) - 3; }
int Points(const CMYKTables &t) { return std::clamp<int32_t>(t.pointCount, 0, kCMYKMaxPoints); }
bool InMask(const CMYKTables &t, int k) { return (t.curveMask >> k) & 1; }

}  // namespace

void CurveFieldValue(const CurveField &f, int px, int py, int *x, int *y) {
  const int w = Span(f.width), h = Span(f.height);
  *x = ((px - 1) * 255 + w / 2) / w;
  *y = 255 - ((py - 1) * 255 + h / 2) / h;
}

void CurveFieldPoint(const CurveField &f, int x, int y, int *px, int *py) {
  const int w = Span(f.width), h = Span(f.height);
  *px = (x * w + 127) / 255 + 1;
  *py = h - (y * h + 127) / 255 + 1;
}

int CurveDragDelta(const CurveField &f, int dy) {
  // Rounded the same way up and down: truncation would hold a point that is
  // dragged up one pixel at a time where it is.
  const int h = Span(f.height), d = (std::abs(dy) * 255 + h / 2) / h;
  // Client y grows downwards, so a drag up raises the value: with a span of 127, dy = -1 gives
  // (255 + 63) / 127 = 2, returned as +2.
  return dy < 0 ? d : -d;
}

int HitCMYKPoint(const CMYKTables &t, int x, int y, int *curve) {
  for (int k = 0; k < kCMYKTableCount; k++) {
    if (!InMask(t, k)) continue;
    for (int j = 0; j < Points(t); j++) {
      const int dx = t.curves[k][j].x - x, dy = t.curves[k][j].y - y;
      // Distances are in values, not pixels: offsets 5 and 2 (29) hit, 5 and 3 (34) miss. The
      // first point in reach wins, even if a later one is nearer.
      if (dx * dx + dy * dy < 33) {
        *curve = k;
        return j;
      }
    }
  }
  return -1;
}

int InsertCMYKPoint(CMYKTables *t, int x, int y) {
  const int n = Points(*t), current = std::clamp<int32_t>(t->curve, 0, kCMYKTableCount - 1);
  if (n < 2 || n >= kCMYKMaxPoints) return -1;
  const CMYKCurvePoint *p = t->curves[current];
  // Keeping x within 1 to 254 lets the slope below read T[x - 1] and T[x + 1] inside the table.
  if (x <= p[0].x || x >= p[n - 1].x || x < 1 || x > 254) return -1;
  int after = -1;
  for (int j = 0; j < n; j++) {
    if (p[j].x == x) return -1;
    if (p[j].x < x) after = j;
  }
  if (after < 0 || std::abs(t->tables[current][x] - y) > 4) return -1;
  const int at = after + 1;
  // The point count is shared, so every curve must gain a point at the same index.
  for (int k = 0; k < kCMYKTableCount; k++) {
    CMYKCurvePoint *c = t->curves[k];
    memmove(c + at + 1, c + at, sizeof *c * (size_t)(n - at));
    const uint8_t *T = t->tables[k];
    c[at] = CMYKCurvePoint{x, T[x], (float)(T[x + 1] - T[x - 1]) / 2};
  }
  t->pointCount = n + 1;
  return at;
}

void MoveCMYKPoint(CMYKTables *t, int point, int delta) {
  const int n = Points(*t);
  if (point < 0 || point >= n) return;
  for (int k = 0; k < kCMYKTableCount; k++) {
    if (!InMask(*t, k)) continue;
    CMYKCurvePoint &p = t->curves[k][point];
    // Each curve clamps alone: 250 and 100 moved by 10 become 255 and 110, and moving back by 10
    // does not restore the first.
    p.y = std::clamp(p.y + delta, 0, 255);
    // A moved point also changes its neighbours' slopes, which shape the segments out to two
    // points away: point 5 of 9 rebuilds 3 to 7.
    CMYKTableFromPoints(t, k, std::max(point - 2, 0), std::min(point + 2, n - 1));
  }
  t->flags |= 0x1000 | 0x2000;
}

bool DeleteCMYKPoint(CMYKTables *t, int point) {
  const int n = Points(*t);
  if (n < 4 || point <= 0 || point >= n - 1) return false;
  for (int k = 0; k < kCMYKTableCount; k++)
    memmove(t->curves[k] + point, t->curves[k] + point + 1, sizeof t->curves[k][0] * (size_t)(n - point - 1));
  t->pointCount = n - 1;
  return true;
}

void CMYKTableFromPoints(CMYKTables *t, int k, int first, int last) {
  if (k < 0 || k >= kCMYKTableCount) return;
  const int n = Points(*t);
  PcdPoint points[kCMYKMaxPoints];
  CMYKCurvePoint *c = t->curves[k];
  for (int j = 0; j < n; j++) points[j] = PcdPoint{c[j].x, c[j].y, c[j].slope};
  HermiteSpan(points, n, first, last, t->tables[k], 256);
  // Only the slopes are taken back, so the stored points agree with the rebuilt table.
  for (int j = 0; j < n; j++) c[j].slope = points[j].slope;
}
