// The View, Window, Colors and Help menus of the whole program driven as a
// user would, on pictures named on the command line: zooming by menu, key and
// zoom tool read back from the window's title and from the screen (every pane
// pixel tells which image pixel it shows), the wheel's and the keys'
// scrolling, Next and Previous Window, new windows cascading, and the
// messages of commands whose feature is not there yet.
#include "tests/support/tgafiles.h"
#include "resources/resource.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

namespace {

using program::PaneOf;
using program::Running;
using program::WaitImageChild;

// Every pixel names its own place: blue the column's low byte, green the
// row's (row 0 the bottom row), red the high bits of both.
tgafiles::Picture PlacePicture(int w, int h) {
  tgafiles::Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *d = p.row(y) + x * 4;
      d[0] = (uint8_t)x, d[1] = (uint8_t)y, d[2] = (uint8_t)(((x >> 8) & 15) | ((y >> 8) << 4)), d[3] = 255;
    }
  return p;
}
POINT PlaceOf(COLORREF c) {
  const int b = GetBValue(c), g = GetGValue(c), r = GetRValue(c);
  return POINT{b | ((r & 15) << 8), g | ((r >> 4) << 8)};
}

// The program started in a folder of its own on pictures written there.
Running StartOn(const char *folder, const std::vector<std::pair<std::string, tgafiles::Picture>> &pictures) {
  const std::string dir = ui::MakeZadiriFolder(folder);
  std::string args;
  for (const auto &[name, p] : pictures) {
    if (!tgafiles::WriteFile(ui::JoinPath(dir, name), tgafiles::Encode(p, {}))) return {};
    args += (args.empty() ? "" : " ") + name;
  }
  return program::StartIn(dir, args);
}

HWND MdiClient(const Running &r) { return ui::FindChild(r.frame, {.cls = "MDICLIENT"}); }
HWND ActiveChild(const Running &r) { return (HWND)SendMessageA(MdiClient(r), WM_MDIGETACTIVE, 0, 0); }

// The image column a view position shows at num:den, the view's first
// position showing column `start`: enlarged, each column a whole block of num
// positions from the image's edge; else the nearest sample.
int Sample(int start, int v, int num, int den, int size) {
  const int64_t at = (int64_t)(start + v) * den;
  return std::min((int)(num > den ? at / num : (at + num / 2) / num), size - 1);
}

// Wrong pixels of the pane on the screen against the picture at num:den
// (x and y ratios), wherever it is scrolled to: the scroll offset is found
// from the middle row and column, then every pixel must be the nearest
// sample. -1 when no offset fits at all.
int WrongPixels(HWND pane, int w, int h, int xn, int xd, int yn, int yd) {
  ui::Picture shot = ui::Capture(pane, true);
  if (shot.width < 2 || shot.height < 2) return -1;
  auto column = [&](int x, int y) { return (int)PlaceOf(shot.At(x, y)).x; };
  auto row = [&](int x, int y) { return (int)PlaceOf(shot.At(x, y)).y; };
  const int vy0 = shot.height - 1;  // view y of window row 0
  auto findStart = [](int first, int count, int num, int den, int size, auto at) {
    const int guess = (int)((int64_t)first * num / den);
    for (int s = guess - num - 2; s <= guess + num + 2; s++) {
      bool fits = true;
      for (int v = 0; v < count - 1 && fits; v++) fits = at(v) == Sample(s, v, num, den, size);
      if (fits) return s;
    }
    return INT_MIN;
  };
  const int midY = shot.height / 2, midX = shot.width / 2;
  const int sx = findStart(column(0, midY), shot.width, xn, xd, w, [&](int v) { return column(v, midY); });
  const int sy = findStart(row(midX, vy0), shot.height, yn, yd, h, [&](int v) { return row(midX, vy0 - v); });
  if (sx == INT_MIN || sy == INT_MIN) return -1;
  int wrong = 0;
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++) {
      const POINT p = PlaceOf(shot.At(x, y));
      // The last column and row may show the image's last one (the maps end there).
      const bool lastX = x == shot.width - 1 && p.x == w - 1, lastY = y == 0 && p.y == h - 1;
      if ((p.x != Sample(sx, x, xn, xd, w) && !lastX) || (p.y != Sample(sy, vy0 - y, yn, yd, h) && !lastY)) wrong++;
    }
  return wrong;
}

