// Object frames: building a frame from a rectangle, mapping points through a
// frame and back, and merging a compound's frame into a member's. Products
// and quotients are formed in double and truncated toward zero where the
// integers are stored; no step rounds to nearest. Portable: no windows.h.
#include "objects/model/model.h"
#include <cmath>

namespace {

int32_t Trunc(double v) { return ObjTrunc(v); }

// The frame's own sine and cosine (unused when it does not rotate).
void FrameSinCos(const ObjFrame *frame, double *sine, double *cosine) {
  *sine = 0.0, *cosine = 1.0;
  AngleSinCos(frame->rotation, sine, cosine);
}

}  // namespace

int32_t ObjTrunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}

void AngleSinCos(int32_t angle, double *sine, double *cosine) {
  if (angle == 0) return;
  // The full turn is taken as 6.2831854 radians: a right angle's sine falls
  // just short of 1, which the stored frames have always had.
  double radians = (angle % 3600) * 0.1 * 6.2831854 / 360.0;
  *sine = sin(radians);
  *cosine = cos(radians);
}

void FrameRotatePoint(int32_t angle, int32_t *x, int32_t *y, double sine, double cosine) {
  if (angle == 0) return;
  double x0 = *x, y0 = *y;
  *x = Trunc(x0 * cosine + y0 * sine);
  *y = Trunc(y0 * cosine - x0 * sine);
}

void PolarOffset(int32_t angle, int32_t length, int32_t *x, int32_t *y) {
  *x = 0, *y = length;
  double sine = 0.0, cosine = 1.0;
  AngleSinCos(angle, &sine, &cosine);
  FrameRotatePoint(angle, x, y, sine, cosine);
}

void FrameFromRect(ObjFrame *frame, const PixelRect *rect) {
  *frame = {};
  frame->centerX = (int32_t)(((int64_t)rect->left + rect->right) >> 1);
  frame->centerY = (int32_t)(((int64_t)rect->top + rect->bottom) >> 1);
  int64_t w = (int64_t)rect->right - rect->left, h = (int64_t)rect->bottom - rect->top;
  frame->baseWidth = frame->width = w > 0 ? (int32_t)(w < INT32_MAX ? w : INT32_MAX) : 1;
  frame->baseHeight = frame->height = h > 0 ? (int32_t)(h < INT32_MAX ? h : INT32_MAX) : 1;
}

void FrameTransformPoint(const ObjFrame *f, int32_t *px, int32_t *py, double sine, double cosine) {
  double x = (double)*px - f->centerX, y = (double)*py - f->centerY;
  if (f->skew && f->baseHeight) x += Trunc(y * f->skew / f->baseHeight);
  if (f->width != f->baseWidth && f->baseWidth) x = Trunc(x * f->width / f->baseWidth);
  if (f->height != f->baseHeight && f->baseHeight) y = Trunc(y * f->height / f->baseHeight);
  if (f->rotation) {
    double x0 = x, y0 = y;
    x = Trunc(x0 * cosine + y0 * sine);
    y = Trunc(y0 * cosine - x0 * sine);
  }
  *px = Trunc(x + f->offsetX + f->centerX);
  *py = Trunc(y + f->offsetY + f->centerY);
}

void FrameInverseTransformPoint(const ObjFrame *f, int32_t *px, int32_t *py, double sine, double cosine) {
  double x = (double)*px - ((double)f->offsetX + f->centerX), y = (double)*py - f->offsetY - f->centerY;
  if (f->rotation) {
    double x0 = x, y0 = y;
    y = Trunc(y0 * cosine + x0 * sine);
    x = Trunc(x0 * cosine - y0 * sine);
  }
  // A zero size flattened the body onto the centre: map back to the centre.
  if (f->width != f->baseWidth && f->baseWidth) x = f->width ? Trunc(x * f->baseWidth / f->width) : 0;
  if (f->height != f->baseHeight && f->baseHeight) y = f->height ? Trunc(y * f->baseHeight / f->height) : 0;
  if (f->skew && f->baseHeight) x += Trunc(y * -(double)f->skew / f->baseHeight);
  *px = Trunc(x + f->centerX);
  *py = Trunc(y + f->centerY);
}

void ComposeFrames(ObjFrame *out, const ObjFrame *outer, const ObjFrame *inner) {
  double outerSin, outerCos;
  FrameSinCos(outer, &outerSin, &outerCos);
  const ObjFrame f = *inner;  // out may be inner or outer
  int32_t px = Trunc((double)f.centerX + f.offsetX), py = Trunc((double)f.centerY + f.offsetY);
  FrameTransformPoint(outer, &px, &py, outerSin, outerCos);
  if (outer->width == outer->baseWidth && outer->height == outer->baseHeight && outer->skew == 0) {
    // Only rotation and translation: exact.
    int32_t rotation = outer->rotation;
    *out = f;
    out->offsetX = Trunc((double)px - f.centerX);
    out->offsetY = Trunc((double)py - f.centerY);
    out->rotation = Trunc((double)f.rotation + rotation);
    return;
  }
  double innerSin, innerCos;
  FrameSinCos(&f, &innerSin, &innerCos);
  int32_t hw = f.baseWidth >> 1, hh = f.baseHeight >> 1;
  int32_t x[3] = {f.centerX - hw, f.centerX + hw, f.centerX - hw};
  int32_t y[3] = {f.centerY - hh, f.centerY - hh, f.centerY + hh};
  for (int i = 0; i < 3; i++) {
    FrameTransformPoint(&f, &x[i], &y[i], innerSin, innerCos);
    FrameTransformPoint(outer, &x[i], &y[i], outerSin, outerCos);
  }
  int32_t rotation;
  if (y[0] == y[1]) {
    rotation = (int32_t)(((int64_t)f.rotation + outer->rotation) % 3600);
  } else {
    // The top edge's tilt in whole degrees, from the slope alone (a vertical
    // edge, which has no finite slope, is a right angle).
    double dx = (double)x[1] - x[0], dy = (double)y[1] - y[0];
    int32_t degrees = dx != 0.0 ? Trunc(atan(dy / dx) * 57.29578) : (dy > 0 ? 90 : -90);
    int32_t a = degrees * 10;
    double sine = 0.0, cosine = 1.0;
    AngleSinCos(a, &sine, &cosine);
    for (int i = 1; i < 3; i++) {
      x[i] = Trunc((double)x[i] - x[0]);
      y[i] = Trunc((double)y[i] - y[0]);
      FrameRotatePoint(a, &x[i], &y[i], sine, cosine);
    }
    x[0] = y[0] = 0;
    rotation = -a;
  }
  *out = {};
  out->centerX = f.centerX;
  out->centerY = f.centerY;
  out->offsetX = Trunc((double)px - f.centerX);
  out->offsetY = Trunc((double)py - f.centerY);
  out->rotation = rotation;
  out->baseWidth = f.baseWidth;
  out->baseHeight = f.baseHeight;
  out->width = Trunc((double)x[1] - x[0]);
  out->height = Trunc((double)y[2] - y[0]);
  // A member flattened to no width has no defined shear: none.
  out->skew = out->width ? Trunc(((double)x[2] - x[0]) * f.baseWidth / out->width) : 0;
}
