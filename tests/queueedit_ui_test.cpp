// The Queue Edit dialog as a user drives it in the real program: commands
// double-clicked into the text and taken back with Undo, typed lines saved
// as a .QUE that the program then plays, Test playing inline (a misspelt
// command shown on its line, nothing dispatched; an endless loop ended with
// Esc), Find and Replace, Insert File Name beside the user's clipboard, New
// and Open asking, Merge, Save Selected As, the layout when the dialog is
// sized and its place at the next opening. The menu's greying is read with
// GetMenuState from the dialog run in this process.
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/program.h"
#include "tests/support/testthread.h"
#include "tests/support/winclip.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using program::Running;

std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Editor {
  HWND dlg = nullptr, list = nullptr, edit = nullptr;
};

Editor Controls(HWND dlg) {
  return {dlg, dlg ? GetDlgItem(dlg, IDC_QEDIT_COMMANDS) : nullptr, dlg ? GetDlgItem(dlg, IDC_QEDIT_TEXT) : nullptr};
}

// Ctrl+Q on the frame, as a user opens the dialog.
Editor OpenByKeys(const Running &r) {
  if (!ui::Foreground(r.frame) || !ui::SendKey('Q', ui::kCtrl)) return {};
  HWND dlg = ui::WaitTop({.title = "Queue Edit", .pid = r.app.pid, .visible = true});
  // Come up whole, the rest of the keys that opened it read: keys typed
  // before land wherever the dialog's focus goes meanwhile.
  return Controls(dlg && ui::InputRead(dlg) ? dlg : nullptr);
}

std::pair<DWORD, DWORD> Sel(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  return {start, end};
}

// A click into the queue's text, which takes the keys from then on.
bool FocusText(const Editor &e) {
  RECT c = ui::ClientRect(e.edit);
  if (!ui::Foreground(e.dlg) || !ui::Click(e.edit, c.right / 2, c.bottom - 8)) return false;
  // The text has the focus from the start: the click read is what tells
  // that the keys now go where it put the caret.
  return ui::WaitUntil([&] { return ui::FocusOf(e.edit) == e.edit; }) && ui::InputRead(e.edit);
}

// Text typed into the queue's text as a user types it; what the text holds
// when it did not come.
::testing::AssertionResult Type(const Editor &e, const std::string &text) {
  if (!FocusText(e)) return ::testing::AssertionFailure() << "the text never took the focus";
  // Enter makes a carriage return and a line feed.
  std::string shown;
  for (char c : text) shown += c == '\r' ? std::string("\r\n") : std::string(1, c);
  const auto typed = [&] {
    const std::string now = ui::Text(e.edit);
    return now.size() >= shown.size() && now.compare(now.size() - shown.size(), shown.size(), shown) == 0;
  };
  if (ui::SendText(text) && ui::WaitUntil(typed)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the text holds \"" << ui::Text(e.edit) << "\"";
}

// Ctrl+Home or Ctrl+End in the text.
// Waits until the key is read: a sent message (Settle) is answered before it.
bool CaretTo(const Editor &e, UINT key) { return FocusText(e) && ui::SendKey(key, ui::kCtrl) && ui::InputRead(e.edit); }

// The list's entry of that name clicked (or double-clicked) with the mouse.
bool ClickCommand(const Editor &e, const std::string &name, bool twice) {
  const std::vector<std::string> items = ui::ListItems(e.list);
  const auto at = std::find(items.begin(), items.end(), name);
  if (at == items.end()) return false;
  const int index = (int)(at - items.begin());
  SendMessageA(e.list, LB_SETTOPINDEX, (WPARAM)index, 0);
  const int top = (int)SendMessageA(e.list, LB_GETTOPINDEX, 0, 0);
  const int height = (int)SendMessageA(e.list, LB_GETITEMHEIGHT, 0, 0);
  const int y = (index - top) * height + height / 2;
  return ui::Foreground(e.dlg) && (twice ? ui::DoubleClick(e.list, 20, y) : ui::Click(e.list, 20, y));
}
bool DoubleClickCommand(const Editor &e, const std::string &name) { return ClickCommand(e, name, true); }

// One message box of the program's answered with button: its caption and text.
ui::MessageBoxInfo Answer(DWORD pid, HWND owner = nullptr, int button = IDOK) {
  HWND box = ui::WaitDialog(pid, owner);
  ui::MessageBoxInfo info;
  if (!box) return info;
  info = ui::ReadMessageBox(box);
  ui::PressButton(box, button);
  ui::WaitGone(box);
  return info;
}

// A box of the program's other than the Queue Edit dialog.
HWND BoxBesides(DWORD pid, HWND dlg) {
  for (HWND w : ui::TopWindows({.cls = "#32770", .pid = pid, .visible = true}))
    if (w != dlg) return w;
  return nullptr;
}

bool ClickButton(HWND button) {
  const RECT c = ui::ClientRect(button);
  return button && ui::Foreground(button) && ui::Click(button, c.right / 2, c.bottom / 2);
}

std::string FirstStart(const char *name) {
  const std::string dir = program::FirstStartWithTiff(name, 24, 16);
  if (!dir.empty()) CreateDirectoryA(ui::JoinPath(dir, "QUEUES").c_str(), nullptr);
  return dir;
}

// ---- Inserting, undo, typed lines saved and played

TEST(QueueEditUi, InsertedCommandsCarryTheirSwitchesAndUndoTakesThemBack) {
  const std::string dir = FirstStart("qedit_insert");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  EXPECT_EQ(ui::Text(GetDlgItem(e.dlg, IDC_QEDIT_NAME)), "(untitled)");
  // Every command of the table and the bracket keywords are listed.
  const std::vector<std::string> items = ui::ListItems(e.list);
  for (const char *name : {"[ERROR]", "[SUSPEND]", "[LOOP]", "[LOOPEND]"})
    EXPECT_NE(std::find(items.begin(), items.end(), name), items.end()) << name;

  ASSERT_TRUE(DoubleClickCommand(e, "[ERROR]"));
  ASSERT_TRUE(ui::WaitUntil([&] { return !ui::Text(e.edit).empty(); }));
  const std::string error = ui::Text(e.edit);
  EXPECT_EQ(error.rfind("[ERROR]", 0), 0u) << error;
  for (const char *on : {"PROCESS=YES", "COMMAND=YES", "SYNTAX=YES", "RANGE=YES"})
    EXPECT_NE(error.find(on), std::string::npos) << on << " in " << error;
  EXPECT_EQ(error.substr(error.size() - 2), "\r\n");

  // The caret at the end of the line: the next command goes in before it.
  ASSERT_TRUE(CaretTo(e, VK_HOME));
  ASSERT_TRUE(ui::SendKey(VK_END) && ui::InputRead(e.edit));
  ASSERT_EQ(Sel(e.edit).first, (DWORD)error.size() - 2);
  ASSERT_TRUE(DoubleClickCommand(e, "[SUSPEND]"));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit).size() > error.size(); }));
  const std::string both = ui::Text(e.edit);
  ASSERT_EQ(both.substr(both.size() - error.size()), error) << both;
  const std::string suspend = both.substr(0, both.size() - error.size());
  EXPECT_EQ(suspend.rfind("[SUSPEND]", 0), 0u) << suspend;
  for (const char *on : {"MSGBOX=YES", "UPDATE=YES"})
    EXPECT_NE(suspend.find(on), std::string::npos) << on << " in " << suspend;

  // Ctrl+Z takes the insertion back though the edit control's own undo
  // was emptied; Edit > Undo again puts it back.
  ASSERT_TRUE(FocusText(e) && ui::SendKey('Z', ui::kCtrl));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == error; })) << ui::Text(e.edit);
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'E', 'U'));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == both; })) << ui::Text(e.edit);

  // Esc ends the dialog as Close does: the text is the queue's, shown at
  // the next opening.
  ASSERT_TRUE(FocusText(e) && ui::SendKey(VK_ESCAPE));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  EXPECT_EQ(ui::Text(e.edit), both);
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  EXPECT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
}

