// The image-format library's front end: binding accuimr5.dll by ordinal, the
// library's mutex, its status messages, reading a library file into a new
// image window, writing an image through the library, file information and
// which files the library reads and writes. Pages and whole-image reads are
// in importpages.cpp and importread.cpp.
#include "formats/library/importlib.h"
#include "formats/library/importlibcalls.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/dither.h"
#include "core/util/pixels.h"
#include "core/windows/document.h"
#include "core/windows/imagewin.h"
#include "core/windows/delivered.h"
#include "core/windows/saveswap.h"
#include "formats/files/fileio.h"
#include "formats/files/imagefile.h"
#include "formats/dialogs/saveopts.h"
#include "codecs/library/libcore.h"
#include "codecs/tifcodec.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// ---- The library and its mutex ----

namespace {

std::once_flag s_bindOnce;
AccuCalls s_calls;

CritSec s_mutexLock;
HANDLE s_mutex;

// Format codes by FileFormatId, searched from the first row.
struct LibFormatRow {
  const char *ext;
  int32_t id, code;
};
const LibFormatRow kFormats[] = {
    {"TIF", FMT_TIFF, LC_TIFF},
    {"BMP", FMT_BMP, LC_BMP},
    {"PCX", FMT_PCX, LC_PCX},
    {"TGA", FMT_TARGA, LC_TARGA},
    {"GIF", FMT_GIF, LC_GIF},
    {"WPG", FMT_WPG, LC_WPG},
    {"WMF", FMT_METAFILE, LC_WMF},
    {"DCX", FMT_DCX, LC_DCX},
    {"JPG", FMT_JPEG, LC_JPEG},
    {"PCT", FMT_PICT, LC_PICT},
    {"EPS", FMT_EPS, LC_EPS},
    {"CAL", FMT_CALS, LC_CALS},
    {"LV", FMT_LASERVIEW, LC_LASERVIEW},
    {"XBM", FMT_XBM, LC_XBM},
    {"MAC", FMT_MACPAINT, LC_MACPAINT},
    {"GX2", FMT_GX2, LC_GX2},
    {"KFX", FMT_KOFAX, LC_KOFAX},
    {"ICA", FMT_IOCA, LC_IOCA},
    {"ICO", FMT_ICO, LC_ICO},
    {"IFF", FMT_IFF, LC_IFF},
    {"CLP", FMT_CLP, LC_CLP},
    {"IMG", FMT_GEMIMG, LC_GEMIMG},
    {"MSP", FMT_MSP, LC_MSP},
    {"CUT", FMT_CUT, LC_CUT},
    {"XPM", FMT_XPM, LC_XPM},
    {"XWD", FMT_XWD, LC_XWD},
    {"RAS", FMT_SUNRASTER, LC_SUNRASTER},
    {"TXT", 27, LC_TXT},
    {"PCD", FMT_PHOTOCD, LC_PHOTOCD},
    {"PSD", FMT_PSD, LC_PSD},
    {nullptr, 0, 0},
};

}  // namespace

const AccuCalls *BindImportLib() {
  std::call_once(s_bindOnce, [] {
    HMODULE m = LoadLibraryA(ACCUIMR5_DLL_NAME);
    if (!m) return;
    auto at = [m](int ordinal) { return (void *)GetProcAddress(m, MAKEINTRESOURCEA(ordinal)); };
    s_calls.release = (AccuReleaseFn)at(ACCU_RELEASE);
    s_calls.loadFile = (AccuLoadFileFn)at(ACCU_LOADFILE);
    s_calls.getDib = (AccuGetDibFn)at(ACCU_GETDIB);
    s_calls.loadPage = (AccuLoadPageFn)at(ACCU_LOADPAGE);
    s_calls.read = (AccuReadFn)at(ACCU_READ);
    s_calls.write = (AccuWriteFn)at(ACCU_WRITE);
    s_calls.quality = (AccuQualityFn)at(ACCU_QUALITY);
    s_calls.progress = (AccuProgressFn)at(ACCU_PROGRESS);
    s_calls.pages = (AccuPagesFn)at(ACCU_PAGES);
    s_calls.header = (AccuHeaderFn)at(ACCU_HEADER);
    s_calls.loadSize = (AccuLoadSizeFn)at(ACCU_LOADSIZE);
    s_calls.present = s_calls.release && s_calls.loadFile && s_calls.getDib && s_calls.loadPage && s_calls.read &&
                      s_calls.write && s_calls.quality && s_calls.progress && s_calls.pages && s_calls.header &&
                      s_calls.loadSize;
  });
  return s_calls.present ? &s_calls : nullptr;
}

