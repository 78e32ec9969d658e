// The grid of an image window: its record made with the image from the
// program-wide defaults (whose keys are the settings), drawn over the pane
// or painted below the drawing objects, and the snap of tool points to it
// and to the guides. Drawing runs on the user-interface thread; the snap on
// whichever thread tracks the tool.
#include "panels/panels.h"
#include "panels/grid/gridcalc.h"
#include "panels/grid/guidescalc.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/util/pixels.h"
#include "platform/handles.h"
#include <algorithm>
#include <new>
#include <vector>

namespace {

GridRecord s_defaults;

// The settings keys among the record's words, one place for both directions.
struct KeyField {
  int32_t *setting;
  int32_t GridRecord::*field;
};
const KeyField kKeyFields[] = {
    {&g_GridState, &GridRecord::GridState}, {&g_GridTopOrigin, &GridRecord::GridTopOrigin},
    {&g_GridShow, &GridRecord::GridShow},   {&g_GridUnits, &GridRecord::GridUnits},
    {&g_GridColor, &GridRecord::GridColor}, {&g_GridFlag, &GridRecord::GridFlag},
};
struct KeyPair {
  int32_t (*setting)[2];
  int32_t (GridRecord::*field)[2];
};
const KeyPair kKeyPairs[] = {{&g_GridDpi, &GridRecord::GridDpi},
                             {&g_GridFrequency, &GridRecord::GridFrequency},
                             {&g_GridOrigin, &GridRecord::GridOrigin}};

}  // namespace

GridRecord &GridDefaults() {
  for (const KeyField &k : kKeyFields) s_defaults.*k.field = *k.setting;
  for (const KeyPair &k : kKeyPairs)
    for (int a = 0; a < 2; a++) (s_defaults.*k.field)[a] = (*k.setting)[a];
  return s_defaults;
}

void StoreGridDefaults(const GridRecord &grid) {
  s_defaults = grid;
  for (const KeyField &k : kKeyFields) *k.setting = grid.*k.field;
  for (const KeyPair &k : kKeyPairs)
    for (int a = 0; a < 2; a++) (*k.setting)[a] = (grid.*k.field)[a];
}

void InitGridAndGuideDefaults() {
  GridRecord g = GridDefaults();
  GridConvertUnits(&g, GRID_CONVERT_ALL);
  StoreGridDefaults(g);
  GuidesRecord &guides = GuidesDefaults();
  RulerConvertUnits(&guides, RULER_CONVERT_ALL);
  StoreGuidesDefaults(guides);
}

uint32_t NewImageViewFlags() {
  // Only "on" turns them on: the off states are non-zero too.
  uint32_t flags = g_GridState == GRID_ON ? (uint32_t)IS_GRIDSNAP : 0u;
  if (g_RulerState == RULER_ON) flags |= IS_RULERS;
  return flags;
}

int AllocImageGrid(ImageRecord *r, int mode) {
  if (!r) return 0;
  delete r->Grid;
  r->Grid = nullptr;
  if (mode != 1) return 0;
  r->Grid = new (std::nothrow) GridRecord(GridDefaults());
  return r->Grid ? ZE_OK : ZE_NOMEM;
}

namespace {

int OpeningGrid(ImageRecord *r) { return (r->ImageState & IS_GRIDSNAP) ? AllocImageGrid(r, 1) : ZE_OK; }
void FreeingGrid(ImageRecord *r) { AllocImageGrid(r, 0); }

const ImageHooks kImageHooks = {OpeningGrid, FreeingGrid, nullptr};
[[maybe_unused]] const bool s_hooksRegistered = (RegisterImageHooks(&kImageHooks), true);

}  // namespace

void GridUnitsToPixels(const ImageRecord *r, const GridRecord *grid, POINT *p) {
  int32_t x = p->x, y = p->y;
  GridPointToPixels(*grid, r->Height, &x, &y);
  p->x = x, p->y = y;
}

