// Stand-ins of geometry until it is built. The subsystem replaces this file
// with its own modules.
#include "geometry/geometry.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

// Until the subsystem is built its commands say so; Resize/Rotate and the
// warp are built.
int GeometryCommand(CommandCall &call) {
  if (call.command == CMD_ImageResizeRotate) return CmdImageResizeRotate(call);
  if (call.command == CMD_ImageWarp) return CmdImageWarp(call);
  if (call.command == CMD_ImageWarpApply) return CmdImageWarpApply(call);
  return CmdOwnerStandIn(call);
}
