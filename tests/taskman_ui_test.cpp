// The task manager window in this test's own process, driven through the UI
// driver: it lists the tasks started after it was shown with their progress,
// refreshes the lines every second, enables its buttons by the selected task's
// state, pauses, resumes, re-prioritises, minimises and kills through them,
// and keeps its place and rolled-up state across closing. In the real
// program: its command and key, its place above the frame, and full screen
// hiding it and bringing it back.
#include "core/commands/command.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include "tests/support/tgafiles.h"
#include <deque>
#include <atomic>
#include <cstdio>

using namespace taskimages;

namespace {

struct Job {
  std::atomic<int> rows{0};
  int total = 400;
  HANDLE go = nullptr;
  int finished = 0;
  intptr_t result = 99;
};

// Reports progress through the image's status record, one row every 25 ms.
int ProgressWorker(TaskRecord *t) {
  Job *j = (Job *)t->Data;
  ImageRecord *r = t->Image;
  if (j->go) WaitForSingleObject(j->go, 20000);
  StatusBlock *s = r->Status;
  s->total = j->total;
  CopyText(s->message, sizeof s->message, "Working");
  for (int i = 0; i < j->total; i++) {
    if (EscapePressed(nullptr)) return ReportError(ZE_CANCELLED, r->FileName);
    s->done = i;
    j->rows = i;
    Sleep(25);
  }
  s->message[0] = 0;
  return 0;
}

void Finish(TaskRecord *t) {
  Job *j = (Job *)t->Data;
  j->finished++;
  j->result = t->Result;
  MemFree(t);
}

// " (3) 40% Working": the priority label and the percentage.
bool ParseLine(const std::string &line, char *label, int *percent) {
  char text[64] = "";
  return sscanf(line.c_str(), " (%c) %d%% %63s", label, percent, text) == 3 && std::string(text) == "Working";
}

class TaskManager : public ::testing::Test {
 protected:
  SpillSetup spill_{"taskman_spill"};
  std::deque<Image> images_;  // references stay valid as images are added
  HMENU menu_ = nullptr;
  static HMODULE library_;

  static void SetUpTestSuite() {
    std::string path = ui::JoinPath(ui::BinDir(), "ZARAZ.DLL");
    library_ = LoadLibraryA(path.c_str());
    BroadcastSysColorChange();  // the colour brushes the program makes at start
  }
  void SetUp() override {
    ASSERT_NE(library_, nullptr) << "the control library is needed";
    EnsureFrame();
    g_TaskManagerVisible = 1;
    g_TaskManagerRolledUp = 0;
    g_TaskManagerPosition[0] = g_TaskManagerPosition[1] = -1;
    menu_ = CreateMenu();
    AppendMenuA(menu_, MF_STRING, CMD_WindowShowTaskman, "Show Task &Manager");
    g_mainMenu = menu_;
  }
  void TearDown() override {
    CloseTaskManager();
    ui::Pause(50);
    for (Image &im : images_) DestroyImage(im);
    g_mainMenu = nullptr;
    DestroyMenu(menu_);
  }
  Image &Add(const char *name) {
    images_.push_back(MakeImage(16, 16, 0, name));
    return images_.back();
  }
  bool Checked() { return GetMenuState(menu_, CMD_WindowShowTaskman, MF_BYCOMMAND) & MF_CHECKED; }
};
HMODULE TaskManager::library_;

HWND Button(HWND tm, int id) {
  ui::Find f;
  f.id = id;
  f.cls = CC_BITMAPBUTTON;
  return ui::FindChild(tm, f);
}

constexpr int kButtonMiddle = 11;
void Press(HWND tm, int id) { ui::PostClick(Button(tm, id), kButtonMiddle, kButtonMiddle); }

// Which of the seven buttons are enabled, in the order Kill, Suspend,
// Resume, up, down, show/hide, info.
std::string ButtonStates(HWND tm) {
  std::string s;
  for (int id = TM_KILL; id <= TM_INFO; id++) s += ui::IsEnabled(Button(tm, id)) ? '1' : '0';
  std::swap(s[3], s[4]);  // 7003 show/hide comes after the priority pair
  std::swap(s[4], s[5]);
  return s;
}

}  // namespace

