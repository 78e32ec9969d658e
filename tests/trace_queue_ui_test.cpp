// IMAGE:TRACE played by the real program from a queue, at a first start's
// settings, on Targa pictures made by netpbm from shapes drawn here; the
// lassos saved by LASSO:SAVE are read back by the test's reader of the
// objects file layout (tests/tools/zaofile.py) and placed in pixels: a
// document unit is maxSide / 32768 of a pixel, y counted up from the bottom
// row. The log of the queue must stay free of errors.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::WriteAll;

// A picture drawn by a function of the pixel (top row first): grey, or an
// RGB triple.
struct Picture {
  const char *name;
  int w, h;
  std::function<unsigned(int x, int y)> rgb;  // 0xRRGGBB
};

unsigned White(bool in) { return in ? 0xFFFFFF : 0; }

const Picture kPictures[] = {
    {"rect", 64, 64, [](int x, int y) { return White(x >= 10 && x <= 49 && y >= 12 && y <= 41); }},
    {"ring", 64, 64,
     [](int x, int y) {
       return White(x >= 8 && x <= 55 && y >= 8 && y <= 55 && !(x >= 20 && x <= 43 && y >= 20 && y <= 43));
     }},
    {"bits", 64, 64,
     [](int x, int y) {
       return White((x == 5 && y == 5) || ((x == 20 || x == 21) && y == 5) ||
                    (x >= 30 && x <= 50 && y >= 30 && y <= 50));
     }},
    {"ramp", 256, 16, [](int x, int) { return (unsigned)(x * 0x010101); }},
    {"hue", 64, 64, [](int x, int y) { return x >= 20 && x <= 40 && y >= 24 && y <= 44 ? 0xFF0000u : 0x808080u; }},
    {"disc", 128, 128, [](int x, int y) { return White((x - 64) * (x - 64) + (y - 64) * (y - 64) <= 40 * 40); }},
    {"square", 64, 64, [](int x, int y) { return White(x >= 12 && x <= 51 && y >= 12 && y <= 51); }},
    {"two", 64, 64,
     [](int x, int y) {
       return White((x >= 5 && x <= 20 && y >= 5 && y <= 20) || (x >= 40 && x <= 55 && y >= 40 && y <= 55));
     }},
};

const Picture &Find(const std::string &name) {
  for (const Picture &p : kPictures)
    if (name == p.name) return p;
  return kPictures[0];
}

std::string Ppm(const Picture &p) {
  std::string s = "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n";
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      const unsigned c = p.rgb(x, y);
      s += (char)(c >> 16), s += (char)(c >> 8), s += (char)c;
    }
  return s;
}

// A first start's folder with every picture as a netpbm Targa file.
const std::string &Folder() {
  static const std::string dir = [] {
    const std::string d = program::FirstStartFolder("trace_queue");
    if (d.empty()) return std::string();
    for (const Picture &p : kPictures) {
      const std::string ppm = ui::JoinPath(d, std::string(p.name) + ".ppm");
      if (!WriteAll(ppm, Ppm(p)) || !hostcmd::Run("ppmtotga -rgb -norle '" + hostcmd::HostPath(ppm) + "'",
                                                  ui::JoinPath(d, std::string(p.name) + ".tga")))
        return std::string();
    }
    return d;
  }();
  return dir;
}

std::string Play(const std::string &dir, const std::string &name, const std::string &lines) {
  return program::PlayQueueWithLog(dir, name, lines);
}

// One traced picture: its lassos saved to <out>.zao. Tracing waits for a
// lasso tool, as the menu item does.
std::string Trace(const std::string &picture, const std::string &words, const std::string &out) {
  return "FILE:OPEN FILENAME=" + picture + ".tga\r\nTOOLS:PICK\r\nIMAGE:TRACE " + words +
         " TRACE=YES\r\nLASSO:SAVE FILENAME=" + out + ".zao\r\nFILE:CLOSE\r\n";
}

// A saved path's point in pixels of the picture (x, and y from the top).
struct Node {
  double x, y, inX, inY, outX, outY;
  long flags;
};
using Lasso = std::vector<Node>;

std::vector<Lasso> Lassos(const std::string &dir, const std::string &name) {
  std::vector<Lasso> out;
  const std::string path = ui::JoinPath(dir, name + ".zao"), text = path + ".txt";
  const Picture &p = Find(name.substr(0, name.find('_')));
  const double unit = 32768.0 / std::max(p.w, p.h);
  const std::string tool =
      "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) + "'";
  if (!ui::FileExists(path) || !hostcmd::Run(tool + " points '" + hostcmd::HostPath(path) + "'", text)) return out;
  std::istringstream lines(ReadAll(text));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int type = -1;
    words >> type;
    if (type != 2) continue;
    out.emplace_back();
    for (std::string point; words >> point;) {
      std::vector<long> v;
      std::istringstream parts(point);
      for (std::string value; std::getline(parts, value, ',');) v.push_back(std::atol(value.c_str()));
      if (v.size() != 7) continue;
      auto px = [&](long d) { return d / unit; };
      auto py = [&](long d) { return p.h - 1 - d / unit; };
      out.back().push_back({px(v[0]), py(v[1]), px(v[2]), py(v[3]), px(v[4]), py(v[5]), v[6]});
    }
  }
  return out;
}

