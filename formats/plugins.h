// The plug-in host: the operations other modules call to find and run a
// plug-in (formats/pluginreg.cpp, plugintasks.cpp, plugincall.cpp).
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/runtime.h"

// Registers the plug-ins of a folder (start-up).
void ScanPlugins(const char *folder);
// Runs the plug-in with that command: 1 when the run was started (for a
// file-information call, mode 2, the result of that call), 0 when refused or
// failed. File formats: mode 0 read path, 1 write the image to path, 2 file
// information of path (extra: the ImageFileInfo).
int RunPlugin(HWND window, int command, int mode, const char *path, void *extra);
// The index of the plug-in with that command (-1 none) and its kind (3 a filter).
int GetPluginIndex(int command);
int GetPluginKind(int index);
// Greys and checks the plug-ins' menu items for the active image window (or
// none) when a menu pops up.
void UpdatePluginMenus(HWND active);

// The owner of this subsystem's menu commands in the command table.
int PluginsCommand(CommandCall &call);
