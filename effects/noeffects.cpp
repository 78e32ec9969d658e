// Stand-ins of the parts of masks and effects not built yet: the effects'
// options dialogs say they are not available yet.
#include "effects/effects.h"
#include "effects/lassoapply.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

int EffectOptionsDialog(HWND, int command) { return CommandNotAvailable(command); }
