// The colour effects' queue lines played by the real program from the
// command line at first-start settings: Targa files made by netpbm, each
// line applied by EDIT:APPLY-FULL and saved, read back by netpbm and compared
// with ImageMagick where it has the same operation, else with plain formulas
// over the source pixels (top row first, as the files hold them); the same
// bytes from every processor count; broken LUT files said and refused.
#include "resources/resource.h"
#include "effects/colour/maps.h"
#include "effects/engine/params.h"
#include "core/util/pixels.h"
#include "panels/colour/swatch.h"
#include "platform/zaraz/zaraz.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/palettegrid.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::WriteAll;
using program::Running;

// Red, green, blue per pixel, the top row first.
struct Pic {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  const uint8_t *at(int x, int y) const {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    return &rgb[((size_t)y * w + x) * 3];
  }
};

Pic Noise(int w, int h, uint32_t seed, bool grey) {
  Pic p{w, h, std::vector<uint8_t>((size_t)w * h * 3)};
  for (size_t i = 0; i < p.rgb.size(); i++) {
    seed = seed * 1664525u + 1013904223u;
    p.rgb[i] = (uint8_t)(seed >> 24);
    if (grey && i % 3) p.rgb[i] = p.rgb[i - i % 3];
  }
  return p;
}

std::string Ppm(const Pic &p) {
  return "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n" + std::string(p.rgb.begin(), p.rgb.end());
}

// A 24-bit uncompressed Targa file by netpbm, and the PPM it came from.
hostcmd::Job WriteJob(const Pic &p, const std::string &tga) {
  WriteAll(tga + ".ppm", Ppm(p));
  return {"pamtotga -norle -rgb '" + hostcmd::HostPath(tga + ".ppm") + "'", tga};
}

bool WriteTarga(const Pic &p, const std::string &tga) { return hostcmd::RunEach({WriteJob(p, tga)}); }

// netpbm's reading of the Targa file tga: the job on the host that writes it
// beside the file, and the picture it gives.
hostcmd::Job ReadJob(const std::string &tga) { return {"tgatoppm '" + hostcmd::HostPath(tga) + "'", tga + ".out.ppm"}; }

Pic ReadResult(const std::string &tga, int w, int h) {
  return {w, h, libfiles::PnmSamples(ReadAll(tga + ".out.ppm"), "P6", w, h)};
}

Pic ReadTarga(const std::string &tga, int w, int h) {
  if (!hostcmd::RunEach({ReadJob(tga)})) return {};
  return ReadResult(tga, w, h);
}

Pic ByMagick(const std::string &ppm, const std::string &ops, int w, int h) {
  if (!hostcmd::Run("convert '" + hostcmd::HostPath(ppm) + "' " + ops + " ppm:-", ppm + ".magick.ppm")) return {};
  return {w, h, libfiles::PnmSamples(ReadAll(ppm + ".magick.ppm"), "P6", w, h)};
}

// A LUT file: each table's 256 entries, 20 to a line.
std::string LutText(const std::vector<std::function<int(int)>> &tables) {
  std::string s;
  char cell[8];
  for (const auto &t : tables) {
    for (int i = 0; i < 256; i++) {
      snprintf(cell, sizeof cell, "%4d", t(i));
      s += cell;
      if (i % 20 == 19) s += "\n";
    }
    s += "\n";
  }
  return s;
}

// The lightness turned over in hue, lightness and saturation, the hue through
// its 0..255 scale, a grey with saturation 0.
// Square dots of 4 edge to edge on the grid from the bottom-left corner: a
// dot covers the columns 2 left and 1 right of its grid point and the rows 1
// below and 2 above, in the colour under its grid point.
void SquareDots(const Pic &p, int x, int y, uint8_t *o) {
  const int up = p.h - 1 - y, cx = (x + 2) / 4 * 4, r = (up + 1) / 4 * 4;
  memcpy(o, p.at(std::min(cx, p.w - 1), p.h - 1 - std::min(r, p.h - 1)), 3);
}

void InvertLightness(const uint8_t *in, uint8_t *out) {
  int h, l, s, r, g, b;
  RGBtoHLS(in[0], in[1], in[2], &h, &l, &s);
  if (h >= 0) h = 6 * (h / 6) + ((6 * (h / 6)) >> 8);
  HLStoRGB(&r, &g, &b, h, 255 - l, h < 0 ? 0 : s);
  out[0] = (uint8_t)r, out[1] = (uint8_t)g, out[2] = (uint8_t)b;
}

struct Case {
  const char *picture;  // "in", "grey", "cells" or "fives"
  std::string line;
  // The reference: each output pixel from the source picture (x, y from the top).
  std::function<void(const Pic &, int, int, uint8_t *)> want;
  std::string magick;  // or ImageMagick's operators on the source
  int tolerance;
  // Random dots from the random table have no reference (-1: none): they
  // must give the bytes of one processor, and with sameAsBefore those of the
  // line before.
  bool sameAsBefore = false;
};

}  // namespace

