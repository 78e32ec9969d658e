// The display of an image window under Xvfb: a pane over a real row store
// painted at 1:1, enlarged and reduced, compared pixel by pixel with the
// image's nearest samples on the screen; scrolling by the bars, by line and
// page codes and by thumb positions past 16 bits; the screen cache's bands,
// scrolls and settings; ZStretchDIBits with sources of every depth and bad
// rectangles; the page zoom of a frame with no room; palette-display rows.
#include "core/display/display.h"
#include "core/tasks/blockrun.h"
#include "core/windows/imagewin.h"
#include "core/util/dither.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "core/tasks/tasks.h"
#include "geometry/geometry.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include "tests/support/testthread.h"
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace taskimages;

// Every pixel tells where it came from: blue the column's low byte, green
// the row's, red the high bits of both.
void PatternPixel(int x, int y, uint8_t *p) {
  p[0] = (uint8_t)x;
  p[1] = (uint8_t)y;
  p[2] = (uint8_t)(((x >> 8) & 15) | ((y >> 8) << 4));
  p[3] = 0;
}
COLORREF PatternColour(int x, int y) {
  uint8_t p[4];
  PatternPixel(x, y, p);
  return RGB(p[2], p[1], p[0]);
}

class Display : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureFrame();
    if (!g_screen) {
      ASSERT_EQ(InitScreenDevice(), 1);
    }
    spill_ = new SpillSetup("display_spill", 65536);
    spill_->Budget(2048);
  }
  static void TearDownTestSuite() {
    delete spill_;
    spill_ = nullptr;
  }
  void TearDown() override {
    for (Image &im : images_) DestroyImage(im);
    images_.clear();
  }

  // A patterned image in a child whose client area is width x height, at page zoom.
  Image &Open(int width, int height, int clientW, int clientH) {
    images_.push_back(MakeImage(width, height, 0, "display"));
    Image &im = images_.back();
    ShowImage(im, clientW, clientH, PatternPixel);
    return im;
  }

  // Zooms to num:den about a window point (the pane's centre) and paints at once.
  static void Zoom(Image &im, int num, int den, POINT about = {-1, -1}) {
    im.r->ZoomXNum = num, im.r->ZoomXDen = den;
    RECT c;
    GetClientRect(im.pane, &c);
    if (about.x < 0) about = POINT{c.right / 2, c.bottom / 2};
    ZoomCommand(im.pane, 0, 0, about);
    ui::Pause(50);
  }

  // The image column (or row) a view position shows at num:den with the
  // image's first one at `origin`, and -1 beside the image: enlarged, each a
  // whole block of num positions from the origin; else the nearest sample.
  static int Sample(int v, int origin, int last, int num, int den, int size) {
    if (v < origin || v > last) return -1;
    const int64_t at = (int64_t)(v - origin) * den;
    return std::min((int)(num > den ? at / num : (at + num / 2) / num), size - 1);
  }

  // Compares the pane on the screen with the nearest samples of the image;
  // returns the number of wrong pixels (and reports the first few).
  static int CompareScreen(const Image &im, const char *what) {
    const ImageRecord *r = im.r;
    ui::Pause(40);  // what was drawn reaches the screen
    ui::Picture shot = ui::Capture(im.pane, true);
    const int w = r->VisX1 + 1, h = r->VisY1 + 1;
    EXPECT_GE(shot.width, w);
    EXPECT_GE(shot.height, h);
    int wrong = 0;
    for (int y = 0; y < std::min(h, shot.height); y++) {
      const int vy = r->VisY1 - y;
      int iy = Sample(vy, r->OriginY, r->ImageY1, r->ZoomYNum, r->ZoomYDen, r->Height);
      if (iy >= 0 && r->ImageY1 == r->VisY1 && vy == r->VisY1) iy = r->Height - 1;
      for (int x = 0; x < std::min(w, shot.width); x++) {
        int ix = Sample(x, r->OriginX, r->ImageX1, r->ZoomXNum, r->ZoomXDen, r->Width);
        if (ix >= 0 && r->ImageX1 == r->VisX1 && x == r->VisX1) ix = r->Width - 1;
        const COLORREF want = ix < 0 || iy < 0 ? RGB(0, 0, 0) : PatternColour(ix, iy);
        const COLORREF got = shot.At(x, y);
        if (got != want && wrong++ < 5)
          ADD_FAILURE() << what << ": window (" << x << "," << y << ") shows " << std::hex << got << " for image ("
                        << std::dec << ix << "," << iy << ") " << std::hex << want;
      }
    }
    return wrong;
  }

  // The cache after a first paint (the cache stale, every row read again)
  // into a memory bitmap of the pane's size, a target that shows all of it.
  static std::vector<uint8_t> FirstPaint(Image &im) {
    ImageRecord *r = im.r;
    const int w = r->VisX1 + 1, h = r->VisY1 + 1;
    MemoryDC memory(nullptr);
    HDC screen = GetDC(nullptr);
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, w, h));
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap.get());
    InvalidateScreenCache(r);
    EXPECT_EQ(PaintImagePane(im.pane, memory, nullptr, GR_NOUNDO), 0);
    EXPECT_EQ(SetScreenCacheState(r, SCS_ASK), (int)SC_VALID);
    std::vector<uint8_t> cache((size_t)w * h * 4);
    for (int y = 0; y < h; y++) EXPECT_EQ(ReadScreenPixels(r, &cache[(size_t)y * w * 4], 0, w - 1, r->VisY1 - y, 0), 1);
    SelectObject(memory, old);
    return cache;
  }

  static SpillSetup *spill_;
  std::vector<Image> images_;
};
SpillSetup *Display::spill_;

// ---- Painting at every kind of zoom

TEST_F(Display, PanePaintsTheNearestSamplesAtEveryZoom) {
  Image &im = Open(1300, 1000, 400, 300);
  ui::Foreground(g_frame);
  struct Z {
    int num, den;
  } zooms[] = {{1, 1}, {2, 1}, {8, 1}, {4, 1}, {1, 2}, {1, 3}, {1, 6}, {1, 1}};
  for (const Z &z : zooms) {
    Zoom(im, z.num, z.den);
    const std::string what = std::to_string(z.num) + ":" + std::to_string(z.den);
    EXPECT_EQ(im.r->ZoomXNum, z.num);
    EXPECT_EQ(CompareScreen(im, what.c_str()), 0) << what;
    if (z.num == 8) ui::Screenshot(im.child, "display_8to1.bmp");
    if (z.den == 3) ui::Screenshot(im.child, "display_1to3.bmp");
  }
}

