// The plug-in host: the operations other modules call to run a plug-in.
// Until the host is built its stand-in runs nothing.
#pragma once
#include "core/runtime/runtime.h"

// Runs the plug-in with that command: 1 when the run was started (for a
// file-information call, mode 2, the result of that call), 0 when refused or
// failed. File formats: mode 0 read path, 1 write the image to path, 2 file
// information of path (extra: the ImageFileInfo).
int RunPlugin(HWND window, int command, int mode, const char *path, void *extra);
