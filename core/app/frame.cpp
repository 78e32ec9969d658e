// The frame window: its procedure, close-all and the deferred exit, the
// shutdown sequence, full screen and tool-window sets, F1 help and the
// Windows version box.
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

int g_fullScreen;
static int s_wasMaximised, s_extraHeight, s_sizeCount;
static HMENU s_toolboxMenu;
static uint32_t s_normalSet, s_fullSet;
static HHOOK s_helpHook;

enum { TOOLBOX_MENU_CONTROL = 2199, TBM_GETMENU = 1228, TBM_SETMENU = 1229, TBM_SETOWNER = 1230 };

ImageRecord *GetActiveImageRecord() { return WindowRecord(GetActiveImageWindow()); }

void FocusActiveImage() {
  HWND w = GetActiveImageWindow();
  SetFocus(w ? w : g_frame);
}

char *StripFolder(const char *path, char *out, size_t size) {
  const char *base = path;
  for (const char *p = path; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return CopyText(out, size, base);
}

void NotifyImageChanged(HWND window) {
  if (g_frame) SendMessageA(g_frame, UM_IMAGECHANGED, 0, (LPARAM)window);
}

void RefreshToolWindows(ImageRecord *record) {
  UpdateToolboxButtons(record);
  UpdateToolboxMaskButtons(record);
  UpdateLassoBox(record);
  StatusRefresh(record);
  UpdateToolbarStates(record);
  if (!record || (record->WindowState & WST_ACTIVEIMAGE)) {
    RefreshColorBar();
    UpdateToolboxColorWells();
  }
}

static bool InDrawMode(ImageRecord *record) {
  if (record) return record->WindowState & WST_DRAWMODE;
  return Options() && Options()->words[OB_MODE] == CMD_FileDraw;
}

void SwitchFrameMenu(int draw) {
  HMENU menu = draw ? g_drawMenu : g_mainMenu;
  if (!menu || !g_mdiClient) return;
  SendMessageA(g_mdiClient, WM_MDISETMENU, (WPARAM)menu, (LPARAM)GetSubMenu(menu, WINDOW_MENU_POS));
  DrawMenuBar(g_frame);
  if (g_fullScreen && g_tools.toolbox) SendDlgItemMessageA(g_tools.toolbox, TOOLBOX_MENU_CONTROL, TBM_SETMENU, 0, (LPARAM)menu);
}

// ---- Tool-window sets ----

enum : uint32_t {
  TW_BRUSHES = 0x1, TW_COLORBAR = 0x2, TW_DENSITOMETER = 0x4, TW_LASSOEDIT = 0x8, TW_STATUSBAR = 0x10,
  TW_TASKMAN = 0x20, TW_TOOLBAR = 0x40, TW_TOOLBOX = 0x80, TW_LAYERS = 0x100,
};

static bool Shown(HWND w) { return w && IsWindowVisible(w); }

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

// ---- F1 help ----

static LRESULT CALLBACK HelpKeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code < 0) return CallNextHookEx(s_helpHook, code, wParam, lParam);
  const MSG *m = (const MSG *)lParam;
  if ((code == MSGF_DIALOGBOX || code == MSGF_MENU) && m->message == WM_KEYDOWN && m->wParam == VK_F1) {
    PostMessageA(g_frame, UM_HELPKEY, (WPARAM)code, 0);
    return 1;
  }
  return 0;
}

void InstallHelpKeyHook(int install) {
  if (s_helpHook) UnhookWindowsHookEx(s_helpHook);
  s_helpHook = nullptr;
  if (install) s_helpHook = SetWindowsHookExA(WH_MSGFILTER, HelpKeyHook, nullptr, GetCurrentThreadId());
}

void SetMenuHelpContext(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0 || (HIWORD(wParam) & MF_POPUP))
    g_helpContext = 0;
  else
    g_helpContext = LOWORD(wParam);
}

void ShowHelpContext(UINT context) {
  if (context == 0xFFFFFFFFu) context = g_helpContext;
  WinHelpA(g_frame, g_helpFile, HELP_CONTEXT, context);
}