// Image control through LUT files (per channel, the HLS pass), monochrome,
// hi-con, posterize, remap, pixellate and pointillize, each line against its reference,
// and at 2, 3, 4, 5 and 8 processors byte for byte what one processor writes.
TEST(ColourEffectRows, EachLineGivesItsReferenceInEveryBandCount) {
  const std::string dir = program::FirstStartFolder("colourfx_rows");
  ASSERT_FALSE(dir.empty());
  const std::string firstStart = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  // Heights no band count above 1 divides, and not multiples of the cells.
  const Pic in = Noise(37, 23, 6304, false), grey = Noise(37, 23, 6306, true), cells = Noise(40, 24, 6309, false),
            fives = Noise(35, 25, 6310, false);
  std::vector<hostcmd::Job> writes;
  for (auto [name, p] :
       {std::pair{"in", &in}, std::pair{"grey", &grey}, std::pair{"cells", &cells}, std::pair{"fives", &fives}})
    writes.push_back(WriteJob(*p, ui::JoinPath(dir, std::string(name) + ".tga")));
  ASSERT_TRUE(hostcmd::RunEach(writes));
  auto identity = [](int i) { return i; };
  WriteAll(ui::JoinPath(dir, "inv.lut"),
           LutText({[](int i) { return 255 - i; }, [](int i) { return 255 - i; }, [](int i) { return 255 - i; }}));
  WriteAll(ui::JoinPath(dir, "chan.lut"),
           LutText({[](int i) { return 255 - i; }, [](int i) { return i / 2; }, identity}));
  WriteAll(ui::JoinPath(dir, "hls.lut"),
           LutText({identity, identity, identity, identity, [](int i) { return 255 - i; }, identity}));
  // The fifth entry of the palette a first start has.
  uint8_t triplets[768];
  DefaultPaletteTriplets(triplets);
  const uint8_t entry5[3] = {triplets[17], triplets[16], triplets[15]};

  const Case cases[] = {
      {"in", "EFX:IMAGE-CONTROL LUTNAME=\"inv.lut\"", nullptr, "-channel RGB -negate", 0},
      {"in", "EFX:IMAGE-CONTROL LUTNAME=\"chan.lut\"",
       [](const Pic &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         o[0] = (uint8_t)(255 - s[0]), o[1] = (uint8_t)(s[1] / 2), o[2] = s[2];
       },
       "", 0},
      {"in", "EFX:IMAGE-CONTROL LUTNAME=\"hls.lut\"",
       [](const Pic &p, int x, int y, uint8_t *o) { InvertLightness(p.at(x, y), o); }, "", 0},
      {"in", "EFX:MONOCHROME MODE=LUM",
       [](const Pic &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         o[0] = o[1] = o[2] = (uint8_t)((77 * s[0] + 151 * s[1] + 28 * s[2] + 128) >> 8);
       },
       "", 0},
      // Both set points at 128, black and white: ImageMagick's threshold.
      {"grey", "EFX:HI-CON SETPT=128,128 LOCOLR=0,0,0 HICOLR=255,255,255", nullptr, "-threshold 50.198%", 0},
      {"in", "EFX:POSTERIZE PLANE=LIT LITIN=100,200 RANGE=5,5",
       [&entry5](const Pic &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         const int l = (std::max({s[0], s[1], s[2]}) + std::min({s[0], s[1], s[2]})) >> 1;
         memcpy(o, l >= 100 && l <= 200 ? entry5 : s, 3);
       },
       "", 0},
      {"in", "EFX:REMAP LITIN=0,255 LITOUT=255,0",
       [](const Pic &p, int x, int y, uint8_t *o) { InvertLightness(p.at(x, y), o); }, "", 0},
      // Average cells of 8 on sides that are multiples of 8: ImageMagick's box scaling.
      {"cells", "EFX:PIXELLATE SIZE=8,8 COLOR=AVERAGE ALIGN=NO", nullptr, "-scale 12.5% -scale 800%", 1},
      // Sampled odd cells on sides that are multiples of 5: each cell's
      // middle pixel, ImageMagick's point sampling.
      {"fives", "EFX:PIXELLATE SIZE=5,5 COLOR=SAMPLE ALIGN=NO", nullptr, "-sample 20% -sample 500%", 0},
      // Cells count from the bottom-left corner: the top row of cells is cut
      // short. A cell samples the pixel half a cell right of its left edge
      // and half a cell up from its lowest row.
      {"in", "EFX:PIXELLATE SIZE=5,4 COLOR=SAMPLE ALIGN=NO",
       [](const Pic &p, int x, int y, uint8_t *o) {
         const int up = p.h - 1 - y, cellUp = up - up % 4, cellX = x - x % 5;
         memcpy(o, p.at(cellX + 2, p.h - 1 - (cellUp + 2)), 3);
       },
       "", 0},
      {"in", "EFX:PIXELLATE SIZE=6,6 COLOR=AVERAGE",
       [](const Pic &p, int x, int y, uint8_t *o) {
         const int up = p.h - 1 - y, cellUp = up - up % 6, cellX = x - x % 6;
         for (int b = 0; b < 3; b++) {
           int sum = 0;
           for (int j = cellUp; j < cellUp + 6; j++)
             for (int i = cellX; i < cellX + 6; i++) sum += p.at(i, p.h - 1 - j)[b];  // edges repeated
           o[b] = (uint8_t)(sum / 36);
         }
       },
       "", 0},
      {"in", "EFX:POINTILLIZE SHAPE=RECT SIZE=4,4 OVERLAP=0,0 BACKGRND=IMAGE", SquareDots, "", 0},
      {"in", "EFX:POINTILLIZE SIZE=5,5 RANDSIZE=YES RANDANGLE=YES RANDSHAPE=YES RANDTABLE=YES", nullptr, "", -1},
      {"in", "EFX:POINTILLIZE SIZE=5,5 RANDSIZE=YES RANDANGLE=YES RANDSHAPE=YES RANDTABLE=YES", nullptr, "", -1, true},
      {"in", "EFX:POINTILLIZE SIZE=6,6 RANDSIZE=YES RANDANGLE=YES OVERUNDER=YES RANDPOSN=YES POSNRANGE=2 RANDTABLE=YES",
       nullptr, "", -1},
  };
  std::string que;
  for (size_t i = 0; i < std::size(cases); i++)
    que += "FILE:OPEN FILENAME=\"" + std::string(cases[i].picture) + ".tga\"\n" + cases[i].line +
           "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=\"out" + std::to_string(i) + ".tga\"\nFILE:CLOSE\n";
  WriteAll(ui::JoinPath(dir, "colour.que"), que);
  const Pic *pictures[] = {&in, &grey, &cells, &fives};
  std::vector<Pic> single(std::size(cases));
  for (int processors : {1, 2, 3, 4, 5, 8}) {
    // The settings a first start writes, then the processors and the remap's plane.
    ASSERT_TRUE(program::PlayQueueWritingOutputs(
        dir, firstStart + "\nProcessorsInSystem, " + std::to_string(processors) + "\nRemapFlag, 2\n", "colour.que",
        std::size(cases), ".tga"))
        << processors;
    // Every output read in one start of the host's shell.
    const auto written = [&](size_t i) { return ui::JoinPath(dir, "out" + std::to_string(i) + ".tga"); };
    std::vector<hostcmd::Job> reads;
    for (size_t i = 0; i < std::size(cases); i++) reads.push_back(ReadJob(written(i)));
    EXPECT_TRUE(hostcmd::RunEach(reads)) << processors;
    for (size_t i = 0; i < std::size(cases); i++) {
      const Case &c = cases[i];
      const Pic &src = *pictures[c.picture[0] == 'i' ? 0 : c.picture[0] == 'g' ? 1 : c.picture[0] == 'c' ? 2 : 3];
      const Pic out = ReadResult(written(i), src.w, src.h);
      ASSERT_EQ(out.rgb.size(), src.rgb.size()) << c.line;
      if (c.tolerance < 0) {
        if (c.sameAsBefore) {
          EXPECT_TRUE(out.rgb == single[i - 1].rgb) << c.line << " at " << processors;
        }
        if (processors > 1) {
          EXPECT_TRUE(out.rgb == single[i].rgb) << c.line << " at " << processors << " processors";
        } else {
          single[i] = out;
        }
        continue;
      }
      if (processors > 1) {
        EXPECT_TRUE(out.rgb == single[i].rgb) << c.line << " at " << processors << " processors";
        continue;
      }
      single[i] = out;
      Pic want = src;
      if (!c.magick.empty())
        want = ByMagick(ui::JoinPath(dir, std::string(c.picture) + ".tga.ppm"), c.magick, src.w, src.h);
      else
        for (int y = 0; y < src.h; y++)
          for (int x = 0; x < src.w; x++) c.want(src, x, y, &want.rgb[((size_t)y * src.w + x) * 3]);
      ASSERT_EQ(want.rgb.size(), src.rgb.size()) << c.line;
      int wrong = 0;
      for (size_t k = 0; k < want.rgb.size(); k++)
        if (std::abs(out.rgb[k] - want.rgb[k]) > c.tolerance && wrong++ < 3)
          ADD_FAILURE() << c.line << ": pixel " << k / 3 % src.w << "," << k / 3 / src.w << " byte " << k % 3 << " is "
                        << (int)out.rgb[k] << ", want " << (int)want.rgb[k];
      EXPECT_EQ(wrong, 0) << c.line;
    }
  }
}

