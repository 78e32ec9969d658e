// Start-up on the user-interface thread: single instance, the command line,
// the frame, the control library, the message loop and what follows it; and
// the names handed over by later starts or dropped on the frame.
#include "core/commands/accel.h"
#include "core/app/cmdline.h"
#include "core/commands/command.h"
#include "core/app/ctllib.h"
#include "core/display/display.h"
#include "core/app/frame.h"
#include "core/windows/imagewin.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>

HINSTANCE g_instance;
HWND g_frame;
HWND g_mdiClient;
HMENU g_mainMenu;
HMENU g_drawMenu;
HMENU g_windowMenu;
HACCEL g_accelerators;
DWORD g_windowsVersion;
int g_newShell;
UINT g_helpContext;
char g_frameTitle[256];
char g_helpFile[MAX_PATH];
char g_tutorialHelpFile[MAX_PATH];
char g_settingsFile[MAX_PATH];
char g_startupQueue[MAX_PATH];
int g_startupQueueFlag;
char g_spillName[MAX_PATH];
char g_undoName[MAX_PATH];
char g_clipName[MAX_PATH];
int g_exitCode;
HWND g_modelessDialog;

void TrackModelessDialog(HWND window, WPARAM activation) {
  if (LOWORD(activation) != WA_INACTIVE)
    g_modelessDialog = window;
  else if (g_modelessDialog == window)
    g_modelessDialog = nullptr;
}
ToolWindows g_tools;
CritSec g_imageMemoryLock(4000);  // band threads take it briefly and often: waiters spin first
CritSec g_objectsLock;
CritSec g_dialogLock;

static std::vector<std::string> s_names;  // names from the command line, to open

static const char kSemaphore[] = "DEREZERAD";
static const DWORD kCopyDataTag = 0x5A414E31;  // the bytes "1NAZ" in memory order

int IsNewShell() { return LOBYTE(LOWORD(g_windowsVersion)) >= 4; }

static bool IsWindowsNT() { return (g_windowsVersion & 0x80000000u) == 0; }

void UpdateFrameTitle(char *out, size_t size) {
  char title[512];
  const char *suffix = IsWindowsNT() ? " for Windows NT" : IsNewShell() ? " for Windows 95" : " for Windows";
  FormatText(title, sizeof title, "%s%s", GetResString(IDS_PROGRAMNAME), suffix);
  // A maximised image window's title is not appended here: the MDI frame
  // shows it itself (" - [name]"), and both would name the picture twice.
  // The same title again would only redraw the frame's caption (a queue
  // renews it a few times a picture).
  char now[512];
  if (g_frame && (GetWindowTextA(g_frame, now, sizeof now) <= 0 || strcmp(now, title) != 0))
    SetWindowTextA(g_frame, title);
  if (out) CopyText(out, size, title);
}

// The running instance's frame: its class, and the bare title or that title
// followed by what the system adds for a maximised image window (" - [name]").
static HWND FindRunningFrame(const char *className, const char *title) {
  const size_t n = strlen(title);
  for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, className, nullptr)) != nullptr;) {
    char text[512];
    GetWindowTextA(w, text, sizeof text);
    if (!strncmp(text, title, n) && (!text[n] || text[n] == ' ')) return w;
  }
  return nullptr;
}

// 1 once the frame has the command line (or there is none to give).
static int HandOver(HWND frame, const char *commandLine) {
  // A box the instance is waiting on comes forward with it, not under it.
  HWND popup = GetLastActivePopup(frame);
  SetForegroundWindow(popup ? popup : frame);
  if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  if (!commandLine || !*commandLine) return 1;
  COPYDATASTRUCT cd;
  cd.dwData = kCopyDataTag;
  cd.cbData = (DWORD)strlen(commandLine);
  cd.lpData = (void *)commandLine;
  DWORD_PTR r = 0;
  return SendMessageTimeoutA(frame, WM_COPYDATA, 0, (LPARAM)&cd, SMTO_ABORTIFHUNG, 30000, &r) && r;
}

