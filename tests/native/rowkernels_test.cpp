// The row combiners and compose kernels: tables of single pixels worked out
// by hand from the formulas, whole rows against plain per-byte formulas, and
// the calculate modes against ImageMagick's composite on opaque rows.
#include "paint/rowkernels.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Row;

// ---- CalculateRow

struct CalcCase {
  int mode;
  int e, t, want;
};
// Here e is the byte of the row being changed and t the byte of the image row. Double of 100 and
// 100 is (155 x 100 + 255) >> 8 = 61, plus 100 = 161. The two subtractions differ in direction:
// SUBSOURCE is t - e and SUBTARGET is e - t, both stopping at 0.
const CalcCase kCalc[] = {
    {CALC_ADD, 200, 100, 255},    {CALC_ADD, 10, 20, 30},
    {CALC_DARKER, 10, 20, 10},    {CALC_DIFFERENCE, 10, 200, 190},
    {CALC_DOUBLE, 255, 0, 255},   {CALC_DOUBLE, 100, 100, ((155 * 100 + 255) >> 8) + 100},
    {CALC_LIGHTER, 10, 20, 20},   {CALC_MULTIPLY, 128, 200, 200 - ((127 * 200 + 255) >> 8)},
    {CALC_MULTIPLY, 255, 77, 77}, {CALC_SUBSOURCE, 30, 20, 0},
    {CALC_SUBSOURCE, 20, 30, 10}, {CALC_SUBTARGET, 10, 20, 0},
    {CALC_SUBTARGET, 20, 10, 10}, {CALC_NORMAL, 1, 2, 1},
};

TEST(CalculateRow, EveryModeOnColourBytesAlphaKept) {
  for (const CalcCase &c : kCalc) {
    // The result replaces the first row, and the alphas 17 and 99 differ so that a copied or
    // calculated alpha would show.
    Row out = {(uint8_t)c.e, (uint8_t)c.e, (uint8_t)c.e, 17};
    const Row image = {(uint8_t)c.t, (uint8_t)c.t, (uint8_t)c.t, 99};
    CalculateRow(out.data(), image.data(), 1, 4, c.mode);
    EXPECT_EQ(out, (Row{(uint8_t)c.want, (uint8_t)c.want, (uint8_t)c.want, 17})) << c.mode;
  }
}

// The single byte of such a pixel counts as its alpha, so no mode may change it. The loop relies
// on the mode constants running without gaps from CALC_NORMAL to CALC_SUBTARGET.
TEST(CalculateRow, OneBytePixelsUnchanged) {
  Row out = {10, 20, 30};
  const Row image = {200, 200, 200};
  for (int mode = CALC_NORMAL; mode <= CALC_SUBTARGET; mode++) {
    CalculateRow(out.data(), image.data(), 3, 1, mode);
    EXPECT_EQ(out, (Row{10, 20, 30}));
  }
}

// Ink is light turned round, so the darker of two inks is the larger number: 10 against 100 gives
// 100. The fifth byte is the alpha and keeps its 7.
TEST(CalculateRow, CmykDarkerKeepsTheLargerInk) {
  Row out = {10, 200, 50, 90, 7};
  const Row image = {100, 20, 50, 255, 8};
  CalculateRow(out.data(), image.data(), 1, 5, CALC_DARKER);
  EXPECT_EQ(out, (Row{100, 200, 50, 255, 7}));
  Row add = {100, 0, 0, 0, 1};
  const Row img2 = {200, 0, 0, 0, 2};
  // Add of light: 155 + 55 = 210 of light is ink 45.
  CalculateRow(add.data(), img2.data(), 1, 5, CALC_ADD);
  EXPECT_EQ(add, (Row{45, 0, 0, 0, 1}));
}

// ---- ImageMagick's composite as the reference for the modes

bool WritePpm(const std::string &path, int w, int h, const Row &rgb) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  // The header ends in exactly one newline, and the samples follow as raw bytes. Binary mode keeps
  // a sample of value 10 from being treated as a line end.
  f << "P6\n" << w << " " << h << "\n255\n";
  f.write((const char *)rgb.data(), (std::streamsize)rgb.size());
  return (bool)f;
}
bool ReadPpm(const std::string &path, int w, int h, Row &rgb) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int fw = 0, fh = 0, max = 0;
  f >> magic >> fw >> fh >> max;
  // Reading the maximum stops before the whitespace that follows it. Without this get() that byte
  // would count as the first sample and shift the whole picture by one.
  f.get();
  if (magic != "P6" || fw != w || fh != h || max != 255) return false;
  rgb.resize((size_t)w * h * 3);
  f.read((char *)rgb.data(), (std::streamsize)rgb.size());
  // A file with too few samples leaves the stream failed, so a short picture is reported as false.
  return (bool)f;
}

