// Rulers and guides as a user meets them, from the settings a first start
// writes: a new picture has no rulers; VIEW:RULERS shows them with their
// ticks and labels at the pixels the origin and the steps give (read from
// the screen), a mark that follows the pointer and none left after off and
// on; guides dragged out of the rulers, moved and dragged off, typed in Set
// Guide; the default guides file written at exit (read by the test's own
// reader of the file layout, tests/tools/gudfile.py), read at the next start
// and deleted once Ruler Options clears the guides; a guides file loaded by a
// queue line without a box, fitted to the picture's size.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using program::Running;

// The picture: every pixel spells its column and row, so a capture says
// which pixel a window point shows.
const int W = 300, H = 200;
COLORREF Spelled(int x, int y) { return RGB(x & 255, y & 255, 40 + 60 * (x >> 8)); }
const COLORREF kGuide = RGB(0, 0, 255);  // the guides' colour at first start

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
  if (!hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                    ui::JoinPath(dir, "pic.tif")))
    return "";
  return dir;
}

struct Shown {
  Running s;
  HWND child = nullptr, pane = nullptr;
};

// The picture's window beside the Toolbox (which stands over where pictures
// open), large enough to show the whole picture beside the rulers.
bool Place(const Shown &r) { return program::MoveRightOfToolbox(r.s, r.child, W + 120, H + 120); }

Shown Open(const std::string &dir) {
  Shown r;
  r.s = program::StartIn(dir, "pic.tif");
  r.child = program::WaitImageChild(r.s, "pic.tif (1:1)");
  r.pane = program::PaneOf(r.child);
  if (r.pane && Place(r)) program::WaitPictureFree(r.s);
  return r;
}

// The ruler windows of the picture: 100 horizontal, 101 vertical, 102 corner.
HWND Ruler(const Shown &r, int id) {
  for (HWND w : ui::ChildWindows(r.child, {.cls = "ZANRulerClass"}))
    if (ui::ControlId(w) == id) return w;
  return nullptr;
}

// Where the pane shows the picture: the pane's client point of image pixel
// (x, y), y counted up from the bottom row as the image counts it, found
// from a capture; {-1, -1} when it is not shown.
struct Mapping {
  POINT bottomLeft = {-1, -1};  // the client point showing image pixel (0, 0), the file's last row
  POINT At(int x, int y) const { return {bottomLeft.x + x, bottomLeft.y - y}; }
};

Mapping MapOf(HWND pane) {
  Mapping m;
  const ui::Picture shot = ui::SettledCapture(pane);
  for (int y = 0; y < shot.height && m.bottomLeft.x < 0; y++)
    for (int x = 0; x < shot.width; x++)
      if (shot.At(x, y) == Spelled(0, H - 1)) {
        m.bottomLeft = {x, y};
        break;
      }
  return m;
}

// A pane point in the client coordinates of another window.
POINT Into(HWND from, POINT p, HWND to) {
  POINT s = ui::ToScreen(from, p.x, p.y);
  ScreenToClient(to, &s);
  return s;
}

// The rows of column x (or the columns of row y) of a capture that hold colour.
int CountColumn(const ui::Picture &p, int x, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < p.height; y++) n += p.At(x, y) == colour;
  return n;
}
int CountRow(const ui::Picture &p, int y, COLORREF colour) {
  int n = 0;
  for (int x = 0; x < p.width; x++) n += p.At(x, y) == colour;
  return n;
}

// The length of the tick drawn up from row bottom - 2 of column x (or left
// from column right - 2 of row y) in colour.
int TickUp(const ui::Picture &p, int x, COLORREF colour) {
  int n = 0;
  for (int y = p.height - 2; y >= 0 && p.At(x, y) == colour; y--) n++;
  return n;
}
int TickLeft(const ui::Picture &p, int y, COLORREF colour) {
  int n = 0;
  for (int x = p.width - 2; x >= 0 && p.At(x, y) == colour; x--) n++;
  return n;
}

// The ink of text in the upper half of a horizontal ruler near column x
// (below its top line): its first and last column, or {0, -1} when none.
std::pair<int, int> InkNear(const ui::Picture &p, int x, int reach, COLORREF face) {
  std::pair<int, int> span = {0, -1};
  for (int c = std::max(0, x - reach); c < std::min(p.width, x + reach + 1); c++)
    for (int y = 1; y < p.height / 2; y++)
      if (p.At(c, y) != face) {
        if (span.second < span.first) span.first = c;
        span.second = c;
        break;
      }
  return span;
}

