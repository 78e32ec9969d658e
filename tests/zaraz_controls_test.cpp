// Tests of the control library's bitmap button, spin button and slider bar:
// faces and looks read back as pixels, values by address, clamping, and the
// notifications that synthetic mouse and key input produce.
#include "tests/zaraz_test.h"

namespace zaraz_test {
namespace {

// ============================================================ bitmap button

TEST_F(Zaraz, ButtonFaceComesFromTheCreatingModuleAndIsFramedIn3D) {
  // The ids and sizes are literal because the pixel coordinates below depend on them. A 40x40
  // button loses 2 pixels of edge on each side, so a 16x16 face starts at 2 + (36 - 16) / 2 = 12.
  // Point (14, 14) is therefore face pixel (2, 2), and (15, 15) is face pixel (3, 3).
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_PUSH, 10, 10, 40, 40, 201);
  ASSERT_NE(b, nullptr);
  Shot s = Snap(b);
  // 16x16 face centred in the 36x36 inside: its red square 5..10 lands at 17..22.
  EXPECT_EQ(s.at(20, 20), 0xFF0000u);
  EXPECT_EQ(s.at(14, 14), 0x000000u);           // the face's black frame
  EXPECT_EQ(s.at(15, 15), Sys(COLOR_BTNFACE));  // its light grey became the face colour
  EXPECT_EQ(s.at(0, 0), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(s.at(39, 39), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.at(38, 38), Sys(COLOR_BTNSHADOW));
}

TEST_F(Zaraz, ButtonPressedAndDisabledLooks) {
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_PUSH, 10, 10, 40, 40, 201);
  // The reply is the state before the message took effect: unchecked here, and checked for the
  // release below.
  EXPECT_EQ(SendMessageA(b, BBM_PRESS, 0, 0), BST_UNCHECKED);
  Shot pressed = Snap(b);
  EXPECT_EQ(pressed.at(0, 0), Sys(COLOR_3DDKSHADOW));  // sunken
  // At rest the red square covers 17..22, so pixel 23 is red only if the face has shifted by one
  // to 18..23.
  EXPECT_EQ(pressed.at(23, 23), 0xFF0000u);            // the face moved down-right by one
  EXPECT_EQ(SendMessageA(b, BBM_RELEASE, 0, 0), BST_CHECKED);
  SendMessageA(b, BBM_DISABLE, 0, 0);
  EXPECT_FALSE(IsWindowEnabled(b));
  Shot disabled = Snap(b);
  EXPECT_EQ(disabled.at(20, 20), Sys(COLOR_BTNSHADOW));  // embossed grey, no red left
  // A count over the whole shot catches stray red that the single pixel at (20, 20) would miss.
  EXPECT_EQ(disabled.count(0xFF0000), 0);
  SendMessageA(b, BBM_ENABLE, 0, 0);
  EXPECT_TRUE(IsWindowEnabled(b));
  EXPECT_EQ(Snap(b).at(20, 20), 0xFF0000u);
}

TEST_F(Zaraz, ButtonTakesNewFacesByNameByHandleAndByText) {
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_PUSH, 10, 10, 40, 40, 201);
  // With a wParam of 0 the lParam is a resource name, while BBSB_HANDLE makes it a bitmap handle.
  EXPECT_TRUE(SendMessageA(b, BBM_SETBITMAP, 0, reinterpret_cast<LPARAM>("ZTFACETWO")));
  EXPECT_EQ(Snap(b).at(20, 20), 0x008000u);

