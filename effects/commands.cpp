// The masks and effects subsystem's menu commands, reached through the
// command table: each to its handler, the rest still not available.
#include "effects/effects.h"
#include "effects/engine/alphamask.h"
#include "effects/engine/colorplane.h"
#include "effects/engine/links.h"
#include "core/commands/commandprocs.h"

int EffectsCommand(CommandCall &call) {
  switch (call.command) {
    case CMD_FileAlphaSave:
    case CMD_FileAlphaLoad:
    case CMD_FileAlphaMerge:
    case CMD_FileAlphaSubtract:
    case CMD_FileAlphaIntersect: return FileAlphaCmd(call);
    case CMD_MaskInvert:
    case CMD_MaskWipe:
    case CMD_MaskErase:
    case CMD_MaskShow: return MaskEditCmd(call);
    case CMD_WindowLink:
    case CMD_WindowUnlink: return WindowLinkCmd(call);
    case CMD_ImageAlphaMask: return AlphaMaskDialogCmd(call);
    case CMD_ImageColorPlane: return ColorPlaneCmd(call);
    case CMD_LassoOptions: return LassoOptionsCmd(call);
    case CMD_ImageShade: return CmdImageShade(call);
    default: return CmdOwnerStandIn(call);
  }
}
