// Keyboard shortcuts: the live table, the working copy, the user's table in
// the settings and the shortcut text behind menu items.
#include "core/commands/accel.h"
#include "core/runtime/options.h"
#include "core/windows/imagewin.h"
#include "core/settings/settings.h"
#include "resources/resource.h"
#include <string>
#include <vector>

// Shortcuts sit in three places: the live handle g_accelerators, a working list copied from it on
// first need, and a snapshot of that list. Menu lookups and edits both go through Working(), so an
// edit shows in menu text at once, while the live table changes only when a table is loaded, built
// or freed. Edits get there as text: WriteAcceleratorSetting encodes the working list and
// SetAcceleratorsFromString builds a table from such text. While a snapshot is held, replacing the
// live table keeps the working list, so edits in progress survive it.
static bool s_created;  // the live table was built from entries (then ours to destroy)
static std::vector<AccelKey> s_working;
static bool s_haveWorking;
static std::vector<AccelKey> s_snapshot;
static bool s_haveSnapshot;
static char s_shortcutText[64];

static void DropWorkingCopy() {
  s_working.clear();
  s_haveWorking = false;
}

static void ReplaceLiveTable(HACCEL table, bool created) {
  // Only a table made by CreateAcceleratorTableA is destroyed here; one loaded from the resources
  // belongs to the module. The flag must therefore change together with the handle.
  if (s_created && g_accelerators) DestroyAcceleratorTable(g_accelerators);
  g_accelerators = table;
  s_created = created;
  // The menus read the working copy: it follows the live table unless the
  // keyboard page is editing it.
  if (!s_haveSnapshot) DropWorkingCopy();
}

static void LoadResourceTable(const char *name) {
  ReplaceLiveTable(LoadAcceleratorsA(GetModuleHandleA(nullptr), name), false);
}

static int BuildLiveTable(const AccelKey *keys, int count) {
  if (count < 1) return 0;
  std::vector<ACCEL> table(count);
  for (int i = 0; i < count; i++) table[i] = {(BYTE)(keys[i].flags & ~AK_LAST), keys[i].key, keys[i].command};
  // The new table is made before the old one is let go, so a failed creation leaves the current
  // shortcuts working.
  HACCEL made = CreateAcceleratorTableA(table.data(), count);
  if (!made) return 0;
  ReplaceLiveTable(made, true);
  return 1;
}

void LoadAccelerators() {
  if (g_AcceleratorKeys[0] && SetAcceleratorsFromString(g_AcceleratorKeys)) return;
  // A setting shorter than one entry (under 12 characters) decodes to a count of 0 and so ends up
  // here too.
  if (g_AcceleratorKeys[0]) DebugPrintf("Keyboard shortcuts in the settings are broken: the standard table is used");
  LoadResourceTable(RESNAME_ACCEL);
}

void FreeAccelerators() {
  if (s_created && g_accelerators) DestroyAcceleratorTable(g_accelerators);
  g_accelerators = nullptr;
  s_created = false;
  DropWorkingCopy();
  s_snapshot.clear();
  s_haveSnapshot = false;
}

int SetAcceleratorsFromString(const char *text) {
  AccelKey keys[AK_MAXENTRIES];
  int count = DecodeAcceleratorText(text ? text : "", keys, AK_MAXENTRIES);
  return count > 0 ? BuildLiveTable(keys, count) : 0;
}

void ResetAccelerators(int alternative) {
  // ReplaceLiveTable keeps the working copy while a snapshot is held, so it is dropped here first;
  // otherwise the edited entries would outlive the reset. The snapshot stays and can still be
  // restored.
  DropWorkingCopy();
  LoadResourceTable(alternative ? RESNAME_ACCEL_ALT : RESNAME_ACCEL);
  WorkingAccelerators(nullptr);
}

// The reference is to a static vector. Adding, erasing or dropping entries can invalidate pointers
// into it, so a result of FindCommandKey or WorkingAccelerators holds only until the next change.
static std::vector<AccelKey> &Working() {
  if (!s_haveWorking) {
    s_working.clear();
    int n = g_accelerators ? CopyAcceleratorTableA(g_accelerators, nullptr, 0) : 0;
    if (n > 0) {
      std::vector<ACCEL> table(n);
      n = CopyAcceleratorTableA(g_accelerators, table.data(), n);
      // The platform flags the last entry of a table with AK_LAST. It is stripped because an
      // appended entry would leave that mark in the middle.
      for (int i = 0; i < n; i++)
        s_working.push_back({(uint8_t)(table[i].fVirt & ~AK_LAST), table[i].key, table[i].cmd});
    }
    // A flag of its own, not emptiness, says that the copy exists: a list whose entries were all
    // removed stays empty instead of filling up again from the live table.
    s_haveWorking = true;
  }
  return s_working;
}

const AccelKey *WorkingAccelerators(int *count) {
  std::vector<AccelKey> &w = Working();
  if (count) *count = (int)w.size();
  return w.data();
}

static const AccelKey *FindCommandKey(int command) {
  for (const AccelKey &k : Working())
    if (k.command == command) return &k;
  return nullptr;
}

const char *GetAcceleratorText(int command) {
  const AccelKey *k = FindCommandKey(command);
  s_shortcutText[0] = 0;
  if (k) FormatShortcut(*k, s_shortcutText, sizeof s_shortcutText);
  return s_shortcutText;
}

int CommandHasAccelerator(int command) { return FindCommandKey(command) != nullptr; }

