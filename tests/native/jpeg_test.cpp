// JPEG codec of the image-format library: files of cjpeg (every sampling,
// progressive, restarts, grey, optimised tables, qualities) and ImageMagick
// (CMYK, YCCK, density, odd sizes) read as djpeg -dct int and ImageMagick
// read them, through both kernel forms; the scaled decode beside djpeg -scale;
// our files read by djpeg without a warning, their quality and size beside
// cjpeg's; truncated and corrupt files refused.
#include "codecs/library/jpegcodec.h"
#include "codecs/library/jpegint.h"
#include "codecs/library/libcore.h"
#include "core/util/cpu.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the reader delivered.
struct Decoded {
  int rc = 0, rows = 0;
  LibImageInfo info{};
  PnmImage img;  // channels 1, 3 or 4 (CMYK)
};

int OnHeader(void *ctx, const LibImageInfo *info) {
  Decoded *d = (Decoded *)ctx;
  d->info = *info;
  d->img.width = info->width, d->img.height = info->height;
  d->img.channels = info->form == LPF_GREY ? 1 : info->form == LPF_RGB ? 3 : 4;
  // a damaged file's huge picture is read without being kept
  size_t samples = (size_t)info->width * info->height * d->img.channels;
  d->img.pixels.assign(samples <= ((size_t)1 << 26) ? samples : 0, 0);
  return 0;
}
int OnRow(void *ctx, int32_t y, const uint8_t *p) {
  Decoded *d = (Decoded *)ctx;
  if (!d->img.pixels.empty()) memcpy(d->img.row(y), p, (size_t)d->img.width * d->img.channels);
  d->rows++;
  return 0;
}

Decoded Decode(const std::vector<uint8_t> &bytes, int maxWidth = 0, int maxHeight = 0, bool plain = false) {
  JpegForcePlainKernels(plain);
  MemoryFile m;
  m.bytes = bytes;
  Decoded d;
  LibImageSink sink{&d, OnHeader, OnRow};
  LibReadOptions opt{};
  opt.maxWidth = maxWidth, opt.maxHeight = maxHeight;
  d.rc = JpegRead(m.io(), &opt, &sink);
  JpegForcePlainKernels(false);
  return d;
}

// A photo-like test picture: smooth gradients, a sharp-edged disc, fine
// stripes and a noisy patch, so that every frequency and the clamp occur.
PnmImage MakePhoto(int w, int h, int channels, uint32_t seed, bool smooth = false) {
  PnmImage img;
  img.width = w, img.height = h, img.channels = channels;
  img.pixels.resize((size_t)w * h * channels);
  uint32_t s = seed;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      s = s * 1664525u + 1013904223u;
      int noise = (x > w / 2 && y > h / 2 && !smooth) ? (int)(s >> 27) * 8 - 64 : 0;
      double dx = x - w * 0.3, dy = y - h * 0.4;
      bool disc = dx * dx + dy * dy < (w * h) * 0.02;
      for (int c = 0; c < channels; c++) {
        double v = 128 + 100 * std::sin(x * 0.03 * (c + 1) + y * 0.02) + (disc ? 90 - 60 * c : 0);
        if (y % 16 < 2 && !smooth) v = c == 1 ? 255 : 0;
        if (x % 9 == 0 && y < h / 3 && !smooth) v = 255 - v;
        int iv = (int)v + noise;
        img.pixels[((size_t)y * w + x) * channels + c] = (uint8_t)(iv < 0 ? 0 : iv > 255 ? 255 : iv);
      }
    }
  return img;
}

std::vector<uint8_t> FileBytes(const std::string &path) {
  std::vector<uint8_t> b;
  ReadFileBytes(path, &b);
  return b;
}

// Largest difference of two pictures' samples, -1 when their sizes differ.
int MaxDifference(const PnmImage &a, const PnmImage &b, double *mean = nullptr) {
  if (a.width != b.width || a.height != b.height || a.channels != b.channels) return -1;
  int most = 0;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); i++) {
    int d = std::abs(a.pixels[i] - b.pixels[i]);
    most = d > most ? d : most;
    sum += d;
  }
  if (mean) *mean = sum / (double)a.pixels.size();
  return most;
}

double Psnr(const PnmImage &a, const PnmImage &b) {
  double se = 0;
  for (size_t i = 0; i < a.pixels.size(); i++) {
    double d = a.pixels[i] - b.pixels[i];
    se += d * d;
  }
  return 10 * std::log10(255.0 * 255.0 * (double)a.pixels.size() / se);
}