int ActivatePreviousInstance(const char *semaphore, const char *className, const char *title, const char *commandLine) {
  // The other instance may still be starting (no frame yet) or be ending
  // (frame gone, semaphore not yet): wait a little for either. Should it
  // neither show a frame nor end, this one starts: a start that does nothing
  // would lose the names it was given.
  const DWORD kWait = 5000, started = GetTickCount();
  for (;;) {
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, semaphore);
    if (!sem || GetLastError() != ERROR_ALREADY_EXISTS) return 0;  // first instance: the handle stays open
    CloseHandle(sem);
    HWND frame = FindRunningFrame(className, title);
    if (frame && HandOver(frame, commandLine)) return 1;
    if (GetTickCount() - started >= kWait) {
      DebugPrintf("No running instance answered: starting anew");
      return 0;
    }
    Sleep(100);
  }
}

const std::vector<std::string> &CommandLineNames() { return s_names; }

int ParseCommandLine(const char *text, int handedOver) {
  for (const std::string &name : SplitCommandLine(text)) {
    if (name.empty()) continue;
    std::string ext = PathExtension(name);
    if (SameNoCase(ext, "INI")) {
      if (handedOver) {
        // A later start must not change where this instance keeps its settings.
        DebugPrintf("Settings file '%s' of another start ignored", name.c_str());
        continue;
      }
      if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        char fmt[256];
        CopyText(fmt, sizeof fmt, GetResString(IDS_ERR_NOCONFIGFILE));
        if (ErrorBox(nullptr, nullptr, MB_OKCANCEL | MB_ICONSTOP, fmt, name.c_str()) != IDOK) return 0;
      }
      CopyText(g_settingsFile, sizeof g_settingsFile, name.c_str());
    } else if (SameNoCase(ext, "QUE")) {
      CopyText(g_startupQueue, sizeof g_startupQueue, name.c_str());
      g_startupQueueFlag = 1;
    } else {
      s_names.push_back(name);
    }
  }
  return 1;
}

static void OpenNamedFile(const std::string &path) {
  OptionBlock *b = Options();
  if (!b) return;
  CopyText(b->fileName, sizeof b->fileName, path.c_str());
  DebugPrintf("Open '%s'", path.c_str());
  DoCommand(nullptr, WM_COMMAND, CMD_FileOpenNamed, 0);
}

void OpenCommandLineFiles() {
  std::vector<std::string> names;
  names.swap(s_names);
  for (const std::string &name : names) {
    if (name.find_first_of("*?") == std::string::npos) {
      OpenNamedFile(name);
      continue;
    }
    // The pattern's folder, then each match's name.
    std::string folder = PathFolder(name);
    WIN32_FIND_DATAA fd;
    FindHandle f(FindFirstFileA(name.c_str(), &fd));
    if (!f) {
      DebugPrintf("No file matches '%s'", name.c_str());
      continue;
    }
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      OpenNamedFile(folder + fd.cFileName);
    } while (FindNextFileA(f.get(), &fd));
  }
}

// The queue the command line named. A bare name is the current folder's when
// it holds it, as the image names beside it are; else the queue folder's.
static void PlayStartupQueue(HWND target) {
  g_startupQueueFlag = 0;
  char full[MAX_PATH];
  const char *name = g_startupQueue;
  if (PathFolder(name).empty() && GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES &&
      GetFullPathNameA(name, sizeof full, full, nullptr))
    name = full;
  QueueOpenAndPlay(target, name);
}

// Runs after WM_COPYDATA has returned, so the other start ends at once instead
// of waiting while files open and questions are asked.
static void OpenHandedOver(void *record) {
  std::string *text = (std::string *)record;
  DebugPrintf("Command line handed over: %s", text->c_str());
  g_startupQueueFlag = 0;
  ParseCommandLine(text->c_str(), 1);
  delete text;
  if (g_startupQueueFlag) {
    ImageRecord *r = WindowRecord(GetActiveImageWindow());
    PlayStartupQueue(r ? r->Pane : nullptr);
  }
  OpenCommandLineFiles();
}

