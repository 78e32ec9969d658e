// "Paste Options" (31200): the paste request's masking, transparency, scales
// and sizes (locked in proportion or not), angle, skew, place, qualities and
// calculate mode, edited on one program-wide copy under the dialog lock.
// User-interface thread.
#include "paint/paint.h"
#include "paint/paste/size.h"
#include "paint/rowkernels.h"
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "platform/zaraz/numericvalue.h"
#include "resources/resource.h"
#include <cstdlib>

namespace {

// The dialog's copy of the request; its source size is the one its scales
// were last worked out for.
PasteOptions s_copy;
int32_t s_copySource[2];
// Taken from the window in WM_DESTROY and handed to PlaceWindow at the next opening.
RECT s_place;
HWND s_target;  // the window pasted over

bool s_filling;  // the controls are being set: their notifications change nothing

// BM_SETIMAGE hands back the bitmap it replaces and the button does not own it, so each swap
// deletes the old one. The last one is deleted in WM_DESTROY.
void ShowLock(HWND dlg) {
  const bool locked = (s_copy.pasteFlags & PASTE_LOCKPROPORTION) != 0;
  HBITMAP art = LoadBitmapA(g_instance, MAKEINTRESOURCEA(locked ? BMP_PASTE_LOCKPROP : BMP_PASTE_ULOKPROP));
  HBITMAP old = (HBITMAP)SendDlgItemMessageA(dlg, IDC_PASTE_LOCK, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)art);
  if (old) DeleteObject(old);
}

// The scales and sizes as the copy holds them, but for the one being typed
// into (setting it would move the caret under the user's keys).
void ShowSizes(HWND dlg, int typed = 0) {
  s_filling = true;
  if (typed != IDC_PASTE_SCALEX) SetSpinValue(dlg, IDC_PASTE_SCALEX, s_copy.scaleX);
  if (typed != IDC_PASTE_SCALEY) SetSpinValue(dlg, IDC_PASTE_SCALEY, s_copy.scaleY);
  if (typed != IDC_PASTE_WIDTH) SetSpinValue(dlg, IDC_PASTE_WIDTH, s_copy.width);
  if (typed != IDC_PASTE_HEIGHT) SetSpinValue(dlg, IDC_PASTE_HEIGHT, s_copy.height);
  s_filling = false;
}

// The slider and the text box show the same number. The caller refreshes only the one the user did
// not touch, so typing is not overwritten.
void ShowOpacity(HWND dlg, bool slider, bool text) {
  s_filling = true;
  if (slider) SetSpinValue(dlg, IDC_PASTE_OPACITY, s_copy.opacity);
  if (text) SetDlgItemInt(dlg, IDC_PASTE_OPACITYTEXT, (UINT)s_copy.opacity, FALSE);
  s_filling = false;
}

