// Objects files read by the real program, played from the command line:
// LASSO:LOAD reads lasso paths (a file written by the test's own writer of
// the objects file layout), then EDIT:APPLY-TOOL applies a colour or a filter
// inside them, or outside, and FILE:SAVE-AS writes the picture; RENDER:OBJECTS
// draws a file's objects into the picture. The results are read back by
// netpbm and compared with references built top-down: for lassos from the
// polygons (inside, the full-image apply; outside, the picture's own bytes;
// where two lassos overlap, a hole), for objects ImageMagick's drawing of the
// same shapes.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/lassofiles.h"
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using libfiles::HostOutput;
using libfiles::ReadAll;
using libfiles::WriteAll;
using Pic = libfiles::Rgb;

const int W = 512, H = 384;

using lassofiles::Polygon;
using lassofiles::Pt;

// A photo-like picture as an uncompressed 24-bit Targa file, bottom row first.
Pic Picture(const std::string &path) {
  Pic p;
  p.w = W, p.h = H;
  p.rgb.resize((size_t)W * H * 3);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      char *px = &p.rgb[((size_t)y * W + x) * 3];
      px[0] = (char)(40 + x * 180 / W + ((x * 7 + y * 13) % 23));
      px[1] = (char)(30 + y * 200 / H + ((x * 5 ^ y * 3) % 19));
      px[2] = (char)(120 + ((x + y) % 97));
    }
  WriteAll(path, libfiles::RgbTarga(p));
  return p;
}

bool WriteLassos(const std::string &path, const std::vector<Polygon> &polygons) {
  return lassofiles::WriteLassos(path, polygons, W, H);
}

