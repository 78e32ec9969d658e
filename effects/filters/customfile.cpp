// Reading a custom filter's kernel: from the record's grid, or from its
// ".FLT" file through the portable parser, with the messages of a failed read.
#include "effects/filters/procs.h"
#include <string>

namespace {

void Invalid(const char *path) {
  ErrorBox(nullptr, "Filters", MB_OK | MB_ICONEXCLAMATION, "%s %s", path, "Invalid Custom Filter File");
}

}  // namespace

int ReadWholeFile(const char *path, std::string &text, size_t most) {
  text.clear();
  HANDLE h = OpenFileHandle(path, 0, ZS_DENYNONE_READ);
  if (h == INVALID_HANDLE_VALUE || !h) return WHOLEFILE_UNREADABLE;
  // A file known to be too long is refused before any of it is read.
  LARGE_INTEGER size;
  int result = GetFileSizeEx(h, &size) && (uint64_t)size.QuadPart > most ? WHOLEFILE_TOOLARGE : WHOLEFILE_READ;
  char chunk[4096];
  DWORD got;
  while (result == WHOLEFILE_READ && (got = ReadFileBytes(h, chunk, sizeof chunk)) > 0) {
    text.append(chunk, got);
    if (text.size() > most) result = WHOLEFILE_TOOLARGE;
  }
  CloseFileHandle(h);
  if (result != WHOLEFILE_READ) std::string().swap(text);
  return result;
}

int ReportWholeFileFault(int result, const char *path, const char *caption, size_t most) {
  if (result == WHOLEFILE_TOOLARGE) {
    ErrorBox(nullptr, caption, MB_OK | MB_ICONEXCLAMATION, "%s\nThe File Is Too Large (Over %u MB)", path,
             (unsigned)(most >> 20));
    return ZE_REPORTED;
  }
  return ReportError(SaveLastError(ZE_SYSTEM), path), ZE_REPORTED;
}

int ReadCustomFilter(CustomFilterRecord *record, std::vector<int32_t> *kernel) {
  if (!record) return 0;
  if (kernel && !(record->flags & (CUSTOM_FILEONLY | CUSTOM_READFILE))) {
    const int w = record->width, h = record->height;
    if (w < 1 || h < 1) return 0;
    if (w < 8 && h < 8) {
      kernel->clear();
      for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) kernel->push_back(record->grid[r * 7 + c]);
      return 1;
    }
  }
  record->flags &= ~CUSTOM_READFILE;
  if (!record->path[0]) return 0;
  std::string text;
  constexpr size_t kMostKernelBytes = 64u << 20;  // no kernel file is this long
  if (int read = ReadWholeFile(record->path, text, kMostKernelBytes)) {
    ReportWholeFileFault(read, record->path, "Filters", kMostKernelBytes);
    return 0;
  }
  // The parser changes the record only when the whole file is sound, so a
  // malformed file never leaves half a kernel in use.
  std::vector<int32_t> values;
  if (!ParseCustomFilter(text.data(), text.size(), record, &values)) {
    Invalid(record->path);
    return 0;
  }
  if (kernel) kernel->swap(values);
  return 1;
}
