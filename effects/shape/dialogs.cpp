// The Glow, Shadow, Emboss, Motion Blur and Displacement options dialogs with their live
// previews and colour boxes. User-interface thread; each runs under the dialog lock on a working
// copy of its block and writes it back only on OK.
#include "effects/shape/procs.h"
#include "effects/filters/dialogs.h"
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "panels/panels.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>

namespace {

// Five options dialogs share one dialog procedure and one record, which ShapeEffectDialog builds
// on its stack with a copy of each option block, while the command decides which block is live.
// InitControls shows that block and takes the clamped numbers back into it. After that each
// WM_COMMAND goes through ControlChanged, and a true result asks the preview for an update. The
// preview is given a pointer into the record, so the record has to outlive the dialog, as it does
// because RunDialogParam returns before the stack frame ends. The caller's options change only
// when the dialog ends with 1.
struct ShapeDialog {
  int command;
  HWND pane;
  GlowParams glow;
  EmbossParams emboss;
  ShadowParams shadow;
  MotionParams motion;
  DisplaceParams displace;
  // The address lies inside this record and is no copy, so edits made through the controls are
  // visible through it. Shadow is the fallback and is not tested by name.
  void *Block() {
    return command == CMD_EfxGlow       ? (void *)&glow
           : command == CMD_EfxEmboss   ? (void *)&emboss
           : command == CMD_EfxMotion   ? (void *)&motion
           : command == CMD_EfxDisplace ? (void *)&displace
                                        : (void *)&shadow;
  }
};

// The dialog's template, 0 for another command, and its rectangle's setting.
UINT TemplateOf(int command) {
  // Shadow is tested by name here, unlike in Block and PlaceKeyOf, so an unknown command yields 0
  // and is turned away before it can reach their shadow fallback.
  return command == CMD_EfxGlow       ? IDD_GLOW
         : command == CMD_EfxEmboss   ? IDD_EMBOSS
         : command == CMD_EfxShadow   ? IDD_SHADOW
         : command == CMD_EfxMotion   ? IDD_MOTION
         : command == CMD_EfxDisplace ? IDD_DISPLACE
                                      : 0;
}
int32_t *PlaceKeyOf(int command) {
  return command == CMD_EfxGlow       ? g_EfxGlowDlgRect
         : command == CMD_EfxEmboss   ? g_EfxEmbossDlgRect
         : command == CMD_EfxMotion   ? g_EfxMotionDlgRect
         : command == CMD_EfxDisplace ? g_EfxDisplaceDlgRect
                                      : g_EfxShadowDlgRect;
}

// Motion blur: the angle for Linear only, the intensity with a double exposure only.
void EnableMotionControls(HWND dialog, const MotionParams &p) {
  // Disabling a control leaves its number in the block, so an angle set for Linear is still there
  // when the user returns to that type.
  EnableWindow(GetDlgItem(dialog, IDC_MOTION_ANGLE), p.type == MOTION_LINEAR);
  EnableWindow(GetDlgItem(dialog, IDC_MOTION_INTENSITY), (p.flags & MOTION_DOUBLEEXPOSE) != 0);
}

// The combo's item index, the type's value and the offset from the first string id are used as one
// number. The types must therefore run from 0 without gaps, and the combo must not sort its items.
void InitMotionControls(HWND dialog, MotionParams &p) {
  HWND combo = GetDlgItem(dialog, IDC_MOTION_TYPE);
  for (int i = MOTION_LINEAR; i <= MOTION_SPINLEFT; i++) {
    // The empty start means that a string that fails to load still adds a blank item, so the later
    // items keep their index.
    char name[64] = "";
    LoadStringA(g_instance, IDS_MOTION_LINEAR + i, name, sizeof name);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name);
  }
  // CB_SETCURSEL clears the selection when its index is out of range, so a bad stored type is
  // corrected first.
  p.type = std::clamp(p.type, (int32_t)MOTION_LINEAR, (int32_t)MOTION_SPINLEFT);
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)p.type, 0);
  SetSpin(dialog, IDC_MOTION_DISTANCE, 1, 9999, std::clamp(p.distance, 1, 9999));
  SetSpin(dialog, IDC_MOTION_ACCEL, 1, 999, std::clamp(p.accel, 1, 999));
  // The angle is clamped and not wrapped: a stored 360 becomes 359, not 0.
  SetSpin(dialog, IDC_MOTION_ANGLE, 0, 359, std::clamp(p.angle, 0, 359));
  SetSpin(dialog, IDC_MOTION_INTENSITY, 0, 100, std::clamp(p.intensity, 0, 100));
  // Reading the values back makes the block agree with what is shown, even if the user presses OK
  // without touching anything: a stored distance of 0 comes back as 1.
  p.distance = SpinValue(dialog, IDC_MOTION_DISTANCE), p.accel = SpinValue(dialog, IDC_MOTION_ACCEL);
  p.angle = SpinValue(dialog, IDC_MOTION_ANGLE), p.intensity = SpinValue(dialog, IDC_MOTION_INTENSITY);
  CheckDlgButton(dialog, IDC_MOTION_DOUBLE, (p.flags & MOTION_DOUBLEEXPOSE) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_MOTION_MASKED, (p.flags & MOTION_MASKED) ? BST_CHECKED : BST_UNCHECKED);
  EnableMotionControls(dialog, p);
}

