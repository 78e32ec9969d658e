// The image Open and Save dialog and the generic file dialog: the format
// filter from the registry, the hook that completes and checks the name
// before the dialog may close (BAK, same name, extension, CMYK, missing or
// existing files), Fastopen, Preview and Info.
#include "formats/dialogs/filedialogs.h"
#include "formats/library/importlib.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/memory/imagerec.h"
#include "core/memory/vimem.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "core/windows/imagewin.h"
#include "formats/files/drivers.h"
#include "formats/files/imagefile.h"
#include "formats/files/registry.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <commdlg.h>
#include <dlgs.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum {
  kFastOpen = 2006,
  kUseAsSpill = 2008,
  kPreviewBox = 2010,
  kPreview = 2012,
  kInfo = 2016,
  kOldImageTemplate = 2000,
  kImageTemplate = 2050,
  kFileTemplate = 2060,
  kHelp = 6820,
};

const char kBakRefused[] = "The Extension '%s' Is NOT Allowed on Image Names.";
const char kBakOpenRefused[] =
    "The Extension '%s' Is NOT Allowed on Image Names.\nRename This File to Another Name to Open It.";
const char kReplace[] = "'%s' Already Exists.\nDo You Want To Replace It?";
const char kSameName[] = "Cannot 'Save As' %s\nTo Same Name As Current Image.\nUse 'Save' Instead.";
const char kLowBits[] = "Images Less Than 8 Bits Must Be Saved\nTo A Name Different From Original.";
const char kOddExtension[] =
    "The File Extension '%s' Is Normally Not\nUsed With '%s' Files.\n\nClick OK to Save the File With This "
    "Extension, else CANCEL.";
const char kNoCmyk[] = "CMYK Images Cannot Be Saved In This Format.";
const char kNotForThis[] = "This File Type:\n%s\nIs Not Supported For This Operation.";
const char kNoRoom[] = "'%s'\nIs Too Long To Add The Extension '.%s'.\nPlease Give A Shorter Name.";
const char kSharing[] = "Sharing Violation on File:\n%s";

// What the hook works with, handed over as the dialog's custom data.
struct HookRecord {
  int mode = FDLG_OPEN;
  UINT fileOk = 0;
  const char *title = nullptr;
  char defaultExtension[16] = "";
  ImageRecord *image = nullptr;
  int format = -1;           // registry index chosen (out)
  std::vector<int> indexes;  // registry index of each listed entry, in filter order
  int count = 0;             // formats listed; then "All Images", "All Files"
  uint32_t required = 0;
  bool imageDialog = false;
  const char *filter = nullptr;  // the filter text, for the chosen entry's pattern
  OPENFILENAMEA *ofn = nullptr;
};

RECT s_imageRect, s_fileRect;  // where the dialogs were last, for the program's run

// The file dialog itself: the hook's own window in the old style, its parent
// in the explorer style.
HWND DialogOf(HWND hook) { return (GetWindowLongPtrA(hook, GWL_STYLE) & WS_CHILD) ? GetParent(hook) : hook; }

// The 1-based filter entry the type list shows now.
int ChosenEntry(HWND hook, const HookRecord *h) {
  HWND types = GetDlgItem(DialogOf(hook), cmb1);
  LRESULT at = types ? SendMessageA(types, CB_GETCURSEL, 0, 0) : CB_ERR;
  return at == CB_ERR ? (int)h->ofn->nFilterIndex : (int)at + 1;
}

// The pattern of filter entry n (1-based): the text after its description.
const char *EntryPattern(const char *filter, int n) {
  const char *p = filter;
  for (int i = 1; *p; i++) {
    const char *pattern = p + strlen(p) + 1;
    if (i == n) return pattern;
    p = pattern + strlen(pattern) + 1;
  }
  return "";
}