TEST_F(TaskManager, ListsTasksWithProgressAndActsOnTheSelectedOne) {
  Image &early = Add("early");
  Job before;
  before.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Start(NewTask(ProgressWorker, early, Finish, TF_NOCHANGED, &before));

  ShowTaskManager();
  HWND tm = g_tools.taskManager;
  ASSERT_NE(tm, nullptr);
  EXPECT_TRUE(ui::IsShown(tm));
  EXPECT_TRUE(Checked());
  ui::Find captionFind;
  captionFind.cls = CC_CAPTIONBAR;
  HWND caption = ui::FindChild(tm, captionFind);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(ui::Text(caption), "CaptionBarMenus 4 Task Manager");
  EXPECT_EQ(ui::ControlId(caption), TM_CAPTION);
  ui::Find listFind;
  listFind.cls = "LISTBOX";
  HWND list = ui::FindChild(tm, listFind);
  ASSERT_NE(list, nullptr);
  for (int id = TM_KILL; id <= TM_INFO; id++) ASSERT_NE(Button(tm, id), nullptr) << id;
  EXPECT_EQ(ButtonStates(tm), "0000000") << "nothing is selected";
  EXPECT_TRUE(ui::ListItems(list).empty()) << "a task started before the manager was shown is listed";

  Image &im = Add("busy");
  Job job;
  Start(NewTask(ProgressWorker, im, Finish, TF_NOCHANGED, &job));
  char label = 0;
  int first = -1;
  ASSERT_TRUE(ui::WaitUntil([&] {
    std::vector<std::string> items = ui::ListItems(list);
    return items.size() == 1 && ParseLine(items[0], &label, &first) && first > 0;
  })) << (ui::ListItems(list).empty() ? std::string("no line") : ui::ListItems(list)[0]);
  EXPECT_EQ(label, '3') << "below normal, the default";
  int later = first;
  EXPECT_TRUE(ui::WaitUntil([&] { return ParseLine(ui::ListItems(list)[0], &label, &later) && later > first; }))
      << "the line is not refreshed";

  // Select the line: the buttons follow its state.
  int itemHeight = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  ui::PostClick(list, 20, itemHeight / 2);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListSelection(list) == 0; }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ButtonStates(tm) == "1101111"; })) << ButtonStates(tm);
  ui::SettledCapture(tm);  // painted before the picture is taken
  ui::Screenshot(tm, "taskman_task.bmp");

  Press(tm, TM_SUSPEND);
  ASSERT_TRUE(ui::WaitUntil([&] { return (im.r->WindowState & WST_TASKSUSPENDED) != 0; }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ButtonStates(tm) == "1011111"; })) << ButtonStates(tm);
  ui::Pause(200);
  int paused = job.rows;
  ui::Pause(400);
  EXPECT_EQ(job.rows, paused);
  // The paused line is drawn in red.
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        ui::Picture p = ui::Capture(list, true);
        for (int y = 0; y < p.height; y++)
          for (int x = 0; x < p.width; x++)
            if (p.At(x, y) == RGB(192, 0, 0)) return true;
        return false;
      },
      3000));

  Press(tm, TM_RESUME);
  ASSERT_TRUE(ui::WaitUntil([&] { return !(im.r->WindowState & WST_TASKSUSPENDED); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return job.rows > paused + 5; }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ButtonStates(tm) == "1101111"; })) << ButtonStates(tm);

  Press(tm, TM_PRIOUP);
  EXPECT_TRUE(ui::WaitUntil([&] { return TaskPriorityOf(im.r) == THREAD_PRIORITY_NORMAL; }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ParseLine(ui::ListItems(list)[0], &label, &later) && label == '4'; }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ButtonStates(tm) == "1100111"; })) << ButtonStates(tm);
  Press(tm, TM_PRIODOWN);
  EXPECT_TRUE(ui::WaitUntil([&] { return TaskPriorityOf(im.r) == THREAD_PRIORITY_BELOW_NORMAL; }));
  Press(tm, TM_PRIODOWN);
  EXPECT_TRUE(ui::WaitUntil([&] { return ParseLine(ui::ListItems(list)[0], &label, &later) && label == '2'; }));

  Press(tm, TM_SHOWHIDE);
  EXPECT_TRUE(ui::WaitUntil([&] { return IsIconic(im.child) != FALSE; }));
  Press(tm, TM_SHOWHIDE);
  EXPECT_TRUE(ui::WaitUntil([&] { return IsIconic(im.child) == FALSE; }));

  // Kill a paused task.
  Press(tm, TM_SUSPEND);
  ASSERT_TRUE(ui::WaitUntil([&] { return (im.r->WindowState & WST_TASKSUSPENDED) != 0; }));
  Press(tm, TM_KILL);
  EXPECT_EQ(AnswerTaskBox(), "Cancelled By User");
  ASSERT_TRUE(ui::WaitUntil([&] { return job.finished > 0; }));
  EXPECT_EQ(job.result, ZE_CANCELLED);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::ListItems(list).empty(); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ButtonStates(tm) == "0000000"; })) << ButtonStates(tm);

  before.total = 1;
  SetEvent(before.go);
  EXPECT_TRUE(ui::WaitUntil([&] { return before.finished > 0; }, 20000));
  CloseHandle(before.go);
}

