// Native glyph outlines into path nodes, and glyph units into object units.
// A quadratic segment A-B-C becomes the one cubic with controls two thirds
// of the way from A and from C toward B; consecutive quadratic controls
// meet at their midpoint, which becomes a node.
#include "objects/text/glyphpath.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Turns the bytes of a font's native outline into a GlyphRecord of closed contours, and scales
// glyph units for drawing. GlyphToPath walks the polygon headers; for each one Polygon appends
// nodes to a Builder, whose Close then copies them into an array of their own. The Builder holds
// the finished arrays until the whole glyph has succeeded; then they pass to the record, and
// GlyphFree releases them.
const uint32_t kPolygonType = 24;  // TT_POLYGON_TYPE
const uint16_t kLine = 1, kQSpline = 2;
const size_t kHeaderBytes = 16, kCurveBytes = 4, kPointBytes = 8;

uint32_t U32(const uint8_t *p) { return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t U16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

struct Fixed {
  int32_t x, y;  // 16.16
};
Fixed PointAt(const uint8_t *p) { return {(int32_t)U32(p), (int32_t)U32(p + 4)}; }

// 16.16 into glyph units: 1/64 of a unit is 10 bits below the point.
ObjPoint Units(Fixed f) { return {f.x >> 10, f.y >> 10}; }
Fixed Midpoint(Fixed a, Fixed b) { return {(int32_t)(((int64_t)a.x + b.x) / 2), (int32_t)(((int64_t)a.y + b.y) / 2)}; }
// Two thirds of the way from a toward b, truncated toward zero.
ObjPoint Third(ObjPoint a, ObjPoint b) {
  return {(int32_t)(((int64_t)a.x + 2 * (int64_t)b.x) / 3), (int32_t)(((int64_t)a.y + 2 * (int64_t)b.y) / 3)};
}

PathPoint Node(ObjPoint at, ObjPoint in, ObjPoint out) { return {at.x, at.y, in.x, in.y, out.x, out.y, 0}; }

// Has no destructor: finished point arrays belong to contours until GlyphToPath hands them on or
// calls FreeAll. bounds covers the nodes but not their control points, over all contours of the
// glyph.
struct Builder {
  std::vector<PathPoint> nodes;
  std::vector<GlyphContour> contours;
  PixelRect bounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

  void Grow(ObjPoint p) {
    if (p.x < bounds.left) bounds.left = p.x;
    if (p.x > bounds.right) bounds.right = p.x;
    if (p.y < bounds.top) bounds.top = p.y;
    if (p.y > bounds.bottom) bounds.bottom = p.y;
  }
  void Emit(const PathPoint &p) {
    nodes.push_back(p);
    Grow({p.x, p.y});
  }
  // The nodes so far as one contour; false when memory ran out.
  bool Close(ObjPoint start) {
    if (nodes.empty()) return true;
    const PathPoint &last = nodes.back();
    // The closing node is added only when the last one lies elsewhere. A polygon starting at A
    // with lines to B and C has the nodes B and C, and gets A here as its third.
    if (last.x != start.x || last.y != start.y) Emit(Node(start, start, start));
    PathPoint *points = (PathPoint *)malloc(nodes.size() * sizeof(PathPoint));
    if (!points) return false;
    for (size_t i = 0; i < nodes.size(); i++) {
      PathPoint p = nodes[i];
      // The flags wait until now because a later segment may still move a node's out control.
      p.flags = (p.inX == p.x && p.inY == p.y ? PP_INONNODE : 0) | (p.outX == p.x && p.outY == p.y ? PP_OUTONNODE : 0);
      points[i] = p;
    }
    try {
      contours.push_back({points, (int32_t)nodes.size()});
    } catch (const std::bad_alloc &) {
      // contours did not take the array, so FreeAll would miss it.
      free(points);
      return false;
    }
    nodes.clear();
    return true;
  }
  void FreeAll() {
    for (GlyphContour &c : contours) free(c.points);
    contours.clear();
  }
};

// One polygon's curve records, between p and end.
bool Polygon(Builder &b, const uint8_t *p, const uint8_t *end, Fixed start) {
  Fixed from = start;
  while ((size_t)(end - p) >= kCurveBytes) {
    const uint16_t type = U16(p), count = U16(p + 2);
    p += kCurveBytes;
    if ((size_t)(end - p) / kPointBytes < count) return false;
    const uint8_t *points = p;
    p += (size_t)count * kPointBytes;
    if (count == 0) continue;
    if (type == kLine) {
      for (uint16_t i = 0; i < count; i++) {
        const ObjPoint q = Units(PointAt(points + i * kPointBytes));
        b.Emit(Node(q, q, q));
      }
    } else if (type == kQSpline) {
      for (uint16_t i = 0; i + 1 < count; i++) {
        const Fixed control = PointAt(points + i * kPointBytes);
        const Fixed next = PointAt(points + (i + 1) * kPointBytes);
        // With points C1, C2, E the first pass ends at the midpoint of C1 and C2, the second at E
        // itself: two cubics from one record. A lone point makes no segment.
        const Fixed to = i + 2 == count ? next : Midpoint(control, next);
        const ObjPoint a = Units(from), c = Units(control), e = Units(to);
        // The start point becomes a node here only when a spline opens the contour; otherwise the
        // node to leave from is already last in the list and just needs its out control.
        if (b.nodes.empty()) {
          b.Emit(Node(a, a, Third(a, c)));
        } else {
          PathPoint &last = b.nodes.back();
          const ObjPoint out = Third(a, c);
          last.outX = out.x, last.outY = out.y;
        }
        b.Emit(Node(e, Third(e, c), e));
        from = to;
      }
    }
    from = PointAt(points + (size_t)(count - 1) * kPointBytes);
  }
  return true;
}

int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

}  // namespace

