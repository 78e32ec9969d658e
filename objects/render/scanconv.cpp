// The polygon scan converter. Integer Bresenham edges walked row by row from
// the outline's local minima; the fill pairs them even-odd (or per contour),
// the edge pass sweeps the pen over every segment through a ring of each
// segment's last pen-height rows. Anti-aliased passes run on quarter rows
// and fold four of them into one row of coverage counts.
#include "objects/render/scanconv.h"
#include "objects/model/flatten.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// A vertex counts as a minimum or maximum by the direction of its two neighbours, y growing
// downward. Fill edges start in pairs at a minimum, run on through VX_THROUGH vertices and end at
// a maximum.
enum : int32_t { VX_MIN = 0, VX_MAX = 1, VX_THROUGH = 2 };

// cls is one of the VX_ values and contour an index into the pass's contours, which the
// per-contour fill sorts by.
struct ScanVertex {
  int32_t x, y;
  int32_t cls, contour;
};

struct ContourRange {
  int32_t start, count;
};

// Bresenham on one segment walked downward (y1 >= y0), a row a call.
struct Segment {
  // steps counts what is left along the longer axis: rows when yMajor, columns otherwise. x is the
  // first column of the row the next call reports.
  int32_t x, xStep, steps, yMajor;
  // 64 bits, because twice the difference of two 32-bit coordinates does not fit in 32.
  int64_t err, incPlain, incStep;
};

// Needs y1 >= y0; the callers order the points or walk away from a minimum. From (0,0) to (2,4)
// the slope is yMajor with err 0, incPlain 4 and incStep -4, so the rows give columns 0, 0, 1, 1,
// 2. Equal points give steps 0: a single row of one column.
void SegmentStart(Segment &s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t dx = x1 > x0 ? (int64_t)x1 - x0 : (int64_t)x0 - x1, dy = (int64_t)y1 - y0;
  s.x = x0;
  s.xStep = x1 < x0 ? -1 : 1;
  s.yMajor = dy >= dx;
  if (s.yMajor) {
    s.steps = (int32_t)dy;
    s.incPlain = 2 * dx, s.incStep = 2 * (dx - dy), s.err = 2 * dx - dy;
  } else {
    s.steps = (int32_t)dx;
    s.incPlain = 2 * dy, s.incStep = 2 * (dy - dx), s.err = 2 * dy - dx;
  }
}

// The columns the segment covers on its current row into left..right; then
// moves to its next row. False when that row was its last.
bool SegmentRow(Segment &s, int32_t &left, int32_t &right) {
  left = right = s.x;
  if (s.yMajor) {
    if (s.steps == 0) return false;
    if (s.err > 0) {
      s.x += s.xStep;
      s.err += s.incStep;
    } else {
      s.err += s.incPlain;
    }
    s.steps--;
    return true;
  }
  // A flat segment covers a run of columns on one row. From (0,0) to (4,1) err starts at -2:
  // columns 0 to 2 are gathered, then the step to column 3 finds err at 2 and ends the row. The
  // next call reports 3..4 and answers false.
  while (s.steps > 0) {
    s.x += s.xStep;
    s.steps--;
    if (s.err > 0) {  // the next column lies on the next row
      s.err += s.incStep;
      return true;
    }
    s.err += s.incPlain;
    left = std::min(left, s.x), right = std::max(right, s.x);
  }
  return false;
}

// One side of the outline on its way from a minimum to a maximum. to is the vertex the current
// segment heads for, dir the way round the contour (0 forward, 1 backward), and left..right the
// columns covered on the current row.
struct FillEdge {
  Segment seg;
  int32_t to, dir, contour;
  int32_t left, right;
  int32_t done;  // the walk ended on the current row
};

// The end with the smaller y comes first, so SegmentStart can walk it as it is.
struct StrokeSegment {
  int32_t x0, y0, x1, y1;
};

// ring picks the edge's block of pen-height entries in PassWork::rings. The edge outlives its own
// last row y1 until the pen's lower rows have passed it too.
struct StrokeEdge {
  Segment seg;
  int32_t y0, y1, ring;
};

struct Span {
  int32_t left, right;
};

// Rounds toward minus infinity, where plain division would fold the quarters on both sides of zero
// into pixel 0: -1 and -4 give -1, -5 gives -2.
inline int32_t FloorQuarter(int32_t v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

// Everything one pass, fill or stroke, needs to resume at its next row. The coverage counts are
// not here but in ScanWork, shared by both passes, so a pass must output and clear them before the
// other one draws.
struct PassWork {
  int stroke;
  int kind, opacity, softness;
  int32_t penHalf;  // rows the pen reaches above its centre
  std::vector<ScanVertex> verts;
  std::vector<ContourRange> contours;
  std::vector<int32_t> starts;  // minima (fill) or segments (stroke), by y
  std::vector<StrokeSegment> segments;
  size_t nextStart = 0;
  std::vector<FillEdge> fill;
  std::vector<StrokeEdge> edges;
  std::vector<PenRow> rings;  // a pen height of entries a stroke edge
  std::vector<int32_t> freeRings;
  std::vector<Span> spans;
  PixelRect box;                // the outline in units
  int32_t unitTop, unitBottom;  // the units the pass scans
  int32_t unit;                 // the next unit to scan
  int32_t rowFirst, rowLast;    // its pixel rows inside the clip
  std::vector<uint8_t> line;    // pixels of columns lineLeft..
  int32_t lineRow = INT32_MIN;  // the row the line was shaded for
};

}  // namespace

