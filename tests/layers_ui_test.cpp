// The Layers palette in the program, by real mouse and keys at the settings a
// first start writes, on a picture made by netpbm: adding, renaming, the
// three state icons of each row (read from the screen against the program's
// bitmap files), deleting with the question and with each stored answer,
// reordering by dragging, rolling up, and its place, roll-up and visibility
// kept in the settings file across a restart; SHOW:LAYERS and
// LAYERS:OPTIONS from queues, and the Layers Options dialog.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using Shown = program::Running;
using libfiles::WriteAll;
using program::AnswerBox;
using program::IniValue;
using program::PlayMacro;

constexpr int kRow = 16, kIcon = 14, kIconStep = 15, kIconsLeft = 2;

// A 24-bit BMP of the program's resources, rows top-down.
struct Art {
  int w = 0, h = 0;
  std::vector<COLORREF> px;
};

Art ReadArt(const char *name) {
  Art a;
  std::ifstream f(ui::JoinPath(ui::JoinPath(ui::SrcDir(), "resources\\layers"), name), std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 54) return a;
  auto u32 = [&](size_t o) { return (int)(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | (unsigned)b[o + 3] << 24); };
  const int offset = u32(10);
  a.w = u32(18), a.h = u32(22);
  const int stride = (a.w * 3 + 3) & ~3;
  if (b.size() < (size_t)offset + (size_t)stride * a.h) return Art{};
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) {
      const unsigned char *p = &b[(size_t)offset + (size_t)(a.h - 1 - y) * stride + (size_t)x * 3];
      a.px.push_back(RGB(p[2], p[1], p[0]));
    }
  return a;
}

// Each column's bitmaps: set, then clear.
const Art &ArtOf(int column, bool set) {
  static const Art art[3][2] = {{ReadArt("active.bmp"), ReadArt("inactive.bmp")},
                                {ReadArt("edit.bmp"), ReadArt("noedit.bmp")},
                                {ReadArt("visible.bmp"), ReadArt("invisible.bmp")}};
  return art[column][set ? 0 : 1];
}

bool Matches(const ui::Picture &p, int x0, int y0, const Art &a) {
  if (a.px.empty()) return false;
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++)
      if (p.At(x0 + x, y0 + y) != a.px[(size_t)y * a.w + x]) return false;
  return true;
}

// The rows' state icons as the screen shows them, a row a word: "AEV" for
// active, editable and visible, lower case for a cleared state, '?' for
// neither bitmap.
std::vector<std::string> States(HWND list) {
  const ui::Picture p = ui::Capture(list, true);
  std::vector<std::string> rows;
  const size_t count = ui::ListItems(list).size();
  for (size_t r = 0; r < count; r++) {
    std::string s;
    for (int c = 0; c < 3; c++) {
      const int x = kIconsLeft + c * kIconStep, y = (int)r * kRow + (kRow - kIcon) / 2;
      s += Matches(p, x, y, ArtOf(c, true)) ? "AEV"[c] : Matches(p, x, y, ArtOf(c, false)) ? "aev"[c] : '?';
    }
    rows.push_back(s);
  }
  return rows;
}

struct Palette {
  HWND wnd = nullptr, caption = nullptr, list = nullptr, name = nullptr, add = nullptr, del = nullptr;
};

Palette FindPalette(const Shown &s, bool visible = true) {
  Palette p;
  p.wnd = ui::WaitTop({.cls = "Layers Class", .title = "Layers", .pid = s.app.pid, .visible = visible});
  if (!p.wnd) return p;
  p.caption = ui::FindChild(p.wnd, {.id = IDC_LAYERS_CAPTION});
  p.list = ui::FindChild(p.wnd, {.id = IDC_LAYERS_LIST});
  p.name = ui::FindChild(p.wnd, {.id = IDC_LAYERS_NAME});
  p.add = ui::FindChild(p.wnd, {.id = IDC_LAYERS_ADD});
  p.del = ui::FindChild(p.wnd, {.id = IDC_LAYERS_DELETE});
  return p;
}

using Rows = std::vector<std::string>;

// The list's rows come to be want; what they were when they did not.
Rows ListComes(HWND list, const Rows &want) {
  Rows now;
  ui::WaitUntil([&] { return (now = ui::ListItems(list)) == want; });
  return now;
}
Rows StatesCome(HWND list, const Rows &want) {
  Rows now;
  ui::WaitUntil([&] { return (now = States(list)) == want; });
  return now;
}

