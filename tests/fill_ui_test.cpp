// The fill tools as a user works them: ZADIRI started at its first-start
// settings on a Targa made by netpbm, the tool chosen, the pane clicked,
// the picture saved and read back by netpbm, and compared with a 4-connected
// flood written here over the file's rows top row first.
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/floodarea.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using program::Running;
using tgafiles::Picture;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

// A picture top row first, as the file and the screen show it.
struct Grid {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Rgb &at(int x, int y) { return px[(size_t)y * w + x]; }
  const Rgb &at(int x, int y) const { return px[(size_t)y * w + x]; }
};

const Rgb kBack = {200, 180, 40}, kNear = {204, 183, 37}, kWall = {10, 90, 200}, kFar = {90, 30, 160};
const Rgb kBlack = {0, 0, 0};  // the primary colour of a first start

// A rectangle outlined in the wall colour with patches of a near and a far
// colour inside, and outside a far line from the top edge and a near row:
// odd sizes, nothing symmetric.
Grid Fixture() {
  Grid g{37, 23, std::vector<Rgb>((size_t)37 * 23, kBack)};
  for (int x = 8; x <= 28; x++) g.at(x, 5) = g.at(x, 17) = kWall;
  for (int y = 5; y <= 17; y++) g.at(8, y) = g.at(28, y) = kWall;
  for (int y = 8; y < 11; y++)
    for (int x = 12; x < 16; x++) g.at(x, y) = kNear;
  for (int y = 10; y < 13; y++)
    for (int x = 20; x < 23; x++) g.at(x, y) = kFar;
  for (int y = 0; y <= 10; y++) g.at(33, y) = kFar;
  for (int x = 2; x <= 14; x++) g.at(x, 20) = kNear;
  g.at(0, 22) = kNear;  // a corner pixel the seed fill must leave
  return g;
}

// The 4-connected area of (x, y) under the test.
std::vector<uint8_t> Area(const Grid &g, int x, int y, const std::function<bool(const Rgb &)> &inside) {
  return floodarea::Area(g.w, g.h, x, y, [&](int px, int py) { return inside(g.at(px, py)); });
}

Grid Painted(const Grid &g, const std::vector<uint8_t> &area, Rgb colour) {
  Grid out = g;
  for (size_t i = 0; i < area.size(); i++)
    if (area[i]) out.px[i] = colour;
  return out;
}

Picture ToPicture(const Grid &g) {
  Picture p;
  p.w = g.w, p.h = g.h;
  p.px.resize((size_t)g.w * g.h * 4);
  for (int y = 0; y < g.h; y++)
    for (int x = 0; x < g.w; x++) {
      uint8_t *d = p.row(g.h - 1 - y) + x * 4;  // the picture's row 0 is the bottom row
      const Rgb &c = g.at(x, y);
      d[0] = c.b, d[1] = c.g, d[2] = c.r, d[3] = 255;
    }
  return p;
}

Grid FromPicture(const Picture &p) {
  Grid g{p.w, p.h, std::vector<Rgb>((size_t)p.w * p.h)};
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      const uint8_t *s = p.row(p.h - 1 - y) + x * 4;
      g.at(x, y) = {s[2], s[1], s[0]};
    }
  return g;
}

// The first differing pixel, or "" when the pictures are equal.
std::string Diff(const Grid &got, const Grid &want) {
  if (got.w != want.w || got.h != want.h) return "size " + std::to_string(got.w) + "x" + std::to_string(got.h);
  int bad = 0;
  std::string first;
  for (int y = 0; y < want.h; y++)
    for (int x = 0; x < want.w; x++)
      if (!(got.at(x, y) == want.at(x, y)) && bad++ == 0) {
        const Rgb &a = got.at(x, y), &b = want.at(x, y);
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(a.r) + "," +
                std::to_string(a.g) + "," + std::to_string(a.b) + " not " + std::to_string(b.r) + "," +
                std::to_string(b.g) + "," + std::to_string(b.b);
      }
  return bad ? std::to_string(bad) + " pixels differ, first " + first : "";
}

// ZADIRI at its first-start settings with settings added, on picture.tga
// made by netpbm from p (with its alpha channel when alpha).
Running StartOn(const char *name, const Picture &p, const std::string &settings = "", bool alpha = false) {
  Running r;
  r.dir = program::FirstStartFolder(name);
  if (r.dir.empty()) return r;
  if (!settings.empty()) std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI"), std::ios::app) << settings;
  const std::string path = ui::JoinPath(r.dir, "picture.tga");
  if (!(alpha ? libfiles::MakeTargaWithAlpha(p, path) : libfiles::MakeTarga(p, path))) return r;
  return program::StartOnFile(r.dir, "picture.tga");
}

// Save As to a bare name in the program's folder once the picture is free;
// the file as netpbm reads it.
Grid SaveAndRead(const Running &r, const std::string &name) {
  const std::string path = ui::JoinPath(r.dir, name);
  if (!program::SaveAsWhenFree(r, name) ||
      !ui::WaitUntil([&] { return ui::FileExists(path) && libfiles::ReadWithNetpbm(path).w > 0; }))
    return {};
  return FromPicture(libfiles::ReadWithNetpbm(path));
}

// A command once no task holds the picture (a held picture refuses it),
// sent so that it has run before the next click comes.
void Choose(const Running &r, int command) {
  ASSERT_TRUE(program::WaitPictureFree(r));
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutA(r.frame, WM_COMMAND, (WPARAM)command, 0, SMTO_NORMAL, ui::kWait, &answer));
}

