// Handlers of Edit commands with logic of their own beyond the operation
// they call: the clipboard edits with their full-image question, freeing an
// image's undo steps, the undo and redo task with what the tools learn when
// it ends, and the lasso edit commands.
// User-interface thread.
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/memory/undo.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "core/tasks/tasks.h"
#include "effects/effects.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "resources/resource.h"

static PixelRect WholeImage(const ImageRecord *r) { return PixelRect{0, 0, r->Width - 1, r->Height - 1}; }

int CmdClipboardEdit(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  // A duplicate of what the clipboard holds is a paste at the duplicate
  // offset, which painting owns.
  const bool systemImage = IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
  if (c.command == CMD_EditDupe && (ClipboardHoldsImage() || (ClipboardMirrorsSystem() && systemImage)))
    return PaintCommand(c);
  if (LassoToolInUse() && ObjAnyFillable(c.record)) {
    StartLassoApply(c.pane, c.command, 0);
    RecordCommand(c, c.command);
    return 0;
  }
  if (c.command == CMD_EditCrop) return 0;  // a crop takes the lassos' extent
  const UINT question = c.command == CMD_EditCut     ? IDS_ASK_CUTFULL
                        : c.command == CMD_EditClear ? IDS_ASK_CLEARFULL
                                                     : IDS_ASK_COPYFULL;
  if (!ConfirmFullImage(c.pane, GetResString(question))) return 0;
  const PixelRect all = WholeImage(c.record);
  StartLassoApplyRect(c.pane, &all, 0, c.command, 0);
  RecordCommand(c, c.command);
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

int UndoTaskWorker(TaskRecord *t) {
  HWND w = t->Window;
  ImageRecord *r = t->Image ? t->Image : WindowRecord(w);
  if (!HasUndoRing(r)) return 0;
  // The finish routine reads the tools of the options the task ran with.
  if (OptionBlock *o = Options()) {
    t->FormatOrOptions = o->words[OB_TOOL];
    t->Mode = o->words[OB_LASSOTOOL];
    t->Page = o->words[OB_SUBMODE];
  }
  int rc = SwapUndoStep(w, r, t->CallerWord != 0);
  if (rc < 0) return rc;
  // The tools learn that the image changed under them (the fill tool's
  // record takes the same mark once fill records exist).
  if (rc > 0) g_toolControllerState |= TCS_UNDONE;
  return 0;
}

void UndoTaskFinish(TaskRecord *t) {
  PlayWarningSound();
  ImageRecord *r = IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
  HWND pane = r ? r->Pane : nullptr;
  if (pane) {
    int tool = (int)t->FormatOrOptions, lasso = (int)t->Mode, sub = (int)t->Page;
    if (tool == CMD_ToolsFills || tool == CMD_ToolsMagic) FillState(pane, FILL_UNDONE);
    bool objectTool = lasso == CMD_ToolsPick || lasso == CMD_ToolsNodes || lasso == CMD_ToolsDraw ||
                      lasso == CMD_ToolsOval || lasso == CMD_ToolsRect || lasso == CMD_ToolsText;
    if (objectTool || sub == SUBMODE_PASTEFRAME) ObjChildMessage(pane, WM_COMMAND, CMD_ObjOverlayShown, 0);
  }
  MemFree(t);
}

int StartUndoTask(HWND window, int redo) {
  ImageRecord *r = WindowRecord(window);
  if (!HasUndoRing(r)) return ZE_OK;
  TaskRecord *t =
      NewTaskRecord(window, r, UndoTaskWorker, UndoTaskFinish, redo ? CMD_EditRedo : CMD_EditUndo, nullptr, nullptr);
  if (!t) return ZE_REPORTED;
  t->CallerWord = redo ? 1 : 0;
  bool inline_ = QueuePlaying();
  UniqueHandle h(StartTask(window, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (!h && !inline_) {
    MemFree(t);
    ReportError(ZE_SYSTEM, nullptr);
    return ZE_REPORTED;
  }
  return ZE_OK;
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
