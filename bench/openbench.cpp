// Opening a large Targa file the way File Open does, in a process of its own
// under a fixed image-memory budget: the time until the window shows the
// first image pixels, the time until the load task has finished, and the
// peak working set. bench/open.sh runs it with and without fast open beside
// ImageMagick; run alone it only says so.
#include "bench/clock.h"
#include "core/memory/imagemem.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/memory/spill.h"
#include "core/tasks/tasks.h"
#include "core/memory/vimem.h"
#include "resources/resource.h"
#include "tests/support/docframe.h"
#include "tests/support/spillfolder.h"
#include <psapi.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

double PeakMegabytes() {
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  typedef BOOL(WINAPI * Proc)(HANDLE, PROCESS_MEMORY_COUNTERS *, DWORD);
  Proc get = (Proc)GetProcFromModule("kernel32.dll", "K32GetProcessMemoryInfo");
  if (!get || !get(GetCurrentProcess(), &pmc, sizeof pmc)) return -1;
  return pmc.PeakWorkingSetSize / 1048576.0;
}

// A grid of pane pixels: the window shows the image once any of them changes.
std::vector<COLORREF> Sample(HWND pane) {
  std::vector<COLORREF> s;
  RECT c;
  GetClientRect(pane, &c);
  HDC dc = GetDC(pane);
  for (int j = 1; j < 8; j++)
    for (int i = 1; i < 8; i++) s.push_back(GetPixel(dc, c.right * i / 8, c.bottom * j / 8));
  ReleaseDC(pane, dc);
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    printf("   openbench: run through bench/open.sh (./zadiri bench open)\n");
    return 0;
  }
  const bool fast = !strcmp(argv[1], "fast");
  const char *path = argv[2];
  const int64_t budget = (int64_t)atoi(argv[3]) * 1048576;
  InitThreadOptions(1);
  const std::string spill = spillfolder::Here("open_spill");
  g_SpillFileRemove = g_UndoFileRemove = 1;
  if (spillfolder::OpenSpillFolder(spill, 262144, 2147483647, spillfolder::kImage | spillfolder::kUndo) != 0) return 1;
  g_UndoLevels = 0;
  g_MaxImageWidth = 32767;
  SetVIMemoryBudget(budget / g_VMBlockSize * g_VMBlockSize + VIM_HEADER);
  g_FileOpenMode = fast ? 0 : 1;
  Options()->fileOpenMode = g_FileOpenMode;
  docframe::Ensure(1280, 1000);
  docframe::Pump();

  const double t0 = Now();
  if (StartLoadTask(nullptr, path, 0, CMD_FileOpenNamed) != 1) return 1;
  double shown = -1, loaded = -1;
  HWND pane = nullptr;
  std::vector<COLORREF> before;
  while (loaded < 0 && Now() - t0 < 600) {
    docframe::Pump();
    std::vector<HWND> windows = ListImageWindows();
    ImageRecord *r = windows.empty() ? nullptr : WindowRecord(windows[0]);
    if (r && !pane) {
      pane = r->Pane;
      before = Sample(pane);
    }
    if (pane && shown < 0 && Sample(pane) != before) shown = Now() - t0;
    if (r && (r->ImageState & IS_HASFILE) && !IsMutexBusy(r->Mutex)) loaded = Now() - t0;
    Sleep(2);
  }
  if (shown < 0) shown = loaded;
  printf("%s %.3f %.3f %.1f\n", fast ? "fast" : "preload", shown, loaded, PeakMegabytes());
  for (HWND w : ListImageWindows()) SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)w, 0);
  DeleteImageSpillFile();
  DeleteUndoSpillFile();
  RemoveDirectoryA(spill.c_str());
  return loaded < 0 ? 1 : 0;
}
