// Pastes at other sizes and angles, and Image > Resize/Rotate, as a queue
// drives them in the real program: a Targa picture made here, pasted or
// resized and turned, saved, read back by netpbm and compared with
// references worked out top-down from the picture in plain code.
#include "core/settings/settings.h"
#include "paint/paint.h"
#include "paint/paste/quad.h"
#include "paint/paste/size.h"
#include "paint/rowkernels.h"
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spillfolder.h"
#include "tests/support/spins.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using libfiles::HostOutput;
using libfiles::WriteAll;
using Pic = libfiles::Rgb;

const int W = 61, H = 47;

// Every row and column differs; smooth pictures change slowly enough for an
// interpolation to follow them closely.
Pic Picture(bool smooth) {
  if (!smooth) return libfiles::PatternRgb(W, H, 0);
  Pic p;
  p.w = W, p.h = H;
  p.rgb.resize((size_t)W * H * 3);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      char *px = &p.rgb[((size_t)y * W + x) * 3];
      px[0] = (char)(128 + 90 * std::sin(x * 0.21) * std::cos(y * 0.17));
      px[1] = (char)(60 + 2 * x + y);
      px[2] = (char)(128 + 100 * std::cos(x * 0.13 + y * 0.11));
    }
  return p;
}

void WriteTga(const std::string &path, const Pic &p) { WriteAll(path, libfiles::RgbTarga(p)); }

struct Case {
  std::string dir;
  Pic start;
};

Case Prepare(const std::string &name, bool smooth = false) {
  Case r;
  r.dir = ui::MakeZadiriFolder(name);
  r.start = Picture(smooth);
  if (!r.dir.empty()) WriteTga(ui::JoinPath(r.dir, "pic.tga"), r.start);
  return r;
}