// The ratio in a title "name (2:1)"; (0, 0) for the page "(P)".
bool RatioOf(const std::string &title, int *num, int *den) {
  size_t open = title.rfind('(');
  if (open == std::string::npos) return false;
  if (title.compare(open, 3, "(P)") == 0) return *num = *den = 0, true;
  return sscanf(title.c_str() + open, "(%d:%d)", num, den) == 2;
}

// The pane shows what its title says.
int WrongForTitle(HWND child, int w, int h) {
  int num = 0, den = 0;
  if (!RatioOf(ui::Text(child), &num, &den)) return -1;
  HWND pane = PaneOf(child);
  if (num) return WrongPixels(pane, w, h, num, den, num, den);
  const RECT c = ui::ClientRect(pane);  // the page: the whole image in the pane
  return WrongPixels(pane, w, h, c.right, w, c.bottom, h);
}

constexpr const char *kNoWinHelp =
    "Help Cannot Be Shown.\nThe Help Files Need WinHelp, Which This System Does Not Have.";

// The load of the picture in an active window opened at page view (larger
// than the pane) has ended. Zooming is refused while the load holds the
// image, so once 1:1 shows the load is over, and its finish routine is
// queued before any command posted afterwards.
bool WaitLoaded(const Running &r, HWND child, const std::string &name) {
  return ui::WaitUntil(
      [&] {
        ui::PostCommand(r.frame, CMD_View1to1);
        return ui::Text(child) == name + " (1:1)";
      },
      ui::kStartWait, 250);
}

// A message box draws its text after it shows: its picture is taken once
// the text is there: dark pixels in the upper half, above the buttons.
void ScreenshotOnceDrawn(HWND box, const char *file) {
  auto darkPixels = [&] {
    const ui::Picture p = ui::Capture(box, true);
    int dark = 0;
    for (int y = 0; y < p.height / 2; y++)
      for (int x = 0; x < p.width; x++) {
        const COLORREF c = p.At(x, y);
        dark += GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
      }
    return dark;
  };
  EXPECT_TRUE(ui::WaitUntil([&] { return darkPixels() > 60; })) << file;
  ui::Screenshot(box, file);
}

// Every box the program shows within the wait, read and answered.
std::vector<std::string> BoxTexts(const Running &r, int count) {
  std::vector<std::string> texts;
  while ((int)texts.size() < count) {
    HWND box = ui::WaitDialog(r.app.pid);
    if (!box) break;
    texts.push_back(ui::ReadMessageBox(box).text);
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
  }
  return texts;
}

// The cursor away from the image pane (on the frame's caption): zoom keys
// then zoom about the pane's centre.
void CursorOffThePane(const Running &r) {
  const RECT f = ui::WindowRect(r.frame);
  SetCursorPos(f.left + 40, f.top + 4);
}

}  // namespace

