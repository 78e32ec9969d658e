// Image windows and documents as the rest of the core sees them.
#pragma once
#include "core/imagerec.h"

HWND GetActiveImageWindow();
int EnumImageWindows(HWND *list, int capacity, int keep);
void BuildRecentFileMenus();
void SetImageCursor(HWND window);
// The image information sheet of an open image.
void ShowFileInfo(ImageRecord *record);

// Lays out an image child for its client size (pane, scroll bars, rulers,
// maps, screen cache); redraws it when redraw is set.
void LayoutImageChild(HWND child, UINT message, WPARAM type, LPARAM size, int redraw);
// The title text of an image window, in the thread's ring.
const char *UpdateImageTitle(HWND window);

LRESULT CALLBACK ImageChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ImagePaneWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
