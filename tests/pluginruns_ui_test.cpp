// Plug-in runs in the whole program, driven as a user would: the invert
// filter of our test module (tests/plugins) applied through the effect
// engine under the alpha mask's modes and a calculate mode, read back by
// netpbm from the file Save As wrote and compared with the formulas, and
// undone exactly; through the plug-in server, the busy question while
// another run holds the server, and a file-format module writing a file that
// ImageMagick reads back; and the message of a module that asks for another
// host application.
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using tgafiles::Picture;
using tgafiles::ShowsAtFullSize;

// Commands of ZTEST.8BF's plug-ins, in the order of its descriptions.
enum { kInvert = 6901, kGradient = 6904, kSlowGradient = 6913, kSlowStart = 6914, kSlowInvert = 6915 };

using program::Running;

// The program in a folder of its own with `module` in PLUGINS; prepare makes
// the test's files there before the start.
Running StartWith(const std::string &name, const std::string &module, const std::string &args = "",
                  const std::function<void(const std::string &)> &prepare = nullptr,
                  const std::vector<std::string> &env = {}) {
  const std::string dir = ui::MakeZadiriFolder(name);
  if (dir.empty()) return {};
  const std::string plugins = ui::JoinPath(dir, "PLUGINS");
  CreateDirectoryA(plugins.c_str(), nullptr);
  const std::string from = ui::JoinPath(ui::TestsDir(), module);
  if (!CopyFileA(from.c_str(), ui::JoinPath(plugins, module.substr(module.find_last_of("\\/") + 1)).c_str(), FALSE))
    return {};
  if (prepare) prepare(dir);
  return program::StartIn(dir, args, env);
}

// Plug-ins run in the server program instead of in the program.
const std::vector<std::string> kThroughServer = {"ZADIRI_PLUGINSERVER=ZTEST.8BF"};
bool CopyServer(const std::string &dir) {
  return CopyFileA(ui::JoinPath(ui::BinDir(), "ROVIRA1.DLL").c_str(), ui::JoinPath(dir, "ROVIRA1.DLL").c_str(), FALSE);
}

// Chooses a plug-in filter and applies it to the whole image. Apply is
// asked again while the image is still held by the task before (refused
// without a word meanwhile), until done() holds or a message box comes.
bool ApplyFilter(const Running &r, int command, const std::function<bool()> &done) {
  ui::PostCommand(r.frame, command);
  return ui::PostCommandUntil(
      r.frame, CMD_EditApplyFull,
      [&] {
        if (HWND box = ui::FindDialog(r.app.pid)) {
          if (ui::ReadMessageBox(box).text != "Apply Effect to Full Image?") return true;
          ui::PressButton(box, IDOK);
          ui::WaitGone(box);
        }
        return done();
      },
      ui::kStartWait);
}

// A Targa file's colours and alpha as netpbm reads them (alpha in byte 3).
Picture ReadColoursAndAlpha(const std::string &tga) {
  Picture p = libfiles::ReadWithTool("tgatoppm IN", tga);
  const Picture a = libfiles::ReadWithTool("tgatoppm -alphaout=IN.alpha.pgm IN > /dev/null && cat IN.alpha.pgm", tga);
  if (a.w != p.w || a.h != p.h) return {};
  for (size_t i = 0; i < p.px.size(); i += 4) p.px[i + 3] = a.px[i];
  return p;
}

// Save As to a Targa file once the image is free; true once netpbm reads the file.
bool SaveAs(const Running &r, const std::string &name) {
  return program::SaveAsWhenFree(r, name) &&
         ui::WaitUntil([&] { return ui::FileExists(name) && ReadColoursAndAlpha(name).w > 0; });
}

int Mix(int old, int now, int w) { return w == 0 ? old : w == 255 ? now : (old * (255 - w) + now * w + 255) >> 8; }

