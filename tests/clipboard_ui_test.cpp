// The internal clipboard as a queue uses it in the real program: cut, copy,
// duplicate and clear of the whole picture or of loaded lassos, the
// clipboard saved to a file, and one-to-one pastes at a place, mirrored,
// flipped, by masking, transparency and calculate mode. Pictures are Targa
// files made by the test; what the program writes is read back by netpbm
// and compared with references worked out top-down from the file in plain
// code.
#include "geometry/calibration/colortables.h"
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/lassofiles.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/support/winclip.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using libfiles::HostOutput;
using libfiles::ReadAll;
using libfiles::WriteAll;
using Pic = libfiles::Rgb;

const int W = 61, H = 47;
// The canvas colour the queues set (COLOR:CANVAS).
const int kCanvas[3] = {30, 200, 90};
const char kCanvasLine[] = "COLOR:CANVAS RGB=30,200,90\r\n";

// A picture whose rows and columns all differ (seed makes another), with a
// square of the canvas colour (Clear masking's key) at x 5..12, y 4..9 from
// the top.
Pic Pattern(int w, int h, int seed) {
  Pic p = libfiles::PatternRgb(w, h, seed);
  for (int y = 4; y <= 9 && y < h; y++)
    for (int x = 5; x <= 12 && x < w; x++)
      for (int b = 0; b < 3; b++) p.rgb[((size_t)y * w + x) * 3 + b] = (char)kCanvas[b];
  return p;
}
Pic Picture(const std::string &path) {
  Pic p = Pattern(W, H, 0);
  WriteAll(path, libfiles::RgbTarga(p, false));
  return p;
}

struct Case {
  std::string dir, source;
  Pic start;
};

Case Prepare(const std::string &name, const std::string &settings = "") {
  Case r;
  r.dir = ui::MakeZadiriFolder(name);
  if (!settings.empty()) WriteAll(ui::JoinPath(r.dir, "ZADIRI.INI"), settings);
  r.source = ui::JoinPath(r.dir, "pic.tga");
  r.start = Picture(r.source);
  return r;
}

// Plays the queue `name`.QUE (the picture opened first, then lines, then
// exit) to its end; false when the program did not end by itself. With
// `box`, the first message box that comes up is handed to it, answered, and
// the program (whose queue stops at a reported failure) is ended.
bool PlayLines(const Case &r, const std::string &name, const std::string &lines,
               const std::function<void(HWND)> &box = nullptr, bool open = true) {
  const std::string que = ui::JoinPath(r.dir, name + ".QUE");
  WriteAll(que,
           open ? "FILE:OPEN FILENAME=pic.tga\r\n" + lines + "FILE:CLOSE\r\nFILE:EXIT\r\n" : lines + "FILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), name + ".QUE", r.dir);
  if (!app) return false;
  if (box) {
    HWND dlg = ui::WaitDialog(app.pid, nullptr, 3 * ui::kWait);
    if (!dlg) {
      ADD_FAILURE() << "no message box";
      app.Kill();
      return false;
    }
    box(dlg);
    app.Kill();
    return true;
  }
  if (!app.WaitExit(6 * ui::kWait)) {
    app.Kill();
    return false;
  }
  return true;
}

std::string SaveAs(const std::string &name) { return "FILE:SAVE-AS FILENAME=" + name + "\r\n"; }
std::string ClipSave(const std::string &name) {
  return "FILE:CLIPBOARD-SAVE FILENAME=" + name + " TYPE=TGA BITS=32\r\n";
}

Pic ReadRgb(const Case &r, const std::string &name) {
  return libfiles::ParsePpmRgb(HostOutput("tgatoppm", ui::JoinPath(r.dir, name)));
}
// The alpha bytes of a 32-bit Targa file, top row first (empty when it has none).
std::vector<uint8_t> ReadAlpha(const Case &r, const std::string &name) {
  const tgafiles::Picture a = libfiles::ReadWithTool("tgatoppm -alphaout=- IN", ui::JoinPath(r.dir, name));
  std::vector<uint8_t> out;
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) out.push_back(a.row(a.h - 1 - y)[(size_t)x * 4]);
  return out;
}

// The case's picture again with an alpha ramp, (x * 4 + y * 3) % 256 from
// the top left, as a 32-bit Targa file.
bool WithAlphaRamp(const Case &r) {
  tgafiles::Picture p;
  p.w = W, p.h = H;
  p.px.resize((size_t)W * H * 4);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      uint8_t *c = p.row(H - 1 - y) + (size_t)x * 4;
      c[0] = (uint8_t)r.start.at(x, y, 2), c[1] = (uint8_t)r.start.at(x, y, 1), c[2] = (uint8_t)r.start.at(x, y, 0);
      c[3] = (uint8_t)((x * 4 + y * 3) % 256);
    }
  return libfiles::MakeTargaWithAlpha(p, r.source);
}

Pic Filled(int w, int h, const int rgb[3]) {
  Pic p;
  p.w = w, p.h = h;
  p.rgb.resize((size_t)w * h * 3);
  for (size_t i = 0; i < p.rgb.size(); i += 3)
    for (int b = 0; b < 3; b++) p.rgb[i + b] = (char)rgb[b];
  return p;
}

// The first few differing pixels, named by x, y from the top.
void ExpectSame(const Pic &got, const Pic &want) {
  ASSERT_EQ(got.w, want.w);
  ASSERT_EQ(got.h, want.h);
  int wrong = 0;
  for (int y = 0; y < want.h; y++)
    for (int x = 0; x < want.w; x++)
      for (int b = 0; b < 3; b++)
        if (got.at(x, y, b) != want.at(x, y, b)) {
          if (wrong++ < 4)
            ADD_FAILURE() << "at " << x << "," << y << " channel " << b << ": " << got.at(x, y, b) << " not "
                          << want.at(x, y, b);
          b = 3;
        }
  EXPECT_EQ(wrong, 0);
}

// ---- Cut, copy and clear of the whole picture

TEST(ClipboardQueue, CopySavesThePictureOpaqueAndCutLeavesTheCanvasUntilUndo) {
  Case r = Prepare("clip_cutcopy");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(PlayLines(r, "copy", "EDIT:COPY\r\n" + ClipSave("copy.tga")));
  ExpectSame(ReadRgb(r, "copy.tga"), r.start);
  const std::vector<uint8_t> alpha = ReadAlpha(r, "copy.tga");
  ASSERT_EQ(alpha.size(), (size_t)W * H);
  EXPECT_EQ(std::count(alpha.begin(), alpha.end(), 255), W * H);

  // The cut goes to the clipboard whole; the picture is the canvas colour,
  // and undo gives it back exactly.
  ASSERT_TRUE(PlayLines(r, "cut",
                        kCanvasLine + std::string("EDIT:CUT\r\n") + ClipSave("cutclip.tga") + SaveAs("cut.tga") +
                            "EDIT:UNDO\r\n" + SaveAs("undone.tga")));
  ExpectSame(ReadRgb(r, "cutclip.tga"), r.start);
  ExpectSame(ReadRgb(r, "cut.tga"), Filled(W, H, kCanvas));
  ExpectSame(ReadRgb(r, "undone.tga"), r.start);
}

// FILE:NEW with the clipboard's preset makes an image of its size holding its pixels.
TEST(ClipboardQueue, ANewImageFromTheClipboardHoldsItsPixels) {
  Case r = Prepare("clip_newfrom");
  ASSERT_FALSE(r.dir.empty());
  // The queue's close after the lines takes the new picture, its target.
  ASSERT_TRUE(PlayLines(r, "newfrom", "EDIT:COPY\r\nFILE:NEW PRESET=1985\r\n" + SaveAs("new.tga")));
  ExpectSame(ReadRgb(r, "new.tga"), r.start);
}

