// The fill tools' flood: spans found by runs of the inside test over a loaded
// row, segments of rows to visit kept on a stack that grows by doubling.
#include "paint/fill/flood.h"
#include "core/runtime/results.h"
#include <cstdlib>
#include <cstring>

namespace {

inline bool Visited(const uint8_t *bits, int i) { return (bits[i >> 3] & (0x80u >> (i & 7))) != 0; }

// One pixel's test, the visited bit aside.
template <int Kind>
inline bool Inside(const FloodTest &t, const uint8_t *p) {
  const int colour = t.pixelBytes - 1;
  if (Kind == FLOOD_SEED) {
    for (int k = 0; k < colour; k++)
      if (p[k] != t.target[k]) return false;
    return true;
  } else if (Kind == FLOOD_SMART) {
    int64_t sum = 0;
    for (int k = 0; k < colour; k++) {
      const int d = (int)p[k] - (int)t.target[k];
      sum += d * d;
    }
    return sum <= t.limit2;
  } else {
    // A border with alpha is an alpha value: the pixel's colour does not count; else its alpha does not.
    const bool alphaBorder = t.target[colour] != 0;
    for (int k = 0; k < colour; k++)
      if ((alphaBorder ? 0 : p[k]) != t.target[k]) return true;
    return (alphaBorder ? p[colour] : 0) != t.target[colour];
  }
}

// Pixels from x stepping by dir up to stop whose test (with the visited bit) equals want.
template <int Kind>
int Scan(const FloodTest &t, const uint8_t *pixels, const uint8_t *visited, int first, int x, int dir, int stop,
         bool want) {
  const int pb = t.pixelBytes;
  int n = 0;
  for (int c = x; dir > 0 ? c <= stop : c >= stop; c += dir, n++) {
    const int i = c - first;
    const bool in = !Visited(visited, i) && Inside<Kind>(t, pixels + (size_t)i * (size_t)pb);
    if (in != want) break;
  }
  return n;
}

// The open kind: unvisited bits (want) or visited ones from x toward stop,
// a byte at a time where a whole byte agrees.
int ScanOpen(const uint8_t *visited, int first, int x, int dir, int stop, bool want) {
  const uint8_t same = want ? 0x00 : 0xFF;
  int i = x - first, n = 0;
  const int end = stop - first;
  if (dir > 0) {
    while (i <= end) {
      if ((i & 7) == 0 && i + 7 <= end && visited[i >> 3] == same) {
        i += 8, n += 8;
      } else {
        if (Visited(visited, i) == want) break;
        i++, n++;
      }
    }
  } else {
    while (i >= end) {
      if ((i & 7) == 7 && i - 7 >= end && visited[i >> 3] == same) {
        i -= 8, n += 8;
      } else {
        if (Visited(visited, i) == want) break;
        i--, n++;
      }
    }
  }
  return n;
}

int ScanAny(const FloodTest &t, const uint8_t *pixels, const uint8_t *visited, int first, int x, int dir, int stop,
            bool want) {
  if (dir > 0 ? x > stop : x < stop) return 0;
  switch (t.kind) {
    case FLOOD_OPEN: return ScanOpen(visited, first, x, dir, stop, want);
    case FLOOD_BORDER: return Scan<FLOOD_BORDER>(t, pixels, visited, first, x, dir, stop, want);
    case FLOOD_SMART: return Scan<FLOOD_SMART>(t, pixels, visited, first, x, dir, stop, want);
    default: return Scan<FLOOD_SEED>(t, pixels, visited, first, x, dir, stop, want);
  }
}

struct Segment {
  int32_t left, right, parentLeft, parentRight, row, dir;
};

// The segments still to visit. Doubling keeps the copies linear in the
// segments pushed however fragmented the area.
struct SegmentStack {
  Segment *items = nullptr;
  size_t count = 0, capacity = 0, limit = 0;
  ~SegmentStack() { free(items); }
  bool Push(const Segment &s) {
    if (count == capacity) {
      size_t grown = capacity ? capacity * 2 : 256;
      if (limit && grown > limit) grown = limit;
      if (grown <= capacity || grown > SIZE_MAX / sizeof(Segment)) return false;
      Segment *more = (Segment *)realloc(items, grown * sizeof(Segment));
      if (!more) return false;
      items = more, capacity = grown;
    }
    items[count++] = s;
    return true;
  }
};

void SetVisited(uint8_t *bits, int i0, int i1) {
  for (int i = i0; i <= i1; i++) bits[i >> 3] |= (uint8_t)(0x80u >> (i & 7));
}

struct Flood {
  const FloodTest &test;
  const FloodIO &io;
  SegmentStack stack;
  const uint8_t *pixels = nullptr;
  uint8_t *visited = nullptr;
  int y = 0, lo = 0, hi = -1;  // the row current and the columns asked of it (none yet)
  int error = ZE_OK;           // the load that failed inside a run

