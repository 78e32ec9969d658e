// Thumbnail catalogs on disk: where a folder's catalog is, reading it (its
// file kept open so that pixels are read when a slot shows them), currency
// by the file's time, and writing a listing's thumbnails into a new catalog
// that replaces the old one only when it is whole.
#include "queue/thumbnails/thumbnail.h"
#include "queue/thumbnails/catalogfile.h"
#include "core/app/app.h"
#include "core/memory/vimem.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "formats/files/fileio.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Brings a folder's thumbnails from its catalog file into memory and writes them back. Opening
// reads the table alone, sorts the entries by name and keeps the handle; lookups search that
// order, and pixels are then read through the kept handle. Writing goes entry by entry over the
// listing, taking pixels from the listing or from the old catalog, into a temporary file that is
// moved over the catalog. The old catalog's handle must therefore stay open until the writing is
// done and be closed before the move.
int CompareEntryNames(const void *a, const void *b) {
  const char *x = ((const ThumbnailEntry *)a)->name, *y = ((const ThumbnailEntry *)b)->name;
  return _stricmp(x ? x : "", y ? y : "");
}

char *CopyName(const char *name) {
  const size_t n = std::strlen(name) + 1;
  char *p = (char *)MemAlloc(n);
  if (p) std::memcpy(p, name, n);
  return p;
}

uint64_t TimeValue(const FILETIME &t) { return (uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime; }
FILETIME TimeOf(uint64_t v) { return FILETIME{(DWORD)v, (DWORD)(v >> 32)}; }

// False when either conversion fails. Milliseconds are dropped, and both times compared in
// IsThumbnailFresh pass through the same local conversion.
bool Stamp(const FILETIME &utc, CalendarStamp *out) {
  FILETIME local;
  SYSTEMTIME s;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &s)) return false;
  *out = CalendarStamp{s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond};
  return true;
}

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The system's answers for the catalog's place.
bool Mirrored(void *, const std::string &root, const std::string &folder) {
  if (GetDriveTypeA(root.c_str()) == DRIVE_CDROM) return true;
  const DWORD a = GetFileAttributesA(folder.c_str());
  // A failed query returns all bits set, which would pass the read-only test, so it is ruled out
  // first.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}
std::string VolumeLabel(void *, const std::string &root) {
  char label[MAX_PATH] = "";
  if (!GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) label[0] = 0;
  return label;
}
bool FolderNewer(void *, const std::string &folder, const std::string &mapped) {
  return IsFolderCatalogNewer(folder.c_str(), mapped.c_str()) != 0;
}
void MakeFolder(void *, const std::string &path) { CreateDirectoryA(path.c_str(), nullptr); }

}  // namespace

int GetFileWriteTime(const char *path, FILETIME *time) {
  *time = FILETIME{};
  UniqueHandle f(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f || f.get() == INVALID_HANDLE_VALUE) return 0;
  return GetFileTime(f.get(), nullptr, nullptr, time) ? 1 : 0;
}

// The folder's own catalog wins a tie, and wins when the mapped one does not exist. When its own
// is missing, or either time cannot be read, the answer is 0.
int IsFolderCatalogNewer(const char *folder, const char *mapped) {
  const std::string own = AppendBackslash(folder) + g_ThumbnailCatalogName;
  const std::string other = AppendBackslash(mapped) + g_ThumbnailCatalogName;
  if (!Exists(own)) return 0;
  if (!Exists(other)) return 1;
  FILETIME a, b;
  if (!GetFileWriteTime(own.c_str(), &a) || !GetFileWriteTime(other.c_str(), &b)) return 0;
  return CompareFileTime(&a, &b) >= 0 ? 1 : 0;
}

// path and catalogFolder may each be null; a buffer that is given must hold MAX_PATH characters.
void GetThumbnailCatalogPath(const ThumbnailCatalog *, const char *folder, char *path, char *catalogFolder,
                             bool forWriting, bool create) {
  const CatalogPlaceHost host{nullptr, Mirrored, VolumeLabel, FolderNewer, MakeFolder};
  const std::string place = CatalogFolderFor(folder ? folder : "", g_ThumbnailCatalogPath, forWriting, create, host);
  if (catalogFolder) CopyText(catalogFolder, MAX_PATH, place.c_str());
  if (path) CopyText(path, MAX_PATH, (place + g_ThumbnailCatalogName).c_str());
}

