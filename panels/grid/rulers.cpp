// The rulers of an image window: three windows of ZANRulerClass (the
// horizontal ruler, the vertical one and the corner box where they meet)
// along the MDI child's top and left edges, their scale in the image's ruler
// unit from the ruler origin, the marks that follow the pointer and the
// read-outs in ruler units. User-interface thread.
#include "panels/panels.h"
#include "panels/grid/gridcalc.h"
#include "panels/grid/guidescalc.h"
#include "core/app/app.h"
#include "core/display/view.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "resources/resource.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kRulerClass[] = "ZANRulerClass";
enum { RULER_HORZ_ID = 100, RULER_VERT_ID = 101, RULER_CORNER_ID = 102 };
enum { KIND_HORZ = 1, KIND_VERT = 2, KIND_CORNER = 3 };

// Window word 0 of each ruler window.
struct RulerData {
  int id, kind;
  RECT shown;  // the visible image rectangle and pane offset the scale was drawn for
  int offset;
};

bool s_registered;

void DrawRulerScale(ImageRecord *r, HDC dc, HWND ruler, int kind);

int Thickness() { return GetSystemMetrics(SM_CXSIZE) + 1; }

bool RulersOn(const ImageRecord *r) { return r && r->Guides && (r->ImageState & IS_RULERS); }

RulerData *DataOf(HWND w) { return (RulerData *)GetWindowLongPtrA(w, 0); }