// Reads a file with our reader through both kernel forms, which must agree,
// and compares it with the tool's picture: exact.
void ExpectAsTool(const std::string &jpeg, const std::string &refPnm, const std::string &what) {
  Decoded ours = Decode(FileBytes(jpeg));
  ASSERT_EQ(ours.rc, ZE_OK) << what << ": " << CodecErrorText();
  EXPECT_EQ(ours.rows, ours.img.height) << what;
  Decoded plain = Decode(FileBytes(jpeg), 0, 0, true);
  ASSERT_EQ(plain.rc, ZE_OK) << what;
  EXPECT_EQ(Difference(plain.img, ours.img), "") << what << ": plain and SSE2 kernels differ";
  PnmImage ref;
  ASSERT_TRUE(ReadPnm(refPnm, &ref)) << what;
  EXPECT_EQ(Difference(ours.img, ref), "") << what;
}

TEST(JpegRead, CjpegFilesReadExactlyAsDjpegReadsThem) {
  if (!HaveTools({"cjpeg", "djpeg"})) GTEST_SKIP() << "libjpeg-turbo-progs is not installed";
  TempFolder tmp("jpegread");
  struct Case {
    int w, h;
    bool grey;
    const char *options;
  } cases[] = {
      {301, 203, false, "-sample 1x1"},
      {301, 203, false, "-sample 2x1"},
      {301, 203, false, "-sample 2x2"},
      {301, 203, false, "-sample 1x2"},
      {301, 203, false, "-sample 4x1"},
      {301, 203, false, "-sample 2x2,2x1,1x2"},
      {301, 203, false, "-sample 1x1,2x2,2x2"},
      {301, 203, false, "-sample 3x1"},
      {301, 203, false, "-sample 4x2 -progressive"},
      {301, 203, false, "-sample 1x3"},
      {301, 203, false, "-progressive"},
      {301, 203, false, "-progressive -sample 1x1"},
      {301, 203, false, "-progressive -sample 1x2 -restart 3B"},
      {301, 203, false, "-restart 1"},
      {301, 203, false, "-restart 2B -sample 2x1"},
      {301, 203, true, "-grayscale"},
      {301, 203, true, "-grayscale -progressive"},
      {301, 203, false, "-optimize"},
      {301, 203, false, "-quality 10"},
      {301, 203, false, "-quality 75"},
      {301, 203, false, "-quality 95"},
      {301, 203, false, "-quality 100"},
      {301, 203, false, "-quality 100 -sample 1x1 -progressive"},
      {1, 1, false, "-sample 2x2"},
      {2, 2, false, "-sample 2x2"},
      {3, 5, false, "-sample 2x1"},
      {17, 9, false, "-sample 2x2 -progressive"},
      {4001, 3, false, "-sample 2x2"},
      {4001, 3, false, "-sample 1x2"},
      {3, 4001, false, "-sample 2x2 -restart 1"},
      {1, 1, true, "-grayscale"},
  };
  std::vector<std::string> commands;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const Case &c = cases[i];
    std::string n = tmp.path(std::to_string(i));
    ASSERT_TRUE(WritePnm(n + ".pnm", MakePhoto(c.w, c.h, c.grey ? 1 : 3, (uint32_t)i)));
    commands.push_back("cjpeg " + std::string(c.options) + " " + n + ".pnm > " + n + ".jpg && djpeg -dct int " + n +
                       ".jpg > " + n + ".ref");
  }
  ASSERT_TRUE(RunCommandsParallel(commands, tmp.dir, 4));
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    std::string n = tmp.path(std::to_string(i));
    ExpectAsTool(n + ".jpg", n + ".ref",
                 std::to_string(cases[i].w) + "x" + std::to_string(cases[i].h) + " " + cases[i].options);
  }
}

// CMYK as ImageMagick reads it (ink, 0 none); Adobe files store it inverted,
// YCCK files as YCbCr of the inverted CMY.
TEST(JpegRead, ImageMagickCmykAndYcckReadAsImageMagickReadsThem) {
  if (!HaveTools({"convert"})) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder tmp("jpegcmyk");
  struct Case {
    int w, h;
    const char *options;
  } cases[] = {{97, 61, ""},
               {97, 61, "-define jpeg:colorspace=5"},
               {1, 1, ""},
               {33, 2, "-define jpeg:colorspace=5"},
               {97, 61, "-interlace JPEG"},
               {97, 61, "-sampling-factor 2x2,1x1,1x1,2x2 -define jpeg:colorspace=5"}};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    std::string n = tmp.path(std::to_string(i));
    ASSERT_TRUE(WritePnm(n + ".ppm", MakePhoto(cases[i].w, cases[i].h, 3, (uint32_t)i)));
    ASSERT_EQ(RunCommand("convert " + n + ".ppm -colorspace cmyk " + cases[i].options + " " + n + ".jpg && convert " +
                         n + ".jpg -depth 8 cmyk:" + n + ".cmyk"),
              0);
    Decoded ours = Decode(FileBytes(n + ".jpg"));
    ASSERT_EQ(ours.rc, ZE_OK) << cases[i].options << ": " << CodecErrorText();
    EXPECT_EQ(ours.info.form, LPF_CMYK);
    EXPECT_EQ(ours.info.fileBits, 32);
    PnmImage ref = ours.img;
    ref.pixels = FileBytes(n + ".cmyk");
    EXPECT_EQ(Difference(ours.img, ref), "") << cases[i].w << "x" << cases[i].h << " " << cases[i].options;
  }
}

