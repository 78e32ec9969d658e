// Image > Warp as a user works it: the "Warp Options" dialog's controls, and
// the warp tool on a Targa picture made here, driven by the mouse and keys;
// what the program saves is read back by netpbm.
#include "core/memory/imagerec.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/support/statusline.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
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

// The tool's prompt once the mesh is on the window, and again after each drag.
const char kApplyPrompt[] = "Choose 'Apply Tool' to Apply Warp, <Esc> to Quit";

// A drag with modifier keys held (Alt moves the mesh or sizes its frame,
// Alt+Shift pulls a corner) until took() shows on the screen, while the
// button is still down, that the frame follows; true once the tool has taken
// the release (its prompt is back). Under load wine now and then drops a held
// modifier, and the press begins another drag: a marquee, or a point's when
// it lands on one. Such a drag is led back to where it began before the
// button is let go, so that it changes nothing, and the drag is given again.
bool DragHolding(const Running &r, unsigned mods, POINT from, POINT to, const std::function<bool()> &took) {
  for (int tries = 0; tries < 3; tries++) {
    if (!ui::Foreground(r.frame) || !ui::Settle(r.pane)) return false;
    bool done = false;
    ui::SendModifiers(mods, true);
    const bool dragged = ui::Drag(r.pane, from, to, 5, [&] {
      done = ui::WaitUntil(took, 10000);
      if (!done) ui::Hover(r.pane, from.x, from.y) && ui::Settle(r.pane);
    });
    ui::SendModifiers(mods, false);
    if (!dragged) return false;
    if (done) return ui::WaitUntil([&] { return program::StatusMessage(r) == kApplyPrompt; });
  }
  return false;
}

// Clicks a check box or radio button until it shows checked.
bool Check(HWND dlg, int id) {
  return ui::Click(GetDlgItem(dlg, id), 4, 4) && ui::WaitUntil([&] { return Checked(dlg, id); });
}

// Warp Options with a grid of cells x cells, the area button given and the
// other buttons checked, OK.
bool ArmTool(const Running &r, int cells, int area, std::initializer_list<int> checks = {}) {
  HWND dlg = program::CommandOpensDialog(r, CMD_ImageWarp, "Warp Options");
  if (!dlg || !spins::Type(dlg, IDC_WARP_COLUMNS, std::to_string(cells)) || !Check(dlg, area)) return false;
  for (int id : checks)
    if (!Check(dlg, id)) return false;
  return ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg) && ui::Settle(r.pane);
}

const int GW = 201, GH = 151;

Running StartOnGradient(const char *name, Pic &pic, int w = GW, int h = GH) {
  const std::string dir = program::FirstStartFolder(name);
  pic = Gradient(w, h);
  libfiles::WriteAll(ui::JoinPath(dir, "pic.tga"), libfiles::RgbTarga(pic));
  Running r = program::StartOnFile(dir, "pic.tga");
  if (r.pane) ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, libfiles::ShownRgb(pic)); });
  return r;
}

// The picture saved by Save As under name, as netpbm reads it: once the
// save, a task that writes the file as it goes, has ended (Save As opens
// again only then). An empty picture when the save or the read failed.
Pic Saved(const Running &r, const std::string &name) {
  if (!program::SaveAsWhenFree(r, name) || !program::WaitPictureFree(r)) return {};
  return libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", ui::JoinPath(r.dir, name)));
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
  // The drop read before the apply: a posted command goes ahead of input,
  // and the marks follow the point before the button is let go.
  ASSERT_TRUE(ui::InputRead(r.pane));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
  const Pic out = Saved(r, "warped.tga");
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
  EXPECT_TRUE(DragHolding(r, ui::kAlt, {60, 60}, {70, 65}, [&] { return Overlaid(r, 50, 5) && !Overlaid(r, 50, 0); }));
  ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
  EXPECT_TRUE(ui::WaitUntil([&] { return Plain(r, 50, 5) && Plain(r, 112, 80); })) << "the mesh is gone";

  // The Window area shows the last source box, here the whole picture,
  // waiting for its click; Space drops it so that another is dragged open.
  ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_WINDOW));
  ASSERT_TRUE(KeyOnPane(r, VK_SPACE));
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
  ASSERT_TRUE(KeyOnPane(r, VK_SPACE));
  ASSERT_TRUE(ui::Drag(r.pane, {20, 20}, {80, 60}, 6));
  ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 35, 20); }));
  ASSERT_TRUE(ui::Click(r.pane, 50, 40));
  EXPECT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 52, 40) && Overlaid(r, 35, 20) && Overlaid(r, 80, 30); }));
  ui::Screenshot(r.pane, ui::JoinPath(r.dir, "confirmed.bmp"));
  ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
  EXPECT_TRUE(ui::WaitUntil([&] { return Plain(r, 35, 20) && Plain(r, 52, 40); }));
  EXPECT_EQ(libfiles::RgbDifferences(Saved(r, "same.tga"), pic), 0);
  program::ExitDiscarding(r);
}

