/*
 * Computes brush masks, their opacity tables and outlines, walks lines and curves to place dabs,
 * scales pen pressure and blends a dab's rows into the image. The walkers do no painting
 * themselves: they hand each position to a dab callback, and a nonzero result from it or from
 * cancel ends the walk and is returned. The row painters run a fixed sequence of row kernels,
 * where each step works on what the one before left in the buffers. Nothing is kept between calls,
 * so callers own the buffers and any position or state.
 */
#include "paint/brushes/shape.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// The cast comes before the product, so width * height is formed in 64 bits before the limit is
// tested. Callers must check for -1 before allocating.
int64_t BrushBufferBytes(int width, int height, int pixelBytes) {
  if (width <= 0 || height <= 0 || pixelBytes <= 0) return -1;
  const int64_t bytes = (int64_t)width * height * pixelBytes;
  return bytes > kBrushMaskLimit ? -1 : bytes;
}

namespace {

// Writes one quadrant's value at (cx +- x, cy +- y).
inline void Mirror(uint8_t *mask, int width, int cx, int cy, int x, int y, uint8_t v) {
  // On an axis (x or y 0) some of the four writes coincide, harmlessly, as the value is the same.
  mask[(size_t)(cy - y) * width + cx - x] = v;
  mask[(size_t)(cy - y) * width + cx + x] = v;
  mask[(size_t)(cy + y) * width + cx - x] = v;
  mask[(size_t)(cy + y) * width + cx + x] = v;
}

}  // namespace

// A linear fall from 255 at the centre to 0 at r + 1, bent into an S by two parabolas that meet at
// one half. With r 1 and dx 1: d is 1, a is 128, t is 1, v is 0.5 and the weight 128.
int SoftBrushWeight(int r, int dx, int dy) {
  if (r == 0) return dx == 0 && dy == 0 ? 255 : 0;
  const double d = std::sqrt((double)dx * dx + (double)dy * dy);
  const int a = d > r + 1 ? 0 : (int)((1.0 - d / (r + 1)) * 255.0 + 0.5);
  const double t = (255 - a) / 127.0;
  const double v = t < 1 ? 1 - t * t / 2 : t < 2 ? (t - 2) * (t - 2) / 2 : 0;
  return (int)(v * 255.0 + 0.5);
}

int HardBrushWeight(int r, int dx, int dy) { return dx * dx + dy * dy <= (r + 1) * (r + 1) ? 255 : 0; }

// For odd sides the mirrored quadrant covers the mask exactly: width 5 gives rx 2 and columns 0 to
// 4. The longer side sets the radius, so an oblong mask is a round brush cut off, not an ellipse.
void SoftBrushShape(uint8_t *mask, int width, int height) {
  const int rx = width / 2, ry = height / 2, r = std::max(rx, ry);
  if (r == 0) {
    memset(mask, 255, (size_t)width * height);
    return;
  }
  memset(mask, 0, (size_t)width * height);
  for (int y = 0; y <= ry; y++)
    for (int x = 0; x <= rx; x++) Mirror(mask, width, rx, ry, x, y, (uint8_t)SoftBrushWeight(r, x, y));
}

// The radius is r + 1, so small masks fill completely: at 5 x 5 a corner has 8 <= 9, while at 7 x
// 7 it has 18 > 16 and stays 0.
void HardBrushShape(uint8_t *mask, int width, int height) {
  const int cx = width / 2, cy = height / 2, r = std::max(cx, cy);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) mask[(size_t)y * width + x] = (uint8_t)HardBrushWeight(r, x - cx, y - cy);
}

// Adding 255 before each shift rounds up, so full opacity and density give k 255 and an identity
// table, and a nonzero entry never fades to 0 unless k is 0. Opacity 128 at density 255 gives k
// 128 and table[255] 128.
void BuildBrushOpacityTable(uint8_t table[256], int opacity, int density) {
  const int k = (opacity * density + 255) >> 8;
  for (int i = 0; i < 256; i++) table[i] = (uint8_t)((255 + i * k) >> 8);
}

void BuildBrushOutline(const uint8_t *mask, int width, int height, uint8_t *bits, int rowBytes) {
  memset(bits, 0, (size_t)rowBytes * height);
  auto at = [&](int x, int y) { return mask[(size_t)y * width + x]; };
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      if (!at(x, y)) continue;
      // Testing the border first keeps the neighbour reads below inside the mask.
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      // The leftmost pixel is the high bit: x 10 sets 0x20 in byte 1.
      if (border || !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1))
        bits[(size_t)y * rowBytes + (x >> 3)] |= (uint8_t)(0x80u >> (x & 7));
    }
}

