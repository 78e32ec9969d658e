// Motion blur as a row kernel: every pixel averaged (or stacked as a double
// exposure) with samples along a path: a straight line at an angle, a line
// toward or away from a centre, or an arc around it. Portable: no windows.h,
// no globals; a work record belongs to one thread (a band or a preview).
// Row 0 is the bottom row, as image memory counts them; directions are as
// the picture shows them (angle 90 right, 0 down; Spin Right clockwise).
#pragma once
#include "core/util/pixels.h"
#include "effects/shape/kernels.h"
#include <cstdint>
#include <vector>

enum : int32_t {
  MOTION_LINEAR = 0,
  MOTION_RADIALIN = 1,
  MOTION_RADIALOUT = 2,
  MOTION_ZOOMIN = 3,
  MOTION_ZOOMOUT = 4,
  MOTION_SPINRIGHT = 5,
  MOTION_SPINLEFT = 6,
};

struct MotionWork {
  int32_t type = MOTION_LINEAR, d = 1;
  int32_t dx = 0, dy = 0;        // Linear: the path's far end from the pixel, in image rows
  int32_t below = 0, above = 0;  // the ring's rows: y - below .. y + above
  bool doubleExpose = false, masked = false;
  std::vector<int32_t> weight;    // d + 1 weights, the pixel's own first
  std::vector<uint8_t> exposure;  // 256 entries: a byte's share in a double exposure
  int32_t pixelBytes = 0, span = 0;
  std::vector<std::vector<uint8_t>> ring;  // rows of span pixels, the slot of row r at r mod size
  std::vector<uint8_t> keep, base;         // masked mode: row y as read, and the blur laid on it
  std::vector<int64_t> sums;               // one pixel's byte sums
  PixelRect bounds{0, 0, -1, -1};          // the rows and columns samples may come from
  // The centre the first row takes when given (the image's punch point),
  // else the middle of the bounds.
  bool centreGiven = false;
  int32_t givenX = 0, givenY = 0;
  // Set by the first row: the centre, its reach R and the spin step.
  int32_t centreX = 0, centreY = 0, radius = 1;
  double stepCos = 1, stepSin = 0;
  int32_t nextRow = 0;
  bool first = true;
};

// distance 1..9999, angle in degrees, type MOTION_*, accel 1..999 percent,
// intensity 0..100 percent; rows of n pixels. 0 or ZE_NOMEM (the ring's size
// is reckoned in 64 bits and refused beyond what a run may take).
int MotionWorkSetup(MotionWork &w, int distance, int angle, int type, int accel, int intensity, bool doubleExpose,
                    bool masked, int n, int pixelBytes);
// Output pixels x0..x1 (the record's span) of row y into out; samples come
// only from columns x0..x1 and from w.bounds. Rows follow one by one after a
// first row, which sets the centre: the given one, else the middle of w.bounds. A pixel no sample reaches
// keeps row y's pixel. 0 or the fetch's code.
int MotionComputeRow(MotionWork &w, int y, int x0, int x1, uint8_t *out, ShapeFetchProc fetch, void *context);