// The pixel (sx, sy) of the gradient lies within two pixels of (x, y) in the
// saved picture.
::testing::AssertionResult LandsNear(const Pic &out, int sx, int sy, int x, int y) {
  int best = 1 << 30;
  for (int v = y - 2; v <= y + 2; v++)
    for (int u = x - 2; u <= x + 2; u++)
      best = std::min(best, std::abs(out.at(u, v, 0) - sx) + std::abs(out.at(u, v, 1) - sy));
  if (best <= 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << sx << ", " << sy << ") is not within two of (" << x << ", " << y
                                       << ")";
}

// A confirmed Window box carries a mesh like any other: Alt moves it, the
// frame follows on the screen, and Apply Tool writes the box's pixels where
// the frame was left. The box is dragged open, or (a second round) the one
// the set-up shows again with "Click if Ok" is taken by a click. A 2 x 2
// mesh over 20..80 x 20..60 moved 20 right and 15 down: (x, y) of the box
// lands at (x + 20, y + 15).
TEST(WarpTool, AltMovesAMeshOnAConfirmedWindowBox) {
  for (const bool again : {false, true}) {
    const char *what = again ? "the box shown again" : "a dragged box";
    Pic pic;
    Running r = StartOnGradient("warpboxmove", pic);
    ASSERT_TRUE(r.pane) << what;
    if (again) {
      // A first round leaves its box as the Window area's source.
      ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_WINDOW)) << what;
      ASSERT_TRUE(ui::Drag(r.pane, {20, 20}, {80, 60}, 6)) << what;
      ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 35, 20); })) << what;
      ASSERT_TRUE(ui::Click(r.pane, 50, 40)) << what;
      const bool confirmed = ui::WaitUntil([&] { return Overlaid(r, 52, 40); });
      ui::Screenshot(r.pane, ui::JoinPath(r.dir, "first.bmp"));
      ASSERT_TRUE(confirmed) << what;
      ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE)) << what;
      ASSERT_TRUE(ui::WaitUntil([&] { return Plain(r, 35, 20) && Plain(r, 52, 40); })) << what;
      ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_WINDOW)) << what;
      ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 35, 20); })) << what << ": the box is shown";
    } else {
      ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_WINDOW)) << what;
      ASSERT_TRUE(ui::Drag(r.pane, {20, 20}, {80, 60}, 6)) << what;
      ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 35, 20); })) << what;
    }
    ASSERT_TRUE(ui::Click(r.pane, 50, 40)) << what;
    ASSERT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 52, 40) && Overlaid(r, 35, 20); }))
        << what << ": the mesh on the box";
    EXPECT_TRUE(
        DragHolding(r, ui::kAlt, {40, 30}, {60, 45}, [&] { return Overlaid(r, 55, 35) && !Overlaid(r, 35, 20); }))
        << what << ": the frame's top side moved from row 20 to row 35";
    ui::Screenshot(r.pane, ui::JoinPath(r.dir, again ? "moved_again.bmp" : "moved.bmp"));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
    const Pic out = Saved(r, "boxmoved.tga");
    ASSERT_EQ(out.w, GW) << what;
    for (const POINT p : {POINT{22, 22}, POINT{50, 40}, POINT{78, 58}, POINT{30, 55}})
      EXPECT_TRUE(LandsNear(out, p.x, p.y, p.x + 20, p.y + 15)) << what;
    program::ExitDiscarding(r);
  }
}

// The warp's count of its work, as the picture's status record holds it for
// the meter: read from the program's memory, as StatusMessage reads the bar.
struct Progress {
  int done = -1, total = -1;
  bool operator==(const Progress &) const = default;
};
Progress WarpProgress(const Running &r) {
  const LONG_PTR record = GetWindowLongPtrA(r.child, GWLP_RECORD);
  StatusBlock *at = nullptr;
  StatusBlock block = {};
  SIZE_T got = 0;
  if (!record ||
      !ReadProcessMemory(r.app.handle, (const char *)record + offsetof(ImageRecord, Status), &at, sizeof at, &got) ||
      got != sizeof at || !at || !ReadProcessMemory(r.app.handle, at, &block, sizeof block, &got) ||
      got != sizeof block)
    return {};
  return {block.done, block.total};
}

// A button of the Task Manager's bar pressed: the command its bar takes
// from it, which acts on the task selected in the list.
bool PressTaskButton(HWND tm, int id) {
  HWND button = ui::FindChild(tm, {.cls = CC_BITMAPBUTTON, .id = id});
  return button && PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BBN_CLICK), (LPARAM)button);
}

