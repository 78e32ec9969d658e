// The status bar on a frame under Xvfb: the message pane and each image's
// last message, the progress meter (never for a short run), progress from
// WM_COPYDATA (only for our own image windows), the lamps, the panes'
// layout on a wide frame, the readouts, and the real program's frame laid
// out again when the bar is toggled with its command.
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "core/display/view.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace taskimages;

const COLORREF kDark = RGB(128, 128, 128), kLight = RGB(192, 192, 192);

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrame();
    savedVisible_ = g_StatusWindowVisible;
    g_StatusWindowVisible = 1;
    ToggleStatusBar();
    bar_ = GetStatusBar();
    ASSERT_TRUE(bar_);
    ResizeStatusBar(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    ui::Foreground(g_frame);
    ui::Pause(30);
  }
  void TearDown() override {
    for (Image &im : images_) DestroyImage(im);
    images_.clear();
    g_StatusWindowVisible = 0;
    ToggleStatusBar();
    EXPECT_EQ(GetStatusBar(), nullptr);
    g_StatusWindowVisible = savedVisible_;
  }
  Image &Open() {
    images_.push_back(MakeImage(64, 48, 1, "status"));
    Image &im = images_.back();
    im.r->WindowState |= WST_ACTIVEIMAGE;
    return im;
  }
  const StatusBarRecord *Record() const { return (const StatusBarRecord *)GetWindowLongPtrA(bar_, 0); }
  RECT PaneRect(int pane) const { return Record()->panes[pane].rect; }
  // How many pixels of the pane's inside show the colour, from the screen.
  int Count(int pane, COLORREF colour) const {
    const RECT p = PaneRect(pane);
    ui::Picture shot = ui::Capture(bar_, true);
    int n = 0;
    for (int y = p.top + 1; y < p.bottom; y++)
      for (int x = p.left + 1; x < p.right; x++) n += shot.At(x, y) == colour;
    return n;
  }
  int Inner(int pane) const { return (PaneRect(pane).right - PaneRect(pane).left - 1) * (PaneRect(pane).bottom - PaneRect(pane).top - 1); }

  HWND bar_ = nullptr;
  int32_t savedVisible_ = 1;
  std::vector<Image> images_;
};

TEST_F(StatusBar, MessagesAreBoundedAndRememberedPerImage) {
  Image &im = Open();
  EXPECT_GT(StatusPrintf(im.child, "Loading %s: %d%%", "picture.tga", 40), 0);
  ui::Pause(30);
  EXPECT_GT(Count(1, RGB(0, 0, 0)), 20) << "the message pane shows the text";
  char text[200];
  EXPECT_EQ(GetImageStatusText(im.child, text, sizeof text), 24);
  EXPECT_STREQ(text, "Loading picture.tga: 40%");
  // A buffer too small gets nothing, but the length.
  char small[8] = "unset";
  EXPECT_EQ(GetImageStatusText(im.child, small, sizeof small), 24);
  EXPECT_STREQ(small, "");

  // Far more text than any pane holds: cut at 127 characters, nothing overrun.
  const std::string huge(20000, 'x');
  EXPECT_EQ(StatusPrintf(im.child, "%s%s", huge.c_str(), huge.c_str()), 127);
  EXPECT_EQ(GetImageStatusText(im.child, text, sizeof text), 127);
  EXPECT_EQ(StatusPaneText(g_frame, 5, "%s", huge.c_str()), 127);
  // A window that is not an image's keeps nothing of its own.
  EXPECT_EQ(StatusPrintf(g_frame, "frame"), 5);
  EXPECT_EQ(GetImageStatusText(g_frame, text, sizeof text), 0);
  EXPECT_EQ(GetImageStatusText(im.child, text, sizeof text), 127);
}

