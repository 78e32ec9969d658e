// The frame proxy is a preview that must keep up with the mouse: nearest
// neighbour only (the source pixel under each target pixel's centre, as the
// paste's own nearest scaling takes it), only the visible part, and only
// the source rows and columns that part needs.
#include "paint/paste/proxybuild.h"
#include "paint/rowkernels.h"
#include "geometry/resize/resample.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

// Makes and keeps up the preview pixels of a floating paste. BuildProxyPixels clips the frame to
// what can be seen, sizes the shared record and leaves the sampling to BuildScaled or BuildTurned,
// which pull source rows through the caller's read callback into the first plane of pixels. After
// that ShiftProxy can reuse the result for a pure move, TrimProxyMargin takes off the widening,
// and the row composers lay proxy rows over screen rows. A build that fails, is cancelled or has
// nothing to show releases the record.
void ReleaseProxyPixels(FrameProxy *p) {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(p->pixels);
  std::vector<uint8_t>().swap(p->masked);
  std::vector<uint8_t>().swap(p->saved);
  p->width = p->height = p->rowBytes = 0;
  p->state = 0;
}

namespace {

// Both ends of a box are inclusive, so one shared edge pixel is enough: 0..9 meets 9..12 but not
// 10..12.
bool Meets(const QuadBox &a, const QuadBox &b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Axis-aligned: target row Y takes source row NearestSource of its distance
// from the top (bottom when inverted), column X likewise.
int BuildScaled(FrameProxy *p, const ProxySource &s, const ProxyPlacement &pl, const QuadBox &b) {
  const int tw = b.right - b.left + 1, th = b.bottom - b.top + 1;
  // The proxy's rectangle may reach past the frame by the margin. Clamping to b leaves those
  // margin pixels clear, and since the caller has checked Meets, at least one column and row
  // remain.
  const int x0 = std::max(p->rect.left, b.left), x1 = std::min(p->rect.right, b.right);
  const int y0 = std::max(p->rect.top, b.top), y1 = std::min(p->rect.bottom, b.bottom);
  std::vector<int> column;
  try {
    column.resize((size_t)(x1 - x0 + 1));
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  int first = INT_MAX, last = INT_MIN;
  for (int X = x0; X <= x1; X++) {
    const int c = NearestSource(pl.mirror ? b.right - X : X - b.left, s.width, tw);
    // A mirrored frame yields falling columns, so the read range needs a true minimum and maximum,
    // not the two end entries.
    column[(size_t)(X - x0)] = c, first = std::min(first, c), last = std::max(last, c);
  }
  int held = -1;
  const uint8_t *row = nullptr;
  for (int Y = y0; Y <= y1; Y++) {
    const int sy = NearestSource(pl.invert ? b.bottom - Y : Y - b.top, s.height, th);
    // An enlarged picture repeats a source row over several target rows; it is read once, and
    // cancelling is polled only when the row changes.
    if (sy != held) {
      if (s.cancelled && s.cancelled(s.context)) return ZE_CANCELLED;
      if (const int rc = s.read(s.context, sy, first, last, &row)) return rc;
      held = sy;
    }
    uint8_t *out = p->proxyRow(Y - p->rect.top) + (size_t)(x0 - p->rect.left) * 4;
    // The row is indexed by absolute source column, even though only first to last were asked for.
    for (size_t i = 0; i < column.size(); i++) memcpy(out + 4 * i, row + 4 * (size_t)column[i], 4);
  }
  p->state |= PROXY_WRITTEN;
  return ZE_OK;
}

// Turned or skewed: the scaled rows the proxy's rectangle needs go through
// the paste's rasteriser at its nearest quality, which makes every target
// pixel inside the quadrilateral once.
int BuildTurned(FrameProxy *p, const ProxySource &s, const ProxyPlacement &pl) {
  int32_t c[4][2];
  memcpy(c, pl.corners, sizeof c);
  // Mirroring exchanges the left corners with the right ones, inverting the top with the bottom;
  // with both, each corner trades places with its opposite. The sampling below therefore needs no
  // flags.
  if (pl.mirror) std::swap(c[0], c[3]), std::swap(c[1], c[2]);
  if (pl.invert) std::swap(c[0], c[1]), std::swap(c[3], c[2]);
  int32_t tw = pl.targetWidth, th = pl.targetHeight;
  if (tw < 1 || th < 1) PasteTargetSize(&tw, &th, c);
  PasteQuad quad;
  int rc = PasteQuadInit(&quad, c, tw, th, 1, 4, false, nullptr);
  // The build still counts as done: the proxy stays clear and PROXY_WRITTEN stays unset.
  if (rc == ZE_UNSUPPORTED) return ZE_OK;  // a flat quadrilateral covers nothing
  if (rc != ZE_OK) return rc;
  std::vector<int32_t> first, last;
  std::vector<int> column;
  std::vector<uint8_t> scaled;
  try {
    // Each row's span starts empty, with first above last.
    first.assign((size_t)p->height, INT32_MAX), last.assign((size_t)p->height, INT32_MIN);
    column.resize((size_t)tw), scaled.resize((size_t)tw * 4);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  for (int i = 0; i < tw; i++) column[(size_t)i] = NearestSource(i, s.width, tw);
  PasteStrip strip{p->rect, p->pixels.data(), first.data(), last.data()};
  int j0 = 0, j1 = -1;
  PasteQuadRows(quad, strip.box, &j0, &j1);
  // The scaled columns any pixel of the rectangle takes (a pixel to spare
  // each side): only they are read and scaled.
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (const int32_t x : {strip.box.left, strip.box.right})
    for (const int32_t y : {strip.box.top, strip.box.bottom}) {
      // u is linear in x and y, so its extremes over the rectangle lie at the four corners. It
      // carries 32 fraction bits.
      const int64_t u = quad.u0 + (int64_t)x * quad.ux + (int64_t)y * quad.uy;
      lo = std::min(lo, u), hi = std::max(hi, u);
    }
  // Both ends are kept inside 0..tw - 1 with c1 not below c0. With tw 100, u from 10.5 to 40.2
  // gives columns 9 to 42.
  const int c0 = (int)std::max<int64_t>(0, std::min<int64_t>(tw - 1, (lo >> 32) - 1));
  const int c1 = (int)std::max<int64_t>(c0, std::min<int64_t>(tw - 1, (hi >> 32) + 2));
  PasteQuadBegin(&quad);
  int held = -1;
  for (int j = j0; j <= j1; j++) {
    const int sy = NearestSource(j, s.height, th);
    if (sy != held) {
      if (s.cancelled && s.cancelled(s.context)) return ZE_CANCELLED;
      const uint8_t *row = nullptr;
      if ((rc = s.read(s.context, sy, column[(size_t)c0], column[(size_t)c1], &row)) != ZE_OK) return rc;
      for (int i = c0; i <= c1; i++) memcpy(&scaled[4 * (size_t)i], row + 4 * (size_t)column[(size_t)i], 4);
      held = sy;
    }
    PasteQuadRow(&quad, &strip, j, scaled.data());
  }
  p->state |= PROXY_WRITTEN;
  return ZE_OK;
}

}  // namespace

int BuildProxyPixels(FrameProxy *p, const ProxySource &s, const ProxyPlacement &pl, const QuadBox &visible) {
  const QuadBox b = QuadBounds(pl.corners);
  // Must come before the sizes are worked out: boxes that do not meet would give a width or height
  // below 1.
  if (s.width < 1 || s.height < 1 || !s.read || !Meets(b, visible)) {
    ReleaseProxyPixels(p);
    return 0;
  }
  const int m = std::max(0, pl.margin);
  // Clipped first, widened after: bounds 0..99, visible 50..200 and margin 3 give 47..102, a width
  // of 56.
  const QuadBox area{std::max(b.left, visible.left) - m, std::max(b.top, visible.top) - m,
                     std::min(b.right, visible.right) + m, std::min(b.bottom, visible.bottom) + m};
  p->width = area.right - area.left + 1, p->height = area.bottom - area.top + 1;
  p->bytesPerPixel = 4, p->rowBytes = p->width * 4;
  p->rect = area, p->bounds = b;
  // Assigned, not or-ed, so PROXY_WRITTEN from an earlier build does not survive.
  p->state = pl.turned ? (uint32_t)PROXY_TURNED : 0u;
  const size_t plane = (size_t)p->rowBytes * (size_t)p->height;
  try {
    // Zeroing matters: the builders write only where the frame lies, and the rest must keep alpha
    // 0.
    p->pixels.assign(2 * plane, 0);
    p->masked.resize((size_t)p->rowBytes), p->saved.resize((size_t)p->rowBytes);
  } catch (const std::bad_alloc &) {
    ReleaseProxyPixels(p);
    return ZE_NOMEM;
  }
  const int rc = pl.turned ? BuildTurned(p, s, pl) : BuildScaled(p, s, pl, b);
  if (rc != ZE_OK) {
    ReleaseProxyPixels(p);
    return rc;
  }
  return 1;
}

int ShiftProxy(FrameProxy *p, const QuadBox &nb, const QuadBox &visible) {
  if (p->pixels.empty() || (p->state & PROXY_TURNED)) return 0;
  const QuadBox &b = p->bounds;
  // Samples depend only on the distance from the frame's edges, so equal size means the old pixels
  // still fit.
  if (nb.right - nb.left != b.right - b.left || nb.bottom - nb.top != b.bottom - b.top) return 0;
  const int dx = nb.left - b.left, dy = nb.top - b.top;
  const QuadBox moved{p->rect.left + dx, p->rect.top + dy, p->rect.right + dx, p->rect.bottom + dy};
  // A proxy cut off at the edge of what was seen cannot show the part the
  // move brings into view.
  const QuadBox need{std::max(nb.left, visible.left), std::max(nb.top, visible.top), std::min(nb.right, visible.right),
                     std::min(nb.bottom, visible.bottom)};
  // With bounds 0..99 built for visible 50..200, a move 10 left needs 50..89 and has 40..89, so it
  // shifts; 10 right needs 50 but starts at 60, so it rebuilds. A frame wholly out of view shifts
  // freely.
  if (Meets(nb, visible) &&
      (need.left < moved.left || need.top < moved.top || need.right > moved.right || need.bottom > moved.bottom))
    return 0;
  p->rect = moved, p->bounds = nb;
  return 1;
}

void ComposeProxyRow(const uint8_t *proxy, uint8_t *screen, int count, int opacity, uint32_t flags, int mask,
                     uint8_t *masked, uint8_t *saved) {
  if (count < 1) return;
  uint8_t *source = const_cast<uint8_t *>(proxy);  // the chain below only reads it: no mask, noise or HLS
  if (mask >= 0) {
    // The weighting works on a copy, leaving the proxy row intact for the next compose.
    memcpy(masked, proxy, (size_t)count * 4);
    MultiplyRowAlpha(screen, masked, count, mask, 4);
    source = masked;
  }
  ComposeChain c{};
  c.pixelBytes = 4;
  c.lock = (flags & PROXY_KEEPALPHA) ? 0x8u : 0u;  // the alpha byte's bit
  c.mask = -1;
  c.opacity = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
  // The keep-alpha bit has become the lock above and must not reach the chain as a compose flag.
  c.flags = flags & ~(uint32_t)PROXY_KEEPALPHA;
  ComposeRowChain(c, source, screen, saved, count);
}

void ComposeProxyRowTransparent(const uint8_t *proxy, uint8_t *screen, int count) {
  for (int i = 0; i < count; i++, proxy += 4, screen += 4) {
    // Alpha only decides whether a pixel takes part; it does not weight the mean, so alpha 1 acts
    // like 255.
    if (!proxy[3]) continue;
    for (int k = 0; k < 3; k++) screen[k] = (uint8_t)((screen[k] + proxy[k]) >> 1);
    screen[3] = proxy[3];
  }
}

void FlipRowsVertical(uint8_t *pixels, size_t stride, int rows) {
  if (!pixels || rows < 2 || !stride) return;
  std::vector<uint8_t> temp;
  try {
    temp.resize(stride);
  } catch (const std::bad_alloc &) {
    return;
  }
  // The middle row of an odd count stays put: 5 rows swap 0 with 4 and 1 with 3.
  for (int a = 0, b = rows - 1; a < b; a++, b--) {
    uint8_t *ra = pixels + (size_t)a * stride, *rb = pixels + (size_t)b * stride;
    memcpy(temp.data(), ra, stride), memcpy(ra, rb, stride), memcpy(rb, temp.data(), stride);
  }
}

void TrimProxyMargin(FrameProxy *p, int m) {
  if (m <= 0 || p->pixels.empty()) return;
  if (p->width <= 2 * m || p->height <= 2 * m) {
    ReleaseProxyPixels(p);
    return;
  }
  const int w = p->width - 2 * m, h = p->height - 2 * m;
  const size_t to = (size_t)w * 4;
  // Packing from the top down never overwrites a row still to be moved. proxyRow needs the old
  // rowBytes, so the sizes change only after this loop.
  for (int y = 0; y < h; y++) memmove(p->pixels.data() + (size_t)y * to, p->proxyRow(y + m) + (size_t)m * 4, to);
  std::fill(p->pixels.begin() + (ptrdiff_t)(to * (size_t)h), p->pixels.end(), 0);
  p->width = w, p->height = h, p->rowBytes = (int32_t)to;
  // bounds stays as it is, because the margin was never part of it.
  p->rect = QuadBox{p->rect.left + m, p->rect.top + m, p->rect.right - m, p->rect.bottom - m};
}
