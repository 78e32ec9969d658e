// The program's set of custom brushes: read from the default brush file at
// start-up and written back at exit, and the commands that start a new set,
// load one, append one and save it.
#include "paint/paint.h"
#include "paint/brushes/set.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/windows/saveswap.h"
#include "formats/dialogs/filedialogs.h"
#include "formats/files/fileio.h"
#include "resources/resource.h"
#include <cstdio>
#include <cstring>
#include <memory>

int32_t g_customBrushSlot;
char g_brushFileName[260];

namespace {

CustomBrushSet *s_set;

CustomBrushSet *Set() {
  if (!s_set) s_set = new (std::nothrow) CustomBrushSet();
  return s_set;
}

const char kLoadTitle[] = "Load Custom Brushes";
// The warning preference that asks before a new set erases the old one.
constexpr int32_t kWarnNewBrushes = 0x80;

// The default brush file: the product's name with ".BRU", in the program's folder.
void DefaultBrushFile(char *path, size_t size) {
  FormatText(path, size, "%s%s.BRU", g_programFolder, GetResString(IDS_PROGRAMNAME));
}

void Redraw() { RefreshBrushToolbox(g_tools.brushToolbox); }

// A new or loaded set under a custom brush: the soft brush takes over when
// the brush is gone (failed: whatever the slot holds), else the brush is set
// up again from the new set.
void AfterSetChanged(bool failed) {
  if (!g_frame) return;
  if (CurrentBrushShape() == CMD_BrushCustom && (failed || !CurrentCustomBrush()))
    SendMessageA(g_frame, WM_COMMAND, CMD_BrushSoft, 0);
  else if (ThreadOptions().words[OB_TOOL] == CMD_ToolsBrush)
    SendMessageA(g_frame, WM_COMMAND, CMD_ToolsBrush, 0);
}

}  // namespace

int LoadCustomBrushes(const char *path, bool append, bool quietWhenMissing) {
  CustomBrushSet *set = Set();
  if (!set) return ReportError(ZE_NOMEM, nullptr), ZE_REPORTED;
  FileIO file;
  file.handle = OpenFileHandle(path, 0, ZS_DENYNONE_READ);
  if (!file.open()) {
    // Only the default file at start-up may be missing without a word.
    if (quietWhenMissing) return ZE_OK;
    SaveLastError(ZE_SYSTEM);
    ReportError(ZE_SYSTEM, path);
    return ZE_REPORTED;
  }
  const int rc = file.result(ReadBrushFile(file.io(), set, append));
  CloseFileHandle(file.handle);
  Redraw();
  switch (rc) {
    case ZE_OK: return ZE_OK;
    case BRU_INVALID: ErrorBox(g_frame, kLoadTitle, MB_OK | MB_ICONSTOP, "%s", "Invalid Custom Brush File"); break;
    case BRU_NOSLOTS:
      ErrorBox(g_frame, kLoadTitle, MB_OK | MB_ICONSTOP, "%s",
               "Unable To Append To Custom Brushes...\nThere Are No Open Slots Available");
      break;
    default: ReportError(rc, path); break;
  }
  return ZE_REPORTED;
}

int SaveCustomBrushes(const char *path) {
  CustomBrushSet *set = Set();
  if (!set) return ZE_OK;
  // Through the program's save swap: the old file (read-only refused) stays
  // whole until the new one is, and what a killed save left is swept.
  SaveSwap swap;
  if (BeginSaveSwap(&swap, path, false, false) != ZE_OK) return ZE_REPORTED;
  FileIO file;
  file.handle = OpenFileHandle(swap.written.c_str(), ZF_WRONLY | ZF_CREAT | ZF_TRUNC, 0);
  int rc = file.open() ? file.result(WriteBrushFile(file.io(), *set)) : SaveLastError(ZE_SYSTEM);
  if (file.open()) CloseFileHandle(file.handle);
  if (rc != ZE_OK)
    rc = ReportError(rc, path);
  else
    rc = CompleteSaveSwap(&swap);
  EndSaveSwap(&swap);
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}

void FreeCustomBrushes() {
  if (s_set) ClearBrushSet(s_set);
  Redraw();
}

CustomBrushSet *CustomBrushes() { return Set(); }

CustomBrush *CurrentCustomBrush() {
  CustomBrushSet *set = Set();
  if (!set || g_customBrushSlot < 0 || g_customBrushSlot >= kCustomBrushSlots) return nullptr;
  CustomBrush &b = set->slot[g_customBrushSlot];
  return b.used() && b.words[BW_WIDTH] > 0 && b.words[BW_HEIGHT] > 0 ? &b : nullptr;
}

void LoadSaveBrushFile(int mode) {
  char path[MAX_PATH];
  DefaultBrushFile(path, sizeof path);
  if (mode) {
    LoadCustomBrushes(path, false, true);
    return;
  }
  if (s_set) SaveCustomBrushes(path);
  delete s_set;
  s_set = nullptr;
}

int CmdBrushFiles(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  switch (c.command) {
    case CMD_BrushesNew:
      if ((g_WarningFlags & kWarnNewBrushes) && !QueuePlaying() &&
          ErrorBox(g_frame, "Custom Brushes", MB_OKCANCEL | MB_ICONQUESTION, "%s",
                   "Erase Current Set Of Custom Brushes?") != IDOK)
        return 0;
      FreeCustomBrushes();
      AfterSetChanged(true);
      break;
    case CMD_BrushesLoad:
    case CMD_BrushesAppend:
    case CMD_BrushesSave: {
      const bool save = c.command == CMD_BrushesSave;
      if (!QueuePlaying()) {
        int index = 1;
        g_brushFileName[0] = 0;
        if (FileDialog(g_frame, g_brushFileName, g_BrushFilePath, "BRU", save ? FDLG_SAVE : FDLG_OPEN,
                       save ? "Save Custom Brushes" : kLoadTitle,
                       "Custom Brushes (*.BRU)\0*.bru\0All Files (*.*)\0*.*\0", &index) != 1)
          return 0;
      }
      const int rc = save ? SaveCustomBrushes(g_brushFileName)
                          : LoadCustomBrushes(g_brushFileName, c.command == CMD_BrushesAppend, false);
      if (!save) AfterSetChanged(rc != ZE_OK);
      if (rc != ZE_OK) return 0;
      break;
    }
    default: return CmdOwnerStandIn(c);
  }
  RecordCommand(c, c.command);
  return 0;
}