bool ExtensionIn(const char *list, const std::string &ext) {
  std::string l = list ? list : "";
  size_t start = 0;
  while (start <= l.size()) {
    size_t end = l.find(';', start);
    std::string item = l.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (item.rfind("*.", 0) == 0) item = item.substr(2);
    if (!item.empty() && SameNoCase(item, ext)) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

bool FileThere(const char *path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Completes the name with the chosen entry's first extension: false (after
// telling the user) when it does not fit.
bool CompleteName(HWND owner, HookRecord *h, int entry) {
  char *path = h->ofn->lpstrFile;
  std::string pattern = h->imageDialog || h->filter ? EntryPattern(h->ofn->lpstrFilter, entry) : "";
  if (pattern.empty() && h->defaultExtension[0]) pattern = std::string("*.") + h->defaultExtension;
  if (CompleteFileName(path, h->ofn->nMaxFile, pattern) >= 0) return true;
  std::string first = pattern.substr(0, pattern.find(';'));
  if (first.rfind("*.", 0) == 0) first = first.substr(2);
  ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, kNoRoom, path, first.c_str());
  return false;
}

// The format of a name under "All Images" or "All Files": its registry index,
// or -1 after telling the user.
int FormatByExtension(HWND owner, const HookRecord *h, const char *path) {
  int at = FindFormatByExtension(PathExtension(path).c_str());
  if (at < 0) {
    ReportError(ZE_UNSUPPORTED, path);
    return -1;
  }
  if (!(g_formatRegistry[at].Flags & h->required)) {
    ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, kNotForThis, g_formatRegistry[at].Description);
    return -1;
  }
  return at;
}

// The checks before an image dialog may close: true when the name is taken,
// with h->format set.
bool CheckImageName(HWND owner, HookRecord *h) {
  const int entry = ChosenEntry(owner, h);
  if (!CompleteName(owner, h, entry)) return false;
  const char *path = h->ofn->lpstrFile;
  const std::string ext = PathExtension(path);
  const bool listed = entry >= 1 && entry <= h->count;
  if (h->mode != FDLG_SAVE) {
    if (!FileThere(path)) {
      ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, GetResString(IDS_ERR_FILENOTFOUND), path);
      return false;
    }
    if (SameNoCase(ext, "BAK")) {
      ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, kBakOpenRefused, ext.c_str());
      return false;
    }
    h->format = listed ? h->indexes[entry - 1] : FormatByExtension(owner, h, path);
    return h->format >= 0;
  }
  if (SameNoCase(ext, "BAK")) {
    ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, kBakRefused, ext.c_str());
    return false;
  }
  ImageRecord *r = h->image;
  if (r && (r->ImageState & IS_HASFILE)) {
    char full[MAX_PATH] = "";
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n > 0 && n < sizeof full && SameNoCase(full, r->FilePath)) {
      if (r->BitsPerPixel >= 8)
        ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, kSameName, r->FileName);
      else
        ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, "%s", kLowBits);
      return false;
    }
  }
  int at = -1;
  if (!listed) {
    at = FormatByExtension(owner, h, path);
    if (at < 0) return false;
  } else {
    at = h->indexes[entry - 1];
    const FileFormatRecord &f = g_formatRegistry[at];
    if (!ExtensionIn(f.Extensions, ext) &&
        ErrorBox(owner, h->title, MB_OKCANCEL | MB_ICONQUESTION, kOddExtension, ext.c_str(), f.Description) != IDOK)
      return false;
  }
  if (r && (r->ImageFlags & IF_CMYK) && !(g_formatRegistry[at].Flags & FF_CMYK)) {
    ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, "%s", kNoCmyk);
    return false;
  }
  if (FileThere(path) && ErrorBox(owner, h->title, MB_YESNO | MB_ICONQUESTION, kReplace, path) != IDYES) return false;
  h->format = at;
  return true;
}

// The generic dialog's checks: completion, a missing file on open, the
// replace question on save.
bool CheckFileName(HWND owner, HookRecord *h) {
  if (!CompleteName(owner, h, ChosenEntry(owner, h))) return false;
  const char *path = h->ofn->lpstrFile;
  if (h->mode != FDLG_SAVE && !FileThere(path)) {
    ErrorBox(owner, h->title, MB_OK | MB_ICONEXCLAMATION, GetResString(IDS_ERR_FILENOTFOUND), path);
    return false;
  }
  if (h->mode == FDLG_SAVE && FileThere(path) &&
      ErrorBox(owner, h->title, MB_YESNO | MB_ICONQUESTION, kReplace, path) != IDYES)
    return false;
  return true;
}

