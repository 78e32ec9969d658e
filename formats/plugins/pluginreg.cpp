// Plug-in registry, menus and dispatch: the plug-ins found at start-up, their
// command numbers and menu items, running one when its command comes, and
// the messages of plug-in result codes. User-interface thread only.
#include "formats/plugins/pluginhost.h"
#include "formats/files/registry.h"
#include "core/app/app.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/memory/vimem.h"
#include "core/runtime/options.h"
#include "resources/resource.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include <cstring>

namespace {

// Slots below s_count are filled without gaps, in the order of registration. PluginAt answers null
// at s_count, and CheckPluginServer relies on that to end its walk.
PluginRecord *s_registry[PLUGIN_MAX];
int s_count;
// Stays true while a scan returns early (no module found, or Ctrl held), so the one-time menu
// set-up is done by the first scan that gets past those tests.
bool s_firstScan = true;
// Collected over a whole scan, so that several refused plug-ins give one message at its end.
bool s_incompatibleHost;
bool s_separatorDone;
HMENU s_aboutMenu;
int s_filterBase;  // items the filter menu had before plug-ins were added

// Compares four bytes without a terminator: four blanks or the program's own mark pass. Four zero
// bytes, which is what the field holds before a description is filled in, match neither and count
// as incompatible.
bool HostAccepted(const char *sig) { return memcmp(sig, "    ", 4) == 0 || memcmp(sig, "ZAN0", 4) == 0; }

// Items of one screen column of a menu.
bool NeedMenuColumnBreak(HMENU menu) {
  // Worked out once and kept. With a screen height of 1080 and a menu line of 20 it is 1080 / 20 -
  // 2 = 52. A menu height of 0 divides by -1 instead, and the negative result becomes 1, which
  // also keeps the remainder below from dividing by zero.
  static int perColumn;
  if (!perColumn) {
    int bar = GetSystemMetrics(SM_CYMENU);
    perColumn = GetSystemMetrics(SM_CYSCREEN) / (bar ? bar : -1) - 2;
    if (perColumn <= 0) perColumn = 1;
  }
  int items = GetMenuItemCount(menu);
  // With 52 a column, the break comes when the menu already holds 52 items, then 104. An empty
  // menu gets none, nor does a bad handle, whose count is -1.
  return items > 0 && items % perColumn == 0;
}

// The blank disabled item that starts a new column counts as a menu item too, so an item's
// position does not follow from its registry index; the items are therefore greyed and checked by
// command number.
void AppendPluginItem(HMENU menu, const PluginRecord *p) {
  if (NeedMenuColumnBreak(menu)) AppendMenuA(menu, MF_MENUBARBREAK | MF_STRING | MF_DISABLED, 0, "");
  AppendMenuA(menu, MF_STRING, (UINT_PTR)p->command, p->name);
}

// Plug-ins of one module share a transport, so the last one that holds it frees it. With three at
// 0, 1 and 2, the first two find a later holder and leave it, and the third releases it. The
// search looks ahead because the records before i are already freed.
void FreePlugins() {
  if (s_aboutMenu) DestroyMenu(s_aboutMenu);
  s_aboutMenu = nullptr;
  for (int i = 0; i < s_count; i++) {
    PluginRecord *p = s_registry[i];
    bool ownsTransport = p->transport;
    for (int j = i + 1; j < s_count && ownsTransport; j++)
      if (s_registry[j]->transport == p->transport) ownsTransport = false;
    if (ownsTransport) MemFree(p->transport);
    MemFree(p);
    s_registry[i] = nullptr;
  }
  s_count = 0;
}

// Enters a file-format plug-in into the format registry from its description.
void EnterPluginFormat(const PluginRecord *p) {
  // Kind-specific part of a format description: mode bits, read, write and
  // write-after-read flags, type and extension counts, channels per mode,
  // then the types (8 bytes each) and extensions (4 each).
  PluginFormatInfo info = {};
  const uint8_t *k = p->kindPart;
  info.name = p->name;
  info.command = p->command;
  memcpy(&info.modes, k, 4);
  info.canRead = k[4], info.canWrite = k[5], info.canWriteIfRead = k[6];
  // Copied bytewise into locals, so the record's bytes need no particular alignment.
  int16_t types, extensions;
  memcpy(&types, k + 8, 2);
  memcpy(&extensions, k + 10, 2);
  info.typeCount = types, info.extensionCount = extensions;
  memcpy(info.channels, k + 12, sizeof info.channels);
  // Points into the plug-in's record instead of copying the lists; the record stays allocated
  // until FreePlugins runs at exit.
  info.list = k + 44;
  // The fixed part takes 44 bytes; 2 types and 3 extensions need 44 + 16 + 12 = 72. A description
  // with a shorter fixed part, or with lists that run past the record's array, is left out of the
  // format registry. Its plug-in still keeps its registry slot and its about item.
  if (p->kindPartSize < 44 || 44 + types * 8 + extensions * 4 > (int)sizeof p->kindPart) return;
  RegisterPluginFormat(info);
}

}  // namespace