// The spin values return at once, because no control's enabling depends on them. A new type or
// check box state runs on to EnableMotionControls at the end.
bool MotionControlChanged(HWND dialog, MotionParams &p, int id, int code) {
  if (code == NCN_CHANGED) {
    int32_t *field = id == IDC_MOTION_DISTANCE    ? &p.distance
                     : id == IDC_MOTION_ACCEL     ? &p.accel
                     : id == IDC_MOTION_ANGLE     ? &p.angle
                     : id == IDC_MOTION_INTENSITY ? &p.intensity
                                                  : nullptr;
    // A change from an unknown control must not reach the write through the null pointer.
    if (!field) return false;
    *field = SpinValue(dialog, id);
    return true;
  }
  if (code == CBN_SELCHANGE && id == IDC_MOTION_TYPE) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // Without a selection CB_GETCURSEL gives CB_ERR, which is -1, and the lower bound drops it.
    if (at < MOTION_LINEAR || at > MOTION_SPINLEFT) return false;
    p.type = (int32_t)at;
  } else if (code == BN_CLICKED && (id == IDC_MOTION_DOUBLE || id == IDC_MOTION_MASKED)) {
    const int32_t bit = id == IDC_MOTION_DOUBLE ? MOTION_DOUBLEEXPOSE : MOTION_MASKED;
    // Only the one bit is set or cleared, so the other flags in the word survive.
    p.flags = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? p.flags | bit : p.flags & ~bit;
  } else {
    return false;
  }
  EnableMotionControls(dialog, p);
  return true;
}

// Displacement: the methods' names, red, green and blue read as inks on a
// CMYK image, which also has black; the edge rules' names.
const char *const kDisplaceMethods[] = {"Average Gray", "Maximum Gray", "Luminance", "Lightness",
                                        "Alpha",        "Red",          "Green",     "Blue"};
// The order continues the method numbers from 5: Cyan is 5, which DisplaceMapValue reads from byte
// 2, and Black is 8, read from byte 3.
const char *const kDisplaceInks[] = {"Cyan", "Magenta", "Yellow", "Black"};
// The index is stored as the edge rule, so the order must stay that of DISPLACE_WRAP,
// DISPLACE_REPEAT and DISPLACE_CANVAS, 0 to 2.
const char *const kDisplaceEdges[] = {"Wrap pixels", "Repeat pixels", "Canvas color"};

// The value is corrected in the caller's block as well as on screen. Method 8, valid on a CMYK
// image, becomes 0 when the list has just the 8 items of other images.
void FillCombo(HWND dialog, int id, const char *const *names, int count, int32_t &value) {
  HWND combo = GetDlgItem(dialog, id);
  for (int i = 0; i < count; i++) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)names[i]);
  if (value < 0 || value >= count) value = 0;
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)value, 0);
}