  // A bitmap handle is copied: the caller may delete it at once.
  BITMAPINFO bi{};
  // The negative height makes the bitmap top-down. It has 8 * 8 = 64 pixels of 32 bits, the number
  // filled below, and centred in the button it covers 16..23, so (20, 20) falls inside it.
  bi.bmiHeader = {sizeof bi.bmiHeader, 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits;
  HBITMAP h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::fill_n(static_cast<uint32_t *>(bits), 64, 0x0000FFu);
  EXPECT_TRUE(SendMessageA(b, BBM_SETBITMAP, BBSB_HANDLE, reinterpret_cast<LPARAM>(h)));
  // Deleting before the next shot is the point of the step: a button that kept the caller's handle
  // would have nothing valid left to draw.
  DeleteObject(h);
  EXPECT_EQ(Snap(b).at(20, 20), 0x0000FFu);

  // A missing resource is refused.
  EXPECT_FALSE(SendMessageA(b, BBM_SETBITMAP, 0, reinterpret_cast<LPARAM>("NO_SUCH_BITMAP")));

  // Window text: another resource, or "text:" for a text face.
  SetWindowTextA(b, "ZTFACE");
  EXPECT_EQ(Snap(b).at(20, 20), 0xFF0000u);
  HWND t = Make(CC_BITMAPBUTTON, "text:OK", BBS_PUSH, 60, 10, 60, 24, 202);
  EXPECT_GT(Snap(t).count(Sys(COLOR_BTNTEXT)), 5);
}

TEST_F(Zaraz, ButtonShowsTextBesideItsFace) {
  // The button is wide so that text has room beside the face. Centred, the 16-pixel face covers x
  // 32..47, which leaves the columns from 50 on free of it.
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_PUSH, 10, 10, 80, 28, 201);
  Shot before = Snap(b);
  SendMessageA(b, BBM_SETTEXT, 0, reinterpret_cast<LPARAM>("255"));
  Shot after = Snap(b);
  // Counts text-coloured pixels to the right of the centred face. Starting at 50 keeps the face's
  // black frame out of the count, since the text colour is commonly black too.
  auto rightText = [](const Shot &s) {
    int n = 0;
    for (int y = 3; y < s.h - 3; ++y)  // inside the 3-D edge
      for (int x = 50; x < s.w - 3; ++x) n += s.at(x, y) == Sys(COLOR_BTNTEXT);
    return n;
  };
  EXPECT_EQ(rightText(before), 0);
  EXPECT_GT(rightText(after), 5);
  // An equal count of red pixels shows that the face was moved whole, neither clipped nor covered
  // by the text.
  EXPECT_EQ(after.count(0xFF0000), before.count(0xFF0000));  // the face is still shown, at the left
  EXPECT_EQ(after.at(10, 14), 0xFF0000u);
  // A null text takes the caption away again.
  SendMessageA(b, BBM_SETTEXT, 0, 0);
  EXPECT_EQ(rightText(Snap(b)), 0);
}

// One row of the click table: the style to create, how many clicks to send, the exact notification
// codes in order, and the check state after the last click.
struct ClickCase {
  const char *name;
  DWORD style;
  int clicks;
  std::vector<UINT> codes;
  LRESULT check;
};

TEST_F(Zaraz, ButtonClicksByStyle) {
  // A state change is reported before the click that caused it. A second click on a pressed radio
  // button leaves its state alone, so that click yields BBN_CLICK without BBN_PRESSCHANGED. The
  // repeat style overrides toggling, which is why its row ends unchecked.
  const ClickCase cases[] = {
      {"push", BBS_PUSH, 1, {BBN_CLICK}, BST_UNCHECKED},
      {"toggle once", BBS_TOGGLE, 1, {BBN_PRESSCHANGED, BBN_CLICK}, BST_CHECKED},
      {"toggle twice", BBS_TOGGLE, 2, {BBN_PRESSCHANGED, BBN_CLICK, BBN_PRESSCHANGED, BBN_CLICK}, BST_UNCHECKED},
      {"radio once", BBS_RADIO, 1, {BBN_PRESSCHANGED, BBN_CLICK}, BST_CHECKED},
      {"radio twice", BBS_RADIO, 2, {BBN_PRESSCHANGED, BBN_CLICK, BBN_CLICK}, BST_CHECKED},
      {"repeat never stays", BBS_REPEAT | BBS_TOGGLE, 1, {BBN_ARROW, BBN_CLICK}, BST_UNCHECKED},
  };
  for (const ClickCase &c : cases) {
    SCOPED_TRACE(c.name);
    HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", c.style, 10, 10, 40, 40, 230);
    // The note list is shared by the rows, so it must be empty before the clicks of this one are
    // recorded.
    gNotes.clear();
    for (int i = 0; i < c.clicks; ++i) Click(b, 20, 20);
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), c.check);
    for (const Note &n : gNotes) {
      EXPECT_EQ(n.id, 230);
      EXPECT_EQ(n.lp, reinterpret_cast<LPARAM>(b));
      EXPECT_EQ(n.cracked, n.lp);  // only picture-box notifications are cracked
    }
    // A capture left behind would send later mouse input to this button, so a finished click must
    // have given it up.
    EXPECT_EQ(GetCapture(), nullptr);
    // The next row creates its button with the same id and position, so this one has to go first.
    DestroyWindow(b);
  }
}

