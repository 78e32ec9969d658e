// The tracer's stages on plain memory. Regions are rows of runs; a boundary
// is followed pixel by pixel with neighbour tests against the runs (a binary
// search of one row's runs). The walk marks the run ends whose outside it
// passes: the left or right side of a run, not its end pixel, since one
// pixel (a run one pixel wide between the outside and a hole) can lie on two
// boundaries. In row order the first side not yet passed starts the next
// boundary: a left side an outer one, a right side a hole's. Run arrays grow
// by doubling (a row's capacity follows from its count), point and node
// lists likewise in blocks.
#include "geometry/trace/tracecore.h"
#include "geometry/trace/fitcurve.h"
#include "core/util/pixels.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kPointBlock = 1024;  // points
constexpr int32_t kNodeBlock = 128;    // nodes
constexpr int32_t kMinRuns = 4;

const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// A row's run capacity: the count rounded up to a power of two, at least
// kMinRuns; a row without runs has none.
bool RunsFull(int32_t count) { return count == 0 || (count >= kMinRuns && (count & (count - 1)) == 0); }

int AppendRun(TraceRunRow &row, int32_t first, int32_t last) {
  if (RunsFull(row.count)) {
    const size_t capacity = row.count == 0 ? kMinRuns : (size_t)row.count * 2;
    TraceRun *grown = (TraceRun *)realloc(row.runs, capacity * sizeof(TraceRun));
    if (!grown) return ZE_NOMEM;
    row.runs = grown;
  }
  row.runs[row.count++] = {(uint16_t)first, (uint16_t)last, 0};
  return ZE_OK;
}

// Grows a list of elements of size bytes to hold needed of them, in whole
// blocks, at least doubling.
bool Reserve(void **list, int32_t *blocks, int32_t needed, int32_t block, size_t size) {
  if ((int64_t)*blocks * block >= needed) return true;
  int64_t want = *blocks ? (int64_t)*blocks * 2 : 1;
  while (want * block < needed) want *= 2;
  if (want * block > INT32_MAX / 2) return false;
  void *grown = realloc(*list, (size_t)(want * block) * size);
  if (!grown) return false;
  *list = grown, *blocks = (int32_t)want;
  return true;
}

bool AddPoint(TraceSettings *t, int32_t x, int32_t y) {
  if (!Reserve((void **)&t->points, &t->pointBlocks, t->pointCount + 1, kPointBlock, 2 * sizeof(int32_t))) return false;
  t->points[2 * t->pointCount] = x, t->points[2 * t->pointCount + 1] = y;
  t->pointCount++;
  return true;
}

// The run of row holding x, or -1.
int32_t FindRun(const TraceRunRow &row, int32_t x) {
  int32_t lo = 0, hi = row.count - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const TraceRun &r = row.runs[mid];
    if (x < r.first)
      hi = mid - 1;
    else if (x > r.last)
      lo = mid + 1;
    else
      return mid;
  }
  return -1;
}

// The follower's position: its pixel, row and run.
struct Walker {
  TraceSettings *t;
  const TraceArea &area;
  int32_t x, y, run;

  // The run of (nx, ny) when it is inside, else -1.
  int32_t Inside(int32_t nx, int32_t ny) const {
    if (nx < area.left || nx > area.right || ny < area.top || ny > area.bottom) return -1;
    const TraceRunRow &row = t->runs[ny];
    if (ny == y) {
      const TraceRun &r = row.runs[run];
      return nx >= r.first && nx <= r.last ? run : -1;
    }
    return FindRun(row, nx);
  }
  // An outside neighbour to the left or right: the boundary being followed
  // runs along that side of the run.
  void Passed(int direction) {
    TraceRun &r = t->runs[y].runs[run];
    if (direction == 4 && x == r.first) r.visited |= 0x1;
    if (direction == 0 && x == r.last) r.visited |= 0x2;
  }
};