TEST_F(TaskManager, TheCommandTogglesItAndItKeepsItsPlaceAndRollUp) {
  ShowTaskManager();
  HWND tm = g_tools.taskManager;
  ASSERT_NE(tm, nullptr);
  DoCommand(nullptr, WM_COMMAND, CMD_WindowShowTaskman, 0);
  EXPECT_FALSE(ui::IsShown(tm));
  EXPECT_EQ(g_TaskManagerVisible, 0);
  EXPECT_FALSE(Checked());
  DoCommand(nullptr, WM_COMMAND, CMD_WindowShowTaskman, 0);
  EXPECT_TRUE(ui::IsShown(tm));
  EXPECT_EQ(g_TaskManagerVisible, 1);
  EXPECT_TRUE(Checked());

  SetWindowPos(tm, nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ui::Find captionFind;
  captionFind.cls = CC_CAPTIONBAR;
  HWND caption = ui::FindChild(tm, captionFind);
  ASSERT_NE(caption, nullptr);
  RECT open = ui::WindowRect(tm);
  SendMessageA(caption, TCM_ROLLUP, 0, 0);
  RECT rolled = ui::WindowRect(tm);
  EXPECT_LT(rolled.bottom - rolled.top, open.bottom - open.top);
  CloseTaskManager();
  EXPECT_EQ(g_tools.taskManager, nullptr);
  EXPECT_FALSE(IsWindow(tm));
  EXPECT_EQ(g_TaskManagerPosition[0], 100);
  EXPECT_EQ(g_TaskManagerPosition[1], 120);
  EXPECT_EQ(g_TaskManagerRolledUp, 1);

  ShowTaskManager();
  tm = g_tools.taskManager;
  ASSERT_NE(tm, nullptr);
  RECT again = ui::WindowRect(tm);
  EXPECT_EQ(again.left, 100);
  EXPECT_EQ(again.top, 120);
  caption = ui::FindChild(tm, captionFind);
  EXPECT_EQ(SendMessageA(caption, TCM_ISROLLEDUP, 0, 0), 1);
  // The close box of the bar hides the manager, as the command does.
  SendMessageA(tm, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(ui::IsShown(tm));
  EXPECT_EQ(g_TaskManagerVisible, 0);
}

// ---- In the program ----

namespace {

std::string IniValue(const std::string &path, const std::string &key) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "(no file)";
  char line[512];
  std::string value = "(missing)";
  while (fgets(line, sizeof line, f)) {
    std::string s = line;
    if (s.rfind(key + ",", 0) != 0) continue;
    value = s.substr(key.size() + 1, s.find(';') - key.size() - 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
  }
  fclose(f);
  return value;
}

struct Program {
  ui::Process app;
  HWND frame = nullptr, tm = nullptr;
};

// Starts the program; the task manager's window exists from the start, shown
// or not.
Program StartProgram(const std::string &dir, const std::string &args = "") {
  Program p;
  p.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), args, dir);
  if (!p.app) return p;
  p.frame = p.app.WaitFrame("FRAMECLASS");
  ui::Find f;
  f.cls = "TM Class";
  f.pid = p.app.pid;
  p.tm = ui::WaitTop(f);
  return p;
}

void CloseProgram(Program &p) {
  PostMessageA(p.frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.app.WaitExit(ui::kStartWait));
  EXPECT_EQ(p.app.ExitCode(), 0u);
}

}  // namespace

