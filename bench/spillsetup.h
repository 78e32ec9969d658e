// The benchmarks' spill files: an image (and, when asked, an undo) spill file
// in a folder of the benchmark's own under the current directory, sized
// without limits and removed with the folder when the set-up goes.
#pragma once
#include "core/runtime.h"
#include "core/settings.h"
#include "core/spill.h"
#include "core/vimem.h"
#include <string>

struct BenchSpill {
  std::string folder;
  bool undo = false, ready = false;

  BenchSpill(const char *name, bool withUndo) : undo(withUndo) {
    g_VMBlockSize = 262144;
    g_VMMType = 0;
    char here[MAX_PATH];
    GetCurrentDirectoryA(sizeof here, here);
    folder = std::string(here) + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    CopyText(g_SpillFilePathImage, sizeof g_SpillFilePathImage, folder.c_str());
    g_SpillFileMinSize = 262144;
    g_SpillFileMaxSize = 2147483647;
    g_SpillFileRemove = 1;
    if (undo) {
      CopyText(g_SpillFilePathUndo, sizeof g_SpillFilePathUndo, folder.c_str());
      g_UndoFileMinSize = 262144;
      g_UndoFileMaxSize = 2147483647;
      g_UndoFileRemove = 1;
    }
    ready = CreateImageSpillFile() == 0 && (!undo || CreateUndoSpillFile() == 0);
  }
  ~BenchSpill() {
    DeleteImageSpillFile();
    if (undo) DeleteUndoSpillFile();
    RemoveDirectoryA(folder.c_str());
  }
  BenchSpill(const BenchSpill &) = delete;
  BenchSpill &operator=(const BenchSpill &) = delete;
};