// A first paint shows its rows every VICacheRows rows: in blocks of two
// rows every row still reaches the window at 1:1, 2:1 and 1:2, walked down
// the pane or, for a picture kept top row first, up it.
TEST_F(Display, FirstPaintsInBlocksOfTwoRowsShowEveryRowEitherWay) {
  const int32_t keepRows = g_VICacheRows;
  g_VICacheRows = 2;
  Image &im = Open(500, 360, 320, 240);
  ui::Foreground(g_frame);
  for (const bool topFirst : {false, true}) {
    if (topFirst) im.r->ImageFlags |= IF_TOPFIRST;
    for (const POINT z : {POINT{1, 1}, POINT{2, 1}, POINT{1, 2}}) {
      const std::string what =
          std::string(topFirst ? "up, " : "down, ") + std::to_string(z.x) + ":" + std::to_string(z.y);
      Zoom(im, z.x, z.y);
      // A stale cache: the whole pane is read and drawn again.
      InvalidateScreenCache(im.r);
      RedrawWindow(im.pane, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      EXPECT_EQ(CompareScreen(im, what.c_str()), 0) << what;
    }
  }
  im.r->ImageFlags &= ~IF_TOPFIRST;
  g_VICacheRows = keepRows;
}

// A first paint split in blocks over the band workers leaves in the cache
// exactly what the paint on one thread leaves, at every kind of zoom, with
// the calibration on, walked either way, with the image smaller than the
// pane, and with rows that must be read from the spill file (those are read
// row by row).
TEST_F(Display, FirstPaintInBlocksEqualsThePaintOnOneThread) {
  const int32_t keepProcessors = g_ProcessorsInSystem;
  EndBandWorkers();  // a paint in blocks starts them again
  const int made = BandWorkersMade();
  Image &im = Open(700, 500, 400, 300);
  ImageRecord *r = im.r;
  MonitorCalibration m;
  DefaultMonitorCalibration(&m);
  m.state = 1;
  for (int i = 0; i < 256; i++)
    m.lut[0][i] = (uint8_t)(255 - i), m.lut[1][i] = (uint8_t)(i / 2), m.lut[2][i] = (uint8_t)(i ^ 0x55);
  auto paint = [&](int processors) {
    g_ProcessorsInSystem = processors;
    return FirstPaint(im);
  };
  struct Case {
    int num, den;
    bool calibrated, topFirst, spilled;
  } cases[] = {{1, 1, false, false, false}, {2, 1, false, false, false}, {1, 2, false, false, false},
               {3, 1, true, false, false},  {1, 2, true, true, false},   {1, 3, false, false, false},
               {1, 3, true, true, false},   {1, 2, false, false, true}};
  for (const Case &c : cases) {
    const std::string what = std::to_string(c.num) + ":" + std::to_string(c.den) + (c.calibrated ? " calibrated" : "") +
                             (c.topFirst ? " top first" : "") + (c.spilled ? " spilled" : "");
    Zoom(im, c.num, c.den);
    if (c.topFirst) r->ImageFlags |= IF_TOPFIRST;
    SetActiveMonitorCalibration(c.calibrated ? &m : nullptr);
    if (c.spilled) {
      ASSERT_EQ(PurgeImageMemory(im.pane, 0), 0);
    }
    const std::vector<uint8_t> one = paint(1);
    if (c.spilled) {
      ASSERT_EQ(PurgeImageMemory(im.pane, 0), 0);
    }
    const std::vector<uint8_t> blocks = paint(8);
    SetActiveMonitorCalibration(nullptr);
    r->ImageFlags &= ~IF_TOPFIRST;
    size_t differ = 0;
    for (size_t i = 0; i < one.size(); i++) differ += one[i] != blocks[i];
    EXPECT_EQ(differ, 0u) << what;
  }
  if (ProcessorsAvailable() >= 2) {
    EXPECT_GT(BandWorkersMade(), made) << "no paint went to the band workers";
  }
  g_ProcessorsInSystem = keepProcessors;
}

// Two windows' first paints at once, from two threads, each in blocks: each
// cache holds its own image as one thread paints it.
TEST_F(Display, TwoWindowsPaintedAtOnceShowTheirOwnImages) {
  const int32_t keepProcessors = g_ProcessorsInSystem;
  Open(700, 500, 400, 300);
  Open(600, 640, 300, 400);
  Image &a = images_[0], &b = images_[1];
  Zoom(a, 1, 2);
  Zoom(b, 1, 1);
  g_ProcessorsInSystem = 1;
  const std::vector<uint8_t> wantA = FirstPaint(a), wantB = FirstPaint(b);
  g_ProcessorsInSystem = 4;
  std::vector<uint8_t> gotB;
  int wrongB = 0;
  TestThread other([&] {
    for (int i = 0; i < 20; i++) wrongB += (gotB = FirstPaint(b)) != wantB;
  });
  int wrongA = 0;
  for (int i = 0; i < 20; i++) wrongA += FirstPaint(a) != wantA;
  other.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
  g_ProcessorsInSystem = keepProcessors;
}

TEST_F(Display, ImageSmallerThanTheWindowSitsInItsMiddle) {
  Image &im = Open(120, 90, 400, 300);
  ui::Foreground(g_frame);
  Zoom(im, 1, 1);  // the page zoom: the whole image from the pane's corner
  EXPECT_EQ(CompareScreen(im, "small 1:1"), 0);
  // Enlarged about the image's middle: the pane, sized to the image, is
  // centred in its window.
  POINT middle = {60, 45};
  ImageToWindowInPlace(im.r, &middle);
  Zoom(im, 2, 1, middle);
  RECT pane;
  GetWindowRect(im.pane, &pane);
  MapWindowPoints(nullptr, im.child, (POINT *)&pane, 2);
  const RECT client = ui::ClientRect(im.child);
  EXPECT_GT(pane.left, 0);
  EXPECT_GT(pane.top, 0);
  EXPECT_NEAR(pane.left, client.right - pane.right, 1);
  EXPECT_NEAR(pane.top, client.bottom - pane.bottom, 1);
  EXPECT_EQ(CompareScreen(im, "small 2:1"), 0);
}

// A paint renders only the part of the pane that shows (here: inside the
// frame's client area); the rest waits in the cache until it shows. Moved
// back into view, every pixel is right, and what is read of the hidden part
// meanwhile is the image's.
TEST_F(Display, PartsShownLaterAreRightWhenTheyShow) {
  Image &im = Open(1300, 1000, 400, 300);
  // Painted by the image windows' own paint, active.
  SetWindowLongPtrA(im.pane, GWLP_WNDPROC, (LONG_PTR)ImagePaneWndProc);
  im.r->WindowState |= WST_ACTIVEIMAGE;
  ui::Foreground(g_frame);
  ImageRecord *r = im.r;
  RECT home;
  GetWindowRect(im.child, &home);
  MapWindowPoints(nullptr, GetParent(im.child), (POINT *)&home, 2);
  const RECT mdi = ui::ClientRect(GetParent(im.child));
  const int w = home.right - home.left, h = home.bottom - home.top;
  // Where the child goes: two thirds of it beyond the right and bottom
  // edges, or beyond the left and top ones.
  const POINT aways[] = {{mdi.right - w / 3, mdi.bottom - h / 3}, {-w * 2 / 3, -h * 2 / 3}};
  for (const POINT away : aways)
    for (const POINT z : {POINT{1, 1}, POINT{2, 1}, POINT{1, 2}}) {
      const std::string what = std::to_string(away.x) + "," + std::to_string(away.y) + " at " + std::to_string(z.x) +
                               ":" + std::to_string(z.y);
      Zoom(im, 1, 4);
      MoveWindow(im.child, away.x, away.y, w, h, TRUE);
      ui::Pause(50);
      Zoom(im, z.x, z.y);
      // Only what shows was rendered: the cache still waits for the rest.
      EXPECT_EQ(SetScreenCacheState(r, SCS_ASK), (int)SC_STALE) << what;
      const int n = r->VisX1 + 1;
      std::vector<uint8_t> hidden((size_t)n * 4 * 2), shown(hidden.size());
      for (int k = 0; k < 2; k++)
        ASSERT_EQ(ReadScreenPixels(r, &hidden[(size_t)k * n * 4], 0, n - 1, k ? 0 : r->VisY1, 0), 1);
      MoveWindow(im.child, home.left, home.top, w, h, TRUE);
      ui::Pause(50);
      UpdateWindow(im.pane);
      EXPECT_EQ(SetScreenCacheState(r, SCS_ASK), (int)SC_VALID) << what;
      EXPECT_EQ(CompareScreen(im, what.c_str()), 0) << what;
      for (int k = 0; k < 2; k++)
        ASSERT_EQ(ReadScreenPixels(r, &shown[(size_t)k * n * 4], 0, n - 1, k ? 0 : r->VisY1, 0), 1);
      EXPECT_EQ(hidden, shown) << what;
    }
}

// ---- Scrolling

TEST_F(Display, LineAndPageCodesStopAtTheImageEdges) {
  Image &im = Open(1000, 700, 300, 200);
  ui::Foreground(g_frame);
  Zoom(im, 1, 1);
  ImageRecord *r = im.r;
  const int W = r->VisX1 + 1, H = r->VisY1 + 1, lx = W / 8, ly = H / 8;
  // From the bottom-left corner of the image (view y runs upward).
  while (ScrollImageView(im.pane, WM_HSCROLL, SB_PAGEUP, 0)) {}
  while (ScrollImageView(im.pane, WM_VSCROLL, SB_PAGEDOWN, 0)) {}
  ASSERT_EQ(r->OriginX, 0);
  ASSERT_EQ(r->OriginY, 0);
  const int rightEdge = W - 1000, topEdge = H - 700;  // origins showing the last column, the top row
  struct Step {
    UINT message;
    int code, originX, originY;
  } steps[] = {
      {WM_HSCROLL, SB_LINEUP, 0, 0},    // nothing left of column 0
      {WM_VSCROLL, SB_LINEDOWN, 0, 0},  // nothing below row 0
      {WM_HSCROLL, SB_LINEDOWN, -lx, 0},
      {WM_HSCROLL, SB_PAGEDOWN, -lx - W, 0},
      {WM_HSCROLL, SB_PAGEDOWN, -lx - 2 * W, 0},
      {WM_HSCROLL, SB_PAGEDOWN, rightEdge, 0},  // less than a page was left: to the edge
      {WM_HSCROLL, SB_LINEDOWN, rightEdge, 0},  // at the edge: nothing
      {WM_VSCROLL, SB_LINEUP, rightEdge, -ly},
      {WM_VSCROLL, SB_PAGEUP, rightEdge, -ly - H},
      {WM_VSCROLL, SB_PAGEUP, rightEdge, -ly - 2 * H},
      {WM_VSCROLL, SB_PAGEUP, rightEdge, topEdge},
      {WM_VSCROLL, SB_LINEUP, rightEdge, topEdge},
      {WM_HSCROLL, SB_LINEUP, rightEdge + lx, topEdge},
      {WM_VSCROLL, SB_LINEDOWN, rightEdge + lx, topEdge + ly},
      {WM_HSCROLL, SB_ENDSCROLL, rightEdge + lx, topEdge + ly},  // not a move
  };
  ASSERT_LT(-lx - 3 * W, rightEdge) << "the pane is too wide for the table";
  ASSERT_LT(-ly - 3 * H, topEdge);
  int i = 0;
  for (const Step &s : steps) {
    const POINT before = {r->OriginX, r->OriginY};
    const int moved = ScrollImageView(im.pane, s.message, s.code, 0);
    EXPECT_EQ(r->OriginX, s.originX) << "step " << i;
    EXPECT_EQ(r->OriginY, s.originY) << "step " << i;
    EXPECT_EQ(moved, before.x != r->OriginX || before.y != r->OriginY) << "step " << i << ": moved, and said so";
    EXPECT_EQ(CompareScreen(im, "after a scroll"), 0) << "step " << i;
    i++;
  }
  // The bars follow the view.
  EXPECT_EQ(GetScrollPos(im.pane, SB_HORZ), -r->OriginX);
  EXPECT_EQ(GetScrollPos(im.pane, SB_VERT), r->OriginY);
}

TEST_F(Display, ScrollBarsDrivenWithTheMouse) {
  Image &im = Open(700, 500, 300, 200);
  ASSERT_TRUE(ui::Foreground(g_frame));
  Zoom(im, 1, 1);
  ImageRecord *r = im.r;
  ASSERT_TRUE(r->ImageState & IS_HSCROLL);
  ASSERT_TRUE(r->ImageState & IS_VSCROLL);
  while (ScrollImageView(im.pane, WM_HSCROLL, SB_PAGEUP, 0)) {}
  const RECT c = ui::ClientRect(im.pane);
  const int arrow = GetSystemMetrics(SM_CXHSCROLL), bar = GetSystemMetrics(SM_CYHSCROLL);
  // The right arrow of the horizontal bar, below the client area.
  ASSERT_TRUE(ui::Click(im.pane, c.right - arrow / 2 - 1, c.bottom + bar / 2));
  ASSERT_TRUE(ui::WaitUntil([&] { return r->OriginX != 0; }));
  EXPECT_EQ(r->OriginX, -(r->VisX1 + 1) / 8);
  // A click in the trough right of the thumb moves a page.
  const int before = r->OriginX;
  ASSERT_TRUE(ui::Click(im.pane, c.right - arrow - 4, c.bottom + bar / 2));
  ASSERT_TRUE(ui::WaitUntil([&] { return r->OriginX != before; }));
  EXPECT_EQ(r->OriginX, before - (r->VisX1 + 1));
  ui::Pause(50);
  EXPECT_EQ(CompareScreen(im, "after the bar's clicks"), 0);
}

// An 8:1 view of a 10,000-pixel-wide image is 80,000 pixels wide: the
// thumb's positions go past what the scroll message's 16 bits hold.
TEST_F(Display, ThumbPositionsPast16Bits) {
  Image &im = Open(10000, 40, 300, 200);
  ASSERT_TRUE(ui::Foreground(g_frame));
  Zoom(im, 8, 1);
  ImageRecord *r = im.r;
  const int end = 80000 - (r->VisX1 + 1);
  ASSERT_GT(end, 65535);

  // The thumb dragged by the mouse to the far right shows the image's last
  // columns. Dragged from another thread, as a hand would, while this one
  // runs the bar's tracking loop.
  SendMessageA(im.pane, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);  // the thumb to the left end
  ASSERT_EQ(r->OriginX, 0);
  ui::Pause(30);
  const RECT c = ui::ClientRect(im.pane);
  const int arrow = GetSystemMetrics(SM_CXHSCROLL), bar = GetSystemMetrics(SM_CYHSCROLL);
  bool dragged = false;
  TestThread hand([&] {
    dragged = ui::Drag(im.pane, POINT{arrow + 3, c.bottom + bar / 2}, POINT{c.right - 1, c.bottom + bar / 2}, 6);
  });
  ui::WaitUntil([&] { return r->OriginX == -end; }, 4000);
  hand.join();
  EXPECT_TRUE(dragged);
  ui::Pause(50);
  EXPECT_EQ(r->OriginX, -end);
  EXPECT_EQ(GetScrollPos(im.pane, SB_HORZ), end);
  EXPECT_EQ(CompareScreen(im, "thumb at the end"), 0);
  uint8_t px[4];
  ASSERT_EQ(ReadScreenPixels(r, px, r->VisX1, r->VisX1, r->VisY1 / 2, 0), 1);
  EXPECT_EQ(px[0], (uint8_t)9999);
  EXPECT_EQ(px[2] & 15, (9999 >> 8) & 15);

  // A thumb position the message carries wrapped: the bar's own 32-bit position wins.
  const int target = 70000;
  SetScrollPos(im.pane, SB_HORZ, target, FALSE);
  SendMessageA(im.pane, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target & 0xFFFF), 0);
  EXPECT_EQ(r->OriginX, -target);
  EXPECT_EQ(CompareScreen(im, "thumb at 70000"), 0);

  // The same for the vertical bar, whose range lies below 0.
  Image &tall = Open(40, 10000, 300, 200);
  Zoom(tall, 8, 1);
  const int down = -60000;  // the thumb 60,000 pixels below the top
  SetScrollPos(tall.pane, SB_VERT, tall.r->OriginY + down - tall.r->OriginY, FALSE);
  const int before = tall.r->OriginY;
  SendMessageA(tall.pane, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (unsigned)GetScrollPos(tall.pane, SB_VERT) & 0xFFFF),
               0);
  EXPECT_NE(tall.r->OriginY, before);
  EXPECT_EQ(tall.r->OriginY, GetScrollPos(tall.pane, SB_VERT));
  EXPECT_EQ(CompareScreen(tall, "vertical thumb"), 0);
}

