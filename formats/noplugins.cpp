// Stand-ins of the plug-in host until it is built: no plug-ins are
// registered, and a plug-in command says it is not available yet.
// The host replaces this file.
#include "formats/plugins.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"

void ScanPlugins(const char *) {}
int RunPlugin(HWND, int command, int mode, const char *, void *) {
  if (mode != 2) CommandNotAvailable(command);  // a file-information probe asks silently
  return 0;
}
int GetPluginIndex(int) { return -1; }
int GetPluginKind(int) { return 0; }

// Until the subsystem is built its commands say so.
int PluginsCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