TEST(ClipboardQueue, ClearLeavesTheClipboardAndEraseEmptiesIt) {
  Case r = Prepare("clip_clear");
  ASSERT_FALSE(r.dir.empty());
  // What was copied stays through a clear, which paints the canvas colour.
  ASSERT_TRUE(PlayLines(r, "clear",
                        kCanvasLine + std::string("EDIT:COPY\r\nEDIT:CLEAR\r\n") + ClipSave("kept.tga") +
                            SaveAs("cleared.tga") + "FILE:CLIPBOARD-CLEAR\r\n" + ClipSave("erased.tga")));
  ExpectSame(ReadRgb(r, "kept.tga"), r.start);
  ExpectSame(ReadRgb(r, "cleared.tga"), Filled(W, H, kCanvas));
  // An empty clipboard writes no file.
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(r.dir, "erased.tga")));
}

// Saves of the clipboard and of the brush set never cost the user a file:
// over a read-only file they are refused as Save As refuses it, and a save
// that fails (an RGB clipboard as Scitex CT, which holds CMYK only) leaves
// the file it was to replace whole, with nothing beside it. A brush file cut
// short inside a bitmap is refused and the set stays as it was. A queue
// handed over by name, going on past each failure, at a first start's
// settings.
TEST(ClipboardQueue, SavesOverReadOnlyFilesAreRefusedAndFailedOnesKeepTheFiles) {
  const std::string dir = program::FirstStartFolder("clip_keepfiles");
  ASSERT_FALSE(dir.empty());
  Case r{dir, ui::JoinPath(dir, "pic.tga"), {}};
  r.start = Picture(r.source);
  const std::string set = ReadAll(ui::JoinPath(ui::SrcDir(), "tests/corpus/brushfile/set.bru"));
  ASSERT_GT(set.size(), 1000u);
  WriteAll(ui::JoinPath(dir, "set.bru"), set);
  WriteAll(ui::JoinPath(dir, "cut.bru"), set.substr(0, set.size() - 100));
  const char *kReadOnly = "The File Is Read-Only. Save Under Another Name.";
  struct Kept {
    const char *name;
    bool readOnly;
  } kept[] = {{"kept.tga", true}, {"kept.sct", false}, {"kept.bru", true}};
  for (const Kept &k : kept) {
    const std::string path = ui::JoinPath(dir, k.name);
    WriteAll(path, std::string("the user's ") + k.name);
    if (k.readOnly) {
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
  }
  WriteAll(ui::JoinPath(dir, "keep.QUE"), "[ERROR] PROCESS=NO\r\nFILE:OPEN FILENAME=pic.tga\r\nEDIT:COPY\r\n" +
                                              ClipSave("kept.tga") +
                                              "FILE:CLIPBOARD-SAVE FILENAME=kept.sct TYPE=SCT\r\n"
                                              "BRUSHES:LOAD FILENAME=set.bru\r\nBRUSHES:LOAD FILENAME=cut.bru\r\n"
                                              "BRUSHES:SAVE FILENAME=kept.bru\r\nBRUSHES:SAVE FILENAME=again.bru\r\n" +
                                              ClipSave("after.tga") + "FILE:CLOSE\r\nFILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "keep.QUE", dir);
  ASSERT_TRUE(app);
  // Each failure's message is answered as it comes; the queue goes on.
  std::vector<std::string> said;
  const DWORD until = GetTickCount() + 6 * ui::kWait;
  while (!app.WaitExit(0) && GetTickCount() < until && said.size() < 10) {
    HWND box = ui::WaitDialog(app.pid, nullptr, 500);
    if (!box) continue;
    said.push_back(ui::ReadMessageBox(box).text);
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
  }
  EXPECT_TRUE(app.WaitExit(ui::kWait));
  app.Kill();
  std::string all;
  for (const std::string &t : said) all += "[" + t + "] ";
  ASSERT_EQ(said.size(), 4u) << all;
  EXPECT_EQ(said[0], kReadOnly);
  EXPECT_NE(said[1].find("Scitex CT files hold CMYK images only."), std::string::npos) << said[1];
  EXPECT_EQ(said[2], "Unexpected End of File");
  EXPECT_EQ(said[3], kReadOnly);
  for (const Kept &k : kept) {
    const std::string path = ui::JoinPath(dir, k.name);
    EXPECT_EQ(ReadAll(path), std::string("the user's ") + k.name);
    EXPECT_EQ((GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, k.readOnly) << k.name;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // The set loaded before the cut file is the set saved after it; the queue
  // went on to the last save, and no file of a save is left.
  EXPECT_TRUE(ReadAll(ui::JoinPath(dir, "again.bru")) == set);
  ExpectSame(ReadRgb(r, "after.tga"), r.start);
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(ui::JoinPath(dir, "zan*-*").c_str(), &fd);
  EXPECT_EQ(f, INVALID_HANDLE_VALUE) << fd.cFileName;
  if (f != INVALID_HANDLE_VALUE) FindClose(f);
}

// A file loaded into the clipboard: opaque, its rows in the file's order
// whichever corner the file starts from; a file wider than the task rows is
// refused with the loader's message.
TEST(ClipboardQueue, ALoadedFileIsOpaqueWithItsRowsInOrder) {
  Case r = Prepare("clip_load");
  ASSERT_FALSE(r.dir.empty());
  // The same picture stored top row first.
  WriteAll(ui::JoinPath(r.dir, "top.tga"), libfiles::RgbTarga(r.start, true));
  ASSERT_TRUE(PlayLines(r, "load",
                        "FILE:CLIPBOARD-LOAD FILENAME=pic.tga\r\n" + ClipSave("a.tga") +
                            "FILE:CLIPBOARD-LOAD FILENAME=top.tga TYPE=TGA\r\n" + ClipSave("b.tga"),
                        nullptr, false));
  for (const char *name : {"a.tga", "b.tga"}) {
    SCOPED_TRACE(name);
    ExpectSame(ReadRgb(r, name), r.start);
    const std::vector<uint8_t> alpha = ReadAlpha(r, name);
    ASSERT_EQ(alpha.size(), (size_t)W * H);
    EXPECT_EQ(std::count(alpha.begin(), alpha.end(), 255), W * H);
  }
  Case narrow = Prepare("clip_loadwide", "MaxImageWidth, 40\n");
  std::string text;
  ASSERT_TRUE(PlayLines(
      narrow, "wide", "FILE:CLIPBOARD-LOAD FILENAME=pic.tga\r\n" + ClipSave("wide.tga"),
      [&](HWND dlg) {
        text = ui::ReadMessageBox(dlg).text;
        ui::PressButton(dlg, IDOK);
      },
      false));
  EXPECT_EQ(text.rfind("File '", 0), 0u) << text;
  EXPECT_NE(text.find("pic.tga' Image Width Exceeds the Maximum Allowed"), std::string::npos) << text;
}

// ---- Lassos and masks

// A rectangle lasso over x 10..39, y 8..29 from the top (pixel centres).
const int kLx0 = 10, kLy0 = 8, kLx1 = 40, kLy1 = 30;
bool InLasso(int x, int y, int margin) {
  return x >= kLx0 + margin && x < kLx1 - margin && y >= kLy0 + margin && y < kLy1 - margin;
}
std::string LassoLines(const Case &r) {
  const std::string path = ui::JoinPath(r.dir, "box.lso");
  if (!lassofiles::WriteLassos(path, {{{kLx0, kLy0}, {kLx1, kLy0}, {kLx1, kLy1}, {kLx0, kLy1}}}, W, H)) return "";
  return "LASSO:OPTIONS FILL=INSIDE ANTIALIAS=NO SOFTNESS=0\r\nLASSO:LOAD FILENAME=box.lso\r\nTOOLS:PICK\r\n";
}

TEST(ClipboardQueue, ALassoCutTakesItsInsideAndLeavesTheCanvasThere) {
  Case r = Prepare("clip_lassocut");
  ASSERT_FALSE(r.dir.empty());
  const std::string lasso = LassoLines(r);
  ASSERT_FALSE(lasso.empty());
  ASSERT_TRUE(PlayLines(r, "cut", kCanvasLine + lasso + "EDIT:CUT\r\n" + SaveAs("cut.tga") + ClipSave("clip.tga")));
  const Pic cut = ReadRgb(r, "cut.tga");
  ASSERT_EQ(cut.w, W);
  int wrong = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      if (InLasso(x, y, -1) && !InLasso(x, y, 1)) continue;  // the edge may go either way
      for (int b = 0; b < 3; b++) wrong += cut.at(x, y, b) != (InLasso(x, y, 0) ? kCanvas[b] : r.start.at(x, y, b));
    }
  EXPECT_EQ(wrong, 0);
  // The clipboard spans the lasso: opaque inside with the picture's pixels,
  // clear outside. Its place in the picture (the lasso's edge may round
  // either way) is the one where its opaque pixels match the picture.
  const Pic clip = ReadRgb(r, "clip.tga");
  const std::vector<uint8_t> alpha = ReadAlpha(r, "clip.tga");
  ASSERT_EQ(alpha.size(), (size_t)clip.w * clip.h);
  EXPECT_NEAR(clip.w, kLx1 - kLx0, 2);
  EXPECT_NEAR(clip.h, kLy1 - kLy0, 2);
  int opaque = 0, others = 0, fewest = -1;
  for (size_t i = 0; i < alpha.size(); i++) (alpha[i] == 255 ? opaque : others) += alpha[i] == 255 || alpha[i] == 0;
  EXPECT_EQ(opaque + others, (int)alpha.size());  // nothing between
  for (int oy = kLy0 - 2; oy <= kLy0 + 1; oy++)
    for (int ox = kLx0 - 2; ox <= kLx0 + 1; ox++) {
      int mismatched = 0;
      for (int y = 0; y < clip.h; y++)
        for (int x = 0; x < clip.w; x++)
          if (alpha[(size_t)y * clip.w + x] == 255)
            for (int b = 0; b < 3; b++) mismatched += clip.at(x, y, b) != r.start.at(x + ox, y + oy, b);
      if (fewest < 0 || mismatched < fewest) fewest = mismatched;
    }
  EXPECT_EQ(fewest, 0);
  EXPECT_GE(opaque, (kLx1 - kLx0 - 1) * (kLy1 - kLy0 - 1));
  EXPECT_LE(opaque, (kLx1 - kLx0 + 1) * (kLy1 - kLy0 + 1));
}

TEST(ClipboardQueue, ALassoDuplicateIsPastedAtTheDuplicateOffset) {
  Case r = Prepare("clip_lassodupe");
  ASSERT_FALSE(r.dir.empty());
  const std::string lasso = LassoLines(r);
  ASSERT_FALSE(lasso.empty());
  ASSERT_TRUE(PlayLines(r, "dupe", lasso + "EDIT:DUPE\r\n" + SaveAs("dupe.tga")));
  const Pic got = ReadRgb(r, "dupe.tga");
  ASSERT_EQ(got.w, W);
  // DupeHorzOffset and DupeVertOffset are 10 at first start: right and down.
  int wrong = 0, moved = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const bool copy = InLasso(x - 10, y - 10, 1), edge = InLasso(x - 10, y - 10, -1) && !copy;
      if (edge) continue;
      moved += copy;
      for (int b = 0; b < 3; b++)
        wrong += got.at(x, y, b) != (copy ? r.start.at(x - 10, y - 10, b) : r.start.at(x, y, b));
    }
  EXPECT_GT(moved, 300);
  EXPECT_EQ(wrong, 0);
}

// A crop makes a new picture of the lassos' extent: the picture inside the
// lasso, the canvas colour where the extent lies outside it (an L-shaped
// lasso leaves its lower right corner out).
TEST(ClipboardQueue, ACropIsANewPictureOfTheLassoExtent) {
  Case r = Prepare("clip_crop");
  ASSERT_FALSE(r.dir.empty());
  const std::string path = ui::JoinPath(r.dir, "ell.lso");
  ASSERT_TRUE(lassofiles::WriteLassos(path, {{{10, 8}, {40, 8}, {40, 18}, {25, 18}, {25, 30}, {10, 30}}}, W, H));
  const std::string lasso =
      "LASSO:OPTIONS FILL=INSIDE ANTIALIAS=NO SOFTNESS=0\r\nLASSO:LOAD FILENAME=ell.lso\r\nTOOLS:PICK\r\n";
  ASSERT_TRUE(PlayLines(r, "crop", kCanvasLine + lasso + "EDIT:CROP\r\n" + SaveAs("crop.tga")));
  const Pic crop = ReadRgb(r, "crop.tga");
  EXPECT_NEAR(crop.w, 30, 1);
  EXPECT_NEAR(crop.h, 22, 1);
  // Pixel centres further than a pixel from the lasso's edge go one way.
  auto inside = [](double x, double y, double m) {
    return (x > 10 + m && x < 40 - m && y > 8 + m && y < 18 - m) ||
           (x > 10 + m && x < 25 - m && y > 8 + m && y < 30 - m);
  };
  // The crop's place in the picture (its edge may round either way) is the
  // one where it matches best.
  int fewest = -1, canvasSeen = 0;
  for (int oy = 7; oy <= 9; oy++)
    for (int ox = 9; ox <= 11; ox++) {
      int wrong = 0, canvas = 0;
      for (int y = 0; y < crop.h; y++)
        for (int x = 0; x < crop.w; x++) {
          const double cx = x + ox + 0.5, cy = y + oy + 0.5;
          const bool in = inside(cx, cy, 1), out = !inside(cx, cy, -1);
          if (!in && !out) continue;
          canvas += out;
          for (int b = 0; b < 3; b++) wrong += crop.at(x, y, b) != (in ? r.start.at(x + ox, y + oy, b) : kCanvas[b]);
        }
      if (fewest < 0 || wrong < fewest) fewest = wrong, canvasSeen = canvas;
    }
  EXPECT_EQ(fewest, 0);
  EXPECT_GT(canvasSeen, 100);
}

// Edit > Crop from the menu: the new picture's window is made by the crop's
// task, which holds it while it fills it; once the crop lets go the toolbar
// wakes for the new picture, with nothing else done meanwhile.
TEST(ClipboardMenus, ACropWakesTheToolbarWhenItIsDone) {
  const std::string dir = program::FirstStartFolder("clip_cropmenu");
  ASSERT_FALSE(dir.empty());
  Case r{dir, ui::JoinPath(dir, "pic.tga"), {}};
  r.start = Picture(r.source);
  program::Running app = program::StartOnFile(dir, "pic.tga");
  ASSERT_TRUE(app.child);
  HWND bar = ui::WaitChild(app.frame, {.cls = "ZAN Toolbar Class", .visible = true});
  ASSERT_TRUE(bar);
  HWND print = ui::FindChild(bar, {.id = CMD_FilePrint});
  ASSERT_TRUE(print);
  // A tool is refused while the load holds the picture: picked once it is free.
  ASSERT_TRUE(program::WaitPictureFree(app));
  // A rectangle dragged on the picture, moved clear of the Toolbox.
  ASSERT_TRUE(program::MoveRightOfToolbox(app, app.child));
  ASSERT_TRUE(ui::PostCommand(app.frame, CMD_ToolsRect));
  ASSERT_TRUE(ui::Settle(app.pane));
  ASSERT_TRUE(ui::Drag(app.pane, {10, 8}, {40, 30}, 5));
  ASSERT_TRUE(ui::Settle(app.pane));
  // Edit > Crop by the menu's keys.
  ASSERT_TRUE(ui::ChooseMenuByKeys(app.frame, 'E', 'O'));
  ASSERT_TRUE(ui::WaitUntil([&] { return program::ImageWindows(app.frame).size() == 2; }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(print); })) << "the toolbar stayed asleep";
  // Save As asks for the active picture, the crop, once it is free.
  ASSERT_TRUE(program::WaitPictureFree(app));
  program::ExitDiscarding(app);
}

// Under MASK:USE a copy's alpha is the image's mask (inverted when the mask
// lies outside); with CopyOverCanvasColor the colours lie over the canvas by it.
TEST(ClipboardQueue, UnderTheMaskTheClipboardAlphaIsTheMask) {
  struct Way {
    const char *settings, *lines;
    bool outside, over;
  };
  const Way ways[] = {
      {"", "MASK:USE\r\nMASK:INSIDE\r\n", false, false},
      {"", "MASK:USE\r\nMASK:OUTSIDE\r\n", true, false},
      {"CopyOverCanvasColor, 1\n", "MASK:USE\r\nMASK:INSIDE\r\n", false, true},
  };
  for (const Way &way : ways) {
    SCOPED_TRACE(std::string(way.settings) + way.lines);
    Case r = Prepare("clip_mask" + std::to_string(&way - ways), way.settings);
    ASSERT_FALSE(r.dir.empty());
    ASSERT_TRUE(WithAlphaRamp(r));
    ASSERT_TRUE(PlayLines(r, "mask", kCanvasLine + std::string(way.lines) + "EDIT:COPY\r\n" + ClipSave("clip.tga")));
    const Pic clip = ReadRgb(r, "clip.tga");
    const std::vector<uint8_t> alpha = ReadAlpha(r, "clip.tga");
    ASSERT_EQ(clip.w, W);
    ASSERT_EQ(alpha.size(), (size_t)W * H);
    int wrongAlpha = 0, wrongColour = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        const int m = (x * 4 + y * 3) % 256, a = way.outside ? 255 - m : m;
        wrongAlpha += alpha[(size_t)y * W + x] != a;
        for (int b = 0; b < 3; b++) {
          const int v = r.start.at(x, y, b);
          const int want = !way.over || a == 255 ? v
                           : a == 0              ? kCanvas[b]
                                                 : (kCanvas[b] * (255 - a) + v * a + 255) / 256;
          wrongColour += clip.at(x, y, b) != want;
        }
      }
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_EQ(wrongColour, 0);
  }
}

