// The Preferences window as a user meets it, from the settings the program
// writes at its first start: File > Preferences opens at the Color page with
// the ten tabs; pages are chosen by mouse and keys; OK writes the page's
// edits to ZADIRI.INI at exit, Cancel drops them, except an edit that takes
// effect at the next start, which waits for the settings file whatever the
// window's end. Expected values are the pages' rules: "Off" stores 1 in
// VICacheFlags, whatever its other bits were.
#include "resources/prefsids.h"
#include "resources/resource.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Shown = program::Running;

// The Preferences window once it shows, with its first page made.
HWND OpenPrefs(const Shown &s, int command) {
  if (!ui::PostCommand(s.frame, command)) return nullptr;
  HWND prefs = ui::WaitTop({.title = "Preferences", .pid = s.app.pid, .visible = true});
  if (prefs && !ui::WaitUntil([&] { return ui::ChildWindows(prefs, {.cls = "#32770"}).size() == 1; })) return nullptr;
  return prefs;
}

// The page dialog shown in the window.
HWND PageOf(HWND prefs) {
  std::vector<HWND> pages = ui::ChildWindows(prefs, {.cls = "#32770", .visible = true});
  return pages.size() == 1 ? pages[0] : nullptr;
}

// A click on a control's middle.
bool ClickControl(HWND control) {
  const RECT r = ui::ClientRect(control);
  return control && ui::Click(control, r.right / 2, r.bottom / 2);
}

// The page shown becomes the one holding control id; false when it never does.
bool ShowsControl(HWND prefs, int id) {
  return ui::WaitUntil([&] {
    HWND page = PageOf(prefs);
    return page && ui::FindChild(page, {.id = id});
  });
}

// The tab list's item at index, chosen with the mouse (items are 64 pixels
// high); a tab below the list's end is first brought into view by the lower
// arrow of the list's scroll bar.
bool ClickTab(HWND prefs, int index) {
  HWND tabs = ui::FindChild(prefs, {.id = IDC_PREFS_TABS});
  if (!tabs) return false;
  const RECT c = ui::ClientRect(tabs);
  const int arrow = GetSystemMetrics(SM_CYVSCROLL), bar = GetSystemMetrics(SM_CXVSCROLL);
  auto top = [&] { return (int)SendMessageA(tabs, LB_GETTOPINDEX, 0, 0); };
  const bool shown = ui::WaitUntil([&] {
    const int was = top();
    if ((index - was + 1) * 64 <= c.bottom) return true;
    ui::Click(tabs, c.right + bar / 2, c.bottom - arrow / 2);
    ui::WaitUntil([&] { return top() != was; }, ui::kShortWait);
    return false;
  });
  return shown && ui::Click(tabs, 30, (index - top()) * 64 + 32);
}

// A click on a button of the window (OK, Cancel) as a user gives it. The
// window's own child: a spin button's field on a page has the id 1 too.
bool ClickButton(HWND dlg, int id) { return ClickControl(GetDlgItem(dlg, id)); }

// The window closed; when it did not, a picture of the screen says why.
bool Closed(HWND prefs) {
  if (ui::WaitGone(prefs)) return true;
  ui::Screenshot(nullptr, ui::JoinPath(ui::CurrentDir(), "prefs_not_closed.bmp"));
  return false;
}

// The toolbar layout in the settings file, its hex digits in lower case (the
// file may write either).
std::string ToolbarLayout(const std::string &dir) {
  std::string v = program::IniValue(dir, "ToolbarItems");
  for (char &c : v) c = (char)tolower((unsigned char)c);
  return v;
}

// Types text into a spin button's field as a user does.
bool TypeIntoSpin(HWND spin, const std::string &text) {
  HWND field = spin ? ui::FindChild(spin, {.cls = "Edit"}) : nullptr;
  return field && ui::TypeInto(field, text);
}

// The program started in dir, the window opened at command's page and that
// page showing control; null when any step failed.
HWND StartWithPage(Shown &s, const std::string &dir, int command, int control) {
  s = program::StartIn(dir);
  if (!s.frame) return nullptr;
  HWND prefs = OpenPrefs(s, command);
  return prefs && ShowsControl(prefs, control) ? prefs : nullptr;
}

