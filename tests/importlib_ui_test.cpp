// Files of the outside image-format library in the whole program, driven as
// a user would: files that netpbm and ImageMagick write open from the command
// line and show the pixels those tools read, table-driven over the formats
// (a format that joins the library adds a row); multi-page files ask for the
// page; Save As writes library files the tools read back exactly; broken
// files end with the library's status text and leave no window; a large
// JPEG shows its first rows while it loads, and Esc stops the load.
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <dlgs.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

namespace {

using program::PaneOf;
using program::Running;
using program::StartIn;
using program::WaitImageChild;
using tgafiles::Picture;
using tgafiles::ShowsAtFullSize;

struct OpenCase {
  const char *name;    // the file
  const char *make;    // host command writing it from SRC
  const char *reader;  // host command reading it ("IN")
  int colours;         // of the source picture (0: every pixel random)
};

// One row per format and kind the library reads.
const OpenCase kOpenCases[] = {
    {"netpbm.gif", "pamtogif SRC", "giftopnm IN", 40},
    {"interlaced.gif", "/usr/bin/convert SRC -interlace GIF gif:-", "giftopnm IN", 12},
    {"palette.pcx", "ppmtopcx -8bit SRC", "pcxtoppm IN", 30},
    {"colour.pcx", "ppmtopcx -24bit SRC", "pcxtoppm IN", 0},
    {"sixteen.pcx", "ppmtopcx SRC", "pcxtoppm IN", 9},
    {"one.dcx", "/usr/bin/convert SRC dcx:-", "/usr/bin/convert 'IN[0]' ppm:-", 0},
};

TEST(ImportLibUi, LibraryFilesOpenFromTheCommandLineAndShowTheirPixels) {
  const std::string dir = ui::MakeZadiriFolder("importlib_open");
  ASSERT_FALSE(dir.empty());
  int seed = 1;
  for (const OpenCase &c : kOpenCases) {
    SCOPED_TRACE(c.name);
    const std::string file = ui::JoinPath(dir, c.name);
    ASSERT_TRUE(libfiles::MakeWithTool(c.make, libfiles::MakeColours(53, 37, c.colours, seed++), file));
    Picture want = libfiles::ReadWithTool(c.reader, file);
    ASSERT_EQ(want.w, 53);
    Running r = StartIn(dir, c.name);
    ASSERT_TRUE(r.frame);
    HWND child = WaitImageChild(r, std::string(c.name) + " (1:1)");
    ASSERT_TRUE(child) << "no window for " << c.name;
    // A one-page file asks nothing.
    EXPECT_FALSE(ui::FindDialog(r.app.pid));
    EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), want); }));
    r.app.Kill();
  }
}

struct PageCase {
  const char *name, *make;
  int page;  // the page typed into the dialog (1-based)
};

TEST(ImportLibUi, ThreePageFilesAskForThePageAndOpenIt) {
  const std::string dir = ui::MakeZadiriFolder("importlib_pages");
  ASSERT_FALSE(dir.empty());
  const PageCase cases[] = {
      {"three.dcx", "/usr/bin/convert SRC SRC2 SRC3 dcx:-", 2},
      {"three.tif", "/usr/bin/convert SRC SRC2 SRC3 -compress lzw tif:-", 3},
      {"three2.tif", "/usr/bin/convert SRC SRC2 SRC3 tif:-", 2},
  };
  bool shot = false;
  for (const PageCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = ui::JoinPath(dir, c.name);
    std::string make = c.make;
    for (int k : {3, 2}) {
      const std::string src = file + ".p" + std::to_string(k) + ".ppm";
      ASSERT_TRUE(libfiles::WritePpm(src, libfiles::MakeColours(41 + k, 29 + k, 0, 10 * k)));
      make.replace(make.find("SRC" + std::to_string(k)), 4, "'" + hostcmd::HostPath(src) + "'");
    }
    ASSERT_TRUE(libfiles::MakeWithTool(make, libfiles::MakeColours(41, 29, 0, 7), file));
    Picture want = libfiles::ReadWithTool("/usr/bin/convert 'IN[" + std::to_string(c.page - 1) + "]' ppm:-", file);
    ASSERT_GT(want.w, 0);
    Running r = StartIn(dir, c.name);
    ASSERT_TRUE(r.frame);
    HWND dlg = ui::WaitTop({.title = "Multiple Page Image", .pid = r.app.pid, .visible = true});
    ASSERT_TRUE(dlg) << "no page question";
    EXPECT_EQ(ui::Text(ui::FindChild(dlg, {.id = 32162})),
              "The Selected Image Contains 3 Image Pages. Which Page Do You Want to Open?");
    if (!shot) {
      ui::Screenshot(dlg, "importlib_pages.bmp");
      shot = true;
    }
    HWND spin = ui::FindChild(dlg, {.id = 32161});
    ASSERT_TRUE(spin);
    SendMessageA(spin, WM_SETTEXT, 0, (LPARAM)std::to_string(c.page).c_str());
    ASSERT_TRUE(ui::PressButton(dlg, IDOK));
    HWND child = WaitImageChild(r, std::string(c.name) + " (1:1)");
    ASSERT_TRUE(child);
    EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), want); }));
    r.app.Kill();
  }
}

