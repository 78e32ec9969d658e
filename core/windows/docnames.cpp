// Document file names: the names saves are writing through and the files
// other image windows show (the save swap itself is saveswap.cpp).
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

// Only paths that start with a drive letter and colon are tested; relative and network names give
// false.
bool OnRemovableDrive(const char *path) {
  if (!path || !path[0] || path[1] != ':') return false;
  // GetDriveTypeA wants the root with its backslash, so "A:\dir\x" is asked about as "A:\".
  char root[4] = {path[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

// Names other saves are writing through right now.
std::mutex s_namesLock;
// Holds upper-cased names and is touched only under s_namesLock. Being a set it does not count: a
// name reserved twice is released by one erase.
std::set<std::string> s_namesInUse;

bool NameInUse(const std::string &name) {
  std::string key = name;
  // The cast matters because toupper is undefined for negative char values other than EOF.
  for (char &c : key) c = (char)toupper((unsigned char)c);
  std::lock_guard<std::mutex> lock(s_namesLock);
  return s_namesInUse.count(key) != 0;
}

void ReserveName(const std::string &name, bool on) {
  std::string key = name;
  // Must fold case exactly as NameInUse does, or a reserved name would not be found.
  for (char &c : key) c = (char)toupper((unsigned char)c);
  std::lock_guard<std::mutex> lock(s_namesLock);
  if (on)
    s_namesInUse.insert(key);
  else
    s_namesInUse.erase(key);
}

// Windows without a record and images without IS_HASFILE are passed over. A null except leaves no
// image out.
bool IsOpenImageFile(const std::string &name, const ImageRecord *except) {
  for (HWND w : ListImageWindows()) {
    ImageRecord *o = WindowRecord(w);
    if (o && o != except && (o->ImageState & IS_HASFILE) && SameNoCase(o->FilePath, name)) return true;
  }
  return false;
}