// Typed lines with blank ones between them: Save As writes them without the
// blank lines, each ended by CR LF; the program plays the file named on its
// command line, and Play plays the queue the dialog left.
TEST(QueueEditUi, TypedLinesAreSavedWithoutBlankLinesAndPlay) {
  const std::string dir = FirstStart("qedit_save");
  ASSERT_FALSE(dir.empty());
  {
    // A picture of many colours, kept in true colour.
    std::ofstream f(ui::JoinPath(dir, "pic.ppm"), std::ios::binary | std::ios::trunc);
    f << "P6\n24 16\n255\n";
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 24; x++) f << (char)(x * 10) << (char)(y * 15) << (char)((x * 7 + y * 13) & 255);
  }
  ASSERT_TRUE(hostcmd::Run("pnmtotiff -truecolor '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                           ui::JoinPath(dir, "pic.tif")));
  const std::string pic = ui::JoinPath(dir, "pic.tif"), out = ui::JoinPath(dir, "out.bmp");
  const std::string lines[] = {"FILE:OPEN FILENAME=\"" + pic + "\"", "FILE:SAVE-AS FILENAME=\"" + out + "\"",
                               "FILE:CLOSE"};
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  ASSERT_TRUE(Type(e, lines[0] + "\r\r" + lines[1] + "\r\r\r" + lines[2] + "\r"));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'A'));
  const std::string que = ui::JoinPath(ui::JoinPath(dir, "QUEUES"), "saved.que");
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Save Queue File", que));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(que); }));
  EXPECT_EQ(ReadAll(que), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
  EXPECT_TRUE(ui::WaitUntil([&] {
    const std::string name = ui::Text(GetDlgItem(e.dlg, IDC_QEDIT_NAME));
    return name.size() >= 9 && !lstrcmpiA(name.c_str() + name.size() - 9, "saved.que");
  })) << ui::Text(GetDlgItem(e.dlg, IDC_QEDIT_NAME));
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));

  // Play is offered now that the queue has lines, and plays them.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueuePlay));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(out); }, 4 * ui::kWait));
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  program::Exit(r);
  const std::string theirs = ui::JoinPath(dir, "pic.ppm"), ours = ui::JoinPath(dir, "out.ppm");
  ASSERT_TRUE(hostcmd::Run("bmptopnm '" + hostcmd::HostPath(out) + "'", ours));
  EXPECT_EQ(ReadAll(ours), ReadAll(theirs));

  // The saved file by its bare name on the command line.
  DeleteFileA(out.c_str());
  Running again = program::StartIn(dir, "saved.que");
  ASSERT_TRUE(again.frame);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(out); }, 4 * ui::kWait));
  ASSERT_TRUE(program::WaitQueueEnd(again.frame));
  program::Exit(again);
  ASSERT_TRUE(hostcmd::Run("bmptopnm '" + hostcmd::HostPath(out) + "'", ours));
  EXPECT_EQ(ReadAll(ours), ReadAll(theirs));
}

