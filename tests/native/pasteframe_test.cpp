// The floating paste's record and the frame of its proxy rectangle: a
// record taken into the frame and back is the same record; the frame's
// corners lie on the corner pixels the paste writes, turned, skewed and
// mirrored; a frame moved by whole pixels moves the paste by them.
#include "core/util/docunits.h"
#include "objects/tools/select.h"
#include "objects/tools/pasteframe.h"
#include "paint/paste/quad.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {

struct Case {
  int32_t imageW, imageH;
  int32_t sw, sh;
  double scaleX, scaleY;
  int32_t angle, skew, x, y;
};

const Case kCases[] = {
    {201, 151, 40, 40, 100, 100, 0, 0, 60, 40},          {201, 151, 40, 30, 125, 125, 900, 0, 80, 40},
    {201, 151, 41, 27, -100, 100, 0, 0, -5, 17},         {201, 151, 33, 20, 100, -150, 2700, 0, 10, 100},
    {4000, 3000, 640, 480, 37.5, 80, 300, 0, 1200, 900}, {601, 401, 120, 90, 100, 100, 0, 150, 200, 100},
    {601, 401, 120, 90, -75, 120, 450, -200, 300, 50},   {301, 301, 64, 64, 200, 200, 1800, 0, 20, 30},
};

PasteFrame Record(const Case &c) {
  PasteFrame p{};
  p.width = c.sw, p.height = c.sh;
  p.scaleX = c.scaleX, p.scaleY = c.scaleY;
  p.angle = c.angle, p.skew = c.skew, p.x = c.x, p.y = c.y;
  return p;
}

TEST(PasteFrame, RecordThroughTheFrameAndBackIsUnchanged) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " at " << c.angle << " skew " << c.skew);
    const int32_t scale = DocScaleOf(c.imageW, c.imageH);
    const PasteFrame p = Record(c);
    ObjFrame f;
    PasteFrameToObjFrame(&p, scale, c.imageH, &f);
    PasteFrame back = p;
    ObjFrameToPasteFrame(&f, scale, c.imageH, &back);
    EXPECT_EQ(back.x, c.x);
    EXPECT_EQ(back.y, c.y);
    EXPECT_EQ(back.angle, c.angle < 0 ? c.angle + 3600 : c.angle);
    EXPECT_NEAR(back.skew, c.skew, 1);
    EXPECT_EQ(back.scaleX, c.scaleX);
    EXPECT_EQ(back.scaleY, c.scaleY);
    int32_t size[2], corners[4][2];
    PasteFrameSize(&p, size);
    PasteCorners(size[0], size[1], back.angle, back.skew, back.x, back.y, corners);
    EXPECT_EQ(memcmp(corners, back.corners, sizeof corners), 0);
  }
}

// Where the user sees the frame is where the paste lands: each corner
// pixel's centre lies within a pixel of a corner of the frame (the frame
// runs round the pixels' outer edges).
TEST(PasteFrame, FrameCornersLieOnThePastesCornerPixels) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " at " << c.angle << " skew " << c.skew);
    const int32_t scale = DocScaleOf(c.imageW, c.imageH);
    const double units = scale / 4096.0;
    const PasteFrame p = Record(c);
    ObjFrame f;
    PasteFrameToObjFrame(&p, scale, c.imageH, &f);
    SelectionFrame s{};
    const PixelRect body = {-OBJ_RECTBODY, -OBJ_RECTBODY, OBJ_RECTBODY, OBJ_RECTBODY};
    ObjFrameSetUp(&s, body, f);
    int32_t size[2], corners[4][2];
    PasteFrameSize(&p, size);
    PasteCorners(size[0], size[1], c.angle, c.skew, c.x, c.y, corners);
    for (const auto &q : corners) {
      double nearest = 1e9;
      for (const ObjPoint &k : s.corners) {
        const double dx = k.x / units - (q[0] + 0.5), dy = (c.imageH - k.y / units) - (q[1] + 0.5);
        nearest = std::min(nearest, std::hypot(dx, dy));
      }
      EXPECT_LT(nearest, 1.5) << "corner pixel " << q[0] << "," << q[1];
    }
  }
}

TEST(PasteFrame, AMoveByWholePixelsMovesThePasteByThem) {
  const Case &c = kCases[1];
  const int32_t scale = DocScaleOf(c.imageW, c.imageH);
  const PasteFrame p = Record(c);
  ObjFrame f;
  PasteFrameToObjFrame(&p, scale, c.imageH, &f);
  // 20 pixels right and 10 down (object y runs up), as the pointer gives them.
  f.offsetX += ImageToDocUnits(100, scale) - ImageToDocUnits(80, scale);
  f.offsetY -= ImageToDocUnits(60, scale) - ImageToDocUnits(50, scale);
  PasteFrame moved = p;
  ObjFrameToPasteFrame(&f, scale, c.imageH, &moved);
  EXPECT_EQ(moved.x, c.x + 20);
  EXPECT_EQ(moved.y, c.y + 10);
  EXPECT_EQ(moved.scaleX, c.scaleX);
  EXPECT_EQ(moved.angle, c.angle);
}

}  // namespace
