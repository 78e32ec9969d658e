// The masks and effects subsystem's menu commands, reached through the
// command table, and the effects' options dialogs: each to its handler.
#include "effects/effects.h"
#include "effects/engine/alphamask.h"
#include "effects/engine/colorplane.h"
#include "effects/engine/links.h"
#include "effects/colour/procs.h"
#include "effects/filters/dialogs.h"
#include "effects/shape/procs.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

// Sends the mask, link and colour plane commands, and the requests for effect options, to the
// handlers that do the work. EffectsCommand chooses by exact command and passes the whole call on,
// while EffectOptionsDialog chooses mostly by number range, so its order of tests matters. Neither
// keeps state: results go straight back to the caller, and parameter blocks come from the calling
// thread's options.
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

int EffectOptionsDialog(HWND pane, int command) {
  if (command >= FILTER_BLUR && command <= FILTER_CUSTOM) {
    OptionBlock &o = ThreadOptions();
    // With no filter block chosen on this thread there is nothing to edit, so the answer is 2, the
    // same as a dialog closed without OK.
    if (!o.currentFilter) return 2;
    return FilterOptionsDialog(pane, command, o.currentFilter);
  }
  // Image control and hi-con have launchers of their own but also lie inside the colour range
  // tested below, so they must be picked out first.
  if (command == CMD_EfxImageControl) return EfxImageControlDialog(pane);
  if (command == CMD_EfxHiCon) return EfxHiConDialog(pane);
  if (command >= CMD_EfxImageControl && command <= CMD_EfxPointillize) return ColourEffectDialog(pane, command);
  if (command >= CMD_EfxGlow && command <= CMD_EfxShadow) return ShapeEffectDialog(pane, command);
  if (command == CMD_EfxMotion || command == CMD_EfxDisplace) return ShapeEffectDialog(pane, command);
  if (command == CMD_EfxMosaic) return EfxMosaicDialog(pane, &ThreadOptions().mosaic);
  return CommandNotAvailable(command);
}
