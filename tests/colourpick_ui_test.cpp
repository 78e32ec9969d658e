// Picking colours as a user does: the eyedropper clicked on a picture made by
// netpbm sets the primary colour (Ctrl the canvas, Alt the secondary), which
// Apply Full then paints and the system chooser shows; the chooser's Cancel
// changes nothing; on a CMYK TIFF made by ImageMagick the painted rows show
// the conversion's colour in place. The densitometer's readout under the
// pointer for each sampling method, against plain code here.
#include "core/settings/settings.h"
#include "geometry/calibration/colortables.h"
#include "tests/support/hostcmd.h"
#include "tests/support/colourwell.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <algorithm>

namespace {

using colourwell::ChooserShows;

using program::Running;

// A picture as red, green, blue bytes, top row first.
struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  const uint8_t *At(int x, int y) const { return &px[((size_t)y * w + x) * 3]; }
};

bool WriteTiff(const std::string &dir, const Rgb &p, const std::string &name) {
  const std::string ppm = ui::JoinPath(dir, name + ".ppm");
  {
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n" << p.w << " " << p.h << "\n255\n";
    f.write((const char *)p.px.data(), (std::streamsize)p.px.size());
  }
  return hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ppm) + "'", ui::JoinPath(dir, name));
}

Running Start(const std::string &dir, const char *file, const std::string &ini) {
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << "FileOpenMode, 1\nUndoEnabled, 1\n" << ini;
  Running r = program::StartIn(dir, file);
  r.child = program::WaitImageChild(r, std::string(file) + " (1:1)");
  r.pane = program::PaneOf(r.child);
  return r;
}

// Edit > Apply Full, its question answered OK.
bool ApplyFull(const Running &r) {
  HWND box = program::PickUntilDialog(r, CMD_EditApplyFull);
  if (!box) return false;
  ui::WaitUntil([&] { return !ui::ReadMessageBox(box).text.empty(); });
  return ui::PressButton(box, IDOK) && ui::WaitGone(box);
}

// Every pane pixel of the w x h picture shows colour.
bool ShowsEverywhere(HWND pane, int w, int h, COLORREF colour, std::string *bad) {
  return ui::WaitUntil([&] {
    const ui::Picture p = ui::Capture(pane, true);
    if (p.width < w || p.height < h) return false;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (p.At(x, y) != colour) {
          char text[96];
          snprintf(text, sizeof text, "(%d,%d) shows %06lx, not %06lx", x, y, (unsigned long)p.At(x, y),
                   (unsigned long)colour);
          *bad = text;
          return false;
        }
    return true;
  });
}

// A click with modifier keys held down meanwhile (the program asks the
// keyboard at the click), as a hand does it: the keys go down, a moment
// later the click, a moment later the keys come up.
bool ClickHolding(HWND w, int x, int y, unsigned mods) {
  const unsigned held = mods & (ui::kCtrl | ui::kAlt);
  if (held) ui::SendModifiers(held, true);
  if (mods) ui::Pause(300);
  // The point must show w, as a hand waits to see it.
  const bool ok = ui::WaitReachable(w, x, y) && ui::Click(w, x, y);
  if (mods) ui::Pause(300);
  if (held) ui::SendModifiers(held, false);
  return ok;
}

Rgb Stripes(int w, int h) {
  Rgb p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *d = &p.px[((size_t)y * w + x) * 3];
      d[0] = (uint8_t)(20 + x * 9), d[1] = (uint8_t)(200 - y * 7), d[2] = (uint8_t)(x * 5 + y * 3);
    }
  return p;
}

COLORREF FileColour(const Rgb &p, int x, int y) {
  const uint8_t *s = p.At(x, y);
  return RGB(s[0], s[1], s[2]);
}

}  // namespace

