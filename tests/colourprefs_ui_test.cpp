// The colour preferences played from queues, as a user plays them with the
// first macro queue command: PREFERENCES:CALIB loads a calibration file and
// switches calibration on and off, PREFERENCES:CMYK loads CMYK tables; the
// open pictures (made by netpbm and ImageMagick) show each change on screen
// at once, bad files and names are reported and change nothing.
#include "resources/resource.h"
#include "tests/support/calibfiles.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>

namespace {

using Shown = program::Running;
using libfiles::WriteAll;

// The pane of the picture `file` once its window shows.
HWND PaneOf(const Shown &s, const std::string &file) {
  return program::PaneOf(program::WaitImageChild(s, file + " (1:1)"));
}

// Plays `text` as the first macro queue (QUEUES\Macro_1.QUE) on the active
// picture, once the queue played before has ended (its hidden window gone).
bool PlayMacro(const Shown &s, const std::string &dir, const std::string &text) {
  if (!program::WaitQueueEnd(s.frame)) return false;
  const std::string folder = ui::JoinPath(dir, "QUEUES");
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteAll(ui::JoinPath(folder, "Macro_1.QUE"), text);
  return ui::PostCommand(s.frame, CMD_QueueFileFirst);
}

using program::AnswerBox;
using namespace calibfiles;

// A 40 x 24 RGB picture, every channel its own ramp, as a TIFF file made by netpbm.
struct RgbPicture {
  int w = 40, h = 24;
  std::vector<uint8_t> rgb;
  COLORREF At(int x, int y) const {
    const uint8_t *p = &rgb[((size_t)y * w + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

bool MakeRgbPicture(const std::string &dir, RgbPicture *pic) {
  pic->rgb.resize((size_t)pic->w * pic->h * 3);
  for (int y = 0; y < pic->h; y++)
    for (int x = 0; x < pic->w; x++)
      for (int c = 0; c < 3; c++)
        pic->rgb[((size_t)y * pic->w + x) * 3 + c] = (uint8_t)((x * 6 + y * 3 + c * 40) & 255);
  std::string ppm = "P6\n" + std::to_string(pic->w) + " " + std::to_string(pic->h) + "\n255\n";
  ppm.append((const char *)pic->rgb.data(), pic->rgb.size());
  WriteAll(ui::JoinPath(dir, "pic.ppm"), ppm);
  return hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                      ui::JoinPath(dir, "pic.tif"));
}

}  // namespace

// Calibration switched on and off, and its tables replaced, from queues: the
// open picture shows each change at once (never a stale screen), through the
// tables as the files give them; bad files and names are reported and leave
// the tables in use.
TEST(ColourPrefsUi, CalibrationFromAQueueShowsOnTheOpenPicture) {
  const std::string dir = ui::MakeZadiriFolder("colourprefs_calib");
  RgbPicture pic;
  ASSERT_TRUE(MakeRgbPicture(dir, &pic));
  const Tables gamma = Gamma200(), channels = ChannelTables();
  WriteAll(ui::JoinPath(dir, "gamma 200.zcp"), ZcpFile(200, gamma));
  WriteAll(ui::JoinPath(dir, "channels.lut"), LutFile(channels));
  WriteAll(ui::JoinPath(dir, "short.zcp"), ZcpFile(200, gamma).substr(0, 26 + 700));
  WriteAll(ui::JoinPath(dir, "short.lut"), LutFile(gamma, 700));
  Shown s = program::StartIn(dir, "pic.tif");
  HWND pane = PaneOf(s, "pic.tif");
  ASSERT_TRUE(pane);
  const auto file = [&](int x, int y) { return pic.At(x, y); };
  EXPECT_EQ(Shows(pane, pic.w, pic.h, file), "");

  struct Step {
    const char *command, *file, *rest;  // the line: command, the file's path when given, the rest
    const Tables *shown;                // null: the file's own pixels
    const char *box;                    // what the box's caption holds, null when none
  } steps[] = {
      {"PREFERENCES:CALIB", "gamma 200.zcp", " STATE=ON", &gamma, nullptr},
      {"PREFERENCES:CALIB", nullptr, " STATE=OFF", nullptr, nullptr},
      // The extension says the form, whatever the last file was.
      {"preferences:calib", "channels.LUT", " state=on", &channels, nullptr},
      // New tables while calibration stays on: the screen drops what it showed.
      {"PREFERENCES:CALIB", "gamma 200.zcp", "", &gamma, nullptr},
      {"PREFERENCES:CALIB", "short.zcp", "", &gamma, "short.zcp"},
      {"PREFERENCES:CALIB", "short.lut", " STATE=ON", &gamma, "short.lut"},
      {"PREFERENCES:CALIB", "missing.zcp", "", &gamma, "missing.zcp"},
      {"PREFERENCES:CALIB", nullptr, " STATE=OFF", nullptr, nullptr},
  };
  for (const Step &step : steps) {
    std::string line = step.command;
    if (step.file) line += " FILENAME=\"" + ui::JoinPath(dir, step.file) + "\"";
    line += step.rest;
    SCOPED_TRACE(line);
    ASSERT_TRUE(PlayMacro(s, dir, line + "\n"));
    if (step.box) {
      const std::string box = AnswerBox(s);
      EXPECT_NE(box.find(step.box), std::string::npos) << box;
      if (std::string(step.box) == "short.zcp") {
        EXPECT_NE(box.find("Unexpected End of File"), std::string::npos) << box;
      }
    }
    const Tables *t = step.shown;
    EXPECT_EQ(Shows(pane, pic.w, pic.h, [&](int x, int y) { return t ? t->Of(pic.At(x, y)) : pic.At(x, y); }), "");
    EXPECT_FALSE(ui::FindDialog(s.app.pid));
  }
  program::Exit(s);
}

namespace {

// A CMYK picture: stripes of paper, the inks and a grey of them, then random
// inks; as the file holds them (cyan, magenta, yellow, black), written by ImageMagick.
std::vector<uint8_t> Inks(int w, int h) {
  static const uint8_t kStripes[][4] = {{0, 0, 0, 0},   {255, 0, 0, 0}, {0, 255, 0, 0},
                                        {0, 0, 255, 0}, {0, 0, 0, 255}, {60, 60, 60, 60}};
  std::vector<uint8_t> px((size_t)w * h * 4);
  std::mt19937 rng(5);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *p = &px[((size_t)y * w + x) * 4];
      if (y < h / 2)
        memcpy(p, kStripes[x * 6 / w], 4);
      else
        for (int c = 0; c < 4; c++) p[c] = (uint8_t)rng();
    }
  return px;
}

// Makes the picture's window the active one, as the Window menu does.
bool Activate(const Shown &s, HWND pane) {
  HWND child = ui::ParentOf(pane);
  SendMessageA(s.mdi, WM_MDIACTIVATE, (WPARAM)child, 0);
  return ui::WaitUntil([&] { return (HWND)SendMessageA(s.mdi, WM_MDIGETACTIVE, 0, 0) == child; });
}

}  // namespace

// New CMYK tables from a queue change the colours a CMYK picture shows, also
// when an RGB picture is the current one; a curve file with a bad point and
// a missing table file are reported and leave the tables in use. Calibration
// switched on then shows on both pictures.
TEST(ColourPrefsUi, CmykTablesFromAQueueShowOnTheCmykPicture) {
  const int w = 48, h = 32;
  const std::string dir = ui::MakeZadiriFolder("colourprefs_cmyk");
  const std::vector<uint8_t> inks = Inks(w, h);
  WriteAll(ui::JoinPath(dir, "inks.cmyk"), std::string((const char *)inks.data(), inks.size()));
  ASSERT_TRUE(hostcmd::Run("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 'cmyk:" +
                               hostcmd::HostPath(ui::JoinPath(dir, "inks.cmyk")) + "' -compress none tif:-",
                           ui::JoinPath(dir, "inks.tif")));
  RgbPicture pic;
  ASSERT_TRUE(MakeRgbPicture(dir, &pic));
  WriteAll(ui::JoinPath(dir, "plain.clt"), PlainClt(false));
  WriteAll(ui::JoinPath(dir, "inverted.clt"), PlainClt(true));
  WriteAll(ui::JoinPath(dir, "bad.clt"), PlainClt(false));
  // The curve file: a line a point, x and y of each of the nine curves; x 300 is no table index.
  std::string clc;
  for (int j = 0; j < 3; j++) {
    for (int k = 0; k < 9; k++) {
      char v[16];
      snprintf(v, sizeof v, "%4d%4d", j == 1 && k == 4 ? 300 : j * 127, j * 127);
      clc += v;
    }
    clc += "\n";
  }
  WriteAll(ui::JoinPath(dir, "bad.clc"), clc);

  Shown s = program::StartIn(dir, "inks.tif pic.tif");
  HWND rgbPane = PaneOf(s, "pic.tif"), cmykPane = PaneOf(s, "inks.tif");
  ASSERT_TRUE(rgbPane && cmykPane);
  // Side by side, so that the screen shows both whichever is active.
  const auto apart = [&] {
    RECT a = ui::WindowRect(ui::ParentOf(rgbPane)), b = ui::WindowRect(ui::ParentOf(cmykPane)), both;
    return !IntersectRect(&both, &a, &b);
  };
  ASSERT_TRUE(ui::PostCommandUntil(s.frame, CMD_WindowTile, apart));
  const auto shown = [&](bool inverted) {
    return [&inks, inverted](int x, int y) { return PlainShown(&inks[((size_t)y * w + x) * 4], inverted); };
  };
  const auto file = [&](int x, int y) { return pic.At(x, y); };
  // The tables it starts with are not these: a change is there to see.
  EXPECT_NE(Mismatch(cmykPane, w, h, shown(false)), "");

  // The RGB picture current: the CMYK one shows the new tables all the same.
  // The macro plays once the current picture has loaded, as a user would see it.
  ASSERT_TRUE(Activate(s, rgbPane));
  ASSERT_EQ(Shows(rgbPane, pic.w, pic.h, file), "");
  ASSERT_TRUE(PlayMacro(s, dir, "PREFERENCES:CMYK FILENAME=\"" + ui::JoinPath(dir, "plain.clt") + "\"\n"));
  EXPECT_EQ(Shows(cmykPane, w, h, shown(false)), "");
  EXPECT_EQ(Shows(rgbPane, pic.w, pic.h, file), "");
  EXPECT_FALSE(ui::FindDialog(s.app.pid));

  ASSERT_TRUE(Activate(s, cmykPane));
  ASSERT_TRUE(PlayMacro(s, dir, "PREFERENCES:CMYK FILENAME=\"" + ui::JoinPath(dir, "inverted.clt") + "\"\n"));
  EXPECT_EQ(Shows(cmykPane, w, h, shown(true)), "");
  EXPECT_FALSE(ui::FindDialog(s.app.pid));
  ui::Screenshot(ui::ParentOf(cmykPane), "colourprefs_cmyk.bmp", true);

  for (const char *bad : {"bad.clt", "missing.clt"}) {
    SCOPED_TRACE(bad);
    ASSERT_TRUE(PlayMacro(s, dir, "PREFERENCES:CMYK FILENAME=\"" + ui::JoinPath(dir, bad) + "\"\n"));
    const std::string box = AnswerBox(s);
    // The curve file beside the table file is the one at fault.
    const std::string named = std::string(bad) == "bad.clt" ? "bad.CLC" : "missing.clt";
    EXPECT_NE(box.find(named), std::string::npos) << box;
    EXPECT_EQ(Shows(cmykPane, w, h, shown(true)), "");
  }
  EXPECT_EQ(Shows(rgbPane, pic.w, pic.h, file), "");

  // Calibration on top: both pictures through its tables once, the CMYK one
  // after its conversion; the current window and the other alike.
  const Tables gamma = Gamma200();
  WriteAll(ui::JoinPath(dir, "gamma.zcp"), ZcpFile(200, gamma));
  ASSERT_TRUE(PlayMacro(s, dir, "PREFERENCES:CALIB FILENAME=\"" + ui::JoinPath(dir, "gamma.zcp") + "\" STATE=ON\n"));
  const auto inverted = shown(true);
  EXPECT_EQ(Shows(cmykPane, w, h, [&](int x, int y) { return gamma.Of(inverted(x, y)); }), "");
  EXPECT_EQ(Shows(rgbPane, pic.w, pic.h, [&](int x, int y) { return gamma.Of(pic.At(x, y)); }), "");
  EXPECT_FALSE(ui::FindDialog(s.app.pid));
  program::Exit(s);
}
