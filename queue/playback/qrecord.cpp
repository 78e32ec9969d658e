// The recorder, the queue's menu commands (record, play, suspend, resume,
// cancel, run a program), the suspended-queue dialog, and the Windows side
// of the queue language (options lock, command names, keyword actions).
#include "queue/queue.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "resource.h"
#include <algorithm>
#include <cstring>

// Turns commands the user runs into lines of a queue and steers a queue that is playing.
// PrintQueueCommand takes the menu commands: recording goes to QueueRecord, which formats a
// command as a line and appends it to the queue, and suspending or resuming goes to
// QueueSuspendResume, which stops or restarts the queue's thread and makes and destroys the box
// that SuspendedProc runs. They share the QueueContext, above all its flags and suspendDialog.
// InitQueueLanguage installs the callbacks and value ranges, and QueueRecord calls it before it
// looks a command up.
int QueueOpenLog(QueueContext *queue);

namespace {

// Called through g_queueHost with nonzero to take the lock and zero to release it, so each
// entering call needs its leaving call on the same thread.
void LockOptions(int enter) {
  if (enter)
    g_optionsLock.lock();
  else
    g_optionsLock.unlock();
}

// Takes the name from the part of the string resource before its first colon: "Open:Opens a file"
// gives "Open". Answers 0, with out untouched, when there is no string, no colon or nothing before
// it. A long name is cut to size - 1 characters, so size must be at least 1.
int CommandNameFromStrings(int id, char *out, size_t size) {
  const char *s = GetResString((UINT)id);
  const char *colon = s ? strchr(s, ':') : nullptr;
  if (!colon || colon == s) return 0;
  size_t n = (size_t)(colon - s);
  if (n >= size) n = size - 1;
  memcpy(out, s, n);
  out[n] = 0;
  return 1;
}

int PauseBox(HWND__ *window, QueueContext *, const char *text) {
  // An empty text stands for the stock pause message. The unescaped copy is on the heap and freed
  // below; when it is null the box shows the raw text.
  char *message = UnescapeQueueText(*text ? text : GetResString(IDS_QUEUE_PAUSE));
  int answer = ErrorBox(window, GetResString(IDS_QUEUE_CAPTION), MB_OKCANCEL | MB_ICONINFORMATION, "%s",
                        message ? message : text);
  free(message);
  return answer == IDCANCEL ? QR_STOP : QR_DONE;
}

// Falls back to the queue's target when the line has no window of its own; with neither, the text
// is dropped.
void Echo(HWND__ *window, QueueContext *q, const char *text) {
  HWND w = window ? window : q->target;
  if (w) StatusPrintf(w, "%s", text);
}

}  // namespace

void InitQueueParamLimits() {
  // One row sets the default and range of one value of a keyword; value counts from 0, so SIZE=
  // with value 1 is the second number, the height. Its default of 0 makes PageSetupDialog derive
  // the height from the width.
  struct Limit {
    const char *token, *keyword;
    int value;
    double def, min, max;
  } const limits[] = {
      {"EDIT:PASTE", "SCALE=", 0, 100.0, -9999.9, 9999.9},
      {"EDIT:PASTE", "SCALE=", 1, 100.0, -9999.9, 9999.9},
      {"IMAGE:RESIZE/ROTATE", "SCALE=", 0, 100.0, -9999.9, 9999.9},
      {"IMAGE:RESIZE/ROTATE", "SCALE=", 1, 100.0, -9999.9, 9999.9},
      {"FILE:PAGE-SETUP", "MARGINS=", 0, 0.0, 0.0, 9999.9},
      {"FILE:PAGE-SETUP", "MARGINS=", 1, 0.0, 0.0, 9999.9},
      {"FILE:PAGE-SETUP", "SIZE=", 0, 4.0, 0.0, 9999.9},
      {"FILE:PAGE-SETUP", "SIZE=", 1, 0.0, 0.0, 9999.9},
      {"FILE:PAGE-SETUP", "PERCENT=", 0, 100.0, 0.1, 9999.9},
      {"APPLY:SHADOW", "ANGLE=", 0, 135.0, 0.0, 359.9},
      {"IMAGE:TRACE", "TOLERANCE=", 0, 4.0, 0.5, 25.0},
  };
  for (const Limit &l : limits) {
    const QueueCommand *c = LookupQueueCommand(l.token);
    // The parameter list ends at a null keyword. A row whose command, keyword or value index is
    // not found is passed over without a message.
    for (const QueueParam *p = c ? c->params : nullptr; p && p->keyword; p++)
      if (!strcmp(p->keyword, l.keyword) && l.value < p->count && p->values)
        SetQueueValueRange(&p->values[l.value], l.def, l.min, l.max);
  }
}

