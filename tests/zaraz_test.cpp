// Tests of the control library ZARAZ.DLL under wine, and their harness: the
// library is loaded the way the program loads it, its GDI objects are counted
// through its import table, and the functions it exports, a dialog template
// naming every class and the object count over many dialogs are checked here.
#include "tests/zaraz_test.h"
#include "tests/support/gdicount.h"
#include <cstdio>
#include <cstring>
#include <set>

namespace zaraz_test {

// Supplies what the control tests run on: once per run a global environment loads the library,
// resolves its four entry points, hooks its imports and registers the host window class, and
// unloads it all at the end. Messages to the host window and to the test dialog go through Record,
// which sorts them into shared vectors that tests compare afterwards, and calls optional hooks
// while the message is still being handled. Pictures travel the other way: BottomUp, Image and
// Gradient build input in the caller's layout, and Snap brings a control's painting back as
// pixels. The last two tests build one large dialog from an in-memory template, the second of them
// repeatedly to count GDI objects.
HMODULE gLib;
ZARAZUpdateSystemColorsProc pUpdateColours;
SetCCRowCacheLimitProc pSetRowLimit;
EnableGroupButtonProc pEnableGroup;
CrackCCMessageProc pCrack;

// Record appends here in arrival order and tests compare whole vectors, so entries left from an
// earlier step change the result; tests clear them between steps.
std::vector<Note> gNotes;
std::vector<UINT> gSysCommands, gMenuCommands;
std::vector<HMENU> gInitMenus;
// Gets one entry per opened popup, pushed together with gInitMenus: the command id of the item at
// position 0, read while the menu still exists.
std::vector<UINT> gInitFirst;
std::function<void(HWND, const Note &)> gOnNote;
std::function<void(HWND, HMENU)> gOnInitMenu;
HWND gHost;

namespace {

// ------------------------------------------------------------------ library

std::string LibraryPath() {
  std::string dir;
  const char *bin = getenv("ZADIRI_BIN");
  if (bin && *bin) {
    dir = bin;
    // A path such as /home/build becomes Z:/home/build, since wine maps the Unix root to drive Z.
    if (dir[0] == '/') dir = "Z:" + dir;  // a Unix path seen from wine
  } else {
    char exe[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    dir = exe;
    // Each step drops one path component: C:\out\tests\t.exe becomes C:\out\tests and then C:\out.
    // Both slash kinds count as separators.
    dir = dir.substr(0, dir.find_last_of("\\/"));  // the tests folder
    dir = dir.substr(0, dir.find_last_of("\\/"));  // the build folder
  }
  return dir + "\\" ZARAZ_DLL_NAME;
}

// What Record consumes never reaches DefWindowProcA. A recorded SC_CLOSE therefore leaves the host
// window open and a test can go on using it.
LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r;
  if (Record(w, msg, wp, lp, r)) return r;
  return DefWindowProcA(w, msg, wp, lp);
}

// googletest runs SetUp once before the first test and TearDown once after the last, so the
// library stays loaded across tests and the exported pointers stay valid throughout.
class ZarazEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string path = LibraryPath();
    gLib = LoadLibraryA(path.c_str());
    ASSERT_NE(gLib, nullptr) << "cannot load " << path;
    pUpdateColours = reinterpret_cast<ZARAZUpdateSystemColorsProc>(GetProcAddress(gLib, "ZARAZUpdateSystemColors"));
    pSetRowLimit = reinterpret_cast<SetCCRowCacheLimitProc>(GetProcAddress(gLib, "SetCCRowCacheLimit"));
    pEnableGroup = reinterpret_cast<EnableGroupButtonProc>(GetProcAddress(gLib, "EnableGroupButton"));
    pCrack = reinterpret_cast<CrackCCMessageProc>(GetProcAddress(gLib, "CrackCCMessage"));
    ASSERT_TRUE(pUpdateColours && pSetRowLimit && pEnableGroup && pCrack) << "exports missing";
    // Hooked before any control exists, so that objects made for the first control are counted
    // like later ones.
    std::set<std::string> patched = gdicount::PatchImports(gLib);
    // Without these the leak count would see nothing.
    for (const char *name : {"CreateCompatibleDC", "DeleteDC", "CreateCompatibleBitmap", "DeleteObject", "LoadImageA"})
      ASSERT_TRUE(patched.count(name)) << name << " is not imported by the library";
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Win32 takes a system colour index plus one as a class brush; without the one, index 0 could
    // not be told from no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "ZarazTestHost";
    ASSERT_TRUE(RegisterClassA(&wc));
  }
  void TearDown() override {
    // The host goes before the library is freed: its child controls run window procedures inside
    // the library, and destroying them later would call unloaded code.
    if (gHost) DestroyWindow(gHost);
    gHost = nullptr;
    if (!gLib) return;
    EXPECT_TRUE(FreeLibrary(gLib));
    gLib = nullptr;
    // The classes leave with the library.
    WNDCLASSA wc;
    for (const char *name : {CC_BITMAPBUTTON, CC_SLIDERBAR, CC_SPINBUTTON, CC_PICTUREBOX, CC_CAPTIONBAR})
      EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) << name;
  }
};
::testing::Environment *const gEnvironment = ::testing::AddGlobalTestEnvironment(new ZarazEnvironment);

}  // namespace