TEST(JpegRead, DensityBecomesDotsPerInch) {
  if (!HaveTools({"convert"})) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder tmp("jpegdpi");
  struct Case {
    const char *options;
    int xDpi, yDpi;
  } cases[] = {{"-units PixelsPerInch -density 300x150", 300, 150},
               {"-units PixelsPerCentimeter -density 100", 254, 254},
               {"-units Undefined -density 2x1", 0, 0}};
  for (const Case &c : cases) {
    std::string n = tmp.path("d");
    ASSERT_TRUE(WritePnm(n + ".ppm", MakePhoto(20, 10, 3, 1)));
    ASSERT_EQ(RunCommand(std::string("convert ") + n + ".ppm " + c.options + " " + n + ".jpg"), 0);
    Decoded d = Decode(FileBytes(n + ".jpg"));
    ASSERT_EQ(d.rc, ZE_OK);
    EXPECT_EQ(d.info.xDpi, c.xDpi) << c.options;
    EXPECT_EQ(d.info.yDpi, c.yDpi) << c.options;
  }
}

// The mean of each f x f square of a picture (f = 2, 4 or 8), the last
// squares cut at the edges.
PnmImage BoxAverage(const PnmImage &img, int f) {
  PnmImage out;
  out.width = (img.width + f - 1) / f, out.height = (img.height + f - 1) / f, out.channels = img.channels;
  out.pixels.resize((size_t)out.width * out.height * out.channels);
  for (int y = 0; y < out.height; y++)
    for (int x = 0; x < out.width; x++)
      for (int c = 0; c < img.channels; c++) {
        int sum = 0, n = 0;
        for (int yy = y * f; yy < y * f + f && yy < img.height; yy++)
          for (int xx = x * f; xx < x * f + f && xx < img.width; xx++, n++) sum += img.row(yy)[xx * img.channels + c];
        out.row(y)[x * out.channels + c] = (uint8_t)((sum + n / 2) / n);
      }
  return out;
}

// The smallest of 1/8, 1/4, 1/2 and full size that is large enough: djpeg
// -scale's size and within a few levels of its samples (its reduced
// transforms are built another way), each sample near the mean of the
// square of the full picture it stands for.
TEST(JpegRead, ScaledDecodeGivesTheSizeAskedNearDjpegScale) {
  if (!HaveTools({"cjpeg", "djpeg"})) GTEST_SKIP() << "libjpeg-turbo-progs is not installed";
  TempFolder tmp("jpegscale");
  const int W = 403, H = 301;
  struct Case {
    const char *sampling;
    int maxW, maxH;
    const char *scale;
    int factor;
  } cases[] = {{"2x2", 51, 0, "1/8", 8},   {"2x2", 52, 0, "1/4", 4},  {"2x2", 0, 76, "1/4", 4},
               {"2x2", 102, 76, "1/2", 2}, {"2x2", 203, 0, "1/1", 1}, {"1x1", 30, 30, "1/8", 8},
               {"2x1", 150, 10, "1/2", 2}, {"1x2", 60, 60, "1/4", 4}, {"2x2 -progressive", 100, 0, "1/4", 4}};
  ASSERT_TRUE(WritePnm(tmp.path("in.ppm"), MakePhoto(W, H, 3, 5, true)));
  for (const Case &c : cases) {
    std::string j = tmp.path("s.jpg"), r = tmp.path("s.ppm");
    ASSERT_EQ(RunCommand(std::string("cjpeg -sample ") + c.sampling + " " + tmp.path("in.ppm") + " > " + j +
                         " && djpeg -dct int -scale " + c.scale + " " + j + " > " + r + " && djpeg -dct int " + j +
                         " > " + r + ".full"),
              0);
    Decoded d = Decode(FileBytes(j), c.maxW, c.maxH);
    ASSERT_EQ(d.rc, ZE_OK) << CodecErrorText();
    PnmImage ref, full;
    ASSERT_TRUE(ReadPnm(r, &ref));
    ASSERT_TRUE(ReadPnm(r + ".full", &full));
    EXPECT_EQ(d.img.width, ref.width) << c.sampling << " " << c.scale;
    EXPECT_EQ(d.img.height, ref.height) << c.sampling << " " << c.scale;
    EXPECT_EQ(d.rows, d.img.height);
    double mean = 0, boxMean = 0;
    int most = MaxDifference(d.img, ref, &mean);
    EXPECT_GE(most, 0);
    EXPECT_LE(most, 4) << c.sampling << " " << c.scale;
    EXPECT_LT(mean, 0.1) << c.sampling << " " << c.scale;
    ASSERT_GE(MaxDifference(d.img, BoxAverage(full, c.factor), &boxMean), 0);
    EXPECT_LT(boxMean, 1.2) << c.sampling << " " << c.scale;
  }
}

