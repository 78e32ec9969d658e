// What the modules of the image-format library's front end share (internal
// to importlib.cpp, importpages.cpp and importread.cpp): the library's
// functions bound by ordinal, the wait for its mutex and its messages.
#pragma once
#include "formats/library/importlib.h"
#include "platform/accuimr5/accuimr5.h"

struct AccuCalls {
  AccuReleaseFn release;
  AccuLoadFileFn loadFile;
  AccuGetDibFn getDib;
  AccuLoadPageFn loadPage;
  AccuReadFn read;
  AccuWriteFn write;
  AccuQualityFn quality;
  AccuProgressFn progress;
  AccuPagesFn pages;
  AccuHeaderFn header;
  AccuLoadSizeFn loadSize;
  bool present;
};
// The library, loaded and bound once; null when it or a function is missing.
const AccuCalls *BindImportLib();
// Tells the user the library is missing; ZE_REPORTED.
int ImportLibMissing();
// Waits for the library's mutex; on the user-interface thread its messages
// are handled meanwhile. False when the wait failed.
bool WaitForImportLib(HANDLE mutex);
// A page's header through the library into info, the caller holding the
// mutex; also the file's size and last-write time when asked. The library's
// result: 0 or -18 when read, -1 when the file cannot be opened.
int32_t ReadLibraryHeader(const AccuCalls *lib, const char *path, int page, ImageFileInfo *info, int64_t *size,
                          char *fileTime, size_t timeRoom);
