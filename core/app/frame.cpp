// The frame window: its procedure, and the helpers every module calls to
// reach the active image and the tool windows.
#include "core/commands/command.h"
#include "core/app/ctllib.h"
#include "core/display/display.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/runtime/options.h"
#include "core/windows/imagewin.h"
#include "core/util/pixel.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "formats/plugins/plugins.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <atomic>
#include <cstdlib>
#include <cstring>
#include "core/app/frameparts.h"

static int s_sizeCount;
// The frame's check that its tool windows still stand above it.
enum : UINT { kToolWindowTimer = 1, kToolWindowMs = 250 };

ImageRecord *GetActiveImageRecord() { return WindowRecord(GetActiveImageWindow()); }

bool OnFrameThread() { return g_frame && GetWindowThreadProcessId(g_frame, nullptr) == GetCurrentThreadId(); }

void RunOnFrameThread(UiThreadRoutine routine, void *record) {
  if (!g_frame || OnFrameThread() || !PostMessageA(g_frame, UM_RUNONUITHREAD, (WPARAM)record, (LPARAM)routine))
    routine(record);
}

// The window whose change notice waits in the frame's queue (null: none).
static std::atomic<HWND> s_changePending{nullptr};

void NotifyImageChanged(HWND window) {
  if (!g_frame) return;
  if (OnFrameThread()) {
    SendMessageA(g_frame, UM_IMAGECHANGED, 0, (LPARAM)window);
    return;
  }
  // From a task's or a queue's thread the refresh is posted: waiting for the
  // tool windows' refresh after each queue line held the queue up longer
  // than most lines take. One waiting for the window already reads the
  // state when it runs, so no second one is posted meanwhile.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  HWND none = nullptr;
  if (!s_changePending.compare_exchange_strong(none, window) && none == window) return;
  PostMessageA(g_frame, UM_IMAGECHANGED, 0, (LPARAM)window);
}

