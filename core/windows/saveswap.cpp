// The save swap: the names a save writes through (temporaries of this
// process, backup names), the swap of the written file into the user's name,
// the clean-up of what ended processes left, and the saved image's record
// taking over its new file.
#include "core/windows/saveswap.h"
#include "core/app/app.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "core/windows/document.h"
#include "core/windows/imagewin.h"
#include "formats/files/drivers.h"
#include "formats/files/imagefile.h"
#include <cstdlib>
#include <cstring>

namespace {

const char kTempPrefix[] = "zan";
const char kReadOnlyTarget[] = "The File Is Read-Only. Save Under Another Name.";
const char kBacksAnother[] = "The File Is Open In Another Image Window. Close That Window Or Save Under Another Name.";

bool IsReadOnlyFile(const std::string &name) {
  const DWORD a = GetFileAttributesA(name.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The process id in a temporary's name ("zan1F4-0A3B.tga"), 0 when the name
// is not one of ours.
DWORD TemporaryOwner(const char *name) {
  if (_strnicmp(name, kTempPrefix, sizeof kTempPrefix - 1) != 0) return 0;
  const char *p = name + sizeof kTempPrefix - 1;
  char *end = nullptr;
  const unsigned long pid = strtoul(p, &end, 16);
  if (end == p || end - p > 8 || *end != '-') return 0;
  p = end + 1;
  for (int i = 0; i < 4; i++, p++)
    if (!isxdigit((unsigned char)*p)) return 0;
  return (*p == 0 || *p == '.') ? (DWORD)pid : 0;
}

bool ProcessRuns(DWORD pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's: not ours to judge
  const bool runs = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return runs;
}

}  // namespace

std::string TemporaryBeside(const std::string &path) {
  const std::string folder = PathFolder(path);  // with its separator; empty: the current folder
  std::string ext = PathExtension(path);
  const DWORD pid = GetCurrentProcessId();
  const DWORD seed = GetTickCount() ^ (GetCurrentThreadId() << 8);
  for (DWORD i = 0; i < 0x10000; i++) {
    // The process id in the name lets a later run tell a leftover of an ended
    // process from a file a running save is writing.
    char part[32];
    FormatText(part, sizeof part, "%s%lX-%04X", kTempPrefix, (unsigned long)pid, (unsigned)((seed + i) & 0xFFFF));
    std::string name = folder + part + (ext.empty() ? "" : "." + ext);
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return name;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  SaveLastError(ZE_SYSTEM);
  return {};
}

void RemoveSaveLeftovers(const std::string &folder) {
  WIN32_FIND_DATAA f;
  HANDLE find = FindFirstFileA((folder + kTempPrefix + "*-*").c_str(), &f);
  if (find == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const DWORD pid = TemporaryOwner(f.cFileName);
    if (pid && pid != self && !ProcessRuns(pid)) DeleteFileA((folder + f.cFileName).c_str());
  } while (FindNextFileA(find, &f));
  FindClose(find);
}

std::string ChooseBackupName(const char *path) {
  std::string base = PathWithoutExtension(path ? path : "");
  std::string ext = g_BackupFileExtension[0] ? g_BackupFileExtension : "BAK";
  for (int i = 0; i < 1000; i++) {
    std::string name = i == 0 ? base + "." + ext : base + "_" + std::to_string(i) + "." + ext;
    if (SameNoCase(name, path) || IsOpenImageFile(name) || NameInUse(name)) continue;
    return name;
  }
  return {};
}

int SafeRenameFile(const char *finalPath, char *writtenPath) {
  std::string temp = TemporaryBeside(finalPath);
  if (temp.empty()) {
    CopyText(writtenPath, MAX_PATH, finalPath);
    return ZE_SYSTEM;
  }
  // Onto the empty file just made for it.
  if (!MoveFileExA(finalPath, temp.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    SaveLastError(ZE_SYSTEM);
    DeleteFileA(temp.c_str());
    CopyText(writtenPath, MAX_PATH, finalPath);
    return ZE_SYSTEM;
  }
  if (!MoveFileA(writtenPath, finalPath)) {
    SaveLastError(ZE_SYSTEM);
    MoveFileA(temp.c_str(), finalPath);  // the user's file back where it was
    CopyText(writtenPath, MAX_PATH, finalPath);
    return ZE_SYSTEM;
  }
  if (!MoveFileA(temp.c_str(), writtenPath)) {
    SaveLastError(ZE_SYSTEM);
    CopyText(writtenPath, MAX_PATH, temp.c_str());
    return ZE_SYSTEM;
  }
  return ZE_OK;
}

bool SaveTargetAllowed(HWND owner, const std::string &name, const ImageRecord *saving) {
  const char *why = nullptr;
  // Its rows may still be read from that file: replacing it would change
  // the other image.
  if (IsOpenImageFile(name, saving))
    why = kBacksAnother;
  else if (IsReadOnlyFile(name))
    why = kReadOnlyTarget;
  if (why) ErrorBox(owner, name.c_str(), MB_OK | MB_ICONEXCLAMATION, "%s", why);
  return why == nullptr;
}

int BeginSaveSwap(SaveSwap *s, const std::string &target, bool throughBackup, bool keepPrevious) {
  s->target = target;
  s->swapped = false;
  s->keepPrevious = keepPrevious;
  s->written.clear();
  if (IsReadOnlyFile(target)) {
    ErrorBox(nullptr, target.c_str(), MB_OK | MB_ICONEXCLAMATION, "%s", kReadOnlyTarget);
    return ZE_REPORTED;
  }
  RemoveSaveLeftovers(PathFolder(target));
  std::string name = throughBackup ? ChooseBackupName(target.c_str()) : TemporaryBeside(target);
  if (name.empty()) return ReportError(SaveLastError(ZE_SYSTEM), target.c_str());
  ReserveName(name, true);
  s->written = name;
  if (throughBackup) {
    // A backup of an earlier save goes; the name then holds an empty file of ours.
    UniqueHandle made(
        CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!made) {
      const int rc = ReportError(SaveLastError(ZE_SYSTEM), name.c_str());
      ReserveName(name, false);
      s->written.clear();
      return rc;
    }
  }
  return ZE_OK;
}

int CompleteSaveSwap(SaveSwap *s) {
  if (s->written.empty()) return ZE_REPORTED;
  // Made read-only while the file was written: it stays as the user left it.
  if (IsReadOnlyFile(s->target)) {
    ErrorBox(nullptr, s->target.c_str(), MB_OK | MB_ICONEXCLAMATION, "%s", kReadOnlyTarget);
    return ZE_REPORTED;
  }
  if (GetFileAttributesA(s->target.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (!MoveFileA(s->written.c_str(), s->target.c_str()))
      return ReportError(SaveLastError(ZE_SYSTEM), s->target.c_str());
    s->swapped = true;
    return ZE_OK;
  }
  char name[MAX_PATH];
  CopyText(name, sizeof name, s->written.c_str());
  const int rc = SafeRenameFile(s->target.c_str(), name);
  if (rc != ZE_OK) {
    ReportError(rc, name);
    // When the name given back is not the target's, the new file is in place
    // and the old one under that name: both are kept for the user.
    if (!SameNoCase(name, s->target)) s->swapped = true, s->keepPrevious = true;
    return ZE_REPORTED;
  }
  s->swapped = true;
  return ZE_OK;
}

void EndSaveSwap(SaveSwap *s) {
  if (s->written.empty()) return;
  // Before the swap the written file is the unfinished new one; after it, the
  // old file, kept only as the backup.
  if (!s->swapped || !s->keepPrevious) DeleteFileA(s->written.c_str());
  ReserveName(s->written, false);
  s->written.clear();
}

void AdoptSavedFile(ImageRecord *img, const SavedFile &f) {
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    if (f.replaceDriver) {
      DriverClose(img);
      FreeDriverState(img);
      img->DriverState = f.driverState;
      img->FileHandle = INVALID_HANDLE_VALUE;
    }
    img->FormatId = f.format;
    img->BitsPerPixel = f.bits;
    img->ImageFlags = f.flags;
    if (f.offset) img->Offset[0] = f.offset[0], img->Offset[1] = f.offset[1];
    if (f.path != img->FilePath) CopyText(img->FilePath, sizeof img->FilePath, f.path);
    if (f.name) CopyText(img->FileName, sizeof img->FileName, f.name);
    img->ImageState |= IS_HASFILE | IS_SAVEDONCE;
  }
  // Only now is every row in the image's own file.
  ResetRowBlockFlags(img);
  if (img->Pane) {
    HWND child = GetParent(img->Pane);
    SetWindowTextA(child, UpdateImageTitle(child));
  }
}

int WithIdleImage(ImageRecord *image, void (*fn)(ImageRecord *, void *), void *context) {
  if (!image || IsMutexBusy(image->Mutex)) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  fn(image, context);
  return 1;
}