// The file the dialog has selected now (not a wildcard), or empty.
std::string SelectedFile(HWND hook) {
  char path[MAX_PATH] = "";
  HWND dlg = DialogOf(hook);
  if (dlg != hook) {
    // The name box's text, in the folder shown unless it names its own.
    char spec[MAX_PATH] = "";
    if (SendMessageA(dlg, CDM_GETSPEC, sizeof spec, (LPARAM)spec) <= 0) return "";
    if (spec[0] == '\\' || spec[0] == '/' || (spec[0] && spec[1] == ':')) {
      CopyText(path, sizeof path, spec);
    } else {
      char folder[MAX_PATH] = "";
      if (SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof folder, (LPARAM)folder) <= 0) return "";
      std::string joined = folder;
      if (!joined.empty() && joined.back() != '\\') joined += '\\';
      CopyText(path, sizeof path, (joined + spec).c_str());
    }
  } else {
    // The old style: the file list's selection (the name box follows it only
    // after the hook has seen the change), else the name box.
    char name[MAX_PATH] = "";
    HWND files = GetDlgItem(dlg, lst1);
    const LRESULT at = files ? SendMessageA(files, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (at != LB_ERR && SendMessageA(files, LB_GETTEXTLEN, at, 0) < (LRESULT)sizeof name)
      SendMessageA(files, LB_GETTEXT, at, (LPARAM)name);
    else
      GetDlgItemTextA(dlg, edt1, name, sizeof name);
    if (name[0] == '\\' || name[0] == '/' || (name[0] && name[1] == ':')) {
      CopyText(path, sizeof path, name);
    } else {
      char here[MAX_PATH] = "";
      GetCurrentDirectoryA(sizeof here, here);
      std::string joined = here;
      if (!joined.empty() && joined.back() != '\\') joined += '\\';
      CopyText(path, sizeof path, (joined + name).c_str());
    }
  }
  if (!path[0] || strpbrk(path, "*?") || !FileThere(path)) return "";
  return path;
}

// Info: what the program can tell about the selected file.
void ShowSelectedInfo(HWND hook) {
  const std::string path = SelectedFile(hook);
  if (!path.empty()) ShowImageFileInfo(DialogOf(hook), path.c_str());
}

// Fastopen and Use as Spill follow a probe of the selected file.
void FollowSelection(HWND hook, const HookRecord *h) {
  if (!h->imageDialog || h->mode != FDLG_OPEN) return;
  HWND fast = GetDlgItem(hook, kFastOpen), spill = GetDlgItem(hook, kUseAsSpill);
  const std::string path = SelectedFile(hook);
  ImageFileInfo info = {};
  SilentBoxes quiet;  // a file its reader refuses only leaves the buttons off
  const bool probed = !path.empty() && ProbeImageFile(path.c_str(), -1, &info) == ZE_OK;
  OptionBlock *o = Options();
  const bool fastOk = probed && !(info.Flags & (IF_COMPRESSED | IF_NOBACKING));
  EnableWindow(fast, fastOk);
  CheckDlgButton(hook, kFastOpen, fastOk && o && !(o->fileOpenMode & 1) ? BST_CHECKED : BST_UNCHECKED);
  // Use as Spill stays off: the image memory cannot yet write an image's
  // rows back into the file it was opened from.
  EnableWindow(spill, FALSE);
  CheckDlgButton(hook, kUseAsSpill, BST_UNCHECKED);
  // The preview follows: the file's thumbnail, or the crossed box for what
  // is no image the program reads.
  if (g_ThumbnailFlag & 1) StartOpenPreviewThread(GetDlgItem(hook, kPreviewBox), probed ? path.c_str() : nullptr);
}

