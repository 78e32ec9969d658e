// The turned and skewed paste's placing. Floating point derives the mapping
// once a paste; every pixel is integer: 32.32 source positions computed
// directly from the target pixel (never accumulated, so that which scaled
// row a pixel belongs to is decided the same way wherever it is asked: no
// pixel is made twice and none is skipped), 8-bit phases in the samplers.
#include "paint/paste/quad.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int64_t kOne = (int64_t)1 << 32, kHalf = kOne / 2;

int64_t Fixed(double v) { return (int64_t)std::llround(v * (double)kOne); }
double Real(int64_t v) { return (double)v / (double)kOne; }
int64_t Floor32(int64_t v) { return v >> 32; }  // arithmetic: toward minus infinity

int AlphaByte(int bpp) { return bpp == 4 || bpp == 5 ? bpp - 1 : -1; }

int32_t RoundAway(double v) { return (int32_t)(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Floor and ceiling without a library call, for the bounds of every target
// row; beyond a billion (bounds that clip to the strip anyway) they stop.
int FloorInt(double v) {
  v = std::min(std::max(v, -1e9), 1e9);
  const int i = (int)v;
  return i - (v < i);
}
int CeilInt(double v) {
  v = std::min(std::max(v, -1e9), 1e9);
  const int i = (int)v;
  return i + (v > i);
}

}  // namespace

namespace {

void Corners(int32_t w, int32_t h, int32_t angle, int32_t skew, double aspect, int32_t x, int32_t y,
             int32_t corners[4][2]) {
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  // A skew leans the sides: each row moves across by its height above the
  // centre times the skew's tangent.
  const double lean = skew ? std::tan(skew * 3.14159265358979323846 / 1800.0) : 0.0;
  const double px[4] = {(0 - cy) * lean, (h - 1 - cy) * lean, w - 1 + (h - 1 - cy) * lean, w - 1 + (0 - cy) * lean};
  const double py[4] = {0, (double)h - 1, (double)h - 1, 0};
  angle = PasteAngle(angle);
  // Right angles turn exactly: the corners land on half pixels at worst,
  // and moving the box to its place makes them whole.
  const bool exact = skew == 0 && (angle == 0 || angle == 1800 || ((angle == 900 || angle == 2700) && aspect == 1.0));
  const double t = angle * 3.14159265358979323846 / 1800.0;
  const double c = exact ? (angle == 0 ? 1 : angle == 1800 ? -1 : 0) : std::cos(t);
  const double s = exact ? (angle == 900 ? 1 : angle == 2700 ? -1 : 0) : std::sin(t);
  double qx[4], qy[4];
  for (int i = 0; i < 4; i++) {
    const double dx = (px[i] - cx) / aspect, dy = py[i] - cy;
    qx[i] = (dx * c - dy * s) * aspect + cx, qy[i] = dy * c + dx * s + cy;
    if (!exact) qx[i] = RoundAway(qx[i]), qy[i] = RoundAway(qy[i]);
  }
  const double mx = std::min(std::min(qx[0], qx[1]), std::min(qx[2], qx[3]));
  const double my = std::min(std::min(qy[0], qy[1]), std::min(qy[2], qy[3]));
  for (int i = 0; i < 4; i++)
    corners[i][0] = (int32_t)std::lround(qx[i] - mx) + x, corners[i][1] = (int32_t)std::lround(qy[i] - my) + y;
}

}  // namespace

void CalcTransformedCorners(int32_t w, int32_t h, int32_t angle, int32_t aspectNum, int32_t aspectDen, int32_t x,
                            int32_t y, QuadBox *bounds, int32_t corners[4][2]) {
  Corners(w, h, angle, 0, aspectNum > 0 && aspectDen > 0 ? (double)aspectNum / aspectDen : 1.0, x, y, corners);
  if (bounds) *bounds = QuadBounds(corners);
}

void PasteCorners(int32_t w, int32_t h, int32_t angle, int32_t skew, int32_t x, int32_t y, int32_t corners[4][2]) {
  Corners(w, h, angle, skew, 1.0, x, y, corners);
}

QuadBox QuadBounds(const int32_t c[4][2]) {
  QuadBox b{c[0][0], c[0][1], c[0][0], c[0][1]};
  for (int i = 1; i < 4; i++) {
    b.left = std::min(b.left, c[i][0]), b.right = std::max(b.right, c[i][0]);
    b.top = std::min(b.top, c[i][1]), b.bottom = std::max(b.bottom, c[i][1]);
  }
  return b;
}

void PasteTargetSize(int32_t *width, int32_t *height, const int32_t c[4][2]) {
  const double dx = c[3][0] - c[0][0], dy = c[3][1] - c[0][1];
  const double top = std::sqrt(dx * dx + dy * dy);
  *width = dx == 0 || dy == 0 ? (int32_t)(std::fabs(dx) + std::fabs(dy)) + 1 : (int32_t)std::floor(top + 0.5) + 1;
  const double lx = c[1][0] - c[0][0], ly = c[1][1] - c[0][1];
  const double across = top > 2 ? std::fabs(dx * ly - dy * lx) / top : std::sqrt(lx * lx + ly * ly);
  *height = (int32_t)(across + 1.5);
}

void PadRowEdges(uint8_t *row, int width, int margin, int bpp, int alpha, bool whole, const uint8_t *fill) {
  if (width < 1 || bpp < 1) return;
  const int a = AlphaByte(bpp);
  const size_t b = (size_t)bpp;
  const uint8_t *first = fill ? fill : row, *last = fill ? fill : row + b * (size_t)(width - 1);
  for (int m = 1; m <= margin; m++) {
    uint8_t *l = row - b * (size_t)m, *r = row + b * (size_t)(width - 1 + m);
    memcpy(l, first, b), memcpy(r, last, b);
    if (a >= 0 && alpha >= 0) l[a] = r[a] = (uint8_t)alpha;
  }
  if (!whole) return;
  for (int i = 0; i < width; i++) {
    uint8_t *p = row + b * (size_t)i;
    if (fill) memcpy(p, fill, b);
    if (a >= 0 && alpha >= 0) p[a] = (uint8_t)alpha;
  }
}

namespace {

// B bytes a pixel (0: bpp), so that the usual sizes unroll.
template <int B>
void Bilinear(uint8_t *out, const uint8_t *upper, const uint8_t *lower, int32_t x, int fy, int bpp) {
  const int n = B ? B : bpp;
  const int fx = (x >> 8) & 255;
  // x >> 16 may be -1: the margin left of pixel 0.
  const uint8_t *a = upper + (ptrdiff_t)(x >> 16) * n, *b = lower + (ptrdiff_t)(x >> 16) * n;
  for (int c = 0; c < n; c++) {
    const int top = a[c] * (256 - fx) + a[c + n] * fx, bottom = b[c] * (256 - fx) + b[c + n] * fx;
    out[c] = (uint8_t)((top * (256 - fy) + bottom * fy + 32768) >> 16);
  }
}

}  // namespace

void SampleBilinear(uint8_t *out, const uint8_t *upper, const uint8_t *lower, int32_t x, int fy, int bpp) {
  switch (bpp) {
    case 3: Bilinear<3>(out, upper, lower, x, fy, bpp); break;
    case 4: Bilinear<4>(out, upper, lower, x, fy, bpp); break;
    default: Bilinear<0>(out, upper, lower, x, fy, bpp); break;
  }
}

void SampleCubic(uint8_t *out, const uint8_t *const rows[4], int32_t x, int fy, const uint16_t *w, int bpp) {
  const int fx = (x >> 8) & 255;
  const ptrdiff_t xi = x >> 16;
  const int wp = w[fx], wc = w[fx - 256], wn = w[fx - 512], wn2 = w[fx - 768];
  const int vp = w[fy], vc = w[fy - 256], vn = w[fy - 512], vn2 = w[fy - 768];
  for (int c = 0; c < bpp; c++) {
    int h[4];
    for (int r = 0; r < 4; r++) {
      const uint8_t *p = rows[r] + xi * bpp + c;
      h[r] = p[0] * wc + p[bpp] * wn - p[-bpp] * wp - p[2 * bpp] * wn2;
    }
    const int64_t v = (int64_t)h[1] * vc + (int64_t)h[2] * vn - (int64_t)h[0] * vp - (int64_t)h[3] * vn2;
    const int64_t s = (v + 32768) >> 16;
    out[c] = (uint8_t)(s < 0 ? 0 : s > 255 ? 255 : s);
  }
}

// ---------------------------------------------------------------- the rasteriser

namespace {

// How many rows past the last scaled row still complete pixels.
int TailRows(const PasteQuad &q) { return q.quality == 1 ? 0 : q.quality == 2 ? 1 : 2; }
int64_t LeadOffset(const PasteQuad &q) { return q.quality == 1 ? kHalf : q.quality == 2 ? kOne : 2 * kOne; }

uint8_t *Slot(PasteQuad *q, int j) {
  return q->ring.data() + q->rowBytes * (size_t)(j & (q->slots - 1)) + (size_t)q->margin * (size_t)q->bpp;
}

// Row k of the ring as a copy of row `from`, made wholly transparent when
// the paste fades at its edges.
void CopyRow(PasteQuad *q, int k, int from) {
  uint8_t *d = Slot(q, k), *s = Slot(q, from);
  const size_t m = (size_t)q->margin * (size_t)q->bpp;
  memcpy(d - m, s - m, q->rowBytes);
  if (q->fade) PadRowEdges(d, q->w, q->margin, q->bpp, 0, true, nullptr);
}

// The target pixels of the strip that scaled rows j0 .. j1 complete.
void Place(PasteQuad *q, PasteStrip *strip, int j0, int j1) {
  const QuadBox &sb = strip->box;
  const int64_t lead = LeadOffset(*q);
  // v of those pixels: a <= v < b (32.32), within what is covered.
  const int64_t a = std::max((int64_t)j0 * kOne - lead, q->vlo), b = std::min((int64_t)(j1 + 1) * kOne - lead, q->vhi);
  if (a >= b) return;
  const double vx = Real(q->vx), vy = Real(q->vy), v0 = Real(q->v0), ra = Real(a), rb = Real(b);
  int y0 = sb.top, y1 = sb.bottom;
  // The rows where some column of the strip has v in [a, b), widened by one
  // against rounding; the exact test below decides.
  const double mn = std::min(vx * sb.left, vx * sb.right), mx = std::max(vx * sb.left, vx * sb.right);
  if (vy > 0) {
    y0 = std::max(y0, (int)std::floor((ra - v0 - mx) / vy) - 1),
    y1 = std::min(y1, (int)std::ceil((rb - v0 - mn) / vy) + 1);
  } else if (vy < 0) {
    y0 = std::max(y0, (int)std::floor((rb - v0 - mn) / vy) - 1),
    y1 = std::min(y1, (int)std::ceil((ra - v0 - mx) / vy) + 1);
  }
  const int stripW = sb.right - sb.left + 1, bpp = q->bpp;
  // The columns' bounds below are widened by one against rounding, so
  // multiplying by the reciprocals finds the same pixels as dividing.
  const double ivx = q->vx != 0 ? 1.0 / vx : 0.0, iux = q->ux != 0 ? 1.0 / Real(q->ux) : 0.0;
  const double ulo = Real(q->ulo), uhi = Real(q->uhi);
  for (int Y = y0; Y <= y1; Y++) {
    const int64_t uY = q->u0 + (int64_t)Y * q->uy, vY = q->v0 + (int64_t)Y * q->vy;
    int x0 = sb.left, x1 = sb.right;
    if (q->vx != 0) {
      const double p = (ra - Real(vY)) * ivx, r = (rb - Real(vY)) * ivx;
      x0 = std::max(x0, FloorInt(std::min(p, r)) - 1), x1 = std::min(x1, CeilInt(std::max(p, r)) + 1);
    } else if (vY < a || vY >= b) {
      continue;
    }
    if (q->ux != 0) {
      const double p = (ulo - Real(uY)) * iux, r = (uhi - Real(uY)) * iux;
      x0 = std::max(x0, FloorInt(std::min(p, r)) - 1), x1 = std::min(x1, CeilInt(std::max(p, r)) + 1);
    } else if (uY < q->ulo || uY >= q->uhi) {
      continue;
    }
    uint8_t *line = strip->pixels + (size_t)(Y - sb.top) * (size_t)stripW * (size_t)bpp;
    int made0 = INT32_MAX, made1 = INT32_MIN;
    // Positions step exactly: integers added, as the product would give.
    int64_t u = uY + (int64_t)x0 * q->ux, v = vY + (int64_t)x0 * q->vx;
    for (int X = x0; X <= x1; X++, u += q->ux, v += q->vx) {
      if (v < a || v >= b || u < q->ulo || u >= q->uhi) continue;
      uint8_t *out = line + (size_t)(X - sb.left) * (size_t)bpp;
      // The row that completes the pixel, and the three before it.
      const int j = (int)Floor32(v + lead);
      const uint8_t *const rows[4] = {Slot(q, j - 3), Slot(q, j - 2), Slot(q, j - 1), Slot(q, j)};
      if (q->quality == 1) {
        const int64_t col = Floor32(u + kHalf);
        memcpy(out, rows[3] + (size_t)col * (size_t)bpp, (size_t)bpp);
      } else {
        // 16.16 along the row; u below -1 or past the width never comes here.
        const int32_t x16 = (int32_t)(u >> 16);
        const int fy = (int)((v >> 24) & 255);
        if (q->quality == 2)
          SampleBilinear(out, rows[2], rows[3], x16, fy, bpp);
        else
          SampleCubic(out, rows, x16, fy, q->weights, bpp);
      }
      made0 = std::min(made0, X), made1 = X;
    }
    if (made0 <= made1) {
      int32_t &first = strip->first[Y - sb.top], &last = strip->last[Y - sb.top];
      first = std::min(first, made0), last = std::max(last, made1);
    }
  }
}

}  // namespace

int PasteQuadInit(PasteQuad *q, const int32_t c[4][2], int w, int h, int quality, int bpp, bool fade,
                  const uint16_t *weights) {
  q->w = std::max(w, 1), q->h = std::max(h, 1), q->bpp = bpp;
  q->quality = quality < 1 ? 1 : quality > 3 ? 3 : quality;
  q->fade = fade && AlphaByte(bpp) >= 0 && q->quality > 1;
  q->weights = weights;
  q->margin = 2;
  q->rowBytes = (size_t)(q->w + 2 * q->margin) * (size_t)bpp;
  q->next = 0, q->pending = -1;
  q->slots = 4, q->group = 1;
  // The steps of one source pixel across (du) and down (dv) the target.
  double dux = c[3][0] - c[0][0], duy = c[3][1] - c[0][1], dvx = c[1][0] - c[0][0], dvy = c[1][1] - c[0][1];
  if (q->w > 1) dux /= q->w - 1, duy /= q->w - 1;
  if (q->h > 1) dvx /= q->h - 1, dvy /= q->h - 1;
  if (q->w == 1 || q->h == 1) {
    // One pixel across: the other side's unit normal gives the direction.
    const double ul = std::hypot(dux, duy), vl = std::hypot(dvx, dvy);
    if (q->w == 1) dux = vl > 0 ? dvy / vl : 1, duy = vl > 0 ? -dvx / vl : 0;
    if (q->h == 1) dvx = ul > 0 && q->w > 1 ? -duy / ul : 0, dvy = ul > 0 && q->w > 1 ? dux / ul : 1;
  }
  const double det = dux * dvy - duy * dvx;
  if (det == 0) return ZE_UNSUPPORTED;
  const double ux = dvy / det, uy = -dvx / det, vx = -duy / det, vy = dux / det;
  q->ux = Fixed(ux), q->uy = Fixed(uy), q->vx = Fixed(vx), q->vy = Fixed(vy);
  q->u0 = -(Fixed(ux * c[0][0]) + Fixed(uy * c[0][1])), q->v0 = -(Fixed(vx * c[0][0]) + Fixed(vy * c[0][1]));
  if (q->fade) {
    q->ulo = -kOne + 1, q->uhi = (int64_t)q->w * kOne, q->vlo = -kOne + 1, q->vhi = (int64_t)q->h * kOne;
  } else {
    q->ulo = -kHalf, q->uhi = (int64_t)q->w * kOne - kHalf, q->vlo = -kHalf, q->vhi = (int64_t)q->h * kOne - kHalf;
  }
  try {
    q->ring.assign(q->rowBytes * 4, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  return ZE_OK;
}

void PasteQuadRows(const PasteQuad &q, const QuadBox &s, int *first, int *last) {
  const int64_t lead = LeadOffset(q);
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  const int xs[2] = {s.left, s.right}, ys[2] = {s.top, s.bottom};
  for (int i = 0; i < 2; i++)
    for (int k = 0; k < 2; k++) {
      const int64_t v = q.v0 + (int64_t)xs[i] * q.vx + (int64_t)ys[k] * q.vy;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
  *first = (int)std::max<int64_t>(0, std::min<int64_t>(Floor32(lo + lead), q.h + TailRows(q)));
  *last = (int)std::min<int64_t>(q.h - 1 + TailRows(q), std::max<int64_t>(Floor32(hi + lead), -1));
}

int PasteQuadGroup(PasteQuad *q, int rows) {
  // A group and the three rows before it in the ring.
  int slots = 4;
  while (slots - 3 <= rows && slots < (1 << 16)) slots *= 2;
  std::vector<uint8_t> ring;
  try {
    ring.assign(q->rowBytes * (size_t)slots, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  q->ring.swap(ring);
  q->slots = slots, q->group = std::max(1, std::min(rows, slots - 4));
  return ZE_OK;
}

void PasteQuadBegin(PasteQuad *q) { q->next = 0, q->pending = -1; }

void PasteQuadFlush(PasteQuad *q, PasteStrip *strip) {
  if (q->pending >= 0 && q->pending < q->next) Place(q, strip, q->pending, q->next - 1);
  q->pending = -1;
}

void PasteQuadRow(PasteQuad *q, PasteStrip *strip, int j, const uint8_t *row) {
  // Rows of a group come in order; another run places what waits first.
  if (q->pending >= 0 && j != q->next) PasteQuadFlush(q, strip);
  uint8_t *d = Slot(q, j);
  memcpy(d, row, (size_t)q->w * (size_t)q->bpp);
  PadRowEdges(d, q->w, q->margin, q->bpp, q->fade ? 0 : -1, false, nullptr);
  if (j == 0)
    for (int k = -1; k >= -3; k--) CopyRow(q, k, 0);
  if (q->pending < 0) q->pending = j;
  q->next = j + 1;
  if (q->next - q->pending >= q->group) PasteQuadFlush(q, strip);
}

void PasteQuadEnd(PasteQuad *q, PasteStrip *strip) {
  PasteQuadFlush(q, strip);
  if (q->next != q->h) return;
  for (int k = q->h; k < q->h + TailRows(*q); k++) {
    CopyRow(q, k, q->h - 1);
    Place(q, strip, k, k);
  }
}

// ---------------------------------------------------------------- sharing out the work

void PasteQuadSpan(const PasteQuad &q, int y, int left, int right, int *first, int *last) {
  double x0 = left, x1 = right;
  // lo <= p0 + X step < hi, for u and for v.
  const auto within = [&](int64_t p0, int64_t step, int64_t lo, int64_t hi) {
    if (step == 0) {
      if (p0 < lo || p0 >= hi) x0 = 1, x1 = 0;
      return;
    }
    const double a = (Real(lo) - Real(p0)) / Real(step), b = (Real(hi) - Real(p0)) / Real(step);
    x0 = std::max(x0, std::ceil(std::min(a, b))), x1 = std::min(x1, std::floor(std::max(a, b)));
  };
  within(q.u0 + (int64_t)y * q.uy, q.ux, q.ulo, q.uhi);
  within(q.v0 + (int64_t)y * q.vy, q.vx, q.vlo, q.vhi);
  *first = x0 <= x1 ? (int)x0 : left, *last = x0 <= x1 ? (int)x1 : left - 1;
}

namespace {

// Bounds of n parts of 0 .. m (n <= m), each at least one long, that share
// out the running sum `sums` (m + 1 entries from 0) about evenly; equal
// parts when it is all 0.
std::vector<int> EvenCuts(const std::vector<int64_t> &sums, int n) {
  const int m = (int)sums.size() - 1;
  const int64_t total = sums.back();
  std::vector<int> at((size_t)n + 1, m);
  at[0] = 0;
  for (int k = 1, i = 0; k < n; k++) {
    if (total > 0)
      while (i < m && sums[(size_t)i] * n < total * k) i++;
    else
      i = (int)((int64_t)m * k / n);
    at[(size_t)k] = std::min(std::max(i, at[(size_t)k - 1] + 1), m - (n - k));
  }
  return at;
}

}  // namespace

std::vector<QuadBox> PasteQuadTiles(const PasteQuad &quad, const QuadBox &box, int down, int across) {
  const int width = box.right - box.left + 1, height = box.bottom - box.top + 1;
  if (width < 1 || height < 1) return {};
  down = std::min(std::max(down, 1), height), across = std::min(std::max(across, 1), width);
  std::vector<int32_t> first((size_t)height), last((size_t)height);
  std::vector<int64_t> sums((size_t)height + 1, 0);
  for (int y = 0; y < height; y++) {
    PasteQuadSpan(quad, box.top + y, box.left, box.right, &first[(size_t)y], &last[(size_t)y]);
    sums[(size_t)y + 1] = sums[(size_t)y] + std::max(0, last[(size_t)y] - first[(size_t)y] + 1);
  }
  const std::vector<int> rows = EvenCuts(sums, down);
  std::vector<QuadBox> tiles;
  std::vector<int64_t> steps((size_t)width + 1);
  for (int d = 0; d < down; d++) {
    // The covered pixels of each column of this row of tiles.
    std::fill(steps.begin(), steps.end(), 0);
    for (int y = rows[(size_t)d]; y < rows[(size_t)d + 1]; y++)
      if (first[(size_t)y] <= last[(size_t)y])
        steps[(size_t)(first[(size_t)y] - box.left)]++, steps[(size_t)(last[(size_t)y] - box.left + 1)]--;
    sums.assign((size_t)width + 1, 0);
    for (int x = 0, run = 0; x < width; x++) run += (int)steps[(size_t)x], sums[(size_t)x + 1] = sums[(size_t)x] + run;
    const std::vector<int> columns = EvenCuts(sums, across);
    for (int a = 0; a < across; a++)
      tiles.push_back(QuadBox{box.left + columns[(size_t)a], box.top + rows[(size_t)d],
                              box.left + columns[(size_t)a + 1] - 1, box.top + rows[(size_t)d + 1] - 1});
  }
  return tiles;
}

// ---------------------------------------------------------------- pastes that move pixels

namespace {

// A whole 32.32 position as an integer.
int Whole(int64_t v) { return (int)(v >> 32); }

// n pixels of B bytes, each from the next of rows `stride` apart, laid
// `step` bytes apart: written in rising addresses, so that three-byte pixels
// move as four bytes, whose last is the first of the pixel written next
// (the last pixel as three), when each source pixel may be read a byte past.
template <int B>
void GatherPixels(uint8_t *d, ptrdiff_t step, const uint8_t *s, ptrdiff_t stride, int n, int bpp, bool past) {
  if (n < 1) return;
  if (step < 0) d += (n - 1) * step, s += (n - 1) * stride, step = -step, stride = -stride;
  if (B == 3 && past) {
    for (int k = 0; k < n - 1; k++, d += 3, s += stride) {
      uint32_t v;
      memcpy(&v, s, 4), memcpy(d, &v, 4);
    }
    memcpy(d, s, 3);
    return;
  }
  const size_t b = B ? (size_t)B : (size_t)bpp;
  for (int k = 0; k < n; k++, d += step, s += stride) memcpy(d, s, b);
}

void Gather(uint8_t *d, ptrdiff_t step, const uint8_t *s, ptrdiff_t stride, int n, int bpp, bool past) {
  switch (bpp) {
    case 1: GatherPixels<1>(d, step, s, stride, n, bpp, past); break;
    case 3: GatherPixels<3>(d, step, s, stride, n, bpp, past); break;
    case 4: GatherPixels<4>(d, step, s, stride, n, bpp, past); break;
    default: GatherPixels<0>(d, step, s, stride, n, bpp, past); break;
  }
}

}  // namespace

bool PasteQuadMovesPixels(const PasteQuad &q) {
  const auto unit = [](int64_t d) { return d == 0 || d == kOne || d == -kOne; };
  return q.quality <= 2 && unit(q.ux) && unit(q.uy) && unit(q.vx) && unit(q.vy) && (q.ux == 0) != (q.uy == 0) &&
         (q.ux == 0) == (q.vy == 0) && (q.vx == 0) != (q.vy == 0) && (q.u0 & (kOne - 1)) == 0 &&
         (q.v0 & (kOne - 1)) == 0;
}

void PasteQuadColumns(const PasteQuad &q, const QuadBox &s, int *first, int *last) {
  // u is whole at every target pixel: the box's corners bound it.
  int lo = INT32_MAX, hi = INT32_MIN;
  const int xs[2] = {s.left, s.right}, ys[2] = {s.top, s.bottom};
  for (int i = 0; i < 2; i++)
    for (int k = 0; k < 2; k++) {
      const int u = Whole(q.u0 + (int64_t)xs[i] * q.ux + (int64_t)ys[k] * q.uy);
      lo = std::min(lo, u), hi = std::max(hi, u);
    }
  *first = std::max(lo, 0), *last = std::min(hi, q.w - 1);
}

void PasteQuadMoveRows(const PasteQuad &q, PasteStrip *strip, int j, int count, const uint8_t *rows, size_t stride,
                       int first, int last) {
  const QuadBox &sb = strip->box;
  const int bpp = q.bpp;
  const size_t pb = (size_t)bpp, line = (size_t)(sb.right - sb.left + 1) * pb;
  const int U0 = Whole(q.u0), V0 = Whole(q.v0);
  first = std::max(first, 0), last = std::min(last, q.w - 1);
  if (first > last || count < 1) return;
  // With a step of +-1, X = (u - U0) * step solves u = U0 + X * step.
  const auto span = [](int a, int b, int lo, int hi, int *from, int *to) {
    *from = std::max(std::min(a, b), lo), *to = std::min(std::max(a, b), hi);
    return *from <= *to;
  };
  if (q.vx == 0) {
    // Each scaled row is a target row, as it is or mirrored.
    const int sy = q.vy > 0 ? 1 : -1, sx = q.ux > 0 ? 1 : -1;
    int x0, x1;
    if (!span((first - U0) * sx, (last - U0) * sx, sb.left, sb.right, &x0, &x1)) return;
    for (int k = 0; k < count; k++) {
      const int Y = (j + k - V0) * sy;
      if (Y < sb.top || Y > sb.bottom) continue;
      uint8_t *d = strip->pixels + (size_t)(Y - sb.top) * line + (size_t)(x0 - sb.left) * pb;
      const uint8_t *s = rows + (size_t)k * stride + (size_t)(U0 + x0 * sx - first) * pb;
      if (sx > 0)
        memcpy(d, s, (size_t)(x1 - x0 + 1) * pb);
      else
        Gather(d, bpp, s, -bpp, x1 - x0 + 1, bpp, false);
      int32_t &f = strip->first[Y - sb.top], &l = strip->last[Y - sb.top];
      f = std::min(f, x0), l = std::max(l, x1);
    }
    return;
  }
  // Each scaled row is a target column: the block's rows are laid across
  // each target row at once, one pixel from each.
  const int sx = q.vx > 0 ? 1 : -1, sy = q.uy > 0 ? 1 : -1;
  int y0, y1, x0, x1;
  if (!span((first - U0) * sy, (last - U0) * sy, sb.top, sb.bottom, &y0, &y1)) return;
  if (!span((j - V0) * sx, (j + count - 1 - V0) * sx, sb.left, sb.right, &x0, &x1)) return;
  // The row of the first pixel laid in each target row (at X = x0 going right
  // for sx > 0, else at x1 going left).
  const int k0 = sx > 0 ? x0 * sx + V0 - j : x1 * sx + V0 - j;
  const int xStart = sx > 0 ? x0 : x1;
  const int n = x1 - x0 + 1;
  for (int Y = y0; Y <= y1; Y++) {
    const int u = U0 + Y * sy;
    uint8_t *d = strip->pixels + (size_t)(Y - sb.top) * line + (size_t)(xStart - sb.left) * pb;
    Gather(d, sx > 0 ? bpp : -bpp, rows + (size_t)k0 * stride + (size_t)(u - first) * pb, (ptrdiff_t)stride, n, bpp,
           true);
    int32_t &f = strip->first[Y - sb.top], &l = strip->last[Y - sb.top];
    f = std::min(f, x0), l = std::max(l, x1);
  }
}
