// The UI driver's own test: drives the sample program under wine as later UI
// tests drive the real one: start, windows, message boxes, keys, mouse, trace
// lines from another process, menus, screenshots, exit codes and clean-up.
#include "tests/uidriver/uidriver.h"
#include "tests/uidriver/sampleapp.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>

namespace {

std::string SamplePath() { return ui::JoinPath(ui::TestsDir(), SAMPLE_EXE); }

bool Contains(const std::vector<std::string> &v, const std::string &s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Started with UIDRIVER_ORPHAN set, this program is the helper of
// Process.ProgramsEndWithTheTestProcess: it starts the sample and dies at once.
const bool g_orphanHelper = [] {
  // An ordinary run leaves here, because the variable is unset. The initializer runs before main,
  // so the helper never gets as far as running a test.
  if (ui::EnvVar("UIDRIVER_ORPHAN").empty()) return false;
  ui::Process p = ui::Start(SamplePath());
  // TerminateProcess runs no destructors, so p cannot end the sample itself, which is what lets
  // the test see whether the sample ends without it. Exit code 7 reports that the sample's frame
  // appeared, 8 that it did not.
  TerminateProcess(GetCurrentProcess(), p.WaitFrame(SAMPLE_FRAMECLASS) ? 7 : 8);
  return true;
}();

// One sample process serves the whole group: every wine start costs seconds.
class Sample : public testing::Test {
 protected:
  static inline std::unique_ptr<ui::DebugWindow> trace;
  static inline std::unique_ptr<ui::Process> app;
  // Static, so the captureless lambdas in the tests can use them. They are looked up once for the
  // group, so a test must leave the sample running.
  static inline HWND frame, log, pad;

  static void SetUpTestSuite() {
    // The trace window has to exist before the sample starts, since the sample writes its first
    // trace line at start-up and a later test waits for that line.
    trace = std::make_unique<ui::DebugWindow>();
    app = std::make_unique<ui::Process>(ui::Start(SamplePath(), "first", "", {SAMPLE_ENV "=hello there"}));
    frame = app->WaitFrame(SAMPLE_FRAMECLASS);
    log = ui::FindChild(frame, {.id = SAMPLE_LOG_ID});
    pad = ui::FindChild(frame, {.cls = SAMPLE_PADCLASS});
  }
  static void TearDownTestSuite() {
    // Reverse order of the set-up: the writer ends before the window it writes to goes away.
    app.reset();
    trace.reset();
  }

  // Runs before each test. A failed ASSERT here skips the test body, so the tests use the handles
  // without checking them again.
  void SetUp() override {
    ASSERT_TRUE(trace->hwnd);
    ASSERT_TRUE(*app) << "cannot start " << SamplePath() << ", error " << GetLastError();
    ASSERT_TRUE(frame && log && pad);
    ASSERT_FALSE(ui::FindDialog(app->pid)) << "a message box was left open";
    // Entries logged by earlier tests lie before this index and are passed over. start_ then stays
    // put for LoggedSinceStart, while seen_ moves on with each successful Logged.
    start_ = seen_ = ui::ListItems(log).size();
  }

  // Waits for the sample to log these entries, in this order, after the ones
  // already checked; an entry ending in '*' matches by prefix. The entries
  // read last are kept for the message.
  bool Logged(std::initializer_list<std::string> entries) {
    std::vector<std::string> want(entries);
    // With the pattern "lup 120,60 moves *" the star is cut off and the rest compared as a prefix,
    // so any number of moves fits. Without a star the whole entry must be equal.
    auto fits = [](const std::string &entry, const std::string &w) {
      return w.ends_with('*') ? entry.starts_with(w.substr(0, w.size() - 1)) : entry == w;
    };
    // Each poll reads the list again and starts over from seen_, so a sequence that is half there
    // is simply tried again. Other entries may stand between the wanted ones. With seen_ at 10 and
    // matches at 11 and 13, the second search begins at 12 and seen_ becomes 14.
    bool ok = ui::WaitUntil(
        [&] {
          last_ = ui::ListItems(log);
          size_t at = seen_;
          for (const std::string &w : want) {
            // The min keeps the start iterator within the list if the list is shorter than the
            // remembered index.
            auto it = std::find_if(last_.begin() + std::min(at, last_.size()), last_.end(),
                                   [&](const std::string &e) { return fits(e, w); });
            if (it == last_.end()) return false;
            // One past the match, so the same text wanted twice needs two entries.
            at = size_t(it - last_.begin()) + 1;
          }
          // Reached when the whole sequence was found. After a timeout seen_ is unchanged and the
          // next call searches the same entries again.
          seen_ = at;
          return true;
        },
        ui::kWait);
    return ok;
  }
  // Waits for an entry logged anywhere since the test began.
  bool LoggedSinceStart(const std::string &entry) {
    // Searches from start_ and leaves seen_ alone, so it finds an entry that Logged has already
    // stepped over. It suits entries whose place among the others is not fixed. The text must
    // match in full, as there is no '*' here.
    return ui::WaitUntil([&] {
      last_ = ui::ListItems(log);
      return std::find(last_.begin() + std::min(start_, last_.size()), last_.end(), entry) != last_.end();
    });
  }
  std::string LastLog() const {
    std::string s;
    // Shows the last 12 entries: of 30 it starts at index 18. The comparison comes first because
    // size_t would wrap on a shorter list.
    for (size_t i = last_.size() > 12 ? last_.size() - 12 : 0; i < last_.size(); i++) s += last_[i] + " | ";
    return s;
  }

  size_t start_ = 0, seen_ = 0;
  std::vector<std::string> last_;
};

TEST_F(Sample, FindsTheFrameAndItsChildren) {
  EXPECT_EQ(ui::ClassName(frame), SAMPLE_FRAMECLASS);
  EXPECT_EQ(ui::Text(frame), SAMPLE_TITLE);
  EXPECT_EQ(ui::ProcessOf(frame), app->pid);
  EXPECT_EQ(ui::ThreadOf(frame), app->tid);
  EXPECT_TRUE(ui::IsShown(frame));
  EXPECT_TRUE(ui::IsEnabled(frame));
  EXPECT_EQ(ui::ParentOf(frame), nullptr);
  EXPECT_EQ(ui::OwnerOf(frame), nullptr);

  EXPECT_EQ(ui::FindTop({.title = SAMPLE_TITLE, .pid = app->pid}), frame);
  EXPECT_EQ(ui::FindTop({.cls = "uidsampleframe", .prefix = "ui driver"}), frame) << "case is ignored";
  // The class exists, but its window belongs to the sample's process and not to this one. The
  // given criteria must hold together.
  EXPECT_EQ(ui::FindTop({.cls = SAMPLE_FRAMECLASS, .pid = GetCurrentProcessId()}), nullptr);
  EXPECT_EQ(ui::FindTop({.cls = SAMPLE_FRAMECLASS, .title = "UI Driver"}), nullptr) << "a prefix is not a title";

  EXPECT_EQ(lstrcmpiA(ui::ClassName(log).c_str(), "ListBox"), 0) << ui::ClassName(log);
  EXPECT_EQ(ui::ControlId(pad), SAMPLE_PAD_ID);
  EXPECT_EQ(ui::ParentOf(pad), frame);
  EXPECT_EQ(ui::ChildWindows(frame, {}).size(), 2u);
  // Each criterion fits a different child, so no single window meets both.
  EXPECT_EQ(ui::FindChild(frame, {.cls = SAMPLE_PADCLASS, .id = SAMPLE_LOG_ID}), nullptr);

  RECT client = ui::ClientRect(pad), outer = ui::WindowRect(frame);
  EXPECT_EQ(client.left, 0);
  EXPECT_GT(client.right, 100);
  // The right and bottom edges of a client rectangle are exclusive, so the last pixel is one less
  // in each direction.
  POINT corner = ui::ToScreen(pad, client.right - 1, client.bottom - 1);
  EXPECT_TRUE(PtInRect(&outer, corner));
}

TEST_F(Sample, StartPassesArgumentsEnvironmentAndFolder) {
  // Reads the list from its beginning, because start-up entries can lie before start_, where
  // Logged would not look.
  std::vector<std::string> items = ui::ListItems(log);
  EXPECT_TRUE(Contains(items, "env hello there"));
  EXPECT_TRUE(Contains(items, "args first"));
  // The group's sample was started with an empty folder argument, and it then runs in the test's
  // own current folder.
  EXPECT_TRUE(Contains(items, "cwd " + ui::CurrentDir()));
}

TEST_F(Sample, MessageBoxIsReadAndAnsweredByIdOrText) {
  ASSERT_TRUE(ui::PostCommand(frame, CMD_ASK_OKCANCEL));
  // The command call has already returned although the box is still open, which leaves the test
  // free to answer it.
  HWND box = ui::WaitDialog(app->pid, frame);
  ASSERT_TRUE(box);
  ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  EXPECT_EQ(info.caption, SAMPLE_ASK_CAPTION);
  EXPECT_EQ(info.text, SAMPLE_ASK_TEXT);
  std::vector<int> ids;
  std::vector<std::string> texts;
  for (const ui::Button &b : info.buttons) ids.push_back(b.id), texts.push_back(b.text);
  // Sorted so that the order in which the buttons are listed does not matter; IDOK is 1 and
  // IDCANCEL is 2.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{IDOK, IDCANCEL}));
  EXPECT_TRUE(Contains(texts, "OK") && Contains(texts, "Cancel"));
  EXPECT_FALSE(ui::IsEnabled(frame)) << "the box is modal to the frame";

  // A button the box does not have gives false and leaves the box open, as the Cancel press below
  // still needs it.
  EXPECT_FALSE(ui::PressButton(box, IDYES));
  EXPECT_FALSE(ui::PressButton(box, "Maybe"));
  ASSERT_TRUE(ui::PressButton(box, IDCANCEL));
  EXPECT_TRUE(ui::WaitGone(box));
  EXPECT_TRUE(Logged({"command 211", "answer CANCEL"})) << LastLog();
  EXPECT_TRUE(ui::WaitUntil([] { return ui::IsEnabled(frame); }));

  ui::PostCommand(frame, CMD_ASK_OKCANCEL);
  ASSERT_TRUE(box = ui::WaitDialog(app->pid, frame));
  // The button reads "OK": the text is matched without regard to case.
  ASSERT_TRUE(ui::PressButton(box, "ok"));
  EXPECT_TRUE(Logged({"answer OK"})) << LastLog();
}

TEST_F(Sample, YesNoBoxIsAnswered) {
  ui::PostCommand(frame, CMD_ASK_YESNO);
  HWND box = ui::WaitDialog(app->pid);
  ASSERT_TRUE(box);
  // The wait above named no owner, so the owner is checked here.
  EXPECT_EQ(ui::OwnerOf(box), frame);
  EXPECT_EQ(ui::Buttons(box).size(), 2u);
  ASSERT_TRUE(ui::PressButton(box, IDYES));
  EXPECT_TRUE(Logged({"answer YES"})) << LastLog();

  ui::PostCommand(frame, CMD_ASK_YESNO);
  ASSERT_TRUE(box = ui::WaitDialog(app->pid));
  ASSERT_TRUE(ui::PressButton(box, "&No"));
  EXPECT_TRUE(Logged({"answer NO"})) << LastLog();
}

TEST_F(Sample, PostedKeysCarryTheKeyboardsLParam) {
  // The target's TranslateMessage queues the character, before or after the
  // key up, depending on when the target reads the key down.
  ASSERT_TRUE(ui::PostKey(pad, 'A'));
  // The low word is the repeat count 1 and the next byte the scan code, 1E for A. The key up adds
  // bits 30 and 31, the key's previous state and its release, which turns 00 into C0.
  EXPECT_TRUE(Logged({"keydown 41 001E0001", "keyup 41 C01E0001"})) << LastLog();
  // Logged has moved seen_ past the key up, and the character may stand before it, hence the
  // search from the start of the test. It is a small a because no Shift is down.
  EXPECT_TRUE(LoggedSinceStart("char a")) << LastLog();
  ui::PostKey(pad, VK_LEFT);
  // The 01 in the top byte is bit 24, the extended-key flag that tells the arrow key from the
  // numeric pad.
  EXPECT_TRUE(Logged({"keydown 25 014B0001", "keyup 25 C14B0001"})) << LastLog();
  ui::PostKey(pad, 'F', ui::kAlt);
  // Bit 29 marks Alt as held: 20 on the way down, E0 when F is released. Alt itself goes up last
  // as a plain key up with C0, bit 29 being clear by then.
  EXPECT_TRUE(Logged({"syskeydown 12 20380001", "syskeydown 46 20210001", "syskeyup 46 E0210001", "keyup 12 C0380001"}))
      << LastLog();
  EXPECT_TRUE(LoggedSinceStart("syschar f")) << LastLog();
  ui::PostChars(pad, "xY");
  EXPECT_TRUE(Logged({"char x", "char Y"})) << LastLog();
}

TEST_F(Sample, PostedKeysReachOnlyAcceleratorsWithoutModifiers) {
  ui::PostKey(pad, VK_F5);
  EXPECT_TRUE(Logged({"command 202"})) << LastLog();
  // Posting does not press Ctrl in the target's key state, so Ctrl+K is a plain K.
  ui::PostKey(pad, 'K', ui::kCtrl);
  EXPECT_TRUE(Logged({"keydown 4B 00250001", "keyup 4B C0250001"})) << LastLog();
  // last_ holds the whole log and not just this test's part, so the test that does produce command
  // 201 has to run after this one, as it does in the order written.
  EXPECT_FALSE(Contains(last_, "command 201"));
}

TEST_F(Sample, RealKeysReachAcceleratorsAndTheFocus) {
  // Real input goes to whichever window has the focus, so the frame must be in front and the pad
  // focused before any key is sent.
  ASSERT_TRUE(ui::Foreground(frame));
  EXPECT_TRUE(ui::WaitUntil([] { return ui::FocusOf(frame) == pad; }));
  // Unlike a posted key, this one changes the key state that the accelerator lookup reads, so
  // Ctrl+K becomes command 201.
  ASSERT_TRUE(ui::SendKey('K', ui::kCtrl));
  EXPECT_TRUE(Logged({"command 201"})) << LastLog();
  ASSERT_TRUE(ui::SendText("Hi!"));
  EXPECT_TRUE(Logged({"char H", "char i", "char !"})) << LastLog();
  ui::SendKey(VK_HOME);
  EXPECT_TRUE(Logged({"keydown 24 01470001", "keyup 24 C1470001"})) << LastLog();
}

TEST_F(Sample, PostedMouseMessagesArriveAtClientPoints) {
  ASSERT_TRUE(ui::PostClick(pad, 10, 20));
  EXPECT_TRUE(Logged({"ldown 10,20", "lup 10,20 moves 0"})) << LastLog();
  ui::PostClick(pad, 5, 6, ui::kRight);
  EXPECT_TRUE(Logged({"rdown 5,6", "rup 5,6"})) << LastLog();
  ui::PostDrag(pad, {10, 10}, {60, 30}, 5);
  // Posted moves are not merged, so the five steps asked for arrive as exactly five.
  EXPECT_TRUE(Logged({"ldown 10,10", "lup 60,30 moves 5"})) << LastLog();
  ui::PostDoubleClick(pad, 7, 8);
  // The button up between the two presses is left out of the list; Logged allows entries in
  // between.
  EXPECT_TRUE(Logged({"ldown 7,8", "dblclk 7,8", "lup 7,8 moves 0"})) << LastLog();
}

TEST_F(Sample, RealMouseClicksAndDrags) {
  ASSERT_TRUE(ui::Foreground(frame));
  ASSERT_TRUE(ui::Click(pad, 30, 40));
  EXPECT_TRUE(Logged({"ldown 30,40", "lup 30,40 moves 0"})) << LastLog();
  ui::Click(pad, 50, 45, ui::kRight);
  EXPECT_TRUE(Logged({"rdown 50,45", "rup 50,45"})) << LastLog();
  ASSERT_TRUE(ui::Drag(pad, {20, 20}, {120, 60}, 4));
  // Real moves may merge in the queue, as a real mouse's do.
  EXPECT_TRUE(Logged({"ldown 20,20", "lup 120,60 moves *"})) << LastLog();
  // At least one move must arrive between press and release, or the drag would look like a jump.
  EXPECT_FALSE(Contains(last_, "lup 120,60 moves 0"));
  ui::DoubleClick(pad, 70, 30);
  EXPECT_TRUE(Logged({"ldown 70,30", "dblclk 70,30"})) << LastLog();
}

// A click the program is too busy to read waits in its queue: no paint comes
// before it, and once the program goes on the paint that InputRead waits for
// comes after the click was read.
TEST_F(Sample, InputReadWaitsForAClickABusyProgramReadsLate) {
  ASSERT_TRUE(ui::Foreground(frame));
  {
    ui::Busy busy(pad);
    ASSERT_TRUE(busy);
    ASSERT_TRUE(ui::Click(pad, 33, 44));
    // While the sample is held busy the wait must run out after 500 ms. The end of the block
    // destroys busy and lets the sample go on, so the second InputRead has to stand outside it.
    EXPECT_FALSE(ui::InputRead(pad, 500));
  }
  ASSERT_TRUE(ui::InputRead(pad));
  // Reads the list once, on purpose: Logged would poll and so hide an InputRead that returned too
  // early. No other test clicks at 33,44, so the entry cannot be an older one.
  EXPECT_TRUE(Contains(ui::ListItems(log), "lup 33,44 moves 0")) << "read only after the paint";
}

TEST_F(Sample, TraceLinesFromTheProgramArriveNumbered) {
  std::string first = trace->WaitLine("Application UIDSAMPLE started.");
  // A line is a four-digit running number, the time in brackets, then the program's text.
  EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d{4} \[\d\d:\d\d\] Application UIDSAMPLE started\.)"))) << first;

  // Emptied so that the two new lines are at index 0 and 1 below.
  trace->Clear();
  EXPECT_EQ(trace->Count(), 0);
  ui::PostCommand(frame, CMD_TRACE);
  ui::PostCommand(frame, CMD_TRACE);
  // Waiting for the second line is enough, as the two commands are handled in order. The numbers
  // in the text count on in the sample, so no other test may send CMD_TRACE before this one.
  ASSERT_FALSE(trace->WaitLine(" sample trace 2").empty());
  std::vector<std::string> lines = trace->Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The window's running number continues over Clear.
  int a = std::stoi(lines[0].substr(0, 4)), b = std::stoi(lines[1].substr(0, 4));
  // The start-up line has already used up a number, so the count cannot be at 1 here.
  EXPECT_GT(a, 1);
  EXPECT_EQ(b, a + 1);
  EXPECT_NE(lines[0].find("] sample trace 1"), std::string::npos);
  EXPECT_EQ(ui::ListSelection(trace->list), 1) << "the writer selects its last line";
}

TEST_F(Sample, ReadsTheMenuWhenThePlatformAllows) {
  std::vector<ui::MenuItem> items;
  if (!ui::ReadMenu(frame, items)) {
    // wine keeps menu handles inside their process.
    EXPECT_NE(GetMenu(frame), nullptr);
    GTEST_SKIP() << "another process's menu cannot be read here";
  }
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].text, "&Test");
  // The separator counts as an item, so it takes index 3 and the checked and grayed items follow
  // at 4 and 5.
  ASSERT_EQ(items[1].items.size(), 6u);
  EXPECT_TRUE(items[1].items[3].separator);
  EXPECT_EQ(items[1].items[4].id, unsigned(CMD_CHECKED));
  EXPECT_TRUE(items[1].items[4].state & MFS_CHECKED);
  EXPECT_TRUE(items[1].items[5].state & MFS_GRAYED);
}

