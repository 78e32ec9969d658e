// Start-up and shutdown of the whole program, driven as a user would: the
// frame and its title, File Exit and closing the frame, one instance handing
// its command line to another, command-line names, the missing control library.
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>

namespace {

const char kTitle[] = "ZAN for Windows NT";

// A started program with its frame; the trace window must exist first.
struct Running {
  ui::Process app;
  HWND frame = nullptr;
};

Running StartIn(const std::string &dir, const std::string &args = "") {
  Running r;
  r.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), args, dir);
  if (r.app) r.frame = r.app.WaitFrame("FRAMECLASS");
  return r;
}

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
  std::vector<std::string> boxes = AnswerBoxes(first.app, ui::kWait, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].empty());  // the system's text for a missing file: there is no such picture

  ui::PostCommand(first.frame, CMD_FileExit);
  ASSERT_TRUE(first.app.WaitExit());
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
    ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "my.settings.ini start.que", dir);
    HWND box = ui::WaitDialog(app.pid, nullptr, ui::kStartWait);
    ASSERT_TRUE(box);
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    HWND frame = app.WaitFrame("FRAMECLASS");
    ASSERT_TRUE(frame);
    std::vector<std::string> boxes = AnswerBoxes(app, ui::kWait, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Playing queue 'start.que' is not available yet.");
    ui::PostCommand(frame, CMD_FileExit);
    ASSERT_TRUE(app.WaitExit());
  }
}
