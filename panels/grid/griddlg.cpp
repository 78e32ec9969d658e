// Grid Options (View > Grid) over a copy of a grid record: on or off, the
// unit, spacing and origin typed in that unit (the other forms follow), top
// origin, shown, below objects, invert and the colour; the command that
// hands the result to the image; and VIEW:GRID's queue hook. User-interface
// thread.
#include "panels/panels.h"
#include "panels/grid/gridcalc.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"
#include "queue/queue.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"

namespace {

struct GridDialog {
  GridRecord g;
  bool filling;  // the controls are being set: their changes are not the user's
};

RECT s_rect;  // where the dialog was last, for this run of the program

// The four spins: the entered word, its axis and the value it converts.
struct SpinField {
  int id;
  bool spacing;
  int axis;
  int flags;
};
const SpinField kSpins[] = {{IDC_GRID_SPACEX, true, 0, GRID_CONVERT | GRID_CONVERT_SPACING_X},
                            {IDC_GRID_SPACEY, true, 1, GRID_CONVERT | GRID_CONVERT_SPACING_Y},
                            {IDC_GRID_ORIGINX, false, 0, GRID_CONVERT | GRID_CONVERT_ORIGIN_X},
                            {IDC_GRID_ORIGINY, false, 1, GRID_CONVERT | GRID_CONVERT_ORIGIN_Y}};
// A spin shows a unit's stored form times this: inches in hundredths,
// millimetres and points in tenths.
const double kShown[GRID_UNIT_FORMS] = {1, 0.01, 0.1, 0.1};
// The widest image in each unit per inch of it at the axis's resolution.
const double kPerInch[GRID_UNIT_FORMS] = {0, 1, 25.4, 72};

int32_t &Entered(GridRecord &g, const SpinField &f) {
  return f.spacing ? g.GridFrequency[f.axis] : g.GridOrigin[f.axis];
}

// Ranges over the widest image either way, in the unit; each spin shows its
// value's form.
void SetUpSpins(HWND dialog, GridDialog &d) {
  const int unit = UnitFormIndex(d.g.GridUnits, GRID_PIXELS);
  if (unit < 0) return;
  d.filling = true;
  for (const SpinField &f : kSpins) {
    HWND spin = GetDlgItem(dialog, f.id);
    const int32_t form = f.spacing ? d.g.spacing[unit][f.axis] : d.g.origin[unit][f.axis];
    if (unit == 0) {
      int32_t range[2] = {-g_MaxImageWidth, g_MaxImageWidth}, value = form;
      SendMessageA(spin, NCM_WHOLE, 4, (LPARAM)range);
      SendMessageA(spin, NCM_SETVALUE, 4, (LPARAM)&value);
    } else {
      const int32_t dpi = d.g.GridDpi[f.axis] < 1 ? GRID_DEFAULT_DPI : d.g.GridDpi[f.axis];
      const double m = (double)g_MaxImageWidth / dpi * kPerInch[unit];
      double range[2] = {-m, m}, step = kShown[unit], value = form * kShown[unit];
      SendMessageA(spin, NCM_DECIMAL, 8, (LPARAM)range);
      SendMessageA(spin, NCM_DECIMALS, unit == 1 ? 2 : 1, 0);
      SendMessageA(spin, NCM_STEP, 8, (LPARAM)&step);
      SendMessageA(spin, NCM_SETVALUE, 8, (LPARAM)&value);
    }
  }
  d.filling = false;
}

void Fill(HWND dialog, GridDialog &d) {
  GridRecord &g = d.g;
  if (g_PersonalityGridEnableOnSel && g.GridState == GRID_OFF) g.GridState = GRID_ON;
  d.filling = true;
  CheckRadioButton(dialog, IDC_GRID_ON, IDC_GRID_OFF, g.GridState == GRID_OFF ? IDC_GRID_OFF : IDC_GRID_ON);
  if (UnitFormIndex(g.GridUnits, GRID_PIXELS) < 0) g.GridUnits = GRID_PIXELS;
  CheckRadioButton(dialog, IDC_GRID_PIXELS, IDC_GRID_POINTS, g.GridUnits);
  CheckDlgButton(dialog, IDC_GRID_TOPORIGIN, g.GridTopOrigin ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_GRID_SHOW, g.GridShow ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_GRID_BELOW, (g.GridFlag & GRID_BELOW_OBJECTS) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_GRID_INVERT, (g.GridFlag & GRID_INVERT) ? BST_CHECKED : BST_UNCHECKED);
  d.filling = false;
  SetUpSpins(dialog, d);
  GridConvertUnits(&g, 0);
}

ColorSwatch SwatchOf(int32_t color) {
  ColorSwatch s{};
  s.blue = (uint8_t)color, s.green = (uint8_t)(color >> 8), s.red = (uint8_t)(color >> 16), s.alpha = 255;
  return s;
}

void ShowColor(HWND dialog, const GridRecord &g) {
  const ColorSwatch s = SwatchOf(g.GridColor);
  FillColorSwatchWindow(GetDlgItem(dialog, IDC_GRID_COLOR), &s, 1 | 4);
}

INT_PTR CALLBACK GridDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  GridDialog *d = (GridDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (GridDialog *)lParam;
      Fill(dialog, *d);
      ShowColor(dialog, d->g);
      if (s_rect.right > s_rect.left) PlaceWindow(dialog, &s_rect);
      return TRUE;
    case WM_MOVE: GetWindowRect(dialog, &s_rect); break;
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (OptionsDialogButton(dialog, id, IDD_GRID)) return TRUE;
      if (d->filling) return FALSE;
      GridRecord &g = d->g;
      if ((id == IDC_GRID_ON || id == IDC_GRID_OFF) && code == BN_CLICKED) {
        g.GridState = id;
        return TRUE;
      }
      if (id >= IDC_GRID_PIXELS && id <= IDC_GRID_POINTS && code == BN_CLICKED) {
        g.GridUnits = id;
        SetUpSpins(dialog, *d);
        GridConvertUnits(&g, 0);
        return TRUE;
      }
      if (code == BN_CLICKED) {
        const bool on = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
        auto flag = [&](int bit) { g.GridFlag = on ? g.GridFlag | bit : g.GridFlag & ~bit; };
        switch (id) {
          case IDC_GRID_TOPORIGIN: g.GridTopOrigin = on; return TRUE;
          case IDC_GRID_SHOW: g.GridShow = on; return TRUE;
          case IDC_GRID_BELOW: flag(GRID_BELOW_OBJECTS); return TRUE;
          case IDC_GRID_INVERT: flag(GRID_INVERT); return TRUE;
        }
      }
      if (id == IDC_GRID_COLOR && code == PBN_PRESS) {
        ColorSwatch s = SwatchOf(g.GridColor);
        if (PickColor(dialog, &s, PICKER_SETTING) == 1) g.GridColor = s.red << 16 | s.green << 8 | s.blue;
        ShowColor(dialog, g);
        return TRUE;
      }
      const int unit = UnitFormIndex(g.GridUnits, GRID_PIXELS);
      for (const SpinField &f : kSpins)
        if (id == f.id && code == NCN_CHANGED && unit >= 0) {
          const double *v = (const double *)SendDlgItemMessageA(dialog, id, NCM_GETVALUE, 8, 0);
          if (!v) return TRUE;
          Entered(g, f) = RoundHalfAway(*v / kShown[unit]);
          GridConvertUnits(&g, f.flags);
          return TRUE;
        }
      return FALSE;
    }
  }
  return FALSE;
}

