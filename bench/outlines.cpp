// Outline benchmark: the XOR outlines of 5,000 lasso rectangles and ovals
// repainted over a 1600 x 1200 pane at 1:1, over the strip a scroll step by
// the arrow uncovers and over the whole pane, beside the limit: GDI drawing
// the same outlines from window points computed beforehand, into the same
// device context. Medians of 31 runs each.
#include "bench/clock.h"
#include "core/display/view.h"
#include "core/settings/settings.h"
#include "objects/objects.h"
#include "objects/model/model.h"
#include "objects/tools/drawtools.h"
#include "tests/support/spillfolder.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPaneW = 1600, kPaneH = 1200, kImageW = 4000, kImageH = 3000, kObjects = 5000, kRounds = 31;

void Fail(const char *what) {
  fprintf(stderr, "outlines: %s\n", what);
  exit(1);
}

}  // namespace

int main() {
  HWND pane = spillfolder::NewRecordWindow("ZOUTLINEBENCH", WS_POPUP, kPaneW, kPaneH);
  ImageRecord *r = NewImageRecord();
  if (!pane || !r) Fail("no pane");
  r->Width = kImageW, r->Height = kImageH, r->PixelBytes = 4, r->Pane = pane;
  r->AspectX = r->AspectY = 100;
  r->ZoomXNum = r->ZoomYNum = r->ZoomXDen = r->ZoomYDen = 1;
  r->VisX0 = r->VisY0 = 0, r->VisX1 = kPaneW - 1, r->VisY1 = kPaneH - 1;
  // The view a little way into the picture, as after scrolling.
  r->OriginX = -600, r->OriginY = -500;
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  r->ObjLayer = ObjNewLayer(1, &g_objState);
  if (!r->ObjLayer) Fail("no object layer");

  // Rectangles and ovals of 10 to 210 pixels over the whole picture, a fixed
  // series; their window corners kept for the bare drawing.
  uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  std::vector<RECT> boxes;
  for (int i = 0; i < kObjects; i++) {
    const int32_t x = (int32_t)(next() % kImageW), y = (int32_t)(next() % kImageH);
    const int32_t w = 10 + (int32_t)(next() % 200), h = 10 + (int32_t)(next() % 200);
    int32_t x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    ZoomPoint(r, &x0, &y0);
    ZoomPoint(r, &x1, &y1);
    ObjectNode *node = ObjNew();
    const PixelRect bounds{x0, y0, x1, y1};
    node->type = i % 2 ? OBJ_OVAL : OBJ_RECT;
    if (!node || !ObjSetRectBody(node, &bounds)) Fail("no memory");
    node->extent = bounds;
    ObjListAppend(&r->ObjLayer->active.objects, node);
    // Image rows count up from the bottom; window rows down from the top.
    boxes.push_back(
        {x + r->OriginX, kPaneH - 1 - (y + h + r->OriginY), x + w + r->OriginX, kPaneH - 1 - (y + r->OriginY)});
  }
  ObjSyncViewGeometry(r);
  ShowWindow(pane, SW_SHOWNA);
  HDC dc = GetDC(pane);
  const int line = std::max(kPaneH / std::max(g_ScrollStep, 1), 1);
  const RECT strip = {0, kPaneH - line, kPaneW, kPaneH}, all = {0, 0, kPaneW, kPaneH};
  auto overlay = [&](const RECT &paint) {
    HRGN clip = CreateRectRgnIndirect(&paint);
    SelectClipRgn(dc, clip);
    ObjPaintOverlay(r, dc, &paint);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    GdiFlush();
  };
  // The limit: every outline as GDI XOR lines from prepared window points
  // (ovals as GDI's own ellipse outline), no conversion, no culling.
  auto bare = [&](const RECT &paint) {
    HRGN clip = CreateRectRgnIndirect(&paint);
    SelectClipRgn(dc, clip);
    const int rop = SetROP2(dc, R2_XORPEN);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN)), brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (size_t i = 0; i < boxes.size(); i++) {
      const RECT &b = boxes[i];
      if (i % 2) {
        Ellipse(dc, b.left, b.top, b.right + 1, b.bottom + 1);
      } else {
        const POINT p[5] = {
            {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}, {b.left, b.top}};
        Polyline(dc, p, 5);
      }
    }
    SelectObject(dc, pen), SelectObject(dc, brush);
    SetROP2(dc, rop);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    GdiFlush();
  };
  printf("%d lasso outlines (rectangles and ovals) over a %d x %d pane at 1:1, median of %d runs\n", kObjects, kPaneW,
         kPaneH, kRounds);
  const double ourStrip = MedianMs(kRounds, [&] { overlay(strip); }),
               bareStrip = MedianMs(kRounds, [&] { bare(strip); });
  printf("  a scroll step (%d rows uncovered): ours %8.2f ms, GDI from prepared points %8.2f ms, ratio %.2f\n", line,
         ourStrip, bareStrip, ourStrip / bareStrip);
  const double ourAll = MedianMs(kRounds, [&] { overlay(all); }), bareAll = MedianMs(kRounds, [&] { bare(all); });
  printf("  the whole pane:                ours %8.2f ms, GDI from prepared points %8.2f ms, ratio %.2f\n", ourAll,
         bareAll, ourAll / bareAll);
  ReleaseDC(pane, dc);
  return 0;
}
