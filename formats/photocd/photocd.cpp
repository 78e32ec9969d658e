// Photo CD reading through PCDLIB32.DLL: the library's entries looked up by
// ordinal once, its mutex and status messages, which library reads a pack,
// opening at a resolution and the banded load into a new image window.
#include "formats/photocd/photocd.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/paths.h"
#include "core/util/pixels.h"
#include "core/windows/imagewin.h"
#include "core/windows/delivered.h"
#include "codecs/checked.h"
#include "codecs/photocd/pcdcodec.h"
#include "formats/photocd/pcdcurves.h"
#include "formats/files/registry.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

// Reads Photo CD packs through a library loaded once into a shared entry table, with a
// process-wide mutex around each use of a pack. A load takes the mutex, opens the pack at a
// resolution, applies the saved adjustments and curve, then fetches bands of rows, widens them to
// four bytes a pixel and stores them in a new image window. The helpers that set a curve or close
// handles use the entry table directly, so they do nothing until the lookup has succeeded.
PCDAdjustments g_pcdSavedAdjust = {};
int g_pcdSavedCurve = 0;

namespace {

PcdLibrary s_lib;
std::once_flag s_libOnce;
CritSec s_mutexLock;
HANDLE s_mutex = nullptr;

}  // namespace

const PcdLibrary *PCDLibrary() {
  // The lookup runs once and a failure is not retried, but the error box below appears again on
  // each later call.
  std::call_once(s_libOnce, [] {
    HMODULE m = LoadLibraryA("PCDLIB32.DLL");
    if (!m) return;
    bool all = true;
#define PCD_LOOKUP(ordinal, name, args) \
  all &= (s_lib.name = (decltype(s_lib.name))(void *)GetProcAddress(m, MAKEINTRESOURCEA(ordinal))) != nullptr;
    PCDLIB_ENTRIES(PCD_LOOKUP)
#undef PCD_LOOKUP
    s_lib.loaded = all;
  });
  if (!s_lib.loaded)
    ErrorBox(g_frame, GetResString(IDS_PCD_ERROR), MB_OK | MB_ICONSTOP, GetResString(IDS_ERR_NOREQUIREDFILE),
             "PCDLIB32.DLL");
  return s_lib.loaded ? &s_lib : nullptr;
}

namespace {

struct BandProgress {
  HWND window;
  int rows, steps;
};

// The library's abort test gets the address of `aborted`, the first member.
struct PCDAbort {
  int aborted;
  EscapePoll escape;
};
static_assert(std::is_standard_layout_v<PCDAbort>, "the flag's address is the record's");

int PCDAbortProc(int *flag) {
  PCDAbort *a = reinterpret_cast<PCDAbort *>(flag);
  if (!a->escape()) return 0;
  // Kept so that PCDReadBand can tell a user's abort from a failed read once the library returns.
  a->aborted = 1;
  return 1;
}

int PCDProgressProc(int32_t done, int32_t total, void *record) {
  BandProgress *p = (BandProgress *)record;
  if (total <= 0) return 0;
  // steps counts what was already shown, so only the difference is added: with 16 rows, 50 of 200
  // done gives a target of 4, and 3 more steps if 1 was shown. The 64-bit product avoids overflow.
  const int target = (int)((int64_t)p->rows * done / total);
  for (; p->steps < target; p->steps++) StatusProgress(p->window, -1);
  return 0;
}

}  // namespace

const uint8_t *PCDBandPixels(HGLOBAL dib, const BITMAPINFOHEADER *bi, int width, int rows, size_t *stride) {
  if (bi->biSize < sizeof(BITMAPINFOHEADER) || bi->biBitCount != 24 || bi->biWidth != width ||
      (bi->biHeight != rows && bi->biHeight != -rows) || bi->biCompression != BI_RGB)
    return nullptr;
  // Any colour table lies between header and pixels, even at 24 bits. Rows are padded to four
  // bytes: width 5 takes 15 bytes, so the stride is 16.
  const size_t palette = (size_t)bi->biClrUsed * 4;
  *stride = ((size_t)width * 3 + 3) & ~(size_t)3;
  // The size is computed with overflow checks and compared with the real block, so a header that
  // promises more than was allocated is refused. The stride is meaningful only when the result is
  // not null.
  size_t need;
  if (!CheckedMul(*stride, (size_t)rows, &need) || !CheckedAdd(need, bi->biSize + palette, &need) ||
      GlobalSize(dib) < need)
    return nullptr;
  return (const uint8_t *)bi + bi->biSize + palette;
}

