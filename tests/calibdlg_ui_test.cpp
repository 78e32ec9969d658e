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
  const Tables gamma200 = GreyGamma(200), gamma50 = GreyGamma(50), channels = ChannelTables(),
               identity = GreyGamma(100);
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
  EXPECT_EQ(
      ColourFiles("zcp '" + hostcmd::HostPath(ui::JoinPath(dir, "saved.zcp")) + "'", ui::JoinPath(dir, "zcp.txt")),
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

namespace {

// A CMYK picture of four stripes of even inks (cyan, magenta, yellow,
// black as the file holds them), 96 x 64, written by ImageMagick.
const uint8_t kStripes[4][4] = {{200, 40, 0, 20}, {10, 180, 90, 0}, {0, 30, 220, 60}, {120, 120, 120, 0}};
bool MakeInkStripes(const std::string &dir) {
  std::string raw;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 96; x++) raw.append((const char *)kStripes[x / 24], 4);
  WriteAll(ui::JoinPath(dir, "inks.cmyk"), raw);
  return hostcmd::Run("convert -size 96x64 -depth 8 'cmyk:" + hostcmd::HostPath(ui::JoinPath(dir, "inks.cmyk")) +
                          "' -compress none tif:-",
                      ui::JoinPath(dir, "inks.tif"));
}

// The curve editor's pixel of values x, y: the field spans pixels 1 to the
// client size less 2 both ways, up is higher.
POINT EditorPixel(HWND editor, int x, int y) {
  const RECT r = ui::ClientRect(editor);
  const int w = r.right - 3, h = r.bottom - 3;
  return POINT{(x * w + 127) / 255 + 1, h - (y * h + 127) / 255 + 1};
}

HWND OpenCMYKCalibration(const Shown &s) {
  HWND dlg = program::CommandOpensDialog(s, CMD_PreferencesCMYK, "CMYK Calibration");
  if (!dlg) return nullptr;
  const RECT r = ui::WindowRect(dlg);
  SetWindowPos(dlg, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left),
               GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return dlg;
}

// Saves the dialog's tables as name (a CLT file with its CLC beside it).
bool SaveTables(const Shown &s, HWND dlg, const std::string &name) {
  return ClickControl(dlg, IDC_CMYK_SAVE) &&
         filedialogs::AnswerFileDialog(s.app.pid, "Save LUT File", ui::JoinPath(s.dir, name + ".clt"));
}
bool LoadTables(const Shown &s, HWND dlg, const std::string &file) {
  return ClickControl(dlg, IDC_CMYK_LOAD) &&
         filedialogs::AnswerFileDialog(s.app.pid, "Load LUT File", ui::JoinPath(s.dir, file));
}

// What the reader says of curve k of the saved name: its points and
// whether the table is their Hermite curve.
struct CurveFile {
  int points = 0;
  std::vector<POINT> at;
  bool same = false;
  std::string text;
};
CurveFile ReadCurve(const Shown &s, const std::string &name, int k) {
  CurveFile c;
  c.text = ColourFiles("curve '" + hostcmd::HostPath(ui::JoinPath(s.dir, name + ".clt")) + "' '" +
                           hostcmd::HostPath(ui::JoinPath(s.dir, name + ".CLC")) + "' " + std::to_string(k),
                       ui::JoinPath(s.dir, name + ".txt"));
  std::istringstream in(c.text);
  std::string word;
  while (in >> word) {
    if (word == "points") in >> c.points;
    if (word == "same") c.same = true;
    if (word.find(',') != std::string::npos) {
      POINT p{};
      sscanf(word.c_str(), "%ld,%ld", &p.x, &p.y);
      c.at.push_back(p);
    }
  }
  return c;
}
std::vector<int> ReadTable(const Shown &s, const std::string &name, int k) {
  std::istringstream in(
      ColourFiles("table '" + hostcmd::HostPath(ui::JoinPath(s.dir, name + ".clt")) + "' " + std::to_string(k),
                  ui::JoinPath(s.dir, name + ".table.txt")));
  std::vector<int> t;
  for (int v; in >> v;) t.push_back(v);
  return t;
}
bool SameFiles(const std::string &a, const std::string &b) {
  const std::string x = libfiles::ReadAll(a);
  return !x.empty() && x == libfiles::ReadAll(b);
}

// The colour of the middle of a picture box, once it shows want.
bool BoxMiddleShows(HWND box, COLORREF want) {
  return ui::WaitUntil([&] {
    const RECT r = ui::ClientRect(box);
    return ui::PixelAt(box, r.right / 2, r.bottom / 2) == want;
  });
}

}  // namespace