int HandleCopyData(WPARAM, const COPYDATASTRUCT *data) {
  if (!data || data->dwData != kCopyDataTag || data->cbData == 0 || !data->lpData) return 0;
  std::string *text = new std::string((const char *)data->lpData, data->cbData);
  if (!g_frame || !PostMessageA(g_frame, UM_RUNONUITHREAD, (WPARAM)text, (LPARAM)OpenHandedOver)) OpenHandedOver(text);
  return 1;
}

// The image window under a screen point: the pane, the child, or its parent.
static HWND ImageWindowAt(POINT pt) {
  for (HWND w = WindowFromPoint(pt); w; w = GetParent(w)) {
    char cls[64];
    GetClassNameA(w, cls, sizeof cls);
    if (!strcmp(cls, CHILDCLASS)) return w;
  }
  return nullptr;
}

void HandleDroppedFiles(HWND, HDROP drop) {
  POINT pt;
  DragQueryPoint(drop, &pt);
  ClientToScreen(g_frame, &pt);
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; i++) {
    char path[MAX_PATH];
    if (!DragQueryFileA(drop, i, path, sizeof path)) continue;
    if (SameNoCase(PathExtension(path), "QUE")) {
      HWND target = ImageWindowAt(pt);
      if (!target) target = GetActiveImageWindow();
      ImageRecord *r = WindowRecord(target);
      QueueOpenAndPlay(r ? r->Pane : nullptr, path);
    } else {
      OpenNamedFile(path);
    }
  }
  DragFinish(drop);
}

static SIZE ScreenSize() {
  SIZE s = {g_screen ? g_screen->width : 0, g_screen ? g_screen->height : 0};
  if (s.cx <= 0 || s.cy <= 0) s = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return s;
}

// Saved places come from the settings file and may be any 32-bit numbers, so
// the arithmetic is done in 64 bits.
POINT PlaceOnScreen(int64_t x, int64_t y, int width, int height) {
  const SIZE s = ScreenSize();
  const int64_t right = std::max<int64_t>(0, (int64_t)s.cx - width);
  const int64_t bottom = std::max<int64_t>(0, (int64_t)s.cy - height);
  return POINT{(LONG)std::clamp<int64_t>(x, 0, right), (LONG)std::clamp<int64_t>(y, 0, bottom)};
}

void RestoreFrameRect(const int32_t saved[4], int *left, int *top, int *width, int *height) {
  const int64_t w = (int64_t)saved[2] - saved[0], h = (int64_t)saved[3] - saved[1];
  if (w <= 0 || h <= 0) return;
  const SIZE s = ScreenSize();
  *width = (int)std::min<int64_t>(w, s.cx);
  *height = (int)std::min<int64_t>(h, s.cy);
  POINT at = PlaceOnScreen(saved[0], saved[1], *width, *height);
  *left = at.x;
  *top = at.y;
}

void SaveFrameRect(HWND window, int32_t saved[4]) {
  if (IsIconic(window) || IsZoomed(window) || g_fullScreen) return;
  RECT r;
  GetWindowRect(window, &r);
  saved[0] = r.left;
  saved[1] = r.top;
  saved[2] = r.right;
  saved[3] = r.bottom;
}

