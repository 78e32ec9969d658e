// The paint brush as a user works it: ZADIRI at its first-start settings on
// a Targa made by netpbm, the brush tool chosen, the picture clicked and
// dragged with the real mouse, saved and read back by netpbm, and compared
// with dabs laid here over the file's rows, top row first: the soft brush by
// its bell, the hard brush as its disc, the Straight Lines mode at its
// spacing; undo takes a stroke back whole.
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using program::Running;
using tgafiles::Picture;

// Pixel (x, y) counted from the top row, as the file and the pane show it.
uint8_t *At(Picture &p, int x, int y) { return p.row(p.h - 1 - y) + (size_t)x * 4; }

// Bands of three colours across and down, so that a dab put at the wrong
// row or column meets other pixels than the model's.
Picture Fixture() {
  Picture p;
  p.w = 120, p.h = 90;
  p.px.resize((size_t)p.w * p.h * 4);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      uint8_t *d = At(p, x, y);
      d[0] = (uint8_t)(40 + (x / 9) * 13), d[1] = (uint8_t)(200 - (y / 7) * 11), d[2] = (uint8_t)(90 + (x + y) % 50);
      d[3] = 255;
    }
  return p;
}

// The bell of the soft brush of size s (2s + 1 square) at offset (dx, dy).
int SoftWeight(int s, int dx, int dy) {
  if (s == 0) return dx == 0 && dy == 0 ? 255 : 0;
  const double d = std::sqrt((double)dx * dx + (double)dy * dy);
  const int a = d > s + 1 ? 0 : (int)((1 - d / (s + 1)) * 255 + 0.5);
  const double t = (255 - a) / 127.0;
  const double v = t < 1 ? 1 - t * t / 2 : t < 2 ? (t - 2) * (t - 2) / 2 : 0;
  return (int)(v * 255 + 0.5);
}

// The hard brush: full inside the circle of radius s + 1.
int HardWeight(int s, int dx, int dy) { return dx * dx + dy * dy <= (s + 1) * (s + 1) ? 255 : 0; }

// One dab of black at full opacity centred on (cx, cy): each pixel of the
// (2s + 1) square weighed by the brush.
void Dab(Picture &p, int cx, int cy, int s, int (*weight)(int, int, int)) {
  for (int dy = -s; dy <= s; dy++)
    for (int dx = -s; dx <= s; dx++) {
      const int x = cx + dx, y = cy + dy, a = weight(s, dx, dy);
      if (x < 0 || y < 0 || x >= p.w || y >= p.h || a == 0) continue;
      uint8_t *d = At(p, x, y);
      for (int k = 0; k < 3; k++) d[k] = a == 255 ? 0 : (uint8_t)((d[k] * (255 - a) + 255) >> 8);
    }
}

// The first differing pixel (from the top), or "" when equal.
std::string Diff(Picture got, Picture want) {
  if (got.w != want.w || got.h != want.h) return "size " + std::to_string(got.w) + "x" + std::to_string(got.h);
  int bad = 0;
  std::string first;
  for (int y = 0; y < want.h; y++)
    for (int x = 0; x < want.w; x++) {
      const uint8_t *a = At(got, x, y), *b = At(want, x, y);
      if ((a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) && bad++ == 0)
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(a[2]) + "," +
                std::to_string(a[1]) + "," + std::to_string(a[0]) + " not " + std::to_string(b[2]) + "," +
                std::to_string(b[1]) + "," + std::to_string(b[0]);
    }
  return bad ? std::to_string(bad) + " pixels differ, first " + first : "";
}

Picture SaveAndRead(const Running &r, const std::string &name) {
  const std::string path = ui::JoinPath(r.dir, name);
  if (!program::SaveAsWhenFree(r, name) ||
      !ui::WaitUntil([&] { return ui::FileExists(path) && libfiles::ReadWithNetpbm(path).w > 0; }))
    return {};
  return libfiles::ReadWithNetpbm(path);
}