RECT *GetVisibleImageRect(HWND pane, RECT *rect) {
  const ImageRecord *r = WindowRecord(pane);
  RECT client;
  if (!r || !rect || r->ZoomXNum <= 0 || r->ZoomXDen <= 0 || r->ZoomYNum <= 0 || r->ZoomYDen <= 0 ||
      !GetClientRect(pane, &client) || client.right <= 0 || client.bottom <= 0)
    return nullptr;
  // A pane wider or taller than the picture maps its corners by the ratio;
  // the rectangle is the picture's part of it.
  RECT image;
  WindowToImageRect(r, &client, &image);
  rect->left = std::max<LONG>(image.left, 0), rect->right = std::min<LONG>(image.right, r->Width - 1);
  rect->top = std::max<LONG>(image.top, 0), rect->bottom = std::min<LONG>(image.bottom, r->Height - 1);
  return rect->left <= rect->right && rect->top <= rect->bottom ? rect : nullptr;
}

namespace {

bool GridOn(const ImageRecord *r) { return r && r->Grid && (r->ImageState & IS_GRIDSNAP); }
bool GridDrawn(const ImageRecord *r) { return GridOn(r) && r->Grid->GridShow; }

bool GuidesDrawn(const ImageRecord *r) {
  return r && r->Guides && (r->ImageState & IS_RULERS) && r->Guides->RulerShowGuides;
}
bool GuidesBelow(const ImageRecord *r) { return GuidesDrawn(r) && (r->Guides->RulerFlag & GUIDES_BELOW_OBJECTS); }

// The window columns of the vertical lines and the window rows of the
// horizontal ones over the visible image rectangle vis, each once, found by
// division from the origin.
void GridWindowLines(const ImageRecord *r, const RECT &vis, std::vector<int> *cols, std::vector<int> *rows) {
  const GridRecord &g = *r->Grid;
  const int unit = UnitFormIndex(g.GridUnits, GRID_PIXELS);
  if (unit < 0) return;
  for (int a = 0; a < 2; a++) {
    const int32_t s = GridAxisSpacing(g, a);
    if (!s) continue;
    const int32_t lo = a ? vis.top : vis.left, hi = a ? vis.bottom : vis.right;
    // The unit form runs down from the top row with a top origin.
    auto toUnit = [&](int32_t p) {
      if (a && g.GridTopOrigin) p = r->Height - p - 1;
      return PixelToUnitForm(p, unit, g.GridDpi[a]);
    };
    int64_t first, last;
    GridLineSpan(toUnit(lo), toUnit(hi), g.origin[unit][a], s, &first, &last);
    std::vector<int> &out = a ? *rows : *cols;
    for (int64_t k = first; k <= last; k++) {
      const int64_t u = g.origin[unit][a] + k * s;
      if (u < INT32_MIN || u > INT32_MAX) continue;
      int32_t p = UnitFormToPixel((int32_t)u, unit, g.GridDpi[a]);
      if (a && g.GridTopOrigin) p = r->Height - p - 1;
      if (p < lo || p > hi) continue;
      POINT w = {a ? vis.left : p, a ? p : vis.top};
      ImageToWindowInPlace(r, &w);
      out.push_back(a ? w.y : w.x);
    }
    // Lines closer than a window pixel drawn once: XOR would take them off again.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

COLORREF GridColorRef(int32_t color) { return RGB((color >> 16) & 255, (color >> 8) & 255, color & 255); }

// Plus signs five pixels each way at every column and row, XOR-ed or copied
// in colour. A dense grid has a mark at every window pixel, millions of
// lines: the pixels each sign covers (an odd number of times, for XOR,
// where signs overlap) are gathered in a mask and put on the window in one
// blit. Without the mask's memory they are drawn one by one.
void DrawPlusSigns(HDC dc, const std::vector<int> &cols, const std::vector<int> &rows, bool invert, COLORREF colour) {
  if (cols.empty() || rows.empty()) return;
  const int left = cols.front() - 2, top = rows.front() - 2;
  const int w = cols.back() + 3 - left, h = rows.back() + 3 - top, stride = ((w + 31) / 32) * 4;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info = {};
  info.header = {sizeof info.header, w, -h, 1, 1, BI_RGB, 0, 0, 0, 2, 2};
  info.colours[1] = {255, 255, 255, 0};
  void *bits = nullptr;
  GdiObject<HBITMAP> mask(CreateDIBSection(dc, (BITMAPINFO *)&info, DIB_RGB_COLORS, &bits, nullptr, 0));
  MemoryDC source(dc);
  if (!mask || !bits || !source.dc) {
    // The upright arm leaves out the centre, which XOR would otherwise take off again.
    for (int y : rows)
      for (int x : cols) {
        MoveToEx(dc, x - 2, y, nullptr), LineTo(dc, x + 3, y);
        MoveToEx(dc, x, y - 2, nullptr), LineTo(dc, x, y);
        MoveToEx(dc, x, y + 1, nullptr), LineTo(dc, x, y + 3);
      }
    return;
  }
  uint8_t *m = (uint8_t *)bits;
  auto mark = [&](int x, int y) {
    uint8_t &byte = m[(size_t)(y - top) * stride + (x - left) / 8];
    const uint8_t bit = (uint8_t)(0x80 >> ((x - left) & 7));
    byte = invert ? (uint8_t)(byte ^ bit) : (uint8_t)(byte | bit);
  };
  for (int y : rows)
    for (int x : cols) {
      for (int d = -2; d <= 2; d++) mark(x + d, y);
      for (int d : {-2, -1, 1, 2}) mark(x, y + d);
    }
  // The mask's set bits take the colour (copy) or turn the window's pixels
  // by it (XOR); elsewhere the window stays.
  SelectGuard keepMask(source.dc, mask.get());
  GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  SelectGuard keepBrush(dc, brush.get());
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, left, top, w, h, source.dc, 0, 0, invert ? 0x006A01E9 : 0x00E20746);
  SetTextColor(dc, text), SetBkColor(dc, back);
}

}  // namespace

void DrawGridXor(ImageRecord *r, const RECT *clip) {
  if (!GridDrawn(r) || !r->Pane) return;
  RECT vis, client;
  if (!GetVisibleImageRect(r->Pane, &vis) || !GetClientRect(r->Pane, &client)) return;
  std::vector<int> cols, rows;
  GridWindowLines(r, vis, &cols, &rows);
  if (cols.empty() && rows.empty()) return;
  WindowDC own;
  HDC dc = r->PaneDC;
  if (!dc) own = WindowDC(r->Pane), dc = own;
  if (!dc) return;
  const int saved = SaveDC(dc);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  SetROP2(dc, (r->Grid->GridFlag & GRID_INVERT) ? R2_XORPEN : R2_COPYPEN);
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, GridColorRef(r->Grid->GridColor)));
  SelectGuard keep(dc, pen.get());
  const bool spaced[2] = {GridAxisSpacing(*r->Grid, 0) != 0, GridAxisSpacing(*r->Grid, 1) != 0};
  if (spaced[0] && spaced[1]) {
    DrawPlusSigns(dc, cols, rows, (r->Grid->GridFlag & GRID_INVERT) != 0, GridColorRef(r->Grid->GridColor));
  } else {
    for (int x : cols) MoveToEx(dc, x, client.top, nullptr), LineTo(dc, x, client.bottom);
    for (int y : rows) MoveToEx(dc, client.left, y, nullptr), LineTo(dc, client.right, y);
  }
  RestoreDC(dc, saved);
}