static void MessageLoop() {
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (g_modelessDialog && IsDialogMessageA(g_modelessDialog, &m)) continue;
    // While the frame waits disabled (under the about box, an open panel)
    // the keys are the window's above it: the frame's shortcuts would eat
    // them (Esc is Cancel Apply) and act on nothing.
    const bool frameKeys = g_frame && IsWindowEnabled(g_frame);
    if (frameKeys && g_mdiClient && TranslateMDISysAccel(g_mdiClient, &m)) continue;
    if (frameKeys && g_accelerators && TranslateAcceleratorA(g_frame, g_accelerators, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

int ZadiriMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
  // 1. The program's name, no system boxes for missing disks or files; the version.
  LoadProgramName();
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  g_windowsVersion = GetVersion();
  g_newShell = IsNewShell();
  DebugPrintf("Windows Version %d.%d", (int)LOBYTE(LOWORD(g_windowsVersion)), (int)HIBYTE(LOWORD(g_windowsVersion)));
  DebugPrintf("Win95 Shell = %d", g_newShell);

  // 2-3. The title, and a running instance takes over.
  UpdateFrameTitle(g_frameTitle, sizeof g_frameTitle);
  if (ActivatePreviousInstance(kSemaphore, FRAMECLASS, g_frameTitle, commandLine)) return 0;

  // 4. Common controls, the debug trace and the command line.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  g_instance = instance;
  DebugConnect();
  g_settingsFile[0] = 0;
  if (commandLine && *commandLine && ParseCommandLine(commandLine) != 1) return 0;

  // 5. Menus.
  g_mainMenu = LoadMenuA(instance, "MAINMENU");
  g_drawMenu = LoadMenuA(instance, "DRAWMENU");
  g_windowMenu = g_mainMenu ? GetSubMenu(g_mainMenu, MENUPOS_WINDOW) : nullptr;

  // 6. The display.
  if (!InitScreenDevice()) return 0;

  // 7. Help and temporary names, settings, accelerators.
  CopyText(g_helpFile, sizeof g_helpFile, GetResString(IDS_HELPFILE));
  CopyText(g_tutorialHelpFile, sizeof g_tutorialHelpFile, GetResString(IDS_TUTORIALHELPFILE));
  const char *word = GetResString(IDS_TEMPPREFIX);
  FormatText(g_spillName, sizeof g_spillName, "%sSPILL.TMP", word);
  FormatText(g_undoName, sizeof g_undoName, "%sUNDO.TMP", word);
  FormatText(g_clipName, sizeof g_clipName, "%sCLIP.TMP", word);
  ReadIniFile(g_settingsFile);
  LoadAccelerators();

  // 8. The frame rectangle.
  int sw = g_screen->width, sh = g_screen->height;
  int left = sw / 100, top = sh / 100, width = sw * 98 / 100, height = sh * 98 / 100;
  RestoreFrameRect(g_MainWindowPosition, &left, &top, &width, &height);

  // 9. The frame class.
  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrameWndProc;
  wc.cbWndExtra = 16;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "ZADIRI");
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = FRAMECLASS;
  if (!RegisterClassA(&wc)) {
    ReportError((int)GetLastError(), "Unable to register ZAN Frame class");
    return 0;
  }

  // 10. The frame.
  g_frame = CreateWindowA(FRAMECLASS, g_frameTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, left, top, width, height,
                          nullptr, g_mainMenu, instance, nullptr);
  if (!g_frame) return 0;
  DragAcceptFiles(g_frame, TRUE);
  ShowWindow(g_frame, g_MainWindowState == 1 ? SW_SHOWMAXIMIZED : show);
  UpdateWindow(g_frame);

  // 11. The control library.
  if (!LoadControlLibrary()) {
    char fmt[256];
    CopyText(fmt, sizeof fmt, GetResString(IDS_ERR_NOREQUIREDFILE));
    ErrorBox(g_frame, nullptr, MB_OK | MB_ICONSTOP, fmt, ZARAZ_DLL_NAME);
    DestroyWindow(g_frame);
    g_frame = nullptr;
    return 0;
  }

  // 12. Help message, splash.
  RegisterWindowMessageA("commdlg_help");
  ShowSplash(g_frame, 5);

  // 13. The application's own initialisation.
  if (!InitApplication()) {
    ShowSplash(g_frame, 0);
    if (IsWindow(g_frame)) DestroyWindow(g_frame);
    g_frame = nullptr;
    FreeControlLibrary();
    return 0;
  }

  // 14. Help key, tool windows, the start-up queue and the named files.
  InstallHelpKeyHook(1);
  ShowSplash(g_frame, 0);
  RefreshToolWindows(nullptr);
  RefreshColorBar();
  SetFocus(g_frame);
  if (g_startupQueueFlag) PlayStartupQueue(nullptr);
  OpenCommandLineFiles();

  // 15-16. The loop, then what outlives the frame.
  MessageLoop();
  WriteIniFile(g_settingsFile);
  if (g_drawMenu) DestroyMenu(g_drawMenu);
  g_drawMenu = nullptr;
  FreeScreenDevice();
  FreeAccelerators();
  FreeControlLibrary();
  return g_exitCode;
}
