// Glow, emboss, shadow, motion blur and mosaic queue lines played by the real program at first-start
// settings: an L of noise on transparency (a 32-bit Targa file by netpbm),
// each line applied by EDIT:APPLY-FULL and saved, read back by netpbm and
// compared with references written here over the file's pixels, top row
// first, as the picture shows them; the same bytes from every processor count.
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/motionref.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::WriteAll;
using program::Running;

// Red, green, blue, alpha per pixel, the top row first.
struct Pic {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  const uint8_t *at(int x, int y) const { return &px[((size_t)y * w + x) * 4]; }
  uint8_t *at(int x, int y) { return &px[((size_t)y * w + x) * 4]; }
  // The alpha, columns beyond the sides repeating the edge, rows beyond the top and bottom 0.
  int alpha(int x, int y) const { return y < 0 || y >= h ? 0 : at(std::clamp(x, 0, w - 1), y)[3]; }
};

// Noise colours; opaque an L (a bar down the left, a foot along the bottom)
// with a half-transparent strip across its bar, the rest transparent.
Pic LOnTransparency(int w, int h, uint32_t seed) {
  Pic p{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *q = p.at(x, y);
      for (int b = 0; b < 3; b++) q[b] = (uint8_t)((seed = seed * 1664525u + 1013904223u) >> 24);
      const bool bar = x >= 5 && x < 12 && y >= 3 && y < h - 4, foot = x >= 5 && x < w - 5 && y >= h - 10 && y < h - 4;
      q[3] = bar || foot ? (y == 6 || y == 7 ? 128 : 255) : 0;
    }
  return p;
}

bool WriteTarga(const Pic &p, const std::string &tga) {
  std::string pam = "P7\nWIDTH " + std::to_string(p.w) + "\nHEIGHT " + std::to_string(p.h) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  pam.append(p.px.begin(), p.px.end());
  WriteAll(tga + ".pam", pam);
  return hostcmd::Run("pamtotga '" + hostcmd::HostPath(tga + ".pam") + "'", tga);
}

// netpbm's reading of the Targa file tga, its colours and its alpha: the job
// on the host that writes them beside it, and the picture they make (empty
// when they did not come).
hostcmd::Job ReadJob(const std::string &tga) {
  return {"tgatoppm -alphaout='" + hostcmd::HostPath(tga + ".alpha.pgm") + "' '" + hostcmd::HostPath(tga) + "'",
          tga + ".ppm"};
}

Pic ReadResult(const std::string &tga, int w, int h) {
  const std::vector<uint8_t> rgb = libfiles::PnmSamples(ReadAll(tga + ".ppm"), "P6", w, h);
  const std::vector<uint8_t> a = libfiles::PnmSamples(ReadAll(tga + ".alpha.pgm"), "P5", w, h);
  if (rgb.size() != (size_t)w * h * 3 || a.size() != (size_t)w * h) return {};
  Pic p{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
  for (size_t i = 0; i < a.size(); i++) {
    memcpy(&p.px[i * 4], &rgb[i * 3], 3);
    p.px[i * 4 + 3] = a[i];
  }
  return p;
}

Pic ReadTarga(const std::string &tga, int w, int h) {
  return hostcmd::RunEach({ReadJob(tga)}) ? ReadResult(tga, w, h) : Pic{};
}

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The colour laid over a pixel with strength e.
void Over(uint8_t *q, const int rgb[3], int e) {
  for (int b = 0; b < 3; b++) q[b] = (uint8_t)((rgb[b] * e + q[b] * (255 - e) + 255) >> 8);
  q[3] = (uint8_t)(255 - (((255 - q[3]) * (255 - e) + 128) >> 8));
}
// The colour with alpha e put beneath the pixel: it shows where the pixel is
// transparent, by as much as the pixel lets through.
void Under(uint8_t *q, const int rgb[3], int e) {
  const int ia = q[3];
  const int wa = ia == 255 ? 0 : ia == 0 ? e : (e * (255 - ia) + 255) >> 8;
  if (wa == 0) return;
  for (int b = 0; b < 3; b++) q[b] = (uint8_t)(wa == 255 ? rgb[b] : (q[b] * (255 - wa) + rgb[b] * wa + 255) >> 8);
  q[3] = (uint8_t)(ia == 0 ? wa : 255 - (((255 - ia) * (255 - wa) + 128) >> 8));
}

// Glow: the outline is opaque where the square or the round mask of reach
// t meets any alpha; the halo its average over the box of reach s, counting
// nothing beyond the picture's sides.
Pic Glow(const Pic &p, int s, int t, bool round, bool under, const int rgb[3]) {
  std::vector<int> outline((size_t)p.w * (p.h + 2 * s));  // rows -s .. h-1+s
  for (int y = -s; y < p.h + s; y++)
    for (int x = 0; x < p.w; x++) {
      bool hit = false;
      for (int dy = -t; dy <= t; dy++)
        for (int dx = -t; dx <= t; dx++) hit |= (!round || dx * dx + dy * dy <= t * t) && p.alpha(x + dx, y + dy);
      outline[(size_t)(y + s) * p.w + x] = hit ? 255 : 0;
    }
  Pic out = p;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      long long sum = 0;
      for (int j = -s; j <= s; j++)
        for (int i = -s; i <= s; i++)
          if (x + i >= 0 && x + i < p.w) sum += outline[(size_t)(y + j + s) * p.w + x + i];
      const int g = (int)(sum / ((2 * s + 1) * (2 * s + 1)));
      if (!g) continue;
      if (under)
        Under(out.at(x, y), rgb, g);
      else
        Over(out.at(x, y), rgb, g);
    }
  return out;
}

