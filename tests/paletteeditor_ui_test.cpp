// The palette editor as a user meets it at the settings a first start
// writes (the palette editor is the colour chooser): Ctrl+U opens "Color
// Palette" for the primary colour without the ramp part; a click on patch 26
// (pure blue in the built-in palette) and OK make the primary blue, which
// APPLY:COLOR and EDIT:APPLY-FULL paint over a netpbm Targa, read back by
// netpbm. Save writes a .PAL that a reader of the file layout in Python
// checks against the built-in palette's formulas; Load takes an ImageMagick
// colour-mapped Targa into the patches and, on OK, the colour bar.
// Posterize's Palette button marks a range that reaches ZADIRI.INI; in the
// Ramps Palette a patch dragged onto a stop colours the applied ramp, and a
// circle's centre well shows the range's last entry. The eyedropper, the
// current colour dropped on a patch and a slider clicked, by mouse.
#include "panels/panels.h"
#include "panels/colour/swatch.h"
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/palettegrid.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::WriteAll;
using palettegrid::ClickPatch;
using palettegrid::PatchShows;
using program::Running;

// A picture of w x h as netpbm writes it, as "in.tga" of dir.
bool WriteTarga(const std::string &dir, int w, int h) {
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h * 3; i++) ppm += (char)(i * 53 % 241);
  return WriteAll(ui::JoinPath(dir, "in.ppm"), ppm) &&
         hostcmd::Run("pamtotga -norle -rgb '" + hostcmd::HostPath(ui::JoinPath(dir, "in.ppm")) + "'",
                      ui::JoinPath(dir, "in.tga"));
}

// Red, green, blue bytes of a Targa file as netpbm reads it.
std::vector<uint8_t> TargaPixels(const std::string &dir, const std::string &name, int *w, int *h) {
  const std::string out = ui::JoinPath(dir, name + ".ppm");
  if (!hostcmd::Run("tgatoppm '" + hostcmd::HostPath(ui::JoinPath(dir, name)) + "'", out)) return {};
  const std::string p = ReadAll(out);
  int maxval = 0, used = 0;
  if (sscanf(p.c_str(), "P6 %d %d %d%n", w, h, &maxval, &used) != 3 || maxval != 255) return {};
  return std::vector<uint8_t>(p.begin() + used + 1, p.end());
}

// Opens the editor by the primary colour's shortcut, as a user does.
HWND OpenPrimaryEditor(const Running &r) {
  HWND dlg = nullptr;
  ui::WaitUntil(
      [&] {
        ui::Foreground(r.frame);
        ui::SendKey('U', ui::kCtrl);
        return (dlg = ui::WaitTop({.title = "Color Palette", .pid = r.app.pid, .visible = true}, ui::kShortWait)) !=
               nullptr;
      },
      ui::kStartWait);
  return dlg;
}

std::string Field(HWND dlg, int id) { return ui::Text(GetDlgItem(dlg, id)); }

// A click on the middle of a control of the dialog.
bool ClickControl(HWND dlg, int id) {
  HWND w = GetDlgItem(dlg, id);
  const RECT c = ui::ClientRect(w);
  return w && ui::Click(w, c.right / 2, c.bottom / 2);
}

// The colour a well of the ramp part shows in its middle.
COLORREF WellShows(HWND dlg, int id) {
  HWND w = GetDlgItem(dlg, id);
  const RECT c = ui::ClientRect(w);
  return ui::SettledCapture(w).At(c.right / 2, c.bottom / 2);
}

}  // namespace

