// Shade Options: a copy of the warp mesh's shading words edited under the
// dialog lock and given back on OK. The light's drawing and the preview on
// the image are the warp engine's. User-interface thread.
#include "effects/ramps/shadedlg.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "effects/effects.h"
#include "effects/filters/dialogs.h"
#include "geometry/geometry.h"
#include "objects/dialogs/sliderfields.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <cmath>

// Edits a copy of a warp mesh's shading settings in a modal dialog and hands it to the command
// that applies them. The dialog procedure loads the controls from the copy, then passes each
// notification to a routine that stores the new value, and redraws the light's drawing when
// something was taken. Shading types and radio button ids are used as the same numbers throughout,
// so the two sets must stay equal. The caller's mesh is written only when the dialog answers 1;
// the command then refreshes a ready mesh and records itself.
bool ShadeControlEnabled(int32_t shadeType, int control) {
  switch (control) {
    case IDC_SHADE_VALUE:
    case IDC_SHADE_GLOSS: return shadeType == WARP_PHONG;
    case IDC_SHADE_FILL:
    case IDC_SHADE_MAIN:
    case IDC_SHADE_ANGLEH:
    case IDC_SHADE_ANGLEV:
    case IDC_SHADE_ANGLEHTEXT:
    case IDC_SHADE_ANGLEVTEXT: return shadeType != WARP_FLAT;
  }
  return true;
}

