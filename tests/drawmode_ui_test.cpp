// Draw mode in the program, at the settings a first start writes, on a
// picture made by netpbm: FILE:DRAW and FILE:PAINT from queues switch the
// menu bar, the Layers palette and the window's title; objects files
// (written by the test's own writer of the file layout) are merged, and the
// objects saved whole, selected and again, read back by the same tool; the
// question on leaving draw mode with objects not rendered comes only when
// the warning preference asks for it; undo takes back a merge and a layer
// deleted or moved in the palette, one step each. The final render leaves
// draw mode after it as the preference says. The pane shows the objects as
// they render, at every zoom and scroll. Objects picked with the mouse are
// copied and pasted from the menu bar, and the pick tool's feedback shows
// the rotate icons and the dragged outlines.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/lassofiles.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spelledpic.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Shown = program::Running;
using libfiles::ReadAll;
using libfiles::WriteAll;
using program::PlayMacro;
using program::StartMacro;

std::string Tool() {
  return "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) + "'";
}

// An objects file of one lasso-like closed path per argument ("X,Y X,Y ...").
bool WriteObjects(const std::string &path, const std::vector<std::string> &paths) {
  std::string command = Tool() + " lassos '" + hostcmd::HostPath(path) + "'";
  for (const std::string &p : paths) command += " '" + p + "'";
  return hostcmd::Run(command, path + ".done") && ui::FileExists(path);
}

// What the tool reads in a saved objects file: its layers and objects.
std::string Describe(const std::string &path) {
  if (!ui::FileExists(path)) return "(no file)";
  const std::string out = path + ".txt";
  if (!hostcmd::Run(Tool() + " describe '" + hostcmd::HostPath(path) + "'", out)) return "(unreadable)";
  return ReadAll(out);
}

// A first start's settings, a picture by netpbm and two objects files.
std::string MakeFolder(const char *name) {
  const std::string dir = program::FirstStartWithTiff(name, 64, 48);
  if (dir.empty()) return dir;
  if (!WriteObjects(ui::JoinPath(dir, "shapes.zao"),
                    {"100,100 9000,200 4000,7000", "500,500 900,500 900,900 500,900"}) ||
      !WriteObjects(ui::JoinPath(dir, "one.zao"), {"10,10 20,10 30,30 20,40 10,30"}))
    return "";
  return dir;
}

// The frame's menu bar as the screen shows it: the strip above its client area.
ui::Picture MenuBar(HWND frame) {
  const ui::Picture all = ui::Capture(frame);
  const RECT w = ui::WindowRect(frame);
  const POINT client = ui::ToScreen(frame, 0, 0);
  const int bottom = client.y - w.top, top = bottom - GetSystemMetrics(SM_CYMENU) + 2;
  ui::Picture bar;
  bar.width = std::min(all.width, 320);
  for (int y = std::max(top, 0); y < bottom && y < all.height; y++, bar.height++)
    bar.bgr.insert(bar.bgr.end(), all.bgr.begin() + (size_t)y * all.width * 3,
                   all.bgr.begin() + ((size_t)y * all.width + bar.width) * 3);
  return bar;
}

std::string Title(HWND child) { return ui::Text(child); }

HWND LayersPalette(const Shown &s) {
  return ui::FindTop({.cls = "Layers Class", .title = "Layers", .pid = s.app.pid, .visible = false});
}

// How a capture of the pane differs from the render of the same picture
// (render: its pixels, rows from the top). The picture's own pixels, where
// they show through, tell which picture column and row each window column
// and row shows (by a vote; two window pixels are step picture pixels). Of
// the *compared pane pixels there, the answer counts those outside the
// colours the render has within reach of their picture pixel (whole-pixel
// and anti-aliased outlines round apart, and a zoomed-out pixel stands for
// more than one); *drawn counts those that are not the picture's own.
int PaneMismatches(const ui::Picture &shot, const libfiles::Rgb &render, int step, int reach, int *compared, int *drawn,
                   std::string *first) {
  std::vector<std::map<int, int>> columns((size_t)shot.width), rows((size_t)shot.height);
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++) {
      // An object's colour, alone or blended, may spell a pixel too: a
      // vote counts only where the pixels two window pixels right and down
      // spell the picture's own, step pixels on.
      int c, r, cx, rx, cy, ry;
      if (!spelled::Read(shot.At(x, y), render.w, render.h, &c, &r) ||
          !spelled::Read(shot.At(x + 2, y), render.w, render.h, &cx, &rx) ||
          !spelled::Read(shot.At(x, y + 2), render.w, render.h, &cy, &ry) || rx != r || cy != c || cx - c < 1 ||
          ry - r < 1 || std::abs(cx - c - step) > step / 2 || std::abs(ry - r - step) > step / 2)
        continue;
      columns[(size_t)x][c]++, rows[(size_t)y][r]++;
    }
  auto vote = [](const std::map<int, int> &m) {
    int best = -1, count = 0;
    for (const auto &[value, n] : m)
      if (n > count) best = value, count = n;
    return best;
  };
  std::vector<int> columnOf, rowOf;
  for (const auto &m : columns) columnOf.push_back(vote(m));
  for (const auto &m : rows) rowOf.push_back(vote(m));
  int wrong = 0;
  *drawn = *compared = 0;
  for (int y = 0; y < shot.height; y++) {
    const int r = rowOf[(size_t)y];
    if (r < 0) continue;
    for (int x = 0; x < shot.width; x++) {
      const int c = columnOf[(size_t)x];
      if (c < 0) continue;
      ++*compared;
      const COLORREF got = shot.At(x, y);
      const int channel[3] = {GetRValue(got), GetGValue(got), GetBValue(got)};
      unsigned char own[3];
      spelled::Spell(c, r, own);
      if (channel[0] != own[0] || channel[1] != own[1] || channel[2] != own[2]) ++*drawn;
      for (int b = 0; b < 3; b++) {
        int lo = 255, hi = 0;
        for (int yy = std::max(r - reach, 0); yy <= std::min(r + reach, render.h - 1); yy++)
          for (int xx = std::max(c - reach, 0); xx <= std::min(c + reach, render.w - 1); xx++) {
            const int v = (uint8_t)render.rgb[((size_t)yy * render.w + xx) * 3 + b];
            lo = std::min(lo, v), hi = std::max(hi, v);
          }
        if (channel[b] >= lo - 3 && channel[b] <= hi + 3) continue;
        if (!wrong++)
          *first = "window " + std::to_string(x) + "," + std::to_string(y) + " (picture " + std::to_string(c) + "," +
                   std::to_string(r) + ") channel " + std::to_string(b) + " is " + std::to_string(channel[b]) +
                   ", the render has " + std::to_string(lo) + ".." + std::to_string(hi);
        break;
      }
    }
  }
  return wrong;
}