// The program started in dir, the window at the VMM page, and its VUVO
// Advanced dialog opened by a click; null when any step failed.
HWND OpenVuvoAdvanced(Shown &s, const std::string &dir, HWND *prefs) {
  *prefs = StartWithPage(s, dir, CMD_PreferencesVMM, IDC_PREFS_ADVANCED);
  if (!*prefs || !ClickControl(ui::FindChild(PageOf(*prefs), {.id = IDC_PREFS_ADVANCED}))) return nullptr;
  return ui::WaitTop({.title = "VUVO Advanced", .pid = s.app.pid, .visible = true});
}

std::string FileText(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(PreferencesUi, OpensAtColorWithTenTabs) {
  const std::string dir = program::FirstStartFolder("prefs_tabs");
  ASSERT_FALSE(dir.empty());
  Shown s = program::StartIn(dir);
  ASSERT_TRUE(s.frame);
  HWND prefs = OpenPrefs(s, CMD_PreferencesLast);
  ASSERT_TRUE(prefs) << "no Preferences window";
  HWND tabs = ui::FindChild(prefs, {.id = IDC_PREFS_TABS});
  EXPECT_EQ(ui::ListItems(tabs),
            (std::vector<std::string>{" Color ", " Toolbar ", " Display ", " Keyboard ", " Objects ", " Personality ",
                                      " Plugins ", " System ", " VMM ", " Warnings "}));
  EXPECT_EQ(ui::ListSelection(tabs), 0);
  EXPECT_TRUE(ShowsControl(prefs, IDC_PREFS_CHOOSER)) << "6020 after start shows the Color page";
  EXPECT_FALSE(ui::IsEnabled(s.frame)) << "the frame waits while the window is open";
  ui::Screenshot(prefs, ui::JoinPath(dir, "prefs_color.bmp"));
  // Every page by mouse.
  for (int index = 1; index < 10; index++) {
    ASSERT_TRUE(ClickTab(prefs, index)) << index;
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::ListSelection(tabs) == index; })) << index;
    // Each page once on disk, to be looked at.
    ui::Settle(prefs);
    ui::Screenshot(prefs, ui::JoinPath(dir, "prefs_page" + std::to_string(index) + ".bmp"));
  }
  EXPECT_TRUE(ShowsControl(prefs, IDC_PREFS_WARNFLAGS)) << "the last tab shows the Warnings page";
  ASSERT_TRUE(ClickButton(prefs, IDCANCEL));
  EXPECT_TRUE(Closed(prefs));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(s.frame); }));
  program::Exit(s);
}

TEST(PreferencesUi, OkWritesTheDisplayPageCancelDropsIt) {
  const std::string dir = program::FirstStartFolder("prefs_display");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(program::IniValue(dir, "VICacheFlags"), "4");
  // Cancel: the click on Off is dropped.
  {
    Shown s;
    HWND prefs = StartWithPage(s, dir, CMD_PreferencesDisplay, IDC_PREFS_CACHEOFF);
    ASSERT_TRUE(prefs);
    HWND page = PageOf(prefs);
    ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = IDC_PREFS_CACHEOFF})));
    // Off greys the cache rows' spin.
    EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(ui::FindChild(page, {.id = IDC_PREFS_CACHEROWS})); }));
    ASSERT_TRUE(ClickButton(prefs, IDCANCEL));
    EXPECT_TRUE(Closed(prefs));
    program::Exit(s);
  }
  EXPECT_EQ(program::IniValue(dir, "VICacheFlags"), "4");
  // OK: Off is stored as 1, even over an old value with other bits.
  ASSERT_TRUE(program::SetIniValue(dir, "VICacheFlags", "3"));
  {
    Shown s;
    HWND prefs = StartWithPage(s, dir, CMD_PreferencesDisplay, IDC_PREFS_CACHEOFF);
    ASSERT_TRUE(prefs);
    HWND page = PageOf(prefs);
    EXPECT_EQ(SendMessageA(ui::FindChild(page, {.id = IDC_PREFS_CACHEOFF}), BM_GETCHECK, 0, 0), BST_CHECKED)
        << "an old value of 3 shows Off";
    ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = IDC_PREFS_CACHEALL})));
    ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = IDC_PREFS_CACHEOFF})));
    ASSERT_TRUE(ClickButton(prefs, IDOK));
    EXPECT_TRUE(Closed(prefs));
    program::Exit(s);
  }
  EXPECT_EQ(program::IniValue(dir, "VICacheFlags"), "1");
}

