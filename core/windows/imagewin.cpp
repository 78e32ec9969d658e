// Image windows: the MDI child (CHILDCLASS) and its image pane
// (CHILDIMAGECLASS), their layout, the close question, the list of image
// windows, key forwarding to a busy image's task, the keyboard cursor, the
// mover and zoom tools, and phantom windows for task results.
#include "core/app/app.h"
#include "core/display/display.h"
#include "core/app/frame.h"
#include "core/commands/command.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "effects/effects.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>

namespace {

bool IsClass(HWND w, const char *cls) {
  char name[32];
  return w && GetClassNameA(w, name, sizeof name) && strncmp(name, cls, 30) == 0;
}

HWND PaneOf(HWND child) { return child ? (HWND)GetWindowLongPtrA(child, GWLP_PANE) : nullptr; }

void RenewFrameTitle() { UpdateFrameTitle(nullptr, 0); }

int CurrentTool() {
  OptionBlock *o = Options();
  return o ? o->words[OB_TOOL] : 0;
}

// ---- Mover and zoom tools (one of each per program)

struct MoverState {
  ImageRecord *record;
  bool dragging;
  POINT last;
} s_mover;

struct ZoomToolState {
  bool tracking = false, drawn = false;
  PaneDrawDC dc;
  int oldRop = 0;
  POINT anchor = {}, corner = {};
} s_zoom;

void MoverMessage(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (message == WM_LBUTTONDOWN) {
    SetCapture(pane);
    s_mover = {r, true, p};
  } else if (message == WM_MOUSEMOVE && s_mover.dragging && s_mover.record == r && (wParam & MK_LBUTTON)) {
    int dx = (wParam & MK_CONTROL) ? 0 : p.x - s_mover.last.x;
    int dy = (wParam & MK_SHIFT) ? 0 : p.y - s_mover.last.y;
    s_mover.last = p;
    if (!dx && !dy) return;
    // Scroll through the view's own routine by thumb positions, so the edges clamp there.
    if (dx && (r->ImageState & IS_HSCROLL))
      ScrollImageView(pane, WM_HSCROLL, SB_THUMBPOSITION, GetScrollPos(pane, SB_HORZ) - dx);
    if (dy && (r->ImageState & IS_VSCROLL))
      ScrollImageView(pane, WM_VSCROLL, SB_THUMBPOSITION, GetScrollPos(pane, SB_VERT) - dy);
  } else if (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED) {
    s_mover = MoverState{};
    if (message == WM_LBUTTONUP && GetCapture() == pane) ReleaseCapture();
  }
}

void DrawBand(HWND pane) {
  RECT band = {std::min(s_zoom.anchor.x, s_zoom.corner.x), std::min(s_zoom.anchor.y, s_zoom.corner.y),
               std::max(s_zoom.anchor.x, s_zoom.corner.x), std::max(s_zoom.anchor.y, s_zoom.corner.y)};
  (void)pane;
  SelectGuard brush(s_zoom.dc, GetStockObject(NULL_BRUSH));
  Rectangle(s_zoom.dc, band.left, band.top, band.right + 1, band.bottom + 1);
}

void ZoomAt(HWND pane, int command, POINT p) { ZoomCommand(pane, command, 0, p); }

// Ends the band: erased, the raster operation back and the DC given up.
// Also when the capture goes elsewhere before the button comes up.
void EndZoomBand(HWND pane) {
  if (!s_zoom.tracking) return;
  if (s_zoom.drawn) DrawBand(pane);
  SetROP2(s_zoom.dc, s_zoom.oldRop);
  s_zoom = ZoomToolState{};
}

void ZoomToolMessage(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CAPTURECHANGED) {
    EndZoomBand(pane);
    return;
  }
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  RECT c;
  GetClientRect(pane, &c);
  p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(c.right - 1, 0));
  p.y = std::clamp<LONG>(p.y, 0, std::max<LONG>(c.bottom - 1, 0));
  const bool shift = (wParam & MK_SHIFT) != 0;
  if (message == WM_LBUTTONDOWN) {
    EndZoomBand(pane);
    s_zoom.dc = PaneDrawDC(r, nullptr);
    s_zoom.oldRop = SetROP2(s_zoom.dc, R2_NOTXORPEN);
    s_zoom.tracking = true;
    s_zoom.anchor = s_zoom.corner = p;
    SetCapture(pane);
  } else if (message == WM_MOUSEMOVE && s_zoom.tracking) {
    if (s_zoom.drawn) DrawBand(pane);
    s_zoom.corner = p;
    DrawBand(pane);
    s_zoom.drawn = true;
  } else if (message == WM_LBUTTONUP && s_zoom.tracking) {
    RECT band = {std::min(s_zoom.anchor.x, p.x), std::min(s_zoom.anchor.y, p.y), std::max(s_zoom.anchor.x, p.x),
                 std::max(s_zoom.anchor.y, p.y)};
    const bool drawn = s_zoom.drawn && band.right > band.left && band.bottom > band.top;
    EndZoomBand(pane);
    if (GetCapture() == pane) ReleaseCapture();
    if (drawn) {
      int index = ZoomRatioForRect(pane, &band);
      POINT centre = {(band.left + band.right) / 2, (band.top + band.bottom) / 2};
      if (index >= 0) ZoomCommand(pane, CMD_ViewZoomFirst, index, centre);
    } else {
      ZoomAt(pane, shift ? CMD_ViewZoomOut : CMD_ViewZoomIn, p);
    }
  } else if (message == WM_RBUTTONUP) {
    ZoomAt(pane, shift ? CMD_ViewZoomIn : CMD_ViewZoomOut, p);
  }
}

