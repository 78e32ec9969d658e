// The palette editor (dialog 28400): the 256-entry palette as a grid of 128
// patches a bank, the current colour with its channel sliders, Copy, Spread
// and Set Range, palette files, the eyedropper, and drags of colours between
// patches, the current colour and the ramp's stops. Its launcher,
// RunPaletteDialog, hands it copies and takes them back on OK. The ramp part
// is panels/colour/rampdlg.cpp. User-interface thread, under the dialog lock.
#include "panels/colour/paletteeditor.h"
#include "panels/panels.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/app/frame.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "objects/dialogs/sliderfields.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <vector>

// Runs the modal palette dialog on working copies, with all its state in this one object.
// RunPaletteDialog fills it before the dialog opens and copies the palette, colour and range back
// only when the dialog answers 1. In between, PaletteDlgProc passes notices to Command, which
// hands mouse events to GridMouse and WellMouse and slider edits to ChannelChanged. Those change
// the state first and then call the drawing functions, which read everything from it. InitDialog
// resets modes, selection and drags, while bank, model and layout survive from one run to the
// next.
PaletteEditor g_paletteEditor;

namespace {

// Indexed by PALETTE_COPY, PALETTE_SPREAD and PALETTE_SETRANGE, so the order must follow that
// enum: PressMode and Command use one k for both the button and its mode.
const int kModeButtons[PALETTE_MODES] = {IDC_PALETTE_COPY, IDC_PALETTE_SPREAD, IDC_RAMPS_SETRANGE};
// The ramp part's controls, which the colour chooser does not show.
const int kRampControls[] = {IDC_RAMPS_STOP1, IDC_RAMPS_STOP2,     IDC_RAMPS_STOP3,     IDC_RAMPS_STOP4,
                             IDC_RAMPS_STOP5, IDC_RAMPS_PREVIEW,   IDC_RAMPS_4PT,       IDC_RAMPS_5PT,
                             IDC_RAMPS_CIRC,  IDC_RAMPS_LINE,      IDC_RAMPS_COLOR,     IDC_RAMPS_ALPHA,
                             IDC_RAMPS_ANGLE, IDC_RAMPS_ANGLETEXT, IDC_RAMPS_ANGLELABEL};
// The colour at each slider's far end, indexed by PaletteSliderLabel's 0-10 (R G B, H L S, C M Y
// K, A): entry 6 is cyan, entry 9 black.
const COLORREF kSliderColours[11] = {RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255),    RGB(255, 128, 0),
                                     RGB(255, 255, 255), RGB(128, 128, 128), RGB(0, 255, 255),  RGB(255, 0, 255),
                                     RGB(255, 255, 0),   RGB(0, 0, 0),       RGB(255, 255, 255)};

// Relies on the edit and slider ids running consecutively: channel 2 is IDC_PALETTE_EDIT1 + 2 with
// IDC_PALETTE_SLIDER1 + 2, both limited to 0..max.
SliderField Channel(int i, int max) { return {IDC_PALETTE_EDIT1 + i, IDC_PALETTE_SLIDER1 + i, 0, max}; }

bool AnyModeOn(const PaletteEditor &e) {
  return e.modes.on[PALETTE_COPY] || e.modes.on[PALETTE_SPREAD] || e.modes.on[PALETTE_SETRANGE];
}

// Worked out afresh from the control's client area on each call, so painting and hit testing share
// one geometry even after DrawPaletteGrid has resized the box.
PaletteGrid GridOf(HWND dialog) {
  RECT c{};
  GetClientRect(GetDlgItem(dialog, IDC_PALETTE_GRID), &c);
  return PaletteGridSize(c.right, c.bottom);
}

void RepaintWell(HWND dialog) {
  FillColorSwatchWindow(GetDlgItem(dialog, IDC_PALETTE_WELL), &g_paletteEditor.color,
                        1 | (PaletteAlphaMode(g_paletteEditor) ? 2 : 0));
}