// One procedure for the host window and the test dialog: every message goes
// through CrackCCMessage first, as in the program.
bool Record(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
  // The cracker gets copies because it may rewrite the message through the pointers. The originals
  // still decide the case below, and a note can keep both the raw lParam and the cracked one.
  UINT m = msg;
  WPARAM cw = wp;
  LPARAM cl = lp;
  BOOL handled = pCrack ? pCrack(w, &m, &cw, &cl) : FALSE;
  result = 0;
  switch (msg) {
    case WM_COMMAND:
      // A control's WM_COMMAND carries its window handle in lParam, while a menu choice has 0
      // there; that alone separates the two lists.
      if (lp) {
        Note n{LOWORD(wp), HIWORD(wp), lp, cl};
        gNotes.push_back(n);
        if (gOnNote) gOnNote(w, n);
      } else {
        gMenuCommands.push_back(LOWORD(wp));
      }
      return true;
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing: 0xF012 is stored as 0xF010, SC_MOVE. Returning true keeps the command from being
    // carried out.
    case WM_SYSCOMMAND: gSysCommands.push_back(static_cast<UINT>(wp & 0xFFF0)); return true;
    case WM_INITMENUPOPUP:
      gInitMenus.push_back(reinterpret_cast<HMENU>(wp));
      gInitFirst.push_back(GetMenuItemID(reinterpret_cast<HMENU>(wp), 0));
      // Runs before the popup takes input, which lets a test post the keys that the menu will then
      // read.
      if (gOnInitMenu) gOnInitMenu(w, reinterpret_cast<HMENU>(wp));
      return true;
    // A wheel turn counts as handled just when the library passed it to one of its controls;
    // otherwise it continues to default handling.
    case WM_MOUSEWHEEL: return handled != FALSE;
  }
  return false;
}

// ------------------------------------------------------------------ pixels

// The control's own painting, asked with WM_PRINTCLIENT into a 32-bit bitmap.
Shot Snap(HWND c) {
  RECT r;
  GetClientRect(c, &r);
  Shot s;
  s.w = r.right;
  s.h = r.bottom;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = s.w;
  // A negative height makes the bitmap top-down, so row 0 of the shot is the top row on screen,
  // the opposite of the order BottomUp produces.
  bi.bmiHeader.biHeight = -s.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, dib);
  // A pixel the control fails to paint keeps 0x5A5A5A5A and cannot pass for black or for a system
  // colour by luck of the initial memory.
  memset(bits, 0x5A, static_cast<size_t>(s.w) * s.h * 4);
  SendMessageA(c, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  // GDI may batch drawing calls; the flush completes them before the bits are read directly.
  GdiFlush();
  // The bits belong to the bitmap and vanish with it, so they are copied out before the clean-up.
  // Rows of 32-bit pixels need no padding, which makes this one contiguous block.
  s.px.assign(static_cast<uint32_t *>(bits), static_cast<uint32_t *>(bits) + static_cast<size_t>(s.w) * s.h);
  // A bitmap still selected into a device context cannot be deleted, hence the old one goes back
  // first.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return s;
}
// A picture in the caller's layout: 32-bit, bottom row first. `rows` lists the
// visual rows from the top.
std::vector<uint32_t> BottomUp(const std::vector<std::vector<uint32_t>> &rows) {
  std::vector<uint32_t> out;
  // Rows are appended last to first, each left to right: {{A, B}, {C, D}} gives C, D, A, B.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) out.insert(out.end(), it->begin(), it->end());
  return out;
}

