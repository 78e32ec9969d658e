// The status bar: messages, progress, lamps and readouts.
#pragma once
#include "core/imagerec.h"

int LayoutStatusBar(HWND frame, int width, int height);  // its height, 0 when hidden
void ShowHideStatusBar();
void UpdateStatusReadouts(ImageRecord *record);
