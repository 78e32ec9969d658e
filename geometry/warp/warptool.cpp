// The warp tool (tool sub-mode 2201): a source box opened on the image, then
// the mesh shaped in the window: points dragged alone or as a selection,
// chosen with a marquee, the whole mesh moved or sized by its frame, frame
// corners pulled into a perspective. Everything is an XOR overlay over the
// picture, drawn and erased as one, so that a paint of any part of the pane
// can draw its part again. Image positions are top-down (row 0 at the top).
// User-interface thread only.
#include "geometry/geometry.h"
#include "geometry/warp/meshedit.h"
#include "geometry/warp/warp.h"
#include "geometry/warp/warpview.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/commands/cmdstate.h"
#include "core/display/view.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The drag modes.
enum : int {
  ModeIdle = 0,
  ModeBoxDrag = 1,
  ModeBoxShown = 2,
  ModePoints = 3,
  ModeMarquee = 4,
  ModeMove = 5,
  ModeSize = 6,
  ModePerspective = 7,
};
// Modifier codes: Shift 3, Ctrl 4, Alt 8 added up.
enum : int { KeyShift = 3, KeyCtrl = 4, KeyAlt = 8 };

// What a rubber shape was drawn as, so that it is erased exactly.
struct Rubber {
  int kind;  // 0 none, 1 box (image rectangle), 2 marquee (client), 3 crosshair (client point)
  int32_t box[4];
  RECT marquee;
  POINT cross;
};

struct WarpTool {
  HWND pane;
  int mode;
  bool haveLast;
  int32_t last[2];                     // the last mouse position, image pixels
  int32_t boxStart[2], boxCurrent[2];  // the box being opened
  int32_t box[4];                      // inclusive, image pixels
  POINT marqueeStart, marqueeEnd;      // client pixels
  bool moved;
  int corner;           // the frame corner dragged, -1 none
  int32_t cornerAt[2];  // where it was when the drag began
  int32_t pressAt[2];   // where the drag began
  int grabbed;          // the point dragged, and the click's offset from it
  int32_t grabOffset[2];
  int32_t selected;  // entries of the mesh's selection array in use
  bool overlay;      // the frame and grid are on the screen
  Rubber rubber;     // the rubber shape on the screen
};
WarpTool s_tool = {nullptr, ModeIdle, false, {}, {}, {}, {}, {}, {}, false, -1, {}, {}, -1, {}, 0, false, {}};

WarpMesh &Mesh() { return ThreadOptions().warp; }
bool ToolUp() { return ThreadOptions().words[OB_SUBMODE] == SUBMODE_WARP; }
ImageRecord *Record() { return s_tool.pane ? WindowRecord(s_tool.pane) : nullptr; }

void Status(HWND pane, UINT text) {
  if (pane) StatusPrintf(pane, "%s", GetResString(text));
}

int Modifiers() {
  int code = 0;
  if (GetKeyState(VK_MENU) < 0) code += KeyAlt;
  if (GetKeyState(VK_CONTROL) < 0) code += KeyCtrl;
  if (GetKeyState(VK_SHIFT) < 0) code += KeyShift;
  // With the pick tool chosen the mouse works the frame.
  if (ThreadOptions().words[OB_TOOL] == CMD_ToolsPick) code += KeyAlt;
  return code;
}

// Image (top-down) and window positions.
POINT ToWindow(const ImageRecord *r, int32_t x, int32_t y) {
  POINT p{x, r->Height - 1 - y};
  ImageToWindowInPlace(r, &p);
  return p;
}
void ToImage(const ImageRecord *r, POINT w, int32_t at[2]) {
  POINT i{};
  WindowToImagePoint(r, &w, &i);
  at[0] = i.x, at[1] = r->Height - 1 - i.y;
}