// Picks Save As until its dialog comes (the command is refused while the load
// still holds the image).
HWND OpenSaveAs(const Running &r) { return program::PickUntilDialog(r, CMD_FileSaveAs, "Save Image File"); }

TEST(ImportLibUi, SaveAsWritesLibraryFilesTheToolsReadBackExactly) {
  const std::string dir = ui::MakeZadiriFolder("importlib_save");
  ASSERT_FALSE(dir.empty());
  // Colours of the 216-colour cube: the palette image written is the picture itself.
  Picture p = libfiles::MakeColours(47, 31, 60, 5, true);
  const std::string src = ui::JoinPath(dir, "source.gif");
  ASSERT_TRUE(libfiles::MakeWithTool("pamtogif SRC", p, src));
  Running r = StartIn(dir, "source.gif");
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "source.gif (1:1)");
  ASSERT_TRUE(child);
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), p); }));
  const struct {
    const char *name, *reader, *type;
  } saves[] = {{"out.gif", "giftopnm IN", "CompuServe (*.GIF)"},
               {"out.pcx", "pcxtoppm IN", "ZSoft (*.PCX)"},
               {"out.dcx", "/usr/bin/convert 'IN[0]' ppm:-", "Multiple PCX (*.DCX)"},
               // A colour-mapped Targa, which the own driver does not write.
               {"out.tga", "tgatoppm IN", "Targa (*.TGA)"}};
  for (const auto &s : saves) {
    SCOPED_TRACE(s.name);
    HWND dlg = OpenSaveAs(r);
    ASSERT_TRUE(dlg);
    std::vector<std::string> types = ui::ListItems(ui::FindChild(dlg, {.id = cmb1}));
    const auto type = std::find(types.begin(), types.end(), s.type);
    ASSERT_NE(type, types.end()) << "not offered";
    const std::string out = ui::JoinPath(dir, s.name);
    // The type is chosen as well: a name whose extension is not the chosen
    // type's brings the question which one is meant.
    ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", out, (int)(type - types.begin())));
    ASSERT_TRUE(WaitImageChild(r, std::string(s.name) + " (1:1)")) << ui::Text(child);
    EXPECT_TRUE(tgafiles::SameColours(libfiles::ReadWithTool(s.reader, out), p));
  }
  // A second Save As over an existing file replaces it whole and leaves no
  // temporary file behind.
  HWND dlg = OpenSaveAs(r);
  ASSERT_TRUE(dlg);
  const std::string again = ui::JoinPath(dir, "out.gif");
  std::vector<std::string> types = ui::ListItems(ui::FindChild(dlg, {.id = cmb1}));
  const auto gif = std::find(types.begin(), types.end(), "CompuServe (*.GIF)");
  ASSERT_NE(gif, types.end());
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", again, (int)(gif - types.begin()), true));
  ASSERT_TRUE(WaitImageChild(r, "out.gif (1:1)"));
  EXPECT_TRUE(tgafiles::SameColours(libfiles::ReadWithTool("giftopnm IN", again), p));
  r.app.Kill();
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(ui::JoinPath(dir, "*.tmp").c_str(), &fd);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "left behind: " << fd.cFileName;
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST(ImportLibUi, BrokenFilesEndWithTheLibraryStatusAndLeaveNoWindow) {
  const std::string dir = ui::MakeZadiriFolder("importlib_broken");
  ASSERT_FALSE(dir.empty());
  const std::string good = ui::JoinPath(dir, "good.gif");
  ASSERT_TRUE(libfiles::MakeWithTool("pamtogif SRC", libfiles::MakeColours(64, 48, 200, 3), good));
  const std::string gif = libfiles::ReadAll(good);
  const std::string pcxFile = ui::JoinPath(dir, "good.pcx");
  ASSERT_TRUE(libfiles::MakeWithTool("ppmtopcx -24bit SRC", libfiles::MakeColours(64, 48, 0, 4), pcxFile));
  const std::string pcx = libfiles::ReadAll(pcxFile);
  const struct {
    const char *name;
    std::string bytes;
  } broken[] = {
      {"cut.gif", gif.substr(0, gif.size() / 2)},
      {"header.gif", gif.substr(0, 20)},
      {"cut.pcx", pcx.substr(0, pcx.size() / 3)},
      {"notapicture.gif", std::string(300, 'x')},
  };
  for (const auto &b : broken) {
    SCOPED_TRACE(b.name);
    const std::string file = ui::JoinPath(dir, b.name);
    std::ofstream(file, std::ios::binary) << b.bytes;
    Running r = StartIn(dir, b.name);
    ASSERT_TRUE(r.frame);
    HWND box = ui::WaitDialog(r.app.pid);
    ASSERT_TRUE(box);
    ui::MessageBoxInfo info = ui::ReadMessageBox(box);
    if (std::string(b.name) == "notapicture.gif") {
      EXPECT_EQ(info.text, "Format Not Supported\n" + file);
    } else {
      EXPECT_EQ(info.caption, "Import Library Error");
      EXPECT_EQ(info.text, "Corrupted File\n" + file);
    }
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::ChildWindows(mdi, {.cls = "CHILDCLASS"}).empty(); }));
    EXPECT_TRUE(r.app.Running());
    r.app.Kill();
  }
}

