// Help > About in the whole program at the settings of a first start: the
// picture and the lines in their places, the version from the program file,
// the memory the system reports, the plug-ins button grey without plug-ins,
// and the frame disabled until a key (Esc among them) or a click closes the
// box.
#include "tests/support/program.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>

TEST(AboutBoxUi, ShowsTheVersionAndMemoryUntilAKeyCloses) {
  const std::string dir = program::FirstStartFolder("about_box");
  ASSERT_FALSE(dir.empty());
  program::Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  // Posted, the command runs once start-up is over; until then the window
  // of that class is the splash, which has no version line.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_HelpAbout));
  HWND about = nullptr, version = nullptr;
  const auto detailsShown = [&] {
    about = ui::FindTop({.cls = "AboutBoxClass", .pid = r.app.pid, .visible = true});
    version = about ? ui::FindChild(about, {.id = 28602}) : nullptr;
    return version && ui::IsShown(version);
  };
  ASSERT_TRUE(ui::WaitUntil(detailsShown));
  ui::Screenshot(about, "about.bmp");
  const RECT client = ui::ClientRect(about);
  EXPECT_EQ(client.right, 500);
  EXPECT_EQ(client.bottom, 380);
  const RECT picture = ui::ClientRect(ui::FindChild(about, {.id = 28601}));
  EXPECT_EQ(picture.right, 500);
  EXPECT_EQ(picture.bottom, 332);
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(r.frame); }));

  EXPECT_EQ(ui::Text(version), "Version 1.0.0.0, Copyright (C) the ZADIRI developers");
  long physical = 0, available = 0;
  const std::string memory = ui::Text(ui::FindChild(about, {.id = 28606}));
  ASSERT_EQ(sscanf(memory.c_str(), "Memory: Physical=%ldk, Available=%ldk", &physical, &available), 2) << memory;
  MEMORYSTATUSEX m = {};
  m.dwLength = sizeof m;
  ASSERT_TRUE(GlobalMemoryStatusEx(&m));
  EXPECT_NEAR((double)physical, (double)(m.ullTotalPhys / 1024), (double)(m.ullTotalPhys / 1024) / 100.0);
  EXPECT_GT(available, 0);
  EXPECT_LE(available, physical);
  HWND plugins = ui::FindChild(about, {.id = 28607}), windows = ui::FindChild(about, {.id = 28608});
  EXPECT_TRUE(ui::IsShown(plugins));
  EXPECT_FALSE(ui::IsEnabled(plugins)) << "no plug-ins";
  EXPECT_TRUE(ui::IsShown(windows) && ui::IsEnabled(windows));

  ASSERT_TRUE(ui::Foreground(about));
  ui::SendKey(VK_SPACE);
  EXPECT_TRUE(ui::WaitGone(about));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(r.frame); }));

  // A click on the picture closes it too.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_HelpAbout));
  ASSERT_TRUE(ui::WaitUntil(detailsShown));
  ui::Click(ui::FindChild(about, {.id = 28601}), 250, 100);
  EXPECT_TRUE(ui::WaitGone(about));

  // Esc, the key a user tries first, is a key too: the frame's own Esc
  // (Cancel Apply) does not take it while the box is up.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_HelpAbout));
  ASSERT_TRUE(ui::WaitUntil(detailsShown));
  ASSERT_TRUE(ui::Foreground(about));
  ui::SendKey(VK_ESCAPE);
  EXPECT_TRUE(ui::WaitGone(about));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(r.frame); }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}
