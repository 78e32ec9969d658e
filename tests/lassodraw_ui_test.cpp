// Lassos drawn with the mouse (real input for the paths) on a 512x400 picture, at the settings a
// first start writes: rectangle and oval drags, freehand clicks closed on the
// first node and Bezier press-drags, at 1:1, 2:1 (scrolled and not) and 1:2;
// then LASSO:SAVE, whose file the test's own reader of the objects file
// layout (tests/tools/zaofile.py) parses. The picture's every pixel spells
// its column and row, so the test converts each window point it pressed
// through what the pane shows there: that pixel, y turned up, times 2^27 /
// 512 / 4096 = 64 document units. A table of gestures follows (Ctrl's
// square, Space, Backspace, Esc and the right button either way of
// RightButnDelLastDrawSeg, freehand moves under ObjectMinNodeDistance), and
// the outline on the screen: XOR pixels where the lasso runs, gone after
// LASSO:NEW, back after LASSO:LAST, moved with a scroll by the bars or keys
// and a zoom either way; the rubber line, gone when the pointer leaves.
// Freehand drawing objects dragged by the real mouse along a line, an arc
// and a zig-zag at several speeds, then moved by the pick tool, keep every
// node and control on the way the pointer went; a drag of two nodes
// released on its first node closes.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::WriteAll;
using Shown = program::Running;
using program::PlayMacro;

// 400 rows: at 1:2 the picture is 200 high, the least the zoom keeps a
// ratio for without rulers.
const int W = 512, H = 400, kUnit = 64;  // document units a pixel: 2^27 / 512 / 4096

// Red and green hold the column's and row's low bytes; blue their high bits.
void Spell(int x, int y, unsigned char *rgb) {
  rgb[0] = (unsigned char)(x & 255), rgb[1] = (unsigned char)(y & 255);
  rgb[2] = (unsigned char)(40 + 60 * (x >> 8) + 120 * (y >> 8));
}

// A first start's folder holding pic.tif, the spelled picture by netpbm.
std::string MakeFolder(const char *name) {
  const std::string dir = program::FirstStartFolder(name);
  if (dir.empty()) return dir;
  std::string ppm = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      unsigned char px[3];
      Spell(x, y, px);
      ppm.append((const char *)px, 3);
    }
  WriteAll(ui::JoinPath(dir, "pic.ppm"), ppm);
  if (!hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                    ui::JoinPath(dir, "pic.tif")))
    return "";
  return dir;
}

// The picture's pixel shown at a window point: column, and row counted from
// the top. False where the pane shows something else.
bool Read(const ui::Picture &shot, int x, int y, int *column, int *row) {
  const COLORREF c = shot.At(x, y);
  if (c == CLR_INVALID) return false;
  const int b = GetBValue(c) - 40;
  if (b < 0 || b % 60 || b / 60 > 3) return false;
  *column = GetRValue(c) + 256 * ((b / 60) & 1), *row = GetGValue(c) + 256 * (b / 120);
  return *column < W && *row < H;
}

// What the pane shows once the paints asked of it are over: its capture and
// the window rectangle the picture covers.
struct View {
  ui::Picture shot;
  RECT image = {};
};

// Where shot differs from want, as a test's report shows it: "" when nowhere.
std::string Changed(const ui::Picture &shot, const ui::Picture &want) {
  if (shot.width != want.width || shot.height != want.height)
    return std::to_string(shot.width) + "x" + std::to_string(shot.height) + " for " + std::to_string(want.width) + "x" +
           std::to_string(want.height);
  int n = 0;
  RECT box = {shot.width, shot.height, -1, -1};
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++)
      if (shot.At(x, y) != want.At(x, y)) {
        n++;
        box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x);
        box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y);
      }
  if (!n) return "";
  return std::to_string(n) + " pixels within " + std::to_string(box.left) + "," + std::to_string(box.top) + " - " +
         std::to_string(box.right) + "," + std::to_string(box.bottom);
}

View Look(HWND pane) {
  View v;
  v.shot = ui::PaintedCapture(pane);
  v.image = {v.shot.width, v.shot.height, -1, -1};
  for (int y = 0; y < v.shot.height; y++)
    for (int x = 0; x < v.shot.width; x++) {
      int c, r;
      if (!Read(v.shot, x, y, &c, &r)) continue;
      v.image.left = std::min<LONG>(v.image.left, x), v.image.right = std::max<LONG>(v.image.right, x);
      v.image.top = std::min<LONG>(v.image.top, y), v.image.bottom = std::max<LONG>(v.image.bottom, y);
    }
  return v;
}

// A window point at fractions of the shown picture.
POINT At(const View &v, double fx, double fy) {
  return {v.image.left + (LONG)((v.image.right - v.image.left) * fx),
          v.image.top + (LONG)((v.image.bottom - v.image.top) * fy)};
}

// A window point in document units: the pixel shown there, y up.
struct Doc {
  long x, y;
};
Doc ToDoc(const View &v, POINT p) {
  int c = -1000, r = -1000;
  Read(v.shot, p.x, p.y, &c, &r);
  return {(long)c * kUnit, (long)(H - 1 - r) * kUnit};
}

std::string ZaoTool() {
  return "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) + "'";
}

// Each saved object: its type, frame (ten values) and a path's nodes.
struct Shape {
  int type = -1;
  std::vector<long> frame;
  std::vector<Doc> nodes;
};

std::vector<Shape> Shapes(const std::string &path) {
  std::vector<Shape> out;
  if (!ui::FileExists(path)) return out;
  const std::string text = path + ".txt";
  if (!hostcmd::Run(ZaoTool() + " shapes '" + hostcmd::HostPath(path) + "'", text)) return out;
  std::istringstream lines(ReadAll(text));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    Shape s;
    words >> s.type;
    for (int i = 0; i < 10; i++) {
      long v = 0;
      words >> v;
      s.frame.push_back(v);
    }
    std::string node;
    while (words >> node) s.nodes.push_back({std::atol(node.c_str()), std::atol(node.c_str() + node.find(',') + 1)});
    out.push_back(s);
  }
  return out;
}

// Each saved object's points: a path's node, incoming and outgoing control
// (x,y each) and flags, seven values a point.
std::vector<std::vector<std::vector<long>>> PathPoints(const std::string &path) {
  std::vector<std::vector<std::vector<long>>> out;
  const std::string text = path + ".points.txt";
  if (!hostcmd::Run(ZaoTool() + " points '" + hostcmd::HostPath(path) + "'", text)) return out;
  std::istringstream lines(ReadAll(text));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string type;
    words >> type;
    out.emplace_back();
    for (std::string point; words >> point;) {
      std::vector<long> values;
      std::istringstream parts(point);
      for (std::string value; std::getline(parts, value, ',');) values.push_back(std::atol(value.c_str()));
      out.back().push_back(values);
    }
  }
  return out;
}

bool Near(Doc a, Doc b, long tolerance) {
  return std::labs(a.x - b.x) <= tolerance && std::labs(a.y - b.y) <= tolerance;
}

std::string Text(Doc d) { return std::to_string(d.x) + "," + std::to_string(d.y); }

// The nodes a path should have, each within tolerance.
void ExpectNodes(const Shape &s, const std::vector<Doc> &want, long tolerance, const std::string &what) {
  EXPECT_EQ(s.type, 2) << what;
  ASSERT_EQ(s.nodes.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); i++)
    EXPECT_TRUE(Near(s.nodes[i], want[i], tolerance))
        << what << " node " << i << ": " << Text(s.nodes[i]) << " for " << Text(want[i]);
}

// A rectangle or oval's frame: centre (its offset: the body is centred on
// 0) and size of the dragged box.
void ExpectBox(const Shape &s, int type, Doc a, Doc b, long tolerance, const std::string &what) {
  EXPECT_EQ(s.type, type) << what;
  ASSERT_EQ(s.frame.size(), 10u) << what;
  const Doc centre = {(std::min(a.x, b.x) + std::max(a.x, b.x)) / 2, (std::min(a.y, b.y) + std::max(a.y, b.y)) / 2};
  EXPECT_TRUE(Near({s.frame[8], s.frame[9]}, centre, tolerance))
      << what << " centre " << s.frame[8] << "," << s.frame[9];
  EXPECT_TRUE(Near({s.frame[5], s.frame[6]}, {std::labs(a.x - b.x), std::labs(a.y - b.y)}, 2 * tolerance))
      << what << " size " << s.frame[5] << "x" << s.frame[6];
}

// The lassos saved, then removed: the shapes read back. With none the save
// says so in the queue's log, and the queue goes on.
std::vector<Shape> SaveAndClear(const Shown &s, const std::string &name, const std::string &before = "") {
  const std::string path = ui::JoinPath(s.dir, name + ".zao");
  if (!PlayMacro(s, "[LOG] FILENAME=\"" + path + ".log\"\r\n[ERROR] PROCESS=NO\r\n" + before +
                        "LASSO:SAVE FILENAME=\"" + path + "\"\r\nLASSO:NEW\r\n"))
    return {};
  return Shapes(path);
}

void Tool(const Shown &s, int command) {
  ui::PostCommand(s.frame, command);
  ui::Settle(s.frame);
}

void Char(HWND pane, char c) {
  ui::PostChars(pane, std::string(1, c));
  ui::Settle(pane);
}

void RightButton(HWND pane, POINT p, bool ctrl) {
  const WPARAM keys = MK_RBUTTON | (ctrl ? MK_CONTROL : 0);
  PostMessageA(pane, WM_RBUTTONDOWN, keys, MAKELPARAM(p.x, p.y));
  PostMessageA(pane, WM_RBUTTONUP, keys & ~MK_RBUTTON, MAKELPARAM(p.x, p.y));
  ui::Settle(pane);
}

// Posted mouse messages, in order with the posted characters.
void Post(HWND pane, UINT message, POINT p, WPARAM keys = 0) {
  PostMessageA(pane, message, keys, MAKELPARAM(p.x, p.y));
}

void PostClicks(HWND pane, std::initializer_list<POINT> points) {
  for (POINT p : points) Post(pane, WM_LBUTTONDOWN, p, MK_LBUTTON), Post(pane, WM_LBUTTONUP, p);
}

// A press at from, moves by step to to, a release; keys held throughout.
void PostDrag(HWND pane, POINT from, POINT to, POINT step, WPARAM keys = 0) {
  Post(pane, WM_LBUTTONDOWN, from, MK_LBUTTON | keys);
  POINT p = from;
  while (p.x != to.x || p.y != to.y) {
    p.x = step.x > 0 ? std::min(p.x + step.x, to.x) : to.x, p.y = step.y > 0 ? std::min(p.y + step.y, to.y) : to.y;
    Post(pane, WM_MOUSEMOVE, p, MK_LBUTTON | keys);
  }
  Post(pane, WM_LBUTTONUP, to, keys);
  ui::Settle(pane);
}

struct Started {
  Shown s;
  HWND child = nullptr, pane = nullptr;
};

