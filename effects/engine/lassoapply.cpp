// The lasso apply: Edit's Apply commands start a task that applies the
// current colour, effect or earlier image inside the lasso or over a
// rectangle, split into bands over the processors when allowed. A band runs
// on a band worker, a thread with a hidden phantom window of its own, and
// holds only that window's mutex; the master holds the image's, opens the one
// undo step, runs the last band itself and waits for the others.
#include "effects/effects.h"
#include "effects/engine/bands.h"
#include "effects/engine/lassoapply.h"
#include "effects/filters/procs.h"
#include "core/app/app.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "formats/plugins/plugins.h"
#include "core/memory/vimem.h"
#include "core/display/screencache.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "geometry/geometry.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One apply's work, owned by its task record (Data) and freed by the worker
// that ends it. A band's job names the real image; its record's window is
// the band's phantom.
struct ApplyJob {
  HWND image;          // the image window the rows belong to
  ImageRecord *lasso;  // the record whose lasso is rendered (null: a rectangle)
  PixelRect rect;      // the rows and columns to apply
  PixelRect coverage;  // the rectangle the coverage spans
  uint32_t flags;      // ApplyFlags
  int command;
};

// The task kind of an apply through the fill overlay: its finish empties the overlay.
constexpr intptr_t kApplyFillOverlay = 9;

// A banded apply's bands: up to this many a thread, of at least this many rows.
constexpr int kBandsPerThread = 4, kLeastBandRows = 32, kMostBandThreads = 4;

// The calling thread's lasso rendering and soft edge.
thread_local LassoCoverageRing t_ring;
thread_local std::vector<uint8_t> t_scratch;

// Cut, copy (to either clipboard), duplicate and clear fill a clipboard (or clear the image).
bool IsClipboardFill(int command) {
  return command == CMD_EditCut || command == CMD_EditCopy || command == CMD_EditDupe || command == CMD_EditClear ||
         command == CMD_EditCopyInternal || command == CMD_EditCopySystem;
}

int RunApplier(const ApplyJob &job, int command) {
  if (command == CMD_ApplyColor) return ApplyColorInLasso(job.image, &job.rect, job.flags, &job.coverage);
  if (command == CMD_EditApplyUndo) return ApplyUndoInLasso(job.image, &job.rect, job.flags, &job.coverage);
  if (command == CMD_ApplyRamps || (command >= CMD_EfxGlow && command <= CMD_EfxMotion))
    return ApplyEffect(job.image, &job.rect, job.flags, command, &job.coverage);
  if (IsClipboardFill(command))
    return CutCopyToClipboard(job.image, &g_clipboard, &job.rect, command, job.lasso ? 1 : 0, job.lasso);
  if (command == CMD_EditCrop) return CropToNewImage(job.image, &job.rect, job.lasso);
  return ZE_OK;
}

const char *ImageName(HWND window) {
  ImageRecord *r = WindowRecord(window);
  return r && r->FileName[0] ? r->FileName : nullptr;
}

// The lasso renderer is not re-entrant: every thread renders inside the options lock.
struct LassoRendering {
  ImageRecord *r;
  bool on = false;
  PixelRect extent{};
  explicit LassoRendering(ImageRecord *record) : r(record) {
    Locked<CritSec> lock(g_optionsLock);
    on = ObjMaskBegin(&extent, r) != 0;
  }
  ~LassoRendering() {
    t_ring = LassoCoverageRing();
    if (!on) return;
    Locked<CritSec> lock(g_optionsLock);
    ObjMaskEnd(r);
  }
  LassoRendering(const LassoRendering &) = delete;
  LassoRendering &operator=(const LassoRendering &) = delete;
};

// Shrinks the extent by the softness, clips it to the image and fills the
// ring's first rows. 0, or ZE_REPORTED after the message.
int StartCoverage(LassoRendering &lasso, const ImageRecord *image, PixelRect *out) {
  const int s = g_LassoSoftness;
  PixelRect e = lasso.extent;
  const int maskWidth = e.right - e.left + 1;
  e.left += s, e.top += s, e.right -= s, e.bottom -= s;
  e.left = e.left < 0 ? 0 : e.left, e.top = e.top < 0 ? 0 : e.top;
  e.right = e.right > image->Width - 1 ? image->Width - 1 : e.right;
  e.bottom = e.bottom > image->Height - 1 ? image->Height - 1 : e.bottom;
  *out = e;
  if (s <= 0) return ZE_OK;
  if (InitCoverageRing(t_ring, s, maskWidth) != 0) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", "Lasso 'Softness' Is Too Large");
    return ZE_REPORTED;
  }
  Locked<CritSec> lock(g_optionsLock);
  for (int i = 0; i < t_ring.k - 1; i++)
    if (!ObjMaskRow(t_ring.rows[(size_t)i].data(), lasso.r)) return ZE_REPORTED;
  return ZE_OK;
}

