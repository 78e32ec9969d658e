// The probes tasks and the user interface share: the mutex test that never
// waits, and the Esc poll between rows.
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

int IsMutexBusy(HANDLE mutex) {
  DWORD r = WaitForSingleObject(mutex, 0);
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
    ReleaseMutex(mutex);
    return 0;
  }
  return r == WAIT_TIMEOUT ? 1 : 0;
}

int IsMutexHeld(HANDLE mutex) {
  // A probe holds the mutex for microseconds; a task for its whole run.
  constexpr DWORD kLongerThanAProbe = 250;
  DWORD r = WaitForSingleObject(mutex, kLongerThanAProbe);
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
    ReleaseMutex(mutex);
    return 0;
  }
  return r == WAIT_TIMEOUT ? 1 : 0;
}

int EscapePressed(HWND window) {
  TaskPausePoint();  // a paused task waits here, between rows, holding no lock
  MSG m;
  if (OnFrameThread()) {
    // The user's thread keeps every other key for its windows (the text
    // typed while objects are drawn): only a release of Esc waiting first
    // among the releases is taken.
    if (!PeekMessageA(&m, window, WM_KEYUP, WM_KEYUP, PM_NOREMOVE) || m.wParam != VK_ESCAPE) return 0;
    PeekMessageA(&m, window, WM_KEYUP, WM_KEYUP, PM_REMOVE);
    return 1;
  }
  if (!PeekMessageA(&m, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return 0;
  return m.message == WM_KEYUP && m.wParam == VK_ESCAPE;
}

// The thread's own key state: down from the press it has read until the release.
bool EscapeDown() { return GetKeyState(VK_ESCAPE) < 0; }

int EscapeReleasedAfter(bool *held) {
  if (!EscapePressed(nullptr)) return 0;
  if (!held || !*held) return 1;
  *held = false;
  return 0;
}