Started Start(const std::string &dir) {
  Started r;
  r.s = program::StartIn(dir, "pic.tif");
  r.child = program::WaitImageChild(r.s, "pic.tif (1:1)");
  r.pane = program::PaneOf(r.child);
  // A queue is started only once the pane has read the gestures before it.
  r.s.child = r.child, r.s.pane = r.pane;
  if (r.pane) ui::Foreground(r.pane);
  // The load painted and done: tools are refused while it holds the picture.
  // What the Save As box covered is painted again before the pane is read.
  if (r.pane && program::WaitPictureFree(r.s)) ui::PaintedCapture(r.pane);
  return r;
}

// Zoom in or out until the title shows the ratio.
bool ZoomTo(const Started &r, const std::string &ratio, int command) {
  // One step at a time: a step posted before the last one shows in the
  // caption could carry the view past the ratio on a loaded machine.
  for (int i = 0; i < 12 && ui::Text(r.child).find("(" + ratio + ")") == std::string::npos; i++) {
    const std::string caption = ui::Text(r.child);
    ui::PostCommand(r.s.frame, command);
    ui::Settle(r.s.frame);
    ui::WaitUntil([&] { return ui::Text(r.child) != caption; }, ui::kShortWait);
  }
  // The new view is painted, and the picture free again.
  ui::PaintedCapture(r.pane);
  return ui::Text(r.child).find("(" + ratio + ")") != std::string::npos;
}

}  // namespace