// ---- Page zoom

TEST_F(Display, PageZoomOfAFrameWithNoRoom) {
  Image &im = Open(400, 300, 200, 150);
  RECT saved;
  GetWindowRect(g_mdiClient, &saved);
  MapWindowPoints(nullptr, g_frame, (POINT *)&saved, 2);
  for (SIZE s : {SIZE{0, 0}, SIZE{1, 1}, SIZE{3, 40}, SIZE{40, 2}}) {
    MoveWindow(g_mdiClient, 0, 0, s.cx, s.cy, FALSE);
    InitViewGeometry(im.r, 1);
    EXPECT_GE(im.r->FitXNum, 1) << s.cx << "x" << s.cy;
    EXPECT_GE(im.r->FitXDen, 1);
    EXPECT_GE(im.r->PageWidth, 1);
    EXPECT_GE(im.r->PageHeight, 1);
    EXPECT_LE(im.r->PageWidth, 400);
    EXPECT_LE(im.r->PageHeight, 300);
    EXPECT_EQ(im.r->VisX1, im.r->PageWidth - 1);
    BuildZoomMaps(im.r);
  }
  int w = 0, h = 0;
  FitImageToArea(400, 300, &w, &h, 1.0, 1.0, nullptr, nullptr);
  EXPECT_GE(w, 1);
  EXPECT_GE(h, 1);
  MoveWindow(g_mdiClient, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top, TRUE);
  InitViewGeometry(im.r, 1);
  EXPECT_GT(im.r->PageWidth, 50);
}