TEST_F(Sample, ScreenshotShowsThePaintedPad) {
  ASSERT_TRUE(ui::Foreground(frame));
  // The pad paints a red square on blue; wait until the screen shows it.
  EXPECT_TRUE(ui::WaitUntil([] { return ui::PixelAt(pad, 5, 5) == SAMPLE_SQUARE_COLOR; }))
      << std::hex << ui::PixelAt(pad, 5, 5);
  ui::Picture p = ui::Capture(pad, true);
  RECT client = ui::ClientRect(pad);
  EXPECT_EQ(p.width, client.right);
  EXPECT_EQ(p.height, client.bottom);
  // The square covers 0 to SAMPLE_SQUARE - 1 in both directions, so these two checks sit on either
  // side of its corner.
  EXPECT_EQ(p.At(SAMPLE_SQUARE - 1, SAMPLE_SQUARE - 1), SAMPLE_SQUARE_COLOR);
  EXPECT_EQ(p.At(SAMPLE_SQUARE, SAMPLE_SQUARE), SAMPLE_GROUND_COLOR);
  EXPECT_EQ(p.At(p.width - 1, p.height - 1), SAMPLE_GROUND_COLOR);
  // Column p.width is just outside the picture; such a point gives CLR_INVALID.
  EXPECT_EQ(p.At(p.width, 0), CLR_INVALID);

  const std::string file = "uidriver-sample.bmp";
  ASSERT_TRUE(ui::Screenshot(frame, file));
  RECT r = ui::WindowRect(frame);
  std::ifstream in(file, std::ios::binary);
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  in.read(reinterpret_cast<char *>(&fh), sizeof fh).read(reinterpret_cast<char *>(&ih), sizeof ih);
  ASSERT_TRUE(in);
  EXPECT_EQ(fh.bfType, 0x4D42);
  EXPECT_EQ(ih.biBitCount, 24);
  EXPECT_EQ(ih.biWidth, r.right - r.left);
  // A positive height in a bitmap header means that the rows are stored from the bottom up.
  EXPECT_EQ(ih.biHeight, r.bottom - r.top);
  in.seekg(0, std::ios::end);
  EXPECT_EQ(size_t(in.tellg()), fh.bfSize);
  // Rows are padded to a multiple of four bytes: a width of 201 needs 603 bytes and takes 604.
  EXPECT_EQ(fh.bfSize, fh.bfOffBits + ((ih.biWidth * 3 + 3) & ~3) * ih.biHeight);

  // Bottom-up rows: the pad's lower right pixel is near the file's first row.
  POINT pr = ui::ToScreen(pad, client.right - 1, client.bottom - 1);
  // Counts rows up from the bottom of the frame: with r.bottom at 300, a pixel at y 289 is in row
  // 10.
  int x = pr.x - r.left, row = (r.bottom - 1) - pr.y;
  in.seekg(fh.bfOffBits + row * ((ih.biWidth * 3 + 3) & ~3) + x * 3);
  unsigned char bgr[3] = {};
  in.read(reinterpret_cast<char *>(bgr), 3);
  // The file stores blue first while RGB takes red first, hence the reversed indices.
  EXPECT_EQ(RGB(bgr[2], bgr[1], bgr[0]), SAMPLE_GROUND_COLOR);

  ui::Picture screen = ui::Capture();
  EXPECT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(screen.height, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(Sample, SecondStartHandsItsCommandLineToTheFirst) {
  ui::Process second = ui::Start(SamplePath(), "open this.pic");
  ASSERT_TRUE(second);
  // The exit code means something only after the exit; a running process reports STILL_ACTIVE.
  ASSERT_TRUE(second.WaitExit(ui::kStartWait));
  EXPECT_EQ(second.ExitCode(), DWORD(SAMPLE_HANDED_OVER));
  EXPECT_TRUE(Logged({"copydata open this.pic"})) << LastLog();
  // The first sample must survive the hand-over, because the group shares it.
  EXPECT_TRUE(app->Running());
}

// Trace host on its own: what the program looks for at start-up.
TEST(DebugWindow, IsFoundAsTheProgramLooksForItAndNumbersLines) {
  ui::DebugWindow trace;
  // Class and title are the fixed strings by which the window is looked up, so neither can change
  // on one side alone.
  HWND w = FindWindowA("ZAN Debug Class", "ZAN Debugging Window");
  ASSERT_EQ(w, trace.hwnd);
  HWND list = GetWindow(w, GW_CHILD);
  ASSERT_EQ(list, trace.list);
  EXPECT_TRUE(GetWindowLongPtrA(list, GWL_STYLE) & LBS_HASSTRINGS);
  EXPECT_FALSE(GetWindowLongPtrA(list, GWL_STYLE) & LBS_SORT) << "lines must stay in order";
  // Each such message draws the next running number, which is how a writer numbers its lines.
  LRESULT n1 = SendMessageA(w, 0x1400, 0, 0), n2 = SendMessageA(w, 0x1400, 0, 0);
  EXPECT_EQ(n2, n1 + 1);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("zeta"));
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
  // A sorted list box would return alpha first.
  EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"zeta", "alpha"}));
  // With a wait of 0 the lines already there are still looked at, and part of a line is enough to
  // match. A line that never comes gives an empty string.
  EXPECT_EQ(trace.WaitLine("lph", 0), "alpha");
  EXPECT_EQ(trace.WaitLine("missing", 50), "");
}

