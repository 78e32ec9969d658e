// F1 help: the help key hook, menu help contexts and context help.
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/app/ctllib.h"
#include "core/display/display.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/util/pixel.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstdlib>
#include <cstring>
#include "core/app/frameparts.h"

static HHOOK s_helpHook;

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

// Help's boxes go over the window help was asked from. Owned by the frame,
// a box asked from a dialog over another dialog would, as it closes, make
// the disabled frame active and put it over both dialogs, still waiting.
static HWND HelpBoxOwner() {
  HWND active = GetActiveWindow();
  return active ? active : g_frame;
}

// Every way into help ends here. The help files are WinHelp files, and this
// system has no WinHelp to show them: the user is told so, in one box,
// instead of a help window that never comes. The trace keeps what WinHelp
// would have been asked.
static int OpenHelp(const char *file, UINT command, ULONG_PTR data) {
  if (command == HELP_KEY || command == HELP_PARTIALKEY)
    DebugPrintf("WinHelp %s: command %u, key \"%s\"", PathFileName(file).c_str(), command, (const char *)data);
  else
    DebugPrintf("WinHelp %s: command %u, data %lu", PathFileName(file).c_str(), command, (unsigned long)data);
  ErrorBox(HelpBoxOwner(), nullptr, MB_OK | MB_ICONINFORMATION, "%s", GetResString(IDS_NOWINHELP));
  return 0;
}

void ShowHelpContext(UINT context) {
  if (context == 0xFFFFFFFFu) context = g_helpContext;
  OpenHelp(g_helpFile, HELP_CONTEXT, context);
}

// The tutorial that is not installed says where its file belongs.
static int OpenTutorial() {
  const DWORD attributes = g_tutorialHelpFile[0] ? GetFileAttributesA(g_tutorialHelpFile) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ErrorBox(HelpBoxOwner(), nullptr, MB_OK | MB_ICONINFORMATION, GetResString(IDS_TUTORIALMISSING),
             PathFolder(g_tutorialHelpFile).c_str());
    return 0;
  }
  return OpenHelp(g_tutorialHelpFile, HELP_FINDER, 0);
}

int CmdHelp(CommandCall &c) {
  switch (c.command) {
    case CMD_HelpContents: return OpenHelp(g_helpFile, HELP_FINDER, 0);
    case CMD_HelpSearch: return OpenHelp(g_helpFile, HELP_PARTIALKEY, (ULONG_PTR) "");
    case CMD_HelpOnHelp: return OpenHelp(g_helpFile, HELP_HELPONHELP, 0);
    // Find looks the help's index up by the keyword the program keeps.
    case CMD_HelpFind: return OpenHelp(g_helpFile, HELP_KEY, (ULONG_PTR)g_queueHelpKeyword);
    case CMD_HelpWhatsNew: return OpenHelp(g_helpFile, HELP_CONTEXT, CMD_HelpWhatsNew);
    case CMD_HelpTutorial: return OpenTutorial();
  }
  return 0;
}

void ShowContextHelp() {
  UINT c = g_helpContext;
  if (c == 0) {
    HWND a = GetActiveWindow();
    const ToolWindows &t = g_tools;
    const struct {
      HWND w;
      UINT ctx;
    } tools[] = {
        {t.toolbox, 2100},
        {t.lassoBox, 2600},
        {t.brushPanel, 2300},
        {t.fillsPanel, 2500},
        {t.magicPanel, 2510},
        {t.brushToolbox, 2700},
        {t.densitometer, 2900},
        {t.transparencyPanel, 2520},
        {t.softnessPanel, 2530},
        {t.nodeBox, 28300},
        {t.taskManager, CMD_WindowShowTaskman},
        {t.layersPalette, 7300},
    };
    for (const auto &tw : tools)
      if (a && a == tw.w) c = tw.ctx;
    if (c == 0) return;
  } else if (c >= CMD_ExecPlugin && c <= CMD_PluginLast) {
    // Plug-in help needs the plug-in registry; without a record nothing is shown.
    return;
  } else if (c == CMD_HelpSearch || c == CMD_HelpOnHelp || c == CMD_HelpFind || c == CMD_HelpAbout) {
    DoCommand(nullptr, WM_COMMAND, c, 0);
    return;
  } else if (InDrawMode(GetActiveImageRecord()) &&
             (c == CMD_EditUndo || (c >= CMD_EditCut && c <= CMD_EditClear) || c == CMD_EditPasteSystem || c == 6149)) {
    c = 6155;
  } else if (c >= CMD_ViewZoomFirst && c <= CMD_ViewZoomLast) {
    c = CMD_ViewZoomFirst;
  }
  if (c == 31900 && g_queueHelpKeyword[0]) {
    OpenHelp(g_helpFile, HELP_KEY, (ULONG_PTR)g_queueHelpKeyword);
  } else {
    OpenHelp(g_helpFile, HELP_CONTEXT, c);
  }
  DrawMenuBar(g_frame);
}

