// The Thumbnails Browser: a folder's image files as pages of 20 thumbnails
// made on a page thread of below-normal priority (or read from the folder's
// catalog), with folders, drives, types, selection, Open, Info, Update All,
// contact sheets and the files' Copy, Rename and Delete. One at a time (the
// dialog lock); its state lives here for its run.
#include "queue/thumbnails/thumbnail.h"
#include "queue/sheets/thumbprint.h"
#include "queue/thumbnails/catalogfile.h"
#include "queue/browser/foldertree.h"
#include "queue/queue.h"
#include "core/windows/imagewin.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/memory/vimem.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "formats/dialogs/filedialogs.h"
#include "formats/files/drivers.h"
#include "formats/files/imagefile.h"
#include "formats/files/registry.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The slots' controls have consecutive ids, and scrolling moves by rows: slot k shows view entry
// firstRow * kColumns + k, so slot 7 at row 3 shows entry 22.
constexpr int kSlots = 20, kColumns = 5, kRows = 4;

// The page thread reads listing and old while the dialog runs, so neither may be freed or
// refiltered before that thread has stopped.
struct Browser {
  // A working copy; the caller's options receive all of it on OK and just the auto-update and save
  // flags otherwise.
  ThumbnailsOptions o;
  // Null when the folder has no file the mask offers.
  ThumbnailCatalog *listing = nullptr;
  ThumbnailCatalog *old = nullptr;  // the folder's catalog read from disk
  // Both count rows, not entries; lastFirstRow is the largest value firstRow may take.
  int firstRow = 0, lastFirstRow = 0;
  // Stays set after the thread has ended by itself, until StopThumbnailThread closes it.
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  // Set while thumbnails are made on the interface thread; WM_SETCURSOR then shows the wait
  // cursor.
  bool busy = false;
  HFONT font = nullptr;
  // Counts whole caption paints up to kSlots, the point at which the first page starts.
  int captionPaints = 0;
  bool tree = false;
  HWND dialog = nullptr;
};
Browser s_b;
RECT s_rect;  // where the browser was last, for the program's run

// ---- Listing

int CompareEntryNames(const void *a, const void *b) {
  const char *x = ((const ThumbnailEntry *)a)->name, *y = ((const ThumbnailEntry *)b)->name;
  return _stricmp(x ? x : "", y ? y : "");
}

// The registry record of the file's extension when the mask offers it, else -1.
int ListedFormat(const char *name, uint32_t mask) {
  const std::string ext = PathExtension(name);
  if (ext.empty()) return -1;
  const int at = FindFormatByExtension(ext.c_str());
  if (at < 0) return -1;
  const uint32_t f = g_formatRegistry[at].Flags;
  // FF_PLUGIN is taken out of the comparison, so a format that shares just this bit with the mask
  // is not offered.
  if (!(f & mask & ~(uint32_t)FF_PLUGIN) || (f & (FF_NOOPEN | FF_HIDDEN))) return -1;
  return g_formatRegistry[at].FormatId;
}

// Reads the folder into entries sorted by name, all selected, with no thumbnails yet. Null stands
// for an unreadable folder, no matching file or no memory. The view is left empty:
// FilterFolderListing has to follow before ViewCount finds anything.
ThumbnailCatalog *BuildFolderListing(const char *folder, uint32_t mask) {
  std::vector<ThumbnailEntry> found;
  WIN32_FIND_DATAA fd;
  FindHandle find(FindFirstFileA((AppendBackslash(folder) + "*.*").c_str(), &fd));
  if (!find) return nullptr;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const int format = ListedFormat(fd.cFileName, mask);
    if (format < 0) continue;
    ThumbnailEntry e{};
    const size_t n = std::strlen(fd.cFileName) + 1;
    // Without memory for a name the scan ends and the files found so far are listed.
    if (!(e.name = (char *)MemAlloc(n))) break;
    std::memcpy(e.name, fd.cFileName, n);
    e.formatId = format;
    e.flags = ThumbnailEntrySelected;
    found.push_back(e);
  } while (FindNextFileA(find.get(), &fd));
  if (found.empty()) return nullptr;
  ThumbnailCatalog *l = (ThumbnailCatalog *)MemCalloc(1, sizeof *l);
  ThumbnailEntry *entries = l ? (ThumbnailEntry *)MemCalloc(found.size(), sizeof(ThumbnailEntry)) : nullptr;
  if (!entries) {
    // The names belong to the entries, and no listing has taken them over yet.
    for (ThumbnailEntry &e : found) MemFree(e.name);
    MemFree(l);
    return nullptr;
  }
  std::memcpy(entries, found.data(), found.size() * sizeof(ThumbnailEntry));
  qsort(entries, found.size(), sizeof(ThumbnailEntry), CompareEntryNames);
  l->entries = entries;
  l->entryCount = (int)found.size();
  // Numbered after the sort, so that in an unfiltered view listIndex is the entry's own position.
  for (int i = 0; i < l->entryCount; i++) entries[i].listIndex = i;
  l->file = INVALID_HANDLE_VALUE;
  return l;
}

// The view of one type (names shared with the entries), or the entries themselves.
void FilterFolderListing(ThumbnailCatalog *l, int type) {
  if (!l) return;
  // The old view goes first; the entries have to survive this, since the new view is built from
  // them.
  FreeThumbnailListing(l, false);
  if (type == TN_ALLIMAGES) {
    // Here view and entries are the same array, so selection changes made through the view land in
    // the entries. A filtered view has flags of its own.
    l->view = l->entries, l->viewCount = l->entryCount;
    return;
  }
  int n = 0;
  for (int i = 0; i < l->entryCount; i++) n += l->entries[i].formatId == type;
  if (n == 0) return;
  l->view = (ThumbnailEntry *)MemCalloc((size_t)n, sizeof(ThumbnailEntry));
  if (!l->view) return;
  for (int i = 0; i < l->entryCount; i++)
    if (l->entries[i].formatId == type) {
      ThumbnailEntry &v = l->view[l->viewCount++];
      // listIndex leads back to the entry, where the thumbnail is kept, so thumbnails survive a
      // change of type. Types 1, 2, 1 filtered to type 1 give a view with listIndex 0 and 2.
      v.name = l->entries[i].name, v.formatId = type, v.listIndex = i, v.flags = ThumbnailEntrySelected;
    }
}

int ViewCount() { return s_b.listing ? s_b.listing->viewCount : 0; }
// Null for a slot past the end of the view, which is how callers recognise an empty slot.
ThumbnailEntry *ViewEntry(int i) { return i >= 0 && i < ViewCount() ? &s_b.listing->view[i] : nullptr; }
std::string PathOf(const char *name) { return AppendBackslash(s_b.o.folder) + name; }

// ---- The page thread

