// Runtime services and the option block: strings, messages and error reports,
// file wrappers, input polling, window placement, the mutex probe, and option
// snapshots across threads.
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/command.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/util/pixel.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/testthread.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <atomic>
#include <vector>

// Checks runtime services through their visible effects: BoxCatcher collects the message boxes
// that would be shown and supplies the button that answers them, and TestThread runs work beside
// the test's own thread. Much of the state here is global or belongs to a thread, such as
// TC().queue, g_frame, g_optionBlock and the random register, so tests that swap a setting save
// the old value and put it back. Where two threads must take turns, events or a join fix the order
// of their steps. The option tests run between InitThreadOptions(1) and InitThreadOptions(0),
// called by their fixture.
TEST(Strings, RingKeepsFourResults) {
  const char *first = GetResString(1800);
  EXPECT_STREQ(first, "ZAN");
  // Copies the characters, because first points into a buffer that the fifth call overwrites; the
  // copy is what the changed buffer is compared with.
  std::string keep = first;
  GetResString(1802);
  GetResString(1803);
  GetResString(1804);
  EXPECT_STREQ(first, "ZAN");  // still valid after three more
  GetResString(1802);          // the fifth reuses the first buffer
  EXPECT_STRNE(first, keep.c_str());
  EXPECT_STREQ(GetResString(59999), "");  // a missing string is empty
}

TEST(Strings, CommandNameAndHelp) {
  // Part 1 is the text before the colon, part 2 the help after it and part 0 both together. Each
  // result goes into a std::string at once, so later calls cannot change it.
  std::string name = SplitCommandHelp(6001, 1), help = SplitCommandHelp(6001, 2), whole = SplitCommandHelp(6001, 0);
  EXPECT_EQ(name, "FileOpen");
  EXPECT_FALSE(help.empty());
  // The space after the colon belongs to neither part, which is why the next check puts ": " back
  // between them.
  EXPECT_NE(help[0], ' ');
  EXPECT_EQ(whole, name + ": " + help);
  EXPECT_STREQ(SplitCommandHelp(1800, 1), "ZAN");  // no colon: the whole text
}

TEST(Messages, EveryResultCodeHasItsText) {
  struct Case {
    int code;
    const char *text;
  } cases[] = {
      {ZE_CANCELLED, "Cancelled By User"},
      {ZE_NOMEM, "Out Of Memory"},
      {ZE_UNSUPPORTED, "Image Type Is Not Supported or Is Unknown"},
      {ZE_SPILLFULL, "Virtual Image Spill File Is Full"},
      {ZE_VMFULL,
       "Out of Virtual Memory.\nPossible Causes:\n1. Your System May Have Too Little Memory.\n2. The Swap File May Be "
       "Full."},
      {ZE_UNDOROW, "UNDO Row Not Found"},
      {ZE_UNDOFULL, "UNDO Spill File Is Full"},
      {ZE_CLIPFULL, "Clipboard Spill File Is Full"},
      {ZE_TEMPBUF, "Out of Memory\nUnable to Allocate Temporary Buffer"},
      {ZE_DISKFULL, "Not Enough Space On Disk to Write File\nFree Up Some Space and Try Again"},
      {ZE_NODRIVER, "Invalid (null) File Info Struct"},
      {ZE_EOF, "Unexpected End of File"},
  };
  for (const Case &c : cases) {
    // A new catcher for each code, so the count of one box belongs to this code alone.
    BoxCatcher boxes;
    EXPECT_EQ(ReportError(c.code, "picture.tga"), c.code);
    std::string seen;
    // Gathers what was shown before the count is checked, so a failure prints the boxes. The count
    // is an ASSERT because the lines after it index box 0.
    for (const CaughtBox &b : boxes.boxes()) seen += "[" + b.caption + ": " + b.text + "] ";
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.code << " " << seen;
    EXPECT_EQ(boxes.boxes()[0].caption, "picture.tga");
    EXPECT_EQ(boxes.boxes()[0].text, c.text) << c.code;
  }
}

