// What a user sees of a picture in the whole program: a TIFF written by
// netpbm opened from the command line, scrolled with real clicks on the
// scroll-bar arrows and troughs and drags of the thumbs at several zooms,
// refreshed; every pane pixel is compared with the file's pixel at its place.
// Every pixel of the pictures names its own place, so a repeated, stale or
// shifted block shows up wherever it lies.
#include "tests/support/hostcmd.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// File pixel (x, y), rows counted from the top, has the 24-bit colour
// y * width + x + 1: never black, so no pixel looks like the black beside
// an image.
COLORREF CodeColour(int width, int x, int y) {
  const uint32_t c = (uint32_t)y * (uint32_t)width + (uint32_t)x + 1;
  return RGB(c >> 16, (c >> 8) & 255, c & 255);
}

bool DecodeColour(int width, int height, COLORREF c, int *x, int *y) {
  const uint32_t code = ((uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c));
  if (code == 0 || code > (uint32_t)width * (uint32_t)height) return false;
  *x = (int)((code - 1) % (uint32_t)width), *y = (int)((code - 1) / (uint32_t)width);
  return true;
}

// The coded picture as a TIFF file made by netpbm's pnmtotiff.
bool WriteCodedTiff(const std::string &dir, const char *name, int width, int height) {
  const std::string ppm = ui::JoinPath(dir, "coded.ppm");
  {
    std::ofstream f(ppm, std::ios::binary | std::ios::trunc);
    f << "P6\n" << width << " " << height << "\n255\n";
    std::vector<char> row((size_t)width * 3);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        const COLORREF c = CodeColour(width, x, y);
        row[(size_t)x * 3] = (char)GetRValue(c), row[(size_t)x * 3 + 1] = (char)GetGValue(c);
        row[(size_t)x * 3 + 2] = (char)GetBValue(c);
      }
      f.write(row.data(), (std::streamsize)row.size());
    }
    if (!f) return false;
  }
  const bool made = hostcmd::Run("pnmtotiff -lzw '" + hostcmd::HostPath(ppm) + "'", ui::JoinPath(dir, name));
  DeleteFileA(ppm.c_str());
  return made;
}

struct Viewer {
  ui::Process app;
  HWND frame = nullptr, mdi = nullptr, child = nullptr, pane = nullptr;
  int width = 0, height = 0;  // the picture's
  std::string name;
};

void SizeChild(const Viewer &v, int clientW, int clientH) {
  RECT want = {0, 0, clientW, clientH};
  AdjustWindowRectEx(&want, (DWORD)GetWindowLongA(v.child, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongA(v.child, GWL_EXSTYLE));
  SetWindowPos(v.child, HWND_TOP, 0, 0, want.right - want.left, want.bottom - want.top, 0);
}

// Sizes the image window so that its pane, inside the scroll bars, is
// width x height pixels.
bool SizePane(const Viewer &v, int width, int height) {
  for (int tries = 0; tries < 4; tries++) {
    const RECT child = ui::ClientRect(v.child), pane = ui::ClientRect(v.pane);
    if (pane.right == width && pane.bottom == height) return true;
    SizeChild(v, child.right + width - pane.right, child.bottom + height - pane.bottom);
    ui::WaitUntil(
        [&] { return ui::ClientRect(v.child).right != child.right || ui::ClientRect(v.child).bottom != child.bottom; },
        1000);
  }
  const RECT pane = ui::ClientRect(v.pane);
  return pane.right == width && pane.bottom == height;
}

// ZADIRI started on a coded picture in a folder of its own; the image
// window sized to a client of clientW x clientH, so that it scrolls.
bool OpenCoded(Viewer &v, const char *folder, int width, int height, int clientW, int clientH,
               const std::string &ini = "") {
  const std::string dir = ui::MakeZadiriFolder(folder);
  v.width = width, v.height = height, v.name = "coded.tif";
  // The pictures are read whole at open: these tests are about what scrolling
  // and zooming draw from image memory. (Opened fast, with rows paged from the
  // file as they show, a thumb dragged in six quick steps sometimes leaves the
  // view where it was; that path is the page-zoom test's in documents_ui_test.)
  // The toolbox is put away: the pane is compared with the file whole.
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << ini << "FileOpenMode, 1\nToolboxVisible, 0\n";
  if (dir.empty() || !WriteCodedTiff(dir, v.name.c_str(), width, height)) return false;
  v.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), v.name, dir);
  if (!v.app) return false;
  v.frame = v.app.WaitFrame("FRAMECLASS");
  v.mdi = v.frame ? ui::FindChild(v.frame, {.cls = "MDICLIENT"}) : nullptr;
  v.child = v.mdi
                ? ui::WaitChild(v.mdi, {.cls = "CHILDCLASS", .prefix = "coded.tif (", .visible = true}, ui::kStartWait)
                : nullptr;
  v.pane = v.child ? ui::FindChild(v.child, {.cls = "CHILDIMAGECLASS"}) : nullptr;
  if (!v.pane) return false;
  SizeChild(v, clientW, clientH);
  if (!ui::Foreground(v.frame) || !ui::WaitUntil([&] { return ui::ClientRect(v.child).right == clientW; }))
    return false;
  // The window has its title from the start: the picture is read once the
  // pane's corners show pixels of the file (the load holds the image till then).
  return ui::WaitUntil(
      [&] {
        ui::Picture shot = ui::Capture(v.pane, true);
        if (shot.width <= 0 || shot.height <= 0) return false;
        int x, y;
        for (POINT c :
             {POINT{0, 0}, POINT{shot.width - 1, 0}, POINT{0, shot.height - 1}, POINT{shot.width - 1, shot.height - 1}})
          if (!DecodeColour(v.width, v.height, shot.At(c.x, c.y), &x, &y)) return false;
        return true;
      },
      ui::kStartWait);
}

