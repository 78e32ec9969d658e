// The ramp apply played by the real program from a queue at first-start
// settings: APPLY:RAMPS lines set the ramp, EDIT:APPLY-FULL paints it over a
// Targa file made by netpbm, and the saved file, read back by netpbm top row
// first, is compared with the ramp's plain formulas over its box; ramp
// fills of drawing objects; the Object Shadow Options and Edge Options
// dialogs and the queue lines of both.
#include "panels/colour/swatch.h"
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::WriteAll;

using Rgb = std::array<double, 3>;

// The box a ramp over a w x h image spans, y up: a twentieth more on each side.
struct Box {
  double x0, y0, x1, y1;
};
Box BoxOf(int w, int h) {
  const int gx = std::max((w - 1) / 20, 1), gy = std::max((h - 1) / 20, 1);
  return {(double)-gx, (double)-gy, (double)(w - 1 + gx), (double)(h - 1 + gy)};
}

// The colour at p of the triangle a, b, c with colours ca, cb, cc, when p lies in it.
bool InTriangle(const double *p, const double *a, const double *b, const double *c, const Rgb &ca, const Rgb &cb,
                const Rgb &cc, Rgb *out) {
  const double det = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
  const double u = ((p[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (p[1] - a[1])) / det;
  const double v = ((b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1])) / det;
  if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9) return false;
  for (int k = 0; k < 3; k++) (*out)[k] = ca[k] + u * (cb[k] - ca[k]) + v * (cc[k] - ca[k]);
  return true;
}

}  // namespace

// A four-point ramp (the corners top-left, top-right, bottom-right,
// bottom-left, the centre their mean) and a linear ramp at 90 degrees over
// palette entries 1 to 5 (the first at the top), each over the whole image.
TEST(RampApply, QueueLinesPaintTheirRampsOverTheImage) {
  const std::string dir = program::FirstStartFolder("ramps_apply");
  ASSERT_FALSE(dir.empty());
  const std::string firstStart = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  const int w = 41, h = 27;
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h * 3; i++) ppm += (char)(i * 37 % 251);
  WriteAll(ui::JoinPath(dir, "in.tga.ppm"), ppm);
  ASSERT_TRUE(hostcmd::RunEach({{"pamtotga -norle -rgb '" + hostcmd::HostPath(ui::JoinPath(dir, "in.tga.ppm")) + "'",
                                 ui::JoinPath(dir, "in.tga")}}));
  const char *lines[] = {
      "APPLY:RAMPS TYPE=4PT PATCH1=255,0,0 PATCH2=0,255,0 PATCH3=0,0,255 PATCH4=255,255,255",
      "APPLY:RAMPS TYPE=LINE ANGLE=90 RANGE=1,5",
  };
  std::string que;
  for (size_t i = 0; i < std::size(lines); i++)
    que += std::string("FILE:OPEN FILENAME=\"in.tga\"\n") + lines[i] +
           "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=\"out" + std::to_string(i) + ".tga\"\nFILE:CLOSE\n";
  WriteAll(ui::JoinPath(dir, "ramps.que"), que);
  ASSERT_TRUE(program::PlayQueueWritingOutputs(dir, firstStart, "ramps.que", std::size(lines), ".tga"));

  const Box b = BoxOf(w, h);
  // Four points: corner colours by place, y up.
  const double corners[4][2] = {{b.x0, b.y1}, {b.x1, b.y1}, {b.x1, b.y0}, {b.x0, b.y0}};
  const Rgb colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const double centre[2] = {std::floor((2 * b.x0 + 2 * b.x1) * 16 / 4) / 16,
                            std::floor((2 * b.y0 + 2 * b.y1) * 16 / 4) / 16};
  Rgb mean{};
  for (int k = 0; k < 3; k++) mean[k] = std::floor((colours[0][k] + colours[1][k] + colours[2][k] + colours[3][k]) / 4);
  const auto fourPoint = [&](double x, double y) {
    const double p[2] = {x, y};
    Rgb out{};
    for (int i = 0; i < 4; i++)
      if (InTriangle(p, corners[i], corners[(i + 1) % 4], centre, colours[i], colours[(i + 1) % 4], mean, &out))
        return out;
    ADD_FAILURE() << "no triangle at " << x << "," << y;
    return out;
  };
  // The line: palette entries 1..5, the first at the box's top.
  uint8_t triplets[768];
  DefaultPaletteTriplets(triplets);
  const auto line = [&](double, double y) {
    const double t = (b.y1 - y) / (b.y1 - b.y0) * 4;
    const int i = std::min((int)t, 3);
    const double f = t - i;
    Rgb out{};
    for (int k = 0; k < 3; k++) {
      const int c0 = triplets[(1 + i) * 3 + 2 - k], c1 = triplets[(2 + i) * 3 + 2 - k];  // blue, green, red stored
      out[k] = c0 + (c1 - c0) * f;
    }
    return out;
  };
  const std::function<Rgb(double, double)> refs[] = {fourPoint, line};
  for (size_t i = 0; i < std::size(lines); i++) {
    const std::string out = ui::JoinPath(dir, "out" + std::to_string(i) + ".tga");
    ASSERT_TRUE(hostcmd::RunEach({{"tgatoppm '" + hostcmd::HostPath(out) + "'", out + ".ppm"}}));
    const std::vector<uint8_t> rgb = libfiles::PnmSamples(ReadAll(out + ".ppm"), "P6", w, h);
    ASSERT_EQ(rgb.size(), (size_t)w * h * 3) << lines[i];
    int wrong = 0;
    for (int row = 0; row < h; row++)
      for (int x = 0; x < w; x++) {
        const Rgb want = refs[i](x, h - 1 - row);  // rows of the file run top down
        for (int k = 0; k < 3; k++) {
          const int got = rgb[((size_t)row * w + x) * 3 + k];
          if (std::fabs(got - want[k]) >= 1.5 && wrong++ < 3)
            ADD_FAILURE() << lines[i] << ": pixel " << x << "," << row << " channel " << k << " is " << got << ", want "
                          << want[k];
        }
      }
    EXPECT_EQ(wrong, 0) << lines[i];
  }
}

