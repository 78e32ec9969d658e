// The Custom Filter Options dialog: the 7 by 7 kernel grid whose edits size
// the kernel and its divisor, the kernel files (.FLT) of the browse folder in
// a list, loading and saving them, and the live preview.
#include "effects/filters/dialogs.h"
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/settings/settings.h"
#include "formats/dialogs/filedialogs.h"
#include "platform/zaraz/zaraz.h"
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kFilesFilter[] = "Filters (*.FLT)\0*.FLT\0";
const char kNoFile[] = "...";

struct CustomDialog {
  FilterParams block;
  CustomFilterRecord record;  // the dialog's copy, read by the preview
  HWND pane;
  bool filling;  // the grid is being filled: its edits are ours
};

int32_t &Cell(CustomFilterRecord &r, int row, int column) { return r.grid[row * 7 + column]; }

// except: a cell being typed into, which already shows what was typed (its
// text is not set from inside its own change).
void FillGrid(HWND dialog, CustomDialog *d, int except = 0) {
  const CustomFilterRecord &r = d->record;
  const bool enabled = !(r.flags & CUSTOM_FILEONLY);
  d->filling = true;
  for (int row = 0; row < 7; row++)
    for (int column = 0; column < 7; column++) {
      const int id = IDC_CUSTOM_CELL0 + row * 7 + column;
      HWND cell = GetDlgItem(dialog, id);
      EnableWindow(cell, enabled);
      if (id == except) continue;
      char text[16] = "";
      if (enabled && row < r.height && column < r.width)
        FormatText(text, sizeof text, "%d", (int)r.grid[row * 7 + column]);
      SetWindowTextA(cell, text);
    }
  d->filling = false;
}

void ShowSize(HWND dialog, const CustomFilterRecord &r) {
  char text[32];
  FormatText(text, sizeof text, "Size:%dx%d", (int)r.width, (int)r.height);
  SetDlgItemTextA(dialog, IDC_CUSTOM_SIZE, text);
}

void ShowDivisor(HWND dialog, const CustomFilterRecord &r) {
  int32_t v = r.divisor;
  SendDlgItemMessageA(dialog, IDC_CUSTOM_DIVISOR, NCM_SETVALUE, 4, (LPARAM)&v);
}

// The browse folder with its closing backslash.
std::string BrowseFolder() {
  std::string folder = g_FilterBrowsePath;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

void FillFiles(HWND dialog, const CustomFilterRecord &r) {
  HWND combo = GetDlgItem(dialog, IDC_CUSTOM_FILES);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)kNoFile);
  const std::string folder = BrowseFolder();
  int selected = 0;
  WIN32_FIND_DATAA found;
  FindHandle search(FindFirstFileA((folder + "*.FLT").c_str(), &found));
  if (search) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string name = found.cFileName;
      const size_t dot = name.find_last_of('.');
      if (dot != std::string::npos) name.resize(dot);
      const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name.c_str());
      if (at >= 0 && _stricmp((folder + found.cFileName).c_str(), r.path) == 0) selected = (int)at;
    } while (FindNextFileA(search.get(), &found));
  }
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)selected, 0);
}

// The record after a file was read into it: grid, path, divisor and size shown.
void ShowRecord(HWND dialog, CustomDialog *d) {
  FillGrid(dialog, d);
  SetDlgItemTextA(dialog, IDC_CUSTOM_PATH, d->record.path);
  ShowDivisor(dialog, d->record);
  CheckDlgButton(dialog, IDC_CUSTOM_ABS, (d->record.flags & CUSTOM_ABSOLUTE) ? BST_CHECKED : BST_UNCHECKED);
  ShowSize(dialog, d->record);
  UpdatePreview(DialogPreview(dialog), 4);
}

// Reads path into the dialog's record; a failed read leaves the record and
// the grid as they were (the reader has said why).
bool LoadFile(HWND dialog, CustomDialog *d, const char *path) {
  CustomFilterRecord next = d->record;
  CopyText(next.path, sizeof next.path, path);
  if (!ReadCustomFilter(&next, nullptr)) return false;
  d->record = next;
  ShowRecord(dialog, d);
  return true;
}

