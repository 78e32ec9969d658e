// Image documents: File Open with its load task, File Save and Save As with
// the save task (written under another name and swapped in, so the user's
// file is never overwritten before the new one is complete), File New and
// image windows for rows that other parts of the program produce.
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/standins.h"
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

// Case is ignored, as Windows does with file names: C:\A.TGA and c:\a.tga match. The text is
// compared as it stands, so a relative and a full path to one file do not.
bool SameName(const std::string &a, const std::string &b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

void NoStructBox(HWND owner) {
  ErrorBox(owner, nullptr, MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_NOIMAGESTRUCT),
           GetResString(IDS_ERR_OUTOFMEMORY));
}

// Only a path that begins with a drive letter can answer true; a relative path or a network path
// such as \\server\share gives false. GetDriveTypeA wants the root with its backslash, so
// A:\pics\x.tga is asked about as A:\.
bool OnRemovableDrive(const char *path) {
  if (!path || !path[0] || path[1] != ':') return false;
  char root[4] = {path[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

// The separator stays on the result, so a file name can be appended directly: C:\pics\a.tga gives
// C:\pics\, C:a.tga gives C:, and a bare name gives an empty string.
std::string FolderOf(const std::string &path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The extension comes back without its dot. A dot before the last separator belongs to a folder,
// so C:\v1.2\scan has no extension, while a.tar.gz gives gz.
std::string ExtensionOf(const std::string &path) {
  size_t slash = path.find_last_of("\\/:"), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// Cuts the extension and its dot: for a.tga the length is 5 - 3 - 1 = 1, leaving a. An empty
// extension has two cases: scan comes back unchanged, but scan. loses its trailing dot.
std::string WithoutExtension(const std::string &path) {
  std::string ext = ExtensionOf(path);
  return ext.empty() && (path.empty() || path.back() != '.') ? path : path.substr(0, path.size() - ext.size() - 1);
}

// Names other saves are writing through right now.
std::mutex s_namesLock;
// Keys are held in upper case, so NameInUse and ReserveName must fold a name the same way before
// they touch the set. s_namesLock guards it because saves can run on several threads.
std::set<std::string> s_namesInUse;

bool NameInUse(const std::string &name) {
  std::string key = name;
  // The cast matters for accented letters: a negative char passed to toupper is undefined
  // behaviour.
  for (char &c : key) c = (char)toupper((unsigned char)c);
  std::lock_guard<std::mutex> lock(s_namesLock);
  return s_namesInUse.count(key) != 0;
}

// Marks or unmarks a name that SaveImageTask is writing through. The set keeps no count, so one
// release undoes a name however often it was reserved.
void ReserveName(const std::string &name, bool on) {
  std::string key = name;
  for (char &c : key) c = (char)toupper((unsigned char)c);
  std::lock_guard<std::mutex> lock(s_namesLock);
  if (on) s_namesInUse.insert(key);
  else s_namesInUse.erase(key);
}

// Windows without IS_HASFILE are passed over because their FilePath need not name a file;
// MakeImageWindow, for one, puts the untitled text there.
bool IsOpenImageFile(const std::string &name) {
  for (HWND w : ListImageWindows()) {
    ImageRecord *o = WindowRecord(w);
    if (o && (o->ImageState & IS_HASFILE) && SameName(o->FilePath, name)) return true;
  }
  return false;
}

// A fresh name in the folder of path with path's extension, for writing a
// file that is swapped in afterwards.
std::string TemporaryBeside(const std::string &path) {
  // The name is made in the target's own folder so that the later MoveFileA calls stay on one
  // volume and are plain renames. An empty result means no temporary file could be made there.
  std::string folder = FolderOf(path);
  char temp[MAX_PATH];
  // With 0 as its number, GetTempFileNameA picks a unique name and creates an empty file under it.
  // That file is removed at once, because the name returned gets the target's extension in place
  // of the temporary one and MoveFileA will not move onto an existing file.
  if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "zan", 0, temp)) return {};
  DeleteFileA(temp);
  std::string ext = ExtensionOf(path);
  std::string name = WithoutExtension(temp) + (ext.empty() ? "" : "." + ext);
  return name;
}

// Releases what the load task holds of a record it made: the window DC, its
// own entry as the image's task thread and the mutex.
void ReleaseLoadHold(ImageRecord *r) {
  // Must run on the thread that loaded the image, since a window DC and a mutex can only be given
  // back by the thread that took them. The mutex goes last, so a thread waiting for it finds the
  // DC and the task entry already cleared.
  if (r->PaneDC && r->Pane) ReleaseDC(r->Pane, r->PaneDC);
  r->PaneDC = nullptr;
  ReleaseTaskHold(r);
  if (r->Mutex) ReleaseMutex(r->Mutex);
}

// Loads done whose finish routine is still to run (compared, never read).
CritSec s_finishLock;
std::vector<const ImageRecord *> s_finishPending;

void SetLoadFinishPending(const ImageRecord *r, bool on) {
  // Setting or clearing twice does no harm: a record is added only when absent and erased only
  // when found.
  Locked<CritSec> lock(s_finishLock);
  auto at = std::find(s_finishPending.begin(), s_finishPending.end(), r);
  if (on && at == s_finishPending.end()) s_finishPending.push_back(r);
  if (!on && at != s_finishPending.end()) s_finishPending.erase(at);
}

// For a record that has no window yet; once the windows hold the record, destroying the child
// window frees it instead. The thread handle is closed here only when the calling thread is the
// one that put it there.
void FreeUnopenedRecord(ImageRecord *r) {
  if (r->TaskThread && r->TaskThreadId == GetCurrentThreadId()) CloseHandle(r->TaskThread);
  FreeDriverState(r);
  MemFree(r);
}

// Negative ids stand for an unknown format and are not looked up. Callers test for a result below
// zero before they index g_formatRegistry.
int RegistryIndex(int format) { return format >= 0 ? FindFormatById(format) : -1; }

// The plain common dialogs stand in for the image file dialogs: the chosen
// path and its format's registry index, or false when cancelled.
bool AskFileName(HWND owner, bool save, const char *title, const char *initial, char *path, int *index) {
  int count = g_formatCount;
  // Maps a line of the dialog's filter list to its registry index, since formats that do not fit
  // the purpose are left out and positions differ. The spare entry keeps the array from being
  // empty.
  std::vector<int> indexes(count + 1, -1);
  uint32_t include = save ? (FF_OWNDRIVER | FF_LIBRARY) : FF_OPENABLE;
  char *filter = BuildFormatFilter(g_formatRegistry, &count, indexes.data(), save ? FF_NOSAVE : FF_NOOPEN, include);
  path[0] = 0;
  if (initial) CopyText(path, MAX_PATH, initial);
  OPENFILENAMEA of = {};
  of.lStructSize = sizeof of;
  of.hwndOwner = owner ? owner : g_frame;
  of.lpstrFilter = filter;
  // Filter numbers start at 1, so with 12 formats listed, 13 is the line after them. For a save,
  // the loop below moves the choice to the format the caller passed in.
  of.nFilterIndex = save ? 1 : (DWORD)count + 1;  // open: "All Images"
  if (save && index && *index >= 0)
    for (int i = 0; i < count; i++)
      if (indexes[i] == *index) of.nFilterIndex = i + 1;
  of.lpstrFile = path;
  of.nMaxFile = MAX_PATH;
  of.lpstrTitle = title;
  of.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  BOOL ok = save ? GetSaveFileNameA(&of) : GetOpenFileNameA(&of);
  // A filter line past the listed formats, such as "All Images", has no single format and gives
  // -1.
  int chosen = of.nFilterIndex >= 1 && (int)of.nFilterIndex <= count ? indexes[of.nFilterIndex - 1] : -1;
  MemFree(filter);
  if (!ok) return false;
  // When opening, the file's extension decides the format whatever filter was showing. When
  // saving, the chosen filter wins and the extension is used only if the filter names no format.
  int byName = FindFormatByExtension(ExtensionOf(path).c_str());
  if (!save || chosen < 0) chosen = byName;
  // The extension is added, not exchanged: scan.bmp saved under a format whose list starts with
  // tga becomes scan.bmp.tga. A name whose extension already leads to the chosen format stays as
  // typed.
  if (save && chosen >= 0 && byName != chosen && g_formatRegistry[chosen].Extensions) {
    // The name gets the chosen format's first extension.
    std::string ext = g_formatRegistry[chosen].Extensions;
    ext = ext.substr(0, ext.find(';'));
    CopyText(path, MAX_PATH, (std::string(path) + "." + ext).c_str());
  }
  if (index) *index = chosen;
  return true;
}

}  // namespace

// ---- Open

int FileOpenCommand(HWND window, int command) {
  // Returns 2 when nothing was started (no options, cancelled, unknown type) and 1 once a plugin
  // or the load task has been given the path. Failures later in the load are reported by the task,
  // not through this result.
  OptionBlock *o = Options();
  if (!o) return 2;
  char path[MAX_PATH];
  int at = -1;
  // A named open and a queue take the path from the options and work out the format from the name.
  // The dialog branch stores its path in the same field, where a later CMD_FileOpenNamed reads it.
  if (command == CMD_FileOpenNamed || QueueSkipsDialog()) {
    CopyText(path, sizeof path, o->fileName);
    at = RegistryIndex(GetFileFormatId(path));
  } else {
    if (!AskFileName(g_frame, false, "Open Image File", nullptr, path, &at)) return 2;
    CopyText(o->fileName, sizeof o->fileName, path);
  }
  if (at < 0) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_UNKNOWNTYPE));
    return 2;
  }
  const FileFormatRecord &f = g_formatRegistry[at];
  // Ids from FMT_PLUGINSLOT up belong to plugins, which open the file themselves, so no record or
  // task is made here.
  if (f.FormatId >= FMT_PLUGINSLOT) {
    RunPlugin(g_frame, f.PluginCommand, 0, path, nullptr);
    return 1;
  }
  return StartLoadTask(window, path, f.FormatId, command);
}