TEST(ImportLibUi, RowsOutsideThePictureOrLongerThanTheBufferAreACorruptFile) {
  // A library that hands a row index outside the picture, or more bytes than
  // any row holds: the program says the file is corrupt, keeps running and
  // leaves no window.
  const std::string dir =
      ui::MakeProgramFolder("importlib_fake", {ui::ProgramPath(), ui::JoinPath(ui::BinDir(), "ZARAZ.DLL"),
                                               ui::JoinPath(ui::JoinPath(ui::TestsDir(), "fakeaccu"), "accuimr5.dll")});
  ASSERT_FALSE(dir.empty());
  for (const char *name : {"index.gif", "bytes.gif"}) {
    SCOPED_TRACE(name);
    const std::string file = ui::JoinPath(dir, name);
    std::ofstream(file, std::ios::binary) << (name[0] == 'i' ? "I" : "B") << std::string(100, '-');
    Running r = StartIn(dir, name);
    ASSERT_TRUE(r.frame);
    HWND box = ui::WaitDialog(r.app.pid);
    ASSERT_TRUE(box);
    ui::MessageBoxInfo info = ui::ReadMessageBox(box);
    EXPECT_EQ(info.caption, "Import Library Error");
    EXPECT_EQ(info.text, "Corrupted File\n" + file);
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::ChildWindows(mdi, {.cls = "CHILDCLASS"}).empty(); }));
    EXPECT_TRUE(r.app.Running());
    r.app.Kill();
  }
}