// ---- Wheel and key scrolling, as in any scrolled window

// Through the view's own routine, so that the image's edges clamp there.
void ScrollPaneBy(HWND pane, UINT bar, int code, int times) {
  for (int i = 0; i < times; i++)
    if (!ScrollImageView(pane, bar, code, 0)) break;
}

// The wheel scrolls vertically, with Shift horizontally, by the system's
// lines per notch; a wheel finer than a notch adds up.
void WheelScroll(HWND pane, WPARAM wParam) {
  static int s_rest;
  const bool across = (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0;
  // Away from the user is up, or left.
  s_rest += GET_WHEEL_DELTA_WPARAM(wParam);
  const int notches = s_rest / WHEEL_DELTA;
  s_rest -= notches * WHEEL_DELTA;
  if (!notches) return;
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const bool pages = lines == WHEEL_PAGESCROLL;
  const int code = notches > 0 ? (pages ? SB_PAGEUP : SB_LINEUP) : (pages ? SB_PAGEDOWN : SB_LINEDOWN);
  ScrollPaneBy(pane, across ? WM_HSCROLL : WM_VSCROLL, code, std::abs(notches) * (pages ? 1 : (int)lines));
}

// Scrolls to one end of a shown bar: the image's top or left edge (first),
// else its bottom or right edge.
void ScrollToEnd(HWND pane, ImageRecord *r, UINT bar, bool first) {
  const bool vertical = bar == WM_VSCROLL;
  if (!(r->ImageState & (vertical ? IS_VSCROLL : IS_HSCROLL))) return;
  int low = 0, high = 0;
  GetScrollRange(pane, vertical ? SB_VERT : SB_HORZ, &low, &high);
  ScrollImageView(pane, bar, SB_THUMBPOSITION, first ? low : high);
}

// The dedicated Page Up, Page Down, Home and End keys scroll: a page up or
// down (left or right with Ctrl), to the image's top left corner, to its
// bottom right corner. Their twins on the keypad (no extended-key bit) and the
// arrows move the cursor instead.
bool ScrollByKey(HWND pane, ImageRecord *r, WPARAM vk, LPARAM lParam) {
  if (!(lParam & (1 << 24))) return false;
  const UINT bar = GetKeyState(VK_CONTROL) < 0 ? WM_HSCROLL : WM_VSCROLL;
  switch (vk) {
    case VK_PRIOR: ScrollPaneBy(pane, bar, SB_PAGEUP, 1); return true;
    case VK_NEXT: ScrollPaneBy(pane, bar, SB_PAGEDOWN, 1); return true;
    case VK_HOME:
    case VK_END:
      ScrollToEnd(pane, r, WM_VSCROLL, vk == VK_HOME);
      ScrollToEnd(pane, r, WM_HSCROLL, vk == VK_HOME);
      return true;
  }
  return false;
}

// ---- Keyboard cursor

int s_keyStep = 1;

bool MoveKeyboardCursor(HWND pane, UINT vk) {
  int dx = 0, dy = 0;
  switch (vk) {
    case VK_PRIOR:
    case VK_NUMPAD9: dx = 1, dy = -1; break;
    case VK_NEXT:
    case VK_NUMPAD3: dx = 1, dy = 1; break;
    case VK_END:
    case VK_NUMPAD1: dx = -1, dy = 1; break;
    case VK_HOME:
    case VK_NUMPAD7: dx = -1, dy = -1; break;
    case VK_LEFT:
    case VK_NUMPAD4: dx = -1; break;
    case VK_UP:
    case VK_NUMPAD8: dy = -1; break;
    case VK_RIGHT:
    case VK_NUMPAD6: dx = 1; break;
    case VK_DOWN:
    case VK_NUMPAD2: dy = 1; break;
    case VK_INSERT:
    case VK_NUMPAD0: s_keyStep = s_keyStep == 1 ? std::max(g_KeyRepeatTimes, 1) : 1; return true;
    default: return false;
  }
  const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  int step = s_keyStep;
  if (shift) step = step == 1 ? std::max(g_KeyRepeatTimes, 1) : 1;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(pane, &p);
  p.x += dx * step, p.y += dy * step;
  RECT c;
  GetClientRect(pane, &c);
  p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(c.right - 1, 0));
  p.y = std::clamp<LONG>(p.y, 0, std::max<LONG>(c.bottom - 1, 0));
  WPARAM keys = (shift ? MK_SHIFT : 0) | (control ? MK_CONTROL : 0);
  SendMessageA(pane, WM_MOUSEMOVE, keys, MAKELPARAM(p.x, p.y));
  POINT s = p;
  ClientToScreen(pane, &s);
  SetCursorPos(s.x, s.y);
  return true;
}

