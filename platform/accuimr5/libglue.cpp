// accuimr5.dll's Win32 glue: the eleven functions by ordinal (accuimr5.h),
// bound to file handles, paths and global memory, over the portable core
// (libcore.h). Settings for the next load (size, progress callback) and the
// JPEG quality belong to the calling thread; loaded images to the process.
#include "platform/accuimr5/accuimr5.h"
#include "codecs/library/libcore.h"
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// ---- Files

size_t HandleRead(void *ctx, void *buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    // ReadFile takes a 32-bit count, so a large request goes in pieces of at most 1 GiB: 2.5 GiB
    // is read as 1, 1 and 0.5. A failed read and the end of the file both end the loop, and the
    // caller sees only a short count.
    DWORD want = (DWORD)std::min<size_t>(n - done, 1u << 30), got = 0;
    if (!ReadFile((HANDLE)ctx, (uint8_t *)buf + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

size_t HandleWrite(void *ctx, const void *buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    DWORD want = (DWORD)std::min<size_t>(n - done, 1u << 30), put = 0;
    if (!WriteFile((HANDLE)ctx, (const uint8_t *)buf + done, want, &put, nullptr) || put == 0) break;
    done += put;
  }
  return done;
}

int HandleSeek(void *ctx, int64_t pos) {
  LARGE_INTEGER at;
  at.QuadPart = pos;
  return SetFilePointerEx((HANDLE)ctx, at, nullptr, FILE_BEGIN) ? 0 : 1;
}

// A move by zero from the current position changes nothing and reports where the file stands; -1
// means failure.
int64_t HandleTell(void *ctx) {
  LARGE_INTEGER zero = {}, at = {};
  return SetFilePointerEx((HANDLE)ctx, zero, &at, FILE_CURRENT) ? at.QuadPart : -1;
}

int64_t HandleSize(void *ctx) {
  LARGE_INTEGER size;
  return GetFileSizeEx((HANDLE)ctx, &size) ? size.QuadPart : -1;
}

// The record only borrows the handle; whoever opened the file still closes it.
CodecIO HandleIO(HANDLE file) {
  CodecIO io{};
  io.ctx = file;
  io.read = HandleRead;
  io.write = HandleWrite;
  io.seek = HandleSeek;
  io.tell = HandleTell;
  io.size = HandleSize;
  return io;
}

// Both values count as no file: CreateFileA fails with INVALID_HANDLE_VALUE, while a caller may
// pass null.
bool UsableHandle(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

// A file named by path, open for reading while it lives.
struct PathFile {
  HANDLE h;
  // A null path ends as INVALID_HANDLE_VALUE, so one UsableHandle test covers it and a failed
  // open.
  explicit PathFile(const char *path)
      : h(path ? CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)
               : INVALID_HANDLE_VALUE) {}
  ~PathFile() {
    if (UsableHandle(h)) CloseHandle(h);
  }
  PathFile(const PathFile &) = delete;
  PathFile &operator=(const PathFile &) = delete;
};

// ---- The calling thread's settings for its next load and save

thread_local int32_t t_loadWidth, t_loadHeight;
// Unlike the load size, Load does not clear this: it stays for the thread until AccuProgress
// removes or replaces it.
thread_local AccuProgressProc t_progress;
thread_local void *t_progressTransfer;
thread_local int32_t t_quality = 75;

// ---- Loaded images: handle = index + 1

struct Loaded {
  // The complete packed bitmap until the first AccuGetDib, afterwards just its 40-byte information
  // header.
  std::vector<uint8_t> dib;
  HGLOBAL global = nullptr;
};
// Guards g_images, and the change AccuGetDib makes inside an image.
std::mutex g_imagesLock;
// Owns the images. A released slot stays as null, so the handles of the others keep their meaning.
std::vector<Loaded *> g_images;

int32_t ProgressStep(void *, int32_t value) { return t_progress && t_progress(t_progressTransfer, value) ? 1 : 0; }

// Returns a handle of 1 or more, or a negated status. The size is taken and cleared before
// anything can fail, so a failed load uses it up too and the next one starts at the natural size.
int32_t Load(HANDLE file, int32_t page) {
  const int32_t w = t_loadWidth, h = t_loadHeight;
  t_loadWidth = t_loadHeight = 0;
  if (!UsableHandle(file)) return -LS_BADHANDLE;
  Loaded *img = new (std::nothrow) Loaded();
  if (!img) return -LS_NOMEM;
  LibProgress progress = {nullptr, ProgressStep};
  int32_t s = LibLoadDib(HandleIO(file), page, w, h, t_progress ? &progress : nullptr, &img->dib);
  if (s != 0) {
    delete img;
    // The result must be negative to be told from a handle: a positive status is negated, and a
    // negative one becomes -LS_CANCEL.
    return -(s > 0 ? s : LS_CANCEL);
  }
  // Taken only after decoding, so a slow load does not hold up other threads.
  std::lock_guard<std::mutex> lock(g_imagesLock);
  // The first free slot is used again: with images 1, 2 and 3 loaded and 2 released, the next load
  // gets handle 2.
  for (size_t i = 0; i < g_images.size(); i++)
    if (!g_images[i]) {
      g_images[i] = img;
      return (int32_t)i + 1;
    }
  g_images.push_back(img);
  return (int32_t)g_images.size();
}

// Call it with g_imagesLock held. Zero, negative statuses, numbers past the end and released slots
// all give null.
Loaded *Find(int32_t image) {
  return image >= 1 && (size_t)image <= g_images.size() ? g_images[(size_t)image - 1] : nullptr;
}

// ---- Reading through the caller's callbacks

struct ReadCtx {
  AccuHeaderProc header;
  AccuRowProc row;
  void *transfer;
  ImportLibHeader *keep;  // a header query's record
};

int32_t CallHeader(void *ctx, const ImportLibHeader *h) {
  ReadCtx *c = (ReadCtx *)ctx;
  // Copied out because AccuHeader's caller reads the record after the read has ended.
  if (c->keep) *c->keep = *h;
  return c->header ? c->header(h, c->transfer) : 0;
}

int32_t CallRow(void *ctx, const uint8_t *row, int32_t index, int32_t bytes) {
  ReadCtx *c = (ReadCtx *)ctx;
  return c->row ? c->row(row, c->transfer, index, bytes) : 0;
}

struct WriteCtx {
  AccuSaveRowProc row;
  void *transfer;
};

int32_t CallSaveRow(void *ctx, uint8_t *buffer, int32_t index, int32_t bytes) {
  WriteCtx *c = (WriteCtx *)ctx;
  // Needs no null test, since AccuWrite refuses a null row callback.
  return c->row(c->transfer, buffer, index, bytes);
}

}  // namespace

extern "C" {

// The slot is emptied under the lock and the memory freed after it; by then no other call can find
// the image, and a second release gets -LS_BADHANDLE. The handle that AccuGetDib gave out dies
// here as well.
int32_t ACCUAPI AccuRelease(int32_t image) {
  Loaded *img;
  {
    std::lock_guard<std::mutex> lock(g_imagesLock);
    img = Find(image);
    if (!img) return -LS_BADHANDLE;
    g_images[(size_t)image - 1] = nullptr;
  }
  if (img->global) GlobalFree(img->global);
  delete img;
  return 0;
}

int32_t ACCUAPI AccuLoadFile(const char *path) {
  PathFile f(path);
  if (!UsableHandle(f.h)) {
    // Load is not reached on this path, so the size meant for this load is dropped here rather
    // than left for the next one.
    t_loadWidth = t_loadHeight = 0;
    return -LS_NOTFOUND;
  }
  return Load(f.h, 0);
}

HGLOBAL ACCUAPI AccuGetDib(int32_t image, int32_t *width, int32_t *height, int32_t *bits) {
  std::lock_guard<std::mutex> lock(g_imagesLock);
  Loaded *img = Find(image);
  if (!img || img->dib.size() < 40) return nullptr;
  // The first call moves the bitmap into global memory; later calls return the same handle, which
  // the image keeps owning.
  if (!img->global) {
    img->global = GlobalAlloc(GMEM_MOVEABLE, img->dib.size());
    void *p = img->global ? GlobalLock(img->global) : nullptr;
    if (!p) {
      if (img->global) GlobalFree(img->global);
      img->global = nullptr;
      return nullptr;
    }
    memcpy(p, img->dib.data(), img->dib.size());
    GlobalUnlock(img->global);
    // Swapping with an empty vector gives the memory back, which clear() need not do. The header
    // is then kept, so later calls still pass the 40-byte test above and read the sizes from it.
    std::vector<uint8_t>().swap(img->dib);
    img->dib.assign(40, 0);
    memcpy(img->dib.data(), GlobalLock(img->global), 40);
    GlobalUnlock(img->global);
  }
  const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)img->dib.data();
  if (width) *width = h->biWidth;
  if (height) *height = h->biHeight;
  if (bits) *bits = h->biBitCount;
  return img->global;
}

int32_t ACCUAPI AccuLoadPage(HANDLE file, int32_t, int32_t page) {
  // The caller's file may stand anywhere, so it is rewound first. An unusable handle still goes on
  // to Load, which clears the size and reports it.
  if (UsableHandle(file)) HandleSeek(file, 0);
  return Load(file, page);
}

// Returns the status as it is, not negated as the load functions do, because no handle shares the
// return value.
int32_t ACCUAPI AccuRead(HANDLE file, int32_t, int32_t page, AccuRowProc row, void *transfer, AccuHeaderProc header) {
  if (!UsableHandle(file)) return LS_BADHANDLE;
  ReadCtx c = {header, row, transfer, nullptr};
  LibReadCallbacks cb = {&c, CallHeader, row ? CallRow : nullptr};
  return LibReadFile(HandleIO(file), page, cb);
}

int32_t ACCUAPI AccuWrite(HANDLE file, const BITMAPINFO *info, int32_t code, AccuSaveRowProc row, void *transfer) {
  // Asked without a file, it tells whether it writes the format at all.
  const LibCodec *codec = LibCodecForCode(code);
  // The format is tested before the handle, so a query without a file gets LS_BADHANDLE for a
  // format that can be written.
  if (!codec || !codec->write) return LS_UNSUPPORTED;
  if (!UsableHandle(file)) return LS_BADHANDLE;
  if (!info || !row) return LS_CORRUPT;
  const BITMAPINFOHEADER &bi = info->bmiHeader;
  ImportLibHeader h = {};
  h.size = 40;
  h.width = bi.biWidth;
  // A negative height marks a top-down bitmap; the record takes the row count alone, so -480
  // becomes 480.
  h.height = bi.biHeight < 0 ? -bi.biHeight : bi.biHeight;
  h.planes = 1;
  h.bitsPerPixel = bi.biBitCount;
  h.format = code;
  h.xPelsPerMeter = bi.biXPelsPerMeter;
  h.yPelsPerMeter = bi.biYPelsPerMeter;
  h.transparent = -1;
  if (bi.biBitCount <= 8) {
    // A zero or too large colour count means the full palette of the depth: 4 bits with biClrUsed
    // 0 copies 16 entries, 64 bytes. info must hold that many colours.
    const int entries = bi.biClrUsed > 0 && bi.biClrUsed <= 256 ? (int)bi.biClrUsed : 1 << bi.biBitCount;
    h.colorsUsed = (int32_t)bi.biClrUsed;
    memcpy(h.palette, info->bmiColors, (size_t)entries * 4);
  }
  WriteCtx c = {row, transfer};
  LibWriteCallbacks cb = {&c, CallSaveRow};
  return LibWriteFile(HandleIO(file), code, h, cb, t_quality);
}

int32_t ACCUAPI AccuQuality(int32_t quality) {
  t_quality = quality;
  return 0;
}

int32_t ACCUAPI AccuProgress(void *transfer, AccuProgressProc progress, int32_t install) {
  // Removing clears the transfer pointer too, so no stale record of the caller is kept.
  t_progress = install ? progress : nullptr;
  t_progressTransfer = install ? transfer : nullptr;
  return 0;
}

int32_t ACCUAPI AccuPages(const char *path) {
  PathFile f(path);
  if (!UsableHandle(f.h)) return 0;
  int32_t n = LibPageCount(HandleIO(f.h));
  // A file that cannot be opened and one whose pages cannot be counted both answer 0.
  return n > 0 ? n : 0;
}

int32_t ACCUAPI AccuHeader(const char *path, ImportLibHeader *header) {
  if (!header) return -LS_CORRUPT;
  PathFile f(path);
  if (!UsableHandle(f.h)) return -LS_NOTFOUND;
  // With no callbacks set, CallHeader only fills the caller's record through keep.
  ReadCtx c = {nullptr, nullptr, nullptr, header};
  LibReadCallbacks cb = {&c, CallHeader, nullptr};
  int32_t s = LibReadFile(HandleIO(f.h), 0, cb);
  return s == 0 ? 0 : -s;
}

int32_t ACCUAPI AccuLoadSize(int32_t width, int32_t height) {
  // Negative sizes are stored as 0, the natural size.
  t_loadWidth = width > 0 ? width : 0;
  t_loadHeight = height > 0 ? height : 0;
  return 0;
}

}  // extern "C"

// The declarations the front end binds must match the definitions above.
static_assert(sizeof(AccuReadFn) == sizeof(&AccuRead), "one calling convention");
