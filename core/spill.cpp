// Creation and removal of spill files.
#include "core/spill.h"
#include "core/settings.h"
#include <cstdlib>
#include <cstring>

// Gives image memory its spill files on disk and takes them away again. CreateSpillFile finds a
// folder that accepts the file, sets its starting size and builds the slot map; DeleteSpillFile
// releases handle and map and resets the record, so that creation can run again. Both take the
// handle in SpillFile as the sign that the file is open.
int TruncateAndCloseFile(HANDLE handle, int64_t length) {
  int r = 0;
  if (SeekFile(handle, length, 0) < 0 || !SetEndOfFile(handle)) r = SaveLastError(ZE_SYSTEM);
  CloseHandle(handle);
  return r;
}

// Share mode 0 keeps the file exclusive: while this handle is open, every other attempt to open it
// fails.
static HANDLE OpenSpill(const char *path, DWORD disposition) {
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

int CreateSpillFile(SpillFile &file, const SpillFileKind &kind) {
  if (file.handle && file.handle != INVALID_HANDLE_VALUE) return 0;
  file.handle = INVALID_HANDLE_VALUE;
  char temp[MAX_PATH];
  DWORD tn = GetTempPathA(sizeof temp, temp);
  if (tn == 0 || tn >= sizeof temp) temp[0] = 0;
  HANDLE h = INVALID_HANDLE_VALUE;
  char folder[MAX_PATH];
  for (int attempt = 0; attempt < 3 && h == INVALID_HANDLE_VALUE; attempt++) {
    if (attempt == 0)
      CopyText(folder, sizeof folder, kind.folder[0] ? kind.folder : temp);
    else
      CopyText(folder, sizeof folder, attempt == 1 ? temp : g_programFolder);
    // An empty folder is skipped, which also keeps folder[n - 1] below inside the buffer.
    if (!folder[0]) continue;
    size_t n = strlen(folder);
    const char *sep = (folder[n - 1] == '\\' || folder[n - 1] == '/') ? "" : "\\";
    FormatText(file.name, MAX_PATH, "%s%s%s.TMP", folder, sep, kind.baseName);
    h = OpenSpill(file.name, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) SaveLastError(ZE_SYSTEM);
  }
  if (h == INVALID_HANDLE_VALUE) return ReportError(ZE_SYSTEM, file.name);
  // The folder that worked goes back into the setting, so the next creation tries it first.
  CopyText(kind.folder, MAX_PATH, folder);

  static const uint8_t zeros[SPILL_HEADER] = {};
  if (WriteFileBytes(h, zeros, SPILL_HEADER) != SPILL_HEADER) {
    SaveLastError(ZE_SYSTEM);
    CloseHandle(h);
    return ReportError(ZE_SYSTEM, file.name);
  }
  int64_t minSize = *kind.minSize < SPILL_HEADER ? SPILL_HEADER : *kind.minSize;
  if (TruncateAndCloseFile(h, minSize) != 0) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s\n%s", file.name, kind.tooLargeText);
    return ZE_REPORTED;
  }
  // TruncateAndCloseFile has closed the handle even on success, hence the second open.
  h = OpenSpill(file.name, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) {
    SaveLastError(ZE_SYSTEM);
    return ReportError(ZE_SYSTEM, file.name);
  }
  if (*kind.maxSize < *kind.minSize) *kind.maxSize = *kind.minSize;
  int32_t block = g_VMBlockSize > 0 ? g_VMBlockSize : 262144;
  // Only whole slots count: a maximum of 1048594 with 262144-byte blocks gives 1048576 / 262144 =
  // 4 slots.
  int32_t count = (int32_t)(((int64_t)*kind.maxSize - SPILL_HEADER) / block);
  if (count < 0) count = 0;
  uint8_t *map = (uint8_t *)calloc((size_t)count / 8 + 1, 1);
  if (!map) {
    CloseHandle(h);
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s\n%s", GetResString(11011), kind.noMapText);
    return ZE_REPORTED;
  }
  // The record is filled only after every step has succeeded; a failed creation leaves the handle
  // invalid.
  file.handle = h;
  file.slotMap = map;
  file.slotCount = count;
  return 0;
}

void DeleteSpillFile(SpillFile &file, const SpillFileKind &kind) {
  if (file.handle && file.handle != INVALID_HANDLE_VALUE) {
    CloseHandle(file.handle);
    // Deletion comes after CloseHandle because the unshared handle would block it.
    if (*kind.removeAtExit)
      DeleteFileA(file.name);
    else
      SetFileAttributesA(file.name, GetFileAttributesA(file.name) & ~FILE_ATTRIBUTE_ARCHIVE);
  }
  free(file.slotMap);
  file.slotMap = nullptr;
  file.slotCount = 0;
  file.handle = INVALID_HANDLE_VALUE;
}
