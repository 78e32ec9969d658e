// View mapping: the page zoom, the zoom ratio table and the View menu's zoom
// submenu, the index maps, the point and rectangle conversions between
// window, view and image, and the row resamplers. Scrolling is in viewscroll.cpp.
#include "core/display/view.h"
#include "core/display/display.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/settings/settings.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Slots run from the strongest enlargement to the strongest reduction, so a lower index always
// shows the image larger. BuildZoomMenu fills the table and slips the page ratio in among the
// fixed ones. A num of 0 marks an empty slot, which is also the state of every slot before the
// first build.
ZoomRatio g_zoomTable[ZOOM_SLOTS];
int g_zoomCount = ZOOM_RATIOS;
int g_zoomIndex = 3;  // 1:1

namespace {

constexpr ZoomRatio kRatios[ZOOM_RATIOS] = {{8, 1},  {4, 1},  {2, 1},   {1, 1},   {1, 2},  {1, 3},  {1, 4},
                                            {1, 6},  {1, 8},  {1, 12},  {1, 16},  {1, 24}, {1, 32}, {1, 48},
                                            {1, 64}, {1, 96}, {1, 128}, {1, 256}, {1, 512}};

int ScreenAspect() { return g_AspectScreen > 0 ? g_AspectScreen : 100; }
int ImageAspectX(const ImageRecord *r) { return r->AspectX > 0 ? r->AspectX : 100; }
int ImageAspectY(const ImageRecord *r) { return r->AspectY > 0 ? r->AspectY : 100; }
// Compares the literal pair, not its value, and the X ratio alone. A fixed ratio equal to the
// page's pair therefore counts as page zoom and takes its Y ratio from the page height.
bool IsPageZoom(const ImageRecord *r) { return r->ZoomXNum == r->FitXNum && r->ZoomXDen == r->FitXDen; }

// The maps were allocated with one entry per screen column and row.
int MapCapacity(int axis) {
  int n = g_screen ? (axis ? g_screen->height : g_screen->width) : 0;
  return n > 0 ? n : GetSystemMetrics(axis ? SM_CYSCREEN : SM_CXSCREEN);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The image column or row at view distance v from the origin (division
// truncates toward zero). Enlarged, each image pixel is a whole block of num
// pane pixels starting at the origin, so nothing is rounded: rounding would
// show the first pixel half as wide and the last one and a half times.
int64_t ViewToImageSpan(int64_t v, int num, int den) {
  // Reduced 1:4, distance 3 gives (3 * 4 + 0) / 1 = 12; enlarged 4:1, distances 4 to 7 all give 1.
  // A num of 0 or less yields 0 instead of a division by zero.
  if (num <= 0) return 0;
  return num > den ? v * den / num : (v * den + num / 2) / num;
}

// The ratio formula, used outside the maps' range.
int FormulaToImage(int v, int origin, int num, int den) { return (int)ViewToImageSpan((int64_t)v - origin, num, den); }
// The inverse, rounded to the nearest: at 1:4 image column 10 lands at origin + (10 + 2) / 4 =
// origin + 3.
int FormulaToView(int x, int origin, int num, int den) {
  return den > 0 ? origin + (int)(((int64_t)x * num + den / 2) / den) : origin;
}

// shift is the map index of the first visible column or row. Outside the map out stays untouched
// and the caller falls back on the formula.
bool MapLookup(const uint32_t *map, int count, int shift, int v, int vis0, int *out) {
  const int i = v - vis0 + shift;
  if (!map || i < 0 || i >= count) return false;
  *out = map[i];
  return true;
}

// The first map position showing value (the leftmost, lowest pane pixel of
// its block), or, when no position shows it exactly, the first beyond it.
bool MapSearch(const uint32_t *map, int count, int value, int *pos) {
  // Relies on the map never decreasing. The range test keeps lower_bound from returning the end:
  // in {0, 4, 8, 12} value 4 gives position 1, value 5 gives 2, and 13 is refused.
  if (!map || count <= 0 || value < (int)map[0] || value > (int)map[count - 1]) return false;
  *pos = (int)(std::lower_bound(map, map + count, (uint32_t)value) - map);
  return true;
}

// Pairs must match literally, so 500:4000 does not find 1:8. The test on num keeps a 0:0 query
// from matching an empty slot.
int SlotOf(int num, int den) {
  for (int i = 0; i < ZOOM_SLOTS; i++)
    if (g_zoomTable[i].num == num && g_zoomTable[i].den == den && num) return i;
  return -1;
}

// A full table is left as it is. Entries move up from the end, so none is overwritten before it
// has been copied; at must not exceed g_zoomCount.
void InsertSlot(int at, ZoomRatio ratio) {
  if (g_zoomCount >= ZOOM_SLOTS) return;
  for (int i = g_zoomCount; i > at; i--) g_zoomTable[i] = g_zoomTable[i - 1];
  g_zoomTable[at] = ratio;
  g_zoomCount++;
}

}  // namespace

// ---- Set-up

void FitImageToArea(int width, int height, int *w, int *h, double screenAspect, double imageAspect, double *scaleX,
                    double *scaleY) {
  // On entry w and h hold the area, on return the page, which never exceeds the image's own size.
  if (*w > width) *w = width;
  if (*h > height) *h = height;
  if (width <= 0 || height <= 0) return;
  // A zero or negative area (a minimised frame) would divide by zero.
  if (*w < 1) *w = 1;
  if (*h < 1) *h = 1;
  const double aspect = imageAspect > 0 ? screenAspect / imageAspect : 1.0;
  // Tries the full width first and falls back to the full height when the result is too tall. In a
  // 600 x 600 area at equal aspects, 3000 x 2000 gives sx = 5 and 600 x 400; 2000 x 3000 would
  // need 900 rows, so sy = 5 gives 400 x 600.
  const double sx = (double)width / *w;
  const int h2 = (int)(height / sx / aspect + 0.5);
  if (h2 <= *h) {
    *h = h2 > 0 ? h2 : 1;
  } else {
    const double sy = (double)height / *h;
    const int w2 = (int)(width / sy * aspect + 0.5);
    *w = w2 > 0 ? w2 : 1;
  }
  // Computed from the rounded page size, so these are the image pixels per page pixel really used,
  // not the sx or sy above.
  if (scaleX) *scaleX = (double)width / *w;
  if (scaleY) *scaleY = (double)height / *h;
}

// Works out the page size and the fit ratio from the MDI client area. Only with reset does the
// view itself change: zoom, origin and visible range then all go to the whole page.
void InitViewGeometry(ImageRecord *r, int reset) {
  if (!r || r->Width <= 0 || r->Height <= 0) return;
  RECT c = {};
  if (g_mdiClient) GetClientRect(g_mdiClient, &c);
  int w = c.right - c.left, h = c.bottom - c.top;
  bool fit = true;
  if (!g_fullScreen) {
    w = w * g_ProxyInitPercent / 100 - 2 * GetSystemMetrics(SM_CXSIZEFRAME);
    h = h * g_ProxyInitPercent / 100 - 2 * GetSystemMetrics(SM_CYSIZEFRAME) - GetSystemMetrics(SM_CYCAPTION);
  } else if (!g_AspectCorrectAt1to1 && w >= r->Width && h >= r->Height) {
    // In full screen an image that already fits is shown pixel for pixel, unless 1:1 is to be
    // aspect corrected.
    w = r->Width, h = r->Height, fit = false;
  }
  int rw = 0, rh = 0;
  if ((r->ImageState & IS_RULERS) && AddRulerThickness(r, &rw, &rh)) w -= rw, h -= rh;
  // A minimised or tiny frame leaves no room: the page is still one pixel at least.
  w = std::max(w, 1), h = std::max(h, 1);
  if (fit)
    FitImageToArea(r->Width, r->Height, &w, &h, ScreenAspect() / 100.0, ImageAspectX(r) / (double)ImageAspectY(r),
                   nullptr, nullptr);
  w = Clamp(w, 1, r->Width), h = Clamp(h, 1, r->Height);
  // The fit ratio is normally the raw pair, such as 600:4000.
  r->FitXNum = w, r->FitXDen = r->Width;
  // An exact divisor is stored as 1:n so that it can match a table slot: width 4000 on a 500 pixel
  // page becomes 1:8. With differing aspects the raw pair stays, since the page's Y ratio then
  // differs from that of a plain 1:8.
  if (r->Width % w == 0 && ImageAspectX(r) == ScreenAspect()) r->FitXNum = 1, r->FitXDen = r->Width / w;
  r->PageWidth = w, r->PageHeight = h;
  if (!reset) return;
  r->ZoomXNum = r->FitXNum, r->ZoomXDen = r->FitXDen;
  r->ZoomYNum = h, r->ZoomYDen = r->Height;
  // The visible and image ranges are inclusive at both ends, hence the - 1 here and the + 1
  // wherever a size is taken from them.
  r->VisX0 = r->VisY0 = 0, r->VisX1 = w - 1, r->VisY1 = h - 1;
  r->MapCountX = w, r->MapCountY = h, r->MapShiftX = r->MapShiftY = 0;
  r->OriginX = r->OriginY = 0, r->ImageX1 = w - 1, r->ImageY1 = h - 1;
  if (g_fullScreen) r->WindowState |= WST_FS_RECENTRE;
}

void ScaleRowSpans(const int counts[2], const int maxima[2], const int ratios[4], const int starts[2],
                   uint32_t *maps[2]) {
  // Axis 0 is x and 1 is y; ratios holds a num and den pair for each. A null map skips its axis.
  for (int a = 0; a < 2; a++) {
    uint32_t *map = maps[a];
    const int num = ratios[2 * a], den = ratios[2 * a + 1], top = maxima[a];
    if (!map) continue;
    for (int i = 0; i < counts[a]; i++) {
      int64_t v = ViewToImageSpan((int64_t)starts[a] + i, num, den);
      // Columns left of the image's first (an origin inside the pane) show column 0.
      map[i] = (uint32_t)(v < 0 ? 0 : v > top ? top : v);
    }
  }
}

void BuildZoomMaps(ImageRecord *r) {
  if (!r || !r->MapX || !r->MapY) return;
  // Tasks writing display rows read the maps under this lock.
  Locked<CritSec> lock(g_imageMemoryLock);
  // The count is capped at the allocated capacity, or a pane larger than the screen would write
  // past the maps.
  r->MapCountX = Clamp(r->VisX1 - r->VisX0 + 1, 0, MapCapacity(0));
  r->MapCountY = Clamp(r->VisY1 - r->VisY0 + 1, 0, MapCapacity(1));
  int ratios[4];
  // The page's Y ratio comes from its real height, so the last row fits the rounded page exactly.
  if (IsPageZoom(r)) {
    ratios[0] = r->PageWidth, ratios[1] = r->Width, ratios[2] = r->PageHeight, ratios[3] = r->Height;
    if (r->FitXNum == 1 || r->FitXDen == 1)
      r->ImageState |= IS_INTEGRALZOOM;
    else
      r->ImageState &= ~IS_INTEGRALZOOM;
  } else {
    ratios[0] = r->ZoomXNum, ratios[1] = r->ZoomXDen, ratios[2] = r->ZoomYNum, ratios[3] = r->ZoomYDen;
    r->ImageState |= IS_INTEGRALZOOM;
  }
  const int counts[2] = {r->MapCountX, r->MapCountY};
  const int maxima[2] = {r->Width - 1, r->Height - 1};
  // Distance of the first visible pixel from the image's origin: positive when the image is
  // scrolled, negative when it starts inside the pane.
  const int starts[2] = {r->VisX0 - r->OriginX, r->VisY0 - r->OriginY};
  uint32_t *maps[2] = {r->MapX, r->MapY};
  ScaleRowSpans(counts, maxima, ratios, starts, maps);
  r->MapShiftX = r->MapShiftY = 0;
  // The last column and row stay reachable at the visible edge.
  if (r->ImageX1 == r->VisX1 && r->MapCountX > 0) r->MapX[r->MapCountX - 1] = (uint32_t)(r->Width - 1);
  // Ten rows at 1:4 take (10 + 2) / 4 = 3 view rows, mapped to 0, 4 and 8; the last is set to 9 so
  // that the image's edge can be pointed at.
  if (r->ImageY1 == r->VisY1 && r->MapCountY > 0) r->MapY[r->MapCountY - 1] = (uint32_t)(r->Height - 1);
}

int ZoomedWidth(const ImageRecord *r) {
  return r->ZoomXDen > 0 ? (int)(((int64_t)r->Width * r->ZoomXNum + r->ZoomXDen / 2) / r->ZoomXDen) : 0;
}
int ZoomedHeight(const ImageRecord *r) {
  return r->ZoomYDen > 0 ? (int)(((int64_t)r->Height * r->ZoomYNum + r->ZoomYDen / 2) / r->ZoomYDen) : 0;
}

void SetViewSize(HWND pane, ImageRecord *r, int width, int height) {
  if (!r) return;
  const int zw = ZoomedWidth(r), zh = ZoomedHeight(r);
  int w = width, h = height;
  if (!g_fullScreen) {
    // Each scroll bar takes room from the other direction and may call for the second bar. With 16
    // pixel bars, a 490 x 520 image in a 500 x 500 pane needs the vertical bar, which leaves 484
    // columns and so brings in the horizontal one. Full screen has no bars.
    bool hbar = zw > w, vbar = zh > h;
    if (hbar) h -= g_hScrollHeight;
    if (!vbar && zh > h) vbar = true;
    if (vbar) {
      w -= g_vScrollWidth;
      if (!hbar && zw > w) hbar = true, h -= g_hScrollHeight;
    }
  }
  w = std::max(w, 1), h = std::max(h, 1);
  r->VisX0 = r->VisY0 = 0, r->VisX1 = w - 1, r->VisY1 = h - 1;
  // The origin stays inside the image: a larger image covers the pane, a
  // smaller one lies wholly inside it.
  r->OriginX = zw > w ? Clamp(r->OriginX, w - zw, 0) : Clamp(r->OriginX, 0, w - zw);
  r->OriginY = zh > h ? Clamp(r->OriginY, h - zh, 0) : Clamp(r->OriginY, 0, h - zh);
  r->ImageX1 = r->OriginX + zw - 1, r->ImageY1 = r->OriginY + zh - 1;
  r->ImageState |= IS_LAYOUT;
  SetImageHScrollRange(pane, r);
  SetImageVScrollRange(pane, r);
  r->ImageState &= ~IS_LAYOUT;
  // Comes last because the maps are computed from the visible range, the origin and the image's
  // end set above.
  BuildZoomMaps(r);
}

// ---- Zoom

int ZoomCommand(HWND pane, int command, int index, POINT point) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || r->Width <= 0 || r->Height <= 0) return 0;
  // Window y counts down from the pane's top, view y counts up from its bottom row.
  const POINT v = {point.x, r->VisY1 - point.y};
  const bool page = IsPageZoom(r);
  if (command == CMD_ViewPage) {
    if (page) return 0;
    r->ZoomXNum = r->FitXNum, r->ZoomXDen = r->FitXDen;
    // When the page ratio has no slot, g_zoomIndex keeps its value and zooming in or out steps on
    // from there.
    int slot = SlotOf(r->FitXNum, r->FitXDen);
    if (slot >= 0) g_zoomIndex = slot;
  } else if (command == CMD_View1to1) {
    if (r->ZoomXNum == 1 && r->ZoomXDen == 1) return 0;
    r->ZoomXNum = r->ZoomXDen = 1;
    int slot = SlotOf(1, 1);
    if (slot >= 0) g_zoomIndex = slot;
  } else if (command >= CMD_ViewZoomFirst && command <= CMD_ViewZoomLast) {
    // Menu commands are consecutive, one per slot; index is added on top, so a caller can pass the
    // first command with a slot number.
    const int n = command - CMD_ViewZoomFirst + index;
    if (n == g_zoomIndex || n < 0 || n >= g_zoomCount || !g_zoomTable[n].num) return 0;
    r->ZoomXNum = g_zoomTable[n].num, r->ZoomXDen = g_zoomTable[n].den;
    g_zoomIndex = n;
  } else if (command == CMD_ViewZoomIn || command == CMD_ViewZoomOut) {
    // Zooming in steps towards slot 0, where the enlargements are. Past either end nothing changes
    // and 0 is returned.
    const int n = g_zoomIndex + (command == CMD_ViewZoomIn ? -1 : 1);
    if (n < 0 || n >= g_zoomCount || !g_zoomTable[n].num) return 0;
    r->ZoomXNum = g_zoomTable[n].num, r->ZoomXDen = g_zoomTable[n].den;
    g_zoomIndex = n;
  }

