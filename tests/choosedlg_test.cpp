// The colour chooser, the folder chooser and the common-dialog error message
// in the test's own process: the dialog runs on the test's thread as the
// program runs it, a driver thread answers it as a user would. A palette file
// opened from the chooser's menu and saved under another name comes out byte
// for byte; the chooser starts on the caller's colour; the folder chooser in
// both styles gives the folder with its backslash; without printers the print
// dialog ends in the error message, spelt right.
#include "formats/dialogs/filedialogs.h"
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "resources/resource.h"
#include <dlgs.h>
#include "tests/support/boxcatcher.h"
#include "tests/uidriver/uidriver.h"
#include "tests/support/testthread.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <atomic>

namespace {

std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void Ensure() {
  if (!g_instance) g_instance = GetModuleHandleA(nullptr);
}

HWND WaitOwnTop(const char *title) {
  return ui::WaitTop({.title = title, .pid = GetCurrentProcessId(), .visible = true});
}

// Types the name into a file dialog of this process and presses OK.
bool AnswerFileDialog(const char *title, const std::string &name) {
  HWND dlg = WaitOwnTop(title);
  if (!dlg) return false;
  HWND edit = nullptr;
  for (HWND w : ui::ChildWindows(dlg, {.cls = "Edit"}))
    if (ui::IsShown(w) && !edit) edit = w;
  if (!edit) return false;
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)name.c_str());
  return ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg);
}

// Picks entry `item` (0-based) of the palette menu that the chooser's button
// pops up: the menu takes keys on the chooser's thread.
bool PickPaletteMenu(HWND chooser, int item) {
  // By its text: the system's chooser has controls of the same id.
  HWND button = ui::FindChild(chooser, {.title = "Load/Save Palette... >>"});
  if (!button) return false;
  ui::Foreground(chooser);
  ui::Click(button, 10, 6);
  if (!ui::WaitTop({.cls = "#32768", .pid = GetCurrentProcessId(), .visible = true})) return false;
  for (int i = 0; i <= item; i++) PostMessageA(chooser, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(chooser, WM_KEYDOWN, VK_RETURN, 0);
  return true;
}

std::string WplBytes(uint32_t seed) {
  std::string b;
  for (int i = 0; i < 16; i++) {
    const uint32_t c = (seed * (i + 1) * 2654435761u) & 0xFFFFFF;  // COLORREF: red in the low byte
    for (int k = 0; k < 4; k++) b += (char)(c >> (8 * k));
  }
  return b;
}

// Runs the user's part on a thread of its own while the dialog runs here;
// when that part gets stuck, every dialog of the process is cancelled so that
// the call here returns and the test ends.
template <class Dialog, class User>
void WithUser(Dialog dialog, User user) {
  std::atomic<bool> done{false};
  TestThread t([&] {
    if (!user())
      while (!done) {
        for (HWND w : ui::TopWindows({.cls = "#32770", .pid = GetCurrentProcessId(), .visible = true}))
          PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        for (HWND w : ui::TopWindows({.cls = "#32768", .pid = GetCurrentProcessId(), .visible = true}))
          PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
        ui::Pause(200);
      }
  });
  dialog();
  done = true;
  t.join();
}

}  // namespace

// A .WPL file opened through "Open Palette..." fills the custom colours and
// its path shows under the button; "Save Palette As..." writes them to
// another file, the same 64 bytes. A file shorter than 64 bytes changes
// nothing: saved again, the colours are still the first file's. The chooser
// starts on the caller's colour (red 0x11, green 0x22, blue 0x33) and hands
// it back in the program's order.
TEST(ChooseDialogs, ColourChooserReadsAndWritesPaletteFiles) {
  Ensure();
  const std::string dir = ui::MakeProgramFolder("choose_wpl", {});
  ASSERT_FALSE(dir.empty());
  const std::string in = ui::JoinPath(dir, "colours.wpl"), out = ui::JoinPath(dir, "copy.wpl"),
                    shortFile = ui::JoinPath(dir, "short.wpl"), again = ui::JoinPath(dir, "again.wpl");
  const std::string bytes = WplBytes(7);
  std::ofstream(in, std::ios::binary) << bytes;
  std::ofstream(shortFile, std::ios::binary) << std::string(10, '\x55');
  std::string shownPath, red, step;
  bool driven = false;
  uint32_t colour = 0x112233;
  int rc = -1;
  WithUser([&] { rc = ChooseColorDialog(nullptr, &colour); },
           [&] {
             step = "chooser";
             HWND chooser = WaitOwnTop("Color");
             if (!chooser) return false;
             red = ui::Text(ui::FindChild(chooser, {.id = 706}));
             step = "menu";
             if (!PickPaletteMenu(chooser, 0)) {
               ui::Screenshot(nullptr, "choose_dbg.bmp");
               return false;
             }
             step = "open";
             if (!AnswerFileDialog("Open Palette", in)) {
               ui::Screenshot(nullptr, "choose_dbg.bmp");
               return false;
             }
             // The chooser starts again on the colours read.
             step = "again";
             ui::WaitGone(chooser);
             chooser = WaitOwnTop("Color");
             if (!chooser) return false;
             for (HWND w : ui::ChildWindows(chooser, {.id = 731}))
               if (ui::IsShown(w)) shownPath = ui::Text(w);
             ui::Pause(300);
             ui::Screenshot(chooser, "choose_colour.bmp");
             step = "save as";
             if (!PickPaletteMenu(chooser, 2) || !AnswerFileDialog("Save Palette As", out)) return false;
             // A short file: nothing changes, and the chooser stays.
             step = "short";
             if (!PickPaletteMenu(chooser, 0) || !AnswerFileDialog("Open Palette", shortFile)) return false;
             ui::Pause(300);
             step = "save again";
             chooser = WaitOwnTop("Color");
             if (!chooser || !PickPaletteMenu(chooser, 2) || !AnswerFileDialog("Save Palette As", again)) return false;
             driven = ui::PressButton(chooser, IDOK);
             return driven;
           });
  ASSERT_TRUE(driven) << step;
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(colour, 0x112233u);
  EXPECT_EQ(red, "17");
  EXPECT_EQ(shownPath, in);
  EXPECT_TRUE(ReadAll(out) == bytes) << ReadAll(out).size();
  EXPECT_TRUE(ReadAll(again) == bytes) << "a short file leaves the colours";
}