TEST(ViewMenuUi, ZoomByMenuAndKeysShowsTheRatioInTheTitleAndItsPixels) {
  const int w = 1600, h = 1200;
  Running r = StartOn("menus_zoom", {{"zoom.tga", PlacePicture(w, h)}});
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "zoom.tga (P)");
  ASSERT_TRUE(child);
  ASSERT_TRUE(ui::WaitUntil([&] { return WrongForTitle(child, w, h) == 0; }, ui::kStartWait));
  struct Step {
    const char *menu;  // the keys that choose it in the View menu, or null for the key
    UINT key;
    unsigned mods;
    const char *title;
  } steps[] = {
      {"1", 0, 0, "zoom.tga (1:1)"},
      {"I", 0, 0, "zoom.tga (2:1)"},
      {nullptr, VK_F8, 0, "zoom.tga (4:1)"},
      {nullptr, VK_F7, 0, "zoom.tga (2:1)"},
      {"O", 0, 0, "zoom.tga (1:1)"},
      {nullptr, '0', ui::kCtrl, "zoom.tga (P)"},
      {nullptr, '1', ui::kCtrl, "zoom.tga (1:1)"},
      {"P", 0, 0, "zoom.tga (P)"},
      // Select's ratios, counted down from its first (the page ratio of this
      // picture lies below 1:1, after them).
      {"S\x28\x28\r", 0, 0, "zoom.tga (2:1)"},
      {"S\r", 0, 0, "zoom.tga (8:1)"},
      {"S\x28\r", 0, 0, "zoom.tga (4:1)"},
      {"S\x28\x28\x28\r", 0, 0, "zoom.tga (1:1)"},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.title);
    if (s.menu) {
      // Alt+V opens the View menu; letters, Down (0x28) and Enter choose in it.
      ASSERT_TRUE(ui::Foreground(r.frame));
      CursorOffThePane(r);
      ASSERT_TRUE(ui::SendKey('V', ui::kAlt));
      // The keys once the menu shows: before, they would go to the frame.
      ASSERT_TRUE(ui::WaitTop({.cls = "#32768", .pid = r.app.pid, .visible = true}));
      for (const char *k = s.menu; *k; k++) ASSERT_TRUE(ui::SendKey(*k == '\r' ? VK_RETURN : (UINT)(unsigned char)*k));
    } else if (!s.mods) {
      ASSERT_TRUE(ui::Foreground(r.frame));
      CursorOffThePane(r);
      ASSERT_TRUE(ui::SendKey(s.key));
    } else {
      // Ctrl accelerators need real keys; these zooms are idempotent, so a
      // press taken by another program's window is pressed again.
      for (int tries = 0; tries < 3 && ui::Text(child) != s.title; tries++) {
        ASSERT_TRUE(ui::Foreground(r.frame));
        CursorOffThePane(r);
        ASSERT_TRUE(ui::SendKey(s.key, s.mods));
        ui::WaitUntil([&] { return ui::Text(child) == s.title; }, ui::kShortWait);
      }
    }
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == s.title; })) << ui::Text(child);
    EXPECT_TRUE(ui::WaitUntil([&] { return WrongForTitle(child, w, h) == 0; }))
        << WrongForTitle(child, w, h) << " wrong pixels";
    if (!strcmp(s.title, "zoom.tga (8:1)")) ui::Screenshot(r.frame, "menus_zoom_8to1.bmp");
  }

  // Zoom In with the cursor over the picture keeps the pixel under the
  // cursor and brings it to the pane's middle.
  HWND pane = PaneOf(child);
  const RECT c = ui::ClientRect(pane);
  const POINT at = {c.right / 2 + 90, c.bottom / 2 + 60}, middle = {c.right / 2, c.bottom / 2};
  const POINT under = PlaceOf(ui::PixelAt(pane, at.x, at.y));
  ASSERT_TRUE(ui::Foreground(r.frame));
  const POINT screen = ui::ToScreen(pane, at.x, at.y);
  SetCursorPos(screen.x, screen.y);
  ASSERT_TRUE(ui::SendKey(VK_F8));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == "zoom.tga (2:1)"; })) << ui::Text(child);
  EXPECT_TRUE(ui::WaitUntil([&] {
    const POINT shown = PlaceOf(ui::PixelAt(pane, middle.x, middle.y));
    return std::abs(shown.x - under.x) <= 1 && std::abs(shown.y - under.y) <= 1;
  })) << "the pixel under the cursor is not in the middle";
}

