// Colour benchmark: the monitor calibration (CalibrateBuffer), the CMYK
// conversion (ConvertCMYKBuffer, to RGB and back) and the colour effects'
// kernels (the image control's tables with and without the HLS pass,
// monochrome, pixellate 8 x 8) over a 10000 x 10000 image of 4-byte pixels,
// row by row as the display, the CMYK images and the effect engine call
// them, beside memcpy of the same bytes, in one run; prints each and its
// share of memcpy's speed. The effects run on one band and on bands over
// every processor as the band master splits an apply; the peak working set
// comes last.
#include "geometry/geometry.h"
#include "core/runtime/results.h"
#include "effects/colour/maps.h"
#include "effects/engine/bands.h"
#include "bench/clock.h"
#include <psapi.h>
#include <memory>
#include <thread>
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

// The best of kRounds runs of band(first, last) over the image's rows split
// into n bands, each on a thread of its own, in milliseconds.
template <class F>
double Banded(int n, F band) {
  std::vector<int> first, last;
  const int count = SplitBands(0, kSide - 1, n, first, last);
  return Best([&] {
    std::vector<std::thread> threads;
    for (int b = 0; b < count; b++) threads.emplace_back([&, b] { band(first[(size_t)b], last[(size_t)b]); });
    for (std::thread &t : threads) t.join();
  });
}

void BandedLine(const char *what, int n, double one, double banded) {
  printf("   %-44s %8.1f ms on %d bands, %.2f times one band's speed\n", what, banded, n, one / banded);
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

  // The colour effects: each row copied out and mapped, as the engine's
  // reader and the row procedure do.
  std::unique_ptr<ImageControlParams> control(new ImageControlParams{});
  InitImageControl(control.get());
  for (int c = 0; c < 3; c++) BuildGammaTable(150 + 20 * c, control->sets[IC_SET_RGB].tables[c]);
  const int cores = (int)std::max(1u, std::thread::hardware_concurrency());
  // Each row of a band copied out and mapped, as the engine's reader and the row procedure do.
  auto rows = [&](auto map) {
    return [&, map](int y0, int y1) {
      for (int y = y0; y <= y1; y++) {
        memcpy(&copy[(size_t)y * kRowBytes], &image[(size_t)y * kRowBytes], kRowBytes);
        map(&copy[(size_t)y * kRowBytes]);
      }
    };
  };
  auto both = [&](const char *what, auto band, double goal) {
    const double one = Banded(1, band);
    Line(what, one, limit, goal);
    BandedLine(what, cores, one, Banded(cores, band));
  };
  both("image control tables after a row copy",
       rows([&](uint8_t *row) { ImageControlPixels(*control, row, kSide, 4, false); }), 0);
  // As the engine runs it: the row it read mapped straight into the output row.
  both(
      "image control tables from the source row",
      [&](int y0, int y1) {
        for (int y = y0; y <= y1; y++)
          ImageControlPixels(*control, &image[(size_t)y * kRowBytes], &copy[(size_t)y * kRowBytes], kSide, 4, false);
      },
      0.5);
  // The tables alone, in place, without the row's copy: the basis of
  // libvips maplut's own work in bench/colourpeers.sh.
  const double alone = Best([&] {
    for (int y = 0; y < kSide; y++) ImageControlPixels(*control, &copy[(size_t)y * kRowBytes], kSide, 4, false);
  });
  Line("image control tables alone, in place", alone, limit, 0);
  printf("   %-44s %8.0f Mpixels/s\n", "image control tables alone", (double)kSide * kSide / 1e3 / alone);
  control->hlsInUse = 1;
  BuildGammaTable(140, control->sets[IC_SET_HLS].tables[1]);
  both("image control with the HLS pass",
       rows([&](uint8_t *row) { ImageControlPixels(*control, row, kSide, 4, false); }), 0);
  const MonochromeParams mono = {MONO_LUM, MONO_AVG};
  both("monochrome luminance", rows([&](uint8_t *row) { MonochromePixels(mono, row, kSide, 4, false); }), 0);
  struct Source {
    const uint8_t *pixels;
  } source = {image.data()};
  auto fetch = [](void *context, uint8_t *dest, int x0, int x1, int y) {
    const Source &s = *(const Source *)context;
    y = std::clamp(y, 0, kSide - 1);
    if (x0 >= 0 && x1 < kSide) {
      memcpy(dest, s.pixels + (size_t)y * kRowBytes + (size_t)x0 * 4, (size_t)(x1 - x0 + 1) * 4);
      return (int)ZE_OK;
    }
    for (int x = x0; x <= x1; x++)
      memcpy(dest + (size_t)(x - x0) * 4, s.pixels + (size_t)y * kRowBytes + (size_t)std::clamp(x, 0, kSide - 1) * 4,
             4);
    return (int)ZE_OK;
  };
  both(
      "pixellate 8 x 8 average",
      [&](int y0, int y1) {
        PixellateWork w;
        PixellateSetup(w, PixellateParams{8, 8, PIXELLATE_AVERAGE, 0}, 4, 0, 0);
        for (int y = y0; y <= y1; y++)
          PixellateComputeRow(w, y, 0, kSide - 1, &copy[(size_t)y * kRowBytes], fetch, &source);
      },
      0);
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
    printf("   peak working set %.0f MB (the image and its copy are %.0f MB)\n", pmc.PeakWorkingSetSize / 1048576.0,
           2.0 * kBytes / 1048576.0);
  return 0;
}
