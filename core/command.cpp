// The command dispatcher: every menu, accelerator, toolbar and queue command
// enters here and reaches its owner.
#include "core/command.h"
#include "core/frame.h"
#include "core/imagewin.h"
#include "core/settings.h"
#include "core/standins.h"
#include "core/status.h"
#include "core/tasks.h"
#include "core/undo.h"
#include "resources/resource.h"

// Routes a command by the low word of wParam: first the switch, then the recent-file range, then
// the 6000 block, and what is left goes to the image window's MDI child. Cases in the switch
// return 0 even when a missing window or record made them do nothing. A result of 1 means the
// message was no WM_COMMAND or the command was passed on.
LRESULT DoCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 1;
  int command = LOWORD(wParam);
  switch (command) {
    case CMD_FileExit:
      if (g_frame) SendMessageA(g_frame, WM_CLOSE, 0, 0);
      return 0;
    case CMD_CloseAll:
    case CMD_WindowCloseAll:
      CloseAllImageWindows();
      return 0;
    case CMD_WindowTile:
      if (g_mdiClient) SendMessageA(g_mdiClient, WM_MDITILE, 0, 0);
      return 0;
    case CMD_WindowCascade:
      if (g_mdiClient) SendMessageA(g_mdiClient, WM_MDICASCADE, 0, 0);
      return 0;
    case CMD_WindowArrange:
      if (g_mdiClient) SendMessageA(g_mdiClient, WM_MDIICONARRANGE, 0, 0);
      return 0;
    case CMD_WindowNext:
    case CMD_WindowPrevious:
      // A null wParam starts from the active child; lParam 0 moves to the next one, nonzero to the
      // previous.
      if (g_mdiClient) SendMessageA(g_mdiClient, WM_MDINEXT, 0, command == CMD_WindowPrevious);
      return 0;
    case CMD_EditUndo:
    case CMD_EditRedo:
      if (GetCommandState(WindowRecord(window), command)) StartUndoTask(window, command == CMD_EditRedo);
      return 0;
    case CMD_WindowShowTaskman:
      // The command toggles the window; showing it makes it shown at start too.
      if (g_tools.taskManager && IsWindowVisible(g_tools.taskManager)) {
        HideTaskManager();
      } else {
        // Only showing writes the flag; the hiding branch leaves it as it was.
        g_TaskManagerVisible = 1;
        ShowTaskManager();
      }
      return 0;
    case CMD_WindowShowStatusbar: {
      // The command toggles the bar; the frame is laid out again around it.
      g_StatusWindowVisible = !(g_tools.statusBar && IsWindowVisible(g_tools.statusBar));
      ToggleStatusBar();
      RECT c;
      // The frame's own size has not changed, so Windows sends no WM_SIZE by itself.
      if (g_frame && GetClientRect(g_frame, &c)) SendMessageA(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
      return 0;
    }
    // Image documents.
    case CMD_FileOpen:
    case CMD_FileOpenNamed:
      // No record is required: OpenNamedFile passes a null window and leaves the path in the
      // option block's fileName beforehand.
      FileOpenCommand(window, command);
      return 0;
    case CMD_FileSave:
    case CMD_FileSaveAs:
    case CMD_FileSaveClose:
      if (WindowRecord(window)) FileSaveCommand(window, command);
      return 0;
    case CMD_FileClose:
      if (WindowRecord(window)) CloseImageWindow(window);
      return 0;
    case CMD_FileNew:
      NewImageCommand();
      return 0;
    case CMD_WindowShowImageInfo:
      if (WindowRecord(window)) ShowFileInfo(WindowRecord(window));
      return 0;
    default:
      break;
  }
  if (command >= CMD_FileOpenRecentFirst && command <= CMD_FileOpenRecentLast) {
    // The index counts from zero, so CMD_FileOpenRecentFirst gives 0.
    OpenRecentFile(command - CMD_FileOpenRecentFirst);
    return 0;
  }
  // Takes 6000 to 7000 inclusive, and only ids that nothing above has claimed.
  if (command >= 6000 && command < 7001) return CommandNotAvailable(command);
  ImageRecord *record = WindowRecord(window);
  HWND child = record && record->Pane ? GetParent(record->Pane) : nullptr;
  // The child's answer is dropped; the caller gets 1 whether or not a child was found.
  if (child && IsWindow(child)) SendMessageA(child, WM_COMMAND, wParam, lParam);
  return 1;
}

int GetCommandState(ImageRecord *, int) { return 1; }
void UpdatePaintMenuPopup(HMENU) {}
int UpdateDrawMenuPopup(HMENU) { return 0; }
