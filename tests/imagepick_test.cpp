// Pick mode of the options dialogs and the picture-box strips of the range
// dialogs, over real windows under Xvfb: a dialog of the test's own picks
// pixels of an image window over a real row store and of its own preview
// picture, and hands them back as the image holds them; the strips, markers
// and drags against plain formulas written here.
#include "effects/effects.h"
#include "effects/preview/preview.h"
#include "effects/filters/dialogs.h"
#include "core/display/display.h"
#include "core/display/view.h"
#include "core/windows/imagewin.h"
#include "panels/colour/swatch.h"
#include "platform/zaraz/zaraz.h"
#include "tests/support/taskimages.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace taskimages;

void PatternPixel(int x, int y, uint8_t *p) {
  p[0] = (uint8_t)(x * 5), p[1] = (uint8_t)(y * 7), p[2] = (uint8_t)(100 + x + y), p[3] = 255;
}

// What the test's dialog was told.
struct Told {
  std::vector<std::pair<int, ColorSwatch>> picks;
  std::vector<UINT> button;  // BBM_PRESS / BBM_RELEASE the button saw
  std::vector<int> commands;
} g_told;

LRESULT CALLBACK DialogProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == UM_IMAGEPICKED) {
    g_told.picks.push_back({(int)wp, *(const ColorSwatch *)lp});
    return 0;
  }
  if (m == WM_COMMAND) g_told.commands.push_back((int)wp);
  return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK ButtonProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == BBM_PRESS || m == BBM_RELEASE) g_told.button.push_back(m);
  return DefWindowProcA(w, m, wp, lp);
}

class ImagePick : public ::testing::Test {
 protected:
  SpillSetup spill_{"imagepick_spill", 65536};
  Image im_;
  HMODULE zaraz_ = nullptr;
  HWND dialog_ = nullptr, button_ = nullptr;
  static constexpr int kW = 40, kH = 30, kButton = 30728;

  void SetUp() override {
    ASSERT_EQ(InitThreadOptions(1), 1);
    zaraz_ = LoadLibraryA(ui::JoinPath(ui::BinDir(), "ZARAZ.DLL").c_str());
    ASSERT_TRUE(zaraz_);
    EnsureFrame();
    if (!g_screen) {
      ASSERT_EQ(InitScreenDevice(), 1);
    }
    im_ = MakeImage(kW, kH, 0, "pick");
    im_.r->AspectX = im_.r->AspectY = 100;
    SetWindowLongPtrA(im_.child, GWLP_PANE, (LONG_PTR)im_.pane);
    std::vector<uint8_t> row((size_t)kW * 4);
    for (int y = 0; y < kH; y++) {
      for (int x = 0; x < kW; x++) PatternPixel(x, y, &row[(size_t)x * 4]);
      ASSERT_EQ(PutImageRows(im_.pane, row.data(), 0, kW - 1, y, PR_NOSCREEN), 0);
    }
    SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)im_.child, 0);
    MoveWindow(im_.child, 0, 0, 300, 240, TRUE);
    InitViewGeometry(im_.r, 1);
    LayoutImageChild(im_.child, WM_SIZE, SIZE_RESTORED, 0, 1);
    im_.r->ZoomXNum = im_.r->ZoomXDen = 1;
    RECT c;
    GetClientRect(im_.pane, &c);
    ZoomCommand(im_.pane, 0, 0, POINT{c.right / 2, c.bottom / 2});
    g_DensitometerRadius = 0;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = DialogProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZPICKDIALOG";
    RegisterClassA(&wc);
    wc.lpfnWndProc = ButtonProc;
    wc.lpszClassName = "ZPICKBUTTON";
    RegisterClassA(&wc);
    dialog_ = CreateWindowA("ZPICKDIALOG", "Pick", WS_POPUP | WS_VISIBLE, 400, 300, 260, 200, g_frame, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    button_ = CreateWindowA("ZPICKBUTTON", "", WS_CHILD | WS_VISIBLE, 200, 10, 20, 20, dialog_,
                            (HMENU)(intptr_t)kButton, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(dialog_ && button_);
    g_told = Told{};
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    ui::Pause(20);
    DestroyImage(im_);
    InitThreadOptions(0);
  }
  // The dialog's client point over a point of the image pane.
  POINT OverPane(int x, int y) const {
    POINT p = ui::ToScreen(im_.pane, x, y);
    ScreenToClient(dialog_, &p);
    return p;
  }
  void Send(UINT m, POINT p) { SendMessageA(dialog_, m, m == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y)); }
  void StartPick() {
    ASSERT_EQ(DlgImagePickProc(dialog_, WM_COMMAND, MAKEWPARAM(kButton, BN_CLICKED), (LPARAM)button_), 1);
  }
};