// The resolution of the window's image, or without one the options' new
// image resolution; 0 is 300.
void ResolutionOf(HWND window, const OptionBlock &o, int32_t dpi[2]) {
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  dpi[0] = r ? r->Resolution[0] : o.newImageDpi;
  dpi[1] = r ? r->Resolution[1] : o.newImageDpi;
  for (int a = 0; a < 2; a++)
    if (dpi[a] < 1) dpi[a] = GRID_DEFAULT_DPI;
}

}  // namespace

int ViewGridDialog(HWND window, GridRecord *grid) {
  if (!grid) return 2;
  Locked<CritSec> lock(g_dialogLock);
  GridDialog d{*grid, false};
  int32_t dpi[2];
  ResolutionOf(window, ThreadOptions(), dpi);
  GridSetResolution(&d.g, dpi);
  const int result = (int)RunDialogParam(g_instance, IDD_GRID, g_frame, GridDlgProc, (LPARAM)&d);
  if (result == 1) *grid = d.g;
  return result;
}

int CmdViewGrid(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  ImageRecord *r = c.record;
  if (!QueueSkipsDialog()) {
    GridRecord g = r && r->Grid ? *r->Grid : GridDefaults();
    StoreGridDefaults(g);
    if (ViewGridDialog(c.record ? c.pane : nullptr, &g) != 1) return 0;
    StoreGridDefaults(g);
  }
  if (r) {
    if (!r->Grid && AllocImageGrid(r, 1) != ZE_OK) {
      ReportError(ZE_NOMEM, nullptr);
      return 0;
    }
    *r->Grid = GridDefaults();
    if (r->Grid->GridState == GRID_OFF)
      r->ImageState &= ~IS_GRIDSNAP;
    else
      r->ImageState |= IS_GRIDSNAP;
    if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
  }
  ClearShowDialog();
  RecordCommand(c, c.command);
  return 0;
}

int ViewGridQueueHook(HWND window, QueueContext *queue, int mode) {
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  // A recorded line carries spacing and origin in the current unit.
  auto recordForms = [] {
    GridRecord g = GridDefaults();
    GridConvertUnits(&g, 0);
    StoreGridDefaults(g);
  };
  // A line starts from the image's grid: what it does not say stays.
  auto takeImage = [r] {
    if (r && r->Grid) StoreGridDefaults(*r->Grid);
  };
  switch (mode) {
    case QH_RECORD: recordForms(); break;
    case QH_TOKEN: takeImage(); break;
    case QH_PARSED: {
      GridRecord g = GridDefaults();
      ResolutionOf(window, queue && queue->options ? *queue->options : ThreadOptions(), g.GridDpi);
      GridConvertUnits(&g, GRID_CONVERT_ALL);
      StoreGridDefaults(g);
      break;
    }
    case QH_INSERT:
      recordForms();
      takeImage();
      break;
    default: break;
  }
  return 0;
}