void InitQueueLanguage() {
  static bool done;
  // Set before the test of done, so that a changed setting takes effect on the next call although
  // the rest is installed once.
  g_queueHost.useOldNames = g_QueueUseOldCmdNames;
  if (done) return;
  done = true;
  g_queueCommandRows = g_queueRows;
  g_queueHost.lockOptions = LockOptions;
  g_queueHost.commandName = CommandNameFromStrings;
  g_queueHost.expandName = ExpandQueueFileName;
  g_queueHost.pause = PauseBox;
  g_queueHost.echo = Echo;
  g_queueHost.openLog = QueueOpenLog;
  // Comes after the rows are installed, because it looks the commands up by name and writes into
  // their parameters' values.
  InitQueueParamLimits();
}

// ---- Recording

int QueueRecord(HWND window, QueueContext *q, const char *name, int command, int mode) {
  if (!q) return 0;
  InitQueueLanguage();
  // Mode 4 toggles: it becomes 2 (stop) while recording and 1 (start) otherwise. Mode 3 records
  // one command, found by name or, when name is null, by its id.
  if (mode == 4) mode = (q->flags & QF_RECORDING) ? 2 : 1;
  switch (mode) {
    case 1:
      // An empty numberChar marks a context not yet set up. One that has its characters keeps
      // them, and its log name, when recording starts again.
      if (!q->numberChar[0]) {
        // The record's characters and sorted lists, its lines kept.
        strcpy(q->numberChar, "#");
        strcpy(q->fillChar, "0");
        strcpy(q->listChar, "@");
        strcpy(q->logName, "QUEUE.LOG");
        q->flags |= QF_WILDSORT;
        q->loopDepth = -1;
      }
      q->flags &= ~QF_PLAYING;
      q->flags |= QF_RECORDING;
      return 0;
    case 2: q->flags &= ~QF_RECORDING; return 0;
    case 3: break;
    default: return 0;
  }
  const QueueCommand *row = name ? LookupQueueCommand(name) : LookupQueueCommandId(command);
  if (!row) return 0;
  q->command = row;
  if (row->hook) {
    // The hook sees the command before it is formatted; a nonzero answer ends the recording of
    // this command and goes back to the caller.
    int r = row->hook(window, q, QH_RECORD);
    if (r) return r;
  }
  // The line is formatted from the current options, not from the block the queue holds. The
  // queue's own pointer is put back before any of the returns below.
  OptionBlock *keep = q->options;
  q->options = Options();
  int r = FormatQueueLine(window, q);
  q->options = keep;
  if (r == QR_SYNTAX) {
    char shown[32];
    ErrorBox(window, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s Was Not Recorded:\n%s",
             QueueCommandName(row, 0, shown, sizeof shown), q->errorText);
  }
  // Any nonzero result leaves the queue's lines as they were; a syntax error has been shown by
  // now.
  if (r) return r;
  if (AddQueueLine(q, q->lineBuffer, q->lineCount, strlen(q->lineBuffer))) {
    ReportError(ZE_NOMEM, GetResString(IDS_QUEUE_RECORDERROR));
    return 0;
  }
  DebugPrintf("Queue recorded: %s", q->lineBuffer);
  q->flags |= QF_CHANGED;
  q->loaded = 1;
  return 0;
}

