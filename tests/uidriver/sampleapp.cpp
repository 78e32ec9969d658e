// Sample program the UI driver's own test drives: a frame with a menu and
// accelerators, message boxes, a log of every key, click and command it gets,
// debug trace lines and single-instance hand-over, as the real program has.
#include "platform/win.h"
#include "tests/uidriver/sampleapp.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// WinMain fills these in once. Log writes to g_log, so nothing can be logged until that list box
// exists.
HWND g_frame, g_log, g_pad;
// After DebugConnect both are set or both are null. A null list turns Trace off for the rest of
// the run, because the lookup is made only once at start.
HWND g_debugWindow, g_debugList;
// Stays 0 unless CMD_QUIT42 sets it. WM_DESTROY gives it to PostQuitMessage, and WinMain gets it
// back as the wParam of WM_QUIT.
int g_exitCode;
int g_traceCount;
int g_dragMoves;

// Declared apart from the definition because GCC takes no attribute after the parameter list of a
// definition. It makes the compiler check arguments against the format.
void Log(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char *format, ...) {
  char line[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  // The list is unsorted, so lines stay in order of arrival. Making the new index the top one
  // keeps the latest line in view.
  LRESULT i = SendMessageA(g_log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  SendMessageA(g_log, LB_SETTOPINDEX, WPARAM(i), 0);
}

// The trace protocol of the real program: the trace window numbers the lines.
void DebugConnect() {
  g_debugWindow = FindWindowA("ZAN Debug Class", "ZAN Debugging Window");
  g_debugList = g_debugWindow ? GetWindow(g_debugWindow, GW_CHILD) : nullptr;
  if (!g_debugList) g_debugWindow = nullptr;
}

void Trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char *format, ...) {
  if (!g_debugList) return;
  SYSTEMTIME t;
  GetSystemTime(&t);
  char line[512];
  // Sent, not posted, because the answer is needed. DebugProc in the driver adds one to its count
  // and returns it, so at 12:07:05 UTC its first line reads "0001 [07:05] Application UIDSAMPLE
  // started."
  long number = long(SendMessageA(g_debugWindow, 0x1400, 0, 0));
  int n = snprintf(line, sizeof line, "%04ld [%02u:%02u] ", number, t.wMinute, t.wSecond);
  va_list ap;
  va_start(ap, format);
  vsnprintf(line + n, sizeof line - n, format, ap);
  va_end(ap);
  LRESULT i = SendMessageA(g_debugList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  // A list out of memory is emptied and the same line added again, so the newest line is kept at
  // the cost of the older ones.
  if (i == LB_ERRSPACE) {
    SendMessageA(g_debugList, LB_RESETCONTENT, 0, 0);
    i = SendMessageA(g_debugList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
  SendMessageA(g_debugList, LB_SETCURSEL, WPARAM(i), 0);
}

// Returns a static buffer that the next call overwrites, so use the text at once. GetKeyState
// follows real or injected input; key messages that were merely posted do not change it.
const char *Modifiers() {
  static char text[32];
  snprintf(text, sizeof text, "%s%s%s", GetKeyState(VK_CONTROL) < 0 ? " ctrl" : "",
           GetKeyState(VK_SHIFT) < 0 ? " shift" : "", GetKeyState(VK_MENU) < 0 ? " alt" : "");
  return text;
}

const char *AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "CANCEL";
    case IDYES: return "YES";
    case IDNO: return "NO";
  }
  return "OTHER";
}

LRESULT CALLBACK PadProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // The casts keep the sign. While the mouse is captured it can be left of or above the pad, where
  // a low word of FFFB must read as -5 and not 65531.
  int x = short(LOWORD(lp)), y = short(HIWORD(lp));
  switch (msg) {
    // The whole lParam is logged so that scan code and flags can be checked: A on a US keyboard
    // gives 001E0001 down and C01E0001 up. Returning 0 does not suppress WM_CHAR, which
    // TranslateMessage has already queued.
    case WM_KEYDOWN: Log("keydown %02X %08lX%s", unsigned(wp), (unsigned long)(DWORD)lp, Modifiers()); return 0;
    case WM_KEYUP: Log("keyup %02X %08lX", unsigned(wp), (unsigned long)(DWORD)lp); return 0;
    case WM_SYSKEYDOWN: Log("syskeydown %02X %08lX", unsigned(wp), (unsigned long)(DWORD)lp); return 0;
    case WM_SYSKEYUP: Log("syskeyup %02X %08lX", unsigned(wp), (unsigned long)(DWORD)lp); return 0;
    // Logged and kept from DefWindowProc, which would open the menu bar.
    case WM_SYSCHAR: Log("syschar %c", char(wp)); return 0;
    // Only printable ASCII is shown as itself; Enter, for example, is logged as "char #13".
    case WM_CHAR:
      if (wp >= 32 && wp < 127)
        Log("char %c", char(wp));
      else
        Log("char #%u", unsigned(wp));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(w);
      // With the capture, the moves and the release still come here when a drag leaves the pad.
      SetCapture(w);
      g_dragMoves = 0;
      Log("ldown %d,%d", x, y);
      return 0;
    case WM_MOUSEMOVE:
      // Counts only moves made with the left button held, so the move to the starting point that
      // comes before a press adds nothing.
      if (wp & MK_LBUTTON) g_dragMoves++;
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == w) ReleaseCapture();
      Log("lup %d,%d moves %d", x, y, g_dragMoves);
      return 0;
    // Comes in place of the second press because the class has CS_DBLCLKS: a double click logs
    // ldown, lup, dblclk, lup.
    case WM_LBUTTONDBLCLK: Log("dblclk %d,%d", x, y); return 0;
    case WM_RBUTTONDOWN: Log("rdown %d,%d", x, y); return 0;
    case WM_RBUTTONUP: Log("rup %d,%d", x, y); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT r;
      GetClientRect(w, &r);
      HBRUSH ground = CreateSolidBrush(SAMPLE_GROUND_COLOR), square = CreateSolidBrush(SAMPLE_SQUARE_COLOR);
      FillRect(dc, &r, ground);
      RECT s{0, 0, SAMPLE_SQUARE, SAMPLE_SQUARE};
      FillRect(dc, &s, square);
      DeleteObject(ground);
      DeleteObject(square);
      EndPaint(w, &ps);
      return 0;
    }
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// MessageBoxA returns only when the box is closed, so the "command" line comes before the box and
// the "answer" line after it.
void Ask(UINT style) {
  int answer = MessageBoxA(g_frame, SAMPLE_ASK_TEXT, SAMPLE_ASK_CAPTION, style | MB_ICONQUESTION);
  Log("answer %s", AnswerName(answer));
}

LRESULT CALLBACK FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE: {
      int width = LOWORD(lp), height = HIWORD(lp);
      MoveWindow(g_log, 0, 0, width, height / 2, TRUE);
      // The pad takes the odd pixel: a height of 441 gives the log 220 and the pad 221.
      MoveWindow(g_pad, 0, height / 2, width, height - height / 2, TRUE);
      return 0;
    }
    // Keys are logged only by the pad, so the frame passes on any focus it gets.
    case WM_SETFOCUS: SetFocus(g_pad); return 0;
    case WM_COMMAND: {
      int id = LOWORD(wp);
      // Logged before the switch, so commands with no case of their own, such as CMD_HOTKEY, still
      // leave a trace.
      Log("command %d", id);
      switch (id) {
        case CMD_ASK_OKCANCEL: Ask(MB_OKCANCEL); break;
        case CMD_ASK_YESNO: Ask(MB_YESNO); break;
        case CMD_TRACE: Trace("sample trace %d", ++g_traceCount); break;
        case CMD_QUIT42:
          // Must be set first: DestroyWindow sends WM_DESTROY, which reads it, before it returns.
          g_exitCode = SAMPLE_QUIT_CODE;
          DestroyWindow(w);
          break;
        case CMD_EXIT: DestroyWindow(w); break;
      }
      return 0;
    }
    case WM_COPYDATA: {
      auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(lp);
      if (cds->dwData != SAMPLE_COPYDATA_TAG || !cds->lpData || !cds->cbData) return FALSE;
      // The precision limits reading to the bytes sent, even if they hold no terminating zero.
      Log("copydata %.*s", int(cds->cbData), static_cast<const char *>(cds->lpData));
      return TRUE;
    }
    case WM_DESTROY:
      Trace("Application %s ended.", "UIDSAMPLE");
      PostQuitMessage(g_exitCode);
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// The text after each tab is only a label; the keys work through the accelerator table in WinMain.
// The frame owns the bar and destroys it with its submenus.
HMENU BuildMenu() {
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), test = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, CMD_HOTKEY, "&Hotkey\tCtrl+K");
  AppendMenuA(file, MF_STRING, CMD_REFRESH, "&Refresh\tF5");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, CMD_QUIT42, "&Quit with 42");
  AppendMenuA(file, MF_STRING, CMD_EXIT, "E&xit");
  AppendMenuA(test, MF_STRING, CMD_ASK_OKCANCEL, "Ask &OK/Cancel...");
  AppendMenuA(test, MF_STRING, CMD_ASK_YESNO, "Ask &Yes/No...");
  AppendMenuA(test, MF_STRING, CMD_TRACE, "&Trace");
  AppendMenuA(test, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(test, MF_STRING | MF_CHECKED, CMD_CHECKED, "&Checked");
  AppendMenuA(test, MF_STRING | MF_GRAYED, CMD_GRAYED, "&Grayed");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(test), "&Test");
  return bar;
}

