// Plug-ins in the whole program, driven as a user would: our test modules
// (tests/plugins) in the PLUGINS folder; the acquire module's gradient shown
// in a new window, the invert filter applied to the whole image, the export
// module writing the image to a PPM that ImageMagick reads back, a ".PPX"
// file made by netpbm opened through the file-format module, the faulting
// filters' messages with the program going on, the bad acquire cases refused
// with their numbers, File > Acquire running the default
// plug-in, Ctrl at start-up skipping the scan, and a module of 101 filter
// descriptions whose hundredth runs as command 7000.
#include "resources/resource.h"
#include "tests/support/libfiles.h"
#include "tests/uidriver/uidriver.h"
#include <fstream>
#include <gtest/gtest.h>

namespace {

using tgafiles::Picture;
using tgafiles::ShowsAtFullSize;

// Commands of ZTEST.8BF's plug-ins, in the order of its descriptions.
enum {
  kInvert = 6901, kDivideByZero, kNullPointer, kGradient, kTooWide, kPlaneFive, kHugeBuffer, kExport,
};

struct Running {
  ui::Process app;
  HWND frame = nullptr;
};

Running StartWith(const std::string &name, const std::string &module, const std::string &args = "",
                  const std::function<void(const std::string &)> &prepare = nullptr) {
  Running r;
  const std::string dir = ui::MakeZadiriFolder(name);
  if (dir.empty()) return r;
  const std::string plugins = ui::JoinPath(dir, "PLUGINS");
  CreateDirectoryA(plugins.c_str(), nullptr);
  const std::string from = ui::JoinPath(ui::TestsDir(), module);
  if (!CopyFileA(from.c_str(), ui::JoinPath(plugins, module.substr(module.find_last_of("\\/") + 1)).c_str(), FALSE))
    return r;
  if (prepare) prepare(dir);
  r.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), args, dir);
  if (r.app) r.frame = r.app.WaitFrame("FRAMECLASS");
  return r;
}

HWND WaitImageChild(const Running &r, const char *title = nullptr) {
  HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  return mdi ? ui::WaitChild(mdi, {.cls = "CHILDCLASS", .title = title, .visible = true}) : nullptr;
}
HWND PaneOf(HWND child) { return ui::FindChild(child, {.cls = "CHILDIMAGECLASS"}); }

// The module's gradient by its formula (rows bottom first, as Picture keeps them).
Picture Gradient(bool inverted) {
  const int w = 37, h = 23;
  Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *o = p.row(h - 1 - y) + x * 4;
      uint8_t rgb[3] = {(uint8_t)(x * 255 / (w - 1)), (uint8_t)(y * 255 / (h - 1)), (uint8_t)((x + y) * 3 & 255)};
      for (uint8_t &c : rgb)
        if (inverted) c = (uint8_t)(255 - c);
      o[0] = rgb[2], o[1] = rgb[1], o[2] = rgb[0], o[3] = 0;
    }
  return p;
}

// The next message box's text, answered with OK; "" when none comes.
std::string NextBoxText(const Running &r) {
  HWND box = ui::WaitDialog(r.app.pid);
  if (!box) return "";
  std::string text = ui::ReadMessageBox(box).text;
  ui::PressButton(box, IDOK);
  ui::WaitGone(box);
  return text;
}

// Chooses a plug-in filter and applies it to the whole image, answering the
// full-image question when the settings ask it.
void ApplyFilter(const Running &r, int command) {
  ui::PostCommand(r.frame, command);
  ui::PostCommand(r.frame, CMD_EditApplyFull);
  if (HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait)) {
    if (ui::ReadMessageBox(box).text == "Apply Effect to Full Image?") {
      ui::PressButton(box, IDOK);
      ui::WaitGone(box);
    }
  }
}

TEST(PluginsUi, AcquireFilterAndExportThroughTheMenusCommands) {
  std::string dir;
  Running r = StartWith("plugins_run", "plugins\\ZTEST.8BF", "", [&](const std::string &d) { dir = d; });
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, kGradient));
  HWND child = WaitImageChild(r);
  ASSERT_TRUE(child) << "no acquired image";
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(false)); }));
  ui::Screenshot(r.frame, "plugins_acquire.bmp");

  ApplyFilter(r, kInvert);
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(true)); }));

  const std::string exported = ui::JoinPath(ui::JoinPath(dir, "PLUGINS"), "EXPORT.PPM");
  DeleteFileA(exported.c_str());
  ASSERT_TRUE(ui::PostCommand(r.frame, kExport));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(exported); }));
  Picture want = Gradient(true), got;
  ASSERT_TRUE(ui::WaitUntil([&] {
    got = libfiles::ReadWithTool("/usr/bin/convert IN ppm:-", exported);
    return got.w == want.w;
  }));
  ASSERT_EQ(got.h, want.h);
  for (int y = 0; y < want.h; y++)
    for (int x = 0; x < want.w; x++)
      ASSERT_EQ(0, memcmp(got.row(y) + x * 4, want.row(y) + x * 4, 3)) << x << "," << y;
  r.app.Kill();
}