TEST(CalculateRow, MatchesImageMagickCompose) {
  const int w = 64, h = 64;
  // The fixed seed gives the same pictures on each run, so a failure can be repeated.
  std::mt19937 gen(21);
  Row src((size_t)w * h * 3), dst(src.size());
  for (auto &b : src) b = (uint8_t)gen();
  for (auto &b : dst) b = (uint8_t)gen();
  // Corners of the byte square too.
  const uint8_t edge[] = {0, 1, 127, 128, 254, 255};
  // The first 36 bytes pair each of the six edge values in the source with each of the six in the
  // destination: i % 6 walks the source values while i / 6 holds the destination value.
  for (int i = 0; i < 36; i++) src[(size_t)i] = edge[i % 6], dst[(size_t)i] = edge[i / 6];
  char dir[] = "/tmp/rowkernelsXXXXXX";
  // mkdtemp writes the chosen name over the X characters, which is why the path is a writable
  // array and the file names are built after this call.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string s = std::string(dir) + "/s.ppm", d = std::string(dir) + "/d.ppm", o = std::string(dir) + "/o.ppm";
  ASSERT_TRUE(WritePpm(s, w, h, src) && WritePpm(d, w, h, dst));
  // The pairs fix the direction of the subtractions: MinusSrc takes the source from the
  // destination, as CALC_SUBSOURCE takes e from t, and MinusDst does the reverse.
  const struct {
    const char *compose;
    int mode;
  } kModes[] = {{"Plus", CALC_ADD},           {"Darken", CALC_DARKER},
                {"Lighten", CALC_LIGHTER},    {"Difference", CALC_DIFFERENCE},
                {"Screen", CALC_DOUBLE},      {"Multiply", CALC_MULTIPLY},
                {"MinusSrc", CALC_SUBSOURCE}, {"MinusDst", CALC_SUBTARGET}};
  for (const auto &m : kModes) {
    // composite takes the overlay first and the background second. Swapping the two would go
    // unnoticed in the symmetric modes but break both subtractions.
    const std::string cmd = std::string("composite -compose ") + m.compose + " " + s + " " + d + " -depth 8 " + o;
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    Row want;
    ASSERT_TRUE(ReadPpm(o, w, h, want)) << m.compose;
    // Ours on 4-byte pixels: source (applied) bytes as e, destination as t.
    Row e((size_t)w * h * 4), t(e.size());
    // A PPM stores red first and the rows here store blue first, so the index 2 - k turns each
    // pixel round. The fourth byte stays 0 and is left out of the comparison.
    for (size_t p = 0; p < (size_t)w * h; p++)
      for (int k = 0; k < 3; k++) e[p * 4 + k] = src[p * 3 + 2 - k], t[p * 4 + k] = dst[p * 3 + 2 - k];
    CalculateRow(e.data(), t.data(), w * h, 4, m.mode);
    int worst = 0;
    for (size_t p = 0; p < (size_t)w * h; p++)
      for (int k = 0; k < 3; k++) worst = std::max(worst, std::abs(e[p * 4 + k] - want[p * 3 + 2 - k]));
    // One level of difference is allowed, since the kernels divide by 256 with a rounding term
    // while the exact scale of a byte is 255.
    EXPECT_LE(worst, 1) << m.compose;
  }
  // The files go before the directory, because rmdir removes an empty directory only.
  std::remove(s.c_str()), std::remove(d.c_str()), std::remove(o.c_str()), rmdir(dir);
}

// ---- Combiners

TEST(BlendRowByAlpha, RulesOfTheAlphaByte) {
  // Mode 0 joins the alphas: 128 over 128 is 255 - ((127 x 127 + 128) >> 8) = 192. BLEND_TOWARD
  // moves the target alpha towards the value in bits 16 and up, by the weight a: from 200 towards
  // 0 at 128 gives 100. BLEND_ERASE reduces it by the source alpha.
  struct Case {
    uint32_t mode;
    int a, t, want;
  } kCases[] = {
      {0, 255, 255, 255},
      {0, 255, 0, 255},
      {0, 128, 128, 192},
      {0, 77, 0, 77},
      {BLEND_TOWARD | (0u << 16), 128, 200, 100},
      {BLEND_TOWARD | (200u << 16), 255, 3, 200},
      // Erase: the whole product then the rounding: (200 x 127 + 255) >> 8.
      {BLEND_ERASE, 128, 200, 100},
      {BLEND_ERASE, 255, 200, 0},
      {BLEND_ERASE, 1, 255, 254},
  };
  for (const Case &c : kCases) {
    const Row src = {50, 60, 70, (uint8_t)c.a};
    Row dst = {10, 20, 30, (uint8_t)c.t};
    BlendRowByAlpha(src.data(), dst.data(), 1, c.mode, nullptr, 4);
    EXPECT_EQ(dst[3], c.want) << c.mode << " " << c.a << " " << c.t;
    // The colours mix alike in the three modes; a = 128 gives (10 x 127 + 50 x 128 + 255) >> 8 =
    // 30. Adding 255 before the shift keeps equal bytes exact, since v x 255 + 255 is v x 256.
    const int mix = c.a == 255 ? 50 : (10 * (255 - c.a) + 50 * c.a + 255) >> 8;
    EXPECT_EQ(dst[0], mix);
  }
}

TEST(BlendRowByAlpha, ZeroAlphaAndLocks) {
  const Row src = {50, 60, 70, 0, 50, 60, 70, 255};
  Row dst = {1, 2, 3, 4, 1, 2, 3, 4};
  // The first pixel has alpha 0, so even its target alpha 4 stays. In the second, lock bit 0x1
  // holds byte 2, the red one, while blue, green and alpha are written.
  BlendRowByAlpha(src.data(), dst.data(), 2, 0x1 /* red */, nullptr, 4);
  EXPECT_EQ(dst, (Row{1, 2, 3, 4, 50, 60, 3, 255}));
  const uint8_t table[256] = {};  // every alpha through the table is 0: nothing moves
  Row d2 = {1, 2, 3, 4};
  BlendRowByAlpha(src.data() + 4, d2.data(), 1, 0, table, 4);
  EXPECT_EQ(d2, (Row{1, 2, 3, 4}));
}

