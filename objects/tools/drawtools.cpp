// The draw tools on an image pane: rectangle and oval drags, freehand and
// Bezier paths, each kept in the draw buffer while its gesture lasts and
// shown by XOR feedback that a second drawing takes away; their objects go
// into the active set (lassos in paint mode, drawing objects in draw mode).
// Points are kept in document units and converted for drawing only, through
// the view's own conversions, so feedback and outlines follow every scroll
// and zoom. The pick, node and text tools are objects/tools/pick.cpp's,
// objects/tools/nodes.cpp's and objects/text/texttool.cpp's.
#include "objects/tools/drawtools.h"
#include "core/app/app.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "objects/model/flatten.h"
#include "objects/model/layers.h"
#include "objects/fills/bitmapfill.h"
#include "objects/render/display.h"
#include "objects/objects.h"
#include "objects/render/outline.h"
#include "objects/tools/nodes.h"
#include "objects/tools/pick.h"
#include "objects/text/texttool.h"
#include "panels/panels.h"
#include "platform/handles.h"
#include "resources/resource.h"
#include <windowsx.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const UINT_PTR kLeaveTimer = 2104;

// The gesture in progress: program-wide, as the draw buffer is.
struct ToolState {
  HWND pane;       // the pane the pending gesture belongs to
  int buttonDown;  // the left button went down in a tool handler
  int constrain;   // Ctrl: squares and circles
  struct ShapeKeys {
    int proportion;            // a bitmap fill's width to height (Shift up, bitmap fill state)
    int32_t bitmapW, bitmapH;  // that fill's picture, pixels
  } shape;
  int rubberShown;     // the line from the last node to the cursor is drawn
  ObjPoint rubberEnd;  // its cursor end, document units
  POINT lastSample;    // the last freehand sample, window units
  int closing;         // the Bezier press is on the first node
  int timer;           // the leave timer runs
  int tool;            // the tool the gesture was started with
} s_tool;

