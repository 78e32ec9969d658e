// Pointillize's dots: their masks, their grid and their stamping, one output
// row at a time from a small cache of the dot rows that reach it.
#include "effects/shape/pointillize.h"
#include "core/runtime/results.h"
#include "core/util/pixels.h"
#include "objects/model/flatten.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kUnit = 100;                   // outline units a pixel
constexpr int64_t kMostMaskBytes = 1 << 28;  // one dot's mask, and a dot's box side squared

int FloorDiv(int64_t a, int64_t b) { return (int)(a >= 0 ? a / b : -((-a + b - 1) / b)); }
int CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int Random(PointillizeWork &w, int *position, int n) {
  return n <= 1 || !w.random ? 0 : w.random(w.randomContext, position, n);
}

// Where the random stream of the dot at grid point (x, y) starts in the
// random table: set by the point alone, so that every band that builds the
// dot draws it alike, and scattered so that neighbours' streams do not run
// one behind the other.
int DotStream(int64_t x, int64_t y) {
  uint32_t h = (uint32_t)x * 0x9E3779B1u ^ (uint32_t)y * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return (int)(h % kRandomTableSize);
}

// The centre pixel's hue (a sixth; the lightness for a grey), lightness and saturation.
void PixelPlanes(const uint8_t *px, int pixelBytes, int planes[3]) {
  int red, green, blue;
  if (pixelBytes == 5) {
    red = 255 - std::max(px[2], px[3]);
    green = 255 - std::max(px[1], px[3]);
    blue = 255 - std::max(px[0], px[3]);
  } else {
    red = px[2], green = px[1], blue = px[0];
  }
  int hue, lightness, saturation;
  RGBtoHLS(red, green, blue, &hue, &lightness, &saturation);
  planes[0] = hue < 0 ? lightness : hue / 6;
  planes[1] = lightness;
  planes[2] = saturation;
}

// v 0 gives the range's first end, v 255 its second.
int MapRange(int first, int second, int v) {
  const int d = second - first;
  return std::min(first, second) + (d >= 0 ? d * v / 255 : (v - 255) * d / 255);
}

// The dot's size and angle for its centre pixel.
void VaryDot(PointillizeWork &w, const uint8_t *px, PointillizeParams &q, int *stream) {
  int planes[3];
  PixelPlanes(px, w.pixelBytes, planes);
  int64_t width = q.width, height = q.height;
  if (q.sizeOptions & 1) {
    const int pct = MapRange(q.sizeMin, q.sizeMax, planes[std::clamp(q.varySizeBy - 9406, 0, 2)]);
    width = width * pct / 100, height = height * pct / 100;
  }
  if (q.sizeOptions & 2) {
    const int pct = std::min(q.sizeMin, q.sizeMax) + Random(w, stream, std::abs(q.sizeMax - q.sizeMin) + 1);
    width = width * pct / 100, height = height * pct / 100;
  }
  q.width = (int32_t)std::min<int64_t>(width, INT32_MAX), q.height = (int32_t)std::min<int64_t>(height, INT32_MAX);
  if (q.angleOptions & 1) {
    q.angle += MapRange(q.angleMin, q.angleMax, planes[std::clamp(q.varyAngleBy - 9414, 0, 2)]);
    if (q.angle < 0) q.angle += 360;
  }
  if (q.angleOptions & 2) {
    q.angle += std::min(q.angleMin, q.angleMax) + Random(w, stream, std::abs(q.angleMax - q.angleMin) + 1);
    if (q.angle < 0) q.angle += 360;
  }
}

