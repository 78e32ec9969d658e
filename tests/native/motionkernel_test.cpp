// Motion blur against references written over pictures held top row first,
// as the picture shows them (the kernel's rows count from the bottom); the
// paths' directions pinned with single lit pixels; runs split into bands
// equal to one run; hostile sizes refused.
#include "effects/shape/motion.h"
#include "core/runtime/results.h"
#include "tests/support/samebytes.h"
#include "tests/support/motionref.h"
#include "tests/native/toppic.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// Top row first.
Pic Random(int w, int h, int pb, uint32_t seed) {
  Pic p = NoisePic(w, h, pb, seed);
  for (size_t i = 0; i < p.px.size() / pb; i++) {  // opaque and clear runs besides the partial ones
    const int kind = (int)((i / 3) % 4);
    if (kind == 0) p.px[i * pb + pb - 1] = 0;
    if (kind == 1) p.px[i * pb + pb - 1] = 255;
  }
  return p;
}

// The kernel's row y is the picture's row h - 1 - y.
int Fetch(void *context, uint8_t *dest, int x0, int x1, int y, int reach) {
  const Pic &p = *(const Pic *)context;
  EXPECT_EQ(reach, 0);
  EXPECT_TRUE(y >= 0 && y < p.h) << "row " << y << " lies outside the picture";
  memcpy(dest, p.at(x0, p.h - 1 - y), (size_t)(x1 - x0 + 1) * p.pb);
  return ZE_OK;
}

struct Settings {
  int distance, angle, type, accel, intensity;
  bool doubleExpose, masked;
};

// The whole picture through the kernel, a fresh work record every bandRows
// rows (0: one run); the result top row first.
// centre, when given, is the image's punch point: x, and y as the picture
// shows it (top row 0).
Pic Blur(const Pic &p, const Settings &s, int bandRows = 0, const int *centre = nullptr) {
  Pic out = p;
  MotionWork w;
  for (int y = 0; y < p.h; y++) {
    if (y == 0 || (bandRows && y % bandRows == 0)) {
      EXPECT_EQ(
          MotionWorkSetup(w, s.distance, s.angle, s.type, s.accel, s.intensity, s.doubleExpose, s.masked, p.w, p.pb),
          ZE_OK);
      w.bounds = PixelRect{0, 0, p.w - 1, p.h - 1};
      if (centre) w.centreGiven = true, w.givenX = centre[0], w.givenY = p.h - 1 - centre[1];
    }
    EXPECT_EQ(MotionComputeRow(w, y, 0, p.w - 1, out.at(0, p.h - 1 - y), Fetch, (void *)&p), ZE_OK);
  }
  return out;
}

Pic LinearReference(const Pic &p, const Settings &s, int ux, int uy, int steps) {
  return Pic{p.w, p.h, p.pb,
             motionref::Blur(p.px, p.w, p.h, p.pb,
                             motionref::Linear{s.distance, s.accel, s.intensity, s.doubleExpose, ux, uy, steps})};
}

void ExpectSame(const Pic &got, const Pic &want, const std::string &what) {
  ExpectSameBytes(got.px, want.px, want.w, want.pb, what);
}

}  // namespace

// Angle 90 takes the pixels to the right, 0 those below, 180 above, 270 to
// the left, 45 down and right; far samples weigh less or more by the
// acceleration; a double exposure stacks them; four- and five-byte pixels.
// Split into bands, the same bytes.
TEST(MotionKernel, LinearEqualsReferenceAsThePictureShowsIt) {
  const struct {
    Settings s;
    int ux, uy, steps, pb;
  } cases[] = {
      {{4, 90, MOTION_LINEAR, 100, 100, false, false}, 1, 0, 4, 4},
      {{3, 0, MOTION_LINEAR, 1, 100, false, false}, 0, 1, 3, 4},
      {{5, 180, MOTION_LINEAR, 300, 100, false, false}, 0, -1, 5, 5},
      {{6, 270, MOTION_LINEAR, 40, 100, false, false}, -1, 0, 6, 4},
      {{3, 45, MOTION_LINEAR, 100, 100, false, false}, 1, 1, 2, 4},  // trunc(3 sin 45) = 2
      {{4, 90, MOTION_LINEAR, 50, 60, true, false}, 1, 0, 4, 4},
      {{30, 0, MOTION_LINEAR, 1, 100, false, false}, 0, 1, 30, 4},  // longer than the picture
  };
  const Pic in4 = Random(19, 13, 4, 1), in5 = Random(19, 13, 5, 2);
  for (const auto &c : cases) {
    const Pic &in = c.pb == 4 ? in4 : in5;
    const std::string what = "angle " + std::to_string(c.s.angle) + " d " + std::to_string(c.s.distance);
    const Pic got = Blur(in, c.s);
    ExpectSame(got, LinearReference(in, c.s, c.ux, c.uy, c.steps), what);
    ExpectSame(Blur(in, c.s, 4), got, what + " in bands");
  }
}

