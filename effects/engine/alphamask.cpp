// Alpha masks: the image's alpha bytes saved to and loaded from 8-bit mask
// files through the format driver table (load, merge, subtract, intersect),
// and inverted, wiped to the mask level or erased in place, each as a task.
#include "effects/effects.h"
#include "effects/engine/alphamask.h"
#include "effects/engine/lassoapply.h"
#include "paint/rowkernels.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/document.h"
#include "core/windows/imagewin.h"
#include "objects/objects.h"
#include "formats/files/drivers.h"
#include "formats/files/imagefile.h"
#include "formats/files/registry.h"
#include "formats/dialogs/saveopts.h"
#include "queue/language/qlang.h"
#include "panels/panels.h"
#include "platform/zaraz/zaraz.h"
#include "core/app/frame.h"
#include "core/commands/command.h"
#include "core/util/paths.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

int CombineMaskByte(int command, int m, int a) {
  switch (command) {
    case CMD_FileAlphaMerge:
      if (a == 0) return m;
      if (m == 255 || a == 255) return 255;
      if (m == 0) return a;
      return 255 - (((255 - m) * (255 - a) + 127) >> 8);
    case CMD_FileAlphaSubtract:
      if (m == 255) return 0;
      if (m == 0) return a;
      return (a * (255 - m) + 255) >> 8;
    case CMD_FileAlphaIntersect:
      if (m == 0) return 0;
      if (m == 255) return a;
      return (a * m + 255) >> 8;
    default: return m;  // load
  }
}