// Esc while a warp writes its rows stops it: the rows written stay (the
// top ones, written first), the others are as they were, and Undo gives the
// picture back byte for byte. A large picture on a 1 x 1 mesh moved right
// by Alt, one processor. The column pass warps 64 columns between two looks
// at Esc, then lays the rows onto the picture, looking after each. How long
// that lasts depends on the machine, so the warp is held where it writes,
// through the Task Manager's Suspend and Resume (a task stops at its next
// look while suspended): suspended once the status says "Warping Columns",
// then let go one look at a time (Resume and Suspend at once) until its
// count shows the columns done, so that it stops after laying a row. Esc is
// pressed there, and read by that look when Resume lets the warp go on. The
// manager is left hidden: shown, it repaints between the two, and the warp
// runs on meanwhile.
TEST(WarpTool, EscDuringAWarpLeavesRowsThatUndoTakesBack) {
  const int w = 2400, h = 1800;
  const std::string dir = program::FirstStartFolder("warpesc");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(program::SetIniValue(dir, "ProcessorsInSystem", "1"));
  const Pic pic = libfiles::PatternRgb(w, h, 7);
  ASSERT_TRUE(libfiles::WriteAll(ui::JoinPath(dir, "big.tga"), libfiles::RgbTarga(pic)));
  Running r = program::StartOnFile(dir, "big.tga");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  const HWND tm = ui::WaitTop({.cls = "TM Class", .pid = r.app.pid});
  ASSERT_TRUE(tm);
  const HWND list = ui::FindChild(tm, {.cls = "LISTBOX"});
  ASSERT_TRUE(list);
  ASSERT_TRUE(ui::Foreground(r.pane));
  const COLORREF edge = ui::PixelAt(r.pane, 0, 100);
  ASSERT_TRUE(ArmTool(r, 1, IDC_WARP_FULL));
  // The frame's left side on the picture's first column, and moved off it.
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(r.pane, 0, 100) != edge; }));
  ASSERT_TRUE(DragHolding(r, ui::kAlt, {60, 60}, {90, 60}, [&] { return ui::PixelAt(r.pane, 0, 100) == edge; }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
  // The warp's line (listed as the task starts), chosen; the warp suspended
  // once it says "Warping Columns".
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListItems(list).size() == 1; }, ui::kStartWait));
  const int itemHeight = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  ASSERT_TRUE(ui::PostClick(list, 20, itemHeight / 2));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListSelection(list) == 0; }));
  ASSERT_TRUE(
      ui::WaitUntil([&] { return program::StatusMessage(r).rfind("Warping Columns,", 0) == 0; }, ui::kStartWait))
      << program::StatusMessage(r);
  ASSERT_TRUE(PressTaskButton(tm, TM_SUSPEND));
  // The column pass counts the store's rows read, its columns, and the rows
  // laid: h + w + h in all.
  for (Progress p = WarpProgress(r); !(p.total == h + w + h && p.done >= h + w);) {
    const std::string status = program::StatusMessage(r);
    ASSERT_TRUE(status.rfind("Warping", 0) == 0 || status.rfind("Allocating", 0) == 0)
        << "the warp ended before it was held: " << status;
    ASSERT_TRUE(PressTaskButton(tm, TM_RESUME) && PressTaskButton(tm, TM_SUSPEND));
    // Once it has moved on; again when this round let it go before it had
    // stopped, which leaves it where it was going.
    const Progress before = p;
    ui::WaitUntil([&] { return (p = WarpProgress(r)) != before; }, ui::kShortWait);
  }
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::SendKey(VK_ESCAPE));
  // The window has handed the key on to the warp's thread.
  ASSERT_TRUE(ui::InputRead(r.pane));
  ASSERT_TRUE(PressTaskButton(tm, TM_RESUME));
  const std::string said = program::AnswerBox(r);
  EXPECT_NE(said.find("Cancelled By User"), std::string::npos) << said;
  const Pic stopped = Saved(r, "stopped.tga");
  ASSERT_EQ(stopped.w, w);
  ASSERT_EQ(stopped.h, h);
  // Rows changed from the top down to some row, the rest untouched.
  const size_t rowBytes = (size_t)w * 3;
  const auto same = [&](int y) {
    return stopped.rgb.compare(y * rowBytes, rowBytes, pic.rgb, y * rowBytes, rowBytes) == 0;
  };
  int changed = 0;
  while (changed < h && !same(changed)) changed++;
  EXPECT_GT(changed, 0) << "rows written before Esc";
  EXPECT_LT(changed, h) << "Esc stopped the warp";
  int after = 0;
  for (int y = changed; y < h; y++) after += !same(y);
  EXPECT_EQ(after, 0) << "rows below the last written one (" << changed << ") are as they were";
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
  EXPECT_EQ(libfiles::RgbDifferences(Saved(r, "undone.tga"), pic), 0);
  program::ExitDiscarding(r);
}