namespace {

// A black opaque picture with one white pixel at (lx, ly); which pixels the
// blur lights.
Pic Dot(int w, int h, int lx, int ly) {
  Pic p{w, h, 4, std::vector<uint8_t>((size_t)w * h * 4, 0)};
  for (size_t i = 3; i < p.px.size(); i += 4) p.px[i] = 255;
  memset(p.at(lx, ly), 255, 3);
  return p;
}
bool Lit(const Pic &p, int x, int s) { return p.at(x, s)[0] > 0; }

}  // namespace

// Radial and Zoom In sample away from the centre, Out toward it; zoom paths
// are short near the centre; Spin Right turns clockwise as the picture shows
// it. The picture is 41 x 41: its centre (20, 20), R = 28.
TEST(MotionKernel, PathsRunTheWayThePictureShowsThem) {
  const Pic dot = Dot(41, 41, 30, 20);  // ten right of the centre
  auto run = [&](int type, int d) { return Blur(dot, Settings{d, 0, type, 100, 100, false, false}); };
  const Pic radialIn = run(MOTION_RADIALIN, 4), radialOut = run(MOTION_RADIALOUT, 4);
  EXPECT_TRUE(Lit(radialIn, 27, 20) && Lit(radialIn, 26, 20));  // nearer the centre: sees the dot beyond it
  EXPECT_FALSE(Lit(radialIn, 31, 20) || Lit(radialIn, 25, 20));
  EXPECT_TRUE(Lit(radialOut, 33, 20) && Lit(radialOut, 34, 20));  // further out: looks back to it
  EXPECT_FALSE(Lit(radialOut, 29, 20) || Lit(radialOut, 35, 20));
  // Zoom with d = R = 28: a path is as long as its pixel is far from the centre.
  const Pic zoom = run(MOTION_ZOOMIN, 28);
  const Pic zoomNear = Blur(Dot(41, 41, 22, 20), Settings{28, 0, MOTION_ZOOMIN, 100, 100, false, false});
  EXPECT_FALSE(Lit(zoom, 21, 20));      // 1 from the centre: 1 long
  EXPECT_FALSE(Lit(zoom, 24, 20));      // 4 long: short of the dot
  EXPECT_TRUE(Lit(zoom, 25, 20));       // 5 long: reaches it
  EXPECT_FALSE(Lit(zoomNear, 20, 20));  // the centre's own path has no length
  EXPECT_TRUE(Lit(zoomNear, 21, 20));
  // Spin: above the dot (as shown) turns clockwise down onto it.
  const Pic right = run(MOTION_SPINRIGHT, 12), left = run(MOTION_SPINLEFT, 12);
  bool rightAbove = false, rightBelow = false, leftAbove = false, leftBelow = false;
  for (int s = 16; s <= 19; s++) rightAbove |= Lit(right, 30, s), leftAbove |= Lit(left, 30, s);
  for (int s = 21; s <= 24; s++) rightBelow |= Lit(right, 30, s), leftBelow |= Lit(left, 30, s);
  EXPECT_TRUE(rightAbove && !rightBelow);
  EXPECT_TRUE(leftBelow && !leftAbove);
}

