// Pasting: the paste request's defaults and scale completion, the paste
// task and the paste commands. The task reads the source a row at a time
// (the internal or the Windows clipboard, or a window's region), scales it
// through the resampling engine and lays each scaled row over the target
// through PutRowCalculated (mirrored, or from the bottom up, for negative
// scales); a turned or skewed paste goes through the rasteriser into strips
// of the target first.
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "paint/paste/size.h"
#include "paint/paste/quad.h"
#include "objects/tools/pasteframe.h"
#include "geometry/resize/resample.h"
#include "paint/clipboard/system.h"
#include "effects/effects.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/memory/vimem.h"
#include "core/commands/notavailable.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/pixels.h"
#include "core/windows/imagewin.h"
#include "formats/files/imagefile.h"
#include "objects/objects.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

void InitPasteOptions(PasteOptions *p) {
  *p = PasteOptions();
  p->bytesPerPixel = 4;
  p->sourceKind = PASTE_FROM_CLIPBOARD;
  p->showFrame = 1;
  p->pasteMasking = p->masking = PASTEMASK_MATTE;
  p->bitmapMasking = PASTEMASK_NONE;
  p->calcMode = CALC_NORMAL;
  p->opacity = 255;
  p->scaleX = p->scaleY = 100.0;
  p->width = p->height = 300;
  p->scaleQuality = g_ScaleQuality;
  p->rotateQuality = g_RotateQuality;
  p->sourceWidth = p->sourceHeight = 300;
}

int PasteMacroHandler(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  (void)window;
  PasteOptions &p = o->paste;
  if (mode == QH_TOKEN) {
    p.pasteFlags |= PASTE_NOPASTE;
    p.width = p.height = 0;
    p.scaleX = p.scaleY = 0.0;
    p.page = 0;
    o->fileName[0] = 0;
    o->openFormat = -1;
  } else if ((mode == QH_PARSED || mode == QH_PARSEDINLINE) && p.sourceKind == PASTE_FROM_FILE && !o->fileName[0]) {
    CopyText(queue->errorText, sizeof queue->errorText, "FILENAME=");
    return QR_MISSING;
  } else if (mode == QH_FORMAT && p.sourceKind == PASTE_FROM_FILE && queue->param && queue->param->count) {
    // Only a paste from a file names one (FILENAME= and TYPE=).
    return FormatQueueValue(queue);
  }
  return QR_DISPATCH;
}