// Emboss: the window's cells weigh +1 on the lit side of a line through its
// centre, -1 on the other. The light's angle 0 lights the bottom edges, 90
// the right ones, 270 the left ones, 45 the lower-right ones.
Pic Emboss(const Pic &p, int size, int angle, bool under, const int hi[3], const int lo[3]) {
  const int k = 2 * size + 1, r = size;
  Pic out = p;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      long long v = 0, total = 0;
      for (int t = 0; t < k; t++)      // t from the window's top
        for (int c = 0; c < k; c++) {  // c from its left
          int wgt;
          switch (angle) {
            case 0: wgt = Sign(r - t); break;           // the upper half lights the lower edges
            case 45: wgt = Sign(k - 1 - t - c); break;  // the upper-left triangle
            case 90: wgt = Sign(r - c); break;          // the left half
            case 270: wgt = Sign(c - r); break;         // the right half
            default: wgt = 0; break;
          }
          const int a = p.alpha(x - r + c, y - r + t);
          total += a, v += (long long)wgt * a;
        }
      const int e = (int)std::min<long long>(std::llabs(v) / k, 255);
      uint8_t *q = out.at(x, y);
      if (under) {
        if (total && e) Under(q, v >= 0 ? hi : lo, e);
      } else if (total && e) {
        Over(q, v >= 0 ? hi : lo, e);
      }
    }
  return out;
}

// Shadow: the box average of the alpha around the pixel dx to the left and
// dy below (positive dy: the shadow falls up), none where that column is off the picture.
Pic Shadow(const Pic &p, int s, int dx, int dy, bool under, const int rgb[3]) {
  Pic out = p;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      const int sx = x - dx, sy = y + dy;
      if (sx < 0 || sx >= p.w) continue;
      long long sum = 0;
      for (int j = -s; j <= s; j++)
        for (int i = -s; i <= s; i++) sum += p.alpha(sx + i, sy + j);
      const int g = (int)(sum / ((2 * s + 1) * (2 * s + 1)));
      if (!g) continue;
      if (under)
        Under(out.at(x, y), rgb, g);
      else
        Over(out.at(x, y), rgb, g);
    }
  return out;
}

// One queue line applied to the picture and saved.
struct RowCase {
  std::string line;
  std::function<Pic(const Pic &)> want;  // empty: only compared across processor counts
};

// Each line played on in.tga in dir (open, EDIT:APPLY-FULL, save) at each
// processor count: the first count's pictures equal the references, the
// Mosaic's rectangles over the image (its colours kept, alpha 0 between the
// tiles): cell centres every `step` pixels across and `rise` down from the
// top-left corner as seen, each tile `size` square from `left` and `top`
// of its centre, opaque in the colour at its centre.
Pic MosaicRects(const Pic &p, int step, int rise, int size, int left, int top) {
  Pic want = p;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      uint8_t *q = want.at(x, y);
      q[3] = 0;
      for (int cy = 0; cy - top < p.h; cy += rise)
        for (int cx = 0; cx - left < p.w; cx += step)
          if (x >= cx - left && x < cx - left + size && y >= cy - top && y < cy - top + size) {
            memcpy(q, p.at(std::min(cx, p.w - 1), std::min(cy, p.h - 1)), 3);
            q[3] = 255;
          }
    }
  return want;
}

// others equal the first's byte for byte.
void PlayRowCases(const std::string &dir, const Pic &in, const std::vector<RowCase> &cases,
                  std::initializer_list<int> processorCounts) {
  const std::string firstStart = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  std::string que;
  for (size_t i = 0; i < cases.size(); i++)
    que += "FILE:OPEN FILENAME=\"in.tga\"\n" + cases[i].line + "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=\"out" +
           std::to_string(i) + ".tga\"\nFILE:CLOSE\n";
  WriteAll(ui::JoinPath(dir, "rows.que"), que);
  std::vector<Pic> first(cases.size());
  bool firstCount = true;
  for (int processors : processorCounts) {
    ASSERT_TRUE(
        program::PlayQueueWritingOutputs(dir, firstStart + "\nProcessorsInSystem, " + std::to_string(processors) + "\n",
                                         "rows.que", cases.size(), ".tga"))
        << processors;
    // Every output read in one start of the host's shell.
    const auto written = [&](size_t i) { return ui::JoinPath(dir, "out" + std::to_string(i) + ".tga"); };
    std::vector<hostcmd::Job> reads;
    for (size_t i = 0; i < cases.size(); i++) reads.push_back(ReadJob(written(i)));
    EXPECT_TRUE(hostcmd::RunEach(reads)) << processors;
    for (size_t i = 0; i < cases.size(); i++) {
      const Pic out = ReadResult(written(i), in.w, in.h);
      ASSERT_EQ(out.px.size(), in.px.size()) << cases[i].line;
      if (!firstCount) {
        EXPECT_TRUE(out.px == first[i].px) << cases[i].line << " at " << processors << " processors";
        continue;
      }
      first[i] = out;
      // A line without a reference played again at once gives the same bytes.
      if (!cases[i].want && i > 0 && cases[i].line == cases[i - 1].line) {
        EXPECT_TRUE(out.px == first[i - 1].px) << cases[i].line << " played twice";
        continue;
      }
      if (!cases[i].want) continue;
      const Pic want = cases[i].want(in);
      int wrong = 0;
      for (size_t k = 0; k < want.px.size(); k++)
        if (out.px[k] != want.px[k] && wrong++ < 3)
          ADD_FAILURE() << cases[i].line << ": pixel " << k / 4 % in.w << "," << k / 4 / in.w << " byte " << k % 4
                        << " is " << (int)out.px[k] << ", want " << (int)want.px[k];
      EXPECT_EQ(wrong, 0) << cases[i].line;
    }
    firstCount = false;
  }
}

}  // namespace