// The folder chooser gives the folder with a closing backslash: the shell's
// browser (explorer style) starting on the folder, and the program's own
// "Select Directory" dialog, where a double click enters a subfolder. A
// buffer of fewer than 259 characters is refused at once.
TEST(ChooseDialogs, FolderChooserInBothStylesEndsInABackslash) {
  Ensure();
  const std::string dir = ui::MakeProgramFolder("choose_dir", {});
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(CreateDirectoryA(ui::JoinPath(dir, "inner").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  char small[100];
  EXPECT_EQ(ChooseDirectory(dir.c_str(), small, sizeof small), 0);
  const std::string before = ui::CurrentDir();

  g_ExplorerStyleDlgs = 0;
  bool driven = false;
  char result[MAX_PATH] = "";
  int rc = -1;
  WithUser([&] { rc = ChooseDirectory(dir.c_str(), result, sizeof result); },
           [&] {
             HWND dlg = WaitOwnTop("Select Directory");
             if (!dlg) return false;
             ui::Pause(300);
             ui::Screenshot(dlg, "choose_directory.bmp");
             HWND list = ui::FindChild(dlg, {.id = 32502});
             std::vector<std::string> items = ui::ListItems(list);
             for (size_t i = 0; i < items.size(); i++)
               if (items[i] == "[inner]") {
                 SendMessageA(list, LB_SETCURSEL, i, 0);
                 SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(32502, LBN_DBLCLK), (LPARAM)list);
               }
             driven = ui::WaitUntil(
                          [&] { return ui::Text(ui::FindChild(dlg, {.id = 32501})) == ui::JoinPath(dir, "inner"); }) &&
                      ui::PressButton(dlg, IDOK);
             return driven;
           });
  ASSERT_TRUE(driven);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(std::string(result), ui::JoinPath(dir, "inner") + "\\");
  EXPECT_EQ(ui::CurrentDir(), before) << "the current folder comes back";

  g_ExplorerStyleDlgs = 1;
  driven = false;
  result[0] = 0;
  WithUser([&] { rc = ChooseDirectory(dir.c_str(), result, sizeof result); },
           [&] {
             // Wine's browser lists the whole file system first: on a loaded
             // machine it may take longer than a program's start, its OK
             // usable only once a folder is selected.
             HWND dlg = ui::WaitDialog(GetCurrentProcessId(), nullptr, 2 * ui::kStartWait);
             if (!dlg) return false;
             ui::WaitUntil([&] { return ui::IsEnabled(ui::FindChild(dlg, {.id = IDOK})); }, 2 * ui::kStartWait);
             ui::Pause(500);
             ui::Screenshot(dlg, "choose_folder.bmp");
             driven = ui::PressButton(dlg, IDOK);
             return driven;
           });
  ASSERT_TRUE(driven);
  EXPECT_EQ(rc, 1);
  // Wine's browser does not start on the folder given: what it gives is a
  // folder, with its backslash.
  const std::string chosen = result;
  ASSERT_GE(chosen.size(), 2u);
  EXPECT_EQ(chosen.back(), '\\') << chosen;
  const DWORD a = GetFileAttributesA(chosen.c_str());
  EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) << chosen;
}