void ShowContextHelp() {
  UINT c = g_helpContext;
  if (c == 0) {
    HWND a = GetActiveWindow();
    const ToolWindows &t = g_tools;
    const struct { HWND w; UINT ctx; } tools[] = {
        {t.toolbox, 2100}, {t.lassoBox, 2600}, {t.brushPanel, 2300}, {t.fillsPanel, 2500},
        {t.magicPanel, 2510}, {t.brushToolbox, 2700}, {t.densitometer, 2900}, {t.transparencyPanel, 2520},
        {t.softnessPanel, 2530}, {t.nodeBox, 28300}, {t.taskManager, 6513}, {t.layersPalette, 7300},
    };
    for (const auto &tw : tools)
      if (a && a == tw.w) c = tw.ctx;
    if (c == 0) return;
  } else if (c >= 6900 && c <= 7000) {
    // Plug-in help needs the plug-in registry; without a record nothing is shown.
    return;
  } else if (c == CMD_HelpSearch || c == CMD_HelpOnHelp || c == CMD_HelpFind || c == CMD_HelpAbout) {
    DoCommand(nullptr, WM_COMMAND, c, 0);
    return;
  } else if (InDrawMode(GetActiveImageRecord()) &&
             (c == 6100 || (c >= 6102 && c <= 6106) || c == 6123 || c == 6149)) {
    c = 6155;
  } else if (c >= 6205 && c <= 6224) {
    c = 6205;
  }
  if (c == 31900 && g_queueHelpKeyword[0]) {
    WinHelpA(g_frame, g_helpFile, HELP_KEY, (ULONG_PTR)g_queueHelpKeyword);
  } else {
    WinHelpA(g_frame, g_helpFile, HELP_CONTEXT, c);
  }
  DrawMenuBar(g_frame);
}

// ---- Close all and the deferred exit ----

static bool Append(HandleList *list, HANDLE h) {
  if (list->count == list->capacity) {
    int cap = list->capacity + 32;
    HANDLE *items = (HANDLE *)realloc(list->items, cap * sizeof(HANDLE));
    if (!items) return false;
    list->items = items;
    list->capacity = cap;
  }
  list->items[list->count++] = h;
  return true;
}

struct CloseAllState {
  HandleList list;
  bool refused;
  bool exiting;  // tasks were collected up front: every window they may still hold stays
  bool finishPending;  // a window stays until its load's finish routine has run
};

BOOL CALLBACK CloseAllEnumProc(HWND child, LPARAM param) {
  CloseAllState *st = (CloseAllState *)param;
  if (GetParent(child) != g_mdiClient || GetWindow(child, GW_OWNER)) return TRUE;  // icon titles
  SendMessageA(g_mdiClient, WM_MDIRESTORE, (WPARAM)child, 0);
  ImageRecord *r = WindowRecord(child);
  // A window whose image a task holds stays without its question, which
  // would only refuse it and stop the close: it is asked when the frame
  // closes again after the task.
  if (HANDLE task = CopyTaskThread(r)) {
    if (!Append(&st->list, task)) CloseHandle(task);
    return TRUE;
  }
  // While the program exits, a window that has no record yet (its opener is
  // setting it up) or whose task is letting go of it stays for the tasks
  // already collected.
  if (st->exiting && st->list.count > 0 && (!r || (!r->QueuePlayback && IsMutexBusy(r->Mutex)))) return TRUE;
  if (LoadFinishPending(r)) {
    st->finishPending = true;
    return TRUE;
  }
  HWND pane = (HWND)GetWindowLongPtrA(child, GWLP_PANE);
  HWND asked = pane ? pane : child;
  if (!SendMessageA(asked, WM_QUERYENDSESSION, 0, 0)) {
    st->refused = true;
    st->list.count = 0;
    return FALSE;
  }
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)child, 0);
  return TRUE;
}

// Set while the frame's close runs close all: the exit then also waits for
// tasks that hold no window yet (an open before its window exists), which
// would otherwise outlive the frame.
static bool s_exiting;
// Close all left windows or tasks to wait for: the frame stays for now.
static bool s_deferred;

struct Waiter {
  HWND window;
  UINT message;
  WPARAM wParam;
  HandleList list;
};

