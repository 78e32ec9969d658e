// Tool-window sets and full screen: which tool windows show in the normal and
// the full-screen set, and switching between the two.
#include "core/commands/command.h"
#include "core/app/ctllib.h"
#include "core/display/display.h"
#include "core/display/view.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/util/pixel.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "core/app/frameparts.h"

int g_fullScreen;
static int s_wasMaximised, s_extraHeight;
static HMENU s_toolboxMenu;
static uint32_t s_normalSet, s_fullSet;

enum { TOOLBOX_MENU_CONTROL = 2199, TBM_GETMENU = 1228, TBM_SETMENU = 1229, TBM_SETOWNER = 1230 };

static bool Shown(HWND w) { return w && IsWindowVisible(w); }

// ---- Tool-window sets ----

enum : uint32_t {
  TW_BRUSHES = 0x1,
  TW_COLORBAR = 0x2,
  TW_DENSITOMETER = 0x4,
  TW_LASSOEDIT = 0x8,
  TW_STATUSBAR = 0x10,
  TW_TASKMAN = 0x20,
  TW_TOOLBAR = 0x40,
  TW_TOOLBOX = 0x80,
  TW_LAYERS = 0x100,
};

static void RelayoutFrame() {
  RECT r;
  GetClientRect(g_frame, &r);
  SendMessageA(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}

// Tool windows asked for by the set last applied that did not appear (their
// module is not there yet): recording keeps the user's choice for them.
static uint32_t s_notShown;

// The task manager shown by a set is shown by the user's choice as much as by
// its command: the choice outlives the set that hid it.
static void ShowTaskManagerForSet() {
  g_TaskManagerVisible = 1;
  ShowTaskManager();
}

void ApplyToolWindowSet(uint32_t *set, int apply) {
  bool draw = InDrawMode(GetActiveImageRecord());
  struct Item {
    uint32_t bit;
    HWND *wnd;
    void (*show)();
    void (*hide)();
    int mode;  // 0 any, 1 paint only, 2 draw only
  };
  const Item items[] = {
      {TW_BRUSHES, &g_tools.brushToolbox, ShowBrushToolbox, HideBrushToolbox, 1},
      {TW_LASSOEDIT, &g_tools.lassoBox, ShowLassoBox, HideLassoBox, 1},
      {TW_TOOLBOX, &g_tools.toolbox, ShowToolbox, HideToolbox, 0},
      {TW_TOOLBAR, &g_tools.toolbar, nullptr, nullptr, 0},
      {TW_TASKMAN, &g_tools.taskManager, ShowTaskManagerForSet, HideTaskManager, 0},
      {TW_DENSITOMETER, &g_tools.densitometer, ShowDensitometer, DestroyDensitometer, 0},
      {TW_LAYERS, &g_tools.layersPalette, ShowLayersPalette, HideLayersPalette, 2},
      {TW_STATUSBAR, &g_tools.statusBar, nullptr, nullptr, 0},
      {TW_COLORBAR, &g_tools.colorBar, nullptr, nullptr, 0},
  };
  if (!apply) {
    for (const Item &it : items) {
      if ((it.mode == 1 && draw) || (it.mode == 2 && !draw) || (s_notShown & it.bit)) continue;
      if (Shown(*it.wnd))
        *set |= it.bit;
      else
        *set &= ~it.bit;
    }
    return;
  }
  bool relayout = false;
  s_notShown = 0;
  for (const Item &it : items) {
    if ((it.mode == 1 && draw) || (it.mode == 2 && !draw)) continue;
    bool want = *set & it.bit;
    if (want != Shown(*it.wnd)) {
      if (it.bit == TW_TOOLBAR) {
        g_ToolbarActive = want;
        ShowHideToolbar(g_mainMenu);
      } else if (it.bit == TW_STATUSBAR) {
        g_StatusWindowVisible = want;
        ToggleStatusBar();
        relayout = true;
      } else if (it.bit == TW_COLORBAR) {
        g_PaletteWindowVisible = want;
        ShowHideColorBar();
        relayout = true;
      } else if (want && it.show) {
        it.show();
      } else if (!want && it.hide) {
        it.hide();
      }
    }
    if (want && !Shown(*it.wnd)) s_notShown |= it.bit;
  }
  if (relayout) RelayoutFrame();
}

// The image windows of the MDI client (no icon titles, no other classes).
static std::vector<HWND> ImageChildren() {
  std::vector<HWND> list;
  if (!g_mdiClient) return list;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[64];
    GetClassNameA(w, cls, sizeof cls);
    if (strcmp(cls, CHILDCLASS) == 0) list.push_back(w);
  }
  return list;
}