// Writes a picture with our writer at a quality.
std::vector<uint8_t> Encode(const PnmImage &img, int quality, int form, int *rc, int dpi = 0) {
  LibImageInfo info{};
  info.width = img.width, info.height = img.height, info.form = form;
  info.xDpi = info.yDpi = dpi;
  struct Src {
    const PnmImage *img;
  } s{&img};
  LibImageSource src{&s, [](void *ctx, int32_t y) -> const uint8_t * { return ((Src *)ctx)->img->row(y); }};
  LibWriteOptions opt{};
  opt.quality = quality;
  MemoryFile m;
  *rc = JpegWrite(m.io(), &info, &src, &opt);
  return m.bytes;
}

// Our files beside cjpeg's at the same quality and sampling: djpeg reads
// them without a word, their PSNR is within 0.2 dB and their size within 5 %
// of cjpeg -optimize's (our small pictures get tables of their own).
TEST(JpegWrite, FilesReadByDjpegAtCjpegsQualityAndSize) {
  if (!HaveTools({"cjpeg", "djpeg"})) GTEST_SKIP() << "libjpeg-turbo-progs is not installed";
  TempFolder tmp("jpegwrite");
  for (int channels : {3, 1}) {
    PnmImage src = MakePhoto(517, 389, channels, 9);
    ASSERT_TRUE(WritePnm(tmp.path("in.pnm"), src));
    for (int q : {50, 75, 90}) {
      int rc;
      std::vector<uint8_t> ours = Encode(src, q, channels == 1 ? LPF_GREY : LPF_RGB, &rc);
      ASSERT_EQ(rc, ZE_OK) << CodecErrorText();
      ASSERT_TRUE(WriteFileBytes(tmp.path("ours.jpg"), ours));
      std::string theirs = tmp.path("theirs.jpg");
      ASSERT_EQ(RunCommand("cjpeg -optimize -sample 2x2 -quality " + std::to_string(q) + " " + tmp.path("in.pnm") +
                           " > " + theirs),
                0);
      std::string err;
      ASSERT_TRUE(RunCapture("djpeg " + tmp.path("ours.jpg") + " 2>&1 > " + tmp.path("ours.pnm"), &err));
      EXPECT_EQ(err, "") << "djpeg warned at quality " << q;
      ASSERT_EQ(RunCommand("djpeg " + theirs + " > " + tmp.path("theirs.pnm")), 0);
      PnmImage a, b;
      ASSERT_TRUE(ReadPnm(tmp.path("ours.pnm"), &a));
      ASSERT_TRUE(ReadPnm(tmp.path("theirs.pnm"), &b));
      double pa = Psnr(src, a), pb = Psnr(src, b);
      EXPECT_NEAR(pa, pb, 0.2) << "channels " << channels << " quality " << q;
      double size = (double)ours.size(), their = (double)FileBytes(theirs).size();
      EXPECT_LE(std::fabs(size / their - 1), 0.05)
          << "channels " << channels << " quality " << q << ": " << size << " bytes against " << their;
      // our own reader reads what djpeg reads
      Decoded d = Decode(ours);
      ASSERT_EQ(d.rc, ZE_OK);
      EXPECT_EQ(Difference(d.img, a), "");
    }
  }
}

TEST(JpegWrite, ResolutionGoesIntoTheJfifHeader) {
  if (!HaveTools({"identify"})) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder tmp("jpegres");
  int rc;
  std::vector<uint8_t> f = Encode(MakePhoto(16, 16, 3, 2), 75, LPF_RGB, &rc, 240);
  ASSERT_EQ(rc, ZE_OK);
  ASSERT_TRUE(WriteFileBytes(tmp.path("r.jpg"), f));
  std::string out;
  ASSERT_TRUE(RunCapture("identify -format '%x %y %U' " + tmp.path("r.jpg"), &out));
  EXPECT_EQ(out, "240 240 PixelsPerInch");
}

