// The "not available yet" message of commands whose owner is not built yet.
#include "core/commands/notavailable.h"
#include "core/runtime/runtime.h"

int CommandNotAvailable(int command) {
  const char *name = SplitCommandHelp((UINT)command, 1);
  char what[256];
  if (name[0])
    CopyText(what, sizeof what, name);
  else
    FormatText(what, sizeof what, "Command %d", command);
  DebugPrintf("%s: not available yet", what);
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "%s is not available yet.", what);
  return 0;
}