TEST(ViewMenuUi, WheelAndPageKeysScrollThePicture) {
  const int w = 1600, h = 1200;
  Running r = StartOn("menus_scroll", {{"scroll.tga", PlacePicture(w, h)}});
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "scroll.tga (P)");
  ASSERT_TRUE(child);
  // Zoom commands wait for the load, which may hold the image a moment after
  // the picture shows: 1:1 is asked until it is taken.
  ASSERT_TRUE(ui::WaitUntil([&] { return WrongForTitle(child, w, h) == 0; }, ui::kStartWait));
  ASSERT_TRUE(ui::PostCommandUntil(r.frame, CMD_View1to1, [&] { return ui::Text(child) == "scroll.tga (1:1)"; }));
  HWND pane = PaneOf(child);
  ASSERT_TRUE(ui::WaitUntil([&] { return WrongForTitle(child, w, h) == 0; }));
  const RECT c = ui::ClientRect(pane);
  // The image place shown at the pane's top left corner.
  auto corner = [&] { return PlaceOf(ui::PixelAt(pane, 0, 0)); };
  auto wait = [&](auto moved) { return ui::WaitUntil([&] { return moved(corner()); }); };
  ASSERT_TRUE(ui::Foreground(r.frame));

  // End: the image's bottom right corner, redrawn whole.
  const POINT end = {w - c.right, c.bottom - 1};
  ASSERT_TRUE(ui::SendKey(VK_END));
  EXPECT_TRUE(wait([&](POINT p) { return p.x == end.x && p.y == end.y; })) << corner().x << "," << corner().y;
  EXPECT_TRUE(ui::WaitUntil([&] { return WrongForTitle(child, w, h) == 0; }));

  // A notch of the wheel away from the user scrolls up by the system's lines
  // (an eighth of the pane each), with Shift left; towards the user, back.
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const POINT up = {end.x, std::min<LONG>(end.y + (LONG)lines * (c.bottom / 8), h - 1)};
  const POINT left = {std::max<LONG>(end.x - (LONG)lines * (c.right / 8), 0), up.y};
  ASSERT_TRUE(ui::Wheel(pane, c.right / 2, c.bottom / 2, 1));
  EXPECT_TRUE(wait([&](POINT p) { return p.x == up.x && p.y == up.y; })) << corner().x << "," << corner().y;
  ASSERT_TRUE(ui::Wheel(pane, c.right / 2, c.bottom / 2, 1, ui::kShift));
  EXPECT_TRUE(wait([&](POINT p) { return p.x == left.x && p.y == left.y; })) << corner().x << "," << corner().y;
  ASSERT_TRUE(ui::Wheel(pane, c.right / 2, c.bottom / 2, -1, ui::kShift));
  ASSERT_TRUE(ui::Wheel(pane, c.right / 2, c.bottom / 2, -1));
  EXPECT_TRUE(wait([&](POINT p) { return p.x == end.x && p.y == end.y; })) << corner().x << "," << corner().y;

  // Page Up shows the part above, Ctrl+Page Up the part to the left, each
  // stopping at the image's edge.
  ASSERT_TRUE(ui::SendKey(VK_PRIOR));
  EXPECT_TRUE(wait([&](POINT p) { return p.x == end.x && p.y == std::min<LONG>(2 * c.bottom - 1, h - 1); }))
      << corner().x << "," << corner().y;
  ASSERT_TRUE(ui::SendKey(VK_PRIOR, ui::kCtrl));
  EXPECT_TRUE(wait([&](POINT p) { return p.x == std::max<LONG>(w - 2 * c.right, 0); }))
      << corner().x << "," << corner().y;

  // Home: the image's top left corner.
  ASSERT_TRUE(ui::SendKey(VK_HOME));
  EXPECT_TRUE(wait([&](POINT p) { return p.x == 0 && p.y == h - 1; })) << corner().x << "," << corner().y;
}