// The "Windows Version Info" box: the platform, its version and build, and
// on Windows NT the product type and the service pack.
void ShowWindowsVersion(HWND owner) {
  typedef BOOL(WINAPI * GetVersionExProc)(OSVERSIONINFOA *);
  auto getVersionEx = (GetVersionExProc)(void *)GetProcFromModule("KERNEL32.DLL", "GetVersionExA");
  OSVERSIONINFOA v = {};
  v.dwOSVersionInfoSize = sizeof v;
  char text[512];
  if (!getVersionEx || !getVersionEx(&v)) {
    const DWORD plain = GetVersion();
    snprintf(text, sizeof text, "??? Windows Version %u.%02u", (unsigned)LOBYTE(LOWORD(plain)),
             (unsigned)HIBYTE(LOWORD(plain)));
  } else {
    char platform[32];
    switch (v.dwPlatformId) {
      case VER_PLATFORM_WIN32s: CopyText(platform, sizeof platform, "Win32s"); break;
      case VER_PLATFORM_WIN32_WINDOWS: CopyText(platform, sizeof platform, "Windows 95"); break;
      case VER_PLATFORM_WIN32_NT: CopyText(platform, sizeof platform, "Windows NT"); break;
      default: snprintf(platform, sizeof platform, "Unknown type %lu", (unsigned long)v.dwPlatformId);
    }
    int n = snprintf(text, sizeof text, "%s Version %u.%02u Build %u\n%s", platform, (unsigned)v.dwMajorVersion,
                     (unsigned)v.dwMinorVersion, (unsigned)LOWORD(v.dwBuildNumber), v.szCSDVersion);
    if (v.dwPlatformId == VER_PLATFORM_WIN32_NT && n > 0 && n < (int)sizeof text) {
      char type[48] = "( Type Not Known )", pack[96] = "";
      HKEY key;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ProductOptions", 0, KEY_READ, &key) ==
          ERROR_SUCCESS) {
        char value[64] = "";
        DWORD kind = 0, size = sizeof value - 1;
        if (RegQueryValueExA(key, "ProductType", nullptr, &kind, (BYTE *)value, &size) == ERROR_SUCCESS &&
            kind == REG_SZ) {
          CopyText(type, sizeof type,
                   !_stricmp(value, "WinNT")      ? "Workstation"
                   : !_stricmp(value, "ServerNT") ? "Server"
                   : !_stricmp(value, "LanManNT") ? "Lan Manager"
                                                  : "( Unknown Type [Server?] )");
        }
        DWORD csd = 0;
        size = sizeof csd;
        if (RegQueryValueExA(key, "CSDVersion", nullptr, &kind, (BYTE *)&csd, &size) == ERROR_SUCCESS &&
            kind == REG_DWORD)
          snprintf(pack, sizeof pack, "\nService Pack %lu (CSD Version 0x%lX)", (unsigned long)(csd >> 8),
                   (unsigned long)csd);
        RegCloseKey(key);
      }
      snprintf(text + n, sizeof text - (size_t)n, "\nWindows NT %s%s", type, pack);
    }
  }
  ErrorBox(owner, "Windows Version Info", MB_OK | MB_ICONINFORMATION, "%s", text);
}