TEST_F(StatusBar, MeterOnlyForRunsLongerThanAQuarterSecond) {
  Image &im = Open();
  const int inner = Inner(0);
  // A short run: started, stepped through and ended at once.
  StatusProgress(im.child, 1000);
  for (int i = 0; i < 1000; i++) StatusProgress(im.child, -1);
  StatusProgress(im.child, 0);
  ui::Pause(30);
  EXPECT_EQ(Count(0, kDark), 0) << "a short run showed the meter";

  // A long one: after 250 ms the meter appears and shrinks a pixel per 17 steps.
  StatusProgress(im.child, 1000);
  EXPECT_EQ(im.r->Status->mode, 1);
  EXPECT_EQ(im.r->Status->counter, 1000 / (PaneRect(0).right - PaneRect(0).left - 2));
  for (int i = 0; i < 20; i++) StatusProgress(im.child, -1);
  EXPECT_EQ(Count(0, kDark), 0);
  ui::Pause(300);
  for (int i = 0; i < 17 * 10; i++) StatusProgress(im.child, -1);
  ui::Pause(30);
  const int dark = Count(0, kDark), light = Count(0, kLight);
  EXPECT_GT(dark, inner / 2) << "the meter shows what is left";
  EXPECT_GT(light, 0) << "and what is done";
  StatusProgress(im.child, 0);
  ui::Pause(30);
  EXPECT_EQ(Count(0, kDark), 0) << "the end clears it";

  // A short run of few units: several pixels per unit.
  StatusProgress(im.child, 10);
  EXPECT_EQ(im.r->Status->mode, 0);
  EXPECT_EQ(im.r->Status->counter, (PaneRect(0).right - PaneRect(0).left - 2) / 10);
  StatusProgress(im.child, 0);
}

TEST_F(StatusBar, PercentFromCopyDataOnlyForOurImageWindows) {
  Image &im = Open();
  auto send = [&](HWND target, int done, int total, DWORD bytes = 12, ULONG_PTR tag = STATUS_COPYDATA_PROGRESS) {
    int32_t v[3] = {(int32_t)(intptr_t)target, done, total};
    COPYDATASTRUCT cd = {tag, bytes, v};
    return SendMessageA(bar_, WM_COPYDATA, 0, (LPARAM)&cd);
  };
  EXPECT_EQ(send(im.child, 150, 100), 1);  // done is limited to total: all done
  ui::Pause(30);
  EXPECT_EQ(Count(0, kDark), 0);
  EXPECT_GT(Count(0, kLight), Inner(0) / 2);
  EXPECT_EQ(send(im.child, 5, 0), 1);  // no total: nothing done
  ui::Pause(30);
  EXPECT_GT(Count(0, kDark), Inner(0) / 2);
  EXPECT_EQ(send(im.pane, 1, 2), 0) << "a pane of another class than ours";

  // A window of someone else whose first window word looks like a pointer:
  // nothing may be written through it.
  struct Fake {
    ImageRecord record;
    StatusBlock status;
  };
  Fake *fake = (Fake *)calloc(1, sizeof(Fake));
  fake->record.Status = &fake->status;
  fake->record.WindowState = WST_ACTIVEIMAGE;
  RegisterOnce("ZFOREIGNWINDOW", DefWindowProcA, 16);
  HWND foreign = CreateWindowA("ZFOREIGNWINDOW", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
  SetWindowLongPtrA(foreign, 0, (LONG_PTR)&fake->record);
  EXPECT_EQ(send(foreign, 1, 2), 0);
  EXPECT_EQ(send(g_frame, 1, 2), 0);
  EXPECT_EQ(send((HWND)(intptr_t)0x7FFF1234, 1, 2), 0);
  EXPECT_EQ(fake->status.position, 0) << "progress written into another window's memory";
  EXPECT_EQ(send(im.child, 1, 2, 8), 0) << "too short";
  EXPECT_EQ(send(im.child, 1, 2, 12, 2033), 0) << "another tag";
  DestroyWindow(foreign);
  free(fake);
}

TEST_F(StatusBar, LampsShowTheirStates) {
  Image &im = Open();
  const COLORREF green = RGB(0, 0xC0, 0), red = RGB(0xC0, 0, 0), yellow = RGB(0xC0, 0xC0, 0);
  const int n = Inner(10);
  for (auto [state, colour] : {std::pair{1, red}, std::pair{2, yellow}, std::pair{0, green}}) {
    StatusDiskLamp(bar_, state);
    ui::Pause(20);
    EXPECT_EQ(Count(10, colour), n) << "disk lamp " << state;
  }
  const int32_t undo = g_UndoEnabled;
  struct Case {
    int enabled;
    bool ring, off;
    COLORREF colour;
  } cases[] = {{1, true, false, green}, {1, true, true, yellow}, {0, true, false, red}, {1, false, false, red}};
  UndoEntry *ring = im.r->Undo;
  for (const Case &c : cases) {
    g_UndoEnabled = c.enabled;
    im.r->Undo = c.ring ? ring : nullptr;
    if (c.off) im.r->ImageState |= IS_UNDOOFF;
    else im.r->ImageState &= ~IS_UNDOOFF;
    StatusRefresh(im.r);
    ui::Pause(20);
    EXPECT_EQ(Count(9, c.colour), Inner(9)) << c.enabled << c.ring << c.off;
  }
  im.r->Undo = ring;
  im.r->ImageState &= ~IS_UNDOOFF;
  g_UndoEnabled = undo;
}

TEST_F(StatusBar, PanesFollowAWideFrame) {
  // 800 pixels: every pane but the first two moves 160 to the right, the message pane grows.
  EXPECT_EQ(PaneRect(10).left, 786);
  EXPECT_EQ(PaneRect(10).right, 792);
  EXPECT_EQ(PaneRect(1).right, 428);
  struct Probe {
    int x, id;
  } probes[] = {{40, 2021}, {300, 2022}, {430, 0}, {450, 2023}, {781, 2030}, {789, 2031}, {795, 0}};
  for (const Probe &p : probes) {
    RECT r = {};
    const POINT screen = ui::ToScreen(bar_, p.x, 10);
    EXPECT_EQ(HitTestStatusPane(screen, &r), p.id) << p.x;
    if (p.id) {
      EXPECT_TRUE(screen.x >= r.left && screen.x <= r.right) << p.x;
    }
  }
  // Back to 640: the template's places; narrower, the panes keep their distance from the right.
  ResizeStatusBar(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));
  EXPECT_EQ(PaneRect(10).left, 626);
  EXPECT_EQ(PaneRect(1).right, 268);
  ResizeStatusBar(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 400));
  EXPECT_EQ(PaneRect(10).left, 626) << "from the template's places a narrower frame only moves the bar";
}

