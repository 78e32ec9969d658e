// The Mosaic options dialog with its live preview. User-interface thread;
// runs under the dialog lock on a working copy of the mosaic block and
// writes it back only on OK.
#include "effects/shape/procs.h"
#include "effects/filters/dialogs.h"
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/pixel.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>
#include <cstddef>

namespace {

// Carries one run of the dialog: EfxMosaicDialog fills it on its own stack and passes its address
// through lParam, and the procedure edits p there, so the caller's block stays untouched until the
// run ends.
struct MosaicDialog {
  HWND pane;
  MosaicParams p;
};

// Each row ties a spin control to a field by its byte offset and gives the lowest and highest
// value. The height's 1 to 8192 is repeated in ControlChanged, so change both together.
const SpinWord kSpins[] = {
    {IDC_MOSAIC_WIDTH, offsetof(MosaicParams, width), 1, 8192},
    {IDC_MOSAIC_HEIGHT, offsetof(MosaicParams, height), 1, 8192},
    {IDC_MOSAIC_SIZEMIN, offsetof(MosaicParams, sizeMin), 0, 999},
    {IDC_MOSAIC_SIZEMAX, offsetof(MosaicParams, sizeMax), 0, 999},
    {IDC_MOSAIC_ANGLE, offsetof(MosaicParams, angle), 0, 359},
    {IDC_MOSAIC_ANGLEMIN, offsetof(MosaicParams, angleMin), -359, 359},
    {IDC_MOSAIC_ANGLEMAX, offsetof(MosaicParams, angleMax), -359, 359},
    {IDC_MOSAIC_EVEN, offsetof(MosaicParams, offset[0]), -100, 100},
    {IDC_MOSAIC_ODD, offsetof(MosaicParams, offset[1]), -100, 100},
    {IDC_MOSAIC_BORDERX, offsetof(MosaicParams, border[0]), -99, 999},
    {IDC_MOSAIC_BORDERY, offsetof(MosaicParams, border[1]), -99, 999},
    {IDC_MOSAIC_POSNRANGE, offsetof(MosaicParams, positionRange), 1, 999},
    {IDC_MOSAIC_SHAPERANGE, offsetof(MosaicParams, shapeRange), 1, 999},
};
// The last number is the bit a box stands for; six boxes share the flags word, so their bits must
// differ.
const CheckBit kChecks[] = {
    {IDC_MOSAIC_RANDSIZE, offsetof(MosaicParams, sizeOptions), 1},
    {IDC_MOSAIC_RANDANGLE, offsetof(MosaicParams, angleOptions), 1},
    {IDC_MOSAIC_RANDPOSN, offsetof(MosaicParams, positionOptions), 1},
    {IDC_MOSAIC_ANTIALIAS, offsetof(MosaicParams, flags), MZ_ANTIALIAS},
    {IDC_MOSAIC_RANDSHAPE, offsetof(MosaicParams, flags), MZ_RANDSHAPE},
    {IDC_MOSAIC_ALIGN, offsetof(MosaicParams, flags), MZ_ALIGN},
    {IDC_MOSAIC_RANDTABLE, offsetof(MosaicParams, flags), MZ_RANDTABLE},
    {IDC_MOSAIC_FILLIMAGE, offsetof(MosaicParams, flags), MZ_FILLIMAGE},
    {IDC_MOSAIC_OVERUNDER, offsetof(MosaicParams, flags), MZ_OVERUNDER},
};

// A control that depends on an option that is off is disabled.
void EnableControls(HWND dialog, const MosaicParams &p) {
  // Worked out afresh from p on every call, so call this after the block has taken the new bit.
  const struct {
    int id;
    bool on;
  } rules[] = {
      {IDC_MOSAIC_SIZEMIN, (p.sizeOptions & 1) != 0},         {IDC_MOSAIC_SIZEMAX, (p.sizeOptions & 1) != 0},
      {IDC_MOSAIC_ANGLEMIN, (p.angleOptions & 1) != 0},       {IDC_MOSAIC_ANGLEMAX, (p.angleOptions & 1) != 0},
      {IDC_MOSAIC_SHAPERANGE, (p.flags & MZ_RANDSHAPE) != 0}, {IDC_MOSAIC_POSNRANGE, (p.positionOptions & 1) != 0},
      {IDC_MOSAIC_RESEED, (p.flags & MZ_RANDTABLE) != 0},
  };
  for (const auto &r : rules) EnableWindow(GetDlgItem(dialog, r.id), r.on);
}

// Puts the shape and background in range in the working copy as well as filling the controls;
// after a cancel the caller's own values remain as they were.
void InitControls(HWND dialog, MosaicParams &p) {
  ShowBlockWords(dialog, &p, kSpins, kChecks);
  HWND combo = GetDlgItem(dialog, IDC_MOSAIC_SHAPE);
  // Entries go in by shape number, so list index plus MOSAIC_TRIANGLE is the shape. This needs the
  // name strings numbered consecutively in the same order, and a list that does not sort itself.
  for (int i = MOSAIC_TRIANGLE; i <= MOSAIC_OVAL; i++) {
    char name[64] = "";
    LoadStringA(g_instance, IDS_MOSAIC_TRIANGLE + (i - MOSAIC_TRIANGLE), name, sizeof name);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name);
  }
  p.shape = std::clamp(p.shape, (int32_t)MOSAIC_TRIANGLE, (int32_t)MOSAIC_OVAL);
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)(p.shape - MOSAIC_TRIANGLE), 0);
  // The background value doubles as the radio button's id, so any other value would name no button
  // of the pair.
  if (p.background != MOSAIC_IMAGE) p.background = MOSAIC_CANVAS;
  CheckRadioButton(dialog, IDC_MOSAIC_IMAGE, IDC_MOSAIC_CANVAS, p.background);
  EnableControls(dialog, p);
}