TEST(ColourPickUi, TheEyedropperPicksUnderTheClickIntoTheWellItsKeysChoose) {
  const std::string dir = ui::MakeZadiriFolder("colourpick_eyedropper");
  const Rgb p = Stripes(24, 16);
  ASSERT_TRUE(WriteTiff(dir, p, "pic.tif"));
  Running r = Start(dir, "pic.tif", "ColorPickerType, 1\n");
  ASSERT_TRUE(r.pane);
  // Clicks count once the picture is there, as a user sees it.
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(r.pane, p.w - 1, p.h - 1) == FileColour(p, p.w - 1, p.h - 1); }));
  ASSERT_TRUE(ui::Foreground(r.frame));
  // A plain click: the primary colour; Ctrl (with Alt too): the canvas; Alt: the secondary.
  // The load may hold the picture a moment after it shows, which refuses
  // the tool (its command is not taken while a task holds the picture) and
  // the click alike: a user chooses the tool and clicks again. Each look at
  // the well costs a chooser: give it the start-up wait.
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        return ui::PostCommand(r.frame, CMD_ToolsEyedropper) && ClickHolding(r.pane, 5, 3, 0) &&
               ChooserShows(r, CMD_ColorPrimary, "colourpick_chooser.bmp") == FileColour(p, 5, 3);
      },
      ui::kStartWait));
  // Wine now and then misses keys held for a click (it takes the modifiers
  // of pointer input from the X server, which never saw these): such a click
  // lands in the primary colour, which Enter picks anew below, and is given
  // again.
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        return ClickHolding(r.pane, 17, 11, ui::kCtrl | ui::kAlt) &&
               ChooserShows(r, CMD_ColorCanvas) == FileColour(p, 17, 11);
      },
      ui::kStartWait));
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        return ClickHolding(r.pane, 9, 14, ui::kAlt) && ChooserShows(r, CMD_ColorSecondary) == FileColour(p, 9, 14);
      },
      ui::kStartWait));
  // A pick sets the colour: no chooser comes up for it.
  ASSERT_TRUE(ClickHolding(r.pane, 9, 14, ui::kAlt));
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait));
  // The choosers were cancelled: the wells hold what was picked.
  EXPECT_EQ(ChooserShows(r, CMD_ColorCanvas), FileColour(p, 17, 11));
  EXPECT_EQ(ChooserShows(r, CMD_ColorSecondary), FileColour(p, 9, 14));
  // Enter picks under the pointer as a click does.
  const POINT under = ui::ToScreen(r.pane, 20, 6);
  ASSERT_TRUE(SetCursorPos(under.x, under.y));
  ASSERT_TRUE(ui::PostChars(r.pane, "\r"));
  EXPECT_EQ(ChooserShows(r, CMD_ColorPrimary), FileColour(p, 20, 6));
  ASSERT_TRUE(ApplyFull(r));
  std::string bad;
  EXPECT_TRUE(ShowsEverywhere(r.pane, p.w, p.h, FileColour(p, 20, 6), &bad)) << bad;
  program::ExitDiscarding(r);
}

