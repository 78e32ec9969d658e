// The Preferences binding without windows, over a small table of its own:
// the text a control shows for each settings type, the unsigned range check,
// conversion back, pending texts through OK, Cancel and the settings writer,
// a queue line's changes, the side-effect batches, the tab ring and the
// pages' hidden values. Expected values are worked from the rules as written.
#include "panels/prefs/prefscalc.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

int32_t g_count = 7, g_flags = 214, g_wide = 16384, g_any = -1, g_switch = 1;
int16_t g_short = -5;
char g_text[11] = "PLUGINS\\";
char g_pointed[9] = "abc";
char *g_pointer = g_pointed;
uint8_t g_bytes[3] = {0x0A, 0xFF, 0x10};

SettingsRecord kTable[] = {
    {"Count", 3405, &g_count, ST_COUNT, 1, 255, 1, 0, "", SR_CLAMP},
    {"Flags", 3570, &g_flags, ST_INT, SETTING_NO_MIN, SETTING_NO_MAX, 1, 0, "", SR_CLAMP},
    {"Wide", 3259, &g_wide, ST_INT, 0, 2147483647, 1, 1, "", SR_CLAMP},  // takes effect at the next start
    {"Any", 3286, &g_any, ST_LONG, 0, -1, 1, 0, "", SR_CLAMP},
    {"Short", 3153, &g_short, ST_SHORTCOUNT, -100, 100, 1, 0, "", SR_CLAMP},
    {"Switch", 3170, &g_switch, ST_SWITCH, 0, 1, 1, 0, "", SR_CLAMP},
    {"Text", 3550, g_text, ST_TEXT, 0, -1, 10, 0, "", SR_CLAMP},
    {"Pointed", 3593, &g_pointer, ST_TEXTPTR, 0, -1, 8, 0, "", SR_CLAMP},
    {"Bytes", 3156, g_bytes, ST_BYTES, 0, -1, 3, 0, "", SR_CLAMP},
    {"Unbound", 0, &g_count, ST_COUNT, 0, 9, 1, 0, "", SR_CLAMP},
};
constexpr size_t kCount = sizeof kTable / sizeof kTable[0];

const SettingsRecord &Rec(int control) { return kTable[FindSettingByControl(kTable, kCount, control)]; }

}  // namespace

TEST(PrefsBinding, ControlsFindTheirRecords) {
  EXPECT_EQ(FindSettingByControl(kTable, kCount, 3405), 0);
  EXPECT_EQ(FindSettingByControl(kTable, kCount, 3156), 8);
  EXPECT_EQ(FindSettingByControl(kTable, kCount, 4242), -1);
  EXPECT_EQ(FindSettingByControl(kTable, kCount, 0), -1);  // an unbound record is not found by 0
}

TEST(PrefsBinding, EachTypeShowsItsText) {
  struct Case {
    int control;
    const char *text;
  } cases[] = {
      {3405, "7"}, {3570, "214"},       {3286, "-1"},  {3153, "-5"},
      {3170, "1"}, {3550, "PLUGINS\\"}, {3593, "abc"}, {3156, "0AFF10"},
  };
  for (const Case &c : cases) EXPECT_EQ(FormatPrefsValue(Rec(c.control)), c.text) << c.control;
}

TEST(PrefsBinding, NumbersAreCheckedUnsigned) {
  struct Case {
    int control;
    const char *text;
    bool accepted;
  } cases[] = {
      {3259, "-1", false},  // 4294967295 lies above 2147483647
      {3259, "2147483647", true},  {3259, "0", true},     {3405, "0", false},  {3405, "1", true},
      {3405, "255", true},         {3405, "256", false},  {3405, " 12", true},  // leading blanks are read over
      {3286, "-1", true},  // a maximum of all ones takes any number
      {3286, "-2147483648", true}, {3570, "99999", true},
  };
  for (const Case &c : cases) EXPECT_EQ(PrefsNumberInRange(Rec(c.control), c.text), c.accepted) << c.text;
  EXPECT_EQ(PrefsRangeMessage(Rec(3259)), "Please enter a number in the range 0 to 2147483647");
  EXPECT_EQ(PrefsRangeMessage(Rec(3286)), "Please enter a number in the range 0 to 4294967295");
  EXPECT_TRUE(PrefsTypeIsNumber(ST_INT) && PrefsTypeIsNumber(ST_LONG) && PrefsTypeIsNumber(ST_SHORT));
  EXPECT_FALSE(PrefsTypeIsNumber(ST_COUNT) || PrefsTypeIsNumber(ST_SWITCH) || PrefsTypeIsNumber(ST_TEXT));
}