std::string AlphaDiff(const std::vector<int> &got, const std::vector<int> &want, int w) {
  if (got.size() != want.size()) return "no picture";
  int bad = 0;
  std::string first;
  for (size_t i = 0; i < want.size(); i++)
    if (got[i] != want[i] && bad++ == 0)
      first = "(" + std::to_string(i % w) + "," + std::to_string(i / w) + ") is " + std::to_string(got[i]) + " not " +
              std::to_string(want[i]);
  return bad ? std::to_string(bad) + " alphas differ, first " + first : "";
}

}  // namespace

TEST(FillUi, SeedSmartAndBorderFillsGiveTheFloodsAreaAndUndoRestores) {
  const Grid start = Fixture();
  Running r = StartOn("fill_kinds", ToPicture(start));
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, ToPicture(start)); }));
  ASSERT_TRUE(ui::Foreground(r.frame));

  // A real click at a pixel of the top rows: the area outside the rectangle
  // touches all four edges and stops at them.
  Choose(r, CMD_ToolsFills);
  ASSERT_TRUE(ui::Click(r.pane, 3, 1));
  const auto seedArea = Area(start, 3, 1, [](const Rgb &c) { return c == kBack; });
  const Grid seeded = Painted(start, seedArea, kBlack);
  // The click's fill starts as its own task: it shows before Save As, which
  // would otherwise find the picture free before the fill took it.
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, ToPicture(seeded)); }, ui::kStartWait));
  EXPECT_EQ(Diff(SaveAndRead(r, "seed.tga"), seeded), "");

  // One click, one undo step: undo gives the picture back exactly.
  Choose(r, CMD_EditUndo);
  EXPECT_EQ(Diff(SaveAndRead(r, "undone.tga"), start), "");

  // Smart fill at the first-start limit 40: the near colour joins, squared
  // distance 34; the far one (and the wall) do not.
  Choose(r, CMD_FillsSmart);
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
  const auto smartArea = Area(start, 3, 1, [](const Rgb &c) {
    const int dr = c.r - kBack.r, dg = c.g - kBack.g, db = c.b - kBack.b;
    return dr * dr + dg * dg + db * db <= 1600;
  });
  ASSERT_NE(smartArea, seedArea);
  EXPECT_EQ(Diff(SaveAndRead(r, "smart.tga"), Painted(start, smartArea, kBlack)), "");
  Choose(r, CMD_EditUndo);

  // Border fill: its first click picks the border colour (the wall); the
  // next fills inside up to it, over both patches.
  Choose(r, CMD_FillsBorder);
  ASSERT_TRUE(ui::PostClick(r.pane, 9, 5));
  ASSERT_TRUE(ui::PostClick(r.pane, 15, 13));
  const auto borderArea = Area(start, 15, 13, [](const Rgb &c) { return !(c == kWall); });
  EXPECT_EQ(Diff(SaveAndRead(r, "border.tga"), Painted(start, borderArea, kBlack)), "");

  // A click on the wall itself, whose right neighbour lies inside: the fill
  // starts at the neighbour and takes the inside only, not the wall nor the
  // outside left of it. (The undo sets the tool up anew: the first click
  // picks the border again.)
  Choose(r, CMD_EditUndo);
  // The undo is a task: the clicks once it is done, or the busy picture ignores them.
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostClick(r.pane, 9, 5));
  ASSERT_TRUE(ui::PostClick(r.pane, 8, 13));
  const auto fromNeighbour = Area(start, 9, 13, [](const Rgb &c) { return !(c == kWall); });
  EXPECT_EQ(Diff(SaveAndRead(r, "onwall.tga"), Painted(start, fromNeighbour, kBlack)), "");
  program::ExitDiscarding(r);
}

// BrushUndoMode is a word of bits and BrushUndoRepeat the clicks a step
// holds. 5 begins a step at the tool's first click (bit 4) and at every
// click (bit 1): one undo takes back the last click only. 1 with the repeat
// 2 begins one at the first click and at the third: one undo takes back the
// third, a second (of two undo levels) the first two. The second case's smart fill at LIMIT 0
// takes the exact colour only: the near patches stay outside it.
TEST(FillUi, UndoModeBitsAndRepeatGiveTheClicksTheirSteps) {
  const Grid start = Fixture();
  const struct {
    const char *name, *settings;
    int kind;
    std::vector<std::pair<int, int>> clicks;
    std::vector<int> undone;  // the clicks left after each undo
  } kCases[] = {
      {"fill_undo", "BrushUndoMode, 5\n", CMD_FillsSeed, {{3, 1}, {15, 13}}, {1}},
      {"fill_repeat",
       "BrushUndoMode, 1\nBrushUndoRepeat, 2\nSmartLimit, 0\nUndoLevels, 2\n",
       CMD_FillsSmart,
       {{3, 1}, {15, 13}, {13, 9}},
       {2, 0}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.settings);
    // The picture after each click: the clicked pixel's exact colour, 4-connected.
    std::vector<Grid> after{start};
    for (auto [x, y] : c.clicks) {
      const Grid &g = after.back();
      const Rgb seed = g.at(x, y);
      after.push_back(Painted(g, Area(g, x, y, [&](const Rgb &p) { return p == seed; }), kBlack));
    }
    Running r = StartOn(c.name, ToPicture(start), c.settings);
    ASSERT_TRUE(r.pane);
    ASSERT_TRUE(program::WaitPictureFree(r));
    Choose(r, CMD_ToolsFills);
    Choose(r, c.kind);
    // A held picture ignores the mouse: each click once the one before is done.
    for (auto [x, y] : c.clicks) ASSERT_TRUE(program::WaitPictureFree(r) && ui::PostClick(r.pane, x, y));
    EXPECT_EQ(Diff(SaveAndRead(r, "clicked.tga"), after.back()), "");
    int n = 0;
    for (int left : c.undone) {
      Choose(r, CMD_EditUndo);
      EXPECT_EQ(Diff(SaveAndRead(r, "undone" + std::to_string(n++) + ".tga"), after[(size_t)left]), "")
          << "after undo " << n;
    }
    program::ExitDiscarding(r);
  }
}