// ---- Test

TEST(QueueEditUi, TestShowsAMisspeltCommandOnItsLineAndChangesNoPixel) {
  const std::string dir = FirstStart("qedit_test");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartOnFile(dir, "pic.tif");
  ASSERT_TRUE(r.pane);
  // The picture as loaded and painted whole: on a loaded machine the load
  // can pause longer than a settled capture waits.
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::InputRead(r.pane));
  const ui::Picture before = ui::SettledCapture(r.pane);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  // Played, the first two lines would clear the picture.
  const std::string text = "EDIT:SELECT-ALL\r\nEDIT:CLEAR\r\n\r\nEDIT:CLAER\r\n[REM] after\r\n";
  ASSERT_TRUE(Type(e, "EDIT:SELECT-ALL\rEDIT:CLEAR\r\rEDIT:CLAER\r[REM] after\r"));
  ASSERT_EQ(ui::Text(e.edit), text);
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'P', 'S'));
  HWND box = nullptr;
  ASSERT_TRUE(ui::WaitUntil([&] { return (box = BoxBesides(r.app.pid, e.dlg)) != nullptr; }));
  const ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  EXPECT_EQ(info.text.rfind("Unknown Command in Queue:", 0), 0u) << info.text;
  EXPECT_NE(info.text.find("EDIT:CLAER"), std::string::npos) << info.text;
  // The line being parsed is selected, counted past the blank line.
  const DWORD at = (DWORD)text.find("EDIT:CLAER");
  EXPECT_EQ(Sel(e.edit), std::make_pair(at, at + 10));
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  // The misspelt command stops the test: no second box; the caret at the end.
  EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::make_pair((DWORD)text.size(), (DWORD)text.size()); }));
  EXPECT_FALSE(BoxBesides(r.app.pid, e.dlg));
  EXPECT_EQ(ui::Text(e.edit), text);
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  // What the dialog covered painted again first.
  ASSERT_TRUE(ui::InputRead(r.pane));
  const ui::Picture after = ui::SettledCapture(r.pane);
  EXPECT_TRUE(after.bgr == before.bgr) << "the picture changed under a test";
  program::Exit(r);
}

// A [LOOP] without TIMES= goes round until Esc, which ends the test and
// leaves the dialog up.
TEST(QueueEditUi, AnEndlessLoopUnderTestEndsOnEsc) {
  const std::string dir = FirstStart("qedit_loop");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  const std::string text = "[LOOP]\r\n[REM] round\r\n[LOOPEND]\r\n";
  ASSERT_TRUE(Type(e, "[LOOP]\r[REM] round\r[LOOPEND]\r"));
  ASSERT_EQ(ui::Text(e.edit), text);
  ASSERT_TRUE(ui::Foreground(e.dlg) && ui::SendKey('P', ui::kAlt));
  ASSERT_TRUE(ui::WaitTop({.cls = "#32768", .pid = r.app.pid, .visible = true}));
  ASSERT_TRUE(ui::SendKey('S'));
  // Going round: the lines inside the loop are selected in turn.
  const DWORD rem = (DWORD)text.find("[REM]"), end = (DWORD)text.find("[LOOPEND]");
  EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::make_pair(end, end + 9); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::make_pair(rem, rem + 11); }));
  ASSERT_TRUE(ui::SendKey(VK_ESCAPE));
  EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::make_pair((DWORD)text.size(), (DWORD)text.size()); }));
  EXPECT_TRUE(ui::Settle(e.dlg));
  EXPECT_TRUE(ui::IsShown(e.dlg)) << "the Esc that ended the test closed the dialog";
  EXPECT_FALSE(BoxBesides(r.app.pid, e.dlg));
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
}

// ---- Find and Replace

HWND SearchBox(const Running &r, const char *title) {
  return ui::WaitTop({.cls = "#32770", .title = title, .pid = r.app.pid, .visible = true});
}

