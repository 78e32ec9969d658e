#include "objects/tools/pasteframe.h"
#include "paint/paste/quad.h"
#include "paint/paste/size.h"
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t Round(double v) { return (int32_t)std::floor(v + 0.5); }

// Object units per image pixel.
double Units(int32_t docScale) { return docScale / 4096.0; }

// The percentage of a source size that a frame size (object units) shows:
// the one held when the frame keeps the size it gave (a move, a turn or a
// mirror leaves it as typed), else in thousandths of a percent.
double Scale(double held, int32_t frameSize, int32_t source, double units) {
  if (source < 1) return held;
  const double magnitude = std::fabs(held ? held : 100.0);
  if (Round(source * units * magnitude / 100.0) == std::abs(frameSize)) return frameSize < 0 ? -magnitude : magnitude;
  return std::floor(frameSize / (source * units) * 100000.0 + 0.5) / 1000.0;
}

}  // namespace

void PasteFrameSize(const PasteFrame *p, int32_t size[2]) {
  PasteSizeAtScales(size, p->scaleX, p->scaleY, p->width, p->height);
}

void PasteFrameToObjFrame(const PasteFrame *p, int32_t docScale, int32_t imageHeight, ObjFrame *out) {
  const double u = Units(docScale);
  int32_t size[2], corners[4][2];
  PasteFrameSize(p, size);
  PasteCorners(size[0], size[1], p->angle, p->skew, p->x, p->y, corners);
  const QuadBox b = QuadBounds(corners);
  // The box's centre, on pixel edges: the corners are pixel centres.
  const double cx = (b.left + b.right + 1) / 2.0, cy = (b.top + b.bottom + 1) / 2.0;
  const PixelRect body = {-OBJ_RECTBODY, -OBJ_RECTBODY, OBJ_RECTBODY, OBJ_RECTBODY};
  FrameFromRect(out, &body);
  const double w = p->width * u * PasteScale(p->scaleX) / 100.0;
  const double h = p->height * u * PasteScale(p->scaleY) / 100.0;
  out->width = Round(w) ? Round(w) : 1, out->height = Round(h) ? Round(h) : 1;
  out->rotation = PasteAngle(p->angle);
  // The paste leans its sides right going down; the frame's skew moves
  // points above the centre right (y up), in base units before scaling.
  const double lean = p->skew ? std::tan(p->skew * kPi / 1800.0) : 0.0;
  out->skew = Round(-lean * out->baseWidth * out->height / out->width);
  out->offsetX = Round(cx * u) - out->centerX;
  out->offsetY = Round((imageHeight - cy) * u) - out->centerY;
}

void ObjFrameToPasteFrame(const ObjFrame *f, int32_t docScale, int32_t imageHeight, PasteFrame *p) {
  const double u = Units(docScale);
  p->scaleX = Scale(p->scaleX, f->width, p->width, u);
  p->scaleY = Scale(p->scaleY, f->height, p->height, u);
  p->angle = PasteAngle(f->rotation);
  p->skew = f->skew && f->height && f->baseWidth
                ? Round(std::atan(-(double)f->skew * f->width / ((double)f->baseWidth * f->height)) * 1800.0 / kPi)
                : 0;
  int32_t size[2], corners[4][2];
  PasteFrameSize(p, size);
  PasteCorners(size[0], size[1], p->angle, p->skew, 0, 0, corners);
  const QuadBox b = QuadBounds(corners);
  const double cx = ((double)f->centerX + f->offsetX) / u, cy = imageHeight - ((double)f->centerY + f->offsetY) / u;
  p->x = Round(cx - (b.right + 1) / 2.0), p->y = Round(cy - (b.bottom + 1) / 2.0);
  PasteCorners(size[0], size[1], p->angle, p->skew, p->x, p->y, p->corners);
}
