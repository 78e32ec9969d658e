// Stand-ins of the masks and effects until they are built: no window links
// exist, and an effect's options dialog and applying say they are not
// available yet.
// The subsystem replaces this file with its own modules.
#include "effects/effects.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

int SetWindowLink(WindowLinkRecord *, int) { return 0; }
HWND WindowLinkSource(const WindowLinkRecord *) { return nullptr; }
int EffectOptionsDialog(HWND, int command) { return CommandNotAvailable(command); }
// Edits name themselves; colours and effects are the apply commands'.
int StartLassoApply(HWND, int command, int) {
  CommandNotAvailable(command >= CMD_EditUndo && command <= CMD_EditCopyInternal ? command : CMD_EditApplyTool);
  return ZE_REPORTED;
}
int StartLassoApplyRect(HWND, const PixelRect *, int, int command, int) {
  CommandNotAvailable(command >= CMD_EditUndo && command <= CMD_EditCopyInternal ? command : CMD_EditApplyFull);
  return ZE_REPORTED;
}

// Until the subsystem is built its commands say so.
int EffectsCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
