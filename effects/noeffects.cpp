// Stand-ins of the parts of masks and effects not built yet: the effects'
// options dialogs say they are not available yet (the filters take their
// stored settings).
#include "effects/effects.h"
#include "effects/lassoapply.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

// The filters run with their stored settings until their dialogs come.
int EffectOptionsDialog(HWND, int command) {
  if (command >= FILTER_FIRST && command <= FILTER_LAST) return 1;
  return CommandNotAvailable(command);
}
