// Motion blur over a ring of source rows: each output pixel gathers weighted
// samples along its path (a line walked step by step, or an arc turned
// sample by sample) from the rows around it.
#include "effects/shape/motion.h"
#include "core/runtime/results.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

const double kFullTurn = 6.283185307179586;

uint8_t *RingRow(MotionWork &w, int row) { return w.ring[(size_t)RingSlot(row, (int)w.ring.size())].data(); }

// Every colour byte scaled by the pixel's alpha: a transparent pixel
// brings no colour into its neighbours' averages.
void Premultiply(uint8_t *row, int n, int pb) {
  for (int i = 0; i < n; i++) {
    uint8_t *p = row + (size_t)i * pb;
    const int a = p[pb - 1];
    if (a == 255) continue;
    for (int b = 0; b < pb - 1; b++) p[b] = a == 0 ? 0 : (uint8_t)((p[b] * a + 255) >> 8);
  }
}

int ReadRow(MotionWork &w, int row, int x0, int x1, ShapeFetchProc fetch, void *context) {
  // Rows beyond the bounds are never sampled.
  if (row < w.bounds.top || row > w.bounds.bottom) return ZE_OK;
  uint8_t *dest = RingRow(w, row);
  const int rc = fetch(context, dest, x0, x1, row, 0);
  if (rc == ZE_OK && w.masked) Premultiply(dest, w.span, w.pixelBytes);
  return rc;
}

// One pixel's samples: byte sums and weight, or the double exposure's stack.
struct Gather {
  MotionWork &w;
  int x0;
  int64_t weights = 0;
  void Start() {
    weights = 0;
    std::fill(w.sums.begin(), w.sums.end(), 0);
  }
  void Add(int x, int y, int weight) {
    const int pb = w.pixelBytes;
    const uint8_t *p = RingRow(w, y) + (size_t)(x - x0) * pb;
    int64_t *s = w.sums.data();
    if (w.doubleExpose) {
      for (int b = 0; b < pb; b++) {
        const int e = std::min(255, (w.exposure[p[b]] * weight + 50) / 100);
        s[b] = (((255 - e) * s[b] + 255) >> 8) + e;
      }
    } else {
      for (int b = 0; b < pb; b++) s[b] += (int64_t)weight * p[b];
    }
    weights += weight;
  }
  void Put(uint8_t *o) const {
    if (weights == 0) return;  // no sample: the pixel stays row y's
    for (int b = 0; b < w.pixelBytes; b++)
      o[b] = (uint8_t)(w.doubleExpose ? w.sums[b] : std::min<int64_t>(255, w.sums[b] / weights));
  }
};

// The segment from (ax, ay) to (bx, by), clipped, walked one step at a time,
// both ends included; the weights run from the first to the last over the
// walk however long it is.
void WalkSegment(Gather &g, int ax, int ay, int bx, int by, const PixelRect &clip) {
  if (!ClipLine(&ax, &ay, &bx, &by, &clip)) return;
  const int d = g.w.d;
  const int wx = std::abs(bx - ax), wy = std::abs(by - ay), sx = bx >= ax ? 1 : -1, sy = by >= ay ? 1 : -1;
  const int len = std::max(wx, wy);
  int x = ax, y = ay, err = wx - wy, k = 0, rem = len / 2;
  for (int s = 0; s <= len; s++) {
    g.Add(x, y, g.w.weight[(size_t)std::min(k, d)]);
    if (s == len) break;
    const int e2 = 2 * err;
    if (e2 > -wy) err -= wy, x += sx;
    if (e2 < wx) err += wx, y += sy;
    k += d / len, rem += d % len;
    if (rem >= len) k++, rem -= len;
  }
}

// Radial and zoom paths: from the pixel along the line through the centre,
// away from it (In) or toward it (Out); zoom paths grow with the distance.
void RadialPath(Gather &g, int x, int y, const PixelRect &clip) {
  const MotionWork &w = g.w;
  const int dx = x - w.centreX, dy = y - w.centreY;
  double t = dy == 0 ? kFullTurn / 4 : atan(std::abs((double)dx) / std::abs((double)dy));
  if (dy < 0) t = kFullTurn / 2 - t;
  if (dx < 0) t = kFullTurn - t;
  int64_t length = w.d;
  if (w.type == MOTION_ZOOMIN || w.type == MOTION_ZOOMOUT)
    length = std::min<int64_t>(w.d, (int64_t)w.d * (int64_t)hypot((double)dx, (double)dy) / w.radius);
  // (0, length) turned by the path's angle about the pixel: along P - centre.
  const double l = w.type == MOTION_RADIALIN || w.type == MOTION_ZOOMIN ? (double)length : -(double)length;
  const double ex = x + l * sin(t), ey = y + l * cos(t);
  WalkSegment(g, x, y, (int)ex, (int)ey, clip);
}

// Spin paths: the pixel turned about the centre one step per sample;
// clockwise as the picture shows it for Spin Right (rows count upward here).
void SpinPath(Gather &g, int x, int y, const PixelRect &clip) {
  const MotionWork &w = g.w;
  const double c = w.stepCos, s = w.type == MOTION_SPINRIGHT ? -w.stepSin : w.stepSin;
  double px = x - w.centreX, py = y - w.centreY;
  for (int i = 0; i < w.d; i++) {
    const double nx = px * c - py * s, ny = px * s + py * c;
    px = nx, py = ny;
    const int sx = (int)(w.centreX + px), sy = (int)(w.centreY + py);
    if (sx >= clip.left && sx <= clip.right && sy >= clip.top && sy <= clip.bottom) g.Add(sx, sy, w.weight[(size_t)i]);
  }
}

}  // namespace