int StartLoadTask(HWND window, const char *path, int format, int command) {
  int at = RegistryIndex(format);
  bool library = at >= 0 && (g_formatRegistry[at].Flags & FF_LIBRARY);
  if (format == FMT_METAFILE || format == FMT_PHOTOCD || library) {
    // Their readers are not part of the program yet.
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "Opening '%s' is not available yet.", path);
    return 2;
  }
  // The record, the title and the recent list keep the full path.
  char full[MAX_PATH];
  // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small.
  // Subtracting 1 as unsigned turns 0 into a huge number, so one comparison rejects both: with 260
  // bytes, lengths 1 to 259 pass. Otherwise the path is kept as given.
  if (GetFullPathNameA(path, sizeof full, full, nullptr) - 1u < sizeof full - 1u) path = full;
  int page = 0;
  ChooseImagePage(path, &page, 0);
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  // The task may outlive the caller's buffer, so it gets a copy, which LoadImageTask frees. The
  // copy is tried only after t was obtained, so t is the one thing to give back below.
  char *copy = t ? (char *)MemCalloc(1, strlen(path) + 1) : nullptr;
  if (!t || !copy) {
    MemFree(t);
    ReportError(ZE_NOMEM, path);
    return 2;
  }
  strcpy(copy, path);
  t->Worker = LoadImageTask;
  t->Window = window;
  t->CommandId = command;
  t->Data = copy;
  t->FormatOrOptions = format;
  t->Page = page;
  t->Finish = FinishLoadTask;
  t->Flags = TF_CHANGEDAFTERFINISH;
  // From a successful start on, t belongs to the task and FinishLoadTask frees it; it must not be
  // touched here again.
  HANDLE h = StartTask(nullptr, 0, 0, TaskThreadProc, t, 0, nullptr);
  // Closing the handle does not stop the thread. A null handle is no failure while tasks run
  // inline, so only the other case frees the path and the task record.
  if (h) {
    CloseHandle(h);
  } else if (!TasksRunInline()) {
    MemFree(copy);
    MemFree(t);
    ReportError(ZE_NOMEM, path);
    return 2;
  }
  return 1;
}

