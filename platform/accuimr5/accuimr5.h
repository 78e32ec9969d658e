// accuimr5.dll, the image-format library: its eleven functions by ordinal,
// their one calling convention and the callbacks they call. Shared by the
// library's Win32 glue (which exports them) and the program's front end
// (which binds them at run time). Records and statuses: librecord.h.
#pragma once
#include "codecs/library/librecord.h"
#include "platform/win.h"

#define ACCUIMR5_DLL_NAME "accuimr5.dll"
// Every function and callback of the library: stdcall (the 64-bit build has one convention).
#define ACCUAPI __stdcall

// The ordinals.
enum : int {
  ACCU_RELEASE = 4,    // releases a loaded image and its bitmap
  ACCU_LOADFILE = 5,   // loads a file by path
  ACCU_GETDIB = 6,     // a loaded image's packed bitmap
  ACCU_LOADPAGE = 12,  // loads a page of an open file
  ACCU_READ = 14,      // reads a file through a header and a row callback
  ACCU_WRITE = 15,     // writes a file through a row callback; without a file (INVALID_HANDLE_VALUE)
                       // it answers LS_UNSUPPORTED for a code it writes no file of
  ACCU_QUALITY = 40,   // JPEG quality of the next save with code 13
  ACCU_PROGRESS = 51,  // installs or removes the progress callback of the next load
  ACCU_PAGES = 52,     // pages of a file
  ACCU_HEADER = 78,    // a file's header record without its pixels
  ACCU_LOADSIZE = 79,  // the size the next load delivers (0, 0: natural)
};

// Callbacks: 0 goes on; anything else stops the call, which returns it.
// transfer is the caller's own record, handed back untouched.
typedef int32_t(ACCUAPI *AccuHeaderProc)(const ImportLibHeader *header, void *transfer);
// Row `index` (0 the top row) of `bytes` bytes, valid during the call.
typedef int32_t(ACCUAPI *AccuRowProc)(const uint8_t *row, void *transfer, int32_t index, int32_t bytes);
// Fills `bytes` bytes of row `index` (0 the top row) into buffer.
typedef int32_t(ACCUAPI *AccuSaveRowProc)(void *transfer, uint8_t *buffer, int32_t index, int32_t bytes);
// value: the rows to come on the first call, then rows done.
typedef int32_t(ACCUAPI *AccuProgressProc)(void *transfer, int32_t value);

// The functions, as the front end calls them.
typedef int32_t(ACCUAPI *AccuReleaseFn)(int32_t image);
typedef int32_t(ACCUAPI *AccuLoadFileFn)(const char *path);
// Global memory of a packed bitmap (information header, three masks when its
// compression is 3, the palette, rows bottom-up padded to 4 bytes), owned by
// the image; size and depth out.
typedef HGLOBAL(ACCUAPI *AccuGetDibFn)(int32_t image, int32_t *width, int32_t *height, int32_t *bits);
typedef int32_t(ACCUAPI *AccuLoadPageFn)(HANDLE file, int32_t reserved, int32_t page);
typedef int32_t(ACCUAPI *AccuReadFn)(HANDLE file, int32_t reserved, int32_t page, AccuRowProc row, void *transfer,
                                     AccuHeaderProc header);
typedef int32_t(ACCUAPI *AccuWriteFn)(HANDLE file, const BITMAPINFO *info, int32_t code, AccuSaveRowProc row,
                                      void *transfer);
typedef int32_t(ACCUAPI *AccuQualityFn)(int32_t quality);
typedef int32_t(ACCUAPI *AccuProgressFn)(void *transfer, AccuProgressProc progress, int32_t install);
typedef int32_t(ACCUAPI *AccuPagesFn)(const char *path);
typedef int32_t(ACCUAPI *AccuHeaderFn)(const char *path, ImportLibHeader *header);
typedef int32_t(ACCUAPI *AccuLoadSizeFn)(int32_t width, int32_t height);
