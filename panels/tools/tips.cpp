// Hover tips: a thread mouse hook notes when the pointer last moved, and a
// half-second timer shows the help text of the control under a resting
// pointer in a small light-yellow window, which holds the mouse until the
// pointer leaves the control or the user clicks or types.
#include "panels/panels.h"
#include "panels/tools/toolbarcalc.h"
#include "core/app/app.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "resources/resource.h"
#include <climits>
#include <string>

namespace {

// Works as a cycle between an armed state, with hook and timer running, and a shown state, with
// both stopped and the tip holding the mouse capture. The hook stamps s_lastMove; TipTimerProc
// compares that stamp with its own message time, finds the control under the pointer, gets its
// words from TipText and calls ShowTipWindow. The tip's WM_SHOWWINDOW does the switching: showing
// disarms and captures, hiding gives the capture back and arms again if tips are still on. The
// statics below carry all of this from one step to the next.
const char kTipClass[] = "QTWindowClass";
enum : UINT { TIP_SETSTAY = 5120, kHidePosted = WM_APP + 1 };
enum { kTipWidth = 200, kTimerMs = 500 };

HHOOK s_hook;
UINT_PTR s_timer;
LONG s_lastMove;
// Set when the tip is shown or hidden: Windows sends a WM_MOUSEMOVE when the window under a
// resting pointer changes, and that one must not count as movement.
bool s_skipMove;
HWND s_tip;
bool s_registered;
bool s_shown;
HWND s_previousCapture;
// In screen coordinates. Hiding empties it, so it has to be set again before each showing.
RECT s_stay;
HFONT s_font;

int ArmTips(bool flush);

// No tip until the mouse moves again.
void HoldTips() { s_lastMove = LONG_MAX - 1 - g_QuickTipsDelay * 1000; }

LRESULT CALLBACK TipMouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code < 0) return CallNextHookEx(s_hook, code, wParam, lParam);
  if ((code == HC_ACTION || code == HC_NOREMOVE) && wParam == WM_MOUSEMOVE) {
    if (s_skipMove)
      s_skipMove = false;
    else
      s_lastMove = GetMessageTime();
  }
  return 0;
}

bool AnyKeyDown() {
  BYTE keys[256];
  if (!GetKeyboardState(keys)) return false;
  // The high bit means down. Mouse buttons are left out, so a held button does not put the tip
  // off.
  for (int vk = 1; vk < 256; vk++)
    if ((keys[vk] & 0x80) && vk != VK_LBUTTON && vk != VK_RBUTTON && vk != VK_MBUTTON) return true;
  return false;
}

// The tip's text for the control id under the pointer; "" for none.
std::string TipText(HWND control, int id, POINT pointer, RECT *stay) {
  const bool draw = ThreadOptions().words[OB_MODE] == CMD_FileDraw;
  if (id == CMD_ApplyEfx && draw) id = 2119;
  if (id == STATUSBAR_ID) {
    // The status bar is one control with several panes, so the pane's id replaces the bar's, and
    // stay goes along to the hit test.
    id = HitTestStatusPane(pointer, stay);
    if (!id) return "";
  }
  if (id == CMD_FileOpenLast) id = draw ? 9021 : 9020;
  if (id == CMD_MaskErase && GetParent(control) == g_tools.toolbox) id = 2127;
  if (id >= CMD_QueueFileFirst && id <= CMD_QueueFileLast) {
    const char *tip = ToolbarButtonTip(id);
    // A queue button without a tip of its own falls through to the command help below.
    if (*tip) return tip;
  }
  if (id == GetDlgCtrlID(GetFocus()) && GetFocus() == control) return "";
  const char *help = SplitCommandHelp((UINT)id, 2);
  return help ? help : "";
}