static void LayOut(HWND child) {
  RECT c;
  GetClientRect(child, &c);
  LayoutImageChild(child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom), 1);
}

// Full screen begins for a child: it keeps its state, loses its sizing frame
// and gets the page zoom of the full screen.
static void EnterFullScreenChild(HWND w) {
  ImageRecord *r = WindowRecord(w);
  LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  if (r) {
    r->WindowState &= ~(WST_FS_ICONIC | WST_FS_MAXIMISED);
    if (IsIconic(w)) r->WindowState |= WST_FS_ICONIC;
    if (IsZoomed(w)) r->WindowState |= WST_FS_MAXIMISED;
  }
  style &= ~(LONG_PTR)((g_newShell ? WS_THICKFRAME : WS_OVERLAPPEDWINDOW) | WS_MAXIMIZE);
  SetWindowLongPtrA(w, GWL_STYLE, style);
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (r && !IsIconic(w)) {
    InitViewGeometry(r, 1);  // marks the child for re-fitting when full screen ends
    LayOut(w);
  }
}

// Full screen ends for a child: a child whose zoom full screen set is fitted
// to the normal view again, sized to its image and centred; one full screen
// maximised goes back to the state it had.
static void LeaveFullScreenChild(HWND w, bool activate) {
  ImageRecord *r = WindowRecord(w);
  SetWindowLongPtrA(w, GWL_STYLE, GetWindowLongPtrA(w, GWL_STYLE) | WS_OVERLAPPEDWINDOW);
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (!r || !(r->WindowState & (WST_FS_RECENTRE | WST_FS_MAXIMISEDBYUS))) return;
  if (IsZoomed(w) || IsIconic(w)) SendMessageA(g_mdiClient, WM_MDIRESTORE, (WPARAM)w, 0);
  if (r->WindowState & WST_FS_RECENTRE) {
    InitViewGeometry(r, 1);
    RECT wr = {0, 0, std::max(r->PageWidth, 1), std::max(r->PageHeight, 1)};
    SIZE size = {wr.right, wr.bottom};
    AddRulerOffset(r, &size);
    wr.right = size.cx, wr.bottom = size.cy;
    AdjustWindowRect(&wr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW, FALSE);
    OffsetRect(&wr, -wr.left, -wr.top);
    SetWindowPos(w, nullptr, 0, 0, wr.right, wr.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Centred as it came out: a small image's window is held at the smallest size.
    RECT c = {}, got = {};
    GetClientRect(g_mdiClient, &c);
    GetWindowRect(w, &got);
    SetWindowPos(w, nullptr, std::max<int>((c.right - (got.right - got.left)) / 2, 0),
                 std::max<int>((c.bottom - (got.bottom - got.top)) / 2, 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut(w);
    if (activate) SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)w, 0);
    const char *title = UpdateImageTitle(w);
    if (title && *title) SetWindowTextA(w, title);
  }
  if (r->WindowState & WST_FS_MAXIMISED) SendMessageA(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)w, 0);
  r->WindowState &= ~(WST_FS_RECENTRE | WST_FS_MAXIMISEDBYUS);
}

void SwitchFrameMenu(int draw) {
  HMENU menu = draw ? g_drawMenu : g_mainMenu;
  if (!menu || !g_frame) return;
  if (g_mdiClient) SendMessageA(g_mdiClient, WM_MDISETMENU, (WPARAM)menu, (LPARAM)GetSubMenu(menu, MENUPOS_WINDOW));
  DrawMenuBar(g_frame);
  if (g_fullScreen && g_tools.toolbox)
    SendDlgItemMessageA(g_tools.toolbox, TOOLBOX_MENU_CONTROL, TBM_SETMENU, 0, (LPARAM)menu);
}