  // Columns x0..x1 of row `row` loaded, with those of the current row kept.
  int Need(int row, int x0, int x1) {
    if (row == y && lo <= hi) {
      if (x0 >= lo && x1 <= hi) return ZE_OK;
      x0 = x0 < lo ? x0 : lo, x1 = x1 > hi ? x1 : hi;
    }
    const int rc = io.load(io.context, row, &x0, &x1, &pixels, &visited);
    if (rc == ZE_OK) y = row, lo = x0, hi = x1;
    return rc;
  }
  // The run of the current row from x toward stop, loading further columns
  // as it reaches the end of those loaded, in steps that double.
  int Run(int x, int dir, int stop, bool want) {
    int n = 0;
    while (error == ZE_OK && (dir > 0 ? x <= stop : x >= stop)) {
      if (x < lo || x > hi) {
        const int step = hi - lo + 1 > 32 ? hi - lo + 1 : 32;
        const int a = dir > 0 ? x : (x - step > stop ? x - step : stop);
        const int b = dir > 0 ? (x + step < stop ? x + step : stop) : x;
        if ((error = Need(y, a, b)) != ZE_OK) break;
      }
      const int end = dir > 0 ? (stop < hi ? stop : hi) : (stop > lo ? stop : lo);
      const int k = ScanAny(test, pixels, visited, io.first, x, dir, end, want);
      n += k;
      if (k < (end - x) * dir + 1) break;
      x = end + dir;
    }
    return n;
  }
  int Fill(int x0, int x1, int row) {
    SetVisited(visited, x0 - io.first, x1 - io.first);
    return io.fill(io.context, x0, x1, row);
  }
  // The span [l, r] of row y was reached going dir from the parent span [pl, pr].
  int PushChildren(int l, int r, int pl, int pr, int row, int dir) {
    if (!stack.Push({l, r, l, r, row + dir, dir})) return ZE_NOMEM;
    if (r > pr && !stack.Push({pr + 1, r, l, r, row - dir, -dir})) return ZE_NOMEM;
    if (l < pl && !stack.Push({l, pl - 1, l, r, row - dir, -dir})) return ZE_NOMEM;
    return ZE_OK;
  }
  int Span(int l, int r, const Segment &s) {
    int rc = Fill(l, r, s.row);
    if (rc == ZE_OK) rc = PushChildren(l, r, s.parentLeft, s.parentRight, s.row, s.dir);
    return rc;
  }
  int Visit(const Segment &s) {
    if (s.row < io.top || s.row > io.bottom) return ZE_OK;
    // The span's ends may lie a column beyond the segment.
    int rc = Need(s.row, s.left > io.first ? s.left - 1 : s.left, s.right < io.last ? s.right + 1 : s.right);
    if (rc != ZE_OK) return rc;
    int start = s.left;
    bool inSpan = Run(start, 1, start, true) == 1;
    if (inSpan) start -= Run(start - 1, -1, io.first, true);
    int c = s.left + 1;
    for (;;) {
      if (error != ZE_OK) return error;
      if (inSpan) {
        c += Run(c, 1, io.last, true);
        if (error != ZE_OK) return error;
        if (c > io.last) break;
        if ((rc = Span(start, c - 1, s)) != ZE_OK) return rc;
        inSpan = false;
        c++;
      } else {
        if (c > s.right) break;
        c += Run(c, 1, s.right, false);
        if (error != ZE_OK) return error;
        if (c > s.right) break;
        start = c++;
        inSpan = true;
      }
    }
    return inSpan ? Span(start, c - 1, s) : ZE_OK;
  }
};

}  // namespace

