// What a user sees of a CMYK picture and of the monitor calibration: a CMYK
// TIFF made by ImageMagick opened from the command line shows the colours
// of the CMYK conversion (itself checked against its formulas natively),
// and a calibration switched on in the settings changes what the screen
// shows, never the picture. The exports other programs call are there.
#include "core/settings/settings.h"
#include "core/settings/settingsfile.h"
#include "geometry/calibration/colortables.h"
#include "tests/support/calibfiles.h"
#include "tests/support/hostcmd.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <fstream>
#include <memory>
#include <random>

namespace {

struct Shown {
  ui::Process app;
  HWND frame = nullptr, child = nullptr, pane = nullptr;
};

// ZADIRI started in a folder of its own on `file`, with `ini` as its settings.
Shown Open(const std::string &dir, const char *file, const std::string &ini) {
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << ini;
  Shown s;
  s.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), file, dir);
  if (!s.app) return s;
  s.frame = s.app.WaitFrame("FRAMECLASS");
  HWND mdi = s.frame ? ui::FindChild(s.frame, {.cls = "MDICLIENT"}) : nullptr;
  const std::string title = std::string(file) + " (1:1)";
  s.child = mdi ? ui::WaitChild(mdi, {.cls = "CHILDCLASS", .title = title.c_str(), .visible = true}, ui::kStartWait)
                : nullptr;
  s.pane = s.child ? ui::FindChild(s.child, {.cls = "CHILDIMAGECLASS"}) : nullptr;
  return s;
}

// The inks of a 48 x 32 picture: stripes of white paper, cyan, magenta,
// yellow, black and a grey of every ink, then random pixels.
std::vector<uint8_t> Inks(int w, int h) {  // cyan, magenta, yellow, black: as the file holds them
  static const uint8_t kStripes[][4] = {{0, 0, 0, 0},   {255, 0, 0, 0}, {0, 255, 0, 0},
                                        {0, 0, 255, 0}, {0, 0, 0, 255}, {60, 60, 60, 60}};
  std::vector<uint8_t> px((size_t)w * h * 4);
  std::mt19937 rng(11);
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

// Expected screen colour of file pixel (cyan, magenta, yellow, black): the
// conversion with the tables a program without table files starts with.
COLORREF ExpectedColour(const CMYKTables &t, const uint8_t *cmyk) {
  uint8_t px[5] = {cmyk[2], cmyk[1], cmyk[0], cmyk[3], 0};  // held as yellow, magenta, cyan, black
  ConvertCMYKRow(t, px, 1, 5, 1, 0);
  return RGB(px[2], px[1], px[0]);
}

using calibfiles::Mismatch;

bool WriteCmykTiff(const std::string &dir, int w, int h, const std::vector<uint8_t> &inks) {
  const std::string raw = ui::JoinPath(dir, "inks.cmyk");
  std::ofstream(raw, std::ios::binary).write((const char *)inks.data(), (std::streamsize)inks.size());
  return hostcmd::Run("convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                          " -depth 8 'cmyk:" + hostcmd::HostPath(raw) + "' -compress none tif:-",
                      ui::JoinPath(dir, "inks.tif"));
}

}  // namespace

TEST(ColourUi, ACmykPictureShowsTheColoursOfTheConversion) {
  const int w = 48, h = 32;
  const std::string dir = ui::MakeZadiriFolder("colour_cmyk");
  const std::vector<uint8_t> inks = Inks(w, h);
  ASSERT_TRUE(WriteCmykTiff(dir, w, h, inks));
  Shown s = Open(dir, "inks.tif", "");
  ASSERT_TRUE(s.pane);
  auto tables = std::make_unique<CMYKTables>();
  DefaultCMYKTables(tables.get());
  std::string bad;
  const bool same = ui::WaitUntil([&] {
    bad = Mismatch(s.pane, w, h, [&](int x, int y) { return ExpectedColour(*tables, &inks[((size_t)y * w + x) * 4]); });
    return bad.empty();
  });
  EXPECT_TRUE(same) << bad;
  // White paper is white.
  EXPECT_EQ(ui::PixelAt(s.pane, 2, 2), RGB(255, 255, 255));
  ui::Screenshot(s.child, "colour_cmyk.bmp", true);
  ui::PostCommand(s.frame, 6013);
  EXPECT_TRUE(s.app.WaitExit());
  // The tables it ran with are kept beside the program for the next start.
  EXPECT_TRUE(ui::FileExists(ui::JoinPath(dir, "DEFAULT.CLT")));
  EXPECT_TRUE(ui::FileExists(ui::JoinPath(dir, "DEFAULT.CLC")));
}

TEST(ColourUi, CalibrationChangesWhatTheScreenShowsOnly) {
  const int w = 40, h = 24;
  const std::string dir = ui::MakeZadiriFolder("colour_calib");
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 3; c++) rgb[((size_t)y * w + x) * 3 + c] = (uint8_t)((x * 6 + y * 3 + c * 40) & 255);
  {
    std::ofstream f(ui::JoinPath(dir, "pic.ppm"), std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    f.write((const char *)rgb.data(), (std::streamsize)rgb.size());
  }
  ASSERT_TRUE(hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                           ui::JoinPath(dir, "pic.tif")));
  auto fileColour = [&](int x, int y) {
    const uint8_t *p = &rgb[((size_t)y * w + x) * 3];
    return RGB(p[0], p[1], p[2]);
  };
  // Calibration on, grey gamma 200: the screen shows each channel through
  // 255 x (v / 255)^0.5.
  MonitorCalibrationSettings on = {1, 32412, 200, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, 32419};
  char hex[sizeof on * 2 + 1];
  HexBytes(&on, hex, (int)sizeof on, 1);
  MonitorCalibration m;
  DefaultMonitorCalibration(&m);
  m.greyGamma = 200;
  for (int c = 0; c < 3; c++) BuildCalibrationLUT(&m, c);
  auto calibrated = [&](int x, int y) {
    const COLORREF f = fileColour(x, y);
    return RGB(m.lut[0][GetRValue(f)], m.lut[1][GetGValue(f)], m.lut[2][GetBValue(f)]);
  };
  {
    Shown s = Open(dir, "pic.tif", std::string("MonitorCalibration, ") + hex + "\n");
    ASSERT_TRUE(s.pane);
    std::string bad;
    EXPECT_TRUE(ui::WaitUntil([&] { return (bad = Mismatch(s.pane, w, h, calibrated)).empty(); })) << bad;
    ui::PostCommand(s.frame, 6013);
    EXPECT_TRUE(s.app.WaitExit());
  }
  // Off again, the file's own pixels, and the picture itself was never changed.
  DeleteFileA(ui::JoinPath(dir, "DEFAULT.ZCP").c_str());
  Shown s = Open(dir, "pic.tif", "");
  ASSERT_TRUE(s.pane);
  std::string bad;
  EXPECT_TRUE(ui::WaitUntil([&] { return (bad = Mismatch(s.pane, w, h, fileColour)).empty(); })) << bad;
  ui::PostCommand(s.frame, 6013);
  EXPECT_TRUE(s.app.WaitExit());
}

TEST(ColourUi, TheProgramExportsItsColourRoutines) {
  const std::string path = ui::JoinPath(ui::MakeZadiriFolder("colour_exports"), "ZADIRI.EXE");
  HMODULE exe = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_TRUE(exe);
  for (const char *name : {"CalibrateBuffer", "PBConvertCMYKtoRGB", "ZStretchDIBits"})
    EXPECT_TRUE(GetProcAddress(exe, name)) << name;
  FreeLibrary(exe);
}
