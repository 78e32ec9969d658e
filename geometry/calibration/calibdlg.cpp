// "Monitor Calibration" (32400): the grey gamma and the black, midtone and
// white triples of a working copy of the monitor calibration, two test
// pictures drawn through the copy's tables, calibration on or off, the
// calibration files and a preview on the current image window. The whole
// dialog runs under the options lock; user-interface thread.
#include "geometry/calibration/colordlg.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "effects/preview/preview.h"
#include "formats/dialogs/filedialogs.h"
#include "platform/zaraz/numericvalue.h"
#include "resources/resource.h"
#include <algorithm>
#include <vector>

static_assert(IDC_CALIB_BLACK == 32411 && IDC_CALIB_MIDTONE == 32412 && IDC_CALIB_WHITE == 32413,
              "the triple buttons' ids are the record's selection values");

namespace {

struct CalibDialog {
  MonitorCalibration copy;
  HWND window;  // the image window current when the dialog opened
};

// The triple the colour sliders edit, with its range.
struct Triple {
  int32_t *values;
  int32_t low, high;
};
Triple SelectedTriple(MonitorCalibration &m) {
  if (m.selection == IDC_CALIB_BLACK) return {m.black, 0, 255};
  if (m.selection == IDC_CALIB_WHITE) return {m.white, 0, 255};
  return {m.gammaOffset, -255, 255};
}

// Each column of a picture split into n: width / n pixels, the remainder
// spread by an error term that starts at 5.
std::vector<int> SplitColumns(int width, int n) {
  std::vector<int> widths((size_t)n);
  int error = 5;
  for (int i = 0; i < n; i++) {
    widths[(size_t)i] = width / n;
    error += width % n;
    if (error >= n) error -= n, widths[(size_t)i]++;
  }
  return widths;
}

uint32_t Grey(int v) { return 0xFF000000u | (uint32_t)v << 16 | (uint32_t)v << 8 | (uint32_t)v; }

// The box's client size, at least one pixel each way.
SIZE BoxSize(HWND box) {
  RECT r{};
  GetClientRect(box, &r);
  return {std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom)};
}

// Gamma picture: eleven columns, the even ones grey 144 through the tables,
// the odd ones a one-pixel checker of black and white that is not, so that
// a right gamma makes the grey look like the checker's mean.
void DrawGammaPicture(HWND box) {
  const SIZE s = BoxSize(box);
  std::vector<uint32_t> grey((size_t)s.cx, Grey(144));
  CalibrateBuffer((uint8_t *)grey.data(), s.cx, 4, 0);
  const std::vector<int> widths = SplitColumns(s.cx, 11);
  std::vector<uint32_t> pixels((size_t)s.cx * s.cy);
  for (int y = 0; y < s.cy; y++) {
    uint32_t *row = &pixels[(size_t)y * s.cx];
    for (int column = 0, x = 0; column < 11; x += widths[(size_t)column], column++)
      for (int i = x; i < x + widths[(size_t)column]; i++)
        row[i] = column % 2 == 0 ? grey[(size_t)i] : Grey(((i + y) & 1) ? 255 : 0);
  }
  ShowBoxPixels(box, pixels.data(), s.cx, s.cy);
}

// Grey-step picture: ten bands from 0 to 255 by 28, one level more every
// third band (0, 28, 57 ... 227, 255), through the tables.
void DrawGreyStepPicture(HWND box) {
  const SIZE s = BoxSize(box);
  const std::vector<int> widths = SplitColumns(s.cx, 10);
  std::vector<uint32_t> row((size_t)s.cx);
  for (int band = 0, x = 0, level = 0, error = 4; band < 10; x += widths[(size_t)band], band++) {
    if (band > 0) {
      level += 28, error += 3;
      if (error >= 9) error -= 9, level++;
    }
    std::fill(row.begin() + x, row.begin() + x + widths[(size_t)band], Grey(band == 9 ? 255 : level));
  }
  CalibrateBuffer((uint8_t *)row.data(), s.cx, 4, 0);
  std::vector<uint32_t> pixels((size_t)s.cx * s.cy);
  for (int y = 0; y < s.cy; y++) std::copy(row.begin(), row.end(), pixels.begin() + (ptrdiff_t)y * s.cx);
  ShowBoxPixels(box, pixels.data(), s.cx, s.cy);
}

CalibDialog *DialogOf(HWND dialog) { return (CalibDialog *)GetWindowLongPtrA(dialog, DWLP_USER); }

