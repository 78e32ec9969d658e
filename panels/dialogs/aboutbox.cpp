// The about box and the splash: one borderless window that shows the picture
// with a progress line while the program starts, and with the version line,
// the memory figures and two small buttons when Help > About asks.
#include "panels/panels.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "formats/plugins/plugins.h"
#include "platform/handles.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Builds, fills and removes the single window that serves as both splash and about box.
// CreateAboutBox makes the window and its controls, and TakeDown is the one place that destroys
// them and frees the font and class. s_splash decides how the window procedure behaves, so
// ShowSplash and ShowAboutBox set it before they create or remove anything. ShowDetails adds what
// only the about box shows, and SetSplashText writes to the same status line that otherwise holds
// the memory figures.
constexpr char kAboutClass[] = "AboutBoxClass";
enum { ID_PICTURE = 28601, ID_VERSION = 28602, ID_STATUS = 28606, ID_PLUGINS = 28607, ID_WINDOWS = 28608 };
enum { kWidth = 500, kHeight = 380, kPictureHeight = 332, kButton = 29 };

HWND s_about;
HFONT s_font;
bool s_splash;  // the window ignores input while it is the splash

// "Version %s, %s" from the program file's version block ("" without one).
void VersionLine(char *text, size_t size) {
  // Emptied first so that each early return leaves a valid string.
  text[0] = 0;
  char path[MAX_PATH];
  if (!GetModuleFileNameA(nullptr, path, sizeof path)) return;
  DWORD ignored = 0;
  const DWORD bytes = GetFileVersionInfoSizeA(path, &ignored);
  if (!bytes) return;
  std::vector<char> block(bytes);
  if (!GetFileVersionInfoA(path, 0, bytes, block.data())) return;
  char *version = nullptr, *notice = nullptr;
  UINT length = 0;
  VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\ProductVersion", (void **)&version, &length);
  VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\LegalCopyright", (void **)&notice, &length);
  // Both pointers lead into block, so the text must be formatted before block goes out of scope. A
  // value that was not found stays null and prints as nothing.
  snprintf(text, size, "Version %s, %s", version ? version : "", notice ? notice : "");
}

// Takes the window down; the frame, when asked, enabled and focused first.
void TakeDown(bool reenable) {
  // The frame is enabled before the window goes, because Windows may activate another program's
  // window if the owner is still disabled at that moment.
  if (!s_about) return;
  if (reenable && g_frame) {
    EnableWindow(g_frame, TRUE);
    SetFocus(g_frame);
  }
  HWND w = s_about;
  // Cleared before DestroyWindow, so a nested call made while the window is being destroyed
  // returns at once.
  s_about = nullptr;
  g_tools.splash = nullptr;
  DestroyWindow(w);
  // The static controls draw with this font and do not own it, so it is deleted only after they
  // are gone. The class likewise cannot be unregistered while a window of it exists.
  if (s_font) DeleteObject(s_font);
  s_font = nullptr;
  UnregisterClassA(kAboutClass, g_instance);
}

void ShowDetails(HWND w) {
  if (GetPluginKind(0) < 0) EnableWindow(GetDlgItem(w, ID_PLUGINS), FALSE);
  char version[256];
  VersionLine(version, sizeof version);
  SetDlgItemTextA(w, ID_VERSION, version);
  MEMORYSTATUSEX m = {};
  // GlobalMemoryStatusEx fails unless the size is filled in.
  m.dwLength = sizeof m;
  GlobalMemoryStatusEx(&m);
  char memory[128];
  // Dividing before the cast keeps the figure within a 32-bit long: 16 GB prints as 16777216k.
  snprintf(memory, sizeof memory, "Memory: Physical=%ldk, Available=%ldk", (long)(m.ullTotalPhys / 1024),
           (long)(m.ullAvailPhys / 1024));
  SetDlgItemTextA(w, ID_STATUS, memory);
  // These controls are created hidden, so the splash shows only the picture and status line.
  for (int id : {ID_VERSION, ID_PLUGINS, ID_WINDOWS}) ShowWindow(GetDlgItem(w, id), SW_SHOW);
}

LRESULT CALLBACK AboutBoxWndProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  // This covers WM_CREATE and WM_DESTROY too: a window created as the splash does not disable the
  // frame or tool windows.
  if (s_splash) return DefWindowProcA(w, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      EnableToolWindows(0);
      if (g_frame) EnableWindow(g_frame, FALSE);
      return 0;
    case WM_DESTROY:
      if (g_frame) EnableWindow(g_frame, TRUE);
      EnableToolWindows(1);
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      if (id == ID_PLUGINS && code == BBN_CLICK) {
        TrackPluginAboutMenu(w);
        return 0;
      }
      // A zero lParam marks a menu command, since a control sends its window handle there. The
      // plug-in's box is shown first, while w still exists.
      if (id >= 6900 && id <= 7000 && !lParam) {
        ShowPluginAbout(w, id);
        TakeDown(true);
        return 0;
      }
      if (id == ID_WINDOWS && code == BBN_CLICK) {
        ShowWindowsVersion(w);
        return 0;
      }
      // The range test relies on the order of the PBN_ codes from PBN_RPRESS to PBN_KEY.
      const bool pictureClick = id == ID_PICTURE && (code == PBN_PRESS || (code >= PBN_RPRESS && code <= PBN_KEY));
      if (id == IDOK || id == IDCANCEL || pictureClick) {
        TakeDown(true);
        return 0;
      }
      return 0;
    }
    // Clicks on the static texts arrive here as well, because a static control without SS_NOTIFY
    // lets the mouse through to its parent.
    case WM_KEYDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: TakeDown(true); return 0;
  }
  return DefWindowProcA(w, message, wParam, lParam);
}

}  // namespace