// ---- Phantom windows

const char PHANTOMCLASS[] = "PHANTOMCLASS";
const char PHANTOMIMAGECLASS[] = "PHANTOMIMAGECLASS";

LRESULT CALLBACK PhantomWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CREATE) {
    HWND pane =
        CreateWindowA(PHANTOMIMAGECLASS, "", WS_CHILD | WS_DISABLED, 0, 0, 0, 0, w, nullptr, g_instance, nullptr);
    if (!pane) return -1;
    SetWindowLongPtrA(w, GWLP_PANE, (LONG_PTR)pane);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK PhantomPaneWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) {
    ImageRecord *r = WindowRecord(w);
    if (r) {
      SetWindowLongPtrA(w, GWLP_RECORD, 0);
      HWND parent = GetParent(w);
      if (parent && WindowRecord(parent) == r) SetWindowLongPtrA(parent, GWLP_RECORD, 0);
      MemFree(r->Status);
      if (r->Mutex) CloseHandle(r->Mutex);
      MemFree(r);
    }
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

bool RegisterPhantomClasses() {
  static bool done;
  if (done) return true;
  WNDCLASSA wc = {};
  wc.hInstance = g_instance;
  wc.cbWndExtra = 16;
  wc.lpfnWndProc = PhantomWndProc;
  wc.lpszClassName = PHANTOMCLASS;
  for (int i = 0; i < 2; i++) {
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      char fmt[256];
      CopyText(fmt, sizeof fmt, GetResString(IDS_ERR_REGISTERCLASS));
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, fmt, wc.lpszClassName);
      return false;
    }
    wc.lpfnWndProc = PhantomPaneWndProc;
    wc.lpszClassName = PHANTOMIMAGECLASS;
  }
  return done = true;
}

// ---- Cascading new windows

// Placed as MDI cascades: a caption's height right of and below the image
// window made before, back to the client's top left corner once it would
// cross the client's edge. On the user-interface thread, where every child is made,
// so that windows opened at once by several tasks still follow each other.
HWND s_lastMade;

void CascadeNewChild(HWND child) {
  HWND previous = s_lastMade;
  s_lastMade = child;
  HWND client = GetParent(child);
  if (!previous || previous == child || !IsWindow(previous) || GetParent(previous) != client || IsIconic(previous) ||
      IsZoomed(previous) || (GetWindowLongPtrA(child, GWL_STYLE) & WS_MAXIMIZE))
    return;
  RECT before, own, c;
  GetWindowRect(previous, &before);
  GetWindowRect(child, &own);
  MapWindowPoints(nullptr, client, (POINT *)&before, 2);
  GetClientRect(client, &c);
  const int step = GetSystemMetrics(SM_CYCAPTION), w = own.right - own.left, h = own.bottom - own.top;
  int x = before.left + step, y = before.top + step;
  if (x + w > c.right || y + h > c.bottom) x = y = 0;
  SetWindowPos(child, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Child messages

void OnChildActivate(HWND child, ImageRecord *r, bool gaining) {
  HWND pane = PaneOf(child);
  if (!gaining) {
    ToolNotify(pane, UM_TOOLDEACTIVATE);
    r->WindowState &= ~WST_ACTIVEIMAGE;
    if (!(g_VICacheFlags & 4)) FreeScreenCache(r);
    return;
  }
  // The user interface takes the mode of the image that became active.
  DoCommand(pane, WM_COMMAND, InDrawMode(r) ? CMD_EnterDrawMode : CMD_LeaveDrawMode, 0);
  SetFocus(child);
  BuildZoomMenu(pane, InDrawMode(r) ? g_drawMenu : g_mainMenu);
  r->WindowState |= WST_ACTIVEIMAGE;
  if ((g_VICacheFlags & 6) && !r->Cache) AllocScreenCache(r);
  StatusPaneText(child, 0, "%s", r->Status ? (const char *)r->Status : "");
  if (IsMaximisedWindowsMode()) {
    // Maximised once; a window the user restores afterwards stays restored.
    if (!(r->WindowState & WST_FS_MAXIMISEDBYUS) && !IsZoomed(child)) {
      r->WindowState |= WST_FS_MAXIMISEDBYUS;
      PostMessageA(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)child, 0);
    }
  } else {
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  NotifyImageChanged(pane);
  RecordWindowSelect(pane);
  ToolNotify(pane, UM_TOOLACTIVATE);
  RenewFrameTitle();
}

}  // namespace

bool InDrawMode(const ImageRecord *r) {
  if (r) return (r->WindowState & WST_DRAWMODE) != 0;
  const OptionBlock *o = Options();
  return o && o->words[OB_MODE] == CMD_FileDraw;
}

// ---- The list of image windows

int IsMaximisedWindowsMode() {
  // Windows only, without the image-memory lock: activation and sizing ask
  // while a load task may hold that lock and wait for this thread.
  if (!g_mdiClient) return 0;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsZoomed(w) && IsClass(w, CHILDCLASS)) return 1;
  return 0;
}