TEST(QueueEditUi, FindFindNextAndReplaceAllWithUndo) {
  const std::string dir = FirstStart("qedit_find");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  const std::string text = "EDIT:UNDO\r\nedit:undo\r\n";
  ASSERT_TRUE(Type(e, "EDIT:UNDO\redit:undo\r"));
  ASSERT_EQ(ui::Text(e.edit), text);
  ASSERT_TRUE(CaretTo(e, VK_HOME));

  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'S', 'F'));
  HWND find = SearchBox(r, "Find");
  ASSERT_TRUE(find);
  ASSERT_TRUE(ui::TypeInto(GetDlgItem(find, 0x480), "Undo"));
  for (const auto &want : {std::make_pair(5u, 9u), std::make_pair(16u, 20u)}) {
    ASSERT_TRUE(ClickButton(GetDlgItem(find, IDOK)));
    EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::pair<DWORD, DWORD>(want.first, want.second); }))
        << Sel(e.edit).first << "," << Sel(e.edit).second;
  }
  // Nothing after the caret: the search does not go round.
  ASSERT_TRUE(ClickButton(GetDlgItem(find, IDOK)));
  ui::MessageBoxInfo none = Answer(r.app.pid, find);
  EXPECT_EQ(none.caption, "Find");
  EXPECT_EQ(none.text, "Text Not Found.");
  ASSERT_TRUE(ClickButton(GetDlgItem(find, IDCANCEL)));
  ASSERT_TRUE(ui::WaitGone(find));

  // Find Next from the start repeats the search without the box.
  ASSERT_TRUE(CaretTo(e, VK_HOME));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'S', 'N'));
  EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::pair<DWORD, DWORD>(5, 9); }));

  ASSERT_TRUE(CaretTo(e, VK_HOME));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'S', 'R'));
  HWND replace = SearchBox(r, "Replace");
  ASSERT_TRUE(replace);
  ASSERT_TRUE(ui::TypeInto(GetDlgItem(replace, 0x480), "undo"));
  ASSERT_TRUE(ui::TypeInto(GetDlgItem(replace, 0x481), "REDO"));
  ASSERT_TRUE(ClickButton(GetDlgItem(replace, 0x401)));  // Replace All
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == "EDIT:REDO\r\nedit:REDO\r\n"; })) << ui::Text(e.edit);
  ASSERT_TRUE(ClickButton(GetDlgItem(replace, 0x401)));
  ui::MessageBoxInfo gone = Answer(r.app.pid, replace);
  EXPECT_EQ(gone.caption, "Replace");
  EXPECT_EQ(gone.text, "Text Not Found.");
  ASSERT_TRUE(ClickButton(GetDlgItem(replace, IDCANCEL)));
  ASSERT_TRUE(ui::WaitGone(replace));
  // The replacement is taken back as one.
  ASSERT_TRUE(FocusText(e) && ui::SendKey('Z', ui::kCtrl));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == text; })) << ui::Text(e.edit);

  // Replace one at a time: the first press finds, the next replaces what
  // was found and finds the next.
  ASSERT_TRUE(CaretTo(e, VK_HOME));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'S', 'R'));
  replace = SearchBox(r, "Replace");
  ASSERT_TRUE(replace);
  EXPECT_EQ(ui::Text(GetDlgItem(replace, 0x480)), "undo");
  ASSERT_TRUE(ClickButton(GetDlgItem(replace, 0x400)));
  EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::pair<DWORD, DWORD>(5, 9); }));
  ASSERT_TRUE(ClickButton(GetDlgItem(replace, 0x400)));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == "EDIT:REDO\r\nedit:undo\r\n"; })) << ui::Text(e.edit);
  EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::pair<DWORD, DWORD>(16, 20); }));
  ASSERT_TRUE(ClickButton(GetDlgItem(replace, IDCANCEL)));
  ASSERT_TRUE(ui::WaitGone(replace));

  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
}

// ---- Insert File Name, the clipboard, New, Open, Merge, Save Selected As

// The path goes into the text; what the user had copied stays on the
// clipboard.
TEST(QueueEditUi, InsertFileNameLeavesTheClipboardAlone) {
  const std::string dir = FirstStart("qedit_insertname");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  ASSERT_TRUE(Type(e, "FILE:OPEN FILENAME=")) << ui::Text(e.edit);
  ASSERT_TRUE(winclip::PutText("the user's own text"));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'E', 'I'));
  const std::string pic = ui::JoinPath(dir, "pic.tif");
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Insert File Name", pic));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == "FILE:OPEN FILENAME=" + pic; })) << ui::Text(e.edit);
  const std::string clip = winclip::Read(CF_TEXT);
  EXPECT_STREQ(clip.c_str(), "the user's own text");
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
  // The next insertion starts in the picture's folder.
  EXPECT_EQ(program::IniValue(dir, "QueueBrowsePath"), "\"" + dir + "\"");
}

// Paste while another program holds the clipboard open says so.
TEST(QueueEditUi, PasteWhileTheClipboardIsHeldSaysSo) {
  const std::string dir = FirstStart("qedit_clipbusy");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  ASSERT_TRUE(winclip::PutText("[REM] pasted"));
  ASSERT_TRUE(OpenClipboard(winclip::Owner()));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'E', 'P'));
  const ui::MessageBoxInfo busy = Answer(r.app.pid, e.dlg);
  CloseClipboard();
  EXPECT_EQ(busy.text, "The System Clipboard is in Use by Another Application\nAnd is Not Available at This Time.");
  EXPECT_EQ(ui::Text(e.edit), "");
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'E', 'P'));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == "[REM] pasted"; })) << ui::Text(e.edit);
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
}

