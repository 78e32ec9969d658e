// The Toolbox's flyout panels: small windows that open beside a toolbox
// button to set its tool's mode and value. The frame waits disabled while one
// is open; what changed reaches the frame as commands when the panel closes,
// so that the frame records the change once, not at every step.
#include "panels/panels.h"
#include "panels/tools/toolwin.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "paint/paint.h"
#include "platform/zaraz/numericvalue.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <iterator>

namespace {

// What a panel sets, as it was when the panel opened.
struct PanelValues {
  int mode;   // the pressed mode button, 0 without modes
  int value;  // the spin's or slider's
  int check;  // the check box's
};

struct PanelKind {
  int dialog;
  HWND ToolWindows::*window;
  int modes[6];   // mode buttons, 0-ended
  int valueMode;  // the mode that uses the value (its spin is off otherwise, and choosing it
                  // keeps the panel open for the value); 0: always on
  int valueId;    // spin or slider
  int editId;     // the slider's typed value, 0 for a spin
  int valueMin, valueMax;
  int valueCommand;  // sent when the value changed
  int checkId;
  int checkCommand;  // sent when the check box changed, 0: none
  PanelValues (*read)();
  void (*storeValue)(int value);
  void (*storeCheck)(int check);
};

PanelValues ReadBrushes() { return {CurrentBrushCommand(), g_DodgeLimit, g_ApplyBrushOneTime}; }
PanelValues ReadFills() { return {CurrentFillKind(), g_SmartLimit, 0}; }
PanelValues ReadMagic() { return {0, g_SmartLimit, g_AntiAliasMagicTool}; }
PanelValues ReadTransparency() { return {0, ThreadOptions().words[OB_TRANSPARENCY], 0}; }
PanelValues ReadSoftness() { return {0, ThreadOptions().words[OB_OBJSOFTNESS], 0}; }
void StoreDodge(int v) { g_DodgeLimit = v; }
void StoreOneTime(int v) { g_ApplyBrushOneTime = v; }
void StoreLimit(int v) { g_SmartLimit = v; }
void StoreAntiAlias(int v) { g_AntiAliasMagicTool = v; }
void StoreTransparency(int v) { ThreadOptions().words[OB_TRANSPARENCY] = v; }
void StoreSoftness(int v) { ThreadOptions().words[OB_OBJSOFTNESS] = v; }

enum { P_BRUSH, P_FILLS, P_MAGIC, P_TRANS, P_SOFT, PANEL_KINDS };
const PanelKind kPanels[PANEL_KINDS] = {
    {IDD_BRUSHPANEL,
     &ToolWindows::brushPanel,
     {CMD_BrushPaint, CMD_BrushClone, CMD_BrushGet, CMD_BrushPull, CMD_BrushSmudge, CMD_BrushDodge},
     CMD_BrushDodge,
     CMD_BrushDodgeLevel,
     0,
     -255,
     255,
     CMD_BrushDodgeLevel,
     CMD_BrushApply1X,
     CMD_BrushApply1X,
     ReadBrushes,
     StoreDodge,
     StoreOneTime},
    {IDD_FILLSPANEL,
     &ToolWindows::fillsPanel,
     {CMD_FillsSeed, CMD_FillsBorder, CMD_FillsSmart},
     CMD_FillsSmart,
     CMD_FillsLimit,
     0,
     0,
     255,
     CMD_FillsLimit,
     0,
     0,
     ReadFills,
     StoreLimit,
     nullptr},
    {IDD_MAGICPANEL,
     &ToolWindows::magicPanel,
     {},
     0,
     CMD_FillsLimit,
     0,
     0,
     255,
     CMD_FillsLimit,
     IDC_MAGIC_ANTIALIAS,
     0,
     ReadMagic,
     StoreLimit,
     StoreAntiAlias},
    {IDD_TRANSPANEL,
     &ToolWindows::transparencyPanel,
     {},
     0,
     CMD_ApplyTransparency,
     IDC_TRANS_EDIT,
     0,
     255,
     CMD_ApplyTransparency,
     0,
     0,
     ReadTransparency,
     StoreTransparency,
     nullptr},
    {IDD_SOFTPANEL,
     &ToolWindows::softnessPanel,
     {},
     0,
     CMD_ApplySoftness,
     IDC_SOFT_EDIT,
     0,
     127,
     CMD_ApplySoftness,
     0,
     0,
     ReadSoftness,
     StoreSoftness,
     nullptr},
};

// The state of a panel window, kept in its user data.
struct PanelState {
  const PanelKind *kind;
  int button;  // the toolbox button that opened it
  PanelValues opened, now;
  bool loading;  // values being put into the controls: their notices are not the user's
  HFONT spinFont;
};

PanelState s_states[PANEL_KINDS];
HHOOK s_dismissHook;

PanelState *StateOf(HWND panel) { return (PanelState *)GetWindowLongPtrA(panel, GWLP_USERDATA); }

bool IsMode(const PanelKind &k, int id) {
  for (int m : k.modes)
    if (m && m == id) return true;
  return false;
}

// One row: the controls in child order side by side, centred on the row's
// height; a spin is 24 pixels high as the mode buttons beside it expect.
enum { kButton = 30, kButtonHigh = 28, kCloseWide = 16, kGap = 4, kSpinHigh = 24 };
void LayOut(HWND panel) {
  int x = kGap, height = kButtonHigh;
  struct Placed {
    HWND w;
    int x, cx, cy;
  };
  std::vector<Placed> row;
  for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    int cx = r.right - r.left, cy = r.bottom - r.top;
    const int id = GetDlgCtrlID(c);
    char cls[32] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (!lstrcmpiA(cls, CC_BITMAPBUTTON)) cx = id == IDC_PANEL_CLOSE ? kCloseWide : kButton, cy = kButtonHigh;
    if (!lstrcmpiA(cls, CC_SPINBUTTON)) cy = kSpinHigh;
    row.push_back({c, x, cx, cy});
    x += cx + kGap;
  }
  for (const Placed &p : row)
    SetWindowPos(p.w, nullptr, p.x, (height - p.cy) / 2 + 2, p.cx, p.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r = {0, 0, x, height + 4};
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrA(panel, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongPtrA(panel, GWL_EXSTYLE));
  SetWindowPos(panel, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Right of the Toolbox level with the top of its button, or left of the
// Toolbox when the screen ends first.
void Place(HWND panel, HWND toolbox, int button) {
  RECT p, box = {0, 0, 0, 0}, b = {0, 0, 0, 0};
  GetWindowRect(panel, &p);
  if (toolbox) GetWindowRect(toolbox, &box);
  HWND at = toolbox ? GetDlgItem(toolbox, button) : nullptr;
  if (at)
    GetWindowRect(at, &b);
  else
    b = box;
  const int w = p.right - p.left;
  int x = box.right;
  if (x + w > GetSystemMetrics(SM_CXSCREEN)) x = box.left - w;
  SetWindowPos(panel, HWND_TOP, x, b.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// A spin's field in a smaller version of the dialog's font, to fit beside
// the mode buttons.
void SetSpinFont(HWND panel, PanelState &s) {
  HWND spin = GetDlgItem(panel, s.kind->valueId);
  HFONT font = (HFONT)SendMessageA(panel, WM_GETFONT, 0, 0);
  LOGFONTA lf;
  char cls[32] = "";
  if (spin) GetClassNameA(spin, cls, sizeof cls);
  if (!font || lstrcmpiA(cls, CC_SPINBUTTON) || !GetObjectA(font, sizeof lf, &lf)) return;
  lf.lfHeight = lf.lfHeight * 4 / 5;
  s.spinFont = CreateFontIndirectA(&lf);
  if (s.spinFont) SendMessageA(spin, WM_SETFONT, (WPARAM)s.spinFont, FALSE);
}

void PressMode(HWND panel, const PanelKind &k, int mode) {
  for (int m : k.modes)
    if (m)
      if (HWND b = GetDlgItem(panel, m)) SendMessageA(b, m == mode ? BBM_PRESS : BBM_RELEASE, 0, 0);
  if (k.valueMode) EnableWindow(GetDlgItem(panel, k.valueId), mode == k.valueMode);
}

void Load(HWND panel, PanelState &s) {
  const PanelKind &k = *s.kind;
  s.loading = true;
  s.opened = s.now = k.read();
  PressMode(panel, k, s.now.mode);
  SetWholeSpin(panel, k.valueId, k.valueMin, k.valueMax, s.now.value);
  if (k.editId) SetDlgItemInt(panel, k.editId, (UINT)s.now.value, FALSE);
  if (k.checkId) CheckDlgButton(panel, k.checkId, s.now.check ? BST_CHECKED : BST_UNCHECKED);
  s.loading = false;
}

void Send(int command) {
  if (g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)command, 0);
}

// What changed since the panel opened goes to the frame, which stores and
// records it: the new mode first, then the value.
void SendChanges(const PanelState &s) {
  const PanelKind &k = *s.kind;
  if (s.now.mode != s.opened.mode && s.now.mode) Send(s.now.mode);
  if (s.now.value != s.opened.value) Send(k.valueCommand);
  if (k.checkCommand && s.now.check != s.opened.check) Send(k.checkCommand);
}

void ChooseMode(HWND panel, PanelState &s, int mode) {
  const PanelKind &k = *s.kind;
  const int before = s.now.mode;
  // The brush mode already current asks for the Brushes toolbox as well.
  if (k.dialog == IDD_BRUSHPANEL && mode == before) {
    g_BrushToolboxVisible = 1;
    ShowBrushToolbox();
  }
  s.now.mode = mode;
  PressMode(panel, k, mode);
  HWND value = GetDlgItem(panel, k.valueId);
  SetFocus(mode == k.valueMode && value ? value : GetDlgItem(panel, IDC_PANEL_CLOSE));
  // A mode with a value just chosen in place of another stays open for it.
  if (!(mode == k.valueMode && before != mode)) HidePanel(panel);
}

void ValueTyped(HWND panel, PanelState &s) {
  const PanelKind &k = *s.kind;
  BOOL ok = FALSE;
  const int typed = (int)GetDlgItemInt(panel, k.editId, &ok, FALSE);
  if (!ok) return;
  s.now.value = std::clamp(typed, k.valueMin, k.valueMax);
  k.storeValue(s.now.value);
  SetSpinValue(panel, k.valueId, (int32_t)s.now.value);
}

void ValueMoved(HWND panel, PanelState &s) {
  const PanelKind &k = *s.kind;
  s.now.value = SpinWhole(panel, k.valueId);
  k.storeValue(s.now.value);
  if (k.editId) {
    s.loading = true;
    SetDlgItemInt(panel, k.editId, (UINT)s.now.value, FALSE);
    s.loading = false;
  }
}

void OnCommand(HWND panel, PanelState &s, int id, int code) {
  const PanelKind &k = *s.kind;
  if (s.loading) return;
  if (IsMode(k, id)) {
    if (code == BBN_CLICK) ChooseMode(panel, s, id);
    return;
  }
  if (id == k.valueId) {
    if (code == NCN_CHANGED) ValueMoved(panel, s);
    return;
  }
  if (k.editId && id == k.editId) {
    if (code == EN_CHANGE) ValueTyped(panel, s);
    return;
  }
  if (k.checkId && id == k.checkId) {
    s.now.check = IsDlgButtonChecked(panel, id) == BST_CHECKED;
    k.storeCheck(s.now.check);
    return;
  }
  if (id == IDC_PANEL_CLOSE) {
    if (code == BBN_CLICK) HidePanel(panel);
    return;
  }
  // Any other button closes the panel and goes to the frame as its command
  // (the magic wand's grow and shrink, the softness panel's shadows).
  if (code != BBN_CLICK) return;
  HidePanel(panel);
  Send(id);
}

void OnShow(HWND panel, PanelState &s, bool shown) {
  if (shown) {
    EnableToolWindows(0);
    EnableFrameWindow(0);
    Load(panel, s);
    return;
  }
  SendChanges(s);
  s.opened = s.now;
  EnableToolWindows(1);
  EnableFrameWindow(1);
}

INT_PTR CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  PanelState *s = StateOf(panel);
  switch (message) {
    case WM_INITDIALOG: {
      s = (PanelState *)lParam;
      SetWindowLongPtrA(panel, GWLP_USERDATA, (LONG_PTR)s);
      SetSpinFont(panel, *s);
      LayOut(panel);
      return FALSE;
    }
    case WM_SHOWWINDOW:
      if (s && !lParam) OnShow(panel, *s, wParam != 0);
      break;
    case WM_ACTIVATE:
      TrackModelessDialog(panel, wParam);
      SetPopupDismissHook(LOWORD(wParam) == WA_INACTIVE ? 1 : 0);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: HidePanel(panel); return TRUE;
    case WM_COMMAND:
      if (s) OnCommand(panel, *s, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        HidePanel(panel);
        return TRUE;
      }
      break;
    case WM_CLOSE: HidePanel(panel); return TRUE;
    case WM_DESTROY:
      if (g_modelessDialog == panel) g_modelessDialog = nullptr;
      if (s) {
        if (IsWindowVisible(panel)) OnShow(panel, *s, false);
        g_tools.*(s->kind->window) = nullptr;
        if (s->spinFont) DeleteObject(s->spinFont);
        s->spinFont = nullptr;
      }
      break;
  }
  return FALSE;
}

// A press on any other window's frame or caption closes the open panel, and
// the press itself is swallowed.
LRESULT CALLBACK PopupDismissHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && (wParam == WM_NCLBUTTONDOWN || wParam == WM_NCRBUTTONDOWN || wParam == WM_NCMBUTTONDOWN)) {
    const MOUSEHOOKSTRUCT *m = (const MOUSEHOOKSTRUCT *)lParam;
    HWND panel = g_modelessDialog;
    if (panel && m->hwnd != panel && !IsChild(panel, m->hwnd)) {
      SetPopupDismissHook(1);
      SendMessageA(panel, WM_LBUTTONDOWN, 0, 0);
      return 1;
    }
  }
  return CallNextHookEx(s_dismissHook, code, wParam, lParam);
}

void CreatePanel(int index, HWND toolbox, int button) {
  const PanelKind &k = kPanels[index];
  HWND &w = g_tools.*(k.window);
  if (w) return;
  PanelState &s = s_states[index];
  s = PanelState{&k, button, {}, {}, false, nullptr};
  w = CreateToolWindow(k.dialog, PanelProc, toolbox, (LPARAM)&s);
}

void DestroyPanel(int index) {
  HWND w = g_tools.*(kPanels[index].window);
  if (w) DestroyWindow(w);
}

void ShowPanel(int index, HWND toolbox, int button) {
  CreatePanel(index, toolbox ? toolbox : g_tools.toolbox, button);
  HWND w = g_tools.*(kPanels[index].window);
  if (!w || IsWindowVisible(w)) return;
  s_states[index].button = button;
  Place(w, g_tools.toolbox, button);
  ShowWindow(w, SW_SHOW);
  SetForegroundWindow(w);
}

}  // namespace