PictureBoxImage Image(const std::vector<uint32_t> &px, int w, int h, uint32_t flags) {
  PictureBoxImage img{};
  img.flags = flags;
  // Points into the caller's vector without copying. The vector must stay alive and unresized
  // until the message has been sent, and its size is not compared with w and h, which lets tests
  // describe bad pictures.
  img.pixels = px.data();
  img.bitsPerPixel = 32;
  img.width = w;
  img.height = h;
  return img;
}

void Pump() {
  MSG m;
  // Stops at an empty queue or after 200 messages, so a window that keeps posting to itself cannot
  // hang the test.
  for (int i = 0; i < 200 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}
namespace {

// ================================================================ functions

LRESULT CALLBACK CountColourChange(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SYSCOLORCHANGE) {
    // A missing property reads as null, that is 0, so the first colour change stores 1 without any
    // set-up.
    int n = static_cast<int>(reinterpret_cast<intptr_t>(GetPropA(w, "n")));
    SetPropA(w, "n", reinterpret_cast<HANDLE>(static_cast<intptr_t>(n + 1)));
  }
  return CallWindowProcA(reinterpret_cast<WNDPROC>(GetPropA(w, "old")), w, msg, wp, lp);
}
void CountColourChanges(HWND w) {
  // The old procedure is stored before the new one is installed, because the new one looks it up
  // for each message it forwards.
  SetPropA(w, "old", reinterpret_cast<HANDLE>(GetWindowLongPtrA(w, GWLP_WNDPROC)));
  SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountColourChange));
}
int ColourChanges(HWND w) { return static_cast<int>(reinterpret_cast<intptr_t>(GetPropA(w, "n"))); }

TEST_F(Zaraz, CrackCCMessageForwardsColourChangesAndRoutesTheWheel) {
  HWND slider = Make(CC_SLIDERBAR, "", 0, 10, 10, 200, 24, 401);
  HWND panel = Make("STATIC", "", 0, 10, 50, 200, 100, 402);
  HWND nested = Make(CC_PICTUREBOX, "", 0, 5, 5, 50, 50, 403, panel);
  HWND plain = Make("BUTTON", "x", BS_PUSHBUTTON, 250, 10, 50, 24, 404);
  for (HWND w : {slider, nested, plain}) CountColourChanges(w);
  UINT msg = WM_SYSCOLORCHANGE;
  WPARAM wp = 0;
  LPARAM lp = 0;
  EXPECT_FALSE(pCrack(host, &msg, &wp, &lp));
  EXPECT_EQ(ColourChanges(slider), 1);
  EXPECT_EQ(ColourChanges(nested), 1);  // descendants too
  EXPECT_EQ(ColourChanges(plain), 0);   // only the library's controls
  // The original procedures return once the counts are read, so the wheel checks below run on the
  // controls as the library made them.
  for (HWND w : {slider, nested, plain})
    SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropA(w, "old")));

  RECT r;
  GetWindowRect(slider, &r);
  // With the focus on the host the slider has to be found by the pointer position; the focused
  // case is tested further down.
  SetFocus(host);
  msg = WM_MOUSEWHEEL;
  wp = MAKEWPARAM(0, WHEEL_DELTA);
  // Wheel messages carry screen coordinates, unlike button messages, so the point comes from the
  // window rectangle. The high word of wParam is one notch, which moves the slider from 0 to 1.
  lp = MAKELPARAM(static_cast<WORD>(r.left + 50), static_cast<WORD>(r.top + 5));
  EXPECT_TRUE(pCrack(host, &msg, &wp, &lp));
  EXPECT_EQ(GetInt(slider), 1);
  lp = MAKELPARAM(static_cast<WORD>(r.left + 50), static_cast<WORD>(r.bottom + 200));
  EXPECT_FALSE(pCrack(host, &msg, &wp, &lp));  // over nothing of ours
  SetFocus(slider);
  lp = MAKELPARAM(static_cast<WORD>(r.left + 50), static_cast<WORD>(r.top + 5));
  EXPECT_FALSE(pCrack(host, &msg, &wp, &lp));  // it has the focus and gets the wheel itself
  EXPECT_EQ(GetInt(slider), 1);

  EXPECT_FALSE(pCrack(host, nullptr, &wp, &lp));
  EXPECT_FALSE(pCrack(nullptr, &msg, &wp, &lp));
  msg = WM_COMMAND;  // a picture-box code from a control that is no picture box
  // Notification codes have meaning just within a class, so the cracker has to check the sender.
  // The unchanged lParam below shows that it did not unpack anything.
  wp = MAKEWPARAM(401, PBN_PRESS);
  lp = reinterpret_cast<LPARAM>(slider);
  EXPECT_FALSE(pCrack(host, &msg, &wp, &lp));
  EXPECT_EQ(lp, reinterpret_cast<LPARAM>(slider));
}