struct PageContext {
  // Allocated by StartThumbnailThread and freed by the thread at its end, or by the starter if no
  // thread could be created.
  HWND dialog;
  ThumbnailsOptions *options;
  ThumbnailCatalog *listing;
  int first;
  // Belongs to the starter, which closes it once its wait is over; the thread signals it once and
  // must not use it later.
  HANDLE ready;
};

// A 1 x 1 picture of the button face: the slot is empty.
void ClearThumbnailBox(HWND box) {
  uint32_t one = 0;
  const COLORREF c = GetSysColor(COLOR_BTNFACE);
  // A COLORREF has red in its low byte, a 32-bit pixel has blue there, so the two change places:
  // the colour 0xC8D0D4 becomes the pixel 0xD4D0C8.
  one = (uint32_t)GetBValue(c) | (uint32_t)GetGValue(c) << 8 | (uint32_t)GetRValue(c) << 16;
  PictureBoxImage img{nullptr, 0, PBF_PIXELS | PBF_CENTRE | PBF_FRAME, &one, 32, 1, 1, 0, 0, 0};
  // Sent rather than posted, so the local pixel still exists while the box handles the message.
  SendMessageA(box, PBM_SETPICTURE, 0, (LPARAM)&img);
}

// Runs one page in two passes: all slots are emptied first, then filled in view order, so nothing
// of the former page remains beside the new one. A slot's check box is enabled after its thumbnail
// has been dealt with.
DWORD WINAPI ThumbnailThreadProc(void *param) {
  PageContext *c = (PageContext *)param;
  MSG m;
  // Peeking makes the system create this thread's message queue, which the stop message needs.
  PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetEvent(c->ready);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  // Copied because the context is freed before the last message is sent.
  HWND d = c->dialog;
  bool stopped = false;
  // The result is kept so that a stop during the clearing also skips the loading loop.
  for (int k = 0; k < kSlots && !(stopped = ThumbnailAbortCheck()); k++) {
    RedrawWindow(GetDlgItem(d, IDC_TN_CAPTION0 + k), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
    ClearThumbnailBox(GetDlgItem(d, IDC_TN_BOX0 + k));
    EnableWindow(GetDlgItem(d, IDC_TN_SELECT0 + k), FALSE);
  }
  // i walks the view and k the slots: a page from entry 15 puts entry 15 in slot 0. The loop ends
  // at whichever runs out first.
  for (int i = c->first, k = 0; !stopped && c->listing && i < c->listing->viewCount && k < kSlots; i++, k++) {
    if (ThumbnailAbortCheck()) break;
    RedrawWindow(GetDlgItem(d, IDC_TN_CAPTION0 + k), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // A cancelled load ends the page; after other failures the slot can still be selected and the
    // next file is tried.
    if (LoadPageThumbnail(d, c->options, c->listing, i, IDC_TN_BOX0 + k) == ZE_CANCELLED) break;
    EnableWindow(GetDlgItem(d, IDC_TN_SELECT0 + k), TRUE);
  }
  MemFree(c);
  // Sent after a stop as well. The interface thread must handle sent messages while it waits for
  // this thread, or both would hang.
  if (IsWindow(d)) SendMessageA(d, WM_COMMAND, kPreviewDone, 0);
  return 0;
}

// ---- Controls

void SetPathText(const char *text) { SetDlgItemTextA(s_b.dialog, IDC_TN_PATH, text); }

void UpdateOpenInfoButtons() {
  const bool chosen = s_b.o.selected[0] != 0;
  EnableWindow(GetDlgItem(s_b.dialog, IDOK), chosen);
  EnableWindow(GetDlgItem(s_b.dialog, IDC_TN_INFO), chosen);
}

// Fastopen and Use as Spill follow a probe of the selected file.
void UpdateFastopenSpillButtons() {
  ImageFileInfo info = {};
  SilentBoxes quiet;  // a file its reader refuses only leaves the buttons off
  // With nothing selected the probe is skipped and both buttons go off.
  const bool probed = s_b.o.selected[0] && ProbeImageFile(s_b.o.selected, -1, &info) == ZE_OK;
  EnableWindow(GetDlgItem(s_b.dialog, IDC_TN_FASTOPEN), probed && !(info.Flags & IF_NOBACKING));
  // Spill asks for all that Fastopen does and for more: none of the further flags and at least 32
  // bits per pixel.
  EnableWindow(GetDlgItem(s_b.dialog, IDC_TN_SPILL),
               probed && !(info.Flags & (0x1 | 0x2 | 0x4 | IF_NOBACKING | IF_NOINPLACE)) && info.BitsPerPixel >= 32);
}

void SetPageScrollRange() {
  // A partly filled row counts: 23 files make (23 + 4) / 5 = 5 rows, so lastFirstRow is 1.
  const int rows = (ViewCount() + kColumns - 1) / kColumns;
  s_b.lastFirstRow = std::max(rows - kRows, 0);
  // Callers that want to keep their row must save it before this call.
  s_b.firstRow = 0;
  // A scroll bar with a page size stops at maximum - page + 1: with 5 rows that is 4 - 4 + 1 = 1,
  // the same as lastFirstRow.
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(rows - 1, 0), (UINT)kRows, 0, 0};
  SetScrollInfo(GetDlgItem(s_b.dialog, IDC_TN_SCROLL), SB_CTL, &si, TRUE);
}

void RefreshSelectionBoxes() {
  for (int k = 0; k < kSlots; k++) {
    // Slots past the end of the view are shown unchecked.
    const ThumbnailEntry *e = ViewEntry(s_b.firstRow * kColumns + k);
    CheckDlgButton(s_b.dialog, IDC_TN_SELECT0 + k, e && (e->flags & ThumbnailEntrySelected) ? BST_CHECKED : 0);
  }
  EnableWindow(GetDlgItem(s_b.dialog, IDC_TN_PRINT), ViewCount() > 0);
}

void ClearSelectedFile() {
  s_b.o.selected[0] = 0;
  SetPathText(s_b.o.folder);
}

void FillFileTypesCombo(HWND combo) {
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  int chosen = -1;
  for (int i = 0; i < g_formatCount; i++) {
    const FileFormatRecord &f = g_formatRegistry[i];
    // The same test as in ListedFormat, so the list offers the types the listing can contain.
    if (!f.Description || !(f.Flags & s_b.o.mask & ~(uint32_t)FF_PLUGIN) || (f.Flags & (FF_NOOPEN | FF_HIDDEN)))
      continue;
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)f.Description);
    // The item carries the index in the registry, not the format id; the handler of IDC_TN_TYPES
    // looks the id up through it.
    SendMessageA(combo, CB_SETITEMDATA, at, i);
    if (f.FormatId == s_b.o.type) chosen = (int)at;
  }
  const LRESULT all = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM) "All Images");
  SendMessageA(combo, CB_SETITEMDATA, all, (LPARAM)TN_ALLIMAGES);
  // A type that is not in the list falls back to All Images.
  SendMessageA(combo, CB_SETCURSEL, chosen >= 0 ? chosen : all, 0);
}