// ---- Suspension

namespace {

INT_PTR CALLBACK SuspendedProc(HWND dlg, UINT m, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the queue, so messages that arrive earlier must not use q.
  QueueContext *q = (QueueContext *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (m) {
    case WM_INITDIALOG: {
      q = (QueueContext *)lp;
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      // The first title that is not empty wins: the suspend title, then the queue's name, then the
      // untitled string.
      const char *title = q->suspendTitle[0] ? q->suspendTitle : q->name[0] ? q->name : GetResString(IDS_UNTITLED);
      SetDlgItemTextA(dlg, IDC_QUEUESUSPEND_TITLE, title);
      SetWindowTextA(dlg, title);
      char *message = UnescapeQueueText(q->suspendMessage[0] ? q->suspendMessage : GetResString(IDS_QUEUE_SUSPENDED));
      SetDlgItemTextA(dlg, IDC_QUEUESUSPEND_TEXT, message ? message : "");
      free(message);
      // Placement in dialog units from POSN=, kept on the screen.
      LONG units = GetDialogBaseUnits();
      int bx = LOWORD(units), by = HIWORD(units);
      // Dialog units turn into pixels as x * bx / 4 and y * by / 8. With base units of 8 by 16 the
      // caption is 20 high, a button 28 and the margin 8, so the least width is 3 * 96 + 32 = 320
      // and the least height 20 + 32 + 28 + 24 = 104, which leaves two lines of text.
      int caption = 10 * by / 8, button = 14 * by / 8, margin = 4 * bx / 4;
      int minWidth = 3 * (48 * bx / 4) + 4 * margin;
      int x = q->suspendPlace[0] * bx / 4, y = q->suspendPlace[1] * by / 8;
      int w = std::max(q->suspendPlace[2] * bx / 4, minWidth);
      int h = std::max(q->suspendPlace[3] * by / 8 - caption, caption + 2 * by + button + 3 * margin);
      RECT r = {x, y, x + w, y + h};
      PlaceWindow(dlg, &r);
      // PlaceWindow may have changed the rectangle, so the controls are laid out by the size the
      // window really got.
      GetWindowRect(dlg, &r);
      w = r.right - r.left, h = r.bottom - r.top;
      MoveWindow(GetDlgItem(dlg, IDC_QUEUESUSPEND_TITLE), 0, 0, w, caption, FALSE);
      MoveWindow(GetDlgItem(dlg, IDC_QUEUESUSPEND_TEXT), margin, caption + margin, w - 2 * margin,
                 h - caption - button - 3 * margin, FALSE);
      // Three equal buttons with four margins between and around them: a width of 320 and margins
      // of 8 give 96 each, and the last ends at 312.
      int bw = (w - 4 * margin) / 3, top = h - button - margin;
      MoveWindow(GetDlgItem(dlg, IDOK), margin, top, bw, button, FALSE);
      MoveWindow(GetDlgItem(dlg, IDCANCEL), 2 * margin + bw, top, bw, button, FALSE);
      MoveWindow(GetDlgItem(dlg, IDC_QUEUESUSPEND_HIDE), 3 * margin + 2 * bw, top, bw, button, FALSE);
      return TRUE;
    }
    case WM_ACTIVATE: TrackModelessDialog(dlg, wp); return FALSE;
    case WM_COMMAND:
      // OK and Cancel destroy this dialog from inside the call, so nothing after it may use dlg.
      // Hide only puts the box away; the queue stays suspended until a menu command resumes or
      // cancels it.
      if (LOWORD(wp) == IDOK)
        QueueSuspendResume(q, CMD_EditQueueResume);
      else if (LOWORD(wp) == IDCANCEL)
        QueueSuspendResume(q, CMD_EditQueueCancel);
      else if (LOWORD(wp) == IDC_QUEUESUSPEND_HIDE)
        ShowWindow(dlg, SW_HIDE);
      return TRUE;
    case WM_DESTROY:
      // Clears the pointer that the message loop's dialog handling would otherwise keep to a
      // destroyed window.
      if (g_modelessDialog == dlg) g_modelessDialog = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int QueueSuspendResume(QueueContext *q, int command) {
  // Without a queue the search is for a running one when suspending and for a suspended one when
  // resuming or cancelling.
  if (!q) q = FindRunningQueue(command == CMD_EditQueueSuspend ? 0u : (uint32_t)QF_SUSPENDED);
  if (!q) return 1;
  if (command == CMD_EditQueueSuspend) {
    q->flags |= QF_SUSPENDED;
    if (q->flags & QF_SUSPENDBOX) {
      q->suspendDialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_QUEUESUSPENDED), g_frame,
                                            SuspendedProc, (LPARAM)q);
      if (q->suspendDialog) ShowWindow(q->suspendDialog, SW_SHOW);
    }
    // The box and the window activation come before SuspendThread: a message sent to a window of a
    // thread already stopped would never return.
    if (q->target && IsWindow(q->target)) {
      HWND child = GetParent(q->target);
      SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)child, 0);
      InvalidateRect(q->target, nullptr, FALSE);
    }
    if (HANDLE t = QueueThread(q)) SuspendThread(t);
    StatusRefresh(nullptr);  // the queue pane says it is suspended
    return 1;
  }
  // Keeps ResumeThread from being called for a queue that was not suspended here.
  if (!(q->flags & QF_SUSPENDED)) return 1;
  if (q->suspendDialog) DestroyWindow(q->suspendDialog);
  q->suspendDialog = nullptr;
  q->flags &= ~QF_SUSPENDED;
  // Cancelling differs from resuming in this flag alone. Both flag changes precede ResumeThread,
  // so that the thread finds them when it wakes.
  if (command == CMD_EditQueueCancel) q->flags |= QF_SHOWDIALOG;
  if (HANDLE t = QueueThread(q)) ResumeThread(t);
  StatusRefresh(nullptr);
  return 1;
}

