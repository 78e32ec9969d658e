// The colour preferences as commands: PREFERENCES:CALIB and PREFERENCES:CMYK
// played from queues (their hooks), the menu commands behind them, and the
// repaints after the monitor calibration or the CMYK tables change.
#include "geometry/calibration/colordlg.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/display/screencache.h"
#include "core/runtime/runtime.h"
#include "core/windows/imagewin.h"
#include "queue/language/qlang.h"
#include <cstring>

namespace {

bool IsImageChild(HWND window) {
  char name[32] = "";
  return window && GetClassNameA(window, name, sizeof name) && strcmp(name, "CHILDCLASS") == 0;
}

// The MDI child of an image's pane, or null (a phantom window has none).
HWND ImageChildOf(const ImageRecord *r) {
  HWND child = r && r->Pane ? GetParent(r->Pane) : nullptr;
  return IsImageChild(child) ? child : nullptr;
}

bool ShownInCMYK(const ImageRecord *r) {
  return r->ColorModel == COLORMODEL_CMYK || (r->ImageFlags & IF_CMYK) || r->PixelBytes == 5;
}

// The cache keeps display pixels as they were made: they are made again.
// A busy image is repainted too; its paint waits as pending for its task.
void Repaint(ImageRecord *r) {
  InvalidateScreenCache(r);
  if (HWND child = ImageChildOf(r)) RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void RepaintToolWindows() {
  for (HWND w : {g_tools.toolbox, g_tools.colorBar})
    if (w) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Every image window but the one of `except`, that `want` accepts.
template <class Want>
void RepaintImages(const ImageRecord *except, Want want) {
  for (HWND w : ListImageWindows()) {
    ImageRecord *r = IsImageChild(w) ? WindowRecord(w) : nullptr;
    if (r && r != except && want(r)) Repaint(r);
  }
}

int FailedColourFile(QueueContext *q, int rc, const char *path) {
  ReportColourFile(rc, path);
  if (q) q->errorFlag = ZE_REPORTED;
  return QR_PROCESS;
}

}  // namespace

// A file cut short, the system's reason when it cannot be opened, else its
// contents are wrong.
void ReportColourFile(int rc, const char *path) {
  if (rc == ZE_EOF) {
    ReportError(ZE_EOF, path);
    return;
  }
  TC().lastError = GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_INVALID_DATA;
  if (!TC().lastError) TC().lastError = ERROR_FILE_NOT_FOUND;
  ReportError(ZE_SYSTEM, path);
}

void RedrawCalibratedWindows(HWND window, int all) {
  const ImageRecord *given = WindowRecord(window);
  if (!all) {
    if (given) Repaint(const_cast<ImageRecord *>(given));
    return;
  }
  RepaintImages(given, [](const ImageRecord *) { return true; });
  RepaintToolWindows();
}

void RedrawCMYKWindows(HWND window, int all) {
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  ImageRecord *given = WindowRecord(window);
  if (all) {
    RepaintImages(given, ShownInCMYK);
    RepaintToolWindows();
  } else if (given && ShownInCMYK(given)) {
    Repaint(given);
  }
  SetCursor(previous);
}

// Takes the redraw requests out of flags and redraws as they asked: every
// window (all) and the current one.
static void RedrawAsAsked(HWND window, int32_t &flags, int32_t bits, int32_t all, int32_t current,
                          void (*redraw)(HWND, int)) {
  const int32_t asked = flags;
  flags &= ~bits;
  if (asked & all) redraw(window, 1);
  if (asked & current) redraw(window, 0);
}

void RedrawAfterCalibrationChange(HWND window) {
  RedrawAsAsked(window, g_monitorCalibration.flags, CAL_REDRAW_BITS, CAL_REDRAW_ALL, CAL_REDRAW_CURRENT,
                RedrawCalibratedWindows);
}

void RedrawAfterCMYKChange(HWND window) {
  RedrawAsAsked(window, g_cmykTables.flags, CMYK_REDRAW_BITS, CMYK_REDRAW_ALL, CMYK_REDRAW_CURRENT, RedrawCMYKWindows);
}

int QueuePreferencesCalib(HWND window, QueueContext *q, int mode) {
  MonitorCalibration &m = ActiveMonitorCalibration();
  if (mode == QH_TOKEN) {
    m.queueFile[0] = 0;
    m.flags &= ~CAL_REDRAW_BITS;
    m.queueState = m.state;
    return QR_DISPATCH;
  }
  if (mode != QH_PARSED) return QR_DISPATCH;
  if (m.queueFile[0]) {
    const int32_t format = m.fileFormat;
    m.fileFormat = CalibrationFormatFromName(m.queueFile, format);
    if (const int rc = ReadCalibrationFile(&m, m.queueFile)) {
      // The tables in use stay, and so does the format they came in.
      m.fileFormat = format;
      return FailedColourFile(q, rc, m.queueFile);
    }
    m.flags |= 8 | 32;
    MonitorGammaPercent = m.greyGamma;
  }
  ApplyCalibrationRedraw(m.queueState, m, &m, 1);
  // Repainted here, not only by the command after it: the line's change shows
  // whatever becomes of the command.
  RedrawAfterCalibrationChange(window);
  return QR_DISPATCH;
}

int QueuePreferencesCMYK(HWND window, QueueContext *q, int mode) {
  CMYKTables &t = ActiveCMYKTables();
  if (mode == QH_TOKEN) {
    t.queueFile[0] = 0;
    t.flags &= ~CMYK_REDRAW_BITS;
    return QR_DISPATCH;
  }
  if (mode != QH_PARSED || !t.queueFile[0]) return QR_DISPATCH;
  char curves[260];
  CMYKCurvePath(t.queueFile, curves, sizeof curves);
  if (const int rc = ReadCMYKFiles(t.queueFile, curves, &t)) {
    // The table file read, so its curve file is the one at fault.
    const bool tableRead = GetFileAttributesA(t.queueFile) != INVALID_FILE_ATTRIBUTES;
    return FailedColourFile(q, rc, tableRead ? curves : t.queueFile);
  }
  // Every CMYK window shows the new tables, whether an image is current or
  // not (the command after this line is refused without a CMYK image).
  t.flags |= 0x1000 | 0x2000;
  ApplyCMYKRedraw(t, &t, 1);
  RedrawAfterCMYKChange(window);
  return QR_DISPATCH;
}

int CmdPreferencesCalib(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  if (!QueueSkipsDialog() && PreferencesCalibDialog(c.window, &g_monitorCalibration) != 1) {
    RedrawAfterCalibrationChange(c.window);
    return 0;
  }
  RedrawAfterCalibrationChange(c.window);
  RecordCommand(c, c.command);
  return 0;
}

int CmdPreferencesCMYK(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  if (!QueueSkipsDialog() && PreferencesCMYKDialog(c.pane, &g_cmykTables) != 1) {
    RedrawAfterCMYKChange(c.window);
    return 0;
  }
  RedrawAfterCMYKChange(c.window);
  RecordCommand(c, c.command);
  return 0;
}