TEST(Menu, IsReadFromAWindowOfThisProcess) {
  HMENU bar = CreateMenu(), popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING | MF_CHECKED, 7, "&Seven\tCtrl+7");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popup, MF_STRING | MF_GRAYED, 8, "Eight");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Numbers");
  HWND w = CreateWindowExA(0, "STATIC", "menu host", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, bar, nullptr, nullptr);
  ASSERT_TRUE(w);
  std::vector<ui::MenuItem> items;
  ASSERT_TRUE(ui::ReadMenu(w, items));
  // This also destroys the attached menu and its popup. The items were read before and remain
  // usable, texts included.
  DestroyWindow(w);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "&Numbers");
  // An entry that opens a popup has no command of its own and reads as id 0.
  EXPECT_EQ(items[0].id, 0u);
  ASSERT_EQ(items[0].items.size(), 3u);
  EXPECT_EQ(items[0].items[0].text, "&Seven\tCtrl+7");
  EXPECT_EQ(items[0].items[0].id, 7u);
  EXPECT_TRUE(items[0].items[0].state & MFS_CHECKED);
  EXPECT_TRUE(items[0].items[1].separator);
  EXPECT_TRUE(items[0].items[2].state & MFS_GRAYED);
}

// Each test here starts its own sample: none runs before.
TEST(Process, ExitCodeIsReadAndTheFolderCopyRuns) {
  std::string folder = ui::MakeProgramFolder("uidriver-copy", {SamplePath()});
  ASSERT_FALSE(folder.empty());
  std::string copy = ui::JoinPath(folder, SAMPLE_EXE);
  ASSERT_TRUE(ui::FileExists(copy));
  ui::Process p = ui::Start(copy, "", folder);
  HWND w = p.WaitFrame(SAMPLE_FRAMECLASS);
  ASSERT_TRUE(w);
  HWND log = ui::FindChild(w, {.id = SAMPLE_LOG_ID});
  EXPECT_TRUE(ui::WaitUntil([&] { return Contains(ui::ListItems(log), "cwd " + folder); }));
  EXPECT_EQ(p.ExitCode(), DWORD(STILL_ACTIVE));
  ui::PostCommand(w, CMD_QUIT42);
  ASSERT_TRUE(p.WaitExit());
  EXPECT_FALSE(p.Running());
  EXPECT_EQ(p.ExitCode(), DWORD(SAMPLE_QUIT_CODE));
  EXPECT_FALSE(IsWindow(w));
  // Comes after the exit, since Windows does not delete the file of a running program.
  EXPECT_TRUE(ui::RemoveTree(folder));
  EXPECT_FALSE(ui::FileExists(folder));
}