namespace {

struct ShadeDialog {
  WarpMesh mesh;
  // True while Fill loads the controls; notifications sent meanwhile are dropped, so a half-loaded
  // dialog can't write back into mesh.
  bool filling;
};
RECT s_rect;  // where the dialog was last, restored when it opens again

// The limits repeat the clamps in Fill; change both together.
const SliderField kAngleH = {IDC_SHADE_ANGLEHTEXT, IDC_SHADE_ANGLEH, -90, 90};
const SliderField kAngleV = {IDC_SHADE_ANGLEVTEXT, IDC_SHADE_ANGLEV, -90, 90};

// The hundredths spins: the light's fill and main and the highlight's value
// 0 to 9.99, the gloss .1 to 9.99 in tenths.
struct Hundredths {
  int id;
  // Which word of the mesh the spin edits, so that one table serves loading and reading alike.
  int32_t WarpMesh::*field;
  // In hundredths, as the mesh keeps it: 10 is 0.1.
  int32_t low;
  // In the units the spin shows, not in hundredths.
  double step;
};
const Hundredths kHundredths[] = {
    {IDC_SHADE_FILL, &WarpMesh::fill, 0, 0.01},
    {IDC_SHADE_MAIN, &WarpMesh::main, 0, 0.01},
    {IDC_SHADE_VALUE, &WarpMesh::highlightValue, 0, 0.01},
    {IDC_SHADE_GLOSS, &WarpMesh::gloss, 10, 0.1},
};

// The mesh counts hundredths and the spin takes doubles: 250 goes out as 2.5. The 8 sent along is
// the size of a double.
void SetHundredths(HWND dialog, const Hundredths &h, int32_t value) {
  HWND spin = GetDlgItem(dialog, h.id);
  double range[2] = {h.low / 100.0, 9.99}, step = h.step, v = value / 100.0;
  SendMessageA(spin, NCM_DECIMAL, 8, (LPARAM)range);
  SendMessageA(spin, NCM_DECIMALS, 2, 0);
  SendMessageA(spin, NCM_STEP, 8, (LPARAM)&step);
  SendMessageA(spin, NCM_SETVALUE, 8, (LPARAM)&v);
}

// Rounds instead of truncating, since 0.29 * 100 falls just under 29 as a double and would be
// stored as 28. A null answer gives the field's low limit.
int32_t HundredthsValue(HWND dialog, const Hundredths &h) {
  const double *v = (const double *)SendDlgItemMessageA(dialog, h.id, NCM_GETVALUE, 8, 0);
  return std::clamp<int32_t>(v ? (int32_t)std::lround(*v * 100.0) : h.low, h.low, 999);
}

void EnableByType(HWND dialog, int32_t type) {
  // Walks the ids as a run of consecutive numbers; one that ShadeControlEnabled doesn't name is
  // enabled.
  for (int id = IDC_SHADE_HIGH; id <= IDC_SHADE_ANGLEVTEXT; id++)
    EnableWindow(GetDlgItem(dialog, id), ShadeControlEnabled(type, id));
}

// Clamps the copy itself as well as what is shown, so the mesh and its controls agree from the
// start.
void Fill(HWND dialog, ShadeDialog &d) {
  d.filling = true;
  WarpMesh &m = d.mesh;
  if (m.shadeType < WARP_FLAT || m.shadeType > WARP_PHONG) m.shadeType = WARP_PHONG;
  for (const Hundredths &h : kHundredths) {
    m.*h.field = std::clamp<int32_t>(m.*h.field, h.low, 999);
    SetHundredths(dialog, h, m.*h.field);
  }
  m.depthHigh = std::clamp<int32_t>(m.depthHigh, 0, 999), m.depthLow = std::clamp<int32_t>(m.depthLow, 0, 999);
  SetSpin(dialog, IDC_SHADE_HIGH, 0, 999, m.depthHigh);
  SetSpin(dialog, IDC_SHADE_LOW, 0, 999, m.depthLow);
  m.lightAngleH = std::clamp<int32_t>(m.lightAngleH, -90, 90);
  m.lightAngleV = std::clamp<int32_t>(m.lightAngleV, -90, 90);
  ShowSliderField(dialog, kAngleH, m.lightAngleH);
  ShowSliderField(dialog, kAngleV, m.lightAngleV);
  CheckRadioButton(dialog, IDC_SHADE_FLAT, IDC_SHADE_PHONG, m.shadeType);
  CheckRadioButton(dialog, IDC_SHADE_NORMAL, IDC_SHADE_REVERSE,
                   (m.flags & WARP_SHADEREVERSE) ? IDC_SHADE_REVERSE : IDC_SHADE_NORMAL);
  CheckDlgButton(dialog, IDC_SHADE_ONLY, (m.flags & WARP_SHADEONLY) ? BST_CHECKED : BST_UNCHECKED);
  EnableByType(dialog, m.shadeType);
  d.filling = false;
}

// Stores one control's new value in the mesh; true tells the caller to redraw.
bool Changed(HWND dialog, ShadeDialog &d, int id, int code) {
  WarpMesh &m = d.mesh;
  if (id >= IDC_SHADE_FLAT && id <= IDC_SHADE_PHONG && code == BN_CLICKED) {
    m.shadeType = id;
    EnableByType(dialog, id);
    return true;
  }
  if ((id == IDC_SHADE_NORMAL || id == IDC_SHADE_REVERSE) && code == BN_CLICKED) {
    m.flags = id == IDC_SHADE_REVERSE ? (m.flags | WARP_SHADEREVERSE) : (m.flags & ~WARP_SHADEREVERSE);
    return true;
  }
  if (id == IDC_SHADE_ONLY && code == BN_CLICKED) {
    m.flags = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? (m.flags | WARP_SHADEONLY) : (m.flags & ~WARP_SHADEONLY);
    return true;
  }
  // The comma makes the result true whatever was stored, so a depth of 0 still counts as a change.
  if (id == IDC_SHADE_HIGH && code == NCN_CHANGED) return m.depthHigh = SpinValue(dialog, id), true;
  if (id == IDC_SHADE_LOW && code == NCN_CHANGED) return m.depthLow = SpinValue(dialog, id), true;
  for (const Hundredths &h : kHundredths)
    if (id == h.id && code == NCN_CHANGED) return m.*h.field = HundredthsValue(dialog, h), true;
  if (TakeSliderField(dialog, kAngleH, id, code, &m.lightAngleH, &d.filling)) return true;
  if (TakeSliderField(dialog, kAngleV, id, code, &m.lightAngleV, &d.filling)) return true;
  return false;
}

INT_PTR CALLBACK ShadeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ShadeDialog *d = (ShadeDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (ShadeDialog *)lParam;
      Fill(dialog, *d);
      // Comes after Fill, so the drawing uses the clamped values.
      DrawWarpShadingPreview(&d->mesh, dialog);
      // The rectangle is empty until a move has been noted; the dialog then keeps its default
      // place.
      if (s_rect.right > s_rect.left) PlaceWindow(dialog, &s_rect);
      return TRUE;
    case WM_MOVE: GetWindowRect(dialog, &s_rect); break;
    case WM_COMMAND: {
      // Commands can arrive before WM_INITDIALOG has stored the pointer.
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (OptionsDialogButton(dialog, id, CMD_ImageShade)) return TRUE;
      if (id == IDC_SHADE_PREVIEW && code == BN_CLICKED) {
        // Shows the working copy; the caller's mesh stays as it was.
        PreviewShadeSettings(GetParent(dialog), d->mesh);
        return TRUE;
      }
      if (d->filling || !Changed(dialog, *d, id, code)) return FALSE;
      DrawWarpShadingPreview(&d->mesh, dialog);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

// Returns 1 when mesh was changed, 2 when it was left alone or null. The lock is held for as long
// as the dialog is open.
int ImageShadeDialog(HWND window, int, WarpMesh *mesh) {
  if (!mesh) return 2;
  Locked<CritSec> lock(g_dialogLock);
  ShadeDialog d{*mesh, false};
  const INT_PTR answer = RunDialogParam(g_instance, IDD_SHADE, window, ShadeDlgProc, (LPARAM)&d);
  // What Preview showed gives way to the settings in force.
  PreviewShadeSettings(window, ThreadOptions().warp);
  if (answer != 1) return 2;
  *mesh = d.mesh;
  return 1;
}

int CmdImageShade(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  // A queue's line set the words itself; the warp engine takes the change.
  if (!QueueSkipsDialog() && ImageShadeDialog(c.window, 0, &ThreadOptions().warp) != 1) return 0;
  // A mesh on the window shows the new shading in its preview.
  if (IsWarpReady()) RefreshWarpMesh(c.pane, &ThreadOptions().warp);
  // Reached only with accepted or queued settings; a cancelled dialog has returned above and
  // leaves no record.
  RecordCommand(c, c.command);
  return 0;
}
