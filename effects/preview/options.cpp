// The modeless Preview Options dialog of an effect dialog's preview: its
// calculate mode, transparency, disabling, and whether the right button on
// the preview opens this dialog. One at a time; every change re-renders.
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"

namespace {

// Connects one set of controls to the preview of the effect dialog in s_effect. OpenPreviewOptions
// sets s_effect before it creates the window, because WM_INITDIALOG runs inside the creation call
// and looks up the preview through it. Later changes go out through the PreviewSet functions, and
// closing by any route ends in WM_DESTROY, which clears both window handles so that the dialog can
// be opened again.
const char *const kModes[9] = {"Normal",  "Add",      "Darker",          "Difference",     "Double Expose",
                               "Lighter", "Multiply", "Subtract Source", "Subtract Target"};

HWND s_window;   // the dialog, or null
HWND s_effect;   // the effect dialog it serves
// Setting a control's value can send its change notice before the call returns; the handlers skip
// it while this is true, or slider and number would keep setting each other.
bool s_setting;  // the dialog sets its own controls: no echo

// The caller names the controls to update and leaves out the one the user is working in, so that
// typed text is not rewritten under the caret.
void ShowTransparency(HWND dlg, int value, bool slider, bool edit) {
  s_setting = true;
  if (slider) {
    int32_t v = value;
    SendDlgItemMessageA(dlg, IDC_PREVIEW_SLIDER, NCM_SETVALUE, 4, (LPARAM)&v);
  }
  if (edit) SetDlgItemInt(dlg, IDC_PREVIEW_VALUE, (UINT)value, FALSE);
  s_setting = false;
}

INT_PTR CALLBACK PreviewOptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const PreviewInfo *p = DialogPreview(s_effect);
      const OptionBlock &o = ThreadOptions();
      HWND combo = GetDlgItem(dlg, IDC_PREVIEW_CALC);
      int current = 0;
      for (int i = 0; i < 9; i++) {
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)kModes[i]);
        // The mode is CalculateNormal plus the index in kModes, so index 2, Darker, is
        // CalculateNormal + 2. The order of the names must follow the mode values; a mode outside
        // the nine shows as Normal.
        if (o.words[OB_CALCMODE] == CalculateNormal + i) current = i;
      }
      SendMessageA(combo, CB_SETCURSEL, (WPARAM)current, 0);
      int32_t range[2] = {0, 255};
      SendDlgItemMessageA(dlg, IDC_PREVIEW_SLIDER, NCM_WHOLE, 4, (LPARAM)range);
      ShowTransparency(dlg, o.words[OB_TRANSPARENCY] & 255, true, true);
      CheckDlgButton(dlg, IDC_PREVIEW_DISABLE, p && (p->flags & PV_DISABLED) ? BST_CHECKED : BST_UNCHECKED);
      // The box is the inverse of the setting: checked stores 0, and a right click on the preview
      // then goes back to the whole chosen area instead of opening this dialog.
      CheckDlgButton(dlg, IDC_PREVIEW_MENUONLY, g_PopupPvoDlgOnRButn ? BST_UNCHECKED : BST_CHECKED);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDC_PREVIEW_CALC:
          if (code == CBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageA(dlg, IDC_PREVIEW_CALC, CB_GETCURSEL, 0, 0);
            if (at >= 0 && at < 9) PreviewSetCalcMode(s_effect, CalculateNormal + (int)at);
          }
          return TRUE;
        case IDC_PREVIEW_SLIDER:
          if (code == NCN_CHANGED && !s_setting) {
            const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, IDC_PREVIEW_SLIDER, NCM_GETVALUE, 4, 0);
            if (v) {
              ShowTransparency(dlg, *v, false, true);
              PreviewSetTransparency(s_effect, *v);
            }
          }
          return TRUE;
        case IDC_PREVIEW_VALUE:
          if (code == EN_CHANGE && !s_setting) {
            BOOL ok = FALSE;
            const UINT v = GetDlgItemInt(dlg, IDC_PREVIEW_VALUE, &ok, FALSE);
            // An empty or unreadable number leaves the transparency as it was, so the field can be
            // cleared while typing.
            if (ok) {
              // Typing 300 sets the slider and the preview to 255, while the field still reads
              // 300.
              const int clamped = v > 255 ? 255 : (int)v;
              ShowTransparency(dlg, clamped, true, false);
              PreviewSetTransparency(s_effect, clamped);
            }
          }
          return TRUE;
        case IDC_PREVIEW_DISABLE:
          if (code == BN_CLICKED)
            PreviewSetDisabled(s_effect, IsDlgButtonChecked(dlg, IDC_PREVIEW_DISABLE) == BST_CHECKED);
          return TRUE;
        case IDC_PREVIEW_MENUONLY:
          if (code == BN_CLICKED)
            g_PopupPvoDlgOnRButn = IsDlgButtonChecked(dlg, IDC_PREVIEW_MENUONLY) == BST_CHECKED ? 0 : 1;
          return TRUE;
        case IDOK:
        case IDCANCEL: ClosePreviewOptions(); return TRUE;
        case kHelpButton: ShowHelpContext(IDD_PREVIEWOPTIONS); return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      // The menu mark is removed while s_effect still names the dialog that carries it.
      if (s_effect) CheckMenuItem(GetSystemMenu(s_effect, FALSE), IDM_PREVIEWOPTIONS, MF_BYCOMMAND | MF_UNCHECKED);
      s_window = nullptr;
      s_effect = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace

HWND PreviewOptionsWindow() { return s_window; }

void OpenPreviewOptions(HWND dialog) {
  // While one is open a further call does nothing, even for another effect dialog.
  if (s_window || !DialogPreview(dialog)) return;
  s_effect = dialog;
  s_window = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_PREVIEWOPTIONS), dialog, PreviewOptionsProc, 0);
  if (!s_window) {
    s_effect = nullptr;
    return;
  }
  CheckMenuItem(GetSystemMenu(dialog, FALSE), IDM_PREVIEWOPTIONS, MF_BYCOMMAND | MF_CHECKED);
  // Beside the effect dialog, so that it leaves the preview in sight.
  RECT effect{}, own{};
  GetWindowRect(dialog, &effect);
  GetWindowRect(s_window, &own);
  const int w = own.right - own.left, h = own.bottom - own.top;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Tried to the right first, then to the left, then below. On a screen 1920 wide, with an effect
  // dialog from 1500 to 1800 and w 300, the right side would end at 2100, so x becomes 1200. Were
  // its left edge at 200, x would be -100, and the window goes below at x 200, moved up if it
  // would pass the bottom of the screen.
  int x = effect.right, y = effect.top;
  if (x + w > sw) x = effect.left - w;
  if (x < 0) x = effect.left, y = effect.bottom;
  if (y + h > sh) y = sh - h;
  SetWindowPos(s_window, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(s_window, SW_SHOW);
}

// A modeless dialog is ended with DestroyWindow, not EndDialog; s_window is null again on return,
// so a second call is harmless.
void ClosePreviewOptions() {
  if (s_window) DestroyWindow(s_window);
}
