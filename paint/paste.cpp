// Pasting: the paste request's defaults and scale completion, the paste
// task and the paste commands. The task reads the source a row at a time
// (the internal or the Windows clipboard, or a window's region), scales it
// through the resampling engine and lays each scaled row over the target
// through PutRowCalculated (mirrored, or from the bottom up, for negative
// scales); a turned or skewed paste goes through the rasteriser into strips
// of the target first.
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "paint/pastesize.h"
#include "paint/pastequad.h"
#include "objects/pasteframe.h"
#include "geometry/resample.h"
#include "paint/sysclip.h"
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
};

int ReadSourceRow(void *ctx, int y, const uint8_t **out) {
  SourceRows &s = *(SourceRows *)ctx;
  *out = s.row.data();
  if (y == s.held) return ZE_OK;
  uint8_t *d = s.row.data();
  int rc;
  if (s.kind == PASTE_FROM_WINDOW)
    rc = GetImageRows(s.window, d, s.left, s.left + s.width - 1, s.imageHeight - 1 - (s.top + y), s.flags);
  else if (s.kind == PASTE_FROM_FILE)
    rc = GetBitmapRows(s.window, s.bitmap, d, 0, s.width - 1, s.height - 1 - y);
  else if (s.kind == PASTE_FROM_SYSTEM)
    rc = ReadSystemClipboardRow(d, 0, s.width - 1, s.height - 1 - y);
  else
    rc = GetClipboardImageRows(s.clip, d, 0, s.width - 1, s.height - 1 - y, s.flags & GR_DIRECTSPILL);
  if (rc != ZE_OK) return rc;
  if (s.bytes != s.pixelBytes || s.fromModel != s.toModel)
    ConvertRowFormat(d, s.width, s.bytes, s.pixelBytes, s.fromModel, s.toModel);
  ApplyPasteAlphaMode(d, s.width, s.p->masking, s.pixelBytes, s.p->fillColor);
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
  if (!s.to->quiet) StatusProgress(s.to->window, -1);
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
};

int PutQuadRow(void *ctx, int t, const uint8_t *row) {
  QuadRows &s = *(QuadRows *)ctx;
  if (s.to->escape()) return ZE_CANCELLED;
  PasteQuadRow(s.quad, s.strip, t, row);
  if (!s.to->quiet) StatusProgress(s.to->window, -1);
  if (t == s.quad->h - 1) s.all = true;
  return t >= s.lastNeeded && t < s.quad->h - 1 ? 1 : ZE_OK;
}

// The rows of a strip a memory budget allows, halving the request until it
// is had; 0 when not even one row can be.
size_t StripRows(std::vector<uint8_t> &pixels, size_t rowBytes, size_t rows) {
  size_t want = std::min(rows, std::max<size_t>(1, ((size_t)64 << 20) / std::max<size_t>(rowBytes, 1)));
  for (; want > 0; want /= 2) {
    try {
      pixels.resize(want * rowBytes);
      return want;
    } catch (const std::bad_alloc &) {}
  }
  return 0;
}