double SegmentDistance(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  const double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Each pixel by its centre: 1 inside an odd number of polygons, 0 outside,
// -1 within `band` pixels of an edge (by default where the rounding of a
// boundary may go either way).
std::vector<int> Classify(const std::vector<Polygon> &polygons, double band = 1.5) {
  std::vector<int> out((size_t)W * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const Pt c{x + 0.5, y + 0.5};
      bool inside = false, onEdge = false;
      for (const Polygon &poly : polygons)
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
          const Pt a = poly[i], b = poly[j];
          if (SegmentDistance(c, a, b) < band) onEdge = true;
          if ((a.y > c.y) != (b.y > c.y) && c.x < (b.x - a.x) * (c.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
      out[(size_t)y * W + x] = onEdge ? -1 : inside ? 1 : 0;
    }
  return out;
}

struct Case {
  std::string dir, source, lassos;
  Pic start;
};

Case Prepare(const std::string &name, const std::vector<Polygon> &polygons, const std::string &settings = "") {
  Case r;
  r.dir = ui::MakeZadiriFolder(name);
  if (!settings.empty()) WriteAll(ui::JoinPath(r.dir, "ZADIRI.INI"), settings);
  r.source = ui::JoinPath(r.dir, "pic.tga");
  r.start = Picture(r.source);
  r.lassos = ui::JoinPath(r.dir, "paths.lso");
  if (!polygons.empty() && !WriteLassos(r.lassos, polygons)) r.dir.clear();
  return r;
}

// One start of the program playing a queue that, for each run, opens the
// picture, plays its lines and saves it as its out; the pictures saved, read
// back (top row first). Empty ones when the program did not end by itself.
struct Step {
  std::string lines, out;
};

std::vector<Pic> PlayEach(const Case &r, const std::vector<Step> &runs) {
  const auto written = [&](const Step &run) { return ui::JoinPath(r.dir, run.out + ".tga"); };
  const std::string que = ui::JoinPath(r.dir, runs[0].out + ".QUE");
  std::string text;
  for (const Step &run : runs)
    text += "FILE:OPEN FILENAME=\"" + r.source + "\"\r\n" + run.lines + "FILE:SAVE-AS FILENAME=\"" + written(run) +
            "\"\r\nFILE:CLOSE\r\n";
  WriteAll(que, text + "FILE:EXIT\r\n");
  std::vector<Pic> got(runs.size());
  ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), "\"" + que + "\"", r.dir);
  if (!app || !app.WaitExit((5 + (DWORD)runs.size()) * ui::kWait)) {
    if (app) app.Kill();
    return got;
  }
  // Every picture read in one start of the host's shell.
  std::vector<hostcmd::Job> reads;
  for (const Step &run : runs)
    reads.push_back({"tgatoppm '" + hostcmd::HostPath(written(run)) + "'", written(run) + ".out"});
  hostcmd::RunEach(reads);  // a picture that did not come is an empty one
  for (size_t i = 0; i < runs.size(); i++) got[i] = libfiles::ParsePpmRgb(ReadAll(written(runs[i]) + ".out"));
  return got;
}

// Pixels inside the lassos are the full apply's, outside the picture's own;
// boundary pixels are left out. The counts of each kind are returned.
void ExpectMasked(const Pic &got, const Pic &inside, const Pic &outside, const std::vector<int> &where,
                  int *in = nullptr, int *out = nullptr) {
  ASSERT_EQ(got.w, W);
  ASSERT_EQ(got.h, H);
  int wrongIn = 0, wrongOut = 0, nIn = 0, nOut = 0;
  for (size_t i = 0; i < where.size(); i++) {
    if (where[i] < 0) continue;
    const Pic &want = where[i] ? inside : outside;
    (where[i] ? nIn : nOut)++;
    if (memcmp(&got.rgb[i * 3], &want.rgb[i * 3], 3) != 0) {
      if (where[i] && wrongIn++ < 3)
        ADD_FAILURE() << "inside at " << i % W << "," << i / W;
      else if (!where[i] && wrongOut++ < 3)
        ADD_FAILURE() << "outside at " << i % W << "," << i / W;
    }
  }
  EXPECT_EQ(wrongIn, 0);
  EXPECT_EQ(wrongOut, 0);
  if (in) *in = nIn;
  if (out) *out = nOut;
}

// Apply Tool applies inside the lassos while a lasso tool is chosen, as a
// user's recorded queue has it.
const char kApplyTool[] = "TOOLS:PICK\r\nEDIT:APPLY-TOOL\r\n";

// A triangle and a quadrangle that overlap, and a square apart.
const std::vector<Polygon> kLassos = {
    {{40, 30}, {300, 60}, {120, 250}},
    {{200, 100}, {420, 90}, {460, 300}, {230, 280}},
    {{330, 320}, {380, 320}, {380, 370}, {330, 370}},
};

TEST(LassoQueue, AColourAppliedInsideLoadedLassosLeavesTheRestAndTheirOverlap) {
  Case r = Prepare("lasso_colour", kLassos);
  ASSERT_FALSE(r.dir.empty());
  const std::string colour = "CALCULATE:NORMAL\r\nCOLOR:PRIMARY RGB=250,20,120\r\nAPPLY:COLOR\r\n";
  Pic full = r.start;
  for (size_t i = 0; i < full.rgb.size(); i += 3) full.rgb[i] = (char)250, full.rgb[i + 1] = 20, full.rgb[i + 2] = 120;
  const std::vector<int> where = Classify(kLassos);
  const std::vector<Pic> got =
      PlayEach(r, {{"LASSO:LOAD FILENAME=\"" + r.lassos + "\"\r\n" + colour + kApplyTool, "in"},
                   {"LASSO:OPTIONS FILL=OUTSIDE ANTIALIAS=NO SOFTNESS=0\r\nLASSO:LOAD FILENAME=\"" + r.lassos +
                        "\"\r\n" + colour + kApplyTool,
                    "out"}});
  {
    SCOPED_TRACE("inside");
    int in = 0, out = 0;
    ExpectMasked(got[0], full, r.start, where, &in, &out);
    EXPECT_GT(in, 20000);
    // The overlap of the first two is a hole: the picture's own pixels.
    const size_t hole = (size_t)120 * W + 220;
    ASSERT_EQ(where[hole], 0);
    ASSERT_FALSE(got[0].rgb.empty());
    EXPECT_EQ(memcmp(&got[0].rgb[hole * 3], &r.start.rgb[hole * 3], 3), 0);
  }
  {
    SCOPED_TRACE("outside");
    ExpectMasked(got[1], r.start, full, where);
  }
}

// Anti-aliased and soft edges lay the colour over the picture by a share:
// away from the edges the pixels are the colour's or the picture's own, on
// them every channel lies between the two, and some lie strictly between.
TEST(LassoQueue, AntiAliasedAndSoftEdgesBlendThePictureAndTheColour) {
  Case r = Prepare("lasso_soft", kLassos);
  ASSERT_FALSE(r.dir.empty());
  Pic full = r.start;
  for (size_t i = 0; i < full.rgb.size(); i += 3) full.rgb[i] = (char)250, full.rgb[i + 1] = 20, full.rgb[i + 2] = 120;
  const int kSoftness[] = {0, 4};
  std::vector<Step> runs;
  for (int softness : kSoftness)
    runs.push_back({"LASSO:OPTIONS FILL=INSIDE ANTIALIAS=YES SOFTNESS=" + std::to_string(softness) +
                        "\r\nLASSO:LOAD FILENAME=\"" + r.lassos +
                        "\"\r\nCALCULATE:NORMAL\r\nCOLOR:PRIMARY RGB=250,20,120\r\nAPPLY:COLOR\r\n" + kApplyTool,
                    "soft" + std::to_string(softness)});
  const std::vector<Pic> played = PlayEach(r, runs);
  for (size_t k = 0; k < std::size(kSoftness); k++) {
    const int softness = kSoftness[k];
    SCOPED_TRACE(softness);
    const Pic &got = played[k];
    // The softness is a box mean (2s + 1 pixels a side): it reaches s pixels
    // across an edge along the axes, s times the root of 2 at a slant.
    const std::vector<int> where = Classify(kLassos, 1.5 + softness * 1.5);
    ExpectMasked(got, full, r.start, where);
    int between = 0, outside = 0;
    for (size_t i = 0; i < where.size(); i++) {
      if (where[i] >= 0) continue;
      bool strict = true;
      for (int b = 0; b < 3; b++) {
        const int g = (uint8_t)got.rgb[i * 3 + b], p = (uint8_t)r.start.rgb[i * 3 + b],
                  c = (uint8_t)full.rgb[i * 3 + b];
        if (g < std::min(p, c) || g > std::max(p, c)) outside++;
        if (g == p || g == c) strict = false;
      }
      between += strict;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(between, softness ? 2000 : 200);
  }
}

// A filter inside the lassos is the full-image filter there, whatever the
// number of bands the apply runs in; with soft edges every band count gives
// one band's bytes.
TEST(LassoQueue, AFilterInsideLassosIsTheFullFilterThereInAnyNumberOfBands) {
  const std::vector<int> where = Classify(kLassos);
  Pic full, soft;
  std::string lassos;
  for (int processors : {1, 2, 3, 4, 8}) {
    SCOPED_TRACE(processors);
    // The first count's lasso file serves the others.
    Case r = Prepare("lasso_blur" + std::to_string(processors), lassos.empty() ? kLassos : std::vector<Polygon>{},
                     "ProcessorsInSystem, " + std::to_string(processors) + "\n");
    ASSERT_FALSE(r.dir.empty());
    if (lassos.empty())
      lassos = r.lassos;
    else
      ASSERT_TRUE(CopyFileA(lassos.c_str(), r.lassos.c_str(), FALSE));
    const std::string blur = "FILTER:BLUR RADIUS=3,3\r\n";
    // The full apply, at the first count, in the same start as its lassoed one.
    std::vector<Step> runs = {
        {"LASSO:LOAD FILENAME=\"" + r.lassos + "\"\r\n" + blur + kApplyTool, "in"},
        {"LASSO:OPTIONS ANTIALIAS=YES SOFTNESS=5\r\nLASSO:LOAD FILENAME=\"" + r.lassos + "\"\r\n" + blur + kApplyTool,
         "soft"}};
    if (full.rgb.empty()) runs.insert(runs.begin(), {blur + "EDIT:APPLY-FULL\r\n", "full"});
    const std::vector<Pic> got = PlayEach(r, runs);
    if (full.rgb.empty()) {
      full = got[0];
      ASSERT_EQ(full.w, W);
    }
    ExpectMasked(got[got.size() - 2], full, r.start, where);
    if (soft.rgb.empty()) {
      soft = got.back();
      ASSERT_EQ(soft.w, W);
    } else {
      EXPECT_TRUE(got.back().rgb == soft.rgb) << "soft edges";
    }
  }
}

// A file that is no lasso file stops nothing the user had: the message, and
// the picture saved as it was.
TEST(LassoQueue, ABrokenLassoFileIsRefusedWithItsMessage) {
  Case r = Prepare("lasso_broken", {});
  ASSERT_FALSE(r.dir.empty());
  WriteAll(r.lassos, std::string("zao\x08\xff\xff\xff\x7f", 8));
  const std::string que = ui::JoinPath(r.dir, "broken.QUE");
  WriteAll(que, "FILE:OPEN FILENAME=\"" + r.source + "\"\r\nLASSO:LOAD FILENAME=\"" + r.lassos + "\"\r\n");
  ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), "\"" + que + "\"", r.dir);
  ASSERT_TRUE(app);
  HWND box = ui::WaitDialog(app.pid, nullptr, 3 * ui::kWait);
  ASSERT_TRUE(box);
  const ui::MessageBoxInfo m = ui::ReadMessageBox(box);
  EXPECT_EQ(m.text, "Invalid Object or Lasso File:\n'" + r.lassos + "'");
  app.Kill();
}

