// The lasso box: a floating window of eight buttons that edit the lassos of
// the active image, each enabled by what its edit needs.
#include "panels/panels.h"
#include "panels/tools/toolwin.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/cmdstate.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"

namespace {

// The eight button ids double as the command ids sent to the frame.
enum { ID_CAPTION = 2620, ID_FIRST = 2605, ID_LAST = 2612 };

// Set in WM_INITDIALOG, so already valid while the window is being created, and cleared in
// WM_DESTROY. Null means there is no box.
HWND s_box;

// Each button and the predicate that enables it.
const struct {
  int id;
  // Called only with a non-null record, which UpdateLassoBox checks first.
  int (*enabled)(ImageRecord *);
} kButtons[] = {
    {CMD_LassoUndo, LassoCanUndo},    {CMD_LassoCut, ObjHasSelection},
    {CMD_LassoCopy, ObjHasSelection}, {CMD_LassoPaste, LassoClipboardHasPaths},
    {CMD_LassoDupe, ObjHasSelection}, {CMD_LassoClear, ObjHasSelection},
    {CMD_LassoNew, ObjAnyFillable},   {CMD_LassoLast, LassoLastAvailable},
};

HWND Caption() { return s_box ? GetDlgItem(s_box, ID_CAPTION) : nullptr; }

// Rows of two below the caption bar; the box at the frame's top right, or
// where it was last.
void LayOut(HWND dlg) {
  SIZE outer = {};
  LayOutButtonBlock(dlg, ID_CAPTION, ID_FIRST, ID_LAST, 2, 4, 0, &outer);
  RECT frame = {0, 0, 0, 0}, client = {0, 0, 0, 0};
  if (g_frame) GetWindowRect(g_frame, &frame), GetClientRect(g_frame, &client);
  const int w = outer.cx, h = outer.cy;
  // The client rectangle starts at 0, so frame.bottom - client.bottom is a screen height just
  // below the title and menu: a frame ending at 768 with a client height of 700 gives 68, and y is
  // 103. These are defaults that GetToolWindowPos may replace.
  int x = frame.right - 15 - GetSystemMetrics(SM_CXFRAME) - w, y = frame.bottom - client.bottom + 35;
  GetToolWindowPos(IDD_LASSOBOX, &x, &y);
  SetWindowPos(dlg, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs each time a menu opens, so the items follow the image active at that moment.
void InitMenu(HMENU menu) {
  ShowRollMenuItem(menu, Caption());
  EnableMenuItem(menu, CMD_LassoOptions, MF_BYCOMMAND | MF_ENABLED);
  ImageRecord *r = GetActiveImageRecord();
  for (int id : {CMD_LassoLoad, CMD_LassoSave, CMD_LassoMerge, CMD_LassoSaveSelected})
    EnableMenuItem(menu, (UINT)id, MF_BYCOMMAND | (GetCommandState(r, id) ? MF_ENABLED : MF_GRAYED));
}

INT_PTR CALLBACK LassoBoxProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      s_box = dlg;
      SetWindowTextA(dlg, "Lassos");
      LayOut(dlg);
      return FALSE;
    // A click must not take the activation from the image window. A dialog procedure hands back
    // such a result through DWLP_MSGRESULT, its own return value saying only that the message was
    // handled.
    case WM_MOUSEACTIVATE: SetWindowLongPtrA(dlg, DWLP_MSGRESULT, MA_NOACTIVATE); return TRUE;
    case WM_ACTIVATE: TrackModelessDialog(dlg, wParam); break;
    case WM_INITMENUPOPUP: InitMenu((HMENU)wParam); return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == ID_CAPTION) return TRUE;
      if (id >= ID_FIRST && id <= ID_LAST) {
        if (code == BBN_CLICK && g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)id, 0);
        // SendMessage returns after the frame has handled the command, so the buttons are set from
        // the state the edit left.
        UpdateLassoBox(GetActiveImageRecord());
        return TRUE;
      }
      if (id == ID_ROLLMENU) {
        ToggleRollUp(Caption());
        return TRUE;
      }
      // What remains, such as the menu's load and save items, goes on without a test for
      // BBN_CLICK, since a menu choice carries no button notice.
      if (g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)id, 0);
      return TRUE;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off: 0xF063 still
      // compares as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        HideLassoBox();
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      break;
    case WM_CLOSE: HideLassoBox(); return TRUE;
    case WM_TIMER:
      if (ToolWindowRaiseTimer(dlg, wParam)) return TRUE;
      break;
    case WM_DESTROY:
      // The window still exists here, so its position can be read for the next LayOut.
      SaveToolWindowPos(IDD_LASSOBOX, dlg);
      if (g_modelessDialog == dlg) g_modelessDialog = nullptr;
      s_box = nullptr;
      break;
  }
  (void)lParam;
  return FALSE;
}

}  // namespace