TEST(Messages, SystemErrorsAndNothingCodes) {
  {
    BoxCatcher boxes;
    // Zero and ZE_REPORTED come back unchanged and show nothing, so a caller can report any result
    // without testing it first and an error already shown is not shown twice.
    EXPECT_EQ(ReportError(0, "x"), 0);
    EXPECT_EQ(ReportError(ZE_REPORTED, "x"), ZE_REPORTED);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  {
    // A saved system error is shown with the system's text, then forgotten.
    BoxCatcher boxes;
    // The failed open sets the thread's last error, which SaveLastError then stores in
    // TC().lastError for the report.
    HANDLE h = CreateFileA("Z:\\no\\such\\file.tga", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SaveLastError(ZE_SYSTEM), ZE_SYSTEM);
    EXPECT_NE(TC().lastError, 0u);
    ReportError(ZE_SYSTEM, "file.tga");
    EXPECT_EQ(TC().lastError, 0u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FALSE(boxes.boxes()[0].text.empty());
    EXPECT_EQ(boxes.boxes()[0].caption, "file.tga");
  }
  {
    // Without a saved error the runtime library's text for errno is shown.
    BoxCatcher boxes;
    // errno counts only while TC().lastError is 0, as the block above left it.
    errno = ENOENT;
    ReportError(ZE_SYSTEM, nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, strerror(ENOENT));
    EXPECT_EQ(boxes.boxes()[0].caption, "ZAN");  // no name: the program's name
  }
}

TEST(Messages, AssertReportNamesFileAndLine) {
  BoxCatcher boxes;
  // Only the part after the last backslash reaches the caption, and the caller gets ZE_NOMEM,
  // whose text fills the box.
  EXPECT_EQ(ReportAssertAt("C:\\src\\effects\\mosaic.cpp", 123), ZE_NOMEM);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "File: 'mosaic.cpp', Line: 123");
  EXPECT_EQ(boxes.boxes()[0].text, "Out Of Memory");
}

TEST(Messages, LongTextsAreBounded) {
  BoxCatcher boxes;
  std::string huge(20000, 'x');
  // The full text would need 20,000 + 1 + 20,000 characters; it is cut to 1,071 and the terminator
  // takes the last place.
  ErrorBox(nullptr, nullptr, MB_OK, "%s %s", huge.c_str(), huge.c_str());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.size(), 1071u);  // the 1,072-character buffer, terminated
  char small[8];
  // The result is the number of characters stored, not the number wanted as with snprintf: 8 bytes
  // hold 7 of the 10 letters and the terminator.
  EXPECT_EQ(FormatText(small, sizeof small, "%s", "abcdefghij"), 7);
  EXPECT_STREQ(small, "abcdefg");
  EXPECT_STREQ(CopyText(small, sizeof small, "0123456789"), "0123456");
}

TEST(Messages, QueuePlaybackLogsOkBoxesButShowsQuestions) {
  QueueContext q = {};
  q.flags = QF_PLAYING | QF_NOBOXES;
  QueueContext *keep = TC().queue;
  // ErrorBox finds the queue through the thread's context. The old pointer must go back before q
  // leaves scope, or the context would point to a dead object.
  TC().queue = &q;
  {
    // The catcher answers IDNO, so the IDOK below can only come from the suppressed path.
    BoxCatcher boxes(IDNO);
    EXPECT_EQ(ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "logged %d", 1), IDOK);
    EXPECT_EQ(ReportError(ZE_NOMEM, "a.tga"), ZE_NOMEM);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(q.errorFlag, 1);
    // A question needs an answer from the user, so it is shown even under QF_NOBOXES.
    EXPECT_EQ(ErrorBox(nullptr, nullptr, MB_YESNO, "Save changes?"), IDNO);
    EXPECT_EQ(boxes.boxes().size(), 1u);
  }
  {
    // Logging without suppression: logged and still shown.
    q.flags = QF_PLAYING;
    // Cleared so that the check below sees the flag set by this box, not by the earlier ones.
    q.errorFlag = 0;
    BoxCatcher boxes;
    ErrorBox(nullptr, nullptr, MB_OK, "shown");
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(q.errorFlag, 1);
  }
  TC().queue = keep;
}

