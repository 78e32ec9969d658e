// Colour benchmark: the monitor calibration (CalibrateBuffer) and the CMYK
// conversion (ConvertCMYKBuffer, to RGB and back) over a 10000 x 10000 image
// of 4-byte pixels, row by row as the display and the CMYK images call them,
// beside memcpy of the same bytes, in one run; prints each and its share of
// memcpy's speed.
#include "geometry/geometry.h"
#include "bench/clock.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 10000, kRounds = 7;
constexpr size_t kRowBytes = (size_t)kSide * 4, kBytes = kRowBytes * kSide;

// The best of kRounds runs, in milliseconds.
template <class F>
double Best(F run) {
  double best = 1e30;
  for (int i = 0; i < kRounds; i++) {
    const double t0 = Now();
    run();
    best = std::min(best, (Now() - t0) * 1000.0);
  }
  return best;
}

void Line(const char *what, double ms, double limit, double goal) {
  const double share = limit / ms;
  printf("   %-44s %8.1f ms  %6.0f MB/s  share of memcpy %.2f", what, ms, kBytes / 1e3 / ms, share);
  if (goal > 0) printf(" (goal >= %.2f) %s", goal, share >= goal ? "ok" : "MISSED");
  printf("\n");
}

}  // namespace

int main() {
  std::vector<uint8_t> image, copy;
  try {
    image.resize(kBytes);
    copy.resize(kBytes);
  } catch (...) {
    fprintf(stderr, "colour: no memory for two %zu-byte images\n", kBytes);
    return 1;
  }
  uint32_t s = 1;
  for (size_t i = 0; i < kBytes; i += 4) {
    s = s * 1664525u + 1013904223u;
    memcpy(&image[i], &s, 4);
  }
  // A calibration that changes every channel: black and white points and a gamma.
  MonitorCalibration m;
  DefaultMonitorCalibration(&m);
  m.state = 1;
  m.greyGamma = 140;
  for (int c = 0; c < 3; c++) m.black[c] = 4 + c, m.white[c] = 250 - c, m.gammaOffset[c] = 10 * c - 10;
  for (int c = 0; c < 3; c++) BuildCalibrationLUT(&m, c);
  SetActiveMonitorCalibration(&m);
  CMYKTables tables;
  DefaultCMYKTables(&tables);
  SetActiveCMYKTables(&tables);

  printf(
      "colour benchmark: the twin under wine, a %d x %d image of 4-byte pixels (%zu MB), row by row,\n"
      "best of %d runs each; share of memcpy: memcpy's time for the same bytes / the conversion's\n",
      kSide, kSide, kBytes >> 20, kRounds);
  const double limit = Best([&] { memcpy(copy.data(), image.data(), kBytes); });
  printf("   %-44s %8.1f ms  %6.0f MB/s\n", "memcpy of the image", limit, kBytes / 1e3 / limit);
  const double inPlace = Best([&] {
    for (int y = 0; y < kSide; y++) CalibrateBuffer(&image[(size_t)y * kRowBytes], kSide, 4, 0);
  });
  Line("CalibrateBuffer in place", inPlace, limit, 0.5);
  const double copied = Best([&] {
    for (int y = 0; y < kSide; y++) CalibrateBuffer(&image[(size_t)y * kRowBytes], kSide, 4, 1);
  });
  Line("CalibrateBuffer on its per-thread copy", copied, limit, 0.5);
  int direction = 1;
  double toRgb = 1e30, toCmyk = 1e30;
  for (int i = 0; i < 2 * kRounds; i++, direction ^= 1) {
    const double t0 = Now();
    for (int y = 0; y < kSide; y++) ConvertCMYKBuffer(nullptr, &image[(size_t)y * kRowBytes], kSide, 4, direction);
    double &best = direction ? toRgb : toCmyk;
    best = std::min(best, (Now() - t0) * 1000.0);
  }
  Line("ConvertCMYKBuffer CMYK to RGB", toRgb, limit, 0);
  Line("ConvertCMYKBuffer RGB to CMYK", toCmyk, limit, 0);
  return 0;
}
