// Curve flattening by midpoint subdivision in 1/64 units, and the path, oval
// and rectangle outlines built from it.
#include "objects/model/flatten.h"
#include <cstdlib>
#include <cstring>

// Flattens curves, node paths, ovals and rectangles into malloc'd point lists. A path is walked
// segment by segment into a growing list: straight segments add their nodes, curved ones pass
// through a stack buffer in quarter units, and the finished list is copied to its exact size. Each
// list is built at one depth, because the shared setting may change while the work runs and the
// curve buffers rely on the limit of 9. Ovals mirror one quarter arc. On failure the builders
// return 0 and leave the output empty.
std::atomic<int32_t> FlatnessDepth{FLATNESS_DEFAULT};

int FlattenDepth() {
  int32_t depth = FlatnessDepth.load(std::memory_order_relaxed);
  if (depth > FLATNESS_MAX) {
    // If another thread has changed the setting since the load, the exchange fails and leaves the
    // newer value alone. The local depth is capped regardless.
    FlatnessDepth.compare_exchange_strong(depth, FLATNESS_MAX, std::memory_order_relaxed);
    depth = FLATNESS_MAX;
  }
  return depth;
}

// Each level can double the midpoints: depth 7 yields up to 63, plus two ends, so 66 is enough.
// Lower depths share the room that depth 6 needs.
int CurveCapacity(int depth) {
  if (depth >= 9) return 258;
  if (depth == 8) return 130;
  if (depth == 7) return 66;
  return 34;
}

// Dropping a repeat of the last point is what lets path segments share a node without doubling it.
void AppendPoint(int32_t x, int32_t y, ObjPoint *points, int *count) {
  if (*count > 0 && points[*count - 1].x == x && points[*count - 1].y == y) return;
  points[*count].x = x;
  points[*count].y = y;
  ++*count;
}

namespace {

// The settings of one flattening, unchanged through the recursion. Shift 4 turns 1/64 units into
// quarters and 6 into whole units; points and count belong to the caller.
struct Subdivision {
  int limit, shift;
  ObjPoint *points;
  int *count;
};

inline bool Apart(int64_t a, int64_t b) { return (a > b ? a - b : b - a) >= 4; }

// Levels 1 .. limit - 1 add a midpoint each; a half whose end lies within
// 4/64 of the midpoint is not split further.
void Subdivide(const Subdivision &s, int level, const int64_t *px, const int64_t *py) {
  // With limit 6 the levels 1 to 5 add at most 1 + 2 + 4 + 8 + 16 = 31 midpoints. Limit 1 adds
  // none, leaving a straight line between the ends.
  if (level >= s.limit) return;
  int64_t lx[4], ly[4], rx[4], ry[4];
  const int64_t hx = (px[1] + px[2]) >> 1, hy = (py[1] + py[2]) >> 1;
  lx[0] = px[0], ly[0] = py[0];
  lx[1] = (px[0] + px[1]) >> 1, ly[1] = (py[0] + py[1]) >> 1;
  rx[2] = (px[2] + px[3]) >> 1, ry[2] = (py[2] + py[3]) >> 1;
  rx[3] = px[3], ry[3] = py[3];
  lx[2] = (lx[1] + hx) >> 1, ly[2] = (ly[1] + hy) >> 1;
  rx[1] = (hx + rx[2]) >> 1, ry[1] = (hy + ry[2]) >> 1;
  lx[3] = rx[0] = (lx[2] + rx[1]) >> 1;
  ly[3] = ry[0] = (ly[2] + ry[1]) >> 1;
  // Halves are tested by the distance between their ends, not by how far the control points bulge.
  if (Apart(px[0], lx[3]) || Apart(py[0], ly[3])) Subdivide(s, level + 1, lx, ly);
  AppendPoint((int32_t)(lx[3] >> s.shift), (int32_t)(ly[3] >> s.shift), s.points, s.count);
  if (Apart(px[3], lx[3]) || Apart(py[3], ly[3])) Subdivide(s, level + 1, rx, ry);
}

// A growing list: room grows by 34 points.
struct Growing {
  ObjPoint *points = nullptr;
  int count = 0, capacity = 0;
};

bool Reserve(Growing &g, int more) {
  if (g.count + more <= g.capacity) return true;
  int capacity = g.capacity;
  while (capacity < g.count + more) capacity += 34;
  // The result is held apart from g.points, because a failed realloc leaves the old block
  // allocated and the caller still has to free it. With 30 points, room for 34 and 66 more to
  // come, the capacity grows to 102.
  ObjPoint *grown = (ObjPoint *)realloc(g.points, (size_t)capacity * sizeof(ObjPoint));
  if (!grown) return false;
  g.points = grown;
  g.capacity = capacity;
  return true;
}

// The exact-size copy of a built list into out.
int Finish(Growing &g, ObjContour *out) {
  out->points = nullptr;
  out->count = 0;
  // At least one point is requested, so a null result means failure even for an empty list. The
  // growing block is freed on both ways out, and g must not be used afterwards.
  ObjPoint *exact = (ObjPoint *)malloc((size_t)(g.count > 0 ? g.count : 1) * sizeof(ObjPoint));
  if (!exact) {
    free(g.points);
    return 0;
  }
  if (g.count > 0) memcpy(exact, g.points, (size_t)g.count * sizeof(ObjPoint));
  free(g.points);
  out->points = exact;
  out->count = g.count;
  return 1;
}

}  // namespace

