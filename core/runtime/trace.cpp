// The optional debug trace: lines sent to the "ZAN Debugging Window" when it
// runs, from any thread.
#include "core/runtime/runtime.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Finds a trace window by class and title and adds each formatted line to its first child, a list
// box, through window messages. DebugPrintf repeats the search while no window is known, so
// tracing can begin without an earlier successful DebugConnect.
static HWND s_debugWindow, s_debugList;
static CritSec s_debugLock;  // the line buffer is shared by all threads

void DebugConnect() {
  HWND w = FindWindowA("ZAN Debug Class", "ZAN Debugging Window");
  HWND list = w ? GetWindow(w, GW_CHILD) : nullptr;
  if (!w || !list) return;
  s_debugWindow = w;
  s_debugList = list;
  DebugPrintf("Application %s started.", "ZADIRI");
}

void DebugDisconnect() {
  s_debugWindow = nullptr;
  s_debugList = nullptr;
}

void DebugPrintf(const char *format, ...) {
  Locked<CritSec> lock(s_debugLock);
  // A window closed since the last line is forgotten here, so the search below can find a newly
  // started one in the same call.
  if (s_debugWindow && !IsWindow(s_debugWindow)) DebugDisconnect();
  if (!s_debugWindow) {
    HWND w = FindWindowA("ZAN Debug Class", "ZAN Debugging Window");
    HWND list = w ? GetWindow(w, GW_CHILD) : nullptr;
    if (!w || !list) return;
    s_debugWindow = w;
    s_debugList = list;
  }
  static char line[1200];
  DWORD_PTR number = 0;
  // A hung debug window must not hang the program.
  SendMessageTimeoutA(s_debugWindow, 0x1400, 0, 0, SMTO_ABORTIFHUNG, 2000, &number);
  SYSTEMTIME t;
  GetSystemTime(&t);
  // With number 7 at 12:05:09 UTC the line starts "0007 [05:09] "; the caller's text follows at
  // offset n, cut to fit.
  int n = FormatText(line, sizeof line, "%04ld [%02u:%02u] ", (long)number, t.wMinute, t.wSecond);
  va_list ap;
  va_start(ap, format);
  vsnprintf(line + n, sizeof line - n, format, ap);
  va_end(ap);
  DWORD_PTR r = 0;
  SendMessageTimeoutA(s_debugList, LB_ADDSTRING, 0, (LPARAM)line, SMTO_ABORTIFHUNG, 2000, &r);
  // A full list is emptied and the line added once more, so the older lines are lost.
  if ((LRESULT)r == LB_ERRSPACE) {
    SendMessageTimeoutA(s_debugList, LB_RESETCONTENT, 0, 0, SMTO_ABORTIFHUNG, 2000, &r);
    SendMessageTimeoutA(s_debugList, LB_ADDSTRING, 0, (LPARAM)line, SMTO_ABORTIFHUNG, 2000, &r);
  }
  // r is the added line's index; selecting it keeps the newest line in view.
  SendMessageTimeoutA(s_debugList, LB_SETCURSEL, r, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
}
