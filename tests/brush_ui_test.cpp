// The paint brush as a user works it: ZADIRI at its first-start settings on
// a Targa made by netpbm, the brush tool chosen, the picture clicked and
// dragged with the real mouse, saved and read back by netpbm, and compared
// with dabs laid here over the file's rows, top row first: the soft brush by
// its bell, the hard brush as its disc, the Straight Lines mode at its
// spacing, connected strokes along their curve, Ctrl keeping a drag on its
// row; undo takes a stroke back whole; the clone, get, pull, smudge and
// dodge brushes lay what the model copies or lightens, dab by dab. Custom
// brushes from a set file lay their pixels fitted and turned; a box of the
// picture becomes a brush; the outline follows the pointer; effect brushes
// lay what Apply Full makes of the picture, under the brush.
#include "core/status/status.h"
#include "panels/colour/swatch.h"
#include "platform/wintab32/wintab32.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/statusline.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

using program::Running;
using tgafiles::Picture;

// Pixel (x, y) counted from the top row, as the file and the pane show it.
uint8_t *At(Picture &p, int x, int y) { return p.row(p.h - 1 - y) + (size_t)x * 4; }
const uint8_t *At(const Picture &p, int x, int y) { return p.row(p.h - 1 - y) + (size_t)x * 4; }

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

// What a dab lays at offset (dx, dy) from its centre over the pixel under
// it: false where it lays nothing.
using Brush = std::function<bool(int dx, int dy, const uint8_t *under, uint8_t *out)>;

// One dab at full opacity centred on (cx, cy): each pixel of the (2s + 1)
// square blended toward the brush's pixel by the brush's weight.
void Lay(Picture &p, int cx, int cy, int s, int (*weight)(int, int, int), const Brush &brush) {
  for (int dy = -s; dy <= s; dy++)
    for (int dx = -s; dx <= s; dx++) {
      const int x = cx + dx, y = cy + dy, a = weight(s, dx, dy);
      uint8_t b[3];
      if (x < 0 || y < 0 || x >= p.w || y >= p.h || a == 0) continue;
      uint8_t *d = At(p, x, y);
      if (!brush(dx, dy, d, b)) continue;
      for (int k = 0; k < 3; k++) d[k] = a == 255 ? b[k] : (uint8_t)((d[k] * (255 - a) + b[k] * a + 255) >> 8);
    }
}

// A dab of black.
void Dab(Picture &p, int cx, int cy, int s, int (*weight)(int, int, int)) {
  Lay(p, cx, cy, s, weight, [](int, int, const uint8_t *, uint8_t *out) { return out[0] = out[1] = out[2] = 0, true; });
}

// The brush's square of p centred on (cx, cy) as it is now, laid as it was
// taken; what lay off the picture lays nothing.
Brush Copied(const Picture &p, int cx, int cy) {
  return [p, cx, cy](int dx, int dy, const uint8_t *, uint8_t *out) {
    const int x = cx + dx, y = cy + dy;
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) return false;
    memcpy(out, At(p, x, y), 3);
    return true;
  };
}

// The dodge: every byte of the picture as given, plus the amount, clamped.
Brush Dodged(const Picture &p, int cx, int cy, int amount) {
  return [p, cx, cy, amount](int dx, int dy, const uint8_t *, uint8_t *out) {
    const uint8_t *d = At(p, cx + dx, cy + dy);
    for (int k = 0; k < 3; k++) out[k] = (uint8_t)std::clamp(d[k] + amount, 0, 255);
    return true;
  };
}

// p with the outline of the hard brush of size 7 at (cx, cy), as the pane
// shows it at the pointer: the top bit of each colour byte flipped on the
// disc's pixels on its square's border or beside a pixel outside it.
Picture Outlined(Picture p, int cx, int cy) {
  auto in = [](int x, int y) { return std::abs(x) <= 7 && std::abs(y) <= 7 && HardWeight(7, x, y) != 0; };
  for (int dy = -7; dy <= 7; dy++)
    for (int dx = -7; dx <= 7; dx++) {
      const bool edge = std::abs(dx) == 7 || std::abs(dy) == 7 || !in(dx - 1, dy) || !in(dx + 1, dy) ||
                        !in(dx, dy - 1) || !in(dx, dy + 1);
      if (in(dx, dy) && edge)
        for (int k = 0; k < 3; k++) At(p, cx + dx, cy + dy)[k] ^= 0x80;
    }
  return p;
}

// The points a posted drag from a to b in n steps passes: its press, then each move.
std::vector<POINT> DragPoints(POINT a, POINT b, int n) {
  std::vector<POINT> points{a};
  for (int i = 1; i <= n; i++) points.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
  return points;
}

// The pane shows p once the pointer has left it: the brush's outline goes
// with the pointer, and a timer takes it off when the pointer is gone.
bool PaneShows(const Running &r, const Picture &p) {
  return ui::Hover(r.frame, 2, 2) && ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, p); });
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

// The point of w shows w (nothing over it), so that a click reaches it.
bool Reachable(HWND w, int x, int y) {
  return ui::WaitUntil([&] { return WindowFromPoint(ui::ToScreen(w, x, y)) == w; });
}

// The brushes panel, opened by the notice the Toolbox gets from its Brush
// button's second action (the right button).
HWND OpenBrushPanel(const Running &r) {
  HWND toolbox = ui::WaitTop({.cls = "Toolbox Class", .title = "Tools", .pid = r.app.pid, .visible = true});
  HWND button = toolbox ? ui::FindChild(toolbox, {.id = CMD_ToolsBrush}) : nullptr;
  if (!button || !PostMessageA(toolbox, WM_COMMAND, MAKEWPARAM(CMD_ToolsBrush, BBN_SECOND), (LPARAM)button))
    return nullptr;
  HWND found = nullptr;
  ui::WaitUntil([&] {
    for (HWND w : ui::TopWindows({.cls = "Toolbox Class", .pid = r.app.pid}))
      if (ui::FindChild(w, {.id = CMD_BrushClone}) && ui::IsShown(w)) found = w;
    return found != nullptr;
  });
  return found;
}

bool ClickButton(HWND panel, int id) {
  HWND b = ui::FindChild(panel, {.id = id});
  const RECT c = b ? ui::ClientRect(b) : RECT{};
  return b && Reachable(b, c.right / 2, c.bottom / 2) && ui::Click(b, c.right / 2, c.bottom / 2);
}

// The Brushes toolbox's size box and the options' controls.
enum { kSizeEdit = 2705, kUndoRepeat = 2851, kPressureDensity = 2868, kDecreaseDensity = 2873, kMaxSize = 3305 };

