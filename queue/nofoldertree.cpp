// Stand-in of the shell folder tree until it is built: the browser offers
// its folder list instead.
#include "queue/foldertree.h"

int FolderTreeAvailable() { return 0; }
int FolderTreeInit(HWND, const char *, int) { return 0; }
LRESULT FolderTreeNotify(HWND, NMHDR *) { return 0; }
