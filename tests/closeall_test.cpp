// Closing all image windows while a task still works on one: idle windows go
// at once, the busy one stays (its close question, which refuses a busy
// image, is not what keeps it), and close all runs again only when the task's
// thread has really ended, even though the task closes its own thread handle
// on the way; closing all windows never closes the frame. A window that
// refuses stops it, and no copy of a task's thread handle outlives that.
#include "core/app/frame.h"
#include "core/memory/imagerec.h"
#include "resources/resource.h"
#include <gtest/gtest.h>

namespace {

int g_closes, g_closeAlls;
HWND g_refusing;  // a window that answers no to the close question

LRESULT CALLBACK TestFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE) {
    g_closes++;
    return 0;
  }
  if (m == WM_COMMAND && LOWORD(wp) == CMD_CloseAll) {
    g_closeAlls++;
    return 0;
  }
  return DefFrameProcA(w, g_mdiClient, m, wp, lp);
}

// Like an image pane, a child whose image a task holds refuses to close.
LRESULT CALLBACK TestChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  ImageRecord *r = WindowRecord(w);
  if (m == WM_QUERYENDSESSION && ((r && r->TaskThread) || w == g_refusing)) return 0;
  return DefMDIChildProcA(w, m, wp, lp);
}

void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while ((int)(end - GetTickCount()) > 0) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
}

// The handles open in this process. Wine answers GetProcessHandleCount with
// 0, so there the handle values (multiples of 4) are tried one by one.
DWORD OpenHandles() {
  DWORD n = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &n) && n) return n;
  for (uintptr_t v = 4; v < 0x10000; v += 4) {
    DWORD flags;
    if (GetHandleInformation((HANDLE)v, &flags)) n++;
  }
  return n;
}

// The frame and its MDI client as the program's globals know them.
void MakeFrame() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = TestFrameProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ZTESTFRAME";
  RegisterClassA(&wc);
  wc.lpfnWndProc = TestChildProc;
  wc.cbWndExtra = 16;
  wc.lpszClassName = "ZTESTCHILD";
  RegisterClassA(&wc);
  g_frame =
      CreateWindowA("ZTESTFRAME", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs = {nullptr, 10000};
  g_mdiClient =
      CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, g_frame, nullptr, nullptr, &ccs);
}

HWND NewChild(ImageRecord *record) {
  MDICREATESTRUCTA mc = {"ZTESTCHILD", "child", GetModuleHandleA(nullptr), 0, 0, 100, 100, 0, 0};
  HWND child = (HWND)SendMessageA(g_mdiClient, WM_MDICREATE, 0, (LPARAM)&mc);
  SetWindowLongPtrA(child, GWLP_RECORD, (LONG_PTR)record);
  return child;
}

}  // namespace

TEST(CloseAll, WaitsForTheTaskThreadItself) {
  MakeFrame();
  ASSERT_TRUE(g_frame && g_mdiClient);

  ImageRecord idle = {}, busy = {};
  HWND idleChild = NewChild(&idle), busyChild = NewChild(&busy);

  HANDLE closeOwn = CreateEventA(nullptr, TRUE, FALSE, nullptr), finish = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  struct TaskArgs {
    HANDLE closeOwn, finish;
    ImageRecord *record;
  } args = {closeOwn, finish, &busy};
  auto taskProc = [](void *p) -> DWORD {
    TaskArgs *a = (TaskArgs *)p;
    WaitForSingleObject(a->closeOwn, INFINITE);
    // The task closes the handle the record holds, then goes on working.
    CloseHandle(a->record->TaskThread);
    a->record->TaskThread = nullptr;
    WaitForSingleObject(a->finish, INFINITE);
    return 0;
  };
  HANDLE task = CreateThread(nullptr, 0, taskProc, &args, CREATE_SUSPENDED, nullptr);
  ASSERT_TRUE(task);
  DuplicateHandle(GetCurrentProcess(), task, GetCurrentProcess(), &busy.TaskThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
  ResumeThread(task);

  g_closes = g_closeAlls = 0;
  CloseAllImageWindows();
  EXPECT_FALSE(IsWindow(idleChild));
  EXPECT_TRUE(IsWindow(busyChild));

  SetEvent(closeOwn);
  Pump(400);
  EXPECT_EQ(g_closeAlls, 0) << "close all ran again while the task still ran";

  SetEvent(finish);
  WaitForSingleObject(task, INFINITE);
  CloseHandle(task);
  for (int i = 0; i < 200 && g_closeAlls == 0; i++) Pump(25);
  EXPECT_EQ(g_closeAlls, 1);
  EXPECT_EQ(g_closes, 0);

  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)busyChild, 0);
  DestroyWindow(g_frame);
  g_frame = g_mdiClient = nullptr;
  CloseHandle(closeOwn);
  CloseHandle(finish);
}

// A window that refuses ends close all at once: nothing is waited for, and
// the copies of task thread handles taken for the windows asked before it
// are closed, however often the user tries.
TEST(CloseAll, ARefusalKeepsNoCopyOfATaskThreadHandle) {
  MakeFrame();
  ASSERT_TRUE(g_frame && g_mdiClient);
  ImageRecord refusing = {}, busy = {};
  HWND refusingChild = NewChild(&refusing), busyChild = NewChild(&busy);
  g_refusing = refusingChild;
  // The newest child is on top, so close all meets the busy window first.
  ASSERT_EQ(GetWindow(g_mdiClient, GW_CHILD), busyChild);

  HANDLE finish = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE task = CreateThread(
      nullptr, 0, [](void *e) -> DWORD { return WaitForSingleObject((HANDLE)e, INFINITE); }, finish, 0, nullptr);
  ASSERT_TRUE(task);
  busy.TaskThread = task;

  g_closes = g_closeAlls = 0;
  CloseAllImageWindows();  // the first run may set up what later runs reuse
  const DWORD before = OpenHandles();
  ASSERT_GT(before, 0u);
  for (int i = 0; i < 20; i++) CloseAllImageWindows();
  EXPECT_EQ(OpenHandles(), before) << "handles left open by 20 refused close alls";
  EXPECT_TRUE(IsWindow(refusingChild));
  EXPECT_TRUE(IsWindow(busyChild));
  Pump(300);
  EXPECT_EQ(g_closeAlls, 0) << "a refused close all still waited for the task";
  EXPECT_EQ(g_closes, 0);

  SetEvent(finish);
  WaitForSingleObject(task, INFINITE);
  busy.TaskThread = nullptr;
  CloseHandle(task);
  CloseHandle(finish);
  g_refusing = nullptr;
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)busyChild, 0);
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)refusingChild, 0);
  DestroyWindow(g_frame);
  g_frame = g_mdiClient = nullptr;
}
