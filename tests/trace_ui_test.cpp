// Trace Options (Image > Trace) worked as a user works it, at a first
// start's settings, on a netpbm Targa of two white squares on black: the
// methods an RGB picture (and then a new CMYK one) has no channel for greyed, the Bezier spins only
// for Bezier, a box dragged over the picture and a polygon clicked round a
// square (closed by a click near its first point) as the area, Start
// tracing there; the lassos read back from LASSO:SAVE's file by the test's
// reader of the objects file layout (tests/tools/zaofile.py), and the
// settings kept under their TraceLasso keys at exit.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int W = 64, H = 64;
constexpr double kUnit = 32768.0 / 64;  // document units a pixel

bool InLeft(int x, int y) { return x >= 5 && x <= 20 && y >= 5 && y <= 20; }
bool InRight(int x, int y) { return x >= 40 && x <= 55 && y >= 40 && y <= 55; }

// Each saved lasso's bounds in pixels (y from the top): left, top, right, bottom.
std::vector<std::vector<double>> LassoBounds(const std::string &path) {
  std::vector<std::vector<double>> out;
  const std::string text = path + ".txt";
  const std::string tool =
      "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) + "'";
  if (!ui::FileExists(path) || !hostcmd::Run(tool + " points '" + hostcmd::HostPath(path) + "'", text)) return out;
  std::istringstream lines(libfiles::ReadAll(text));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int type = -1;
    words >> type;
    std::vector<double> b = {1e9, 1e9, -1e9, -1e9};
    for (std::string point; words >> point;) {
      const long x = std::atol(point.c_str()), y = std::atol(point.c_str() + point.find(',') + 1);
      const double px = x / kUnit, py = H - 1 - y / kUnit;
      b[0] = std::min(b[0], px), b[1] = std::min(b[1], py), b[2] = std::max(b[2], px), b[3] = std::max(b[3], py);
    }
    out.push_back(b);
  }
  return out;
}

bool Parked(HWND dlg) {
  const RECT r = ui::WindowRect(dlg);
  return r.right <= 0 && r.bottom <= 0;
}

TEST(TraceDialog, PicksAnAreaAndStartsTheTrace) {
  const std::string dir = program::FirstStartFolder("trace_dialog");
  ASSERT_FALSE(dir.empty());
  std::string ppm = "P6\n64 64\n255\n";
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) ppm.append(3, InLeft(x, y) || InRight(x, y) ? '\xff' : '\0');
  ASSERT_TRUE(libfiles::WriteAll(ui::JoinPath(dir, "two.ppm"), ppm));
  ASSERT_TRUE(hostcmd::Run("ppmtotga -rgb -norle '" + hostcmd::HostPath(ui::JoinPath(dir, "two.ppm")) + "'",
                           ui::JoinPath(dir, "two.tga")));
  program::Running app = program::StartOnFile(dir, "two.tga");
  ASSERT_TRUE(app.pane);
  ASSERT_TRUE(program::WaitPictureFree(app));
  // Tracing waits for a lasso tool.
  ASSERT_TRUE(ui::PostCommand(app.frame, CMD_ToolsPick));
  auto open = [&] { return program::CommandOpensDialog(app, CMD_ImageTrace, "Trace Options"); };
  auto saveLassos = [&](const std::string &name) {
    const std::string path = ui::JoinPath(dir, name);
    DeleteFileA(path.c_str());
    EXPECT_TRUE(program::WaitPictureFree(app));
    EXPECT_TRUE(program::PlayMacro(app, "LASSO:SAVE FILENAME=\"" + path + "\"\r\nLASSO:NEW\r\n"));
    return LassoBounds(path);
  };

  HWND dlg = open();
  ASSERT_TRUE(dlg);
  // An RGB picture has no black channel; the others are offered.
  for (int id = IDC_TRACE_MAX; id <= IDC_TRACE_ALPHA; id++)
    EXPECT_EQ(ui::IsEnabled(ui::FindChild(dlg, {.id = id})), id != IDC_TRACE_BLACK) << id;
  // Lines at first: the Bezier spins wait for Bezier.
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_TRACE_LINE), BST_CHECKED);
  for (int id : {IDC_TRACE_TOLERANCE, IDC_TRACE_ANGLE, IDC_TRACE_SEGMENTS})
    EXPECT_FALSE(ui::IsEnabled(ui::FindChild(dlg, {.id = id})));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_TRACE_BEZIER));
  for (int id : {IDC_TRACE_TOLERANCE, IDC_TRACE_ANGLE, IDC_TRACE_SEGMENTS})
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(ui::FindChild(dlg, {.id = id})); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_TRACE_LINE));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_TRACE_MAX));

  // The box: dragged round the right square, taken by OK (Enter).
  ASSERT_TRUE(ui::PressButton(dlg, IDC_TRACE_WINDOW));
  ASSERT_TRUE(ui::WaitUntil([&] { return Parked(dlg); }));
  ASSERT_TRUE(ui::PostDrag(app.pane, {32, 32}, {62, 62}));
  ASSERT_TRUE(PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0));
  ASSERT_TRUE(ui::WaitUntil([&] { return !Parked(dlg); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return IsDlgButtonChecked(dlg, IDC_TRACE_WINDOW) == BST_CHECKED; }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_TRACE_START));
  ASSERT_TRUE(ui::WaitGone(dlg));
  {
    const auto got = saveLassos("box.zao");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0][0], 40, 1);
    EXPECT_NEAR(got[0][2], 55, 1);
  }

  // The polygon: clicked round the left square, closed near its first point.
  dlg = open();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_TRACE_WINDOW), BST_CHECKED);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_TRACE_POLYGON));
  ASSERT_TRUE(ui::WaitUntil([&] { return Parked(dlg); }));
  for (POINT p : {POINT{1, 1}, POINT{28, 1}, POINT{28, 28}, POINT{1, 28}, POINT{2, 2}})
    ASSERT_TRUE(ui::PostClick(app.pane, p.x, p.y));
  ASSERT_TRUE(ui::WaitUntil([&] { return !Parked(dlg); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return IsDlgButtonChecked(dlg, IDC_TRACE_POLYGON) == BST_CHECKED; }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_TRACE_START));
  ASSERT_TRUE(ui::WaitGone(dlg));
  {
    const auto got = saveLassos("polygon.zao");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0][0], 5, 1);
    EXPECT_NEAR(got[0][2], 20, 1);
  }

  // Cancel keeps nothing changed.
  dlg = open();
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_TRACE_BEZIER));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));

  // A CMYK picture has black but no luminance, colour or HLS channels; the
  // Max chosen stays.
  ASSERT_TRUE(program::PlayMacro(app, "FILE:NEW MODEL=CMYK PIXELS=32,32\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return program::ImageWindows(app.frame).size() == 2u; }));
  dlg = open();
  ASSERT_TRUE(dlg);
  for (int id = IDC_TRACE_MAX; id <= IDC_TRACE_ALPHA; id++)
    EXPECT_EQ(ui::IsEnabled(ui::FindChild(dlg, {.id = id})), id < IDC_TRACE_LUMINANCE || id > IDC_TRACE_SATURATION)
        << id;
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_TRACE_MAX), BST_CHECKED);
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(app);
  EXPECT_EQ(program::IniValue(dir, "TraceLassoMethod"), "9110");
  EXPECT_EQ(program::IniValue(dir, "TraceLassoCurve"), "9106");
  EXPECT_EQ(program::IniValue(dir, "TraceLassoMinThold"), "127");
}

}  // namespace
