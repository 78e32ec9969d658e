// The settings table and the settings file on disk: the table's order and
// completeness, a round trip of every key, a user's file with its broken and
// out-of-range lines, the written layout against a golden file, and writing
// that never loses the old file.
#include "core/app/app.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/settingsnapshot.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using settingsnapshot::Restore;
using settingsnapshot::Snapshot;
// The built-in defaults, taken before any test changes a variable (the
// variables are constant-initialised, so they are ready before this runs).
const Snapshot kDefaults = settingsnapshot::Take();

std::string Fixture(const char *name) {
  const char *dir = getenv("ZADIRI_FIXTURES");
  return std::string(dir ? dir : "fixtures") + "/settings/" + name;
}

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWhole(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A folder of its own under the temporary folder, removed with its files.
struct TempFolder {
  std::string path;
  TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    path = std::string(base) + "zadiri-settings-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount()) + "\\";
    CreateDirectoryA(path.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const std::string &f : files()) {
      SetFileAttributesA((path + f).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((path + f).c_str());
    }
    RemoveDirectoryA(path.c_str());
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct SettingsFileTest : ::testing::Test {
  void SetUp() override { Restore(kDefaults); }
  void TearDown() override { Restore(kDefaults); }
};

}  // namespace

TEST(SettingsTable, IsSortedCompleteAndWellFormed) {
  std::ifstream in(Fixture("keys.txt"));
  std::set<std::string> expected;
  for (std::string key; std::getline(in, key);) {
    if (!key.empty() && key.back() == '\r') key.pop_back();
    if (!key.empty()) expected.insert(key);
  }
  ASSERT_EQ(expected.size(), 442u);
  ASSERT_EQ(g_settingsCount, expected.size());

  std::set<std::string> keys;
  std::set<int32_t> controls;
  std::vector<std::pair<uintptr_t, uintptr_t>> spans;
  for (size_t i = 0; i < g_settingsCount; i++) {
    const SettingsRecord &r = g_settingsTable[i];
    keys.insert(r.key);
    if (i > 0) {
      EXPECT_LT(CompareSettingKeys(g_settingsTable[i - 1].key, r.key), 0) << "out of order or twice: " << r.key;
    }
    EXPECT_EQ(FindSetting(g_settingsTable, g_settingsCount, r.key), &r) << r.key;
    EXPECT_EQ(std::strcspn(r.key, ",; \t\""), std::strlen(r.key)) << r.key;
    EXPECT_NE(r.variable, nullptr) << r.key;
    EXPECT_TRUE(r.type >= ST_INT && r.type <= ST_BYTES && r.type != ST_UNUSED) << r.key;
    bool sized = r.type == ST_TEXT || r.type == ST_TEXTPTR || r.type == ST_BYTES;
    EXPECT_EQ(sized ? r.length > 0 : r.length == 1, true) << r.key;
    EXPECT_TRUE(r.restart == 0 || r.restart == 1) << r.key;
    EXPECT_TRUE(r.outOfRange == SR_CLAMP || r.outOfRange == SR_KEEP) << r.key;
    ASSERT_NE(r.description, nullptr) << r.key;
    EXPECT_GT(std::strlen(r.description), 0u) << r.key;
    EXPECT_EQ(std::strcspn(r.description, "\r\n"), std::strlen(r.description)) << r.key;
    if (r.control) {
      EXPECT_TRUE(controls.insert(r.control).second) << "control used twice: " << r.key;
    }
    // The default lies within the limits, or a fallback key would reject its own default.
    bool shortValue = r.type == ST_SHORT || r.type == ST_SHORTCOUNT;
    if (r.minimum <= r.maximum && (shortValue || r.type == ST_INT || r.type == ST_COUNT || r.type == ST_SWITCH ||
                                   r.type == ST_CHOICE || r.type == ST_LONG)) {
      int32_t v = shortValue ? *(int16_t *)r.variable : *(int32_t *)r.variable;
      bool zeroDetects = r.outOfRange == SR_KEEP && v == 0;  // 0 asks the program to find the value
      EXPECT_TRUE(zeroDetects || (v >= r.minimum && v <= r.maximum)) << r.key;
    }
    spans.push_back({(uintptr_t)r.variable, (uintptr_t)r.variable + SettingVariableSize(r)});
  }
  EXPECT_EQ(keys, expected);
  // No two keys share a byte of their variables.
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); i++) EXPECT_LE(spans[i - 1].second, spans[i].first);
}