// Plays name.QUE: the picture (or `open`) opened, the lines, exit; true when the
// program ended by itself. With box, the first message box that comes up
// is read into it and answered, and the program (whose queue stops there)
// is ended.
bool Play(const Case &r, const std::string &name, const std::string &lines, std::string *box = nullptr,
          const std::string &open = "pic.tga") {
  WriteAll(ui::JoinPath(r.dir, name + ".QUE"), "FILE:OPEN FILENAME=" + open + "\r\n" + lines + "FILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), name + ".QUE", r.dir);
  if (!app) return false;
  if (box) {
    HWND dlg = ui::WaitDialog(app.pid, nullptr, 3 * ui::kWait);
    if (dlg) *box = ui::ReadMessageBox(dlg).text, ui::PressButton(dlg, IDOK);
    app.Kill();
    return dlg != nullptr;
  }
  if (!app.WaitExit(6 * ui::kWait)) {
    app.Kill();
    return false;
  }
  return true;
}

Pic Read(const Case &r, const std::string &name) {
  return libfiles::ParsePpmRgb(HostOutput("tgatoppm", ui::JoinPath(r.dir, name)));
}

// A picture of w x h whose pixel (x, y) is f(x, y, channel).
Pic Made(int w, int h, const std::function<int(int, int, int)> &f) {
  Pic p;
  p.w = w, p.h = h;
  p.rgb.resize((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int b = 0; b < 3; b++) p.rgb[((size_t)y * w + x) * 3 + b] = (char)f(x, y, b);
  return p;
}

// Differences above `tolerance`, the first few named by x, y from the top.
void ExpectNear(const Pic &got, const Pic &want, int tolerance = 0) {
  ASSERT_EQ(got.w, want.w);
  ASSERT_EQ(got.h, want.h);
  int wrong = 0;
  for (int y = 0; y < want.h; y++)
    for (int x = 0; x < want.w; x++)
      for (int b = 0; b < 3; b++)
        if (std::abs(got.at(x, y, b) - want.at(x, y, b)) > tolerance) {
          if (wrong++ < 4)
            ADD_FAILURE() << "at " << x << "," << y << " channel " << b << ": " << got.at(x, y, b) << " not "
                          << want.at(x, y, b);
          b = 3;
        }
  EXPECT_EQ(wrong, 0);
}

// The picture turned clockwise by quarter turns.
Pic Turned(const Pic &s, int quarters) {
  const bool swap = quarters % 2 == 1;
  return Made(swap ? s.h : s.w, swap ? s.w : s.h, [&](int x, int y, int b) {
    if (quarters == 1) return s.at(y, s.h - 1 - x, b);
    if (quarters == 2) return s.at(s.w - 1 - x, s.h - 1 - y, b);
    if (quarters == 3) return s.at(s.w - 1 - y, x, b);
    return s.at(x, y, b);
  });
}

// `top` laid over `under` at (left, down), clipped.
Pic Over(const Pic &under, const Pic &top, int left, int down) {
  return Made(under.w, under.h, [&](int x, int y, int b) {
    const int tx = x - left, ty = y - down;
    return tx >= 0 && ty >= 0 && tx < top.w && ty < top.h ? top.at(tx, ty, b) : under.at(x, y, b);
  });
}

// The source pixel under each target centre: a nearest scaling to w x h.
Pic Sampled(const Pic &s, int w, int h) {
  return Made(w, h,
              [&](int x, int y, int b) { return s.at((2 * x + 1) * s.w / (2 * w), (2 * y + 1) * s.h / (2 * h), b); });
}

// Pastes of the copied picture over itself: enlarged, reduced, turned by
// right angles (nearest and bilinear, both exact there) and mirrored while
// turned; each undone before the next.
TEST(PasteScaled, SizesAnglesAndMirrorsLandExactly) {
  Case r = Prepare("paste_scaled");
  ASSERT_FALSE(r.dir.empty());
  struct Shot {
    const char *line;
    Pic want;
  };
  const Pic &s = r.start;
  const Shot shots[] = {
      {"LOCATE=0,0 SCALE=200,200 ANGLE=0 QUAL=1,1", Sampled(s, 2 * W, 2 * H)},
      {"LOCATE=4,3 SCALE=50,50 ANGLE=0 QUAL=1,1", Over(s, Sampled(s, 31, 24), 4, 3)},
      {"LOCATE=7,2 SCALE=300,70 ANGLE=0 QUAL=1,1", Over(s, Sampled(s, 183, 33), 7, 2)},
      {"LOCATE=5,2 SCALE=100,100 ANGLE=900 QUAL=1,1", Over(s, Turned(s, 1), 5, 2)},
      {"LOCATE=-3,1 SCALE=100,100 ANGLE=-900 QUAL=2,2", Over(s, Turned(s, 3), -3, 1)},
      {"LOCATE=2,9 SCALE=100,100 ANGLE=1800 QUAL=2,3", Over(s, Turned(s, 2), 2, 9)},
      // Mirrored and turned half round: the picture upside down.
      {"LOCATE=6,4 SCALE=-100,100 ANGLE=1800 QUAL=2,2",
       Over(s, Made(W, H, [&](int x, int y, int b) { return s.at(x, H - 1 - y, b); }), 6, 4)},
  };
  std::string lines = "EDIT:COPY\r\n";
  for (size_t i = 0; i < std::size(shots); i++)
    lines += std::string("EDIT:PASTE ") + shots[i].line + "\r\nFILE:SAVE-AS FILENAME=p" + std::to_string(i) +
             ".tga\r\nEDIT:UNDO\r\n";
  ASSERT_TRUE(Play(r, "paste", lines));
  for (size_t i = 0; i < std::size(shots); i++) {
    SCOPED_TRACE(shots[i].line);
    Pic want = shots[i].want;
    if (want.w != W || want.h != H) want = Over(s, want, 0, 0);
    ExpectNear(Read(r, "p" + std::to_string(i) + ".tga"), want);
  }
}

// Scaled and turned pastes of a source read at any row (the clipboard, a
// file) run in bands over the processors, each from its own place in the
// source, and turned ones in strips or in one piece: every band count and
// both strip settings write the bytes of one thread in one piece.
TEST(PasteScaled, BandsAndStripsWriteTheBytesOfOneThread) {
  Case r;
  r.dir = ui::MakeZadiriFolder("paste_bands");
  ASSERT_FALSE(r.dir.empty());
  WriteTga(ui::JoinPath(r.dir, "pic.tga"), libfiles::PatternRgb(83, 157, 5));
  const char *const lines[] = {
      "LOCATE=0,0 SCALE=250,170 QUAL=2,2",
      "LOCATE=3,5 SCALE=60,45 QUAL=3,3",
      "LOCATE=-4,-6 SCALE=130,210 QUAL=3,3",
      "LOCATE=4,2 SCALE=100,-180 QUAL=2,2",
      "LOCATE=9,-3 SCALE=-70,140 QUAL=1,1",
      "LOCATE=1,1 SCALE=120,90 ANGLE=300 SKEW=150 QUAL=2,3",
      "LOCATE=-9,4 SCALE=150,150 ANGLE=-450 QUAL=3,3",
      // Quarter and half turns, partly outside: one to one (whose bands
      // and strips read only the columns they take), mirrored, scaled.
      "LOCATE=-5,3 ANGLE=900 QUAL=1,1",
      "LOCATE=2,-9 SCALE=-100,100 ANGLE=2700 QUAL=2,2",
      "LOCATE=7,4 SCALE=130,70 ANGLE=900 QUAL=2,2",
      "LOCATE=1,-4 SCALE=100,-100 ANGLE=1800 QUAL=1,1",
      // From a file (the source a queue line keeps from here on).
      "SOURCE=FILE FILENAME=pic.tga LOCATE=2,-7 SCALE=90,160 ANGLE=200 QUAL=2,2",
      "SOURCE=FILE FILENAME=pic.tga LOCATE=-3,2 ANGLE=-900 QUAL=2,2",
  };
  std::string queue = "EDIT:COPY\r\n";
  for (size_t i = 0; i < std::size(lines); i++)
    queue += std::string("EDIT:PASTE ") + lines[i] + "\r\nFILE:SAVE-AS FILENAME=p" + std::to_string(i) +
             ".tga\r\nEDIT:UNDO\r\n";
  // The first run writes the settings file a new user has.
  ASSERT_TRUE(Play(r, "first", ""));
  struct Setup {
    const char *processors, *strips;
  };
  const Setup setups[] = {{"1", "1"}, {"2", "1"}, {"3", "1"}, {"5", "1"}, {"8", "1"}, {"1", "0"}, {"8", "0"}};
  std::vector<std::string> reference;
  for (const Setup &setup : setups) {
    SCOPED_TRACE(std::string("processors ") + setup.processors + ", strips " + setup.strips);
    ASSERT_TRUE(program::SetIniValue(r.dir, "ProcessorsInSystem", setup.processors));
    ASSERT_TRUE(program::SetIniValue(r.dir, "RotateInStrips", setup.strips));
    ASSERT_TRUE(Play(r, "paste", queue));
    for (size_t i = 0; i < std::size(lines); i++) {
      SCOPED_TRACE(lines[i]);
      const std::string bytes = HostOutput("tgatoppm", ui::JoinPath(r.dir, "p" + std::to_string(i) + ".tga"));
      ASSERT_GT(bytes.size(), 100u);
      if (reference.size() <= i)
        reference.push_back(bytes);
      else
        EXPECT_TRUE(bytes == reference[i]);
    }
  }
}

// What ImageMagick makes of the picture file `from` of the case's folder
// with args, top row first (empty when it could not be had).
Pic Magick(const Case &r, const std::string &from, const std::string &args, const std::string &name) {
  const std::string out = ui::JoinPath(r.dir, name + ".ppm");
  if (!hostcmd::Run("convert '" + hostcmd::HostPath(ui::JoinPath(r.dir, from)) + "' " + args + " ppm:-", out))
    return {};
  return libfiles::ParsePpmRgb(libfiles::ReadAll(out));
}

// got's top-left w x h against want's: the largest difference more than
// `edge` pixels inside the edges, and the PSNR over all of it.
struct Agreement {
  int inside = 0;
  double psnr = 0;
};
Agreement Compare(const Pic &got, const Pic &want, int w, int h, int edge) {
  Agreement a;
  double squares = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int b = 0; b < 3; b++) {
        const int d = std::abs(got.at(x, y, b) - want.at(x, y, b));
        squares += (double)d * d;
        if (x >= edge && y >= edge && x < w - edge && y < h - edge) a.inside = std::max(a.inside, d);
      }
  const double mse = squares / (3.0 * w * h);
  a.psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
  return a;
}

// Interpolated pastes of a smooth picture over itself beside ImageMagick on
// the same picture: whole-factor reductions are -scale's box means exactly,
// others close to -resize. Enlargements follow -filter Triangle (linear)
// and -filter Catrom (cubic at the default sharpness) -resize closely but
// not to a level: the engine lays target pixel t at source pixel t / scale,
// ImageMagick its centre at the source's, a shift of (1 - 1 / scale) / 2
// of a pixel.
TEST(PasteScaled, InterpolationsFollowImageMagick) {
  Case r;
  r.dir = ui::MakeZadiriFolder("paste_magick");
  ASSERT_FALSE(r.dir.empty());
  const int w = 64, h = 48;
  const Pic smooth = Made(w, h, [](int x, int y, int b) {
    return b == 0   ? (int)(128 + 90 * std::sin(x * 0.21) * std::cos(y * 0.17))
           : b == 1 ? 60 + 2 * x + y
                    : (int)(128 + 100 * std::cos(x * 0.13 + y * 0.11));
  });
  WriteTga(ui::JoinPath(r.dir, "pic.tga"), smooth);
  // ImageMagick reads the picture from a PPM file: it reads Targa files
  // starting at the bottom upside down.
  WriteAll(ui::JoinPath(r.dir, "pic.ppm"),
           "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + smooth.rgb);
  struct Shot {
    const char *line, *magick;
    int edge, inside;
    double psnr;
  };
  const Shot shots[] = {
      {"SCALE=200,200 QUAL=2,2", "-filter Triangle -resize 200%", 2, 12, 35},
      {"SCALE=300,250 QUAL=2,2", "-filter Triangle -resize 300%x250%", 3, 12, 35},
      {"SCALE=250,250 QUAL=3,3", "-filter Catrom -resize 250%", 3, 12, 35},
      {"SCALE=50,50 QUAL=2,2", "-scale 50%", 0, 0, 99},
      {"SCALE=25,25 QUAL=3,3", "-scale 25%", 0, 0, 99},
      {"SCALE=40,70 QUAL=2,2", "-filter Triangle -resize 40%x70%", 1, 8, 36},
  };
  std::string lines = "EDIT:COPY\r\n";
  for (size_t i = 0; i < std::size(shots); i++)
    lines += std::string("EDIT:PASTE LOCATE=0,0 ") + shots[i].line + "\r\nFILE:SAVE-AS FILENAME=m" + std::to_string(i) +
             ".tga\r\nEDIT:UNDO\r\n";
  ASSERT_TRUE(Play(r, "magick", lines));
  for (size_t i = 0; i < std::size(shots); i++) {
    const Shot &s = shots[i];
    SCOPED_TRACE(std::string(s.line) + " against " + s.magick);
    const Pic want = Magick(r, "pic.ppm", s.magick, "want" + std::to_string(i));
    ASSERT_GT(want.w, 0);
    const Pic got = Read(r, "m" + std::to_string(i) + ".tga");
    ASSERT_EQ(got.w, w);
    const Agreement a = Compare(got, want, std::min(w, want.w), std::min(h, want.h), s.edge);
    EXPECT_LE(a.inside, s.inside);
    EXPECT_GE(a.psnr, s.psnr);
  }
}

// The picture written for both sides: a Targa file for the program, a PPM
// file (top row first) for ImageMagick, which reads Targa files starting at
// the bottom upside down.
void WriteBoth(const Case &r, const Pic &p, const std::string &name) {
  WriteAll(ui::JoinPath(r.dir, name + ".ppm"),
           "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n" + p.rgb);
  WriteTga(ui::JoinPath(r.dir, name + ".tga"), p);
}

// A smooth picture of w x h (slow enough for an interpolation to follow it
// closely), written for both sides.
Pic SmoothPpm(const Case &r, int w, int h, const std::string &name) {
  const Pic p = Made(w, h, [](int x, int y, int b) {
    return b == 0   ? (int)(128 + 90 * std::sin(x * 0.21) * std::cos(y * 0.17))
           : b == 1 ? 60 + 2 * x + y
                    : (int)(128 + 100 * std::cos(x * 0.13 + y * 0.11));
  });
  WriteBoth(r, p, name);
  return p;
}

// A plain canvas of w x h in colour c, as a Targa file of the case's folder.
void WriteCanvas(const Case &r, const std::string &name, int w, int h, const int c[3]) {
  WriteTga(ui::JoinPath(r.dir, name), Made(w, h, [&](int, int, int b) { return c[b]; }));
}

// A turned and skewed bilinear paste beside ImageMagick's affine distortion
// of the same picture with bilinear interpolation, both over a canvas of a
// colour the picture never has. The corners are placed here as the paste
// places them: the sides leaned by the skew (a row moves right by its depth
// below the centre times the skew's tangent), the whole turned clockwise on
// the screen about its centre, each corner rounded, the box's top-left at
// LOCATE=. The target pixel whose centre lies at source position (u, v)
// (pixel centres at whole numbers, the top row 0) takes the bilinear colour
// there; ImageMagick's pixel centres lie at halves, so its control points
// are the corners plus a half. Inside the picture every pixel is close (no
// holes), the canvas shows untouched a pixel beyond the edges, and between
// them the edge fades into it as ImageMagick's transparent surround does.
TEST(PasteScaled, TurnedAndSkewedFollowsAnAffineDistortion) {
  Case r;
  r.dir = ui::MakeZadiriFolder("paste_affine");
  ASSERT_FALSE(r.dir.empty());
  const int sw = 61, sh = 47, cw = 131, ch = 117, left = 21, top = 17;
  const int canvas[3] = {255, 0, 255};
  SmoothPpm(r, sw, sh, "src");
  WriteCanvas(r, "canvas.tga", cw, ch, canvas);
  ASSERT_TRUE(Play(r, "affine",
                   "EDIT:PASTE SOURCE=FILE FILENAME=src.tga LOCATE=21,17 SCALE=100,100 ANGLE=300 SKEW=150 QUAL=2,2\r\n"
                   "FILE:SAVE-AS FILENAME=a.tga\r\n",
                   nullptr, "canvas.tga"));
  const double pi = 3.14159265358979323846, lean = std::tan(150 * pi / 1800), t = 300 * pi / 1800;
  const double cx = (sw - 1) / 2.0, cy = (sh - 1) / 2.0;
  const double px[4] = {-cy * lean, cy * lean, sw - 1 + cy * lean, sw - 1 - cy * lean};
  const double py[4] = {0, sh - 1.0, sh - 1.0, 0};
  double qx[4], qy[4];
  for (int i = 0; i < 4; i++) {
    const double dx = px[i] - cx, dy = py[i] - cy;
    qx[i] = std::round(dx * std::cos(t) - dy * std::sin(t) + cx);
    qy[i] = std::round(dy * std::cos(t) + dx * std::sin(t) + cy);
  }
  const double mx = *std::min_element(qx, qx + 4), my = *std::min_element(qy, qy + 4);
  for (int i = 0; i < 4; i++) qx[i] += left - mx, qy[i] += top - my;
  // Clockwise: the top-left corner moved right of the bottom-left one and
  // above the top-right one's height less.
  ASSERT_GT(qx[0], qx[1]);
  ASSERT_LT(qy[0], qy[3]);
  // The paste scales the picture to the corners' size first (here within a
  // pixel of its own), laying scaled pixel k on source k x source / scaled.
  const double tw = std::round(std::hypot(qx[3] - qx[0], qy[3] - qy[0])) + 1;
  const double th = std::floor(std::fabs((qx[3] - qx[0]) * (qy[1] - qy[0]) - (qy[3] - qy[0]) * (qx[1] - qx[0])) /
                                   std::hypot(qx[3] - qx[0], qy[3] - qy[0]) +
                               1.5);
  const double su = (tw - 1) * sw / tw, sv = (th - 1) * sh / th;
  auto point = [](double a, double b, double c, double d) {
    char s[96];
    snprintf(s, sizeof s, "%.4f,%.4f %.4f,%.4f ", a + 0.5, b + 0.5, c + 0.5, d + 0.5);
    return std::string(s);
  };
  const std::string args =
      "-alpha set -virtual-pixel transparent -filter point -interpolate bilinear -define "
      "distort:viewport=" +
      std::to_string(cw) + "x" + std::to_string(ch) + "+0+0 -distort Affine '" + point(0, 0, qx[0], qy[0]) +
      point(su, 0, qx[3], qy[3]) + point(0, sv, qx[1], qy[1]) + "' -background 'rgb(255,0,255)' -flatten";
  const Pic want = Magick(r, "src.ppm", args, "want");
  ASSERT_EQ(want.w, cw);
  ASSERT_EQ(want.h, ch);
  const Pic got = Read(r, "a.tga");
  ASSERT_EQ(got.w, cw);
  ASSERT_EQ(got.h, ch);
  // Each target pixel's source position, by the inverse of the corners' map.
  const double ax = (qx[3] - qx[0]) / su, ay = (qy[3] - qy[0]) / su, bx = (qx[1] - qx[0]) / sv,
               by = (qy[1] - qy[0]) / sv, det = ax * by - ay * bx;
  int inside = 0, beyond = 0, fading = 0, holes = 0;
  for (int y = 0; y < ch; y++)
    for (int x = 0; x < cw; x++) {
      const double dx = x - qx[0], dy = y - qy[0];
      const double u = (dx * by - dy * bx) / det, v = (dy * ax - dx * ay) / det;
      const double out = std::max(std::max(-u, u - (sw - 1)), std::max(-v, v - (sh - 1)));
      bool canvasColour = true;
      for (int b = 0; b < 3; b++) canvasColour = canvasColour && got.at(x, y, b) == canvas[b];
      if (out <= -1.5) {
        for (int b = 0; b < 3; b++) inside = std::max(inside, std::abs(got.at(x, y, b) - want.at(x, y, b)));
        holes += canvasColour;
      } else if (out >= 1.5) {
        beyond += !canvasColour;
      } else if (out > 0.2 && out < 0.8) {
        fading += !canvasColour;
      }
    }
  // Inside, both interpolate the same positions: the engine's 256ths of a
  // pixel on a picture changing at most 20 levels a pixel, and its
  // rounding, keep it within 2.
  EXPECT_EQ(holes, 0);
  EXPECT_LE(inside, 2);
  EXPECT_EQ(beyond, 0) << "pixels beyond the faded edge changed";
  EXPECT_GT(fading, 0) << "the edge does not fade";
  const Agreement a = Compare(got, want, cw, ch, 0);
  // Over all of it, the fading edge included (laid on in whole levels).
  EXPECT_GE(a.psnr, 45);
  std::printf("affine paste: inside %d, PSNR %.1f\n", inside, a.psnr);
}

// Cubic enlargements at both sharpness settings beside ImageMagick's
// cubics of the same parameter (Catmull-Rom for 50, c = 0.75 for 75), each
// set as the settings file the program wrote holds it. At three times the
// size the engine lays target pixel t on source t / 3 and ImageMagick its
// pixel t + 1 there ((t + 1.5) / 3 - 0.5): shifted so, away from the edges
// they differ by the rounding of the engine's weights (256ths, four a pass,
// two passes of whole levels: 3 at most on steps of 130), and the other
// setting's cubic lies further off than twice that.
TEST(PasteScaled, CubicSharpnessFollowsImageMagicksCubicOfTheSameParameter) {
  Case r;
  r.dir = ui::MakeZadiriFolder("paste_cubic");
  ASSERT_FALSE(r.dir.empty());
  const int w = 41, h = 33, k = 3, cw = w * k, ch = h * k;
  const int canvas[3] = {0, 0, 0};
  // Steps of a hundred levels and more, where the sharpness shows, kept in
  // the middle of the range: overshoots are never cut at 0 or 255, where
  // the two would cut them between passes in another order.
  WriteBoth(r,
            Made(w, h,
                 [](int x, int y, int b) {
                   return b == 0 ? 70 + (x * 11 + y * 5) % 110 : b == 1 ? 60 + 3 * y : 60 + (7 * x + 3 * y) % 130;
                 }),
            "src");
  WriteCanvas(r, "canvas.tga", cw, ch, canvas);
  ASSERT_TRUE(Play(r, "first", "", nullptr, "canvas.tga"));
  const char *const magick[2] = {"-filter Catrom -resize 300%",
                                 "-filter Cubic -define filter:b=0 -define filter:c=0.75 -resize 300%"};
  const Pic want[2] = {Magick(r, "src.ppm", magick[0], "catrom"), Magick(r, "src.ppm", magick[1], "keys")};
  ASSERT_EQ(want[0].w, cw);
  ASSERT_EQ(want[1].w, cw);
  // The largest difference of got against want shifted by a pixel, more
  // than two source pixels from the edges.
  auto apart = [&](const Pic &got, const Pic &ref) {
    int most = 0;
    for (int y = 2 * k; y < ch - 2 * k; y++)
      for (int x = 2 * k; x < cw - 2 * k; x++)
        for (int b = 0; b < 3; b++) most = std::max(most, std::abs(got.at(x, y, b) - ref.at(x + 1, y + 1, b)));
    return most;
  };
  const char *const factors[2] = {"50", "75"};
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(std::string("VizadEvadFactor ") + factors[i] + " against " + magick[i]);
    ASSERT_TRUE(program::SetIniValue(r.dir, "VizadEvadFactor", factors[i]));
    ASSERT_TRUE(Play(r, "cubic",
                     "EDIT:PASTE SOURCE=FILE FILENAME=src.tga LOCATE=0,0 SCALE=300,300 QUAL=3,3\r\n"
                     "FILE:SAVE-AS FILENAME=c.tga\r\n",
                     nullptr, "canvas.tga"));
    const Pic got = Read(r, "c.tga");
    ASSERT_EQ(got.w, cw);
    const int own = apart(got, want[i]), other = apart(got, want[1 - i]);
    std::printf("factor %s: own cubic %d, other %d\n", factors[i], own, other);
    EXPECT_LE(own, 3);
    EXPECT_GT(other, 6);
  }
}

// A bitmap object's picture rendered from a Targa file in this process,
// laid over the canvas by its alpha, is what a queue's paste of that file
// lays there at the same corners (the placement the paste makes of LOCATE=,
// SCALE=, ANGLE= and SKEW=) and the objects' qualities: scaled, turned,
// turned and skewed, mirrored. A clip of part of the canvas renders that
// part alone.
TEST(PasteScaled, ABitmapObjectRendersWhatAPasteOfItsFileLays) {
  Case r;
  r.dir = ui::MakeZadiriFolder("paste_bitmapobject");
  ASSERT_FALSE(r.dir.empty());
  const int sw = 43, sh = 29, cw = 97, ch = 83;
  const int canvas[3] = {255, 0, 255};
  SmoothPpm(r, sw, sh, "src");
  WriteCanvas(r, "canvas.tga", cw, ch, canvas);
  struct Shot {
    int x, y;
    double scaleX, scaleY;
    int angle, skew;
  };
  const Shot shots[] = {{7, 5, 170, 130, 0, 0},
                        {9, 4, 100, 100, 900, 0},
                        {12, 6, 120, 90, 300, 150},
                        {3, 8, 150, 150, -450, 0},
                        {20, 11, -100, 100, 0, 0}};
  std::string lines;
  for (size_t i = 0; i < std::size(shots); i++) {
    const Shot &s = shots[i];
    char line[200];
    snprintf(line, sizeof line,
             "EDIT:PASTE SOURCE=FILE FILENAME=src.tga LOCATE=%d,%d SCALE=%.0f,%.0f ANGLE=%d SKEW=%d QUAL=2,2\r\n", s.x,
             s.y, s.scaleX, s.scaleY, s.angle, s.skew);
    lines += std::string(line) + "FILE:SAVE-AS FILENAME=b" + std::to_string(i) + ".tga\r\nEDIT:UNDO\r\n";
  }
  ASSERT_TRUE(Play(r, "pastes", lines, nullptr, "canvas.tga"));

  spillfolder::SavedSettings saved;
  saved.Save();
  const std::string spill = ui::JoinPath(r.dir, "spill");
  ASSERT_EQ(spillfolder::OpenSpillFolder(spill, 65536, 65536 * 256, spillfolder::kAll), 0);
  SetVIMemoryBudget((int64_t)256 * 65536 + VIM_HEADER);
  const int32_t scaleMethod = g_ObjectBitmapScaleMethod, rotateMethod = g_ObjectBitmapRotateMethod;
  g_ObjectBitmapScaleMethod = g_ObjectBitmapRotateMethod = 2;
  const std::string file = ui::JoinPath(r.dir, "src.tga");
  for (size_t i = 0; i < std::size(shots); i++) {
    const Shot &s = shots[i];
    SCOPED_TRACE("shot " + std::to_string(i));
    int32_t size[2];
    const double scales[2] = {s.scaleX, s.scaleY};
    const int32_t sources[2] = {sw, sh};
    PastePercentToSize(size, scales, sources, 3);
    BitmapObjectFrame f{};
    f.angle = s.angle, f.skew = s.skew, f.masking = BITMAPMASK_NONE;
    PasteCorners(size[0], size[1], s.angle, s.skew, s.x, s.y, f.corners);
    if (s.scaleX < 0) std::swap(f.corners[0], f.corners[3]), std::swap(f.corners[1], f.corners[2]);
    const QuadBox whole{0, 0, cw - 1, ch - 1};
    std::vector<uint8_t> out((size_t)cw * ch * 4, 0xEE);
    ASSERT_EQ(RenderBitmapObject(nullptr, file.c_str(), &f, whole, out.data(), (size_t)cw * 4, -1, 0), 0);
    const Pic got = Read(r, "b" + std::to_string(i) + ".tga");
    ASSERT_EQ(got.w, cw);
    ASSERT_EQ(got.h, ch);
    int opaque = 0, wrong = 0;
    for (int y = 0; y < ch; y++)
      for (int x = 0; x < cw; x++) {
        const uint8_t *px = &out[((size_t)y * cw + x) * 4];
        const int a = px[3];
        opaque += a == 255;
        for (int b = 0; b < 3; b++) {
          const int c = px[2 - b], want = (c * a + canvas[b] * (255 - a) + 127) / 255;
          // Opaque and clear pixels exactly; a fading edge's within the
          // rounding of two ways of laying it on.
          if (std::abs(got.at(x, y, b) - want) > (a == 0 || a == 255 ? 0 : 2) && wrong++ < 4)
            ADD_FAILURE() << "at " << x << "," << y << " channel " << b << " alpha " << a << ": pasted "
                          << got.at(x, y, b) << ", rendered " << want;
        }
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(opaque, sw * sh / 2);
    // Part of the canvas: the same pixels, written within the clip alone.
    const QuadBox part{11, 9, 60, 47};
    const int pw = part.right - part.left + 1, ph = part.bottom - part.top + 1;
    std::vector<uint8_t> clipped((size_t)pw * ph * 4);
    ASSERT_EQ(RenderBitmapObject(nullptr, file.c_str(), &f, part, clipped.data(), (size_t)pw * 4, -1, 0), 0);
    for (int y = 0; y < ph; y++)
      EXPECT_EQ(
          memcmp(&clipped[(size_t)y * pw * 4], &out[((size_t)(y + part.top) * cw + part.left) * 4], (size_t)pw * 4), 0)
          << "clip row " << y;
  }
  g_ObjectBitmapScaleMethod = scaleMethod, g_ObjectBitmapRotateMethod = rotateMethod;
  FreeBitmapTable();
  spillfolder::CloseSpillFiles();
  saved.Restore();
}

// Keys' cubic of parameter -0.75 at source position (sx, sy), the picture's
// edges repeated.
double CubicAt(const Pic &s, double sx, double sy, int b) {
  auto k = [](double t) {
    const double a = -0.75;
    t = std::fabs(t);
    return t <= 1 ? (a + 2) * t * t * t - (a + 3) * t * t + 1 : t < 2 ? a * (t * t * t - 5 * t * t + 8 * t - 4) : 0;
  };
  const int x0 = (int)std::floor(sx), y0 = (int)std::floor(sy);
  double v = 0;
  for (int j = -1; j <= 2; j++)
    for (int i = -1; i <= 2; i++) v += k(sx - (x0 + i)) * k(sy - (y0 + j)) * s.at(x0 + i, y0 + j, b);
  return v;
}

// Image > Resize/Rotate by queue: a new image of the whole picture twice as
// large by nearest pixels, turned a quarter, a region, borders of the canvas
// colour, another image file stretched and turned, and a cubic enlargement
// of a smooth picture close to Keys' cubic. A file source without its name
// makes the queue ask for it.
TEST(ResizeRotate, NewImagesScaledTurnedAndFramed) {
  Case r = Prepare("resize_queue");
  ASSERT_FALSE(r.dir.empty());
  const Pic &s = r.start;
  const Pic other = Picture(true);
  WriteTga(ui::JoinPath(r.dir, "other.tga"), other);
  struct Shot {
    const char *line;
    Pic want;
  };
  const int canvas[3] = {30, 200, 90};
  const Shot shots[] = {
      {"SOURCE=FULL SCALE=200,200 QUAL=1,1", Sampled(s, 2 * W, 2 * H)},
      {"SOURCE=FULL ANGLE=900", Turned(s, 1)},
      {"SOURCE=FULL ANGLE=-900 SCALE=100,-100",
       Made(H, W, [&](int x, int y, int b) { return s.at(W - 1 - y, H - 1 - x, b); })},
      {"SOURCE=WINDOW WIN=10,5,40,30", Made(31, 26, [&](int x, int y, int b) { return s.at(10 + x, 5 + y, b); })},
      {"SOURCE=FULL BORDERS=3,4,5,6", Made(W + 7, H + 11,
                                           [&](int x, int y, int b) {
                                             return x >= 3 && x < 3 + W && y >= 5 && y < 5 + H ? s.at(x - 3, y - 5, b)
                                                                                               : canvas[b];
                                           })},
      {"SOURCE=FILE FILENAME=other.tga TYPE=TGA SCALE=200,100 ANGLE=900 QUAL=1,1", Turned(Sampled(other, 2 * W, H), 1)},
  };
  // One run each: the new image is the queue's window after the line.
  for (size_t i = 0; i < std::size(shots); i++) {
    SCOPED_TRACE(shots[i].line);
    const std::string name = "r" + std::to_string(i);
    ASSERT_TRUE(Play(r, name,
                     std::string("COLOR:CANVAS RGB=30,200,90\r\nIMAGE:RESIZE/ROTATE ") + shots[i].line +
                         "\r\nFILE:SAVE-AS FILENAME=" + name + ".tga\r\n"));
    ExpectNear(Read(r, name + ".tga"), shots[i].want);
  }

  std::string asked;
  ASSERT_TRUE(Play(r, "noname", "IMAGE:RESIZE/ROTATE SOURCE=FILE SCALE=50,50\r\n", &asked));
  EXPECT_EQ(asked.rfind("Argument Value Blank or Missing:\n\"FILENAME=\"", 0), 0u) << asked;

  Case c = Prepare("resize_cubic", true);
  ASSERT_FALSE(c.dir.empty());
  ASSERT_TRUE(
      Play(c, "cubic", "IMAGE:RESIZE/ROTATE SOURCE=FULL SCALE=250,180 QUAL=3,3\r\nFILE:SAVE-AS FILENAME=c.tga\r\n"));
  const int w = 153, h = 85;  // 61 x 2.5 and 47 x 1.8, rounded
  // Target pixel t lies at source t / scale (the first on the first).
  const Pic want = Made(w, h, [&](int x, int y, int b) {
    const double v = CubicAt(c.start, x * (double)W / w, y * (double)H / h, b);
    return (int)std::lround(std::clamp(v, 0.0, 255.0));
  });
  ExpectNear(Read(c, "c.tga"), want, 3);
}

// Only the resolution asked for (NEWWIN=NO): the picture keeps its pixels
// and takes the resolution, which its Windows bitmap file then carries; no
// new image is made, so the save is of the picture itself.
TEST(ResizeRotate, OnlyTheResolutionChangesTheImageItself) {
  Case r = Prepare("resize_dpi");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(Play(r, "dpi", "IMAGE:RESIZE/ROTATE SOURCE=FULL NEWWIN=NO DPI=150\r\nFILE:SAVE-AS FILENAME=d.bmp\r\n"));
  const std::string bmp = libfiles::ReadAll(ui::JoinPath(r.dir, "d.bmp"));
  ASSERT_GE(bmp.size(), 54u);
  auto u32 = [&](size_t at) {
    return (uint32_t)(uint8_t)bmp[at] | (uint32_t)(uint8_t)bmp[at + 1] << 8 | (uint32_t)(uint8_t)bmp[at + 2] << 16 |
           (uint32_t)(uint8_t)bmp[at + 3] << 24;
  };
  EXPECT_EQ(u32(18), (uint32_t)W);
  EXPECT_EQ(u32(22), (uint32_t)H);
  EXPECT_NEAR(u32(38), 150 / 0.0254, 1);  // pixels a metre
  ExpectNear(libfiles::ParsePpmRgb(HostOutput("bmptoppm", ui::JoinPath(r.dir, "d.bmp"))), r.start);
}

// A large picture turned on one processor, then the exit: the program ends
// by itself and cleanly while its windows close under the tool windows'
// refresh (which once read the record of a window already closed).
TEST(ResizeRotate, LargePictureTurnedThenExitEndsCleanly) {
  Case r = Prepare("resize_exit");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(Play(r, "first", ""));  // the settings file the program writes
  ASSERT_TRUE(program::SetIniValue(r.dir, "ProcessorsInSystem", "1"));
  WriteTga(ui::JoinPath(r.dir, "big.tga"), libfiles::PatternRgb(8000, 8000, 0));
  WriteAll(ui::JoinPath(r.dir, "turn.QUE"),
           "FILE:OPEN FILENAME=big.tga\r\nIMAGE:RESIZE/ROTATE SOURCE=FULL ANGLE=900\r\nFILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), "turn.QUE", r.dir);
  ASSERT_TRUE(app);
  const bool ended = app.WaitExit(12 * ui::kWait);
  if (!ended) app.Kill();
  DeleteFileA(ui::JoinPath(r.dir, "big.tga").c_str());
  ASSERT_TRUE(ended);
  EXPECT_EQ(app.ExitCode(), 0u);
}

// A picture opened from its file is reduced (by whole steps and by a
// fraction) and turned into new images in bands over the processors, its
// rows read from the file first or as the bands ask: every band count
// writes the bytes of one thread, the halving is the mean of each 2 x 2
// block (ImageMagick's -scale) and the quarter turn is the picture turned.
TEST(ResizeRotate, BandsOfAnOpenedPictureWriteTheBytesOfOneThread) {
  Case r = Prepare("resize_bands");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(Play(r, "first", ""));  // the settings file the program writes
  const Pic pic = libfiles::PatternRgb(204, 158, 7);
  WriteTga(ui::JoinPath(r.dir, "pic.tga"), pic);
  WriteAll(ui::JoinPath(r.dir, "pic.ppm"), "P6\n204 158\n255\n" + pic.rgb);  // ImageMagick's copy, top row first
  const char *const lines[] = {"SCALE=50,50 QUAL=2,2", "SCALE=33,33 QUAL=3,3", "SCALE=70,45 ANGLE=300 QUAL=2,2",
                               "ANGLE=900", "SCALE=100,-100 ANGLE=2700"};
  std::vector<std::string> reference;
  for (const char *processors : {"1", "8", "3"}) {
    SCOPED_TRACE(std::string("processors ") + processors);
    ASSERT_TRUE(program::SetIniValue(r.dir, "ProcessorsInSystem", processors));
    for (size_t i = 0; i < std::size(lines); i++) {
      SCOPED_TRACE(lines[i]);
      const std::string name = "b" + std::to_string(i);
      ASSERT_TRUE(Play(r, name,
                       std::string("FILE:OPEN FILENAME=pic.tga\r\nIMAGE:RESIZE/ROTATE SOURCE=FULL ") + lines[i] +
                           "\r\nFILE:SAVE-AS FILENAME=" + name + ".tga\r\n"));
      const std::string bytes = HostOutput("tgatoppm", ui::JoinPath(r.dir, name + ".tga"));
      ASSERT_GT(bytes.size(), 100u);
      if (reference.size() <= i)
        reference.push_back(bytes);
      else
        EXPECT_TRUE(bytes == reference[i]);
    }
  }
  const Pic half = Read(r, "b0.tga");
  ASSERT_EQ(half.w, 102);
  ASSERT_EQ(half.h, 79);
  ExpectNear(half, Magick(r, "pic.ppm", "-scale 50%", "scaled"));
  ExpectNear(Read(r, "b3.tga"), Turned(pic, 1));
}

// ---- "Resize / Rotate Options" from the menu

using spins::Shows;
using spins::Type;

// Whether a text in the dialog's font ("MS Shell Dlg" 8) fits a static
// control on one line: a wrapped line would drop its number out of sight.
testing::AssertionResult FitsOneLine(HWND control, const std::string &text) {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                           0, 0, 0, 0, "MS Shell Dlg");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s = {};
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &s);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  RECT c = {};
  GetClientRect(control, &c);
  if (s.cx <= c.right) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text << "\" is " << s.cx << " pixels, its control " << c.right;
}

bool LowQuality(HWND dlg) {
  for (int id : {IDC_RESIZE_SCALEQ, IDC_RESIZE_ROTATEQ})
    if (SendMessageA(ui::FindChild(dlg, {.id = id}), CB_SETCURSEL, 0, 0) != 0) return false;
  return true;
}

// Image > Resize/Rotate as a user works it: Cancel keeps nothing typed; a
// region dragged on the picture becomes the source and OK makes the new
// image from it; a canvas wider than any image may be
// is refused with the program's message; the proportion lock carries the
// height along, the pixel lock holds the scales, Reset goes back to one to
// one, and a changed resolution alone is only set when the question is
// answered No; "File..." takes another image file as the source, and a
// recording queue takes the line that makes the same image.
TEST(ResizeRotateDialog, MenuDialogMakesTheImageItsQueueLineWould) {
  ui::DebugWindow trace;
  const std::string dir = program::FirstStartFolder("resize_dialog");
  ASSERT_FALSE(dir.empty());
  const Pic s = Picture(false), other = Picture(true);
  WriteTga(ui::JoinPath(dir, "pic.tga"), s);
  WriteTga(ui::JoinPath(dir, "other.tga"), other);
  program::Running app = program::StartOnFile(dir, "pic.tga");
  ASSERT_TRUE(app.pane);
  auto open = [&] { return program::CommandOpensDialog(app, CMD_ImageResizeRotate, "Resize / Rotate Options"); };
  auto windows = [&] { return program::ImageWindows(app.frame).size(); };

  ASSERT_TRUE(program::WaitPictureFree(app));
  HWND dlg = open();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(ui::FindChild(dlg, {.id = IDC_RESIZE_SOURCETEXT})), "Source: x=61, y=47");
  EXPECT_EQ(ui::Text(ui::FindChild(dlg, {.id = IDC_RESIZE_CANVASTEXT})), "Canvas: Kbytes = 256k");
  // What a 10000 x 10000 RGBA picture shows stays readable.
  EXPECT_TRUE(FitsOneLine(ui::FindChild(dlg, {.id = IDC_RESIZE_SOURCETEXT}), "Source: x=10000, y=10000"));
  EXPECT_TRUE(FitsOneLine(ui::FindChild(dlg, {.id = IDC_RESIZE_CANVASTEXT}), "Canvas: Kbytes = 426752k"));
  ASSERT_TRUE(Type(dlg, IDC_RESIZE_SCALEX, "300"));
  EXPECT_TRUE(ui::WaitUntil([&] { return Shows(dlg, IDC_RESIZE_WIDTH) == 183; }));
  EXPECT_EQ(Shows(dlg, IDC_RESIZE_CANVASW), 183);
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  EXPECT_EQ(windows(), 1u);

  dlg = open();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(Shows(dlg, IDC_RESIZE_SCALEX), 100.0);
  EXPECT_EQ(Shows(dlg, IDC_RESIZE_WIDTH), W);
  // The region: a box dragged over the picture, taken by OK.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RESIZE_WINDOW));
  ASSERT_TRUE(ui::WaitUntil([&] {
    const RECT r = ui::WindowRect(dlg);
    return r.right <= 0 && r.bottom <= 0;  // out of sight
  }));
  ASSERT_TRUE(ui::PostDrag(app.pane, {10, 5}, {41, 31}));
  // Enter, as the dialog's keys give it while it waits out of sight.
  ASSERT_TRUE(PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0));
  EXPECT_TRUE(ui::WaitUntil(
      [&] { return ui::Text(ui::FindChild(dlg, {.id = IDC_RESIZE_SOURCETEXT})) == "Source: x=31, y=26"; }));
  EXPECT_GT(ui::WindowRect(dlg).left, -10000);
  ASSERT_TRUE(Type(dlg, IDC_RESIZE_SCALEX, "200"));
  EXPECT_TRUE(ui::WaitUntil([&] { return Shows(dlg, IDC_RESIZE_WIDTH) == 62; }));
  ASSERT_TRUE(LowQuality(dlg));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(ui::WaitUntil([&] { return windows() == 2u; }));
  ASSERT_TRUE(program::SaveAsWhenFree(app, "region.tga"));
  // The new image has nothing to undo: the paste that made it keeps no step.
  // (Print lit: the toolbar shows the image free.)
  HWND bar = ui::WaitChild(app.frame, {.cls = "ZAN Toolbar Class", .visible = true});
  HWND undo = ui::FindChild(bar, {.id = CMD_EditUndo}), print = ui::FindChild(bar, {.id = CMD_FilePrint});
  ASSERT_TRUE(undo && print);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(print); }));
  EXPECT_FALSE(ui::IsEnabled(undo)) << "Undo offered on a new image";
  const Pic region = Made(31, 26, [&](int x, int y, int b) { return s.at(10 + x, 5 + y, b); });

  // Over the new image the region lies outside it: no source until the
  // whole image is chosen. Then borders too wide for any image.
  dlg = open();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(ui::FindChild(dlg, {.id = IDC_RESIZE_SOURCETEXT})), "Source: (not selected)");
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RESIZE_FULL));
  EXPECT_TRUE(ui::WaitUntil(
      [&] { return ui::Text(ui::FindChild(dlg, {.id = IDC_RESIZE_SOURCETEXT})) == "Source: x=62, y=26"; }));
  ASSERT_TRUE(Type(dlg, IDC_RESIZE_LEFT, "20000"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  const std::string refused = program::AnswerBox(app);
  EXPECT_EQ(refused.rfind("Resize/Rotate: Image Width Exceeds the Maximum Allowed ", 0), 0u) << refused;
  EXPECT_NE(refused.find("region.tga"), std::string::npos) << refused;
  EXPECT_EQ(windows(), 2u);

  dlg = open();
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RESIZE_LOCKPROP));
  ASSERT_TRUE(Type(dlg, IDC_RESIZE_WIDTH, "124"));
  EXPECT_TRUE(ui::WaitUntil([&] { return Shows(dlg, IDC_RESIZE_HEIGHT) == 52; }));
  EXPECT_EQ(Shows(dlg, IDC_RESIZE_SCALEY), 200.0);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RESIZE_LOCKSIZE));
  EXPECT_TRUE(ui::WaitUntil([&] { return !IsWindowEnabled(ui::FindChild(dlg, {.id = IDC_RESIZE_SCALEX})); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RESIZE_RESET));
  EXPECT_TRUE(ui::WaitUntil([&] { return Shows(dlg, IDC_RESIZE_SCALEY) == 100.0; }));
  EXPECT_EQ(Shows(dlg, IDC_RESIZE_HEIGHT), 26);
  EXPECT_EQ(Shows(dlg, IDC_RESIZE_LEFT), 0);
  EXPECT_TRUE(IsWindowEnabled(ui::FindChild(dlg, {.id = IDC_RESIZE_SCALEX})));
  ASSERT_TRUE(Type(dlg, IDC_RESIZE_DPI, "150"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  EXPECT_EQ(program::AnswerBox(app, IDNO),
            "Resize/Rotate: Only the 'DPI' Has Been Changed\nDo You Want to Create a New Image Window?");
  EXPECT_EQ(windows(), 2u);

  // Another file as the source, chosen through "Select Image File" by a bare
  // name, while a queue records: the line recorded names the file and what
  // was asked, and the new image holds the file halved.
  ASSERT_TRUE(ui::PostCommand(app.frame, CMD_EditQueueRecord));
  dlg = open();
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_RESIZE_FILE));
  HWND choose = ui::WaitTop({.title = "Select Image File", .pid = app.app.pid, .visible = true});
  ASSERT_TRUE(choose);
  ASSERT_TRUE(filedialogs::TypeNameAndOk(choose, "other.tga"));
  ASSERT_TRUE(ui::WaitGone(choose));
  EXPECT_TRUE(ui::WaitUntil(
      [&] { return ui::Text(ui::FindChild(dlg, {.id = IDC_RESIZE_SOURCETEXT})) == "Source: x=61, y=47"; }));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RESIZE_FILE), BST_CHECKED);
  ASSERT_TRUE(Type(dlg, IDC_RESIZE_SCALEX, "50"));
  ASSERT_TRUE(Type(dlg, IDC_RESIZE_SCALEY, "50"));
  EXPECT_TRUE(ui::WaitUntil([&] { return Shows(dlg, IDC_RESIZE_HEIGHT) == 24; }));
  ASSERT_TRUE(LowQuality(dlg));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  const std::string line = trace.WaitLine("Queue recorded: ImageResizeRotate SOURCE=FILE");
  EXPECT_NE(line.find("other.tga\" TYPE=TGA "), std::string::npos) << line;
  EXPECT_NE(line.find(" SCALE=50.00,50.00 SIZE=31,24 "), std::string::npos) << line;
  EXPECT_NE(line.find(" QUAL=1,1 "), std::string::npos) << line;
  ASSERT_TRUE(ui::WaitUntil([&] { return windows() == 3u; }));
  ASSERT_TRUE(program::SaveAsWhenFree(app, "fromfile.tga"));
  ASSERT_TRUE(ui::PostCommand(app.frame, CMD_EditQueueRecord));
  program::ExitDiscarding(app);

  ExpectNear(Read(Case{dir, s}, "region.tga"), Sampled(region, 62, 26));
  ExpectNear(Read(Case{dir, s}, "fromfile.tga"), Sampled(other, 31, 24));
}

}  // namespace
