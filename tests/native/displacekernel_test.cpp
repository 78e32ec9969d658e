// Displacement against a reference written over pictures held top row
// first, as the picture shows them (the kernel's rows count from the
// bottom): each edge rule, inverted and not, large percents; the map
// methods on RGB and CMYK pixels; anti-alias where its samples agree; runs
// split into bands equal to one run.
#include "effects/shape/displace.h"
#include "core/runtime/results.h"
#include "tests/support/samebytes.h"
#include "tests/support/displaceref.h"
#include "tests/native/toppic.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

int Fetch(void *context, uint8_t *dest, int x0, int x1, int y, int reach) {
  const Pic &p = *(const Pic *)context;
  EXPECT_EQ(reach, 0);
  EXPECT_TRUE(y >= 0 && y < p.h && x0 >= 0 && x1 < p.w) << x0 << ".." << x1 << " of row " << y;
  memcpy(dest, p.at(x0, p.h - 1 - y), (size_t)(x1 - x0 + 1) * p.pb);
  return ZE_OK;
}

struct Settings {
  int32_t percent[2], offset[2], method[2];
  int edges;
  bool invertX, invertY, antiAlias;
};

Pic Displace(const Pic &in, const Pic &map, const Settings &s, bool cmyk, int bandRows = 0) {
  Pic out = in;
  DisplaceWork w;
  const uint8_t canvas[8] = {11, 22, 33, 44, 55, 66, 77, 88};
  for (int y = 0; y < in.h; y++) {
    const bool first = y == 0 || (bandRows && y % bandRows == 0);
    if (first) {
      EXPECT_EQ(DisplaceWorkSetup(w, s.percent, s.offset, s.method, s.edges, s.invertX, s.invertY, s.antiAlias, cmyk,
                                  canvas, in.w, in.pb),
                ZE_OK);
      w.bounds = PixelRect{0, 0, in.w - 1, in.h - 1};
    }
    const uint8_t *next = y + 1 < in.h ? map.at(0, in.h - 2 - y) : nullptr;
    EXPECT_EQ(DisplaceComputeRow(w, y, 0, in.w - 1, map.at(0, in.h - 1 - y), next, out.at(0, in.h - 1 - y), Fetch,
                                 (void *)&in),
              ZE_OK);
  }
  return out;
}

// A map above the offset moves the sample left and up, as the picture shows it.
Pic Reference(const Pic &in, const Pic &map, const Settings &s) {
  Pic out = in;
  for (int sy = 0; sy < in.h; sy++)
    for (int x = 0; x < in.w; x++) {
      const uint8_t *m = map.at(x, sy);
      long long cx = x + (long long)s.percent[0] * (displaceref::MapValue(m, s.method[0]) - s.offset[0]) /
                             (s.invertX ? 100 : -100);
      long long cy = sy + (long long)s.percent[1] * (displaceref::MapValue(m, s.method[1]) - s.offset[1]) /
                              (s.invertY ? 100 : -100);
      uint8_t *o = out.at(x, sy);
      const bool off = cx < 0 || cx >= in.w || cy < 0 || cy >= in.h;
      if (off && s.edges == DISPLACE_CANVAS) {
        const uint8_t canvas[4] = {11, 22, 33, 0};
        memcpy(o, canvas, 4);
        continue;
      }
      if (s.edges == DISPLACE_WRAP) cx = ((cx % in.w) + in.w) % in.w, cy = ((cy % in.h) + in.h) % in.h;
      cx = std::clamp<long long>(cx, 0, in.w - 1), cy = std::clamp<long long>(cy, 0, in.h - 1);
      memcpy(o, in.at((int)cx, (int)cy), 4);
    }
  return out;
}

void ExpectSame(const Pic &got, const Pic &want, const std::string &what) {
  ExpectSameBytes(got.px, want.px, want.w, want.pb, what);
}

}  // namespace

TEST(DisplaceKernel, EqualsReferenceAsThePictureShowsIt) {
  const Pic in = NoisePic(17, 13, 4, 1), map = NoisePic(17, 13, 4, 2);
  const Settings cases[] = {
      {{100, 100}, {128, 128}, {0, 0}, DISPLACE_WRAP, false, false, false},
      {{7, 5}, {128, 100}, {1, 2}, DISPLACE_REPEAT, true, false, false},
      {{9, 11}, {0, 255}, {3, 4}, DISPLACE_CANVAS, false, true, false},
      {{4, 3}, {60, 200}, {5, 6}, DISPLACE_WRAP, true, true, false},
      {{9999, 9999}, {128, 128}, {7, 0}, DISPLACE_WRAP, false, false, false},  // many turns round
  };
  for (const Settings &s : cases) {
    const std::string what = "methods " + std::to_string(s.method[0]) + "," + std::to_string(s.method[1]) + " edges " +
                             std::to_string(s.edges);
    const Pic got = Displace(in, map, s, false);
    ExpectSame(got, Reference(in, map, s), what);
    ExpectSame(Displace(in, map, s, false, 4), got, what + " in bands");
  }
}

