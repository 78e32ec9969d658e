// The filter effect (6303) and erode (6395) as the effect engine calls them:
// their init, row and free procedures over the calling thread's own work
// records, the neighbourhood row fetch, and the filters' settings.
#include "effects/filters/procs.h"
#include "effects/engine/lassoapply.h"
#include "core/app/app.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "queue/language/qlang.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The calling thread's run: heap records behind plain pointers, so that no
// thread-local object has a destructor to run when its thread ends.
struct FilterRun {
  FilterWork work;
  std::vector<int32_t> customKernel;
  CustomFilterRecord custom = {};
  CustomFilterRecord *customRecord = nullptr;
};
thread_local FilterRun *t_filter;
thread_local ErodeWork *t_erode;

// One row fetch's arguments, for the portable kernels' callback.
struct FetchContext {
  HWND window;
  const RowAccessProcs *access;
  int x0, x1;
  unsigned flags;
};

int FetchRow(void *context, uint8_t *dest, int y, int reach) {
  const FetchContext &f = *(const FetchContext *)context;
  return GetFilterRowsReach(f.window, f.access, dest, f.x0, f.x1, y, f.flags, reach);
}

// A neighbour row as it was before the apply: from the undo step, or from the
// image while the row is not saved there. A band's neighbour rows belong to
// other bands, which save a row and then write it: the test and the read are
// one hold of the image-memory lock, so no band saves and rewrites the row
// between them.
int ReadNeighbourRow(HWND window, const RowAccessProcs *access, uint8_t *dest, int x0, int x1, int y, unsigned flags) {
  if (!access->readNeighbourRow || access->readNeighbourRow == access->readImageRow)
    return access->readImageRow(window, dest, x0, x1, y, flags);
  Locked<CritSec> lock(g_imageMemoryLock);
  const int rc = access->readNeighbourRow(window, dest, x0, x1, y, flags);
  return rc == ZE_UNDOROW ? access->readImageRow(window, dest, x0, x1, y, flags) : rc;
}

int ClampRadius(int32_t r) { return std::max(0, std::min(r, g_MaxEfxSize)); }

}  // namespace

void ReportTooLarge(const char *caption) { ErrorBox(nullptr, caption, MB_OK | MB_ICONSTOP, "%s", "Out Of Memory"); }

const char *FilterName(int command) {
  static const char *const kNames[] = {"BLUR",  "SHARPEN", "UNSHARP", "EXPLODE", "SMEAR",
                                       "EDGES", "OIL",     "RELIEF",  "CUSTOM"};
  return command >= FILTER_FIRST && command <= FILTER_LAST ? kNames[command - FILTER_FIRST] : "";
}

void ExchangeFilterSettings(OptionBlock *b, int direction) {
  if (!b) return;
  FilterParams *f = b->filters;
  int32_t *const coeff[7] = {g_FilterCustomCoeff1, g_FilterCustomCoeff2, g_FilterCustomCoeff3, g_FilterCustomCoeff4,
                             g_FilterCustomCoeff5, g_FilterCustomCoeff6, g_FilterCustomCoeff7};
  CustomFilterRecord &c = b->customFilter;
  if (direction) {
    // A radius from the file is held to MaxEfxSize before any size is made of it.
    for (int i = 0; i < 8; i++) {
      f[i].words[FP_RADIUSX] = ClampRadius(f[i].words[FP_RADIUSX]);
      f[i].words[FP_RADIUSY] = ClampRadius(f[i].words[FP_RADIUSY]);
      f[i].words[FP_COMMAND] = FILTER_FIRST + i;
    }
    f[(int)FILTER_CUSTOM - FILTER_FIRST].words[FP_COMMAND] = FILTER_CUSTOM;
    memset(&c, 0, sizeof c);
    CopyText(c.path, sizeof c.path, g_FilterCustomName);
    c.width = std::max(0, std::min(g_FilterCustomSize[0], 7));
    c.height = std::max(0, std::min(g_FilterCustomSize[1], 7));
    c.divisor = g_FilterCustomDivisor;
    c.flags = g_FilterCustomFlag;
    for (int r = 0; r < 7; r++) memcpy(&c.grid[r * 7], coeff[r], 7 * sizeof(int32_t));
  } else {
    CopyText(g_FilterCustomName, sizeof g_FilterCustomName, c.path);
    g_FilterCustomSize[0] = c.width, g_FilterCustomSize[1] = c.height;
    g_FilterCustomDivisor = c.divisor;
    g_FilterCustomFlag = c.flags;
    for (int r = 0; r < 7; r++) memcpy(coeff[r], &c.grid[r * 7], 7 * sizeof(int32_t));
  }
}