int PCDResolutionCode(int index) { return PcdIndexCode(index); }

HANDLE PCDCreateMutex() {
  // Covers both the test and the creation, so two threads cannot each make a mutex. It guards the
  // handle variable, not the library calls.
  Locked<CritSec> lock(s_mutexLock);
  if (!s_mutex) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    s_mutex = CreateMutexA(&sa, FALSE, nullptr);
  }
  return s_mutex;
}

void ClosePhotoCDMutex() {
  Locked<CritSec> lock(s_mutexLock);
  if (s_mutex) CloseHandle(s_mutex);
  s_mutex = nullptr;
}

void PCDReportError(int status) {
  if (status < 1 || status > 11) status = 9;
  ErrorBox(g_frame, GetResString(IDS_PCD_ERROR), MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_PCDSTATUS_BASE + status));
}

int PCDCheckImage(const char *path, int code) {
  // The answer comes from the mask alone: with mask 6, code 2 gives 1 and code 3 gives 0. The
  // trial open below can show an error but does not change it. The range test comes first to keep
  // the shift valid.
  const int result = code >= 0 && code < 31 && (g_PhotoCDuseKodakDLL & (1 << code)) ? 1 : 0;
  HANDLE m = PCDCreateMutex();
  // A busy mutex skips the trial open rather than making the caller wait.
  if (!m || IsMutexBusy(m)) return result;
  const PcdLibrary *lib = result ? PCDLibrary() : nullptr;
  if (!lib) return result;
  WaitForSingleObject(m, INFINITE);
  MutexOwnership hold(m);
  PCDHANDLE h = nullptr;
  if (lib->PCDOpen(path, &h) != 0) {
    PCDReportError(1);
    return result;
  }
  lib->PCDClose(h);
  return result;
}

void SetPCDStockLut(PCDHANDLE handle, int curve) {
  if (!s_lib.loaded) return;
  const uint8_t *values = PcdCurveValues(curve);
  HGLOBAL m = values ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PCD_CURVE_SIZE) : nullptr;
  void *p = m ? GlobalLock(m) : nullptr;
  if (p) {
    // Reads PCD_CURVE_SIZE bytes from a table of kPcdLevels entries, so that constant must not
    // exceed the table's length.
    memcpy(p, values, PCD_CURVE_SIZE);
    GlobalUnlock(m);
  }
  // A null block is passed both when the number names no curve and when the allocation failed. The
  // block stays owned here and is freed after the call.
  s_lib.PCDSetCurve(handle, p ? m : nullptr, PCD_CURVE_SIZE);
  if (m) GlobalFree(m);
}

PCDHANDLE PCDOpenAtResolution(const char *path, int code, int format, PCDRect *size, int skipPrepare) {
  const PcdLibrary *lib = PCDLibrary();
  if (!lib) return nullptr;
  PCDHANDLE h = nullptr;
  if (lib->PCDOpen(path, &h) != 0) {
    PCDReportError(1);
    return nullptr;
  }
  uint32_t mask = 0;
  int16_t highest = 0;
  int status = 0;
  // The chain stops at the first failure, and its status selects the message. The code's range is
  // tested before it is used as a shift count.
  if (lib->PCDGetResolutions(h, &mask, &highest) != 0 || code < 0 || code > 31 || !(mask & (1u << code)))
    status = 2;
  else if (lib->PCDSetResolution(h, code) != 0)
    status = 3;
  else if (lib->PCDSetFormat(h, format) != 0)
    status = 4;
  else if (lib->PCDSetPlaneColumn(h, 1, 3) != 0)
    status = 5;
  if (status) {
    lib->PCDClose(h);
    PCDReportError(status);
    return nullptr;
  }
  if (!skipPrepare) lib->PCDPrepareRead(h, 0);
  lib->PCDSetAdjustments(h, &g_pcdSavedAdjust);
  SetPCDStockLut(h, g_pcdSavedCurve);
  if (lib->PCDGetSize(h, size) != 0) {
    lib->PCDClose(h);
    PCDReportError(9);
    return nullptr;
  }
  return h;
}

