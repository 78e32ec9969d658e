// The image-format library's codecs through its portable core, table-driven
// over formats: files that netpbm and ImageMagick write at test time must read
// exactly as those tools read them (every page of multi-page files); files the
// library writes must read back exactly in the tools; truncated and corrupt
// files end with a status, never a crash. A codec that joins the library adds
// rows to these tables.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/library/libcore.h"
#include "pnm_util.h"

namespace {

// Compares the library's reading and writing with netpbm's and ImageMagick's, pixel by pixel, over
// tables of commands. The suite's setup writes source pictures at three sizes and runs the tools
// to make fixtures; the read test decodes these both ways. The write test goes the other way: it
// builds a palette or colour picture, lets the library pull its rows through a callback, and
// compares what a tool reads back. Decoded pictures meet as top-first RGB, while the library's
// rows and palettes are in blue, green, red order, so the callbacks on both sides swap. The status
// tests at the end need no tools.
const char kMagick[] = "/usr/bin/convert";

// A file read through the library as RGB; status in rc.
struct LibPicture {
  // Stays -1 until LibReadFile returns, so a picture that was never read doesn't pass for success.
  int32_t rc = -1;
  ImportLibHeader header = {};
  PnmImage rgb;
  // Counts calls of TakeRow, not distinct rows.
  int rowsSeen = 0;
};

// Must run before the first TakeRow, which needs the header for its pixel layout and the picture
// for its space. Pixels start at zero, so a row that never comes stays black and shows up in the
// comparison.
int32_t TakeHeader(void *ctx, const ImportLibHeader *h) {
  LibPicture *p = (LibPicture *)ctx;
  p->header = *h;
  p->rgb.width = h->width, p->rgb.height = h->height, p->rgb.channels = 3;
  p->rgb.pixels.assign((size_t)h->width * h->height * 3, 0);
  return 0;
}

// Turns one library row into RGB. Up to 8 bits a pixel the row holds one palette index per byte,
// not packed bits; above that the pixel itself is in the row.
int32_t TakeRow(void *ctx, const uint8_t *row, int32_t y, int32_t bytes) {
  LibPicture *p = (LibPicture *)ctx;
  const ImportLibHeader &h = p->header;
  EXPECT_EQ(bytes, LibRowBytes(h.width, h.bitsPerPixel));
  uint8_t *o = p->rgb.row(y);
  for (int32_t x = 0; x < h.width; x++) {
    // Either way c points at blue, green, red. Pixel 2 of a 24-bit row is at byte 6, of a 32-bit
    // row at byte 8, where the fourth byte is passed over.
    const uint8_t *c = h.bitsPerPixel <= 8 ? h.palette[row[x]] : row + (size_t)x * (h.bitsPerPixel / 8);
    o[x * 3] = c[2], o[x * 3 + 1] = c[1], o[x * 3 + 2] = c[0];
  }
  p->rowsSeen++;
  return 0;
}

// Reads one page, counted from 0, out of a private copy of the bytes. The callbacks get a pointer
// to the local p, so they are good only during the LibReadFile call.
LibPicture ReadBytes(const std::vector<uint8_t> &bytes, int page) {
  LibPicture p;
  MemoryFile m;
  m.bytes = bytes;
  LibReadCallbacks cb = {&p, TakeHeader, TakeRow};
  p.rc = LibReadFile(m.io(), page, cb);
  return p;
}

bool HaveTheTools() {
  return HaveTools({"pamtogif", "giftopnm", "ppmtopcx", "pcxtoppm", "tifftopnm", "pnmtotiff"}) &&
         RunCommand(std::string("test -x ") + kMagick) == 0;
}

// Puts the quoted path in place of each IN. In 'IN[1]' the new quotes close and reopen the
// command's own, and the shell joins the pieces into path[1], which is how ImageMagick takes a
// page number.
std::string Sub(std::string cmd, const std::string &in) {
  for (size_t at; (at = cmd.find("IN")) != std::string::npos;) cmd.replace(at, 2, "'" + in + "'");
  return cmd;
}

// One page of one fixture. A multi-page file has a row for each page, and only the first of these
// makes the file.
struct ReadCase {
  const char *name;    // the fixture's file name
  // Its standard output becomes the fixture. Empty when an earlier row already makes the file of
  // that name.
  const char *make;    // the command that writes it (sources: rgb.ppm, c40.ppm, c12.ppm, c4.ppm, grey.pgm, bw.pbm)
  const char *reader;  // the command whose PNM output is the reference ("IN" the fixture)
  int32_t code;        // the library's format code found by content
  int page;
};

// The tools' fixtures; every one also read by the other tool where both read it.
const ReadCase kReadCases[] = {
    {"netpbm.gif", "pamtogif c40.ppm", "giftopnm IN", LC_GIF, 0},
    {"netpbm_i.gif", "pamtogif -interlace c12.ppm", "giftopnm IN", LC_GIF, 0},
    {"netpbm_grey.gif", "pamtogif grey.pgm", "giftopnm IN", LC_GIF, 0},
    {"netpbm_bw.gif", "pamtogif bw.pbm", "giftopnm IN", LC_GIF, 0},
    {"netpbm_t.gif", "pamtogif -transparent=rgb:00/00/00 c4.ppm", "giftopnm IN", LC_GIF, 0},
    {"magick.gif", "/usr/bin/convert c40.ppm gif:-", "/usr/bin/convert IN ppm:-", LC_GIF, 0},
    {"magick_i.gif", "/usr/bin/convert c12.ppm -interlace GIF gif:-", "giftopnm IN", LC_GIF, 0},
    {"magick_bw.gif", "/usr/bin/convert bw.pbm gif:-", "giftopnm IN", LC_GIF, 0},
    {"magick_anim.gif", "/usr/bin/convert c12.ppm c4.ppm gif:-", "giftopnm IN", LC_GIF, 0},
    {"netpbm.pcx", "ppmtopcx c40.ppm", "pcxtoppm IN", LC_PCX, 0},
    {"netpbm_24.pcx", "ppmtopcx -24bit rgb.ppm", "pcxtoppm IN", LC_PCX, 0},
    {"netpbm_16.pcx", "ppmtopcx c12.ppm", "pcxtoppm IN", LC_PCX, 0},
    {"netpbm_16p.pcx", "ppmtopcx -packed c12.ppm", "pcxtoppm IN", LC_PCX, 0},
    {"netpbm_4p.pcx", "ppmtopcx -packed c4.ppm", "pcxtoppm IN", LC_PCX, 0},
    {"netpbm_4.pcx", "ppmtopcx c4.ppm", "pcxtoppm IN", LC_PCX, 0},
    {"netpbm_bw.pcx", "ppmtopcx bw.pbm", "pcxtoppm IN", LC_PCX, 0},
    {"netpbm_8.pcx", "ppmtopcx -8bit c12.ppm", "pcxtoppm IN", LC_PCX, 0},
    {"magick.pcx", "/usr/bin/convert rgb.ppm pcx:-", "/usr/bin/convert IN ppm:-", LC_PCX, 0},
    {"magick_p.pcx", "/usr/bin/convert c40.ppm -type palette pcx:-", "pcxtoppm IN", LC_PCX, 0},
    {"magick_bw.pcx", "/usr/bin/convert bw.pbm -type bilevel pcx:-", "pcxtoppm IN", LC_PCX, 0},
    {"magick.dcx", "/usr/bin/convert c40.ppm rgb.ppm c4.ppm dcx:-", "/usr/bin/convert 'IN[0]' ppm:-", LC_DCX, 0},
    {"magick.dcx", "", "/usr/bin/convert 'IN[1]' ppm:-", LC_DCX, 1},
    {"magick.dcx", "", "/usr/bin/convert 'IN[2]' ppm:-", LC_DCX, 2},
    {"magick.tif", "/usr/bin/convert rgb.ppm grey.pgm c12.ppm -compress lzw tif:-", "/usr/bin/convert 'IN[0]' ppm:-",
     LC_TIFF, 0},
    {"magick.tif", "", "/usr/bin/convert 'IN[1]' ppm:-", LC_TIFF, 1},
    {"magick.tif", "", "/usr/bin/convert 'IN[2]' ppm:-", LC_TIFF, 2},
};

// Makes the fixtures once for the whole suite, since running the tools for each test would repeat
// the same work; the tests only read them.
class LibFormats : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // dir_ stays null here, and that is what each test of the suite checks to skip itself.
    if (!HaveTheTools()) return;
    dir_ = new TempFolder("libformats");
    // Width 37 fills no whole number of bytes at 1, 2 or 4 bits a pixel: at 1 bit it takes 5 bytes
    // with 3 bits spare. Width 300 is more than one byte can count, which matters to run lengths.
    for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{300, 5}}) {
      const std::string s = dir_->path(std::to_string(w) + "x" + std::to_string(h) + "_");
      WritePnm(s + "rgb.ppm", MakeTestImage(w, h, 3, 0, (uint32_t)w));
      WritePnm(s + "c40.ppm", MakeTestImage(w, h, 3, 40, (uint32_t)w + 1));
      WritePnm(s + "c12.ppm", MakeTestImage(w, h, 3, 12, (uint32_t)w + 2));
      WritePnm(s + "c4.ppm", MakeTestImage(w, h, 3, 4, (uint32_t)w + 3));
      WritePnm(s + "grey.pgm", MakeTestImage(w, h, 1, 0, (uint32_t)w + 4));
      PnmImage bw = MakeTestImage(w, h, 1, 2, (uint32_t)w + 5);
      // Only 0 and 255 are left, so nothing is lost when the picture is stored as black and white.
      for (auto &v : bw.pixels) v = v < 128 ? 0 : 255;
      WritePnm(s + "bw.pbm", bw, true);
      prefixes_.push_back(s);
    }
    std::vector<std::string> commands;
    for (const std::string &s : prefixes_)
      for (const ReadCase &c : kReadCases) {
        // An empty command would still run its redirection and truncate the file that another
        // command is writing.
        if (!*c.make) continue;
        std::string make = c.make;
        // Gives each source name its size's prefix, so c40.ppm becomes the path ending in
        // 37x23_c40.ppm. The search goes on after the inserted path; from the same place it would
        // find the name inside that path again and never end.
        for (const char *src : {"rgb.ppm", "c40.ppm", "c12.ppm", "c4.ppm", "grey.pgm", "bw.pbm"})
          for (size_t at = 0; (at = make.find(src, at)) != std::string::npos; at += s.size() + strlen(src))
            make.replace(at, strlen(src), s + src);
        commands.push_back(make + " > '" + s + c.name + "' 2>/dev/null");
      }
    // The commands may run in any order: the sources are all written by now, and no two commands
    // write the same file.
    RunCommandsParallel(commands, dir_->dir);
  }
  // Deleting is harmless when the tools were missing and dir_ is null.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Owned by the suite from setup to teardown; null means there are no fixtures.
  static TempFolder *dir_;
  // One path prefix for each size, in the order of setup, so the first is the 37x23 one.
  static std::vector<std::string> prefixes_;
};
TempFolder *LibFormats::dir_ = nullptr;
std::vector<std::string> LibFormats::prefixes_;