struct Box {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};
Box Bounds(const Lasso &l) {
  Box b;
  for (const Node &n : l)
    b.left = std::min(b.left, n.x), b.right = std::max(b.right, n.x), b.top = std::min(b.top, n.y),
    b.bottom = std::max(b.bottom, n.y);
  return b;
}

bool Near(double a, double b, double tolerance = 1.0) { return std::fabs(a - b) <= tolerance; }

TEST(TraceQueue, RegionsBecomeLassos) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  const std::string lines =
      Trace("rect", "METHOD=MAX RANGE=127,255 CURVE=LINE MERGEPTS=NO", "rect") +
      Trace("ring", "METHOD=MAX RANGE=127,255 CURVE=LINE MERGEPTS=NO", "ring") +
      Trace("bits", "METHOD=MAX RANGE=127,255 CURVE=LINE MERGEPTS=YES", "bits") +
      Trace("ramp", "METHOD=AVG RANGE=200,50 CURVE=LINE MERGEPTS=NO", "ramp") +
      Trace("hue", "METHOD=HUE RANGE=0,10 CURVE=LINE MERGEPTS=NO", "hue") +
      Trace("disc", "METHOD=MAX RANGE=127,255 CURVE=BEZIER TOLERANCE=4 INFLSEGS=3 MERGEPTS=NO", "disc") +
      Trace("square", "METHOD=MAX RANGE=127,255 CURVE=BEZIER INFLSEGS=0 MERGEPTS=NO", "square") +
      Trace("two", "METHOD=MAX RANGE=127,255 CURVE=LINE MERGEPTS=NO AREA=WINDOW WIN=30,30,63,63", "two");
  EXPECT_EQ(Play(dir, "regions", lines), "");

  // The rectangle: one lasso on its four corner pixels.
  {
    const auto got = Lassos(dir, "rect");
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 4u);
    const double corners[4][2] = {{10, 12}, {49, 12}, {49, 41}, {10, 41}};
    for (const auto &c : corners)
      EXPECT_TRUE(
          std::any_of(got[0].begin(), got[0].end(), [&](const Node &n) { return Near(n.x, c[0]) && Near(n.y, c[1]); }))
          << c[0] << "," << c[1];
  }
  // The ring: its outer edge and its hole's.
  {
    const auto got = Lassos(dir, "ring");
    ASSERT_EQ(got.size(), 2u);
    const Box outer = Bounds(got[0]), inner = Bounds(got[1]);
    EXPECT_TRUE(Near(outer.left, 8) && Near(outer.top, 8) && Near(outer.right, 55) && Near(outer.bottom, 55));
    EXPECT_TRUE(Near(inner.left, 19) && Near(inner.top, 19) && Near(inner.right, 44) && Near(inner.bottom, 44));
  }
  // A lone pixel and a merged pair make none; the square does.
  {
    const auto got = Lassos(dir, "bits");
    ASSERT_EQ(got.size(), 1u);
    const Box b = Bounds(got[0]);
    EXPECT_TRUE(Near(b.left, 30) && Near(b.right, 50));
  }
  // The wrapped range: the two outer bands of the ramp.
  {
    const auto got = Lassos(dir, "ramp");
    ASSERT_EQ(got.size(), 2u);
    std::vector<Box> boxes = {Bounds(got[0]), Bounds(got[1])};
    std::sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) { return a.left < b.left; });
    EXPECT_TRUE(Near(boxes[0].left, 0) && Near(boxes[0].right, 50)) << boxes[0].left << ".." << boxes[0].right;
    EXPECT_TRUE(Near(boxes[1].left, 200) && Near(boxes[1].right, 255)) << boxes[1].left << ".." << boxes[1].right;
  }
  // Grey has no hue: only the red square is inside.
  {
    const auto got = Lassos(dir, "hue");
    ASSERT_EQ(got.size(), 1u);
    const Box b = Bounds(got[0]);
    EXPECT_TRUE(Near(b.left, 20) && Near(b.top, 24) && Near(b.right, 40) && Near(b.bottom, 44));
  }
  // The disc: few Bezier nodes whose curves stay near its boundary pixels.
  {
    const auto got = Lassos(dir, "disc");
    ASSERT_EQ(got.size(), 1u);
    const Lasso &l = got[0];
    std::vector<std::pair<int, int>> edge;
    auto in = [](int x, int y) { return (x - 64) * (x - 64) + (y - 64) * (y - 64) <= 40 * 40; };
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++)
        if (in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))) edge.push_back({x, y});
    EXPECT_GE(l.size(), 4u);
    EXPECT_LT(l.size() * 8, edge.size());
    double worst = 0;
    for (size_t i = 0; i < l.size(); i++) {
      const Node &a = l[i], &b = l[(i + 1) % l.size()];
      for (int k = 0; k < 32; k++) {
        const double s = k / 32.0, w0 = (1 - s) * (1 - s) * (1 - s), w1 = 3 * s * (1 - s) * (1 - s),
                     w2 = 3 * s * s * (1 - s), w3 = s * s * s;
        const double x = w0 * a.x + w1 * a.outX + w2 * b.inX + w3 * b.x,
                     y = w0 * a.y + w1 * a.outY + w2 * b.inY + w3 * b.y;
        double best = 1e9;
        for (const auto &e : edge) best = std::min(best, std::hypot(e.first - x, e.second - y));
        worst = std::max(worst, best);
      }
    }
    EXPECT_LE(worst, 2.5);
  }
  // The square with no segment rule: four cusp nodes on its corners.
  {
    const auto got = Lassos(dir, "square");
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 4u);
    for (const Node &n : got[0]) {
      EXPECT_TRUE(n.flags & 0x8) << n.flags;
      EXPECT_TRUE((Near(n.x, 12) || Near(n.x, 51)) && (Near(n.y, 12) || Near(n.y, 51))) << n.x << "," << n.y;
    }
  }
  // A box traces only what lies in it.
  {
    const auto got = Lassos(dir, "two");
    ASSERT_EQ(got.size(), 1u);
    const Box b = Bounds(got[0]);
    EXPECT_TRUE(Near(b.left, 40) && Near(b.right, 55)) << b.left << ".." << b.right;
  }
}