// ---- Objects rendered into the picture

using lassofiles::Scene;

std::vector<Scene> MakeScenes(const Case &r, const std::vector<std::string> &names) {
  const std::string ppm = ui::JoinPath(r.dir, "pic.ppm");
  WriteAll(ppm, "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n" + r.start.rgb);
  return lassofiles::MakeScenes(r.dir, names, ppm);
}

std::string RenderLine(const std::string &file) { return "RENDER:OBJECTS FILENAME=\"" + file + "\"\r\n"; }

// A bitmap fill: a small odd-sized Targa picture (bottom row first) and an
// objects file of rectangles filled with it, placed at 1:1, at twice its
// size, and turned a quarter (clockwise, about the rectangle's middle) and
// half round, each rectangle at (x, y) from the top-left corner.
struct FillPlace {
  int x, y, scale, quarters;
};
const FillPlace kFillPlaces[] = {{100, 80, 1, 0}, {200, 60, 2, 0}, {420, 100, 1, 1}, {330, 250, 1, 2}};
const int FW = 37, FH = 23;

std::string BitmapFillScene(const Case &r, Pic *fill, int kind = 6) {
  fill->w = FW, fill->h = FH;
  fill->rgb.resize((size_t)FW * FH * 3);
  for (int y = 0; y < FH; y++)
    for (int x = 0; x < FW; x++) {
      char *px = &fill->rgb[((size_t)y * FW + x) * 3];
      px[0] = (char)(x * 7), px[1] = (char)(y * 11), px[2] = (char)(200 - x * 3 - y * 5);
    }
  const std::string picture = ui::JoinPath(r.dir, "fill.tga"), file = ui::JoinPath(r.dir, "bitmap.zao");
  WriteAll(picture, libfiles::RgbTarga(*fill));
  std::string boxes;
  for (const FillPlace &p : kFillPlaces)
    boxes += "b = objscene.box(0, " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
             std::to_string(p.x + FW * p.scale) + ", " + std::to_string(p.y + FH * p.scale) +
             ", a); b[\"frame\"][7] = " + std::to_string(p.quarters * 900) + "; objs.append(b)\n";
  const std::string code =
      "import sys\nsys.path.insert(0, sys.argv[3])\nimport objscene, zaofile\n"
      "a = objscene.attrs((0, 0, 0), kind=" +
      std::to_string(kind) +
      ")\n"
      "a[\"bitmap\"] = {\"path\": sys.argv[1].encode(), \"format\": -1, \"image\": 0, "
      "\"mode\": 0}\nobjs = []\n" +
      boxes +
      "open(sys.argv[2], \"wb\").write(zaofile.write_file({\"layers\": "
      "[zaofile.DEFAULT_LAYER], \"objects\": objs}, 8))\n";
  const std::string script = ui::JoinPath(r.dir, "bitmapscene.py");
  WriteAll(script, code);
  const std::string command = "python3 '" + hostcmd::HostPath(script) + "' '" + picture + "' '" +
                              hostcmd::HostPath(file) + "' '" +
                              hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools")) + "' && echo ok";
  return hostcmd::Run(command, file + ".done") && ui::FileExists(file) ? file : std::string();
}