TEST(BlendRowByMask, EqualsTheAlphaBlendOfTheMaskedSource) {
  // Every weight against every target alpha (0, 255 and between), and over
  // an opaque row, with and without a table, at row lengths that end inside
  // and outside a group of four: the same bytes as the mask moved into the source's alpha and
  // blended by it; the source is left as it was.
  std::mt19937 random(7);
  uint8_t table[256];
  // The table sends 0 to 0 and 255 to 200, so an empty mask byte still moves nothing, while a full
  // one no longer replaces the target outright.
  for (int i = 0; i < 256; i++) table[i] = (uint8_t)((255 + i * 200) >> 8);
  for (const uint8_t *t : {(const uint8_t *)nullptr, (const uint8_t *)table})
    for (int count : {1, 4, 7, 256 * 3 + 5, -(256 * 3 + 5)}) {
      // A negative count: the same length over an opaque picture.
      const bool opaque = count < 0;
      // The sign is a marker for the opaque case and has to be read before it is dropped here. The
      // length 773 covers the 256 target alphas three times and ends one pixel past a group of
      // four.
      count = std::abs(count);
      std::vector<uint8_t> src((size_t)count * 4), dst((size_t)count * 4), mask((size_t)count);
      for (auto &v : src) v = (uint8_t)random();
      for (int p = 0; p < count; p++) {
        // Every third weight is 0 and the other multiples of five are 255, so skipped, replaced
        // and mixed pixels stand side by side within one group of four.
        mask[(size_t)p] = (uint8_t)(p % 3 == 0 ? 0 : p % 5 == 0 ? 255 : random());
        for (int k = 0; k < 4; k++) dst[(size_t)p * 4 + k] = (uint8_t)random();
        const int alpha = p % 256;  // every target alpha
        dst[(size_t)p * 4 + 3] = (uint8_t)(opaque ? 255 : p % 7 == 0 ? 0 : p % 11 == 0 ? 255 : alpha);
      }
      // The copies are taken before any kernel runs, because the kernels write in place. Both
      // blends have to start from the same target bytes.
      std::vector<uint8_t> want = dst, masked = src, got = dst, kept = src;
      // The mask overwrites the source's own alpha here, so the expected row depends on the mask
      // alone. BlendRowByMask therefore has to ignore the random alphas in src.
      TransferRowAlpha(masked.data(), mask.data(), count, 1, 4);
      BlendRowByAlpha(masked.data(), want.data(), count, 0, t, 4);
      BlendRowByMask(src.data(), mask.data(), got.data(), count, t);
      EXPECT_EQ(got, want) << count << (t ? " with a table" : "") << (opaque ? " opaque" : "");
      EXPECT_EQ(src, kept);
    }
}

// Here the alpha byte is mixed like a colour instead of being joined by coverage: at weight 128,
// 100 and 200 give 150 in all four bytes. Weight 0 leaves the target and 255 copies the source.
TEST(BlendRowMaskedPlanes, ByMaskIncludingAlpha) {
  const Row src = {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200};
  Row dst = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
  const Row mask = {0, 255, 128};
  BlendRowMaskedPlanes(src.data(), dst.data(), mask.data(), 3, 0, nullptr, 4);
  const uint8_t m = (uint8_t)((100 * 127 + 200 * 128 + 255) >> 8);
  EXPECT_EQ(dst, (Row{100, 100, 100, 100, 200, 200, 200, 200, m, m, m, m}));
  Row locked = {100, 100, 100, 100};
  // Starting the mask one byte in picks the weight 255, so a byte that still reads 100 can owe
  // that only to its lock.
  BlendRowMaskedPlanes(src.data(), locked.data(), mask.data() + 1, 1, 0x2 | 0x8, nullptr, 4);  // green, alpha
  EXPECT_EQ(locked, (Row{200, 100, 200, 100}));
}

TEST(AlphaMoves, CopyMultiplySetTransfer) {
  const Row src = {0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 255};
  Row dst = {9, 9, 9, 200, 9, 9, 9, 200, 9, 9, 9, 200};
  Row m = dst;
  // The fourth argument turns the source alpha round. As given, 0 clears the target and 255 keeps
  // it; with 1 the ends swap, and the middle uses 127 in place of 128.
  MultiplyRowAlpha(src.data(), m.data(), 3, 0, 4);
  EXPECT_EQ(m[3], 0);
  EXPECT_EQ(m[7], (200 * 128 + 255) >> 8);
  EXPECT_EQ(m[11], 200);
  m = dst;
  MultiplyRowAlpha(src.data(), m.data(), 3, 1, 4);
  EXPECT_EQ(m[3], 200);
  EXPECT_EQ(m[7], (200 * 127 + 255) >> 8);
  EXPECT_EQ(m[11], 0);
  Row c = dst;
  // The copy replaces the target alpha by 255 minus the source's, so 128 becomes 127, and the
  // colour bytes keep their 9.
  CopyPixelAlpha(src.data(), c.data(), 3, 1, 4);
  EXPECT_EQ(c[3], 255);
  EXPECT_EQ(c[7], 127);
  EXPECT_EQ(c[11], 0);
  EXPECT_EQ(c[0], 9);
  Row bytes(3);
  // For this function the fourth argument is a direction: 0 gathers the alphas of the pixels into
  // a plain byte row, and 1 spreads such a row back into the pixels. The byte row holds one byte
  // per pixel, not four.
  TransferRowAlpha(bytes.data(), src.data(), 3, 0, 4);
  EXPECT_EQ(bytes, (Row{0, 128, 255}));
  Row back = dst;
  TransferRowAlpha(back.data(), bytes.data(), 3, 1, 4);
  EXPECT_EQ(back[7], 128);
  EXPECT_EQ(back[6], 9);
  SetRowAlpha(back.data(), 3, 5, 4);
  EXPECT_EQ(back[3], 5);
  EXPECT_EQ(back[7], 5);
  EXPECT_EQ(back[11], 5);
  EXPECT_EQ(back[6], 9) << "the colours stay as they were";
}

TEST(AddToRowBytes, ClampsAndWrapsTheHue) {
  Row rgb = {250, 250, 250, 250};
  // Lock bit 0x8 holds the alpha at 250 while the three colours stop at 255.
  AddToRowBytes(rgb.data(), 1, 10, 31001, 0x8, 4);
  EXPECT_EQ(rgb, (Row{255, 255, 255, 250}));
  Row hls = {250, 250, 250, 250};
  // With 31002 the third byte is the hue and jumps to the other end instead of stopping: 250 + 10
  // becomes 0, not 4, and further down 5 - 10 becomes 255. The other bytes stop at the ends.
  AddToRowBytes(hls.data(), 1, 10, 31002, 0, 4);
  EXPECT_EQ(hls, (Row{255, 255, 0, 255}));
  Row low = {5, 5, 5, 5};
  AddToRowBytes(low.data(), 1, -10, 31002, 0, 4);
  EXPECT_EQ(low, (Row{0, 0, 255, 0}));
}