// Pressing a mode button: the other one on goes off first; what each mode's
// end asks follows.
void PressMode(HWND dialog, int mode) {
  PaletteEditor &e = g_paletteEditor;
  // Taken before the press, because one press can end another mode as well as toggle its own;
  // comparing with the state afterwards shows what ended.
  const bool rangeWas = e.modes.on[PALETTE_SETRANGE], spreadWas = e.modes.on[PALETTE_SPREAD];
  PressPaletteMode(&e.modes, mode);
  for (int k = 0; k < PALETTE_MODES; k++)
    CheckDlgButton(dialog, kModeButtons[k], e.modes.on[k] ? BST_CHECKED : BST_UNCHECKED);
  const bool rangeNow = e.modes.on[PALETTE_SETRANGE];
  // Only changes that alter the markers repaint here: Spread ending, or Set Range going on or off.
  // Copy has no markers of its own.
  if ((spreadWas && !e.modes.on[PALETTE_SPREAD]) || rangeWas != rangeNow) DrawPaletteGrid(dialog, false);
  if (rangeWas && !rangeNow) {
    // The markers reach the ramp only when Set Range ends; until then a drag moves markStart and
    // markEnd alone. Without a ramp they stay there until RunPaletteDialog stores them.
    if (e.rampEditing) SetRampPaletteRange(&e.ramp.start, &e.ramp.end, &e.markStart, &e.markEnd);
    DrawPaletteSwatches(dialog);
    // Under RampRangeTouched's rule a negative index touches any range, so -1, -1 asks for the
    // repaint whichever entries the new range covers.
    RedrawRampIfInRange(dialog, -1, -1);
  }
}

// Goes through PressMode so that each mode's closing work runs, such as handing the markers to the
// ramp. Modes that are off are skipped, since a press would turn them on.
void AllModesOff(HWND dialog) {
  for (int k : {PALETTE_SETRANGE, PALETTE_SPREAD, PALETTE_COPY})
    if (g_paletteEditor.modes.on[k]) PressMode(dialog, k);
}

// The current colour became another: the sliders, the well and whatever
// shows the selection follow.
void TakeColor(HWND dialog, const ColorSwatch &c) {
  g_paletteEditor.color = c;
  // This ends with RepaintWell, so the well needs no call of its own.
  ShowPaletteSliders(dialog);
}

// A channel's new value into the current colour and on into the selected
// patch or stop.
void ChannelChanged(HWND dialog, int channel, int value) {
  PaletteEditor &e = g_paletteEditor;
  // Kept to tell a real change from a notice that leaves the colour as it was; in that case the
  // palette, the stops and the ramp are left alone.
  const ColorSwatch before = e.color;
  SetPaletteSliderValue(&e.color, e.model, PaletteAlphaMode(e), channel, value);
  RepaintWell(dialog);
  if (memcmp(&before, &e.color, sizeof before) == 0) return;
  // A patch and a stop are not meant to be selected together: GridMouse clears selectedStop when
  // it selects a patch. With neither selected, only the current colour changes.
  if (e.selected >= 0) {
    e.palette[e.selected] = e.color;
    DrawPaletteGrid(dialog, false);
    RedrawRampIfInRange(dialog, e.selected, e.selected);
  } else if (e.selectedStop >= 0 && e.rampEditing) {
    e.ramp.stops[e.selectedStop] = e.color;
    DrawPaletteSwatches(dialog);
    DrawRampPreview(dialog);
  }
}