// The begin copies style, pen rows, clip and target into this, so later row calls need none of the
// caller's arguments. The target's context pointer is copied as a pointer, and what it points to
// must last until the conversion ends.
struct ScanWork {
  int32_t transparent, penHalfWidth;
  ColorSwatch fillColor, edgeColor;
  std::vector<PenRow> pen;
  ScanTarget target;
  int antiAlias, perContour;
  PixelRect clip, clipUnits;
  int32_t lineLeft, lineCount, linePixel;
  std::vector<uint8_t> coverage;
  // The columns holding counts, in whole pixels; coverMin above coverMax means that the row has
  // none.
  int32_t coverMin, coverMax;
  PassWork passes[2];
  int passCount;
};

namespace {

// ---- Line buffers

void FillLineColor(ScanWork &w, PassWork &p, const ColorSwatch &color, int opacity) {
  ScanColorLine(&w.target, color, opacity, p.line.data(), w.lineCount);
}

inline uint8_t *LineAt(ScanWork &w, PassWork &p, int32_t x) {
  return p.line.data() + (ptrdiff_t)(x - w.lineLeft) * w.linePixel;
}

// Before the first span of a row: a ramp or bitmap row is shaded afresh; a
// colour row gets its alpha back where a per-contour row cleared it.
void PrepareLine(ScanWork &w, PassWork &p, int32_t row) {
  // A row can have many spans, but its line needs preparing just once.
  if (p.lineRow == row) return;
  p.lineRow = row;
  if (p.kind == FILLKIND_COLOR) {
    if (w.perContour && !p.stroke)
      for (int32_t i = 0; i < w.lineCount; i++) p.line[(size_t)(i + 1) * w.linePixel - 1] = (uint8_t)p.opacity;
    return;
  }
  ScanShadeLine(&w.target, p.kind, LineAt(w, p, w.clip.left), w.clip.left, w.clip.right, row);
}

// ---- Output of whole-pixel spans and coverage

int MaskSpan(ScanWork &w, int32_t x0, int32_t x1, const uint8_t *coverage, int32_t row) {
  return w.target.maskSpan ? w.target.maskSpan(w.target.context, coverage, x0, x1, row) : 0;
}

// Runs for whole-pixel passes, where a unit row is a pixel row. A soft pass hands over bare
// columns and needs no colour. A stroke goes by its own opacity and ignores the blend attribute,
// which concerns the fill alone; a renderer left null skips the span without failing.
int OutputSpan(ScanWork &w, PassWork &p, int32_t x0, int32_t x1, int32_t row) {
  if (p.softness) return MaskSpan(w, x0, x1, nullptr, row);
  PrepareLine(w, p, row);
  const ScanTarget &t = w.target;
  auto *render = t.solidSpan;
  if (p.stroke) {
    if (p.opacity < 255 && !t.rowMode) render = t.transparentSpan;
  } else if (p.kind == FILLKIND_BITMAP) {
    render = t.bitmapSpan;
  } else if (w.transparent) {
    render = t.transparentSpan;
  }
  return render ? render(t.context, LineAt(w, p, x0), x0, x1, row) : 0;
}

// Adds the quarter positions a..b (clipped) of one quarter row to the counts,
// never beyond 16: spans overlap where edges cross.
void AddCoverage(ScanWork &w, int32_t a, int32_t b) {
  const int32_t pa = FloorQuarter(a), pb = FloorQuarter(b);
  // Shifted so that cover can be indexed by image column, even when lineLeft is negative.
  uint8_t *cover = w.coverage.data() - w.lineLeft;
  auto add = [&](int32_t x, int n) {
    const int c = cover[x] + n;
    cover[x] = (uint8_t)(c > 16 ? 16 : c);
  };
  // The end pixels get just the quarters inside the span. For 2..9, pixel 0 gets 2, pixel 1 gets 4
  // and pixel 2 gets 2, together the 8 quarters of the span. Four quarter rows of 4 make a full
  // pixel's 16.
  if (pa == pb) {
    add(pa, b - a + 1);
  } else {
    add(pa, 4 * pa + 4 - a);
    for (int32_t x = pa + 1; x < pb; x++) add(x, 4);
    add(pb, b - 4 * pb + 1);
  }
  w.coverMin = std::min(w.coverMin, pa), w.coverMax = std::max(w.coverMax, pb);
}

// Whole-pixel per-contour spans: full coverage.
void MarkCoverage(ScanWork &w, int32_t a, int32_t b) {
  std::fill(w.coverage.begin() + (a - w.lineLeft), w.coverage.begin() + (b - w.lineLeft + 1), (uint8_t)16);
  w.coverMin = std::min(w.coverMin, a), w.coverMax = std::max(w.coverMax, b);
}

int OutputCoverage(ScanWork &w, PassWork &p, int32_t row) {
  if (w.coverMin > w.coverMax) return 0;
  const int32_t x0 = w.coverMin, x1 = w.coverMax;
  uint8_t *cover = w.coverage.data() + (x0 - w.lineLeft);
  int result = 0;
  if (p.softness) {
    result = MaskSpan(w, x0, x1, cover, row);
  } else {
    PrepareLine(w, p, row);
    const ScanTarget &t = w.target;
    auto *render = t.coverageRow;
    // Without anti-aliasing, counts exist just for the per-contour fill, so that case needs no
    // further test.
    if (!w.antiAlias)
      render = t.contourRow;
    else if (!p.stroke && p.kind == FILLKIND_BITMAP)
      render = t.bitmapCoverageRow;
    if (render) result = render(t.context, LineAt(w, p, x0), cover, x0, x1, row);
  }
  // Clears the used columns and empties the range, also after a renderer's failure. Counts left
  // behind would leak into the next row or the other pass.
  std::fill(cover, cover + (x1 - x0 + 1), (uint8_t)0);
  w.coverMin = INT32_MAX, w.coverMax = INT32_MIN;
  return result;
}

// ---- The fill pass

int32_t NextVertex(const PassWork &p, int32_t v, int32_t dir) {
  // Wraps round at both ends, so the fill closes a contour whose last point does not repeat the
  // first.
  const ContourRange &c = p.contours[p.verts[(size_t)v].contour];
  const int32_t i = v - c.start;
  return c.start + (dir == 0 ? (i + 1) % c.count : (i + c.count - 1) % c.count);
}

void EdgeSegment(PassWork &p, FillEdge &e, int32_t from) {
  e.to = NextVertex(p, from, e.dir);
  const ScanVertex &a = p.verts[(size_t)from], &b = p.verts[(size_t)e.to];
  SegmentStart(e.seg, a.x, a.y, b.x, b.y);
}

// The edge's columns on the current row, through every pass-through vertex
// met on it; then on to its next row, or done.
void EdgeRow(PassWork &p, FillEdge &e) {
  // On a square (0,0), (4,0), (4,4), (0,4) the minimum is (4,0). Its backward edge crosses the
  // flat top to (0,0) and starts down the left side within the same row, so row 0 reports 0..4 and
  // row 1 just column 0. The loop ends because a contour with a minimum also has a maximum.
  int32_t left, right;
  bool more = SegmentRow(e.seg, left, right);
  while (!more) {
    if (p.verts[(size_t)e.to].cls != VX_THROUGH) {
      e.done = 1;
      break;
    }
    EdgeSegment(p, e, e.to);
    int32_t l, r;
    more = SegmentRow(e.seg, l, r);
    left = std::min(left, l), right = std::max(right, r);
  }
  e.left = left, e.right = right;
}

// Steps every edge onto the unit row u and starts the minima on it.
void FillStep(PassWork &p, int32_t u) {
  // The order matters. Edges that ended on the previous row were still needed for its spans and go
  // first; the others then move on one row; new edges come last because they take their first row
  // as they start and must not be stepped twice.
  p.fill.erase(std::remove_if(p.fill.begin(), p.fill.end(), [](const FillEdge &e) { return e.done != 0; }),
               p.fill.end());
  for (FillEdge &e : p.fill) EdgeRow(p, e);
  while (p.nextStart < p.starts.size() && p.verts[(size_t)p.starts[p.nextStart]].y <= u) {
    const int32_t v = p.starts[p.nextStart++];
    // Two edges leave each minimum and two end at each maximum, so the number of active edges
    // stays even on a row, within each contour as well. The pairing in FillSpans relies on this.
    for (int32_t dir = 0; dir < 2; dir++) {
      FillEdge e{};
      e.dir = dir;
      e.contour = p.verts[(size_t)v].contour;
      EdgeSegment(p, e, v);
      EdgeRow(p, e);
      p.fill.push_back(e);
    }
  }
}

int FillSpans(ScanWork &w, PassWork &p, int32_t u) {
  // From one row to the next the order barely changes: insertion sort.
  const bool byContour = w.perContour != 0;
  // Keeping a contour's edges together lets neighbours in the list pair up within their own
  // contour.
  auto before = [byContour](const FillEdge &a, const FillEdge &b) {
    if (byContour && a.contour != b.contour) return a.contour < b.contour;
    return a.left < b.left;
  };
  for (size_t i = 1; i < p.fill.size(); i++) {
    if (!before(p.fill[i], p.fill[i - 1])) continue;
    FillEdge e = p.fill[i];
    size_t j = i;
    for (; j > 0 && before(e, p.fill[j - 1]); j--) p.fill[j] = p.fill[j - 1];
    p.fill[j] = e;
  }
  const PixelRect &c = w.clipUnits;
  int32_t end = c.left - 1;  // the previous span's end
  for (size_t i = 0; i + 1 < p.fill.size(); i += 2) {
    const FillEdge &a = p.fill[i], &b = p.fill[i + 1];
    // Each pair is drawn by itself, so overlapping contours join instead of cancelling out. Pairs
    // off the clip are skipped rather than ending the loop, because a later contour may start
    // further left again.
    if (w.perContour) {
      const int32_t l = std::max(std::min(a.left, b.left), c.left);
      const int32_t r = std::min(std::max(a.right, b.right), c.right);
      if (l > r) continue;
      if (w.antiAlias)
        AddCoverage(w, l, r);
      else
        MarkCoverage(w, l, r);
    } else if (w.antiAlias) {
      // Spans may share quarters here; the cap in AddCoverage absorbs the double count.
      const int32_t l = std::max(a.left, c.left), r = std::min(c.right, std::max(a.right, b.right));
      if (l > c.right) break;
      if (r <= end || l > r) continue;
      AddCoverage(w, l, r);
      end = r;
    } else {
      // Both edges' own columns belong to the span, and a span starts after the previous one's end
      // so that no pixel is blended twice. Edges 0..2, 5..6, 6..8 and 9..10 give the spans 0..6
      // and 7..10.
      int32_t l = a.left, r = std::max(std::max(a.right, b.left), b.right);
      if (r < c.left) continue;
      if (l > c.right) break;
      l = std::max(l, end + 1), r = std::min(r, c.right);
      if (l > r) continue;
      if (int result = OutputSpan(w, p, l, r, u)) return result;
      end = r;
    }
  }
  return 0;
}

// ---- The edge pass

void StrokeStep(ScanWork &w, PassWork &p, int32_t u) {
  // With a pen of 3 rows penHalf is 1, so unit row u takes in segment rows u-1..u+1. Row u+1
  // reaches u with pen row 0, row u-1 with pen row 2.
  const int32_t h = (int32_t)w.pen.size(), y = u + p.penHalf;  // the segment row the pen's top reaches u from
  p.edges.erase(std::remove_if(p.edges.begin(), p.edges.end(),
                               [&](const StrokeEdge &e) {
                                 // An edge stays while its last row is within the pen's height of
                                 // y. Its ring is then handed on to a later edge, which keeps the
                                 // ring storage at the largest number of edges active at once.
                                 if (y - h + 1 <= e.y1) return false;
                                 p.freeRings.push_back(e.ring);
                                 return true;
                               }),
                p.edges.end());
  while (p.nextStart < p.starts.size() && p.segments[(size_t)p.starts[p.nextStart]].y0 <= y) {
    const StrokeSegment &s = p.segments[(size_t)p.starts[p.nextStart++]];
    StrokeEdge e{};
    SegmentStart(e.seg, s.x0, s.y0, s.x1, s.y1);
    e.y0 = s.y0, e.y1 = s.y1;
    if (!p.freeRings.empty()) {
      e.ring = p.freeRings.back();
      p.freeRings.pop_back();
    } else {
      e.ring = (int32_t)(p.rings.size() / (size_t)h);
      p.rings.resize(p.rings.size() + (size_t)h);
    }
    p.edges.push_back(e);
  }
  for (StrokeEdge &e : p.edges)
    if (y >= e.y0 && y <= e.y1) {
      // The slot reused is the one the pen has just left. With h 3 and y0 10, row 13 overwrites
      // slot 0, which held row 10, while the pen now reads rows 11 to 13.
      PenRow &slot = p.rings[(size_t)e.ring * (size_t)h + (size_t)((y - e.y0) % h)];
      SegmentRow(e.seg, slot.left, slot.right);
    }
}

int StrokeSpans(ScanWork &w, PassWork &p, int32_t u) {
  const int32_t h = (int32_t)w.pen.size(), y = u + p.penHalf;
  p.spans.clear();
  for (const StrokeEdge &e : p.edges) {
    Span s{INT32_MAX, INT32_MIN};
    for (int32_t yy = std::max(e.y0, y - h + 1); yy <= std::min(e.y1, y); yy++) {
      const PenRow &r = p.rings[(size_t)e.ring * (size_t)h + (size_t)((yy - e.y0) % h)];
      const PenRow &pen = w.pen[(size_t)(y - yy)];
      // Pen reaches are distances from the centre, so the left one is subtracted: segment columns
      // 5..7 under a pen row reaching 2 left and 1 right cover 3..8.
      s.left = std::min(s.left, r.left - pen.left), s.right = std::max(s.right, r.right + pen.right);
    }
    if (s.left <= s.right) p.spans.push_back(s);
  }
  // Sorted by left end, the segments' spans can be cut against the previous end. Where segments
  // meet or cross, a pixel goes out once and a transparent edge does not darken at the joints.
  std::sort(p.spans.begin(), p.spans.end(), [](const Span &a, const Span &b) { return a.left < b.left; });
  const PixelRect &c = w.clipUnits;
  int32_t end = c.left - 1;
  for (const Span &s : p.spans) {
    if (s.left > c.right) break;
    const int32_t l = std::max(s.left, end + 1), r = std::min(s.right, c.right);
    if (l > r) continue;
    end = r;
    if (w.antiAlias)
      AddCoverage(w, l, r);
    else if (int result = OutputSpan(w, p, l, r, u))
      return result;
  }
  return 0;
}

// ---- Rows

// Scans the unit rows up to u (exclusive) without output.
void AdvanceTo(ScanWork &w, PassWork &p, int32_t u) {
  // Rows above the clip must still be stepped: the error terms, the rings and the edges started on
  // the way depend on each row before.
  for (; p.unit < u; p.unit++) p.stroke ? StrokeStep(w, p, p.unit) : FillStep(p, p.unit);
}

int DrawRow(ScanWork &w, PassWork &p, int32_t row) {
  if (row < p.rowFirst || row > p.rowLast) return 0;
  int32_t first = row, last = row;
  // Pixel row 5 takes quarter rows 20 to 23, and row -1 takes -4 to -1, which matches
  // FloorQuarter.
  if (w.antiAlias) first = 4 * row, last = 4 * row + 3;
  first = std::max(std::max(first, p.unitTop), w.clipUnits.top);
  last = std::min(std::min(last, p.unitBottom), w.clipUnits.bottom);
  AdvanceTo(w, p, first);
  // unit advances together with u, so the next DrawRow finds the edges exactly one row behind its
  // first.
  for (int32_t u = first; u <= last; u++, p.unit++) {
    p.stroke ? StrokeStep(w, p, u) : FillStep(p, u);
    if (int result = p.stroke ? StrokeSpans(w, p, u) : FillSpans(w, p, u)) return result;
    // Whole-pixel per-contour spans are merely marked in the coverage, so that overlapping
    // contours go out as one row, and that row must leave before the next one is marked.
    if (!w.antiAlias && w.perContour && !p.stroke)
      if (int result = OutputCoverage(w, p, row)) return result;
  }
  return w.antiAlias ? OutputCoverage(w, p, row) : 0;
}

// ---- Setting up

void BuildVertices(PassWork &p, const ObjContour *contours) {
  // Empty contours are skipped, so contour numbers count the kept ones and may differ from
  // positions in the caller's list.
  for (const ObjContour *c = contours; c->points; c++) {
    if (c->count <= 0) continue;
    const int32_t start = (int32_t)p.verts.size(), n = c->count;
    const int32_t number = (int32_t)p.contours.size();
    p.contours.push_back({start, n});
    for (int32_t i = 0; i < n; i++) {
      const ObjPoint &pt = c->points[i], &next = c->points[(i + 1) % n], &prev = c->points[(i + n - 1) % n];
      // Level neighbours count as upward, so a flat run gives one extreme point and not two. On
      // the square (0,0), (4,0), (4,4), (0,4) the classes are through, minimum, maximum, through.
      // A contour lying on one row has no minimum at all.
      const bool leavesUp = next.y <= pt.y, arrivesUp = pt.y <= prev.y;
      const int32_t cls = leavesUp == arrivesUp ? VX_THROUGH : leavesUp ? VX_MAX : VX_MIN;
      p.verts.push_back({pt.x, pt.y, cls, number});
    }
  }
}

void BoxOf(PassWork &p) {
  p.box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const ScanVertex &v : p.verts) {
    p.box.left = std::min(p.box.left, v.x), p.box.right = std::max(p.box.right, v.x);
    p.box.top = std::min(p.box.top, v.y), p.box.bottom = std::max(p.box.bottom, v.y);
  }
}