// The ratio the window's title shows: "name (2:1)", or 0:0 for the page "(P)".
bool TitleRatio(const Viewer &v, int *num, int *den) {
  const std::string t = ui::Text(v.child);
  const size_t at = t.rfind(" (");
  if (at == std::string::npos) return false;
  if (t.compare(at, 4, " (P)") == 0) return *num = *den = 0, true;
  return sscanf(t.c_str() + at, " (%d:%d)", num, den) == 2;
}

// Zooms to num:den with the zoom tool (a click zooms in, a right click out,
// about the pane's middle), reading the ratio from the title.
bool ZoomTo(Viewer &v, int num, int den) {
  bool in = true;
  int clicks = 0;
  for (int step = 0; step < 12; step++) {
    int n = 0, d = 0;
    if (!TitleRatio(v, &n, &d)) return false;
    if (n == num && d == den) return true;
    if (n) in = (int64_t)n * den < (int64_t)num * d;  // the page ratio: on the way we were going
    // Near the middle, never twice at one place (that would be a double
    // click); a click the window missed while it settled, or while the load
    // still held the picture, is given again.
    const std::string before = ui::Text(v.child);
    bool changed = false;
    const DWORD start = GetTickCount();
    while (!changed && GetTickCount() - start < ui::kStartWait) {
      // Tools > Zoom, again with each try: the pick is refused while the
      // load still holds the picture, as every tool's is.
      ui::PostCommand(v.frame, 2103);
      const RECT c = ui::ClientRect(v.pane);
      const int off = ++clicks % 2 ? 8 : -8;
      ui::Click(v.pane, c.right / 2, c.bottom / 2 + off, in ? ui::kLeft : ui::kRight);
      changed = ui::WaitUntil([&] { return ui::Text(v.child) != before; }, ui::kShortWait);
    }
    if (!changed) return false;
  }
  return false;
}

// The file columns and rows that the pane's edges show, and how many pane
// columns and rows each of those shows.
struct Shown {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  int x0run = 0, y0run = 0, x1run = 0, y1run = 0;
};

// How many entries at the front (or the back) of s repeat its first (last).
int EdgeRun(const std::vector<int> &s, bool back) {
  const int n = (int)s.size();
  int run = 0;
  while (run < n && s[back ? n - 1 - run : run] == s[back ? n - 1 : 0]) run++;
  return run;
}

// Nearest samples along one axis at num:den (one of them 1): enlarged, each
// file column shows num times in a row (the runs at the pane's edges may be
// cut short); reduced, every den-th column shows (the step to the file's
// edge shorter, or longer up to the edge itself, which the view keeps
// reachable).
std::string CheckSteps(const std::vector<int> &s, int num, int den, int size, const char *axis) {
  const int n = (int)s.size();
  char text[160];
  if (num >= den) {
    int start = 0;
    for (int i = 1; i <= n; i++) {
      if (i < n && s[i] == s[i - 1]) continue;
      const int run = i - start;
      const bool first = start == 0, last = i == n;
      const bool ok = (!first && !last) ? run == num : run <= num;
      if (!ok || (i < n && s[i] != s[i - 1] + 1)) {
        snprintf(text, sizeof text, "%s %d to %d show file %s %d, then %d", axis, start, i - 1, axis, s[start],
                 i < n ? s[i] : -1);
        return text;
      }
      start = i;
    }
    return "";
  }
  for (int i = 1; i < n; i++) {
    const int step = s[i] - s[i - 1];
    const bool edge = (i == n - 1 && s[i] == size - 1) || (i == 1 && s[0] == 0);
    if (step != den && !(edge && step >= 1 && step < 2 * den)) {
      snprintf(text, sizeof text, "%s %d shows file %s %d after %d", axis, i, axis, s[i], s[i - 1]);
      return text;
    }
  }
  return "";
}