void StartHook(HWND hook, HookRecord *h) {
  SetWindowLongPtrA(hook, DWLP_USER, (LONG_PTR)h);
  if (!h->imageDialog) return;
  const bool open = h->mode == FDLG_OPEN;
  for (int id : {kFastOpen, kUseAsSpill}) {
    EnableWindow(GetDlgItem(hook, id), FALSE);
    ShowWindow(GetDlgItem(hook, id), open ? SW_SHOW : SW_HIDE);
  }
  CheckDlgButton(hook, kPreview, (g_ThumbnailFlag & 1) ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageA(hook, kPreviewBox, PBM_SETPICTURE, 0, 0);
}

void PlaceDialog(HWND hook, const HookRecord *h) {
  RECT *rect = h->imageDialog ? &s_imageRect : &s_fileRect;
  HWND dlg = DialogOf(hook);
  RECT now;
  GetWindowRect(dlg, &now);
  if (rect->right > rect->left) {
    RECT place = {rect->left, rect->top, rect->left + now.right - now.left, rect->top + now.bottom - now.top};
    PlaceWindow(dlg, &place);
  } else {
    CentreOnFrame(dlg);
  }
}

UINT_PTR CALLBACK FileHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  HookRecord *h = (HookRecord *)GetWindowLongPtrA(hook, DWLP_USER);
  if (message == WM_INITDIALOG) {
    h = (HookRecord *)((OPENFILENAMEA *)lParam)->lCustData;
    StartHook(hook, h);
    if (DialogOf(hook) == hook) PlaceDialog(hook, h);  // the explorer style places on its notification
    return TRUE;
  }
  if (!h) return FALSE;
  if (message == h->fileOk) {
    HWND owner = DialogOf(hook);
    const bool taken = h->imageDialog ? CheckImageName(owner, h) : CheckFileName(owner, h);
    // Non-zero refuses the name: the old style reads the hook's own result,
    // the explorer style the dialog's message result.
    SetWindowLongPtrA(hook, DWLP_MSGRESULT, taken ? 0 : 1);
    if (taken) StopOpenPreviewThread();
    return taken ? FALSE : TRUE;
  }
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kFastOpen:
          if (OptionBlock *o = Options()) {
            if (IsDlgButtonChecked(hook, kFastOpen) == BST_CHECKED)
              o->fileOpenMode &= ~1;
            else
              o->fileOpenMode |= 1;
          }
          return TRUE;
        case kPreview:
          if (IsDlgButtonChecked(hook, kPreview) == BST_CHECKED) {
            g_ThumbnailFlag |= 1;
            const std::string path = SelectedFile(hook);
            StartOpenPreviewThread(GetDlgItem(hook, kPreviewBox), path.empty() ? nullptr : path.c_str());
          } else {
            g_ThumbnailFlag &= ~1;
            StopOpenPreviewThread();
            SendDlgItemMessageA(hook, kPreviewBox, PBM_SETPICTURE, 0, 0);
          }
          return TRUE;
        case kPreviewDone: SetCursor(LoadCursorA(nullptr, IDC_ARROW)); return TRUE;
        case kInfo: ShowSelectedInfo(hook); return TRUE;
        case kHelp: ShowHelpContext(g_helpContext); return TRUE;
        case lst1:  // the old style's file list
          if (HIWORD(wParam) == LBN_SELCHANGE) FollowSelection(hook, h);
          break;
      }
      break;
    case WM_NOTIFY: {
      const OFNOTIFYA *n = (const OFNOTIFYA *)lParam;
      switch (n->hdr.code) {
        case CDN_INITDONE: PlaceDialog(hook, h); break;
        case CDN_SELCHANGE: FollowSelection(hook, h); break;
        case CDN_SHAREVIOLATION:
          ErrorBox(DialogOf(hook), h->title, MB_OK | MB_ICONEXCLAMATION, kSharing, n->pszFile ? n->pszFile : "");
          SetWindowLongPtrA(hook, DWLP_MSGRESULT, OFN_SHAREFALLTHROUGH);
          return TRUE;
        case CDN_HELP: ShowHelpContext(g_helpContext); break;
      }
      break;
    }
    case WM_SETCURSOR:
      // While the preview is being made the dialog stays usable: the arrow with the hourglass.
      if (IsOpenPreviewRunning()) {
        SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING));
        SetWindowLongPtrA(hook, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      StopOpenPreviewThread();
      GetWindowRect(DialogOf(hook), h->imageDialog ? &s_imageRect : &s_fileRect);
      break;
  }
  return FALSE;
}