// Linked to another picture (Window > Link, Image->Image), the fill lays
// the source's pixels inside the area; outside it the target stays.
TEST(FillUi, ALinkedWindowFillsTheAreaWithTheSourcesPixels) {
  const Grid target = Fixture();
  Grid source = target;
  for (size_t i = 0; i < source.px.size(); i++)
    source.px[i] = {(uint8_t)(i * 37 % 251), (uint8_t)(i * 91 % 241), (uint8_t)(i * 13 % 239)};
  Running r;
  r.dir = program::FirstStartFolder("fill_link");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(libfiles::MakeTarga(ToPicture(source), ui::JoinPath(r.dir, "source.tga")));
  ASSERT_TRUE(libfiles::MakeTarga(ToPicture(target), ui::JoinPath(r.dir, "target.tga")));
  r = program::StartIn(r.dir, "source.tga target.tga");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "source.tga (", .visible = true}, ui::kStartWait));
  r.child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "target.tga (", .visible = true}, ui::kStartWait);
  ASSERT_TRUE(r.child);
  r.pane = program::PaneOf(r.child);
  // Both load at once: Window > Next until the target is the active one.
  for (int tries = 0; tries < 10 && (HWND)SendMessageA(r.mdi, WM_MDIGETACTIVE, 0, 0) != r.child; tries++) {
    ui::PostCommand(r.frame, CMD_WindowNext);
    ui::WaitUntil([&] { return (HWND)SendMessageA(r.mdi, WM_MDIGETACTIVE, 0, 0) == r.child; }, ui::kShortWait);
  }
  ASSERT_EQ((HWND)SendMessageA(r.mdi, WM_MDIGETACTIVE, 0, 0), r.child);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, ToPicture(target)); }));
  HWND dlg = program::PickUntilDialog(r, CMD_WindowLink);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_LINK_IMAGETOIMAGE));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(r.child).find("<source.tga>") != std::string::npos; }));
  Choose(r, CMD_ToolsFills);
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
  Grid want = target;
  const auto area = Area(target, 3, 1, [](const Rgb &c) { return c == kBack; });
  for (size_t i = 0; i < area.size(); i++)
    if (area[i]) want.px[i] = source.px[i];
  EXPECT_EQ(Diff(SaveAndRead(r, "linked.tga"), want), "");
  program::ExitDiscarding(r);
}

namespace {

// The cursor the pane sets over the picture, as a mouse move asks for it:
// the foreground thread's cursor once the pane has answered WM_SETCURSOR.
HCURSOR PaneCursor(const Running &r) {
  ui::Foreground(r.frame);
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(r.pane, WM_SETCURSOR, (WPARAM)r.pane, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), SMTO_NORMAL, ui::kWait,
                      &answer);
  CURSORINFO ci = {};
  ci.cbSize = sizeof ci;
  return GetCursorInfo(&ci) ? ci.hCursor : nullptr;
}

}  // namespace

// Esc while a flood runs ends it with "Cancelled By User" and keeps what it
// filled: part of the area and nothing outside it; undo gives the picture
// back. A maze of one-pixel corridors (walls on every other column, open
// alternately at the top and the bottom row) makes a span of every pixel,
// so the flood lasts until Esc comes.
TEST(FillUi, EscDuringAFloodCancelsItAndKeepsWhatWasFilled) {
  const int w = 2501, h = 2000;
  Grid maze{w, h, std::vector<Rgb>((size_t)w * h, Rgb{255, 255, 255})};
  for (int y = 0; y < h; y++)
    for (int x = 1; x < w; x += 2)
      if (x % 4 == 1 ? y != 0 : y != h - 1) maze.at(x, y) = kBlack;
  Running r = StartOn("fill_esc", ToPicture(maze));
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  Choose(r, CMD_ToolsFills);
  const HCURSOR tool = PaneCursor(r);
  ASSERT_TRUE(ui::PostClick(r.pane, 0, 0));
  // The wait cursor: the flood holds the picture.
  ASSERT_TRUE(ui::WaitUntil([&] { return PaneCursor(r) != tool; }, ui::kWait, 1));
  ASSERT_TRUE(ui::PostKey(r.child, VK_ESCAPE));
  HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kStartWait);
  ASSERT_TRUE(box) << "Esc did not stop the flood";
  EXPECT_EQ(ui::ReadMessageBox(box).text, "Cancelled By User");
  ASSERT_TRUE(ui::PressButton(box, IDOK) && ui::WaitGone(box));
  const Grid kept = SaveAndRead(r, "cancelled.tga");
  ASSERT_EQ(kept.w, w);
  size_t filled = 0, outside = 0, area = 0;
  for (size_t i = 0; i < maze.px.size(); i++) {
    const bool white = maze.px[i] == Rgb{255, 255, 255};
    area += white;
    if (kept.px[i] == maze.px[i]) continue;
    (white && kept.px[i] == kBlack ? filled : outside)++;
  }
  EXPECT_EQ(outside, 0u);
  EXPECT_GT(filled, 0u);
  EXPECT_LT(filled, area) << "the flood ended before Esc";
  Choose(r, CMD_EditUndo);
  EXPECT_EQ(Diff(SaveAndRead(r, "undone.tga"), maze), "");
  program::ExitDiscarding(r);
}

