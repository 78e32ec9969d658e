// The Ramps Palette: the ramp part of the palette editor over a copy of the
// ramp settings, given back on OK: the ramp's type and mode, its angle (a
// typed number held to 0-359), its five colours as wells and a preview of
// the ramp in which the fifth point or the centre is dragged (a double
// click puts it back in the middle). Editing colours and marking the
// palette range are the palette editor's, which is not available yet.
// User-interface thread.
#include "panels/panels.h"
#include "core/app/app.h"
#include "core/commands/notavailable.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "objects/model/model.h"
#include "objects/fills/ramp.h"
#include "objects/dialogs/sliderfields.h"
#include "effects/preview/preview.h"
#include "paint/rowkernels.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct RampDialog {
  RampSettings ramp;
  const ColorSwatch *palette;  // the palette or table the range refers to
  bool filling;
  bool dragging;  // the fifth point's well follows the pointer
  POINT pressCursor, pressWell;
};
RECT s_rect;  // where the dialog was last, restored when it opens again

const SliderField kAngle = {IDC_RAMPS_ANGLETEXT, IDC_RAMPS_ANGLE, 0, 359};
const int kStops[5] = {IDC_RAMPS_STOP1, IDC_RAMPS_STOP2, IDC_RAMPS_STOP3, IDC_RAMPS_STOP4, IDC_RAMPS_STOP5};

RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  HWND w = GetDlgItem(dialog, id);
  if (w && GetWindowRect(w, &r)) MapWindowPoints(nullptr, dialog, (POINT *)&r, 2);
  return r;
}

