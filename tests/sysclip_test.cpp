// Pictures of each pixel layout the image memory holds (one byte of grey,
// two of 5-5-5, three of blue, green and red, four with alpha) copied to the
// Windows clipboard, straight from an image window (Copy to Windows
// Clipboard) and from the internal clipboard (its Copy to System task), at
// both depths SystemClipboardDepth allows. The bitmap is read back through
// the Win32 clipboard and compared with the colours each layout holds,
// worked out in plain code from the picture indexed top-down.
#include "core/commands/commandtable.h"
#include "core/settings/settings.h"
#include "paint/clipboard/system.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include "tests/support/winclip.h"
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace taskimages;

const int W = 7, H = 5;  // rows of 21 bytes at 3 bytes a pixel: padded

// The picture's colour at x, y from the top, red, green, blue.
void Colour(int x, int y, int rgb[3]) { rgb[0] = 20 + x * 33, rgb[1] = 230 - y * 41, rgb[2] = (x * 29 + y * 53) % 256; }

// The pixel bytes of colour rgb in a layout of pb bytes, and the colour
// that layout holds of it (red, green, blue).
void Encode(int pb, const int rgb[3], uint8_t *p, int held[3]) {
  switch (pb) {
    case 1:
      p[0] = (uint8_t)rgb[1];
      held[0] = held[1] = held[2] = rgb[1];
      break;
    case 2: {
      // Five bits a colour, blue lowest; the mark bit set: a visible pixel.
      const int r5 = rgb[0] >> 3, g5 = rgb[1] >> 3, b5 = rgb[2] >> 3;
      const unsigned v = (unsigned)(b5 | g5 << 5 | r5 << 10) | 0x8000u;
      p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8);
      const int five[3] = {r5, g5, b5};
      for (int k = 0; k < 3; k++) held[k] = five[k] << 3 | five[k] >> 2;
      break;
    }
    default:
      p[0] = (uint8_t)rgb[2], p[1] = (uint8_t)rgb[1], p[2] = (uint8_t)rgb[0];
      if (pb == 4) p[3] = 255;
      for (int k = 0; k < 3; k++) held[k] = rgb[k];
  }
}

// Image row `row` (row 0 the bottom) of the picture in pb bytes a pixel.
std::vector<uint8_t> PictureRow(int pb, int row) {
  std::vector<uint8_t> bytes((size_t)W * pb);
  for (int x = 0; x < W; x++) {
    int rgb[3], held[3];
    Colour(x, H - 1 - row, rgb);
    Encode(pb, rgb, &bytes[(size_t)x * pb], held);
  }
  return bytes;
}

// Messages the code under test raises (on the task's thread too), answered OK.
std::mutex s_saidLock;
std::vector<std::string> s_said;
int Collect(const char *, UINT, const char *text) {
  std::lock_guard<std::mutex> hold(s_saidLock);
  s_said.push_back(text ? text : "");
  return IDOK;
}
std::vector<std::string> Said() {
  std::lock_guard<std::mutex> hold(s_saidLock);
  return s_said;
}
void ForgetSaid() {
  std::lock_guard<std::mutex> hold(s_saidLock);
  s_said.clear();
}