// "" when every pixel of the pane shows the file's pixel at its place for
// num:den; otherwise what is wrong first.
std::string CheckPane(const Viewer &v, int num, int den, Shown *shown) {
  const ui::Picture p = ui::Capture(v.pane, true);
  if (p.width <= 0 || p.height <= 0) return "nothing captured";
  std::vector<int> cols(p.width), rows(p.height);
  char text[200];
  int fx, fy;
  for (int x = 0; x < p.width; x++) {
    if (!DecodeColour(v.width, v.height, p.At(x, 0), &cols[x], &fy)) {
      snprintf(text, sizeof text, "window (%d,0) shows %06lx, no pixel of the file", x, (unsigned long)p.At(x, 0));
      return text;
    }
  }
  for (int y = 0; y < p.height; y++) {
    if (!DecodeColour(v.width, v.height, p.At(0, y), &fx, &rows[y])) {
      snprintf(text, sizeof text, "window (0,%d) shows %06lx, no pixel of the file", y, (unsigned long)p.At(0, y));
      return text;
    }
  }
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      if (p.At(x, y) != CodeColour(v.width, cols[x], rows[y])) {
        if (!DecodeColour(v.width, v.height, p.At(x, y), &fx, &fy)) fx = fy = -1;
        snprintf(text, sizeof text, "window (%d,%d) shows file pixel (%d,%d) instead of (%d,%d)", x, y, fx, fy, cols[x],
                 rows[y]);
        return text;
      }
  std::string bad = CheckSteps(cols, num, den, v.width, "column");
  if (bad.empty()) bad = CheckSteps(rows, num, den, v.height, "row");
  if (!bad.empty()) return bad;
  *shown = Shown{cols.front(),         rows.front(),         cols.back(),         rows.back(),
                 EdgeRun(cols, false), EdgeRun(rows, false), EdgeRun(cols, true), EdgeRun(rows, true)};
  return "";
}

// The pane's scroll bars as a user finds them on the screen.
struct Bars {
  int cw, ch;          // the pane's client size
  int hThick, hArrow;  // the horizontal bar's height and arrow width
  int vThick, vArrow;  // the vertical bar's width and arrow height
};

Bars BarsOf(const Viewer &v) {
  const RECT c = ui::ClientRect(v.pane);
  return Bars{c.right,
              c.bottom,
              GetSystemMetrics(SM_CYHSCROLL),
              GetSystemMetrics(SM_CXHSCROLL),
              GetSystemMetrics(SM_CXVSCROLL),
              GetSystemMetrics(SM_CYVSCROLL)};
}

// The thumb of a bar along its middle line, in pane client coordinates: the
// span between the arrows that differs from the trough's colour (the colour
// most of the track shows); false when none shows.
bool FindThumb(const Viewer &v, bool horizontal, int *from, int *to) {
  const Bars b = BarsOf(v);
  const ui::Picture p = ui::Capture(v.pane, false);
  const RECT wr = ui::WindowRect(v.pane);
  const POINT origin = ui::ToScreen(v.pane, 0, 0);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;  // client (0,0) in the capture
  const int n = horizontal ? b.cw : b.ch, arrow = horizontal ? b.hArrow : b.vArrow;
  std::vector<COLORREF> line;
  for (int i = arrow; i < n - arrow; i++)
    line.push_back(horizontal ? p.At(ox + i, oy + b.ch + b.hThick / 2) : p.At(ox + b.cw + b.vThick / 2, oy + i));
  if (line.empty()) return false;
  std::map<COLORREF, int> counts;
  for (COLORREF c : line) counts[c]++;
  COLORREF trough = line[0];
  for (auto [c, k] : counts)
    if (k > counts[trough]) trough = c;
  *from = *to = -1;
  for (int i = 0; i < (int)line.size(); i++)
    if (line[i] != trough) {
      if (*from < 0) *from = arrow + i;
      *to = arrow + i;
    }
  return *from >= 0 && *to - *from >= 3;
}