// ---- The screen cache

TEST_F(Display, CacheSettingsDecideWhetherWindowsGetOne) {
  const int32_t flags = g_VICacheFlags, thold = g_VICacheThold;
  Image &im = Open(300, 200, 200, 150);
  g_VICacheThold = 0;
  FreeScreenCache(im.r);
  for (int f : {1, 3}) {
    g_VICacheFlags = f;
    EXPECT_EQ(AllocScreenCache(im.r), 0) << f;
    EXPECT_EQ(im.r->Cache, nullptr);
  }
  // Without a cache every paint reads the image.
  ui::Foreground(g_frame);
  InvalidateRect(im.pane, nullptr, FALSE);
  UpdateWindow(im.pane);
  EXPECT_EQ(CompareScreen(im, "no cache"), 0);
  g_VICacheFlags = 4;
  EXPECT_EQ(AllocScreenCache(im.r), 1);
  g_VICacheThold = 9999;  // only images far larger than the pane
  EXPECT_EQ(AllocScreenCache(im.r), 0);
  g_VICacheFlags = flags, g_VICacheThold = thold;
  EXPECT_EQ(AllocScreenCache(im.r), 1);
}

// An image's pane settled, then painted white behind its cache's back
// through a device context the cache's updates draw with: what a flush puts
// on the window shows against the white. Rows of one colour a view row wide.
struct WhitePane {
  ImageRecord *r;
  HWND pane;
  HDC dc;
  int width;
  explicit WhitePane(Image &im) : r(im.r), pane(im.pane) {
    ui::Foreground(g_frame);
    // Paints that the activation asked for run now, not inside an update below.
    ui::Pause(50);
    UpdateWindow(im.child);
    width = r->VisX1 + 1;
    dc = GetDC(pane);
    RECT all = ui::ClientRect(pane);
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    r->PaneDC = dc;
  }
  ~WhitePane() {
    r->PaneDC = nullptr;
    ReleaseDC(pane, dc);
  }
  std::vector<uint8_t> Row(COLORREF colour) const {
    std::vector<uint8_t> row((size_t)width * 4);
    const uint8_t pixel[4] = {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    for (int x = 0; x < width; x++) memcpy(&row[(size_t)x * 4], pixel, 4);
    return row;
  }
  // Window row y written with row.
  void Write(const std::vector<uint8_t> &row, int y) const {
    WriteScreenCacheRow(r, row.data(), 0, width - 1, r->VisY1 - y, 0);
  }
  COLORREF Shown(int x, int y) const {
    GdiFlush();
    ui::Pause(40);
    return ui::PixelAt(pane, x, y);
  }
};

TEST_F(Display, BandedCacheFlushesWhenTheBandOrRowChanges) {
  Image &im = Open(300, 200, 200, 150);
  FreeScreenCache(im.r);
  WhitePane p(im);
  ImageRecord *r = im.r;
  const std::vector<uint8_t> red = p.Row(RGB(255, 0, 0)), blue = p.Row(RGB(0, 0, 255));
  ASSERT_EQ(UpdateScreenCache(r, SCU_BEGIN, p.dc, 50), 1);  // a band of 50 rows
  ASSERT_TRUE(r->Cache && (r->Cache->flags & SC_BANDED));
  for (int y : {10, 11, 12}) p.Write(red, y);
  EXPECT_EQ(r->Cache->rowsPending, 3);
  EXPECT_EQ(p.Shown(5, 10), RGB(255, 255, 255)) << "flushed before the band was done";
  p.Write(blue, 30);  // not next to row 12: 10-12 go first
  EXPECT_EQ(r->Cache->rowsPending, 1);
  EXPECT_EQ(p.Shown(5, 11), RGB(255, 0, 0));
  EXPECT_EQ(p.Shown(5, 30), RGB(255, 255, 255));
  UpdateScreenCache(r, SCU_END, p.dc, 0);
  EXPECT_EQ(r->Cache, nullptr) << "a banded cache lives for one update";
  EXPECT_EQ(p.Shown(5, 30), RGB(0, 0, 255));
}

// Bands write rows far apart at once: a flush of the pane's cache puts on
// the window the rows written since the last one, not the box around them.
TEST_F(Display, AFlushShowsTheRowsWrittenNotTheBoxAroundThem) {
  Image &im = Open(300, 200, 200, 150);
  ASSERT_EQ(AllocScreenCache(im.r), 1);
  ScreenCache *c = im.r->Cache;
  // The cache holds green: a row a flush puts on the window shows green there.
  for (size_t i = 0; i < (size_t)c->width * c->height; i++) c->pixels[i * 4 + 1] = 255;
  WhitePane p(im);
  const std::vector<uint8_t> red = p.Row(RGB(255, 0, 0));
  ASSERT_EQ(UpdateScreenCache(im.r, SCU_BEGIN | SCU_FLUSHEVERY, p.dc, 4), 1);
  ASSERT_FALSE(c->flags & SC_BANDED);
  for (int y : {10, 100, 11, 101}) p.Write(red, y);
  EXPECT_EQ(c->rowsPending, 0) << "four rows make a flush";
  for (int y : {10, 11, 100, 101}) EXPECT_EQ(p.Shown(5, y), RGB(255, 0, 0)) << y;
  for (int y : {9, 12, 50, 99, 102}) EXPECT_EQ(p.Shown(5, y), RGB(255, 255, 255)) << y;
  // Rows next to each other go as their box, the rows between included.
  for (int y : {40, 42, 41, 43}) p.Write(red, y);
  EXPECT_EQ(p.Shown(5, 42), RGB(255, 0, 0));
  UpdateScreenCache(im.r, SCU_END, p.dc, 0);
}

TEST_F(Display, ScrollingTheCacheMovesItsPixels) {
  Image &im = Open(300, 200, 64, 48);
  ImageRecord *r = im.r;
  ASSERT_TRUE(r->Cache);
  ScreenCache *c = r->Cache;
  auto fill = [&] {
    for (int y = 0; y < c->height; y++)
      for (int x = 0; x < c->width; x++) {
        const uint32_t v = (uint32_t)(y << 16 | x);
        memcpy(c->pixels + ((size_t)y * c->width + x) * 4, &v, 4);
      }
  };
  auto at = [&](int x, int y) {
    uint32_t v;
    memcpy(&v, c->pixels + ((size_t)y * c->width + x) * 4, 4);
    return v;
  };
  struct Case {
    int dx, dy, kept;
  } cases[] = {{5, 0, 1}, {-7, 0, 1}, {0, 3, 1}, {0, -4, 1}, {6, -2, 1}, {-3, 9, 1}, {0, 0, 0}, {1000, 0, 0}};
  for (const Case &k : cases) {
    fill();
    EXPECT_EQ(ScrollScreenCache(r, k.dx, k.dy), k.kept) << k.dx << "," << k.dy;
    if (!k.kept) continue;
    for (int y = 0; y < c->height; y++)
      for (int x = 0; x < c->width; x++) {
        const int sx = x - k.dx, sy = y - k.dy;
        if (sx < 0 || sy < 0 || sx >= c->width || sy >= c->height) continue;  // uncovered: painted later
        ASSERT_EQ(at(x, y), (uint32_t)(sy << 16 | sx)) << k.dx << "," << k.dy << " at " << x << "," << y;
      }
  }
}

// The cache keeps the pixels as the screen shows them, calibrated once as they
// enter; read back, from the cache or without one, they are the calibrated ones.
TEST_F(Display, TheCacheHoldsCalibratedPixels) {
  Image &im = Open(300, 200, 200, 150);
  Zoom(im, 1, 1);
  ImageRecord *r = im.r;
  MonitorCalibration m;
  DefaultMonitorCalibration(&m);
  m.state = 1;
  for (int i = 0; i < 256; i++)
    m.lut[0][i] = (uint8_t)(255 - i), m.lut[1][i] = (uint8_t)(i / 2), m.lut[2][i] = (uint8_t)i;
  const int n = r->VisX1 + 1, row = r->VisY1 / 2;
  std::vector<uint8_t> cached((size_t)n * 4), read((size_t)n * 4), raw((size_t)n * 4);
  SetActiveMonitorCalibration(&m);
  InvalidateScreenCache(r);
  InvalidateRect(im.pane, nullptr, FALSE);
  UpdateWindow(im.pane);
  ASSERT_EQ(SetScreenCacheState(r, SCS_ASK), (int)SC_VALID);
  ASSERT_EQ(ReadScreenPixels(r, cached.data(), 0, n - 1, row, 0), 1);
  FreeScreenCache(r);
  ASSERT_EQ(ReadScreenPixels(r, read.data(), 0, n - 1, row, 0), 1);
  SetActiveMonitorCalibration(nullptr);
  ASSERT_EQ(ReadScreenPixels(r, raw.data(), 0, n - 1, row, 0), 1);
  for (int x = 0; x < n; x++) {
    const uint8_t *p = &raw[(size_t)x * 4];
    const uint8_t want[3] = {p[0], (uint8_t)(p[1] / 2), (uint8_t)(255 - p[2])};
    ASSERT_EQ(memcmp(&cached[(size_t)x * 4], want, 3), 0) << "cached, column " << x;
    ASSERT_EQ(memcmp(&read[(size_t)x * 4], want, 3), 0) << "read, column " << x;
  }
}

// A task writing display rows reads the maps under the image-memory lock:
// while one holds it, a scroll's rebuild of the maps waits for it.
TEST_F(Display, ZoomMapsAreRebuiltUnderTheImageMemoryLock) {
  Image &im = Open(600, 400, 200, 150);
  Zoom(im, 1, 1);
  ImageRecord *r = im.r;
  const std::vector<uint32_t> before(r->MapX, r->MapX + r->MapCountX);
  g_imageMemoryLock.lock();  // as a task reading the maps holds it
  r->OriginX -= 40;          // the view scrolled right
  TestThread rebuild([r] { BuildZoomMaps(r); });
  // Wine counts a thread waiting for a critical section in LockCount (above 0).
  const bool waited = ui::WaitUntil([] { return g_imageMemoryLock.cs.LockCount > 0; }, ui::kShortWait);
  const std::vector<uint32_t> during(r->MapX, r->MapX + r->MapCountX);
  g_imageMemoryLock.unlock();
  rebuild.join();
  EXPECT_TRUE(waited) << "the rebuild did not wait for the lock";
  EXPECT_EQ(during, before) << "the maps changed under the lock";
  EXPECT_EQ(r->MapX[0], before[0] + 40);
}

// ---- Palette displays

// This Xvfb runs at 24 bits; the palette paths are taken by making the
// display record say 8 bits. The cube palette selected into the pane then
// gives the cube's colours on the screen, so the 8-bit copy and its dither
// show through.
TEST_F(Display, PaletteDisplayShowsTheDitheredCube) {
  const int32_t bits = g_screen->bitsPerPixel;
  g_screen->bitsPerPixel = 8;
  images_.push_back(MakeImage(96, 64, 0, "palette"));
  Image &im = images_.back();
  g_screen->bitsPerPixel = bits;
  ASSERT_TRUE(im.r->DisplayPalette) << "images get the cube palette on palette displays";
  EXPECT_EQ(GetDisplayPalette(im.r), GetColorCubePalette());
  g_screen->bitsPerPixel = 8;
  SetWindowLongPtrA(im.pane, GWLP_WNDPROC, (LONG_PTR)ShowingPaneProc);
  SetWindowLongPtrA(im.child, GWLP_PANE, (LONG_PTR)im.pane);
  im.r->AspectX = im.r->AspectY = 100;
  // Left half an exact cube colour, right half mid-grey.
  std::vector<uint8_t> row(96 * 4);
  for (int x = 0; x < 96; x++) {
    uint8_t *p = &row[(size_t)x * 4];
    if (x < 48)
      p[0] = 153, p[1] = 102, p[2] = 51;
    else
      p[0] = p[1] = p[2] = 128;
  }
  for (int y = 0; y < 64; y++) PutImageRows(im.pane, row.data(), 0, 95, y, PR_NOSCREEN);
  SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)im.child, 0);
  MoveWindow(im.child, 0, 0, 300, 250, TRUE);
  InitViewGeometry(im.r, 1);
  im.r->ZoomXNum = im.r->ZoomXDen = 1;
  LayoutImageChild(im.child, WM_SIZE, SIZE_RESTORED, 0, 0);
  ASSERT_TRUE(im.r->Cache && im.r->Cache->pixels8) << "the cache keeps an 8-bit copy";
  ui::Foreground(g_frame);
  ZoomCommand(im.pane, 0, 0, POINT{0, 0});
  ui::Pause(50);
  ui::Picture shot = ui::Capture(im.pane, true);
  g_screen->bitsPerPixel = bits;
  int wrong = 0;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 96; x++) {
      const int wx = x + im.r->OriginX, wy = im.r->VisY1 - (y + im.r->OriginY);
      // Mid-grey is level 2 with 26 left over: level 3 where the threshold is below 26.
      const int grey = DitherThreshold(wx, wy) < 26 ? 153 : 102;
      const COLORREF want = x < 48 ? RGB(51, 102, 153) : RGB(grey, grey, grey);
      wrong += shot.At(wx, wy) != want;
    }
  EXPECT_EQ(wrong, 0);

  // One palette selection is remembered: restoring into another context is refused.
  HDC other = CreateCompatibleDC(nullptr), pane = GetDC(im.pane);
  EXPECT_GE(SelectDisplayPalette(im.r, pane, 0), 0);
  EXPECT_EQ(SelectDisplayPalette(im.r, other, 1), -1);
  EXPECT_EQ(SelectDisplayPalette(im.r, pane, 1), -1) << "forgotten after the refusal";
  ReleaseDC(im.pane, pane);
  DeleteDC(other);
  EXPECT_EQ(SelectDisplayPalette(nullptr, other, 0), -1);
  // Modes with builders of their own install nothing.
  EXPECT_EQ(SetDisplayPaletteMode(im.r, 2, 0), 0);
  EXPECT_EQ(SetDisplayPaletteMode(im.r, 160, 0), 1);
}

