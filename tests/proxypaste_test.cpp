// The floating paste's preview over a real image window under Xvfb: the
// clipboard's picture drawn where the frame is (the pane's pixels read back
// against the picture indexed top-down), turned by a quarter, moved without
// a rebuild, taken away when the frame leaves the view; the paste centred
// in a scrolled view; and a frame larger than the view, built and moved.
#include "core/display/display.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/util/dither.h"
#include "core/runtime/options.h"
#include "core/windows/imagewin.h"
#include "paint/paint.h"
#include "paint/paste/quad.h"
#include "paint/rowkernels.h"
#include "tests/support/libfiles.h"
#include "tests/support/taskimages.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

// While armed, every allocation through new larger than the limit on
// another thread than the test's (a task's) fails and is counted: a strip
// buffer then has to be had by halving its request.
static std::atomic<size_t> g_refuseAbove{0};
static std::atomic<int> g_refused{0};
static std::atomic<DWORD> g_testThread{0};
static void *Allocate(size_t n) {
  const size_t limit = g_refuseAbove.load();
  if (limit && n > limit && GetCurrentThreadId() != g_testThread.load()) {
    g_refused++;
    return nullptr;
  }
  return malloc(n ? n : 1);
}
#include "tests/support/failingnew.h"

namespace {

using namespace taskimages;

// The image under the paste: grey steps. The pasted picture: every pixel its own.
COLORREF Under(int x, int y) { return RGB(x & 0x7F, 0x80 | (y & 0x3F), 0x40); }
void Picture(int x, int y, uint8_t *p) {
  p[0] = (uint8_t)(x * 5), p[1] = (uint8_t)(y * 7), p[2] = (uint8_t)(0xC0 | (x & 0x3F)), p[3] = 255;
}
COLORREF PictureColour(int x, int y) {
  uint8_t p[4];
  Picture(x, y, p);
  return RGB(p[2], p[1], p[0]);
}
// What the pane shows with the picture's w x h pixels unturned at (left, top).
auto PictureAt(int left, int top, int w, int h) {
  return [=](int x, int y) {
    return x >= left && x < left + w && y >= top && y < top + h ? PictureColour(x - left, y - top) : Under(x, y);
  };
}

class ProxyPaste : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureFrame();
    if (!g_screen) {
      ASSERT_EQ(InitScreenDevice(), 1);
    }
    spill_ = new SpillSetup("proxypaste_spill", 1 << 20);
    spill_->Budget(160);
    InitClipboard(&g_clipboardWindow, 1);
  }
  static void TearDownTestSuite() {
    InitClipboard(&g_clipboardWindow, 0);
    delete spill_;
    spill_ = nullptr;
  }
  void SetUp() override {
    saved_ = ThreadOptions().paste;
    PasteOptions &p = ThreadOptions().paste;
    InitPasteOptions(&p);
    p.pasteMasking = p.masking = PASTEMASK_NONE;  // every pixel of the picture shows
  }
  void TearDown() override {
    ApplyProxyPaste();
    ThreadOptions().paste = saved_;
    ClipboardClear(&g_clipboard);
    for (Image &im : images_) DestroyImage(im);
    images_.clear();
  }

  // An image window at 1:1 whose pane client is clientW x clientH.
  Image &Open(int width, int height, int clientW, int clientH) {
    images_.push_back(MakeImage(width, height, 0, "proxypaste"));
    Image &im = images_.back();
    ShowImage(im, clientW, clientH, [&](int x, int row, uint8_t *p) {
      const COLORREF c = Under(x, height - 1 - row);
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 255;
    });
    im.r->ZoomXNum = im.r->ZoomXDen = 1;
    ZoomCommand(im.pane, 0, 0, POINT{0, 0});
    UpdateWindow(im.pane);
    ui::Pause(50);
    return im;
  }

  // The clipboard holds the picture, w x h.
  static void Copy(int w, int h) {
    ASSERT_EQ(BeginClipboardImage(&g_clipboard, w, h, 4), 0);
    std::vector<uint8_t> row((size_t)w * 4);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) Picture(x, h - 1 - y, &row[(size_t)x * 4]);  // rows from the bottom
      ASSERT_EQ(PutRowStoreSpan(g_clipboard.window, &g_clipboard.rows, row.data(), 0, w - 1, y), 0);
    }
    g_clipboard.flags |= CLIP_HOLDS;
    ReleaseClipboardMutex(&g_clipboard);
  }

  static PasteFrame Frame(int w, int h, int angle, int x, int y) {
    PasteFrame f{};
    f.flags = 1, f.angle = angle, f.scaleX = f.scaleY = 100.0;
    f.x = x, f.y = y, f.width = w, f.height = h;
    CalcTransformedCorners(w, h, angle, 1, 1, x, y, nullptr, f.corners);
    return f;
  }

  // Pixels of the pane that differ from want(x, y) in image pixels (from
  // the top-left): at 1:1, or enlarged zoom times, from the view's origin.
  template <class Want>
  static int Wrong(const Image &im, Want want, const char *what, int zoom = 1) {
    ui::Pause(40);
    ui::Picture shot = ui::Capture(im.pane, true);
    RECT c;
    GetClientRect(im.pane, &c);
    int wrong = 0;
    for (int y = 0; y < std::min<int>(c.bottom, shot.height); y++)
      for (int x = 0; x < std::min<int>(c.right, shot.width); x++) {
        const int dx = x - im.r->OriginX, dy = y - (im.r->VisY1 + 1 - im.r->OriginY - im.r->Height * zoom);
        if (dx < 0 || dy < 0) continue;
        const int ix = dx / zoom, iy = dy / zoom;
        if (ix >= im.r->Width || iy >= im.r->Height) continue;
        const COLORREF w = want(ix, iy), got = shot.At(x, y);
        if (got != w && wrong++ < 4)
          ADD_FAILURE() << what << ": pane (" << x << "," << y << ") shows " << std::hex << got << " for " << w;
      }
    return wrong;
  }

  static SpillSetup *spill_;
  PasteOptions saved_{};
  std::vector<Image> images_;
};
SpillSetup *ProxyPaste::spill_;