// Each tool's lasso at every view lands where the pane showed the points.
TEST(LassoDraw, ToolsMakeLassosWhereThePointsWereShownAtEveryZoomAndScroll) {
  const std::string dir = MakeFolder("lassodraw_views");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  struct Case {
    const char *ratio;
    int command;
    bool scroll;
  };
  const Case cases[] = {{"1:1", CMD_View1to1, false},
                        {"2:1", CMD_ViewZoomIn, false},
                        {"2:1", CMD_ViewZoomIn, true},
                        {"1:2", CMD_ViewZoomOut, false}};
  int n = 0;
  for (const Case &c : cases) {
    const std::string what = std::string(c.ratio) + (c.scroll ? " scrolled" : "");
    ASSERT_TRUE(ZoomTo(r, c.ratio, c.command)) << what << ": " << ui::Text(r.child);
    if (c.scroll) {
      for (UINT bar : {WM_HSCROLL, WM_VSCROLL}) PostMessageA(r.pane, bar, SB_PAGEDOWN, 0);
      ui::PaintedCapture(r.pane);
    }
    const View v = Look(r.pane);
    ASSERT_GT(v.image.right - v.image.left, 40) << what;
    // At 1:2 a window pixel spans two of the picture's.
    const long tolerance = (c.command == CMD_ViewZoomOut ? 2 : 1) * kUnit;

    // A busy picture refuses the tool command; the first click on an
    // inactive frame only activates it.
    ASSERT_TRUE(program::WaitPictureFree(r.s)) << what;
    Tool(r.s, CMD_ToolsRect);
    ASSERT_TRUE(ui::Foreground(r.pane)) << what;
    const POINT r0 = At(v, 0.1, 0.2), r1 = At(v, 0.4, 0.5);
    PostDrag(r.pane, r0, r1, {8, 8});
    Tool(r.s, CMD_ToolsOval);
    const POINT o0 = At(v, 0.6, 0.1), o1 = At(v, 0.9, 0.3);
    PostDrag(r.pane, o0, o1, {8, 8});

    ASSERT_TRUE(PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=FREEHAND\r\n"));
    Tool(r.s, CMD_ToolsDraw);
    // The played line may have left the frame inactive: a first click
    // would then only activate it.
    ASSERT_TRUE(ui::Foreground(r.pane)) << what;
    const POINT f[] = {At(v, 0.1, 0.7), At(v, 0.3, 0.9), At(v, 0.4, 0.6)};
    for (POINT p : f) ASSERT_TRUE(ui::Click(r.pane, p.x, p.y));
    ASSERT_TRUE(ui::Click(r.pane, f[0].x + 2, f[0].y - 2)) << "closes within ObjectMinFindRadius";

    ASSERT_TRUE(PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=BEZIER\r\n"));
    Tool(r.s, CMD_ToolsRect);
    Tool(r.s, CMD_ToolsDraw);
    ASSERT_TRUE(ui::Foreground(r.pane)) << what;
    const POINT b[] = {At(v, 0.6, 0.6), At(v, 0.9, 0.7), At(v, 0.7, 0.9)};
    for (POINT p : b) ASSERT_TRUE(ui::Drag(r.pane, p, {p.x + 12, p.y + 6}, 3));
    ASSERT_TRUE(ui::Click(r.pane, b[0].x + 1, b[0].y + 1)) << "a press on the first node closes";
    ui::Settle(r.pane);

    const std::vector<Shape> got = SaveAndClear(r.s, "view" + std::to_string(n++));
    ASSERT_EQ(got.size(), 4u) << what;
    ExpectBox(got[0], 0, ToDoc(v, r0), ToDoc(v, r1), tolerance, what + " rectangle");
    ExpectBox(got[1], 1, ToDoc(v, o0), ToDoc(v, o1), tolerance, what + " oval");
    ExpectNodes(got[2], {ToDoc(v, f[0]), ToDoc(v, f[1]), ToDoc(v, f[2])}, tolerance, what + " freehand");
    ExpectNodes(got[3], {ToDoc(v, b[0]), ToDoc(v, b[1]), ToDoc(v, b[2])}, tolerance, what + " Bezier");
  }
  program::ExitDiscarding(r.s);
}

// The gestures that shape a path while it is drawn, and the outline shown.
TEST(LassoDraw, GesturesAndTheOutlineOnThePane) {
  const std::string dir = MakeFolder("lassodraw_gestures");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  const View v = Look(r.pane);
  ASSERT_GT(v.image.right - v.image.left, 100);
  const POINT a = At(v, 0.2, 0.2), b = At(v, 0.6, 0.25), c = At(v, 0.5, 0.7);
  const Doc da = ToDoc(v, a), db = ToDoc(v, b), dc = ToDoc(v, c);

  // Ctrl makes the rectangle a square on the longer side. The gestures are
  // posted, so that the characters come after the clicks before them.
  Tool(r.s, CMD_ToolsRect);
  PostDrag(r.pane, a, {a.x + 60, a.y + 30}, {10, 5}, MK_CONTROL);
  std::vector<Shape> got = SaveAndClear(r.s, "square");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].frame[5], 60 * kUnit, kUnit);
  EXPECT_NEAR(got[0].frame[6], 60 * kUnit, kUnit) << "Ctrl squares the box";

  ASSERT_TRUE(PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=FREEHAND\r\n"));
  Tool(r.s, CMD_ToolsDraw);
  auto clicks = [&](std::initializer_list<POINT> points) { PostClicks(r.pane, points); };
  struct Row {
    const char *what;
    const char *rightButton;  // the RbutnDelLastSeg= setting
    std::function<void()> gesture;
    std::vector<Doc> nodes;  // empty: no lasso
  };
  const std::vector<Row> rows = {
      {"Space with one node", "YES", [&] { clicks({a}), Char(r.pane, ' '); }, {}},
      {"Backspace",
       "YES",
       [&] {
         clicks({a, b, c}), Char(r.pane, '\b'), Char(r.pane, ' ');
       },
       {da, db}},
      {"Esc, setting on, finishes",
       "YES",
       [&] {
         clicks({a, b, c}), Char(r.pane, 27);
       },
       {da, db, dc}},
      {"Esc, setting off, removes",
       "NO",
       [&] {
         clicks({a, b, c}), Char(r.pane, 27), Char(r.pane, ' ');
       },
       {da, db}},
      {"right, setting on, removes",
       "YES",
       [&] {
         clicks({a, b, c}), RightButton(r.pane, c, false), Char(r.pane, ' ');
       },
       {da, db}},
      {"Ctrl+right, setting on, finishes",
       "YES",
       [&] {
         clicks({a, b, c}), RightButton(r.pane, c, true);
       },
       {da, db, dc}},
      {"right, setting off, finishes",
       "NO",
       [&] {
         clicks({a, b, c}), RightButton(r.pane, c, false);
       },
       {da, db, dc}},
      {"Ctrl+right, setting off, removes",
       "NO",
       [&] {
         clicks({a, b, c}), RightButton(r.pane, c, true), Char(r.pane, ' ');
       },
       {da, db}},
      {"a move within ObjectMinNodeDistance",
       "YES",
       [&] {
         PostDrag(r.pane, a, {a.x + 8, a.y}, {2, 0}), clicks({b, c}), Char(r.pane, ' ');
       },
       {da, db, dc}},
  };
  int n = 0;
  for (const Row &row : rows) {
    ASSERT_TRUE(PlayMacro(r.s, std::string("PREFERENCES:PERSONALITY RbutnDelLastSeg=") + row.rightButton + "\r\n"));
    row.gesture();
    got = SaveAndClear(r.s, "gesture" + std::to_string(n++));
    if (row.nodes.empty()) {
      EXPECT_TRUE(got.empty()) << row.what;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << row.what;
    ExpectNodes(got[0], row.nodes, kUnit, row.what);
  }

  // A freehand drag by 4 pixels a move: a node each time the cursor is more
  // than ObjectMinNodeDistance (10) from the last.
  PostDrag(r.pane, a, {a.x + 48, a.y}, {4, 0});
  Char(r.pane, ' ');
  got = SaveAndClear(r.s, "drag");
  ASSERT_EQ(got.size(), 1u);
  std::vector<Doc> samples;
  for (int dx : {0, 12, 24, 36, 48}) samples.push_back(ToDoc(v, {a.x + dx, a.y}));
  ExpectNodes(got[0], samples, 0, "freehand drag");

  // Bezier: a press dragged within ObjectMinFindRadius (5) of its node folds
  // the handle back onto the node; one dragged further pulls it out.
  {
    ASSERT_TRUE(PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=BEZIER\r\n"));
    Tool(r.s, CMD_ToolsRect);
    Tool(r.s, CMD_ToolsDraw);
    PostDrag(r.pane, a, {a.x + 3, a.y + 2}, {1, 1});
    PostDrag(r.pane, b, {b.x + 12, b.y + 6}, {3, 3});
    PostDrag(r.pane, c, {c.x + 12, c.y + 6}, {3, 3});
    Char(r.pane, ' ');
    const std::string saved = ui::JoinPath(r.s.dir, "handles.zao");
    ASSERT_TRUE(PlayMacro(r.s, "LASSO:SAVE FILENAME=\"" + saved + "\"\r\nLASSO:NEW\r\n"));
    const auto objects = PathPoints(saved);
    ASSERT_EQ(objects.size(), 1u);
    const std::vector<std::vector<long>> &points = objects[0];
    ASSERT_EQ(points.size(), 3u);
    ASSERT_EQ(points[0].size(), 7u);
    EXPECT_TRUE(points[0][2] == points[0][0] && points[0][3] == points[0][1] && points[0][4] == points[0][0] &&
                points[0][5] == points[0][1])
        << "a handle within the find radius folds onto its node";
    EXPECT_NEAR(points[1][4] - points[1][0], 12 * kUnit, kUnit) << "a handle pulled out";
    EXPECT_NEAR(points[1][2] - points[1][0], -12 * kUnit, kUnit) << "and mirrored";
    ASSERT_TRUE(PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=FREEHAND\r\n"));
  }

  // On the pane: the rectangle's outline is XOR-drawn along its edges and
  // nowhere else; LASSO:NEW gives back the picture as it was, LASSO:LAST the
  // outline; a scroll carries it along.
  Tool(r.s, CMD_ToolsRect);
  const ui::Picture before = ui::PaintedCapture(r.pane);
  const POINT p0 = At(v, 0.25, 0.3), p1 = At(v, 0.7, 0.6);
  ASSERT_TRUE(ui::Drag(r.pane, p0, p1));
  const ui::Picture drawn = ui::PaintedCapture(r.pane);
  ASSERT_EQ(drawn.bgr.size(), before.bgr.size());
  int off = 0, on = 0;
  for (int y = 0; y < drawn.height; y++)
    for (int x = 0; x < drawn.width; x++) {
      if (drawn.At(x, y) == before.At(x, y)) continue;
      const bool edge = ((std::abs(x - p0.x) <= 1 || std::abs(x - p1.x) <= 1) && y >= p0.y - 1 && y <= p1.y + 1) ||
                        ((std::abs(y - p0.y) <= 1 || std::abs(y - p1.y) <= 1) && x >= p0.x - 1 && x <= p1.x + 1);
      (edge ? on : off)++;
    }
  EXPECT_GT(on, 2 * ((p1.x - p0.x) + (p1.y - p0.y)) * 9 / 10) << "the outline runs round the rectangle";
  EXPECT_EQ(off, 0) << "nothing changes off the outline";

  // Each repaints the pane once the queue is done.
  ASSERT_TRUE(PlayMacro(r.s, "LASSO:NEW\r\n"));
  EXPECT_EQ(Changed(ui::PaintedCapture(r.pane), before), "") << "LassoNew leaves the picture as it was";
  ASSERT_TRUE(PlayMacro(r.s, "LASSO:LAST\r\n"));
  EXPECT_EQ(Changed(ui::PaintedCapture(r.pane), drawn), "") << "LassoLast brings the outline back";

  // Zoomed in and scrolled by the bar, scrolled back by the Home key, and
  // zoomed out, what the outline changes is the rectangle's edge pixels at
  // the new mapping, read from the pane without it.
  int c0, r0, c1, r1;
  ASSERT_TRUE(Read(v.shot, p0.x, p0.y, &c0, &r0) && Read(v.shot, p1.x, p1.y, &c1, &r1));
  struct Step {
    const char *what;
    std::function<bool()> view;
    int reach;  // picture pixels a window pixel may stand off its edge
  };
  const Step steps[] = {{"2:1, the bars a line on",
                         [&] {
                           if (!ZoomTo(r, "2:1", CMD_ViewZoomIn)) return false;
                           PostMessageA(r.pane, WM_HSCROLL, SB_LINEDOWN, 0);
                           PostMessageA(r.pane, WM_VSCROLL, SB_LINEDOWN, 0);
                           return true;
                         },
                         1},
                        {"2:1, back to the corner by the Home key", [&] { return ui::PostKey(r.pane, VK_HOME); }, 1},
                        {"1:2", [&] { return ZoomTo(r, "1:2", CMD_ViewZoomOut); }, 2}};
  for (const Step &step : steps) {
    ASSERT_TRUE(step.view()) << step.what;
    const ui::Picture outlined = ui::PaintedCapture(r.pane);
    ASSERT_TRUE(PlayMacro(r.s, "LASSO:NEW\r\n"));
    const ui::Picture plain = ui::PaintedCapture(r.pane);
    ASSERT_EQ(outlined.bgr.size(), plain.bgr.size());
    const int k = step.reach;
    on = off = 0;
    for (int y = 0; y < plain.height; y++)
      for (int x = 0; x < plain.width; x++) {
        int column, row;
        if (outlined.At(x, y) == plain.At(x, y) || !Read(plain, x, y, &column, &row)) continue;
        const bool edge =
            ((std::abs(column - c0) <= k || std::abs(column - c1) <= k) && row >= r0 - k && row <= r1 + k) ||
            ((std::abs(row - r0) <= k || std::abs(row - r1) <= k) && column >= c0 - k && column <= c1 + k);
        (edge ? on : off)++;
      }
    EXPECT_GT(on, 100) << step.what << ": the outline shows";
    EXPECT_EQ(off, 0) << step.what << ": every changed pixel lies on the rectangle's edge at the new mapping";
    ASSERT_TRUE(PlayMacro(r.s, "LASSO:LAST\r\n"));
  }
  ASSERT_TRUE(PlayMacro(r.s, "LASSO:NEW\r\n"));

  // The rubber line runs from the last node to the pointer while the path
  // is pending, on the test's own line between them; it goes once the
  // pointer leaves the pane, and the path drawn so far stays.
  {
    // The outline LASSO:NEW took away is gone from the pane before the
    // view is read: it crosses the points the view's pixels place.
    const View z = Look(r.pane);
    ASSERT_GT(z.image.right - z.image.left, 40);
    Tool(r.s, CMD_ToolsDraw);
    ASSERT_TRUE(ui::Foreground(r.pane));
    const ui::Picture bare = ui::SettledCapture(r.pane);
    const POINT q0 = At(z, 0.2, 0.2), q1 = At(z, 0.7, 0.3), q2 = At(z, 0.4, 0.8);
    ASSERT_TRUE(ui::Click(r.pane, q0.x, q0.y));
    ASSERT_TRUE(ui::Click(r.pane, q1.x, q1.y));
    ASSERT_TRUE(ui::Hover(r.pane, q2.x, q2.y));
    // Distance of a point from a segment, in window pixels.
    auto away = [](POINT p, POINT a, POINT b) {
      const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
      double t = len ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
      t = std::max(0.0, std::min(1.0, t));
      return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
    };
    // Changed pixels near the middle half of the rubber line, and those
    // off both segments.
    auto count = [&](const ui::Picture &shot, int *rubber, int *stray, int *path) {
      *rubber = *stray = *path = 0;
      for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++) {
          if (shot.At(x, y) == bare.At(x, y)) continue;
          const POINT p = {x, y};
          const bool onPath = away(p, q0, q1) <= 1.5, onRubber = away(p, q1, q2) <= 1.5;
          const POINT m0 = {(3 * q1.x + q2.x) / 4, (3 * q1.y + q2.y) / 4},
                      m1 = {(q1.x + 3 * q2.x) / 4, (q1.y + 3 * q2.y) / 4};
          *rubber += away(p, m0, m1) <= 1.5;
          *path += onPath && !onRubber;
          *stray += !onPath && !onRubber;
        }
    };
    int rubber = 0, stray = 0, path = 0;
    EXPECT_TRUE(ui::WaitUntil([&] {
      count(ui::Capture(r.pane, true), &rubber, &stray, &path);
      return rubber > 20;
    })) << "the rubber line shows: "
        << rubber;
    EXPECT_EQ(stray, 0) << "XOR pixels lie on the path and the rubber line";
    EXPECT_GT(path, 20) << "the path so far shows";
    ASSERT_TRUE(ui::Hover(r.pane, -30, -30));
    EXPECT_TRUE(ui::WaitUntil([&] {
      count(ui::Capture(r.pane, true), &rubber, &stray, &path);
      return rubber == 0;
    })) << "the rubber line goes when the pointer leaves the pane: "
        << rubber;
    EXPECT_EQ(stray, 0);
    EXPECT_GT(path, 20) << "the path stays";
    Char(r.pane, ' ');
    got = SaveAndClear(r.s, "rubber");
    ASSERT_EQ(got.size(), 1u);
    ExpectNodes(got[0], {ToDoc(z, q0), ToDoc(z, q1)}, 2 * kUnit, "the pending path, finished");
  }

  // A Bezier press held on the first node shows the segment that closes the
  // path, from the last node round to the first; its release closes it.
  {
    const View z = Look(r.pane);
    ASSERT_TRUE(PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=BEZIER\r\n"));
    Tool(r.s, CMD_ToolsRect);
    Tool(r.s, CMD_ToolsDraw);
    const ui::Picture bare = ui::SettledCapture(r.pane);
    const POINT q0 = At(z, 0.2, 0.2), q1 = At(z, 0.7, 0.3), q2 = At(z, 0.4, 0.8), on = {q0.x + 1, q0.y + 1};
    PostClicks(r.pane, {q0, q1, q2});
    Post(r.pane, WM_LBUTTONDOWN, on, MK_LBUTTON);
    ui::Settle(r.pane);
    const ui::Picture held = ui::SettledCapture(r.pane);
    Post(r.pane, WM_LBUTTONUP, on);
    ui::Settle(r.pane);
    auto away = [](POINT p, POINT a, POINT b) {
      const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
      double t = len ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
      t = std::max(0.0, std::min(1.0, t));
      return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
    };
    // Changed pixels on the middle half of the closing segment, off the
    // path's own two segments.
    const POINT m0 = {(3 * q2.x + q0.x) / 4, (3 * q2.y + q0.y) / 4},
                m1 = {(q2.x + 3 * q0.x) / 4, (q2.y + 3 * q0.y) / 4};
    int closing = 0;
    for (int y = 0; y < held.height; y++)
      for (int x = 0; x < held.width; x++) {
        const POINT p = {x, y};
        if (held.At(x, y) != bare.At(x, y) && away(p, m0, m1) <= 1.5 && away(p, q0, q1) > 3 && away(p, q1, q2) > 3)
          closing++;
      }
    EXPECT_GT(closing, 20) << "the closing segment shows while the press is held";
    got = SaveAndClear(r.s, "closing");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].nodes.size(), 3u) << "the release closed the path";
    ASSERT_TRUE(PlayMacro(r.s, "PREFERENCES:OBJECTS DRAW=FREEHAND\r\n"));
  }
  program::ExitDiscarding(r.s);
}

// Apply Tool from the menu inside a drawn lasso does what it does inside the
// same lasso read from its saved file; in draw mode the rectangle tool's object takes
// the colours, edge and shadow settings, sizes in document units: a first
// start's, then what a queue sets with nothing selected.
TEST(LassoDraw, ApplyInsideADrawnLassoAndDrawModeObjectsTakeTheSettings) {
  const std::string dir = MakeFolder("lassodraw_apply");
  ASSERT_FALSE(dir.empty());
  const std::string drawn = ui::JoinPath(dir, "drawn.zao"), applied = ui::JoinPath(dir, "applied.tga"),
                    loaded = ui::JoinPath(dir, "loaded.tga"), before = ui::JoinPath(dir, "before.tga"),
                    objects = ui::JoinPath(dir, "objects.zao"), queued = ui::JoinPath(dir, "queued.zao");
  {
    Started r = Start(dir);
    ASSERT_TRUE(r.pane);
    const View v = Look(r.pane);
    ASSERT_TRUE(ui::Foreground(r.pane));
    Tool(r.s, CMD_ToolsOval);
    ASSERT_TRUE(ui::Drag(r.pane, At(v, 0.2, 0.2), At(v, 0.7, 0.8)));
    ASSERT_TRUE(
        PlayMacro(r.s, "FILE:SAVE-AS FILENAME=\"" + before + "\"\r\nLASSO:SAVE FILENAME=\"" + drawn + "\"\r\n"));
    // Apply Tool as the Edit menu sends it.
    ui::PostCommand(r.s.frame, CMD_EditApplyTool);
    ui::Settle(r.s.frame);
    ASSERT_TRUE(program::WaitPictureFree(r.s));
    ASSERT_TRUE(PlayMacro(r.s, "FILE:SAVE-AS FILENAME=\"" + applied + "\"\r\n"));

    ASSERT_TRUE(PlayMacro(r.s, "FILE:DRAW\r\n"));
    ASSERT_TRUE(ui::Foreground(r.pane));
    Tool(r.s, CMD_ToolsRect);
    ASSERT_TRUE(ui::Drag(r.pane, At(v, 0.3, 0.3), At(v, 0.5, 0.6)));
    ASSERT_TRUE(PlayMacro(r.s, "FILE:SAVE-OBJSAS FILENAME=\"" + objects + "\"\r\n"));
    // Undo takes the new (selected) object back; the queue's settings, kept
    // by [UPDATE], then go to the next ones alone: a rectangle without fill,
    // then, the fill colour chosen with nothing selected, a freehand path
    // closed on its first node and one finished open with Space.
    ASSERT_TRUE(PlayMacro(r.s,
                          "EDIT:UNDO\r\nAPPLY:NONE\r\nAPPLY:SOFTNESS SOFT=3\r\nAPPLY:TRANSPARENCY TRANS=200\r\n"
                          "APPLY:SHADOW CAST=BACK SOFT=4 ANGLE=45.7\r\nAPPLY:EDGES SOFT=5\r\n[UPDATE]\r\n"));
    ASSERT_TRUE(ui::Foreground(r.pane));
    ASSERT_TRUE(ui::Drag(r.pane, At(v, 0.3, 0.3), At(v, 0.5, 0.6)));
    ASSERT_TRUE(PlayMacro(r.s,
                          "EDIT:DESELECT-ALL\r\nCOLOR:PRIMARY RGB=10,20,30\r\nAPPLY:COLOR\r\n"
                          "PREFERENCES:OBJECTS DRAW=FREEHAND\r\n[UPDATE]\r\n"));
    Tool(r.s, CMD_ToolsDraw);
    ASSERT_TRUE(ui::Foreground(r.pane));
    const POINT f[] = {At(v, 0.6, 0.2), At(v, 0.8, 0.3), At(v, 0.7, 0.5)};
    // Posted, so that Space and the tool changes come after the clicks
    // before them. A click within ObjectMinFindRadius of the first closes.
    PostClicks(r.pane, {f[0], f[1], f[2], {f[0].x + 2, f[0].y + 2}});
    PostClicks(r.pane, {{f[0].x, f[0].y + 60}, {f[1].x, f[1].y + 60}, {f[2].x, f[2].y + 60}});
    Char(r.pane, ' ');
    // Another tool chosen ends a pending path: three nodes make an open
    // path ending where the user stopped, a single node is dropped.
    const POINT g[] = {At(v, 0.05, 0.7), At(v, 0.25, 0.75), At(v, 0.15, 0.9)};
    PostClicks(r.pane, {g[0], g[1], g[2]});
    Tool(r.s, CMD_ToolsRect);
    Tool(r.s, CMD_ToolsDraw);
    PostClicks(r.pane, {{g[1].x, g[0].y}});
    Tool(r.s, CMD_ToolsRect);
    // A queue line ends one the same way.
    Tool(r.s, CMD_ToolsDraw);
    PostClicks(r.pane, {At(v, 0.4, 0.7), At(v, 0.55, 0.75), At(v, 0.45, 0.9)});
    ui::Settle(r.pane);
    ASSERT_TRUE(PlayMacro(r.s, "FILE:SAVE-OBJSAS FILENAME=\"" + queued + "\"\r\n"));
    program::ExitDiscarding(r.s);
  }
  const std::string que = ui::JoinPath(dir, "load.QUE");
  // The primary colour the first program's queue chose stays in the
  // settings: the reference applies the black the drawn lasso's did.
  WriteAll(que, "COLOR:PRIMARY RGB=0,0,0\r\nFILE:OPEN FILENAME=\"" + ui::JoinPath(dir, "pic.tif") +
                    "\"\r\nTOOLS:OVAL\r\nLASSO:LOAD FILENAME=\"" + drawn +
                    "\"\r\nEDIT:APPLY-TOOL\r\nFILE:SAVE-AS FILENAME=\"" + loaded + "\"\r\nFILE:CLOSE\r\nFILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "\"" + que + "\"", dir);
  ASSERT_TRUE(app && app.WaitExit(6 * ui::kWait));
  const libfiles::Rgb a = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", applied)),
                      b = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", loaded)),
                      unapplied = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", before));
  ASSERT_EQ(a.rgb.size(), (size_t)W * H * 3);
  EXPECT_TRUE(a.rgb == b.rgb) << "the drawn lasso applies as its file does";
  EXPECT_NE(a.rgb, unapplied.rgb) << "something was applied";

  auto attrs = [](const std::string &path) {
    const std::string text = path + ".txt";
    if (!hostcmd::Run("python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) +
                          "' attrs '" + hostcmd::HostPath(path) + "'",
                      text))
      return std::string("(unreadable)");
    return ReadAll(text);
  };
  // A first start's settings: the primary colour filled, an oval edge of
  // 2 x 2 pixels (x 64 units) in the secondary colour; no shadow cast, its
  // offset (10 pixels) and softness (2) in units, its angle in tenths.
  EXPECT_EQ(attrs(objects),
            "type=0 fill=1 colour=0,0,0 trans=255 edge=255,2,128,128,0 edgecolour=255,255,255 "
            "edgesoft=0 soft=0 shadow=0,1,640,1350,128,255 shadowcolour=0,0,0\n");
  // The queue's: no fill, transparency 200, softness 3, edge softness 5
  // and a shadow cast behind of softness 4, in units, at 45.7 degrees kept
  // whole (tenths); then the fill colour. Closed on its first node the path
  // is type 2, finished with Space or by the tool change type 3 (open).
  const std::string rest =
      " trans=200 edge=255,2,128,128,0 edgecolour=255,255,255 "
      "edgesoft=320 soft=192 shadow=1,1,640,450,256,255 shadowcolour=0,0,0\n";
  EXPECT_EQ(attrs(queued), "type=0 fill=0 colour=128,128,128" + rest + "type=2 fill=1 colour=10,20,30" + rest +
                               "type=3 fill=1 colour=10,20,30" + rest + "type=3 fill=1 colour=10,20,30" + rest +
                               "type=3 fill=1 colour=10,20,30" + rest);
  const std::vector<Shape> paths = Shapes(queued);
  ASSERT_EQ(paths.size(), 5u);
  EXPECT_EQ(paths[1].nodes.size(), 3u) << "the closing click adds no node";
  EXPECT_EQ(paths[2].nodes.size(), 3u);
  EXPECT_EQ(paths[3].nodes.size(), 3u) << "left open by the tool change";
  EXPECT_EQ(paths[4].nodes.size(), 3u) << "left open by the queue line";
}

namespace {

// A bitmap fill with its own transparency: FW x FH pixels spelling their
// column and row, clear in a band on the left and in a round hole; written
// as a 32-bit Targa file (bottom row first). Its pixels come back top row
// first, red, green, blue and alpha.
const int FW = 37, FH = 23;

bool FillOpaque(int x, int y) { return x >= 5 && (x - 22) * (x - 22) + (y - 11) * (y - 11) > 25; }

// Clear masking keys the canvas colour, here the fill's pixel (10, 4) (no
// pixel of the fill is black, the key the masking once took).
const char kKeyCanvas[] = "COLOR:CANVAS RGB=70,44,150\r\n";
bool FillIsKey(int x, int y) { return x * 7 == 70 && y * 11 == 44 && 200 - x * 3 - y * 5 == 150; }

std::vector<unsigned char> WriteFill(const std::string &path) {
  std::vector<unsigned char> rgba((size_t)FW * FH * 4);
  for (int y = 0; y < FH; y++)
    for (int x = 0; x < FW; x++) {
      unsigned char *px = &rgba[((size_t)y * FW + x) * 4];
      px[0] = (unsigned char)(x * 7), px[1] = (unsigned char)(y * 11), px[2] = (unsigned char)(200 - x * 3 - y * 5);
      px[3] = FillOpaque(x, y) ? 255 : 0;
    }
  std::string tga(18, '\0');
  tga[2] = 2, tga[12] = (char)FW, tga[14] = (char)FH, tga[16] = 32, tga[17] = 8;
  for (int y = FH - 1; y >= 0; y--)
    for (int x = 0; x < FW; x++) {
      const unsigned char *px = &rgba[((size_t)y * FW + x) * 4];
      tga += (char)px[2], tga += (char)px[1], tga += (char)px[0], tga += (char)px[3];
    }
  WriteAll(path, tga);
  return rgba;
}

// The box a saved rectangle or oval covers, in document units.
struct DocBox {
  long left, bottom, right, top;
};
DocBox BoxOf(const Shape &s) {
  const long w = s.frame[5], h = s.frame[6], cx = s.frame[8], cy = s.frame[9];
  return {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
}

}  // namespace

// In draw mode with a bitmap fill chosen (APPLY:BITMAP, nothing selected),
// the rectangle and oval tools give, one to one, the picture's own size from
// the press the way the drag went, at any zoom; otherwise the picture's
// width to height on the longer side of the drag; Shift drags freely and
// Ctrl makes a square. Rendered, one-to-one boxes show the picture pixel
// for pixel, kept sharp though a softness is set; a picture with its own
// transparency casts the shadow of its opaque parts (hard, whatever the
// shadow's softness), one without casts its box, each moved by (trunc(d sin
// a), trunc(d cos a)) with y up.
TEST(LassoDraw, BitmapFillDragsTakeThePicturesSizeOrProportionAndCastItsShape) {
  const std::string dir = MakeFolder("lassodraw_bitmapfill");
  ASSERT_FALSE(dir.empty());
  const std::string fillPath = ui::JoinPath(dir, "fill.tga");
  const std::vector<unsigned char> fill = WriteFill(fillPath);
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  auto choose = [&](const char *mask, bool oneToOne) {
    return "EDIT:DESELECT-ALL\r\nAPPLY:BITMAP FILENAME=\"" + fillPath + "\" MASK=" + mask +
           " 1TO1=" + (oneToOne ? "YES" : "NO") + "\r\n";
  };
  ASSERT_TRUE(PlayMacro(r.s, "FILE:DRAW\r\nAPPLY:EDGES STYLE=NONE\r\n[UPDATE]\r\n"));

  enum Want { OWN, PROPORTION, FREE, SQUARE };
  struct Case {
    const char *what;
    int tool, zoom;
    bool oneToOne;
    WPARAM keys;  // posted with the drag; a real drag without
    POINT move;
    Want want;
  };
  const Case cases[] = {
      {"own size, down and right", CMD_ToolsRect, CMD_View1to1, true, 0, {30, 20}, OWN},
      {"own size, up and left", CMD_ToolsRect, CMD_View1to1, true, 0, {-30, -12}, OWN},
      {"own size, oval", CMD_ToolsOval, CMD_View1to1, true, 0, {-8, 25}, OWN},
      {"own size at 2:1", CMD_ToolsRect, CMD_ViewZoomIn, true, 0, {30, 20}, OWN},
      {"proportion, wider drag", CMD_ToolsRect, CMD_View1to1, false, 0, {90, 20}, PROPORTION},
      {"proportion, taller drag", CMD_ToolsOval, CMD_View1to1, false, 0, {-20, -70}, PROPORTION},
      {"Shift drags freely", CMD_ToolsRect, CMD_View1to1, false, MK_SHIFT, {90, 20}, FREE},
      {"Ctrl squares", CMD_ToolsRect, CMD_View1to1, false, MK_CONTROL, {90, 20}, SQUARE},
  };
  int n = 0;
  for (const Case &c : cases) {
    ASSERT_TRUE(ZoomTo(r, c.zoom == CMD_View1to1 ? "1:1" : "2:1", c.zoom)) << c.what;
    ASSERT_TRUE(PlayMacro(r.s, choose("ALPHA", c.oneToOne) + "[UPDATE]\r\n")) << c.what;
    const View v = Look(r.pane);
    ASSERT_GT(v.image.right - v.image.left, 200) << c.what;
    Tool(r.s, c.tool);
    ASSERT_TRUE(ui::Foreground(r.pane)) << c.what;
    const POINT from = At(v, 0.4, 0.4), to = {from.x + c.move.x, from.y + c.move.y};
    if (c.keys)
      PostDrag(r.pane, from, to, {10, 10}, c.keys);
    else
      ASSERT_TRUE(ui::Drag(r.pane, from, to)) << c.what;
    const std::string path = ui::JoinPath(dir, "drag" + std::to_string(n++) + ".zao");
    ASSERT_TRUE(PlayMacro(r.s, "FILE:SAVE-OBJSAS FILENAME=\"" + path + "\"\r\nEDIT:SELECT-ALL\r\nEDIT:CLEAR\r\n"));
    const std::vector<Shape> got = Shapes(path);
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].type, c.tool == CMD_ToolsOval ? 1 : 0) << c.what;
    const Doc a = ToDoc(v, from), b = ToDoc(v, to);
    const long w = got[0].frame[5], h = got[0].frame[6], dx = std::labs(b.x - a.x), dy = std::labs(b.y - a.y);
    const DocBox box = BoxOf(got[0]);
    const std::string sizes = std::string(c.what) + ": " + std::to_string(w) + "x" + std::to_string(h);
    switch (c.want) {
      case OWN:
        // The picture's pixels in document units, whatever the view's zoom,
        // with the press on the corner it was dragged away from.
        EXPECT_EQ(w, FW * kUnit) << sizes;
        EXPECT_EQ(h, FH * kUnit) << sizes;
        EXPECT_NEAR(c.move.x < 0 ? box.right : box.left, a.x, kUnit) << sizes;
        EXPECT_NEAR(c.move.y < 0 ? box.bottom : box.top, a.y, kUnit) << sizes;
        break;
      case PROPORTION:
        if (dx >= dy) {
          EXPECT_NEAR(w, dx, kUnit) << sizes;
          EXPECT_EQ(h, w * FH / FW) << sizes;
        } else {
          EXPECT_NEAR(h, dy, kUnit) << sizes;
          EXPECT_EQ(w, h * FW / FH) << sizes;
        }
        EXPECT_NEAR(c.move.x < 0 ? box.right : box.left, a.x, kUnit) << sizes;
        EXPECT_NEAR(c.move.y < 0 ? box.bottom : box.top, a.y, kUnit) << sizes;
        break;
      case FREE:
        EXPECT_NEAR(w, dx, kUnit) << sizes;
        EXPECT_NEAR(h, dy, kUnit) << sizes;
        break;
      case SQUARE:
        EXPECT_EQ(w, h) << sizes;
        EXPECT_NEAR(w, std::max(dx, dy), kUnit) << sizes;
        break;
    }
  }

  // Lassos take no bitmap fill: in paint mode, with the fill state still
  // bitmap and one to one, a rectangle lasso is the box dragged.
  {
    ASSERT_TRUE(PlayMacro(r.s, choose("ALPHA", true) + "[UPDATE]\r\nFILE:PAINT\r\n"));
    ASSERT_TRUE(ZoomTo(r, "1:1", CMD_View1to1));
    const View v = Look(r.pane);
    Tool(r.s, CMD_ToolsRect);
    ASSERT_TRUE(ui::Foreground(r.pane));
    const POINT from = At(v, 0.4, 0.4), to = {from.x + 90, from.y + 20};
    ASSERT_TRUE(ui::Drag(r.pane, from, to));
    const std::vector<Shape> lasso = SaveAndClear(r.s, "lasso");
    ASSERT_EQ(lasso.size(), 1u);
    ExpectBox(lasso[0], 0, ToDoc(v, from), ToDoc(v, to), kUnit, "a lasso in the bitmap fill state");
    ASSERT_TRUE(PlayMacro(r.s, "FILE:DRAW\r\n"));
  }

  // Five one-to-one boxes at 1:1, rendered: the first two pictures with
  // their transparency, softness 4 set, shadows cast behind right by 6 (soft
  // 3) and down by 5; the third without it, its shadow right by 4; the
  // fourth Clear masked, the canvas colour's pixel gone from it and from its
  // shadow (cast down by 20, clear of the picture); the fifth drawn without it too, then, selected, given it by
  // APPLY:BITMAP without a file name, which takes the box's own picture. (A right angle's sine falls just short of 1:
  // the move is a unit short, under a sixteenth of a pixel, rounded away in quarter pixels.)
  ASSERT_TRUE(ZoomTo(r, "1:1", CMD_View1to1));
  const View v = Look(r.pane);
  Tool(r.s, CMD_ToolsRect);
  struct Placed {
    const char *mask, *rendered;
    int soft;
    const char *shadow;
    POINT press, move;
    int sdx, sdy;  // the shadow's move, top-down pixels
    unsigned char colour[3];
  };
  const Placed placed[] = {
      {"ALPHA", "ALPHA", 4, "OFFSET=6 ANGLE=90 SOFT=3 COLOR=0,0,255", At(v, 0.1, 0.1), {30, 20}, 6, 0, {0, 0, 255}},
      {"ALPHA", "ALPHA", 4, "OFFSET=5 ANGLE=180 SOFT=0 COLOR=255,0,0", At(v, 0.9, 0.9), {-30, -20}, 0, 5, {255, 0, 0}},
      {"NONE", "NONE", 0, "OFFSET=4 ANGLE=90 SOFT=0 COLOR=0,255,0", At(v, 0.2, 0.6), {10, 10}, 4, 0, {0, 255, 0}},
      {"CLEAR",
       "CLEAR",
       0,
       "OFFSET=20 ANGLE=180 SOFT=0 COLOR=0,255,255",
       At(v, 0.75, 0.15),
       {10, 10},
       0,
       20,
       {0, 255, 255}},
      {"NONE",
       "ALPHA",
       0,
       "OFFSET=3 ANGLE=180 SOFT=2 COLOR=255,255,0",
       At(v, 0.55, 0.35),
       {10, 10},
       0,
       3,
       {255, 255, 0}},
  };
  for (const Placed &p : placed) {
    ASSERT_TRUE(PlayMacro(r.s, choose(p.mask, true) + "APPLY:SOFTNESS SOFT=" + std::to_string(p.soft) +
                                   "\r\nAPPLY:SHADOW CAST=BACK TRANS=255 " + p.shadow + "\r\n[UPDATE]\r\n"));
    ASSERT_TRUE(ui::Foreground(r.pane));
    ASSERT_TRUE(ui::Drag(r.pane, p.press, {p.press.x + p.move.x, p.press.y + p.move.y}));
  }
  ASSERT_TRUE(PlayMacro(r.s, "APPLY:BITMAP MASK=ALPHA\r\n"));
  const std::string objects = ui::JoinPath(dir, "placed.zao"), applied = ui::JoinPath(dir, "placed.tga");
  ASSERT_TRUE(PlayMacro(r.s, "FILE:SAVE-OBJSAS FILENAME=\"" + objects + "\"\r\n" + kKeyCanvas + "EDIT:APPLY-FULL\r\n"));
  ASSERT_TRUE(program::WaitPictureFree(r.s));
  ASSERT_TRUE(PlayMacro(r.s, "FILE:SAVE-AS FILENAME=\"" + applied + "\"\r\n"));
  program::ExitDiscarding(r.s);
  const std::vector<Shape> boxes = Shapes(objects);
  ASSERT_EQ(boxes.size(), std::size(placed));

  // The reference, top row first: the spelled picture, every shadow, then
  // every picture where it is opaque (all of it without its transparency).
  std::vector<unsigned char> want((size_t)W * H * 3);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) Spell(x, y, &want[((size_t)y * W + x) * 3]);
  struct Spot {
    int left, top;
  };
  std::vector<Spot> spots;
  for (const Shape &s : boxes) {
    const DocBox d = BoxOf(s);
    ASSERT_EQ(d.left % kUnit, 0);
    ASSERT_EQ(d.top % kUnit, 0);
    spots.push_back({(int)(d.left / kUnit), H - (int)(d.top / kUnit)});
  }
  auto paint = [&](const Placed &p, const Spot &at, int mx, int my, const unsigned char *colour) {
    for (int j = 0; j < FH; j++)
      for (int i = 0; i < FW; i++) {
        if (!strcmp(p.rendered, "ALPHA") && !FillOpaque(i, j)) continue;
        if (!strcmp(p.rendered, "CLEAR") && FillIsKey(i, j)) continue;
        const int x = at.left + i + mx, y = at.top + j + my;
        if (x < 0 || y < 0 || x >= W || y >= H) continue;
        const unsigned char *c = colour ? colour : &fill[((size_t)j * FW + i) * 4];
        unsigned char *px = &want[((size_t)y * W + x) * 3];
        px[0] = c[0], px[1] = c[1], px[2] = c[2];
      }
  };
  // A box's colour shadow also covers a quarter pixel past its right and
  // top edges (the rows of quarter pixels include both ends): alpha 255 x
  // 4/16 there, x 1/16 at the corner, laid on as (c a + d (255 - a) + 255) >> 8.
  auto fringe = [&](const Spot &at, int mx, int my, const unsigned char *colour) {
    const int right = at.left + mx + FW, top = at.top + my - 1;
    auto blend = [&](int x, int y, int a) {
      unsigned char *px = &want[((size_t)y * W + x) * 3];
      for (int k = 0; k < 3; k++) px[k] = (unsigned char)((colour[k] * a + px[k] * (255 - a) + 255) >> 8);
    };
    for (int j = 0; j < FH; j++) blend(right, at.top + my + j, 63);
    for (int i = 0; i < FW; i++) blend(at.left + mx + i, top, 63);
    blend(right, top, 15);
  };
  for (size_t i = 0; i < std::size(placed); i++) {
    paint(placed[i], spots[i], placed[i].sdx, placed[i].sdy, placed[i].colour);
    if (!strcmp(placed[i].rendered, "NONE")) fringe(spots[i], placed[i].sdx, placed[i].sdy, placed[i].colour);
  }
  for (size_t i = 0; i < std::size(placed); i++) paint(placed[i], spots[i], 0, 0, nullptr);
  const libfiles::Rgb got = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", applied));
  ASSERT_EQ(got.rgb.size(), want.size());
  int wrong = 0;
  for (size_t i = 0; i < want.size() / 3; i++)
    if (memcmp(&got.rgb[i * 3], &want[i * 3], 3) != 0 && wrong++ < 5)
      ADD_FAILURE() << "at " << i % W << "," << i / W << ": " << (int)(unsigned char)got.rgb[i * 3] << ","
                    << (int)(unsigned char)got.rgb[i * 3 + 1] << "," << (int)(unsigned char)got.rgb[i * 3 + 2];
  EXPECT_EQ(wrong, 0);
}

