// Close all and the deferred exit: every image window is asked to close; a
// window whose task still runs stays, and a waiter thread closes again once
// those tasks have ended.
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
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <new>
#include <utility>
#include "core/app/frameparts.h"

// Copies of task thread handles to wait for; each closes with its entry.
typedef std::vector<UniqueHandle> TaskHandles;

struct CloseAllState {
  TaskHandles tasks;
  bool refused;
  bool exiting;        // tasks were collected up front: every window they may still hold stays
  bool finishPending;  // a window stays until its load's finish routine has run
};

static bool CloseOneWindow(HWND child, CloseAllState *st) {
  if (GetParent(child) != g_mdiClient || GetWindow(child, GW_OWNER)) return true;  // icon titles
  SendMessageA(g_mdiClient, WM_MDIRESTORE, (WPARAM)child, 0);
  ImageRecord *r = WindowRecord(child);
  // A window whose image a task holds stays without its question, which
  // would only refuse it and stop the close: it is asked when the frame
  // closes again after the task.
  if (UniqueHandle task = CopyTaskThread(r)) {
    st->tasks.push_back(std::move(task));
    return true;
  }
  // While the program exits, a window that has no record yet (its opener is
  // setting it up) or whose task is letting go of it stays for the tasks
  // already collected.
  if (st->exiting && !st->tasks.empty() && (!r || ImageBusyForUser(r))) return true;
  if (LoadFinishPending(r)) {
    st->finishPending = true;
    return true;
  }
  HWND pane = (HWND)GetWindowLongPtrA(child, GWLP_PANE);
  HWND asked = pane ? pane : child;
  if (!SendMessageA(asked, WM_QUERYENDSESSION, 0, 0)) {
    st->refused = true;
    st->tasks.clear();  // nothing is waited for after a refusal
    return false;
  }
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)child, 0);
  return true;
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
  TaskHandles tasks;
};

static DWORD WINAPI WaiterThread(void *param) {
  Waiter *w = (Waiter *)param;
  TaskHandles &l = w->tasks;
  while (!l.empty()) {
    // Wait in groups of at most 64; a handle that ends leaves its slot to the last.
    const size_t n = l.size() < MAXIMUM_WAIT_OBJECTS ? l.size() : MAXIMUM_WAIT_OBJECTS;
    HANDLE group[MAXIMUM_WAIT_OBJECTS];
    for (size_t i = 0; i < n; i++) group[i] = l[i].get();
    DWORD r = WaitForMultipleObjects((DWORD)n, group, FALSE, l.size() > n ? 200 : INFINITE);
    if (r == WAIT_TIMEOUT) {
      // Rotate, so handles beyond the first 64 are watched too.
      std::rotate(l.begin(), l.begin() + 1, l.end());
      continue;
    }
    size_t i = (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + (DWORD)n)         ? (size_t)(r - WAIT_OBJECT_0)
               : (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + (DWORD)n) ? (size_t)(r - WAIT_ABANDONED_0)
                                                                            : 0;  // a failed wait: drop one and go on
    std::swap(l[i], l.back());
    l.pop_back();
  }
  PostMessageA(w->window, w->message, w->wParam, 0);
  delete w;
  return 0;
}

// Hands the handles to a waiter thread that closes all again once every one
// of those threads has ended.
static int DeferCloseUntilTasksEnd(TaskHandles tasks) {
  if (tasks.empty()) return 0;
  Waiter *w = new (std::nothrow) Waiter{};
  if (!w) return ReportError(ZE_NOMEM, nullptr);
  // The exit closes the frame again; Window Close All only closes the
  // windows again, it never ends the program.
  w->window = g_frame;
  w->message = s_exiting ? WM_CLOSE : WM_COMMAND;
  w->wParam = s_exiting ? 0 : CMD_CloseAll;
  w->tasks = std::move(tasks);
  UniqueHandle t(CreateThread(nullptr, 0, WaiterThread, w, 0, nullptr));
  if (!t) {
    delete w;
    return ReportError(ZE_NOMEM, nullptr);
  }
  return 0;
}

void CloseAllImageWindows() {
  if (!g_mdiClient) return;
  CloseAllState st = {};
  st.exiting = s_exiting;
  if (st.exiting) st.tasks = CopyRunningTaskThreads();
  // Enumerate a snapshot: destroying children while walking the live list skips some.
  std::vector<HWND> children;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) children.push_back(w);
  for (HWND w : children)
    if (IsWindow(w) && !CloseOneWindow(w, &st)) break;
  s_deferred = !st.tasks.empty() || (st.finishPending && !st.refused);
  if (st.finishPending && !st.refused && st.tasks.empty()) {
    // Its task is gone, so its finish routine is posted (or about to be):
    // closing again goes behind it and finds the window settled.
    PostMessageA(g_frame, s_exiting ? WM_CLOSE : WM_COMMAND, s_exiting ? 0 : CMD_CloseAll, 0);
    return;
  }
  DeferCloseUntilTasksEnd(std::move(st.tasks));
}

static bool AnyImageWindowLeft() {
  if (!g_mdiClient) return false;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (!GetWindow(w, GW_OWNER)) return true;
  return false;
}

bool CloseAllForExit(HWND frame) {
  s_exiting = true;
  s_deferred = false;
  SendMessageA(frame, WM_COMMAND, CMD_CloseAll, 0);
  s_exiting = false;
  return !s_deferred && !AnyImageWindowLeft();
}