void PaintGridBelowObjects(const PixelBuffer *buffer, ImageRecord *r) {
  if (!buffer || !buffer->data || !GridDrawn(r) || !(r->Grid->GridFlag & GRID_BELOW_OBJECTS)) return;
  const PixelRect &at = buffer->rect;
  // The buffer's window rectangle in the image; nothing when it does not map.
  const RECT window = {at.left, at.top, at.right, at.bottom};
  RECT vis;
  if (window.right <= window.left || window.bottom <= window.top || !WindowToImageRect(r, &window, &vis)) return;
  std::vector<int> cols, rows;
  GridWindowLines(r, vis, &cols, &rows);
  COLORREF colour = GridColorRef(r->Grid->GridColor);
  {
    WindowDC screen(nullptr);
    if (screen.dc && GetDeviceCaps(screen, BITSPIXEL) < 16) colour = GetNearestColor(screen, colour);
  }
  const int mode = (r->Grid->GridFlag & GRID_INVERT) ? PIX_XOR : PIX_COPY;
  const uint8_t pixel[4] = {GetBValue(colour), GetGValue(colour), GetRValue(colour),
                            (uint8_t)(mode == PIX_XOR ? 0 : 255)};
  // Window points to the buffer's columns and bottom-up rows.
  auto bx = [&](int x) { return x - at.left; };
  auto by = [&](int y) { return at.bottom - 1 - y; };
  const int w = buffer->width, h = buffer->height;
  const bool spaced[2] = {GridAxisSpacing(*r->Grid, 0) != 0, GridAxisSpacing(*r->Grid, 1) != 0};
  // Pixels outside the buffer are not written: the marks and lines clip there.
  if (spaced[0] && spaced[1]) {
    for (int y : rows)
      for (int x : cols) {
        const int cx = bx(x), cy = by(y);
        PixDrawLine(buffer, pixel, cx - 2, cy, cx + 2, cy, mode);
        PixDrawLine(buffer, pixel, cx, cy - 2, cx, cy - 1, mode);
        PixDrawLine(buffer, pixel, cx, cy + 1, cx, cy + 2, mode);
      }
  } else {
    for (int x : cols) PixDrawLine(buffer, pixel, bx(x), 0, bx(x), h - 1, mode);
    for (int y : rows) PixDrawLine(buffer, pixel, 0, by(y), w - 1, by(y), mode);
  }
}

