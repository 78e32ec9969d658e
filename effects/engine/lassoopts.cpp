// Lasso Options (Lasso > Options): where lasso fills act, anti-aliased edges
// and the lasso's softness, kept in the settings; its buttons load, merge
// and save lassos through the image window's commands.
#include "effects/effects.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/cmdstate.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"

namespace {

// Values make a round trip here: the command copies three settings into a LassoOptions, the dialog
// works on its own copy, and each level passes the result back only after OK, so a cancelled
// dialog changes no setting. The file buttons stand apart from this, since they dispatch their
// command at once through the pane while the dialog stays open. Without a pane they are all
// disabled, and the options can still be edited.
const int kFileButtons[] = {IDC_LASSO_LOAD, IDC_LASSO_MERGE, IDC_LASSO_SAVE, IDC_LASSO_SAVESELECTED};

struct LassoDialog {
  HWND pane;  // the image pane the file buttons act on, or null
  LassoOptions options;
};

// Each file button as its command may run now.
void EnableFileButtons(HWND dlg, const LassoDialog &d) {
  ImageRecord *r = d.pane ? WindowRecord(d.pane) : nullptr;
  for (int id : kFileButtons) EnableWindow(GetDlgItem(dlg, id), d.pane && GetCommandState(r, id));
}

INT_PTR CALLBACK LassoOptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores it; Windows sends messages such as WM_SETFONT earlier, so d is
  // used only inside the cases below.
  LassoDialog *d = (LassoDialog *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (LassoDialog *)lParam;
      CheckRadioButton(dlg, IDC_LASSO_INSIDE, IDC_LASSO_OUTSIDE,
                       d->options.fillMode ? IDC_LASSO_OUTSIDE : IDC_LASSO_INSIDE);
      CheckDlgButton(dlg, IDC_LASSO_ANTIALIAS, d->options.antiAlias ? BST_CHECKED : BST_UNCHECKED);
      int32_t range[2] = {0, g_MaxEfxSize}, value = d->options.softness;
      SendDlgItemMessageA(dlg, IDC_LASSO_SOFTNESS, NCM_WHOLE, 4, (LPARAM)range);
      SendDlgItemMessageA(dlg, IDC_LASSO_SOFTNESS, NCM_SETVALUE, 4, (LPARAM)&value);
      EnableFileButtons(dlg, *d);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDC_LASSO_LOAD || id == IDC_LASSO_MERGE || id == IDC_LASSO_SAVE || id == IDC_LASSO_SAVESELECTED) {
        // The dialog waits while the command asks for its file.
        EnableWindow(dlg, FALSE);
        DoCommand(d->pane, WM_COMMAND, (WPARAM)id, 0);
        EnableWindow(dlg, TRUE);
        // The command may have changed what can run next, so the buttons are set again.
        EnableFileButtons(dlg, *d);
        SetActiveWindow(dlg);
        return TRUE;
      }
      if (id == IDOK) {
        d->options.fillMode = IsDlgButtonChecked(dlg, IDC_LASSO_OUTSIDE) == BST_CHECKED ? 1 : 0;
        d->options.antiAlias = IsDlgButtonChecked(dlg, IDC_LASSO_ANTIALIAS) == BST_CHECKED ? 1 : 0;
        const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, IDC_LASSO_SOFTNESS, NCM_GETVALUE, 4, 0);
        // With a largest size of 100, -5 becomes 0 and 250 becomes 100; a null answer keeps the
        // old softness.
        if (v) d->options.softness = *v < 0 ? 0 : *v > g_MaxEfxSize ? g_MaxEfxSize : *v;
      }
      if (OptionsDialogButton(dlg, id, IDD_LASSOOPTIONS)) return TRUE;
      break;
    }
  }
  return FALSE;
}

}  // namespace

int LassoOptionsDialog(HWND window, LassoOptions *options) {
  Locked<CritSec> lock(g_dialogLock);
  LassoDialog d = {window, *options};
  // Without an image window the frame owns the dialog. Any result but 1 leaves *options as it was.
  if (RunDialogParam(g_instance, IDD_LASSOOPTIONS, window ? window : g_frame, LassoOptionsProc, (LPARAM)&d) != 1)
    return 0;
  *options = d.options;
  return 1;
}

int LassoOptionsCmd(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  LassoOptions o = {g_LassoFillMode, g_LassoAntiAlias, g_LassoSoftness};
  // Returning here on cancel keeps the settings unchanged and the command unrecorded.
  if (!QueueSkipsDialog() && LassoOptionsDialog(c.record ? c.pane : nullptr, &o) != 1) return 0;
  ClearShowDialog();
  g_LassoFillMode = o.fillMode;
  g_LassoAntiAlias = o.antiAlias;
  g_LassoSoftness = o.softness;
  RecordCommand(c, c.command);
  return 0;
}
