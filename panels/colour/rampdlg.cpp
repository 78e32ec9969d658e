// The palette editor's ramp part (Ramps Palette): the ramp's type and mode,
// its angle (a typed number held to 0-359), its five stops as wells that
// take and give colours, and a preview of the ramp in which the fifth point
// or the centre is dragged (a double click puts it back in the middle).
// User-interface thread, inside the editor (panels/colour/paletteeditor.h).
#include "panels/colour/paletteeditor.h"
#include "panels/panels.h"
#include "core/app/app.h"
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

const SliderField kAngle = {IDC_RAMPS_ANGLETEXT, IDC_RAMPS_ANGLE, 0, 359};
const int kStops[5] = {IDC_RAMPS_STOP1, IDC_RAMPS_STOP2, IDC_RAMPS_STOP3, IDC_RAMPS_STOP4, IDC_RAMPS_STOP5};

RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  HWND w = GetDlgItem(dialog, id);
  if (w && GetWindowRect(w, &r)) MapWindowPoints(nullptr, dialog, (POINT *)&r, 2);
  return r;
}

bool ScreenInChild(HWND dialog, int id, POINT screen) {
  RECT r{};
  HWND w = GetDlgItem(dialog, id);
  return w && IsWindowVisible(w) && GetWindowRect(w, &r) && PtInRect(&r, screen);
}

