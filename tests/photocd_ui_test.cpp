// Photo CD images in the whole program: packs written by ImageMagick opened
// from the command line through the PhotoCD Options dialog at each base
// resolution and compared on the screen with ImageMagick's own decode; a
// pack without the resolution asked for; Esc between bands.
#include "tests/support/hostcmd.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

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

// ImageMagick's decode of a resolution (its scene 1 Base/16, 2 Base/4, 3 Base).
Rgb ImageMagickDecode(const std::string &pack, int scene) {
  const std::string out = pack + std::to_string(scene) + ".ppm";
  if (!hostcmd::Run("convert '" + hostcmd::HostPath(pack) + "[" + std::to_string(scene) + "]' ppm:-", out)) return {};
  return ParsePpm(ReadAll(out));
}

struct Running {
  ui::Process app;
  HWND frame = nullptr, mdi = nullptr;
};

std::string MakeFolder(const char *name, const std::string &ini) {
  const std::string dir = ui::MakeProgramFolder(
      name, {ui::ProgramPath(), ui::JoinPath(ui::BinDir(), "ZARAZ.DLL"), ui::JoinPath(ui::BinDir(), "PCDLIB32.DLL")});
  if (!dir.empty()) std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << ini;
  return dir;
}

Running Start(const std::string &dir, const std::string &args) {
  Running r;
  r.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), args, dir);
  if (r.app) r.frame = r.app.WaitFrame("FRAMECLASS");
  if (r.frame) r.mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  return r;
}

// The PhotoCD Options dialog: picks the radio button and presses OK.
bool ChooseResolution(const Running &r, int radio, const std::string &shot = "") {
  HWND dlg = ui::WaitTop({.title = "PhotoCD Options", .pid = r.app.pid, .visible = true});
  if (!dlg) return false;
  if (!shot.empty()) ui::Screenshot(dlg, shot);
  HWND button = ui::FindChild(dlg, {.id = radio});
  if (!button || !ui::IsEnabled(button)) return false;
  const RECT c = ui::ClientRect(button);
  ui::Click(button, 6, c.bottom / 2);
  if (!ui::WaitUntil([&] { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; })) return false;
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
      worst = std::max({worst, std::abs(GetRValue(c) - s[0]), std::abs(GetGValue(c) - s[1]), std::abs(GetBValue(c) - s[2])});
    }
  return worst;
}

TEST(PhotoCD, EachBaseResolutionShowsImageMagicksPicture) {
  const std::string dir = MakeFolder("pcd_res", "PhotoCDuseKodakDLL, 127\nPhotoCDrowsPerStrip, 50\nFileOpenMode, 1\n");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(MakePack(dir, "pack.pcd"));
  struct Case {
    int radio, scene, w, h;
  } cases[] = {{IDC_PCD_RES128, 1, 192, 128}, {IDC_PCD_RES256, 2, 384, 256}, {IDC_PCD_RES512, 3, 768, 512}};
  bool shot = false;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.scene);
    const Rgb want = ImageMagickDecode(ui::JoinPath(dir, "pack.pcd"), k.scene);
    ASSERT_EQ(want.w, k.w);
    ASSERT_EQ(want.h, k.h);
    Running r = Start(dir, "pack.pcd");
    ASSERT_TRUE(r.mdi);
    ASSERT_TRUE(ChooseResolution(r, k.radio, shot ? "" : ui::JoinPath(dir, "photocd_options.bmp")));
    shot = true;
    HWND child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "pack.pcd", .visible = true}, ui::kStartWait);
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
  Running r = Start(dir, "cut.pcd");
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
  ui::WaitGone(box);
  ui::Pause(300);
  EXPECT_EQ(ui::FindChild(r.mdi, {.cls = "CHILDCLASS"}), nullptr);
  r.app.Kill();
}

TEST(PhotoCD, EscBetweenBandsCancelsAndLeavesNoWindow) {
  // One row a band at Base: hundreds of bands, with time to press Esc.
  const std::string dir = MakeFolder("pcd_esc", "PhotoCDuseKodakDLL, 127\nPhotoCDrowsPerStrip, 1\n");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(MakePack(dir, "pack.pcd"));
  Running r = Start(dir, "pack.pcd");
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

}  // namespace
