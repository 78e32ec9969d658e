// The smaller common dialogs: the colour chooser with its palette-file menu
// and *.WPL files, the folder chooser (the shell's folder browser, or the
// program's own "Select Directory" dialog), the File Info dialogs, the print
// dialog of an image, and the message of a common-dialog error code.
#include "formats/dialogs/filedialogs.h"
#include "queue/queue.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/notavailable.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "resources/resource.h"
#include <cderr.h>
#include <commdlg.h>
#include <shlobj.h>
#include <cstring>
#include <string>

namespace {

// Ids of the controls this code creates or fills. The kDir and kInfo values must match the
// controls in the dialog templates, while kPaletteButton and kPaletteName belong to windows
// ColorHookProc creates itself.
enum {
  kPaletteButton = 730,
  kPaletteName = 731,
  // The menu picks start at 1 because TrackPopupMenu returns 0 when the menu is dismissed without
  // a choice.
  kMenuOpen = 1,
  kMenuSave = 2,
  kMenuSaveAs = 3,
  kDirFolder = 32501,
  kDirList = 32502,
  kDirDrives = 32503,
  kInfoName = 9961,
  kInfoDate = 9962,
  kInfoSize = 9963,
  kHelp = 6820,
};

struct CommDlgError {
  DWORD code;
  const char *text;
};
// Codes as CommDlgExtendedError returns them. CommDlgErrorText scans from the top and takes the
// first match, so the order is free but a repeated code would hide its later entry. 0 is left out:
// it means the user cancelled.
const CommDlgError kCommDlgErrors[] = {
    {0xFFFF, "Creation of CD failed on call to DialogBox()"},
    {1, "Invalid structure size passed to CD"},
    {2, "Failure initializing CD.  Possibly\n\r due to insufficient memory."},
    {3, "Failure finding custom template for CD"},
    {4, "Instance handle not passed to CD"},
    {5, "Failure loading specified string"},
    {6, "Failure finding specified resource"},
    {7, "Failure loading specified resource"},
    {8, "Failure locking specified resource"},
    {9, "Failure allocating memory for internal CD structure"},
    {10, "Failure locking memory for internal CD structure"},
    {11, "No hook function passed to CD but ENABLEHOOK\n\r was passed as a flag"},
    {0x1001, "Failure setting up resources for CD"},
    {0x1002, "Failure parsing strings in [devices]\n\rsection of WIN.INI"},
    {0x1003, "PD_RETURNDEFAULT flag was set but either the \n\rhDevMode or hDevNames field was nonzero"},
    {0x1004, "Failure loading the printers device driver"},
    {0x1005, "The printer driver failed to initialize a DEVMODE data structure"},
    {0x1006, "Print CD failed during initialization"},
    {0x1007, "No printer device drivers were found"},
    {0x1008, "No default printer was found"},
    {0x1009, "Data in DEVMODE contradicts data in DEVNAMES"},
    {0x100A, "Failure creating an IC"},
    {0x100B, "Printer not found"},
    {0x2001, "No fonts exist"},
    {0x3001, "Failure subclassing during initialization of CD"},
    {0x3002, "Invalid filename passed to FileOpen or FileSave"},
    {0x3003, "Buffer passed to CD too small to accommodate string"},
};

// ---- Colour chooser

COLORREF s_custom[16];
// Set at the first ChooseColorDialog call, whether or not the default palette could be read, so a
// missing file is not tried again at each opening.
bool s_customLoaded;
char s_paletteFile[MAX_PATH];  // the palette file last read or written, for the program's run
// Where each dialog stood when it was last closed, in screen coordinates. They start empty, which
// ColorHookProc takes to mean that the chooser has no earlier place.
RECT s_colorRect, s_dirRect, s_infoRect;

// Pairs of label and pattern, each ended by a NUL. The list needs an empty string at its end,
// which the last written NUL and the literal's own one make together.
const char kPaletteFilter[] = "Win Palette (*.WPL)\0*.WPL\0All Files (*.*)\0*.*\0";

// The chooser's own controls may carry the ids of ours: ours are kept by handle.
HWND s_paletteButton, s_paletteName;

void ShowPaletteName(HWND) { SetWindowTextA(s_paletteName, s_paletteFile[0] ? s_paletteFile : "(none)"); }

// Asks for a palette file name: 1 with path filled.
int AskPaletteName(HWND owner, bool save, char *path) {
  // One structure serves both dialogs; save picks the title, the flags and the function called.
  // path must hold MAX_PATH characters.
  OPENFILENAMEA of = {};
  of.lStructSize = sizeof of;
  of.hwndOwner = ModalOwner(owner);
  of.lpstrFilter = kPaletteFilter;
  of.nFilterIndex = 1;
  of.lpstrFile = path;
  of.nMaxFile = MAX_PATH;
  of.lpstrDefExt = "wpl";
  of.lpstrInitialDir = g_PaletteFilePath[0] ? g_PaletteFilePath : nullptr;
  of.lpstrTitle = save ? "Save Palette As" : "Open Palette";
  of.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER |
             (save ? (DWORD)OFN_OVERWRITEPROMPT : (DWORD)OFN_FILEMUSTEXIST);
  // The dialog takes the buffer's content as the first file name to show, and callers pass it
  // uninitialised, so it has to be emptied before the call.
  path[0] = 0;
  ModalScope modal;
  BOOL ok = save ? GetSaveFileNameA(&of) : GetOpenFileNameA(&of);
  // A plain cancel gives error code 0, which ReportCommDlgError ignores, so only a real failure
  // brings up a message.
  if (!ok) ReportCommDlgError(CommDlgExtendedError(), owner);
  return ok ? 1 : 0;
}

// The dialog's custom-colour boxes show the array only when it is handed in
// again: the chooser is closed and reopened on the new colours.
void RefreshCustomColors(HWND dlg) { InvalidateRect(dlg, nullptr, TRUE); }

// Writes s_custom to a palette file. It asks for a name when asNew is set or when no file has been
// read or written yet; otherwise it overwrites the remembered file without asking.
void SavePalette(HWND dlg, bool asNew) {
  char path[MAX_PATH];
  if (asNew || !s_paletteFile[0]) {
    if (!AskPaletteName(dlg, true, path)) return;
  } else {
    CopyText(path, sizeof path, s_paletteFile);
  }
  int rc = WritePaletteFile(path, (const uint32_t *)s_custom);
  if (rc != ZE_OK) {
    ReportError(rc, path);
    return;
  }
  // The name is taken over only after the write has succeeded, so a failed Save As leaves the
  // earlier file as the target of the next Save.
  CopyText(s_paletteFile, sizeof s_paletteFile, path);
  ShowPaletteName(dlg);
}

// Pops the palette menu up at the button's top right corner and carries out the choice before
// returning. Opening a file changes s_custom and then asks for the chooser to be restarted through
// a posted IDRETRY, which ColorHookProc handles.
void PaletteMenu(HWND dlg) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_STRING, kMenuOpen, "Open Palette...");
  AppendMenuA(menu, MF_STRING, kMenuSave, "Save Palette...");
  AppendMenuA(menu, MF_STRING, kMenuSaveAs, "Save Palette As...");
  RECT r;
  GetWindowRect(s_paletteButton, &r);
  // TPM_RETURNCMD hands the choice back as the return value instead of sending the dialog a
  // WM_COMMAND, so these small ids cannot be mistaken there for IDOK or IDCANCEL, which have the
  // same values 1 and 2.
  int pick = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.right, r.top, 0, dlg, nullptr);
  DestroyMenu(menu);
  if (pick == kMenuOpen) {
    char path[MAX_PATH];
    if (!AskPaletteName(dlg, false, path)) return;
    int rc = ReadPaletteFile(path, (uint32_t *)s_custom);
    if (rc != ZE_OK && rc != ZE_EOF) {
      ReportError(rc, path);
      return;
    }
    CopyText(s_paletteFile, sizeof s_paletteFile, path);
    ShowPaletteName(dlg);
    // The chooser keeps its own copy of the custom colours: it ends and
    // starts again on the colours read.
    if (rc == ZE_OK) PostMessageA(dlg, WM_COMMAND, IDRETRY, 0);
    RefreshCustomColors(dlg);
  } else if (pick == kMenuSave || pick == kMenuSaveAs) {
    SavePalette(dlg, pick == kMenuSaveAs);
  }
}