int ValueOf(int32_t method, int cmyk, const uint8_t *p, int bytesPerPixel) {
  const int b = p[0], g = p[1], r = p[2];
  switch (method) {
    case TRACE_MAX: return r > g ? (r > b ? r : b) : (g > b ? g : b);
    case TRACE_AVERAGE: return (r + g + b + 2) / 3;
    case TRACE_CYAN: return cmyk ? p[2] : 255 - r;
    case TRACE_MAGENTA: return cmyk ? p[1] : 255 - g;
    case TRACE_YELLOW: return cmyk ? p[0] : 255 - b;
    case TRACE_BLACK: return cmyk && bytesPerPixel >= 4 ? p[3] : -1;
    // An image without an alpha byte is opaque.
    case TRACE_ALPHA: return bytesPerPixel >= 4 ? p[bytesPerPixel - 1] : 255;
  }
  // The RGB-only channels: a CMYK pixel has none of them.
  if (cmyk) return -1;
  switch (method) {
    case TRACE_LUMINANCE: return (77 * r + 151 * g + 28 * b + 128) >> 8;
    case TRACE_RED: return r;
    case TRACE_GREEN: return g;
    case TRACE_BLUE: return b;
    case TRACE_HUE:
    case TRACE_LIGHTNESS:
    case TRACE_SATURATION: {
      int h, l, s;
      RGBtoHLS(r, g, b, &h, &l, &s);
      return method == TRACE_HUE ? (h < 0 ? -1 : h / 6) : method == TRACE_LIGHTNESS ? l : s;
    }
  }
  return -1;
}

}  // namespace

int TraceChannelValue(int32_t method, int cmyk, const uint8_t *pixel) { return ValueOf(method, cmyk, pixel, 4); }

bool TraceBoxValid(const int32_t *w, int32_t width, int32_t height) {
  return w[0] >= 0 && w[1] >= 0 && w[0] < width && w[1] < height && w[2] >= 1 && w[3] >= 1 && w[2] < width &&
         w[3] < height && w[2] > w[0] && w[3] > w[1];
}

bool TraceInRange(int value, int32_t low, int32_t high) {
  if (low <= high) return value >= low && value <= high;
  return value >= 0 && (value >= low || value <= high);
}

int TraceAllocRuns(TraceSettings *t, int32_t height) {
  t->runs = height > 0 ? (TraceRunRow *)calloc((size_t)height, sizeof(TraceRunRow)) : nullptr;
  t->currentRow = t->currentRun = 0;
  t->reserved1 = 0;
  return t->runs ? ZE_OK : ZE_NOMEM;
}

void TraceFreeWork(TraceSettings *t, int32_t height) {
  if (t->runs)
    for (int32_t y = 0; y < height; y++) free(t->runs[y].runs);
  free(t->runs);
  free(t->points);
  free(t->nodes);
  t->runs = nullptr, t->points = nullptr, t->nodes = nullptr;
  t->pointCount = t->pointBlocks = t->nodeCount = t->nodeBlocks = 0;
}

namespace {

// The runs of a row whose values value(pixel) lie inside (a table of the
// values -1..255), with the mask's bits when given: one loop per kind of
// channel, so that the pixel loop calls through no pointer.
template <class Value>
int ScanRuns(TraceRunRow &row, const uint8_t *pixels, int32_t x0, int32_t count, int bytesPerPixel, const bool *inside,
             const uint8_t *mask, int32_t maskX0, Value value) {
  int32_t start = -1;
  for (int32_t i = 0; i <= count; i++) {
    bool in = false;
    if (i < count) {
      in = inside[value(pixels + (size_t)i * bytesPerPixel) + 1];
      const int32_t m = x0 + i - maskX0;
      if (in && mask) in = (mask[m >> 3] >> (7 - (m & 7))) & 1;
    }
    if (in && start < 0) start = x0 + i;
    if (!in && start >= 0) {
      if (AppendRun(row, start, x0 + i - 1) != ZE_OK) return ZE_NOMEM;
      start = -1;
    }
  }
  return ZE_OK;
}

}  // namespace

int TraceScanRow(TraceSettings *t, int32_t y, const uint8_t *pixels, int32_t x0, int32_t count, int bytesPerPixel,
                 int cmyk, const uint8_t *mask, int32_t maskX0) {
  bool inside[257];
  for (int v = -1; v <= 255; v++) inside[v + 1] = TraceInRange(v, t->low, t->high);
  TraceRunRow &row = t->runs[y];
  const int32_t method = t->method;
  const int bpp = bytesPerPixel;
  auto scan = [&](auto value) { return ScanRuns(row, pixels, x0, count, bpp, inside, mask, maskX0, value); };
  // The common channels read one byte; the rest go through ValueOf.
  if (method == TRACE_ALPHA && bpp >= 4) return scan([bpp](const uint8_t *p) { return (int)p[bpp - 1]; });
  if (method == TRACE_MAX) return scan([](const uint8_t *p) { return (int)std::max({p[0], p[1], p[2]}); });
  if (!cmyk && method >= TRACE_RED && method <= TRACE_BLUE) {
    const int byte = TRACE_BLUE - method;  // red is the third byte, blue the first
    return scan([byte](const uint8_t *p) { return (int)p[byte]; });
  }
  return scan([method, cmyk, bpp](const uint8_t *p) { return ValueOf(method, cmyk, p, bpp); });
}