// Ctrl as the message says, or as the keyboard's state says.
bool CtrlHeld(WPARAM wParam) { return (wParam & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0; }
bool ShiftHeld(WPARAM wParam) { return (wParam & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0; }

PathPoint NodeAt(ObjPoint p) { return PathPointAt(p.x, p.y, p.x, p.y, p.x, p.y); }

ObjPoint ToDoc(const ImageRecord *r, POINT w) { return ObjWindowToDoc(r, w); }
POINT ToWindow(const ImageRecord *r, int32_t x, int32_t y) { return ObjDocToWindow(r, x, y); }
// A window point in document units moved to the grid and guides.
ObjPoint SnappedDoc(ImageRecord *r, POINT w) {
  ObjPoint p = ToDoc(r, w);
  ObjSnapPoint(r, &p.x, &p.y);
  return p;
}

POINT MousePoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

using XorSurface = ObjXorSurface;

// Document points as one polyline in window units; closed adds the first
// point at the end.
void XorPoints(const ImageRecord *r, HDC dc, const ObjPoint *points, int32_t count, bool closed) {
  if (!dc || count < 2) return;
  std::vector<POINT> line;
  line.reserve((size_t)count + 1);
  for (int32_t i = 0; i < count; i++) line.push_back(ToWindow(r, points[i].x, points[i].y));
  if (closed) line.push_back(line.front());
  Polyline(dc, line.data(), (int)line.size());
}

}  // namespace

void XorContours(const ImageRecord *r, HDC dc, const ContourList &list, bool closed) {
  for (int32_t i = 0; i < list.count; i++) XorPoints(r, dc, list.entries[i].points, list.entries[i].count, closed);
}

namespace {

// One object's outline in XOR: its closed contours closed, its open ones open.
void ObjDrawNodeOutline(const ImageRecord *r, HDC dc, const ObjectNode *node) {
  ContourList closed = {}, open = {};
  if (ObjCollectContours(node, nullptr, &closed, &open)) {
    XorContours(r, dc, closed, true);
    XorContours(r, dc, open, false);
  }
  ContourListFree(&closed);
  ContourListFree(&open);
}

// A window rectangle (right and bottom exclusive) in document units, grown by
// two window pixels every way for the rounding of the conversions.
PixelRect PaintedDocArea(const ImageRecord *r, const RECT &paint) {
  const ObjPoint a = ToDoc(r, {paint.left - 2, paint.top - 2}), b = ToDoc(r, {paint.right + 2, paint.bottom + 2});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

PathPoint *Points() { return g_objState.drawPoints; }
int32_t &Count() { return g_objState.drawCount; }
int CurrentTool() { return ThreadOptions().words[OB_TOOL]; }
bool LassoSet(const ImageRecord *r) { return !r->ObjLayer || r->ObjLayer->lassoSetActive; }

// ---- Rectangle and oval

// The picture new drawing objects are filled with (draw set, bitmap fill
// state): its size in pixels.
bool BitmapFillSize(const ImageRecord *r, int32_t *width, int32_t *height) {
  if (LassoSet(r) || g_objState.fillMode != FILLKIND_BITMAP) return false;
  return ObjCurrentBitmapFill(nullptr, width, height, nullptr) && *width > 0 && *height > 0;
}

// While new objects take a bitmap fill, a shape drag keeps the picture's
// proportion unless Shift is held (Ctrl's square comes first).
ToolState::ShapeKeys ShapeKeysOf(const ImageRecord *r, WPARAM wParam) {
  ToolState::ShapeKeys k = {0, 0, 0};
  if (!ShiftHeld(wParam) && BitmapFillSize(r, &k.bitmapW, &k.bitmapH)) k.proportion = 1;
  return k;
}

// The dragged rectangle from point 0 to point 1, shaped on its longer side:
// with Ctrl a square, with a bitmap fill's proportion the picture's width to
// height. Its far corner is left in point 2.
void ShapeCorners(ObjPoint *a, ObjPoint *b) {
  PathPoint *p = Points();
  *a = {p[0].x, p[0].y}, *b = {p[1].x, p[1].y};
  const int64_t dx = (int64_t)b->x - a->x, dy = (int64_t)b->y - a->y;
  int64_t sx = std::llabs(dx), sy = std::llabs(dy);
  if (s_tool.constrain) {
    sx = sy = std::max(sx, sy);
  } else if (s_tool.shape.proportion) {
    const int64_t w = s_tool.shape.bitmapW, h = s_tool.shape.bitmapH;
    if (sx * h >= sy * w)
      sy = sx * h / w;
    else
      sx = sy * w / h;
  }
  // A long thin picture stretched far stays inside the document's numbers.
  const int64_t most = INT32_MAX / 4;
  sx = std::min(sx, most), sy = std::min(sy, most);
  *b = {(int32_t)(a->x + (dx < 0 ? -sx : sx)), (int32_t)(a->y + (dy < 0 ? -sy : sy))};
  p[2] = NodeAt(*b);
}

void ShapeFeedback(const ImageRecord *r, HDC dc) {
  if (!dc || Count() < 1) return;
  ObjPoint a, b;
  ShapeCorners(&a, &b);
  ObjContour outline = {};
  const int32_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  const int ok = s_tool.tool == CMD_ToolsOval ? OvalToPoints(left, top, right, bottom, &outline)
                                              : RectToPoints(left, top, right, bottom, &outline);
  if (ok) XorPoints(r, dc, outline.points, outline.count, false);
  free(outline.points);
}

// The dragged rectangle (a square with Ctrl) in the status bar, in the
// ruler's units.
void ShapeReadout(ImageRecord *r) {
  ObjPoint a, b;
  ShapeCorners(&a, &b);
  int32_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  UnzoomPoint(r, &x0, &y0);
  UnzoomPoint(r, &x1, &y1);
  const RECT rect = {x0, y0, x1, y1};
  StatusShowRectInfo(r, &rect, 0);
}

void ShapeToggle(const ImageRecord *r) {
  XorSurface s(r);
  ShapeFeedback(r, s.dc);
}

// ---- Paths

// The pending path as drawn so far (no closing segment), segment by segment.
void PathFeedback(const ImageRecord *r, HDC dc) {
  if (!dc || Count() < 2) return;
  const PathPoint *p = Points();
  for (int32_t i = 0; i + 1 < Count(); i++)
    XorCurve(r, dc, p[i].x, p[i].y, p[i].outX, p[i].outY, p[i + 1].inX, p[i + 1].inY, p[i + 1].x, p[i + 1].y);
}

// While a Bezier node's handle is pulled: the line between its two controls,
// through the node.
void HandleFeedback(const ImageRecord *r, HDC dc) {
  if (!dc || !s_tool.buttonDown || s_tool.closing || Count() < 1 || g_objState.prefs.drawMode != 1) return;
  const PathPoint &last = Points()[Count() - 1];
  if (last.inX == last.outX && last.inY == last.outY) return;
  XorCurve(r, dc, last.inX, last.inY, last.inX, last.inY, last.outX, last.outY, last.outX, last.outY);
}

// While a Bezier press rests on the first node: the segment that closes
// the path, from the last node round to the first.
void ClosingFeedback(const ImageRecord *r, HDC dc) {
  if (!dc || !s_tool.buttonDown || !s_tool.closing || Count() < 2) return;
  const PathPoint &last = Points()[Count() - 1], &first = Points()[0];
  XorCurve(r, dc, last.x, last.y, last.outX, last.outY, first.inX, first.inY, first.x, first.y);
}

void RubberFeedback(const ImageRecord *r, HDC dc) {
  if (!dc || Count() < 1) return;
  const PathPoint &last = Points()[Count() - 1];
  const ObjPoint end = s_tool.rubberEnd;
  XorCurve(r, dc, last.outX, last.outY, last.outX, last.outY, end.x, end.y, end.x, end.y);
}

void HideRubber(const ImageRecord *r) {
  if (!s_tool.rubberShown) return;
  XorSurface s(r);
  RubberFeedback(r, s.dc);
  s_tool.rubberShown = 0;
}

void ShowRubber(const ImageRecord *r, ObjPoint at) {
  XorSurface s(r);
  if (s_tool.rubberShown) RubberFeedback(r, s.dc);
  s_tool.rubberEnd = at;
  RubberFeedback(r, s.dc);
  s_tool.rubberShown = 1;
}

void TogglePath(const ImageRecord *r) {
  XorSurface s(r);
  PathFeedback(r, s.dc);
}

void StopTimer(HWND pane) {
  if (s_tool.timer && pane) KillTimer(pane, kLeaveTimer);
  s_tool.timer = 0;
}

bool Append(ObjPoint p) {
  if (!ObjGrowDrawBuffer(&g_objState, Count() + 3)) return false;
  Points()[Count()++] = NodeAt(p);
  return true;
}

// Within the find radius of the first node, in window pixels on each axis.
bool NearFirst(const ImageRecord *r, POINT w) {
  if (Count() < 1) return false;
  const POINT first = ToWindow(r, Points()[0].x, Points()[0].y);
  const int radius = g_objState.prefs.minFindRadius;
  return std::abs(w.x - first.x) <= radius && std::abs(w.y - first.y) <= radius;
}

// Ends the pending path: closed as a lasso in the lasso set; in the draw set
// closed when asked, else open. The feedback goes first.
void EndPath(ImageRecord *r, bool close) {
  HideRubber(r);
  TogglePath(r);
  if (Count() >= 2 && (close || LassoSet(r))) {
    const PathPoint first = Points()[0];
    if (ObjGrowDrawBuffer(&g_objState, Count() + 1)) Points()[Count()++] = NodeAt({first.x, first.y});
  }
  const int32_t count = Count();
  Count() = 0;
  if (count >= 2) ObjCreateFromTool(Points(), count, CMD_ToolsDraw, LassoSet(r) ? 1 : 0, r);
  StopTimer(r->Pane);
}

void RemoveLastNode(ImageRecord *r) {
  TogglePath(r);
  if (Count() > 0) Count()--;
  TogglePath(r);
  if (Count() == 0) StopTimer(r->Pane);
}

// Esc and the right button finish or take back a node: with Ctrl (bit 3,
// set in Esc's code too) they finish while RightButnDelLastDrawSeg is on;
// without it they finish while it is off.
void EndOrRemove(ImageRecord *r, bool bit3) {
  if (bit3 == (g_RightButnDelLastDrawSeg != 0))
    EndPath(r, false);
  else
    RemoveLastNode(r);
}

LRESULT DrawToolMouse(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool bezier = g_objState.prefs.drawMode == 1;
  if (Count() > 0 && s_tool.pane != pane && message != WM_PAINT) return 1;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT w = MousePoint(lParam);
      // A Bezier node lands on the grid; a freehand point where it was pressed.
      const ObjPoint p = bezier ? SnappedDoc(r, w) : ToDoc(r, w);
      SetCapture(pane);
      s_tool.pane = pane;
      s_tool.constrain = CtrlHeld(wParam);
      StopTimer(pane);
      HideRubber(r);
      s_tool.lastSample = w;
      s_tool.closing = 0;
      if (Count() == 0) {
        s_tool.tool = CMD_ToolsDraw;
        if (!Append(p)) return 1;
        s_tool.buttonDown = 1;
        return 1;
      }
      // A Bezier press closes when its snapped point is on the first node.
      if (NearFirst(r, bezier ? ToWindow(r, p.x, p.y) : w)) {
        if (bezier) {
          s_tool.closing = 1;
          s_tool.buttonDown = 1;
          XorSurface s(r);
          ClosingFeedback(r, s.dc);
          return 1;
        }
        // A click on the first node closes the path.
        ReleaseCapture();
        if (Count() > 1) EndPath(r, true);
        return 1;
      }
      XorSurface s(r);
      PathFeedback(r, s.dc);
      if (Append(p)) s_tool.buttonDown = 1;
      PathFeedback(r, s.dc);
      return 1;
    }
    case WM_MOUSEMOVE: {
      const POINT w = MousePoint(lParam);
      const ObjPoint p = ToDoc(r, w);
      if (s_tool.buttonDown && Count() > 0) {
        if (bezier) {
          if (s_tool.closing) return 1;
          // The handle of the last node pulled out, the other side mirrored;
          // within the find radius of the node it folds back onto it.
          XorSurface s(r);
          PathFeedback(r, s.dc);
          HandleFeedback(r, s.dc);
          PathPoint &last = Points()[Count() - 1];
          const POINT node = ToWindow(r, last.x, last.y);
          const int radius = g_objState.prefs.minFindRadius;
          if (std::abs(w.x - node.x) <= radius && std::abs(w.y - node.y) <= radius)
            last = NodeAt({last.x, last.y});
          else
            last = PathPointAt(last.x, last.y, 2 * last.x - p.x, 2 * last.y - p.y, p.x, p.y);
          PathFeedback(r, s.dc);
          HandleFeedback(r, s.dc);
          return 1;
        }
        const int distance = g_objState.prefs.minNodeDistance;
        if (std::abs(w.x - s_tool.lastSample.x) > distance || std::abs(w.y - s_tool.lastSample.y) > distance) {
          XorSurface s(r);
          PathFeedback(r, s.dc);
          Append(p);
          PathFeedback(r, s.dc);
          s_tool.lastSample = w;
        }
        return 1;
      }
      if (Count() > 0) {
        ShowRubber(r, p);
        if (!s_tool.timer && SetTimer(pane, kLeaveTimer, 100, nullptr)) s_tool.timer = 1;
      }
      return 1;
    }
    case WM_LBUTTONUP: {
      if (!s_tool.buttonDown) return 1;
      if (bezier) {
        XorSurface s(r);
        HandleFeedback(r, s.dc);
        ClosingFeedback(r, s.dc);
      }
      s_tool.buttonDown = 0;
      ReleaseCapture();
      const POINT w = MousePoint(lParam);
      if (bezier) {
        if (s_tool.closing) EndPath(r, true);
        return 1;
      }
      // Released on the first node, a drag of two nodes or more closes.
      if (Count() >= 2 && NearFirst(r, w)) EndPath(r, true);
      return 1;
    }
    case WM_RBUTTONDOWN:
      if (Count() > 0 && !s_tool.buttonDown) {
        HideRubber(r);
        EndOrRemove(r, CtrlHeld(wParam));
      }
      return 1;
    case WM_CHAR:
      if (Count() == 0 || s_tool.buttonDown) return 1;
      if (wParam == ' ' || wParam == 8 || wParam == 27) HideRubber(r);
      if (wParam == ' ')
        EndPath(r, false);
      else if (wParam == 8)
        RemoveLastNode(r);
      else if (wParam == 27)
        EndOrRemove(r, true);
      return 1;
    case WM_TIMER:
      if (wParam == kLeaveTimer) {
        POINT c;
        GetCursorPos(&c);
        if (WindowFromPoint(c) != pane) {
          HideRubber(r);
          StopTimer(pane);
        }
      }
      return 1;
    case UM_FINISHGESTURE: HideRubber(r); return 1;
    case WM_CAPTURECHANGED:
      if (s_tool.buttonDown && bezier) {
        XorSurface s(r);
        HandleFeedback(r, s.dc);
        ClosingFeedback(r, s.dc);
      }
      s_tool.buttonDown = 0;
      return 1;
  }
  return 1;
}

LRESULT ShapeToolMouse(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (s_tool.buttonDown) return 1;
      const ObjPoint p = SnappedDoc(r, MousePoint(lParam));
      if (!ObjGrowDrawBuffer(&g_objState, 3)) return 1;
      SetCapture(pane);
      s_tool.pane = pane;
      s_tool.tool = CurrentTool();
      s_tool.buttonDown = 1;
      s_tool.constrain = CtrlHeld(wParam);
      s_tool.shape = ShapeKeysOf(r, wParam);
      Points()[0] = Points()[1] = Points()[2] = NodeAt(p);
      Count() = 1;
      ShapeToggle(r);
      ShapeReadout(r);
      return 1;
    }
    case WM_MOUSEMOVE: {
      if (!s_tool.buttonDown || s_tool.pane != pane) return 1;
      const ObjPoint p = SnappedDoc(r, MousePoint(lParam));
      const int constrain = CtrlHeld(wParam);
      const ToolState::ShapeKeys keys = ShapeKeysOf(r, wParam);
      if (constrain == s_tool.constrain && keys.proportion == s_tool.shape.proportion && p.x == Points()[1].x &&
          p.y == Points()[1].y)
        return 1;
      {
        XorSurface s(r);
        ShapeFeedback(r, s.dc);
        s_tool.constrain = constrain, s_tool.shape = keys;
        Points()[1] = NodeAt(p);
        ShapeFeedback(r, s.dc);
      }
      ShapeReadout(r);
      return 1;
    }
    case WM_LBUTTONUP: {
      if (!s_tool.buttonDown || s_tool.pane != pane) return 1;
      const ObjPoint p = SnappedDoc(r, MousePoint(lParam));
      XorSurface s(r);
      ShapeFeedback(r, s.dc);
      s_tool.constrain = CtrlHeld(wParam), s_tool.shape = ShapeKeysOf(r, wParam);
      Points()[1] = NodeAt(p);
      ObjPoint a, b;
      ShapeCorners(&a, &b);
      Points()[1] = Points()[2];
      int32_t w, h;
      if ((ThreadOptions().bitmap.flags & BITMAP_ONETOONE) && BitmapFillSize(r, &w, &h)) {
        // One to one: the picture's own size from the press, the way the
        // drag went (right and down for a click).
        ZoomPoint(r, &w, &h);
        const PathPoint &from = Points()[0];
        Points()[1] = NodeAt({p.x < from.x ? from.x - w : from.x + w, p.y > from.y ? from.y + h : from.y - h});
      }
      s_tool.buttonDown = 0;
      Count() = 0;
      ReleaseCapture();
      ObjCreateFromTool(Points(), 2, s_tool.tool, LassoSet(r) ? 1 : 0, r);
      return 1;
    }
    case WM_CAPTURECHANGED:
      if (s_tool.buttonDown && s_tool.pane == pane) {
        ShapeToggle(r);
        s_tool.buttonDown = 0;
        Count() = 0;
      }
      return 1;
  }
  return 1;
}

}  // namespace