TEST(PrefsBinding, TextsAreTrimmedAndCut) {
  EXPECT_EQ(TrimPrefsText(Rec(3405), "12 \t "), "12");
  EXPECT_EQ(TrimPrefsText(Rec(3550), "0123456789ABCDEF"), "0123456789");  // ten characters at most
  EXPECT_EQ(TrimPrefsText(Rec(3156), "0102030405"), "010203");            // three bytes
  EXPECT_EQ(TrimPrefsText(Rec(3550), " a b  "), " a b");
}

TEST(PrefsBinding, TextsConvertIntoTheVariables) {
  int32_t count = g_count;
  int16_t s = g_short;
  char text[11];
  memcpy(text, g_text, sizeof text);
  uint8_t bytes[3];
  memcpy(bytes, g_bytes, 3);
  ConvertPrefsText(Rec(3405), "42");
  ConvertPrefsText(Rec(3153), "-77");
  ConvertPrefsText(Rec(3550), "C:\\A\\VERY\\LONG\\FOLDER");
  ConvertPrefsText(Rec(3593), "xyz");
  ConvertPrefsText(Rec(3156), "1020");  // two pairs: the third byte stays
  EXPECT_EQ(g_count, 42);
  EXPECT_EQ(g_short, -77);
  EXPECT_STREQ(g_text, "C:\\A\\VERY\\");
  EXPECT_STREQ(g_pointed, "xyz");
  EXPECT_EQ(g_bytes[0], 0x10);
  EXPECT_EQ(g_bytes[1], 0x20);
  EXPECT_EQ(g_bytes[2], 0x10);
  g_count = count, g_short = s;
  memcpy(g_text, text, sizeof text);
  memcpy(g_bytes, bytes, 3);
  strcpy(g_pointed, "abc");
}

TEST(PrefsBinding, RestartEditsWaitForTheSettingsFile) {
  PrefsPending p;
  SetPending(p, 0, "9");                   // Count: at once
  SetPending(p, 2, "20000");               // Wide: at the next start
  SetPending(p, 5, "0");                   // Switch: at once
  DiscardPendingEdits(p, kTable, kCount);  // Cancel
  EXPECT_EQ(GetPending(p, 0), nullptr);
  ASSERT_NE(GetPending(p, 2), nullptr);
  EXPECT_EQ(*GetPending(p, 2), "20000");

  SetPending(p, 0, "9");
  std::vector<int> ok = ConvertPendingEdits(p, kTable, kCount, false);  // OK
  EXPECT_EQ(ok, std::vector<int>{0});
  EXPECT_EQ(g_count, 9);
  EXPECT_EQ(g_wide, 16384);  // not yet
  ASSERT_NE(GetPending(p, 2), nullptr);

  std::vector<int> file = ConvertPendingEdits(p, kTable, kCount, true);  // the settings file is written
  EXPECT_EQ(file, std::vector<int>{2});
  EXPECT_EQ(g_wide, 20000);
  EXPECT_EQ(GetPending(p, 2), nullptr);
  g_count = 7, g_wide = 16384;
}

TEST(PrefsBinding, AQueueLineAppliesOnlyWhatItChanged) {
  static const int kList[] = {3405, 3570, 3170, 4242, 0};  // 4242 has no record: skipped
  PrefsPending p;
  SnapshotPendingEdits(p, kTable, kCount, kList);
  EXPECT_EQ(*GetPending(p, 0), "7");
  g_flags = 215, g_switch = 0;  // the line's parameters
  std::vector<int> changed = ChangedPendingEdits(p, kTable, kCount, kList);
  EXPECT_EQ(changed, (std::vector<int>{1, 5}));
  EXPECT_EQ(GetPending(p, 0), nullptr);  // unchanged: dropped
  g_flags = 214, g_switch = 1;
}