TEST(PluginRunsUi, TheFilterAppliesThroughTheMaskAndCalculateModeAndUndoes) {
  const int w = 29, h = 17;
  Picture p = libfiles::MakeColours(w, h, 0, 1901);
  for (int i = 0; i < w * h; i++) {
    const uint8_t kEdges[] = {0, 255, 128};
    p.px[(size_t)i * 4 + 3] = i % 5 < 3 ? kEdges[i % 5] : (uint8_t)(i * 41);
  }
  Running r = StartWith("plugruns_mask", "plugins\\ZTEST.8BF", "in.tga", [&](const std::string &d) {
    std::ofstream(ui::JoinPath(d, "ZADIRI.INI")) << "FileOpenMode, 1\nUndoEnabled, 1\nWarningFlags, 0\n";
    ASSERT_TRUE(libfiles::MakeTargaWithAlpha(p, ui::JoinPath(d, "in.tga")));
  });
  ASSERT_TRUE(r.frame);
  HWND child = program::WaitFileChild(r, "in.tga");
  ASSERT_TRUE(child);
  ASSERT_EQ(ReadColoursAndAlpha(ui::JoinPath(r.dir, "in.tga")).px, p.px) << "the fixture as netpbm reads it";

  // Each case: the commands chosen before the filter, and each pixel's
  // expected bytes from the picture's (c colour, a alpha, x column).
  const struct {
    const char *name;
    std::vector<int> commands;
    std::function<int(int c, int a, int x)> colour, alpha;
  } cases[] = {
      {"inside the mask",
       {CMD_MaskUse, CMD_MaskInside},
       [](int c, int a, int) { return Mix(c, 255 - c, a); },
       [](int, int a, int) { return a; }},
      {"outside the mask",
       {CMD_MaskOutside},
       [](int c, int a, int) { return Mix(c, 255 - c, 255 - a); },
       [](int, int a, int) { return a; }},
      {"mask off, darker",
       {CMD_MaskOff, CMD_CalculateDarker},
       [](int c, int, int) { return std::min(c, 255 - c); },
       [](int, int a, int) { return a; }},
      // Building the mask, the filter gets the mask as its fourth plane and
      // writes its gradient there; the colours stay.
      {"building the mask",
       {CMD_CalculateNormal, CMD_MaskBuild},
       [](int c, int, int) { return c; },
       [&](int, int, int x) { return x * 255 / (w - 1); }},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(program::WaitPictureFree(r));
    for (int command : c.commands) ASSERT_TRUE(ui::PostCommand(r.frame, command));
    Picture want = p;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint8_t *px = want.row(y) + x * 4;
        const int a = px[3];
        for (int k = 0; k < 3; k++) px[k] = (uint8_t)c.colour(px[k], a, x);
        px[3] = (uint8_t)c.alpha(0, a, x);
      }
    const std::string name = "applied" + std::to_string(n++);
    // Chosen from its menu and applied with Edit > Apply Full (no question asked).
    ASSERT_TRUE(ui::PostCommand(r.frame, kInvert));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
    const std::string applied = ui::JoinPath(r.dir, name + ".tga");
    ASSERT_TRUE(SaveAs(r, applied));
    const Picture got = ReadColoursAndAlpha(applied);
    ASSERT_EQ(got.w, w);
    int wrong = 0;
    for (size_t i = 0; i < got.px.size(); i++) wrong += got.px[i] != want.px[i];
    EXPECT_EQ(wrong, 0) << "bytes differing from the formula";

    // Undo gives the picture back exactly.
    ASSERT_TRUE(program::WaitPictureFree(r));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
    const std::string undone = ui::JoinPath(r.dir, name + "-undone.tga");
    ASSERT_TRUE(SaveAs(r, undone));
    EXPECT_EQ(ReadColoursAndAlpha(undone).px, p.px);
  }
  ui::Screenshot(r.frame, "pluginruns_mask.bmp");
  r.app.Kill();
}