ObjPoint ObjWindowToDoc(const ImageRecord *r, POINT w) {
  WindowToImageInPlace(r, &w);
  int32_t x = w.x, y = w.y;
  ZoomPoint(r, &x, &y);
  return {x, y};
}

POINT ObjDocToWindow(const ImageRecord *r, int32_t x, int32_t y) {
  UnzoomPoint(r, &x, &y);
  POINT p = {x, y};
  ImageToWindowInPlace(r, &p);
  return p;
}

void XorLine(HDC dc, POINT a, POINT b) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

void XorRectOutline(HDC dc, POINT a, POINT b) {
  const POINT box[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
  Polyline(dc, box, 5);
}

void XorCurve(const ImageRecord *r, HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              int32_t x3, int32_t y3) {
  if (!r || !dc) return;
  const POINT a = ObjDocToWindow(r, x0, y0), d = ObjDocToWindow(r, x3, y3);
  if (x1 == x0 && y1 == y0 && x2 == x3 && y2 == y3) {
    XorLine(dc, a, d);
    return;
  }
  // Flattened in quarter pixels of the window, so that a curve is as
  // smooth at every zoom.
  const POINT b = ObjDocToWindow(r, x1, y1), c = ObjDocToWindow(r, x2, y2);
  ObjPoint flat[258];
  int count = 0;
  CurveFlatten(a.x, b.x, c.x, d.x, a.y, b.y, c.y, d.y, 1, FlattenDepth(), flat, &count);
  POINT line[259];
  int n = 0;
  for (int i = 0; i < count; i++) {
    const POINT p = {flat[i].x >> 2, flat[i].y >> 2};
    if (!n || p.x != line[n - 1].x || p.y != line[n - 1].y) line[n++] = p;
  }
  if (n == 1) line[n++] = line[0];  // a dot still shows
  Polyline(dc, line, n);
}

ObjXorSurface::ObjXorSurface(const ImageRecord *r) {
  const ObjLayerRecord *layer = r->ObjLayer;
  if (layer && layer->paintDC) {
    dc = (HDC)layer->paintDC;
  } else if (r->Pane) {
    own = WindowDC(r->Pane);
    dc = own;
  }
  if (!dc) return;
  oldRop = SetROP2(dc, R2_XORPEN);
  oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
}

ObjXorSurface::~ObjXorSurface() {
  if (!dc) return;
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
}

LRESULT ObjToolMouse(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !r->ObjLayer) return 1;
  switch (CurrentTool()) {
    case CMD_ToolsOval:
    case CMD_ToolsRect: return ShapeToolMouse(pane, r, message, wParam, lParam);
    case CMD_ToolsDraw: return DrawToolMouse(pane, r, message, wParam, lParam);
    case CMD_ToolsPick: return ObjPickToolMouse(pane, r, message, wParam, lParam);
    case CMD_ToolsNodes: return ObjNodeToolMouse(pane, r, message, wParam, lParam);
    case CMD_ToolsText: return ObjTextToolMouse(pane, r, message, wParam, lParam);
  }
  return 1;
}