// The range check lets callers pass the -1 of GetPluginIndex straight on and test for null once.
PluginRecord *PluginAt(int index) { return index >= 0 && index < s_count ? s_registry[index] : nullptr; }

int GetPluginIndex(int command) {
  for (int i = 0; i < s_count; i++)
    if (s_registry[i]->command == command) return i;
  return -1;
}

int GetPluginKind(int index) {
  const PluginRecord *p = PluginAt(index);
  return p ? p->kind : -1;
}

// Ignores case. Where two plug-ins have the same name, the one registered first wins; a null name
// gives -1.
int FindPluginCommand(const char *name) {
  for (int i = 0; name && i < s_count; i++)
    if (!lstrcmpiA(s_registry[i]->name, name)) return s_registry[i]->command;
  return -1;
}

// Leaves the buffer untouched when it returns 0.
int GetPluginName(int command, char *buffer, size_t length) {
  const PluginRecord *p = PluginAt(GetPluginIndex(command));
  if (!p || !buffer || !length) return 0;
  CopyText(buffer, length, p->name);
  return 1;
}

void PluginDone(int index) {
  if (PluginRecord *p = PluginAt(index)) p->flags &= ~PLF_BUSY;
}

// Loads the module, asks for descriptions until a request fails, registers the accepted ones and
// unloads it again. Returns the index of the last plug-in registered, or -1 when there was none.
int QueryPluginModule(const char *path) {
  if (s_count >= PLUGIN_MAX) return -1;
  // A temporary record that gives the request block something to describe. Each accepted plug-in
  // gets its own heap copy below.
  PluginRecord probe = {};
  probe.index = s_count;
  probe.command = PluginCommand(s_count);
  CopyText(probe.path, sizeof probe.path, path);
  PluginRequest *block = AllocPluginBlock(&probe);
  if (!block) return -1;
  PluginTransport *transport = probe.transport;  // the module's, shared by its plug-ins
  int last = -1;
  block->request = PRQ_LOAD;
  if (SendPluginSubMessage(block) == 0) {
    for (;;) {
      block->request = PRQ_NEXTDESCRIPTION;
      // A non-zero code of any kind ends the list; the plug-ins registered before it are kept.
      if (SendPluginSubMessage(block) != 0) break;
      PluginRecord &d = block->record;
      if (HostAccepted(d.hostSig)) {
        SetSplashText("Scanning for plugins... %s", d.name);
        PluginRecord *p = (PluginRecord *)MemCalloc(1, sizeof(PluginRecord));
        if (!p) break;
        *p = d;
        p->transport = transport;
        // The module is unloaded at the end of this function, which would leave its handle and
        // entry point stale. A later use loads it again first, as ShowPluginAbout does.
        p->entryPoint = nullptr;
        p->module = nullptr;
        p->instance = g_instance;
        CopyText(p->tickerName, sizeof p->tickerName, "PluginTickerCallback");
        CopyText(p->abortName, sizeof p->abortName, "PluginAbortCallback");
        s_registry[s_count++] = p;
        last = p->index;
        if (s_count >= PLUGIN_MAX) break;
      } else {
        s_incompatibleHost = true;
      }
      // Clears what the last description left, so that a field the module does not fill in cannot
      // pass for the next plug-in's. Index and command come from s_count again: a refused plug-in
      // uses up no number, and the next one is offered the same slot.
      d.kind = 0;
      memset(d.description, 0, 7 * sizeof(int16_t));
      memset(d.hostSig, 0, 4);
      d.category[0] = d.name[0] = d.entryName[0] = 0;
      d.index = s_count;
      d.command = PluginCommand(s_count);
    }
    block->request = PRQ_UNLOAD;
    SendPluginSubMessage(block);
  }
  // Registered plug-ins share the module's transport from now on; a module
  // that registered nothing takes its transport with it.
  FreePluginBlock(block);
  // Runs get 30 minutes (in milliseconds) in place of the one minute SelectPluginTransport sets.
  // The block goes before the transport because its record still refers to it.
  if (last >= 0)
    transport->timeout = 1800000;
  else
    MemFree(transport);
  return last;
}