void ExpectPixel(const ColorSwatch &s, int x, int y) {
  uint8_t p[4];
  PatternPixel(x, y, p);
  EXPECT_EQ(s.blue, p[0]) << x << "," << y;
  EXPECT_EQ(s.green, p[1]) << x << "," << y;
  EXPECT_EQ(s.red, p[2]) << x << "," << y;
}

TEST_F(ImagePick, ClicksOverTheImageWindowHandTheDialogThePixelsUnderTheCursor) {
  const WNDPROC own = (WNDPROC)GetWindowLongPtrA(dialog_, GWLP_WNDPROC);
  StartPick();
  EXPECT_EQ(GetCapture(), dialog_);
  ASSERT_EQ(g_told.button, std::vector<UINT>{BBM_PRESS});
  // Window row y of the pane is image row kH - 1 - y at 1:1.
  const POINT points[] = {{0, 0}, {kW - 1, kH - 1}, {13, 7}};
  for (POINT p : points) {
    Send(WM_MOUSEMOVE, OverPane(p.x, p.y));
    Send(WM_LBUTTONDOWN, OverPane(p.x, p.y));
    Send(WM_LBUTTONUP, OverPane(p.x, p.y));
  }
  // Outside the image nothing is picked; the mode goes on.
  Send(WM_LBUTTONDOWN, POINT{5, 5});
  ASSERT_EQ(g_told.picks.size(), 3u);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(g_told.picks[i].first, kButton);
    ExpectPixel(g_told.picks[i].second, points[i].x, kH - 1 - points[i].y);
  }
  EXPECT_EQ(GetCapture(), dialog_);

  // The right button ends it: the dialog's own procedure back, the capture
  // given up, the button released; later clicks pick nothing.
  Send(WM_RBUTTONUP, POINT{5, 5});
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(dialog_, GWLP_WNDPROC), own);
  EXPECT_NE(GetCapture(), dialog_);
  EXPECT_EQ(g_told.button, (std::vector<UINT>{BBM_PRESS, BBM_RELEASE}));
  Send(WM_LBUTTONDOWN, OverPane(3, 3));
  EXPECT_EQ(g_told.picks.size(), 3u);

  // A key ends it too; another command ends it and still reaches the dialog,
  // Cancel (Esc in a dialog) only ends it.
  StartPick();
  SendMessageA(dialog_, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(dialog_, GWLP_WNDPROC), own);
  StartPick();
  SendMessageA(dialog_, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(dialog_, GWLP_WNDPROC), own);
  EXPECT_TRUE(g_told.commands.empty());
  StartPick();
  SendMessageA(dialog_, WM_COMMAND, 777, 0);
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(dialog_, GWLP_WNDPROC), own);
  EXPECT_EQ(g_told.commands, std::vector<int>{777});
  EXPECT_EQ(g_told.picks.size(), 3u);
}

// While the dialog picks, a crosshair through the pixel under the cursor
// marks it on the image window: the row and the column inverted across the
// image, two pixels either side of the point clear, nothing beyond the
// image; it follows the cursor and leaves no trace when the cursor leaves
// the image window or the pick ends.
TEST_F(ImagePick, ACrosshairOnTheImageWindowMarksThePixelRead) {
  UpdateWindow(im_.pane);
  ui::Pause(50);
  const ui::Picture before = ui::Capture(im_.pane, true);
  ASSERT_GE(before.width, kW);
  ASSERT_GE(before.height, kH);
  // Window pixels the crosshair at (cx, cy) inverts, or none when cx < 0.
  auto shows = [&](int cx, int cy) {
    const ui::Picture now = ui::Capture(im_.pane, true);
    for (int y = 0; y < before.height; y++)
      for (int x = 0; x < before.width; x++) {
        const bool inImage = x < kW && y < kH;
        const bool marked =
            cx >= 0 && inImage && ((y == cy && std::abs(x - cx) > 2) || (x == cx && std::abs(y - cy) > 2));
        const COLORREF was = before.At(x, y), is = now.At(x, y);
        const COLORREF want = marked ? (was ^ 0x00FFFFFFu) : was;
        if (is != want) return false;
      }
    return true;
  };
  StartPick();
  Send(WM_MOUSEMOVE, OverPane(13, 7));
  EXPECT_TRUE(ui::WaitUntil([&] { return shows(13, 7); }));
  Send(WM_MOUSEMOVE, OverPane(30, 25));
  EXPECT_TRUE(ui::WaitUntil([&] { return shows(30, 25); }));
  // Over the dialog, off the image window: gone; back, and a click keeps it.
  Send(WM_MOUSEMOVE, POINT{5, 5});
  EXPECT_TRUE(ui::WaitUntil([&] { return shows(-1, -1); }));
  Send(WM_MOUSEMOVE, OverPane(2, 1));
  Send(WM_LBUTTONDOWN, OverPane(2, 1));
  EXPECT_TRUE(ui::WaitUntil([&] { return shows(2, 1); }));
  ASSERT_EQ(g_told.picks.size(), 1u);
  ExpectPixel(g_told.picks[0].second, 2, kH - 1 - 1);
  Send(WM_RBUTTONUP, POINT{5, 5});
  EXPECT_TRUE(ui::WaitUntil([&] { return shows(-1, -1); }));
}

