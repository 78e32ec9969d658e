// Pasting the internal clipboard one to one: the paste request's defaults
// and scale completion, the paste task that lays each clipboard row over the
// target through PutRowCalculated (mirrored or flipped for scales of -100),
// and the paste commands. Other sizes, angles and skews are not built yet.
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "paint/pastesize.h"
#include "paint/sysclip.h"
#include "effects/effects.h"
#include "core/app/app.h"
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

// One to one only: a scale of exactly 100 or -100 on each axis, no angle or skew.
bool OneToOne(const PasteOptions &p) {
  return std::fabs(p.scaleX) == 100.0 && std::fabs(p.scaleY) == 100.0 && p.angle % 3600 == 0 && p.skew == 0;
}

struct PasteJob {
  PasteOptions opts;
  int command;
  int32_t bitmap;  // a file's bitmap (source kind 1), freed when the paste ends
};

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
  // paste; the internal one under its mutex.
  const bool system = p.sourceKind == PASTE_FROM_SYSTEM;
  const bool file = p.sourceKind == PASTE_FROM_FILE;
  int sw = 0, sh = 0, sb = 4;
  if (file) {
    // The file is read here, in the paste's own thread.
    if (!ReadImportBitmap(window, job->bitmap, 1)) return ZE_REPORTED;
    const BitmapEntry *e = FindBitmapEntry(job->bitmap);
    sw = e->rows.Width, sh = e->rows.Height;
  } else if (system) {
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
    if (system)
      ReleaseSystemClipboard(nullptr);
    else if (!file)
      ReleaseClipboardMutex(clip);
  };
  // Where the source lands, y down from the top edge; then in image rows.
  const int left = p.locationX, top = p.locationY, right = left + sw - 1, bottom = top + sh - 1;
  if (left > r->Width - 1 || right < 0 || top > r->Height - 1 || bottom < 0) {
    release();
    if (job->command)
      ErrorBox(window, "Compose Error", MB_OK | MB_ICONEXCLAMATION, "%s", GetResString(IDS_ERR_PASTEOUTSIDE));
    return ZE_REPORTED;
  }
  const int cx0 = left < 0 ? 0 : left, cx1 = right > r->Width - 1 ? r->Width - 1 : right;
  const int cy0 = top < 0 ? 0 : top, cy1 = bottom > r->Height - 1 ? r->Height - 1 : bottom;
  const bool mirror = p.scaleX < 0, flip = p.scaleY < 0;
  const uint32_t flags = PasteComposeFlags(p);
  p.composeFlags = flags;
  std::vector<uint8_t> row;
  try {
    row.resize((size_t)sw * (size_t)(sb > pb ? sb : pb) + 8);
  } catch (const std::bad_alloc &) {
    release();
    ReportError(ZE_NOMEM, "Unable to Paste Image");
    return ZE_REPORTED;
  }
  unsigned readFlags, writeFlags;
  ApplyIoFlags(&readFlags, &writeFlags);
  if (p.pasteFlags & PASTE_READFLAGS) readFlags |= GR_NOUNDO;
  const bool quiet = (p.pasteFlags & PASTE_QUIET) != 0;
  if (!(p.pasteFlags & PASTE_UNDOOPEN)) UndoBeginEdit(window);
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
  if (!quiet) {
    StatusPrintf(window, "%s %s", "Pasting Image,", kEscText);
    StatusProgress(window, cy1 - cy0 + 1);
  }
  const size_t offset = (size_t)(cx0 - left) * (size_t)pb;
  int rc = ZE_OK;
  EscapePoll escape;
  for (int yd = cy0; yd <= cy1 && rc == ZE_OK; yd++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    // Source row s counted from the source's top; the clipboard counts from its bottom.
    const int s = flip ? bottom - yd : yd - top;
    rc = file     ? GetBitmapRows(window, job->bitmap, row.data(), 0, sw - 1, sh - 1 - s)
         : system ? ReadSystemClipboardRow(row.data(), 0, sw - 1, sh - 1 - s)
                  : GetClipboardImageRows(clip, row.data(), 0, sw - 1, sh - 1 - s, readFlags & GR_DIRECTSPILL);
    if (rc != ZE_OK) break;
    if (sb != pb) ConvertPixelRow(row.data(), sw, sb, pb);
    ApplyPasteAlphaMode(row.data(), sw, p.masking, pb, p.fillColor);
    if (mirror) MirrorPixelRow(row.data(), row.data(), sw, pb);
    rc = PutRowCalculated(window, row.data() + offset, cx0, cx1, r->Height - 1 - yd, readFlags, writeFlags, p.opacity,
                          flags);
    if (!quiet) StatusProgress(window, -1);
  }
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  if (!quiet) {
    StatusProgress(window, 0);
    StatusPrintf(window, "%s", "");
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

int PasteImage(HWND window, const PasteOptions *opts, int command, int32_t bitmap) {
  ImageRecord *r = WindowRecord(window);
  // The bitmap is the paste's from here: freed on every path that starts no task.
  auto refuse = [&] {
    FreeBitmapHandle(bitmap);
    return ZE_REPORTED;
  };
  if (!r || !opts) return refuse();
  if (!OneToOne(*opts)) {
    ErrorBox(window, nullptr, MB_OK | MB_ICONINFORMATION, "%s",
             "Pasting at another size, angle or skew is not available yet.");
    return refuse();
  }
  PasteJob *job = (PasteJob *)MemCalloc(1, sizeof(PasteJob));
  TaskRecord *t = job ? (TaskRecord *)MemCalloc(1, sizeof(TaskRecord)) : nullptr;
  if (!t) {
    MemFree(job);
    ReportError(ZE_NOMEM, r->FileName);
    return refuse();
  }
  job->opts = *opts;
  job->command = command;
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
  const bool system = c.command == CMD_EditPasteSystem || (QueueSkipsDialog() && p.sourceKind == PASTE_FROM_SYSTEM);
  const bool file = c.command == CMD_EditPasteFile || (QueueSkipsDialog() && p.sourceKind == PASTE_FROM_FILE);
  int sw = 0, sh = 0, fileX = 0, fileY = 0;
  int32_t bitmap = 0;
  if (file) {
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
  if (QueueSkipsDialog() && c.command != CMD_EditPasteAtOffset) {
    PasteNormalizeScale(&p);
  } else {
    // At the clipboard's own place (until the paste frame exists); a
    // duplicate one to one at its offset, anything else as "Paste Options"
    // leaves it.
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
    if (c.command != CMD_EditPasteAtOffset && PasteOptionsDialog(c.pane, &p) != 1) {
      FreeBitmapHandle(bitmap);
      return 0;
    }
    // A file's own offsets place it when asked (its origin counts up from the bottom).
    if (file && (p.pasteFlags & PASTE_FILEOFFSETS) && (fileX || fileY))
      p.locationX = fileX, p.locationY = c.record->Height - (fileY + sh);
  }
  if (PasteImage(c.pane, &p, CMD_EditPasteInternal, bitmap) == ZE_OK) RecordCommand(c, CMD_EditPasteInternal);
  return 0;
}