// A tool position (row 0 at the top) moved to the grid and guides, which
// count rows from the bottom as the image does: the snap bits.
int SnapPoint(ImageRecord *r, int32_t *x, int32_t *y) {
  int32_t up = r->Height - 1 - *y;
  const int bits = SnapToGrid(r, x, &up);
  *y = r->Height - 1 - up;
  return bits;
}

// Window radii in image pixels, per axis, by the view's zoom.
void Radii(const ImageRecord *r, int32_t window, int32_t out[2]) {
  out[0] = ZoomedRadius(window, r->ZoomXDen, r->ZoomXNum);
  out[1] = ZoomedRadius(window, r->ZoomYDen, r->ZoomYNum);
}

// ---- Drawing (XOR: the same call draws and erases)

struct XorDC {
  PaneDrawDC dc;
  int rop;
  SelectGuard pen, brush;
  XorDC(const ImageRecord *r, HDC given)
      : dc(r, given),
        rop(dc ? SetROP2(dc, R2_XORPEN) : 0),
        pen(dc, GetStockObject(WHITE_PEN)),
        brush(dc, GetStockObject(NULL_BRUSH)) {}
  ~XorDC() {
    if (dc) SetROP2(dc, rop);
  }
};

int MarkRadius() { return std::max<int32_t>(1, g_ObjectNodeMarkerRadius); }

// Crosses (1), grey squares (2) or both (3) at window points.
void DrawMeshMarks(HDC dc, const std::vector<POINT> &at, int mode) {
  const int h = MarkRadius();
  GdiObject<HBRUSH> grey(CreateSolidBrush(RGB(128, 128, 128)));
  for (const POINT &p : at) {
    if (mode & 2) {
      // The pattern XORed, as the pen's lines are.
      SelectGuard fill(dc, grey.get());
      PatBlt(dc, p.x - h, p.y - h, 2 * h + 1, 2 * h + 1, PATINVERT);
    }
    if (mode & 1) {
      MoveToEx(dc, p.x - h, p.y, nullptr);
      LineTo(dc, p.x + h + 1, p.y);
      MoveToEx(dc, p.x, p.y - h, nullptr);
      LineTo(dc, p.x, p.y);
      MoveToEx(dc, p.x, p.y + 1, nullptr);
      LineTo(dc, p.x, p.y + h + 1);
    }
  }
}

// One polyline per stretch, consecutive duplicates dropped, at most 4,096
// points a call.
void Polyline4096(HDC dc, std::vector<POINT> &line) {
  for (size_t at = 0; at + 1 < line.size();) {
    const size_t n = std::min<size_t>(4096, line.size() - at);
    Polyline(dc, line.data() + at, (int)n);
    at += n - 1;
  }
  line.clear();
}

void Add(std::vector<POINT> &line, POINT p) {
  if (line.empty() || line.back().x != p.x || line.back().y != p.y) line.push_back(p);
}

void DrawWarpCurves(const ImageRecord *r, HDC dc, const WarpMesh &m) {
  if (!MeshPointCount(m)) return;
  // One image pixel a step, the reduction when the view shows fewer.
  const int step = std::max(1, r->ZoomXNum > 0 && r->ZoomXDen > r->ZoomXNum ? r->ZoomXDen / r->ZoomXNum : 1);
  const int across = m.columns + 1;
  std::vector<POINT> line;
  for (int c = 0; c <= m.columns; ++c) {
    for (int row = 0; row < m.rows; ++row) {
      const int i = row * across + c;
      const int t0 = m.pointInfo[i].v, t1 = m.pointInfo[i + across].v;
      for (int t = t0;; t += step) {
        const int tt = std::min(t, t1);
        const double x = EvaluateWarpSpline(&m.pointInfo[i], &m.pointInfo[i + across], 0, tt, m.rows == 1);
        Add(line, ToWindow(r, (int32_t)std::lround(x), tt));
        if (tt >= t1) break;
      }
    }
    Polyline4096(dc, line);
  }
  for (int row = 0; row <= m.rows; ++row) {
    for (int c = 0; c < m.columns; ++c) {
      const int i = row * across + c;
      const int t0 = m.pointInfo[i].u, t1 = m.pointInfo[i + 1].u;
      for (int t = t0;; t += step) {
        const int tt = std::min(t, t1);
        const double y = EvaluateWarpSpline(&m.pointInfo[i], &m.pointInfo[i + 1], 1, tt, m.columns == 1);
        Add(line, ToWindow(r, tt, (int32_t)std::lround(y)));
        if (tt >= t1) break;
      }
    }
    Polyline4096(dc, line);
  }
}