bool Pressed(HWND box, int id) {
  return SendMessageA(ui::FindChild(box, {.id = id}), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool IsChecked(HWND dlg, int id) {
  return SendMessageA(ui::FindChild(dlg, {.id = id}), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Text typed into a spin button's field.
bool TypeInto(HWND dlg, int id, const std::string &text) {
  HWND control = ui::FindChild(dlg, {.id = id});
  HWND edit = control ? ui::FindChild(control, {.cls = "Edit"}) : nullptr;
  if (!edit) return false;
  SendMessageA(edit, EM_SETSEL, 0, -1);
  return ui::PostChars(edit, text) && ui::WaitUntil([&] { return ui::Text(edit) == text; });
}

// The panel closed and the frame enabled again: what changed has reached it.
bool Closed(const Running &r, HWND panel) {
  return ui::WaitUntil([&] { return !ui::IsShown(panel) && ui::IsEnabled(r.frame); });
}

// ZADIRI at its first-start settings in a folder of its own (name), on
// start saved there as picture.tga by netpbm (with its alpha when asked),
// shown whole right of the Toolbox.
::testing::AssertionResult StartOnPicture(Running &r, const std::string &name, const Picture &start,
                                          bool alpha = false) {
  r.dir = program::FirstStartFolder(name);
  const std::string file = ui::JoinPath(r.dir, "picture.tga");
  if (r.dir.empty() || !(alpha ? libfiles::MakeTargaWithAlpha(start, file) : libfiles::MakeTarga(start, file)))
    return ::testing::AssertionFailure() << "no first start or picture";
  r = program::StartOnFile(r.dir, "picture.tga");
  if (!r.pane || !program::MoveRightOfToolbox(r, r.child) ||
      !ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }))
    return ::testing::AssertionFailure() << "the picture does not show";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(BrushUi, SoftAndHardDabsDragsAndLinesPaintThePrimaryColourAndUndoTakesAStrokeBack) {
  ui::DebugWindow trace;
  const Picture start = Fixture();
  Running r;
  ASSERT_TRUE(StartOnPicture(r, "brush_paint", start));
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
  EXPECT_TRUE(PaneShows(r, soft));
  EXPECT_EQ(Diff(SaveAndRead(r, "soft.tga"), soft), "");

  // The hard brush dragged along a row by the real mouse: whichever points
  // the pointer passes (never 7 apart), the discs join into one band.
  Choose(r, CMD_BrushHard);
  ASSERT_TRUE(ui::WaitUntil([&] { return WindowFromPoint(ui::ToScreen(r.pane, 40, 50)) == r.pane; }));
  ASSERT_TRUE(ui::Drag(r.pane, POINT{40, 50}, POINT{90, 50}, 50));
  Picture hard = soft;
  for (int x = 40; x <= 90; x++) Dab(hard, x, 50, 7, HardWeight);
  EXPECT_TRUE(PaneShows(r, hard));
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
  EXPECT_TRUE(PaneShows(r, line));
  EXPECT_EQ(Diff(SaveAndRead(r, "line.tga"), line), "");
  // Each click is a step of its own: undo leaves the start's dab.
  Choose(r, CMD_EditUndo);
  Picture first = soft;
  Dab(first, 70, 80, 7, SoftWeight);
  EXPECT_EQ(Diff(SaveAndRead(r, "linestart.tga"), first), "");
  Choose(r, CMD_BrushLine);

  // Connected strokes gather their points while the button is held and are
  // painted at the release: one point is one dab, two a line with its
  // start, three in a row the line through them, a dab every sixth pixel
  // across the middle point, and the end.
  Choose(r, CMD_BrushConnect);
  ASSERT_TRUE(ui::PostClick(r.pane, 8, 65));
  ASSERT_TRUE(ui::PostDrag(r.pane, POINT{20, 63}, POINT{40, 63}, 1));
  ASSERT_TRUE(ui::PostDrag(r.pane, POINT{50, 66}, POINT{90, 66}, 2));
  for (POINT p : std::initializer_list<POINT>{{8, 65},
                                              {20, 63},
                                              {26, 63},
                                              {32, 63},
                                              {38, 63},
                                              {40, 63},
                                              {50, 66},
                                              {56, 66},
                                              {62, 66},
                                              {68, 66},
                                              {74, 66},
                                              {80, 66},
                                              {86, 66},
                                              {90, 66}})
    Dab(first, p.x, p.y, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, first));
  Choose(r, CMD_BrushConnect);
  // Ctrl at the press keeps the drag on the press point's row once the
  // pointer has moved more across than down.
  const WPARAM ctrl = MK_CONTROL | MK_LBUTTON;
  ASSERT_TRUE(PostMessageA(r.pane, WM_LBUTTONDOWN, ctrl, MAKELPARAM(100, 30)));
  ASSERT_TRUE(PostMessageA(r.pane, WM_MOUSEMOVE, ctrl, MAKELPARAM(106, 33)));
  ASSERT_TRUE(PostMessageA(r.pane, WM_MOUSEMOVE, ctrl, MAKELPARAM(112, 40)));
  ASSERT_TRUE(PostMessageA(r.pane, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(112, 40)));
  for (int x : {100, 106, 112}) Dab(first, x, 30, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, first));
  EXPECT_EQ(Diff(SaveAndRead(r, "connected.tga"), first), "");

  // Clone: the first click picks the source, the press of the drag fixes
  // where it lands, and each dab copies the picture from the source moved
  // as far as the brush has moved. The model copies each square as the
  // picture stands before the dab, as the brush reads it.
  HWND panel = OpenBrushPanel(r);
  ASSERT_TRUE(panel);
  ASSERT_TRUE(ClickButton(panel, CMD_BrushClone));
  ASSERT_TRUE(Closed(r, panel));
  const POINT source = {25, 40}, onto = {60, 30};
  // Posted, as the drag is, so that they come in their order.
  ASSERT_TRUE(ui::PostClick(r.pane, source.x, source.y));
  ASSERT_TRUE(ui::PostDrag(r.pane, onto, POINT{72, 36}, 3));
  Picture clone = first;
  for (POINT p : DragPoints(onto, {72, 36}, 3))
    Lay(clone, p.x, p.y, 7, SoftWeight, Copied(clone, p.x + source.x - onto.x, p.y + source.y - onto.y));
  // The right button steps back to choosing where the same source lands.
  ASSERT_TRUE(ui::PostClick(r.pane, 5, 85, ui::kRight));
  ASSERT_TRUE(ui::PostClick(r.pane, 100, 12));
  Lay(clone, 100, 12, 7, SoftWeight, Copied(clone, source.x, source.y));
  EXPECT_TRUE(PaneShows(r, clone));
  EXPECT_EQ(Diff(SaveAndRead(r, "clone.tga"), clone), "");

  // Get picks the area under the brush once, at the left edge, so that its
  // columns off the picture lay nothing; every later press stamps it.
  Choose(r, CMD_BrushGet);
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 60));
  const Brush got = Copied(clone, 3, 60);
  ASSERT_TRUE(ui::PostClick(r.pane, 100, 60));
  ASSERT_TRUE(ui::PostClick(r.pane, 84, 66));
  Picture get = clone;
  Lay(get, 100, 60, 7, SoftWeight, got);
  Lay(get, 84, 66, 7, SoftWeight, got);
  EXPECT_TRUE(PaneShows(r, get));
  // Pull picks at every press and stamps it along the drag.
  Choose(r, CMD_BrushPull);
  ASSERT_TRUE(ui::PostDrag(r.pane, POINT{30, 72}, POINT{45, 72}, 3));
  const Brush pulled = Copied(get, 30, 72);
  for (POINT p : DragPoints({30, 72}, {45, 72}, 3)) Lay(get, p.x, p.y, 7, SoftWeight, pulled);
  EXPECT_TRUE(PaneShows(r, get));
  EXPECT_EQ(Diff(SaveAndRead(r, "getpull.tga"), get), "");

  // The smudge lays what lies under its last dab, so it carries the
  // picture along the drag.
  Choose(r, CMD_BrushSmudge);
  const auto smudged = DragPoints({50, 18}, {62, 24}, 3);
  ASSERT_TRUE(ui::PostDrag(r.pane, smudged.front(), smudged.back(), 3));
  Picture smudge = get;
  for (size_t i = 1; i < smudged.size(); i++)
    Lay(smudge, smudged[i].x, smudged[i].y, 7, SoftWeight, Copied(smudge, smudged[i - 1].x, smudged[i - 1].y));
  EXPECT_TRUE(PaneShows(r, smudge));
  EXPECT_EQ(Diff(SaveAndRead(r, "smudge.tga"), smudge), "");

  // The dodge adds its amount (10 at a first start) to the picture under
  // it; dabs over dabs build up, each on what the last one left.
  ASSERT_TRUE(OpenBrushPanel(r));
  ASSERT_TRUE(ClickButton(panel, CMD_BrushDodge));
  // The dodge keeps the panel open for its value.
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(ui::FindChild(panel, {.id = CMD_BrushDodgeLevel})); }));
  ASSERT_TRUE(ClickButton(panel, IDC_PANEL_CLOSE));
  ASSERT_TRUE(Closed(r, panel));
  ASSERT_TRUE(ui::PostDrag(r.pane, POINT{88, 40}, POINT{92, 40}, 2));
  Picture dodge = smudge;
  for (POINT p : DragPoints({88, 40}, {92, 40}, 2)) Lay(dodge, p.x, p.y, 7, SoftWeight, Dodged(dodge, p.x, p.y, 10));
  EXPECT_TRUE(PaneShows(r, dodge));
  // With 1X every dab adds to the picture as the stroke found it. The panel
  // hands its value and switch to the frame as it closes, which records them.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));
  ASSERT_TRUE(OpenBrushPanel(r));
  ASSERT_TRUE(ClickButton(panel, CMD_BrushApply1X));
  HWND value = ui::FindChild(ui::FindChild(panel, {.id = CMD_BrushDodgeLevel}), {.cls = "Edit"});
  ASSERT_TRUE(value);
  SendMessageA(value, EM_SETSEL, 0, -1);
  ASSERT_TRUE(ui::PostChars(value, "-40") && ui::WaitUntil([&] { return ui::Text(value) == "-40"; }));
  ASSERT_TRUE(ClickButton(panel, IDC_PANEL_CLOSE));
  ASSERT_TRUE(Closed(r, panel));
  EXPECT_NE(trace.WaitLine("Queue recorded: BrushDodge VALUE=-40"), "");
  EXPECT_NE(trace.WaitLine("Queue recorded: BrushApply1X ENABLED=YES"), "");
  ASSERT_TRUE(ui::PostDrag(r.pane, POINT{100, 76}, POINT{104, 76}, 2));
  const Picture before = dodge;
  for (POINT p : DragPoints({100, 76}, {104, 76}, 2))
    Lay(dodge, p.x, p.y, 7, SoftWeight, Dodged(before, p.x, p.y, -40));
  EXPECT_TRUE(PaneShows(r, dodge));
  EXPECT_EQ(Diff(SaveAndRead(r, "dodge.tga"), dodge), "");

  // The Brushes toolbox, shown with the brush tool at a first start: the
  // soft brush pressed, its size in the edit box. A size typed there is the
  // brush's next size.
  Choose(r, CMD_BrushPaint);
  HWND box = ui::WaitTop({.cls = "Toolbox Class", .title = "Brushes", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(box);
  HWND sizeEdit = ui::FindChild(box, {.id = kSizeEdit});
  ASSERT_TRUE(sizeEdit);
  EXPECT_EQ(ui::Text(sizeEdit), "7");
  EXPECT_TRUE(Pressed(box, CMD_BrushSoft));
  EXPECT_FALSE(Pressed(box, CMD_BrushHard));
  ASSERT_TRUE(Reachable(sizeEdit, 4, 4) && ui::Click(sizeEdit, 4, 4));
  // The click is real input and the text posted: the box must have taken
  // the click first, or it would place the caret after the selection.
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FocusOf(box) == sizeEdit; }));
  ui::Settle(sizeEdit);
  SendMessageA(sizeEdit, EM_SETSEL, 0, -1);
  ASSERT_TRUE(ui::PostChars(sizeEdit, "3") && ui::WaitUntil([&] { return ui::Text(sizeEdit) == "3"; }));
  Picture sized = dodge;
  ASSERT_TRUE(ClickPane(r, 10, 86));
  Dab(sized, 10, 86, 3, SoftWeight);
  // The hard brush's button, clicked by the mouse, keeps that size.
  ASSERT_TRUE(ClickButton(box, CMD_BrushHard));
  EXPECT_TRUE(ui::WaitUntil([&] { return Pressed(box, CMD_BrushHard) && !Pressed(box, CMD_BrushSoft); }));
  ASSERT_TRUE(ClickPane(r, 30, 86));
  Dab(sized, 30, 86, 3, HardWeight);
  EXPECT_TRUE(PaneShows(r, sized));

  // Brush Options: a largest size below the current one lowers the size
  // (the edit box follows); no undo step on strokes; both pressure boxes
  // clear, so pressure is read no more. The Decrease box goes with its
  // pressure box.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_BrushOptions));
  HWND options = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(options);
  EXPECT_EQ(ui::Text(options), "Brush Options");
  // Without a tablet the start has cleared pressure on the density.
  EXPECT_FALSE(IsChecked(options, kPressureDensity));
  EXPECT_FALSE(ui::IsEnabled(ui::FindChild(options, {.id = kDecreaseDensity})));
  HWND decrease = ui::FindChild(options, {.id = kDecreaseDensity});
  ASSERT_TRUE(ui::PressButton(options, kPressureDensity));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(decrease); }));
  ASSERT_TRUE(ui::PressButton(options, kPressureDensity));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(decrease); }));
  ASSERT_TRUE(TypeInto(options, kMaxSize, "2"));
  ASSERT_TRUE(TypeInto(options, kUndoRepeat, "0"));
  ASSERT_TRUE(ui::PressButton(options, IDOK));
  ASSERT_TRUE(ui::WaitGone(options));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(sizeEdit) == "2"; }));
  // The keys step the size within its range (at the maximum "." stays),
  // and the edit box follows.
  ASSERT_TRUE(ui::PostChars(r.pane, ">,"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(sizeEdit) == "1"; }));
  ASSERT_TRUE(ui::PostChars(r.pane, "."));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(sizeEdit) == "2"; }));
  ASSERT_TRUE(ClickPane(r, 50, 86));
  Dab(sized, 50, 86, 2, HardWeight);
  ASSERT_TRUE(ClickPane(r, 60, 86));
  Dab(sized, 60, 86, 2, HardWeight);
  EXPECT_TRUE(PaneShows(r, sized));
  EXPECT_EQ(Diff(SaveAndRead(r, "sized.tga"), sized), "");
  // Shift paints back what the undo step holds: the hard disc at (50, 86)
  // as the picture was before the step's press (the hard brush's first).
  Picture beforeStep = dodge;
  Dab(beforeStep, 10, 86, 3, SoftWeight);
  ASSERT_TRUE(Reachable(r.pane, 50, 86) && ui::ClickWith(r.pane, 50, 86, ui::kShift));
  Lay(sized, 50, 86, 2, HardWeight, Copied(beforeStep, 50, 86));
  EXPECT_TRUE(PaneShows(r, sized));
  EXPECT_EQ(Diff(SaveAndRead(r, "shift.tga"), sized), "");
  // With no undo step a click, the clicks since that press go back in one undo.
  Choose(r, CMD_EditUndo);
  EXPECT_EQ(Diff(SaveAndRead(r, "unsized.tga"), beforeStep), "");

  // A queue line sets the options as the dialog would: a larger maximum
  // leaves the size, and pressure on the size reads pressure again.
  ASSERT_TRUE(program::PlayMacro(r, "BRUSH:OPTIONS PRSURSIZE=YES MAXSIZE=20\n"));
  EXPECT_EQ(ui::Text(sizeEdit), "2");
  // A set of custom brushes written by the Python writer, loaded by a queue
  // line, saves back byte for byte; the default set file at exit holds it too.
  const std::string fixture = ui::JoinPath(ui::SrcDir(), "tests/corpus/brushfile/set.bru");
  ASSERT_GT(libfiles::ReadAll(fixture).size(), 12u);
  ASSERT_TRUE(CopyFileA(fixture.c_str(), ui::JoinPath(r.dir, "set.bru").c_str(), FALSE));
  ASSERT_TRUE(program::PlayMacro(r, "BRUSHES:LOAD FILENAME=\"" + ui::JoinPath(r.dir, "set.bru") +
                                        "\"\nBRUSHES:SAVE FILENAME=\"" + ui::JoinPath(r.dir, "again.bru") + "\"\n"));
  EXPECT_EQ(libfiles::ReadAll(ui::JoinPath(r.dir, "again.bru")), libfiles::ReadAll(fixture));
  // Show Brushes hides the toolbox it shows, and a first start after shows it no more.
  Choose(r, CMD_WindowShowBrushes);
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(box); }));
  program::ExitDiscarding(r);
  EXPECT_EQ(program::IniValue(r.dir, "MaxBrushRadius"), "20");
  EXPECT_EQ(program::IniValue(r.dir, "BrushSize"), "2");
  EXPECT_EQ(program::IniValue(r.dir, "BrushUndoRepeat"), "0");
  EXPECT_EQ(program::IniValue(r.dir, "BrushUndoMode"), "0");
  EXPECT_EQ(program::IniValue(r.dir, "BrushOptionsFlag"), "256");
  EXPECT_EQ(program::IniValue(r.dir, "StylusPressure"), "40");
  EXPECT_EQ(program::IniValue(r.dir, "BrushToolboxVisible"), "0");
  EXPECT_EQ(libfiles::ReadAll(ui::JoinPath(r.dir, "ZAN.BRU")), libfiles::ReadAll(fixture));
}