int WalkBrushLine(int x0, int y0, int x1, int y1, int spacing, int includeStart, int (*dab)(void *, int, int),
                  int (*cancel)(void *), void *context) {
  if (spacing < 0) spacing = 0;
  int rc = 0;
  // A caller joining lines passes 0 here, or the shared point would be dabbed twice.
  if (includeStart && (rc = dab(context, x0, y0)) != 0) return rc;
  if (x0 == x1 && y0 == y1) return 0;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  if (dx == 0 || dy == 0) {
    // Pixels since the last dab; the start counts as dabbed either way. The
    // end gets a dab of its own unless the pixel before it had one.
    const int steps = dx + dy;
    int since = 0;
    for (int i = 1; i <= steps; i++) {
      if (cancel && (rc = cancel(context)) != 0) return rc;
      const int x = x0 + (dx ? sx * i : 0), y = y0 + (dy ? sy * i : 0);
      since++;
      // Over 5 steps, spacing 2 dabs at 3 and at the end, 5; spacing 1 dabs at 2 and 4 only, since
      // the end is next to a dab.
      if (since == spacing + 1 || (i == steps && since > 1)) {
        if ((rc = dab(context, x, y)) != 0) return rc;
        since = 0;
      }
    }
    return 0;
  }
  // Bresenham along the major axis.
  const bool xMajor = dx >= dy;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int64_t gap2 = (int64_t)spacing * spacing;
  int x = x0, y = y0, lastX = x0, lastY = y0, error = major / 2;
  for (int i = 1; i <= major; i++) {
    if (cancel && (rc = cancel(context)) != 0) return rc;
    if (xMajor)
      x += sx;
    else
      y += sy;
    error -= minor;
    if (error < 0) {
      error += major;
      if (xMajor)
        y += sy;
      else
        x += sx;
    }
    const int64_t ex = x - lastX, ey = y - lastY;
    // Comparing squares avoids a root: at 45 degrees spacing 4 dabs every third step, as 9 + 9 >=
    // 16. The last step is dabbed however near the previous dab is.
    if (i == major || ex * ex + ey * ey >= gap2) {
      if ((rc = dab(context, x, y)) != 0) return rc;
      lastX = x, lastY = y;
    }
  }
  return 0;
}

// A power curve scaled by k so that 255 stays 255. Response 100 is the identity; 200 lifts 64 to
// 128, and 50 lowers 128 to 64.
void BuildPressureCurve(uint8_t t[256], int response) {
  const double e = 100.0 / std::max(response, 1), k = std::pow(255.0, 1.0 - e);
  t[0] = 0, t[255] = 255;
  for (int i = 1; i < 255; i++) t[i] = (uint8_t)std::min(255.0, std::pow((double)i, e) * k + 0.5);
}

int ScalePenPressure(int raw, int maximum, int num, int den, int threshold) {
  // No pressure reading counts as full pressure, not as none.
  if (raw <= 0) return 255;
  int p = (int)std::min<int64_t>(255, (int64_t)std::min(raw, maximum) * num / std::max(den, 1));
  // Stretches threshold..255 back over 0..255, rounded: with threshold 55, pressure 55 gives 0,
  // 155 gives 128 and 255 stays. A threshold of 255 is left out because it would divide by zero.
  if (p > 0 && threshold >= 1 && threshold < 255)
    p = ((255 - threshold) / 2 + std::max(0, p - threshold) * 255) / (255 - threshold);
  return std::clamp(p, 0, 255);
}

int64_t RoundedSqrt(int64_t v) {
  if (v <= 0) return 0;
  int64_t a = 1, b = (1 + v) / 2;
  // Newton's steps until two agree within one; the closer of the two wins.
  while (std::llabs(b - a) > 1) a = b, b = (b + v / b) / 2;
  // For 8 the steps stop at a 4 and b 3; 9 is nearer to 8 than 16, so 3 is returned.
  const int64_t ea = std::llabs(a * a - v), eb = std::llabs(b * b - v);
  return eb < ea ? b : a;
}