int SnapToGrid(ImageRecord *r, int32_t *x, int32_t *y) {
  if (!r || !x || !y) return 0;
  if (!GridOn(r)) return SnapToGuides(r, x, y);
  GridRecord &g = *r->Grid;
  for (int a = 0; a < 2; a++) g.GridDpi[a] = r->Resolution[a] < 1 ? GRID_DEFAULT_DPI : r->Resolution[a];
  const int32_t tolerance[2] = {SnapTolerance(g_ObjectMinFindRadius, r->ZoomXNum, r->ZoomXDen),
                                SnapTolerance(g_ObjectMinFindRadius, r->ZoomYNum, r->ZoomYDen)};
  int32_t gx = *x, gy = *y, hx = *x, hy = *y;
  const int gridBits = GridSnapPoint(g, r->Height, tolerance, &gx, &gy);
  const int guideBits = SnapToGuides(r, &hx, &hy);
  return CombineSnaps(*x, *y, gridBits, gx, gy, guideBits, hx, hy, x, y);
}

int IsGridShown(ImageRecord *r) { return r ? (r->ImageState & IS_GRIDSNAP) != 0 : g_GridState == GRID_ON; }

void DrawGridAndGuides(ImageRecord *r, const RECT *clip) {
  DrawGridXor(r, clip);
  DrawGuidesXor(r, clip);
}

void XorGridAndGuides(ImageRecord *r, const RECT *clip) {
  if (GridDrawn(r) && !(r->Grid->GridFlag & GRID_BELOW_OBJECTS)) DrawGridXor(r, clip);
  if (GuidesDrawn(r) && !GuidesBelow(r)) DrawGuidesXor(r, clip);
}

void PaintGridAndGuides(const PixelBuffer *buffer, ImageRecord *r) {
  PaintGridBelowObjects(buffer, r);
  PaintGuidesBelowObjects(buffer, r);
}

int IsGridBelowObjects(ImageRecord *r) {
  return (GridDrawn(r) && (r->Grid->GridFlag & GRID_BELOW_OBJECTS)) || GuidesBelow(r) ? 1 : 0;
}