// The picture with the fill placed top-down by plain code: one to one; a
// quarter turn as -rotate 90 (a FH x FW block about the same middle), a half
// turn read backwards. A twice-sized place is interpolated at the bitmap
// object qualities a new user has, as a paste of the file at that place and
// size at those qualities puts it: its pixels are taken from pasted.
Pic BitmapFillReference(const Pic &start, const Pic &fill, const Pic &pasted) {
  Pic want = start;
  for (const FillPlace &p : kFillPlaces) {
    const bool quarter = p.quarters == 1;
    const int w = (quarter ? FH : FW) * p.scale, h = (quarter ? FW : FH) * p.scale;
    const int x0 = quarter ? p.x + (FW - FH) / 2 : p.x, y0 = quarter ? p.y - (FW - FH) / 2 : p.y;
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++) {
        const size_t at = ((size_t)(y0 + j) * W + x0 + i) * 3;
        if (p.scale != 1) {
          memcpy(&want.rgb[at], &pasted.rgb[at], 3);
          continue;
        }
        int u = i, v = j;
        if (p.quarters == 1) u = j, v = FH - 1 - i;
        if (p.quarters == 2) u = FW - 1 - i, v = FH - 1 - j;
        memcpy(&want.rgb[at], &fill.rgb[((size_t)v * FW + u) * 3], 3);
      }
  }
  return want;
}