TEST_F(Zaraz, ButtonPressDraggedOffIsNoClick) {
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_TOGGLE, 10, 10, 40, 40, 201);
  Down(b, 20, 20);
  EXPECT_EQ(GetCapture(), b);
  // (80, 80) lies outside the 40x40 button. The capture is what still brings the move and the
  // release to it in real use.
  Move(b, 80, 80);
  Up(b, 80, 80);
  EXPECT_TRUE(gNotes.empty());
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Zaraz, ButtonSecondActionArrowCornerAndKeys) {
  // With BBS_ARROW a button has two click zones: (37, 37) hits the corner, while (12, 12) hits the
  // ordinary face.
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_PUSH | BBS_ARROW, 10, 10, 40, 40, 201);
  SendMessageA(b, WM_RBUTTONDOWN, MK_RBUTTON, At(20, 20));
  SendMessageA(b, WM_RBUTTONUP, 0, At(20, 20));
  EXPECT_EQ(Codes(), std::vector<UINT>{BBN_SECOND});

  gNotes.clear();
  Click(b, 37, 37);  // the arrow corner: the flyout, and no click
  EXPECT_EQ(Codes(), std::vector<UINT>{BBN_ARROW});

  gNotes.clear();
  Click(b, 12, 12);
  EXPECT_EQ(Codes(), std::vector<UINT>{BBN_CLICK});

  gNotes.clear();
  SetFocus(b);
  Key(b, VK_SPACE);
  // Return acts on the key-down message alone; no key-up is sent here. Space, Return and BM_CLICK
  // each add one BBN_CLICK to the expected three.
  SendMessageA(b, WM_KEYDOWN, VK_RETURN, 1);
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Codes(), (std::vector<UINT>{BBN_CLICK, BBN_CLICK, BBN_CLICK}));
}

TEST_F(Zaraz, DisabledButtonIgnoresInputAndProgrammaticStateNeverNotifies) {
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_TOGGLE, 10, 10, 40, 40, 201);
  // Windows keeps real input from a disabled window, but SendMessage goes straight to its window
  // procedure. The button must therefore check its own state for the messages below to have no
  // effect.
  SendMessageA(b, BBM_DISABLE, 0, 0);
  Click(b, 20, 20);
  SendMessageA(b, WM_RBUTTONDOWN, MK_RBUTTON, At(20, 20));
  SendMessageA(b, WM_RBUTTONUP, 0, At(20, 20));
  Key(b, VK_SPACE);
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(gNotes.empty());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // State messages still work while the button is disabled. The sequence is pressed, released,
  // pressed, so it ends checked and the click after enabling has a change to report.
  SendMessageA(b, BBM_PRESS, 0, 0);
  SendMessageA(b, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(gNotes.empty());

  SendMessageA(b, BBM_ENABLE, 0, 0);
  Click(b, 20, 20);
  EXPECT_EQ(Codes(), (std::vector<UINT>{BBN_PRESSCHANGED, BBN_CLICK}));
}

TEST_F(Zaraz, ButtonDestroyedByItsParentInTheNotificationStopsCleanly) {
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_TOGGLE, 10, 10, 40, 40, 201);
  // Destroys the button from inside its own notification, while its window procedure is still
  // waiting for the parent to return. After notifying, the procedure must find out whether the
  // window still exists before it touches its state or sends more.
  gOnNote = [](HWND, const Note &n) {
    if (n.code == BBN_PRESSCHANGED) DestroyWindow(reinterpret_cast<HWND>(n.lp));
  };
  Click(b, 20, 20);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(Codes(), std::vector<UINT>{BBN_PRESSCHANGED});  // no click from a dead button
}

