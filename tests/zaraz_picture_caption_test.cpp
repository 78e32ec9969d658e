// Tests of the control library's picture box and tiny caption bar: pictures
// drawn from pixels, CMYK and resources, scaled, framed and faded; pointer
// events; rolling, dragging, closing and the caption menus.
#include "tests/zaraz_test.h"

namespace zaraz_test {
namespace {

// ============================================================== picture box

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0, kYellow = 0xFFFF00,
               kCyan = 0x00FFFF, kMagenta = 0xFF00FF;

class Picture : public Zaraz {
 protected:
  HWND box = nullptr;
  void SetUp() override {
    Zaraz::SetUp();
    box = Make(CC_PICTUREBOX, "", 0, 10, 10, 100, 80, 501);
    ASSERT_NE(box, nullptr);
  }
  LRESULT Set(const std::vector<uint32_t> &px, int w, int h, uint32_t flags) {
    PictureBoxImage img = Image(px, w, h, flags);
    return SendMessageA(box, PBM_SETPICTURE, 0, reinterpret_cast<LPARAM>(&img));
  }
};

TEST_F(Picture, PixelsAreCopiedBottomRowFirst) {
  std::vector<uint32_t> px = BottomUp({{kBlack, kYellow, kCyan, kMagenta}, {kRed, kGreen, kBlue, kWhite}});
  EXPECT_TRUE(Set(px, 4, 2, PBF_PIXELS));
  std::fill(px.begin(), px.end(), 0x123456u);  // the caller frees or reuses its buffer
  InvalidateRect(box, nullptr, FALSE);
  Shot s = Snap(box);
  EXPECT_EQ(s.at(0, 0), kBlack);
  EXPECT_EQ(s.at(3, 0), kMagenta);
  EXPECT_EQ(s.at(0, 1), kRed);
  EXPECT_EQ(s.at(2, 1), kBlue);
  EXPECT_EQ(s.at(4, 0), Sys(COLOR_BTNFACE));  // the rest of the box
  EXPECT_EQ(s.at(50, 50), Sys(COLOR_BTNFACE));
  RECT r;
  EXPECT_TRUE(SendMessageA(box, PBM_GETPICTURERECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.right - r.left, 4);
  EXPECT_EQ(r.bottom - r.top, 2);
}

// A colour well is given its picture at every refresh of the tool windows:
// the same picture again leaves the box as drawn; another one draws.
TEST_F(Picture, TheSamePictureAgainIsNotDrawnAgain) {
  std::vector<uint32_t> px(8 * 6, kRed);
  ASSERT_TRUE(Set(px, 8, 6, PBF_PIXELS | PBF_SCALE));
  UpdateWindow(box);
  ASSERT_FALSE(GetUpdateRect(box, nullptr, FALSE));
  EXPECT_TRUE(Set(px, 8, 6, PBF_PIXELS | PBF_SCALE));
  EXPECT_FALSE(GetUpdateRect(box, nullptr, FALSE));
  struct Change {
    const char *what;
    uint32_t colour, flags;
    int w;
  } changes[] = {{"a colour", kBlue, PBF_PIXELS | PBF_SCALE, 8},
                 {"the flags", kBlue, PBF_PIXELS | PBF_FIT, 8},
                 {"the size", kBlue, PBF_PIXELS | PBF_FIT, 6}};
  for (const Change &c : changes) {
    std::fill(px.begin(), px.end(), c.colour);
    EXPECT_TRUE(Set(px, c.w, 6, c.flags));
    EXPECT_TRUE(GetUpdateRect(box, nullptr, FALSE)) << c.what;
    UpdateWindow(box);
  }
  EXPECT_EQ(Snap(box).at(50, 40), kBlue);
}

TEST_F(Picture, CmykPixelsShowAsRgb) {
  // bytes yellow, magenta, cyan, black
  auto cmyk = [](int y, int m, int c, int k) { return uint32_t(y | m << 8 | c << 16 | k << 24); };
  std::vector<uint32_t> px = {cmyk(0, 0, 255, 0), cmyk(0, 0, 0, 255), cmyk(255, 0, 0, 0), cmyk(0, 0, 100, 50),
                              cmyk(0, 0, 0, 0)};
  EXPECT_TRUE(Set(px, 5, 1, PBF_PIXELS | PBF_CMYK));
  Shot s = Snap(box);
  EXPECT_EQ(s.at(0, 0), kCyan);
  EXPECT_EQ(s.at(1, 0), kBlack);
  EXPECT_EQ(s.at(2, 0), kYellow);
  EXPECT_EQ(s.at(3, 0), 0x9BCDCDu);  // red 255-100, green and blue 255-50: black dominates
  EXPECT_EQ(s.at(4, 0), kWhite);
}

TEST_F(Picture, ScaledToTheBoxHeightAndCentred) {
  std::vector<uint32_t> px = BottomUp({{kRed, kGreen}, {kBlue, kWhite}});
  EXPECT_TRUE(Set(px, 2, 2, PBF_PIXELS | PBF_SCALE));
  Shot s = Snap(box);  // 80x80 from the left
  EXPECT_EQ(s.at(10, 10), kRed);
  EXPECT_EQ(s.at(70, 10), kGreen);
  EXPECT_EQ(s.at(10, 70), kBlue);
  EXPECT_EQ(s.at(79, 79), kWhite);
  EXPECT_EQ(s.at(90, 40), Sys(COLOR_BTNFACE));
  EXPECT_TRUE(Set(px, 2, 2, PBF_PIXELS | PBF_SCALE | PBF_CENTRE));
  s = Snap(box);  // 80x80 at x 10
  EXPECT_EQ(s.at(5, 40), Sys(COLOR_BTNFACE));
  EXPECT_EQ(s.at(11, 10), kRed);
  EXPECT_EQ(s.at(89, 79), kWhite);
}

TEST_F(Picture, StripLongerThanTheBoxKeepsItsPatchesInPlace) {
  // The colour bar: a strip of 20-pixel patches as high as the box and longer
  // than it, flags 67: shown 1:1 from the left so x / 20 is the patch.
  const uint32_t colours[6] = {kRed, kGreen, kBlue, kYellow, kCyan, kMagenta};
  std::vector<uint32_t> px(120 * 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) px[y * 120 + x] = colours[x / 20];
  EXPECT_TRUE(Set(px, 120, 80, PBF_PIXELS | PBF_SCALE | PBF_CENTRE));
  Shot s = Snap(box);
  for (int x : {0, 19, 20, 45, 61, 99}) EXPECT_EQ(s.at(x, 40), colours[x / 20]) << x;
}

TEST_F(Picture, FitShrinksByAveraging) {
  std::vector<uint32_t> px(200 * 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) px[y * 200 + x] = ((x + y) & 1) ? kWhite : kBlack;
  EXPECT_TRUE(Set(px, 200, 160, PBF_PIXELS | PBF_FIT));
  Shot s = Snap(box);
  for (int y = 0; y < 80; y += 13)
    for (int x = 0; x < 100; x += 11) EXPECT_TRUE(Near(s.at(x, y), 0x808080, 2)) << x << "," << y;
  // A wide picture fits by its width, centred in height.
  std::vector<uint32_t> wide(8 * 2, kRed);
  EXPECT_TRUE(Set(wide, 8, 2, PBF_PIXELS | PBF_FIT | PBF_CENTRE));
  s = Snap(box);
  EXPECT_EQ(s.at(50, 40), kRed);
  EXPECT_EQ(s.at(99, 40), kRed);
  EXPECT_EQ(s.at(50, 5), Sys(COLOR_BTNFACE));
  RECT r;
  SendMessageA(box, PBM_GETPICTURERECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 25);
}

TEST_F(Picture, BandsOfRowsDrawTheSamePicture) {
  std::vector<uint32_t> px(37 * 23);
  uint32_t seed = 12345;
  for (uint32_t &v : px) v = (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF;
  Shot shots[4];
  int limits[4] = {1, 3, 50, 16384};
  for (int i = 0; i < 4; ++i) {
    pSetRowLimit(limits[i]);
    EXPECT_TRUE(Set(px, 37, 23, PBF_PIXELS | PBF_FIT | PBF_CENTRE));
    shots[i] = Snap(box);
  }
  pSetRowLimit(0);  // below 1: the default
  for (int i = 1; i < 4; ++i) EXPECT_EQ(shots[0].px, shots[i].px) << limits[i];
  EXPECT_EQ(Snap(box).px, shots[0].px);
}

TEST_F(Picture, FrameAndPendingLooks) {
  std::vector<uint32_t> px(10 * 10, kRed);
  EXPECT_TRUE(Set(px, 10, 10, 0xC1));  // a thumbnail: centred in a sunken frame
  Shot s = Snap(box);
  EXPECT_EQ(s.at(0, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(s.at(1, 1), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.at(99, 79), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.at(50, 40), kRed);
  EXPECT_EQ(s.at(10, 40), Sys(COLOR_BTNFACE));
  EXPECT_TRUE(Set(px, 10, 10, 0x2C1));  // still being read: faded
  EXPECT_EQ(Snap(box).at(50, 40), Half(kRed, Sys(COLOR_BTNFACE)));
}

TEST_F(Picture, ResourcePictureByNameOrWindowText) {
  PictureBoxImage img{};
  img.resourceName = "ZTPICTURE";       // 10x6: blue left half, yellow right half
  img.flags = PBF_PIXELS | PBF_CENTRE;  // pixels flagged but none given: the resource
  EXPECT_TRUE(SendMessageA(box, PBM_SETPICTURE, 0, reinterpret_cast<LPARAM>(&img)));
  Shot s = Snap(box);
  EXPECT_EQ(s.at(47, 40), kBlue);
  EXPECT_EQ(s.at(52, 40), kYellow);
  HWND t = Make(CC_PICTUREBOX, "ZTPICTURE", 0, 120, 10, 100, 80, 502);
  EXPECT_EQ(Snap(t).at(47, 40), kBlue);
}

TEST_F(Picture, BadDescriptionsAreRefusedAndTheOldPictureStays) {
  std::vector<uint32_t> px(4 * 4, kGreen);
  EXPECT_TRUE(Set(px, 4, 4, PBF_PIXELS));
  struct {
    const char *why;
    int w, h, bpp;
    const char *resource;
  } bad[] = {{"24 bits", 4, 4, 24, nullptr},
             {"no width", 0, 4, 32, nullptr},
             {"negative height", 4, -4, 32, nullptr},
             {"too wide", 40000, 1, 32, nullptr},
             {"too many pixels", 30000, 30000, 32, nullptr}};
  for (auto &b : bad) {
    PictureBoxImage img = Image(px, b.w, b.h, PBF_PIXELS);
    img.bitsPerPixel = b.bpp;
    EXPECT_FALSE(SendMessageA(box, PBM_SETPICTURE, 0, reinterpret_cast<LPARAM>(&img))) << b.why;
  }
  PictureBoxImage missing{};
  missing.resourceName = "NO_SUCH_PICTURE";
  EXPECT_FALSE(SendMessageA(box, PBM_SETPICTURE, 0, reinterpret_cast<LPARAM>(&missing)));
  EXPECT_EQ(Snap(box).at(1, 1), kGreen);
  EXPECT_TRUE(SendMessageA(box, PBM_SETPICTURE, 0, 0));  // null clears
  EXPECT_EQ(Snap(box).at(1, 1), Sys(COLOR_BTNFACE));
  EXPECT_FALSE(SendMessageA(box, PBM_GETPICTURERECT, 0, 0));
}

TEST_F(Picture, MouseNotificationsCarryThePoint) {
  Down(box, 10, 20);
  EXPECT_EQ(GetCapture(), box);
  Move(box, 10, 20);  // no movement, no notification
  Move(box, 15, 25);
  Move(box, -5, -7);  // outside, still captured
  Up(box, -5, -7);
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(Codes(), (std::vector<UINT>{PBN_PRESS, PBN_MOVE, PBN_MOVE, PBN_RELEASE}));
  const POINT expect[] = {{10, 20}, {15, 25}, {-5, -7}, {-5, -7}};
  for (size_t i = 0; i < gNotes.size(); ++i) {
    EXPECT_EQ(gNotes[i].id, 501);
    EXPECT_EQ(gNotes[i].lp, reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(static_cast<short>(LOWORD(gNotes[i].cracked)), expect[i].x) << i;
    EXPECT_EQ(static_cast<short>(HIWORD(gNotes[i].cracked)), expect[i].y) << i;
  }
  POINT p{};
  LRESULT r = SendMessageA(box, PBM_GETPOINT, 0, reinterpret_cast<LPARAM>(&p));
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(static_cast<short>(HIWORD(r)), -7);

  gNotes.clear();
  SendMessageA(box, WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 30));
  Up(box, 30, 30);
  SendMessageA(box, WM_RBUTTONDOWN, MK_RBUTTON, At(31, 32));
  SendMessageA(box, WM_RBUTTONUP, 0, At(31, 32));
  SendMessageA(box, WM_RBUTTONDBLCLK, MK_RBUTTON, At(31, 32));
  SendMessageA(box, WM_MBUTTONDOWN, MK_MBUTTON, At(1, 2));
  SendMessageA(box, WM_MBUTTONUP, 0, At(1, 2));
  SendMessageA(box, WM_KEYDOWN, 'A', 1);
  SendMessageA(box, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(Codes(), (std::vector<UINT>{PBN_DOUBLE, PBN_RELEASE, PBN_RPRESS, PBN_CONTEXT, PBN_RDOUBLE, PBN_MPRESS,
                                        PBN_MRELEASE, PBN_KEY, PBN_ENTER}));
  EXPECT_EQ(gNotes[3].cracked, MAKELPARAM(31, 32));
  EXPECT_EQ(gNotes[7].cracked, 'A');  // the key, cracked into lParam
  EXPECT_EQ(gNotes[8].cracked, VK_RETURN);
  EXPECT_EQ(SendMessageA(box, PBM_GETKEY, 0, 0), VK_RETURN);
}

TEST_F(Picture, LostCaptureAndDisabledBox) {
  Down(box, 5, 5);
  SetCapture(host);  // someone else takes the mouse in mid-press
  ReleaseCapture();
  Up(box, 5, 5);
  EXPECT_EQ(Codes(), (std::vector<UINT>{PBN_PRESS, PBN_CAPTURELOST}));
  gNotes.clear();
  EnableWindow(box, FALSE);
  Click(box, 5, 5);
  SendMessageA(box, WM_RBUTTONUP, 0, At(5, 5));
  SendMessageA(box, WM_KEYDOWN, 'A', 1);
  EXPECT_TRUE(gNotes.empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

// ============================================================== caption bar

class Caption : public Zaraz {
 protected:
  HWND bar = nullptr;
  int barHeight = 0;
  void SetUp() override {
    Zaraz::SetUp();
    RECT rc;
    GetClientRect(host, &rc);
    barHeight = GetSystemMetrics(SM_CYSMCAPTION);
    bar = Make(CC_CAPTIONBAR, "ZtCaptionMenus 4 Tools", 0, 0, 0, rc.right, barHeight, 7007);
    ASSERT_NE(bar, nullptr);
  }
  int HostHeight() {
    RECT r;
    GetWindowRect(host, &r);
    return r.bottom - r.top;
  }
  POINT PartCentre(int part) {  // 0 menu, 1 roll, 2 close, 3 title
    RECT rc;
    GetClientRect(bar, &rc);
    int s = rc.bottom - 2;
    switch (part) {
      case 0: return {1 + s / 2, rc.bottom / 2};
      case 1: return {rc.right - 3 - s - s / 2, rc.bottom / 2};
      case 2: return {rc.right - 1 - s / 2, rc.bottom / 2};
      default: return {rc.right / 2, rc.bottom / 2};
    }
  }
  // Opens the caption menu and presses the keys given once it shows.
  void OpenMenu(POINT at, std::vector<WPARAM> keys, bool right = false) {
    gOnInitMenu = [keys](HWND w, HMENU) {
      for (WPARAM k : keys) PostMessageA(w, WM_KEYDOWN, k, 0);
    };
    // A safety net so a menu that ignores the keys cannot hang the test.
    UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    if (right) {
      SendMessageA(bar, WM_RBUTTONDOWN, MK_RBUTTON, At(at.x, at.y));
      SendMessageA(bar, WM_RBUTTONUP, 0, At(at.x, at.y));
    } else {
      Click(bar, at.x, at.y);
    }
    KillTimer(nullptr, guard);
    gOnInitMenu = nullptr;
  }
};

TEST_F(Caption, RollsTheParentUpAndDownAndNotifiesFirst) {
  int full = HostHeight();
  RECT wr, cr;
  GetWindowRect(host, &wr);
  GetClientRect(host, &cr);
  int borders = (wr.bottom - wr.top) - cr.bottom;
  std::vector<std::pair<int, LRESULT>> seen;  // host height and roll state at each notification
  gOnNote = [&](HWND, const Note &n) {
    seen.push_back({HostHeight(), SendMessageA(reinterpret_cast<HWND>(n.lp), TCM_ISROLLEDUP, 0, 0)});
  };
  EXPECT_EQ(SendMessageA(bar, TCM_ISROLLEDUP, 0, 0), 0);
  SendMessageA(bar, TCM_ROLLUP, 0, 0);
  EXPECT_EQ(HostHeight(), barHeight + borders);
  EXPECT_EQ(SendMessageA(bar, TCM_ISROLLEDUP, 0, 0), 1);
  SendMessageA(bar, TCM_ROLLUP, 0, 0);  // already up: nothing
  EXPECT_EQ(HostHeight(), barHeight + borders);
  SendMessageA(bar, TCM_ROLLDOWN, 0, 0);
  EXPECT_EQ(HostHeight(), full);
  EXPECT_EQ(SendMessageA(bar, TCM_ISROLLEDUP, 0, 0), 0);
  SendMessageA(bar, TCM_ROLLDOWN, 0, 0);
  ASSERT_EQ(Codes(), (std::vector<UINT>{TCN_ROLLEDUP, TCN_UNROLLED}));
  EXPECT_EQ(gNotes[0].id, 7007);
  EXPECT_EQ(gNotes[0].lp, reinterpret_cast<LPARAM>(bar));
  // The parent learns the new state before it is resized.
  EXPECT_EQ(seen[0], std::make_pair(full, LRESULT(1)));
  EXPECT_EQ(seen[1], std::make_pair(barHeight + borders, LRESULT(0)));
}

TEST_F(Caption, RollAndCloseButtons) {
  POINT roll = PartCentre(1), close = PartCentre(2);
  int full = HostHeight();
  Click(bar, roll.x, roll.y);
  EXPECT_EQ(SendMessageA(bar, TCM_ISROLLEDUP, 0, 0), 1);
  Click(bar, roll.x, roll.y);
  EXPECT_EQ(HostHeight(), full);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TCN_ROLLEDUP, TCN_UNROLLED}));
  Down(bar, close.x, close.y);  // pressed, then let go elsewhere: nothing
  Move(bar, roll.x - 40, roll.y);
  Up(bar, roll.x - 40, roll.y);
  EXPECT_TRUE(gSysCommands.empty());
  Click(bar, close.x, close.y);
  EXPECT_EQ(gSysCommands, std::vector<UINT>{SC_CLOSE});
  POINT title = PartCentre(3);
  SendMessageA(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, At(title.x, title.y));
  Up(bar, title.x, title.y);
  EXPECT_EQ(SendMessageA(bar, TCM_ISROLLEDUP, 0, 0), 1);  // a double click on the title rolls
}

TEST_F(Caption, DraggingTheTitleMovesTheParent) {
  RECT before, after;
  GetWindowRect(host, &before);
  POINT t = PartCentre(3);
  Down(bar, t.x, t.y);
  EXPECT_EQ(GetCapture(), bar);
  Move(bar, t.x + 30, t.y + 20);
  Up(bar, t.x + 30, t.y + 20);
  GetWindowRect(host, &after);
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Caption, MenuIsThePopupTheTextNames) {
  OpenMenu(PartCentre(0), {VK_DOWN, VK_RETURN});
  ASSERT_EQ(gInitMenus.size(), 1u);                   // tracked with the parent as owner
  EXPECT_EQ(gInitFirst[0], 2950u);                    // popup 4 of ZtCaptionMenus
  EXPECT_EQ(gMenuCommands, std::vector<UINT>{2950});  // chosen: a command to the parent

  gInitMenus.clear();
  OpenMenu(PartCentre(0), {VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(gSysCommands, std::vector<UINT>{SC_CLOSE});  // a system command as such
}

TEST_F(Caption, StandardMenuAndGivenMenus) {
  SetWindowTextA(bar, "NoSuchMenu 4 Tools");  // no such menu: Move, Roll Up, Close
  OpenMenu(PartCentre(0), {VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(gInitFirst, std::vector<UINT>{SC_MOVE});
  EXPECT_EQ(SendMessageA(bar, TCM_ISROLLEDUP, 0, 0), 1);  // its roll entry rolls
  EXPECT_EQ(Codes(), std::vector<UINT>{TCN_ROLLEDUP});

  EXPECT_TRUE(SendMessageA(bar, TCM_SETMENU, 0, reinterpret_cast<LPARAM>("ZTGIVENMENU")));
  OpenMenu(PartCentre(3), {VK_DOWN, VK_RETURN}, true);  // the right button on the title
  EXPECT_EQ(gMenuCommands, std::vector<UINT>{4200});

  HMENU mine = CreatePopupMenu();
  AppendMenuA(mine, MF_STRING, 4300, "Mine");
  EXPECT_TRUE(SendMessageA(bar, TCM_SETMENU, 1, reinterpret_cast<LPARAM>(mine)));
  OpenMenu(PartCentre(0), {VK_DOWN, VK_RETURN});
  EXPECT_EQ(gMenuCommands, (std::vector<UINT>{4200, 4300}));
  SendMessageA(bar, TCM_SETMENU, 0, 0);  // back to the text's menu; the caller's menu is left alone
  EXPECT_TRUE(IsMenu(mine));
  DestroyMenu(mine);
  EXPECT_FALSE(SendMessageA(bar, TCM_SETMENU, 0, reinterpret_cast<LPARAM>("NO_SUCH_MENU")));
  OpenMenu(PartCentre(0), {VK_ESCAPE});
  EXPECT_EQ(gInitFirst.back(), static_cast<UINT>(SC_MOVE));
}

TEST_F(Caption, ActiveLookFollowsTheParentOrTheForcedState) {
  RECT rc;
  GetClientRect(bar, &rc);
  int x = rc.right - 2 * rc.bottom - 12;  // the title band, right of any text
  SendMessageA(bar, TCM_SETACTIVE, 1, 0);
  EXPECT_EQ(Snap(bar).at(x, 1), Sys(COLOR_ACTIVECAPTION));
  SendMessageA(bar, TCM_SETACTIVE, 0, 0);
  EXPECT_EQ(Snap(bar).at(x, 1), Sys(COLOR_INACTIVECAPTION));
  SendMessageA(bar, TCM_SETACTIVE, 2, 0);
  EnableWindow(host, FALSE);  // a disabled tool window looks inactive
  EXPECT_EQ(Snap(bar).at(x, 1), Sys(COLOR_INACTIVECAPTION));
  EnableWindow(host, TRUE);
  UpdateWindow(host);
  ValidateRect(bar, nullptr);
  UINT msg = WM_NCACTIVATE;
  WPARAM wp = TRUE;
  LPARAM lp = 0;
  EXPECT_FALSE(pCrack(host, &msg, &wp, &lp));
  EXPECT_TRUE(GetUpdateRect(bar, nullptr, FALSE));  // repainted for the new state
}

}  // namespace
}  // namespace zaraz_test