TEST(NoiseRow, ShiftRegisterNoiseWithinAmounts) {
  Row src(400);
  for (size_t i = 0; i < src.size(); i++) src[i] = (uint8_t)(100 + i % 7);
  Row dst(src.size());
  const int32_t zero[4] = {0, 0, 0, 0};
  // With every amount at zero the row is copied, so the zero amounts must not reach the modulo.
  NoiseRow(src.data(), dst.data(), 100, zero, 1234, 4);
  EXPECT_EQ(dst, src);
  const int32_t amounts[4] = {10, 0, 3, 0};  // red, green, blue
  NoiseRow(src.data(), dst.data(), 100, amounts, 1234, 4);
  // One register runs through the whole row, so the order of the steps is part of the result. A
  // channel with amount 0 takes no step: in each pixel blue draws first and red second, green not
  // at all.
  uint16_t s = 1234;
  for (int p = 0; p < 100; p++) {
    for (int k = 0; k < 3; k++) {
      // The amounts are listed red first and the bytes blue first, hence 2 - k. Amount 10 adds s %
      // 20 - 10, which runs from -10 to 9.
      const int A = amounts[2 - k];
      int want = src[p * 4 + k];
      if (A) {
        s = (s & 1) ? (uint16_t)((s >> 1) ^ 0xB400) : (uint16_t)(s >> 1);
        want = std::min(255, std::max(0, want + (int)(s % (2 * A)) - A));
      }
      EXPECT_EQ(dst[p * 4 + k], want);
    }
    EXPECT_EQ(dst[p * 4 + 3], src[p * 4 + 3]);
  }
}

TEST(HlsRowForm, GreyRoundTripAndCombine) {
  Row grey = {90, 90, 90, 33};
  // The converted pixel holds saturation, lightness and hue in that order. Grey has equal largest
  // and smallest bytes, so saturation and hue are 0, and the alpha is carried along.
  ConvertRowToHLS(grey.data(), 1);
  EXPECT_EQ(grey[0], 0);
  EXPECT_EQ(grey[2], 0);
  EXPECT_EQ(grey[3], 33);
  ConvertRowFromHLS(grey.data(), 1);
  EXPECT_EQ(grey, (Row{90, 90, 90, 33}));
  // Lightness alone from the source, (max + min) / 2, onto a grey target;
  // with no flag the target alone comes back.
  const Row src = {0, 0, 255, 1};  // pure red
  Row t = {0, 128, 0, 2};          // HLS form of mid grey
  // The target goes in as HLS and the source as plain colour, and the target comes out as plain
  // colour. Flag 2 takes the lightness of red, (255 + 0) / 2 = 127; the target's saturation of 0
  // keeps the result grey.
  CombineRowsHLS(t.data(), src.data(), 1, 2);
  EXPECT_EQ(t, (Row{127, 127, 127, 2}));
  Row t2 = {0, 128, 0, 2};
  CombineRowsHLS(t2.data(), src.data(), 1, 0);
  EXPECT_EQ(t2, (Row{128, 128, 128, 2}));
}

// ---- Compose kernels

TEST(Compose, EdgeCasesOfTheKernels) {
  // Premultiplied a = 128, s = 100, t = 200 gives 200; straight gives 150.
  Row s = {100, 100, 100, 128}, t = {200, 200, 200, 0};
  Row p = t;
  // Worked out: 100 + ((128 x 200 + 128) >> 8) = 200. The target alpha is 0, so the source's 128
  // is taken over unchanged.
  CompositeRowPremultiplied(s.data(), p.data(), 1, 4, 0);
  EXPECT_EQ(p, (Row{200, 200, 200, 128}));
  Row st = t;
  st[3] = 255;
  // Here the colour is weighted first: (200 x 127 + 100 x 128 + 255) >> 8 = 150. The target is
  // opaque and stays so.
  CompositeRowStraight(s.data(), st.data(), 1, 4, 0);
  EXPECT_EQ(st, (Row{150, 150, 150, 255}));
  // Alpha 0 touches nothing in every kernel.
  const Row zero = {1, 2, 3, 0};
  Row all = {9, 8, 7, 6};
  // The source colours are not zero although its alpha is. A premultiplied sum would add them and
  // turn 9 into 10, so alpha 0 has to be skipped before the arithmetic.
  CompositeRowPremultiplied(zero.data(), all.data(), 1, 4, 0);
  CompositeRowStraight(zero.data(), all.data(), 1, 4, 0);
  CompositeRowPremultipliedCalc(zero.data(), all.data(), 1, 4, 0, 0x20, 0);
  CompositeRowStraightCalc(zero.data(), all.data(), 1, 4, 0, 0x20, 0);
  CompositeRowAlpha(zero.data(), all.data(), 1, 4, 0);
  EXPECT_EQ(all, (Row{9, 8, 7, 6}));
}

TEST(Compose, PremultipliedCalcAtFullAlphaIsExact) {
  // At a = 255 the weighted form adds (t + 128) >> 8, one level too high for
  // t >= 128: the stored value is the mode's result itself.
  for (int t = 0; t < 256; t += 5)
    for (int mode = CALC_NORMAL; mode <= CALC_SUBTARGET; mode++) {
      // The flags start at zero for each mode, because CalcModeFlags keeps the bits that do not
      // name a mode.
      uint32_t flags = 0;
      CalcModeFlags(mode, &flags);
      const Row s = {60, 130, 250, 255};
      Row d = {(uint8_t)t, (uint8_t)t, (uint8_t)t, 255};
      CompositeRowPremultipliedCalc(s.data(), d.data(), 1, 4, 0, flags, 0);
      for (int k = 0; k < 3; k++) EXPECT_EQ(d[k], CalcModeByte(mode, s[k], t)) << mode << " " << t;
    }
}

