/*
 * Works out brush shapes as 8-bit masks, thins them to 1-bit outlines, spaces dabs along a line
 * and puts one row of a dab onto the image. The shape builders fill a mask from a weight per
 * pixel, 255 at full strength and 0 outside. The line walker knows nothing of painting: it hands
 * positions to a callback. All of it works in buffers the caller owns and keeps no state between
 * calls.
 */
#include "paint/brushshape.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

int64_t BrushBufferBytes(int width, int height, int pixelBytes) {
  if (width <= 0 || height <= 0 || pixelBytes <= 0) return -1;
  // Widened before multiplying, so width * height can't wrap at 32 bits; a size equal to the limit
  // still passes.
  const int64_t bytes = (int64_t)width * height * pixelBytes;
  return bytes > kBrushMaskLimit ? -1 : bytes;
}

namespace {

// Writes one quadrant's value at (cx +- x, cy +- y).
inline void Mirror(uint8_t *mask, int width, int cx, int cy, int x, int y, uint8_t v) {
  mask[(size_t)(cy - y) * width + cx - x] = v;
  mask[(size_t)(cy - y) * width + cx + x] = v;
  mask[(size_t)(cy + y) * width + cx - x] = v;
  mask[(size_t)(cy + y) * width + cx + x] = v;
}

}  // namespace

int SoftBrushWeight(int r, int dx, int dy) {
  if (r == 0) return dx == 0 && dy == 0 ? 255 : 0;
  const double d = std::sqrt((double)dx * dx + (double)dy * dy);
  // A linear fall from 255 at the centre to 0 at r + 1, then bent by two parabolas into an S-curve
  // that meets at one half. With r = 1 and dx = 1, a is 128, t is 1 and the weight 128.
  const int a = d > r + 1 ? 0 : (int)((1.0 - d / (r + 1)) * 255.0 + 0.5);
  const double t = (255 - a) / 127.0;
  const double v = t < 1 ? 1 - t * t / 2 : t < 2 ? (t - 2) * (t - 2) / 2 : 0;
  return (int)(v * 255.0 + 0.5);
}

int HardBrushWeight(int r, int dx, int dy) { return dx * dx + dy * dy <= (r + 1) * (r + 1) ? 255 : 0; }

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

void HardBrushShape(uint8_t *mask, int width, int height) {
  // The longer side sets the radius, so a non-square mask is a circle cut off by its short side,
  // not an ellipse.
  const int cx = width / 2, cy = height / 2, r = std::max(cx, cy);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) mask[(size_t)y * width + x] = (uint8_t)HardBrushWeight(r, x - cx, y - cy);
}

void BuildBrushOpacityTable(uint8_t table[256], int opacity, int density) {
  // Adding 255 before the shift rounds up: 255 by 255 gives k = 255 and table[i] = i, while
  // opacity 128 at density 255 gives k = 128 and table[255] = 128.
  const int k = (opacity * density + 255) >> 8;
  for (int i = 0; i < 256; i++) table[i] = (uint8_t)((255 + i * k) >> 8);
}

void BuildBrushOutline(const uint8_t *mask, int width, int height, uint8_t *bits, int rowBytes) {
  memset(bits, 0, (size_t)rowBytes * height);
  auto at = [&](int x, int y) { return mask[(size_t)y * width + x]; };
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      if (!at(x, y)) continue;
      // Tested first, so the neighbour reads below never leave the mask.
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      if (border || !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1))
        bits[(size_t)y * rowBytes + (x >> 3)] |= (uint8_t)(0x80u >> (x & 7));
    }
}

int WalkBrushLine(int x0, int y0, int x1, int y1, int spacing, int includeStart, int (*dab)(void *, int, int),
                  int (*cancel)(void *), void *context) {
  if (spacing < 0) spacing = 0;
  int rc = 0;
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
      // Spacing 3 over 10 pixels dabs at 4, 8 and the end, 10; over 9 pixels the end gets none.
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
    // Distance is measured from the last dab, in squares to spare a root; the end point is dabbed
    // whatever the gap.
    if (i == major || ex * ex + ey * ey >= gap2) {
      if ((rc = dab(context, x, y)) != 0) return rc;
      lastX = x, lastY = y;
    }
  }
  return 0;
}

void PaintDabRow(uint8_t *brush, const uint8_t *maskRow, uint8_t *image, int count, const DabRowParams &p) {
  const int pb = p.pixelBytes;
  // Must precede the blend, which without byMask gets no mask and sees it only through the brush
  // row's alpha. The brush row is overwritten as scratch.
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
