// Start-up and shutdown of the whole program, driven as a user would: the
// frame and its title, File Exit and closing the frame, one instance handing
// its command line to another, command-line names, the missing control
// library, the end of the session, and saved places off the screen.
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/tgafiles.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

namespace {

const char kTitle[] = "ZAN for Windows NT";

using libfiles::ReadAll;
using program::Running;
using program::StartIn;

// Answers every message box of the process with OK, collecting their texts,
// until the process ends or timeoutMs passes.
std::vector<std::string> AnswerBoxes(const ui::Process &app, DWORD timeoutMs, int count) {
  std::vector<std::string> texts;
  while ((int)texts.size() < count) {
    HWND box = ui::WaitDialog(app.pid, nullptr, timeoutMs);
    if (!box) break;
    texts.push_back(ui::ReadMessageBox(box).text);
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
  }
  return texts;
}

void Touch(const std::string &path) { std::ofstream(path) << "x"; }

// What the system sends to a program's top-level window as the session ends.
LRESULT SendSessionMessage(HWND frame, UINT message, WPARAM wParam) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(frame, message, wParam, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, ui::kWait, &answer)) return -1;
  return (LRESULT)answer;
}

bool OnScreen(HWND w) {
  RECT r = ui::WindowRect(w);
  return r.left >= 0 && r.top >= 0 && r.right <= GetSystemMetrics(SM_CXSCREEN) &&
         r.bottom <= GetSystemMetrics(SM_CYSCREEN) && r.right > r.left && r.bottom > r.top;
}

}  // namespace

TEST(Startup, FrameTitleTraceAndFileExit) {
  ui::DebugWindow trace;
  std::string dir = ui::MakeZadiriFolder("startup_exit");
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  EXPECT_EQ(ui::Text(r.frame), kTitle);
  EXPECT_EQ(ui::ClassName(r.frame), "FRAMECLASS");
  EXPECT_TRUE(ui::FindChild(r.frame, {.cls = "MDICLIENT"}));
  EXPECT_NE(trace.WaitLine("Application ZADIRI started."), "");
  EXPECT_NE(trace.WaitLine("Windows Version"), "");

  ui::Screenshot(r.frame, "startup_frame.bmp");
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  ASSERT_TRUE(r.app.WaitExit());
  EXPECT_EQ(r.app.ExitCode(), 0u);
}

TEST(Startup, ClosingTheFrameEndsTheProgram) {
  std::string dir = ui::MakeZadiriFolder("startup_close");
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  PostMessageA(r.frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(r.app.WaitExit());
  EXPECT_EQ(r.app.ExitCode(), 0u);
}

// Alt+F, X is File Exit, as on Windows: the File menu's X is Exit's alone.
TEST(Startup, AltFThenXEndsTheProgram) {
  const std::string dir = program::FirstStartFolder("startup_altfx");
  ASSERT_FALSE(dir.empty());
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  ui::ChooseMenuByKeys(r.frame, 'F', 'X');  // its wait for the frame ends with the program
  const bool ended = r.app.WaitExit();
  EXPECT_TRUE(ended) << "Alt+F, X left the program running";
  if (!ended) {
    ui::SendKey(VK_ESCAPE), ui::SendKey(VK_ESCAPE);
    program::Exit(r);
  }
}

// Window > Show Status Bar chosen by its keys the moment the frame shows
// takes the bar away for good: the rest of the start-up leaves the user's
// choice alone, and the settings written at exit keep it.
TEST(Startup, TheStatusBarTakenAwayAsTheFrameShowsStaysAway) {
  const std::string dir = program::FirstStartFolder("startup_statusbar");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(program::IniValue(dir, "StatusWindowVisible"), "1");
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::ChooseMenuByKeys(r.frame, 'W', 'S'));
  // Start-up is over once its splash has gone and the Toolbox shows.
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::FindTop({.cls = "AboutBoxClass", .pid = r.app.pid, .visible = true}); },
                            ui::kStartWait));
  EXPECT_TRUE(ui::WaitTop({.cls = "Toolbox Class", .title = "Tools", .pid = r.app.pid, .visible = true}));
  ASSERT_TRUE(ui::Settle(r.frame));
  HWND bar = ui::FindChild(r.frame, {.cls = "STATUSBARCLASS", .visible = true});
  EXPECT_FALSE(bar) << "the status bar is back";
  program::Exit(r);
  EXPECT_EQ(program::IniValue(dir, "StatusWindowVisible"), "0");
}

