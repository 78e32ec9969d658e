// Two quick clicks with the tools that take single clicks, as a user gives
// them: a TIFF made by netpbm opened from the command line, the tool chosen
// by its command, then a click and, at once, a second one, which the system
// hands the image window as a click and a double click (button down, up,
// double click, up). The eyedropper picks under the second click too (the
// system chooser shows the colour); the zoom tool zooms in twice (the title
// shows the ratio).
#include "resources/resource.h"
#include "tests/support/colourwell.h"
#include "tests/support/hostcmd.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <fstream>

namespace {

const int kW = 24, kH = 16;

// Every pixel its own colour, as the file holds it (x from the left, y from the top).
COLORREF FileColour(int x, int y) { return RGB(20 + x * 9, 200 - y * 7, x * 5 + y * 3); }

bool WriteTiff(const std::string &dir, const std::string &name) {
  std::string ppm = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      const COLORREF c = FileColour(x, y);
      ppm += (char)GetRValue(c), ppm += (char)GetGValue(c), ppm += (char)GetBValue(c);
    }
  const std::string src = ui::JoinPath(dir, name + ".ppm");
  std::ofstream(src, std::ios::binary) << ppm;
  return hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(src) + "'", ui::JoinPath(dir, name));
}

// The second of two quick clicks, as the system hands it on: a double click
// where it was (within the double-click distance of the first), then the button up.
bool PostSecondClick(HWND w, int x, int y) {
  return PostMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y)) &&
         PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace

TEST(ToolClickUi, TheSecondOfTwoQuickClicksPicksAndZoomsToo) {
  const std::string dir = ui::MakeZadiriFolder("toolclick");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(WriteTiff(dir, "pic.tif"));
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << "FileOpenMode, 1\nColorPickerType, 1\n";
  program::Running r = program::StartIn(dir, "pic.tif");
  r.child = program::WaitImageChild(r, "pic.tif (1:1)");
  r.pane = program::PaneOf(r.child);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(r.pane, kW - 1, kH - 1) == FileColour(kW - 1, kH - 1); }));
  ASSERT_TRUE(ui::Foreground(r.frame));

  // The eyedropper: a first pick, given again until the load no longer holds the picture.
  ASSERT_TRUE(ui::PostCommandUntil(
      r.frame, CMD_ToolsEyedropper,
      [&] { return ui::PostClick(r.pane, 2, 1) && colourwell::ChooserShows(r, CMD_ColorPrimary) == FileColour(2, 1); },
      ui::kStartWait, ui::kShortWait));
  // Two quick clicks a pixel apart: the colour under the second is picked.
  ASSERT_TRUE(ui::PostClick(r.pane, 5, 3));
  ASSERT_TRUE(PostSecondClick(r.pane, 6, 3));
  EXPECT_EQ(colourwell::ChooserShows(r, CMD_ColorPrimary), FileColour(6, 3));

  // The zoom tool: two quick clicks zoom in two steps, 1:1 to 2:1 to 4:1.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_ToolsZoom));
  ASSERT_TRUE(ui::PostDoubleClick(r.pane, 4, 4));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r.child) == "pic.tif (4:1)"; })) << ui::Text(r.child);
  program::ExitDiscarding(r);
}
