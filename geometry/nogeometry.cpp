// Stand-ins of geometry and colour calibration until they are built: no
// monitor calibration (display rows pass unchanged, gamma 100 %) and no warp
// mesh. The subsystem replaces this file with its own modules.
#include "geometry/geometry.h"
#include "core/commands/commandprocs.h"

int32_t MonitorGammaPercent = 100;

void InitMonitorCalibration(int) {}
void InitCMYKTables(int) {}
int IsCalibrationOn() { return 0; }
uint8_t *CalibrateBuffer(uint8_t *row, int, int, int) { return row; }
int IsWarpReady() { return 0; }

// Until the subsystem is built its commands say so.
int GeometryCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