int FindAcceleratorByKey(AccelKey *entry) {
  if (!entry) return 0;
  std::vector<AccelKey> &w = Working();
  int i = FindBoundKey(w.data(), (int)w.size(), *entry);
  if (i < 0) return 0;
  entry->command = w[i].command;
  return 1;
}

// On a match the entry's command field is overwritten as a side effect. A bound command whose help
// text yields no name also reads as unassigned.
const char *GetAcceleratorCommandText(AccelKey *entry) {
  if (!FindAcceleratorByKey(entry)) return "[unassigned]";
  const char *name = SplitCommandHelp(entry->command, 1);
  return name && name[0] ? name : "[unassigned]";
}

int EditAcceleratorTable(const AccelKey *entry, int add) {
  if (!entry) return 0;
  std::vector<AccelKey> &w = Working();
  if (add) {
    // A full table or a key already bound would lose a binding when the table
    // is written back or built: refuse instead.
    if ((int)w.size() >= AK_MAXENTRIES || FindBoundKey(w.data(), (int)w.size(), *entry) >= 0) return 0;
    AccelKey k = *entry;
    // Keeps the modifiers, drops other bits and forces a virtual key: flags 0x8C become 0x0C, then
    // 0x0D.
    k.flags = (uint8_t)((k.flags & AK_MODS) | AK_VIRTKEY);
    w.push_back(k);
    return 1;
  }
  for (size_t i = 0; i < w.size(); i++)
    if (w[i].command == entry->command) {
      w.erase(w.begin() + (long)i);
      return 1;
    }
  return 0;
}

int AssignAccelerator(AccelKey entry) {
  // The search writes the found command into its argument, so it gets a copy and entry keeps the
  // command to be bound.
  AccelKey probe = entry;
  if (FindAcceleratorByKey(&probe)) return 0;
  std::vector<AccelKey> &w = Working();
  // Tested before the old shortcut is removed, so a refusal changes nothing. With 200 entries a
  // command that already has a key can still be rebound, because its removal frees a slot; a
  // command without one is refused.
  if (!FindCommandKey(entry.command) && (int)w.size() >= AK_MAXENTRIES) return 0;
  EditAcceleratorTable(&entry, 0);
  return EditAcceleratorTable(&entry, 1);
}

void SaveRestoreAccelerators(int restore) {
  if (!restore) {
    s_snapshot = Working();
    s_haveSnapshot = true;
    return;
  }
  if (s_haveSnapshot && !s_snapshot.empty()) {
    s_working = s_snapshot;
    s_haveWorking = true;
  }
  s_snapshot.clear();
  s_haveSnapshot = false;
}

void ReleaseWorkingAccelerators() {
  s_snapshot.clear();
  // With this flag left set, ReplaceLiveTable would go on keeping a stale working copy.
  s_haveSnapshot = false;
  DropWorkingCopy();
}

int WriteAcceleratorSetting(char *out, size_t size) {
  int count = 0;
  const AccelKey *keys = WorkingAccelerators(&count);
  return EncodeAcceleratorText(keys, count, out, size);
}

// Draw-mode commands without a key of their own show the key of the
// paint-mode command the dispatcher turns into them.
static int BorrowedShortcut(int command) {
  switch (command) {
    case CMD_FileOpenObjs: return CMD_FileOpen;
    case CMD_FileSaveObjs: return InDrawMode(nullptr) ? CMD_FileSave : 0;
    case CMD_EditFinalRender: return CMD_EditApplyFull;
    case CMD_EditSelectAll: return CMD_EditApplyTool;
    case CMD_EditSelectNext: return CMD_LassoNew;
    case CMD_EditSelectPrev: return CMD_FilePrint;
  }
  return 0;
}

// The high bit marks a system outside the NT line, and the lowest byte is the major version:
// 0x80000A03 gives 3 and answers true, 0xC0000004 gives 4 and answers false.
static bool IsWin32s() { return (g_windowsVersion & 0x80000000u) && LOBYTE(LOWORD(g_windowsVersion)) < 4; }

void UpdateMenuItem(HMENU menu, int command, int enabled, int marked, const char *text) {
  if (!menu) return;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_TYPE | MIIM_SUBMENU;
  char own[256] = "";
  info.dwTypeData = own;
  info.cch = sizeof own;
  if (!GetMenuItemInfoA(menu, (UINT)command, FALSE, &info)) return;
  if ((info.fType & MFT_SEPARATOR) || info.hSubMenu) return;
  if (!IsWin32s()) {
    std::string label = text ? text : own;
    // Cutting at the tab keeps repeated updates from piling up shortcuts: "Open\tCtrl+O" becomes
    // "Open" before the current key is appended.
    size_t tab = label.find('\t');
    if (tab != std::string::npos) label.resize(tab);
    int shown = command;
    if (!CommandHasAccelerator(shown) && BorrowedShortcut(command)) shown = BorrowedShortcut(command);
    if (CommandHasAccelerator(shown)) label += std::string("\t") + GetAcceleratorText(shown);
    if (label != own) {
      MENUITEMINFOA set = {};
      set.cbSize = sizeof set;
      set.fMask = MIIM_TYPE;
      // MIIM_TYPE sets the type along with the text, so the type just read is passed back to keep
      // the item's other type flags.
      set.fType = info.fType;
      set.dwTypeData = &label[0];
      SetMenuItemInfoA(menu, (UINT)command, FALSE, &set);
    }
  }
  EnableMenuItem(menu, (UINT)command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, (UINT)command, MF_BYCOMMAND | (marked ? MF_CHECKED : MF_UNCHECKED));
}