TEST(PluginRunsUi, EscDuringTheFilterLeavesThePictureAsItWasWithoutAMessage) {
  const int w = 23, h = 40;
  Picture p = libfiles::MakeColours(w, h, 0, 1915);
  for (int i = 0; i < w * h; i++) p.px[(size_t)i * 4 + 3] = (uint8_t)(i * 7);
  Running r = StartWith("plugruns_esc", "plugins\\ZTEST.8BF", "in.tga", [&](const std::string &d) {
    // The display follows every row written.
    std::ofstream(ui::JoinPath(d, "ZADIRI.INI"))
        << "FileOpenMode, 1\nUndoEnabled, 1\nWarningFlags, 0\nVICacheRows, 1\n";
    ASSERT_TRUE(libfiles::MakeTargaWithAlpha(p, ui::JoinPath(d, "in.tga")));
  });
  ASSERT_TRUE(r.frame);
  HWND child = program::WaitFileChild(r, "in.tga");
  ASSERT_TRUE(child);
  ASSERT_TRUE(program::WaitPictureFree(r));
  const std::vector<BYTE> before = ui::Capture(program::PaneOf(child), true).bgr;
  ASSERT_TRUE(ui::PostCommand(r.frame, kSlowInvert));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
  // Once the first rows show inverted, Esc pressed again and again on the
  // window while the filter goes on (a row a quarter of a second): keys for
  // a busy window go to its task.
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Capture(program::PaneOf(child), true).bgr != before; }));
  for (int i = 0; i < 300; i++) {
    ui::PostKey(child, VK_ESCAPE);
    ui::Pause(5);
  }
  const std::string out = ui::JoinPath(r.dir, "out.tga");
  ASSERT_TRUE(SaveAs(r, out));
  const Picture back = ReadColoursAndAlpha(out);
  ASSERT_EQ(back.px.size(), p.px.size());
  int changed = 0;
  for (size_t i = 0; i < p.px.size(); i++) changed += back.px[i] != p.px[i];
  EXPECT_EQ(changed, 0) << "bytes changed";
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  r.app.Kill();
}

// The plug-in server's process, found by the title the program gives its window.
DWORD ServerProcess() {
  HWND w = ui::FindTop({.title = "ZAN 16-bit Plugin Server"});
  DWORD pid = 0;
  if (w) GetWindowThreadProcessId(w, &pid);
  return pid;
}

// The gradient of the test module's acquire plug-ins (rows bottom first).
Picture Gradient() {
  const int w = 37, h = 23;
  Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *o = p.row(h - 1 - y) + x * 4;
      o[2] = (uint8_t)(x * 255 / (w - 1)), o[1] = (uint8_t)(y * 255 / (h - 1)), o[0] = (uint8_t)((x + y) * 3 & 255);
    }
  return p;
}

TEST(PluginRunsUi, ARunFindingTheServerBusyAsksAndCancelShowsNothingMore) {
  Running r = StartWith(
      "plugruns_busy", "plugins\\ZTEST.8BF", "", [](const std::string &d) { ASSERT_TRUE(CopyServer(d)); },
      kThroughServer);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitUntil([&] { return ServerProcess() != 0; }));
  // The slow gradient asks for its rows one by one; while it runs, the slow
  // start takes the server for seconds: the gradient's next request (one
  // that does not wait, selector 2) finds it busy and asks.
  ASSERT_TRUE(ui::PostCommand(r.frame, kSlowGradient));
  HWND slow = program::WaitImageChild(r);
  ASSERT_TRUE(slow);
  ASSERT_TRUE(ui::PostCommand(r.frame, kSlowStart));
  HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kStartWait);
  ASSERT_TRUE(box);
  const ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  EXPECT_EQ(info.caption, "Plugin Transport Layer");
  EXPECT_EQ(info.text, "The plugin transport server 'Local Win16' is busy, click 'Retry' to wait another 5 seconds.");
  std::vector<std::string> buttons;
  for (const ui::Button &b : info.buttons) buttons.push_back(b.text);
  EXPECT_EQ(buttons, (std::vector<std::string>{"Retry", "Cancel"}));
  ui::Screenshot(box, "pluginruns_busy.bmp");
  ASSERT_TRUE(ui::PressButton(box, IDCANCEL));
  ui::WaitGone(box);
  // Cancelled: the slow gradient's window goes without a message of its own.
  // The slow start then delivers its gradient; should its own rows find the
  // server busy with the cancelled run's last requests, it asks too, and
  // Retry waits on. No other box comes.
  EXPECT_TRUE(ui::WaitUntil([&] { return !IsWindow(slow); }, ui::kStartWait));
  HWND started = nullptr;
  std::vector<std::string> others;
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        if (HWND more = ui::FindDialog(r.app.pid)) {
          const ui::MessageBoxInfo m = ui::ReadMessageBox(more);
          if (m.text == info.text) {
            ui::PressButton(more, IDRETRY);
          } else {
            others.push_back(m.text);
            ui::PressButton(more, IDOK);
          }
          ui::WaitGone(more);
        }
        HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
        started = ui::FindChild(mdi, {.cls = "CHILDCLASS", .visible = true});
        return started && ShowsAtFullSize(program::PaneOf(started), Gradient());
      },
      ui::kStartWait));
  EXPECT_TRUE(others.empty()) << others.front();
  EXPECT_TRUE(r.app.Running());
  r.app.Kill();
}