namespace {

std::string ZaoTool() {
  return "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) + "'";
}

// A field (" fill=", " colour=", ...) of a saved objects file's objects, one a line.
std::string Field(const std::string &zao, const std::string &field) {
  const std::string out = zao + ".attrs";
  if (!hostcmd::Run(ZaoTool() + " attrs '" + hostcmd::HostPath(zao) + "'", out)) return "(unreadable)";
  std::string values;
  const std::string text = ReadAll(out);
  for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + 1))
    values += text.substr(at + field.size(), text.find(' ', at + 1) - at - field.size()) + "\n";
  return values;
}
std::string Fills(const std::string &zao) { return Field(zao, " fill="); }

// A first start's folder with a true-colour 64 x 48 pic.tif (a one-colour
// TIFF is a palette picture, saved dithered) and square.zao: the square from
// pixel 8 to 56 across and 8 to 40 up, in document units (the picture's 64
// pixels span 32768). "" when either failed.
std::string SquareFolder(const char *name) {
  const std::string dir = program::FirstStartWithTiff(name, 64, 48);
  const std::string square = ui::JoinPath(dir, "square.zao");
  if (dir.empty() ||
      !hostcmd::Run("pnmtotiff -truecolor '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                    ui::JoinPath(dir, "pic.tif")) ||
      !hostcmd::Run(
          ZaoTool() + " lassos '" + hostcmd::HostPath(square) + "' '4096,4096 28672,4096 28672,20480 4096,20480'",
          square + ".done"))
    return "";
  return dir;
}

// Draw mode over the square of the folder, selected, and the dialog command
// opens, titled title: null when it did not come.
HWND DialogOnSquare(program::Running &s, const std::string &dir, int command, const char *title) {
  if (!program::WaitImageChild(s, "pic.tif (1:1)") || !program::WaitPictureFree(s)) return nullptr;
  if (!program::PlayMacro(s, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + ui::JoinPath(dir, "square.zao") +
                                 "\"\r\nEDIT:SELECT-ALL\r\n") ||
      !ui::PostCommand(s.frame, command))
    return nullptr;
  HWND dlg = ui::WaitDialog(s.app.pid);
  if (!dlg || ui::Text(dlg) != title) return nullptr;
  ui::Settle(dlg);
  return dlg;
}

}  // namespace