// Coverage rows from the extent's top down to the band's are rendered and
// dropped: into the softness ring without its averages, which the band's
// first row then takes over the ring's last rows.
int SkipCoverageRows(const ApplyJob &job, const PixelRect &extent) {
  const int width = extent.right - extent.left + 1;
  if (t_scratch.size() < (size_t)width) t_scratch.resize((size_t)width);
  for (int y = extent.top; y < job.rect.top; y++) {
    Locked<CritSec> lock(g_optionsLock);
    uint8_t *row = t_ring.k ? t_ring.rows[(size_t)t_ring.write].data() : t_scratch.data();
    if (!ObjMaskRow(row, job.lasso)) return ZE_REPORTED;
    if (t_ring.k) t_ring.write = (t_ring.write + 1) % t_ring.k, t_ring.oldest = (t_ring.oldest + 1) % t_ring.k;
  }
  return ZE_OK;
}

void ReportFailure(const ApplyJob &job, int rc) {
  if (rc != ZE_OK && rc != ZE_CANCELLED && rc != ZE_REPORTED) ReportError(rc, ImageName(job.image));
}

// One thread's (or one band's) apply. The lasso is rendered from the job's
// lasso record.
int ApplyJobRows(ApplyJob &job) {
  if (!job.lasso) return RunApplier(job, job.command);
  LassoRendering lasso(job.lasso);
  if (!lasso.on) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", "Unable to Init Lasso Scan Conversion");
    return ZE_REPORTED;
  }
  PixelRect extent;
  int rc = StartCoverage(lasso, WindowRecord(job.image), &extent);
  if (rc != ZE_OK) return rc;
  if (job.flags & ApplyWorkerBand) {
    if ((rc = SkipCoverageRows(job, extent)) != ZE_OK) return rc;
    job.rect.left = extent.left, job.rect.right = extent.right;
  } else {
    job.rect = extent;
  }
  job.coverage = extent;
  return RunApplier(job, job.command);
}

int ApplyTaskWorker(TaskRecord *t) {
  ApplyJob *job = (ApplyJob *)t->Data;
  t->Data = nullptr;
  if (!job) return ZE_OK;
  const bool band = job->flags & ApplyWorkerBand;
  int rc = ApplyJobRows(*job);
  if (!band) ReportFailure(*job, rc);
  MemFree(job);
  return rc == ZE_OK ? 0 : 1;
}