class SystemClipboardOut : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureFrame();
    spill_ = new SpillSetup("sysclip_spill");
    InitClipboard(&g_clipboardWindow, 1);
  }
  static void TearDownTestSuite() {
    InitClipboard(&g_clipboardWindow, 0);
    delete spill_;
    spill_ = nullptr;
  }
  void SetUp() override {
    depth_ = g_SystemClipboardDepth;
    ForgetSaid();
    SetMessageSink(Collect);
  }
  void TearDown() override {
    SetMessageSink(nullptr);
    g_SystemClipboardDepth = depth_;
    ClipboardClear(&g_clipboard);
  }

  // The CF_DIB on the clipboard against the picture in layout pb at depth
  // bytes a pixel: a 40-byte header, then the bottom row first, each row
  // padded to 4 bytes; at 4 bytes every pixel wholly there.
  static void ExpectBitmap(int pb, int depth) {
    const std::string dib = winclip::Read(CF_DIB);
    const size_t stride = ((size_t)W * depth + 3) / 4 * 4;
    ASSERT_GE(dib.size(), 40 + stride * H);
    const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)dib.data();
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, W);
    EXPECT_EQ(h->biHeight, H);
    EXPECT_EQ(h->biBitCount, 8 * depth);
    EXPECT_EQ(h->biCompression, (DWORD)BI_RGB);
    int wrong = 0;
    for (int i = 0; i < H; i++)
      for (int x = 0; x < W; x++) {
        int rgb[3], held[3];
        uint8_t bytes[4];
        Colour(x, H - 1 - i, rgb);
        Encode(pb, rgb, bytes, held);
        const uint8_t *got = (const uint8_t *)dib.data() + 40 + (size_t)i * stride + (size_t)x * depth;
        const int want[4] = {held[2], held[1], held[0], 255};
        for (int k = 0; k < depth; k++)
          if (got[k] != want[k] && wrong++ < 4)
            ADD_FAILURE() << "bitmap row " << i << " pixel " << x << " byte " << k << " is " << (int)got[k] << ", want "
                          << want[k];
      }
    EXPECT_EQ(wrong, 0);
  }

  static SpillSetup *spill_;
  int depth_ = 3;
};
SpillSetup *SystemClipboardOut::spill_;

const int kLayouts[] = {1, 2, 3, 4};

TEST_F(SystemClipboardOut, EveryLayoutGoesOutStraightFromThePicture) {
  for (int pb : kLayouts)
    for (int depth : {3, 4}) {
      SCOPED_TRACE(std::to_string(pb) + " bytes a pixel out at " + std::to_string(depth));
      g_SystemClipboardDepth = depth;
      Image im = MakeImage(W, H, 0, "layout", pb);
      for (int y = 0; y < H; y++)
        ASSERT_EQ(PutImageRows(im.pane, PictureRow(pb, y).data(), 0, W - 1, y, PR_NOSCREEN), 0);
      ASSERT_TRUE(winclip::Empty());
      const PixelRect all = {0, 0, W - 1, H - 1};
      EXPECT_EQ(CutCopyToClipboard(im.pane, &g_clipboard, &all, CMD_EditCopySystem, 0, nullptr), 0);
      EXPECT_EQ(Said(), std::vector<std::string>());
      ExpectBitmap(pb, depth);
      DestroyImage(im);
      ForgetSaid();
    }
}

TEST_F(SystemClipboardOut, EveryLayoutGoesOutFromTheClipboard) {
  for (int pb : kLayouts)
    for (int depth : {3, 4}) {
      SCOPED_TRACE(std::to_string(pb) + " bytes a pixel out at " + std::to_string(depth));
      g_SystemClipboardDepth = depth;
      ASSERT_EQ(BeginClipboardImage(&g_clipboard, W, H, pb), 0);
      for (int y = 0; y < H; y++)
        ASSERT_EQ(PutRowStoreSpan(g_clipboard.window, &g_clipboard.rows, PictureRow(pb, y).data(), 0, W - 1, y), 0);
      g_clipboard.flags |= CLIP_HOLDS;
      ReleaseClipboardMutex(&g_clipboard);
      ASSERT_TRUE(winclip::Empty());
      CommandCall call{};
      call.command = CMD_FileClipboardCopySys;
      CmdClipboardExchange(call);
      // The task puts the bitmap on the clipboard when it is done, or says
      // why it cannot.
      EXPECT_TRUE(ui::WaitUntil([] { return !Said().empty() || !winclip::Read(CF_DIB).empty(); }));
      EXPECT_TRUE(ui::WaitUntil([] { return !IsClipboardTaskBusy(); }));
      EXPECT_EQ(Said(), std::vector<std::string>());
      ExpectBitmap(pb, depth);
      ForgetSaid();
    }
}

}  // namespace
