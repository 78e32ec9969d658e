// Handlers of Edit commands with logic of their own beyond the operation
// they call: the full-image apply and the clipboard edits with their
// questions, freeing an image's undo steps and the lasso edit commands.
// User-interface thread.
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "formats/plugins.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "resources/resource.h"

enum { WARN_CONFIRMFULL = 2 };  // WarningFlags: confirm a full-image apply, cut, copy or clear

// The question before a command acts on the whole image: true to go on.
static bool ConfirmFullImage(CommandCall &c, UINT question) {
  if (!(g_WarningFlags & WARN_CONFIRMFULL) || QueuePlaying()) return true;
  return ErrorBox(c.pane, c.record->FileName, MB_OKCANCEL | MB_ICONQUESTION, "%s", GetResString(question)) == IDOK;
}

static PixelRect WholeImage(const ImageRecord *r) { return PixelRect{0, 0, r->Width - 1, r->Height - 1}; }

int CmdApplyFull(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  const bool lasso = LassoToolInUse();
  if (lasso) ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjOverlayHidden, 0);
  const OptionBlock &o = *Options();
  // An apply mode not set yet applies the colour, as the status bar shows it.
  const int mode = o.words[OB_APPLYMODE] == CMD_ApplyEfx || o.words[OB_APPLYMODE] == CMD_ApplyRamps
                       ? o.words[OB_APPLYMODE]
                       : CMD_ApplyColor;
  const UINT question = mode == CMD_ApplyColor   ? IDS_ASK_APPLYCOLORFULL
                        : mode == CMD_ApplyRamps ? IDS_ASK_APPLYRAMPFULL
                                                 : IDS_ASK_APPLYEFFECTFULL;
  if (ConfirmFullImage(c, question)) {
    const PixelRect all = WholeImage(c.record);
    const int effect = o.words[OB_EFFECT];
    const int filter = effect == CMD_EfxFilter && o.currentFilter ? o.currentFilter->words[FP_COMMAND] : 0;
    if (mode != CMD_ApplyEfx)
      StartLassoApplyRect(c.pane, &all, 0, mode, 0);
    else if (filter >= CMD_ExecPlugin && filter <= CMD_PluginLast)
      RunPlugin(c.child, filter, 0, nullptr, nullptr);  // a plug-in filter applies itself
    else
      StartLassoApplyRect(c.pane, &all, 0, effect, 0);
  } else if (lasso) {
    ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjOverlayShown, 0);
  }
  // Recorded even when the question was refused: the queue's replay never asks.
  RecordCommand(c, c.command);
  return 0;
}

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
  const UINT question = c.command == CMD_EditCut     ? IDS_ASK_CUTFULL
                        : c.command == CMD_EditClear ? IDS_ASK_CLEARFULL
                                                     : IDS_ASK_COPYFULL;
  if (!ConfirmFullImage(c, question)) return 0;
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