// Ignores an empty box. The first real box replaces whatever touched held, since touched means
// nothing while touchedAny is 0.
void JoinTouched(ScanConversion *conv, const PixelRect &r) {
  if (r.left > r.right || r.top > r.bottom) return;
  if (!conv->touchedAny) {
    conv->touched = r;
    conv->touchedAny = 1;
    return;
  }
  PixelRect &t = conv->touched;
  t.left = std::min(t.left, r.left), t.top = std::min(t.top, r.top);
  t.right = std::max(t.right, r.right), t.bottom = std::max(t.bottom, r.bottom);
}

int32_t UnitToPixel(const ScanWork &w, int32_t v) { return w.antiAlias ? FloorQuarter(v) : v; }

// Sets up one pass: SCAN_DONE, or SCAN_NOTHING when it has nothing to draw
// (a flat fill of a whole conversion is drawn here).
int BeginPass(ScanConversion *conv, ScanWork &w, PassWork &p, const ObjContour *contours, int whole) {
  BuildVertices(p, contours);
  if (p.verts.size() < 2) return SCAN_NOTHING;
  BoxOf(p);
  const PixelRect &c = w.clipUnits;
  p.line.assign((size_t)w.lineCount * (size_t)w.linePixel, 0);
  if (p.stroke) {
    const int32_t h = (int32_t)w.pen.size(), half = w.penHalfWidth;
    p.penHalf = h / 2;
    // A rough test, generous at the bottom; a pass it lets through with no row in the clip is
    // caught by the rowFirst check below.
    if (p.box.left - half > c.right || p.box.right + half < c.left || p.box.top > c.bottom + p.penHalf ||
        p.box.bottom + h < c.top)
      return SCAN_NOTHING;
    // Unlike the fill, the stroke does not join the last point to the first: a closed edge needs
    // the first point repeated. A contour of one point gives no segment.
    for (const ContourRange &r : p.contours)
      for (int32_t i = r.start; i + 1 < r.start + r.count; i++) {
        const ScanVertex &a = p.verts[(size_t)i], &b = p.verts[(size_t)i + 1];
        p.segments.push_back(b.y < a.y ? StrokeSegment{b.x, b.y, a.x, a.y} : StrokeSegment{a.x, a.y, b.x, b.y});
      }
    for (int32_t i = 0; i < (int32_t)p.segments.size(); i++) p.starts.push_back(i);
    // StrokeStep takes segments from the front while their first row has been reached, so the list
    // must be in order of y0.
    std::stable_sort(p.starts.begin(), p.starts.end(),
                     [&](int32_t a, int32_t b) { return p.segments[(size_t)a].y0 < p.segments[(size_t)b].y0; });
    // The pen hangs unevenly when its height is even. At height 4 penHalf is 2, and segment row 10
    // paints rows 8 to 11.
    p.unitTop = p.box.top - p.penHalf;
    p.unitBottom = p.box.bottom - p.penHalf + h - 1;
    FillLineColor(w, p, w.edgeColor, p.opacity);
  } else {
    if (p.box.left > c.right || p.box.right < c.left || p.box.top > c.bottom || p.box.bottom < c.top)
      return SCAN_NOTHING;
    // Such an outline has no minimum to start edges from, so the normal scan would find nothing.
    // The answer stays SCAN_NOTHING even after drawing, because no rows are left for the pass.
    if (p.box.top == p.box.bottom) {
      // All on one row: only a whole-pixel whole conversion draws it.
      if (whole && !w.antiAlias) {
        FillLineColor(w, p, w.fillColor, p.opacity);
        const int32_t l = std::max(p.box.left, c.left), r = std::min(p.box.right, c.right);
        if (w.target.solidSpan && w.target.solidSpan(w.target.context, LineAt(w, p, l), l, r, p.box.top))
          return SCAN_FAILED;
        JoinTouched(conv, {l, p.box.top, r, p.box.top});
      }
      return SCAN_NOTHING;
    }
    for (int32_t v = 0; v < (int32_t)p.verts.size(); v++)
      if (p.verts[(size_t)v].cls == VX_MIN) p.starts.push_back(v);
    std::stable_sort(p.starts.begin(), p.starts.end(),
                     [&](int32_t a, int32_t b) { return p.verts[(size_t)a].y < p.verts[(size_t)b].y; });
    p.unitTop = p.box.top, p.unitBottom = p.box.bottom;
    // Ramp and bitmap lines differ from row to row and are shaded in PrepareLine instead.
    if (p.kind == FILLKIND_COLOR) FillLineColor(w, p, w.fillColor, p.opacity);
  }
  p.unit = p.unitTop;
  p.rowFirst = std::max(UnitToPixel(w, p.unitTop), w.clip.top);
  p.rowLast = std::min(UnitToPixel(w, p.unitBottom), w.clip.bottom);
  if (p.rowFirst > p.rowLast) return SCAN_NOTHING;
  const int32_t grow = p.stroke ? w.penHalfWidth : 0;
  // The pen's reach is in units, so it is added before the change to pixels.
  JoinTouched(conv, {std::max(UnitToPixel(w, p.box.left - grow), w.clip.left), p.rowFirst,
                     std::min(UnitToPixel(w, p.box.right + grow), w.clip.right), p.rowLast});
  return SCAN_DONE;
}