// The window point that shows the spelled picture's top-left pixel (at 1:1),
// or (-1, -1).
POINT PictureCorner(const ui::Picture &shot, int w, int h) {
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++) {
      int c, r;
      if (spelled::Read(shot.At(x, y), w, h, &c, &r) && c == 0 && r == 0) return {x, y};
    }
  return {-1, -1};
}

const char kQuestion[] = "pic.tif: Objects Have Changed Since Last Render\nLeave Draw Mode Now?";

}  // namespace

// The mode switches the user interface; merged objects are saved whole and
// selected, a second save is the same file; the question on leaving follows
// the preference; undo takes back the last merge.
TEST(DrawMode, QueuesSwitchModesMergeAndSaveObjects) {
  const std::string dir = MakeFolder("drawmode_files");
  ASSERT_FALSE(dir.empty());
  Shown s = program::StartIn(dir, "pic.tif");
  HWND child = program::WaitImageChild(s, "pic.tif (1:1)");
  ASSERT_TRUE(child);
  ASSERT_TRUE(program::WaitPictureFree(s));  // the frame and its menu painted once the load is done
  const ui::Picture paintBar = MenuBar(s.frame);
  ASSERT_GT(paintBar.height, 4);

  ASSERT_TRUE(PlayMacro(s, "FILE:DRAW\r\n"));
  EXPECT_TRUE(ui::WaitUntil([&] { return Title(child) == "pic.tif (1:1) [(untitled)]"; })) << Title(child);
  HWND palette = LayersPalette(s);
  EXPECT_TRUE(palette && ui::WaitUntil([&] { return ui::IsShown(palette); })) << "draw mode shows the Layers palette";
  EXPECT_TRUE(ui::WaitUntil([&] { return MenuBar(s.frame).bgr != paintBar.bgr; })) << "the draw menu is up";
  ui::Screenshot(s.frame, "drawmode_frame.bmp");

  const std::string shapes = ui::JoinPath(dir, "shapes.zao"), one = ui::JoinPath(dir, "one.zao");
  const std::string all = ui::JoinPath(dir, "all.zao"), again = ui::JoinPath(dir, "again.zao"),
                    sel = ui::JoinPath(dir, "sel.zao");
  ASSERT_TRUE(PlayMacro(s, "FILE:MERGE-OBJS FILENAME=\"" + shapes + "\"\r\nFILE:MERGE-OBJS FILENAME=\"" + one +
                               "\"\r\nFILE:SAVE-SELOBJS FILENAME=\"" + sel + "\"\r\nFILE:SAVE-OBJSAS FILENAME=\"" +
                               all + "\"\r\nFILE:SAVE-OBJSAS FILENAME=\"" + again + "\"\r\nFILE:SAVE-OBJS\r\n"));
  // Each merge puts the file's layers in front; the second merge's objects
  // are the selection.
  const std::string layers = "layer 6 A Layer\nlayer 6 A Layer\nlayer 15 A Layer\n";
  EXPECT_EQ(Describe(all), layers + "object 2 1 3\nobject 2 1 4\nobject 2 0 5\n");
  EXPECT_EQ(Describe(sel), layers + "object 2 0 5\n");
  EXPECT_EQ(ReadAll(again), ReadAll(all)) << "a second save is the same file";
  // Saved under a name, the objects go by it.
  EXPECT_TRUE(ui::WaitUntil([&] { return Title(child) == "pic.tif (1:1) [again.zao]"; })) << Title(child);

  // Undo takes back the second merge as one step.
  const std::string undone = ui::JoinPath(dir, "undone.zao");
  ASSERT_TRUE(PlayMacro(s, "EDIT:UNDO\r\nFILE:SAVE-OBJSAS FILENAME=\"" + undone + "\"\r\n"));
  EXPECT_EQ(Describe(undone), "layer 6 A Layer\nlayer 15 A Layer\nobject 2 0 3\nobject 2 0 4\n");

  // Back to paint mode without a question at the first start's warnings.
  ASSERT_TRUE(PlayMacro(s, "FILE:PAINT\r\n"));
  EXPECT_EQ(ui::FindDialog(s.app.pid), nullptr);
  EXPECT_TRUE(ui::WaitUntil([&] { return MenuBar(s.frame).bgr == paintBar.bgr; })) << "the paint menu is back";
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(palette); })) << "the palette serves draw mode";
  EXPECT_EQ(Title(child), "pic.tif (1:1) [undone.zao]") << "the objects are still there";

  // Back in draw mode the draw objects are back, the lassos' set put aside.
  // With the warning asked for, leaving asks; Cancel stays in draw mode.
  const std::string back = ui::JoinPath(dir, "back.zao");
  ASSERT_TRUE(
      PlayMacro(s, "PREFERENCES:WARN UNRENDEROBJS=YES\r\nFILE:DRAW\r\nFILE:SAVE-OBJSAS FILENAME=\"" + back + "\"\r\n"));
  EXPECT_EQ(Describe(back), Describe(undone));
  ASSERT_TRUE(StartMacro(s, "FILE:PAINT\r\n"));
  EXPECT_EQ(program::AnswerBox(s, IDCANCEL), kQuestion);
  ASSERT_TRUE(program::WaitQueueEnd(s.frame));
  ui::Pause(300);  // time for a wrong switch to show: the menu must stay
  EXPECT_NE(MenuBar(s.frame).bgr, paintBar.bgr) << "still in draw mode";
  ASSERT_TRUE(StartMacro(s, "FILE:PAINT\r\n"));
  EXPECT_EQ(program::AnswerBox(s, IDOK), kQuestion);
  ASSERT_TRUE(program::WaitQueueEnd(s.frame));
  EXPECT_TRUE(ui::WaitUntil([&] { return MenuBar(s.frame).bgr == paintBar.bgr; }));
  program::ExitDiscarding(s);
}