// Boxes held back while a thread holds a lock the interface needs: those
// that ask nothing wait for the release, in order; a question comes at once;
// a hold inside another does not release the outer one's boxes.
TEST(Messages, HeldBoxesWaitForTheReleaseButQuestionsDoNot) {
  BoxCatcher boxes(IDNO);
  {
    HeldBoxes held;
    // A held box returns IDOK at once, before anyone has seen it; the caller does not wait for the
    // release.
    EXPECT_EQ(ErrorBox(nullptr, "one", MB_OK | MB_ICONSTOP, "first %d", 1), IDOK);
    {
      HeldBoxes inner;
      ErrorBox(nullptr, "two", MB_OK, "second");
    }
    EXPECT_TRUE(boxes.boxes().empty()) << "shown under the hold";
    EXPECT_EQ(ErrorBox(nullptr, "ask", MB_YESNO, "Go on?"), IDNO);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The question was shown first, so the release adds the two held boxes behind it: 1 + 2 = 3,
    // with "first 1" at index 1 and "two" at index 2.
    held.Release();
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[1].text, "first 1");
    EXPECT_EQ(boxes.boxes()[2].caption, "two");
    // held is still in scope, but after Release it keeps nothing back, and its destructor shows
    // nothing a second time.
    ErrorBox(nullptr, nullptr, MB_OK, "after the release");
    EXPECT_EQ(boxes.boxes().size(), 4u);
  }
  EXPECT_EQ(boxes.boxes().size(), 4u) << "released once";
}