// Every pixel as the reference has it; the first few that are not named.
void ExpectSamePixels(const Pic &got, const Pic &want) {
  ASSERT_EQ(got.rgb.size(), want.rgb.size());
  int wrong = 0;
  for (size_t i = 0; i < want.rgb.size() / 3; i++)
    if (memcmp(&got.rgb[i * 3], &want.rgb[i * 3], 3) != 0 && wrong++ < 3)
      ADD_FAILURE() << "at " << i % W << "," << i / W;
  EXPECT_EQ(wrong, 0);
}

// The paste of fill.tga at the twice-sized place, at the qualities a new user has.
std::string PasteFillLine(const Case &r) {
  return "EDIT:PASTE SOURCE=FILE FILENAME=\"" + ui::JoinPath(r.dir, "fill.tga") +
         "\" LOCATE=" + std::to_string(kFillPlaces[1].x) + "," + std::to_string(kFillPlaces[1].y) +
         " SCALE=200,200 QUAL=2,2 MASK=NONE\r\n";
}

// Every type of object, a rotated group, joined compounds filled per contour
// and even-odd, clipped compounds (one inverted), a text's glyph outlines in
// the text's colours (a blank left out), and user layers (the first on top,
// a hidden one not drawn, a shadow behind all) are drawn where ImageMagick
// draws them, away from the outlines; in the same start a bitmap fill lands
// pixel for pixel where its frames place it, a twice-sized one as a paste of
// its file at that place and size.
TEST(ObjectsQueue, RenderObjectsDrawsEveryKindOfObjectAsImageMagickDoes) {
  Case r = Prepare("objects_render", {});
  ASSERT_FALSE(r.dir.empty());
  const std::vector<std::string> names = {"types", "group", "joined", "clipped", "text", "layers"};
  // Every scene made in one start of the host's shell, and drawn in one start of the program.
  const std::vector<Scene> scenes = MakeScenes(r, names);
  Pic fill;
  const std::string bitmapScene = BitmapFillScene(r, &fill);
  ASSERT_FALSE(bitmapScene.empty());
  std::vector<Step> runs;
  for (size_t i = 0; i < names.size(); i++) runs.push_back({RenderLine(scenes[i].file), names[i]});
  runs.push_back({RenderLine(bitmapScene), "bitmap"});
  // The twice-sized place's paste: LOCATE is its top-left from the top.
  runs.push_back({PasteFillLine(r), "pastedfill"});
  const std::vector<Pic> played = PlayEach(r, runs);
  {
    SCOPED_TRACE("bitmap fill");
    const Pic &got = played[played.size() - 2];
    ASSERT_EQ(kFillPlaces[1].scale, 2);
    const Pic want = BitmapFillReference(r.start, fill, played.back());
    ExpectSamePixels(got, want);
  }
  {
    // Interpolated, not repeated: somewhere a pixel is none of the fill's.
    const Pic &got = played[played.size() - 2];
    const FillPlace &p = kFillPlaces[1];
    int between = 0;
    for (int j = 0; j < FH * 2; j++)
      for (int i = 0; i < FW * 2; i++)
        between += memcmp(&got.rgb[((size_t)(p.y + j) * W + p.x + i) * 3],
                          &fill.rgb[((size_t)(j / 2) * FW + i / 2) * 3], 3) != 0;
    EXPECT_GT(between, FW * FH);
  }
  for (size_t i = 0; i < names.size(); i++) {
    SCOPED_TRACE(names[i]);
    const Scene &s = scenes[i];
    ASSERT_EQ(s.reference.rgb.size(), (size_t)W * H * 3);
    ASSERT_EQ(s.boundary.size(), (size_t)W * H);
    const Pic &got = played[i];
    int drawn = 0;
    std::string first;
    EXPECT_EQ(lassofiles::SceneMismatches(s, got, r.start, &drawn, &first), 0) << first;
    EXPECT_GT(drawn, 10000);
  }
}