void GlyphFree(GlyphRecord *glyph) {
  if (!glyph) return;
  for (int32_t i = 0; glyph->contours && i < glyph->contourCount; i++) free(glyph->contours[i].points);
  free(glyph->contours);
  *glyph = GlyphRecord{};
}

int GlyphToPath(const uint8_t *buffer, size_t size, int32_t code, GlyphRecord *out) {
  GlyphFree(out);
  out->code = code;
  if (!buffer || size == 0) return 1;
  Builder b;
  bool ok = true;
  try {
    size_t at = 0;
    while (ok && size - at >= kHeaderBytes) {
      const uint32_t bytes = U32(buffer + at);
      // A size below the header's own, 0 at worst, would keep the walk from moving on to the next
      // record.
      if (bytes < kHeaderBytes || bytes > size - at) {
        ok = false;
        break;
      }
      if (U32(buffer + at + 4) == kPolygonType) {
        const Fixed start = PointAt(buffer + at + 8);
        ok = Polygon(b, buffer + at + kHeaderBytes, buffer + at + bytes, start) && b.Close(Units(start)) &&
             b.contours.size() <= (size_t)GLYPH_MAXCONTOURS;
        b.nodes.clear();
      }
      at += bytes;
    }
  } catch (const std::bad_alloc &) {
    ok = false;
  }
  if (ok && !b.contours.empty()) {
    out->contours = (GlyphContour *)malloc(b.contours.size() * sizeof(GlyphContour));
    ok = out->contours != nullptr;
  }
  if (!ok) {
    b.FreeAll();
    out->code = 0;
    return 0;
  }
  // Returns before the bounds are copied: with no node they still hold their inverted start
  // values.
  if (b.contours.empty()) return 1;
  memcpy(out->contours, b.contours.data(), b.contours.size() * sizeof(GlyphContour));
  out->contourCount = (int32_t)b.contours.size();
  out->bounds = b.bounds;
  out->advance = b.bounds.right - b.bounds.left;
  return 1;
}

// dst and src must be different records, because dst is emptied before src is read. On failure dst
// stays empty.
int GlyphCopy(GlyphRecord *dst, const GlyphRecord *src) {
  GlyphFree(dst);
  GlyphRecord copy = *src;
  copy.contours = nullptr, copy.contourCount = 0;
  if (src->contourCount > 0) {
    // Zeroed, so that when a later allocation fails GlyphFree meets null pointers for the contours
    // not yet copied.
    copy.contours = (GlyphContour *)calloc((size_t)src->contourCount, sizeof(GlyphContour));
    if (!copy.contours) return 0;
    copy.contourCount = src->contourCount;
    for (int32_t i = 0; i < src->contourCount; i++) {
      const GlyphContour &c = src->contours[i];
      copy.contours[i].points = (PathPoint *)malloc((size_t)c.count * sizeof(PathPoint));
      if (!copy.contours[i].points) {
        GlyphFree(&copy);
        return 0;
      }
      memcpy(copy.contours[i].points, c.points, (size_t)c.count * sizeof(PathPoint));
      copy.contours[i].count = c.count;
    }
  }
  *dst = copy;
  return 1;
}

// The constant lies slightly above 1/72, so whole results are not truncated to the number below:
// 300 pixels an inch and 24 points give 7200 / 72 = 100, not 99.
int32_t GlyphPixelSize(int32_t resolution, int32_t points) {
  const float perPoint = 0.013888889f;
  return (int32_t)((double)resolution * (double)points * (double)perPoint);
}

// Both coordinates are scaled in place, x also by the width percentage. With pixelSize 100,
// layerScale 1, width 50 and height 6400, the point 3200, 3200 becomes 25, 50.
void GlyphToObjectUnits(const GlyphScale &s, int32_t *x, int32_t *y) {
  if (s.height <= 0) {
    *x = *y = 0;
    return;
  }
  const int64_t k = (int64_t)s.pixelSize * s.layerScale;
  *x = Clamp32((int64_t)*x * k * s.width / ((int64_t)s.height * 100));
  *y = Clamp32((int64_t)*y * k / s.height);
}