TEST(ViewMenuUi, TheZoomToolsBandZoomsToTheRatioThatShowsIt) {
  const int w = 240, h = 180;
  Running r = StartOn("menus_zoomtool", {{"band.tga", PlacePicture(w, h)}});
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "band.tga (1:1)");
  ASSERT_TRUE(child);
  HWND pane = PaneOf(child);
  ASSERT_TRUE(ui::WaitUntil([&] { return WrongForTitle(child, w, h) == 0; }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_ToolsZoom));
  // A band a third of the pane each way: 2:1 shows it whole, 4:1 would not.
  // The display is shared with other tests' windows, which can take a real
  // drag meant for this one: a drag that changed nothing is made again.
  for (int tries = 0; tries < 5 && ui::Text(child) == "band.tga (1:1)"; tries++) {
    ASSERT_TRUE(ui::Foreground(r.frame));
    ASSERT_TRUE(ui::Drag(pane, POINT{40, 40}, POINT{120, 100}));
    ui::WaitUntil([&] { return ui::Text(child) != "band.tga (1:1)"; }, 3000);
  }
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == "band.tga (2:1)"; })) << ui::Text(child);
  EXPECT_TRUE(ui::WaitUntil([&] { return WrongForTitle(child, w, h) == 0; })) << WrongForTitle(child, w, h);
  ui::Screenshot(r.frame, "menus_zoomtool.bmp");
}

TEST(WindowMenuUi, NewWindowsCascadeTitledAndNextAndPreviousVisitThem) {
  Running r = StartOn(
      "menus_windows",
      {{"a.tga", PlacePicture(200, 150)}, {"b.tga", PlacePicture(210, 140)}, {"c.tga", PlacePicture(190, 160)}});
  ASSERT_TRUE(r.frame);
  HWND a = WaitImageChild(r, "a.tga (1:1)"), b = WaitImageChild(r, "b.tga (1:1)"), c = WaitImageChild(r, "c.tga (1:1)");
  ASSERT_TRUE(a && b && c);
  ui::Screenshot(r.frame, "menus_windows.bmp");
  // Each a caption's height right of and below the one opened before it
  // (the three load at once: whichever came first is top left).
  const int step = GetSystemMetrics(SM_CYCAPTION);
  std::vector<RECT> places = {ui::WindowRect(a), ui::WindowRect(b), ui::WindowRect(c)};
  std::sort(places.begin(), places.end(), [](const RECT &x, const RECT &y) { return x.left < y.left; });
  for (int i = 1; i < 3; i++) {
    EXPECT_EQ(places[i].left - places[i - 1].left, step) << i;
    EXPECT_EQ(places[i].top - places[i - 1].top, step) << i;
  }

  // Next Window goes round the three, Previous back.
  HWND start = nullptr;
  ASSERT_TRUE(ui::WaitUntil([&] { return (start = ActiveChild(r)) == a || start == b || start == c; }));
  std::vector<HWND> forward, backward;
  for (int i = 0; i < 3; i++) {
    HWND was = ActiveChild(r);
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowNext));
    ASSERT_TRUE(ui::WaitUntil([&] { return ActiveChild(r) != was; })) << "Next Window did nothing";
    forward.push_back(ActiveChild(r));
  }
  EXPECT_EQ(forward.back(), start);
  EXPECT_EQ(std::set<HWND>(forward.begin(), forward.end()).size(), 3u);
  for (int i = 0; i < 3; i++) {
    HWND was = ActiveChild(r);
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowPrevious));
    ASSERT_TRUE(ui::WaitUntil([&] { return ActiveChild(r) != was; })) << "Previous Window did nothing";
    backward.push_back(ActiveChild(r));
  }
  EXPECT_EQ(backward, (std::vector<HWND>{forward[1], forward[0], start}));

  // Pictures larger than the frame open nearly as large as the client area,
  // and still cascade within it, as Window > Cascade (Shift+F5) puts them.
  std::string names;
  for (const char *name : {"d.tga", "e.tga", "f.tga", "g.tga", "h.tga"}) {
    ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(r.dir, name), tgafiles::Encode(PlacePicture(1600, 1200), {})));
    names += std::string(names.empty() ? "" : " ") + name;
  }
  ui::Process more = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), names, r.dir);
  ASSERT_TRUE(more.WaitExit(ui::kStartWait));
  for (const char *title : {"d.tga (P)", "e.tga (P)", "f.tga (P)", "g.tga (P)", "h.tga (P)"})
    ASSERT_TRUE(WaitImageChild(r, title)) << title;
  auto outside = [&] {
    const RECT c = ui::ClientRect(MdiClient(r));
    std::string off;
    for (HWND w : program::ImageWindows(r.frame)) {
      RECT place = ui::WindowRect(w);
      MapWindowPoints(nullptr, MdiClient(r), (POINT *)&place, 2);
      if (place.left < 0 || place.top < 0 || place.right > c.right || place.bottom > c.bottom) off += ui::Text(w) + " ";
    }
    return off;
  };
  EXPECT_EQ(outside(), "") << "run off the client area";
  ui::Screenshot(r.frame, "menus_windows_cascaded.bmp");
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::SendKey(VK_F5, ui::kShift));
  ui::Pause(500);
  EXPECT_EQ(outside(), "") << "Window > Cascade ran them off the client area";
}