// ---- The subsystem's menu commands

int PrintQueueCommand(CommandCall &c) {
  QueueContext *q = TC().queue;
  switch (c.command) {
    case CMD_EditQueueRecord:
      QueueRecord(c.window, q, nullptr, 0, 4);
      StatusRefresh(nullptr);  // the queue pane says whether it records
      return 0;
    case CMD_EditQueueEdit:
      if (!q) return 0;
      QueueEditDialog(c.window, q);
      // Play is offered once the queue has lines.
      q->loaded = q->lineCount > 0;
      StatusRefresh(nullptr);
      return 0;
    case CMD_EditQueuePlay:
      if (q && q->lineCount) QueuePlay(c.window, q);
      return 0;
    case CMD_EditQueueSuspend: QueueSuspendResume((QueueContext *)c.lParam, CMD_EditQueueSuspend); return 0;
    case CMD_EditQueueResume: QueueSuspendResume(nullptr, CMD_EditQueueResume); return 0;
    case CMD_EditQueueCancel:
      // A suspended queue cannot act on a stop while its thread stands still, so cancelling it
      // goes by way of resuming it.
      if (IsQueueSuspended())
        QueueSuspendResume(nullptr, CMD_EditQueueCancel);
      else
        QueueStop(c.record);
      return 0;
    case CMD_FileThumbnails: FileThumbnailsCommand(c.window); return 0;
    case CMD_ExecUser:
      // Recorded after the program was started, and only if ExecUserProgram answered nonzero, so a
      // dialog given up leaves no line.
      if (ExecUserProgram(c.window, &g_userProgram) && q && (q->flags & QF_RECORDING))
        QueueRecord(c.window, q, nullptr, c.command, 3);
      return 0;
  }
  return CmdOwnerStandIn(c);
}
