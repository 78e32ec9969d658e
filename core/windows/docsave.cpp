// File Save and Save As: the save task writes under another name and swaps
// the file in, so the user's file is never overwritten before the new one
// is complete.
#include "core/windows/document.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/windows/saveswap.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "formats/files/imagefile.h"
#include "formats/dialogs/saveopts.h"
#include "formats/library/importlib.h"
#include "formats/plugins/plugins.h"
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

// The save options' words from the image: depth, colour kind, compression
// bits (Quality: 1 compressed, 2 LZW) and dithering (the extra option).
void FillSaveOptionsFromImage(const ImageRecord *r, FileFormatRecord *so) {
  so->MaxBits = std::max<int32_t>(r->BitsPerPixel, 8);
  so->Color = (r->ImageFlags & (IF_MONOCHROME | IF_GREY)) ? 0 : (r->ImageFlags & IF_CMYK) ? 2 : 1;
  so->Quality = ((r->ImageFlags & IF_COMPRESSED) ? SO_COMPRESSED : 0) | ((r->ImageFlags & IF_LZW) ? SO_LZW : 0);
  SaveDithering(*so) = (r->ImageFlags & IF_EXTRASAVEOPT) ? 1 : 0;
  so->Extra = nullptr;
}

void ApplySaveType(const SaveTypeOptions &t, FileFormatRecord *so) {
  const bool cmyk = so->Color == 2;
  if (t.bits > 0) so->MaxBits = cmyk ? std::max<int32_t>(t.bits, 32) : std::min<int32_t>(t.bits, 32);
  // A CMYK image stays CMYK: grey or colour is a choice of RGB pictures.
  if (t.color >= 0 && !cmyk) so->Color = t.color;
  if (t.dither >= 0) SaveDithering(*so) = t.dither;
  // Only Targa and TIFF files choose compression (TIFF's is LZW).
  if (t.compress >= 0 && so->FormatId == FMT_TARGA) so->Quality = t.compress ? SO_COMPRESSED : 0;
  if (t.compress >= 0 && so->FormatId == FMT_TIFF) so->Quality = t.compress ? SO_COMPRESSED | SO_LZW : 0;
}

SaveTypeOptions SaveTypeOf(const FileFormatRecord &so) {
  SaveTypeOptions t = kSaveTypeUnset;
  t.format = so.FormatId;
  t.bits = so.MaxBits;
  t.color = so.Color == 2 ? -1 : so.Color;
  t.dither = SaveDithering(so) ? 1 : 0;
  // Only the formats whose options choose it say whether they compress.
  if (so.FormatId == FMT_TARGA || so.FormatId == FMT_TIFF) t.compress = (so.Quality & SO_COMPRESSED) ? 1 : 0;
  return t;
}

namespace {

// Save As: the image file dialog, then the format's save options; the
// choices stay in the registry entry for the next Save As. The registry index
// and the options, or false when cancelled.
bool SaveAsDialog(HWND pane, ImageRecord *r, char *name, FileFormatRecord *so) {
  int at = RegistryIndex(r->FormatId);
  if (!AskFileName(pane, FDLG_SAVE, "Save Image File", r, name, &at) || at < 0) return false;
  {
    Locked<CritSec> lock(g_optionsLock);
    *so = g_formatRegistry[at];
  }
  FillSaveOptionsFromImage(r, so);
  if (so->FormatId < FMT_PLUGINSLOT) {
    if (ImageSaveOptions(r, so) != 1) return false;
    Locked<CritSec> lock(g_optionsLock);
    SaveJpegQuality(g_formatRegistry[at]) = SaveJpegQuality(*so);
    SaveDithering(g_formatRegistry[at]) = SaveDithering(*so);
  }
  return true;
}

// Frees a Targa header block the save options handed over and nobody took.
void DropSaveOptions(FileFormatRecord *so) {
  delete (TgaHeaderBlock *)so->Extra;
  so->Extra = nullptr;
}

}  // namespace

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
    // Colour-mapped images and JPEG files ask their options again.
    if (!QueueSkipsDialog() && so.FormatId < FMT_PLUGINSLOT &&
        ((r->ImageFlags & IF_COLORMAPPED) || so.FormatId == FMT_JPEG)) {
      if (ImageSaveOptions(r, &so) != 1) return 2;
      so.FormatId = r->FormatId;
    }
    if (SaveJpegQuality(so) == 0) SaveJpegQuality(so) = 100;
  } else if (QueueSkipsDialog()) {
    OptionBlock *o = Options();
    CopyText(name, sizeof name, o ? o->fileName : "");
    const SaveTypeOptions type = o ? o->saveType : kSaveTypeUnset;
    // TYPE= chooses the format; without it the name's extension does.
    int at = RegistryIndex(type.format >= 0 ? type.format : GetFileFormatId(name));
    if (!name[0] || at < 0) {
      ErrorBox(pane, r->FilePath, MB_OK | MB_ICONEXCLAMATION, "%s", missing);
      return 2;
    }
    {
      Locked<CritSec> lock(g_optionsLock);
      so = g_formatRegistry[at];
    }
    FillSaveOptionsFromImage(r, &so);
    ApplySaveType(type, &so);
    // A queue writes JPEG at its QUALITY=, at 100 before any line set it.
    SaveJpegQuality(so) = o && o->saveQuality >= 1 && o->saveQuality <= 100 ? o->saveQuality : 100;
    // What the format's dialog would have let through.
    if (so.FormatId < FMT_PLUGINSLOT) FitSaveOptions(&so);
  } else {
    if (!SaveAsDialog(pane, r, name, &so)) return 2;
    OptionBlock *o = Options();
    if (o) CopyText(o->fileName, sizeof o->fileName, name);
    // What a recorder writes as TYPE=, BITS=, COMPRESS=, DITHER= and COLOR=.
    if (o) o->saveType = SaveTypeOf(so);
    // What a recorder writes as QUALITY=: the quality chosen, 100 when none was
    // (a queue line sets it too).
    if (o) o->saveQuality = SaveJpegQuality(so) >= 1 && SaveJpegQuality(so) <= 100 ? SaveJpegQuality(so) : 100;
  }
  if (!SaveTargetAllowed(pane, name, r)) {
    DropSaveOptions(&so);
    return 2;
  }
  if (so.FormatId >= FMT_PLUGINSLOT) {
    DropSaveOptions(&so);
    RunPlugin(pane, so.PluginCommand, 1, name, (void *)(intptr_t)1);  // the image takes the file
    return 1;
  }
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  FileFormatRecord *copy = (FileFormatRecord *)MemCalloc(1, sizeof(FileFormatRecord));
  char *path = (char *)MemCalloc(1, strlen(name) + 1);
  if (!t || !copy || !path) {
    MemFree(t), MemFree(copy), MemFree(path);
    DropSaveOptions(&so);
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
    DropSaveOptions(copy);
    MemFree(t), MemFree(copy), MemFree(path);
    ReportError(ZE_NOMEM, r->FileName);
    return 2;
  }
  return 1;
}