namespace {

// Four bytes a pixel, the top row first: red, green, blue, alpha, or cyan,
// magenta, yellow, black.
struct Quad {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  const uint8_t *at(int x, int y) const {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    return &px[((size_t)y * w + x) * 4];
  }
};

Quad Noise4(int w, int h, uint32_t seed) {
  Quad q{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
  for (auto &v : q.px) v = (uint8_t)((seed = seed * 1664525u + 1013904223u) >> 24);
  return q;
}

// The pixel a 5 x 4 sampled cell gives at (x, y): cells from the bottom-left
// corner, each the pixel half a cell right of its left edge and up from its
// lowest row.
const uint8_t *SampledCell(const Quad &p, int x, int y) {
  const int up = p.h - 1 - y;
  return p.at(x - x % 5 + 2, p.h - 1 - (up - up % 4 + 2));
}

struct QuadCase {
  std::string line;
  std::function<void(const Quad &, int, int, uint8_t *)> want;
};

}  // namespace

// A picture with alpha (a 32-bit Targa file) and a CMYK one (a TIFF file,
// which the program saves as CMYK again) through the colour lines: the
// colours change by their references, the alpha stays unless the line moves
// whole pixels, the inks go through a CMYK LUT file's four tables; at three
// processors byte for byte what one writes.
TEST(ColourEffectRows, AlphaAndInksGoThroughTheProgram) {
  const std::string dir = program::FirstStartFolder("colourfx_quads");
  ASSERT_FALSE(dir.empty());
  const std::string firstStart = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  const Quad rgba = Noise4(23, 15, 39), inks = Noise4(23, 15, 3900);
  tgafiles::Picture tga{rgba.w, rgba.h, std::vector<uint8_t>(rgba.px.size())};
  for (int y = 0; y < rgba.h; y++)
    for (int x = 0; x < rgba.w; x++) {
      const uint8_t *s = rgba.at(x, y);
      uint8_t *d = tga.row(rgba.h - 1 - y) + x * 4;
      d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
    }
  ASSERT_TRUE(libfiles::MakeTargaWithAlpha(tga, ui::JoinPath(dir, "rgba.tga")));
  WriteAll(ui::JoinPath(dir, "inks.cmyk"), std::string(inks.px.begin(), inks.px.end()));
  ASSERT_TRUE(hostcmd::Run("convert -size 23x15 -depth 8 'cmyk:" + hostcmd::HostPath(ui::JoinPath(dir, "inks.cmyk")) +
                               "' -compress none tif:-",
                           ui::JoinPath(dir, "inks.tif")));
  WriteAll(ui::JoinPath(dir, "inv.lut"),
           LutText({[](int i) { return 255 - i; }, [](int i) { return 255 - i; }, [](int i) { return 255 - i; }}));
  WriteAll(ui::JoinPath(dir, "ink.lkt"), LutText({[](int i) { return 255 - i; }, [](int i) { return i / 2; },
                                                  [](int i) { return i; }, [](int i) { return 255 - i; }}));
  auto lum = [](const uint8_t *s) { return (uint8_t)((77 * s[0] + 151 * s[1] + 28 * s[2] + 128) >> 8); };
  const QuadCase alpha[] = {
      {"EFX:IMAGE-CONTROL LUTNAME=\"inv.lut\"",
       [](const Quad &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         o[0] = (uint8_t)(255 - s[0]), o[1] = (uint8_t)(255 - s[1]), o[2] = (uint8_t)(255 - s[2]), o[3] = s[3];
       }},
      {"EFX:MONOCHROME MODE=LUM",
       [&](const Quad &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         o[0] = o[1] = o[2] = lum(s), o[3] = s[3];
       }},
      {"EFX:HI-CON SETPT=100,150 LOCOLR=10,20,30 HICOLR=200,210,220",
       [](const Quad &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         const int l = (std::max({s[0], s[1], s[2]}) + std::min({s[0], s[1], s[2]})) >> 1;
         static const uint8_t lo[3] = {10, 20, 30}, hi[3] = {200, 210, 220};
         memcpy(o, l <= 100 ? lo : l >= 150 ? hi : s, 3);
         o[3] = s[3];
       }},
      {"EFX:PIXELLATE SIZE=5,4 COLOR=SAMPLE ALIGN=NO",
       [](const Quad &p, int x, int y, uint8_t *o) { memcpy(o, SampledCell(p, x, y), 4); }},
  };
  const QuadCase cmyk[] = {
      {"", [](const Quad &p, int x, int y, uint8_t *o) { memcpy(o, p.at(x, y), 4); }},
      {"EFX:IMAGE-CONTROL LUTNAME=\"ink.lkt\"",
       [](const Quad &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         o[0] = (uint8_t)(255 - s[0]), o[1] = (uint8_t)(s[1] / 2), o[2] = s[2], o[3] = (uint8_t)(255 - s[3]);
       }},
      {"EFX:MONOCHROME MODE=LUM,BLK", [](const Quad &p, int x, int y, uint8_t *o) { memset(o, p.at(x, y)[3], 4); }},
      {"EFX:PIXELLATE SIZE=5,4 COLOR=SAMPLE ALIGN=NO",
       [](const Quad &p, int x, int y, uint8_t *o) { memcpy(o, SampledCell(p, x, y), 4); }},
  };
  // The CMYK files first: the queue's last output is the last Targa file.
  std::string que;
  const auto inkOut = [&](size_t i) { return ui::JoinPath(dir, "ink" + std::to_string(i) + ".tif"); };
  const auto tgaOut = [&](size_t i) { return ui::JoinPath(dir, "out" + std::to_string(i) + ".tga"); };
  for (size_t i = 0; i < std::size(cmyk); i++)
    que += "FILE:OPEN FILENAME=\"inks.tif\"\n" + (cmyk[i].line.empty() ? "" : cmyk[i].line + "\nEDIT:APPLY-FULL\n") +
           "FILE:SAVE-AS FILENAME=\"ink" + std::to_string(i) + ".tif\"\nFILE:CLOSE\n";
  for (size_t i = 0; i < std::size(alpha); i++)
    que += "FILE:OPEN FILENAME=\"rgba.tga\"\n" + alpha[i].line + "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=\"out" +
           std::to_string(i) + ".tga\"\nFILE:CLOSE\n";
  WriteAll(ui::JoinPath(dir, "quads.que"), que);
  std::vector<Quad> first;
  for (int processors : {1, 3}) {
    for (size_t i = 0; i < std::size(cmyk); i++) DeleteFileA(inkOut(i).c_str());
    ASSERT_TRUE(
        program::PlayQueueWritingOutputs(dir, firstStart + "\nProcessorsInSystem, " + std::to_string(processors) + "\n",
                                         "quads.que", std::size(alpha), ".tga"))
        << processors;
    std::vector<Quad> got;
    for (size_t i = 0; i < std::size(cmyk); i++) {
      // The inks as the file holds them, by ImageMagick.
      Quad q{inks.w, inks.h, {}};
      if (hostcmd::Run("convert '" + hostcmd::HostPath(inkOut(i)) + "' -depth 8 cmyk:-", inkOut(i) + ".cmyk")) {
        const std::string raw = ReadAll(inkOut(i) + ".cmyk");
        q.px.assign(raw.begin(), raw.end());
      }
      got.push_back(q);
    }
    for (size_t i = 0; i < std::size(alpha); i++) {
      const tgafiles::Picture t = libfiles::ReadTargaWithAlpha(tgaOut(i));
      Quad q{t.w, t.h, std::vector<uint8_t>(t.px.size())};
      for (int y = 0; y < t.h; y++)
        for (int x = 0; x < t.w; x++) {
          const uint8_t *s = t.row(t.h - 1 - y) + x * 4;
          uint8_t *d = &q.px[((size_t)y * t.w + x) * 4];
          d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
        }
      got.push_back(q);
    }
    if (!first.empty()) {
      for (size_t i = 0; i < got.size(); i++) EXPECT_TRUE(got[i].px == first[i].px) << i << " at " << processors;
      continue;
    }
    first = got;
    for (size_t i = 0; i < got.size(); i++) {
      const bool isInk = i < std::size(cmyk);
      const QuadCase &c = isInk ? cmyk[i] : alpha[i - std::size(cmyk)];
      const Quad &src = isInk ? inks : rgba;
      ASSERT_EQ(got[i].px.size(), src.px.size()) << c.line;
      int wrong = 0;
      uint8_t want[4];
      for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++) {
          c.want(src, x, y, want);
          const uint8_t *is = got[i].at(x, y);
          for (int b = 0; b < 4; b++)
            if (is[b] != want[b] && wrong++ < 3)
              ADD_FAILURE() << (isInk ? "CMYK " : "RGBA ") << c.line << ": pixel " << x << "," << y << " byte " << b
                            << " is " << (int)is[b] << ", want " << (int)want[b];
        }
      EXPECT_EQ(wrong, 0) << c.line;
    }
  }
}