void Fill(HWND dlg) {
  s_filling = true;
  PasteOptions &p = s_copy;
  CheckDlgButton(dlg, IDC_PASTE_SHOW, p.showFrame ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(dlg, IDC_PASTE_SHOW), ThreadOptions().words[OB_SUBMODE] != SUBMODE_PASTEFRAME);
  CheckDlgButton(dlg, IDC_PASTE_TRANSPARENT, p.pasteFlags & PASTE_PROXYCLEAR ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(dlg, IDC_PASTE_TRANSPARENT), p.showFrame != 0);
  // The masking values double as radio button ids, which is why Command can store the id as it
  // comes. A value out of range shows as PASTEMASK_MATTE, but the copy keeps it until a button is
  // clicked.
  const int masking = p.masking >= PASTEMASK_NONE && p.masking <= PASTEMASK_MATTE ? p.masking : PASTEMASK_MATTE;
  CheckRadioButton(dlg, IDC_PASTE_NONE, IDC_PASTE_MATTE, masking);
  int32_t range[2] = {0, 255};
  SendDlgItemMessageA(dlg, IDC_PASTE_OPACITY, NCM_WHOLE, 4, (LPARAM)range);
  // Without a positive configured maximum the limit falls back to 32767.
  const int32_t widest = g_MaxImageWidth > 0 ? g_MaxImageWidth : 32767;
  SetDecimalSpin(dlg, IDC_PASTE_SCALEX, -9999.99, 9999.99, 2, p.scaleX);
  SetDecimalSpin(dlg, IDC_PASTE_SCALEY, -9999.99, 9999.99, 2, p.scaleY);
  SetWholeSpin(dlg, IDC_PASTE_WIDTH, 1, widest, p.width);
  SetWholeSpin(dlg, IDC_PASTE_HEIGHT, 1, widest, p.height);
  // Angle and skew are held as whole tenths and shown with one decimal: 455 appears as 45.5.
  // Command turns the field back with PasteTenths.
  SetDecimalSpin(dlg, IDC_PASTE_ANGLE, -359.9, 359.9, 1, p.angle / 10.0);
  SetDecimalSpin(dlg, IDC_PASTE_SKEW, -999.9, 999.9, 1, p.skew / 10.0);
  SetWholeSpin(dlg, IDC_PASTE_HORZ, -widest, widest, p.locationX);
  SetWholeSpin(dlg, IDC_PASTE_VERT, -widest, widest, p.locationY);
  CheckDlgButton(dlg, IDC_PASTE_OFFSETS, p.pasteFlags & PASTE_FILEOFFSETS ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(dlg, IDC_PASTE_OFFSETS), p.sourceKind == PASTE_FROM_FILE);
  for (int id : {IDC_PASTE_SCALEQ, IDC_PASTE_ROTATEQ}) {
    SendDlgItemMessageA(dlg, id, CB_RESETCONTENT, 0, 0);
    for (const char *q : {"Low", "Med", "High"}) SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, (LPARAM)q);
    const int quality = id == IDC_PASTE_SCALEQ ? p.scaleQuality : p.rotateQuality;
    // Qualities 1 to 3 sit at list places 0 to 2. Anything else shows "Med", place 1, without
    // changing the copy.
    SendDlgItemMessageA(dlg, id, CB_SETCURSEL, (WPARAM)(quality >= 1 && quality <= 3 ? quality - 1 : 1), 0);
  }
  SendDlgItemMessageA(dlg, IDC_PASTE_CALC, CB_RESETCONTENT, 0, 0);
  // The nine modes are added in order, so a mode's list place is its distance from CALC_NORMAL.
  // Command adds that place back to CALC_NORMAL, so the list must stay in this order.
  for (int c = CALC_NORMAL; c <= CALC_NORMAL + 8; c++)
    SendDlgItemMessageA(dlg, IDC_PASTE_CALC, CB_ADDSTRING, 0, (LPARAM)SplitCommandHelp((UINT)c, 2));
  const int calc = p.calcMode >= CALC_NORMAL && p.calcMode <= CALC_NORMAL + 8 ? p.calcMode : CALC_NORMAL;
  SendDlgItemMessageA(dlg, IDC_PASTE_CALC, CB_SETCURSEL, (WPARAM)(calc - CALC_NORMAL), 0);
  s_filling = false;
  // ShowOpacity clears s_filling when it ends, so it runs after the filling above and not in the
  // middle of it.
  ShowOpacity(dlg, true, true);
  ShowLock(dlg);
}

// The place at which the paste registers, when it does.
void ShowRegistered(HWND dlg) {
  // The flag is up because the call gets the dialog too, and a field set there must not come back
  // through Command as an edit.
  s_filling = true;
  PasteShowRegisterOffsets(dlg, s_target, &s_copy);
  s_filling = false;
}

