// The options dialogs of the effects other than the filters, each handed to
// its own.
#include "effects/effects.h"
#include "effects/colour/procs.h"
#include "effects/shape/procs.h"
#include "effects/filters/dialogs.h"
#include "effects/engine/lassoapply.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

// Routes an effect command to the dialog that edits its options and passes that dialog's result
// back; a command that matches no test ends in CommandNotAvailable.
int OtherEffectOptionsDialog(HWND pane, int command) {
  if (command == CMD_EfxImageControl) return EfxImageControlDialog(pane);
  if (command == CMD_EfxHiCon) return EfxHiConDialog(pane);
  // This range starts at CMD_EfxImageControl itself, so the single test for that command has to
  // stay above it.
  if (command >= CMD_EfxImageControl && command <= CMD_EfxPointillize) return ColourEffectDialog(pane, command);
  if (command >= CMD_EfxGlow && command <= CMD_EfxShadow) return ShapeEffectDialog(pane, command);
  if (command == CMD_EfxMotion || command == CMD_EfxDisplace) return ShapeEffectDialog(pane, command);
  if (command == CMD_EfxMosaic) return EfxMosaicDialog(pane, &ThreadOptions().mosaic);
  return CommandNotAvailable(command);
}
