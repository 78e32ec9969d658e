// The task manager: a floating window on a thread of its own that lists the
// running tasks with their progress (refreshed every second) and kills,
// pauses, resumes, shows or hides and re-prioritises the selected one.
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/windows/imagewin.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "panels/tools/toolwin.h"
#include "platform/zaraz/zaraz.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstring>
#include <string>

namespace {

// Window class names. RegisterClasses keeps them registered after the manager closes, so a later
// manager in the same process finds and reuses them.
const char kWindowClass[] = "TM Class";
const char kToolbarClass[] = "TM Toolbar Class";
enum { kTimer = 100, kToolbarHeight = 29, kButtonSize = 23, kRollMenuItem = 2950 };
// Asks the manager's own thread to put its window on top of the frame.
enum : UINT { kRaise = WM_APP + 1 };
const COLORREF kSuspendedColor = RGB(192, 0, 0);

// The toolbar's buttons in order, with the gap after each.
struct ToolButton {
  // The command doubles as the button's child id: RefreshToolbar finds the button by it, and
  // clicks come back with it in WM_COMMAND. The gap is extra space in pixels before the next
  // button.
  int command, bitmap, gap;
};
const ToolButton kButtons[] = {
    {TM_KILL, IDB_TMTOOLBAR_KILL, 0},          {TM_SUSPEND, IDB_TMTOOLBAR_SUSPEND, 0},
    {TM_RESUME, IDB_TMTOOLBAR_RESUME, 10},     {TM_PRIOUP, IDB_TMTOOLBAR_INCRPRIO, 0},
    {TM_PRIODOWN, IDB_TMTOOLBAR_DECRPRIO, 10}, {TM_SHOWHIDE, IDB_TMTOOLBAR_HIDE, 0},
    {TM_INFO, IDB_TMTOOLBAR_INFO, 0},
};

// Everything below but the thread's handle lives on the task manager's thread.
UniqueHandle s_thread;
// Set by the thread that calls ShowTaskManager and used by CloseTaskManager to post WM_QUIT.
DWORD s_threadId;
HANDLE s_ready;  // set once the window exists (or could not be made)
HWND s_caption, s_toolbar, s_list;
UINT_PTR s_timer;
// Changed only by the caption's TCN_ROLLEDUP and TCN_UNROLLED notices, and cleared when the thread
// ends. Code that wants to roll the window asks the caption and lets the notice update this.
int s_rolledUp;

HINSTANCE Instance() { return g_instance ? g_instance : GetModuleHandleA(nullptr); }

int TextHeight() {
  WindowDC dc(nullptr);
  if (!dc) return GetSystemMetrics(SM_CYMENU);
  SelectGuard font(dc, GetStockObject(SYSTEM_FONT));
  SIZE size = {};
  GetTextExtentPoint32A(dc, "Ag", 2, &size);
  return size.cy;
}

void CheckMenus(bool checked) {
  UINT state = MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED);
  if (g_mainMenu) CheckMenuItem(g_mainMenu, CMD_WindowShowTaskman, state);
  if (g_drawMenu) CheckMenuItem(g_drawMenu, CMD_WindowShowTaskman, state);
}

// Each list item carries its task's window handle as item data. A window can vanish before the
// next refresh drops its line, so the handle is tested before use; no selection also gives null.
HWND SelectedWindow() {
  if (!s_list) return nullptr;
  LRESULT sel = SendMessageA(s_list, LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) return nullptr;
  HWND w = (HWND)SendMessageA(s_list, LB_GETITEMDATA, (WPARAM)sel, 0);
  return IsWindow(w) ? w : nullptr;
}

// Maps thread priorities to a scale from 1 (idle) to 4 (normal). Every value without a case of its
// own shows as 3.
const char *PriorityLabel(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_NORMAL: return "4";
    case THREAD_PRIORITY_LOWEST: return "2";
    case THREAD_PRIORITY_IDLE: return "1";
    default: return "3";
  }
}

