// The program's colour records: the CMYK tables every CMYK image is shown
// and converted through, and the monitor calibration every displayed row
// passes. One global record each, reached through the calling thread's
// active pointer (a dialog points its own thread at a working copy).
#include "geometry/geometry.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include <vector>

int32_t MonitorGammaPercent = 100;
CMYKTables g_cmykTables;
MonitorCalibration g_monitorCalibration;

namespace {

thread_local CMYKTables *t_cmykTables;
thread_local MonitorCalibration *t_calibration;

std::string ProgramFile(const char *name) { return std::string(g_programFolder) + name; }

// The live record's settings as the settings file keeps them, and back.
void CalibrationFromSettings(MonitorCalibration *m, const MonitorCalibrationSettings &s) {
  m->state = s.state, m->selection = s.selection, m->greyGamma = s.greyGamma, m->fileFormat = s.fileFormat;
  for (int c = 0; c < 3; c++) m->black[c] = s.black[c], m->gammaOffset[c] = s.gammaOffset[c], m->white[c] = s.white[c];
  if (m->greyGamma < 1 || m->greyGamma > 500) m->greyGamma = 100;
}
void CalibrationToSettings(const MonitorCalibration &m, MonitorCalibrationSettings *s) {
  s->state = m.state, s->selection = m.selection, s->greyGamma = m.greyGamma, s->fileFormat = m.fileFormat;
  for (int c = 0; c < 3; c++) s->black[c] = m.black[c], s->gammaOffset[c] = m.gammaOffset[c], s->white[c] = m.white[c];
}

}  // namespace

CMYKTables &ActiveCMYKTables() { return t_cmykTables ? *t_cmykTables : g_cmykTables; }
void SetActiveCMYKTables(CMYKTables *t) { t_cmykTables = t; }
MonitorCalibration &ActiveMonitorCalibration() { return t_calibration ? *t_calibration : g_monitorCalibration; }
void SetActiveMonitorCalibration(MonitorCalibration *m) { t_calibration = m; }

void ConvertCMYKBuffer(const CMYKTables *, uint8_t *row, int count, int bytesPerPixel, int direction) {
  if (row && count > 0)
    ConvertCMYKRow(ActiveCMYKTables(), row, count, bytesPerPixel, direction, ThreadOptions().cmykBlackThreshold);
}

void WINAPI PBConvertCMYKtoRGB(uint8_t *row, int count, int bytesPerPixel) {
  ConvertCMYKBuffer(nullptr, row, count, bytesPerPixel, 1);
}

void CMYKRowCallback(ImageRecord *record, uint8_t *row, int count) {
  ConvertCMYKBuffer(nullptr, row, count, record && record->PixelBytes == 4 ? 4 : 5, 1);
}

int IsCalibrationOn() { return ActiveMonitorCalibration().state == 1; }

uint8_t *WINAPI CalibrateBuffer(uint8_t *row, int count, int bytesPerPixel, int flags) {
  const MonitorCalibration &m = ActiveMonitorCalibration();
  if ((m.state != 1 && !(m.flags & 64)) || bytesPerPixel < 3 || !row || count <= 0) return row;
  if (flags & 1) {
    // The caller's row stays as it is: the copy grows to the row, whatever
    // the screen's width.
    thread_local std::vector<uint8_t> copy;
    const size_t n = (size_t)count * bytesPerPixel;
    try {
      if (copy.size() < n) copy.resize(n);
    } catch (const std::bad_alloc &) {
      return row;
    }
    memcpy(copy.data(), row, n);
    row = copy.data();
  }
  CalibrateRow(m, row, count, bytesPerPixel);
  return row;
}

void InitMonitorCalibration(int start) {
  MonitorCalibration &m = g_monitorCalibration;
  const std::string path = ProgramFile("DEFAULT.ZCP");
  if (start) {
    if (!(m.flags & 1)) {
      DefaultMonitorCalibration(&m);
      CalibrationFromSettings(&m, g_MonitorCalibration);
      for (int c = 0; c < 3; c++) BuildCalibrationLUT(&m, c);
    }
    const int32_t format = m.fileFormat;
    m.fileFormat = CAL_FORMAT_TABLE;
    ReadCalibrationFile(&m, path.c_str());  // a missing or bad file leaves the built tables
    m.fileFormat = format;
    MonitorGammaPercent = m.greyGamma;
    return;
  }
  const int32_t format = m.fileFormat;
  m.fileFormat = CAL_FORMAT_TABLE;
  WriteCalibrationFile(m, path.c_str());
  m.fileFormat = format;
  CalibrationToSettings(m, &g_MonitorCalibration);
}

void InitCMYKTables(int start) {
  const std::string table = ProgramFile("DEFAULT.CLT"), curves = ProgramFile("DEFAULT.CLC");
  CMYKTables &t = g_cmykTables;
  if (start) {
    DefaultCMYKTables(&t);
    ReadCMYKFiles(table.c_str(), curves.c_str(), &t);  // without the pair the settings' tables stay
    t.flags |= 1;
    CopyText(t.queueFile, sizeof t.queueFile, table.c_str());
    return;
  }
  if (WriteCMYKFiles(table.c_str(), curves.c_str(), t) != 0) ReportError(SaveLastError(ZE_SYSTEM), table.c_str());
}
