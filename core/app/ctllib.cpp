// Binding of the control library ZARAZ.DLL.
#include "core/app/ctllib.h"
#include <utility>

// Binds the control library at run time: loading fills one shared record with the module and its
// entry points, and the wrappers forward through whichever pointers are set.
ControlLibrary g_controlLibrary;

int LoadControlLibrary() {
  if (g_controlLibrary.module) return 1;
  ModuleHandle library(LoadLibraryA(ZARAZ_DLL_NAME));
  if (!library) return 0;
  // Read before library is moved from, so the lookups do not depend on what the move leaves in it.
  const HMODULE m = library.get();
  ControlLibrary &c = g_controlLibrary;
  c.module = std::move(library);
  // A missing export leaves its pointer null and the load still returns 1, so each wrapper tests
  // its own pointer.
  c.updateSystemColors = (ZARAZUpdateSystemColorsProc)GetProcAddress(m, "ZARAZUpdateSystemColors");
  c.setRowCacheLimit = (SetCCRowCacheLimitProc)GetProcAddress(m, "SetCCRowCacheLimit");
  c.enableGroupButton = (EnableGroupButtonProc)GetProcAddress(m, "EnableGroupButton");
  c.crackMessage = (CrackCCMessageProc)GetProcAddress(m, "CrackCCMessage");
  return 1;
}

// Clears the pointers together with the module, so the wrappers stop forwarding and a later load
// binds afresh.
void FreeControlLibrary() { g_controlLibrary = ControlLibrary{}; }

void ZARAZUpdateSystemColors() {
  if (g_controlLibrary.updateSystemColors) g_controlLibrary.updateSystemColors();
}
void SetCCRowCacheLimit(int32_t rows) {
  if (g_controlLibrary.setRowCacheLimit) g_controlLibrary.setRowCacheLimit(rows);
}
void EnableGroupButton(HWND window, int first, int last, int chosen) {
  if (g_controlLibrary.enableGroupButton) g_controlLibrary.enableGroupButton(window, first, last, chosen);
}
BOOL CrackCCMessage(HWND window, UINT *message, WPARAM *wParam, LPARAM *lParam) {
  // Without the function, the caller's message and parameters stay unchanged.
  return g_controlLibrary.crackMessage ? g_controlLibrary.crackMessage(window, message, wParam, lParam) : FALSE;
}