int ObjCreateFromTool(const PathPoint *points, int32_t count, int tool, int asLasso, ImageRecord *r) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer || !points) return 0;
  if (tool == CMD_ToolsDraw && count < 2) return 1;
  if (asLasso) ObjFreeSavedLists(layer);
  ObjectNode *node = ObjNew();
  if (!node) return 0;
  const int64_t current = LayerIdAt(r->Layers, ActiveLayerIndex(r->Layers));
  node->layerId = current >= 0 ? (int32_t)current : 0;
  PixelRect bounds;
  if (tool == CMD_ToolsDraw) {
    // A path that ends on its first node is closed; the repeated node goes.
    const bool closed = count > 1 && points[count - 1].x == points[0].x && points[count - 1].y == points[0].y;
    const int32_t kept = closed && count > 2 ? count - 1 : count;
    PathBody *body = (PathBody *)ObjAllocate(sizeof(PathBody), "objdraw.c", 507);
    PathPoint *copy = body ? (PathPoint *)ObjAllocate((size_t)kept * sizeof(PathPoint), "objdraw.c", 513) : nullptr;
    if (!copy) {
      free(body);
      ObjFree(node);
      return 0;
    }
    bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (int32_t i = 0; i < kept; i++) {
      const PathPoint &p = points[i];
      copy[i] = PathPointAt(p.x, p.y, p.inX, p.inY, p.outX, p.outY);
      bounds.left = std::min(bounds.left, p.x), bounds.right = std::max(bounds.right, p.x);
      bounds.top = std::min(bounds.top, p.y), bounds.bottom = std::max(bounds.bottom, p.y);
    }
    body->points = copy, body->count = kept;
    node->body = body;
    node->type = closed ? OBJ_CLOSEDPATH : OBJ_OPENPATH;
    FrameFromRect(node->frame, &bounds);
    node->bodyBounds = bounds;
  } else {
    bounds = {std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y),
              std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y)};
    node->type = tool == CMD_ToolsOval ? OBJ_OVAL : OBJ_RECT;
    if (!ObjSetRectBody(node, &bounds)) {
      ObjFree(node);
      return 0;
    }
  }
  node->extent = bounds;
  if (!asLasso) ObjSetToolAttributes(node, r);
  const int32_t margin = ObjAttributeMargin(node);
  const PixelRect changed = {bounds.left - margin, bounds.top - margin, bounds.right + margin, bounds.bottom + margin};
  if (!ObjSaveUndo(&changed, r)) {
    ObjFree(node);
    return 0;
  }
  ObjClearSelectedMarks(&layer->active.objects);
  g_objState.selectedCount = 0, g_objState.primary = nullptr;
  ObjListAppend(&layer->active.objects, node);
  ObjSortByLayer(&layer->active.objects, r->Layers);
  if (!LayerIsUsable(r->Layers, (uint32_t)node->layerId)) {
    RefreshLayersPalette(r);
    if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
  } else if (!layer->outlineMode) {
    ObjInvalidate(r, &changed);
  } else if (!layer->overlayHidden) {
    ObjXorOutline(r, node);
  }
  if (!asLasso) {
    node->selected = 1;
    g_objState.selectedCount = 1, g_objState.primary = node;
  }
  UpdateLassoBox(r);
  return 1;
}