// The ruler of kind under the MDI child, or null.
HWND FindRuler(HWND child, int kind) {
  if (!child) return nullptr;
  for (HWND w = GetWindow(child, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[32];
    if (GetClassNameA(w, name, sizeof name) && !lstrcmpiA(name, kRulerClass) && DataOf(w) && DataOf(w)->kind == kind)
      return w;
  }
  return nullptr;
}

HWND ChildOf(const ImageRecord *r) { return r && r->Pane ? GetParent(r->Pane) : nullptr; }

// How far the pane's client lies into the ruler along its length.
int PaneOffset(HWND pane, HWND ruler, int kind) {
  RECT p, q;
  GetWindowRect(pane, &p), GetWindowRect(ruler, &q);
  const bool border = (GetWindowLongPtrA(pane, GWL_STYLE) & WS_BORDER) != 0;
  if (kind == KIND_HORZ) return p.left - q.left + (border ? GetSystemMetrics(SM_CXBORDER) : 0);
  return p.top - q.top + (border ? GetSystemMetrics(SM_CYBORDER) : 0);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// One tick and its label, as the walk found them.
struct Tick {
  int at;   // ruler coordinate along its length
  int len;  // 0: not drawn
  std::string label;
};

// Ticks of one ruler: the walk over the visible image from the first step at
// or before its low edge, in the ruler's counting (the image's x, or y from
// the bottom or, with the top origin, from the top).
std::vector<Tick> WalkTicks(const ImageRecord *r, const GuidesRecord &g, int kind, const RECT &vis, int paneLength,
                            int offset, int full) {
  std::vector<Tick> ticks;
  const int unit = UnitFormIndex(g.RulerUnits, RULER_PIXELS);
  if (unit < 0) return ticks;
  const int axis = kind == KIND_HORZ ? 0 : 1;
  const int32_t dpi = r->Resolution[axis] < 1 ? GRID_DEFAULT_DPI : r->Resolution[axis];
  const bool flip = axis == 1 && g.RulerTopOrigin;
  // The visible range in the ruler's counting.
  int32_t lo = axis ? vis.top : vis.left, hi = axis ? vis.bottom : vis.right;
  if (flip) std::swap(lo, hi), lo = r->Height - 1 - lo, hi = r->Height - 1 - hi;
  const int32_t units = PixelToUnitForm(hi - lo + 1, unit, dpi);
  int32_t step = 0;
  const int k = RulerStepChoice(units, paneLength, &step);
  const int32_t origin = g.origin[unit][axis];
  // The first step at or before lo, by division: a far origin costs nothing.
  int64_t first, last;
  GridLineSpan(PixelToUnitForm(lo, unit, dpi), PixelToUnitForm(lo, unit, dpi), origin, step, &first, &last);
  int64_t u = origin + first * step;
  while (UnitFormToPixel((int32_t)u, unit, dpi) > lo) u -= step;
  while (UnitFormToPixel((int32_t)u, unit, dpi) < lo) u += step;
  for (; u <= INT32_MAX; u += step) {
    const int32_t p = UnitFormToPixel((int32_t)u, unit, dpi);
    if (p > hi) break;
    POINT w = {axis ? vis.left : p, axis ? (flip ? r->Height - 1 - p : p) : vis.top};
    ImageToWindowInPlace(r, &w);
    const int32_t rel = (int32_t)(u - origin);
    const int level = RulerTickLevel(rel, k);
    Tick t = {(axis ? w.y : w.x) + offset, full - 2 * (3 - level), ""};
    if (level == 3) t.label = RulerLabel(rel, unit);
    ticks.push_back(t);
    if (ticks.size() > 100000) break;  // a pane is never that long
  }
  return ticks;
}

void PaintRuler(HWND ruler, HDC dc, const RulerData &d) {
  RECT c;
  GetClientRect(ruler, &c);
  {
    GdiObject<HPEN> light(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
    GdiObject<HPEN> frame(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME)));
    SelectGuard keep(dc, light.get());
    if (d.kind == KIND_HORZ || d.kind == KIND_CORNER) Line(dc, 0, 0, c.right, 0);
    if (d.kind == KIND_VERT || d.kind == KIND_CORNER) Line(dc, 0, 0, 0, c.bottom);
    SelectObject(dc, frame.get());
    if (d.kind == KIND_HORZ || d.kind == KIND_CORNER) Line(dc, 0, c.bottom - 1, c.right, c.bottom - 1);
    if (d.kind == KIND_VERT || d.kind == KIND_CORNER) Line(dc, c.right - 1, 0, c.right - 1, c.bottom);
  }
  if (d.kind == KIND_CORNER) return;
  ImageRecord *r = WindowRecord(GetParent(ruler));
  if (r) DrawRulerScale(r, dc, ruler, d.kind);
}

LRESULT CALLBACK RulerClassProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  RulerData *d = DataOf(w);
  switch (message) {
    case WM_NCDESTROY:
      delete d;
      SetWindowLongPtrA(w, 0, 0);
      break;
    case WM_SETCURSOR: {
      const ImageRecord *r = WindowRecord(GetParent(w));
      if (r && r->Mutex && IsMutexBusy(r->Mutex)) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      if (dc && d) PaintRuler(w, dc, *d);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (d && !RulerMouse(w, message, wParam, lParam, d->kind == KIND_HORZ ? 2 : d->kind == KIND_VERT ? 1 : 3))
        return 0;
      break;
  }
  return DefWindowProcA(w, message, wParam, lParam);
}

bool Register() {
  if (s_registered) return true;
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = RulerClassProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = kRulerClass;
  if (!RegisterClassA(&wc)) {
    ErrorBox(nullptr, ProgramName(), MB_OK | MB_ICONEXCLAMATION, GetResString(IDS_ERR_REGISTERCLASS), kRulerClass);
    return false;
  }
  return s_registered = true;
}

}  // namespace

namespace {
// Made from another thread, the rulers are made on the frame's, and the
// window laid out again around them.
void CreateAndLayout(void *child) {
  if (!IsWindow((HWND)child)) return;
  CreateRulers((HWND)child);
  LayoutRulers((HWND)child, 1 | 2 | 4);
}
}  // namespace

void CreateRulers(HWND child) {
  if (!child || FindRuler(child, KIND_HORZ)) return;
  // A window belongs to the thread that makes it: made on a queue's thread
  // the rulers would go when that thread ends.
  if (!OnFrameThread()) {
    RunOnFrameThread(CreateAndLayout, child);
    return;
  }
  if (!Register()) return;
  const int ids[] = {RULER_HORZ_ID, RULER_VERT_ID, RULER_CORNER_ID};
  for (int kind = KIND_HORZ; kind <= KIND_CORNER; kind++) {
    HWND w = CreateWindowExA(0, kRulerClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 1, 1, child,
                             (HMENU)(INT_PTR)ids[kind - 1], g_instance, nullptr);
    if (w) SetWindowLongPtrA(w, 0, (LONG_PTR) new RulerData{ids[kind - 1], kind, {}, 0});
  }
}