namespace {

// Frame values as the objects file stores them.
enum { F_SKEW = 2, F_BASEW = 3, F_W = 5, F_H = 6, F_ROT = 7, F_OX = 8, F_OY = 9 };

// The pointer's angle about a point in tenths of a degree, counter-clockwise
// from +x (object y runs up), truncated toward zero.
long Tenths(double dx, double dy) { return (long)(std::atan2(dy, dx) * 572.9578); }

long Wrap(long tenths) { return ((tenths % 3600) + 3600) % 3600; }

}  // namespace

// A lasso picked and put through the lasso clipboard; the pick tool on a
// drawing rectangle, real drags at 1:1 and 1:2: a corner
// (in proportion by the setting, free with Ctrl), a side, the inside; Space's
// rotate mode with a corner turned (whole degrees with Ctrl; straight above
// the hinge) and a side skewed (Ctrl's steps); each frame saved equals the
// arithmetic written here from the frame before; two undos give back the
// files before them byte for byte; flips about the queue's hinges.
TEST(LassoDraw, PickToolDragsTheFrameOfADrawingObject) {
  const std::string dir = MakeFolder("lassodraw_pick");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  const View v = Look(r.pane);
  ASSERT_GT(v.image.right - v.image.left, 100);

  // A lasso clicked with the pick tool goes to the lasso clipboard: copied,
  // pasted where it was and duped by ObjectDupeOffsetX, Y window pixels.
  {
    ASSERT_TRUE(ui::Foreground(r.pane));
    Tool(r.s, CMD_ToolsRect);
    const POINT a = At(v, 0.1, 0.1), b = At(v, 0.2, 0.2);
    PostDrag(r.pane, a, b, {8, 8});
    Tool(r.s, CMD_ToolsPick);
    PostClicks(r.pane, {{b.x, (a.y + b.y) / 2}});
    ui::Settle(r.pane);
    const std::vector<Shape> got = SaveAndClear(r.s, "clip", "LASSO:COPY\r\nLASSO:PASTE\r\nLASSO:DUPE\r\n");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].frame, got[0].frame) << "pasted where it was copied";
    ASSERT_EQ(got[2].frame.size(), 10u);
    EXPECT_EQ(got[2].frame[8], got[0].frame[8] + 10 * kUnit);
    EXPECT_EQ(got[2].frame[9], got[0].frame[9] + 10 * kUnit) << "object y runs up";
  }
  ASSERT_TRUE(PlayMacro(r.s, "FILE:DRAW\r\n"));
  int n = 0;
  auto save = [&](std::string *bytes = nullptr) {
    const std::string path = ui::JoinPath(r.s.dir, "pick" + std::to_string(n++) + ".zao");
    EXPECT_TRUE(PlayMacro(r.s, "FILE:SAVE-OBJSAS FILENAME=\"" + path + "\"\r\n"));
    if (bytes) *bytes = ReadAll(path);
    const std::vector<Shape> got = Shapes(path);
    EXPECT_EQ(got.size(), 1u) << path;
    return got.empty() ? std::vector<long>(10, 0) : got[0].frame;
  };
  // Window point of an object point at 1:1 (the picture's pixel, y down).
  auto window = [&](long x, long y) {
    return POINT{v.image.left + (LONG)(x / kUnit), v.image.top + (LONG)(H - 1 - y / kUnit)};
  };

  ASSERT_TRUE(ui::Foreground(r.pane));
  Tool(r.s, CMD_ToolsRect);
  const POINT a = At(v, 0.3, 0.3), b = At(v, 0.6, 0.55);
  PostDrag(r.pane, a, b, {8, 8});
  Tool(r.s, CMD_ToolsPick);
  const std::vector<long> f0 = save();
  ASSERT_GT(f0[F_W], 0);
  ASSERT_GT(f0[F_H], 0);

  // Corner 2 (right, top) 10 right and 4 up: in proportion the height
  // follows the width's change; the left and bottom sides stay.
  ASSERT_TRUE(ui::Drag(r.pane, {b.x, a.y}, {b.x + 10, a.y - 4}, 4));
  ui::Settle(r.pane);
  const std::vector<long> f1 = save();
  {
    const long dx = 10 * kUnit, dy = dx * f0[F_H] / f0[F_W];
    EXPECT_EQ(f1[F_W], f0[F_W] + dx);
    EXPECT_EQ(f1[F_H], f0[F_H] + dy);
    EXPECT_EQ(f1[F_OX], f0[F_OX] + (dx >> 1));
    EXPECT_EQ(f1[F_OY], f0[F_OY] + (dy >> 1));
  }
  // With Ctrl free: the height follows the pointer.
  const POINT c2 = window(f1[F_OX] + f1[F_W] / 2, f1[F_OY] + f1[F_H] / 2);
  PostDrag(r.pane, c2, {c2.x + 10, c2.y + 4}, {2, 1}, MK_CONTROL);
  const std::vector<long> f2 = save();
  EXPECT_EQ(f2[F_W], f1[F_W] + 10 * kUnit);
  EXPECT_EQ(f2[F_H], f1[F_H] - 4 * kUnit);
  EXPECT_EQ(f2[F_OX], f1[F_OX] + 5 * kUnit);
  EXPECT_EQ(f2[F_OY], f1[F_OY] - 2 * kUnit);
  // The right side's handle: only the width.
  const POINT right = window(f2[F_OX] + f2[F_W] / 2, f2[F_OY]);
  ASSERT_TRUE(ui::Drag(r.pane, right, {right.x + 20, right.y + 9}, 4));
  ui::Settle(r.pane);
  std::string bytes3, bytes4;
  const std::vector<long> f3 = save(&bytes3);
  EXPECT_EQ(f3[F_W], f2[F_W] + 20 * kUnit);
  EXPECT_EQ(f3[F_H], f2[F_H]);
  EXPECT_EQ(f3[F_OX], f2[F_OX] + 10 * kUnit);
  EXPECT_EQ(f3[F_OY], f2[F_OY]);
  // The inside moves it.
  const POINT inside = window(f3[F_OX] - f3[F_W] / 4, f3[F_OY]);
  ASSERT_TRUE(ui::Drag(r.pane, inside, {inside.x - 15, inside.y + 8}, 4));
  ui::Settle(r.pane);
  const std::vector<long> f4 = save(&bytes4);
  EXPECT_EQ(f4[F_OX], f3[F_OX] - 15 * kUnit);
  EXPECT_EQ(f4[F_OY], f3[F_OY] - 8 * kUnit);
  EXPECT_EQ(f4[F_W], f3[F_W]);

  // Undo gives back the file before the move byte for byte; undo again the later one.
  std::string undone, redone;
  ASSERT_TRUE(PlayMacro(r.s, "EDIT:UNDO\r\n"));
  save(&undone);
  ASSERT_TRUE(PlayMacro(r.s, "EDIT:UNDO\r\n"));
  save(&redone);
  EXPECT_TRUE(undone == bytes3) << "the first undo";
  EXPECT_TRUE(redone == bytes4) << "the second undo";

  // Space: rotate mode. Corner 2 turned with Ctrl lands on whole degrees;
  // the hinge is the frame's centre, the start angle corner 2's.
  ASSERT_TRUE(PlayMacro(r.s, "EDIT:SELECT-ALL\r\n"));
  Char(r.pane, ' ');
  const double hx = f4[F_OX], hy = f4[F_OY];
  const long cx = f4[F_OX] + f4[F_W] / 2, cy = f4[F_OY] + f4[F_H] / 2;
  const long start = Tenths(cx - hx, cy - hy);
  struct Turn {
    const char *what;
    POINT to;
    WPARAM keys;
  };
  const POINT hingeWindow = window((long)hx, (long)hy);
  const Turn turns[] = {{"Ctrl, whole degrees", {window(cx, cy).x + 7, window(cx, cy).y + 23}, MK_CONTROL},
                        {"straight above the hinge", {hingeWindow.x, hingeWindow.y - 60}, 0}};
  for (const Turn &t : turns) {
    PostDrag(r.pane, window(cx, cy), t.to, {1, 1}, t.keys);
    const std::vector<long> f = save();
    const Doc to = ToDoc(v, t.to);
    long delta = start - Tenths(to.x - hx, to.y - hy);
    if (t.keys & MK_CONTROL) delta = delta / 10 * 10;
    EXPECT_EQ(f[F_ROT], Wrap(delta)) << t.what;
    if (t.keys & MK_CONTROL) {
      EXPECT_EQ(f[F_ROT] % 10, 0) << t.what;
    }
    EXPECT_EQ(f[F_OX], f4[F_OX]) << t.what << ": the hinge stays";
    EXPECT_EQ(f[F_W], f4[F_W]) << t.what;
    ASSERT_TRUE(PlayMacro(r.s, "EDIT:UNDO\r\nEDIT:SELECT-ALL\r\n"));
  }
  // The top side's handle skews; with Ctrl in steps of (5 x base width +
  // 50) / 100, the bottom side still.
  const POINT top = window(f4[F_OX], f4[F_OY] + f4[F_H] / 2);
  PostDrag(r.pane, top, {top.x + 37, top.y}, {3, 0}, MK_CONTROL);
  const std::vector<long> f5 = save();
  {
    const long step = (5 * f4[F_BASEW] + 50) / 100;
    const long raw = (long)((double)37 * kUnit * f4[F_BASEW] / f4[F_W]);
    const long want = (long)std::floor(((double)raw + step / 2) / step) * step;
    EXPECT_EQ(f5[F_SKEW], want);
    EXPECT_NE(want, 0);
    EXPECT_NEAR(f5[F_OX], f4[F_OX] + (double)want * f4[F_W] / f4[F_BASEW] / 2, 1);
  }
  ASSERT_TRUE(PlayMacro(r.s, "EDIT:UNDO\r\nEDIT:SELECT-ALL\r\n"));
  Char(r.pane, ' ');

  // Flips from queues, about the side FLIP:HINGE names: mirrored, and moved
  // by the size away from that side.
  ASSERT_TRUE(PlayMacro(r.s, "FLIP:HINGE Horz=0\r\nFLIP:HORZ\r\n"));
  std::vector<long> flipped = save();
  EXPECT_EQ(flipped[F_W], -f4[F_W]);
  EXPECT_EQ(flipped[F_OX], f4[F_OX] - f4[F_W]);
  EXPECT_EQ(flipped[F_OY], f4[F_OY]);
  ASSERT_TRUE(PlayMacro(r.s, "EDIT:UNDO\r\nEDIT:SELECT-ALL\r\nFLIP:HINGE Vert=2\r\nFLIP:VERT\r\n"));
  flipped = save();
  EXPECT_EQ(flipped[F_H], -f4[F_H]);
  EXPECT_EQ(flipped[F_OY], f4[F_OY] - f4[F_H]);
  ASSERT_TRUE(PlayMacro(r.s, "EDIT:UNDO\r\nEDIT:SELECT-ALL\r\n"));
  // With another tool (the queue's own) a flip cannot act: the queue's log
  // says why, line by line, and the object stays as it was.
  {
    const std::string log = ui::JoinPath(r.s.dir, "flip log.txt");
    ASSERT_TRUE(PlayMacro(
        r.s, "[LOG] FILENAME=\"" + log + "\"\r\n[ERROR] PROCESS=NO\r\nTOOLS:OVAL\r\nFLIP:HORZ\r\nFLIP:VERT\r\n"));
    const std::string said = ReadAll(log);
    EXPECT_NE(said.find("(3) \"Flip Needs the Pick Tool"), std::string::npos) << said;
    EXPECT_NE(said.find("(4) \"Flip Needs the Pick Tool"), std::string::npos) << said;
    EXPECT_EQ(save(), f4) << "nothing flipped";
    EXPECT_EQ(ui::FindDialog(r.s.app.pid), nullptr);
  }

  // Zoomed out, the corner drag of 20 window pixels is 40 of the picture's.
  ASSERT_TRUE(ZoomTo(r, "1:2", CMD_ViewZoomOut));
  const View z = Look(r.pane);
  // Where corner 2's column and row show, or the nearest shown (the object
  // hides the picture inside it, not beside it).
  const int wantColumn = (int)((f4[F_OX] + f4[F_W] / 2) / kUnit),
            wantRow = (int)(H - 1 - (f4[F_OY] + f4[F_H] / 2) / kUnit);
  POINT corner = {-1, -1};
  int bestColumn = 3, bestRow = 3;
  for (int y = 0; y < z.shot.height; y++)
    for (int x = 0; x < z.shot.width; x++) {
      int col, row;
      if (!Read(z.shot, x, y, &col, &row)) continue;
      if (std::abs(col - wantColumn) < bestColumn) bestColumn = std::abs(col - wantColumn), corner.x = x;
      if (std::abs(row - wantRow) < bestRow) bestRow = std::abs(row - wantRow), corner.y = y;
    }
  ASSERT_GE(corner.x, 0) << "corner 2 shows at 1:2";
  ASSERT_GE(corner.y, 0) << "corner 2 shows at 1:2";
  PostDrag(r.pane, corner, {corner.x + 20, corner.y}, {2, 0}, MK_CONTROL);
  const std::vector<long> f6 = save();
  EXPECT_NEAR(f6[F_W], f4[F_W] + 40 * kUnit, 2 * kUnit);
  EXPECT_EQ(f6[F_H], f4[F_H]);
  program::ExitDiscarding(r.s);
}