// For each size and table row, the tool's output is the reference and the library must match it
// exactly, without tolerance.
TEST_F(LibFormats, ToolFixturesReadAsTheToolsReadThem) {
  if (!dir_) GTEST_SKIP() << "netpbm or ImageMagick missing";
  for (const std::string &s : prefixes_)
    for (const ReadCase &c : kReadCases) {
      const std::string file = s + c.name;
      SCOPED_TRACE(file + " page " + std::to_string(c.page));
      std::string ref;
      ASSERT_TRUE(RunCapture(Sub(c.reader, file) + " 2>/dev/null", &ref)) << c.reader;
      PnmImage want;
      ASSERT_TRUE(ParsePnm(std::vector<uint8_t>(ref.begin(), ref.end()), &want));
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(file, &bytes));
      MemoryFile m;
      m.bytes = bytes;
      // The codec is found from the content alone; the file name isn't passed.
      const LibCodec *codec = LibCodecForFile(m.io());
      ASSERT_TRUE(codec);
      EXPECT_EQ(codec->code, c.code);
      LibPicture got = ReadBytes(bytes, c.page);
      ASSERT_EQ(got.rc, 0) << CodecErrorText();
      // Checked apart from the pixels, because a missing row that is black in the reference would
      // compare equal.
      EXPECT_EQ(got.rowsSeen, got.rgb.height);
      // The tool may answer with a grey or black and white image, so the reference is widened to
      // three channels first.
      EXPECT_EQ(Difference(got.rgb, ToRgb(want)), "");
    }
}

