// Punch and register's geometry: where a registration point of a linked
// image or of a paste frame lies, and where the frame goes so that the point
// lands on the target's punch point. Portable: no windows.h.
//
// Points count x from the left and y up from the bottom row (image pixels),
// as the punch point does.
#pragma once
#include "paint/paintrecs.h"
#include <cstdint>

// A frame placed over a target: its base size (the source's), the size it is
// shown at, its rotation and skew (tenths of a degree), and its offset, the
// bottom-left corner of the bounds of its turned corners in target pixels.
struct PunchFrame {
  double baseWidth, baseHeight;
  double width, height;
  int32_t rotation, skew;
  int32_t offsetX, offsetY;
  // The punch point of the image the frame shows, when it shows one.
  int32_t imagePunch[2];
  int32_t fromImage;
};

struct PunchBounds {
  double left, bottom, right, top;
};

// x grows by k * y / height, k = skew * width * 0.001 truncated; nothing
// when skew, k or height is 0.
void SkewPoint(double point[2], const double size[2], int32_t skew);
// The bounds of the frame's corners (0, 0) .. size after SkewPoint and a turn
// by rotation tenths of a degree (clockwise) about the frame's centre.
PunchBounds FrameCornerBounds(const double size[2], int32_t skew, int32_t rotation);
// The point of a w x h image that registers at the options' source and
// corner: its punch point, its centre (halved as integers) or a corner.
void PunchImagePoint(int32_t width, int32_t height, const int32_t punch[2], int32_t source, int32_t corner,
                     int32_t out[2]);
// Moves frame->offset so that the registration point the options name (the
// frame's centre, a corner, or the shown image's punch point) lies on
// targetPunch.
void PunchFramePlacement(const int32_t targetPunch[2], const PunchParams &options, PunchFrame *frame);
