// Document file names: the names saves are writing through, the temporary
// name beside a save target, backup names and the swap of a written file
// into the user's name.
#include "core/windows/document.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "formats/files/imagefile.h"
#include "formats/library/importlib.h"
#include "formats/plugins/plugins.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <commdlg.h>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <mutex>
#include <set>

bool OnRemovableDrive(const char *path) {
  if (!path || !path[0] || path[1] != ':') return false;
  char root[4] = {path[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

// Names other saves are writing through right now.
std::mutex s_namesLock;
std::set<std::string> s_namesInUse;

bool NameInUse(const std::string &name) {
  std::string key = name;
  for (char &c : key) c = (char)toupper((unsigned char)c);
  std::lock_guard<std::mutex> lock(s_namesLock);
  return s_namesInUse.count(key) != 0;
}

void ReserveName(const std::string &name, bool on) {
  std::string key = name;
  for (char &c : key) c = (char)toupper((unsigned char)c);
  std::lock_guard<std::mutex> lock(s_namesLock);
  if (on) s_namesInUse.insert(key);
  else s_namesInUse.erase(key);
}

bool IsOpenImageFile(const std::string &name, const ImageRecord *except) {
  for (HWND w : ListImageWindows()) {
    ImageRecord *o = WindowRecord(w);
    if (o && o != except && (o->ImageState & IS_HASFILE) && SameNoCase(o->FilePath, name)) return true;
  }
  return false;
}

// A fresh name in the folder of path with path's extension, for writing a
// file that is swapped in afterwards. The file is created here, exclusively:
// the name is then ours alone, and whoever removes it removes only a file
// the program made.
std::string TemporaryBeside(const std::string &path) {
  const std::string folder = PathFolder(path);  // with its separator; empty: the current folder
  std::string ext = PathExtension(path);
  const DWORD seed = GetTickCount() ^ (GetCurrentThreadId() << 8);
  for (DWORD i = 0; i < 0x10000; i++) {
    char part[16];
    FormatText(part, sizeof part, "zan%04X", (unsigned)((seed + i) & 0xFFFF));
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
