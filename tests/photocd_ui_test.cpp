// Photo CD images in the whole program: packs written by ImageMagick opened
// from the command line through the PhotoCD Options dialog at each base
// resolution and compared on the screen with ImageMagick's own decode; a
// pack without the resolution asked for; Esc between bands.
#include "tests/support/hostcmd.h"
#include "resources/resource.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // top row first, red, green, blue
};

std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

Rgb ParsePpm(const std::string &ppm) {
  Rgb p;
  int w = 0, h = 0, max = 0, used = 0;
  if (sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) return p;
  const size_t start = (size_t)used + 1;
  if (ppm.size() < start + (size_t)w * h * 3) return p;
  p.w = w, p.h = h;
  p.px.assign(ppm.begin() + (ptrdiff_t)start, ppm.begin() + (ptrdiff_t)(start + (size_t)w * h * 3));
  return p;
}

// A smooth picture of many colours, 768 x 512, as ImageMagick's Photo CD pack.
bool MakePack(const std::string &dir, const std::string &name) {
  const std::string ppm = ui::JoinPath(dir, "in.ppm");
  {
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n768 512\n255\n";
    for (int y = 0; y < 512; y++)
      for (int x = 0; x < 768; x++) {
        const char px[3] = {(char)(x * 255 / 767), (char)(y * 255 / 511),
                            (char)(128 + 100 * std::sin(x / 60.0) * std::cos(y / 45.0))};
        f.write(px, 3);
      }
  }
  return hostcmd::Run("convert '" + hostcmd::HostPath(ppm) + "' PCD:-", ui::JoinPath(dir, name));
}

// ImageMagick's decodes of resolutions (its scene 1 Base/16, 2 Base/4, 3
// Base), in one start of the host's shell, in the order of scenes.
std::vector<Rgb> ImageMagickDecodes(const std::string &pack, const std::vector<int> &scenes) {
  const auto out = [&](int scene) { return pack + std::to_string(scene) + ".ppm"; };
  std::vector<hostcmd::Job> jobs;
  for (int scene : scenes)
    jobs.push_back({"convert '" + hostcmd::HostPath(pack) + "[" + std::to_string(scene) + "]' ppm:-", out(scene)});
  hostcmd::RunEach(jobs);  // a decode that failed is an empty picture
  std::vector<Rgb> decoded;
  for (int scene : scenes) decoded.push_back(ParsePpm(ReadAll(out(scene))));
  return decoded;
}

using program::Running;

const char kEveryResolution[] = "PhotoCDuseKodakDLL, 127\nPhotoCDrowsPerStrip, 50\nFileOpenMode, 1\n";

// The program with the image-format library and the Photo CD library beside
// it and the settings ini; with ini null, the settings its first start wrote.
std::string MakeFolder(const char *name, const char *ini) {
  if (!ini) return program::FirstStartFolder(name);
  std::string dir = ui::MakeZadiriFolder(name);
  if (!dir.empty() &&
      !CopyFileA(ui::JoinPath(ui::BinDir(), "PCDLIB32.DLL").c_str(), ui::JoinPath(dir, "PCDLIB32.DLL").c_str(), FALSE))
    dir.clear();
  if (!dir.empty()) std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << ini;
  return dir;
}

// The PhotoCD Options dialog: picks the radio button and presses OK.
bool ChooseResolution(const Running &r, int radio, const std::string &shot = "") {
  HWND dlg = ui::WaitTop({.title = "PhotoCD Options", .pid = r.app.pid, .visible = true});
  if (!dlg) return false;
  HWND button = ui::FindChild(dlg, {.id = radio});
  if (!button || !ui::IsEnabled(button)) return false;
  if (!ui::PressButton(dlg, radio)) return false;
  if (!ui::WaitUntil([&] { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; })) return false;
  if (!shot.empty()) ui::Screenshot(dlg, shot);
  return ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg);
}

