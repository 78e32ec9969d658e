// Image > Warp as a user works it: the "Warp Options" dialog's controls, and
// the warp tool on a Targa picture made here, driven by the mouse and keys;
// what the program saves is read back by netpbm.
#include "resources/resource.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using Pic = libfiles::Rgb;
using program::Running;

const int W = 120, H = 90;

bool Checked(HWND dlg, int id) { return SendDlgItemMessageA(dlg, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool Enabled(HWND dlg, int id) { return ui::IsEnabled(GetDlgItem(dlg, id)); }

TEST(WarpTool, OptionsDialogKeepsItsRules) {
  const std::string dir = program::FirstStartFolder("warpoptions");
  ASSERT_FALSE(dir.empty());
  libfiles::WriteAll(ui::JoinPath(dir, "pic.tga"), libfiles::RgbTarga(libfiles::PatternRgb(W, H, 0)));
  Running r = program::StartOnFile(dir, "pic.tga");
  ASSERT_TRUE(r.pane);
  HWND dlg = program::CommandOpensDialog(r, CMD_ImageWarp, "Warp Options");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::Settle(dlg));
  ui::Screenshot(dlg, ui::JoinPath(dir, "warpoptions.bmp"));
  // A first start: the whole image, a 5 x 5 grid, both directions, no
  // shading; no clipboard to warp and no mesh to take again.
  EXPECT_TRUE(Checked(dlg, IDC_WARP_FULL));
  EXPECT_FALSE(Enabled(dlg, IDC_WARP_CLIPBOARD));
  EXPECT_TRUE(Checked(dlg, IDC_WARP_NEW));
  EXPECT_FALSE(Enabled(dlg, IDC_WARP_LAST));
  EXPECT_FALSE(Enabled(dlg, IDC_WARP_SAVE));
  EXPECT_EQ(spins::Shows(dlg, IDC_WARP_COLUMNS), 5);
  EXPECT_EQ(spins::Shows(dlg, IDC_WARP_ROWS), 5);
  EXPECT_TRUE(Checked(dlg, IDC_WARP_HORZ));
  EXPECT_TRUE(Checked(dlg, IDC_WARP_VERT));
  EXPECT_TRUE(Checked(dlg, IDC_WARP_NONE));
  EXPECT_EQ(spins::Shows(dlg, IDC_WARP_TRANSPARENCY), 255);
  EXPECT_EQ(ui::Text(GetDlgItem(dlg, IDC_WARP_CALC)), "Normal");
  EXPECT_EQ(ui::ListItems(GetDlgItem(dlg, IDC_WARP_CALC)).size(), 9u);
  EXPECT_TRUE(Checked(dlg, IDC_WARP_SHADEOFF));

  // Horz sets the rows too; Vert then sets the rows alone.
  ASSERT_TRUE(spins::Type(dlg, IDC_WARP_COLUMNS, "7"));
  EXPECT_TRUE(ui::WaitUntil([&] { return spins::Shows(dlg, IDC_WARP_ROWS) == 7; }));
  ASSERT_TRUE(spins::Type(dlg, IDC_WARP_ROWS, "3"));
  EXPECT_EQ(spins::Shows(dlg, IDC_WARP_COLUMNS), 7);
  // One direction stays: clearing both brings the other back.
  ASSERT_TRUE(ui::Click(GetDlgItem(dlg, IDC_WARP_HORZ), 4, 4));
  EXPECT_TRUE(ui::WaitUntil([&] { return !Checked(dlg, IDC_WARP_HORZ); }));
  ASSERT_TRUE(ui::Click(GetDlgItem(dlg, IDC_WARP_VERT), 4, 4));
  EXPECT_TRUE(ui::WaitUntil([&] { return Checked(dlg, IDC_WARP_HORZ) && !Checked(dlg, IDC_WARP_VERT); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg));

  // With a picture on the clipboard the Clipboard area can be chosen; what
  // was cancelled is not kept.
  ASSERT_TRUE(program::PlayMacro(r, "EDIT:COPY\r\n"));
  dlg = program::CommandOpensDialog(r, CMD_ImageWarp, "Warp Options");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(Enabled(dlg, IDC_WARP_CLIPBOARD));
  EXPECT_EQ(spins::Shows(dlg, IDC_WARP_COLUMNS), 5);
  EXPECT_TRUE(Checked(dlg, IDC_WARP_VERT));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg));
  program::ExitDiscarding(r);
}

