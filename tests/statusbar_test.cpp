// The status bar on a frame under Xvfb: the message pane and each image's
// last message, the progress meter (never for a short run), progress from
// WM_COPYDATA (only for our own image windows), the lamps, the panes'
// layout on a wide frame, the readouts, and in the real program: the frame
// laid out again when the bar is toggled with its command, and the panes
// showing the active image's state in whole texts.
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "objects/objects.h"
#include "objects/model/model.h"
#include "objects/tools/drawtools.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include "tests/support/tgafiles.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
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
  // An image whose readouts print into the image window's message (the
  // test's pane is not of the image pane class, so the child stands for it
  // here), viewed at 1:1 over the whole image, so that window points are
  // known. Its pane is put back before it is destroyed.
  Image &OpenAtOneToOne() {
    Image &im = Open();
    im.r->Pane = im.child;
    im.r->ZoomXNum = im.r->ZoomXDen = im.r->ZoomYNum = im.r->ZoomYDen = 1;
    im.r->VisX1 = 63, im.r->VisY1 = 47, im.r->ImageX1 = 63, im.r->ImageY1 = 47;
    BuildZoomMaps(im.r);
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
  int Inner(int pane) const {
    return (PaneRect(pane).right - PaneRect(pane).left - 1) * (PaneRect(pane).bottom - PaneRect(pane).top - 1);
  }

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

  // Steps of several units (an apply steps eight rows at a time) move the
  // meter as far as as many steps of one, in either mode.
  const struct {
    int run, units, step;
  } kSteps[] = {{1000, 400, 8}, {1000, 999, 37}, {1000, 1000, 500}, {10, 6, 2}, {10, 9, 3}};
  for (const auto &c : kSteps) {
    StatusProgress(im.child, c.run);
    for (int i = 0; i < c.units; i++) StatusProgress(im.child, -1);
    const int32_t position = im.r->Status->position, counter = im.r->Status->counter;
    StatusProgress(im.child, 0);
    StatusProgress(im.child, c.run);
    for (int done = 0; done < c.units; done += c.step) StatusProgress(im.child, -std::min(c.step, c.units - done));
    EXPECT_EQ(im.r->Status->position, position) << c.run << " units in steps of " << c.step;
    if (im.r->Status->mode == 1) {
      EXPECT_EQ(im.r->Status->counter, counter) << c.run << " in steps of " << c.step;
    }
    StatusProgress(im.child, 0);
  }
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
  HWND foreign =
      CreateWindowA("ZFOREIGNWINDOW", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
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
    if (c.off)
      im.r->ImageState |= IS_UNDOOFF;
    else
      im.r->ImageState &= ~IS_UNDOOFF;
    StatusRefresh(im.r);
    ui::Pause(20);
    EXPECT_EQ(Count(9, c.colour), Inner(9)) << c.enabled << c.ring << c.off;
  }
  im.r->Undo = ring;
  im.r->ImageState &= ~IS_UNDOOFF;
  g_UndoEnabled = undo;
}

TEST_F(StatusBar, PanesFollowAWideFrame) {
  // 800 pixels: the lamps end 8 pixels from the right edge, every pane but
  // the first two lies 160 pixels right of its place at 640, and the message
  // pane grows by as much.
  EXPECT_EQ(PaneRect(10).left, 786);
  EXPECT_EQ(PaneRect(10).right, 792);
  RECT wide[STATUS_PANES];
  for (int i = 0; i < STATUS_PANES; i++) wide[i] = PaneRect(i);
  EXPECT_EQ(wide[1].right, wide[2].left - 4);
  for (int i = 3; i < STATUS_PANES; i++) EXPECT_EQ(wide[i].left, wide[i - 1].right + 2) << i;
  struct Probe {
    int x, id;
  } probes[] = {{40, 2021},
                {(int)wide[1].left + 5, 2022},
                {(int)wide[1].right + 2, 0},
                {(int)(wide[2].left + wide[2].right) / 2, 2023},
                {781, 2030},
                {789, 2031},
                {795, 0}};
  for (const Probe &p : probes) {
    RECT r = {};
    const POINT screen = ui::ToScreen(bar_, p.x, 10);
    EXPECT_EQ(HitTestStatusPane(screen, &r), p.id) << p.x;
    if (p.id) {
      EXPECT_TRUE(screen.x >= r.left && screen.x <= r.right) << p.x;
    }
  }
  // Back to 640: 160 pixels further left; narrower, the panes keep their places.
  ResizeStatusBar(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));
  EXPECT_EQ(PaneRect(10).left, 626);
  EXPECT_EQ(PaneRect(1).right, wide[1].right - 160);
  for (int i = 2; i < STATUS_PANES; i++) EXPECT_EQ(PaneRect(i).left, wide[i].left - 160) << i;
  ResizeStatusBar(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 400));
  EXPECT_EQ(PaneRect(10).left, 626) << "from the template's places a narrower frame only moves the bar";
}

