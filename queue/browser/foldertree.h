// The shell folder tree of the Thumbnails Browser's tree form: the shell's
// namespace in a tree view, folders enumerated at their first expansion, the
// browser's folder opened and selected at start. User-interface thread.
#pragma once
#include "platform/win.h"

// Whether the tree form can be offered.
int FolderTreeAvailable();
// Fills the tree down to folder (null: the last one again): 1 when the folder
// itself was found and selected (the selection has been sent), else 0.
// Selecting a folder sends WM_COMMAND command with lParam its path (a static
// buffer) to the tree's parent.
int FolderTreeInit(HWND tree, const char *folder, int command);
// Every WM_NOTIFY of the tree; the dialog's message result.
LRESULT FolderTreeNotify(HWND dialog, NMHDR *notify);