TEST_F(Zaraz, UpdateSystemColorsRepaintsWithTheNewColours) {
  HWND b = Make(CC_BITMAPBUTTON, "ZTFACE", 0, 10, 10, 40, 40, 201);
  HWND controls[] = {b, Make(CC_SPINBUTTON, "", 0, 60, 10, 80, 22, 301),
                     Make(CC_SLIDERBAR, "", 0, 60, 40, 120, 24, 401), Make(CC_PICTUREBOX, "", 0, 200, 10, 50, 50, 501),
                     Make(CC_CAPTIONBAR, "T", 0, 0, 200, 200, 14, 7007)};
  UpdateWindow(host);
  // Empties each control's update region, so that a region found after the next call can come from
  // that call alone.
  for (HWND c : controls) ValidateRect(c, nullptr);
  pUpdateColours();
  for (HWND c : controls) EXPECT_TRUE(GetUpdateRect(c, nullptr, FALSE));

  // A new face colour reaches the drawing only through the library's snapshot.
  int index = COLOR_BTNFACE;
  COLORREF old = GetSysColor(index), odd = RGB(10, 200, 30);
  // This changes the colour for the whole desktop session. The old value is therefore restored
  // before any later check, so a failed expectation cannot leave the odd colour behind.
  ASSERT_TRUE(SetSysColors(1, &index, &odd));
  pUpdateColours();
  Shot s = Snap(b);
  SetSysColors(1, &index, &old);
  pUpdateColours();
  // Bitmap pixels hold red in the high byte while a COLORREF holds it in the low one: 10, 200, 30
  // reads 0x0AC81E here, not 0x1EC80A.
  EXPECT_EQ(s.at(15, 15), 0x0AC81Eu);  // the face's light grey maps to the new face colour
  EXPECT_EQ(Snap(b).at(15, 15), Sys(COLOR_BTNFACE));
}

// ============================================ a dialog holding every class