// The largest difference of a channel between the pane and the picture; -1
// when the pane does not show the picture at its size.
int LargestDifference(HWND pane, const Rgb &p) {
  ui::Picture shot = ui::Capture(pane, true);
  if (shot.width != p.w || shot.height != p.h) return -1;
  int worst = 0;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      const uint8_t *s = &p.px[((size_t)y * p.w + x) * 3];
      const COLORREF c = shot.At(x, y);
      worst = std::max(
          {worst, std::abs(GetRValue(c) - s[0]), std::abs(GetGValue(c) - s[1]), std::abs(GetBValue(c) - s[2])});
    }
  return worst;
}

TEST(PhotoCD, EachBaseResolutionShowsImageMagicksPicture) {
  // At the settings a first start writes, the image-format library reads the
  // base resolutions; with every resolution handed to the Photo CD library,
  // that library reads them in bands.
  struct Case {
    const char *ini;
    int radio, scene, w, h;
  } cases[] = {{nullptr, IDC_PCD_RES128, 1, 192, 128},          {nullptr, IDC_PCD_RES256, 2, 384, 256},
               {nullptr, IDC_PCD_RES512, 3, 768, 512},          {kEveryResolution, IDC_PCD_RES128, 1, 192, 128},
               {kEveryResolution, IDC_PCD_RES256, 2, 384, 256}, {kEveryResolution, IDC_PCD_RES512, 3, 768, 512}};
  std::string dir, pack;     // the pack made once, copied to the folders after
  std::vector<Rgb> decoded;  // ImageMagick's, of scenes 1 to 3
  bool shot = false;
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.scene) + (k.ini ? " every resolution through the Photo CD library" : " first start"));
    if (&k == cases || k.ini != (&k)[-1].ini) {
      dir = MakeFolder(k.ini ? "pcd_res" : "pcd_res_first", k.ini);
      ASSERT_FALSE(dir.empty());
      if (pack.empty()) {
        ASSERT_TRUE(MakePack(dir, "pack.pcd"));
        pack = ui::JoinPath(dir, "pack.pcd");
        decoded = ImageMagickDecodes(pack, {1, 2, 3});
      } else {
        ASSERT_TRUE(CopyFileA(pack.c_str(), ui::JoinPath(dir, "pack.pcd").c_str(), FALSE));
      }
    }
    const Rgb &want = decoded[(size_t)k.scene - 1];
    ASSERT_EQ(want.w, k.w);
    ASSERT_EQ(want.h, k.h);
    Running r = program::StartIn(dir, "pack.pcd");
    ASSERT_TRUE(r.mdi);
    ASSERT_TRUE(ChooseResolution(r, k.radio, shot ? "" : ui::JoinPath(dir, "photocd_options.bmp")));
    shot = true;
    HWND child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "pack.pcd", .visible = true}, ui::kStartWait);
    if (HWND box = child ? nullptr : ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait))
      ADD_FAILURE() << "said instead: " << ui::ReadMessageBox(box).text;
    ASSERT_TRUE(child);
    HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
    ASSERT_TRUE(pane);
    // The picture is read once the pane's whole picture lies within the
    // tolerance (rows arrive band by band).
    int worst = -1;
    ui::WaitUntil([&] { return (worst = LargestDifference(pane, want)) >= 0 && worst <= 3; }, ui::kStartWait);
    printf("%dx%d: largest difference from ImageMagick %d\n", k.w, k.h, worst);
    EXPECT_GE(worst, 0);
    EXPECT_LE(worst, 3);
    r.app.Kill();
  }
}

