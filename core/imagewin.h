// Image windows and documents as the rest of the core sees them.
#pragma once
#include "core/imagerec.h"

HWND GetActiveImageWindow();
int EnumImageWindows(HWND *list, int capacity, int keep);
void BuildRecentFileMenus();
void SetImageCursor(HWND window);

LRESULT CALLBACK ImageChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ImagePaneWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