// ---- The clipboard's file menus

// Edit > Copy of the whole picture, once the picture takes it: its question
// answered OK.
void CopyWholePicture(const program::Running &app) {
  HWND box = program::PickUntilDialog(app, CMD_EditCopy);
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::ReadMessageBox(box).text, "Copy Full Image to Clipboard?");
  ui::PressButton(box, IDOK);
  EXPECT_TRUE(ui::WaitGone(box));
}

// From the menus as a user works: the whole picture copied (its question
// answered), the clipboard saved under a bare name through "Save Image File"
// and its options, another file loaded through "Open Image File", and that
// saved again.
TEST(ClipboardMenus, SaveAndLoadGoThroughTheFileDialogs) {
  const std::string dir = program::FirstStartFolder("clip_menus");
  ASSERT_FALSE(dir.empty());
  Case r{dir, ui::JoinPath(dir, "pic.tga"), {}};
  r.start = Picture(r.source);
  ASSERT_TRUE(
      hostcmd::Run("convert '" + hostcmd::HostPath(r.source) + "' -flip tga:-", ui::JoinPath(dir, "other.tga")));
  program::Running app = program::StartOnFile(dir, "pic.tga");
  ASSERT_TRUE(app.child);
  CopyWholePicture(app);
  auto save = [&](const std::string &name) {
    HWND dlg = program::CommandOpensDialog(app, CMD_FileClipboardSave, "Save Image File");
    return dlg && filedialogs::TypeNameAndOk(dlg, name) && ui::WaitGone(dlg) &&
           filedialogs::AcceptSaveOptions(app.app.pid);
  };
  ASSERT_TRUE(save("clip.tga"));
  // The load is offered once the save no longer holds the clipboard.
  HWND open = program::CommandOpensDialog(app, CMD_FileClipboardLoad, "Open Image File");
  ASSERT_TRUE(open);
  ASSERT_TRUE(filedialogs::TypeNameAndOk(open, "other.tga"));
  ASSERT_TRUE(ui::WaitGone(open));
  ASSERT_TRUE(save("back.tga"));
  program::Exit(app);
  ExpectSame(ReadRgb(r, "clip.tga"), r.start);
  Pic flipped = r.start;
  for (int y = 0; y < H; y++)
    memcpy(&flipped.rgb[(size_t)y * W * 3], &r.start.rgb[(size_t)(H - 1 - y) * W * 3], (size_t)W * 3);
  ExpectSame(ReadRgb(r, "back.tga"), flipped);
}