// What a drag would drop on: the grid (any mode), the current colour's well
// (not in Set Range) or a stop (the ramp part's rule).
enum { DROP_NONE, DROP_GRID, DROP_WELL, DROP_STOP };
// Tests the targets in a fixed order and writes *stop only when neither grid nor well is hit, so
// callers set it to -1 first. In Set Range a drag moves a marker, not a colour, which leaves the
// grid as the only target.
int FindPaletteDropTarget(HWND dialog, POINT screen, int *stop) {
  auto in = [&](int id) {
    RECT r{};
    HWND w = GetDlgItem(dialog, id);
    return w && IsWindowVisible(w) && GetWindowRect(w, &r) && PtInRect(&r, screen);
  };
  if (in(IDC_PALETTE_GRID)) return DROP_GRID;
  if (g_paletteEditor.modes.on[PALETTE_SETRANGE]) return DROP_NONE;
  if (in(IDC_PALETTE_WELL)) return DROP_WELL;
  *stop = RampDropStop(dialog, screen);
  return *stop >= 0 ? DROP_STOP : DROP_NONE;
}

// The point is a by-value copy, so the conversion does not disturb the caller's. The answer
// already includes the bank: with bank 1 shown, the first patch gives 128, and a miss gives -1.
int PatchAtScreen(HWND dialog, POINT screen) {
  HWND grid = GetDlgItem(dialog, IDC_PALETTE_GRID);
  ScreenToClient(grid, &screen);
  return HitTestPalettePatch(GridOf(dialog), g_paletteEditor.bank, screen.x, screen.y);
}

// A press selects the patch and carries out the mode that is on; gridDrag then goes from 1
// (pressed) to 2 (moved), and only a release at 2 drops anything. A plain click therefore selects
// without dropping.
void GridMouse(HWND dialog, int code) {
  PaletteEditor &e = g_paletteEditor;
  // Where the event happened, not where the pointer is now: a busy dialog
  // reads a release after the hand has moved on.
  const POINT at = PaletteEventPoint(dialog, IDC_PALETTE_GRID);
  if (code == PBN_PRESS) {
    const int index = PatchAtScreen(dialog, at);
    if (index < 0) return;
    const bool alpha = PaletteAlphaMode(e);
    // Set before the mode is handled, because PressMode may repaint the grid and would otherwise
    // frame the old selection.
    e.selected = index;
    e.selectedStop = -1;
    e.gridDrag = 1;
    // Copy works for one patch: the current colour goes in, then PressMode switches the mode off.
    // Clearing gridDrag keeps the rest of this press from becoming a drag.
    if (e.modes.on[PALETTE_COPY]) {
      DropSwatchColor(&e.palette[index], e.color, alpha);
      PressMode(dialog, PALETTE_COPY);
      RedrawRampIfInRange(dialog, index, index);
      e.gridDrag = 0;
    } else if (e.modes.on[PALETTE_SPREAD]) {
      // The first press only records the start; the second fills between and ends the mode.
      // Pressing 10 and then 14 changes entries 11, 12 and 13; pressing 10 and then 11 changes
      // none.
      if (e.modes.spreadStart < 0) {
        e.modes.spreadStart = index;
      } else {
        // Saved in a local because PressMode ends the mode that spreadStart belongs to, and the
        // ramp check below still needs the value.
        const int start = e.modes.spreadStart;
        SpreadPalette(e.palette, start, index, alpha);
        PressMode(dialog, PALETTE_SPREAD);
        RedrawRampIfInRange(dialog, start, index);
      }
      e.gridDrag = 0;
    } else if (e.modes.on[PALETTE_SETRANGE]) {
      // Pressing a marker starts a drag. Pressing any other patch has already moved the marker
      // grabbed last, so no drag follows.
      if (!PressRangeMarker(&e.modes, &e.markStart, &e.markEnd, index)) e.gridDrag = 0;
    }
    DrawPaletteGrid(dialog, false);
    // Comes after the mode's work, so the current colour is read from the patch as Copy or Spread
    // left it.
    TakeColor(dialog, e.palette[index]);
    DrawPaletteSwatches(dialog);
    return;
  }
  // Drops moves and releases that belong to no drag, including those that follow a Copy or Spread
  // press.
  if (!e.gridDrag) return;
  if (code == PBN_MOVE) {
    ShowDropCursor(dialog, at);
    e.gridDrag = 2;
    return;
  }
  if (code != PBN_RELEASE && code != PBN_CAPTURELOST) return;
  // Losing the capture cancels the drag: the arrow cursor returns, but nothing is dropped even if
  // the pointer had moved.
  const bool moved = e.gridDrag == 2 && code == PBN_RELEASE;
  e.gridDrag = 0;
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  if (!moved) return;
  if (e.modes.on[PALETTE_SETRANGE]) {
    const int index = PatchAtScreen(dialog, at);
    // The conditional picks which of the two variables is assigned. A release off the grid gives
    // -1 and leaves the marker where it was.
    if (index >= 0) (e.modes.grabbedEnd ? e.markEnd : e.markStart) = index;
    DrawPaletteGrid(dialog, false);
  } else {
    // What is dropped is the current colour, which the press made equal to the dragged patch.
    DropPaletteColor(dialog, at);
  }
}