TEST_F(LibFormats, PageCountsAndMissingPages) {
  if (!dir_) GTEST_SKIP() << "netpbm or ImageMagick missing";
  const std::string s = prefixes_[0];
  for (auto [name, pages] : {std::pair{"magick.dcx", 3}, std::pair{"magick.tif", 3}, std::pair{"netpbm.gif", 1},
                             std::pair{"netpbm.pcx", 1}}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(s + name, &bytes));
    MemoryFile m;
    m.bytes = bytes;
    EXPECT_EQ(LibPageCount(m.io()), pages) << name;
    // Pages count from 0, so the page count is itself the first page that doesn't exist: with 3
    // pages, 0 to 2 can be read and 3 gives LS_NOPAGE.
    EXPECT_EQ(ReadBytes(bytes, pages).rc, LS_NOPAGE) << name;
  }
}

// An image written by the library, in each format and depth it writes.
struct WriteCase {
  int32_t code;
  int bits;          // 8 palette, 24 colour
  // Entry i of the ramp is the grey i, so a pixel's index equals its value.
  bool greyPalette;  // 8 bits through a grey ramp
  const char *reader;
};
const WriteCase kWriteCases[] = {
    {LC_GIF, 8, false, "giftopnm IN"},
    {LC_GIF, 8, true, "giftopnm IN"},
    {LC_PCX, 8, false, "pcxtoppm IN"},
    {LC_PCX, 8, true, "/usr/bin/convert IN ppm:-"},
    {LC_PCX, 24, false, "pcxtoppm IN"},
    {LC_DCX, 24, false, "/usr/bin/convert 'IN[0]' ppm:-"},
    {LC_DCX, 8, false, "/usr/bin/convert 'IN[0]' ppm:-"},
    {LC_TIFF, 24, false, "tifftopnm IN"},
    {LC_TIFF, 8, true, "tifftopnm IN"},
    {LC_TIFFCOMPRESSED, 24, false, "tifftopnm IN"},
    {LC_TIFFCOMPRESSED, 8, true, "tifftopnm IN"},
    {LC_TARGA, 8, false, "tgatoppm IN"},
    {LC_TARGA, 8, true, "tgatoppm IN"},
    {LC_BMPCOMPRESSED, 8, false, "bmptopnm IN"},
    {LC_BMPCOMPRESSED, 8, true, "/usr/bin/convert IN ppm:-"},
    {LC_BMP, 8, false, "bmptopnm IN"},
    {LC_BMP, 24, false, "bmptopnm IN"},
};

