// Grid benchmark: the grid drawn over a whole 1600 x 1200 pane at 1:16 with
// a spacing of one image pixel, the densest grid a user can ask for (every
// window pixel has a line or a plus sign), as plus signs (both spacings 1)
// and as lines (spacing x 1, y 0), XOR-drawn into the pane's window and into
// a memory bitmap of the screen's format; beside a bare StretchDIBits of a
// prepared buffer of the pane's size into the same target, in one run. The
// repaint of a pane from a valid cache is that blit plus the grid.
#include "bench/clock.h"
#include "bench/panetargets.h"
#include "tests/support/spillfolder.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "panels/grid/gridcalc.h"
#include "panels/panels.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kPaneW = 1600, kPaneH = 1200, kDen = 16, kRounds = 9;

void Fail(const char *what) {
  fprintf(stderr, "gridpaint: %s\n", what);
  exit(1);
}

}  // namespace

int main() {
  HWND pane = spillfolder::NewRecordWindow("ZGRIDBENCH", WS_POPUP, kPaneW, kPaneH);
  if (!pane) Fail("no pane");
  // The image the pane shows whole at 1:16; the grid needs its view only.
  ImageRecord *r = NewImageRecord();
  if (!r) Fail("no record");
  r->Width = kPaneW * kDen, r->Height = kPaneH * kDen, r->PixelBytes = 4, r->Pane = pane;
  r->AspectX = r->AspectY = 100;
  r->Resolution[0] = r->Resolution[1] = 300;
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  r->ZoomXNum = r->ZoomYNum = 1;
  r->ZoomXDen = r->ZoomYDen = kDen;
  r->VisX0 = r->VisY0 = 0, r->VisX1 = kPaneW - 1, r->VisY1 = kPaneH - 1;
  r->OriginX = r->OriginY = 0;
  r->ImageX1 = ZoomedWidth(r) - 1, r->ImageY1 = ZoomedHeight(r) - 1;
  BuildZoomMaps(r);
  GridRecord grid = GridDefaults();
  grid.GridState = GRID_ON, grid.GridShow = 1, grid.GridUnits = GRID_PIXELS, grid.GridFlag = GRID_INVERT;
  r->Grid = &grid;
  r->ImageState |= IS_GRIDSNAP;
  ShowWindow(pane, SW_SHOWNA);

  auto panes = std::make_unique<PaneTargets>(pane, kPaneW, kPaneH);

  printf("grid benchmark: the twin under wine, a %d x %d pane over a %d x %d image at 1:%d, median of %d draws\n",
         kPaneW, kPaneH, r->Width, r->Height, kDen, kRounds);
  struct Spacing {
    const char *name;
    int32_t x, y;
  } spacings[] = {{"plus signs, spacing 1 x 1", 1, 1}, {"lines, spacing 1 x 0", 1, 0}, {"plus signs, 16 x 16", 16, 16}};
  for (const PaneTargets::Target &t : panes->targets) {
    const double blit = MedianMs(kRounds, [&] { panes->BareBlit(t.dc); });
    printf("  into the %s: bare blit of the pane %.2f ms\n", t.name, blit);
    for (const Spacing &s : spacings) {
      grid.GridFrequency[0] = s.x, grid.GridFrequency[1] = s.y;
      grid.GridOrigin[0] = grid.GridOrigin[1] = 0;
      GridConvertUnits(&grid, GRID_CONVERT_ALL);
      r->PaneDC = t.dc;
      const double ms = MedianMs(kRounds, [&] {
        DrawGridXor(r, nullptr);
        GdiFlush();
      });
      r->PaneDC = nullptr;
      printf("    %-28s grid %8.2f ms   repaint (blit + grid) %8.2f ms\n", s.name, ms, ms + blit);
    }
  }

  r->Grid = nullptr;
  panes.reset();
  SetWindowLongPtrA(pane, GWLP_RECORD, 0);
  DestroyWindow(pane);
  return 0;
}