// Glow box and round, over and under; emboss at 0, 45, 90 and 270 over and under, shadow dropped each way, over
// and under, softened and not, and dropped off the picture (nothing to cast:
// saved unchanged, the queue goes on); at 2, 3, 4 and 8 processors byte for
// byte what one processor writes.
TEST(ShapeEffectRows, EachLineGivesItsReferenceInEveryBandCount) {
  const std::string dir = program::FirstStartFolder("shapefx_rows");
  ASSERT_FALSE(dir.empty());
  const Pic in = LOnTransparency(31, 27, 6301);  // an odd height no band count above 1 divides
  ASSERT_TRUE(WriteTarga(in, ui::JoinPath(dir, "in.tga")));
  ASSERT_EQ(ReadTarga(ui::JoinPath(dir, "in.tga"), in.w, in.h).px, in.px);  // the fixture as netpbm reads it
  static const int white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, warm[3] = {250, 200, 150}, cool[3] = {10, 20, 30},
                   grey[3] = {128, 128, 128}, red[3] = {200, 0, 0};
  const std::vector<RowCase> cases = {
      {"EFX:GLOW SOFT=2 THICK=2 PLACE=OVER FILTER=ROUND COLOR=250,200,150",
       [](const Pic &p) { return Glow(p, 2, 2, true, false, warm); }},
      {"EFX:GLOW SOFT=1 THICK=3 PLACE=UNDER FILTER=BOX COLOR=200,0,0",
       [](const Pic &p) { return Glow(p, 1, 3, false, true, red); }},
      {"EFX:GLOW SOFT=0 THICK=0 PLACE=UNDER COLOR=10,20,30",
       [](const Pic &p) { return Glow(p, 0, 0, false, true, cool); }},
      {"EFX:EMBOSS SIZE=2 ANGLE=45 PLACE=OVER HICOLR=255,255,255 LOCOLR=0,0,0",
       [](const Pic &p) { return Emboss(p, 2, 45, false, white, black); }},
      {"EFX:EMBOSS SIZE=1 ANGLE=0 PLACE=UNDER HICOLR=250,200,150 LOCOLR=10,20,30",
       [](const Pic &p) { return Emboss(p, 1, 0, true, warm, cool); }},
      {"EFX:EMBOSS SIZE=1 ANGLE=90 PLACE=OVER HICOLR=250,200,150 LOCOLR=10,20,30",
       [](const Pic &p) { return Emboss(p, 1, 90, false, warm, cool); }},
      {"EFX:EMBOSS SIZE=3 ANGLE=270 PLACE=UNDER HICOLR=255,255,255 LOCOLR=0,0,0",
       [](const Pic &p) { return Emboss(p, 3, 270, true, white, black); }},
      // The first drop falls right and down as the picture shows it.
      {"EFX:SHADOW SOFT=2 DROP=10,-10 PLACE=OVER COLOR=128,128,128",
       [](const Pic &p) { return Shadow(p, 2, 10, -10, false, grey); }},
      {"EFX:SHADOW SOFT=1 DROP=-3,4 PLACE=UNDER COLOR=200,0,0",
       [](const Pic &p) { return Shadow(p, 1, -3, 4, true, red); }},
      {"EFX:SHADOW SOFT=0 DROP=0,0 PLACE=OVER COLOR=200,0,0",
       [](const Pic &p) { return Shadow(p, 0, 0, 0, false, red); }},
      {"EFX:SHADOW SOFT=1 DROP=500,0 PLACE=OVER COLOR=200,0,0", [](const Pic &p) { return p; }},
      // Cells every 12 pixels from the top-left corner (27 rows: a grid from
      // the bottom would differ), tiles 5 left and 4 above their centres.
      {"EFX:MOSAIC SHAPE=RECT SIZE=10,10 BORDER=20,20 OFFSETS=0,0 BACKGRND=IMAGE RANDSIZE=NO RANDANGLE=NO "
       "RANDPOSN=NO RANDSHAPE=NO ANTIALIAS=NO ALIGN=NO FILLIMAGE=NO OVERUNDER=NO",
       [](const Pic &p) { return MosaicRects(p, 12, 12, 10, 5, 4); }},
      {"EFX:MOSAIC SHAPE=HEXA SIZE=7,6 RANDSIZE=YES SIZERANGE=80,120 RANDANGLE=YES ANGLERANGE=-40,40 RANDPOSN=YES "
       "POSNRANGE=2 RANDSHAPE=YES SHAPERANGE=1 OVERUNDER=YES ANTIALIAS=YES BORDER=-20,-20 RANDTABLE=YES",
       nullptr},
      {"EFX:MOSAIC SHAPE=TRIA SIZE=6,6 ANGLE=30 ALIGN=YES FILLIMAGE=YES BACKGRND=CANVAS RANDTABLE=YES", nullptr},
      // The random table unchanged between two applies: the same tiles.
      {"EFX:MOSAIC SHAPE=OCTA SIZE=7,7 RANDSIZE=YES SIZERANGE=50,150 RANDANGLE=YES ANGLERANGE=-90,90 RANDPOSN=YES "
       "POSNRANGE=3 RANDSHAPE=YES SHAPERANGE=2 RANDTABLE=YES",
       nullptr},
      {"EFX:MOSAIC SHAPE=OCTA SIZE=7,7 RANDSIZE=YES SIZERANGE=50,150 RANDANGLE=YES ANGLERANGE=-90,90 RANDPOSN=YES "
       "POSNRANGE=3 RANDSHAPE=YES SHAPERANGE=2 RANDTABLE=YES",
       nullptr},
  };
  PlayRowCases(dir, in, cases, {1, 2, 3, 4, 8});
}