// BrushUndoMode 2 begins a step when the picture's window gains the focus:
// two clicks, Window > Next twice (to the other picture and back), a third
// click. One undo takes back the third click, a second the first two. (A
// dialog also takes the focus and gives it back: between the first two
// clicks the test waits for the fill on the screen and the tool's cursor.)
TEST(FillUi, UndoModeTwoBeginsAStepWhenTheWindowGainsTheFocus) {
  const Grid start = Fixture();
  std::vector<Grid> after{start};
  for (auto [x, y] : {std::pair{3, 1}, {15, 13}, {13, 9}}) {
    const Grid &g = after.back();
    const Rgb seed = g.at(x, y);
    after.push_back(Painted(g, Area(g, x, y, [&](const Rgb &p) { return p == seed; }), kBlack));
  }
  Running r;
  r.dir = program::FirstStartFolder("fill_undo_focus");
  ASSERT_FALSE(r.dir.empty());
  std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI"), std::ios::app) << "BrushUndoMode, 2\nUndoLevels, 2\n";
  ASSERT_TRUE(libfiles::MakeTarga(ToPicture(start), ui::JoinPath(r.dir, "other.tga")));
  ASSERT_TRUE(libfiles::MakeTarga(ToPicture(start), ui::JoinPath(r.dir, "picture.tga")));
  r = program::StartIn(r.dir, "other.tga picture.tga");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "other.tga (", .visible = true}, ui::kStartWait));
  r.child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "picture.tga (", .visible = true}, ui::kStartWait);
  ASSERT_TRUE(r.child);
  r.pane = program::PaneOf(r.child);
  auto active = [&] { return (HWND)SendMessageA(r.mdi, WM_MDIGETACTIVE, 0, 0); };
  auto next = [&] {
    const HWND was = active();
    ASSERT_TRUE(program::WaitPictureFree(r));
    ui::PostCommand(r.frame, CMD_WindowNext);
    ASSERT_TRUE(ui::WaitUntil([&] { return active() != was; }));
  };
  for (int tries = 0; tries < 4 && active() != r.child; tries++) next();
  ASSERT_EQ(active(), r.child);
  Choose(r, CMD_ToolsFills);
  const HCURSOR tool = PaneCursor(r);
  for (int click : {1, 2}) {
    ASSERT_TRUE(ui::PostClick(r.pane, click == 1 ? 3 : 15, click == 1 ? 1 : 13));
    ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, ToPicture(after[(size_t)click])); }));
    ASSERT_TRUE(ui::WaitUntil([&] { return PaneCursor(r) == tool; }));
  }
  next();
  next();
  ASSERT_EQ(active(), r.child);
  ASSERT_TRUE(program::WaitPictureFree(r) && ui::PostClick(r.pane, 13, 9));
  EXPECT_EQ(Diff(SaveAndRead(r, "clicked.tga"), after[3]), "");
  Choose(r, CMD_EditUndo);
  EXPECT_EQ(Diff(SaveAndRead(r, "undone1.tga"), after[2]), "") << "the third click its own step";
  Choose(r, CMD_EditUndo);
  EXPECT_EQ(Diff(SaveAndRead(r, "undone2.tga"), start), "") << "the first two one step";
  program::ExitDiscarding(r);
}