void EnablePreview(HWND dialog, const CalibDialog &d) {
  const ImageRecord *r = WindowRecord(d.window);
  EnableWindow(GetDlgItem(dialog, IDC_CALIB_PREVIEW), r && !ImageBusyForUser(r));
}

}  // namespace

void DrawCalibrationPatterns(HWND dialog, MonitorCalibration *m) {
  MonitorCalibration *before = &ActiveMonitorCalibration();
  SetActiveMonitorCalibration(m);
  DrawGammaPicture(GetDlgItem(dialog, IDC_CALIB_GAMMAPIC));
  DrawGreyStepPicture(GetDlgItem(dialog, IDC_CALIB_COLORPIC));
  SetActiveMonitorCalibration(before == &g_monitorCalibration ? nullptr : before);
}

void ShowCalibrationValues(HWND dialog, MonitorCalibration *m) {
  SetWholeSpin(dialog, IDC_CALIB_GREY, 1, 500, m->greyGamma);
  SetWholeSpin(dialog, IDC_CALIB_GREYEDIT, 1, 500, m->greyGamma);
  const Triple t = SelectedTriple(*m);
  for (int c = 0; c < 3; c++) {
    SetWholeSpin(dialog, IDC_CALIB_RED + c, t.low, t.high, t.values[c]);
    SetWholeSpin(dialog, IDC_CALIB_REDEDIT + c, t.low, t.high, t.values[c]);
  }
  const int32_t selected =
      m->selection == IDC_CALIB_BLACK || m->selection == IDC_CALIB_WHITE ? m->selection : IDC_CALIB_MIDTONE;
  CheckRadioButton(dialog, IDC_CALIB_BLACK, IDC_CALIB_WHITE, selected);
  CheckRadioButton(dialog, IDC_CALIB_DISABLED, IDC_CALIB_ENABLED,
                   m->state == 1 ? IDC_CALIB_ENABLED : IDC_CALIB_DISABLED);
}

void SetCalibrationValue(HWND dialog, MonitorCalibration *m, int control, int32_t value) {
  if (control == IDC_CALIB_GREY || control == IDC_CALIB_GREYEDIT) {
    m->greyGamma = std::clamp<int32_t>(value, 1, 500);
    for (int c = 0; c < 3; c++) BuildCalibrationLUT(m, c);
    // The twin of the control moved shows the value too.
    SetSpinValue(dialog, control == IDC_CALIB_GREY ? IDC_CALIB_GREYEDIT : IDC_CALIB_GREY, m->greyGamma);
  } else {
    const int c = control >= IDC_CALIB_REDEDIT ? control - IDC_CALIB_REDEDIT : control - IDC_CALIB_RED;
    if (c < 0 || c > 2) return;
    const Triple t = SelectedTriple(*m);
    t.values[c] = std::clamp(value, t.low, t.high);
    BuildCalibrationLUT(m, c);
    SetSpinValue(dialog, control >= IDC_CALIB_REDEDIT ? IDC_CALIB_RED + c : IDC_CALIB_REDEDIT + c, t.values[c]);
  }
  m->flags |= 8 | 32;
  DrawCalibrationPatterns(dialog, m);
}

int ChooseCalibrationFile(HWND dialog, MonitorCalibration *m, int control, char *name) {
  static const char kFilter[] =
      "ZAN Binary (*.ZCP)\0*.zcp\0ZAN ASCII (*.LUT)\0*.lut\0Adobe Binary (*.AGP)\0*.agp\0All Files (*.*)\0*.*\0";
  static const char *const kExtensions[] = {"ZCP", "LUT", "AGP"};
  static const int32_t kFormats[] = {CAL_FORMAT_TABLE, CAL_FORMAT_TEXT, CAL_FORMAT_CONVERTED};
  static int s_filter = 1;  // the last type chosen, for the next dialog's default extension
  const bool save = control == IDC_CALIB_SAVE;
  const int index = s_filter >= 1 && s_filter <= 3 ? s_filter : 1;
  if (FileDialog(dialog, name, nullptr, kExtensions[index - 1], save ? FDLG_SAVE : FDLG_OPEN,
                 GetResString(save ? IDS_SAVECALIBLUT : IDS_LOADCALIBLUT), kFilter, &s_filter) != 1)
    return 2;
  // The name's extension says the form; under another one the type chosen does.
  const int32_t chosen = s_filter >= 1 && s_filter <= 3 ? kFormats[s_filter - 1] : m->fileFormat;
  m->fileFormat = CalibrationFormatFromName(name, chosen);
  return 1;
}

