// Display benchmark: repainting a whole 1600 x 1200 image pane from the row
// store (rows read, zoomed, written through the screen cache and blitted) at
// 1:1, 2:1 and 1:2, beside a bare StretchDIBits of a prepared buffer of the
// same size into the same device context, in one run; prints both and the ratio,
// and the same repaints with the monitor calibration on against the same blit:
// the pane rendered from the row store, and repainted from a valid cache.
// The display record is made to say 1600 x 1200 so that the pane, its index
// maps and the row section have the size a screen of that size gives them;
// both paint into a memory device context of the screen's format.
#include "core/display/display.h"
#include "bench/clock.h"
#include "bench/panetargets.h"
#include "tests/support/spillfolder.h"
#include "core/memory/imagemem.h"
#include "core/display/screencache.h"
#include "core/display/screenblit.h"
#include "core/memory/rowstore.h"
#include "core/settings/settings.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "geometry/geometry.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPaneW = 1600, kPaneH = 1200, kImageW = 3200, kImageH = 2400, kRounds = 31;
const unsigned kReadFlags = GR_DIRECTFILE | GR_DIRECTSPILL | GR_NOUNDO;

// The median of kRounds runs, in milliseconds.
template <class F>
double Median(F run) {
  return MedianMs(kRounds, run);
}

// kRounds rounds of a run of each, one right after the other, so that what
// else the machine does weighs on both alike: the medians of each and of
// the ratios of the pairs.
struct Paired {
  double a, b, ratio;
};
template <class A, class B>
Paired MedianPaired(A runA, B runB) {
  std::vector<double> a, b, ratios;
  for (int i = 0; i < kRounds; i++) {
    double t0 = Now();
    runA();
    a.push_back((Now() - t0) * 1000.0);
    t0 = Now();
    runB();
    b.push_back((Now() - t0) * 1000.0);
    ratios.push_back(a.back() / b.back());
  }
  return {MedianOf(a), MedianOf(b), MedianOf(ratios)};
}

void Fail(const char *what) {
  fprintf(stderr, "display: %s\n", what);
  exit(1);
}

// The view of the pane at num:den from the image's bottom-left corner.
void SetView(ImageRecord *r, int num, int den) {
  r->ZoomXNum = r->ZoomYNum = num;
  r->ZoomXDen = r->ZoomYDen = den;
  r->VisX0 = r->VisY0 = 0, r->VisX1 = kPaneW - 1, r->VisY1 = kPaneH - 1;
  r->OriginX = r->OriginY = 0;
  r->ImageX1 = ZoomedWidth(r) - 1, r->ImageY1 = ZoomedHeight(r) - 1;
  BuildZoomMaps(r);
  InvalidateScreenCache(r);
}

}  // namespace