// With VIEW:GRID STATE=ON UNITS=PIXEL FREQ=50,50 the grid snaps (it is not
// drawn: a first start shows no grid). Its rows count from the picture's
// bottom row: on this 160-row picture they lie on rows 159, 109, 59 and 9
// counted from the top. A Window box dragged from (57, 52) to (143, 116),
// 7 pixels off grid points, is the box (50, 59)-(150, 109). The mesh on the
// whole picture, moved by Alt until its top-left corner is 7 pixels off
// (50, 59) (its other corners farther from grid points: the smallest
// correction wins), or sized on its bottom-right corner to 7 pixels off
// (150, 109), lands on them too. The screen shows where: the box's and the frame's
// sides XOR the picture, whose blue is 100 everywhere (the preview's too).
TEST(WarpTool, BoxCornersAMovedMeshAndASizedFrameSnapToTheGrid) {
  struct Case {
    const char *what;
    int area;
    POINT from, to;  // the drag (with Alt on a mesh)
    int left, top;   // where a side lands: the left one at x = left, the top one at y = top
    int right, bottom;
  };
  const Case cases[] = {
      {"a Window box", IDC_WARP_WINDOW, {57, 52}, {143, 116}, 50, 59, 150, 109},
      {"the mesh moved by (43, 66)", IDC_WARP_FULL, {75, 70}, {118, 136}, 50, 59, -1, -1},
      {"the bottom-right corner pulled to (143, 116)", IDC_WARP_FULL, {200, 159}, {143, 116}, -1, -1, 150, 109},
  };
  for (const Case &c : cases) {
    Pic pic;
    Running r = StartOnGradient("warpsnap", pic, GW, 160);
    ASSERT_TRUE(r.pane) << c.what;
    ASSERT_TRUE(program::PlayMacro(r, "VIEW:GRID STATE=ON UNITS=PIXEL FREQ=50,50\r\n")) << c.what;
    ASSERT_TRUE(program::WaitPictureFree(r));
    ASSERT_TRUE(ui::Foreground(r.pane));
    ASSERT_TRUE(ArmTool(r, 2, c.area)) << c.what;
    if (c.area == IDC_WARP_WINDOW) {
      ASSERT_TRUE(ui::Drag(r.pane, c.from, c.to, 5)) << c.what;
      // The release read (Settle answers before the input queued).
      ASSERT_TRUE(ui::InputRead(r.pane)) << c.what;
    } else {
      ASSERT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 30, 0); })) << c.what;
      // The sides the drag snaps show while the button is down.
      ASSERT_TRUE(DragHolding(r, ui::kAlt, c.from, c.to, [&] {
        return c.left >= 0 ? Overlaid(r, c.left, c.top + 30) && Overlaid(r, c.left + 30, c.top)
                           : Overlaid(r, c.right, c.bottom - 30) && Overlaid(r, c.right - 30, c.bottom);
      })) << c.what;
    }
    const ui::Picture shot = ui::SettledCapture(r.pane);
    ui::SaveBmp(shot, ui::JoinPath(r.dir, "snapped.bmp"));
    const auto marked = [&](int x, int y) { return GetBValue(shot.At(x, y)) != 100; };
    // Each side where the grid put it, away from the corners and points, and
    // nothing where the mouse left it, 7 pixels short.
    if (c.left >= 0) {
      EXPECT_TRUE(marked(c.left, c.top + 30) && marked(c.left + 30, c.top)) << c.what << ": the top-left sides";
      EXPECT_FALSE(marked(c.left - 7, c.top + 30) || marked(c.left + 30, c.top - 7) || marked(c.left + 7, c.top + 30) ||
                   marked(c.left + 30, c.top + 7))
          << c.what;
    }
    if (c.right >= 0) {
      EXPECT_TRUE(marked(c.right, c.bottom - 30) && marked(c.right - 30, c.bottom))
          << c.what << ": the bottom-right sides";
      EXPECT_FALSE(marked(c.right - 7, c.bottom - 30) || marked(c.right - 30, c.bottom + 7) ||
                   marked(c.right + 7, c.bottom - 30) || marked(c.right - 30, c.bottom - 7))
          << c.what;
    }
    ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
    program::ExitDiscarding(r);
  }
}

// Within n pixels (Chebyshev) of one of the points.
bool NearAny(int x, int y, std::initializer_list<POINT> at, int n) {
  for (const POINT p : at)
    if (std::abs(x - p.x) <= n && std::abs(y - p.y) <= n) return true;
  return false;
}

