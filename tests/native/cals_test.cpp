// The library's CALS raster reader: ImageMagick files (Group 4 coded by
// libtiff) of noise, structured pictures and long runs read as ImageMagick
// reads them; header faults; cut and damaged coded data.
#include "tests/native/bitmap_util.h"
#include "tests/native/libcodec_harness.h"

namespace {

// Long runs of both colours, past every make-up code (up to 2560 and more).
PnmImage LongRuns(int w, int h) {
  PnmImage img;
  img.width = w, img.height = h, img.channels = 1;
  // Row y alternates the two colours in runs of 64 * (y % 5) + 1 + y * 37 pixels, the pattern
  // moved left by y * 97: single pixels in row 0, runs of 102 in row 1 and of 1330 in row 29.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) img.pixels.push_back(((x + y * 97) / (64 * (y % 5) + 1 + y * 37)) % 2 ? 0 : 255);
  return img;
}

TEST(Cals, MagickFilesReadAsImageMagickReadsThem) {
  ASSERT_TRUE(HaveTools({"convert"}));
  TempFolder dir("cals");
  struct Fixture {
    const char *name;
    // Kind 3 is all white, so each line equals the imaginary white line that Group 4 coding starts
    // from.
    int w, h, kind;  // 0 noise, 1 structured, 2 long runs
  };
  const Fixture fixtures[] = {{"noise", 13, 7, 0},        {"one pixel", 1, 1, 0},      {"noise", 200, 61, 0},
                              {"structured", 301, 45, 1}, {"structured", 1728, 40, 1}, {"long runs", 6000, 30, 2},
                              {"white", 40, 9, 3}};
  int seed = 0;
  for (const Fixture &f : fixtures) {
    // The seed is the fixture's place in the table and also names its .cal file: the 200 x 61
    // noise gets 3 and f3.cal. A fixture put in earlier changes the seeds of those after it.
    seed++;
    std::string name = std::string(f.name) + " " + std::to_string(f.w) + "x" + std::to_string(f.h);
    PnmImage src = f.kind == 0   ? MakeTestImage(f.w, f.h, 1, 2, seed)
                   : f.kind == 1 ? StructuredBitmap(f.w, f.h, seed)
                   : f.kind == 2 ? LongRuns(f.w, f.h)
                                 : PnmImage{f.w, f.h, 1, std::vector<uint8_t>((size_t)f.w * f.h, 255)};
    std::string in = dir.path("in.pbm"), out = dir.path("f" + std::to_string(seed) + ".cal");
    ASSERT_TRUE(WritePnm(in, src, true));
    ASSERT_EQ(RunCommand("convert " + in + " cals:" + out + " 2>/dev/null"), 0) << name;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(out, &bytes));
    EXPECT_TRUE(kLibCals.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
    LibDecoded d = LibDecode(kLibCals, bytes);
    ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
    ASSERT_EQ(d.fault, "") << name;
    // A PBM holds no resolution, so this value cannot come from src.
    EXPECT_EQ(d.info.xDpi, 200) << name;
    PnmImage magick;
    ASSERT_TRUE(MagickReadRgb("cals:", out, &magick)) << name;
    // The reference is ImageMagick's reading of the same .cal file, not src, so both decoders
    // start from the same bytes.
    EXPECT_EQ(Difference(d.image, magick), "") << name << " against ImageMagick";
    // The end-of-block code (3 bytes) is not needed; cuts into the pixels are.
    if (f.kind < 3 && f.w < 1000) ExpectTruncationsFail(kLibCals, bytes, bytes.size() - 3, name);
  }
}

// Record i starts at byte i * 128 and whatever it leaves stays blank. Callers keep to 16 records
// of at most 128 bytes, which is all that 2048 bytes hold.
std::vector<uint8_t> Header(const std::vector<std::string> &records) {
  std::vector<uint8_t> h(2048, ' ');
  for (size_t i = 0; i < records.size(); i++) memcpy(&h[i * 128], records[i].data(), records[i].size());
  return h;
}

// Header values the reader does not take must give ZE_UNSUPPORTED, while too few bytes give
// ZE_EOF, whether the header itself is cut short at 100 bytes or is whole with nothing after it.
TEST(Cals, DamagedFiles) {
  const struct {
    const char *name;
    std::vector<uint8_t> file;
    int code;
  } cases[] = {
      {"type 2", Header({"srcdocid: NONE", "rtype: 2", "rpelcnt: 000008,000001"}), ZE_UNSUPPORTED},
      {"no size", Header({"srcdocid: NONE", "rtype: 1"}), ZE_UNSUPPORTED},
      {"zero width", Header({"rtype: 1", "rpelcnt: 000000,000001"}), ZE_UNSUPPORTED},
      {"huge width", Header({"rtype: 1", "rpelcnt: 999999,000001"}), ZE_UNSUPPORTED},
      {"turned", Header({"rtype: 1", "rorient: 090,000", "rpelcnt: 000008,000001"}), ZE_UNSUPPORTED},
      {"no data", Header({"rtype: 1", "rpelcnt: 000008,000001"}), ZE_EOF},
      {"short header", std::vector<uint8_t>(100, ' '), ZE_EOF},
  };
  for (auto &c : cases) {
    LibDecoded d = LibDecode(kLibCals, c.file);
    EXPECT_EQ(d.code, c.code) << c.name << ": " << CodecErrorText();
  }
  // Lines coded by hand, 8 pixels wide. Line 1, horizontal: 001, 3 white
  // (1000), 5 black (0011). Line 2, vertical 0 twice (1, 1): the same line.
  const struct {
    const char *name;
    // Codes are packed from the high bit down: 0x30 0x78 is 001 1000 0011 1 1 and three bits of
    // padding. With 0x60 only zeros follow the first line, so the second has no code to read.
    std::vector<uint8_t> bits;
    int code;
  } coded[] = {{"two lines", {0x30, 0x78}, 0},
               {"the second line missing", {0x30, 0x60}, ZE_EOF},
               {"vertical 3 past the end (0000011)", {0x06, 0}, ZE_EOF},
               {"an extension code (0000001)", {0x02, 0}, ZE_EOF}};
  for (auto &c : coded) {
    // The header promises two lines, which is what makes a single coded line an early end.
    std::vector<uint8_t> f = Header({"rtype: 1", "rpelcnt: 000008,000002"});
    f.insert(f.end(), c.bits.begin(), c.bits.end());
    LibDecoded d = LibDecode(kLibCals, f);
    EXPECT_EQ(d.code, c.code) << c.name << ": " << CodecErrorText();
    EXPECT_EQ(d.fault, "") << c.name;
    // Only the first byte of each three-byte pixel is looked at: 255 for x 0 to 2, 0 for x 3 to 7.
    if (c.code == 0)
      for (int y = 0; y < 2; y++)
        for (int x = 0; x < 8; x++) EXPECT_EQ(d.image.row(y)[3 * x], x < 3 ? 255 : 0) << x << "," << y;
  }
}

}  // namespace
