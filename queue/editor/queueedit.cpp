// The Queue Edit dialog: the current queue edited as text beside the list of
// every queue command, with its menu of file, edit, search, option and help
// commands. Test plays the text inline and shows each line as it is parsed.
// User-interface thread, under the dialog lock for the dialog's whole life.
#include "queue/queue.h"
#include "queue/editor/qedittext.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "formats/dialogs/filedialogs.h"
#include "formats/files/registry.h"
#include "resources/resource.h"
#include <commdlg.h>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The command of the line help was last asked for on, for the help
// command's keyword.
char g_queueHelpKeyword[256];

namespace {

const char kCaption[] = "Queue Edit";
const char kQueueFilter[] = "Queue Files (*.QUE)\0*.QUE\0";
const char kAllFiles[] = "All Files (*.*)\0*.*\0";

struct Editor {
  QueueContext work{};    // the working copy; its lines are the editor's own
  HWND window = nullptr;  // the image window Test plays on
  HWND dlg = nullptr, list = nullptr, edit = nullptr;
  // The dialog's one-level undo: the text and selection before New, an
  // insertion or a replacement, which the edit control's undo cannot take back.
  bool hasUndo = false;
  std::string undoText;
  DWORD undoStart = 0, undoEnd = 0;
  // The Find or Replace box while it is up.
  HWND findBox = nullptr;
  bool replaceBox = false;
  FINDREPLACEA find{};
  char findWhat[256] = "", replaceWith[256] = "";
  UINT findMessage = 0;
  HHOOK findKeys = nullptr;
  bool filling = false;  // the text is being set: not the user's change
  bool testing = false;
};

HWND s_dialog;  // the open dialog: inline play shows its lines there
Editor *s_editor;
int s_selectedRow = -1;  // the command picked last, picked again at the next opening
WNDPROC s_editProc;

// The table's rows in order: the commands, then the bracket keywords.
const QueueCommand *RowAt(int index) {
  if (index < 0) return nullptr;
  int n = 0;
  for (const QueueCommand *rows = g_queueCommandRows; rows && rows[n].token; n++)
    if (n == index) return &rows[n];
  return index - n < QUEUE_KEYWORD_ROWS ? &g_queueKeywordRows[index - n] : nullptr;
}

std::string EditText(HWND edit) {
  std::string text((size_t)GetWindowTextLengthA(edit) + 1, '\0');
  text.resize((size_t)GetWindowTextA(edit, &text[0], (int)text.size()));
  return text;
}

void Selection(HWND edit, DWORD *start, DWORD *end) { SendMessageA(edit, EM_GETSEL, (WPARAM)start, (LPARAM)end); }

void Select(HWND edit, size_t start, size_t end) {
  SendMessageA(edit, EM_SETSEL, (WPARAM)start, (LPARAM)end);
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

void CaretToEnd(HWND edit) {
  const int n = GetWindowTextLengthA(edit);
  Select(edit, (size_t)n, (size_t)n);
}

// Text the program puts in: neither a change of the user's nor one the edit
// control's undo may take back.
void SetText(Editor &e, const std::string &text) {
  e.filling = true;
  SetWindowTextA(e.edit, text.c_str());
  SendMessageA(e.edit, EM_EMPTYUNDOBUFFER, 0, 0);
  e.filling = false;
}

void SaveUndo(Editor &e) {
  e.undoText = EditText(e.edit);
  Selection(e.edit, &e.undoStart, &e.undoEnd);
  e.hasUndo = true;
}

void Changed(Editor &e) { e.work.flags |= QF_CHANGED; }

// The text as the working copy's lines: false after telling the user that
// memory failed.
bool TakeText(QueueContext *q, const std::string &text) {
  if (!QueueEditTextToLines(q, text.data(), text.size())) return true;
  ReportError(ZE_NOMEM, "Queue Copy");
  return false;
}

void ShowName(Editor &e) {
  SetDlgItemTextA(e.dlg, IDC_QEDIT_NAME, e.work.name[0] ? e.work.name : GetResString(IDS_UNTITLED));
}

void RememberSelection(Editor &e) {
  const LRESULT at = SendMessageA(e.list, LB_GETCURSEL, 0, 0);
  s_selectedRow = at == LB_ERR ? -1 : (int)SendMessageA(e.list, LB_GETITEMDATA, (WPARAM)at, 0);
  char name[128] = "";
  if (const QueueCommand *row = RowAt(s_selectedRow)) QueueCommandName(row, g_QueueUseOldCmdNames, name, sizeof name);
  CopyText(g_queueHelpKeyword, sizeof g_queueHelpKeyword, name);
}

void FillList(Editor &e) {
  SendMessageA(e.list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(e.list, LB_RESETCONTENT, 0, 0);
  char name[128];
  for (int i = 0; const QueueCommand *row = RowAt(i); i++) {
    const LRESULT at =
        SendMessageA(e.list, LB_ADDSTRING, 0, (LPARAM)QueueCommandName(row, g_QueueUseOldCmdNames, name, sizeof name));
    if (at == LB_ERR || at == LB_ERRSPACE) {
      ReportError(ZE_NOMEM, "Queue Cmds List Box");
      break;
    }
    SendMessageA(e.list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)i);
    if (i == s_selectedRow) SendMessageA(e.list, LB_SETCURSEL, (WPARAM)at, 0);
  }
  SendMessageA(e.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(e.list, nullptr, TRUE);
  RememberSelection(e);
}

// The list and the text side by side over the name row, each label centred
// over its control; the name and Close at the bottom.
void Layout(Editor &e) {
  RECT c, u = {7, 9, 110, 14}, v = {50, 84, 4, 12};
  GetClientRect(e.dlg, &c);
  MapDialogRect(e.dlg, &u);
  MapDialogRect(e.dlg, &v);
  const int margin = u.left, label = u.top, button = u.bottom, gap = v.right, nameHeight = v.bottom;
  const int width = c.right, height = c.bottom;
  const int listWidth = std::max(0, std::min<int>(u.right, (width - 3 * margin) / 3));
  const int top = gap + label + gap / 2, rowTop = height - margin - button;
  const int boxHeight = std::max(0, rowTop - gap - top);
  const int editLeft = margin + listWidth + margin, editWidth = std::max(0, width - margin - editLeft);
  const int closeLeft = width - margin - v.left, nameLeft = margin + v.top + gap;
  struct Place {
    int id, x, y, w, h;
  } const places[] = {
      {IDC_QEDIT_COMMANDSLABEL, margin, gap, listWidth, label},
      {IDC_QEDIT_COMMANDS, margin, top, listWidth, boxHeight},
      {IDC_QEDIT_TEXTLABEL, editLeft, gap, editWidth, label},
      {IDC_QEDIT_TEXT, editLeft, top, editWidth, boxHeight},
      {IDC_QEDIT_NAMELABEL, margin, rowTop + (button - label) / 2, v.top, label},
      {IDC_QEDIT_NAME, nameLeft, rowTop + (button - nameHeight) / 2, std::max(0, closeLeft - margin - nameLeft),
       nameHeight},
      {IDC_QEDIT_CLOSE, closeLeft, rowTop, v.left, button},
  };
  HDWP defer = BeginDeferWindowPos((int)(sizeof places / sizeof places[0]));
  for (const Place &p : places)
    if (defer) defer = DeferWindowPos(defer, GetDlgItem(e.dlg, p.id), nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER);
  if (defer) EndDeferWindowPos(defer);
  // The dialog does not clip its children: they are drawn again over its background.
  RedrawWindow(e.dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---- Commands

bool Ask(Editor &e, UINT question) {
  return ErrorBox(e.dlg, kCaption, MB_OKCANCEL | MB_ICONQUESTION, "%s", GetResString(question)) == IDOK;
}

bool AskQueueFile(Editor &e, bool save, char *path) {
  char folder[MAX_PATH];
  CopyText(folder, sizeof folder, g_QueueFilePath);
  path[0] = 0;
  int index = 1;
  return FileDialog(e.dlg, path, folder, "QUE", save ? FDLG_SAVE : FDLG_OPEN,
                    GetResString(save ? IDS_SAVEQUEUEFILE : IDS_OPENQUEUEFILE), kQueueFilter, &index) == 1;
}

void New(Editor &e) {
  if ((e.work.flags & QF_CHANGED) && !Ask(e, IDS_ASK_REPLACEQUEUE)) return;
  FreeQueueLines(&e.work);
  SaveUndo(e);
  SetText(e, "");
  e.work.name[0] = 0;
  e.work.flags &= ~QF_CHANGED;
  ShowName(e);
}

void Open(Editor &e) {
  if ((e.work.flags & QF_CHANGED) && !Ask(e, IDS_ASK_LOADQUEUE)) return;
  char path[MAX_PATH];
  if (!AskQueueFile(e, false, path)) return;
  FreeQueueLines(&e.work);
  if (QueueFileIO(&e.work, path, 0)) return;  // said with the path
  SetText(e, QueueLinesToEditText(&e.work));
  e.hasUndo = false;
  e.work.flags &= ~QF_CHANGED;
  ShowName(e);
  CaretToEnd(e.edit);
}

void Merge(Editor &e) {
  char path[MAX_PATH];
  if (!AskQueueFile(e, false, path)) return;
  QueueContext read{};
  if (!QueueFileIO(&read, path, 0)) {
    DWORD start, end;
    Selection(e.edit, &start, &end);
    SendMessageA(e.edit, EM_SETSEL, start, start);
    SendMessageA(e.edit, EM_REPLACESEL, TRUE, (LPARAM)QueueLinesToEditText(&read).c_str());
    Changed(e);
  }
  FreeQueueLines(&read);
}

// Writes the text (or only its selection) to path: true when written.
bool Write(Editor &e, const char *path, bool selectionOnly) {
  std::string text = EditText(e.edit);
  if (selectionOnly) {
    DWORD start, end;
    Selection(e.edit, &start, &end);
    text = text.substr(std::min<size_t>(start, text.size()), end - start);
  }
  QueueContext part{};
  QueueContext *q = selectionOnly ? &part : &e.work;
  bool written = TakeText(q, text) && QueueFileIO(q, path, 1) == 0;
  FreeQueueLines(&part);
  // A file of part of the text is not the queue's file: the name stays.
  if (written && !selectionOnly) {
    CopyText(e.work.name, sizeof e.work.name, path);
    e.work.flags &= ~QF_CHANGED;
    ShowName(e);
  }
  return written;
}

void SaveAs(Editor &e, bool selectionOnly) {
  char path[MAX_PATH];
  if (AskQueueFile(e, true, path)) Write(e, path, selectionOnly);
}

// The path chosen in an image file dialog put in at the caret, directly:
// the system clipboard holds what the user copied and keeps it.
void InsertFileName(Editor &e) {
  std::vector<FileFormatRecord> offered;
  {
    Locked<CritSec> options(g_optionsLock);
    offered.assign(g_formatRegistry, g_formatRegistry + FORMAT_RECORDS);
  }
  int count = g_formatCount;
  const uint32_t readable = FF_LIBRARY | FF_PLUGIN | FF_OWNDRIVER | FF_PHOTOCD | FF_METAFILE;
  char *filter = BuildFormatFilter(offered.data(), &count, nullptr, FF_NOOPEN, readable);
  char path[MAX_PATH] = "";
  int index = filter ? count + 1 : 1;  // "All Images"
  const int chosen = FileDialog(e.dlg, path, g_QueueBrowsePath, nullptr, FDLG_OPEN, GetResString(IDS_INSERTFILENAME),
                                filter ? filter : kAllFiles, &index);
  MemFree(filter);
  if (chosen == 1) SendMessageA(e.edit, EM_REPLACESEL, TRUE, (LPARAM)path);
}

void Paste(Editor &e) {
  if (!OpenClipboard(e.dlg)) {
    ErrorBox(e.dlg, kCaption, MB_OK | MB_ICONEXCLAMATION, "%s", GetResString(IDS_ERR_CLIPBOARDBUSY));
    return;
  }
  CloseClipboard();
  SendMessageA(e.edit, WM_PASTE, 0, 0);
}

void Undo(Editor &e) {
  if (SendMessageA(e.edit, EM_CANUNDO, 0, 0)) {
    SendMessageA(e.edit, WM_UNDO, 0, 0);
    return;
  }
  if (!e.hasUndo) return;
  // The saved text and the present one change places: Undo again redoes.
  std::string now = EditText(e.edit);
  DWORD start, end;
  Selection(e.edit, &start, &end);
  SetText(e, e.undoText);
  Select(e.edit, e.undoStart, e.undoEnd);
  e.undoText = std::move(now);
  e.undoStart = start, e.undoEnd = end;
  Changed(e);
}

void InsertCommand(Editor &e) {
  RememberSelection(e);
  const QueueCommand *row = RowAt(s_selectedRow);
  if (!row) return;
  // The line shows the values the user's next command would use.
  QueueContext &q = e.work;
  OptionBlock *keep = q.options;
  q.options = Options();
  q.command = row;
  if (row->hook) row->hook(e.window, &q, QH_INSERT);
  std::string line;
  if (FormatQueueLine(e.window, &q) == 0) {
    line = q.lineBuffer;
  } else {
    char name[128];
    line = QueueCommandName(row, g_queueHost.useOldNames, name, sizeof name);
  }
  q.options = keep;
  SaveUndo(e);
  DWORD start, end;
  Selection(e.edit, &start, &end);
  if (start == end) {
    const std::string text = EditText(e.edit);
    const size_t at = QueueEditLineStart(text.data(), text.size(), start);
    SendMessageA(e.edit, EM_SETSEL, at, at);
  }
  line += "\r\n";
  SendMessageA(e.edit, EM_REPLACESEL, FALSE, (LPARAM)line.c_str());
  SendMessageA(e.edit, EM_EMPTYUNDOBUFFER, 0, 0);
  Changed(e);
}

// The Esc that stopped a test leaves its key press waiting: the dialog
// would take it for Cancel.
void DropEscape() {
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && m.wParam == VK_ESCAPE)
    PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
}

void Test(Editor &e) {
  if (!TakeText(&e.work, EditText(e.edit)) || !e.work.lineCount) return;
  e.testing = true;
  QueueContext &q = e.work;
  // A test leaves the queue as it was: recording, switches and options (the
  // play's option snapshot is gone with it).
  OptionBlock *keepOptions = q.options;
  HWND__ *keepTarget = q.target;
  const uint32_t keepFlags = q.flags;
  q.flags |= QF_TESTMODE;
  QueuePlay(e.window, &q);
  q.flags = keepFlags;
  q.options = keepOptions;
  q.target = keepTarget;
  DropEscape();
  CaretToEnd(e.edit);
  FreeQueueLines(&q);
  e.testing = false;
}

// ---- Find and Replace

LRESULT CALLBACK FindBoxKeys(int code, WPARAM wp, LPARAM lp) {
  // The modal dialog's loop knows only its own dialog: the box's keys
  // (Tab, Enter) reach it through here.
  if (code == MSGF_DIALOGBOX && s_editor && s_editor->findBox && IsDialogMessageA(s_editor->findBox, (MSG *)lp))
    return 1;
  return CallNextHookEx(nullptr, code, wp, lp);
}

void OpenFind(Editor &e, bool replace) {
  if (e.findBox) return;
  const DWORD keep = e.find.Flags & FR_MATCHCASE;
  e.find = FINDREPLACEA{};
  e.find.lStructSize = sizeof e.find;
  e.find.hwndOwner = e.dlg;
  e.find.Flags = FR_DOWN | FR_HIDEWHOLEWORD | FR_HIDEUPDOWN | keep;
  e.find.lpstrFindWhat = e.findWhat;
  e.find.wFindWhatLen = sizeof e.findWhat;
  e.find.lpstrReplaceWith = e.replaceWith;
  e.find.wReplaceWithLen = sizeof e.replaceWith;
  e.replaceBox = replace;
  e.findBox = replace ? ReplaceTextA(&e.find) : FindTextA(&e.find);
  if (!e.findBox) {
    ReportCommDlgError(CommDlgExtendedError(), e.dlg);
    return;
  }
  if (!e.findKeys) e.findKeys = SetWindowsHookExA(WH_MSGFILTER, FindBoxKeys, nullptr, GetCurrentThreadId());
}

void CloseFind(Editor &e) {
  if (e.findKeys) UnhookWindowsHookEx(e.findKeys);
  e.findKeys = nullptr;
  if (e.findBox) DestroyWindow(e.findBox);
  e.findBox = nullptr;
}

const char *SearchCaption(const Editor &e) { return e.findBox && e.replaceBox ? "Replace" : "Find"; }

void NotFound(Editor &e) {
  ErrorBox(e.findBox ? e.findBox : e.dlg, SearchCaption(e), MB_OK | MB_ICONEXCLAMATION, "%s",
           GetResString(IDS_TEXTNOTFOUND));
}

bool MatchCase(const Editor &e) { return (e.find.Flags & FR_MATCHCASE) != 0; }

// From the caret (the end of the selection) to the end: true when found and
// selected.
bool FindNext(Editor &e) {
  const std::string text = EditText(e.edit);
  DWORD start, end;
  Selection(e.edit, &start, &end);
  const size_t at = FindQueueEditText(text.data(), text.size(), end, e.findWhat, MatchCase(e));
  if (at == QEDIT_NOTFOUND) {
    NotFound(e);
    return false;
  }
  Select(e.edit, at, at + strlen(e.findWhat));
  return true;
}

// The found text, still selected, replaced; then the next one is found.
void ReplaceOne(Editor &e) {
  const std::string text = EditText(e.edit);
  DWORD start, end;
  Selection(e.edit, &start, &end);
  const size_t n = strlen(e.findWhat);
  if (n && end - start == n && FindQueueEditText(text.data(), start + n, start, e.findWhat, MatchCase(e)) == start) {
    SaveUndo(e);
    SendMessageA(e.edit, EM_REPLACESEL, FALSE, (LPARAM)e.replaceWith);
    SendMessageA(e.edit, EM_EMPTYUNDOBUFFER, 0, 0);
    Changed(e);
  }
  FindNext(e);
}

void ReplaceAll(Editor &e) {
  std::string text = EditText(e.edit);
  DWORD start, end;
  Selection(e.edit, &start, &end);
  size_t last = 0;
  // From the selection's start: the match a Find left selected is replaced too.
  const std::string before = text;
  if (!ReplaceAllQueueEditText(text, start, e.findWhat, e.replaceWith, MatchCase(e), &last)) {
    NotFound(e);
    return;
  }
  e.undoText = before;
  e.undoStart = start, e.undoEnd = end;
  e.hasUndo = true;
  SetText(e, text);
  Select(e.edit, last, last);
  Changed(e);
}

void FindMessage(Editor &e, const FINDREPLACEA *f) {
  if (f->Flags & FR_DIALOGTERM) {
    e.findBox = nullptr;
    CloseFind(e);
    return;
  }
  if (f->Flags & FR_REPLACEALL)
    ReplaceAll(e);
  else if (f->Flags & FR_REPLACE)
    ReplaceOne(e);
  else if (f->Flags & FR_FINDNEXT)
    FindNext(e);
}

// ---- The menu

void UpdateMenu(Editor &e) {
  HMENU menu = GetMenu(e.dlg);
  if (!menu) return;
  DWORD start, end;
  Selection(e.edit, &start, &end);
  const bool text = GetWindowTextLengthA(e.edit) > 0, selection = start != end;
  const bool undo = SendMessageA(e.edit, EM_CANUNDO, 0, 0) || e.hasUndo;
  const bool searching = e.findBox != nullptr;
  const QueueCommand *row = RowAt(s_selectedRow);
  char name[128] = "", item[200];
  if (row) QueueCommandName(row, g_QueueUseOldCmdNames, name, sizeof name);
  FormatText(item, sizeof item, "&Get Help For: %s \tF1", name);
  ModifyMenuA(menu, CMD_HelpFind, MF_BYCOMMAND | MF_STRING, CMD_HelpFind, row ? item : "&Get Help For: ");
  ModifyMenuA(menu, IDM_QEDIT_HELP, MF_BYCOMMAND | MF_STRING, IDM_QEDIT_HELP, row ? "&Queue Help" : "&Queue Help\tF1");
  ModifyMenuA(menu, CMD_EditQueueRecord, MF_BYCOMMAND | MF_STRING, CMD_EditQueueRecord,
              GetResString((e.work.flags & QF_RECORDING) ? IDS_QUEUE_RECORDOFF : IDS_QUEUE_RECORDON));
  const struct {
    UINT id;
    bool on;
  } states[] = {
      {IDM_QEDIT_MERGE, text},
      {IDM_QEDIT_SAVE, text},
      {IDM_QEDIT_SAVEAS, text},
      {IDM_QEDIT_TEST, text && !e.testing},
      {IDM_QEDIT_SAVESELECTED, selection},
      {IDM_QEDIT_CUT, selection},
      {IDM_QEDIT_COPY, selection},
      {IDM_QEDIT_DELETE, selection},
      {IDM_QEDIT_DESELECTALL, selection},
      {IDM_QEDIT_UNDO, undo},
      {IDM_QEDIT_PASTE, IsClipboardFormatAvailable(CF_TEXT) != 0},
      {IDM_QEDIT_FIND, !searching},
      {IDM_QEDIT_FINDNEXT, !searching},
      {IDM_QEDIT_REPLACE, !searching},
      {CMD_HelpFind, row != nullptr},
  };
  for (const auto &s : states) EnableMenuItem(menu, s.id, MF_BYCOMMAND | (s.on ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, IDM_QEDIT_OLDNAMES, MF_BYCOMMAND | (g_QueueUseOldCmdNames ? MF_CHECKED : MF_UNCHECKED));
}

// ---- The dialog

void Close(Editor &e, int result) {
  TakeText(&e.work, EditText(e.edit));
  if (!IsZoomed(e.dlg)) {
    RECT r;
    GetWindowRect(e.dlg, &r);
    g_QueueEditDlgRect[0] = r.left, g_QueueEditDlgRect[1] = r.top;
    g_QueueEditDlgRect[2] = r.right, g_QueueEditDlgRect[3] = r.bottom;
  }
  CloseFind(e);
  EndDialog(e.dlg, result);
}

void Command(Editor &e, int id, int code) {
  // While a test plays (its message boxes are up) the dialog waits for it.
  if (e.testing && id != IDC_QEDIT_TEXT && id != IDC_QEDIT_COMMANDS) return;
  switch (id) {
    case IDC_QEDIT_COMMANDS:
      if (code == LBN_DBLCLK)
        InsertCommand(e);
      else if (code == LBN_SELCHANGE)
        RememberSelection(e);
      return;
    case IDC_QEDIT_TEXT:
      if (code == EN_CHANGE && !e.filling) Changed(e);
      if (code == EN_ERRSPACE || code == EN_MAXTEXT) ReportError(ZE_NOMEM, "Queue List Edit Control");
      return;
    case IDOK:
    case IDCANCEL:
    case IDC_QEDIT_CLOSE: Close(e, id == IDCANCEL ? IDCANCEL : IDOK); return;
    case IDM_QEDIT_NEW: New(e); return;
    case IDM_QEDIT_OPEN: Open(e); return;
    case IDM_QEDIT_MERGE: Merge(e); return;
    case IDM_QEDIT_SAVE:
      if (e.work.name[0])
        Write(e, e.work.name, false);
      else
        SaveAs(e, false);
      return;
    case IDM_QEDIT_SAVEAS: SaveAs(e, false); return;
    case IDM_QEDIT_SAVESELECTED: SaveAs(e, true); return;
    case IDM_QEDIT_UNDO: Undo(e); return;
    case IDM_QEDIT_CUT: SendMessageA(e.edit, WM_CUT, 0, 0); return;
    case IDM_QEDIT_COPY: SendMessageA(e.edit, WM_COPY, 0, 0); return;
    case IDM_QEDIT_PASTE: Paste(e); return;
    case IDM_QEDIT_DELETE: SendMessageA(e.edit, WM_CLEAR, 0, 0); return;
    case IDM_QEDIT_INSERT: InsertFileName(e); return;
    case IDM_QEDIT_SELECTALL: SendMessageA(e.edit, EM_SETSEL, 0, -1); return;
    case IDM_QEDIT_DESELECTALL: SendMessageA(e.edit, EM_SETSEL, (WPARAM)-1, 0); return;
    case IDM_QEDIT_TEST: Test(e); return;
    case IDM_QEDIT_FIND: OpenFind(e, false); return;
    case IDM_QEDIT_FINDNEXT:
      if (e.findWhat[0])
        FindNext(e);
      else
        OpenFind(e, false);
      return;
    case IDM_QEDIT_REPLACE: OpenFind(e, true); return;
    case IDM_QEDIT_OLDNAMES:
      g_QueueUseOldCmdNames = !g_QueueUseOldCmdNames;
      g_queueHost.useOldNames = g_QueueUseOldCmdNames;
      FillList(e);
      return;
    case IDM_QEDIT_HELP: ShowHelpContext(IDD_QUEUEEDIT); return;
    case CMD_EditQueueRecord: QueueRecord(e.window, &e.work, nullptr, 0, 4); return;
    case CMD_HelpContents:
    case CMD_HelpSearch:
    case CMD_HelpOnHelp:
    case CMD_HelpFind:
    case CMD_HelpWhatsNew:
      if (g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)id, 0);
      return;
  }
}

// Ctrl+Z is the dialog's Undo, which also takes back what the edit
// control's own undo cannot: an inserted command, a replacement.
LRESULT CALLBACK EditProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CHAR && wp == 0x1A) {
    SendMessageA(GetParent(w), WM_COMMAND, IDM_QEDIT_UNDO, 0);
    return 0;
  }
  return CallWindowProcA(s_editProc, w, m, wp, lp);
}

void Start(Editor &e, HWND dlg) {
  e.dlg = dlg;
  s_dialog = dlg;
  s_editor = &e;
  e.list = GetDlgItem(dlg, IDC_QEDIT_COMMANDS);
  e.edit = GetDlgItem(dlg, IDC_QEDIT_TEXT);
  if (HMENU system = GetSystemMenu(dlg, FALSE)) {
    DeleteMenu(system, SC_TASKLIST, MF_BYCOMMAND);
    DeleteMenu(system, SC_MINIMIZE, MF_BYCOMMAND);
    const UINT at7 = GetMenuState(system, 7, MF_BYPOSITION);
    if (at7 != (UINT)-1 && (at7 & MF_SEPARATOR)) DeleteMenu(system, 7, MF_BYPOSITION);
  }
  s_editProc = (WNDPROC)SetWindowLongPtrA(e.edit, GWLP_WNDPROC, (LONG_PTR)EditProc);
  SetWindowTextA(e.edit, "");
  SendMessageA(e.edit, EM_LIMITTEXT, 0, 0);  // the system's largest, not 32K
  FillList(e);
  const uint32_t changed = e.work.flags & QF_CHANGED;
  SetText(e, QueueLinesToEditText(&e.work));
  e.work.flags = (e.work.flags & ~QF_CHANGED) | changed;
  CaretToEnd(e.edit);
  ShowName(e);
  e.findMessage = RegisterWindowMessageA(FINDMSGSTRINGA);
  RECT place = {g_QueueEditDlgRect[0], g_QueueEditDlgRect[1], g_QueueEditDlgRect[2], g_QueueEditDlgRect[3]};
  if (place.right > place.left && place.bottom > place.top)
    PlaceWindow(dlg, &place);
  else
    CentreOnFrame(dlg);
  Layout(e);
}

INT_PTR CALLBACK QueueEditProc(HWND dlg, UINT m, WPARAM wp, LPARAM lp) {
  Editor *e = (Editor *)GetWindowLongPtrA(dlg, DWLP_USER);
  if (m == WM_INITDIALOG) {
    e = (Editor *)lp;
    SetWindowLongPtrA(dlg, DWLP_USER, lp);
    Start(*e, dlg);
    SetFocus(e->edit);
    return FALSE;
  }
  if (!e) return FALSE;
  if (e->findMessage && m == e->findMessage) {
    FindMessage(*e, (const FINDREPLACEA *)lp);
    return TRUE;
  }
  switch (m) {
    case WM_COMMAND: Command(*e, LOWORD(wp), HIWORD(wp)); return TRUE;
    case WM_INITMENUPOPUP: UpdateMenu(*e); return TRUE;
    case WM_SIZE: Layout(*e); return TRUE;
    case WM_GETMINMAXINFO: {
      RECT least = {0, 0, 200, 120};
      MapDialogRect(dlg, &least);
      ((MINMAXINFO *)lp)->ptMinTrackSize = POINT{least.right, least.bottom};
      return TRUE;
    }
    case WM_DESTROY:
      CloseFind(*e);
      SetWindowLongPtrA(e->edit, GWLP_WNDPROC, (LONG_PTR)s_editProc);
      s_dialog = nullptr;
      s_editor = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int QueueEditDialog(HWND window, QueueContext *queue) {
  if (!queue) return 0;
  InitQueueLanguage();
  Locked<CritSec> lock(g_dialogLock);
  Editor *e = new (std::nothrow) Editor();
  if (!e) {
    ReportError(ZE_NOMEM, "Queue Copy");
    return 0;
  }
  memcpy(&e->work, queue, sizeof *queue);
  e->work.lines = nullptr;
  e->work.lineCount = e->work.lineCapacity = 0;
  for (int i = 0; i < queue->lineCount; i++)
    if (AddQueueLine(&e->work, queue->lines[i], i, strlen(queue->lines[i]))) {
      FreeQueueLines(&e->work);
      delete e;
      ReportError(ZE_NOMEM, "Queue Copy");
      return 0;
    }
  e->window = window;
  const INT_PTR result = RunDialogParam(g_instance, IDD_QUEUEEDIT, window, QueueEditProc, (LPARAM)e);
  // What was edited is the queue, however the dialog ended.
  FreeQueueLines(queue);
  memcpy(queue, &e->work, sizeof *queue);
  delete e;
  return (int)result;
}

void QueueEditShowLine(QueueContext *queue) {
  Editor *e = s_editor;
  // Only the dialog's own test shows its lines there.
  if (!s_dialog || !e || queue != &e->work) return;
  const std::string text = EditText(e->edit);
  size_t start, end;
  if (!QueueEditLineSpan(text.data(), text.size(), queue->currentLine, &start, &end)) return;
  Select(e->edit, start, end);
  UpdateWindow(e->edit);
  // Esc is looked for first among the key releases: a release still waiting
  // from the keys that chose Test would hide it for the whole run.
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE) && m.wParam != VK_ESCAPE)
    PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE);
}
