// The "not available yet" message of commands the program does not carry out.
#include "core/commands/notavailable.h"
#include "core/app/app.h"
#include "core/windows/imagewin.h"
#include "core/runtime/runtime.h"
#include <string>

// A menu text as shown: without its '&' marks, without the shortcut after
// the tab and trailing blanks.
static std::string ShownText(const char *text) {
  std::string out;
  for (const char *s = text; *s && *s != '\t'; s++) {
    if (*s == '&') {
      if (s[1] != '&') continue;
      s++;  // "&&" shows one '&'
    }
    out += *s;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The path to command in menu: "File > Page Setup...", through every popup
// on the way; empty when the menu does not hold it.
static std::string MenuPath(HMENU menu, int command, int depth) {
  if (!menu || depth > 4) return "";
  for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
    char text[256] = "";
    GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(menu, i)) {
      std::string inner = MenuPath(sub, command, depth + 1);
      if (!inner.empty()) return ShownText(text) + " > " + inner;
    } else if (GetMenuItemID(menu, i) == (UINT)command && text[0]) {
      return ShownText(text);
    }
  }
  return "";
}

// The command as the user finds it: the menu of the current mode is asked
// first, as its texts are the ones shown.
static std::string MenuName(int command) {
  const bool draw = InDrawMode(nullptr);
  for (HMENU menu : {draw ? g_drawMenu : g_mainMenu, draw ? g_mainMenu : g_drawMenu}) {
    std::string path = MenuPath(menu, command, 0);
    if (!path.empty()) return path;
  }
  return "";
}

static int s_namedAs;

NotAvailableAs::NotAvailableAs(int command) : keep_(s_namedAs) { s_namedAs = command; }
NotAvailableAs::~NotAvailableAs() { s_namedAs = keep_; }

int FeatureNotAvailable(const char *what) {
  DebugPrintf("%s: not available yet", what);
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "%s is not available yet.", what);
  return 0;
}

int CommandNotAvailable(int command) {
  if (s_namedAs) command = s_namedAs;
  char what[256];
  CopyText(what, sizeof what, MenuName(command).c_str());
  if (!what[0]) {
    const char *name = SplitCommandHelp((UINT)command, 1);
    if (name[0])
      CopyText(what, sizeof what, name);
    else
      FormatText(what, sizeof what, "Command %d", command);
  }
  return FeatureNotAvailable(what);
}