// A command as the menu gives it, run before the next click comes.
void Choose(const Running &r, int command) {
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutA(r.frame, WM_COMMAND, (WPARAM)command, 0, SMTO_NORMAL, ui::kWait, &answer));
}

// A click where the pane shows itself (nothing over it).
bool ClickPane(const Running &r, int x, int y) {
  const auto shows = [&] { return WindowFromPoint(ui::ToScreen(r.pane, x, y)) == r.pane; };
  return ui::WaitUntil(shows) && ui::Click(r.pane, x, y);
}

}  // namespace

TEST(BrushUi, SoftAndHardDabsDragsAndLinesPaintThePrimaryColourAndUndoTakesAStrokeBack) {
  const Picture start = Fixture();
  Running r;
  r.dir = program::FirstStartFolder("brush_paint");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(libfiles::MakeTarga(start, ui::JoinPath(r.dir, "picture.tga")));
  r = program::StartOnFile(r.dir, "picture.tga");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::MoveRightOfToolbox(r, r.child));
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
  ASSERT_TRUE(ui::Foreground(r.frame));

  // A first start paints black with the soft brush of size 7 at full
  // opacity: a click is one dab. Near the top and the left edge, so that a
  // dab laid upside down or clipped wrongly shows.
  Choose(r, CMD_ToolsBrush);
  ASSERT_TRUE(ClickPane(r, 20, 5));
  Picture soft = start;
  Dab(soft, 20, 5, 7, SoftWeight);
  ASSERT_TRUE(ClickPane(r, 3, 30));
  Dab(soft, 3, 30, 7, SoftWeight);
  // The pane shows each dab as it is laid; then the file holds it.
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, soft); }));
  EXPECT_EQ(Diff(SaveAndRead(r, "soft.tga"), soft), "");

  // The hard brush dragged along a row by the real mouse: whichever points
  // the pointer passes (never 7 apart), the discs join into one band.
  Choose(r, CMD_BrushHard);
  ASSERT_TRUE(ui::WaitUntil([&] { return WindowFromPoint(ui::ToScreen(r.pane, 40, 50)) == r.pane; }));
  ASSERT_TRUE(ui::Drag(r.pane, POINT{40, 50}, POINT{90, 50}, 50));
  Picture hard = soft;
  for (int x = 40; x <= 90; x++) Dab(hard, x, 50, 7, HardWeight);
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, hard); }));
  EXPECT_EQ(Diff(SaveAndRead(r, "hard.tga"), hard), "");

  // One undo step a stroke (a first start keeps one): the drag goes whole
  // and the clicks before it stay.
  Choose(r, CMD_EditUndo);
  EXPECT_EQ(Diff(SaveAndRead(r, "undone.tga"), soft), "");

  // Straight Lines with the soft brush: the first click is the start's dab,
  // the second paints the line to it with 5 pixels between dabs (spacing 5
  // at a first start), so over 20 pixels the dabs fall 0, 6, 12, 18 and 20
  // along it, each laid over the last.
  Choose(r, CMD_BrushSoft);
  Choose(r, CMD_BrushLine);
  ASSERT_TRUE(ClickPane(r, 70, 80));
  ASSERT_TRUE(ClickPane(r, 90, 80));
  Picture line = soft;
  for (int x : {70, 76, 82, 88, 90}) Dab(line, x, 80, 7, SoftWeight);
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, line); }));
  EXPECT_EQ(Diff(SaveAndRead(r, "line.tga"), line), "");
  // Each click is a step of its own: undo leaves the start's dab.
  Choose(r, CMD_EditUndo);
  Picture first = soft;
  Dab(first, 70, 80, 7, SoftWeight);
  EXPECT_EQ(Diff(SaveAndRead(r, "linestart.tga"), first), "");
  program::ExitDiscarding(r);
}