HWND GetActiveImageWindow() {
  if (!g_mdiClient) return nullptr;
  HWND child = (HWND)SendMessageA(g_mdiClient, WM_MDIGETACTIVE, 0, 0);
  return IsClass(child, CHILDCLASS) ? child : nullptr;
}

int EnumImageWindows(HWND *list, int capacity, int mode) {
  if (mode == 0 || !g_mdiClient) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  int count = 0;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsClass(w, CHILDCLASS) || !WindowRecord(w)) continue;
    if (list && count < capacity) list[count] = w;
    count++;
  }
  return count;
}

std::vector<HWND> ListImageWindows() {
  std::vector<HWND> list(std::max(g_VIWPreAlloc, 1));
  for (;;) {
    int n = EnumImageWindows(list.data(), (int)list.size(), 1);
    if (n <= (int)list.size()) {
      list.resize(n);
      return list;
    }
    list.resize(n + std::max(g_VIWPreAlloc, 1));
  }
}

// ---- Cursor and pending paint

void UpdateImageCursor(ImageRecord *r, int keysOnly) {
  if (!r || !r->Pane) return;
  HWND child = GetParent(r->Pane);
  if (GetFocus() != child || IsIconic(child)) return;
  POINT p;
  GetCursorPos(&p);
  RECT c;
  GetClientRect(r->Pane, &c);
  POINT q = p;
  ScreenToClient(r->Pane, &q);
  const bool over = PtInRect(&c, q);
  if (!ImageBusyForUser(r)) {
    if (over)
      SendMessageA(r->Pane, WM_SETCURSOR, (WPARAM)r->Pane, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    else if (!keysOnly)
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  } else if (!keysOnly) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  }
}

void SetImageCursor(HWND window) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !r->Pane || !IsWindow(r->Pane)) return;
  UpdateImageCursor(r, 0);
  // A task has ended: what its hold kept from being painted is painted now.
  RECT &p = r->PendingPaint;
  if (p.right > p.left && p.bottom > p.top && !ImageBusyForUser(r)) InvalidateRect(r->Pane, &p, FALSE);
}

// ---- Layout