// A control's change into the block: true when the block changed.
bool ControlChanged(HWND dialog, MosaicParams &p, int id, int code) {
  if (code == NCN_CHANGED) {
    if (!TakeSpinWord(dialog, &p, kSpins, id)) return false;
    // A new width is the height too.
    if (id == IDC_MOSAIC_WIDTH && p.width > 0) {
      // Only the width drives the other side: typing 300 makes both 300, and a later height of 200
      // leaves the width at 300. An oblong tile therefore needs its width set first.
      p.height = p.width;
      SetSpin(dialog, IDC_MOSAIC_HEIGHT, 1, 8192, p.height);
    }
    return true;
  }
  if (code == CBN_SELCHANGE && id == IDC_MOSAIC_SHAPE) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // With nothing selected the list answers CB_ERR, which is negative, and the shape is kept.
    if (at < 0 || at > MOSAIC_OVAL - MOSAIC_TRIANGLE) return false;
    p.shape = MOSAIC_TRIANGLE + (int32_t)at;
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id == IDC_MOSAIC_IMAGE || id == IDC_MOSAIC_CANVAS) return p.background = id, true;
  if (id == IDC_MOSAIC_RESEED) {
    // Nothing in p changes here, but true is still returned so that the caller refreshes the
    // preview.
    RandomTable(1, nullptr, 0, 0, 0);
    return true;
  }
  if (!TakeCheckBit(dialog, &p, kChecks, id)) return false;
  EnableControls(dialog, p);
  return true;
}

INT_PTR CALLBACK MosaicDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  MosaicDialog *d = (MosaicDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (MosaicDialog *)lParam;
      InitControls(dialog, d->p);
      PreviewAttach attach{};
      attach.pane = d->pane;
      attach.command = CMD_EfxMosaic;
      // The preview is given the same block that ControlChanged writes, so an edit needs only an
      // UpdatePreview call.
      attach.params = &d->p;
      attach.placeKey = g_EfxMosaicDlgRect;
      if (AttachPreview(dialog, &attach, 1)) UpdatePreview(DialogPreview(dialog), 1);
      return TRUE;
    }
    case WM_COMMAND: {
      // Null until WM_INITDIALOG has stored the record.
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (EffectDialogButton(dialog, id, CMD_EfxMosaic)) return TRUE;
      const bool changed = ControlChanged(dialog, d->p, id, code);
      if (changed) UpdatePreview(DialogPreview(dialog), 4);
      return changed;
    }
  }
  return FALSE;
}

}  // namespace

// Returns 1 when the settings were accepted and written to p, and 2 for a null p or any other
// ending. The lock is held for the whole run.
int EfxMosaicDialog(HWND pane, MosaicParams *p) {
  if (!p) return 2;
  Locked<CritSec> lock(g_dialogLock);
  MosaicDialog d{pane, *p};
  if (RunDialogParam(g_instance, IDD_MOSAIC, pane, MosaicDlgProc, (LPARAM)&d) != 1) return 2;
  *p = d.p;
  return 1;
}