TEST(PhotoCD, MissingResolutionSaysSoAndLeavesNoWindow) {
  const std::string dir = MakeFolder("pcd_missing", "PhotoCDuseKodakDLL, 127\n");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(MakePack(dir, "whole.pcd"));
  // Only Base/16 is whole in the first 45056 bytes.
  const std::string bytes = ReadAll(ui::JoinPath(dir, "whole.pcd"));
  ASSERT_GT(bytes.size(), 45056u);
  std::ofstream(ui::JoinPath(dir, "cut.pcd"), std::ios::binary).write(bytes.data(), 45056);
  Running r = program::StartIn(dir, "cut.pcd");
  ASSERT_TRUE(r.mdi);
  HWND dlg = ui::WaitTop({.title = "PhotoCD Options", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(dlg);
  // The dialog offers what the pack holds.
  EXPECT_TRUE(ui::IsEnabled(ui::FindChild(dlg, {.id = IDC_PCD_RES128})));
  for (int id : {IDC_PCD_RES256, IDC_PCD_RES512, IDC_PCD_RES1024, IDC_PCD_RES2048, IDC_PCD_RES4096})
    EXPECT_FALSE(ui::IsEnabled(ui::FindChild(dlg, {.id = id}))) << id;
  // The fallback, 512 x 768, is not in the pack either.
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  HWND box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  const ui::MessageBoxInfo m = ui::ReadMessageBox(box);
  EXPECT_EQ(m.text, "Desired Resolution Image Not In Pack");
  EXPECT_EQ(m.caption, "PhotoCD Error");
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  ASSERT_TRUE(ui::Settle(r.frame));
  EXPECT_EQ(ui::FindChild(r.mdi, {.cls = "CHILDCLASS"}), nullptr);
  r.app.Kill();
}

TEST(PhotoCD, EscBetweenBandsCancelsAndLeavesNoWindow) {
  // One row a band at Base: hundreds of bands, with time to press Esc.
  const std::string dir = MakeFolder("pcd_esc", "PhotoCDuseKodakDLL, 127\nPhotoCDrowsPerStrip, 1\n");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(MakePack(dir, "pack.pcd"));
  Running r = program::StartIn(dir, "pack.pcd");
  ASSERT_TRUE(r.mdi);
  ASSERT_TRUE(ChooseResolution(r, IDC_PCD_RES512));
  HWND child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "pack.pcd", .visible = true}, ui::kStartWait);
  ASSERT_TRUE(child);
  HWND box = nullptr;
  // The release of Esc is what a task looks for (the press is the frame's
  // accelerator); the child hands keys to the task holding its image.
  for (int tries = 0; tries < 50 && !box; tries++) {
    PostMessageA(child, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    box = ui::WaitDialog(r.app.pid, nullptr, 200);
  }
  ASSERT_TRUE(box);
  const ui::MessageBoxInfo m = ui::ReadMessageBox(box);
  // Between bands the load ends as cancelled; inside a band the library's
  // abort says so in its own words.
  EXPECT_TRUE(m.text == "Cancelled By User" || m.text == "PhotoCD Read Cancelled by User") << m.text;
  ui::PressButton(box, IDOK);
  ui::WaitGone(box);
  EXPECT_TRUE(ui::WaitGone(child));
  r.app.Kill();
}

// Four flat quarters, so that every pixel near a quarter's middle has the
// quarter's PhotoYCC whatever the chroma interpolation.
bool MakeQuartersPack(const std::string &dir, const std::string &name) {
  const std::string ppm = ui::JoinPath(dir, "quarters.ppm");
  {
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n768 512\n255\n";
    const uint8_t colours[4][3] = {{200, 50, 50}, {40, 160, 90}, {90, 90, 220}, {128, 128, 128}};
    for (int y = 0; y < 512; y++)
      for (int x = 0; x < 768; x++) f.write((const char *)colours[(y / 256) * 2 + x / 384], 3);
  }
  return hostcmd::Run("convert '" + hostcmd::HostPath(ppm) + "' PCD:-", ui::JoinPath(dir, name));
}

// Answers a common file dialog with a full path.
bool AnswerFileDialog(DWORD pid, const char *title, const std::string &path) {
  HWND dlg = ui::WaitTop({.title = title, .pid = pid, .visible = true});
  if (!dlg) return false;
  HWND edit = nullptr;
  for (HWND w : ui::ChildWindows(dlg, {.cls = "Edit"}))
    if (ui::IsShown(w)) edit = w;
  if (!edit) return false;
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)path.c_str());
  return ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg);
}