// Lives on ChooseColorDialog's stack for one showing of the chooser. The hook reaches it through
// lCustData and sets reopen to tell the caller that the cancel it is about to see is a restart.
struct ColorRun {
  bool reopen = false;
};

// Adds the palette controls to the system's colour chooser and turns IDRETRY into a close with
// reopen set. Returning 0 leaves a message to the dialog's own handling.
UINT_PTR CALLBACK ColorHookProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const CHOOSECOLORA *cc = (const CHOOSECOLORA *)lParam;
      SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)cc->lCustData);
      // The palette button and the file's name below the dialog's own controls.
      RECT c;
      GetClientRect(dlg, &c);
      const int extra = 60;
      RECT w;
      GetWindowRect(dlg, &w);
      // The window grows by 60 pixels while c keeps the old client height. The button then takes
      // c.bottom + 4 to + 26 and the name c.bottom + 30 to + 46, both inside the added strip.
      SetWindowPos(dlg, nullptr, 0, 0, w.right - w.left, w.bottom - w.top + extra, SWP_NOMOVE | SWP_NOZORDER);
      HFONT font = (HFONT)SendMessageA(dlg, WM_GETFONT, 0, 0);
      HWND button = CreateWindowExA(0, "BUTTON", "Load/Save Palette... >>", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8,
                                    c.bottom + 4, 180, 22, dlg, (HMENU)(INT_PTR)kPaletteButton, g_instance, nullptr);
      HWND name =
          CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_PATHELLIPSIS, 8, c.bottom + 30,
                          c.right - 16, 16, dlg, (HMENU)(INT_PTR)kPaletteName, g_instance, nullptr);
      s_paletteButton = button, s_paletteName = name;
      SendMessageA(button, WM_SETFONT, (WPARAM)font, 0);
      SendMessageA(name, WM_SETFONT, (WPARAM)font, 0);
      ShowPaletteName(dlg);
      if (s_colorRect.right > s_colorRect.left) {
        // A copy is passed, so s_colorRect changes only when the chooser is destroyed.
        RECT place = s_colorRect;
        PlaceWindow(dlg, &place);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kPaletteButton && (HWND)lParam == s_paletteButton) {
        PaletteMenu(dlg);
        return TRUE;
      }
      if (LOWORD(wParam) == IDRETRY) {
        ColorRun *run = (ColorRun *)GetWindowLongPtrA(dlg, DWLP_USER);
        // The flag must be set before the cancel is posted: ChooseColorA returns FALSE as for a
        // real cancel, and only the flag tells the two apart.
        if (run) run->reopen = true;
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      // Last chance to read the position, since the window is still there. A restarted chooser
      // therefore comes back where the closed one stood. The handles are cleared because the
      // controls go with the dialog.
      GetWindowRect(dlg, &s_colorRect);
      s_paletteButton = s_paletteName = nullptr;
      break;
  }
  return 0;
}

