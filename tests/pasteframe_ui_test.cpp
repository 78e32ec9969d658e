// The floating paste as a user works it: Ctrl+V asks "Paste Options", then
// the paste floats in the pick tool's frame over the picture; it is moved,
// scaled by a corner and turned in rotate mode with the mouse, and Enter
// pastes it there, as a queue line pasting at that place, size and angle
// does (and as the recording of it does); Esc drops it leaving the picture
// as it was, Undo takes an applied paste back, Ctrl+V again reopens the
// options at the frame's place and a flip mirrors the floating paste. Pictures are Targa files made by the test; what
// the program saves is read back by netpbm.
#include "resources/resource.h"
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

const int W = 201, H = 151, S = 40;

Pic ReadRgb(const Running &r, const std::string &name) {
  return libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", ui::JoinPath(r.dir, name)));
}

// Ctrl+V pressed on the picture brings "Paste Options": the place typed
// there, OK leaves the paste floating.
bool PasteFloatingAt(const Running &r, const char *x, const char *y) {
  HWND dlg = nullptr;
  for (int i = 0; i < 3 && !dlg; i++) {
    if (!ui::Foreground(r.frame) || !ui::SendKey('V', ui::kCtrl)) return false;
    dlg = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait);
  }
  return dlg && ui::Text(dlg) == "Paste Options" && spins::Type(dlg, IDC_PASTE_HORZ, x) &&
         spins::Type(dlg, IDC_PASTE_VERT, y) && ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg) && ui::Settle(r.frame);
}

// The tool the Toolbox shows chosen, 0 none.
int ToolShown(HWND toolbox) {
  for (int id = CMD_ToolsMover; id <= CMD_ToolsDraw; id++) {
    HWND b = GetDlgItem(toolbox, id);
    if (b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED) return id;
  }
  return 0;
}

// A key typed on the picture's pane.
bool KeyOnPane(const Running &r, UINT vk) {
  return ui::Foreground(r.frame) && ui::Foreground(r.pane) && ui::SendKey(vk) && ui::Settle(r.pane);
}