TEST_F(ProxyPaste, TheProxyShowsThePictureWhereTheFrameIs) {
  Image &im = Open(160, 120, 160, 120);
  Copy(30, 20);
  // Straight, then a quarter turn clockwise (the picture's top-left lands top-right).
  PasteFrame f = Frame(30, 20, 0, 40, 25);
  StartProxyPaste(&f, nullptr, im.r);
  EXPECT_EQ(Wrong(im, PictureAt(40, 25, 30, 20), "straight"), 0);
  f = Frame(30, 20, 900, 100, 10);
  StartProxyPaste(&f, nullptr, im.r);
  EXPECT_EQ(Wrong(
                im,
                [](int x, int y) {
                  const int X = x - 100, Y = y - 10;
                  return X >= 0 && X < 20 && Y >= 0 && Y < 30 ? PictureColour(Y, 19 - X) : Under(x, y);
                },
                "turned"),
            0);
  // A pure move shifts what was built: with the clipboard emptied meanwhile
  // a rebuild would show nothing.
  f = Frame(30, 20, 0, 40, 25);
  StartProxyPaste(&f, nullptr, im.r);
  ClipboardClear(&g_clipboard);
  f = Frame(30, 20, 0, 47, 60);
  f.movedOnly = 1, f.dx = 7, f.dy = 35;
  StartProxyPaste(&f, nullptr, im.r);
  EXPECT_EQ(Wrong(im, PictureAt(47, 60, 30, 20), "moved"), 0);
  // Out of the view: nothing drawn, the last proxy gone from the screen.
  Copy(30, 20);
  f = Frame(30, 20, 0, 400, 300);
  StartProxyPaste(&f, nullptr, im.r);
  EXPECT_EQ(Wrong(
                im, [](int x, int y) { return Under(x, y); }, "outside"),
            0);
}

// Enlarged twice, the proxy covers the blocks of the frame's pixels, each
// the picture's pixel under it.
TEST_F(ProxyPaste, AtTwiceTheSizeTheProxyCoversThePixelsBlocks) {
  Image &im = Open(80, 60, 160, 120);
  im.r->ZoomXNum = im.r->ZoomYNum = 2, im.r->ZoomXDen = im.r->ZoomYDen = 1;
  ZoomCommand(im.pane, 0, 0, POINT{0, 0});
  UpdateWindow(im.pane);
  ASSERT_EQ(im.r->ZoomXNum, 2 * im.r->ZoomXDen);
  ASSERT_EQ(im.r->ZoomYNum, 2 * im.r->ZoomYDen);
  Copy(30, 20);
  PasteFrame f = Frame(30, 20, 0, 10, 15);
  StartProxyPaste(&f, nullptr, im.r);
  EXPECT_EQ(Wrong(im, PictureAt(10, 15, 30, 20), "zoomed", 2), 0);
}