// A LUT file without a value, one too large to be a LUT file (over 16 MiB),
// or none at all, stops its line with the message naming it and saying
// what is wrong; the picture is saved unchanged.
TEST(ColourEffectRows, ABrokenOrMissingLutFileIsSaidAndChangesNothing) {
  const std::string dir = program::FirstStartFolder("colourfx_badlut");
  ASSERT_FALSE(dir.empty());
  const Pic in = Noise(9, 7, 39, false);
  ASSERT_TRUE(WriteTarga(in, ui::JoinPath(dir, "in.tga")));
  WriteAll(ui::JoinPath(dir, "words.lut"), "no numbers here\r\n");
  ASSERT_TRUE(libfiles::WriteLong(ui::JoinPath(dir, "huge.lut"), "255 254 253\n", (16u << 20) + 1));
  struct Bad {
    const char *file, *says;
  } bad[] = {{"words.lut", "Invalid LUT File"}, {"huge.lut", "Too Large"}, {"gone.lut", "not found"}};
  for (const Bad &b : bad) {
    WriteAll(ui::JoinPath(dir, "bad.que"), std::string("FILE:OPEN FILENAME=\"in.tga\"\nEFX:IMAGE-CONTROL LUTNAME=\"") +
                                               b.file + "\"\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=\"out.tga\"\n");
    DeleteFileA(ui::JoinPath(dir, "out.tga").c_str());
    Running r = program::StartIn(dir, "bad.que");
    ASSERT_TRUE(r.frame);
    HWND box = ui::WaitDialog(r.app.pid, nullptr, 2 * ui::kWait);
    ASSERT_TRUE(box) << b.file;
    // The file's name, in the text or as the box's caption, and what is wrong.
    const std::string text = ui::Text(box) + ": " + ui::ReadMessageBox(box).text;
    EXPECT_NE(text.find(b.file), std::string::npos) << text;
    EXPECT_NE(text.find(b.says), std::string::npos) << text;
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    // A later box (the queue's own) answered too.
    if (HWND more = ui::WaitDialog(r.app.pid, nullptr, ui::kAbsentWait)) {
      ui::PressButton(more, IDOK);
      ui::WaitGone(more);
    }
    ASSERT_TRUE(program::WaitQueueEnd(r.frame));
    program::Exit(r);
    // Whatever the queue went on to do, the image control changed no pixel.
    if (ui::FileExists(ui::JoinPath(dir, "out.tga"))) {
      EXPECT_TRUE(ReadTarga(ui::JoinPath(dir, "out.tga"), in.w, in.h).rgb == in.rgb) << b.file;
    }
  }
}