// One task line; empty while the task shows no status text.
std::string TaskLine(ImageRecord *r) {
  // For a queue, only the message and the percentage come from the target image. The priority
  // label is still that of r, the record the commands act on.
  ImageRecord *shown = r;
  bool queue = false;
  // A queue's hidden window shows the status of the image the queue works on.
  if ((r->WindowState & WST_PHANTOM) && r->QueuePlayback && r->QueuePlayback->target) {
    ImageRecord *target = WindowRecord(r->QueuePlayback->target);
    if (target && target->Status) shown = target, queue = true;
  }
  // The caller must have checked that r->Status is set, as RefreshList does; the target's status
  // was checked above.
  const StatusBlock *s = shown->Status;
  // One byte longer than the field, so a message that fills it without a terminator still ends
  // properly.
  char message[sizeof s->message + 1];
  memcpy(message, s->message, sizeof s->message);
  message[sizeof s->message] = 0;
  if (!message[0]) return {};
  // The product is taken in 64 bits because done * 100 can pass the 32-bit range: 30,000,000 rows
  // would give 3,000,000,000. The division truncates, so 3 of 8 shows 37%, and a total of zero
  // shows 0%.
  long percent = s->total > 0 ? (long)((int64_t)s->done * 100 / s->total) : 0;
  char line[256];
  FormatText(line, sizeof line, queue ? " Q-(%s) %ld%% %s" : " (%s) %ld%% %s", PriorityLabel(TaskPriorityOf(r)),
             percent, message);
  return line;
}

void RefreshToolbar() {
  if (!s_toolbar) return;
  HWND w = SelectedWindow();
  ImageRecord *r = w ? WindowRecord(w) : nullptr;
  bool suspended = r && (r->WindowState & WST_TASKSUSPENDED);
  int priority = r ? TaskPriorityOf(r) : THREAD_PRIORITY_ERROR_RETURN;
  // Every button needs a live record. Beyond that, suspend and resume exclude each other, and the
  // priority buttons go off at the ends of the range, normal at the top and idle at the bottom.
  for (const ToolButton &b : kButtons) {
    bool on = r != nullptr;
    if (on && b.command == TM_SUSPEND) on = !suspended;
    if (on && b.command == TM_RESUME) on = suspended;
    if (on && b.command == TM_PRIOUP) on = priority != THREAD_PRIORITY_NORMAL;
    if (on && b.command == TM_PRIODOWN) on = priority != THREAD_PRIORITY_IDLE;
    HWND button = GetDlgItem(s_toolbar, b.command);
    if (button) SendMessageA(button, on ? BBM_ENABLE : BBM_DISABLE, 0, 0);
  }
}

// Brings every line up to date: lines of windows that are gone or have no
// status record go, the others take their current text.
void RefreshList() {
  if (!s_list) return;
  LRESULT sel = SendMessageA(s_list, LB_GETCURSEL, 0, 0);
  // Runs from the last line to the first, so deleting a line does not shift the ones still to be
  // visited.
  for (LRESULT i = SendMessageA(s_list, LB_GETCOUNT, 0, 0) - 1; i >= 0; i--) {
    HWND w = (HWND)SendMessageA(s_list, LB_GETITEMDATA, (WPARAM)i, 0);
    ImageRecord *r = IsWindow(w) ? WindowRecord(w) : nullptr;
    if (!r || !r->Status) {
      SendMessageA(s_list, LB_DELETESTRING, (WPARAM)i, 0);
      if (sel == i) sel = LB_ERR;
      continue;
    }
    std::string line = TaskLine(r);
    char now[256] = "";
    LRESULT n = SendMessageA(s_list, LB_GETTEXTLEN, (WPARAM)i, 0);
    if (n >= 0 && n < (LRESULT)sizeof now) SendMessageA(s_list, LB_GETTEXT, (WPARAM)i, (LPARAM)now);
    // Unchanged lines stay in place, which spares them the delete and insert below.
    if (line == now) continue;
    SendMessageA(s_list, LB_DELETESTRING, (WPARAM)i, 0);
    // A list box has no message to replace a string, so the line is deleted and inserted at the
    // same index. That loses its item data and selection, and both must be put back.
    SendMessageA(s_list, LB_INSERTSTRING, (WPARAM)i, (LPARAM)line.c_str());
    SendMessageA(s_list, LB_SETITEMDATA, (WPARAM)i, (LPARAM)w);
    if (sel == i) SendMessageA(s_list, LB_SETCURSEL, (WPARAM)i, 0);
  }
  // Repaints even when no text changed: DrawLine colours a line by its suspended flag, which the
  // text comparison above cannot notice.
  InvalidateRect(s_list, nullptr, TRUE);
  UpdateWindow(s_list);
  // LB_SETCURSEL sends no LBN_SELCHANGE, and a task's state may have changed under the same
  // selection, so the buttons are brought up to date here.
  RefreshToolbar();
}