void FreeWork(ScanConversion *conv) {
  delete conv->work;
  conv->work = nullptr;
}

int Begin(ScanConversion *conv, const ObjContour *contours, const ObjAttributes *a, const ScanPen *pen, int antiAlias,
          const PixelRect *clip, int perContour, const ScanTarget *target, int whole) {
  // Drops a conversion left unfinished. The work pointer must therefore be null or valid on the
  // very first begin.
  FreeWork(conv);
  conv->touchedAny = 0;
  conv->firstRow = conv->nextRow = 0, conv->lastRow = -1;
  ScanWork &w = *(conv->work = new ScanWork());
  w.transparent = a->blend;
  w.fillColor = a->stops[0].color, w.edgeColor = a->edgeColor;
  w.penHalfWidth = pen ? pen->halfWidth : 0;
  w.target = *target;
  w.antiAlias = antiAlias, w.perContour = perContour;
  w.clip = *clip;
  // The clip is inclusive, so its last pixel brings all four of its quarters: columns 0..9 become
  // 0..39.
  w.clipUnits = antiAlias ? PixelRect{clip->left * 4, clip->top * 4, clip->right * 4 + 3, clip->bottom * 4 + 3} : *clip;
  // The line starts at column 0, or further left when the clip does, and ends one column past the
  // clip. A clip of 10..20 gives 22 pixels, columns 0 to 21.
  w.lineLeft = std::min(0, clip->left);
  w.lineCount = clip->right + 2 - w.lineLeft;
  w.linePixel = ScanLinePixel(target);
  if (w.lineCount <= 0 || clip->top > clip->bottom) {
    FreeWork(conv);
    return SCAN_NOTHING;
  }
  w.coverage.assign((size_t)w.lineCount, 0);
  w.coverMin = INT32_MAX, w.coverMax = INT32_MIN;
  if (pen && pen->height > 0 && pen->rows) w.pen.assign(pen->rows, pen->rows + pen->height);
  const bool fill = !a->openOutline && a->fillKind != FILLKIND_NONE && a->transparency != 0;
  const bool edge = a->edgeStyle != OBJEDGE_NONE && a->edgeTransparency != 0 && !w.pen.empty();
  int order[2], count = 0;
  // The pass listed later draws over the earlier one on each row; 0 stands for the fill and 1 for
  // the stroke.
  if (a->edgePlacement) {
    if (fill) order[count++] = 0;
    if (edge) order[count++] = 1;
  } else {
    if (edge) order[count++] = 1;
    if (fill) order[count++] = 0;
  }
  int result = SCAN_NOTHING;
  w.passCount = 0;
  for (int i = 0; i < count; i++) {
    // The slot follows passCount, not i, so a pass with nothing to draw leaves no gap.
    PassWork &p = w.passes[w.passCount];
    p.stroke = order[i];
    p.kind = p.stroke ? FILLKIND_COLOR : a->fillKind;
    p.opacity = p.stroke ? a->edgeTransparency : a->transparency;
    p.softness = p.stroke ? a->edgeSoftness : a->softness;
    result = BeginPass(conv, w, p, contours, whole);
    if (result == SCAN_FAILED) break;
    if (result == SCAN_DONE) {
      w.passCount++;
    } else {
      // BeginPass may have filled the slot with vertices, and the next pass would append to them.
      p = PassWork();
      if (!whole && i == 0) break;  // nothing to draw for the first pass ends a row-by-row begin
    }
  }
  if (w.passCount == 0 || result == SCAN_FAILED) {
    FreeWork(conv);
    return result;
  }
  conv->firstRow = INT32_MAX, conv->lastRow = INT32_MIN;
  for (int i = 0; i < w.passCount; i++)
    conv->firstRow = std::min(conv->firstRow, w.passes[i].rowFirst),
    conv->lastRow = std::max(conv->lastRow, w.passes[i].rowLast);
  conv->nextRow = conv->firstRow;
  return SCAN_DONE;
}