void WellMouse(HWND dialog, int code) {
  PaletteEditor &e = g_paletteEditor;
  const POINT at = PaletteEventPoint(dialog, IDC_PALETTE_WELL);
  if (code == PBN_PRESS) {
    // With a mode on, the well starts no drag, and the later move and release are ignored because
    // wellDrag stays 0.
    if (!AnyModeOn(e)) e.wellDrag = 1;
  } else if (code == PBN_MOVE && e.wellDrag) {
    ShowDropCursor(dialog, at);
    e.wellDrag = 2;
  } else if ((code == PBN_RELEASE || code == PBN_CAPTURELOST) && e.wellDrag) {
    const bool moved = e.wellDrag == 2 && code == PBN_RELEASE;
    e.wellDrag = 0;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    if (moved) DropPaletteColor(dialog, at);
  }
}

// Colour mode: the window ends one dialog unit right of the grid, and OK,
// Cancel and Help, each 8 pixels narrower, share the row of the eyedropper
// at OK's old top with four equal gaps.
void CutToPalette(HWND dialog) {
  RECT window, grid, eye, ok;
  GetWindowRect(dialog, &window);
  GetWindowRect(GetDlgItem(dialog, IDC_PALETTE_GRID), &grid);
  GetWindowRect(GetDlgItem(dialog, IDC_PALETTE_EYEDROPPER), &eye);
  GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
  // The low word of GetDialogBaseUnits is the system font's average character width in pixels.
  const int width = grid.right - window.left + LOWORD(GetDialogBaseUnits());
  SetWindowPos(dialog, nullptr, 0, 0, width, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int buttonW = std::max<int>(ok.right - ok.left - 8, 1), buttonH = ok.bottom - ok.top;
  // Kept as a double so that rounding does not build up across the buttons. With window.left 0,
  // width 400, the eyedropper ending at 100 and buttons 60 wide, the gap is (400 - 100 - 180) / 4
  // = 30, and the buttons start at 130, 220 and 310.
  const double gap = (double)(window.left + width - eye.right - 3 * buttonW) / 4;
  const int ids[3] = {IDOK, IDCANCEL, IDC_HELPBUTTON};
  for (int i = 0; i < 3; i++) {
    // The rectangles were read in screen coordinates before anything moved, so ok.top is still the
    // old row after OK itself has been placed.
    POINT p = {(LONG)(eye.right + gap * (i + 1) + (double)buttonW * i), ok.top};
    ScreenToClient(dialog, &p);
    SetWindowPos(GetDlgItem(dialog, ids[i]), nullptr, p.x, p.y, buttonW, buttonH, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (int id : kRampControls) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

void InitDialog(HWND dialog, int flags) {
  PaletteEditor &e = g_paletteEditor;
  // While this is false, WM_MOVE records no layout and Command takes no slider notices, so the
  // set-up below cannot be mistaken for the user's actions.
  e.ready = false;
  e.modes = {{false, false, false}, -1, false};
  e.selected = e.selectedStop = -1;
  e.gridDrag = e.wellDrag = e.stopDrag = 0;
  e.pointDrag = false;
  // Must be set before the layout is chosen and before PaletteAlphaMode is asked, since both
  // depend on it.
  e.rampEditing = (flags & PALDLG_RAMP) != 0;
  if (e.rampEditing) {
    e.helpContext = CMD_RampColors;
    InitRampPart(dialog);
  } else {
    e.helpContext = IDD_PALETTE;
    CutToPalette(dialog);
  }
  RECT &place = e.layout[e.rampEditing ? 1 : 0];
  // The layout rectangles start out all zero, so until the window has been moved once it keeps the
  // place the dialog gave it.
  if (place.right > place.left) PlaceWindow(dialog, &place);
  e.model = std::clamp(e.model, (int)PALETTE_RGB, (int)PALETTE_CMYK);
  CheckRadioButton(dialog, IDC_PALETTE_RGB, IDC_PALETTE_CMYK, IDC_PALETTE_RGB + e.model);
  ShowWindow(GetDlgItem(dialog, IDC_RAMPS_SETRANGE), (flags & PALDLG_SETRANGE) ? SW_SHOW : SW_HIDE);
  SendDlgItemMessageA(dialog, IDC_PALETTE_EYEDROPPER, GetActiveImageRecord() ? BBM_ENABLE : BBM_DISABLE, 0, 0);
  e.bank = e.bank ? 1 : 0;
  EnableGroupButton(dialog, IDC_PALETTE_BANKA, IDC_PALETTE_BANKB, IDC_PALETTE_BANKA + e.bank);
  // Starts on the first entry that matches the current colour, or on none. The bank shown does not
  // change, so the match may lie in the other one.
  e.selected = FindPalettePatch(e.palette, e.color, e.model, PaletteAlphaMode(e));
  DrawPaletteGrid(dialog, true);
  ShowPaletteSliders(dialog);
  // The system's "no" cursor where one exists; ours only where it does not.
  e.noDrop = LoadCursorA(nullptr, IDC_NO);
  if (!e.noDrop) e.noDrop = LoadCursorA(g_instance, "IDC_NODROP");
  e.dropColor = LoadCursorA(g_instance, "IDC_DROPCOLOR");
  e.dropStart = LoadCursorA(g_instance, "IDC_DROPSPATCH");
  e.dropEnd = LoadCursorA(g_instance, "IDC_DROPEPATCH");
  e.ready = true;
}

bool Command(HWND dialog, int id, int code, LPARAM lParam) {
  PaletteEditor &e = g_paletteEditor;
  if (id == IDOK) {
    // OK can come while Set Range is still on. The markers are handed over here, as PressMode
    // would have done at the mode's end; otherwise the new range would be lost.
    if (e.modes.on[PALETTE_SETRANGE] && e.rampEditing)
      SetRampPaletteRange(&e.ramp.start, &e.ramp.end, &e.markStart, &e.markEnd);
    EndDialog(dialog, 1);
    return true;
  }
  if (OptionsDialogButton(dialog, id, e.helpContext)) return true;
  // ShowPaletteSliders sets this flag while it writes to the controls; acting on the notices that
  // causes would feed displayed values back as edits. OK and the option buttons are handled above
  // and still work.
  if (e.filling) return false;
  for (int k = 0; k < PALETTE_MODES; k++)
    if (id == kModeButtons[k] && code == BN_CLICKED) {
      PressMode(dialog, k);
      return true;
    }
  if ((id == IDC_PALETTE_LOAD || id == IDC_PALETTE_SAVE) && code == BN_CLICKED) {
    AllModesOff(dialog);
    const int load = id == IDC_PALETTE_LOAD;
    if (LoadSavePaletteFile(dialog, e.palette, load ? 0 : 1) == 1 && load) {
      // The old index means nothing in the new palette, so the current colour is looked up again.
      // When it is found, the patch replaces any selected stop; otherwise the stop stays selected.
      e.selected = FindPalettePatch(e.palette, e.color, e.model, PaletteAlphaMode(e));
      if (e.selected >= 0) e.selectedStop = -1;
      DrawPaletteGrid(dialog, false);
      DrawPaletteSwatches(dialog);
      DrawRampPreview(dialog);
    }
    return true;
  }
  if ((id == IDC_PALETTE_BANKA || id == IDC_PALETTE_BANKB) && code == BN_CLICKED) {
    // Depends on bank B's id following bank A's. The selection is kept, so its frame shows again
    // when its bank does.
    e.bank = id - IDC_PALETTE_BANKA;
    DrawPaletteGrid(dialog, false);
    return true;
  }
  if (id >= IDC_PALETTE_RGB && id <= IDC_PALETTE_CMYK && code == BN_CLICKED) {
    e.model = id - IDC_PALETTE_RGB;
    ShowPaletteSliders(dialog);
    return true;
  }
  if (id == IDC_PALETTE_EYEDROPPER && (code == BBN_CLICK || code == BN_CLICKED)) {
    DlgImagePickProc(dialog, WM_COMMAND, MAKEWPARAM(id, code), lParam);
    return true;
  }
  if (id == IDC_PALETTE_GRID) {
    GridMouse(dialog, code);
    return true;
  }
  if (id == IDC_PALETTE_WELL) {
    WellMouse(dialog, code);
    return true;
  }
  const int count = PaletteSliderCount(e.model, PaletteAlphaMode(e));
  const int max = PaletteSliderMax(e.model, PaletteAlphaMode(e));
  // Only the sliders the model uses are tried: a channel hidden by ShowPaletteSliders is beyond
  // count and cannot change the colour.
  for (int i = 0; i < count && e.ready; i++) {
    int32_t value = 0;
    if ((id == IDC_PALETTE_SLIDER1 + i || id == IDC_PALETTE_EDIT1 + i) &&
        TakeSliderField(dialog, Channel(i, max), id, code, &value, &e.filling)) {
      ChannelChanged(dialog, i, value);
      return true;
    }
  }
  return RampCommand(dialog, id, code);
}

INT_PTR CALLBACK PaletteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PaletteEditor &e = g_paletteEditor;
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog, (int)lParam); return TRUE;
    case WM_MOVE:
      if (e.ready) GetWindowRect(dialog, &e.layout[e.rampEditing ? 1 : 0]);
      break;
    case WM_DESTROY: e.ready = false; break;
    case UM_IMAGEPICKED:
      // A null pointer brings no colour; the message counts as handled and the state stays as it
      // was.
      if (!lParam) return TRUE;
      memcpy(&e.color, (const void *)lParam, sizeof e.color);
      ShowPaletteSliders(dialog);
      e.selected = FindPalettePatch(e.palette, e.color, e.model, PaletteAlphaMode(e));
      e.selectedStop = -1;
      DrawPaletteSwatches(dialog);
      DrawPaletteGrid(dialog, false);
      return TRUE;
    case WM_LBUTTONDOWN:
      // A press on the background ends every mode and every selection.
      AllModesOff(dialog);
      // Done after the modes are off, so the repaint below uses the plain selection marker, which
      // is now none.
      e.selected = e.selectedStop = -1;
      DrawPaletteGrid(dialog, false);
      DrawPaletteSwatches(dialog);
      return TRUE;
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam), lParam) ? TRUE : FALSE;
  }
  return FALSE;
}

}  // namespace