TEST(PreferencesUi, RestartEditSurvivesCancelOthersDoNot) {
  const std::string dir = program::FirstStartFolder("prefs_restart");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(program::IniValue(dir, "FileMenuMaxNames"), "5");
  ASSERT_EQ(program::IniValue(dir, "PersonalityApplyEfxOnSel"), "0");
  Shown s;
  HWND prefs = StartWithPage(s, dir, CMD_PreferencesPersonality, 3185);
  ASSERT_TRUE(prefs);
  HWND page = PageOf(prefs);
  ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = 3600})));       // takes effect at once: dropped by Cancel
  ASSERT_TRUE(TypeIntoSpin(ui::FindChild(page, {.id = 3185}), "7"));  // at the next start: kept
  ASSERT_TRUE(ClickButton(prefs, IDCANCEL));
  EXPECT_TRUE(Closed(prefs));
  program::Exit(s);
  EXPECT_EQ(program::IniValue(dir, "FileMenuMaxNames"), "7");
  EXPECT_EQ(program::IniValue(dir, "PersonalityApplyEfxOnSel"), "0");
}

TEST(PreferencesUi, VuvoAdvancedCancelKeepsItsEdits) {
  const std::string dir = program::FirstStartFolder("prefs_vuvo");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(program::IniValue(dir, "MaxImageWidth"), "16384");
  ASSERT_EQ(program::IniValue(dir, "NoLoadNonTop"), "0");
  Shown s;
  HWND prefs = nullptr, vuvo = OpenVuvoAdvanced(s, dir, &prefs);
  ASSERT_TRUE(vuvo);
  ASSERT_TRUE(TypeIntoSpin(ui::FindChild(vuvo, {.id = 3259}), "20000"));  // Max Width: at the next start
  ASSERT_TRUE(ClickControl(ui::FindChild(vuvo, {.id = 3261})));           // No Load Non-Top: at once
  ASSERT_TRUE(ui::PressButton(vuvo, IDCANCEL));
  EXPECT_TRUE(ui::WaitGone(vuvo));
  ASSERT_TRUE(ClickButton(prefs, IDCANCEL));
  EXPECT_TRUE(Closed(prefs));
  program::Exit(s);
  // The window's Cancel drops what takes effect at once; the width waits
  // for the settings file, which takes it.
  EXPECT_EQ(program::IniValue(dir, "MaxImageWidth"), "20000");
  EXPECT_EQ(program::IniValue(dir, "NoLoadNonTop"), "0");
}

// The same width edit kept by OK waits for the settings file too: File New
// still refuses a width above the old maximum, 16384, until the program
// starts again with the file's 20000.
TEST(PreferencesUi, RestartEditWaitsPastOk) {
  const std::string dir = program::FirstStartFolder("prefs_restartok");
  ASSERT_FALSE(dir.empty());
  Shown s;
  HWND prefs = nullptr, vuvo = OpenVuvoAdvanced(s, dir, &prefs);
  ASSERT_TRUE(vuvo);
  ASSERT_TRUE(TypeIntoSpin(ui::FindChild(vuvo, {.id = 3259}), "20000"));
  ASSERT_TRUE(ClickButton(vuvo, IDOK));
  EXPECT_TRUE(ui::WaitGone(vuvo));
  ASSERT_TRUE(ClickButton(prefs, IDOK));
  EXPECT_TRUE(Closed(prefs));
  HWND fresh = program::CommandOpensDialog(s, CMD_FileNew, "New Image");
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(TypeIntoSpin(ui::FindChild(fresh, {.id = IDC_NEWIMAGE_WIDTH}), "16385"));
  ASSERT_TRUE(ui::Foreground(fresh));
  ui::SendKey(VK_RETURN);
  HWND box = ui::WaitDialog(s.app.pid, fresh);
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::ReadMessageBox(box).text, "Image height and width must be between 1 and 16384.");
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  ASSERT_TRUE(ClickButton(fresh, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(fresh));
  program::Exit(s);
  EXPECT_EQ(program::IniValue(dir, "MaxImageWidth"), "20000");
}

