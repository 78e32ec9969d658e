// The calibration dialogs as a user works them: Monitor Calibration's grey
// gamma typed, calibration enabled, a preview taken back by Cancel, a table
// file saved and read back by a reader of its own, a text table loaded; the
// open picture (made by netpbm) and the dialog's test pictures show the
// tables each step gives.
#include "resources/resource.h"
#include "tests/support/calibfiles.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>

namespace {

using Shown = program::Running;
using libfiles::WriteAll;
using namespace calibfiles;

// Every grey level across, 256 x 12, as a TIFF file made by netpbm.
bool MakeGreyRamp(const std::string &dir) {
  std::string ppm = "P6\n256 12\n255\n";
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 256; x++) ppm.append(3, (char)x);
  WriteAll(ui::JoinPath(dir, "ramp.ppm"), ppm);
  return hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "ramp.ppm")) + "'",
                      ui::JoinPath(dir, "ramp.tif"));
}
COLORREF RampAt(int x, int) { return RGB(x, x, x); }
// The ramp's pane comes to show the ramp through t; the mismatch when not.
std::string RampShows(HWND pane, const Tables &t) {
  return Shows(pane, 256, 12, [&](int x, int y) { return t.Of(RampAt(x, y)); });
}

// The grey gamma g alone: 255 x (i / 255)^(100 / g), rounded.
Tables GreyGamma(int g) {
  Tables t;
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++) t.t[c][i] = (uint8_t)std::floor(255.0 * std::pow(i / 255.0, 100.0 / g) + 0.5);
  return t;
}

// A picture's width split into n columns: width / n each, the remainder
// spread by an error term from 5 that adds one pixel when it reaches n.
std::vector<int> Columns(int width, int n) {
  std::vector<int> starts;
  for (int i = 0, x = 0, error = 5; i < n; i++) {
    starts.push_back(x);
    x += width / n;
    error += width % n;
    if (error >= n) error -= n, x++;
  }
  starts.push_back(width);
  return starts;
}

// What the two test pictures show against the tables: in the gamma picture
// the even columns of eleven are grey 144 through them, the odd ones a
// black and white checker; the grey-step picture's ten bands are 0, 28, 57,
// 85, 113, 142, 170, 198, 227 and 255 through them. "" when all is so.
std::string PicturesMismatch(HWND dlg, const Tables &t) {
  const ui::Picture gamma = ui::Capture(GetDlgItem(dlg, IDC_CALIB_GAMMAPIC), true);
  const ui::Picture steps = ui::Capture(GetDlgItem(dlg, IDC_CALIB_COLORPIC), true);
  if (gamma.width < 11 || steps.width < 10) return "no pictures";
  const std::vector<int> g = Columns(gamma.width, 11), s = Columns(steps.width, 10);
  char text[120];
  for (int y = 0; y < gamma.height; y++)
    for (int c = 0; c < 11; c++)
      for (int x = g[(size_t)c]; x < g[(size_t)c + 1]; x++) {
        const COLORREF got = gamma.At(x, y);
        const bool ok = c % 2 == 0 ? got == t.Of(RGB(144, 144, 144))
                                   : (got == 0 || got == 0xFFFFFF) && (x == g[(size_t)c] || got != gamma.At(x - 1, y));
        if (ok) continue;
        snprintf(text, sizeof text, "gamma picture (%d,%d) column %d shows %06lx", x, y, c, (unsigned long)got);
        return text;
      }
  static const int kLevels[10] = {0, 28, 57, 85, 113, 142, 170, 198, 227, 255};
  for (int y = 0; y < steps.height; y++)
    for (int b = 0; b < 10; b++)
      for (int x = s[(size_t)b]; x < s[(size_t)b + 1]; x++) {
        const COLORREF want = t.Of(RGB(kLevels[b], kLevels[b], kLevels[b]));
        if (steps.At(x, y) == want) continue;
        snprintf(text, sizeof text, "grey steps (%d,%d) band %d shows %06lx, not %06lx", x, y, b,
                 (unsigned long)steps.At(x, y), (unsigned long)want);
        return text;
      }
  return "";
}
std::string PicturesShow(HWND dlg, const Tables &t) {
  std::string bad;
  ui::WaitUntil([&] { return (bad = PicturesMismatch(dlg, t)).empty(); });
  return bad;
}

// Clicks a control of the dialog in its middle, as a user does.
bool ClickControl(HWND dlg, int id) {
  HWND w = GetDlgItem(dlg, id);
  const RECT r = ui::ClientRect(w);
  return w && ui::Click(w, r.right / 2, r.bottom / 2);
}

// Monitor Calibration opened from its command, moved to the screen's
// lower right, off the picture.
HWND OpenMonitorCalibration(const Shown &s) {
  HWND dlg = program::CommandOpensDialog(s, CMD_PreferencesCalib, "Monitor Calibration");
  if (!dlg) return nullptr;
  const RECT r = ui::WindowRect(dlg);
  SetWindowPos(dlg, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left),
               GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return dlg;
}

