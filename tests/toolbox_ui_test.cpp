// The Toolbox in the whole program at the settings of a first start: its
// buttons choose the tool exactly as the menu does and the tool then acts on
// a netpbm picture; the lasso box comes from its command.
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using program::IniValue;
using program::Running;

// A first start's settings and a 40 x 30 picture by netpbm.
std::string MakeFolder(const char *name) { return program::FirstStartWithTiff(name, 40, 30); }

HWND FindToolbox(const Running &r) {
  return ui::WaitTop({.cls = "Toolbox Class", .pid = r.app.pid, .visible = true}, ui::kStartWait);
}

// The point of w shows w (nothing over it), so that a click reaches it: the
// frame given the focus back comes over its tool windows for a moment under
// wine.
bool Reachable(HWND w, int x, int y) {
  const auto shows = [&] { return WindowFromPoint(ui::ToScreen(w, x, y)) == w; };
  if (!ui::WaitUntil(shows)) return false;
  ui::Pause(400);
  return ui::WaitUntil(shows);
}
bool ClickAt(HWND w, int x, int y) { return Reachable(w, x, y) && ui::Click(w, x, y); }

bool Pressed(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A tool chosen by a click on its button: the button stays pressed.
bool ChooseTool(HWND toolbox, int id) {
  HWND b = ui::FindChild(toolbox, {.id = id});
  return b && ClickAt(b, 15, 14) && ui::WaitUntil([&] { return Pressed(b); });
}

}  // namespace

TEST(ToolboxUi, ButtonsChooseTheToolThatThenActsOnThePicture) {
  const std::string dir = MakeFolder("toolbox_tools");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(IniValue(dir, "ToolboxVisible"), "1");
  Running r = program::StartIn(dir, "pic.tif");
  HWND child = program::WaitImageChild(r, "pic.tif (1:1)");
  ASSERT_TRUE(child);
  HWND pane = program::PaneOf(child);
  HWND toolbox = FindToolbox(r);
  ASSERT_TRUE(toolbox);
  ui::Screenshot(toolbox, "toolbox.bmp");
  // Placed below the frame's top-left corner, clear of the frame's edges.
  const RECT frame = ui::WindowRect(r.frame), box = ui::WindowRect(toolbox);
  EXPECT_EQ(box.left, frame.left + 15);
  EXPECT_GT(box.top, frame.top + 35);
  // Out of the way of the picture, which sits at the client's top-left.
  const RECT mdi = ui::WindowRect(r.mdi);
  MoveWindow(child, box.right - mdi.left + 10, 0, 200, 150, TRUE);

  // Zoom: a click on the picture doubles it.
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsZoom));
  ASSERT_TRUE(ClickAt(pane, 10, 10));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == "pic.tif (2:1)"; })) << ui::Text(child);
  // The eyedropper puts the pixel into the primary well.
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsEyedropper));
  HWND zoom = ui::FindChild(toolbox, {.id = CMD_ToolsZoom});
  EXPECT_TRUE(ui::WaitUntil([&] { return !Pressed(zoom); }));
  ASSERT_TRUE(ClickAt(pane, 12, 12));
  HWND primary = ui::FindChild(toolbox, {.id = CMD_ColorPrimary});
  ASSERT_TRUE(primary);
  const RECT well = ui::ClientRect(primary);
  EXPECT_TRUE(ui::WaitUntil([&] {
    return ui::PixelAt(primary, well.right / 2, well.bottom / 2) == RGB(0x40, 0x80, 0xc0);
  })) << std::hex
      << ui::PixelAt(primary, well.right / 2, well.bottom / 2);

  // Paint mode has no object buttons; the draw-mode button waits for a picture.
  for (int id : {CMD_ApplyEdges, CMD_ApplyBitmap, CMD_ApplyNone})
    EXPECT_FALSE(ui::IsEnabled(ui::FindChild(toolbox, {.id = id}))) << id;
  EXPECT_TRUE(ui::IsEnabled(ui::FindChild(toolbox, {.id = CMD_FileDraw})));
  EXPECT_TRUE(Pressed(ui::FindChild(toolbox, {.id = CMD_FilePaint})));

  // Window > Toolbox hides it and shows it again.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowToolbox));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(toolbox); }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowToolbox));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsShown(toolbox); }));
  program::ExitDiscarding(r);
}

// The lasso box comes from its command, below the caption bar eight
// buttons; the eyedropper, a tool of no lassos, greys every one.
TEST(ToolboxUi, TheLassoBoxServesTheLassoTools) {
  const std::string dir = MakeFolder("toolbox_lassobox");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir, "pic.tif");
  HWND child = program::WaitImageChild(r, "pic.tif (1:1)");
  ASSERT_TRUE(child);
  HWND toolbox = FindToolbox(r);
  ASSERT_TRUE(toolbox);
  const RECT box = ui::WindowRect(toolbox), mdi = ui::WindowRect(r.mdi);
  MoveWindow(child, box.right - mdi.left + 10, 0, 200, 150, TRUE);
  EXPECT_EQ(IniValue(dir, "LassoEditVisible"), "0");
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowLassoEdit));
  HWND lassos = ui::WaitTop({.cls = "Toolbox Class", .title = "Lassos", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(lassos);
  ui::Screenshot(lassos, "lassobox.bmp");
  const auto enabled = [&] {
    std::vector<int> on;
    for (int id = CMD_LassoUndo; id <= CMD_LassoLast; id++)
      if (ui::IsEnabled(ui::FindChild(lassos, {.id = id}))) on.push_back(id);
    return on;
  };
  EXPECT_EQ(enabled(), std::vector<int>{});

  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsEyedropper));
  EXPECT_TRUE(ui::WaitUntil([&] { return enabled().empty(); }));
  program::ExitDiscarding(r);
}