// first is an index into the view, not a row.
void StartPage(int first) { StartThumbnailThread(s_b.dialog, &s_b.o, s_b.listing, first); }

// Posts the stop when the page thread runs: the user repeats the action.
bool Guarded() {
  if (!IsThumbnailThreadRunning()) return false;
  // Posts and returns without waiting, so the interface stays responsive; callers must leave their
  // state unchanged when this returns true.
  PostThreadMessageA(s_b.threadId, WM_KEYUP, VK_ESCAPE, 0);
  return true;
}

// Leaves the folder for another (null: the current directory again).
void ChangeFolder(const char *to) {
  // Comes first because it needs the old folder's name, listing and catalog, and because it stops
  // the page thread, which makes the frees below possible.
  WriteThumbnailCatalog(&s_b.o, s_b.listing, s_b.old);
  if (to) {
    CopyText(s_b.o.folder, sizeof s_b.o.folder, to);
  } else {
    GetCurrentDirectoryA(sizeof s_b.o.folder, s_b.o.folder);
  }
  FreeThumbnailListing(s_b.listing, true);
  s_b.listing = BuildFolderListing(s_b.o.folder, s_b.o.mask);
  FilterFolderListing(s_b.listing, s_b.o.type);
  FreeThumbnailCatalog(s_b.old);
  // Opened after the write above, so returning to the same folder reads the catalog just written.
  s_b.old = OpenThumbnailCatalog(s_b.o.folder);
  ClearSelectedFile();
  UpdateOpenInfoButtons();
  UpdateFastopenSpillButtons();
  SetPageScrollRange();
  RefreshSelectionBoxes();
  // Last, since the page reads both the new listing and the new catalog.
  StartPage(0);
}

void ListFolders(const char *folder) {
  char spec[MAX_PATH];
  // DlgDirListA may change the text it is given, so it works on a copy.
  CopyText(spec, sizeof spec, folder);
  // Also makes the listed folder the current directory, which ChangeFolder(nullptr) then reads
  // back.
  DlgDirListA(s_b.dialog, spec, IDC_TN_FOLDERS, 0, DDL_DIRECTORY | DDL_EXCLUSIVE);
}

void FillDrives() {
  char spec[4] = "";
  DlgDirListComboBoxA(s_b.dialog, spec, IDC_TN_DRIVES, 0, DDL_DRIVES);
  char item[8];
  // The drive list shows C: as [-c-], so the folder's first letter in lower case finds its item.
  FormatText(item, sizeof item, "[-%c-]", (char)tolower((unsigned char)s_b.o.folder[0]));
  SendDlgItemMessageA(s_b.dialog, IDC_TN_DRIVES, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)item);
}

// Reloads the folder, keeping the row shown (clamped to the new last).
void RefreshThumbnailFolder() {
  StopThumbnailThread();
  // Saved here because ChangeFolder sets the row back to 0.
  const int row = s_b.firstRow;
  ChangeFolder(nullptr);
  // ChangeFolder has started the page at row 0; it is stopped before the row changes under it.
  StopThumbnailThread();
  // If deleting files leaves lastFirstRow at 5, row 6 becomes 5.
  s_b.firstRow = std::min(row, s_b.lastFirstRow);
  SetScrollPos(GetDlgItem(s_b.dialog, IDC_TN_SCROLL), SB_CTL, s_b.firstRow, TRUE);
  RefreshSelectionBoxes();
  StartPage(s_b.firstRow * kColumns);
}

// ---- Copy, Rename, Delete

struct CopyRecord {
  // source goes in, destination comes back, and dialogId tells the shared procedure which of the
  // two dialogs it serves.
  char source[MAX_PATH];
  char destination[MAX_PATH];
  int dialogId;
};
// Where each dialog was last; an empty rectangle means it has not been open yet and is centred.
RECT s_copyRect, s_renameRect;

// Whether two paths name the same file: full paths, long names, any case.
bool SameFile(const char *a, const char *b) {
  char fa[MAX_PATH], fb[MAX_PATH], la[MAX_PATH], lb[MAX_PATH];
  if (!GetFullPathNameA(a, sizeof fa, fa, nullptr) || !GetFullPathNameA(b, sizeof fb, fb, nullptr)) return false;
  // Fails for a file that does not exist, the usual case for a copy's target; the full path is
  // compared then.
  if (!GetLongPathNameA(fa, la, sizeof la)) CopyText(la, sizeof la, fa);
  if (!GetLongPathNameA(fb, lb, sizeof lb)) CopyText(lb, sizeof lb, fb);
  return _stricmp(la, lb) == 0;
}

// Copies, asking before replacing: 1 copied, 0 failed or declined (reported).
int CopyFileAsking(HWND owner, const char *from, const char *to) {
  if (SameFile(from, to)) {
    ErrorBox(owner, "Copy File", MB_OK | MB_ICONEXCLAMATION, "'%s'\nCannot Be Copied Onto Itself.", from);
    return 0;
  }
  // TRUE refuses to overwrite, so an existing file is replaced only through the question below.
  if (CopyFileA(from, to, TRUE)) return 1;
  if (GetLastError() == ERROR_FILE_EXISTS) {
    if (ErrorBox(nullptr, "Copy File", MB_YESNO | MB_ICONEXCLAMATION,
                 "'%s' already exists.\n\nDo you want to replace it?", to) != IDYES)
      return 0;
    if (CopyFileA(from, to, FALSE)) return 1;
  }
  // Also reached when the confirmed replacement fails.
  SaveLastError(ZE_SYSTEM);
  ReportError(ZE_SYSTEM, "File Copy Failed");
  return 0;
}