// A path left pending ends closed back to its first node (close) or open
// where its last node is; a single node is dropped.
static void EndPendingPath(ImageRecord *r, bool close) {
  if (!r || !r->ObjLayer) return;
  if (s_tool.tool == CMD_ToolsDraw && Count() > 0 && s_tool.pane == r->Pane) {
    if (Count() >= 2)
      EndPath(r, close);
    else
      ObjToolReset(r);
  }
}

// A path left pending when something else happens is closed.
void ObjCompleteDrawPath(ImageRecord *r) { EndPendingPath(r, true); }

// A path left pending when a command comes ends as the set ends a path: a
// lasso closed, a drawing object open where its last node is.
void ObjEndDrawPath(ImageRecord *r) { EndPendingPath(r, false); }

// In the lasso set a path ends with nothing else selected; a frame being
// edited stays as it is and is only shown again.
void ObjFinishDrawPath(ImageRecord *r) {
  if (!r || !r->ObjLayer) return;
  if (!g_objState.frameEditMode)
    ObjEditDeselectAll(r);
  else if (r->Pane)
    InvalidateRect(r->Pane, nullptr, FALSE);
  ObjCompleteDrawPath(r);
}

void ObjToolReset(ImageRecord *r) {
  if (r && r->ObjLayer && s_tool.pane == r->Pane && Count() > 0) {
    HideRubber(r);
    if (s_tool.tool == CMD_ToolsDraw) {
      XorSurface s(r);
      HandleFeedback(r, s.dc);
      ClosingFeedback(r, s.dc);
      PathFeedback(r, s.dc);
    } else if (s_tool.buttonDown)
      ShapeToggle(r);
    StopTimer(r->Pane);
  }
  // The gesture is over before the capture goes, so that the capture's
  // notice finds nothing left to take off.
  const bool captured = s_tool.buttonDown != 0;
  Count() = 0;
  s_tool.buttonDown = 0, s_tool.rubberShown = 0, s_tool.closing = 0;
  if (captured) ReleaseCapture();
}