TEST(Startup, MissingControlLibrarySaysSoAndEnds) {
  std::string dir = ui::MakeZadiriFolder("startup_nodll", false);
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "", dir);
  ASSERT_TRUE(app);
  HWND box = ui::WaitDialog(app.pid, nullptr, ui::kStartWait);
  ASSERT_TRUE(box);
  ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  EXPECT_EQ(info.text, "Unable to Locate Required File 'ZARAZ.DLL'");
  EXPECT_EQ(info.caption, "ZAN");
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(app.WaitExit());
  EXPECT_EQ(app.ExitCode(), 0u);
}

TEST(Startup, SecondStartHandsItsNamesToTheFirst) {
  ui::DebugWindow trace;
  std::string dir = ui::MakeZadiriFolder("startup_single");
  Running first = StartIn(dir);
  ASSERT_TRUE(first.frame);

  // A second start without names only brings the first forward.
  ui::Process plain = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "", dir);
  ASSERT_TRUE(plain.WaitExit(ui::kStartWait));
  EXPECT_EQ(plain.ExitCode(), 0u);
  EXPECT_TRUE(first.app.Running());

  // With names (and a settings file, which must not take over) they reach the first.
  trace.Clear();
  ui::Process second = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "\"my picture.tga\" other.ini", dir);
  ASSERT_TRUE(second.WaitExit(ui::kStartWait));
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_NE(trace.WaitLine("Command line handed over: \"my picture.tga\" other.ini"), "");
  EXPECT_NE(trace.WaitLine("Settings file 'other.ini' of another start ignored"), "");
  EXPECT_NE(trace.WaitLine("Open 'my picture.tga'"), "");
  // A further start brings the box the first is waiting on forward with it.
  HWND box = ui::WaitDialog(first.app.pid, nullptr, ui::kWait);
  ASSERT_TRUE(box);
  ui::Process third = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "", dir);
  ASSERT_TRUE(third.WaitExit(ui::kStartWait));
  EXPECT_TRUE(ui::WaitUntil([&] {
    for (HWND w = GetWindow(first.frame, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
      if (w == box) return true;
    return false;
  }));
  std::vector<std::string> boxes = AnswerBoxes(first.app, ui::kWait, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].empty());  // the system's text for a missing file: there is no such picture

  ui::PostCommand(first.frame, CMD_FileExit);
  ASSERT_TRUE(first.app.WaitExit());
}

// A question the first instance waits on ("This Image Has Changed!", the
// picture's author edited on its information sheet) keeps the frame disabled
// and stays above it while a second start's name brings an error box up over
// it and that box is answered: a click on the frame cannot bury the question.
TEST(Startup, AWaitingQuestionStaysAboveTheDisabledFrameThroughASecondStartsError) {
  std::string dir = ui::MakeZadiriFolder("startup_question");
  tgafiles::Picture p = tgafiles::MakePicture(30, 20, 5);
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "one.tga"), tgafiles::Encode(p, {.extension = true})));
  Running first = program::StartOnFile(dir, "one.tga");
  ASSERT_TRUE(first.child);
  // Once the load has let the picture go, its own texts are on its sheet,
  // where they can be edited; until then the sheet is asked for again.
  HWND info = nullptr, author = nullptr;
  for (int tries = 0; tries < 20 && !author; tries++) {
    if (info) {
      ui::PressButton(info, IDCANCEL);
      ASSERT_TRUE(ui::WaitGone(info));
      ui::Pause(300);
    }
    info = program::CommandOpensDialog(first, CMD_WindowShowImageInfo, "Image Information");
    ASSERT_TRUE(info);
    SendMessageA(info, PSM_SETCURSEL, 1, 0);
    author = ui::WaitChild(info, {.id = 15901, .visible = true}, ui::kShortWait);
    if (author && (GetWindowLongA(author, GWL_STYLE) & ES_READONLY)) author = nullptr;
  }
  ASSERT_TRUE(author);
  SendMessageA(author, WM_SETTEXT, 0, (LPARAM) "Grace Hopper");
  ASSERT_TRUE(ui::PressButton(info, IDOK));
  ASSERT_TRUE(ui::WaitGone(info));
  ASSERT_TRUE(ui::PostCommand(first.frame, CMD_FileClose));
  HWND question = ui::WaitDialog(first.app.pid);
  ASSERT_TRUE(question);
  ASSERT_EQ(ui::ReadMessageBox(question).text, "This Image Has Changed!\nSave This Image Before Closing Window?");
  program::ExpectAboveDisabledFrame(first, question, "the question");

  ui::Process second = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "missing.tga", dir);
  ASSERT_TRUE(second.WaitExit(ui::kStartWait));
  HWND error = nullptr;
  ASSERT_TRUE(ui::WaitUntil([&] {
    for (HWND w : ui::TopWindows({.cls = "#32770", .pid = first.app.pid, .visible = true}))
      if (w != question) error = w;
    return error != nullptr;
  }));
  program::ExpectAboveDisabledFrame(first, error, "the error box");
  ASSERT_TRUE(ui::PressButton(error, IDOK));
  ASSERT_TRUE(ui::WaitGone(error));
  ASSERT_TRUE(ui::IsShown(question));
  program::ExpectAboveDisabledFrame(first, question, "the question after the error box");
  // A click on the frame's caption leaves the question in front of it.
  const RECT f = ui::WindowRect(first.frame);
  const POINT origin = ui::ToScreen(first.frame, 0, 0);
  ui::Click(first.frame, (f.left + f.right) / 2 - origin.x,
            f.top + GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2 - origin.y);
  ui::Pause(300);  // time for the frame to come wrongly over the question: it must not
  bool above = false;
  for (HWND w = GetWindow(first.frame, GW_HWNDPREV); w && !above; w = GetWindow(w, GW_HWNDPREV)) above = w == question;
  EXPECT_TRUE(above) << "the frame came over the question";

  ASSERT_TRUE(ui::PressButton(question, IDNO));
  EXPECT_TRUE(ui::WaitGone(first.child));
  ui::PostCommand(first.frame, CMD_FileExit);
  ASSERT_TRUE(first.app.WaitExit());
}