// Silent work: no box reaches the screen, each is answered by the button
// that goes no further; holds nest; after the last one boxes show again.
TEST(Messages, SilentBoxesAreAnsweredWithoutShowing) {
  // The catcher would answer IDYES, which no silent answer below equals, so a box that slipped
  // through would show in the result as well as in the count.
  BoxCatcher boxes(IDYES);
  {
    SilentBoxes quiet;
    const struct {
      UINT style;
      int answer;
    } kCases[] = {{MB_OK | MB_ICONSTOP, IDOK}, {MB_OKCANCEL, IDCANCEL},    {MB_YESNO, IDNO},
                  {MB_YESNOCANCEL, IDCANCEL},  {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const auto &c : kCases) EXPECT_EQ(ErrorBox(nullptr, nullptr, c.style, "style %x", c.style), c.answer);
    { SilentBoxes inner; }
    // The inner object has ended by now; had it ended the outer silence too, this would return
    // IDYES.
    EXPECT_EQ(ErrorBox(nullptr, nullptr, MB_YESNO, "after an inner hold"), IDNO);
  }
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(ErrorBox(nullptr, nullptr, MB_YESNO, "shown"), IDYES);
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    // The process number keeps two test runs at the same time out of each other's folder. The
    // trailing backslash lets tests append a file name directly.
    dir = std::string(tmp) + "zrt" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
  }
  void TearDown() override {
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA((dir + "*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
      // The listing also holds "." and ".."; DeleteFileA fails on those and the loop goes on.
      do DeleteFileA((dir + fd.cFileName).c_str());
      while (FindNextFileA(f, &fd));
      FindClose(f);
    }
    // RemoveDirectoryA takes only an empty folder, so the files go first and the search handle is
    // closed before this call. Tests must close their own file handles for the same reason.
    RemoveDirectoryA(dir.c_str());
  }
  std::string dir;
};

using Files = TempFolder;

TEST_F(Files, OpenFlagsReadWriteSeek) {
  std::string path = dir + "a.bin";
  HANDLE h = OpenFileHandle(path.c_str(), ZF_WRONLY | ZF_CREAT, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteFileBytes(h, "hello world", 11), 11u);
  // A request for no bytes returns 0 and needs no buffer.
  EXPECT_EQ(ReadFileBytes(h, nullptr, 0), 0u);
  CloseFileHandle(h);

  h = OpenFileHandle(path.c_str(), 0, ZS_DENYNONE_READ);  // read only, existing
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[16] = {};
  // The last argument is the origin: 0 is the start, 1 the current position and 2 the end. The
  // result is the new position from the start.
  EXPECT_EQ(SeekFile(h, 6, 0), 6);
  // Asks for 16 bytes at position 6 of an 11-byte file: the 5 that remain are read and counted.
  // buf was zeroed, so the text is terminated for the comparison below.
  EXPECT_EQ(ReadFileBytes(h, buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(TellFile(h), 11);
  // 5 back from the end at 11 gives 6. The next seek would land at 6 - 100, before the start of
  // the file, and returns -1.
  EXPECT_EQ(SeekFile(h, -5, 2), 6);
  EXPECT_EQ(SeekFile(h, -100, 1), -1);
  EXPECT_EQ(WriteFileBytes(h, "x", 1), 0u);  // opened for reading only
  CloseFileHandle(h);

  h = OpenFileHandle(path.c_str(), ZF_TRUNC, 0);  // truncating needs write access
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A seek to the end returns the size, so 11 shows that the content survived.
  EXPECT_EQ(SeekFile(h, 0, 2), 11);
  CloseFileHandle(h);
  h = OpenFileHandle(path.c_str(), ZF_RDWR | ZF_TRUNC, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SeekFile(h, 0, 2), 0);
  CloseFileHandle(h);

  EXPECT_EQ(OpenFileHandle((dir + "missing.bin").c_str(), 0, 0), INVALID_HANDLE_VALUE);
}

TEST_F(Files, PreallocateChecksSpaceOrExtends) {
  std::string path = dir + "b.bin";
  HANDLE h = OpenFileHandle(path.c_str(), ZF_RDWR | ZF_CREAT, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  int32_t keep = g_FileSavePreAlloc;
  // With 0 the call only checks the free space and leaves the file's size alone; with 1 it extends
  // the file.
  g_FileSavePreAlloc = 0;
  EXPECT_EQ(PreallocateFile(path.c_str(), h, 1000), ZE_OK);
  EXPECT_EQ(PreallocateFile(path.c_str(), h, (int64_t)1 << 60), ZE_DISKFULL);  // fails before writing
  EXPECT_EQ(SeekFile(h, 0, 2), 0);
  g_FileSavePreAlloc = 1;
  EXPECT_EQ(PreallocateFile(path.c_str(), h, 5000), ZE_OK);
  EXPECT_EQ(TellFile(h), 0);  // the position is kept
  EXPECT_EQ(SeekFile(h, 0, 2), 5000);
  // Asked after a header went out, the file still ends at the size given.
  EXPECT_EQ(SeekFile(h, 18, 0), 18);
  // The size is that of the whole file, not counted from the current position: the end lies at
  // 6000, not at 18 + 6000.
  EXPECT_EQ(PreallocateFile(path.c_str(), h, 6000), ZE_OK);
  EXPECT_EQ(TellFile(h), 18);
  EXPECT_EQ(SeekFile(h, 0, 2), 6000);
  g_FileSavePreAlloc = keep;
  CloseFileHandle(h);
}

TEST(Input, EscapeNeedsOnePollPerQueuedKey) {
  MSG m;
  // Empties the queue of key messages left from before, since each one would use up a poll.
  while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, 'A', 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
  // One poll takes one key message: the first removes the 'A', the second finds the released Esc,
  // and the third meets an empty queue.
  EXPECT_EQ(EscapePressed(nullptr), 0);
  EXPECT_EQ(EscapePressed(nullptr), 1);
  EXPECT_EQ(EscapePressed(nullptr), 0);
}

// A paint that began with Esc down (the press whose effect it shows) lets
// that key's release go; the next release stops it.
TEST(Input, TheReleaseOfAnEscDownAsAPaintBeganStopsNothing) {
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
  BYTE keys[256], down[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  memcpy(down, keys, sizeof down);
  // The high bit of a key's byte marks it as down. Only the copy is changed, so the real state can
  // be put back as soon as EscapeDown has read it.
  down[VK_ESCAPE] = 0x80;
  ASSERT_TRUE(SetKeyboardState(down));
  bool held = EscapeDown();
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_TRUE(held);
  for (int i = 0; i < 2; i++) PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
  // The first release belongs to the press noted in held: it is removed, returns 0 and clears
  // held. The second then counts as a new one and returns 1.
  EXPECT_EQ(EscapeReleasedAfter(&held), 0);
  EXPECT_FALSE(held);
  EXPECT_EQ(EscapeReleasedAfter(&held), 1);
  EXPECT_EQ(EscapeReleasedAfter(&held), 0) << "no release left";
}

// On the frame's thread the probe takes a released Esc waiting first among
// the releases and leaves every other key for the windows: text typed while
// objects are drawn there is not lost.
TEST(Input, EscapeOnTheFrameThreadLeavesOtherKeys) {
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
  HWND frame = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(frame);
  const HWND kept = g_frame;
  // The window was created by this thread, so pointing g_frame at it makes this the frame's thread
  // for the probe.
  g_frame = frame;
  const DWORD me = GetCurrentThreadId();
  PostThreadMessageA(me, WM_KEYDOWN, 'A', 0);
  PostThreadMessageA(me, WM_CHAR, 'a', 0);
  PostThreadMessageA(me, WM_KEYUP, 'A', 0);
  EXPECT_EQ(EscapePressed(nullptr), 0);  // a release of A waits first
  std::vector<std::pair<UINT, WPARAM>> left;
  while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) left.push_back({m.message, m.wParam});
  // The three messages are still there in the order posted, so the probe removed nothing.
  EXPECT_EQ(left, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}));
  PostThreadMessageA(me, WM_KEYDOWN, 'B', 0);
  PostThreadMessageA(me, WM_KEYUP, VK_ESCAPE, 0);
  // The 'B' key press is ahead in the queue but is no release, so Esc is the first release and is
  // taken.
  EXPECT_EQ(EscapePressed(nullptr), 1);
  left.clear();
  while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) left.push_back({m.message, m.wParam});
  EXPECT_EQ(left, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'B'}}));
  // Put back before the window is destroyed, so g_frame never names a dead window.
  g_frame = kept;
  DestroyWindow(frame);
}