// The band master: splits the rows, starts a band on a phantom window for
// each but the last, applies the last itself, and waits for all.
int BandMasterWorker(TaskRecord *t) {
  ApplyJob *job = (ApplyJob *)t->Data;
  t->Data = nullptr;
  if (!job) return ZE_OK;
  ImageRecord *r = WindowRecord(job->image);
  int rc = ZE_OK;
  PixelRect whole = job->rect;
  {
    // The master renders the lasso once to learn its extent.
    if (job->lasso) {
      LassoRendering lasso(job->lasso);
      if (!lasso.on) {
        ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", "Unable to Init Lasso Scan Conversion");
        MemFree(job);
        return 1;
      }
      if ((rc = StartCoverage(lasso, r, &whole)) != ZE_OK) {
        MemFree(job);
        return 1;
      }
    }
  }
  if (job->command == CMD_EfxFilter && !FilterKernelReadable()) {
    MemFree(job);
    return 1;
  }
  if (((job->command >= CMD_EfxGlow && job->command <= CMD_EfxShadow) || job->command == CMD_EfxDisplace ||
       job->command == CMD_EfxMosaic) &&
      EffectInitOnce(job->image, job->command, whole.right - whole.left + 1) != ZE_OK) {
    MemFree(job);
    return 1;
  }
  UndoBeginEdit(job->image);
  std::vector<int> first, last;
  // No more threads than processors to run them: more would only take turns;
  // and no more than the image memory's one lock keeps busy: every row read,
  // captured and written passes it, and past four threads they only queued
  // there (twice the processor time for no gain in a queue's batch), each
  // with its own memory besides. Each thread's share comes in a few bands,
  // taken in turn, so that a thread the system runs less often (others' work
  // on the machine) holds up only a small band at the end; bands stay tall
  // enough that their neighbour rows cost little.
  const int threads = std::min(ProcessorsToUse(), kMostBandThreads);
  const int rows = whole.bottom - whole.top + 1;
  const int n = SplitBands(whole.top, whole.bottom,
                           std::max(threads, std::min(threads * kBandsPerThread, rows / kLeastBandRows)), first, last);
  char caption[128];
  if (job->command == CMD_ApplyColor)
    CopyText(caption, sizeof caption, "Applying Color,");
  else
    GetApplyCaption(job->command, ThreadOptions().currentFilter ? ThreadOptions().currentFilter->words[FP_COMMAND] : 0,
                    caption, sizeof caption);
  StatusPrintf(job->image, "%s (%d threads), %s", caption, std::min(n, threads), kEscText);
  StatusProgress(job->image, whole.bottom - whole.top + 1);
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
  const int saveMode = r->MaskMode, savePlace = r->MaskPlace;
  // The secondary bands' records, handed to the band workers.
  std::vector<TaskRecord *> records;
  for (int i = 0; i + 1 < n; i++) {
    ApplyJob *bj = (ApplyJob *)MemCalloc(1, sizeof(ApplyJob));
    TaskRecord *bt = bj ? (TaskRecord *)MemCalloc(1, sizeof(TaskRecord)) : nullptr;
    if (!bt) {
      ReportAssert();
      MemFree(bj);
      break;
    }
    *bj = *job;
    bj->rect.top = first[(size_t)i], bj->rect.bottom = last[(size_t)i];
    bj->coverage = whole;
    bj->flags = job->flags | ApplyWorkerBand;
    bt->Worker = ApplyTaskWorker;
    bt->Image = r;  // the worker runs it on its phantom, whose mutex it waits for, never the image's
    bt->CommandId = job->command;
    bt->Data = bj;
    records.push_back(bt);
  }
  BandRun *run = records.empty() ? nullptr : StartBandTasks(records.data(), (int)records.size(), threads - 1);
  if (!run) {
    for (TaskRecord *bt : records) MemFree(bt->Data), MemFree(bt);
    records.clear();
  }
  // The master covers the rows from the first band no worker took on.
  const int masterFirst = first.empty() ? whole.top : first[records.size()];
  ApplyJob mine = *job;
  mine.rect.top = masterFirst, mine.rect.bottom = whole.bottom;
  mine.coverage = whole;
  mine.flags = job->flags | ApplyWorkerBand;
  rc = ApplyJobRows(mine);
  // Then the bands no worker has begun yet.
  while (rc == ZE_OK) {
    TaskRecord *bt = TakeBandTask(run);
    if (!bt) break;
    ApplyJob *bj = (ApplyJob *)bt->Data;
    rc = ApplyJobRows(*bj);
    MemFree(bj);
    MemFree(bt);
  }
  bool escaped = rc == ZE_CANCELLED;
  if (rc != ZE_OK) StopBandTasks(run);
  // Esc pressed after the master's own band still stops the others: the
  // master goes on polling while it waits for them.
  EscapePoll escape;
  while (!WaitBandTasks(run, 20)) {
    if (!escaped && escape()) {
      escaped = true;
      if (rc == ZE_OK) rc = ZE_CANCELLED;
      StopBandTasks(run);
    }
  }
  if (EndBandTasks(run) != 0 && rc == ZE_OK) rc = ZE_REPORTED;
  if (escaped) RollBackRows(job->image, &whole, whole.bottom);
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  StatusProgress(job->image, 0);
  StatusPrintf(job->image, "%s", "");
  r->MaskMode = saveMode, r->MaskPlace = savePlace;
  ReportFailure(*job, rc);
  MemFree(job);
  return rc == ZE_OK ? 0 : 1;
}