TEST_F(StatusBar, ReadoutsInTheMessagePane) {
  Image &im = Open();
  // The readouts print into the image window's message (the test's pane is
  // not of the image pane class, so the child stands for it here).
  im.r->Pane = im.child;
  // A view at 1:1 over the whole image, so that window points are known.
  im.r->ZoomXNum = im.r->ZoomXDen = im.r->ZoomYNum = im.r->ZoomYDen = 1;
  im.r->VisX1 = 63, im.r->VisY1 = 47, im.r->ImageX1 = 63, im.r->ImageY1 = 47;
  BuildZoomMaps(im.r);
  char text[128];
  struct Case {
    std::function<void()> show;
    const char *want;
  } cases[] = {
      {[&] { StatusShowCursorInfo(im.r, POINT{10, 20}, 0); }, "Cursor: 10,20"},
      {[&] { StatusShowCursorInfo(im.r, POINT{10, 20}, SR_WINDOWCOORDS); }, "Cursor: 10,27"},
      {[&] {
         RECT r = {30, 5, 10, 25};
         StatusShowRectInfo(im.r, &r, 0);
       },
       "Llc=10,5 Urc=30,25 Siz=21,21 Asp=1.00"},
      {[&] {
         RECT r = {0, 0, 39, 9};
         StatusShowRectInfo(im.r, &r, 0);
       },
       "Llc=0,0 Urc=39,9 Siz=40,10 Asp=4.00"},
      {[&] {
         StatusObjectInfo o = {1.5, 0.25, 455, -20, {12, 8}, {3, 4}, 3, 2};
         StatusShowObjectInfo(im.r, &o, 0);
       },
       "Sca=1.50,0.25 Ang=45.5 Skw=-2.0 Siz=12,8 Loc=3,4 Asp=1.50"},
  };
  for (const Case &c : cases) {
    c.show();
    GetImageStatusText(im.child, text, sizeof text);
    EXPECT_STREQ(text, c.want);
  }
  im.r->Pane = im.pane;
  char formats[64] = "";
  StatusAppendNumberFormats(formats, sizeof formats, 2, 3);
  EXPECT_STREQ(formats, "%.2f,%.2f,%.2f");
}