TEST(ColourPickUi, TheEyedropperOnACmykPictureAndTheRowsPaintedInPlace) {
  const int w = 20, h = 12;
  const std::string dir = ui::MakeZadiriFolder("colourpick_cmyk");
  std::vector<uint8_t> inks((size_t)w * h * 4);
  std::mt19937 rng(5);
  for (uint8_t &v : inks) v = (uint8_t)rng();
  const std::string raw = ui::JoinPath(dir, "inks.cmyk");
  std::ofstream(raw, std::ios::binary).write((const char *)inks.data(), (std::streamsize)inks.size());
  ASSERT_TRUE(hostcmd::Run("convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                               " -depth 8 'cmyk:" + hostcmd::HostPath(raw) + "' -compress none tif:-",
                           ui::JoinPath(dir, "inks.tif")));
  Running r = Start(dir, "inks.tif", "ColorPickerType, 1\n");
  ASSERT_TRUE(r.pane);
  auto tables = std::make_unique<CMYKTables>();
  DefaultCMYKTables(tables.get());
  const uint8_t *ink = &inks[((size_t)4 * w + 7) * 4];  // cyan, magenta, yellow, black under (7, 4)
  uint8_t px[5] = {ink[2], ink[1], ink[0], ink[3], 0};
  ConvertCMYKRow(*tables, px, 1, 5, 1, 0);
  const COLORREF shown = RGB(px[2], px[1], px[0]);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(r.pane, 7, 4) == shown; }));
  ASSERT_TRUE(ui::Foreground(r.frame));
  // The swatch's colour from the inks: 255 - max(ink, black) each. The tool
  // is chosen with each click, as above: the load may refuse it.
  const COLORREF inkColour =
      RGB(255 - std::max(ink[0], ink[3]), 255 - std::max(ink[1], ink[3]), 255 - std::max(ink[2], ink[3]));
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        return ui::PostCommand(r.frame, CMD_ToolsEyedropper) && ClickHolding(r.pane, 7, 4, 0) &&
               ChooserShows(r, CMD_ColorPrimary) == inkColour;
      },
      ui::kStartWait));
  // Every row painted with the picked inks shows their conversion, where it was.
  ASSERT_TRUE(ApplyFull(r));
  std::string bad;
  EXPECT_TRUE(ShowsEverywhere(r.pane, w, h, shown, &bad)) << bad;
  program::ExitDiscarding(r);
}

namespace {

// The readout's fields: the top group 2911-2915, the bottom 2916-2920, X and Y.
std::vector<std::string> Readout(HWND dlg) {
  std::vector<std::string> v;
  for (int id : {2911, 2912, 2913, 2914, 2915, 2916, 2917, 2918, 2919, 2920, 2923, 2924})
    v.push_back(ui::Text(GetDlgItem(dlg, id)));
  return v;
}

std::string Num(int v) { return std::to_string(v); }
int Percent(int v) { return (v * 100 + 127) / 255; }

// The fields a user should read for a sampled red, green, blue; the alpha
// byte of a picture read without alpha is 0.
std::vector<std::string> Expected(const uint8_t *rgb, int x, int y) {
  const int c = 255 - rgb[0], m = 255 - rgb[1], ye = 255 - rgb[2], k = std::min({c, m, ye});
  return {Num(rgb[0]),     Num(rgb[1]),      Num(rgb[2]),     "0", "",     Num(Percent(c)),
          Num(Percent(m)), Num(Percent(ye)), Num(Percent(k)), "0", Num(x), Num(y)};
}

// Plain references over the clipped square of radius around file pixel
// (x, y), file rows top first.
std::vector<uint8_t> Reference(const Rgb &p, int x, int y, int radius, int method) {
  std::vector<std::vector<uint8_t>> px;
  for (int j = std::max(0, y - radius); j <= std::min(p.h - 1, y + radius); j++)
    for (int i = std::max(0, x - radius); i <= std::min(p.w - 1, x + radius); i++)
      px.emplace_back(p.At(i, j), p.At(i, j) + 3);
  std::vector<uint8_t> out(3);
  const size_t n = px.size();
  if (method == 2947) {
    // Ordered as the image holds them: blue, green, red.
    std::map<std::vector<uint8_t>, int> seen;
    for (auto &v : px) seen[{v[2], v[1], v[0]}]++;
    int best = 0;
    for (auto &e : seen)
      if (e.second > best) best = e.second, out = {e.first[2], e.first[1], e.first[0]};
    return out;
  }
  for (int c = 0; c < 3; c++) {
    std::vector<int> v;
    for (auto &q : px) v.push_back(q[(size_t)c]);
    std::sort(v.begin(), v.end());
    long sum = 0;
    for (int a : v) sum += a;
    out[(size_t)c] = (uint8_t)(method == 2946 ? v[n / 2] : (sum + (long)n / 2) / (long)n);
  }
  return out;
}

}  // namespace