TEST(ImportLibUi, TheInformationSheetDescribesALibraryImage) {
  const std::string dir = ui::MakeZadiriFolder("importlib_info");
  ASSERT_FALSE(dir.empty());
  const std::string file = ui::JoinPath(dir, "info.gif");
  ASSERT_TRUE(libfiles::MakeWithTool("pamtogif SRC", libfiles::MakeColours(61, 27, 100, 8), file));
  Running r = StartIn(dir, "info.gif");
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "info.gif (1:1)");
  ASSERT_TRUE(child);
  Picture want = libfiles::ReadWithTool("giftopnm IN", file);
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(PaneOf(child), want); }));
  // The sheet of an image still loading has no file yet: as a user would,
  // look again until the load is done.
  std::map<std::string, std::string> rows;
  for (int tries = 0; tries < 10 && rows["File Name:"].empty(); tries++) {
    HWND sheet = program::PickUntilDialog(r, CMD_WindowShowImageInfo, "Image Information");
    if (!sheet) continue;
    rows.clear();
    for (int i = 0; i < 14; i++) {
      HWND label = ui::FindChild(sheet, {.id = 9901 + i}), value = ui::FindChild(sheet, {.id = 9931 + i});
      if (label && value && ui::IsShown(label)) rows[ui::Text(label)] = ui::Text(value);
    }
    ui::PressButton(sheet, IDOK);
    ui::WaitGone(sheet);
  }
  EXPECT_EQ(rows["File Name:"], file);
  EXPECT_EQ(rows["Dimensions:"], "61 cols, 27 rows");
  EXPECT_EQ(rows["Bit Depth:"], "8 bits");
  EXPECT_EQ(rows["File Size:"], std::to_string(libfiles::ReadAll(file).size()) + " bytes");
  r.app.Kill();
}

TEST(ImportLibUi, APictureWiderThanTheMaximumSaysSoOnceAndLeavesNoWindow) {
  const std::string dir = ui::MakeZadiriFolder("importlib_wide");
  ASSERT_FALSE(dir.empty());
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << "MaxImageWidth, 40\n";
  const std::string file = ui::JoinPath(dir, "wide.gif");
  ASSERT_TRUE(libfiles::MakeWithTool("pamtogif SRC", libfiles::MakeColours(41, 9, 30, 2), file));
  Running r = StartIn(dir, "wide.gif");
  ASSERT_TRUE(r.frame);
  HWND box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::ReadMessageBox(box).text, "File '" + file + "' Image Width Exceeds the Maximum Allowed");
  ui::PressButton(box, IDOK);
  ui::WaitGone(box);
  // No library status follows it.
  HWND second = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait);
  EXPECT_FALSE(second) << ui::ReadMessageBox(second).text;
  HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  EXPECT_TRUE(ui::ChildWindows(mdi, {.cls = "CHILDCLASS"}).empty());
  r.app.Kill();
}

}  // namespace

namespace {

// A photo-like 6000 x 4000 picture as a binary PPM file: smooth gradients,
// soft stripes and a little noise, which JPEG files of cameras resemble.
bool WritePhotoPpm(const std::string &path, int w, int h) {
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  const size_t head = s.size();
  s.resize(head + (size_t)w * h * 3);
  uint8_t *d = (uint8_t *)&s[head];
  uint32_t seed = 12345;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++, d += 3) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = (int)(seed >> 29);  // 0..7
      const int stripe = ((x + 2 * y) / 40) % 2 ? 24 : 0;
      d[0] = (uint8_t)((x * 200 / w + stripe + noise) & 255);
      d[1] = (uint8_t)((y * 220 / h + (x / 300) * 3 + noise) & 255);
      d[2] = (uint8_t)((255 - (x + y) * 180 / (w + h) + stripe / 2) & 255);
    }
  std::ofstream f(path, std::ios::binary);
  f << s;
  return (bool)f;
}

// The sampled pane pixel at (x, y) shows one of the picture's pixels that
// it stands for at the page zoom (a sample, not a blend), within a pixel of
// rounding.
bool ShowsSampleAt(const ui::Picture &shot, int x, int y, const Picture &p) {
  const int x0 = (int)((int64_t)x * p.w / shot.width) - 1, x1 = (int)((int64_t)(x + 1) * p.w / shot.width) + 1;
  const int y0 = (int)((int64_t)y * p.h / shot.height) - 1, y1 = (int)((int64_t)(y + 1) * p.h / shot.height) + 1;
  for (int cy = std::max(y0, 0); cy <= std::min(y1, p.h - 1); cy++)
    for (int cx = std::max(x0, 0); cx <= std::min(x1, p.w - 1); cx++) {
      const uint8_t *s = p.row(p.h - 1 - cy) + cx * 4;
      if (shot.At(x, y) == RGB(s[2], s[1], s[0])) return true;
    }
  return false;
}

// Where another window (the task manager) covers the pane, in the pane's
// client coordinates: no sample is taken there.
RECT CoveredPart(HWND pane, HWND other) {
  RECT r = ui::WindowRect(other);
  const POINT o = ui::ToScreen(pane, 0, 0);
  OffsetRect(&r, -o.x, -o.y);
  return r;
}