// The dots of grid row y over columns x0..x1 (and as far beyond as a dot reaches).
int BuildDotRow(PointillizeWork &w, DotRow &row, int x0, int x1, DotFetch fetch, void *context) {
  const int pb = w.pixelBytes;
  int rc = fetch(context, w.read.data(), x0, x1, row.y);
  if (rc != ZE_OK) return rc;
  const int jitter = (w.p.positionOptions & 2) ? w.p.positionRange : 0;
  for (int64_t cx = (int64_t)FloorDiv((int64_t)x0 - w.reach, w.spacingX) * w.spacingX; cx <= (int64_t)x1 + w.reach;
       cx += w.spacingX) {
    const uint8_t *px = w.read.data() + (size_t)(std::clamp<int64_t>(cx, x0, x1) - x0) * pb;
    PlacedDot dot{};
    memcpy(dot.colour, px, (size_t)pb);
    int stream = DotStream(cx, row.y);
    dot.mask = -1;
    const DotMask *mask = &w.shared;
    if (w.perDot) {
      PointillizeParams q = w.p;
      if (q.sizeOptions || q.angleOptions) VaryDot(w, px, q, &stream);
      try {
        row.masks.emplace_back();
      } catch (const std::bad_alloc &) {
        return ZE_NOMEM;
      }
      rc = MakePointillizeDot(row.masks.back(), q.shape, q.width, q.height, q.angle,
                              (q.flags & PT_RANDSHAPE) ? q.shapeRange : 0, (q.flags & PT_ANTIALIAS) != 0, w.random,
                              w.randomContext, &stream);
      if (rc != ZE_OK) return rc;
      dot.mask = (int32_t)row.masks.size() - 1;
      mask = &row.masks.back();
    }
    const int dx = jitter ? Random(w, &stream, 2 * jitter + 1) - jitter : 0;
    const int dy = jitter ? Random(w, &stream, 2 * jitter + 1) - jitter : 0;
    dot.under = (w.p.flags & PT_OVERUNDER) ? Random(w, &stream, 2) : 0;
    if (mask->width <= 0 || mask->height <= 0) continue;
    dot.left = (int32_t)(cx + dx - mask->originX);
    dot.top = row.y + dy + mask->originY;
    try {
      row.dots.push_back(dot);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
  }
  return ZE_OK;
}

// The dot's row that lies on image row y into out (pixels x0..x1).
void StampDot(PointillizeWork &w, const PlacedDot &dot, const DotMask &m, int y, int x0, int x1, uint8_t *out) {
  const int maskRow = dot.top - y;
  if (maskRow < 0 || maskRow >= m.height) return;
  const int first = std::max(x0, dot.left), last = std::min<int64_t>(x1, (int64_t)dot.left + m.width - 1);
  if (first > last) return;
  const int pb = w.pixelBytes, count = last - first + 1;
  const uint8_t *cover = m.cover.data() + (size_t)maskRow * m.width + (first - dot.left);
  uint8_t *s = w.stamp.data();
  for (int k = 0; k < count; k++, s += pb) {
    memcpy(s, dot.colour, (size_t)pb - 1);
    s[pb - 1] = cover[k];
  }
  uint8_t *target = out + (size_t)(first - x0) * pb;
  // Under: the dot keeps out of where earlier dots lie.
  if (dot.under) MultiplyRowAlpha(target, w.stamp.data(), count, 1, pb);
  CompositeRowAlpha(w.stamp.data(), target, count, pb, 1);
}

}  // namespace