// One map value each way: 255 moves the sample 127 left and up, 0 128
// right and down; inverted the other way.
TEST(DisplaceKernel, ExtremeMapValuesMoveAsShown) {
  Pic in{300, 300, 4, std::vector<uint8_t>((size_t)300 * 300 * 4)};
  for (int s = 0; s < in.h; s++)
    for (int x = 0; x < in.w; x++) in.at(x, s)[0] = (uint8_t)x, in.at(x, s)[1] = (uint8_t)s;
  Pic map = in;
  const Settings alpha = {{100, 100}, {128, 128}, {4, 4}, DISPLACE_CANVAS, false, false, false};
  for (const int v : {255, 0})
    for (const bool invert : {false, true}) {
      for (size_t i = 3; i < map.px.size(); i += 4) map.px[i] = (uint8_t)v;
      Settings s = alpha;
      s.invertX = s.invertY = invert;
      const Pic out = Displace(in, map, s, false);
      const int shift = (v == 255 ? -127 : 128) * (invert ? -1 : 1);
      const int x = 150, sy = 150;
      EXPECT_EQ(out.at(x, sy)[0], (uint8_t)(x + shift)) << v << invert;
      EXPECT_EQ(out.at(x, sy)[1], (uint8_t)(sy + shift)) << v << invert;
    }
}

// The methods on CMYK pixels (yellow, magenta, cyan, black, alpha), and a
// grey pixel with no alpha byte as its own value.
TEST(DisplaceKernel, MapMethods) {
  const uint8_t cmyk[5] = {10, 200, 60, 90, 33};  // r = 255 - 90, g = 255 - 200, b = 255 - 90
  EXPECT_EQ(DisplaceMapValue(cmyk, 0, 5, true), (10 + 200 + 60 + 90 + 3) / 4);
  EXPECT_EQ(DisplaceMapValue(cmyk, 1, 5, true), 200);
  EXPECT_EQ(DisplaceMapValue(cmyk, 2, 5, true), (77 * 165 + 151 * 55 + 28 * 165 + 128) >> 8);
  EXPECT_EQ(DisplaceMapValue(cmyk, 3, 5, true), (165 + 55) >> 1);
  EXPECT_EQ(DisplaceMapValue(cmyk, 4, 5, true), 33);
  EXPECT_EQ(DisplaceMapValue(cmyk, 5, 5, true), 60);   // cyan
  EXPECT_EQ(DisplaceMapValue(cmyk, 6, 5, true), 200);  // magenta
  EXPECT_EQ(DisplaceMapValue(cmyk, 7, 5, true), 10);   // yellow
  EXPECT_EQ(DisplaceMapValue(cmyk, 8, 5, true), 90);   // black
  const uint8_t grey[1] = {77};
  for (int m = 0; m <= 8; m++) EXPECT_EQ(DisplaceMapValue(grey, m, 1, false), 77) << m;
}

// Anti-alias: a map at the offset leaves every pixel as it was, a uniform
// shift either way equals the plain one (all sixteen samples agree, off
// the picture too); bands change nothing.
TEST(DisplaceKernel, AntiAlias) {
  const Pic in = NoisePic(15, 11, 4, 5);
  Pic map = in;
  for (size_t i = 3; i < map.px.size(); i += 4) map.px[i] = 128;
  Settings s = {{100, 100}, {128, 128}, {4, 4}, DISPLACE_WRAP, false, false, true};
  ExpectSame(Displace(in, map, s, false), in, "at the offset");
  Settings plain = s;
  plain.antiAlias = false;
  for (const int v : {125, 131}) {  // 3 right and down, 3 left and up
    for (size_t i = 3; i < map.px.size(); i += 4) map.px[i] = (uint8_t)v;
    ExpectSame(Displace(in, map, s, false), Displace(in, map, plain, false), "uniform shift " + std::to_string(v));
  }
  const Pic varied = NoisePic(15, 11, 4, 6);
  s.percent[0] = 6, s.percent[1] = 4, s.method[0] = 0, s.method[1] = 2;
  ExpectSame(Displace(in, varied, s, false, 3), Displace(in, varied, s, false), "in bands");
}
