// The LUT file's save on disk: a save that cannot replace the old file keeps
// it as it was (the new text goes to a file of its own first), and a name
// whose curve file would not fit a path is said before anything is written.
#include "effects/colour/procs.h"
#include "effects/colour/maps.h"
#include "tests/support/taskimages.h"
#include "tests/support/testthread.h"
#include <fstream>
#include <memory>
#include <sstream>

using namespace taskimages;

namespace {

std::string Folder(const char *name) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string dir = ui::JoinPath(temp, std::string(name) + std::to_string(GetCurrentProcessId()));
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

std::string Contents(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t FilesIn(const std::string &dir) {
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(ui::JoinPath(dir, "*").c_str(), &d);
  size_t n = 0;
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) n++;
  } while (FindNextFileA(h, &d));
  FindClose(h);
  return n;
}

// The save on a thread of its own, its box answered here: the result and the
// box's caption and text.
std::pair<int, std::string> SaveSaying(const std::string &path, ImageControlParams *p) {
  int rc = 0;
  TestThread t([&] { rc = LoadSaveImageControlLut(path.c_str(), 1, p); });
  std::string said;
  if (HWND box = ui::WaitDialog(GetCurrentProcessId(), nullptr, ui::kWait)) {
    said = ui::Text(box) + ": " + ui::ReadMessageBox(box).text;
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
  }
  t.join();
  return {rc, said};
}

}  // namespace

TEST(LutFileSave, AFailedSaveKeepsTheOldFileAndATooLongNameIsSaid) {
  auto p = std::make_unique<ImageControlParams>();
  InitImageControl(p.get());
  for (int i = 0; i < 256; i++) p->sets[IC_SET_RGB].tables[0][i] = (uint8_t)(255 - i);
  const std::string dir = Folder("lutsave");
  const std::string lut = ui::JoinPath(dir, "held.lut");
  {
    std::ofstream f(lut, std::ios::binary);
    f << "the old table";
  }
  // Another program holds the old file open, sharing reading only: it cannot be replaced.
  HANDLE held = CreateFileA(lut.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto [rc, said] = SaveSaying(lut, p.get());
  CloseHandle(held);
  EXPECT_EQ(rc, ZE_REPORTED);
  EXPECT_NE(said.find("held.lut"), std::string::npos) << said;
  EXPECT_NE(said.find("Access denied"), std::string::npos) << said;
  EXPECT_EQ(Contents(lut), "the old table");
  EXPECT_EQ(FilesIn(dir), 1u) << "the new text's own file is removed";
  // Let go, the same save replaces it.
  EXPECT_EQ(LoadSaveImageControlLut(lut.c_str(), 1, p.get()), ZE_OK);
  EXPECT_EQ(Contents(lut).substr(0, 8), " 255 254");

  // A name without an extension whose curve file (the name and ".CTL") passes the longest path.
  std::string name = dir + "\\";
  name += std::string(MAX_PATH - 1 - name.size(), 'n');
  ASSERT_EQ(name.size(), (size_t)MAX_PATH - 1);
  const auto [longRc, longSaid] = SaveSaying(name, p.get());
  EXPECT_EQ(longRc, ZE_REPORTED);
  EXPECT_NE(longSaid.find("nnnn"), std::string::npos) << longSaid;
  EXPECT_NE(longSaid.find("too long"), std::string::npos) << longSaid;
  EXPECT_EQ(FilesIn(dir), 1u) << "nothing written";
  DeleteFileA(lut.c_str());
  RemoveDirectoryA(dir.c_str());
}