// A right click or Space makes the border fill's next click pick the border
// colour: the pane shows the picking cursor until that click, and the fill
// after it stops at the colour picked. (Every click its own undo step.)
TEST(FillUi, RightClickAndSpacePickTheBorderColourUnderThePickingCursor) {
  const Grid start = Fixture();
  Running r = StartOn("fill_pick", ToPicture(start), "BrushUndoMode, 5\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  Choose(r, CMD_ToolsFills);
  const HCURSOR tool = PaneCursor(r);
  ASSERT_TRUE(tool);
  // The kind's first click picks (the wall): the pick then asked twice, for
  // the far colour by a right click and for the wall again by Space.
  Choose(r, CMD_FillsBorder);
  const struct {
    const char *how;
    std::function<bool()> ask;
    int pickX, pickY, seedX, seedY;
    Rgb border;
  } kPicks[] = {
      {"the kind's first click", [] { return true; }, 9, 5, 15, 13, kWall},
      {"right click", [&] { return ui::PostClick(r.pane, 30, 20, ui::kRight); }, 33, 2, 3, 1, kFar},
      {"Space", [&] { return ui::PostChars(r.pane, " "); }, 8, 10, 15, 13, kWall},
  };
  HCURSOR picking = nullptr;
  for (const auto &k : kPicks) {
    SCOPED_TRACE(k.how);
    ASSERT_TRUE(program::WaitPictureFree(r));
    ASSERT_TRUE(k.ask());
    if (picking || k.border == kFar) {
      const HCURSOR shown = PaneCursor(r);
      EXPECT_NE(shown, tool);
      if (picking) {
        EXPECT_EQ(shown, picking) << "one picking cursor";
      }
      picking = shown;
    }
    ASSERT_TRUE(ui::PostClick(r.pane, k.pickX, k.pickY));
    ASSERT_TRUE(program::WaitPictureFree(r));
    EXPECT_EQ(PaneCursor(r), tool) << "picked";
    ASSERT_TRUE(ui::PostClick(r.pane, k.seedX, k.seedY));
    const Rgb border = k.border;
    const Grid want =
        Painted(start, Area(start, k.seedX, k.seedY, [&](const Rgb &c) { return !(c == border); }), kBlack);
    EXPECT_EQ(Diff(SaveAndRead(r, "picked" + std::to_string(&k - kPicks) + ".tga"), want), "");
    Choose(r, CMD_EditUndo);
  }
  EXPECT_EQ(Diff(SaveAndRead(r, "undone.tga"), start), "");
  program::ExitDiscarding(r);
}

// The fill panels' limit (its own command) is recorded in a queue as the
// smart fill with the limit the user set.
TEST(FillUi, ThePanelsLimitIsRecordedAsTheSmartFillWithItsLimit) {
  ui::DebugWindow trace;
  Running r = StartOn("fill_limit", ToPicture(Fixture()), "SmartLimit, 17\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  Choose(r, CMD_EditQueueRecord);
  Choose(r, CMD_FillsLimit);
  Choose(r, CMD_EditQueueRecord);
  EXPECT_NE(trace.WaitLine("Queue recorded: FillsSmart LIMIT=17"), "");
  program::ExitDiscarding(r);
}

namespace {

// The filter's menu command with its options dialog answered OK.
bool ChooseFilter(const Running &r, int command) {
  if (!program::WaitPictureFree(r) || !ui::PostCommand(r.frame, command)) return false;
  HWND dlg = ui::WaitDialog(r.app.pid);
  return dlg && ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg);
}

}  // namespace

TEST(FillUi, EffectFillShowsTheOverlayEscDiscardsAndEnterAppliesTheEffectThere) {
  const Grid start = Fixture();
  Running r = StartOn("fill_effect", ToPicture(start));
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, ToPicture(start)); }));
  ASSERT_TRUE(ChooseFilter(r, CMD_FilterBlur));
  Choose(r, CMD_ToolsFills);
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
  // The overlay shows white at the first-start transparency 128 over the
  // area; the picture itself is untouched.
  const auto area = Area(start, 3, 1, [](const Rgb &c) { return c == kBack; });
  auto mix = [](int c) { return (c * 127 + 255 * 128 + 127) / 255; };
  const COLORREF overlay = RGB(mix(kBack.r), mix(kBack.g), mix(kBack.b));
  auto showsOverlayAt = [&](int x, int y) {
    const COLORREF c = ui::PixelAt(r.pane, x, y);
    return abs(GetRValue(c) - GetRValue(overlay)) <= 1 && abs(GetGValue(c) - GetGValue(overlay)) <= 1 &&
           abs(GetBValue(c) - GetBValue(overlay)) <= 1;
  };
  auto showsOverlay = [&] { return showsOverlayAt(3, 1); };
  EXPECT_TRUE(ui::WaitUntil(showsOverlay)) << std::hex << ui::PixelAt(r.pane, 3, 1);
  EXPECT_EQ(ui::PixelAt(r.pane, 15, 13), RGB(kBack.r, kBack.g, kBack.b)) << "inside the rectangle: no overlay";
  // Drawn anew from the picture (zoomed in and back), the pane shows it still.
  Choose(r, CMD_ViewZoomIn);
  Choose(r, CMD_View1to1);
  EXPECT_TRUE(ui::WaitUntil(showsOverlay)) << "after a zoom " << std::hex << ui::PixelAt(r.pane, 3, 1);
  EXPECT_EQ(ui::PixelAt(r.pane, 15, 13), RGB(kBack.r, kBack.g, kBack.b));
  // Esc: the overlay goes, the picture is as it was.
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostKey(r.pane, VK_ESCAPE));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, ToPicture(start)); }));
  EXPECT_EQ(Diff(SaveAndRead(r, "escaped.tga"), start), "");

  // Again; a second click adds the area inside the rectangle, a Shift click
  // takes it out again; Enter: the blur inside the first area, the rest as it was.
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostClick(r.pane, 15, 13));
  EXPECT_TRUE(ui::WaitUntil([&] { return showsOverlayAt(15, 13); })) << "added";
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(PostMessageA(r.pane, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(15, 13)) &&
              PostMessageA(r.pane, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(15, 13)));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(r.pane, 15, 13) == RGB(kBack.r, kBack.g, kBack.b); }))
      << "taken out " << std::hex << ui::PixelAt(r.pane, 15, 13);
  EXPECT_TRUE(showsOverlay());
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostChars(r.pane, "\r"));
  const Grid filled = SaveAndRead(r, "filled.tga");
  // The pane shows the picture, the overlay gone also where the blur left the
  // pixels as they were (the area's uniform middle).
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, ToPicture(filled)); }))
      << "at (3, 1) " << std::hex << ui::PixelAt(r.pane, 3, 1);
  // The same filter over the whole picture from the menu, for the reference.
  Choose(r, CMD_EditUndo);
  HWND box = program::PickUntilDialog(r, CMD_EditApplyFull);
  ASSERT_TRUE(box);
  ui::WaitUntil([&] { return !ui::ReadMessageBox(box).text.empty(); });
  ASSERT_TRUE(ui::PressButton(box, IDOK) && ui::WaitGone(box));
  const Grid full = SaveAndRead(r, "full.tga");
  ASSERT_EQ(Diff(full, start).empty(), false) << "the blur changes the picture";
  Grid want = start;
  for (size_t i = 0; i < area.size(); i++)
    if (area[i]) want.px[i] = full.px[i];
  EXPECT_EQ(Diff(filled, want), "");

  // While the mask is built an effect fill is refused with a box.
  Choose(r, CMD_MaskBuild);
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
  EXPECT_EQ(program::AnswerBox(r),
            "Fills: You Cannot Fill With Effects or Ramps\nWhile Mask Build Option On\nChoose Apply Color Instead");
  program::ExitDiscarding(r);
}

