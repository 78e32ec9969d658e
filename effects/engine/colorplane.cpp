// The colour plane: the image's colour model, the planes kept from change and
// each plane's randomize amount, edited in the Color Plane Options dialog
// (Image > Color Plane), and read by the blends of every apply.
#include "effects/effects.h"
#include "effects/engine/colorplane.h"
#include "effects/engine/lassoapply.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "platform/zaraz/zaraz.h"
#include "queue/language/qlang.h"
#include <cstring>

uint32_t ImagePlaneLocks(const ImageRecord *r) { return r ? r->PlaneLocks : 0; }

bool ImageNoiseAmounts(const ImageRecord *r, int32_t amounts[4]) {
  bool any = false;
  for (int i = 0; i < 4; i++) {
    amounts[i] = r ? r->PlaneRandom[i] : 0;
    any = any || amounts[i] != 0;
  }
  return any;
}

void GetColorPlane(const ImageRecord *r, ColorPlaneRecord *plane) {
  memset(plane, 0, sizeof *plane);
  plane->model = r->ColorModel ? r->ColorModel : COLORMODEL_RGB;
  plane->locks = r->PlaneLocks;
  for (int i = 0; i < 4; i++) plane->randomize[i] = r->PlaneRandom[i];
}

void SetColorPlane(ImageRecord *r, const ColorPlaneRecord *plane) {
  // The model follows the pixels across CMYK: a queue line may name any
  // model, but an image of blue, green, red and alpha bytes only moves
  // between RGB and HLS, and a CMYK image stays CMYK.
  const bool cmyk = (r->ImageFlags & IF_CMYK) || r->PixelBytes == 5;
  r->ColorModel = cmyk                             ? (int32_t)COLORMODEL_CMYK
                  : plane->model == COLORMODEL_HLS ? (int32_t)COLORMODEL_HLS
                                                   : (int32_t)COLORMODEL_RGB;
  r->PlaneLocks = plane->locks;
  for (int i = 0; i < 4; i++)
    r->PlaneRandom[i] = plane->randomize[i] < 0 ? 0 : plane->randomize[i] > 255 ? 255 : plane->randomize[i];
}