enum Act {
  kRightArrow,
  kLeftArrow,
  kDownArrow,
  kUpArrow,
  kPageRight,
  kPageLeft,
  kPageDown,
  kPageUp,
  kThumbRight,
  kThumbLeft,
  kThumbDown,
  kThumbUp,
  kRefresh,
  kEnd,
  kHome
};

const char *ActName(Act a) {
  static const char *names[] = {"right arrow",
                                "left arrow",
                                "down arrow",
                                "up arrow",
                                "right trough",
                                "left trough",
                                "lower trough",
                                "upper trough",
                                "thumb dragged right",
                                "thumb dragged left",
                                "thumb dragged down",
                                "thumb dragged up",
                                "F5",
                                "End",
                                "Home"};
  return names[a];
}

// Does what a user does for act; false when the bar does not allow it.
bool DoAct(Viewer &v, Act a) {
  const Bars b = BarsOf(v);
  const int hy = b.ch + b.hThick / 2, vx = b.cw + b.vThick / 2;
  int from = 0, to = 0;
  switch (a) {
    case kRightArrow: return ui::Click(v.pane, b.cw - b.hArrow / 2, hy);
    case kLeftArrow: return ui::Click(v.pane, b.hArrow / 2, hy);
    case kDownArrow: return ui::Click(v.pane, vx, b.ch - b.vArrow / 2);
    case kUpArrow: return ui::Click(v.pane, vx, b.vArrow / 2);
    case kPageRight:
      return FindThumb(v, true, &from, &to) && to + 4 < b.cw - b.hArrow &&
             ui::Click(v.pane, (to + b.cw - b.hArrow) / 2, hy);
    case kPageLeft:
      return FindThumb(v, true, &from, &to) && from - 4 > b.hArrow && ui::Click(v.pane, (from + b.hArrow) / 2, hy);
    case kPageDown:
      return FindThumb(v, false, &from, &to) && to + 4 < b.ch - b.vArrow &&
             ui::Click(v.pane, vx, (to + b.ch - b.vArrow) / 2);
    case kPageUp:
      return FindThumb(v, false, &from, &to) && from - 4 > b.vArrow && ui::Click(v.pane, vx, (from + b.vArrow) / 2);
    case kThumbRight:
    case kThumbLeft:
      return FindThumb(v, true, &from, &to) &&
             ui::Drag(v.pane, {(from + to) / 2, hy}, {a == kThumbRight ? b.cw - 2 : 1, hy}, 6);
    case kThumbDown:
    case kThumbUp:
      return FindThumb(v, false, &from, &to) &&
             ui::Drag(v.pane, {vx, (from + to) / 2}, {vx, a == kThumbDown ? b.ch - 2 : 1}, 6);
    case kRefresh:
      // F5, then the paint it asks for, done before we look.
      if (!ui::SendKey(VK_F5)) return false;
      ui::WaitUntil([&] { return GetUpdateRect(v.pane, nullptr, FALSE) != 0; }, 500);
      UpdateWindow(v.pane);
      return true;
    case kEnd:
    case kHome: return ui::SendKey(a == kEnd ? VK_END : VK_HOME);
  }
  return false;
}

// Whether the view moved as act should have moved it. End and Home reach the
// picture's corner: enlarged, its corner pixel shows whole, num pane pixels
// each way, like every other.
bool MovedAsAsked(Act a, const Shown &was, const Shown &now, int width, int height, int num) {
  switch (a) {
    case kRightArrow:
    case kPageRight: return now.x0 > was.x0 && now.y0 == was.y0;
    case kLeftArrow:
    case kPageLeft: return now.x0 < was.x0 && now.y0 == was.y0;
    case kDownArrow:
    case kPageDown: return now.y0 > was.y0 && now.x0 == was.x0;
    case kUpArrow:
    case kPageUp: return now.y0 < was.y0 && now.x0 == was.x0;
    case kThumbRight: return now.x1 == width - 1;
    case kThumbLeft: return now.x0 == 0;
    case kThumbDown: return now.y1 == height - 1;
    case kThumbUp: return now.y0 == 0;
    case kRefresh: return now.x0 == was.x0 && now.y0 == was.y0;
    case kEnd:
      return now.x1 == width - 1 && now.y1 == height - 1 && (num == 1 || (now.x1run == num && now.y1run == num));
    case kHome: return now.x0 == 0 && now.y0 == 0 && (num == 1 || (now.x0run == num && now.y0run == num));
  }
  return false;
}