void DestroyRulers(HWND child) {
  for (int kind = KIND_HORZ; kind <= KIND_CORNER; kind++)
    if (HWND w = FindRuler(child, kind)) DestroyWindow(w);
}

void LayoutRulers(HWND child, int flags) {
  if (!child) return;
  if (!FindRuler(child, KIND_HORZ)) {
    CreateRulers(child);
    if (!FindRuler(child, KIND_HORZ)) return;  // made later on the frame's thread
  }
  RECT c;
  GetClientRect(child, &c);
  const int t = Thickness(), W = c.right, H = c.bottom;
  struct Place {
    int kind, flag, x, y, w, h;
  } places[] = {{KIND_HORZ, 1, t, 0, W - t, t}, {KIND_VERT, 2, 0, t, t, H - t}, {KIND_CORNER, 4, 0, 0, t, t}};
  for (const Place &p : places) {
    HWND w = FindRuler(child, p.kind);
    if (!w || !(flags & p.flag)) continue;
    if (!(flags & 16)) MoveWindow(w, p.x, p.y, std::max(p.w, 0), std::max(p.h, 0), FALSE);
    if (!(flags & 8)) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

int AddRulerThickness(ImageRecord *r, int *x, int *y) {
  const int t = Thickness();
  if (r && !(r->ImageState & IS_RULERS)) return 0;
  if (x) *x += t;
  if (y) *y += t;
  return 1;
}

int AreRulersShown(ImageRecord *r) { return r ? (r->ImageState & IS_RULERS) != 0 : g_RulerState == RULER_ON; }

void RedrawRulers(ImageRecord *r, int flags) {
  if (!RulersOn(r)) return;
  HWND child = ChildOf(r);
  const UINT how = RDW_INVALIDATE | RDW_ERASE | ((flags & 128) ? RDW_UPDATENOW : 0);
  if (flags & 4)
    if (HWND w = FindRuler(child, KIND_HORZ)) RedrawWindow(w, nullptr, nullptr, how);
  if (flags & 8)
    if (HWND w = FindRuler(child, KIND_VERT)) RedrawWindow(w, nullptr, nullptr, how);
  if (flags & 64)
    if (HWND w = FindRuler(child, KIND_CORNER)) RedrawWindow(w, nullptr, nullptr, how);
}

namespace {

// Ticks and labels of one ruler (kind horizontal or vertical), then its mark.
void DrawRulerScale(ImageRecord *r, HDC dc, HWND ruler, int kind) {
  if (!RulersOn(r) || !r->Pane || (kind != KIND_HORZ && kind != KIND_VERT)) return;
  RECT vis, pane, c;
  if (!GetVisibleImageRect(r->Pane, &vis)) return;
  GetClientRect(r->Pane, &pane), GetClientRect(ruler, &c);
  const int s = GetSystemMetrics(SM_CXSIZE), full = s / 2;
  const bool horz = kind == KIND_HORZ;
  const int offset = PaneOffset(r->Pane, ruler, kind);
  GdiObject<HFONT> font(CreateFontA(-(s - s / 2), 0, horz ? 0 : 900, horz ? 0 : 900, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "ARIAL"));
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT)));
  GdiObject<HPEN> caption(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_ACTIVECAPTION)));
  SelectGuard keepFont(dc, font.get());
  SelectGuard keepPen(dc, pen.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(horz ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  SetTextCharacterExtra(dc, 1);
  if (RulerData *data = DataOf(ruler)) data->shown = vis, data->offset = offset;
  const std::vector<Tick> ticks = WalkTicks(r, *r->Guides, kind, vis, horz ? pane.right : pane.bottom, offset, full);
  auto tick = [&](const Tick &t) {
    if (horz)
      Line(dc, t.at, c.bottom - 2, t.at, c.bottom - 2 - t.len);
    else
      Line(dc, c.right - 2, t.at, c.right - 2 - t.len, t.at);
  };
  // Pass 1: every tick, and the widest label.
  int widest = 0;
  for (const Tick &t : ticks) {
    if (t.len > 0) tick(t);
    SIZE size = {};
    if (!t.label.empty() && GetTextExtentPoint32A(dc, t.label.c_str(), (int)t.label.size(), &size))
      widest = std::max<int>(widest, size.cx);
  }
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  const int W = widest + tm.tmAveCharWidth;
  // Pass 2: labels that keep clear of the one before, their ticks in the
  // caption colour. The vertical ruler without a top origin walks upward.
  const bool upward = !horz && !r->Guides->RulerTopOrigin;
  bool any = false;
  int end = 0;
  SelectObject(dc, caption.get());
  for (const Tick &t : ticks) {
    if (t.label.empty()) continue;
    if (any && (upward ? t.at + (W - W / 2) >= end : t.at - W / 2 <= end)) continue;
    tick(t);
    if (horz)
      TextOutA(dc, t.at, c.top, t.label.c_str(), (int)t.label.size());
    else
      TextOutA(dc, c.left, t.at, t.label.c_str(), (int)t.label.size());
    end = upward ? t.at - W / 2 : t.at + (W - W / 2);
    any = true;
  }
  SelectObject(dc, pen.get());
  UpdateRulerMarkers(r, dc, nullptr, horz ? 4 : 8);
}

}  // namespace