void CurveFlatten(int32_t x0, int32_t x1, int32_t x2, int32_t x3, int32_t y0, int32_t y1, int32_t y2, int32_t y3,
                  int quarter, int depth, ObjPoint *points, int *count) {
  const int32_t scale = quarter ? 4 : 1;
  Subdivision s{depth > FLATNESS_MAX ? FLATNESS_MAX : depth, quarter ? 4 : 6, points, count};
  // The scaling is done in 32 bits, so with quarter set the end coordinates must stay within a
  // quarter of that range. The inner points are computed in 64 bits.
  AppendPoint(x0 * scale, y0 * scale, points, count);
  const int64_t px[4] = {(int64_t)x0 * 64, (int64_t)x1 * 64, (int64_t)x2 * 64, (int64_t)x3 * 64};
  const int64_t py[4] = {(int64_t)y0 * 64, (int64_t)y1 * 64, (int64_t)y2 * 64, (int64_t)y3 * 64};
  Subdivide(s, 1, px, py);
  AppendPoint(x3 * scale, y3 * scale, points, count);
}

namespace {

// One segment of a path into the list: a line adds its two nodes, a curve
// its flattened points (quarter units taken back to whole ones).
bool AppendSegment(Growing &g, const PathPoint &a, const PathPoint &b, int depth) {
  // Handles resting on their own nodes make the segment a straight line, which needs no
  // flattening.
  if (a.outX == a.x && a.outY == a.y && b.inX == b.x && b.inY == b.y) {
    if (!Reserve(g, 2)) return false;
    AppendPoint(a.x, a.y, g.points, &g.count);
    AppendPoint(b.x, b.y, g.points, &g.count);
    return true;
  }
  // Large enough for the greatest depth, so depth must already be capped, as FlattenDepth does for
  // PathToPoints.
  ObjPoint curve[258];
  int k = 0;
  CurveFlatten(a.x, a.outX, b.inX, b.x, a.y, a.outY, b.inY, b.y, 1, depth, curve, &k);
  if (!Reserve(g, k)) return false;
  // Neighbours often fall together in whole units, and AppendPoint then keeps one: quarters 5, 6
  // and 7 all become 1.
  for (int i = 0; i < k; i++) AppendPoint(curve[i].x >> 2, curve[i].y >> 2, g.points, &g.count);
  return true;
}

}  // namespace

int PathToPoints(const PathPoint *nodes, int count, int closed, ObjContour *out) {
  const int depth = FlattenDepth();  // once for the whole path: it sizes every curve's buffer
  Growing g;
  // Room is made before the first node is written, since the list starts with no block at all. A
  // count of 0 then ends as an empty list and still returns 1.
  bool ok = Reserve(g, 34);
  if (ok && count > 0) AppendPoint(nodes[0].x, nodes[0].y, g.points, &g.count);
  for (int i = 0; ok && i + 1 < count; i++) ok = AppendSegment(g, nodes[i], nodes[i + 1], depth);
  // The closing segment runs from the last node's outgoing handle to the first node's incoming
  // one, so a closed path ends on its starting point.
  if (ok && closed && count >= 2) ok = AppendSegment(g, nodes[count - 1], nodes[0], depth);
  if (!ok) {
    // A failed Reserve leaves the earlier points allocated, so they are released here. After
    // success Finish does it.
    free(g.points);
    out->points = nullptr;
    out->count = 0;
    return 0;
  }
  return Finish(g, out);
}

int OvalToPoints(int32_t left, int32_t top, int32_t right, int32_t bottom, ObjContour *out) {
  return OvalToPointsAt(left, top, right, bottom, FlattenDepth(), out);
}

int OvalToPointsAt(int32_t left, int32_t top, int32_t right, int32_t bottom, int depth, ObjContour *out) {
  // The clamp keeps any caller's depth within what the 258-point arc can hold. Depth 1 leaves only
  // the ends of each quarter, which makes a diamond.
  depth = depth < 1 ? 1 : depth > FLATNESS_MAX ? FLATNESS_MAX : depth;
  const int32_t cx = (int32_t)(((int64_t)left + right) / 2), cy = (int32_t)(((int64_t)top + bottom) / 2);
  const int32_t rx = (int32_t)(((int64_t)right - left) / 2), ry = (int32_t)(((int64_t)bottom - top) / 2);
  // The control points sit at 0.55 of the radii, truncated.
  const int32_t kx = (int32_t)((int64_t)rx * 55 / 100), ky = (int32_t)((int64_t)ry * 55 / 100);
  ObjPoint arc[258];
  int k = 0;
  // The arc runs from (rx, 0) to (0, ry) around a centre at the origin; the centre is added only
  // while mirroring.
  CurveFlatten(rx, rx, kx, 0, 0, ky, ry, ry, 1, depth, arc, &k);
  for (int i = 0; i < k; i++) arc[i].x >>= 2, arc[i].y >>= 2;
  out->count = 0;
  out->points = (ObjPoint *)malloc((size_t)(4 * k + 4) * sizeof(ObjPoint));
  if (!out->points) return 0;
  ObjPoint *p = out->points;
  for (int i = 0; i < k; i++) *p++ = {cx + arc[i].x, cy + arc[i].y};
  for (int i = k - 1; i >= 0; i--) *p++ = {cx - arc[i].x, cy + arc[i].y};
  for (int i = 0; i < k; i++) *p++ = {cx - arc[i].x, cy - arc[i].y};
  // This last quarter ends at (cx + rx, cy), where the first began, so the polygon closes without
  // an extra point.
  for (int i = k - 1; i >= 0; i--) *p++ = {cx + arc[i].x, cy - arc[i].y};
  out->count = 4 * k;
  return 1;
}

int RectToPoints(int32_t left, int32_t top, int32_t right, int32_t bottom, ObjContour *out) {
  out->count = 0;
  out->points = (ObjPoint *)malloc(5 * sizeof(ObjPoint));
  if (!out->points) return 0;
  const ObjPoint corners[5] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}, {left, top}};
  memcpy(out->points, corners, sizeof corners);
  out->count = 5;
  return 1;
}
