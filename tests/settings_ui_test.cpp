// The settings file seen from outside the program: a first start writes every
// key at exit, a ".INI" named on the command line is the one read and written,
// a named file that does not exist is made only when the user agrees, and a
// file an editor saved as Unicode is read.
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> ExpectedKeys() {
  std::ifstream in(ui::JoinPath(ui::WinPath(ui::EnvVar("ZADIRI_FIXTURES")), "settings\\keys.txt"));
  std::set<std::string> keys;
  for (std::string key; std::getline(in, key);) {
    if (!key.empty() && key.back() == '\r') key.pop_back();
    if (!key.empty()) keys.insert(key);
  }
  return keys;
}

// The keys of a settings file, one per line, before the comma.
std::set<std::string> KeysOf(const std::string &text, size_t *lines) {
  std::set<std::string> keys;
  std::istringstream in(text);
  *lines = 0;
  for (std::string line; std::getline(in, line); ++*lines) keys.insert(line.substr(0, line.find(',')));
  return keys;
}

// The value written for a key, without the padding.
std::string ValueOf(const std::string &text, const std::string &key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + ",", 0) != 0) continue;
    std::string v = line.substr(key.size() + 1, line.find(';') - key.size() - 1);
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    return v;
  }
  return "(missing)";
}

// Closes the frame as the user would and waits for the program to end.
void CloseAndWait(ui::Process &app, HWND frame) {
  PostMessageA(frame, WM_CLOSE, 0, 0);
  bool ended = app.WaitExit(ui::kStartWait);
  if (!ended) {
    if (HWND box = ui::FindDialog(app.pid)) ADD_FAILURE() << "left open: " << ui::ReadMessageBox(box).text;
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(app.ExitCode(), 0u);
}

}  // namespace

TEST(SettingsFromOutside, AFirstStartWritesEveryKeyAtExit) {
  std::string dir = ui::MakeZadiriFolder("settings-first-start");
  ASSERT_FALSE(dir.empty());
  std::string ini = ui::JoinPath(dir, "ZADIRI.INI");
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "", dir);
  ASSERT_TRUE(app);
  HWND frame = app.WaitFrame("FRAMECLASS");
  ASSERT_TRUE(frame);
  EXPECT_FALSE(ui::FileExists(ini));  // nothing is written before the exit
  CloseAndWait(app, frame);

  ASSERT_TRUE(ui::FileExists(ini));
  size_t lines = 0;
  std::string text = ReadWhole(ini);
  EXPECT_EQ(KeysOf(text, &lines), ExpectedKeys());
  EXPECT_EQ(lines, ExpectedKeys().size());
  EXPECT_EQ(ValueOf(text, "VMBlockSize"), "262144");
  EXPECT_EQ(ValueOf(text, "PluginFilePath"), "\"" + ui::JoinPath(dir, "PLUGINS") + "\\\"");
  EXPECT_NE(ValueOf(text, "AspectScreen"), "0");  // taken from the display at start
  ui::RemoveTree(dir);
}

TEST(SettingsFromOutside, ANamedSettingsFileIsTheOneReadAndWritten) {
  std::string dir = ui::MakeZadiriFolder("settings-named");
  ASSERT_FALSE(dir.empty());
  std::string ini = ui::JoinPath(dir, "MINE.INI");
  std::ofstream(ini, std::ios::binary) << "ScrollStep, 13\r\nVMBlockSize, 0\r\nNoSuchKey, 1\r\n";
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), ini, dir);
  ASSERT_TRUE(app);
  HWND frame = app.WaitFrame("FRAMECLASS");
  ASSERT_TRUE(frame);
  CloseAndWait(app, frame);

  std::string text = ReadWhole(ini);
  size_t lines = 0;
  EXPECT_EQ(KeysOf(text, &lines), ExpectedKeys());
  EXPECT_EQ(ValueOf(text, "ScrollStep"), "13");
  EXPECT_EQ(ValueOf(text, "VMBlockSize"), "65535");  // read within its limits
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, "ZADIRI.INI")));
  ui::RemoveTree(dir);
}