bool HasPoints(const ObjContour *contours) {
  for (const ObjContour *c = contours; c->points; c++)
    if (c->count > 0) return true;
  return false;
}

int NextRow(ScanConversion *conv) {
  ScanWork &w = *conv->work;
  // Both passes draw the same row before the next one begins, so a finished row is never touched
  // again. A pass whose range does not include the row sits it out.
  const int32_t row = conv->nextRow++;
  for (int i = 0; i < w.passCount; i++)
    if (DrawRow(w, w.passes[i], row)) return SCAN_FAILED;
  return SCAN_DONE;
}

}  // namespace

int FillPolygonContours(ScanConversion *conv, const ObjContour *contours, const ObjAttributes *attributes,
                        const ScanPen *pen, int antiAlias, const PixelRect *clip, int pass, int perContour,
                        const ScanTarget *target) {
  try {
    switch (pass) {
      case SCAN_WHOLE: {
        if (!contours || !HasPoints(contours)) return SCAN_DONE;
        int result = Begin(conv, contours, attributes, pen, antiAlias, clip, perContour, target, 1);
        if (!conv->work) return result;
        while (conv->nextRow <= conv->lastRow && result != SCAN_FAILED)
          if (NextRow(conv) == SCAN_FAILED) result = SCAN_FAILED;
        FreeWork(conv);
        return result;
      }
      case SCAN_BEGIN:
        if (!contours) return SCAN_DONE;
        return Begin(conv, contours, attributes, pen, antiAlias, clip, perContour, target, 0);
      case SCAN_ROW: {
        // Rows asked for after the end or after a failure draw nothing and still answer SCAN_DONE.
        if (!conv->work) return SCAN_DONE;
        const int result = NextRow(conv);
        if (result == SCAN_FAILED) FreeWork(conv);
        return result;
      }
      default: FreeWork(conv); return SCAN_DONE;
    }
  } catch (const std::bad_alloc &) {
    // Catches a failed allocation from the work record or its vectors, in a begin or in a later
    // row.
    FreeWork(conv);
    return SCAN_FAILED;
  }
}

