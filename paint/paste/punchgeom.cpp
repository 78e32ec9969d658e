// Punch and register's geometry (see punch.h).
#include "paint/paste/punch.h"
#include "paint/rotatepoint.h"
#include <algorithm>
#include <cmath>

namespace {

// A frame's rotation of r tenths of a degree as the angle RotatePointAbout
// takes: frames turn clockwise.
double FrameAngle(int32_t rotation) { return 6.2831854 - rotation * 0.1 * 0.01745329; }

// Corners are pixel positions with y up, hence the - 1: the upper right of 100 x 50 is (99, 49).
// An unknown corner value falls to the lower left.
void CornerPoint(double w, double h, int32_t corner, double out[2]) {
  switch (corner) {
    case PUNCH_UPPERLEFT: out[0] = 0, out[1] = h - 1; break;
    case PUNCH_UPPERRIGHT: out[0] = w - 1, out[1] = h - 1; break;
    case PUNCH_LOWERRIGHT: out[0] = w - 1, out[1] = 0; break;
    default: out[0] = 0, out[1] = 0; break;
  }
}

}  // namespace

void SkewPoint(double point[2], const double size[2], int32_t skew) {
  if (!skew || size[1] == 0) return;
  // Skew 100 on width 205 gives 20.5, cut to 20: the top edge moves by 20, half height by 10, the
  // bottom not at all.
  const int64_t k = (int64_t)(skew * size[0] * 0.001);
  if (!k) return;
  point[0] += (double)k * point[1] / size[1];
}

PunchBounds FrameCornerBounds(const double size[2], int32_t skew, int32_t rotation) {
  const double corners[4][2] = {{0, 0}, {size[0], 0}, {size[0], size[1]}, {0, size[1]}};
  PunchBounds b{};
  for (int i = 0; i < 4; i++) {
    double p[2] = {corners[i][0], corners[i][1]};
    SkewPoint(p, size, skew);
    if (rotation) RotatePointAbout(&p[0], &p[1], FrameAngle(rotation), size[0] * 0.5, size[1] * 0.5);
    // The first corner seeds all four bounds, as the zeroed b could lie outside the turned frame.
    if (i == 0 || p[0] < b.left) b.left = p[0];
    if (i == 0 || p[0] > b.right) b.right = p[0];
    if (i == 0 || p[1] < b.bottom) b.bottom = p[1];
    if (i == 0 || p[1] > b.top) b.top = p[1];
  }
  return b;
}

void PunchImagePoint(int32_t width, int32_t height, const int32_t punch[2], int32_t source, int32_t corner,
                     int32_t out[2]) {
  if (source == PUNCH_AT_CENTER) {
    // An odd size rounds down: 101 x 50 gives (50, 25).
    out[0] = width / 2, out[1] = height / 2;
  } else if (source == PUNCH_AT_CORNER) {
    double p[2];
    CornerPoint(width, height, corner, p);
    out[0] = (int32_t)p[0], out[1] = (int32_t)p[1];
  } else {
    out[0] = punch[0], out[1] = punch[1];
  }
}

void PunchFramePlacement(const int32_t targetPunch[2], const PunchParams &options, PunchFrame *frame) {
  // A paste that shows no image and registers at the punch point keeps (0, 0), its lower left.
  double p[2] = {0, 0};
  if (options.source == PUNCH_AT_CENTER)
    p[0] = frame->baseWidth * 0.5, p[1] = frame->baseHeight * 0.5;
  else if (options.source == PUNCH_AT_CORNER)
    CornerPoint(frame->baseWidth, frame->baseHeight, options.corner, p);
  else if (frame->fromImage)
    p[0] = frame->imagePunch[0], p[1] = frame->imagePunch[1];
  const double base[2] = {frame->baseWidth, frame->baseHeight}, size[2] = {frame->width, frame->height};
  // The point is in base pixels, so it is skewed by the base size and only then scaled to the
  // shown size.
  SkewPoint(p, base, frame->skew);
  if (base[0] > 0) p[0] *= size[0] / base[0];
  if (base[1] > 0) p[1] *= size[1] / base[1];
  // Turned about the same centre as in FrameCornerBounds, so that point and bounds can be
  // subtracted below.
  if (frame->rotation) RotatePointAbout(&p[0], &p[1], FrameAngle(frame->rotation), size[0] * 0.5, size[1] * 0.5);
  const PunchBounds b = FrameCornerBounds(size, frame->skew, frame->rotation);
  // Unturned at 100 x 50, point (99, 49) and target (200, 150) give offset (101, 101). X is
  // truncated after the bound is subtracted, y before.
  frame->offsetX = targetPunch[0] + (int32_t)(b.left - p[0]);
  frame->offsetY = targetPunch[1] - (int32_t)(std::trunc(p[1]) - b.bottom);
}