// Whether the view can still move the way act goes.
bool CanMove(Act a, const Shown &s, int width, int height) {
  switch (a) {
    case kRightArrow:
    case kPageRight:
    case kThumbRight: return s.x1 < width - 1;
    case kLeftArrow:
    case kPageLeft:
    case kThumbLeft: return s.x0 > 0;
    case kDownArrow:
    case kPageDown:
    case kThumbDown: return s.y1 < height - 1;
    case kUpArrow:
    case kPageUp:
    case kThumbUp: return s.y0 > 0;
    case kRefresh: return true;
    case kEnd: return s.x1 < width - 1 || s.y1 < height - 1;
    case kHome: return s.x0 > 0 || s.y0 > 0;
  }
  return false;
}

// Does each act in turn at num:den, skipping those the view has no room
// for, and waits after each for the view to have moved as asked and to show
// the file's pixels: the moves made, or -1 (reported) when one went wrong.
int ActAndCompare(Viewer &v, int num, int den, const std::vector<Act> &acts) {
  const std::string ratio = std::to_string(num) + ":" + std::to_string(den);
  Shown was;
  std::string problem;
  if (!ui::WaitUntil([&] { return (problem = CheckPane(v, num, den, &was)).empty(); })) {
    ADD_FAILURE() << ratio << " after zooming: " << problem;
    return -1;
  }
  int moves = 0;
  for (Act a : acts) {
    if (!CanMove(a, was, v.width, v.height)) continue;
    if (!DoAct(v, a)) continue;  // no room in the trough beside the thumb
    Shown now;
    const bool ok = ui::WaitUntil([&] {
      return (problem = CheckPane(v, num, den, &now)).empty() && MovedAsAsked(a, was, now, v.width, v.height, num);
    });
    if (!ok) {
      ui::Screenshot(v.child, "viewer_fault.bmp", true);
      if (problem.empty()) problem = "the view did not move";
      ADD_FAILURE() << ratio << ", " << ActName(a) << " from file column " << was.x0 << ", row " << was.y0 << ": "
                    << problem;
      return -1;
    }
    moves += a != kRefresh;
    was = now;
  }
  return moves;
}

}  // namespace

// Arrows, troughs and thumbs at 1:1, 2:1 and 1:2 (zoomed with the zoom tool):
// after each, every pixel of the pane is the file's pixel at its place.
TEST(ViewerUi, ScrollingShowsTheFilesPixelsAtEveryZoom) {
  Viewer v;
  ASSERT_TRUE(OpenCoded(v, "viewer_scroll", 1600, 1200, 560, 430));
  const std::vector<Act> acts = {kRightArrow, kRightArrow, kRightArrow, kDownArrow, kDownArrow, kDownArrow, kPageRight,
                                 kPageDown,   kLeftArrow,  kUpArrow,    kRefresh,   kPageLeft,  kPageUp,    kThumbRight,
                                 kThumbDown,  kRefresh,    kUpArrow,    kLeftArrow, kPageUp,    kPageLeft,  kThumbLeft,
                                 kThumbUp,    kDownArrow,  kRightArrow, kRefresh};
  struct Zoom {
    int num, den;
  } zooms[] = {{1, 1}, {2, 1}, {1, 2}};
  for (const Zoom &z : zooms) {
    const std::string ratio = std::to_string(z.num) + ":" + std::to_string(z.den);
    ASSERT_TRUE(ZoomTo(v, z.num, z.den)) << ratio << "; the title reads " << ui::Text(v.child);
    const int moves = ActAndCompare(v, z.num, z.den, acts);
    ASSERT_GE(moves, 0);
    EXPECT_GE(moves, 12) << ratio;
    if (z.num == 2) ui::Screenshot(v.child, "viewer_scroll_2to1.bmp", true);
  }
  ui::PostCommand(v.frame, 6013);
  EXPECT_TRUE(v.app.WaitExit());
}