HWND CreateAboutBox(int details, int create, int reenable) {
  if (!create) {
    TakeDown(reenable != 0);
    return nullptr;
  }
  // An existing window is returned unchanged and details is ignored, which is why ShowAboutBox
  // removes the old one first.
  if (s_about) return s_about;
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = AboutBoxWndProc;
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  wc.lpszClassName = kAboutClass;
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  const int fw = GetSystemMetrics(SM_CXDLGFRAME), fh = GetSystemMetrics(SM_CYDLGFRAME);
  // The frame is added so the client area stays 500 x 380: with 3-pixel borders the window is 506
  // x 386, placed at 707, 347 on a 1920 x 1080 screen.
  const int width = kWidth + 2 * fw, height = kHeight + 2 * fh;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  LOGFONTA lf = {};
  GetObjectA(GetStockObject(ANSI_VAR_FONT), sizeof lf, &lf);
  lf.lfWeight = FW_NORMAL;
  CopyText(lf.lfFaceName, sizeof lf.lfFaceName, "MS Sans Serif");
  s_font = CreateFontIndirectA(&lf);
  // Line height used if no screen DC can be had. At 16 the version line starts at 343 and the
  // status line at 359, both below the 332-pixel picture.
  int h = 16;
  {
    WindowDC dc(nullptr);
    if (dc) {
      SelectGuard keep(dc, GetStockObject(ANSI_VAR_FONT));
      SIZE s;
      if (GetTextExtentPoint32A(dc, "Ag", 2, &s)) h = s.cy;
    }
  }
  HWND w = CreateWindowExA(0, kAboutClass, "", WS_POPUP | WS_DLGFRAME | WS_VISIBLE, x, y, width, height, g_frame,
                           nullptr, g_instance, nullptr);
  if (!w) {
    if (s_font) DeleteObject(s_font);
    s_font = nullptr;
    return nullptr;
  }
  // Set before the children are made, so that TakeDown can clean up if one of them fails.
  s_about = w;
  g_tools.splash = w;
  struct Child {
    const char *cls, *text;
    int id, x, y, w, h;
    DWORD style;
  } const children[] = {
      {CC_PICTUREBOX, "DIB_ABOUT_PICT", ID_PICTURE, 0, 0, kWidth, kPictureHeight, WS_VISIBLE},
      {"STATIC", "", ID_STATUS, 20, 351 - h / 2 + h, 400, h, WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX},
      {"STATIC", "", ID_VERSION, 20, 351 - h / 2, 400, h, SS_LEFTNOWORDWRAP | SS_NOPREFIX},
      {CC_BITMAPBUTTON, "BMP_ABOUT_PLUGINS", ID_PLUGINS, 449, 337, kButton, kButton, BBS_NOFOCUS},
      {CC_BITMAPBUTTON, "BMP_ABOUT_WINDOWS", ID_WINDOWS, 414, 337, kButton, kButton, BBS_NOFOCUS},
  };
  for (const Child &c : children) {
    HWND control = CreateWindowExA(0, c.cls, c.text, WS_CHILD | c.style, c.x, c.y, c.w, c.h, w, (HMENU)(INT_PTR)c.id,
                                   g_instance, nullptr);
    if (!control) {
      TakeDown(true);
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
      return nullptr;
    }
    // Only the first letter of the class is tested, so a class added here whose name starts with S
    // would get the font too.
    if (c.cls[0] == 'S') SendMessageA(control, WM_SETFONT, (WPARAM)s_font, FALSE);
  }
  if (details) ShowDetails(w);
  UpdateWindow(w);
  return w;
}

void ShowSplash(HWND, int mode) {
  if (mode == 5) {
    s_splash = true;
    CreateAboutBox(0, 1, 0);
  } else if (mode == 0) {
    // Cleared before the window is removed, so WM_DESTROY reaches the case that enables the frame
    // and tool windows.
    s_splash = false;
    CreateAboutBox(0, 0, 1);
  }
}

void ShowAboutBox(HWND) {
  s_splash = false;
  if (s_about) CreateAboutBox(0, 0, 0);
  CreateAboutBox(1, 1, 0);
}

int SetSplashText(const char *format, ...) {
  if (!s_about || !format) return 0;
  char text[256];
  va_list ap;
  va_start(ap, format);
  // Longer text is cut to 255 characters, and the returned length is that of the cut text.
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  SetDlgItemTextA(s_about, ID_STATUS, text);
  // Paints the line at once, without waiting for the message loop to get round to it.
  UpdateWindow(GetDlgItem(s_about, ID_STATUS));
  return (int)strlen(text);
}
