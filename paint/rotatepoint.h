// Turning a point about a centre, for frames, motion blur and mosaic tiles.
// Portable; header only.
#pragma once
#include <cmath>

// (x, y) turned by angle radians about (cx, cy): counter-clockwise for a
// positive angle when y grows upward.
inline void RotatePointAbout(double *x, double *y, double angle, double cx, double cy) {
  const double dx = *x - cx, dy = *y - cy, c = cos(angle), s = sin(angle);
  *x = dx * c - dy * s + cx;
  *y = dx * s + dy * c + cy;
}