// Runs the common dialog with the hook; 1 on OK, 2 on cancel or failure.
int RunFileDialog(OPENFILENAMEA *of, HookRecord *h, UINT helpContext) {
  const bool explorer = g_ExplorerStyleDlgs != 0;
  h->ofn = of;
  h->fileOk = RegisterWindowMessageA(FILEOKSTRINGA);
  of->lStructSize = sizeof *of;
  of->hInstance = g_instance;
  of->lpfnHook = FileHookProc;
  of->lCustData = (LPARAM)h;
  of->Flags |= OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
  if (explorer) {
    of->Flags |= OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLESIZING;
    of->lpTemplateName = MAKEINTRESOURCEA(h->imageDialog ? kImageTemplate : kFileTemplate);
  } else if (h->imageDialog) {
    // The old style's whole dialog is the program's; other files keep the system's.
    of->Flags |= OFN_ENABLETEMPLATE | OFN_SHOWHELP;
    of->lpTemplateName = MAKEINTRESOURCEA(kOldImageTemplate);
  }
  if (h->mode != FDLG_OPEN) of->Flags |= OFN_HIDEREADONLY;
  of->hwndOwner = ModalOwner(of->hwndOwner);
  BOOL ok;
  {
    ModalScope modal(helpContext);
    ok = h->mode == FDLG_SAVE ? GetSaveFileNameA(of) : GetOpenFileNameA(of);
  }
  if (!ok) {
    ReportCommDlgError(CommDlgExtendedError(), of->hwndOwner);
    return 2;
  }
  return 1;
}