static DWORD WINAPI WaiterThread(void *param) {
  Waiter *w = (Waiter *)param;
  HandleList &l = w->list;
  while (l.count > 0) {
    // Wait in groups of at most 64; a handle that ends leaves its slot to the last.
    int n = l.count < MAXIMUM_WAIT_OBJECTS ? l.count : MAXIMUM_WAIT_OBJECTS;
    DWORD r = WaitForMultipleObjects((DWORD)n, l.items, FALSE, l.count > n ? 200 : INFINITE);
    if (r == WAIT_TIMEOUT) {
      // Rotate, so handles beyond the first 64 are watched too.
      HANDLE first = l.items[0];
      memmove(l.items, l.items + 1, (l.count - 1) * sizeof(HANDLE));
      l.items[l.count - 1] = first;
      continue;
    }
    int i = (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + (DWORD)n) ? (int)(r - WAIT_OBJECT_0)
            : (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + (DWORD)n) ? (int)(r - WAIT_ABANDONED_0)
                                                                        : 0;  // a failed wait: drop one and go on
    CloseHandle(l.items[i]);
    l.items[i] = l.items[--l.count];
  }
  PostMessageA(w->window, w->message, w->wParam, 0);
  free(l.items);
  free(w);
  return 0;
}

int DeferCloseUntilTasksEnd(HandleList *list) {
  if (list->count == 0) {
    free(list->items);
    list->items = nullptr;
    return 0;
  }
  Waiter *w = (Waiter *)calloc(1, sizeof(Waiter));
  HANDLE t = nullptr;
  if (w) {
    // The exit closes the frame again; Window Close All only closes the
    // windows again, it never ends the program.
    w->window = g_frame;
    w->message = s_exiting ? WM_CLOSE : WM_COMMAND;
    w->wParam = s_exiting ? 0 : CMD_CloseAll;
    w->list = *list;
    t = CreateThread(nullptr, 0, WaiterThread, w, 0, nullptr);
  }
  if (!t) {
    for (int i = 0; i < list->count; i++) CloseHandle(list->items[i]);
    free(list->items);
    free(w);
    list->items = nullptr;
    list->count = 0;
    return ReportError(ZE_NOMEM, nullptr);
  }
  CloseHandle(t);
  *list = HandleList{};
  return 0;
}

void CloseAllImageWindows() {
  if (!g_mdiClient) return;
  CloseAllState st = {};
  st.exiting = s_exiting;
  if (st.exiting) {
    for (HANDLE h : CopyRunningTaskThreads())
      if (!Append(&st.list, h)) CloseHandle(h);
  }
  // Enumerate a snapshot: destroying children while walking the live list skips some.
  std::vector<HWND> children;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) children.push_back(w);
  for (HWND w : children)
    if (IsWindow(w) && !CloseAllEnumProc(w, (LPARAM)&st)) break;
  if (st.refused) {
    for (int i = 0; i < st.list.count; i++) CloseHandle(st.list.items[i]);
    st.list.count = 0;
  }
  s_deferred = st.list.count > 0 || (st.finishPending && !st.refused);
  if (st.finishPending && !st.refused && st.list.count == 0) {
    // Its task is gone, so its finish routine is posted (or about to be):
    // closing again goes behind it and finds the window settled.
    PostMessageA(g_frame, s_exiting ? WM_CLOSE : WM_COMMAND, s_exiting ? 0 : CMD_CloseAll, 0);
    return;
  }
  DeferCloseUntilTasksEnd(&st.list);
}

static bool AnyImageWindowLeft() {
  if (!g_mdiClient) return false;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (!GetWindow(w, GW_OWNER)) return true;
  return false;
}

void FreeBitmapTable(int freeTable) {
  if (!g_bitmapTable) return;
  for (int i = 0; i < g_bitmapCount; i++) {
    if (g_bitmapTable[i].id) FreeBitmapCallback(g_bitmapTable[i].id);
    g_bitmapTable[i] = BitmapEntry{};
  }
  if (freeTable) {
    free(g_bitmapTable);
    g_bitmapTable = nullptr;
    g_bitmapCount = 0;
  }
}

static void ShutdownSequence() {
  QueueCloseAll();
  DestroyBrushPanel();
  DestroyFillsPanel();
  DestroyMagicPanel();
  DestroyTransparencyPanel();
  DestroySoftnessPanel();
  DestroyToolbox();
  DestroyLassoBox();
  DestroyBrushToolbox();
  DestroyDensitometer();
  DestroyNodeBox();
  DestroyLayersPalette();
  CloseTaskManager();
  CloseImportLibMutex();
  ClosePhotoCDMutex();
  InitMonitorCalibration(0);
  LoadSaveDefaultGuides(0);
  LoadSaveBrushFile(0);
  ToolEffectSetup(nullptr, &g_brushStroke, 10);
  FreeBitmapTable(1);
  ReleaseSystemClipboard(g_clipboardWindow);
  InitClipboard(&g_clipboardWindow, 0);
  FreeQueueLines(g_queueContext);
  EnumImageWindows(nullptr, 0, 0);
  InitCMYKTables(0);
  InitThreadOptions(0);
  ThreadContext &tc = TC();
  free(tc.taskRow1);
  free(tc.taskRow2);
  tc.taskRow1 = tc.taskRow2 = nullptr;
  if (g_VMMType == 0) {
    DeleteImageSpillFile();
    DeleteUndoSpillFile();
    CloseClipboardSpillFile();
  }
  FreeRandomTable();
  DebugDisconnect();
}

