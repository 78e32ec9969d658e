// Displacement: the row's displaced coordinates from the map row, each
// coordinate brought inside the bounds by the edge rule, the source pixels
// read from a few cached whole rows; with anti-alias sixteen samples a
// pixel, interpolated between its coordinates and its right and upper
// neighbours'.
#include "effects/shape/displace.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Rows of source pixels kept: a smooth map asks for the same few rows pixel
// after pixel.
const int kCachedRows = 8;

// r, g, b of a map pixel (CMYK turned to light).
void MapRGB(const uint8_t *p, bool cmyk, int *r, int *g, int *b) {
  if (cmyk) {
    *r = 255 - std::max(p[2], p[3]), *g = 255 - std::max(p[1], p[3]), *b = 255 - std::max(p[0], p[3]);
  } else {
    *r = p[2], *g = p[1], *b = p[0];
  }
}

// c inside lo..hi by the edge rule: false when the sample is the canvas.
bool Inside(int64_t &c, int lo, int hi, int edges) {
  if (c >= lo && c <= hi) return true;
  const int64_t size = (int64_t)hi - lo + 1;
  if (edges == DISPLACE_WRAP) {
    // However far outside: a whole number of turns.
    int64_t m = (c - lo) % size;
    c = lo + (m < 0 ? m + size : m);
    return true;
  }
  if (edges == DISPLACE_REPEAT) {
    c = std::clamp<int64_t>(c, lo, hi);
    return true;
  }
  return false;
}

// The source pixel at (x, y) after the edge rule, or the canvas colour.
int Sample(DisplaceWork &w, int64_t x, int64_t y, ShapeFetchProc fetch, void *context, const uint8_t **pixel) {
  const PixelRect &b = w.bounds;
  if (!Inside(x, b.left, b.right, w.edges) || !Inside(y, b.top, b.bottom, w.edges)) {
    *pixel = w.canvas;
    return ZE_OK;
  }
  int slot = -1;
  for (int i = 0; i < kCachedRows; i++)
    if (w.cachedRow[(size_t)i] == (int32_t)y) slot = i;
  if (slot < 0) {
    slot = w.nextSlot;
    w.nextSlot = (w.nextSlot + 1) % kCachedRows;
    w.cachedRow[(size_t)slot] = INT32_MIN;
    const int rc = fetch(context, w.cache[(size_t)slot].data(), b.left, b.right, (int)y, 0);
    if (rc != ZE_OK) return rc;
    w.cachedRow[(size_t)slot] = (int32_t)y;
  }
  *pixel = w.cache[(size_t)slot].data() + (size_t)(x - b.left) * w.pixelBytes;
  return ZE_OK;
}

// The displaced coordinates of pixels x0..x0+n-1 of row y from the map.
void Coordinates(DisplaceWork &w, int y, int x0, const uint8_t *map, int32_t *xs, int32_t *ys) {
  const int pb = w.pixelBytes;
  for (int i = 0; i < w.span; i++) {
    int64_t shift[2];
    for (int axis = 0; axis < 2; axis++) {
      const int v = DisplaceMapValue(map + (size_t)i * pb, w.method[axis], pb, w.cmyk);
      shift[axis] = (int64_t)w.percent[axis] * (v - w.offset[axis]) / (w.invert[axis] ? 100 : -100);
    }
    // Image rows count upward: a shift toward the top of the picture is toward higher rows.
    xs[i] = (int32_t)std::clamp<int64_t>(x0 + i + shift[0], INT32_MIN / 2, INT32_MAX / 2);
    ys[i] = (int32_t)std::clamp<int64_t>(y - shift[1], INT32_MIN / 2, INT32_MAX / 2);
  }
}

// a + (b - a) q / 4 rounded down: a quarter step from a toward b stays on a's pixel.
int32_t Quarter(int64_t a, int64_t b, int q) {
  const int64_t v = a * (4 - q) + b * q;
  return (int32_t)(v >= 0 ? v / 4 : -((-v + 3) / 4));
}

// Four pairs a pixel: c(i) and a quarter, a half and three quarters of the
// way to c(i + 1) (the last pixel its own neighbour).
void Widen(const int32_t *c, int n, int32_t *wide) {
  for (int i = 0; i < n; i++)
    for (int q = 0; q < 4; q++) wide[4 * i + q] = Quarter(c[i], c[i + 1 < n ? i + 1 : i], q);
}

}  // namespace