namespace {

void LoadOrSave(HWND dialog, CalibDialog &d, int control) {
  char path[MAX_PATH] = "";
  const int32_t format = d.copy.fileFormat;
  if (ChooseCalibrationFile(dialog, &d.copy, control, path) != 1) return;
  if (control == IDC_CALIB_SAVE) {
    if (WriteCalibrationFile(d.copy, path) != 0) ReportError(SaveLastError(ZE_SYSTEM), path);
    return;
  }
  if (const int rc = ReadCalibrationFile(&d.copy, path)) {
    // The copy keeps its values, and the form they came in.
    d.copy.fileFormat = format;
    ReportColourFile(rc, path);
    return;
  }
  d.copy.flags |= 8 | 32;
  ShowCalibrationValues(dialog, &d.copy);
  DrawCalibrationPatterns(dialog, &d.copy);
}

INT_PTR CALLBACK MonitorCalibrationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CrackCCMessage(dialog, &message, &wParam, &lParam)) return TRUE;
  CalibDialog *d = DialogOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      d = (CalibDialog *)lParam;
      SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)d);
      CentreOnFrame(dialog);
      const COLORREF kSliders[4] = {RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
      SendDlgItemMessageA(dialog, IDC_CALIB_GREY, SBM_SETCOLOR, kSliders[0], RGB(0, 0, 0));
      for (int c = 0; c < 3; c++)
        SendDlgItemMessageA(dialog, IDC_CALIB_RED + c, SBM_SETCOLOR, kSliders[c + 1], RGB(0, 0, 0));
      ShowCalibrationValues(dialog, &d->copy);
      EnablePreview(dialog, *d);
      DrawCalibrationPatterns(dialog, &d->copy);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (OptionsDialogButton(dialog, id, IDD_MONITORCALIB)) return TRUE;
      MonitorCalibration &m = d->copy;
      if (id >= IDC_CALIB_GREY && id <= IDC_CALIB_BLUEEDIT) {
        if (code != NCN_CHANGED) return FALSE;
        SetCalibrationValue(dialog, &m, id, SpinWhole(dialog, id));
      } else if (id >= IDC_CALIB_BLACK && id <= IDC_CALIB_WHITE) {
        if (code != BN_CLICKED || m.selection == id) return TRUE;
        m.selection = id;
        ShowCalibrationValues(dialog, &m);
      } else if (id == IDC_CALIB_ENABLED || id == IDC_CALIB_DISABLED) {
        const int32_t state = id == IDC_CALIB_ENABLED ? 1 : 0;
        if (code != BN_CLICKED || m.state == state) return TRUE;
        m.state = state;
        DrawCalibrationPatterns(dialog, &m);
      } else if (id == IDC_CALIB_LOAD || id == IDC_CALIB_SAVE) {
        LoadOrSave(dialog, *d, id);
        EnablePreview(dialog, *d);
      } else if (id == IDC_CALIB_PREVIEW) {
        EnablePreview(dialog, *d);
        if (!IsWindowEnabled(GetDlgItem(dialog, IDC_CALIB_PREVIEW))) return TRUE;
        // The copy stays the thread's record until the dialog ends: the
        // window's paints show it.
        SetActiveMonitorCalibration(&m);
        RedrawCalibratedWindows(d->window, 0);
        m.flags = (m.flags | 2) & ~8;
      } else {
        return FALSE;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

int PreferencesCalibDialog(HWND window, MonitorCalibration *live) {
  Locked<CritSec> lock(g_optionsLock);
  CalibDialog d{*live, window};
  MonitorCalibration &m = d.copy;
  if (!(m.flags & 1)) {
    for (int c = 0; c < 3; c++) BuildCalibrationLUT(&m, c);
    m.flags |= 1;
  }
  m.flags = (m.flags & ~(2 | 4 | 8 | 16 | 32)) | 64;
  const int32_t before = live->state;
  const INT_PTR answer = RunDialogParam(g_instance, IDD_MONITORCALIB, g_frame, MonitorCalibrationDlgProc, (LPARAM)&d);
  m.flags &= ~64;
  SetActiveMonitorCalibration(nullptr);
  const int result = answer == 1 ? 1 : 2;
  if (result == 1) {
    *live = m;
    MonitorGammaPercent = m.greyGamma;
  }
  ApplyCalibrationRedraw(before, m, live, result);
  return result;
}
