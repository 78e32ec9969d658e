// The bitmap-fill table: loads outside the lock, and a search again under
// the lock before a new entry goes in, so that fills loaded at the same time
// never share an index or leave a bitmap behind.
#include "objects/fills/filltable.h"
#include <cstring>
#include <new>

namespace {

int Find(const BitmapFillTable *table, const char *path) {
  for (size_t i = 0; i < table->entries.size(); i++)
    if (strcmp(table->entries[i].path, path) == 0) return (int)i;
  return -1;
}

int32_t LoadFailure(int result) { return result < 0 ? -2 : -1; }

void Release(const BitmapFillLoader *loader, uintptr_t handle) {
  if (handle && loader->release) loader->release(loader->ctx, handle);
}

}  // namespace

int32_t GetBitmapFill(BitmapFillTable *table, const BitmapFillLoader *loader, const char *path, int reload,
                      int asBitmap, uint32_t word0, uint32_t word1) {
  if (!path || !path[0] || strlen(path) >= BITMAPFILL_PATHSIZE) return -1;
  int index;
  {
    std::lock_guard<std::mutex> hold(table->lock);
    index = Find(table, path);
    if (index >= 0 && !reload) return index;
  }
  if (index >= 0) {
    // Reloading: the old bitmap goes, and no entry keeps its handle.
    uintptr_t handle = 0;
    uint32_t width = 0, height = 0;
    if (asBitmap) {
      const int result = loader->load(loader->ctx, path, 1, &handle, &width, &height);
      if (result < 1) handle = 0;
      uintptr_t old;
      {
        std::lock_guard<std::mutex> hold(table->lock);
        if ((size_t)index < table->entries.size()) {
          BitmapFillEntry &e = table->entries[index];
          old = e.handle;
          e.handle = handle;
          if (result >= 1) e.width = width, e.height = height;
        } else {
          old = handle;  // the table was emptied meanwhile
        }
      }
      Release(loader, old);
      return result < 1 ? LoadFailure(result) : index;
    }
    uintptr_t old;
    {
      std::lock_guard<std::mutex> hold(table->lock);
      if ((size_t)index >= table->entries.size()) return -1;
      old = table->entries[index].handle;
      table->entries[index].handle = 0;
    }
    Release(loader, old);
    return index;
  }
  BitmapFillEntry entry = {};
  const int result = loader->load(loader->ctx, path, asBitmap, &entry.handle, &entry.width, &entry.height);
  if (result < 1) return LoadFailure(result);
  entry.words[0] = word0, entry.words[1] = word1;
  strcpy(entry.path, path);
  {
    std::lock_guard<std::mutex> hold(table->lock);
    // Another thread may have added the same path while this one loaded.
    index = Find(table, path);
    if (index < 0) {
      try {
        table->entries.push_back(entry);
        return (int32_t)table->entries.size() - 1;
      } catch (const std::bad_alloc &) {
        index = -1;
      }
    }
  }
  Release(loader, entry.handle);
  return index;
}

bool BitmapFillAt(BitmapFillTable *table, int32_t index, BitmapFillEntry *out) {
  std::lock_guard<std::mutex> hold(table->lock);
  if (index < 0 || (size_t)index >= table->entries.size()) return false;
  *out = table->entries[index];
  return true;
}

void FreeBitmapFills(BitmapFillTable *table, const BitmapFillLoader *loader) {
  std::vector<BitmapFillEntry> entries;
  {
    std::lock_guard<std::mutex> hold(table->lock);
    entries.swap(table->entries);
  }
  for (const BitmapFillEntry &e : entries) Release(loader, e.handle);
}