TEST(QueueEditUi, NewAndOpenAskWhenChangedMergeGoesInAtTheCaret) {
  const std::string dir = FirstStart("qedit_files");
  ASSERT_FALSE(dir.empty());
  const std::string queues = ui::JoinPath(dir, "QUEUES");
  const std::string a = ui::JoinPath(queues, "a.que"), b = ui::JoinPath(queues, "b.que");
  std::ofstream(a, std::ios::binary) << "[REM] a1\n\n[REM] a2\n";
  std::ofstream(b, std::ios::binary) << "[REM] b1\r\n";
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  ASSERT_TRUE(Type(e, "[REM] typed\r"));

  // Changed: Open asks first; Cancel keeps the text.
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'O'));
  ui::MessageBoxInfo ask = Answer(r.app.pid, e.dlg, IDCANCEL);
  EXPECT_EQ(ask.text, "Current Queue Has Changed\nLoad Queue to Replace It?");
  EXPECT_EQ(ui::Text(e.edit), "[REM] typed\r\n");
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'O'));
  Answer(r.app.pid, e.dlg, IDOK);
  // The dialog starts in the queue folder: the bare name is enough.
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Open Queue File", "a.que"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == "[REM] a1\r\n\r\n[REM] a2\r\n"; })) << ui::Text(e.edit);
  EXPECT_EQ(ui::Text(GetDlgItem(e.dlg, IDC_QEDIT_NAME)), a);

  // Merge puts b's lines in at the caret (the start of the second line);
  // the name stays.
  const LRESULT second = SendMessageA(e.edit, EM_POSFROMCHAR, 10, 0);
  ASSERT_TRUE(ui::Foreground(e.dlg) && ui::Click(e.edit, (short)LOWORD(second) + 1, (short)HIWORD(second) + 3));
  ASSERT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::pair<DWORD, DWORD>(10, 10); }))
      << Sel(e.edit).first << "," << Sel(e.edit).second;
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'M'));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Open Queue File", b));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == "[REM] a1\r\n[REM] b1\r\n\r\n[REM] a2\r\n"; }))
      << ui::Text(e.edit);
  EXPECT_EQ(ui::Text(GetDlgItem(e.dlg, IDC_QEDIT_NAME)), a);

  // Save writes the queue's own file without asking for a name.
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'S'));
  EXPECT_TRUE(ui::WaitUntil([&] { return ReadAll(a) == "[REM] a1\r\n[REM] b1\r\n[REM] a2\r\n"; })) << ReadAll(a);
  EXPECT_FALSE(BoxBesides(r.app.pid, e.dlg));
  ASSERT_TRUE(Type(e, "[REM] c\r"));

  // Save Selected As writes only the selection: the first line.
  ASSERT_TRUE(CaretTo(e, VK_HOME));
  ASSERT_TRUE(ui::SendKey(VK_END, ui::kShift) && ui::InputRead(e.edit));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'V'));
  const std::string part = ui::JoinPath(queues, "part.que");
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Save Queue File", part));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(part); }));
  EXPECT_EQ(ReadAll(part), "[REM] a1\r\n");
  EXPECT_EQ(ui::Text(GetDlgItem(e.dlg, IDC_QEDIT_NAME)), a);

  // Changed by the typing: New asks; OK empties the text and the name.
  const std::string kept = ui::Text(e.edit);
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'N'));
  ask = Answer(r.app.pid, e.dlg, IDOK);
  EXPECT_EQ(ask.text, "Current Queue Has Changed\nReplace It With a New Queue?");
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit).empty(); }));
  EXPECT_EQ(ui::Text(GetDlgItem(e.dlg, IDC_QEDIT_NAME)), "(untitled)");
  // Undo brings the text back; New empties it again.
  ASSERT_TRUE(FocusText(e) && ui::SendKey('Z', ui::kCtrl));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit) == kept; })) << ui::Text(e.edit);
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'N'));
  Answer(r.app.pid, e.dlg, IDOK);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit).empty(); }));
  // Unchanged now: New asks nothing.
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'F', 'N'));
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, e.dlg, ui::kShortWait));
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
}

// ---- Recording

// The queue's lines after a command recorded into it: the ids of their commands.
std::vector<int> LineCommands(const std::string &text) {
  InitQueueLanguage();
  std::vector<int> ids;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find_first_of(" \r"));
    const QueueCommand *row = name.empty() ? nullptr : LookupQueueCommand(name.c_str());
    ids.push_back(row ? row->id : -1);
  }
  return ids;
}

// Record On in the dialog records the commands after it; a test in between
// leaves it recording; Record Off stops it.
TEST(QueueEditUi, RecordingStartedInTheDialogGoesOnAfterATest) {
  const std::string dir = FirstStart("qedit_record");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'P', 'R'));
  ASSERT_TRUE(Type(e, "[REM] x\r"));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'P', 'S'));
  EXPECT_TRUE(ui::WaitUntil([&] { return Sel(e.edit) == std::pair<DWORD, DWORD>(9, 9); }));
  EXPECT_FALSE(BoxBesides(r.app.pid, e.dlg));
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowStatusbar) && ui::Settle(r.frame));

  e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  const std::string recorded = ui::Text(e.edit);
  EXPECT_EQ(LineCommands(recorded), (std::vector<int>{5, CMD_WindowShowStatusbar})) << recorded;
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'P', 'R'));
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowStatusbar) && ui::Settle(r.frame));
  e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  EXPECT_EQ(ui::Text(e.edit), recorded);
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
}

