// Handlers of File commands with logic of their own beyond the operation
// they call: printing, the Photo CD import entry and queue files played by
// number. User-interface thread.
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/windows/imagewin.h"
#include "formats/dialogs/filedialogs.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"

int CmdFilePrint(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  if (QueueSkipsDialog()) {
    PrintImage(c.record);  // a queue prints at once and is not recorded
    return 0;
  }
  // Printing needs the page set up first.
  if (!c.record->PageSetup) {
    DoCommand(c.pane, WM_COMMAND, CMD_FilePageSetup, 0);
    if (!WindowRecord(c.pane) || !c.record->PageSetup) return 0;
  }
  UpdateToolbarStates(c.record);
  if (ImagePrintDialog(c.pane, 0) != 1) return 0;
  ClearShowDialog();
  RecordCommand(c, c.command);
  return 0;
}

int CmdPrintSetup(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  if (ImagePrintDialog(c.pane, 1) == 1) RecordCommand(c, c.command);
  return 0;
}

int CmdPhotoCDImport(CommandCall &) {
  ErrorBox(g_frame, GetResString(IDS_PHOTOCDIMPORT), MB_OK | MB_ICONEXCLAMATION, "%s", GetResString(IDS_NOTINVERSION));
  return 0;
}

int CmdQueueFile(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  // The queue files' commands are named after their files; a toolbar queue
  // button takes its file from the toolbar.
  const bool button = c.command >= CMD_QueueButtonFirst && c.command <= CMD_QueueButtonLast;
  const char *name = button ? ToolbarCommandText(c.command, 2) : SplitCommandHelp((UINT)c.command, 1);
  if (!name || !name[0]) return 0;
  char file[MAX_PATH];
  CopyText(file, sizeof file, name);
  QueueOpenAndPlay(c.window, file);
  return 0;
}
