// The arithmetic of resize and rotate's settings.
#include "geometry/resize/resizecalc.h"
#include "paint/paste/quad.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

// Keeps the size, scales, inches, resolution and canvas of one ResizeRotateSettings in step,
// deriving some fields in place from others. SizeFromScale refreshes the inches itself; after
// ScaleFromSize or KeepProportion the caller does so with InchesFromSize. The canvas comes last,
// because UpdateCanvas reads the size, angle and borders, and CenterBorders reads the box it left.
void SizeFromScale(ResizeRotateSettings *s, int which) {
  auto size = [](double scale, int32_t source) {
    const int32_t v = (int32_t)std::trunc(std::fabs(scale) * 0.01 * source + 0.5);
    return std::max<int32_t>(v, 1);
  };
  if (which & 1) s->width = size(s->scaleX, s->sourceWidth);
  if (which & 2) s->height = size(s->scaleY, s->sourceHeight);
  InchesFromSize(s);
}

void ScaleFromSize(ResizeRotateSettings *s, int which) {
  auto scale = [](int32_t size, int32_t source, double was) {
    const double v = std::abs(size) * 100.0 / source;
    // The size carries no mirroring, so the old scale supplies the sign: 50 of 200 pixels is 25,
    // or -25 if it was negative.
    return was < 0 ? -v : v;
  };
  if ((which & 1) && s->sourceWidth > 0) s->scaleX = scale(s->width, s->sourceWidth, s->scaleX);
  if ((which & 2) && s->sourceHeight > 0) s->scaleY = scale(s->height, s->sourceHeight, s->scaleY);
}

void InchesFromSize(ResizeRotateSettings *s) {
  const double dpi = s->dpi > 0 ? s->dpi : 1;
  s->widthInches = s->width / dpi, s->heightInches = s->height / dpi;
}

void DPIFromInches(ResizeRotateSettings *s, int which) {
  const double inches = which == 2 ? s->heightInches : s->widthInches;
  const int32_t pixels = which == 2 ? s->height : s->width;
  // Without a positive length there is nothing to divide by, so the resolution stays as it was.
  if (inches <= 0) return;
  s->dpi = std::max<int32_t>(1, (int32_t)std::trunc(pixels / inches + 0.5));
}

void KeepProportion(ResizeRotateSettings *s, int which) {
  const int64_t p = s->proportion > 0 ? s->proportion : 100, sw = s->sourceWidth, sh = s->sourceHeight;
  if (sw < 1 || sh < 1) return;
  auto signed1 = [](int64_t v, int32_t was) {
    const int32_t m = (int32_t)std::max<int64_t>(v, 1);
    return was < 0 ? -m : m;
  };
  if (which == 1) {
    const int64_t w = std::abs(s->width);
    // Adding half the divisor rounds to nearest in 64-bit integers. Width 200 of a 400 x 300
    // source gives 150 at proportion 100 and 75 at 200.
    s->height = signed1((w * sh * 100 + (sw * p) / 2) / (sw * p), s->height);
  } else {
    const int64_t h = std::abs(s->height);
    s->width = signed1((h * sw * p + (sh * 100) / 2) / (sh * 100), s->width);
  }
}

void UpdateCanvas(ResizeRotateSettings *s) {
  QuadBox b;
  int32_t c[4][2];
  CalcTransformedCorners(std::max(std::abs(s->width), 1), std::max(std::abs(s->height), 1), s->angle, 1, 1, 0, 0, &b,
                         c);
  for (int i = 0; i < 4; i++) s->corners[i][0] = c[i][0], s->corners[i][1] = c[i][1];
  s->box[0] = b.left, s->box[1] = b.top, s->box[2] = b.right, s->box[3] = b.bottom;
  // The box is inclusive on both sides, hence the extra pixel.
  s->canvasWidth = b.right - b.left + 1 + s->borders[0] + s->borders[1];
  s->canvasHeight = b.bottom - b.top + 1 + s->borders[2] + s->borders[3];
}

void CenterBorders(ResizeRotateSettings *s, int32_t canvasWidth, int32_t canvasHeight) {
  const int32_t bw = s->box[2] - s->box[0] + 1, bh = s->box[3] - s->box[1] + 1;
  // A canvas smaller than the box is raised to it, so borders never go negative.
  const int32_t dw = std::max(canvasWidth - bw, 0), dh = std::max(canvasHeight - bh, 0);
  // The odd pixel goes right: 5 spare become 2 and 3.
  s->borders[0] = dw / 2, s->borders[1] = dw - dw / 2;
  s->borders[2] = dh / 2, s->borders[3] = dh - dh / 2;
  s->canvasWidth = bw + dw, s->canvasHeight = bh + dh;
}

uint32_t CanvasKilobytes(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t blockSize) {
  if (width <= 0 || height <= 0 || blockSize <= 0) return 0;
  const int64_t rowBytes = (int64_t)width * std::max(bytesPerPixel, 1);
  const int64_t rows = std::max<int64_t>(1, blockSize / rowBytes);
  // Rounds up: 100 rows at 21 a block take 5 blocks.
  const int64_t blocks = (height + rows - 1) / rows;
  return (uint32_t)((blocks * blockSize + 1023) / 1024);
}

void ResetResizeRotate(ResizeRotateSettings *s, int32_t dpi) {
  s->scaleX = s->scaleY = 100.0;
  s->angle = 0, s->angleButton = RR_ANGLE_0;
  for (int32_t &b : s->borders) b = 0;
  s->units = RR_UNITS_PIXELS;
  s->dpi = dpi > 0 ? dpi : 300;
  s->flags &= ~(uint32_t)(RR_LOCKPROPORTION | RR_LOCKSIZE);
  // Needs the scales and resolution set above; the canvas then needs this size.
  SizeFromScale(s, 3);
  UpdateCanvas(s);
}
