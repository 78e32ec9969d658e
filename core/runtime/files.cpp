// File wrappers: opening, reading, writing, seeking and pre-allocating files
// with the program's share modes, procedures looked up in modules and the
// program file's own version.
#include "core/runtime/runtime.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "core/util/paths.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

HANDLE OpenFileHandle(const char *name, unsigned openFlags, unsigned shareFlags) {
  // Write-only is tested first, so it wins when both access flags are set; with neither, the file
  // is opened for reading.
  DWORD access = (openFlags & ZF_WRONLY) ? GENERIC_WRITE
                 : (openFlags & ZF_RDWR) ? (GENERIC_READ | GENERIC_WRITE)
                                         : GENERIC_READ;
  // ZF_CREAT wins over ZF_TRUNC and empties a file that already exists. Truncating needs write
  // access in Windows, so ZF_TRUNC on a read-only open is ignored and the file is just opened.
  DWORD disposition = (openFlags & ZF_CREAT)                                 ? CREATE_ALWAYS
                      : ((openFlags & ZF_TRUNC) && (access & GENERIC_WRITE)) ? TRUNCATE_EXISTING
                                                                             : OPEN_EXISTING;
  // With neither share flag the open is exclusive: other opens fail until this handle is closed.
  DWORD share = 0;
  if (shareFlags & ZS_DENYNONE_READ) share |= FILE_SHARE_READ;
  if (shareFlags & ZS_DENYNONE_WRITE) share |= FILE_SHARE_WRITE;
  DWORD attrs = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
  if ((access & GENERIC_WRITE) && g_FileSaveWriteThrough == 1) attrs |= FILE_FLAG_WRITE_THROUGH;
  return CreateFileA(name, access, share, nullptr, disposition, attrs, nullptr);
}

void CloseFileHandle(HANDLE h) {
  // CreateFileA reports failure as INVALID_HANDLE_VALUE, not null; both are accepted here, so a
  // failed open can be passed on unchecked.
  if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

// Returns 0 for a failed read as well as at the end of the file, so the result alone can't tell
// them apart. A short read returns its smaller count.
DWORD ReadFileBytes(HANDLE h, void *buffer, DWORD count) {
  DWORD done = 0;
  if (!ReadFile(h, buffer, count, &done, nullptr)) return 0;
  return done;
}

DWORD WriteFileBytes(HANDLE h, const void *buffer, DWORD count) {
  DWORD done = 0;
  if (!WriteFile(h, buffer, count, &done, nullptr)) return 0;
  return done;
}

// Returns the new position from the start of the file, or -1 on failure. An origin other than 1
// (current) or 2 (end) counts from the start.
int64_t SeekFile(HANDLE h, int64_t offset, int origin) {
  LARGE_INTEGER d, pos;
  d.QuadPart = offset;
  DWORD method = origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : FILE_BEGIN;
  if (!SetFilePointerEx(h, d, &pos, method)) return -1;
  return pos.QuadPart;
}

int64_t TellFile(HANDLE h) { return SeekFile(h, 0, 1); }

// Either only checks that the disk has room (setting not 1) or really extends the file. The check
// leaves the handle untouched; extending moves the file position and puts it back.
int PreallocateFile(const char *path, HANDLE h, int64_t size) {
  if (g_FileSavePreAlloc != 1) {
    // A bare name asks about the current drive.
    std::string folder = PathFolder(path);
    ULARGE_INTEGER freeToCaller, total, totalFree;
    if (!GetDiskFreeSpaceExA(folder.empty() ? nullptr : folder.c_str(), &freeToCaller, &total, &totalFree))
      return ZE_OK;
    // The file occupies whole clusters.
    DWORD spc = 0, bps = 0, fc = 0, tc = 0;
    // This size stands when the path has no drive letter, as with a network share, or when the
    // cluster query fails.
    uint64_t cluster = 4096;
    char root[4] = {path[0], ':', '\\', 0};
    if (path[0] && path[1] == ':' && GetDiskFreeSpaceA(root, &spc, &bps, &fc, &tc)) cluster = (uint64_t)spc * bps;
    if (!cluster) cluster = 1;
    // Rounds up to whole clusters: 10000 bytes with 4096-byte clusters need 3 of them, 12288
    // bytes. A negative size counts as 0.
    uint64_t need = ((uint64_t)(size < 0 ? 0 : size) + cluster - 1) / cluster * cluster;
    return freeToCaller.QuadPart >= need ? ZE_OK : ZE_DISKFULL;
  }
  // Extend the file to its final size, then come back: the space is reserved
  // before any row is written.
  int64_t here = TellFile(h);
  if (here < 0) return SaveLastError(ZE_SYSTEM);
  if (size > 0) {
    uint8_t zero = 0;
    // One byte written at size - 1 stretches the file: for size 1000 it lands at offset 999 and
    // leaves the position at 1000, where SetEndOfFile then fixes the end, also cutting a file that
    // was longer.
    if (SeekFile(h, size - 1, 0) < 0) return SaveLastError(ZE_SYSTEM);
    if (WriteFileBytes(h, &zero, 1) != 1) return SaveLastError(ZE_SYSTEM);
    if (!SetEndOfFile(h)) return SaveLastError(ZE_SYSTEM);
  }
  if (SeekFile(h, here, 0) < 0) return SaveLastError(ZE_SYSTEM);
  return ZE_OK;
}

// Finds only modules already loaded in the process and takes no reference on them; null when the
// module or the procedure is missing.
FARPROC GetProcFromModule(const char *module, const char *procedure) {
  HMODULE m = GetModuleHandleA(module);
  return m ? GetProcAddress(m, procedure) : nullptr;
}

// Reads up to three dotted numbers and folds the last two into minor: "3.1.2" gives major 3, minor
// 12, and "3.1" gives minor 10. Missing parts count as 0; the result is 0 only when the text
// doesn't start with a digit.
int ParseFileVersion(const char *text, int *major, int *minor) {
  int part[3] = {0, 0, 0}, n = 0;
  const char *p = text ? text : "";
  while (n < 3 && *p >= '0' && *p <= '9') {
    part[n++] = (int)strtol(p, (char **)&p, 10);
    if (*p != '.') break;
    p++;
  }
  if (major) *major = part[0];
  if (minor) *minor = 10 * part[1] + part[2];
  return n > 0;
}

int GetOwnFileVersion(int *major, int *minor) {
  char exe[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  // A path that fills the whole buffer was cut short, so it is treated like a failed lookup: both
  // numbers become 0 and the result is 0.
  DWORD ignored = 0, size = n && n < sizeof exe ? GetFileVersionInfoSizeA(exe, &ignored) : 0;
  std::unique_ptr<char[]> data(size ? new (std::nothrow) char[size] : nullptr);
  char *text = nullptr;
  UINT len = 0;
  if (!data || !GetFileVersionInfoA(exe, 0, size, data.get()) ||
      !VerQueryValueA(data.get(), "\\StringFileInfo\\040904B0\\FileVersion", (void **)&text, &len) || !text || !len)
    return ParseFileVersion(nullptr, major, minor);
  // The value need not end in a NUL inside the block.
  return ParseFileVersion(std::string(text, strnlen(text, len)).c_str(), major, minor);
}
