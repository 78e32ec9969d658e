// The clipboard spill file: where bands of the internal clipboard and the
// stores bound to it are paged. It exists from start-up to exit.
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "core/memory/spill.h"

static SpillFile s_clipSpill = {g_clipName, INVALID_HANDLE_VALUE, nullptr, 0};
static const SpillFileKind s_clipKind = {"VUKCLIPB",
                                         g_SpillFilePathClipboard,
                                         &g_ClipBoardFileMinSize,
                                         &g_ClipBoardFileMaxSize,
                                         &g_ClipBoardFileRemove,
                                         "Minimum Clipboard Spill File Size is Too Large",
                                         "Unable to Allocate Clipboard Spill File Status Array"};

int OpenClipboardSpillFile() { return CreateSpillFile(s_clipSpill, s_clipKind); }
void CloseClipboardSpillFile() { DeleteSpillFile(s_clipSpill, s_clipKind); }
SpillFile &ClipboardSpillFile() { return s_clipSpill; }