// Motion blur lines: Linear each way as the picture shows it (90 right, 0
// down), accelerated, double-exposed, longer than the picture; the paths
// about the centre at one processor and at three byte for byte the same.
TEST(MotionBlurRows, EachLineGivesItsReferenceInBands) {
  const std::string dir = program::FirstStartFolder("motion_rows");
  ASSERT_FALSE(dir.empty());
  const Pic in = LOnTransparency(31, 27, 6313);
  ASSERT_TRUE(WriteTarga(in, ui::JoinPath(dir, "in.tga")));
  auto line = [](const std::string &type, int distance, int angle, int accel, bool twice, int intensity, bool masked) {
    return "EFX:MOTION TYPE=" + type + " DISTANCE=" + std::to_string(distance) + " ANGLE=" + std::to_string(angle) +
           " ACCEL=" + std::to_string(accel) + " DOUBLEXP=" + (twice ? "YES" : "NO") +
           " INTENSITY=" + std::to_string(intensity) + " MASKED=" + (masked ? "YES" : "NO");
  };
  auto linear = [](motionref::Linear m) {
    return [m](const Pic &p) { return Pic{p.w, p.h, motionref::Blur(p.px, p.w, p.h, 4, m)}; };
  };
  const std::vector<RowCase> cases = {
      {line("LINEAR", 4, 90, 100, false, 100, false), linear({4, 100, 100, false, 1, 0, 4})},
      {line("LINEAR", 3, 0, 1, false, 100, false), linear({3, 1, 100, false, 0, 1, 3})},
      {line("LINEAR", 6, 180, 250, true, 70, false), linear({6, 250, 70, true, 0, -1, 6})},
      {line("LINEAR", 40, 270, 30, false, 100, false), linear({40, 30, 100, false, -1, 0, 40})},
      {line("LINEAR", 3, 45, 100, false, 100, false), linear({3, 100, 100, false, 1, 1, 2})},
      {line("RADIALIN", 5, 0, 100, false, 100, false), nullptr},
      {line("ZOOMOUT", 9, 0, 60, false, 100, true), nullptr},
      {line("SPINRIGHT", 7, 0, 100, true, 50, false), nullptr},
      {line("SPINLEFT", 12, 0, 100, false, 100, false), nullptr},
  };
  PlayRowCases(dir, in, cases, {1, 3});
}

// Where ImageMagick defines the same operation: glow's outline is the alpha
// thresholded at 0 and dilated by a disc or a square of reach t, its halo
// that outline's mean over a square of reach s; a shadow is the alpha moved by
// its drop and averaged the same way; Linear motion at acceleration 100 is the
// mean of the pixel and the d after it along its direction. White glows and
// shadows over a black shape show that mean in each colour byte; ImageMagick
// rounds where the program truncates, so one level apart at most. Motion is
// compared only where its path stays on the picture.
TEST(ShapeEffectRows, GlowShadowAndMotionMatchImageMagick) {
  const std::string dir = program::FirstStartFolder("shapefx_magick");
  ASSERT_FALSE(dir.empty());
  // A black disc of radius 8 far enough from the sides that nothing reaches them.
  Pic disc{41, 37, std::vector<uint8_t>((size_t)41 * 37 * 4)};
  for (int y = 0; y < disc.h; y++)
    for (int x = 0; x < disc.w; x++) disc.at(x, y)[3] = (x - 20) * (x - 20) + (y - 18) * (y - 18) <= 64 ? 255 : 0;
  Pic opaque = LOnTransparency(31, 27, 6320);
  for (size_t i = 3; i < opaque.px.size(); i += 4) opaque.px[i] = 255;
  ASSERT_TRUE(WriteTarga(disc, ui::JoinPath(dir, "disc.tga")));
  ASSERT_TRUE(WriteTarga(opaque, ui::JoinPath(dir, "opaque.tga")));
  const std::string scaled = "-define convolve:scale='!' ";
  const struct {
    const char *picture, *line;
    std::string magick;  // on the picture's PAM file, giving its grey or RGB samples
    int reachX, reachY;  // motion: how far right and down the path goes
  } cases[] = {
      {"disc", "EFX:GLOW SOFT=2 THICK=3 PLACE=OVER FILTER=ROUND COLOR=255,255,255",
       "-alpha extract -threshold 0 -morphology Dilate Disk:3 " + scaled + "-morphology Convolve Square:2", 0, 0},
      {"disc", "EFX:GLOW SOFT=1 THICK=2 PLACE=OVER FILTER=BOX COLOR=255,255,255",
       "-alpha extract -threshold 0 -morphology Dilate Square:2 " + scaled + "-morphology Convolve Square:1", 0, 0},
      // Right 3 and down 2 as seen.
      {"disc", "EFX:SHADOW SOFT=2 DROP=3,-2 PLACE=OVER COLOR=255,255,255",
       "-alpha extract -roll +3+2 " + scaled + "-morphology Convolve Square:2", 0, 0},
      {"opaque", "EFX:MOTION TYPE=LINEAR DISTANCE=4 ANGLE=90 ACCEL=100 DOUBLEXP=NO MASKED=NO",
       "-alpha off " + scaled + "-morphology Correlate '5x1+0+0:1,1,1,1,1'", 4, 0},
      {"opaque", "EFX:MOTION TYPE=LINEAR DISTANCE=3 ANGLE=0 ACCEL=100 DOUBLEXP=NO MASKED=NO",
       "-alpha off " + scaled + "-morphology Correlate '1x4+0+0:1,1,1,1'", 0, 3},
  };
  std::string que;
  for (size_t i = 0; i < std::size(cases); i++)
    que += std::string("FILE:OPEN FILENAME=\"") + cases[i].picture + ".tga\"\n" + cases[i].line +
           "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=\"out" + std::to_string(i) + ".tga\"\nFILE:CLOSE\n";
  WriteAll(ui::JoinPath(dir, "magick.que"), que);
  ASSERT_TRUE(program::PlayQueueWritingOutputs(dir, ReadAll(ui::JoinPath(dir, "ZADIRI.INI")), "magick.que",
                                               std::size(cases), ".tga"));
  for (size_t i = 0; i < std::size(cases); i++) {
    const auto &c = cases[i];
    const Pic &in = c.picture[0] == 'd' ? disc : opaque;
    const bool grey = c.picture[0] == 'd';
    const std::string pam = ui::JoinPath(dir, std::string(c.picture) + ".tga.pam"), raw = pam + std::to_string(i);
    ASSERT_TRUE(hostcmd::Run(
        "convert '" + hostcmd::HostPath(pam) + "' " + c.magick + " -depth 8 " + (grey ? "gray:-" : "rgb:-"), raw))
        << c.line;
    const std::string want = ReadAll(raw);
    ASSERT_EQ(want.size(), (size_t)in.w * in.h * (grey ? 1 : 3)) << c.line;
    const Pic out = ReadTarga(ui::JoinPath(dir, "out" + std::to_string(i) + ".tga"), in.w, in.h);
    ASSERT_EQ(out.px.size(), in.px.size()) << c.line;
    int wrong = 0, compared = 0;
    for (int y = 0; y + c.reachY < in.h; y++)
      for (int x = 0; x + c.reachX < in.w; x++)
        for (int b = 0; b < 3; b++) {
          const int is = out.at(x, y)[b],
                    should = (uint8_t)want[((size_t)y * in.w + x) * (grey ? 1 : 3) + (grey ? 0 : b)];
          compared++;
          if (std::abs(is - should) > 1 && wrong++ < 3)
            ADD_FAILURE() << c.line << ": pixel " << x << "," << y << " byte " << b << " is " << is << ", ImageMagick "
                          << should;
        }
    EXPECT_EQ(wrong, 0) << c.line;
    EXPECT_GT(compared, in.w * in.h) << c.line;
  }
}