void ApplyDone(TaskRecord *t) {
  PlayWarningSound();
  // A duplicate pastes what it copied at the duplicate offset.
  const bool dupe = t->Result == 0 && (t->CommandId == CMD_EditDupe || t->CommandId == CMD_EditCopyInternal);
  if (dupe && IsWindow(t->Window)) DoCommand(t->Window, WM_COMMAND, CMD_EditPasteAtOffset, 0);
  if (IsWindow(t->Window)) {
    ImageRecord *r = WindowRecord(t->Window);
    if (r && t->Mode == kApplyFillOverlay) ResetFillOverlay(r);
    if (r && r->Pane) {
      if (t->Mode == 1)
        ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjRemoveAllLassos, 0);
      else if (LassoToolInUse() || InDrawMode(r))
        ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjOverlayShown, 0);
    }
  }
  MemFree(t->Data);
  MemFree(t);
}

// Starts the task of a job: banded as the rule says.
int StartApplyTask(HWND window, ApplyJob *job, intptr_t kind) {
  ImageRecord *r = WindowRecord(window);
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  if (!t) {
    MemFree(job);
    ReportError(ZE_NOMEM, ImageName(window));
    return ZE_REPORTED;
  }
  const bool undoOn = UndoCapturing(r);
  int rule = BandingRule(job->command, g_ProcessorsInSystem, 0, undoOn);
  if (rule == BAND_NEEDSUNDO)
    ErrorBox(window, nullptr, MB_OK | MB_ICONINFORMATION, "%s",
             "Undo Must be Enabled for Multi-Processor Support.\nProcedure Will be Applied Using 1 Processor Only.");
  t->Worker = rule == BAND_YES ? BandMasterWorker : ApplyTaskWorker;
  t->Window = window;
  t->Image = r;
  t->CommandId = job->command;
  t->Data = job;
  t->Mode = kind;
  t->Finish = ApplyDone;
  // A duplicate's paste follows at once in the queue's own thread, before its
  // next line; so does an apply's removal of its lassos, which, posted, came
  // at whatever later line the frame's thread got to it.
  if (QueuePlaying() && (job->command == CMD_EditDupe || job->command == CMD_EditCopyInternal || kind == 1))
    t->Flags |= TF_FINISHINLINE;
  bool inline_ = QueuePlaying();
  UniqueHandle h(StartTask(window, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (!h && !inline_) {
    MemFree(t->Data);
    MemFree(t);
    ReportError(ZE_SYSTEM, ImageName(window));
    return ZE_REPORTED;
  }
  return ZE_OK;
}

int ResolveCommand(int command) {
  if (command == CMD_ApplyEfx) return ThreadOptions().words[OB_EFFECT];
  return command;
}

}  // namespace

int NextLassoCoverageRow(uint8_t *coverage, int width, ImageRecord *lassoRecord) {
  if (t_ring.k == 0) {
    Locked<CritSec> lock(g_optionsLock);
    return ObjMaskRow(coverage, lassoRecord);
  }
  {
    // Only the renderer is shared; the softness ring is the thread's own.
    Locked<CritSec> lock(g_optionsLock);
    if (!ObjMaskRow(t_ring.rows[(size_t)t_ring.write].data(), lassoRecord)) return 0;
  }
  BoxAverageRow(t_ring, coverage, width);
  return 1;
}

int UndoReadPreviousRows(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags, bool previous) {
  return UndoReadRowsBack(window, dest, x0, x1, y, flags, previous ? 1 : 0);
}

int StartLassoApply(HWND window, int command, intptr_t) {
  ImageRecord *r = WindowRecord(window);
  if (!window || !r) return ZE_REPORTED;
  ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjOverlayHidden, 0);
  ApplyJob *job = (ApplyJob *)MemCalloc(1, sizeof(ApplyJob));
  if (!job) {
    ReportError(ZE_NOMEM, ImageName(window));
    return ZE_REPORTED;
  }
  job->image = window;
  job->lasso = r;
  job->flags = CoverageLasso;
  job->command = ResolveCommand(command);
  return StartApplyTask(window, job, 1);
}

int StartLassoApplyRect(HWND window, const PixelRect *rect, uint32_t flags, int command, intptr_t) {
  ImageRecord *r = WindowRecord(window);
  if (!window || !r || !rect) return ZE_REPORTED;
  ApplyJob *job = (ApplyJob *)MemCalloc(1, sizeof(ApplyJob));
  if (!job) {
    ReportError(ZE_NOMEM, ImageName(window));
    return ZE_REPORTED;
  }
  job->image = window;
  job->rect = *rect;
  job->coverage = *rect;
  job->flags = flags & 3;
  job->command = ResolveCommand(command);
  return StartApplyTask(window, job, job->flags == CoverageFill ? kApplyFillOverlay : 8);
}