TEST(Compose, StraightCalcWeightsTheModeResult) {
  const Row s = {200, 10, 128, 100};
  Row d = {100, 20, 128, 40};
  uint32_t flags = 0;
  CalcModeFlags(CALC_ADD, &flags);
  CompositeRowStraightCalc(s.data(), d.data(), 1, 4, 0x2 /* green locked */, flags, 0);
  // The mode result is cut to a byte before it is weighted: 200 + 100 becomes 255, and 255 at
  // weight 100 over 100 gives 161. Weighting the uncut 300 would give a brighter pixel.
  EXPECT_EQ(d[0], (155 * 100 + 100 * 255 + 255) >> 8);
  EXPECT_EQ(d[1], 20);
  EXPECT_EQ(d[2], (155 * 128 + 100 * 255 + 255) >> 8);
  // The alphas join as in the plain kernel: 40 under 100 gives 255 - 130 = 125.
  EXPECT_EQ(d[3], 255 - ((215 * 155 + 128) >> 8));
  // The force-Normal switch makes it the straight kernel.
  Row n1 = {100, 20, 128, 40}, n2 = n1;
  // A last argument of 1 overrides the Add named in the flags, so the row must equal the plain
  // straight one byte for byte.
  CompositeRowStraightCalc(s.data(), n1.data(), 1, 4, 0, flags, 1);
  CompositeRowStraight(s.data(), n2.data(), 1, 4, 0);
  EXPECT_EQ(n1, n2);
}

TEST(Compose, CmykCalcEndsAndContinuity) {
  uint32_t flags = 0;
  CalcModeFlags(CALC_DARKER, &flags);
  const Row s = {10, 200, 50, 90, 255};
  Row d = {100, 20, 50, 255, 0};
  CompositeRowStraightCalc(s.data(), d.data(), 1, 5, 0, flags, 0);
  EXPECT_EQ(d, (Row{100, 200, 50, 255, 255}));
  Row half = {100, 20, 50, 255, 0};
  Row s2 = s;
  s2[4] = 128;
  // For ink even the premultiplied form weights the mode result and mixes in light. Byte 1 has
  // light 235 below and 55 above, so weight 128 gives light 145, which is ink 110.
  CompositeRowPremultipliedCalc(s2.data(), half.data(), 1, 5, 0, flags, 0);
  EXPECT_EQ(half[0], 100);  // darker of light keeps the larger ink wherever the weight
  EXPECT_EQ(half[1], 255 - ((127 * 235 + 128 * 55 + 255) >> 8));
}

TEST(Compose, AlphaKernelAndConstantBlend) {
  const Row s = {100, 100, 100, 128, 7, 8, 9, 255};
  Row t = {200, 200, 200, 255, 1, 1, 1, 10};
  // With bit 2 set the target alpha is left alone: the second pixel takes the source colours at
  // full weight and still keeps its alpha of 10.
  CompositeRowAlpha(s.data(), t.data(), 2, 4, 1 | 2);
  EXPECT_EQ(t, (Row{150, 150, 150, 255, 7, 8, 9, 10}));
  Row a = {0, 255, 100}, b = {255, 0, 100};
  // The constant is the weight of the first row, which also receives the result: 0 turns it into
  // the second row and 255 leaves it as it was.
  BlendRowConstant(a.data(), b.data(), 0, 3, 1);
  EXPECT_EQ(a, (Row{255, 0, 100}));
  Row c = {0, 255, 100};
  BlendRowConstant(c.data(), b.data(), 255, 3, 1);
  EXPECT_EQ(c, (Row{0, 255, 100}));
}

// The straight 4-byte rows (soft edges) go eight or four pixels at a time
// with the rest one by one: every source alpha over every target alpha, at
// each place of a fifteen-pixel row (eight, four and three), against the
// formula per byte; and over a target opaque throughout (a screen), which
// the wide steps take at once.
TEST(Compose, StraightAlphaRowsEqualTheFormula) {
  const int N = 15;
  // An empty target takes the source alpha directly, because the rounded product would miss it:
  // for a = 1 it gives 255 - 253 = 2.
  auto merge = [](int t, int a) { return t == 0 ? a : t == 255 ? 255 : 255 - (((255 - t) * (255 - a) + 128) >> 8); };
  uint32_t seed = 7;
  // The top byte of the state is used, since the low bits of such a generator repeat after very
  // few steps.
  auto next = [&seed] { return (uint8_t)((seed = seed * 1664525u + 1013904223u) >> 24); };
  for (int a = 0; a < 256; a++)
    for (int t = -1; t < 256; t++) {
      // A t of -1 stands for the target that is opaque throughout. For the rest, each place p adds
      // a fixed offset to a and t, so over the two loops every place meets every pair of alphas.
      Row s(N * 4), d(N * 4);
      for (int i = 0; i < N * 4; i++) s[(size_t)i] = next(), d[(size_t)i] = next();
      for (int p = 0; p < N; p++)
        s[(size_t)p * 4 + 3] = (uint8_t)((a + 37 * p) & 255),
                          d[(size_t)p * 4 + 3] = (uint8_t)(t < 0 ? 255 : (t + 11 * p) & 255);
      Row want = d;
      for (int p = 0; p < N; p++) {
        const int pa = s[(size_t)p * 4 + 3];
        // The expected row started as a copy of the target, so skipping alpha 0 means colour and
        // alpha both stay.
        if (pa == 0) continue;
        for (int k = 0; k < 3; k++)
          want[(size_t)p * 4 + k] =
              (uint8_t)((s[(size_t)p * 4 + k] * pa + d[(size_t)p * 4 + k] * (255 - pa) + 255) >> 8);
        want[(size_t)p * 4 + 3] = (uint8_t)merge(d[(size_t)p * 4 + 3], pa);
      }
      CompositeRowAlpha(s.data(), d.data(), N, 4, CF_STRAIGHT);
      ASSERT_EQ(d, want) << "a " << a << " t " << t;
    }
}