// The folder of the chosen file written back, without a closing backslash.
void KeepFolder(char *folder, const char *path) {
  if (!folder) return;
  std::string f = PathFolder(path);
  if (f.size() > 3 && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  CopyText(folder, MAX_PATH, f.c_str());
}

// The folder to start in, without its trailing backslash (a root keeps it).
std::string StartFolder(const char *folder) {
  std::string f = folder ? folder : "";
  if (f.size() > 3 && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f;
}

// Whether the program can write files of the registry record: an own driver
// with a write path, or the outside image-format library.
bool CanWriteFormat(const FileFormatRecord &f) {
  if (f.Flags & FF_NOSAVE) return false;
  if (f.Flags & FF_LIBRARY) return ImportLibCanWrite(f.FormatId);
  return (f.Flags & FF_OWNDRIVER) && GetFormatDriver(f.FormatId).createWrite != DefaultFormatDriver().createWrite;
}

}  // namespace

void ShowImageFileInfo(HWND owner, const char *path) {
  ImageFileInfo info = {};
  int rc = ProbeImageFile(path, -1, &info);
  if (rc == ZE_OK)
    ShowImageInfo(&info, path, owner, 0);
  else
    FileInfoDialog(path, rc == ZE_SYSTEM && TC().lastError == ERROR_SHARING_VIOLATION);
}

int ImageFileDialog(HWND owner, char *path, ImageRecord *image, char *folder, int mode, const char *title,
                    int *filterIndex, int *format, uint32_t required) {
  Locked<CritSec> lock(g_dialogLock);
  const bool save = mode == FDLG_SAVE;
  std::vector<FileFormatRecord> offered;
  {
    Locked<CritSec> options(g_optionsLock);
    offered.assign(g_formatRegistry, g_formatRegistry + FORMAT_RECORDS);
  }
  int count = g_formatCount;
  if (save)
    for (int i = 0; i < count; i++)
      if (!CanWriteFormat(offered[i])) offered[i].Flags |= FF_NOSAVE;
  HookRecord h;
  h.indexes.assign(count + 1, -1);
  char *filter = BuildFormatFilter(offered.data(), &count, h.indexes.data(), save ? FF_NOSAVE : FF_NOOPEN, required);
  if (!filter) {
    ReportError(ZE_NOMEM, title);
    return 2;
  }
  h.mode = mode;
  h.title = title;
  h.image = image;
  h.count = count;
  h.required = required;
  h.imageDialog = true;

  // The entry to start on: the saved image's format, else the last type chosen.
  int last = g_FileTypeSelect;
  if (save && image && (image->ImageState & IS_HASFILE)) last = image->FormatId;
  int entry = filterIndex ? *filterIndex : 0;
  if (last == FILETYPE_ALLFILES)
    entry = count + 2;
  else if (last == FILETYPE_ALLIMAGES || last == -1)
    entry = count + 1;
  else
    for (int i = 0; i < count; i++)
      if (g_formatRegistry[h.indexes[i]].FormatId == last) entry = i + 1;
  if (entry <= 0 || entry > count + 2) entry = count + 1;

  const std::string start = StartFolder(folder);
  OPENFILENAMEA of = {};
  of.hwndOwner = owner;
  of.lpstrFilter = filter;
  of.nFilterIndex = (DWORD)entry;
  of.lpstrFile = path;
  of.nMaxFile = MAX_PATH;
  of.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  of.lpstrTitle = title;
  // Open shows the thread's read-only choice and keeps what the user leaves in it.
  OptionBlock *o = Options();
  if (mode == FDLG_OPEN && o && o->openReadOnly) of.Flags |= OFN_READONLY;
  const int rc = RunFileDialog(&of, &h, save ? CMD_FileSave : CMD_FileOpen);
  if (rc == 1) {
    if (mode == FDLG_OPEN && o) o->openReadOnly = (of.Flags & OFN_READONLY) ? 1 : 0;
    const int chosen = (int)of.nFilterIndex;
    if (filterIndex) *filterIndex = chosen;
    if (format) *format = h.format;
    g_FileTypeSelect = chosen == count + 2              ? FILETYPE_ALLFILES
                       : chosen >= 1 && chosen <= count ? g_formatRegistry[h.indexes[chosen - 1]].FormatId
                                                        : FILETYPE_ALLIMAGES;
    KeepFolder(folder, path);
  }
  MemFree(filter);
  return rc;
}

int FileDialog(HWND owner, char *path, char *folder, const char *defaultExtension, int mode, const char *title,
               const char *filter, int *filterIndex) {
  Locked<CritSec> lock(g_dialogLock);
  HookRecord h;
  h.mode = mode;
  h.title = title;
  h.filter = filter;
  if (defaultExtension) CopyText(h.defaultExtension, sizeof h.defaultExtension, defaultExtension);
  const std::string start = StartFolder(folder);
  OPENFILENAMEA of = {};
  of.hwndOwner = owner;
  of.lpstrFilter = filter;
  of.nFilterIndex = filterIndex && *filterIndex > 0 ? (DWORD)*filterIndex : 1;
  of.lpstrFile = path;
  of.nMaxFile = MAX_PATH;
  of.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  of.lpstrTitle = title;
  of.Flags = OFN_HIDEREADONLY;
  const int rc = RunFileDialog(&of, &h, 6099);
  if (rc == 1) {
    if (filterIndex) *filterIndex = (int)of.nFilterIndex;
    KeepFolder(folder, path);
  }
  return rc;
}

int ObjectsFileDialog(char *path, int command) {
  static const char kObjects[] = "Object Files (*.ZAO)\0*.ZAO\0Lasso Files (*.LSO)\0*.LSO\0All Files (*.*)\0*.*\0";
  static const char kLasso[] = "Lasso Files (*.LSO)\0*.LSO\0Object Files (*.ZAO)\0*.ZAO\0All Files (*.*)\0*.*\0";
  static const char kIllustrator[] = "Illustrator Files (*.AI)\0*.AI\0All Files (*.*)\0*.*\0";
  const char *title = "Open Object File", *filter = kObjects, *ext = "zao";
  char *folder = g_ObjectFilePath;
  int mode = FDLG_OPEN;
  switch (command) {
    case CMD_FileSave:
    case CMD_FileSaveAs:
    case CMD_FileSaveObjs:
    case CMD_FileSaveObjsAs:
    case CMD_FileSaveSelObjs: title = "Save Object File", mode = FDLG_SAVE; break;
    case CMD_FileImportAI:
      title = "Import Illustrator", filter = kIllustrator, folder = g_ImportFilePath, ext = "ai";
      break;
    case CMD_LassoLoad:
    case CMD_LassoMerge: title = "Open Lasso File", filter = kLasso, folder = g_LassoFilePath, ext = "lso"; break;
    case CMD_LassoSave:
    case CMD_LassoSaveSelected:
      title = "Save Lasso File", filter = kLasso, folder = g_LassoFilePath, ext = "lso", mode = FDLG_SAVE;
      break;
  }
  char chosen[MAX_PATH] = "";
  int index = 1;
  if (FileDialog(g_frame, chosen, folder, ext, mode, title, filter, &index) != 1) return 2;
  CopyText(path, MAX_PATH, chosen);
  return 1;
}