TEST(ColourPickUi, TheDensitometerReadsUnderThePointerByEachMethod) {
  const std::string dir = ui::MakeZadiriFolder("colourpick_densitometer");
  // Few levels, so that the median and the most frequent have ties to break.
  Rgb p;
  p.w = 9, p.h = 7;
  p.px.resize((size_t)p.w * p.h * 3);
  std::mt19937 rng(3);
  for (uint8_t &v : p.px) v = (uint8_t)(rng() % 3 * 100 + 10);
  ASSERT_TRUE(WriteTiff(dir, p, "pic.tif"));
  struct Case {
    int radius, method, x, y;  // the pointer at file pixel (x, y)
  } cases[] = {
      {0, 2946, 4, 3},  // radius 0 reads one pixel whatever the method
      {2, 2945, 0, 6},  // the bottom-left corner: nine pixels averaged
      {2, 2945, 4, 3}, {2, 2946, 4, 3}, {1, 2946, 1, 1}, {2, 2947, 4, 3}, {1, 2947, 7, 5},
  };
  bool shot = false;
  for (const Case &c : cases) {
    Running r = Start(dir, "pic.tif",
                      "DensitometerVisible, 1\nDensitometerDisplayTop, 2932\nDensitometerDisplayBottom, 2938\n"
                      "DensitometerRadius, " +
                          Num(c.radius) + "\nDensitometerMethod, " + Num(c.method) + "\n");
    ASSERT_TRUE(r.pane);
    HWND dlg = ui::WaitTop({.title = "Densitometer", .pid = r.app.pid, .visible = true});
    ASSERT_TRUE(dlg);
    const std::vector<uint8_t> want = Reference(p, c.x, c.y, c.radius, c.method);
    const std::vector<std::string> expected = Expected(want.data(), c.x, p.h - 1 - c.y);
    std::vector<std::string> seen;
    EXPECT_TRUE(ui::WaitUntil([&] {
      PostMessageA(r.pane, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
      ui::Pause(50);
      return (seen = Readout(dlg)) == expected;
    })) << "radius "
        << c.radius << " method " << c.method << " at " << c.x << "," << c.y << ": shows "
        << ::testing::PrintToString(seen) << " not " << ::testing::PrintToString(expected);
    if (!shot) {
      shot = true;
      // Without a window manager wine leaves the frame, raised when it
      // became active, over its owned windows on the screen: bring the
      // readout up for its picture.
      SetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      ui::SettledCapture(dlg);  // painted before the picture is taken
      ui::Screenshot(dlg, "colourpick_densitometer.bmp");
      HWND options = program::PickUntilDialog(r, CMD_DensitometerOptions, "Densitometer Options");
      ASSERT_TRUE(options);
      // Radius 0 here: the methods are not offered.
      EXPECT_FALSE(ui::IsEnabled(GetDlgItem(options, 2946)));
      ui::Screenshot(options, "colourpick_densitometer_options.bmp");
      // Cancel keeps the readout as it was.
      ui::PressButton(options, IDCANCEL);
      ui::WaitGone(options);
    }
    program::ExitDiscarding(r);
  }
}

// ---- A colour well painted from a swatch, read back from the control library's picture box.

#include "panels/panels.h"
#include "platform/zaraz/zaraz.h"
#include "core/app/app.h"
#include "tests/support/boxcatcher.h"

namespace {

// The box's client pixels as 0xRRGGBB, visual rows top first.
std::vector<uint32_t> Snap(HWND box, int w, int h) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w, bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1, bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, dib);
  SendMessageA(box, WM_PRINTCLIENT, (WPARAM)mem, PRF_CLIENT);
  GdiFlush();
  std::vector<uint32_t> px((uint32_t *)bits, (uint32_t *)bits + (size_t)w * h);
  for (uint32_t &p : px) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return px;
}