// An objects file the program cannot take is refused by name, and the
// objects the user had stay as they were: one whose edge size, softness,
// shadow and ramp lie far beyond what the settings give (drawn, it asked
// for memory beyond any, behind a box that held the objects' lock against
// the save after it), and one whose bitmap fill is there but is no picture
// (its failure was read as a system error: "Success").
TEST(DrawMode, ObjectsFilesThatCannotBeTakenAreRefusedByName) {
  const std::string dir = MakeFolder("drawmode_refused");
  ASSERT_FALSE(dir.empty());
  const std::string extreme = ui::JoinPath(dir, "extreme.zao"), bitmap = ui::JoinPath(dir, "bitmap.zao"),
                    junk = ui::JoinPath(dir, "junk.bmp");
  WriteAll(junk, "this is no picture at all, whatever its name says");
  ASSERT_TRUE(hostcmd::Run(Tool() + " extreme '" + hostcmd::HostPath(extreme) + "'", extreme + ".done"));
  ASSERT_TRUE(hostcmd::Run(Tool() + " bitmap '" + hostcmd::HostPath(bitmap) + "' '" + junk + "'", bitmap + ".done"));
  Shown s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(program::WaitPictureFree(s));
  const std::string before = ui::JoinPath(dir, "before.zao");
  ASSERT_TRUE(PlayMacro(s, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + ui::JoinPath(dir, "shapes.zao") +
                               "\"\r\nFILE:SAVE-OBJSAS FILENAME=\"" + before + "\"\r\n"));
  ASSERT_EQ(Describe(before), "layer 6 A Layer\nlayer 15 A Layer\nobject 2 0 3\nobject 2 0 4\n");
  const struct {
    const char *what;
    std::string file, after;
  } cases[] = {{"sizes beyond any", extreme, ui::JoinPath(dir, "after extreme.zao")},
               {"a bitmap fill that is no picture", bitmap, ui::JoinPath(dir, "after bitmap.zao")}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StartMacro(s, "FILE:MERGE-OBJS FILENAME=\"" + c.file + "\"\r\n"));
    // The boxes up to the refusal (the picture's loader may have its own say first).
    std::vector<std::string> boxes;
    for (std::string box; boxes.size() < 4 && !(box = program::AnswerBox(s, IDOK)).empty();) {
      boxes.push_back(box);
      if (box.find("Invalid Object") != std::string::npos) break;
    }
    std::string said;
    for (const std::string &b : boxes) said += "[" + b + "]";
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Invalid Object or Lasso File:\n'" + c.file + "'"), std::string::npos) << said;
    EXPECT_EQ(said.find("Success"), std::string::npos) << said;
    ASSERT_TRUE(program::WaitQueueEnd(s.frame));
    // The save after it is not held up, and finds what the user had.
    ASSERT_TRUE(PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + c.after + "\"\r\n"));
    EXPECT_EQ(ReadAll(c.after), ReadAll(before));
  }
  EXPECT_EQ(ui::FindDialog(s.app.pid), nullptr);
  program::ExitDiscarding(s);
}

// EDIT:APPLY-FULL in draw mode renders the merged objects into the picture
// (soft fills, edges and shadows as the box mean of their hard shapes, with
// the shadows behind below every object and the others just below their
// own); afterwards the picture is back in paint mode at a first start's
// settings, where one undo gives it back, and stays in draw mode when the preference says no, from where
// it leaves without asking about objects not rendered.
TEST(DrawMode, TheFinalRenderLeavesDrawModeAsSet) {
  const std::string dir = program::FirstStartWithTiff("drawmode_render", 512, 384);
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(program::IniValue(dir, "ReturnToPaintAfterRender"), "1");
  ASSERT_TRUE(CopyFileA(ui::JoinPath(dir, "pic.tif").c_str(), ui::JoinPath(dir, "other.tif").c_str(), FALSE));
  const std::string ppm = ui::JoinPath(dir, "pic.ppm");
  // A true-colour picture, saved as one: a one-colour TIFF would be a palette
  // picture, saved dithered to its palette.
  ASSERT_TRUE(hostcmd::Run("pnmtotiff -truecolor '" + hostcmd::HostPath(ppm) + "'", ui::JoinPath(dir, "pic.tif")));
  ASSERT_TRUE(CopyFileA(ui::JoinPath(dir, "pic.tif").c_str(), ui::JoinPath(dir, "soft.tif").c_str(), FALSE));
  Shown s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(program::WaitPictureFree(s));  // the frame and its menu painted once the load is done
  const ui::Picture paintBar = MenuBar(s.frame);
  HWND palette = nullptr;
  struct Case {
    const char *scene, *before, *picture;
    bool paintAfter;
  } cases[] = {{"types", "", "", true},
               {"soft", "", "soft.tif", true},
               {"layers", "PREFERENCES:OBJECTS RETURN=NO\r\n", "other.tif", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scene);
    const lassofiles::Scene scene = lassofiles::MakeScene(dir, c.scene, ppm);
    ASSERT_FALSE(scene.file.empty());
    std::string lines = c.before;
    if (*c.picture) lines += "FILE:OPEN FILENAME=\"" + ui::JoinPath(dir, c.picture) + "\"\r\n";
    lines += "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + scene.file + "\"\r\nEDIT:APPLY-FULL\r\n";
    // Back in paint mode, the next line saves the rendered picture.
    const std::string saved = ui::JoinPath(dir, std::string(c.scene) + ".tga");
    if (c.paintAfter) lines += "FILE:SAVE-AS FILENAME=\"" + saved + "\"\r\n";
    ASSERT_TRUE(PlayMacro(s, lines));
    if (!palette) palette = LayersPalette(s);
    ASSERT_TRUE(palette);
    if (c.paintAfter) {
      EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(palette); })) << "back in paint mode";
      EXPECT_TRUE(ui::WaitUntil([&] { return MenuBar(s.frame).bgr == paintBar.bgr; }));
      const libfiles::Rgb got = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", saved));
      int drawn = 0;
      std::string first;
      EXPECT_EQ(lassofiles::SceneMismatches(scene, got, libfiles::ParsePpmRgb(libfiles::ReadAll(ppm)), &drawn, &first),
                0)
          << first;
      EXPECT_GT(drawn, 10000);
      if (c.scene == std::string("types")) {
        // One undo gives the picture back byte for byte.
        const std::string undone = ui::JoinPath(dir, "undone.tga");
        ASSERT_TRUE(PlayMacro(s, "EDIT:UNDO\r\nFILE:SAVE-AS FILENAME=\"" + undone + "\"\r\n"));
        const libfiles::Rgb back = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", undone));
        EXPECT_TRUE(back.w == 512 && back.rgb == libfiles::ParsePpmRgb(libfiles::ReadAll(ppm)).rgb);
      }
    } else {
      ui::Pause(300);  // time for a wrong switch to show: draw mode must stay
      EXPECT_TRUE(ui::IsShown(palette)) << "still in draw mode";
      EXPECT_NE(MenuBar(s.frame).bgr, paintBar.bgr);
    }
  }
  // Still in draw mode after its render, the picture leaves it without the
  // question about objects not rendered, even when the warning asks for it.
  ASSERT_TRUE(StartMacro(s, "PREFERENCES:WARN UNRENDEROBJS=YES\r\nFILE:PAINT\r\n"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::FindDialog(s.app.pid) || !ui::IsShown(palette); }));
  if (ui::FindDialog(s.app.pid)) ADD_FAILURE() << "asked: " << program::AnswerBox(s, IDOK);
  ASSERT_TRUE(program::WaitQueueEnd(s.frame));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(palette); })) << "back in paint mode";
  // The pictures rendered into and not saved since ask whether to save.
  ui::PostCommand(s.frame, CMD_FileExit);
  for (int i = 0; i < 3; i++) {
    HWND box = nullptr;
    ui::WaitUntil([&] { return (box = ui::FindDialog(s.app.pid)) != nullptr || !s.app.Running(); });
    if (!box) break;
    ui::PressButton(box, IDNO);
    ui::WaitGone(box);
  }
  EXPECT_TRUE(s.app.WaitExit(ui::kStartWait));
}