HGLOBAL PCDReadBand(HWND window, PCDHANDLE handle, int, int first, int count) {
  const PcdLibrary *lib = PCDLibrary();
  if (!lib || !handle) {
    PCDReportError(8);
    return nullptr;
  }
  PCDRect r;
  if (lib->PCDGetSize(handle, &r) != 0) {
    PCDReportError(9);
    return nullptr;
  }
  const int height = r.bottom - r.top;
  // An empty request returns null without a message, unlike the other failures here.
  if (first >= height || count < 1) return nullptr;
  r.top = (int16_t)first;
  // The last band is cut at the picture's end: height 768, first 760 and count 16 give 8 rows.
  r.bottom = (int16_t)std::min(first + count, height);
  PCDAbort abort = {};
  BandProgress progress{window, r.bottom - r.top, 0};
  lib->PCDSetAbort(handle, PCDAbortProc, &abort.aborted);
  lib->PCDSetProgress(handle, PCDProgressProc, &progress);
  HGLOBAL dib = nullptr;
  const int16_t status = lib->PCDReadToDib(handle, &r, &dib);
  // Both callbacks point at locals of this function, so they must be removed before it returns, on
  // failure too.
  lib->PCDSetAbort(handle, nullptr, nullptr);
  lib->PCDSetProgress(handle, nullptr, nullptr);
  if (status != 0 || !dib) {
    PCDReportError(abort.aborted == 1 ? 11 : 9);
    return nullptr;
  }
  return dib;
}

void PCDCloseImageAndData(PCDHANDLE handle, HGLOBAL dib) {
  // Tests the table directly instead of calling PCDLibrary, so cleanup never raises the
  // missing-library message. Either argument may be null.
  if (!s_lib.loaded) return;
  if (dib) s_lib.PCDFreeDib(dib);
  if (handle) s_lib.PCDClose(handle);
}

int PCDGetImageInfo(const char *path) {
  HANDLE m = PCDCreateMutex();
  if (!m || IsMutexBusy(m)) return -1;
  const PcdLibrary *lib = PCDLibrary();
  if (!lib) return -1;
  WaitForSingleObject(m, INFINITE);
  MutexOwnership hold(m);
  PCDHANDLE h = nullptr;
  if (lib->PCDOpen(path, &h) != 0) {
    PCDReportError(1);
    return -1;
  }
  uint32_t mask = 0xFFFFFFFFu;
  int16_t highest = 0;
  // Set again in case the failed call changed it; all bits set leaves every resolution selectable
  // in the options dialog.
  if (lib->PCDGetResolutions(h, &mask, &highest) != 0) mask = 0xFFFFFFFFu;
  lib->PCDClose(h);
  return (int)mask;
}