// The gain curve edited with the mouse: a click on it inserts a point and a
// drag moves it, up to the top and at the x 0 end; the saved table is the
// Hermite curve through the saved points; a right click takes an edit back
// exactly, a Ctrl-click adds nothing, and 128 points are the most.
TEST(CalibDialogUi, CMYKCurveEditor) {
  const std::string dir = ui::MakeZadiriFolder("calibdlg_curves");
  ASSERT_TRUE(MakeInkStripes(dir));
  // Plain tables whose curves hold 127 points: x 0 to 125 and 255.
  WriteAll(ui::JoinPath(dir, "dense.clt"), PlainClt(false));
  std::string clc;
  for (int j = 0; j < 127; j++) {
    const int x = j < 126 ? j : 255;
    for (int k = 0; k < 9; k++) {
      char v[16];
      snprintf(v, sizeof v, "%4d%4d", x, k >= 7 ? x : 0);
      clc += v;
    }
    clc += "\n";
  }
  WriteAll(ui::JoinPath(dir, "dense.CLC"), clc);
  Shown s = program::StartIn(dir, "inks.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "inks.tif (1:1)"));
  HWND dlg = OpenCMYKCalibration(s);
  ASSERT_TRUE(dlg);
  HWND editor = GetDlgItem(dlg, IDC_CMYK_CURVES);

  // The gain's field clicked into: its curve (the default i + 1) shown.
  ASSERT_TRUE(ClickControl(dlg, IDC_CMYK_EDIT1 + 8));
  const POINT on = EditorPixel(editor, 80, 81);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(editor, on.x, on.y) == RGB(127, 127, 127); }));
  ui::Screenshot(dlg, "cmykcalib.bmp");
  ASSERT_TRUE(SaveTables(s, dlg, "first"));
  EXPECT_EQ(ReadCurve(s, "first", 8).points, 3);

  // A click on the curve inserts a point; a drag up moves it.
  // One press on the curve inserts a point, and dragging it up moves it.
  ASSERT_TRUE(ui::Drag(editor, on, POINT{on.x, on.y - 40}));
  ASSERT_TRUE(SaveTables(s, dlg, "dragged"));
  CurveFile c = ReadCurve(s, "dragged", 8);
  EXPECT_EQ(c.points, 4) << c.text;
  EXPECT_TRUE(c.same) << c.text;
  ASSERT_EQ(c.at.size(), 4u);
  EXPECT_EQ(c.at[1].x, 80);
  EXPECT_GT(c.at[1].y, 100) << c.text;

  // Up beyond the field: the point and the table clamp at 255.
  const POINT moved = EditorPixel(editor, 80, c.at[1].y);
  ASSERT_TRUE(ui::Drag(editor, moved, POINT{moved.x, -40}));
  ASSERT_TRUE(SaveTables(s, dlg, "top"));
  c = ReadCurve(s, "top", 8);
  ASSERT_EQ(c.at.size(), 4u) << c.text;
  EXPECT_EQ(c.at[1].y, 255);
  EXPECT_TRUE(c.same) << c.text;

  // The x 0 end dragged up: the table's first entry follows it.
  const POINT end = EditorPixel(editor, 0, 0);
  ASSERT_TRUE(ui::Drag(editor, end, POINT{end.x, end.y - 30}));
  ASSERT_TRUE(SaveTables(s, dlg, "end"));
  c = ReadCurve(s, "end", 8);
  ASSERT_EQ(c.at.size(), 4u) << c.text;
  EXPECT_EQ(c.at[0].x, 0);
  EXPECT_GT(c.at[0].y, 10) << c.text;
  EXPECT_TRUE(c.same) << c.text;
  EXPECT_EQ(ReadTable(s, "end", 8).at(0), c.at[0].y);

  // A Shift-click on the inner point deletes it; the table keeps its values.
  const POINT inner = EditorPixel(editor, 80, 255);
  ASSERT_TRUE(ui::ClickWith(editor, inner.x, inner.y, ui::kShift));
  ASSERT_TRUE(SaveTables(s, dlg, "deleted"));
  EXPECT_EQ(ReadCurve(s, "deleted", 8).points, 3);
  EXPECT_EQ(ReadTable(s, "deleted", 8), ReadTable(s, "end", 8));

  // An insertion and a drag taken back by a right click: saved again, the
  // files are the same to the byte. A Ctrl-click on the curve adds nothing.
  ASSERT_TRUE(SaveTables(s, dlg, "before"));
  const std::vector<int> t = ReadTable(s, "before", 8);
  ASSERT_EQ(t.size(), 256u);
  const POINT at200 = EditorPixel(editor, 200, t[200]);
  ASSERT_TRUE(ui::Drag(editor, at200, POINT{at200.x, at200.y + 30}));
  ASSERT_TRUE(SaveTables(s, dlg, "changed"));
  EXPECT_EQ(ReadCurve(s, "changed", 8).points, ReadCurve(s, "before", 8).points + 1);
  ASSERT_TRUE(ui::Click(editor, at200.x, at200.y + 30, ui::kRight));
  ASSERT_TRUE(SaveTables(s, dlg, "undone"));
  ASSERT_TRUE(ui::ClickWith(editor, at200.x, at200.y, ui::kCtrl));
  ASSERT_TRUE(SaveTables(s, dlg, "after"));
  for (const char *name : {"undone", "after"})
    for (const char *ext : {".clt", ".CLC"})
      EXPECT_TRUE(SameFiles(ui::JoinPath(dir, std::string("before") + ext), ui::JoinPath(dir, name + std::string(ext))))
          << name << ext << "\n"
          << ReadCurve(s, name, 8).text;

  // 127 points loaded: one more comes, then no more.
  ASSERT_TRUE(LoadTables(s, dlg, "dense.clt"));
  ASSERT_TRUE(ui::WaitUntil([&] {
    const POINT p = EditorPixel(editor, 190, 190);
    return ui::PixelAt(editor, p.x, p.y) == RGB(127, 127, 127);
  }));
  for (int x : {190, 160}) {
    const POINT p = EditorPixel(editor, x, x);
    ASSERT_TRUE(ui::Click(editor, p.x, p.y));
  }
  ASSERT_TRUE(SaveTables(s, dlg, "dense2"));
  c = ReadCurve(s, "dense2", 8);
  EXPECT_EQ(c.points, 128);
  EXPECT_EQ(std::count_if(c.at.begin(), c.at.end(), [](POINT p) { return p.x == 190; }), 1);
  EXPECT_EQ(std::count_if(c.at.begin(), c.at.end(), [](POINT p) { return p.x == 160; }), 0);
  ASSERT_TRUE(CloseWith(dlg, IDCANCEL));
  program::Exit(s);
}