struct Template {
  std::vector<WORD> w;
  // Kept as an index, not a pointer, because the vector may move its storage while items are
  // added.
  size_t countAt = 0;
  void Dword(DWORD v) {
    w.push_back(LOWORD(v));
    w.push_back(HIWORD(v));
  }
  void Str(const char *s) {
    // Goes through unsigned char so that a byte above 0x7F is not sign-extended into a wrong
    // UTF-16 unit. Each byte simply becomes one unit, which suits plain ASCII text.
    for (; *s; ++s) w.push_back(static_cast<unsigned char>(*s));
    w.push_back(0);
  }
  Template(DWORD style, int cx, int cy, const char *title) {
    // DS_SETFONT obliges the template to carry a point size and a face name right after the title;
    // without them the system would read the first item as font data.
    Dword(style | DS_SETFONT);
    Dword(0);
    countAt = w.size();
    // In order: the item count, filled in by Item, then x, y, width, height, and two zero words
    // meaning no menu and the standard dialog class.
    w.insert(w.end(), {0, 0, 0, static_cast<WORD>(cx), static_cast<WORD>(cy), 0, 0});
    Str(title);
    w.push_back(8);
    Str("MS Sans Serif");
  }
  void Item(const char *cls, const char *text, DWORD style, int x, int y, int cx, int cy, int id) {
    // Each item must begin on a 4-byte boundary, so an odd word count gets one padding word. With
    // an empty title the header takes 4 + 7 + 1 + 1 + 14 = 27 words, and the first item starts at
    // word 28.
    if (w.size() % 2) w.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    w.insert(w.end(), {static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy),
                       static_cast<WORD>(id)});
    Str(cls);
    Str(text);
    // Zero bytes of creation data; the word has to be present even when there is none.
    w.push_back(0);
    // The system creates as many items as the header says, so an item added without this step
    // would be ignored.
    ++w[countAt];
  }
};

// Record's TRUE also stops the dialog manager's own handling, so the OK and Cancel ids are noted
// without closing anything. TRUE for WM_INITDIALOG lets the system choose the initial focus.
INT_PTR CALLBACK TestDialogProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r;
  if (Record(d, msg, wp, lp, r)) return TRUE;
  if (msg == WM_INITDIALOG) return TRUE;
  return FALSE;
}

std::vector<uint32_t> Gradient(int w, int h) {
  // Red runs from 0 to 255 across and green from 0 to 200 along the rows, over constant blue. Both
  // sides must be at least 2, since the divisors are w - 1 and h - 1. Row 0 is shown at the
  // bottom, so green is strongest at the top.
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] =
          (uint32_t(255 * x / (w - 1)) << 16) | (uint32_t(200 * y / (h - 1)) << 8) | 96;
  return px;
}