namespace {

// The Python writer's pixel of brush k at (x, y): blue, green, red, alpha.
void SetPixel(int k, int x, int y, uint8_t *p) {
  p[0] = (uint8_t)(x * 7 + y * 3 + k), p[1] = (uint8_t)(x * y + 11 * k), p[2] = (uint8_t)(255 - x * 5 - k);
  p[3] = (uint8_t)(y * 13 + x);
}

// A w x h brush laid with its top-left pixel (w / 2, h / 2) left of and
// above (cx, cy): pixel(bx, by) gives its colour and its weight.
void LayBrush(Picture &p, int cx, int cy, int w, int h, const std::function<int(int, int, uint8_t *)> &pixel) {
  for (int by = 0; by < h; by++)
    for (int bx = 0; bx < w; bx++) {
      const int x = cx - w / 2 + bx, y = cy - h / 2 + by;
      uint8_t b[4];
      const int a = pixel(bx, by, b);
      if (x < 0 || y < 0 || x >= p.w || y >= p.h || a == 0) continue;
      uint8_t *d = At(p, x, y);
      for (int k = 0; k < 3; k++) d[k] = a == 255 ? b[k] : (uint8_t)((d[k] * (255 - a) + b[k] * a + 255) >> 8);
    }
}

// A cell of the Brushes toolbox's palette, clicked.
bool ClickSlot(HWND box, int slot) {
  HWND palette = ui::FindChild(box, {.id = 2720});
  const RECT c = palette ? ui::ClientRect(palette) : RECT{};
  const int cell = c.right / 10;
  const int x = (slot % 10) * cell + cell / 2, y = (slot / 10) * cell + cell / 2;
  // Posted: a real click can reach the box before the pane's last click is done with.
  return palette && ui::PostClick(palette, x, y);
}

bool TypeIn(HWND box, int id, const std::string &text) {
  HWND edit = ui::FindChild(box, {.id = id});
  if (!edit || !Reachable(edit, 4, 4) || !ui::Click(edit, 4, 4)) return false;
  if (!ui::WaitUntil([&] { return ui::FocusOf(box) == edit; })) return false;
  ui::Settle(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  return ui::PostChars(edit, text) && ui::WaitUntil([&] { return ui::Text(edit) == text; });
}

// A click by the mouse at a client point of w whose messages carry a pen's
// raw pressure in bits 16-23 of their extra information, as a pen's driver
// sends them.
bool PenClick(HWND w, int x, int y, int raw) {
  if (!ui::Hover(w, x, y)) return false;
  INPUT in[2] = {};
  for (INPUT &i : in) i.type = INPUT_MOUSE, i.mi.dwExtraInfo = (ULONG_PTR)raw << 16;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN, in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(2, in, sizeof(INPUT)) == 2;
}

}  // namespace

TEST(BrushUi, CustomBrushesFittedAndTurnedAPictureBoxAsABrushTheOutlineAndEffectBrushes) {
  const Picture start = Fixture();
  Running r;
  ASSERT_TRUE(StartOnPicture(r, "brush_custom", start));
  const std::string fixture = ui::JoinPath(ui::SrcDir(), "tests/corpus/brushfile/set.bru");
  ASSERT_TRUE(CopyFileA(fixture.c_str(), ui::JoinPath(r.dir, "set.bru").c_str(), FALSE));
  ASSERT_TRUE(program::PlayMacro(r, "BRUSHES:LOAD FILENAME=\"" + ui::JoinPath(r.dir, "set.bru") + "\"\n"));
  Choose(r, CMD_ToolsBrush);
  HWND box = ui::WaitTop({.cls = "Toolbox Class", .title = "Brushes", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(box);
  HWND sizeEdit = ui::FindChild(box, {.id = kSizeEdit});

  // The set's first brush (40 x 10, image and alpha) at the size it last
  // painted with, its own: a click lays its pixels by its alpha, its top
  // row on top.
  ASSERT_TRUE(ClickSlot(box, 0));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(sizeEdit) == "40"; }));
  ASSERT_TRUE(ClickPane(r, 30, 20));
  Picture want = start;
  LayBrush(want, 30, 20, 40, 10, [](int x, int y, uint8_t *b) { return SetPixel(0, x, y, b), (int)b[3]; });
  EXPECT_TRUE(PaneShows(r, want));