TEST(PaletteEditorUi, PatchTwentySixMakesThePrimaryPureBlue) {
  const std::string dir = program::FirstStartFolder("paleditor_primary");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(WriteTarga(dir, 13, 9));
  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.pane);
  HWND dlg = OpenPrimaryEditor(r);
  ASSERT_TRUE(dlg);
  ui::Settle(dlg);
  ui::Screenshot(dlg, ui::JoinPath(dir, "colorpalette.png"));
  // No ramp part, no Set Range; the window ends just right of the grid.
  HWND grid = GetDlgItem(dlg, IDC_PALETTE_GRID);
  EXPECT_FALSE(ui::IsShown(GetDlgItem(dlg, IDC_RAMPS_PREVIEW)));
  EXPECT_FALSE(ui::IsShown(GetDlgItem(dlg, IDC_RAMPS_4PT)));
  EXPECT_FALSE(ui::IsShown(GetDlgItem(dlg, IDC_RAMPS_SETRANGE)));
  const RECT g = ui::WindowRect(grid), d = ui::WindowRect(dlg);
  EXPECT_LT(d.right - g.right, 20) << "cut off right of the grid";
  EXPECT_LT(ui::WindowRect(GetDlgItem(dlg, IDOK)).right, d.right);
  // The grid holds 16 x 8 patches exactly: 16w + 34 by 8h + 18.
  const RECT c = ui::ClientRect(grid);
  EXPECT_EQ((c.right - 34) % 16, 0) << c.right;
  EXPECT_EQ((c.bottom - 18) % 8, 0) << c.bottom;
  EXPECT_EQ(PatchShows(grid, 26), RGB(0, 0, 255));
  ASSERT_TRUE(ClickPatch(grid, 26));
  EXPECT_TRUE(ui::WaitUntil([&] {
    return Field(dlg, IDC_PALETTE_EDIT1) == "0" && Field(dlg, IDC_PALETTE_EDIT1 + 1) == "0" &&
           Field(dlg, IDC_PALETTE_EDIT1 + 2) == "255";
  })) << Field(dlg, IDC_PALETTE_EDIT1);
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(program::PlayMacro(
      r, "APPLY:COLOR\r\nEDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=\"" + ui::JoinPath(dir, "out.tga") + "\"\r\n"));
  int w = 0, h = 0;
  const std::vector<uint8_t> px = TargaPixels(dir, "out.tga", &w, &h);
  ASSERT_EQ(px.size(), 13u * 9 * 3);
  for (size_t i = 0; i < px.size(); i += 3)
    ASSERT_EQ((std::vector<int>{px[i], px[i + 1], px[i + 2]}), (std::vector<int>{0, 0, 255})) << i / 3;
  program::ExitDiscarding(r);
}

TEST(PaletteEditorUi, SaveWritesThePaletteAndLoadTakesAColourMap) {
  const std::string dir = program::FirstStartFolder("paleditor_files");
  ASSERT_FALSE(dir.empty());
  // A colour-mapped Targa of four colours, as ImageMagick writes one.
  std::string ppm = "P6\n4 1\n255\n";
  const int colours[4][3] = {{10, 200, 30}, {250, 5, 90}, {40, 40, 160}, {0, 128, 255}};
  for (const auto &k : colours) ppm += {(char)k[0], (char)k[1], (char)k[2]};
  ASSERT_TRUE(WriteAll(ui::JoinPath(dir, "four.ppm"), ppm));
  ASSERT_TRUE(hostcmd::Run("convert '" + hostcmd::HostPath(ui::JoinPath(dir, "four.ppm")) + "' -type Palette tga:-",
                           ui::JoinPath(dir, "four.tga")));
  const std::string map = ReadAll(ui::JoinPath(dir, "four.tga"));
  ASSERT_GT(map.size(), 18u);
  ASSERT_EQ(map[1], 1) << "a colour map";
  const int idLength = (uint8_t)map[0], length = (uint8_t)map[5] | (uint8_t)map[6] << 8, bits = (uint8_t)map[7];
  ASSERT_EQ(bits, 24);
  ASSERT_GE(length, 4);

  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenPrimaryEditor(r);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PALETTE_SAVE));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Save Color Palette", ui::JoinPath(dir, "saved.pal")));
  const std::string checked = ui::JoinPath(dir, "saved.txt");
  ASSERT_TRUE(hostcmd::Run("python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\palfile.py")) +
                               "' '" + hostcmd::HostPath(ui::JoinPath(dir, "saved.pal")) + "'",
                           checked));
  EXPECT_EQ(ReadAll(checked), "ok\n");

  ASSERT_TRUE(ui::PressButton(dlg, IDC_PALETTE_LOAD));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Load Color Palette", ui::JoinPath(dir, "four.tga")));
  HWND grid = GetDlgItem(dlg, IDC_PALETTE_GRID);
  std::vector<COLORREF> want;
  for (int i = 0; i < 4; i++) {
    const uint8_t *e = (const uint8_t *)map.data() + 18 + idLength + 3 * i;
    want.push_back(RGB(e[2], e[1], e[0]));
  }
  EXPECT_TRUE(ui::WaitUntil([&] { return PatchShows(grid, 0) == want[0]; }));
  for (int i = 0; i < 4; i++) EXPECT_EQ(PatchShows(grid, i), want[i]) << i;
  ui::Screenshot(dlg, ui::JoinPath(dir, "loaded.png"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  HWND bar = ui::WaitChild(r.frame, {.cls = "PALETTEBARCLASS"});
  ASSERT_TRUE(bar);
  HWND strip = GetDlgItem(bar, IDC_COLORBAR_STRIP);
  for (int i = 0; i < 4; i++)
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::SettledCapture(strip).At(i * 18 + 9, 9) == want[i]; })) << i;
  program::Exit(r);
}