TEST(Windows, PlaceWindowCentresRectanglesOffTheScreen) {
  HWND w = CreateWindowA("STATIC", "t", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RECT gone = {sw + 500, 10, sw + 700, 110};  // a second monitor that is no longer there
  PlaceWindow(w, &gone);
  // PlaceWindow also writes the corrected rectangle back to the caller. The size stays 200 by 100:
  // on a 1920 by 1080 screen the left edge is (1920 - 200) / 2 = 860 and the top (1080 - 100) / 2
  // = 490.
  RECT want = {(sw - 200) / 2, (sh - 100) / 2, (sw - 200) / 2 + 200, (sh - 100) / 2 + 100};
  EXPECT_TRUE(EqualRect(&gone, &want));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, want.left);
  // This one lies on the screen and is used as it is. The height becomes 240 - 40 = 200, from the
  // rectangle and not from the window's earlier 100.
  RECT kept = {30, 40, 330, 240};
  PlaceWindow(w, &kept);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.bottom - r.top, 200);
  DestroyWindow(w);
}

// Another thread takes mutex m and keeps it until the holder ends.
struct MutexHolder {
  // The events are declared before the thread because members are initialised in that order and
  // the thread uses both as soon as it starts. They are manual-reset, so a signal set before the
  // wait is not lost.
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr), release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  TestThread thread;
  explicit MutexHolder(HANDLE m)
      : thread([this, m] {
          // A mutex belongs to the thread that took it, so this same thread must also release it.
          WaitForSingleObject(m, INFINITE);
          SetEvent(taken);
          WaitForSingleObject(release, INFINITE);
          ReleaseMutex(m);
        }) {
    // The constructor returns only once the thread owns the mutex, so the caller can probe
    // straight away.
    WaitForSingleObject(taken, INFINITE);
  }
  ~MutexHolder() {
    // Signal, join, then close: joining first would wait for ever, and closing first would take
    // the events from a thread still using them.
    SetEvent(release);
    thread.join();
    CloseHandle(taken);
    CloseHandle(release);
  }
};

