// The command dispatcher and command state.
#pragma once
#include "core/commands/cmdstate.h"

// Carries out one command: message WM_COMMAND, the command number in the low
// word of wParam and the notification code (1 from an accelerator) in the high
// word. 0 when handled (also when refused), 1 when passed on to the MDI child,
// and in draw mode the objects hook's result.
LRESULT DoCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts the undo (redo 0) or redo (redo 1) task: ZE_OK when started or when
// the image has no ring, ZE_REPORTED when it could not be.
int StartUndoTask(HWND window, int redo);
// The task's worker (task thread, image mutex held) and finish routine (user-
// interface thread). Word 4 of the record is the redo flag.
struct TaskRecord;
int UndoTaskWorker(TaskRecord *task);
void UndoTaskFinish(TaskRecord *task);

// Plug-in commands: the first plug-in found is 6901, so ExecPlugin (6900, the
// form a queue records) never names a plug-in itself.
enum { PLUGIN_COMMAND_BASE = 6901, PLUGIN_COMMAND_COUNT = 100 };
inline int PluginCommand(int index) { return PLUGIN_COMMAND_BASE + index; }
inline int PluginIndexOf(int command) {
  int index = command - PLUGIN_COMMAND_BASE;
  return index >= 0 && index < PLUGIN_COMMAND_COUNT ? index : -1;
}
