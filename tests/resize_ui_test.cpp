// Pastes at other sizes and angles, and Image > Resize/Rotate, as a queue
// drives them in the real program: a Targa picture made here, pasted or
// resized and turned, saved, read back by netpbm and compared with
// references worked out top-down from the picture in plain code.
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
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

// Plays name.QUE: the picture opened, the lines, exit; true when the
// program ended by itself. With box, the first message box that comes up
// is read into it and answered, and the program (whose queue stops there)
// is ended.
bool Play(const Case &r, const std::string &name, const std::string &lines, std::string *box = nullptr) {
  WriteAll(ui::JoinPath(r.dir, name + ".QUE"), "FILE:OPEN FILENAME=pic.tga\r\n" + lines + "FILE:EXIT\r\n");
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
      "SOURCE=FILE FILENAME=pic.tga LOCATE=2,-7 SCALE=90,160 ANGLE=200 QUAL=2,2",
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
// writes the bytes of one thread, and the halving is the mean of each
// 2 x 2 block (ImageMagick's -scale).
TEST(ResizeRotate, BandsOfAnOpenedPictureWriteTheBytesOfOneThread) {
  Case r = Prepare("resize_bands");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(Play(r, "first", ""));  // the settings file the program writes
  const Pic pic = libfiles::PatternRgb(204, 158, 7);
  WriteTga(ui::JoinPath(r.dir, "pic.tga"), pic);
  WriteAll(ui::JoinPath(r.dir, "pic.ppm"), "P6\n204 158\n255\n" + pic.rgb);  // ImageMagick's copy, top row first
  const char *const lines[] = {"SCALE=50,50 QUAL=2,2", "SCALE=33,33 QUAL=3,3", "SCALE=70,45 ANGLE=300 QUAL=2,2"};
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
}

// ---- "Resize / Rotate Options" from the menu

using spins::Shows;
using spins::Type;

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
