// Opening a metafile as a new image: the Open Metafile dialog (16100) with
// the target size and its aspect rule, the new window and the read task that
// renders the metafile in one strip, or at four times the size in strips of
// bounded memory averaged 4 x 4 (anti-alias), then its finish routine.
#include "formats/metafiles/metafile.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/memory/vimem.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/util/paths.h"
#include "core/util/pixels.h"
#include "core/windows/imagewin.h"
#include "core/tasks/tasks.h"
#include "panels/panels.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Opens a metafile as a new image in three stages. OpenMetafileFile loads it, lets the dialog
// change a copy of the options, makes the window and starts a task that carries both the options
// and the metafile handle. ReadMetafileTask renders on its own thread, writes the rows into the
// image and frees the options and the metafile. FinishMetafileLoad then completes the window and
// frees the task record. Rendering uses a surface kept per thread, so the worker releases it
// itself.
int32_t SpinValue(HWND dlg, int id) {
  const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, id, NCM_GETVALUE, 4, 0);
  return v ? *v : 0;
}

void SetSpin(HWND dlg, int id, int32_t value) { SendDlgItemMessageA(dlg, id, NCM_SETVALUE, 4, (LPARAM)&value); }

void InitSpin(HWND dlg, int id, int32_t lo, int32_t hi, int32_t value) {
  const int32_t range[2] = {lo, hi};
  SendDlgItemMessageA(dlg, id, NCM_WHOLE, 0, (LPARAM)range);
  SetSpin(dlg, id, value);
}

// Edits the options as the user types. The pointer is kept in the dialog's user data and is null
// until WM_INITDIALOG stores it, hence the tests of o.
INT_PTR CALLBACK OpenMetafileProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  static RECT s_rect;
  MetafileOptions *o = (MetafileOptions *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      o = (MetafileOptions *)lParam;
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      InitSpin(dlg, IDC_WMF_WIDTH, 1, g_MaxImageWidth, o->width);
      InitSpin(dlg, IDC_WMF_HEIGHT, 1, g_MaxImageWidth, o->height);
      // The setting's own range: one range for the field and the file.
      InitSpin(dlg, IDC_WMF_ASPECT, kMetafileAspectMin, kMetafileAspectMax, o->aspect);
      CheckDlgButton(dlg, IDC_WMF_ANTIALIAS, (o->flags & MFO_ANTIALIAS) ? BST_CHECKED : BST_UNCHECKED);
      PlaceWindow(dlg, &s_rect);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) == NCN_CHANGED && o) {
        if (id == IDC_WMF_WIDTH) {
          o->width = SpinValue(dlg, id);
          // The width leads here and the height follows; the other field is rewritten only when
          // KeepMetafileAspect answers true.
          if (KeepMetafileAspect(o, true)) SetSpin(dlg, IDC_WMF_HEIGHT, o->height);
        } else if (id == IDC_WMF_HEIGHT) {
          o->height = SpinValue(dlg, id);
          if (KeepMetafileAspect(o, false)) SetSpin(dlg, IDC_WMF_WIDTH, o->width);
        } else if (id == IDC_WMF_ASPECT) {
          o->aspect = SpinValue(dlg, id);
          // A new aspect keeps the larger side and works out the other: 300 x 200 keeps its width,
          // 200 x 300 its height, and a square its width.
          const bool fromHeight = o->height > o->width;
          if (KeepMetafileAspect(o, !fromHeight))
            SetSpin(dlg, fromHeight ? IDC_WMF_WIDTH : IDC_WMF_HEIGHT, fromHeight ? o->width : o->height);
        }
        return TRUE;
      }
      if (id == IDC_WMF_ANTIALIAS && o) {
        o->flags = IsDlgButtonChecked(dlg, id) ? (o->flags | MFO_ANTIALIAS) : (o->flags & ~MFO_ANTIALIAS);
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dlg, id);
        return TRUE;
      }
      if (id == IDC_WMF_HELP) ShowHelpContext((UINT)-1);
      return FALSE;
    }
    case WM_DESTROY: GetWindowRect(dlg, &s_rect); return FALSE;
  }
  return FALSE;
}

// A frame coordinate scaled by num / den, halves away from zero.
int32_t Scale(int32_t v, int32_t num, int32_t den) { return (int32_t)std::lround((double)v * num / den); }

// Writes one 32-bit image row made from p-byte pixels.
int PutRow(HWND window, const uint8_t *pixels, int w, int p, int y, unsigned flags, std::vector<uint8_t> &buf) {
  // The conversion widens the pixels in place, so it works on a copy; buf must hold 4 bytes a
  // pixel even when p is 3.
  memcpy(buf.data(), pixels, (size_t)w * p);
  if (p != 4) ConvertPixelRow(buf.data(), w, p, 4);
  return PutImageRows(window, buf.data(), 0, w - 1, y, flags);
}

}  // namespace

