// Bitmap fills of objects: the frame's mapping of the base rectangle, taken
// exactly (no truncation per step, so a 1:1 fill lands pixel for pixel) and
// inverted once per draw.
#include "objects/objbitmap.h"
#include <cmath>
#include <cstring>

namespace {

// A body point through the frame into document units, as FrameTransformPoint
// without its truncations.
void Through(const ObjFrame *f, double sine, double cosine, double bx, double by, double *ox, double *oy) {
  double x = bx - f->centerX, y = by - f->centerY;
  if (f->skew && f->baseHeight) x += y * f->skew / f->baseHeight;
  if (f->baseWidth) x = x * f->width / f->baseWidth;
  if (f->baseHeight) y = y * f->height / f->baseHeight;
  if (f->rotation) {
    const double x0 = x, y0 = y;
    x = x0 * cosine + y0 * sine;
    y = y0 * cosine - x0 * sine;
  }
  *ox = x + f->offsetX + f->centerX;
  *oy = y + f->offsetY + f->centerY;
}

}  // namespace

bool ObjBitmapPlace(ObjBitmapRaster *raster, const ObjBitmapPixels &picture, const ObjFrame *frame, double unitsPerDoc,
                    int antiAlias) {
  if (!picture.pixels || picture.width <= 0 || picture.height <= 0 || !frame) return false;
  if (frame->baseWidth <= 0 || frame->baseHeight <= 0) return false;
  double sine = 0, cosine = 1;
  if (frame->rotation) AngleSinCos(frame->rotation, &sine, &cosine);
  // The base rectangle's corners: (left, bottom) is picture (0, 0), right
  // and top its far edges.
  const double left = frame->centerX - frame->baseWidth / 2.0, bottom = frame->centerY - frame->baseHeight / 2.0;
  double ox, oy, rx, ry, tx, ty;
  Through(frame, sine, cosine, left, bottom, &ox, &oy);
  Through(frame, sine, cosine, left + frame->baseWidth, bottom, &rx, &ry);
  Through(frame, sine, cosine, left, bottom + frame->baseHeight, &tx, &ty);
  // Target units of picture column and row steps.
  const double k = unitsPerDoc;
  const double ax = (rx - ox) * k / picture.width, ay = (ry - oy) * k / picture.width;
  const double bx = (tx - ox) * k / picture.height, by = (ty - oy) * k / picture.height;
  const double det = ax * by - bx * ay;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  // (x, y) = origin + u (ax, ay) + v (bx, by), inverted.
  const double x0 = ox * k, y0 = oy * k;
  raster->picture = picture;
  raster->m[0] = by / det, raster->m[1] = -bx / det;
  raster->m[2] = -(raster->m[0] * x0 + raster->m[1] * y0);
  raster->m[3] = -ay / det, raster->m[4] = ax / det;
  raster->m[5] = -(raster->m[3] * x0 + raster->m[4] * y0);
  raster->unitsPerPixel = antiAlias ? 4 : 1;
  return true;
}

void ObjBitmapFillRow(const ObjBitmapRaster *raster, uint8_t *pixels, int x0, int x1, int row) {
  const ObjBitmapPixels &p = raster->picture;
  const double unit = raster->unitsPerPixel, y = (row + 0.5) * unit;
  const double *m = raster->m;
  for (int x = x0; x <= x1; x++) {
    const double cx = (x + 0.5) * unit;
    const double u = std::floor(m[0] * cx + m[1] * y + m[2]), v = std::floor(m[3] * cx + m[4] * y + m[5]);
    uint8_t *out = pixels + (size_t)(x - x0) * 4;
    if (u < 0 || v < 0 || u >= p.width || v >= p.height) {
      memset(out, 0, 4);
      continue;
    }
    memcpy(out, p.pixels + ((size_t)v * (size_t)p.width + (size_t)u) * 4, 4);
  }
}