TEST_F(Zaraz, EnableGroupButtonPressesOneOfTheRange) {
  // Ids 601 to 604 are bitmap buttons, 605 is a standard radio button and 606 stays outside the
  // ranges used below. One of each kind starts checked, so both clearing and leaving alone can be
  // seen.
  HWND b[4];
  for (int i = 0; i < 4; ++i) b[i] = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_RADIO, 10 + 45 * i, 10, 40, 40, 601 + i);
  HWND radio = Make("BUTTON", "std", BS_RADIOBUTTON, 200, 10, 60, 20, 605);
  HWND outside = Make(CC_BITMAPBUTTON, "ZTFACE", BBS_RADIO, 10, 60, 40, 40, 606);
  SendMessageA(outside, BBM_PRESS, 0, 0);
  SendMessageA(b[0], BBM_PRESS, 0, 0);
  SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
  gNotes.clear();

  // The arguments after the parent are the two ends of the range and the chosen id. Id 603 is
  // b[2], hence the index 2 in the check below.
  pEnableGroup(host, 601, 605, 603);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SendMessageA(b[i], BM_GETCHECK, 0, 0), i == 2 ? BST_CHECKED : BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(radio, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Id 606 was checked beforehand and lies beyond 605, so it must keep its state.
  EXPECT_EQ(SendMessageA(outside, BM_GETCHECK, 0, 0), BST_CHECKED);

  pEnableGroup(host, 605, 601, 605);  // reversed range; a standard button chosen
  EXPECT_EQ(SendMessageA(radio, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(b[2], BM_GETCHECK, 0, 0), BST_UNCHECKED);

  pEnableGroup(host, 601, 604, 0);  // none chosen: all released
  for (HWND x : b) EXPECT_EQ(SendMessageA(x, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(gNotes.empty());
  pEnableGroup(nullptr, 1, 2, 1);  // harmless
}

// ========================================================= numeric controls

class Numeric : public Zaraz, public ::testing::WithParamInterface<const char *> {
 protected:
  // Creates the control class named by the test parameter, so each test in this suite runs for
  // both the spin button and the slider. Tests that set no limits rely on the default range of 0
  // to 100.
  HWND Control(int w = 120, int h = 22) { return Make(GetParam(), "", WS_TABSTOP, 10, 10, w, h, 301); }
};

TEST_P(Numeric, ValuesTravelByAddressAndAreClamped) {
  HWND c = Control();
  ASSERT_NE(c, nullptr);
  // The address is taken once, before any limit or value is set, so the loop can show that it
  // stays valid and current through later changes.
  const int32_t *addr = reinterpret_cast<const int32_t *>(SendMessageA(c, NCM_GETVALUE, 0, 0));
  SetInt(c, NCM_SETMIN, 1);
  SetInt(c, NCM_SETMAX, 100);
  struct {
    int32_t set, expect;
  } cases[] = {{50, 50}, {500, 100}, {-3, 1}, {100, 100}, {1, 1}};
  for (auto &k : cases) {
    SetInt(c, NCM_SETVALUE, k.set);
    EXPECT_EQ(GetInt(c), k.expect) << k.set;
    EXPECT_EQ(*addr, k.expect);  // the same address follows the value
  }
  SetInt(c, NCM_SETVALUE, 40);
  SetInt(c, NCM_SETMIN, 60);  // a minimum above the value pulls it up
  EXPECT_EQ(GetInt(c), 60);
  // Limits push each other instead of being refused. A minimum of 150 lifts the maximum from 100
  // to 150 and the value with it; the maximum of 120 below then brings both minimum and value down
  // to 120.
  SetInt(c, NCM_SETMIN, 150);  // above the maximum: the maximum follows
  EXPECT_EQ(GetInt(c), 150);
  SetInt(c, NCM_SETMAX, 120);  // below the minimum: the minimum follows
  EXPECT_EQ(GetInt(c), 120);
  SetDouble(c, NCM_SETMAX, 1000.0);  // a double by its size
  SetDouble(c, NCM_SETVALUE, 640.6);
  EXPECT_EQ(GetInt(c), 641);  // whole numbers are rounded
  // Both limits travel in one message as a pair, minimum first, and replace the earlier ones. The
  // value -300 is then clamped to -255.
  int32_t range[2] = {-255, 255};
  SendMessageA(c, NCM_WHOLE, 1, reinterpret_cast<LPARAM>(range));
  SetInt(c, NCM_SETVALUE, -300);
  EXPECT_EQ(GetInt(c), -255);
  EXPECT_TRUE(gNotes.empty());  // programmatic changes never notify
}

TEST_P(Numeric, DecimalModeStepsAndFormats) {
  HWND c = Control();
  double range[2] = {0.5, 10.0};
  SendMessageA(c, NCM_DECIMAL, 8, reinterpret_cast<LPARAM>(range));
  SendMessageA(c, NCM_DECIMALS, 2, 0);
  SetDouble(c, NCM_STEP, 0.25);
  SetDouble(c, NCM_SETVALUE, 1.5);
  // In decimal mode the returned address points to a double, so a caller has to read it with the
  // type that matches the current mode.
  EXPECT_DOUBLE_EQ(*reinterpret_cast<const double *>(SendMessageA(c, NCM_GETVALUE, 0, 0)), 1.5);
  EXPECT_EQ(GetInt(c), 2);  // the whole form on request
  SetFocus(c);
  // The key goes to whichever window holds the focus, because the spin button passes the focus to
  // its edit field while the slider keeps it.
  Key(GetFocus(), VK_UP);
  EXPECT_DOUBLE_EQ(GetDouble(c), 1.75);
  EXPECT_EQ(Codes(), std::vector<UINT>{NCN_CHANGED});
  SetDouble(c, NCM_SETVALUE, 20.0);
  EXPECT_DOUBLE_EQ(GetDouble(c), 10.0);
  SetDouble(c, NCM_SETVALUE, 0.0);
  EXPECT_DOUBLE_EQ(GetDouble(c), 0.5);
  if (GetParam() == std::string(CC_SPINBUTTON)) {
    EXPECT_EQ(TextOf(c), "0.50");
  }
  // Returning to whole numbers changes the type behind the address back to a 32-bit integer, and
  // the current 0.5 is rounded to 1.
  SendMessageA(c, NCM_WHOLE, 0, 0);
  EXPECT_EQ(*reinterpret_cast<const int32_t *>(SendMessageA(c, NCM_GETVALUE, 0, 0)), 1);
}

TEST_P(Numeric, DisabledControlIgnoresTheUser) {
  HWND c = Control();
  SetInt(c, NCM_SETVALUE, 50);
  SendMessageA(c, NCM_DISABLE, 0, 0);
  EXPECT_FALSE(IsWindowEnabled(c));
  RECT r;
  GetClientRect(c, &r);
  // The two clicks are placed to matter for both classes: the first hits the spin button's up
  // arrow or the slider's far end, the second the spin field or the slider's near end.
  Click(c, r.right - 4, 4);
  Click(c, 4, r.bottom / 2);
  Key(c, VK_UP);
  Key(c, VK_END);
  SendMessageA(c, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(GetInt(c), 50);
  EXPECT_TRUE(gNotes.empty());
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessageA(c, NCM_ENABLE, 0, 0);
  SendMessageA(c, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  // The result is 51 and not 52, so the notch sent while the control was disabled was dropped and
  // not saved up.
  EXPECT_EQ(GetInt(c), 51);
  EXPECT_EQ(Codes(), std::vector<UINT>{NCN_CHANGED});
}

TEST_P(Numeric, WheelNotchesStep) {
  HWND c = Control();
  SetInt(c, NCM_SETVALUE, 10);
  // The wheel distance sits in the high word of wParam. Two notches in one message move the value
  // by two but send a single notification.
  SendMessageA(c, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), 0);
  EXPECT_EQ(GetInt(c), 12);
  // The cast to WORD keeps the bits of the negative distance when it is packed into the high word.
  SendMessageA(c, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / 2)), 0);
  EXPECT_EQ(GetInt(c), 12);  // half a notch waits for the other half
  SendMessageA(c, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / 2)), 0);
  EXPECT_EQ(GetInt(c), 11);
  EXPECT_EQ(gNotes.size(), 2u);
}

