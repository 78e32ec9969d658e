// Plug-ins in the whole program, driven as a user would: our test modules
// (tests/plugins) in the PLUGINS folder; the acquire module's gradient shown
// in a new window, the invert filter applied to the whole image, the export
// module writing the image to a PPM that ImageMagick reads back, a ".PPX"
// file made by netpbm opened through the file-format module, the faulting
// filters' messages with the program going on, the bad acquire cases refused
// with their numbers, File > Acquire running the default
// plug-in, and a module of 101 filter
// descriptions whose hundredth runs as command 7000; and through the plug-in
// server: the same runs, the restart question after the server was killed,
// and a request that times out.
#include "resources/resource.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <fstream>
#include <gtest/gtest.h>
#include <fstream>

namespace {

using tgafiles::Picture;
using tgafiles::ShowsAtFullSize;

// Commands of ZTEST.8BF's plug-ins, in the order of its descriptions.
enum {
  kInvert = 6901,
  kDivideByZero,
  kNullPointer,
  kGradient,
  kTooWide,
  kPlaneFive,
  kHugeBuffer,
  kExport,
  kFormat,
  kSleeper,
  kOffImage,
  kShortBuffer,
};

using program::PaneOf;
using program::Running;
using program::WaitImageChild;

Running StartWith(const std::string &name, const std::string &module, const std::string &args = "",
                  const std::function<void(const std::string &)> &prepare = nullptr,
                  const std::vector<std::string> &env = {}) {
  Running r;
  const std::string dir = ui::MakeZadiriFolder(name);
  if (dir.empty()) return r;
  const std::string plugins = ui::JoinPath(dir, "PLUGINS");
  CreateDirectoryA(plugins.c_str(), nullptr);
  const std::string from = ui::JoinPath(ui::TestsDir(), module);
  if (!CopyFileA(from.c_str(), ui::JoinPath(plugins, module.substr(module.find_last_of("\\/") + 1)).c_str(), FALSE))
    return r;
  if (prepare) prepare(dir);
  r.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), args, dir, env);
  if (r.app) r.frame = r.app.WaitFrame("FRAMECLASS");
  return r;
}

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

// The same size and colours (alpha aside: PPM has none).
bool SameRgb(const Picture &a, const Picture &b) {
  if (a.w != b.w || a.h != b.h) return false;
  for (size_t i = 0; i < a.px.size(); i++)
    if (i % 4 != 3 && a.px[i] != b.px[i]) return false;
  return true;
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
// full-image question when the settings ask it, until done() holds or another
// message box comes (the caller reads it). Apply is asked again while the
// image is still held by the task before (refused without a word meanwhile).
bool ApplyFilter(
    const Running &r, int command, const std::function<bool()> &done = [] { return false; }) {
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

// A filter run while a queue records is recorded with its plug-in's name.
TEST(PluginsUi, AcquireFilterAndExportThroughTheMenusCommands) {
  std::string dir;
  ui::DebugWindow trace;
  Running r = StartWith("plugins_run", "plugins\\ZTEST.8BF", "", [&](const std::string &d) { dir = d; });
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, kGradient));
  HWND child = WaitImageChild(r);
  ASSERT_TRUE(child) << "no acquired image";
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(false)); }));
  ui::Screenshot(r.frame, "plugins_acquire.bmp");

  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));  // Edit, Queue, Record On
  EXPECT_TRUE(ApplyFilter(r, kInvert, [&] { return ShowsAtFullSize(PaneOf(child), Gradient(true)); }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));  // Record Off
  const std::string recorded = trace.WaitLine("Queue recorded: ExecPlugin");
  EXPECT_EQ(recorded.substr(recorded.find("ExecPlugin")), "ExecPlugin NAME=\"Invert\"");

  const std::string exported = ui::JoinPath(ui::JoinPath(dir, "PLUGINS"), "EXPORT.PPM");
  DeleteFileA(exported.c_str());
  ASSERT_TRUE(ui::PostCommand(r.frame, kExport));
  // Whole once the module has written all of it: a 13-byte header and the rows.
  ASSERT_TRUE(ui::WaitUntil([&] {
    WIN32_FILE_ATTRIBUTE_DATA a;
    return GetFileAttributesExA(exported.c_str(), GetFileExInfoStandard, &a) && a.nFileSizeLow == 13 + 37 * 23 * 3;
  }));
  // Read from a copy: the reader's placeholder "IN" is also in "PLUGINS".
  const std::string copy = ui::JoinPath(dir, "exported.ppm");
  ASSERT_TRUE(CopyFileA(exported.c_str(), copy.c_str(), FALSE));
  EXPECT_TRUE(SameRgb(libfiles::ReadWithTool("/usr/bin/convert IN ppm:-", copy), Gradient(true)));
  r.app.Kill();
}