// Progress of a plug-in call goes to its image window's meter.
static void PluginProgress(HWND pane, int done, int total) { StatusProgressPercent(GetParent(pane), done, total); }

// Works in two stages: first every matching module is queried into the registry, then the menus
// and the format registry are filled from it. The menus must exist in g_mainMenu by then.
void ScanPlugins(const char *folder) {
  g_pluginHooks.frame = g_frame;
  g_pluginHooks.progress = PluginProgress;
  s_incompatibleHost = false;
  const std::string dir = folder ? folder : "";
  // File names are appended to the folder as it stands, so the folder must end with a backslash.
  const std::string pattern = dir + "*.8B?";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (s_firstScan) {
    // Returns before any menu is touched, so the items already in the Acquire and Export menus
    // stay.
    if (search == INVALID_HANDLE_VALUE) return;
    // Ctrl held at start-up: no plug-in is loaded.
    if (GetAsyncKeyState(VK_CONTROL) < 0 || GetKeyState(VK_CONTROL) < 0) {
      FindClose(search);
      return;
    }
  }
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // In this loop, continue goes to the condition at the bottom, so the search still moves on
      // to the next file.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      QueryPluginModule((dir + found.cFileName).c_str());
    } while (s_count < PLUGIN_MAX && FindNextFileA(search, &found));
    FindClose(search);
  }

  HMENU file = GetSubMenu(g_mainMenu, MENUPOS_FILE);
  HMENU acquire = GetSubMenu(file, MENUPOS_FILE_ACQUIRE);
  HMENU exportMenu = GetSubMenu(file, MENUPOS_FILE_EXPORT);
  HMENU filters = GetSubMenu(GetSubMenu(g_mainMenu, MENUPOS_EFFECTS), MENUPOS_EFFECTS_FILTERS);
  if (s_firstScan) {
    // Removes the item each menu starts with, to make room for the plug-ins. Must happen once: a
    // second time would delete a plug-in's item.
    DeleteMenu(acquire, 0, MF_BYPOSITION);
    DeleteMenu(exportMenu, 0, MF_BYPOSITION);
    s_aboutMenu = CreatePopupMenu();
    // Must be read before the separator and the category submenus are appended, as it marks where
    // they begin.
    s_filterBase = filters ? GetMenuItemCount(filters) : 0;
    s_firstScan = false;
    // Routines given to atexit run in reverse order, so the server is stopped before the records
    // and transports are freed.
    atexit(FreePlugins);
    atexit(StopPluginServer);
  }
  for (int i = 0; i < s_count; i++) {
    PluginRecord *p = s_registry[i];
    HMENU target = nullptr;
    switch (p->kind) {
      case PLK_ACQUIRE: target = acquire; break;
      case PLK_EXPORT: target = exportMenu; break;
      case PLK_FORMAT: EnterPluginFormat(p); break;
      case PLK_FILTER: {
        if (!filters) break;
        if (!s_separatorDone) {
          AppendMenuA(filters, MF_SEPARATOR, 0, nullptr);
          s_separatorDone = true;
        }
        // Takes over the submenu of an earlier filter with the same category, so each category
        // appears once in the menu.
        for (int j = 0; j < i && !p->submenu; j++) {
          const PluginRecord *q = s_registry[j];
          if (q->kind == PLK_FILTER && q->submenu && memcmp(q->category, p->category, sizeof p->category) == 0) {
            p->submenu = q->submenu;
            p->submenuPosition = q->submenuPosition;
          }
        }
        if (!p->submenu) {
          p->submenu = CreatePopupMenu();
          // The count before appending is the position of the new item. If the menu had 5 items,
          // the separator is at 5 and the first category at 6. UpdatePluginMenus checks the
          // category by this position.
          p->submenuPosition = GetMenuItemCount(filters);
          AppendMenuA(filters, MF_POPUP | MF_STRING, (UINT_PTR)p->submenu, p->category);
        }
        target = p->submenu;
        break;
      }
      // An unknown kind skips the about menu as well, whereas a file format, which has no target
      // menu, still gets its about item.
      default: continue;
    }
    if (target) AppendPluginItem(target, p);
    if (s_aboutMenu) AppendPluginItem(s_aboutMenu, p);
  }
  if (g_frame) DrawMenuBar(g_frame);
  if (s_incompatibleHost && !g_PluginDisableHostErrorMsg)
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s",
             "One or more of the plugin modules required a specific host application. These modules are not "
             "compatible with this program.");
}