// Centred at a given point (the punch point) instead of the picture's
// middle: the paths run toward and away from that point, across and down the
// picture as it shows them.
TEST(MotionKernel, AGivenCentreTakesThePlaceOfTheMiddle) {
  const Settings radialIn{4, 0, MOTION_RADIALIN, 100, 100, false, false};
  const int left[2] = {10, 20};  // the dot ten right of it
  const Pic across = Blur(Dot(41, 41, 20, 20), radialIn, 0, left);
  EXPECT_TRUE(Lit(across, 17, 20) && Lit(across, 16, 20));
  EXPECT_FALSE(Lit(across, 21, 20) || Lit(across, 15, 20));
  const int below[2] = {20, 30};  // the dot ten above it as shown
  const Pic down = Blur(Dot(41, 41, 20, 20), radialIn, 0, below);
  EXPECT_TRUE(Lit(down, 20, 23) && Lit(down, 20, 24));
  EXPECT_FALSE(Lit(down, 20, 19) || Lit(down, 20, 25) || Lit(down, 17, 20));
  // Bands set the same centre again.
  const Pic in = Random(23, 17, 4, 5);
  const int corner[2] = {3, 14};
  for (int type = MOTION_RADIALIN; type <= MOTION_SPINLEFT; type++) {
    const Settings s{5, 0, type, 100, 100, false, false};
    ExpectSame(Blur(in, s, 4, corner), Blur(in, s, 0, corner), "type " + std::to_string(type) + " in bands");
  }
}

// A pixel no sample reaches keeps its own bytes (the output buffer is not
// read); a one-pixel picture (R would be 0) keeps its colour on every path; the masked
// mode leaves opaque pixels as they were; a blurred band equals one run for
// every path.
TEST(MotionKernel, EdgesOfThePaths) {
  // On a 60 x 4 picture (centre 29, 1; R = 29) every spin sample of the
  // far right column's bottom pixel (Spin Right) or top pixel (Spin Left) turns off it.
  const Pic wide = Random(60, 4, 4, 9);
  for (const int type : {MOTION_SPINRIGHT, MOTION_SPINLEFT}) {
    MotionWork w;
    ASSERT_EQ(MotionWorkSetup(w, 10, 0, type, 100, 100, false, false, wide.w, 4), ZE_OK);
    w.bounds = PixelRect{0, 0, wide.w - 1, wide.h - 1};
    Pic out = wide;
    memset(out.px.data(), 0xEE, out.px.size());
    for (int y = 0; y < wide.h; y++)
      ASSERT_EQ(MotionComputeRow(w, y, 0, wide.w - 1, out.at(0, wide.h - 1 - y), Fetch, (void *)&wide), ZE_OK);
    const int s = type == MOTION_SPINRIGHT ? 3 : 0;
    EXPECT_EQ(memcmp(out.at(59, s), wide.at(59, s), 3), 0) << type;
  }
  const Pic one = Random(1, 1, 4, 3);
  for (int type = MOTION_RADIALIN; type <= MOTION_SPINLEFT; type++)
    EXPECT_EQ(memcmp(Blur(one, Settings{5, 0, type, 100, 100, false, false}).px.data(), one.px.data(), 3), 0) << type;
  const Pic in = Random(23, 17, 4, 9);
  const Pic masked = Blur(in, Settings{3, 90, MOTION_LINEAR, 100, 100, false, true});
  int changed = 0;
  for (int s = 0; s < in.h; s++)
    for (int x = 0; x < in.w; x++) {
      if (in.at(x, s)[3] == 255) EXPECT_EQ(memcmp(masked.at(x, s), in.at(x, s), 4), 0) << x << "," << s;
      if (in.at(x, s)[3] == 0) changed += memcmp(masked.at(x, s), in.at(x, s), 4) != 0;
    }
  EXPECT_GT(changed, 0);
  for (int type = MOTION_LINEAR; type <= MOTION_SPINLEFT; type++)
    for (const bool twice : {false, true}) {
      const Settings s{6, 30, type, 70, 80, twice, type == MOTION_ZOOMOUT};
      ExpectSame(Blur(in, s, 5), Blur(in, s), "type " + std::to_string(type) + " in bands");
    }
}

// Distances from the settings beyond what a run may hold are refused, the
// ring reckoned in 64 bits; a distance of 0 is taken as 1.
TEST(MotionKernel, HostileSizes) {
  MotionWork w;
  EXPECT_EQ(MotionWorkSetup(w, 9999, 0, MOTION_SPINLEFT, 100, 100, false, false, 200000, 5), ZE_NOMEM);
  EXPECT_EQ(MotionWorkSetup(w, 9999, 45, MOTION_LINEAR, 100, 100, false, false, 1 << 30, 4), ZE_NOMEM);
  const Pic in = Random(9, 7, 4, 4);
  ExpectSame(Blur(in, Settings{0, 90, MOTION_LINEAR, 1, 100, false, false}),
             LinearReference(in, Settings{1, 90, MOTION_LINEAR, 1, 100, false, false}, 1, 0, 1), "distance 0");
}
