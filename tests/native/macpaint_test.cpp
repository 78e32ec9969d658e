// The library's MacPaint reader: pbmtomacp files read as macptopbm and
// ImageMagick read them, with and without a MacBinary header; cut and
// damaged files.
#include "tests/native/bitmap_util.h"
#include "tests/native/libcodec_harness.h"

namespace {

TEST(MacPaint, ToolFilesReadAsTheToolsReadThem) {
  ASSERT_TRUE(HaveTools({"pbmtomacp", "macptopbm", "convert"}));
  TempFolder dir("macp");
  const int sizes[][2] = {{13, 7}, {576, 720}, {301, 405}, {1, 1}};
  int seed = 0;
  for (auto &s : sizes)
    for (bool structured : {false, true}) {
      seed++;
      std::string name = std::to_string(s[0]) + "x" + std::to_string(s[1]) + (structured ? " structured" : " noise");
      PnmImage src = structured ? StructuredBitmap(s[0], s[1], seed) : MakeTestImage(s[0], s[1], 1, 2, seed);
      std::string in = dir.path("in.pbm"), out = dir.path("f" + std::to_string(seed) + ".mac");
      ASSERT_TRUE(WritePnm(in, src, true));
      ASSERT_EQ(RunCommand("pbmtomacp " + in + " > " + out + " 2>/dev/null"), 0) << name;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(out, &bytes));
      EXPECT_TRUE(kLibMacPaint.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
      LibDecoded d = LibDecode(kLibMacPaint, bytes);
      ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
      ASSERT_EQ(d.fault, "") << name;
      PnmImage netpbm, magick;
      ASSERT_TRUE(ToolRead("macptopbm %s", out, &netpbm)) << name;
      EXPECT_EQ(Difference(d.image, ToRgb(netpbm)), "") << name << " against macptopbm";
      if (seed <= 2) ExpectTruncationsFail(kLibMacPaint, bytes, bytes.size(), name);
      // The same picture behind a MacBinary header: ImageMagick takes every
      // MacPaint file to have one.
      std::vector<uint8_t> wrapped(128, 0);
      wrapped[1] = 4;
      memcpy(&wrapped[2], "PICT", 4);
      memcpy(&wrapped[65], "PNTGMPNT", 8);
      wrapped.insert(wrapped.end(), bytes.begin(), bytes.end());
      EXPECT_TRUE(kLibMacPaint.probe(wrapped.data(), wrapped.size(), (int64_t)wrapped.size()));
      LibDecoded m = LibDecode(kLibMacPaint, wrapped);
      ASSERT_EQ(m.code, 0) << CodecErrorText();
      EXPECT_EQ(Difference(m.image, d.image), "") << name << " behind MacBinary";
      ASSERT_TRUE(WriteFileBytes(out + ".bin", wrapped));
      ASSERT_TRUE(MagickReadRgb("mac:", out + ".bin", &magick)) << name;
      EXPECT_EQ(Difference(m.image, magick), "") << name << " against ImageMagick";
    }
}

TEST(MacPaint, DamagedFiles) {
  std::vector<uint8_t> file(512, 0);
  // 720 rows of one run each, the last one running far past its row.
  for (int y = 0; y < 720; y++) file.push_back((uint8_t)(1 - 72)), file.push_back(y % 2 ? 0xff : 0);
  file[512 + 2 * 719] = 0x81;  // a run of 128 in the last row: clamped to the row
  LibDecoded d = LibDecode(kLibMacPaint, file);
  ASSERT_EQ(d.code, 0) << CodecErrorText();
  EXPECT_EQ(d.image.row(1)[0], 0);
  EXPECT_EQ(d.image.row(719)[575 * 3], 0);
  std::vector<uint8_t> bad = file;
  bad[3] = 7;  // unknown version
  EXPECT_EQ(LibDecode(kLibMacPaint, bad).code, ZE_UNSUPPORTED);
  bad = file;
  bad.resize(512 + 700);
  EXPECT_EQ(LibDecode(kLibMacPaint, bad).code, ZE_EOF);
}

}  // namespace
