// Core's own command handlers, which the dispatcher reaches through the
// command table, and the steps they share. Each other subsystem's commands
// reach its own handler (PaintCommand, ObjectsCommand, ...), declared in its
// header.
#pragma once
#include "core/commands/commandtable.h"

// Shared steps of handlers.
int CommandGate(CommandCall &call);  // GetCommandState for the call
bool QueueShowsDialog();             // ... and asked to show this command's dialog
bool QueueSkipsDialog();             // plays and did not ask: options come from the queue
void ClearShowDialog();
// A queue line that asks a tool window for a state (shown or hidden): true
// when nothing is left to do here, because the window already is so or the
// command went to the user-interface thread, which owns the window.
bool QueueStateSettled(CommandCall &call, bool shown, bool wanted);
// A tool window's show command: a queue line asks for the state in *visible
// (QueueStateSettled); otherwise it toggles the window, and showing it sets
// *visible so that it is shown at start too.
int ToggleToolWindow(CommandCall &call, bool shown, int32_t *visible, void (*show)(), void (*hide)());
// The queue hook of a SHOW: line: a bare line toggles (its VISIBLE= word,
// read after, asks for a state).
int ShowLineHook(int mode, int32_t *visible, bool shown);
void RecordCommand(CommandCall &call, int command);
// Presses the toolbox's button chosen of the group first..last (one already
// down stays as it is) and releases the others.
void SetToolboxGroup(int first, int last, int chosen);
int AutoApplyCurrentEffect(ImageRecord *record, HWND window);

// Commands with no handler: gate, then "... is not available yet.".
int CmdOwnerStandIn(CommandCall &call);
// A real no-op.
int CmdNothing(CommandCall &call);
// Draw-mode commands owned by the objects hook.
int CmdToObjects(CommandCall &call);

// Stage 1.
int CmdMoverZoom(CommandCall &call);
int CmdLassoTool(CommandCall &call);
int CmdApplyMode(CommandCall &call);
int CmdColorWell(CommandCall &call);
int CmdApplyBitmapNone(CommandCall &call);
int CmdRampColors(CommandCall &call);
int CmdBitmapToolbox(CommandCall &call);
int CmdTransparency(CommandCall &call);
int CmdDrawTranslate(CommandCall &call);
int CmdPasteSystem(CommandCall &call);
int CmdClearCancel(CommandCall &call);
int CmdMask(CommandCall &call);
int CmdCalculate(CommandCall &call);
int CmdExit(CommandCall &call);
// File Draw and File Paint, and the whole user interface entering (6071)
// or leaving (6072) draw mode.
int CmdDrawPaintMode(CommandCall &call);
// FILE:DRAW and FILE:PAINT run their command at once.
int QueueDrawPaintMode(HWND window, struct QueueContext *queue, int mode);
int CmdCloseAll(CommandCall &call);
int CmdMdi(CommandCall &call);
int CmdTaskman(CommandCall &call);
int CmdStatusbar(CommandCall &call);
// SHOW:TASKMAN and SHOW:STATUSBAR: a bare line toggles the window, VISIBLE=
// asks for a state, which the command then gives it.
int ShowTaskmanQueueHook(HWND window, struct QueueContext *queue, int mode);
int ShowStatusbarQueueHook(HWND window, struct QueueContext *queue, int mode);
// EXEC:PLUGIN NAME=: the plug-in of that name is the one the line runs; a
// recorded run names its plug-in.
int QueueExecPlugin(HWND window, struct QueueContext *queue, int mode);
int CmdImageInfo(CommandCall &call);
int CmdOpenNamed(CommandCall &call);
// Image documents: new, open, close, save (also save as and save and close), recent files.
int CmdDocNew(CommandCall &call);
int CmdDocOpen(CommandCall &call);
int CmdDocClose(CommandCall &call);
int CmdDocSave(CommandCall &call);
int CmdRecent(CommandCall &call);
int CmdUndoSuspend(CommandCall &call);
// File commands (core/commands/filecmds.cpp).
int CmdQueueFile(CommandCall &call);  // queue files and the toolbar's queue buttons by number
int CmdPrintSetup(CommandCall &call);
int CmdPhotoCDImport(CommandCall &call);
int CmdFilePrint(CommandCall &call);  // paint mode
// Edit commands (core/commands/editcmds.cpp).
int CmdUndoFlush(CommandCall &call);
int CmdClipboardEdit(CommandCall &call);  // paint mode: cut, copy, duplicate, clear, crop
int CmdLassoCommand(CommandCall &call);   // paint mode: lasso edits through the objects hook
int CmdRefresh(CommandCall &call);
int CmdZoom(CommandCall &call);      // Page, 1:1, Zoom In and Out
int CmdZoomSlot(CommandCall &call);  // the ratios of the View menu's Select submenu
int CmdViewFull(CommandCall &call);
int CmdHelp(CommandCall &call);  // the Help menu's help file commands (core/app/help.cpp)
int CmdPreferences(CommandCall &call);
int CmdAbout(CommandCall &call);

// Stage 2 (paint mode).
int CmdNotifyRecord(CommandCall &call);
int CmdApplyModePaint(CommandCall &call);
int CmdColorWellPaint(CommandCall &call);
int CmdUndoRedo(CommandCall &call);
int CmdEffect(CommandCall &call);
int CmdFilter(CommandCall &call);
int CmdPlugin(CommandCall &call);
