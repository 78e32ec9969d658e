// The node tool's commands on drawing objects through ZADIRI.EXE: a scene
// written by tests/tools/nodetable.py (rectangle, oval, open path, closed
// triangle, joined squares, a square in a group) opened in draw mode on a 512x384 picture, the object clicked
// with the node tool, its nodes boxed with the mouse and the command sent (or
// a node clicked and its control dragged), and
// FILE:SAVE-OBJSAS's file checked by the same script against the commands'
// rules (points, flags, frames); EDIT:UNDO then gives back the file as it
// was saved before, byte for byte. A group has no nodes: nothing changes.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

namespace {

using program::PlayMacro;

// The picture: one colour, its top-left and bottom-right pixels marked.
const COLORREF kTopLeft = RGB(255, 0, 0), kBottomRight = RGB(0, 0, 255);
const int W = 512, H = 384;

std::string Script() {
  return "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\nodetable.py")) + "'";
}

std::string MakeFolder(const char *name) {
  const std::string dir = program::FirstStartFolder(name);
  if (dir.empty()) return dir;
  std::string ppm = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const COLORREF c = x == 0 && y == 0 ? kTopLeft : x == W - 1 && y == H - 1 ? kBottomRight : RGB(224, 224, 208);
      ppm += (char)GetRValue(c), ppm += (char)GetGValue(c), ppm += (char)GetBValue(c);
    }
  libfiles::WriteAll(ui::JoinPath(dir, "pic.ppm"), ppm);
  if (!hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                    ui::JoinPath(dir, "pic.tif")) ||
      !hostcmd::Run(Script() + " scene '" + hostcmd::HostPath(ui::JoinPath(dir, "scene.zao")) + "'",
                    ui::JoinPath(dir, "scene.txt")))
    return "";
  return dir;
}

void Post(HWND pane, UINT message, POINT p, WPARAM keys = 0) {
  PostMessageA(pane, message, keys, MAKELPARAM(p.x, p.y));
}

void PostDrag(HWND pane, POINT from, POINT to) {
  Post(pane, WM_LBUTTONDOWN, from, MK_LBUTTON);
  for (int k = 1; k <= 8; k++)
    Post(pane, WM_MOUSEMOVE, {from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8}, MK_LBUTTON);
  Post(pane, WM_LBUTTONUP, to);
  ui::Settle(pane);
}

// Where the picture's top-left pixel shows in the pane: found by its mark,
// or by the bottom-right one's.
POINT PictureOrigin(HWND pane) {
  const ui::Picture shot = ui::Capture(pane, true);
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++) {
      if (shot.At(x, y) == kTopLeft) return {x, y};
      if (shot.At(x, y) == kBottomRight) return {x - (W - 1), y - (H - 1)};
    }
  return {-1000, -1000};
}

struct Case {
  const char *name;
  POINT click;           // a picture pixel on the object
  POINT boxFrom, boxTo;  // the box round the nodes, picture pixels, from well off them
  int command;           // 0: a node clicked and one of its controls dragged instead
  POINT node{}, dragFrom{}, dragTo{};
  bool unchanged = false;  // the command changes nothing
};

TEST(DrawNodes, CommandsFollowTheirRulesAndUndo) {
  const std::string dir = MakeFolder("drawnodes");
  ASSERT_FALSE(dir.empty());
  const Case cases[] = {
      {"rect-cusp", {80, 70}, {20, 20}, {140, 120}, CMD_LassoNodeCusp},
      {"oval-symm", {250, 80}, {180, 20}, {320, 140}, CMD_LassoNodeSymm},
      {"line-add", {110, 200}, {40, 180}, {180, 220}, CMD_LassoNodeAdd},
      {"tri-delete2", {300, 270}, {230, 280}, {370, 320}, CMD_LassoNodeDelete},
      {"line-delete", {110, 200}, {40, 180}, {180, 220}, CMD_LassoNodeDelete},
      {"line-join", {110, 200}, {40, 180}, {180, 220}, CMD_LassoNodeJoin},
      {"tri-break", {300, 270}, {280, 180}, {320, 220}, CMD_LassoNodeBreak},
      {"pair-cusp", {400, 220}, {365, 185}, {495, 255}, CMD_LassoNodeCusp},
      {"group-cusp", {430, 315}, {385, 275}, {475, 355}, CMD_LassoNodeCusp, {}, {}, {}, true},
      // The oval's first node (its top) and its incoming control, on its left.
      {"oval-drag-in", {250, 80}, {}, {}, 0, {250, 40}, {222, 40}, {222, 30}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    program::Running r = program::StartOnFile(dir, "pic.tif");
    ASSERT_TRUE(r.pane);
    ASSERT_TRUE(ui::Foreground(r.pane));
    POINT origin{-1000, -1000};
    ASSERT_TRUE(ui::WaitUntil([&] { return (origin = PictureOrigin(r.pane)).x > -1000; }));
    auto at = [&](POINT p) { return POINT{origin.x + p.x, origin.y + p.y}; };
    const std::string before = ui::JoinPath(dir, std::string(c.name) + "-before.zao");
    const std::string after = ui::JoinPath(dir, std::string(c.name) + "-after.zao");
    const std::string undone = ui::JoinPath(dir, std::string(c.name) + "-undone.zao");
    ASSERT_TRUE(PlayMacro(r, "FILE:DRAW\r\nFILE:OPEN-OBJS FILENAME=\"" + ui::JoinPath(dir, "scene.zao") +
                                 "\"\r\nFILE:SAVE-OBJSAS FILENAME=\"" + before + "\"\r\n"));
    ASSERT_TRUE(program::ChooseTool(r, CMD_ToolsNodes));
    // The mouse is ignored while something holds the picture: a case whose
    // file came out as it was is driven again.
    for (int tries = 0; tries < 3; tries++) {
      const POINT click = at(c.click);
      Post(r.pane, WM_LBUTTONDOWN, click, MK_LBUTTON);
      Post(r.pane, WM_LBUTTONUP, click);
      ui::Settle(r.pane);
      if (c.command) {
        PostDrag(r.pane, at(c.boxFrom), at(c.boxTo));
        ui::PostCommand(r.frame, c.command);
        ui::Settle(r.frame);
      } else {
        Post(r.pane, WM_LBUTTONDOWN, at(c.node), MK_LBUTTON);
        Post(r.pane, WM_LBUTTONUP, at(c.node));
        ui::Settle(r.pane);
        PostDrag(r.pane, at(c.dragFrom), at(c.dragTo));
      }
      ASSERT_TRUE(PlayMacro(r, "FILE:SAVE-OBJSAS FILENAME=\"" + after + "\"\r\n"));
      if (c.unchanged || libfiles::ReadAll(after) != libfiles::ReadAll(before)) break;
    }
    const std::string report = after + ".txt";
    EXPECT_TRUE(hostcmd::Run(
        Script() + " check " + c.name + " '" + hostcmd::HostPath(before) + "' '" + hostcmd::HostPath(after) + "'",
        report))
        << libfiles::ReadAll(report);
    // A command that changed nothing made no undo step to take back.
    if (libfiles::ReadAll(after) != libfiles::ReadAll(before)) {
      ASSERT_TRUE(PlayMacro(r, "EDIT:UNDO\r\nFILE:SAVE-OBJSAS FILENAME=\"" + undone + "\"\r\n"));
      EXPECT_TRUE(libfiles::ReadAll(undone) == libfiles::ReadAll(before)) << "the undo gives back the file before";
    }
    program::ExitDiscarding(r);
  }
}

}  // namespace