// The ink width of text drawn as the rulers draw their labels (Arial,
// -(s - s/2) high, one pixel between characters) by the test's own GDI.
int InkWidth(const char *text) {
  const int s = GetSystemMetrics(SM_CXSIZE);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFontA(-(s - s / 2), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "ARIAL");
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all = {0, 0, 200, 60};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  SetTextCharacterExtra(dc, 1);
  TextOutA(dc, 20, 10, text, (int)strlen(text));
  int first = -1, last = -1;
  for (int x = 0; x < 200; x++)
    for (int y = 0; y < 60; y++)
      if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  SelectObject(dc, oldFont), SelectObject(dc, oldBitmap);
  DeleteObject(font), DeleteObject(bitmap), DeleteDC(dc);
  return first < 0 ? 0 : last - first + 1;
}

// The guides file as the test's reader reads it (JSON), "" when none.
std::string ReadGud(const std::string &path) {
  if (!ui::FileExists(path)) return "";
  const std::string out = path + ".json";
  const std::string tool =
      "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\gudfile.py")) + "'";
  if (!hostcmd::Run(tool + " read '" + hostcmd::HostPath(path) + "'", out)) return "(unreadable)";
  std::string json = libfiles::ReadAll(out);
  while (!json.empty() && (json.back() == '\n' || json.back() == '\r')) json.pop_back();
  return json;
}

// Columns of the pane capture wholly in the guides' colour.
std::vector<int> GuideColumns(const ui::Picture &p) {
  std::vector<int> out;
  for (int x = 0; x < p.width; x++)
    if (CountColumn(p, x, kGuide) == p.height) out.push_back(x);
  return out;
}
std::vector<int> GuideRows(const ui::Picture &p) {
  std::vector<int> out;
  for (int y = 0; y < p.height; y++)
    if (CountRow(p, y, kGuide) == p.width) out.push_back(y);
  return out;
}

}  // namespace