int PCDOpenImage(TaskRecord *t) {
  // The mutex is held by the colour-correction dialog for its whole run: a
  // wait for it on the user-interface thread would never end.
  if (OnFrameThread() && !QueuePlaying()) {
    ReportAssert();
    return ZE_REPORTED;
  }
  const char *path = (const char *)t->Data;
  const std::string name = PathFileName(path);
  HANDLE m = PCDCreateMutex();
  if (!m) return 1;
  // Cancelling gives 1, which the load task turns into ZE_REPORTED, so the user sees no further
  // message.
  if (IsMutexBusy(m) &&
      ErrorBox(g_frame, nullptr, MB_OKCANCEL | MB_ICONQUESTION, "%s", GetResString(IDS_ASK_BUSYOPEN)) == IDCANCEL)
    return 1;
  WaitForSingleObject(m, INFINITE);
  MutexOwnership hold(m);
  PCDRect size;
  PCDHANDLE h = PCDOpenAtResolution(path, PCDResolutionCode((int)t->Page), PCD_FORMAT_RGB, &size, 1);
  if (!h) return ZE_REPORTED;
  const int width = size.right - size.left, height = size.bottom - size.top;
  NewImageRequest q{};
  q.Width = width, q.Height = height;
  q.FormatId = FMT_PHOTOCD;
  q.BitsPerPixel = 32;
  q.AspectX = g_AspectImage, q.AspectY = 100;
  q.Resolution[0] = g_ResolutionDefaultX, q.Resolution[1] = g_ResolutionDefaultY;
  q.PixelBytes = 4;
  q.ColorModel = COLORMODEL_RGB;
  if (OptionBlock *o = Options()) q.Paper = o->canvas;
  DeliveredImage delivery;
  ImageRecord *r = BeginDeliveredImage(&delivery, q, path, name.c_str(), IF_NOBACKING | IF_NOINPLACE | IF_TOPFIRST,
                                       DI_READING | DI_FILLCACHE, 2 * height);
  if (!r) {
    PCDCloseImageAndData(h, nullptr);
    return ZE_REPORTED;
  }
  HWND child = delivery.child;
  const unsigned flags = PR_NOMODIFY | (g_SpillFileNoSwap ? PR_DIRECTSPILL : 0u);

  int rc = ZE_OK;
  // Sized for four bytes a pixel because the three-byte row is copied in and then widened in
  // place.
  std::vector<uint8_t> row((size_t)width * 4);
  // A band of fewer than one row would never move on.
  const int perBand = std::max<int>(g_PhotoCDrowsPerStrip, 1);
  int rowsLeft = height, first = 0;
  EscapePoll escape;
  while (rowsLeft > 0 && rc == ZE_OK) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    const int band = std::min(perBand, rowsLeft);
    HGLOBAL dib = PCDReadBand(child, h, 0, first, band);
    if (!dib) {
      rc = ZE_REPORTED;
      break;
    }
    const BITMAPINFOHEADER *bi = (const BITMAPINFOHEADER *)GlobalLock(dib);
    size_t stride = 0;
    const uint8_t *pixels = bi ? PCDBandPixels(dib, bi, width, band, &stride) : nullptr;
    // Sets rc rather than leaving the loop, so the row loop is skipped but the band is still
    // unlocked and freed below.
    if (!pixels) {
      PCDReportError(9);
      rc = ZE_REPORTED;
    }
    // The band's top row is its last in memory; the picture's top is image
    // row height - 1.
    for (int i = band - 1; i >= 0 && rc == ZE_OK; i--) {
      // Rows are taken from the top down in either layout. For a band of 16, i = 15 reads memory
      // row 15 when the height is positive and row 0 when it is negative.
      memcpy(row.data(), pixels + stride * (size_t)(bi->biHeight > 0 ? i : band - 1 - i), (size_t)width * 3);
      ConvertPixelRow(row.data(), width, 3, 4);
      // Serves as both remaining count and destination row: at height 768 the first row goes to
      // 767, and a 16-row band ends at 752.
      rowsLeft--;
      rc = PutImageRows(child, row.data(), 0, width - 1, rowsLeft, flags);
      StatusProgress(child, -1);
    }
    first += band;
    if (bi) GlobalUnlock(dib);
    s_lib.PCDFreeDib(dib);
  }

  r->ImageState |= IS_CHANGED;
  // ZE_REPORTED means a message was already shown, so reporting again would repeat it.
  if (rc != ZE_REPORTED) ReportError(rc, path);
  EndDeliveredImage(&delivery, rc == ZE_OK, t);
  PCDCloseImageAndData(h, nullptr);
  // Other errors from PutImageRows were reported just above, so they are returned as ZE_REPORTED.
  return rc == ZE_OK ? ZE_OK : rc == ZE_CANCELLED ? ZE_CANCELLED : ZE_REPORTED;
}