int TraceFollowContours(TraceSettings *t, const TraceArea &area, const TraceHooks *hooks) {
  if (hooks && hooks->status) hooks->status(hooks->context, TRACESTATUS_START, 0);
  t->pointCount = 0;
  t->flags &= ~(uint32_t)(TRACE_INNER | TRACE_SINGLEPIXEL);
  // The start run: the first in row order with an end not yet on a boundary.
  // reserved1 is the scan's run within the cursor row; the runs before it
  // have both ends traced.
  int32_t y = t->currentRow < area.top ? area.top : t->currentRow, index = t->reserved1;
  for (; y <= area.bottom; y++, index = 0) {
    const TraceRunRow &row = t->runs[y];
    while (index < row.count && row.runs[index].visited == 0x3) index++;
    if (index < row.count) break;
  }
  t->currentRow = y, t->reserved1 = index;
  if (y > area.bottom) return TRACE_NOREGION;
  TraceRun &start = t->runs[y].runs[index];
  const bool inner = (start.visited & 0x1) != 0;
  Walker w{t, area, inner ? start.last : start.first, y, index};
  start.visited |= inner ? 0x2 : 0x1;
  if (inner) t->flags |= TRACE_INNER;
  const int32_t sx = w.x, sy = w.y;

  bool alone = true;
  for (int d = 0; d < 8 && alone; d++) alone = w.Inside(sx + kDx[d], sy + kDy[d]) < 0;
  if (alone) {
    start.visited = 0x3;
    t->flags |= TRACE_SINGLEPIXEL;
    return ZE_OK;
  }

  if (!AddPoint(t, sx, sy)) return ZE_NOMEM;
  // Each boundary pixel is passed a few times at most; the cap only guards
  // against a walk that never closes.
  const int64_t cap = 8 * ((int64_t)(area.right - area.left + 1) * (area.bottom - area.top + 1)) + 16;
  int d = inner ? 3 : 1, first = -1;
  for (int64_t steps = 0;; steps++) {
    const int from = inner ? (d & 1 ? d + 6 : d + 7) : (d & 1 ? d + 2 : d + 1);
    int dir = -1;
    int32_t nrun = -1;
    for (int k = 0; k < 8; k++) {
      const int c = (from + (inner ? k : 8 - k)) & 7;
      nrun = w.Inside(w.x + kDx[c], w.y + kDy[c]);
      if (nrun >= 0) {
        dir = c;
        break;
      }
    }
    // The neighbours turned past from the pixel the walk came from to the
    // one it goes to are outside (the search skips only those the last step
    // saw outside): a left or right one passes that side of the run.
    if (dir >= 0)
      for (int c = (d + 4 + (inner ? 1 : 7)) & 7; c != dir; c = (c + (inner ? 1 : 7)) & 7) w.Passed(c);
    // Back at the start about to leave as it first left: the whole boundary
    // has been passed (a start pixel that joins two parts of a region is
    // passed more than once on the way).
    if (dir < 0 || (w.x == sx && w.y == sy && dir == first) || steps > cap) {
      if (w.x != sx || w.y != sy) {
        if (!AddPoint(t, sx, sy)) return ZE_NOMEM;
      }
      return ZE_OK;
    }
    if (first < 0) first = dir;
    w.x += kDx[dir], w.y += kDy[dir], w.run = nrun;
    if (!AddPoint(t, w.x, w.y)) return ZE_NOMEM;
    d = dir;
    if (t->pointCount % 100 == 0) {
      if (hooks && hooks->status) hooks->status(hooks->context, TRACESTATUS_POINTS, t->pointCount);
      if (hooks && hooks->cancelled && hooks->cancelled(hooks->context)) return ZE_CANCELLED;
    }
  }
}

namespace {

// Where p lies against the segment a-b: on it or not.
bool OnSegment(const int32_t *p, const int32_t *a, const int32_t *b) {
  const int64_t dx = b[0] - a[0], dy = b[1] - a[1];
  const int64_t cross = (int64_t)(p[0] - a[0]) * dy + (int64_t)(a[1] - p[1]) * dx;
  const int64_t reach = std::max(std::llabs(dx), std::llabs(dy));
  if (std::llabs(cross) >= reach) return false;
  // Before a, on the side away from b; or past b.
  if ((dx > 0 && p[0] < a[0]) || (dx < 0 && p[0] > a[0]) || (dy > 0 && p[1] < a[1]) || (dy < 0 && p[1] > a[1]))
    return false;
  if ((dx > 0 && p[0] > b[0]) || (dx < 0 && p[0] < b[0]) || (dy > 0 && p[1] > b[1]) || (dy < 0 && p[1] < b[1]))
    return false;
  return true;
}

}  // namespace