// The control library, whose classes the wells and the palette editor are.
bool LoadControlLibrary() { return LoadLibraryA(ui::JoinPath(ui::BinDir(), "ZARAZ.DLL").c_str()) != nullptr; }

}  // namespace

TEST(ColourPickUi, AColourWellShowsItsSwatchByModelAndFlags) {
  ASSERT_TRUE(LoadControlLibrary());
  HWND host = CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
  const int w = 14, h = 9;
  HWND box = CreateWindowA("Picture Box Class", "", WS_CHILD | WS_VISIBLE, 4, 4, w, h, host, nullptr, nullptr, nullptr);
  ASSERT_TRUE(box);
  ColorSwatch s = {};
  s.blue = 30, s.green = 20, s.red = 10, s.alpha = 77;
  s.yellow = 50, s.magenta = 60, s.cyan = 70, s.black = 90;  // not the RGB's inks: which form shows is seen
  auto block = std::make_unique<OptionBlock>();
  TC().options = block.get();
  struct Case {
    int model, flags;
    uint32_t fill;
    bool framed;
  } cases[] = {
      {COLORMODEL_RGB, 0, 0x0A141E, false},  {COLORMODEL_RGB, 1, 0x0A141E, true},
      {COLORMODEL_RGB, 2, 0x4D4D4D, false},                                          // the alpha byte as a grey
      {COLORMODEL_CMYK, 0, 0xA5A5A5, false},                                         // 255 - max(ink, black 90) each
      {COLORMODEL_CMYK, 1, 0xA5A5A5, true},  {COLORMODEL_CMYK, 4, 0x0A141E, false},  // RGB forced
      {COLORMODEL_CMYK, 2, 0x4D4D4D, false},                                         // grey whatever the model
  };
  for (const Case &c : cases) {
    block->words[OB_COLORMODEL] = c.model;
    FillColorSwatchWindow(box, &s, c.flags);
    const std::vector<uint32_t> px = Snap(box, w, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint32_t want = c.fill;
        if (c.framed) {
          // The outer line light, the inner dark: white and black on screen in either model.
          const bool outer = x == 0 || y == 0 || x == w - 1 || y == h - 1;
          const bool inner = !outer && (x == 1 || y == 1 || x == w - 2 || y == h - 2);
          if (outer)
            want = 0xFFFFFF;
          else if (inner)
            want = 0;
        }
        ASSERT_EQ(px[(size_t)y * w + x], want)
            << "model " << c.model << " flags " << c.flags << " at " << x << "," << y;
      }
  }
  TC().options = nullptr;
  DestroyWindow(host);
}

// Without an image the hue, lightness and saturation follow the options'
// colour model: of the ink bytes under CMYK (here pure red, hue 0), of the
// RGB bytes under RGB (here pure blue, hue 170).
TEST(ColourPickUi, WithoutAnImageTheHlsFollowsTheOptionsColourModel) {
  auto block = std::make_unique<OptionBlock>();
  TC().options = block.get();
  ColorSwatch s = {};
  s.blue = 255, s.alpha = 255;                   // RGB: pure blue
  s.yellow = 255, s.magenta = 255, s.black = 0;  // CMYK: pure red
  for (int model : {COLORMODEL_CMYK, COLORMODEL_RGB}) {
    block->words[OB_COLORMODEL] = model;
    ColorSwatch got = s;
    UpdateSwatchHLS(&got, nullptr);
    EXPECT_EQ(got.hue, model == COLORMODEL_CMYK ? 0 : 170) << model;
    EXPECT_EQ(got.saturation, 255) << model;
    EXPECT_EQ(memcmp(&got, &s, 4), 0) << "the RGB bytes stay";
    EXPECT_EQ(memcmp(&got.yellow, &s.yellow, 5), 0) << "the CMYK bytes stay";
  }
  TC().options = nullptr;
}