INT_PTR CALLBACK FileCopyRenameDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  CopyRecord *r = (CopyRecord *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      r = (CopyRecord *)lParam;
      // Later messages find the record here; before WM_INITDIALOG it is null.
      SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)r);
      const bool copy = r->dialogId == IDD_COPYFILE;
      SetDlgItemTextA(dlg, copy ? IDC_COPY_FROM : IDC_RENAME_FROM, r->source);
      SetDlgItemTextA(dlg, copy ? IDC_COPY_TO : IDC_RENAME_TO, r->source);
      RECT *place = copy ? &s_copyRect : &s_renameRect;
      if (place->right > place->left)
        PlaceWindow(dlg, place);
      else
        CentreOnFrame(dlg);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_COPY_BROWSE:
          if (HIWORD(wParam) == BBN_CLICK) {
            char to[MAX_PATH], chosen[MAX_PATH];
            GetDlgItemTextA(dlg, IDC_COPY_TO, to, sizeof to);
            // Replaces the folder and keeps the source's file name: D:\out chosen for C:\in\a.bmp
            // gives D:\out\a.bmp.
            if (ChooseDirectory(PathFolder(to).c_str(), chosen, sizeof chosen) == 1)
              SetDlgItemTextA(dlg, IDC_COPY_TO, (AppendBackslash(chosen) + PathFileName(r->source)).c_str());
          }
          return TRUE;
        case IDOK: {
          if (r->dialogId == IDD_COPYFILE) {
            GetDlgItemTextA(dlg, IDC_COPY_TO, r->destination, sizeof r->destination);
            // A failed or declined copy leaves the dialog open for another name.
            if (!CopyFileAsking(dlg, r->source, r->destination)) return TRUE;
            // The result is 6 for a copy whose source is to be deleted, 1 for a plain success and
            // 2 for a cancel; ThumbnailContextCommand tells them apart.
            EndDialog(dlg, IsDlgButtonChecked(dlg, IDC_COPY_DELETE) == BST_CHECKED ? 6 : 1);
            return TRUE;
          }
          GetDlgItemTextA(dlg, IDC_RENAME_TO, r->destination, sizeof r->destination);
          // Fails when the new name already exists, and the dialog stays open.
          if (!MoveFileA(r->source, r->destination)) {
            SaveLastError(ZE_SYSTEM);
            ReportError(ZE_SYSTEM, "Rename File Failed");
            return TRUE;
          }
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, 2); return TRUE;
        case kHelpButton: ShowHelpContext(g_helpContext); return TRUE;
      }
      break;
    // Kept at the end so that the next dialog of this kind opens in the same place.
    case WM_DESTROY: GetWindowRect(dlg, r && r->dialogId == IDD_COPYFILE ? &s_copyRect : &s_renameRect); break;
  }
  return FALSE;
}

void DeleteWithQuestion(HWND dialog, const char *path) {
  if (ErrorBox(dialog, "Delete File", MB_YESNO | MB_ICONEXCLAMATION, "Are you sure you want to delete '%s?", path) !=
      IDYES)
    return;
  if (!DeleteFileA(path)) {
    SaveLastError(ZE_SYSTEM);
    ReportError(ZE_SYSTEM, "Delete File Failed");
    return;
  }
  // The refresh clears s_b.o.selected, which path may point to, so path must not be used after it.
  RefreshThumbnailFolder();
}

void ThumbnailContextCommand(HWND dialog, const char *path, int id) {
  const UINT keep = g_helpContext;
  // The dialogs opened below take their help topic from this global; it is put back at the end.
  g_helpContext = s_b.tree ? IDD_THUMBNAILSTREE : IDD_THUMBNAILS;
  switch (id) {
    // Open and Info go back to the dialog as their buttons' commands, so menu and buttons share
    // one path.
    case IDM_TN_OPEN: SendMessageA(dialog, WM_COMMAND, IDOK, 0); break;
    case IDM_TN_INFO: SendMessageA(dialog, WM_COMMAND, IDC_TN_INFO, 0); break;
    case IDM_TN_ADDSELECTED: SendMessageA(dialog, WM_COMMAND, IDM_TN_ADDSELECTED, 0); break;
    case IDM_TN_COPY: {
      CopyRecord r{};
      CopyText(r.source, sizeof r.source, path);
      r.dialogId = IDD_COPYFILE;
      const INT_PTR rc = RunDialogParam(g_instance, IDD_COPYFILE, dialog, FileCopyRenameDlgProc, (LPARAM)&r);
      if (rc == 1 || rc == 6) {
        // A copy into another folder changes nothing shown here.
        if (SameNoCase(PathFolder(r.source), PathFolder(r.destination))) RefreshThumbnailFolder();
        // Uses the record's copy of the name, because a refresh just before would have emptied the
        // selected path that path points to. The deletion asks its own question and refreshes by
        // itself.
        if (rc == 6) DeleteWithQuestion(dialog, r.source);
      }
      break;
    }
    case IDM_TN_DELETE: DeleteWithQuestion(dialog, path); break;
    case IDM_TN_RENAME: {
      CopyRecord r{};
      CopyText(r.source, sizeof r.source, path);
      r.dialogId = IDD_RENAMEFILE;
      if (RunDialogParam(g_instance, IDD_RENAMEFILE, dialog, FileCopyRenameDlgProc, (LPARAM)&r) == 1)
        RefreshThumbnailFolder();
      break;
    }
  }
  g_helpContext = keep;
}

void ShowThumbnailContextMenu(HWND dialog) {
  MenuHandle menu(LoadMenuA(g_instance, (s_b.o.flags & TNO_ADDMODE) ? "ThumbnailsAddCtxMenu" : "ThumbnailsCtxMenu"));
  if (!menu) return;
  POINT p;
  GetCursorPos(&p);
  // The resource is a menu bar, and its first submenu is what can pop up. The choice arrives later
  // as WM_COMMAND and is handled in BrowserCommand.
  TrackPopupMenu(GetSubMenu(menu.get(), 0), TPM_RIGHTBUTTON, p.x, p.y, 0, dialog, nullptr);
}

void AddSelectedFiles(HWND dialog) {
  // Goes through the whole view, not just the page shown. Each path is a temporary that lives
  // until its SendMessageA returns.
  for (int i = 0; i < ViewCount(); i++)
    if (s_b.listing->view[i].flags & ThumbnailEntrySelected)
      SendMessageA(GetParent(dialog), WM_THUMBNAILADD, 0, (LPARAM)PathOf(s_b.listing->view[i].name).c_str());
}

// ---- The dialog

void SelectSlot(int k) {
  const ThumbnailEntry *e = ViewEntry(s_b.firstRow * kColumns + k);
  // An empty slot leaves the former selection as it was.
  if (!e) return;
  CopyText(s_b.o.selected, sizeof s_b.o.selected, PathOf(e->name).c_str());
  SetPathText(s_b.o.selected);
  UpdateOpenInfoButtons();
  UpdateFastopenSpillButtons();
}

void ShowSelectedFileInfo(HWND dialog) {
  if (s_b.o.selected[0]) ShowImageFileInfo(dialog, s_b.o.selected);
}