// In draw mode the pane shows the objects with all their attributes (soft
// fills and edges, shadows behind and on the objects, hard edges under a
// pixel) as the final render draws them: at 1:1, at 2:1 before and after
// scrolling to the far corner, and at 1:2; a rectangle drawn with the mouse
// shows at once. EDIT:PREVIEW shows them anti-aliased, as the render is.
TEST(DrawMode, ThePaneShowsTheObjectsAsTheyRenderAtEveryZoomAndScroll) {
  // 200 rows at 1:2, the least the zoom keeps a ratio for without rulers.
  const int W = 512, H = 400;
  const std::string dir = spelled::MakeFolder("drawmode_display", W, H);
  ASSERT_FALSE(dir.empty());
  const lassofiles::Scene scene = lassofiles::MakeScene(dir, "soft", ui::JoinPath(dir, "pic.ppm"));
  ASSERT_FALSE(scene.file.empty());
  Shown s = program::StartIn(dir, "pic.tif");
  HWND child = program::WaitImageChild(s, "pic.tif (1:1)");
  HWND pane = child ? program::PaneOf(child) : nullptr;
  ASSERT_TRUE(pane);
  s.child = child, s.pane = pane;  // a queue waits for the gestures before it
  ASSERT_TRUE(PlayMacro(s, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + scene.file + "\"\r\n"));

  // Between the soft box and the oval the picture is bare: a rectangle
  // dragged there from picture pixel (215, 60) to (245, 120).
  const ui::Picture bare = ui::PaintedCapture(pane);
  const POINT origin = PictureCorner(bare, W, H);
  ASSERT_GE(origin.x, 0) << "the picture's corner shows at 1:1";
  ASSERT_TRUE(ui::Foreground(pane));
  ui::PostCommand(s.frame, CMD_ToolsRect);
  ui::Settle(s.frame);
  ASSERT_TRUE(ui::Drag(pane, {origin.x + 215, origin.y + 60}, {origin.x + 245, origin.y + 120}));

  struct View {
    const char *name;
    int step, reach;
    ui::Picture shot;
  };
  std::vector<View> views;
  views.push_back({"1:1", 2, 2, ui::PaintedCapture(pane)});
  int shown = 0;
  for (int y = 60; y <= 120; y++)
    for (int x = 215; x <= 245; x++) {
      unsigned char own[3];
      spelled::Spell(x, y, own);
      const COLORREF c = views[0].shot.At(origin.x + x, origin.y + y);
      shown += GetRValue(c) != own[0] || GetGValue(c) != own[1] || GetBValue(c) != own[2];
    }
  EXPECT_GT(shown, 100) << "the new rectangle shows";
  ASSERT_TRUE(spelled::ZoomTo(s, child, "2:1", "VIEW:ZOOM-IN")) << ui::Text(child);
  views.push_back({"2:1", 1, 2, ui::PaintedCapture(pane)});
  for (int i = 0; i < 4; i++)
    for (UINT bar : {WM_HSCROLL, WM_VSCROLL}) PostMessageA(pane, bar, SB_PAGEDOWN, 0);
  views.push_back({"2:1 scrolled", 1, 2, ui::PaintedCapture(pane)});
  ASSERT_TRUE(spelled::ZoomTo(s, child, "1:2", "VIEW:ZOOM-OUT")) << ui::Text(child);
  views.push_back({"1:2", 4, 3, ui::PaintedCapture(pane)});
  // Back at 1:1, the preview render with the new rectangle selected, then
  // with nothing selected the whole-pixel view and the preview's again.
  ASSERT_TRUE(spelled::ZoomTo(s, child, "1:1", "VIEW:ZOOM-IN")) << ui::Text(child);
  ui::PostCommand(s.frame, CMD_ToolsPick);  // the pick tool shows the selection's frame
  ui::Settle(s.frame);
  ASSERT_TRUE(PlayMacro(s, "EDIT:PREVIEW\r\n"));
  const ui::Picture selected = ui::PaintedCapture(pane);
  ASSERT_TRUE(PlayMacro(s, "EDIT:DESELECT-ALL\r\n"));
  const ui::Picture whole = ui::PaintedCapture(pane);
  ASSERT_TRUE(PlayMacro(s, "EDIT:PREVIEW\r\n"));
  const ui::Picture preview = ui::PaintedCapture(pane);
  // The selection's frame is drawn again over the preview: it is what the
  // two previews differ by, round the rectangle and nowhere else.
  {
    ASSERT_EQ(selected.bgr.size(), preview.bgr.size());
    int around = 0, elsewhere = 0;
    for (int y = 0; y < preview.height; y++)
      for (int x = 0; x < preview.width; x++) {
        if (selected.At(x, y) == preview.At(x, y)) continue;
        const int px = x - origin.x, py = y - origin.y;
        (px >= 215 - 12 && px <= 245 + 12 && py >= 60 - 12 && py <= 120 + 12 ? around : elsewhere)++;
      }
    EXPECT_GT(around, 60) << "the selection shows over the preview";
    EXPECT_EQ(elsewhere, 0);
  }
  // The edit mode's outlines replace the objects at once on the open
  // picture; all attributes bring back the whole-pixel view.
  ASSERT_TRUE(PlayMacro(s, "PREFERENCES:OBJECTS EDIT=OUTLINE\r\n"));
  const ui::Picture outlined = ui::PaintedCapture(pane);
  ASSERT_TRUE(PlayMacro(s, "PREFERENCES:OBJECTS EDIT=LAYOUT\r\n"));
  const ui::Picture layout = ui::PaintedCapture(pane);
  EXPECT_EQ(layout.bgr, whole.bgr) << "all attributes again";

  const std::string saved = ui::JoinPath(dir, "render.tga");
  ASSERT_TRUE(PlayMacro(s, "EDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=\"" + saved + "\"\r\n"));
  const libfiles::Rgb render = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", saved));
  ASSERT_EQ(render.w, W);
  for (const View &v : views) {
    int compared = 0, drawn = 0;
    std::string first;
    const int wrong = PaneMismatches(v.shot, render, v.step, v.reach, &compared, &drawn, &first);
    // A sliver where whole pixels and anti-aliased ones round apart, as
    // beside the oval, where one whole pixel of its shadow peeks out.
    EXPECT_LT(wrong * 200, compared) << v.name << ": " << wrong << " of " << compared << ", the first " << first;
    EXPECT_GT(drawn, 2000) << v.name;
  }
  // The preview draws anti-aliased as the final render does: at 1:1 it is
  // the render, where the whole-pixel view rounds the edges apart.
  int wrong[2] = {}, compared[2] = {}, drawn = 0;
  std::string first;
  wrong[0] = PaneMismatches(whole, render, 2, 0, &compared[0], &drawn, &first);
  wrong[1] = PaneMismatches(preview, render, 2, 0, &compared[1], &drawn, &first);
  EXPECT_GT(drawn, 2000);
  EXPECT_LT(wrong[1] * 1000, compared[1]) << wrong[1] << " of " << compared[1] << ", the first " << first;
  EXPECT_GT(wrong[0], 10 * wrong[1] + 100) << "the whole-pixel view differs from the render at the edges";
  int drawnWhole = 0, drawnOutlined = 0;
  PaneMismatches(whole, render, 2, 0, &compared[0], &drawnWhole, &first);
  PaneMismatches(outlined, render, 2, 0, &compared[0], &drawnOutlined, &first);
  EXPECT_GT(drawnOutlined, 200) << "the outlines show";
  EXPECT_LT(drawnOutlined * 5, drawnWhole) << "only the outlines: no fills, no shadows";
  program::ExitDiscarding(s);
}

