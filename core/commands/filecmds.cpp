// Handlers of File, Edit and Window commands with logic of their own beyond
// the operation they call: printing, the Photo CD import entry, queue files
// played by number, freeing an image's undo steps and the lasso edit
// commands. User-interface thread.
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/memory/undo.h"
#include "core/windows/imagewin.h"
#include "formats/filedialogs.h"
#include "objects/objects.h"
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

int CmdUndoFlush(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  if (!QueuePlaying() &&
      ErrorBox(c.pane, c.record->FileName, MB_YESNO | MB_ICONQUESTION, "%s", GetResString(IDS_ASK_FREEUNDO)) != IDYES)
    return 0;
  FreeUndoEntries(c.record, -1);
  RecordCommand(c, c.command);
  NotifyImageChanged(c.window);
  return 0;
}

int CmdLassoCommand(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ImageRecord *r = c.record;
  int edit = 0;
  switch (c.command) {
    case CMD_LassoUndo: edit = LassoCanUndo(r) ? CMD_EditUndo : 0; break;
    case CMD_LassoCut: edit = ObjHasSelection(r) ? CMD_EditCut : 0; break;
    case CMD_LassoCopy: edit = ObjHasSelection(r) ? CMD_EditCopy : 0; break;
    case CMD_LassoDupe: edit = ObjHasSelection(r) ? CMD_EditDupe : 0; break;
    case CMD_LassoClear: edit = ObjHasSelection(r) ? CMD_EditClear : 0; break;
    case CMD_LassoPaste: edit = LassoClipboardHasPaths(r) ? CMD_EditPaste : 0; break;
    case CMD_LassoNew: edit = CMD_FileNew; break;
    case CMD_LassoLast: edit = LassoLastAvailable(r) ? CMD_LassoLast : 0; break;
  }
  // The lassos are objects: the objects hook does the edit.
  if (edit) {
    ObjChildMessage(c.pane, WM_COMMAND, edit, 0);
    RecordCommand(c, c.command);
  }
  NotifyImageChanged(c.window);
  return 0;
}