ThumbnailCatalog *OpenThumbnailCatalog(const char *folder) {
  char path[MAX_PATH];
  GetThumbnailCatalogPath(nullptr, folder, path, nullptr, false, false);
  // Sharing for reading alone means the file cannot be replaced while this handle is open, which
  // is why WriteCatalogFileFor closes it before its move.
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  FileIO io;
  io.handle = h;
  CatalogHeader header{};
  std::vector<CatalogFileRecord> records;
  ThumbnailCatalog *c = nullptr;
  if (ReadCatalogTable(io.io(), &header, &records) == ZE_OK) c = (ThumbnailCatalog *)MemCalloc(1, sizeof *c);
  // ZE_OK comes with at least one record, so the array is not asked for with zero elements.
  if (c) c->entries = (ThumbnailEntry *)MemCalloc(records.size(), sizeof(ThumbnailEntry));
  if (!c || !c->entries) {
    MemFree(c);
    CloseHandle(h);
    return nullptr;
  }
  for (const CatalogFileRecord &r : records) {
    ThumbnailEntry &e = c->entries[c->entryCount];
    // entryCount grows after the name is copied, so when memory runs out the entries before this
    // one still form a valid catalog.
    if (!(e.name = CopyName(r.name.c_str()))) break;
    e.writeTime = TimeOf(r.writeTime);
    e.thumb.width = r.width, e.thumb.height = r.height, e.thumb.bitsPerPixel = r.bits;
    e.pixelOffset = r.pixelOffset;
    // The position in the file's table; sorting moves the entry but leaves this number.
    e.listIndex = c->entryCount++;
  }
  std::memcpy(&c->magic, kCatalogMagic, 4);
  c->headerSize = header.headerSize, c->version = header.version, c->entrySize = header.recordSize;
  c->dataOffset = header.dataOffset;
  c->file = h;
  if (c->entryCount == 0) {
    // The handle already belongs to c here, so this call closes it too.
    FreeThumbnailCatalog(c);
    return nullptr;
  }
  // FindCatalogRecord's binary search needs this order and the same comparison.
  qsort(c->entries, (size_t)c->entryCount, sizeof(ThumbnailEntry), CompareEntryNames);
  return c;
}

void FreeThumbnailCatalog(ThumbnailCatalog *c) {
  if (!c) return;
  for (int i = 0; i < c->entryCount; i++) {
    MemFree(c->entries[i].name);
    FreeThumbnailPixels(&c->entries[i].thumb);
  }
  MemFree(c->entries);
  if (c->file && c->file != INVALID_HANDLE_VALUE) CloseHandle(c->file);
  MemFree(c);
}

void FreeThumbnailListing(ThumbnailCatalog *l, bool all) {
  if (!l) return;
  // The view may be entries itself, which is freed below when all is set. Names and pixels are
  // freed through entries alone.
  if (l->view && l->view != l->entries) MemFree(l->view);
  l->view = nullptr, l->viewCount = 0;
  if (!all) return;
  for (int i = 0; i < l->entryCount; i++) {
    MemFree(l->entries[i].name);
    FreeThumbnailPixels(&l->entries[i].thumb);
  }
  MemFree(l->entries);
  MemFree(l);
}

ThumbnailEntry *FindCatalogRecord(ThumbnailCatalog *c, const char *name) {
  if (!c || !c->entries || !name || !name[0]) return nullptr;
  ThumbnailEntry key{};
  key.name = (char *)name;
  return (ThumbnailEntry *)bsearch(&key, c->entries, (size_t)c->entryCount, sizeof(ThumbnailEntry), CompareEntryNames);
}

int ReadCatalogThumbnail(ThumbnailCatalog *c, const ThumbnailEntry *e, ThumbnailRecord *out) {
  if (!c || !e || !out || !c->file || c->file == INVALID_HANDLE_VALUE || e->pixelOffset <= 0) return 0;
  FileIO io;
  io.handle = c->file;
  const CatalogFileRecord r{
      "", TimeValue(e->writeTime), e->thumb.width, e->thumb.height, e->thumb.bitsPerPixel, (uint32_t)e->pixelOffset};
  std::vector<uint32_t> pixels;
  if (!ReadCatalogPixels(io.io(), r, &pixels)) return 0;
  // The vector goes away on return, so the pixels are copied to a block that FreeThumbnailPixels
  // can free; the caller owns it. Until this succeeds, out is untouched.
  uint32_t *p = (uint32_t *)MemAlloc(pixels.size() * 4);
  if (!p) return 0;
  std::memcpy(p, pixels.data(), pixels.size() * 4);
  out->pixels = p;
  out->width = r.width, out->height = r.height, out->bitsPerPixel = 32;
  return 1;
}

