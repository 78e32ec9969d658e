// Stand-ins of geometry until it is built: no warp mesh. The subsystem
// replaces this file with its own modules.
#include "geometry/geometry.h"
#include "core/commands/commandprocs.h"

int IsWarpReady() { return 0; }

// Until the subsystem is built its commands say so; Resize/Rotate is built.
int GeometryCommand(CommandCall &call) {
  if (call.command == CMD_ImageResizeRotate) return CmdImageResizeRotate(call);
  return CmdOwnerStandIn(call);
}