  // Apply: the point keeps its image position and comes to the pane's centre.
  const int w0 = r->ImageX1 - r->OriginX + 1, h0 = r->ImageY1 - r->OriginY + 1;
  if (!IsPageZoom(r)) {
    r->ZoomYNum = r->ZoomXNum, r->ZoomYDen = r->ZoomXDen;
    // The Y ratio is the X ratio times image aspect over screen aspect. Plain 1:1 is exempt unless
    // g_AspectCorrectAt1to1 asks for the correction.
    if (!(r->ZoomXNum == 1 && r->ZoomXDen == 1 && !g_AspectCorrectAt1to1)) {
      r->ZoomYNum *= ImageAspectX(r);
      r->ZoomYDen *= ScreenAspect();
    }
    const int w1 = ZoomedWidth(r), h1 = ZoomedHeight(r);
    const int ax = v.x - r->OriginX, ay = v.y - r->OriginY;
    // Scales the point's distance from the origin by new size over old. With w0 = 400, w1 = 800
    // and ax = 200, bx is 400; in a pane 600 wide the origin becomes 300 - 400 = -100, which puts
    // the point at column 300.
    const int bx = w0 > 0 ? (int)(((int64_t)w1 * ax + w0 / 2) / w0) : 0;
    const int by = h0 > 0 ? (int)(((int64_t)h1 * ay + h0 / 2) / h0) : 0;
    r->OriginX = (r->VisX1 - r->VisX0 + 1) / 2 - bx;
    r->OriginY = (r->VisY1 - r->VisY0 + 1) / 2 - by;
    r->ImageX1 = r->OriginX + w1 - 1, r->ImageY1 = r->OriginY + h1 - 1;
  } else {
    r->ZoomYNum = r->PageHeight, r->ZoomYDen = r->Height;
    r->OriginX = r->OriginY = 0;
    r->ImageX1 = r->PageWidth - 1, r->ImageY1 = r->PageHeight - 1;
  }