// A second start hands its command line to the first and ends.
int HandOver(const char *commandLine) {
  HWND first = nullptr;
  // The first start creates its semaphore before its frame, so the window may not be there yet.
  // 100 tries 50 ms apart allow it about five seconds.
  for (int i = 0; i < 100 && !(first = FindWindowA(SAMPLE_FRAMECLASS, nullptr)); i++) Sleep(50);
  if (!first) return SAMPLE_NO_FIRST;
  // Counting the terminating zero keeps cbData at 1 or more, so FrameProc accepts even an empty
  // command line.
  COPYDATASTRUCT cds{SAMPLE_COPYDATA_TAG, DWORD(strlen(commandLine) + 1), const_cast<char *>(commandLine)};
  DWORD_PTR result = 0;
  SendMessageTimeoutA(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 5000, &result);
  return SAMPLE_HANDED_OVER;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
  // Nothing waits on the semaphore; its name existing is the signal. The first start holds the
  // handle until it ends, so later starts meanwhile take the HandOver path.
  HANDLE one = CreateSemaphoreA(nullptr, 1, 1, SAMPLE_SEMAPHORE);
  if (one && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(one);
    return HandOver(commandLine);
  }

  WNDCLASSA wc{};
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = FrameProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = SAMPLE_FRAMECLASS;
  RegisterClassA(&wc);
  // The same structure serves the second class; instance and cursor carry over from the first.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = PadProc;
  // No background brush, since WM_PAINT fills the whole client area itself.
  wc.hbrBackground = nullptr;
  wc.lpszClassName = SAMPLE_PADCLASS;
  RegisterClassA(&wc);

  g_frame = CreateWindowExA(0, SAMPLE_FRAMECLASS, SAMPLE_TITLE, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 640, 480,
                            nullptr, BuildMenu(), instance, nullptr);
  g_log = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS, 0, 0, 10, 10,
                          g_frame, reinterpret_cast<HMENU>(SAMPLE_LOG_ID), instance, nullptr);
  g_pad = CreateWindowExA(0, SAMPLE_PADCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, g_frame,
                          reinterpret_cast<HMENU>(SAMPLE_PAD_ID), instance, nullptr);
  if (!g_frame || !g_log || !g_pad) return 2;

  char text[MAX_PATH];
  DWORD n = GetEnvironmentVariableA(SAMPLE_ENV, text, sizeof text);
  // The call returns 0 for an unset variable and the needed size for one that does not fit; both
  // are logged as an empty value.
  Log("env %s", n && n < sizeof text ? text : "");
  GetCurrentDirectoryA(sizeof text, text);
  Log("cwd %s", text);
  Log("args %s", commandLine);

  DebugConnect();
  Trace("Application %s started.", "UIDSAMPLE");

  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'K', CMD_HOTKEY}, {FVIRTKEY, VK_F5, CMD_REFRESH}};
  HACCEL accel = CreateAcceleratorTableA(keys, 2);
  // The children were created 10 by 10; the WM_SIZE that comes with showing the frame gives them
  // their real places.
  ShowWindow(g_frame, show);
  UpdateWindow(g_frame);

  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    // A translated key goes to the frame as WM_COMMAND and must not be dispatched too, or the pad
    // would also log it as a key press.
    if (TranslateAcceleratorA(g_frame, accel, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  DestroyAcceleratorTable(accel);
  CloseHandle(one);
  return int(m.wParam);
}
