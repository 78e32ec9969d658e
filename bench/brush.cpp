// Brush benchmark: a diagonal stroke of 9,000 pixels across a 10000 x 10000
// picture, dabs 5 pixels apart as lines lay them, with the soft brush at
// sizes 255 and 31, with the picture in memory and with it paged through the
// spill file (a 64 MB budget), and the blur brush at size 31; each beside a
// memcpy of the dab's bytes timed in the same run (the limit a dab is held
// to: within 4 times of it while resident). Best of several runs.
#include "bench/applyimage.h"
#include "bench/clock.h"
#include "core/display/screencache.h"
#include "core/memory/vimem.h"
#include "paint/brushes/shape.h"
#include "paint/paint.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 10000, kH = 10000, kLength = 9000, kSpacing = 5, kRounds = 3;

struct Stroke {
  HWND pane;
  int dabs;
};

int Dab(void *context, int x, int y) {
  Stroke &s = *(Stroke *)context;
  s.dabs++;
  return g_brushStroke.paintProc(s.pane, &g_brushStroke, x, y, 0, 0, 3);
}

// One stroke's time per dab (ms) and its dab count.
double StrokeOnce(HWND pane, int *dabs) {
  Stroke s = {pane, 0};
  const int x0 = (kW - kLength) / 2, y0 = (kH - kLength) / 2;
  const double t0 = Now();
  if (WalkBrushLine(x0, y0, x0 + kLength - 1, y0 + kLength - 1, kSpacing, 1, Dab, nullptr, &s) != 0) {
    fprintf(stderr, "brush: a dab failed\n");
    exit(1);
  }
  *dabs = s.dabs;
  return (Now() - t0) * 1000.0 / std::max(s.dabs, 1);
}

// A memcpy of one dab's bytes, ms: the best of many.
double CopyOnce(int size) {
  const size_t bytes = (size_t)(2 * size + 1) * (2 * size + 1) * 4;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  double best = 1e9;
  for (int i = 0; i < 50; i++) {
    const double t0 = Now();
    memcpy(b.data(), a.data(), bytes);
    best = std::min(best, (Now() - t0) * 1000.0);
    a[(size_t)i] = b[(size_t)i + 1];
  }
  return best;
}

void Run(HWND pane, const char *what, int size) {
  g_MaxBrushRadius = std::max(g_MaxBrushRadius, size);
  ChooseBrushSize(size);
  if (ToolEffectSetup(pane, &g_brushStroke, 1) != 0 || !g_brushStroke.paintProc) {
    fprintf(stderr, "brush: %s: no set-up\n", what);
    exit(1);
  }
  double best = 1e9;
  int dabs = 0;
  for (int k = 0; k < kRounds; k++) best = std::min(best, StrokeOnce(pane, &dabs));
  const double copy = CopyOnce(size);
  printf("  %-34s %5d dabs  %8.3f ms a dab  memcpy %7.4f ms  ratio %6.2f\n", what, dabs, best, copy, best / copy);
}

}  // namespace

int main() {
  HWND pane = ColourApplyImage("brush", "BrushBench", kW, kH);
  if (!pane) return 1;
  // The screen cache a picture window has, which the dabs keep up to date.
  AllocScreenCache(WindowRecord(pane));
  OptionBlock &o = ThreadOptions();
  o.words[OB_TRANSPARENCY] = 255;
  o.words[OB_CALCMODE] = 0;
  printf("brush: a %d-pixel diagonal stroke on %d x %d, spacing %d, best of %d\n", kLength, kW, kH, kSpacing, kRounds);
  Run(pane, "soft 255, in memory", 255);
  Run(pane, "soft 31, in memory", 31);
  o.words[OB_APPLYMODE] = CMD_ApplyEfx;
  o.words[OB_EFFECT] = CMD_EfxFilter;
  o.currentFilter = &o.filters[CMD_FilterBlur - FILTER_FIRST];
  Run(pane, "blur brush 31, in memory", 31);
  o.words[OB_APPLYMODE] = CMD_ApplyColor;
  SetVIMemoryBudget((int64_t)64 << 20);
  Run(pane, "soft 255, spilled (64 MB)", 255);
  Run(pane, "soft 31, spilled (64 MB)", 31);
  ToolEffectSetup(nullptr, &g_brushStroke, 10);
  return 0;
}