// Each pane is wide enough for every text it can show, in the bar's own
// font: from 3 pixels in, a text ends inside the pane's frame.
TEST_F(StatusBar, EveryPaneHoldsTheWidestTextItCanShow) {
  const struct Case {
    int pane;
    std::vector<std::string> texts;
  } cases[] = {
      {2, {"RGBA", "HLSA", "CMYKA"}},
      {3, {"Norm", "Add", "Dark", "Diffr", "Doub", "Light", "Mult", "SubS", "SubT"}},
      {4, {"Use+", "Use-", "Build+", "Build-", "Mask"}},
      {5, {"Color",          "Ramps",        "Glow",         "Emboss",      "Shadow",         "Image Ctrl",
           "Remap",          "Hi-Con",       "Posterize",    "Monochrome",  "Pixellate",      "Pointillize",
           "Mosaic",         "Displace",     "Motion Blur",  "Blur Filter", "Sharpen Filter", "Unsharp Filter",
           "Explode Filter", "Smear Filter", "Edges Filter", "Oil Filter",  "Relief Filter",  "Custom Filter",
           "Color, None",    "Ramps, None",  "Bitmap, None", "Empty, None"}},
      {6, {"Tool-Mover", "Tool-Eyedr", "Tool-Zoom",   "Tool-Oval",   "Tool-Rect", "Tool-Text",   "Tool-Magic",
           "Tool-Pick",  "Tool-Nodes", "Tool-Draw",   "Tool-Frame",  "Tool-Warp", "Brush-Paint", "Brush-Clone",
           "Brush-Get",  "Brush-Pull", "Brush-Dodge", "Brush-Smudg", "Fill-Seed", "Fill-Border", "Fill-Smart"}},
      {7, {"Q-Rec", "Q-Test", "Q-Off", "Q-Play", "Q-Susp"}},
      {8, {"0.0M", "1205.3M", "4095.9M", "65535.9M"}},
  };
  MemoryDC dc(nullptr);
  SelectGuard font(dc, Record()->font);
  for (const Case &c : cases) {
    const RECT p = PaneRect(c.pane);
    for (const std::string &t : c.texts) {
      SIZE s = {};
      ASSERT_TRUE(GetTextExtentPoint32A(dc, t.c_str(), (int)t.size(), &s));
      EXPECT_LE(p.left + 3 + s.cx, p.right) << "pane " << c.pane << " cuts \"" << t << "\"";
    }
  }
  ui::Screenshot(bar_, "statusbar_widths.bmp", true);
}