// A new scale (axis 0 X, 1 Y) or size: the other follows, and with the lock
// the other axis too.
void ScaleChanged(HWND dlg, int axis, int typed) {
  PasteOptions &p = s_copy;
  double scales[2] = {p.scaleX, p.scaleY};
  int32_t sizes[2] = {p.width, p.height};
  const int32_t sources[2] = {p.sourceWidth, p.sourceHeight};
  // The last argument is a mask of axes: 1 for X, 2 for Y, and 3 for both when the dialog opens.
  // Both sizes are loaded beforehand because both are stored back afterwards.
  PastePercentToSize(sizes, scales, sources, 1 << axis);
  p.width = sizes[0], p.height = sizes[1];
  // The changed axis has its scale and size in step by now, so PasteLockProportion starts from a
  // matching pair.
  if (p.pasteFlags & PASTE_LOCKPROPORTION) PasteLockProportion(&p, 1 << axis);
  ShowSizes(dlg, typed);
  ShowRegistered(dlg);
}
// The reverse of ScaleChanged: the size is given and the scale worked out from it, before the lock
// is applied.
void SizeChanged(HWND dlg, int axis, int typed) {
  PasteOptions &p = s_copy;
  double scales[2] = {p.scaleX, p.scaleY};
  const int32_t sizes[2] = {p.width, p.height}, sources[2] = {p.sourceWidth, p.sourceHeight};
  PasteSizeToPercent(scales, sizes, sources, 1 << axis);
  p.scaleX = scales[0], p.scaleY = scales[1];
  if (p.pasteFlags & PASTE_LOCKPROPORTION) PasteLockProportion(&p, 1 << axis);
  ShowSizes(dlg, typed);
  ShowRegistered(dlg);
}

// Applies one notification to s_copy alone; the caller's block waits for the dialog's answer.
// False means the notification was not used, and the dialog procedure then answers FALSE.
bool Command(HWND dlg, int id, int code) {
  PasteOptions &p = s_copy;
  switch (id) {
    case IDC_PASTE_SHOW:
      p.showFrame = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
      EnableWindow(GetDlgItem(dlg, IDC_PASTE_TRANSPARENT), p.showFrame != 0);
      return true;
    case IDC_PASTE_TRANSPARENT:
    case IDC_PASTE_OFFSETS: {
      const uint32_t bit = id == IDC_PASTE_TRANSPARENT ? PASTE_PROXYCLEAR : PASTE_FILEOFFSETS;
      p.pasteFlags = IsDlgButtonChecked(dlg, id) == BST_CHECKED ? p.pasteFlags | bit : p.pasteFlags & ~bit;
      return true;
    }
    case IDC_PASTE_NONE:
    case IDC_PASTE_CLEAR:
    case IDC_PASTE_ALPHA:
    case IDC_PASTE_MATTE:
      // Stored twice: as the masking in force, and as the choice for this kind of source.
      // PasteOptionsDialog reads the second at the next opening, so files and other pastes keep
      // separate settings.
      p.masking = id;
      (p.sourceKind == PASTE_FROM_FILE ? p.bitmapMasking : p.pasteMasking) = id;
      return true;
    case IDC_PASTE_OPACITY:
      if (code != NCN_CHANGED) return false;
      p.opacity = SpinWhole(dlg, id);
      ShowOpacity(dlg, false, true);
      return true;
    case IDC_PASTE_OPACITYTEXT: {
      if (code != EN_CHANGE) return false;
      BOOL ok = FALSE;
      const UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
      // Empty or unreadable text leaves ok false and the opacity as it was. Typing 300 stores 255
      // and moves the slider there, while the text stays as typed.
      if (ok) p.opacity = v > 255 ? 255 : (int32_t)v, ShowOpacity(dlg, true, false);
      return true;
    }
    case IDC_PASTE_SCALEX:
    case IDC_PASTE_SCALEY:
      if (code != NCN_CHANGED) return false;
      (id == IDC_PASTE_SCALEX ? p.scaleX : p.scaleY) = SpinDecimal(dlg, id);
      // Passing the id on keeps ShowSizes from rewriting the field being edited.
      ScaleChanged(dlg, id == IDC_PASTE_SCALEX ? 0 : 1, id);
      return true;
    case IDC_PASTE_WIDTH:
    case IDC_PASTE_HEIGHT:
      if (code != NCN_CHANGED) return false;
      (id == IDC_PASTE_WIDTH ? p.width : p.height) = SpinWhole(dlg, id);
      SizeChanged(dlg, id == IDC_PASTE_WIDTH ? 0 : 1, id);
      return true;
    // Mirroring flips only the sign: a scale of 50 becomes -50, while the width and the other axis
    // stay, so the lock plays no part.
    case IDC_PASTE_MIRRORX: p.scaleX = -p.scaleX, ShowSizes(dlg), ShowRegistered(dlg); return true;
    case IDC_PASTE_INVERTY: p.scaleY = -p.scaleY, ShowSizes(dlg), ShowRegistered(dlg); return true;
    case IDC_PASTE_LOCK:
      // Turning the lock on changes no number by itself; it takes effect at the next edit of a
      // scale or size.
      p.pasteFlags ^= PASTE_LOCKPROPORTION;
      ShowLock(dlg);
      return true;
    case IDC_PASTE_ANGLE:
    case IDC_PASTE_SKEW:
      if (code != NCN_CHANGED) return false;
      (id == IDC_PASTE_ANGLE ? p.angle : p.skew) = PasteTenths(SpinDecimal(dlg, id));
      ShowRegistered(dlg);
      return true;
    case IDC_PASTE_HORZ:
    case IDC_PASTE_VERT:
      if (code != NCN_CHANGED) return false;
      (id == IDC_PASTE_HORZ ? p.locationX : p.locationY) = SpinWhole(dlg, id);
      return true;
    case IDC_PASTE_SCALEQ:
    case IDC_PASTE_ROTATEQ:
    case IDC_PASTE_CALC: {
      if (code != CBN_SELCHANGE) return false;
      const int at = (int)SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL gives -1 when nothing is selected, which would otherwise be stored as a mode
      // or quality below the first.
      if (at < 0) return true;
      if (id == IDC_PASTE_CALC)
        p.calcMode = CALC_NORMAL + at;
      else
        (id == IDC_PASTE_SCALEQ ? p.scaleQuality : p.rotateQuality) = at + 1;
      return true;
    }
    default: return false;
  }
}