int LoadImageTask(TaskRecord *t) {
  // Returns 0 with t->Window and t->Image set, or 1 on failure. The order is header, size checks,
  // row memory, windows, then rows, and what must be undone depends on how far it got:
  // FreeUnopenedRecord before the windows hold the record, WM_MDIDESTROY after.
  std::string path = (const char *)t->Data;
  MemFree(t->Data);
  t->Data = nullptr;
  const int format = (int)t->FormatOrOptions;
  const bool inline_ = TasksRunInline() != 0;
  ImageRecord *r = NewImageRecord();
  if (!r) {
    NoStructBox(g_frame);
    return 1;
  }
  HANDLE self = nullptr;
  // GetCurrentThread gives a pseudo handle that means whichever thread uses it. The duplicate is a
  // real handle, so other threads can use it to refer to this one.
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, THREAD_ALL_ACCESS, TRUE, 0);
  r->TaskThread = self;
  r->TaskThreadId = GetCurrentThreadId();
  CopyText(r->FilePath, sizeof r->FilePath, path.c_str());
  StripFolder(path.c_str(), r->FileName, sizeof r->FileName);
  r->UndoLevels = g_UndoLevels;
  OptionBlock *o = Options();
  const int openMode = o ? o->fileOpenMode : g_FileOpenMode;
  // Bit 1 of the open mode turns fast open off and bit 2 changes the flags passed to openRead.
  // Mode 0 reads with RIR_STORE and RIR_FASTOPEN and opens with OPEN_BUFFERED; mode 3 reads with
  // RIR_STORE alone and opens with 7.
  unsigned readFlags = (openMode & 1) ? RIR_STORE : (RIR_STORE | RIR_FASTOPEN);
  r->FormatId = format;
  r->FileHandle = INVALID_HANDLE_VALUE;
  const FormatDriver &drv = GetFormatDriver(format);
  int rc = drv.openRead(path.c_str(), r, 4, (openMode & 2) ? 7u : (unsigned)OPEN_BUFFERED);
  if (rc != ZE_OK) {
    ReportError(rc, path.c_str());
    FreeUnopenedRecord(r);
    return 1;
  }
  // For refusals after openRead has succeeded and before there is row memory or a window: the
  // driver is closed first, then the record freed. TF_NOCHANGED is set only when other image
  // windows are open.
  auto refuse = [&]() {
    drv.close(r);
    FreeUnopenedRecord(r);
    if (!ListImageWindows().empty()) t->Flags |= TF_NOCHANGED;
    return 1;
  };
  if (r->Width > g_MaxImageWidth) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "File '%s' %s", path.c_str(), GetResString(IDS_ERR_IMAGETOOWIDE));
    return refuse();
  }
  // Tested before row memory is created, with 5 bytes a pixel for CMYK and 4 otherwise, the same
  // sizes that PixelBytes gets below.
  if (!CheckNewImageGeometry(r->Width, r->Height, (r->ImageFlags & IF_CMYK) ? 5 : 4, path.c_str())) return refuse();
  if (OnRemovableDrive(path.c_str()) && g_NoFastOpenOnRemovable) r->ImageFlags |= IF_NOBACKING;
  const int64_t screen = (int64_t)GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN);
  // An image with no more pixels than the screen is read without fast open. On a 1920 by 1080
  // screen (2,073,600 pixels) a 1600 by 1200 image (1,920,000) loses the flag and a 2000 by 1500
  // one (3,000,000) keeps it. The 64-bit products avoid overflow on large images.
  if (screen >= (int64_t)r->Width * r->Height || (r->ImageFlags & IF_NOBACKING)) readFlags &= ~RIR_FASTOPEN;
  if (r->ImageFlags & IF_NOINPLACE) r->ImageFlags &= ~IF_FASTOPEN;
  if (g_RulerState) r->ImageState |= IS_RULERS;
  if (g_GridState) r->ImageState |= IS_GRIDSNAP;
  r->PixelBytes = (r->ImageFlags & IF_CMYK) ? 5 : 4;
  r->RowCallback = nullptr;

  InitViewGeometry(r, 1);
  if (CreateImageMemory(r, 1) != ZE_OK) return refuse();
  HWND child = CreateImageChild(r);
  if (!child) {
    // The record is not attached to a window yet, so everything made so far is undone here: row
    // memory, then the driver, then the record.
    CreateImageMemory(r, 0);
    drv.close(r);
    FreeUnopenedRecord(r);
    if (!ListImageWindows().empty()) t->Flags |= TF_NOCHANGED;
    ErrorBox(nullptr, "Open Image File", MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
    return 1;
  }
  // Held until ReleaseLoadHold, so other threads that wait for this mutex stay off the image while
  // its rows arrive.
  if (r->Mutex) WaitForSingleObject(r->Mutex, INFINITE);
  HWND pane = (HWND)GetWindowLongPtrA(child, GWLP_PANE);
  r->Pane = pane;
  r->WindowState |= WST_ACTIVEIMAGE;
  r->PaneDC = GetDC(pane);
  // The child and its pane both carry the pointer, and neither owns a copy: r must stay valid as
  // long as these windows exist.
  SetWindowLongPtrA(child, GWLP_RECORD, (LONG_PTR)r);
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  NotifyImageChanged(pane);
  // Lay the child out on its own thread now that it has its record.
  RECT c;
  GetClientRect(child, &c);
  SendMessageA(child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  if (!inline_) TaskListAdd(child);
  // The former queue window is remembered so that a failed read can put it back after this pane is
  // gone.
  HWND previous = SetQueueWindow(pane);
  BuildZoomMaps(r);
  BuildZoomMenu(pane, g_mainMenu);
  SetWindowTextA(child, UpdateImageTitle(child));
  char desc[64];
  DescribeImage(r, desc, sizeof desc);
  StatusPrintf(child, GetResString(IDS_STATUS_READING), r->FileName, desc);

  rc = ReadImageRows(child, r, readFlags);
  StatusPrintf(child, "%s", "");
  if (!inline_) TaskListRemove(child);
  if (rc != ZE_OK) {
    // Everything that needs r comes before WM_MDIDESTROY, which frees it. Clearing t->Window and
    // t->Image then keeps FinishLoadTask from using a dead window or record.
    drv.close(r);
    ReleaseLoadHold(r);
    SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)child, 0);  // frees the record
    SetQueueWindow(previous);
    t->Window = nullptr;
    t->Image = nullptr;
    if (!ListImageWindows().empty()) t->Flags |= TF_NOCHANGED;
    return 1;
  }
  // IS_HASFILE is set only once the rows are in. The change marks are cleared because filling the
  // image from its file is no edit.
  r->ImageState |= IS_HASFILE;
  r->ImageState &= ~(IS_CHANGED | IS_PIXELSCHANGED);
  t->Window = pane;
  t->Image = r;
  drv.close(r);
  // Marked before the mutex is let go, so a thread that gets the image next already sees from
  // LoadFinishPending that the finish routine has yet to run.
  SetLoadFinishPending(r, true);
  ReleaseLoadHold(r);
  return 0;
}