void DrawPaletteGrid(HWND dialog, bool resize) {
  const PaletteEditor &e = g_paletteEditor;
  HWND box = GetDlgItem(dialog, IDC_PALETTE_GRID);
  if (!box) return;
  const PaletteGrid g = GridOf(dialog);
  if (resize) {
    // Exactly the grid's size inside the box's border, centred on its old place.
    RECT w, c;
    GetWindowRect(box, &w);
    GetClientRect(box, &c);
    MapWindowPoints(nullptr, dialog, (POINT *)&w, 2);
    // The window rectangle less the client area gives the border. With patches 16 wide the grid is
    // 290 wide; a box from 10 to 314 with a client width of 300 has a border of 4, so it becomes
    // 294 wide and starts at (10 + 314 - 294) / 2 = 15, losing 5 pixels on each side.
    const int borderW = (w.right - w.left) - c.right, borderH = (w.bottom - w.top) - c.bottom;
    const int newW = g.width + borderW, newH = g.height + borderH;
    SetWindowPos(box, nullptr, (w.left + w.right - newW) / 2, (w.top + w.bottom - newH) / 2, newW, newH,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const bool alpha = PaletteAlphaMode(e);
  // Ink bytes are painted only for a CMYK image outside alpha mode. The same flag sets PBF_CMYK
  // below, so the box reads the pixels in the form they were painted.
  const bool cmyk = !alpha && SwatchColorModel(GetActiveImageRecord()) == COLORMODEL_CMYK;
  PaletteMarks marks = {-1, -1, -1};
  // At most one mode is on, so one kind of marker is drawn. Before a spread's first patch
  // spreadStart is -1 and there is none; in Copy the selected patch keeps its frame.
  if (e.modes.on[PALETTE_SPREAD])
    marks.openRight = e.modes.spreadStart;
  else if (e.modes.on[PALETTE_SETRANGE])
    marks.openRight = e.markStart, marks.openLeft = e.markEnd;
  else
    marks.selected = e.selected;
  std::vector<uint32_t> px;
  try {
    px.resize((size_t)g.width * g.height);
  } catch (const std::bad_alloc &) {
    // Without memory for the picture the box is sent nothing, and the state is unaffected.
    return;
  }
  PaintPaletteGrid(px.data(), g, e.palette, e.bank, alpha, cmyk, marks);
  PictureBoxImage picture = {};
  picture.flags = PBF_PIXELS | (cmyk ? (uint32_t)PBF_CMYK : 0u);
  picture.pixels = px.data();
  picture.bitsPerPixel = 32;
  picture.width = g.width, picture.height = g.height;
  // SendMessageA returns only after the box has handled the message, so px is still alive during
  // it; the buffer is freed when this function ends.
  SendMessageA(box, PBM_SETPICTURE, 0, (LPARAM)&picture);
}

void ShowPaletteSliders(HWND dialog) {
  PaletteEditor &e = g_paletteEditor;
  const bool alpha = PaletteAlphaMode(e);
  const int count = PaletteSliderCount(e.model, alpha), max = PaletteSliderMax(e.model, alpha);
  // The earlier value is put back at the end instead of false, so a call made while controls are
  // already being filled does not lift the guard too early.
  const bool was = e.filling;
  e.filling = true;
  // All four slots are visited each time, so those left over from a larger model are hidden: CMYK
  // uses four, alpha mode one.
  for (int i = 0; i < 4; i++) {
    const int show = i < count ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_PALETTE_SLIDER1 + i, IDC_PALETTE_EDIT1 + i, IDC_PALETTE_LABEL1 + i})
      ShowWindow(GetDlgItem(dialog, id), show);
    if (i >= count) continue;
    const int label = PaletteSliderLabel(e.model, alpha, i);
    // Inks run from white to the ink, the rest from black. CMYK slider 3 has label 9, black at the
    // far end and white at the near one; alpha has label 10, white at the far end and black at the
    // near one.
    const COLORREF farEnd = kSliderColours[label],
                   nearEnd = label >= 6 && label <= 9 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    SendDlgItemMessageA(dialog, IDC_PALETTE_SLIDER1 + i, SBM_SETCOLOR, farEnd, nearEnd);
    ShowSliderField(dialog, Channel(i, max), PaletteSliderValue(e.color, e.model, alpha, i));
    SetDlgItemTextA(dialog, IDC_PALETTE_LABEL1 + i, GetResString(IDS_CHANNEL_R + label));
  }
  e.filling = was;
  RepaintWell(dialog);
}