int ComposeQuad(TargetRows &to, SourceRows &src, const PasteOptions &p, const int32_t corners[4][2], int tw, int th,
                const QuadBox &clip, int kind, const uint16_t *weights) {
  PasteQuad quad;
  int rc = PasteQuadInit(&quad, corners, tw, th, p.rotateQuality, to.pixelBytes, true, weights);
  if (rc == ZE_UNSUPPORTED) return ZE_OK;  // a flat quadrilateral covers nothing
  if (rc != ZE_OK) return rc;
  const int stripW = clip.right - clip.left + 1, height = clip.bottom - clip.top + 1;
  const size_t rowBytes = (size_t)stripW * (size_t)to.pixelBytes;
  std::vector<uint8_t> pixels;
  std::vector<int32_t> first, last;
  // Always in strips: a strip of one row per pass would read the whole
  // source once a row.
  const size_t perStrip = StripRows(pixels, rowBytes, (size_t)height);
  if (perStrip == 0) return ZE_NOMEM;
  first.resize(perStrip), last.resize(perStrip);
  const int strips = (int)((height + perStrip - 1) / perStrip);
  for (int k = 0, top = clip.top; k < strips && rc == ZE_OK; k++) {
    const int rows = std::min((int)perStrip, clip.bottom - top + 1);
    PasteStrip strip{{clip.left, top, clip.right, top + rows - 1}, pixels.data(), first.data(), last.data()};
    std::fill(first.begin(), first.end(), INT32_MAX), std::fill(last.begin(), last.end(), INT32_MIN);
    int j0 = 0, j1 = -1;
    PasteQuadRows(quad, strip.box, &j0, &j1);
    if (!to.quiet) {
      if (strips > 1)
        StatusPrintf(to.window, "Creating Strip %d of %d, %s", k + 1, strips, kEscText);
      else
        StatusPrintf(to.window, "%s %s", "Pasting Image,", kEscText);
      StatusProgress(to.window, th);
    }
    if (j1 >= j0) {
      PasteQuadBegin(&quad);
      src.held = -1;
      QuadRows q{&quad, &strip, j1, false, &to};
      rc = ResampleRows(kind, ResampleSize{src.width, src.height}, ResampleSize{tw, th}, to.pixelBytes, weights,
                        ResampleStream{ReadSourceRow, &src, PutQuadRow, &q});
      if (rc == ZE_OK && q.all) PasteQuadEnd(&quad, &strip);
    }
    if (rc == ZE_OK && strips > 1 && !to.quiet) {
      StatusPrintf(to.window, "Pasting Strip %d of %d (%d rows), %s", k + 1, strips, rows, kEscText);
      StatusProgress(to.window, rows);
    }
    for (int y = 0; y < rows && rc == ZE_OK; y++) {
      if (to.escape()) rc = ZE_CANCELLED;
      if (rc == ZE_OK && first[(size_t)y] <= last[(size_t)y])
        rc = to.put(pixels.data() + (size_t)y * rowBytes + (size_t)(first[(size_t)y] - clip.left) * to.pixelBytes,
                    first[(size_t)y], last[(size_t)y], top + y);
      if (strips > 1 && !to.quiet) StatusProgress(to.window, -1);
    }
    top += rows;
  }
  return rc;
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
    if (sr != r && sr->Mutex && IsMutexBusy(sr->Mutex)) {
      ErrorBox(window, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s", "Source Image is Busy");
      return ZE_REPORTED;
    }
    if (sr != r && sr->Mutex) WaitForSingleObject(sr->Mutex, INFINITE);
    sw = job->source.right - job->source.left + 1, sh = job->source.bottom - job->source.top + 1;
    sb = sr->PixelBytes > 0 ? sr->PixelBytes : 4;
  } else if (kind == PASTE_FROM_FILE) {
    if (!ReadImportBitmap(window, job->bitmap, 1)) return ZE_REPORTED;
    const BitmapEntry *e = FindBitmapEntry(job->bitmap);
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
    const double scales[2] = {p.scaleX ? p.scaleX : 100.0, p.scaleY ? p.scaleY : 100.0};
    const int32_t sources[2] = {sw, sh};
    PastePercentToSize(size, scales, sources, 3);
  }
  int angle = p.angle % 3600;
  if (angle < 0) angle += 3600;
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
  TargetRows to{window, r, pb, 0, 0, p.opacity, flags, (p.pasteFlags & PASTE_QUIET) != 0, {}};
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
    if (!(p.pasteFlags & PASTE_UNDOOPEN)) UndoBeginEdit(window);
    UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
    if (!general) {
      if (!to.quiet) {
        StatusPrintf(window, "%s %s", "Pasting Image,", kEscText);
        StatusProgress(window, clipped.bottom - clipped.top + 1);
      }
      int32_t noise[4];
      const bool direct =
          !(r->MaskMode && r->MaskMode != MASK_OFF) && !ImageNoiseAmounts(r, noise) && r->ColorModel != COLORMODEL_HLS;
      ScaledRows rows{&to,         b.left,         b.top,  tw,   th, clipped.left, clipped.right,
                      clipped.top, clipped.bottom, mirror, flip, {}, direct};
      try {
        rows.row.resize((size_t)tw * (size_t)pb);
      } catch (const std::bad_alloc &) {
        rc = ZE_NOMEM;
      }
      if (rc == ZE_OK)
        rc = ResampleRows(scaleKind, ResampleSize{sw, sh}, ResampleSize{tw, th}, pb, weights,
                          ResampleStream{ReadSourceRow, &src, PutScaledRow, &rows});
    } else {
      rc = ComposeQuad(to, src, p, corners, tw, th, clipped, scaleKind, weights);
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
    if (p.scaleX == 0.0) p.scaleX = 100.0;
    if (p.scaleY == 0.0) p.scaleY = 100.0;
    const double scales[2] = {p.scaleX, p.scaleY};
    int32_t sizes[2];
    const int32_t sources[2] = {p.sourceWidth, p.sourceHeight};
    PastePercentToSize(sizes, scales, sources, 3);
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
