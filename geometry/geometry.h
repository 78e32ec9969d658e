// Geometry and colour calibration: the operations and state other subsystems
// use. Until the subsystem is built, geometry/nogeometry.cpp answers.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"
#include "geometry/resample.h"

void InitMonitorCalibration(int direction);
void InitCMYKTables(int direction);
int IsCalibrationOn();
// The monitor calibration of a row of count pixels (3 bytes or more each):
// flags bit 0 works on a per-thread copy (at most screen width x 4 bytes),
// else in place; the row itself when calibration is off.
uint8_t *CalibrateBuffer(uint8_t *row, int count, int bytesPerPixel, int flags);
extern int32_t MonitorGammaPercent;

// Scales a block of pixels (bytesPerPixel each, rows packed, row 0 first) to
// the target size with the "VizadEvad" quality: cubic where it grows, area
// average where it shrinks. 0 (also when a pointer is null), -3 without
// memory for the working rows, ZE_UNSUPPORTED for a size below one pixel.
int ResampleBuffer(const ResampleSize *srcSize, const uint8_t *src, const ResampleSize *dstSize, uint8_t *dst,
                   int bytesPerPixel);

// The warp mesh is ready to apply.
int IsWarpReady();

// The owner of this subsystem's menu commands in the command table.
int GeometryCommand(CommandCall &call);
