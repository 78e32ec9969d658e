// The grid as a user meets it, at the settings a first start writes: tools
// dragged by the real mouse 7 pixels off grid points land on them once
// VIEW:GRID turns the grid on (drawn or not), only on the axis that has a
// spacing, and not at all before (a new picture has no grid); the grid drawn
// over the picture as plus signs or lines at the pixels the spacing gives,
// XOR or copied, below a drawing object or over it, set in Grid Options by
// mouse and keys, a negative spacing counting as its magnitude. Lassos are
// read back by the test's own reader of the objects file
// (tests/tools/zaofile.py); the screen by a capture of the pane compared
// with the picture's own pixels.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using program::Running;

// The picture: every pixel spells its column and row (red and green the low
// bytes, blue the high bits), so a capture says which pixel a window point shows.
const int W = 512, H = 384, kUnit = 64;  // document units a pixel: 2^27 / 512 / 4096

COLORREF Spelled(int x, int y) { return RGB(x & 255, y & 255, 40 + 60 * (x >> 8) + 120 * (y >> 8)); }

// The picture at 100 pixels an inch, which the grid's inches and millimetres
// measure in.
std::string MakeFolder(const char *name) {
  const std::string dir = program::FirstStartFolder(name);
  if (dir.empty()) return dir;
  std::string ppm = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const COLORREF c = Spelled(x, y);
      ppm += (char)GetRValue(c), ppm += (char)GetGValue(c), ppm += (char)GetBValue(c);
    }
  libfiles::WriteAll(ui::JoinPath(dir, "pic.ppm"), ppm);
  if (!hostcmd::Run(
          "pnmtotiff -xresolution 100 -yresolution 100 '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
          ui::JoinPath(dir, "pic.tif")))
    return "";
  return dir;
}

struct Started {
  Running s;
  HWND child = nullptr, pane = nullptr;
  POINT corner = {};  // the window point showing the picture's top-left pixel
};

Started Start(const std::string &dir) {
  Started r;
  r.s = program::StartIn(dir, "pic.tif");
  r.child = program::WaitImageChild(r.s, "pic.tif (1:1)");
  r.pane = program::PaneOf(r.child);
  if (!r.pane || !program::WaitPictureFree(r.s)) return r;
  const ui::Picture shot = ui::SettledCapture(r.pane);
  for (int y = 0; y < shot.height && y < 8; y++)
    for (int x = 0; x < shot.width && x < 8; x++)
      if (shot.At(x, y) == Spelled(0, 0)) r.corner = {x, y};
  ui::Foreground(r.pane);
  return r;
}

// The window point of the picture's pixel (x, y), y counted up from the
// bottom row as the image counts it.
POINT At(const Started &r, int x, int y) { return {r.corner.x + x, r.corner.y + (H - 1 - y)}; }

// A picture point in document units (y up).
struct Doc {
  long x, y;
};
Doc D(int x, int y) { return {(long)x * kUnit, (long)y * kUnit}; }

struct Shape {
  int type = -1;
  std::vector<long> frame;
  std::vector<Doc> nodes;
};

// The lassos saved by LASSO:SAVE, then removed, read back by the test's reader.
std::vector<Shape> SaveAndClear(const Started &r, const std::string &name) {
  const std::string path = ui::JoinPath(r.s.dir, name + ".zao"), text = path + ".txt";
  std::vector<Shape> out;
  if (!program::PlayMacro(r.s, "LASSO:SAVE FILENAME=\"" + path + "\"\r\nLASSO:NEW\r\n") || !ui::FileExists(path))
    return out;
  const std::string tool =
      "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) + "'";
  if (!hostcmd::Run(tool + " shapes '" + hostcmd::HostPath(path) + "'", text)) return out;
  std::istringstream lines(libfiles::ReadAll(text));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Shape s;
    words >> s.type;
    for (int i = 0; i < 10; i++) {
      long v = 0;
      words >> v;
      s.frame.push_back(v);
    }
    for (std::string node; words >> node;)
      s.nodes.push_back({std::atol(node.c_str()), std::atol(node.c_str() + node.find(',') + 1)});
    out.push_back(s);
  }
  return out;
}