// The name function compares contents through std::string, since two equal class names need not
// share a pointer. It returns plain words because GoogleTest accepts only letters, digits and
// underscores in these names.
INSTANTIATE_TEST_SUITE_P(Both, Numeric, ::testing::Values(CC_SPINBUTTON, CC_SLIDERBAR),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                           return std::string(i.param) == CC_SPINBUTTON ? "Spin" : "Slider";
                         });

// Returns the spin button's first direct child of class Edit, or null if it has none.
HWND SpinField(HWND spin) { return FindWindowExA(spin, nullptr, "Edit", nullptr); }

TEST_F(Zaraz, SpinArrowsClickAndDrag) {
  HWND s = Make(CC_SPINBUTTON, "", WS_TABSTOP, 10, 10, 80, 22, 301);
  SetInt(s, NCM_SETVALUE, 10);
  RECT r;
  GetClientRect(s, &r);
  // Six pixels from the right edge is within the arrows; y then selects the upper or the lower
  // one.
  int x = r.right - 6;
  Click(s, x, 5);
  EXPECT_EQ(GetInt(s), 11);
  Click(s, x, r.bottom - 5);
  EXPECT_EQ(GetInt(s), 10);
  EXPECT_EQ(TextOf(s), "10");
  EXPECT_EQ(Codes(), (std::vector<UINT>{NCN_CHANGED, NCN_CHANGED}));

  // A press on an arrow dragged upwards: one step per pixel from the press.
  gNotes.clear();
  Down(s, x, 5);
  EXPECT_EQ(GetCapture(), s);
  // The drag counts from the value before the press: from y 5 to -15 is 20 pixels up, so 10 + 20 =
  // 30. The move to 25 is 20 pixels below the press, and 10 - 20 is clamped to 0.
  Move(s, x, -15);
  EXPECT_EQ(GetInt(s), 30);
  Move(s, x, 25);
  EXPECT_EQ(GetInt(s), 0);
  Up(s, x, 25);
  EXPECT_EQ(GetCapture(), nullptr);
  // The press and the two moves make three notifications; the release adds none.
  EXPECT_EQ(gNotes.size(), 3u);
  Click(s, 10, 10);  // the field, not an arrow
  EXPECT_EQ(GetInt(s), 0);
}