TEST(PluginsUi, FaultingFiltersSayWhatHappenedAndTheProgramGoesOn) {
  Running r = StartWith("plugins_faults", "plugins\\ZTEST.8BF");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, kGradient));
  HWND child = WaitImageChild(r);
  ASSERT_TRUE(child);
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(false)); }));
  const struct {
    int command;
    const char *text;
  } cases[] = {
      {kDivideByZero, "An integer divide-by-zero exception occurred while executing the plugin."},
      {kNullPointer, "A memory access violation occurred while executing the plugin."},
  };
  bool shot = false;
  for (const auto &c : cases) {
    ApplyFilter(r, c.command);
    HWND box = ui::WaitDialog(r.app.pid);
    ASSERT_TRUE(box) << c.command;
    if (!shot) ui::Screenshot(box, "plugins_divzero.bmp"), shot = true;
    EXPECT_EQ(ui::ReadMessageBox(box).text, c.text);
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    EXPECT_TRUE(r.app.Running());
  }
  // The program goes on: the next filter works on the same image.
  ApplyFilter(r, kInvert);
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(true)); }));
  r.app.Kill();
}

TEST(PluginsUi, BadAcquiresAreRefusedWithTheirNumbers) {
  Running r = StartWith("plugins_bad", "plugins\\ZTEST.8BF");
  ASSERT_TRUE(r.frame);
  const struct {
    int command;
    const char *text;
  } cases[] = {
      {kTooWide, "The image size is invalid (16385x23x8)."},
      {kPlaneFive, "Invalid plane value returned from plugin."},
      {kHugeBuffer, "The requested data size is too large. If this is a 16-bit plugin, the maximum image size at "
                    "24 bits is 16Mb."},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(ui::PostCommand(r.frame, c.command));
    EXPECT_EQ(NextBoxText(r), c.text) << c.command;
  }
  // No window of a refused acquire stays.
  HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::ChildWindows(mdi, {.cls = "CHILDCLASS", .visible = true}).empty(); }));
  EXPECT_TRUE(r.app.Running());
  r.app.Kill();
}

TEST(PluginsUi, AFormatModuleOpensItsFilesFromTheCommandLine) {
  const Picture want = libfiles::MakeColours(29, 17, 0, 3);
  Running r = StartWith("plugins_format", "plugins\\ZTEST.8BF", "netpbm.ppx", [&](const std::string &d) {
    const std::string file = ui::JoinPath(d, "netpbm.ppx");
    ASSERT_TRUE(libfiles::MakeWithTool("pamtopnm SRC", want, file));
  });
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r);
  ASSERT_TRUE(child) << "the .PPX file did not open";
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), want); }));
  r.app.Kill();
}


TEST(PluginsUi, FileAcquireRunsTheDefaultAndCtrlAtStartUpSkipsTheScan) {
  const auto defaultGradient = [](const std::string &d) {
    std::ofstream(ui::JoinPath(d, "ZADIRI.INI")) << "PluginDefaultAcquire, \"Gradient\"\r\n";
  };
  {
    Running r = StartWith("plugins_default", "plugins\\ZTEST.8BF", "", defaultGradient);
    ASSERT_TRUE(r.frame);
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileAcquire));
    HWND child = WaitImageChild(r);
    ASSERT_TRUE(child);
    EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(false)); }));
    r.app.Kill();
  }
  // Ctrl held while the program starts: no module is loaded, and Acquire
  // keeps its placeholder, which says it cannot run.
  keybd_event(VK_CONTROL, 0, 0, 0);
  Running r = StartWith("plugins_ctrl", "plugins\\ZTEST.8BF", "", defaultGradient);
  if (r.frame) ui::WaitUntil([&] { return ui::FindTop({.cls = "FRAMECLASS", .pid = r.app.pid, .visible = true}); });
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileAcquire));
  const std::string text = NextBoxText(r);
  EXPECT_NE(text.find("is not available yet."), std::string::npos) << text;
  HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  EXPECT_TRUE(ui::ChildWindows(mdi, {.cls = "CHILDCLASS", .visible = true}).empty());
  r.app.Kill();
}

TEST(PluginsUi, OfOneHundredAndOneDescriptionsTheHundredthRunsAs7000) {
  const Picture picture = libfiles::MakeColours(31, 19, 0, 5);
  Running r = StartWith("plugins_many", "many\\ZMANY.8BF", "many.tga", [&](const std::string &d) {
    ASSERT_TRUE(libfiles::MakeWithTool("ppmtotga -rgb SRC", picture, ui::JoinPath(d, "many.tga")));
  });
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "many.tga (1:1)");
  ASSERT_TRUE(child);
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), picture); }));
  Picture inverted = picture;
  for (size_t i = 0; i < inverted.px.size(); i++)
    if (i % 4 != 3) inverted.px[i] = (uint8_t)(255 - inverted.px[i]);
  ApplyFilter(r, 7000);
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), inverted); }));
  r.app.Kill();
}

}  // namespace