int main() {
  const std::string spill = spillfolder::Here("display_spill");
  g_SpillFileRemove = 1;
  if (spillfolder::OpenSpillFolder(spill, 262144, 2147483647, spillfolder::kImage) != 0) Fail("no spill file");
  SetVIMemoryBudget((int64_t)256 << 20);
  if (!InitScreenDevice()) Fail("no display");
  GetProcessorCount();  // as the program finds it at start-up
  const int32_t processors = g_ProcessorsInSystem;
  g_screen->width = g_screen->screenWidth = std::max(g_screen->width, kPaneW);
  g_screen->height = g_screen->screenHeight = std::max(g_screen->height, kPaneH);

  HWND pane = spillfolder::NewRecordWindow("ZDISPLAYBENCH", WS_POPUP, kPaneW, kPaneH);
  ImageRecord *r = NewImageRecord();
  r->Width = kImageW, r->Height = kImageH, r->PixelBytes = 4, r->Pane = pane;
  r->AspectX = r->AspectY = 100;
  if (CreateImageMemory(r, 1) != 0) Fail("no image memory");
  memset(r->Store.RowFlags, RF_BLANK, (size_t)kImageH);
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  std::vector<uint8_t> row((size_t)kImageW * 4);
  for (int y = 0; y < kImageH; y++) {
    for (int x = 0; x < kImageW * 4; x++) row[(size_t)x] = (uint8_t)(x * 7 + y * 3);
    if (const int rc = PutImageRows(pane, row.data(), 0, kImageW - 1, y, PR_NOSCREEN)) {
      fprintf(stderr, "display: row %d: %d\n", y, rc);
      Fail("cannot fill the image");
    }
  }
  if (!r->Cache || r->Cache->width != kPaneW || r->Cache->height != kPaneH) Fail("no screen cache of the pane's size");

  ShowWindow(pane, SW_SHOWNA);
  auto panes = std::make_unique<PaneTargets>(pane, kPaneW, kPaneH);
  const RECT all = {0, 0, kPaneW, kPaneH};

  // The monitor calibration the calibrated paints go through: every channel changes.
  MonitorCalibration calibration;
  DefaultMonitorCalibration(&calibration);
  calibration.state = 1;
  calibration.greyGamma = 140;
  for (int c = 0; c < 3; c++) calibration.black[c] = 4 + c, calibration.white[c] = 250 - c;
  for (int c = 0; c < 3; c++) BuildCalibrationLUT(&calibration, c);
  MonitorCalibration off = calibration;
  off.state = 0;
  SetActiveMonitorCalibration(&off);

  printf(
      "display benchmark: the twin under wine, a %d x %d pane over a %d x %d image, median of %d paints,\n"
      "flushed every %d rows, beside a bare StretchDIBits of a prepared %d x %d buffer to the same target;\n"
      "ratio: of the two medians; paired: the median ratio of a paint and a blit run one right after the other\n",
      kPaneW, kPaneH, kImageW, kImageH, kRounds, g_VICacheRows, kPaneW, kPaneH);
  struct Zoom {
    int num, den;
  } zooms[] = {{1, 1}, {2, 1}, {1, 2}};
  // Runs view(target, zoom, blit, paint) at each zoom into each target: blit
  // the bare blit, paint a first paint, which must leave no row undone.
  const auto eachView = [&](auto view) {
    for (const PaneTargets::Target &t : panes->targets) {
      printf("  into the %s:\n", t.name);
      for (const Zoom &z : zooms) {
        SetView(r, z.num, z.den);
        int undone = 0;
        const auto blit = [&] { panes->BareBlit(t.dc); };
        const auto paint = [&] {
          InvalidateScreenCache(r);
          undone += PaintImagePane(pane, t.dc, &all, kReadFlags);
          GdiFlush();
        };
        view(t, z, blit, paint);
        if (undone) Fail("a paint left rows undone");
      }
    }
  };
  eachView([&](const PaneTargets::Target &t, const Zoom &z, const auto &blit, const auto &paint) {
    const double limit = Median(blit), mine = Median(paint);
    const Paired p = MedianPaired(paint, blit);
    const double cached = Median([&] {
      PaintImagePane(pane, t.dc, &all, kReadFlags);
      GdiFlush();
    });
    SetActiveMonitorCalibration(&calibration);
    const Paired c = MedianPaired(paint, blit);
    // The repaint a user waits for most (an uncovered or refreshed pane):
    // the cache valid, calibration on.
    const Paired cc = MedianPaired(
        [&] {
          PaintImagePane(pane, t.dc, &all, kReadFlags);
          GdiFlush();
        },
        blit);
    SetActiveMonitorCalibration(&off);
    // The paint's stages apart: the rows read through the column map into
    // a pane-sized buffer, the monitor calibration of it, and its blit in
    // the flushes' groups of rows.
    {
      std::vector<uint8_t> pixels((size_t)kPaneW * kPaneH * 4);
      const ColumnMap columns = MakeColumnMap(r->MapX, kPaneW);
      const double reads = Median([&] {
        for (int y = 0; y < kPaneH; y++)
          GetImageRowsMapped(pane, &pixels[(size_t)y * kPaneW * 4], columns, r->MapY[kPaneH - 1 - y], kReadFlags, r);
      });
      SetActiveMonitorCalibration(&calibration);
      const double calibrate = Median([&] { CalibrateBuffer(pixels.data(), kPaneW * kPaneH, 4, 0); });
      SetActiveMonitorCalibration(&off);
      const int group = std::max(g_VICacheRows, 1);
      const double blits = Median([&] {
        for (int y = 0; y < kPaneH; y += group)
          BlitCacheRows(t.dc, 0, y, kPaneW, std::min(group, kPaneH - y), &pixels[(size_t)y * kPaneW * 4], nullptr,
                        kPaneW, 0, 0);
        GdiFlush();
      });
      printf("        stages: row reads %.2f ms   calibration %.2f ms   blits in groups of %d rows %.2f ms\n", reads,
             calibrate, group, blits);
    }
    const double ratio = mine / limit;
    printf(
        "   %d:%d  from the row store %6.2f ms   bare blit %6.2f ms   ratio %.2f (goal <= 2.00) %-6s"
        "   paired %.2f   [from a valid cache %.2f ms]\n",
        z.num, z.den, mine, limit, ratio, ratio <= 2.0 ? "ok" : "MISSED", p.ratio, cached);
    printf("        calibrated %6.2f ms   bare blit %6.2f ms   ratio %.2f (goal <= 2.00) %-6s   paired %.2f\n", c.a,
           c.b, c.a / c.b, c.a / c.b <= 2.0 ? "ok" : "MISSED", c.ratio);
    printf(
        "        calibrated from a valid cache %6.2f ms   bare blit %6.2f ms   ratio %.2f (goal <= 2.00) %-6s"
        "   paired %.2f\n",
        cc.a, cc.b, cc.a / cc.b, cc.a / cc.b <= 2.0 ? "ok" : "MISSED", cc.ratio);
  });

  // The same first paints on one thread, so that what the block workers
  // win is told apart from what the paint itself costs.
  g_ProcessorsInSystem = 1;
  printf("  with ProcessorsInSystem 1 (%d before): the first paints on one thread\n", (int)processors);
  eachView([&](const PaneTargets::Target &, const Zoom &z, const auto &blit, const auto &paint) {
    const Paired p = MedianPaired(paint, blit);
    SetActiveMonitorCalibration(&calibration);
    const Paired c = MedianPaired(paint, blit);
    SetActiveMonitorCalibration(&off);
    printf(
        "   %d:%d  from the row store %6.2f ms   bare blit %6.2f ms   ratio %.2f   paired %.2f   calibrated %6.2f ms"
        "   paired %.2f\n",
        z.num, z.den, p.a, p.b, p.a / p.b, p.ratio, c.a, c.ratio);
  });
  g_ProcessorsInSystem = processors;

  panes.reset();
  DestroyImageMemory(pane);
  DestroyWindow(pane);
  DeleteImageSpillFile();
  RemoveDirectoryA(spill.c_str());
  return 0;
}