// ---- The frame procedure ----

static LRESULT OnCreate(HWND window) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.cbWndExtra = 16;
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Registers one of the image window classes; tells the user when it fails.
  auto registerClass = [&](WNDPROC procedure, HBRUSH background, const char *name) {
    wc.lpfnWndProc = procedure;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    if (RegisterClassA(&wc)) return true;
    char fmt[256];
    CopyText(fmt, sizeof fmt, GetResString(IDS_ERR_REGISTERCLASS));
    ErrorBox(window, nullptr, MB_OK | MB_ICONSTOP, fmt, name);
    return false;
  };
  if (!registerClass(ImageChildWndProc,
                     CreateSolidBrush(RGB(g_MDIWindowColorRed, g_MDIWindowColorGrn, g_MDIWindowColorBlu)), CHILDCLASS) ||
      !registerClass(ImagePaneWndProc, (HBRUSH)GetStockObject(BLACK_BRUSH), CHILDIMAGECLASS))
    return -1;
  CLIENTCREATESTRUCT ccs = {g_windowMenu, FIRST_MDI_CHILD_ID};
  g_mdiClient = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES,
                              0, 0, 0, 0, window, nullptr, g_instance, &ccs);
  if (!g_mdiClient) {
    ErrorBox(window, nullptr, MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
    return -1;
  }
  TabletOpen(window);
  return 0;
}

static void OnSize(HWND window, WPARAM type, int width, int height) {
  int statusHeight = ResizeStatusBar(window, WM_SIZE, type, MAKELPARAM(width, height));
  s_sizeCount++;
  int flag = (s_sizeCount >= 4 && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED)) ? 1 : 0;
  int toolbarHeight = LayoutToolbar(flag);
  if (g_mdiClient) {
    int h = height - toolbarHeight - statusHeight;
    MoveWindow(g_mdiClient, 0, toolbarHeight, width, h < 0 ? 0 : h, TRUE);
  }
  SaveFrameRect(window, g_MainWindowPosition);
}

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      g_frame = window;
      return OnCreate(window);
    case WM_DESTROY:
      WinHelpA(window, g_helpFile, HELP_QUIT, 0);
      WinHelpA(window, g_tutorialHelpFile, HELP_QUIT, 0);
      InstallHelpKeyHook(0);
      TabletClose();
      SaveFrameRect(window, g_MainWindowPosition);
      g_MainWindowState = IsZoomed(window) ? 1 : 0;
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
      SaveFrameRect(window, g_MainWindowPosition);
      break;
    case WM_SIZE:
      OnSize(window, wParam, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_ACTIVE) TabletOverlap();
      return 0;
    case WM_SETFOCUS:
      TabletOverlap();
      break;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      s_exiting = true;
      s_deferred = false;
      SendMessageA(window, WM_COMMAND, CMD_CloseAll, 0);
      s_exiting = false;
      if (s_deferred || AnyImageWindowLeft()) return 0;
      ShutdownSequence();
      if (message == WM_QUERYENDSESSION) return 1;
      break;
    case WM_QUIT:
      g_exitCode = (int)wParam;
      break;
    case WM_SYSCOLORCHANGE:
      BroadcastSysColorChange();
      return 0;
    case WM_GETMINMAXINFO: {
      MINMAXINFO *mm = (MINMAXINFO *)lParam;
      int f = GetSystemMetrics(SM_CYFRAME);
      int sh = GetSystemMetrics(SM_CYSCREEN);
      mm->ptMaxPosition.y = -f - (g_fullScreen ? s_extraHeight : 0);
      mm->ptMaxSize.y = sh + 2 * f + (g_fullScreen ? s_extraHeight : 0);
      mm->ptMaxTrackSize.y = mm->ptMaxSize.y;
      return 0;
    }
    case WM_COPYDATA:
      HandleCopyData(wParam, (const COPYDATASTRUCT *)lParam);
      return 0;
    case WM_COMMAND:
      if (DoCommand(GetActiveImageWindow(), WM_COMMAND, wParam, lParam) == 0) return 0;
      break;
    case WM_INITMENUPOPUP:
      if (InDrawMode(GetActiveImageRecord())) {
        if (UpdateDrawMenuPopup((HMENU)wParam)) return 0;
      }
      UpdatePaintMenuPopup((HMENU)wParam);
      return 0;
    case WM_MENUSELECT:
      SetMenuHelpContext(wParam, lParam);
      return 0;
    case WM_DROPFILES:
      SetForegroundWindow(window);
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      HandleDroppedFiles(window, (HDROP)wParam);
      return 0;
    case WM_QUERYNEWPALETTE:
      return 0;
    case UM_IMAGECHANGED:
      SetImageCursor((HWND)lParam);
      RefreshToolWindows(WindowRecord((HWND)lParam));
      return 0;
    case UM_RUNONUITHREAD:
      if (lParam) ((UiThreadRoutine)lParam)((void *)wParam);
      return 0;
    case UM_HELPKEY:
      ShowContextHelp();
      return 0;
    case UM_POSTCOMMAND: {
      QueueContext *q = (QueueContext *)lParam;
      DoCommand(q ? q->target : nullptr, WM_COMMAND, wParam, lParam);
      return 0;
    }
    case UM_TABLETINFO:
      TabletReadCaps();
      return 0;
  }
  return DefFrameProcA(window, g_mdiClient, message, wParam, lParam);
}