TEST(TaskManagerInTheProgram, TheMenuCommandAndItsKeyShowAndHideItAndItComesBackAtTheNextStart) {
  std::string dir = ui::MakeZadiriFolder("taskman_program");
  ASSERT_FALSE(dir.empty());
  std::string ini = ui::JoinPath(dir, "ZADIRI.INI");
  {
    Program p = StartProgram(dir);
    ASSERT_TRUE(p.frame);
    ASSERT_TRUE(p.tm) << "no task manager window";
    EXPECT_FALSE(ui::IsShown(p.tm)) << "hidden until asked for";
    EXPECT_EQ(ui::OwnerOf(p.tm), p.frame);
    EXPECT_NE(ui::ThreadOf(p.tm), ui::ThreadOf(p.frame)) << "the manager runs on a thread of its own";

    ASSERT_TRUE(ui::PostCommand(p.frame, CMD_WindowShowTaskman));
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsShown(p.tm); }));
    ui::Find captionFind;
    captionFind.cls = CC_CAPTIONBAR;
    EXPECT_EQ(ui::Text(ui::FindChild(p.tm, captionFind)), "CaptionBarMenus 4 Task Manager");
    ui::Find listFind;
    listFind.cls = "LISTBOX";
    HWND list = ui::FindChild(p.tm, listFind);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(ui::ListItems(list).empty()) << "no task runs";
    EXPECT_EQ(ButtonStates(p.tm), "0000000");
    // The window lies inside the frame, at its right and bottom.
    RECT frame = ui::WindowRect(p.frame), tm = ui::WindowRect(p.tm);
    EXPECT_LE(tm.right, frame.right);
    EXPECT_LE(tm.bottom, frame.bottom);
    EXPECT_GT(tm.left, (frame.left + frame.right) / 2);
    ui::Pause(300);  // its parts paint themselves
    ui::Screenshot(p.tm, "taskman_program.bmp");

    // Ctrl+7 is the command's key: it hides the window again.
    ASSERT_TRUE(ui::Foreground(p.frame));
    ASSERT_TRUE(ui::SendKey('7', ui::kCtrl));
    EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(p.tm); }));
    ASSERT_TRUE(ui::PostCommand(p.frame, CMD_WindowShowTaskman));
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsShown(p.tm); }));
    CloseProgram(p);
  }
  EXPECT_EQ(IniValue(ini, "TaskManagerVisible"), "1");
  {
    Program p = StartProgram(dir);
    ASSERT_TRUE(p.tm);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsShown(p.tm); })) << "shown at start when it was shown at exit";
    ASSERT_TRUE(ui::PostCommand(p.frame, CMD_WindowShowTaskman));
    EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(p.tm); }));
    CloseProgram(p);
  }
  EXPECT_EQ(IniValue(ini, "TaskManagerVisible"), "0");
  ui::RemoveTree(dir);
}