// In draw mode the selected object takes the ramp of an APPLY:RAMPS line as
// one undo step (the same line again makes none), and renders with it: a
// four-point ramp dark on the left and light on the right runs across the
// square from one side to the other.
TEST(RampApply, SelectedObjectsTakeTheRampAndRenderIt) {
  const std::string dir = SquareFolder("ramps_objects");
  ASSERT_FALSE(dir.empty());
  const std::string square = ui::JoinPath(dir, "square.zao");
  program::Running s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(program::WaitPictureFree(s));  // queue lines wait for no load
  const std::string ramp = "APPLY:RAMPS TYPE=4PT PATCH1=0,0,0 PATCH2=255,255,255 PATCH3=255,255,255 PATCH4=0,0,0\r\n";
  const std::string before = ui::JoinPath(dir, "before.zao"), ramped = ui::JoinPath(dir, "ramped.zao"),
                    undone = ui::JoinPath(dir, "undone.zao");
  ASSERT_TRUE(program::PlayMacro(s, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + square +
                                        "\"\r\nEDIT:SELECT-ALL\r\nFILE:SAVE-OBJSAS FILENAME=\"" + before + "\"\r\n" +
                                        ramp + ramp + "FILE:SAVE-OBJSAS FILENAME=\"" + ramped + "\"\r\n" +
                                        "EDIT:UNDO\r\nFILE:SAVE-OBJSAS FILENAME=\"" + undone + "\"\r\n"));
  EXPECT_EQ(Fills(ramped), "2\n");
  EXPECT_NE(Fills(before), "2\n");
  EXPECT_EQ(Fills(undone), Fills(before)) << "one undo takes back both lines";
  // With a colour fill a new primary colour fills the selection, a new
  // secondary colour is its edge colour, each one undo step (an undo leaves
  // nothing selected).
  const std::string coloured = ui::JoinPath(dir, "coloured.zao"), edged = ui::JoinPath(dir, "edged.zao"),
                    back = ui::JoinPath(dir, "back.zao");
  ASSERT_TRUE(program::PlayMacro(
      s, "EDIT:SELECT-ALL\r\nAPPLY:COLOR\r\nCOLOR:PRIMARY RGB=10,20,30\r\nFILE:SAVE-OBJSAS FILENAME=\"" + coloured +
             "\"\r\nCOLOR:SECONDARY RGB=1,2,3\r\nFILE:SAVE-OBJSAS FILENAME=\"" + edged +
             "\"\r\nEDIT:UNDO\r\nFILE:SAVE-OBJSAS FILENAME=\"" + back + "\"\r\nEDIT:SELECT-ALL\r\n" + ramp));
  EXPECT_EQ(Field(coloured, " colour="), "10,20,30\n");
  EXPECT_EQ(Field(edged, " edgecolour="), "1,2,3\n");
  EXPECT_EQ(Field(edged, " colour="), "10,20,30\n");
  EXPECT_EQ(Field(back, " edgecolour="), Field(coloured, " edgecolour="));
  EXPECT_EQ(Field(back, " colour="), "10,20,30\n");
  const std::string out = ui::JoinPath(dir, "out.tga");
  ASSERT_TRUE(program::PlayMacro(s, "EDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=\"" + out + "\"\r\n"));
  const libfiles::Rgb got = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", out));
  ASSERT_EQ(got.w, 64);
  ASSERT_EQ(got.h, 48);
  // The middle row, 24 up: 23 from the top.
  const auto red = [&](int x) { return (int)(uint8_t)got.rgb[((size_t)23 * got.w + x) * 3]; };
  EXPECT_LT(red(12), 50);
  EXPECT_GT(red(52), 205);
  EXPECT_NEAR(red(32), 255 * 24 / 48, 12);
  for (int x = 11; x <= 53; x++) EXPECT_GE(red(x) + 2, red(x - 1)) << "at " << x;
  program::ExitDiscarding(s);
}

