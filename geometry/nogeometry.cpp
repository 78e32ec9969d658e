// Stand-ins of geometry until it is built: no warp mesh. The subsystem
// replaces this file with its own modules.
#include "geometry/geometry.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

int IsWarpReady() { return 0; }

// The shading is the warp engine's: without it the picture stays empty and
// the preview says it is not there.
void DrawShadeLight(HWND, const WarpMesh &) {}
void PreviewShadeSettings(HWND, const WarpMesh &) { FeatureNotAvailable("The shading preview"); }

// Until the subsystem is built its commands say so; Resize/Rotate is built.
int GeometryCommand(CommandCall &call) {
  if (call.command == CMD_ImageResizeRotate) return CmdImageResizeRotate(call);
  return CmdOwnerStandIn(call);
}