// Both menus carry the bar's check mark (a menu of another process cannot
// be read under wine: this one is the test's own).
TEST_F(StatusBar, ToggleChecksTheItemInBothMenus) {
  HMENU savedMain = g_mainMenu, savedDraw = g_drawMenu;
  HMENU menus[2] = {CreateMenu(), CreateMenu()};
  for (HMENU m : menus) AppendMenuA(m, MF_STRING, CMD_WindowShowStatusbar, "Show Status Bar");
  g_mainMenu = menus[0], g_drawMenu = menus[1];
  for (int visible : {0, 1, 0, 1}) {
    g_StatusWindowVisible = visible;
    ToggleStatusBar();
    EXPECT_EQ(GetStatusBar() != nullptr, visible != 0);
    for (HMENU m : menus)
      EXPECT_EQ((GetMenuState(m, CMD_WindowShowStatusbar, MF_BYCOMMAND) & MF_CHECKED) != 0, visible != 0) << visible;
  }
  g_mainMenu = savedMain, g_drawMenu = savedDraw;
  for (HMENU m : menus) DestroyMenu(m);
}

TEST(StatusText, FreeMemoryShowsMegabytesAndTheirTenth) {
  struct Case {
    int64_t bytes;
    const char *text;
  } cases[] = {
      {0, "0.0M"},
      {(int64_t)12 << 20 | 1 << 19, "12.5M"},
      {((int64_t)12 << 20) + 100000, "12.0M"},  // 100,000 bytes are less than a tenth of a megabyte
      {((int64_t)12 << 20) + (1 << 20) - 1, "12.9M"},
      {((int64_t)3 << 20) + 104858, "3.1M"},
      {(int64_t)5000 << 20, "5000.0M"},
      {-5, "0.0M"},
  };
  for (const Case &c : cases) {
    char text[16];
    FormatFreeMemory(c.bytes, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.bytes;
  }
}

// The real program: the bar's command hides and shows it, and the frame's
// MDI area grows and shrinks by the bar's height.
TEST(StatusBarCommand, TogglingRelaysOutTheFrame) {
  std::string dir = ui::MakeZadiriFolder("statusbar_toggle");
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "", dir);
  ASSERT_TRUE(app);
  HWND frame = app.WaitFrame("FRAMECLASS");
  ASSERT_TRUE(frame);
  HWND mdi = ui::WaitChild(frame, {.cls = "MDICLIENT"});
  ASSERT_TRUE(mdi);
  auto barShown = [&] {
    HWND b = ui::FindChild(frame, {.cls = STATUSBARCLASS});
    return b && ui::IsShown(b);
  };
  auto mdiHeight = [&] { return ui::ClientRect(mdi).bottom; };
  ASSERT_TRUE(ui::WaitUntil(barShown));
  WaitForInputIdle(app.handle, 5000);  // start-up has laid the frame out
  ui::Pause(200);
  const int withBar = mdiHeight();
  ui::Screenshot(frame, "statusbar_frame.bmp");

  ASSERT_TRUE(ui::PostCommand(frame, CMD_WindowShowStatusbar));
  ASSERT_TRUE(ui::WaitUntil([&] { return !barShown(); }));
  ui::WaitUntil([&] { return mdiHeight() == withBar + 22; });
  ui::Screenshot(frame, "statusbar_hidden.bmp");
  ASSERT_EQ(mdiHeight(), withBar + 22) << "the MDI area takes the bar's place";

  ASSERT_TRUE(ui::PostCommand(frame, CMD_WindowShowStatusbar));
  ASSERT_TRUE(ui::WaitUntil(barShown));
  ui::WaitUntil([&] { return mdiHeight() == withBar; });
  EXPECT_EQ(mdiHeight(), withBar);

  ASSERT_TRUE(ui::PostCommand(frame, CMD_FileExit));
  EXPECT_TRUE(app.WaitExit());
}

}  // namespace