int DisplaceMapValue(const uint8_t *p, int method, int pb, bool cmyk) {
  const int colours = pb - 1;
  if (colours < 1) return p[0];  // a grey pixel without alpha: its own value
  int r, g, b;
  switch (method) {
    case 1: return *std::max_element(p, p + colours);
    case 2: MapRGB(p, cmyk, &r, &g, &b); return (77 * r + 151 * g + 28 * b + 128) >> 8;
    case 3: MapRGB(p, cmyk, &r, &g, &b); return (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
    case 4: return p[pb - 1];
    case 5: return p[std::min(2, colours - 1)];
    case 6: return p[std::min(1, colours - 1)];
    case 7: return p[0];
    case 8: return p[std::min(3, colours - 1)];
    default: {
      int sum = 0;
      for (int k = 0; k < colours; k++) sum += p[k];
      return (sum + colours - 1) / colours;
    }
  }
}

int DisplaceWorkSetup(DisplaceWork &w, const int32_t percent[2], const int32_t offset[2], const int32_t method[2],
                      int edges, bool invertX, bool invertY, bool antiAlias, bool cmyk, const uint8_t *canvas, int n,
                      int pixelBytes) {
  w = DisplaceWork();
  if (n < 1 || pixelBytes < 1 || pixelBytes > 8) return ZE_NOMEM;
  for (int axis = 0; axis < 2; axis++) {
    w.percent[axis] = std::clamp(percent[axis], 0, 9999);
    w.offset[axis] = std::clamp(offset[axis], 0, 255);
    w.method[axis] = method[axis] >= 0 && method[axis] <= 8 ? method[axis] : 0;
  }
  w.edges = edges >= DISPLACE_WRAP && edges <= DISPLACE_CANVAS ? edges : DISPLACE_WRAP;
  w.invert[0] = invertX, w.invert[1] = invertY;
  w.antiAlias = antiAlias, w.cmyk = cmyk;
  w.pixelBytes = pixelBytes, w.span = n;
  if (canvas) memcpy(w.canvas, canvas, (size_t)pixelBytes);
  w.canvas[pixelBytes - 1] = 0;
  const int64_t pairs = antiAlias ? 4 * (int64_t)n : n;
  if (pairs * 16 + (int64_t)n * 8 + (int64_t)n * pixelBytes * 4 > kMaxWorkBytes) return ZE_NOMEM;
  try {
    w.xs.resize((size_t)n), w.ys.resize((size_t)n);
    if (antiAlias) {
      w.wideX.resize((size_t)pairs), w.wideY.resize((size_t)pairs);
      w.nextX.resize((size_t)pairs), w.nextY.resize((size_t)pairs);
      w.sums.resize((size_t)n * pixelBytes);
    }
    w.cachedRow.assign(kCachedRows, INT32_MIN);
  } catch (const std::bad_alloc &) {
    w = DisplaceWork();
    return ZE_NOMEM;
  }
  return ZE_OK;
}

int DisplaceComputeRow(DisplaceWork &w, int y, int x0, int x1, const uint8_t *map, const uint8_t *nextMap, uint8_t *out,
                       ShapeFetchProc fetch, void *context) {
  const int pb = w.pixelBytes, n = w.span;
  if (x1 - x0 + 1 != n) return ZE_REPORTED;
  if (w.first) {
    // The cache holds whole rows of the bounds' columns.
    const int64_t width = (int64_t)w.bounds.right - w.bounds.left + 1;
    if (width < 1 || width * pb * kCachedRows > kMaxWorkBytes) return ZE_NOMEM;
    try {
      w.cache.assign(kCachedRows, std::vector<uint8_t>((size_t)(width * pb)));
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    std::fill(w.cachedRow.begin(), w.cachedRow.end(), INT32_MIN);
    w.first = false;
  }
  Coordinates(w, y, x0, map, w.xs.data(), w.ys.data());
  int rc;
  const uint8_t *pixel;
  if (!w.antiAlias) {
    for (int i = 0; i < n; i++) {
      if ((rc = Sample(w, w.xs[(size_t)i], w.ys[(size_t)i], fetch, context, &pixel)) != ZE_OK) return rc;
      memcpy(out + (size_t)i * pb, pixel, (size_t)pb);
    }
    return ZE_OK;
  }
  // Sub-row j of four lies j quarters of the way from this row's
  // coordinates to the next row's, as the columns lie toward the next column.
  int32_t *wideX = w.wideX.data(), *wideY = w.wideY.data(), *nextX = w.nextX.data(), *nextY = w.nextY.data();
  Widen(w.xs.data(), n, wideX);
  Widen(w.ys.data(), n, wideY);
  if (nextMap) {
    Coordinates(w, y + 1, x0, nextMap, w.xs.data(), w.ys.data());
    Widen(w.xs.data(), n, nextX);
    Widen(w.ys.data(), n, nextY);
  } else {
    memcpy(nextX, wideX, (size_t)4 * n * sizeof *nextX);
    memcpy(nextY, wideY, (size_t)4 * n * sizeof *nextY);
  }
  std::fill(w.sums.begin(), w.sums.end(), 0);
  for (int j = 0; j < 4; j++)
    for (int s = 0; s < 4 * n; s++) {
      if ((rc = Sample(w, Quarter(wideX[s], nextX[s], j), Quarter(wideY[s], nextY[s], j), fetch, context, &pixel)) !=
          ZE_OK)
        return rc;
      uint32_t *sum = &w.sums[(size_t)(s / 4) * pb];
      for (int b = 0; b < pb; b++) sum[b] += pixel[b];
    }
  for (size_t k = 0; k < w.sums.size(); k++) out[k] = (uint8_t)(w.sums[k] >> 4);
  return ZE_OK;
}