void DrawWarpFrame(const ImageRecord *r, HDC dc, const WarpMesh &m) {
  POINT p[5];
  for (int k = 0; k < 4; ++k) p[k] = ToWindow(r, m.frame[2 * k], m.frame[2 * k + 1]);
  p[4] = p[0];
  Polyline(dc, p, 5);
  if (m.frameMode == 1) return;
  const int h = MarkRadius();
  for (int k = 0; k < 4; ++k) Rectangle(dc, p[k].x - h, p[k].y - h, p[k].x + h + 1, p[k].y + h + 1);
}

void DrawWarpGrid(const ImageRecord *r, HDC dc, const WarpMesh &m) {
  if (!(m.flags & WARP_NOPOINTS)) {
    std::vector<POINT> plain, chosen;
    const int n = MeshPointCount(m);
    for (int i = 0; i < n; ++i)
      ((m.pointInfo[i].flags & 1) ? chosen : plain).push_back(ToWindow(r, m.pointInfo[i].x, m.pointInfo[i].y));
    DrawMeshMarks(dc, plain, 1);
    DrawMeshMarks(dc, chosen, 3);
  }
  if (m.flags & WARP_CURVES) DrawWarpCurves(r, dc, m);
}

// The frame and the grid, on or off.
void DrawOverlay(const ImageRecord *r, HDC given) {
  const WarpMesh &m = Mesh();
  if (!r || !MeshPointCount(m)) return;
  XorDC dc(r, given);
  if (!dc.dc) return;
  DrawWarpFrame(r, dc.dc, m);
  DrawWarpGrid(r, dc.dc, m);
}

void ShowOverlay(bool show) {
  if (s_tool.overlay == show) return;
  DrawOverlay(Record(), nullptr);
  s_tool.overlay = show;
}