namespace {

HWND Control(HWND dlg, int id) { return ui::FindChild(dlg, {.id = id}); }
bool IsChecked(HWND dlg, int id) { return SendMessageA(Control(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool TypeInto(HWND dlg, int id, const std::string &text) {
  HWND control = Control(dlg, id);
  HWND edit = control ? ui::FindChild(control, {.cls = "Edit"}) : nullptr;
  if (!edit) return false;
  SendMessageA(edit, EM_SETSEL, 0, -1);
  return ui::PostChars(edit, text) && ui::WaitUntil([&] { return ui::Text(edit) == text; });
}

struct DialogCase {
  int command;
  const char *title;
  // What the user does in the dialog before OK.
  std::function<bool(const Running &, HWND)> set;
  std::function<void(const Pic &, int, int, uint8_t *)> want;
};

}  // namespace

// The middle columns of the range markers a bar shows: runs of columns that
// differ from the dialog's face.
std::vector<int> RangeMarkers(HWND bar) {
  const ui::Picture p = ui::Capture(bar, true);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  std::vector<int> middles;
  for (int x = 0, first = -1; x <= p.width; x++) {
    bool marked = false;
    for (int y = 0; y < p.height && x < p.width; y++) marked = marked || p.At(x, y) != face;
    if (marked && first < 0) first = x;
    if (!marked && first >= 0) middles.push_back((first + x) / 2), first = -1;
  }
  return middles;
}

// With the range low..high shown, the low marker is pressed on the range bar
// along the ramp and dragged by pixels: one level a pixel.
bool DragRangeMarker(HWND dlg, int barId, int rampId, int lowId, int low, int high, int by) {
  HWND bar = Control(dlg, barId), ramp = Control(dlg, rampId);
  RECT b{}, r{};
  if (!bar || !ramp || !GetClientRect(bar, &b) || !GetClientRect(ramp, &r)) return false;
  // The bar reaches 5 pixels past each end of the ramp, whose width spans 0..255.
  EXPECT_EQ(b.right, r.right + 10);
  auto column = [&](int v) { return 5 + v * (r.right - 1) / 255; };
  std::vector<int> shown;
  // The bar repaints its markers after the fields took the values typed.
  const auto placed = [&] {
    return shown.size() == 2 && std::abs(shown[0] - column(low)) <= 1 && std::abs(shown[1] - column(high)) <= 1;
  };
  ui::WaitUntil([&] { return shown = RangeMarkers(bar), placed(); });
  if (shown.size() != 2 || std::abs(shown[0] - column(low)) > 1 || std::abs(shown[1] - column(high)) > 1) {
    ADD_FAILURE() << "markers at " << (shown.empty() ? -1 : shown[0]) << " want " << column(low) << " and "
                  << column(high);
    return false;
  }
  const int y = b.bottom / 2;
  if (!ui::Drag(bar, {column(low), y}, {column(low) + by, y})) return false;
  const std::string want = std::to_string(low + by);
  return ui::WaitUntil([&] { return ui::Text(ui::FindChild(Control(dlg, lowId), {.cls = "Edit"})) == want; });
}

// Each options dialog at first-start settings, set by keys and clicks as a
// user sets it, then OK, Edit > Apply Full and Save As: the saved picture is
// the reference, and Undo gives the picture back for the next. All of it is
// recorded and played back to the same pictures. The image control loads its
// LUT through Load LUT's file dialog, and Save LUT writes the gamma type's
// table by its formula.
TEST(ColourEffectDialogs, EachDialogSetsWhatItsApplyDoes) {
  const std::string dir = program::FirstStartFolder("colourfx_dialogs");
  ASSERT_FALSE(dir.empty());
  const Pic in = Noise(29, 21, 6308, false);
  ASSERT_TRUE(WriteTarga(in, ui::JoinPath(dir, "in.tga")));
  WriteAll(ui::JoinPath(dir, "inv.lut"),
           LutText({[](int i) { return 255 - i; }, [](int i) { return 255 - i; }, [](int i) { return 255 - i; }}));
  uint8_t triplets[768];
  DefaultPaletteTriplets(triplets);
  const uint8_t entry5[3] = {triplets[17], triplets[16], triplets[15]};
  auto press = [](HWND dlg, int id) { return ui::PressButton(dlg, id); };
  const DialogCase cases[] = {
      {CMD_EfxMonochrome, "Monochrome Options", [&](const Running &, HWND d) { return press(d, MONO_LUM); },
       [](const Pic &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         o[0] = o[1] = o[2] = (uint8_t)((77 * s[0] + 151 * s[1] + 28 * s[2] + 128) >> 8);
       }},
      // The width typed goes into the height too.
      {CMD_EfxPixellate, "Pixellate Options",
       [&](const Running &, HWND d) {
         return TypeInto(d, IDC_PIXELLATE_WIDTH, "4") && ui::WaitUntil([&] {
                  return ui::Text(ui::FindChild(Control(d, IDC_PIXELLATE_HEIGHT), {.cls = "Edit"})) == "4";
                }) &&
                press(d, IDC_PIXELLATE_SAMPLE);
       },
       [](const Pic &p, int x, int y, uint8_t *o) {
         const int up = p.h - 1 - y, cellUp = up - up % 4;
         memcpy(o, p.at(x - x % 4 + 2, p.h - 1 - (cellUp + 2)), 3);
       }},
      {CMD_EfxPointillize, "Pointillize Options",
       [&](const Running &, HWND d) {
         return TypeInto(d, IDC_PT_WIDTH, "4") && TypeInto(d, IDC_PT_HEIGHT, "4") && press(d, IDC_PT_RECT) &&
                TypeInto(d, IDC_PT_OVERLAPX, "0") && TypeInto(d, IDC_PT_OVERLAPY, "0") && press(d, IDC_PT_IMAGE);
       },
       SquareDots},
      // The colours black and white a first start has; the low set point
      // dragged on the range bar from 100 to 128.
      {CMD_EfxHiCon, "Hi-Con Options",
       [&](const Running &, HWND d) {
         return TypeInto(d, IDC_HICON_HIGH, "128") && TypeInto(d, IDC_HICON_LOW, "100") &&
                DragRangeMarker(d, IDC_HICON_BAR, IDC_HICON_RAMP, IDC_HICON_LOW, 100, 128, 28);
       },
       [](const Pic &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         const int l = (std::max({s[0], s[1], s[2]}) + std::min({s[0], s[1], s[2]})) >> 1;
         o[0] = o[1] = o[2] = l > 128 ? 255 : 0;
       }},
      // The Palette button's editor marks the range: Set Range, a click moves
      // the start marker from 7 to 5, the end marker (9) dragged onto 5.
      {CMD_EfxPosterize, "Posterize Options",
       [&](const Running &r, HWND d) {
         if (!TypeInto(d, IDC_POSTER_RANGE1, "7") || !TypeInto(d, IDC_POSTER_RANGE1 + 1, "9") ||
             !press(d, IDC_POSTER_PALETTE))
           return false;
         HWND pal = ui::WaitTop({.title = "Color Palette", .pid = r.app.pid, .visible = true});
         if (!pal) return false;
         HWND grid = GetDlgItem(pal, IDC_PALETTE_GRID);
         EXPECT_TRUE(ui::IsShown(GetDlgItem(pal, IDC_RAMPS_SETRANGE)));
         if (!ui::PressButton(pal, IDC_RAMPS_SETRANGE) || !palettegrid::ClickPatch(grid, 5) ||
             !palettegrid::DragPatch(grid, 9, 5) || !ui::PressButton(pal, IDOK) || !ui::WaitGone(pal))
           return false;
         auto shows = [&](int id) { return ui::Text(ui::FindChild(Control(d, id), {.cls = "Edit"})); };
         EXPECT_TRUE(ui::WaitUntil([&] { return shows(IDC_POSTER_RANGE1) == "5"; })) << shows(IDC_POSTER_RANGE1);
         EXPECT_EQ(shows(IDC_POSTER_RANGE1 + 1), "5");
         return press(d, IDC_POSTER_LIT) && TypeInto(d, IDC_POSTER_SPIN1 + 2, "100") &&
                TypeInto(d, IDC_POSTER_SPIN1 + 3, "200") && shows(IDC_POSTER_RANGE1) == "5" &&
                shows(IDC_POSTER_RANGE1 + 1) == "5";
       },
       [&entry5](const Pic &p, int x, int y, uint8_t *o) {
         const uint8_t *s = p.at(x, y);
         const int l = (std::max({s[0], s[1], s[2]}) + std::min({s[0], s[1], s[2]})) >> 1;
         memcpy(o, l >= 100 && l <= 200 ? entry5 : s, 3);
       }},
      {CMD_EfxRemap, "Remap Options",
       [&](const Running &, HWND d) {
         return press(d, IDC_REMAP_CHECK1 + 1) && TypeInto(d, IDC_REMAP_SPIN1 + 6, "255") &&
                TypeInto(d, IDC_REMAP_SPIN1 + 7, "0");
       },
       [](const Pic &p, int x, int y, uint8_t *o) { InvertLightness(p.at(x, y), o); }},
      {CMD_EfxImageControl, "Image Control",
       [&](const Running &r, HWND d) {
         // HLS curves previewed only when let go: kept for the next time.
         return press(d, IDC_IMGCTL_LOADLUT) &&
                filedialogs::AnswerFileDialog(r.app.pid, "Load LUT File", ui::JoinPath(dir, "inv.lut")) &&
                press(d, IDC_IMGCTL_REALTIME + 3);
       },
       [](const Pic &p, int x, int y, uint8_t *o) {
         for (int b = 0; b < 3; b++) o[b] = (uint8_t)(255 - p.at(x, y)[b]);
       }},
  };
  ui::DebugWindow trace;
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
    ASSERT_TRUE(c.set(r, dlg)) << c.title;
    ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "colourfx_dialog" + std::to_string(i) + ".bmp"));
    ASSERT_TRUE(ui::PressButton(dlg, IDOK));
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
      return got.rgb.size() == in.rgb.size();
    }));
    Pic want = in;
    for (int y = 0; y < in.h; y++)
      for (int x = 0; x < in.w; x++) c.want(in, x, y, &want.rgb[((size_t)y * in.w + x) * 3]);
    int wrong = 0;
    for (size_t k = 0; k < want.rgb.size(); k++)
      if (got.rgb[k] != want.rgb[k] && wrong++ < 3)
        ADD_FAILURE() << c.title << ": pixel " << k / 3 % in.w << "," << k / 3 / in.w << " byte " << k % 3 << " is "
                      << (int)got.rgb[k] << ", want " << (int)want.rgb[k];
    EXPECT_EQ(wrong, 0) << c.title;
    saved.push_back(got);
    ASSERT_TRUE(program::WaitPictureFree(r));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
    ASSERT_TRUE(ui::WaitUntil([&] { return program::WaitPictureFree(r); }));
  }
  // The recorded lines played on the picture as it was: each dialog's line
  // with its values (the image control's with the LUT file it loaded), the
  // apply, the save and the undo give the same pictures again.
  // The picture saved under another name, not recorded: the last output is no longer its file.
  const auto output = [&](size_t i) { return ui::JoinPath(dir, "dialog" + std::to_string(i) + ".tga"); };
  std::vector<std::string> outputs;
  for (size_t i = 0; i < saved.size(); i++) outputs.push_back(output(i));
  const ::testing::AssertionResult played = program::PlayRecordingAgain(r, ui::JoinPath(dir, "base.tga"), outputs);
  if (!played) {
    for (const std::string &line : trace.Lines()) printf("%s\n", line.c_str());
    if (HWND box = ui::FindDialog(r.app.pid))
      printf("box: %s %s\n", ui::Text(box).c_str(), ui::ReadMessageBox(box).text.c_str());
  }
  ASSERT_TRUE(played);
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  for (size_t i = 0; i < saved.size(); i++)
    EXPECT_TRUE(ReadTarga(output(i), in.w, in.h).rgb == saved[i].rgb) << cases[i].title << " played back";
  // Gamma 200 in the image control, written by Save LUT: each table entry
  // trunc(sqrt(255 i) + 0.5), 20 to a line; no curve file beside it.
  HWND dlg = program::PickUntilDialog(r, CMD_EfxImageControl, "Image Control");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(IsChecked(dlg, IDC_IMGCTL_REALTIME) && IsChecked(dlg, IDC_IMGCTL_REALTIME + 3));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_LINE + 1));
  ASSERT_TRUE(
      ui::WaitUntil([&] { return ui::Text(ui::FindChild(Control(dlg, IDC_IMGCTL_VALUE), {.cls = "Edit"})) == "100"; }));
  ASSERT_TRUE(TypeInto(dlg, IDC_IMGCTL_VALUE, "200"));
  WriteAll(ui::JoinPath(dir, "gamma.ctl"), "stale");
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_SAVELUT));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Save LUT File", ui::JoinPath(dir, "gamma.lut")));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(dir, "gamma.lut")); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(r);
  std::string want;
  for (int c = 0; c < 3; c++) {
    for (int i = 0; i < 256; i++) {
      char cell[8];
      snprintf(cell, sizeof cell, "%4d", i == 0 ? 0 : i == 255 ? 255 : (int)std::trunc(std::sqrt(255.0 * i) + 0.5));
      if (i && i % 20 == 0) want += "\n";
      want += cell;
    }
    want += "\n";
  }
  EXPECT_EQ(ReadAll(ui::JoinPath(dir, "gamma.lut")), want);
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, "gamma.ctl")));
  EXPECT_EQ(program::IniValue(dir, "ImageCtrlProxyUpdate"), "1");
}