// Matches each plug-in's items to its busy flag, the active image and the filter chosen in this
// thread's options.
void UpdatePluginMenus(HWND active) {
  if (!s_count || !g_mainMenu) return;
  ImageRecord *r = active ? WindowRecord(active) : nullptr;
  // An image whose mutex is taken counts as no image, so exports and filters are greyed while
  // something works on it.
  const bool noImage = !r || IsMutexBusy(r->Mutex);
  const OptionBlock &o = ThreadOptions();
  // The chosen filter's command counts when the current effect is the plug-in filter; otherwise 0
  // stands for none.
  const int current = o.words[OB_EFFECT] == CMD_EfxFilter && o.currentFilter ? o.currentFilter->words[FP_COMMAND] : 0;
  HMENU file = GetSubMenu(g_mainMenu, MENUPOS_FILE);
  HMENU filters = GetSubMenu(GetSubMenu(g_mainMenu, MENUPOS_EFFECTS), MENUPOS_EFFECTS_FILTERS);
  bool acquire = false, exporting = false;
  int currentPosition = -1;
  for (int i = 0; i < s_count; i++) {
    const PluginRecord *p = s_registry[i];
    const bool busy = p->flags & PLF_BUSY;
    HMENU menu = nullptr;
    bool grey = busy;
    switch (p->kind) {
      // One registered plug-in is enough to enable the parent item further down, even if it is
      // busy. Acquiring needs no image, so noImage plays no part here.
      case PLK_ACQUIRE: menu = GetSubMenu(file, MENUPOS_FILE_ACQUIRE), acquire = true; break;
      case PLK_EXPORT: menu = GetSubMenu(file, MENUPOS_FILE_EXPORT), exporting = true, grey = busy || noImage; break;
      case PLK_FILTER:
        menu = p->submenu, grey = busy || noImage;
        CheckMenuItem(menu, (UINT)p->command, MF_BYCOMMAND | (p->command == current ? MF_CHECKED : MF_UNCHECKED));
        if (p->command == current) currentPosition = p->submenuPosition;
        break;
      default: break;
    }
    if (menu) EnableMenuItem(menu, (UINT)p->command, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
  }
  // Category items are popups without a command number, so they are marked by position. The loop
  // runs down to s_filterBase and leaves the menu's original items alone.
  if (currentPosition >= 0 && filters)
    for (int at = GetMenuItemCount(filters) - 1; at >= s_filterBase; at--)
      CheckMenuItem(filters, (UINT)at, MF_BYPOSITION | (at == currentPosition ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(file, MENUPOS_FILE_ACQUIRE, MF_BYPOSITION | (acquire ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(file, MENUPOS_FILE_EXPORT, MF_BYPOSITION | (exporting ? MF_ENABLED : MF_GRAYED));
}

// Marks the plug-in busy, builds a task record and either answers at once (file information,
// filter selection) or hands the record to a task. Once the task has started, the record belongs
// to it and must not be touched here; on the other ways out, this function clears the flag and
// frees the record.
int RunPlugin(HWND window, int command, int mode, const char *path, void *extra) {
  const int index = GetPluginIndex(command);
  PluginRecord *p = PluginAt(index);
  if (!p) return 0;
  // Must come before the flag test: a failed restart of the server is reported through PLF_FAILED,
  // not through the return value, which is 0 in each case.
  CheckPluginServer();
  if (p->flags & PLF_FAILED) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION,
             "The transport mechanism for the plugin '%s - %s' has failed. The plugin is no longer available.",
             p->category, p->name);
    return 0;
  }
  // A module in the server serves one run at a time.
  if ((p->flags & PLF_BUSY) && p->transport && p->transport->method == PTM_SERVER) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION,
             "The Win16 plugin module '%s' belongs to another task right now. Wait for that task to finish and try "
             "again.",
             p->name);
    return 0;
  }
  // From here on each way out must clear the flag or leave that to a started task; otherwise the
  // menu item stays grey.
  p->flags |= PLF_BUSY;
  p->frameWindow = g_frame;
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  if (!t) {
    p->flags &= ~PLF_BUSY;
    ReportError(ZE_NOMEM, "");
    return 0;
  }
  ImageRecord *record = window ? WindowRecord(window) : nullptr;
  HWND pane = record ? record->Pane : nullptr;
  t->Window = pane;
  t->CallerWord = index;
  t->Finish = PluginTaskFinish;
  t->Flags = TF_CHANGEDAFTERFINISH;
  TaskWorkerProc worker = nullptr;
  // Whether the task is tied to the image: it then gets the image record, and StartTask gets the
  // pane.
  bool withWindow = false;
  switch (p->kind) {
    case PLK_ACQUIRE: worker = PluginAcquireTask; break;
    case PLK_EXPORT:
      // Without an image the worker stays null, and the call ends in the clean-up at the bottom
      // with 0.
      worker = record ? PluginExportTask : nullptr;
      withWindow = true;
      break;
    case PLK_FORMAT:
      if (path && *path && (mode == 0 || (mode == 1 && record))) {
        // The task can outlive this call, so it gets its own copy of the path. If there is no
        // memory for it, worker stays null and the run is refused.
        char *copy = (char *)MemCalloc(1, strlen(path) + 1);
        if (copy) {
          strcpy(copy, path);
          t->Data = copy;
          t->Mode = (intptr_t)extra;  // write: bit 0 adopts the new file
          worker = mode == 0 ? PluginFormatReadTask : PluginFormatWriteTask;
          withWindow = mode == 1;
        }
      } else if (path && *path && mode == 2) {
        // Runs within this call, so the caller's path is borrowed without a copy. It must not
        // reach the MemFree of Data at the bottom, hence the separate way out.
        t->Data = (void *)path;
        t->Mode = (intptr_t)extra;
        const int rc = PluginFormatFileInfo(t);
        p->flags &= ~PLF_BUSY;
        MemFree(t);
        return rc;
      }
      break;
    case PLK_FILTER:
      // Mode -1 calls the selection routine directly and returns its result; no task is started.
      if (mode == -1) {
        int rc = PluginFilterSelect(t);
        p->flags &= ~PLF_BUSY;
        MemFree(t);
        return rc;
      }
      if ((mode == 0 || mode == 2) && record) {
        t->FormatOrOptions = mode;
        worker = PluginFilterTask;
        withWindow = true;
      }
      break;
    default: break;
  }
  if (worker) {
    t->Worker = worker;
    t->Image = withWindow ? record : nullptr;
    UniqueHandle h(StartTask(withWindow ? pane : nullptr, 0, 0, TaskThreadProc, t, 0, nullptr));
    // While a queue plays the task ran inline and its finish routine freed the record.
    if (h || QueuePlaying()) return 1;
  }
  // Refused or failed to start: always clear and free, also while a queue plays.
  p->flags &= ~PLF_BUSY;
  // Data holds the copied path of a file-format run here; the other kinds that get this far have
  // not set it.
  MemFree(t->Data);
  MemFree(t);
  return 0;
}

void TrackPluginAboutMenu(HWND owner) {
  if (!s_aboutMenu) return;
  const DWORD at = GetMessagePos();
  // The casts to short keep the sign of screen coordinates: 0xFFF6 is -10, a point on a monitor
  // left of or above the main one. The choice reaches the owner as a WM_COMMAND message.
  TrackPopupMenu(s_aboutMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, (short)LOWORD(at), (short)HIWORD(at), 0, owner, nullptr);
}

// Load, call and unload go through one block in that order. A successful load is followed by an
// unload even when the call fails, and the first error is the one returned.
int ShowPluginAbout(HWND, int command) {
  PluginRecord *p = PluginAt(GetPluginIndex(command));
  PluginRequest *b = p ? AllocPluginBlock(p) : nullptr;
  if (!b) return PLR_NULLPOINTER;
  b->request = PRQ_LOAD;
  int rc = SendPluginSubMessage(b);
  if (rc == 0) {
    b->request = PRQ_CALL;
    b->selector = PI_ABOUT;
    rc = SendPluginSubMessage(b);
    b->request = PRQ_UNLOAD;
    // A failed about box is not hidden behind a good unload.
    const int unloaded = SendPluginSubMessage(b);
    if (rc == 0) rc = unloaded;
  }
  FreePluginBlock(b);
  return rc;
}

// File > Acquire and File > Export run the default plug-in of their kind.
int PluginsCommand(CommandCall &call) {
  // Any command other than CMD_FileAcquire is taken as the export one.
  const char *name = call.command == CMD_FileAcquire ? g_PluginDefaultAcquire : g_PluginDefaultExport;
  const int command = FindPluginCommand(name);
  if (command < 0) return CommandNotAvailable(call.command);
  // The mode has no effect on acquire and export plug-ins. The command counts as handled whether
  // or not the run starts.
  RunPlugin(call.child ? call.child : call.window, command, -1, nullptr, nullptr);
  return 0;
}

// ---- Result codes

namespace {

// Indexed by result code, so the order must follow the PLR codes. A new code needs its text at the
// same place.
const char *const kPluginMessages[] = {
    "No error",
    "Cancelled By User",
    "Bad command line.",
    "Bad window handle.",
    "Load module failed.",
    "Invalid module handle.",
    "Null pointer.",
    "Bad sub-message.",
    "Unknown loading method.",
    "Unsupported load method.",
    "Init transport failed.",
    "Window creation failed.",
    "No more info.",
    "Unknown message.",
    "Module has no entry point.",
    "Temp file problem.",
    "File i/o problem.",
    "The plugin reported it was out of memory.",
    "Unable to open file.",
    "Cannot find host window.",
    "Bad acquire parameters.",
    "Unable to find scanner.",
    "Unknown scanner problem.",
    "Bad export parameters.",
    "Bad export mode.",
    "Bad filter paramaters.",
    "Bad filter mode.",
    "The requested data size is too large. If this is a 16-bit plugin, the maximum image size at 24 bits is 16Mb.",
    "An internal error occurred in the plugin16 module.",
    "Lasso internal error.",
    "A memory access violation occurred while executing the plugin.",
    "Unknown plugin error.",
    "Internal plugin error.",
    "Error saving image data.",
    "Invalid plane value returned from plugin.",
    "Unable to read file.",
    "Bad format parameters.",
    "Error renaming files.",
    "A floating-point denormal exception occurred while executing the plugin.",
    "A divide-by-zero exception occurred while executing the plugin.",
    "A floating-point inexact result exception occurred while executing the plugin.",
    "A floating-point invalid operation exception occurred while executing the plugin.",
    "A floating-point overflow exception occurred while executing the plugin.",
    "A floating-point stack check exception occurred while executing the plugin.",
    "A floating-point underflow exception occurred while executing the plugin.",
    "An integer divide-by-zero exception occurred while executing the plugin.",
};
// Catches a missing or extra text, but not two that are swapped.
static_assert(sizeof kPluginMessages / sizeof kPluginMessages[0] == PLR_COUNT, "one message a code");

// Turns the negative codes plug-ins return into the program's own. Cancelling is mapped to PLR_OK,
// which makes it silent.
const struct {
  int from, to;
} kCodeMap[] = {{-30501, PLR_CANNOTREAD}, {-30500, PLR_BADFORMAT},     {-30201, PLR_BADEXPORTMODE},
                {-30200, PLR_BADEXPORT},  {-30101, PLR_BADFILTERMODE}, {-30100, PLR_BADFILTER},
                {-30002, PLR_SCANNER},    {-30001, PLR_NOSCANNER},     {-30000, PLR_BADACQUIRE},
                {-108, PLR_OUTOFMEMORY},  {-23, PLR_CANNOTOPEN},       {-20, PLR_FILEIO},
                {PLR_CANCELLED, PLR_OK}};

// One pass: a mapped code is not looked up again, and a code not listed comes back unchanged.
int MapPluginCode(int code) {
  for (const auto &m : kCodeMap)
    if (m.from == code) return m.to;
  return code;
}

}  // namespace

// For example, -108 gives the out-of-memory text, -5 gives null because ReportError takes it, and
// -16, which is neither listed nor in that range, gives the unknown-error text. Success and cancel
// both end as 0 and give null.
const char *PluginErrorText(int code) {
  code = MapPluginCode(code);
  if (code >= -15 && code <= -1) return nullptr;
  if (code < 0 || code >= PLR_COUNT) code = PLR_UNKNOWN;
  return code ? kPluginMessages[code] : nullptr;
}

// Maps the code itself to pick out the range -15 to -1 for ReportError. PluginErrorText gets the
// original code, as it does its own mapping.
void ReportPluginError(int code) {
  const int mapped = MapPluginCode(code);
  if (mapped >= -15 && mapped <= -1) {
    ReportError(mapped, "");
    return;
  }
  if (const char *text = PluginErrorText(code)) ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s", text);
}
