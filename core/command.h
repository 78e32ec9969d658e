// The command dispatcher and command state.
#pragma once
#include "core/imagerec.h"

LRESULT DoCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int GetCommandState(ImageRecord *record, int command);
void UpdatePaintMenuPopup(HMENU menu);
int UpdateDrawMenuPopup(HMENU menu);