// ---- One-to-one pastes

// The copied picture (or another source) pasted over the picture at (lx,
// ly) from the top-left, mirrored and flipped as asked, by a per-pixel rule
// of source and target.
Pic PastedOver(const Pic &start, int lx, int ly, bool mirror, bool flip,
               const std::function<int(int s, int t, int b, int sx, int sy)> &rule, const Pic *source = nullptr) {
  const Pic &from = source ? *source : start;
  Pic p = start;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      int sx = x - lx, sy = y - ly;
      if (sx < 0 || sy < 0 || sx >= from.w || sy >= from.h) continue;
      if (mirror) sx = from.w - 1 - sx;
      if (flip) sy = from.h - 1 - sy;
      for (int b = 0; b < 3; b++)
        p.rgb[((size_t)y * W + x) * 3 + b] = (char)rule(from.at(sx, sy, b), start.at(x, y, b), b, sx, sy);
    }
  return p;
}

TEST(ClipboardQueue, PasteAtOneToOnePutsThePictureAtItsPlaceMirroredOrFlipped) {
  Case r = Prepare("clip_paste");
  ASSERT_FALSE(r.dir.empty());
  struct Shot {
    const char *line;
    int lx, ly;
    bool mirror, flip;
  };
  const Shot shots[] = {
      {"EDIT:PASTE LOCATE=17,9 SCALE=100,100", 17, 9, false, false},
      {"EDIT:PASTE LOCATE=-20,30", -20, 30, false, false},
      {"EDIT:PASTE LOCATE=3,-5 SCALE=-100,100", 3, -5, true, false},
      {"EDIT:PASTE LOCATE=40,2 SCALE=100,-100", 40, 2, false, true},
      {"EDIT:PASTE LOCATE=0,0 SCALE=-100,-100", 0, 0, true, true},
  };
  std::string lines = "EDIT:COPY\r\n";
  for (size_t i = 0; i < std::size(shots); i++)
    lines += std::string(shots[i].line) + "\r\n" + SaveAs("p" + std::to_string(i) + ".tga") + "EDIT:UNDO\r\n";
  ASSERT_TRUE(PlayLines(r, "paste", lines));
  for (size_t i = 0; i < std::size(shots); i++) {
    SCOPED_TRACE(shots[i].line);
    const Shot &s = shots[i];
    ExpectSame(ReadRgb(r, "p" + std::to_string(i) + ".tga"),
               PastedOver(r.start, s.lx, s.ly, s.mirror, s.flip, [](int src, int, int, int, int) { return src; }));
  }
}

// The undo step of a paste keeps the rows the paste changes: once a paste
// in place has made the picture opaque, one row down changes none of its
// alike top rows, and undo and redo still give the picture and the paste
// exactly; a paste that changes nothing is a step of its own: its undo
// leaves the paste before it, which the next undo takes back.
TEST(ClipboardQueue, UndoOfAPasteThatLeavesRowsAsTheyWereIsExact) {
  Case r = Prepare("clip_undorows", "UndoLevels, 3\n");
  ASSERT_FALSE(r.dir.empty());
  for (int y = 1; y < 12; y++) std::copy_n(r.start.rgb.begin(), (size_t)W * 3, r.start.rgb.begin() + (size_t)y * W * 3);
  WriteAll(r.source, libfiles::RgbTarga(r.start, false));
  ASSERT_TRUE(PlayLines(r, "undo",
                        "EDIT:COPY\r\nEDIT:PASTE LOCATE=0,0\r\nEDIT:PASTE LOCATE=0,1\r\n" + SaveAs("pasted.tga") +
                            "EDIT:UNDO\r\n" + SaveAs("undone.tga") + "EDIT:REDO\r\n" + SaveAs("redone.tga") +
                            "EDIT:PASTE LOCATE=5,3\r\nEDIT:COPY\r\nEDIT:PASTE LOCATE=0,0\r\nEDIT:UNDO\r\n" +
                            SaveAs("again.tga") + "EDIT:UNDO\r\n" + SaveAs("before.tga")));
  const Pic pasted = PastedOver(r.start, 0, 1, false, false, [](int src, int, int, int, int) { return src; });
  ExpectSame(ReadRgb(r, "pasted.tga"), pasted);
  ExpectSame(ReadRgb(r, "undone.tga"), r.start);
  ExpectSame(ReadRgb(r, "redone.tga"), pasted);
  ExpectSame(ReadRgb(r, "again.tga"),
             PastedOver(
                 pasted, 5, 3, false, false, [](int src, int, int, int, int) { return src; }, &r.start));
  ExpectSame(ReadRgb(r, "before.tga"), pasted);
}