void StartTimer(HWND window) { s_timer = SetTimer(window, kTimer, 1000, nullptr); }
void StopTimer(HWND window) {
  if (s_timer) KillTimer(window, kTimer);
  s_timer = 0;
}

// Stacks caption, toolbar and list from the top, the list taking the height left over, or zero if
// there is none. While rolled up the children keep their places, ready for unrolling.
void Layout(HWND window) {
  if (s_rolledUp) return;
  RECT rc;
  GetClientRect(window, &rc);
  int captionHeight = s_caption ? GetSystemMetrics(SM_CYSMCAPTION) : 0;
  if (s_caption) MoveWindow(s_caption, 0, 0, rc.right, captionHeight, TRUE);
  if (s_toolbar) MoveWindow(s_toolbar, 0, captionHeight, rc.right, kToolbarHeight, TRUE);
  int top = captionHeight + kToolbarHeight;
  if (s_list) MoveWindow(s_list, 0, top, rc.right, rc.bottom > top ? rc.bottom - top : 0, TRUE);
}

void DrawLine(const DRAWITEMSTRUCT *d) {
  // An empty list box that has the focus asks for item -1; there is no line to draw then.
  if (d->itemID == (UINT)-1) return;
  HWND w = (HWND)d->itemData;
  ImageRecord *r = IsWindow(w) ? WindowRecord(w) : nullptr;
  bool selected = d->itemState & ODS_SELECTED;
  bool suspended = r && (r->WindowState & WST_TASKSUSPENDED);
  FillRect(d->hDC, &d->rcItem, SysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  char text[256] = "";
  LRESULT n = SendMessageA(d->hwndItem, LB_GETTEXTLEN, d->itemID, 0);
  if (n > 0 && n < (LRESULT)sizeof text) SendMessageA(d->hwndItem, LB_GETTEXT, d->itemID, (LPARAM)text);
  if (text[0]) {
    SelectGuard font(d->hDC, GetStockObject(IsNewShell() ? DEFAULT_GUI_FONT : SYSTEM_FONT));
    SetBkMode(d->hDC, TRANSPARENT);
    // The suspended colour wins over the highlight text colour, so a paused task stays
    // recognisable while selected.
    SetTextColor(d->hDC, suspended ? kSuspendedColor : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT rc = d->rcItem;
    DrawTextA(d->hDC, text, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  }
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
  RefreshToolbar();
}

// Runs on the manager's thread and acts on the selected task. The refresh at the end shows the new
// state at once instead of at the next tick.
void ToolbarCommand(int command) {
  HWND w = SelectedWindow();
  ImageRecord *r = w ? WindowRecord(w) : nullptr;
  if (!r) return;
  switch (command) {
    case TM_KILL: KillTask(r); break;
    case TM_SUSPEND: SuspendTask(r); break;
    case TM_RESUME: ResumeTask(r); break;
    case TM_PRIOUP: StepTaskPriority(r, 1); break;
    case TM_PRIODOWN: StepTaskPriority(r, -1); break;
    case TM_SHOWHIDE:
      // A queue's window is hidden by design, so it is neither restored nor minimised.
      if (r->WindowState & WST_PHANTOM) break;
      if (IsIconic(w)) {
        ShowWindow(w, SW_RESTORE);
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      } else {
        ShowWindow(w, SW_MINIMIZE);
      }
      break;
    case TM_INFO: {
      // For a queue, the information shown is that of the image it works on, if that still has a
      // record.
      ImageRecord *about = r;
      if ((r->WindowState & WST_PHANTOM) && r->QueuePlayback && r->QueuePlayback->target) {
        ImageRecord *target = WindowRecord(r->QueuePlayback->target);
        if (target) about = target;
      }
      ShowFileInfo(about);
      break;
    }
  }
  RefreshList();
}

LRESULT CALLBACK ToolbarProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT rc;
      GetClientRect(w, &rc);
      SelectGuard black(dc, GetStockObject(BLACK_PEN));
      MoveToEx(dc, 0, kToolbarHeight - 1, nullptr);
      LineTo(dc, rc.right, kToolbarHeight - 1);
      SelectObject(dc, GetStockObject(WHITE_PEN));
      MoveToEx(dc, 0, 0, nullptr);
      LineTo(dc, rc.right, 0);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_COMMAND:
      // The buttons are children of the toolbar, so their clicks arrive here and not in
      // TaskManagerProc.
      if (HIWORD(wp) == BBN_CLICK) ToolbarCommand(LOWORD(wp));
      return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK TaskManagerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    // Sent by TaskListAdd, whose thread waits for the reply. The line starts empty and RefreshList
    // fills it, or removes it again if the window has no status record yet. Restarting the timer
    // gives a full second until the next refresh.
    case TMM_ADDTASK: {
      StopTimer(w);
      LRESULT i = SendMessageA(s_list, LB_ADDSTRING, 0, (LPARAM) "");
      if (i >= 0) SendMessageA(s_list, LB_SETITEMDATA, (WPARAM)i, lp);
      StartTimer(w);
      RefreshList();
      return 0;
    }
    case TMM_REMOVETASK: {
      StopTimer(w);
      LRESULT found = 0;
      LRESULT count = SendMessageA(s_list, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; i++)
        if ((LPARAM)SendMessageA(s_list, LB_GETITEMDATA, (WPARAM)i, 0) == lp) {
          SendMessageA(s_list, LB_DELETESTRING, (WPARAM)i, 0);
          found = 1;
          break;
        }
      // With the last task gone the timer stays off, so an empty manager does not wake every
      // second. The next TMM_ADDTASK starts it again.
      if (SendMessageA(s_list, LB_GETCOUNT, 0, 0) > 0) StartTimer(w);
      RefreshToolbar();
      return found;
    }
    case kRaise: KeepToolWindowAbove(w); return 0;
    case WM_TIMER:
      // The raise helper sees each tick first, as it has timers of its own on this window; what it
      // does not claim may be the refresh timer.
      if (ToolWindowRaiseTimer(w, wp)) return 0;
      if (wp == kTimer) RefreshList();
      return 0;
    // A fixed-height owner-drawn list asks this once, while it is being created and s_list is
    // still null, so the answer must not depend on the list.
    case WM_MEASUREITEM: ((MEASUREITEMSTRUCT *)lp)->itemHeight = (UINT)TextHeight() + 2; return TRUE;
    case WM_DRAWITEM: DrawLine((const DRAWITEMSTRUCT *)lp); return TRUE;
    case WM_SIZE: Layout(w); return 0;
    case WM_ACTIVATE: TrackModelessDialog(w, wp); break;
    case WM_SETCURSOR:
      if (s_rolledUp) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_MOUSEACTIVATE:
      if (s_rolledUp && LOWORD(lp) != HTCLIENT) return MA_NOACTIVATE;  // the bar is all the client left
      break;
    case WM_NCLBUTTONDOWN:
      if (s_rolledUp) return 0;  // no sizing while rolled up
      break;
    case WM_INITMENUPOPUP: {
      HMENU menu = (HMENU)wp;
      // Popups without the roll item report -1 and are left alone. The label is set on opening, so
      // it names the action that applies now.
      if (GetMenuState(menu, kRollMenuItem, MF_BYCOMMAND) != (UINT)-1)
        ModifyMenuA(menu, kRollMenuItem, MF_BYCOMMAND | MF_STRING, kRollMenuItem, s_rolledUp ? "Roll Down" : "Roll Up");
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == kRollMenuItem && s_caption) {
        // Only asks the caption to roll; s_rolledUp follows when its notice comes back through the
        // branches below.
        bool rolled = SendMessageA(s_caption, TCM_ISROLLEDUP, 0, 0) != 0;
        SendMessageA(s_caption, rolled ? TCM_ROLLDOWN : TCM_ROLLUP, 0, 0);
      } else if (LOWORD(wp) == TM_CAPTION && HIWORD(wp) == TCN_ROLLEDUP) {
        s_rolledUp = 1;
      } else if (LOWORD(wp) == TM_CAPTION && HIWORD(wp) == TCN_UNROLLED) {
        s_rolledUp = 0;
      } else if ((HWND)lp == s_list && HIWORD(wp) == LBN_SELCHANGE) {
        RefreshToolbar();
      }
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off. Closing
      // merely hides the window: the thread and the list go on, and tasks are still tracked.
      if ((wp & 0xFFF0) == SC_CLOSE) {
        HideTaskManager();
        return 0;
      }
      break;
    // The children do the drawing. Without validation the update region would stay and WM_PAINT
    // would keep coming.
    case WM_PAINT: ValidateRect(w, nullptr); return 0;
    case WM_DESTROY: {
      RECT rc;
      GetWindowRect(w, &rc);
      // The last moment the window still has a place to save. CloseTaskManager waits for the
      // thread, so the position is written before it normally returns.
      g_TaskManagerPosition[0] = rc.left;
      g_TaskManagerPosition[1] = rc.top;
      StopTimer(w);
      PostQuitMessage(0);
      return 0;
    }
  }
  return DefWindowProcA(w, m, wp, lp);
}

bool RegisterClasses() {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  const struct {
    const char *name;
    WNDPROC proc;
    HBRUSH background;
  } classes[] = {
      {kWindowClass, TaskManagerProc, (HBRUSH)(COLOR_APPWORKSPACE + 1)},
      {kToolbarClass, ToolbarProc, (HBRUSH)(COLOR_BTNFACE + 1)},
  };
  for (const auto &c : classes) {
    WNDCLASSA have;
    if (GetClassInfoA(wc.hInstance, c.name, &have)) continue;  // a second manager of this process
    wc.lpszClassName = c.name;
    wc.lpfnWndProc = c.proc;
    wc.hbrBackground = c.background;
    wc.hIcon = c.proc == TaskManagerProc ? LoadIconA(wc.hInstance, RESNAME_ICON) : nullptr;
    if (!RegisterClassA(&wc)) {
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, GetResString(IDS_ERR_REGISTERCLASS), c.name);
      return false;
    }
  }
  return true;
}