TEST_F(Zaraz, SpinKeysTypingAndText) {
  HWND s = Make(CC_SPINBUTTON, "5", WS_TABSTOP, 10, 10, 80, 22, 301);
  EXPECT_EQ(GetInt(s), 5);  // the window text is the first value
  HWND field = SpinField(s);
  ASSERT_NE(field, nullptr);
  SetFocus(s);
  EXPECT_EQ(GetFocus(), field);  // focus given to the spin goes to its field
  // The arrow keys move by 1 and the page keys by 10: 5 + 1 + 10 = 16, then 16 - 10 - 1 = 5.
  Key(field, VK_UP);
  Key(field, VK_PRIOR);
  EXPECT_EQ(GetInt(s), 16);
  Key(field, VK_NEXT);
  Key(field, VK_DOWN);
  EXPECT_EQ(GetInt(s), 5);
  EXPECT_EQ(gNotes.size(), 4u);

  gNotes.clear();
  // Setting the text of a single-line edit control makes it send EN_CHANGE to its parent, just as
  // typing does.
  SetWindowTextA(field, "42");  // typing: the value follows at once
  EXPECT_EQ(GetInt(s), 42);
  EXPECT_EQ(Codes(), std::vector<UINT>{NCN_CHANGED});
  SetWindowTextA(field, "1000");  // out of range: clamped now, text tidied when leaving
  EXPECT_EQ(GetInt(s), 100);
  EXPECT_EQ(TextOf(field), "1000");
  // The loss of focus is imitated by sending the field's own notification to the spin button, so
  // the test need not move the real focus.
  SendMessageA(s, WM_COMMAND, MAKEWPARAM(1, EN_KILLFOCUS), reinterpret_cast<LPARAM>(field));
  EXPECT_EQ(TextOf(field), "100");
  SetWindowTextA(field, "abc");  // not a number: nothing changes
  EXPECT_EQ(GetInt(s), 100);
  // The two notifications are the changes to 42 and to 100. Tidying the text and the rejected
  // "abc" leave the value alone and add none.
  EXPECT_EQ(gNotes.size(), 2u);

  gNotes.clear();
  SetWindowTextA(s, "7");  // the spin's own text sets the value quietly
  EXPECT_EQ(GetInt(s), 7);
  EXPECT_EQ(TextOf(s), "7");
  // Updating the field also raises EN_CHANGE, so the spin button must tell its own writes from the
  // user's for the note list to stay empty.
  SetInt(s, NCM_SETVALUE, 9);
  EXPECT_EQ(TextOf(field), "9");
  EXPECT_TRUE(gNotes.empty());
  // Selection messages sent to the spin button act on its field. The text is "9", so selecting
  // everything ends at position 1.
  SendMessageA(s, EM_SETSEL, 0, -1);
  DWORD from = 0, to = 0;
  SendMessageA(s, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(to, 1u);
  SendMessageA(s, NCM_DISABLE, 0, 0);
  EXPECT_FALSE(IsWindowEnabled(field));
}

TEST_F(Zaraz, SpinPaintsASunkenFieldWithArrows) {
  HWND s = Make(CC_SPINBUTTON, "", 0, 10, 10, 80, 22, 301);
  Shot sh = Snap(s);
  // The shadow is at the top left and the highlight at the bottom right, the reverse of a raised
  // button.
  EXPECT_EQ(sh.at(0, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(sh.at(79, 21), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_GT(sh.count(Sys(COLOR_BTNTEXT)), 3);  // the up arrow glyph (the down one is greyed at 0)
}

TEST_F(Zaraz, SliderFollowsMouseAndKeys) {
  HWND s = Make(CC_SLIDERBAR, "", WS_TABSTOP, 10, 10, 200, 24, 401);
  Click(s, 192, 12);  // the far end of the track
  EXPECT_EQ(GetInt(s), 100);
  Click(s, 7, 12);
  EXPECT_EQ(GetInt(s), 0);
  EXPECT_EQ(gNotes.size(), 2u);
  // Taking the thumb does not make it jump; dragging moves it.
  gNotes.clear();
  // The thumb rests near x 7, so a press at 9 lands on it and changes nothing. The drag to 102
  // covers 93 pixels of a track about 185 long, which is roughly half the range.
  Down(s, 9, 12);
  EXPECT_EQ(GetInt(s), 0);
  Move(s, 102, 12);
  EXPECT_NEAR(GetInt(s), 50, 1);
  Up(s, 102, 12);
  EXPECT_EQ(GetCapture(), nullptr);
  // Just the move is reported, because pressing on the thumb left the value as it was.
  EXPECT_EQ(gNotes.size(), 1u);

  SetInt(s, NCM_SETVALUE, 50);
  Key(s, VK_RIGHT);
  EXPECT_EQ(GetInt(s), 51);
  Key(s, VK_LEFT);
  Key(s, VK_LEFT);
  EXPECT_EQ(GetInt(s), 49);
  Key(s, VK_PRIOR);
  EXPECT_EQ(GetInt(s), 59);
  Key(s, VK_END);
  EXPECT_EQ(GetInt(s), 100);
  Key(s, VK_HOME);
  EXPECT_EQ(GetInt(s), 0);

  int32_t step = 5;
  // The step is passed by address with its size in wParam, 4 bytes for an int32_t.
  SendMessageA(s, NCM_STEP, 4, reinterpret_cast<LPARAM>(&step));
  Click(s, 100, 12);
  EXPECT_EQ(GetInt(s) % 5, 0);  // clicks land on steps
}

TEST_F(Zaraz, VerticalSliderHasItsMinimumAtTheBottom) {
  // The style is 0, as for the horizontal slider in the ramp test, so the shape decides: taller
  // than wide makes it vertical.
  HWND s = Make(CC_SLIDERBAR, "", 0, 10, 10, 24, 200, 401);
  Click(s, 12, 192);
  EXPECT_EQ(GetInt(s), 0);
  Click(s, 12, 7);
  EXPECT_EQ(GetInt(s), 100);
  // At the maximum an upward step has nowhere to go, and the next downward one gives 99.
  Key(s, VK_UP);
  EXPECT_EQ(GetInt(s), 100);
  Key(s, VK_DOWN);
  EXPECT_EQ(GetInt(s), 99);
}

TEST_F(Zaraz, SliderTrackShowsTheRampBetweenItsColours) {
  HWND s = Make(CC_SLIDERBAR, "", 0, 10, 10, 200, 24, 401);
  SetInt(s, NCM_SETVALUE, 50);  // thumb in the middle, the ends free
  // The first colour belongs to the maximum end and the second to the minimum. Shots hold red in
  // the high byte, unlike the RGB macro, so the red end reads as 0xFF0000.
  SendMessageA(s, SBM_SETCOLOR, RGB(255, 0, 0), RGB(0, 0, 255));
  Shot sh = Snap(s);
  uint32_t nearEnd = sh.at(6, 12), farEnd = sh.at(193, 12), middle = sh.at(150, 12);
  EXPECT_TRUE(Near(nearEnd, 0x0000FF, 12)) << std::hex << nearEnd;
  EXPECT_TRUE(Near(farEnd, 0xFF0000, 12)) << std::hex << farEnd;
  // At x 150 the ramp is about three quarters of the way to red, so red should be near 196 and
  // blue near 59. The loose bounds prove a blend without fixing its rounding.
  EXPECT_GT(Red(middle), 100);
  EXPECT_GT(Blue(middle), 40);
  EXPECT_TRUE(gNotes.empty());
}

}  // namespace
}  // namespace zaraz_test