  HWND child = GetParent(pane);
  const char *title = UpdateImageTitle(child);
  if (child && title && *title) SetWindowTextA(child, title);
  r->PendingPaint = RECT{};
  // The cached pixels belong to the earlier zoom and must be rendered again before the redraw
  // below.
  InvalidateScreenCache(r);
  RECT c = {};
  if (child) GetClientRect(child, &c);
  // Passes the unchanged client size as a WM_SIZE, so the layout runs for the new zoom although
  // the window was not resized.
  LayoutImageChild(child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom), 0);
  // The pane may have shrunk to a smaller image: what it covered before is
  // erased to the window's background, or the earlier zoom stays there.
  RedrawWindow(child ? child : pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  OptionBlock *o = Options();
  if (o && o->words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(pane, &g_brushStroke, 1);
  UpdateToolbarStates(r);
  return 1;
}

void BuildZoomMenu(HWND pane, HMENU menu) {
  // Starting again from the fixed ratios removes the page slot of the previous build, which may
  // have belonged to another image.
  memcpy(g_zoomTable, kRatios, sizeof kRatios);
  g_zoomTable[ZOOM_RATIOS] = ZoomRatio{0, 0};
  g_zoomCount = ZOOM_RATIOS;
  ImageRecord *r = pane ? WindowRecord(pane) : nullptr;
  if (r && r->FitXNum > 0 && r->FitXDen > 0 && r->Width > 0 && r->Height > 0) {
    const int n = r->FitXNum, d = r->FitXDen;
    const bool aspectDiffers = ImageAspectX(r) != ScreenAspect();
    const ZoomRatio page = {(uint16_t)n, (uint16_t)d};
    if (n < d) {
      // q is the truncated reduction. For 600:4000 it is 6, so the search stops after 1:6 and the
      // page goes in before 1:8. An exact multiple whose slot exists takes over that slot instead,
      // to avoid two equal entries.
      const int q = (uint16_t)(d / n);
      int k = 0;
      while (k < g_zoomCount && g_zoomTable[k].num > 1) k++;
      if (aspectDiffers) k++;
      while (k < g_zoomCount && g_zoomTable[k].den <= q) k++;
      if (d % n == 0 && k > 0 && g_zoomTable[k - 1].den == q)
        g_zoomTable[k - 1] = page;
      else
        InsertSlot(k, page);
    } else {
      const int q = n / d;
      int k = 0;
      while (k < g_zoomCount && g_zoomTable[k].num > q) k++;
      const ZoomRatio at = g_zoomTable[k];
      // With differing aspects 1:1 keeps its own slot beside a page of the same width, because the
      // two can differ in height.
      if (n % d == 0 && at.num == q && !(aspectDiffers && at.num == 1 && at.den == 1))
        g_zoomTable[k] = page;
      else
        InsertSlot(k, page);
    }
    // Ratios that would show the image smaller than the smallest useful pane go.
    const bool rulers = r->ImageState & IS_RULERS;
    const int minW = rulers ? 189 : 200, minH = rulers ? 188 : 200, sa = ScreenAspect();
    // Trims from the reducing end and stops at the first ratio big enough both ways. A width of
    // 4000 gives 167 at 1:24, under 200, and 250 at 1:16. The loop also stops at 1:1 and at a page
    // ratio whose num is not 1.
    while (g_zoomCount > 1) {
      const ZoomRatio last = g_zoomTable[g_zoomCount - 1];
      if (last.num != 1 || last.den <= 1) break;
      const int64_t den = last.den;
      const bool narrow = (r->Width + den / 2) / den < minW;
      const bool low = ((int64_t)r->Height * ImageAspectX(r) + den * sa / 2) / (den * sa) < minH;
      if (!narrow && !low) break;
      g_zoomTable[--g_zoomCount] = ZoomRatio{0, 0};
    }
    // Inserting the page may have shifted the slots, so the current zoom's index is looked up
    // again; if it has no slot the index stays.
    const int slot = SlotOf(r->ZoomXNum, r->ZoomXDen);
    if (slot >= 0 && slot < g_zoomCount) g_zoomIndex = slot;
  }
  HMENU view = menu ? GetSubMenu(menu, MENUPOS_VIEW) : nullptr;
  HMENU select = view ? GetSubMenu(view, MENUPOS_VIEW_ZOOM) : nullptr;
  // Without a menu the table has still been rebuilt.
  if (!select) return;
  while (GetMenuItemCount(select) > 0) DeleteMenu(select, 0, MF_BYPOSITION);
  for (int i = 0; i < g_zoomCount; i++) {
    char text[32];
    if (r && g_zoomTable[i].num == r->FitXNum && g_zoomTable[i].den == r->FitXDen)
      CopyText(text, sizeof text, "PAGE");
    else
      FormatText(text, sizeof text, "%u:%u", (unsigned)g_zoomTable[i].num, (unsigned)g_zoomTable[i].den);
    // The item's command is its slot number past CMD_ViewZoomFirst, which ZoomCommand turns back
    // into a slot.
    AppendMenuA(select, MF_STRING, (UINT_PTR)(CMD_ViewZoomFirst + i), text);
  }
  if (g_frame) DrawMenuBar(g_frame);
}

int ZoomRatioForRect(HWND pane, const RECT *rect) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !rect) return -1;
  const int w = abs(rect->right - rect->left), h = abs(rect->bottom - rect->top);
  // A rectangle under 10 pixels either way counts as a click: one step in, or out with Shift. The
  // result may lie outside the table; ZoomCommand's range test turns that down.
  if (w < 10 || h < 10) return (GetKeyState(VK_SHIFT) < 0) ? g_zoomIndex + 1 : g_zoomIndex - 1;
  if (r->ZoomXNum <= 0 || r->ZoomXDen <= 0 || r->ZoomYNum <= 0 || r->ZoomYDen <= 0) return -1;
  // The image extent the rectangle covers, at enlarging and reducing ratios alike.
  const int64_t ex = (int64_t)w * r->ZoomXDen / r->ZoomXNum, ey = (int64_t)h * r->ZoomYDen / r->ZoomYNum;
  const int current = SlotOf(r->ZoomXNum, r->ZoomXDen);
  if (current < 0) return -1;
  const int visW = r->VisX1 - r->VisX0 + 1, visH = r->VisY1 - r->VisY0 + 1;
  // Walks towards larger ratios. A rectangle 100 wide at 1:4 covers 400 image pixels; in a pane
  // 800 wide 2:1 would fill all 800, so the slot of 1:1 is returned, provided the height fits too.
  for (int i = current - 1; i >= 0; i--) {
    const ZoomRatio z = g_zoomTable[i];
    if (!z.den) return -1;
    // Slot i would show the rectangle larger than the pane: the slot after
    // it is the closest that still shows all of it.
    if (ex * z.num / z.den >= visW || ey * z.num / z.den >= visH) return i + 1;
  }
  // Even the strongest enlargement leaves the rectangle smaller than the pane.
  return 0;
}