// Copy, Spread, the banks, a channel typed and the CMYK sliders, by mouse and
// keys; Cancel keeps none of it.
TEST(PaletteEditorUi, CopySpreadBanksAndSlidersEditThePatches) {
  const std::string dir = program::FirstStartFolder("paleditor_edit");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  HWND dlg = OpenPrimaryEditor(r);
  ASSERT_TRUE(dlg);
  HWND grid = GetDlgItem(dlg, IDC_PALETTE_GRID);
  ASSERT_EQ(PatchShows(grid, 1), RGB(255, 0, 0));
  // Copy: the current colour (patch 26, blue) into patch 1.
  ASSERT_TRUE(ClickPatch(grid, 26));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PALETTE_COPY));
  ASSERT_TRUE(ClickPatch(grid, 1));
  EXPECT_TRUE(ui::WaitUntil([&] { return PatchShows(grid, 1) == RGB(0, 0, 255); }));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_PALETTE_COPY), (UINT)BST_UNCHECKED) << "Copy ends after one patch";
  // Spread from patch 1 (0,0,255) to patch 16 (0,255,0): 15 steps of 17.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PALETTE_SPREAD));
  ASSERT_TRUE(ClickPatch(grid, 1));
  ASSERT_TRUE(ClickPatch(grid, 16));
  for (int i : {2, 6, 15})
    EXPECT_TRUE(ui::WaitUntil([&] { return PatchShows(grid, i) == RGB(0, 17 * (i - 1), 255 - 17 * (i - 1)); }))
        << i << ": " << std::hex << PatchShows(grid, i);
  EXPECT_EQ(PatchShows(grid, 16), RGB(0, 255, 0));
  // Bank B shows entries 128-255: entry 128 is red 128.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PALETTE_BANKB));
  EXPECT_TRUE(ui::WaitUntil([&] { return PatchShows(grid, 128) == RGB(128, 0, 0); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PALETTE_BANKA));
  EXPECT_TRUE(ui::WaitUntil([&] { return PatchShows(grid, 26) == RGB(0, 0, 255); }));
  // A red value typed for the selected patch 26.
  ASSERT_TRUE(ClickPatch(grid, 26));
  ASSERT_TRUE(ui::TypeInto(GetDlgItem(dlg, IDC_PALETTE_EDIT1), "128"));
  EXPECT_TRUE(ui::WaitUntil([&] { return PatchShows(grid, 26) == RGB(128, 0, 255); }));
  // CMYK: four sliders of 0-100; cyan 127 shows (127*100 + 127) / 255 = 50.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PALETTE_CMYK));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsShown(GetDlgItem(dlg, IDC_PALETTE_EDIT1 + 3)); }));
  EXPECT_EQ(Field(dlg, IDC_PALETTE_EDIT1), "50");
  EXPECT_EQ(Field(dlg, IDC_PALETTE_EDIT1 + 1), "100");
  EXPECT_EQ(Field(dlg, IDC_PALETTE_EDIT1 + 2), "0");
  EXPECT_EQ(Field(dlg, IDC_PALETTE_EDIT1 + 3), "0");
  EXPECT_EQ(ui::Text(GetDlgItem(dlg, IDC_PALETTE_LABEL1 + 3)), "K");
  ui::Screenshot(dlg, ui::JoinPath(dir, "cmyk.png"));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PALETTE_RGB));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  dlg = OpenPrimaryEditor(r);
  ASSERT_TRUE(dlg);
  grid = GetDlgItem(dlg, IDC_PALETTE_GRID);
  EXPECT_EQ(PatchShows(grid, 1), RGB(255, 0, 0)) << "Cancel keeps no edit";
  EXPECT_EQ(PatchShows(grid, 26), RGB(0, 0, 255));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::Exit(r);
}

