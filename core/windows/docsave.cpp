// File Save and Save As: the save task writes under another name and swaps
// the file in, so the user's file is never overwritten before the new one
// is complete.
#include "core/windows/document.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "formats/imagefile.h"
#include "formats/importlib.h"
#include "formats/plugins.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <commdlg.h>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

const char kNameMissing[] = "The Image Name is Blank or Missing.";
const char kMustSaveAs[] = "Image Must Be Saved Using The 'Save As' Command.";
const char kCannotSave[] = "Image Type Is Unknown or Cannot Be Saved.";

}  // namespace

const char *SaveNeedsSaveAs(const ImageRecord *r) {
  const char *why = nullptr;
  if (!(r->ImageState & IS_HASFILE) || r->BitsPerPixel < 8 || (r->ImageFlags & IF_READONLY)) why = kMustSaveAs;
  if (!why) {
    DWORD a = GetFileAttributesA(r->FilePath);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) why = kMustSaveAs;
  }
  int at = RegistryIndex(r->FormatId);
  if (at < 0 || (g_formatRegistry[at].Flags & FF_NOSAVE)) why = kCannotSave;
  return why;
}

// Words of the save options this module reads and writes besides the
// registry record's own: depth (MaxBits), colour kind (Color), compression
// bits (Reserved[0]: 1 compressed, 2 LZW) and the extra option (Reserved[1]).
void FillSaveOptionsFromImage(const ImageRecord *r, FileFormatRecord *so) {
  so->MaxBits = std::max<int32_t>(r->BitsPerPixel, 8);
  so->Color = (r->ImageFlags & (IF_MONOCHROME | IF_GREY)) ? 0 : (r->ImageFlags & IF_CMYK) ? 2 : 1;
  so->Reserved[0] = ((r->ImageFlags & IF_COMPRESSED) ? 1 : 0) | ((r->ImageFlags & IF_LZW) ? 2 : 0);
  so->Reserved[1] = (r->ImageFlags & IF_EXTRASAVEOPT) ? 1 : 0;
}