// End and Home (the keys) show the picture's corners whole at every zoom, in
// panes of odd and even sizes: enlarged, the last column and row show as wide
// as every other, and the first ones too.
TEST(ViewerUi, EndAndHomeShowThePicturesCornersWholeInOddAndEvenPanes) {
  Viewer v;
  ASSERT_TRUE(OpenCoded(v, "viewer_ends", 1600, 1200, 560, 430));
  const std::vector<Act> acts = {kEnd, kHome, kRightArrow, kDownArrow, kEnd, kHome};
  struct Pane {
    int width, height;
  } panes[] = {{561, 431}, {560, 430}, {563, 428}};
  struct Zoom {
    int num, den;
  } zooms[] = {{1, 1}, {2, 1}, {4, 1}, {8, 1}, {1, 2}};
  for (const Zoom &z : zooms) {
    const std::string ratio = std::to_string(z.num) + ":" + std::to_string(z.den);
    ASSERT_TRUE(ZoomTo(v, z.num, z.den)) << ratio << "; the title reads " << ui::Text(v.child);
    for (const Pane &p : panes) {
      ASSERT_TRUE(SizePane(v, p.width, p.height)) << p.width << "x" << p.height;
      SCOPED_TRACE(ratio + " in a pane of " + std::to_string(p.width) + "x" + std::to_string(p.height));
      EXPECT_GE(ActAndCompare(v, z.num, z.den, acts), 4);
      if (z.num == 2 && p.width % 2) ui::Screenshot(v.child, "viewer_end_2to1_odd.bmp", true);
    }
  }
  ui::PostCommand(v.frame, 6013);
  EXPECT_TRUE(v.app.WaitExit());
}

// Zoomed out below the window's size, the picture sits in the middle of its
// window and all around it shows the window's background, never what an
// earlier zoom drew there.
TEST(ViewerUi, ZoomingOutLeavesOnlyTheBackgroundAroundThePicture) {
  Viewer v;
  const COLORREF back = RGB(40, 90, 140);
  ASSERT_TRUE(OpenCoded(v, "viewer_ghosts", 800, 800, 560, 430,
                        "MDIWindowColorRed, 40\nMDIWindowColorGrn, 90\nMDIWindowColorBlu, 140\n"));
  struct Zoom {
    int num, den;
  } zooms[] = {{2, 1}, {1, 4}, {1, 1}, {1, 3}};
  for (const Zoom &z : zooms) {
    const std::string ratio = std::to_string(z.num) + ":" + std::to_string(z.den);
    ASSERT_TRUE(ZoomTo(v, z.num, z.den)) << ratio << "; the title reads " << ui::Text(v.child);
    Shown shown;
    std::string problem;
    EXPECT_TRUE(ui::WaitUntil([&] { return (problem = CheckPane(v, z.num, z.den, &shown)).empty(); }))
        << ratio << ": " << problem;
    // The pane's place in the window's client area: outside it, the background.
    RECT pane = ui::WindowRect(v.pane);
    MapWindowPoints(nullptr, v.child, (POINT *)&pane, 2);
    int x = -1, y = -1;
    const bool clean = ui::WaitUntil([&] {
      const ui::Picture p = ui::Capture(v.child, true);
      for (y = 0; y < p.height; y++)
        for (x = 0; x < p.width; x++)
          if ((x < pane.left || x >= pane.right || y < pane.top || y >= pane.bottom) && p.At(x, y) != back)
            return false;
      return p.width > 0;
    });
    if (z.den == 4) ui::Screenshot(v.child, "viewer_zoomed_out.bmp", true);
    EXPECT_TRUE(clean) << ratio << ": the window shows " << std::hex << ui::PixelAt(v.child, x, y) << " at ("
                       << std::dec << x << "," << y << "), beside the pane at (" << pane.left << "," << pane.top
                       << ")-(" << pane.right << "," << pane.bottom << ")";
  }
  ui::PostCommand(v.frame, 6013);
  EXPECT_TRUE(v.app.WaitExit());
}

// The rows of a picture taller than 16 bits can count, from its top to its
// bottom, each where it belongs.
TEST(ViewerUi, EveryRowOfAPictureTallerThan65535RowsShows) {
  Viewer v;
  ASSERT_TRUE(OpenCoded(v, "viewer_tall", 64, 70000, 560, 430));
  const std::vector<Act> acts = {kThumbUp, kDownArrow, kPageDown, kThumbDown, kUpArrow, kPageUp, kThumbUp};
  struct Zoom {
    int num, den;
  } zooms[] = {{2, 1}, {1, 1}};
  for (const Zoom &z : zooms) {
    ASSERT_TRUE(ZoomTo(v, z.num, z.den)) << z.num << ":" << z.den << "; the title reads " << ui::Text(v.child);
    EXPECT_GE(ActAndCompare(v, z.num, z.den, acts), 5) << z.num << ":" << z.den;
  }
  ui::PostCommand(v.frame, 6013);
  EXPECT_TRUE(v.app.WaitExit());
}