// In draw mode APPLY:BITMAP fills the selected objects (colour-filled boxes)
// with a picture file, laid as the bitmap fills of an objects file are, and
// with 1TO1=YES sized to the picture; a line without its file stops the
// queue and says so.
TEST(ObjectsQueue, ApplyBitmapFillsTheSelectedObjectsWithThePicture) {
  Case r = Prepare("objects_applybitmap", {});
  ASSERT_FALSE(r.dir.empty());
  Pic fill;
  const std::string scene = BitmapFillScene(r, &fill, 1);
  ASSERT_FALSE(scene.empty());
  const std::vector<Pic> played = PlayEach(
      r, {{"FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + scene + "\"\r\nEDIT:SELECT-ALL\r\nAPPLY:BITMAP FILENAME=\"" +
               ui::JoinPath(r.dir, "fill.tga") + "\" MASK=NONE CALC=NORMAL 1TO1=NO\r\nEDIT:APPLY-FULL\r\n",
           "applied"},
          {PasteFillLine(r), "pastedfill"}});
  const Pic want = BitmapFillReference(r.start, fill, played[1]);
  ExpectSamePixels(played[0], want);

  // One to one: the twice-sized box takes the picture's size about its
  // centre and shows it pixel for pixel there; the others were that size.
  const Pic one = PlayEach(
      r, {{"FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + scene + "\"\r\nEDIT:SELECT-ALL\r\nAPPLY:BITMAP FILENAME=\"" +
               ui::JoinPath(r.dir, "fill.tga") + "\" MASK=NONE CALC=NORMAL 1TO1=YES\r\nEDIT:APPLY-FULL\r\n",
           "onetoone"}})[0];
  ASSERT_EQ(one.rgb.size(), r.start.rgb.size());
  const FillPlace &twice = kFillPlaces[1];
  // Inside its edge, which the box's outline covers only in part.
  auto fillAt = [&](int x0, int y0) {
    for (int j = 1; j < FH - 1; j++)
      if (memcmp(&one.rgb[((size_t)(y0 + j) * W + x0 + 1) * 3], &fill.rgb[((size_t)j * FW + 1) * 3],
                 (size_t)(FW - 2) * 3) != 0)
        return false;
    return true;
  };
  bool found = false;
  for (int dy = -1; dy <= 1 && !found; dy++)
    for (int dx = -1; dx <= 1 && !found; dx++) found = fillAt(twice.x + FW / 2 + dx, twice.y + FH / 2 + dy);
  EXPECT_TRUE(found) << "the picture one to one about the box's centre";
  // The box's old corners are the picture's own again.
  EXPECT_EQ(memcmp(&one.rgb[((size_t)(twice.y + 1) * W + twice.x + 1) * 3],
                   &r.start.rgb[((size_t)(twice.y + 1) * W + twice.x + 1) * 3], 3),
            0);

  WriteAll(ui::JoinPath(r.dir, "nofile.QUE"),
           "FILE:OPEN FILENAME=\"" + r.source + "\"\r\nFILE:DRAW\r\nAPPLY:BITMAP MASK=NONE\r\nFILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), "nofile.QUE", r.dir);
  ASSERT_TRUE(app);
  HWND box = ui::WaitDialog(app.pid, nullptr, 3 * ui::kWait);
  ASSERT_TRUE(box);
  const std::string text = ui::ReadMessageBox(box).text;
  EXPECT_NE(text.find("File Name Is Missing or Invalid"), std::string::npos) << text;
  app.Kill();
}

// Draw > Bitmap... with the boxes selected: "Bitmap Object Options" starts
// with no picture and None masking; the picture chosen through "Select Image
// File" by its bare name fills them, as APPLY:BITMAP does.
TEST(ObjectsMenus, BitmapOptionsChooseThePictureThatFillsTheSelection) {
  const std::string dir = program::FirstStartFolder("objects_bitmapdlg");
  ASSERT_FALSE(dir.empty());
  Case r{dir, ui::JoinPath(dir, "pic.tga"), "", {}};
  r.start = Picture(r.source);
  Pic fill;
  const std::string scene = BitmapFillScene(r, &fill, 1);
  ASSERT_FALSE(scene.empty());
  program::Running app = program::StartOnFile(dir, "pic.tga");
  ASSERT_TRUE(app.child);
  ASSERT_TRUE(
      program::PlayMacro(app, "FILE:DRAW\r\nFILE:MERGE-OBJS FILENAME=\"" + scene + "\"\r\nEDIT:SELECT-ALL\r\n"));
  HWND dlg = program::CommandOpensDialog(app, CMD_ApplyBitmapMenu, "Bitmap Object Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(GetDlgItem(dlg, IDC_BITMAP_NAME)), "(none)");
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_BITMAP_NONE), BST_CHECKED);
  ASSERT_TRUE(ui::PostCommand(dlg, IDC_BITMAP_CHOOSE));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(app.app.pid, "Select Image File", "fill.tga"));
  EXPECT_TRUE(
      ui::WaitUntil([&] { return ui::Text(GetDlgItem(dlg, IDC_BITMAP_NAME)).find("fill.tga") != std::string::npos; }));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(program::PlayMacro(app, "EDIT:APPLY-FULL\r\nFILE:SAVE-AS FILENAME=applied.tga\r\n"));
  const Pic got = libfiles::ParsePpmRgb(HostOutput("tgatoppm", ui::JoinPath(dir, "applied.tga")));
  program::ExitDiscarding(app);
  // The twice-sized box is the other test's: taken as it came.
  const Pic want = BitmapFillReference(r.start, fill, got);
  ExpectSamePixels(got, want);
}