// A click read before the next step: a click on a row gives the focus to the
// picture, whose frame may then come over the palette; the next click looks
// for its place only after that, or it lands on the frame.
bool ClickAt(HWND w, int x, int y) { return ui::WaitReachable(w, x, y) && ui::Click(w, x, y) && ui::InputRead(w); }
bool ClickButton(HWND button) { return ClickAt(button, 12, 12); }
// A click on a row: on one of its state columns (0-2), or on its name (3).
bool ClickRow(HWND list, int row, int column) {
  const int x = column < 3 ? kIconsLeft + column * kIconStep + kIcon / 2 : 80;
  return ClickAt(list, x, row * kRow + kRow / 2);
}

// A first start's settings and a 32 x 24 picture by netpbm.
std::string MakeFolder(const char *name) { return program::FirstStartWithTiff(name, 32, 24); }

const char kQuestion[] =
    "Object Layers: Delete All Objects in Layer?\n\nClick Yes to Delete Layer and Objects.\nClick No to Delete Layer "
    "and Keep Objects\n    (objects will move to active layer).";

}  // namespace

// Adding, renaming, the state columns, deleting with the question and the
// stored answers, and dragging rows to other places.
TEST(LayersUi, ThePaletteEditsThePicturesLayers) {
  const std::string dir = MakeFolder("layers_edit");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(IniValue(dir, "LayersToolboxVisible"), "1");
  EXPECT_EQ(IniValue(dir, "LayersDeleteOption"), "7351");
  Shown s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  Palette p = FindPalette(s, false);
  ASSERT_TRUE(p.wnd && p.list && p.name && p.add && p.del);
  ui::Pause(300);
  EXPECT_FALSE(ui::IsShown(p.wnd)) << "made hidden in paint mode";
  ASSERT_TRUE(PlayMacro(s, "SHOW:LAYERS VISIBLE=YES\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsShown(p.wnd); }));
  EXPECT_EQ(ListComes(p.list, {"A Layer"}), Rows({"A Layer"}));
  EXPECT_EQ(StatesCome(p.list, {"AEV"}), Rows({"AEV"}));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(p.name) == "A Layer"; }));
  EXPECT_FALSE(ui::IsEnabled(p.del)) << "one layer cannot go";

  // Added layers come on top, the newest active.
  ASSERT_TRUE(ClickButton(p.add));
  EXPECT_EQ(ListComes(p.list, {"B Layer", "A Layer"}), Rows({"B Layer", "A Layer"}));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(p.del); }));
  ASSERT_TRUE(ClickButton(p.add));
  EXPECT_EQ(ListComes(p.list, {"C Layer", "B Layer", "A Layer"}), Rows({"C Layer", "B Layer", "A Layer"}));
  EXPECT_EQ(StatesCome(p.list, {"AEV", "aEV", "aEV"}), Rows({"AEV", "aEV", "aEV"}));
  EXPECT_EQ(ui::ListSelection(p.list), 0);
  EXPECT_EQ(ui::Text(p.name), "C Layer");
  ui::SettledCapture(p.wnd);  // painted before the picture is taken
  ui::Screenshot(p.wnd, "layers_palette.bmp");

  // Renaming: the row clicked gives its name to the field; Enter keeps the new one.
  ASSERT_TRUE(ClickRow(p.list, 1, 3));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(p.name) == "B Layer"; }));
  ASSERT_TRUE(ui::TypeInto(p.name, "Inks"));
  ASSERT_TRUE(ui::SendKey(VK_RETURN));
  EXPECT_EQ(ListComes(p.list, {"C Layer", "Inks", "A Layer"}), Rows({"C Layer", "Inks", "A Layer"}));
  // Leaving the field keeps a typed name too.
  ASSERT_TRUE(ClickRow(p.list, 2, 3));
  ASSERT_TRUE(ui::TypeInto(p.name, "Ground"));
  ASSERT_TRUE(ClickRow(p.list, 0, 3));
  EXPECT_EQ(ListComes(p.list, {"C Layer", "Inks", "Ground"}), Rows({"C Layer", "Inks", "Ground"}));

  // The state columns of the bottom row, click by click: hiding takes editing
  // away, showing gives it back only when it was there before.
  const struct {
    int column;
    const char *bottom;
  } clicks[] = {{2, "aev"}, {2, "aEV"}, {1, "aeV"}, {2, "aev"}, {2, "aeV"}, {1, "aEV"}, {0, "AEV"}};
  for (const auto &c : clicks) {
    ASSERT_TRUE(ClickRow(p.list, 2, c.column));
    const Rows want = {c.column == 0 ? "aEV" : "AEV", "aEV", c.bottom};
    EXPECT_EQ(StatesCome(p.list, want), want) << "column " << c.column;
  }

  // Delete asks; Cancel keeps the layer, No deletes it (the objects would stay).
  ASSERT_TRUE(ClickRow(p.list, 1, 3));
  ASSERT_TRUE(ClickButton(p.del));
  EXPECT_EQ(AnswerBox(s, IDCANCEL), kQuestion);
  EXPECT_EQ(ListComes(p.list, {"C Layer", "Inks", "Ground"}), Rows({"C Layer", "Inks", "Ground"}));
  ASSERT_TRUE(ClickButton(p.del));
  EXPECT_EQ(AnswerBox(s, IDNO), kQuestion);
  EXPECT_EQ(ListComes(p.list, {"C Layer", "Ground"}), Rows({"C Layer", "Ground"}));
  // The active layer, last in the list: the new last takes over, shown and editable.
  ASSERT_TRUE(ClickRow(p.list, 0, 2));  // C hidden first
  EXPECT_EQ(StatesCome(p.list, {"aev", "AEV"}), Rows({"aev", "AEV"}));
  ASSERT_TRUE(ClickRow(p.list, 1, 3));
  ASSERT_TRUE(ClickButton(p.del));
  EXPECT_EQ(AnswerBox(s, IDYES), kQuestion);
  EXPECT_EQ(ListComes(p.list, {"C Layer"}), Rows({"C Layer"}));
  EXPECT_EQ(StatesCome(p.list, {"AEV"}), Rows({"AEV"}));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(p.del); }));

  // Stored answers delete at once, each its way.
  for (const char *option : {"YES", "NO"}) {
    ASSERT_TRUE(PlayMacro(s, std::string("LAYERS:OPTIONS DELETE=") + option + "\n"));
    ASSERT_TRUE(ClickButton(p.add));
    ASSERT_EQ(ListComes(p.list, {"D Layer", "C Layer"}).size(), 2u) << option;
    ASSERT_TRUE(ClickRow(p.list, 0, 3));
    ASSERT_TRUE(ClickButton(p.del));
    EXPECT_EQ(ListComes(p.list, {"C Layer"}), Rows({"C Layer"})) << option;
    EXPECT_EQ(ui::FindDialog(s.app.pid), nullptr) << option << ": no question";
  }

  // Dragging: onto a row puts the layer before it; below the rows, last.
  for (int i = 0; i < 3; i++) ASSERT_TRUE(ClickButton(p.add));
  ASSERT_EQ(ListComes(p.list, {"F Layer", "E Layer", "D Layer", "C Layer"}),
            Rows({"F Layer", "E Layer", "D Layer", "C Layer"}));
  const struct {
    int from, to;  // rows; to 6 is empty list below the rows
    Rows after;
  } drags[] = {
      {0, 3, {"E Layer", "D Layer", "F Layer", "C Layer"}},
      {3, 0, {"C Layer", "E Layer", "D Layer", "F Layer"}},
      {1, 6, {"C Layer", "D Layer", "F Layer", "E Layer"}},
      {2, 2, {"C Layer", "D Layer", "F Layer", "E Layer"}},
  };
  for (const auto &d : drags) {
    ASSERT_TRUE(ui::WaitReachable(p.list, 80, d.from * kRow + kRow / 2));
    ASSERT_TRUE(ui::Drag(p.list, {80, d.from * kRow + kRow / 2}, {80, d.to * kRow + kRow / 2}));
    // Read first: a drop that must move nothing leaves the rows as they were.
    ASSERT_TRUE(ui::InputRead(p.list));
    EXPECT_EQ(ListComes(p.list, d.after), d.after) << d.from << " to " << d.to;
  }
  // The active layer keeps its flag wherever it went.
  EXPECT_EQ(StatesCome(p.list, {"aEV", "aEV", "AEV", "aEV"}), Rows({"aEV", "aEV", "AEV", "aEV"}));
  program::ExitDiscarding(s);
}