// A window parked while the user works on the image goes out of sight by its
// own size and comes back to the rectangle it left; parked twice, it still
// comes back there, and a window never parked stays where it is.
TEST_F(ImagePick, AParkedWindowIsOutOfSightAndComesBackToItsPlace) {
  const RECT place = ui::WindowRect(dialog_);
  ParkWindow(dialog_, 0);
  RECT away = ui::WindowRect(dialog_);
  EXPECT_EQ(away.right, 0);
  EXPECT_EQ(away.bottom, 0);
  EXPECT_EQ(away.right - away.left, place.right - place.left);
  ParkWindow(dialog_, 0);
  EXPECT_EQ(ui::WindowRect(dialog_).right, 0);
  ParkWindow(dialog_, 1);
  RECT back = ui::WindowRect(dialog_);
  EXPECT_TRUE(EqualRect(&place, &back));
  ParkWindow(dialog_, 1);
  back = ui::WindowRect(dialog_);
  EXPECT_TRUE(EqualRect(&place, &back));
}

TEST_F(ImagePick, OverTheDialogsPreviewTheFractionOfThePictureChoosesThePixel) {
  HWND picture = CreateWindowA("Picture Box Class", "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 100, dialog_,
                               (HMENU)(intptr_t)IDC_PREVIEW, nullptr, nullptr);
  ASSERT_TRUE(picture);
  PreviewAttach attach{};
  attach.pane = im_.pane;
  attach.command = 0;  // no effect: the preview shows the area as read
  attach.flags = PV_IGNOREVIEW;
  ASSERT_EQ(AttachPreview(dialog_, &attach, 1), 1);
  ASSERT_EQ(UpdatePreview(DialogPreview(dialog_), 1), 0);
  RECT shown{};
  ASSERT_TRUE(SendMessageA(picture, PBM_GETPICTURERECT, 0, (LPARAM)&shown));
  // The whole image fits: shown 1:1, centred.
  ASSERT_EQ(shown.right - shown.left, kW);
  ASSERT_EQ(shown.bottom - shown.top, kH);
  ASSERT_GT(shown.left, 0);
  ASSERT_GT(shown.top, 0);

  StartPick();
  auto inDialog = [&](int x, int y) {
    POINT p{x, y};
    MapWindowPoints(picture, dialog_, &p, 1);
    return p;
  };
  // A third across and half down; left of and above the picture, where the
  // negative fractions count as 0; right of and below it, where fractions
  // past 1 would read beyond the picture's pixels: its last column and row.
  Send(WM_LBUTTONDOWN, inDialog(shown.left + 13, shown.top + 15));
  Send(WM_LBUTTONDOWN, inDialog(shown.left - 3, shown.top - 2));
  Send(WM_LBUTTONDOWN, inDialog(shown.right + 20, shown.bottom + 20));
  ASSERT_EQ(g_told.picks.size(), 3u);
  ExpectPixel(g_told.picks[0].second, 13, kH - 1 - 15);
  ExpectPixel(g_told.picks[1].second, 0, kH - 1);
  ExpectPixel(g_told.picks[2].second, kW - 1, 0);
  Send(WM_RBUTTONUP, POINT{0, 0});
}

// ---- Strips