int MakePointillizeDot(DotMask &m, int shape, int width, int height, int angle, int jitter, bool antiAlias,
                       DotRandom random, void *randomContext, int *position) {
  m.width = m.height = 0;
  m.cover.clear();
  if (width < 1 || height < 1) return ZE_OK;
  if ((int64_t)std::max(width, height) * kUnit > INT32_MAX / 4) return ZE_NOMEM;
  const int32_t left = -(int32_t)((int64_t)width * kUnit / 2), top = -(int32_t)((int64_t)height * kUnit / 2);
  ObjContour c{};
  const int ok = shape == POINTILLIZE_RECT ? RectToPoints(left, top, left + width * kUnit, top + height * kUnit, &c)
                                           : OvalToPoints(left, top, left + width * kUnit, top + height * kUnit, &c);
  std::unique_ptr<ObjPoint, void (*)(void *)> own(c.points, free);
  if (!ok || c.count < 3) return ok ? ZE_OK : ZE_NOMEM;
  if (jitter > 0 && random) {
    const bool closed = c.points[0].x == c.points[c.count - 1].x && c.points[0].y == c.points[c.count - 1].y;
    for (int i = 0; i < c.count; i++) {
      c.points[i].x += (random(randomContext, position, 2 * jitter + 1) - jitter) * kUnit;
      c.points[i].y += (random(randomContext, position, 2 * jitter + 1) - jitter) * kUnit;
    }
    if (closed) c.points[c.count - 1] = c.points[0];
  }
  // The outline's y runs down the screen: turning it by minus the angle turns it clockwise.
  const int32_t tenths = (3600 - (angle % 360 + 360) % 360 * 10) % 3600;
  if (tenths) {
    double sine = 0, cosine = 1;
    AngleSinCos(tenths, &sine, &cosine);
    for (int i = 0; i < c.count; i++) FrameRotatePoint(tenths, &c.points[i].x, &c.points[i].y, sine, cosine);
  }
  int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
  for (int i = 0; i < c.count; i++) {
    minX = std::min(minX, c.points[i].x), maxX = std::max(maxX, c.points[i].x);
    minY = std::min(minY, c.points[i].y), maxY = std::max(maxY, c.points[i].y);
  }
  const int ox = FloorDiv(minX, kUnit), oy = FloorDiv(minY, kUnit);
  const int64_t w = CeilDiv(maxX, kUnit) - ox, h = CeilDiv(maxY, kUnit) - oy;
  if (w <= 0 || h <= 0) return ZE_OK;
  if (w * h > kMostMaskBytes) return ZE_NOMEM;
  try {
    m.cover.assign((size_t)(w * h), 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  m.width = (int32_t)w, m.height = (int32_t)h, m.originX = -ox, m.originY = -oy;
  // Even-odd fill sampled at sample centres: 1 or 4 x 4 samples a pixel.
  const int n = antiAlias ? 4 : 1;
  std::vector<uint16_t> counts((size_t)w);
  std::vector<double> xs;
  for (int j = 0; j < h; j++) {
    std::fill(counts.begin(), counts.end(), 0);
    for (int sy = 0; sy < n; sy++) {
      const double ys = ((double)oy + j) * kUnit + (2.0 * sy + 1) * kUnit / (2.0 * n);
      xs.clear();
      for (int i = 0; i < c.count; i++) {
        const ObjPoint &a = c.points[i], &b = c.points[(i + 1) % c.count];
        if ((a.y <= ys) == (b.y <= ys)) continue;
        xs.push_back(a.x + (ys - a.y) * (double)(b.x - a.x) / (double)(b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        // Samples at (s + 0.5) / n pixels from the mask's left edge, xa <= x < xb.
        auto sample = [&](double x) {
          return (int64_t)std::clamp(std::ceil((x - (double)ox * kUnit) * n / kUnit - 0.5), 0.0, (double)w * n);
        };
        for (int64_t s = sample(xs[k]), e = sample(xs[k + 1]); s < e; s++) counts[(size_t)(s / n)]++;
      }
    }
    uint8_t *dst = m.cover.data() + (size_t)j * w;
    for (int64_t i = 0; i < w; i++) dst[i] = (uint8_t)(counts[(size_t)i] * 255 / (n * n));
  }
  return ZE_OK;
}

int PointillizeSetup(PointillizeWork &w, const PointillizeParams &p, int pixelBytes, const uint8_t *canvas,
                     DotRandom random, void *randomContext) {
  w.p = p;
  w.pixelBytes = pixelBytes == 5 ? 5 : 4;
  memset(w.canvas, 0, sizeof w.canvas);
  if (canvas) memcpy(w.canvas, canvas, (size_t)w.pixelBytes);
  w.random = random, w.randomContext = randomContext;
  w.spacingX = std::max(1, p.width - p.overlap[0] * p.width / 100);
  w.spacingY = std::max(1, p.height - p.overlap[1] * p.height / 100);
  w.perDot = p.sizeOptions || p.angleOptions || (p.flags & PT_RANDSHAPE);
  // The largest box a dot can take, in 64 bits: a turned rectangle's diagonal.
  int64_t m = std::max(p.width, p.height);
  if (p.sizeOptions) m = m * std::max({100, p.sizeMin, p.sizeMax}) / 100;
  const int64_t side = m * 1415 / 1000 + 4 + ((p.flags & PT_RANDSHAPE) ? 2 * (int64_t)p.shapeRange : 0);
  if (m < 1 || side * side > kMostMaskBytes) return ZE_NOMEM;
  w.reach = (int)(side / 2 + 1 + ((p.positionOptions & 2) ? p.positionRange : 0));
  w.first = true;
  w.rows.clear();
  if (!w.perDot) {
    int rc = MakePointillizeDot(w.shared, p.shape, p.width, p.height, p.angle, 0, (p.flags & PT_ANTIALIAS) != 0, random,
                                randomContext, nullptr);
    if (rc != ZE_OK) return rc;
  }
  return ZE_OK;
}

int PointillizeComputeRow(PointillizeWork &w, int y, int x0, int x1, uint8_t *out, DotFetch fetch, void *context) {
  const int pb = w.pixelBytes, n = x1 - x0 + 1;
  if (n <= 0) return ZE_OK;
  try {
    if (w.read.size() < (size_t)n * pb) w.read.resize((size_t)n * pb);
    if (w.stamp.size() < (size_t)n * pb) w.stamp.resize((size_t)n * pb);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  if (w.first) w.rows.clear(), w.first = false;
  // The grid rows whose dots can reach row y, lowest first.
  const int64_t lo = (int64_t)y - w.reach, hi = (int64_t)y + w.reach;
  while (!w.rows.empty() && w.rows.front().y < lo) w.rows.pop_front();
  while (!w.rows.empty() && w.rows.back().y > hi) w.rows.pop_back();
  const int64_t firstGrid = (int64_t)CeilDiv(lo, w.spacingY) * w.spacingY;
  for (int64_t r = firstGrid; r <= hi; r += w.spacingY) {
    auto at = std::lower_bound(w.rows.begin(), w.rows.end(), r, [](const DotRow &d, int64_t v) { return d.y < v; });
    if (at != w.rows.end() && at->y == r) continue;
    DotRow row;
    row.y = (int32_t)r;
    int rc = BuildDotRow(w, row, x0, x1, fetch, context);
    if (rc != ZE_OK) return rc;
    try {
      w.rows.insert(at, std::move(row));
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
  }
  // What lies under the dots, its alpha 0 so that the alpha marks the dots.
  if (w.p.background == POINTILLIZE_IMAGE) {
    int rc = fetch(context, out, x0, x1, y);
    if (rc != ZE_OK) return rc;
  } else {
    for (int k = 0; k < n; k++) memcpy(out + (size_t)k * pb, w.canvas, (size_t)pb);
  }
  SetRowAlpha(out, n, 0, pb);
  for (const DotRow &row : w.rows)
    for (const PlacedDot &dot : row.dots)
      StampDot(w, dot, dot.mask < 0 ? w.shared : row.masks[(size_t)dot.mask], y, x0, x1, out);
  return ZE_OK;
}