// Large pictures keep the standard tables (no coefficient store) and stream;
// every quality from 1 to 100 gives a file djpeg reads.
TEST(JpegWrite, EveryQualityAndTheStreamingPathGiveValidFiles) {
  if (!HaveTools({"cjpeg", "djpeg"})) GTEST_SKIP() << "libjpeg-turbo-progs is not installed";
  TempFolder tmp("jpegq");
  PnmImage small = MakePhoto(40, 24, 3, 3);
  for (int q = 1; q <= 100; q += 11) {
    int rc;
    std::vector<uint8_t> f = Encode(small, q, LPF_RGB, &rc);
    ASSERT_EQ(rc, ZE_OK);
    ASSERT_TRUE(WriteFileBytes(tmp.path("q.jpg"), f));
    std::string err;
    EXPECT_TRUE(RunCapture("djpeg " + tmp.path("q.jpg") + " 2>&1 >/dev/null", &err)) << q;
    EXPECT_EQ(err, "") << q;
  }
  // odd sizes, colour and grey: the edges repeated into the last blocks
  for (int channels : {3, 1})
    for (auto [w, h] : {std::pair{1, 1}, {3, 5}, {17, 3}, {33, 1}, {2, 31}}) {
      int rc;
      PnmImage img = MakePhoto(w, h, channels, 11);
      std::vector<uint8_t> f = Encode(img, 90, channels == 1 ? LPF_GREY : LPF_RGB, &rc);
      ASSERT_EQ(rc, ZE_OK);
      ASSERT_TRUE(WriteFileBytes(tmp.path("odd.jpg"), f));
      std::string err;
      EXPECT_TRUE(RunCapture("djpeg " + tmp.path("odd.jpg") + " 2>&1 > " + tmp.path("odd.pnm"), &err));
      EXPECT_EQ(err, "") << w << "x" << h;
      PnmImage back;
      ASSERT_TRUE(ReadPnm(tmp.path("odd.pnm"), &back)) << w << "x" << h;
      EXPECT_EQ(back.width, w);
      EXPECT_EQ(back.height, h);
      EXPECT_EQ(Difference(Decode(f).img, back), "") << w << "x" << h;
    }
  PnmImage big = MakePhoto(2900, 2000, 3, 4);  // past the coefficient store of optimised tables
  int rc;
  std::vector<uint8_t> f = Encode(big, 75, LPF_RGB, &rc);
  ASSERT_EQ(rc, ZE_OK);
  // the standard luminance AC table's counts by length
  const uint8_t stdAc[17] = {0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
  EXPECT_NE(std::search(f.begin(), f.begin() + 1000, stdAc, stdAc + 17), f.begin() + 1000);
  std::vector<uint8_t> small1 = Encode(small, 75, LPF_RGB, &rc);
  EXPECT_EQ(std::search(small1.begin(), small1.end(), stdAc, stdAc + 17), small1.end());
  ASSERT_TRUE(WriteFileBytes(tmp.path("big.jpg"), f));
  std::string err;
  EXPECT_TRUE(RunCapture("djpeg " + tmp.path("big.jpg") + " 2>&1 > " + tmp.path("big.ppm"), &err));
  EXPECT_EQ(err, "");
  PnmImage back, cj;
  ASSERT_TRUE(ReadPnm(tmp.path("big.ppm"), &back));
  ASSERT_TRUE(WritePnm(tmp.path("big.in.ppm"), big));
  ASSERT_EQ(RunCommand("cjpeg -sample 2x2 " + tmp.path("big.in.ppm") + " | djpeg > " + tmp.path("cj.ppm")), 0);
  ASSERT_TRUE(ReadPnm(tmp.path("cj.ppm"), &cj));
  EXPECT_NEAR(Psnr(big, back), Psnr(big, cj), 0.2);
  int refused;
  Encode(small, 75, LPF_CMYK, &refused);
  EXPECT_EQ(refused, ZE_UNSUPPORTED);
}

// Entropy-coded bytes of all one bits (0xFF with its stuffed zero): a code
// no table has.
std::vector<uint8_t> AllOnes() {
  std::vector<uint8_t> v;
  for (int i = 0; i < 32; i++) v.push_back(0xFF), v.push_back(0);
  return v;
}

// A well-formed progressive file with restarts, cut at every marker and
// just after it, and broken in the ways a file breaks: each read ends with
// an error and a message, never a crash or a hang.
TEST(JpegRead, TruncatedAndCorruptFilesEndWithAnError) {
  if (!HaveTools({"cjpeg"})) GTEST_SKIP() << "libjpeg-turbo-progs is not installed";
  TempFolder tmp("jpegbad");
  ASSERT_TRUE(WritePnm(tmp.path("in.ppm"), MakePhoto(70, 50, 3, 6)));
  for (const char *options : {"-progressive -restart 1", "-sample 2x2 -restart 2", "-optimize"}) {
    ASSERT_EQ(RunCommand(std::string("cjpeg ") + options + " " + tmp.path("in.ppm") + " > " + tmp.path("p.jpg")), 0);
    std::vector<uint8_t> good = FileBytes(tmp.path("p.jpg"));
    ASSERT_EQ(Decode(good).rc, ZE_OK);
    size_t eoi = good.size() - 2;
    std::vector<size_t> markers;
    for (size_t at = 0; at + 1 < good.size(); at++)
      if (good[at] == 0xFF && good[at + 1] != 0 && good[at + 1] != 0xFF) markers.push_back(at);
    // every marker of the headers, and enough restart markers to reach each
    // part of the picture, so that the test stays quick
    size_t step = markers.size() > 80 ? markers.size() / 40 : 1;
    for (size_t i = 0; i < markers.size(); i++) {
      size_t at = markers[i];
      if (good[at + 1] >= 0xD0 && good[at + 1] <= 0xD7 && i % step) continue;
      for (size_t cut : {at, at + 1, at + 3}) {
        if (cut >= eoi) continue;  // a file whose EOI alone is missing is whole
        std::vector<uint8_t> part(good.begin(), good.begin() + (long)cut);
        Decoded d = Decode(part);
        EXPECT_NE(d.rc, ZE_OK) << options << " cut at " << cut;
        EXPECT_STRNE(CodecErrorText(), "") << options << " cut at " << cut;
      }
    }
  }
  std::vector<uint8_t> good = FileBytes(tmp.path("p.jpg"));
  auto find = [&](uint8_t marker) {
    for (size_t i = 0; i + 1 < good.size(); i++)
      if (good[i] == 0xFF && good[i + 1] == marker) return i;
    return (size_t)0;
  };
  size_t sof = find(0xC0), dqt = find(0xDB), sos = find(0xDA), dht = find(0xC4);
  ASSERT_TRUE(sof && dqt && sos && dht);
  struct Case {
    const char *what;
    size_t at;
    std::vector<uint8_t> bytes;
    const char *message;  // part of the error text
  } cases[] = {
      {"height of zero", sof + 5, {0, 0}, "zero"},
      {"width of zero", sof + 7, {0, 0}, "zero"},
      {"huge width", sof + 7, {0xFF, 0xFF}, "large"},
      {"DQT index 5", dqt + 4, {5}, "quantisation"},
      {"frame names table 3, never defined", sof + 12, {3}, "quantisation table not defined"},
      {"12-bit samples", sof + 4, {12}, "12-bit"},
      {"arithmetic coding", sof + 1, {0xC9}, "arithmetic"},
      {"Huffman counts past 256", dht + 5, {0xFF, 0xFF}, "Huffman"},
      {"entropy data all ones", sos + 14, AllOnes(), "Huffman"},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> bad = good;
    ASSERT_LE(c.at + c.bytes.size(), bad.size()) << c.what;
    memcpy(bad.data() + c.at, c.bytes.data(), c.bytes.size());
    Decoded d = Decode(bad);
    EXPECT_NE(d.rc, ZE_OK) << c.what;
    EXPECT_NE(std::string(CodecErrorText()).find(c.message), std::string::npos) << c.what << ": " << CodecErrorText();
  }
  // A huge declared picture of a progressive file: refused before its store
  // is made, quickly.
  ASSERT_EQ(RunCommand("cjpeg -progressive " + tmp.path("in.ppm") + " > " + tmp.path("q.jpg")), 0);
  std::vector<uint8_t> prog = FileBytes(tmp.path("q.jpg"));
  for (size_t i = 0; i + 8 < prog.size(); i++)
    if (prog[i] == 0xFF && prog[i + 1] == 0xC2) {
      prog[i + 5] = 0xFF, prog[i + 6] = 0xFF, prog[i + 7] = 0x7F, prog[i + 8] = 0xFF;  // 32767 x 65535
      break;
    }
  Decoded huge = Decode(prog);
  EXPECT_NE(huge.rc, ZE_OK);
  EXPECT_NE(std::string(CodecErrorText()).find("large"), std::string::npos) << CodecErrorText();
  // ... and a smaller one that still needs more bytes than the file has
  for (size_t i = 0; i + 8 < prog.size(); i++)
    if (prog[i] == 0xFF && prog[i + 1] == 0xC2) {
      prog[i + 5] = 0x10, prog[i + 6] = 0x00, prog[i + 7] = 0x10, prog[i + 8] = 0x00;  // 4096 x 4096
      break;
    }
  EXPECT_NE(Decode(prog).rc, ZE_OK);
  EXPECT_NE(std::string(CodecErrorText()).find("too short"), std::string::npos) << CodecErrorText();
  // Seeded random damage anywhere: any result, but no fault.
  uint32_t s = 1;
  for (int i = 0; i < 300; i++) {
    std::vector<uint8_t> bad = good;
    for (int k = 0; k < 4; k++) {
      s = s * 1664525u + 1013904223u;
      bad[(s >> 8) % bad.size()] = (uint8_t)(s >> 24);
    }
    Decode(bad);
  }
}

// The SSE2 and AVX2 kernels against the plain ones on any input: random
// blocks with coefficients and quantisers of every size (corrupt files' too),
// random rows for the colour conversions and upsamplers.
void ExpectPlainFormsBytes(int level);
TEST(JpegKernels, Sse2AndAvx2FormsGiveThePlainFormsBytes) {
  if (!CpuHasSse2()) GTEST_SKIP() << "no SSE2";
  ExpectPlainFormsBytes(JPEG_KERNELS_SSE2);
  if (!CpuHasAvx2()) GTEST_SKIP() << "no AVX2";
  ExpectPlainFormsBytes(JPEG_KERNELS_AVX2);
}

void ExpectPlainFormsBytes(int level) {
  SCOPED_TRACE(level == JPEG_KERNELS_AVX2 ? "AVX2" : "SSE2");
  JpegForcePlainKernels(true);
  const JpegKernels plain = JpegKernelsInUse();
  JpegLimitKernels(level);
  const JpegKernels sse2 = JpegKernelsInUse();
  JpegForcePlainKernels(false);
  ASSERT_NE(plain.idct8, sse2.idct8);
  if (level == JPEG_KERNELS_AVX2) {
    ASSERT_NE(plain.rgbToYcc, sse2.rgbToYcc);
    ASSERT_NE(plain.yccToRgb, sse2.yccToRgb);
  }
  uint32_t s = 7;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  };
  for (int i = 0; i < 20000; i++) {
    int16_t coef[64];
    uint16_t q[64];
    int range = i % 4 == 0 ? 65536 : i % 4 == 1 ? 2048 : 64;  // wild, large, typical
    for (int k = 0; k < 64; k++) {
      coef[k] = (int16_t)((int)(next() % range) - range / 2);
      if (i % 3 && k > (int)(next() % 64)) coef[k] = 0;
      q[k] = (uint16_t)(i % 5 == 0 ? next() : 1 + next() % 255);
    }
    if (i % 11 == 0) std::fill(coef + 1, coef + 64, (int16_t)0);  // the mean alone
    uint8_t a[8 * 9], b[8 * 9];
    plain.idct8(coef, q, a, 9);
    sse2.idct8(coef, q, b, 9);
    for (int r = 0; r < 8; r++) ASSERT_EQ(memcmp(a + 9 * r, b + 9 * r, 8), 0) << "block " << i << " row " << r;
    uint8_t samples[64], quantiser[64];
    for (int k = 0; k < 64; k++) {
      samples[k] = (uint8_t)(i % 7 == 0 ? (next() & 1) * 255 : next());  // extremes too
      quantiser[k] = (uint8_t)(1 + next() % 255);
    }
    JpegQuant quant;
    JpegMakeQuant(quantiser, &quant);
    int16_t fa[64], fb[64];
    const uint64_t ma = plain.fdctQuant(samples, 8, &quant, fa), mb = sse2.fdctQuant(samples, 8, &quant, fb);
    ASSERT_EQ(memcmp(fa, fb, sizeof fa), 0) << "forward block " << i;
    uint64_t nonzero = 0;  // bit n for each non-zero result n
    for (int n = 0; n < 64; n++) nonzero |= (uint64_t)(fa[n] != 0) << n;
    ASSERT_EQ(ma, nonzero) << "forward block " << i;
    ASSERT_EQ(mb, nonzero) << "forward block " << i;
  }
  for (int n = 1; n < 140; n++) {
    std::vector<uint8_t> y(n), cb(n), cr(n), far(n), rgb(3 * n);
    for (int k = 0; k < n; k++) y[k] = (uint8_t)next(), cb[k] = (uint8_t)next(), cr[k] = (uint8_t)next();
    for (auto &v : far) v = (uint8_t)next();
    for (auto &v : rgb) v = (uint8_t)next();
    std::vector<uint8_t> a(6 * n + 8), b(6 * n + 8);
    plain.yccToRgb(y.data(), cb.data(), cr.data(), a.data(), n);
    sse2.yccToRgb(y.data(), cb.data(), cr.data(), b.data(), n);
    ASSERT_EQ(a, b) << "YCbCr to RGB, " << n;
    if (n > 2) {
      plain.fancyH2(y.data(), n, a.data());
      sse2.fancyH2(y.data(), n, b.data());
      ASSERT_EQ(a, b) << "horizontal doubling, " << n;
      plain.fancyH2V2(y.data(), far.data(), n, a.data());
      sse2.fancyH2V2(y.data(), far.data(), n, b.data());
      ASSERT_EQ(a, b) << "2x2 doubling, " << n;
    }
    for (int bias : {1, 2}) {
      plain.fancyV2(y.data(), far.data(), n, bias, a.data());
      sse2.fancyV2(y.data(), far.data(), n, bias, b.data());
      ASSERT_EQ(a, b) << "vertical doubling, " << n;
    }
    std::vector<uint8_t> pa(3 * n), pb(3 * n);
    plain.rgbToYcc(rgb.data(), pa.data(), pa.data() + n, pa.data() + 2 * n, n);
    sse2.rgbToYcc(rgb.data(), pb.data(), pb.data() + n, pb.data() + 2 * n, n);
    ASSERT_EQ(pa, pb) << "RGB to YCbCr, " << n;
    plain.average2x2(rgb.data(), rgb.data() + n - 1, n, pa.data());
    sse2.average2x2(rgb.data(), rgb.data() + n - 1, n, pb.data());
    ASSERT_EQ(pa, pb) << "2x2 average, " << n;
  }
}