// The first instance is found while a maximised image window lengthens the
// frame's title (maximised while it loads, the window keeps its name there);
// and a start that finds the instance's mark but never its frame (that
// instance ending, or hung before its frame shows) waits a little, then
// starts itself with its names rather than doing nothing.
TEST(Startup, ASecondStartIsNeverLost) {
  ui::DebugWindow trace;
  std::string dir = ui::MakeZadiriFolder("startup_handover");
  tgafiles::Picture p = tgafiles::MakePicture(30, 20, 5);
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "one.tga"), tgafiles::Encode(p, {})));
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "two.tga"), tgafiles::Encode(p, {})));
  Running first = program::StartOnFile(dir, "one.tga");
  ASSERT_TRUE(first.child);
  // Maximised as soon as it shows, while it may still load: the load lays
  // the window out before it reads the rows, and the frame's title must keep
  // the maximised picture's name after that.
  SendMessageA(first.mdi, WM_MDIMAXIMIZE, (WPARAM)first.child, 0);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(first.pane, p); }, ui::kStartWait));
  ASSERT_TRUE(ui::WaitUntil([&] { return IsZoomed(first.child) != 0; }));
  // The picture named once, by the frame's MDI text.
  ASSERT_EQ(ui::Text(first.frame), std::string(kTitle) + " - [one.tga (1:1)]");
  ui::Process second = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "two.tga", dir);
  ASSERT_TRUE(second.WaitExit(ui::kStartWait));
  EXPECT_NE(trace.WaitLine("Command line handed over: two.tga"), "");
  EXPECT_TRUE(program::WaitImageChild(first, "two.tga (1:1)"));
  program::Exit(first);

  // The mark held by this test, with no frame behind it.
  HANDLE mark = CreateSemaphoreA(nullptr, 0, 1, "DEREZERAD");
  ASSERT_TRUE(mark);
  ASSERT_NE(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  Running alone = program::StartOnFile(dir, "two.tga");
  CloseHandle(mark);
  ASSERT_TRUE(alone.frame);
  EXPECT_TRUE(alone.child);
  EXPECT_NE(trace.WaitLine("No running instance answered: starting anew"), "");
  program::Exit(alone);
}