int GetZoomIndex(int *last) {
  if (last) *last = g_zoomCount - 1;
  return g_zoomIndex;
}

// ---- Conversions

int ViewToImagePoint(const ImageRecord *r, const POINT *view, POINT *image) {
  // Each axis falls back on its own, and 1 means that both came from the maps. Formula results are
  // not clamped, so a point off the image can give negative or too large coordinates.
  int x, y, covered = 1;
  if (!MapLookup(r->MapX, r->MapCountX, r->MapShiftX, view->x, r->VisX0, &x))
    x = FormulaToImage(view->x, r->OriginX, r->ZoomXNum, r->ZoomXDen), covered = 0;
  if (!MapLookup(r->MapY, r->MapCountY, r->MapShiftY, view->y, r->VisY0, &y))
    y = FormulaToImage(view->y, r->OriginY, r->ZoomYNum, r->ZoomYDen), covered = 0;
  image->x = x, image->y = y;
  return covered;
}

int WindowToImagePoint(const ImageRecord *r, const POINT *window, POINT *image) {
  const POINT v = {window->x, r->VisY1 - window->y};
  return ViewToImagePoint(r, &v, image);
}

int WindowToImageInPlace(const ImageRecord *r, POINT *p) {
  POINT out;
  int covered = WindowToImagePoint(r, p, &out);
  *p = out;
  return covered;
}