// A paste from a file shows the file's picture (a bare name in the current
// folder, read as the paste reads it), not what the clipboard holds.
TEST_F(ProxyPaste, APasteFromAFileShowsTheFile) {
  Image &im = Open(120, 90, 120, 90);
  Copy(25, 15);
  const libfiles::Rgb pic = libfiles::PatternRgb(25, 15, 3);
  ASSERT_TRUE(libfiles::WriteAll("proxyfile.tga", libfiles::RgbTarga(pic)));
  const BitmapEntry *e = nullptr;
  BitmapEntry *opened = nullptr;
  const int32_t id = OpenImportBitmap("proxyfile.tga", -1, 0, 0, &opened);
  ASSERT_GT(id, 0);
  ASSERT_EQ(ReadImportBitmap(im.pane, id, 1), id);
  e = FindBitmapEntry(id);
  ASSERT_TRUE(e);
  ThreadOptions().paste.sourceKind = PASTE_FROM_FILE;
  PasteFrame f = Frame(25, 15, 0, 30, 40);
  f.bitmap = id;
  StartProxyPaste(&f, nullptr, im.r);
  EXPECT_EQ(Wrong(
                im,
                [&](int x, int y) {
                  const int X = x - 30, Y = y - 40;
                  return X >= 0 && X < 25 && Y >= 0 && Y < 15 ? RGB(pic.at(X, Y, 0), pic.at(X, Y, 1), pic.at(X, Y, 2))
                                                              : Under(x, y);
                },
                "file"),
            0);
  ApplyProxyPaste();
  FreeBitmapHandle(id);
  remove("proxyfile.tga");
}

// The paste wider than what the view shows starts at its left edge; one that
// fits is centred; one inside stays unless forced.
TEST_F(ProxyPaste, CenterPasteFrameInAScrolledView) {
  Image &im = Open(600, 300, 200, 150);
  SendMessageA(im.pane, WM_HSCROLL, SB_PAGERIGHT, 0);
  const int left = -im.r->OriginX;
  ASSERT_GT(left, 0);
  RECT c;
  GetClientRect(im.pane, &c);
  PasteOptions p{};
  p.width = 500, p.height = 40, p.locationX = 590, p.locationY = 290;
  CenterPasteFrame(im.pane, &p, 0);
  EXPECT_EQ(p.locationX, left);
  p.width = 50, p.height = 300, p.locationX = left + 10, p.locationY = 0;  // every row: never outside in Y
  CenterPasteFrame(im.pane, &p, 0);
  EXPECT_EQ(p.locationX, left + 10);
  CenterPasteFrame(im.pane, &p, 1);
  EXPECT_EQ(p.locationX, left + (c.right - 50) / 2);
}

// On a palette screen the proxy is drawn as the cube's indices, dithered
// where they land, through a table of all 256 indices.
TEST_F(ProxyPaste, PaletteScreensShowTheDitheredCube) {
  const int32_t bits = g_screen->bitsPerPixel;
  g_screen->bitsPerPixel = 8;
  Image &im = Open(64, 48, 64, 48);
  ASSERT_TRUE(im.r->DisplayPalette);
  ui::Foreground(g_frame);
  // Left half an exact cube colour, right half mid-grey.
  std::vector<uint8_t> pixels(32 * 16 * 4);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 32; x++) {
      uint8_t *p = &pixels[((size_t)y * 32 + x) * 4];
      if (x < 16)
        p[0] = 153, p[1] = 102, p[2] = 51;
      else
        p[0] = p[1] = p[2] = 128;
    }
  const RECT src{0, 0, 32, 16}, dst{5, 7, 37, 23};
  EXPECT_EQ(DrawProxyImage(im.r, pixels.data(), 32, 16, &src, &dst, 0), 16);
  ui::Pause(40);
  ui::Picture shot = ui::Capture(im.pane, true);
  g_screen->bitsPerPixel = bits;
  int wrong = 0;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 32; x++) {
      const int wx = x + 5, wy = y + 7;
      const int grey = DitherThreshold(wx, wy) < 26 ? 153 : 102;  // level 2 with 26 over
      wrong += shot.At(wx, wy) != (x < 16 ? RGB(51, 102, 153) : RGB(grey, grey, grey));
    }
  EXPECT_EQ(wrong, 0);
}