// ---- Folder chooser

int CALLBACK BrowseCallback(HWND w, UINT message, LPARAM lParam, LPARAM data) {
  // data is the starting folder's path, or null when the caller gave none; then the browser keeps
  // its own first selection.
  if (message == BFFM_INITIALIZED && data) SendMessageA(w, BFFM_SETSELECTIONA, TRUE, data);
  if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH] = "";
    using PathFn = BOOL(WINAPI *)(LPCITEMIDLIST, LPSTR);
    PathFn toPath = (PathFn)(void *)GetProcFromModule("SHELL32.DLL", "SHGetPathFromIDListA");
    // An item with no file system path, such as a virtual folder, fails the conversion, and the
    // status line keeps its earlier text.
    if (toPath && toPath((LPCITEMIDLIST)lParam, path)) SendMessageA(w, BFFM_SETSTATUSTEXTA, 0, (LPARAM)path);
  }
  return 0;
}

// The shell's folder browser, looked up at run time: 1 with result filled,
// 2 on cancel.
int BrowseForFolder(const char *start, char *result) {
  using BrowseFn = LPITEMIDLIST(WINAPI *)(LPBROWSEINFOA);
  using PathFn = BOOL(WINAPI *)(LPCITEMIDLIST, LPSTR);
  using MallocFn = HRESULT(WINAPI *)(DWORD, IMalloc **);
  BrowseFn browse = (BrowseFn)(void *)GetProcFromModule("SHELL32.DLL", "SHBrowseForFolderA");
  PathFn toPath = (PathFn)(void *)GetProcFromModule("SHELL32.DLL", "SHGetPathFromIDListA");
  MallocFn getMalloc = (MallocFn)(void *)GetProcFromModule("OLE32.DLL", "CoGetMalloc");
  // Without any one of the three functions the browser cannot be run or its result cannot be
  // freed, so the call ends as a cancel does.
  if (!browse || !toPath || !getMalloc) return 2;
  char shown[MAX_PATH] = "";
  BROWSEINFOA bi = {};
  bi.hwndOwner = ModalOwner(nullptr);
  bi.pszDisplayName = shown;
  bi.lpszTitle = "Choose a Folder";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  bi.lpfn = BrowseCallback;
  bi.lParam = (LPARAM)(start && start[0] ? start : nullptr);
  LPITEMIDLIST list;
  {
    ModalScope modal;
    list = browse(&bi);
  }
  if (!list) return 2;
  char path[MAX_PATH] = "";
  // The path is taken out before the list is freed, and the outcome is tested only afterwards, so
  // the list is released on failure too.
  const bool ok = toPath(list, path) != 0;
  IMalloc *m = nullptr;
  // The shell allocates the returned list and leaves it to the caller, who must free it with the
  // COM task allocator.
  if (getMalloc(1, &m) == S_OK && m) {
    m->Free(list);
    m->Release();
  }
  if (!ok) return 2;
  CopyText(result, MAX_PATH, path);
  return 1;
}