// Escape released while the pane paints a long list of objects stops the
// paint: what was drawn stays on the pane, and nothing is reported. The
// next paint draws them all.
TEST(DrawMode, EscapeStopsALongPaintKeepingWhatWasDrawn) {
  const int W = 512, H = 384;
  const std::string dir = spelled::MakeFolder("drawmode_escape", W, H);
  ASSERT_FALSE(dir.empty());
  // 3,000 soft translucent rectangles over the whole picture: seconds of
  // painting, each one tinting it a little more.
  const std::string many = ui::JoinPath(dir, "many.zao");
  ASSERT_TRUE(
      hostcmd::Run(Tool() + " soft '" + hostcmd::HostPath(many) + "' 3000 2560 40 '0,0 32704,0 32704,24512 0,24512'",
                   many + ".done"));
  Shown s = program::StartIn(dir, "pic.tif");
  HWND child = program::WaitImageChild(s, "pic.tif (1:1)");
  HWND pane = child ? program::PaneOf(child) : nullptr;
  ASSERT_TRUE(pane);
  ASSERT_TRUE(PlayMacro(s, "FILE:DRAW\r\n"));
  const ui::Picture bare = ui::SettledCapture(pane);
  ASSERT_TRUE(PlayMacro(s, "FILE:MERGE-OBJS FILENAME=\"" + many + "\"\r\nEDIT:DESELECT-ALL\r\n"));
  // The paint begins once the queue is done; a second into it Escape is
  // released, again until the pane shows what the stopped paint drew. On a
  // loaded machine an Escape can stop the paint before it drew anything: the
  // pane is then painted again, as a user would scroll it back.
  ui::Pause(1000);
  ui::Picture partial = ui::Capture(pane, true);
  DWORD painted = GetTickCount();
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        PostMessageA(pane, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        ui::Pause(100);  // Esc again only while the paint has not shown it stopped
        partial = ui::Capture(pane, true);
        if (partial.bgr != bare.bgr) return true;
        if (GetTickCount() - painted > 5000) {
          InvalidateRect(pane, nullptr, FALSE);
          painted = GetTickCount();
        }
        return false;
      },
      ui::kStartWait, 0));
  partial = ui::SettledCapture(pane);
  EXPECT_FALSE(ui::FindDialog(s.app.pid)) << "a stopped paint reports nothing";
  InvalidateRect(pane, nullptr, FALSE);
  ui::Picture full;
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        full = ui::Capture(pane, true);
        return full.bgr != partial.bgr;
      },
      ui::kStartWait, 250));
  full = ui::SettledCapture(pane);
  EXPECT_NE(partial.bgr, bare.bgr) << "what was drawn before Escape stays";
  EXPECT_NE(partial.bgr, full.bgr) << "the paint stopped before the last object";
  EXPECT_FALSE(ui::FindDialog(s.app.pid));
  program::ExitDiscarding(s);
}

namespace {

// The square over picture pixels 100..200 both ways (y up, 64 document
// units a pixel) of the 512 x 384 spelled picture in dir, merged in draw
// mode and picked with a click of the pick tool: the pane and the window
// point where the picture's top-left pixel shows (-1, -1 when not).
struct PickedSquare {
  HWND pane = nullptr;
  POINT origin = {-1, -1};
};
const int kSquareW = 512, kSquareH = 384;
PickedSquare PickSquare(Shown &s, const std::string &dir) {
  PickedSquare p;
  const std::string square = ui::JoinPath(dir, "square.zao");
  HWND child = WriteObjects(square, {"6400,6400 12800,6400 12800,12800 6400,12800"})
                   ? program::WaitImageChild(s, "pic.tif (1:1)")
                   : nullptr;
  p.pane = child ? program::PaneOf(child) : nullptr;
  if (!p.pane || !PlayMacro(s, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + square + "\"\r\nEDIT:DESELECT-ALL\r\n"))
    return p;
  p.origin = PictureCorner(ui::SettledCapture(p.pane), kSquareW, kSquareH);
  if (p.origin.x < 0 || !ui::Foreground(p.pane)) return p;
  ui::PostCommand(s.frame, CMD_ToolsPick);
  ui::Settle(s.frame);
  ui::Click(p.pane, p.origin.x + 150, p.origin.y + (kSquareH - 1 - 150));
  ui::Settle(p.pane);
  return p;
}

}  // namespace