// Right and bottom at the frame's, inside its status bar and border; a saved
// place replaces it, moved onto the screen.
POINT DefaultPlace(int width, int height) {
  RECT frame = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (g_frame) GetWindowRect(g_frame, &frame);
  int status = 0;
  if (g_tools.statusBar && IsWindowVisible(g_tools.statusBar)) {
    RECT s;
    GetWindowRect(g_tools.statusBar, &s);
    status = s.bottom - s.top;
  }
  // For example, a frame ending at 1000 by 700 with 4-pixel borders and a 20-pixel status bar puts
  // a 300 by 150 window at 696, 526.
  POINT p = {frame.right - GetSystemMetrics(SM_CXFRAME) - width,
             frame.bottom - status - GetSystemMetrics(SM_CYFRAME) - height};
  int x = g_TaskManagerPosition[0], y = g_TaskManagerPosition[1];
  // The pair -1, -1 stands for no saved place; a single -1 is a valid coordinate.
  if (!(x == -1 && y == -1)) p = PlaceOnScreen(x, y, width, height);
  return p;
}

HWND CreateTaskManagerWindow() {
  int captionHeight = GetSystemMetrics(SM_CYSMCAPTION);
  int width = 300;
  int height = 3 * TextHeight() + 2 * GetSystemMetrics(SM_CXFRAME) + captionHeight + 35;
  POINT at = DefaultPlace(width, height);
  // Created without WS_VISIBLE; TaskManagerThread decides whether to show it. Messages such as
  // WM_SIZE can arrive before the children exist, which is why Layout tests each handle.
  HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, "Task Manager",
                           WS_POPUP | WS_BORDER | WS_THICKFRAME | WS_CLIPCHILDREN, at.x, at.y, width, height, g_frame,
                           nullptr, Instance(), nullptr);
  if (!w) return nullptr;
  s_caption = CreateWindowExA(0, CC_CAPTIONBAR, CC_CAPTION_PREFIX "Task Manager", WS_CHILD | WS_VISIBLE, 0, 0, width,
                              captionHeight, w, (HMENU)(INT_PTR)TM_CAPTION, Instance(), nullptr);
  s_toolbar = CreateWindowExA(0, kToolbarClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, captionHeight,
                              width, kToolbarHeight, w, nullptr, Instance(), nullptr);
  // Each button starts where the last one and its gap end: 10, 33, 56, then 89 and 112 after the
  // first gap, then 145 and 168.
  int x = 10;
  for (const ToolButton &b : kButtons) {
    char face[16];
    FormatText(face, sizeof face, "#%d", b.bitmap);
    CreateWindowExA(0, CC_BITMAPBUTTON, face, WS_CHILD | WS_VISIBLE | BBS_NOFOCUS, x,
                    (kToolbarHeight - kButtonSize) / 2, kButtonSize, kButtonSize, s_toolbar, (HMENU)(INT_PTR)b.command,
                    Instance(), nullptr);
    x += kButtonSize + b.gap;
  }
  // LBS_HASSTRINGS keeps the text readable through LB_GETTEXT although the lines are owner-drawn,
  // and LBS_NOTIFY brings LBN_SELCHANGE. The list has no id, so the window procedure knows it by
  // its handle.
  s_list = CreateWindowExA(0, "LISTBOX", nullptr,
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_USETABSTOPS |
                               LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                           0, 0, width, 10, w, nullptr, Instance(), nullptr);
  return w;
}