void TraceBuildLines(TraceSettings *t) {
  const int32_t n = t->pointCount;
  if (n < 2) return;
  int32_t *p = t->points;
  const bool merge = (t->flags & TRACE_MERGEPOINTS) != 0;
  int32_t kept = 1;  // vertices written to the front of the list
  int32_t anchor[2] = {p[0], p[1]}, anchorAt = 0;
  auto keep = [&](int32_t x, int32_t y, bool last) {
    const int32_t *prev = p + 2 * (kept - 1);
    if (merge && std::abs(x - prev[0]) <= 1 && std::abs(y - prev[1]) <= 1) {
      if (last) p[2 * (kept - 1)] = x, p[2 * (kept - 1) + 1] = y;
      return;
    }
    p[2 * kept] = x, p[2 * kept + 1] = y;
    kept++;
  };
  for (int32_t b = 1; b < n; b++) {
    for (int32_t i = anchorAt + 1; i < b; i++) {
      if (OnSegment(p + 2 * i, anchor, p + 2 * b)) continue;
      // The point before b ends the straight stretch.
      const int32_t vx = p[2 * (b - 1)], vy = p[2 * (b - 1) + 1];
      anchor[0] = vx, anchor[1] = vy, anchorAt = b - 1;
      keep(vx, vy, false);
      break;
    }
  }
  keep(p[2 * (n - 1)], p[2 * (n - 1) + 1], true);
  t->pointCount = kept;
}

bool TraceIsCorner(const int32_t *v, int32_t count, int32_t c, double angle, int32_t segments) {
  auto at = [&](int32_t i) { return v + 2 * (((i % count) + count) % count); };
  auto direction = [](double dx, double dy) {
    double theta = dy == 0 ? 1.5707963267948966 : std::atan(std::fabs(dx) / std::fabs(dy));
    if (dy < 0) theta = 3.1415927 - theta;
    if (dx < 0) theta = 6.2831854 - theta;
    return theta;
  };
  const int32_t *p = at(c - 1), *q = at(c), *n = at(c + 1);
  const double tp = direction(p[0] - q[0], p[1] - q[1]), tn = direction(n[0] - q[0], n[1] - q[1]);
  if (std::fabs(3.1415927 - std::fabs(tp - tn)) > angle) return true;
  if (segments < 1) return false;
  auto length = [&](int32_t i, int32_t j) {
    return std::hypot((double)(at(j)[0] - at(i)[0]), (double)(at(j)[1] - at(i)[1]));
  };
  // A long side beside short ones is a corner: the k segments on the other
  // side do not add up to it.
  const double before = length(c - 1, c), after = length(c, c + 1);
  double sum = 0;
  for (int32_t k = 0; k < segments && sum < before; k++) sum += length(c + k, c + k + 1);
  if (sum < before) return true;
  sum = 0;
  for (int32_t k = 0; k < segments && sum < after; k++) sum += length(c - k - 1, c - k);
  return sum < after;
}

namespace {

struct BezierRun {
  TraceSettings *t;
  bool failed;
};

int32_t Round(double v) { return (int32_t)std::floor(v + 0.5); }

// One fitted cubic: a node at its start with the kept control coming in and
// its first control going out; its second control is kept for the next node.
void AddBezier(int, const FitPoint *c, void *context) {
  BezierRun &run = *(BezierRun *)context;
  TraceSettings *t = run.t;
  if (run.failed) return;
  if (!Reserve((void **)&t->nodes, &t->nodeBlocks, t->nodeCount + 1, kNodeBlock, sizeof(PathPoint))) {
    free(t->nodes);
    t->nodes = nullptr, t->nodeCount = t->nodeBlocks = 0;
    run.failed = true;
    return;
  }
  PathPoint &n = t->nodes[t->nodeCount++];
  n.x = Round(c[0].x), n.y = Round(c[0].y);
  n.inX = t->keptControl[0], n.inY = t->keptControl[1];
  n.outX = Round(c[1].x), n.outY = Round(c[1].y);
  n.flags = PP_ASYMMETRIC;
  t->keptControl[0] = Round(c[2].x), t->keptControl[1] = Round(c[2].y);
}

}  // namespace