namespace {

// A mask file's task: the path and its format; freed by the finish routine.
struct MaskFileJob {
  char path[MAX_PATH];
  int format;
  int compress;  // a save: run-length or other compression where the format has it
};

// A record describing the mask file, freed with FreeMaskRecord.
struct MaskRecord {
  ImageRecord *r = nullptr;
  // A record naming the job's file and format; false (told) when none could be made.
  bool Make(const MaskFileJob &job) {
    r = NewImageRecord();
    if (!r) {
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", "Unable to Allocate Virtual Image Struct");
      return false;
    }
    CopyText(r->FilePath, sizeof r->FilePath, job.path);
    CopyText(r->FileName, sizeof r->FileName, PathFileName(job.path).c_str());
    r->FormatId = job.format;
    return true;
  }
  ~MaskRecord() {
    if (!r) return;
    FreeDriverState(r);
    MemFree(r);
  }
};

void ReportTaskError(int rc, const char *name) {
  if (rc != ZE_OK && rc != ZE_CANCELLED && rc != ZE_REPORTED) ReportError(rc, name);
}

int AlphaSaveWorker(TaskRecord *t) {
  const MaskFileJob *job = (const MaskFileJob *)t->Data;
  HWND window = t->Window;
  ImageRecord *img = WindowRecord(window);
  if (!job || !img) return ZE_REPORTED;
  const int idx = RegistryIndex(job->format);
  if (idx < 0) return ZE_REPORTED;
  MaskRecord mask;
  if (!mask.Make(*job)) return ZE_REPORTED;
  ImageRecord *m = mask.r;
  m->Width = img->Width, m->Height = img->Height;
  m->BitsPerPixel = 8, m->PixelBytes = 1;
  m->Resolution[0] = img->Resolution[0], m->Resolution[1] = img->Resolution[1];
  m->AspectX = img->AspectX, m->AspectY = img->AspectY;
  m->SavePair[0] = m->SavePair[1] = 100;
  uint32_t flags = IF_GREY | (img->ImageFlags & (IF_TOPFIRST | IF_RIGHTORIGIN)) | (job->compress ? IF_COMPRESSED : 0u);
  if (g_FileSaveOrgVert == 1) flags &= ~IF_TOPFIRST;
  if (g_FileSaveOrgVert == 2) flags |= IF_TOPFIRST;
  if (g_FileSaveOrgHorz == 1) flags &= ~IF_RIGHTORIGIN;
  if (g_FileSaveOrgHorz == 2) flags |= IF_RIGHTORIGIN;
  m->ImageFlags = flags;
  FileFormatRecord options = g_formatRegistry[idx];
  options.MaxBits = 8, options.Color = 0, options.Reserved[0] = options.Reserved[1] = 0;
  options.Quality = job->compress ? SO_COMPRESSED : 0;

  const FormatDriver &drv = GetFormatDriver(job->format);
  int rc = drv.createWrite(m->FilePath, m, 1, &options);
  if (rc != ZE_OK) {
    DeleteFileA(job->path);
    ReportError(rc, job->path);
    return ZE_REPORTED;
  }
  // The rows go in the order of the file the driver made: it settles the
  // origin the settings leave open, and the header it wrote says which.
  flags = m->ImageFlags;
  StatusPrintf(window, "Saving '%s' %s...", m->FileName, "(Alpha Mask)");
  const int pb = img->PixelBytes > 0 ? img->PixelBytes : 4, w = img->Width, h = img->Height;
  std::vector<uint8_t> pixels((size_t)w * pb);
  uint8_t *out = nullptr;
  rc = drv.beginWrite(m, &out);
  const unsigned readFlags = GR_NOUNDO | (g_SpillFileNoSwap ? (unsigned)GR_DIRECTSPILL : 0u);
  StatusProgress(window, h);
  EscapePoll escape;
  for (int i = 0; i < h && rc == ZE_OK; i++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    const int y = (flags & IF_TOPFIRST) ? h - 1 - i : i;
    if ((rc = GetImageRows(window, pixels.data(), 0, w - 1, y, readFlags)) != ZE_OK) break;
    if (flags & IF_RIGHTORIGIN) MirrorPixelRow(pixels.data(), pixels.data(), w, pb);
    if (!out) {
      rc = ZE_UNSUPPORTED;
      break;
    }
    TransferRowAlpha(out, pixels.data(), w, 0, pb);
    rc = drv.writeNextRow(m, &out);
    StatusProgress(window, -1);
  }
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  if (rc == ZE_OK) {
    rc = drv.finishWrite(m);
  } else {
    drv.close(m);
  }
  if (rc != ZE_OK) {
    DeleteFileA(job->path);  // no partly written mask file stays
    ReportTaskError(rc, job->path);
    return ZE_REPORTED;
  }
  return ZE_OK;
}

int AlphaLoadWorker(TaskRecord *t) {
  const MaskFileJob *job = (const MaskFileJob *)t->Data;
  HWND window = t->Window;
  ImageRecord *img = WindowRecord(window);
  if (!job || !img) return ZE_REPORTED;
  const int command = (int)t->CommandId;
  MaskRecord mask;
  if (!mask.Make(*job)) return ZE_REPORTED;
  ImageRecord *m = mask.r;
  const FormatDriver &drv = GetFormatDriver(job->format);
  // One byte a pixel whatever the file holds: the driver turns colour into grey.
  int rc = drv.openRead(job->path, m, 1, OPEN_BUFFERED);
  if (rc == ZE_OK && m->PixelBytes != 1) rc = ZE_UNSUPPORTED;
  if (rc == ZE_OK) rc = drv.beginRead(m);
  if (rc != ZE_OK) {
    drv.close(m);
    ReportError(rc, job->path);
    return ZE_REPORTED;
  }
  StatusPrintf(window, "%s '%s' %s", "Loading...", job->path, "(Alpha Mask)");
  UndoBeginEdit(window);
  const int pb = img->PixelBytes > 0 ? img->PixelBytes : 4;
  const int fileW = m->Width, fileH = m->Height;
  const int w = std::min(fileW, img->Width), h = std::min(fileH, img->Height);
  const unsigned readFlags = g_SpillFileNoSwap ? (unsigned)GR_DIRECTSPILL : 0u;
  std::vector<uint8_t> pixels((size_t)w * pb), fileRow((size_t)fileW);
  StatusProgress(window, h);
  UpdateScreenCache(img, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
  EscapePoll escape;
  for (int i = 0; i < fileH && rc == ZE_OK; i++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    uint8_t *row = nullptr;
    if ((rc = drv.readNextRow(m, &row)) != ZE_OK) break;
    const int y = (m->ImageFlags & IF_TOPFIRST) ? fileH - 1 - i : i;
    if (y >= h || !row) continue;  // rows beyond the image: read past
    // The row as the file's width gives it; its right-to-left order undone.
    memcpy(fileRow.data(), row, (size_t)fileW);
    if (m->ImageFlags & IF_RIGHTORIGIN) MirrorPixelRow(fileRow.data(), fileRow.data(), fileW, 1);
    if ((rc = GetImageRows(window, pixels.data(), 0, w - 1, y, readFlags)) != ZE_OK) break;
    for (int x = 0; x < w; x++) {
      uint8_t &a = pixels[(size_t)x * pb + pb - 1];
      a = (uint8_t)CombineMaskByte(command, fileRow[(size_t)x], a);
    }
    if ((rc = PutImageRows(window, pixels.data(), 0, w - 1, y, 0)) != ZE_OK) break;
    StatusProgress(window, -1);
  }
  UpdateScreenCache(img, SCU_END, nullptr, 0);
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  drv.close(m);
  ReportTaskError(rc, img->FileName[0] ? img->FileName : nullptr);
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}

int MaskEditWorker(TaskRecord *t) {
  HWND window = t->Window;
  ImageRecord *img = WindowRecord(window);
  if (!img) return ZE_REPORTED;
  const int command = (int)t->CommandId;
  const int level = (int)t->CallerWord & 255;
  UndoBeginEdit(window);
  const char *caption = command == CMD_MaskInvert ? "Inverting Alpha,"
                        : command == CMD_MaskWipe ? "Wiping Alpha,"
                                                  : "Erasing Alpha,";
  StatusPrintf(window, "%s %s", caption, kEscText);
  const int pb = img->PixelBytes > 0 ? img->PixelBytes : 4, w = img->Width, h = img->Height;
  const unsigned readFlags = g_SpillFileNoSwap ? (unsigned)GR_DIRECTSPILL : 0u;
  const unsigned writeFlags = g_SpillFileNoSwap ? (unsigned)PR_DIRECTSPILL : 0u;
  std::vector<uint8_t> row((size_t)w * pb);
  int rc = ZE_OK;
  StatusProgress(window, h);
  UpdateScreenCache(img, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
  EscapePoll escape;
  for (int y = h - 1; y >= 0 && rc == ZE_OK; y--) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    if ((rc = GetImageRows(window, row.data(), 0, w - 1, y, readFlags)) != ZE_OK) break;
    for (int x = 0; x < w; x++) {
      uint8_t &a = row[(size_t)x * pb + pb - 1];
      a = (uint8_t)(command == CMD_MaskInvert ? 255 - a : command == CMD_MaskWipe ? level : 0);
    }
    rc = PutImageRows(window, row.data(), 0, w - 1, y, writeFlags);
    StatusProgress(window, -1);
  }
  UpdateScreenCache(img, SCU_END, nullptr, 0);
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  ReportTaskError(rc, img->FileName[0] ? img->FileName : nullptr);
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}

void MaskTaskDone(TaskRecord *t) {
  PlayWarningSound();
  if (t->CommandId != CMD_FileAlphaSave && IsWindow(t->Window) && LassoToolInUse()) {
    ImageRecord *r = WindowRecord(t->Window);
    if (r && r->Pane && !InDrawMode(r)) ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjOverlayShown, 0);
  }
  if (t->CommandId != CMD_FileAlphaSave && IsWindow(t->Window)) SyncAlphaMaskDialog(WindowRecord(t->Window));
  MemFree(t->Data);
  MemFree(t);
}

int StartMaskTask(HWND window, TaskWorkerProc worker, int command, void *data, intptr_t word) {
  ImageRecord *r = WindowRecord(window);
  if (!r) {
    MemFree(data);
    ReportError(ZE_NOMEM, nullptr);
    return ZE_REPORTED;
  }
  TaskRecord *t = NewTaskRecord(window, r, worker, MaskTaskDone, command, data, nullptr);
  if (!t) return ZE_REPORTED;
  t->CallerWord = word;
  return StartTaskRecord(t, nullptr);
}

// The mask file's path and format: asked for (unless a queue gives the name),
// the format by the dialog's type or the name's extension, and refused with
// the registry's message unless it can hold an alpha mask through a driver.
bool AskMaskFile(CommandCall &c, bool save, MaskFileJob *job) {
  int index = -1;
  OptionBlock &o = ThreadOptions();
  if (QueueSkipsDialog()) {
    // No dialog while a queue plays: a line without a name fails below.
    CopyText(job->path, sizeof job->path, o.fileName);
    // A format the queue line chose; none (negative) leaves it to the extension.
    if (o.saveType.format >= 0) index = RegistryIndex(o.saveType.format);
  } else if (!AskFileName(c.pane, save ? FDLG_SAVE : FDLG_OPENNOREADONLY, save ? "Save Alpha Mask" : "Load Alpha Mask",
                          nullptr, job->path, &index)) {
    return false;
  }
  const int id = CheckFileFormat(job->path, index, FF_ALPHAMASK);
  if (id < 0) return false;
  if (!FormatSupports(id, FF_OWNDRIVER)) return false;
  job->format = id;
  job->compress = save && o.saveType.compress > 0 ? 1 : 0;
  if (save && !QueueSkipsDialog()) {
    // The mask file's own options (8-bit grey, compression where the format
    // has it), offered from the last choice; Cancel writes nothing.
    const int at = RegistryIndex(id);
    if (at < 0) return false;
    FileFormatRecord so;
    {
      Locked<CritSec> lock(g_optionsLock);
      so = g_formatRegistry[at];
    }
    so.MaxBits = 8, so.Color = 0, so.Extra = nullptr;
    so.Quality = job->compress ? SO_COMPRESSED : 0;
    so.Flags |= SO_MASKFILE;
    if (ImageSaveOptions(WindowRecord(c.pane), &so) != 1) return false;
    job->compress = (so.Quality & SO_COMPRESSED) ? 1 : 0;
    o.saveType.compress = job->compress;
  }
  // What a recorded line names.
  CopyText(o.fileName, sizeof o.fileName, job->path);
  o.saveType.format = id;
  return true;
}

}  // namespace