// ---- Row resampling in place

// ---- Block workers

namespace blockjobs {

// A job whose blocks say which thread ran them and how often, and leave a
// value of their own; each takes a moment, so that the workers join in.
struct Job {
  std::vector<std::atomic<int>> runs;
  std::vector<DWORD> thread;
  std::vector<uint64_t> out;
  explicit Job(int blocks) : runs((size_t)blocks), thread((size_t)blocks), out((size_t)blocks) {}
  static void Work(void *data, int block) {
    Job &j = *(Job *)data;
    j.runs[(size_t)block]++;
    j.thread[(size_t)block] = GetCurrentThreadId();
    uint64_t v = (uint64_t)block * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 1000; i++) v = v * 6364136223846793005ull + 1442695040888963407ull;
    j.out[(size_t)block] = v;
    Sleep(1);
  }
  int Threads() const { return (int)std::set<DWORD>(thread.begin(), thread.end()).size(); }
};

}  // namespace blockjobs

// Every block runs once, on the caller and the workers, with the result of
// one thread; the workers live from one job to the next.
TEST(BlockRun, EveryBlockRunsOnceOnTheCallerAndTheWorkers) {
  using blockjobs::Job;
  Job alone(40);
  RunBlocks(40, Job::Work, &alone, 0);
  EXPECT_EQ(alone.Threads(), 1);
  EXPECT_EQ(alone.thread[0], GetCurrentThreadId());
  const int before = BandWorkersMade();
  for (int round = 0; round < 5; round++) {
    Job shared(40);
    RunBlocks(40, Job::Work, &shared, 3);
    for (int b = 0; b < 40; b++) ASSERT_EQ(shared.runs[(size_t)b].load(), 1) << "block " << b;
    EXPECT_EQ(shared.out, alone.out);
    EXPECT_GT(shared.Threads(), 1) << "round " << round << ": no worker joined";
    EXPECT_LE(shared.Threads(), 4);
  }
  EXPECT_LE(BandWorkersMade() - before, 3) << "workers were made again for later jobs";
  // A job of one block is the caller's alone.
  Job one(1);
  RunBlocks(1, Job::Work, &one, 3);
  EXPECT_EQ(one.thread[0], GetCurrentThreadId());
}