// The box reports the point in its own client coordinates; it becomes a screen point because a
// drag can end over another control.
POINT PaletteEventPoint(HWND dialog, int id) {
  HWND box = GetDlgItem(dialog, id);
  POINT p{};
  SendMessageA(box, PBM_GETPOINT, 0, (LPARAM)&p);
  ClientToScreen(box, &p);
  return p;
}

void ShowDropCursor(HWND dialog, POINT screen) {
  const PaletteEditor &e = g_paletteEditor;
  int stop = -1;
  const int target = FindPaletteDropTarget(dialog, screen, &stop);
  HCURSOR c = e.noDrop;
  if (target != DROP_NONE)
    c = !e.modes.on[PALETTE_SETRANGE] ? e.dropColor : e.modes.grabbedEnd ? e.dropEnd : e.dropStart;
  // If the chosen cursor could not be loaded, the present one stays.
  if (c) SetCursor(c);
}

void DropPaletteColor(HWND dialog, POINT screen) {
  PaletteEditor &e = g_paletteEditor;
  int stop = -1;
  // The target is worked out again from the release point and does not rely on what the last move
  // showed. The well has no branch below, since it already shows the colour being dropped.
  const int target = FindPaletteDropTarget(dialog, screen, &stop);
  const bool alpha = PaletteAlphaMode(e);
  if (target == DROP_GRID) {
    const int index = PatchAtScreen(dialog, screen);
    if (index < 0) return;
    DropSwatchColor(&e.palette[index], e.color, alpha);
    DrawPaletteGrid(dialog, false);
    RedrawRampIfInRange(dialog, index, index);
  } else if (target == DROP_STOP && e.rampEditing) {
    DropSwatchColor(&e.ramp.stops[stop], e.color, alpha);
    DrawPaletteSwatches(dialog);
    DrawRampPreview(dialog);
  }
}