TEST(PreferencesUi, TabRingEnterAndEscape) {
  const std::string dir = program::FirstStartFolder("prefs_keys");
  ASSERT_FALSE(dir.empty());
  Shown s;
  HWND prefs = StartWithPage(s, dir, CMD_PreferencesDisplay, IDC_PREFS_CACHEROWS);
  ASSERT_TRUE(prefs);
  ASSERT_TRUE(ui::Foreground(prefs));
  HWND page = PageOf(prefs);
  // The page's control (or a child of it, as a spin's field) that has the focus.
  auto focusId = [&]() -> int {
    for (HWND f = ui::FocusOf(prefs); f; f = ui::ParentOf(f))
      if (ui::ParentOf(f) == page || ui::ParentOf(f) == prefs) return ui::ControlId(f);
    return 0;
  };
  // The window opens with the focus on its tabs; the ring runs through the
  // page's bound controls from the first enabled one (the rows' spin) to the
  // last (Assume .TIF 1:1), the tabs, OK and Cancel.
  EXPECT_TRUE(ui::WaitUntil([&] { return focusId() == IDC_PREFS_TABS; })) << focusId();
  struct Step {
    bool back;
    int to;
  } steps[] = {{false, IDOK},          {false, IDCANCEL}, {false, IDC_PREFS_CACHEROWS}, {true, IDCANCEL}, {true, IDOK},
               {true, IDC_PREFS_TABS}, {true, 3155},      {false, IDC_PREFS_TABS}};
  for (const Step &st : steps) {
    ui::SendKey(VK_TAB, st.back ? (unsigned)ui::kShift : 0u);
    EXPECT_TRUE(ui::WaitUntil([&] { return focusId() == st.to; })) << st.to << " got " << focusId();
  }
  // Escape is Cancel, Enter is OK.
  ui::SendKey(VK_ESCAPE);
  EXPECT_TRUE(Closed(prefs));
  prefs = OpenPrefs(s, CMD_PreferencesPersonality);
  ASSERT_TRUE(prefs);
  ASSERT_TRUE(ShowsControl(prefs, 3600));
  page = PageOf(prefs);
  ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = 3600})));
  ASSERT_TRUE(ui::Foreground(prefs));
  ui::SendKey(VK_TAB, ui::kShift);
  EXPECT_TRUE(ui::WaitUntil([&] { return focusId() == IDCANCEL; })) << focusId();
  ui::SendKey(VK_TAB, ui::kShift);
  EXPECT_TRUE(ui::WaitUntil([&] { return focusId() == IDOK; })) << focusId();
  ui::SendKey(VK_RETURN);
  EXPECT_TRUE(Closed(prefs));
  program::Exit(s);
  EXPECT_EQ(program::IniValue(dir, "PersonalityApplyEfxOnSel"), "1");
}

TEST(PreferencesUi, KeyboardRefusesABoundShortcut) {
  const std::string dir = program::FirstStartFolder("prefs_keyboard");
  ASSERT_FALSE(dir.empty());
  Shown s;
  HWND prefs = StartWithPage(s, dir, CMD_PreferencesKeyboard, IDC_PREFS_COMMANDS);
  ASSERT_TRUE(prefs);
  HWND page = PageOf(prefs);
  HWND commands = ui::FindChild(page, {.id = IDC_PREFS_COMMANDS});
  ASSERT_TRUE(ui::Click(commands, 20, 4));  // the first command: FileNew
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(ui::FindChild(page, {.id = IDC_PREFS_KEYADD})); }));
  // Ctrl+O, the File Open shortcut of the built-in table.
  HWND key = ui::FindChild(page, {.id = IDC_PREFS_KEY});
  const auto dropped = [&] { return SendMessageA(key, CB_GETDROPPEDSTATE, 0, 0) != 0; };
  // The key typed into the list once it has dropped down.
  ASSERT_TRUE(ClickControl(key));
  ASSERT_TRUE(ui::WaitUntil(dropped));
  ui::SendText("O");
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(ui::FindChild(page, {.id = IDC_PREFS_BOUNDTO})) == "FileOpen"; }))
      << ui::Text(ui::FindChild(page, {.id = IDC_PREFS_BOUNDTO}));
  // The list closed before Add is clicked: a click beside an open list only
  // closes it. Wine's list closes on the key that chose; another click would
  // open it again (a fast machine made that click a double click, which
  // opens nothing).
  if (dropped()) {
    ASSERT_TRUE(ClickControl(key));
  }
  ASSERT_TRUE(ui::WaitUntil([&] { return !dropped(); }));
  ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = IDC_PREFS_KEYADD})));
  HWND box = ui::WaitDialog(s.app.pid, prefs);
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::ReadMessageBox(box).text,
            "The key combination 'Ctrl+O' is already assigned\nto the 'FileOpen' command.\n\nPlease select another key "
            "combination.");
  ui::PressButton(box, IDOK);
  ui::WaitGone(box);
  ASSERT_TRUE(ClickButton(prefs, IDOK));
  EXPECT_TRUE(Closed(prefs));
  program::Exit(s);
}