// A gradient: red the column, green the row, so that where a pixel came
// from is read from its colour.
Pic Gradient(int w, int h) {
  Pic p;
  p.w = w, p.h = h;
  p.rgb.resize((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      char *px = &p.rgb[((size_t)y * w + x) * 3];
      px[0] = (char)x, px[1] = (char)y, px[2] = (char)100;
    }
  return p;
}

// The overlay is XOR with white: a pixel of the picture shown inverted. The
// preview under it may take a neighbour (cells meet on a shared pixel), so
// red and green are read within two; blue tells the overlay apart.
bool Near(COLORREF c, int red, int green, int blue) {
  return std::abs(GetRValue(c) - red) <= 2 && std::abs(GetGValue(c) - green) <= 2 && GetBValue(c) == blue;
}
bool Inverted(const Running &r, int x, int y) { return Near(ui::PixelAt(r.pane, x, y), 255 - x, 255 - y, 155); }
// Any mark of the overlay: the picture's blue is 100 everywhere.
bool Overlaid(const Running &r, int x, int y) { return GetBValue(ui::PixelAt(r.pane, x, y)) != 100; }
bool Plain(const Running &r, int x, int y) { return Near(ui::PixelAt(r.pane, x, y), x, y, 100); }

bool KeyOnPane(const Running &r, UINT vk, unsigned mods = 0) {
  return ui::Foreground(r.frame) && ui::Foreground(r.pane) && ui::SendKey(vk, mods) && ui::Settle(r.pane);
}

// Warp Options with a grid of cells x cells and the area button given, OK.
bool ArmTool(const Running &r, int cells, int area) {
  HWND dlg = program::CommandOpensDialog(r, CMD_ImageWarp, "Warp Options");
  return dlg && spins::Type(dlg, IDC_WARP_COLUMNS, std::to_string(cells)) && ui::Click(GetDlgItem(dlg, area), 4, 4) &&
         ui::WaitUntil([&] { return Checked(dlg, area); }) && ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg) &&
         ui::Settle(r.pane);
}

const int GW = 201, GH = 151;

Running StartOnGradient(const char *name, Pic &pic) {
  const std::string dir = program::FirstStartFolder(name);
  pic = Gradient(GW, GH);
  libfiles::WriteAll(ui::JoinPath(dir, "pic.tga"), libfiles::RgbTarga(pic));
  Running r = program::StartOnFile(dir, "pic.tga");
  if (r.pane) ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, libfiles::ShownRgb(pic)); });
  return r;
}

