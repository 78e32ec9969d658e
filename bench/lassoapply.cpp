// Lasso apply benchmark: the primary colour laid over a 10000 x 10000 image
// with Multiply at 50 % transparency through the engine's row loop, once
// over the whole image and once inside a lasso that covers the whole image
// (the same pixels change; the difference is the mask's cost), with whole
// and anti-aliased edges, then inside an ellipse of 4,000 vertices for a
// curved outline's figure. One band each; prints the best of several runs
// and the mask's share (held to at most 15 %).
#include "bench/applyimage.h"
#include "bench/clock.h"
#include "effects/effects.h"
#include "objects/objects.h"
#include "objects/model/model.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 10000, kH = 10000, kRounds = 3;
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void Fail(const char *what) {
  fprintf(stderr, "lassoapply: %s\n", what);
  exit(1);
}

double FullOnce(HWND pane) {
  const PixelRect whole{0, 0, kW - 1, kH - 1};
  const double t0 = Now();
  if (ApplyColorInLasso(pane, &whole, CoverageWhole, &whole)) Fail("the full apply failed");
  return (Now() - t0) * 1000.0;
}

// As the lasso apply task does it: the mask begun under the options lock,
// the rows applied over its extent, the mask ended.
double LassoOnce(HWND pane, ImageRecord *r) {
  const double t0 = Now();
  PixelRect extent{};
  {
    Locked<CritSec> lock(g_optionsLock);
    if (!ObjMaskBegin(&extent, r)) Fail("no lasso mask");
  }
  extent.left = std::max(extent.left, 0), extent.top = std::max(extent.top, 0);
  extent.right = std::min(extent.right, kW - 1), extent.bottom = std::min(extent.bottom, kH - 1);
  const int rc = ApplyColorInLasso(pane, &extent, CoverageLasso, &extent);
  {
    Locked<CritSec> lock(g_optionsLock);
    ObjMaskEnd(r);
  }
  if (rc) Fail("the lasso apply failed");
  return (Now() - t0) * 1000.0;
}

template <class F>
double Best(F once) {
  double best = 1e30;
  for (int i = 0; i < kRounds; i++) best = std::min(best, once());
  return best;
}

// The lasso set of r holds node alone.
void SetLasso(ImageRecord *r, ObjectNode *node) {
  ObjList &lassos = r->ObjLayer->active.objects;
  while (ObjectNode *old = lassos.head) {
    ObjListUnlink(&lassos, old);
    ObjFree(old);
  }
  ObjListAppend(&lassos, node);
}

}  // namespace

int main() {
  HWND pane = ColourApplyImage("lassoapply", "ZLASSOBENCH", kW, kH);
  if (!pane) return 1;
  ImageRecord *r = WindowRecord(pane);
  r->ObjLayer = ObjNewLayer(1, &g_objState);
  if (!r->ObjLayer) Fail("no object layer");
  g_LassoSoftness = 0, g_LassoFillMode = 0;

  const double full = Best([&] { return FullOnce(pane); });
  printf("lassoapply %dx%d Multiply 50%%, one band: whole image %.0f ms\n", kW, kH, full);
  ObjectNode *whole = ObjNew();
  whole->type = OBJ_RECT;
  const PixelRect all{0, 0, 32767, 32767};
  if (ObjSetRectBody(whole, &all) != 1) Fail("no rectangle");
  SetLasso(r, whole);
  for (int aa : {0, 1}) {
    g_LassoAntiAlias = aa;
    const double lasso = Best([&] { return LassoOnce(pane, r); });
    printf("  inside a lasso over the whole image, %s edges: %.0f ms, the mask adds %.1f %% (goal: at most 15 %%)\n",
           aa ? "anti-aliased" : "whole-pixel", lasso, (lasso / full - 1) * 100);
  }
  // An ellipse touching the image's sides: pi / 4 of its pixels change.
  ObjectNode *ellipse = ObjNew();
  ellipse->type = OBJ_CLOSEDPATH;
  PathBody *body = (PathBody *)calloc(1, sizeof(PathBody));
  const int32_t count = 4000;
  body->points = (PathPoint *)calloc((size_t)count, sizeof(PathPoint));
  if (!body->points) Fail("no path");
  body->count = count;
  for (int32_t i = 0; i < count; i++) {
    const double a = 2 * kPi * i / count;
    const int32_t x = (int32_t)std::lround(16384 + 16383 * std::cos(a)),
                  y = (int32_t)std::lround(16384 + 16383 * std::sin(a));
    body->points[i] = PathPointAt(x, y, x, y, x, y);
  }
  ellipse->body = body;
  FrameFromRect(ellipse->frame, &all);
  SetLasso(r, ellipse);
  for (int aa : {0, 1}) {
    g_LassoAntiAlias = aa;
    const double lasso = Best([&] { return LassoOnce(pane, r); });
    printf("  inside an ellipse of %d vertices, %s edges: %.0f ms (the whole image's time for its area: %.0f ms)\n",
           (int)count, aa ? "anti-aliased" : "whole-pixel", lasso, full * kPi / 4);
  }
  return 0;
}