DWORD WINAPI TaskManagerThread(void *) {
  MSG m;
  PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue CloseTaskManager posts to
  HWND w = RegisterClasses() ? CreateTaskManagerWindow() : nullptr;
  // Published before s_ready is set, so ShowTaskManager finds the window once its wait is over.
  g_tools.taskManager = w;
  if (w) {
    Layout(w);
    RefreshToolbar();
    // Comes after Layout, which does nothing once the window is rolled up.
    if (g_TaskManagerRolledUp == 1 && s_caption) SendMessageA(s_caption, TCM_ROLLUP, 0, 0);
    if (g_TaskManagerVisible == 1) {
      // Shown without activation, under wine it can stay behind its owner.
      ShowWindow(w, SW_SHOWNOACTIVATE);
      KeepToolWindowAbove(w);
    }
  }
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  // Signalled on failure too, so the starting thread is not held up when there is no window.
  SetEvent(s_ready);
  if (w) {
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    // Cleared before the window is destroyed, so TaskListAdd and TaskListRemove on other threads
    // stop picking it up.
    g_tools.taskManager = nullptr;
    DestroyWindow(w);
  }
  if (g_modelessDialog == w) g_modelessDialog = nullptr;
  s_caption = s_toolbar = s_list = nullptr;
  s_rolledUp = 0;
  return 0;
}