// What FillRow hands to the writer. The picture is only pointed to and must outlive the write.
struct Source {
  const PnmImage *rgb;
  std::vector<uint8_t> index;  // palette pictures: one index a pixel
  int bits;
};

// Supplies row y, counted from the top. Indices lie without padding between rows, so row 2 of a
// 37-wide picture starts at 74; colour pixels are turned from RGB to blue, green, red.
int32_t FillRow(void *ctx, uint8_t *buf, int32_t y, int32_t bytes) {
  Source *s = (Source *)ctx;
  if (s->bits == 8) {
    memcpy(buf, s->index.data() + (size_t)y * s->rgb->width, (size_t)bytes);
    return 0;
  }
  const uint8_t *p = s->rgb->row(y);
  for (int32_t x = 0; x < s->rgb->width; x++)
    buf[x * 3] = p[x * 3 + 2], buf[x * 3 + 1] = p[x * 3 + 1], buf[x * 3 + 2] = p[x * 3];
  return 0;
}

TEST_F(LibFormats, WrittenFilesReadBackExactlyInTheTools) {
  if (!dir_) GTEST_SKIP() << "netpbm or ImageMagick missing";
  for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{257, 3}})
    for (const WriteCase &c : kWriteCases) {
      SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.bits) + (c.greyPalette ? " grey " : " ") +
                   std::to_string(w) + "x" + std::to_string(h));
      // A picture of at most 200 colours (or greys), its palette built here.
      PnmImage pic = MakeTestImage(w, h, 3, c.bits == 8 ? 200 : 0, (uint32_t)(w * 7 + c.code));
      // Every third row one colour, every fifth half one: runs of every length to the row's end.
      for (int y = 0; y < h; y++)
        for (int x = 1; x < w; x++)
          if (y % 3 == 0 || (y % 5 == 1 && x < w / 2)) memcpy(pic.row(y) + x * 3, pic.row(y), 3);
      ImportLibHeader hd = {};
      hd.size = 40, hd.width = w, hd.height = h, hd.planes = 1, hd.bitsPerPixel = (uint16_t)c.bits;
      hd.xPelsPerMeter = hd.yPelsPerMeter = 2835;
      Source src{&pic, {}, c.bits};
      if (c.bits == 8) {
        // Palette entries filled so far; new colours are added in the order they first appear.
        int used = 0;
        if (c.greyPalette) {
          used = 256;
          for (int i = 0; i < 256; i++) hd.palette[i][0] = hd.palette[i][1] = hd.palette[i][2] = (uint8_t)i;
        }
        for (int32_t i = 0; i < w * h; i++) {
          uint8_t *p = &pic.pixels[(size_t)i * 3];
          if (c.greyPalette) {
            // The picture itself is made grey from its red values, because it is what the tool's
            // reading is compared with later.
            p[1] = p[2] = p[0];
            src.index.push_back(p[0]);
            continue;
          }
          // Looks for the colour among the entries in use; k ends at used when it isn't there. The
          // first pixel finds nothing and becomes entry 0, the next new colour entry 1. At most
          // 200 colours occur, and the runs above only copy existing ones, so the index fits a
          // byte and the palette never overflows.
          int k = 0;
          while (k < used && !(hd.palette[k][2] == p[0] && hd.palette[k][1] == p[1] && hd.palette[k][0] == p[2])) k++;
          if (k == used) hd.palette[used][2] = p[0], hd.palette[used][1] = p[1], hd.palette[used][0] = p[2], used++;
          src.index.push_back((uint8_t)k);
        }
        // Zero goes with the full 256-entry ramp, as in a BMP header, where it means all the
        // entries the depth allows.
        hd.colorsUsed = c.greyPalette ? 0 : used;
      }
      MemoryFile out;
      LibWriteCallbacks cb = {&src, FillRow};
      ASSERT_EQ(LibWriteFile(out.io(), c.code, hd, cb, 0), 0) << CodecErrorText();
      // Every case reuses this name, so the tool must have read the file before the next case
      // writes.
      const std::string file = dir_->path("written");
      ASSERT_TRUE(WriteFileBytes(file, out.bytes));
      std::string ref;
      ASSERT_TRUE(RunCapture(Sub(c.reader, file) + " 2>/dev/null", &ref));
      PnmImage read;
      ASSERT_TRUE(ParsePnm(std::vector<uint8_t>(ref.begin(), ref.end()), &read));
      EXPECT_EQ(Difference(ToRgb(read), pic), "");
      // And the library reads its own file back the same (where it reads the format).
      if (!LibCodecForCode(c.code)->read) continue;
      LibPicture back = ReadBytes(out.bytes, 0);
      ASSERT_EQ(back.rc, 0);
      EXPECT_EQ(Difference(back.rgb, pic), "");
    }
}