// Whether every sampled pixel of pane row y not covered shows the picture.
bool ShowsRow(const ui::Picture &shot, int y, const Picture &p, const RECT &covered) {
  for (int x = 0; x < shot.width; x += 7) {
    const POINT at = {x, y};
    if (!PtInRect(&covered, at) && !ShowsSampleAt(shot, x, y, p)) return false;
  }
  return true;
}

// The percentage of the task manager's line for the load (" (3) 40% Reading
// ..."), -1 while it lists no task.
int LoadPercent(HWND list) {
  const std::vector<std::string> items = ui::ListItems(list);
  char label = 0;
  int percent = -1;
  if (items.size() != 1 || sscanf(items[0].c_str(), " (%c) %d%%", &label, &percent) != 2) return -1;
  return percent;
}

}  // namespace

// A 24-megapixel JPEG made by cjpeg opens as its rows are decoded: the first
// rows show at the page zoom while the load still runs (its line in the task
// manager with its percentage below 100, before and after the screen is
// read), Esc then stops it with "Cancelled By User" and leaves no window,
// and a load left to finish shows djpeg's picture.
TEST(ImportLibUi, ALargeJpegShowsItsFirstRowsWhileItLoadsAndEscStopsIt) {
  const std::string dir = ui::MakeZadiriFolder("importlib_bigjpeg");
  ASSERT_FALSE(dir.empty());
  // The task manager shows the load; the toolbox is put away so that it
  // covers none of the rows watched.
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << "TaskManagerVisible, 1\r\nToolboxVisible, 0\r\n";
  const std::string ppm = ui::JoinPath(dir, "photo.ppm"), file = ui::JoinPath(dir, "photo.jpg");
  ASSERT_TRUE(WritePhotoPpm(ppm, 6000, 4000));
  ASSERT_TRUE(hostcmd::Run("cjpeg -quality 75 -sample 2x2 '" + hostcmd::HostPath(ppm) + "'", file, 120000));
  DeleteFileA(ppm.c_str());
  Picture want = libfiles::ReadWithTool("djpeg -dct int IN", file);
  ASSERT_EQ(want.w, 6000);
  ASSERT_EQ(want.h, 4000);

  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Esc during the load" : "the load left to finish");
    Running r = StartIn(dir, "photo.jpg");
    ASSERT_TRUE(r.frame);
    HWND tm = ui::WaitTop({.cls = "TM Class", .pid = r.app.pid, .visible = true});
    ASSERT_TRUE(tm);
    HWND list = ui::FindChild(tm, {.cls = "LISTBOX"});
    ASSERT_TRUE(list);
    HWND child = WaitImageChild(r, "photo.jpg (P)", ui::kStartWait);
    ASSERT_TRUE(child);
    HWND pane = PaneOf(child);
    const RECT covered = CoveredPart(pane, tm);
    // The first paint: the top rows show the picture while the bottom row
    // does not yet, and the load is listed as running before and after.
    int before = -1, after = -1, shownRows = 0;
    const bool firstPaint = ui::WaitUntil(
        [&] {
          before = LoadPercent(list);
          if (before < 0 || before >= 100) return false;
          ui::Picture shot = ui::Capture(pane, true);
          if (shot.width <= 0 || shot.height <= 0 || !ShowsRow(shot, 0, want, covered) ||
              ShowsRow(shot, shot.height - 1, want, covered))
            return false;
          after = LoadPercent(list);
          for (shownRows = 0; shownRows < shot.height && ShowsRow(shot, shownRows, want, covered);) shownRows++;
          return after >= 0 && after < 100;
        },
        ui::kStartWait, 10);
    ASSERT_TRUE(firstPaint) << "no first rows while the load ran (" << before << "% / " << after << "%)";
    EXPECT_GT(shownRows, 0);
    if (escape) {
      ASSERT_TRUE(ui::PostKey(child, VK_ESCAPE));
      // Esc is also Cancel's accelerator; with no paint operation under way
      // that must add nothing: the load's own answer is the only box.
      HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kStartWait);
      ASSERT_TRUE(box) << "Esc did not stop the load";
      EXPECT_EQ(ui::ReadMessageBox(box).text, "Cancelled By User");
      ui::PressButton(box, IDOK);
      ui::WaitGone(box);
      EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 1000)) << "a second box after Esc";
      HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
      EXPECT_TRUE(ui::WaitUntil([&] { return ui::ChildWindows(mdi, {.cls = "CHILDCLASS"}).empty(); }));
      EXPECT_TRUE(ui::WaitUntil([&] { return LoadPercent(list) < 0; }));
      EXPECT_TRUE(r.app.Running());
    } else {
      ASSERT_TRUE(ui::WaitUntil([&] { return LoadPercent(list) < 0; }, ui::kStartWait)) << "the load did not end";
      int bad = -1;
      EXPECT_TRUE(ui::WaitUntil([&] {
        ui::Picture shot = ui::Capture(pane, true);
        bad = 0;
        for (int y = 0; y < shot.height; y += 7)
          for (int x = 0; x < shot.width; x += 7) {
            const POINT at = {x, y};
            bad += !PtInRect(&covered, at) && !ShowsSampleAt(shot, x, y, want);
          }
        return shot.width > 0 && bad == 0;
      })) << bad
          << " samples differ from djpeg's picture";
      ui::Screenshot(r.frame, "importlib_bigjpeg.bmp");
    }
    r.app.Kill();
  }
}