// An object picked with the mouse shows its fill and transparency on the
// panel: the next object drawn takes them. The picked square (from an
// objects file) has transparency 250; a first start's setting is 255.
TEST(DrawMode, APickedObjectGivesThePanelItsFillAndTransparency) {
  const std::string dir = spelled::MakeFolder("drawmode_pickfill", kSquareW, kSquareH);
  ASSERT_FALSE(dir.empty());
  const std::string saved = ui::JoinPath(dir, "saved.zao");
  Shown s = program::StartIn(dir, "pic.tif");
  const PickedSquare p = PickSquare(s, dir);
  ASSERT_GE(p.origin.x, 0) << "the picture's corner shows at 1:1";
  HWND pane = p.pane;
  const POINT origin = p.origin;
  ui::PostCommand(s.frame, CMD_ToolsRect);
  ui::Settle(s.frame);
  ASSERT_TRUE(ui::Drag(pane, {origin.x + 300, origin.y + 50}, {origin.x + 350, origin.y + 100}));
  ASSERT_TRUE(PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + saved + "\"\r\n"));
  const std::string out = saved + ".txt";
  ASSERT_TRUE(hostcmd::Run(Tool() + " attrs '" + hostcmd::HostPath(saved) + "'", out));
  const std::string attrs = ReadAll(out);
  const size_t last = attrs.rfind("type=0");
  ASSERT_NE(last, std::string::npos) << attrs;
  EXPECT_NE(attrs.find("fill=1", last), std::string::npos) << attrs;
  EXPECT_NE(attrs.find("trans=250", last), std::string::npos) << attrs;
  program::ExitDiscarding(s);
}