int FileAlphaCmd(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  MaskFileJob *job = (MaskFileJob *)MemCalloc(1, sizeof(MaskFileJob));
  if (!job) {
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }
  const bool save = c.command == CMD_FileAlphaSave;
  if (!AskMaskFile(c, save, job)) {
    MemFree(job);
    return 0;
  }
  StartMaskTask(c.pane, save ? AlphaSaveWorker : AlphaLoadWorker, c.command, job, 0);
  RecordCommand(c, c.command);
  return 0;
}

// A mask file line starts as a Save As line does: no name, the format left to
// the extension, no compression.
int FileAlphaSaveQueueHook(HWND window, QueueContext *queue, int mode) { return QueueFileSave(window, queue, mode); }

int FileAlphaLoadQueueHook(HWND window, QueueContext *queue, int mode) {
  return FileAlphaSaveQueueHook(window, queue, mode);
}

int ImageAlphaMaskQueueHook(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (o && r && (mode == QH_TOKEN || mode == QH_INSERT)) {
    o->mask.state = r->MaskMode ? r->MaskMode : MASK_OFF;
    o->mask.place = r->MaskPlace ? r->MaskPlace : MASK_INSIDE;
    o->mask.shown = 0;
    o->mask.level = r->MaskLevel;
  }
  return QR_DISPATCH;
}

