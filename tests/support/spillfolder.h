// Spill files and band settings for the test, benchmark and tool programs:
// spill files in a folder of the program's own, the settings they change saved
// and put back, and bare windows that carry an image record without a frame.
// Free of GoogleTest so that the benchmarks and zconv can use it too.
#pragma once
#include "core/memory/imagemem.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/memory/spill.h"
#include "core/memory/vimem.h"
#include <string>

namespace spillfolder {

enum : unsigned { kImage = 1, kUndo = 2, kClipboard = 4, kAll = 7 };

// A folder named `name` in the current folder.
inline std::string Here(const char *name) {
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof folder, folder);
  return std::string(folder) + "\\" + name;
}

// VMBlockSize `block` without memory mapping, spill files of one block up to
// maxSize bytes, and the spill files named in `which` made afresh in folder
// (created when missing). 0 when they are all made, else the first failure.
inline int OpenSpillFolder(const std::string &folder, int block, int32_t maxSize, unsigned which) {
  g_VMBlockSize = block;
  g_VMMType = 0;
  g_SpillFileMinSize = g_UndoFileMinSize = g_ClipBoardFileMinSize = block;
  g_SpillFileMaxSize = g_UndoFileMaxSize = g_ClipBoardFileMaxSize = maxSize;
  CreateDirectoryA(folder.c_str(), nullptr);
  if (which & kImage) {
    CopyText(g_SpillFilePathImage, sizeof g_SpillFilePathImage, folder.c_str());
    DeleteImageSpillFile();
  }
  if (which & kUndo) {
    CopyText(g_SpillFilePathUndo, sizeof g_SpillFilePathUndo, folder.c_str());
    DeleteUndoSpillFile();
  }
  if (which & kClipboard) {
    CopyText(g_SpillFilePathClipboard, sizeof g_SpillFilePathClipboard, folder.c_str());
    CloseClipboardSpillFile();
  }
  int rc = 0;
  if (which & kImage) rc = CreateImageSpillFile();
  if (!rc && (which & kUndo)) rc = CreateUndoSpillFile();
  if (!rc && (which & kClipboard)) rc = OpenClipboardSpillFile();
  return rc;
}

// Closes all three spill files.
inline void CloseSpillFiles() {
  DeleteImageSpillFile();
  DeleteUndoSpillFile();
  CloseClipboardSpillFile();
}

// The band, spill and undo settings a set-up changes, and the memory budget.
class SavedSettings {
 public:
  void Save() {
    for (int i = 0; i < kCount; i++) saved_[i] = *Vars()[i];
    budget_ = GetVIMemoryBudget();
  }
  void Restore() const {
    for (int i = 0; i < kCount; i++) *Vars()[i] = saved_[i];
    SetVIMemoryBudget(budget_);
  }

 private:
  static constexpr int kCount = 16;
  static int32_t *const *Vars() {
    static int32_t *const v[kCount] = {
        &g_VMBlockSize,          &g_VMMType,         &g_VMReserveBlocks, &g_SpillFileMinSize,
        &g_SpillFileMaxSize,     &g_UndoFileMinSize, &g_UndoFileMaxSize, &g_ClipBoardFileMinSize,
        &g_ClipBoardFileMaxSize, &g_UndoEnabled,     &g_SpillFileRemove, &g_UndoFileRemove,
        &g_SpillFileNoSwap,      &g_UndoFileNoSwap,  &g_MaxImageWidth,   &g_VICacheFlags};
    return v;
  }
  int32_t saved_[kCount] = {};
  int64_t budget_ = 0;
};

// A bare window of class `className` (registered on first use) with room for
// the image record pointer.
inline HWND NewRecordWindow(const char *className, DWORD style, int width, int height, HWND parent = nullptr) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = className;
  RegisterClassA(&wc);  // fails harmlessly once the class is there
  return CreateWindowExA(0, className, "", style, 0, 0, width, height, parent, nullptr, wc.hInstance, nullptr);
}

}  // namespace spillfolder