namespace {

// The objects of a description: type and nodes (a path) or children (a compound).
std::string ObjectLines(const std::string &path) {
  const std::string all = Describe(path);
  std::string out;
  size_t at = 0;
  while (at < all.size()) {
    const size_t end = all.find('\n', at);
    const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    int type = 0, layer = 0, count = 0;
    if (sscanf(line.c_str(), "object %d %d %d", &type, &layer, &count) == 3)
      out += std::to_string(type) + " " + std::to_string(count) + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

}  // namespace

// Queues on merged objects: select all, next, cut, paste, dupe, the Arrange
// commands and clear; each step saved and read back
// by the file layout's own reader; undo gives back the file before a group
// byte for byte, and a second undo the group again.
TEST(DrawMode, QueuesSelectArrangeAndClipObjects) {
  const std::string dir = MakeFolder("drawmode_edit");
  ASSERT_FALSE(dir.empty());
  Shown s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(program::WaitPictureFree(s));  // queue lines wait for no load
  int n = 0;
  std::string last;
  // Plays the lines, then saves: the saved file's object lines.
  auto step = [&](const std::string &lines) {
    last = ui::JoinPath(dir, "edit" + std::to_string(n++) + ".zao");
    EXPECT_TRUE(PlayMacro(s, lines + "FILE:SAVE-OBJSAS FILENAME=\"" + last + "\"\r\n")) << lines;
    return ObjectLines(last);
  };
  // The 3-node and the 4-node path, both selected after the merge.
  EXPECT_EQ(step("FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + ui::JoinPath(dir, "shapes.zao") + "\"\r\n"),
            "2 3\n2 4\n");
  const std::string merged = ReadAll(last);
  EXPECT_EQ(step("ARRANGE:GROUP\r\n"), "6 2\n") << "one group of both";
  const std::string grouped = ReadAll(last);
  step("EDIT:UNDO\r\n");
  EXPECT_TRUE(ReadAll(last) == merged) << "undo gives back the file before the group";
  step("EDIT:UNDO\r\n");
  EXPECT_TRUE(ReadAll(last) == grouped) << "a second undo the group again";
  EXPECT_EQ(step("EDIT:SELECT-ALL\r\nARRANGE:UNGROUP\r\n"), "2 3\n2 4\n");
  // Next after the last wraps to the first: the 3-node path is cut. Pasted,
  // it goes to the current layer, the picture's own below the merged
  // file's, so first in the list. Its dupe comes last, in its layer; Back
  // takes the dupe to the bottom, Pull one up past its original, Front to
  // the top layer, last.
  EXPECT_EQ(step("EDIT:SELECT-ALL\r\nEDIT:SELECT-NEXT\r\nEDIT:CUT\r\n"), "2 4\n");
  EXPECT_EQ(step("EDIT:PASTE\r\n"), "2 3\n2 4\n");
  EXPECT_EQ(step("EDIT:DUPE\r\n"), "2 3\n2 4\n2 3\n");
  EXPECT_EQ(step("ARRANGE:BACK\r\n"), "2 3\n2 3\n2 4\n");
  const std::string back = ReadAll(last);
  EXPECT_EQ(step("ARRANGE:PULL\r\n"), "2 3\n2 3\n2 4\n");
  EXPECT_FALSE(ReadAll(last) == back) << "the two 3-node paths changed places";
  EXPECT_EQ(step("ARRANGE:FRONT\r\n"), "2 3\n2 4\n2 3\n");
  EXPECT_EQ(step("EDIT:SELECT-ALL\r\nARRANGE:JOIN\r\n"), "5 3\n") << "one joined object of three";
  EXPECT_EQ(step("ARRANGE:BREAK\r\n"), "2 3\n2 4\n2 3\n");
  // Attribute commands on the selection, one undo step each; a second
  // APPLY:COLOR (the fill already colour) is none.
  auto attrs = [&](const std::string &lines) {
    step(lines);
    const std::string out = last + ".attrs";
    return hostcmd::Run(Tool() + " attrs '" + hostcmd::HostPath(last) + "'", out) ? ReadAll(out) : "(unreadable)";
  };
  auto count = [](const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  };
  std::string a = attrs("EDIT:SELECT-ALL\r\nAPPLY:NONE\r\nAPPLY:TRANSPARENCY TRANS=128\r\n");
  EXPECT_EQ(count(a, " fill=0 "), 3) << a;
  // No fill takes the kind alone: the file's translucent colours keep their flag.
  const std::string flags = last + ".flags";
  ASSERT_TRUE(hostcmd::Run(Tool() + " flags '" + hostcmd::HostPath(last) + "'", flags));
  EXPECT_EQ(count(ReadAll(flags), " fill=0 translucent=1 blend=1"), 3) << ReadAll(flags);
  EXPECT_EQ(count(a, " trans=128 "), 3) << a;
  a = attrs("COLOR:PRIMARY RGB=10,20,30\r\nAPPLY:COLOR\r\nAPPLY:COLOR\r\n");
  EXPECT_EQ(count(a, " fill=1 colour=10,20,30 "), 3) << a;
  a = attrs("EDIT:UNDO\r\n");
  EXPECT_EQ(count(a, " fill=0 "), 3) << "one undo takes back both presses: " << a;
  // Pick-ups: the first object gets a fill colour and a softness, the
  // settings are changed with nothing selected, and the first object is
  // selected again. The Primary well (as the menu sends it) takes its fill
  // colour back and APPLY:EFX its softness, and all three objects then take
  // both. A queue's own COLOR:PRIMARY line keeps its colour.
  const std::string pick = "EDIT:SELECT-ALL\r\nEDIT:SELECT-NEXT\r\n";
  a = attrs(pick + "COLOR:PRIMARY RGB=200,100,50\r\nAPPLY:NONE\r\nAPPLY:COLOR\r\nAPPLY:SOFTNESS SOFT=6\r\n" +
            "EDIT:DESELECT-ALL\r\nCOLOR:PRIMARY RGB=1,2,3\r\nAPPLY:SOFTNESS SOFT=0\r\n" + pick);
  const size_t at = a.find(" colour=200,100,50 ");
  ASSERT_NE(at, std::string::npos) << a;
  const size_t soft = a.find(" soft=", at);
  ASSERT_NE(soft, std::string::npos) << a;
  const std::string picked = a.substr(soft, a.find(' ', soft + 1) - soft + 1);
  EXPECT_NE(picked, " soft=0 ") << a;
  EXPECT_EQ(count(a, " fill=1 colour=200,100,50 "), 1) << a;
  ASSERT_TRUE(ui::PostCommand(s.frame, CMD_ColorPrimary));
  a = attrs("APPLY:EFX\r\nEDIT:SELECT-ALL\r\nAPPLY:NONE\r\nAPPLY:COLOR\r\nAPPLY:SOFTNESS\r\n");
  EXPECT_EQ(count(a, " fill=1 colour=200,100,50 "), 3) << a;
  EXPECT_EQ(count(a, picked), 3) << picked << " each: " << a;
  a = attrs("COLOR:PRIMARY RGB=9,8,7\r\nAPPLY:NONE\r\nAPPLY:COLOR\r\n");
  EXPECT_EQ(count(a, " fill=1 colour=9,8,7 "), 3) << a;
  EXPECT_EQ(step("EDIT:SELECT-ALL\r\nEDIT:CLEAR\r\n"), "");
  program::ExitDiscarding(s);
}

// Attribute lines with undo lines between, a round of them a queue, played
// many times over: each apply is one undo step and each undo exchanges the
// objects with that step's copy, so after each line the shadow angle and the
// transparency saved are those a model of that undo gives, and no undo
// happens that no line asked for.
TEST(DrawMode, AttributeLinesAndUndoLinesAlternateInTheirOrder) {
  const std::string dir = MakeFolder("drawmode_attrundo");
  ASSERT_FALSE(dir.empty());
  Shown s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(program::WaitPictureFree(s));
  const auto save = [&](const std::string &name) {
    const std::string path = ui::JoinPath(dir, name + ".zao");
    return std::make_pair("FILE:SAVE-OBJSAS FILENAME=\"" + path + "\"\r\n", " '" + hostcmd::HostPath(path) + "'");
  };
  const auto first = save("merged");
  ASSERT_TRUE(PlayMacro(
      s, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + ui::JoinPath(dir, "shapes.zao") + "\"\r\n" + first.first));
  // An undo leaves nothing selected: each apply selects all first.
  struct Line {
    const char *line;
    int angle, trans;  // what the line sets (-1: not that); both -1: an undo
  };
  const Line lines[] = {{"APPLY:SHADOW CAST=BACK ANGLE=90", 900, -1},
                        {"APPLY:TRANSPARENCY TRANS=100", -1, 100},
                        {"EDIT:UNDO", -1, -1},
                        {"EDIT:UNDO", -1, -1},
                        {"APPLY:SHADOW CAST=BACK ANGLE=45", 450, -1},
                        {"EDIT:UNDO", -1, -1},
                        {"APPLY:TRANSPARENCY TRANS=200", -1, 200},
                        {"APPLY:SHADOW CAST=BACK ANGLE=135", 1350, -1},
                        {"EDIT:UNDO", -1, -1}};
  const int rounds = 6;
  std::string files = first.second;
  for (int k = 0; k < rounds; k++) {
    std::string queue;
    for (size_t i = 0; i < std::size(lines); i++) {
      const bool undo = lines[i].angle < 0 && lines[i].trans < 0;
      const auto saved = save("a" + std::to_string(k) + "_" + std::to_string(i));
      queue += std::string(undo ? "" : "EDIT:SELECT-ALL\r\n") + lines[i].line + "\r\n" + saved.first;
      files += saved.second;
    }
    ASSERT_TRUE(PlayMacro(s, queue));
  }
  program::ExitDiscarding(s);
  // Every file read in one start of the host's shell, the first object of each.
  const std::string out = ui::JoinPath(dir, "attrs.txt");
  ASSERT_TRUE(hostcmd::Run("for f in" + files + "; do " + Tool() + " attrs \"$f\" | head -n 1; done", out));
  const std::string text = ReadAll(out);
  std::vector<std::pair<int, int>> got;
  for (size_t at = text.find("type="); at != std::string::npos; at = text.find("type=", at + 1)) {
    const size_t t = text.find(" trans=", at), sh = text.find(" shadow=", at);
    int trans = 0, on = 0, place = 0, offset = 0, angle = 0;
    if (t == std::string::npos || sh == std::string::npos || sscanf(text.c_str() + t, " trans=%d", &trans) != 1 ||
        sscanf(text.c_str() + sh, " shadow=%d,%d,%d,%d", &on, &place, &offset, &angle) != 4)
      break;
    got.push_back({angle, trans});
  }
  ASSERT_EQ(got.size(), 1 + rounds * std::size(lines)) << text;
  // The model: an apply keeps the objects as they were for the undo; an
  // undo exchanges them with what was kept.
  std::pair<int, int> now = got[0], kept = now;
  std::vector<std::pair<int, int>> want = {now};
  for (int k = 0; k < rounds; k++)
    for (const Line &l : lines) {
      if (l.angle < 0 && l.trans < 0) {
        std::swap(now, kept);
      } else {
        kept = now;
        if (l.angle >= 0) now.first = l.angle;
        if (l.trans >= 0) now.second = l.trans;
      }
      want.push_back(now);
    }
  EXPECT_EQ(got, want) << text;
}

namespace {

std::string Shapes(const std::string &path) {
  const std::string out = path + ".shapes";
  return hostcmd::Run(Tool() + " shapes '" + hostcmd::HostPath(path) + "'", out) ? ReadAll(out) : "(unreadable)";
}

}  // namespace

// The user's copy and paste of objects: a click of the pick tool selects the
// square, Edit > Copy and Edit > Paste chosen from the menu bar put a copy
// where it was, in the current layer (the picture's own, not the merged
// file's); an undo takes the paste back to the file before it byte for
// byte, a second gives it again.
TEST(DrawMode, ObjectsCopiedAndPastedFromTheMenuAreOneUndoStepEach) {
  const std::string dir = spelled::MakeFolder("drawmode_copypaste", kSquareW, kSquareH);
  ASSERT_FALSE(dir.empty());
  const std::string before = ui::JoinPath(dir, "before.zao"), pasted = ui::JoinPath(dir, "pasted.zao"),
                    undone = ui::JoinPath(dir, "undone.zao"), redone = ui::JoinPath(dir, "redone.zao");
  Shown s = program::StartIn(dir, "pic.tif");
  ASSERT_GE(PickSquare(s, dir).origin.x, 0) << "the picture's corner shows at 1:1";
  // The objects as the click left them: selection is not saved.
  ASSERT_TRUE(PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + before + "\"\r\n"));
  ASSERT_TRUE(ui::ChooseMenuByKeys(s.frame, 'E', 'C'));
  ASSERT_TRUE(ui::ChooseMenuByKeys(s.frame, 'E', 'P'));
  ASSERT_TRUE(PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + pasted + "\"\r\n"));
  const std::string one = Shapes(before), two = Shapes(pasted);
  EXPECT_EQ(two, one + one) << "the copy lies where the square lies";
  const std::string layers = Describe(pasted);
  EXPECT_NE(layers.find("object 2 0 4\n"), std::string::npos) << layers;
  EXPECT_NE(layers.find("object 2 1 4\n"), std::string::npos) << layers;
  ASSERT_TRUE(PlayMacro(s, "EDIT:UNDO\r\nFILE:SAVE-OBJSAS FILENAME=\"" + undone + "\"\r\nEDIT:UNDO\r\n" +
                               "FILE:SAVE-OBJSAS FILENAME=\"" + redone + "\"\r\n"));
  EXPECT_TRUE(ReadAll(undone) == ReadAll(before)) << Describe(undone);
  EXPECT_TRUE(ReadAll(redone) == ReadAll(pasted)) << Describe(redone);
  program::ExitDiscarding(s);
}