// Apply Shadow opens Object Shadow Options on the selected object's shadow;
// numbers typed beyond a field's range are held to it (angle 359, softness
// 127, transparency 255), shown so, and OK gives the object the shadow.
TEST(ObjectShadowDialog, TypedValuesAreHeldToTheirRanges) {
  const std::string dir = SquareFolder("shadow_dialog");
  ASSERT_FALSE(dir.empty());
  program::Running s = program::StartIn(dir, "pic.tif");
  HWND dlg = DialogOnSquare(s, dir, CMD_ApplyShadow, "Object Shadow Options");
  ASSERT_TRUE(dlg);
  ui::Screenshot(dlg, ui::JoinPath(dir, "shadowdialog.png"));
  // One object: the angle alone cannot be asked for.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_OBJSHADOW_ANGLEONLY)));
  const struct {
    int id;
    const char *typed, *shown;
  } typed[] = {{IDC_OBJSHADOW_ANGLETEXT, "400", "359"},
               {IDC_OBJSHADOW_SOFTTEXT, "999", "127"},
               {IDC_OBJSHADOW_TRANSTEXT, "300", "255"}};
  for (const auto &t : typed) {
    HWND field = GetDlgItem(dlg, t.id);
    // The field shows the value held to its range, not what was typed.
    EXPECT_TRUE(ui::TypeInto(field, t.typed, t.shown)) << t.typed << ": " << ui::Text(field);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(field) == t.shown; })) << t.typed << ": " << ui::Text(field);
  }
  ASSERT_TRUE(ui::PressButton(dlg, IDC_OBJSHADOW_BACK));
  ui::SettledCapture(dlg);  // painted before the picture is taken
  ui::Screenshot(dlg, ui::JoinPath(dir, "shadowcast.png"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  const std::string saved = ui::JoinPath(dir, "shadowed.zao");
  ASSERT_TRUE(program::PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + saved + "\"\r\n"));
  // On, behind all, then offset, angle (tenths), softness and transparency.
  const std::string shadow = Field(saved, " shadow=");
  EXPECT_EQ(shadow.substr(0, 4), "1,1,") << shadow;
  EXPECT_NE(shadow.find(",3590,"), std::string::npos) << shadow;
  EXPECT_NE(shadow.find(",255\n"), std::string::npos) << shadow;
  program::ExitDiscarding(s);
}

// Apply Edges opens Edge Options on the selected object's edge; numbers
// typed beyond a field's range are held to it (angle 359, transparency 255,
// softness the largest effect size, 127), and OK gives the object a
// rectangular dot with them. None then takes the edge away; opened again on
// the bare object the dialog shows None, or Oval with the preference that
// enables edges on opening.
TEST(EdgeOptionsDialog, TypedValuesAreHeldToTheirRangesAndNoneTakesTheEdge) {
  const std::string dir = SquareFolder("edges_dialog");
  ASSERT_FALSE(dir.empty());
  program::Running s = program::StartIn(dir, "pic.tif");
  HWND dlg = DialogOnSquare(s, dir, CMD_ApplyEdges, "Edge Options");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_EDGES_RECT));
  ui::SettledCapture(dlg);  // painted before the picture is taken
  ui::Screenshot(dlg, ui::JoinPath(dir, "edgesrect.png"));
  const struct {
    int id;
    const char *typed, *shown;
  } typed[] = {
      {IDC_EDGES_ANGLETEXT, "400", "359"}, {IDC_EDGES_TRANSTEXT, "300", "255"}, {IDC_EDGES_SOFTTEXT, "999", "127"}};
  for (const auto &t : typed) {
    HWND field = GetDlgItem(dlg, t.id);
    EXPECT_TRUE(ui::TypeInto(field, t.typed, t.shown)) << t.typed << ": " << ui::Text(field);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(field) == t.shown; })) << t.typed << ": " << ui::Text(field);
  }
  ASSERT_TRUE(ui::TypeInto(GetDlgItem(dlg, IDC_EDGES_TRANSTEXT), "128", "128"));
  ui::SettledCapture(dlg);  // painted before the picture is taken
  ui::Screenshot(dlg, ui::JoinPath(dir, "edgessoft.png"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  const std::string edged = ui::JoinPath(dir, "edged.zao"), bare = ui::JoinPath(dir, "bare.zao");
  ASSERT_TRUE(program::PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + edged + "\"\r\n"));
  // Transparency 128, a rectangle (1), the sizes at least 1 pixel (512
  // units at 1:1) each, angle 359.
  const std::string edge = Field(edged, " edge=");
  EXPECT_EQ(edge.substr(0, 6), "128,1,") << edge;
  EXPECT_EQ(edge.substr(edge.size() - 5), ",359\n") << edge;
  int sizeX = 0, sizeY = 0;
  ASSERT_EQ(sscanf(edge.c_str(), "128,1,%d,%d,", &sizeX, &sizeY), 2) << edge;
  EXPECT_GE(sizeX, 512) << edge;
  EXPECT_GE(sizeY, 512) << edge;
  EXPECT_NE(Field(edged, " edgesoft="), "0\n");
  ASSERT_TRUE(ui::PostCommand(s.frame, CMD_ApplyEdges));
  dlg = ui::WaitDialog(s.app.pid);
  ASSERT_TRUE(dlg);
  ui::Settle(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_EDGES_RECT), BST_CHECKED) << "the dialog starts from the object's edge";
  EXPECT_EQ(ui::Text(GetDlgItem(dlg, IDC_EDGES_TRANSTEXT)), "128");
  ASSERT_TRUE(ui::PressButton(dlg, IDC_EDGES_NONE));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(program::PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + bare + "\"\r\n"));
  EXPECT_EQ(Field(bare, " edge=").substr(0, 6), "128,0,") << Field(bare, " edge=");
  // On an object without an edge the dialog shows None, or Oval when the
  // preference to enable edges on opening is set.
  for (const char *enable : {"NO", "YES"}) {
    ASSERT_TRUE(program::PlayMacro(s, std::string("PREFERENCES:PERSONALITY EdgesEnableOnSel=") + enable + "\r\n"));
    ASSERT_TRUE(ui::PostCommand(s.frame, CMD_ApplyEdges));
    dlg = ui::WaitDialog(s.app.pid);
    ASSERT_TRUE(dlg);
    ui::Settle(dlg);
    const int shown = enable[0] == 'Y' ? IDC_EDGES_OVAL : IDC_EDGES_NONE;
    EXPECT_EQ(IsDlgButtonChecked(dlg, shown), BST_CHECKED) << enable;
    ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
    ASSERT_TRUE(ui::WaitGone(dlg));
  }
  program::ExitDiscarding(s);
}