namespace {

int Mix(int t, int s, int a) { return (t * (255 - a) + s * a + 255) >> 8; }
int Union(int t, int a) { return t == 0 ? a : t == 255 ? 255 : 255 - (((255 - t) * (255 - a) + 128) >> 8); }

// The fixture's alpha at (x, y), top row first: 0, 255 and between.
int AlphaAt(int x, int y) {
  const int kAlphas[] = {0, 255, 128, 37, 200, 1, 254};
  return kAlphas[(x + 3 * y) % 7];
}

// The colours and the alpha (top row first) of the picture saved under name.
std::pair<Grid, std::vector<int>> SaveAndReadWithAlpha(const Running &r, const std::string &name) {
  const std::string path = ui::JoinPath(r.dir, name);
  if (!program::SaveAsWhenFree(r, name) ||
      !ui::WaitUntil([&] { return ui::FileExists(path) && libfiles::ReadWithNetpbm(path).w > 0; }))
    return {};
  const Picture p = libfiles::ReadTargaWithAlpha(path);
  std::vector<int> alpha((size_t)p.w * p.h);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) alpha[(size_t)y * p.w + x] = p.row(p.h - 1 - y)[x * 4 + 3];
  return {FromPicture(p), alpha};
}

}  // namespace

// Inside the area only, the colour (red 224, green 160, blue 48, a setting
// added to the first start's) is combined with the picture by the calculate
// mode and then laid by the tool's opacity (a queue line sets 128), which
// joins the picture's alpha; with the mask in use, the picture's own alpha
// (or its complement, outside) weighs the colour in place of the opacity and
// stays as it was.
TEST(FillUi, CalculateModesOpacityAndTheMaskInUseWeighTheColourInsideTheArea) {
  const Grid start = Fixture();
  Picture picture = ToPicture(start);
  std::vector<int> alpha(start.px.size());
  for (int y = 0; y < start.h; y++)
    for (int x = 0; x < start.w; x++)
      picture.row(start.h - 1 - y)[x * 4 + 3] = (uint8_t)(alpha[(size_t)y * start.w + x] = AlphaAt(x, y));
  Running r = StartOn("fill_calc", picture, "PrimaryColor, 30A0E0FF000000000000000000000000\n", true);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  const Rgb colour = {224, 160, 48};
  const auto area = Area(start, 3, 1, [](const Rgb &c) { return c == kBack; });
  enum { kMaskOff, kMaskInside, kMaskOutside };
  const struct {
    const char *what;
    std::vector<int> commands;
    const char *queue;
    int opacity, mask;
    std::function<int(int e, int t)> f;
  } kCases[] = {
      {"normal", {CMD_CalculateNormal}, nullptr, 255, kMaskOff, [](int e, int) { return e; }},
      {"difference", {CMD_CalculateDifference}, nullptr, 255, kMaskOff, [](int e, int t) { return abs(e - t); }},
      {"lighter", {CMD_CalculateLighter}, nullptr, 255, kMaskOff, [](int e, int t) { return std::max(e, t); }},
      {"difference at opacity 128",
       {CMD_CalculateDifference},
       "APPLY:TRANSPARENCY TRANS=128\r\n[UPDATE]\r\n",
       128,
       kMaskOff,
       [](int e, int t) { return abs(e - t); }},
      {"normal at opacity 128", {CMD_CalculateNormal}, nullptr, 128, kMaskOff, [](int e, int) { return e; }},
      {"mask in use, inside", {CMD_MaskUse, CMD_MaskInside}, nullptr, 128, kMaskInside, [](int e, int) { return e; }},
      {"mask in use, outside", {CMD_MaskOutside}, nullptr, 128, kMaskOutside, [](int e, int) { return e; }},
  };
  Choose(r, CMD_ToolsFills);
  int n = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.queue) {
      ASSERT_TRUE(program::PlayMacro(r, c.queue));
    }
    for (int command : c.commands) Choose(r, command);
    ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
    Grid want = start;
    std::vector<int> wantAlpha = alpha;
    for (size_t i = 0; i < area.size(); i++) {
      if (!area[i]) continue;
      const int e = alpha[i];
      const int a = c.mask == kMaskOff ? c.opacity : c.mask == kMaskInside ? e : 255 - e;
      if (a == 0) continue;
      Rgb &p = want.px[i];
      auto lay = [&](int s, int t) { return (uint8_t)(a == 255 ? c.f(s, t) : Mix(t, c.f(s, t), a)); };
      p = {lay(colour.r, p.r), lay(colour.g, p.g), lay(colour.b, p.b)};
      if (c.mask == kMaskOff) wantAlpha[i] = Union(e, a);
    }
    const auto got = SaveAndReadWithAlpha(r, "calc" + std::to_string(n++) + ".tga");
    EXPECT_EQ(Diff(got.first, want), "");
    EXPECT_EQ(AlphaDiff(got.second, wantAlpha, start.w), "");
    Choose(r, CMD_EditUndo);
  }
  const auto undone = SaveAndReadWithAlpha(r, "undone.tga");
  EXPECT_EQ(Diff(undone.first, start), "");
  EXPECT_EQ(AlphaDiff(undone.second, alpha, start.w), "");
  program::ExitDiscarding(r);
}