// A bitmap fill whose picture moved: RENDER:OBJECTS finds it unasked when it
// moved with its objects file; elsewhere a [DIALOG] line has "Missing Bitmap"
// ask for it, a path that is not there is said so and asked again, and the
// path given fills the objects as the picture did at its old place; Ignore
// draws the rest and the queue goes on to save the picture; Cancel of the
// message gives up the picture alone.
TEST(ObjectsQueue, AMovedBitmapIsFoundBesideItsObjectsFileOrAskedFor) {
  Case r = Prepare("objects_movedbitmap", {});
  ASSERT_FALSE(r.dir.empty());
  Pic fill;
  const std::string scene = BitmapFillScene(r, &fill);
  ASSERT_FALSE(scene.empty());
  const std::string moved = ui::JoinPath(r.dir, "moved");
  ASSERT_TRUE(CreateDirectoryA(moved.c_str(), nullptr));
  const std::string picture = ui::JoinPath(moved, "fill.tga"), beside = ui::JoinPath(moved, "bitmap.zao");
  ASSERT_TRUE(MoveFileA(ui::JoinPath(r.dir, "fill.tga").c_str(), picture.c_str()));
  ASSERT_TRUE(CopyFileA(scene.c_str(), beside.c_str(), FALSE));
  // Renders sceneFile into the picture, answering what comes up, and reads what was saved.
  auto render = [&](const std::string &name, const std::string &sceneFile, const std::function<void(DWORD)> &answer) {
    const std::string out = ui::JoinPath(r.dir, name + ".tga");
    // What is asked shows only on a line that wants its dialogs.
    const std::string line = (answer ? "[DIALOG] " : "") + RenderLine(sceneFile);
    WriteAll(ui::JoinPath(r.dir, name + ".QUE"), "FILE:OPEN FILENAME=\"" + r.source + "\"\r\n" + line +
                                                     "FILE:SAVE-AS FILENAME=\"" + out + "\"\r\nFILE:EXIT\r\n");
    ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), name + ".QUE", r.dir);
    if (!app) return Pic();
    if (answer) answer(app.pid);
    if (!app.WaitExit(6 * ui::kWait)) {
      ADD_FAILURE() << name << ": the program did not end";
      app.Kill();
      return Pic();
    }
    return libfiles::ParsePpmRgb(HostOutput("tgatoppm", out));
  };
  auto missing = [](DWORD pid) {
    HWND dlg = ui::WaitDialog(pid, nullptr, 3 * ui::kWait);
    EXPECT_TRUE(dlg && ui::Text(dlg) == "Missing Bitmap") << (dlg ? ui::Text(dlg) : "no dialog");
    return dlg && ui::Text(dlg) == "Missing Bitmap" ? dlg : nullptr;
  };

  const Pic found = render("beside", beside, nullptr);
  // The twice-sized box is the paste's (another test's): taken as it came.
  ExpectSamePixels(found, BitmapFillReference(r.start, fill, found));

  const std::string nowhere = ui::JoinPath(r.dir, "nowhere\\fill.tga");
  const Pic asked = render("asked", scene, [&](DWORD pid) {
    HWND dlg = missing(pid);
    if (!dlg) return;
    EXPECT_NE(ui::Text(GetDlgItem(dlg, IDC_MISSING_PATH)).find("fill.tga"), std::string::npos);
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dlg, IDC_MISSING_OTHERS)));
    ASSERT_TRUE(ui::TypeInto(GetDlgItem(dlg, IDC_MISSING_PATH), nowhere));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(GetDlgItem(dlg, IDC_MISSING_OTHERS)); }));
    ASSERT_TRUE(ui::PressButton(dlg, IDOK));
    ASSERT_TRUE(ui::WaitGone(dlg));
    HWND box = ui::WaitDialog(pid, nullptr, 3 * ui::kWait);
    ASSERT_TRUE(box);
    const std::string text = ui::ReadMessageBox(box).text;
    EXPECT_NE(text.find("Unable to Open"), std::string::npos) << text;
    EXPECT_NE(text.find("nowhere"), std::string::npos) << text;
    ASSERT_TRUE(ui::PressButton(box, IDRETRY));
    ASSERT_TRUE(ui::WaitGone(box));
    dlg = missing(pid);
    if (!dlg) return;
    ASSERT_TRUE(ui::TypeInto(GetDlgItem(dlg, IDC_MISSING_PATH), picture));
    ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  });
  ASSERT_EQ(asked.rgb.size(), found.rgb.size());
  EXPECT_TRUE(asked.rgb == found.rgb) << "the picture given fills the objects as the one beside them";

  const Pic ignored = render("ignored", scene, [&](DWORD pid) {
    if (HWND dlg = missing(pid)) {
      EXPECT_TRUE(ui::PressButton(dlg, IDC_MISSING_IGNORE));
    }
  });
  EXPECT_EQ(ignored.rgb.size(), r.start.rgb.size()) << "the queue went on and saved the picture";

  const Pic givenUp = render("givenup", scene, [&](DWORD pid) {
    HWND dlg = missing(pid);
    if (!dlg) return;
    ASSERT_TRUE(ui::TypeInto(GetDlgItem(dlg, IDC_MISSING_PATH), nowhere));
    ASSERT_TRUE(ui::PressButton(dlg, IDOK));
    ASSERT_TRUE(ui::WaitGone(dlg));
    HWND box = ui::WaitDialog(pid, nullptr, 3 * ui::kWait);
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::PressButton(box, IDCANCEL));
  });
  EXPECT_TRUE(givenUp.rgb == ignored.rgb) << "giving up draws what Ignore draws";
}