TEST(Startup, CommandLineNames) {
  ui::DebugWindow trace;
  std::string dir = ui::MakeZadiriFolder("startup_names");
  std::string sub = ui::JoinPath(dir, "folder.v2");
  CreateDirectoryA(sub.c_str(), nullptr);
  Touch(ui::JoinPath(sub, "a1.tga"));
  Touch(ui::JoinPath(sub, "a2.tga"));
  Touch(ui::JoinPath(sub, "b.tif"));
  std::string args = "\"" + sub + "\\*.tga\" \"holiday photo.2024.final.tif\" " + sub + "\\b.tif";
  Running r = StartIn(dir, args);
  ASSERT_TRUE(r.frame);
  // Each name is opened in order; the wildcard opens every match in its folder.
  std::vector<std::string> boxes = AnswerBoxes(r.app, ui::kWait, 4);
  ASSERT_EQ(boxes.size(), 4u);
  std::vector<std::string> opened;
  for (const std::string &line : trace.Lines())
    if (line.find("] Open '") != std::string::npos) opened.push_back(line.substr(line.find("Open '")));
  std::vector<std::string> want = {"Open '" + sub + "\\a1.tga'", "Open '" + sub + "\\a2.tga'",
                                   "Open 'holiday photo.2024.final.tif'", "Open '" + sub + "\\b.tif'"};
  std::sort(want.begin(), want.begin() + 2);
  std::sort(opened.begin(), opened.begin() + std::min<size_t>(2, opened.size()));
  EXPECT_EQ(opened, want);
  ui::PostCommand(r.frame, CMD_FileExit);
  ASSERT_TRUE(r.app.WaitExit());
}

TEST(Startup, QueueAndMissingSettingsFileOnTheCommandLine) {
  std::string dir = ui::MakeZadiriFolder("startup_inique");
  {
    // A settings file that does not exist is asked about; Cancel ends the program.
    ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "\"my settings.ini\"", dir);
    HWND box = ui::WaitDialog(app.pid, nullptr, ui::kStartWait);
    ASSERT_TRUE(box);
    ui::MessageBoxInfo info = ui::ReadMessageBox(box);
    EXPECT_EQ(info.text,
              "The Specified Config File 'my settings.ini' Does Not Exist.\nIf You Choose OK, A New Config File Will "
              "Be Created.");
    ui::PressButton(box, IDCANCEL);
    ASSERT_TRUE(app.WaitExit());
    EXPECT_FALSE(ui::FindTop({.cls = "FRAMECLASS", .pid = app.pid}));
  }
  {
    // OK goes on; the queue named beside it is played at start-up.
    // A bare queue name is looked for in the queue folder.
    CreateDirectoryA(ui::JoinPath(dir, "QUEUES").c_str(), nullptr);
    std::ofstream(ui::JoinPath(dir, "QUEUES\\start.que")) << "BOGUS:START\n";
    ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "my.settings.ini start.que", dir);
    HWND box = ui::WaitDialog(app.pid, nullptr, ui::kStartWait);
    ASSERT_TRUE(box);
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    HWND frame = app.WaitFrame("FRAMECLASS");
    ASSERT_TRUE(frame);
    std::vector<std::string> boxes = AnswerBoxes(app, ui::kWait, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Unknown Command in Queue:\n\"BOGUS:START\"");
    ui::PostCommand(frame, CMD_FileExit);
    ASSERT_TRUE(app.WaitExit());
  }
}