  // At size 20 it is 20 x 5, each pixel the mean of four.
  ASSERT_TRUE(TypeIn(box, kSizeEdit, "20"));
  ASSERT_TRUE(ClickPane(r, 80, 40));
  LayBrush(want, 80, 40, 20, 5, [](int x, int y, uint8_t *b) {
    int sum[4] = {};
    for (int dy = 0; dy < 2; dy++)
      for (int dx = 0; dx < 2; dx++) {
        uint8_t p[4];
        SetPixel(0, 2 * x + dx, 2 * y + dy, p);
        for (int k = 0; k < 4; k++) sum[k] += p[k];
      }
    for (int k = 0; k < 4; k++) b[k] = (uint8_t)((sum[k] + 2) / 4);
    return (int)b[3];
  });
  EXPECT_TRUE(PaneShows(r, want));

  // The third (10 x 40, alpha only) turned a quarter clockwise: 40 x 10,
  // painting the primary colour (black) by its alpha; its left column
  // becomes the top row.
  ASSERT_TRUE(ClickSlot(box, 2));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(sizeEdit) == "40"; }));
  // A turn typed in degrees, then the 90-degree preset, which the box shows.
  ASSERT_TRUE(TypeIn(box, 2715, "45"));
  ASSERT_TRUE(ClickButton(box, 2742));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(ui::FindChild(box, {.id = 2715})) == "90"; }));
  ASSERT_TRUE(ClickPane(r, 60, 70));
  LayBrush(want, 60, 70, 40, 10, [](int x, int y, uint8_t *b) {
    uint8_t p[4];
    SetPixel(2, y, 39 - x, p);
    b[0] = b[1] = b[2] = 0;
    return (int)p[3];
  });
  EXPECT_TRUE(PaneShows(r, want));
  EXPECT_EQ(Diff(SaveAndRead(r, "custom.tga"), want), "");

  // An empty slot gets a brush from the picture: its dialog asks for it, a
  // box dragged open on the picture and clicked is taken, and the dialog
  // comes again for its mode.
  ASSERT_TRUE(ClickSlot(box, 5));
  HWND dlg = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(dlg), "Custom Brush Options");
  EXPECT_TRUE(IsChecked(dlg, 2832));
  ASSERT_TRUE(ui::PressButton(dlg, 2835));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(Reachable(r.pane, 5, 60));
  ASSERT_TRUE(ui::Drag(r.pane, POINT{5, 60}, POINT{16, 66}, 6));
  ASSERT_TRUE(ui::Click(r.pane, 16, 66));
  dlg = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(program::PlayMacro(r, "BRUSHES:SAVE FILENAME=\"" + ui::JoinPath(r.dir, "got.bru") + "\"\n"));
  const std::string file = libfiles::ReadAll(ui::JoinPath(r.dir, "got.bru"));
  // Four brushes of the set, then the one got: 12 x 7, the picture's pixels.
  size_t at = 12;
  for (int k = 0; k < 4 && at + 64 <= file.size(); k++) {
    int32_t words[16];
    memcpy(words, file.data() + at, 64);
    at += 64 + (size_t)words[7] * words[9];
  }
  ASSERT_EQ(file.size(), at + 64 + 12 * 7 * 4);
  int32_t words[16];
  memcpy(words, file.data() + at, 64);
  EXPECT_EQ(words[1], 2832);
  EXPECT_EQ(words[6], 12);
  EXPECT_EQ(words[7], 7);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 12; x++) {
      const uint8_t *got = (const uint8_t *)file.data() + at + 64 + ((size_t)y * 12 + x) * 4;
      ASSERT_TRUE(std::equal(got, got + 3, At(want, 5 + x, 60 + y))) << x << "," << y;
    }

  // The hard brush's outline follows the pointer over the pane, drawn by
  // flipping the top bit of each colour byte under it: the disc's pixels on
  // its square's border or beside a pixel outside it.
  Choose(r, CMD_BrushHard);
  ASSERT_TRUE(Reachable(r.pane, 60, 40) && ui::Hover(r.pane, 60, 40));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, Outlined(want, 60, 40)); }));
  // Gone with the pointer.
  EXPECT_TRUE(PaneShows(r, want));

  // With the tools applying the current effect the brush paints it: a
  // click of the hard disc lays what Apply Full makes of the picture, there.
  // A filter reads the pixels around each one: the blur brush, too, lays
  // what the blur makes of the picture as it was.
  const struct {
    const char *effect;
    POINT at;
  } effects[] = {{"EFX:MONOCHROME MODE=LUM", {95, 20}}, {"FILTER:BLUR RADIUS=2,2", {24, 44}}};
  for (const auto &e : effects) {
    SCOPED_TRACE(e.effect);
    ASSERT_TRUE(program::PlayMacro(r, std::string(e.effect) + "\nAPPLY:EFX\n"));
    ASSERT_TRUE(ClickPane(r, e.at.x, e.at.y));
    // Save As is a posted command, which the pane's thread takes before a
    // click it has not yet read: the save waits until the dab shows inside
    // the disc, where the brush's outline never draws.
    ui::WaitUntil([&] {
      const ui::Picture shot = ui::Capture(r.pane, true);
      for (int dy = -4; dy <= 4; dy++)
        for (int dx = -4; dx <= 4; dx++) {
          const uint8_t *was = At(want, e.at.x + dx, e.at.y + dy);
          if (shot.At(e.at.x + dx, e.at.y + dy) != RGB(was[2], was[1], was[0])) return true;
        }
      return false;
    });
    const std::string k = std::to_string(&e - effects);
    const Picture brushed = SaveAndRead(r, "brushed" + k + ".tga");
    Choose(r, CMD_EditUndo);
    ASSERT_TRUE(program::PlayMacro(r, "EDIT:APPLY-FULL\n"));
    const Picture full = SaveAndRead(r, "full" + k + ".tga");
    ASSERT_EQ(full.w, want.w);
    Picture effect = want;
    for (int dy = -7; dy <= 7; dy++)
      for (int dx = -7; dx <= 7; dx++)
        if (HardWeight(7, dx, dy)) memcpy(At(effect, e.at.x + dx, e.at.y + dy), At(full, e.at.x + dx, e.at.y + dy), 3);
    EXPECT_NE(Diff(full, want), "");
    EXPECT_EQ(Diff(brushed, effect), "");
    Choose(r, CMD_EditUndo);
  }

  // Pen pressure drives the density once Brush Options ask for it: with the
  // first start's threshold a raw pressure of 10 paints nothing, 63 paints
  // fully, and a mouse without a pen (0) paints fully.
  ASSERT_TRUE(program::PlayMacro(r, "APPLY:COLOR\nBRUSH:OPTIONS PRSURDENSITY=YES\n"));
  Choose(r, CMD_BrushSoft);
  ASSERT_TRUE(Reachable(r.pane, 30, 80));
  ASSERT_TRUE(PenClick(r.pane, 30, 80, 10));
  ASSERT_TRUE(PenClick(r.pane, 60, 80, 63));
  ASSERT_TRUE(PenClick(r.pane, 90, 80, 0));
  Dab(want, 60, 80, 7, SoftWeight);
  Dab(want, 90, 80, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, want));
  EXPECT_EQ(Diff(SaveAndRead(r, "pressure.tga"), want), "");
  program::ExitDiscarding(r);
}

