// The Toolbox: the floating window of mode, tool, apply and mask buttons and
// the three colour wells; the one layout routine and the saved places of
// every tool window.
#include "panels/panels.h"
#include "panels/tools/toolboxcalc.h"
#include "panels/tools/toolwin.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "paint/paint.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <vector>

namespace {

enum {
  ID_CAPTION = 2199,
  ID_TRANSPARENCY = 2113,
  ID_CANVAS = 2114,
  ID_PRIMARY = 2115,
  ID_SECONDARY = 2116,
  ID_MASKUSE = 2128,
  ID_MASKBUILD = 2129,
  ID_MASKIN = 30904,
  ID_MASKOUT = 30905,
  ID_MASKERASE = 30908,
};
// Button and well sizes in pixels.
enum { kButton = 30, kButtonHigh = 28, kSmallButton = 20, kTextHigh = 18, kWellHigh = 18 };

HWND s_toolbox;
enum : UINT { kRefreshPosted = WM_APP + 2 };

void Press(HWND dlg, int id, bool pressed) {
  if (HWND b = GetDlgItem(dlg, id)) SendMessageA(b, pressed ? BBM_PRESS : BBM_RELEASE, 0, 0);
}

void SetEnabled(HWND dlg, int id, bool enabled) {
  if (HWND b = GetDlgItem(dlg, id)) SendMessageA(b, enabled ? BBM_ENABLE : BBM_DISABLE, 0, 0);
}

// Sizes every control from its kind, then lays the groups out below the
// caption bar; the box is the blocks plus 2 pixels.
void LayOut(HWND dlg) {
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  auto size = [&](int id, int w, int h) {
    if (HWND c = GetDlgItem(dlg, id)) SetWindowPos(c, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  for (int id : kToolboxModeIds) size(id, kButton, kButtonHigh);
  for (int id : kToolboxToolIds) size(id, kButton, kButtonHigh);
  for (int id : kToolboxApplyIds) size(id, kButton, kButtonHigh);
  const int width = 2 * kButton;
  size(ID_TRANSPARENCY, width, kTextHigh);
  size(ID_CANVAS, width, kWellHigh);
  size(ID_PRIMARY, kButton, kWellHigh);
  size(ID_SECONDARY, kButton, kWellHigh);
  size(ID_MASKUSE, kButton, kButtonHigh);
  size(ID_MASKBUILD, kButton, kButtonHigh);
  for (int id : {ID_MASKIN, ID_MASKOUT, ID_MASKERASE}) size(id, kSmallButton, kButtonHigh);
  int y = caption, w = 0, h = 0;
  const struct {
    int first, last, perRow, rows;
  } blocks[] = {
      {6015, 2109, 2, 7},
      {ID_TRANSPARENCY, ID_TRANSPARENCY, 1, 1},
      {2110, 2123, 2, 3},
      {ID_CANVAS, ID_CANVAS, 1, 1},
      {ID_PRIMARY, ID_SECONDARY, 2, 1},
      {ID_MASKUSE, ID_MASKBUILD, 2, 1},
      {ID_MASKIN, ID_MASKERASE, 3, 1},
  };
  int widest = 0;
  for (const auto &b : blocks) {
    LayoutToolboxButtons(dlg, b.first, b.last, 0, y, b.perRow, b.rows, &w, &h);
    y += h;
    widest = std::max(widest, w);
  }
  if (HWND bar = GetDlgItem(dlg, ID_CAPTION)) MoveWindow(bar, 0, 0, widest, caption, FALSE);
  RECT r = {0, 0, widest + 2, y + 2};
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrA(dlg, GWL_STYLE), FALSE, (DWORD)GetWindowLongPtrA(dlg, GWL_EXSTYLE));
  SetWindowPos(dlg, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Below the frame's top-left corner, or where it was last.
void Place(HWND dlg) {
  RECT frame = {0, 0, 0, 0}, client = {0, 0, 0, 0};
  if (g_frame) GetWindowRect(g_frame, &frame), GetClientRect(g_frame, &client);
  int x = frame.left + 15, y = frame.bottom - client.bottom + 35;
  GetToolWindowPos(IDD_TOOLBOX, &x, &y);
  SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND Caption() { return s_toolbox ? GetDlgItem(s_toolbox, ID_CAPTION) : nullptr; }

bool RolledUp() { return IsRolledUp(Caption()); }

// A button's command goes to the frame as its menu item would; the buttons
// then show what the dispatcher made of it.
void Refresh() {
  UpdateToolboxButtons(GetActiveImageRecord());
  UpdateToolboxMaskButtons(GetActiveImageRecord());
}

void Forward(int id) {
  if (g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)id, 0);
  Refresh();
  // Once more when what the command posted has run.
  if (s_toolbox) PostMessageA(s_toolbox, kRefreshPosted, 0, 0);
}

INT_PTR CALLBACK ToolboxProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      s_toolbox = dlg;
      SetWindowTextA(dlg, "Tools");  // the title, for the task list; the caption bar shows it
      LayOut(dlg);
      Place(dlg);
      Press(dlg, 6015, true);
      Press(dlg, ThreadOptions().words[OB_TOOL], true);
      Press(dlg, 2110, true);
      UpdateToolboxColorWells();
      return FALSE;
    case WM_MOUSEACTIVATE: SetWindowLongPtrA(dlg, DWLP_MSGRESULT, MA_NOACTIVATE); return TRUE;
    case WM_ACTIVATE: TrackModelessDialog(dlg, wParam); break;
    case kRefreshPosted: Refresh(); return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == ID_ROLLMENU && !lParam) {
        ToggleRollUp(Caption());
        return TRUE;
      }
      if (!lParam || id == ID_CAPTION) return TRUE;
      if (id == ID_CANVAS || id == ID_PRIMARY || id == ID_SECONDARY) {
        if (code == PBN_PRESS) Forward(id);
        return TRUE;
      }
      if (code == BBN_CLICK) Forward(id);
      if (code == BBN_SECOND) ToolboxButtonSecondary(id);
      return TRUE;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        HideToolbox();
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      break;
    case WM_CLOSE: HideToolbox(); return TRUE;
    case WM_TIMER:
      if (ToolWindowRaiseTimer(dlg, wParam)) return TRUE;
      break;
    case WM_DESTROY:
      SaveToolWindowPos(IDD_TOOLBOX, dlg);
      if (g_modelessDialog == dlg) g_modelessDialog = nullptr;
      s_toolbox = nullptr;
      break;
  }
  return FALSE;
}

HWND CreateToolbox() {
  if (s_toolbox) return s_toolbox;
  HWND dlg = CreateToolWindow(IDD_TOOLBOX, ToolboxProc);
  if (!dlg) return nullptr;
  g_tools.toolbox = dlg;
  if (g_ToolboxRolledUp == 1) {
    if (HWND bar = Caption()) SendMessageA(bar, TCM_ROLLUP, 0, 0);
  }
  UpdateToolboxButtons(GetActiveImageRecord());
  UpdateToolboxMaskButtons(GetActiveImageRecord());
  return dlg;
}

// A swatch as a well shows it: in the active image's colour model (or the
// options' without one); the primary and secondary wells framed.
void FillWell(HWND dlg, int id, const ColorSwatch &swatch, bool cmyk) {
  if (HWND well = GetDlgItem(dlg, id)) FillColorSwatchWindow(well, &swatch, (id == ID_CANVAS ? 0 : 1) | (cmyk ? 8 : 4));
}

}  // namespace

