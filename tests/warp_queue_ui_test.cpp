// IMAGE:WARP played by the real program from a queue, at a first start's
// settings: mesh files written by tests/tools/meshfile.py from the file's
// layout, pictures made by netpbm, results saved by the queue and read back
// by netpbm, compared with formulas, ImageMagick, a paste of the same
// pixels, and tests/tools/warpref.py (a plain reference of the passes).
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int W = 64, H = 48;    // pic.tga
constexpr int SW = 20, SH = 15;  // small.tga, the clipboard's picture
constexpr int BW = 80, BH = 60;  // big.tga

using libfiles::Rgb;

// Smooth pictures, so that a nearest sample a quarter pixel off is a small
// difference: red follows x, green y, blue both.
Rgb Smooth(int w, int h, int seed) {
  Rgb p;
  p.w = w, p.h = h;
  p.rgb.resize((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      char *px = &p.rgb[((size_t)y * w + x) * 3];
      px[0] = (char)(20 + 3 * x + seed), px[1] = (char)(10 + 4 * y), px[2] = (char)(60 + x * y / 24 + seed);
    }
  return p;
}

std::string Ppm(const Rgb &p) { return "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n" + p.rgb; }

std::string Tool(const char *script) {
  return "python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), std::string("tests\\tools\\") + script)) + "'";
}

// A folder with a first start's settings, the three pictures as netpbm
// Targa files (and pic.ppm beside them); "" when any failed.
const std::string &Folder() {
  static const std::string dir = [] {
    const std::string d = program::FirstStartFolder("warp_queue");
    if (d.empty()) return std::string();
    const struct {
      const char *name;
      Rgb pic;
    } pics[] = {{"pic", Smooth(W, H, 0)}, {"small", Smooth(SW, SH, 30)}, {"big", Smooth(BW, BH, 60)}};
    for (const auto &p : pics) {
      const std::string ppm = ui::JoinPath(d, std::string(p.name) + ".ppm");
      if (!libfiles::WriteAll(ppm, Ppm(p.pic)) || !hostcmd::Run("ppmtotga -rgb -norle '" + hostcmd::HostPath(ppm) + "'",
                                                                ui::JoinPath(d, std::string(p.name) + ".tga")))
        return std::string();
    }
    return d;
  }();
  return dir;
}

// A mesh file from its JSON description (meshfile.py's).
bool Mesh(const std::string &path, const std::string &json) {
  return hostcmd::Run(Tool("meshfile.py") + " write - '" + json + "'", path);
}

Rgb ReadTga(const std::string &path) { return libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", path)); }

std::string Play(const std::string &dir, const std::string &name, const std::string &lines) {
  return program::PlayQueueWithLog(dir, name, lines);
}

std::string Warp(const std::string &picture, const std::string &line, const std::string &out) {
  return "FILE:OPEN FILENAME=" + picture + "\r\n" + line + "\r\nFILE:SAVE-AS FILENAME=" + out + "\r\nFILE:CLOSE\r\n";
}

// The 5x5 mesh of the reference cases: inner points moved, the edges kept,
// so that every target pixel is covered.
const char kFolds[] =
    R"({"columns": 5, "rows": 5, "target": [0, 0, 63, 47], "moves": {"1,1": [17, 6], "2,2": [22, 23], "3,2": [41, 17],)"
    R"( "4,3": [50, 32], "2,4": [28, 41], "1,3": [9, 26])";

TEST(WarpQueue, MeshFilesWarpThePicture) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  // A 1x1 mesh on the corners; the same with its bottom-right corner pulled
  // in to the middle; the 5x5 folds plain and shaded (the file's shading
  // bits and type are the line's too).
  ASSERT_TRUE(Mesh(ui::JoinPath(dir, "corners.msh"), R"({"columns": 1, "rows": 1, "target": [0, 0, 63, 47]})"));
  ASSERT_TRUE(Mesh(ui::JoinPath(dir, "squeeze.msh"),
                   R"({"columns": 1, "rows": 1, "target": [0, 0, 63, 47], "moves": {"1,1": [31, 47]}})"));
  ASSERT_TRUE(Mesh(ui::JoinPath(dir, "folds.msh"), std::string(kFolds) + "}}"));
  struct Shaded {
    const char *name, *type;
    int typeId;
    bool reverse;
  };
  const Shaded shaded[] = {{"flat", "FLAT", 31709, false},
                           {"gouraud", "GOURAUD", 31710, false},
                           {"phong", "PHONG", 31711, false},
                           {"phongrev", "PHONG", 31711, true}};
  for (const Shaded &s : shaded)
    ASSERT_TRUE(Mesh(ui::JoinPath(dir, std::string(s.name) + ".msh"),
                     std::string(kFolds) + "}, \"shadeType\": " + std::to_string(s.typeId) +
                         ", \"flags\": " + std::to_string(0x60 | 0x800 | (s.reverse ? 0x1000 : 0)) + "}"));
  // A mesh file that another program holds open for reading (sharing no
  // writes) is read.
  HANDLE held = CreateFileA(ui::JoinPath(dir, "corners.msh").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The bare name in the queue's folder, and a full path.
  std::string lines =
      Warp("pic.tga", "IMAGE:WARP MESHNAME=corners.msh HORZ=ON VERT=ON", "corners.tga") +
      Warp("pic.tga", "IMAGE:WARP MESHNAME=\"" + ui::JoinPath(dir, "squeeze.msh") + "\" HORZ=ON VERT=OFF",
           "squeeze.tga") +
      Warp("pic.tga", "IMAGE:WARP MESHNAME=folds.msh HORZ=ON VERT=ON SHADE=OFF", "folds.tga");
  for (const Shaded &s : shaded)
    lines += Warp("pic.tga",
                  std::string("IMAGE:WARP MESHNAME=") + s.name + ".msh HORZ=ON VERT=ON SHADE=ON TYPE=" + s.type +
                      " REVERSE=" + (s.reverse ? "YES" : "NO"),
                  std::string(s.name) + ".tga");
  EXPECT_EQ(Play(dir, "meshes", lines), "");
  CloseHandle(held);

  const Rgb pic = Smooth(W, H, 0);
  EXPECT_EQ(libfiles::RgbMaxDifference(ReadTga(ui::JoinPath(dir, "corners.tga")), pic), 0);

  // Along each row the whole row is squeezed onto 0..right(y), right(y)
  // going linearly from 63 at the top to 31 at the bottom (at the mean of
  // the four sub-rows); green follows y alone and stays.
  const Rgb squeezed = ReadTga(ui::JoinPath(dir, "squeeze.tga"));
  ASSERT_EQ(squeezed.w, W);
  for (int y = 0; y < H; y++) {
    const double right = 63 + (31 - 63) * (y + 0.375) / 47;
    for (int x = 1; x + 1 < (int)right; x++) {
      const double source = (x + 0.5) * W / (right + 1) - 0.5;
      EXPECT_NEAR(squeezed.at(x, y, 0), 20 + 3 * source, 3.0 + 3.0 * W / right) << x << "," << y;
      EXPECT_EQ(squeezed.at(x, y, 1), pic.at(x, y, 1)) << x << "," << y;
    }
  }

  // The folds against the reference of the passes, plain and shaded.
  struct Ref {
    const char *name, *options;
  };
  const Ref refs[] = {{"folds", R"({"horz": 1, "vert": 1})"},
                      {"flat", R"({"horz": 1, "vert": 1, "shade": 1, "type": "FLAT"})"},
                      {"gouraud", R"({"horz": 1, "vert": 1, "shade": 1, "type": "GOURAUD"})"},
                      {"phong", R"({"horz": 1, "vert": 1, "shade": 1, "type": "PHONG"})"},
                      {"phongrev", R"({"horz": 1, "vert": 1, "shade": 1, "type": "PHONG", "reverse": 1})"}};
  const Rgb folds = ReadTga(ui::JoinPath(dir, "folds.tga"));
  for (const Ref &k : refs) {
    SCOPED_TRACE(k.name);
    const std::string want = ui::JoinPath(dir, std::string(k.name) + ".ref.ppm");
    ASSERT_TRUE(hostcmd::Run(Tool("warpref.py") + " '" +
                                 hostcmd::HostPath(ui::JoinPath(dir, std::string(k.name) + ".msh")) + "' '" +
                                 hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "' - '" + k.options + "'",
                             want));
    const Rgb got = ReadTga(ui::JoinPath(dir, std::string(k.name) + ".tga"));
    EXPECT_LE(libfiles::RgbMaxDifference(got, libfiles::ParsePpmRgb(libfiles::ReadAll(want))), 2);
    // The folds moved the pixels, and the shading changed them further.
    EXPECT_GT(libfiles::RgbMaxDifference(got, pic), 8);
    if (std::string(k.name) != "folds") {
      EXPECT_GT(libfiles::RgbMaxDifference(got, folds), 4);
    }
  }
}

// Bands of rows and columns over the processors give the bytes of one
// thread: the folds plain and Phong-shaded at one processor and at three.
TEST(WarpQueue, BandsEqualOneThread) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(Mesh(ui::JoinPath(dir, "bands.msh"),
                   std::string(kFolds) + "}, \"flags\": " + std::to_string(0x60 | 0x800) + "}"));
  const std::string before = program::IniValue(dir, "ProcessorsInSystem");
  std::vector<Rgb> got[2];
  for (int processors : {1, 3}) {
    ASSERT_TRUE(program::SetIniValue(dir, "ProcessorsInSystem", std::to_string(processors)));
    const std::string n = std::to_string(processors);
    EXPECT_EQ(Play(dir, "bands" + n,
                   Warp("pic.tga", "IMAGE:WARP MESHNAME=bands.msh HORZ=ON VERT=ON SHADE=OFF", "plain" + n + ".tga") +
                       Warp("pic.tga", "IMAGE:WARP MESHNAME=bands.msh HORZ=ON VERT=ON SHADE=ON TYPE=PHONG",
                            "shaded" + n + ".tga")),
              "");
    for (const char *kind : {"plain", "shaded"})
      got[processors == 1 ? 0 : 1].push_back(ReadTga(ui::JoinPath(dir, kind + n + ".tga")));
  }
  ASSERT_TRUE(program::SetIniValue(dir, "ProcessorsInSystem", before));
  for (size_t k = 0; k < 2; k++) {
    ASSERT_EQ(got[0][k].w, W);
    EXPECT_EQ(got[0][k].rgb, got[1][k].rgb) << k;
  }
  EXPECT_GT(libfiles::RgbMaxDifference(got[0][0], got[0][1]), 4);
}

// The clipboard as the source: twice its size is ImageMagick's -sample 200%;
// with Matte masking, half transparency and Difference, the warp writes what
// a paste of the same pixels writes. Another, larger window as the source of
// the whole picture lands clipped at the right and bottom.
TEST(WarpQueue, ClipboardAndOtherWindowsAsSources) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(Mesh(ui::JoinPath(dir, "double.msh"), R"({"columns": 1, "rows": 1, "target": [0, 0, 39, 29]})"));
  ASSERT_TRUE(Mesh(ui::JoinPath(dir, "same.msh"), R"({"columns": 1, "rows": 1, "target": [0, 0, 19, 14]})"));
  const std::string lines =
      "FILE:OPEN FILENAME=small.tga\r\nEDIT:COPY\r\nFILE:CLOSE\r\n" +
      Warp("pic.tga", "IMAGE:WARP AREA=CLIPBOARD MESHNAME=double.msh HORZ=ON VERT=ON", "double.tga") +
      Warp("pic.tga", "IMAGE:WARP AREA=CLIPBOARD MESHNAME=same.msh MASK=MATTE TRANS=128 CALC=DIFF", "matte.tga") +
      Warp("pic.tga", "EDIT:PASTE LOCATE=0,0 MASK=MATTE TRANS=128 CALC=DIFF", "pasted.tga") +
      "FILE:OPEN FILENAME=big.tga\r\n" +
      Warp("pic.tga", "IMAGE:WARP AREA=FULL SOURCE=\"big.tga\" HORZ=ON VERT=ON MASK=NONE TRANS=255 CALC=NORMAL",
           "clipped.tga");
  EXPECT_EQ(Play(dir, "sources", lines), "");

  const Rgb pic = Smooth(W, H, 0), big = Smooth(BW, BH, 60);
  const Rgb doubled = ReadTga(ui::JoinPath(dir, "double.tga"));
  ASSERT_TRUE(hostcmd::Run("convert '" + hostcmd::HostPath(ui::JoinPath(dir, "small.ppm")) + "' -sample 200% ppm:-",
                           ui::JoinPath(dir, "double.ref.ppm")));
  const Rgb sampled = libfiles::ParsePpmRgb(libfiles::ReadAll(ui::JoinPath(dir, "double.ref.ppm")));
  ASSERT_EQ(sampled.w, 2 * SW);
  Rgb want = pic;
  for (int y = 0; y < 2 * SH; y++)
    for (int x = 0; x < 2 * SW; x++)
      for (int c = 0; c < 3; c++) want.rgb[((size_t)y * W + x) * 3 + c] = (char)sampled.at(x, y, c);
  EXPECT_EQ(libfiles::RgbMaxDifference(doubled, want), 0);

  const Rgb pasted = ReadTga(ui::JoinPath(dir, "pasted.tga"));
  EXPECT_GT(libfiles::RgbMaxDifference(pasted, pic), 8);
  EXPECT_EQ(libfiles::RgbMaxDifference(ReadTga(ui::JoinPath(dir, "matte.tga")), pasted), 0);

  Rgb corner = pic;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      for (int c = 0; c < 3; c++) corner.rgb[((size_t)y * W + x) * 3 + c] = (char)big.at(x, y, c);
  EXPECT_EQ(libfiles::RgbMaxDifference(ReadTga(ui::JoinPath(dir, "clipped.tga")), corner), 0);
}

// Lines that cannot warp say why in the log: a file that is no mesh, no
// name, an empty clipboard, a source window that is not open.
TEST(WarpQueue, RefusedLinesSayWhy) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(libfiles::WriteAll(ui::JoinPath(dir, "notamesh.msh"), std::string(300, 'W')));
  struct Refused {
    const char *name, *line, *logged;
  };
  const Refused cases[] = {
      {"notamesh", "IMAGE:WARP MESHNAME=notamesh.msh", "Invalid Warp Mesh File"},
      {"noname", "IMAGE:WARP MESHNAME=\"\"", "Warp Mesh File Name Is Blank or Not Found"},
      {"noclip", "IMAGE:WARP AREA=CLIPBOARD", "No Clipboard Image"},
      {"nosource", "IMAGE:WARP SOURCE=\"nosuch.tga\"", "Warp Mesh Source Window Not Found"},
  };
  for (const Refused &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = std::string(c.name) + ".tga";
    DeleteFileA(ui::JoinPath(dir, out).c_str());
    const std::string log = Play(dir, c.name, Warp("pic.tga", c.line, out));
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, out)));
  }
}

}  // namespace