// Builds the test dialog: every class from a template, as the program's
// dialogs name them, set up the way its callers use them.
HWND MakeTestDialog(HWND parent = nullptr) {
  // The dialog itself is not given WS_VISIBLE, so it stays hidden during set-up until a caller
  // shows it.
  Template t((parent ? WS_CHILD : WS_POPUP) | WS_DLGFRAME | DS_3DLOOK, 236, 158, "");
  t.Item(CC_CAPTIONBAR, CC_CAPTION_PREFIX "Tools", 0, 0, 0, 236, 9, 2199);
  const char *tools[] = {"ZTFACE", "ZTFACETWO", "ZTFACE", "ZTFACETWO", "ZTFACE", "ZTFACETWO"};
  // Ids 2101 to 2103 are radio buttons, 2104 is the arrow and 2105 and 2106 are toggles. They are
  // 17 units wide at a step of 18, leaving a gap of one.
  for (int i = 0; i < 6; ++i)
    t.Item(CC_BITMAPBUTTON, tools[i], i < 3 ? BBS_RADIO : (i == 3 ? BBS_ARROW : BBS_TOGGLE), 6 + 18 * i, 14, 17, 16,
           2101 + i);
  t.Item(CC_BITMAPBUTTON, "ZTFACE", BBS_PUSH | WS_TABSTOP, 6, 32, 35, 14, 2113);
  t.Item(CC_BITMAPBUTTON, "text:OK", BBS_PUSH | BBS_FRAME | WS_TABSTOP, 44, 32, 32, 14, 1);
  t.Item(CC_BITMAPBUTTON, "text:Cancel", BBS_PUSH | WS_TABSTOP, 79, 32, 32, 14, 2);
  // A label comes directly before its field because its mnemonic moves the focus to the next
  // control in order that can take it.
  t.Item("STATIC", "&Horz (x)", SS_LEFT, 6, 52, 34, 8, -1);
  t.Item(CC_SPINBUTTON, "", WS_TABSTOP, 42, 50, 44, 12, 1951);
  t.Item("STATIC", "&Inches", SS_LEFT, 6, 66, 34, 8, -1);
  t.Item(CC_SPINBUTTON, "", WS_TABSTOP, 42, 64, 44, 12, 1952);
  t.Item("STATIC", "R", SS_LEFT, 6, 82, 8, 8, -1);
  t.Item(CC_SLIDERBAR, "", WS_TABSTOP, 14, 80, 72, 11, 28421);
  t.Item("STATIC", "G", SS_LEFT, 6, 94, 8, 8, -1);
  t.Item(CC_SLIDERBAR, "", WS_TABSTOP, 14, 92, 72, 11, 28422);
  t.Item("STATIC", "&Angle", SS_LEFT, 6, 106, 30, 8, -1);
  t.Item(CC_SLIDERBAR, "", WS_TABSTOP, 6, 115, 80, 11, 28004);
  t.Item(CC_SLIDERBAR, "", WS_TABSTOP, 92, 50, 11, 76, 2706);
  t.Item(CC_PICTUREBOX, "", 0, 120, 14, 50, 40, 15320);
  t.Item(CC_PICTUREBOX, "", 0, 176, 14, 50, 40, 15321);
  t.Item(CC_PICTUREBOX, "", 0, 120, 60, 32, 20, 2115);
  t.Item(CC_PICTUREBOX, "ZTPICTURE", 0, 158, 60, 32, 20, 28601);
  t.Item(CC_PICTUREBOX, "", 0, 120, 90, 106, 12, 7102);
  t.Item(CC_SPINBUTTON, "", WS_TABSTOP, 120, 110, 50, 12, 2505);
  t.Item(CC_BITMAPBUTTON, "text:Apply", BBS_PUSH | WS_TABSTOP | WS_DISABLED, 176, 110, 50, 12, 2533);
  t.Item("BUTTON", "&Update angle only", BS_AUTOCHECKBOX | WS_TABSTOP, 6, 134, 80, 10, 7713);
  t.Item(CC_BITMAPBUTTON, "text:Help", BBS_PUSH | WS_TABSTOP, 176, 134, 50, 14, 6820);
  HWND d = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE *>(t.w.data()),
                                      parent, TestDialogProc, 0);
  // A class that is not registered makes the whole creation fail, so null here can mean that a
  // single control name is wrong.
  if (!d) return nullptr;
  RECT rc;
  GetClientRect(d, &rc);
  // Template sizes are dialog units that scale with the font; the caption bar needs the system's
  // pixel height and the real client width.
  MoveWindow(GetDlgItem(d, 2199), 0, 0, rc.right, GetSystemMetrics(SM_CYSMCAPTION), FALSE);
  // Of the group 2101 to 2103, button 2102 ends up checked, which the template test reads back.
  pEnableGroup(d, 2101, 2103, 2102);
  SendDlgItemMessageA(d, 2105, BBM_PRESS, 0, 0);
  SendDlgItemMessageA(d, 2113, BBM_SETTEXT, 0, reinterpret_cast<LPARAM>("255"));
  int32_t range[2] = {1, 16384};
  SendDlgItemMessageA(d, 1951, NCM_WHOLE, 1, reinterpret_cast<LPARAM>(range));
  SetInt(GetDlgItem(d, 1951), NCM_SETVALUE, 640);
  // The limits of field 1951 divided by 300, about 0.0033 to 54.61. Its 640 corresponds to 2.133,
  // hence the 2.13 set below. NCM_DECIMAL takes a pair of doubles where NCM_WHOLE takes 32-bit
  // integers.
  double inches[2] = {1.0 / 300, 16384.0 / 300};
  SendDlgItemMessageA(d, 1952, NCM_DECIMAL, 8, reinterpret_cast<LPARAM>(inches));
  SendDlgItemMessageA(d, 1952, NCM_DECIMALS, 2, 0);
  SetDouble(GetDlgItem(d, 1952), NCM_SETVALUE, 2.13);
  SetInt(GetDlgItem(d, 2505), NCM_SETVALUE, 32);
  SendDlgItemMessageA(d, 2505, NCM_DISABLE, 0, 0);
  int32_t bytes[2] = {0, 255};
  for (int id : {28421, 28422, 2706}) SendDlgItemMessageA(d, id, NCM_WHOLE, 4, reinterpret_cast<LPARAM>(bytes));
  SendDlgItemMessageA(d, 28421, SBM_SETCOLOR, RGB(255, 0, 0), 0);
  SendDlgItemMessageA(d, 28422, SBM_SETCOLOR, RGB(0, 255, 0), 0);
  SetInt(GetDlgItem(d, 28421), NCM_SETVALUE, 200);
  SetInt(GetDlgItem(d, 28422), NCM_SETVALUE, 90);
  SetInt(GetDlgItem(d, 2706), NCM_SETVALUE, 160);
  int32_t angle[2] = {0, 359};
  SendDlgItemMessageA(d, 28004, NCM_WHOLE, 4, reinterpret_cast<LPARAM>(angle));
  SetInt(GetDlgItem(d, 28004), NCM_SETVALUE, 45);
  auto picture = [&](int id, const std::vector<uint32_t> &px, int w, int h, uint32_t flags) {
    PictureBoxImage img = Image(px, w, h, flags);
    SendDlgItemMessageA(d, id, PBM_SETPICTURE, 0, reinterpret_cast<LPARAM>(&img));
  };
  picture(15320, Gradient(56, 44), 56, 44, 0xC1);
  // The same picture with 0x200 added to the flags, which the box draws faded.
  picture(15321, Gradient(56, 44), 56, 44, 0x2C1);
  RECT well;
  GetClientRect(GetDlgItem(d, 2115), &well);
  std::vector<uint32_t> red(static_cast<size_t>(well.right) * well.bottom, 0xC02020);
  picture(2115, red, well.right, well.bottom, PBF_PIXELS | PBF_SCALE);
  RECT strip;
  GetClientRect(GetDlgItem(d, 7102), &strip);
  // One patch more than fits whole, so the strip is longer than its box: 200 by 20 gives 11
  // patches, 220 pixels.
  int n = strip.right / strip.bottom + 1, H = strip.bottom;
  std::vector<uint32_t> patches(static_cast<size_t>(n) * H * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < n * H; ++x) {
      int i = x / H;
      // Just the left column and the top and bottom rows are dark; the next patch's left column
      // closes the right side. Colours wrap at 256, so patch 5 has red 265 & 255 = 9.
      bool edge = x % H == 0 || y == 0 || y == H - 1;
      patches[static_cast<size_t>(y) * n * H + x] =
          edge ? 0x404040u
               : (uint32_t((i * 53) & 255) << 16 | uint32_t((i * 97) & 255) << 8 | uint32_t((i * 31) & 255));
    }
  picture(7102, patches, n * H, H, 67);
  return d;
}

