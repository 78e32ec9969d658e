// The spill files of the running program: ZADIRI makes its image, undo and
// clipboard spill files in the temporary folder when it starts, and they are
// gone again when it ends.
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <string>

TEST(SpillFilesUi, ExistWhileTheProgramRunsAndAreGoneWhenItEnds) {
  std::string folder = ui::MakeZadiriFolder("spillfiles_ui");
  ASSERT_FALSE(folder.empty());
  std::string temp = ui::JoinPath(folder, "temp");
  ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
  const char *names[] = {"VUKSPILL.TMP", "VUKUNDO.TMP", "VUKCLIPB.TMP"};
  {
    ui::Process app = ui::Start(ui::JoinPath(folder, "ZADIRI.EXE"), "", folder, {"TEMP=" + temp, "TMP=" + temp});
    ASSERT_TRUE(app) << "cannot start ZADIRI.EXE, error " << GetLastError();
    HWND frame = app.WaitFrame("FRAMECLASS");
    ASSERT_TRUE(frame);
    for (const char *name : names) {
      std::string path = ui::JoinPath(temp, name);
      EXPECT_TRUE(ui::WaitUntil([&] { return ui::FileExists(path); })) << path;
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.WaitExit(ui::kWait)) << "the program did not end";
  }
  for (const char *name : names) EXPECT_FALSE(ui::FileExists(ui::JoinPath(temp, name))) << name;
  ui::RemoveTree(folder);
}