TEST(PluginsUi, RectanglesReachingPastTheImageAreClippedToIt) {
  Running r = StartWith("plugins_clip", "plugins\\ZTEST.8BF");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, kOffImage));
  HWND child = WaitImageChild(r);
  ASSERT_TRUE(child) << "no acquired image";
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(false)); }));
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  EXPECT_TRUE(r.app.Running());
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
      {kNullPointer, "A memory access violation occurred while executing the plugin."},
      {kDivideByZero, "An integer divide-by-zero exception occurred while executing the plugin."},
  };
  bool shot = false;
  for (const auto &c : cases) {
    ApplyFilter(r, c.command);
    HWND box = ui::WaitDialog(r.app.pid);
    ASSERT_TRUE(box) << c.command;
    if (!shot) ui::Screenshot(box, "plugins_fault.bmp"), shot = true;
    EXPECT_EQ(ui::ReadMessageBox(box).text, c.text);
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    EXPECT_TRUE(r.app.Running());
  }
  // The program goes on: the next filter works on the same image.
  EXPECT_TRUE(ApplyFilter(r, kInvert, [&] { return ShowsAtFullSize(PaneOf(child), Gradient(true)); }));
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
      {kHugeBuffer,
       "The requested data size is too large. If this is a 16-bit plugin, the maximum image size at "
       "24 bits is 16Mb."},
      // Rows reaching past the 64 bytes the module asked for.
      {kShortBuffer,
       "The requested data size is too large. If this is a 16-bit plugin, the maximum image size at "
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

TEST(PluginsUi, AFormatModuleOpensReadOnlyFilesAndSavesThroughItsWorkingFile) {
  const Picture want = libfiles::MakeColours(29, 17, 0, 3);
  std::string file;
  Running r = StartWith("plugins_format", "plugins\\ZTEST.8BF", "netpbm.ppx", [&](const std::string &d) {
    file = ui::JoinPath(d, "netpbm.ppx");
    ASSERT_TRUE(libfiles::MakeWithTool("pamtopnm SRC", want, file));
    // Reading asks for no more than reading: a read-only file opens.
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  });
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "netpbm.ppx (1:1)");
  ASSERT_TRUE(child) << "the read-only .PPX file did not open";
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), want); }));

  // Inverted and saved: the module writes the working file, which then takes
  // the file's place; the old file stays as the backup.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  Picture inverted = want;
  for (size_t i = 0; i < inverted.px.size(); i++)
    if (i % 4 != 3) inverted.px[i] = (uint8_t)(255 - inverted.px[i]);
  ASSERT_TRUE(ApplyFilter(r, kInvert, [&] { return ShowsAtFullSize(PaneOf(child), inverted); }));
  // Save is refused until the filter's task has let go of the image: asked
  // again until it asks "Save This Image?" (over its own file), answered OK.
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
      ui::kStartWait))
      << "Save did not ask before writing over the file";
  EXPECT_TRUE(ui::WaitUntil([&] {
    return SameRgb(libfiles::ReadWithTool("/usr/bin/convert IN ppm:-", file), inverted);
  })) << "the saved file is not the inverted picture";
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == "netpbm.ppx (1:1)"; })) << ui::Text(child);
  r.app.Kill();
}

TEST(PluginsUi, FileAcquireRunsTheDefaultPlugin) {
  const auto defaultGradient = [](const std::string &d) {
    std::ofstream(ui::JoinPath(d, "ZADIRI.INI")) << "PluginDefaultAcquire, \"Gradient\"\r\n";
  };
  Running r = StartWith("plugins_default", "plugins\\ZTEST.8BF", "", defaultGradient);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileAcquire));
  HWND child = WaitImageChild(r);
  ASSERT_TRUE(child);
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(false)); }));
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
  EXPECT_TRUE(ApplyFilter(r, 7000, [&] { return ShowsAtFullSize(PaneOf(child), inverted); }));
  r.app.Kill();
}

// The plug-in server's process, found by the title the program gives its window.
DWORD ServerProcess() {
  HWND w = ui::FindTop({.title = "ZAN 16-bit Plugin Server"});
  DWORD pid = 0;
  if (w) GetWindowThreadProcessId(w, &pid);
  return pid;
}