// The preview runs the warp's passes at one sample a pixel: a shot of it,
// plain and shaded (Phong, as a first start sets it, switched on in Warp
// Options), shows what Apply Tool then writes, within the difference one
// nearest sample makes against sixteen averaged ones (a few steps of the
// gradient and of the light's levels). After the drag the
// preview has been drawn again with the mesh over it (its frame and the
// dropped point's mark).
TEST(WarpTool, ThePreviewShowsWhatApplyWrites) {
  struct Case {
    const char *what;
    std::initializer_list<int> checks;
  };
  const Case cases[] = {{"plain", {}}, {"shaded", {IDC_WARP_SHADEON}}};
  for (const Case &c : cases) {
    Pic pic;
    Running r = StartOnGradient("warppreview", pic);
    ASSERT_TRUE(r.pane) << c.what;
    ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_FULL, c.checks)) << c.what;
    ASSERT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 102, 75); })) << c.what;
    ui::SettledCapture(r.pane);
    ASSERT_TRUE(ui::Drag(r.pane, {100, 75}, {115, 85}, 6)) << c.what;
    // The drop read, and so the apply after it (a posted command goes ahead
    // of input), before the picture is taken.
    ASSERT_TRUE(ui::InputRead(r.pane)) << c.what;
    const ui::Picture shot = ui::SettledCapture(r.pane);
    ui::SaveBmp(shot, ui::JoinPath(r.dir, std::string("preview_") + c.what + ".bmp"));
    ASSERT_GE(shot.width, GW) << c.what;
    ASSERT_GE(shot.height, GH) << c.what;
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
    const Pic out = Saved(r, "applied.tga");
    ASSERT_EQ(out.w, GW) << c.what;
    // The overlay XORs what the preview shows: far from what Apply writes.
    const auto overlaid = [&](int x, int y) {
      const COLORREF v = shot.At(x, y);
      return std::max({std::abs(GetRValue(v) - out.at(x, y, 0)), std::abs(GetGValue(v) - out.at(x, y, 1)),
                       std::abs(GetBValue(v) - out.at(x, y, 2))}) > 100;
    };
    EXPECT_TRUE(overlaid(113, 83) && overlaid(50, 0) && overlaid(200, 40))
        << c.what << ": the dropped point's mark and the frame over the preview";
    // Away from the frame and the points' marks, every pixel.
    const std::initializer_list<POINT> marks = {{0, 0},    {100, 0}, {200, 0},   {0, 75},   {115, 85},
                                                {200, 75}, {0, 150}, {100, 150}, {200, 150}};
    int worst = 0, off = 0;
    POINT at{};
    for (int y = 2; y < GH - 2; y++)
      for (int x = 2; x < GW - 2; x++) {
        if (NearAny(x, y, marks, 5)) continue;
        const COLORREF v = shot.At(x, y);
        const int d = std::max({std::abs(GetRValue(v) - out.at(x, y, 0)), std::abs(GetGValue(v) - out.at(x, y, 1)),
                                std::abs(GetBValue(v) - out.at(x, y, 2))});
        if (d > worst) worst = d, at = {x, y};
        off += d > 6;
      }
    EXPECT_EQ(off, 0) << c.what << ": the largest difference " << worst << " at " << at.x << "," << at.y;
    program::ExitDiscarding(r);
  }
}

// The whole mesh moved 20 right and 10 down by Alt on a 1 x 1 mesh: the
// preview is the picture shifted, drawn over the picture as it is, or with
// Show Transparent Proxy each byte the mean of the two, (a + b) >> 1.
TEST(WarpTool, TheTransparentProxyIsTheMeanOfPictureAndPreview) {
  struct Case {
    const char *what;
    std::initializer_list<int> checks;
    bool transparent;
  };
  const Case cases[] = {{"opaque", {}, false}, {"transparent", {IDC_WARP_PROXY}, true}};
  for (const Case &c : cases) {
    Pic pic;
    Running r = StartOnGradient("warpproxy", pic);
    ASSERT_TRUE(r.pane) << c.what;
    ASSERT_TRUE(ArmTool(r, 1, IDC_WARP_FULL, c.checks)) << c.what;
    ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 50, 0); })) << c.what;
    ASSERT_TRUE(DragHolding(r, ui::kAlt, {60, 60}, {80, 70}, [&] {
      return Overlaid(r, 50, 10) && !Overlaid(r, 50, 0);
    })) << c.what;
    const ui::Picture shot = ui::SettledCapture(r.pane);
    ui::SaveBmp(shot, ui::JoinPath(r.dir, std::string("proxy_") + c.what + ".bmp"));
    int wrong = 0;
    std::string first;
    for (int y = 2; y < GH - 2; y++)
      for (int x = 2; x < GW - 2; x++) {
        if (std::abs(x - 20) <= 4 || std::abs(y - 10) <= 4) continue;  // the frame's left and top sides
        int want[3] = {x, y, 100};
        if (x > 20 && y > 10) {
          const int moved3[3] = {x - 20, y - 10, 100};
          for (int b = 0; b < 3; b++) want[b] = c.transparent ? (want[b] + moved3[b]) >> 1 : moved3[b];
        }
        const COLORREF v = shot.At(x, y);
        if (GetRValue(v) != want[0] || GetGValue(v) != want[1] || GetBValue(v) != want[2]) {
          if (!wrong++)
            first = std::to_string(x) + "," + std::to_string(y) + " shows " + std::to_string(GetRValue(v)) + "," +
                    std::to_string(GetGValue(v)) + "," + std::to_string(GetBValue(v)) + " for " +
                    std::to_string(want[0]) + "," + std::to_string(want[1]) + "," + std::to_string(want[2]);
        }
      }
    EXPECT_EQ(wrong, 0) << c.what << ": first " << first;
    ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
    program::ExitDiscarding(r);
  }
}