// A played APPLY:EDGES or APPLY:SHADOW line starts from the selected
// object's own settings: what the line leaves out stays as the object had
// it, not as the last line set it for another object; an object without an
// edge gives a dot a pixel wide.
TEST(EdgeOptionsDialog, QueueLinesChangeOnlyWhatTheyName) {
  const std::string dir = SquareFolder("edges_queue");
  ASSERT_FALSE(dir.empty());
  const std::string square = ui::JoinPath(dir, "square.zao"), two = ui::JoinPath(dir, "two.zao");
  program::Running s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(program::WaitPictureFree(s));  // queue lines wait for no load
  // Two squares: the first gets an edge at 30 degrees and a shadow at 40,
  // the second one at 60 and 70; the first then changes its transparency
  // and its shadow's softness alone.
  ASSERT_TRUE(program::PlayMacro(s, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + square +
                                        "\"\r\nFILE:MERGE-OBJS FILENAME=\"" + square +
                                        "\"\r\nEDIT:SELECT-ALL\r\nEDIT:SELECT-NEXT\r\n"
                                        "APPLY:EDGES STYLE=OVAL ANGLE=30 SIZE=6,6 TRANS=200\r\n"
                                        "APPLY:SHADOW CAST=BACK OFFSET=5 ANGLE=40 SOFT=1 TRANS=255\r\n"
                                        "EDIT:SELECT-NEXT\r\nAPPLY:EDGES STYLE=OVAL ANGLE=60 SIZE=6,6 TRANS=200\r\n"
                                        "APPLY:SHADOW CAST=BACK OFFSET=5 ANGLE=70 SOFT=1 TRANS=255\r\n"
                                        "EDIT:SELECT-NEXT\r\nAPPLY:EDGES TRANS=100\r\nAPPLY:SHADOW SOFT=3\r\n"
                                        "FILE:SAVE-OBJSAS FILENAME=\"" +
                                        two + "\"\r\n"));
  // Edges: transparency, style (2 oval), sizes and angle; shadows: on,
  // behind, offset, angle in tenths, softness and transparency, the sizes
  // in document units (512 a pixel at 1:1).
  const std::string edges = Field(two, " edge="), shadows = Field(two, " shadow=");
  EXPECT_NE(edges.find("100,2,3072,3072,30\n"), std::string::npos) << edges;
  EXPECT_NE(edges.find("200,2,3072,3072,60\n"), std::string::npos) << edges;
  EXPECT_NE(shadows.find("1,1,2560,400,1536,255\n"), std::string::npos) << shadows;
  EXPECT_NE(shadows.find("1,1,2560,700,512,255\n"), std::string::npos) << shadows;
  // A third square, without an edge, given one by a line that names no
  // size: a dot of a pixel, never one of no size.
  const std::string three = ui::JoinPath(dir, "three.zao");
  ASSERT_TRUE(program::PlayMacro(s, "FILE:MERGE-OBJS FILENAME=\"" + square +
                                        "\"\r\nAPPLY:EDGES STYLE=RECT SOFT=20\r\nFILE:SAVE-OBJSAS FILENAME=\"" + three +
                                        "\"\r\n"));
  const std::string third = Field(three, " edge=");
  EXPECT_NE(third.find(",1,512,512,"), std::string::npos) << third;
  program::ExitDiscarding(s);
}