void DrawRubberShape(const ImageRecord *r, HDC given, const Rubber &rub) {
  if (!r || !rub.kind) return;
  XorDC dc(r, given);
  if (!dc.dc) return;
  if (rub.kind == 1) {
    const POINT a = ToWindow(r, rub.box[0], rub.box[1]), b = ToWindow(r, rub.box[2] + 1, rub.box[3] + 1);
    Rectangle(dc.dc, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  } else if (rub.kind == 2) {
    const RECT &q = rub.marquee;
    Rectangle(dc.dc, q.left, q.top, q.right + 1, q.bottom + 1);
  } else {
    RECT c;
    GetClientRect(r->Pane, &c);
    MoveToEx(dc.dc, c.left, rub.cross.y, nullptr);
    LineTo(dc.dc, c.right, rub.cross.y);
    MoveToEx(dc.dc, rub.cross.x, c.top, nullptr);
    LineTo(dc.dc, rub.cross.x, c.bottom);
  }
}

void EraseRubber() {
  DrawRubberShape(Record(), nullptr, s_tool.rubber);
  s_tool.rubber.kind = 0;
}

// The current mode's rubber shape drawn; cursor is where the mouse is.
void DrawWarpRubber(POINT cursor) {
  Rubber rub{};
  if (s_tool.mode == ModeBoxDrag || s_tool.mode == ModeBoxShown) {
    rub.kind = 1;
    std::copy(s_tool.box, s_tool.box + 4, rub.box);
  } else if (s_tool.mode == ModeMarquee) {
    rub.kind = 2;
    rub.marquee = RECT{
        std::min(s_tool.marqueeStart.x, s_tool.marqueeEnd.x), std::min(s_tool.marqueeStart.y, s_tool.marqueeEnd.y),
        std::max(s_tool.marqueeStart.x, s_tool.marqueeEnd.x), std::max(s_tool.marqueeStart.y, s_tool.marqueeEnd.y)};
  } else if (s_tool.mode == ModeIdle && !(Mesh().flags & WARP_ONWINDOW)) {
    rub.kind = 3;
    rub.cross = cursor;
  }
  EraseRubber();
  DrawRubberShape(Record(), nullptr, rub);
  s_tool.rubber = rub;
}

// ---- The preview and repaints

// The pane painted again from its screen cache and the mesh drawn over it:
// the overlay goes off first, the paint draws it back.
void RepaintWithMesh() {
  ImageRecord *r = Record();
  if (!r) return;
  ShowOverlay(false);
  s_tool.overlay = (Mesh().flags & WARP_ONWINDOW) != 0;
  InvalidateRect(s_tool.pane, nullptr, FALSE);
  UpdateWindow(s_tool.pane);
}

void EndDrag() {
  if (GetCapture() == s_tool.pane) ReleaseCapture();
  s_tool.mode = ModeIdle;
  s_tool.corner = -1;
  s_tool.grabbed = -1;
  s_tool.moved = false;
}

void Cancel(HWND pane) {
  WarpMesh &m = Mesh();
  ShowOverlay(false);
  m.flags &= ~WARP_NOPOINTS;
  EraseRubber();
  EndDrag();
  s_tool.haveLast = false;
  DoCommand(pane, WM_COMMAND, CMD_EditCancel, 0);
}

// The box confirmed: the tool's proxy made from it and the mesh on the window.
void ConfirmBox(HWND pane, ImageRecord *r) {
  WarpMesh &m = Mesh();
  EraseRubber();
  EndDrag();
  m.flags &= ~WARP_PLACING;
  // A box the set-up showed again comes without a grid (a new mesh); one
  // dragged open has it already, as has a mesh taken again.
  if (!(m.flags & WARP_POINTSSET)) InitWarpMeshGrid(&m, s_tool.box);
  // The proxy's rectangle in image rows, counted from the bottom.
  const PixelRect rows{s_tool.box[0], r->Height - 1 - s_tool.box[3], s_tool.box[2], r->Height - 1 - s_tool.box[1]};
  BitmapEntry *entry = nullptr;
  const int32_t id = CreateProxyBitmap(pane, &rows, m.proxyId, &entry);
  if (!id || !entry) {
    DoCommand(pane, WM_COMMAND, CMD_EditCancel, 0);
    return;
  }
  m.proxyId = id;
  m.proxyEntry = 0;
  m.sourceStore = &entry->rows;
  m.sourceWindow = pane;
  std::copy(s_tool.box, s_tool.box + 4, m.source);
  m.sourceWidth = r->Width, m.sourceHeight = r->Height;
  UpdateWarpMeshSplines(&m);
  m.flags |= WARP_ONWINDOW | WARP_TOOLSTATE;
  s_tool.overlay = false;
  RepaintWithMesh();
  NotifyImageChanged(GetParent(pane));
  Status(pane, IDS_STATUS_APPLYWARP);
}

// A Window set-up asks for its box to be confirmed: the source box waits
// for its click. Taken once, by whichever comes first, the tool's arming or
// a paint; a request left over would turn a later paint of a confirmed
// mesh back into the waiting box.
void TakePlacingBox(HWND pane) {
  WarpMesh &m = Mesh();
  if (!(m.flags & WARP_PLACING)) return;
  m.flags &= ~WARP_PLACING;
  if (m.source[2] > m.source[0] && m.source[3] > m.source[1]) {
    std::copy(m.source, m.source + 4, s_tool.box);
    s_tool.mode = ModeBoxShown;
  } else {
    // No box yet: one is dragged open first.
    Status(pane, IDS_STATUS_WARPBOX);
  }
}

// ---- Mouse

void Press(HWND pane, ImageRecord *r, POINT at) {
  WarpMesh &m = Mesh();
  int32_t img[2];
  ToImage(r, at, img);
  if (m.flags & WARP_NOPOINTS) {
    ShowOverlay(false);
    m.flags &= ~WARP_NOPOINTS;
    ShowOverlay(true);
  }
  if (s_tool.mode == ModeBoxShown) {
    ConfirmBox(pane, r);
    return;
  }
  if (s_tool.mode != ModeIdle) return;
  s_tool.moved = false;
  s_tool.last[0] = img[0], s_tool.last[1] = img[1];
  s_tool.pressAt[0] = img[0], s_tool.pressAt[1] = img[1];
  s_tool.haveLast = true;
  if (!(m.flags & WARP_ONWINDOW)) {
    EraseRubber();
    m.flags &= ~WARP_PLACING;
    SnapPoint(r, &img[0], &img[1]);
    s_tool.boxStart[0] = s_tool.boxCurrent[0] = img[0];
    s_tool.boxStart[1] = s_tool.boxCurrent[1] = img[1];
    DragBoxCorner(s_tool.boxStart, img[0], img[1], r->Width, r->Height, s_tool.boxCurrent, s_tool.box);
    m.flags &= ~WARP_POINTSSET;
    s_tool.mode = ModeBoxDrag;
    Status(pane, IDS_STATUS_DRAGBOX);
    SetCapture(pane);
    DrawWarpRubber(at);
    return;
  }
  const int keys = Modifiers();
  int32_t radius[2], mark[2];
  Radii(r, g_ObjectMinFindRadius, radius);
  Radii(r, MarkRadius(), mark);
  const int corner = HitTestFrameCorner(m, img[0], img[1], mark[0], mark[1]);
  if (keys == KeyAlt || keys == KeyAlt + KeyCtrl) {
    s_tool.mode = corner > 0 ? ModeSize : ModeMove;
    Status(pane, corner > 0 ? IDS_STATUS_DRAGFRAMESIZE : IDS_STATUS_DRAGFRAMEPOS);
  } else if (keys == KeyAlt + KeyShift) {
    if (corner <= 0) return;
    s_tool.mode = ModePerspective;
    Status(pane, IDS_STATUS_DRAGFRAMEPERSP);
  } else {
    const int hit = HitTestWarpPoint(m, img[0], img[1], radius[0], radius[1]);
    if (hit >= 0) {
      ShowOverlay(false);
      SelectHitPoint(m, &s_tool.selected, hit, keys == KeyShift);
      ShowOverlay(true);
      if (!(m.pointInfo[hit].flags & 1)) return;  // Shift took it out
      s_tool.mode = ModePoints;
      s_tool.grabbed = hit;
      s_tool.grabOffset[0] = img[0] - m.pointInfo[hit].x;
      s_tool.grabOffset[1] = img[1] - m.pointInfo[hit].y;
      Status(pane, IDS_STATUS_DRAGGRIDPOINT);
    } else {
      if (keys != KeyShift && s_tool.selected) {
        ShowOverlay(false);
        ClearWarpSelection(m, &s_tool.selected);
        ShowOverlay(true);
      }
      s_tool.mode = ModeMarquee;
      RECT c;
      GetClientRect(pane, &c);
      const POINT p{std::clamp<LONG>(at.x, c.left, c.right - 1), std::clamp<LONG>(at.y, c.top, c.bottom - 1)};
      s_tool.marqueeStart = s_tool.marqueeEnd = p;
      Status(pane, IDS_STATUS_MARQUEEPOINTS);
    }
  }
  if (s_tool.mode == ModeSize || s_tool.mode == ModePerspective) {
    s_tool.corner = corner;
    s_tool.cornerAt[0] = m.frame[2 * (corner - 1)];
    s_tool.cornerAt[1] = m.frame[2 * (corner - 1) + 1];
  }
  SetCapture(pane);
  DrawWarpRubber(at);
}

void Move(HWND pane, ImageRecord *r, POINT at) {
  WarpMesh &m = Mesh();
  int32_t img[2];
  ToImage(r, at, img);
  // No cursor readout here: the message pane keeps the tool's prompt, which
  // tells what the next click or key does.
  EraseRubber();
  const int keys = Modifiers();
  switch (s_tool.mode) {
    case ModeBoxDrag: {
      SnapPoint(r, &img[0], &img[1]);
      DragBoxCorner(s_tool.boxStart, img[0], img[1], r->Width, r->Height, s_tool.boxCurrent, s_tool.box);
      // The mesh follows the box: an existing one is carried onto it.
      if (m.flags & WARP_POINTSSET)
        RemapWarpMesh(&m, s_tool.box);
      else
        InitWarpMeshGrid(&m, s_tool.box);
      s_tool.moved = true;
      break;
    }
    case ModePoints:
      if (s_tool.grabbed >= 0 && s_tool.selected > 0) {
        const WarpPointInfo &g = m.pointInfo[s_tool.grabbed];
        const int32_t dx = img[0] - s_tool.grabOffset[0] - g.x, dy = img[1] - s_tool.grabOffset[1] - g.y;
        if (dx || dy) {
          ShowOverlay(false);
          s_tool.moved |= DragSelectedPoints(m, s_tool.selected, dx, dy) != 0;
          ShowOverlay(true);
        }
      }
      break;
    case ModeMarquee: {
      RECT c;
      GetClientRect(pane, &c);
      POINT p{std::clamp<LONG>(at.x, c.left, c.right - 1), std::clamp<LONG>(at.y, c.top, c.bottom - 1)};
      if (keys & KeyCtrl) {
        // A square: the longer side follows the mouse, inside the client area.
        const POINT s = s_tool.marqueeStart;
        const LONG side = std::max(std::labs(p.x - s.x), std::labs(p.y - s.y));
        const LONG room =
            std::min(p.x >= s.x ? c.right - 1 - s.x : s.x - c.left, p.y >= s.y ? c.bottom - 1 - s.y : s.y - c.top);
        const LONG n = std::min(side, room);
        p = POINT{p.x >= s.x ? s.x + n : s.x - n, p.y >= s.y ? s.y + n : s.y - n};
      }
      s_tool.marqueeEnd = p;
      break;
    }
    case ModeMove: {
      // The movement since the mesh last moved, corrected so that a frame
      // corner lands on the grid: on each axis the smallest correction of
      // any corner that snapped wins.
      const int32_t dx = img[0] - s_tool.last[0], dy = img[1] - s_tool.last[1];
      int32_t fix[2] = {0, 0};
      bool snapped[2] = {false, false};
      for (int k = 0; k < 4; ++k) {
        int32_t c[2] = {m.frame[2 * k] + dx, m.frame[2 * k + 1] + dy};
        const int32_t was[2] = {c[0], c[1]};
        const int bits = SnapPoint(r, &c[0], &c[1]);
        for (int a = 0; a < 2; ++a)
          if ((bits & (1 << a)) && (!snapped[a] || std::abs(c[a] - was[a]) < std::abs(fix[a])))
            fix[a] = c[a] - was[a], snapped[a] = true;
      }
      const int32_t mx = dx + fix[0], my = dy + fix[1];
      if (mx || my) {
        ShowOverlay(false);
        TranslateWarpMesh(m, mx, my);
        ShowOverlay(true);
        s_tool.last[0] += mx, s_tool.last[1] += my;
        s_tool.moved = true;
      }
      break;
    }
    case ModeSize:
    case ModePerspective: {
      if (s_tool.corner < 1) break;
      int32_t want[2] = {s_tool.cornerAt[0] + img[0] - s_tool.pressAt[0],
                         s_tool.cornerAt[1] + img[1] - s_tool.pressAt[1]};
      SnapPoint(r, &want[0], &want[1]);
      const int32_t dx = want[0] - m.frame[2 * (s_tool.corner - 1)],
                    dy = want[1] - m.frame[2 * (s_tool.corner - 1) + 1];
      if (!dx && !dy) break;
      const int how = s_tool.mode == ModePerspective ? FRAME_PERSPECTIVE
                      : (keys & KeyCtrl)             ? FRAME_PROPORTIONAL
                                                     : FRAME_RECTANGLE;
      ShowOverlay(false);
      s_tool.moved |= ScaleWarpMesh(m, s_tool.corner, dx, dy, how) != 0;
      ShowOverlay(true);
      break;
    }
    default: break;
  }
  DrawWarpRubber(at);
}

void Release(HWND pane, ImageRecord *r, POINT at) {
  WarpMesh &m = Mesh();
  const int mode = s_tool.mode;
  if (mode == ModeIdle || mode == ModeBoxShown) return;
  Move(pane, r, at);
  switch (mode) {
    case ModeBoxDrag: {
      const bool some = s_tool.box[2] > s_tool.box[0] && s_tool.box[3] > s_tool.box[1];
      if (GetCapture() == pane) ReleaseCapture();
      s_tool.mode = some ? ModeBoxShown : ModeIdle;
      DrawWarpRubber(at);
      Status(pane, some ? IDS_STATUS_CLICKIFOK : IDS_STATUS_WARPBOX);
      return;
    }
    case ModeMarquee: {
      EraseRubber();
      int32_t a[2], b[2];
      ToImage(r, s_tool.marqueeStart, a);
      ToImage(r, s_tool.marqueeEnd, b);
      ShowOverlay(false);
      SelectPointsInRect(m, &s_tool.selected, std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]),
                         std::max(a[1], b[1]));
      ShowOverlay(true);
      break;
    }
    default:
      if (s_tool.moved) {
        UpdateWarpMeshSplines(&m);
        if (mode == ModeSize || mode == ModePerspective) GrowMeshSpace(m);
        RepaintWithMesh();
      }
      break;
  }
  EndDrag();
  Status(pane, IDS_STATUS_APPLYWARP);
}