namespace {

// The numbers of a LUT or curve file in order.
std::vector<int> Numbers(const std::string &text) {
  std::vector<int> out;
  for (const char *s = text.c_str(); *s;) {
    char *end;
    const long v = strtol(s, &end, 10);
    if (end == s) {
      s++;
      continue;
    }
    out.push_back((int)v), s = end;
  }
  return out;
}

// The middle column of each of the densitometer readout's red, green and blue
// markers (-1 for a colour it does not show).
std::vector<int> MarkerColumns(HWND readout) {
  const ui::Picture p = ui::Capture(readout, true);
  std::vector<int> columns;
  for (COLORREF colour : {RGB(255, 0, 0), RGB(0, 192, 0), RGB(0, 0, 255)}) {
    int first = -1, last = -1;
    for (int y = 0; y < p.height; y++)
      for (int x = 0; x < p.width; x++)
        if (p.At(x, y) == colour) first = first < 0 ? x : std::min(first, x), last = std::max(last, x);
    columns.push_back(first < 0 ? -1 : (first + last) / 2);
  }
  return columns;
}

}  // namespace

// The curve graph edited by the mouse as a user edits it, every channel at
// once, checked through Save LUT: a click far from the curve adds nothing, a
// click on it adds a point; a point dragged past the top stops at 255, a
// right click takes the last drag back; Shift-click deletes a point; the
// free type draws the table with no gaps between mouse samples. The graph is
// square; the preview follows a drag while it runs in Real Time, only once
// the button is let go in Delay; the densitometer picks from the preview and
// reads direct or through a loaded LUT.
TEST(ColourEffectDialogs, CurveGraphTakesTheMouse) {
  const std::string dir = program::FirstStartFolder("colourfx_curves");
  ASSERT_FALSE(dir.empty());
  // One colour all over: the preview's middle and any pick show it.
  Pic flat{29, 21, {}};
  for (int i = 0; i < flat.w * flat.h; i++) flat.rgb.insert(flat.rgb.end(), {200, 100, 30});
  ASSERT_TRUE(WriteTarga(flat, ui::JoinPath(dir, "in.tga")));
  WriteAll(ui::JoinPath(dir, "inv.lut"),
           LutText({[](int i) { return 255 - i; }, [](int i) { return 255 - i; }, [](int i) { return 255 - i; }}));
  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  HWND dlg = program::PickUntilDialog(r, CMD_EfxImageControl, "Image Control");
  ASSERT_TRUE(dlg);
  HWND graph = Control(dlg, IDC_IMGCTL_GRAPH), preview = Control(dlg, IDC_PREVIEW),
       readout = Control(dlg, IDC_IMGCTL_READOUT);
  ASSERT_TRUE(graph && preview && readout);
  // The curve types and the densitometer's pick wear their bitmaps.
  for (int id : {IDC_IMGCTL_LINE, IDC_IMGCTL_LINE + 1, IDC_IMGCTL_LINE + 2, IDC_IMGCTL_FREE, IDC_IMGCTL_PICK})
    EXPECT_TRUE(SendMessageA(Control(dlg, id), BM_GETIMAGE, IMAGE_BITMAP, 0)) << id;
  // Square, in the column it was laid out in (the readout's).
  RECT client = ui::ClientRect(graph);
  EXPECT_EQ(client.right, client.bottom);
  const RECT graphAt = ui::WindowRect(graph), readoutAt = ui::WindowRect(readout);
  EXPECT_NEAR(graphAt.left + graphAt.right, readoutAt.left + readoutAt.right, 2);
  // A first start refreshes the preview in real time for both kinds of curve.
  EXPECT_TRUE(IsChecked(dlg, IDC_IMGCTL_REALTIME) && IsChecked(dlg, IDC_IMGCTL_REALTIME + 2));
  EXPECT_FALSE(IsChecked(dlg, IDC_IMGCTL_REALTIME + 1) || IsChecked(dlg, IDC_IMGCTL_REALTIME + 3));
  const int w = client.right - 3, h = client.bottom - 3;
  ASSERT_GT(w, 100);
  // A level point's pixel: x to the right, y up from the bottom.
  auto at = [&](int x, int y) { return POINT{(x * w + 127) / 255 + 1, h - (y * h + 127) / 255 + 1}; };
  int saves = 0;
  // Save LUT: the first channel's table and the curve file's points (x, y of the first channel).
  // The curve file comes after the LUT: wait for it when the curve type writes one.
  auto save = [&](std::vector<int> *table, std::vector<std::pair<int, int>> *points, bool curveFile) {
    const std::string name = ui::JoinPath(dir, "c" + std::to_string(saves++) + ".lut");
    const std::string curveName = name.substr(0, name.size() - 4) + ".CTL";
    // Clicked, not posted: a posted press comes before the clicks on the
    // graph that the dialog's thread has not read yet, and its file dialog
    // would then take them.
    HWND button = Control(dlg, IDC_IMGCTL_SAVELUT);
    const RECT b = ui::ClientRect(button);
    if (!ui::Click(button, b.right / 2, b.bottom / 2) ||
        !filedialogs::AnswerFileDialog(r.app.pid, "Save LUT File", name) || !ui::WaitUntil([&] {
          return Numbers(ReadAll(name)).size() >= 768 && (!curveFile || Numbers(ReadAll(curveName)).size() >= 18);
        }))
      return false;
    ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "colourfx_curves" + std::to_string(saves) + ".bmp"));
    const std::vector<int> all = Numbers(ReadAll(name));
    table->assign(all.begin(), all.begin() + 256);
    points->clear();
    const std::vector<int> curve = Numbers(ReadAll(curveName));
    for (size_t k = 0; k + 5 < curve.size(); k += 6) points->push_back({curve[k], curve[k + 1]});
    return true;
  };
  std::vector<int> table;
  std::vector<std::pair<int, int>> points;
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_FREE - 1));
  // The preview's middle, unchanged while the curves are the identity.
  auto middle = [&] {
    const ui::Picture p = ui::Capture(preview, true);
    return p.At(p.width / 2, p.height / 2);
  };
  ASSERT_TRUE(ui::WaitUntil([&] { return middle() == RGB(200, 100, 30); }));
  // The middle point 40 pixels up, held there: in Real Time the preview has
  // changed before the button is let go; in Delay not until then. A right
  // click takes each drag back.
  for (int delay : {0, 1}) {
    ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_REALTIME + delay));
    bool whileHeld = false;
    ASSERT_TRUE(ui::Drag(graph, at(128, 128), POINT{at(128, 128).x, at(128, 128).y - 40}, 4, [&] {
      if (delay) {
        ui::Pause(600);
        whileHeld = middle() != RGB(200, 100, 30);
      } else {
        whileHeld = ui::WaitUntil([&] { return middle() != RGB(200, 100, 30); });
      }
    }));
    EXPECT_EQ(whileHeld, !delay) << (delay ? "Delay" : "Real Time");
    EXPECT_TRUE(ui::WaitUntil([&] { return middle() != RGB(200, 100, 30); })) << delay;
    ASSERT_TRUE(ui::Click(graph, at(40, 200).x, at(40, 200).y, ui::kRight));
    ASSERT_TRUE(ui::WaitUntil([&] { return middle() == RGB(200, 100, 30); })) << delay;
  }
  // A field change in Delay still renders once the field rests: contrast -50
  // turns the line over.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_LINE));
  ASSERT_TRUE(TypeInto(dlg, IDC_IMGCTL_VALUE, "-50"));
  auto inverted = [](int i) { return std::clamp((int)std::trunc((-128.0 - 255.0 * i) / 256) + 255, 0, 255); };
  EXPECT_TRUE(ui::WaitUntil([&] { return middle() == RGB(inverted(200), inverted(100), inverted(30)); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_LINE));  // the same type again: reset
  ASSERT_TRUE(ui::WaitUntil([&] { return middle() == RGB(200, 100, 30); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_REALTIME));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_FREE - 1));
  ASSERT_TRUE(ui::Click(graph, at(100, 200).x, at(100, 200).y));  // far: nothing
  ASSERT_TRUE(ui::Click(graph, at(100, 102).x, at(100, 102).y));  // near: a point at x 100
  ASSERT_TRUE(ui::Drag(graph, at(128, 128), POINT{at(128, 128).x, -30}));
  ASSERT_TRUE(ui::Click(graph, at(40, 200).x, at(40, 200).y, ui::kRight));  // the drag taken back
  ASSERT_TRUE(save(&table, &points, true));
  EXPECT_EQ(table[128], 128);
  ASSERT_EQ(points.size(), 8u);
  EXPECT_NEAR(points[3].first, 100, 1);
  EXPECT_EQ(points[3].second, points[3].first);
  ASSERT_TRUE(ui::Drag(graph, at(128, 128), POINT{at(128, 128).x, -30}));
  ASSERT_TRUE(ui::Drag(graph, at(128, 255), at(128, 64)));
  ASSERT_TRUE(
      ui::ClickWith(graph, at(points[3].first, points[3].first).x, at(points[3].first, points[3].first).y, ui::kShift));
  ASSERT_TRUE(save(&table, &points, true));
  ASSERT_EQ(points.size(), 7u);
  EXPECT_EQ(points[3].first, 128);
  // Past the top it stopped at 255, so the way down ends near 64.
  EXPECT_NEAR(points[3].second, 64, 6);
  EXPECT_EQ(table[128], points[3].second);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 255);
  // Free-hand from the top left to the bottom right in two long moves.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_FREE));
  ASSERT_TRUE(ui::Drag(graph, at(0, 255), at(255, 0), 2));
  ASSERT_TRUE(save(&table, &points, false));
  EXPECT_TRUE(points.empty());
  for (int x = 0; x < 256; x++) {
    EXPECT_NEAR(table[x], 255 - x, 3) << x;
    if (x) {
      EXPECT_LE(table[x], table[x - 1]) << x;
    }
  }
  // Each model family keeps its curve type: gamma chosen with HLS, the free
  // type back with RGB, gamma again with HLS.
  HWND value = Control(dlg, IDC_IMGCTL_VALUE);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_HLS));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_LINE + 1));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Control(dlg, 30716)) == "Ga&mma" && ui::IsEnabled(value); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_RGB));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(value); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_HLS));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Control(dlg, 30716)) == "Ga&mma" && ui::IsEnabled(value); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_RGB));
  // The densitometer through a loaded LUT, then direct: the pick, shown
  // pressed while it runs, takes the colour under a click on the preview,
  // and a right click ends it.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_LOADLUT));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Load LUT File", ui::JoinPath(dir, "inv.lut")));
  ASSERT_TRUE(ui::PressButton(dlg, IC_THRULUT));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_PICK));
  HWND pick = Control(dlg, IDC_IMGCTL_PICK);
  EXPECT_TRUE(ui::WaitUntil([&] { return (SendMessageA(pick, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }));
  const RECT previewAt = ui::ClientRect(preview);
  ASSERT_TRUE(ui::Click(preview, previewAt.right / 2, previewAt.bottom / 2));
  const int span = ui::ClientRect(readout).right - 7;
  auto column = [&](int level) { return 3 + level * span / 255; };
  const std::vector<int> thruLut{column(55), column(155), column(225)};
  EXPECT_TRUE(ui::WaitUntil([&] { return MarkerColumns(readout) == thruLut; }))
      << MarkerColumns(readout)[0] << " " << MarkerColumns(readout)[1] << " " << MarkerColumns(readout)[2];
  ASSERT_TRUE(ui::Click(preview, previewAt.right / 2, previewAt.bottom / 2, ui::kRight));
  EXPECT_TRUE(ui::WaitUntil([&] { return (SendMessageA(pick, BM_GETSTATE, 0, 0) & BST_PUSHED) == 0; }));
  ASSERT_TRUE(ui::PressButton(dlg, IC_DIRECT));
  const std::vector<int> direct{column(200), column(100), column(30)};
  EXPECT_TRUE(ui::WaitUntil([&] { return MarkerColumns(readout) == direct; }));
  ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "colourfx_densitometer.bmp"));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  // Cancel let the loaded tables go: opened again, the preview is the picture.
  dlg = program::PickUntilDialog(r, CMD_EfxImageControl, "Image Control");
  ASSERT_TRUE(dlg);
  preview = Control(dlg, IDC_PREVIEW);
  EXPECT_TRUE(ui::WaitUntil([&] { return middle() == RGB(200, 100, 30); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  // A CMYK picture: only the CMY model, with the four ink boxes.
  WriteAll(ui::JoinPath(dir, "inks.cmyk"), std::string(8 * 6 * 4, '\x40'));
  ASSERT_TRUE(
      hostcmd::Run("convert -size 8x6 -depth 8 'cmyk:" + hostcmd::HostPath(ui::JoinPath(dir, "inks.cmyk")) + "' tiff:-",
                   ui::JoinPath(dir, "inks.tif")));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileOpen));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Open Image File", ui::JoinPath(dir, "inks.tif")));
  ASSERT_TRUE(ui::WaitUntil([&] { return program::ImageWindows(r.frame).size() == 2; }));
  ASSERT_TRUE(program::WaitPictureFree(r));
  dlg = program::PickUntilDialog(r, CMD_EfxImageControl, "Image Control");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(IsChecked(dlg, IDC_IMGCTL_CMY));
  EXPECT_FALSE(ui::IsEnabled(Control(dlg, IDC_IMGCTL_RGB)) || ui::IsEnabled(Control(dlg, IDC_IMGCTL_HLS)));
  for (int k = 0; k < 4; k++) EXPECT_TRUE(ui::IsShown(Control(dlg, IDC_IMGCTL_CMYK1 + k))) << k;
  for (int k = 0; k < 3; k++) EXPECT_FALSE(ui::IsShown(Control(dlg, IDC_IMGCTL_CHANNEL1 + k))) << k;
  ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "colourfx_cmyk.bmp"));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(r);
}