// Waits for one of the handles while answering messages sent to this thread:
// the manager's window is owned by the frame and may send to it meanwhile.
void WaitAnswering(const HANDLE *handles, DWORD count, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps around, and each pass waits only
    // for the time left.
    DWORD spent = GetTickCount() - start;
    if (spent >= timeoutMs) return;
    DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, timeoutMs - spent, QS_SENDMESSAGE);
    // A result equal to count means a sent message is waiting: with two handles, 0 and 1 are the
    // handles and 2 is a message. A handle, a timeout or a failure ends the wait, and the caller
    // is not told which.
    if (r != WAIT_OBJECT_0 + count) return;
    MSG m;
    // Peeking delivers the pending sent messages as a side effect. Nothing is removed, so posted
    // input stays queued for the normal message loop.
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

// The first call starts the thread even when the manager is not to be visible, so that tasks are
// listed from then on. g_TaskManagerVisible must be 1 beforehand for the window to appear; this
// function only reads it.
void ShowTaskManager() {
  if (!s_thread) {
    if (!s_ready) s_ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s_thread.reset(CreateThread(nullptr, 0, TaskManagerThread, nullptr, 0, &s_threadId));
    if (!s_thread) return;
    // Tasks started from now on are listed: the window exists before we return.
    HANDLE both[2] = {s_ready, s_thread.get()};
    // The thread's handle is waited on as well, so a thread that ends early does not cost the full
    // ten seconds.
    WaitAnswering(both, 2, 10000);
    if (g_TaskManagerVisible == 1 && g_tools.taskManager) CheckMenus(true);
    return;
  }
  if (g_TaskManagerVisible != 1 || !g_tools.taskManager) return;
  CheckMenus(true);
  ShowWindow(g_tools.taskManager, SW_SHOWNOACTIVATE);
  // Posted so that the raising runs on the manager's own thread, after the window is shown.
  PostMessageA(g_tools.taskManager, kRaise, 0, 0);
  // A made-up tick that refreshes the list at once, even if the timer is stopped.
  PostMessageA(g_tools.taskManager, WM_TIMER, kTimer, 0);
}