int MaskEditCmd(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  if (c.command == CMD_MaskShow) {
    InvalidateScreenCache(c.record);
    RedrawWindow(c.pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    return 0;
  }
  StartMaskTask(c.pane, MaskEditWorker, c.command, nullptr, c.record->MaskLevel);
  RecordCommand(c, c.command);
  return 0;
}

// ---- Alpha Mask Options

namespace {

struct MaskDialog {
  HWND pane;
  int32_t state, place, level;
  int32_t startState;  // what Cancel puts back after Show
  bool shown;
  bool acting;        // an action button's task runs
  int32_t keptLevel;  // the image's level while it does
};
HWND s_maskDialog;  // the open dialog (user-interface thread), for SyncAlphaMaskDialog

int StateOfButton(int id) { return id == IDC_MASK_BUILD ? MASK_BUILD : id == IDC_MASK_USE ? MASK_USE : MASK_OFF; }
int ButtonOfState(int state) {
  return state == MASK_BUILD ? IDC_MASK_BUILD : state == MASK_USE ? IDC_MASK_USE : IDC_MASK_OFF;
}

void ShowMaskState(HWND dlg, const MaskDialog &d) {
  CheckRadioButton(dlg, IDC_MASK_OFF, IDC_MASK_USE, ButtonOfState(d.state));
  CheckRadioButton(dlg, IDC_MASK_INSIDE, IDC_MASK_OUTSIDE,
                   d.place == MASK_OUTSIDE ? IDC_MASK_OUTSIDE : IDC_MASK_INSIDE);
  const bool build = d.state == MASK_BUILD;
  SetDlgItemTextA(dlg, IDC_MASK_INSIDE, build ? "&Add" : "&Inside");
  SetDlgItemTextA(dlg, IDC_MASK_OUTSIDE, build ? "&Remove" : "&Outside");
  EnableWindow(GetDlgItem(dlg, IDC_MASK_INSIDE), d.state != MASK_OFF);
  EnableWindow(GetDlgItem(dlg, IDC_MASK_OUTSIDE), d.state != MASK_OFF);
  EnableWindow(GetDlgItem(dlg, IDC_MASK_SHOW), !d.acting && !build && !d.shown);
}

// The action buttons, OK and Show are greyed while an action's task runs.
void EnableActions(HWND dlg, const MaskDialog &d) {
  for (int b : {(int)IDC_MASK_INVERT, (int)IDC_MASK_WIPE, (int)IDC_MASK_ERASE, (int)IDOK})
    EnableWindow(GetDlgItem(dlg, b), !d.acting);
  ShowMaskState(dlg, d);
}

void SetLevel(HWND dlg, int level, bool slider, bool text) {
  int32_t v = level;
  if (slider) SendDlgItemMessageA(dlg, IDC_MASK_LEVEL, NCM_SETVALUE, 4, (LPARAM)&v);
  if (text) SetDlgItemInt(dlg, IDC_MASK_LEVELTEXT, (UINT)level, FALSE);
}

INT_PTR CALLBACK AlphaMaskProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  MaskDialog *d = (MaskDialog *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (MaskDialog *)lParam;
      int32_t range[2] = {0, 255};
      SendDlgItemMessageA(dlg, IDC_MASK_LEVEL, NCM_WHOLE, 4, (LPARAM)range);
      SetLevel(dlg, d->level, true, true);
      ShowMaskState(dlg, *d);
      s_maskDialog = dlg;
      return TRUE;
    }
    case WM_DESTROY:
      // Closed while an action's task runs: the task took its level when it
      // started, so the image's own comes back now.
      if (d && d->acting) SyncAlphaMaskDialog(nullptr);
      s_maskDialog = nullptr;
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= IDC_MASK_OFF && id <= IDC_MASK_USE) {
        d->state = StateOfButton(id);
        ShowMaskState(dlg, *d);
        return TRUE;
      }
      if (id == IDC_MASK_INSIDE || id == IDC_MASK_OUTSIDE) {
        d->place = id;
        return TRUE;
      }
      if (id == IDC_MASK_LEVEL && HIWORD(wParam) == NCN_CHANGED) {
        const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, IDC_MASK_LEVEL, NCM_GETVALUE, 4, 0);
        d->level = v ? *v : d->level;
        SetLevel(dlg, d->level, false, true);
        return TRUE;
      }
      if (id == IDC_MASK_LEVELTEXT && HIWORD(wParam) == EN_CHANGE) {
        BOOL ok = FALSE;
        const UINT v = GetDlgItemInt(dlg, IDC_MASK_LEVELTEXT, &ok, FALSE);
        if (ok) d->level = (int32_t)std::min<UINT>(v, 255), SetLevel(dlg, d->level, true, false);
        return TRUE;
      }
      if (id == IDC_MASK_INVERT || id == IDC_MASK_WIPE || id == IDC_MASK_ERASE || id == IDC_MASK_SHOW) {
        ImageRecord *r = WindowRecord(d->pane);
        if (!r || ImageHeldByTask(r)) return TRUE;
        if (id == IDC_MASK_SHOW) {
          d->shown = true;
          d->state = MASK_BUILD;
          r->MaskMode = MASK_BUILD;
        }
        // Wipe writes the slider's level; the image's own comes back when
        // the task ends.
        d->acting = true;
        d->keptLevel = r->MaskLevel;
        r->MaskLevel = d->level;
        EnableActions(dlg, *d);
        DoCommand(d->pane, WM_COMMAND, (WPARAM)id, 0);
        if (id == IDC_MASK_SHOW) SyncAlphaMaskDialog(r);
        return TRUE;
      }
      if (id == IDOK) {
        if (d->acting) return TRUE;  // greyed: Enter does not end it either
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        ImageRecord *r = WindowRecord(d->pane);
        if (d->shown && r && !ImageHeldByTask(r)) r->MaskMode = d->startState;
        EndDialog(dlg, 2);
        return TRUE;
      }
      if (id == kHelpButton) {
        ShowHelpContext(IDD_ALPHAMASK);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

void SyncAlphaMaskDialog(ImageRecord *record) {
  HWND dlg = s_maskDialog;
  MaskDialog *d = dlg ? (MaskDialog *)GetWindowLongPtrA(dlg, DWLP_USER) : nullptr;
  if (!d || !d->acting) return;
  ImageRecord *r = WindowRecord(d->pane);
  if (record && record != r) return;  // another image's task
  if (r) r->MaskLevel = d->keptLevel;
  d->acting = false;
  EnableActions(dlg, *d);
}

int AlphaMaskDialogCmd(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ImageRecord *r = c.record;
  const int32_t mode = r->MaskMode ? r->MaskMode : MASK_OFF;
  MaskDialog d = {};
  d.pane = c.pane;
  d.state = d.startState = mode;
  d.place = r->MaskPlace ? r->MaskPlace : MASK_INSIDE;
  d.level = d.keptLevel = r->MaskLevel;
  OptionBlock &o = ThreadOptions();
  if (QueuePlaying()) {
    // The line's keywords, over the image's fields its hook put in first.
    d.state = o.mask.state ? o.mask.state : d.state;
    d.place = o.mask.place ? o.mask.place : d.place;
    d.level = std::clamp<int32_t>(o.mask.level, 0, 255);
  }
  if (!QueueSkipsDialog()) {
    Locked<CritSec> lock(g_dialogLock);
    if (RunDialogParam(g_instance, IDD_ALPHAMASK, c.pane, AlphaMaskProc, (LPARAM)&d) != 1) return 0;
  }
  ClearShowDialog();
  if (d.state != r->MaskMode) DoCommand(c.window, WM_COMMAND, (WPARAM)d.state, 0);
  r->MaskMode = d.state;
  r->MaskPlace = d.place;
  r->MaskLevel = d.level;
  o.mask = {d.state, d.place, d.shown ? 1 : 0, d.level};
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}