void LayoutImageChild(HWND child, UINT, WPARAM type, LPARAM, int redraw) {
  HWND pane = PaneOf(child);
  ImageRecord *r = WindowRecord(pane);
  if (!r || type == SIZE_MINIMIZED) return;
  RECT c;
  GetClientRect(child, &c);
  SIZE rulers = {0, 0};
  AddRulerOffset(r, &rulers);
  c.left += rulers.cx, c.top += rulers.cy;
  int w = std::min<int>(c.right - c.left, GetSystemMetrics(SM_CXSCREEN));
  int h = std::min<int>(c.bottom - c.top, GetSystemMetrics(SM_CYSCREEN));
  w = std::max(w, 1), h = std::max(h, 1);
  r->ImageState |= IS_LAYOUT;
  // The view for the whole client decides the scroll bars; the pane then
  // shrinks to the image in each direction without a bar.
  SetViewSize(pane, r, w, h);
  const int zw = ZoomedWidth(r), zh = ZoomedHeight(r);
  const bool hbar = (r->ImageState & IS_HSCROLL) != 0, vbar = (r->ImageState & IS_VSCROLL) != 0;
  // A maximised window shows the image without a border.
  const bool border = !IsZoomed(child) && !hbar && !vbar && zw < w - 2 && zh < h - 2;
  const int bx = border ? 2 * GetSystemMetrics(SM_CXBORDER) : 0, by = border ? 2 * GetSystemMetrics(SM_CYBORDER) : 0;
  int pw = hbar ? w : std::min(zw + (vbar ? g_vScrollWidth : 0) + bx, w);
  int ph = vbar ? h : std::min(zh + (hbar ? g_hScrollHeight : 0) + by, h);
  int px = c.left + (hbar ? 0 : (w - pw) / 2), py = c.top + (vbar ? 0 : (h - ph) / 2);
  LONG_PTR style = GetWindowLongPtrA(pane, GWL_STYLE);
  LONG_PTR want = border ? (style | WS_BORDER) : (style & ~(LONG_PTR)WS_BORDER);
  if (want != style) {
    SetWindowLongPtrA(pane, GWL_STYLE, want);
    SetWindowPos(pane, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  MoveWindow(pane, px, py, pw, ph, FALSE);
  SetViewSize(pane, r, pw - bx, ph - by);
  if (r->ClipRegion) DeleteObject(r->ClipRegion);
  r->ClipRegion = CreateRectRgn(std::max(r->OriginX, 0), std::max(r->VisY1 - r->ImageY1, 0),
                                std::min(r->ImageX1, r->VisX1) + 1, std::min(r->VisY1 - r->OriginY, r->VisY1) + 1);
  ReallocScreenCache(r);
  r->ImageState &= ~IS_LAYOUT;
  if (r->ImageState & IS_RULERS) LayoutRulers(child, 1 | 2 | 4 | 8);
  if (redraw) RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---- Closing

int ImageCloseQuestion(HWND pane) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  if (ImageBusyForUser(r)) return 0;
  // A floating paste is dropped first: its frame must not outlive the picture.
  const int sub = ThreadOptions().words[OB_SUBMODE];
  if (sub == SUBMODE_PASTEFRAME || sub == SUBMODE_WARP) DoCommand(pane, WM_COMMAND, CMD_EditCancel, 0);
  r->WindowState &= ~WST_CLOSEREFUSED;
  for (HWND other : ListImageWindows()) {
    ImageRecord *o = WindowRecord(other);
    if (o && o != r && o->Link && WindowLinkSource(o->Link) == pane && ImageHeldByTask(o))
      r->WindowState |= WST_CLOSEREFUSED;
  }
  if (r->WindowState & WST_CLOSEREFUSED) {
    if (!r->QueuePlayback)
      ErrorBox(pane, r->FileName, MB_OK | MB_ICONEXCLAMATION,
               "Unable To Close This Window...\nIt Is Linked to An Image That Is Still Processing.");
    return 0;
  }
  if (r->QueuePlayback) return 1;
  int answer = IDNO;
  if (r->ImageState & IS_CHANGED) {
    answer = ErrorBox(pane, r->FileName, MB_YESNOCANCEL | MB_ICONQUESTION,
                      "This Image Has Changed!\nSave This Image Before Closing Window?");
  } else if (g_WarningFlags & 8) {
    answer = ErrorBox(pane, r->FileName, MB_OKCANCEL | MB_ICONQUESTION, "Close This Window?");
  }
  if (answer == IDCANCEL) return 0;
  if (answer == IDYES) {
    // The save closes the window when it succeeds.
    FileSaveCommand(pane, CMD_FileSaveClose);
    return 0;
  }
  return 1;
}

int CloseImageWindow(HWND window) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !r->Pane) return 0;
  HWND child = GetParent(r->Pane);
  if (!SendMessageA(r->Pane, WM_CLOSE, 0, 0)) return 0;
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)child, 0);
  return 1;
}

// ---- Phantom windows

HWND CreatePhantomWindow(HWND parent) {
  if (!RegisterPhantomClasses()) return nullptr;
  HWND w = CreateWindowA(PHANTOMCLASS, "", WS_CHILD | WS_DISABLED, 0, 0, 0, 0, parent, nullptr, g_instance, nullptr);
  HWND pane = PaneOf(w);
  ImageRecord *r = pane ? NewImageRecord() : nullptr;
  if (r) {
    r->Pane = pane;
    r->WindowState = WST_PHANTOM;
    r->Status = (StatusBlock *)MemCalloc(1, sizeof(StatusBlock));
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    r->Mutex = CreateMutexA(&sa, FALSE, nullptr);
  }
  if (!r || !r->Status || !r->Mutex) {
    if (r) {
      MemFree(r->Status);
      if (r->Mutex) CloseHandle(r->Mutex);
      MemFree(r);
    }
    if (w) DestroyWindow(w);
    ReportError(ZE_NOMEM, "Phantom Window");
    return nullptr;
  }
  SetWindowLongPtrA(w, GWLP_RECORD, (LONG_PTR)r);
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  return w;
}

// ---- Tools

