// The plug-in host: the operations other modules call to find and run a
// plug-in (formats/plugins/pluginreg.cpp, plugintasks.cpp, plugincall.cpp).
#pragma once
#include "core/commands/commandtable.h"
#include "core/runtime/runtime.h"

// Registers the plug-ins of a folder (start-up).
void ScanPlugins(const char *folder);
// Runs the plug-in with that command: 1 when the run was started (for a
// file-information call, mode 2, the result of that call), 0 when refused or
// failed. File formats: mode 0 read path, 1 write the image to path, 2 file
// information of path (extra: the ImageFileInfo). Filters: mode 0 the whole
// image, 2 through the fill overlay.
int RunPlugin(HWND window, int command, int mode, const char *path, void *extra);
// The index of the plug-in with that command (-1 none) and its kind (3 a filter).
int GetPluginIndex(int command);
int GetPluginKind(int index);
// The command of the plug-in of that name, compared without regard to case
// (-1 none), and the name of the plug-in with that command (1, or 0 none).
int FindPluginCommand(const char *name);
int GetPluginName(int command, char *buffer, size_t length);
// Greys and checks the plug-ins' menu items for the active image window (or
// none) when a menu pops up.
void UpdatePluginMenus(HWND active);

// The about popup (every plug-in, file formats included) at the position of
// the last message; the chosen command goes to owner as WM_COMMAND. The about
// box's plug-ins button calls it. User-interface thread.
void TrackPluginAboutMenu(HWND owner);
// Asks the plug-in with that command to show its about box: 0, or the result
// code of the load, call or unload (6 without such a plug-in). Reports nothing.
int ShowPluginAbout(HWND owner, int command);

// The owner of this subsystem's menu commands in the command table.
int PluginsCommand(CommandCall &call);
