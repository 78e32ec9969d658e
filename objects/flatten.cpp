// Curve flattening by midpoint subdivision in 1/64 units, and the path, oval
// and rectangle outlines built from it.
#include "objects/flatten.h"
#include <cstdlib>
#include <cstring>

// Turns cubic curves, ovals and rectangles into lists of integer points. A curve is halved again
// and again in 1/64 units, and its points are written in order into an array the caller has sized
// beforehand. An oval flattens one quarter arc this way and mirrors it into the other three. The
// shared depth setting bounds the halving and so the points a curve can yield. Lists are allocated
// with malloc and released through FreePointList.
std::atomic<int32_t> FlatnessDepth{FLATNESS_DEFAULT};

void FreePointList(PointList *list) {
  // Clearing the pointer and count lets the same list be freed again or refilled.
  free(list->points);
  list->points = nullptr;
  list->count = 0;
}

int FlattenDepth() {
  int32_t depth = FlatnessDepth.load(std::memory_order_relaxed);
  if (depth > FLATNESS_MAX) {
    // The exchange stores the maximum only if the setting still holds the value just read, so a
    // new value written meanwhile by another thread survives. This call returns the maximum either
    // way.
    FlatnessDepth.compare_exchange_strong(depth, FLATNESS_MAX, std::memory_order_relaxed);
    depth = FLATNESS_MAX;
  }
  return depth;
}

int CurveCapacity(int depth) {
  // Depth 9 adds at most 2^8 - 1 = 255 midpoints, which with the two ends makes 257, so 258 leaves
  // one spare.
  if (depth >= 9) return 258;
  if (depth == 8) return 130;
  if (depth == 7) return 66;
  return 34;
}

// Only the last point is compared, so an outline may still return to an earlier one. There is no
// bounds check: the array must have room for one more.
void AppendPoint(int32_t x, int32_t y, PolyPoint *points, int *count) {
  if (*count > 0 && points[*count - 1].x == x && points[*count - 1].y == y) return;
  points[*count].x = x;
  points[*count].y = y;
  ++*count;
}

namespace {

struct Subdivision {
  int limit, shift;
  PolyPoint *points;
  int *count;
};

// Distances are in 1/64 units, so 4 is a sixteenth of a unit: 10 and 13 are not apart, 10 and 14
// are.
inline bool Apart(int64_t a, int64_t b) { return (a > b ? a - b : b - a) >= 4; }

// Levels 1 .. limit - 1 add a midpoint each; a half whose end lies within
// 4/64 of the midpoint is not split further.
void Subdivide(const Subdivision &s, int level, const int64_t *px, const int64_t *py) {
  if (level >= s.limit) return;
  int64_t lx[4], ly[4], rx[4], ry[4];
  // De Casteljau halving: averages of neighbouring control points, then averages of those, give
  // both halves and their shared point. For 0, 0, 64, 64 the middle is 32, the inner points are 16
  // and 48, and the split falls at 32.
  const int64_t hx = (px[1] + px[2]) >> 1, hy = (py[1] + py[2]) >> 1;
  lx[0] = px[0], ly[0] = py[0];
  lx[1] = (px[0] + px[1]) >> 1, ly[1] = (py[0] + py[1]) >> 1;
  rx[2] = (px[2] + px[3]) >> 1, ry[2] = (py[2] + py[3]) >> 1;
  rx[3] = px[3], ry[3] = py[3];
  lx[2] = (lx[1] + hx) >> 1, ly[2] = (ly[1] + hy) >> 1;
  rx[1] = (hx + rx[2]) >> 1, ry[1] = (hy + ry[2]) >> 1;
  lx[3] = rx[0] = (lx[2] + rx[1]) >> 1;
  ly[3] = ry[0] = (ly[2] + ry[1]) >> 1;
  if (Apart(px[0], lx[3]) || Apart(py[0], ly[3])) Subdivide(s, level + 1, lx, ly);
  // The midpoint is written between the two recursive calls, which keeps the points in curve
  // order. The shift rounds down, also for negative coordinates.
  AppendPoint((int32_t)(lx[3] >> s.shift), (int32_t)(ly[3] >> s.shift), s.points, s.count);
  if (Apart(px[3], lx[3]) || Apart(py[3], ly[3])) Subdivide(s, level + 1, rx, ry);
}

// A growing list: room grows by 34 points.
struct Growing {
  PolyPoint *points = nullptr;
  int count = 0, capacity = 0;
};

bool Reserve(Growing &g, int more) {
  if (g.count + more <= g.capacity) return true;
  int capacity = g.capacity;
  while (capacity < g.count + more) capacity += 34;
  PolyPoint *grown = (PolyPoint *)realloc(g.points, (size_t)capacity * sizeof(PolyPoint));
  if (!grown) return false;
  g.points = grown;
  g.capacity = capacity;
  return true;
}

// The exact-size copy of a built list into out.
int Finish(Growing &g, PointList *out) {
  out->points = nullptr;
  out->count = 0;
  PolyPoint *exact = (PolyPoint *)malloc((size_t)(g.count > 0 ? g.count : 1) * sizeof(PolyPoint));
  if (!exact) {
    free(g.points);
    return 0;
  }
  if (g.count > 0) memcpy(exact, g.points, (size_t)g.count * sizeof(PolyPoint));
  free(g.points);
  out->points = exact;
  out->count = g.count;
  return 1;
}

}  // namespace