// A logoff asks first (WM_QUERYENDSESSION); when it is cancelled
// (WM_ENDSESSION FALSE) everything stays as it was; when it goes ahead
// (WM_ENDSESSION TRUE) the process ends without a close, so the settings
// file is written then.
TEST(Startup, TheSessionEndKeepsAllUntilItEndsAndThenWritesTheSettings) {
  std::string dir = ui::MakeZadiriFolder("startup_session");
  ASSERT_FALSE(dir.empty());
  const std::string ini = ui::JoinPath(dir, "ZADIRI.INI");
  std::ofstream(ini, std::ios::binary) << "TaskManagerVisible, 1\r\nScrollStep, 13\r\n";
  tgafiles::Picture p = tgafiles::MakePicture(61, 43, 5);
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "picture.tga"), tgafiles::Encode(p, {})));
  Running r = StartIn(dir, "picture.tga");
  ASSERT_TRUE(r.frame);
  HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  HWND child = ui::WaitChild(mdi, {.cls = "CHILDCLASS", .title = "picture.tga (1:1)", .visible = true});
  ASSERT_TRUE(child);
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  ASSERT_TRUE(pane);
  HWND tm = ui::WaitTop({.cls = "TM Class", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(tm);
  auto showsPicture = [&] { return tgafiles::SameColours(tgafiles::FromCapture(ui::Capture(pane, true)), p); };
  ASSERT_TRUE(ui::WaitUntil(showsPicture));
  // The pixels show while the load still holds the image, and a busy image
  // does not let the session end: wait for the load to let go.
  ASSERT_TRUE(ui::WaitUntil([&] { return SendSessionMessage(r.frame, WM_QUERYENDSESSION, 0) == TRUE; }));
  const std::string before = ReadAll(ini);

  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    EXPECT_EQ(SendSessionMessage(r.frame, WM_QUERYENDSESSION, 0), TRUE) << "an unchanged image lets the session end";
    EXPECT_EQ(SendSessionMessage(r.frame, WM_ENDSESSION, FALSE), 0);
    EXPECT_TRUE(IsWindow(child) && ui::IsShown(child));
    EXPECT_EQ(ui::Text(child), "picture.tga (1:1)");
    EXPECT_TRUE(ui::IsShown(tm));
    EXPECT_EQ(ui::Text(r.frame), kTitle);
    InvalidateRect(pane, nullptr, FALSE);
    EXPECT_TRUE(ui::WaitUntil(showsPicture));
    EXPECT_EQ(ReadAll(ini), before) << "nothing is written while the session goes on";
  }
  ui::Screenshot(r.frame, "startup_session_cancelled.bmp");

  // The program still works as before: its commands answer.
  HWND asked = program::CommandOpensDialog(r, 6000, "New Image");  // File New
  ASSERT_TRUE(asked);
  ASSERT_TRUE(ui::PressButton(asked, IDOK));
  EXPECT_TRUE(ui::WaitChild(mdi, {.cls = "CHILDCLASS", .prefix = "(untitled) (", .visible = true}));

  // The session ends: the settings are on disk when the message returns.
  const RECT frame = ui::WindowRect(r.frame);
  EXPECT_EQ(SendSessionMessage(r.frame, WM_ENDSESSION, TRUE), 0);
  const std::string text = ReadAll(ini);
  EXPECT_NE(text.find("VMBlockSize,"), std::string::npos) << "the whole file is written";
  for (auto [key, value] :
       {std::pair<std::string, std::string>{"ScrollStep,", "13"},
        {"TaskManagerVisible,", "1"},
        {"MainWindowPosition,", std::to_string(frame.left) + "," + std::to_string(frame.top) + "," +
                                    std::to_string(frame.right) + "," + std::to_string(frame.bottom)}}) {
    size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find(" " + value + " "), std::string::npos) << line;
  }
  r.app.Kill();  // as the system ends it
  ui::RemoveTree(dir);
}

// Saved places of the frame and the task manager off the screen, partly or
// far, at the ends of what the settings file's numbers hold: both windows
// start wholly on it.
TEST(Startup, WindowsSavedFarOffTheScreenStartOnIt) {
  const std::string min = std::to_string(INT_MIN), max = std::to_string(INT_MAX);
  const struct {
    std::string frame, taskManager;
  } cases[] = {
      {min + "," + min + "," + max + "," + max, max + "," + max},
      {max + "," + max + "," + max + "," + max, min + "," + min},
      {min + "," + "0," + std::to_string(INT_MIN + 700) + ",500", std::to_string(INT_MAX - 5) + ",100"},
      {"2147483000,2147483000,2147483600,2147483500", "100," + std::to_string(INT_MAX - 20)},
      {"-300,-200,500,400", std::to_string(INT_MIN + 10) + "," + std::to_string(INT_MAX - 10)},
      {"10,10,1000,2147483647", "-200,-10"},  // partly off: moved on whole
  };
  std::string dir = ui::MakeZadiriFolder("startup_offscreen");
  ASSERT_FALSE(dir.empty());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.frame + " / " + c.taskManager);
    std::ofstream(ui::JoinPath(dir, "ZADIRI.INI"), std::ios::binary | std::ios::trunc)
        << "MainWindowPosition, " << c.frame << "\r\nTaskManagerPosition, " << c.taskManager
        << "\r\nTaskManagerVisible, 1\r\n";
    Running r = StartIn(dir);
    ASSERT_TRUE(r.frame);
    HWND tm = ui::WaitTop({.cls = "TM Class", .pid = r.app.pid, .visible = true});
    ASSERT_TRUE(tm);
    EXPECT_TRUE(OnScreen(r.frame)) << ui::WindowRect(r.frame).left << "," << ui::WindowRect(r.frame).top;
    EXPECT_TRUE(OnScreen(tm)) << ui::WindowRect(tm).left << "," << ui::WindowRect(tm).top;
    if (&c == &cases[0]) ui::Screenshot(nullptr, "startup_offscreen.bmp");
    ui::PostCommand(r.frame, 6013);
    ASSERT_TRUE(r.app.WaitExit());
  }
  ui::RemoveTree(dir);
}