void FinishOpenedImage(ImageRecord *r) {
  // Null is accepted because FinishLoadTask passes it after a failed load or when the window has
  // been closed.
  if (!r || !(r->WindowState & WST_ACTIVEIMAGE) || !r->Pane) return;
  OptionBlock *o = Options();
  if (o && o->words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(r->Pane, &g_brushStroke, 1);
  // Rows that arrived while the task held the image are painted now.
  InvalidateRect(r->Pane, nullptr, FALSE);
}

bool LoadFinishPending(const ImageRecord *r) {
  Locked<CritSec> lock(s_finishLock);
  return r && std::find(s_finishPending.begin(), s_finishPending.end(), r) != s_finishPending.end();
}

void FinishLoadTask(TaskRecord *t) {
  // Cleared before anything else, and even when the window is already gone, so no stale pointer
  // stays in the list. A failed load has no t->Image and was never entered.
  if (t->Image) SetLoadFinishPending(t->Image, false);
  PlayWarningSound();
  // The user can close the window between the end of the load and this call, so the handle is
  // tested before its record is fetched.
  ImageRecord *r = t->Result == 0 && IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
  FinishOpenedImage(r);
  if (r) UpdateMRUMenu(r);
  MemFree(t);
}

// ---- Save

const char *SaveNeedsSaveAs(const ImageRecord *r) {
  // Null means a plain Save can go ahead; otherwise the text says why not. The format test comes
  // last and overrides the others, so a read-only file of an unsavable type reports kCannotSave.
  const char *why = nullptr;
  if (!(r->ImageState & IS_HASFILE) || r->BitsPerPixel < 8 || (r->ImageFlags & IF_READONLY)) why = kMustSaveAs;
  if (!why) {
    // A file that no longer exists has no attributes to read and does not force Save As.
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
  // Depth never goes below 8, so a 1-bit image is offered as 8-bit.
  so->MaxBits = std::max<int32_t>(r->BitsPerPixel, 8);
  // Grey is tested before CMYK and wins if both are set: 0 is grey or monochrome, 2 is CMYK, 1 is
  // other colour.
  so->Color = (r->ImageFlags & (IF_MONOCHROME | IF_GREY)) ? 0 : (r->ImageFlags & IF_CMYK) ? 2 : 1;
  so->Reserved[0] = ((r->ImageFlags & IF_COMPRESSED) ? 1 : 0) | ((r->ImageFlags & IF_LZW) ? 2 : 0);
  so->Reserved[1] = (r->ImageFlags & IF_EXTRASAVEOPT) ? 1 : 0;
}

int FileSaveCommand(HWND pane, int command) {
  // Settles the name and options in one of three ways (from the image, from the queue's options,
  // or by dialog) and hands them to SaveImageTask. Returns 1 once a plugin or the task has them
  // and 2 when nothing was started.
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 2;
  // From here on the record's own pane is used, whichever of the image's windows the caller
  // passed.
  pane = r->Pane;
  const bool closeAfter = command == CMD_FileSaveClose;
  bool saveAs = command == CMD_FileSaveAs;
  const char *missing = kNameMissing;
  // An image that cannot be saved in place is turned to Save As, and the reason replaces the
  // default message a queue shows when it has no usable name.
  if (const char *why = SaveNeedsSaveAs(r)) {
    saveAs = true;
    missing = why;
  }
  FileFormatRecord so = {};
  char name[MAX_PATH] = "";
  if (!saveAs) {
    // The index cannot be negative here: SaveNeedsSaveAs returned null, which it does only for a
    // registered format.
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
    // A queue has nobody to ask, so a blank name or an unknown extension ends the command with the
    // reason found above.
    if (!name[0] || at < 0) {
      ErrorBox(pane, r->FilePath, MB_OK | MB_ICONEXCLAMATION, "%s", missing);
      return 2;
    }
    so = g_formatRegistry[at];
    FillSaveOptionsFromImage(r, &so);
  } else {
    // The image's current format is preselected in the dialog, and an image without a file starts
    // with an empty name instead of its title.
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
  // The options and the name live on this stack, which may be gone before the task runs, so both
  // are copied. SaveImageTask frees the copies and FinishSaveTask frees t.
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
  // Carries what is really being done, not what was asked: a Save turned into Save As arrives as
  // CMD_FileSaveAs. The wish to close afterwards travels separately in Mode.
  t->CommandId = saveAs ? CMD_FileSaveAs : CMD_FileSave;
  t->Data = path;
  t->FormatOrOptions = (intptr_t)copy;
  t->Mode = closeAfter ? 1 : 0;
  t->Finish = FinishSaveTask;
  HANDLE h = StartTask(pane, 0, 0, TaskThreadProc, t, 0, nullptr);
  if (h) {
    CloseHandle(h);
  } else if (!TasksRunInline()) {
    MemFree(t), MemFree(copy), MemFree(path);
    ReportError(ZE_NOMEM, r->FileName);
    return 2;
  }
  return 1;
}

std::string ChooseBackupName(const char *path) {
  // For scan.tga the names tried are scan.BAK, scan_1.BAK and so on up to scan_999.BAK, with
  // g_BackupFileExtension in place of BAK when set. An empty result means all 1000 were refused.
  std::string base = WithoutExtension(path ? path : "");
  std::string ext = g_BackupFileExtension[0] ? g_BackupFileExtension : "BAK";
  for (int i = 0; i < 1000; i++) {
    std::string name = i == 0 ? base + "." + ext : base + "_" + std::to_string(i) + "." + ext;
    // Refused are the image's own file, a file open in another window and a name another save is
    // using. A file that merely exists on disk is accepted, and SaveImageTask deletes it.
    if (SameName(name, path) || IsOpenImageFile(name) || NameInUse(name)) continue;
    return name;
  }
  return {};
}

int SafeRenameFile(const char *finalPath, char *writtenPath) {
  // Exchanges two files by three renames: final to temp, written to final, temp to written. On
  // success the new file has the final name and the previous one has the written name. On failure
  // writtenPath is overwritten with the name to report, so it must be a MAX_PATH buffer the caller
  // can spare.
  std::string temp = TemporaryBeside(finalPath);
  if (temp.empty() || !MoveFileA(finalPath, temp.c_str())) {
    SaveLastError(ZE_SYSTEM);
    CopyText(writtenPath, MAX_PATH, temp.empty() ? finalPath : temp.c_str());
    return ZE_SYSTEM;
  }
  if (!MoveFileA(writtenPath, finalPath)) {
    // The error is saved before the next MoveFileA, which would replace the system's last error
    // code.
    SaveLastError(ZE_SYSTEM);
    MoveFileA(temp.c_str(), finalPath);  // the user's file back where it was
    CopyText(writtenPath, MAX_PATH, finalPath);
    return ZE_SYSTEM;
  }
  if (!MoveFileA(temp.c_str(), writtenPath)) {
    // By now the new file is in place; the previous one remains under the temporary name, which is
    // handed back in writtenPath.
    SaveLastError(ZE_SYSTEM);
    CopyText(writtenPath, MAX_PATH, temp.c_str());
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

int SaveImageTask(TaskRecord *t) {
  // Returns 0 on success and 1 on failure. After the early exits one code, rc, runs through the
  // stages: choose a name, create, write rows, finish, swap, read back. Once a stage fails the
  // later ones are skipped and control falls to the cleanup at the end.
  const std::string target = (const char *)t->Data;
  MemFree(t->Data);
  t->Data = nullptr;
  // The task now owns this block, so every return below has to free it.
  FileFormatRecord *so = (FileFormatRecord *)t->FormatOrOptions;
  t->FormatOrOptions = 0;
  ImageRecord *img = t->Image;
  HWND pane = t->Window;
  HWND status = pane ? GetParent(pane) : nullptr;
  const bool saveAs = t->CommandId == CMD_FileSaveAs;
  const bool hasFile = (img->ImageState & IS_HASFILE) != 0;
  OptionBlock *o = Options();
  const int saveMode = o ? o->fileSaveMode : g_FileSaveMode;
  int result = 1;
  ImageRecord *saved = nullptr;
  std::string written;

  if (so->Flags & FF_LIBRARY) {
    ReportError(ZE_UNSUPPORTED, target.c_str());  // the outside library is not part of the program yet
    MemFree(so);
    return 1;
  }
  // Rows go straight into the existing file only for a plain Save in mode 1, when the image allows
  // it. Save As and the other cases write a separate file and swap it in.
  if (!saveAs && saveMode == 1 && hasFile && !(img->ImageFlags & IF_NOINPLACE)) {
    int rc = WriteImageRows(pane, img, WIR_INPLACE);
    if (rc == ZE_OK) img->ImageState |= IS_HASFILE | IS_SAVEDONCE;
    MemFree(so);
    return rc == ZE_OK ? 0 : 1;
  }

  // The saved file's record: a copy of the image's while it has a file.
  if (hasFile) {
    saved = NewImageRecord();
    if (!saved) {
      NoStructBox(pane);
      MemFree(so);
      return 1;
    }
    // The copy shares the image's pointers, so at the end only the record itself is freed. Driver
    // state and file handle are made separate so that writing does not disturb the image's open
    // file; the state is copied only for an unchanged format, since it belongs to that format's
    // driver.
    memcpy(saved, img, sizeof *saved);
    saved->DriverState = so->FormatId == img->FormatId ? (void *)CopyDriverState(img) : nullptr;
    saved->FileHandle = INVALID_HANDLE_VALUE;
  } else {
    // With no file behind the image there is nothing to keep apart, so its own record is written
    // through and the changes below land in it directly.
    saved = img;
  }
  // Written under a name of its own and swapped in afterwards: the user's
  // file stays whole until the new one is complete.
  written = saveAs ? TemporaryBeside(target) : ChooseBackupName(img->FilePath);
  if (written.empty()) {
    SaveLastError(ZE_SYSTEM);
    ReportError(ZE_SYSTEM, target.c_str());
  } else {
    // Reserved before the file is created, so that ChooseBackupName in another save passes over
    // it. The delete then clears an older backup under the same name.
    ReserveName(written, true);
    DeleteFileA(written.c_str());
  }
  char finalName[MAX_PATH];
  // FilePath will hold the temporary name during the write, so the final name is kept apart for
  // the title and the messages.
  StripFolder(target.c_str(), finalName, sizeof finalName);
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
      // For Save As these flags come from the options, not from the old file. An 8-bit file is
      // marked colour-mapped when Color is 1 and grey otherwise; deeper files get neither mark.
      saved->ImageFlags &= ~(IF_MONOCHROME | IF_GREY | IF_COLORMAPPED | IF_COMPRESSED | IF_LZW);
      if (saved->BitsPerPixel == 8) saved->ImageFlags |= so->Color == 1 ? IF_COLORMAPPED : IF_GREY;
      if (so->Reserved[0] & 1) saved->ImageFlags |= IF_COMPRESSED;
      if (so->Reserved[0] & 2) saved->ImageFlags |= IF_LZW;
      if (so->Reserved[1]) saved->ImageFlags |= IF_EXTRASAVEOPT;
      else saved->ImageFlags &= ~IF_EXTRASAVEOPT;
      // 1 clears the flag, 2 sets it, and other values leave the image's own row and column order.
      if (g_FileSaveOrgVert == 1) saved->ImageFlags &= ~IF_TOPFIRST;
      if (g_FileSaveOrgVert == 2) saved->ImageFlags |= IF_TOPFIRST;
      if (g_FileSaveOrgHorz == 1) saved->ImageFlags &= ~IF_RIGHTORIGIN;
      if (g_FileSaveOrgHorz == 2) saved->ImageFlags |= IF_RIGHTORIGIN;
    }
    img->SavePair[0] = img->SavePair[1] = 100;
  }
  const FormatDriver &drv = GetFormatDriver(saved->FormatId);
  // Having no name to write to was already reported, so this code just skips the stages that
  // follow.
  int rc = written.empty() ? ZE_REPORTED : ZE_OK;
  if (rc == ZE_OK) {
    if (g_FileSavePreAlloc) StatusPrintf(status, "Pre-Allocating Space For '%s'", saved->FileName);
    rc = drv.createWrite(saved->FilePath, saved, img->PixelBytes, so);
    if (g_FileSavePreAlloc) StatusPrintf(status, "%s", "");
    // For Save As the message names the file the user chose, since saved->FilePath holds the
    // temporary name.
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
    // finishWrite is called only when the rows all went through; a broken write is just closed.
    // Either way the driver state is done with.
    if (rc == ZE_OK) {
      rc = drv.finishWrite(saved);
      if (rc != ZE_OK) ReportError(rc, saveAs ? target.c_str() : saved->FilePath);
    } else {
      drv.close(saved);
    }
    FreeDriverState(saved);
    // The cause has been shown by now, so the code changes to one that says so.
    if (rc != ZE_OK) rc = ZE_REPORTED;
  }
  if (rc == ZE_OK && (img->ImageFlags & IF_FASTOPEN)) {
    // Rows still paged from the old file come into memory before the file moves.
    for (int y = 0; y < img->Height && rc == ZE_OK; y++) rc = GetImageRows(pane, nullptr, 0, img->Width - 1, y, GR_NOUNDO);
    if (rc != ZE_OK) rc = ReportError(rc, img->FileName);
    else img->ImageFlags &= ~IF_FASTOPEN;
  }
  if (rc == ZE_OK) {
    // Windows generally refuses to rename a file that is held open, so the image lets go of its
    // file before the swap.
    DriverClose(img);
    FreeDriverState(img);
    char name[MAX_PATH];
    // SafeRenameFile may overwrite the name it is given, and written is still needed afterwards,
    // so it gets a copy.
    CopyText(name, sizeof name, written.c_str());
    // With no file at the target there is nothing to exchange and a single rename is enough.
    const bool replaces = GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (replaces) {
      rc = SafeRenameFile(target.c_str(), name);
      if (rc != ZE_OK) {
        ReportError(rc, name);
        rc = ZE_REPORTED;
        written.clear();  // a failed swap deletes nothing
      } else if (saveAs || saveMode == 1) {
        // Save As and mode 1 keep no backup. A plain Save in another mode leaves the previous
        // contents, for example in scan.BAK beside scan.tga.
        DeleteFileA(written.c_str());  // the previous file, under the written name now
      }
    } else if (!MoveFileA(written.c_str(), target.c_str())) {
      rc = ReportError(SaveLastError(ZE_SYSTEM), target.c_str());
    }
  }
  if (rc == ZE_OK) {
    // The image takes the new name and format only after the file is in place under that name.
    if (saveAs) {
      CopyText(img->FilePath, sizeof img->FilePath, target.c_str());
      CopyText(img->FileName, sizeof img->FileName, finalName);
      img->FormatId = saved->FormatId;
    }
    // Read the new file's header back, keeping what the record knows better.
    int16_t ax = img->AspectX, ay = img->AspectY;
    // openRead fills the record from the header, so aspect and resolution are set aside and put
    // back whether or not the read succeeds. The flags start from zero so that those of the old
    // file do not linger, apart from the two in keep.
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
      // The file holds less than the image in memory when its depth is under 40 bits for CMYK or
      // 32 otherwise; a 24-bit file gets the flag, a 32-bit RGB one does not.
      if (img->BitsPerPixel < ((img->ImageFlags & IF_CMYK) ? 40 : 32)) img->ImageFlags |= IF_SAVEDNOBACKING;
      HWND child = GetParent(pane);
      SetWindowTextA(child, UpdateImageTitle(child));
      img->ImageState |= IS_HASFILE | IS_SAVEDONCE;
      img->ImageState &= ~(IS_CHANGED | IS_PIXELSCHANGED);
      result = 0;
    }
  }
  if (result != 0) {
    if (!written.empty()) DeleteFileA(written.c_str());
    // Without a file the image's own record was written through, so its path could still hold the
    // temporary name.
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
  // Only a successful save whose window still exists reaches the recent list and the close below,
  // so a failed Save and Close leaves the image open.
  ImageRecord *r = t->Result == 0 && IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
  if (r) UpdateMRUMenu(r);
  if (r && t->Mode) SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)GetParent(t->Window), 0);
  MemFree(t);
}

// ---- New images

int CheckNewImageGeometry(int width, int height, int pixelBytes, const char *) {
  // Returns 1 when the size can be stored and 0 after refusing it, unlike the ZE_OK codes used
  // elsewhere. A block size that is zero or negative falls back to 262144 bytes.
  int block = g_VMBlockSize > 0 ? g_VMBlockSize : 262144;
  if (CheckRowStoreGeometry(width, height, pixelBytes, block, nullptr, nullptr) == ZE_OK) return 1;
  RefuseRowStoreGeometry(width, height, pixelBytes);
  return 0;
}

namespace {

// The common part of File New and CreateImageWindow: the record, its memory
// and its window. Null after saying why.
HWND MakeImageWindow(const NewImageRequest *q, int noWait, bool fileNew, HWND statusWindow) {
  // Any model other than RGB is treated as CMYK, which also sets the default of 5 bytes a pixel in
  // place of 4 when the request gives none.
  const bool cmyk = q->ColorModel != COLORMODEL_RGB;
  const int pb = q->PixelBytes > 0 ? q->PixelBytes : (cmyk ? 5 : 4);
  const char *untitled = GetResString(IDS_UNTITLED);
  if (!CheckNewImageGeometry(q->Width, q->Height, pb, untitled)) return nullptr;
  ImageRecord *r = NewImageRecord();
  if (!r) {
    NoStructBox(statusWindow);
    return nullptr;
  }
  // The untitled text fills both names, but IS_HASFILE stays unset, so a first Save becomes Save
  // As.
  CopyText(r->FilePath, sizeof r->FilePath, untitled);
  CopyText(r->FileName, sizeof r->FileName, untitled);
  r->UndoLevels = g_UndoLevels;
  r->Width = q->Width, r->Height = q->Height;
  r->Offset[0] = q->Offset[0], r->Offset[1] = q->Offset[1];
  r->BitsPerPixel = std::max<int32_t>(q->BitsPerPixel, 8);
  r->FileHandle = INVALID_HANDLE_VALUE;
  r->ColorModel = cmyk ? COLORMODEL_CMYK : COLORMODEL_RGB;
  // File New gives CMYK images the TIFF format and others Targa; other callers choose the format
  // in their request.
  r->FormatId = fileNew ? (cmyk ? FMT_TIFF : FMT_TARGA) : q->FormatId;
  if (cmyk) r->ImageFlags |= IF_CMYK;
  r->PixelBytes = pb;
  const int aspect = q->AspectX > 0 ? q->AspectX : 100;
  r->AspectX = (int16_t)aspect;
  r->AspectY = (int16_t)(q->AspectY > 0 ? q->AspectY : 100);
  if (fileNew) {
    r->Resolution[1] = q->Resolution[1];
    // The horizontal resolution follows the vertical one by the aspect, a percentage, and adding
    // 50 rounds to nearest: 75 at 133 gives (9975 + 50) / 100 = 100. At aspect 100 both are equal.
    r->Resolution[0] = aspect != 100 ? (q->Resolution[1] * aspect + 50) / 100 : q->Resolution[1];
  } else {
    r->Resolution[0] = q->Resolution[0], r->Resolution[1] = q->Resolution[1];
  }
  r->PaperColor = q->Paper;
  if (g_RulerState) r->ImageState |= IS_RULERS;
  if (g_GridState) r->ImageState |= IS_GRIDSNAP;
  InitViewGeometry(r, 1);
  if (CreateImageMemory(r, 1) != ZE_OK) {
    MemFree(r);
    return nullptr;
  }
  // With noWait zero the calling thread takes the mutex and, on success, still owns it when this
  // function returns. The failure path below gives it back before the record is freed.
  if (!noWait && r->Mutex) WaitForSingleObject(r->Mutex, INFINITE);
  HWND child = CreateImageChild(r);
  if (!child) {
    if (!noWait && r->Mutex) ReleaseMutex(r->Mutex);
    CreateImageMemory(r, 0);
    MemFree(r);
    ErrorBox(nullptr, "Creating New Image Edit Window", MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
    return nullptr;
  }
  if (fileNew) StatusPrintf(statusWindow, "%s", "Creating New Image Edit Window");
  HWND pane = (HWND)GetWindowLongPtrA(child, GWLP_PANE);
  r->Pane = pane;
  r->WindowState |= WST_ACTIVEIMAGE;
  r->PaneDC = GetDC(pane);
  BuildZoomMaps(r);
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    // Rows are marked blank before the windows receive the record, so a paint that arrives right
    // after finds them marked. No pixels are written here.
    memset(r->Store.RowFlags, RF_BLANK, (size_t)r->Height);
  }
  SetWindowLongPtrA(child, GWLP_RECORD, (LONG_PTR)r);
  SetWindowLongPtrA(pane, GWLP_RECORD, (LONG_PTR)r);
  BuildZoomMenu(pane, g_mainMenu);
  SetWindowTextA(child, UpdateImageTitle(child));
  RECT c;
  GetClientRect(child, &c);
  SendMessageA(child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  if (noWait) RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  SetQueueWindow(pane);
  if (fileNew) {
    StatusPrintf(statusWindow, "%s", "");
    // File New gives the DC back at once; for CreateImageWindow it stays in r->PaneDC after the
    // return.
    ReleaseDC(pane, r->PaneDC);
    r->PaneDC = nullptr;
  }
  return child;
}

}  // namespace

HWND NewImageWindow(HWND statusWindow, const NewImageRequest *q, int noWait) {
  if (!q) return nullptr;
  // This width limit applies to File New alone; CreateImageWindow relies on the geometry check in
  // MakeImageWindow.
  if (q->Width > g_MaxImageWidth) {
    ErrorBox(statusWindow, nullptr, MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_IMAGETOOWIDE),
             GetResString(IDS_UNTITLED));
    return nullptr;
  }
  return MakeImageWindow(q, noWait, true, statusWindow);
}

HWND CreateImageWindow(HWND owner, const NewImageRequest *q, int noWait) {
  return q ? MakeImageWindow(q, noWait, false, owner) : nullptr;
}

int NewImageCommand() {
  NewImageRequest q;
  // Cancelling the dialog and failing to make the window both return 2. Passing 1 for noWait means
  // the new image's mutex is not taken and the window is painted at once.
  if (!AskNewImage(&q)) return 2;
  return NewImageWindow(g_frame, &q, 1) ? 1 : 2;
}