void ToggleThumbnailSelection(HWND dialog, int k) {
  const bool on = IsDlgButtonChecked(dialog, IDC_TN_SELECT0 + k) == BST_CHECKED;
  // With Ctrl held the box just clicked sets its new state for every file in the view, including
  // those on other pages.
  if (GetKeyState(VK_CONTROL) < 0) {
    for (int i = 0; i < ViewCount(); i++)
      s_b.listing->view[i].flags = on ? s_b.listing->view[i].flags | ThumbnailEntrySelected
                                      : s_b.listing->view[i].flags & ~(uint32_t)ThumbnailEntrySelected;
    RefreshSelectionBoxes();
    return;
  }
  if (ThumbnailEntry *e = ViewEntry(s_b.firstRow * kColumns + k))
    e->flags = on ? e->flags | ThumbnailEntrySelected : e->flags & ~(uint32_t)ThumbnailEntrySelected;
}

void DrawThumbnailCaption(const DRAWITEMSTRUCT *d) {
  const int k = (int)d->CtlID - IDC_TN_CAPTION0;
  const int height = d->rcItem.bottom - d->rcItem.top;
  // Made at the first paint, when the caption's height is known, and shared by all captions until
  // EndBrowser deletes it.
  if (!s_b.font)
    s_b.font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  // Painted before the slot is looked up, so an empty slot loses its old name.
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const ThumbnailEntry *e = ViewEntry(s_b.firstRow * kColumns + k);
  if (!e) return;
  SelectGuard font(d->hDC, s_b.font);
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, RGB(0, 0, 0));
  RECT r = d->rcItem;
  DrawTextA(d->hDC, e->name, -1, &r, DT_NOPREFIX | DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void InitBrowser(HWND dialog) {
  s_b.dialog = dialog;
  // One row per check box: its control, its flag, and the flag that hides it, or 0 when it cannot
  // be hidden.
  const struct {
    int id;
    uint32_t bit, hide;
  } boxes[] = {{IDC_TN_AUTOUPDATE, TNO_AUTOUPDATE, 0},
               {IDC_TN_READONLY, TNO_READONLY, TNO_HIDEREADONLY},
               {IDC_TN_FASTOPEN, TNO_FASTOPEN, TNO_HIDEFASTOPEN},
               {IDC_TN_SPILL, TNO_SPILL, TNO_HIDESPILL},
               {IDC_TN_SAVE, TNO_SAVE, 0}};
  for (const auto &b : boxes) {
    CheckDlgButton(dialog, b.id, (s_b.o.flags & b.bit) ? BST_CHECKED : BST_UNCHECKED);
    // A hidden box keeps its check and its flag.
    if (b.hide && (s_b.o.flags & b.hide)) ShowWindow(GetDlgItem(dialog, b.id), SW_HIDE);
  }
  FillFileTypesCombo(GetDlgItem(dialog, IDC_TN_TYPES));
  if (s_b.o.flags & TNO_ADDMODE) {
    SetDlgItemTextA(dialog, IDOK, "&Add File");
    SetDlgItemTextA(dialog, IDCANCEL, "&Close");
  }
  if (!s_b.tree) {
    ListFolders("*.*");
    FillDrives();
    // The folder list shows the current directory. Reading it back makes the listing agree with it
    // even when the requested folder could not be entered.
    GetCurrentDirectoryA(sizeof s_b.o.folder, s_b.o.folder);
  }
  SetPathText(s_b.o.folder);
  s_b.listing = BuildFolderListing(s_b.o.folder, s_b.o.mask);
  FilterFolderListing(s_b.listing, s_b.o.type);
  // A file name passed in by the caller is dropped: the browser opens with nothing selected.
  ClearSelectedFile();
  UpdateOpenInfoButtons();
  UpdateFastopenSpillButtons();
  SetPageScrollRange();
  RefreshSelectionBoxes();
  // No page is started here. The captions are not painted yet, and WM_DRAWITEM starts it after the
  // last of them.
  s_b.old = OpenThumbnailCatalog(s_b.o.folder);
  if (s_rect.right > s_rect.left)
    PlaceWindow(dialog, &s_rect);
  else
    CentreOnFrame(dialog);
}

void Scroll(HWND dialog, int code, int thumb) {
  int row = s_b.firstRow;
  switch (code) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN: row += 1; break;
    case SB_PAGEUP: row -= kRows; break;
    case SB_PAGEDOWN: row += kRows; break;
    // Dragging sends SB_THUMBTRACK, which falls to the default, so the page loads once the thumb
    // is released.
    case SB_THUMBPOSITION: row = thumb; break;
    default: return;
  }
  // Page up from row 2 gives -2 and ends at 0.
  row = std::max(0, std::min(row, s_b.lastFirstRow));
  if (row == s_b.firstRow) return;
  // Tested before anything changes, so a scroll that had to stop the thread leaves row and bar as
  // they were.
  if (Guarded()) return;
  s_b.firstRow = row;
  SetScrollPos(GetDlgItem(dialog, IDC_TN_SCROLL), SB_CTL, row, TRUE);
  StartPage(row * kColumns);
  RefreshSelectionBoxes();
}

void EndBrowser() {
  // The thread must be gone before the listing and catalog it reads are freed; the catalog is
  // written between the two.
  StopThumbnailThread();
  WriteThumbnailCatalog(&s_b.o, s_b.listing, s_b.old);
  FreeThumbnailListing(s_b.listing, true);
  s_b.listing = nullptr;
  FreeThumbnailCatalog(s_b.old);
  s_b.old = nullptr;
  if (s_b.font) DeleteObject(s_b.font);
  s_b.font = nullptr;
  // The window still exists during WM_DESTROY, so its place can still be read. s_b.o stays
  // untouched for ThumbnailsBrowser to hand back.
  GetWindowRect(s_b.dialog, &s_rect);
  s_b.captionPaints = 0;
}