int StopAfterThree(void *ctx, int32_t y, const uint8_t *p) {
  OnRow(ctx, y, p);
  return y == 2 ? 77 : 0;
}

TEST(JpegRead, SinkStopsTheReadAndHeaderOnlyReadsNoRows) {
  int rc;
  std::vector<uint8_t> f = Encode(MakePhoto(30, 40, 3, 8), 80, LPF_RGB, &rc);
  ASSERT_EQ(rc, ZE_OK);
  {
    MemoryFile m;
    m.bytes = f;
    Decoded d;
    LibImageSink sink{&d, OnHeader, StopAfterThree};
    EXPECT_EQ(JpegRead(m.io(), nullptr, &sink), 77);
    EXPECT_EQ(d.rows, 3);
  }
  MemoryFile m;
  m.bytes = f;
  Decoded d;
  LibImageSink sink{&d, OnHeader, OnRow};
  LibReadOptions opt{};
  opt.headerOnly = 1;
  EXPECT_EQ(JpegRead(m.io(), &opt, &sink), ZE_OK);
  EXPECT_EQ(d.info.width, 30);
  EXPECT_EQ(d.info.height, 40);
  EXPECT_EQ(d.rows, 0);
  EXPECT_TRUE(JpegProbe(f.data(), f.size(), (int64_t)f.size()));
  EXPECT_FALSE(JpegProbe((const uint8_t *)"GIF89a", 6, 6));
}

