// Geometry and colour calibration: the operations other subsystems call.
#pragma once
#include "core/options.h"

void InitMonitorCalibration(int direction);
void InitCMYKTables(int direction);
int IsCalibrationOn();
extern int32_t MonitorGammaPercent;
