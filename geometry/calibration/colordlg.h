// The colour calibration dialogs and what they share with the colour
// preferences' commands. User-interface thread.
#pragma once
#include "geometry/geometry.h"

// Why a colour file was not read, said with its name (rc from the readers).
void ReportColourFile(int rc, const char *path);

// "Monitor Calibration" on a copy of live, which takes it back on OK; the
// redraw the change asks for is left in live's flags. window: the current
// image window (the preview's). 1 OK, 2 cancel.
int PreferencesCalibDialog(HWND window, MonitorCalibration *live);
// Its parts: the sliders of the grey gamma and the selected triple shown;
// one value stored (the tables it feeds rebuilt, the pictures redrawn); both
// test pictures drawn through m; the file dialog of Load or Save (control),
// name (MAX_PATH) receiving the file and m's format following it (1 chosen).
void ShowCalibrationValues(HWND dialog, MonitorCalibration *m);
void SetCalibrationValue(HWND dialog, MonitorCalibration *m, int control, int32_t value);
void DrawCalibrationPatterns(HWND dialog, MonitorCalibration *m);
int ChooseCalibrationFile(HWND dialog, MonitorCalibration *m, int control, char *name);

// "CMYK Calibration" on a copy of live, which takes it back on OK; the
// redraw the change asks for is left in live's flags. pane: the current
// image's pane (the sample's and the preview's). 1 OK, 2 cancel.
int PreferencesCMYKDialog(HWND pane, CMYKTables *live);
// Makes table (id - 29021)'s curve the one the editor shows and edits.
void SelectCMYKCurve(HWND dialog, int id);