// The pane is needed for its colour model, which decides the method list; a pane without a record
// gets the list for images that are not CMYK.
void InitDisplaceControls(HWND dialog, HWND pane, DisplaceParams &p) {
  const ImageRecord *r = WindowRecord(pane);
  const bool cmyk = r && r->ColorModel == COLORMODEL_CMYK;
  const char *methods[9];
  // Entries 0 to 4 are common to both lists. On CMYK 5 to 8 are the inks; otherwise 5 to 7 are
  // Red, Green and Blue, and the blank ninth entry is not added because the count passed is 8.
  for (int i = 0; i < 9; i++)
    methods[i] = i < 5 ? kDisplaceMethods[i] : cmyk ? kDisplaceInks[i - 5] : i < 8 ? kDisplaceMethods[i] : "";
  FillCombo(dialog, IDC_DISPLACE_XMETHOD, methods, cmyk ? 9 : 8, p.method[0]);
  FillCombo(dialog, IDC_DISPLACE_YMETHOD, methods, cmyk ? 9 : 8, p.method[1]);
  FillCombo(dialog, IDC_DISPLACE_EDGES, kDisplaceEdges, 3, p.edges);
  const int percent[2] = {IDC_DISPLACE_XPERCENT, IDC_DISPLACE_YPERCENT},
            offset[2] = {IDC_DISPLACE_XOFFSET, IDC_DISPLACE_YOFFSET};
  for (int axis = 0; axis < 2; axis++) {
    // The ranges match those DisplaceWorkSetup clamps to, so the kernel takes the dialog's
    // percents and offsets unchanged.
    SetSpin(dialog, percent[axis], 0, 9999, std::clamp(p.percent[axis], 0, 9999));
    SetSpin(dialog, offset[axis], 0, 255, std::clamp(p.offset[axis], 0, 255));
    p.percent[axis] = SpinValue(dialog, percent[axis]), p.offset[axis] = SpinValue(dialog, offset[axis]);
  }
  CheckDlgButton(dialog, IDC_DISPLACE_XINVERT, (p.flags & DISPLACE_INVERTX) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_DISPLACE_YINVERT, (p.flags & DISPLACE_INVERTY) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_DISPLACE_ANTIALIAS, (p.flags & DISPLACE_ANTIALIAS) ? BST_CHECKED : BST_UNCHECKED);
}

bool DisplaceControlChanged(HWND dialog, DisplaceParams &p, int id, int code) {
  int32_t *field = nullptr;
  if (code == NCN_CHANGED) {
    field = id == IDC_DISPLACE_XPERCENT   ? &p.percent[0]
            : id == IDC_DISPLACE_YPERCENT ? &p.percent[1]
            : id == IDC_DISPLACE_XOFFSET  ? &p.offset[0]
            : id == IDC_DISPLACE_YOFFSET  ? &p.offset[1]
                                          : nullptr;
    if (!field) return false;
    *field = SpinValue(dialog, id);
    return true;
  }
  if (code == CBN_SELCHANGE) {
    field = id == IDC_DISPLACE_XMETHOD   ? &p.method[0]
            : id == IDC_DISPLACE_YMETHOD ? &p.method[1]
            : id == IDC_DISPLACE_EDGES   ? &p.edges
                                         : nullptr;
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // A foreign combo leaves the field null and a missing selection gives a negative index; either
    // one leaves the block alone.
    if (!field || at < 0) return false;
    *field = (int32_t)at;
    return true;
  }
  // A bit of 0 stands for a control that is not one of the three check boxes, and the test below
  // turns it away.
  const int32_t bit = id == IDC_DISPLACE_XINVERT     ? DISPLACE_INVERTX
                      : id == IDC_DISPLACE_YINVERT   ? DISPLACE_INVERTY
                      : id == IDC_DISPLACE_ANTIALIAS ? DISPLACE_ANTIALIAS
                                                     : 0;
  if (code != BN_CLICKED || !bit) return false;
  p.flags = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? p.flags | bit : p.flags & ~bit;
  return true;
}

// The colour box's swatch, or null for another control.
ColorSwatch *BoxSwatch(ShapeDialog *d, int id) {
  // The pointer leads into the live block, so ControlChanged can pass it to the picker and repaint
  // the box from the same swatch. Motion blur and displacement return from ControlChanged before
  // this is called, which leaves emboss for the last two tests.
  if (d->command == CMD_EfxGlow) return id == IDC_GLOW_COLOR ? &d->glow.color : nullptr;
  if (d->command == CMD_EfxShadow) return id == IDC_SHADOW_COLOR ? &d->shadow.color : nullptr;
  if (id == IDC_EMBOSS_HILIGHT) return &d->emboss.highlight;
  if (id == IDC_EMBOSS_SHADOW) return &d->emboss.shadow;
  return nullptr;
}