// The fifth point's well at its place in the preview, thousandths of the
// room the preview leaves it (y from the bottom).
void PlaceRampPoint(HWND dialog) {
  const RampSettings &ramp = g_paletteEditor.ramp;
  const RECT p = ChildRect(dialog, IDC_RAMPS_PREVIEW), w = ChildRect(dialog, IDC_RAMPS_STOP5);
  const int ww = w.right - w.left, wh = w.bottom - w.top;
  const int left = p.left + RampOffsetFromPoint(ramp.centerX, p.right - p.left - ww);
  const int top = p.top + RampOffsetFromPoint(1000 - ramp.centerY, p.bottom - p.top - wh);
  SetWindowPos(GetDlgItem(dialog, IDC_RAMPS_STOP5), HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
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

// The fifth point's well follows the pointer (now, a move's screen point)
// from where the press took it, kept inside the preview; its place gives the
// point.
void DragPoint(HWND dialog, POINT now) {
  PaletteEditor &e = g_paletteEditor;
  const RECT p = ChildRect(dialog, IDC_RAMPS_PREVIEW), w = ChildRect(dialog, IDC_RAMPS_STOP5);
  const int ww = w.right - w.left, wh = w.bottom - w.top;
  const int rangeW = std::max<int>(p.right - p.left - ww, 1), rangeH = std::max<int>(p.bottom - p.top - wh, 1);
  const int left = std::clamp<int>(e.pressWell.x + now.x - e.pressCursor.x, p.left, p.left + rangeW);
  const int top = std::clamp<int>(e.pressWell.y + now.y - e.pressCursor.y, p.top, p.top + rangeH);
  e.ramp.centerX = RampPointFromOffset(left - (int)p.left, rangeW);
  e.ramp.centerY = RampPointFromOffset((int)p.bottom - (top + wh), rangeH);
  PlaceRampPoint(dialog);
}

// A press on a stop well (0-4) at a screen point, only while Spread and Set
// Range are off.
void PressStop(HWND dialog, int stop, POINT at) {
  PaletteEditor &e = g_paletteEditor;
  RampSettings &r = e.ramp;
  if (e.modes.on[PALETTE_SPREAD] || e.modes.on[PALETTE_SETRANGE]) return;
  const bool point = r.type == RAMP_5PT || r.type == RAMP_CIRC;
  if (stop == 4) {
    if (!point) return;
    e.pressCursor = at;
    const RECT w = ChildRect(dialog, IDC_RAMPS_STOP5);
    e.pressWell = {w.left, w.top};
    e.pressX = r.centerX, e.pressY = r.centerY;
    // The centre of a circle has no colour of its own: it only moves.
    if (r.type == RAMP_CIRC) {
      e.pointDrag = true;
      return;
    }
  } else if (!(r.type == RAMP_4PT || r.type == RAMP_5PT)) {
    return;
  }
  if (e.selected >= 0) {
    e.selected = -1;
    DrawPaletteGrid(dialog, false);
  }
  e.selectedStop = stop;
  if (e.modes.on[PALETTE_COPY]) {
    DropSwatchColor(&r.stops[stop], e.color, PaletteAlphaMode(e));
    e.modes.on[PALETTE_COPY] = false;
    CheckDlgButton(dialog, IDC_PALETTE_COPY, BST_UNCHECKED);
    DrawPaletteSwatches(dialog);
    DrawRampPreview(dialog);
    return;
  }
  e.color = r.stops[stop];
  ShowPaletteSliders(dialog);
  DrawPaletteSwatches(dialog);
  if (stop == 4)
    e.pointDrag = true;
  else
    e.stopDrag = 1;
}

void ReleaseStop(HWND dialog, bool lost, POINT at) {
  PaletteEditor &e = g_paletteEditor;
  if (e.pointDrag) {
    e.pointDrag = false;
    if (e.ramp.centerX != e.pressX || e.ramp.centerY != e.pressY) DrawRampPreview(dialog);
  }
  if (e.stopDrag) {
    if (e.stopDrag == 2 && !lost) DropPaletteColor(dialog, at);
    e.stopDrag = 0;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  }
}

}  // namespace

void InitRampPart(HWND dialog) {
  PaletteEditor &e = g_paletteEditor;
  RampSettings &r = e.ramp;
  e.filling = true;
  if (r.type < RAMP_4PT || r.type > RAMP_LINE) r.type = RAMP_LINE;
  r.mode = r.mode ? 1 : 0;
  r.angle = std::clamp(r.angle, kAngle.low, kAngle.high);
  r.centerX = std::clamp(r.centerX, 0, 1000), r.centerY = std::clamp(r.centerY, 0, 1000);
  SetWindowTextA(dialog, GetResString(IDS_RAMPSPALETTE));
  CheckRadioButton(dialog, IDC_RAMPS_4PT, IDC_RAMPS_LINE, r.type);
  CheckRadioButton(dialog, IDC_RAMPS_COLOR, IDC_RAMPS_ALPHA, r.mode ? IDC_RAMPS_ALPHA : IDC_RAMPS_COLOR);
  ShowSliderField(dialog, kAngle, r.angle);
  e.filling = false;
  DrawPaletteSwatches(dialog);
  ShowRampTypeControls(dialog);
  DrawRampPreview(dialog);
}

void ShowRampTypeControls(HWND dialog) {
  PaletteEditor &e = g_paletteEditor;
  const RampSettings &ramp = e.ramp;
  // The fifth well shows for 5 Pt (the fifth point) and Circ (the centre);
  // the angle is a Line's only, the palette range Circ's and Line's.
  const bool point = ramp.type == RAMP_5PT || ramp.type == RAMP_CIRC;
  ShowWindow(GetDlgItem(dialog, IDC_RAMPS_STOP5), point ? SW_SHOW : SW_HIDE);
  if (point) PlaceRampPoint(dialog);
  const bool line = ramp.type == RAMP_LINE, ranged = line || ramp.type == RAMP_CIRC;
  SendDlgItemMessageA(dialog, IDC_RAMPS_ANGLE, line ? NCM_ENABLE : NCM_DISABLE, 0, 0);
  EnableWindow(GetDlgItem(dialog, IDC_RAMPS_ANGLETEXT), line);
  EnableWindow(GetDlgItem(dialog, IDC_RAMPS_ANGLELABEL), line);
  EnableWindow(GetDlgItem(dialog, IDC_RAMPS_SETRANGE), ranged);
  for (int i = 0; i < 4; i++) EnableWindow(GetDlgItem(dialog, kStops[i]), !ranged);
  if (e.selectedStop >= 0) {
    e.selectedStop = -1;
    DrawPaletteSwatches(dialog);
  }
}

void DrawPaletteSwatches(HWND dialog) {
  const PaletteEditor &e = g_paletteEditor;
  if (!e.rampEditing) return;
  const int grey = PaletteAlphaMode(e) ? 2 : 0;
  for (int i = 0; i < 5; i++) {
    // A circle's centre shows where its colours end: the range's last entry.
    const ColorSwatch &s =
        i == 4 && e.ramp.type == RAMP_CIRC ? e.palette[std::clamp(e.ramp.end, 0, 255)] : e.ramp.stops[i];
    FillColorSwatchWindow(GetDlgItem(dialog, kStops[i]), &s, (e.selectedStop == i ? 1 : 0) | grey);
  }
}

void DrawRampPreview(HWND dialog) {
  const PaletteEditor &e = g_paletteEditor;
  if (!e.rampEditing) return;
  HWND box = GetDlgItem(dialog, IDC_RAMPS_PREVIEW);
  RECT client{};
  if (!box || !GetClientRect(box, &client) || client.right < 2 || client.bottom < 2) return;
  HCURSOR was = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const int w = client.right, h = client.bottom;
  std::vector<uint32_t> px((size_t)w * h, 0x80808080u);
  ObjAttributes a{};
  ObjDefaultAttributes(&a);
  if (ObjSetRampFill(&a, e.ramp, e.palette, 255)) {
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
  // The fifth well stays over the picture.
  if (e.ramp.type == RAMP_5PT || e.ramp.type == RAMP_CIRC)
    SetWindowPos(GetDlgItem(dialog, IDC_RAMPS_STOP5), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetCursor(was);
}

void RedrawRampIfInRange(HWND dialog, int a, int b) {
  const PaletteEditor &e = g_paletteEditor;
  if (!e.rampEditing || (e.ramp.type != RAMP_CIRC && e.ramp.type != RAMP_LINE)) return;
  if (!RampRangeTouched(e.ramp.start, e.ramp.end, a, b)) return;
  DrawRampPreview(dialog);
  if (e.ramp.type == RAMP_CIRC) DrawPaletteSwatches(dialog);
}

int RampDropStop(HWND dialog, POINT screen) {
  const PaletteEditor &e = g_paletteEditor;
  if (!e.rampEditing || e.modes.on[PALETTE_SETRANGE]) return -1;
  if (e.ramp.type == RAMP_5PT && ScreenInChild(dialog, IDC_RAMPS_STOP5, screen)) return 4;
  if (e.ramp.type != RAMP_4PT && e.ramp.type != RAMP_5PT) return -1;
  for (int i = 0; i < 4; i++)
    if (ScreenInChild(dialog, kStops[i], screen)) return i;
  return -1;
}

bool RampCommand(HWND dialog, int id, int code) {
  PaletteEditor &e = g_paletteEditor;
  if (!e.rampEditing) return false;
  RampSettings &r = e.ramp;
  if (id >= IDC_RAMPS_4PT && id <= IDC_RAMPS_LINE && code == BN_CLICKED) {
    r.type = id;
    ShowRampTypeControls(dialog);
    DrawPaletteSwatches(dialog);
    DrawRampPreview(dialog);
    return true;
  }
  if ((id == IDC_RAMPS_COLOR || id == IDC_RAMPS_ALPHA) && code == BN_CLICKED) {
    // The mode changes only while no editing mode waits for a patch.
    if (e.modes.on[PALETTE_COPY] || e.modes.on[PALETTE_SPREAD] || e.modes.on[PALETTE_SETRANGE]) {
      CheckRadioButton(dialog, IDC_RAMPS_COLOR, IDC_RAMPS_ALPHA, r.mode ? IDC_RAMPS_ALPHA : IDC_RAMPS_COLOR);
      return true;
    }
    r.mode = id == IDC_RAMPS_ALPHA;
    ShowPaletteSliders(dialog);
    DrawPaletteGrid(dialog, false);
    DrawPaletteSwatches(dialog);
    DrawRampPreview(dialog);
    return true;
  }
  if (TakeSliderField(dialog, kAngle, id, code, &r.angle, &e.filling)) {
    DrawRampPreview(dialog);
    return true;
  }
  if (id == IDC_RAMPS_PREVIEW && code == PBN_DOUBLE) {
    r.centerX = r.centerY = 500;
    if (r.type == RAMP_5PT || r.type == RAMP_CIRC) PlaceRampPoint(dialog);
    DrawRampPreview(dialog);
    return true;
  }
  for (int i = 0; i < 5; i++) {
    if (id != kStops[i]) continue;
    const POINT at = PaletteEventPoint(dialog, id);
    if (code == PBN_PRESS) {
      PressStop(dialog, i, at);
    } else if (code == PBN_MOVE) {
      if (e.pointDrag) {
        DragPoint(dialog, at);
      } else if (e.stopDrag) {
        ShowDropCursor(dialog, at);
        e.stopDrag = 2;
      }
    } else if (code == PBN_RELEASE || code == PBN_CAPTURELOST) {
      ReleaseStop(dialog, code == PBN_CAPTURELOST, at);
    }
    return true;
  }
  return false;
}