TEST(PasteFrame, DraggedFrameAppliesWhereItShowsEscDropsItUndoTakesItBack) {
  const std::string dir = program::FirstStartFolder("pasteframe");
  ASSERT_FALSE(dir.empty());
  const Pic pic = libfiles::PatternRgb(W, H, 0), small = libfiles::PatternRgb(S, S, 7);
  libfiles::WriteAll(ui::JoinPath(dir, "pic.tga"), libfiles::RgbTarga(pic));
  libfiles::WriteAll(ui::JoinPath(dir, "small.tga"), libfiles::RgbTarga(small));
  Running r = program::StartOnFile(dir, "pic.tga");
  ASSERT_TRUE(r.pane);
  // The clipboard takes the small picture whole; the pane shows the big one
  // at full size from its top-left corner, so a window point is its pixel.
  ASSERT_TRUE(program::PlayMacro(r, "FILE:OPEN FILENAME=small.tga\r\nEDIT:COPY\r\nFILE:CLOSE\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, libfiles::ShownRgb(pic)); }));

  // Esc drops the floating paste: the picture stays as it was, and the
  // lasso tool chosen before comes back from the pick tool the frame took.
  HWND toolbox = ui::WaitTop({.cls = "Toolbox Class", .title = "Tools", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(toolbox);
  ASSERT_TRUE(program::ChooseTool(r, CMD_ToolsRect));
  ASSERT_TRUE(PasteFloatingAt(r, "60", "40"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ToolShown(toolbox) == CMD_ToolsPick; }));
  ASSERT_TRUE(KeyOnPane(r, VK_ESCAPE));
  EXPECT_TRUE(ui::WaitUntil([&] { return ToolShown(toolbox) == CMD_ToolsRect; }));
  ASSERT_TRUE(program::SaveAsWhenFree(r, "dropped.tga"));
  EXPECT_EQ(libfiles::RgbDifferences(ReadRgb(r, "dropped.tga"), pic), 0);

  // The frame spans pixels 60..99 across and rows 40..79 down. Its inside
  // dragged 20 right and 10 down moves it; its top-right corner dragged 10
  // right and 10 up makes it 50 x 50 over 80..129 and 40..89; Space turns
  // rotate mode on, and that corner turned about the centre (105, 64.5)
  // a little past a quarter turn clockwise with Ctrl held lands on 90
  // degrees. Enter pastes it.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));
  ASSERT_TRUE(PasteFloatingAt(r, "60", "40"));
  ASSERT_TRUE(ui::Drag(r.pane, {75, 55}, {95, 65}, 5));
  ASSERT_TRUE(ui::Settle(r.pane));
  ASSERT_TRUE(ui::Drag(r.pane, {120, 49}, {130, 39}, 5));
  ASSERT_TRUE(ui::Settle(r.pane));
  ASSERT_TRUE(KeyOnPane(r, VK_SPACE));
  // Ctrl goes down before the release, which places the frame.
  // The corner 45.5 degrees below the centre's right, far out for a fine angle.
  const bool turned = ui::Drag(r.pane, {130, 39}, {161, 121}, 8, [&] {
    ui::SendModifiers(ui::kCtrl, true);
    ui::Pause(50);
  });
  ui::SendModifiers(ui::kCtrl, false);
  ASSERT_TRUE(turned);
  ASSERT_TRUE(ui::Settle(r.pane));
  ASSERT_TRUE(KeyOnPane(r, VK_RETURN));
  EXPECT_TRUE(ui::WaitUntil([&] { return ToolShown(toolbox) == CMD_ToolsRect; })) << "the lasso tool is back";
  ASSERT_TRUE(program::SaveAsWhenFree(r, "applied.tga"));
  const Pic applied = ReadRgb(r, "applied.tga");
  EXPECT_GT(libfiles::RgbDifferences(applied, pic), 50 * 50 * 3 / 2) << "nothing pasted";

  // Undo gives the picture back exactly; a queue line pasting at the place,
  // scale and angle the frame showed makes the applied picture again.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
  ASSERT_TRUE(program::SaveAsWhenFree(r, "undone.tga"));
  EXPECT_EQ(libfiles::RgbDifferences(ReadRgb(r, "undone.tga"), pic), 0);
  // The recording holds the paste with its placement: played on the
  // picture as it was, it pastes the same picture again.
  ASSERT_TRUE(program::PlayRecordingAgain(r, ui::JoinPath(dir, "base.tga"),
                                          {ui::JoinPath(dir, "applied.tga"), ui::JoinPath(dir, "undone.tga")}));
  EXPECT_EQ(libfiles::RgbDifferences(ReadRgb(r, "applied.tga"), applied), 0);
  ASSERT_TRUE(program::PlayMacro(r, "EDIT:PASTE LOCATE=80,40 SCALE=125,125 ANGLE=900\r\n"));
  ASSERT_TRUE(program::SaveAsWhenFree(r, "queued.tga"));
  EXPECT_EQ(libfiles::RgbDifferences(ReadRgb(r, "queued.tga"), applied), 0);

  // Ctrl+V while the paste floats opens its options again at the place the
  // frame was moved to; Flip Horizontal mirrors it about its middle there
  // (at the 125 percent the options kept).
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(PasteFloatingAt(r, "60", "40"));
  ASSERT_TRUE(ui::Drag(r.pane, {75, 55}, {95, 65}, 5));
  // Ctrl+V again only when the first is surely lost: a loaded machine shows
  // the options late, and a second Ctrl+V taken then opens them once more
  // after they are answered.
  HWND dlg = nullptr;
  for (int i = 0; i < 3 && !dlg; i++) {
    ASSERT_TRUE(ui::Foreground(r.frame) && ui::SendKey('V', ui::kCtrl));
    dlg = ui::WaitDialog(r.app.pid, nullptr, ui::kWait);
  }
  ASSERT_TRUE(dlg);
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_HORZ), 80);
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_VERT), 50);
  EXPECT_EQ(ui::IsEnabled(GetDlgItem(dlg, IDC_PASTE_SHOW)), false);
  ASSERT_TRUE(ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FlipHorz));
  ASSERT_TRUE(KeyOnPane(r, VK_RETURN));
  // Save As is posted, and a thread takes posted commands before the keys
  // it has not read yet: the save waits until the Enter has pasted and the
  // lasso tool is back.
  ui::WaitUntil([&] { return ToolShown(toolbox) == CMD_ToolsRect; });
  ASSERT_TRUE(program::SaveAsWhenFree(r, "flipped.tga"));
  ASSERT_TRUE(program::PlayMacro(r, "EDIT:UNDO\r\nEDIT:PASTE LOCATE=80,50 SCALE=-125,125\r\n"));
  ASSERT_TRUE(program::SaveAsWhenFree(r, "mirrored.tga"));
  const Pic flipped = ReadRgb(r, "flipped.tga");
  EXPECT_GT(libfiles::RgbDifferences(flipped, pic), 50 * 50 * 3 / 2) << "nothing pasted";
  EXPECT_EQ(libfiles::RgbDifferences(flipped, ReadRgb(r, "mirrored.tga")), 0);
  program::ExitDiscarding(r);
}

}  // namespace