// A bitmap fill whose picture is nowhere, in a queue played without dialogs:
// nothing asks, the boxes are drawn in their own colour (black, the fill's
// first stop) as a plain fill of that colour draws them, the queue saves the
// picture and ends, and its log names the picture missing.
TEST(ObjectsQueue, AMissingBitmapFillIsDrawnSolidWithoutAsking) {
  Case r = Prepare("objects_missingbitmap", {});
  ASSERT_FALSE(r.dir.empty());
  Pic fill;
  const std::string solid = BitmapFillScene(r, &fill, 1);
  ASSERT_FALSE(solid.empty());
  ASSERT_TRUE(MoveFileA(solid.c_str(), ui::JoinPath(r.dir, "solid.zao").c_str()));
  const std::string scene = BitmapFillScene(r, &fill);
  ASSERT_FALSE(scene.empty());
  const std::string picture = ui::JoinPath(r.dir, "fill.tga");
  ASSERT_TRUE(DeleteFileA(picture.c_str()));
  const std::string out = ui::JoinPath(r.dir, "missing.tga"), log = ui::JoinPath(r.dir, "missing.log");
  WriteAll(ui::JoinPath(r.dir, "missing.QUE"), "[LOG] FILENAME=\"" + log + "\"\r\nFILE:OPEN FILENAME=\"" + r.source +
                                                   "\"\r\n" + RenderLine(scene) + "FILE:SAVE-AS FILENAME=\"" + out +
                                                   "\"\r\nFILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), "missing.QUE", r.dir);
  ASSERT_TRUE(app);
  // Ends by itself, or fails at the first thing it asks.
  HWND asked = nullptr;
  ui::WaitUntil([&] { return !app.Running() || (asked = ui::FindDialog(app.pid)) != nullptr; }, 6 * ui::kWait);
  if (asked) {
    ADD_FAILURE() << "the queue asked: " << ui::Text(asked);
    app.Kill();
    return;
  }
  ASSERT_TRUE(app.WaitExit(0)) << "the queue did not end";
  const Pic got = libfiles::ParsePpmRgb(HostOutput("tgatoppm", out));
  const Pic want = PlayEach(r, {{RenderLine(ui::JoinPath(r.dir, "solid.zao")), "solid"}})[0];
  ASSERT_EQ(want.rgb.size(), r.start.rgb.size());
  ExpectSamePixels(got, want);
  // Inside the one-to-one box, every pixel is the fill's colour.
  const FillPlace &p = kFillPlaces[0];
  for (int y = p.y + 2; y < p.y + FH - 2; y++)
    for (int x = p.x + 2; x < p.x + FW - 2; x++)
      ASSERT_EQ(std::string(&got.rgb[((size_t)y * W + x) * 3], 3), std::string(3, '\0')) << x << "," << y;
  const std::string said = ReadAll(log);
  EXPECT_NE(said.find("Unable to Open '" + picture + "' Missing Bitmap"), std::string::npos) << said;
}

// The render is one step: undone, the picture is its own bytes again.
TEST(ObjectsQueue, UndoAfterRenderObjectsGivesThePictureBack) {
  Case r = Prepare("objects_undo", {});
  ASSERT_FALSE(r.dir.empty());
  const Scene s = MakeScenes(r, {"types"})[0];
  ASSERT_FALSE(s.file.empty());
  const Pic got = PlayEach(r, {{RenderLine(s.file) + "EDIT:UNDO\r\n", "undone"}})[0];
  ASSERT_EQ(got.rgb.size(), r.start.rgb.size());
  EXPECT_TRUE(got.rgb == r.start.rgb);
}

}  // namespace