bool CloseWith(HWND dlg, int button) { return ClickControl(dlg, button) && ui::WaitGone(dlg); }

std::string ColourFiles(const std::string &args, const std::string &out) {
  const std::string script = hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\colorfiles.py"));
  return hostcmd::Run("python3 '" + script + "' " + args, out) ? libfiles::ReadAll(out) : "";
}

}  // namespace

// Grey gamma 200 typed and calibration enabled: the dialog's pictures and,
// after OK, the open picture show 255 x sqrt(v / 255); Save writes that
// table file; a preview of another gamma is taken back by Cancel; a text
// table loaded shows the neutral settings and its own tables.
TEST(CalibDialogUi, MonitorCalibration) {
  const std::string dir = ui::MakeZadiriFolder("calibdlg_monitor");
  ASSERT_TRUE(MakeGreyRamp(dir));
  const Tables gamma200 = GreyGamma(200), gamma50 = GreyGamma(50), channels = ChannelTables(), identity = GreyGamma(100);
  WriteAll(ui::JoinPath(dir, "channels.lut"), LutFile(channels));
  Shown s = program::StartIn(dir, "ramp.tif");
  HWND pane = program::PaneOf(program::WaitImageChild(s, "ramp.tif (1:1)"));
  ASSERT_TRUE(pane);
  EXPECT_EQ(RampShows(pane, identity), "");

  HWND dlg = OpenMonitorCalibration(s);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(spins::Shows(dlg, IDC_CALIB_GREYEDIT), 100);
  EXPECT_EQ(PicturesShow(dlg, identity), "");
  ASSERT_TRUE(spins::Type(dlg, IDC_CALIB_GREYEDIT, "200"));
  EXPECT_EQ(PicturesShow(dlg, gamma200), "");
  ui::Screenshot(dlg, "monitorcalib.bmp");
  ASSERT_TRUE(ClickControl(dlg, IDC_CALIB_ENABLED));
  ASSERT_TRUE(CloseWith(dlg, IDOK));
  EXPECT_EQ(RampShows(pane, gamma200), "");

  // Saved as a table file: the header's settings and the tables.
  dlg = OpenMonitorCalibration(s);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(spins::Shows(dlg, IDC_CALIB_GREYEDIT), 200);
  ASSERT_TRUE(ClickControl(dlg, IDC_CALIB_SAVE));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(s.app.pid, "Save Calibration LUT", ui::JoinPath(dir, "saved.zcp")));
  std::ostringstream lut;
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++) lut << (c || i ? " " : "") << (int)gamma200.t[c][i];
  EXPECT_EQ(ColourFiles("zcp '" + hostcmd::HostPath(ui::JoinPath(dir, "saved.zcp")) + "'", ui::JoinPath(dir, "zcp.txt")),
            "gamma 200\noffsets 0 0 0\nwhite 255 255 255\nblack 0 0 0\nlut " + lut.str() + "\n");

  // A preview of grey gamma 50 on the picture, taken back by Cancel.
  ASSERT_TRUE(spins::Type(dlg, IDC_CALIB_GREYEDIT, "50"));
  EXPECT_EQ(PicturesShow(dlg, gamma50), "");
  ASSERT_TRUE(ClickControl(dlg, IDC_CALIB_PREVIEW));
  EXPECT_EQ(RampShows(pane, gamma50), "");
  ASSERT_TRUE(CloseWith(dlg, IDCANCEL));
  EXPECT_EQ(RampShows(pane, gamma200), "");

  // A text table: grey gamma 100 and the triples 0 / 0 / 255 shown, its own
  // tables in the pictures and, after OK, on the picture.
  dlg = OpenMonitorCalibration(s);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(spins::Shows(dlg, IDC_CALIB_GREYEDIT), 200);
  ASSERT_TRUE(ClickControl(dlg, IDC_CALIB_LOAD));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(s.app.pid, "Load Calibration LUT", ui::JoinPath(dir, "channels.lut")));
  EXPECT_TRUE(ui::WaitUntil([&] { return spins::Shows(dlg, IDC_CALIB_GREYEDIT) == 100; }));
  EXPECT_EQ(PicturesShow(dlg, channels), "");
  const struct {
    int button, value;
  } triples[] = {{IDC_CALIB_BLACK, 0}, {IDC_CALIB_WHITE, 255}, {IDC_CALIB_MIDTONE, 0}};
  for (const auto &t : triples) {
    ASSERT_TRUE(ClickControl(dlg, t.button));
    EXPECT_TRUE(ui::WaitUntil([&] {
      for (int id = IDC_CALIB_REDEDIT; id <= IDC_CALIB_BLUEEDIT; id++)
        if (spins::Shows(dlg, id) != t.value) return false;
      return true;
    })) << t.button;
  }
  ASSERT_TRUE(CloseWith(dlg, IDOK));
  EXPECT_EQ(RampShows(pane, channels), "");
  EXPECT_FALSE(ui::FindDialog(s.app.pid));
  program::Exit(s);
}