int ImportLibMissing() {
  ErrorBox(g_frame, nullptr, MB_OK | MB_ICONSTOP, GetResString(IDS_ERR_NOREQUIREDFILE), ACCUIMR5_DLL_NAME);
  return ZE_REPORTED;
}

HANDLE CreateImportLibMutex(HANDLE current) {
  if (current) return current;
  Locked<CritSec> lock(s_mutexLock);
  if (!s_mutex) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    s_mutex = CreateMutexA(&sa, FALSE, nullptr);
  }
  return s_mutex;
}

void CloseImportLibMutex() {
  Locked<CritSec> lock(s_mutexLock);
  if (s_mutex) CloseHandle(s_mutex);
  s_mutex = nullptr;
}

bool WaitForImportLib(HANDLE mutex) {
  // A free library is taken at once: nothing else runs in between.
  DWORD now = WaitForSingleObject(mutex, 0);
  if (now == WAIT_OBJECT_0 || now == WAIT_ABANDONED) return true;
  const bool uiThread = OnFrameThread();
  if (!uiThread) {
    DWORD w = WaitForSingleObject(mutex, INFINITE);
    return w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
  }
  // A load's header callback sends to this thread while it holds the
  // library: its messages are handled while waiting.
  for (;;) {
    DWORD w = MsgWaitForMultipleObjects(1, &mutex, FALSE, INFINITE, QS_ALLINPUT);
    if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED_0) return true;
    if (w != WAIT_OBJECT_0 + 1) return false;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage((int)m.wParam);
        break;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

void ReportLibraryStatus(int32_t status, const char *path, bool reading) {
  const int n = status < 0 ? -status : status;
  const UINT text = (UINT)std::min(IDS_LIBSTATUS_BASE + n, IDS_LIBSTATUS_LAST);
  ErrorBox(g_frame, GetResString(reading ? IDS_IMPORTLIBERROR : IDS_EXPORTLIBERROR), MB_OK | MB_ICONSTOP, "%s\n%s",
           GetResString(text), path);
}

int GetImportLibFormat(int formatId) {
  for (const LibFormatRow *r = kFormats; r->ext; r++)
    if (r->id == formatId) return r->code;
  return -1;
}

int ImportLibFormatOfFile(const char *path) {
  FileIO file;
  file.handle = OpenFileHandle(path, 0, ZS_DENYNONE_READ);
  if (!file.open()) return -1;
  const LibCodec *c = LibCodecForFile(file.io());
  CloseFileHandle(file.handle);
  if (c)
    for (const LibFormatRow *r = kFormats; r->ext; r++)
      if (r->code == c->code) return r->id;
  return -1;
}

bool ImportLibCanWrite(int formatId) {
  const int code = GetImportLibFormat(formatId);
  const AccuCalls *lib = code >= 0 ? BindImportLib() : nullptr;
  // Without a file the library answers whether it has a writer of the code.
  return lib && lib->write(INVALID_HANDLE_VALUE, nullptr, code, nullptr, nullptr) != LS_UNSUPPORTED;
}

bool ImportLibReadsFile(const char *path, int formatId, int page) {
  const int at = FindFormatById(formatId);
  if (at >= 0 && (g_formatRegistry[at].Flags & FF_LIBRARY)) return true;
  if (formatId != FMT_TIFF) return false;
  if (page > 0) return true;
  if (g_UseInternalTIFCompressed & 1) return false;
  // A compressed TIFF file goes to the library when the own driver is not to read it.
  UniqueHandle f(
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return false;
  FileIO io;
  io.handle = f.get();
  TiffReader r;
  const bool compressed = TiffReadHeader(&r, io.io()) == ZE_OK && r.image.compression != kTifNone;
  io.handle = INVALID_HANDLE_VALUE;
  return compressed;
}

bool ImportLibWritesFile(const FileFormatRecord *so) {
  if (so->Flags & FF_LIBRARY) return true;
  const int bits = std::max<int32_t>(so->MaxBits, 8);
  if (bits == 8 && so->Color == 1 && !(so->Flags & FF_WRITESMAPPED) && GetImportLibFormat(so->FormatId) >= 0)
    return true;
  return so->FormatId == FMT_TIFF && (so->Quality & SO_COMPRESSED) && bits <= 24 && !(g_UseInternalTIFCompressed & 2);
}

// ---- Rows between the library and the image ----

void LibraryRowToPixels(uint8_t *buf, int32_t width, int32_t bits, const uint8_t (*palette)[4]) {
  if (bits <= 8) {
    for (int32_t i = width - 1; i >= 0; i--) {
      const uint8_t *c = palette[buf[i]];
      uint8_t *o = buf + (size_t)i * 4;
      o[0] = c[0], o[1] = c[1], o[2] = c[2], o[3] = 0;
    }
  } else if ((bits + 7) / 8 == 3) {
    ConvertPixelRow(buf, width, PIX_BGR, PIX_BGRA);
  }
}

int LibrarySaveRow(uint8_t *buf, int32_t width, int32_t bits, DitherTables *dither, unsigned eight, int32_t y) {
  if (bits == 8 && dither && eight == LD_ORDERED) {
    DitherRowOrdered(dither, buf, width, 0, y);
    return width;
  }
  if (bits == 8 && dither && eight == LD_DIFFUSED) {
    DitherRowDiffuse(dither, buf, width, 4);
    MapRowToColorCube(buf, width);
    return width;
  }
  if (bits == 8) return ConvertPixelRow(buf, width, PIX_BGRA, PIX_GREY);
  if (bits == 24) return ConvertPixelRow(buf, width, PIX_BGRA, PIX_BGR);
  return width * 4;
}

// ---- Reading into a new window ----

namespace {

// The library bound and its mutex held for one read or write; while another
// task uses it the user is asked (askBusy) whether to wait. ZE_OK, or
// ZE_REPORTED after saying why or when the user would not wait.
int TakeImportLib(int askBusy, const AccuCalls **lib, MutexOwnership *held) {
  *lib = BindImportLib();
  if (!*lib) return ImportLibMissing();
  HANDLE mutex = CreateImportLibMutex(nullptr);
  if (!mutex) return ZE_REPORTED;
  if (IsMutexBusy(mutex) &&
      ErrorBox(g_frame, nullptr, MB_OKCANCEL | MB_ICONQUESTION, "%s", GetResString(askBusy)) == IDCANCEL)
    return ZE_REPORTED;
  if (!WaitForImportLib(mutex)) return ZE_REPORTED;
  held->adopt(mutex);
  return ZE_OK;
}

// What a read or write shares with its callbacks.
struct ImportLibTransfer {
  int32_t Code;  // the library's format code (reads: the FileFormatId)
  int32_t Width, Height, Bits, BytesPerPixel;
  int32_t Compressed;
  unsigned RowFlags;  // PutImageRows / GetImageRows flags
  HWND Window;        // the image pane
  ImageRecord *Image;
  const char *Path;
  const char *Name;         // with extension, no folder
  uint8_t Palette[256][4];  // the header's palette, kept beyond its callback
  int32_t PaletteSize;
  DitherTables *Dither;
  uint32_t Status;          // LT_*
  DeliveredImage Delivery;  // the new window of a read
  EscapePoll Escape;
  std::vector<uint8_t> Row;  // one row at 4 bytes a pixel
  HWND Child;                // the image window whose meter the rows step
  int Unsent;                // rows done that the meter has not been told of
};
enum : uint32_t { LT_PALETTE = 1, LT_CANCELLED = 2, LT_ROWFAILED = 4, LT_ORDERED = 8, LT_DIFFUSED = 16 };

// The meter steps a few rows at a time: each step looks the window up.
constexpr int kProgressRows = 16;
void StepProgress(ImportLibTransfer *x) {
  if (++x->Unsent < kProgressRows) return;
  StatusProgress(x->Child, -x->Unsent);
  x->Unsent = 0;
}

int32_t Resolution(int32_t perMetre, int32_t fallback) {
  const int32_t dpi = (int32_t)(perMetre * 0.0254 + 0.5);
  return dpi > 0 ? dpi : fallback;
}

int32_t ACCUAPI ImportLibHeaderProc(const ImportLibHeader *h, void *transfer) {
  ImportLibTransfer *x = (ImportLibTransfer *)transfer;
  if (h->width > g_MaxImageWidth) {
    ErrorBox(nullptr, nullptr, 0, "File '%s' %s", x->Path, GetResString(IDS_ERR_IMAGETOOWIDE));
    x->Status |= LT_ROWFAILED;  // said: no library status after it
    return -1;
  }
  if (h->bitsPerPixel <= 8) x->Status |= LT_PALETTE;
  x->Width = h->width, x->Height = h->height, x->Bits = h->bitsPerPixel;
  x->BytesPerPixel = (h->bitsPerPixel + 7) / 8;
  if (h->width < 1 || h->height < 1 || x->BytesPerPixel > 4) {
    ReportLibraryStatus(LS_CORRUPT, x->Path, true);
    x->Status |= LT_ROWFAILED;
    return -1;
  }
  try {
    x->Row.assign((size_t)h->width * 4, 0);
  } catch (const std::bad_alloc &) {
    ReportError(ZE_NOMEM, x->Path);
    x->Status |= LT_ROWFAILED;
    return -1;
  }
  x->Compressed = h->compressed;
  memcpy(x->Palette, h->palette, sizeof x->Palette);
  x->PaletteSize = h->colorsUsed;
  NewImageRequest q = {};
  q.Width = h->width, q.Height = h->height;
  q.AspectX = g_AspectImage, q.AspectY = 100;
  q.Resolution[0] = Resolution(h->xPelsPerMeter, g_ResolutionDefaultX);
  q.Resolution[1] = Resolution(h->yPelsPerMeter, g_ResolutionDefaultY);
  q.BitsPerPixel = h->bitsPerPixel;
  q.FormatId = x->Code;
  q.PixelBytes = 4;
  q.ColorModel = COLORMODEL_RGB;
  uint32_t flags = IF_NOBACKING | IF_NOINPLACE | IF_TOPFIRST;
  if (h->bitsPerPixel == 1)
    flags |= IF_MONOCHROME;
  else if (h->bitsPerPixel <= 8)
    flags |= IF_COLORMAPPED;
  if (h->compressed) flags |= IF_COMPRESSED;
  ImageRecord *r = BeginDeliveredImage(&x->Delivery, q, x->Path, x->Name, flags, DI_READING | DI_FILLCACHE, h->height);
  if (!r) {
    x->Status |= LT_ROWFAILED;
    return -1;
  }
  x->Window = r->Pane;
  x->Child = GetParent(r->Pane);
  x->Image = r;
  x->RowFlags = PR_NOMODIFY | (g_SpillFileNoSwap ? PR_DIRECTSPILL : 0u);
  return 0;
}

int32_t ACCUAPI ImportLibRowProc(const uint8_t *row, void *transfer, int32_t index, int32_t bytes) {
  ImportLibTransfer *x = (ImportLibTransfer *)transfer;
  if (x->Escape()) {
    x->Status |= LT_CANCELLED;
    return -1;
  }
  uint8_t *buf = x->Row.data();
  // The index and the byte count come from the file: a row outside the
  // picture or longer than the buffer is a corrupt file.
  if (!x->Image || index < 0 || index >= x->Height || bytes < 0 || (size_t)bytes > x->Row.size()) return LS_CORRUPT;
  if (x->Bits > 8 && (x->Bits + 7) / 8 == 3 && (size_t)bytes >= (size_t)x->Width * 3) {
    // A whole 24-bit row widens straight out of the library's row.
    for (int32_t i = 0; i < x->Width; i++) {
      const uint8_t *s = row + (size_t)i * 3;
      uint8_t *d = buf + (size_t)i * 4;
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0;
    }
  } else {
    memcpy(buf, row, (size_t)bytes);
    if ((size_t)bytes < (size_t)x->Width * x->BytesPerPixel)
      memset(buf + bytes, 0, (size_t)x->Width * x->BytesPerPixel - bytes);
    LibraryRowToPixels(buf, x->Width, x->Bits, x->Palette);
  }
  if (PutImageRows(x->Window, buf, 0, x->Width - 1, x->Height - index - 1, x->RowFlags) != ZE_OK) {
    x->Status |= LT_ROWFAILED;
    return -1;
  }
  StepProgress(x);
  return 0;
}

}  // namespace

int ImportLibOpenFile(TaskRecord *t) {
  if (!t) return ZE_REPORTED;
  const std::string path = t->Data ? (const char *)t->Data : "";
  const std::string name = PathFileName(path);
  const AccuCalls *lib = nullptr;
  MutexOwnership held;
  if (TakeImportLib(IDS_ASK_BUSYOPEN, &lib, &held) != ZE_OK) return ZE_REPORTED;
  UniqueHandle file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    ReportError(SaveLastError(ZE_SYSTEM), path.c_str());
    return ZE_REPORTED;
  }
  ImportLibTransfer x = {};
  x.Code = (int32_t)t->FormatOrOptions;
  x.Path = path.c_str();
  x.Name = name.c_str();
  const int32_t status = lib->read(file.get(), 0, (int32_t)t->Page, ImportLibRowProc, &x, ImportLibHeaderProc);
  ImageRecord *r = x.Image;
  if (status == 0 && r) {
    r->ImageState |= IS_HASFILE;
    r->ImageState &= ~(IS_CHANGED | IS_PIXELSCHANGED);
  } else if (x.Status & LT_CANCELLED) {
    ReportError(ZE_CANCELLED, path.c_str());
  } else if (!(x.Status & LT_ROWFAILED)) {
    ReportLibraryStatus(status ? status : LS_CORRUPT, path.c_str(), true);
  }
  const bool ok = status == 0 && r;
  EndDeliveredImage(&x.Delivery, ok, t);
  return ok ? ZE_OK : (x.Status & LT_CANCELLED) ? ZE_CANCELLED : ZE_REPORTED;
}

// ---- File information ----

namespace {

int32_t ACCUAPI ImportLibInfoHeaderProc(const ImportLibHeader *h, void *transfer) {
  ImageFileInfo *info = (ImageFileInfo *)transfer;
  info->Width = h->width;
  info->Height = h->height;
  info->Origin[0] = info->Origin[1] = 0;
  info->Resolution[0] = Resolution(h->xPelsPerMeter, g_ResolutionDefaultX);
  info->Resolution[1] = Resolution(h->yPelsPerMeter, g_ResolutionDefaultY);
  info->BitsPerPixel = h->bitsPerPixel;
  info->Flags = 0x80000 | IF_NOBACKING | IF_NOINPLACE;
  if (h->bitsPerPixel == 1)
    info->Flags |= IF_MONOCHROME;
  else if (h->bitsPerPixel <= 8)
    info->Flags |= IF_COLORMAPPED;
  if (h->compressed) info->Flags |= IF_COMPRESSED;
  return -18;  // no rows
}

}  // namespace

// A header through ordinal 14 into info, the caller holding the mutex: the
// library's result (0 or -18 when read).
int32_t ReadLibraryHeader(const AccuCalls *lib, const char *path, int page, ImageFileInfo *info, int64_t *size,
                          char *fileTime, size_t timeRoom) {
  UniqueHandle file(
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return -1;
  if (size) {
    LARGE_INTEGER s;
    *size = GetFileSizeEx(file.get(), &s) ? s.QuadPart : 0;
  }
  if (fileTime) FormatFileTime(file.get(), fileTime, timeRoom);
  return lib->read(file.get(), 0, page, ImportLibRowProc, info, ImportLibInfoHeaderProc);
}

int ImportLibFileInfo(const char *path, ImageFileInfo *info) {
  if (!path || !info) return ZE_NODRIVER;
  const AccuCalls *lib = BindImportLib();
  if (!lib) return ZE_NODRIVER;
  HANDLE mutex = CreateImportLibMutex(nullptr);
  if (!mutex) return ZE_SYSTEM;
  if (!(info->PageFlags & 1) && IsMutexBusy(mutex)) return ZE_SYSTEM;
  if (!WaitForImportLib(mutex)) return ZE_SYSTEM;
  const int pages = lib->pages(path);
  if (pages <= 1) info->Page = 0;
  // Each record its own file-time text.
  int32_t rc = ReadLibraryHeader(lib, path, info->Page, info, &info->FileSize, info->FileTime, sizeof info->FileTime);
  if (pages > 1) info->Page = pages - 1;
  ReleaseMutex(mutex);
  if (rc == -1) return ZE_SYSTEM;
  return rc == 0 || rc == -18 ? ZE_OK : ZE_UNSUPPORTED;
}

// ---- Writing ----

namespace {

int32_t ACCUAPI ImportLibSaveRowProc(void *transfer, uint8_t *buffer, int32_t index, int32_t bytes) {
  ImportLibTransfer *x = (ImportLibTransfer *)transfer;
  if (x->Escape()) {
    x->Status |= LT_CANCELLED;
    return -1;
  }
  uint8_t *buf = x->Row.data();
  if (index < 0 || index >= x->Height || bytes < 0 || x->Row.size() < (size_t)x->Width * 4) {
    x->Status |= LT_ROWFAILED;
    return -1;
  }
  if (GetImageRows(x->Window, buf, 0, x->Width - 1, x->Height - index - 1, x->RowFlags) != ZE_OK) {
    x->Status |= LT_ROWFAILED;
    return -1;
  }
  const unsigned cube = (x->Status & LT_ORDERED) ? LD_ORDERED : (x->Status & LT_DIFFUSED) ? LD_DIFFUSED : LD_GREY;
  const int produced = LibrarySaveRow(buf, x->Width, x->Bits, x->Dither, cube, index);
  memcpy(buffer, buf, (size_t)std::min(bytes, produced));
  if (bytes > produced) memset(buffer + produced, 0, (size_t)(bytes - produced));
  StepProgress(x);
  return 0;
}

// The depth a library save writes: the requested depth, at most the
// MaxImportSaveDepth setting and the format's greatest depth, as 8, 24 or 32.
int SaveDepth(const FileFormatRecord *so) {
  int bits = std::max<int32_t>(so->MaxBits, 8);
  bits = std::min<int32_t>(bits, std::max<int32_t>(g_MaxImportSaveDepth, 8));
  const int at = FindFormatById(so->FormatId);
  if (at >= 0 && g_formatRegistry[at].MaxBits >= 8) bits = std::min<int32_t>(bits, g_formatRegistry[at].MaxBits);
  return bits <= 8 ? 8 : bits <= 24 ? 24 : 32;
}

}  // namespace

int ImportLibSaveFile(TaskRecord *t) {
  const FileFormatRecord *so = t ? (const FileFormatRecord *)t->FormatOrOptions : nullptr;
  ImageRecord *img = t ? t->Image : nullptr;
  if (!so || !img || !t->Window || !t->Data) return ZE_REPORTED;
  const std::string target = (const char *)t->Data;
  const bool saveAs = t->CommandId == CMD_FileSaveAs;
  int code = GetImportLibFormat(so->FormatId);
  if (code < 0) {
    ReportError(ZE_UNSUPPORTED, PathExtension(target).c_str());
    return ZE_REPORTED;
  }
  const AccuCalls *lib = nullptr;
  MutexOwnership held;
  if (TakeImportLib(IDS_ASK_BUSYSAVE, &lib, &held) != ZE_OK) return ZE_REPORTED;
  // Word 4 holds the compression bits, word 5 the JPEG quality (formats/dialogs/saveopts.h).
  const bool compressed = (so->Quality & SO_COMPRESSED) != 0;
  if (code == LC_TIFF && compressed) code = LC_TIFFCOMPRESSED;
  if (code == LC_BMP && compressed) code = LC_BMPCOMPRESSED;
  if (code == LC_JPEG) lib->quality(SaveJpegQuality(*so));

  HWND pane = img->Pane ? img->Pane : t->Window;
  HWND child = GetParent(pane);
  ImportLibTransfer x = {};
  x.Code = code;
  x.Width = img->Width, x.Height = img->Height;
  try {
    x.Row.assign((size_t)img->Width * 4, 0);
  } catch (const std::bad_alloc &) {
    ReportError(ZE_NOMEM, img->FileName);
    return ZE_REPORTED;
  }
  x.Bits = SaveDepth(so);
  x.BytesPerPixel = (x.Bits + 7) / 8;
  x.RowFlags = GR_NOUNDO | (g_SpillFileNoSwap ? GR_DIRECTSPILL : 0u);
  x.Window = pane;
  x.Child = child;
  x.Image = img;
  x.Path = target.c_str();
  const bool mapped = x.Bits == 8 && so->Color == 1;
  DitherTables dither;
  // The bitmap header and its palette: the colour cube or a grey ramp.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } bi = {};
  bi.h.biSize = 40;
  bi.h.biWidth = img->Width;
  bi.h.biHeight = img->Height;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = (WORD)x.Bits;
  bi.h.biXPelsPerMeter = (LONG)(img->Resolution[0] / 0.0254 + 0.5);
  bi.h.biYPelsPerMeter = (LONG)(img->Resolution[1] / 0.0254 + 0.5);
  int result = ZE_REPORTED;
  if (x.Bits == 8) {
    if (mapped) {
      FillCubePalette((uint8_t *)bi.colours);
      InitDitherTables(&dither);
      x.Dither = &dither;
      if (so->Reserved[1] > 0) {
        if (int rc = BuildDitherLevels(&dither, img->Width, 6); rc != ZE_OK) {
          ReportError(rc, img->FileName);
          return ZE_REPORTED;
        }
        x.Status |= LT_DIFFUSED;
      } else {
        x.Status |= LT_ORDERED;
      }
      x.PaletteSize = kCubeColors;
    } else {
      for (int i = 0; i < 256; i++) bi.colours[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
      x.PaletteSize = 256;
    }
  }
  // Written under a name of its own and swapped in afterwards: the user's
  // file stays whole until the new one is complete.
  OptionBlock *o = Options();
  const int saveMode = o ? o->fileSaveMode : g_FileSaveMode;
  SaveSwap swap;
  const std::string &written = swap.written;
  std::string name = PathFileName(target);
  x.Name = name.c_str();
  UniqueHandle file;
  if (BeginSaveSwap(&swap, target, !saveAs, !saveAs && saveMode == 0) == ZE_OK)
    file.reset(CreateFileA(written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file && !written.empty()) {
    ReportError(SaveLastError(ZE_SYSTEM), written.c_str());
  } else if (file) {
    // What the saved file is, for the status line and, after a Save As, the image.
    ImageRecord saved = *img;
    saved.FormatId = so->FormatId;
    saved.BitsPerPixel = x.Bits;
    saved.DriverState = nullptr;
    saved.ImageFlags &= ~(IF_MONOCHROME | IF_COLORMAPPED | IF_GREY | IF_COMPRESSED | IF_LZW);
    if (x.Bits == 8) saved.ImageFlags |= mapped ? IF_COLORMAPPED : IF_GREY;
    if (code == LC_TIFFCOMPRESSED) saved.ImageFlags |= IF_LZW;
    if (compressed) saved.ImageFlags |= IF_COMPRESSED;
    CopyText(saved.FileName, sizeof saved.FileName, name.c_str());
    char desc[64];
    DescribeImage(&saved, desc, 61);
    StatusPrintf(child, GetResString(IDS_STATUS_SAVING), name.c_str(), desc);
    StatusProgress(child, img->Height);
    const int32_t status = lib->write(file.get(), (const BITMAPINFO *)&bi, code, ImportLibSaveRowProc, &x);
    file.reset();
    int rc = ZE_OK;
    if (status != 0) {
      if (x.Status & LT_CANCELLED)
        ReportError(ZE_CANCELLED, target.c_str());
      else if (!(x.Status & LT_ROWFAILED))
        ReportLibraryStatus(status, target.c_str(), false);
      rc = ZE_REPORTED;
    }
    if (rc == ZE_OK && (img->ImageFlags & IF_FASTOPEN)) {
      // Rows still paged from the old file come into memory before it moves.
      for (int y = 0; y < img->Height && rc == ZE_OK; y++)
        rc = GetImageRows(pane, nullptr, 0, img->Width - 1, y, GR_NOUNDO);
      if (rc != ZE_OK) rc = ReportError(rc, img->FileName);
    }
    bool swapped = false;
    if (rc == ZE_OK) {
      ReleaseImageFileHold(img);
      swapped = CompleteSaveSwap(&swap) == ZE_OK;
    }
    if (swapped) {
      // The library's files are read back never: the rows stay in memory.
      const uint32_t flags =
          (saved.ImageFlags | IF_NOBACKING | IF_NOINPLACE | IF_TOPFIRST | IF_SAVEDNOBACKING) & ~IF_FASTOPEN;
      AdoptSavedFile(img, SavedFile{target.c_str(), name.c_str(), so->FormatId, x.Bits, flags,
                                    saveAs || img->FormatId != so->FormatId, nullptr, nullptr});
      result = ZE_OK;
    } else {
      HoldImageFile(img);
    }
  }
  EndSaveSwap(&swap);
  StatusProgress(child, 0);
  StatusPrintf(child, "%s", "");
  return result;
}