// ---- The Windows version box ----

void ShowWindowsVersion(HWND owner) {
  char text[1024];
  OSVERSIONINFOEXA v = {};
  v.dwOSVersionInfoSize = sizeof v;
  typedef BOOL(WINAPI * GetVersionExProc)(OSVERSIONINFOA *);
  GetVersionExProc getVersionEx = (GetVersionExProc)GetProcFromModule("kernel32.dll", "GetVersionExA");
  if (getVersionEx && getVersionEx((OSVERSIONINFOA *)&v)) {
    char platform[64];
    switch (v.dwPlatformId) {
      case VER_PLATFORM_WIN32s: CopyText(platform, sizeof platform, "Win32s"); break;
      case VER_PLATFORM_WIN32_WINDOWS: CopyText(platform, sizeof platform, "Windows 95"); break;
      case VER_PLATFORM_WIN32_NT: CopyText(platform, sizeof platform, "Windows NT"); break;
      default: FormatText(platform, sizeof platform, "Unknown type %lu", (unsigned long)v.dwPlatformId);
    }
    int n = FormatText(text, sizeof text, "%s Version %u.%02u Build %u\n%s", platform, (unsigned)v.dwMajorVersion,
                       (unsigned)v.dwMinorVersion, (unsigned)(v.dwBuildNumber & 0xFFFF), v.szCSDVersion);
    if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) {
      char type[64] = "( Type Not Known )";
      HKEY key;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ProductOptions", 0, KEY_READ, &key) ==
          ERROR_SUCCESS) {
        char value[64];
        DWORD size = sizeof value, kind = 0;
        if (RegQueryValueExA(key, "ProductType", nullptr, &kind, (BYTE *)value, &size) == ERROR_SUCCESS &&
            kind == REG_SZ) {
          value[sizeof value - 1] = 0;
          if (!_stricmp(value, "WinNT")) CopyText(type, sizeof type, "Workstation");
          else if (!_stricmp(value, "ServerNT")) CopyText(type, sizeof type, "Server");
          else if (!_stricmp(value, "LanManNT")) CopyText(type, sizeof type, "Lan Manager");
          else CopyText(type, sizeof type, "( Unknown Type [Server?] )");
        }
        RegCloseKey(key);
      }
      FormatText(text + n, sizeof text - n, "\nWindows NT %s%s", type, "");
    }
  } else {
    DWORD ver = GetVersion();
    FormatText(text, sizeof text, "??? Windows Version %u.%02u", (unsigned)LOBYTE(LOWORD(ver)),
               (unsigned)HIBYTE(LOWORD(ver)));
  }
  MessageBoxA(owner, text, "Windows Version Info", MB_OK | MB_ICONINFORMATION);
}
