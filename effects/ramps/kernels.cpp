// Ramp facets and their rows. A ramp is cut into triangles whose corners
// carry either a shading position into the ramp's colour table or a colour;
// each triangle's values are a plane, evaluated at every pixel the row's
// span of the triangle covers, so that a vertex's pixel gets its value
// exactly and a linear ramp stays linear whatever its angle.
#include "effects/ramps/kernels.h"
#include "objects/model/flatten.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

RampFacets *NewFacets(int32_t kind, int32_t count) {
  RampFacets *f = (RampFacets *)calloc(1, sizeof(RampFacets) + sizeof(RampVertex) * (size_t)std::max(count - 1, 0));
  if (f) f->kind = kind, f->count = count;
  return f;
}

// The point thousandths of the way from x0 to x1: 500 the very middle, in
// the sixteenths of a pixel the facets keep (whole pixels could only put it
// half a pixel aside).
int32_t Frac(int32_t x0, int32_t x1, int32_t thousandths) {
  return (int32_t)(x0 + ((int64_t)x1 - x0) * thousandths / 1000);
}

// The corner ramps: the corners bottom-left, bottom-right, top-right and
// top-left take stops 0-3, the first corner again, and the centre.
RampFacets *CornerFacets(const PixelRect &b, const ObjAttributes &a) {
  RampFacets *f = NewFacets(a.fillKind, 6);
  if (!f) return nullptr;
  const int32_t xs[4] = {b.left, b.right, b.right, b.left}, ys[4] = {b.top, b.top, b.bottom, b.bottom};
  for (int i = 0; i < 4; i++) f->vertices[i] = {xs[i], ys[i], 0, a.stops[i].color};
  f->vertices[4] = f->vertices[0];
  RampVertex &c = f->vertices[5];
  if (a.fillKind == FILLKIND_RAMP4) {
    int64_t x = 0, y = 0;
    int sums[16] = {};
    for (int i = 0; i < 4; i++) {
      x += f->vertices[i].x, y += f->vertices[i].y;
      const uint8_t *bytes = (const uint8_t *)&a.stops[i].color;
      for (int k = 0; k < 16; k++) sums[k] += bytes[k];
    }
    c.x = (int32_t)(x >> 2), c.y = (int32_t)(y >> 2);
    uint8_t *out = (uint8_t *)&c.color;
    for (int k = 0; k < 16; k++) out[k] = (uint8_t)(sums[k] >> 2);
  } else {
    c = {Frac(b.left, b.right, a.rampCenterX), Frac(b.top, b.bottom, a.rampCenterY), 0, a.stops[5].color};
  }
  return f;
}

// The circular ramp: the centre (placed in thousandths of the box) and the
// ring of the circle through the box's corners.
RampFacets *CircularFacets(const PixelRect &b) {
  const int64_t cx = ((int64_t)b.left + b.right) / 2, cy = ((int64_t)b.top + b.bottom) / 2;
  const double hx = (double)((int64_t)b.right - b.left) / 2 * std::sqrt(2.0);
  const double hy = (double)((int64_t)b.bottom - b.top) / 2 * std::sqrt(2.0);
  const int32_t rx = ObjTrunc(hx), ry = ObjTrunc(hy);
  ObjContour ring{};
  if (!OvalToPointsAt(ObjTrunc((double)cx - rx), ObjTrunc((double)cy - ry), ObjTrunc((double)cx + rx),
                      ObjTrunc((double)cy + ry), RAMP_RING_DEPTH, &ring))
    return nullptr;
  RampFacets *f = NewFacets(FILLKIND_CIRCULAR, ring.count + 1);
  if (f)
    for (int32_t i = 0; i < ring.count; i++)
      f->vertices[i + 1] = {ring.points[i].x, ring.points[i].y, RAMP_POSITION_ONE, {}};
  free(ring.points);
  return f;
}

