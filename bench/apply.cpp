// Colour apply benchmark: the primary colour applied over a whole 10000 x
// 10000 image with Multiply at 50 % transparency through the engine's row
// loop (rows read from and written to the row store, calculate mode, blend
// by the opacity table), on one band and on bands over every processor, as
// the band master splits them. Prints the best of several runs of each in
// milliseconds and megapixels a second, the speed-up of the bands, and the
// process's peak working set; bench/apply.sh sets ImageMagick and libvips
// beside it.
#include "bench/applyimage.h"
#include "bench/clock.h"
#include "effects/engine/bands.h"
#include "effects/effects.h"
#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 10000, kH = 10000, kRounds = 3;

[[noreturn]] void Fail(const char *what) {
  fprintf(stderr, "apply: %s\n", what);
  exit(1);
}

struct Band {
  HWND pane;
  PixelRect rect, whole;
  int rc = 0;
};

// One band on a thread of its own, with a snapshot of the options as a band
// thread takes one.
DWORD WINAPI BandThread(void *param) {
  Band *b = (Band *)param;
  SnapshotOptions(1);
  b->rc = ApplyColorInLasso(b->pane, &b->rect, CoverageWhole | ApplyWorkerBand, &b->whole);
  SnapshotOptions(0);
  return 0;
}

double ApplyOnce(HWND pane, int bands) {
  std::vector<int> first, last;
  const int n = SplitBands(0, kH - 1, bands, first, last);
  std::vector<Band> work((size_t)n);
  std::vector<HANDLE> threads;
  const double t0 = Now();
  for (int i = 0; i < n; i++) {
    work[(size_t)i] = Band{pane, {0, first[(size_t)i], kW - 1, last[(size_t)i]}, {0, 0, kW - 1, kH - 1}};
    threads.push_back(CreateThread(nullptr, 0, BandThread, &work[(size_t)i], 0, nullptr));
  }
  WaitForMultipleObjects((DWORD)threads.size(), threads.data(), TRUE, INFINITE);
  const double ms = (Now() - t0) * 1000.0;
  for (HANDLE h : threads) CloseHandle(h);
  for (const Band &b : work)
    if (b.rc) Fail("an apply failed");
  return ms;
}

double Best(HWND pane, int bands) {
  double best = 1e30;
  for (int i = 0; i < kRounds; i++) best = std::min(best, ApplyOnce(pane, bands));
  return best;
}

}  // namespace

// applycolor [BANDS]: the bands of the banded run (default: every processor,
// as the band master splits an apply); give it when the run is held to fewer
// processors than the system reports.
int main(int argc, char **argv) {
  HWND pane = ColourApplyImage("apply", "ZAPPLYBENCH", kW, kH);
  if (!pane) return 1;
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  const int cores = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : (int)si.dwNumberOfProcessors;
  const double one = Best(pane, 1), all = Best(pane, cores);
  const double mp = (double)kW * kH / 1e6;
  printf(
      "apply %dx%d Multiply 50%%: 1 band %.0f ms (%.0f Mpx/s); %d bands %.0f ms (%.0f Mpx/s); speed-up %.2f (%.2f per "
      "core)\n",
      kW, kH, one, mp / one * 1000.0, cores, all, mp / all * 1000.0, one / all, one / all / cores);
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
    printf("apply: peak working set %.0f MB (the image is %.0f MB)\n", pmc.PeakWorkingSetSize / 1048576.0,
           (double)kW * kH * 4 / 1048576.0);
  return 0;
}