struct StripHost {
  HWND host = nullptr, box = nullptr;
  StripHost(int w, int h) {
    host = CreateWindowA("ZPICKDIALOG", "", WS_POPUP | WS_VISIBLE, 10, 10, w + 40, h + 60, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
    box =
        CreateWindowA("Picture Box Class", "", WS_CHILD | WS_VISIBLE, 20, 20, w, h, host, (HMENU)50, nullptr, nullptr);
  }
  ~StripHost() { DestroyWindow(host); }
};

TEST_F(ImagePick, LightnessStripsAreGreysAcrossTheirRange) {
  const int w = 100, h = 6;
  StripHost s(w, h);
  ASSERT_TRUE(s.box);
  SetWindowPos(s.host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  for (bool full : {true, false}) {
    FillHLSStrip(s.box, 1, full);
    auto grey = [&](int x) { return full ? std::min(255, x * 256 / w) : 64 + x * 128 / w; };
    EXPECT_TRUE(ui::WaitUntil([&] {
      const ui::Picture p = ui::Capture(s.box, true);
      if (p.width != w) return false;
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
          if (p.At(x, y) != RGB(grey(x), grey(x), grey(x))) return false;
      return true;
    })) << full;
  }
}

TEST_F(ImagePick, RangeMarkersAreDrawnInXorAtTheirColumnsAndPlacedOnTheirStrip) {
  const int w = 40, h = 8;
  std::vector<uint32_t> px((size_t)w * h), before;
  for (size_t i = 0; i < px.size(); i++) px[i] = (uint32_t)(i * 2654435761u);
  before = px;
  DrawRangeMarkers(px.data(), w, h, 0, 25, 0);
  // Only columns -3..2 and 22..27, bottom five rows, changed, each by an
  // inversion of its colour bytes.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t d = px[(size_t)y * w + x] ^ before[(size_t)y * w + x];
      const bool may = y < 5 && (x <= 2 || (x >= 22 && x <= 27));
      EXPECT_TRUE(d == 0 || (may && d == 0x00FFFFFFu)) << x << "," << y;
    }
  EXPECT_NE(px, before);
  DrawRangeMarkers(px.data(), w, h, 0, 25, 0);
  EXPECT_EQ(px, before);
  // A range of one level shows one marker, not two that cancel.
  DrawRangeMarkers(px.data(), w, h, 12, 12, 1);
  EXPECT_EQ(px[(size_t)(h - 1) * w + 12] ^ before[(size_t)(h - 1) * w + 12], 0x00FFFFFFu);

  StripHost s(100, 12);
  HWND marker = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, s.host, (HMENU)51, nullptr, nullptr);
  PlaceRangeMarker(s.host, 51, 50, 100, 1);
  RECT m = ui::WindowRect(marker), b = ui::WindowRect(s.box);
  EXPECT_EQ(m.left, b.left - 5);
  EXPECT_EQ(m.right - m.left, 110);
  EXPECT_EQ(m.bottom, b.top);
  EXPECT_EQ(m.bottom - m.top, 10);
  PlaceRangeMarker(s.host, 51, 50, 100, 0);
  m = ui::WindowRect(marker);
  EXPECT_EQ(m.top, b.bottom);
}

TEST_F(ImagePick, DraggingOnAStripMovesTheNearerSpinByTheCursorsMovement) {
  StripHost s(256, 10);
  HWND low = CreateWindowA("Spin Button Class", "", WS_CHILD | WS_VISIBLE, 20, 40, 50, 14, s.host, (HMENU)100, nullptr,
                           nullptr);
  HWND high = CreateWindowA("Spin Button Class", "", WS_CHILD | WS_VISIBLE, 80, 40, 50, 14, s.host, (HMENU)102, nullptr,
                            nullptr);
  ASSERT_TRUE(low && high);
  SetSpin(s.host, 100, 0, 255, 40);
  SetSpin(s.host, 102, 0, 255, 200);
  // A press nearer the upper marker, a drag 30 to the right: 230; 40 more
  // stops at the limit.
  PreviewPickColor(s.host, PBN_PRESS, 50, POINT{190, 5}, 100, 102, 0, 255, 0);
  EXPECT_EQ(GetCapture(), s.box);
  PreviewPickColor(s.host, PBN_MOVE, 50, POINT{220, 5}, 100, 102, 0, 255, 0);
  EXPECT_EQ(SpinValue(s.host, 102), 230);
  PreviewPickColor(s.host, PBN_MOVE, 50, POINT{260, 5}, 100, 102, 0, 255, 0);
  EXPECT_EQ(SpinValue(s.host, 102), 255);
  EXPECT_EQ(SpinValue(s.host, 100), 40);
  PreviewPickColor(s.host, PBN_RELEASE, 50, POINT{260, 5}, 100, 102, 0, 255, 0);
  EXPECT_NE(GetCapture(), s.box);
  // Nearer the lower one: a drag left moves it; a double click sets its limit.
  PreviewPickColor(s.host, PBN_PRESS, 50, POINT{50, 5}, 100, 102, 0, 255, 0);
  PreviewPickColor(s.host, PBN_MOVE, 50, POINT{35, 5}, 100, 102, 0, 255, 0);
  EXPECT_EQ(SpinValue(s.host, 100), 25);
  PreviewPickColor(s.host, PBN_DOUBLE, 50, POINT{35, 5}, 100, 102, 0, 255, 0);
  EXPECT_EQ(SpinValue(s.host, 100), 0);
  PreviewPickColor(s.host, PBN_RELEASE, 50, POINT{35, 5}, 100, 102, 0, 255, 0);
  // Every change told the dialog.
  int changes = 0;
  for (int c : g_told.commands)
    if (HIWORD(c) == NCN_CHANGED) changes++;
  EXPECT_EQ(changes, 4);
}

}  // namespace