// The node tool on a rectangle lasso, with the real mouse at 1:1: a click
// picks the lasso, a press on a corner and a drag moves that node (the
// rectangle becomes a closed path of four nodes), a box marks a node that
// Delete then removes, the lasso undo gives back the file before byte for
// byte, and the right button over marked nodes opens the node box, whose Add
// button halves the segments into them (midpoints worked out here, halving
// toward minus infinity).
TEST(LassoDraw, NodeToolMovesDeletesAndAddsNodes) {
  const std::string dir = MakeFolder("lassodraw_nodes");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  const View v = Look(r.pane);
  ASSERT_GT(v.image.right - v.image.left, 100);
  int n = 0;
  auto save = [&](std::string *bytes = nullptr) {
    const std::string path = ui::JoinPath(r.s.dir, "nodes" + std::to_string(n++) + ".zao");
    EXPECT_TRUE(PlayMacro(r.s, "LASSO:SAVE FILENAME=\"" + path + "\"\r\n"));
    if (bytes) *bytes = ReadAll(path);
    const std::vector<Shape> got = Shapes(path);
    EXPECT_EQ(got.size(), 1u) << path;
    return got.empty() ? Shape() : got[0];
  };
  auto sorted = [](std::vector<Doc> d) {
    std::sort(d.begin(), d.end(), [](Doc p, Doc q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
    return d;
  };
  auto expectSet = [&](const Shape &s, std::vector<Doc> want, const std::string &what) {
    EXPECT_EQ(s.type, 2) << what;
    const std::vector<Doc> got = sorted(s.nodes);
    want = sorted(want);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); i++)
      EXPECT_TRUE(Near(got[i], want[i], kUnit))
          << what << " node " << i << ": " << Text(got[i]) << " for " << Text(want[i]);
  };

  ASSERT_TRUE(ui::Foreground(r.pane));
  Tool(r.s, CMD_ToolsRect);
  const POINT a = At(v, 0.3, 0.3), b = At(v, 0.6, 0.55);
  PostDrag(r.pane, a, b, {8, 8});
  Tool(r.s, CMD_ToolsNodes);
  // A click inside picks the lasso; a press on its corner drags the node.
  PostClicks(r.pane, {{(a.x + b.x) / 2, (a.y + b.y) / 2}});
  ui::Settle(r.pane);
  PostDrag(r.pane, b, {b.x + 10, b.y + 6}, {2, 1});
  const Doc A = ToDoc(v, a), B = ToDoc(v, b), moved = {B.x + 10 * kUnit, B.y - 6 * kUnit};
  std::string dragged;
  const Shape s1 = save(&dragged);
  expectSet(s1, {{A.x, A.y}, {B.x, A.y}, {A.x, B.y}, moved}, "dragged");
  EXPECT_EQ(s1.frame[3], s1.frame[5]) << "an identity frame";
  EXPECT_EQ(s1.frame[4], s1.frame[6]);

  // A box round the moved node marks it; Delete leaves three.
  const POINT m = {b.x + 10, b.y + 6};
  PostDrag(r.pane, {m.x - 12, m.y - 12}, {m.x + 12, m.y + 12}, {3, 3});
  Tool(r.s, CMD_LassoNodeDelete);
  expectSet(save(), {{A.x, A.y}, {B.x, A.y}, {A.x, B.y}}, "deleted");
  Tool(r.s, CMD_LassoUndo);
  std::string undone;
  const Shape s3 = save(&undone);
  EXPECT_EQ(undone, dragged) << "the undo gives back the file before";

  // The undo leaves nothing selected: a click picks the lasso again. The
  // left side's two nodes boxed; the right button opens the node box.
  PostClicks(r.pane, {{(a.x + b.x) / 2, (a.y + b.y) / 2}});
  PostDrag(r.pane, {a.x - 12, a.y - 12}, {a.x + 12, b.y + 12}, {3, 3});
  Post(r.pane, WM_RBUTTONDOWN, {a.x + 30, a.y + 30}, MK_RBUTTON);
  Post(r.pane, WM_RBUTTONUP, {a.x + 30, a.y + 30});
  ui::Settle(r.pane);
  HWND box = ui::WaitTop({.title = "Nodes", .pid = r.s.app.pid, .visible = true});
  ASSERT_TRUE(box) << "the node box opens";
  HWND add = ui::FindChild(box, {.id = CMD_LassoNodeAdd});
  ASSERT_TRUE(add);
  const RECT ar = ui::WindowRect(add);
  ASSERT_TRUE(ui::Click(add, (ar.right - ar.left) / 2, (ar.bottom - ar.top) / 2));
  EXPECT_TRUE(ui::WaitUntil([&] { return !IsWindowVisible(box); })) << "it hides once a button is chosen";
  ui::Settle(r.pane);
  // Each marked node gets a node halving the segment into it, in path order.
  std::vector<Doc> want;
  ASSERT_EQ(s3.nodes.size(), 4u);
  auto h = [](long p, long q) { return (p + q) >> 1; };
  for (size_t i = 0; i < 4; i++) {
    const Doc p3 = s3.nodes[i], p0 = s3.nodes[(i + 3) % 4];
    if (std::labs(p3.x - A.x) <= kUnit) {
      // Straight segments: both controls on their nodes.
      const Doc m12 = {h(p0.x, p3.x), h(p0.y, p3.y)};
      const Doc m012 = {h(p0.x, m12.x), h(p0.y, m12.y)}, m123 = {h(m12.x, p3.x), h(m12.y, p3.y)};
      want.push_back({h(m012.x, m123.x), h(m012.y, m123.y)});
    }
    want.push_back(p3);
  }
  const Shape s4 = save();
  ASSERT_EQ(s4.nodes.size(), 6u);
  for (size_t i = 0; i < 6; i++)
    EXPECT_TRUE(Near(s4.nodes[i], want[i], 0))
        << "added " << i << ": " << Text(s4.nodes[i]) << " for " << Text(want[i]);

  // An oval's top node: its outgoing control dragged 10 pixels up, the
  // symmetric node mirrors the incoming one; made asymmetric (flat), its incoming control
  // dragged turns the outgoing one opposite, keeping its length.
  ASSERT_TRUE(PlayMacro(r.s, "LASSO:NEW\r\n"));
  Tool(r.s, CMD_ToolsOval);
  const POINT oa = At(v, 0.6, 0.6), ob = At(v, 0.9, 0.9);
  PostDrag(r.pane, oa, ob, {8, 8});
  Tool(r.s, CMD_ToolsNodes);
  const POINT top = {(oa.x + ob.x) / 2, oa.y};
  PostClicks(r.pane, {top, top});
  ui::Settle(r.pane);
  const POINT out = {top.x + (LONG)(0.55 * (ob.x - oa.x) / 2), top.y};
  PostDrag(r.pane, out, {out.x, out.y - 10}, {0, 2});
  auto points = [&](const std::string &name) {
    const std::string path = ui::JoinPath(r.s.dir, name + ".zao"), text = path + ".txt";
    EXPECT_TRUE(PlayMacro(r.s, "LASSO:SAVE FILENAME=\"" + path + "\"\r\n"));
    std::vector<std::vector<long>> got;
    if (!hostcmd::Run(ZaoTool() + " points '" + hostcmd::HostPath(path) + "'", text)) return got;
    std::istringstream words(ReadAll(text));
    std::string w;
    words >> w;  // the type
    while (words >> w) {
      std::vector<long> p;
      std::istringstream values(w);
      for (std::string v; std::getline(values, v, ',');) p.push_back(std::atol(v.c_str()));
      got.push_back(p);
    }
    return got;
  };
  std::vector<std::vector<long>> pts = points("oval1");
  ASSERT_EQ(pts.size(), 4u);
  ASSERT_EQ(pts[0].size(), 7u);
  {
    const std::vector<long> &p = pts[0];
    EXPECT_TRUE(Near({p[0], p[1]}, {ToDoc(v, top).x, ToDoc(v, top).y}, kUnit)) << "the node stays";
    EXPECT_EQ(p[5] - p[1], 10 * kUnit) << "the control went 10 pixels up";
    EXPECT_EQ(p[2], 2 * p[0] - p[4]) << "mirrored";
    EXPECT_EQ(p[3], 2 * p[1] - p[5]);
    EXPECT_EQ(p[6] & 12, 0) << "still symmetric";
  }
  // Asymmetric makes a symmetric node flat (Flat only takes a cusp's 8 away).
  Tool(r.s, CMD_LassoNodeAsymm);
  // Its incoming control dragged 20 pixels down: the outgoing one turns
  // opposite, as long as it was.
  const std::vector<long> before = pts[0];
  const POINT in = {top.x + (LONG)((before[2] - before[0]) / kUnit), top.y + (LONG)((before[1] - before[3]) / kUnit)};
  PostDrag(r.pane, in, {in.x, in.y + 20}, {0, 4});
  pts = points("oval2");
  ASSERT_EQ(pts.size(), 4u);
  {
    const std::vector<long> &p = pts[0];
    EXPECT_EQ(p[6] & 12, 4) << "flat";
    EXPECT_EQ(p[3], before[3] - 20 * kUnit);
    const double was = std::hypot(double(before[4] - before[0]), double(before[5] - before[1]));
    EXPECT_NEAR(std::hypot(double(p[4] - p[0]), double(p[5] - p[1])), was, 2.0) << "its length kept";
    // Opposite: the angle between the two controls' offsets is 180 degrees within rounding.
    const double ix = double(p[2] - p[0]), iy = double(p[3] - p[1]), ox = double(p[4] - p[0]), oy = double(p[5] - p[1]);
    EXPECT_LT((ix * ox + iy * oy) / (std::hypot(ix, iy) * std::hypot(ox, oy)), -0.9999) << "opposite";
  }

  // Two nodes of the closed path boxed (the right and the bottom one) and
  // Break: open pieces only, so the lasso has nothing to save any more
  // (LassoSave needs a closed path); the undo gives the path back.
  const std::string oval2 = ReadAll(ui::JoinPath(r.s.dir, "oval2.zao"));
  const POINT mid = {(oa.x + ob.x) / 2, (oa.y + ob.y) / 2};
  PostDrag(r.pane, {mid.x + 12, mid.y + 12}, {ob.x + 12, ob.y + 12}, {4, 4});
  Tool(r.s, CMD_LassoNodeBreak);
  const std::string broken = ui::JoinPath(r.s.dir, "broken.zao");
  PlayMacro(r.s, "[LOG] FILENAME=\"" + broken + ".log\"\r\nLASSO:SAVE FILENAME=\"" + broken + "\"\r\n");
  EXPECT_FALSE(ui::FileExists(broken)) << "the path was broken into open pieces";
  EXPECT_NE(ReadAll(broken + ".log").find("There Are No Lassos to Save."), std::string::npos);
  Tool(r.s, CMD_LassoUndo);
  const std::string back = ui::JoinPath(r.s.dir, "back.zao");
  ASSERT_TRUE(PlayMacro(r.s, "LASSO:SAVE FILENAME=\"" + back + "\"\r\n"));
  EXPECT_EQ(ReadAll(back), oval2) << "the undo gives back the path";
  program::ExitDiscarding(r.s);
}