// The fifth point's well at its place in the preview, thousandths of the
// room the preview leaves it (y from the bottom).
void PlaceRampPoint(HWND dialog, const RampSettings &ramp) {
  const RECT p = ChildRect(dialog, IDC_RAMPS_PREVIEW), w = ChildRect(dialog, IDC_RAMPS_STOP5);
  const int ww = w.right - w.left, wh = w.bottom - w.top;
  const int left = p.left + ((p.right - p.left - ww) * ramp.centerX + 500) / 1000;
  const int top = p.top + ((p.bottom - p.top - wh) * (1000 - ramp.centerY) + 500) / 1000;
  SetWindowPos(GetDlgItem(dialog, IDC_RAMPS_STOP5), HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void DrawStops(HWND dialog, const RampSettings &ramp) {
  for (int i = 0; i < 5; i++) FillColorSwatchWindow(GetDlgItem(dialog, kStops[i]), &ramp.stops[i], 1);
}

// A 10 x 10 grid of paired black and white lines behind a ramp that is not
// opaque; bottom row first.
void DrawGrid(std::vector<uint32_t> &px, int w, int h) {
  for (int k = 1; k < 10; k++) {
    const int x = k * w / 10, y = k * h / 10;
    for (int i = 0; i < h; i++) {
      px[(size_t)i * w + x] = 0;
      if (x + 1 < w) px[(size_t)i * w + x + 1] = 0xFFFFFF;
    }
    for (int i = 0; i < w; i++) {
      px[(size_t)y * w + i] = 0;
      if (y + 1 < h) px[(size_t)(y + 1) * w + i] = 0xFFFFFF;
    }
  }
}

void DrawRampPreview(HWND dialog, const RampDialog &d) {
  HWND box = GetDlgItem(dialog, IDC_RAMPS_PREVIEW);
  RECT client{};
  if (!box || !GetClientRect(box, &client) || client.right < 2 || client.bottom < 2) return;
  const int w = client.right, h = client.bottom;
  std::vector<uint32_t> px((size_t)w * h, 0x80808080u);
  ObjAttributes a{};
  ObjDefaultAttributes(&a);
  if (ObjSetRampFill(&a, d.ramp, d.palette, 255)) {
    const bool translucent = a.translucent != 0;
    if (translucent) DrawGrid(px, w, h);
    RampFacets *facets = BuildRampFacets({0, 0, w - 1, h - 1}, a, 0);
    a.fillCache = facets;
    std::vector<uint8_t> row((size_t)w * 4);
    for (int y = 0; facets && y < h; y++) {
      std::fill(row.begin(), row.end(), 0);
      if (!RampRenderRow(*facets, a, y, row.data(), 0, w - 1, 4)) break;
      uint8_t *out = (uint8_t *)&px[(size_t)y * w];
      if (translucent)
        CompositeRowAlpha(row.data(), out, w, 4, 1);
      else
        std::copy(row.begin(), row.end(), out);
    }
    a.fillCache = nullptr;
    free(facets);
  }
  ObjFreeAttributeData(&a);
  ShowBoxPixels(box, px.data(), w, h);
}

// The fifth well shows for 5 Pt (the fifth point) and Circ (the centre);
// the angle is a Line's only.
void ShowRampTypeControls(HWND dialog, const RampSettings &ramp) {
  const bool point = ramp.type == RAMP_5PT || ramp.type == RAMP_CIRC;
  ShowWindow(GetDlgItem(dialog, IDC_RAMPS_STOP5), point ? SW_SHOW : SW_HIDE);
  if (point) PlaceRampPoint(dialog, ramp);
  const bool line = ramp.type == RAMP_LINE;
  EnableWindow(GetDlgItem(dialog, IDC_RAMPS_ANGLE), line);
  EnableWindow(GetDlgItem(dialog, IDC_RAMPS_ANGLETEXT), line);
  EnableWindow(GetDlgItem(dialog, IDC_RAMPS_SETRANGE), ramp.type == RAMP_CIRC || line);
  for (int i = 0; i < 4; i++) EnableWindow(GetDlgItem(dialog, kStops[i]), !line && ramp.type != RAMP_CIRC);
}

void Fill(HWND dialog, RampDialog &d) {
  d.filling = true;
  RampSettings &r = d.ramp;
  if (r.type < RAMP_4PT || r.type > RAMP_LINE) r.type = RAMP_LINE;
  r.mode = r.mode ? 1 : 0;
  r.angle = std::clamp(r.angle, kAngle.low, kAngle.high);
  r.centerX = std::clamp(r.centerX, 0, 1000), r.centerY = std::clamp(r.centerY, 0, 1000);
  CheckRadioButton(dialog, IDC_RAMPS_4PT, IDC_RAMPS_LINE, r.type);
  CheckRadioButton(dialog, IDC_RAMPS_COLOR, IDC_RAMPS_ALPHA, r.mode ? IDC_RAMPS_ALPHA : IDC_RAMPS_COLOR);
  ShowSliderField(dialog, kAngle, r.angle);
  d.filling = false;
}

// The fifth well follows the pointer from where the press took it, kept
// inside the preview; its place gives the point.
void DragPoint(HWND dialog, RampDialog &d) {
  POINT now;
  GetCursorPos(&now);
  const RECT p = ChildRect(dialog, IDC_RAMPS_PREVIEW), w = ChildRect(dialog, IDC_RAMPS_STOP5);
  const int ww = w.right - w.left, wh = w.bottom - w.top;
  const int rangeW = std::max<int>(p.right - p.left - ww, 1), rangeH = std::max<int>(p.bottom - p.top - wh, 1);
  const int left = std::clamp<int>(d.pressWell.x + now.x - d.pressCursor.x, p.left, p.left + rangeW);
  const int top = std::clamp<int>(d.pressWell.y + now.y - d.pressCursor.y, p.top, p.top + rangeH);
  d.ramp.centerX = std::clamp<int32_t>((rangeW / 2 + 1000 * (left - (int)p.left)) / rangeW, 0, 1000);
  d.ramp.centerY = std::clamp<int32_t>((rangeH / 2 + 1000 * ((int)p.bottom - (top + wh))) / rangeH, 0, 1000);
  PlaceRampPoint(dialog, d.ramp);
}

INT_PTR CALLBACK RampDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  RampDialog *d = (RampDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (RampDialog *)lParam;
      Fill(dialog, *d);
      if (s_rect.right > s_rect.left) PlaceWindow(dialog, &s_rect);
      ShowRampTypeControls(dialog, d->ramp);
      DrawStops(dialog, d->ramp);
      DrawRampPreview(dialog, *d);
      return TRUE;
    case WM_MOVE: GetWindowRect(dialog, &s_rect); break;
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (OptionsDialogButton(dialog, id, CMD_RampColors)) return TRUE;
      if (d->filling) return FALSE;
      RampSettings &r = d->ramp;
      if (id >= IDC_RAMPS_4PT && id <= IDC_RAMPS_LINE && code == BN_CLICKED) {
        r.type = id;
        ShowRampTypeControls(dialog, r);
        DrawRampPreview(dialog, *d);
        return TRUE;
      }
      if ((id == IDC_RAMPS_COLOR || id == IDC_RAMPS_ALPHA) && code == BN_CLICKED) {
        r.mode = id == IDC_RAMPS_ALPHA;
        DrawRampPreview(dialog, *d);
        return TRUE;
      }
      if (id == IDC_RAMPS_SETRANGE && code == BN_CLICKED) {
        FeatureNotAvailable("The palette editor");
        return TRUE;
      }
      if (TakeSliderField(dialog, kAngle, id, code, &r.angle, &d->filling)) {
        DrawRampPreview(dialog, *d);
        return TRUE;
      }
      if (id == IDC_RAMPS_STOP5 && code == PBN_PRESS) {
        GetCursorPos(&d->pressCursor);
        const RECT w = ChildRect(dialog, IDC_RAMPS_STOP5);
        d->pressWell = {w.left, w.top};
        d->dragging = true;
        return TRUE;
      }
      if (id == IDC_RAMPS_STOP5 && code == PBN_MOVE && d->dragging) {
        DragPoint(dialog, *d);
        return TRUE;
      }
      if (id == IDC_RAMPS_STOP5 && (code == PBN_RELEASE || code == PBN_CAPTURELOST) && d->dragging) {
        d->dragging = false;
        DrawRampPreview(dialog, *d);
        return TRUE;
      }
      if (id == IDC_RAMPS_PREVIEW && code == PBN_DOUBLE) {
        r.centerX = r.centerY = 500;
        if (r.type == RAMP_5PT || r.type == RAMP_CIRC) PlaceRampPoint(dialog, r);
        DrawRampPreview(dialog, *d);
        return TRUE;
      }
      // A stop's colour is chosen in the palette editor.
      for (int i = 0; i < 5; i++)
        if (id == kStops[i] && code == PBN_PRESS && !(i == 4 && d->dragging)) {
          FeatureNotAvailable("The palette editor");
          return TRUE;
        }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

int RunRampsPalette(HWND owner, RampSettings *ramp) {
  if (!ramp) return 2;
  Locked<CritSec> lock(g_dialogLock);
  const OptionBlock &o = ThreadOptions();
  RampDialog d{*ramp, RampPalette(*ramp, o.rampTable, o.palettePtr ? o.palettePtr : o.palette), false, false, {}, {}};
  if (RunDialogParam(g_instance, IDD_RAMPS, owner, RampDlgProc, (LPARAM)&d) != 1) return 2;
  *ramp = d.ramp;
  return 1;
}