// Undo of a paste gives back every byte of the picture, its alpha too, and
// redo the paste, whether the paste changes only the alpha (the picture
// pasted in place over itself: opaque over a translucent picture), runs
// partly outside, or goes through the mask (which keeps the alpha); each
// undo step keeps only the bytes its paste changes.
TEST(ClipboardQueue, UndoAndRedoOfAPasteGiveBackEveryByteWithTheAlpha) {
  Case r = Prepare("clip_undobytes", "UndoLevels, 3\n");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(WithAlphaRamp(r));
  struct Shot {
    const char *lines;
    int lx, ly;  // where the paste lands (no formula for the masked one)
    bool masked;
  };
  const Shot shots[] = {
      {"EDIT:PASTE LOCATE=0,0\r\n", 0, 0, false},
      {"EDIT:PASTE LOCATE=-20,30\r\n", -20, 30, false},
      {"EDIT:PASTE LOCATE=45,-7\r\n", 45, -7, false},
      {"MASK:USE\r\nEDIT:PASTE LOCATE=17,9\r\n", 17, 9, true},
  };
  auto save = [](const std::string &name) { return "FILE:SAVE-AS FILENAME=" + name + " TYPE=TGA BITS=32\r\n"; };
  std::string lines = "EDIT:COPY\r\n" + save("start.tga");
  for (size_t i = 0; i < std::size(shots); i++) {
    const std::string n = std::to_string(i);
    lines += shots[i].lines + save("pasted" + n + ".tga") + "EDIT:UNDO\r\n" + save("undone" + n + ".tga") +
             "EDIT:REDO\r\n" + save("redone" + n + ".tga") + "EDIT:UNDO\r\n";
  }
  ASSERT_TRUE(PlayLines(r, "undobytes", lines));
  const Pic start = ReadRgb(r, "start.tga");
  const std::vector<uint8_t> startAlpha = ReadAlpha(r, "start.tga");
  ExpectSame(start, r.start);
  ASSERT_EQ(startAlpha.size(), (size_t)W * H);
  EXPECT_EQ(startAlpha[(size_t)2 * W + 7], (7 * 4 + 2 * 3) % 256) << "the picture keeps its own alpha";
  for (size_t i = 0; i < std::size(shots); i++) {
    SCOPED_TRACE(shots[i].lines);
    const std::string n = std::to_string(i);
    const Pic pasted = ReadRgb(r, "pasted" + n + ".tga");
    const std::vector<uint8_t> pastedAlpha = ReadAlpha(r, "pasted" + n + ".tga");
    if (!shots[i].masked)
      ExpectSame(pasted, PastedOver(r.start, shots[i].lx, shots[i].ly, false, false,
                                    [](int src, int, int, int, int) { return src; }));
    // Opaque over the translucent picture the alpha changes; under the mask
    // the alpha stays and the colours change.
    if (shots[i].masked)
      EXPECT_NE(pasted.rgb, start.rgb);
    else
      EXPECT_NE(pastedAlpha, startAlpha);
    ExpectSame(ReadRgb(r, "undone" + n + ".tga"), start);
    EXPECT_EQ(ReadAlpha(r, "undone" + n + ".tga"), startAlpha);
    ExpectSame(ReadRgb(r, "redone" + n + ".tga"), pasted);
    EXPECT_EQ(ReadAlpha(r, "redone" + n + ".tga"), pastedAlpha);
  }
}

// OK in "Paste Options" leaves the paste floating in its frame at the place
// the options show; Apply Tool pastes it there.
bool OkAndApply(const program::Running &app, HWND dlg) {
  return ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg) && ui::PostCommand(app.frame, CMD_EditApplyTool);
}

// Types the place into "Paste Options", pastes there and saves the picture
// as name once the paste is done.
bool PasteAtAndSave(const program::Running &app, HWND dlg, const char *x, const char *y, const std::string &name) {
  return spins::Type(dlg, IDC_PASTE_HORZ, x) && spins::Type(dlg, IDC_PASTE_VERT, y) && OkAndApply(app, dlg) &&
         program::SaveAsWhenFree(app, name);
}

// Edit > Paste from the menu asks "Paste Options" first: with the proportion
// locked a new Y% takes X% and the width along, an angle typed as 45.06 is
// kept as 45.0 (that turned paste lands and is undone); Mirror X and a place
// typed there paste the picture mirrored at that place.
TEST(ClipboardMenus, PasteOptionsSetWhatIsPasted) {
  const std::string dir = program::FirstStartFolder("clip_pastedlg");
  ASSERT_FALSE(dir.empty());
  Case r{dir, ui::JoinPath(dir, "pic.tga"), {}};
  r.start = Picture(r.source);
  program::Running app = program::StartOnFile(dir, "pic.tga");
  ASSERT_TRUE(app.child);
  CopyWholePicture(app);

  HWND dlg = program::CommandOpensDialog(app, CMD_EditPaste, "Paste Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_WIDTH), W);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PASTE_LOCK));
  ASSERT_TRUE(spins::Type(dlg, IDC_PASTE_SCALEY, "50"));
  EXPECT_TRUE(ui::WaitUntil([&] { return spins::Shows(dlg, IDC_PASTE_SCALEX) == 50.0; }));
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_WIDTH), 31);  // 30.5 rounded
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_HEIGHT), 24);
  ASSERT_TRUE(spins::Type(dlg, IDC_PASTE_ANGLE, "45.06"));
  ASSERT_TRUE(OkAndApply(app, dlg));
  ASSERT_TRUE(program::WaitPictureFree(app));
  ASSERT_TRUE(ui::PostCommand(app.frame, CMD_EditUndo));
  ASSERT_TRUE(program::WaitPictureFree(app));

  dlg = program::CommandOpensDialog(app, CMD_EditPaste, "Paste Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_ANGLE), 45.0);
  ASSERT_TRUE(spins::Type(dlg, IDC_PASTE_ANGLE, "0"));
  ASSERT_TRUE(spins::Type(dlg, IDC_PASTE_SCALEX, "100"));
  EXPECT_TRUE(ui::WaitUntil([&] { return spins::Shows(dlg, IDC_PASTE_HEIGHT) == H; }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PASTE_MIRRORX));
  EXPECT_TRUE(ui::WaitUntil([&] { return spins::Shows(dlg, IDC_PASTE_SCALEX) == -100.0; }));
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_WIDTH), W);
  ASSERT_TRUE(PasteAtAndSave(app, dlg, "17", "9", "pasted.tga"));
  program::ExitDiscarding(app);
  ExpectSame(ReadRgb(r, "pasted.tga"),
             PastedOver(r.start, 17, 9, true, false, [](int src, int, int, int, int) { return src; }));
}