// Space, a double click or the right button while idle.
void Discard(HWND pane) {
  if (s_tool.mode == ModeBoxShown) {
    EraseRubber();
    s_tool.mode = ModeIdle;
    Status(pane, IDS_STATUS_WARPBOX);
  } else if (s_tool.mode == ModeIdle && !(Mesh().flags & WARP_ONWINDOW)) {
    Cancel(pane);
  }
}

void Character(HWND pane, WPARAM ch) {
  WarpMesh &m = Mesh();
  if (ch == 27) {
    Cancel(pane);
    return;
  }
  if (ch == ' ') {
    Discard(pane);
    return;
  }
  if (s_tool.mode != ModeIdle || !(m.flags & WARP_ONWINDOW)) return;
  ShowOverlay(false);
  if (ch == 'S' || ch == 's')
    m.flags ^= WARP_CURVES;
  else
    m.flags ^= WARP_NOPOINTS;
  ShowOverlay(true);
}

void Paint(HWND pane, ImageRecord *r, HDC dc, const RECT *area) {
  WarpMesh &m = Mesh();
  TakePlacingBox(pane);
  if (s_tool.mode == ModeBoxDrag || s_tool.mode == ModeBoxShown) {
    Rubber rub{};
    rub.kind = 1;
    std::copy(s_tool.box, s_tool.box + 4, rub.box);
    DrawRubberShape(r, dc, rub);
    s_tool.rubber = rub;
    return;
  }
  if (!(m.flags & WARP_ONWINDOW)) {
    DrawRubberShape(r, dc, s_tool.rubber);
    return;
  }
  PaintWarpProxy(pane, &m, dc, area);
  if (s_tool.overlay) DrawOverlay(r, dc);
  DrawRubberShape(r, dc, s_tool.rubber);
}

}  // namespace