// ---- Command names and help

// Old names: the list and the inserted lines use the tokens, and the choice
// is kept in the settings.
TEST(QueueEditUi, OldCommandNamesFillTheListAndTheLinesAndAreKept) {
  const std::string dir = FirstStart("qedit_oldnames");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(program::IniValue(dir, "QueueUseOldCmdNames"), "0");
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  const std::vector<std::string> named = ui::ListItems(e.list);
  EXPECT_EQ(std::find(named.begin(), named.end(), "FILE:NEW"), named.end());
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'P', 'U'));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListItems(e.list) != named; }));
  const std::vector<std::string> tokens = ui::ListItems(e.list);
  ASSERT_EQ(tokens.size(), named.size());
  const auto at = std::find(tokens.begin(), tokens.end(), "FILE:NEW");
  ASSERT_NE(at, tokens.end());
  const std::string name = named[at - tokens.begin()];
  EXPECT_NE(name, "FILE:NEW");
  ASSERT_TRUE(DoubleClickCommand(e, "FILE:NEW"));
  ASSERT_TRUE(ui::WaitUntil([&] { return !ui::Text(e.edit).empty(); }));
  EXPECT_EQ(ui::Text(e.edit).rfind("FILE:NEW", 0), 0u) << ui::Text(e.edit);
  // Back to the names: the list and the next line use them again.
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'P', 'U'));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListItems(e.list) == named; }));
  ASSERT_TRUE(CaretTo(e, VK_HOME));
  ASSERT_TRUE(DoubleClickCommand(e, name));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(e.edit).rfind(name, 0) == 0; })) << ui::Text(e.edit);
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'P', 'U'));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListItems(e.list) == tokens; }));
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
  EXPECT_EQ(program::IniValue(dir, "QueueUseOldCmdNames"), "1");
}

// F1 and the Help menu: the dialog's topic, or the chosen command's name
// looked up in the help's index.
TEST(QueueEditUi, HelpIsForTheChosenCommandOrTheDialog) {
  const std::string dir = FirstStart("qedit_help");
  ASSERT_FALSE(dir.empty());
  ui::DebugWindow trace;
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  const auto helpBox = [&] {
    HWND box = nullptr;
    if (!ui::WaitUntil([&] { return (box = BoxBesides(r.app.pid, e.dlg)) != nullptr; })) return std::string();
    const std::string text = ui::ReadMessageBox(box).text;
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    return text;
  };
  ASSERT_TRUE(FocusText(e) && ui::SendKey(VK_F1));
  EXPECT_EQ(helpBox().rfind("Help Cannot Be Shown.", 0), 0u);
  EXPECT_NE(trace.WaitLine("data 31900"), "");
  trace.Clear();
  ASSERT_TRUE(ClickCommand(e, "[ERROR]", false));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListSelection(e.list) >= 0; }));
  ASSERT_TRUE(ui::ChooseMenuByKeys(e.dlg, 'H', 'G'));
  EXPECT_EQ(helpBox().rfind("Help Cannot Be Shown.", 0), 0u);
  EXPECT_NE(trace.WaitLine("key \"[ERROR]\""), "");
  trace.Clear();
  ASSERT_TRUE(ui::Foreground(e.dlg) && ui::SendKey(VK_F1));
  EXPECT_EQ(helpBox().rfind("Help Cannot Be Shown.", 0), 0u);
  EXPECT_NE(trace.WaitLine("key \"[ERROR]\""), "");
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
}

// ---- Layout and place