// Without printers, a cancelled print setup says nothing of its own. None of
// the common-dialog error messages carries the misspellings "do to", "Invalide" or
// "accomodate".
TEST(ChooseDialogs, CommonDialogErrorsAreSpeltRight) {
  Ensure();
  {
    // Wine tells first that there is no printer, then shows the dialog;
    // cancelled, the dialog adds no message of its own.
    BoxCatcher boxes(IDCANCEL);
    EXPECT_EQ(ImagePrintDialog(nullptr, 1), 0);
    for (const CaughtBox &b : boxes.boxes()) EXPECT_NE(b.caption, "Common Dialog Error") << b.text;
  }
  for (DWORD code = 1; code <= 0x3003; code++) {
    const std::string text = CommDlgErrorText(code);
    for (const char *wrong : {"do to", "Invalide", "accomodate"})
      EXPECT_EQ(text.find(wrong), std::string::npos) << text;
  }
  EXPECT_STREQ(CommDlgErrorText(0x3003), "Buffer passed to CD too small to accommodate string");
  EXPECT_STREQ(CommDlgErrorText(0x4242), "Unknown error.");
  BoxCatcher none;
  ReportCommDlgError(0, nullptr);
  EXPECT_TRUE(none.boxes().empty()) << "a cancelled dialog says nothing";
}

// The lasso file dialogs (the generic file dialog underneath): the title and
// the types by command; a name typed without extension gets the chosen
// type's; saving over a file asks first and No keeps the dialog and the file;
// opening a file that is not there says so.
TEST(ChooseDialogs, LassoDialogsCompleteTheNameAndCheckIt) {
  Ensure();
  const std::string dir = ui::MakeProgramFolder("choose_lasso", {});
  ASSERT_FALSE(dir.empty());
  CopyText(g_LassoFilePath, sizeof g_LassoFilePath, dir.c_str());
  const std::string old = ui::JoinPath(dir, "old.lso");
  std::ofstream(old, std::ios::binary) << "kept";
  auto typeAndOk = [](HWND dlg, const char *name) {
    HWND edit = nullptr;
    for (HWND w : ui::ChildWindows(dlg, {.cls = "Edit"}))
      if (ui::IsShown(w) && !edit) edit = w;
    return edit && SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)name) && ui::PressButton(dlg, IDOK);
  };
  std::vector<std::string> types;
  std::string asked;
  char path[MAX_PATH] = "";
  int rc = -1;
  WithUser([&] { rc = ObjectsFileDialog(path, CMD_LassoSave); },
           [&] {
             HWND dlg = WaitOwnTop("Save Lasso File");
             if (!dlg) return false;
             types = ui::ListItems(ui::FindChild(dlg, {.id = cmb1}));
             ui::Pause(300);
             ui::Screenshot(dlg, "choose_lasso.bmp");
             if (!typeAndOk(dlg, "old")) return false;
             HWND box = ui::WaitDialog(GetCurrentProcessId(), dlg);
             if (!box) return false;
             asked = ui::ReadMessageBox(box).text;
             if (!ui::PressButton(box, IDNO) || !ui::WaitGone(box) || !ui::IsShown(dlg)) return false;
             return typeAndOk(dlg, "new") && ui::WaitGone(dlg);
           });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(types, (std::vector<std::string>{"Lasso Files (*.LSO)", "Object Files (*.ZAO)", "All Files (*.*)"}));
  EXPECT_EQ(asked, "'" + old + "' Already Exists.\nDo You Want To Replace It?");
  EXPECT_EQ(std::string(path), ui::JoinPath(dir, "new.lso"));
  EXPECT_EQ(ReadAll(old), "kept");

  std::string said;
  rc = -1;
  WithUser([&] { rc = ObjectsFileDialog(path, CMD_LassoLoad); },
           [&] {
             HWND dlg = WaitOwnTop("Open Lasso File");
             if (!dlg || !typeAndOk(dlg, "missing")) return false;
             HWND box = ui::WaitDialog(GetCurrentProcessId(), dlg);
             if (!box) return false;
             said = ui::ReadMessageBox(box).text;
             return ui::PressButton(box, IDOK) && ui::WaitGone(box) && ui::PressButton(dlg, IDCANCEL) &&
                    ui::WaitGone(dlg);
           });
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(said, "'" + ui::JoinPath(dir, "missing.lso") +
                      "'\nFile Not Found.\nPlease Verify The Correct File Name Was Given.");
}

// The busy form of File Info says why it shows so little, then the file's
// name and size.
TEST(ChooseDialogs, BusyFileInfoSaysWhy) {
  Ensure();
  const std::string dir = ui::MakeProgramFolder("choose_busy", {});
  ASSERT_FALSE(dir.empty());
  const std::string file = ui::JoinPath(dir, "held.tif");
  std::ofstream(file, std::ios::binary) << std::string(77, 'b');
  std::string texts;
  WithUser([&] { FileInfoDialog(file.c_str(), 1); },
           [&] {
             HWND dlg = WaitOwnTop("Busy File Info");
             if (!dlg) return false;
             for (HWND w : ui::ChildWindows(dlg, {.cls = "Static"})) texts += ui::Text(w) + "|";
             ui::Pause(300);
             ui::Screenshot(dlg, "choose_busyinfo.bmp");
             return ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg);
           });
  EXPECT_NE(texts.find("The Program is Busy Processing Another Image and Can Show Only the Following Information "
                       "For This Type Image:|File Name:|" +
                       file + "|"),
            std::string::npos)
      << texts;
  EXPECT_NE(texts.find("|77 bytes|"), std::string::npos) << texts;
}