// With the tools applying ramps, each dab of a line lays the ramp's next
// palette entry, from the one after the first up to the last and round
// again; the right button starts it again. The entries multiply with the
// picture, and leave a locked plane alone. Queue lines
// set the brush options the table leaves to the brushes, and a wrong one says
// what is wrong.
TEST(BrushUi, RampsStepAlongLinesAndTheBrushOptionsLines) {
  const Picture start = Fixture();
  Running r;
  ASSERT_TRUE(StartOnPicture(r, "brush_ramps", start));
  // The hard brush of size 2 with lines, a dab at every pixel, and the tools
  // applying ramps: at a first start the palette's entries 1 to 31.
  ASSERT_TRUE(program::PlayMacro(r,
                                 "BRUSH:HARD\nBRUSH:SIZE SIZE=2\nBRUSH:LINE LINE=YES\n"
                                 "BRUSH:OPTIONS LINESPACING=0\n"));
  Choose(r, CMD_ApplyRamps);
  Choose(r, CMD_ToolsBrush);
  uint8_t triplets[768];
  DefaultPaletteTriplets(triplets);
  const auto entry = [&](int i) -> Brush {
    return [&triplets, i](int, int, const uint8_t *, uint8_t *out) { return memcpy(out, triplets + i * 3, 3), true; };
  };
  Picture want = start;
  // The line's first click paints its start, the second the line: each dab
  // the next entry from 2, past 31 round to 1 again.
  ASSERT_TRUE(ui::PostClick(r.pane, 10, 40));
  ASSERT_TRUE(ui::PostClick(r.pane, 45, 40));
  for (int x = 10, i = 2; x <= 45; x++, i = i == 31 ? 1 : i + 1) Lay(want, x, 40, 2, HardWeight, entry(i));
  // The right button starts the ramp again (and a new line): the next dab is 2 again.
  ASSERT_TRUE(ui::PostClick(r.pane, 5, 85, ui::kRight));
  ASSERT_TRUE(ui::PostClick(r.pane, 20, 60));
  Lay(want, 20, 60, 2, HardWeight, entry(2));
  // (The clicks are posted: the menu's commands come after them.)
  EXPECT_TRUE(PaneShows(r, want));
  // Multiply: each byte of the entry times the picture's, t - ((255 - e) t + 255) >> 8.
  Choose(r, CMD_CalculateMultiply);
  ASSERT_TRUE(ui::PostClick(r.pane, 5, 85, ui::kRight));
  ASSERT_TRUE(ui::PostClick(r.pane, 60, 60));
  Lay(want, 60, 60, 2, HardWeight, [&](int, int, const uint8_t *under, uint8_t *out) {
    for (int k = 0; k < 3; k++) out[k] = (uint8_t)(under[k] - (((255 - triplets[2 * 3 + k]) * under[k] + 255) >> 8));
    return true;
  });
  EXPECT_TRUE(PaneShows(r, want));
  // Red locked on the picture: the entry lays its blue and green only.
  Choose(r, CMD_CalculateNormal);
  ASSERT_TRUE(program::PlayMacro(r, "IMAGE:COLOR-PLANE RED=OFF\n"));
  ASSERT_TRUE(ui::PostClick(r.pane, 5, 85, ui::kRight));
  ASSERT_TRUE(ui::PostClick(r.pane, 90, 60));
  Lay(want, 90, 60, 2, HardWeight, [&](int, int, const uint8_t *under, uint8_t *out) {
    out[0] = triplets[2 * 3], out[1] = triplets[2 * 3 + 1], out[2] = under[2];
    return true;
  });
  EXPECT_TRUE(PaneShows(r, want));
  EXPECT_EQ(Diff(SaveAndRead(r, "ramps.tga"), want), "");

  // The custom brush cursor and the pressure threshold by queue lines; a
  // word the cursor does not take and a slot beyond the hundredth are told.
  const struct {
    const char *line, *message, *detail;
  } wrong[] = {{"BRUSH:OPTIONS CUSTCURSOR=ROUND", "Syntax Error in Queue:", "CUSTCURSOR=ROUND"},
               {"BRUSH:OPTIONS MINPRESSURE=101", "Out-of-Range Value in Queue:", "MINPRESSURE=101"},
               {"BRUSH:CUSTOM INDEX=100", "Out-of-Range Value in Queue:", "INDEX=100"}};
  for (const auto &w : wrong) {
    ASSERT_TRUE(program::StartMacro(r, std::string(w.line) + "\n"));
    const std::string said = program::AnswerBox(r);
    EXPECT_NE(said.find(w.message), std::string::npos) << said;
    EXPECT_NE(said.find(w.detail), std::string::npos) << said;
    ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  }
  ASSERT_TRUE(program::PlayMacro(r, "BRUSH:OPTIONS CUSTCURSOR=RECT MINPRESSURE=25 PRSURDENSITY=YES\n"));
  program::ExitDiscarding(r);
  EXPECT_EQ(program::IniValue(r.dir, "BrushCursorCustom"), "3");
  EXPECT_EQ(program::IniValue(r.dir, "StylusPressure"), "25");
  EXPECT_EQ(program::IniValue(r.dir, "BrushOptionsFlag"), "128");
}