namespace {

// The written file's header read back into a record of its own: the image
// takes it over only once it has been read, so a failure leaves the image's
// file, driver state and flags as they were. Null after reporting.
ImageRecord *ReadBackSaved(const ImageRecord *img, const char *path, int format) {
  ImageRecord *fresh = NewImageRecord();
  if (!fresh) {
    ReportError(ZE_NOMEM, path);
    return nullptr;
  }
  fresh->Width = img->Width, fresh->Height = img->Height, fresh->PixelBytes = img->PixelBytes;
  fresh->FormatId = format;
  CopyText(fresh->FilePath, sizeof fresh->FilePath, path);
  int rc = GetFormatDriver(format).openRead(path, fresh, img->PixelBytes, 0);
  if (rc == ZE_OK) rc = GetFormatDriver(format).close(fresh);
  if (rc != ZE_OK) {
    FreeDriverState(fresh);
    MemFree(fresh);
    ReportError(rc, path);
    return nullptr;
  }
  return fresh;
}

}  // namespace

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

  if (ImportLibWritesFile(so)) {
    // The outside image-format library writes it, reading the task's words.
    t->Data = (void *)target.c_str();
    t->FormatOrOptions = (intptr_t)so;
    int rc = ImportLibSaveFile(t);
    t->Data = nullptr;
    t->FormatOrOptions = 0;
    DropSaveOptions(so);
    MemFree(so);
    return rc;
  }
  if (!saveAs && saveMode == 1 && hasFile && !(img->ImageFlags & IF_NOINPLACE)) {
    ReleaseImageFileHold(img);  // the rows go into the held file itself
    int rc = WriteImageRows(pane, img, WIR_INPLACE);
    HoldImageFile(img);
    if (rc == ZE_OK) img->ImageState |= IS_HASFILE | IS_SAVEDONCE;
    DropSaveOptions(so);
    MemFree(so);
    return rc == ZE_OK ? ZE_OK : ZE_REPORTED;  // the rows reported their own failure
  }

  // The saved file's record: a copy of the image's while it has a file.
  if (hasFile) {
    saved = NewImageRecord();
    if (!saved) {
      NoStructBox(pane);
      DropSaveOptions(so);
      MemFree(so);
      return ZE_REPORTED;
    }
    memcpy(saved, img, sizeof *saved);
    saved->DriverState = so->FormatId == img->FormatId ? (void *)CopyDriverState(img) : nullptr;
    saved->FileHandle = INVALID_HANDLE_VALUE;
  } else {
    saved = img;
  }
  // What the image's own record was before the save: a save that fails
  // leaves it so.
  char oldPath[MAX_PATH], oldName[MAX_PATH];
  CopyText(oldPath, sizeof oldPath, img->FilePath);
  CopyText(oldName, sizeof oldName, img->FileName);
  const uint32_t oldFlags = img->ImageFlags;
  const int32_t oldFormat = img->FormatId, oldBits = img->BitsPerPixel;
  // Written under a name of its own and swapped in afterwards: the user's
  // file stays whole until the new one is complete.
  SaveSwap swap;
  BeginSaveSwap(&swap, target, !saveAs, !saveAs && saveMode == 0);
  const std::string &written = swap.written;
  char finalName[MAX_PATH];
  CopyText(finalName, sizeof finalName, PathFileName(target).c_str());
  if (!written.empty()) {
    CopyText(saved->FilePath, sizeof saved->FilePath, written.c_str());
    if (saveAs) CopyText(saved->FileName, sizeof saved->FileName, finalName);
    saved->FormatId = so->FormatId;
    saved->BitsPerPixel = std::max<int32_t>(so->MaxBits, 8);
    if (saveAs) {
      saved->ImageFlags &= ~(IF_MONOCHROME | IF_GREY | IF_COLORMAPPED | IF_COMPRESSED | IF_LZW);
      if (saved->BitsPerPixel == 8) saved->ImageFlags |= so->Color == 1 ? IF_COLORMAPPED : IF_GREY;
      if (so->Quality & SO_COMPRESSED) saved->ImageFlags |= IF_COMPRESSED;
      if (so->Quality & SO_LZW) saved->ImageFlags |= IF_LZW;
      if (SaveDithering(*so))
        saved->ImageFlags |= IF_EXTRASAVEOPT;
      else
        saved->ImageFlags &= ~IF_EXTRASAVEOPT;
      if (g_FileSaveOrgVert == 1) saved->ImageFlags &= ~IF_TOPFIRST;
      if (g_FileSaveOrgVert == 2) saved->ImageFlags |= IF_TOPFIRST;
      if (g_FileSaveOrgHorz == 1) saved->ImageFlags &= ~IF_RIGHTORIGIN;
      if (g_FileSaveOrgHorz == 2) saved->ImageFlags |= IF_RIGHTORIGIN;
    }
    img->SavePair[0] = img->SavePair[1] = 100;
  }
  const bool cmyk = (img->ImageFlags & IF_CMYK) != 0;
  const bool poorer = saved->BitsPerPixel < (cmyk ? 40 : 32);
  if (poorer && saved != img) {
    // Before any row is written: bands the write brings in must keep their
    // pixels, since the file they would be read from again is to be poorer.
    Locked<CritSec> lock(g_imageMemoryLock);
    img->ImageFlags |= IF_SAVEDNOBACKING;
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
    for (int y = 0; y < img->Height && rc == ZE_OK; y++)
      rc = GetImageRows(pane, nullptr, 0, img->Width - 1, y, GR_NOUNDO);
    if (rc != ZE_OK)
      rc = ReportError(rc, img->FileName);
    else
      img->ImageFlags &= ~IF_FASTOPEN;
  }
  bool swapped = false;
  if (rc == ZE_OK) {
    // The image's own file is let go while it may move; the driver keeps its
    // state, so its rows can still be read if the swap fails.
    ReleaseImageFileHold(img);
    {
      Locked<CritSec> lock(g_imageMemoryLock);
      DriverClose(img);
    }
    rc = CompleteSaveSwap(&swap);
    swapped = rc == ZE_OK;
  }
  ImageRecord *fresh = swapped ? ReadBackSaved(img, target.c_str(), saved->FormatId) : nullptr;
  if (fresh) {
    // The image takes the new file's header, keeping what the record knows
    // better (aspect, resolution); readers page rows through the driver
    // state under the image-memory lock.
    uint32_t flags = fresh->ImageFlags | (img->ImageFlags & (IF_FASTOPEN | IF_NOBACKING));
    if (fresh->BitsPerPixel == 8) flags |= so->Color == 1 ? IF_COLORMAPPED : IF_GREY;
    if (OnRemovableDrive(target.c_str())) flags |= IF_NOBACKING;
    if (fresh->BitsPerPixel < ((flags & IF_CMYK) ? 40 : 32)) flags |= IF_SAVEDNOBACKING;
    AdoptSavedFile(img, SavedFile{target.c_str(), saveAs ? finalName : nullptr, fresh->FormatId, fresh->BitsPerPixel,
                                  flags, true, fresh->DriverState, fresh->Offset});
    MemFree(fresh);
    result = ZE_OK;
  }
  if (result != ZE_OK) {
    {
      Locked<CritSec> lock(g_imageMemoryLock);
      img->ImageFlags = oldFlags;
      img->FormatId = oldFormat;
      img->BitsPerPixel = oldBits;
      CopyText(img->FilePath, sizeof img->FilePath, oldPath);
      CopyText(img->FileName, sizeof img->FileName, oldName);
    }
  }
  EndSaveSwap(&swap);
  HoldImageFile(img);  // the new file, or the old one again
  StatusPrintf(status, "%s", "");
  if (saved && saved != img) MemFree(saved);
  DropSaveOptions(so);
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