int FilterCustomQueueHook(HWND, QueueContext *queue, int mode) {
  OptionBlock *options = queue ? queue->options : nullptr;
  if (!options) return QR_DISPATCH;
  CustomFilterRecord &c = options->customFilter;
  if (mode == QH_TOKEN) {
    c.path[0] = 0;
  } else if (mode == QH_PARSED || mode == QH_PARSEDINLINE) {
    if (!c.path[0] && (c.width <= 0 || c.height <= 0)) {
      CopyText(queue->errorText, sizeof queue->errorText, "FILENAME=");
      return QR_MISSING;
    }
    if (mode == QH_PARSED && c.path[0]) c.flags |= CUSTOM_READFILE;
  }
  return QR_DISPATCH;
}

const uint8_t *SourceSpan(HWND window, const RowAccessProcs *access, int x0, int x1, int y) {
  if (!access->sourceRow || y != access->sourceY || x0 < access->apply.left || x1 > access->apply.right) return nullptr;
  const ImageRecord *rec = WindowRecord(window);
  const int pb = rec && rec->PixelBytes > 0 ? rec->PixelBytes : 4;
  return access->sourceRow + (size_t)(x0 - access->apply.left) * pb;
}

int GetFilterRowsReach(HWND window, const RowAccessProcs *access, uint8_t *dest, int x0, int x1, int y, unsigned flags,
                       int r) {
  const PixelRect &b = *access->bounds;
  ImageRecord *rec = WindowRecord(window);
  const int pb = rec && rec->PixelBytes > 0 ? rec->PixelBytes : 4;
  const int total = x1 - x0 + 1 + 2 * r;
  int left = x0 - r, right = x1 + r;
  const int L = left < b.left ? b.left - left : 0;
  const int R = right > b.right ? right - b.right : 0;
  left += L, right -= R;
  if ((access->flags & AccessZeroOutside) && (y < b.top || y > b.bottom)) {
    memset(dest, 0, (size_t)total * pb);
    return ZE_OK;
  }
  y = std::max((int)b.top, std::min(y, (int)b.bottom));
  uint8_t *at = dest + (size_t)L * pb;
  if (left <= right) {
    int rc = ReadNeighbourRow(window, access, at, left, right, y, flags | NeighbourRows);
    if (rc != ZE_OK) return rc;
    if (access->readLinkedSource && rec && rec->Link) {
      rc = access->readLinkedSource(window, at, left, right, y, flags | NeighbourRows);
      if (rc != ZE_OK && rc != ZE_UNDOROW) return rc;
    }
  } else {
    memset(dest, 0, (size_t)total * pb);  // nothing of the row lies inside
    return ZE_OK;
  }
  for (int i = 0; i < L; i++) memcpy(dest + (size_t)i * pb, at, (size_t)pb);
  const uint8_t *last = dest + (size_t)(total - R - 1) * pb;
  for (int i = total - R; i < total; i++) memcpy(dest + (size_t)i * pb, last, (size_t)pb);
  return ZE_OK;
}

int GetFilterRows(HWND window, const RowAccessProcs *access, uint8_t *dest, int x0, int x1, int y, unsigned flags) {
  return GetFilterRowsReach(window, access, dest, x0, x1, y, flags, access->margin);
}

// ---- The filter effect

int FilterKernelReadable() {
  OptionBlock &o = ThreadOptions();
  if (!o.currentFilter || o.currentFilter->words[FP_COMMAND] != FILTER_CUSTOM) return 1;
  CustomFilterRecord copy = o.customFilter;  // each band reads the file again from its own copy
  std::vector<int32_t> kernel;
  return ReadCustomFilter(&copy, &kernel);
}

