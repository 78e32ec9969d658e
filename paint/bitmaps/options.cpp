// "Bitmap Object Options" (28200): the picture a bitmap fill shows, its
// masking and calculate mode, the one-to-one and refresh choices; and the
// queue hook of APPLY:BITMAP. User-interface thread.
#include "paint/paint.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/memory/imagerec.h"
#include "objects/objects.h"
#include "paint/rowkernels.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include <cstring>

namespace {

// Written when the dialog is destroyed and handed to PlaceWindow at the next opening, so the
// position carries over while the program runs.
RECT s_place;

// The dialog edits this copy; the caller's options change only after DoBitmapObjectOptions accepts
// the result.
struct BitmapDialog {
  BitmapOptions options;
  bool selection;  // an object is selected: the proxy can be refreshed
};

// The masking and calculate mode in force: stored values out of range take
// the settings', and three older calculate values their modes.
void Normalize(BitmapOptions *b) {
  if (b->mask < BITMAP_MASK_NONE || b->mask > BITMAP_MASK_MATTE)
    b->mask = g_BitmapOptionsMask >= BITMAP_MASK_NONE && g_BitmapOptionsMask <= BITMAP_MASK_MATTE ? g_BitmapOptionsMask
                                                                                                  : BITMAP_MASK_NONE;
  // For example 28208 becomes CALC_NORMAL + 4, which the dialog shows as list index 4.
  if (b->calc == 28207) b->calc = CALC_NORMAL;
  if (b->calc == 28208) b->calc = CALC_NORMAL + 4;
  if (b->calc == 28209) b->calc = CALC_NORMAL + 6;
  // The range test comes last, so it judges the mapped mode and not the older value.
  if (b->calc < CALC_NORMAL || b->calc > CALC_NORMAL + 8) b->calc = g_BitmapOptionsCalc;
}

void ShowName(HWND dlg, const BitmapOptions &b) {
  SetDlgItemTextA(dlg, IDC_BITMAP_NAME, b.fileName[0] ? b.fileName : "(none)");
}

INT_PTR CALLBACK BitmapOptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, so WM_COMMAND tests it before use.
  BitmapDialog *d = (BitmapDialog *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      d = (BitmapDialog *)lParam;
      SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)d);
      PlaceWindow(dlg, &s_place);
      BitmapOptions &b = d->options;
      ShowName(dlg, b);
      // The mask value doubles as the radio button's control id, which is why Normalize must have
      // put it in range first.
      CheckRadioButton(dlg, IDC_BITMAP_NONE, IDC_BITMAP_MATTE, b.mask);
      // Modes are added in ascending order because a list index is read back as the offset from
      // CALC_NORMAL; a sorted list would break that.
      for (int c = CALC_NORMAL; c <= CALC_NORMAL + 8; c++)
        SendDlgItemMessageA(dlg, IDC_BITMAP_CALC, CB_ADDSTRING, 0, (LPARAM)SplitCommandHelp((UINT)c, 2));
      SendDlgItemMessageA(dlg, IDC_BITMAP_CALC, CB_SETCURSEL, (WPARAM)(b.calc - CALC_NORMAL), 0);
      CheckDlgButton(dlg, IDC_BITMAP_ONETOONE, b.flags & BITMAP_ONETOONE ? BST_CHECKED : BST_UNCHECKED);
      // Refresh is a request for one run of the dialog: it starts cleared each time, whatever the
      // caller passed in.
      b.flags &= ~(uint32_t)BITMAP_REFRESH;
      CheckDlgButton(dlg, IDC_BITMAP_REFRESH, BST_UNCHECKED);
      EnableWindow(GetDlgItem(dlg, IDC_BITMAP_REFRESH), d->selection);
      return TRUE;
    }
    case WM_DESTROY: GetWindowRect(dlg, &s_place); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (!d) return FALSE;
      BitmapOptions &b = d->options;
      switch (id) {
        case IDC_BITMAP_CHOOSE: {
          char path[MAX_PATH];
          int format = -1;
          if (SelectImageFile(dlg, "Select Image File", path, &format) == 1) {
            CopyText(b.fileName, sizeof b.fileName, path);
            // The page belonged to the previous picture, so a newly chosen file starts at page 0.
            b.format = format, b.page = 0;
            ShowName(dlg, b);
          }
          return TRUE;
        }
        case IDC_BITMAP_NONE:
        case IDC_BITMAP_CLEAR:
        case IDC_BITMAP_ALPHA:
        case IDC_BITMAP_MATTE: b.mask = id; return TRUE;
        case IDC_BITMAP_CALC:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            const int at = (int)SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 when nothing is selected; the mode then stays as it was.
            if (at >= 0) b.calc = CALC_NORMAL + at;
          }
          return TRUE;
        case IDC_BITMAP_ONETOONE:
        case IDC_BITMAP_REFRESH: {
          const uint32_t bit = id == IDC_BITMAP_ONETOONE ? BITMAP_ONETOONE : BITMAP_REFRESH;
          b.flags = IsDlgButtonChecked(dlg, id) == BST_CHECKED ? b.flags | bit : b.flags & ~bit;
          return TRUE;
        }
        default: return OptionsDialogButton(dlg, id, IDD_BITMAPOPTIONS) ? TRUE : FALSE;
      }
    }
    default: return FALSE;
  }
}

}  // namespace