void CALLBACK TipTimerProc(HWND, UINT message, UINT_PTR, DWORD) {
  if (message != WM_TIMER || s_shown || !GetActiveWindow()) return;
  const LONG now = GetMessageTime();
  // Both times come from GetMessageTime, in milliseconds, and the delay is in seconds. With a
  // delay of 1 and a last move at 10000, ticks at 10500 and 11000 return and the one at 11500 goes
  // on. After HoldTips the sum is LONG_MAX - 1, which keeps this test true.
  if (now <= s_lastMove + g_QuickTipsDelay * 1000) return;
  if (AnyKeyDown()) {
    HoldTips();
    return;
  }
  POINT p;
  GetCursorPos(&p);
  HWND control = WindowFromPoint(p);
  // Controls created by another module, such as those of a system dialog, carry ids that mean
  // nothing in our help.
  if (!control || (HINSTANCE)GetWindowLongPtrA(control, GWLP_HINSTANCE) != g_instance) return;
  const int id = GetDlgCtrlID(control);
  if (id <= 0) return;
  RECT stay;
  GetWindowRect(control, &stay);
  const std::string text = TipText(control, id, p, &stay);
  if (!text.empty()) ShowTipWindow(&stay, id, p, text.c_str());
}

void HideTip() {
  if (s_tip && IsWindowVisible(s_tip)) ShowWindow(s_tip, SW_HIDE);
}

std::string WindowText(HWND window) {
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, &text[0], (int)text.size()));
  return text;
}

// Forwards a click or key the tip took to the window under the pointer.
void ForwardToPointer(UINT message, WPARAM wParam, LPARAM lParam) {
  POINT p;
  GetCursorPos(&p);
  HWND under = WindowFromPoint(p);
  // The tip has to be hidden before this runs; otherwise it would find itself under the pointer
  // and drop the message.
  if (!under || under == s_tip) return;
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    // Mouse messages carry client coordinates, and those that came in were relative to the tip.
    // Keys keep their lParam.
    ScreenToClient(under, &p);
    lParam = MAKELPARAM(p.x, p.y);
  }
  SendMessageA(under, message, wParam, lParam);
}