void GetApplyCaption(int command, int filterCommand, char *text, size_t size) {
  static const char *const kEffects[] = {"Glow",        "Emboss", "Shadow",    nullptr,      "Image Ctrl",
                                         "Remap",       "Hi-Con", "Posterize", "Monochrome", "Pixellate",
                                         "Pointillize", "Mosaic", "Displace",  "Motion Blur"};
  static const char *const kFilters[] = {"Blur",  "Sharpen", "Unsharp", "Explode", "Smear",
                                         "Edges", "Oil",     "Relief",  "Custom"};
  if (command == CMD_EfxFilter && filterCommand >= FILTER_FIRST && filterCommand <= FILTER_LAST)
    FormatText(text, size, "%s %s%s", "Applying", kFilters[filterCommand - FILTER_FIRST], " Filter");
  else if (command >= CMD_EfxGlow && command <= CMD_EfxMotion && kEffects[command - CMD_EfxGlow])
    FormatText(text, size, "%s %s %s", "Applying", kEffects[command - CMD_EfxGlow], "Effect");
  else if (command == CMD_ApplyRamps)
    FormatText(text, size, "%s %s", "Applying", "Ramps");
  else if (command == 6395)
    CopyText(text, size, "Applying Softness");
}

bool ConfirmFullImage(HWND pane, const char *question) {
  if (!(g_WarningFlags & 2) || QueuePlaying()) return true;
  return ErrorBox(pane, nullptr, MB_OKCANCEL | MB_ICONQUESTION, "%s", question) == IDOK;
}

int CmdEditApply(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ImageRecord *r = c.record;
  OptionBlock &o = ThreadOptions();
  const int mode = o.words[OB_APPLYMODE] ? o.words[OB_APPLYMODE] : CMD_ApplyColor;
  const PixelRect whole = {0, 0, r->Width - 1, r->Height - 1};
  const int filter = o.currentFilter ? o.currentFilter->words[FP_COMMAND] : 0;
  const bool plugin = mode == CMD_ApplyEfx && o.words[OB_EFFECT] == CMD_EfxFilter && filter >= 6900 && filter <= 7000;
  switch (c.command) {
    case CMD_EditApplyTool:
      if (o.words[OB_SUBMODE] == SUBMODE_PASTEFRAME) return ApplyPasteFrame(c);
      if (o.words[OB_SUBMODE] == SUBMODE_WARP) return ApplyWarpTool(c);
      // The fill tools apply through their overlay.
      if (o.words[OB_TOOL] == CMD_ToolsFills || o.words[OB_TOOL] == CMD_ToolsMagic) {
        FillToolMouse(c.pane, WM_COMMAND, CMD_EditApplyTool, 0);
        break;
      }
      if (plugin) return CommandNotAvailable(filter);
      StartLassoApply(c.pane, mode, 0);
      break;
    case CMD_EditApplyFull: {
      const char *q = mode == CMD_ApplyColor   ? "Apply Color to Full Image?"
                      : mode == CMD_ApplyRamps ? "Apply Ramp to Full Image?"
                                               : "Apply Effect to Full Image?";
      if (!ConfirmFullImage(c.pane, q)) {
        // Refused, the command is recorded all the same: played back, a
        // queue asks no question.
        if (LassoToolInUse()) ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjOverlayShown, 0);
        break;
      }
      if (plugin) return RunPlugin(c.pane, filter, 0, nullptr, nullptr), 0;
      StartLassoApplyRect(c.pane, &whole, CoverageWhole, mode, 0);
      break;
    }
    case CMD_EditApplyUndo: StartLassoApply(c.pane, CMD_EditApplyUndo, 0); break;
    case CMD_EditApplyUndoFull:
      if (LassoToolInUse()) ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjOverlayHidden, 0);
      StartLassoApplyRect(c.pane, &whole, CoverageWhole, CMD_EditApplyUndo, 0);
      break;
    default: return 0;
  }
  RecordCommand(c, c.command);
  return 0;
}
