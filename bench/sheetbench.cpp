// A contact sheet of a folder's pictures from their originals into an
// enhanced metafile, the way the sheets' Metafile output makes one: the
// options' paper at the chosen resolution as reference, every picture read
// afresh at its cell's size, laid out and drawn by the sheets' own drawing,
// captions and header off. Prints the seconds inside the process and the
// peak working set; bench/contactsheets.sh sets ImageMagick, GraphicsMagick
// and libvips beside it.
//   sheetbench FOLDER COLUMNS ROWS DPI OUT.EMF
#include "bench/clock.h"
#include "core/runtime/options.h"
#include "queue/thumbnails/thumbnail.h"
#include "queue/sheets/thumbprint.h"
#include "queue/sheets/thumbprintint.h"
#include <psapi.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double PeakMegabytes() {
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return -1;
  return pmc.PeakWorkingSetSize / 1048576.0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 6) {
    printf("   sheetbench: run through bench/contactsheets.sh (./zadiri bench contactsheets)\n");
    return 0;
  }
  InitThreadOptions(1);
  if (!SetCurrentDirectoryA(argv[1])) return fprintf(stderr, "sheetbench: no folder %s\n", argv[1]), 1;
  // The folder's files as a listing whose entries are all selected.
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA("*.*", &fd);
  if (find == INVALID_HANDLE_VALUE) return 1;
  do
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  while (FindNextFileA(find, &fd));
  FindClose(find);
  std::vector<ThumbnailEntry> entries(names.size());
  for (size_t i = 0; i < names.size(); i++) {
    entries[i].name = &names[i][0];
    entries[i].listIndex = (int32_t)i;
    entries[i].flags = ThumbnailEntrySelected;
  }
  ThumbnailCatalog listing{};
  listing.entries = listing.view = entries.data();
  listing.entryCount = listing.viewCount = (int32_t)entries.size();
  listing.file = INVALID_HANDLE_VALUE;

  ThumbPrintOptions o = *CurrentThumbPrintOptions();
  o.columns = atoi(argv[2]), o.rows = atoi(argv[3]), o.dpi = atoi(argv[4]);
  o.flags = THUMBPRINT_ORIGINALS;
  o.captionFlags = 0;
  o.header[0] = o.footer[0] = 0;
  o.paperW = 8.5, o.paperH = 11;
  o.currentPage = 1, o.lastPage = 1;

  const double t0 = Now();
  HDC reference = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  const RECT frame = SheetFrame(SheetDeviceOf(reference, &o));
  HDC dc = CreateEnhMetaFileA(reference, argv[5], &frame, "sheetbench\0\0");
  if (!dc) return fprintf(stderr, "sheetbench: no metafile %s\n", argv[5]), 1;
  SetStretchBltMode(dc, COLORONCOLOR);
  SetSheetContinue(true);
  const int rc = DrawThumbnailPage(&o, &listing, dc, nullptr, SHEETMODE_METAFILE);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  DeleteDC(reference);
  const double seconds = Now() - t0;
  if (rc != 0) return fprintf(stderr, "sheetbench: drawing failed (%d)\n", rc), 1;
  printf("%.4f %.1f\n", seconds, PeakMegabytes());
  return 0;
}