TEST(ClipboardQueue, PasteMaskingTransparencyAndCalculateFollowTheirFormulas) {
  Case r = Prepare("clip_pastemodes");
  ASSERT_FALSE(r.dir.empty());
  using Rule = std::function<int(int s, int t, int b, int sx, int sy)>;
  struct Mode {
    const char *mask, *trans, *calc;
    Rule rule;
  };
  auto key = [](int sx, int sy) { return sx >= 5 && sx <= 12 && sy >= 4 && sy <= 9; };
  const Mode modes[] = {
      // Clear masking makes the key colour (the canvas colour) see-through.
      {"CLEAR", "255", "NORMAL", [&](int s, int t, int, int sx, int sy) { return key(sx, sy) ? t : s; }},
      {"NONE", "255", "NORMAL", [](int s, int, int, int, int) { return s; }},
      // Transparency blends the paste with the picture under it.
      {"MATTE", "100", "NORMAL", [](int s, int t, int, int, int) { return (s * 100 + t * 155 + 255) >> 8; }},
      {"MATTE", "255", "DIFF", [](int s, int t, int, int, int) { return std::abs(s - t); }},
      {"MATTE", "255", "BLEND", [](int s, int, int, int, int) { return s; }},
      {"MATTE", "255", "ADD", [](int s, int t, int, int, int) { return std::min(255, s + t); }},
  };
  auto keywords = [](const Mode &m) { return std::string("MASK=") + m.mask + " TRANS=" + m.trans + " CALC=" + m.calc; };
  std::string lines = std::string(kCanvasLine) + "EDIT:COPY\r\n";
  // Each line names every mode: the values of a line stay for the next.
  for (size_t i = 0; i < std::size(modes); i++)
    lines += "EDIT:PASTE LOCATE=9,7 " + keywords(modes[i]) + "\r\n" + SaveAs("m" + std::to_string(i) + ".tga") +
             "EDIT:UNDO\r\n";
  ASSERT_TRUE(PlayLines(r, "modes", lines));
  for (size_t i = 0; i < std::size(modes); i++) {
    SCOPED_TRACE(keywords(modes[i]));
    ExpectSame(ReadRgb(r, "m" + std::to_string(i) + ".tga"), PastedOver(r.start, 9, 7, false, false, modes[i].rule));
  }
}

TEST(ClipboardQueue, APasteWhollyOutsideSaysSo) {
  Case r = Prepare("clip_outside");
  ASSERT_FALSE(r.dir.empty());
  std::string text, caption;
  ASSERT_TRUE(PlayLines(r, "outside", "EDIT:COPY\r\nEDIT:PASTE LOCATE=61,0\r\n", [&](HWND dlg) {
    const ui::MessageBoxInfo m = ui::ReadMessageBox(dlg);
    text = m.text, caption = m.caption;
    ui::PressButton(dlg, IDOK);
  }));
  EXPECT_EQ(text, "No Part of Paste Image is Within Target Image");
  EXPECT_EQ(caption, "Compose Error");
}

// ---- Pastes from a file

const int kFw = 23, kFh = 17;  // the pasted file, smaller than the picture

// A file pasted by a queue line lands one to one at LOCATE=, mirrored as
// asked, whichever corner its rows start from; a plain paste on the next
// line takes the clipboard again; a line from a file without FILENAME= is
// refused. Files the outside library reads land the same way: a GIF as its
// palette gives it, and the page IMAGE#= names of a TIFF file of several.
TEST(ClipboardQueue, APasteFromAFileLandsAtItsPlaceWhicheverWayItsRowsRun) {
  Case r = Prepare("clip_pastefile");
  ASSERT_FALSE(r.dir.empty());
  const Pic small = Pattern(kFw, kFh, 3);
  WriteAll(ui::JoinPath(r.dir, "small.tga"), libfiles::RgbTarga(small, false));
  WriteAll(ui::JoinPath(r.dir, "top.tga"), libfiles::RgbTarga(small, true));
  ASSERT_TRUE(PlayLines(
      r, "pastefile",
      "EDIT:COPY\r\n"
      "EDIT:PASTE SOURCE=FILE FILENAME=small.tga LOCATE=17,9\r\n" +
          SaveAs("f0.tga") + "EDIT:UNDO\r\nEDIT:PASTE SOURCE=FILE FILENAME=top.tga LOCATE=-5,33 SCALE=-100,100\r\n" +
          SaveAs("f1.tga") + "EDIT:UNDO\r\nEDIT:PASTE SOURCE=CLIPBOARD LOCATE=3,2\r\n" + SaveAs("f2.tga")));
  const auto source = [](int src, int, int, int, int) { return src; };
  ExpectSame(ReadRgb(r, "f0.tga"), PastedOver(r.start, 17, 9, false, false, source, &small));
  ExpectSame(ReadRgb(r, "f1.tga"), PastedOver(r.start, -5, 33, true, false, source, &small));
  ExpectSame(ReadRgb(r, "f2.tga"), PastedOver(r.start, 3, 2, false, false, source));

  auto ppm = [&](const Pic &p, const std::string &name) {
    const std::string path = ui::JoinPath(r.dir, name);
    WriteAll(path, "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n" + p.rgb);
    return "'" + hostcmd::HostPath(path) + "'";
  };
  const Pic pages[3] = {Pattern(kFw, kFh, 1), Pattern(kFw, kFh, 2), Pattern(kFw, kFh, 4)};
  const std::string made =
      "convert " + ppm(pages[0], "p0.ppm") + " " + ppm(pages[1], "p1.ppm") + " " + ppm(pages[2], "p2.ppm") +
      " -compress none '" + hostcmd::HostPath(ui::JoinPath(r.dir, "pages.tif")) + "' && convert " +
      ppm(small, "small.ppm") + " -colors 200 '" + hostcmd::HostPath(ui::JoinPath(r.dir, "small.gif")) + "' && echo ok";
  ASSERT_TRUE(hostcmd::Run(made, ui::JoinPath(r.dir, "made.txt")));
  const Pic gif = libfiles::ParsePpmRgb(HostOutput("giftopnm", ui::JoinPath(r.dir, "small.gif")));
  ASSERT_EQ(gif.w, kFw);
  ASSERT_TRUE(PlayLines(r, "library",
                        "EDIT:PASTE SOURCE=FILE FILENAME=small.gif LOCATE=30,20\r\n" + SaveAs("g0.tga") +
                            "EDIT:UNDO\r\nEDIT:PASTE SOURCE=FILE FILENAME=pages.tif IMAGE#=2 LOCATE=2,28\r\n" +
                            SaveAs("g1.tga")));
  ExpectSame(ReadRgb(r, "g0.tga"), PastedOver(r.start, 30, 20, false, false, source, &gif));
  ExpectSame(ReadRgb(r, "g1.tga"), PastedOver(r.start, 2, 28, false, false, source, &pages[2]));

  std::string text;
  ASSERT_TRUE(PlayLines(r, "noname", "EDIT:PASTE SOURCE=FILE LOCATE=0,0\r\n", [&](HWND dlg) {
    text = ui::ReadMessageBox(dlg).text;
    ui::PressButton(dlg, IDOK);
  }));
  EXPECT_EQ(text.rfind("Argument Value Blank or Missing:\n\"FILENAME=\"", 0), 0u) << text;
}

// Edit > Paste > From File: "Select Image File" takes a bare name in the
// current folder, "Paste Options" the place, and the file lands there.
TEST(ClipboardMenus, PasteFromFileGoesThroughSelectImageFileAndPasteOptions) {
  const std::string dir = program::FirstStartFolder("clip_pastefiledlg");
  ASSERT_FALSE(dir.empty());
  Case r{dir, ui::JoinPath(dir, "pic.tga"), {}};
  r.start = Picture(r.source);
  const Pic small = Pattern(kFw, kFh, 5);
  WriteAll(ui::JoinPath(dir, "small.tga"), libfiles::RgbTarga(small, true));
  program::Running app = program::StartOnFile(dir, "pic.tga");
  ASSERT_TRUE(app.child);
  HWND choose = program::CommandOpensDialog(app, CMD_EditPasteFile, "Select Image File");
  ASSERT_TRUE(choose);
  ASSERT_TRUE(filedialogs::TypeNameAndOk(choose, "small.tga"));
  ASSERT_TRUE(ui::WaitGone(choose));
  HWND dlg = ui::WaitDialog(app.app.pid);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(dlg), "Paste Options");
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_WIDTH), kFw);
  EXPECT_EQ(spins::Shows(dlg, IDC_PASTE_HEIGHT), kFh);
  ASSERT_TRUE(PasteAtAndSave(app, dlg, "30", "20", "pasted.tga"));
  program::ExitDiscarding(app);
  ExpectSame(ReadRgb(r, "pasted.tga"),
             PastedOver(
                 r.start, 30, 20, false, false, [](int src, int, int, int, int) { return src; }, &small));
}