std::string Text(Doc d) { return std::to_string(d.x / kUnit) + "," + std::to_string(d.y / kUnit); }

bool Near(Doc a, Doc b) { return std::labs(a.x - b.x) <= kUnit / 2 && std::labs(a.y - b.y) <= kUnit / 2; }

// A rectangle's or oval's box between two corners: its frame's centre and size.
void ExpectBox(const Shape &s, int type, Doc a, Doc b, const std::string &what) {
  EXPECT_EQ(s.type, type) << what;
  ASSERT_EQ(s.frame.size(), 10u) << what;
  const Doc centre = {(a.x + b.x) / 2, (a.y + b.y) / 2}, size = {std::labs(a.x - b.x), std::labs(a.y - b.y)};
  EXPECT_TRUE(Near({s.frame[8], s.frame[9]}, centre))
      << what << ": centre " << Text({s.frame[8], s.frame[9]}) << " for " << Text(centre);
  EXPECT_TRUE(Near({s.frame[5], s.frame[6]}, size))
      << what << ": size " << Text({s.frame[5], s.frame[6]}) << " for " << Text(size);
}

// The tool chosen once the Toolbox shows it, and the pane in front again.
void Tool(const Started &r, int command) {
  EXPECT_TRUE(program::ChooseTool(r.s, command)) << command;
  EXPECT_TRUE(ui::Foreground(r.pane));
}

// The object just drawn has been made, before a tool or a queue is posted
// (a posted command would overtake the input that makes it): the pane holds
// the mouse no longer, so the release that makes the object has been
// handled, and its outline shows, XOR-drawn over the picture, at one of the
// window pixels next to the picture's pixel (x, y) (y up), where no other
// object of the case runs.
bool Made(const Started &r, double x, double y) {
  const POINT p = At(r, (int)std::lround(x), (int)std::lround(y));
  return ui::WaitUntil([&] {
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    if (!GetGUIThreadInfo(ui::ThreadOf(r.pane), &gi) || gi.hwndCapture == r.pane) return false;
    const ui::Picture shot = ui::Capture(r.pane, true);
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        const COLORREF s = Spelled(p.x + dx - r.corner.x, p.y + dy - r.corner.y);
        if (shot.At(p.x + dx, p.y + dy) == (s ^ 0xFFFFFF)) return true;
      }
    return false;
  });
}

}  // namespace