namespace {

// Our Wintab layer's tablet, made here: the device block the layer serves
// (a screen-sized tablet, pressures 0..1023, button 0 the pressure button
// pressed from 0), and packets appended as a pen's driver would.
struct Tablet {
  HANDLE mapping = nullptr;
  WintabDevice *d = nullptr;
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  Tablet(int queueMax) {
    mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WintabDevice), WINTAB_DEVICE_NAME);
    d = mapping ? (WintabDevice *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(WintabDevice)) : nullptr;
    if (!d) return;
    memset(d, 0, sizeof *d);
    d->size = sizeof *d, d->present = 1, d->queueMax = queueMax;
    d->x = {0, w - 1, 0, 0}, d->y = {0, h - 1, 0, 0}, d->pressure = {0, 1023, 0, 0};
    d->pressButton = 0, d->marks[0] = d->marks[1] = 0;
  }
  ~Tablet() {
    if (d) UnmapViewOfFile(d);
    if (mapping) CloseHandle(mapping);
  }
  // A packet of the pen at client point (x, y) of w, the tablet's y up.
  void Pen(HWND window, int x, int y, uint32_t pressure, uint32_t buttons = 1) {
    const POINT s = ui::ToScreen(window, x, y);
    WintabPacket &p = d->ring[d->head % kWintabRing];
    p = {1, buttons, s.x, h - 1 - s.y, pressure, 0, 900, 0};
    MemoryBarrier();
    d->head++;
  }
};

// While it lives, the program loads a Wintab32 beside it rather than wine's
// own: the override wine reads for the program, in the registry (a child's
// environment does not reach wine's loader).
struct NativeWintab {
  static constexpr const char *kKey = "Software\\Wine\\AppDefaults\\ZADIRI.EXE\\DllOverrides";
  bool set = false;
  NativeWintab() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return;
    set = RegSetValueExA(key, "wintab32", 0, REG_SZ, (const BYTE *)"native", 7) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~NativeWintab() { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
};

}  // namespace

// Pen pressure from a tablet, through our Wintab layer: the program loads it
// at start, asks for the settings' queue of 50 and keeps the 12 the tablet
// takes; a press and a run of packets lay a dab at each packet whose point or
// pressure changed, the pressure scaled from the press mark to the axis's
// top (beyond it the most) giving the density. With the interface off the
// layer is never loaded.
TEST(BrushUi, TabletPacketsThroughTheWintabLayerSetTheDensityOfEachDab) {
  const Picture start = Fixture();
  const std::string dir = program::FirstStartFolder("brush_tablet");
  ASSERT_FALSE(dir.empty());
  const std::string layer = ui::JoinPath(ui::JoinPath(ui::BinDir(), "wintab32"), "WINTAB32.DLL");
  ASSERT_TRUE(CopyFileA(layer.c_str(), ui::JoinPath(dir, "WINTAB32.DLL").c_str(), FALSE));
  ASSERT_TRUE(libfiles::MakeTarga(start, ui::JoinPath(dir, "picture.tga")));
  ASSERT_TRUE(program::SetIniValue(dir, "TabletPacketQueueSize", "50"));
  ASSERT_TRUE(program::SetIniValue(dir, "BrushOptionsFlag", "128"));
  Tablet tablet(12);
  ASSERT_TRUE(tablet.d);
  // The program takes our layer, not wine's own (this test's wine prefix is its own).
  const NativeWintab native;
  ASSERT_TRUE(native.set);
  Running r = program::StartIn(dir, "picture.tga");
  ASSERT_TRUE(r.frame);
  r.child = program::WaitFileChild(r, "picture.tga");
  r.pane = program::PaneOf(r.child);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::MoveRightOfToolbox(r, r.child));
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
  EXPECT_EQ(tablet.d->loads, 1);
  EXPECT_EQ(tablet.d->calls[1], 1);  // one context opened

  // The hard brush (size 7), so that each dab's weight is its density's.
  ASSERT_TRUE(program::PlayMacro(r, "BRUSH:HARD\n"));
  Choose(r, CMD_ToolsBrush);
  // The press: its packet, then the button.
  tablet.Pen(r.pane, 20, 30, 1023);
  DWORD_PTR answer = 0;
  ASSERT_TRUE(
      SendMessageTimeoutA(r.pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30), SMTO_NORMAL, ui::kWait, &answer));
  // The run: a packet beyond the axis's top (the most), one again at the same
  // point and pressure (no dab), one without a button (none), half pressure,
  // none at all, and the most again.
  tablet.Pen(r.pane, 40, 30, 4000);
  tablet.Pen(r.pane, 40, 30, 4000);
  tablet.Pen(r.pane, 50, 30, 1023, 0);
  tablet.Pen(r.pane, 60, 30, 512);
  tablet.Pen(r.pane, 80, 30, 0);
  tablet.Pen(r.pane, 100, 30, 1023);
  ASSERT_TRUE(PostMessageA(r.pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 30)));
  ASSERT_TRUE(PostMessageA(r.pane, WM_LBUTTONUP, 0, MAKELPARAM(100, 30)));
  Picture want = start;
  // Density d weighs the full mask (255) by (255 + 255 k) >> 8, k = (255 d + 255) >> 8.
  const auto dab = [&](int x, int density) {
    const int k = (255 * density + 255) >> 8, a = (255 + 255 * k) >> 8;
    for (int dy = -7; dy <= 7; dy++)
      for (int dx = -7; dx <= 7; dx++) {
        if (!HardWeight(7, dx, dy)) continue;
        uint8_t *p = At(want, x + dx, 30 + dy);
        for (int c = 0; c < 3; c++) p[c] = a == 255 ? 0 : (uint8_t)((p[c] * (255 - a) + 255) >> 8);
      }
  };
  dab(20, 255);
  dab(40, 255);
  dab(60, MulDiv(512, 255, 1023));
  dab(80, 0);
  dab(100, 255);
  EXPECT_TRUE(PaneShows(r, want));
  EXPECT_EQ(Diff(SaveAndRead(r, "pen.tga"), want), "");
  program::ExitDiscarding(r);
  EXPECT_EQ(program::IniValue(dir, "TabletPacketQueueSize"), "12");

  // The interface turned off: the layer is not loaded at all.
  ASSERT_TRUE(program::SetIniValue(dir, "UseWintabInterface", "0"));
  const int loads = tablet.d->loads;
  r = program::StartIn(dir, "");
  ASSERT_TRUE(r.frame);
  program::Exit(r);
  EXPECT_EQ(tablet.d->loads, loads);
}