// In draw mode a layer deleted or moved in the palette comes back with one
// undo, and a second undo does it again.
TEST(LayersUi, UndoTakesBackADeletedOrMovedLayerInOneStep) {
  const std::string dir = MakeFolder("layers_undo");
  ASSERT_FALSE(dir.empty());
  Shown s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(PlayMacro(s, "FILE:DRAW\nLAYERS:OPTIONS DELETE=YES\n"));
  Palette p = FindPalette(s);
  ASSERT_TRUE(p.wnd && p.list && p.add && p.del);
  ASSERT_TRUE(ClickButton(p.add));
  ASSERT_TRUE(ClickButton(p.add));
  const Rows three = {"C Layer", "B Layer", "A Layer"};
  ASSERT_EQ(ListComes(p.list, three), three);

  ASSERT_TRUE(ClickRow(p.list, 1, 3));
  ASSERT_TRUE(ClickButton(p.del));
  EXPECT_EQ(ListComes(p.list, {"C Layer", "A Layer"}), Rows({"C Layer", "A Layer"}));
  ASSERT_TRUE(PlayMacro(s, "EDIT:UNDO\n"));
  EXPECT_EQ(ListComes(p.list, three), three) << "the deleted layer is back";

  ASSERT_TRUE(ui::WaitReachable(p.list, 80, kRow / 2));
  ASSERT_TRUE(ui::Drag(p.list, {80, kRow / 2}, {80, 6 * kRow}));
  const Rows moved = {"B Layer", "A Layer", "C Layer"};
  EXPECT_EQ(ListComes(p.list, moved), moved);
  ASSERT_TRUE(PlayMacro(s, "EDIT:UNDO\n"));
  EXPECT_EQ(ListComes(p.list, three), three) << "the moved layer is back in its place";
  ASSERT_TRUE(PlayMacro(s, "EDIT:UNDO\n"));
  EXPECT_EQ(ListComes(p.list, moved), moved) << "undo again redoes";
  program::ExitDiscarding(s);
}