namespace {

// Lets WalkBrushLine, whose callback has no pressure, drive a curve's dab with one fixed pressure.
struct LineToCurve {
  int (*dab)(void *, int, int, int);
  void *context;
  int pressure;
};
int LineDab(void *c, int x, int y) {
  LineToCurve &l = *(LineToCurve *)c;
  return l.dab(l.context, x, y, l.pressure);
}

// The slope at point i of the parabola through i - 1, i and i + 1 over t.
double ParabolaSlope(const double *v, const int64_t *t, int i) {
  auto gap = [](int64_t d) { return d == 0 ? 1000.0 : (double)d; };
  const double h0 = gap(t[i] - t[i - 1]), h1 = gap(t[i + 1] - t[i]);
  const double d0 = (v[i] - v[i - 1]) / h0, d1 = (v[i + 1] - v[i]) / h1;
  // Each slope is weighted by the other gap, so the nearer neighbour counts more: slopes 2 and 6
  // over gaps 1 and 3 give 3.
  return (d0 * h1 + d1 * h0) / (h0 + h1);
}

}  // namespace

// Joins three or more points by cubics sharing their slope at each joint. Two points make a
// straight line at the second point's pressure throughout.
int WalkBrushCurve(const BrushCurvePoint *pts, int count, int spacing, int (*dab)(void *, int, int, int),
                   int (*cancel)(void *), void *context) {
  if (count <= 0) return 0;
  if (spacing < 0) spacing = 0;
  if (count == 1) return dab(context, pts[0].x, pts[0].y, pts[0].pressure);
  if (count == 2) {
    LineToCurve l = {dab, context, pts[1].pressure};
    return WalkBrushLine(pts[0].x, pts[0].y, pts[1].x, pts[1].y, spacing, 1, LineDab, cancel, &l);
  }
  // Each point's parameter: the running sum of the rounded chord lengths.
  std::vector<int64_t> t((size_t)count);
  std::vector<double> xs((size_t)count), ys((size_t)count);
  t[0] = 0;
  for (int i = 0; i < count; i++) {
    xs[(size_t)i] = pts[i].x, ys[(size_t)i] = pts[i].y;
    if (i) {
      const double dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y;
      t[(size_t)i] = t[(size_t)i - 1] + (int64_t)(std::sqrt(dx * dx + dy * dy) + 0.5);
    }
  }
  auto chord = [&](const std::vector<double> &v, int i) {
    const int64_t h = t[(size_t)i + 1] - t[(size_t)i];
    // Used only for the first and last segments' outer slopes; with h 0 that segment has no steps,
    // so the 1000 never shapes a pixel.
    return h == 0 ? 1000.0 : (v[(size_t)i + 1] - v[(size_t)i]) / (double)h;
  };
  double sx = chord(xs, 0), sy = chord(ys, 0);  // the first segment starts with its chord
  int64_t walked = 0;
  bool first = true;
  int px = 0, py = 0, rc = 0;
  for (int i = 0; i + 1 < count; i++) {
    if (cancel && (rc = cancel(context)) != 0) return rc;
    const bool last = i + 2 == count;
    const double ex = last ? chord(xs, i) : ParabolaSlope(xs.data(), t.data(), i + 1);
    const double ey = last ? chord(ys, i) : ParabolaSlope(ys.data(), t.data(), i + 1);
    const int64_t t0 = t[(size_t)i], t1 = t[(size_t)i + 1];
    const double h = t1 == t0 ? 1000.0 : (double)(t1 - t0);
    // Newton form: c0 + c1 u + c2 u w + c3 u^2 w, u = t - t0, w = t - t1.
    auto coeffs = [&](double v0, double v1, double s0, double s1, double c[4]) {
      // Chosen so the cubic passes v0 and v1 with slopes s0 and s1; when both slopes equal the
      // chord's, c2 and c3 vanish and it is a straight line.
      c[0] = v0, c[1] = (v1 - v0) / h, c[2] = (c[1] - s0) / h, c[3] = (s1 - c[2] * h - c[1]) / (h * h);
    };
    double cx[4], cy[4];
    coeffs(xs[(size_t)i], xs[(size_t)i + 1], sx, ex, cx);
    coeffs(ys[(size_t)i], ys[(size_t)i + 1], sy, ey, cy);
    // Stops short of t1, which the next segment starts with or the closing dab covers. An empty
    // segment is skipped, so the division by t1 - t0 below is never by zero.
    for (int64_t tt = t0; tt < t1; tt++) {
      const double u = (double)(tt - t0), w = (double)(tt - t1);
      const int x = (int)std::floor(cx[0] + cx[1] * u + cx[2] * u * w + cx[3] * u * u * w + 0.5);
      const int y = (int)std::floor(cy[0] + cy[1] * u + cy[2] * u * w + cy[3] * u * u * w + 0.5);
      // The first point is dabbed; after it, only a walk of spacing + 1: a
      // curve that stays on a pixel for two steps must not dab it twice.
      const bool start = first;
      if (!first) walked += RoundedSqrt((int64_t)(x - px) * (x - px) + (int64_t)(y - py) * (y - py));
      first = false;
      px = x, py = y;
      if (start || walked >= spacing + 1) {
        // Pressure runs linearly along the segment: from 100 to 200, halfway gives 150.
        const int p = pts[i].pressure + (int)((int64_t)(pts[i + 1].pressure - pts[i].pressure) * (tt - t0) / (t1 - t0));
        if ((rc = dab(context, x, y, p)) != 0) return rc;
        walked = 0;
      }
    }
    // walked is not reset here, so the spacing carries on across joints.
    sx = ex, sy = ey;
  }
  const BrushCurvePoint &end = pts[count - 1];
  return dab(context, end.x, end.y, end.pressure);
}

