// The Object Shadow Options dialog: a copy of the shadow settings edited
// under the dialog lock and given back on OK, the numbers typed beside the
// sliders held to their ranges, and a preview of a sample shape casting the
// shadow the settings describe. User-interface thread.
#include "objects/objects.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "effects/filters/dialogs.h"
#include "effects/preview/preview.h"
#include "effects/shape/kernels.h"
#include "objects/model/model.h"
#include "objects/dialogs/shadowdlg.h"
#include "objects/dialogs/sliderfields.h"
#include "paint/rowkernels.h"
#include "panels/panels.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct ShadowDialog {
  ShadowSettings s;
  bool filling;  // the dialog sets its own controls: their notices change nothing
};
RECT s_rect;  // where the dialog was last, restored when it opens again

// The slider beside each edit box, and the value's range.
const SliderField kTyped[] = {
    {IDC_OBJSHADOW_ANGLETEXT, IDC_OBJSHADOW_ANGLE, 0, 359},
    {IDC_OBJSHADOW_SOFTTEXT, IDC_OBJSHADOW_SOFT, 0, 127},
    {IDC_OBJSHADOW_TRANSTEXT, IDC_OBJSHADOW_TRANS, 0, 255},
};

int32_t ValueOf(const ShadowSettings &s, int edit) {
  return edit == IDC_OBJSHADOW_ANGLETEXT  ? (int32_t)s.angle
         : edit == IDC_OBJSHADOW_SOFTTEXT ? s.softness
                                          : s.transparency;
}
void SetValue(ShadowSettings &s, int edit, int32_t v) {
  if (edit == IDC_OBJSHADOW_ANGLETEXT)
    s.angle = v;
  else if (edit == IDC_OBJSHADOW_SOFTTEXT)
    s.softness = v;
  else
    s.transparency = v;
}

// ---- Preview

// The sample: a disc over a square, opaque, on transparency; 4 bytes a
// pixel, bottom row first.
std::vector<uint8_t> Sample(int w, int h) {
  std::vector<uint8_t> px((size_t)w * h * 4, 0);
  const int side = std::min(w, h) * 2 / 5, x0 = w / 2 - side * 3 / 4, y0 = h / 2 - side / 4;
  const double cx = w / 2.0 + side / 4.0, cy = h / 2.0 - side / 4.0, radius = side / 2.0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *p = &px[((size_t)y * w + x) * 4];
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius)
        p[0] = 40, p[1] = 150, p[2] = 240, p[3] = 255;  // orange
      else if (x >= x0 && x < x0 + side && y >= y0 && y < y0 + side)
        p[0] = 200, p[1] = 90, p[2] = 30, p[3] = 255;  // blue
    }
  return px;
}

struct SampleRows {
  const std::vector<uint8_t> *px;
  int w, h;
};
// Columns beyond the sides and rows beyond the top and bottom are transparent.
int FetchSample(void *context, uint8_t *dest, int x0, int x1, int y, int reach) {
  const SampleRows &s = *(const SampleRows *)context;
  for (int x = x0 - reach; x <= x1 + reach; x++, dest += 4) {
    if (y < 0 || y >= s.h || x < 0 || x >= s.w)
      memset(dest, 0, 4);
    else
      memcpy(dest, &(*s.px)[((size_t)y * s.w + x) * 4], 4);
  }
  return 0;
}

// Lines two pixels wide between 10 x 10 cells, the remainders spread.
void DrawGrid(std::vector<uint32_t> &px, int w, int h) {
  auto lines = [](int size) {
    std::vector<int> at;
    int pos = 0, carry = 5;
    for (int i = 1; i < 10; i++) {
      pos += size / 10;
      carry += size % 10;
      if (carry >= 10) pos++, carry -= 10;
      at.push_back(pos);
    }
    return at;
  };
  // Rows run bottom first: a line's top row is h - 1 - its place from the top.
  for (int at : lines(h))
    for (int x = 0; x < w; x++) {
      if (h - 1 - at >= 0) px[(size_t)(h - 1 - at) * w + x] = 0x9F9F9F;
      if (h - 2 - at >= 0) px[(size_t)(h - 2 - at) * w + x] = 0xBFBFBF;
    }
  for (int at : lines(w))
    for (int y = 0; y < h; y++) {
      if (at < w) px[(size_t)y * w + at] = 0xBFBFBF;
      if (at + 1 < w) px[(size_t)y * w + at + 1] = 0x9F9F9F;
    }
}

}  // namespace

