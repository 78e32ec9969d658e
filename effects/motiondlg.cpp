// The Motion Blur options dialog with its live preview. User-interface
// thread; it runs under the dialog lock on a working copy of the block and
// writes it back only on OK.
#include "effects/shapefx.h"
#include "effects/filterdlg.h"
#include "effects/preview.h"
#include "core/app/app.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>

namespace {

// Lets the user edit a motion blur block and see the result as it changes. EfxMotionDialog copies
// the caller's block into a MotionDialog on its own stack, and the address of that copy reaches
// MotionDlgProc as the WM_INITDIALOG parameter and is kept in DWLP_USER. The preview is given a
// pointer to the same copy, so ControlChanged only has to write a field and ask for another
// render. The copy must therefore outlive the dialog, which holds because RunDialogParam returns
// only after it has closed.
struct MotionDialog {
  HWND pane;
  MotionParams block;
};

// Angle for Linear only, intensity with a double exposure only.
void EnableControls(HWND dialog, const MotionParams &p) {
  EnableWindow(GetDlgItem(dialog, IDC_MOTION_ANGLE), p.type == MOTION_LINEAR);
  EnableWindow(GetDlgItem(dialog, IDC_MOTION_INTENSITY), (p.flags & MOTION_DOUBLEEXPOSE) != 0);
}

void InitControls(HWND dialog, MotionParams &p) {
  HWND combo = GetDlgItem(dialog, IDC_MOTION_TYPE);
  // The list index doubles as the type value, so names go in by rising type, and the string ids
  // must run in the same order.
  for (int i = MOTION_LINEAR; i <= MOTION_SPINLEFT; i++) {
    char name[64] = "";
    LoadStringA(g_instance, IDS_MOTION_LINEAR + i, name, sizeof name);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name);
  }
  // Clamped before the selection is set, since an index outside the list would leave the combo box
  // with nothing selected.
  p.type = std::clamp(p.type, (int32_t)MOTION_LINEAR, (int32_t)MOTION_SPINLEFT);
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)p.type, 0);
  SetSpin(dialog, IDC_MOTION_DISTANCE, 1, 9999, std::clamp(p.distance, 1, 9999));
  SetSpin(dialog, IDC_MOTION_ACCEL, 1, 999, std::clamp(p.accel, 1, 999));
  SetSpin(dialog, IDC_MOTION_ANGLE, 0, 359, std::clamp(p.angle, 0, 359));
  SetSpin(dialog, IDC_MOTION_INTENSITY, 0, 100, std::clamp(p.intensity, 0, 100));
  // Read back so that the block holds what the controls show: a stored angle of 400 is set as 359,
  // not wrapped to 40, and the first render must use that too.
  p.distance = SpinValue(dialog, IDC_MOTION_DISTANCE), p.accel = SpinValue(dialog, IDC_MOTION_ACCEL);
  p.angle = SpinValue(dialog, IDC_MOTION_ANGLE), p.intensity = SpinValue(dialog, IDC_MOTION_INTENSITY);
  CheckDlgButton(dialog, IDC_MOTION_DOUBLE, (p.flags & MOTION_DOUBLEEXPOSE) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_MOTION_MASKED, (p.flags & MOTION_MASKED) ? BST_CHECKED : BST_UNCHECKED);
  EnableControls(dialog, p);
}

// A control's change into the block: true when the block changed.
bool ControlChanged(HWND dialog, MotionParams &p, int id, int code) {
  if (code == NCN_CHANGED) {
    int32_t *field = id == IDC_MOTION_DISTANCE    ? &p.distance
                     : id == IDC_MOTION_ACCEL     ? &p.accel
                     : id == IDC_MOTION_ANGLE     ? &p.angle
                     : id == IDC_MOTION_INTENSITY ? &p.intensity
                                                  : nullptr;
    if (!field) return false;
    *field = SpinValue(dialog, id);
    return true;
  }
  if (code == CBN_SELCHANGE && id == IDC_MOTION_TYPE) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL gives CB_ERR (-1), which must not reach the block as a
    // type.
    if (at < MOTION_LINEAR || at > MOTION_SPINLEFT) return false;
    p.type = (int32_t)at;
    return true;
  }
  if (code == BN_CLICKED && (id == IDC_MOTION_DOUBLE || id == IDC_MOTION_MASKED)) {
    const int32_t bit = id == IDC_MOTION_DOUBLE ? MOTION_DOUBLEEXPOSE : MOTION_MASKED;
    // Only the clicked box's bit changes; the other flags in the block are kept.
    p.flags = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? p.flags | bit : p.flags & ~bit;
    return true;
  }
  return false;
}

INT_PTR CALLBACK MotionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  MotionDialog *d = (MotionDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (MotionDialog *)lParam;
      InitControls(dialog, d->block);
      PreviewAttach attach{};
      attach.pane = d->pane;
      attach.command = CMD_EfxMotion;
      attach.params = &d->block;
      attach.placeKey = g_EfxMotionDlgRect;
      // Comes after InitControls, so that the first render already reads the clamped values.
      if (AttachPreview(dialog, &attach, 1)) UpdatePreview(DialogPreview(dialog), 1);
      return TRUE;
    }
    case WM_COMMAND: {
      // Controls can send WM_COMMAND before WM_INITDIALOG has stored the pointer.
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (EffectDialogButton(dialog, id, CMD_EfxMotion)) return TRUE;
      const bool changed = ControlChanged(dialog, d->block, id, code);
      if (changed) {
        EnableControls(dialog, d->block);
        UpdatePreview(DialogPreview(dialog), 4);
      }
      return changed;
    }
  }
  return FALSE;
}

}  // namespace

// Returns 1 when the block was updated, and 2 for a null block or any other end of the dialog,
// with the block untouched.
int EfxMotionDialog(HWND pane, MotionParams *block) {
  if (!block) return 2;
  Locked<CritSec> lock(g_dialogLock);
  MotionDialog d{pane, *block};
  if (RunDialogParam(g_instance, IDD_MOTION, pane, MotionDlgProc, (LPARAM)&d) != 1) return 2;
  *block = d.block;
  return 1;
}
