// Image Warp (6403) and the warp tool's Apply Tool and Cancel: the options
// dialog, then the tool armed on the window (tool sub-mode 2201) or the mesh
// already on it refreshed; applied as a warp task on a copy of the mesh, or
// dropped. User-interface thread.
#include "geometry/geometry.h"
#include "geometry/warp/warp.h"
#include "geometry/warp/warpview.h"
#include "core/app/frame.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/commands/cmdstate.h"
#include "core/runtime/runtime.h"
#include "core/status/status.h"
#include "objects/objects.h"
#include "resources/resource.h"

namespace {

void ReissueLassoTool(CommandCall &c) {
  const int tool = ThreadOptions().words[OB_LASSOTOOL];
  if (tool) DoCommand(c.pane, WM_COMMAND, tool, 0);
}

// The tool taken off the window: its drawing, the mesh's window state, the
// status and the sub-mode.
void EndTool(CommandCall &c) {
  OptionBlock &o = ThreadOptions();
  WarpToolEnded();
  WarpMeshOp(&o.warp, c.pane, 2);
  StatusPrintf(c.pane, "%s", "");
  o.words[OB_SUBMODE] = 0;
}

}  // namespace

int CmdImageWarp(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  OptionBlock &o = ThreadOptions();
  WarpMesh &m = o.warp;
  const WarpMesh before = m;
  const int answer = WarpOptionsDialog(c.pane, &m);
  if (IsWarpReady()) {
    // The mesh is on the window: only what the dialog changed is redone.
    const int changed = CompareWarpSettings(&before, &m);
    if (changed & 1) UpdateWarpMeshSplines(&m);
    if (changed & 2) {
      WarpMeshOp(&m, c.pane, 5);
      WarpMeshOp(&m, c.pane, 4);
    }
    return 0;
  }
  if (answer != 1) return 0;
  if (o.words[OB_SUBMODE] == SUBMODE_WARP) {
    // Asked again while the box is being placed: a new grid ends this round.
    if (!(m.flags & WARP_LASTMESH) && WarpMeshOp(&m, c.pane, 0) == 0) {
      EndTool(c);
      ReissueLassoTool(c);
      NotifyImageChanged(c.window);
    }
    return 0;
  }
  if (LassoToolInUse()) ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjOverlayHidden, 0);
  StatusPrintf(c.pane, "%s", GetResString(m.area == WARP_WINDOW ? IDS_STATUS_WARPBOX : IDS_STATUS_APPLYWARP));
  if (!(m.flags & WARP_LASTMESH)) {
    if (WarpMeshOp(&m, c.pane, 0) != 0) {
      ReissueLassoTool(c);
      return 0;
    }
    m.flags &= ~WARP_POINTSSET;
  }
  // The pane hands its paint to the tool from here: a Window set-up asks it
  // to draw the box.
  o.words[OB_SUBMODE] = SUBMODE_WARP;
  if (WarpMeshOp(&m, c.pane, 1) < 0) {
    // Said why; a failed proxy has cancelled the tool already.
    if (o.words[OB_SUBMODE] == SUBMODE_WARP) {
      EndTool(c);
      ReissueLassoTool(c);
    }
    NotifyImageChanged(c.window);
    return 0;
  }
  WarpToolArmed(c.pane);
  DoCommand(c.pane, WM_COMMAND, CMD_ToolsNodes, 0);
  NotifyImageChanged(c.window);
  return 0;
}

int ApplyWarpTool(CommandCall &c) {
  WarpMesh &m = ThreadOptions().warp;
  // Ready is asked before the end clears the window's flags.
  const bool ready = IsWarpReady() != 0;
  EndTool(c);
  if (ready && StartImageWarp(c.pane, &m, SUBMODE_WARP) == 0) RecordCommand(c, CMD_ImageWarpApply);
  NotifyImageChanged(c.window);
  return 0;
}

int CancelWarpTool(CommandCall &c) {
  EndTool(c);
  ReissueLassoTool(c);
  NotifyImageChanged(c.window);
  return 0;
}