// A CMYK picture (a TIFF file, saved as CMYK again and read back by
// ImageMagick) through motion blur and mosaic: the inks blurred as colours
// are, the tiles taking the four inks at their centres with the picture
// between them; at three processors byte for byte what one writes.
TEST(ShapeEffectRows, CmykPicturesGoThroughByTheirInks) {
  const std::string dir = program::FirstStartFolder("shapefx_cmyk");
  ASSERT_FALSE(dir.empty());
  const std::string firstStart = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  // Cyan, magenta, yellow, black per pixel, the top row first.
  Pic inks = LOnTransparency(31, 27, 6330);
  for (size_t i = 3; i < inks.px.size(); i += 4) inks.px[i] = (uint8_t)(inks.px[i - 1] ^ 0x5A);
  WriteAll(ui::JoinPath(dir, "inks.cmyk"), std::string(inks.px.begin(), inks.px.end()));
  ASSERT_TRUE(hostcmd::Run("convert -size 31x27 -depth 8 'cmyk:" + hostcmd::HostPath(ui::JoinPath(dir, "inks.cmyk")) +
                               "' -compress none tif:-",
                           ui::JoinPath(dir, "inks.tif")));
  // Motion's reference on the inks with an opaque alpha beside them.
  auto motion = [](motionref::Linear m) {
    return [m](const Pic &p) {
      std::vector<uint8_t> five((size_t)p.w * p.h * 5);
      for (size_t i = 0; i < (size_t)p.w * p.h; i++) memcpy(&five[i * 5], &p.px[i * 4], 4), five[i * 5 + 4] = 255;
      const std::vector<uint8_t> out = motionref::Blur(five, p.w, p.h, 5, m);
      Pic q = p;
      for (size_t i = 0; i < (size_t)p.w * p.h; i++) memcpy(&q.px[i * 4], &out[i * 5], 4);
      return q;
    };
  };
  const std::vector<RowCase> cases = {
      {"", [](const Pic &p) { return p; }},
      {"EFX:MOTION TYPE=LINEAR DISTANCE=4 ANGLE=90 ACCEL=100 DOUBLEXP=NO INTENSITY=100 MASKED=NO",
       motion({4, 100, 100, false, 1, 0, 4})},
      {"EFX:MOTION TYPE=LINEAR DISTANCE=3 ANGLE=0 ACCEL=1 DOUBLEXP=NO INTENSITY=100 MASKED=NO",
       motion({3, 1, 100, false, 0, 1, 3})},
      // Tiles as on the colour picture; between them the picture's inks
      // (their alpha 0 is not saved).
      {"EFX:MOSAIC SHAPE=RECT SIZE=10,10 BORDER=20,20 OFFSETS=0,0 BACKGRND=IMAGE RANDSIZE=NO RANDANGLE=NO "
       "RANDPOSN=NO RANDSHAPE=NO ANTIALIAS=NO ALIGN=NO FILLIMAGE=NO OVERUNDER=NO",
       [](const Pic &p) {
         Pic want = p;
         for (int cy = 0; cy - 4 < p.h; cy += 12)
           for (int cx = 0; cx - 5 < p.w; cx += 12)
             for (int y = std::max(0, cy - 4); y < std::min(p.h, cy + 6); y++)
               for (int x = std::max(0, cx - 5); x < std::min(p.w, cx + 5); x++)
                 memcpy(want.at(x, y), p.at(std::min(cx, p.w - 1), std::min(cy, p.h - 1)), 4);
         return want;
       }},
  };
  std::string que;
  for (size_t i = 0; i < cases.size(); i++)
    que += "FILE:OPEN FILENAME=\"inks.tif\"\n" + (cases[i].line.empty() ? "" : cases[i].line + "\nEDIT:APPLY-FULL\n") +
           "FILE:SAVE-AS FILENAME=\"out" + std::to_string(i) + ".tif\"\nFILE:CLOSE\n";
  WriteAll(ui::JoinPath(dir, "inks.que"), que);
  std::vector<Pic> first;
  for (int processors : {1, 3}) {
    ASSERT_TRUE(
        program::PlayQueueWritingOutputs(dir, firstStart + "\nProcessorsInSystem, " + std::to_string(processors) + "\n",
                                         "inks.que", cases.size(), ".tif"))
        << processors;
    std::vector<Pic> got;
    for (size_t i = 0; i < cases.size(); i++) {
      const std::string out = ui::JoinPath(dir, "out" + std::to_string(i) + ".tif");
      Pic q{inks.w, inks.h, {}};
      if (hostcmd::Run("convert '" + hostcmd::HostPath(out) + "' -depth 8 cmyk:-", out + ".cmyk")) {
        const std::string raw = ReadAll(out + ".cmyk");
        q.px.assign(raw.begin(), raw.end());
      }
      ASSERT_EQ(q.px.size(), inks.px.size()) << cases[i].line;
      got.push_back(q);
    }
    if (!first.empty()) {
      for (size_t i = 0; i < got.size(); i++) EXPECT_TRUE(got[i].px == first[i].px) << cases[i].line;
      continue;
    }
    first = got;
    for (size_t i = 0; i < got.size(); i++) {
      const Pic want = cases[i].want(inks);
      int wrong = 0;
      for (size_t k = 0; k < want.px.size(); k++)
        if (got[i].px[k] != want.px[k] && wrong++ < 3)
          ADD_FAILURE() << cases[i].line << ": pixel " << k / 4 % inks.w << "," << k / 4 / inks.w << " ink " << k % 4
                        << " is " << (int)got[i].px[k] << ", want " << (int)want.px[k];
      EXPECT_EQ(wrong, 0) << cases[i].line;
    }
  }
}