namespace {

// (old x (255 - w) + new x w + 255) >> 8, w 0 and 255 exact.
int Mix(int old, int now, int w) { return w == 0 ? old : w == 255 ? now : (old * (255 - w) + now * w + 255) >> 8; }

// The fixture with an alpha mask: 0 on the left third, 255 on the middle
// third, values between (and 1 and 254) on the right.
Picture MaskedFixture() {
  Picture p = Fixture();
  const int kAlphas[] = {37, 128, 200, 1, 254};
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) At(p, x, y)[3] = (uint8_t)(x < 40 ? 0 : x < 80 ? 255 : kAlphas[(x + 3 * y) % 5]);
  return p;
}

// A dab of black with the mask in use: the picture as the stroke found it
// mixed toward black by its alpha (255 minus it outside), laid over the
// picture as it stands by the brush's weight; the alpha stays.
void MaskedDab(Picture &p, const Picture &found, int cx, int cy, int s, int (*weight)(int, int, int), bool outside) {
  Lay(p, cx, cy, s, weight, [&](int dx, int dy, const uint8_t *, uint8_t *out) {
    const uint8_t *f = At(found, cx + dx, cy + dy);
    for (int k = 0; k < 3; k++) out[k] = (uint8_t)Mix(f[k], 0, outside ? 255 - f[3] : f[3]);
    return true;
  });
}

// A dab building the mask: each alpha under the brush moves toward the
// level (255) or, erasing, toward 0 by the brush's weight; colours stay.
void MaskBuildDab(Picture &p, int cx, int cy, int s, int (*weight)(int, int, int), int toward) {
  for (int dy = -s; dy <= s; dy++)
    for (int dx = -s; dx <= s; dx++) {
      const int x = cx + dx, y = cy + dy;
      if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
      uint8_t *d = At(p, x, y);
      d[3] = (uint8_t)Mix(d[3], toward, weight(s, dx, dy));
    }
}

// The colours and the alpha of the picture saved under name, as netpbm reads them.
Picture SaveAndReadWithAlpha(const Running &r, const std::string &name) {
  const std::string path = ui::JoinPath(r.dir, name);
  if (!program::SaveAsWhenFree(r, name) ||
      !ui::WaitUntil([&] { return ui::FileExists(path) && libfiles::ReadWithNetpbm(path).w > 0; }))
    return {};
  return libfiles::ReadTargaWithAlpha(path);
}

// The first differing alpha (from the top), or "" when equal.
std::string AlphaDiff(const Picture &got, const Picture &want) {
  if (got.w != want.w || got.h != want.h) return "size " + std::to_string(got.w) + "x" + std::to_string(got.h);
  int bad = 0;
  std::string first;
  for (int y = 0; y < want.h; y++)
    for (int x = 0; x < want.w; x++)
      if (At(got, x, y)[3] != At(want, x, y)[3] && bad++ == 0)
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(At(got, x, y)[3]) +
                " not " + std::to_string(At(want, x, y)[3]);
  return bad ? std::to_string(bad) + " alphas differ, first " + first : "";
}

// A posted drag with Shift held, press to release.
bool PostShiftDrag(HWND pane, POINT from, POINT to, int steps) {
  bool ok = PostMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(from.x, from.y));
  for (int i = 1; i <= steps && ok; i++) {
    const POINT p = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    ok = PostMessageA(pane, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(p.x, p.y));
  }
  return ok && PostMessageA(pane, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(to.x, to.y));
}

}  // namespace

// The alpha mask in use weighs the brush: where the picture's alpha is 0
// nothing changes, where it is 255 the brush lays its full colour, between
// it mixes, and outside the complement weighs instead; the alpha stays. The
// dabs of a stroke build on one another: each mixes the masked colour into
// the picture as the dabs before it left it, so a soft drag's centre line
// comes out as the model of its dabs says. Building the mask, the brush moves
// the alpha toward the mask level, and with Shift toward 0; colours stay.
TEST(BrushUi, TheMaskInUseWeighsEveryDabAndTheDabsOfAStrokeBuildOnOneAnother) {
  const Picture start = MaskedFixture();
  Running r;
  ASSERT_TRUE(StartOnPicture(r, "brush_mask", start, true));
  ASSERT_TRUE(ui::Foreground(r.frame));
  Choose(r, CMD_ToolsBrush);
  Choose(r, CMD_MaskUse);

  // The hard brush dragged by the real mouse across all three thirds: at
  // full weight every dab lays the same masked colour, so the band is the
  // same whichever points the pointer passes.
  Choose(r, CMD_BrushHard);
  ASSERT_TRUE(Reachable(r.pane, 15, 20));
  ASSERT_TRUE(ui::Drag(r.pane, POINT{15, 20}, POINT{105, 20}, 90));
  Picture hard = start;
  for (int x = 15; x <= 105; x++) MaskedDab(hard, start, x, 20, 7, HardWeight, false);
  EXPECT_TRUE(PaneShows(r, hard));
  Picture got = SaveAndReadWithAlpha(r, "hard.tga");
  EXPECT_EQ(Diff(got, hard), "");
  EXPECT_EQ(AlphaDiff(got, start), "");

  // Soft drags, posted so that the dabs fall 10 pixels apart and overlap:
  // inside, then outside the mask.
  Choose(r, CMD_BrushSoft);
  ASSERT_TRUE(ui::PostDrag(r.pane, POINT{5, 50}, POINT{115, 50}, 11));
  Picture soft = hard;
  for (POINT p : DragPoints({5, 50}, {115, 50}, 11)) MaskedDab(soft, hard, p.x, p.y, 7, SoftWeight, false);
  // Shown, the stroke is over before the mask's placement changes.
  EXPECT_TRUE(PaneShows(r, soft));
  Choose(r, CMD_MaskOutside);
  ASSERT_TRUE(ui::PostDrag(r.pane, POINT{115, 75}, POINT{5, 75}, 11));
  const Picture inside = soft;
  for (POINT p : DragPoints({115, 75}, {5, 75}, 11)) MaskedDab(soft, inside, p.x, p.y, 7, SoftWeight, true);
  EXPECT_TRUE(PaneShows(r, soft));
  got = SaveAndReadWithAlpha(r, "soft.tga");
  EXPECT_EQ(Diff(got, soft), "");
  EXPECT_EQ(AlphaDiff(got, start), "");

  // Building the mask (inside: toward the level, 255 at a first start), a
  // soft drag, then a Shift drag back over half of it.
  Choose(r, CMD_MaskInside);
  Choose(r, CMD_MaskBuild);
  ASSERT_TRUE(ui::PostDrag(r.pane, POINT{5, 35}, POINT{115, 35}, 11));
  Picture built = soft;
  for (POINT p : DragPoints({5, 35}, {115, 35}, 11)) MaskBuildDab(built, p.x, p.y, 7, SoftWeight, 255);
  ASSERT_TRUE(PostShiftDrag(r.pane, POINT{100, 38}, POINT{40, 38}, 6));
  for (POINT p : DragPoints({100, 38}, {40, 38}, 6)) MaskBuildDab(built, p.x, p.y, 7, SoftWeight, 0);
  got = SaveAndReadWithAlpha(r, "built.tga");
  EXPECT_EQ(Diff(got, soft), "");
  EXPECT_EQ(AlphaDiff(got, built), "");

  // Losing the focus ends a chain of lines: with the mask off, a click in
  // Straight Lines mode, the Brush Options dialog opened and cancelled, and
  // a second click lay two dabs, not a line between them.
  Choose(r, CMD_MaskBuild);
  Choose(r, CMD_BrushLine);
  ASSERT_TRUE(ClickPane(r, 20, 87));
  Picture lines = soft;
  Dab(lines, 20, 87, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, lines));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_BrushOptions));
  HWND options = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(options);
  ASSERT_TRUE(ui::PressButton(options, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(options));
  ASSERT_TRUE(ClickPane(r, 100, 87));
  Dab(lines, 100, 87, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, lines));
  EXPECT_EQ(Diff(SaveAndRead(r, "focus.tga"), lines), "");
  Choose(r, CMD_BrushLine);
  program::ExitDiscarding(r);
}