TEST(Compose, MaskWeightsTheSource) {
  Row s = {200, 200, 200, 200, 200, 200, 200, 200};
  const Row target = {0, 0, 0, 255, 0, 0, 0, 128};
  Row out = s;
  // The weight comes from the target's alpha, here turned round: 255 - 128 = 127. Without bit 2
  // the source counts as premultiplied, so its colours shrink with its alpha and 200 becomes 100.
  ApplyMaskToSourceRow(out.data(), target.data(), 2, 4, 1);  // outside: 255 removes the pixel
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[4], (200 * 127 + 255) >> 8);
  Row straight = s;
  // Bit 2 marks a straight source, whose alpha alone is weighted. With bit 0 clear the mask works
  // inside: target alpha 255 keeps the first pixel whole and 128 halves the alpha of the second.
  ApplyMaskToSourceRow(straight.data(), target.data(), 2, 4, 2);
  EXPECT_EQ(straight[3], 200);
  EXPECT_EQ(straight[4], 200);
  EXPECT_EQ(straight[7], (200 * 128 + 255) >> 8);
}

TEST(ComposeFlags, Converters) {
  uint32_t f = 0x20;
  // Naming Normal takes the earlier mode bit 0x20 out of the flags.
  EXPECT_EQ(CalcModeFlags(CALC_NORMAL, &f), 0u);
  EXPECT_EQ(CalcModeFlags(CALC_DOUBLE, &f), 0x104u);
  EXPECT_EQ(CalcModeFromFlags(0x104, 0), CALC_DOUBLE);
  EXPECT_EQ(CalcModeFromFlags(0x8, 0), CALC_MULTIPLY);
  EXPECT_EQ(CalcModeFromFlags(0, 0), CALC_NORMAL);
  EXPECT_EQ(CalcModeFromFlags(0x1000, 1), CALC_NORMAL);
  for (int m = CALC_NORMAL; m <= CALC_SUBTARGET; m++) {
    // Bits 0 and 16 belong to no mode. Each mode has to survive the trip into flags and back with
    // these two still set.
    uint32_t g = 0x10001;
    CalcModeFlags(m, &g);
    EXPECT_EQ(CalcModeFromFlags(g, 0), m);
    EXPECT_EQ(g & 0x10001u, 0x10001u);
  }
  // Bit 0 comes back turned round. Bit 0x08 becomes 0x100, or 0x400 when 0x10 is set with it, and
  // a second argument of 1 drops the calculate bits altogether.
  EXPECT_EQ(NormalizeCalcFlags(0, 0), 1u);
  EXPECT_EQ(NormalizeCalcFlags(1, 0), 0u);
  EXPECT_EQ(NormalizeCalcFlags(0x18, 0), 0x401u);
  EXPECT_EQ(NormalizeCalcFlags(0x08, 0), 0x101u);
  EXPECT_EQ(NormalizeCalcFlags(0x18 | 0x20, 1), 1u);
}

}  // namespace

// ---- The compose chain of PutRowCalculated, against its steps written out
// per pixel: mask weighting, the kernel's formula, the opacity blend.

namespace chain {

// These are the modes the chain's cases use. Any other mode falls to the default and acts as
// Normal, so a new case with another mode needs its formula added here first.
int Mode(int mode, int s, int t) {
  switch (mode) {
    case CALC_ADD: return std::min(255, s + t);
    case CALC_MULTIPLY: return t - (((255 - s) * t + 255) >> 8);
    case CALC_DIFFERENCE: return std::abs(s - t);
    default: return s;
  }
}

// The flags and the mode are given separately and have to agree: the kernel works from the flags,
// while the reference takes the formula from the mode. A mismatch fails the test without any fault
// in the chain.
struct Case {
  uint32_t flags;
  int mode;           // the mode the flags name
  int opacity, mask;  // mask -1 off, 0 inside, 1 outside
  // Bit 0 locks red, bit 1 green, bit 2 blue and bit 3 the alpha.
  uint32_t planeLocks;
};

// The row written for one pixel of 4 bytes.
void Reference(const Case &c, const uint8_t *src0, const uint8_t *t0, uint8_t *out) {
  uint8_t s[4], t[4];
  // Working copies are needed because the mask changes the source. The mask weight and the opacity
  // blend read the target as it came in, through t0.
  memcpy(s, src0, 4), memcpy(t, t0, 4);
  // The mask 0x1FEC leaves out bits 0, 1 and 4, so a straight or replacing case is not taken for a
  // calculated one.
  const bool straight = c.flags & 1, replace = c.flags & 0x10, calc = c.flags & 0x1FEC;
  if (c.mask >= 0) {
    // Inside weights by the target's alpha and outside by its complement. Weight 0 clears just the
    // source alpha, which is enough because a source alpha of 0 is skipped below.
    const int k = c.mask ? 255 - t0[3] : t0[3];
    if (k == 0)
      s[3] = 0;
    else if (k < 255 && straight)
      s[3] = (uint8_t)((s[3] * k + 255) >> 8);
    else if (k < 255)
      for (int i = 0; i < 4; i++) s[i] = (uint8_t)((s[i] * k + 255) >> 8);
  }
  // A premultiplied replace ends here, after the mask but before locks, kernel and opacity. The
  // case with flags 0x10 and opacity 100 therefore writes the masked source at full strength,
  // while 0x11 goes on to the opacity step.
  if (replace && !straight) {
    memcpy(out, s, 4);
    return;
  }
  const int a = s[3];
  uint8_t r[4];
  memcpy(r, t, 4);
  if (a != 0) {
    for (int k = 0; k < 3; k++) {
      if (c.planeLocks & (1u << (2 - k))) continue;  // byte 0 blue is bit 2
      const int m = calc ? Mode(c.mode, s[k], t[k]) : s[k];
      // The premultiplied sum needs its upper stop: the random source colours may exceed their
      // alpha, and 250 plus a share of the target would wrap round in a byte.
      int v;
      if (a == 255)
        v = m;
      else if (straight)
        v = ((255 - a) * t[k] + a * m + 255) >> 8;
      else
        v = std::min(255, m + (((256 - a) * t[k] + 128) >> 8));
      r[k] = (uint8_t)v;
    }
    // A mask comes from the target's alpha, so that alpha must stay as it is while a mask is on,
    // with or without lock bit 8.
    if (c.mask < 0 && !(c.planeLocks & 8))
      r[3] = (uint8_t)(t[3] == 0 ? a : t[3] == 255 ? 255 : 255 - (((255 - t[3]) * (255 - a) + 128) >> 8));
  }
  // Opacity comes last and mixes the finished pixel, alpha included, with the incoming one: 200
  // over 100 at 128 gives 150. At 0 the sum is t0 x 256, so the target comes back exactly.
  if (c.opacity < 255)
    for (int k = 0; k < 4; k++) r[k] = (uint8_t)((r[k] * c.opacity + t0[k] * (255 - c.opacity) + 255) >> 8);
  memcpy(out, r, 4);
}

}  // namespace chain