// The recent files a.tga (newest) and b.tga, a.tga open: an entry whose file
// is open brings its window forward and moves to the top, one not open opens.
TEST(WindowMenuUi, ARecentFileAlreadyOpenComesForwardInsteadOfOpeningAgain) {
  const std::string dir = ui::MakeZadiriFolder("menus_recent");
  for (const char *name : {"a.tga", "b.tga"})
    ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, name), tgafiles::Encode(PlacePicture(1600, 1200), {})));
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI"), std::ios::binary)
      << "FileMenuImageName1, \"" << ui::JoinPath(dir, "a.tga") << "\"\r\nFileMenuImageName2, \""
      << ui::JoinPath(dir, "b.tga") << "\"\r\n";
  Running r;
  r.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "a.tga", dir);
  ASSERT_TRUE(r.app);
  r.frame = r.app.WaitFrame("FRAMECLASS");
  ASSERT_TRUE(r.frame);
  HWND a = WaitImageChild(r, "a.tga (P)");
  ASSERT_TRUE(a);
  // A file goes to the top of the list when its load is done.
  ASSERT_TRUE(WaitLoaded(r, a, "a.tga"));
  auto imageWindows = [&] { return ui::ChildWindows(MdiClient(r), {.cls = "CHILDCLASS"}).size(); };

  // The second entry, b.tga, is not open: it opens.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileOpenRecentFirst + 1));
  HWND b = WaitImageChild(r, "b.tga (P)");
  ASSERT_TRUE(b);
  ASSERT_TRUE(WaitLoaded(r, b, "b.tga"));
  ASSERT_TRUE(ui::WaitUntil([&] { return ActiveChild(r) == b; }));
  // Now a.tga is second: it is open, so its window comes forward.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileOpenRecentFirst + 1));
  EXPECT_TRUE(ui::WaitUntil([&] { return ActiveChild(r) == a; })) << "a.tga's window did not come forward";
  // ... and b.tga is second again.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileOpenRecentFirst + 1));
  EXPECT_TRUE(ui::WaitUntil([&] { return ActiveChild(r) == b; })) << "b.tga's window did not come forward";
  // Window Next answers after the commands before it: no window was added.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowNext));
  ASSERT_TRUE(ui::WaitUntil([&] { return ActiveChild(r) == a; }));
  EXPECT_EQ(imageWindows(), 2u);

  // The settings keep the order the activations made: b.tga newest.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  ASSERT_TRUE(r.app.WaitExit());
  std::ifstream in(ui::JoinPath(dir, "ZADIRI.INI"), std::ios::binary);
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t first = ini.find("FileMenuImageName1,"), second = ini.find("FileMenuImageName2,");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(ini.substr(first, ini.find('\n', first) - first).find("b.tga"), std::string::npos);
  EXPECT_NE(ini.substr(second, ini.find('\n', second) - second).find("a.tga"), std::string::npos);
}