int IsThumbnailFresh(const ThumbnailCatalog *, const ThumbnailEntry *e, const char *path) {
  FILETIME now;
  CalendarStamp a, b;
  if (!e || !path || !GetFileWriteTime(path, &now)) return 0;
  return Stamp(e->writeTime, &a) && Stamp(now, &b) && IsStampCurrent(a, b) ? 1 : 0;
}

namespace {

// What the writer takes for each entry of the listing: its own thumbnail,
// or the old catalog's of the same name (freed once written).
struct WriteSource {
  const ThumbnailCatalog *listing;
  ThumbnailCatalog *old;
  std::string folder;
  ThumbnailRecord borrowed;

  static void Item(void *ctx, int i, CatalogWriteItem *out) {
    WriteSource *s = (WriteSource *)ctx;
    const ThumbnailEntry &e = s->listing->entries[i];
    out->name = e.name;
    // Cleared first, so that Release frees nothing for an entry that brings its own pixels; those
    // stay with the listing.
    s->borrowed = ThumbnailRecord{};
    if (e.thumb.pixels) {
      FILETIME t;
      // A file that cannot be opened leaves the time at zero.
      GetFileWriteTime((s->folder + e.name).c_str(), &t);
      out->writeTime = TimeValue(t);
      out->width = e.thumb.width, out->height = e.thumb.height, out->pixels = e.thumb.pixels;
      return;
    }
    ThumbnailEntry *r = s->old && s->old->file != INVALID_HANDLE_VALUE ? FindCatalogRecord(s->old, e.name) : nullptr;
    if (r && ReadCatalogThumbnail(s->old, r, &s->borrowed)) {
      // The old time is kept instead of the file's present one, so a picture changed since then
      // still fails IsThumbnailFresh.
      out->writeTime = TimeValue(r->writeTime);
      out->width = s->borrowed.width, out->height = s->borrowed.height, out->pixels = s->borrowed.pixels;
    }
  }
  static void Release(void *ctx, int) { FreeThumbnailPixels(&((WriteSource *)ctx)->borrowed); }
};

void ReportCatalogWriteError(DWORD error, const char *folder) {
  // The code is passed in and put back here because DeleteFileA runs before this report and may
  // change the last error.
  SetLastError(error);
  SaveLastError(ZE_SYSTEM);
  ErrorBox(g_frame, "Error Writing Thumbnails Catalog", MB_ICONHAND, "Error: %s\nIn Folder: %s", ErrorText(ZE_SYSTEM),
           folder);
}

}  // namespace

int WriteCatalogFileFor(const char *folder, ThumbnailCatalog *listing, ThumbnailCatalog *old, bool save) {
  const bool dirty = listing && (listing->flags & CatalogDirty);
  char path[MAX_PATH], place[MAX_PATH];
  // Folders are made only when a catalog is going to be written.
  GetThumbnailCatalogPath(listing, folder, path, place, true, dirty && save);
  if (!listing) {
    // A folder emptied of pictures loses its catalog, unless the user keeps
    // catalogs as they are (Save Thumbnails off).
    if (save) DeleteFileA(path);
    return 0;
  }
  if (!dirty || !save) return 0;
  char temp[MAX_PATH];
  // The temporary file is made in the catalog's own folder because MoveFileExA, without leave to
  // copy, cannot cross volumes. The call creates the file, so later failures must delete it.
  if (!GetTempFileNameA(place, "~zc", 0, temp)) return 0;
  FileIO io;
  io.handle =
      CreateFileA(temp, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (!io.open()) {
    DeleteFileA(temp);
    return 0;
  }
  WriteSource source{listing, old, AppendBackslash(folder), {}};
  int rc = WriteCatalogFile(io.io(),
                            CatalogWriteSource{&source, listing->entryCount, WriteSource::Item, WriteSource::Release});
  // Taken before CloseHandle, which may change the last error.
  const DWORD error = io.error ? io.error : GetLastError();
  CloseHandle(io.handle);
  // The old catalog's file is let go so that it can be replaced.
  if (old && old->file && old->file != INVALID_HANDLE_VALUE) {
    CloseHandle(old->file);
    // Later pixel reads from old return 0, though its entries can still be looked up.
    old->file = INVALID_HANDLE_VALUE;
  }
  DWORD failure = error;
  if (rc == ZE_OK && !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING)) rc = ZE_SYSTEM, failure = GetLastError();
  if (rc != ZE_OK) {
    // The good old catalog stays; the unfinished one goes.
    DeleteFileA(temp);
    ReportCatalogWriteError(failure, folder);
    return 0;
  }
  // Cleared after the move, so a failed write leaves the listing dirty for another try.
  listing->flags &= ~CatalogDirty;
  return 1;
}
