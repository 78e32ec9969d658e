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
#include "formats/formats.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstdlib>
#include <cstring>
#include "core/app/frameparts.h"

static bool Append(HandleList *list, HANDLE h) {
  if (list->count == list->capacity) {
    int cap = list->capacity + 32;
    HANDLE *items = (HANDLE *)realloc(list->items, cap * sizeof(HANDLE));
    if (!items) return false;
    list->items = items;
    list->capacity = cap;
  }
  list->items[list->count++] = h;
  return true;
}

struct CloseAllState {
  HandleList list;
  bool refused;
  bool exiting;  // tasks were collected up front: every window they may still hold stays
  bool finishPending;  // a window stays until its load's finish routine has run
};

BOOL CALLBACK CloseAllEnumProc(HWND child, LPARAM param) {
  CloseAllState *st = (CloseAllState *)param;
  if (GetParent(child) != g_mdiClient || GetWindow(child, GW_OWNER)) return TRUE;  // icon titles
  SendMessageA(g_mdiClient, WM_MDIRESTORE, (WPARAM)child, 0);
  ImageRecord *r = WindowRecord(child);
  // A window whose image a task holds stays without its question, which
  // would only refuse it and stop the close: it is asked when the frame
  // closes again after the task.
  if (HANDLE task = CopyTaskThread(r)) {
    if (!Append(&st->list, task)) CloseHandle(task);
    return TRUE;
  }
  // While the program exits, a window that has no record yet (its opener is
  // setting it up) or whose task is letting go of it stays for the tasks
  // already collected.
  if (st->exiting && st->list.count > 0 && (!r || ImageBusyForUser(r))) return TRUE;
  if (LoadFinishPending(r)) {
    st->finishPending = true;
    return TRUE;
  }
  HWND pane = (HWND)GetWindowLongPtrA(child, GWLP_PANE);
  HWND asked = pane ? pane : child;
  if (!SendMessageA(asked, WM_QUERYENDSESSION, 0, 0)) {
    st->refused = true;
    st->list.count = 0;
    return FALSE;
  }
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)child, 0);
  return TRUE;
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
  HandleList list;
};

static DWORD WINAPI WaiterThread(void *param) {
  Waiter *w = (Waiter *)param;
  HandleList &l = w->list;
  while (l.count > 0) {
    // Wait in groups of at most 64; a handle that ends leaves its slot to the last.
    int n = l.count < MAXIMUM_WAIT_OBJECTS ? l.count : MAXIMUM_WAIT_OBJECTS;
    DWORD r = WaitForMultipleObjects((DWORD)n, l.items, FALSE, l.count > n ? 200 : INFINITE);
    if (r == WAIT_TIMEOUT) {
      // Rotate, so handles beyond the first 64 are watched too.
      HANDLE first = l.items[0];
      memmove(l.items, l.items + 1, (l.count - 1) * sizeof(HANDLE));
      l.items[l.count - 1] = first;
      continue;
    }
    int i = (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + (DWORD)n) ? (int)(r - WAIT_OBJECT_0)
            : (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + (DWORD)n) ? (int)(r - WAIT_ABANDONED_0)
                                                                        : 0;  // a failed wait: drop one and go on
    CloseHandle(l.items[i]);
    l.items[i] = l.items[--l.count];
  }
  PostMessageA(w->window, w->message, w->wParam, 0);
  free(l.items);
  free(w);
  return 0;
}

int DeferCloseUntilTasksEnd(HandleList *list) {
  if (list->count == 0) {
    free(list->items);
    list->items = nullptr;
    return 0;
  }
  Waiter *w = (Waiter *)calloc(1, sizeof(Waiter));
  HANDLE t = nullptr;
  if (w) {
    // The exit closes the frame again; Window Close All only closes the
    // windows again, it never ends the program.
    w->window = g_frame;
    w->message = s_exiting ? WM_CLOSE : WM_COMMAND;
    w->wParam = s_exiting ? 0 : CMD_CloseAll;
    w->list = *list;
    t = CreateThread(nullptr, 0, WaiterThread, w, 0, nullptr);
  }
  if (!t) {
    for (int i = 0; i < list->count; i++) CloseHandle(list->items[i]);
    free(list->items);
    free(w);
    list->items = nullptr;
    list->count = 0;
    return ReportError(ZE_NOMEM, nullptr);
  }
  CloseHandle(t);
  *list = HandleList{};
  return 0;
}

void CloseAllImageWindows() {
  if (!g_mdiClient) return;
  CloseAllState st = {};
  st.exiting = s_exiting;
  if (st.exiting) {
    for (HANDLE h : CopyRunningTaskThreads())
      if (!Append(&st.list, h)) CloseHandle(h);
  }
  // Enumerate a snapshot: destroying children while walking the live list skips some.
  std::vector<HWND> children;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) children.push_back(w);
  for (HWND w : children)
    if (IsWindow(w) && !CloseAllEnumProc(w, (LPARAM)&st)) break;
  if (st.refused) {
    for (int i = 0; i < st.list.count; i++) CloseHandle(st.list.items[i]);
    st.list.count = 0;
  }
  s_deferred = st.list.count > 0 || (st.finishPending && !st.refused);
  if (st.finishPending && !st.refused && st.list.count == 0) {
    // Its task is gone, so its finish routine is posted (or about to be):
    // closing again goes behind it and finds the window settled.
    PostMessageA(g_frame, s_exiting ? WM_CLOSE : WM_COMMAND, s_exiting ? 0 : CMD_CloseAll, 0);
    return;
  }
  DeferCloseUntilTasksEnd(&st.list);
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