// ---- What every tool window of this subsystem shares.

namespace {
constexpr char kToolWindowClass[] = "Toolbox Class";  // the templates' class
enum : UINT { kRaiseTimer = 3, kRaiseMs = 300, kRaises = 4 };
}  // namespace

HWND CreateToolWindow(int dialogId, DLGPROC proc, HWND owner, LPARAM param) {
  // A class of its own: a tool window is no dialog box to wait for or answer.
  WNDCLASSA wc = {};
  if (!GetClassInfoA(g_instance, kToolWindowClass, &wc)) {
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = kToolWindowClass;
    if (!RegisterClassA(&wc)) return nullptr;
  }
  return CreateDialogParamA(g_instance, MAKEINTRESOURCEA(dialogId), owner ? owner : g_frame, proc, param);
}

// The frame, owned by which the tool windows float, may come over them when
// the program activates it under wine: a shown window goes back on top now
// and a few times more while the activation settles.
static void ShowOnTop(HWND w) {
  const HWND active = GetActiveWindow();
  const UINT keep = active && active != g_frame && active != w ? SWP_NOZORDER : 0;
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | keep);
}

void KeepToolWindowAbove(HWND w) {
  if (!w || !IsWindowVisible(w)) return;
  ShowOnTop(w);
  SetWindowLongPtrA(w, GWLP_USERDATA, kRaises);
  SetTimer(w, kRaiseTimer, kRaiseMs, nullptr);
}

