// Punch and register as a user works: Ctrl+Shift+click sets a picture's
// punch point, "Punch and Register Options" shows and changes it, a copy
// carries the point into the clipboard (and a new picture made from it) and
// a paste registered at it lands with that point on the target's punch point
// and, while it floats, follows a new one; a window linked to a picture
// follows a new punch point (through a click or a WINDOW:PUNCH line), and a
// link registered at the centre does not. Pictures are Targa files made by
// the test; what the program saves is read back by netpbm and compared with
// references worked out top-down in plain code.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using Pic = libfiles::Rgb;
using program::Running;

const int W = 61, H = 47;

Pic ReadRgb(const std::string &path) { return libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", path)); }

// The source laid over the whole target as a tiled link at an offset (rows
// counted from the bottom, as the offset is).
Pic Tiled(const Pic &source, int ox, int oy) {
  Pic p = source;
  for (int t = 0; t < H; t++)
    for (int x = 0; x < W; x++) {
      const int y = H - 1 - t;
      const int sx = ((x + ox) % W + W) % W, sy = ((y + oy) % H + H) % H;
      for (int b = 0; b < 3; b++) p.rgb[((size_t)t * W + x) * 3 + b] = (char)source.at(sx, H - 1 - sy, b);
    }
  return p;
}

// The source pasted one to one with its top-left at (lx, ly) from the top.
Pic PastedAt(const Pic &target, const Pic &source, int lx, int ly) {
  Pic p = target;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const int sx = x - lx, sy = y - ly;
      if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
      for (int b = 0; b < 3; b++) p.rgb[((size_t)y * W + x) * 3 + b] = (char)source.at(sx, sy, b);
    }
  return p;
}

bool Activate(const Running &r, HWND child) {
  SendMessageA(r.mdi, WM_MDIACTIVATE, (WPARAM)child, 0);
  return ui::WaitUntil([&] { return (HWND)SendMessageA(r.mdi, WM_MDIGETACTIVE, 0, 0) == child; });
}

// Ctrl+Shift+click on the pixel (x, y counted up from the bottom row) of a
// pane that shows its picture at full size from its top-left corner.
bool ClickPunch(HWND pane, int x, int y) {
  const int wy = H - 1 - y;
  return ui::WaitUntil([&] { return WindowFromPoint(ui::ToScreen(pane, x, wy)) == pane; }) &&
         ui::ClickWith(pane, x, wy, ui::kCtrl | ui::kShift);
}

// "Punch and Register Options" shows the point (x, y): waited for, since
// the click that set it may still be on its way. The dialog stays up.
HWND PunchOptionsShowing(const Running &r, int x, int y, DWORD timeoutMs = ui::kWait) {
  HWND dlg = nullptr;
  ui::WaitUntil(
      [&] {
        dlg = program::CommandOpensDialog(r, CMD_WindowPunch, "Punch and Register Options");
        if (!dlg) return false;
        if (spins::Shows(dlg, IDC_PUNCH_X) == x && spins::Shows(dlg, IDC_PUNCH_Y) == y) return true;
        ui::PressButton(dlg, IDCANCEL);
        ui::WaitGone(dlg);
        dlg = nullptr;
        return false;
      },
      timeoutMs);
  return dlg;
}
// The same, cancelled.
bool PunchShows(const Running &r, int x, int y, DWORD timeoutMs = ui::kWait) {
  HWND dlg = PunchOptionsShowing(r, x, y, timeoutMs);
  return dlg && ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg);
}

// Sets the point by the click, clicked again as a user would when a task
// that just ended still held the picture; the options show it.
bool PunchAt(const Running &r, HWND pane, int x, int y) {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < ui::kStartWait;)
    if (ClickPunch(pane, x, y) && PunchShows(r, x, y, ui::kShortWait)) return true;
  return false;
}