int WindowToImageRect(const ImageRecord *r, const RECT *window, RECT *image) {
  // The window's right and bottom are exclusive, the result inclusive. Image rows count upwards,
  // so the window's bottom edge supplies the image rectangle's top, its lowest row.
  const POINT a = {window->left, window->bottom - 1}, b = {window->right - 1, window->top};
  POINT ia, ib;
  // A plain & makes both conversions run; && would leave ib unset when the first point is outside
  // the maps.
  const int ok = WindowToImagePoint(r, &a, &ia) & WindowToImagePoint(r, &b, &ib);
  *image = RECT{ia.x, ia.y, ib.x, ib.y};
  return ok;
}

int ImageToWindowSpan(const ImageRecord *r, const POINT *image, POINT *view) {
  // The result is in view coordinates, with y counting up; ImageToWindowInPlace does the flip to
  // window rows.
  int px, py, covered = 1;
  if (MapSearch(r->MapX, r->MapCountX, image->x, &px))
    view->x = r->VisX0 + px - r->MapShiftX;
  else
    view->x = FormulaToView(image->x, r->OriginX, r->ZoomXNum, r->ZoomXDen), covered = 0;
  if (MapSearch(r->MapY, r->MapCountY, image->y, &py))
    view->y = r->VisY0 + py - r->MapShiftY;
  else
    view->y = FormulaToView(image->y, r->OriginY, r->ZoomYNum, r->ZoomYDen), covered = 0;
  return covered;
}