// The linear ramp: n stops across the box, turned by the ramp's angle; a
// turned ramp first measures how far its stops must reach for their lines
// to cover the whole box.
RampFacets *LinearFacets(const PixelRect &b, const ObjAttributes &a) {
  const int32_t n = std::max(a.rampLength, (int32_t)2);
  RampFacets *f = NewFacets(FILLKIND_LINEAR, 2 * n);
  if (!f) return nullptr;
  const int32_t angle = ((a.rampAngle % 3600) + 3600) % 3600;
  PixelRect span = b;
  ObjFrame frame;
  double sine = 0, cosine = 1;
  if (angle) {
    FrameFromRect(&frame, &b);
    frame.rotation = 3600 - angle;
    AngleSinCos(frame.rotation, &sine, &cosine);
    span = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const int32_t xs[4] = {b.left, b.right, b.right, b.left}, ys[4] = {b.top, b.top, b.bottom, b.bottom};
    for (int i = 0; i < 4; i++) {
      int32_t x = xs[i], y = ys[i];
      FrameTransformPoint(&frame, &x, &y, sine, cosine);
      span.left = std::min(span.left, x), span.right = std::max(span.right, x);
      span.top = std::min(span.top, y), span.bottom = std::max(span.bottom, y);
    }
    frame.rotation = angle;
    AngleSinCos(angle, &sine, &cosine);
  }
  for (int32_t i = 0; i < n; i++) {
    const int32_t x = (int32_t)(span.left + ((int64_t)span.right - span.left) * i / (n - 1));
    // Rounded, so that position x (length - 1) lands on the stop's entry.
    const int32_t position = (int32_t)(((int64_t)RAMP_POSITION_ONE * i + (n - 1) / 2) / (n - 1));
    RampVertex *v = &f->vertices[2 * i];
    v[0] = {x, span.top, position, {}};
    v[1] = {x, span.bottom, position, {}};
    if (a.rampTable) v[0].color = v[1].color = a.rampTable[(a.rampFirst + i) & 255];
    if (angle)
      for (int k = 0; k < 2; k++) FrameTransformPoint(&frame, &v[k].x, &v[k].y, sine, cosine);
  }
  return f;
}

// ---- Rows

struct Triangle {
  const RampVertex *v[3];
};

// The triangles of the facets, in walking order, to visit.
template <class Visit>
void ForEachTriangle(const RampFacets &f, Visit visit) {
  const RampVertex *v = f.vertices;
  switch (f.kind) {
    case FILLKIND_RAMP4:
    case FILLKIND_RAMP5:
      if (f.count < 6) return;
      for (int i = 0; i < 4; i++) visit(Triangle{{&v[i], &v[i + 1], &v[5]}});
      return;
    case FILLKIND_CIRCULAR:
      for (int32_t i = 1; i + 1 < f.count; i++) visit(Triangle{{&v[0], &v[i], &v[i + 1]}});
      if (f.count > 2) visit(Triangle{{&v[0], &v[f.count - 1], &v[1]}});
      return;
    case FILLKIND_LINEAR:
      for (int32_t i = 0; i + 3 < f.count; i += 2) {
        visit(Triangle{{&v[i], &v[i + 1], &v[i + 2]}});
        visit(Triangle{{&v[i + 1], &v[i + 3], &v[i + 2]}});
      }
      return;
  }
}