// The dialog as the screen shows it, for a person to look at (not compared).
void SaveScreenshot(HWND d, const char *path) {
  RECT r;
  GetWindowRect(d, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  // The positive height stores rows bottom first, the order a BMP file uses, so the bits can be
  // written out unchanged.
  bi.bmiHeader = {sizeof bi.bmiHeader, w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  // Copies from the screen, so the dialog must already be shown and painted, and a window lying
  // over it would be copied too.
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  // A file that cannot be opened is skipped without failing the test, and the GDI objects below
  // are still released.
  if (FILE *f = fopen(path, "wb")) {
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(w) * h * 4;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    fwrite(bits, 4, static_cast<size_t>(w) * h, f);
    fclose(f);
  }
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST_F(Zaraz, DialogTemplatesNameEveryClass) {
  HWND d = MakeTestDialog();
  ASSERT_NE(d, nullptr);
  struct {
    int id;
    const char *cls;
  } items[] = {{2199, CC_CAPTIONBAR},
               {2101, CC_BITMAPBUTTON},
               {1951, CC_SPINBUTTON},
               {28421, CC_SLIDERBAR},
               {15320, CC_PICTUREBOX}};
  for (auto &i : items) {
    char cls[64] = "";
    HWND c = GetDlgItem(d, i.id);
    ASSERT_NE(c, nullptr) << i.cls;
    GetClassNameA(c, cls, sizeof cls);
    EXPECT_STREQ(cls, i.cls);
  }
  // Faces and pictures come from the dialog's module.
  EXPECT_EQ(Snap(GetDlgItem(d, 28601)).count(0x0000FF), 30);  // the ZTPICTURE window text: 5x6 blue
  EXPECT_EQ(SendDlgItemMessageA(d, 2102, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(GetInt(GetDlgItem(d, 1951)), 640);
  EXPECT_EQ(TextOf(GetDlgItem(d, 1952)), "2.13");

  // The focus moves into the spin's field; a click in the strip is cracked to its x.
  SetFocus(GetDlgItem(d, 1951));
  EXPECT_EQ(GetParent(GetFocus()), GetDlgItem(d, 1951));
  // Building the dialog and moving the focus can send notes of their own; clearing them makes the
  // click's press the first entry.
  gNotes.clear();
  Click(GetDlgItem(d, 7102), 37, 5);
  ASSERT_FALSE(gNotes.empty());
  EXPECT_EQ(gNotes[0].code, PBN_PRESS);
  EXPECT_EQ(LOWORD(gNotes[0].cracked), 37);

  ShowWindow(d, SW_SHOW);
  UpdateWindow(d);
  Pump();
  SaveScreenshot(d, "zaraz_test_dialog.bmp");
  DestroyWindow(d);
}

// ======================================================= GDI object count

void Exercise(HWND d) {
  for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) Snap(c);
  Click(GetDlgItem(d, 2104), 8, 8);
  Click(GetDlgItem(d, 2104), 8, 8);
  Click(GetDlgItem(d, 7102), 10, 5);
  Click(GetDlgItem(d, 28421), 30, 5);
  Click(GetDlgItem(d, 1951), 80, 3);
  SetWindowTextA(GetDlgItem(d, 1951), "123");
  SendDlgItemMessageA(d, 2101, BBM_SETBITMAP, 0, reinterpret_cast<LPARAM>("ZTFACETWO"));
  // A name that does not exist takes the failing path too, so objects left behind by a refused
  // change would show in the count.
  SendDlgItemMessageA(d, 2101, BBM_SETBITMAP, 0, reinterpret_cast<LPARAM>("NO_SUCH_BITMAP"));
  SendDlgItemMessageA(d, 2199, TCM_SETMENU, 0, reinterpret_cast<LPARAM>("ZTGIVENMENU"));
  SendDlgItemMessageA(d, 2199, TCM_ROLLUP, 0, 0);
  SendDlgItemMessageA(d, 2199, TCM_ROLLDOWN, 0, 0);
  PictureBoxImage img{};
  img.resourceName = "ZTPICTURE";
  // Replaces the pixel picture given at set-up, so whatever the box held for it has to be released
  // for the count to balance.
  SendDlgItemMessageA(d, 15320, PBM_SETPICTURE, 0, reinterpret_cast<LPARAM>(&img));
  pUpdateColours();
  ShowWindow(d, SW_SHOW);
  UpdateWindow(d);
  RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) Snap(c);
}

TEST_F(Zaraz, NoGdiObjectOutlivesItsControls) {
  // The dialog is a child of the host here: top-level windows are slow to go under wine.
  auto cycle = [this] {
    // The assertion after this leaves just the lambda, not the test, so a dialog that fails to
    // build is reported while the later cycles still run.
    HWND d = MakeTestDialog(host);
    ASSERT_NE(d, nullptr);
    Exercise(d);
    DestroyWindow(d);
    Pump();
  };
  cycle();  // first use: system caches fill
  size_t live = gdicount::Live();
  DWORD gui = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  // Eight rounds multiply a leak: one object lost per dialog shows as a difference of eight.
  for (int i = 0; i < 8; ++i) cycle();
  EXPECT_EQ(gdicount::Live(), live) << "objects the library made and never freed";
  // The process-wide count also covers what the library's hooked imports do not see, such as the
  // harness's own bitmaps. Zero means the system gave no figure, and the check is skipped.
  if (gui) {
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gui);
  }
}

}  // namespace
}  // namespace zaraz_test