int IsWarpReady() {
  const WarpMesh &m = ThreadOptions().warp;
  return m.pointInfo && (m.flags & (WARP_TOOLSTATE | WARP_POINTSSET)) == (WARP_TOOLSTATE | WARP_POINTSSET);
}

int WarpToolCursor() {
  if (!ToolUp()) return 0;
  SetCursor(LoadCursorA(g_instance, "IDC_TOOLWARP"));
  return 1;
}

int WarpToolHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !ToolUp()) return 1;
  if (s_tool.pane != pane) {
    // Another window: what was drawn belongs to the other one.
    s_tool = WarpTool{};
    s_tool.pane = pane, s_tool.corner = -1, s_tool.grabbed = -1;
    s_tool.overlay = (Mesh().flags & WARP_ONWINDOW) != 0;
  }
  const POINT at{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  switch (message) {
    case WM_PAINT: Paint(pane, r, (HDC)wParam, (const RECT *)lParam); return 0;
    case WM_MOUSEMOVE: Move(pane, r, at); return 0;
    case WM_LBUTTONDOWN: Press(pane, r, at); return 0;
    case WM_LBUTTONUP: Release(pane, r, at); return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      if (s_tool.mode == ModeIdle || s_tool.mode == ModeBoxShown) Discard(pane);
      return 0;
    case WM_RBUTTONUP: return 0;
    case WM_CHAR: Character(pane, wParam); return 0;
    case UM_TOOLDEACTIVATE:
      // Another image window comes up: this one is painted without the
      // overlay, which its next paint draws back.
      if (Mesh().flags & WARP_ONWINDOW) {
        RepaintFromScreenCache(r, nullptr);
        InvalidateRect(pane, nullptr, FALSE);
      }
      return 0;
    default: return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST ? 0 : 1;
  }
}