// The ramp colours' button opens the Ramps Palette on the selected object's
// ramp: a Line's angle typed beyond 359 is held to it, Circ shows the
// centre's well over the preview, whose double click puts it in the middle;
// Set Range marks the palette range in the grid. OK gives the selected
// object the ramp.
TEST(RampsPaletteDialog, ItSetsTheTypeAngleAndCentreOfTheRamp) {
  const std::string dir = SquareFolder("ramps_dialog");
  ASSERT_FALSE(dir.empty());
  program::Running s = program::StartIn(dir, "pic.tif");
  HWND dlg = DialogOnSquare(s, dir, CMD_RampColors, "Ramps Palette");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RAMPS_LINE));
  ui::Settle(dlg);
  HWND angle = GetDlgItem(dlg, IDC_RAMPS_ANGLETEXT);
  EXPECT_TRUE(ui::IsEnabled(angle)) << "a Line's angle";
  EXPECT_TRUE(ui::TypeInto(angle, "400", "359")) << ui::Text(angle);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(angle) == "359"; })) << ui::Text(angle);
  ui::Screenshot(dlg, ui::JoinPath(dir, "rampsline.png"));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RAMPS_CIRC));
  ui::Settle(dlg);
  EXPECT_FALSE(ui::IsEnabled(angle)) << "a circle has no angle";
  HWND centre = GetDlgItem(dlg, IDC_RAMPS_STOP5);
  EXPECT_TRUE(ui::IsShown(centre));
  HWND preview = GetDlgItem(dlg, IDC_RAMPS_PREVIEW);
  const RECT p = ui::WindowRect(preview);
  ASSERT_TRUE(ui::DoubleClick(preview, 5, 5));
  ui::Settle(dlg);
  const RECT c = ui::WindowRect(centre);
  EXPECT_NEAR((c.left + c.right) / 2, (p.left + p.right) / 2, 2) << "the centre in the middle";
  EXPECT_NEAR((c.top + c.bottom) / 2, (p.top + p.bottom) / 2, 2) << "the centre in the middle";
  ui::Screenshot(dlg, ui::JoinPath(dir, "rampscirc.png"));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RAMPS_SETRANGE));
  EXPECT_TRUE(ui::WaitUntil([&] { return IsDlgButtonChecked(dlg, IDC_RAMPS_SETRANGE) == BST_CHECKED; }));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  const std::string saved = ui::JoinPath(dir, "ramped.zao");
  ASSERT_TRUE(program::PlayMacro(s, "FILE:SAVE-OBJSAS FILENAME=\"" + saved + "\"\r\n"));
  EXPECT_EQ(Fills(saved), "5\n") << "a circular ramp";
  program::ExitDiscarding(s);
}

