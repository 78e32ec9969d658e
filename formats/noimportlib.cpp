// Stand-ins of the outside image-format library's front end until it is
// built: nothing reads through it, so probes of a file find nothing and every
// file has one page. The front end replaces this file.
#include "formats/importlib.h"

int ImportLibFileInfo(const char *, ImageFileInfo *) { return ZE_NODRIVER; }
int ChooseImagePage(const char *, int *page, int) {
  if (page) *page = 0;
  return 0;
}
void CloseImportLibMutex() {}