TEST(PluginRunsUi, AFormatModuleInTheServerWritesAFileImageMagickReads) {
  const Picture want = libfiles::MakeColours(27, 15, 0, 77);
  std::string file;
  Running r = StartWith(
      "plugruns_format", "plugins\\ZTEST.8BF", "netpbm.ppx",
      [&](const std::string &d) {
        ASSERT_TRUE(CopyServer(d));
        file = ui::JoinPath(d, "netpbm.ppx");
        ASSERT_TRUE(libfiles::MakeWithTool("pamtopnm SRC", want, file));
      },
      kThroughServer);
  ASSERT_TRUE(r.frame);
  HWND child = program::WaitImageChild(r, "netpbm.ppx (1:1)");
  ASSERT_TRUE(child) << "the .PPX file did not open through the server";
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(program::PaneOf(child), want); }));
  EXPECT_NE(ServerProcess(), 0u);
  Picture inverted = want;
  for (size_t i = 0; i < inverted.px.size(); i++)
    if (i % 4 != 3) inverted.px[i] = (uint8_t)(255 - inverted.px[i]);
  ASSERT_TRUE(ApplyFilter(r, kInvert, [&] { return ShowsAtFullSize(program::PaneOf(child), inverted); }));
  bool asked = false;
  ASSERT_TRUE(ui::PostCommandUntil(
      r.frame, CMD_FileSave,
      [&] {
        HWND box = ui::FindDialog(r.app.pid);
        if (!box) return false;
        asked = ui::ReadMessageBox(box).text == "Save This Image?";
        ui::PressButton(box, asked ? IDOK : IDCANCEL);
        ui::WaitGone(box);
        return asked;
      },
      ui::kStartWait));
  Picture read;
  EXPECT_TRUE(ui::WaitUntil([&] {
    read = libfiles::ReadWithTool("/usr/bin/convert IN ppm:-", file);
    if (read.w != inverted.w || read.h != inverted.h) return false;
    for (size_t i = 0; i < read.px.size(); i++)
      if (i % 4 != 3 && read.px[i] != inverted.px[i]) return false;
    return true;
  })) << "the file written through the server is not the inverted picture ("
      << read.w << "x" << read.h << ")";
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  r.app.Kill();
}

TEST(PluginRunsUi, AModuleForAnotherHostIsPassedOverWithAMessageUnlessTurnedOff) {
  const struct {
    int disable;
    bool message;
  } cases[] = {{0, true}, {1, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.disable);
    Running r =
        StartWith("plugruns_host" + std::to_string(c.disable), "host\\ZHOST.8BF", "", [&](const std::string &d) {
          std::ofstream(ui::JoinPath(d, "ZADIRI.INI")) << "PluginDisableHostErrorMsg, " << c.disable << "\n";
        });
    ASSERT_TRUE(r.frame);
    if (c.message) {
      HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kStartWait);
      ASSERT_TRUE(box);
      EXPECT_EQ(ui::ReadMessageBox(box).text,
                "One or more of the plugin modules required a specific host application. These modules are not "
                "compatible with this program.");
      ui::Screenshot(box, "pluginruns_host.bmp");
      ui::PressButton(box, IDOK);
      ui::WaitGone(box);
    }
    // The first box after start-up is the one File > Thumbnails brings: the
    // scan said nothing before it.
    HWND box = nullptr;
    ASSERT_TRUE(ui::PostCommandUntil(
        r.frame, CMD_FileThumbnails, [&] { return (box = ui::FindDialog(r.app.pid)) != nullptr; }, ui::kStartWait));
    EXPECT_EQ(ui::Text(box), "Thumbnails Browser");
    r.app.Kill();
  }
}

}  // namespace

