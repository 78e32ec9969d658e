// Thumbnails of image files, the per-folder catalogs that keep them, and the
// folder listings the browser and the contact sheets work from.
#pragma once
#include "platform/win.h"
#include <cstdint>

// One thumbnail in memory. Before making, width and height are the bound;
// after, the thumbnail's size.
struct ThumbnailRecord {
  int32_t width, height;
  int32_t reserved[2];   // always 0, stored as they are
  int32_t bitsPerPixel;  // 32 once made
  uint32_t *pixels;      // width x height blue, green, red, 0; rows as the image layer numbers them; owned
  const char *fileName;  // the full path, borrowed while making
  HWND pictureBox;       // the box that shows it, or none
  int32_t last;
};

enum : uint32_t { ThumbnailEntrySelected = 4 };

// A file of a listing, or a record of a catalog read from disk.
struct ThumbnailEntry {
  char *name;          // without folder; owned
  int32_t formatId;    // from the extension, in a listing
  FILETIME writeTime;  // of the image file when its thumbnail was stored
  ThumbnailRecord thumb;
  int64_t pixelOffset;  // in a catalog read from disk: where its 24-bit pixels are
  int32_t listIndex;    // in a view entry: the index of the same file in the entries
  uint32_t flags;       // ThumbnailEntrySelected
};

enum : uint32_t { CatalogDirty = 1 };

// A folder listing, or a catalog read from disk (which keeps its file open).
struct ThumbnailCatalog {
  uint32_t magic, headerSize, version, entrySize;  // as read from disk
  ThumbnailEntry *view;                            // the shown type's entries, or entries itself
  int32_t viewCount;
  ThumbnailEntry *entries;  // sorted by name, case-insensitively
  int32_t entryCount;
  HANDLE file;  // INVALID_HANDLE_VALUE when none
  uint32_t dataOffset;
  uint32_t flags;  // CatalogDirty
};

// Makes the thumbnail of an image file into the record (its bound set by the
// caller); 0, or a negative code (-1 when cancelled).
int MakeFileThumbnail(ThumbnailRecord *record, const char *path);
// Frees the record's pixels.
void FreeThumbnailPixels(ThumbnailRecord *record);
// 1 when the calling thread is asked to stop.
int ThumbnailAbortCheck();