TEST(PhotoCD, ColourCorrectionCurveLoadedAndTakenChangesThePixels) {
  // The default mask leaves the base resolutions to the image-format
  // library; OK in the colour correction hands every one to the Photo CD library.
  const std::string dir = MakeFolder("pcd_curve", "PhotoCDuseKodakDLL, 64\n");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(MakeQuartersPack(dir, "quarters.pcd"));
  // A curve file of our own: the levels turned upside down.
  {
    std::ofstream f(ui::JoinPath(dir, "invert.plt"));
    for (int i = 0; i < 361; i++) {
      if (i && i % 20 == 0) f << "\n";
      char v[8];
      snprintf(v, sizeof v, "%4d", 255 - i * 255 / 360);
      f << v;
    }
    f << "\n";
  }
  Running r = program::StartIn(dir, "quarters.pcd");
  ASSERT_TRUE(r.mdi);
  HWND options = ui::WaitTop({.title = "PhotoCD Options", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(options);
  ASSERT_TRUE(ui::PressButton(options, IDC_PCD_COLORCORRECT));
  HWND cc = ui::WaitTop({.title = "PhotoCD Color Correction", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(cc);
  ASSERT_TRUE(ui::PressButton(cc, IDC_PCD_LOAD));
  ASSERT_TRUE(AnswerFileDialog(r.app.pid, "Load PhotoCD Lut File", ui::JoinPath(dir, "invert.plt")));
  // The loaded curve is the custom one now, shown in its list.
  HWND list = ui::FindChild(cc, {.id = IDC_PCD_CURVES});
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(list, CB_GETCURSEL, 0, 0) == 10; }));
  ui::SettledCapture(cc);  // painted before the picture is taken
  ui::Screenshot(cc, ui::JoinPath(dir, "colour_correction.bmp"));
  ASSERT_TRUE(ui::PressButton(cc, IDOK));
  ASSERT_TRUE(ui::WaitGone(cc));
  ASSERT_TRUE(ChooseResolution(r, IDC_PCD_RES128));
  HWND child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "quarters.pcd", .visible = true}, ui::kStartWait);
  ASSERT_TRUE(child);
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  // What the curve says at each quarter's middle, from the pack's own PhotoYCC
  // bytes (Base/16 at sector 4: two rows of luma, then each chroma at half width).
  const std::string pack = ReadAll(ui::JoinPath(dir, "quarters.pcd"));
  ASSERT_GE(pack.size(), 0xB000u);
  const uint8_t *base = (const uint8_t *)pack.data() + 0x2000;
  struct Spot {
    int x, y;
  } spots[] = {{48, 32}, {144, 32}, {48, 96}, {144, 96}};
  for (const Spot &s : spots) {
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
    const uint8_t *group = base + (s.y / 2) * 192 * 3;
    const double y = 1.3584 * group[(s.y & 1) * 192 + s.x], c1 = 2.2179 * (group[384 + s.x / 2] - 156),
                 c2 = 1.8215 * (group[384 + 96 + s.x / 2] - 137);
    const double level[3] = {y + c2, y - 0.194 * c1 - 0.509 * c2, y + c1};
    int want[3];
    for (int c = 0; c < 3; c++) want[c] = 255 - std::min(360, std::max(0, (int)std::lround(level[c]))) * 255 / 360;
    COLORREF got = 0;
    ui::WaitUntil(
        [&] {
          got = ui::PixelAt(pane, s.x, s.y);
          return std::abs(GetRValue(got) - want[0]) <= 1 && std::abs(GetGValue(got) - want[1]) <= 1 &&
                 std::abs(GetBValue(got) - want[2]) <= 1;
        },
        ui::kStartWait);
    EXPECT_NEAR(GetRValue(got), want[0], 1);
    EXPECT_NEAR(GetGValue(got), want[1], 1);
    EXPECT_NEAR(GetBValue(got), want[2], 1);
  }
  r.app.Kill();
}