namespace {

// A damaged file opened by its bare name at the settings a first start
// writes: a JPEG cut short (the image-format library reads it) and an LZW TIFF
// whose strips past the first third are garbage (the own driver reads it). While the error box is up, the rows not
// read show the canvas (black at a first start), never what lay under the new
// window.
TEST(ImportLibUi, WhileADamagedFilesErrorIsUpItsUnreadRowsShowTheCanvas) {
  const std::string dir = program::FirstStartFolder("importlib_damaged");
  ASSERT_FALSE(dir.empty());
  // No black pixel in the picture: only the canvas is black.
  Picture p = libfiles::MakeColours(240, 180, 0, 17);
  for (uint8_t &v : p.px) v = (uint8_t)std::max<int>(v, 40);
  struct Case {
    const char *name, *make;
    bool cut;  // else garbage from 2/5 to 3/5 of the file
  } cases[] = {{"cut.jpg", "cjpeg -quality 90 SRC", true},
               {"cut.tif", "/usr/bin/convert SRC -compress LZW -define tiff:rows-per-strip=8 tif:-", false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string whole = ui::JoinPath(dir, std::string("whole") + strrchr(k.name, '.'));
    ASSERT_TRUE(libfiles::MakeWithTool(k.make, p, whole));
    std::string bytes = libfiles::ReadAll(whole);
    if (k.cut)
      bytes.resize(bytes.size() * 2 / 5);
    else
      std::fill(bytes.begin() + (ptrdiff_t)(bytes.size() * 2 / 5), bytes.begin() + (ptrdiff_t)(bytes.size() * 3 / 5),
                '\xFF');
    ASSERT_TRUE(libfiles::WriteAll(ui::JoinPath(dir, k.name), bytes));
    Running r = StartIn(dir, k.name);
    ASSERT_TRUE(r.frame);
    // The box comes after the load, which on a loaded machine takes as long as a start.
    HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kStartWait);
    ASSERT_TRUE(box);
    HWND child = program::WaitFileChild(r, k.name);
    ASSERT_TRUE(child);
    HWND pane = PaneOf(child);
    const RECT covered = CoveredPart(pane, box);
    // The picture's bottom third is past where either file was damaged.
    ui::Picture shot;
    int notCanvas = 0, seen = 0;
    ui::WaitUntil([&] {
      shot = ui::Capture(pane, true);
      notCanvas = seen = 0;
      for (int y = shot.height * 2 / 3; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++)
          if (const POINT at = {x, y}; !PtInRect(&covered, at)) {
            seen++;
            notCanvas += shot.At(x, y) != RGB(0, 0, 0);
          }
      return seen > 0 && notCanvas == 0;
    });
    ui::Screenshot(r.frame, ui::JoinPath(dir, std::string(k.name) + ".bmp"));
    EXPECT_GT(seen, 0);
    EXPECT_EQ(notCanvas, 0);
    ui::PressButton(box, IDOK);
    EXPECT_TRUE(ui::WaitGone(box));
    EXPECT_TRUE(ui::WaitGone(child));
    r.app.Kill();
  }
}

}  // namespace
