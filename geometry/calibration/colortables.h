// Colour tables that do not depend on Windows: the CMYK correction tables
// with the conversion between CMYK and RGB and their CLT and CLC files, and
// the monitor calibration tables with their ZCP, LUT and AGP files.
// Portable: no windows.h.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- CMYK

constexpr int kCMYKTableCount = 9;
constexpr int kCMYKMaxPoints = 128;

struct CMYKCurvePoint {
  int32_t x, y;
  float slope;
};

// The correction tables (index k): 0 Cyan: M, 1 Cyan: Y, 2 Magenta: Y,
// 3 Magenta: C, 4 Yellow: C, 5 Yellow: M (hue errors), 6 colour balance,
// 7 black, 8 gain; each with its setting and the curve it is edited as.
struct CMYKTables {
  int32_t curveMask;  // bit k: curve k is the one shown in the curve editor
  int32_t curve;      // that curve's index
  int32_t dialogSetting;
  int32_t sample[3];  // the dialog's last sample
  int32_t settings[kCMYKTableCount];
  int32_t pointCount;  // control points in every curve
  uint8_t tables[kCMYKTableCount][256];
  CMYKCurvePoint curves[kCMYKTableCount][kCMYKMaxPoints];
  int32_t *settingsPtr;  // the settings words the dialog's sliders bind to
  int32_t tableCount;
  int32_t
      flags;  // 1 loaded; 0x200 redraw all CMYK windows; 0x400 the current one; 0x800 preview; 0x1000, 0x2000 changed
  int32_t dialogRects[8];
  char queueFile[260];  // the table file PREFERENCES:CMYK reads (FILENAME=)
};

// Defaults: settings 30, 15, 30, 0, 0, 0, 22, 100, 100 and the tables and
// curves built from them.
void DefaultCMYKTables(CMYKTables *t);
// Tables from the settings, then every curve's default points.
void BuildCMYKTables(CMYKTables *t);
// Table k alone from its setting: tables 0-6 the ramp i x setting / 100,
// tables 7 and 8 the power curve between their present ends T[0] and
// T[255], which stay (the curve is left as it is).
void BuildCMYKTable(CMYKTables *t, int k);
// Default control points of curve k from table k (three at 0, 128, 255
// when there are fewer).
void BuildCMYKCurve(CMYKTables *t, int k);

// Converts count pixels in place. direction 1: CMYK (bytesPerPixel 4 or 5:
// yellow, magenta, cyan, black, extra) to RGB (blue, green, red, extra),
// forward; direction 0: RGB to CMYK, backward so the row may grow in place
// (it must hold count x bytesPerPixel bytes). blackThreshold: black is
// generated only where the common ink exceeds it.
void ConvertCMYKRow(const CMYKTables &t, uint8_t *row, int count, int bytesPerPixel, int direction, int blackThreshold);
// The same layouts without tables: complements, black as the common ink.
void ConvertCMYKBufferPlain(uint8_t *row, int count, int bytesPerPixel, int direction);

// The redraw a change of the tables asks for, into the live flags: with
// result 1 (OK) 0x1000 in the edited flags asks for the current window
// (0x400) and 0x2000 for every CMYK window (0x200); otherwise a preview
// (0x800) asks for the current window.
enum : int32_t { CMYK_REDRAW_ALL = 0x200, CMYK_REDRAW_CURRENT = 0x400, CMYK_REDRAW_BITS = 0x3e50 };
void ApplyCMYKRedraw(const CMYKTables &edited, CMYKTables *live, int result);

// The CLC companion of a CLT path: its folder and name with "CLC".
void CMYKCurvePath(const char *tablePath, char *out, size_t outSize);
// Reads the table file and its curve file into t. 0, or -2 when the table
// file cannot be opened or the curve file is malformed; on failure t is as
// it was. A short table file is no failure: missing entries are identity.
int ReadCMYKFiles(const char *tablePath, const char *curvePath, CMYKTables *t);
// Writes the table file and (curvePath non-empty) the curve file: 0 or -2.
int WriteCMYKFiles(const char *tablePath, const char *curvePath, const CMYKTables &t);

// ---- Monitor calibration

enum : int32_t { CAL_FORMAT_TABLE = 32419, CAL_FORMAT_TEXT = 32420, CAL_FORMAT_CONVERTED = 32421 };

struct MonitorCalibration {
  int32_t state;           // 1 on
  int32_t selection;       // 32411 black, 32412 midtone, 32413 white
  int32_t greyGamma;       // 1-500, 100 linear
  int32_t black[3];        // red, green, blue: 0-255
  int32_t gammaOffset[3];  // -255..255
  int32_t white[3];        // 0-255
  uint8_t lut[3][256];     // red, green, blue
  uint8_t *scratch;        // the copy callers' row, allocated on first need
  size_t scratchSize;
  int32_t fileFormat;
  int32_t flags;        // 1 tables valid; 2 preview; 4 redraw current; 8, 32 changed; 16 redraw all; 64 previewing
  char queueFile[260];  // the file PREFERENCES:CALIB reads (FILENAME=)
  int32_t queueState;   // the state before PREFERENCES:CALIB's parameters, for its redraw
};

void DefaultMonitorCalibration(MonitorCalibration *m);
// The redraw a change of the calibration asks for, into the live flags (4
// the current window, 16 every window), from the state before the change,
// the edited record's flags and the result (1 OK); the state after is the
// live record's.
enum : int32_t { CAL_REDRAW_CURRENT = 4, CAL_REDRAW_ALL = 16, CAL_REDRAW_BITS = 2 | 4 | 8 | 16 | 32 };
void ApplyCalibrationRedraw(int previousState, const MonitorCalibration &edited, MonitorCalibration *live, int result);
// One channel's table (0 red, 1 green, 2 blue) from the record's settings.
void BuildCalibrationLUT(MonitorCalibration *m, int channel);
// Calibrates count pixels of row in place: byte 0 through the blue table,
// 1 green, 2 red; further bytes stay.
void CalibrateRow(const MonitorCalibration &m, uint8_t *row, int count, int bytesPerPixel);
// The file format an extension names (ZCP, LUT, AGP), or `otherwise`.
int32_t CalibrationFormatFromName(const char *path, int32_t otherwise);
// Reads path in m->fileFormat into m: 0, -2 (cannot open, a text value not
// read), -15 (a table file cut short); on failure m is as it was.
int ReadCalibrationFile(MonitorCalibration *m, const char *path);
int WriteCalibrationFile(const MonitorCalibration &m, const char *path);