void HideTaskManager() {
  CheckMenus(false);
  if (g_tools.taskManager) ShowWindow(g_tools.taskManager, SW_HIDE);
  g_TaskManagerVisible = 0;
}

void CloseTaskManager() {
  if (!s_thread) return;
  // Must be asked before WM_QUIT is posted, since the caption is destroyed with the window.
  if (s_caption) g_TaskManagerRolledUp = SendMessageA(s_caption, TCM_ISROLLEDUP, 0, 0) ? 1 : 0;
  PostThreadMessageA(s_threadId, WM_QUIT, 0, 0);
  // Its place and rolled-up state are saved before the settings are written.
  HANDLE thread = s_thread.get();
  // Destroying a window owned by the frame can send messages to this thread; a plain wait would
  // leave both threads waiting for each other.
  WaitAnswering(&thread, 1, 5000);
  // An empty handle lets the next ShowTaskManager start a new thread.
  s_thread.reset();
  s_threadId = 0;
}

void TaskListAdd(HWND child) {
  HWND tm = g_tools.taskManager;
  // Sending makes the caller wait until the line is in the list. Without a manager the call does
  // nothing, and the task is not remembered for a later one.
  if (tm && child) SendMessageA(tm, TMM_ADDTASK, 0, (LPARAM)child);
}

void TaskListRemove(HWND child) {
  HWND tm = g_tools.taskManager;
  if (tm && child) SendMessageA(tm, TMM_REMOVETASK, 0, (LPARAM)child);
}