// The image control's picture of the whole image shows it through the tables
// the dialog holds, top row at the top: the identity first, then a loaded
// inverting LUT, and what it draws is what Edit > Apply Full then gives.
// While the densitometer picks, clicks that reach the image window do
// nothing though the fill tool is current; when the pick ends the tool works
// again.
TEST(ColourEffectDialogs, ThePictureShowsTheApplyAndAPickKeepsTheToolOff) {
  const std::string dir = program::FirstStartFolder("colourfx_thumbnail");
  ASSERT_FALSE(dir.empty());
  // Not a multiple of anything: a turned or shifted row shows.
  const Pic in = Noise(37, 23, 11, false);
  ASSERT_TRUE(WriteTarga(in, ui::JoinPath(dir, "in.tga")));
  WriteAll(ui::JoinPath(dir, "inv.lut"),
           LutText({[](int i) { return 255 - i; }, [](int i) { return 255 - i; }, [](int i) { return 255 - i; }}));
  Pic inverted = in;
  for (uint8_t &b : inverted.rgb) b = (uint8_t)(255 - b);
  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutA(r.frame, WM_COMMAND, CMD_ToolsFills, 0, SMTO_NORMAL, ui::kWait, &answer));
  HWND dlg = program::PickUntilDialog(r, CMD_EfxImageControl, "Image Control");
  ASSERT_TRUE(dlg);
  HWND thumb = Control(dlg, IDC_PREVIEWIMAGE), pick = Control(dlg, IDC_IMGCTL_PICK);
  ASSERT_TRUE(thumb && pick);
  // Whether a capture of the picture box holds want, one screen pixel an
  // image pixel, top row at the top, wherever the box centres it.
  auto holds = [&](const ui::Picture &screen, const Pic &want) {
    for (int oy = 0; oy + want.h <= screen.height; oy++)
      for (int ox = 0; ox + want.w <= screen.width; ox++) {
        bool same = true;
        for (int y = 0; y < want.h && same; y++)
          for (int x = 0; x < want.w && same; x++) {
            const COLORREF c = screen.At(ox + x, oy + y);
            const uint8_t *w = want.at(x, y);
            same = GetRValue(c) == w[0] && GetGValue(c) == w[1] && GetBValue(c) == w[2];
          }
        if (same) return true;
      }
    return false;
  };
  EXPECT_TRUE(ui::WaitUntil([&] { return holds(ui::Capture(thumb, true), in); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_LOADLUT));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Load LUT File", ui::JoinPath(dir, "inv.lut")));
  EXPECT_TRUE(ui::WaitUntil([&] { return holds(ui::Capture(thumb, true), inverted); }));
  const ui::Picture drawn = ui::Capture(thumb, true);
  // Clicks handed to the image window during the pick; a right click ends it.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_IMGCTL_PICK));
  ASSERT_TRUE(ui::WaitUntil([&] { return (SendMessageA(pick, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }));
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 3));
  ASSERT_TRUE(ui::PostClick(r.pane, 20, 12));
  ASSERT_TRUE(ui::Click(thumb, 2, 2, ui::kRight));
  ASSERT_TRUE(ui::WaitUntil([&] { return (SendMessageA(pick, BM_GETSTATE, 0, 0) & BST_PUSHED) == 0; }));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(program::WaitPictureFree(r));
  HWND ask = program::PickUntilDialog(r, CMD_EditApplyFull);
  ASSERT_TRUE(ask && ui::PressButton(ask, IDOK) && ui::WaitGone(ask));
  auto save = [&](const std::string &name) {
    const std::string out = ui::JoinPath(dir, name);
    EXPECT_TRUE(program::WaitPictureFree(r));
    HWND box = program::PickUntilDialog(r, CMD_FileSaveAs, "Save Image File");
    EXPECT_TRUE(box && filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", out));
    Pic got;
    ui::WaitUntil([&] {
      if (ui::FileExists(out)) got = ReadTarga(out, in.w, in.h);
      return got.rgb.size() == in.rgb.size();
    });
    return got;
  };
  const Pic applied = save("applied.tga");
  EXPECT_TRUE(holds(drawn, applied));
  EXPECT_TRUE(applied.rgb == inverted.rgb);
  // The fill tool again: a click fills at the pixel.
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::WaitUntil([&] { return holds(ui::Capture(r.pane, true), applied); }));
  ASSERT_TRUE(ui::PostClick(r.pane, 3, 3));
  EXPECT_TRUE(ui::WaitUntil([&] { return !holds(ui::Capture(r.pane, true), applied); }, ui::kStartWait));
  program::ExitDiscarding(r);
}