bool ToolWindowRaiseTimer(HWND w, WPARAM timer) {
  if (timer != kRaiseTimer) return false;
  const LONG_PTR left = GetWindowLongPtrA(w, GWLP_USERDATA) - 1;
  SetWindowLongPtrA(w, GWLP_USERDATA, left);
  if (left <= 0) KillTimer(w, kRaiseTimer);
  if (IsWindowVisible(w)) ShowOnTop(w);
  return true;
}

void CheckMenus(int command, bool checked) {
  const UINT state = MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED);
  for (HMENU menu : {g_mainMenu, g_drawMenu})
    if (menu) CheckMenuItem(menu, (UINT)command, state);
}

bool IsRolledUp(HWND captionBar) { return captionBar && SendMessageA(captionBar, TCM_ISROLLEDUP, 0, 0); }

void ToggleRollUp(HWND captionBar) {
  if (captionBar) SendMessageA(captionBar, IsRolledUp(captionBar) ? TCM_ROLLDOWN : TCM_ROLLUP, 0, 0);
}

void ShowRollMenuItem(HMENU menu, HWND captionBar) {
  if (menu && GetMenuState(menu, ID_ROLLMENU, MF_BYCOMMAND) != (UINT)-1)
    ModifyMenuA(menu, ID_ROLLMENU, MF_BYCOMMAND | MF_STRING, ID_ROLLMENU,
                IsRolledUp(captionBar) ? "Roll &Down" : "Roll &Up");
}

