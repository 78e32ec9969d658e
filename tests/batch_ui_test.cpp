// The batch work a user runs over a folder: a .QUE on the command line loops
// over a TIFF made by netpbm and a JPEG made by cjpeg, sharpens each with
// Unsharp, multiplies it by a colour, writes it as JPEG at the queue's
// QUALITY= under a numbered name and ends the program with FILE:EXIT. The
// files written are read back by ImageMagick and djpeg.
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using libfiles::HostOutput;
using libfiles::ReadAll;
using libfiles::WriteAll;
using Pic = libfiles::Rgb;

// The work the queue does, as plain formulas: Unsharp radius 2 at 50 % (the
// 5 x 5 box around each pixel, nearest edge pixels outside), then the colour
// in the Multiply mode.
Pic Expected(const Pic &src, const int colour[3]) {
  Pic out = src;
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++)
      for (int b = 0; b < 3; b++) {
        const int64_t c = src.at(x, y, b);
        int64_t s = 0;
        for (int j = -2; j <= 2; j++)
          for (int i = -2; i <= 2; i++) s += src.at(x + i, y + j, b);
        int64_t d = (c * 34 - s) / 9 - c;
        d = d * 50 / 100;
        const int t = (int)std::clamp<int64_t>(c + d, 0, 255);
        const int e = colour[b];
        out.rgb[((size_t)y * src.w + x) * 3 + b] = (char)(t - (((255 - e) * t + 255) >> 8));
      }
  return out;
}

}  // namespace

TEST(BatchQueue, AFolderLoopSharpensMultipliesAndWritesJpegAtTheQueuesQuality) {
  const std::string dir = ui::MakeZadiriFolder("batch_queue");
  const std::string in = ui::JoinPath(dir, "in"), out = ui::JoinPath(dir, "out");
  CreateDirectoryA(in.c_str(), nullptr);
  CreateDirectoryA(out.c_str(), nullptr);
  // Smooth tones, as in a photograph, so that the JPEG files stay close to the formulas.
  const int W = 48, H = 32;
  std::string ppm = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) ppm += (char)(40 + x * 3), ppm += (char)(60 + y * 4), ppm += (char)(150 + x - y);
  const std::string source = ui::JoinPath(dir, "source.ppm");
  WriteAll(source, ppm);
  const std::string tif = ui::JoinPath(in, "p01.tif"), jpg = ui::JoinPath(in, "p02.jpg");
  ASSERT_TRUE(hostcmd::Run("pnmtotiff -lzw '" + hostcmd::HostPath(source) + "'", tif));
  ASSERT_TRUE(hostcmd::Run("cjpeg -quality 90 '" + hostcmd::HostPath(source) + "'", jpg));
  const int colour[3] = {240, 220, 190};
  const std::string que = ui::JoinPath(dir, "batch.QUE");
  WriteAll(que,
           "[LOOP] START=1\r\n"
           "FILE:OPEN FILENAME=\"" +
               in +
               "\\*.*\"\r\n"
               "CALCULATE:NORMAL\r\n"
               "FILTER:UNSHARP RADIUS=2,2 AMT=50\r\n"
               "EDIT:APPLY-FULL\r\n"
               "COLOR:PRIMARY RGB=240,220,190\r\n"
               "APPLY:COLOR\r\n"
               "CALCULATE:MULTIPLY\r\n"
               "EDIT:APPLY-FULL\r\n"
               "APPLY:EFX\r\n"
               "FILE:SAVE-AS FILENAME=\"" +
               out +
               "\\B###.JPG\" QUALITY=85\r\n"
               "FILE:CLOSE\r\n"
               "[LOOPEND]\r\n"
               "FILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "\"" + que + "\"", dir);
  ASSERT_TRUE(app);
  // The queue's last line ends the program: nothing is left to answer.
  ASSERT_TRUE(app.WaitExit(6 * ui::kWait));
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(out, "B003.JPG")));
  // The JPEG decoder of ours matches djpeg -dct int: the JPEG source's pixels as the program saw them.
  const Pic sources[] = {libfiles::ParsePpmRgb(HostOutput("tifftopnm", tif)),
                         libfiles::ParsePpmRgb(HostOutput("djpeg -dct int", jpg))};
  for (int i = 0; i < 2; i++) {
    const std::string written = ui::JoinPath(out, "B00" + std::to_string(i + 1) + ".JPG");
    SCOPED_TRACE(written);
    ASSERT_TRUE(ui::FileExists(written));
    // ImageMagick reads the quality back from the file's quantisation tables.
    EXPECT_EQ(HostOutput("identify -format %Q", written), "85");
    ASSERT_EQ(sources[i].w, W);
    const Pic got = libfiles::ParsePpmRgb(HostOutput("djpeg -dct int", written));
    ASSERT_EQ(got.w, W);
    ASSERT_EQ(got.h, H);
    const Pic want = Expected(sources[i], colour);
    int64_t total = 0;
    int worst = 0;
    for (size_t k = 0; k < got.rgb.size(); k++) {
      const int d = std::abs((uint8_t)got.rgb[k] - (uint8_t)want.rgb[k]);
      total += d, worst = std::max(worst, d);
    }
    // JPEG's own loss at quality 85 on smooth tones: a level or two.
    EXPECT_LT((double)total / got.rgb.size(), 2.0);
    EXPECT_LE(worst, 16);
  }
}

// A queue that only opens and closes each picture of a folder ends, every
// time. The close it sends reaches the frame while the new picture's pane is
// still painting its strips; the paint must not go on with the closed
// image's record (it hung the program, its image lock held for ever).
TEST(BatchQueue, OpeningAndClosingEveryPictureOfAFolderEndsTheQueue) {
  const std::string dir = ui::MakeZadiriFolder("batch_openclose");
  const std::string in = ui::JoinPath(dir, "in");
  CreateDirectoryA(in.c_str(), nullptr);
  // Uncompressed 24-bit Targa files, bottom row first, large enough for a
  // paint in many strips.
  const int W = 900, H = 600;
  std::string tga(18, '\0');
  tga[2] = 2, tga[12] = (char)(W & 255), tga[13] = (char)(W >> 8), tga[14] = (char)(H & 255), tga[15] = (char)(H >> 8),
  tga[16] = 24;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) tga += (char)(x * 255 / W), tga += (char)(y * 255 / H), tga += (char)((x ^ y) & 255);
  for (int i = 1; i <= 24; i++) WriteAll(ui::JoinPath(in, "p" + std::to_string(100 + i) + ".tga"), tga);
  const std::string que = ui::JoinPath(dir, "openclose.QUE");
  WriteAll(que, "[LOOP] START=1\r\nFILE:OPEN FILENAME=\"" + in + "\\*.*\"\r\nFILE:CLOSE\r\n[LOOPEND]\r\nFILE:EXIT\r\n");
  for (int run = 0; run < 3; run++) {
    SCOPED_TRACE(run);
    ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "\"" + que + "\"", dir);
    ASSERT_TRUE(app);
    const bool ended = app.WaitExit(6 * ui::kWait);
    if (!ended) app.Kill();
    ASSERT_TRUE(ended) << "the queue did not end";
  }
}
