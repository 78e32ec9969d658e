// The tests' own printer: wine's PostScript driver writing each job to a file
// (tests/tools/addprinter), installed as the default printer of the prefix
// the test runs in. Header only.
#pragma once
#include "tests/support/hostcmd.h"
#include "tests/uidriver/uidriver.h"
#include <winspool.h>
#include <string>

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

}  // namespace testprinter