// The curve editor's graph: a point added on the curve and dragged down
// changes the preview; a right click takes the drag back, leaving the
// editor's straight curve current, whose levels the opened picture then shows.
TEST(PhotoCD, CurveEditorDragIsUndoneByARightClick) {
  const std::string dir = MakeFolder("pcd_graph", nullptr);
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(MakeQuartersPack(dir, "quarters.pcd"));
  Running r = program::StartIn(dir, "quarters.pcd");
  ASSERT_TRUE(r.mdi);
  HWND options = ui::WaitTop({.title = "PhotoCD Options", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(options);
  ASSERT_TRUE(ui::PressButton(options, IDC_PCD_COLORCORRECT));
  HWND cc = ui::WaitTop({.title = "PhotoCD Color Correction", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(cc && ui::Foreground(cc));
  HWND graph = ui::FindChild(cc, {.id = IDC_PCD_GRAPH}), preview = ui::FindChild(cc, {.id = IDC_PCD_PREVIEW});
  HWND list = ui::FindChild(cc, {.id = IDC_PCD_CURVES});
  ASSERT_TRUE(graph && preview && list);
  const RECT g = ui::ClientRect(graph);
  const int W = g.right - 3, H = g.bottom - 3;
  // The editor's curve is straight at first: level x shows x * 255 / 360.
  const int x = 90, y = x * 255 / 360;
  const POINT from = {(x * W + 180) / 360 + 1, H - (y * H + 127) / 255 + 1};
  const ui::Picture before = ui::Capture(preview, true);
  ASSERT_TRUE(ui::Drag(graph, from, POINT{from.x, from.y + 30}));
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(list, CB_GETCURSEL, 0, 0) == 10; }));
  ui::Picture dragged;
  EXPECT_TRUE(ui::WaitUntil([&] {
    dragged = ui::Capture(preview, true);
    return dragged.width > 0 && dragged.bgr != before.bgr;
  }));
  ASSERT_TRUE(ui::Click(graph, from.x, from.y + 30, ui::kRight));
  ui::Picture undone;
  EXPECT_TRUE(ui::WaitUntil([&] {
    undone = ui::Capture(preview, true);
    return undone.width > 0 && undone.bgr != dragged.bgr;
  }));
  ASSERT_TRUE(ui::PressButton(cc, IDOK));
  ASSERT_TRUE(ui::WaitGone(cc));
  ASSERT_TRUE(ChooseResolution(r, IDC_PCD_RES128));
  HWND child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "quarters.pcd", .visible = true}, ui::kStartWait);
  ASSERT_TRUE(child);
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  const std::string pack = ReadAll(ui::JoinPath(dir, "quarters.pcd"));
  const uint8_t *base = (const uint8_t *)pack.data() + 0x2000;
  for (POINT s : {POINT{48, 32}, POINT{144, 96}}) {
    const uint8_t *group = base + (s.y / 2) * 192 * 3;
    const double l = 1.3584 * group[(s.y & 1) * 192 + s.x], c1 = 2.2179 * (group[384 + s.x / 2] - 156),
                 c2 = 1.8215 * (group[384 + 96 + s.x / 2] - 137);
    const double level[3] = {l + c2, l - 0.194 * c1 - 0.509 * c2, l + c1};
    int want[3];
    for (int c = 0; c < 3; c++) want[c] = std::min(360, std::max(0, (int)std::lround(level[c]))) * 255 / 360;
    COLORREF got = 0;
    ui::WaitUntil(
        [&] {
          got = ui::PixelAt(pane, s.x, s.y);
          return std::abs(GetRValue(got) - want[0]) <= 1 && std::abs(GetGValue(got) - want[1]) <= 1 &&
                 std::abs(GetBValue(got) - want[2]) <= 1;
        },
        ui::kStartWait);
    EXPECT_NEAR(GetRValue(got), want[0], 1) << s.x;
    EXPECT_NEAR(GetGValue(got), want[1], 1) << s.x;
    EXPECT_NEAR(GetBValue(got), want[2], 1) << s.x;
  }
  r.app.Kill();
}

}  // namespace
