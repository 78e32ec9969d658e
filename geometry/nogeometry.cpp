// Stand-ins of geometry until it is built: no warp mesh. The subsystem
// replaces this file with its own modules.
#include "geometry/geometry.h"
#include "core/commands/commandprocs.h"

int IsWarpReady() { return 0; }

// Until the subsystem is built its commands say so.
int GeometryCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