// A queue that loads objects files one after another replaces the picture's
// layer list on its own thread while the palette, on the interface thread,
// paints its rows: the palette never reads a list the queue has let go. The
// program runs with the heap's checks on, which overwrite freed blocks, so a
// row painted from a freed list reads garbage and crashes the program.
TEST(LayersUi, ThePalettePaintsWhileAQueueReplacesTheLayers) {
  const std::string dir = MakeFolder("layers_reload");
  ASSERT_FALSE(dir.empty());
  const std::string square = ui::JoinPath(dir, "square.zao"), saved = ui::JoinPath(dir, "layers.zao");
  ASSERT_TRUE(hostcmd::Run("python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) +
                               "' lassos '" + hostcmd::HostPath(square) +
                               "' '4096,4096 28672,4096 28672,20480' && echo ok",
                           square + ".done"));
  Shown s = program::StartIn(dir, "pic.tif", {"WINEDEBUG=warn+heap"});
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(PlayMacro(s, "FILE:DRAW\nFILE:MERGE-OBJS FILENAME=\"" + square + "\"\n"));
  Palette p = FindPalette(s);
  ASSERT_TRUE(p.wnd && p.list && p.add);
  for (int i = 0; i < 9; i++) ASSERT_TRUE(ClickButton(p.add));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListItems(p.list).size() >= 10; }));
  ASSERT_TRUE(PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + saved + "\"\n"));
  ASSERT_TRUE(ui::FileExists(saved));
  const std::vector<std::string> rows = ui::ListItems(p.list);
  std::string lines;
  for (int i = 0; i < 400; i++) lines += "FILE:OPEN-OBJS FILENAME=\"" + saved + "\"\n";
  ASSERT_TRUE(program::StartMacro(s, lines));
  // Rows painted again and again while the queue plays (its hidden window up).
  const DWORD start = GetTickCount();
  while (s.app.Running() && ui::FindChild(s.frame, {.cls = "PHANTOMCLASS"}) && GetTickCount() - start < 4 * ui::kWait)
    RedrawWindow(p.list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(s.app.Running()) << "the program ended while the queue played";
  ASSERT_TRUE(program::WaitQueueEnd(s.frame));
  EXPECT_EQ(ui::FindDialog(s.app.pid), nullptr);
  EXPECT_EQ(ui::ListItems(p.list), rows);
  program::ExitDiscarding(s);
}