void CurveFlatten(int32_t x0, int32_t x1, int32_t x2, int32_t x3, int32_t y0, int32_t y1, int32_t y2, int32_t y3,
                  int quarter, int depth, PolyPoint *points, int *count) {
  const int32_t scale = quarter ? 4 : 1;
  Subdivision s{depth > FLATNESS_MAX ? FLATNESS_MAX : depth, quarter ? 4 : 6, points, count};
  // The ends are written from the given integers, so they are exact at any depth. A start equal to
  // the array's last point is dropped, which joins adjoining curves without a repeat.
  AppendPoint(x0 * scale, y0 * scale, points, count);
  const int64_t px[4] = {(int64_t)x0 * 64, (int64_t)x1 * 64, (int64_t)x2 * 64, (int64_t)x3 * 64};
  const int64_t py[4] = {(int64_t)y0 * 64, (int64_t)y1 * 64, (int64_t)y2 * 64, (int64_t)y3 * 64};
  Subdivide(s, 1, px, py);
  AppendPoint(x3 * scale, y3 * scale, points, count);
}

int OvalToPoints(int32_t left, int32_t top, int32_t right, int32_t bottom, PointList *out) {
  // Halves are truncated, so an odd size loses a unit: left 0 and right 11 give centre 5 and
  // radius 5, reaching from 0 to 10.
  const int32_t cx = (int32_t)(((int64_t)left + right) / 2), cy = (int32_t)(((int64_t)top + bottom) / 2);
  const int32_t rx = (int32_t)(((int64_t)right - left) / 2), ry = (int32_t)(((int64_t)bottom - top) / 2);
  // The control points sit at 0.55 of the radii, truncated.
  const int32_t kx = (int32_t)((int64_t)rx * 55 / 100), ky = (int32_t)((int64_t)ry * 55 / 100);
  const int depth = FlattenDepth();
  PolyPoint arc[258];
  int k = 0;
  CurveFlatten(rx, rx, kx, 0, 0, ky, ry, ry, 1, depth, arc, &k);
  // Quarter units go back to whole ones before mirroring, while the values share one sign.
  // Afterwards the shift would round the sides differently: 7 >> 2 is 1, but -7 >> 2 is -2.
  for (int i = 0; i < k; i++) arc[i].x >>= 2, arc[i].y >>= 2;
  out->count = 0;
  out->points = (PolyPoint *)malloc((size_t)(4 * k + 4) * sizeof(PolyPoint));
  if (!out->points) return 0;
  PolyPoint *p = out->points;
  for (int i = 0; i < k; i++) *p++ = {cx + arc[i].x, cy + arc[i].y};
  // Every second quarter runs through the arc backwards, so the outline goes round in one
  // direction. The points on the axes come out twice, as the end of one quarter and the start of
  // the next.
  for (int i = k - 1; i >= 0; i--) *p++ = {cx - arc[i].x, cy + arc[i].y};
  for (int i = 0; i < k; i++) *p++ = {cx - arc[i].x, cy - arc[i].y};
  for (int i = k - 1; i >= 0; i--) *p++ = {cx + arc[i].x, cy - arc[i].y};
  out->count = 4 * k;
  return 1;
}

int RectToPoints(int32_t left, int32_t top, int32_t right, int32_t bottom, PointList *out) {
  out->count = 0;
  out->points = (PolyPoint *)malloc(5 * sizeof(PolyPoint));
  if (!out->points) return 0;
  // The first corner is repeated to close the outline. The points bypass AppendPoint, so even an
  // empty rectangle gives five.
  const PolyPoint corners[5] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}, {left, top}};
  memcpy(out->points, corners, sizeof corners);
  out->count = 5;
  return 1;
}