namespace {

// a lies above b among the top-level windows.
bool Above(HWND a, HWND b) {
  for (HWND w = GetWindow(a, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == b) return true;
  return false;
}

bool FullScreen(HWND frame) { return !(GetWindowLongA(frame, GWL_STYLE) & WS_CAPTION); }

using tgafiles::ShowsAtFullSize;

}  // namespace

// Ctrl+7 shows the manager above the frame, and it stays there when the frame
// is clicked. Full screen (F2) shows the full-screen set, which by default
// leaves the manager out; leaving it brings the manager back, and an image
// zoomed meanwhile gets its fitted size, place and title back. Exiting, even
// in full screen, keeps the user's choice of tool windows in the settings.
TEST(TaskManagerInTheProgram, StaysAboveTheFrameAndComesBackAfterFullScreen) {
  std::string dir = ui::MakeZadiriFolder("taskman_fullscreen");
  ASSERT_FALSE(dir.empty());
  const tgafiles::Picture picture = tgafiles::MakePicture(61, 43, 7);
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "picture.tga"), tgafiles::Encode(picture, {})));
  Program p = StartProgram(dir, "picture.tga");
  ASSERT_TRUE(p.frame);
  ASSERT_TRUE(p.tm);
  HWND mdi = ui::FindChild(p.frame, {.cls = "MDICLIENT"});
  HWND child = ui::WaitChild(mdi, {.cls = "CHILDCLASS", .title = "picture.tga (1:1)", .visible = true});
  ASSERT_TRUE(child);
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  ASSERT_TRUE(pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(pane, picture); }));

  ASSERT_TRUE(ui::Foreground(p.frame));
  ASSERT_TRUE(ui::SendKey('7', ui::kCtrl));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsShown(p.tm); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return Above(p.tm, p.frame); })) << "the manager lies behind the frame";
  // A click on the frame's empty MDI area activates the frame.
  const RECT area = ui::ClientRect(mdi);
  ASSERT_TRUE(ui::Click(mdi, area.right / 3, area.bottom - 10));
  ui::WaitUntil([&] { return GetForegroundWindow() == p.frame; }, ui::kShortWait);
  EXPECT_TRUE(Above(p.tm, p.frame)) << "clicking the frame put it above the manager";
  ui::SettledCapture(nullptr);  // painted before the picture is taken
  ui::Screenshot(nullptr, "taskman_above_frame.bmp");

  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round ? "second round" : "first round");
    ASSERT_TRUE(ui::Foreground(p.frame));
    ASSERT_TRUE(ui::SendKey(VK_F2));
    ASSERT_TRUE(ui::WaitUntil([&] { return FullScreen(p.frame); }));
    EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(p.tm); })) << "the full-screen set leaves the manager out";
    // The zoom tool's click zooms in: the window says so.
    ASSERT_TRUE(ui::PostCommand(p.frame, CMD_ToolsZoom));
    const RECT c = ui::ClientRect(pane);
    ASSERT_TRUE(ui::PostClick(pane, c.right / 2, c.bottom / 2));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == "picture.tga (2:1)"; })) << ui::Text(child);
    ui::Screenshot(nullptr, "taskman_fullscreen_zoomed.bmp");

    ASSERT_TRUE(ui::Foreground(p.frame));
    ASSERT_TRUE(ui::SendKey(VK_F2));
    ASSERT_TRUE(ui::WaitUntil([&] { return !FullScreen(p.frame); }));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsShown(p.tm); })) << "the manager did not come back";
    EXPECT_TRUE(ui::WaitUntil([&] { return Above(p.tm, p.frame); }));
    // The image window has its fitted size, its title and its place in the
    // middle of the MDI area again.
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == "picture.tga (1:1)"; })) << ui::Text(child);
    EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(pane, picture); }));
    RECT w = ui::WindowRect(child);
    MapWindowPoints(nullptr, mdi, (POINT *)&w, 2);
    const RECT m = ui::ClientRect(mdi);
    EXPECT_LE(abs((w.left + w.right) - m.right), 1) << w.left << ".." << w.right << " in " << m.right;
    EXPECT_LE(abs((w.top + w.bottom) - m.bottom), 1) << w.top << ".." << w.bottom << " in " << m.bottom;
    ui::Screenshot(nullptr, "taskman_after_fullscreen.bmp");
  }

  // Exit from full screen: the settings keep what the normal view shows.
  ASSERT_TRUE(ui::Foreground(p.frame));
  ASSERT_TRUE(ui::SendKey(VK_F2));
  ASSERT_TRUE(ui::WaitUntil([&] { return FullScreen(p.frame); }));
  CloseProgram(p);
  const std::string ini = ui::JoinPath(dir, "ZADIRI.INI");
  EXPECT_EQ(IniValue(ini, "TaskManagerVisible"), "1");
  EXPECT_EQ(IniValue(ini, "FullScreenItems"), "128");
  EXPECT_EQ(IniValue(ini, "StatusWindowVisible"), "1");
  ui::RemoveTree(dir);
}