// PickColor's picker: 0 the palette editor ("Color Palette"), 1 the system
// chooser, -1 the one the setting names; the answer given here is Cancel,
// which leaves the swatch as it was.
TEST(ColourPickUi, PickColorOpensThePickerItIsAskedFor) {
  if (!g_instance) g_instance = GetModuleHandleA(nullptr);
  // The palette editor's controls are the control library's.
  ASSERT_TRUE(LoadControlLibrary());
  const int keep = g_ColorPickerType;
  const struct {
    int picker, setting;
    bool chooser;
  } cases[] = {{-1, 0, false}, {-1, 1, true}, {0, 1, false}, {1, 0, true}};
  for (const auto &c : cases) {
    g_ColorPickerType = c.setting;
    ColorSwatch s = {};
    s.red = 10, s.green = 20, s.blue = 30;
    const ColorSwatch before = s;
    BoxCatcher boxes(IDCANCEL);
    EXPECT_EQ(PickColor(nullptr, &s, c.picker), 2);
    // One box, the picker asked for (the palette editor's own run is
    // paletteeditor_ui_test's).
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.picker << " " << c.setting;
    EXPECT_EQ(boxes.boxes()[0].caption, c.chooser ? "Color" : "Color Palette") << c.picker << " " << c.setting;
    EXPECT_EQ(memcmp(&s, &before, sizeof s), 0);
  }
  g_ColorPickerType = keep;
}

TEST(ColourPickUi, DensitometerOptionsOkTakesTheMethodAtOnce) {
  const std::string dir = ui::MakeZadiriFolder("colourpick_densitometer_ok");
  Rgb p;
  p.w = 5, p.h = 5;
  p.px.assign((size_t)p.w * p.h * 3, 40);
  // Around (2, 2) two pixels of one colour, the centre and the rest apart:
  // the most frequent of the nine is neither the centre nor the average.
  const uint8_t twice[3] = {200, 10, 90};
  for (int x : {1, 3}) memcpy(&p.px[((size_t)1 * p.w + x) * 3], twice, 3);
  for (int i = 0; i < 9; i++) {
    const int x = 1 + i % 3, y = 1 + i / 3;
    if (y == 1 && (x == 1 || x == 3)) continue;
    uint8_t *d = &p.px[((size_t)y * p.w + x) * 3];
    d[0] = (uint8_t)(20 * i), d[1] = (uint8_t)(250 - 20 * i), d[2] = (uint8_t)(7 * i);
  }
  ASSERT_TRUE(WriteTiff(dir, p, "pic.tif"));
  Running r = Start(dir, "pic.tif",
                    "DensitometerVisible, 1\nDensitometerDisplayTop, 2932\nDensitometerDisplayBottom, 2938\n"
                    "DensitometerRadius, 1\nDensitometerMethod, 2945\n");
  ASSERT_TRUE(r.pane);
  HWND dlg = ui::WaitTop({.title = "Densitometer", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(dlg);
  auto shows = [&](int method) {
    const std::vector<uint8_t> want = Reference(p, 2, 2, 1, method);
    const std::vector<std::string> expected = Expected(want.data(), 2, 2);
    return ui::WaitUntil([&] {
      PostMessageA(r.pane, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
      ui::Pause(50);
      return Readout(dlg) == expected;
    });
  };
  EXPECT_TRUE(shows(2945));
  HWND options = program::PickUntilDialog(r, CMD_DensitometerOptions, "Densitometer Options");
  ASSERT_TRUE(options);
  EXPECT_TRUE(ui::IsEnabled(GetDlgItem(options, 2947)));
  ASSERT_TRUE(ui::PressButton(options, 2947));
  ASSERT_TRUE(ui::PressButton(options, IDOK));
  ASSERT_TRUE(ui::WaitGone(options));
  EXPECT_TRUE(shows(2947)) << ::testing::PrintToString(Readout(dlg));
  program::ExitDiscarding(r);
}