TEST(Threads, MutexProbeNeverWaits) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  EXPECT_EQ(IsMutexBusy(m), 0);
  {
    // The holder has to be another thread, because a Windows mutex can be taken again by the
    // thread that owns it. A first probe that kept m would also block the holder here.
    MutexHolder holder(m);
    EXPECT_EQ(IsMutexBusy(m), 1);
  }
  EXPECT_EQ(IsMutexBusy(m), 0);
  CloseHandle(m);
}

// The tool windows probe an image's mutex while a task may check whether
// another task holds it: the probes alone never read as held; a task that
// keeps it does.
TEST(Threads, ProbesOfAMutexAreNotAHolder) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  std::atomic<bool> stop{false};
  TestThread prober([&] {
    while (!stop) IsMutexBusy(m);
  });
  int held = 0;
  // Adds up 20 checks made while the other thread probes, so a single false report makes the sum
  // nonzero.
  for (int i = 0; i < 20; i++) held += IsMutexHeld(m);
  stop = true;
  // The prober must have ended before m is closed, and before the holder's test below.
  prober.join();
  EXPECT_EQ(held, 0);
  {
    MutexHolder task(m);
    EXPECT_EQ(IsMutexHeld(m), 1);
  }
  EXPECT_EQ(IsMutexHeld(m), 0);
  CloseHandle(m);
}

// ---- Option block ----

class OptionsTest : public ::testing::Test {
 protected:
  // The tests rely on this call making Options() return the global block on the test's own thread.
  void SetUp() override { ASSERT_EQ(InitThreadOptions(1), 1); }
  void TearDown() override { InitThreadOptions(0); }
};

// An option block holds pointers to its own members, and a plain byte copy would leave them aimed
// at the source. This checks that all four lie between the block's first byte and its end.
static bool PointsInto(const OptionBlock *b) {
  auto inside = [b](const void *p) {
    return (const char *)p >= (const char *)b && (const char *)p < (const char *)b + sizeof *b;
  };
  return inside(b->palettePtr) && inside(b->palettePtr2) && inside(b->customFilterPtr) && inside(b->currentFilter);
}

TEST_F(OptionsTest, TaskSnapshotKeepsTheValuesOfItsStart) {
  OptionBlock *global = Options();
  ASSERT_EQ(global, g_optionBlock);
  EXPECT_TRUE(PointsInto(global));
  global->words[OB_TOOL] = CMD_ToolsBrush;
  global->currentFilter = &global->filters[3];  // FilterExplode
  // The two events fix the order: the task takes its snapshot and reads the tool, the test changes
  // the global block, and only then does the task read again.
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr), changed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  int seenBefore = 0, seenAfter = 0, filterCommand = 0;
  bool own = false;
  TestThread task([&] {
    SnapshotOptions(1);
    OptionBlock *mine = Options();
    own = mine != g_optionBlock && PointsInto(mine);
    seenBefore = mine->words[OB_TOOL];
    SetEvent(started);
    WaitForSingleObject(changed, INFINITE);
    seenAfter = Options()->words[OB_TOOL];
    // Reads through the snapshot's own pointer, which must lead to the copy's filter 3.
    filterCommand = Options()->currentFilter->words[FP_COMMAND];
    mine->words[OB_TOOL] = CMD_ToolsMagic;
    // Must come before SnapshotOptions(0), after which mine may no longer be used.
    RestoreOptions(mine);  // the task hands its values back
    SnapshotOptions(0);
  });
  WaitForSingleObject(started, INFINITE);
  global->words[OB_TOOL] = CMD_ToolsFills;  // the user changes the tool meanwhile
  SetEvent(changed);
  task.join();
  EXPECT_TRUE(own);
  EXPECT_EQ(seenBefore, CMD_ToolsBrush);
  EXPECT_EQ(seenAfter, CMD_ToolsBrush);
  EXPECT_EQ(filterCommand, CMD_FilterExplode);
  // The values handed back win over the change made meanwhile: Brush, then Fills, now Magic.
  EXPECT_EQ(global->words[OB_TOOL], CMD_ToolsMagic);
  EXPECT_TRUE(PointsInto(global));  // never into the task's freed copy
  EXPECT_EQ(global->currentFilter, &global->filters[3]);
  CloseHandle(started);
  CloseHandle(changed);
}