int FileSaveCommand(HWND pane, int command) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 2;
  pane = r->Pane;
  const bool closeAfter = command == CMD_FileSaveClose;
  bool saveAs = command == CMD_FileSaveAs;
  const char *missing = kNameMissing;
  if (const char *why = SaveNeedsSaveAs(r)) {
    saveAs = true;
    missing = why;
  }
  FileFormatRecord so = {};
  char name[MAX_PATH] = "";
  if (!saveAs) {
    int at = RegistryIndex(r->FormatId);
    {
      Locked<CritSec> lock(g_optionsLock);
      so = g_formatRegistry[at];
    }
    FillSaveOptionsFromImage(r, &so);
    CopyText(name, sizeof name, r->FilePath);
  } else if (QueueSkipsDialog()) {
    OptionBlock *o = Options();
    CopyText(name, sizeof name, o ? o->fileName : "");
    int at = RegistryIndex(GetFileFormatId(name));
    if (!name[0] || at < 0) {
      ErrorBox(pane, r->FilePath, MB_OK | MB_ICONEXCLAMATION, "%s", missing);
      return 2;
    }
    so = g_formatRegistry[at];
    FillSaveOptionsFromImage(r, &so);
  } else {
    int at = RegistryIndex(r->FormatId);
    const char *start = (r->ImageState & IS_HASFILE) ? r->FilePath : "";
    if (!AskFileName(pane, true, "Save Image File", start, name, &at) || at < 0) return 2;
    {
      Locked<CritSec> lock(g_optionsLock);
      so = g_formatRegistry[at];
    }
    FillSaveOptionsFromImage(r, &so);
    OptionBlock *o = Options();
    if (o) CopyText(o->fileName, sizeof o->fileName, name);
  }
  if (so.FormatId >= FMT_PLUGINSLOT) {
    RunPlugin(g_frame, so.PluginCommand, 1, name, nullptr);
    return 1;
  }
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  FileFormatRecord *copy = (FileFormatRecord *)MemCalloc(1, sizeof(FileFormatRecord));
  char *path = (char *)MemCalloc(1, strlen(name) + 1);
  if (!t || !copy || !path) {
    MemFree(t), MemFree(copy), MemFree(path);
    ReportError(ZE_NOMEM, r->FileName);
    return 2;
  }
  *copy = so;
  strcpy(path, name);
  t->Worker = SaveImageTask;
  t->Window = pane;
  t->Image = r;
  t->CommandId = saveAs ? CMD_FileSaveAs : CMD_FileSave;
  t->Data = path;
  t->FormatOrOptions = (intptr_t)copy;
  t->Mode = closeAfter ? 1 : 0;
  t->Finish = FinishSaveTask;
  UniqueHandle h(StartTask(pane, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (!h && !QueuePlaying()) {
    MemFree(t), MemFree(copy), MemFree(path);
    ReportError(ZE_NOMEM, r->FileName);
    return 2;
  }
  return 1;
}


int SaveImageTask(TaskRecord *t) {
  const std::string target = (const char *)t->Data;
  MemFree(t->Data);
  t->Data = nullptr;
  FileFormatRecord *so = (FileFormatRecord *)t->FormatOrOptions;
  t->FormatOrOptions = 0;
  ImageRecord *img = t->Image;
  HWND pane = t->Window;
  HWND status = pane ? GetParent(pane) : nullptr;
  const bool saveAs = t->CommandId == CMD_FileSaveAs;
  const bool hasFile = (img->ImageState & IS_HASFILE) != 0;
  OptionBlock *o = Options();
  const int saveMode = o ? o->fileSaveMode : g_FileSaveMode;
  int result = ZE_REPORTED;
  ImageRecord *saved = nullptr;
  std::string written;

  if (so->Flags & FF_LIBRARY) {
    ReportError(ZE_UNSUPPORTED, target.c_str());  // the outside library is not part of the program yet
    MemFree(so);
    return ZE_REPORTED;
  }
  if (!saveAs && saveMode == 1 && hasFile && !(img->ImageFlags & IF_NOINPLACE)) {
    int rc = WriteImageRows(pane, img, WIR_INPLACE);
    if (rc == ZE_OK) img->ImageState |= IS_HASFILE | IS_SAVEDONCE;
    MemFree(so);
    return rc == ZE_OK ? ZE_OK : ZE_REPORTED;  // the rows reported their own failure
  }

  // The saved file's record: a copy of the image's while it has a file.
  if (hasFile) {
    saved = NewImageRecord();
    if (!saved) {
      NoStructBox(pane);
      MemFree(so);
      return ZE_REPORTED;
    }
    memcpy(saved, img, sizeof *saved);
    saved->DriverState = so->FormatId == img->FormatId ? (void *)CopyDriverState(img) : nullptr;
    saved->FileHandle = INVALID_HANDLE_VALUE;
  } else {
    saved = img;
  }
  // Written under a name of its own and swapped in afterwards: the user's
  // file stays whole until the new one is complete.
  written = saveAs ? TemporaryBeside(target) : ChooseBackupName(img->FilePath);
  if (written.empty()) {
    SaveLastError(ZE_SYSTEM);
    ReportError(ZE_SYSTEM, target.c_str());
  } else {
    ReserveName(written, true);
    DeleteFileA(written.c_str());
  }
  char finalName[MAX_PATH];
  CopyText(finalName, sizeof finalName, PathFileName(target).c_str());
  if (!written.empty()) {
    if (saveAs) {
      CopyText(saved->FilePath, sizeof saved->FilePath, written.c_str());
      CopyText(saved->FileName, sizeof saved->FileName, finalName);
    } else {
      CopyText(saved->FilePath, sizeof saved->FilePath, written.c_str());
    }
    saved->FormatId = so->FormatId;
    saved->BitsPerPixel = std::max<int32_t>(so->MaxBits, 8);
    if (saveAs) {
      saved->ImageFlags &= ~(IF_MONOCHROME | IF_GREY | IF_COLORMAPPED | IF_COMPRESSED | IF_LZW);
      if (saved->BitsPerPixel == 8) saved->ImageFlags |= so->Color == 1 ? IF_COLORMAPPED : IF_GREY;
      if (so->Reserved[0] & 1) saved->ImageFlags |= IF_COMPRESSED;
      if (so->Reserved[0] & 2) saved->ImageFlags |= IF_LZW;
      if (so->Reserved[1]) saved->ImageFlags |= IF_EXTRASAVEOPT;
      else saved->ImageFlags &= ~IF_EXTRASAVEOPT;
      if (g_FileSaveOrgVert == 1) saved->ImageFlags &= ~IF_TOPFIRST;
      if (g_FileSaveOrgVert == 2) saved->ImageFlags |= IF_TOPFIRST;
      if (g_FileSaveOrgHorz == 1) saved->ImageFlags &= ~IF_RIGHTORIGIN;
      if (g_FileSaveOrgHorz == 2) saved->ImageFlags |= IF_RIGHTORIGIN;
    }
    img->SavePair[0] = img->SavePair[1] = 100;
  }
  const FormatDriver &drv = GetFormatDriver(saved->FormatId);
  int rc = written.empty() ? ZE_REPORTED : ZE_OK;
  if (rc == ZE_OK) {
    if (g_FileSavePreAlloc) StatusPrintf(status, "Pre-Allocating Space For '%s'", saved->FileName);
    rc = drv.createWrite(saved->FilePath, saved, img->PixelBytes, so);
    if (g_FileSavePreAlloc) StatusPrintf(status, "%s", "");
    if (rc != ZE_OK) ReportError(rc, saveAs ? target.c_str() : saved->FilePath);
  }
  if (rc == ZE_OK) {
    if (OnRemovableDrive(target.c_str())) saved->ImageFlags |= IF_NOBACKING;
    unsigned flags = 0;
    if (hasFile && !(img->ImageFlags & IF_NOBACKING) &&
        (OnRemovableDrive(target.c_str()) || saved->BitsPerPixel < img->BitsPerPixel))
      flags |= WIR_NOFIXEDBLOCK;
    char desc[64];
    DescribeImage(saved, desc, sizeof desc);
    StatusPrintf(status, GetResString(IDS_STATUS_SAVING), saved->FileName, desc);
    rc = WriteImageRows(pane, saved, flags);  // reports its own failure
    if (rc == ZE_OK) {
      rc = drv.finishWrite(saved);
      if (rc != ZE_OK) ReportError(rc, saveAs ? target.c_str() : saved->FilePath);
    } else {
      drv.close(saved);
    }
    FreeDriverState(saved);
    if (rc != ZE_OK) rc = ZE_REPORTED;
  }
  if (rc == ZE_OK && (img->ImageFlags & IF_FASTOPEN)) {
    // Rows still paged from the old file come into memory before the file moves.
    for (int y = 0; y < img->Height && rc == ZE_OK; y++) rc = GetImageRows(pane, nullptr, 0, img->Width - 1, y, GR_NOUNDO);
    if (rc != ZE_OK) rc = ReportError(rc, img->FileName);
    else img->ImageFlags &= ~IF_FASTOPEN;
  }
  if (rc == ZE_OK) {
    DriverClose(img);
    FreeDriverState(img);
    char name[MAX_PATH];
    CopyText(name, sizeof name, written.c_str());
    const bool replaces = GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (replaces) {
      rc = SafeRenameFile(target.c_str(), name);
      if (rc != ZE_OK) {
        ReportError(rc, name);
        rc = ZE_REPORTED;
        written.clear();  // a failed swap deletes nothing
      } else if (saveAs || saveMode == 1) {
        DeleteFileA(written.c_str());  // the previous file, under the written name now
      }
    } else if (!MoveFileA(written.c_str(), target.c_str())) {
      rc = ReportError(SaveLastError(ZE_SYSTEM), target.c_str());
    }
  }
  if (rc == ZE_OK) {
    if (saveAs) {
      CopyText(img->FilePath, sizeof img->FilePath, target.c_str());
      CopyText(img->FileName, sizeof img->FileName, finalName);
      img->FormatId = saved->FormatId;
    }
    // Read the new file's header back, keeping what the record knows better.
    int16_t ax = img->AspectX, ay = img->AspectY;
    int32_t res0 = img->Resolution[0], res1 = img->Resolution[1];
    uint32_t keep = img->ImageFlags & (IF_FASTOPEN | IF_NOBACKING);
    img->ImageFlags = 0;
    img->FileHandle = INVALID_HANDLE_VALUE;
    int reopen = GetFormatDriver(img->FormatId).openRead(img->FilePath, img, img->PixelBytes, 0);
    img->AspectX = ax, img->AspectY = ay, img->Resolution[0] = res0, img->Resolution[1] = res1;
    if (reopen != ZE_OK) {
      ReportError(reopen, img->FilePath);
      rc = ZE_REPORTED;
    } else {
      GetFormatDriver(img->FormatId).close(img);
      img->ImageFlags |= keep;
      if (img->BitsPerPixel == 8) img->ImageFlags |= so->Color == 1 ? IF_COLORMAPPED : IF_GREY;
      if (OnRemovableDrive(img->FilePath)) img->ImageFlags |= IF_NOBACKING;
      if (img->BitsPerPixel < ((img->ImageFlags & IF_CMYK) ? 40 : 32)) img->ImageFlags |= IF_SAVEDNOBACKING;
      HWND child = GetParent(pane);
      SetWindowTextA(child, UpdateImageTitle(child));
      img->ImageState |= IS_HASFILE | IS_SAVEDONCE;
      img->ImageState &= ~(IS_CHANGED | IS_PIXELSCHANGED);
      result = ZE_OK;
    }
  }
  if (result != ZE_OK) {
    if (!written.empty()) DeleteFileA(written.c_str());
    if (!hasFile) img->FilePath[0] = 0;
  }
  if (!written.empty()) ReserveName(written, false);
  StatusPrintf(status, "%s", "");
  if (saved && saved != img) MemFree(saved);
  MemFree(so);
  return result;
}

void FinishSaveTask(TaskRecord *t) {
  PlayWarningSound();
  ImageRecord *r = t->Result == ZE_OK && IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
  if (r) UpdateMRUMenu(r);
  if (r && t->Mode) SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)GetParent(t->Window), 0);
  MemFree(t);
}
