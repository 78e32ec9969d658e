// File Open: the open command, the load task that makes the image window
// and reads the rows through the format driver, and its finish routine.
#include "core/windows/document.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/windows/delivered.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "formats/files/imagefile.h"
#include "formats/library/importlib.h"
#include "formats/metafiles/metafile.h"
#include "formats/photocd/photocd.h"
#include "formats/plugins/plugins.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include "geometry/geometry.h"
#include <algorithm>
#include <commdlg.h>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// Loads done whose finish routine is still to run (compared, never read).
CritSec s_finishLock;
std::vector<const ImageRecord *> s_finishPending;

void SetLoadFinishPending(const ImageRecord *r, bool on) {
  Locked<CritSec> lock(s_finishLock);
  auto at = std::find(s_finishPending.begin(), s_finishPending.end(), r);
  if (on && at == s_finishPending.end()) s_finishPending.push_back(r);
  if (!on && at != s_finishPending.end()) s_finishPending.erase(at);
}

void FreeUnopenedRecord(ImageRecord *r) {
  if (r->TaskThread && r->TaskThreadId == GetCurrentThreadId()) CloseHandle(r->TaskThread);
  FreeDriverState(r);
  MemFree(r);
}

}  // namespace

int FileOpenCommand(HWND window, int command, bool shortcut) {
  OptionBlock *o = Options();
  if (!o) return 2;
  char path[MAX_PATH];
  int at = -1;
  if (command == CMD_FileOpenNamed || QueueSkipsDialog()) {
    CopyText(path, sizeof path, o->fileName);
    // A queue line's TYPE= or PLUGIN= chooses the format; without them the extension does.
    const bool named = command != CMD_FileOpenNamed && o->openFormat >= 0;
    at = RegistryIndex(named ? o->openFormat : GetFileFormatId(path));
  } else {
    if (!AskFileName(g_frame, FDLG_OPEN, "Open Image File", nullptr, path, &at, shortcut)) return 2;
    CopyText(o->fileName, sizeof o->fileName, path);
    o->openFormat = g_FileTypeSelect;  // what a recorded line names
  }
  if (at < 0) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_UNKNOWNTYPE));
    return 2;
  }
  // A file of another format than the type chosen (a JPEG typed in while
  // BMP stays chosen) opens with the reader that takes it.
  at = RegistryIndex(FormatReadingFile(path, g_formatRegistry[at].FormatId));
  const FileFormatRecord &f = g_formatRegistry[at];
  if (f.FormatId >= FMT_PLUGINSLOT) {
    RunPlugin(g_frame, f.PluginCommand, 0, path, nullptr);
    return 1;
  }
  return StartLoadTask(window, path, f.FormatId, command);
}

namespace {

int StartMetafileOpen(HWND, const char *path, int) { return OpenMetafileFile(path) ? 1 : 2; }

// The formats whose readers take a file from the open path themselves; the
// load task reads every other one (through its driver or the outside library).
const struct {
  int format;
  int (*start)(HWND window, const char *path, int command);  // 1 started, 2 cancelled or failed
} kOwnOpeners[] = {
    {FMT_PHOTOCD, StartPhotoCDLoad},
    {FMT_METAFILE, StartMetafileOpen},
};

}  // namespace

int StartLoadTask(HWND window, const char *path, int format, int command) {
  for (const auto &o : kOwnOpeners)
    if (o.format == format) return o.start(window, path, command);
  // The record, the title and the recent list keep the full path.
  char full[MAX_PATH];
  if (GetFullPathNameA(path, sizeof full, full, nullptr) - 1u < sizeof full - 1u) path = full;
  int page = 0;
  if (ChooseImagePage(path, &page, QueueSkipsDialog() ? 0 : 1) < 0) return 2;
  const int mode = ImportLibReadsFile(path, format, page) ? 1 : 0;
  return StartLoadTaskWith(LoadImageTask, window, path, format, command, page, mode);
}

