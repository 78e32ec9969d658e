// Stand-ins of the parts of masks and effects not built yet: no window links
// exist, and the options dialogs and mask commands say they are not
// available yet.
#include "effects/effects.h"
#include "effects/lassoapply.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

int SetWindowLink(WindowLinkRecord *, int) { return 0; }
HWND WindowLinkSource(const WindowLinkRecord *) { return nullptr; }
int GetLinkedSourceRow(HWND, uint8_t *, int, int, int, unsigned) { return 0; }
int EffectOptionsDialog(HWND, int command) { return CommandNotAvailable(command); }