TEST(PreferencesUi, ToolbarAddRemoveAndDefaultRewriteTheLayout) {
  const std::string dir = program::FirstStartFolder("prefs_toolbar");
  ASSERT_FALSE(dir.empty());
  const std::string standard = "00020104001800292a2c003b3a002526003f40";
  ASSERT_EQ(ToolbarLayout(dir), "\"" + standard + "\"");
  {
    Shown s;
    HWND prefs = StartWithPage(s, dir, CMD_PreferencesToolbar, IDC_PREFS_AVAILABLE);
    ASSERT_TRUE(prefs);
    HWND page = PageOf(prefs);
    HWND available = ui::FindChild(page, {.id = IDC_PREFS_AVAILABLE});
    HWND current = ui::FindChild(page, {.id = IDC_PREFS_CURRENT});
    EXPECT_EQ(ui::ListItems(current).size(), standard.size() / 2);
    // The second available item is table entry 3, File Close (the first is the separator).
    ASSERT_TRUE(ui::Click(available, 40, 26 + 13));
    ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = IDC_PREFS_ADD})));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::ListItems(current).size() == standard.size() / 2 + 1; }));
    // The first current item (a separator) goes: chosen with Home, the list
    // having scrolled to the added one.
    ASSERT_TRUE(ui::Click(current, 40, 13));
    ui::SendKey(VK_HOME);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::ListSelection(current) == 0; }));
    ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = IDC_PREFS_REMOVE})));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::ListItems(current).size() == standard.size() / 2; }));
    ASSERT_TRUE(ClickButton(prefs, IDOK));
    EXPECT_TRUE(Closed(prefs));
    program::Exit(s);
  }
  EXPECT_EQ(ToolbarLayout(dir), "\"" + standard.substr(2) + "03\"");
  {
    Shown s;
    HWND prefs = StartWithPage(s, dir, CMD_PreferencesToolbar, IDC_PREFS_DEFAULT);
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(ClickControl(ui::FindChild(PageOf(prefs), {.id = IDC_PREFS_DEFAULT})));
    HWND box = ui::WaitDialog(s.app.pid, prefs);
    ASSERT_TRUE(box);
    EXPECT_EQ(ui::ReadMessageBox(box).text, "Are you sure you want to use the default toolbar?");
    ui::PressButton(box, IDYES);
    ui::WaitGone(box);
    ASSERT_TRUE(ClickButton(prefs, IDCANCEL));  // the toolbar changed at once
    EXPECT_TRUE(Closed(prefs));
    program::Exit(s);
  }
  EXPECT_EQ(ToolbarLayout(dir), "\"" + standard + "\"");
}