namespace {

// The window points a hand passes through along a polyline of corners,
// one every step pixels of the way (and the last corner).
std::vector<POINT> Walk(const std::vector<POINT> &corners, double step) {
  std::vector<POINT> out = {corners.front()};
  double carried = 0;
  for (size_t i = 1; i < corners.size(); i++) {
    const double dx = corners[i].x - corners[i - 1].x, dy = corners[i].y - corners[i - 1].y;
    const double length = std::hypot(dx, dy);
    for (double t = step - carried; t < length; t += step)
      out.push_back({corners[i - 1].x + (LONG)std::lround(dx * t / length),
                     corners[i - 1].y + (LONG)std::lround(dy * t / length)});
    carried = std::fmod(carried + length, step);
  }
  if (out.back().x != corners.back().x || out.back().y != corners.back().y) out.push_back(corners.back());
  return out;
}

// Distance from p to the polyline, in document units.
double DistanceToPath(Doc p, const std::vector<Doc> &path) {
  double best = 1e300;
  for (size_t i = 0; i < path.size(); i++) {
    const Doc a = path[i], b = path[i + 1 < path.size() ? i + 1 : i];
    const double vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const double len = vx * vx + vy * vy;
    const double t = len > 0 ? std::clamp((wx * vx + wy * vy) / len, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(wx - t * vx, wy - t * vy));
  }
  return best;
}

}  // namespace