// A turned paste whose strip buffer cannot be had whole (every allocation
// above 16 KB refused while it runs) halves its request until one is had
// and works in many strips: the image gets the bytes of the same paste in
// one piece, without strips. Quarter turns, whose rows are laid as target
// columns in blocks that then cross the strips' edges, are the picture
// turned exactly.
TEST_F(ProxyPaste, ATurnedPasteInHalvedStripsWritesTheBytesOfOnePiece) {
  const int32_t processors = g_ProcessorsInSystem, strips = g_RotateInStrips;
  g_ProcessorsInSystem = 1;
  const int w = 120, h = 90, left = 20, top = 15;
  Copy(w, h);
  struct Turn {
    int angle, skew;
    bool mirror;
    int quarters;  // clockwise; -1: not a quarter turn
  };
  const Turn turns[] = {{300, 150, false, -1}, {900, 0, false, 1}, {2700, 0, true, 3}, {1800, 0, false, 2}};
  for (const Turn &turn : turns) {
    SCOPED_TRACE(testing::Message() << "angle " << turn.angle << (turn.mirror ? ", mirrored" : ""));
    auto paste = [&](const Image &im, bool inStrips, size_t refuseAbove) {
      PasteOptions p = ThreadOptions().paste;
      p.sourceKind = PASTE_FROM_CLIPBOARD;
      p.scaleX = turn.mirror ? -100.0 : 100.0, p.scaleY = 100.0, p.width = p.height = 0;
      p.angle = turn.angle, p.skew = turn.skew, p.locationX = left, p.locationY = top;
      p.scaleQuality = p.rotateQuality = 2;
      p.pasteFlags = (p.pasteFlags | PASTE_QUIET) & ~PASTE_CORNERSGIVEN;
      g_RotateInStrips = inStrips ? 1 : 0;
      g_refused = 0;
      g_testThread = GetCurrentThreadId();
      g_refuseAbove = refuseAbove;
      EXPECT_EQ(PasteImage(im.child, &p, 0), 0);
      EXPECT_TRUE(ui::WaitUntil([&] { return im.r->TaskThread == nullptr && !IsMutexBusy(im.r->Mutex); }));
      g_refuseAbove = 0;
    };
    // Copies: each Open may move the images before it.
    const Image whole = Open(300, 200, 200, 150);
    paste(whole, false, 0);
    const Image halved = Open(300, 200, 200, 150);
    paste(halved, true, 16384);
    const int refused = g_refused.load();
    // The strip's request halved from about 100 KB turned by 30 degrees, from about 43 KB by right angles.
    EXPECT_GE(refused, turn.quarters < 0 ? 3 : 2);
    const std::vector<uint8_t> want = Pixels(whole), got = Pixels(halved);
    EXPECT_NE(want, Pixels(Open(300, 200, 200, 150))) << "the paste changed the image";
    EXPECT_TRUE(got == want);
    if (turn.quarters < 0) continue;
    // The picture's pixel at each target pixel (x, y from the top-left),
    // mirrored first, then turned.
    const bool swap = turn.quarters % 2 == 1;
    const int tw = swap ? h : w, th = swap ? w : h;
    int wrong = 0;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 300; x++) {
        const int tx = x - left, ty = y - top;
        uint8_t px[4];
        if (tx < 0 || ty < 0 || tx >= tw || ty >= th) {
          const COLORREF c = Under(x, y);
          px[0] = GetBValue(c), px[1] = GetGValue(c), px[2] = GetRValue(c), px[3] = 255;
        } else {
          int sx = turn.quarters == 1 ? ty : turn.quarters == 2 ? w - 1 - tx : w - 1 - ty;
          const int sy = turn.quarters == 1 ? h - 1 - tx : turn.quarters == 2 ? h - 1 - ty : tx;
          if (turn.mirror) sx = w - 1 - sx;
          Picture(sx, sy, px);
        }
        if (memcmp(&got[((size_t)(199 - y) * 300 + x) * 4], px, 4) != 0 && wrong++ < 4)
          ADD_FAILURE() << "at " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
  g_ProcessorsInSystem = processors, g_RotateInStrips = strips;
}

// A frame larger than the view, reaching past its top-left corner, shows the
// part of the picture under the view; moved on without a rebuild, the part
// under its new place, the strips the move uncovers included.
TEST_F(ProxyPaste, AFrameLargerThanTheViewShowsThePartUnderIt) {
  Image &im = Open(3000, 2000, 600, 400);  // whole inside the test's frame, so that it all shows
  Copy(3000, 2000);
  PasteFrame f = Frame(3000, 2000, 0, -100, -100);
  StartProxyPaste(&f, nullptr, im.r);
  EXPECT_EQ(Wrong(im, PictureAt(-100, -100, 3000, 2000), "built"), 0);
  f = Frame(3000, 2000, 0, -90, -95);
  f.movedOnly = 1, f.dx = 10, f.dy = 5;
  StartProxyPaste(&f, nullptr, im.r);
  EXPECT_EQ(Wrong(im, PictureAt(-90, -95, 3000, 2000), "moved"), 0);
}

}  // namespace