// A 3 x 3 mesh over a 181 x 121 picture: its inner points at x 60, 120 and
// y 40, 80. A click selects a point, Shift+click adds one and a second
// takes it out again (selected points are marked by a grey square); a drag
// moves the whole selection. A press beside the points clears it and drags
// a marquee, which selects what it holds. Applied, the dragged points' pixels
// lie where they were dropped (all but (60, 40), whose neighbours right and
// below moved too: the two passes bend rows and columns apart there).
TEST(WarpTool, ShiftClicksAndAMarqueeChooseThePointsADragMoves) {
  Pic pic;
  Running r = StartOnGradient("warpselect", pic, 181, 121);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ArmTool(r, 3, IDC_WARP_FULL));
  ASSERT_TRUE(ui::WaitUntil([&] { return Inverted(r, 62, 40) && Inverted(r, 122, 80); }));
  // The grey square XORs a mark's surroundings: blue 100 shows as 228.
  const auto selected = [&](int x, int y) { return GetBValue(ui::PixelAt(r.pane, x + 2, y + 2)) == (100 ^ 128); };
  ASSERT_TRUE(ui::Click(r.pane, 60, 40));
  ASSERT_TRUE(ui::ClickWith(r.pane, 120, 40, ui::kShift));
  ASSERT_TRUE(ui::ClickWith(r.pane, 60, 80, ui::kShift));
  ASSERT_TRUE(ui::WaitUntil([&] { return selected(60, 40) && selected(120, 40) && selected(60, 80); }));
  ASSERT_TRUE(ui::ClickWith(r.pane, 120, 80, ui::kShift));
  ASSERT_TRUE(ui::WaitUntil([&] { return selected(120, 80); }));
  // Clicks apart, so that none is a double click.
  ASSERT_TRUE(ui::ClickWith(r.pane, 60, 80, ui::kShift));
  ASSERT_TRUE(ui::ClickWith(r.pane, 120, 80, ui::kShift));
  ASSERT_TRUE(ui::WaitUntil([&] { return !selected(60, 80) && !selected(120, 80); }))
      << "a second Shift+click takes a point out";
  EXPECT_TRUE(selected(60, 40) && selected(120, 40));
  ASSERT_TRUE(ui::Drag(r.pane, {60, 40}, {70, 45}, 5));
  ASSERT_TRUE(ui::WaitUntil([&] { return selected(70, 45) && selected(130, 45); })) << "both moved";
  // The preview under the marks already bends; its blue is still 100, so a
  // cross's arm shows as blue 155 whatever row the preview put under it.
  const auto crossed = [&](int x, int y) {
    return GetBValue(ui::PixelAt(r.pane, x + 2, y)) == 155 && GetBValue(ui::PixelAt(r.pane, x, y + 2)) == 155;
  };
  EXPECT_TRUE(ui::WaitUntil([&] { return crossed(60, 80) && !selected(60, 80); })) << "the other stays";
  ASSERT_TRUE(ui::Drag(r.pane, {30, 100}, {140, 70}, 5));
  ASSERT_TRUE(ui::WaitUntil([&] { return selected(60, 80) && selected(120, 80); })) << "the marquee's points";
  EXPECT_FALSE(selected(70, 45) || selected(130, 45)) << "a press beside the points cleared the selection";
  ASSERT_TRUE(ui::Drag(r.pane, {60, 80}, {60, 95}, 5));
  ASSERT_TRUE(ui::WaitUntil([&] { return selected(60, 95) && selected(120, 95); }));
  // The drop read before the apply: a posted command goes ahead of input.
  ASSERT_TRUE(ui::InputRead(r.pane));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
  const Pic out = Saved(r, "selected.tga");
  ASSERT_EQ(out.w, 181);
  EXPECT_TRUE(LandsNear(out, 120, 40, 130, 45));
  EXPECT_TRUE(LandsNear(out, 60, 80, 60, 95));
  EXPECT_TRUE(LandsNear(out, 120, 80, 120, 95));
  program::ExitDiscarding(r);
}

// One of the tests' Python tools, as the host runs it.
std::string Script(const char *name) {
  return "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), std::string("tests\\tools\\") + name)) + "'";
}