// The pick tool's feedback on the pane: Space's rotate mode shows the
// rotate icon at each corner of the frame and Space again gives back the
// pane as it was; a move drags the dotted frame, or with the preference for
// outlines the square's own solid outline, which leaves the pane as it was
// when the drag ends where it began.
TEST(DrawMode, ThePickToolShowsRotateIconsAndDraggedOutlines) {
  const std::string dir = spelled::MakeFolder("drawmode_feedback", kSquareW, kSquareH);
  ASSERT_FALSE(dir.empty());
  Shown s = program::StartIn(dir, "pic.tif");
  const PickedSquare p = PickSquare(s, dir);
  ASSERT_GE(p.origin.x, 0) << "the picture's corner shows at 1:1";
  HWND pane = p.pane;
  // Window points of picture pixels (x right, y up).
  auto at = [&](int x, int y) { return POINT{p.origin.x + x, p.origin.y + (kSquareH - 1 - y)}; };
  const ui::Picture rest = ui::PaintedCapture(pane);
  auto changed = [](const ui::Picture &a, const ui::Picture &b, POINT from, POINT to) {
    int n = 0;
    for (int y = from.y; y <= to.y; y++)
      for (int x = from.x; x <= to.x; x++) n += a.At(x, y) != b.At(x, y);
    return n;
  };
  ASSERT_TRUE(ui::PostChars(pane, " "));
  const ui::Picture rotating = ui::PaintedCapture(pane);
  for (const POINT c : {at(100, 100), at(200, 200), at(100, 200), at(200, 100)}) {
    // The icon's 16 x 16 box from 7 up and left of the corner.
    EXPECT_GT(changed(rest, rotating, {c.x - 7, c.y - 7}, {c.x + 8, c.y + 8}), 20) << c.x << "," << c.y;
  }
  ASSERT_TRUE(ui::PostChars(pane, " "));
  const ui::Picture back = ui::PaintedCapture(pane);
  EXPECT_EQ(changed(rest, back, {0, 0}, {rest.width - 1, rest.height - 1}), 0) << "Space twice";

  // The top edge moved 40 right and 30 down, away from anything at rest:
  // a dotted frame changes about every other pixel of it, the outline all.
  const POINT from = at(150, 150), to = {at(150, 150).x + 40, at(150, 150).y + 30};
  const POINT edgeFrom = {at(100, 200).x + 40 + 4, at(100, 200).y + 30},
              edgeTo = {at(200, 200).x + 40 - 4, at(200, 200).y + 30};
  const int length = edgeTo.x - edgeFrom.x + 1;
  int frameShown = 0, outlineShown = 0;
  ASSERT_TRUE(ui::Drag(pane, from, to, 4, [&] {
    const ui::Picture held = ui::SettledCapture(pane);
    frameShown = changed(rest, held, edgeFrom, edgeTo);
  }));
  ASSERT_TRUE(ui::Drag(pane, to, from, 4));
  ASSERT_TRUE(PlayMacro(s, "PREFERENCES:OBJECTS DRAG=OUTLINE\r\n"));
  ASSERT_TRUE(ui::Drag(pane, from, to, 4, [&] {
    const ui::Picture held = ui::SettledCapture(pane);
    outlineShown = changed(rest, held, edgeFrom, edgeTo);
  }));
  EXPECT_LT(frameShown, length * 3 / 4) << "dotted, of " << length;
  EXPECT_GT(frameShown, length / 4) << "dotted, of " << length;
  EXPECT_GE(outlineShown, length - 2) << "solid, of " << length;
  // Dragged back where it began: nothing moved, the pane as it was.
  ASSERT_TRUE(ui::Drag(pane, to, from, 4));
  const ui::Picture after = ui::PaintedCapture(pane);
  EXPECT_EQ(changed(rest, after, {0, 0}, {rest.width - 1, rest.height - 1}), 0);
  program::ExitDiscarding(s);
}