namespace {

// The compose flags of a masking and calculate mode.
uint32_t PasteComposeFlags(const PasteOptions &p) {
  uint32_t flags = p.masking == PASTEMASK_CLEAR || p.masking == PASTEMASK_ALPHA ? 0u
                   : p.masking == PASTEMASK_REPLACE                             ? (uint32_t)CF_REPLACE
                                                                                : (uint32_t)CF_STRAIGHT;
  CalcModeFlags(p.calcMode, &flags);
  return flags;
}

struct PasteJob {
  PasteOptions opts;
  int command;
  PasteSource source;  // a window's region (PASTE_FROM_WINDOW)
  int32_t bitmap;      // a file's bitmap (source kind 1), freed when the paste ends
};

// The source a row at a time, from its top, in the target's pixel size and
// with the masking's alpha; the row read last is kept.
struct SourceRows {
  int kind;
  ClipboardRecord *clip;
  HWND window;
  int32_t left, top;  // of a window's region, from the top
  int width, height, bytes, pixelBytes;
  int imageHeight;
  unsigned flags;
  const PasteOptions *p;
  std::vector<uint8_t> row;
  int held;
  int32_t bitmap;          // a file's (PASTE_FROM_FILE)
  int fromModel, toModel;  // ROWMODEL_*: a CMYK source or target is converted
  // Only these columns are read (last -1: to the row's end), each where the
  // whole row would have it.
  int readFirst = 0, readLast = -1;
};

int ReadSourceRow(void *ctx, int y, const uint8_t **out) {
  SourceRows &s = *(SourceRows *)ctx;
  *out = s.row.data();
  if (y == s.held) return ZE_OK;
  const int x0 = s.readFirst, x1 = s.readLast < 0 ? s.width - 1 : s.readLast, n = x1 - x0 + 1;
  // Converted in place from there, the pixels land where the whole row has them.
  uint8_t *d = s.row.data() + (size_t)x0 * (size_t)s.pixelBytes;
  int rc;
  if (s.kind == PASTE_FROM_WINDOW)
    rc = GetImageRows(s.window, d, s.left + x0, s.left + x1, s.imageHeight - 1 - (s.top + y), s.flags);
  else if (s.kind == PASTE_FROM_FILE)
    rc = GetBitmapRows(s.window, s.bitmap, d, x0, x1, s.height - 1 - y);
  else if (s.kind == PASTE_FROM_SYSTEM)
    rc = ReadSystemClipboardRow(d, x0, x1, s.height - 1 - y);
  else
    rc = GetClipboardImageRows(s.clip, d, x0, x1, s.height - 1 - y, s.flags & GR_DIRECTSPILL);
  if (rc != ZE_OK) return rc;
  if (s.bytes != s.pixelBytes || s.fromModel != s.toModel)
    ConvertRowFormat(d, n, s.bytes, s.pixelBytes, s.fromModel, s.toModel);
  ApplyPasteAlphaMode(d, n, s.p->masking, s.pixelBytes, s.p->fillColor);
  s.held = y;
  return ZE_OK;
}

// What every target row goes through.
struct TargetRows {
  HWND window;
  ImageRecord *r;
  int pixelBytes;
  unsigned readFlags, writeFlags;
  int opacity;
  uint32_t flags;
  bool quiet;
  EscapePoll escape;
  ProgressPacer *progress = nullptr;  // a band's own meter steps (none: quiet)
  int put(uint8_t *row, int first, int last, int y) {
    return PutRowCalculated(window, row, first, last, r->Height - 1 - y, readFlags, writeFlags, opacity, flags);
  }
};

// Pure scaling: scaled row t lands on target row top + t (from the bottom up
// when flipped), mirrored when asked, clipped to the image's columns.
struct ScaledRows {
  TargetRows *to;
  int left, top, width, height;
  int x0, x1, y0, y1;  // the clipped target
  bool mirror, flip;
  std::vector<uint8_t> row;
  // The target's compose leaves the source row as it is (no mask, noise or
  // HLS recombination writes into it): an unmirrored row goes on uncopied.
  bool direct;
};

int PutScaledRow(void *ctx, int t, const uint8_t *row) {
  ScaledRows &s = *(ScaledRows *)ctx;
  const int y = s.flip ? s.top + s.height - 1 - t : s.top + t;
  if (s.flip ? y < s.y0 : y > s.y1) return 1;  // past the image: nothing more to write
  if (y < s.y0 || y > s.y1) return ZE_OK;
  if (s.to->escape()) return ZE_CANCELLED;
  const int pb = s.to->pixelBytes;
  uint8_t *from = s.row.data();
  if (s.mirror)
    MirrorPixelRow(row, from, s.width, pb);
  else if (s.direct)
    from = const_cast<uint8_t *>(row);
  else
    memcpy(from, row, (size_t)s.width * (size_t)pb);
  const int rc = s.to->put(from + (size_t)(s.x0 - s.left) * (size_t)pb, s.x0, s.x1, y);
  if (s.to->progress) s.to->progress->Row();
  return rc;
}

// Turned or skewed: scaled rows go through the rasteriser into the strip;
// rows the strip does not need end the run.
struct QuadRows {
  PasteQuad *quad;
  PasteStrip *strip;
  int lastNeeded;
  bool all;  // every scaled row arrived
  TargetRows *to;
  // A paste that moves pixels: the scaled columns the strip takes, and the
  // block of rows (their columns alone) waiting to be laid as target columns.
  int first, last;
  uint8_t *block;
  size_t blockRows;
  int start, held;  // the block's first row and its count
};

int PutQuadRow(void *ctx, int t, const uint8_t *row) {
  QuadRows &s = *(QuadRows *)ctx;
  if (s.to->escape()) return ZE_CANCELLED;
  PasteQuadRow(s.quad, s.strip, t, row);
  if (t == s.quad->h - 1) s.all = true;
  return t >= s.lastNeeded && t < s.quad->h - 1 ? 1 : ZE_OK;
}

size_t MovedRowBytes(const QuadRows &s) { return (size_t)(s.last - s.first + 1) * (size_t)s.to->pixelBytes; }

void LayMovedBlock(QuadRows &s) {
  if (s.held > 0) PasteQuadMoveRows(*s.quad, s.strip, s.start, s.held, s.block, MovedRowBytes(s), s.first, s.last);
  s.held = 0;
}

// A scaled row of a paste that moves pixels: a target row is laid at once;
// target columns wait in the block until it is full.
int PutMovedRow(void *ctx, int t, const uint8_t *row) {
  QuadRows &s = *(QuadRows *)ctx;
  if (s.to->escape()) return ZE_CANCELLED;
  const uint8_t *from = row + (size_t)s.first * (size_t)s.to->pixelBytes;
  if (s.quad->vx == 0) {
    PasteQuadMoveRows(*s.quad, s.strip, t, 1, from, 0, s.first, s.last);
  } else {
    if (s.held > 0 && t != s.start + s.held) LayMovedBlock(s);
    if (s.held == 0) s.start = t;
    memcpy(s.block + (size_t)s.held * MovedRowBytes(s), from, MovedRowBytes(s));
    if ((size_t)++s.held == s.blockRows) LayMovedBlock(s);
  }
  return t >= s.lastNeeded && t < s.quad->h - 1 ? 1 : ZE_OK;
}

// The rows of a strip a memory budget allows (and slack bytes after them),
// halving the request until it is had; 0 when not even one row can be.
size_t StripRows(std::vector<uint8_t> &pixels, size_t rowBytes, size_t rows, size_t budget, size_t slack = 0) {
  size_t want = std::min(rows, std::max<size_t>(1, budget / std::max<size_t>(rowBytes, 1)));
  for (; want > 0; want /= 2) {
    try {
      pixels.resize(want * rowBytes + slack);
      return want;
    } catch (const std::bad_alloc &) {}
  }
  return 0;
}

// What one band of a turned or skewed paste needs: the rasteriser set up
// once (each band works on a copy of its own) and the scaled size.
struct QuadPlan {
  const PasteQuad *quad;
  int tw, th, kind;
  const uint16_t *weights;
  size_t budget;  // strip bytes a band may take
  bool captions;  // the strips' status texts (one band alone)
  bool moves;     // PasteQuadMovesPixels
};

// The box of the target in strips of its rows: the scaled rows each strip
// needs (from three before, which fill the rasteriser's ring) are made and
// laid into it, then its rows go to the image.
int ComposeQuadRows(TargetRows &to, SourceRows &src, const QuadPlan &plan, const QuadBox &clip) {
  PasteQuad quad = *plan.quad;
  // Scaled rows placed 60 at a time (without room for them, one by one).
  if (!plan.moves) PasteQuadGroup(&quad, 60);
  int top = clip.top;
  const int bottom = clip.bottom;
  const int stripW = clip.right - clip.left + 1, height = clip.bottom - clip.top + 1;
  const size_t rowBytes = (size_t)stripW * (size_t)to.pixelBytes;
  std::vector<uint8_t> pixels;
  std::vector<int32_t> first, last;
  const size_t perStrip = StripRows(pixels, rowBytes, (size_t)height, plan.budget);
  if (perStrip == 0) return ZE_NOMEM;
  try {
    first.resize(perStrip), last.resize(perStrip);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  const int strips = (int)((height + perStrip - 1) / perStrip);
  // One to one, a scaled row is its source row as read.
  const bool oneToOne = plan.tw == src.width && plan.th == src.height;
  std::vector<uint8_t> block;
  int rc = ZE_OK;
  for (int k = 0; k < strips && rc == ZE_OK; k++) {
    const int rows = std::min((int)perStrip, bottom - top + 1);
    PasteStrip strip{{clip.left, top, clip.right, top + rows - 1}, pixels.data(), first.data(), last.data()};
    std::fill(first.begin(), first.end(), INT32_MAX), std::fill(last.begin(), last.end(), INT32_MIN);
    int j0 = 0, j1 = -1;
    PasteQuadRows(quad, strip.box, &j0, &j1);
    if (plan.captions) {
      if (strips > 1)
        StatusPrintf(to.window, "Creating Strip %d of %d, %s", k + 1, strips, kEscText);
      else
        StatusPrintf(to.window, "%s %s", "Pasting Image,", kEscText);
      StatusProgress(to.window, plan.th);
    }
    QuadRows q{&quad, &strip, j1, false, &to, 0, -1, nullptr, 0, 0, 0};
    if (plan.moves && j1 >= j0) {
      // Only the columns the strip takes are laid, and (one to one) read.
      PasteQuadColumns(quad, strip.box, &q.first, &q.last);
      if (q.first > q.last) j1 = j0 - 1;
      if (oneToOne) src.readFirst = q.first, src.readLast = q.last;
      if (quad.vx != 0 && q.first <= q.last) {
        // Blocks of many rows make long runs in each target row. The
        // block's last pixel is read four bytes at a time too.
        q.blockRows = StripRows(block, MovedRowBytes(q), 256, SIZE_MAX, 4);
        if (q.blockRows == 0) rc = ZE_NOMEM;
        q.block = block.data();
      }
    }
    if (j1 >= j0 && rc == ZE_OK) {
      PasteQuadBegin(&quad);
      src.held = -1;
      const int from = std::max(0, j0 - 3), end = std::min(j1 + 1, plan.th);
      if (from < end)
        rc = ResampleRowRange(
            plan.kind, ResampleSize{src.width, src.height}, ResampleSize{plan.tw, plan.th}, to.pixelBytes, plan.weights,
            ResampleStream{ReadSourceRow, &src, plan.moves ? PutMovedRow : PutQuadRow, &q}, from, end);
      if (plan.captions) StatusProgress(to.window, -(end - from));
      if (rc == ZE_OK && plan.moves)
        LayMovedBlock(q);
      else if (rc == ZE_OK && q.all)
        PasteQuadEnd(&quad, &strip);
      else if (rc == ZE_OK)
        PasteQuadFlush(&quad, &strip);
    }
    src.readFirst = 0, src.readLast = -1, src.held = -1;
    if (rc == ZE_OK && strips > 1 && plan.captions) {
      StatusPrintf(to.window, "Pasting Strip %d of %d (%d rows), %s", k + 1, strips, rows, kEscText);
      StatusProgress(to.window, rows);
    }
    for (int y = 0; y < rows && rc == ZE_OK; y++) {
      if (to.escape()) rc = ZE_CANCELLED;
      if (rc == ZE_OK && first[(size_t)y] <= last[(size_t)y])
        rc = to.put(pixels.data() + (size_t)y * rowBytes + (size_t)(first[(size_t)y] - clip.left) * to.pixelBytes,
                    first[(size_t)y], last[(size_t)y], top + y);
      if (to.progress && (strips > 1 || !plan.captions)) to.progress->Row();
    }
    if (to.progress) to.progress->Flush();  // before the next strip's meter
    top += rows;
  }
  return rc;
}

// A band's own reader and rows of the source, so that bands read it at once.
int CopyBandSource(const SourceRows &src, SourceRows &own) {
  own = src;
  own.held = -1;
  try {
    own.row.assign(src.row.size(), 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  return ZE_OK;
}

// What a band holds while it runs: reads of the source window's file
// through handles of its own (when fileSource), its own copy of the target
// with an Esc probe and meter steps of its own, the target's and the source
// window's records for its rows, and (when shared is given) its own reader
// and rows of the source. Asking a window for its record takes a lock every
// thread shares, several times a row, and bands ask at once.
struct BandScope {
  OwnFileReads reads;
  TargetRows target;
  ProgressPacer pace;
  RowRecordScope sourceRecord, targetRecord;
  SourceRows own;
  int rc = ZE_OK;  // ZE_NOMEM when the band's own rows could not be had
  BandScope(const TargetRows &to, HWND sourceWindow, ImageRecord *sr, ImageRecord *fileSource, const SourceRows *shared)
      : reads(fileSource),
        target(to),
        pace(to.window, !to.quiet),
        sourceRecord(sr && sr != to.r ? sourceWindow : nullptr, sr),
        targetRecord(to.window, to.r) {
    target.escape = EscapePoll();
    target.progress = to.quiet ? nullptr : &pace;
    if (shared) rc = CopyBandSource(*shared, own);
  }
  BandScope(const BandScope &) = delete;
  BandScope &operator=(const BandScope &) = delete;
};

// ---- Bands: a source read at any row pastes over the processors, each
// band with readers and rows of its own, on the band workers of the
// multi-processor applies and this thread.

struct BandSlot {
  const std::function<int(int)> *work;
  std::vector<int> *results;
  int index;
};

int PasteBandWorker(TaskRecord *t) {
  BandSlot *slot = (BandSlot *)t->Data;
  t->Data = nullptr;
  if (!slot) return 0;
  const int rc = (*slot->work)(slot->index);
  (*slot->results)[(size_t)slot->index] = rc;
  MemFree(slot);
  return rc == ZE_OK ? 0 : 1;
}

// work(0) .. work(n - 1), the first on this thread; the first failure.
int RunPasteBands(ImageRecord *r, int n, const std::function<int(int)> &work) {
  std::vector<int> results((size_t)n, ZE_OK);
  std::vector<TaskRecord *> records;
  for (int i = 1; i < n; i++) {
    BandSlot *slot = (BandSlot *)MemCalloc(1, sizeof(BandSlot));
    TaskRecord *bt = slot ? (TaskRecord *)MemCalloc(1, sizeof(TaskRecord)) : nullptr;
    if (!bt) {
      MemFree(slot);
      break;
    }
    *slot = BandSlot{&work, &results, i};
    bt->Worker = PasteBandWorker;
    bt->Image = r;
    bt->CommandId = CMD_EditPasteInternal;
    bt->Data = slot;
    records.push_back(bt);
  }
  BandRun *run = records.empty() ? nullptr : StartBandTasks(records.data(), (int)records.size());
  std::vector<bool> mine((size_t)n, false);
  if (!run) {
    for (TaskRecord *bt : records) MemFree(bt->Data), MemFree(bt);
    std::fill(mine.begin(), mine.end(), true);
  } else {
    mine[0] = true;
    // Bands the workers left (too few of them) are taken in turn below.
    for (size_t i = records.size() + 1; i < (size_t)n; i++) mine[i] = true;
  }
  int rc = ZE_OK;
  for (int i = 0; i < n && rc == ZE_OK; i++)
    if (mine[(size_t)i]) rc = results[(size_t)i] = work(i);
  while (run && rc == ZE_OK) {
    TaskRecord *bt = TakeBandTask(run);
    if (!bt) break;
    const int index = ((BandSlot *)bt->Data)->index;
    PasteBandWorker(bt);
    MemFree(bt);
    rc = results[(size_t)index];
  }
  if (run) {
    if (rc != ZE_OK) StopBandTasks(run);
    EscapePoll escape;
    bool stopped = rc != ZE_OK;
    while (!WaitBandTasks(run, 20))
      if (!stopped && escape()) stopped = true, rc = ZE_CANCELLED, StopBandTasks(run);
    EndBandTasks(run);
  }
  for (int v : results)
    if (rc == ZE_OK && v != ZE_OK) rc = v;
  return rc;
}

// The bands a paste of `rows` target rows runs in: one for a source read
// in order only (or when asked), else the processors the program may use,
// none shorter than a few rows.
int PasteBandCount(int kind, bool oneBand, int rows) {
  if (kind == PASTE_FROM_SYSTEM || oneBand) return 1;
  return std::max(1, std::min(ProcessorsToUse(), rows / 16));
}

int PasteTask(TaskRecord *t) {
  PasteJob *job = (PasteJob *)t->Data;
  HWND window = t->Window;
  ImageRecord *r = WindowRecord(window);
  ClipboardRecord *clip = &g_clipboard;
  if (!job || !r) return ZE_OK;
  PasteOptions &p = job->opts;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  p.bytesPerPixel = pb;
  // The Windows clipboard's picture is held by this thread for the whole
  // paste; the internal one under its mutex; a window's image under its own;
  // a file's bitmap is read here, in the paste's own thread.
  const int kind = p.sourceKind;
  int sw = 0, sh = 0, sb = 4;
  HWND sourceWindow = nullptr;
  ImageRecord *sr = nullptr;
  if (kind == PASTE_FROM_WINDOW) {
    sourceWindow = job->source.window;
    sr = WindowRecord(sourceWindow);
    if (!sr) return ZE_OK;
    // A source busy with another task would wait for it unseen: say so.
    if (sr != r && sr->Mutex && IsMutexHeld(sr->Mutex)) {
      ErrorBox(window, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s", "Source Image is Busy");
      return ZE_REPORTED;
    }
    if (sr != r && sr->Mutex) WaitForSingleObject(sr->Mutex, INFINITE);
    sw = job->source.right - job->source.left + 1, sh = job->source.bottom - job->source.top + 1;
    sb = sr->PixelBytes > 0 ? sr->PixelBytes : 4;
  } else if (kind == PASTE_FROM_FILE) {
    // A metafile is drawn for the size it lands at: the target size stays
    // what its own size and the scales make it.
    BitmapEntry *e = FindBitmapEntry(job->bitmap);
    if (e && (e->flags & BITMAP_METAFILE)) {
      int32_t target[2] = {std::abs(p.width), std::abs(p.height)};
      if (target[0] < 1 || target[1] < 1) {
        PasteSizeAtScales(target, p.scaleX, p.scaleY, e->naturalWidth, e->naturalHeight);
      }
      p.width = target[0], p.height = target[1];
      PrepareImportSource(e, target);
    }
    if (!ReadImportBitmap(window, job->bitmap, 1)) return ZE_REPORTED;
    e = FindBitmapEntry(job->bitmap);
    sw = e->rows.Width, sh = e->rows.Height;
    sourceWindow = window;
  } else if (kind == PASTE_FROM_SYSTEM) {
    if (ReadSystemClipboardImage(clip, &sw, &sh) != ZE_OK) return ZE_REPORTED;
  } else {
    WaitClipboardMutex(clip, 1);
    if (!clip->store) {
      ReleaseClipboardMutex(clip);
      return ZE_OK;
    }
    sw = clip->rows.Width, sh = clip->rows.Height, sb = clip->pixelBytes;
  }
  auto release = [&] {
    if (kind == PASTE_FROM_WINDOW) {
      if (sr != r && sr->Mutex) ReleaseMutex(sr->Mutex);
    } else if (kind == PASTE_FROM_SYSTEM) {
      ReleaseSystemClipboard(nullptr);
    } else if (kind != PASTE_FROM_FILE) {
      ReleaseClipboardMutex(clip);
    }
  };
  if (sw < 1 || sh < 1) {
    release();
    return ZE_OK;
  }
  // Where the scaled source lands: a size given, else the scales'.
  int32_t size[2] = {std::abs(p.width), std::abs(p.height)};
  if (size[0] < 1 || size[1] < 1) {
    PasteSizeAtScales(size, p.scaleX, p.scaleY, sw, sh);
  }
  const int angle = PasteAngle(p.angle);
  const bool general = angle != 0 || p.skew != 0;
  const bool rightAngle = p.skew == 0 && angle % 900 == 0;
  const bool mirror = p.scaleX < 0, flip = p.scaleY < 0;
  int32_t corners[4][2];
  if (p.pasteFlags & PASTE_CORNERSGIVEN)
    memcpy(corners, p.corners, sizeof corners);
  else
    PasteCorners(size[0], size[1], angle, p.skew, p.locationX, p.locationY, corners);
  if (general && mirror) std::swap(corners[0], corners[3]), std::swap(corners[1], corners[2]);
  if (general && flip) std::swap(corners[0], corners[1]), std::swap(corners[3], corners[2]);
  memcpy(p.corners, corners, sizeof corners);
  int32_t tw = size[0], th = size[1];
  if (general) PasteTargetSize(&tw, &th, corners);
  const QuadBox b = QuadBounds(corners);
  if (b.left > r->Width - 1 || b.right < 0 || b.top > r->Height - 1 || b.bottom < 0) {
    release();
    if (job->command)
      ErrorBox(window, "Compose Error", MB_OK | MB_ICONEXCLAMATION, "%s", GetResString(IDS_ERR_PASTEOUTSIDE));
    return ZE_REPORTED;
  }
  const QuadBox clipped{std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, r->Width - 1),
                        std::min(b.bottom, r->Height - 1)};
  const uint32_t flags = PasteComposeFlags(p);
  p.composeFlags = flags;
  // The undo step keeps the rows the paste changes (rows it leaves as they
  // were cost nothing there).
  TargetRows to{window, r, pb, 0, 0, p.opacity, flags | CF_KEEPCHANGED, (p.pasteFlags & PASTE_QUIET) != 0, {}};
  ApplyIoFlags(&to.readFlags, &to.writeFlags);
  if (p.pasteFlags & PASTE_READFLAGS) to.readFlags |= GR_NOUNDO;
  SourceRows src{kind,
                 clip,
                 sourceWindow,
                 job->source.left,
                 job->source.top,
                 sw,
                 sh,
                 sb,
                 pb,
                 sr ? sr->Height : 0,
                 to.readFlags,
                 &p,
                 {},
                 -1,
                 job->bitmap,
                 kind == PASTE_FROM_WINDOW                                                ? ImageRowModel(sr)
                 : kind == PASTE_FROM_CLIPBOARD && ((clip->flags & CLIP_CMYK) || sb == 5) ? (int)ROWMODEL_CMYK
                                                                                          : (int)ROWMODEL_RGB,
                 ImageRowModel(r)};
  int rc = ZE_OK;
  try {
    src.row.resize((size_t)sw * (size_t)std::max(sb, pb) + 8);
  } catch (const std::bad_alloc &) {
    rc = ZE_NOMEM;
  }
  // Quality: 1 nearest, 2 linear, 3 cubic (its weights from the sharpness
  // setting); right angles turn at most bilinearly, which is exact there.
  const int scaleKind = p.scaleQuality < 1 ? 1 : p.scaleQuality > 3 ? 3 : p.scaleQuality;
  if (rightAngle && p.rotateQuality > 2) p.rotateQuality = 2;
  const uint16_t *weights = ResampleWeights(g_VizadEvadFactor);
  if (rc == ZE_OK) {
    // A paste that keeps no undo copies (a resize into its new window) opens
    // no step either: an Undo of it would undo nothing.
    if (!(p.pasteFlags & (PASTE_UNDOOPEN | PASTE_READFLAGS))) UndoBeginEdit(window);
    // One row saved whatever the paste changes, so that the paste is a step
    // of its own to undo even where it changed nothing.
    if (!(to.readFlags & GR_NOUNDO))
      rc = GetImageRows(window, nullptr, clipped.left, clipped.left, r->Height - 1 - clipped.top, to.readFlags);
    UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
    const bool sameImage = kind == PASTE_FROM_WINDOW && sr == r;
    // Whether bands can read another window's file through handles of their own.
    const bool fileReads = kind == PASTE_FROM_WINDOW && !sameImage && OwnFileReads(sr).active();
    // A window's rows not yet read from its file are read by its file's
    // reader one at a time, so bands that read them many times over (the
    // strips of a turned paste) would queue there: when the window's picture
    // fits in memory, one pass reads them in order first, and the bands find
    // them there.
    auto readAhead = [&](const SourceRows &from) -> int {
      if (kind != PASTE_FROM_WINDOW || (int64_t)sw * sh * sb > GetVIMemoryBudget() / 2) return ZE_OK;
      EscapePoll escape;
      int rc = ZE_OK;
      for (int y = 0; y < sh && rc == ZE_OK; y++) {
        rc = GetImageRows(from.window, nullptr, from.left, from.left, from.imageHeight - 1 - (from.top + y),
                          from.flags | GR_NOUNDO);
        if (rc == ZE_OK && escape()) rc = ZE_CANCELLED;
      }
      return rc;
    };
    if (rc != ZE_OK) {
    } else if (!general) {
      // The scaled rows that land inside the image, split into bands.
      const int t0 = std::max(0, flip ? b.top + th - 1 - clipped.bottom : clipped.top - b.top);
      const int t1 = std::min(th - 1, flip ? b.top + th - 1 - clipped.top : clipped.bottom - b.top);
      // One to one the rows go straight through: copying is all the work,
      // and bands would only take turns at the image memory.
      const bool copying = tw == sw && th == sh;
      const int bands = PasteBandCount(kind, sameImage || copying, t1 - t0 + 1);
      if (!to.quiet) {
        if (bands > 1)
          StatusPrintf(window, "Pasting Image (%d threads), %s", bands, kEscText);
        else
          StatusPrintf(window, "%s %s", "Pasting Image,", kEscText);
        StatusProgress(window, clipped.bottom - clipped.top + 1);
      }
      // Each source row is read about once here: rows another window's file
      // still holds come straight from it, in every band at once (the file
      // is read outside the image memory's lock), and are not loaded into
      // that window's memory only to be read once.
      if (kind == PASTE_FROM_WINDOW && !sameImage) src.flags |= GR_DIRECTFILE;
      int32_t noise[4];
      const bool direct =
          !(r->MaskMode && r->MaskMode != MASK_OFF) && !ImageNoiseAmounts(r, noise) && r->ColorModel != COLORMODEL_HLS;
      auto band = [&](int i) -> int {
        BandScope scope(to, sourceWindow, sr, fileReads ? sr : nullptr, bands > 1 ? &src : nullptr);
        ScaledRows rows{&scope.target, b.left,         b.top,  tw,   th, clipped.left, clipped.right,
                        clipped.top,   clipped.bottom, mirror, flip, {}, direct};
        int rc = scope.rc;
        try {
          rows.row.resize((size_t)tw * (size_t)pb);
        } catch (const std::bad_alloc &) {
          rc = ZE_NOMEM;
        }
        const int n = t1 - t0 + 1;
        if (rc == ZE_OK)
          rc = ResampleRowRange(scaleKind, ResampleSize{sw, sh}, ResampleSize{tw, th}, pb, weights,
                                ResampleStream{ReadSourceRow, bands > 1 ? &scope.own : &src, PutScaledRow, &rows},
                                t0 + (int)((int64_t)n * i / bands), t0 + (int)((int64_t)n * (i + 1) / bands));
        return rc;
      };
      if (t0 <= t1 && rc == ZE_OK) rc = bands > 1 ? RunPasteBands(r, bands, band) : band(0);
    } else {
      PasteQuad quad;
      rc = PasteQuadInit(&quad, corners, tw, th, p.rotateQuality, pb, true, weights);
      if (rc == ZE_UNSUPPORTED) {
        rc = ZE_OK;  // a flat quadrilateral covers nothing
      } else if (rc == ZE_OK) {
        // Bands of the target: tiles of `across` columns by `down` rows,
        // each in strips (without strips, one strip the height of the
        // tile, as far as memory allows). A tile needs the scaled rows its
        // height and its width reach (down the target by vy a row, across
        // by vx a column), and each strip of it reads them once more: the
        // tiles are cut so that all of them together read the fewest (a
        // quarter turn, columns; no turn, rows).
        const int width = clipped.right - clipped.left + 1, height = clipped.bottom - clipped.top + 1;
        const double vx = std::fabs((double)quad.vx), vy = std::fabs((double)quad.vy);
        const bool moves = PasteQuadMovesPixels(quad), partial = moves && tw == sw && th == sh;
        const int n = PasteBandCount(kind, sameImage, std::max(width, height));
        int down = 1, across = 1;
        double least = -1;
        for (int d = 1; d <= n; d++) {
          const int a = n / d;
          if (d * a != n || height / d < 16 || width / a < 16) continue;
          // Rows of a paste that moves pixels one to one are read only as
          // far as a tile takes them, so tiles read their own area whatever
          // their shape: whole target rows then write the fewest pieces.
          const double reads = partial ? a : a * vy * height + d * vx * width;
          if (least < 0 || reads < least) least = reads, down = d, across = a;
        }
        std::vector<QuadBox> tiles;
        try {
          tiles = down * across > 1 ? PasteQuadTiles(quad, clipped, down, across) : std::vector<QuadBox>{clipped};
        } catch (const std::bad_alloc &) {
          rc = ZE_NOMEM;
        }
        const int bands = std::max(1, (int)tiles.size());
        // Rows of the window's file read through a handle of the band's own
        // come straight from it, however often (not loaded into the
        // window's memory); else, with several bands, they are read into
        // memory first.
        if (rc == ZE_OK && fileReads)
          src.flags |= GR_DIRECTFILE;
        else if (rc == ZE_OK && bands > 1)
          rc = readAhead(src);
        const int64_t room =
            std::min<int64_t>((int64_t)64 << 20, std::max<int64_t>(GetVIMemoryBudget() / 2 / bands, 1));
        const size_t budget = g_RotateInStrips ? (size_t)room : SIZE_MAX / 2;
        const QuadPlan plan{&quad, tw, th, scaleKind, weights, budget, bands == 1 && !to.quiet, moves};
        if (!to.quiet && bands > 1) {
          StatusPrintf(window, "Pasting Image (%d threads), %s", bands, kEscText);
          StatusProgress(window, height * across);  // a row a tile
        }
        auto band = [&](int i) -> int {
          BandScope scope(to, sourceWindow, sr, fileReads ? sr : nullptr, bands > 1 ? &src : nullptr);
          if (scope.rc != ZE_OK) return scope.rc;
          return ComposeQuadRows(scope.target, bands > 1 ? scope.own : src, plan, tiles[(size_t)i]);
        };
        if (rc == ZE_OK) rc = bands > 1 ? RunPasteBands(r, bands, band) : band(0);
      }
    }
    UpdateScreenCache(r, SCU_END, nullptr, 0);
    if (!to.quiet) {
      StatusProgress(window, 0);
      StatusPrintf(window, "%s", "");
    }
  }
  release();
  if (rc == ZE_OK) return ZE_OK;
  ReportError(rc, rc == ZE_CANCELLED ? nullptr : "Unable to Paste Image");
  return ZE_REPORTED;
}

int PasteTaskWorker(TaskRecord *t) { return PasteTask(t) == ZE_OK ? 0 : 1; }

void PasteTaskDone(TaskRecord *t) {
  const PasteJob *job = (PasteJob *)t->Data;
  FreeBitmapHandle(job->bitmap);
  if (!(job->opts.pasteFlags & PASTE_QUIET)) PlayWarningSound();
  UpdateClipboardCommands(t->Window);
  MemFree(t->Data);
  MemFree(t);
}

}  // namespace

int PasteImageFrom(HWND window, const PasteOptions *opts, const PasteSource *source, int command, int32_t bitmap) {
  ImageRecord *r = WindowRecord(window);
  // The bitmap is the paste's from here: freed on every path that starts no task.
  auto refuse = [&] {
    FreeBitmapHandle(bitmap);
    return ZE_REPORTED;
  };
  if (!r || !opts) return refuse();
  PasteJob *job = (PasteJob *)MemCalloc(1, sizeof(PasteJob));
  TaskRecord *t = job ? (TaskRecord *)MemCalloc(1, sizeof(TaskRecord)) : nullptr;
  if (!t) {
    MemFree(job);
    ReportError(ZE_NOMEM, r->FileName);
    return refuse();
  }
  job->opts = *opts;
  job->command = command;
  if (source) job->source = *source;
  job->bitmap = bitmap;
  t->Worker = PasteTaskWorker;
  t->Window = window;
  t->Image = r;
  t->CommandId = command;
  t->Data = job;
  t->Finish = PasteTaskDone;
  const int rc = StartTaskRecord(t, r->FileName);
  if (rc != ZE_OK) FreeBitmapHandle(bitmap);
  return rc;
}

int PasteImage(HWND window, const PasteOptions *opts, int command, int32_t bitmap) {
  return PasteImageFrom(window, opts, nullptr, command, bitmap);
}

namespace {

// The floating paste: the pane it floats over and the picture file it holds
// (0: none) until it is applied or dropped.
struct FloatingPaste {
  HWND pane;
  int32_t bitmap;
  int32_t tool;  // the tool before the frame took the pick tool
} s_floating;

// The frame's placement into the request: place, scales, angle, skew and
// the size the scales give.
void PasteFromFrame(PasteOptions &p) {
  const PasteFrame &f = p.frame;
  p.locationX = f.x, p.locationY = f.y;
  p.scaleX = f.scaleX, p.scaleY = f.scaleY;
  p.angle = f.angle, p.skew = f.skew;
  int32_t size[2];
  PasteFrameSize(&f, size);
  p.width = size[0], p.height = size[1];
  memcpy(p.corners, f.corners, sizeof p.corners);
}

// The frame ends either way: no preview, no status text, the paste mode
// left and the lasso tool the paste took over back.
void EndFloating(CommandCall &c, ImageRecord *r) {
  OptionBlock &o = ThreadOptions();
  o.paste.frame.flags = 0;
  if (r) ObjFrameUpdate(nullptr, r);
  ApplyProxyPaste();
  if (s_floating.pane && IsWindow(s_floating.pane)) StatusPrintf(s_floating.pane, "%s", "");
  // The lasso tool; before any was chosen, the tool the frame took over.
  const int tool = o.words[OB_LASSOTOOL] ? o.words[OB_LASSOTOOL] : s_floating.tool;
  s_floating = {};
  o.words[OB_SUBMODE] = 0;
  if (tool) DoCommand(c.pane, WM_COMMAND, tool, 0);
  NotifyImageChanged(c.window);
}

}  // namespace

// Paste from the internal clipboard (6104, 6120, 6122 at the duplicate
// offset, 6141), the Windows clipboard (6123, or a queue line's
// SOURCE=SYSTEM) or an image file (6121, or SOURCE=FILE): the request takes
// the source's size; a queue line gives the place, else the clipboard's own
// place in its source (moved by the duplicate offsets for 6122; the top-left
// corner for the Windows clipboard and a file, or a file's own offsets).
int CmdPaste(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ClipboardRecord *clip = &g_clipboard;
  OptionBlock &o = ThreadOptions();
  PasteOptions &p = o.paste;
  // A paste while the frame floats opens the options of that paste again.
  if (o.words[OB_SUBMODE] == SUBMODE_PASTEFRAME) c.command = CMD_EditPasteFrame;
  const bool again = c.command == CMD_EditPasteFrame;
  ImageRecord *floatingOver = again && s_floating.pane ? WindowRecord(s_floating.pane) : nullptr;
  if (again && (!floatingOver || !ObjFrameUpdate(&p.frame, floatingOver))) return 0;
  const bool system =
      again ? p.sourceKind == PASTE_FROM_SYSTEM
            : c.command == CMD_EditPasteSystem || (QueueSkipsDialog() && p.sourceKind == PASTE_FROM_SYSTEM);
  const bool file = again ? p.sourceKind == PASTE_FROM_FILE
                          : c.command == CMD_EditPasteFile || (QueueSkipsDialog() && p.sourceKind == PASTE_FROM_FILE);
  int sw = 0, sh = 0, fileX = 0, fileY = 0;
  int32_t bitmap = 0;
  if (again) {
    // The same source; the frame's placement is what the options show.
    c.pane = s_floating.pane, c.record = floatingOver;
    sw = p.sourceWidth, sh = p.sourceHeight;
    PasteFromFrame(p);
  } else if (file) {
    // Only its size and offsets here: the paste task reads its rows.
    const BitmapEntry *e = nullptr;
    if ((bitmap = OpenPasteFile(c, &e)) <= 0) return 0;
    sw = e->image->Width, sh = e->image->Height;
    fileX = e->image->Offset[0], fileY = e->image->Offset[1];
  } else if (system) {
    // Only its size here: the paste task holds the picture in its own thread.
    if (ReadSystemClipboardImage(clip, &sw, &sh) != ZE_OK) return 0;
    ReleaseSystemClipboard(nullptr);
  } else {
    if (!ClipboardHoldsImage()) return 0;
    sw = clip->rows.Width, sh = clip->rows.Height;
  }
  p.sourceKind = file ? PASTE_FROM_FILE : system ? PASTE_FROM_SYSTEM : PASTE_FROM_CLIPBOARD;
  // A queue line's MASK= is the masking in force; else the paste's own.
  if (!QueueSkipsDialog()) p.masking = file ? p.bitmapMasking : p.pasteMasking;
  p.sourceWidth = sw, p.sourceHeight = sh;
  if (QueueSkipsDialog() && c.command != CMD_EditPasteAtOffset && !again) {
    PasteNormalizeScale(&p);
  } else if (again) {
    if (PasteOptionsDialog(c.pane, &p) != 1) return 0;
  } else {
    // At the clipboard's own place, or where registration puts it, else in
    // the middle of what the window shows when that place lies outside it;
    // a duplicate one to one at its offset, anything else as "Paste
    // Options" leaves it.
    p.locationX = system || file ? 0 : clip->originX;
    p.locationY = system || file ? 0 : c.record->Height - (clip->originY + sh);
    if (c.command == CMD_EditPasteAtOffset) {
      p.scaleX = p.scaleY = 100.0, p.angle = p.skew = 0;
      p.locationX += g_DupeHorzOffset, p.locationY += g_DupeVertOffset;
    }
    p.scaleX = PasteScale(p.scaleX), p.scaleY = PasteScale(p.scaleY);
    int32_t sizes[2];
    PasteSizeAtScales(sizes, p.scaleX, p.scaleY, p.sourceWidth, p.sourceHeight);
    p.width = sizes[0], p.height = sizes[1];
    if (c.command != CMD_EditPasteAtOffset && !PastePunchLocation(c.pane, &p)) CenterPasteFrame(c.pane, &p, 0);
    if (c.command != CMD_EditPasteAtOffset && PasteOptionsDialog(c.pane, &p) != 1) {
      FreeBitmapHandle(bitmap);
      return 0;
    }
    // A file's own offsets place it when asked (its origin counts up from the bottom).
    if (file && (p.pasteFlags & PASTE_FILEOFFSETS) && (fileX || fileY))
      p.locationX = fileX, p.locationY = c.record->Height - (fileY + sh);
  }
  // Clear masking's key is the canvas colour of the options in force.
  static_assert(sizeof p.fillColor == sizeof o.canvas, "the fill colour is a colour swatch");
  memcpy(p.fillColor, &o.canvas, sizeof p.fillColor);
  if (LassoToolInUse()) ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjOverlayHidden, 0);
  if (again) bitmap = s_floating.bitmap;
  if ((p.showFrame || c.command == CMD_EditPasteAtOffset) && !QueueSkipsDialog()) {
    // The paste floats in the pick tool's frame until Apply Tool or Cancel.
    PasteFrame &f = p.frame;
    f = {};
    f.x = p.locationX, f.y = p.locationY;
    f.scaleX = p.scaleX, f.scaleY = p.scaleY;
    f.angle = p.angle, f.skew = p.skew;
    f.width = sw, f.height = sh;
    f.masking = p.masking;
    // A file's preview shows its own picture, so its rows are read now; the
    // paste then takes them as they are.
    if (bitmap > 0 && !ReadImportBitmap(c.pane, bitmap, 1)) {
      s_floating = {};
      if (again) EndFloating(c, nullptr);
      return 0;
    }
    f.bitmap = bitmap > 0 ? bitmap : 0;
    if (!ObjPasteFrameBegin(&f, c.record)) {
      FreeBitmapHandle(bitmap);
      s_floating = {};
      if (again) EndFloating(c, nullptr);
      ReportError(ZE_NOMEM, c.record->FileName);
      return 0;
    }
    s_floating = {c.pane, bitmap, again ? s_floating.tool : o.words[OB_TOOL]};
    o.words[OB_SUBMODE] = SUBMODE_PASTEFRAME;
    DoCommand(c.pane, WM_COMMAND, CMD_ToolsPick, 0);
    NotifyImageChanged(c.window);
    return 0;
  }
  if (again) {
    // The options no longer ask for the frame: pasted where it was.
    s_floating = {};
    EndFloating(c, c.record);
  }
  if (PasteImage(c.pane, &p, CMD_EditPasteInternal, bitmap) == ZE_OK) RecordCommand(c, CMD_EditPasteInternal);
  return 0;
}

int RegisterFloatingPaste(HWND pane) {
  OptionBlock &o = ThreadOptions();
  ImageRecord *r = WindowRecord(pane);
  if (!r || !pane || s_floating.pane != pane || o.words[OB_SUBMODE] != SUBMODE_PASTEFRAME) return 0;
  // The frame as the user left it (moved, scaled, turned), placed anew.
  PasteOptions p = o.paste;
  if (!ObjFrameUpdate(&p.frame, r)) return 0;
  PasteFromFrame(p);
  if (!PastePunchLocation(pane, &p)) return 0;
  PasteFrame f = p.frame;
  f.x = p.locationX, f.y = p.locationY;
  if (!ObjPasteFrameBegin(&f, r)) return 0;
  o.paste.frame = f;
  return 1;
}

int ApplyPasteFrame(CommandCall &c) {
  OptionBlock &o = ThreadOptions();
  PasteOptions &p = o.paste;
  ImageRecord *r = s_floating.pane ? WindowRecord(s_floating.pane) : nullptr;
  if (!r || !ObjFrameUpdate(&p.frame, r)) {
    EndFloating(c, r);
    return 0;
  }
  const int32_t bitmap = s_floating.bitmap;
  const HWND pane = s_floating.pane;
  s_floating.bitmap = 0;
  PasteFromFrame(p);
  EndFloating(c, r);
  c.pane = pane, c.record = r;
  if (PasteImage(pane, &p, CMD_EditPasteInternal, bitmap) == ZE_OK) RecordCommand(c, CMD_EditPasteInternal);
  return 0;
}

int CancelPasteFrame(CommandCall &c) {
  // The Windows clipboard is not held while the paste floats: only its
  // task opens it.
  ImageRecord *r = s_floating.pane ? WindowRecord(s_floating.pane) : nullptr;
  FreeBitmapHandle(s_floating.bitmap);
  s_floating.bitmap = 0;
  EndFloating(c, r);
  return 0;
}
