// Installs a PostScript printer into the wine prefix it runs in, whose jobs
// land in a file of the host, and makes it the default printer:
//   addprinter.exe /unix/path/of/jobs.ps [printer name]
// The driver is wine's PostScript driver with the generic PPD its spooler
// carries; the print processor is winprint, which passes the driver's
// PostScript through as it is. Run again, it replaces the printer.
#include <windows.h>
#include <winspool.h>
#include <cstdio>
#include <string>

namespace {

std::wstring Wide(const char *s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  return w;
}

BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto *out = (std::wstring *)param;
  if (IS_INTRESOURCE(name)) {
    *out = L"#" + std::to_wstring((unsigned)(ULONG_PTR)name);
  } else {
    *out = name;
  }
  return FALSE;
}

// The spooler's generic PPD, written to path.
bool WriteGenericPpd(const std::wstring &path) {
  HMODULE spool = LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!spool) return false;
  std::wstring name;
  EnumResourceNamesW(spool, L"PPDFILE", FirstName, (LONG_PTR)&name);
  bool ok = false;
  if (!name.empty()) {
    HRSRC res = FindResourceW(spool, name.c_str(), L"PPDFILE");
    HGLOBAL data = res ? LoadResource(spool, res) : nullptr;
    const void *bytes = data ? LockResource(data) : nullptr;
    const DWORD size = res ? SizeofResource(spool, res) : 0;
    if (bytes && size) {
      HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD wrote = 0;
      if (f != INVALID_HANDLE_VALUE) {
        ok = WriteFile(f, bytes, size, &wrote, nullptr) && wrote == size;
        CloseHandle(f);
      }
    }
  }
  FreeLibrary(spool);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: addprinter /unix/path/jobs.ps [printer name]\n");
    return 2;
  }
  const std::wstring port = Wide(argv[1]);
  const std::wstring name = argc > 2 ? Wide(argv[2]) : L"Page Printer";

  wchar_t dir[MAX_PATH];
  DWORD need = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, (BYTE *)dir, sizeof dir, &need)) {
    fprintf(stderr, "addprinter: no driver folder (%lu)\n", GetLastError());
    return 1;
  }
  CreateDirectoryW(dir, nullptr);
  const std::wstring ppd = std::wstring(dir) + L"\\" + name + L".ppd";
  if (!WriteGenericPpd(ppd)) {
    fprintf(stderr, "addprinter: the spooler carries no PPD to use\n");
    return 1;
  }

  // A printer of that name from an earlier run goes first.
  HANDLE old = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW((LPWSTR)name.c_str(), &old, &all)) {
    DeletePrinter(old);
    ClosePrinter(old);
  }

  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = (LPWSTR)name.c_str();
  driver.pDriverPath = (LPWSTR)L"wineps.drv";
  driver.pDataFile = (LPWSTR)ppd.c_str();
  driver.pConfigFile = (LPWSTR)L"wineps.drv";
  driver.pDefaultDataType = (LPWSTR)L"RAW";
  if (!AddPrinterDriverExW(nullptr, 3, (BYTE *)&driver, APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY) &&
      !AddPrinterDriverExW(nullptr, 3, (BYTE *)&driver, APD_COPY_ALL_FILES)) {
    fprintf(stderr, "addprinter: AddPrinterDriverEx failed (%lu)\n", GetLastError());
    return 1;
  }

  // The port: the local port monitor learns the file name.
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  if (OpenPrinterW((LPWSTR)L",XcvMonitor Local Port", &xcv, &admin)) {
    DWORD out = 0, status = 0;
    XcvDataW(xcv, L"AddPort", (BYTE *)port.c_str(), (DWORD)((port.size() + 1) * sizeof(wchar_t)), nullptr, 0, &out,
             &status);
    ClosePrinter(xcv);
  }

  PRINTER_INFO_2W info{};
  info.pPrinterName = (LPWSTR)name.c_str();
  info.pPortName = (LPWSTR)port.c_str();
  info.pDriverName = (LPWSTR)name.c_str();
  info.pPrintProcessor = (LPWSTR)L"winprint";
  info.pDatatype = (LPWSTR)L"RAW";
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE printer = AddPrinterW(nullptr, 2, (BYTE *)&info);
  if (!printer) {
    fprintf(stderr, "addprinter: AddPrinter failed (%lu)\n", GetLastError());
    return 1;
  }
  ClosePrinter(printer);
  if (!SetDefaultPrinterW(name.c_str())) {
    fprintf(stderr, "addprinter: SetDefaultPrinter failed (%lu)\n", GetLastError());
    return 1;
  }
  return 0;
}