TEST(Process, IsKilledAtScopeEndAndMovesOwnership) {
  HANDLE watch = nullptr;
  {
    ui::Process p = ui::Start(SamplePath());
    ASSERT_TRUE(p);
    ASSERT_TRUE(p.WaitFrame(SAMPLE_FRAMECLASS));
    // A second handle keeps the process object alive after the Process object has let go of its
    // own, so the end and the exit code can still be read below.
    DuplicateHandle(GetCurrentProcess(), p.handle, GetCurrentProcess(), &watch, SYNCHRONIZE | PROCESS_QUERY_INFORMATION,
                    FALSE, 0);
    ui::Process q = std::move(p);
    // Moving leaves p empty, so q alone ends the sample at the closing brace.
    EXPECT_FALSE(p);
    EXPECT_FALSE(p.Running());
    EXPECT_TRUE(q.Running());
  }
  ASSERT_TRUE(watch);
  // A wait of 0 demands that the sample has already ended when the destructor returns, not soon
  // after.
  EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(watch, &code);
  EXPECT_EQ(code, 1u);
  CloseHandle(watch);
  // No frame and no semaphore are left behind for the next start.
  EXPECT_EQ(ui::FindTop({.cls = SAMPLE_FRAMECLASS}), nullptr);
}

TEST(Process, ProgramsEndWithTheTestProcess) {
  // Starts this same test program again; the variable turns it into the helper.
  ui::Process helper = ui::Start(ui::JoinPath(ui::TestsDir(), "uidriver_test.exe"), "", "", {"UIDRIVER_ORPHAN=1"});
  ASSERT_TRUE(helper);
  ASSERT_TRUE(helper.WaitExit(ui::kStartWait));
  ASSERT_EQ(helper.ExitCode(), 7u) << "the helper did not see the sample start";
  // Polled, as the sample may outlive the helper for a moment.
  EXPECT_TRUE(ui::WaitUntil([] { return !ui::FindTop({.cls = SAMPLE_FRAMECLASS}); }));
}