TEST(QueueEditUi, SizingLaysTheControlsOutAndThePlaceIsKept) {
  const std::string dir = FirstStart("qedit_layout");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  Editor e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  const RECT before = ui::WindowRect(e.dlg), client = ui::ClientRect(e.dlg);
  const POINT corner = ui::ToScreen(e.dlg, client.right, client.bottom);
  // The bottom-right corner of the frame, dragged with the mouse.
  const int fx = before.right - corner.x, fy = before.bottom - corner.y;
  ASSERT_GT(fx, 0);
  ASSERT_TRUE(ui::Foreground(e.dlg));
  ASSERT_TRUE(ui::Drag(e.dlg, {client.right + fx / 2, client.bottom + fy / 2},
                       {client.right + fx / 2 + 150, client.bottom + fy / 2 + 90}, 10));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(e.dlg).right >= before.right + 140; }))
      << ui::WindowRect(e.dlg).right << " from " << before.right;
  ASSERT_TRUE(ui::Settle(e.dlg));
  const RECT now = ui::ClientRect(e.dlg);
  auto in = [&](int id) {
    RECT w = ui::WindowRect(GetDlgItem(e.dlg, id));
    MapWindowPoints(nullptr, e.dlg, (POINT *)&w, 2);
    return w;
  };
  const RECT list = in(IDC_QEDIT_COMMANDS), edit = in(IDC_QEDIT_TEXT), close = in(IDC_QEDIT_CLOSE);
  const RECT name = in(IDC_QEDIT_NAME);
  const int margin = list.left;
  EXPECT_GT(margin, 0);
  // Side by side, the same height, filling the width.
  EXPECT_EQ(list.top, edit.top);
  EXPECT_EQ(list.bottom, edit.bottom);
  EXPECT_EQ(edit.left - list.right, margin);
  EXPECT_EQ(now.right - edit.right, margin);
  // Close at the bottom right, the name beside it, both below the text.
  EXPECT_EQ(now.right - close.right, margin);
  EXPECT_EQ(now.bottom - close.bottom, margin);
  EXPECT_GT(close.top, edit.bottom);
  EXPECT_LT(name.right, close.left);
  EXPECT_GT(name.top, edit.bottom);
  // Each label centred over its control.
  for (auto [label, control] :
       {std::make_pair(IDC_QEDIT_COMMANDSLABEL, list), std::make_pair(IDC_QEDIT_TEXTLABEL, edit)}) {
    const RECT l = in(label);
    EXPECT_LE(std::abs((l.left + l.right) - (control.left + control.right)), 1) << label;
    EXPECT_LT(l.bottom, control.top + 1) << label;
  }
  // Drawn again at the new size: the empty text shows the window colour.
  const ui::Picture shown = ui::SettledCapture(e.dlg);
  ui::SaveBmp(shown, ui::JoinPath(dir, "queueedit.bmp"));
  const RECT t = in(IDC_QEDIT_TEXT);
  EXPECT_EQ(shown.At((t.left + t.right) / 2, (t.top + t.bottom) / 2), GetSysColor(COLOR_WINDOW));

  const RECT sized = ui::WindowRect(e.dlg);
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  // Opened again where it was left, at the size it was given.
  e = OpenByKeys(r);
  ASSERT_TRUE(e.dlg);
  const RECT again = ui::WindowRect(e.dlg);
  EXPECT_EQ(std::vector<LONG>({again.left, again.top, again.right, again.bottom}),
            std::vector<LONG>({sized.left, sized.top, sized.right, sized.bottom}));
  ASSERT_TRUE(ClickButton(GetDlgItem(e.dlg, IDC_QEDIT_CLOSE)));
  ASSERT_TRUE(ui::WaitGone(e.dlg));
  program::Exit(r);
  EXPECT_EQ(program::IniValue(dir, "QueueEditDlgRect"), std::to_string(sized.left) + "," + std::to_string(sized.top) +
                                                            "," + std::to_string(sized.right) + "," +
                                                            std::to_string(sized.bottom));
}

// ---- The menu's greying, read with GetMenuState from the dialog run here

struct InProcess {
  QueueContext queue{};
  TestThread thread;
  HWND dlg = nullptr;
  InProcess() {
    g_instance = GetModuleHandleA(nullptr);
    InitQueueContext(&queue);
    thread = TestThread([this] { QueueEditDialog(nullptr, &queue); });
    dlg = ui::WaitTop({.title = "Queue Edit", .pid = GetCurrentProcessId(), .visible = true});
  }
  ~InProcess() {
    if (dlg) PostMessageA(dlg, WM_COMMAND, IDC_QEDIT_CLOSE, 0);
    thread.join();
    FreeQueueLines(&queue);
  }
  // The states as the menu opens.
  HMENU Menu() {
    HMENU menu = GetMenu(dlg);
    SendMessageA(dlg, WM_INITMENUPOPUP, (WPARAM)GetSubMenu(menu, 0), 0);
    return menu;
  }
  bool Grayed(UINT id) { return GetMenuState(Menu(), id, MF_BYCOMMAND) & MF_GRAYED; }
  std::string ItemText(UINT id) {
    char text[200] = "";
    GetMenuStringA(Menu(), id, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
};

TEST(QueueEditMenu, ItemsAreGrayedAsTheTextSelectionUndoClipboardAndSearchAllow) {
  InProcess p;
  ASSERT_TRUE(p.dlg);
  HWND edit = GetDlgItem(p.dlg, IDC_QEDIT_TEXT), list = GetDlgItem(p.dlg, IDC_QEDIT_COMMANDS);
  // The dialog can be sized and maximised, not minimised.
  HMENU system = GetSystemMenu(p.dlg, FALSE);
  ASSERT_TRUE(system);
  EXPECT_EQ(GetMenuState(system, SC_MINIMIZE, MF_BYCOMMAND), (UINT)-1);
  EXPECT_EQ(GetMenuState(system, SC_TASKLIST, MF_BYCOMMAND), (UINT)-1);
  EXPECT_NE(GetMenuState(system, SC_MAXIMIZE, MF_BYCOMMAND), (UINT)-1);
  EXPECT_NE(GetMenuState(system, SC_SIZE, MF_BYCOMMAND), (UINT)-1);
  const UINT needText[] = {IDM_QEDIT_MERGE, IDM_QEDIT_SAVE, IDM_QEDIT_SAVEAS, IDM_QEDIT_TEST};
  const UINT needSelection[] = {IDM_QEDIT_SAVESELECTED, IDM_QEDIT_CUT, IDM_QEDIT_COPY, IDM_QEDIT_DELETE,
                                IDM_QEDIT_DESELECTALL};
  const UINT search[] = {IDM_QEDIT_FIND, IDM_QEDIT_FINDNEXT, IDM_QEDIT_REPLACE};
  const struct {
    const char *text;
    int selStart, selEnd;
    bool typed, clipboard;
  } cases[] = {
      {"", 0, 0, false, false},
      {"[REM] x\r\n", 9, 9, false, true},
      {"[REM] x\r\n", 0, 5, false, false},
      {"[REM] x\r\n", 2, 2, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " sel " + std::to_string(c.selStart) + "-" + std::to_string(c.selEnd));
    SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)c.text);
    SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    if (c.typed) SendMessageA(edit, EM_REPLACESEL, TRUE, (LPARAM) "y");  // the edit control's own undo
    SendMessageA(edit, EM_SETSEL, c.selStart, c.selEnd);
    ASSERT_TRUE(c.clipboard ? winclip::PutText("[REM] clip") : winclip::Empty());
    for (UINT id : needText) EXPECT_EQ(p.Grayed(id), !c.text[0]) << id;
    for (UINT id : needSelection) EXPECT_EQ(p.Grayed(id), c.selStart == c.selEnd) << id;
    for (UINT id : search) EXPECT_FALSE(p.Grayed(id)) << id;
    EXPECT_EQ(p.Grayed(IDM_QEDIT_UNDO), !c.typed);
    EXPECT_EQ(p.Grayed(IDM_QEDIT_PASTE), !c.clipboard);
    EXPECT_FALSE(p.Grayed(IDM_QEDIT_NEW));
    EXPECT_FALSE(p.Grayed(IDM_QEDIT_SELECTALL));
  }