void ImageToWindowInPlace(const ImageRecord *r, POINT *p) {
  POINT v;
  // Enlarged, a block may begin left of the pane, where the map search would give its first
  // visible pixel instead. At 4:1 with origin -2, image column 0 starts at -2, while the search
  // would answer 0.
  if (r->ZoomXNum > r->ZoomXDen && r->ZoomXDen > 0 && r->ZoomYDen > 0) {
    v.x = r->OriginX + (int)((int64_t)p->x * r->ZoomXNum / r->ZoomXDen);
    v.y = r->OriginY + (int)((int64_t)p->y * r->ZoomYNum / r->ZoomYDen);
  } else {
    ImageToWindowSpan(r, p, &v);
  }
  p->x = v.x, p->y = r->VisY1 - v.y;
}

// ---- Row resampling

namespace {
// kBytes fixes the pixel size at compile time; 0 means take it from bytes. memmove is needed
// because to and from can be the same pixel.
template <int kBytes>
inline void CopyPixel(uint8_t *row, int to, int from, int bytes) {
  if (kBytes)
    memmove(row + (size_t)to * kBytes, row + (size_t)from * kBytes, kBytes);
  else
    memmove(row + (size_t)to * bytes, row + (size_t)from * bytes, (size_t)bytes);
}

// Works forwards in place, which needs a step of at least 1 so that no source pixel is overwritten
// before it is read. The source advances by step plus fraction / 256: 10 to 4 pixels with step 2
// and fraction 128 picks 0, 2, 5 and 7.
template <int kBytes>
void Shrink(uint8_t *row, int sourceCount, int destCount, int step, int fraction, int bytes) {
  int acc = fraction, s = 0;
  for (int d = 0; d < destCount; d++) {
    CopyPixel<kBytes>(row, d, s, bytes);
    s += step;
    if (acc >= 256) s++, acc -= 256;
    // Accumulated fractions may run past the end; the last source pixel is then repeated.
    if (s > sourceCount - 1) s = sourceCount - 1;
    acc += fraction;
  }
}

// Works backwards in place, so the widened pixels do not cover source pixels still to be read. 4
// to 10 pixels with step 2 and fraction 128 repeats them 2, 3, 2 and 3 times from the right,
// giving 0001122233.
template <int kBytes>
void Stretch(uint8_t *row, int sourceCount, int destCount, int step, int fraction, int bytes) {
  int acc = fraction, s = sourceCount - 1, d = destCount - 1;
  while (d >= 0) {
    int n = step;
    if (acc >= 256) n++, acc -= 256;
    acc += fraction;
    // Without this a step of 0 could leave d unchanged at the first pixel and the loop would never
    // end.
    if (n <= 0 && s == 0) n = 1;  // the first pixel fills what is left
    for (int k = 0; k < n && d >= 0; k++) CopyPixel<kBytes>(row, d--, s, bytes);
    if (s > 0) s--;
  }
}
}  // namespace