TEST(PunchUi, APastedCopyAndALinkedWindowRegisterAtThePunchPoint) {
  const std::string dir = program::FirstStartFolder("punch_register");
  ASSERT_FALSE(dir.empty());
  const Pic a = libfiles::PatternRgb(W, H, 0), b = libfiles::PatternRgb(W, H, 3);
  libfiles::WriteAll(ui::JoinPath(dir, "a.tga"), libfiles::RgbTarga(a));
  libfiles::WriteAll(ui::JoinPath(dir, "b.tga"), libfiles::RgbTarga(b));
  Running r = program::StartOnFile(dir, "a.tga");
  ASSERT_TRUE(r.pane);
  HWND childA = r.child, paneA = r.pane;
  ASSERT_TRUE(program::PlayMacro(r, "FILE:OPEN FILENAME=b.tga\r\n"));
  HWND childB = program::WaitFileChild(r, "b.tga"), paneB = program::PaneOf(childB);
  ASSERT_TRUE(paneB);
  ASSERT_TRUE(ui::Foreground(r.frame));

  // The click sets a's point; the options show it, and registering pasted
  // images is turned on there.
  ASSERT_TRUE(Activate(r, childA));
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(paneA, libfiles::ShownRgb(a)); }));
  ASSERT_TRUE(PunchAt(r, paneA, 10, 5));
  HWND dlg = PunchOptionsShowing(r, 10, 5);
  ASSERT_TRUE(dlg) << "the clicked point is not a's punch point";
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_PUNCH_ATPOINT), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_PUNCH_LINKS), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_PUNCH_PASTE), BST_UNCHECKED);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PUNCH_PASTE));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(program::PlayMacro(r, "EDIT:COPY\r\n"));
  // A new picture from the clipboard has the copy's point.
  const size_t before = program::ImageWindows(r.frame).size();
  ASSERT_TRUE(program::PlayMacro(r, "FILE:NEW PRESET=1985\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return program::ImageWindows(r.frame).size() == before + 1; }));
  EXPECT_TRUE(PunchShows(r, 10, 5));

  // b's point at (30, 20): the copy's point (10, 5) lands there, so the
  // paste's top-left is 20 right of b's and 15 above it.
  ASSERT_TRUE(Activate(r, childB));
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(paneB, libfiles::ShownRgb(b)); }));
  ASSERT_TRUE(PunchAt(r, paneB, 30, 20));
  dlg = program::CommandOpensDialog(r, CMD_EditPaste, "Paste Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_HORZ), 20);
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_VERT), -15);
  // The paste floats there in its frame until Apply Tool; b's new point
  // (35, 25) moves it along, 5 right and 5 up.
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(PunchAt(r, paneB, 35, 25));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
  ASSERT_TRUE(program::SaveAsWhenFree(r, "pasted.tga"));
  EXPECT_EQ(libfiles::RgbDifferences(ReadRgb(ui::JoinPath(dir, "pasted.tga")), PastedAt(b, a, 25, -20)), 0);
  ASSERT_TRUE(program::PlayMacro(r, "EDIT:UNDO\r\nWINDOW:LINK SOURCE=a.tga RESIZE=TILE\r\n"));

  // A new point in a moves b's tiled link: a's point over b's, offset
  // (12 - 35, 7 - 25). The current colour applied through the link lays a
  // over b at that offset.
  ASSERT_TRUE(Activate(r, childA));
  ASSERT_TRUE(PunchAt(r, paneA, 12, 7));
  ASSERT_TRUE(Activate(r, childB));
  ASSERT_TRUE(
      program::PlayMacro(r, "APPLY:COLOR\r\nEDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=linked1.tga\r\nEDIT:UNDO\r\n"));
  EXPECT_EQ(libfiles::RgbDifferences(ReadRgb(ui::JoinPath(dir, "linked1.tga")), Tiled(a, -23, -18)), 0);

  // Registered at the centre a's new point leaves the link alone; b's own
  // new point puts a's centre (30, 23) over it.
  ASSERT_TRUE(Activate(r, childA));
  ASSERT_TRUE(program::PlayMacro(r, "WINDOW:PUNCH PUNCH=3,3 REGISTER=CENTER\r\n"));
  ASSERT_TRUE(Activate(r, childB));
  ASSERT_TRUE(program::PlayMacro(r,
                                 "APPLY:COLOR\r\nEDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=linked2.tga\r\nEDIT:UNDO\r\n"
                                 "WINDOW:PUNCH PUNCH=2,1\r\n"
                                 "EDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=linked3.tga\r\n"));
  EXPECT_EQ(libfiles::RgbDifferences(ReadRgb(ui::JoinPath(dir, "linked2.tga")), Tiled(a, -23, -18)), 0);
  EXPECT_EQ(libfiles::RgbDifferences(ReadRgb(ui::JoinPath(dir, "linked3.tga")), Tiled(a, 28, 22)), 0);
  program::ExitDiscarding(r);
}

}  // namespace