TEST(PluginsUi, ThroughTheServerTheSameRunsAndAKilledServerIsRestarted) {
  std::string dir;
  Running r = StartWith("plugins_server", "plugins\\ZTEST.8BF", "",
                        [&](const std::string &d) {
                          dir = d;
                          ASSERT_TRUE(CopyFileA(ui::JoinPath(ui::BinDir(), "ROVIRA1.DLL").c_str(),
                                                ui::JoinPath(d, "ROVIRA1.DLL").c_str(), FALSE));
                        },
                        {"ZADIRI_PLUGINSERVER=ZTEST.8BF", "ZADIRI_PLUGINSERVER_TIMEOUT=3000"});
  ASSERT_TRUE(r.frame);
  // The scan already went through the server.
  ASSERT_TRUE(ui::WaitUntil([&] { return ServerProcess() != 0; }));
  EXPECT_NE(ServerProcess(), r.app.pid);
  ASSERT_TRUE(ui::PostCommand(r.frame, kGradient));
  HWND child = WaitImageChild(r);
  ASSERT_TRUE(child);
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), Gradient(false)); }));
  EXPECT_TRUE(ApplyFilter(r, kInvert, [&] { return ShowsAtFullSize(PaneOf(child), Gradient(true)); }));
  const std::string exported = ui::JoinPath(ui::JoinPath(dir, "PLUGINS"), "EXPORT.PPM");
  ASSERT_TRUE(ui::PostCommand(r.frame, kExport));
  ASSERT_TRUE(ui::WaitUntil([&] {
    WIN32_FILE_ATTRIBUTE_DATA a;
    return GetFileAttributesExA(exported.c_str(), GetFileExInfoStandard, &a) && a.nFileSizeLow == 13 + 37 * 23 * 3;
  }));
  const std::string copy = ui::JoinPath(dir, "exported.ppm");
  ASSERT_TRUE(CopyFileA(exported.c_str(), copy.c_str(), FALSE));
  EXPECT_TRUE(SameRgb(libfiles::ReadWithTool("/usr/bin/convert IN ppm:-", copy), Gradient(true)));
  ApplyFilter(r, kDivideByZero);
  EXPECT_EQ(NextBoxText(r), "An integer divide-by-zero exception occurred while executing the plugin.");

  // The server killed between runs: the next run asks to restart it, and runs.
  const DWORD server = ServerProcess();
  HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, server);
  ASSERT_TRUE(h);
  TerminateProcess(h, 1);
  WaitForSingleObject(h, ui::kWait);
  CloseHandle(h);
  ASSERT_TRUE(ui::PostCommand(r.frame, kInvert));
  HWND box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  ui::Screenshot(box, "plugins_restart.bmp");
  EXPECT_EQ(ui::ReadMessageBox(box).text,
            "The plugin transport server 'Local Win16' has failed, if you choose OK, the program will attempt to "
            "restart the transport and restore connections.");
  ui::PressButton(box, IDOK);
  ui::WaitGone(box);
  ASSERT_TRUE(ui::WaitUntil([&] { return ServerProcess() != 0 && ServerProcess() != server; }));
  EXPECT_TRUE(ApplyFilter(r, kInvert, [&] { return ShowsAtFullSize(PaneOf(child), Gradient(false)); }));

  // A request the server does not answer within the time-out.
  ApplyFilter(r, kSleeper);
  HWND late = ui::WaitDialog(r.app.pid, nullptr, ui::kStartWait);  // after a time-out of 3 s and the finish's
  ASSERT_TRUE(late);
  EXPECT_EQ(ui::ReadMessageBox(late).text, "An internal error occurred in the plugin16 module.");
  ui::PressButton(late, IDOK);
  EXPECT_TRUE(r.app.Running());
  r.app.Kill();
}

}  // namespace

// A queue reads and writes through a plug-in's format named by its
// description (PLUGIN=), under names whose extensions name no format, and
// runs a filter named by its plug-in's name (NAME=, in any case) that no
// line ran before.
TEST(PluginsUi, AQueueOpensAndSavesThroughThePluginFormatItNames) {
  const Picture want = libfiles::MakeColours(23, 13, 0, 5);
  std::string dir;
  Running r = StartWith("plugins_queue_format", "plugins\\ZTEST.8BF", "plugin.QUE", [&](const std::string &d) {
    dir = d;
    ASSERT_TRUE(libfiles::MakeWithTool("pamtopnm SRC", want, ui::JoinPath(d, "in.dat")));
    CreateDirectoryA(ui::JoinPath(d, "QUEUES").c_str(), nullptr);
    const std::string plugin = " TYPE=PLUGIN PLUGIN=\"PPX Format (*.PPX) Plugin\"\r\n";
    std::ofstream(ui::JoinPath(ui::JoinPath(d, "QUEUES"), "plugin.QUE"), std::ios::binary)
        << "FILE:OPEN FILENAME=\"" << ui::JoinPath(d, "in.dat") << "\"" << plugin << "FILE:SAVE-AS FILENAME=\""
        << ui::JoinPath(d, "out.dat") << "\"" << plugin << "EXEC:PLUGIN NAME=\"INVERT\"\r\nEDIT:APPLY-FULL\r\n"
        << "FILE:SAVE-AS FILENAME=\"" << ui::JoinPath(d, "end.tga") << "\"\r\n";
  });
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(dir, "end.tga")); }, 4 * ui::kWait))
      << NextBoxText(r);
  EXPECT_TRUE(SameRgb(libfiles::ReadWithTool("/usr/bin/convert ppm:IN ppm:-", ui::JoinPath(dir, "out.dat")), want));
  Picture inverted = want;
  for (size_t i = 0; i < inverted.px.size(); i++)
    if (i % 4 != 3) inverted.px[i] = (uint8_t)(255 - inverted.px[i]);
  EXPECT_TRUE(SameRgb(libfiles::ReadWithTool("tgatoppm IN", ui::JoinPath(dir, "end.tga")), inverted));
  r.app.Kill();
}