void BrowserCommand(HWND dialog, int id, int code, LPARAM lParam) {
  if (id >= IDC_TN_BOX0 && id < IDC_TN_BOX0 + kSlots) {
    // Mere focus selects too, so moving through the boxes by keyboard updates the path and the
    // buttons.
    if (code == PBN_PRESS || code == PBN_CONTEXT || code == PBN_DOUBLE || code == PBN_ENTER || code == PBN_SETFOCUS) {
      SelectSlot(id - IDC_TN_BOX0);
      if (code == PBN_DOUBLE && s_b.o.selected[0]) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
      if (code == PBN_CONTEXT && s_b.o.selected[0]) ShowThumbnailContextMenu(dialog);
    }
    return;
  }
  if (id >= IDC_TN_SELECT0 && id < IDC_TN_SELECT0 + kSlots) {
    if (code == BN_CLICKED) ToggleThumbnailSelection(dialog, id - IDC_TN_SELECT0);
    return;
  }
  switch (id) {
    case IDC_TN_FOLDERS:
      if (code == LBN_DBLCLK && !Guarded()) {
        char spec[MAX_PATH];
        // The 4 bytes held back leave room for the mask appended below when ListFolders copies the
        // result into its MAX_PATH buffer.
        if (DlgDirSelectExA(dialog, spec, sizeof spec - 4, IDC_TN_FOLDERS)) {
          ListFolders((std::string(spec) + "*.*").c_str());
          ChangeFolder(nullptr);
        }
      }
      return;
    case IDC_TN_DRIVES:
      if (code == CBN_SELCHANGE && !Guarded()) {
        char drive[MAX_PATH];
        DlgDirSelectComboBoxExA(dialog, drive, sizeof drive, IDC_TN_DRIVES);
        // If the drive cannot be entered the current directory stays, and the list and
        // ChangeFolder both reload that one.
        SetCurrentDirectoryA(drive);
        ListFolders("*.*");
        ChangeFolder(nullptr);
      }
      return;
    case IDC_TN_TYPES:
      if (code == CBN_SELCHANGE && !Guarded()) {
        HWND combo = GetDlgItem(dialog, IDC_TN_TYPES);
        // Holds a registry index or TN_ALLIMAGES, as FillFileTypesCombo stored it.
        const LRESULT data = SendMessageA(combo, CB_GETITEMDATA, SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
        s_b.o.type = data == TN_ALLIMAGES ? TN_ALLIMAGES : g_formatRegistry[data].FormatId;
        // Replaces the view the page thread would be reading, hence the Guarded test first.
        FilterFolderListing(s_b.listing, s_b.o.type);
        ClearSelectedFile();
        UpdateOpenInfoButtons();
        SetPageScrollRange();
        RefreshSelectionBoxes();
        StartPage(0);
      }
      return;
    case IDC_TN_AUTOUPDATE:
    case IDC_TN_READONLY:
    case IDC_TN_FASTOPEN:
    case IDC_TN_SAVE: {
      const uint32_t bit = id == IDC_TN_AUTOUPDATE ? TNO_AUTOUPDATE
                           : id == IDC_TN_READONLY ? TNO_READONLY
                           : id == IDC_TN_FASTOPEN ? TNO_FASTOPEN
                                                   : TNO_SAVE;
      if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
        s_b.o.flags |= bit;
      else
        s_b.o.flags &= ~bit;
      return;
    }
    case IDC_TN_SPILL:
      if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
        // The flag is set after the user agrees; a refusal unchecks the box and leaves the flag
        // clear.
        if (ErrorBox(dialog, nullptr, MB_OKCANCEL | MB_ICONEXCLAMATION, "%s",
                     "WARNING!\nEdits Made With This Option Become Permanent") == IDCANCEL)
          CheckDlgButton(dialog, id, BST_UNCHECKED);
        else
          s_b.o.flags |= TNO_SPILL;
      } else {
        s_b.o.flags &= ~TNO_SPILL;
      }
      return;
    case IDC_TN_UPDATEALL: {
      // Ctrl makes every thumbnail again, even those loaded or stored as fresh.
      if (GetKeyState(VK_CONTROL) < 0)
        s_b.o.flags |= TNO_FORCE;
      else
        s_b.o.flags &= ~TNO_FORCE;
      // UpdateAllThumbnails writes the same entries as the page thread.
      StopThumbnailThread();
      s_b.busy = true;
      HCURSOR keep = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
      UpdateAllThumbnails(dialog, &s_b.o, s_b.listing, s_b.old);
      // Forcing lasts for one run; otherwise the next one would remake everything too.
      s_b.o.flags &= ~TNO_FORCE;
      s_b.busy = false;
      SetCursor(keep);
      // Shows the results at the row the user was on.
      StartPage(s_b.firstRow * kColumns);
      return;
    }
    case IDC_TN_INFO: ShowSelectedFileInfo(dialog); return;
    case IDC_TN_SHOWFOLDER:
      // The tree sends a path as lParam; null reloads the current directory.
      if (!Guarded()) ChangeFolder(lParam ? (const char *)lParam : nullptr);
      return;
    case IDC_TN_PRINT: {
      StopThumbnailThread();
      s_b.o.flags &= ~TNO_FORCE;
      s_b.busy = true;
      HCURSOR keep = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
      // The sheets are made from the listing's thumbnails, so missing ones are made first; those
      // already loaded are kept.
      UpdateAllThumbnails(dialog, &s_b.o, s_b.listing, s_b.old);
      s_b.busy = false;
      SetCursor(keep);
      SetCurrentDirectoryA(s_b.o.folder);
      ThumbnailsPrintDialog(dialog, CurrentThumbPrintOptions(), s_b.listing);
      return;
    }
    case IDM_TN_OPEN:
    case IDM_TN_COPY:
    case IDM_TN_DELETE:
    case IDM_TN_RENAME:
    case IDM_TN_INFO: ThumbnailContextCommand(dialog, s_b.o.selected, id); return;
    case IDM_TN_ADDSELECTED: AddSelectedFiles(dialog); return;
    case IDOK:
      if (!s_b.o.selected[0]) return;
      // In add mode the browser stays open and hands files to its parent: the selected one, or
      // with Ctrl every checked one.
      if (s_b.o.flags & TNO_ADDMODE) {
        if (GetKeyState(VK_CONTROL) < 0)
          SendMessageA(dialog, WM_COMMAND, IDM_TN_ADDSELECTED, 0);
        else
          SendMessageA(GetParent(dialog), WM_THUMBNAILADD, 0, (LPARAM)s_b.o.selected);
        return;
      }
      // Under a type filter the file was listed by that type, so it is not asked for again.
      s_b.o.chosenFormat = s_b.o.type == TN_ALLIMAGES ? GetFileFormatId(s_b.o.selected) : s_b.o.type;
      EndDialog(dialog, 1);
      return;
    case IDCANCEL: EndDialog(dialog, 2); return;
    // WM_SETCURSOR comes when the mouse moves; without this a resting mouse would keep the busy
    // cursor after the page is done.
    case kPreviewDone: SetCursor(LoadCursorA(nullptr, IDC_ARROW)); return;
    case kHelpButton: ShowHelpContext(g_helpContext); return;
  }
}