// The columns xa..xb the triangle covers on row y (y in vertex units, the
// columns whole pixels: vertex units shifted right by shift); false when none.
bool TriangleSpan(const Triangle &t, int64_t y, int shift, int32_t *xa, int32_t *xb) {
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (int e = 0; e < 3; e++) {
    const RampVertex &p = *t.v[e], &q = *t.v[(e + 1) % 3];
    if (p.y == q.y) continue;
    if (y < std::min(p.y, q.y) || y > std::max(p.y, q.y)) continue;
    const int64_t x = p.x + ((int64_t)q.x - p.x) * (y - p.y) / ((int64_t)q.y - p.y);
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  if (lo > hi) return false;
  // The pixels whose own point lies in lo..hi.
  const int64_t unit = (int64_t)1 << shift;
  const int64_t first = lo >= 0 ? (lo + unit - 1) >> shift : -((-lo) >> shift);
  const int64_t last = hi >= 0 ? hi >> shift : -((-hi + unit - 1) >> shift);
  if (first > last) return false;
  *xa = (int32_t)std::max<int64_t>(first, INT32_MIN), *xb = (int32_t)std::min<int64_t>(last, INT32_MAX);
  return true;
}

// The plane through the triangle's three values: value(x, y) = ax x + ay y + c.
struct Plane {
  double ax, ay, c;
};
bool PlaneOf(const Triangle &t, const double *values, Plane *out) {
  const RampVertex &p = *t.v[0], &q = *t.v[1], &r = *t.v[2];
  const double x1 = (double)q.x - p.x, y1 = (double)q.y - p.y, x2 = (double)r.x - p.x, y2 = (double)r.y - p.y;
  const double det = x1 * y2 - x2 * y1;
  if (det == 0) return false;
  const double d1 = values[1] - values[0], d2 = values[2] - values[0];
  out->ax = (d1 * y2 - d2 * y1) / det;
  out->ay = (x1 * d2 - x2 * d1) / det;
  out->c = values[0] - out->ax * p.x - out->ay * p.y;
  return true;
}

// Fixed point of the running values: 20 bits below the unit.
const int kFix = 20;
inline int64_t ToFix(double v) { return (int64_t)std::llround(v * (double)(1 << kFix)); }

// Channels of a pixel and where each comes from in a swatch.
const int kSwatchRGB[5] = {0, 1, 2, 3, 3}, kSwatchCMYK[5] = {8, 9, 10, 11, 3};
// A span's carries start from (x + y) and 7 with these offsets, channel by channel.
const int kCarrySeed[5] = {0, 2, -3, 0, 2};

inline uint8_t Scaled(int alpha, int opacity) { return (uint8_t)(opacity == 255 ? alpha : alpha * opacity / 256); }

// A span of a table ramp: the position runs from pos by step (fixed point).
void TableSpan(const ObjAttributes &a, int64_t pos, int64_t step, int32_t x, int32_t y, uint8_t *out, int32_t n,
               int pb) {
  const int *src = pb == 5 ? kSwatchCMYK : kSwatchRGB;
  const int32_t last = std::max(a.rampLength, (int32_t)1) - 1;
  const int opacity = a.transparency;
  int carry[5];
  for (int c = 0; c < pb; c++) carry[c] = (x + y + kCarrySeed[c]) & 7;
  const uint8_t *table = (const uint8_t *)a.rampTable;
  for (int32_t i = 0; i < n; i++, pos += step, out += pb) {
    int64_t p = (pos + (1 << (kFix - 1))) >> kFix;
    p = p < 0 ? 0 : p > RAMP_POSITION_ONE ? (int64_t)RAMP_POSITION_ONE : p;
    const int64_t t = p * last;
    const int32_t index = (int32_t)(t >> RAMP_POSITION_BITS), frac = (int32_t)(t & (RAMP_POSITION_ONE - 1));
    const uint8_t *c0 = table + (size_t)((a.rampFirst + index) & 255) * sizeof(ColorSwatch);
    const uint8_t *c1 = table + (size_t)((a.rampFirst + index + 1) & 255) * sizeof(ColorSwatch);
    for (int c = 0; c < pb; c++) {
      const int k = src[c];
      const int v8 = c0[k] * 8 + (int)((((int64_t)(c1[k] - c0[k]) * 8 * frac) + (1 << 18)) >> RAMP_POSITION_BITS);
      const int held = v8 + carry[c];
      carry[c] = held & 7;
      out[c] = (uint8_t)std::min(held >> 3, 255);
    }
    out[pb - 1] = Scaled(out[pb - 1], opacity);
  }
}

// A span of a corner ramp: each channel runs from value[c] by step[c] (fixed point, times 8).
void ColorSpan(const ObjAttributes &a, const int64_t *value, const int64_t *step, int32_t x, int32_t y, uint8_t *out,
               int32_t n, int pb) {
  int64_t v[5];
  int carry[5];
  for (int c = 0; c < pb; c++) v[c] = value[c], carry[c] = (x + y + kCarrySeed[c]) & 7;
  for (int32_t i = 0; i < n; i++, out += pb) {
    for (int c = 0; c < pb; c++) {
      int held = (int)((v[c] + (1 << (kFix - 1))) >> kFix);
      held = std::max(held, 0) + carry[c];
      carry[c] = held & 7;
      out[c] = (uint8_t)std::min(held >> 3, 255);
      v[c] += step[c];
    }
    out[pb - 1] = Scaled(out[pb - 1], a.transparency);
  }
}

}  // namespace

