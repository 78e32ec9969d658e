// The guides of an image window: the program-wide defaults (whose keys are
// the ruler settings) and the image's record made from them, the guides
// drawn over the pane or painted below the drawing objects, the guide under
// a point, the snap of tool points to guides, and the mouse on the rulers
// and the pane that drags guides and the ruler origin. User-interface
// thread, except the snap, which runs on whichever thread tracks the tool.
#include "panels/panels.h"
#include "panels/grid/gridcalc.h"
#include "panels/grid/guidescalc.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/util/pixels.h"
#include "resources/resource.h"
#include <algorithm>
#include <new>
#include <vector>

namespace {

GuidesRecord s_defaults;
bool s_defaultsMade;

// The settings keys among the record's words, one place for both directions.
struct KeyField {
  int32_t *setting;
  int32_t GuidesRecord::*field;
};
const KeyField kKeyFields[] = {
    {&g_RulerState, &GuidesRecord::RulerState},
    {&g_RulerTopOrigin, &GuidesRecord::RulerTopOrigin},
    {&g_RulerShowGuides, &GuidesRecord::RulerShowGuides},
    {&g_RulerUnits, &GuidesRecord::RulerUnits},
    {&g_RulerGuidesColor, &GuidesRecord::RulerGuidesColor},
    {&g_RulerFlag, &GuidesRecord::RulerFlag},
};
struct KeyPair {
  int32_t (*setting)[2];
  int32_t (GuidesRecord::*field)[2];
};
const KeyPair kKeyPairs[] = {{&g_RulerDpi, &GuidesRecord::RulerDpi}, {&g_RulerOrigin, &GuidesRecord::RulerOrigin}};

}  // namespace

GuidesRecord &GuidesDefaults() {
  if (!s_defaultsMade) InitGuidesRecord(&s_defaults), s_defaultsMade = true;
  for (const KeyField &k : kKeyFields) s_defaults.*k.field = *k.setting;
  for (const KeyPair &k : kKeyPairs)
    for (int a = 0; a < 2; a++) (s_defaults.*k.field)[a] = (*k.setting)[a];
  return s_defaults;
}

void StoreGuidesDefaults(const GuidesRecord &g) {
  if (&g != &s_defaults) s_defaults = g;
  s_defaultsMade = true;
  for (const KeyField &k : kKeyFields) *k.setting = g.*k.field;
  for (const KeyPair &k : kKeyPairs)
    for (int a = 0; a < 2; a++) (*k.setting)[a] = (g.*k.field)[a];
}

namespace {

// A queue's answer to a Yes/No question when it plays without dialogs.
int Ask(UINT text, UINT style, int queueBit) {
  if (QueueSkipsDialog()) return (GuidesDefaults().RulerFlag & queueBit) ? IDYES : IDNO;
  return ErrorBox(nullptr, GetResString(IDS_RULERGUIDES), style | MB_ICONQUESTION, "%s", GetResString(text));
}

}  // namespace

int AllocImageGuides(ImageRecord *r, int flags) {
  if (!r) return 0;
  delete r->Guides;
  r->Guides = nullptr;
  if (!(flags & 1)) return 0;
  GuidesRecord &d = GuidesDefaults();
  GuidesRecord *g = new (std::nothrow) GuidesRecord(d);
  if (!g) return ZE_NOMEM;
  g->mark[0] = g->mark[1] = -1;
  if (g->count[0] > 0 || g->count[1] > 0) {
    // The answer comes from the record a queue line set (bit 6, bit 5).
    if (Ask(IDS_GUIDES_COPYTONEW, MB_YESNO, GUIDES_QUEUE_COPY) != IDYES) {
      ClearGuides(g);
    } else if ((g->imageSize[0] != r->Width || g->imageSize[1] != r->Height) &&
               Ask(IDS_GUIDES_RESIZE, MB_YESNO, GUIDES_QUEUE_RESIZE) == IDYES) {
      const int32_t first[2] = {0, 0}, count[2] = {g->count[0], g->count[1]};
      RescaleGuideRanges(g, r->Width, r->Height, first, count);
    }
  }
  g->imageSize[0] = r->Width, g->imageSize[1] = r->Height;
  r->Guides = g;
  return 0;
}