TEST(MenuMessagesUi, CommandsNotThereYetSayWhichAsTheMenuShowsIt) {
  Running r = StartOn("menus_messages", {{"m.tga", PlacePicture(64, 48)}});
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitImageChild(r, "m.tga (1:1)"));
  struct Case {
    int command;
    UINT key;          // given by its shortcut when not 0 (with Ctrl)
    const char *text;  // the menu and the item, as shown without '&' and shortcut
  } cases[] = {
      {CMD_HelpContents, 0, kNoWinHelp}, {CMD_HelpSearch, 0, kNoWinHelp},   {CMD_HelpOnHelp, 0, kNoWinHelp},
      {CMD_HelpFind, 0, kNoWinHelp},     {CMD_HelpWhatsNew, 0, kNoWinHelp},
  };
  for (const Case &c : cases) {
    if (c.key) {
      ASSERT_TRUE(ui::Foreground(r.frame));
      ASSERT_TRUE(ui::SendKey(c.key, ui::kCtrl));
    } else {
      ASSERT_TRUE(ui::PostCommand(r.frame, c.command));
    }
    HWND box = ui::WaitDialog(r.app.pid);
    ASSERT_TRUE(box) << c.command;
    // Above the frame, which waits for it.
    EXPECT_EQ(ui::OwnerOf(box), r.frame) << c.text;
    EXPECT_FALSE(ui::IsEnabled(r.frame)) << c.text;
    std::vector<std::string> texts = BoxTexts(r, 1);
    ASSERT_EQ(texts.size(), 1u) << c.command;
    EXPECT_EQ(texts[0], c.text);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(r.frame); })) << c.text;
  }
  // Print Setup goes to the print dialog: wine, without printers, first says
  // to install one; the program adds no message of its own after it.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FilePrintSetup));
  std::vector<std::string> printer = BoxTexts(r, 1);
  ASSERT_EQ(printer.size(), 1u);
  EXPECT_NE(printer[0].find("you need to install a printer"), std::string::npos) << printer[0];
  // Wine's print dialog may flash a window of its own while it gives up; a
  // box of the program's would stay until answered.
  for (int flashes = 0; flashes < 3; flashes++) {
    HWND extra = ui::WaitDialog(r.app.pid, nullptr, 500);
    if (!extra) break;
    EXPECT_TRUE(ui::WaitGone(extra)) << ui::ReadMessageBox(extra).text;
  }
  // F1 asks for help that cannot be shown: it says so.
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::SendKey(VK_F1));
  HWND box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  ui::Screenshot(box, "menus_help.bmp");
  EXPECT_EQ(ui::ReadMessageBox(box).text, kNoWinHelp);
  ui::PressButton(box, IDOK);
  EXPECT_TRUE(ui::WaitGone(box));
  // One box each: nothing follows.
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 500));

  // The Photo CD import entry is not in this version, and says so under its name.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FilePhotoCDImport));
  box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  ScreenshotOnceDrawn(box, "menus_photocd.bmp");
  const ui::MessageBoxInfo pcd = ui::ReadMessageBox(box);
  EXPECT_EQ(pcd.caption, "PhotoCD Import");
  EXPECT_EQ(pcd.text, "This Option Not Available in This Version");
  ui::PressButton(box, IDOK);
  EXPECT_TRUE(ui::WaitGone(box));
}