int StartLoadTaskWith(TaskWorkerProc worker, HWND window, const char *path, int format, int command, int page,
                      int mode) {
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  char *copy = t ? (char *)MemCalloc(1, strlen(path) + 1) : nullptr;
  if (!t || !copy) {
    MemFree(t);
    ReportError(ZE_NOMEM, path);
    return 2;
  }
  strcpy(copy, path);
  t->Worker = worker;
  t->Window = window;
  t->CommandId = command;
  t->Data = copy;
  t->FormatOrOptions = format;
  t->Page = page;
  t->Mode = mode;
  t->Finish = FinishLoadTask;
  t->Flags = TF_CHANGEDAFTERFINISH;
  UniqueHandle h(StartTask(nullptr, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (!h && !QueuePlaying()) {
    MemFree(copy);
    MemFree(t);
    ReportError(ZE_NOMEM, path);
    return 2;
  }
  return 1;
}

int LoadImageTask(TaskRecord *t) {
  if (t->Mode) {
    // The whole load is the outside image-format library's.
    int rc = ImportLibOpenFile(t);
    MemFree(t->Data);
    t->Data = nullptr;
    if (rc == ZE_OK)
      SetLoadFinishPending(t->Image, true);
    else if (!ListImageWindows().empty())
      t->Flags |= TF_NOCHANGED;
    return rc;
  }
  std::string path = (const char *)t->Data;
  MemFree(t->Data);
  t->Data = nullptr;
  const int format = (int)t->FormatOrOptions;
  ImageRecord *r = NewImageRecord();
  if (!r) {
    NoStructBox(g_frame);
    return ZE_REPORTED;
  }
  RecordTaskThread(r);
  CopyText(r->FilePath, sizeof r->FilePath, path.c_str());
  CopyText(r->FileName, sizeof r->FileName, PathFileName(path).c_str());
  r->UndoLevels = g_UndoLevels;
  OptionBlock *o = Options();
  const int openMode = o ? o->fileOpenMode : g_FileOpenMode;
  unsigned readFlags = (openMode & 1) ? RIR_STORE : (RIR_STORE | RIR_FASTOPEN);
  r->FormatId = format;
  r->FileHandle = INVALID_HANDLE_VALUE;
  const FormatDriver &drv = GetFormatDriver(format);
  // Read-only at once when the user asked (the driver otherwise falls back to
  // it only when the file cannot be written): the file is then never written
  // in place, and Save becomes Save As.
  const bool readOnly = o && o->openReadOnly;
  unsigned driverMode = (openMode & 2) ? 7u : (unsigned)OPEN_BUFFERED;
  if (readOnly) driverMode |= OPEN_READONLY;
  int rc = drv.openRead(path.c_str(), r, 4, driverMode);
  if (rc != ZE_OK) {
    ReportError(rc, path.c_str());
    FreeUnopenedRecord(r);
    return ZE_REPORTED;
  }
  if (readOnly) r->ImageFlags |= IF_READONLY | IF_NOINPLACE;
  auto refuse = [&]() {
    drv.close(r);
    FreeUnopenedRecord(r);
    if (!ListImageWindows().empty()) t->Flags |= TF_NOCHANGED;
    return ZE_REPORTED;
  };
  if (r->Width > g_MaxImageWidth) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "File '%s' %s", path.c_str(), GetResString(IDS_ERR_IMAGETOOWIDE));
    return refuse();
  }
  if (!CheckNewImageGeometry(r->Width, r->Height, (r->ImageFlags & IF_CMYK) ? 5 : 4, path.c_str())) return refuse();
  if (OnRemovableDrive(path.c_str()) && g_NoFastOpenOnRemovable) r->ImageFlags |= IF_NOBACKING;
  const int64_t screen = (int64_t)GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN);
  if (screen >= (int64_t)r->Width * r->Height || (r->ImageFlags & IF_NOBACKING)) readFlags &= ~RIR_FASTOPEN;
  if (r->ImageFlags & IF_NOINPLACE) r->ImageFlags &= ~IF_FASTOPEN;
  r->ImageState |= NewImageViewFlags();
  r->PixelBytes = (r->ImageFlags & IF_CMYK) ? 5 : 4;
  r->RowCallback = (r->ImageFlags & IF_CMYK) ? CMYKRowCallback : nullptr;

  InitViewGeometry(r, 1);
  if (CreateImageMemory(r, 1) != ZE_OK) return refuse();
  HWND child = CreateImageChild(r);
  if (!child) {
    CreateImageMemory(r, 0);
    drv.close(r);
    FreeUnopenedRecord(r);
    if (!ListImageWindows().empty()) t->Flags |= TF_NOCHANGED;
    ErrorBox(nullptr, "Open Image File", MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
    return ZE_REPORTED;
  }
  if (r->Mutex) WaitForSingleObject(r->Mutex, INFINITE);
  HWND pane = (HWND)GetWindowLongPtrA(child, GWLP_PANE);
  r->Pane = pane;
  r->WindowState |= WST_ACTIVEIMAGE;
  HoldPaneDC(r);
  SetWindowLongPtrA(child, GWLP_RECORD, (LONG_PTR)r);
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  // Lay the child out on its own thread now that it has its record.
  RECT c;
  GetClientRect(child, &c);
  SendMessageA(child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  BuildZoomMaps(r);
  BuildZoomMenu(pane, g_mainMenu);
  DeliveredImage delivery;
  BeginDelivery(&delivery, child, DI_READING, 0);

  rc = ReadImageRows(child, r, readFlags);
  drv.close(r);  // a fast-open driver keeps what it needs
  if (rc != ZE_OK) {
    EndDeliveredImage(&delivery, false, t);
    if (!ListImageWindows().empty()) t->Flags |= TF_NOCHANGED;
    return ZE_REPORTED;
  }
  r->ImageState |= IS_HASFILE;
  r->ImageState &= ~(IS_CHANGED | IS_PIXELSCHANGED);
  HoldImageFile(r);  // its rows are read from it again whenever they are not in memory
  SetLoadFinishPending(r, true);
  EndDeliveredImage(&delivery, true, t);
  return ZE_OK;
}

void FinishOpenedImage(ImageRecord *r) {
  if (!r || !(r->WindowState & WST_ACTIVEIMAGE) || !r->Pane) return;
  OptionBlock *o = Options();
  if (o && o->words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(r->Pane, &g_brushStroke, 1);
  // Rows that arrived while the task held the image are painted now.
  InvalidateRect(r->Pane, nullptr, FALSE);
}

bool ImageBeingLoaded(const ImageRecord *r) { return r && r->TaskThread && !(r->ImageState & IS_HASFILE); }

bool LoadFinishPending(const ImageRecord *r) {
  Locked<CritSec> lock(s_finishLock);
  return r && std::find(s_finishPending.begin(), s_finishPending.end(), r) != s_finishPending.end();
}

void FinishLoadTask(TaskRecord *t) {
  if (t->Image) SetLoadFinishPending(t->Image, false);
  PlayWarningSound();
  ImageRecord *r = t->Result == ZE_OK && IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
  FinishOpenedImage(r);
  if (r) UpdateMRUMenu(r);
  MemFree(t);
}