void RefreshWarpMesh(HWND pane, WarpMesh *mesh) {
  if (!mesh) return;
  UpdateWarpMeshSplines(mesh);
  if (!pane || pane != s_tool.pane || !ToolUp()) return;
  RepaintWithMesh();
}

void PreviewShadeSettings(HWND, const WarpMesh &words) {
  // The shading shows in the warp tool's preview: on the window that has the
  // mesh on it. Words like those in force show the mesh as it is.
  const WarpMesh &m = Mesh();
  const bool own = CompareWarpSettings(&m, &words) == 0;
  if (!ShowWarpShadeWords(own ? nullptr : &words)) return;
  if (s_tool.pane && ToolUp() && (m.flags & WARP_ONWINDOW)) RepaintWithMesh();
}

// The tool's state after its mesh was set up on a window, and when it ends.
void WarpToolArmed(HWND pane) {
  s_tool = WarpTool{};
  s_tool.pane = pane, s_tool.corner = -1, s_tool.grabbed = -1;
  // Whatever the set-up drew, the full repaint draws the mesh once.
  s_tool.overlay = false;
  WarpMesh &m = Mesh();
  if (m.flags & WARP_ONWINDOW) m.flags |= WARP_TOOLSTATE;
  TakePlacingBox(pane);
  RepaintWithMesh();
}

void WarpToolEnded() {
  EraseRubber();
  if (GetCapture() == s_tool.pane && s_tool.pane) ReleaseCapture();
  ReleaseWarpProxy();
  WarpMesh &m = Mesh();
  ClearWarpSelection(m, &s_tool.selected);
  s_tool = WarpTool{};
  s_tool.corner = -1, s_tool.grabbed = -1;
}
