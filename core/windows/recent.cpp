// The recent-file lists of the paint-mode and draw-mode File menus: kept in
// the FileMenuImageName and FileMenuDrawName settings, shown as "&1 path"
// items with command ids 9000 upward after a separator at the menu's end.
// User-interface thread only.
#include "core/app/app.h"
#include "core/windows/imagewin.h"
#include "core/windows/saveswap.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each list works directly on the settings' name buffers, newest first, so a change to the order
// is a change to the settings themselves. Initialising counts the stored names and appends their
// menu items; a later update moves a path to the front and rewrites the item texts. Menu positions
// are derived from the first entry's position recorded at initialisation, so that must run before
// updates. Lookups and the leftover clean-up read the same two lists.
enum { kMaxNames = 10, kNameLen = 260 };

struct RecentList {
  char *names[kMaxNames];  // the settings' own buffers
  int count;
  int first;    // menu position of the first entry
  // Dereferenced at each use, so the handle the global holds at that moment counts.
  HMENU *menu;  // the menu bar whose first popup is the File menu
};

RecentList s_image = {
    {g_FileMenuImageName1, g_FileMenuImageName2, g_FileMenuImageName3, g_FileMenuImageName4, g_FileMenuImageName5,
     g_FileMenuImageName6, g_FileMenuImageName7, g_FileMenuImageName8, g_FileMenuImageName9, g_FileMenuImageNameA},
    0,
    0,
    &g_mainMenu};
RecentList s_draw = {
    {g_FileMenuDrawName1, g_FileMenuDrawName2, g_FileMenuDrawName3, g_FileMenuDrawName4, g_FileMenuDrawName5,
     g_FileMenuDrawName6, g_FileMenuDrawName7, g_FileMenuDrawName8, g_FileMenuDrawName9, g_FileMenuDrawNameA},
    0,
    0,
    &g_drawMenu};

int MaxNames() { return std::min<int>(g_FileMenuMaxNames, kMaxNames); }

bool SamePath(const char *a, const char *b) { return g_FileMenuNamesCase ? strcmp(a, b) == 0 : SameNoCase(a, b); }

// Null while the menu bar does not exist; callers then keep the names and count without touching a
// menu.
HMENU FileMenu(const RecentList &l) { return *l.menu ? GetSubMenu(*l.menu, MENUPOS_FILE) : nullptr; }

void WriteEntry(HMENU menu, const RecentList &l, int k) {
  char text[kNameLen + 8];
  // The tenth entry (k = 9) gets the mnemonic 0, since (9 + 1) % 10 is 0.
  FormatText(text, sizeof text, "&%d %s", (k + 1) % 10, l.names[k]);
  ModifyMenuA(menu, (UINT)(l.first + k), MF_BYPOSITION | MF_STRING, CMD_FileOpenRecentFirst + k, text);
}

void AddToList(RecentList &l, const char *path) {
  const int max = MaxNames();
  if (max < 1 || !path || !path[0]) return;
  HMENU menu = FileMenu(l);
  if (l.count == 0 && menu) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // With 12 items already there, the separator takes position 12 and the first entry 13.
    l.first++;
  }
  int at = -1;
  for (int i = 0; i < l.count; i++)
    if (SamePath(l.names[i], path)) at = i;
  // Copied before the shift, which would overwrite the path if it pointed into one of the list's
  // own buffers.
  char copy[kNameLen];
  CopyText(copy, sizeof copy, path);
  if (at < 0) {
    const int grown = std::min(l.count + 1, max);
    if (grown > l.count && menu) AppendMenuA(menu, MF_STRING, CMD_FileOpenRecentFirst + l.count, "");
    at = grown - 1;  // the oldest entry drops out when the list is full
    l.count = grown;
  }
  // Only entries above the old place move: reopening C in A, B, C has at = 2 and gives C, A, B.
  for (int i = at; i > 0; i--) CopyText(l.names[i], kNameLen, l.names[i - 1]);
  CopyText(l.names[0], kNameLen, copy);
  if (menu)
    for (int k = 0; k < l.count; k++) WriteEntry(menu, l, k);
}

void InitList(RecentList &l) {
  HMENU menu = FileMenu(l);
  l.first = menu ? GetMenuItemCount(menu) : 0;
  l.count = 0;
  if (!l.names[0][0]) return;
  if (menu) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    l.first++;
  }
  // The first empty name ends the list, so names stored after a gap are not shown.
  for (int k = 0; k < MaxNames() && l.names[k][0]; k++) {
    l.count++;
    if (menu) {
      AppendMenuA(menu, MF_STRING, CMD_FileOpenRecentFirst + k, "");
      WriteEntry(menu, l, k);
    }
  }
}

}  // namespace

void InitMRUMenus() {
  if (g_FileMenuMaxNames > kMaxNames) g_FileMenuMaxNames = kMaxNames;
  InitList(s_image);
  InitList(s_draw);
}

void BuildRecentFileMenus() { InitMRUMenus(); }

void RemoveLeftoversBesideRecentFiles() {
  std::vector<std::string> done;
  for (const RecentList *l : {&s_image, &s_draw})
    for (int k = 0; k < l->count; k++) {
      std::string folder = PathFolder(l->names[k]);
      if (folder.empty()) continue;
      bool seen = false;
      // Each folder is scanned once, however many recent files it holds.
      for (const std::string &d : done) seen = seen || SameNoCase(d, folder);
      if (seen) continue;
      RemoveSaveLeftovers(folder);
      done.push_back(folder);
    }
}

int RecentFileCount(int objects) { return (objects ? s_draw : s_image).count; }

void UpdateMRUMenu(ImageRecord *record) {
  if (record) AddToList(s_image, record->FilePath);
}

const char *RecentFileName(int objects, int index) {
  const RecentList &l = objects ? s_draw : s_image;
  // The pointer is to the live buffer, whose text changes when the list is next reordered.
  return index >= 0 && index < l.count ? l.names[index] : "";
}

HWND FindImageWindowByPath(const char *path) {
  if (!path || !path[0]) return nullptr;
  for (HWND w : ListImageWindows()) {
    const ImageRecord *r = WindowRecord(w);
    if (r && (r->ImageState & IS_HASFILE) && SamePath(r->FilePath, path)) return w;
  }
  return nullptr;
}
