// The outside image-format library's front end: the operations other modules
// call (file information, the page chooser of multi-page files, the library's
// lock at exit). Until the front end is built, formats/noimportlib.cpp stands
// in and answers that nothing can be read.
#pragma once
#include "formats/drivers.h"

// ZE_OK; ZE_SYSTEM when the file cannot be opened or the library is busy,
// ZE_UNSUPPORTED when it cannot be read, ZE_NODRIVER without the library.
int ImportLibFileInfo(const char *path, ImageFileInfo *info);
// 0 single page (page set to 0), 1 several pages (page set only when asked and
// OK), -1 cancelled.
int ChooseImagePage(const char *path, int *page, int ask);
// Closes the library's mutex (shutdown).
void CloseImportLibMutex();
