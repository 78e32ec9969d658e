// The colour bar along the frame's foot, as a user meets it at the settings
// a first start writes (the system colour chooser chosen, to read the
// wells): 19 pixels high above the status bar, a patch clicked becomes the
// primary colour, with Alt the secondary and with Ctrl (Alt too) the canvas;
// the arrows scroll the patches by the increment; Window > Color Bar takes
// it away and brings it back. The wells are read through the chooser's
// fields, the patches from the screen.
#include "resources/resource.h"
#include "tests/support/colourwell.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using program::Running;

const int kPatch = 18;

// The colour the strip shows in the middle of patch i (from its left end).
COLORREF Patch(HWND strip, int i) { return ui::SettledCapture(strip).At(i * kPatch + kPatch / 2, kPatch / 2); }

}  // namespace

TEST(ColorBar, PatchesPickIntoTheWellTheKeysChooseAndTheArrowsScroll) {
  const std::string dir = program::FirstStartFolder("colorbar");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(program::SetIniValue(dir, "ColorPickerType", "1"));
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  HWND bar = ui::WaitChild(r.frame, {.cls = "PALETTEBARCLASS"});
  ASSERT_TRUE(bar) << "shown at first start";
  // The bar's strip and arrows are made after the bar itself.
  HWND strip = nullptr, left = nullptr, right = nullptr;
  ASSERT_TRUE(ui::WaitUntil([&] {
    strip = GetDlgItem(bar, IDC_COLORBAR_STRIP), left = GetDlgItem(bar, IDC_COLORBAR_LEFT);
    right = GetDlgItem(bar, IDC_COLORBAR_RIGHT);
    return strip && left && right;
  }));
  const RECT frame = ui::ClientRect(r.frame), b = ui::WindowRect(bar);
  EXPECT_EQ(b.bottom - b.top, 19);
  EXPECT_EQ(b.right - b.left, frame.right);
  // The strip is made at a size of its own and laid out between the arrows
  // after: a loaded machine measured it before.
  auto width = [&] { return ui::WindowRect(strip).right - ui::WindowRect(strip).left; };
  EXPECT_TRUE(ui::WaitUntil([&] { return width() == frame.right - 2 * kPatch; }))
      << "the strip between the arrows: " << width() << " pixels";
  ui::SaveBmp(ui::SettledCapture(bar), ui::JoinPath(dir, "colorbar.bmp"));

  // Patches 0-9 as shown; a click picks one, Alt for the secondary colour,
  // Ctrl with Alt for the canvas.
  // A loaded machine may show the strip a while before it paints its patches.
  ASSERT_TRUE(ui::WaitUntil([&] { return Patch(strip, 3) != Patch(strip, 5); }));
  COLORREF shown[10];
  for (int i = 0; i < 10; i++) shown[i] = Patch(strip, i);
  struct Case {
    int patch;
    unsigned mods;
    int well;
  } cases[] = {{3, 0, CMD_ColorPrimary}, {5, ui::kAlt, CMD_ColorSecondary}, {7, ui::kCtrl | ui::kAlt, CMD_ColorCanvas}};
  for (const Case &c : cases) {
    // The frame in front again once the chooser has gone, the keys held
    // until the program has read them (ClickWith waits), and the click read
    // before the well's command is posted, which would overtake it.
    ASSERT_TRUE(ui::Foreground(r.frame)) << "patch " << c.patch;
    ASSERT_TRUE(ui::WaitReachable(strip, c.patch * kPatch + 4, 9)) << "patch " << c.patch;
    ASSERT_TRUE(ui::ClickWith(strip, c.patch * kPatch + 4, 9, c.mods)) << "patch " << c.patch;
    ASSERT_TRUE(ui::InputRead(strip)) << "patch " << c.patch;
    EXPECT_EQ(colourwell::ChooserShows(r, c.well), shown[c.patch]) << "patch " << c.patch;
  }

  // The left arrow moves the patches left by 8 (the increment), the right
  // one back, and not past the palette's start.
  ASSERT_TRUE(ui::Click(left, 9, 9));
  EXPECT_TRUE(ui::WaitUntil([&] { return Patch(strip, 0) == shown[8] && Patch(strip, 1) == shown[9]; }));
  ASSERT_TRUE(ui::Click(right, 9, 9));
  EXPECT_TRUE(ui::WaitUntil([&] { return Patch(strip, 0) == shown[0]; }));
  ASSERT_TRUE(ui::Click(right, 9, 9));
  ui::Settle(r.frame);
  EXPECT_EQ(Patch(strip, 0), shown[0]);

  // Window > Color Bar takes it away and brings it back.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowColorBar));
  EXPECT_TRUE(ui::WaitUntil([&] { return !IsWindow(bar); }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowColorBar));
  bar = ui::WaitChild(r.frame, {.cls = "PALETTEBARCLASS"});
  ASSERT_TRUE(bar);
  EXPECT_TRUE(ui::WaitUntil([&] { return Patch(GetDlgItem(bar, IDC_COLORBAR_STRIP), 3) == shown[3]; }));
  program::Exit(r);
  EXPECT_EQ(program::IniValue(dir, "PaletteWindowVisible"), "1");
}