LRESULT CALLBACK TipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      // The text is stored first, since WindowText reads it back from the window for measuring
      // here and for painting later.
      DefWindowProcA(window, message, wParam, lParam);
      const std::string text = WindowText(window);
      if (!s_font)
        s_font = CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             PROOF_QUALITY, DEFAULT_PITCH, "ARIAL");
      HDC dc = GetDC(window);
      HGDIOBJ old = SelectObject(dc, s_font);
      RECT r = {0, 0, kTipWidth, 0};
      DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
      SelectObject(dc, old);
      ReleaseDC(window, dc);
      // Room for the border and for the margins WM_PAINT uses: text measured at 120 by 15 gives a
      // window of 128 by 19, with a client area of 126 by 17 and drawing from 3, 1. The spare
      // pixels keep the line breaks as measured.
      const int width = r.right + 8, height = r.bottom + 4;
      POINT p;
      GetCursorPos(&p);
      int x = p.x, y = p.y;
      PlaceTip(&x, &y, width, height, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
      SetWindowPos(window, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      r.left = 3, r.top = 1;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 0));
      HGDIOBJ old = SelectObject(dc, s_font ? s_font : GetStockObject(DEFAULT_GUI_FONT));
      const std::string text = WindowText(window);
      DrawTextA(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_EXPANDTABS);
      SelectObject(dc, old);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_SHOWWINDOW:
      if (wParam) {
        HoldTips();
        // No hook or timer is needed while the tip is up: the capture brings the mouse messages
        // here.
        InstallTipHook(0);
        s_previousCapture = GetCapture();
        SetCapture(window);
        s_shown = s_skipMove = true;
      } else {
        if (s_shown) {
          // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with s_shown
          // still set, that would post another hide.
          s_shown = false;
          ReleaseCapture();
          if (s_previousCapture && IsWindow(s_previousCapture)) SetCapture(s_previousCapture);
        }
        s_previousCapture = nullptr;
        if (s_font) DeleteObject(s_font);
        s_font = nullptr;
        SetRectEmpty(&s_stay);
        s_skipMove = true;
        // Armed without a flush. HoldTips ran at showing, so the same tip does not come straight
        // back over a resting pointer.
        if (g_QuickTipsShow) ArmTips(false);
      }
      break;
    case WM_MOUSEMOVE:
      if (s_shown) {
        POINT p;
        // The position is read from the cursor because s_stay is in screen coordinates and lParam
        // is relative to the tip.
        GetCursorPos(&p);
        if (!PtInRect(&s_stay, p)) HideTip();
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (s_shown) {
        HideTip();
        ForwardToPointer(message, wParam, lParam);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (a menu, a dialog): the tip goes.
      if (s_shown && (HWND)lParam != window) PostMessageA(window, kHidePosted, 0, 0);
      return 0;
    case kHidePosted: HideTip(); return 0;
    case TIP_SETSTAY:
      if (lParam) s_stay = *(const RECT *)lParam;
      return 0;
    case WM_DESTROY:
      if (s_font) DeleteObject(s_font);
      s_font = nullptr;
      s_tip = nullptr;
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int FlushMouseMessages(HWND window) {
  MSG m;
  int any = 0;
  while (PeekMessageA(&m, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) any = 1;
  return any;
}

namespace {

// The hook and the timer; flush drops the mouse messages still waiting,
// which only a first start of the tips may do: when a tip hides on a click,
// the button's release is waiting and must reach the control.
int ArmTips(bool flush) {
  // Hook and timer are tested separately, so a repeated call creates just what is missing, and a
  // failed half is tried again next time.
  if (!s_hook) {
    if (flush) FlushMouseMessages(g_frame), FlushMouseMessages(nullptr);
    s_hook = SetWindowsHookExA(WH_MOUSE, TipMouseHookProc, nullptr, GetCurrentThreadId());
  }
  if (!s_timer) s_timer = SetTimer(nullptr, 0, kTimerMs, TipTimerProc);
  return s_hook && s_timer;
}

}  // namespace

int InstallTipHook(int install) {
  if (install) return ArmTips(true);
  if (s_timer) KillTimer(nullptr, s_timer);
  if (s_hook) UnhookWindowsHookEx(s_hook);
  s_timer = 0, s_hook = nullptr;
  return 0;
}

void ShowTipWindow(const RECT *stay, int, POINT, const char *text) {
  if (!s_registered) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = TipWndProc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 225));
    wc.lpszClassName = kTipClass;
    if (!RegisterClassA(&wc)) {
      // A registered class owns its brush; after a failure it is still ours to delete.
      DeleteObject(wc.hbrBackground);
      char format[256];
      CopyText(format, sizeof format, GetResString(IDS_ERR_REGISTERCLASS));
      ErrorBox(g_frame, nullptr, MB_OK | MB_ICONSTOP, format, kTipClass);
      return;
    }
    s_registered = true;
  }
  if (!s_tip) {
    s_tip = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTipClass, "", WS_POPUP | WS_BORDER, 0, 0, 10, 10,
                            g_frame, nullptr, g_instance, nullptr);
    if (!s_tip) {
      // Dropping the class as well makes the next call start from the beginning.
      UnregisterClassA(kTipClass, g_instance);
      s_registered = false;
      return;
    }
  }
  // The order matters: the stay rectangle first, then the text, whose WM_SETTEXT sizes and places
  // the window, and the showing last, which takes the capture.
  SendMessageA(s_tip, TIP_SETSTAY, 0, (LPARAM)stay);
  SetWindowTextA(s_tip, text);
  ShowWindow(s_tip, SW_SHOWNOACTIVATE);
}

int CmdQuickTips(CommandCall &) {
  InstallTipHook(g_QuickTipsShow >= 1 ? 1 : 0);
  return 0;
}