INT_PTR CALLBACK ThumbnailsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT m = message;
  WPARAM w = wParam;
  LPARAM l = lParam;
  // Works on copies, since it may rewrite them; WM_NOTIFY below reads the original parameters.
  if (CrackCCMessage(dialog, &m, &w, &l)) return TRUE;
  switch (m) {
    case WM_INITDIALOG: InitBrowser(dialog); return TRUE;
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)l;
      if (d->CtlID < (UINT)IDC_TN_CAPTION0 || d->CtlID >= (UINT)IDC_TN_CAPTION0 + kSlots) return FALSE;
      DrawThumbnailCaption(d);
      // The first page starts once every caption has been painted.
      if ((d->itemAction & ODA_DRAWENTIRE) && s_b.captionPaints < kSlots && ++s_b.captionPaints == kSlots) {
        if (s_b.tree) {
          HCURSOR keep = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
          // When the folder is found, its selection sends IDC_TN_SHOWFOLDER before this returns,
          // and ChangeFolder starts the page.
          const int selected = FolderTreeInit(GetDlgItem(dialog, IDC_TN_FOLDERS), s_b.o.folder, IDC_TN_SHOWFOLDER);
          SetCursor(keep);
          if (selected) return TRUE;
        }
        // For the list form, and for a tree that did not find the folder: the listing made in
        // InitBrowser is shown.
        StartPage(0);
      }
      return TRUE;
    }
    case WM_COMMAND: BrowserCommand(dialog, LOWORD(w), HIWORD(w), l); return TRUE;
    case WM_NOTIFY:
      if (s_b.tree && wParam == IDC_TN_FOLDERS) {
        // A dialog procedure's own return value says just that the message was handled; the tree
        // reads its answer from DWLP_MSGRESULT.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, FolderTreeNotify(dialog, (NMHDR *)lParam));
        return TRUE;
      }
      break;
    case WM_VSCROLL:
      if ((HWND)l == GetDlgItem(dialog, IDC_TN_SCROLL)) Scroll(dialog, LOWORD(w), (short)HIWORD(w));
      return TRUE;
    case WM_SETCURSOR:
      if (s_b.busy || IsThumbnailThreadRunning()) {
        // The wait cursor while the interface itself is busy, the arrow with an hourglass while
        // just the page thread works.
        SetCursor(LoadCursorA(nullptr, s_b.busy ? IDC_WAIT : IDC_APPSTARTING));
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      break;
    case WM_DESTROY: EndBrowser(); break;
  }
  return FALSE;
}

}  // namespace

// ---- Thumbnails for the browser's slots

int LoadPageThumbnail(HWND dialog, ThumbnailsOptions *options, ThumbnailCatalog *listing, int index, int box) {
  if (!listing || index < 0 || index >= listing->viewCount) return ZE_REPORTED;
  // Thumbnails are kept in the entry and not in the view, which is rebuilt with every change of
  // type.
  ThumbnailEntry &e = listing->entries[listing->view[index].listIndex];
  ThumbnailRecord t{};
  t.pictureBox = GetDlgItem(dialog, box);
  // Already loaded, so it just goes to the box it now belongs to; scrolling back costs no file
  // access.
  if (e.thumb.pixels) {
    e.thumb.pictureBox = t.pictureBox;
    ShowThumbnail(&e.thumb);
    return ZE_OK;
  }
  const std::string path = AppendBackslash(options->folder) + e.name;
  // The stored record is used if it is fresh and can be read. Failing that, the file is read when
  // auto-update is on; with it off the slot is shown without a new thumbnail.
  ThumbnailEntry *stored = FindCatalogRecord(s_b.old, e.name);
  if (!(stored && IsThumbnailFresh(s_b.old, stored, path.c_str()) && ReadCatalogThumbnail(s_b.old, stored, &t)) &&
      (options->flags & TNO_AUTOUPDATE)) {
    const int rc = MakeFileThumbnail(&t, path.c_str());
    if (rc != ZE_OK) {
      // The entry has not been touched, so the file is tried again the next time its page is
      // shown.
      FreeThumbnailPixels(&t);
      return rc;
    }
    // Marks that the listing now holds a thumbnail the catalog on disk lacks.
    listing->flags |= CatalogDirty;
  }
  e.thumb.width = t.width, e.thumb.height = t.height, e.thumb.bitsPerPixel = 32;
  // The entry takes over the pixels, so t is not freed.
  e.thumb.pixels = t.pixels;
  e.thumb.pictureBox = t.pictureBox;
  ShowThumbnail(&e.thumb);
  return ZE_OK;
}

int UpdateAllThumbnails(HWND dialog, ThumbnailsOptions *options, ThumbnailCatalog *listing, ThumbnailCatalog *old) {
  if (!listing || listing->viewCount == 0) return 0;
  RECT bound = {};
  // All boxes are taken to be the size of the first.
  GetClientRect(GetDlgItem(dialog, IDC_TN_BOX0), &bound);
  const bool force = (options->flags & TNO_FORCE) != 0;
  for (int i = 0; i < listing->viewCount; i++) {
    ThumbnailEntry &e = listing->entries[listing->view[i].listIndex];
    if (e.thumb.pixels) {
      // Without force, what the page thread or an earlier run loaded is kept.
      if (!force) continue;
      FreeThumbnailPixels(&e.thumb);
    }
    const std::string path = AppendBackslash(options->folder) + e.name;
    ThumbnailRecord t{};
    ThumbnailEntry *stored = force ? nullptr : FindCatalogRecord(old, e.name);
    if (!(stored && IsThumbnailFresh(old, stored, path.c_str()) && ReadCatalogThumbnail(old, stored, &t))) {
      // A failed read may have filled part of the record, so it starts afresh.
      t = ThumbnailRecord{};
      t.width = bound.right, t.height = bound.bottom;
      // The first file that cannot be made ends the run with 0; thumbnails finished before it stay
      // in the listing.
      if (MakeFileThumbnail(&t, path.c_str()) != ZE_OK) {
        FreeThumbnailPixels(&t);
        return 0;
      }
      listing->flags |= CatalogDirty;
    }
    e.thumb.width = t.width, e.thumb.height = t.height, e.thumb.bitsPerPixel = 32;
    e.thumb.pixels = t.pixels;
  }
  return 1;
}

int WriteThumbnailCatalog(ThumbnailsOptions *options, ThumbnailCatalog *listing, ThumbnailCatalog *old) {
  // The page thread may be adding thumbnails to the listing and reading the old catalog.
  StopThumbnailThread();
  return WriteCatalogFileFor(options->folder, listing, old, (options->flags & TNO_SAVE) != 0);
}

// ---- The page thread's start and stop

void StartThumbnailThread(HWND dialog, ThumbnailsOptions *options, ThumbnailCatalog *listing, int first) {
  // There is one thread at a time, since s_b holds a single handle and id.
  StopThumbnailThread();
  PageContext *c = (PageContext *)MemCalloc(1, sizeof *c);
  if (!c) return;
  *c = PageContext{dialog, options, listing, first, nullptr};
  // Closed when this function returns, by which time the thread has signalled it or ended.
  UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  c->ready = ready.get();
  // From a successful start on, the context belongs to the thread, which may already have freed
  // it; it must not be touched below.
  s_b.thread = CreateThread(nullptr, 0, ThumbnailThreadProc, c, 0, &s_b.threadId);
  if (!s_b.thread) {
    MemFree(c);
    return;
  }
  // Until the thread's queue exists a posted stop would be lost.
  HANDLE both[2] = {ready.get(), s_b.thread};
  // The thread's own handle is in the wait so that a thread which ends without signalling cannot
  // hang the dialog.
  WaitForMultipleObjects(2, both, FALSE, INFINITE);
}