namespace {

HWND Control(HWND dlg, int id) { return ui::FindChild(dlg, {.id = id}); }

// Whether the picture box shows p's colours somewhere, pixel for pixel.
bool PreviewShows(HWND box, const Pic &p) {
  const ui::Picture shot = ui::Capture(box, true);
  for (int oy = 0; oy + p.h <= shot.height; oy++)
    for (int ox = 0; ox + p.w <= shot.width; ox++) {
      bool same = true;
      for (int y = 0; y < p.h && same; y++)
        for (int x = 0; x < p.w && same; x++) {
          const uint8_t *q = p.at(x, y);
          same = shot.At(ox + x, oy + y) == RGB(q[0], q[1], q[2]);
        }
      if (same) return true;
    }
  return false;
}

bool TypeInto(HWND dlg, int id, const std::string &text) {
  HWND control = Control(dlg, id);
  HWND edit = control ? ui::FindChild(control, {.cls = "Edit"}) : nullptr;
  if (!edit) return false;
  SendMessageA(edit, EM_SETSEL, 0, -1);
  return ui::PostChars(edit, text) && ui::WaitUntil([&] { return ui::Text(edit) == text; });
}

}  // namespace

// Each options dialog at first-start settings, set by keys and clicks, its
// preview showing the reference, then
// OK, Edit > Apply Full and Save As: the saved picture is the reference, and
// Undo gives the picture back for the next; all of it recorded and played
// back to the same pictures. A dialog cancelled after a
// change keeps what OK stored before it.
TEST(ShapeEffectDialogs, OkStoresWhatTheApplyDoesAndCancelKeepsIt) {
  const std::string dir = program::FirstStartFolder("shapefx_dialogs");
  ASSERT_FALSE(dir.empty());
  const Pic in = LOnTransparency(29, 23, 6302);
  ASSERT_TRUE(WriteTarga(in, ui::JoinPath(dir, "in.tga")));
  static const int white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, grey[3] = {128, 128, 128};
  auto press = [](HWND dlg, int id) { return ui::PressButton(dlg, id); };
  struct DialogCase {
    int command;
    const char *title;
    std::function<bool(HWND)> set;
    std::function<Pic(const Pic &)> want;
    bool cancel;  // Cancel after setting, the stored values applied
  } cases[] = {
      {CMD_EfxGlow, "Glow Options",
       [&](HWND d) {
         return TypeInto(d, IDC_GLOW_SOFTNESS, "1") && TypeInto(d, IDC_GLOW_THICKNESS, "2") &&
                press(d, IDC_GLOW_ROUND) && press(d, IDC_GLOW_OVER);
       },
       [](const Pic &p) { return Glow(p, 1, 2, true, false, white); }, false},
      {CMD_EfxEmboss, "Emboss Options",
       [&](HWND d) { return TypeInto(d, IDC_EMBOSS_SIZE, "1") && press(d, 30203) && press(d, IDC_EMBOSS_OVER); },
       [](const Pic &p) { return Emboss(p, 1, 90, false, white, black); }, false},
      {CMD_EfxShadow, "Shadow Options",
       [&](HWND d) {
         return TypeInto(d, IDC_SHADOW_DROPX, "3") && TypeInto(d, IDC_SHADOW_DROPY, "-2") &&
                TypeInto(d, IDC_SHADOW_SOFTNESS, "1") && press(d, IDC_SHADOW_UNDER);
       },
       [](const Pic &p) { return Shadow(p, 1, 3, -2, true, grey); }, false},
      {CMD_EfxShadow, "Shadow Options",
       [&](HWND d) { return TypeInto(d, IDC_SHADOW_SOFTNESS, "0") && press(d, IDC_SHADOW_OVER); },
       [](const Pic &p) { return Shadow(p, 1, 3, -2, true, grey); }, true},
      // Linear at first start: the angle can be set, the intensity waits for a double exposure.
      {CMD_EfxMotion, "Motion Blur Options",
       [&](HWND d) {
         return IsWindowEnabled(Control(d, IDC_MOTION_ANGLE)) && !IsWindowEnabled(Control(d, IDC_MOTION_INTENSITY)) &&
                TypeInto(d, IDC_MOTION_DISTANCE, "3") && TypeInto(d, IDC_MOTION_ANGLE, "0");
       },
       [](const Pic &p) {
         return Pic{p.w, p.h, motionref::Blur(p.px, p.w, p.h, 4, {3, 100, 100, false, 0, 1, 3})};
       },
       false},
      // A new width is the height too; the ranges and Re-seed wait for their boxes.
      {CMD_EfxMosaic, "Mosaic Options",
       [&](HWND d) {
         const bool off = !IsWindowEnabled(Control(d, IDC_MOSAIC_SIZEMIN)) &&
                          !IsWindowEnabled(Control(d, IDC_MOSAIC_RESEED)) &&
                          !IsWindowEnabled(Control(d, IDC_MOSAIC_POSNRANGE));
         return off && TypeInto(d, IDC_MOSAIC_WIDTH, "6") && press(d, IDC_MOSAIC_IMAGE) &&
                press(d, IDC_MOSAIC_RANDTABLE) &&
                ui::WaitUntil([&] { return IsWindowEnabled(Control(d, IDC_MOSAIC_RESEED)) != FALSE; }) &&
                ui::WaitUntil(
                    [&] { return ui::Text(ui::FindChild(Control(d, IDC_MOSAIC_HEIGHT), {.cls = "Edit"})) == "6"; });
       },
       [](const Pic &p) { return MosaicRects(p, 7, 7, 6, 3, 2); }, false},
      {CMD_EfxMosaic, "Mosaic Options", [&](HWND d) { return TypeInto(d, IDC_MOSAIC_WIDTH, "9"); },
       [](const Pic &p) { return MosaicRects(p, 7, 7, 6, 3, 2); }, true},
  };
  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.pane);
  // Everything from here to the last Undo is recorded, then played back.
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));
  std::vector<Pic> saved;
  for (size_t i = 0; i < std::size(cases); i++) {
    const DialogCase &c = cases[i];
    ASSERT_TRUE(program::WaitPictureFree(r));
    HWND dlg = program::PickUntilDialog(r, c.command, c.title);
    ASSERT_TRUE(dlg) << c.title;
    ASSERT_TRUE(c.set(dlg)) << c.title;
    // The whole picture previewed at 1:1: the preview's buffer-mode apply
    // shows what the apply to the image writes, transparent pixels' colours too.
    if (!c.cancel) {
      const Pic want = c.want(in);
      EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(Control(dlg, IDC_PREVIEW), want); })) << c.title;
    }
    ASSERT_TRUE(ui::PressButton(dlg, c.cancel ? IDCANCEL : IDOK));
    ASSERT_TRUE(ui::WaitGone(dlg)) << c.title;
    ASSERT_TRUE(program::WaitPictureFree(r));
    HWND ask = program::PickUntilDialog(r, CMD_EditApplyFull);
    ASSERT_TRUE(ask && ui::PressButton(ask, IDOK) && ui::WaitGone(ask)) << c.title;
    ASSERT_TRUE(program::WaitPictureFree(r));
    const std::string out = ui::JoinPath(dir, "dialog" + std::to_string(i) + ".tga");
    HWND save = program::PickUntilDialog(r, CMD_FileSaveAs, "Save Image File");
    ASSERT_TRUE(save && filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", out)) << c.title;
    Pic got;
    ASSERT_TRUE(ui::WaitUntil([&] {
      if (ui::FileExists(out)) got = ReadTarga(out, in.w, in.h);
      return got.px.size() == in.px.size();
    }));
    const Pic want = c.want(in);
    int wrong = 0;
    for (size_t k = 0; k < want.px.size(); k++)
      if (got.px[k] != want.px[k] && wrong++ < 3)
        ADD_FAILURE() << c.title << ": pixel " << k / 4 % in.w << "," << k / 4 / in.w << " byte " << k % 4 << " is "
                      << (int)got.px[k] << ", want " << (int)want.px[k];
    EXPECT_EQ(wrong, 0) << c.title << (c.cancel ? " cancelled" : "");
    saved.push_back(got);
    ASSERT_TRUE(program::WaitPictureFree(r));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
    ASSERT_TRUE(ui::WaitUntil([&] { return program::WaitPictureFree(r); }));
  }
  // The recorded lines (each OK's values, not a Cancel's) played on the
  // picture as it was give the same pictures again; the picture is saved
  // under another name first, unrecorded, so that the outputs can go.
  const auto output = [&](size_t i) { return ui::JoinPath(dir, "dialog" + std::to_string(i) + ".tga"); };
  std::vector<std::string> outputs;
  for (size_t i = 0; i < saved.size(); i++) outputs.push_back(output(i));
  ASSERT_TRUE(program::PlayRecordingAgain(r, ui::JoinPath(dir, "base.tga"), outputs));
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  for (size_t i = 0; i < saved.size(); i++)
    EXPECT_TRUE(ReadTarga(output(i), in.w, in.h).px == saved[i].px) << cases[i].title << " played back";
  program::ExitDiscarding(r);
}