// The Ramps Palette: a 4 Pt ramp whose first two stops take patches dragged
// onto them (blue top left, red top right); the applied ramp's top corners
// come out of those colours.
TEST(PaletteEditorUi, APatchDroppedOnAStopColoursTheAppliedRamp) {
  const std::string dir = program::FirstStartFolder("paleditor_ramp");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(WriteTarga(dir, 41, 27));
  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.pane);
  HWND dlg = program::PickUntilDialog(r, CMD_RampColors, "Ramps Palette");
  ASSERT_TRUE(dlg);
  HWND grid = GetDlgItem(dlg, IDC_PALETTE_GRID);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RAMPS_4PT));
  auto dropOn = [&](int patch, int stop) {
    const RECT s = ui::WindowRect(GetDlgItem(dlg, stop));
    POINT to = {(s.left + s.right) / 2, (s.top + s.bottom) / 2};
    ScreenToClient(grid, &to);
    return ui::Drag(grid, palettegrid::PatchPoint(grid, patch), to);
  };
  auto stopShows = [&](int stop) {
    HWND w = GetDlgItem(dlg, stop);
    const RECT c = ui::ClientRect(w);
    return ui::SettledCapture(w).At(c.right / 2, c.bottom / 2);
  };
  ASSERT_TRUE(dropOn(26, IDC_RAMPS_STOP1));
  EXPECT_TRUE(ui::WaitUntil([&] { return stopShows(IDC_RAMPS_STOP1) == RGB(0, 0, 255); }));
  ASSERT_TRUE(dropOn(1, IDC_RAMPS_STOP2));
  EXPECT_TRUE(ui::WaitUntil([&] { return stopShows(IDC_RAMPS_STOP2) == RGB(255, 0, 0); }));
  ui::Screenshot(dlg, ui::JoinPath(dir, "rampspalette.png"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(program::PlayMacro(
      r, "APPLY:RAMPS\r\nEDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=\"" + ui::JoinPath(dir, "out.tga") + "\"\r\n"));
  int w = 0, h = 0;
  const std::vector<uint8_t> px = TargaPixels(dir, "out.tga", &w, &h);
  ASSERT_EQ(px.size(), 41u * 27 * 3);
  const uint8_t *topLeft = &px[0], *topRight = &px[(size_t)(w - 1) * 3];
  EXPECT_GE(topLeft[2], 200) << (int)topLeft[0] << "," << (int)topLeft[1] << "," << (int)topLeft[2];
  EXPECT_LE(topLeft[0], 60);
  EXPECT_GE(topRight[0], 200) << (int)topRight[0] << "," << (int)topRight[1] << "," << (int)topRight[2];
  EXPECT_LE(topRight[2], 60);
  program::ExitDiscarding(r);
}

// The eyedropper takes the colour under a click on the picture into the
// current colour (sliders and well); the well dragged onto patch 0 gives it
// that colour; the red slider clicked at its right end is red 255 for the
// selected patch 26 (blue). On OK that colour (red and blue 255) is the
// primary, which the settings file keeps as hex bytes blue, green, red.
TEST(PaletteEditorUi, EyedropperWellDropAndSliderByMouse) {
  const std::string dir = program::FirstStartFolder("paleditor_pick");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(hostcmd::Run("ppmmake rgb:0a/c8/1e 17 11 | pamtotga -norle -rgb", ui::JoinPath(dir, "in.tga")));
  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.pane);
  HWND dlg = OpenPrimaryEditor(r);
  ASSERT_TRUE(dlg);
  HWND grid = GetDlgItem(dlg, IDC_PALETTE_GRID);
  ASSERT_TRUE(ui::IsEnabled(GetDlgItem(dlg, IDC_PALETTE_EYEDROPPER)));
  ASSERT_TRUE(ClickControl(dlg, IDC_PALETTE_EYEDROPPER));
  const RECT pane = ui::ClientRect(r.pane);
  auto shows = [&](int red, int green, int blue) {
    return Field(dlg, IDC_PALETTE_EDIT1) == std::to_string(red) &&
           Field(dlg, IDC_PALETTE_EDIT1 + 1) == std::to_string(green) &&
           Field(dlg, IDC_PALETTE_EDIT1 + 2) == std::to_string(blue);
  };
  // The pick waits for the press: clicked again until it is taken.
  EXPECT_TRUE(ui::WaitUntil([&] {
    ui::Click(r.pane, std::min<int>(5, pane.right - 1), std::min<int>(4, pane.bottom - 1));
    return ui::WaitUntil([&] { return shows(10, 200, 30); }, ui::kShortWait);
  })) << Field(dlg, IDC_PALETTE_EDIT1)
      << "," << Field(dlg, IDC_PALETTE_EDIT1 + 1) << "," << Field(dlg, IDC_PALETTE_EDIT1 + 2);
  EXPECT_TRUE(ui::WaitUntil([&] { return WellShows(dlg, IDC_PALETTE_WELL) == RGB(10, 200, 30); }));
  // A right click ends the pick.
  ASSERT_TRUE(ui::Click(r.pane, 5, 4, ui::kRight));
  // The well's colour dropped on patch 0.
  HWND well = GetDlgItem(dlg, IDC_PALETTE_WELL);
  const RECT wc = ui::ClientRect(well);
  POINT to = palettegrid::PatchPoint(grid, 0);
  ClientToScreen(grid, &to);
  ScreenToClient(well, &to);
  ASSERT_TRUE(ui::Drag(well, {wc.right / 2, wc.bottom / 2}, to));
  EXPECT_TRUE(ui::WaitUntil([&] { return PatchShows(grid, 0) == RGB(10, 200, 30); }))
      << std::hex << PatchShows(grid, 0);
  // The red slider at its right end for patch 26.
  ASSERT_TRUE(ClickPatch(grid, 26));
  EXPECT_TRUE(ui::WaitUntil([&] { return shows(0, 0, 255); }));
  HWND red = GetDlgItem(dlg, IDC_PALETTE_SLIDER1);
  const RECT rc = ui::ClientRect(red);
  ASSERT_TRUE(ui::Click(red, rc.right - 1, rc.bottom / 2));
  EXPECT_TRUE(ui::WaitUntil([&] { return shows(255, 0, 255); })) << Field(dlg, IDC_PALETTE_EDIT1);
  EXPECT_TRUE(ui::WaitUntil([&] { return PatchShows(grid, 26) == RGB(255, 0, 255); }));
  ASSERT_TRUE(ClickControl(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(r);
  EXPECT_EQ(program::IniValue(dir, "PrimaryColor").substr(0, 6), "FF00FF") << program::IniValue(dir, "PrimaryColor");
}

// Posterize's Palette button: Set Range, a click on patch 40 moves the start
// marker there, the end marker (31) dragged onto 60 and let go while the
// dialog is too busy to read it, the hand on its way to OK before the dialog
// takes the release: the marker goes where the button was let go. OK in the
// editor and in Posterize, and the settings file holds the range.
TEST(PaletteEditorUi, PosterizesRangeReachesTheSettingsFile) {
  const std::string dir = program::FirstStartFolder("paleditor_poster");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(program::IniValue(dir, "PaletteIxStart"), "1");
  ASSERT_EQ(program::IniValue(dir, "PaletteIxEnd"), "31");
  ASSERT_TRUE(WriteTarga(dir, 19, 13));
  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.pane);
  HWND poster = program::PickUntilDialog(r, CMD_EfxPosterize, "Posterize Options");
  ASSERT_TRUE(poster);
  ASSERT_TRUE(ClickControl(poster, IDC_POSTER_PALETTE));
  HWND dlg = ui::WaitTop({.title = "Color Palette", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(dlg);
  HWND grid = GetDlgItem(dlg, IDC_PALETTE_GRID);
  ASSERT_TRUE(ClickControl(dlg, IDC_RAMPS_SETRANGE));
  EXPECT_TRUE(ui::WaitUntil([&] { return IsDlgButtonChecked(dlg, IDC_RAMPS_SETRANGE) == BST_CHECKED; }));
  ASSERT_TRUE(ClickPatch(grid, 40));
  std::optional<ui::Busy> busy;
  ASSERT_TRUE(ui::Drag(grid, palettegrid::PatchPoint(grid, 31), palettegrid::PatchPoint(grid, 60), 8,
                       [&] { busy.emplace(dlg); }));
  ASSERT_TRUE(busy && *busy);
  const RECT ok = ui::ClientRect(GetDlgItem(dlg, IDOK));
  ASSERT_TRUE(ui::Hover(GetDlgItem(dlg, IDOK), ok.right / 2, ok.bottom / 2));
  busy.reset();
  ASSERT_TRUE(ClickControl(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(ClickControl(poster, IDOK));
  ASSERT_TRUE(ui::WaitGone(poster));
  program::ExitDiscarding(r);
  EXPECT_EQ(program::IniValue(dir, "PaletteIxStart"), "40");
  EXPECT_EQ(program::IniValue(dir, "PaletteIxEnd"), "60");
}

namespace {

// The Ramps Palette opened on a first start's picture, Circ chosen.
struct Circle {
  std::string dir;
  Running r;
  HWND dlg = nullptr, grid = nullptr;
};
bool OpenCircle(const char *folder, Circle &c) {
  c.dir = program::FirstStartFolder(folder);
  if (c.dir.empty() || !WriteTarga(c.dir, 21, 15)) return false;
  c.r = program::StartOnFile(c.dir, "in.tga");
  if (!c.r.pane) return false;
  c.dlg = program::PickUntilDialog(c.r, CMD_RampColors, "Ramps Palette");
  c.grid = c.dlg ? GetDlgItem(c.dlg, IDC_PALETTE_GRID) : nullptr;
  return c.grid && ClickControl(c.dlg, IDC_RAMPS_CIRC);
}

}  // namespace

// A Ramps Palette circle: its centre well shows the palette entry at the
// range's end (31 at a first start), not the ramp preview beneath it.
TEST(PaletteEditorUi, ACircleCentreShowsTheRangeEnd) {
  Circle c;
  ASSERT_TRUE(OpenCircle("paleditor_circ", c));
  auto &[dir, r, dlg, grid] = c;
  const COLORREF end = PatchShows(grid, 31);
  EXPECT_TRUE(ui::WaitUntil([&] { return WellShows(dlg, IDC_RAMPS_STOP5) == end; }))
      << std::hex << WellShows(dlg, IDC_RAMPS_STOP5) << " not " << end;
  ui::Screenshot(dlg, ui::JoinPath(dir, "circle.png"));
  ASSERT_TRUE(ClickControl(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(r);
}

// After Set Range moved the end marker onto patch 26, the circle's centre
// shows that entry (pure blue).
TEST(PaletteEditorUi, ACircleCentreFollowsTheMovedRangeEnd) {
  Circle c;
  ASSERT_TRUE(OpenCircle("paleditor_circrange", c));
  auto &[dir, r, dlg, grid] = c;
  ASSERT_TRUE(ClickControl(dlg, IDC_RAMPS_SETRANGE));
  EXPECT_TRUE(ui::WaitUntil([&] { return IsDlgButtonChecked(dlg, IDC_RAMPS_SETRANGE) == BST_CHECKED; }));
  ASSERT_TRUE(palettegrid::DragPatch(grid, 31, 26));
  ASSERT_TRUE(ClickControl(dlg, IDC_RAMPS_SETRANGE));
  EXPECT_TRUE(ui::WaitUntil([&] { return WellShows(dlg, IDC_RAMPS_STOP5) == RGB(0, 0, 255); }))
      << std::hex << WellShows(dlg, IDC_RAMPS_STOP5);
  ASSERT_TRUE(ClickControl(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(r);
}

// The palette file glue by path: the form by file type and extension, a
// reload of the thread's file, and failures that leave the palette and an
// existing file as they were.
TEST(PaletteFiles, FormsFailuresAndReload) {
  const std::string dir = ui::MakeZadiriFolder("paleditor_glue", false);
  ASSERT_FALSE(dir.empty());
  ColorSwatch palette[256];
  DefaultPaletteTriplets((uint8_t *)palette);
  ExpandRGBPalette(palette);
  struct Case {
    const char *name;
    int type;
    size_t bytes;
  } cases[] = {{"a.pal", 1, 4114}, {"b.PAL", 2, 1042}, {"c.col", 1, 1042}, {"d.Col", 3, 1042}, {"e", 3, 4114}};
  for (const Case &c : cases) {
    const std::string path = ui::JoinPath(dir, c.name);
    EXPECT_EQ(WritePaletteFile(path.c_str(), palette, c.type), 0) << c.name;
    EXPECT_EQ(ReadAll(path).size(), c.bytes) << c.name;
  }
  // A file that cannot be made: refused.
  EXPECT_EQ(WritePaletteFile(ui::JoinPath(dir, "no such folder\\x.pal").c_str(), palette, 1), -1);
  const std::string kept = ui::JoinPath(dir, "short.pal");
  ASSERT_TRUE(WriteAll(kept, "old bytes"));
  // A file that is no palette, and a missing one: refused, the palette whole.
  ColorSwatch read[256];
  memcpy(read, palette, sizeof read);
  EXPECT_EQ(ReadPaletteFile(kept.c_str(), read), -1) << "shorter than a header";
  std::string noMap(18 + 1024, '\x05');
  noMap[0] = 0, noMap[1] = 0, noMap[5] = 0, noMap[6] = 1, noMap[7] = 32;
  ASSERT_TRUE(WriteAll(ui::JoinPath(dir, "nomap.tga"), noMap));
  EXPECT_EQ(ReadPaletteFile(ui::JoinPath(dir, "nomap.tga").c_str(), read), -2);
  EXPECT_EQ(ReadPaletteFile(ui::JoinPath(dir, "missing.pal").c_str(), read), -1);
  EXPECT_EQ(memcmp(read, palette, sizeof read), 0);
  EXPECT_EQ(ReadPaletteFile(ui::JoinPath(dir, "a.pal").c_str(), read), 0);
  EXPECT_EQ(memcmp(read, palette, sizeof read), 0);
}