INT_PTR OpenMetafileDialog(HWND owner, MetafileOptions *o) {
  // Guards the static copy and the dialog's remembered position, both shared by all threads. The
  // caller's options change only on OK.
  Locked<CritSec> lock(g_dialogLock);
  static MetafileOptions s_copy;
  s_copy = *o;
  const INT_PTR rc = RunDialogParam(g_instance, IDD_OPENMETAFILE, owner, OpenMetafileProc, (LPARAM)&s_copy);
  if (rc == IDOK) *o = s_copy;
  return rc;
}

int OpenMetafileFile(const char *path) {
  char full[MAX_PATH];
  // A result of 0 (failure) wraps round to a huge number when 1 is taken off, so one comparison
  // rejects both failure and a path too long for the buffer; the path given is then used as it is.
  if (GetFullPathNameA(path, sizeof full, full, nullptr) - 1u < sizeof full - 1u) path = full;
  MetafileOptions o{};
  // The setting may lie outside the field's range, also when no dialog is shown.
  o.aspect = std::clamp<int32_t>(g_MetafileAspect, kMetafileAspectMin, kMetafileAspectMax);
  o.bits = g_MetafileBits;
  o.flags = g_MetafileFlag;
  HENHMETAFILE e = GetMetafileSize(path, &o);
  if (!e) return 0;
  // An empty frame without a placeable size has no size to scale from.
  if (o.naturalWidth < 1 || o.naturalHeight < 1) {
    ErrorBox(g_frame, GetResString(IDS_WMF_ERROR), MB_OK | MB_ICONSTOP, GetResString(IDS_WMF_INVALID), path);
    FreeMetafile(e);
    return 0;
  }
  if (!QueueSkipsDialog()) {
    o.width = o.naturalWidth, o.height = o.naturalHeight;
    if (OpenMetafileDialog(g_frame, &o) != IDOK) {
      FreeMetafile(e);
      return 0;
    }
    // Kept for the next file only after OK.
    g_MetafileAspect = o.aspect;
    g_MetafileFlag = o.flags;
  }
  // When the dialog was skipped, width and height are still 0 here.
  if (!ResolveMetafileTarget(&o)) {
    FreeMetafile(e);
    return 0;
  }
  NewImageRequest q{};
  q.Width = o.width, q.Height = o.height;
  q.Resolution[0] = q.Resolution[1] = g_ResolutionDefaultX;
  q.AspectX = o.aspect, q.AspectY = 100;
  // PutRow writes 4 bytes a pixel, whatever depth the metafile is rendered at.
  q.BitsPerPixel = 32;
  q.PixelBytes = 4;
  q.ColorModel = COLORMODEL_RGB;
  if (OptionBlock *ob = Options()) q.Paper = ob->canvas;
  HWND child = NewImageWindow(g_frame, &q, 1);
  ImageRecord *r = child ? WindowRecord(child) : nullptr;
  if (!r) {
    FreeMetafile(e);
    return 0;
  }
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  MetafileOptions *copy = t ? (MetafileOptions *)MemCalloc(1, sizeof(MetafileOptions)) : nullptr;
  // The options are allocated only after the record, so on failure the record is all there is to
  // free.
  if (!t || !copy) {
    MemFree(t);
    FreeMetafile(e);
    ReportError(ZE_NOMEM, path);
    return 0;
  }
  *copy = o;
  CopyText(r->FilePath, sizeof r->FilePath, path);
  CopyText(r->FileName, sizeof r->FileName, PathFileName(path).c_str());
  SetWindowTextA(child, UpdateImageTitle(child));
  t->Worker = ReadMetafileTask;
  t->Window = r->Pane;
  t->Image = r;
  t->CommandId = CMD_FileOpen;
  // From here the options and the metafile belong to the worker, which frees them.
  t->Data = copy;
  t->FormatOrOptions = (intptr_t)e;
  t->Finish = FinishMetafileLoad;
  t->Flags = TF_CHANGEDAFTERFINISH;
  // Only the handle is closed when h goes out of scope; the thread runs on.
  UniqueHandle h(StartTask(r->Pane, 0, 0, TaskThreadProc, t, 0, nullptr));
  return 1;
}