// The old style's "Select Directory": the current folder, its subfolders and the drives.
void FillDirectory(HWND dlg) {
  // The process's current directory is the dialog's whole state: the handlers change it and then
  // call this to redraw everything from it.
  char here[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof here, here);
  SetDlgItemTextA(dlg, kDirFolder, here);
  SendDlgItemMessageA(dlg, kDirList, LB_RESETCONTENT, 0, 0);
  char pattern[] = "*.*";
  // DDL_EXCLUSIVE keeps ordinary files out, so the list holds subfolders only, shown in brackets,
  // with [..] to go up.
  SendDlgItemMessageA(dlg, kDirList, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, (LPARAM)pattern);
  SendDlgItemMessageA(dlg, kDirDrives, CB_RESETCONTENT, 0, 0);
  char drives[] = "*";
  SendDlgItemMessageA(dlg, kDirDrives, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, (LPARAM)drives);
  char current[8];
  // Setting bit 0x20 makes the drive letter lower case, the form CB_DIR lists drives in: for
  // C:\Photos, 'C' (0x43) becomes 'c' (0x63) and the entry selected is [-c-].
  FormatText(current, sizeof current, "[-%c-]", (char)(here[0] | 0x20));
  SendDlgItemMessageA(dlg, kDirDrives, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)current);
}

// lParam is the caller's result buffer, kept in DWLP_USER and written only on OK. Browsing moves
// the current directory of the process, which ChooseDirectory puts back afterwards.
INT_PTR CALLBACK DirectoryProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      FillDirectory(dlg);
      PlaceWindow(dlg, &s_dirRect);
      return TRUE;
    case WM_COMMAND: {
      char item[MAX_PATH] = "";
      if (LOWORD(wParam) == kDirList && HIWORD(wParam) == LBN_DBLCLK) {
        // DlgDirSelectExA strips the brackets and returns nonzero for a folder. The name is
        // relative, so it works only while the current directory is still the one listed.
        if (DlgDirSelectExA(dlg, item, sizeof item, kDirList) && SetCurrentDirectoryA(item)) FillDirectory(dlg);
        return TRUE;
      }
      if (LOWORD(wParam) == kDirDrives && HIWORD(wParam) == CBN_SELCHANGE) {
        DlgDirSelectComboBoxExA(dlg, item, sizeof item, kDirDrives);
        // If the drive cannot be entered, the current directory stays as it was, and the refill
        // selects the old drive again.
        SetCurrentDirectoryA(item);
        FillDirectory(dlg);
        return TRUE;
      }
      // The folder shown is the answer, not the list's highlighted entry: a subfolder counts only
      // once it has been entered by a double click.
      if (LOWORD(wParam) == IDOK) GetDlgItemTextA(dlg, kDirFolder, (char *)GetWindowLongPtrA(dlg, DWLP_USER), MAX_PATH);
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) GetWindowRect(dlg, &s_dirRect);
      if (OptionsDialogButton(dlg, LOWORD(wParam), g_helpContext)) return TRUE;
      break;
    }
  }
  return FALSE;
}

// ---- File Info

struct InfoData {
  const char *path;
};