int MakeDotOutline(int32_t edgeStyle, int32_t sizeX, int32_t sizeY, int32_t angle, ScanPen *pen) {
  *pen = ScanPen{};
  if (sizeX < 3 && sizeY < 3) {
    const int32_t height = sizeY < 2 ? 1 : 2;
    PenRow *rows = (PenRow *)calloc((size_t)height, sizeof(PenRow));
    if (!rows) return 0;
    *pen = ScanPen{height, 0, rows};
    return 1;
  }
  // The box runs evenly both ways from the centre pixel, so sizes 4 and 5 both reach 2.
  const int32_t hx = sizeX >> 1, hy = sizeY >> 1;
  ObjContour dot{};
  if (!(edgeStyle == OBJEDGE_OVAL ? OvalToPoints(-hx, -hy, hx, hy, &dot) : RectToPoints(-hx, -hy, hx, hy, &dot)))
    return 0;
  if (angle % 3600) {
    // Turned the way frames turn, but rounded: truncation would shave a
    // pixel off a dot turned by a right angle.
    double sine = 0, cosine = 1;
    AngleSinCos(angle, &sine, &cosine);
    for (int32_t i = 0; i < dot.count; i++) {
      const double x = dot.points[i].x, y = dot.points[i].y;
      // With sine 1 and cosine 0 the point (2,0) goes to (0,-2).
      dot.points[i].x = (int32_t)std::lround(x * cosine + y * sine);
      dot.points[i].y = (int32_t)std::lround(y * cosine - x * sine);
    }
  }
  PixelRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t i = 0; i < dot.count; i++) {
    box.left = std::min(box.left, dot.points[i].x), box.right = std::max(box.right, dot.points[i].x);
    box.top = std::min(box.top, dot.points[i].y), box.bottom = std::max(box.bottom, dot.points[i].y);
  }
  const int32_t height = box.bottom - box.top + 1;
  PenRow *rows = (PenRow *)malloc((size_t)height * sizeof(PenRow));
  if (!rows) {
    free(dot.points);
    return 0;
  }
  // Starts inside out, so the first side through a row sets both ends.
  for (int32_t k = 0; k < height; k++) rows[k] = {100000, -100000};
  // Every side of the dot widens the rows it passes through.
  for (int32_t i = 0; i < dot.count; i++) {
    ObjPoint a = dot.points[i], b = dot.points[(i + 1) % dot.count];
    if (b.y < a.y) std::swap(a, b);
    Segment seg;
    SegmentStart(seg, a.x, a.y, b.x, b.y);
    // A segment has one row more than its height, and the loop counts exactly those, so the result
    // of SegmentRow is not needed.
    for (int32_t y = a.y; y <= b.y; y++) {
      int32_t left, right;
      SegmentRow(seg, left, right);
      PenRow &row = rows[y - box.top];
      row.left = std::min(row.left, left), row.right = std::max(row.right, right);
    }
  }
  // Turns leftmost columns into distances, as StrokeSpans subtracts them: column -2 becomes a
  // reach of 2.
  for (int32_t k = 0; k < height; k++) rows[k].left = -rows[k].left;
  free(dot.points);
  *pen = ScanPen{height, (box.right - box.left + 1) >> 1, rows};
  return 1;
}