namespace {

Picture WithClearAlpha(const Grid &g) {
  Picture p = ToPicture(g);
  for (size_t i = 3; i < p.px.size(); i += 4) p.px[i] = 0;
  return p;
}

// The smart fill's area of the first-start limit 40 around (3, 1).
std::vector<uint8_t> MagicArea(const Grid &g) {
  return Area(g, 3, 1, [](const Rgb &c) {
    const int dr = c.r - kBack.r, dg = c.g - kBack.g, db = c.b - kBack.b;
    return dr * dr + dg * dg + db * db <= 1600;
  });
}

// The alpha of the picture saved under name, top row first, netpbm reading it.
std::vector<int> SavedAlpha(const Running &r, const std::string &name, int w, int h) {
  const std::string path = ui::JoinPath(r.dir, name);
  if (!program::SaveAsWhenFree(r, name) ||
      !ui::WaitUntil([&] { return ui::FileExists(path) && libfiles::ReadWithNetpbm(path).w > 0; }))
    return {};
  const Picture a = libfiles::ReadWithTool("tgatoppm -alphaout=IN.alpha.pgm IN > /dev/null && cat IN.alpha.pgm", path);
  if (a.w != w || a.h != h) return {};
  std::vector<int> out((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) out[(size_t)y * w + x] = a.row(h - 1 - y)[x * 4];
  return out;
}

// The 0/1 mask (top row first) grown or shrunk by ImageMagick's morphology:
// a 3 x 3 maximum, or a 3 x 3 minimum with black beyond the picture's edges.
std::vector<uint8_t> Morphed(const Running &r, const std::vector<uint8_t> &m, int w, int h, bool grow) {
  const std::string in = ui::JoinPath(r.dir, "mask.pgm"), out = ui::JoinPath(r.dir, "morphed.pgm");
  std::string pgm = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (uint8_t v : m) pgm += (char)(v ? 255 : 0);
  const char *op = grow ? "-morphology Dilate Square:1" : "-virtual-pixel black -morphology Erode Square:1";
  if (!libfiles::WriteAll(in, pgm) ||
      !hostcmd::Run("convert '" + hostcmd::HostPath(in) + "' " + op + " -depth 8 pgm:-", out))
    return {};
  std::vector<uint8_t> s = libfiles::PnmSamples(libfiles::ReadAll(out), "P5", w, h);
  for (auto &v : s) v = v >= 128;
  return s;
}

std::vector<int> Scaled(const std::vector<uint8_t> &m, int value) {
  std::vector<int> out(m.size());
  for (size_t i = 0; i < m.size(); i++) out[i] = m[i] ? value : 0;
  return out;
}

}  // namespace

// The magic tool builds the mask: the area of similar tone (the smart fill's
// limit 40) gets alpha 255, the rest keeps its alpha 0 and every colour
// stays. Grow and Shrink from the menu widen and narrow it by one pixel, as
// ImageMagick's dilate and erode do (and not past the picture's edges, which
// it touches). Then a second click adds its area, a Shift click takes it out
// again, and File > Alpha Save (a queue line) writes the mask as it was.
TEST(FillUi, TheMagicToolBuildsTheMaskOfTheAreaAndGrowsAndShrinksIt) {
  const Grid start = Fixture();
  Running r = StartOn("fill_magic", WithClearAlpha(start), "", true);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  Choose(r, CMD_ToolsMagic);
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
  const auto area = MagicArea(start);
  const int w = start.w, h = start.h;
  EXPECT_EQ(AlphaDiff(SavedAlpha(r, "magic.tga", w, h), Scaled(area, 255), w), "");
  EXPECT_EQ(Diff(FromPicture(libfiles::ReadWithNetpbm(ui::JoinPath(r.dir, "magic.tga"))), start), "")
      << "the colours stay";

  const auto grown = Morphed(r, area, w, h, true);
  ASSERT_EQ(grown.size(), area.size());
  Choose(r, CMD_MagicGrow);
  EXPECT_EQ(AlphaDiff(SavedAlpha(r, "grown.tga", w, h), Scaled(grown, 255), w), "");
  Choose(r, CMD_MagicShrink);
  Choose(r, CMD_MagicShrink);
  const auto shrunk = Morphed(r, Morphed(r, grown, w, h, false), w, h, false);
  ASSERT_EQ(shrunk.size(), area.size());
  ASSERT_NE(shrunk, area);
  EXPECT_EQ(AlphaDiff(SavedAlpha(r, "shrunk.tga", w, h), Scaled(shrunk, 255), w), "");

  // Inside the rectangle: the background and the near patch, seeded on either.
  const auto inner = Area(start, 15, 13, [](const Rgb &c) {
    const int dr = c.r - kBack.r, dg = c.g - kBack.g, db = c.b - kBack.b;
    return dr * dr + dg * dg + db * db <= 1600;
  });
  std::vector<uint8_t> both = shrunk;
  for (size_t i = 0; i < both.size(); i++) both[i] |= inner[i];
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostClick(r.pane, 15, 13));
  EXPECT_EQ(AlphaDiff(SavedAlpha(r, "added.tga", w, h), Scaled(both, 255), w), "");
  ASSERT_TRUE(PostMessageA(r.pane, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(13, 9)) &&
              PostMessageA(r.pane, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(13, 9)));
  ASSERT_TRUE(program::WaitPictureFree(r));
  const std::string mask = ui::JoinPath(r.dir, "mask.tga");
  ASSERT_TRUE(program::PlayMacro(r, "FILE:ALPHA-SAVE FILENAME=\"" + mask + "\"\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(mask); }));
  const std::vector<uint8_t> saved = libfiles::TgaGrey(mask, w, h);
  std::vector<int> savedMask(saved.begin(), saved.end());
  EXPECT_EQ(AlphaDiff(savedMask, Scaled(shrunk, 255), w), "") << "the Shift click took the second area out";

  program::ExitDiscarding(r);
}

// Each magic click of a first start begins an undo step of its own, yet
// Shrink narrows the areas of both clicks, and a Shift click's area stays
// out when Grow widens what is left: the mask is rebuilt against the alpha
// the picture had before the first click, not before the last step.
TEST(FillUi, TheMagicToolsGrowAndShrinkTakeEveryClicksAreaAndKeepARemovedAreaOut) {
  const Grid start = Fixture();
  const int w = start.w, h = start.h;
  Running r = StartOn("fill_magic_steps", WithClearAlpha(start), "", true);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  Choose(r, CMD_ToolsMagic);
  const auto similar = [](const Rgb &c) {
    const int dr = c.r - kBack.r, dg = c.g - kBack.g, db = c.b - kBack.b;
    return dr * dr + dg * dg + db * db <= 1600;
  };
  std::vector<uint8_t> both = MagicArea(start);
  const auto inner = Area(start, 15, 13, similar);
  for (size_t i = 0; i < both.size(); i++) both[i] |= inner[i];
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostClick(r.pane, 15, 13));
  Choose(r, CMD_MagicShrink);
  const auto shrunk = Morphed(r, both, w, h, false);
  ASSERT_EQ(shrunk.size(), both.size());
  EXPECT_EQ(AlphaDiff(SavedAlpha(r, "shrunk.tga", w, h), Scaled(shrunk, 255), w), "");

  // Shift on the near patch takes the inner area out (the flood is of the
  // picture's tones, so all of it); Grow widens only the outer one.
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(PostMessageA(r.pane, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(13, 9)) &&
              PostMessageA(r.pane, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(13, 9)));
  std::vector<uint8_t> left = shrunk;
  for (size_t i = 0; i < left.size(); i++) left[i] = left[i] && !inner[i];
  Choose(r, CMD_MagicGrow);
  const auto grown = Morphed(r, left, w, h, true);
  ASSERT_EQ(grown.size(), both.size());
  EXPECT_EQ(AlphaDiff(SavedAlpha(r, "grown.tga", w, h), Scaled(grown, 255), w), "");
  program::ExitDiscarding(r);
}

// With the anti-alias switch the magic mask is smoothed by the 1 2 1 kernel
// ((sum + 8) / 16, rows and columns beyond the edges repeating the edge) and
// merged with the alpha the picture had, at once or, with the delay (its
// first-start value), only at Apply Tool.
TEST(FillUi, TheMagicToolAntiAliasesItsMaskAtOnceOrAtApplyTool) {
  const Grid start = Fixture();
  const int w = start.w, h = start.h;
  const auto area = MagicArea(start);
  std::vector<int> smooth((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int sum = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
          sum += (area[(size_t)ny * w + nx] ? 255 : 0) * (2 - abs(dx)) * (2 - abs(dy));
        }
      // Merged with the alpha before the click (0): 0 and 255 stay, others rise a little.
      const int a = (sum + 8) / 16, e = 0;
      smooth[(size_t)y * w + x] = a == 0 ? e : a == 255 ? 255 : 255 - ((255 - a) * (255 - e) + 128) / 256;
    }
  // Delayed, Apply Tool comes as Enter or as the Edit menu's command.
  enum { kAtOnce, kEnter, kApplyTool };
  for (const int mode : {kAtOnce, kEnter, kApplyTool}) {
    const bool delay = mode != kAtOnce;
    SCOPED_TRACE(mode == kAtOnce ? "at once" : mode == kEnter ? "delayed, Enter" : "delayed, Apply Tool");
    Running r = StartOn(mode == kAtOnce  ? "fill_aa"
                        : mode == kEnter ? "fill_aa_delay"
                                         : "fill_aa_tool",
                        WithClearAlpha(start),
                        delay ? "AntiAliasMagicTool, 1\n" : "AntiAliasMagicTool, 1\nAntiAliasDelayApply, 0\n", true);
    ASSERT_TRUE(r.pane);
    ASSERT_TRUE(program::WaitPictureFree(r));
    Choose(r, CMD_ToolsMagic);
    ASSERT_TRUE(ui::PostClick(r.pane, 3, 1));
    if (delay) {
      ASSERT_TRUE(program::WaitPictureFree(r));
      EXPECT_EQ(AlphaDiff(SavedAlpha(r, "waiting.tga", w, h), std::vector<int>((size_t)w * h, 0), w), "");
      ASSERT_TRUE(program::WaitPictureFree(r));
      if (mode == kEnter)
        ASSERT_TRUE(ui::PostChars(r.pane, "\r"));
      else
        Choose(r, CMD_EditApplyTool);
    }
    EXPECT_EQ(AlphaDiff(SavedAlpha(r, "smooth.tga", w, h), smooth, w), "");
    program::ExitDiscarding(r);
  }
}