TEST_F(OptionsTest, CopiesRepointTheCurrentFilterByItsCommand) {
  OptionBlock *global = Options();
  OptionBlock *copy = new OptionBlock();
  // The last slot is given a command before it becomes current, so that a search by command can
  // find it, even at the end of the array.
  global->filters[FILTER_BLOCKS - 1].words[FP_COMMAND] = 6905;  // a plug-in filter
  global->currentFilter = &global->filters[FILTER_BLOCKS - 1];
  CloneOptionBlock(copy);
  EXPECT_TRUE(PointsInto(copy));
  // The same slot, but in the copy's array; the global block's address here would tie the copy to
  // a block that can change under it.
  EXPECT_EQ(copy->currentFilter, &copy->filters[FILTER_BLOCKS - 1]);
  copy->currentFilter = &copy->filters[8];  // FilterCustom
  RestoreOptions(copy);
  EXPECT_EQ(global->currentFilter, &global->filters[8]);
  RestoreOptions(global);  // the global block itself: nothing happens
  EXPECT_EQ(global->currentFilter, &global->filters[8]);
  delete copy;
}

TEST_F(OptionsTest, AThreadWithoutAContextWritesABlockOfItsOwn) {
  OptionBlock *global = Options();
  global->words[OB_TOOL] = CMD_ToolsRect;
  // Each bare thread chooses a tool through the dispatcher and reads what its
  // block holds before and after; one after the other, so a shared block
  // would show the first thread's tool to the second.
  struct Seen {
    // -1 is no value a block is expected to hold, so a thread that never ran cannot pass for one
    // that read 0.
    int before = -1, after = -1;
    bool own = false;
  } seen[2];
  for (int tool : {CMD_ToolsZoom, CMD_ToolsMover}) {
    // The comparison serves as the index: the zoom tool fills seen[0] and the mover seen[1].
    Seen &s = seen[tool == CMD_ToolsMover];
    TestThread([&s, tool] {
      OptionBlock &mine = ThreadOptions();
      // Without a context Options() gives null, while ThreadOptions() still supplies a block, and
      // it is not the global one.
      s.own = Options() == nullptr && &mine != g_optionBlock && PointsInto(&mine);
      s.before = mine.words[OB_TOOL];
      DoCommand(nullptr, WM_COMMAND, tool, 0);
      s.after = ThreadOptions().words[OB_TOOL];
    }).join();
  }
  for (const Seen &s : seen) {
    EXPECT_TRUE(s.own);
    // Zero means that the block started with neither the global rectangle tool nor the tool chosen
    // by the thread before.
    EXPECT_EQ(s.before, 0);
  }
  EXPECT_EQ(seen[0].after, CMD_ToolsZoom);
  EXPECT_EQ(seen[1].after, CMD_ToolsMover);
  EXPECT_EQ(global->words[OB_TOOL], CMD_ToolsRect);
  EXPECT_EQ(&ThreadOptions(), global) << "a thread with a context gets its block";
}