namespace {

// A value for every key that differs from its default and lies within its limits.
void SetTestValues() {
  for (size_t i = 0; i < g_settingsCount; i++) {
    const SettingsRecord &r = g_settingsTable[i];
    bool limited = r.minimum <= r.maximum;
    auto pick = [&](int32_t now) -> int32_t {
      if (!limited) return now == 12345 ? -777 : 12345;
      return now == r.maximum ? r.minimum : r.maximum;
    };
    switch (r.type) {
      case ST_INT:
      case ST_LONG:
      case ST_SWITCH:
      case ST_CHOICE:
      case ST_COUNT: {
        int32_t *v = (int32_t *)r.variable;
        *v = pick(*v);
        break;
      }
      case ST_SHORT:
      case ST_SHORTCOUNT: {
        int16_t *v = (int16_t *)r.variable;
        *v = (int16_t)pick(*v);
        break;
      }
      case ST_FLOAT: *(float *)r.variable = -3.25f; break;
      case ST_DOUBLE: *(double *)r.variable = *(double *)r.variable == 12.5 ? 0.75 : 12.5; break;
      case ST_TEXT: {
        std::string text = std::string("C:\\Folder of ") + r.key + "\\a, b; c.x";
        text.resize(std::min(text.size(), (size_t)r.length), 'x');
        std::memset(r.variable, 0, (size_t)r.length + 1);
        std::memcpy(r.variable, text.data(), text.size());
        break;
      }
      case ST_PAIR:
      case ST_RECT:
      case ST_QUAD: {
        int32_t *v = (int32_t *)r.variable;
        for (size_t k = 0; k < SettingVariableSize(r) / 4; k++)
          v[k] = k & 1 ? pick(v[k]) : (limited ? r.minimum + (int32_t)k : -(int32_t)k);
        break;
      }
      case ST_DOUBLEPAIR: {
        double *v = (double *)r.variable;
        v[0] = limited ? r.minimum + 0.25 : -1.5;
        v[1] = limited ? r.maximum - 0.5 : 4096.25;
        break;
      }
      case ST_BYTES: {
        uint8_t *b = (uint8_t *)r.variable;
        for (int32_t k = 0; k < r.length; k++) b[k] = (uint8_t)(k * 37 + i);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

TEST_F(SettingsFileTest, EveryKeySurvivesAWriteAndARead) {
  TempFolder folder;
  std::string path = folder.path + "ROUND.INI";
  SetTestValues();
  Snapshot written = settingsnapshot::Take();
  for (size_t i = 0; i < g_settingsCount; i++)
    EXPECT_NE(written[i], kDefaults[i]) << "the test value equals the default: " << g_settingsTable[i].key;
  ASSERT_EQ(WriteSettingsFile(path.c_str(), g_settingsTable, g_settingsCount), 0);

  Restore(kDefaults);
  ASSERT_EQ(ReadSettingsFile(path.c_str(), g_settingsTable, g_settingsCount), 1);
  Snapshot read = settingsnapshot::Take();
  for (size_t i = 0; i < g_settingsCount; i++) {
    const SettingsRecord &r = g_settingsTable[i];
    if (r.type == ST_TEXT || r.type == ST_TEXTPTR) {  // what lies after the terminating zero does not count
      EXPECT_STREQ((const char *)read[i].data(), (const char *)written[i].data()) << r.key;
    } else {
      EXPECT_EQ(read[i], written[i]) << r.key;
    }
  }
}

TEST_F(SettingsFileTest, AUsersFileIsReadAsTheUserMeantIt) {
  std::string path = Fixture("user.ini");
  ASSERT_EQ(ReadSettingsFile(path.c_str(), g_settingsTable, g_settingsCount), 1);
  EXPECT_EQ(g_MaxImageWidth, 8000);
  EXPECT_EQ(g_MaxImageMemory, 75);
  EXPECT_EQ(g_UndoEnabled, 0);
  EXPECT_EQ(g_VMReserveBlocks, 4);  // a comment line
  EXPECT_EQ(g_KeyRepeatTimes, 10);  // a value of only ";"
  EXPECT_EQ(g_BrushLine, 1);
  EXPECT_EQ(g_BrushLineSpacing, 12);
  EXPECT_STREQ(g_SpillFilePathImage, "C:\\My Spill Files\\old, new; 2\\");
  EXPECT_STREQ(g_SpillFilePathUndo, "");
  EXPECT_STREQ(g_BackupFileExtension, "OLD            ");  // the rest of the line, cut at its length
  EXPECT_STREQ(g_FileMenuImageName1, "C:\\Pictures\\holiday, 1997.tga");
  EXPECT_EQ(g_MainWindowPosition[0], 10);
  EXPECT_EQ(g_MainWindowPosition[1], 20);
  EXPECT_EQ(g_MainWindowPosition[2], 810);
  EXPECT_EQ(g_MainWindowPosition[3], 620);
  EXPECT_EQ(g_PageSetupMargins[0], 1.257);
  EXPECT_EQ(g_PageSetupMargins[1], 0.5);
  const uint8_t red[16] = {0, 0, 255, 255, 255, 127, 0, 255, 255, 255, 0, 0, 255, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&g_PrimaryColor, red, 16), 0);
  // Out of range: the nearest limit, or for choices and "detect" values the default.
  EXPECT_EQ(g_VMBlockSize, 65535);
  EXPECT_EQ(g_ScrollStep, 1);
  EXPECT_EQ(g_UndoLevels, 0);
  EXPECT_EQ(g_VICacheRows, 16384);
  EXPECT_EQ(g_StatusPalettePatchIncr, 1);
  EXPECT_EQ(g_GridUnits, 31405);
  EXPECT_EQ(g_ProcessorsInSystem, 0);
  EXPECT_EQ(g_AspectScreen, 0);
  EXPECT_EQ(g_TraceLassoTolerance, 4.0);
  EXPECT_EQ(g_ThumbPrtOptsMarginL, 0.0);
  EXPECT_EQ(g_FilterBlurRadius[0], 3);
  EXPECT_EQ(g_FilterBlurRadius[1], 1);

  // Written back, the margins keep two decimals.
  TempFolder folder;
  std::string out = folder.path + "USER.INI";
  ASSERT_EQ(WriteSettingsFile(out.c_str(), g_settingsTable, g_settingsCount), 0);
  Restore(kDefaults);
  ReadSettingsFile(out.c_str(), g_settingsTable, g_settingsCount);
  EXPECT_EQ(g_PageSetupMargins[0], 1.26);
  EXPECT_EQ(g_MaxImageWidth, 8000);
}

TEST_F(SettingsFileTest, TheWrittenLayoutMatchesTheGoldenFile) {
  SetDefaultFolders("C:\\ZADIRI\\");  // the only values that depend on the machine
  TempFolder folder;
  std::string path = folder.path + "GOLDEN.INI";
  ASSERT_EQ(WriteSettingsFile(path.c_str(), g_settingsTable, g_settingsCount), 0);
  std::string written = ReadWhole(path);
  if (getenv("ZADIRI_UPDATE_GOLDEN")) WriteWhole(Fixture("golden.ini"), written);
  std::string golden = ReadWhole(Fixture("golden.ini"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(written, golden);
  // Lines end in CR LF, and each has its value at column 33 unless the key is longer.
  std::istringstream lines(written);
  size_t n = 0;
  for (std::string line; std::getline(lines, line); n++) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    size_t comma = line.find(',');
    ASSERT_NE(comma, std::string::npos);
    if (comma < 31) {
      EXPECT_EQ(line.find_first_not_of(' ', comma + 1), 32u) << line;
    }
  }
  EXPECT_EQ(n, g_settingsCount);
}

TEST_F(SettingsFileTest, WritingReplacesTheOldFileOnlyWhenTheNewOneIsComplete) {
  TempFolder folder;
  std::string path = folder.path + "ZADIRI.INI";
  WriteWhole(path, "VMBlockSize, 524288\r\n");
  g_ScrollStep = 21;
  ASSERT_EQ(WriteIniFile(path.c_str()), 0);
  EXPECT_EQ(folder.files(), std::vector<std::string>{"ZADIRI.INI"});  // no new file left beside it
  Restore(kDefaults);
  ReadSettingsFile(path.c_str(), g_settingsTable, g_settingsCount);
  EXPECT_EQ(g_ScrollStep, 21);
  EXPECT_EQ(g_VMBlockSize, 262144);  // the whole file was replaced
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheOldFileAndNoNewOne) {
  TempFolder folder;
  std::string path = folder.path + "ZADIRI.INI";
  const std::string old = "ScrollStep, 21\r\n";
  WriteWhole(path, old);
  {
    // Another program holds the file open without sharing it: it cannot be replaced.
    UniqueHandle hold(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(hold);
    BoxCatcher boxes;
    EXPECT_EQ(WriteIniFile(path.c_str()), ZE_REPORTED);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind(path + " ", 0), 0u) << boxes.boxes()[0].text;
    EXPECT_GT(boxes.boxes()[0].text.size(), path.size() + 1) << "the error text is missing";
  }
  EXPECT_EQ(ReadWhole(path), old);
  EXPECT_EQ(folder.files(), std::vector<std::string>{"ZADIRI.INI"});

  // The name is taken by a folder: the message, and no file is left behind.
  std::string taken = folder.path + "TAKEN.INI";
  CreateDirectoryA(taken.c_str(), nullptr);
  {
    BoxCatcher boxes;
    EXPECT_EQ(WriteIniFile(taken.c_str()), ZE_REPORTED);
    EXPECT_EQ(boxes.boxes().size(), 1u);
  }
  EXPECT_EQ(folder.files(), std::vector<std::string>{"ZADIRI.INI"});
  RemoveDirectoryA(taken.c_str());

  // A folder that does not exist: the message, and nothing is made.
  std::string missing = folder.path + "no such folder\\ZADIRI.INI";
  BoxCatcher boxes;
  EXPECT_EQ(WriteIniFile(missing.c_str()), ZE_REPORTED);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(WriteIniFile(""), ZE_REPORTED);
}

TEST_F(SettingsFileTest, SwappingIntoPlaceKeepsTheOldFileOnFailure) {
  TempFolder folder;
  std::string path = folder.path + "ZADIRI.INI", temp = folder.path + "NEW.TMP";
  WriteWhole(path, "old");
  WriteWhole(temp, "new");
  EXPECT_TRUE(SwapFileIntoPlace(temp.c_str(), path.c_str()));
  EXPECT_EQ(ReadWhole(path), "new");
  EXPECT_EQ(folder.files(), std::vector<std::string>{"ZADIRI.INI"});
  // The new file is missing: the old one is back under its name.
  EXPECT_FALSE(SwapFileIntoPlace(temp.c_str(), path.c_str()));
  EXPECT_EQ(ReadWhole(path), "new");
  EXPECT_EQ(folder.files(), std::vector<std::string>{"ZADIRI.INI"});
  // No old file at all: the new one simply takes the name.
  DeleteFileA(path.c_str());
  WriteWhole(temp, "first");
  EXPECT_TRUE(SwapFileIntoPlace(temp.c_str(), path.c_str()));
  EXPECT_EQ(ReadWhole(path), "first");
  // A read-only file is refused as a replacing move refuses it: it keeps its
  // bytes and its mark, and no copy of it is left under another name.
  WriteWhole(temp, "second");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(SwapFileIntoPlace(temp.c_str(), path.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadWhole(path), "first");
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(folder.files(), (std::vector<std::string>{"NEW.TMP", "ZADIRI.INI"}));
}

TEST_F(SettingsFileTest, AHexKeyOf2048BytesIsWrittenWithoutAValueAndKeepsItsBytes) {
  static uint8_t big[2048];
  static int32_t after = 5;
  const SettingsRecord table[] = {
      {"Big", 0, big, ST_BYTES, SETTING_NO_MIN, SETTING_NO_MAX, 2048, 0, "Too big to write", SR_CLAMP},
      {"Small", 0, &after, ST_INT, SETTING_NO_MIN, SETTING_NO_MAX, 1, 0, "After it", SR_CLAMP},
  };
  TempFolder folder;
  std::string path = folder.path + "BIG.INI";
  big[0] = 0x11;
  after = 6;
  ASSERT_EQ(WriteSettingsFile(path.c_str(), table, 2), 0);
  EXPECT_EQ(ReadWhole(path), "Big," + std::string(28 + 16, ' ') + ";Too big to write\r\n" + "Small," +
                                 std::string(26, ' ') + "6" + std::string(15, ' ') + ";After it\r\n");
  big[0] = 0x22;
  after = 0;
  ReadSettingsFile(path.c_str(), table, 2);
  EXPECT_EQ(big[0], 0x22);
  EXPECT_EQ(after, 6);
}

TEST_F(SettingsFileTest, ReadingSetsTheFoldersAndTheDefaultName) {
  CopyText(g_helpFile, sizeof g_helpFile, "ZANHELP.HLP");
  CopyText(g_tutorialHelpFile, sizeof g_tutorialHelpFile, "ZANTUT.HLP");
  TempFolder folder;
  char name[MAX_PATH] = "";
  ReadIniFile(name);
  std::string program = g_programFolder;
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), '\\');
  EXPECT_EQ(std::string(name), program + "ZADIRI.INI");
  EXPECT_EQ(std::string(g_helpFile), program + "ZANHELP.HLP");
  EXPECT_EQ(std::string(g_tutorialHelpFile), program + "ZANTUT.HLP");
  EXPECT_NE(g_windowsFolder[0], 0);
  struct Case {
    const char *folder, *sub;
  } cases[] = {{g_PaletteFilePath, "COLORS\\"}, {g_BrushFilePath, "BRUSHES\\"},
               {g_FilterFilePath, "FILTERS\\"}, {g_FilterBrowsePath, "FILTERS\\"},
               {g_PluginFilePath, "PLUGINS\\"}, {g_QueueFilePath, "QUEUES\\"},
               {g_queueFolder, "QUEUES\\"},     {g_ThumbnailCatalogPath, "TNCATLOG\\"},
               {g_LassoFilePath, ""},           {g_LutFilePath, ""},
               {g_ObjectFilePath, ""},          {g_WarpFilePath, ""},
               {g_programFileFolder, ""}};
  for (const Case &c : cases) EXPECT_EQ(std::string(c.folder), program + c.sub);

  // A second read does not prefix the help files again; a named file is read
  // after the folders are set, so it can replace them.
  std::string path = folder.path + "NAMED.INI";
  WriteWhole(path, "PluginFilePath, \"D:\\Plug Ins\\\"\r\nScrollStep, 3\r\n");
  CopyText(name, sizeof name, path.c_str());
  ReadIniFile(name);
  EXPECT_EQ(std::string(name), path);
  EXPECT_EQ(std::string(g_helpFile), program + "ZANHELP.HLP");
  EXPECT_STREQ(g_PluginFilePath, "D:\\Plug Ins\\");
  EXPECT_EQ(g_ScrollStep, 3);

  // A file that does not exist leaves every default.
  Restore(kDefaults);
  std::string none = folder.path + "NONE.INI";
  CopyText(name, sizeof name, none.c_str());
  ReadIniFile(name);
  EXPECT_EQ(g_ScrollStep, 8);
  EXPECT_EQ(GetFileAttributesA(none.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ProgramFolder, PrefixTakesTheDriveAndFolderOfTheBase) {
  struct Case {
    const char *path, *base, *result;
    size_t size;
  } cases[] = {
      {"ZANHELP.HLP", "C:\\Program Files\\ZADIRI\\ZADIRI.EXE", "C:\\Program Files\\ZADIRI\\ZANHELP.HLP", 260},
      {"ZANHELP.HLP", "ZADIRI.EXE", "ZANHELP.HLP", 260},
      {"ZANHELP.HLP", "C:ZADIRI.EXE", "C:ZANHELP.HLP", 260},
      {"ZANHELP.HLP", "C:\\ZADIRI\\", "C:\\ZADIRI\\ZANHELP.HLP", 260},
      {"ZANHELP.HLP", "C:\\ZADIRI\\ZADIRI.EXE", "C:\\ZADIRI\\ZA", 13},  // cut to the buffer
  };
  for (const Case &c : cases) {
    char path[260];
    CopyText(path, sizeof path, c.path);
    PrefixProgramFolder(path, c.size, c.base);
    EXPECT_STREQ(path, c.result) << c.base;
  }
}