TEST(ComposeRowChain, EveryStepMatchesItsFormulaPixelByPixel) {
  const chain::Case kCases[] = {
      {0, CALC_NORMAL, 255, -1, 0},       {1, CALC_NORMAL, 255, -1, 0},       {0, CALC_NORMAL, 128, -1, 0},
      {1, CALC_NORMAL, 77, -1, 2},        {0x21, CALC_ADD, 255, -1, 0},       {0x408, CALC_MULTIPLY, 200, -1, 0},
      {0x81, CALC_DIFFERENCE, 255, 0, 0}, {0x80, CALC_DIFFERENCE, 128, 1, 1}, {0, CALC_NORMAL, 0, -1, 0},
      {1, CALC_NORMAL, 255, 1, 8},        {0x10, CALC_NORMAL, 255, -1, 0},    {0x10, CALC_NORMAL, 100, 0, 0},
      {0x11, CALC_NORMAL, 100, -1, 0},    {0, CALC_NORMAL, 255, 0, 4},
  };
  std::mt19937 rng(4101);
  // An odd length leaves pixels over after any steps of four or eight.
  const int n = 257;
  for (const chain::Case &c : kCases) {
    Row src((size_t)n * 4), target((size_t)n * 4), saved((size_t)n * 4);
    for (auto &b : src) b = (uint8_t)rng();
    for (auto &b : target) b = (uint8_t)rng();
    // The periods 7 and 5 share no factor, so within 35 pixels each forced source alpha meets each
    // forced target alpha.
    for (int p = 0; p < n; p++) {  // the alpha edges 0 and 255 on both sides
      if (p % 7 == 0) src[(size_t)p * 4 + 3] = 0;
      if (p % 7 == 1) src[(size_t)p * 4 + 3] = 255;
      if (p % 5 == 0) target[(size_t)p * 4 + 3] = 255;
      if (p % 5 == 1) target[(size_t)p * 4 + 3] = 0;
    }
    Row want((size_t)n * 4);
    // The expected row and the copy of the target are both made before the chain runs, as it may
    // write into the target row.
    for (int p = 0; p < n; p++) chain::Reference(c, &src[(size_t)p * 4], &target[(size_t)p * 4], &want[(size_t)p * 4]);
    const Row before = target;
    ComposeChain ch = {};
    ch.pixelBytes = 4;
    ch.planeLocks = c.planeLocks;
    ch.lock = ComposePlaneLocks(c.planeLocks, 0, c.mask >= 0, 4);
    // In the chain's mask field bit 0 means outside and bit 1 a straight source, with -1 for no
    // mask. It has to agree with bit 0 of the flags, or the mask would weight the colours by the
    // wrong rule.
    ch.mask = c.mask < 0 ? -1 : (c.mask | (c.flags & 1 ? 2 : 0));
    ch.opacity = c.opacity;
    ch.flags = c.flags;
    // The finished row is found through the returned pointer, which need not be the target row.
    const uint8_t *out = ComposeRowChain(ch, src.data(), target.data(), saved.data(), n);
    Row got(out, out + (size_t)n * 4);
    EXPECT_EQ(got, want) << "flags " << c.flags << " opacity " << c.opacity << " mask " << c.mask;
    // Replace is left out of this check, since it writes the source's alpha over the target's.
    if (c.mask >= 0 && !(c.flags & 0x10))
      for (int p = 0; p < n; p++) ASSERT_EQ(got[(size_t)p * 4 + 3], before[(size_t)p * 4 + 3]) << "mask changed";
    if (c.opacity == 0 && !(c.flags & 0x10)) EXPECT_EQ(got, before);
  }
}

TEST(ComposeRowChain, MaskOutsideOverOpaqueTargetRemovesTheSource) {
  Row src = {10, 20, 30, 255}, target = {100, 110, 120, 255}, saved(4);
  ComposeChain ch = {};
  ch.pixelBytes = 4, ch.mask = 1, ch.opacity = 255;
  ch.lock = ComposePlaneLocks(0, 0, 1, 4);
  // The target itself is checked here instead of the returned row. Its alpha of 255 turned round
  // gives weight 0, so even an opaque source leaves no trace.
  ComposeRowChain(ch, src.data(), target.data(), saved.data(), 1);
  EXPECT_EQ(target, (Row{100, 110, 120, 255}));
}

TEST(ComposeRowChain, ReplaceWithoutTargetWritesTheSourceItself) {
  Row src = {1, 2, 3, 40};
  ComposeChain ch = {};
  ch.pixelBytes = 4, ch.mask = -1, ch.opacity = 10, ch.flags = CF_REPLACE;
  // A plain replace needs neither a target nor a saved row, so both may be null, and the opacity
  // of 10 has no effect.
  const uint8_t *out = ComposeRowChain(ch, src.data(), nullptr, nullptr, 1);
  EXPECT_EQ(Row(out, out + 4), (Row{1, 2, 3, 40}));
}