int FilterInit(FilterParams *block, CustomFilterRecord *custom) {
  FilterFree();
  t_filter = new (std::nothrow) FilterRun;
  if (!t_filter) return ZE_NOMEM;
  // The run reads the kernel into its own copy: the record may be the block
  // of a playing queue, which the bands of this apply copy while it runs.
  if (custom) t_filter->custom = *custom;
  t_filter->customRecord = custom ? &t_filter->custom : nullptr;
  if (!block) return ZE_REPORTED;
  const int command = block->words[FP_COMMAND];
  const int64_t rx = std::max(0, block->words[FP_RADIUSX]), ry = std::max(0, block->words[FP_RADIUSY]);
  if (command == FILTER_CUSTOM) {
    if (!custom || !ReadCustomFilter(&t_filter->custom, &t_filter->customKernel)) return ZE_REPORTED;
    block->words[FP_KERNELW] = t_filter->custom.width;
    block->words[FP_KERNELH] = t_filter->custom.height;
  } else {
    // In 64 bits: 2 x 2147483647 + 1 does not fit a word.
    block->words[FP_KERNELW] = (int32_t)std::min<int64_t>(2 * rx + 1, INT32_MAX);
    block->words[FP_KERNELH] = (int32_t)std::min<int64_t>(2 * ry + 1, INT32_MAX);
  }
  return ZE_OK;
}

int FilterSetup(const FilterParams *block, int width, int pixelBytes, const uint8_t *reliefColour) {
  FilterOptions options = {};
  options.command = block->words[FP_COMMAND];
  options.radiusX = block->words[FP_RADIUSX], options.radiusY = block->words[FP_RADIUSY];
  options.level = block->words[FP_LEVEL];
  options.choice1 = block->words[FP_CHOICE1], options.choice2 = block->words[FP_CHOICE2];
  if (!t_filter) return ZE_REPORTED;
  const CustomFilterRecord *custom = t_filter->customRecord;
  if (options.command == FILTER_CUSTOM && custom) {
    options.kernel = t_filter->customKernel.data();
    options.kernelW = custom->width, options.kernelH = custom->height;
    options.divisor = custom->divisor;
    options.absolute = custom->flags & CUSTOM_ABSOLUTE;
  }
  if (reliefColour) memcpy(options.reliefColour, reliefColour, sizeof options.reliefColour);
  if (FilterWorkSetup(t_filter->work, options, width, pixelBytes) != ZE_OK) {
    ReportTooLarge("Filter Size is Too Large");
    return ZE_REPORTED;
  }
  return ZE_OK;
}

int FilterRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  if (!t_filter) return ZE_REPORTED;
  if (access->flags & AccessFirstRow) t_filter->work.first = true;
  FetchContext f = {window, access, x0, x1, flags};
  return FilterComputeRow(t_filter->work, y, out, FetchRow, &f);
}

void FilterFree() {
  delete t_filter;
  t_filter = nullptr;
}

// ---- Erode

int ErodeInit(HWND, void *params, int width, int pixelBytes) {
  static const ErodeParams kBuiltIn = {5, 5, 0};
  const ErodeParams *p = params ? (const ErodeParams *)params : &kBuiltIn;
  ErodeFree();
  t_erode = new (std::nothrow) ErodeWork;
  if (!t_erode) return ZE_NOMEM;
  if (ErodeWorkSetup(*t_erode, p->soften, p->erode, width, pixelBytes) != ZE_OK) {
    ReportTooLarge("erode");
    return ZE_REPORTED;
  }
  return ZE_OK;
}

int ErodeRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags) {
  if (!t_erode) return ZE_REPORTED;
  if (access->flags & AccessFirstRow) t_erode->first = true;
  FetchContext f = {window, access, x0, x1, flags};
  return ErodeComputeRow(*t_erode, y, out, FetchRow, &f);
}

void ErodeFree() {
  delete t_erode;
  t_erode = nullptr;
}
