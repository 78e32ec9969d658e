// Parts of the frame that its procedure calls: the close of all image windows
// for the frame's own close, the shutdown sequence and the full-screen height.
// Internal to core/app.
#pragma once
#include "core/memory/imagerec.h"

// Asks every image window to close for the frame's close: true when none is
// left (and no task is waited for), so the frame may go.
bool CloseAllForExit(HWND frame);
// Frees the tool windows, the modules' tables and the temporary files.
void ShutdownSequence();
// In full screen, how far the frame reaches above and below the screen.
int FullScreenExtraHeight();
