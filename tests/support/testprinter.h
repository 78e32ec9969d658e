// The tests' own printer: wine's PostScript driver writing each job to a file
// (tests/tools/addprinter), installed as the default printer of the prefix
// the test runs in. Header only.
#pragma once
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/uidriver/uidriver.h"
#include <winspool.h>
#include <string>
#include <vector>

namespace testprinter {

constexpr char kName[] = "Page Printer";

// Installs the printer, its jobs going to job (a Windows path); true once
// addprinter ended well.
inline bool Install(const std::string &job) {
  return ui::RunAndWait(ui::JoinPath(ui::BinDir(), "addprinter.exe"), "\"" + hostcmd::HostPath(job) + "\"");
}

inline void Remove() {
  HANDLE p = nullptr;
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA((char *)kName, &p, &all)) {
    DeletePrinter(p);
    ClosePrinter(p);
  }
}

// The job's pages as ghostscript renders them at 300 dpi (work files in
// folder): on its A4, device pixel (x, y) lies at the paper's (x + 75, y +
// 75). Empty when the render failed.
inline std::vector<libfiles::Rgb> RenderJob(const std::string &job, const std::string &folder) {
  const std::string out = ui::JoinPath(folder, "raw%d.ppm");
  std::vector<libfiles::Rgb> pages;
  if (!hostcmd::Run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r300 -sOutputFile='" + hostcmd::HostPath(out) +
                        "' '" + hostcmd::HostPath(job) + "' && echo done",
                    ui::JoinPath(folder, "gs.txt")))
    return pages;
  // ppmtoppm takes out the comment ghostscript writes in each page's header.
  for (int page = 1;; page++) {
    const std::string n = std::to_string(page), raw = ui::JoinPath(folder, "raw" + n + ".ppm");
    const std::string ppm = ui::JoinPath(folder, "page" + n + ".ppm");
    if (!ui::FileExists(raw) || !hostcmd::Run("ppmtoppm < '" + hostcmd::HostPath(raw) + "'", ppm)) break;
    pages.push_back(libfiles::ParsePpmRgb(libfiles::ReadAll(ppm)));
  }
  return pages;
}

// Device pixel (x, y) of a rendered page as 0xRRGGBB.
inline uint32_t DevicePixel(const libfiles::Rgb &page, int x, int y) {
  x += 75, y += 75;
  return (uint32_t)(page.at(x, y, 0) << 16 | page.at(x, y, 1) << 8 | page.at(x, y, 2));
}

}  // namespace testprinter