void InitControls(HWND dialog, ShapeDialog *d) {
  // A negative setting would put the upper bound below the lower one, for which std::clamp is
  // undefined.
  const int32_t most = std::max(0, g_MaxEfxSize);
  if (d->command == CMD_EfxMotion) {
    InitMotionControls(dialog, d->motion);
  } else if (d->command == CMD_EfxDisplace) {
    InitDisplaceControls(dialog, d->pane, d->displace);
  } else if (d->command == CMD_EfxGlow) {
    GlowParams &p = d->glow;
    SetSpin(dialog, IDC_GLOW_SOFTNESS, 0, most, std::clamp(p.softness, 0, most));
    SetSpin(dialog, IDC_GLOW_THICKNESS, 0, most, std::clamp(p.thickness, 0, most));
    p.softness = SpinValue(dialog, IDC_GLOW_SOFTNESS), p.thickness = SpinValue(dialog, IDC_GLOW_THICKNESS);
    // Any placement other than GLOW_OVER shows as Under, and any filter other than GLOW_ROUND as
    // Box, so one button of each pair is always checked.
    CheckRadioButton(dialog, IDC_GLOW_UNDER, IDC_GLOW_OVER, p.placement == GLOW_OVER ? IDC_GLOW_OVER : IDC_GLOW_UNDER);
    CheckRadioButton(dialog, IDC_GLOW_BOX, IDC_GLOW_ROUND, p.filter == GLOW_ROUND ? IDC_GLOW_ROUND : IDC_GLOW_BOX);
    FillColorSwatchWindow(GetDlgItem(dialog, IDC_GLOW_COLOR), &p.color, 0);
  } else if (d->command == CMD_EfxEmboss) {
    EmbossParams &p = d->emboss;
    SetSpin(dialog, IDC_EMBOSS_SIZE, 0, most, std::clamp(p.size, 0, most));
    p.size = SpinValue(dialog, IDC_EMBOSS_SIZE);
    // Clamping keeps the quotient within 0 to 7: 359 / 45 is 7, the eighth button, while 360 would
    // give 8 and point past the group. An angle between two steps shows as the lower one, so 50
    // checks the button for 45.
    const int angle = std::clamp(p.angle, 0, 359);
    CheckRadioButton(dialog, IDC_EMBOSS_ANGLE1, IDC_EMBOSS_ANGLE8, IDC_EMBOSS_ANGLE1 + angle / 45);
    CheckRadioButton(dialog, IDC_EMBOSS_UNDER, IDC_EMBOSS_OVER,
                     p.placement == EMBOSS_OVER ? IDC_EMBOSS_OVER : IDC_EMBOSS_UNDER);
    FillColorSwatchWindow(GetDlgItem(dialog, IDC_EMBOSS_HILIGHT), &p.highlight, 0);
    FillColorSwatchWindow(GetDlgItem(dialog, IDC_EMBOSS_SHADOW), &p.shadow, 0);
  } else {
    ShadowParams &p = d->shadow;
    // At least 1 keeps the range from -drop to drop in order, whatever the setting holds.
    const int32_t drop = std::max(1, g_MaxShadowDrop);
    SetSpin(dialog, IDC_SHADOW_SOFTNESS, 0, most, std::clamp(p.softness, 0, most));
    SetSpin(dialog, IDC_SHADOW_DROPX, -drop, drop, std::clamp(p.dropX, -drop, drop));
    SetSpin(dialog, IDC_SHADOW_DROPY, -drop, drop, std::clamp(p.dropY, -drop, drop));
    p.softness = SpinValue(dialog, IDC_SHADOW_SOFTNESS);
    p.dropX = SpinValue(dialog, IDC_SHADOW_DROPX), p.dropY = SpinValue(dialog, IDC_SHADOW_DROPY);
    CheckRadioButton(dialog, IDC_SHADOW_UNDER, IDC_SHADOW_OVER,
                     p.placement == SHADOW_OVER ? IDC_SHADOW_OVER : IDC_SHADOW_UNDER);
    FillColorSwatchWindow(GetDlgItem(dialog, IDC_SHADOW_COLOR), &p.color, 0);
  }
}