int FloodRun(const FloodTest &test, const uint8_t *pixels, const uint8_t *visited, int first, int x, int dir,
             int stop) {
  return ScanAny(test, pixels, visited, first, x, dir, stop, true);
}

void FloodMarkOutside(const FloodTest &test, const uint8_t *pixels, int n, uint8_t *bits, int bit) {
  const size_t pb = (size_t)test.pixelBytes;
  auto mark = [&](auto inside) {
    for (int i = 0; i < n; i++)
      if (!inside(pixels + (size_t)i * pb)) bits[(bit + i) >> 3] |= (uint8_t)(0x80u >> ((bit + i) & 7));
  };
  switch (test.kind) {
    case FLOOD_OPEN: break;
    case FLOOD_BORDER: mark([&](const uint8_t *p) { return Inside<FLOOD_BORDER>(test, p); }); break;
    case FLOOD_SMART: mark([&](const uint8_t *p) { return Inside<FLOOD_SMART>(test, p); }); break;
    default: mark([&](const uint8_t *p) { return Inside<FLOOD_SEED>(test, p); }); break;
  }
}

int FloodFill(const FloodTest &test, const FloodIO &io, int x, int y) {
  if (y < io.top || y > io.bottom || x < io.first || x > io.last) return ZE_OK;
  Flood f{test, io, {}};
  f.stack.limit = io.stackLimit;
  int rc = f.Need(y, x, x);
  if (rc != ZE_OK) return rc;
  const int l = x - f.Run(x, -1, io.first, true) + 1;
  const int r = x + f.Run(x + 1, 1, io.last, true);
  if (f.error != ZE_OK) return f.error;
  if (l > r) return ZE_OK;
  if ((rc = f.Fill(l, r, y)) != ZE_OK) return rc;
  if (!f.stack.Push({l, r, l, r, y + 1, 1}) || !f.stack.Push({l, r, l, r, y - 1, -1})) return ZE_NOMEM;
  int rows = 0;
  while (f.stack.count) {
    const Segment s = f.stack.items[--f.stack.count];
    if ((rc = f.Visit(s)) != ZE_OK) return rc;
    if (io.cancel && ++rows % 64 == 0 && (rc = io.cancel(io.context)) != 0) return rc;
  }
  return ZE_OK;
}

void GrowShrinkRow(const uint8_t *above, const uint8_t *row, const uint8_t *below, uint8_t *out, int n, int grow) {
  const int want = grow ? 0 : 9;
  for (int i = 0; i < n; i++) {
    const int sum = above[i - 1] + above[i] + above[i + 1] + row[i - 1] + row[i] + row[i + 1] + below[i - 1] +
                    below[i] + below[i + 1];
    out[i] = grow ? (uint8_t)(sum > want) : (uint8_t)(sum == want);
  }
}

void SmoothAlphaRow(const uint8_t *above, const uint8_t *row, const uint8_t *below, uint8_t *out, int n) {
  for (int i = 0; i < n; i++) {
    const int sum = above[i - 1] + 2 * above[i] + above[i + 1] + 2 * (row[i - 1] + 2 * row[i] + row[i + 1]) +
                    below[i - 1] + 2 * below[i] + below[i + 1];
    out[i] = (uint8_t)((sum + 8) / 16);
  }
}