// The one-pass kernel receives only the mask and the table, so a setting that needs another step
// must be ruled out here.
bool DabRowInOnePass(const DabRowParams &p) {
  return p.pixelBytes == 4 && !p.byMask && !p.maskBuild && !p.noise && !p.hls && p.calcMode == CALC_NORMAL &&
         (p.combineFlags & (0xFu | BLEND_TOWARD | BLEND_ERASE)) == 0;
}

void PaintDabRow(uint8_t *brush, const uint8_t *maskRow, uint8_t *image, int count, const DabRowParams &p) {
  const int pb = p.pixelBytes;
  // The common dab in one pass over the row.
  if (maskRow && DabRowInOnePass(p)) {
    BlendRowByMask(brush, maskRow, image, count, p.table);
    return;
  }
  // With no maskRow the brush row keeps the alpha it came with. The brush row is working storage
  // and is changed by the steps below.
  if (maskRow && !p.byMask) TransferRowAlpha(brush, maskRow, count, 1, pb);
  if (!p.maskBuild) {
    if (p.noise) NoiseRow(brush, brush, count, p.noise, p.seed, pb);
    if (p.hls) CombineRowsHLS(brush, image, count, p.hlsKeep);
    CalculateRow(brush, image, count, pb, p.calcMode);
  }
  if (p.byMask)
    BlendRowMaskedPlanes(brush, image, maskRow, count, p.combineFlags, p.table, pb);
  else
    BlendRowByAlpha(brush, image, count, p.combineFlags, p.table, pb);
}

// Blends twice: the brush into before, then before, carrying the mask as alpha, into the image. So
// before is overwritten, and p.table goes to the second blend alone. byMask and maskBuild are not
// consulted.
void PaintMaskUseDabRow(uint8_t *brush, const uint8_t *maskRow, uint8_t *before, uint8_t *image, int count, int outside,
                        const DabRowParams &p) {
  const int pb = p.pixelBytes;
  CopyPixelAlpha(image, brush, count, outside, pb);
  if (p.noise) NoiseRow(brush, brush, count, p.noise, p.seed, pb);
  if (p.hls) CombineRowsHLS(brush, before, count, p.hlsKeep);
  CalculateRow(brush, before, count, pb, p.calcMode);
  BlendRowByAlpha(brush, before, count, p.combineFlags, nullptr, pb);
  TransferRowAlpha(before, maskRow, count, 1, pb);
  BlendRowByAlpha(before, image, count, p.combineFlags, p.table, pb);
}

// Runs either way and wraps: first 2, last 5 gives 2, 3, 4, 5, 2, and first 5, last 2 counts down.
// A position whose next step falls outside the range restarts at first.
int NextRampEntry(int at, int first, int last, int restart) {
  if (restart || at < 0) return first;
  const int next = at + (first <= last ? 1 : -1);
  const bool inside = std::min(first, last) <= next && next <= std::max(first, last);
  return at != last && inside ? next : first;
}
