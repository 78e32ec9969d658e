// The node box: a popup of the ten node edits that opens at the pointer over
// the node tool's selection, shows the selection's node kinds, and hides as
// soon as an edit is chosen, before the edit runs, so that it never shows a
// stale selection.
#include "panels/panels.h"
#include "panels/tools/toolboxcalc.h"
#include "panels/tools/toolwin.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "objects/objects.h"
#include "objects/model/model.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"

namespace {

enum { IDD_NODEBOX = 28300, ID_CAPTION = 28301, ID_FIRST = CMD_LassoNodeDelete, ID_LAST = CMD_LassoNodeCurv };

HWND s_box;

// Rows of two below the caption bar, Cancel below them at the block's width.
void LayOut(HWND dlg) {
  const int cancelHigh = 18;  // two thirds of a button
  SIZE outer = {};
  const SIZE block = LayOutButtonBlock(dlg, ID_CAPTION, ID_FIRST, ID_LAST, 2, NODEBOX_BUTTONS / 2, cancelHigh, &outer);
  if (HWND cancel = GetDlgItem(dlg, IDCANCEL))
    MoveWindow(cancel, 0, GetSystemMetrics(SM_CYSMCAPTION) + block.cy, block.cx, cancelHigh, FALSE);
  SetWindowPos(dlg, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centred on the pointer and fully on the screen.
void PlaceAtPointer(HWND dlg) {
  POINT p = {};
  GetCursorPos(&p);
  RECT r = {};
  GetWindowRect(dlg, &r);
  int x = 0, y = 0;
  NodeBoxPlace(p.x, p.y, r.right - r.left, r.bottom - r.top, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), &x, &y);
  SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK NodeBoxProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      s_box = dlg;
      SetWindowTextA(dlg, "Nodes");
      SendDlgItemMessageA(dlg, IDCANCEL, BBM_SETTEXT, 0, (LPARAM) "Cancel");
      LayOut(dlg);
      return FALSE;
    case WM_MOUSEACTIVATE: SetWindowLongPtrA(dlg, DWLP_MSGRESULT, MA_NOACTIVATE); return TRUE;
    case WM_SHOWWINDOW:
      // While it shows, the rest of the program waits for a choice.
      EnableToolWindows(wParam ? 0 : 1);
      EnableFrameWindow(wParam ? 0 : 1);
      if (wParam) {
        PlaceAtPointer(dlg);
        UpdateNodeBox();
      }
      break;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == ID_CAPTION || (HIWORD(wParam) != BBN_CLICK && id != IDCANCEL)) return TRUE;
      HideNodeBox();
      if (id >= ID_FIRST && id <= ID_LAST && g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)id, 0);
      return TRUE;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        HideNodeBox();
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      break;
    case WM_CLOSE: HideNodeBox(); return TRUE;
    case WM_TIMER:
      if (ToolWindowRaiseTimer(dlg, wParam)) return TRUE;
      break;
    case WM_DESTROY:
      if (IsWindowVisible(dlg)) EnableToolWindows(1), EnableFrameWindow(1);
      s_box = nullptr;
      break;
  }
  (void)lParam;
  return FALSE;
}

}  // namespace

HWND CreateNodeBox() {
  if (s_box) return s_box;
  HWND dlg = CreateToolWindow(IDD_NODEBOX, NodeBoxProc);
  if (dlg) g_tools.nodeBox = dlg;
  return dlg;
}

void DestroyNodeBox() {
  if (!s_box) return;
  HWND dlg = s_box;
  g_tools.nodeBox = nullptr;
  DestroyWindow(dlg);
}

void HideNodeBox() {
  if (s_box && IsWindowVisible(s_box)) ShowWindow(s_box, SW_HIDE);
}

int ShowNodeBox() {
  if (!CreateNodeBox()) return 0;
  ShowWindow(s_box, SW_SHOWNOACTIVATE);
  KeepToolWindowAbove(s_box);
  return 1;
}

void UpdateNodeBox() {
  if (!s_box) return;
  NodeBoxFacts f = {};
  f.canBreak = NodesCanBreak(), f.canJoin = NodesCanJoin();
  f.allLines = NodesSegmentsAre(1), f.allCurves = NodesSegmentsAre(0);
  f.controlsFree = NodesControlsFree();
  f.noneAsymmetric = NodesFlagState(PP_ASYMMETRIC, 0), f.allAsymmetric = NodesFlagState(PP_ASYMMETRIC, 1);
  f.noneCusp = NodesFlagState(PP_CUSP, 0), f.allCusp = NodesFlagState(PP_CUSP, 1);
  bool pressed[NODEBOX_BUTTONS], enabled[NODEBOX_BUTTONS];
  NodeBoxStates(f, pressed, enabled);
  for (int i = 0; i < NODEBOX_BUTTONS; i++)
    if (HWND b = GetDlgItem(s_box, ID_FIRST + i)) {
      SendMessageA(b, pressed[i] ? BBM_PRESS : BBM_RELEASE, 0, 0);
      SendMessageA(b, enabled[i] ? BBM_ENABLE : BBM_DISABLE, 0, 0);
    }
}
