// The warp as a task: the rows of the source are warped along the rows into
// an intermediate store, then the store's columns are warped down the
// columns in strips that fit the memory budget and laid over the target
// through the compose chain. The warping itself is warp/passes.cpp's; the
// rows of a batch and the columns of a strip are independent, so they are
// shared out over the processors, each thread with samples of its own.
#include "geometry/geometry.h"
#include "geometry/warp/warp.h"
#include "core/app/frame.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/rowstore.h"
#include "core/memory/undo.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/blockrun.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Rows of the row phase read ahead and warped together.
constexpr int kBatchRows = 32;
// Columns of a strip warped between two looks at Esc.
constexpr int kColumnGroup = 64;
// Columns a thread gathers from a strip at once.
constexpr int kGatherColumns = 16;

// What a run owns besides its task record.
struct WarpRun {
  WarpMesh *mesh;   // the mesh the run works on
  WarpMesh *copy;   // the tool's private copy (with its own point records), freed at the end
  WarpMesh held;    // a queue line's mesh, taken over with its arrays
  bool ownsArrays;  // the mesh's arrays are the run's to free (a queue line's copy)
};

// One thread's scratch: the mesh record (its own slot arrays), four sample
// lines and, for the column pass, a column.
struct Lane {
  WarpMesh mesh;
  std::vector<uint8_t> sampleBytes[4];
  uint8_t *samples[4];
  std::vector<ShadeSlot> slots[4];
  std::vector<uint8_t> column;
};

struct Job {
  std::vector<Lane> lanes;
  // Row phase: a batch of rows and where each lands.
  uint8_t *rows;
  size_t rowStride;
  const int *rowY;
  int count, sourceWidth, targetWidth, pixelBytes;
  // Column phase: a strip.
  uint8_t *strip;
  int firstColumn, columns, stripWidth, sourceLength, targetHeight, imageX;
};

void RowBlock(void *data, int block) {
  Job &j = *(Job *)data;
  Lane &lane = j.lanes[(size_t)block];
  const int blocks = (int)j.lanes.size();
  for (int k = j.count * block / blocks; k < j.count * (block + 1) / blocks; k++) {
    WarpRowPass(&lane.mesh, j.rows + (size_t)k * j.rowStride, lane.samples, j.sourceWidth, j.targetWidth, j.rowY[k],
                j.pixelBytes);
  }
}

void ColumnBlock(void *data, int block) {
  Job &j = *(Job *)data;
  Lane &lane = j.lanes[(size_t)block];
  const int blocks = (int)j.lanes.size();
  const size_t columnBytes = (size_t)std::max(j.sourceLength, j.targetHeight) * (size_t)j.pixelBytes;
  const int end = j.columns * (block + 1) / blocks;
  // A group of columns at a time, gathered and scattered along the strip's
  // rows: one column alone would touch a cache line a row for a pixel.
  for (int k0 = j.columns * block / blocks; k0 < end; k0 += kGatherColumns) {
    const int n = std::min(kGatherColumns, end - k0), c0 = j.firstColumn + k0;
    GatherStripColumns(j.strip, j.stripWidth, c0, n, j.sourceLength, lane.column.data(), columnBytes, j.pixelBytes);
    for (int k = 0; k < n; k++)
      WarpColumn(&lane.mesh, lane.column.data() + (size_t)k * columnBytes, lane.samples, j.sourceLength, j.targetHeight,
                 j.imageX + c0 + k, j.pixelBytes);
    ScatterStripColumns(j.strip, j.stripWidth, c0, n, j.targetHeight, lane.column.data(), columnBytes, j.pixelBytes);
  }
}

// Runs blocks 0..n-1 of a job on this thread and the band workers.
void Run(Job &j, BlockWork work) {
  const int n = (int)j.lanes.size();
  if (n == 1)
    work(&j, 0);
  else
    RunBlocks(n, work, &j, n - 1);
}