  // The dialog's own undo, after an insertion, makes Undo available.
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM) "");
  const LRESULT rem = SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "[REM]");
  ASSERT_NE(rem, LB_ERR);
  SendMessageA(list, LB_SETCURSEL, (WPARAM)rem, 0);
  SendMessageA(p.dlg, WM_COMMAND, MAKEWPARAM(IDC_QEDIT_COMMANDS, LBN_DBLCLK), (LPARAM)list);
  EXPECT_EQ(ui::Text(edit), "[REM]\r\n");
  EXPECT_FALSE(SendMessageA(edit, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(p.Grayed(IDM_QEDIT_UNDO));

  // A command chosen: help for it; none: the dialog's help on F1.
  EXPECT_FALSE(p.Grayed(CMD_HelpFind));
  EXPECT_EQ(p.ItemText(CMD_HelpFind), "&Get Help For: [REM] \tF1");
  EXPECT_EQ(p.ItemText(IDM_QEDIT_HELP), "&Queue Help");
  SendMessageA(list, LB_SETCURSEL, (WPARAM)-1, 0);
  SendMessageA(p.dlg, WM_COMMAND, MAKEWPARAM(IDC_QEDIT_COMMANDS, LBN_SELCHANGE), (LPARAM)list);
  EXPECT_TRUE(p.Grayed(CMD_HelpFind));
  EXPECT_EQ(p.ItemText(IDM_QEDIT_HELP), "&Queue Help\tF1");

  // Recording on the working copy names the item's next action.
  EXPECT_EQ(p.ItemText(CMD_EditQueueRecord), "&Record On");
  SendMessageA(p.dlg, WM_COMMAND, CMD_EditQueueRecord, 0);
  EXPECT_EQ(p.ItemText(CMD_EditQueueRecord), "&Record Off");

  // Old command names: checked, and the list filled again with the tokens.
  const std::vector<std::string> named = ui::ListItems(list);
  EXPECT_FALSE(GetMenuState(p.Menu(), IDM_QEDIT_OLDNAMES, MF_BYCOMMAND) & MF_CHECKED);
  SendMessageA(p.dlg, WM_COMMAND, IDM_QEDIT_OLDNAMES, 0);
  EXPECT_TRUE(GetMenuState(p.Menu(), IDM_QEDIT_OLDNAMES, MF_BYCOMMAND) & MF_CHECKED);
  const std::vector<std::string> tokens = ui::ListItems(list);
  ASSERT_EQ(tokens.size(), named.size());
  EXPECT_NE(tokens, named);
  for (size_t i = 0; i < tokens.size(); i++) {
    const QueueCommand *row = LookupQueueCommand(tokens[i].c_str());
    ASSERT_TRUE(row) << tokens[i];
    EXPECT_STREQ(row->token, tokens[i].c_str());
  }
  SendMessageA(p.dlg, WM_COMMAND, IDM_QEDIT_OLDNAMES, 0);
  EXPECT_EQ(ui::ListItems(list), named);

  // While the Find box is up, Find, Find Next and Replace are grayed.
  PostMessageA(p.dlg, WM_COMMAND, IDM_QEDIT_FIND, 0);
  HWND find = ui::WaitTop({.cls = "#32770", .title = "Find", .pid = GetCurrentProcessId(), .visible = true});
  ASSERT_TRUE(find);
  for (UINT id : search) EXPECT_TRUE(p.Grayed(id)) << id;
  SendMessageA(find, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(ui::WaitGone(find));
  for (UINT id : search) EXPECT_FALSE(p.Grayed(id)) << id;
  winclip::Empty();
}

}  // namespace