// Creates the box without showing it, and returns the existing one on a second call. The rolled-up
// state is restored only after creation, because Caption needs s_box.
HWND CreateLassoBox() {
  if (s_box) return s_box;
  HWND dlg = CreateToolWindow(IDD_LASSOBOX, LassoBoxProc);
  if (!dlg) return nullptr;
  g_tools.lassoBox = dlg;
  if (g_LassoEditRolledUp == 1) SendMessageA(Caption(), TCM_ROLLUP, 0, 0);
  UpdateLassoBox(GetActiveImageRecord());
  return dlg;
}

void DestroyLassoBox() {
  if (!s_box) return;
  // Read before DestroyWindow, whose WM_DESTROY clears s_box and with it the way to the caption.
  g_LassoEditRolledUp = IsRolledUp(Caption()) ? 1 : 0;
  HWND dlg = s_box;
  g_tools.lassoBox = nullptr;
  DestroyWindow(dlg);
}

void HideLassoBox() {
  if (s_box) ShowWindow(s_box, SW_HIDE);
  CheckMenus(CMD_WindowShowLassoEdit, false);
  // With the flag at 0, ShowLassoBox leaves the box hidden until something sets it to 1 again.
  g_LassoEditVisible = 0;
}

void ShowLassoBox() {
  if (!s_box && !CreateLassoBox()) return;
  // Tested after creation, so a box the user has turned off still exists, hidden.
  if (g_LassoEditVisible != 1) return;
  ShowWindow(s_box, SW_SHOWNOACTIVATE);
  CheckMenus(CMD_WindowShowLassoEdit, true);
  KeepToolWindowAbove(s_box);
}

// Hides the box in any mode but 0 without touching g_LassoEditVisible, so a return to mode 0 shows
// it again if the user had it on.
void LassoBoxForMode(int drawMode) {
  if (drawMode) {
    if (s_box) ShowWindow(s_box, SW_HIDE);
    CheckMenus(CMD_WindowShowLassoEdit, false);
  } else {
    ShowLassoBox();
  }
}

void UpdateLassoBox(ImageRecord *record) {
  if (!s_box) return;
  const OptionBlock &o = ThreadOptions();
  const int tool = o.words[OB_TOOL], effect = o.words[OB_EFFECT];
  // The order matters: the record is tested before its mutex, and a busy image is not examined
  // further.
  bool on = record && !(record->Mutex && IsMutexBusy(record->Mutex)) && effect != SUBMODE_PASTEFRAME &&
            effect != SUBMODE_WARP && !GetFloatingState(record);
  if (on) {
    on = effect == SUBMODE_PASTEFRAME || tool == CMD_ToolsOval || tool == CMD_ToolsRect || tool == CMD_ToolsText ||
         tool == CMD_ToolsPick || tool == CMD_ToolsNodes || tool == CMD_ToolsDraw;
  }
  for (const auto &b : kButtons) {
    // With on false the predicate is not called, so a null or busy record never reaches it.
    const bool enabled = on && b.enabled(record);
    SendDlgItemMessageA(s_box, b.id, enabled ? BBM_ENABLE : BBM_DISABLE, 0, 0);
  }
}

int CmdShowLassoBox(CommandCall &c) {
  // Passes what is really on the screen, not the flag, which stays 1 while a draw mode hides the
  // box.
  return ToggleToolWindow(c, s_box && IsWindowVisible(s_box), &g_LassoEditVisible, ShowLassoBox, HideLassoBox);
}