void CreateBrushPanel(HWND toolbox, int button) { CreatePanel(P_BRUSH, toolbox, button); }
void CreateFillsPanel(HWND toolbox, int button) { CreatePanel(P_FILLS, toolbox, button); }
void CreateMagicPanel(HWND toolbox, int button) { CreatePanel(P_MAGIC, toolbox, button); }
void CreateTransparencyPanel(HWND toolbox, int button) { CreatePanel(P_TRANS, toolbox, button); }
void CreateSoftnessPanel(HWND toolbox, int button) { CreatePanel(P_SOFT, toolbox, button); }
void DestroyBrushPanel() { DestroyPanel(P_BRUSH); }
void DestroyFillsPanel() { DestroyPanel(P_FILLS); }
void DestroyMagicPanel() { DestroyPanel(P_MAGIC); }
void DestroyTransparencyPanel() { DestroyPanel(P_TRANS); }
void DestroySoftnessPanel() { DestroyPanel(P_SOFT); }
void ShowBrushPanel(HWND toolbox, int button) { ShowPanel(P_BRUSH, toolbox, button); }
void ShowFillsPanel(HWND toolbox, int button) { ShowPanel(P_FILLS, toolbox, button); }
void ShowMagicPanel(HWND toolbox, int button) { ShowPanel(P_MAGIC, toolbox, button); }
void ShowTransparencyPanel(HWND toolbox, int command) { ShowPanel(P_TRANS, toolbox, command); }
void ShowSoftnessPanel(HWND toolbox, int command) { ShowPanel(P_SOFT, toolbox, command); }

void HidePanel(HWND panel) {
  if (!panel || !IsWindowVisible(panel)) return;
  ShowWindow(panel, SW_HIDE);
  HWND child = GetActiveImageWindow();
  HWND back = child ? child : g_frame;
  if (back) {
    SetActiveWindow(g_frame);
    SetFocus(back);
  }
  RaiseToolWindows();
}

void SetPopupDismissHook(int remove) {
  if (s_dismissHook) UnhookWindowsHookEx(s_dismissHook);
  s_dismissHook = nullptr;
  if (!remove) s_dismissHook = SetWindowsHookExA(WH_MOUSE, PopupDismissHook, nullptr, GetCurrentThreadId());
}

int CmdToolsTransparency(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  ShowTransparencyPanel(g_tools.toolbox, c.command);
  return 0;
}