TEST(MenuMessagesUi, FullImageCommandsAskBeforeTheyAct) {
  ui::DebugWindow trace;  // the recorder's lines
  Running r = StartOn("menus_fullimage", {{"f.tga", PlacePicture(1600, 1200)}});
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "f.tga (P)");
  ASSERT_TRUE(child);
  ASSERT_TRUE(WaitLoaded(r, child, "f.tga"));
  // Cancel ends it there; a queue recording meanwhile records it all the same.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));  // Edit, Queue, Record On
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
  HWND box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  ScreenshotOnceDrawn(box, "menus_applyfull.bmp");
  ui::MessageBoxInfo asked = ui::ReadMessageBox(box);
  EXPECT_EQ(asked.text, "Apply Color to Full Image?");
  EXPECT_EQ(asked.caption, "ZAN");
  ui::PressButton(box, IDCANCEL);
  ASSERT_TRUE(ui::WaitGone(box));
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 500));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));  // Record Off
  EXPECT_NE(trace.WaitLine("Queue recorded: EditApplyFull"), "");
  // OK goes on to the cut, which takes the picture without another word.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditCut));
  box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::ReadMessageBox(box).text, "Cut Full Image to Clipboard?");
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 2000));
}

TEST(MenuMessagesUi, TheTutorialSaysWhereItsFileGoesAndThenThatHelpCannotShow) {
  const std::string dir = ui::MakeZadiriFolder("menus_tutorial");
  ui::DebugWindow trace;  // the trace keeps what WinHelp would have been asked
  Running r;
  r.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "", dir);
  ASSERT_TRUE(r.app);
  r.frame = r.app.WaitFrame("FRAMECLASS");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_HelpTutorial));
  HWND box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  ScreenshotOnceDrawn(box, "menus_tutorial.bmp");
  const std::string text = ui::ReadMessageBox(box).text;
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  EXPECT_EQ(text.rfind("The Tutorial Is Not Installed.\n", 0), 0u) << text;
  EXPECT_NE(text.find("ZANTUT.HLP"), std::string::npos) << text;
  EXPECT_NE(text.find("menus_tutorial\\\n"), std::string::npos) << "the program's folder: " << text;
  // Installed, it still needs WinHelp.
  std::ofstream(ui::JoinPath(dir, "ZANTUT.HLP"), std::ios::binary) << "?_";
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_HelpTutorial));
  std::vector<std::string> texts = BoxTexts(r, 1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], kNoWinHelp);
  EXPECT_NE(trace.WaitLine("WinHelp ZANTUT.HLP: command 11, data 0"), "");  // HELP_FINDER
  // Each Help menu command, as it would ask WinHelp: Find looks the index up
  // by keyword (HELP_KEY 257), the keyword kept empty while no queue editor
  // has given one.
  const struct {
    int command;
    const char *asks;
  } kHelp[] = {
      {CMD_HelpContents, "command 11, data 0"},    // HELP_FINDER
      {CMD_HelpSearch, "command 261, key \"\""},   // HELP_PARTIALKEY
      {CMD_HelpOnHelp, "command 4, data 0"},       // HELP_HELPONHELP
      {CMD_HelpFind, "command 257, key \"\""},     // HELP_KEY
      {CMD_HelpWhatsNew, "command 1, data 6807"},  // HELP_CONTEXT
  };
  for (const auto &h : kHelp) {
    trace.Clear();
    ASSERT_TRUE(ui::PostCommand(r.frame, h.command));
    texts = BoxTexts(r, 1);
    ASSERT_EQ(texts.size(), 1u) << h.command;
    EXPECT_EQ(texts[0], kNoWinHelp);
    const std::vector<std::string> lines = trace.Lines();
    std::string asked;
    for (const std::string &l : lines)
      if (l.find("WinHelp ZANHELP.HLP: ") != std::string::npos) asked = l.substr(l.find(": ") + 2);
    EXPECT_EQ(asked, h.asks) << h.command;
  }
}