// Returns 1 with *options replaced and the settings updated, or 2 with both untouched.
int DoBitmapObjectOptions(HWND window, BitmapOptions *options, int selection) {
  (void)window;
  // MissingBitmapDialog takes the same lock, so the two dialogs never run at once on different
  // threads.
  Locked<CritSec> lock(g_dialogLock);
  BitmapDialog d{*options, selection != 0};
  Normalize(&d.options);
  // Accepting without a file name counts as a cancel, since a bitmap fill needs a picture.
  if (RunDialogParam(g_instance, IDD_BITMAPOPTIONS, g_frame, BitmapOptionsProc, (LPARAM)&d) != 1 ||
      !d.options.fileName[0])
    return 2;
  *options = d.options;
  g_BitmapOptionsMask = options->mask, g_BitmapOptionsCalc = options->calc;
  // Only the one-to-one bit is carried into the setting, whose other bits stay; a refresh request
  // is therefore not remembered.
  g_BitmapOptionsFlag = (int32_t)((uint32_t)g_BitmapOptionsFlag & ~(uint32_t)BITMAP_ONETOONE) |
                        (int32_t)(options->flags & BITMAP_ONETOONE);
  return 1;
}

void NormalizeBitmapOptions(BitmapOptions *options) { Normalize(options); }

// At QH_TOKEN it fills the defaults before the line's values are known; after parsing it only
// checks that a file name has arrived. Without an option block it does nothing.
int BitmapQueueHook(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  BitmapOptions &b = o->bitmap;
  if (mode == QH_TOKEN) {
    // A line names its file; the rest starts from the settings, and in draw
    // mode from the selected object's bitmap fill.
    b.fileName[0] = 0;
    // With format -1, RenderBitmapObject gives CheckFileFormat no registry index to go by.
    b.format = -1, b.page = 0;
    b.mask = g_BitmapOptionsMask, b.calc = g_BitmapOptionsCalc;
    b.flags = (uint32_t)g_BitmapOptionsFlag & BITMAP_ONETOONE;
    Normalize(&b);
    const ImageRecord *r = window ? WindowRecord(window) : nullptr;
    // Sent after the defaults are set, because the receiver is handed the block itself and what it
    // writes there must win.
    if (r && r->Pane) ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjAskBitmapFill, (LPARAM)&b);
  } else if ((mode == QH_PARSED || mode == QH_PARSEDINLINE) && !b.fileName[0]) {
    CopyText(queue->errorText, sizeof queue->errorText, "File Name Is Missing or Invalid");
    return QR_SYNTAX;
  }
  return QR_DISPATCH;
}