// Each case drags a rectangle and an oval from (107, 93) to (257, 243) and
// lays Bezier nodes at (57, 143), (207, 157) and (157, 43): 7 pixels off
// the 50-pixel grid's points (100, 100), (250, 250), (50, 150), (200, 150)
// and (150, 50), and off the 100-pixel grid a first start keeps.
TEST(GridSnap, ToolsLandOnGridPointsOnlyWhileTheGridIsOn) {
  const std::string dir = MakeFolder("grid_snap");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  ASSERT_EQ(ui::PixelAt(r.pane, At(r, 257, 243).x, At(r, 257, 243).y), Spelled(257, H - 1 - 243));
  struct Case {
    const char *what, *line;  // "" plays nothing
    int gx[2], gy[2];         // the corners' expected x and y
    int bx[3], by[3];         // the Bezier nodes'
  };
  const Case cases[] = {
      {"a new picture at first-start settings: no grid", "", {107, 257}, {93, 243}, {57, 207, 157}, {143, 157, 43}},
      {"VIEW:GRID on, 50 by 50, not shown",
       "VIEW:GRID STATE=ON UNITS=PIXEL FREQ=50,50",
       {100, 250},
       {100, 250},
       {50, 200, 150},
       {150, 150, 50}},
      {"spacing 0 on y", "VIEW:GRID FREQ=50,0", {100, 250}, {93, 243}, {50, 200, 150}, {143, 157, 43}},
      {"grid off again", "VIEW:GRID STATE=OFF", {107, 257}, {93, 243}, {57, 207, 157}, {143, 157, 43}},
  };
  int n = 0;
  for (const Case &c : cases) {
    if (*c.line) {
      ASSERT_TRUE(program::PlayMacro(r.s, std::string(c.line) + "\r\n")) << c.what;
    }
    ASSERT_TRUE(program::WaitPictureFree(r.s));
    ASSERT_TRUE(ui::Foreground(r.pane)) << c.what;
    // Each drag and click read, and each object made, before the next tool
    // or queue is posted: a posted command would overtake them. The
    // rectangle is seen on its left side a quarter up, off the oval; the
    // oval half-way between its top and its right end, off the rectangle.
    const double left = c.gx[0], right = c.gx[1], bottom = c.gy[0], top = c.gy[1], diagonal = std::sqrt(0.5);
    const double seen[2][2] = {
        {left, bottom + (top - bottom) / 4},
        {(left + right) / 2 + (right - left) / 2 * diagonal, (bottom + top) / 2 + (top - bottom) / 2 * diagonal}};
    for (int i = 0; i < 2; i++) {
      Tool(r, i == 0 ? CMD_ToolsRect : CMD_ToolsOval);
      ASSERT_TRUE(ui::Drag(r.pane, At(r, 107, 93), At(r, 257, 243), 6)) << c.what;
      ASSERT_TRUE(ui::InputRead(r.pane)) << c.what;
      ASSERT_TRUE(Made(r, seen[i][0], seen[i][1])) << c.what << (i == 0 ? ": the rectangle" : ": the oval");
    }
    ASSERT_TRUE(program::PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=BEZIER\r\n"));
    Tool(r, CMD_ToolsDraw);
    ASSERT_TRUE(ui::Foreground(r.pane)) << c.what;
    const POINT b[] = {At(r, 57, 143), At(r, 207, 157), At(r, 157, 43)};
    for (POINT p : b) {
      ASSERT_TRUE(ui::Click(r.pane, p.x, p.y)) << c.what;
      ASSERT_TRUE(ui::InputRead(r.pane)) << c.what;
    }
    ASSERT_TRUE(ui::Click(r.pane, b[0].x, b[0].y)) << "a press on the first node closes";
    ASSERT_TRUE(ui::InputRead(r.pane)) << c.what;
    // The closing side, a quarter of the way from the last node back to the
    // first: off the rectangle, whose corner its middle can meet.
    ASSERT_TRUE(Made(r, c.bx[2] + (c.bx[0] - c.bx[2]) / 4.0, c.by[2] + (c.by[0] - c.by[2]) / 4.0))
        << c.what << ": the Bezier path";
    const std::vector<Shape> got = SaveAndClear(r, "case" + std::to_string(n++));
    ASSERT_EQ(got.size(), 3u) << c.what;
    const Doc a = D(c.gx[0], c.gy[0]), z = D(c.gx[1], c.gy[1]);
    ExpectBox(got[0], 0, a, z, std::string(c.what) + ", rectangle");
    ExpectBox(got[1], 1, a, z, std::string(c.what) + ", oval");
    EXPECT_EQ(got[2].type, 2) << c.what;
    ASSERT_EQ(got[2].nodes.size(), 3u) << c.what;
    for (int i = 0; i < 3; i++) {
      EXPECT_TRUE(Near(got[2].nodes[i], D(c.bx[i], c.by[i])))
          << c.what << ", Bezier node " << i << ": " << Text(got[2].nodes[i]) << " for " << Text(D(c.bx[i], c.by[i]));
    }
  }
  program::ExitDiscarding(r.s);
}

namespace {

// The window pixels the grid marks over the picture: plus signs five
// pixels each way at every grid point, or with one spacing 0 lines across
// the pane. Lines lie at the grid's unit positions k * s taken to pixels,
// R(k * s * scale) (scale: 1 for pixels, else the unit's inch share times
// the picture's 100 pixels an inch), y counted up from the bottom row.
std::vector<POINT> GridPixels(const Started &r, int sx, int sy, double scale) {
  auto lines = [&](int s, int size) {
    std::vector<int> at;
    for (int k = 0; s && std::lround(k * s * scale) < size; k++) at.push_back((int)std::lround(k * s * scale));
    return at;
  };
  const std::vector<int> xs = lines(sx, W), ys = lines(sy, H);
  std::vector<POINT> out;
  if (sx && sy) {
    for (int y : ys)
      for (int x : xs) {
        const POINT c = At(r, x, y);
        for (int d = -2; d <= 2; d++) out.push_back({c.x + d, c.y}), out.push_back({c.x, c.y + d});
      }
    // The centre once: both arms cross there.
    std::sort(out.begin(), out.end(), [](POINT a, POINT b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    out.erase(std::unique(out.begin(), out.end(), [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; }),
              out.end());
  } else {
    for (int x : xs)
      for (int y = 0; y < H; y++) out.push_back(At(r, x, y));
    for (int y : ys)
      for (int x = 0; x < W; x++) out.push_back(At(r, x, y));
  }
  return out;
}

// The picture as the pane should show it with the grid's pixels XOR-ed
// with grey 128 (invert) or grey: the count of picture pixels that differ.
int GridDifferences(const Started &r, const std::vector<POINT> &marked, bool invert, std::string *first) {
  const ui::Picture shot = ui::SettledCapture(r.pane);
  std::vector<uint8_t> mark((size_t)W * H);
  for (POINT p : marked) {
    const int x = p.x - r.corner.x, y = p.y - r.corner.y;
    if (x >= 0 && x < W && y >= 0 && y < H) mark[(size_t)y * W + x] = 1;
  }
  int bad = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const COLORREF s = Spelled(x, y);
      COLORREF want = s;
      if (mark[(size_t)y * W + x])
        want = invert ? RGB(GetRValue(s) ^ 128, GetGValue(s) ^ 128, GetBValue(s) ^ 128) : RGB(128, 128, 128);
      const COLORREF got = shot.At(r.corner.x + x, r.corner.y + y);
      if (got != want && bad++ == 0)
        *first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " shows " + std::to_string(got) + " for " +
                 std::to_string(want);
    }
  return bad;
}

// Grid Options opened from View > Grid, changed by clicks and typing (and
// a click on the box alsoClick when given), OK: "" when done, else the step
// that failed.
std::string GridDialog(const Started &r, int unit, const char *spaceX, const char *spaceY, bool untickInvert,
                       int alsoClick = 0) {
  HWND dlg = program::CommandOpensDialog(r.s, CMD_ViewGrid, "Grid Options");
  if (!dlg) return "no Grid Options";
  auto click = [&](int id) {
    HWND c = GetDlgItem(dlg, id);
    const RECT rc = ui::ClientRect(c);
    return c && ui::Click(c, rc.right / 2, rc.bottom / 2);
  };
  if (!click(IDC_GRID_ON)) return "On";
  if (!IsDlgButtonChecked(dlg, IDC_GRID_SHOW) && !click(IDC_GRID_SHOW)) return "Show Grid";
  if (!IsDlgButtonChecked(dlg, unit) && !click(unit)) return "the unit";
  // The spins show the unit's values before anything is typed over them.
  if (!ui::WaitUntil([&] { return IsDlgButtonChecked(dlg, unit) == BST_CHECKED; }) || !ui::Settle(dlg))
    return "the unit taken";
  if (!spins::Type(dlg, IDC_GRID_SPACEX, spaceX))
    return "spacing x shows " + ui::Text(ui::FindChild(GetDlgItem(dlg, IDC_GRID_SPACEX), {.cls = "Edit"}));
  if (!spins::Type(dlg, IDC_GRID_SPACEY, spaceY))
    return "spacing y shows " + ui::Text(ui::FindChild(GetDlgItem(dlg, IDC_GRID_SPACEY), {.cls = "Edit"}));
  if (untickInvert && !click(IDC_GRID_INVERT)) return "Invert";
  if (alsoClick && !click(alsoClick)) return "box " + std::to_string(alsoClick);
  if (!ui::PressButton(dlg, IDOK) || !ui::WaitGone(dlg)) return "OK";
  return "";
}

// The same, and the picture free again.
std::string SetGrid(const Started &r, int unit, const char *spaceX, const char *spaceY, bool untickInvert) {
  const std::string failed = GridDialog(r, unit, spaceX, spaceY, untickInvert);
  if (!failed.empty()) return failed;
  return program::WaitPictureFree(r.s) ? "" : "the picture stays busy";
}

}  // namespace

// The grid a user turns on and shows in Grid Options: plus signs XOR-ed at
// the grid points, lines for one spacing (a negative one counts as its
// size), copied in grey once Invert is off; spacings typed in inches and
// millimetres, at the picture's 100 pixels an inch (a line k of 5 mm at
// R(k x 50 / 254 x 100) pixels: 20, 39, 59, ... not multiples of 20).
TEST(GridShow, GridOptionsDrawPlusSignsOrLinesAtTheSpacing) {
  const std::string dir = MakeFolder("grid_show");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  std::string first;
  ASSERT_EQ(GridDifferences(r, {}, true, &first), 0) << "a new picture shows no grid: " << first;
  ASSERT_TRUE(ui::Screenshot(r.pane, ui::JoinPath(dir, "before.bmp"), true));
  struct Case {
    const char *what;
    int unit;
    const char *sx, *sy;
    int formX, formY;  // the spacing in the unit's stored form
    double scale;
    bool untickInvert, invert;
  } cases[] = {
      {"plus signs", IDC_GRID_PIXELS, "40", "30", 40, 30, 1, false, true},
      {"vertical lines", IDC_GRID_PIXELS, "40", "0", 40, 0, 1, false, true},
      {"a negative spacing", IDC_GRID_PIXELS, "-60", "0", 60, 0, 1, false, true},
      {"inches", IDC_GRID_INCHES, "1", "2", 100, 200, 0.01 * 100, false, true},
      {"millimetres", IDC_GRID_MM, "10", "5", 100, 50, 100.0 / 254, false, true},
      {"horizontal lines copied", IDC_GRID_PIXELS, "0", "50", 0, 50, 1, true, false},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(SetGrid(r, c.unit, c.sx, c.sy, c.untickInvert), "") << c.what;
    EXPECT_EQ(GridDifferences(r, GridPixels(r, c.formX, c.formY, c.scale), c.invert, &first), 0)
        << c.what << ": " << first;
  }
  HWND dlg = program::CommandOpensDialog(r.s, CMD_ViewGrid, "Grid Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(spins::Shows(dlg, IDC_GRID_SPACEY), 50);
  ui::SaveBmp(ui::SettledCapture(dlg), ui::JoinPath(dir, "gridoptions.bmp"));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg));
  program::ExitDiscarding(r.s);
}

// Below Objects ticked in Grid Options: the grid (grey plus signs every 50
// pixels, copied) shows around a rectangle drawn in draw mode but not
// through it; unticked, it lies over the rectangle too.
TEST(GridShow, BelowObjectsTheGridShowsAroundAnObjectNotThroughIt) {
  const std::string dir = MakeFolder("grid_below");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::PlayMacro(r.s, "FILE:DRAW\r\n"));
  Tool(r, CMD_ToolsRect);
  ASSERT_TRUE(ui::Drag(r.pane, At(r, 110, 110), At(r, 190, 190), 5));
  const RECT frame = ui::WindowRect(r.s.frame);
  ASSERT_TRUE(SetCursorPos(frame.left + 8, frame.top + 4));
  const ui::Picture plain = ui::SettledCapture(r.pane);
  // The grid points (150, 150) inside the rectangle and (250, 150) beside it.
  const POINT inside = At(r, 150, 150), beside = At(r, 250, 150);
  ASSERT_NE(plain.At(inside.x, inside.y), Spelled(150, H - 1 - 150)) << "the rectangle covers (150, 150)";
  const COLORREF grey = RGB(128, 128, 128);
  // The plus sign's pixels around a window point.
  auto arms = [](POINT c) {
    std::vector<POINT> out;
    for (int d = -2; d <= 2; d++) out.push_back({c.x + d, c.y}), out.push_back({c.x, c.y + d});
    return out;
  };
  ASSERT_EQ(GridDialog(r, IDC_GRID_PIXELS, "50", "50", true, IDC_GRID_BELOW), "");
  const ui::Picture below = ui::SettledCapture(r.pane);
  for (POINT p : arms(beside)) EXPECT_EQ(below.At(p.x, p.y), grey) << "beside, at " << p.x << "," << p.y;
  for (POINT p : arms(inside))
    EXPECT_EQ(below.At(p.x, p.y), plain.At(p.x, p.y)) << "under the rectangle, at " << p.x << "," << p.y;
  ASSERT_EQ(GridDialog(r, IDC_GRID_PIXELS, "50", "50", false, IDC_GRID_BELOW), "");
  const ui::Picture over = ui::SettledCapture(r.pane);
  for (POINT p : arms(beside)) EXPECT_EQ(over.At(p.x, p.y), grey) << "beside, at " << p.x << "," << p.y;
  for (POINT p : arms(inside)) EXPECT_EQ(over.At(p.x, p.y), grey) << "over the rectangle, at " << p.x << "," << p.y;
  program::ExitDiscarding(r.s);
}