TEST(SettingsFromOutside, ANamedFileThatDoesNotExistIsMadeOnlyWhenTheUserAgrees) {
  std::string dir = ui::MakeZadiriFolder("settings-new-file");
  ASSERT_FALSE(dir.empty());
  std::string ini = ui::JoinPath(dir, "NEW.INI");
  for (int answer : {IDCANCEL, IDOK}) {
    ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), ini, dir);
    ASSERT_TRUE(app);
    HWND box = ui::WaitDialog(app.pid, nullptr, ui::kStartWait);
    ASSERT_TRUE(box);
    EXPECT_NE(ui::ReadMessageBox(box).text.find("Does Not Exist"), std::string::npos);
    ui::PressButton(box, answer);
    if (answer == IDCANCEL) {
      EXPECT_TRUE(app.WaitExit(ui::kStartWait));
      EXPECT_FALSE(ui::FileExists(ini));
      continue;
    }
    HWND frame = app.WaitFrame("FRAMECLASS");
    ASSERT_TRUE(frame);
    CloseAndWait(app, frame);
    EXPECT_TRUE(ui::FileExists(ini));
  }
  size_t lines = 0;
  EXPECT_EQ(KeysOf(ReadWhole(ini), &lines), ExpectedKeys());
  ui::RemoveTree(dir);
}

// Notepad saves "Unicode" as UTF-16 with a byte-order mark, of either byte
// order, or UTF-8 with a mark: the values are read, and the file written at
// exit holds them (as 8-bit text).
TEST(SettingsFromOutside, AFileSavedAsUnicodeIsRead) {
  const std::wstring lines =
      L"ScrollStep, 13    ;a comment\r\nBackupFileExtension, \"OLD\"\r\n"
      L"ImportFilePath, \"C:\\Bilder \u00e9t\u00e9\\\"\r\nTaskManagerVisible, 1\r\n";
  // The system's own conversion is what a value the code page cannot show becomes.
  std::string path(64, '\0');
  path.resize(WideCharToMultiByte(CP_ACP, 0, L"C:\\Bilder \u00e9t\u00e9\\", -1, path.data(), 64, nullptr, nullptr) - 1);
  auto utf16 = [&](bool big) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : lines) {
      char hi = (char)(c >> 8), lo = (char)(c & 0xFF);
      bytes += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
  };
  const int utf8Size = WideCharToMultiByte(CP_UTF8, 0, lines.data(), (int)lines.size(), nullptr, 0, nullptr, nullptr);
  std::string utf8(utf8Size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, lines.data(), (int)lines.size(), utf8.data(), utf8Size, nullptr, nullptr);
  const struct {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"UTF-16 little endian", utf16(false)},
      {"UTF-16 big endian", utf16(true)},
      {"UTF-8", "\xEF\xBB\xBF" + utf8},
  };
  std::string dir = ui::MakeZadiriFolder("settings-unicode");
  ASSERT_FALSE(dir.empty());
  std::string ini = ui::JoinPath(dir, "ZADIRI.INI");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << c.bytes;
    ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "", dir);
    ASSERT_TRUE(app);
    HWND frame = app.WaitFrame("FRAMECLASS");
    ASSERT_TRUE(frame);
    // The task manager shows at start only when its key was read.
    EXPECT_TRUE(ui::WaitTop({.cls = "TM Class", .pid = app.pid, .visible = true}));
    CloseAndWait(app, frame);

    std::string text = ReadWhole(ini);
    size_t lines = 0;
    EXPECT_EQ(KeysOf(text, &lines), ExpectedKeys());
    EXPECT_EQ(ValueOf(text, "ScrollStep"), "13");
    EXPECT_EQ(ValueOf(text, "BackupFileExtension"), "\"OLD\"");
    EXPECT_EQ(ValueOf(text, "ImportFilePath"), "\"" + path + "\"");
    EXPECT_EQ(ValueOf(text, "TaskManagerVisible"), "1");
  }
  ui::RemoveTree(dir);
}