void ShrinkRow(uint8_t *row, int sourceCount, int destCount, int step, int fraction, int bytesPerPixel) {
  if (!row || sourceCount <= 0 || destCount <= 0) return;
  if (bytesPerPixel < 1) bytesPerPixel = 4;
  if (bytesPerPixel == 4)
    Shrink<4>(row, sourceCount, destCount, step, fraction, 4);
  else
    Shrink<0>(row, sourceCount, destCount, step, fraction, bytesPerPixel);
}

// The row buffer must have room for destCount pixels, not just the sourceCount it holds on entry.
void StretchRow(uint8_t *row, int sourceCount, int destCount, int step, int fraction, int bytesPerPixel) {
  if (!row || sourceCount <= 0 || destCount <= 0) return;
  if (bytesPerPixel < 1) bytesPerPixel = 4;
  if (bytesPerPixel == 4)
    Stretch<4>(row, sourceCount, destCount, step, fraction, 4);
  else
    Stretch<0>(row, sourceCount, destCount, step, fraction, bytesPerPixel);
}

// ---- Document units

void ZoomPoint(const ImageRecord *r, int32_t *x, int32_t *y) {
  // The view's zoom plays no part: the scale depends on the image's width and height alone.
  const int32_t scale = DocScaleOf(r->Width, r->Height);
  *x = ImageToDocUnits(*x, scale), *y = ImageToDocUnits(*y, scale);
}

void UnzoomPoint(const ImageRecord *r, int32_t *x, int32_t *y) {
  // Uses the same two sides as ZoomPoint, so a point converted there and back needs the image size
  // unchanged in between.
  const int32_t scale = DocScaleOf(r->Width, r->Height);
  *x = DocToImageUnits(*x, scale, 1), *y = DocToImageUnits(*y, scale, 1);
}