// A control's change into the block: true when the block changed.
bool ControlChanged(HWND dialog, ShapeDialog *d, int id, int code) {
  if (d->command == CMD_EfxMotion) return MotionControlChanged(dialog, d->motion, id, code);
  if (d->command == CMD_EfxDisplace) return DisplaceControlChanged(dialog, d->displace, id, code);
  // Colour boxes come first, and every notification from one ends in this branch. The picker opens
  // on a press alone, and any result but 1 reports no change.
  if (ColorSwatch *swatch = BoxSwatch(d, id)) {
    if (code != PBN_PRESS || PickColor(dialog, swatch, PICKER_SETTING) != 1) return false;
    FillColorSwatchWindow(GetDlgItem(dialog, id), swatch, 0);
    return true;
  }
  const bool spin = code == NCN_CHANGED, click = code == BN_CLICKED;
  if (d->command == CMD_EfxGlow) {
    GlowParams &p = d->glow;
    // The comma operator stores the value and then returns true; the same form serves the other
    // fields below.
    if (spin && id == IDC_GLOW_SOFTNESS) return p.softness = SpinValue(dialog, id), true;
    if (spin && id == IDC_GLOW_THICKNESS) return p.thickness = SpinValue(dialog, id), true;
    // The control's id itself is stored, so the constants that InitControls compares with, such as
    // GLOW_OVER, must have the ids' values.
    if (click && (id == IDC_GLOW_UNDER || id == IDC_GLOW_OVER)) return p.placement = id, true;
    if (click && (id == IDC_GLOW_BOX || id == IDC_GLOW_ROUND)) return p.filter = id, true;
    return false;
  }
  if (d->command == CMD_EfxEmboss) {
    EmbossParams &p = d->emboss;
    if (spin && id == IDC_EMBOSS_SIZE) return p.size = SpinValue(dialog, id), true;
    // This reverses the division in InitControls and needs eight consecutive ids: the fourth
    // button gives 3 * 45 = 135.
    if (click && id >= IDC_EMBOSS_ANGLE1 && id <= IDC_EMBOSS_ANGLE8)
      return p.angle = (id - IDC_EMBOSS_ANGLE1) * 45, true;
    if (click && (id == IDC_EMBOSS_UNDER || id == IDC_EMBOSS_OVER)) return p.placement = id, true;
    return false;
  }
  ShadowParams &p = d->shadow;
  if (spin && id == IDC_SHADOW_SOFTNESS) return p.softness = SpinValue(dialog, id), true;
  if (spin && id == IDC_SHADOW_DROPX) return p.dropX = SpinValue(dialog, id), true;
  if (spin && id == IDC_SHADOW_DROPY) return p.dropY = SpinValue(dialog, id), true;
  if (click && (id == IDC_SHADOW_UNDER || id == IDC_SHADOW_OVER)) return p.placement = id, true;
  return false;
}

INT_PTR CALLBACK ShapeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ShapeDialog *d = (ShapeDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      // The pointer is stored before the controls are filled, so messages that arrive from here on
      // find the record.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (ShapeDialog *)lParam;
      // Filling the controls also clamps the block, so this must come before the preview is
      // attached to show the corrected values.
      InitControls(dialog, d);
      PreviewAttach attach{};
      attach.pane = d->pane;
      attach.command = d->command;
      attach.params = d->Block();
      attach.placeKey = PlaceKeyOf(d->command);
      if (AttachPreview(dialog, &attach, 1)) UpdatePreview(DialogPreview(dialog), 1);
      return TRUE;
    }
    case WM_COMMAND: {
      // WM_COMMAND can arrive before WM_INITDIALOG, when the user slot is still zero.
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // The shared buttons get the first look, and a message handled there does not reach
      // ControlChanged.
      if (EffectDialogButton(dialog, id, d->command)) return TRUE;
      const bool changed = ControlChanged(dialog, d, id, code);
      if (changed) UpdatePreview(DialogPreview(dialog), 4);
      return changed;
    }
  }
  return FALSE;
}

}  // namespace

// Returns 1 when the options were updated, and 2 for an unknown command or any other end of the
// dialog.
int ShapeEffectDialog(HWND pane, int command) {
  const UINT id = TemplateOf(command);
  if (!id) return 2;
  // Taken before the options are copied and held until they are written back, so a second dialog
  // under this lock cannot slip in between.
  Locked<CritSec> lock(g_dialogLock);
  OptionBlock &o = ThreadOptions();
  ShapeDialog d{};
  d.command = command;
  d.pane = pane;
  d.glow = o.glow, d.emboss = o.emboss, d.shadow = o.dropShadow, d.motion = o.motion, d.displace = o.displace;
  if (RunDialogParam(g_instance, id, pane, ShapeDlgProc, (LPARAM)&d) != 1) return 2;
  // Just the command's own block goes back; the other four copies are dropped.
  if (command == CMD_EfxGlow)
    o.glow = d.glow;
  else if (command == CMD_EfxEmboss)
    o.emboss = d.emboss;
  else if (command == CMD_EfxMotion)
    o.motion = d.motion;
  else if (command == CMD_EfxDisplace)
    o.displace = d.displace;
  else
    o.dropShadow = d.shadow;
  return 1;
}