void ObjPaintOverlay(ImageRecord *r, HDC dc, const RECT *paint) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer || !dc || layer->overlayHidden || !paint) return;
  layer->paintDC = dc;
  {
    // The paint DC is clipped to what the pane just painted.
    XorSurface s(r);
    // Objects shown with their attributes have no outline drawn over them.
    // An outline whose extent lies off the painted rectangle is not built.
    if (layer->outlineMode) {
      const PixelRect area = PaintedDocArea(r, *paint);
      for (const ObjectNode *node = layer->active.objects.head; node; node = node->next) {
        if (!LayerIsVisible(r->Layers, (uint32_t)node->layerId)) continue;
        PixelRect e;
        if (ObjOutlineBox(node, &e) &&
            (e.right < area.left || e.left > area.right || e.top > area.bottom || e.bottom < area.top))
          continue;
        ObjDrawNodeOutline(r, dc, node);
      }
    }
    if (s_tool.pane == r->Pane && Count() > 0) {
      const int tool = s_tool.tool;
      if (tool == CMD_ToolsDraw) {
        PathFeedback(r, dc);
        HandleFeedback(r, dc);
        ClosingFeedback(r, dc);
        if (s_tool.rubberShown) RubberFeedback(r, dc);
      } else if ((tool == CMD_ToolsRect || tool == CMD_ToolsOval) && s_tool.buttonDown) {
        ShapeFeedback(r, dc);
      }
    }
    ObjPaintSelection(r, dc);
    ObjPaintNodes(r, dc);
    ObjTextPaint(r, dc);
  }
  layer->paintDC = nullptr;
}

void ObjXorOutlineAt(const ImageRecord *r, HDC dc, const ObjectNode *node, const ObjFrame &frame) {
  if (!r || !dc || !node) return;
  ObjectNode placed = *node;
  ObjFrame copy = frame;
  placed.frame = &copy;
  ObjDrawNodeOutline(r, dc, &placed);
}

void ObjXorOutline(ImageRecord *r, const ObjectNode *node) {
  if (!r || !node) return;
  XorSurface s(r);
  ObjDrawNodeOutline(r, s.dc, node);
}