// The glow's colour box, clicked, opens the colour chooser the settings name;
// the red, green and blue typed there are the glow's colour after OK, shown
// in the box and applied.
TEST(ShapeEffectDialogs, TheColourBoxPicksTheGlowsColour) {
  const std::string dir = program::FirstStartFolder("shapefx_colourbox");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(program::SetIniValue(dir, "ColorPickerType", "1"));
  const Pic in = LOnTransparency(29, 23, 6303);
  ASSERT_TRUE(WriteTarga(in, ui::JoinPath(dir, "in.tga")));
  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  HWND dlg = program::PickUntilDialog(r, CMD_EfxGlow, "Glow Options");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(TypeInto(dlg, IDC_GLOW_SOFTNESS, "1") && TypeInto(dlg, IDC_GLOW_THICKNESS, "2") &&
              ui::PressButton(dlg, IDC_GLOW_ROUND) && ui::PressButton(dlg, IDC_GLOW_OVER));
  HWND box = Control(dlg, IDC_GLOW_COLOR);
  ASSERT_TRUE(box && ui::Click(box, 5, 5));
  HWND chooser = ui::WaitTop({.title = "Color", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(chooser);
  const char *rgb[3] = {"40", "160", "220"};
  for (int k = 0; k < 3; k++) ASSERT_TRUE(ui::TypeInto(ui::FindChild(chooser, {.id = 706 + k}), rgb[k])) << k;
  ASSERT_TRUE(ui::PressButton(chooser, IDOK));
  ASSERT_TRUE(ui::WaitGone(chooser));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(box, 5, 5) == RGB(40, 160, 220); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(program::WaitPictureFree(r));
  HWND ask = program::PickUntilDialog(r, CMD_EditApplyFull);
  ASSERT_TRUE(ask && ui::PressButton(ask, IDOK) && ui::WaitGone(ask));
  const std::string out = ui::JoinPath(dir, "picked.tga");
  ASSERT_TRUE(program::SaveAsWhenFree(r, out));
  Pic got;
  ASSERT_TRUE(ui::WaitUntil([&] {
    if (ui::FileExists(out)) got = ReadTarga(out, in.w, in.h);
    return got.px.size() == in.px.size();
  }));
  static const int picked[3] = {40, 160, 220};
  EXPECT_TRUE(got.px == Glow(in, 1, 2, true, false, picked).px);
  program::ExitDiscarding(r);
}

// Sizes from the settings file beyond any memory: the line's apply says so
// under the effect's caption, once however many bands the apply has.
TEST(ShapeEffectRows, SizesBeyondMemoryAreSaid) {
  const std::string dir = program::FirstStartFolder("shapefx_huge");
  ASSERT_FALSE(dir.empty());
  const std::string firstStart = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  const Pic in = LOnTransparency(13, 11, 7);
  ASSERT_TRUE(WriteTarga(in, ui::JoinPath(dir, "in.tga")));
  const struct {
    const char *setting, *line, *caption;
  } cases[] = {
      {"GlowThickness, 32767", "EFX:GLOW", "Glow Softness or Thickness is Too Large"},
      {"EmbossSize, 32767", "EFX:EMBOSS", "Emboss Size is Too Large"},
      {"ShadowSoftness, 32767", "EFX:SHADOW", "Shadow Softness or Vertical Drop is Too Large"},
      {"", "EFX:MOSAIC SIZE=8192,8192 RANDSIZE=YES SIZERANGE=0,999", "Mosaic"},
  };
  for (const auto &c : cases) {
    WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), firstStart + "\n" + c.setting + "\n");
    WriteAll(ui::JoinPath(dir, "huge.que"),
             std::string("FILE:OPEN FILENAME=\"in.tga\"\n") + c.line + "\nEDIT:APPLY-FULL\n");
    Running r = program::StartIn(dir, "huge.que");
    ASSERT_TRUE(r.frame);
    HWND box = ui::WaitDialog(r.app.pid, nullptr, 2 * ui::kWait);
    ASSERT_TRUE(box) << c.line;
    EXPECT_EQ(ui::Text(box), c.caption);
    EXPECT_NE(ui::ReadMessageBox(box).text.find("Out Of Memory"), std::string::npos) << c.line;
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    // Said once, not by every band; a later box (the queue's own) answered.
    // Waits for that box or for the queue's end, whichever comes first.
    HWND more = nullptr;
    ui::WaitUntil(
        [&] {
          more = ui::FindDialog(r.app.pid);
          return more || !ui::FindChild(r.frame, {.cls = "PHANTOMCLASS"});
        },
        2 * ui::kWait);
    if (more) {
      EXPECT_EQ(ui::ReadMessageBox(more).text.find("Out Of Memory"), std::string::npos) << c.line;
      ui::PressButton(more, IDOK);
      ui::WaitGone(more);
    }
    ASSERT_TRUE(program::WaitQueueEnd(r.frame)) << c.line;
    program::ExitDiscarding(r);
  }
}