// A mesh file written from the file's layout (a 2 x 2 mesh on the picture,
// its middle point at (130, 95)) is loaded in Warp Options: Last is chosen
// and the tool shows the loaded mesh. Alt+Shift pulls the top-left frame
// corner into a perspective, toward (60, 170), past the bottom side: it
// stops one pixel above it. Saved from Warp Options, the file holds the
// frame as pulled and the loaded points, read back by the same reader.
TEST(WarpTool, MeshFilesLoadAndSaveThroughWarpOptionsAndAPerspectiveStopsShort) {
  Pic pic;
  Running r = StartOnGradient("warpfiles", pic);
  ASSERT_TRUE(r.pane);
  const std::string loaded = ui::JoinPath(r.dir, "loaded.msh"), saved = ui::JoinPath(r.dir, "saved.msh");
  ASSERT_TRUE(hostcmd::Run(Script("meshfile.py") +
                               " write - '{\"columns\": 2, \"rows\": 2, \"target\": [0, 0, 200, 150], " +
                               "\"moves\": {\"1,1\": [130, 95]}}'",
                           loaded));
  HWND dlg = program::CommandOpensDialog(r, CMD_ImageWarp, "Warp Options");
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(Enabled(dlg, IDC_WARP_LAST));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_WARP_LOAD));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Load Warp Mesh", loaded));
  EXPECT_TRUE(ui::WaitUntil([&] { return Checked(dlg, IDC_WARP_LAST); }));
  EXPECT_EQ(spins::Shows(dlg, IDC_WARP_COLUMNS), 2);
  EXPECT_TRUE(Enabled(dlg, IDC_WARP_SAVE));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg));
  ASSERT_TRUE(ui::WaitUntil([&] { return Overlaid(r, 132, 95) && Overlaid(r, 50, 0); })) << "the loaded mesh";
  // The top side leaves its place while the right one stays (a size would
  // carry it along).
  ASSERT_TRUE(DragHolding(r, ui::kAlt | ui::kShift, {0, 0}, {60, 170},
                          [&] { return !Overlaid(r, 150, 0) && Overlaid(r, 200, 40); }));
  dlg = program::CommandOpensDialog(r, CMD_ImageWarp, "Warp Options");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_WARP_SAVE));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Save Warp Mesh", saved));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg));
  const std::string json = libfiles::HostOutput(Script("meshfile.py") + " read", saved);
  EXPECT_NE(json.find("\"frame\": [60, 149, 0, 150, 200, 150, 200, 0]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"size\": 940"), std::string::npos) << "256 + 9 x 16 + 9 x 60 bytes";
  EXPECT_NE(json.find("[130, 95, 130, 95]"), std::string::npos) << "the loaded point";
  EXPECT_NE(json.find("\"x\": 60, \"y\": 149"), std::string::npos) << "the corner point follows the frame";
  ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
  program::ExitDiscarding(r);
}