// With the grid on (50 by 50, not shown): a lasso moved by the pick tool
// takes its top-left corner to the nearest grid point; a node pressed with
// the nodes tool goes to its grid point even without a drag; the brush's
// line mode lays its line between the grid points nearest the two clicks
// (the screen read back with the pointer away).
TEST(GridSnap, PickMovesNodePressesAndBrushLinesLandOnTheGrid) {
  const std::string dir = MakeFolder("grid_moves");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  // Laid before the grid is on: a rectangle over 263..313 and 217..267, a
  // Bezier path through (57, 143), (207, 157) and (157, 43).
  Tool(r, CMD_ToolsRect);
  ASSERT_TRUE(ui::Drag(r.pane, At(r, 263, 217), At(r, 313, 267), 5));
  ASSERT_TRUE(program::PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=BEZIER\r\n"));
  Tool(r, CMD_ToolsDraw);
  ASSERT_TRUE(ui::Foreground(r.pane));
  const POINT b[] = {At(r, 57, 143), At(r, 207, 157), At(r, 157, 43)};
  for (POINT p : b) ASSERT_TRUE(ui::Click(r.pane, p.x, p.y));
  ASSERT_TRUE(ui::Click(r.pane, b[0].x, b[0].y));
  ui::Settle(r.pane);
  ASSERT_TRUE(program::PlayMacro(r.s, "VIEW:GRID STATE=ON UNITS=PIXEL FREQ=50,50\r\n"));
  ASSERT_TRUE(program::WaitPictureFree(r.s));

  // The rectangle dragged 40 right and 30 up: its corner (263, 267) passes
  // (303, 297) and lands on (300, 300).
  Tool(r, CMD_ToolsPick);
  ASSERT_TRUE(ui::Foreground(r.pane));
  ASSERT_TRUE(ui::Click(r.pane, At(r, 313, 242).x, At(r, 313, 242).y)) << "its edge selects the rectangle";
  ui::Settle(r.pane);
  ASSERT_TRUE(ui::Drag(r.pane, At(r, 288, 242), At(r, 328, 272), 8));
  ui::Settle(r.pane);
  // The path's first node pressed and let go where it is, twice: the first
  // press may only pick the path to edit.
  Tool(r, CMD_ToolsNodes);
  ASSERT_TRUE(ui::Foreground(r.pane));
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(ui::Click(r.pane, b[0].x, b[0].y));
    ui::Settle(r.pane);
  }
  const std::vector<Shape> got = SaveAndClear(r, "moved");
  ASSERT_EQ(got.size(), 2u);
  ExpectBox(got[0], 0, D(300, 250), D(350, 300), "the moved rectangle");
  auto hasNode = [&](Doc d) {
    for (const Doc &n : got[1].nodes)
      if (Near(n, d)) return true;
    return false;
  };
  EXPECT_TRUE(hasNode(D(50, 150))) << "the pressed node on the grid";
  EXPECT_FALSE(hasNode(D(57, 143))) << "the pressed node left its place";
  EXPECT_TRUE(hasNode(D(207, 157))) << "another node untouched";

  // A hard brush 2 pixels wide in line mode, clicked at (57, 343) and
  // (157, 357): the line runs along y = 350 from x = 50 to 150, so what it
  // paints is centred on (100, 350) and no taller than one dab.
  ASSERT_TRUE(program::PlayMacro(r.s, "BRUSH:HARD\r\nBRUSH:SIZE SIZE=2\r\nBRUSH:LINE LINE=YES\r\n"));
  ASSERT_TRUE(program::ChooseTool(r.s, CMD_ToolsBrush));
  ASSERT_TRUE(ui::Foreground(r.pane));
  for (POINT p : {At(r, 57, 343), At(r, 157, 357)}) {
    // Nothing over the point (the Brushes toolbox comes with the tool).
    ASSERT_TRUE(ui::WaitReachable(r.pane, p.x, p.y));
    ASSERT_TRUE(ui::Click(r.pane, p.x, p.y));
  }
  // The line shows; the pointer off the picture takes the brush's outline
  // away with it.
  const POINT middle = At(r, 100, 350);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(r.pane, middle.x, middle.y) != Spelled(100, H - 1 - 350); }));
  const RECT frame = ui::WindowRect(r.s.frame);
  ASSERT_TRUE(SetCursorPos(frame.left + 8, frame.top + 4));
  ASSERT_TRUE(program::WaitPictureFree(r.s));
  const ui::Picture shot = ui::SettledCapture(r.pane);
  int x0 = W, x1 = -1, y0 = H, y1 = -1;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (shot.At(r.corner.x + x, r.corner.y + y) != Spelled(x, y))
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GE(x1, 0) << "nothing painted";
  EXPECT_EQ(x0 + x1, 2 * 100) << "painted across " << x0 << ".." << x1;
  EXPECT_EQ(y0 + y1, 2 * (H - 1 - 350)) << "painted down " << y0 << ".." << y1;
  EXPECT_LE(y1 - y0, 4) << "a level line";
  EXPECT_GE(x1 - x0, 100);
  program::ExitDiscarding(r.s);
}

// Grid Options recorded: the line carries the unit and the spacing in that
// unit's stored form (1 and 2 inches as 100 and 200 hundredths), whatever
// pixels they make at the picture's resolution.
TEST(GridQueue, ARecordedGridLineCarriesTheSpacingInItsUnit) {
  const std::string dir = MakeFolder("grid_record");
  ASSERT_FALSE(dir.empty());
  ui::DebugWindow trace;
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::PostCommand(r.s.frame, CMD_EditQueueRecord));  // Record On
  ASSERT_EQ(SetGrid(r, IDC_GRID_INCHES, "1", "2", false), "");
  ASSERT_TRUE(ui::PostCommand(r.s.frame, CMD_EditQueueRecord));  // Record Off
  // The recorder names the command (ViewGrid, VIEW:GRID's command).
  const std::string line = trace.WaitLine("Queue recorded: ViewGrid ");
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find("UNITS=IN"), std::string::npos) << line;
  EXPECT_NE(line.find("FREQ=100,200"), std::string::npos) << line;
  EXPECT_NE(line.find("STATE=ON"), std::string::npos) << line;
  program::ExitDiscarding(r.s);
}