// ---- The Windows clipboard

void Put16(std::string &b, size_t at, uint32_t v) { b[at] = (char)v, b[at + 1] = (char)(v >> 8); }
void Put32(std::string &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (char)(v >> (8 * i));
}

// A DIB of the picture (RGB top row first) as another program would put it
// on the clipboard: header of hsize bytes, then masks (after a 40-byte
// header) or a colour table of `colours` entries, then the rows. Indexed
// kinds take the picture's pixels by a grey ramp of the table.
struct DibKind {
  const char *name;
  int bits, hsize;
  uint32_t compression;
  uint32_t masks[3];
  bool topDown;
  uint32_t clrUsed;
};
std::string MakeDib(const Pic &p, const DibKind &k) {
  std::string d((size_t)k.hsize, '\0');
  Put32(d, 0, (uint32_t)k.hsize);
  Put32(d, 4, (uint32_t)p.w);
  Put32(d, 8, (uint32_t)(k.topDown ? -p.h : p.h));
  Put16(d, 12, 1);
  Put16(d, 14, (uint32_t)k.bits);
  Put32(d, 16, k.compression);
  Put32(d, 32, k.clrUsed);
  if (k.compression == 3) {
    std::string m(12, '\0');
    for (int i = 0; i < 3; i++) Put32(m, (size_t)i * 4, k.masks[i]);
    if (k.hsize == 40)
      d += m;
    else
      d.replace(40, 12, m);
  }
  const int colours = k.bits <= 8 ? (k.clrUsed ? (int)k.clrUsed : 1 << k.bits) : 0;
  for (int i = 0; i < colours; i++) {
    const int v = colours > 1 ? i * 255 / (colours - 1) : 0;
    d += (char)v, d += (char)(255 - v), d += (char)(v / 2), d += '\0';
  }
  const size_t stride = ((size_t)k.bits * p.w + 31) / 32 * 4;
  for (int i = 0; i < p.h; i++) {
    const int y = k.topDown ? i : p.h - 1 - i;
    std::string row(stride, '\0');
    for (int x = 0; x < p.w; x++) {
      const uint32_t r = (uint8_t)p.at(x, y, 0), g = (uint8_t)p.at(x, y, 1), b = (uint8_t)p.at(x, y, 2);
      if (k.bits <= 8) {
        const uint32_t index = ((r + g + b) / 3 * (uint32_t)colours / 256);
        const int per = 8 / k.bits;
        row[(size_t)x / per] = (char)(row[(size_t)x / per] | index << ((per - 1 - x % per) * k.bits));
      } else if (k.bits == 24) {
        row[(size_t)x * 3] = (char)b, row[(size_t)x * 3 + 1] = (char)g, row[(size_t)x * 3 + 2] = (char)r;
      } else {
        // Bit fields (or the plain 32-bit layout): each colour at the top of its mask.
        const uint32_t masks[3] = {k.compression == 3 ? k.masks[0] : 0xFF0000u,
                                   k.compression == 3 ? k.masks[1] : 0xFF00u, k.compression == 3 ? k.masks[2] : 0xFFu};
        uint32_t v = 0;
        const uint32_t c[3] = {r, g, b};
        for (int j = 0; j < 3; j++) {
          int shift = 0, width = 0;
          uint32_t m = masks[j];
          while (m && !(m & 1)) m >>= 1, shift++;
          while (m & 1) m >>= 1, width++;
          v |= (width >= 8 ? c[j] << (width - 8) : c[j] >> (8 - width)) << shift;
        }
        for (int j = 0; j < k.bits / 8; j++) row[(size_t)x * (k.bits / 8) + j] = (char)(v >> (8 * j));
      }
    }
    d += row;
  }
  return d;
}

using winclip::GlobalOf;

// What ImageMagick reads from the DIB made a bitmap file.
Pic ImageMagickReads(const Case &r, const std::string &name, const std::string &dib) {
  std::string file = "BM" + std::string(12, '\0');
  Put32(file, 2, (uint32_t)(14 + dib.size()));
  const uint32_t hsize = (uint8_t)dib[0] | (uint8_t)dib[1] << 8;
  const uint32_t bits = (uint8_t)dib[14], compression = (uint8_t)dib[16],
                 used = (uint8_t)dib[32] | (uint8_t)dib[33] << 8;
  const uint32_t table = bits <= 8 ? (used ? used : 1u << bits) * 4 : 0;
  Put32(file, 10, 14 + hsize + (compression == 3 && hsize == 40 ? 12 : 0) + table);
  const std::string path = ui::JoinPath(r.dir, name + ".bmp");
  WriteAll(path, file + dib);
  const std::string out = path + ".ppm";
  if (!hostcmd::Run("convert '" + hostcmd::HostPath(path) + "' -depth 8 ppm:-", out)) return {};
  return libfiles::ParsePpmRgb(ReadAll(out));
}

TEST(ClipboardSystem, EveryDibKindComesInAsImageMagickReadsIt) {
  Case r = Prepare("clip_sysin");
  ASSERT_FALSE(r.dir.empty());
  const DibKind kinds[] = {
      {"1 bit, no colour count", 1, 40, 0, {}, false, 0},
      {"4 bits", 4, 40, 0, {}, false, 0},
      {"8 bits, 200 colours", 8, 40, 0, {}, false, 200},
      {"24 bits", 24, 40, 0, {}, false, 0},
      {"24 bits top-down", 24, 40, 0, {}, true, 0},
      {"24 bits, V5 header", 24, 124, 0, {}, false, 0},
      {"32 bits", 32, 40, 0, {}, false, 0},
      {"32-bit bit fields", 32, 40, 3, {0xFF000000u, 0xFF0000u, 0xFF00u}, false, 0},
      {"16-bit bit fields 5-5-5", 16, 40, 3, {0x7C00u, 0x3E0u, 0x1Fu}, false, 0},
      {"16 bits, V5 header, 5-6-5", 16, 124, 3, {0xF800u, 0x7E0u, 0x1Fu}, true, 0},
  };
  for (const DibKind &k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string dib = MakeDib(r.start, k), name = "k" + std::to_string(&k - kinds);
    const Pic want = ImageMagickReads(r, name, dib);
    ASSERT_EQ(want.w, W);
    ASSERT_TRUE(winclip::Put(CF_DIB, GlobalOf(dib)));
    ASSERT_TRUE(PlayLines(r, name, "FILE:CLIPBOARD-SYSCOPY\r\n" + ClipSave(name + ".tga")));
    ExpectSame(ReadRgb(r, name + ".tga"), want);
  }
}

TEST(ClipboardSystem, ABitmapWithItsPaletteComesInWhole) {
  Case r = Prepare("clip_sysbitmap");
  ASSERT_FALSE(r.dir.empty());
  const std::string dib = MakeDib(r.start, DibKind{"24", 24, 40, 0, {}, false, 0});
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, (const BITMAPINFOHEADER *)dib.data(), CBM_INIT, dib.data() + 40,
                                  (const BITMAPINFO *)dib.data(), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(bitmap);
  ASSERT_TRUE(winclip::Put(CF_BITMAP, bitmap));
  ASSERT_TRUE(PlayLines(r, "bitmap", "FILE:CLIPBOARD-SYSCOPY\r\n" + ClipSave("bitmap.tga")));
  ExpectSame(ReadRgb(r, "bitmap.tga"), r.start);
}