namespace {

// Whether the pane shows p, except that within `reach` pixels of `mark`
// something is drawn over it.
// why: the first pixel that differs outside, or that nothing is drawn there.
bool ShowsWithMarkNear(const Running &r, const Picture &p, POINT mark, int reach, std::string *why) {
  const ui::Picture shot = ui::Capture(r.pane, true);
  if (shot.width != p.w || shot.height != p.h) return *why = "size", false;
  bool marked = false;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      const uint8_t *want = At(p, x, y);
      const bool same = shot.At(x, y) == RGB(want[2], want[1], want[0]);
      if (std::abs(x - mark.x) <= reach && std::abs(y - mark.y) <= reach)
        marked |= !same;
      else if (!same)
        return *why = "(" + std::to_string(x) + "," + std::to_string(y) + ") differs", false;
    }
  *why = marked ? "" : "nothing drawn there";
  return marked;
}

}  // namespace

// What the pane shows of the copying brushes: get shows the square it will
// pick up until it picks, then the brush; the clone shows beside the brush
// where it reads from, the point picked and then that point moved with the
// brush.
TEST(BrushUi, GetShowsItsSquareUntilItPicksAndTheCloneShowsWhereItReads) {
  const Picture start = Fixture();
  Running r;
  ASSERT_TRUE(StartOnPicture(r, "brush_sources", start));
  Choose(r, CMD_ToolsBrush);
  Choose(r, CMD_BrushHard);
  Choose(r, CMD_BrushGet);
  // The hard brush of size 7 is 15 pixels square: its border inverted.
  ASSERT_TRUE(Reachable(r.pane, 60, 40) && ui::Hover(r.pane, 60, 40));
  Picture square = start;
  for (int dy = -7; dy <= 7; dy++)
    for (int dx = -7; dx <= 7; dx++)
      if (std::abs(dx) == 7 || std::abs(dy) == 7)
        for (int k = 0; k < 3; k++) At(square, 60 + dx, 40 + dy)[k] ^= 0xFF;
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, square); }));
  // The click picks and lays nothing; from then on the brush's outline shows.
  ASSERT_TRUE(ui::Click(r.pane, 60, 40));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, Outlined(start, 60, 40)); }));

  // The clone's first click picks its source: with the pointer elsewhere
  // the pane marks the source beside the brush.
  Choose(r, CMD_BrushClone);
  const POINT source = {25, 60}, onto = {85, 30};
  ASSERT_TRUE(ClickPane(r, source.x, source.y));
  ASSERT_TRUE(ui::Hover(r.pane, onto.x, onto.y));
  std::string why;
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsWithMarkNear(r, Outlined(start, onto.x, onto.y), source, 8, &why); }))
      << why;
  // The second fixes where the source lands and lays the first dab; the
  // mark then goes where the next dab would read from.
  ASSERT_TRUE(ui::Click(r.pane, onto.x, onto.y));
  Picture clone = start;
  Lay(clone, onto.x, onto.y, 7, HardWeight, Copied(start, source.x, source.y));
  ASSERT_TRUE(ui::Hover(r.pane, onto.x + 10, onto.y + 20));
  EXPECT_TRUE(ui::WaitUntil([&] {
    return ShowsWithMarkNear(r, Outlined(clone, onto.x + 10, onto.y + 20), {source.x + 10, source.y + 20}, 8, &why);
  })) << why;
  // Both go with the pointer.
  EXPECT_TRUE(PaneShows(r, clone));
  program::ExitDiscarding(r);
}

// Alt+Ctrl selects rows with the brush instead of painting: the rows and
// the memory their bands take show while the button is held, and the release
// loads them. A command, and the activation of another window and back, end
// what the brush kept between clicks: the chain of lines, and the undo step
// the clicks add to.
TEST(BrushUi, AltCtrlSelectsRowsAndCommandsAndActivationEndWhatTheBrushKept) {
  const Picture start = Fixture();
  Running r;
  ASSERT_TRUE(StartOnPicture(r, "brush_rows", start));
  ASSERT_TRUE(ui::Foreground(r.frame));
  Choose(r, CMD_ToolsBrush);
  // Rows 20 to 50 of 120 pixels lie in one band of the first start's
  // 262144-byte blocks.
  // The keys go to the foreground window: the frame, not the Brushes toolbox.
  ASSERT_TRUE(Reachable(r.pane, 30, 20) && ui::Foreground(r.frame));
  ASSERT_TRUE(ui::SendModifiers(ui::kCtrl | ui::kAlt, true));
  std::string during;
  const bool dragged = ui::Drag(r.pane, POINT{30, 20}, POINT{50, 50}, 6, [&] {
    (void)ui::WaitUntil([&] { return (during = program::StatusMessage(r)).rfind("Rows Selected = 31,", 0) == 0; });
  });
  ASSERT_TRUE(ui::SendModifiers(ui::kCtrl | ui::kAlt, false));
  ASSERT_TRUE(dragged);
  EXPECT_EQ(during.substr(0, during.find_last_not_of(' ') + 1), "Rows Selected = 31, Memory Required = 256 Kbytes");
  EXPECT_TRUE(ui::WaitUntil([&] {
    return program::StatusMessage(r) == "Pre-Loading 31 Image Rows, Press <Esc> Key to Cancel...";
  })) << program::StatusMessage(r);
  // Nothing was painted.
  EXPECT_TRUE(PaneShows(r, start));

  // Straight Lines: a command between two clicks (the status bar hidden and
  // shown again) ends the chain, so the second click lays its own dab.
  Choose(r, CMD_BrushLine);
  ASSERT_TRUE(ClickPane(r, 20, 87));
  Picture want = start;
  Dab(want, 20, 87, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, want));
  Choose(r, CMD_WindowShowStatusbar);
  Choose(r, CMD_WindowShowStatusbar);
  ASSERT_TRUE(ClickPane(r, 100, 87));
  Dab(want, 100, 87, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, want));
  Choose(r, CMD_BrushLine);

  // No undo step by clicks: the clicks add to the last step, until another
  // window was active; the first click after that begins a step of its own.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_BrushOptions));
  HWND options = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(options);
  ASSERT_TRUE(TypeInto(options, kUndoRepeat, "0"));
  ASSERT_TRUE(ui::PressButton(options, IDOK));
  ASSERT_TRUE(ui::WaitGone(options));
  ASSERT_TRUE(ClickPane(r, 20, 20));
  Dab(want, 20, 20, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, want));
  ASSERT_TRUE(libfiles::MakeTarga(start, ui::JoinPath(r.dir, "other.tga")));
  ASSERT_TRUE(program::PlayMacro(r, "FILE:OPEN FILENAME=\"" + ui::JoinPath(r.dir, "other.tga") + "\"\n"));
  HWND other = program::WaitFileChild(r, "other.tga");
  ASSERT_TRUE(other);
  HWND mdi = GetParent(r.child);
  const auto active = [&](HWND child) {
    return ui::WaitUntil([&] {
      if ((HWND)SendMessageA(mdi, WM_MDIGETACTIVE, 0, 0) == child) return true;
      ui::PostCommand(r.frame, CMD_WindowNext);
      return false;
    });
  };
  ASSERT_TRUE(active(other));
  ASSERT_TRUE(active(r.child));
  ASSERT_TRUE(program::MoveRightOfToolbox(r, r.child));
  ASSERT_TRUE(ClickPane(r, 60, 50));
  const Picture before = want;
  Dab(want, 60, 50, 7, SoftWeight);
  EXPECT_TRUE(PaneShows(r, want));
  Choose(r, CMD_EditUndo);
  EXPECT_EQ(Diff(SaveAndRead(r, "undone.tga"), before), "");
  program::ExitDiscarding(r);
}