// A whole picture loaded by the library at a smaller size decodes from the
// DCT's least scale that still holds it (the rows counted are 1/8 of the
// picture's here): its pixels are the full picture's 8 x 8 means averaged
// down to that size, within the scaled transform's few levels.
TEST(JpegRead, LoadAtASmallerSizeDecodesFromTheScaledTransform) {
  int rc;
  const int W = 403, H = 301, w = 40, h = 30;
  const std::vector<uint8_t> f = Encode(MakePhoto(W, H, 3, 5, true), 90, LPF_RGB, &rc);
  ASSERT_EQ(rc, ZE_OK);
  std::vector<int32_t> steps;
  const LibProgress progress{&steps, [](void *ctx, int32_t v) {
                               ((std::vector<int32_t> *)ctx)->push_back(v);
                               return 0;
                             }};
  MemoryFile m;
  m.bytes = f;
  std::vector<uint8_t> small, whole;
  ASSERT_EQ(LibLoadDib(m.io(), 0, w, h, &progress, &small), 0);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0], (H + 7) / 8) << "rows to come";
  MemoryFile again;
  again.bytes = f;
  ASSERT_EQ(LibLoadDib(again.io(), 0, 0, 0, nullptr, &whole), 0);
  // Both DIBs: 40-byte header, rows bottom-up padded to 4 bytes, blue first.
  auto px = [](const std::vector<uint8_t> &dib, int width, int height, int x, int y, int c) {
    const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
    return (int)dib[40 + (size_t)(height - 1 - y) * stride + (size_t)x * 3 + c];
  };
  PnmImage full;
  full.width = W, full.height = H, full.channels = 3;
  full.pixels.resize((size_t)W * H * 3);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      for (int c = 0; c < 3; c++) full.row(y)[x * 3 + c] = (uint8_t)px(whole, W, H, x, y, c);
  const PnmImage eighth = BoxAverage(full, 8);
  ASSERT_EQ(small.size(), 40 + (((size_t)w * 3 + 3) & ~(size_t)3) * h);
  double total = 0;
  int most = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 3; c++) {
        const int ew = eighth.width, eh = eighth.height;
        const int y0 = y * eh / h, y1 = std::max(y0 + 1, (y + 1) * eh / h);
        const int x0 = x * ew / w, x1 = std::max(x0 + 1, (x + 1) * ew / w);
        int sum = 0, n = 0;
        for (int yy = y0; yy < y1; yy++)
          for (int xx = x0; xx < x1; xx++, n++) sum += eighth.row(yy)[xx * 3 + c];
        const int d = std::abs(px(small, w, h, x, y, c) - (sum + n / 2) / n);
        total += d, most = std::max(most, d);
      }
  EXPECT_LT(total / (w * h * 3), 1.0);
  EXPECT_LE(most, 8);
}

}  // namespace
