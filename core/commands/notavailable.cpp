// The "not available yet" message of commands whose owner is not built yet.
#include "core/commands/notavailable.h"
#include "core/app/app.h"
#include "core/windows/imagewin.h"
#include "core/runtime/runtime.h"

// The command as the menu shows it: the item's text without its '&' marks
// and without the shortcut after the tab; empty when no menu holds it. The
// menu of the current mode is asked first, as its texts are the ones shown.
static void MenuName(int command, char *out, size_t size) {
  out[0] = 0;
  const bool draw = InDrawMode(nullptr);
  for (HMENU menu : {draw ? g_drawMenu : g_mainMenu, draw ? g_mainMenu : g_drawMenu}) {
    char text[256];
    if (!menu || GetMenuStringA(menu, (UINT)command, text, sizeof text, MF_BYCOMMAND) <= 0) continue;
    size_t n = 0;
    for (const char *s = text; *s && *s != '\t' && n + 1 < size; s++) {
      if (*s == '&') {
        if (s[1] != '&') continue;
        s++;  // "&&" shows one '&'
      }
      out[n++] = *s;
    }
    while (n && out[n - 1] == ' ') n--;
    out[n] = 0;
    if (n) return;
  }
}

int FeatureNotAvailable(const char *what) {
  DebugPrintf("%s: not available yet", what);
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "%s is not available yet.", what);
  return 0;
}

int CommandNotAvailable(int command) {
  char what[256];
  MenuName(command, what, sizeof what);
  if (!what[0]) {
    const char *name = SplitCommandHelp((UINT)command, 1);
    if (name[0])
      CopyText(what, sizeof what, name);
    else
      FormatText(what, sizeof what, "Command %d", command);
  }
  return FeatureNotAvailable(what);
}