int ScanLinePixel(const ScanTarget *target) { return target->pixelBytes == 5 && target->intoImage ? 5 : 4; }

void ScanColorLine(const ScanTarget *target, const ColorSwatch &color, int opacity, uint8_t *line, int count) {
  const int pb = ScanLinePixel(target);
  uint8_t pixel[5];
  if (pb == 5) {
    pixel[0] = color.yellow, pixel[1] = color.magenta, pixel[2] = color.cyan, pixel[3] = color.black;
    pixel[4] = (uint8_t)opacity;
  } else if (target->pixelBytes == 5 && target->cmykToRGB) {
    pixel[0] = color.yellow, pixel[1] = color.magenta, pixel[2] = color.cyan, pixel[3] = color.black;
    // The converter works on all four bytes in place, so the opacity can be stored just
    // afterwards.
    target->cmykToRGB(pixel, 1, 4, 1);
    pixel[3] = (uint8_t)opacity;
  } else {
    pixel[0] = color.blue, pixel[1] = color.green, pixel[2] = color.red, pixel[3] = (uint8_t)opacity;
  }
  for (int i = 0; i < count; i++) std::copy(pixel, pixel + pb, line + (ptrdiff_t)i * pb);
}

void ScanShadeLine(const ScanTarget *target, int kind, uint8_t *line, int x0, int x1, int row) {
  if (target->shadeLine && target->shadeLine(target->context, kind, line, x0, x1, row)) return;
  // A ramp that could not be shaded shows opaque grey.
  const int pb = ScanLinePixel(target);
  for (int x = x0; x <= x1; x++) {
    uint8_t *px = line + (ptrdiff_t)(x - x0) * pb;
    std::fill(px, px + pb - 1, (uint8_t)0x77);
    px[pb - 1] = 0xFF;
  }
}