// Fills the fields once, from the path in lParam. If the file's attributes cannot be read, only
// the name is set, and the date and size fields keep the template's text.
INT_PTR CALLBACK FileInfoProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const InfoData *d = (const InfoData *)lParam;
      SetDlgItemTextA(dlg, kInfoName, d->path);
      WIN32_FILE_ATTRIBUTE_DATA a = {};
      if (GetFileAttributesExA(d->path, GetFileExInfoStandard, &a)) {
        FILETIME local;
        SYSTEMTIME t;
        // File times are stored in UTC, so the stamp is moved to local time before it is split
        // into fields.
        FileTimeToLocalFileTime(&a.ftLastWriteTime, &local);
        FileTimeToSystemTime(&local, &t);
        char text[64];
        // Month comes first and nothing is padded: 4 July 2001, five past nine, reads 7/4/2001
        // (9:5:0).
        FormatText(text, sizeof text, "%d/%d/%d (%d:%d:%d)", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
        SetDlgItemTextA(dlg, kInfoDate, text);
        // The high half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined. A high half of 1 and a low half of 0 give 4294967296 bytes.
        const unsigned long long size = ((unsigned long long)a.nFileSizeHigh << 32) | a.nFileSizeLow;
        FormatText(text, sizeof text, "%llu bytes", size);
        SetDlgItemTextA(dlg, kInfoSize, text);
      }
      PlaceWindow(dlg, &s_infoRect);
      return TRUE;
    }
    case WM_COMMAND:
      // Closed either way, it comes back where it was.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) GetWindowRect(dlg, &s_infoRect);
      if (OptionsDialogButton(dlg, LOWORD(wParam), CMD_WindowShowImageInfo)) return TRUE;
      break;
  }
  return FALSE;
}

// ---- Print

PRINTDLGA s_print;  // the printer chosen last, kept for the program's run

}  // namespace

const char *CommDlgErrorText(DWORD code) {
  for (const CommDlgError &e : kCommDlgErrors)
    if (e.code == code) return e.text;
  return "Unknown error.";
}

// Code 0 returns silently, so callers can pass CommDlgExtendedError's result straight on after a
// cancel.
void ReportCommDlgError(DWORD code, HWND owner) {
  if (!code) return;
  ErrorBox(owner, "Common Dialog Error", MB_OK | MB_ICONSTOP, "%s", CommDlgErrorText(code));
}

// The file is 16 raw 32-bit colours, 64 bytes without a header. They go through a local array, so
// colors is untouched unless all of them were read; fewer bytes give ZE_EOF.
int ReadPaletteFile(const char *path, uint32_t colors[16]) {
  UniqueHandle h(OpenFileHandle(path, 0, ZS_DENYNONE_READ));
  if (!h) return SaveLastError(ZE_SYSTEM);
  uint32_t bytes[16];
  if (ReadFileBytes(h.get(), bytes, sizeof bytes) != sizeof bytes) return ZE_EOF;
  memcpy(colors, bytes, sizeof bytes);
  return ZE_OK;
}

// Writes the same 64 raw bytes that ReadPaletteFile expects. An existing file is emptied on
// opening, so a failed write does not leave the old palette in place.
int WritePaletteFile(const char *path, const uint32_t colors[16]) {
  UniqueHandle h(OpenFileHandle(path, ZF_WRONLY | ZF_CREAT | ZF_TRUNC, 0));
  if (!h) return SaveLastError(ZE_SYSTEM);
  if (WriteFileBytes(h.get(), colors, 16 * sizeof(uint32_t)) != 16 * sizeof(uint32_t)) return SaveLastError(ZE_SYSTEM);
  return ZE_OK;
}

// Returns 1 with *color replaced, or 0 with it unchanged on cancel or failure. The custom colours
// in s_custom are shared by all calls and outlast each one.
int ChooseColorDialog(HWND owner, uint32_t *color) {
  if (!color) return 0;
  if (!s_customLoaded) {
    s_customLoaded = true;
    if (g_PaletteDefaultName[0] && ReadPaletteFile(g_PaletteDefaultName, (uint32_t *)s_custom) == ZE_OK)
      CopyText(s_paletteFile, sizeof s_paletteFile, g_PaletteDefaultName);
  }
  const uint32_t c = *color;
  // *color holds red in its high bits and COLORREF holds it in the low ones, so the bytes are
  // swapped here and back again at the end. 0xFF8000 splits into 255, 128, 0 and becomes COLORREF
  // 0x0080FF.
  COLORREF chosen = RGB((c >> 16) & 255, (c >> 8) & 255, c & 255);
  // Each pass shows the chooser once. Only a restart after reading a palette goes round again,
  // starting from the same colour but with the new custom ones.
  for (;;) {
    ColorRun run;
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = ModalOwner(owner);
    cc.rgbResult = chosen;
    cc.lpCustColors = s_custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
    cc.lpfnHook = ColorHookProc;
    cc.lCustData = (LPARAM)&run;
    BOOL ok;
    {
      ModalScope modal(g_helpContext);
      ok = ChooseColorA(&cc);
    }
    if (run.reopen) continue;  // a palette file was read: show its colours
    if (!ok) {
      ReportCommDlgError(CommDlgExtendedError(), owner);
      return 0;
    }
    const COLORREF r = cc.rgbResult;
    *color = (uint32_t)GetRValue(r) << 16 | (uint32_t)GetGValue(r) << 8 | GetBValue(r);
    return 1;
  }
}