// The final render's pixels of the square over the flat picture (rgb
// 64,128,192): a fill at transparency 128 is the blend of the two to a
// level, everywhere inside; an edge of a square dot of 4 pixels, no fill,
// lies where ImageMagick strokes the square with 4 pixels (+antialias, which
// covers a fifth row and column), to that one pixel along the stroke; a
// round dot where it strokes with round joins.
TEST(ObjectPixels, ATranslucentFillAndDotEdgesRenderAsImageMagickDrawsThem) {
  const std::string dir = SquareFolder("objects_pixels");
  ASSERT_FALSE(dir.empty());
  const std::string square = ui::JoinPath(dir, "square.zao");
  program::Running s = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(program::WaitImageChild(s, "pic.tif (1:1)"));
  ASSERT_TRUE(program::WaitPictureFree(s));  // queue lines wait for no load
  const std::string filled = ui::JoinPath(dir, "filled.tga");
  ASSERT_TRUE(program::PlayMacro(
      s, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + square +
             "\"\r\nEDIT:SELECT-ALL\r\nAPPLY:SHADOW CAST=NONE\r\nAPPLY:EDGES STYLE=NONE\r\n"
             "COLOR:PRIMARY RGB=200,100,50\r\nAPPLY:NONE\r\nAPPLY:COLOR\r\nAPPLY:TRANSPARENCY TRANS=128\r\n"
             "EDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=\"" +
             filled + "\"\r\n"));
  const libfiles::Rgb f = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", filled));
  ASSERT_EQ(f.w, 64);
  ASSERT_EQ(f.h, 48);
  const int picture[3] = {64, 128, 192}, fill[3] = {200, 100, 50};
  int wrong = 0;
  std::string first;
  // Inside the square (x 8..56, rows 8..40 from the top), a pixel in from its sides.
  for (int y = 10; y <= 38; y++)
    for (int x = 10; x <= 54; x++)
      for (int b = 0; b < 3; b++) {
        const int got = (uint8_t)f.rgb[((size_t)y * f.w + x) * 3 + b];
        const double want = (fill[b] * 128 + picture[b] * 127) / 255.0;
        if (std::abs(got - want) > 1.0 && !wrong++)
          first =
              std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) + " for " + std::to_string(want);
      }
  EXPECT_EQ(wrong, 0) << first;

  // Each dot on the picture opened afresh: the second square, selected by
  // command, must lose its fill although the panel showed none for the
  // first.
  const struct { const char *style, *join; } dots[] = {{"RECT", "miter"}, {"OVAL", "round"}};
  for (const auto &d : dots) {
    const std::string edged = ui::JoinPath(dir, std::string("edged_") + d.style + ".tga"),
                      ref = ui::JoinPath(dir, std::string("ref_") + d.style + ".ppm"),
                      objs = ui::JoinPath(dir, std::string("edged_") + d.style + ".zao");
    ASSERT_TRUE(program::PlayMacro(s, "FILE:CLOSE\r\nFILE:OPEN FILENAME=\"" + ui::JoinPath(dir, "pic.tif") +
                                          "\"\r\nFILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + square +
                                          "\"\r\nEDIT:SELECT-ALL\r\nAPPLY:SHADOW CAST=NONE\r\nAPPLY:NONE\r\n"
                                          "COLOR:SECONDARY RGB=0,0,0\r\nAPPLY:EDGES STYLE=" +
                                          d.style + " SIZE=4,4 TRANS=255 SOFT=0 ANGLE=0 PLACE=OVER\r\n" +
                                          "FILE:SAVE-OBJSAS FILENAME=\"" + objs + "\"\r\n" +
                                          "EDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=\"" + edged + "\"\r\n"))
        << d.style;
    EXPECT_EQ(Fills(objs), "0\n") << d.style << ": no fill";
    ASSERT_TRUE(hostcmd::Run("convert '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) +
                                 "' +antialias -fill none -stroke black -strokewidth 4 -draw 'stroke-linejoin " +
                                 d.join + " rectangle 8,8 56,40' ppm:-",
                             ref));
    const libfiles::Rgb got = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", edged));
    const libfiles::Rgb want = libfiles::ParsePpmRgb(ReadAll(ref));
    ASSERT_EQ(got.rgb.size(), want.rgb.size()) << d.style;
    int differ = 0, stroked = 0;
    for (size_t i = 0; i < got.rgb.size(); i += 3) {
      const bool dark = (uint8_t)got.rgb[i] < 32, refDark = (uint8_t)want.rgb[i] < 32;
      differ += dark != refDark;
      stroked += refDark;
    }
    EXPECT_GT(stroked, 300) << d.style;
    // A row or column of a pixel along the stroke's 160-pixel length at
    // most, and its corners.
    EXPECT_LE(differ, 2 * (48 + 32) + 16) << d.style << ": " << differ << " of " << stroked;
  }
  program::ExitDiscarding(s);
}