PixelRect RampBox(const PixelRect &rect, int32_t kind, int onlyTableKinds) {
  if (onlyTableKinds && (kind == FILLKIND_RAMP4 || kind == FILLKIND_RAMP5)) return rect;
  const int64_t gx = std::max<int64_t>(((int64_t)rect.right - rect.left) / 20, 1);
  const int64_t gy = std::max<int64_t>(((int64_t)rect.bottom - rect.top) / 20, 1);
  auto clamp = [](int64_t v) { return (int32_t)std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX); };
  return {clamp(rect.left - gx), clamp(rect.top - gy), clamp(rect.right + gx), clamp(rect.bottom + gy)};
}

RampFacets *BuildRampFacets(const PixelRect &rect, const ObjAttributes &a, int flag, int shift) {
  shift = std::clamp(shift, 0, 8);
  const PixelRect grown = RampBox(rect, a.fillKind, flag);
  auto scale = [&](int32_t v) {
    return (int32_t)std::clamp<int64_t>((int64_t)v * (1 << shift), INT32_MIN / 2, INT32_MAX / 2);
  };
  const PixelRect box{scale(grown.left), scale(grown.top), scale(grown.right), scale(grown.bottom)};
  RampFacets *f = nullptr;
  switch (a.fillKind) {
    case FILLKIND_RAMP4:
    case FILLKIND_RAMP5: f = CornerFacets(box, a); break;
    case FILLKIND_CIRCULAR:
      if (!a.rampTable) return nullptr;
      f = CircularFacets(box);
      if (f)
        f->vertices[0] = {Frac(box.left, box.right, a.rampCenterX), Frac(box.top, box.bottom, a.rampCenterY), 0, {}};
      break;
    case FILLKIND_LINEAR:
      if (!a.rampTable) return nullptr;
      f = LinearFacets(box, a);
      break;
  }
  if (f) f->shift = shift;
  return f;
}

void RampFacetsMap(RampFacets *facets, void (*map)(void *context, int32_t *x, int32_t *y), void *context, int shift) {
  for (int32_t i = 0; i < facets->count; i++) map(context, &facets->vertices[i].x, &facets->vertices[i].y);
  facets->shift = std::clamp(shift, 0, 8);
}

int RampRenderRow(const RampFacets &facets, const ObjAttributes &a, int32_t y, uint8_t *row, int32_t x0, int32_t x1,
                  int pixelBytes) {
  const int pb = pixelBytes == 5 ? 5 : 4;
  const bool table = facets.kind == FILLKIND_CIRCULAR || facets.kind == FILLKIND_LINEAR;
  if (table && !a.rampTable) return 1;
  const int *src = pb == 5 ? kSwatchCMYK : kSwatchRGB;
  const int shift = facets.shift;
  const int64_t yUnits = (int64_t)y * ((int64_t)1 << shift);
  const double unit = (double)((int64_t)1 << shift);
  ForEachTriangle(facets, [&](const Triangle &t) {
    int32_t xa, xb;
    if (!TriangleSpan(t, yUnits, shift, &xa, &xb)) return;
    xa = std::max(xa, x0), xb = std::min(xb, x1);
    if (xa > xb) return;
    uint8_t *out = row + (size_t)(xa - x0) * pb;
    const int32_t n = xb - xa + 1;
    if (table) {
      const double values[3] = {(double)t.v[0]->position, (double)t.v[1]->position, (double)t.v[2]->position};
      Plane plane;
      if (!PlaneOf(t, values, &plane)) return;
      TableSpan(a, ToFix(plane.ax * unit * xa + plane.ay * (double)yUnits + plane.c), ToFix(plane.ax * unit), xa, y,
                out, n, pb);
      return;
    }
    int64_t value[5], step[5];
    for (int c = 0; c < pb; c++) {
      double values[3];
      for (int k = 0; k < 3; k++) values[k] = 8.0 * ((const uint8_t *)&t.v[k]->color)[src[c]];
      Plane plane;
      if (!PlaneOf(t, values, &plane)) return;
      value[c] = ToFix(plane.ax * unit * xa + plane.ay * (double)yUnits + plane.c);
      step[c] = ToFix(plane.ax * unit);
    }
    ColorSpan(a, value, step, xa, y, out, n, pb);
  });
  return 1;
}