TEST_F(OptionsTest, TheMoverTogglesBackToTheToolOfItsOwnThread) {
  OptionBlock *global = Options();
  global->words[OB_TOOL] = CMD_ToolsRect;
  // The first command switches from Rect to the mover; the same command again goes back to the
  // tool in use before it.
  DoCommand(nullptr, WM_COMMAND, CMD_ToolsMover, 0);
  ASSERT_EQ(global->words[OB_TOOL], CMD_ToolsMover);
  // A task toggles the mover on its own snapshot meanwhile.
  int taskTools[2] = {};
  TestThread([&] {
    SnapshotOptions(1);
    // A different starting tool, so that a remembered tool shared between the threads would show
    // up: the last toggle below would then give Zoom instead of Rect.
    Options()->words[OB_TOOL] = CMD_ToolsZoom;
    DoCommand(nullptr, WM_COMMAND, CMD_ToolsMover, 0);
    taskTools[0] = Options()->words[OB_TOOL];
    DoCommand(nullptr, WM_COMMAND, CMD_ToolsMover, 0);
    taskTools[1] = Options()->words[OB_TOOL];
    SnapshotOptions(0);
  }).join();
  EXPECT_EQ(taskTools[0], CMD_ToolsMover);
  EXPECT_EQ(taskTools[1], CMD_ToolsZoom);
  DoCommand(nullptr, WM_COMMAND, CMD_ToolsMover, 0);
  EXPECT_EQ(global->words[OB_TOOL], CMD_ToolsRect);
}

TEST(RandomNumbers, EachThreadStepsItsOwnRegisterAndTheTableIsReadInTurn) {
  uint16_t state = 0xACE1;
  // A model of the thread's register: each call steps the local state once, and has to be made
  // exactly once for each draw being checked.
  auto next = [&state] { return state = LfsrStep(state); };
  EXPECT_EQ(LfsrRandom(0, 0, 0xACE1), next());
  // A first argument of 0 draws from the register, needs no index, and with a range of 0 returns
  // the number unreduced.
  EXPECT_EQ(GetRandom(0, nullptr, 0, 0), next());
  TestThread([] {
    // Seeds this thread's register with another value and steps it on, which would upset the
    // sequence below if the register were shared.
    LfsrRandom(0, 0, 0x1234);
    for (int i = 0; i < 100; i++) GetRandom(0, nullptr, 0, 0);
  }).join();
  EXPECT_EQ(GetRandom(0, nullptr, 0, 0), next()) << "another thread's draws leave this register alone";
  EXPECT_EQ(GetRandom(0, nullptr, 7, 1), ReduceRandom(next(), 7, 1));

  const int32_t keep = g_RandomNumberSeed;
  ASSERT_TRUE(BuildRandomTable(0x2468));
  EXPECT_EQ(g_RandomNumberSeed, 0x2468);
  std::vector<uint16_t> table(kRandomTableSize);
  // Builds the expected table apart from the one in use, from the same seed.
  FillRandomTable(table.data(), 0x2468);
  // Starts two entries before the end, so four draws cross it: size - 2, size - 1, 0, 1. Each draw
  // moves the caller's index on, which leaves it at 2.
  int index = kRandomTableSize - 2;
  for (int at : {kRandomTableSize - 2, kRandomTableSize - 1, 0, 1})
    EXPECT_EQ(GetRandom(1, &index, 0, 0), table[at]) << at;
  EXPECT_EQ(index, 2);
  index = 5;
  // With a range of 10 the entry is reduced to its remainder, 0 to 9.
  EXPECT_EQ(GetRandom(1, &index, 10, 0), table[5] % 10);
  FreeRandomTable();
  g_RandomNumberSeed = keep;
}

TEST(Options, ProcessorCountKeepsASettingAndDetectsOtherwise) {
  int32_t keep = g_ProcessorsInSystem;
  // A count that is already set is kept; 0 stands for not set and asks for detection.
  g_ProcessorsInSystem = 2;
  GetProcessorCount();
  EXPECT_EQ(g_ProcessorsInSystem, 2);
  g_ProcessorsInSystem = 0;
  GetProcessorCount();
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  EXPECT_EQ(g_ProcessorsInSystem, (int32_t)si.dwNumberOfProcessors);
  g_ProcessorsInSystem = keep;
}