int ToolMouseDispatch(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  // The pane's class asks for double clicks, so the system turns the second
  // of two quick clicks into one. The mover, the zoom tool and the
  // eyedropper have no use for it: to them it is a press like the first,
  // else a quick second drag, zoom or pick would be lost.
  const UINT press = message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : message;
  // Ctrl+Shift belongs to the punch point, whatever the tool.
  if (PunchKeyMouseHook(pane, message, wParam, lParam)) return 0;
  // The warp tool takes the pane while it is up, whichever tool is chosen.
  if (ThreadOptions().words[OB_SUBMODE] == SUBMODE_WARP) return WarpToolHook(pane, message, wParam, lParam);
  switch (CurrentTool()) {
    case CMD_ToolsMover: MoverMessage(pane, r, press, wParam, lParam); return 0;
    case CMD_ToolsZoom: ZoomToolMessage(pane, r, press, wParam, lParam); return 0;
    case CMD_ToolsEyedropper: return EyedropperPick(pane, press, wParam, lParam);
    case CMD_ToolsFills:
    case CMD_ToolsMagic: return FillToolMouse(pane, message, wParam, lParam);
    case CMD_ToolsBrush: return BrushTrack(pane, message, wParam, lParam);
    case CMD_ToolsOval:
    case CMD_ToolsRect:
    case CMD_ToolsDraw:
    case CMD_ToolsPick:
    case CMD_ToolsNodes:
    case CMD_ToolsText: return (int)ObjChildMessage(pane, message, wParam, lParam);
    case PreviewAreaMode: {
      const PreviewTrackBlock block = {r, nullptr, {}, lParam};
      return TrackPreviewArea(pane, message, wParam, &block);
    }
    case ResizePickMode: return ResizeRotatePickHook(pane, message, wParam, lParam);
    case TracePickMode: return TracePickHook(pane, message, wParam, lParam);
    case CMYKPickMode: return CMYKPickHook(pane, message, wParam, lParam);
    case ImageControlMode: return ImageControlNoop(pane, message, wParam, lParam);
    default: return 1;
  }
}

void ToolNotify(HWND pane, UINT code) {
  if (!WindowRecord(pane)) return;
  if (ThreadOptions().words[OB_SUBMODE] == SUBMODE_WARP) {
    WarpToolHook(pane, code, 0, 0);
    return;
  }
  switch (CurrentTool()) {
    case CMD_ToolsBrush: BrushTrack(pane, code, 0, 0); break;
    case CMD_ToolsFills:
    case CMD_ToolsMagic: FillToolMouse(pane, code, 0, 0); break;
    default: break;
  }
}