TEST(ClipboardSystem, RunLengthDibsAndShortBlocksAreRefused) {
  Case r = Prepare("clip_sysbad");
  ASSERT_FALSE(r.dir.empty());
  std::string rle = MakeDib(r.start, DibKind{"8", 8, 40, 0, {}, false, 0});
  Put32(rle, 16, 1);  // BI_RLE8
  // The rows end before the header says: one row short.
  std::string shortBlock = MakeDib(r.start, DibKind{"24", 24, 40, 0, {}, false, 0});
  shortBlock.resize(shortBlock.size() - ((size_t)W * 3 + 3) / 4 * 4);
  // Wider than the task row buffers (MaxImageWidth 40 here).
  const std::string wide = MakeDib(r.start, DibKind{"24", 24, 40, 0, {}, false, 0});
  const struct {
    const char *what;
    const std::string &dib;
    const char *text;
  } cases[] = {
      {"rle", rle, "The System Clipboard Format is Unknown or Not Supported."},
      {"short", shortBlock, "The System Clipboard Format is Unknown or Not Supported."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(winclip::Put(CF_DIB, GlobalOf(c.dib)));
    std::string text;
    ASSERT_TRUE(
        PlayLines(r, c.what, "FILE:CLIPBOARD-SYSCOPY\r\n" + ClipSave(std::string(c.what) + ".tga"), [&](HWND dlg) {
          text = ui::ReadMessageBox(dlg).text;
          ui::PressButton(dlg, IDOK);
        }));
    EXPECT_EQ(text, c.text);
  }
  Case narrow = Prepare("clip_sysnarrow", "MaxImageWidth, 40\n");
  ASSERT_TRUE(winclip::Put(CF_DIB, GlobalOf(wide)));
  std::string text;
  ASSERT_TRUE(PlayLines(
      narrow, "wide", "FILE:CLIPBOARD-SYSCOPY\r\n" + ClipSave("wide.tga"),
      [&](HWND dlg) {
        text = ui::ReadMessageBox(dlg).text;
        ui::PressButton(dlg, IDOK);
      },
      false));
  EXPECT_EQ(text, "Image Width Exceeds the Maximum Allowed");
}

// A paste straight from the Windows clipboard puts its picture at the place
// asked, mirrored as asked, the picture's top row at the top.
TEST(ClipboardSystem, APasteFromTheWindowsClipboardLandsAtItsPlace) {
  Case r = Prepare("clip_syspaste");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(winclip::Put(CF_DIB, GlobalOf(MakeDib(r.start, DibKind{"24", 24, 40, 0, {}, true, 0}))));
  ASSERT_TRUE(PlayLines(r, "paste",
                        "EDIT:PASTE SOURCE=SYSTEM LOCATE=17,9\r\n" + SaveAs("a.tga") + "EDIT:UNDO\r\n" +
                            "EDIT:PASTE SOURCE=SYSTEM LOCATE=3,-5 SCALE=-100,100\r\n" + SaveAs("b.tga")));
  auto source = [](int s, int, int, int, int) { return s; };
  ExpectSame(ReadRgb(r, "a.tga"), PastedOver(r.start, 17, 9, false, false, source));
  ExpectSame(ReadRgb(r, "b.tga"), PastedOver(r.start, 3, -5, true, false, source));
}

// Out to the Windows clipboard as a 24-bit DIB, bottom row first, and back
// in: the same picture.
TEST(ClipboardSystem, OutAndBackIsTheSamePictureAndTheDibIsBottomUp) {
  Case r = Prepare("clip_sysout");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(PlayLines(r, "out",
                        "EDIT:COPY\r\nFILE:CLIPBOARD-COPYSYS\r\nFILE:CLIPBOARD-CLEAR\r\nFILE:CLIPBOARD-SYSCOPY\r\n" +
                            ClipSave("back.tga")));
  ExpectSame(ReadRgb(r, "back.tga"), r.start);
  // Copy to the Windows clipboard straight from the picture, and back.
  ASSERT_TRUE(PlayLines(r, "direct", "EDIT:COPY-SYSTEM\r\nFILE:CLIPBOARD-SYSCOPY\r\n" + ClipSave("direct.tga")));
  ExpectSame(ReadRgb(r, "direct.tga"), r.start);
  // What is left on the clipboard is the program's DIB.
  const std::string dib = winclip::Read(CF_DIB);
  ASSERT_GE(dib.size(), 40u + (size_t)H * ((W * 3 + 3) / 4 * 4));
  const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)dib.data();
  EXPECT_EQ(h->biSize, 40u);
  EXPECT_EQ(h->biWidth, W);
  EXPECT_EQ(h->biHeight, H);
  EXPECT_EQ(h->biBitCount, 24);
  EXPECT_EQ(h->biCompression, (DWORD)BI_RGB);
  EXPECT_EQ(h->biXPelsPerMeter, 11811);  // 300 dots per inch
  EXPECT_EQ(h->biClrUsed, 0u);
  const size_t stride = ((size_t)W * 3 + 3) / 4 * 4;
  int wrong = 0;
  for (int i = 0; i < H; i++)
    for (int x = 0; x < W; x++)
      for (int b = 0; b < 3; b++)
        wrong += (uint8_t)dib[40 + (size_t)i * stride + (size_t)x * 3 + (size_t)b] != r.start.at(x, H - 1 - i, 2 - b);
  EXPECT_EQ(wrong, 0);
}

// A CMYK picture goes to the Windows clipboard as RGB by the CMYK
// conversion, straight from the picture and through the clipboard alike; its
// copy pasted on an RGB picture, or made a new image, is that RGB too.
TEST(ClipboardSystem, ACmykPictureGoesOutAsItsRgb) {
  Case r = Prepare("clip_syscmyk");
  ASSERT_FALSE(r.dir.empty());
  const int w = 13, h = 9;
  std::string inks((size_t)w * h * 4, '\0');  // cyan, magenta, yellow, black, top row first
  std::mt19937 rng(5);
  for (char &c : inks) c = (char)rng();
  WriteAll(ui::JoinPath(r.dir, "inks.cmyk"), inks);
  ASSERT_TRUE(hostcmd::Run("convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 'cmyk:" +
                               hostcmd::HostPath(ui::JoinPath(r.dir, "inks.cmyk")) + "' -compress none tif:-",
                           ui::JoinPath(r.dir, "inks.tif")));
  auto tables = std::make_unique<CMYKTables>();
  DefaultCMYKTables(tables.get());
  Pic want;
  want.w = w, want.h = h;
  want.rgb.resize((size_t)w * h * 3);
  for (size_t i = 0; i < (size_t)w * h; i++) {
    const uint8_t *k = (const uint8_t *)&inks[i * 4];
    uint8_t px[5] = {k[2], k[1], k[0], k[3], 255};  // held as yellow, magenta, cyan, black
    ConvertCMYKRow(*tables, px, 1, 5, 1, 0);
    for (int b = 0; b < 3; b++) want.rgb[i * 3 + (size_t)b] = (char)px[2 - b];
  }
  const std::string open = "FILE:OPEN FILENAME=inks.tif\r\n";
  ASSERT_TRUE(PlayLines(r, "direct", open + "EDIT:COPY-SYSTEM\r\nFILE:CLIPBOARD-SYSCOPY\r\n" + ClipSave("direct.tga"),
                        nullptr, false));
  ExpectSame(ReadRgb(r, "direct.tga"), want);
  ASSERT_TRUE(
      PlayLines(r, "through",
                open + "EDIT:COPY\r\nFILE:CLIPBOARD-COPYSYS\r\nFILE:CLIPBOARD-CLEAR\r\nFILE:CLIPBOARD-SYSCOPY\r\n" +
                    ClipSave("through.tga"),
                nullptr, false));
  ExpectSame(ReadRgb(r, "through.tga"), want);
  ASSERT_TRUE(PlayLines(r, "onrgb",
                        open + "EDIT:COPY\r\nFILE:NEW PRESET=1985\r\n" + SaveAs("newrgb.tga") +
                            "FILE:OPEN FILENAME=pic.tga\r\nEDIT:PASTE LOCATE=4,3 MASK=NONE\r\n" + SaveAs("onrgb.tga"),
                        nullptr, false));
  ExpectSame(ReadRgb(r, "newrgb.tga"), want);
  ExpectSame(ReadRgb(r, "onrgb.tga"),
             PastedOver(
                 r.start, 4, 3, false, false, [](int src, int, int, int, int) { return src; }, &want));
}

}  // namespace