TEST(PrefsBinding, ABatchFiresOncePerPageOrAtTheFirstChange) {
  // OK with a page's nine settings pending: once, at the ninth.
  PrefsBatch objects{0, 9};
  int fired = 0;
  for (int i = 0; i < 9; i++) fired += StepPrefsBatch(objects, nullptr);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(objects.counter, 0);
  // A queue line that changed three: the first fires, the others do not.
  int first = 1;
  std::vector<bool> runs;
  for (int i = 0; i < 3; i++) runs.push_back(StepPrefsBatch(objects, &first));
  EXPECT_EQ(runs, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(first, 0);
  // Four overlay settings of OK: once.
  PrefsBatch overlay{0, 4};
  fired = 0;
  for (int i = 0; i < 4; i++) fired += StepPrefsBatch(overlay, nullptr);
  EXPECT_EQ(fired, 1);
}

namespace {
bool EnabledUnlessListed(int control, void *context) {
  for (const int *c = (const int *)context; *c; c++)
    if (*c == control) return false;
  return true;
}
}  // namespace

TEST(PrefsTabRing, DisabledEndsLeaveTheRing) {
  static const int kList[] = {10, 11, 12, 13, 0};
  struct Case {
    std::vector<int> disabled;
    int start, count;
  } cases[] = {
      {{}, 0, 5},
      {{13}, 0, 4},
      {{10, 13}, 1, 3},
      {{11, 12}, 0, 5},          // inner ones stay: the dialog skips them
      {{10, 11, 12, 13}, 0, 1},  // all disabled: an empty ring
  };
  for (const Case &c : cases) {
    std::vector<int> off = c.disabled;
    off.push_back(0);
    PrefsTabRing ring;
    SetTabRing(ring, kList, 5, EnabledUnlessListed, off.data());
    EXPECT_EQ(ring.start, c.start);
    EXPECT_EQ(ring.count, c.count);
  }
}

TEST(PrefsTabRing, TabWalksPageListOkCancel) {
  static const int kList[] = {10, 11, 12, 13, 0};
  PrefsTabRing ring;
  SetTabRing(ring, kList, 5, nullptr, nullptr);
  struct Case {
    int focus;
    bool onHost, backward;
    int to;
  } cases[] = {
      {13, false, false, PREFS_TABS},
      {PREFS_TABS, true, false, PREFS_OK},
      {PREFS_OK, true, false, PREFS_CANCEL},
      {PREFS_CANCEL, true, false, 10},
      {10, false, true, PREFS_CANCEL},
      {PREFS_CANCEL, true, true, PREFS_OK},
      {PREFS_OK, true, true, PREFS_TABS},
      {PREFS_TABS, true, true, 13},
      {11, false, false, 0},
      {10, false, false, 0},
      {13, false, true, 0},
      {99, true, false, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(NextTabStop(ring, c.focus, c.onHost, c.backward), c.to) << c.focus;
  PrefsTabRing empty;
  SetTabRing(empty, kList, 1, nullptr, nullptr);
  EXPECT_EQ(NextTabStop(empty, PREFS_CANCEL, true, false), PREFS_TABS);
  EXPECT_EQ(NextTabStop(empty, PREFS_TABS, true, true), PREFS_CANCEL);
}

TEST(PrefsPages, HiddenValuesAndTheirControls) {
  // Display: Off wins over other bits and stores 1.
  EXPECT_EQ(CacheFlagsRadio(3), PREFS_CACHE_OFF);
  EXPECT_EQ(CacheFlagsRadio(2), PREFS_CACHE_TOP);
  EXPECT_EQ(CacheFlagsRadio(4), PREFS_CACHE_ALL);
  EXPECT_EQ(CacheRadioFlags(PREFS_CACHE_OFF), 1);
  EXPECT_EQ(CacheRadioFlags(PREFS_CACHE_TOP), 2);
  EXPECT_EQ(CacheRadioFlags(PREFS_CACHE_ALL), 4);
  // VMM: -15 shows Idle, 1 shows Normal and is stored as -1.
  struct Case {
    int32_t value;
    int entry;
    int32_t stored;
  } cases[] = {{0, 0, 0}, {-1, 1, -1}, {-2, 2, -2}, {-15, 3, -15}, {1, 1, -1}, {7, 1, -1}};
  for (const Case &c : cases) {
    EXPECT_EQ(ThreadPriorityEntry(c.value), c.entry) << c.value;
    EXPECT_EQ(ThreadPriorityValue(ThreadPriorityEntry(c.value)), c.stored) << c.value;
  }
  EXPECT_EQ(ThreadPriorityValue(-1), -1);
  EXPECT_EQ(ProcessPriorityValue(true), 128);
  EXPECT_EQ(ProcessPriorityValue(false), 32);
  // Warnings: 214 checks Apply Full, Save, Erase Clipboard, Objects Not Saved, New Custom Brushes.
  std::vector<int> checked;
  for (int b = 0; b < PREFS_WARN_BOXES; b++)
    if (WarningBoxChecked(214, b)) checked.push_back(PREFS_WARN_FIRST + b);
  EXPECT_EQ(checked, (std::vector<int>{3572, 3573, 3575, 3577, 3578}));
  EXPECT_EQ(SetWarningBox(214, 0, true), 215);
  EXPECT_EQ(SetWarningBox(214, 7, false), 86);
}