int ReadMetafileTask(TaskRecord *t) {
  MetafileOptions *o = t ? (MetafileOptions *)t->Data : nullptr;
  ImageRecord *r = t ? t->Image : nullptr;
  if (!o || !r) return ZE_REPORTED;
  HENHMETAFILE e = (HENHMETAFILE)t->FormatOrOptions;
  HWND window = t->Window;
  const int w = o->width, h = o->height;
  uint32_t fill = 0xFFFFFF;
  // Packed with red highest, the order RenderMetafile unpacks. Without an option block the fill is
  // white.
  if (OptionBlock *ob = Options()) fill = (uint32_t)ob->canvas.red << 16 | ob->canvas.green << 8 | ob->canvas.blue;
  // The frame at the target size, placed at the image's corner.
  const int32_t fw = Scale(o->frame[2], w, o->naturalWidth) - Scale(o->frame[0], w, o->naturalWidth);
  const int32_t fh = Scale(o->frame[3], h, o->naturalHeight) - Scale(o->frame[1], h, o->naturalHeight);
  const unsigned flags = g_SpillFileNoSwap ? PR_DIRECTSPILL : 0u;
  UndoBeginEdit(window);
  char desc[64];
  DescribeImage(r, desc, sizeof desc);
  StatusPrintf(window, GetResString(IDS_STATUS_READING), r->FileName, desc);
  StatusProgress(window, h);
  // Always true colour (see RenderMetafile).
  const int bits = o->bits > 24 ? 32 : 24, p = bits / 8;
  std::vector<uint8_t> row((size_t)std::max(p, 4) * w);
  int rc = ZE_OK;
  if (!(o->flags & MFO_ANTIALIAS)) {
    UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
    const RECT play = {0, 0, fw, fh};
    const uint8_t *px = (const uint8_t *)RenderMetafile(e, w, h, bits, &play, fill, false);
    // DIB rows are padded to 4 bytes: 5 pixels of 3 bytes take 16.
    const size_t stride = ((size_t)w * p + 3) & ~(size_t)3;
    // RenderMetafile has already told the user, so no second message follows.
    if (!px) rc = ZE_REPORTED;
    EscapePoll escape;
    for (int y = 0; y < h && rc == ZE_OK; y++) {
      if (escape()) {
        rc = ZE_CANCELLED;
        break;
      }
      rc = PutRow(window, px + stride * y, w, p, y, flags, row);  // the DIB's bottom row is image row 0
      StatusProgress(window, -1);
    }
    RenderMetafile(nullptr, 0, 0, 0, nullptr, 0, true);
  } else {
    // Four times the width is counted in 64 bits, since this row is four times as long as the
    // image's.
    const int64_t rowBytes = ((int64_t)4 * w * p + 3) & ~(int64_t)3;
    MetafileStrips plan{};
    PlanMetafileStrips(g_MetafileStripMaxMem, rowBytes, 4 * h, &plan);
    UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, std::max(1, std::min(plan.rows / 4, (int)g_VICacheRows)));
    std::vector<uint8_t> mean((size_t)w * p);
    int done = 0;  // rendered rows from the top
    for (int s = 0; s < plan.count && rc == ZE_OK; s++) {
      // The last strip takes what is left: with h 100 and strips of 160 rows, the strips are 160,
      // 160 and 80. Strip heights must be multiples of 4, or the divisions by 4 below would lose
      // rows and misplace the next strip.
      const int rows = std::min(plan.rows, 4 * h - done);
      // The whole picture at 4 x, moved up by what the strips above took.
      const RECT play = {0, -done, 4 * fw, 4 * fh - done};
      const uint8_t *px = (const uint8_t *)RenderMetafile(e, 4 * w, rows, bits, &play, fill, false);
      if (!px) rc = ZE_REPORTED;
      EscapePoll escape;
      for (int k = 0; k < rows / 4 && rc == ZE_OK; k++) {
        if (escape()) {
          rc = ZE_CANCELLED;
          break;
        }
        // Bottom-up memory: the strip's top row is its last.
        const uint8_t *top = px + (size_t)rowBytes * (size_t)(rows - 1 - 4 * k);
        // The negative step walks down the picture through bottom-up memory. In a strip of 160
        // rows, k = 1 starts at row 155 and goes on to 152.
        AverageMetafileRow(top, -(ptrdiff_t)rowBytes, w, p, mean.data());
        // Image row 0 is the bottom one, so rows count down from h - 1. With h 100, done 160 and k
        // 3 this is row 56.
        rc = PutRow(window, mean.data(), w, p, h - 1 - (done / 4 + k), flags, row);
        StatusProgress(window, -1);
      }
      // Freed before the next strip, so the peak is one strip's memory.
      RenderMetafile(nullptr, 0, 0, 0, nullptr, 0, true);
      done += rows;
    }
  }
  // Closes the update begun in either branch, also after a failure or Esc.
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  // The picture is its file's, as read: no change to ask about at exit, and
  // the file's size and date for Image Information.
  if (rc == ZE_OK) r->ImageState = (r->ImageState | IS_HASFILE) & ~(IS_CHANGED | IS_PIXELSCHANGED);
  r->ImageFlags |= IF_READONLY | IF_NOBACKING | IF_NOINPLACE | IF_TOPFIRST;
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  // The worker owned the options; Data is cleared so that no freed pointer stays in the record.
  MemFree(o);
  t->Data = nullptr;
  FreeMetafile(e);
  if (rc != ZE_REPORTED) ReportError(rc, r->FilePath);
  // Any other failure has just been reported, so it becomes ZE_REPORTED.
  return rc == ZE_OK ? ZE_OK : rc == ZE_CANCELLED ? ZE_CANCELLED : ZE_REPORTED;
}

void FinishMetafileLoad(TaskRecord *t) {
  PlayWarningSound();
  // The window may have been closed while the task ran, so it is tested before its record is
  // taken. After a failure or a cancel, r is null and FinishOpenedImage is still called.
  ImageRecord *r = t->Result == ZE_OK && IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
  FinishOpenedImage(r);
  if (r) UpdateMRUMenu(r);
  // The record's last use; it was allocated in OpenMetafileFile.
  MemFree(t);
}