// Returns 1 when a folder was chosen and 2 on cancel. A given start is copied to result before the
// dialog opens, so result can change on a cancel too.
int ChooseDirectory(const char *start, char *result, int size) {
  if (!result || size < 259) return 0;
  Locked<CritSec> lock(g_dialogLock);
  // Both the start folder and the old-style dialog move the process's current directory, so it is
  // saved here and restored on the way out, whatever the answer.
  char here[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof here, here);
  HWND focus = GetFocus();
  if (start && start[0]) {
    SetCurrentDirectoryA(start);
    CopyText(result, (size_t)size, start);
  }
  int rc;
  if (g_ExplorerStyleDlgs) {
    rc = BrowseForFolder(start, result);
  } else {
    rc = (int)RunDialogParam(g_instance, IDD_SELECTDIRECTORY, g_frame, DirectoryProc, (LPARAM)result);
    // Anything but OK, including a dialog that could not be created, is reported as a cancel.
    if (rc != 1) rc = 2;
  }
  if (rc == 1) {
    size_t n = strlen(result);
    if (n >= 2 && result[n - 1] != '\\' && n + 1 < (size_t)size) result[n] = '\\', result[n + 1] = 0;
  }
  SetCurrentDirectoryA(here);
  if (focus && IsWindow(focus)) SetFocus(focus);
  return rc;
}

void FileInfoDialog(const char *path, int busy) {
  // d sits on this stack and the dialog gets its address, so it must outlive the dialog's
  // initialisation. A null path is shown as an empty name.
  InfoData d{path ? path : ""};
  RunDialogParam(g_instance, busy ? IDD_BUSYFILEINFO : IDD_FILEINFO, g_frame, FileInfoProc, (LPARAM)&d);
}

// With setup set, it only records the printer and returns 1. Otherwise it returns what PrintImage
// gives, or 0 when the dialog is cancelled or fails.
int ImagePrintDialog(HWND window, int setup) {
  Locked<CritSec> lock(g_dialogLock);
  // Only some fields are set again. The hDevMode and hDevNames handles stay from the last call, so
  // the dialog opens on the printer chosen before and ChosenPrinterDC can use them.
  PRINTDLGA &pd = s_print;
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = ModalOwner(window);
  pd.Flags = PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION | (setup ? PD_PRINTSETUP : PD_RETURNDC);
  BOOL ok;
  {
    ModalScope modal(setup ? CMD_FilePrintSetup : CMD_FilePrint);
    ok = PrintDlgA(&pd);
  }
  if (!ok) {
    ReportCommDlgError(CommDlgExtendedError(), g_frame);
    if (pd.hDC) DeleteDC(pd.hDC);
    pd.hDC = nullptr;
    return 0;
  }
  if (setup) return 1;
  // The print task takes the device context over.
  HDC printer = pd.hDC;
  // Cleared because s_print lives on: otherwise a later cancel would delete a context that the
  // print task already owns.
  pd.hDC = nullptr;
  return PrintImage(WindowRecord(window), printer);
}

// Makes a new device context for the printer last chosen in ImagePrintDialog, or null when none
// has been chosen. The caller owns it and must delete it.
HDC ChosenPrinterDC() {
  Locked<CritSec> lock(g_dialogLock);
  const DEVNAMES *names = s_print.hDevNames ? (const DEVNAMES *)GlobalLock(s_print.hDevNames) : nullptr;
  if (!names) return nullptr;
  // The settings are optional: with no DEVMODE, CreateDCA gets null and uses the driver's
  // defaults.
  const DEVMODEA *mode = s_print.hDevMode ? (const DEVMODEA *)GlobalLock(s_print.hDevMode) : nullptr;
  const char *base = (const char *)names;
  // DEVNAMES stores its strings after the structure, as offsets in characters from its start;
  // these are ANSI strings, so the offsets add directly to a char pointer. Both blocks must stay
  // locked until this call returns.
  HDC dc = CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, nullptr, mode);
  if (mode) GlobalUnlock(s_print.hDevMode);
  GlobalUnlock(s_print.hDevNames);
  return dc;
}