namespace {

int OpeningGuides(ImageRecord *r) { return (r->ImageState & IS_RULERS) ? AllocImageGuides(r, 1) : ZE_OK; }
void FreeingGuides(ImageRecord *r) { AllocImageGuides(r, 0); }

const ImageHooks kImageHooks = {OpeningGuides, FreeingGuides, nullptr};
[[maybe_unused]] const bool s_hooksRegistered = (RegisterImageHooks(&kImageHooks), true);

bool RulersOn(const ImageRecord *r) { return r && r->Guides && (r->ImageState & IS_RULERS); }
bool GuidesShown(const ImageRecord *r) { return RulersOn(r) && r->Guides->RulerShowGuides; }

COLORREF ColorRef(int32_t color) { return RGB((color >> 16) & 255, (color >> 8) & 255, color & 255); }

// Image pixels per window pixel on each axis, at least 1: a reach or a
// tolerance in window pixels grows with a reduced view.
void Scaled(const ImageRecord *r, int32_t radius, int32_t out[2]) {
  const int32_t num[2] = {r->ZoomXNum, r->ZoomYNum}, den[2] = {r->ZoomXDen, r->ZoomYDen};
  for (int a = 0; a < 2; a++) out[a] = num[a] > 0 && den[a] > num[a] ? radius * den[a] / num[a] : radius;
}

// The window columns of the vertical guides and the rows of the horizontal
// ones within the visible image rectangle vis, each once (XOR would take a
// second line off again).
void GuideWindowLines(const ImageRecord *r, const RECT &vis, std::vector<int> *cols, std::vector<int> *rows) {
  const GuidesRecord &g = *r->Guides;
  for (int list = 0; list < 2; list++) {
    std::vector<int> &out = list ? *rows : *cols;
    const int n = std::clamp<int32_t>(g.count[list], 0, GUIDES_MAX);
    for (int i = 0; i < n; i++) {
      const int32_t v = g.guides[list][i];
      if (v == -1 || v < (list ? vis.top : vis.left) || v > (list ? vis.bottom : vis.right)) continue;
      POINT w = {list ? vis.left : v, list ? v : vis.top};
      ImageToWindowInPlace(r, &w);
      out.push_back(list ? w.y : w.x);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

}  // namespace

void DrawGuidesXor(ImageRecord *r, const RECT *clip) {
  if (!GuidesShown(r) || !r->Pane) return;
  RECT vis, client;
  if (!GetVisibleImageRect(r->Pane, &vis) || !GetClientRect(r->Pane, &client)) return;
  std::vector<int> cols, rows;
  GuideWindowLines(r, vis, &cols, &rows);
  if (cols.empty() && rows.empty()) return;
  WindowDC own;
  HDC dc = r->PaneDC;
  if (!dc) own = WindowDC(r->Pane), dc = own;
  if (!dc) return;
  const int saved = SaveDC(dc);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  SetROP2(dc, (r->Guides->RulerFlag & GUIDES_INVERT) ? R2_XORPEN : R2_COPYPEN);
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, ColorRef(r->Guides->RulerGuidesColor)));
  SelectGuard keep(dc, pen.get());
  for (int x : cols) MoveToEx(dc, x, client.top, nullptr), LineTo(dc, x, client.bottom);
  for (int y : rows) MoveToEx(dc, client.left, y, nullptr), LineTo(dc, client.right, y);
  RestoreDC(dc, saved);
}

void PaintGuidesBelowObjects(const PixelBuffer *buffer, ImageRecord *r) {
  if (!buffer || !buffer->data || !GuidesShown(r) || !(r->Guides->RulerFlag & GUIDES_BELOW_OBJECTS)) return;
  const PixelRect &at = buffer->rect;
  const RECT window = {at.left, at.top, at.right, at.bottom};
  RECT vis;
  if (window.right <= window.left || window.bottom <= window.top || !WindowToImageRect(r, &window, &vis)) return;
  std::vector<int> cols, rows;
  GuideWindowLines(r, vis, &cols, &rows);
  COLORREF colour = ColorRef(r->Guides->RulerGuidesColor);
  {
    WindowDC screen(nullptr);
    if (screen.dc && GetDeviceCaps(screen, BITSPIXEL) < 16) colour = GetNearestColor(screen, colour);
  }
  const int mode = (r->Guides->RulerFlag & GUIDES_INVERT) ? PIX_XOR : PIX_COPY;
  const uint8_t pixel[4] = {GetBValue(colour), GetGValue(colour), GetRValue(colour),
                            (uint8_t)(mode == PIX_XOR ? 0 : 255)};
  const int w = buffer->width, h = buffer->height;
  for (int x : cols)
    if (x >= at.left && x < at.right) PixDrawLine(buffer, pixel, x - at.left, 0, x - at.left, h - 1, mode);
  for (int y : rows)
    if (y >= at.top && y < at.bottom) PixDrawLine(buffer, pixel, 0, at.bottom - 1 - y, w - 1, at.bottom - 1 - y, mode);
}

uint32_t HitTestGuide(const ImageRecord *r, const GuidesRecord *g, const POINT *p) {
  if (!r || !g || !p) return GUIDE_NONE;
  int32_t reach[2];
  Scaled(r, g_ObjectMinFindRadius, reach);
  return HitTestGuideList(*g, p->x, p->y, reach);
}

int SnapToGuides(ImageRecord *r, int32_t *x, int32_t *y) {
  if (!RulersOn(r) || !x || !y || !(r->Guides->RulerFlag & GUIDES_SNAP)) return 0;
  const int32_t tolerance[2] = {SnapTolerance(g_ObjectMinFindRadius, r->ZoomXNum, r->ZoomXDen),
                                SnapTolerance(g_ObjectMinFindRadius, r->ZoomYNum, r->ZoomYDen)};
  return SnapPointToGuides(*r->Guides, tolerance, x, y);
}

// ---- The mouse on the rulers and the pane

namespace {

enum { DRAG_NONE = 0, DRAG_VERTICAL = 1, DRAG_HORIZONTAL = 2, DRAG_ORIGIN = 3 };

// One drag at a time: the mouse is captured during it.
struct DragState {
  int kind = DRAG_NONE;
  int index = GUIDE_NONE;
  int32_t old = -1;           // the guide's position before the drag
  POINT feedback = {-1, -1};  // the last feedback's pane point; x -1 none
  bool moved = false, overImage = false;
  RECT pane = {};
  HWND window = nullptr;
};
DragState s_drag;

HWND PaneFor(HWND window, int source) {
  return source == 0 ? window : (HWND)GetWindowLongPtrA(GetParent(window), GWLP_PANE);
}

// The pointer on the pane, and its image point when it lies over the image.
bool PointerOnImage(const ImageRecord *r, HWND window, HWND pane, int source, LPARAM lParam, POINT *at, POINT *image) {
  // The message's own point, not the pointer's present place: a busy window
  // reads a release late, after the pointer has moved on.
  *at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (source != 0) MapWindowPoints(window, pane, at, 1);
  RECT c;
  GetClientRect(pane, &c);
  if (!PtInRect(&c, *at)) return false;
  *image = *at;
  WindowToImageInPlace(r, image);
  return image->x >= 0 && image->x < r->Width && image->y >= 0 && image->y < r->Height;
}

void XorLine(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// The drag's feedback at a pane point: the guide's line across the pane in
// the guides' colour, or the origin's cross-hair in grey; drawn twice it is gone.
void DrawFeedback(const ImageRecord *r, HWND pane, POINT at) {
  WindowDC dc(pane);
  if (!dc.dc) return;
  const RECT &c = s_drag.pane;
  GdiObject<HPEN> pen(
      CreatePen(PS_SOLID, 1, s_drag.kind == DRAG_ORIGIN ? RGB(128, 128, 128) : ColorRef(r->Guides->RulerGuidesColor)));
  SelectGuard keep(dc, pen.get());
  const int rop = SetROP2(dc, R2_XORPEN);
  if (s_drag.kind != DRAG_HORIZONTAL) XorLine(dc, at.x, c.top, at.x, c.bottom);
  if (s_drag.kind != DRAG_VERTICAL) XorLine(dc, c.left, at.y, c.right, at.y);
  SetROP2(dc, rop);
}

void EraseFeedback(const ImageRecord *r, HWND pane) {
  if (s_drag.feedback.x != -1) DrawFeedback(r, pane, s_drag.feedback);
  s_drag.feedback = {-1, -1};
}

// The pane's one-pixel column (vertical) or row of a guide's position.
void InvalidateGuideLine(const ImageRecord *r, int list, int32_t position) {
  if (position < 0 || !r->Pane) return;
  POINT w = {list ? 0 : position, list ? position : 0};
  ImageToWindowInPlace(r, &w);
  RECT c;
  GetClientRect(r->Pane, &c);
  if (list)
    c.top = w.y, c.bottom = w.y + 1;
  else
    c.left = w.x, c.right = w.x + 1;
  InvalidateRect(r->Pane, &c, FALSE);
}

// The ruler origin at an image point (y as the rulers count it).
void SetOrigin(ImageRecord *r, POINT p) {
  GuidesRecord &g = *r->Guides;
  const int32_t at[2] = {p.x, g.RulerTopOrigin ? r->Height - p.y - 1 : p.y};
  for (int a = 0; a < 2; a++) {
    int32_t forms[GRID_UNIT_FORMS];
    ConvertUnitForms(at[a], 0, r->Resolution[a], forms);
    for (int u = 0; u < GRID_UNIT_FORMS; u++) g.origin[u][a] = forms[u];
  }
  RulerConvertUnits(&g, 0);
}

int RunSetGuide(HWND window, ImageRecord *r) {
  const int list = (r->Guides->RulerFlag & GUIDES_SET_HORIZONTAL) ? GUIDE_HORIZONTAL : GUIDE_VERTICAL;
  if (RunSetGuideDialog(window, r->Guides) != 1) return 0;
  InvalidateGuideLine(r, list, r->Guides->guides[list][r->Guides->count[list] - 1]);
  StoreGuidesDefaults(*r->Guides);
  return 0;
}

}  // namespace

int RulerMouse(HWND window, UINT message, WPARAM, LPARAM lParam, int source) {
  HWND pane = PaneFor(window, source);
  ImageRecord *r = WindowRecord(pane);
  if (!RulersOn(r)) return 1;
  GuidesRecord &g = *r->Guides;
  POINT at = {}, image = {};
  const bool over = PointerOnImage(r, window, pane, source, lParam, &at, &image);
  const bool dragging = s_drag.kind != DRAG_NONE && s_drag.window == window;
  switch (message) {
    case WM_LBUTTONDOWN: {
      DragState d;
      if (source == 1 || source == 2) {
        if (g.count[source - 1] >= GUIDES_MAX) return 1;
        d.kind = source, d.index = g.count[source - 1];
      } else if (source == 3) {
        d.kind = DRAG_ORIGIN;
      } else {
        if (!over || (g.RulerFlag & GUIDES_LOCKED)) return 1;
        const uint32_t hit = HitTestGuide(r, &g, &image);
        if ((hit & 0xFFFF) == GUIDE_NONE) return 1;
        d.kind = (int)(hit >> 16), d.index = (int)(hit & 0xFFFF);
        d.old = g.guides[d.kind - 1][d.index];
      }
      d.window = window;
      GetClientRect(pane, &d.pane);
      s_drag = d;
      SetCapture(window);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (!dragging) return 1;
      if (source != 0) UpdateRulerMarkers(r, nullptr, &at, 12);
      EraseFeedback(r, pane);
      if (over) DrawFeedback(r, pane, at), s_drag.feedback = at;
      s_drag.moved = true, s_drag.overImage = over;
      return 0;
    case WM_LBUTTONUP: {
      if (!dragging) return 1;
      EraseFeedback(r, pane);
      const DragState d = s_drag;
      s_drag = DragState{};
      ReleaseCapture();
      if (!d.moved) return 0;
      if (d.kind == DRAG_ORIGIN) {
        if (!d.overImage)
          SetOrigin(r, {0, g.RulerTopOrigin ? r->Height - 1 : 0});
        else if (over)
          SetOrigin(r, image);
        RedrawRulers(r, 4 | 8);
        return 0;
      }
      const int list = d.kind - 1;
      const bool added = source != 0;
      if (over) {
        g.guides[list][d.index] = list ? image.y : image.x;
        if (added) g.count[list]++;
      } else if (added) {
        g.guides[list][d.index] = -1;
      } else {
        RemoveGuide(&g, list, d.index);
      }
      if (!added) InvalidateGuideLine(r, list, d.old);
      if (over) InvalidateGuideLine(r, list, list ? image.y : image.x);
      StoreGuidesDefaults(g);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (source == 1 || source == 2) {
        if (g.count[source - 1] >= GUIDES_MAX) return 1;
        g.RulerFlag = source == 2 ? g.RulerFlag | GUIDES_SET_HORIZONTAL : g.RulerFlag & ~GUIDES_SET_HORIZONTAL;
        return RunSetGuide(GetParent(window), r);
      }
      if (source == 3) {
        PostMessageA(g_frame, WM_COMMAND, CMD_ViewRulers, 0);
        return 0;
      }
      if (over && !(g.RulerFlag & GUIDES_LOCKED)) {
        const uint32_t hit = HitTestGuide(r, &g, &image);
        if ((hit & 0xFFFF) == GUIDE_NONE) return 1;
        const int list = (int)(hit >> 16) - 1;
        const int32_t old = g.guides[list][hit & 0xFFFF];
        RemoveGuide(&g, list, (int)(hit & 0xFFFF));
        InvalidateGuideLine(r, list, old);
        StoreGuidesDefaults(g);
        return 0;
      }
      return 1;
  }
  return 1;
}