// A filter is told the picture's resolution and the two colour wells: the
// test Invert writes what its record said beside itself, on a 150 x 120 dpi
// TIFF made by ImageMagick, with the wells set in the settings file.
TEST(PluginRunsUi, AFilterIsToldThePicturesResolutionAndTheColourWells) {
  Running r = StartWith("plugruns_record", "plugins\\ZTEST.8BF", "in.tif", [&](const std::string &d) {
    std::ofstream(ui::JoinPath(d, "ZADIRI.INI")) << "PrimaryColor, 1E140AFF000000000000000000000000\n"
                                                    "SecondaryColor, 6496C8FF000000000000000000000000\n";
    ASSERT_TRUE(
        hostcmd::Run("/usr/bin/convert -size 12x8 xc:gray60 -depth 8 -type TrueColor -units PixelsPerInch "
                     "-density 150x120 -compress none tif:-",
                     ui::JoinPath(d, "in.tif")));
  });
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(program::WaitFileChild(r, "in.tif"));
  const std::string told = ui::JoinPath(r.dir, "PLUGINS\\FILTER.TXT");
  std::string line;
  const auto said = [&] {
    std::ifstream f(told);
    return std::getline(f, line) && line.find(" rgb ") != std::string::npos;
  };
  ASSERT_TRUE(ApplyFilter(r, kInvert, said));
  // 16.16 fixed resolutions; plane bytes red, green, blue; 16-bit RGB.
  EXPECT_EQ(line, "res 9830400 7864320 fore 10 20 30 0 back 200 150 100 0 rgb 2570 5140 7710 51400 38550 25700");
  r.app.Kill();
}

// A plug-in filter as the effect of a fill: the seed fill marks the area,
// Enter runs the filter through it, and only the area is inverted.
TEST(PluginRunsUi, AFilterAppliesThroughTheFillOverlay) {
  const int w = 23, h = 15;
  Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  const auto inside = [](int x, int ty) { return x >= 5 && x <= 14 && ty >= 3 && ty <= 9; };  // ty from the top
  for (int ty = 0; ty < h; ty++)
    for (int x = 0; x < w; x++) {
      uint8_t *px = p.row(h - 1 - ty) + x * 4;
      const uint8_t c[4] = {30, 60, (uint8_t)(inside(x, ty) ? 200 : 90), 255};
      memcpy(px, c, 4);
    }
  Running r = StartWith("plugruns_fill", "plugins\\ZTEST.8BF", "in.tga", [&](const std::string &d) {
    std::ofstream(ui::JoinPath(d, "ZADIRI.INI")) << "FileOpenMode, 1\nUndoEnabled, 1\nWarningFlags, 0\n";
    ASSERT_TRUE(libfiles::MakeTargaWithAlpha(p, ui::JoinPath(d, "in.tga")));
  });
  ASSERT_TRUE(r.frame);
  HWND pane = program::PaneOf(program::WaitFileChild(r, "in.tga"));
  ASSERT_TRUE(pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(pane, p); }));
  ASSERT_TRUE(ui::PostCommand(r.frame, kInvert));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_ToolsFills));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostClick(pane, 8, 5));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostChars(pane, "\r"));
  Picture want = p;
  for (int ty = 0; ty < h; ty++)
    for (int x = 0; x < w; x++)
      if (inside(x, ty))
        for (int k = 0; k < 3; k++) want.row(h - 1 - ty)[x * 4 + k] ^= 255;
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(pane, want); }, ui::kStartWait));
  const std::string applied = ui::JoinPath(r.dir, "applied.tga");
  ASSERT_TRUE(SaveAs(r, applied));
  EXPECT_EQ(ReadColoursAndAlpha(applied).px, want.px);
  r.app.Kill();
}