// The draw tool in freehand mode on a drawing object, dragged by the real
// mouse along a line, an arc and a zig-zag at steps from one pixel to
// twelve: the path left pending is ended by choosing the pick tool, which
// clicks it and moves it by a drag. Every node and control point saved,
// taken through the object's frame, lies on the way the pointer went (moved
// as the pick drag moved it), and so does the object's box.
TEST(LassoDraw, FreehandDragsFollowThePointerThroughThePickTool) {
  const std::string dir = MakeFolder("lassodraw_freehand");
  ASSERT_FALSE(dir.empty());
  Started r = Start(dir);
  ASSERT_TRUE(r.pane);
  const View v = Look(r.pane);
  ASSERT_GT(v.image.right - v.image.left, 300);
  ASSERT_TRUE(PlayMacro(r.s, "FILE:DRAW\r\nPREFERENCES:OBJECTS DRAW=FREEHAND\r\n"));

  const POINT s = At(v, 0.25, 0.5);
  std::vector<POINT> arc;
  for (int i = 0; i <= 12; i++) {
    const double a = 3.14159265 * i / 12;
    arc.push_back({s.x + 60 - (LONG)std::lround(60 * std::cos(a)), s.y - (LONG)std::lround(60 * std::sin(a))});
  }
  const struct {
    const char *what;
    std::vector<POINT> corners;
  } shapes[] = {
      {"line", {s, {s.x + 140, s.y - 50}}},
      {"arc", arc},
      {"zig-zag", {s, {s.x + 30, s.y - 45}, {s.x + 60, s.y}, {s.x + 90, s.y - 45}, {s.x + 120, s.y}}},
  };
  const POINT moved = {9, 6};  // the pick drag, window pixels
  const long tolerance = 3 * kUnit;
  int n = 0;
  for (const auto &shape : shapes)
    for (const double step : {1.0, 3.0, 6.0, 8.0, 12.0}) {
      const std::string what = std::string(shape.what) + " by " + std::to_string((int)step) + " px";
      const std::vector<POINT> walk = Walk(shape.corners, step);
      Tool(r.s, CMD_ToolsDraw);
      ASSERT_TRUE(ui::Foreground(r.pane)) << what;
      ASSERT_TRUE(ui::DragAlong(r.pane, walk)) << what;
      ui::Settle(r.pane);
      // The pick tool ends the path (the new object selected); a drag from
      // a point of it a third of the way along moves it.
      Tool(r.s, CMD_ToolsPick);
      const POINT grip = walk[walk.size() / 3];
      ASSERT_TRUE(ui::Drag(r.pane, grip, {grip.x + moved.x, grip.y + moved.y}, 3)) << what;
      ui::Settle(r.pane);
      const std::string path = ui::JoinPath(r.s.dir, "freehand" + std::to_string(n++) + ".zao");
      ASSERT_TRUE(PlayMacro(r.s, "FILE:SAVE-OBJSAS FILENAME=\"" + path + "\"\r\nEDIT:SELECT-ALL\r\nEDIT:CLEAR\r\n"));

      // The way the pointer went, moved as the pick drag moved it.
      std::vector<Doc> way;
      long left = LONG_MAX, right = LONG_MIN, bottom = LONG_MAX, top = LONG_MIN;
      for (const POINT &p : walk) {
        const Doc d = ToDoc(v, p);
        way.push_back({d.x + moved.x * kUnit, d.y - moved.y * kUnit});
        left = std::min(left, way.back().x), right = std::max(right, way.back().x);
        bottom = std::min(bottom, way.back().y), top = std::max(top, way.back().y);
      }
      const std::vector<Shape> got = Shapes(path);
      const auto points = PathPoints(path);
      ASSERT_EQ(got.size(), 1u) << what;
      ASSERT_EQ(points.size(), 1u) << what;
      EXPECT_EQ(got[0].type, 3) << what << ": left open by the tool change";
      const std::vector<long> &f = got[0].frame;
      ASSERT_EQ(f.size(), 10u) << what;
      EXPECT_EQ(f[F_ROT], 0) << what << ": a move turns nothing";
      EXPECT_EQ(f[F_SKEW], 0) << what;
      ASSERT_GT(f[F_BASEW], 0) << what;
      ASSERT_GT(f[4], 0) << what;
      EXPECT_GE(points[0].size(), 2u) << what;
      // A body point through the frame (no turn, no skew): about the base
      // centre scaled from the base size to the current one, then moved.
      auto place = [&](long x, long y) {
        return Doc{f[0] + f[F_OX] + (long)((double)(x - f[0]) * f[F_W] / f[F_BASEW]),
                   f[1] + f[F_OY] + (long)((double)(y - f[1]) * f[F_H] / f[4])};
      };
      int wrong = 0;
      for (size_t i = 0; i < points[0].size(); i++) {
        const std::vector<long> &p = points[0][i];
        ASSERT_EQ(p.size(), 7u) << what;
        for (int k = 0; k < 6; k += 2) {
          const Doc at = place(p[k], p[k + 1]);
          const double off = DistanceToPath(at, way);
          if (off > tolerance && wrong++ < 4)
            ADD_FAILURE() << what << ": point " << i
                          << (k ? k == 2 ? " incoming control " : " outgoing control " : " node ") << Text(at)
                          << " lies " << off / kUnit << " px off the pointer's way";
        }
      }
      EXPECT_EQ(wrong, 0) << what << ": of " << points[0].size() << " points";
      // The object's box: the frame's rectangle, placed.
      const long cx = f[0] + f[F_OX], cy = f[1] + f[F_OY], hw = std::labs(f[F_W]) / 2, hh = std::labs(f[F_H]) / 2;
      EXPECT_TRUE(cx - hw >= left - tolerance && cx + hw <= right + tolerance && cy - hh >= bottom - tolerance &&
                  cy + hh <= top + tolerance)
          << what << ": box " << cx - hw << ".." << cx + hw << " x " << cy - hh << ".." << cy + hh << " for " << left
          << ".." << right << " x " << bottom << ".." << top;
    }

  // A release within ObjectMinFindRadius (5) of the first node closes a
  // drag of two nodes: out by 11 (a node), back to 3 from the start (within
  // ObjectMinNodeDistance of the last sample: none).
  Tool(r.s, CMD_ToolsDraw);
  Post(r.pane, WM_LBUTTONDOWN, s, MK_LBUTTON);
  Post(r.pane, WM_MOUSEMOVE, {s.x + 11, s.y}, MK_LBUTTON);
  Post(r.pane, WM_MOUSEMOVE, {s.x + 3, s.y}, MK_LBUTTON);
  Post(r.pane, WM_LBUTTONUP, {s.x + 3, s.y});
  ui::Settle(r.pane);
  Tool(r.s, CMD_ToolsPick);
  const std::string closed = ui::JoinPath(r.s.dir, "closed.zao");
  ASSERT_TRUE(PlayMacro(r.s, "FILE:SAVE-OBJSAS FILENAME=\"" + closed + "\"\r\n"));
  const std::vector<Shape> got = Shapes(closed);
  ASSERT_EQ(got.size(), 1u);
  ExpectNodes(got[0], {ToDoc(v, s), ToDoc(v, {s.x + 11, s.y})}, 0, "a drag released on its first node");
  program::ExitDiscarding(r.s);
}
