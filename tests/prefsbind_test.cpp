// The Preferences binding inside the program: the settings writer's
// conversion of pending edits waits for the options lock that tasks read the
// settings under, queue tasks that ask for the window are served one after
// the other, each waiting for its own window, and the warning signal goes
// through the sound seam.
#include "panels/panels.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include "tests/support/docframe.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

DWORD WINAPI WriteSettings(void *) {
  CommitPrefsEdits(1);
  return 0;
}

std::vector<std::string> s_played;
BOOL RecordBeep(DWORD f, DWORD ms) {
  s_played.push_back("BEEP " + std::to_string(f) + " " + std::to_string(ms));
  return TRUE;
}
BOOL RecordPlay(const char *file) {
  s_played.push_back(std::string("WAVE ") + file);
  return TRUE;
}

}  // namespace

TEST(PrefsBinding, TheSettingsWriterWaitsForTheOptionsLock) {
  static const int kRows[] = {3173, 0};  // VICacheRows
  const int32_t before = g_VICacheRows;
  g_VICacheRows = 50;
  TrackPrefsChanges(kRows, 1);  // "50" pending
  g_VICacheRows = 77;
  HANDLE writer;
  {
    Locked<CritSec> task(g_optionsLock);  // a task reading the settings
    writer = CreateThread(nullptr, 0, WriteSettings, nullptr, 0, nullptr);
    ASSERT_TRUE(writer);
    // Without the lock the writer would be done long before this.
    EXPECT_EQ(WaitForSingleObject(writer, 500), (DWORD)WAIT_TIMEOUT);
    EXPECT_EQ(g_VICacheRows, 77) << "written while a task held the lock";
  }
  EXPECT_EQ(WaitForSingleObject(writer, INFINITE), WAIT_OBJECT_0);
  CloseHandle(writer);
  EXPECT_EQ(g_VICacheRows, 50);
  g_VICacheRows = before;
}

TEST(PrefsBinding, TheWarningSignalFollowsItsSettings) {
  const SoundProcs record = {RecordBeep, RecordPlay};
  SetSoundProcs(&record);
  struct Case {
    int32_t flags, type;
    const char *file;
    std::vector<std::string> played;
  } cases[] = {
      {214, 0, "", {}},                // bit 0 clear: silent
      {215, 0, "", {"BEEP 440 120"}},  // a beep of the frequency and length set
      {215, 1, "", {}},                // a wave file that is not named: silent
      {215, 1, "C:\\done.wav", {"WAVE C:\\done.wav"}},
  };
  const int32_t flags = g_WarningFlags, type = g_WarningType, freq = g_WarnBeepFreq, time = g_WarnBeepTime;
  g_WarnBeepFreq = 440, g_WarnBeepTime = 120;
  for (const Case &c : cases) {
    s_played.clear();
    g_WarningFlags = c.flags, g_WarningType = c.type;
    CopyText(g_WarnBeepFile, sizeof g_WarnBeepFile, c.file);
    PlayWarningSound();
    EXPECT_EQ(s_played, c.played) << c.flags << " " << c.type << " " << c.file;
  }
  g_WarningFlags = flags, g_WarningType = type, g_WarnBeepFreq = freq, g_WarnBeepTime = time;
  g_WarnBeepFile[0] = 0;
  SetSoundProcs(nullptr);
}

namespace {

// A queue's task that asks for the window with its dialog pending.
struct Asker {
  int command;
  std::unique_ptr<QueueContext> queue = std::make_unique<QueueContext>();
  HANDLE thread = nullptr;
};

DWORD WINAPI AskForWindow(void *p) {
  Asker *a = (Asker *)p;
  a->queue->flags = QF_PLAYING | QF_SHOWDIALOG;
  TC().queue = a->queue.get();
  OpenPreferencesFromTask(g_frame, a->command);
  TC().queue = nullptr;
  return 0;
}

// The Preferences window of this process, pumping the frame's messages until
// it shows (null when it never does).
HWND WaitPrefsWindow() {
  for (int i = 0; i < 1000; i++) {
    docframe::Pump();
    HWND w = FindWindowA(nullptr, "Preferences");
    DWORD pid = 0;
    if (w && GetWindowThreadProcessId(w, &pid) && pid == GetCurrentProcessId() && IsWindowVisible(w)) return w;
    Sleep(10);
  }
  return nullptr;
}

bool PumpUntilEnded(HANDLE thread) {
  for (int i = 0; i < 1000; i++) {
    docframe::Pump();
    if (WaitForSingleObject(thread, 10) == WAIT_OBJECT_0) return true;
  }
  return false;
}

}  // namespace

TEST(PrefsBinding, TasksAskingForTheWindowAreServedInTurn) {
  docframe::Ensure();
  Asker first{CMD_PreferencesDisplay}, second{CMD_PreferencesSystem};
  first.thread = CreateThread(nullptr, 0, AskForWindow, &first, 0, nullptr);
  HWND one = WaitPrefsWindow();
  ASSERT_TRUE(one) << "the first task's window never showed";
  second.thread = CreateThread(nullptr, 0, AskForWindow, &second, 0, nullptr);
  // The second task waits its turn while the first one's window is open.
  for (int i = 0; i < 20; i++) docframe::Pump(), Sleep(10);
  EXPECT_EQ(WaitForSingleObject(first.thread, 0), (DWORD)WAIT_TIMEOUT) << "the first task went on with its window open";
  EXPECT_EQ(WaitForSingleObject(second.thread, 0), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(FindWindowExA(nullptr, one, nullptr, "Preferences"), nullptr) << "two windows at once";
  PostMessageA(one, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(PumpUntilEnded(first.thread)) << "OK did not let the first task go on";
  EXPECT_FALSE(first.queue->flags & QF_SHOWDIALOG) << "after OK the first queue goes on";
  HWND two = WaitPrefsWindow();
  ASSERT_TRUE(two) << "the second task's window never showed";
  EXPECT_EQ(WaitForSingleObject(second.thread, 0), (DWORD)WAIT_TIMEOUT)
      << "the second task did not wait for its window";
  PostMessageA(two, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(PumpUntilEnded(second.thread));
  EXPECT_TRUE(second.queue->flags & QF_SHOWDIALOG) << "after Cancel the second queue's dialog stays pending";
  CloseHandle(first.thread);
  CloseHandle(second.thread);
}