// The rows of a nearest vertical scaling from `big` to `small` lines: each
// call says whether the slower side advances.
struct LineStepper {
  int step, fraction, acc, left;
  LineStepper(int big, int small)
      : step(big / small),
        fraction((int)(((int64_t)(small >> 1) + (int64_t)(big % small) * 256) / small)),
        acc(fraction),
        left(step) {}
  bool Advance() {
    if (--left > 0) return false;
    left = step;
    if (acc >= 256) acc -= 256, left++;
    acc += fraction;
    return true;
  }
};

// The source and its lock for the run's length.
struct Source {
  ClipboardRecord *clip = nullptr;
  ImageRecord *image = nullptr;  // another window's, held under its mutex
  HWND window = nullptr;
  int pixelBytes = 4, model = ROWMODEL_RGB, width = 0, height = 0;
  ~Source() {
    if (clip) ReleaseClipboardMutex(clip);
    if (image && image->Mutex) ReleaseMutex(image->Mutex);
  }
  int Row(uint8_t *dest, int x0, int x1, int y) const {
    if (clip) return GetClipboardImageRows(clip, dest, x0, x1, height - 1 - y, 0);
    return GetImageRows(window, dest, x0, x1, height - 1 - y, GR_NOUNDO);
  }
};

// The source's record and lock. A source busy with another task is said so.
int TakeSource(HWND window, ImageRecord *r, WarpMesh &m, Source &s) {
  auto busy = [&] {
    ErrorBox(window, "Warp Error", MB_OK | MB_ICONEXCLAMATION, "%s", "Source Image is Busy");
    return ZE_REPORTED;
  };
  if (m.area == WARP_CLIPBOARD) {
    ClipboardRecord *clip = &g_clipboard;
    if (clip->image && clip->image->Mutex && IsMutexHeld(clip->image->Mutex)) return busy();
    WaitClipboardMutex(clip, 1);
    s.clip = clip;
    if (!clip->store) {
      ErrorBox(window, "Warp Error", MB_OK | MB_ICONEXCLAMATION, "%s", "No Clipboard Image");
      return ZE_REPORTED;
    }
    s.pixelBytes = clip->pixelBytes;
    s.model = (clip->flags & CLIP_CMYK) || clip->pixelBytes == 5 ? ROWMODEL_CMYK : ROWMODEL_RGB;
    s.width = clip->rows.Width, s.height = clip->rows.Height;
    return ZE_OK;
  }
  ImageRecord *sr = WindowRecord(m.sourceWindow);
  if (!sr) return ZE_REPORTED;
  if (sr != r && sr->Mutex) {
    if (IsMutexHeld(sr->Mutex)) return busy();
    WaitForSingleObject(sr->Mutex, INFINITE);
    s.image = sr;
  }
  s.window = m.sourceWindow;
  s.pixelBytes = sr->PixelBytes > 0 ? sr->PixelBytes : 4;
  s.model = ImageRowModel(sr);
  s.width = sr->Width, s.height = sr->Height;
  return ZE_OK;
}