// The whole picture on a 2 x 2 mesh: S shows the curves and hides them; its
// middle point (100, 75) dragged to (115, 85) and applied: the pixel that was
// there lies within two pixels of where it was dropped (the two passes bend
// rows and columns apart), the corners stay, and the tool is gone.
TEST(WarpTool, ADraggedPointsPixelLandsWhereItWasDropped) {
  Pic pic;
  Running r = StartOnGradient("warpdrag", pic);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_FULL));
  // The frame lies on the picture's edges, the middle point's cross on it.
  ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 50, 0) && Inverted(r, 102, 75); }));
  EXPECT_FALSE(Overlaid(r, 100, 40)) << "no curves yet";
  ASSERT_TRUE(KeyOnPane(r, 'S'));
  EXPECT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 100, 40); })) << "the middle column's curve";
  ASSERT_TRUE(KeyOnPane(r, 'S'));
  EXPECT_TRUE(ui::WaitUntil([&] { return !Overlaid(r, 100, 40); }));
  ASSERT_TRUE(ui::Drag(r.pane, {100, 75}, {115, 85}, 6));
  // The point's marks follow it; the preview under them shows the warp.
  ASSERT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 117, 85) && !Overlaid(r, 102, 75); }));
  ui::Screenshot(r.pane, ui::JoinPath(r.dir, "dragged.bmp"));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
  ASSERT_TRUE(program::SaveAsWhenFree(r, "warped.tga"));
  const Pic out = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", ui::JoinPath(r.dir, "warped.tga")));
  ASSERT_EQ(out.w, GW);
  int best = 1 << 30;
  for (int y = 83; y <= 87; y++)
    for (int x = 113; x <= 117; x++)
      best = std::min(best, std::abs(out.at(x, y, 0) - 100) + std::abs(out.at(x, y, 1) - 75));
  EXPECT_LE(best, 1) << "pixel (100, 75) within two pixels of (115, 85)";
  for (const POINT p : {POINT{1, 1}, POINT{199, 1}, POINT{1, 149}, POINT{199, 149}}) {
    EXPECT_NEAR(out.at(p.x, p.y, 0), p.x, 1) << p.x << "," << p.y;
    EXPECT_NEAR(out.at(p.x, p.y, 1), p.y, 1) << p.x << "," << p.y;
  }
  EXPECT_TRUE(ui::WaitUntil([&] { return Plain(r, 20, 0); })) << "the frame is gone";
  // The mesh is kept: Warp Options offers it as the last one, and to save.
  HWND dlg = program::CommandOpensDialog(r, CMD_ImageWarp, "Warp Options");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(Enabled(dlg, IDC_WARP_LAST));
  EXPECT_TRUE(Enabled(dlg, IDC_WARP_SAVE));
  EXPECT_EQ(spins::Shows(dlg, IDC_WARP_COLUMNS), 2);
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg));
  program::ExitDiscarding(r);
}

// Alt drags the whole mesh and Esc ends the tool, the picture as it was; a
// Window area: a click without a drag opens no box, a drag opens one, Esc
// while it waits for its click ends the tool too, and a click confirms it.
TEST(WarpTool, AltMovesTheMeshEscEndsTheToolAndABoxIsDragged) {
  Pic pic;
  Running r = StartOnGradient("warpbox", pic);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_FULL));
  ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 50, 0); }));
  // 10 right and 5 down: the top edge now at row 5.
  ui::SendModifiers(ui::kAlt, true);
  const bool moved = ui::Drag(r.pane, {60, 60}, {70, 65}, 5);
  ui::SendModifiers(ui::kAlt, false);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 50, 5) && !Overlaid(r, 50, 0); }));
  ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
  EXPECT_TRUE(ui::WaitUntil([&] { return Plain(r, 50, 5) && Plain(r, 112, 80); })) << "the mesh is gone";

  ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_WINDOW));
  ASSERT_TRUE(ui::Click(r.pane, 30, 30));
  ASSERT_TRUE(ui::Settle(r.pane));
  ASSERT_TRUE(ui::Drag(r.pane, {20, 20}, {80, 60}, 6));
  ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 50, 20) && Inverted(r, 80, 40); }));
  EXPECT_FALSE(Overlaid(r, 52, 40)) << "no grid before the box is confirmed";
  ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
  EXPECT_TRUE(ui::WaitUntil([&] { return Plain(r, 50, 20); }));
  // Again, and a click confirms the box: the 2 x 2 mesh over 20..80 x 20..60
  // comes, its middle point's cross at (50, 40) and its frame's top edge on
  // row 20 (away from the points' marks, which XOR it back). Esc ends it.
  ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_WINDOW));
  ASSERT_TRUE(ui::Drag(r.pane, {20, 20}, {80, 60}, 6));
  ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 35, 20); }));
  ASSERT_TRUE(ui::Click(r.pane, 50, 40));
  EXPECT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 52, 40) && Overlaid(r, 35, 20) && Overlaid(r, 80, 30); }));
  ui::Screenshot(r.pane, ui::JoinPath(r.dir, "confirmed.bmp"));
  ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
  EXPECT_TRUE(ui::WaitUntil([&] { return Plain(r, 35, 20) && Plain(r, 52, 40); }));
  ASSERT_TRUE(program::SaveAsWhenFree(r, "same.tga"));
  EXPECT_EQ(libfiles::RgbDifferences(
                libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", ui::JoinPath(r.dir, "same.tga"))), pic),
            0);
  program::ExitDiscarding(r);
}

}  // namespace