INT_PTR CALLBACK PasteOptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceWindow(dlg, &s_place);
      Fill(dlg);
      return TRUE;
    case WM_DESTROY: {
      GetWindowRect(dlg, &s_place);
      HBITMAP art = (HBITMAP)SendDlgItemMessageA(dlg, IDC_PASTE_LOCK, BM_GETIMAGE, IMAGE_BITMAP, 0);
      if (art) DeleteObject(art);
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (OptionsDialogButton(dlg, id, IDD_PASTEOPTIONS)) return TRUE;
      // Controls set by the program send the same notifications as the user's edits. Without this
      // test ShowSizes would lead back through Command into ScaleChanged or SizeChanged and rework
      // the numbers just shown.
      if (s_filling) return FALSE;
      return Command(dlg, id, HIWORD(wParam)) ? TRUE : FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

// Returns 1 with *block rewritten, or 2 with it unchanged. The lock is held until the dialog
// closes, because the copy, target and flag are shared statics.
int PasteOptionsDialog(HWND window, PasteOptions *block) {
  if (!block) return 2;
  Locked<CritSec> lock(g_dialogLock);
  s_copy = *block;
  s_copy.masking = block->sourceKind == PASTE_FROM_FILE ? block->bitmapMasking : block->pasteMasking;
  // For a source of another size the stored sizes are kept and both scales worked out anew. The
  // remembered size starts at 0 x 0, so a first opening with a 640 x 480 source does this;
  // reopening with the same source keeps the scales passed in.
  if (s_copy.sourceWidth != s_copySource[0] || s_copy.sourceHeight != s_copySource[1]) {
    double scales[2] = {s_copy.scaleX, s_copy.scaleY};
    const int32_t sizes[2] = {s_copy.width, s_copy.height}, sources[2] = {s_copy.sourceWidth, s_copy.sourceHeight};
    PasteSizeToPercent(scales, sizes, sources, 3);
    s_copy.scaleX = scales[0], s_copy.scaleY = scales[1];
    s_copySource[0] = s_copy.sourceWidth, s_copySource[1] = s_copy.sourceHeight;
  }
  s_target = window;
  const INT_PTR answer = RunDialogParam(g_instance, IDD_PASTEOPTIONS, g_frame, PasteOptionsProc, (LPARAM)window);
  if (answer != 1) return 2;
  *block = s_copy;
  return 1;
}