SIZE MinImageChildSize(DWORD style, DWORD exStyle) {
  RECT r = {0, 0, kMinImageClient, kMinImageClient};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// ---- Window procedures

LRESULT CALLBACK ImageChildWndProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(child);
  switch (message) {
    case WM_CREATE: {
      SetWindowLongPtrA(child, GWLP_RECORD, 0);
      RECT c;
      GetClientRect(child, &c);
      HWND pane =
          CreateWindowA(CHILDIMAGECLASS, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS, 0, 0,
                        std::min<int>(c.right, GetSystemMetrics(SM_CXSCREEN)),
                        std::min<int>(c.bottom, GetSystemMetrics(SM_CYSCREEN)), child, nullptr, g_instance, nullptr);
      if (!pane) return -1;
      SetWindowLongPtrA(child, GWLP_PANE, (LONG_PTR)pane);
      CascadeNewChild(child);
      break;
    }
    case WM_DESTROY: {
      bool last = true;
      for (HWND w : ListImageWindows())
        if (w != child) last = false;
      if (last) {
        DoCommand(nullptr, WM_COMMAND, CMD_LeaveDrawMode, 0);
        FreeBitmapTable();
        NotifyImageChanged(nullptr);
        RenewFrameTitle();
      }
      break;
    }
    case WM_GETMINMAXINFO: {
      // Then the MDI client's default fills in the maximised place.
      MINMAXINFO *mm = (MINMAXINFO *)lParam;
      const SIZE least =
          MinImageChildSize((DWORD)GetWindowLongPtrA(child, GWL_STYLE), (DWORD)GetWindowLongPtrA(child, GWL_EXSTYLE));
      mm->ptMinTrackSize.x = std::max<LONG>(mm->ptMinTrackSize.x, least.cx);
      mm->ptMinTrackSize.y = std::max<LONG>(mm->ptMinTrackSize.y, least.cy);
      break;
    }
    case WM_SIZE:
      // A layout asked for by the program (a new window given its record) says
      // "restored"; a window maximised meanwhile must not be taken for
      // restored by the MDI client, which would drop its name from the frame.
      if (wParam == SIZE_RESTORED && IsZoomed(child)) wParam = SIZE_MAXIMIZED;
      if (!r) break;
      if (wParam == SIZE_MINIMIZED) {
        r->WindowState |= WST_MINIMISED;
        RenewFrameTitle();
      } else {
        const bool wasMinimised = (r->WindowState & WST_MINIMISED) != 0;
        r->WindowState &= ~WST_MINIMISED;
        if (wasMinimised) RenewFrameTitle();
        if (wasMinimised && wParam == SIZE_RESTORED && IsMaximisedWindowsMode()) {
          // Back among maximised windows: maximised like them.
          PostMessageA(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)child, 0);
          break;
        }
        LayoutImageChild(child, WM_SIZE, wParam, lParam, 1);
      }
      break;
    case WM_PAINT:
      if (r && IsIconic(child)) {
        PAINTSTRUCT ps;
        if (BeginPaint(child, &ps)) PaintIconicImage(child, &ps);
        EndPaint(child, &ps);
        return 0;
      }
      break;
    case WM_SETTEXT: {
      LRESULT res = DefMDIChildProcA(child, message, wParam, lParam);
      // The client's window list keeps the text a window had when it was
      // listed: a window titled later (a load names it) is listed anew.
      if (HWND client = GetParent(child)) SendMessageA(client, WM_MDIREFRESHMENU, 0, 0);
      if (g_frame) DrawMenuBar(g_frame);
      RenewFrameTitle();
      return res;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (r && !ToolMouseDispatch(r->Pane, message, wParam, lParam)) return 0;
      break;
    case WM_CLOSE: CloseImageWindow(child); return 0;
    case WM_SETCURSOR:
      if (ImageBusyForUser(r)) {
        int hit = LOWORD(lParam);
        SetCursor(LoadCursorA(nullptr, hit == HTCAPTION || hit == HTMINBUTTON ? IDC_APPSTARTING : IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_MOUSEACTIVATE:
      if (ImageBusyForUser(r) && LOWORD(lParam) != HTCAPTION && LOWORD(lParam) != HTMINBUTTON) return MA_ACTIVATEANDEAT;
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MAXIMIZE && ImageBusyForUser(r)) return 0;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      if (!r) break;
      // Keys for a busy image go to its task, so that Esc reaches it. A task
      // thread not yet running has no queue to take it: its Esc is kept for it.
      if (r->TaskThreadId) {
        if (!PostThreadMessageA(r->TaskThreadId, message, wParam, lParam) && message == WM_KEYUP && wParam == VK_ESCAPE)
          KillTask(r);
      } else if (r->Pane)
        SendMessageA(r->Pane, message, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel comes to the focus, the child: it scrolls the pane.
      if (r && r->Pane) return SendMessageA(r->Pane, message, wParam, lParam);
      break;
    case WM_MDIACTIVATE:
      if (r) {
        if ((HWND)wParam == child) OnChildActivate(child, r, false);
        if ((HWND)lParam == child) OnChildActivate(child, r, true);
      }
      break;
  }
  return DefMDIChildProcA(child, message, wParam, lParam);
}

LRESULT CALLBACK ImagePaneWndProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  switch (message) {
    case WM_CREATE:
      ValidateRect(pane, nullptr);
      SetWindowLongPtrA(pane, GWLP_RECORD, 0);
      ShowScrollBar(pane, SB_BOTH, FALSE);
      return 0;
    case WM_DESTROY:
      if (r) {
        if (r->ClipRegion) DeleteObject(r->ClipRegion);
        r->ClipRegion = nullptr;
        if (s_mover.record == r) s_mover = MoverState{};
        DestroyImageMemory(pane);
      }
      SetWindowLongPtrA(pane, GWLP_RECORD, 0);
      return 0;
    case WM_PAINT: {
      if (!r) break;
      // A picture still loading is painted as every load shows it, active or
      // not: its first paint may come before its activation.
      if (!(r->WindowState & WST_ACTIVEIMAGE) && !g_UpdateNonTopVIW && !ImageBeingLoaded(r)) {
        // Not painted now, but validated: an invalid window would be painted
        // again and again. Activation paints it.
        RECT u;
        if (GetUpdateRect(pane, &u, FALSE)) {
          RECT &p = r->PendingPaint;
          if (p.right <= p.left || p.bottom <= p.top)
            p = u;
          else
            UnionRect(&p, &p, &u);
        }
        ValidateRect(pane, nullptr);
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(pane, &ps);
      if (dc && !(r->ImageState & IS_LAYOUT)) {
        PaintImageView(pane, &ps);
        // The current mode's feedback over what was painted.
        if (CurrentTool() == PreviewAreaMode) {
          const PreviewTrackBlock block = {r, dc, ps.rcPaint, 0};
          TrackPreviewArea(pane, WM_PAINT, 0, &block);
        } else if (ThreadOptions().words[OB_SUBMODE] == SUBMODE_WARP) {
          WarpToolHook(pane, WM_PAINT, (WPARAM)dc, (LPARAM)&ps.rcPaint);
        } else if (CurrentTool() == ResizePickMode) {
          ResizeRotatePickHook(pane, WM_PAINT, (WPARAM)dc, (LPARAM)&ps.rcPaint);
        } else if (CurrentTool() == TracePickMode) {
          TracePickHook(pane, WM_PAINT, (WPARAM)dc, (LPARAM)&ps.rcPaint);
        } else if (CurrentTool() == CMYKPickMode) {
          CMYKPickHook(pane, WM_PAINT, (WPARAM)dc, (LPARAM)&ps.rcPaint);
        } else if (CurrentTool() == CMD_ToolsBrush) {
          ToolMouseDispatch(pane, WM_PAINT, (WPARAM)dc, (LPARAM)&ps.rcPaint);
        }
        ObjChildMessage(pane, WM_PAINT, 0, (LPARAM)&ps);
      }
      EndPaint(pane, &ps);
      RulersFollowView(r);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE:
    case WM_QUERYENDSESSION: return ImageCloseQuestion(pane);
    case WM_NCHITTEST: {
      LRESULT hit = DefWindowProcA(pane, message, wParam, lParam);
      if (hit == HTCLIENT && r && !(r->WindowState & WST_ACTIVEIMAGE) && GetKeyState(VK_LBUTTON) < 0) return 5;
      return hit;
    }
    case WM_SETCURSOR:
      if (ImageBusyForUser(r)) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      // Over the picture, the current tool's cursor for the keys held.
      if (r && LOWORD(lParam) == HTCLIENT && WarpToolCursor()) return TRUE;
      if (r && LOWORD(lParam) == HTCLIENT && SetToolCursor(FillCursorTool(r, ThreadOptions().words[OB_TOOL])))
        return TRUE;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      if (!r) break;
      SCROLLINFO si = {};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS | SIF_POS;
      GetScrollInfo(pane, message == WM_HSCROLL ? SB_HORZ : SB_VERT, &si);
      int code = LOWORD(wParam);
      ScrollImageView(pane, message, code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? si.nTrackPos : si.nPos);
      return 0;
    }
    case WM_KEYDOWN:
      if (!r || ImageBusyForUser(r)) break;
      if (wParam == VK_TAB || wParam == VK_CLEAR || wParam == VK_NUMPAD5) {
        if (!(lParam & 0x40000000)) {
          POINT p;
          GetCursorPos(&p);
          ScreenToClient(pane, &p);
          WPARAM keys = (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0);
          SendMessageA(pane, WM_LBUTTONDOWN, keys | MK_LBUTTON, MAKELPARAM(p.x, p.y));
        }
        return 0;
      }
      if (wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU) {
        PunchKeyMouseHook(pane, message, wParam, lParam);
        UpdateImageCursor(r, 1);
        return 0;
      }
      if (ScrollByKey(pane, r, wParam, lParam) || MoveKeyboardCursor(pane, (UINT)wParam)) return 0;
      if (!ToolMouseDispatch(pane, message, wParam, lParam)) return 0;
      break;
    case WM_CHAR:
      // Enter is a click for the tools that pick (the eyedropper).
      if (r && !ImageBusyForUser(r) && !ToolMouseDispatch(pane, message, wParam, lParam)) return 0;
      break;
    case WM_MOUSEWHEEL:
      // Answered here: the default would hand it to the child, which hands it back.
      if (r && !ImageBusyForUser(r)) WheelScroll(pane, wParam);
      return 0;
    case WM_TIMER:
      if (wParam == kPendingPaintTimer) {
        RetryPendingPaint(pane);
        return 0;
      }
      [[fallthrough]];
    case UM_FINISHGESTURE:
      if (r) ToolMouseDispatch(pane, message, wParam, lParam);
      break;
    case WM_CAPTURECHANGED:
      // Only a capture lost to another window ends a drag (lParam gains it).
      if (r && (HWND)lParam != pane) ToolMouseDispatch(pane, message, wParam, lParam);
      break;
    case WM_KEYUP:
      if (!r || ImageBusyForUser(r)) break;
      if (wParam == VK_TAB || wParam == VK_CLEAR || wParam == VK_NUMPAD5) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(pane, &p);
        SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        return 0;
      }
      if (wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU) {
        PunchKeyMouseHook(pane, message, wParam, lParam);
        UpdateImageCursor(r, 1);
        return 0;
      }
      if (!ToolMouseDispatch(pane, message, wParam, lParam)) return 0;
      break;
    default:
      if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        if (!r || ImageBusyForUser(r)) break;
        if (message == WM_MOUSEMOVE) {
          UpdateDensitometer(r, lParam);
          const POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
          UpdateRulerMarkers(r, nullptr, &at, 4 | 8);
        }
        // A press on a guide drags it, whatever the tool.
        if (!RulerMouse(pane, message, wParam, lParam, 0)) return 0;
        if (!ToolMouseDispatch(pane, message, wParam, lParam)) return 0;
      }
      break;
  }
  return DefWindowProcA(pane, message, wParam, lParam);
}