TEST_F(StatusBar, ReadoutsInTheMessagePane) {
  Image &im = OpenAtOneToOne();
  char text[128];
  struct Case {
    std::function<void()> show;
    const char *want;
  } cases[] = {
      {[&] {
         StatusShowCursorInfo(im.r, POINT{10, 20}, 0);
       },
       "Cursor: 10,20"},
      {[&] {
         StatusShowCursorInfo(im.r, POINT{10, 20}, SR_WINDOWCOORDS);
       },
       "Cursor: 10,27"},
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

// The rectangle tool's readout while it drags: the rectangle from the press
// to the pointer in picture pixels (y up), a square on the longer side while
// Ctrl is held.
TEST_F(StatusBar, TheRectangleToolShowsItsRectangleWhileItDrags) {
  Image &im = OpenAtOneToOne();
  im.r->ObjLayer = ObjNewLayer(1, &g_objState);
  ASSERT_TRUE(im.r->ObjLayer);
  OptionBlock &o = ThreadOptions();
  const int32_t tool = o.words[OB_TOOL];
  o.words[OB_TOOL] = CMD_ToolsRect;
  char text[128];
  auto readout = [&](UINT message, WPARAM keys, int x, int y) {
    ObjToolMouse(im.child, message, keys, MAKELPARAM(x, y));
    GetImageStatusText(im.child, text, sizeof text);
    return std::string(text);
  };
  EXPECT_EQ(readout(WM_LBUTTONDOWN, MK_LBUTTON, 10, 40), "Llc=10,7 Urc=10,7 Siz=1,1 Asp=1.00");
  EXPECT_EQ(readout(WM_MOUSEMOVE, MK_LBUTTON, 30, 20), "Llc=10,7 Urc=30,27 Siz=21,21 Asp=1.00");
  EXPECT_EQ(readout(WM_MOUSEMOVE, MK_LBUTTON, 50, 36), "Llc=10,7 Urc=50,11 Siz=41,5 Asp=8.20");
  EXPECT_EQ(readout(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 40, 30), "Llc=10,7 Urc=40,37 Siz=31,31 Asp=1.00")
      << "Ctrl: a square on the longer side";
  ObjToolReset(im.r);
  o.words[OB_TOOL] = tool;
  im.r->Pane = im.pane;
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

// ---- The panes in the program

// One piece of a pane's text in its colour; the pieces follow one another.
struct Piece {
  const char *text;
  COLORREF colour;
};

// The bar's record as the program keeps it, read from its memory.
bool ReadBarRecord(const ui::Process &app, HWND bar, StatusBarRecord *out) {
  const LONG_PTR at = GetWindowLongPtrA(bar, 0);
  SIZE_T got = 0;
  return at && ReadProcessMemory(app.handle, (const void *)at, out, sizeof *out, &got) && got == sizeof *out;
}

// Whether the screen shows the pieces whole in the pane, drawn as the bar
// draws them: the bar's font (Arial, 14 pixels), from 3 pixels into the
// pane, on the button face. The text must end inside the pane's frame.
bool ShowsWhole(const ui::Picture &shot, const RECT &pane, const std::vector<Piece> &pieces, std::string *why) {
  const int width = pane.left + 600, height = shot.height;
  MemoryDC dc(nullptr);
  GdiObject<HBITMAP> bitmap;
  {
    WindowDC screen(nullptr);
    bitmap.reset(CreateCompatibleBitmap(screen, width, height));
  }
  GdiObject<HFONT> font(CreateFontA(14, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    PROOF_QUALITY, DEFAULT_PITCH, "ARIAL"));
  SelectGuard b(dc, bitmap.get()), f(dc, font.get());
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  int x = pane.left + 3;
  for (const Piece &p : pieces) {
    RECT t = {x, pane.top + 1, width, pane.bottom};
    SetTextColor(dc, p.colour);
    DrawTextA(dc, p.text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SIZE s = {};
    GetTextExtentPoint32A(dc, p.text, (int)strlen(p.text), &s);
    x += s.cx;
  }
  if (x > pane.right) {
    *why = "the text ends at " + std::to_string(x) + ", the pane at " + std::to_string(pane.right);
    return false;
  }
  for (int yy = pane.top + 1; yy < pane.bottom; yy++)
    for (int xx = pane.left + 3; xx < x; xx++)
      if (shot.At(xx, yy) != GetPixel(dc, xx, yy)) {
        *why = "pixel " + std::to_string(xx) + "," + std::to_string(yy) + " differs";
        return false;
      }
  return true;
}

// Two pictures, the second opened while the first is open (handed over by a
// second start, as a file opened from the desktop is): the bar shows the
// active image's channels, calculate mode, mask, what the tool applies, the
// tool, the queue state and the free image memory, each text whole.
TEST(StatusBarInTheProgram, PanesShowTheActiveImageInWholeTexts) {
  ui::DebugWindow trace;
  std::string dir = ui::MakeZadiriFolder("statusbar_panes");
  ASSERT_FALSE(dir.empty());
  for (const char *name : {"one.tga", "two.tga"})
    ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, name), tgafiles::Encode(tgafiles::MakePicture(50, 40, 3), {})));
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "one.tga", dir);
  ASSERT_TRUE(app);
  HWND frame = app.WaitFrame("FRAMECLASS");
  ASSERT_TRUE(frame);
  HWND mdi = ui::WaitChild(frame, {.cls = "MDICLIENT"});
  ASSERT_TRUE(ui::WaitChild(mdi, {.cls = "CHILDCLASS", .title = "one.tga (1:1)", .visible = true}));
  // The image memory start-up chose; the images take a little of it.
  const std::string budgetLine = trace.WaitLine("We will use=");
  long long budget = -1;
  ASSERT_EQ(sscanf(budgetLine.substr(budgetLine.find("We will use=")).c_str(), "We will use=%lld", &budget), 1);
  HWND bar = ui::FindChild(frame, {.cls = STATUSBARCLASS});
  ASSERT_TRUE(bar);
  StatusBarRecord record = {};
  ASSERT_TRUE(ReadBarRecord(app, bar, &record));
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), grey = RGB(128, 128, 128);
  // The zoom tool from the Tools menu; while the image still loads the
  // command is refused, so it is chosen again until the bar names it.
  std::string why;
  ASSERT_TRUE(ui::WaitUntil(
      [&] {
        if (ShowsWhole(ui::Capture(bar, true), record.panes[6].rect, {{"Tool-Zoom", text}}, &why)) return true;
        ui::PostCommand(frame, CMD_ToolsZoom);
        return false;
      },
      ui::kWait, 300))
      << why;

  ui::Process second = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "two.tga", dir);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second.WaitExit());
  ASSERT_TRUE(ui::WaitChild(mdi, {.cls = "CHILDCLASS", .title = "two.tga (1:1)", .visible = true}));
  ASSERT_TRUE(ReadBarRecord(app, bar, &record));
  const struct Case {
    int pane;
    std::vector<Piece> pieces;
  } cases[] = {
      {2, {{"R", RGB(0xC0, 0, 0)}, {"G", RGB(0, 0xC0, 0)}, {"B", RGB(0, 0, 0xE8)}, {"A", RGB(0x1E, 0x1E, 0x1E)}}},
      {3, {{"Norm", text}}},
      {4, {{"Mask", grey}}},
      {5, {{"Color", text}}},
      {6, {{"Tool-Zoom", text}}},
      {7, {{"Q-Off", grey}}},
  };
  // Free image memory: megabytes and their tenth, at most 16 MB below the budget.
  auto showsFree = [&](const ui::Picture &shot) {
    const long long tenths = (budget * 10) >> 20;
    for (long long t = tenths; t >= tenths - 160 && t >= 0; t--) {
      char free[32];
      snprintf(free, sizeof free, "%lld.%lldM", t / 10, t % 10);
      std::string ignored;
      if (ShowsWhole(shot, record.panes[8].rect, {{free, text}}, &ignored)) return true;
    }
    why = "pane 8 shows no free memory near " + std::to_string(tenths / 10) + "M";
    return false;
  };
  auto showsAll = [&] {
    ui::Picture shot = ui::Capture(bar, true);
    for (const Case &c : cases)
      if (!ShowsWhole(shot, record.panes[c.pane].rect, c.pieces, &why)) {
        why = "pane " + std::to_string(c.pane) + " (" + c.pieces[0].text + "): " + why;
        return false;
      }
    return showsFree(shot);
  };
  EXPECT_TRUE(ui::WaitUntil(showsAll)) << why;
  ui::Screenshot(bar, "statusbar_panes.bmp", true);

  // A queue file handed over by another start (a text stream: each line
  // ends in CR LF on the disk).
  auto handOver = [&](const char *name, const char *lines) {
    const std::string que = ui::JoinPath(dir, name);
    { std::ofstream(que) << lines; }
    ui::Process other = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "\"" + que + "\"", dir);
    return other && other.WaitExit();
  };
  // The queue pane shows it playing while its error is on the screen, and
  // that no queue plays once it ends.
  ASSERT_TRUE(handOver("bad.QUE", "FILE:SAVE-AS FILENAME=\"x.bmp\" BITS=12\n"));
  HWND box = ui::WaitDialog(app.pid, nullptr, ui::kStartWait);
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::Text(box), "Queue Error");
  auto paneShows = [&](const char *word, COLORREF colour) {
    return ShowsWhole(ui::Capture(bar, true), record.panes[7].rect, {{word, colour}}, &why);
  };
  EXPECT_TRUE(ui::WaitUntil([&] { return paneShows("Q-Play", RGB(0, 0xC0, 0)); })) << why;
  ui::PressButton(box, IDOK);
  EXPECT_TRUE(ui::WaitUntil([&] { return paneShows("Q-Off", grey); })) << why;
  // Recording, from the menu command, is shown at once, and so is its end.
  ASSERT_TRUE(ui::PostCommand(frame, CMD_EditQueueRecord));
  EXPECT_TRUE(ui::WaitUntil([&] { return paneShows("Q-Rec", RGB(0xC0, 0, 0)); })) << why;
  ASSERT_TRUE(ui::PostCommand(frame, CMD_EditQueueRecord));
  EXPECT_TRUE(ui::WaitUntil([&] { return paneShows("Q-Off", grey); })) << why;
  // A queue suspended by its own line shows so while its box waits, and
  // plays on when resumed, to its end.
  ASSERT_TRUE(handOver("pause.QUE", "[SUSPEND] MSGBOX=YES TITLE=\"Held\"\n"));
  HWND held = ui::WaitTop({.title = "Held", .pid = app.pid, .visible = true}, ui::kStartWait);
  ASSERT_TRUE(held);
  EXPECT_TRUE(ui::WaitUntil([&] { return paneShows("Q-Susp", RGB(0xC0, 0xC0, 0)); })) << why;
  ui::PressButton(held, IDOK);
  EXPECT_TRUE(ui::WaitUntil([&] { return paneShows("Q-Off", grey); })) << why;

  ASSERT_TRUE(ui::PostCommand(frame, 6013));  // FileExit
  EXPECT_TRUE(app.WaitExit());
  ui::RemoveTree(dir);
}

}  // namespace