int Warp(HWND window, ImageRecord *r, WarpMesh &m) {
  const int32_t *t = m.target;
  if (t[2] < 0 || t[0] >= r->Width || t[3] < 0 || t[1] >= r->Height || t[2] < t[0] || t[3] < t[1]) {
    ErrorBox(window, "Warp Error", MB_OK | MB_ICONEXCLAMATION, "%s", GetResString(IDS_ERR_PASTEOUTSIDE));
    return ZE_REPORTED;
  }
  if (!m.sourceWindow || !m.pointInfo || WarpPointCount(m.columns, m.rows) == 0) return ZE_REPORTED;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4, model = ImageRowModel(r);
  m.flags = model == ROWMODEL_CMYK ? (m.flags | WARP_CMYK) : (m.flags & ~WARP_CMYK);
  Source src;
  if (int rc = TakeSource(window, r, m, src)) return rc;
  const int sw = m.source[2] - m.source[0] + 1, sh = m.source[3] - m.source[1] + 1;
  if (sw < 1 || sh < 1 || m.source[0] < 0 || m.source[1] < 0 || m.source[2] >= src.width || m.source[3] >= src.height) {
    ErrorBox(window, "Warp Error", MB_OK | MB_ICONEXCLAMATION, "%s", GetResString(IDS_ERR_PASTEOUTSIDE));
    return ZE_REPORTED;
  }
  const int W = t[2] - t[0] + 1, Ht = t[3] - t[1] + 1, H = std::max(Ht, sh);
  // The intermediate store: the row pass's results, H rows of W.
  BitmapEntry *store = nullptr;
  const int32_t storeId = CreateMemoryBitmap(W, H, &store, pb);
  if (!storeId || !store) return ZE_REPORTED;
  struct StoreOwner {
    int32_t id;
    ~StoreOwner() { FreeBitmapHandle(id); }
  } storeOwner{storeId};
  const int sb = src.pixelBytes, wide = std::max(sb, pb);
  const bool shading = (m.flags & WARP_SHADE) != 0;
  int threads = std::max(1, std::min(ProcessorsToUse(), 16));
  Job job{};
  std::vector<uint8_t> batch;
  std::vector<int> batchY((size_t)kBatchRows);
  // Each row buffer holds a source row (maybe converted to larger pixels)
  // and the warped row, and a column as long as the store.
  const size_t rowBytes = (size_t)std::max({sw, W, H}) * (size_t)wide;
  try {
    batch.resize(rowBytes * kBatchRows);
    job.lanes.resize((size_t)threads);
    for (Lane &lane : job.lanes) {
      lane.mesh = m;
      for (int s = 0; s < 4; s++) {
        lane.sampleBytes[s].resize((size_t)std::max(W, Ht) * (size_t)pb * 4);
        lane.samples[s] = lane.sampleBytes[s].data();
        lane.mesh.shadeSlots[s] = nullptr;
        if (shading) {
          lane.slots[s].resize((size_t)WarpSlotCount(&m));
          lane.mesh.shadeSlots[s] = lane.slots[s].data();
        }
      }
      lane.mesh.shadeProc = shading ? WarpShadeProcOf(m.shadeType) : nullptr;
      lane.mesh.phongTable = nullptr;
      lane.column.resize((size_t)H * (size_t)pb * kGatherColumns);
    }
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  // The Phong table is shared by the lanes and rebuilt for the column pass.
  struct Phong {
    WarpMesh &m;
    std::vector<Lane> &lanes;
    bool build(int code) {
      BuildPhongTable(&m, code);
      for (Lane &lane : lanes) lane.mesh.phongTable = m.phongTable;
      return m.phongTable != nullptr;
    }
    ~Phong() {
      for (Lane &lane : lanes) lane.mesh.phongTable = nullptr;
      BuildPhongTable(&m, 0);
    }
  } phong{m, job.lanes};
  const bool usesPhong = shading && m.shadeType == WARP_PHONG;
  if (usesPhong && !phong.build(1)) return ZE_NOMEM;
  uint32_t compose = m.masking == WARP_MASKMATTE ? (uint32_t)CF_STRAIGHT : 0u;
  CalcModeFlags(m.calculateMode, &compose);
  compose |= CF_KEEPCHANGED;
  unsigned readFlags = 0, writeFlags = 0;
  ApplyIoFlags(&readFlags, &writeFlags);
  UndoBeginEdit(window);
  EscapePoll escape;

  // Row phase.
  StatusPrintf(window, "%s %s", GetResString(IDS_STATUS_WARPROWS), kEscText);
  StatusProgress(window, H);
  job.rows = batch.data(), job.rowStride = rowBytes, job.rowY = batchY.data();
  job.sourceWidth = sw, job.targetWidth = W, job.pixelBytes = pb;
  LineStepper vertical(H, std::min(Ht, sh));
  int y = t[1], sourceRow = 0, rc = ZE_OK;
  for (int i0 = 0; i0 < H && rc == ZE_OK; i0 += kBatchRows) {
    const int n = std::min(kBatchRows, H - i0);
    for (int k = 0; k < n && rc == ZE_OK; k++) {
      if (escape()) {
        rc = ZE_CANCELLED;
        break;
      }
      uint8_t *row = batch.data() + (size_t)k * rowBytes;
      rc = src.Row(row, m.source[0], m.source[2], m.source[1] + sourceRow);
      if (rc != ZE_OK) break;
      if (sb != pb || src.model != model) ConvertRowFormat(row, sw, sb, pb, src.model, model);
      ApplyPasteAlphaMode(row, sw, m.masking, pb, (const uint8_t *)&m.colour);
      batchY[(size_t)k] = y;
      // Rows step evenly: the taller side advances every loop.
      const bool slow = vertical.Advance();
      if (Ht <= sh)
        sourceRow++, y += slow ? 1 : 0;
      else
        y++, sourceRow += slow ? 1 : 0;
      y = std::min(y, t[3]), sourceRow = std::min(sourceRow, sh - 1);
    }
    if (rc != ZE_OK) break;
    job.count = n;
    Run(job, RowBlock);
    for (int k = 0; k < n && rc == ZE_OK; k++)
      rc = PutRowStoreSpan(window, &store->rows, batch.data() + (size_t)k * rowBytes, 0, W - 1, H - 1 - (i0 + k));
    StatusProgress(window, -n);
  }
  StatusProgress(window, 0);

  // Writes the rows of a piece of the target (columns x0.. of W, `width`
  // wide; row i's pixels from rowAt(i), null on a read error) that fall on
  // the image.
  auto lay = [&](int x0, int width, std::vector<uint8_t> &scratch, const auto &rowAt) {
    const int left = t[0] + x0, first = std::max(left, 0), last = std::min(left + width - 1, r->Width - 1);
    if (first > last) return (int)ZE_OK;
    for (int i = 0; i < Ht; i++) {
      const int row = t[1] + i;
      if (row < 0) continue;
      if (row >= r->Height) break;
      const uint8_t *from = rowAt(i);
      if (!from) return rc;
      // The compose chain works in the row it is given.
      std::memcpy(scratch.data(), from + (size_t)(first - left) * (size_t)pb, (size_t)(last - first + 1) * (size_t)pb);
      if (int e = PutRowCalculated(window, scratch.data(), first, last, r->Height - 1 - row, readFlags, writeFlags,
                                   m.transparency, compose))
        return e;
      if (escape()) return (int)ZE_CANCELLED;
    }
    return (int)ZE_OK;
  };

  if (rc == ZE_OK && !(m.flags & WARP_VERT) && Ht == H) {
    // No vertical change: the store's rows go straight onto the image.
    StatusPrintf(window, "%s %s", GetResString(IDS_STATUS_WARPCOLUMNS), kEscText);
    UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
    std::vector<uint8_t> scratch;
    try {
      scratch.resize((size_t)W * (size_t)pb + 8);
    } catch (const std::bad_alloc &) {
      rc = ZE_NOMEM;
    }
    uint8_t *row = batch.data();
    if (rc == ZE_OK)
      rc = lay(0, W, scratch, [&](int i) -> const uint8_t * {
        rc = GetRowStoreRows(window, &store->rows, row, 0, W - 1, H - 1 - i, 0);
        return rc == ZE_OK ? row : nullptr;
      });
    UpdateScreenCache(r, SCU_END, nullptr, 0);
  } else if (rc == ZE_OK) {
    // Column phase, in strips as wide as half (a third beside an undo ring)
    // of the image memory allows.
    const int64_t need = (int64_t)pb * W * H;
    const int64_t budget = GetVIMemoryBudget() / (g_UndoEnabled && HasUndoRing(r) ? 3 : 2);
    size_t granted = (size_t)std::max<int64_t>(0, std::min<int64_t>(need, budget));
    // Short of memory the grant shrinks by halves: fewer columns a strip.
    void *block = granted ? AllocImageBlocks(window, &granted, nullptr, granted / 2, VIM_GLOBALALT) : nullptr;
    struct BlockOwner {
      void *p;
      ~BlockOwner() {
        if (p) FreeVIMemory(p);
      }
    } blockOwner{block};
    const int stripWidth = block ? (int)std::min<int64_t>(W, (int64_t)granted / ((int64_t)pb * H)) : 0;
    // Less than one column of memory is no memory at all.
    if (stripWidth < 1) rc = ZE_NOMEM;
    const int strips = stripWidth > 0 ? (W + stripWidth - 1) / stripWidth : 0;
    if (rc == ZE_OK && usesPhong && !phong.build(3)) rc = ZE_NOMEM;
    std::vector<uint8_t> scratch;
    try {
      scratch.resize((size_t)W * (size_t)pb + 8);
    } catch (const std::bad_alloc &) {
      rc = ZE_NOMEM;
    }
    if (rc == ZE_OK) UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
    int number = 0;
    for (int x0 = 0; rc == ZE_OK && x0 < W; x0 += stripWidth) {
      const int width = std::min(stripWidth, W - x0);
      if (t[0] + x0 + width - 1 < 0) continue;
      if (t[0] + x0 >= r->Width) break;
      number++;
      if (strips > 1)
        StatusPrintf(window, "%s Strip %d of %d, %s", GetResString(IDS_STATUS_WARPCOLUMNS), number, strips, kEscText);
      else
        StatusPrintf(window, "%s %s", GetResString(IDS_STATUS_WARPCOLUMNS), kEscText);
      StatusProgress(window, Ht + width + H);
      uint8_t *strip = (uint8_t *)block;
      const size_t stride = (size_t)width * (size_t)pb;
      for (int i = 0; i < H && rc == ZE_OK; i++)
        rc = GetRowStoreRows(window, &store->rows, strip + (size_t)i * stride, x0, x0 + width - 1, H - 1 - i, 0);
      StatusProgress(window, -H);
      job.strip = strip, job.stripWidth = width, job.sourceLength = H, job.targetHeight = Ht, job.imageX = t[0] + x0;
      job.pixelBytes = pb;
      for (int c0 = 0; c0 < width && rc == ZE_OK; c0 += kColumnGroup) {
        if (escape()) {
          rc = ZE_CANCELLED;
          break;
        }
        job.firstColumn = c0, job.columns = std::min(kColumnGroup, width - c0);
        Run(job, ColumnBlock);
        StatusProgress(window, -job.columns);
      }
      if (rc == ZE_OK)
        rc = lay(x0, width, scratch, [&](int i) -> const uint8_t * { return strip + (size_t)i * stride; });
      StatusProgress(window, -Ht);
    }
    if (stripWidth > 0) UpdateScreenCache(r, SCU_END, nullptr, 0);
  }
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  return rc;
}

int WarpTaskProc(TaskRecord *task) {
  WarpRun *run = (WarpRun *)task->Data;
  if (!run || !task->Image) return 1;
  const int rc = Warp(task->Window, task->Image, *run->mesh);
  if (rc == ZE_OK) return 0;
  if (rc != ZE_REPORTED) ReportError(rc, rc == ZE_CANCELLED ? nullptr : "Unable to Warp Image");
  return 1;
}

void WarpTaskCleanup(TaskRecord *task) {
  WarpRun *run = (WarpRun *)task->Data;
  if (run && run->copy) {
    // The tool stays armed on the window it warped.
    HWND child = task->Window;
    if (child && child == GetActiveImageWindow()) {
      const int tool = g_optionBlock ? g_optionBlock->words[OB_TOOL] : 0;
      if (tool) DoCommand(child, WM_COMMAND, (WPARAM)tool, 0);
    }
    MemFree(run->copy->pointInfo);
    MemFree(run->copy);
  } else if (run && run->ownsArrays) {
    // Only arrays the run owns: a queue line's loaded mesh, never the
    // user's options' arrays that its copy shares.
    WarpMeshOp(run->mesh, nullptr, 3);
  }
  PlayWarningSound();
  MemFree(run);
  MemFree(task);
}

}  // namespace