// After a trace Apply Tool colours the traced regions: the ring (its hole
// left alone) and a square beside it; the rest of the picture keeps its
// bytes, with one pixel of leeway along each edge. One undo takes every
// traced lasso away again.
TEST(TraceQueue, ApplyColoursTheTracedRegionsAndUndoRemovesTheLassos) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  const std::string colour = "CALCULATE:NORMAL\r\nCOLOR:PRIMARY RGB=250,20,120\r\nAPPLY:COLOR\r\n";
  const std::string lines =
      "FILE:OPEN FILENAME=ring.tga\r\nTOOLS:PICK\r\nIMAGE:TRACE METHOD=MAX RANGE=127,255 CURVE=LINE TRACE=YES\r\n" +
      colour + "TOOLS:PICK\r\nEDIT:APPLY-TOOL\r\nFILE:SAVE-AS FILENAME=applied.tga\r\nFILE:CLOSE\r\n";
  EXPECT_EQ(Play(dir, "apply", lines), "");
  const libfiles::Rgb got = libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", ui::JoinPath(dir, "applied.tga")));
  ASSERT_EQ(got.w, 64);
  ASSERT_EQ(got.h, 64);
  const Picture &ring = Find("ring");
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < 64 && y < 64 && ring.rgb(x, y) != 0; };
  int coloured = 0, kept = 0;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      bool edge = false;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) edge = edge || in(x + dx, y + dy) != in(x, y);
      if (edge) continue;
      const unsigned want = in(x, y) ? 0xFA1478 : ring.rgb(x, y);
      const unsigned have =
          (unsigned)got.at(x, y, 0) << 16 | (unsigned)got.at(x, y, 1) << 8 | (unsigned)got.at(x, y, 2);
      EXPECT_EQ(have, want) << x << "," << y;
      (in(x, y) ? coloured : kept)++;
    }
  EXPECT_GT(coloured, 800);
  EXPECT_GT(kept, 2000);

  // Traced, undone once, then saved: no lasso is left to save.
  const std::string undone = ui::JoinPath(dir, "undone.zao");
  DeleteFileA(undone.c_str());
  Play(dir, "undo",
       "FILE:OPEN FILENAME=two.tga\r\nTOOLS:PICK\r\nIMAGE:TRACE METHOD=MAX RANGE=127,255 CURVE=LINE AREA=FULL "
       "TRACE=YES\r\n"
       "LASSO:UNDO\r\nLASSO:SAVE FILENAME=undone.zao\r\nFILE:CLOSE\r\n");
  EXPECT_TRUE(Lassos(dir, "undone").empty());
}

}  // namespace