// The clipboard as the source: a 60 x 40 picture (blue 200) copied by a
// queue, warped by the tool on a 1 x 1 mesh moved 30 right and 20 down by
// Alt, lands there pixel for pixel; the rest of the picture stays.
TEST(WarpTool, TheClipboardAreaWarpsTheClipboardsPicture) {
  Pic pic;
  Running r = StartOnGradient("warpclip", pic);
  ASSERT_TRUE(r.pane);
  Pic small = Gradient(60, 40);
  for (size_t i = 2; i < small.rgb.size(); i += 3) small.rgb[i] = (char)200;
  ASSERT_TRUE(libfiles::WriteAll(ui::JoinPath(r.dir, "small.tga"), libfiles::RgbTarga(small)));
  ASSERT_TRUE(program::PlayMacro(r, "FILE:OPEN FILENAME=small.tga\r\nEDIT:COPY\r\nFILE:CLOSE\r\n"));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::Foreground(r.pane));
  ASSERT_TRUE(ArmTool(r, 1, IDC_WARP_CLIPBOARD));
  // The frame's right side on the clipboard's last column, over its preview.
  ASSERT_TRUE(ui::WaitUntil([&] { return GetBValue(ui::PixelAt(r.pane, 59, 20)) == 255 - 200; }));
  // The left side at column 30 below the old preview, over the picture.
  ASSERT_TRUE(DragHolding(r, ui::kAlt, {30, 20}, {60, 40}, [&] { return Overlaid(r, 30, 50); }));
  ASSERT_TRUE(ui::WaitUntil([&] { return GetBValue(ui::PixelAt(r.pane, 89, 40)) == 255 - 200; }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
  const Pic out = Saved(r, "clip.tga");
  ASSERT_EQ(out.w, GW);
  int wrong = 0;
  for (int y = 0; y < GH; y++)
    for (int x = 0; x < GW; x++) {
      const bool inside = x >= 30 && x < 90 && y >= 20 && y < 60;
      const int want[3] = {inside ? x - 30 : x, inside ? y - 20 : y, inside ? 200 : 100};
      for (int b = 0; b < 3; b++) wrong += out.at(x, y, b) != want[b];
    }
  EXPECT_EQ(wrong, 0);
  program::ExitDiscarding(r);
}

// A 3 x 3 mesh on the whole of a 181 x 121 picture: points at x 0, 60, 120,
// 180 and y 0, 40, 80, 120. (60, 40) dragged to (150, 60), far past its
// unselected right neighbour (120, 40), stops in that neighbour's column:
// (120, 60). (180, 80), on the right side of the box the mesh was laid on,
// dragged out of it to (240, 100) stays on that side: (180, 100). The marks
// show there, and Apply Tool writes what the plain reference of the passes
// makes of the mesh with those two points so moved.
TEST(WarpTool, PointsStopAtUnselectedNeighboursAndTheBoxTheMeshWasLaidOn) {
  const int w = 181, h = 121;
  Pic pic;
  Running r = StartOnGradient("warplimits", pic, w, h);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ArmTool(r, 3, IDC_WARP_FULL));
  // A cross's arm XORs the blue 100 of the picture (and of the preview) to
  // 155: its left arm, and its upper one away from the frame's sides. The
  // point dragged last is the selected one: its grey square XORs 100 to 228
  // beside the arms.
  const auto blue = [&](int x, int y) { return GetBValue(ui::PixelAt(r.pane, x, y)); };
  const auto crossed = [&](int x, int y) { return blue(x - 2, y) == 155 && blue(x, y - 2) == 155; };
  ASSERT_TRUE(ui::WaitUntil([&] { return crossed(60, 40) && crossed(120, 40) && blue(178, 80) == 155; })) << "the mesh";
  ASSERT_TRUE(ui::Drag(r.pane, {60, 40}, {150, 60}, 6));
  EXPECT_TRUE(ui::WaitUntil([&] { return blue(118, 62) == 228 && crossed(120, 40) && blue(58, 40) == 100; }))
      << "stopped in its right neighbour's column";
  ASSERT_TRUE(ui::Drag(r.pane, {180, 80}, {240, 100}, 6));
  EXPECT_TRUE(ui::WaitUntil([&] { return blue(178, 102) == 228 && blue(178, 80) == 100 && crossed(120, 60); }))
      << "stopped on the box's right side";
  ui::Screenshot(r.pane, ui::JoinPath(r.dir, "limits.bmp"));
  // The drop read before the apply: a posted command goes ahead of input.
  ASSERT_TRUE(ui::InputRead(r.pane));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
  const Pic out = Saved(r, "limits.tga");
  ASSERT_EQ(out.w, w);
  const std::string mesh = ui::JoinPath(r.dir, "limits.msh"), in = ui::JoinPath(r.dir, "pic.ppm"),
                    ref = ui::JoinPath(r.dir, "limits.ref.ppm");
  ASSERT_TRUE(hostcmd::Run(Script("meshfile.py") + " write - '{\"columns\": 3, \"rows\": 3, \"target\": [0, 0, 180, " +
                               "120], \"moves\": {\"1,1\": [120, 60], \"3,2\": [180, 100]}}'",
                           mesh));
  ASSERT_TRUE(libfiles::WriteAll(in, "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + pic.rgb));
  ASSERT_TRUE(hostcmd::Run(Script("warpref.py") + " '" + hostcmd::HostPath(mesh) + "' '" + hostcmd::HostPath(in) +
                               "' - '{\"horz\": 1, \"vert\": 1}'",
                           ref));
  const Pic want = libfiles::ParsePpmRgb(libfiles::ReadAll(ref));
  EXPECT_LE(libfiles::RgbMaxDifference(out, want), 2);
  program::ExitDiscarding(r);
}

// A Window box of no size, a click without a drag, takes the tool back to
// its prompt, "Click and Drag Open a Box, <Esc> to Quit": while the button
// is down the box is being opened, once it is up the prompt is back, the
// next drag opens a box, and Apply Tool warps nothing.
TEST(WarpTool, AZeroBoxReturnsToThePrompt) {
  Pic pic;
  Running r = StartOnGradient("warpzerobox", pic);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ArmTool(r, 2, IDC_WARP_WINDOW));
  // A first start has no box to show again.
  const std::string prompt = "Click and Drag Open a Box, <Esc> to Quit";
  ASSERT_TRUE(ui::WaitUntil([&] { return program::StatusMessage(r) == prompt; })) << program::StatusMessage(r);
  bool opening = false;
  ASSERT_TRUE(ui::Drag(r.pane, {60, 50}, {60, 50}, 1, [&] {
    opening = ui::WaitUntil([&] { return program::StatusMessage(r) == "Drag Open a Box and Release"; });
  }));
  EXPECT_TRUE(opening) << program::StatusMessage(r);
  EXPECT_TRUE(ui::WaitUntil([&] { return program::StatusMessage(r) == prompt; })) << program::StatusMessage(r);
  ASSERT_TRUE(ui::Drag(r.pane, {20, 20}, {80, 60}, 6));
  EXPECT_TRUE(ui::WaitUntil([&] { return Inverted(r, 50, 20) && Inverted(r, 80, 40); })) << "a box";
  EXPECT_TRUE(ui::WaitUntil([&] { return program::StatusMessage(r) == "Click if Ok, Cancel to Re-position"; }))
      << program::StatusMessage(r);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyTool));
  EXPECT_EQ(libfiles::RgbDifferences(Saved(r, "same.tga"), pic), 0);
  program::ExitDiscarding(r);
}

}  // namespace