void StopThumbnailThread() {
  if (!s_b.thread) return;
  // Has no effect if the thread has already ended; the wait below then returns at once.
  PostThreadMessageA(s_b.threadId, WM_KEYUP, VK_ESCAPE, 0);
  // The thread sends to the dialog's controls: their messages are handled meanwhile.
  while (WaitForSingleObject(s_b.thread, 0) == WAIT_TIMEOUT) {
    MSG m;
    // Peeking delivers messages sent by other threads; PM_NOREMOVE leaves the user's posted input
    // in the queue for later.
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    // Wakes when the thread ends or sends something, and after 100 ms in any case.
    MsgWaitForMultipleObjects(1, &s_b.thread, FALSE, 100, QS_SENDMESSAGE);
  }
  CloseHandle(s_b.thread);
  s_b.thread = nullptr;
  s_b.threadId = 0;
}

// Asks without waiting; a thread that has ended gives 0 even while its handle is still open.
int IsThumbnailThreadRunning() { return s_b.thread && WaitForSingleObject(s_b.thread, 0) == WAIT_TIMEOUT ? 1 : 0; }

const char *GetThumbnailPath(int id) {
  static char path[MAX_PATH];
  // Stays empty for an id outside the boxes or an empty slot. The buffer is static, so the next
  // call overwrites it.
  path[0] = 0;
  // With row 2 shown, the eighth box gives 2 * 5 + 7 = entry 17.
  const ThumbnailEntry *e = ViewEntry(s_b.firstRow * kColumns + id - IDC_TN_BOX0);
  if (e && id >= IDC_TN_BOX0 && id < IDC_TN_BOX0 + kSlots) CopyText(path, sizeof path, PathOf(e->name).c_str());
  return path;
}

int ThumbnailsBrowser(HWND owner, ThumbnailsOptions *options) {
  // Held until the return, because s_b serves one browser at a time.
  Locked<CritSec> lock(g_dialogLock);
  s_b = Browser{};
  s_b.o = *options;
  char keep[MAX_PATH];
  // The dialog moves the current directory while browsing; it is put back before the return.
  GetCurrentDirectoryA(sizeof keep, keep);
  if (!s_b.o.folder[0])
    GetCurrentDirectoryA(sizeof s_b.o.folder, s_b.o.folder);
  else
    SetCurrentDirectoryA(s_b.o.folder);
  if (OptionBlock *ob = Options()) {
    // Bit 0 of fileOpenMode has the opposite sense: set means Fastopen is off. The OK branch below
    // writes it back the same way.
    s_b.o.flags = (ob->fileOpenMode & 1) ? s_b.o.flags & ~TNO_FASTOPEN : s_b.o.flags | TNO_FASTOPEN;
    s_b.o.flags = ob->openReadOnly ? s_b.o.flags | TNO_READONLY : s_b.o.flags & ~TNO_READONLY;
    // Spill does not carry over from an earlier run; it has to be agreed to again.
    s_b.o.flags &= ~TNO_SPILL;
  }
  // The tree needs the setting, the newer shell and the tree code's consent; otherwise the list
  // form is used.
  s_b.tree = g_ThumbnailTreeView != 0 && IsNewShell() && FolderTreeAvailable();
  const UINT id = s_b.tree ? IDD_THUMBNAILSTREE : IDD_THUMBNAILS;
  const INT_PTR rc = RunDialogParam(g_instance, id, owner, ThumbnailsDlgProc, 0);
  if (rc == 1) {
    if (OptionBlock *ob = Options()) {
      ob->fileOpenMode = (s_b.o.flags & TNO_FASTOPEN) ? ob->fileOpenMode & ~1 : ob->fileOpenMode | 1;
      ob->openReadOnly = (s_b.o.flags & TNO_READONLY) ? 1 : 0;
    }
    *options = s_b.o;
  }
  // These two are preferences of the browser itself, so they are kept even after a cancel.
  const uint32_t kept = TNO_AUTOUPDATE | TNO_SAVE;
  options->flags = (options->flags & ~kept) | (s_b.o.flags & kept);
  options->flags &= ~TNO_ADDMODE;
  SetCurrentDirectoryA(keep);
  // Anything but OK, a dialog that could not be opened included, counts as a cancel.
  return rc == 1 ? 1 : 2;
}

int ChooseWithBrowser(HWND owner, uint32_t mask, uint32_t hide, char *path, char *folder, int *format) {
  ThumbnailsOptions t{};
  CopyText(t.selected, sizeof t.selected, path);
  CopyText(t.folder, sizeof t.folder, folder);
  const size_t n = std::strlen(t.folder);
  if (n > 3 && t.folder[n - 1] == '\\') t.folder[n - 1] = 0;
  t.type = g_ThumbnailOptionsType;
  t.mask = mask;
  const uint32_t flags = (uint32_t)g_ThumbnailOptionsFlag;
  t.flags = flags | hide;
  const int rc = ThumbnailsBrowser(owner, &t);
  // The boxes hidden for this call stay as the setting has them.
  g_ThumbnailOptionsFlag = (int32_t)((t.flags & ~hide) | (flags & hide));
  // After a cancel this is still the type passed in, so the setting does not change.
  g_ThumbnailOptionsType = t.type;
  // path and folder stay as the caller gave them.
  if (rc != 1 || !t.selected[0]) return 2;
  // Both of the caller's buffers must hold MAX_PATH characters.
  CopyText(path, MAX_PATH, t.selected);
  CopyText(folder, MAX_PATH, t.folder);
  // A negative format means none was determined, and the file is asked instead.
  if (format) *format = t.chosenFormat >= 0 ? t.chosenFormat : GetFileFormatId(t.selected);
  return 1;
}

int FileThumbnailsCommand(HWND window) {
  // A queue playing without its dialogs has nothing to choose with.
  if (QueueSkipsDialog()) return 2;
  // May be null; the browser then opens without a file name and the choice is passed on just to
  // the load.
  OptionBlock *o = Options();
  char path[MAX_PATH] = "", folder[MAX_PATH];
  if (o) CopyText(path, sizeof path, o->fileName);
  CopyText(folder, sizeof folder, g_ImageFilePath);
  int format = -1;
  // Options and image folder are written after a choice, so a cancel leaves both unchanged.
  if (ChooseWithBrowser(g_frame, kThumbnailsMask, 0, path, folder, &format) != 1) return 2;
  if (o) CopyText(o->fileName, sizeof o->fileName, path);
  CopyText(g_ImageFilePath, sizeof g_ImageFilePath, folder);
  return StartLoadTask(window, path, format, CMD_FileOpen);
}
