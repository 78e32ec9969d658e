// The table of loaded bitmap fills that objects fill with: each entry a
// loaded picture (or only its size, for a fill opened as an image file and
// closed again) found by its path; an object holds its entry's index. Any
// thread: the table's lock is held only to search and to change the table,
// never while a file loads. Portable: no windows.h.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

enum { BITMAPFILL_PATHSIZE = 260 };

struct BitmapFillEntry {
  uintptr_t handle;  // the loaded bitmap; 0 when the fill was only measured, or released
  uint32_t width, height;
  uint32_t reserved;
  uint32_t words[2];  // given by the caller at load time
  char path[BITMAPFILL_PATHSIZE];
};

// How fills are loaded and let go: load answers above 0 with *handle,
// *width and *height set (handle 0 for a fill measured only), 0 for a
// failure without a code, below 0 for a reported error.
struct BitmapFillLoader {
  void *ctx;
  int (*load)(void *ctx, const char *path, int asBitmap, uintptr_t *handle, uint32_t *width, uint32_t *height);
  void (*release)(void *ctx, uintptr_t handle);
};

struct BitmapFillTable {
  std::mutex lock;
  std::vector<BitmapFillEntry> entries;
};

// The index of the fill of path: found by the exact path, else loaded and
// added. reload lets the entry's bitmap go and, with asBitmap, loads it again
// into the same index. -1 for an empty path, a load failing without a code
// or a table that cannot grow; -2 for a load that reported an error. Two
// threads asking for the same new path get the same index, the second load
// let go.
int32_t GetBitmapFill(BitmapFillTable *table, const BitmapFillLoader *loader, const char *path, int reload,
                      int asBitmap, uint32_t word0, uint32_t word1);
// A copy of the entry at index; false when there is none.
bool BitmapFillAt(BitmapFillTable *table, int32_t index, BitmapFillEntry *out);
// Lets every entry's bitmap go and empties the table.
void FreeBitmapFills(BitmapFillTable *table, const BitmapFillLoader *loader);