// The kernel as written: the grid's W x H cells, or the file's own kernel
// when it is larger than the grid.
bool KernelOf(CustomFilterRecord &r, std::vector<int32_t> &kernel) {
  if (r.flags & CUSTOM_FILEONLY) {
    CustomFilterRecord copy = r;
    if (!ReadCustomFilter(&copy, &kernel)) return false;
    return kernel.size() == (size_t)copy.width * (size_t)copy.height;
  }
  kernel.clear();
  for (int row = 0; row < r.height; row++)
    for (int column = 0; column < r.width; column++) kernel.push_back(Cell(r, row, column));
  return true;
}

// Writes the kernel to path in the .FLT text form (lines end in CR LF, as a
// text file); an existing file is replaced only once the new one is complete.
bool SaveFile(HWND dialog, CustomDialog *d, const char *path) {
  std::vector<int32_t> kernel;
  if (!KernelOf(d->record, kernel)) return false;
  const std::string text = FormatCustomFilter(d->record.width, d->record.height, d->record.divisor,
                                              (d->record.flags & CUSTOM_ABSOLUTE) ? 1 : 0, kernel.data());
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  const std::string temporary = std::string(path) + ".$$$";
  HANDLE h = OpenFileHandle(temporary.c_str(), ZF_WRONLY | ZF_CREAT | ZF_TRUNC, 0);
  if (h == INVALID_HANDLE_VALUE) {
    SaveLastError(ZE_SYSTEM);
    ReportError(ZE_SYSTEM, path);
    return false;
  }
  const bool written = WriteFileBytes(h, bytes.data(), (DWORD)bytes.size()) == bytes.size();
  if (!written) SaveLastError(ZE_SYSTEM);
  CloseFileHandle(h);
  if (!written || !MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    if (written) SaveLastError(ZE_SYSTEM);
    DeleteFileA(temporary.c_str());
    ReportError(ZE_SYSTEM, path);
    return false;
  }
  CopyText(d->record.path, sizeof d->record.path, path);
  SetDlgItemTextA(dialog, IDC_CUSTOM_PATH, path);
  return true;
}

// A typed cell: the kernel's size follows the non-zero cells, the divisor
// their sum.
void CellEdited(HWND dialog, CustomDialog *d, int id) {
  CustomFilterRecord &r = d->record;
  const int row = (id - IDC_CUSTOM_CELL0) / 7, column = (id - IDC_CUSTOM_CELL0) % 7;
  char text[32] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  const int32_t value = (int32_t)strtol(text, nullptr, 10);
  if (value == Cell(r, row, column)) return;
  Cell(r, row, column) = value;
  const int oldW = r.width, oldH = r.height;
  if (value != 0) {
    if (r.width < column + 1) r.width = column + 1;
    if (r.height < row + 1) r.height = row + 1;
  } else {
    if (column == r.width - 1)
      while (r.width > 0) {
        bool empty = true;
        for (int y = 0; y < r.height; y++) empty = empty && Cell(r, y, r.width - 1) == 0;
        if (!empty) break;
        r.width--;
      }
    if (row == r.height - 1)
      while (r.height > 0) {
        bool empty = true;
        for (int x = 0; x < r.width; x++) empty = empty && Cell(r, r.height - 1, x) == 0;
        if (!empty) break;
        r.height--;
      }
  }
  int64_t sum = 0;
  for (int y = 0; y < r.height; y++)
    for (int x = 0; x < r.width; x++) sum += Cell(r, y, x);
  sum = sum < 0 ? -sum : sum;
  r.divisor = sum == 0 ? 1 : sum > 10000 ? 10000 : (int32_t)sum;
  ShowDivisor(dialog, r);
  ShowSize(dialog, r);
  if (r.width != oldW || r.height != oldH) FillGrid(dialog, d, id);
  UpdatePreview(DialogPreview(dialog), 4);
}

// Load... and Save...: the file the user picks, then the list back at its
// first entry (no named file of the folder).
void LoadOrSaveChosen(HWND dialog, CustomDialog *d, bool save) {
  char path[MAX_PATH] = "";
  int index = 1;
  if (FileDialog(dialog, path, g_FilterFilePath, "FLT", save ? FDLG_SAVE : FDLG_OPEN,
                 GetResString(save ? IDS_SAVECUSTOMFILTER : IDS_LOADCUSTOMFILTER), kFilesFilter, &index) != 1)
    return;
  if (save ? SaveFile(dialog, d, path) : LoadFile(dialog, d, path))
    SendDlgItemMessageA(dialog, IDC_CUSTOM_FILES, CB_SETCURSEL, 0, 0);
}