// The Layers Options dialog stores its choice; SHOW:LAYERS and the close box
// hide the palette; its place, roll-up and visibility outlive a restart.
TEST(LayersUi, ItsOptionsPlaceRollUpAndVisibilityAreKept) {
  const std::string dir = MakeFolder("layers_kept");
  ASSERT_FALSE(dir.empty());
  RECT placed;
  {
    Shown s = program::StartIn(dir, "pic.tif");
    ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
    ASSERT_TRUE(PlayMacro(s, "SHOW:LAYERS\n"));  // a bare line shows it
    Palette p = FindPalette(s);
    ASSERT_TRUE(p.wnd && p.caption);
    const RECT frame = ui::WindowRect(s.frame), at = ui::WindowRect(p.wnd);
    EXPECT_GT(at.left, (frame.left + frame.right) / 2) << "at the frame's right";

    HWND options = program::CommandOpensDialog(s, CMD_LayersOptions, "Layers Options");
    ASSERT_TRUE(options);
    ui::Screenshot(options, "layers_options.bmp");
    HWND move = ui::FindChild(options, {.id = IDC_LAYERS_MOVEOBJECTS});
    ASSERT_TRUE(move && ui::Click(move, 6, 5));
    ui::PressButton(options, IDOK);
    ASSERT_TRUE(ui::WaitGone(options));

    // Dragged by its caption, then rolled up by the caption's roll button.
    const RECT bar = ui::ClientRect(p.caption);
    ASSERT_TRUE(ui::WaitReachable(p.caption, bar.right / 2, bar.bottom / 2));
    ASSERT_TRUE(ui::Drag(p.caption, {bar.right / 2, bar.bottom / 2}, {bar.right / 2 - 120, bar.bottom / 2 + 60}));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(p.wnd).left < at.left - 60; }));
    placed = ui::WindowRect(p.wnd);
    const int s4 = std::max<int>(4, (int)bar.bottom - 2);
    ASSERT_TRUE(ClickAt(p.caption, bar.right - 3 - s4 - s4 / 2, bar.bottom / 2));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(p.wnd).bottom - ui::WindowRect(p.wnd).top < 40; }));
    program::ExitDiscarding(s);
  }
  EXPECT_EQ(IniValue(dir, "LayersDeleteOption"), "7353");
  EXPECT_EQ(IniValue(dir, "LayersToolboxVisible"), "1");
  EXPECT_EQ(IniValue(dir, "LayersToolboxRolledUp"), "1");
  EXPECT_EQ(IniValue(dir, "LayersToolboxPosition"), std::to_string(placed.left) + "," + std::to_string(placed.top));
  {
    Shown s = program::StartIn(dir, "pic.tif");
    ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
    ASSERT_TRUE(PlayMacro(s, "SHOW:LAYERS VISIBLE=YES\n"));
    Palette p = FindPalette(s);
    ASSERT_TRUE(p.wnd && p.caption);
    RECT again = ui::WindowRect(p.wnd);
    EXPECT_EQ(again.left, placed.left);
    EXPECT_EQ(again.top, placed.top);
    EXPECT_LT(again.bottom - again.top, 40) << "still rolled up";
    // Rolled down again by the roll button.
    const RECT bar = ui::ClientRect(p.caption);
    const int s4 = std::max<int>(4, (int)bar.bottom - 2);
    ASSERT_TRUE(ClickAt(p.caption, bar.right - 3 - s4 - s4 / 2, bar.bottom / 2));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(p.wnd).bottom - ui::WindowRect(p.wnd).top > 100; }));

    // SHOW:LAYERS: a state asked for, and a bare line toggles.
    const struct {
      const char *line;
      bool shown;
    } lines[] = {{"SHOW:LAYERS VISIBLE=NO", false},
                 {"SHOW:LAYERS VISIBLE=NO", false},
                 {"SHOW:LAYERS", true},
                 {"SHOW:LAYERS VISIBLE=YES", true},
                 {"SHOW:LAYERS", false},
                 {"SHOW:LAYERS VISIBLE=YES", true}};
    for (const auto &l : lines) {
      ASSERT_TRUE(PlayMacro(s, std::string(l.line) + "\n")) << l.line;
      EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsShown(p.wnd) == l.shown; }))
          << l.line << " (line " << &l - lines << ")";
    }
    // The caption's close box hides it for good (no paint comes to a hidden caption).
    const int closeX = bar.right - 1 - (bar.bottom - 2) / 2;
    ASSERT_TRUE(ui::WaitReachable(p.caption, closeX, bar.bottom / 2) && ui::Click(p.caption, closeX, bar.bottom / 2));
    EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(p.wnd); }));
    program::ExitDiscarding(s);
  }
  EXPECT_EQ(IniValue(dir, "LayersToolboxVisible"), "0");
  EXPECT_EQ(IniValue(dir, "LayersToolboxRolledUp"), "0");
  {
    Shown s = program::StartIn(dir);
    ASSERT_TRUE(s.frame);
    Palette p = FindPalette(s, false);
    ASSERT_TRUE(p.wnd) << "made hidden";
    ui::Pause(500);
    EXPECT_FALSE(ui::IsShown(p.wnd));
    program::ExitDiscarding(s);
  }
}
