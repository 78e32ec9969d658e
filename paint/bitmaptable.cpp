// The table of bitmaps held for bitmap objects, proxies and memory bitmaps:
// freeing its entries when an image goes and the table itself at exit.
#include "paint/paint.h"
#include <cstdlib>

void FreeBitmapTable(int freeTable) {
  if (!g_bitmapTable) return;
  for (int i = 0; i < g_bitmapCount; i++) {
    if (g_bitmapTable[i].id) FreeBitmapCallback(g_bitmapTable[i].id);
    g_bitmapTable[i] = BitmapEntry{};
  }
  if (freeTable) {
    free(g_bitmapTable);
    g_bitmapTable = nullptr;
    g_bitmapCount = 0;
  }
}