int RunPaletteDialog(HWND owner, ColorSwatch *palette, ColorSwatch *swatch, RampSettings *ramp, int flags) {
  Locked<CritSec> lock(g_dialogLock);
  PaletteEditor &e = g_paletteEditor;
  OptionBlock &o = ThreadOptions();
  // Without a ramp the flag is cleared, here and in what the dialog receives, so every later use
  // of ramp is guarded by rampEditing.
  if (!ramp) flags &= ~PALDLG_RAMP;
  const bool rampEditing = (flags & PALDLG_RAMP) != 0;
  // The palette the editor works on: a ramp's own table, or the palette.
  ColorSwatch *target = palette ? palette : o.palettePtr ? o.palettePtr : o.palette;
  // A ramp with its own table takes precedence even over a palette the caller passed. Whichever is
  // chosen must hold 256 entries, as the copies in and out use the full size.
  if (rampEditing && ramp->ownTable) target = o.rampTable;
  memcpy(e.palette, target, sizeof e.palette);
  // Without a swatch of the caller's the editor starts from the primary
  // colour and gives nothing back.
  e.color = swatch ? *swatch : o.primary;
  if (rampEditing) {
    e.ramp = *ramp;
    e.markStart = std::clamp(ramp->start, 0, 255), e.markEnd = std::clamp(ramp->end, 0, 255);
  } else {
    // Without a ramp the markers come from the global range, clamped so that they are valid
    // palette indices.
    e.markStart = std::clamp(g_PaletteIxStart, 0, 255), e.markEnd = std::clamp(g_PaletteIxEnd, 0, 255);
  }
  const INT_PTR result = RunDialogParam(g_instance, IDD_PALETTE, owner, PaletteDlgProc, flags);
  // Any result but 1 returns before the copies below, leaving the palette, swatch, ramp and global
  // range as they were.
  if (result != 1) return 2;
  memcpy(target, e.palette, sizeof e.palette);
  if (swatch) *swatch = e.color;
  if (rampEditing) {
    *ramp = e.ramp;
  } else {
    g_PaletteIxStart = e.markStart, g_PaletteIxEnd = e.markEnd;
  }
  RefreshColorBar();
  return 1;
}