namespace {

RECT s_place;  // where the dialog last was since the program started (user-interface thread)

// The lock bit of each check box by model: the three colour planes, black, alpha.
int CheckBit(int model, int id) {
  if (model == COLORMODEL_CMYK) {
    switch (id) {
      case IDC_PLANE_CHECK1: return 1;      // cyan
      case IDC_PLANE_CHECK1 + 1: return 2;  // magenta
      case IDC_PLANE_CHECK1 + 2: return 3;  // yellow
      case IDC_PLANE_BLACK: return 0;
      default: return 4;  // alpha
    }
  }
  return id == IDC_PLANE_ALPHA ? 3 : id - IDC_PLANE_CHECK1;
}

void ShowModel(HWND dlg, const ColorPlaneRecord &p) {
  static const char *const kBoxes[3][3] = {
      {"R&ed", "&Grn", "&Blu"}, {"H&ue", "&Lit", "&Sat"}, {"Cy&a", "&Mag", "&Yel"}};
  static const char *const kLabels[3][4] = {
      {"Red", "Grn", "Blu", ""}, {"Hue", "Lit", "Sat", ""}, {"Cya", "Mag", "Yel", "Blk"}};
  const int m = p.model == COLORMODEL_HLS ? 1 : p.model == COLORMODEL_CMYK ? 2 : 0;
  CheckRadioButton(dlg, IDC_PLANE_RGB, IDC_PLANE_CMYK,
                   p.model == COLORMODEL_HLS    ? IDC_PLANE_HLS
                   : p.model == COLORMODEL_CMYK ? IDC_PLANE_CMYK
                                                : IDC_PLANE_RGB);
  for (int i = 0; i < 3; i++) SetDlgItemTextA(dlg, IDC_PLANE_CHECK1 + i, kBoxes[m][i]);
  for (int i = 0; i < 4; i++) SetDlgItemTextA(dlg, IDC_PLANE_LABEL1 + i, kLabels[m][i]);
  const bool cmyk = m == 2;
  // The dialog moves between RGB and HLS, never into or out of CMYK.
  EnableWindow(GetDlgItem(dlg, IDC_PLANE_CMYK), cmyk);
  EnableWindow(GetDlgItem(dlg, IDC_PLANE_RGB), !cmyk);
  EnableWindow(GetDlgItem(dlg, IDC_PLANE_HLS), !cmyk);
  for (int id : {(int)IDC_PLANE_BLACK, IDC_PLANE_SPIN1 + 3, IDC_PLANE_LABEL1 + 3})
    EnableWindow(GetDlgItem(dlg, id), cmyk);
  for (int id = IDC_PLANE_CHECK1; id <= IDC_PLANE_ALPHA; id++)
    CheckDlgButton(dlg, id, (p.locks >> CheckBit(p.model, id)) & 1 ? BST_UNCHECKED : BST_CHECKED);
}

INT_PTR CALLBACK ColorPlaneProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  ColorPlaneRecord *p = (ColorPlaneRecord *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      p = (ColorPlaneRecord *)lParam;
      for (int i = 0; i < 4; i++) {
        HWND spin = GetDlgItem(dlg, IDC_PLANE_SPIN1 + i);
        int32_t range[2] = {0, 255}, value = p->randomize[i];
        SendMessageA(spin, NCM_WHOLE, 4, (LPARAM)range);
        SendMessageA(spin, NCM_SETVALUE, 4, (LPARAM)&value);
      }
      ShowModel(dlg, *p);
      if (s_place.right > s_place.left)
        SetWindowPos(dlg, nullptr, s_place.left, s_place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_MOVE: GetWindowRect(dlg, &s_place); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDC_PLANE_RGB || id == IDC_PLANE_HLS || id == IDC_PLANE_CMYK) {
        if (HIWORD(wParam) == BN_CLICKED && p->model != id) {
          p->model = id;
          p->locks = 0;  // another model: every plane free again
          ShowModel(dlg, *p);
        }
        return TRUE;
      }
      if (id >= IDC_PLANE_CHECK1 && id <= IDC_PLANE_ALPHA) {
        if (HIWORD(wParam) == BN_CLICKED) p->locks ^= 1u << CheckBit(p->model, id);
        return TRUE;
      }
      if (id == IDOK) {
        for (int i = 0; i < 4; i++) {
          const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, IDC_PLANE_SPIN1 + i, NCM_GETVALUE, 4, 0);
          p->randomize[i] = v ? *v : 0;
        }
      }
      if (OptionsDialogButton(dlg, id, IDD_COLORPLANE)) return TRUE;
      break;
    }
  }
  return FALSE;
}

}  // namespace

int ImageColorPlaneDialog(HWND window, ColorPlaneRecord *plane) {
  Locked<CritSec> lock(g_dialogLock);
  ColorPlaneRecord copy = *plane;
  if (RunDialogParam(g_instance, IDD_COLORPLANE, window, ColorPlaneProc, (LPARAM)&copy) != 1) return 0;
  *plane = copy;
  return 1;
}

int ColorPlaneCmd(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ColorPlaneRecord plane;
  GetColorPlane(c.record, &plane);
  OptionBlock &o = ThreadOptions();
  // A queue line's keywords, over the image's record its hook put in first.
  if (QueuePlaying()) plane = o.colorPlane;
  if (!QueueSkipsDialog() && ImageColorPlaneDialog(c.pane, &plane) != 1) return 0;
  ClearShowDialog();
  SetColorPlane(c.record, &plane);
  GetColorPlane(c.record, &o.colorPlane);  // what a recorded line shows
  RefreshToolWindows(c.record);
  RecordCommand(c, c.command);
  return 0;
}

int ImageColorPlaneQueueHook(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (o && r && (mode == QH_TOKEN || mode == QH_INSERT)) GetColorPlane(r, &o->colorPlane);
  return QR_DISPATCH;
}