TEST(PreferencesUi, WarningsShowTheirBitsAndTestTheSignal) {
  const std::string dir = program::FirstStartFolder("prefs_warnings");
  ASSERT_FALSE(dir.empty());
  const std::string log = ui::JoinPath(dir, "sounds.log");
  Shown s = program::StartIn(dir, "", {"ZADIRI_SOUND_LOG=" + log});
  ASSERT_TRUE(s.frame);
  HWND prefs = OpenPrefs(s, CMD_PreferencesWarn);
  ASSERT_TRUE(prefs);
  ASSERT_TRUE(ShowsControl(prefs, IDC_PREFS_BEEP));
  HWND page = PageOf(prefs);
  auto checked = [&](int id) {
    return SendMessageA(ui::FindChild(page, {.id = id}), BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  // 214: Apply Full, Save, Erase Clipboard, Objects Not Saved, New Custom Brushes.
  std::vector<int> on;
  for (int id = 3571; id <= 3578; id++)
    if (checked(id)) on.push_back(id);
  EXPECT_EQ(on, (std::vector<int>{3572, 3573, 3575, 3577, 3578}));
  HWND test = ui::FindChild(page, {.id = IDC_PREFS_TEST});
  EXPECT_FALSE(ui::IsEnabled(test)) << "no signal, nothing to test";
  ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = IDC_PREFS_BEEP})));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(test); }));
  ASSERT_TRUE(ClickControl(test));
  EXPECT_TRUE(ui::WaitUntil([&] { return FileText(log) == "BEEP 100 100\r\n"; })) << FileText(log);
  // A wave file that cannot be played is told.
  ASSERT_TRUE(ClickControl(ui::FindChild(page, {.id = IDC_PREFS_PLAYWAV})));
  ASSERT_TRUE(ui::TypeInto(ui::FindChild(page, {.id = IDC_PREFS_WAVFILE}), "missing.wav"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(test); }));
  ASSERT_TRUE(ClickControl(test));
  HWND box = ui::WaitDialog(s.app.pid, prefs);
  ASSERT_TRUE(box);
  const ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  EXPECT_EQ(info.caption, "Preferences");
  EXPECT_EQ(info.text, "Unable to Play Sound File 'missing.wav'");
  ui::PressButton(box, IDOK);
  ui::WaitGone(box);
  ASSERT_TRUE(ClickButton(prefs, IDOK));
  EXPECT_TRUE(Closed(prefs));
  program::Exit(s);
  EXPECT_EQ(program::IniValue(dir, "WarningFlags"), "215");
  EXPECT_EQ(program::IniValue(dir, "WarningType"), "1");
  EXPECT_EQ(program::IniValue(dir, "WarnBeepFile"), "\"missing.wav\"");
}

TEST(PreferencesUi, VmmThreadPriorities) {
  const std::string dir = program::FirstStartFolder("prefs_vmm");
  ASSERT_FALSE(dir.empty());
  struct Case {
    const char *value;
    int entry;
    const char *stored;
  } cases[] = {{"-15", 3, "-15"}, {"1", 1, "-1"}};
  for (const Case &c : cases) {
    ASSERT_TRUE(program::SetIniValue(dir, "PriorityDefaultThread", c.value));
    Shown s;
    HWND prefs = StartWithPage(s, dir, CMD_PreferencesVMM, IDC_PREFS_THREADLIST);
    ASSERT_TRUE(prefs);
    HWND list = ui::FindChild(PageOf(prefs), {.id = IDC_PREFS_THREADLIST});
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), c.entry) << c.value;
    ASSERT_TRUE(ClickButton(prefs, IDOK));
    EXPECT_TRUE(Closed(prefs));
    program::Exit(s);
    EXPECT_EQ(program::IniValue(dir, "PriorityDefaultThread"), c.stored) << c.value;
  }
}

TEST(PreferencesUi, AQueueWithTheDialogPendingWaitsForOk) {
  const std::string dir = program::FirstStartWithTiff("prefs_queue", 40, 30);
  ASSERT_FALSE(dir.empty());
  Shown s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(s.frame);
  ASSERT_TRUE(program::WaitImageChild(s.frame, nullptr));
  ASSERT_TRUE(program::StartMacro(s, "[DIALOG] PREFERENCES:DISPLAY\r\nPREFERENCES:DISPLAY ROWS=77\r\n"));
  HWND prefs = ui::WaitTop({.title = "Preferences", .pid = s.app.pid, .visible = true});
  ASSERT_TRUE(prefs) << "the queue's task did not open the window";
  ASSERT_TRUE(ShowsControl(prefs, IDC_PREFS_CACHEOFF));
  ASSERT_TRUE(ClickControl(ui::FindChild(PageOf(prefs), {.id = IDC_PREFS_CACHEOFF})));
  ASSERT_TRUE(ClickButton(prefs, IDOK));
  EXPECT_TRUE(Closed(prefs));
  EXPECT_TRUE(program::WaitQueueEnd(s.frame));
  program::Exit(s);
  EXPECT_EQ(program::IniValue(dir, "VICacheFlags"), "1");
  EXPECT_EQ(program::IniValue(dir, "VICacheRows"), "77") << "the queue went on after OK";
}