void ShadowPreviewDraw(HWND dialog, const ShadowSettings &s) {
  HWND box = GetDlgItem(dialog, IDC_OBJSHADOW_PREVIEW);
  RECT client{};
  if (!box || !GetClientRect(box, &client)) return;
  const int w = client.right, h = client.bottom;
  if (w < 2 || h < 2) return;
  std::vector<uint32_t> out((size_t)w * h, 0xFFFFFFu);
  if (s.transparency < 255) DrawGrid(out, w, h);
  uint8_t *picture = (uint8_t *)out.data();
  const std::vector<uint8_t> sample = Sample(w, h);
  if (s.cast != SHADOW_NONE) {
    int32_t dx = 0, dy = 0;
    PolarOffset(ObjTrunc(s.angle * 10), std::clamp(s.offset, 0, 9999), &dx, &dy);
    ShapeColour colour{{s.color.blue, s.color.green, s.color.red, (uint8_t)std::clamp(s.transparency, 0, 255)}};
    ShadowWork work;
    SampleRows rows{&sample, w, h};
    std::vector<uint8_t> row((size_t)w * 4);
    if (ShadowWorkSetup(work, std::clamp(s.softness, 0, 127), dx, dy, true, colour, 0, w - 1, w, 4) == 0)
      for (int y = 0; y < h; y++)
        if (ShadowComputeRow(work, y, 0, w - 1, row.data(), FetchSample, &rows) == 0)
          CompositeRowAlpha(row.data(), picture + (size_t)y * w * 4, w, 4, 1);
  }
  for (int y = 0; y < h; y++) CompositeRowAlpha(&sample[(size_t)y * w * 4], picture + (size_t)y * w * 4, w, 4, 1);
  ShowBoxPixels(box, out.data(), w, h);
}

namespace {

void Fill(HWND dialog, ShadowDialog &d) {
  d.filling = true;
  ShadowSettings &s = d.s;
  CheckRadioButton(dialog, IDC_OBJSHADOW_NONE, IDC_OBJSHADOW_OBJECTS,
                   s.cast == SHADOW_BACK || s.cast == SHADOW_OBJECTS ? s.cast : SHADOW_NONE);
  SetSpin(dialog, IDC_OBJSHADOW_OFFSET, 0, 9999, std::clamp(s.offset, 0, 9999));
  for (const SliderField &t : kTyped) ShowSliderField(dialog, t, ValueOf(s, t.edit));
  FillColorSwatchWindow(GetDlgItem(dialog, IDC_OBJSHADOW_COLOR), &s.color, 0);
  CheckDlgButton(dialog, IDC_OBJSHADOW_ANGLEONLY, BST_UNCHECKED);
  d.filling = false;
}

// A control's change into the copy: true when it changed.
bool Changed(HWND dialog, ShadowDialog &d, int id, int code) {
  ShadowSettings &s = d.s;
  if (id >= IDC_OBJSHADOW_NONE && id <= IDC_OBJSHADOW_OBJECTS && code == BN_CLICKED) return s.cast = id, true;
  if (id == IDC_OBJSHADOW_OFFSET && code == NCN_CHANGED) return s.offset = SpinValue(dialog, id), true;
  if (id == IDC_OBJSHADOW_ANGLEONLY && code == BN_CLICKED) {
    s.flags =
        IsDlgButtonChecked(dialog, id) == BST_CHECKED ? (s.flags | SHADOW_ANGLEONLY) : (s.flags & ~SHADOW_ANGLEONLY);
    return true;
  }
  if (id == IDC_OBJSHADOW_COLOR) {
    if (code != PBN_PRESS || PickColor(dialog, &s.color, PICKER_SETTING) != 1) return false;
    FillColorSwatchWindow(GetDlgItem(dialog, id), &s.color, 0);
    return true;
  }
  for (const SliderField &t : kTyped) {
    int32_t v = 0;
    if (TakeSliderField(dialog, t, id, code, &v, &d.filling)) return SetValue(s, t.edit, v), true;
  }
  return false;
}

INT_PTR CALLBACK ShadowDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ShadowDialog *d = (ShadowDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (ShadowDialog *)lParam;
      // A cast is what opening the dialog is for, when the preference says so.
      if (g_PersonalityShadowEnableOnSel && d->s.cast == SHADOW_NONE) d->s.cast = SHADOW_BACK;
      d->s.flags &= ~SHADOW_ANGLEONLY;
      Fill(dialog, *d);
      // Only the angle is worth giving to several objects at once.
      EnableWindow(GetDlgItem(dialog, IDC_OBJSHADOW_ANGLEONLY), g_objState.selectedCount >= 2);
      if (s_rect.right > s_rect.left) PlaceWindow(dialog, &s_rect);
      ShadowPreviewDraw(dialog, d->s);
      return TRUE;
    case WM_MOVE: GetWindowRect(dialog, &s_rect); break;
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (OptionsDialogButton(dialog, id, CMD_ApplyShadow)) return TRUE;
      if (d->filling || !Changed(dialog, *d, id, code)) return FALSE;
      ShadowPreviewDraw(dialog, d->s);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

int ShadowOptionsDialog(HWND owner, ShadowSettings *block) {
  Locked<CritSec> lock(g_dialogLock);
  ShadowDialog d{*block, false};
  if (RunDialogParam(g_instance, IDD_OBJSHADOW, owner, ShadowDlgProc, (LPARAM)&d) != 1) return 2;
  *block = d.s;
  return 1;
}