int StartImageWarp(HWND window, WarpMesh *mesh, int command) {
  ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (!r || !mesh || (command != 2201 && command != CMD_ImageWarpApply)) return ZE_REPORTED;
  WarpRun *run = (WarpRun *)MemCalloc(1, sizeof(WarpRun));
  if (!run) return ReportError(ZE_NOMEM, r->FileName), ZE_REPORTED;
  if (command == 2201) {
    const int n = WarpPointCount(mesh->columns, mesh->rows);
    run->copy = (WarpMesh *)MemCalloc(1, sizeof(WarpMesh));
    WarpPointInfo *info = run->copy && n ? (WarpPointInfo *)MemCalloc((size_t)n, sizeof(WarpPointInfo)) : nullptr;
    if (!info || !mesh->pointInfo) {
      MemFree(run->copy);
      MemFree(run);
      return ReportError(ZE_NOMEM, r->FileName), ZE_REPORTED;
    }
    *run->copy = *mesh;
    std::memcpy(info, mesh->pointInfo, (size_t)n * sizeof(WarpPointInfo));
    run->copy->pointInfo = info;
    run->mesh = run->copy;
  } else {
    // A queue's copy of the options shares the user's arrays until a line
    // loads a mesh file: the run then works on arrays of its own, so that
    // the user's mesh is neither changed nor freed by it.
    const WarpMesh *user = g_optionBlock ? &g_optionBlock->warp : nullptr;
    if (user && mesh != user && mesh->pointInfo && mesh->pointInfo == user->pointInfo) {
      WarpMesh own = *mesh;
      own.pointInfo = nullptr, own.points = nullptr, own.selection = nullptr;
      const int n = WarpPointCount(mesh->columns, mesh->rows);
      if (AllocWarpArrays(&own) != 0) {
        MemFree(run);
        return ReportError(ZE_NOMEM, r->FileName), ZE_REPORTED;
      }
      std::memcpy(own.pointInfo, mesh->pointInfo, (size_t)n * sizeof(WarpPointInfo));
      if (mesh->points) std::memcpy(own.points, mesh->points, (size_t)n * sizeof(WarpMeshPoint));
      mesh->pointInfo = own.pointInfo, mesh->points = own.points, mesh->selection = own.selection;
    }
    run->ownsArrays = mesh != user;
    run->mesh = mesh;
    if (WarpMeshOp(mesh, window, 1) != 0 || !mesh->sourceWindow) {
      if (run->ownsArrays) WarpMeshOp(mesh, nullptr, 3), mesh->flags &= ~WARP_POINTSSET;
      MemFree(run);
      return ZE_REPORTED;
    }
    if (run->ownsArrays) {
      // The run ends on the frame's thread after the queue has gone on (or
      // ended, and its options with it): it takes the mesh and its arrays
      // along, and the queue's copy is left with none, to be set up again.
      run->held = *mesh;
      run->mesh = &run->held;
      mesh->pointInfo = nullptr, mesh->points = nullptr, mesh->selection = nullptr;
      mesh->flags &= ~WARP_POINTSSET;
    }
  }
  // A task that cannot start frees the run record; what it held goes too.
  WarpMesh *copy = run->copy;
  WarpMesh owned{};
  if (run->ownsArrays) owned = run->held;
  auto release = [&] {
    if (copy) MemFree(copy->pointInfo), MemFree(copy);
    FreeWarpArrays(&owned);
  };
  HWND child = r->Pane && GetParent(r->Pane) ? GetParent(r->Pane) : window;
  TaskRecord *t = NewTaskRecord(child, r, WarpTaskProc, WarpTaskCleanup, command, run, r->FileName);
  if (!t) return release(), ZE_REPORTED;
  const int rc = StartTaskRecord(t, r->FileName);
  if (rc != ZE_OK) release();
  return rc;
}

int CmdImageWarpApply(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  // Applying from the tool is the tool's; a queue line warps through the
  // mesh its line set up.
  if (!QueuePlaying()) return CmdOwnerStandIn(c);
  if (StartImageWarp(c.window, &ThreadOptions().warp, CMD_ImageWarpApply) == ZE_OK) RecordCommand(c, c.command);
  return 0;
}