INT_PTR CALLBACK FilterCustomDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CustomDialog *d = (CustomDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (CustomDialog *)lParam;
      FilterDialogTitle(dialog, FILTER_CUSTOM);
      if ((d->record.flags & CUSTOM_READFILE) && d->record.path[0]) {
        // A kernel named to be read at the next apply is read now, once, so
        // that the grid shows it and the preview does not read it again for
        // every change (an invalid file is said here, and the grid stays).
        CustomFilterRecord next = d->record;
        if (ReadCustomFilter(&next, nullptr))
          d->record = next;
        else
          d->record.flags &= ~CUSTOM_READFILE;
      }
      SetSpin(dialog, IDC_CUSTOM_DIVISOR, 1, 10000, d->record.divisor);
      CheckDlgButton(dialog, IDC_CUSTOM_ABS, (d->record.flags & CUSTOM_ABSOLUTE) ? BST_CHECKED : BST_UNCHECKED);
      SetDlgItemTextA(dialog, IDC_CUSTOM_PATH, d->record.path);
      FillGrid(dialog, d);
      FillFiles(dialog, d->record);
      ShowSize(dialog, d->record);
      PreviewAttach attach{};
      attach.pane = d->pane;
      attach.command = EFFECT_FILTER;
      attach.params = &d->block;
      attach.extra = &d->record;
      attach.placeKey = g_EfxCustomDlgRect;
      if (AttachPreview(dialog, &attach, 1)) UpdatePreview(DialogPreview(dialog), 1);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id >= IDC_CUSTOM_CELL0 && id <= IDC_CUSTOM_CELLLAST) {
        if (code == EN_CHANGE && !d->filling) CellEdited(dialog, d, id);
        return TRUE;
      }
      switch (id) {
        case IDC_CUSTOM_DIVISOR:
          if (code == NCN_CHANGED) {
            d->record.divisor = SpinValue(dialog, IDC_CUSTOM_DIVISOR);
            UpdatePreview(DialogPreview(dialog), 4);
          }
          return TRUE;
        case IDC_CUSTOM_ABS:
          if (code == BN_CLICKED) {
            d->record.flags ^= CUSTOM_ABSOLUTE;
            UpdatePreview(DialogPreview(dialog), 4);
          }
          return TRUE;
        case IDC_CUSTOM_FILES:
          if (code == CBN_SELCHANGE) {
            HWND combo = GetDlgItem(dialog, IDC_CUSTOM_FILES);
            const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
            char name[MAX_PATH] = "";
            if (at > 0 && SendMessageA(combo, CB_GETLBTEXTLEN, (WPARAM)at, 0) < MAX_PATH - 5) {
              SendMessageA(combo, CB_GETLBTEXT, (WPARAM)at, (LPARAM)name);
              const std::string path = BrowseFolder() + name + ".FLT";
              LoadFile(dialog, d, path.c_str());
            }
          }
          return TRUE;
        case IDC_CUSTOM_LOAD:
        case IDC_CUSTOM_SAVE: LoadOrSaveChosen(dialog, d, id == IDC_CUSTOM_SAVE); return TRUE;
        case IDC_CUSTOM_BROWSE: {
          char folder[MAX_PATH] = "";
          EnableWindow(dialog, FALSE);
          const int chosen = ChooseDirectory(g_FilterBrowsePath, folder, sizeof folder);
          EnableWindow(dialog, TRUE);
          SetForegroundWindow(dialog);
          if (chosen == 1) {
            CopyText(g_FilterBrowsePath, sizeof g_FilterBrowsePath, folder);
            FillFiles(dialog, d->record);
          }
          return TRUE;
        }
        case IDOK: EndDialog(dialog, 1); return TRUE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case kHelpButton: ShowHelpContext(FILTER_CUSTOM); return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

int FilterCustomDialog(HWND window, FilterParams *params, CustomFilterRecord *record) {
  if (!params || !record) return 2;
  Locked<CritSec> lock(g_dialogLock);
  CustomDialog d{};
  d.block = *params;
  d.block.words[FP_COMMAND] = FILTER_CUSTOM;
  d.record = *record;
  d.pane = window;
  if (RunDialogParam(g_instance, IDD_FILTERCUSTOM, window, FilterCustomDlgProc, (LPARAM)&d) != 1) return 2;
  *record = d.record;
  return 1;
}
