// Geometry and colour calibration: the operations and state other subsystems
// use. Until the subsystem is built, geometry/nogeometry.cpp answers.
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/options.h"
#include "geometry/colortables.h"
#include "geometry/resample.h"

struct ImageRecord;

void InitMonitorCalibration(int direction);
void InitCMYKTables(int direction);
int IsCalibrationOn();
// The monitor calibration of a row of count pixels (3 bytes or more each):
// flags bit 0 works on a per-thread copy, else in place; the row itself when
// calibration is off (and no preview runs). Exported for other programs.
extern "C" __declspec(dllexport) uint8_t *WINAPI CalibrateBuffer(uint8_t *row, int count, int bytesPerPixel, int flags);
// The grey gamma in percent, as the Targa writer stores it.
extern int32_t MonitorGammaPercent;

// The calling thread's active colour records: the global ones unless a
// dialog set its working copy (null sets the global one back).
CMYKTables &ActiveCMYKTables();
void SetActiveCMYKTables(CMYKTables *t);
MonitorCalibration &ActiveMonitorCalibration();
void SetActiveMonitorCalibration(MonitorCalibration *m);
// Converts count pixels in place with the active tables (the first argument
// is not consulted): direction 1 CMYK (4 or 5 bytes) to RGB (4 bytes),
// direction 0 back, the black generated above the options' threshold.
void ConvertCMYKBuffer(const CMYKTables *, uint8_t *row, int count, int bytesPerPixel, int direction);
// CMYK to RGB with the active tables, exported for other programs.
extern "C" __declspec(dllexport) void WINAPI PBConvertCMYKtoRGB(uint8_t *row, int count, int bytesPerPixel);
// The row callback of CMYK images: their rows shown as RGB.
void CMYKRowCallback(ImageRecord *record, uint8_t *row, int count);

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