int MotionWorkSetup(MotionWork &w, int distance, int angle, int type, int accel, int intensity, bool doubleExpose,
                    bool masked, int n, int pixelBytes) {
  w = MotionWork();
  if (n < 1 || pixelBytes < 1 || pixelBytes > 8) return ZE_NOMEM;
  // A distance of 0 would divide the weights by nothing: one pixel is the least.
  const int d = std::clamp(distance, 1, 9999);
  accel = std::clamp(accel, 1, 999);
  intensity = std::clamp(intensity, 0, 100);
  w.type = type >= MOTION_LINEAR && type <= MOTION_SPINLEFT ? type : MOTION_LINEAR;
  w.d = d;
  if (w.type == MOTION_LINEAR) {
    // (0, d) turned by the angle: angle 0 runs down the picture, 90 to the
    // right; image rows count upward, so down is toward lower rows.
    const double a = (angle % 360) * (kFullTurn / 360);
    w.dx = (int32_t)(d * sin(a)), w.dy = -(int32_t)(d * cos(a));
    w.below = std::max(0, -w.dy), w.above = std::max(0, w.dy);
  } else {
    w.below = w.above = d;
  }
  w.doubleExpose = doubleExpose, w.masked = masked;
  w.pixelBytes = pixelBytes, w.span = n;
  const int64_t rows = (int64_t)w.below + w.above + 1, rowBytes = (int64_t)n * pixelBytes;
  if (rows * rowBytes + 2 * rowBytes + (d + 1) * 4 > kMaxWorkBytes) return ZE_NOMEM;
  try {
    w.ring.assign((size_t)rows, std::vector<uint8_t>((size_t)rowBytes));
    if (masked) w.keep.assign((size_t)rowBytes, 0), w.base.assign((size_t)rowBytes, 0);
    w.weight.resize((size_t)d + 1);
    w.sums.assign((size_t)pixelBytes, 0);
    if (doubleExpose) w.exposure.resize(256);
  } catch (const std::bad_alloc &) {
    w = MotionWork();
    return ZE_NOMEM;
  }
  for (int i = 0; i <= d; i++) {
    const double f = (double)i / d;
    w.weight[(size_t)i] = 100 - (int32_t)(f * f * (100 - accel));
  }
  if (doubleExpose)
    for (int v = 0; v < 256; v++) w.exposure[(size_t)v] = (uint8_t)((intensity * v + 50) / 100);
  return ZE_OK;
}

int MotionComputeRow(MotionWork &w, int y, int x0, int x1, uint8_t *out, ShapeFetchProc fetch, void *context) {
  const int pb = w.pixelBytes, n = w.span;
  const PixelRect &b = w.bounds;
  int rc;
  if (w.first) {
    if (w.centreGiven) {
      w.centreX = w.givenX, w.centreY = w.givenY;
    } else {
      w.centreX = (int32_t)(((int64_t)b.left + b.right) / 2), w.centreY = (int32_t)(((int64_t)b.top + b.bottom) / 2);
    }
    w.radius = std::max(1, (int)hypot((double)w.centreX - b.left, (double)w.centreY - b.top));
    const double step = fmod((double)w.d / w.radius, kFullTurn) / w.d;
    w.stepCos = cos(step), w.stepSin = sin(step);
    w.nextRow = y - w.below;
  }
  for (; w.nextRow <= y + w.above; w.nextRow++)
    if ((rc = ReadRow(w, w.nextRow, x0, x1, fetch, context)) != ZE_OK) return rc;
  w.first = false;
  const uint8_t *own = RingRow(w, y);
  memcpy(out, own, (size_t)n * pb);
  const PixelRect clip = {std::max(x0, b.left), std::max(y - w.below, b.top), std::min(x1, b.right),
                          std::min(y + w.above, b.bottom)};
  if (clip.left <= clip.right && clip.top <= clip.bottom) {
    Gather g{w, x0};
    for (int x = x0; x <= x1; x++) {
      g.Start();
      if (w.type == MOTION_LINEAR)
        WalkSegment(g, x, y, x + w.dx, y + w.dy, clip);
      else if (w.type >= MOTION_SPINRIGHT)
        SpinPath(g, x, y, clip);
      else
        RadialPath(g, x, y, clip);
      g.Put(out + (size_t)(x - x0) * pb);
    }
  }
  if (pb < 2) return ZE_OK;
  if (!w.masked) {
    // Row y's own alpha is kept wherever the blur thinned it.
    UnionRowAlpha(own, out, n, pb);
    return ZE_OK;
  }
  // Masked: the blur shows only where row y lets it through.
  if ((rc = fetch(context, w.keep.data(), x0, x1, y, 0)) != ZE_OK) return rc;
  memcpy(w.base.data(), w.keep.data(), (size_t)n * pb);
  CompositeRowAlpha(out, w.base.data(), n, pb, 0);
  memcpy(out, w.base.data(), (size_t)n * pb);
  CompositeRowAlpha(w.keep.data(), out, n, pb, 1);
  return ZE_OK;
}