void ToggleFullScreen(HWND imageWindow) {
  const LONG_PTR captionBits = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  ImageRecord *record = WindowRecord(imageWindow);
  int yb = GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYMENU);
  if (!g_fullScreen) {
    ApplyToolWindowSet(&s_normalSet, 0);
    s_fullSet = (uint32_t)g_FullScreenItems;
    ApplyToolWindowSet(&s_fullSet, 1);
    s_wasMaximised = IsZoomed(g_frame);
    if (g_tools.toolbox) {
      s_toolboxMenu = (HMENU)SendDlgItemMessageA(g_tools.toolbox, TOOLBOX_MENU_CONTROL, TBM_GETMENU, 0, 0);
      SendDlgItemMessageA(g_tools.toolbox, TOOLBOX_MENU_CONTROL, TBM_SETMENU, 0,
                          (LPARAM)(InDrawMode(record) ? g_drawMenu : g_mainMenu));
      SendDlgItemMessageA(g_tools.toolbox, TOOLBOX_MENU_CONTROL, TBM_SETOWNER, 0, (LPARAM)g_frame);
    }
    g_fullScreen = 1;
    SetWindowLongPtrA(g_frame, GWL_STYLE, GetWindowLongPtrA(g_frame, GWL_STYLE) & ~captionBits);
    ShowWindow(g_frame, SW_MAXIMIZE);
    s_extraHeight = yb;
    RECT r;
    GetWindowRect(g_frame, &r);
    SetWindowPos(g_frame, nullptr, r.left, r.top - yb, r.right - r.left, r.bottom - r.top + yb,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    if (imageWindow && g_mdiClient) {
      const std::vector<HWND> children = ImageChildren();
      for (HWND w : children) EnterFullScreenChild(w);
      for (HWND w : children) {
        ImageRecord *r2 = WindowRecord(w);
        if (r2 && !IsIconic(w)) {
          SendMessageA(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)w, 0);
          r2->WindowState |= WST_FS_MAXIMISEDBYUS;
          break;
        }
      }
    }
  } else {
    ApplyToolWindowSet(&s_fullSet, 0);
    g_FullScreenItems = (int32_t)s_fullSet;
    ApplyToolWindowSet(&s_normalSet, 1);
    if (g_tools.toolbox) {
      SendDlgItemMessageA(g_tools.toolbox, TOOLBOX_MENU_CONTROL, TBM_SETMENU, 0, (LPARAM)s_toolboxMenu);
      SendDlgItemMessageA(g_tools.toolbox, TOOLBOX_MENU_CONTROL, TBM_SETOWNER, 0, 0);
    }
    g_fullScreen = 0;
    SetWindowLongPtrA(g_frame, GWL_STYLE, GetWindowLongPtrA(g_frame, GWL_STYLE) | captionBits);
    s_extraHeight = 0;
    if (s_wasMaximised) {
      RECT r;
      GetWindowRect(g_frame, &r);
      SetWindowPos(g_frame, nullptr, r.left, r.top + yb, r.right - r.left, r.bottom - r.top - yb,
                   SWP_NOZORDER | SWP_FRAMECHANGED);
      ShowWindow(g_frame, SW_SHOWMAXIMIZED);
    } else {
      ShowWindow(g_frame, SW_SHOWNORMAL);
    }
    if (imageWindow && g_mdiClient) {
      // The others first, the active one last, so that it ends up active.
      HWND active = GetParent(imageWindow) == g_mdiClient ? imageWindow : GetParent(imageWindow);
      for (HWND w : ImageChildren())
        if (w != active) LeaveFullScreenChild(w, false);
      LeaveFullScreenChild(active, true);
      BuildZoomMenu((HWND)GetWindowLongPtrA(active, GWLP_PANE),
                    InDrawMode(WindowRecord(active)) ? g_drawMenu : g_mainMenu);
    }
    RedrawWindow(g_frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

int FullScreenExtraHeight() { return g_fullScreen ? s_extraHeight : 0; }