void LayoutToolboxButtons(HWND window, int first, int last, int x, int y, int perRow, int rows, int *width,
                          int *height) {
  if (width) *width = 0;
  if (height) *height = 0;
  HWND c = window ? GetDlgItem(window, first) : nullptr;
  std::vector<HWND> controls;
  std::vector<int> widths, heights;
  for (; c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    controls.push_back(c);
    widths.push_back(r.right - r.left);
    heights.push_back(r.bottom - r.top);
    if (GetDlgCtrlID(c) == last) break;
  }
  if (controls.empty()) return;
  std::vector<int> at(2 * controls.size());
  const int placed =
      GridLayout(widths.data(), heights.data(), (int)controls.size(), x, y, perRow, rows, at.data(), width, height);
  for (int i = 0; i < placed; i++)
    SetWindowPos(controls[i], nullptr, at[2 * i], at[2 * i + 1], 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The saved place of each tool window, by its dialog id.
static int32_t *ToolWindowPosition(int dialogId) {
  switch (dialogId) {
    case IDD_TOOLBOX: return g_ToolboxPosition;
    case IDD_LASSOBOX: return g_LassoEditPosition;
    case 2700: return g_BrushToolboxPosition;
    case IDD_DENSITOMETER: return g_DensitometerPosition;
    case 6513: return g_TaskManagerPosition;
    case IDD_LAYERS: return g_LayersToolboxPosition;
    default: return nullptr;
  }
}

void GetToolWindowPos(int dialogId, int *x, int *y) {
  const int32_t *saved = ToolWindowPosition(dialogId);
  if (!saved || !x || !y) return;
  ApplySavedToolPos(saved[0], saved[1], GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                    GetSystemMetrics(SM_CYCAPTION), x, y);
}

void SaveToolWindowPos(int dialogId, HWND window) {
  int32_t *saved = ToolWindowPosition(dialogId);
  RECT r;
  if (!saved || !window || !GetWindowRect(window, &r)) return;
  saved[0] = r.left, saved[1] = r.top;
}

SIZE LayOutButtonBlock(HWND window, int captionId, int first, int last, int perRow, int rows, int extraHigh,
                       SIZE *outer) {
  enum { kButton = 30, kButtonHigh = 28 };
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  for (int id = first; id <= last; id++)
    if (HWND c = GetDlgItem(window, id))
      SetWindowPos(c, nullptr, 0, 0, kButton, kButtonHigh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  int width = 0, height = 0;
  LayoutToolboxButtons(window, first, last, 0, caption, perRow, rows, &width, &height);
  if (HWND bar = GetDlgItem(window, captionId)) MoveWindow(bar, 0, 0, width, caption, FALSE);
  RECT r = {0, 0, width + 2, caption + height + extraHigh + 2};
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrA(window, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongPtrA(window, GWL_EXSTYLE));
  if (outer) *outer = SIZE{r.right - r.left, r.bottom - r.top};
  return SIZE{width, height};
}

// The frame's tool windows of the user-interface thread (the task manager
// has a thread of its own).
static std::array<HWND, 5> OwnTools() {
  return {g_tools.toolbox, g_tools.lassoBox, g_tools.brushToolbox, g_tools.layersPalette, g_tools.nodeBox};
}

// Whether a shown window owned by the frame stands below it.
static bool BelowFrame(HWND w) {
  if (!w || !g_frame || !IsWindowVisible(w)) return false;
  for (HWND above = GetWindow(g_frame, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    if (above == w) return false;
  return true;
}

// Whether the user is in the middle of something that a restacking would
// break: a menu open or about to open (Alt held), a move or size, a drag.
static bool UserBusy() {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  const DWORD busy = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE | GUI_INMOVESIZE;
  if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & busy)) return true;
  return GetCapture() || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_LBUTTON) < 0;
}

void KeepToolWindowsAboveFrame() {
  // Only while the frame is the window in front: a dialog or another
  // program in front has its own say, and the task manager (a thread of its
  // own) is raised with the others but not watched.
  if (GetForegroundWindow() != g_frame || UserBusy()) return;
  const std::array<HWND, 5> own = OwnTools();
  if (std::any_of(own.begin(), own.end(), BelowFrame)) RaiseToolWindows();
}

void RaiseToolWindows() {
  for (HWND w : OwnTools()) KeepToolWindowAbove(w);
  // The task manager runs on a thread of its own: asked, not waited for.
  HWND tasks = g_tools.taskManager;
  if (tasks && IsWindowVisible(tasks))
    SetWindowPos(tasks, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

void ShowToolbox() {
  if (!s_toolbox && !CreateToolbox()) return;
  if (g_ToolboxVisible != 1) return;
  ShowWindow(s_toolbox, SW_SHOWNOACTIVATE);
  CheckMenus(CMD_WindowShowToolbox, true);
  KeepToolWindowAbove(s_toolbox);
}

void HideToolbox() {
  if (s_toolbox) ShowWindow(s_toolbox, SW_HIDE);
  CheckMenus(CMD_WindowShowToolbox, false);
  g_ToolboxVisible = 0;
}

void DestroyToolbox() {
  if (!s_toolbox) return;
  g_ToolboxRolledUp = RolledUp() ? 1 : 0;
  HWND dlg = s_toolbox;
  g_tools.toolbox = nullptr;
  DestroyWindow(dlg);
}

void UpdateToolboxButtons(ImageRecord *record) {
  if (!s_toolbox) return;
  const OptionBlock &o = ThreadOptions();
  char text[16];
  snprintf(text, sizeof text, "%d", (int)o.words[OB_TRANSPARENCY]);
  SendDlgItemMessageA(s_toolbox, ID_TRANSPARENCY, BBM_SETTEXT, 0, (LPARAM)text);
  ToolboxState s = {};
  s.image = record != nullptr;
  s.busy = record && record->Mutex && IsMutexBusy(record->Mutex);
  s.drawMode = InDrawMode(record);
  s.tool = o.words[OB_TOOL];
  s.subMode = o.words[OB_SUBMODE];
  s.floating = record ? GetFloatingState(record) : 0;
  bool enabled[TOOLBOX_STATE_ROWS];
  ToolboxEnabledStates(s, enabled);
  for (int i = 0; i < TOOLBOX_STATE_ROWS; i++) SetEnabled(s_toolbox, kToolboxStateIds[i], enabled[i]);
  for (int id : kToolboxModeIds) Press(s_toolbox, id, id == (s.drawMode ? 6014 : 6015));
  for (int id : kToolboxToolIds) Press(s_toolbox, id, id == s.tool);
  const int apply = s.drawMode ? o.words[OB_OBJFILLKIND] : o.words[OB_APPLYMODE];
  for (int id : kToolboxApplyIds) Press(s_toolbox, id, id == apply);
}

void UpdateToolboxMaskButtons(ImageRecord *record) {
  if (!s_toolbox) return;
  const bool busy = record && record->Mutex && IsMutexBusy(record->Mutex);
  const bool off = !record || busy;
  const bool magic = ThreadOptions().words[OB_TOOL] == CMD_ToolsMagic;
  const bool maskOff = !record || record->MaskMode == MASK_OFF;
  SetEnabled(s_toolbox, ID_MASKUSE, !off && !magic);
  SetEnabled(s_toolbox, ID_MASKBUILD, !off && !magic);
  SetEnabled(s_toolbox, ID_MASKIN, !off && !magic && !maskOff);
  SetEnabled(s_toolbox, ID_MASKOUT, !off && !magic && !maskOff);
  SetEnabled(s_toolbox, ID_MASKERASE, !off);
  const bool pressable = !off && !magic;
  Press(s_toolbox, ID_MASKUSE, pressable && record->MaskMode == MASK_USE);
  Press(s_toolbox, ID_MASKBUILD, pressable && record->MaskMode == MASK_BUILD);
  const bool outside = pressable && !maskOff && record->MaskPlace == MASK_OUTSIDE;
  Press(s_toolbox, ID_MASKOUT, outside);
  Press(s_toolbox, ID_MASKIN, pressable && !maskOff && !outside);
}

namespace {

struct WellColours {
  ColorSwatch primary, secondary, canvas;
};

void DrawWells(void *record) {
  WellColours *w = (WellColours *)record;
  if (s_toolbox) {
    // The active image asked once for the three.
    const bool cmyk = SwatchColorModel(GetActiveImageRecord()) == COLORMODEL_CMYK;
    FillWell(s_toolbox, ID_PRIMARY, w->primary, cmyk);
    FillWell(s_toolbox, ID_SECONDARY, w->secondary, cmyk);
    FillWell(s_toolbox, ID_CANVAS, w->canvas, cmyk);
  }
  delete w;
}

}  // namespace

void UpdateToolboxColorWells() {
  if (!s_toolbox) return;
  // The calling thread's colours (a queue's own), drawn on the toolbox's
  // thread: drawn from a queue's thread, each well waited for it.
  const OptionBlock &o = ThreadOptions();
  WellColours *w = new (std::nothrow) WellColours{o.primary, o.secondary, o.canvas};
  if (w) RunOnFrameThread(DrawWells, w);
}

void ToolboxButtonSecondary(int button) {
  if (!g_frame) return;
  int command = 0;
  switch (button) {
    case CMD_ToolsMover: command = CMD_ViewPage; break;
    case CMD_ToolsZoom: command = CMD_View1to1; break;
    case CMD_ToolsText: command = CMD_TextOptions; break;
    case CMD_ApplyColor: command = CMD_ColorPrimary; break;
    case CMD_ApplyRamps: command = CMD_RampColors; break;
    case CMD_ApplyBitmap: command = CMD_ApplyBitmapMenu; break;
    case ID_MASKUSE:
    case ID_MASKBUILD:
    case ID_MASKIN:
    case ID_MASKOUT:
    case ID_MASKERASE: command = CMD_ImageAlphaMask; break;
    case CMD_ToolsOval:
    case CMD_ToolsRect:
    case CMD_ToolsPick:
    case CMD_ToolsNodes:
    case CMD_ToolsDraw:
      if (InDrawMode(GetActiveImageRecord())) return;
      if (g_tools.lassoBox && IsWindowVisible(g_tools.lassoBox)) SendMessageA(g_frame, WM_COMMAND, CMD_LassoOptions, 0);
      g_LassoEditVisible = 1;
      ShowLassoBox();
      return;
    case CMD_ToolsFills:
      // Not over a floating paste, whose tool the fills are.
      if (!GetFloatingState(GetActiveImageRecord())) ShowFillsPanel(s_toolbox, button);
      return;
    case CMD_ToolsMagic: ShowMagicPanel(s_toolbox, button); return;
    case CMD_ToolsBrush: ShowBrushPanel(s_toolbox, button); return;
    default: return;
  }
  SendMessageA(g_frame, WM_COMMAND, (WPARAM)command, 0);
}

int CmdShowToolbox(CommandCall &c) {
  return ToggleToolWindow(c, s_toolbox && IsWindowVisible(s_toolbox), &g_ToolboxVisible, ShowToolbox, HideToolbox);
}