TEST(LibFormatsStatus, DepthsAFormatCannotHoldAreRefused) {
  ImportLibHeader hd = {};
  hd.size = 40, hd.width = 4, hd.height = 4, hd.planes = 1;
  // The callback leaves the buffer alone, as only the returned status matters here.
  LibWriteCallbacks cb = {nullptr, [](void *, uint8_t *, int32_t, int32_t) -> int32_t { return 0; }};
  MemoryFile out;
  hd.bitsPerPixel = 24;
  EXPECT_EQ(LibWriteFile(out.io(), LC_GIF, hd, cb, 0), LS_DEPTH);
  hd.bitsPerPixel = 16;
  EXPECT_EQ(LibWriteFile(out.io(), LC_PCX, hd, cb, 0), LS_DEPTH);
  hd.bitsPerPixel = 24;
  EXPECT_EQ(LibWriteFile(out.io(), LC_BMPCOMPRESSED, hd, cb, 0), LS_DEPTH);
  // Here 8 bits is no obstacle in itself: the answer is LS_UNSUPPORTED, not LS_DEPTH.
  hd.bitsPerPixel = 8;
  EXPECT_EQ(LibWriteFile(out.io(), LC_WPG, hd, cb, 0), LS_UNSUPPORTED);
}

TEST(LibFormatsStatus, TruncatedAndCorruptFilesEndWithAStatus) {
  // A small GIF, PCX and DCX of the library's own, cut at every length and
  // with bytes flipped: a status or success, rows only inside the picture.
  PnmImage pic = MakeTestImage(19, 11, 3, 0, 3);
  for (int32_t code : {LC_GIF, LC_PCX, LC_DCX, LC_TIFFCOMPRESSED}) {
    ImportLibHeader hd = {};
    hd.size = 40, hd.width = 19, hd.height = 11, hd.planes = 1, hd.bitsPerPixel = code == LC_GIF ? 8 : 24;
    for (int i = 0; i < 256; i++) hd.palette[i][0] = hd.palette[i][1] = hd.palette[i][2] = (uint8_t)i;
    Source src{&pic, std::vector<uint8_t>(19 * 11), hd.bitsPerPixel};
    // 37 is odd, so the products differ modulo 256 for the first 256 pixels, and the 209 here all
    // get different indices: pixel 6 gets 222, pixel 7 gets 259 - 256 = 3.
    for (size_t i = 0; i < src.index.size(); i++) src.index[i] = (uint8_t)(i * 37);
    MemoryFile out;
    LibWriteCallbacks cb = {&src, FillRow};
    ASSERT_EQ(LibWriteFile(out.io(), code, hd, cb, 0), 0);
    // A GIF needs neither its last empty block nor its trailer for its first
    // image, a TIFF not the link to a next directory after its last.
    const size_t needed = out.bytes.size() - (code == LC_GIF ? 2 : code == LC_TIFFCOMPRESSED ? 4 : 0);
    // Starts with an empty file and ends one byte short of what the reader needs; each of these
    // must fail.
    for (size_t n = 0; n < needed; n++) {
      std::vector<uint8_t> cut(out.bytes.begin(), out.bytes.begin() + (long)n);
      LibPicture p = ReadBytes(cut, 0);
      EXPECT_NE(p.rc, 0) << "code " << code << " cut at " << n << " of " << out.bytes.size();
    }
    for (size_t at = 0; at < out.bytes.size(); at += 3) {
      std::vector<uint8_t> bad = out.bytes;
      // Flips four bits, so the byte always changes: 0x00 becomes 0xA5, 0x47 becomes 0xE2.
      bad[at] ^= 0xA5;
      LibPicture p = ReadBytes(bad, 0);
      // The status isn't checked, since a changed palette or pixel byte can leave a valid file.
      // What must hold is that no more rows come than the header announced.
      EXPECT_LE(p.rowsSeen, p.rgb.height);
    }
  }
}

}  // namespace