// Pixel units from an origin of 50, 0 on the 300 x 200 picture at 1:1: the
// horizontal ruler's full ticks (level 3, every 100) at x = 50, 150, 250 in
// the caption colour with labels "0", "100", "200" centred on them; the
// shorter ticks 2 pixels shorter a level (5, 10, 50); the vertical ruler's
// full ticks at y = 0, 100 counted up from the bottom row.
TEST(Rulers, ScaleMarkAndGuidesByMouse) {
  const std::string dir = MakeFolder("rulers_scale");
  ASSERT_FALSE(dir.empty());
  Shown r = Open(dir);
  ASSERT_TRUE(r.pane);
  EXPECT_FALSE(Ruler(r, 100)) << "a new picture at first-start settings has no rulers";
  // The pointer off the pane: no mark yet when the rulers come.
  const RECT frame = ui::WindowRect(r.s.frame);
  ASSERT_TRUE(SetCursorPos(frame.left + 8, frame.top + 4));
  ASSERT_TRUE(program::PlayMacro(r.s, "VIEW:RULERS STATE=ON UNITS=PIXEL ORIG=50,0\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return Ruler(r, 100) && Ruler(r, 101) && Ruler(r, 102); }));
  ASSERT_TRUE(program::WaitPictureFree(r.s));
  HWND horz = Ruler(r, 100), vert = Ruler(r, 101);
  const int t = GetSystemMetrics(SM_CXSIZE) + 1, full = GetSystemMetrics(SM_CXSIZE) / 2;
  EXPECT_EQ(ui::ClientRect(horz).bottom, t);
  EXPECT_EQ(ui::ClientRect(vert).right, t);
  const Mapping m = MapOf(r.pane);
  ASSERT_GE(m.bottomLeft.x, 0) << "the picture's bottom-left pixel is shown";
  ui::Screenshot(r.child, ui::JoinPath(dir, "rulers.bmp"));
  const ui::Picture h = ui::SettledCapture(horz), v = ui::SettledCapture(vert);
  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION), text = GetSysColor(COLOR_WINDOWTEXT);
  auto hx = [&](int x) { return (int)Into(r.pane, m.At(x, 0), horz).x; };
  auto vy = [&](int y) { return (int)Into(r.pane, m.At(0, y), vert).y; };
  for (int x : {50, 150, 250}) EXPECT_EQ(TickUp(h, hx(x), caption), full) << "labelled tick at x = " << x;
  struct Level {
    int x, length;
  } levels[] = {{55, full - 6}, {60, full - 4}, {100, full - 2}, {45, full - 6}, {40, full - 4}};
  for (const Level &l : levels) EXPECT_EQ(TickUp(h, hx(l.x), text), l.length) << "tick at x = " << l.x;
  EXPECT_EQ(TickUp(h, hx(52), text), 0) << "no tick between steps";
  for (const char *label : {"100", "200"}) {
    const int at = hx(50 + atoi(label));
    const std::pair<int, int> span = InkNear(h, at, 20, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(span.second - span.first + 1, InkWidth(label)) << "label " << label;
    EXPECT_LE(std::abs((span.first + span.second) / 2 - at), 2) << "label " << label << " centred on its tick";
  }
  for (int y : {0, 100}) EXPECT_EQ(TickLeft(v, vy(y), caption), full) << "labelled tick at y = " << y;
  EXPECT_EQ(TickLeft(v, vy(50), text), full - 2);

  // The mark follows the pointer over the pane: one column of the ruler
  // changes, and changes back when the pointer moves on.
  auto changedColumns = [&](const ui::Picture &a, const ui::Picture &b) {
    std::vector<int> out;
    for (int x = 0; x < std::min(a.width, b.width); x++)
      for (int y = 0; y < std::min(a.height, b.height); y++)
        if (a.At(x, y) != b.At(x, y)) {
          out.push_back(x);
          break;
        }
    return out;
  };
  ASSERT_TRUE(ui::Hover(r.pane, m.At(123, 100).x, m.At(123, 100).y));
  ASSERT_TRUE(ui::WaitUntil([&] { return changedColumns(h, ui::Capture(horz, true)).size() == 1; }));
  EXPECT_EQ(changedColumns(h, ui::Capture(horz, true)), std::vector<int>{hx(123)});
  ASSERT_TRUE(ui::Hover(r.pane, m.At(177, 100).x, m.At(177, 100).y));
  ASSERT_TRUE(ui::WaitUntil([&] { return changedColumns(h, ui::Capture(horz, true)) == std::vector<int>{hx(177)}; }));
  // Off and on with the pointer away from the pane: no mark is left over.
  ASSERT_TRUE(ui::Hover(Ruler(r, 102), 2, 2));
  ASSERT_TRUE(program::PlayMacro(r.s, "VIEW:RULERS STATE=OFF\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return !Ruler(r, 100); }));
  ASSERT_TRUE(program::PlayMacro(r.s, "VIEW:RULERS STATE=ON\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return Ruler(r, 100) != nullptr; }));
  horz = Ruler(r, 100), vert = Ruler(r, 101);
  ASSERT_TRUE(program::WaitPictureFree(r.s));
  EXPECT_TRUE(changedColumns(h, ui::SettledCapture(horz)).empty()) << "a stale mark after off and on";

  // A vertical guide dragged out of the vertical ruler to x = 200, moved to
  // 260, dragged off the picture; a horizontal one from the top ruler to
  // y = 120; one typed in Set Guide at x = 75.
  auto columns = [&](std::vector<int> xs) {
    for (int &x : xs) x = m.At(x, 0).x;
    return xs;
  };
  const POINT mid = m.At(0, 100);
  ASSERT_TRUE(ui::Drag(vert, {t / 2, Into(r.pane, mid, vert).y}, Into(r.pane, m.At(200, 100), vert), 6));
  ASSERT_TRUE(ui::WaitUntil([&] { return GuideColumns(ui::Capture(r.pane, true)) == columns({200}); }))
      << "the guide dragged out at x = 200";
  ASSERT_TRUE(ui::Drag(r.pane, m.At(200, 100), m.At(260, 100), 6));
  ASSERT_TRUE(ui::WaitUntil([&] { return GuideColumns(ui::Capture(r.pane, true)) == columns({260}); }))
      << "the guide moved to x = 260";
  EXPECT_EQ(ui::PixelAt(r.pane, m.At(200, 50).x, m.At(200, 50).y), Spelled(200, H - 1 - 50)) << "x = 200 restored";
  ASSERT_TRUE(ui::Drag(r.pane, m.At(260, 100), Into(horz, {hx(260), t / 2}, r.pane), 6));
  ASSERT_TRUE(ui::WaitUntil([&] { return GuideColumns(ui::Capture(r.pane, true)).empty(); }))
      << "the guide dragged off the picture is gone";
  // Let go while the program is too busy to read it, the pointer moved on
  // before it does: the guide lands where the button came up.
  std::optional<ui::Busy> busy;
  ASSERT_TRUE(ui::Drag(horz, {hx(150), t / 2}, Into(r.pane, m.At(150, 120), horz), 6, [&] { busy.emplace(horz); }));
  ASSERT_TRUE(busy && *busy);
  ASSERT_TRUE(ui::Hover(r.pane, m.At(150, 170).x, m.At(150, 170).y));
  busy.reset();
  ASSERT_TRUE(ui::WaitUntil([&] { return GuideRows(ui::Capture(r.pane, true)) == std::vector<int>{m.At(0, 120).y}; }))
      << "a horizontal guide at y = 120";
  ASSERT_TRUE(ui::DoubleClick(vert, t / 2, Into(r.pane, mid, vert).y));
  HWND set = ui::WaitDialog(r.s.app.pid, nullptr);
  ASSERT_TRUE(set);
  EXPECT_EQ(ui::Text(set), "Set Vertical Guide");
  EXPECT_EQ(ui::Text(GetDlgItem(set, IDC_SETGUIDE_UNITS)), "Pixels");
  ui::SaveBmp(ui::SettledCapture(set), ui::JoinPath(dir, "setguide.bmp"));
  ASSERT_TRUE(spins::Type(set, IDC_SETGUIDE_PLACE, "75"));
  ASSERT_TRUE(ui::PressButton(set, IDOK) && ui::WaitGone(set));
  ASSERT_TRUE(ui::WaitUntil([&] { return GuideColumns(ui::Capture(r.pane, true)) == columns({75}); }))
      << "the typed guide at x = 75";
  program::Exit(r.s);
  EXPECT_EQ(ReadGud(ui::JoinPath(dir, "ZAN.GUD")),
            R"({"header": "ZAN Ruler Guides", "version": "Version 5.00", "counts": [1, 1], "size": [300, 200], )"
            R"("unit": 0, "v": [75], "h": [120], "crlf": true})");
}

// A queue line loads a guides file made for 150 x 100 into the 300 x 200
// picture: RESIZE=YES and COPYGUIDES=YES answer the questions, so no box
// shows, and every position doubles. The default guides file holds them
// after exit; the next start reads it, and a new picture asks whether to
// take them; Ruler Options' Clear empties them and the exit deletes the file.
TEST(Rulers, QueueLoadsAGuidesFileAndTheDefaultsLiveInZanGud) {
  const std::string dir = MakeFolder("rulers_queue");
  ASSERT_FALSE(dir.empty());
  const std::string gud = ui::JoinPath(dir, "set.gud");
  const std::string tool =
      "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\gudfile.py")) + "'";
  ASSERT_TRUE(hostcmd::Run(
      tool + " write '" + hostcmd::HostPath(gud) + R"(' '{"v": [50, 100], "h": [25], "size": [150, 100], "unit": 0}')",
      ui::JoinPath(dir, "write.txt")));
  {
    Shown r = Open(dir);
    ASSERT_TRUE(r.pane);
    ASSERT_TRUE(program::PlayMacro(r.s, "VIEW:RULERS STATE=ON FILENAME=\"" + gud + "\" RESIZE=YES COPYGUIDES=YES\r\n"));
    EXPECT_FALSE(ui::FindDialog(r.s.app.pid)) << "no box while the queue plays";
    ASSERT_TRUE(ui::WaitUntil([&] { return Ruler(r, 100) != nullptr; }));
    const Mapping m = MapOf(r.pane);
    ASSERT_GE(m.bottomLeft.x, 0);
    ASSERT_TRUE(ui::WaitUntil([&] {
      const ui::Picture p = ui::Capture(r.pane, true);
      return GuideColumns(p) == std::vector<int>{m.At(100, 0).x, m.At(200, 0).x} &&
             GuideRows(p) == std::vector<int>{m.At(0, 50).y};
    })) << "the guides at twice the file's positions";
    program::Exit(r.s);
    EXPECT_EQ(ReadGud(ui::JoinPath(dir, "ZAN.GUD")),
              R"({"header": "ZAN Ruler Guides", "version": "Version 5.00", "counts": [2, 1], "size": [300, 200], )"
              R"("unit": 0, "v": [100, 200], "h": [50], "crlf": true})");
  }
  {
    // Rulers stay on in the settings: the new picture is asked about the
    // default guides read at start, answered Yes.
    Running s = program::StartIn(dir, "pic.tif");
    ASSERT_TRUE(s.frame);
    EXPECT_EQ(program::AnswerBox(s, IDYES, ui::kStartWait),
              "Ruler Guides: Copy Current Set of Guides to The New Edit Window?");
    Shown r;
    r.s = std::move(s);
    r.child = program::WaitImageChild(r.s, "pic.tif (1:1)");
    r.pane = program::PaneOf(r.child);
    ASSERT_TRUE(r.pane);
    ASSERT_TRUE(Place(r));
    const Mapping m = MapOf(r.pane);
    ASSERT_TRUE(ui::WaitUntil([&] { return GuideColumns(ui::Capture(r.pane, true)).size() == 2; }));
    HWND dlg = program::CommandOpensDialog(r.s, CMD_ViewRulers, "Ruler Options");
    ASSERT_TRUE(dlg);
    ui::SaveBmp(ui::SettledCapture(dlg), ui::JoinPath(dir, "ruleroptions.bmp"));
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dlg, IDC_RULER_SAVE)));
    ASSERT_TRUE(ui::PressButton(dlg, IDC_RULER_CLEAR));
    ASSERT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(GetDlgItem(dlg, IDC_RULER_SAVE)); }));
    ASSERT_TRUE(ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg));
    ASSERT_TRUE(ui::WaitUntil([&] { return GuideColumns(ui::Capture(r.pane, true)).empty(); }));
    (void)m;
    program::Exit(r.s);
    EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, "ZAN.GUD"))) << "no default guides: the file is deleted";
  }
}
