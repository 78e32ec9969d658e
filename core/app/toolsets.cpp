// Tool-window sets and full screen: which tool windows show in the normal and
// the full-screen set, and switching between the two.
#include "core/commands/command.h"
#include "core/app/ctllib.h"
#include "core/display/display.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/util/pixel.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "formats/formats.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstdlib>
#include <cstring>
#include "core/app/frameparts.h"

int g_fullScreen;
static int s_wasMaximised, s_extraHeight;
static HMENU s_toolboxMenu;
static uint32_t s_normalSet, s_fullSet;

enum { TOOLBOX_MENU_CONTROL = 2199, TBM_GETMENU = 1228, TBM_SETMENU = 1229, TBM_SETOWNER = 1230 };

static bool Shown(HWND w) { return w && IsWindowVisible(w); }

void SwitchFrameMenu(int draw) {
  HMENU menu = draw ? g_drawMenu : g_mainMenu;
  if (!menu || !g_mdiClient) return;
  SendMessageA(g_mdiClient, WM_MDISETMENU, (WPARAM)menu, (LPARAM)GetSubMenu(menu, MENUPOS_WINDOW));
  DrawMenuBar(g_frame);
  if (g_fullScreen && g_tools.toolbox) SendDlgItemMessageA(g_tools.toolbox, TOOLBOX_MENU_CONTROL, TBM_SETMENU, 0, (LPARAM)menu);
}

// ---- Tool-window sets ----

enum : uint32_t {
  TW_BRUSHES = 0x1, TW_COLORBAR = 0x2, TW_DENSITOMETER = 0x4, TW_LASSOEDIT = 0x8, TW_STATUSBAR = 0x10,
  TW_TASKMAN = 0x20, TW_TOOLBAR = 0x40, TW_TOOLBOX = 0x80, TW_LAYERS = 0x100,
};


static void RelayoutFrame() {
  RECT r;
  GetClientRect(g_frame, &r);
  SendMessageA(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}

void ApplyToolWindowSet(uint32_t *set, int apply) {
  bool draw = InDrawMode(GetActiveImageRecord());
  struct Item {
    uint32_t bit;
    HWND wnd;
    void (*show)();
    void (*hide)();
    int mode;  // 0 any, 1 paint only, 2 draw only
  };
  const Item items[] = {
      {TW_BRUSHES, g_tools.brushToolbox, ShowBrushToolbox, HideBrushToolbox, 1},
      {TW_LASSOEDIT, g_tools.lassoBox, ShowLassoBox, HideLassoBox, 1},
      {TW_TOOLBOX, g_tools.toolbox, ShowToolbox, HideToolbox, 0},
      {TW_TOOLBAR, g_tools.toolbar, nullptr, nullptr, 0},
      {TW_TASKMAN, g_tools.taskManager, ShowTaskManager, HideTaskManager, 0},
      {TW_DENSITOMETER, g_tools.densitometer, ShowDensitometer, DestroyDensitometer, 0},
      {TW_LAYERS, g_tools.layersPalette, ShowLayersPalette, HideLayersPalette, 2},
      {TW_STATUSBAR, g_tools.statusBar, nullptr, nullptr, 0},
      {TW_COLORBAR, g_tools.colorBar, nullptr, nullptr, 0},
  };
  if (!apply) {
    for (const Item &it : items) {
      if ((it.mode == 1 && draw) || (it.mode == 2 && !draw)) continue;
      if (Shown(it.wnd)) *set |= it.bit; else *set &= ~it.bit;
    }
    return;
  }
  bool relayout = false;
  for (const Item &it : items) {
    if ((it.mode == 1 && draw) || (it.mode == 2 && !draw)) continue;
    bool want = *set & it.bit;
    if (want == Shown(it.wnd)) continue;
    if (it.bit == TW_TOOLBAR) {
      ShowHideToolbar(g_mainMenu);
    } else if (it.bit == TW_STATUSBAR) {
      g_StatusWindowVisible = want;
      ToggleStatusBar();
      relayout = true;
    } else if (it.bit == TW_COLORBAR) {
      ShowHideColorBar();
      relayout = true;
    } else if (want && it.show) {
      it.show();
    } else if (!want && it.hide) {
      it.hide();
    }
  }
  if (relayout) RelayoutFrame();
}

static BOOL CALLBACK ChildrenForFullScreen(HWND w, LPARAM entering) {
  char cls[64];
  GetClassNameA(w, cls, sizeof cls);
  if (strcmp(cls, CHILDCLASS) != 0 || GetParent(w) != g_mdiClient) return TRUE;
  ImageRecord *r = WindowRecord(w);
  LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  if (entering) {
    if (r) {
      r->WindowState &= ~(WST_FS_ICONIC | WST_FS_MAXIMISED);
      if (IsIconic(w)) r->WindowState |= WST_FS_ICONIC;
      if (IsZoomed(w)) r->WindowState |= WST_FS_MAXIMISED;
    }
    style &= ~(LONG_PTR)((g_newShell ? WS_THICKFRAME : WS_OVERLAPPEDWINDOW) | WS_MAXIMIZE);
    SetWindowLongPtrA(w, GWL_STYLE, style);
  } else {
    SetWindowLongPtrA(w, GWL_STYLE, style | WS_OVERLAPPEDWINDOW);
    if (r && (r->WindowState & (WST_FS_RECENTRE | WST_FS_MAXIMISEDBYUS))) {
      if (r->WindowState & WST_FS_MAXIMISED)
        SendMessageA(g_mdiClient, WM_MDIMAXIMIZE, (WPARAM)w, 0);
      else
        SendMessageA(g_mdiClient, WM_MDIRESTORE, (WPARAM)w, 0);
      r->WindowState &= ~(WST_FS_RECENTRE | WST_FS_MAXIMISEDBYUS);
    }
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  return TRUE;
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
      EnumChildWindows(g_mdiClient, ChildrenForFullScreen, 1);
      for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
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
    if (imageWindow && g_mdiClient) EnumChildWindows(g_mdiClient, ChildrenForFullScreen, 0);
    RedrawWindow(g_frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

int FullScreenExtraHeight() { return g_fullScreen ? s_extraHeight : 0; }