void RefreshToolWindows(ImageRecord *record) {
  // Each tool window gets the record read anew through its window: one of
  // them may wait on the clipboard's owner, and a message run meanwhile may
  // close the image (then they follow the active one).
  const HWND pane = record ? record->Pane : nullptr;
  auto now = [pane, record] { return !pane ? record : IsWindow(pane) ? WindowRecord(pane) : nullptr; };
  UpdateToolboxButtons(now());
  UpdateToolboxMaskButtons(now());
  UpdateLassoBox(now());
  StatusRefresh(now());
  UpdateToolbarStates(now());
  record = now();
  if (!record || (record->WindowState & WST_ACTIVEIMAGE)) {
    RefreshColorBar();
    UpdateToolboxColorWells();
    UpdateLayersPalette(now());
  }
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
                     CreateSolidBrush(RGB(g_MDIWindowColorRed, g_MDIWindowColorGrn, g_MDIWindowColorBlu)),
                     CHILDCLASS) ||
      !registerClass(ImagePaneWndProc, (HBRUSH)GetStockObject(BLACK_BRUSH), CHILDIMAGECLASS))
    return -1;
  CLIENTCREATESTRUCT ccs = {g_windowMenu, FIRST_MDI_CHILD_ID};
  g_mdiClient = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES, 0, 0,
                              0, 0, window, nullptr, g_instance, &ccs);
  if (!g_mdiClient) {
    ErrorBox(window, nullptr, MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
    return -1;
  }
  TabletOpen(window);
  SetTimer(window, kToolWindowTimer, kToolWindowMs, nullptr);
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

// Whether every image window lets the session end: each is asked as at its
// close (a changed image asks to be saved) but none is closed.
static bool MayEndSession() {
  if (!g_mdiClient) return true;
  std::vector<HWND> children;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (!GetWindow(w, GW_OWNER)) children.push_back(w);  // not icon titles
  for (HWND child : children) {
    if (!IsWindow(child)) continue;
    HWND pane = (HWND)GetWindowLongPtrA(child, GWLP_PANE);
    if (!SendMessageA(pane ? pane : child, WM_QUERYENDSESSION, 0, 0)) return false;
  }
  return true;
}

// The session ends and the process with it, without the frame's close: what
// the settings file keeps is written now.
static void EndSessionNow(HWND window) {
  SaveFrameRect(window, g_MainWindowPosition);
  g_MainWindowState = IsZoomed(window) ? 1 : 0;
  CloseTaskManager();  // keeps its place and roll-up
  WriteIniFile(g_settingsFile);
}

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: g_frame = window; return OnCreate(window);
    case WM_DESTROY:
      WinHelpA(window, g_helpFile, HELP_QUIT, 0);
      WinHelpA(window, g_tutorialHelpFile, HELP_QUIT, 0);
      InstallHelpKeyHook(0);
      TabletClose();
      SaveFrameRect(window, g_MainWindowPosition);
      g_MainWindowState = IsZoomed(window) ? 1 : 0;
      PostQuitMessage(0);
      return 0;
    case WM_MOVE: SaveFrameRect(window, g_MainWindowPosition); break;
    case WM_SIZE: OnSize(window, wParam, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_ACTIVE) TabletOverlap();
      if (LOWORD(wParam) != WA_INACTIVE) RaiseToolWindows();
      return 0;
    case WM_SETFOCUS: TabletOverlap(); break;
    case WM_TIMER:
      if (wParam != kToolWindowTimer) break;
      KeepToolWindowsAboveFrame();
      return 0;
    case WM_CLOSE:
      if (!CloseAllForExit(window)) return 0;
      // The settings written at exit keep the normal view's tool windows and frame.
      if (g_fullScreen) ToggleFullScreen(nullptr);
      ShutdownSequence();
      break;
    case WM_QUERYENDSESSION:
      // Only asks: the end may still be cancelled, and the program must then
      // be as it was.
      return MayEndSession() ? TRUE : FALSE;
    case WM_ENDSESSION:
      if (wParam) EndSessionNow(window);
      return 0;
    case WM_QUIT: g_exitCode = (int)wParam; break;
    case WM_SYSCOLORCHANGE: BroadcastSysColorChange(); return 0;
    case WM_GETMINMAXINFO: {
      MINMAXINFO *mm = (MINMAXINFO *)lParam;
      int f = GetSystemMetrics(SM_CYFRAME);
      int sh = GetSystemMetrics(SM_CYSCREEN);
      mm->ptMaxPosition.y = -f - FullScreenExtraHeight();
      mm->ptMaxSize.y = sh + 2 * f + FullScreenExtraHeight();
      mm->ptMaxTrackSize.y = mm->ptMaxSize.y;
      return 0;
    }
    case WM_COPYDATA: return HandleCopyData(wParam, (const COPYDATASTRUCT *)lParam);
    case WM_COMMAND:
      if (DoCommand(GetActiveImageWindow(), WM_COMMAND, wParam, lParam) == 0) return 0;
      break;
    case WM_INITMENUPOPUP:
      if (InDrawMode(GetActiveImageRecord())) {
        if (UpdateDrawMenuPopup((HMENU)wParam)) return 0;
      }
      UpdatePaintMenuPopup((HMENU)wParam);
      UpdatePluginMenus(GetActiveImageWindow());
      return 0;
    case WM_MENUSELECT: SetMenuHelpContext(wParam, lParam); return 0;
    case WM_DROPFILES:
      SetForegroundWindow(window);
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      HandleDroppedFiles(window, (HDROP)wParam);
      return 0;
    case WM_QUERYNEWPALETTE: return 0;
    case UM_IMAGECHANGED: {
      // A later change is posted anew from here on: this refresh may not see it.
      HWND pending = (HWND)lParam;
      s_changePending.compare_exchange_strong(pending, nullptr);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      SetImageCursor((HWND)lParam);
      RefreshToolWindows(WindowRecord((HWND)lParam));
      return 0;
    }
    case UM_RUNONUITHREAD:
      if (lParam) ((UiThreadRoutine)lParam)((void *)wParam);
      return 0;
    case UM_HELPKEY: ShowContextHelp(); return 0;
    case UM_POSTCOMMAND: {
      // A queue's line sent here runs as that queue's: its playing, its
      // dialog flag and its answers hold for the command, as on its thread.
      QueueContext *q = (QueueContext *)lParam;
      QueueContext *const own = TC().queue;
      if (q) TC().queue = q;
      DoCommand(q ? q->target : nullptr, WM_COMMAND, wParam, lParam);
      TC().queue = own;
      return 0;
    }
    case UM_TABLETINFO: TabletReadCaps(); return 0;
  }
  return DefFrameProcA(window, g_mdiClient, message, wParam, lParam);
}