// The sample box picked in the image by a drag and Enter shows through the
// dialog's tables; Esc drops a box and then the pick. Preview shows the
// tables on the CMYK picture and Cancel takes them back; OK keeps them. The
// dialog grown grows the sample and comes back at its new size.
TEST(CalibDialogUi, CMYKSampleAndPreview) {
  const std::string dir = ui::MakeZadiriFolder("calibdlg_sample");
  ASSERT_TRUE(MakeInkStripes(dir));
  WriteAll(ui::JoinPath(dir, "plain.clt"), PlainClt(false));
  Shown s = program::StartIn(dir, "inks.tif");
  HWND pane = program::PaneOf(program::WaitImageChild(s, "inks.tif (1:1)"));
  ASSERT_TRUE(pane);
  const auto plain = [](int x, int) { return PlainShown(kStripes[x / 24], false); };
  // The tables it starts with are not these: a change is there to see. The
  // stripes are told apart before the pane is read: a loaded machine shows
  // the pane a while before it paints the picture.
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(pane, 12, 30) != ui::PixelAt(pane, 36, 30); }));
  const ui::Picture first = ui::SettledCapture(pane);
  ASSERT_GE(first.width, 96);
  EXPECT_NE(Mismatch(pane, 96, 64, plain), "");

  HWND dlg = OpenCMYKCalibration(s);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(LoadTables(s, dlg, "plain.clt"));
  ASSERT_TRUE(ClickControl(dlg, IDC_CMYK_PREVIEWBUTTON));
  EXPECT_EQ(Shows(pane, 96, 64, plain), "");

  // A box dragged over the first stripe and taken with Enter.
  HWND sample = GetDlgItem(dlg, IDC_CMYK_SAMPLE);
  ASSERT_TRUE(ClickControl(dlg, IDC_CMYK_SAMPLE));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(dlg).right <= 0 || ui::WindowRect(dlg).bottom <= 0; }));
  ASSERT_TRUE(ui::PostDrag(pane, POINT{4, 6}, POINT{18, 40}));
  // Enter, as the dialog's keys give it while it waits out of sight.
  ASSERT_TRUE(PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(dlg).right > 0 && ui::WindowRect(dlg).bottom > 0; }));
  EXPECT_TRUE(BoxMiddleShows(sample, PlainShown(kStripes[0], false)));
  // Over the third stripe, then Esc twice: the box goes, then the pick; the
  // sample stays.
  ASSERT_TRUE(ClickControl(dlg, IDC_CMYK_SAMPLE));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(dlg).right <= 0 || ui::WindowRect(dlg).bottom <= 0; }));
  ASSERT_TRUE(ui::PostDrag(pane, POINT{52, 6}, POINT{66, 40}));
  // Esc twice, as the dialog's keys give it.
  for (int i = 0; i < 2; i++) ASSERT_TRUE(PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(dlg).right > 0 && ui::WindowRect(dlg).bottom > 0; }));
  EXPECT_TRUE(BoxMiddleShows(sample, PlainShown(kStripes[0], false)));
  ASSERT_TRUE(ui::IsShown(dlg));

  // Cancel takes the preview back.
  ASSERT_TRUE(CloseWith(dlg, IDCANCEL));
  EXPECT_EQ(Shows(pane, 96, 64, [&](int x, int y) { return first.At(x, y); }), "");

  // Grown: the sample grows by the growth, the buttons move by it; OK keeps
  // the tables and the size comes back with the dialog.
  dlg = OpenCMYKCalibration(s);
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(LoadTables(s, dlg, "plain.clt"));
  const RECT before = ui::WindowRect(dlg), sampleBefore = ui::WindowRect(GetDlgItem(dlg, IDC_CMYK_SAMPLE)),
             okBefore = ui::WindowRect(GetDlgItem(dlg, IDOK));
  // Grown where the whole of it stays on the screen.
  SetWindowPos(dlg, nullptr, 0, 0, before.right - before.left + 60, before.bottom - before.top + 40, SWP_NOZORDER);
  ASSERT_TRUE(ui::WaitUntil([&] {
    const RECT r = ui::WindowRect(GetDlgItem(dlg, IDC_CMYK_SAMPLE));
    return r.right - r.left == sampleBefore.right - sampleBefore.left + 60 &&
           r.bottom - r.top == sampleBefore.bottom - sampleBefore.top + 40;
  }));
  // Where OK stands in the dialog.
  const RECT ok = ui::WindowRect(GetDlgItem(dlg, IDOK)), now = ui::WindowRect(dlg);
  EXPECT_EQ((ok.left - now.left) - (okBefore.left - before.left), 60);
  EXPECT_EQ((ok.top - now.top) - (okBefore.top - before.top), 40);
  ui::SaveBmp(ui::SettledCapture(dlg), "cmykcalib_grown.bmp");
  ASSERT_TRUE(CloseWith(dlg, IDOK));
  EXPECT_EQ(Shows(pane, 96, 64, plain), "");
  dlg = program::CommandOpensDialog(s, CMD_PreferencesCMYK, "CMYK Calibration");
  ASSERT_TRUE(dlg);
  const RECT again = ui::WindowRect(dlg);
  EXPECT_EQ(again.right - again.left, before.right - before.left + 60);
  EXPECT_EQ(again.bottom - again.top, before.bottom - before.top + 40);
  ASSERT_TRUE(CloseWith(dlg, IDCANCEL));
  program::Exit(s);
}