void RulersFollowView(ImageRecord *r) {
  if (!RulersOn(r) || !r->Pane) return;
  RECT vis;
  if (!GetVisibleImageRect(r->Pane, &vis)) vis = RECT{};
  HWND child = ChildOf(r);
  for (int kind : {KIND_HORZ, KIND_VERT}) {
    HWND w = FindRuler(child, kind);
    const RulerData *d = w ? DataOf(w) : nullptr;
    if (d && (!EqualRect(&d->shown, &vis) || d->offset != PaneOffset(r->Pane, w, kind)))
      InvalidateRect(w, nullptr, TRUE);
  }
}

void UpdateRulerMarkers(ImageRecord *r, HDC given, const POINT *at, int flags) {
  if (!RulersOn(r)) return;
  HWND child = ChildOf(r);
  const int t = Thickness();
  for (int axis = 0; axis < 2; axis++) {
    if (!(flags & (axis ? 8 : 4))) continue;
    HWND ruler = FindRuler(child, axis ? KIND_VERT : KIND_HORZ);
    if (!ruler) continue;
    WindowDC own;
    HDC dc = given;
    if (!dc) own = WindowDC(ruler), dc = own;
    if (!dc) continue;
    const int offset = PaneOffset(r->Pane, ruler, axis ? KIND_VERT : KIND_HORZ);
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT)));
    SelectGuard keep(dc, pen.get());
    const int rop = SetROP2(dc, R2_NOTXORPEN);
    auto mark = [&](int p) {
      if (axis)
        Line(dc, 0, p + offset, t, p + offset);
      else
        Line(dc, p + offset, 0, p + offset, t);
    };
    int32_t &kept = r->Guides->mark[axis];
    if (kept != -1) mark(kept);
    if (at) {
      kept = axis ? at->y : at->x;
      mark(kept);
    }
    SetROP2(dc, rop);
  }
}

int PixelToRulerUnits(ImageRecord *r, POINT *p, int flags) {
  if (!RulersOn(r) || !p) return 0;
  const GuidesRecord &g = *r->Guides;
  const int unit = UnitFormIndex(g.RulerUnits, RULER_PIXELS);
  if (unit < 0) return 0;
  if ((flags & 1) && g.RulerTopOrigin) p->y = r->Height - p->y - 1;
  p->x = PixelToUnitForm(p->x, unit, r->Resolution[0]);
  p->y = PixelToUnitForm(p->y, unit, r->Resolution[1]);
  if (flags & 1) p->x -= g.origin[unit][0], p->y -= g.origin[unit][1];
  static const int decimals[GRID_UNIT_FORMS] = {0, 2, 1, 1};
  return decimals[unit];
}

void UnregisterRulerClass() {
  if (s_registered) UnregisterClassA(kRulerClass, g_instance);
  s_registered = false;
}