TEST(Process, StartOfAMissingProgramFails) {
  ui::Process p = ui::Start(ui::JoinPath(ui::CurrentDir(), "no-such-program.exe"));
  EXPECT_FALSE(p);
  // With no process behind it, the object gives all bits set as the exit code and never reports an
  // exit.
  EXPECT_EQ(p.ExitCode(), ~0u);
  EXPECT_FALSE(p.WaitExit(0));
}

TEST(Folders, ComeFromTheEnvironmentAndProgramFoldersAreFresh) {
  ASSERT_FALSE(ui::BinDir().empty()) << "ZADIRI_BIN is not set";
  EXPECT_TRUE(ui::FileExists(ui::ProgramPath())) << ui::ProgramPath();
  EXPECT_TRUE(ui::FileExists(ui::JoinPath(ui::SrcDir(), "CMakeLists.txt"))) << ui::SrcDir();
  EXPECT_EQ(ui::WinPath("C:\\x"), "C:\\x");
  // The drive letter that wine gives the root depends on its set-up, so the check skips it.
  EXPECT_EQ(ui::WinPath("/").substr(1), ":\\");

  std::string full = ui::MakeZadiriFolder("uidriver-full");
  ASSERT_FALSE(full.empty());
  std::ofstream(ui::JoinPath(full, "stale.txt")) << "left over";
  std::string bare = ui::MakeZadiriFolder("uidriver-full", false);
  // The same name gives the same folder, made anew each time: the stale file must be gone. Passing
  // false leaves out ZARAZ.DLL, and the default brings it back.
  ASSERT_EQ(bare, full);
  EXPECT_TRUE(ui::FileExists(ui::JoinPath(bare, "ZADIRI.EXE")));
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(bare, "ZARAZ.DLL")));
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(bare, "stale.txt")));
  full = ui::MakeZadiriFolder("uidriver-full");
  EXPECT_TRUE(ui::FileExists(ui::JoinPath(full, "ZARAZ.DLL")));
  EXPECT_TRUE(ui::RemoveTree(full));
}

}  // namespace