TEST(ComposePlaneLocks, HlsFreesTheColourBitsAndAMaskLocksAlpha) {
  // With the second argument set, the three colour locks are dropped and only the alpha lock 0x8
  // remains.
  EXPECT_EQ(ComposePlaneLocks(0xF, 1, 0, 4), 0x8u);
  EXPECT_EQ(ComposePlaneLocks(0x2, 0, 1, 4), 0xAu);
  // The alpha bit follows the pixel size: it is 0x8 for four bytes and 0x10 for five, where bit 3
  // belongs to the fourth ink. A mask adds it to the locks asked for.
  EXPECT_EQ(ComposePlaneLocks(0x1, 0, 1, 5), 0x11u);
}

TEST(ApplyPasteAlphaMode, NoneClearAndKeepByMaskingId) {
  uint8_t key[16] = {};
  // The key holds two forms of one colour, and the pixel size picks between them: bytes 0 to 2 for
  // four-byte pixels and bytes 8 to 11 for five-byte ones.
  key[0] = 5, key[1] = 6, key[2] = 7;                // blue, green, red
  key[8] = 1, key[9] = 2, key[10] = 3, key[11] = 4;  // the CMYK bytes
  struct Case {
    int masking, pb;
    Row in, want;
  };
  // Under the key modes 31203 and 28204 the incoming alpha does not matter: a pixel equal to the
  // key gets 0, even from 9 or 77, and one that differs in a single byte gets 255. The first three
  // rows make every pixel opaque, and the last three leave the row untouched.
  const Case kCases[] = {
      {31202, 4, {5, 6, 7, 9, 1, 1, 1, 0}, {5, 6, 7, 255, 1, 1, 1, 255}},
      {28203, 1, {3, 0}, {255, 255}},
      {31611, 5, {1, 2, 3, 4, 0}, {1, 2, 3, 4, 255}},
      {31203, 4, {5, 6, 7, 9, 5, 6, 8, 0}, {5, 6, 7, 0, 5, 6, 8, 255}},
      {28204, 5, {1, 2, 3, 4, 77, 5, 6, 7, 0, 77}, {1, 2, 3, 4, 0, 5, 6, 7, 0, 255}},
      {31612, 2, {5, 9}, {5, 9}},
      {31204, 4, {5, 6, 7, 9}, {5, 6, 7, 9}},
      {31205, 4, {5, 6, 7, 0}, {5, 6, 7, 0}},
  };
  for (const Case &c : kCases) {
    Row row = c.in;
    ApplyPasteAlphaMode(row.data(), (int)row.size() / c.pb, c.masking, c.pb, key);
    EXPECT_EQ(row, c.want) << c.masking << " at " << c.pb << " bytes";
  }
}

// ---- The clipboard's rows: ScaleAlphaByCoverage and CompositeOverColor

struct CoverCase {
  int mode, pb;
  Row pixel;
  int coverage;
  Row want;
};
// The alpha is the last byte of the pixel whatever its size. With mode 0 the colours shrink too:
// 100 at coverage 64 is 6655 / 256, cut to 25. The 255 added before dividing keeps coverage 1 of
// alpha 255 at 1 instead of 0.
const CoverCase kCover[] = {
    // Alpha only: 255 keeps, 0 clears, between (a x c + 255) / 256.
    {SCALE_ALPHAONLY, 4, {10, 20, 30, 200}, 255, {10, 20, 30, 200}},
    {SCALE_ALPHAONLY, 4, {10, 20, 30, 200}, 0, {10, 20, 30, 0}},
    {SCALE_ALPHAONLY, 4, {10, 20, 30, 200}, 128, {10, 20, 30, (200 * 128 + 255) / 256}},
    {SCALE_ALPHAONLY, 3, {10, 20, 255}, 1, {10, 20, (255 * 1 + 255) / 256}},
    // Every byte: coverage 0 still clears only the alpha byte.
    {0, 4, {100, 200, 50, 255}, 64, {(100 * 64 + 255) / 256, (200 * 64 + 255) / 256, (50 * 64 + 255) / 256, 64}},
    {0, 4, {100, 200, 50, 255}, 0, {100, 200, 50, 0}},
    {0, 5, {1, 2, 3, 4, 9}, 255, {1, 2, 3, 4, 9}},
    // Bytes per pixel below 1 mean 4.
    {SCALE_ALPHAONLY, 0, {1, 2, 3, 100}, 0, {1, 2, 3, 0}},
};

TEST(ClipboardRows, ScaleAlphaByCoverageTable) {
  for (const CoverCase &c : kCover) {
    Row p = c.pixel;
    const uint8_t cov = (uint8_t)c.coverage;
    ScaleAlphaByCoverage(p.data(), &cov, 1, c.mode, c.pb);
    EXPECT_EQ(p, c.want) << "mode " << c.mode << " pb " << c.pb << " coverage " << c.coverage;
  }
}

TEST(ClipboardRows, CompositeOverColorAgainstFormula) {
  // Every alpha over one colour, 4- and 5-byte pixels; the alpha byte stays.
  const uint8_t colour[4] = {250, 5, 128, 77};
  for (int pb : {4, 5}) {
    Row row((size_t)256 * pb), want((size_t)256 * pb);
    // The pixel's index is its alpha, so a row of 256 holds each alpha once.
    for (int a = 0; a < 256; a++)
      for (int k = 0; k < pb; k++) row[(size_t)a * pb + k] = k == pb - 1 ? (uint8_t)a : (uint8_t)(a * 7 + k * 40);
    for (int a = 0; a < 256; a++)
      for (int k = 0; k < pb; k++) {
        // The expected byte is taken before the kernel overwrites the row. At alpha 128 the first
        // byte is 128, and over 250 it gives (250 x 127 + 128 x 128 + 255) / 256 = 189.
        const int v = row[(size_t)a * pb + k];
        want[(size_t)a * pb + k] = k == pb - 1 ? (uint8_t)a
                                   : a == 0    ? colour[k]
                                   : a == 255  ? (uint8_t)v
                                               : (uint8_t)((colour[k] * (255 - a) + v * a + 255) / 256);
      }
    CompositeOverColor(row.data(), colour, 256, pb);
    EXPECT_EQ(row, want) << pb;
  }
}