int TraceFitBeziers(TraceSettings *t, const TraceHooks *hooks) {
  TraceBuildLines(t);
  t->nodeCount = 0;
  t->flags &= ~(uint32_t)TRACE_FIRSTCORNER;
  const int32_t m = t->pointCount;
  if (m < 3) return ZE_OK;
  const int32_t *v = t->points;
  // The ring of distinct vertices; the last point closes it.
  const int32_t ring = m - 1;
  t->keptControl[0] = v[0], t->keptControl[1] = v[1];
  const double angle = t->inflectionAngle * 0.01745329;
  FitPoint *run = (FitPoint *)malloc((size_t)m * sizeof(FitPoint));
  if (!run) return ZE_NOMEM;
  BezierRun state{t, false};
  // Fits vertices a..b; the first node it makes is a cusp at a corner, and a
  // side between neighbouring corners is straight.
  auto fit = [&](int32_t a, int32_t b, bool cusp, bool straight) {
    for (int32_t i = a; i <= b; i++) run[i - a] = {(double)v[2 * i], (double)v[2 * i + 1]};
    const int32_t before = t->nodeCount;
    FitCurve(run, b - a + 1, t->tolerance, AddBezier, &state);
    if (state.failed || t->nodeCount == before) return;
    PathPoint &n = t->nodes[before];
    if (cusp) n.flags |= PP_CUSP;
    if (straight) {
      n.outX = n.x, n.outY = n.y;
      t->keptControl[0] = v[2 * b], t->keptControl[1] = v[2 * b + 1];
    }
  };
  int32_t last = 0;
  bool previousCorner = false;
  int rc = ZE_OK;
  for (int32_t i = 0; i < ring && !state.failed; i++) {
    if (hooks && hooks->cancelled && (i & 255) == 255 && hooks->cancelled(hooks->context)) {
      rc = ZE_CANCELLED;
      break;
    }
    const bool corner = TraceIsCorner(v, ring, i, angle, t->inflectionSegments);
    if (corner) {
      if (i == 0)
        t->flags |= TRACE_FIRSTCORNER;
      else
        fit(last, i, last > 0 || (t->flags & TRACE_FIRSTCORNER), previousCorner && last == i - 1);
      last = i;
    }
    previousCorner = corner;
  }
  const bool firstCorner = (t->flags & TRACE_FIRSTCORNER) != 0;
  if (rc == ZE_OK && !state.failed)
    fit(last, ring, last > 0 || firstCorner, previousCorner && last == ring - 1 && firstCorner);
  free(run);
  if (rc != ZE_OK) {
    t->nodeCount = 0;
    return rc;
  }
  if (state.failed || t->nodeCount == 0) return ZE_NOMEM;
  PathPoint &n0 = t->nodes[0];
  n0.inX = t->keptControl[0], n0.inY = t->keptControl[1];
  if (!firstCorner) {
    // A smooth join: the outgoing control straight away from the incoming.
    const double ix = n0.x - n0.inX, iy = n0.y - n0.inY, in = std::hypot(ix, iy);
    const double out = std::hypot((double)(n0.outX - n0.x), (double)(n0.outY - n0.y));
    if (in > 0) n0.outX = Round(n0.x + ix / in * out), n0.outY = Round(n0.y + iy / in * out);
  }
  return ZE_OK;
}

int TraceRegions(TraceSettings *t, const TraceArea &area, const TraceHooks *hooks, TraceLassoMaker make, void *context,
                 int *outer) {
  *outer = 0;
  for (;;) {
    if (hooks && hooks->cancelled && hooks->cancelled(hooks->context)) return ZE_CANCELLED;
    int rc = TraceFollowContours(t, area, hooks);
    if (rc == TRACE_NOREGION) return ZE_OK;
    if (rc != ZE_OK) return rc;
    if (t->flags & TRACE_SINGLEPIXEL) continue;
    const bool bezier = t->curve == TRACE_BEZIER;
    if (hooks && hooks->status) hooks->status(hooks->context, bezier ? TRACESTATUS_BEZIER : TRACESTATUS_LINES, 0);
    if (bezier) {
      rc = TraceFitBeziers(t, hooks);
    } else {
      TraceBuildLines(t);
    }
    if (rc == ZE_OK) rc = make(t, context);
    t->nodeCount = 0;
    if (rc < 0) return rc;
    if (rc > 0 && !(t->flags & TRACE_INNER)) ++*outer;
  }
}