// A job started while the workers run another (a paint within a paint, or
// another thread's) runs all its blocks on its own thread, and both finish.
// The other thread starts its job only once the outer one is open, and the
// outer one stays open until it is done: started first, that job would take
// the workers, and the inner jobs begun after it ended would rightly share them.
TEST(BlockRun, AJobThatFindsTheWorkersBusyRunsOnItsOwnThread) {
  using blockjobs::Job;
  struct Outer {
    Job inner[8] = {Job(6), Job(6), Job(6), Job(6), Job(6), Job(6), Job(6), Job(6)};
    DWORD runner[8] = {};
    UniqueHandle open{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle besideDone{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    bool besideEnded = false;
    static void Work(void *data, int block) {
      Outer &o = *(Outer *)data;
      o.runner[block] = GetCurrentThreadId();
      if (block == 0) {
        SetEvent(o.open.get());
        o.besideEnded = WaitForSingleObject(o.besideDone.get(), 60000) == WAIT_OBJECT_0;
      }
      RunBlocks(6, Job::Work, &o.inner[block], 3);
    }
  } outer;
  Job beside(30);
  DWORD besideThread = 0;
  TestThread other([&] {
    besideThread = GetCurrentThreadId();
    WaitForSingleObject(outer.open.get(), INFINITE);
    RunBlocks(30, Job::Work, &beside, 3);
    SetEvent(outer.besideDone.get());
  });
  RunBlocks(8, Outer::Work, &outer, 3);
  other.join();
  ASSERT_TRUE(outer.besideEnded);
  for (int b = 0; b < 8; b++) {
    EXPECT_EQ(outer.inner[b].Threads(), 1) << "inner job " << b;
    EXPECT_EQ(outer.inner[b].thread[0], outer.runner[b]) << "inner job " << b;
    for (int i = 0; i < 6; i++) EXPECT_EQ(outer.inner[b].runs[(size_t)i].load(), 1);
  }
  for (int b = 0; b < 30; b++) EXPECT_EQ(beside.runs[(size_t)b].load(), 1) << "block " << b;
  EXPECT_EQ(beside.Threads(), 1);
  EXPECT_EQ(beside.thread[0], besideThread);
}

// Ended workers (as at exit) leave no thread behind, and a later job starts
// them again; an end asked for while a job runs ends them once they leave it.
TEST(BlockRun, WorkersEndAndStartAgain) {
  using blockjobs::Job;
  Job first(20);
  RunBlocks(20, Job::Work, &first, 2);
  EndBandWorkers();
  for (DWORD id : first.thread) {
    if (id == GetCurrentThreadId()) continue;
    UniqueHandle t(OpenThread(SYNCHRONIZE, FALSE, id));
    if (t) {
      EXPECT_EQ(WaitForSingleObject(t.get(), 2000), WAIT_OBJECT_0) << "a worker still runs";
    }
  }
  const int made = BandWorkersMade();
  Job again(20);
  RunBlocks(20, Job::Work, &again, 2);
  EXPECT_GT(BandWorkersMade(), made);
  EXPECT_GT(again.Threads(), 1);
  struct Ending {
    static void Work(void *, int block) {
      if (block == 0) EndBandWorkers();
      Sleep(1);
    }
  };
  RunBlocks(10, Ending::Work, nullptr, 2);
  Job after(20);
  RunBlocks(20, Job::Work, &after, 2);
  for (int b = 0; b < 20; b++) EXPECT_EQ(after.runs[(size_t)b].load(), 1);
}

TEST(RowResampling, ShrinkAndStretchInPlace) {
  auto row = [](int n, int bytes) {
    std::vector<uint8_t> r((size_t)n * bytes + 8, 0xEE);  // guard bytes after the row
    for (int i = 0; i < n; i++)
      for (int b = 0; b < bytes; b++) r[(size_t)i * bytes + b] = (uint8_t)(i * 10 + b);
    return r;
  };
  for (int bytes : {3, 4}) {
    std::vector<uint8_t> r = row(10, bytes);
    ShrinkRow(r.data(), 10, 5, 2, 0, bytes);  // every second pixel
    for (int i = 0; i < 5; i++) EXPECT_EQ(r[(size_t)i * bytes], i * 20) << bytes;
    r = row(10, bytes);
    ShrinkRow(r.data(), 10, 7, 1, 128, bytes);  // 1.5 source pixels each: never past the last
    for (int i = 0; i < 7; i++) EXPECT_LE(r[(size_t)i * bytes], 90);
    std::vector<uint8_t> s(20 * (size_t)bytes + 8, 0xEE);
    for (int i = 0; i < 10; i++)
      for (int b = 0; b < bytes; b++) s[(size_t)i * bytes + b] = (uint8_t)(i * 10 + b);
    StretchRow(s.data(), 10, 20, 2, 0, bytes);  // each pixel twice
    for (int i = 0; i < 20; i++) EXPECT_EQ(s[(size_t)i * bytes], (i / 2) * 10) << bytes << " at " << i;
    EXPECT_EQ(s[20 * (size_t)bytes], 0xEE) << "wrote past the row";
  }
}

// ---- ZStretchDIBits

// A 32-bit top-down DIB section to draw into, read back directly.
struct Target {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t *bits = nullptr;
  int w, h;
  Target(int width, int height) : w(width), h(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width, bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1, bi.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, (void **)&bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
    Clear();
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Clear() { memset(bits, 0x5A, (size_t)w * h * 4); }
  uint32_t At(int x, int y) const { return bits[(size_t)y * w + x] & 0xFFFFFF; }
};

// A bottom-up source of the given depth whose pixel (x, y from the top) is
// PatternPixel's, widths chosen so that rows need padding.
struct Source {
  std::vector<uint8_t> bits;
  BITMAPINFO info = {};
  Source(int w, int h, int bpp) {
    const int stride = (w * bpp + 31) / 32 * 4;
    bits.assign((size_t)stride * h, 0xCC);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w, info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1, info.bmiHeader.biBitCount = (WORD)bpp;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint8_t p[4];
        PatternPixel(x * 9, y * 13, p);
        if (bpp == 16) p[0] &= 0xF8, p[1] &= 0xF8, p[2] &= 0xF8;  // exact in 5 bits
        uint8_t *d = &bits[(size_t)(h - 1 - y) * stride + (size_t)x * (bpp / 8)];
        if (bpp == 16) {
          const unsigned v = (p[0] >> 3) | (p[1] >> 3) << 5 | (p[2] >> 3) << 10;
          d[0] = (uint8_t)v, d[1] = (uint8_t)(v >> 8);
        } else {
          memcpy(d, p, (size_t)bpp / 8);
        }
      }
  }
};

TEST(ZStretchDIBits, SourcesOfEveryDepthDrawAsTheSystemDraws) {
  for (int bpp : {16, 24, 32}) {
    Source src(13, 7, bpp);
    Target ours(40, 20), theirs(40, 20);
    struct Blit {
      int xd, yd, wd, hd, xs, ys, ws, hs;
    } blits[] = {
        {0, 0, 13, 7, 0, 0, 13, 7}, {3, 2, 9, 4, 2, 1, 9, 4}, {0, 0, 26, 14, 0, 0, 13, 7}, {1, 1, 5, 3, 5, 3, 8, 4}};
    for (const Blit &b : blits) {
      ours.Clear(), theirs.Clear();
      const int rows = ZStretchDIBits(ours.dc, b.xd, b.yd, b.wd, b.hd, b.xs, b.ys, b.ws, b.hs, src.bits.data(),
                                      &src.info, DIB_RGB_COLORS, SRCCOPY, ZSD_NOCALIBRATE);
      EXPECT_EQ(rows, b.hs) << bpp;
      StretchDIBits(theirs.dc, b.xd, b.yd, b.wd, b.hd, b.xs, b.ys, b.ws, b.hs, src.bits.data(), &src.info,
                    DIB_RGB_COLORS, SRCCOPY);
      GdiFlush();
      int wrong = 0;
      for (int y = 0; y < 20; y++)
        for (int x = 0; x < 40; x++) wrong += ours.At(x, y) != theirs.At(x, y);
      EXPECT_EQ(wrong, 0) << bpp << " bits, blit to " << b.xd << "," << b.yd << " from " << b.xs << "," << b.ys;
      // Calibration is the identity until monitors are calibrated.
      Target calibrated(40, 20);
      ZStretchDIBits(calibrated.dc, b.xd, b.yd, b.wd, b.hd, b.xs, b.ys, b.ws, b.hs, src.bits.data(), &src.info,
                     DIB_RGB_COLORS, SRCCOPY, 0);
      EXPECT_EQ(memcmp(calibrated.bits, ours.bits, 40 * 20 * 4), 0) << bpp;
    }
  }
}

// With the monitor calibration on, each channel is drawn through its table;
// flag 0x200 draws the source as the system does.
TEST(ZStretchDIBits, CalibratesUnlessFlag0x200) {
  MonitorCalibration m;
  DefaultMonitorCalibration(&m);
  m.state = 1;
  for (int i = 0; i < 256; i++)
    m.lut[0][i] = (uint8_t)(255 - i), m.lut[1][i] = (uint8_t)(i / 2), m.lut[2][i] = (uint8_t)i;
  SetActiveMonitorCalibration(&m);
  Source src(13, 7, 24);
  Target asIs(13, 7), calibrated(13, 7), theirs(13, 7);
  EXPECT_EQ(ZStretchDIBits(asIs.dc, 0, 0, 13, 7, 0, 0, 13, 7, src.bits.data(), &src.info, DIB_RGB_COLORS, SRCCOPY,
                           ZSD_NOCALIBRATE),
            7);
  EXPECT_EQ(
      ZStretchDIBits(calibrated.dc, 0, 0, 13, 7, 0, 0, 13, 7, src.bits.data(), &src.info, DIB_RGB_COLORS, SRCCOPY, 0),
      7);
  SetActiveMonitorCalibration(nullptr);
  StretchDIBits(theirs.dc, 0, 0, 13, 7, 0, 0, 13, 7, src.bits.data(), &src.info, DIB_RGB_COLORS, SRCCOPY);
  GdiFlush();
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 13; x++) {
      const uint32_t t = theirs.At(x, y), r = t >> 16, g = t >> 8 & 255, b = t & 255;
      EXPECT_EQ(asIs.At(x, y), t) << x << "," << y;
      EXPECT_EQ(calibrated.At(x, y), (255 - r) << 16 | (g / 2) << 8 | b) << x << "," << y;
    }
}

TEST(ZStretchDIBits, RectanglesOutsideTheSourceAreRefused) {
  Source src(13, 7, 24);
  Target t(40, 20);
  struct Bad {
    int wd, hd, xs, ys, ws, hs;
    const char *why;
  } bad[] = {{13, 7, 0, 0, 14, 7, "wider than the source"},
             {13, 7, 1, 0, 13, 7, "shifted past its right edge"},
             {13, 7, 0, 1, 13, 7, "past its top"},
             {13, 7, -1, 0, 5, 5, "left of it"},
             {0, 7, 0, 0, 13, 7, "zero destination"},
             {13, 7, 0, 0, 0, 7, "zero source"},
             {13, 7, 0x7FFFFFF0, 0, 0x20, 7, "overflowing x"}};
  for (const Bad &b : bad) {
    t.Clear();
    EXPECT_EQ(ZStretchDIBits(t.dc, 0, 0, b.wd, b.hd, b.xs, b.ys, b.ws, b.hs, src.bits.data(), &src.info, DIB_RGB_COLORS,
                             SRCCOPY, 0),
              0)
        << b.why;
    EXPECT_EQ(t.At(0, 0), 0x5A5A5Au) << b.why << ": drew anyway";
  }
  BITMAPINFO wide = src.info;
  wide.bmiHeader.biWidth = 0;
  EXPECT_EQ(ZStretchDIBits(t.dc, 0, 0, 5, 5, 0, 0, 5, 5, src.bits.data(), &wide, DIB_RGB_COLORS, SRCCOPY, 0), 0);
  EXPECT_EQ(ZStretchDIBits(t.dc, 0, 0, 5, 5, 0, 0, 5, 5, nullptr, &src.info, DIB_RGB_COLORS, SRCCOPY, 0), 0);
}

// A paint that cannot read its rows (the spill file lost them) says so with
// the image's name, once: the paints that meet the same damage again say
// nothing more.
TEST_F(Display, PaintThatCannotReadItsRowsSaysSoOnce) {
  Image &im = Open(200, 120, 100, 60);
  ImageRecord *r = im.r;
  CopyText(r->FileName, sizeof r->FileName, "damaged.tga");
  ASSERT_EQ(PurgeImageMemory(im.pane, 0), 0);
  ASSERT_TRUE(r->Store.Bands[0].flags & BF_SPILLED);
  SpillFile &f = ImageSpillFile();
  CloseHandle(f.handle);
  f.handle = INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileA(f.name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetEndOfFile(h);  // at 0: every spilled band is gone
  CloseHandle(h);
  InvalidateScreenCache(r);
  static std::vector<std::string> said;
  said.clear();
  SetMessageSink([](const char *caption, UINT, const char *text) {
    said.push_back(std::string(caption ? caption : "") + ": " + text);
    return IDOK;
  });
  for (int paint = 0; paint < 3; paint++) {
    PAINTSTRUCT ps = {};
    ps.hdc = GetDC(im.pane);
    ps.rcPaint = ui::ClientRect(im.pane);
    PaintImageView(im.pane, &ps);
    ReleaseDC(im.pane, ps.hdc);
  }
  SetMessageSink(nullptr);
  ASSERT_EQ(said.size(), 1u) << (said.empty() ? "nothing said" : said.back());
  EXPECT_EQ(said[0].rfind("damaged.tga: ", 0), 0u) << said[0];
  EXPECT_FALSE(IsRectEmpty(&r->PendingPaint)) << "what could not be painted waits";
}

}  // namespace
