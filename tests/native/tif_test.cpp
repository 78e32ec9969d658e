// The TIFF codec against the tools people use: files made by netpbm, libtiff's
// tiffcp and ImageMagick in every layout we read must come out as those tools
// read them; files we write must read back exactly in them; the LZW and
// PackBits coders; and broken files that must fail with a code and a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

#include "codecs/tifcodec.h"
#include "pnm_util.h"

namespace {

// ---- helpers ----

struct Decoded {
  // The code of a failed open, or the negative value the row reader gave, so a caller has one
  // number to check for both steps.
  int rc = 0;
  TiffImage image;
  // Stays empty when the open fails, since there is nothing sure to size it by.
  std::vector<uint8_t> px;  // rows in file order
  std::string error;
};

// Opens the bytes as a memory file and reads the whole picture in one call. The error text is
// cleared first, so that what ends up in the result belongs to this decode and not to an earlier
// one. The image fields are copied before the result is looked at, so they are there for a refused
// file too.
Decoded Decode(const std::vector<uint8_t> &bytes, int outBytes) {
  Decoded d;
  MemoryFile m;
  m.bytes = bytes;
  TiffReader r;
  CodecClearError();
  d.rc = TiffOpenRead(&r, m.io());
  d.image = r.image;
  if (d.rc == ZE_OK) {
    // Filled with 0xCD rather than zeros: a sample the reader counts as read but does not write
    // then shows up as a difference instead of passing for black.
    d.px.assign((size_t)r.image.width * r.image.height * outBytes, 0xCD);
    int got = TiffReadPixelRows(&r, 0, r.image.height, d.px.data(), outBytes);
    if (got < 0)
      d.rc = got;
    else
      EXPECT_EQ(got, r.image.height);
  }
  d.error = CodecErrorText();
  return d;
}

// Our pixels in the reference's channel order: grey; R G B; R G B A; C M Y K (A).
std::vector<uint8_t> AsReference(const std::vector<uint8_t> &px, int outBytes, int refChannels) {
  // Program pixels hold blue first and red third, so bytes 0 and 2 change places: {30, 20, 10} at
  // three bytes a pixel becomes 10, 20, 30. In the five-byte form cyan sits where red does and
  // takes the same turn.
  std::vector<uint8_t> out;
  const size_t n = px.size() / outBytes;
  out.reserve(n * refChannels);
  for (size_t i = 0; i < n; i++) {
    const uint8_t *p = px.data() + i * outBytes;
    if (outBytes == 1) {
      out.push_back(p[0]);
    } else if (outBytes == 5) {
      // All five are gathered, then refChannels of them copied: 4 leaves out the last byte for
      // plain CMYK, 5 keeps it.
      const uint8_t cmyka[5] = {p[2], p[1], p[0], p[3], p[4]};
      out.insert(out.end(), cmyka, cmyka + refChannels);
    } else {
      // The fourth byte is fetched for four-byte pixels alone. At three bytes a pixel p[3] would
      // belong to the next pixel, and after the last one it would lie past the end of the vector.
      const uint8_t rgba[4] = {p[2], p[1], p[0], outBytes == 4 ? p[3] : (uint8_t)0};
      out.insert(out.end(), rgba, rgba + refChannels);
    }
  }
  return out;
}

// Names the first differing sample, so a failure says where.
::testing::AssertionResult SameBytes(const std::vector<uint8_t> &want, const std::vector<uint8_t> &got, int width,
                                     int channels) {
  if (want.size() != got.size())
    return ::testing::AssertionFailure() << "sizes differ: " << want.size() << " / " << got.size();
  // The flat index is turned back into a place: with 3 channels and a width of 7, index 65 is
  // pixel 21 with remainder 2, so x 0, y 3, channel 2.
  for (size_t i = 0; i < want.size(); i++)
    if (want[i] != got[i]) {
      size_t pixel = i / channels;
      return ::testing::AssertionFailure()
             << "first difference at x " << pixel % width << " y " << pixel / width << " channel " << i % channels
             << ": want " << (int)want[i] << " got " << (int)got[i];
    }
  return ::testing::AssertionSuccess();
}

// Deterministic test pictures: gradients, flat stretches (runs for PackBits,
// repeats for LZW) and noise.
uint8_t Sample(int x, int y, int c, uint32_t seed) {
  // Flat stretches five pixels wide: at y 0 the pixels x 0 to 4 give 30, 70 and 110 for the first
  // three channels. The seed plays no part here or in the gradient below; it changes the hashed
  // samples alone.
  if ((x / 5 + y) % 4 == 0) return (uint8_t)(40 * c + 30);
  uint32_t h = (uint32_t)(x * 73856093u) ^ (uint32_t)(y * 19349663u) ^ (uint32_t)((c + 1) * 83492791u) ^ seed;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (x + y) % 3 == 0 ? (uint8_t)(x * 9 + y * 5 + c * 60) : (uint8_t)h;
}

// The same arguments give the same picture, so a test may build it again instead of keeping it.
PnmImage Picture(int w, int h, int channels, uint32_t seed = 1) {
  PnmImage img;
  img.width = w;
  img.height = h;
  img.channels = channels;
  img.pixels.resize((size_t)w * h * channels);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < channels; c++) img.row(y)[x * channels + c] = Sample(x, y, c, seed);
  return img;
}

// A picture of at most `colours` distinct colours.
PnmImage FewColours(int w, int h, int colours) {
  PnmImage img;
  img.width = w;
  img.height = h;
  img.channels = 3;
  img.pixels.resize((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // k runs from 0 to colours - 1 and alone decides the three bytes, which is what holds the
      // number of colours down. A palette tool can therefore store 16 of them in 4 bits and 2 of
      // them in 1 bit.
      int k = (x / 2 + y * 3 + x * y) % colours;
      uint8_t *p = img.row(y) + x * 3;
      p[0] = (uint8_t)(k * 37 + 11);
      p[1] = (uint8_t)(k * 91 + 3);
      p[2] = (uint8_t)(255 - k * 13);
    }
  return img;
}

// Makes one shell word of a path, spaces and all. The string must not hold a single quote itself,
// since that would end the word early.
std::string Quote(const std::string &s) { return "'" + s + "'"; }

// ---- a small TIFF builder for hand-made and broken files ----

struct Tag {
  // The type decides how wide the values are written; ValueBytes and Out::value both go by it and
  // have to agree, or the positions worked out first would not match the bytes written later.
  uint16_t tag, type;
  std::vector<uint32_t> v;  // SHORT/LONG values; RATIONAL as pairs; BYTE/ASCII as bytes
};
struct Page {
  std::vector<Tag> tags;
  // The bytes as they stand in the file, so the caller compresses them and applies the predictor
  // beforehand. For separate planes the strips of plane 0 come first, then those of plane 1, and
  // so on.
  std::vector<std::vector<uint8_t>> strips;
  // Used for the StripOffsets tag BuildTiff makes itself. With SHORT the offsets are cut to 16
  // bits, so the strips must start below 65536.
  uint16_t offsetType = kTifLong;
  // False leaves out the StripByteCounts tag BuildTiff would add; one given among the tags stays
  // in either case.
  bool byteCounts = true;
};

// Collects bytes in the byte order chosen at its start. The 16-bit and 32-bit writers build on the
// smaller ones, so the order is decided half by half: 0x01020304 comes out as 1 2 3 4 when be is
// set, and as 4 3 2 1 when not.
struct Out {
  bool be;
  std::vector<uint8_t> b;
  void u8(uint32_t v) { b.push_back((uint8_t)v); }
  void u16(uint32_t v) {
    if (be) {
      u8(v >> 8);
      u8(v);
    } else {
      u8(v);
      u8(v >> 8);
    }
  }
  void u32(uint32_t v) {
    if (be) {
      u16(v >> 16);
      u16(v);
    } else {
      u16(v);
      u16(v >> 16);
    }
  }
  // Writes one element of a tag's vector, so a RATIONAL takes two calls, numerator and then
  // denominator.
  void value(uint16_t type, uint32_t v) {
    if (type == kTifShort)
      u16(v);
    else if (type == kTifLong || type == kTifRational)
      u32(v);
    else
      u8(v);
  }
  // Overwrites four bytes that must be there already; the vector does not grow. It serves for
  // directory offsets, which are known only after the place that holds them has been written.
  void patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(be ? v >> (24 - 8 * i) : v >> (8 * i));
  }
};

// The vector of a RATIONAL holds two elements a value, so four bytes an element are right: {300,
// 1} takes 8 bytes although CountOf says 1.
size_t ValueBytes(const Tag &t) {
  size_t size = t.type == kTifShort ? 2 : t.type == kTifLong ? 4 : t.type == kTifRational ? 4 : 1;
  return size * t.v.size();
}
uint32_t CountOf(const Tag &t) { return (uint32_t)(t.type == kTifRational ? t.v.size() / 2 : t.v.size()); }

// Lays out each page as strips, values, directory (as most writers do), or
// with ifdFirst as directory, values, strips, so that a cut file keeps its
// directory and loses strip data.
std::vector<uint8_t> BuildTiff(std::vector<Page> pages, bool be = false, bool ifdFirst = false) {
  // Works in two passes for each page: first every position is settled by moving a counter, then
  // the bytes are copied to those places. The pages come by value because tags are added to them
  // and sorted.
  Out o{be, {}};
  if (be) {
    o.u8('M');
    o.u8('M');
  } else {
    o.u8('I');
    o.u8('I');
  }
  o.u16(42);
  // A placeholder for the offset of the first directory, at byte 4, which is where link starts.
  o.u32(0);
  size_t link = 4;  // where the offset of the next directory goes
  for (Page &pg : pages) {
    auto has = [&](uint16_t tag) {
      return std::any_of(pg.tags.begin(), pg.tags.end(), [&](const Tag &t) { return t.tag == tag; });
    };
    // A page that brings its own StripOffsets keeps them unchanged, however wrong, which is how
    // the tests point a strip past the end of a file.
    const bool ownOffsets = !has(kTagStripOffsets);
    std::vector<uint32_t> counts;
    for (const auto &st : pg.strips) counts.push_back((uint32_t)st.size());
    // The zeros give the tag its final count and size before any position is known; the true
    // offsets replace them below without moving anything.
    if (ownOffsets) pg.tags.push_back({kTagStripOffsets, pg.offsetType, std::vector<uint32_t>(pg.strips.size())});
    if (pg.byteCounts && !has(kTagStripByteCounts)) pg.tags.push_back({kTagStripByteCounts, kTifLong, counts});
    // TIFF asks for directory entries in ascending tag order. Callers append tags in whatever
    // order suits them.
    std::stable_sort(pg.tags.begin(), pg.tags.end(), [](const Tag &a, const Tag &b) { return a.tag < b.tag; });
    // Looked up after the tags were added and sorted, since either step would leave an earlier
    // iterator pointing at the wrong entry or at freed memory. No tag may be added from here on.
    auto offsetsTag =
        std::find_if(pg.tags.begin(), pg.tags.end(), [](const Tag &t) { return t.tag == kTagStripOffsets; });
    // Positions: the directory, each value longer than four bytes, each strip.
    if (o.b.size() & 1) o.u8(0);
    size_t at = o.b.size();
    // Two bytes of entry count, twelve for each entry and four for the link to the next directory:
    // 8 tags make 102 bytes.
    const size_t ifdBytes = 2 + 12 * pg.tags.size() + 4;
    size_t ifdAt = 0;
    // A zero in where belongs to a value of four bytes or less, which sits inside its directory
    // entry and needs no place of its own.
    std::vector<uint32_t> where(pg.tags.size(), 0), stripAt(pg.strips.size());
    auto placeStrips = [&] {
      for (size_t k = 0; k < pg.strips.size(); k++) {
        stripAt[k] = (uint32_t)at;
        at += pg.strips[k].size();
      }
    };
    auto placeValues = [&] {
      for (size_t i = 0; i < pg.tags.size(); i++) {
        if (ValueBytes(pg.tags[i]) <= 4) continue;
        // TIFF wants values to begin on an even offset, so an odd position moves up by one; the
        // gap stays zero.
        at += at & 1;
        where[i] = (uint32_t)at;
        at += ValueBytes(pg.tags[i]);
      }
      // Leaves the counter even for what follows, which in the usual layout is the directory.
      at += at & 1;
    };
    // The counter gives out places in the order of these calls, so the two branches are the two
    // file layouts.
    if (ifdFirst) {
      ifdAt = at;
      at += ifdBytes;
      placeValues();
      placeStrips();
    } else {
      placeStrips();
      placeValues();
      ifdAt = at;
      at += ifdBytes;
    }
    // Filled in before any tag is written, because the second pass reads the values from here.
    if (ownOffsets) offsetsTag->v = stripAt;
    // Brings the file to its full size at once. The copies below land inside it, and padding bytes
    // are zero.
    o.b.resize(at, 0);
    // Joins this page to the chain: into the header for the first page, into the end of the
    // previous directory for a later one.
    o.patch32(link, (uint32_t)ifdAt);
    for (size_t k = 0; k < pg.strips.size(); k++)
      std::copy(pg.strips[k].begin(), pg.strips[k].end(), o.b.begin() + stripAt[k]);
    Out v{be, {}}, d{be, {}};
    for (size_t i = 0; i < pg.tags.size(); i++) {
      if (ValueBytes(pg.tags[i]) <= 4) continue;
      v.b.clear();
      for (uint32_t x : pg.tags[i].v) v.value(pg.tags[i].type, x);
      std::copy(v.b.begin(), v.b.end(), o.b.begin() + where[i]);
    }
    d.u16((uint32_t)pg.tags.size());
    for (size_t i = 0; i < pg.tags.size(); i++) {
      const Tag &t = pg.tags[i];
      d.u16(t.tag);
      d.u16(t.type);
      d.u32(CountOf(t));
      if (ValueBytes(t) <= 4) {
        // A short value is written from the left of its four-byte field and padded with zeros: the
        // SHORT 2 in an "MM" file is 0, 2, 0, 0.
        size_t start = d.b.size();
        for (uint32_t x : t.v) d.value(t.type, x);
        while (d.b.size() < start + 4) d.u8(0);
      } else {
        d.u32(where[i]);
      }
    }
    // Zero marks the last directory. When another page follows, its turn of the loop overwrites
    // these four bytes through link.
    d.u32(0);
    std::copy(d.b.begin(), d.b.end(), o.b.begin() + ifdAt);
    link = ifdAt + ifdBytes - 4;
  }
  return o.b;
}

// Uses a new encoder for each call, so the result depends on the data alone; the test of the
// reused encoder compares against it for that reason. The stream is complete, with what
// LzwEncodeEnd adds.
std::vector<uint8_t> LzwBytes(const std::vector<uint8_t> &data) {
  auto e = std::make_unique<LzwEncoder>();
  std::vector<uint8_t> out(LzwEncodeBound(data.size()) + 16);
  uint8_t *o = LzwEncodeBegin(e.get(), out.data());
  o = LzwEncodeBytes(e.get(), data.data(), data.size(), o);
  o = LzwEncodeEnd(e.get(), o);
  out.resize((size_t)(o - out.data()));
  return out;
}

// The tags of a simple chunky image.
std::vector<Tag> Basic(uint32_t w, uint32_t h, uint32_t bits, uint32_t spp, uint32_t photometric,
                       uint32_t compression = kTifNone, uint32_t rowsPerStrip = 0) {
  // Offsets and byte counts are left to BuildTiff. BitsPerSample is given once for each sample, as
  // TIFF asks for.
  std::vector<Tag> t = {
      {kTagImageWidth, kTifLong, {w}},
      {kTagImageLength, kTifLong, {h}},
      {kTagBitsPerSample, kTifShort, std::vector<uint32_t>(spp, bits)},
      {kTagCompression, kTifShort, {compression}},
      {kTagPhotometric, kTifShort, {photometric}},
      {kTagSamplesPerPixel, kTifShort, {spp}},
  };
  // Without this tag TIFF takes the whole image as one strip, so 0 stands for a single strip.
  if (rowsPerStrip) t.push_back({kTagRowsPerStrip, kTifLong, {rowsPerStrip}});
  return t;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// platform. A longer request with the same seed begins with the bytes of the shorter one.
std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  std::mt19937 g(seed);
  for (auto &b : v) b = (uint8_t)(g() >> 24);
  return v;
}

// ---- fixtures made by the tools, once for the whole suite ----

struct Kind {
  const char *name;
  // The first OUT is replaced by the quoted path of the base file. The pictures are named without
  // a folder, so the command works only from the folder of its size.
  const char *make;  // shell command run in the size's folder; OUT is the base file
  const char *ref;   // "pnm": tifftopnm; else the ImageMagick raw format
  int outBytes;      // our pixel form compared
  // How many channels the reference has. A PNM of another channel count is turned down by
  // Reference, and a raw file of another size as well.
  int refChannels;
  bool eightBit;  // 8 bits per sample: the predictor applies
  bool samples;   // more than one sample: planar layouts too
};

// The names double as folder names and as keys for the flags test, and the first entry has to stay
// the RGB one: the test of refused files takes its source picture from kKinds[0].
const Kind kKinds[] = {
    {"rgb", "pnmtotiff -truecolor src.ppm > OUT", "pnm", 3, 3, true, true},
    {"grey", "pnmtotiff src.pgm > OUT", "pnm", 1, 1, true, false},
    {"grey4", "pnmdepth 15 src.pgm | pnmtotiff > OUT", "pnm", 1, 1, false, false},
    {"grey2", "pnmdepth 3 src.pgm | pnmtotiff > OUT", "pnm", 1, 1, false, false},
    {"pal8", "pnmtotiff pal8.ppm > OUT", "pnm", 3, 3, true, false},
    {"pal4", "pnmtotiff -indexbits 1,2,4,8 pal16.ppm > OUT", "pnm", 3, 3, false, false},
    {"pal1", "pnmtotiff -indexbits 1,2,4,8 pal2.ppm > OUT", "pnm", 3, 3, false, false},
    {"bilevel", "pnmtotiff src.pbm > OUT", "pnm", 1, 1, false, false},
    {"bilevelw", "pnmtotiff -miniswhite src.pbm > OUT", "pnm", 1, 1, false, false},
    {"cmyk", "/usr/bin/convert src.ppm -colorspace CMYK OUT", "cmyk", 5, 4, true, true},
    {"cmyka", "/usr/bin/convert rgba.pam -colorspace CMYK OUT", "cmyka", 5, 5, true, true},
    {"rgba", "/usr/bin/convert rgba.pam OUT", "rgba", 4, 4, true, true},
    {"greya", "/usr/bin/convert greya.pam OUT", "rgba", 4, 4, true, true},
};

struct Size {
  int w, h;
  bool full;  // every combination of layouts (else a diagonal of them)
};
// Several tests take kSizes[2] by its index, and one spells out its folder 33x17, so the entry
// must keep its place. The widths are all odd, so rows of 1, 2 and 4 bits a pixel end inside a
// byte.
const Size kSizes[] = {{1, 1, false}, {7, 5, false}, {33, 17, true}, {257, 3, false}};

struct Variant {
  std::string name, args;
};

// Called once to make the files and again to read them back, so the list must depend on nothing
// but the two arguments.
std::vector<Variant> VariantsOf(const Kind &k, const Size &s) {
  std::vector<std::string> comps = {"none", "lzw", "packbits"};
  if (k.eightBit) comps.push_back("lzw:2");
  std::vector<std::string> orders = {"-L", "-B"};
  std::vector<std::string> planars = {"contig"};
  if (k.samples) planars.push_back("separate");
  std::vector<std::string> rows = {"1", "7", "100000"};
  std::vector<Variant> v;
  // Every compression, byte order and sample layout meets the others; strip
  // sizes take turns. Smaller pictures take a diagonal through the lot.
  int n = 0;
  for (auto &c : comps)
    for (auto &o : orders)
      for (auto &p : planars) {
        const std::string &r = rows[(size_t)(n + s.w) % rows.size()];
        // For a smaller picture the counter moves here, and combinations 0, 3, 6 and so on stay:
        // of the 16 that RGB has, six. For the full picture the test stops at its first half and
        // the counter moves on the next line instead.
        if (!s.full && n++ % 3 != 0) continue;
        n += s.full;
        std::string name = "v-" + c + o + "-" + p + "-" + r;
        // "lzw:2" is tiffcp's way to ask for the predictor; in the file name the colon becomes an
        // underscore.
        std::replace(name.begin(), name.end(), ':', '_');
        v.push_back({name, "-c " + c + " " + o + " -p " + p + " -r " + r});
      }
  // These store the bits of each byte in reverse, lowest first, and the reader has to turn them
  // back before it decodes LZW codes, PackBits packets or plain samples.
  if (s.full) {
    v.push_back({"v-lsb-none", "-c none -f lsb2msb"});
    v.push_back({"v-lsb-lzw-B", "-c lzw -f lsb2msb -B"});
    v.push_back({"v-lsb-packbits", "-c packbits -f lsb2msb -r 3"});
  }
  return v;
}

class TifTools : public ::testing::Test {
 public:
  // The folder all files of the suite go to; it stays empty when a tool is missing.
  static std::string dir;
  // Set at the very end of the setup, so a return on the way leaves it false and SetUp skips each
  // test of the suite.
  static bool ready;

  static std::string Folder(const Size &s, const Kind &k) {
    return dir + "/" + std::to_string(s.w) + "x" + std::to_string(s.h) + "/" + k.name;
  }

  // GoogleTest calls this once before the first test of the suite. It writes the source pictures
  // itself, gathers the tool commands as text, one job a line, and runs them in two stages.
  static void SetUpTestSuite() {
    if (!HaveTool("tiffcp") || !HaveTool("pnmtotiff") || !HaveTool("tifftopnm") ||
        RunCommand("test -x /usr/bin/convert") != 0)
      return;
    dir = MakeTempDir("tif-tools");
    if (dir.empty()) return;
    // The jobs of one stage run in no fixed order, and those of the second read the base.tif files
    // that the first makes. Putting both in one list would let a copy start before its source
    // exists.
    std::string stage1, stage2;
    for (const Size &s : kSizes) {
      std::string sd = dir + "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
      std::filesystem::create_directories(sd);
      WritePnm(sd + "/src.ppm", Picture(s.w, s.h, 3));
      WritePnm(sd + "/src.pgm", Picture(s.w, s.h, 1, 7));
      WritePnm(sd + "/src.pbm", Picture(s.w, s.h, 1, 9), true);
      WritePnm(sd + "/pal8.ppm", FewColours(s.w, s.h, 150));
      WritePnm(sd + "/pal16.ppm", FewColours(s.w, s.h, 16));
      WritePnm(sd + "/pal2.ppm", FewColours(s.w, s.h, 2));
      WritePnm(sd + "/rgba.pam", Picture(s.w, s.h, 4, 3));
      WritePnm(sd + "/greya.pam", Picture(s.w, s.h, 2, 5));
      for (const Kind &k : kKinds) {
        std::string kd = Folder(s, k);
        std::filesystem::create_directories(kd);
        std::string make = k.make;
        // A full path, since the command runs after a change into the folder of the source
        // pictures.
        make.replace(make.find("OUT"), 3, Quote(kd + "/base.tif"));
        // Each line gets a shell of its own, so it changes folder itself. The reference is made
        // only when the base file was.
        stage1 += "cd " + Quote(sd) + " && " + make + " 2>/dev/null && ";
        if (std::string(k.ref) == "pnm")
          stage1 += "tifftopnm " + Quote(kd + "/base.tif") + " > " + Quote(kd + "/ref.pnm") + " 2>/dev/null\n";
        else
          stage1 += "/usr/bin/convert " + Quote(kd + "/base.tif") + " -depth 8 " + k.ref + ":" +
                    Quote(kd + "/ref.raw") + "\n";
        for (const Variant &v : VariantsOf(k, s)) {
          std::string vf = kd + "/" + v.name + ".tif";
          stage2 += "tiffcp " + v.args + " " + Quote(kd + "/base.tif") + " " + Quote(vf);
          // Variants of the largest picture are also decoded by tifftopnm
          // where it is the reference; the others are compared with the
          // base's decoding, which tiffcp copies without loss.
          if (std::string(k.ref) == "pnm" && s.full)
            stage2 += " && tifftopnm " + Quote(vf) + " > " + Quote(kd + "/" + v.name + ".pnm") + " 2>/dev/null";
          stage2 += "\n";
        }
      }
    }
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before cat reads it.
    std::ofstream(dir + "/stage1") << stage1;
    std::ofstream(dir + "/stage2") << stage2;
    // Many small jobs: run them side by side.
    const std::string xargs = " | xargs -d '\\n' -P 8 -I CMD sh -c CMD";
    // Splitting at line ends alone keeps the quotes for the shell that runs the line; without -d,
    // xargs would take them away itself. The results are not looked at here: a job that failed
    // leaves no file, and the reading test reports its fixture as missing.
    RunCommand("cat " + Quote(dir + "/stage1") + xargs);
    RunCommand("cat " + Quote(dir + "/stage2") + xargs);
    ready = true;
  }
  // With TIF_TEST_KEEP set in the environment the folder stays, so that the files named in a
  // failure's trace can be looked at.
  static void TearDownTestSuite() {
    if (!getenv("TIF_TEST_KEEP")) RemoveDir(dir);
  }
  // A skip in SetUp keeps the test body from running, so the bodies may take the tools and files
  // for granted.
  void SetUp() override {
    if (!ready) GTEST_SKIP() << "netpbm, libtiff tools or ImageMagick missing";
  }
};
std::string TifTools::dir;
bool TifTools::ready = false;

// The reference pixels of a fixture, in the reference's channel order.
bool Reference(const std::string &kd, const Kind &k, const std::string &pnmName, int w, int h,
               std::vector<uint8_t> *out) {
  // A false return covers a missing file as well as a wrong size or channel count, so the caller
  // never compares pixels that do not line up.
  if (std::string(k.ref) == "pnm") {
    PnmImage img;
    if (!ReadPnm(kd + "/" + pnmName, &img) || img.width != w || img.height != h) return false;
    if (img.channels != k.refChannels) return false;
    *out = img.pixels;
    return true;
  }
  // A raw file has no header to check, only its length: 33 x 17 in CMYK must be 2244 bytes.
  return ReadFileBytes(kd + "/ref.raw", out) && out->size() == (size_t)w * h * k.refChannels;
}

TEST_F(TifTools, ReadsEveryLayoutAsTheToolsDo) {
  int files = 0;
  for (const Size &s : kSizes)
    for (const Kind &k : kKinds) {
      const std::string kd = Folder(s, k);
      std::vector<Variant> vs = VariantsOf(k, s);
      // The base file is tested like a variant; its empty arguments show only in the trace.
      vs.insert(vs.begin(), {"base", ""});
      for (const Variant &v : vs) {
        SCOPED_TRACE(kd + "/" + v.name + ".tif (" + v.args + ")");
        std::vector<uint8_t> bytes, want;
        ASSERT_TRUE(ReadFileBytes(kd + "/" + v.name + ".tif", &bytes)) << "fixture missing";
        // Copies of the 33 x 17 picture have a decoding of their own, the others share the base's.
        // Kinds with a raw reference do not use this name.
        std::string refName = v.name == "base" || !s.full ? "ref.pnm" : v.name + ".pnm";
        ASSERT_TRUE(Reference(kd, k, refName, s.w, s.h, &want)) << "reference missing";
        Decoded d = Decode(bytes, k.outBytes);
        ASSERT_EQ(d.rc, ZE_OK) << d.error;
        EXPECT_TRUE(SameBytes(want, AsReference(d.px, k.outBytes, k.refChannels), s.w, k.refChannels));
        files++;
      }
    }
  // The tables give 184 files at 33 x 17 and 61 at each of the three other sizes, 367 in all. The
  // floor catches tables or loops that lose most of their cases without any test failing.
  EXPECT_GT(files, 250);
}

// Flags named in neither mask are not checked, so a row of the table says nothing about them.
// Variants other than "base" are arguments for tiffcp, which makes the file on the spot.
TEST_F(TifTools, FlagsAndFormsOfToolFiles) {
  struct Case {
    const char *kind, *variant;
    uint32_t flagsSet, flagsClear;
    int bitsPerPixel;
  } cases[] = {
      {"rgb", "base", IF_TOPFIRST, IF_COMPRESSED | IF_NOINPLACE, 24},
      {"rgb", "-c lzw -B -p separate", IF_COMPRESSED | IF_LZW | IF_NOINPLACE, IF_CMYK, 24},
      {"rgb", "-c packbits", IF_COMPRESSED | IF_NOBACKING, IF_LZW, 24},
      {"grey", "base", IF_GREY, IF_MONOCHROME, 8},
      {"grey4", "base", IF_MONOCHROME | IF_NOBACKING, IF_GREY, 4},
      {"pal8", "base", IF_COLORMAPPED | IF_NOINPLACE, IF_GREY, 8},
      {"bilevelw", "base", IF_MONOCHROME | IF_NOINPLACE, 0, 1},
      {"cmyk", "base", IF_CMYK | IF_NOINPLACE, IF_COLORMAPPED, 32},
      {"cmyka", "base", IF_CMYK, 0, 40},
      {"rgba", "base", 0, IF_CMYK, 32},
  };
  for (const Case &c : cases) {
    // The result is used without a look at the end of the table, so each kind named above must
    // exist in kKinds.
    const Kind &k = *std::find_if(std::begin(kKinds), std::end(kKinds),
                                  [&](const Kind &x) { return std::string(x.name) == c.kind; });
    std::vector<uint8_t> bytes;
    std::string file = Folder(kSizes[2], k) + "/base.tif";
    if (std::string(c.variant) != "base") {
      std::string copy = dir + "/flags.tif";
      ASSERT_EQ(RunCommand("tiffcp " + std::string(c.variant) + " " + Quote(file) + " " + Quote(copy)), 0);
      file = copy;
    }
    ASSERT_TRUE(ReadFileBytes(file, &bytes));
    MemoryFile m;
    m.bytes = bytes;
    TiffReader r;
    // Reads the header without opening for pixels: flags and bits per pixel have to be right from
    // that alone.
    ASSERT_EQ(TiffReadHeader(&r, m.io()), ZE_OK) << c.kind << " " << CodecErrorText();
    EXPECT_EQ(r.image.imageFlags & c.flagsSet, c.flagsSet) << c.kind << " " << c.variant;
    EXPECT_EQ(r.image.imageFlags & c.flagsClear, 0u) << c.kind << " " << c.variant;
    EXPECT_EQ(r.image.bitsPerPixel, c.bitsPerPixel) << c.kind;
  }
}

TEST_F(TifTools, FirstPageOfAMultiPageFileOpens) {
  // ImageMagick marks every page of a multi-page file with NewSubfileType 2;
  // the first directory is the first page whatever it says.
  std::string a = dir + "/pageA.ppm", b = dir + "/pageB.ppm", f = dir + "/pages.tif";
  ASSERT_TRUE(WritePnm(a, Picture(9, 4, 3, 11)));
  ASSERT_TRUE(WritePnm(b, Picture(5, 6, 3, 12)));
  ASSERT_EQ(RunCommand("/usr/bin/convert " + Quote(a) + " " + Quote(b) + " " + Quote(f)), 0);
  std::string info;
  RunCapture("tiffinfo " + Quote(f) + " 2>&1", &info);
  // Makes sure the file really carries the mark this test is about; otherwise it would pass on an
  // ordinary file and prove nothing.
  ASSERT_NE(info.find("multi-page"), std::string::npos) << info;
  ASSERT_EQ(RunCommand("tifftopnm " + Quote(f) + " > " + Quote(dir + "/page0.ppm") + " 2>/dev/null"), 0);
  PnmImage want;
  ASSERT_TRUE(ReadPnm(dir + "/page0.ppm", &want));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(f, &bytes));
  Decoded d = Decode(bytes, 3);
  ASSERT_EQ(d.rc, ZE_OK) << d.error;
  // The pages differ in size, 9 x 4 and 5 x 6, so taking the wrong directory shows here before any
  // pixel is compared.
  EXPECT_EQ(d.image.width, 9);
  EXPECT_EQ(d.image.height, 4);
  EXPECT_TRUE(SameBytes(want.pixels, AsReference(d.px, 3, 3), 9, 3));
}

// Two things are wanted from each file: opening it for pixels is refused with a message that names
// the reason, and reading its header still succeeds.
TEST_F(TifTools, RefusesWhatItCannotReadByName) {
  struct Case {
    const char *make;  // OUT: the file; SRC: a picture
    const char *named;
  } cases[] = {
      {"tiffcp -c zip SRC OUT", "\"Deflate\""},
      {"tiffcp -c jpeg SRC OUT", "\"JPEG\""},
      {"pnmtotiff -g4 BW > OUT", "\"Fax Group 4\""},
      {"pnmtotiff -g3 BW > OUT", "\"Fax Group 3\""},
      {"/usr/bin/convert SRC -depth 16 OUT", "16 bits per sample are not supported"},
      {"tiffcp -t SRC OUT", "tiled images are not supported"},
      {"/usr/bin/convert SRC -define quantum:format=floating-point -depth 32 OUT",
       "floating-point samples are not supported"},
  };
  std::string src = Folder(kSizes[2], kKinds[0]) + "/base.tif";
  std::string bw = dir + "/33x17/src.pbm";
  int n = 0;
  for (const Case &c : cases) {
    std::string out = dir + "/refused" + std::to_string(n++) + ".tif";
    std::string make = c.make;
    // Each placeholder is replaced once, which is enough since no command names one twice. A
    // command has either SRC or BW as its input, and the fax ones take the bilevel picture.
    make.replace(make.find("OUT"), 3, Quote(out));
    if (make.find("SRC") != std::string::npos) make.replace(make.find("SRC"), 3, Quote(src));
    if (make.find("BW") != std::string::npos) make.replace(make.find("BW"), 2, Quote(bw));
    // ImageMagick may answer 1 for a warning about a tag it wrote anyway.
    ASSERT_EQ(RunCommand(make + " 2>/dev/null; test -s " + Quote(out)), 0) << make;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(out, &bytes));
    Decoded d = Decode(bytes, 4);
    EXPECT_EQ(d.rc, ZE_UNSUPPORTED) << make;
    EXPECT_NE(d.error.find(c.named), std::string::npos) << make << ": " << d.error;
    // File information still comes from the header.
    MemoryFile m;
    m.bytes = bytes;
    TiffReader r;
    EXPECT_EQ(TiffReadHeader(&r, m.io()), ZE_OK) << make;
    // All sources are 33 wide, so this shows that the header's fields were filled in and not just
    // that the call said yes.
    EXPECT_EQ(r.image.width, 33);
  }
}

// ---- writing ----

struct WriteForm {
  const char *name;
  // Depth of the file, which is apart from the width of the caller's pixels: "grey-from-bgra"
  // takes four bytes a pixel and stores 8 bits.
  int bitsPerPixel;
  bool cmyk;
  // Bytes the caller hands over for each pixel. For "cmyk" that is five, although the file keeps
  // four of them.
  int callerBytes;
  const char *ref;  // "pnm" or an ImageMagick raw format
  int refChannels;
};
// Later tests pick entries by index, 2 for 8-bit grey and 5 for 24-bit RGB from four-byte pixels,
// so new forms belong at the end.
const WriteForm kWriteForms[] = {
    {"bilevel", 1, false, 1, "pnm", 1},        {"grey4", 4, false, 1, "pnm", 1},  {"grey", 8, false, 1, "pnm", 1},
    {"grey-from-bgra", 8, false, 4, "pnm", 1}, {"rgb16", 16, false, 4, "pnm", 3}, {"rgb", 24, false, 4, "pnm", 3},
    {"rgb-from-bgr", 24, false, 3, "pnm", 3},  {"rgba", 32, false, 4, "rgba", 4}, {"cmyk", 32, true, 5, "cmyk", 4},
    {"cmyka", 40, true, 5, "cmyka", 5},
};

// Program pixels for a form, and what reading the file back must give.
std::vector<uint8_t> ProgramPixels(const WriteForm &f, int w, int h, uint32_t seed) {
  // The rows are packed without padding, callerBytes for each pixel, in the layout
  // TiffWritePixelRows is given them.
  std::vector<uint8_t> px((size_t)w * h * f.callerBytes);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < f.callerBytes; c++) px[((size_t)y * w + x) * f.callerBytes + c] = Sample(x, y, c, seed);
  return px;
}

// Writes all rows in one call and returns the finished file. The checks inside do not stop the
// test, so after a failure the caller goes on with whatever bytes there are. A rowsPerStrip of 0
// leaves the strip size to the writer.
std::vector<uint8_t> WriteFile(const WriteForm &f, int w, int h, uint16_t compression, const std::vector<uint8_t> &px,
                               bool topFirst = true, uint32_t rowsPerStrip = 0) {
  TiffWriteParams p;
  p.width = w;
  p.height = h;
  p.bitsPerPixel = f.bitsPerPixel;
  p.cmyk = f.cmyk;
  p.callerBytes = f.callerBytes;
  p.compression = compression;
  p.rowsPerStrip = rowsPerStrip;
  p.topFirst = topFirst;
  p.xResolution = 300;
  p.yResolution = 150;
  MemoryFile m;
  TiffWriter wr;
  EXPECT_EQ(TiffCreateWrite(&wr, m.io(), p), ZE_OK) << CodecErrorText();
  EXPECT_EQ(TiffWritePixelRows(&wr, px.data(), h), ZE_OK) << CodecErrorText();
  // The file is taken from memory only after this call, which completes it or refuses when rows
  // are missing.
  EXPECT_EQ(TiffFinishWrite(&wr), ZE_OK) << CodecErrorText();
  return m.bytes;
}

// What a tool reads from our file, in its channel order, from the pixels we gave.
std::vector<uint8_t> Expected(const WriteForm &f, const std::vector<uint8_t> &px) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < px.size(); i += f.callerBytes) {
    const uint8_t *p = px.data() + i;
    // The mean of the three colours, rounded up: 10, 20 and 31 add up to 61, and (61 + 2) / 3 is
    // 21. The writer has to round in the same way, as the comparison allows no difference. The
    // fourth byte does not count.
    unsigned grey = f.callerBytes == 1 ? p[0] : (p[0] + p[1] + p[2] + 2) / 3;
    if (f.bitsPerPixel == 1)
      out.push_back(grey >= 128 ? 255 : 0);
    else if (f.bitsPerPixel == 4)
      out.push_back((uint8_t)((grey >> 4) * 17));
    else if (f.bitsPerPixel == 8)
      out.push_back((uint8_t)grey);
    else if (f.cmyk) {
      const uint8_t cmyka[5] = {p[2], p[1], p[0], p[3], p[4]};
      out.insert(out.end(), cmyka, cmyka + f.refChannels);
    } else {
      // Forms of 16, 24 and 32 bits end here. The 16-bit one is expected at full 8 bits a channel,
      // because the writer stores it as three whole samples.
      const uint8_t rgba[4] = {p[2], p[1], p[0], f.callerBytes == 4 ? p[3] : (uint8_t)0};
      out.insert(out.end(), rgba, rgba + f.refChannels);
    }
  }
  return out;
}

TEST_F(TifTools, OurFilesReadBackInTheTools) {
  const int w = 37, h = 23;
  int n = 0;
  for (const WriteForm &f : kWriteForms)
    for (uint16_t comp : {kTifNone, kTifPackBits, kTifLzw})
      for (uint32_t rps : {0u, 5u}) {
        SCOPED_TRACE(std::string(f.name) + " compression " + std::to_string(comp) + " rows per strip " +
                     std::to_string(rps));
        std::vector<uint8_t> px = ProgramPixels(f, w, h, 21);
        std::vector<uint8_t> bytes = WriteFile(f, w, h, comp, px, true, rps);
        std::string file = dir + "/ours" + std::to_string(n++) + ".tif";
        ASSERT_TRUE(WriteFileBytes(file, bytes));
        std::string warnings;
        // The order of the redirections matters: the error output goes to the captured stream
        // first, then the normal output is thrown away, so warnings are all that is left. The
        // option -D makes tiffinfo decode the data as well.
        EXPECT_TRUE(RunCapture("tiffinfo -D " + Quote(file) + " 2>&1 >/dev/null", &warnings));
        EXPECT_EQ(warnings, "");
        std::vector<uint8_t> want = Expected(f, px), got;
        if (std::string(f.ref) == "pnm") {
          PnmImage img;
          ASSERT_EQ(RunCommand("tifftopnm " + Quote(file) + " > " + Quote(file + ".pnm") + " 2>/dev/null"), 0);
          ASSERT_TRUE(ReadPnm(file + ".pnm", &img));
          ASSERT_EQ(img.channels, f.refChannels);
          EXPECT_TRUE(SameBytes(want, img.pixels, w, f.refChannels)) << "tifftopnm";
          // ImageMagick reads the same, as RGB.
          std::string magick;
          ASSERT_TRUE(RunCapture("/usr/bin/convert " + Quote(file) + " -depth 8 rgb:-", &magick));
          // Raw RGB from ImageMagick has three bytes a pixel even for a grey file, so a grey
          // sample of the other tool's picture is repeated three times before the two are
          // compared.
          std::vector<uint8_t> rgb(magick.begin(), magick.end()), fromRef;
          for (uint8_t v : img.pixels)
            for (int k = 0; k < (f.refChannels == 1 ? 3 : 1); k++) fromRef.push_back(v);
          EXPECT_TRUE(SameBytes(fromRef, rgb, w, 3)) << "ImageMagick";
        } else {
          std::string raw;
          ASSERT_TRUE(RunCapture("/usr/bin/convert " + Quote(file) + " -depth 8 " + f.ref + ":-", &raw));
          got.assign(raw.begin(), raw.end());
          EXPECT_TRUE(SameBytes(want, got, w, f.refChannels)) << "ImageMagick";
        }
      }
}

TEST_F(TifTools, LongLzwStripsClearTheirTableAsLibtiffExpects) {
  // One strip of 300 rows of noise and runs: the table fills and restarts
  // many times, and the code width changes at every size.
  const int w = 257, h = 300;
  const WriteForm &f = kWriteForms[5];  // 24-bit RGB
  std::vector<uint8_t> px = ProgramPixels(f, w, h, 99);
  // Forty rows of one value in the middle of the noise, in all four bytes of the pixels, so that
  // very long strings follow a table filled with short ones.
  for (int y = 100; y < 140; y++) std::fill(px.begin() + (size_t)y * w * 4, px.begin() + (size_t)(y + 1) * w * 4, 7);
  // As many rows to the strip as the picture has, so all 231300 bytes go through one LZW stream.
  std::vector<uint8_t> bytes = WriteFile(f, w, h, kTifLzw, px, true, (uint32_t)h);
  std::string file = dir + "/longlzw.tif";
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  ASSERT_EQ(RunCommand("tifftopnm " + Quote(file) + " > " + Quote(file + ".pnm") + " 2>/dev/null"), 0);
  PnmImage img;
  ASSERT_TRUE(ReadPnm(file + ".pnm", &img));
  EXPECT_TRUE(SameBytes(Expected(f, px), img.pixels, w, 3));
  Decoded d = Decode(bytes, 4);
  ASSERT_EQ(d.rc, ZE_OK) << d.error;
  std::vector<uint8_t> back = px;
  for (size_t i = 3; i < back.size(); i += 4) back[i] = 0;  // 24-bit files carry no alpha
  EXPECT_TRUE(SameBytes(back, d.px, w, 4));
}

TEST_F(TifTools, BottomFirstRowsAreWrittenWithTheirOrientation) {
  const int w = 6, h = 4;
  const WriteForm &f = kWriteForms[2];  // 8-bit grey
  std::vector<uint8_t> px = ProgramPixels(f, w, h, 5);
  // The last argument says that the first row handed over is the bottom one. The rows are stored
  // in the order they come, and the orientation tag carries the difference.
  std::vector<uint8_t> bytes = WriteFile(f, w, h, kTifNone, px, false);
  std::string file = dir + "/bottomfirst.tif";
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  ASSERT_EQ(RunCommand("tifftopnm " + Quote(file) + " > " + Quote(file + ".pgm") + " 2>/dev/null"), 0);
  PnmImage img;
  ASSERT_TRUE(ReadPnm(file + ".pgm", &img));
  // The rows went in bottom first; the tool shows the picture upright.
  std::vector<uint8_t> upright;
  // One byte a pixel, so row y starts at y * w.
  for (int y = h - 1; y >= 0; y--) upright.insert(upright.end(), px.begin() + y * w, px.begin() + (y + 1) * w);
  EXPECT_TRUE(SameBytes(upright, img.pixels, w, 1));
  MemoryFile m;
  m.bytes = bytes;
  TiffReader r;
  ASSERT_EQ(TiffReadHeader(&r, m.io()), ZE_OK);
  // Orientation 4 is TIFF's value for a first row at the bottom and a first column at the left.
  EXPECT_EQ(r.image.orientation, 4);
  EXPECT_EQ(r.image.imageFlags & IF_TOPFIRST, 0u);
}

TEST_F(TifTools, ExtraTagsAreWrittenAndTiffinfoStaysQuiet) {
  const WriteForm &f = kWriteForms[5];
  std::vector<uint8_t> px = ProgramPixels(f, 4, 3, 1);
  TiffWriteParams p;
  p.width = 4;
  p.height = 3;
  p.bitsPerPixel = 24;
  MemoryFile m;
  TiffWriter wr;
  ASSERT_EQ(TiffCreateWrite(&wr, m.io(), p), ZE_OK);
  // Five characters without the closing zero; the second call below counts the zero in.
  ASSERT_EQ(TiffSetTag(&wr, 305, "short", 5), ZE_OK);
  // A second, longer value replaces the first.
  const char *soft = "a longer software name";
  ASSERT_EQ(TiffSetTag(&wr, 305, soft, strlen(soft) + 1), ZE_OK);
  const uint16_t page[2] = {0, 1};
  ASSERT_EQ(TiffSetTag(&wr, 297, page, sizeof page), ZE_OK);
  EXPECT_EQ(TiffSetTag(&wr, kTagImageWidth, page, 2), ZE_UNSUPPORTED);  // the codec's own
  EXPECT_EQ(TiffSetTag(&wr, 999, page, 2), ZE_UNSUPPORTED);             // no known type
  ASSERT_EQ(TiffWritePixelRows(&wr, px.data(), 3), ZE_OK);
  ASSERT_EQ(TiffFinishWrite(&wr), ZE_OK);
  std::string file = dir + "/tags.tif", warnings, info;
  ASSERT_TRUE(WriteFileBytes(file, m.bytes));
  EXPECT_TRUE(RunCapture("tiffinfo -D " + Quote(file) + " 2>&1 >/dev/null", &warnings));
  EXPECT_EQ(warnings, "");
  RunCapture("tiffinfo " + Quote(file), &info);
  EXPECT_NE(info.find(soft), std::string::npos) << info;
  TiffReader r;
  ASSERT_EQ(TiffOpenRead(&r, m.io()), ZE_OK);
  char text[64] = {};
  // The size that comes back includes the closing zero, just as it was stored, so the text can be
  // used as a C string.
  EXPECT_EQ(TiffGetTag(&r, 305, text, sizeof text), strlen(soft) + 1);
  EXPECT_STREQ(text, soft);
  uint32_t wide = 0;
  EXPECT_EQ(TiffGetTag(&r, kTagSamplesPerPixel, &wide, 4), 4u);  // SHORT widened
  EXPECT_EQ(wide, 3u);
  uint32_t res[2];
  // The resolutions were left unset in the parameters, so the file has no such tag, and an absent
  // tag gives 0 bytes.
  EXPECT_EQ(TiffGetTag(&r, kTagXResolution, res, sizeof res), 0u);  // none was asked for
}

// ---- our writer and reader alone ----

TEST(TifWrite, RoundTripsThroughOurReaderInEveryForm) {
  // A strip size of 1000 is more than any height here, so it must come to one strip, and 4 leaves
  // a shorter last strip for the heights 5 and 9.
  for (const WriteForm &f : kWriteForms)
    for (uint16_t comp : {kTifNone, kTifPackBits, kTifLzw})
      for (uint32_t rps : {0u, 1u, 4u, 1000u})
        for (auto [w, h] : {std::pair{1, 1}, {7, 5}, {130, 9}}) {
          SCOPED_TRACE(std::string(f.name) + " " + std::to_string(comp) + " rps " + std::to_string(rps) + " " +
                       std::to_string(w) + "x" + std::to_string(h));
          std::vector<uint8_t> px = ProgramPixels(f, w, h, (uint32_t)(w * h + comp));
          std::vector<uint8_t> bytes = WriteFile(f, w, h, comp, px, true, rps);
          // The pixel form to read back with: five bytes for CMYK, one for grey of any depth, four
          // where the file has alpha, otherwise three. The 16-bit form falls under the last case.
          int out = f.cmyk ? 5 : f.bitsPerPixel <= 8 ? 1 : f.bitsPerPixel == 32 ? 4 : 3;
          Decoded d = Decode(bytes, out);
          ASSERT_EQ(d.rc, ZE_OK) << d.error;
          // For plain CMYK this is 4 while five bytes are read, so the fifth byte is left out of
          // the comparison.
          int channels = f.cmyk ? f.refChannels : f.bitsPerPixel <= 8 ? 1 : f.refChannels;
          EXPECT_TRUE(SameBytes(Expected(f, px), AsReference(d.px, out, channels), w, channels));
        }
}

TEST(TifWrite, SixteenBitImagesAreWrittenAsThreeSamples) {
  TiffWriteParams p;
  p.width = 3;
  p.height = 2;
  p.bitsPerPixel = 16;
  MemoryFile m;
  TiffWriter w;
  ASSERT_EQ(TiffCreateWrite(&w, m.io(), p), ZE_OK);
  std::vector<uint8_t> px(3 * 2 * 4, 9);
  ASSERT_EQ(TiffWritePixelRows(&w, px.data(), 2), ZE_OK);
  ASSERT_EQ(TiffFinishWrite(&w), ZE_OK);
  TiffReader r;
  ASSERT_EQ(TiffOpenRead(&r, m.io()), ZE_OK) << CodecErrorText();
  EXPECT_EQ(r.image.samplesPerPixel, 3);
  EXPECT_EQ(r.image.photometric, 2);
  EXPECT_EQ(r.image.bitsPerPixel, 24);
  uint16_t bits[3] = {};
  // Three values of two bytes each: the tag has an entry for each sample.
  EXPECT_EQ(TiffGetTag(&r, kTagBitsPerSample, bits, sizeof bits), 6u);
  EXPECT_EQ(bits[2], 8);
}

TEST(TifWrite, SaveChoicesFollowDepthAndRowLength) {
  EXPECT_EQ(TiffSaveCompression(8, true), kTifPackBits);
  EXPECT_EQ(TiffSaveCompression(1, true), kTifPackBits);
  EXPECT_EQ(TiffSaveCompression(24, true), kTifLzw);
  EXPECT_EQ(TiffSaveCompression(24, false), kTifNone);
  // 218 rows of 300 bytes are 65400 bytes, and one more would make 65700 and pass 65536. The lines
  // below show the limits: not more rows than the image has, one row for LZW, and one row even
  // when a single row is longer than that.
  EXPECT_EQ(TiffSaveRowsPerStrip(300, 1000, kTifNone), 218u);
  EXPECT_EQ(TiffSaveRowsPerStrip(300, 100, kTifNone), 100u);
  EXPECT_EQ(TiffSaveRowsPerStrip(300, 1000, kTifLzw), 1u);
  EXPECT_EQ(TiffSaveRowsPerStrip(70000, 1000, kTifNone), 1u);
}

TEST(TifWrite, RefusesWhatItDoesNotWriteAndShortImages) {
  MemoryFile m;
  TiffWriter w;
  TiffWriteParams p;
  p.width = 4;
  p.height = 4;
  for (int bits : {0, 3, 12, 48}) {
    p.bitsPerPixel = bits;
    EXPECT_EQ(TiffCreateWrite(&w, m.io(), p), ZE_UNSUPPORTED) << bits;
  }
  p.bitsPerPixel = 24;
  p.cmyk = true;
  EXPECT_EQ(TiffCreateWrite(&w, m.io(), p), ZE_UNSUPPORTED);
  p.cmyk = false;
  // 7 is TIFF's number for JPEG, which the codec has a name for but does not write.
  p.compression = 7;
  EXPECT_EQ(TiffCreateWrite(&w, m.io(), p), ZE_UNSUPPORTED);
  p.compression = kTifLzw;
  p.width = 0;
  EXPECT_EQ(TiffCreateWrite(&w, m.io(), p), ZE_UNSUPPORTED);
  p.width = 4;
  ASSERT_EQ(TiffCreateWrite(&w, m.io(), p), ZE_OK);
  std::vector<uint8_t> px(4 * 4 * 4, 1);
  ASSERT_EQ(TiffWritePixelRows(&w, px.data(), 3), ZE_OK);
  EXPECT_EQ(TiffFinishWrite(&w), ZE_EOF);  // a row short: no file that looks whole
  EXPECT_NE(std::string(CodecErrorText()).find("3 of"), std::string::npos);
  // The refused finish leaves the writer usable: the missing fourth row is still taken, a fifth is
  // turned down, and that refusal does not stop the finish after it.
  ASSERT_EQ(TiffWritePixelRows(&w, px.data(), 1), ZE_OK);
  EXPECT_EQ(TiffWritePixelRows(&w, px.data(), 1), ZE_UNSUPPORTED);  // one too many
  EXPECT_EQ(TiffFinishWrite(&w), ZE_OK);
}

TEST(TifWrite, AFailingSinkIsReported) {
  // Moving about works and writing takes no bytes, like a full disk.
  struct Sink {
    static size_t Write(void *, const void *, size_t) { return 0; }
    static int Seek(void *, int64_t) { return 0; }
    static int64_t Tell(void *) { return 0; }
  };
  CodecIO io{nullptr, nullptr, Sink::Write, Sink::Seek, Sink::Tell, nullptr};
  TiffWriteParams p;
  p.width = 300;
  p.height = 300;
  TiffWriter w;
  int rc = TiffCreateWrite(&w, io, p);
  std::vector<uint8_t> px(300 * 4, 1);
  // The writer may hold data back before it writes, so the failure can show at the start, at any
  // row or at the finish. The first bad result ends the work and is the one checked.
  for (int y = 0; y < 300 && rc == ZE_OK; y++) rc = TiffWritePixelRows(&w, px.data(), 1);
  if (rc == ZE_OK) rc = TiffFinishWrite(&w);
  EXPECT_EQ(rc, ZE_SYSTEM);
}

// ---- reading hand-made files ----

TEST(TifRead, BigEndianFileWithShortStripOffsets) {
  // 3 x 2 RGB, one row per strip, SHORT offsets in an "MM" file.
  std::vector<uint8_t> row0 = {1, 2, 3, 4, 5, 6, 7, 8, 9}, row1 = {10, 11, 12, 13, 14, 15, 16, 17, 18};
  Page pg{Basic(3, 2, 8, 3, 2, kTifNone, 1), {row0, row1}};
  // Two SHORT offsets fit the four bytes of the directory entry, so they are stored inside it; as
  // LONGs they would lie elsewhere in the file. This way the reader has to take two values from
  // one field in "MM" order.
  pg.offsetType = kTifShort;
  Decoded d = Decode(BuildTiff({pg}, true), 3);
  ASSERT_EQ(d.rc, ZE_OK) << d.error;
  EXPECT_TRUE(d.image.bigEndian);
  // The file's red, green, blue comes out as blue, green, red, row 0 before row 1.
  std::vector<uint8_t> want = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16};
  EXPECT_EQ(d.px, want);
}

TEST(TifRead, SingleStripWithoutByteCounts) {
  std::vector<uint8_t> grey = Bytes(5 * 4, 3);
  for (uint32_t comp : {(uint32_t)kTifNone, (uint32_t)kTifLzw}) {
    Page pg{Basic(5, 4, 8, 1, 1, comp), {comp == kTifLzw ? LzwBytes(grey) : grey}};
    // The directory follows the strip in the file, so the reader cannot count on the data ending
    // with the picture. It has to work out the length of a plain strip and stop an LZW one by
    // itself.
    pg.byteCounts = false;
    Decoded d = Decode(BuildTiff({pg}), 1);
    ASSERT_EQ(d.rc, ZE_OK) << comp << " " << d.error;
    EXPECT_EQ(d.px, grey);
  }
  // Several strips need their counts when compressed.
  Page pg{Basic(5, 4, 8, 1, 1, kTifLzw, 2), {LzwBytes(Bytes(10, 1)), LzwBytes(Bytes(10, 2))}};
  // Now there are two strips of two rows each, and the open must be refused with the missing tag
  // named.
  pg.byteCounts = false;
  Decoded d = Decode(BuildTiff({pg}), 1);
  EXPECT_EQ(d.rc, ZE_UNSUPPORTED);
  EXPECT_NE(d.error.find("StripByteCounts"), std::string::npos);
}

TEST(TifRead, AStripThatDecodesShortFails) {
  // Two rows of 6 bytes declared, one row's worth of LZW data.
  Page pg{Basic(6, 2, 8, 1, 1, kTifLzw), {LzwBytes(Bytes(6, 4))}};
  Decoded d = Decode(BuildTiff({pg}), 1);
  EXPECT_EQ(d.rc, ZE_EOF);
  EXPECT_NE(d.error.find("strip 0"), std::string::npos) << d.error;
  // PackBits alike.
  Page pb{Basic(6, 2, 8, 1, 1, kTifPackBits), {{(uint8_t)-5, 9}}};
  // The packet -5, 9 stands for 6 nines, so again one of the two rows is there and the second is
  // missing.
  d = Decode(BuildTiff({pb}), 1);
  EXPECT_EQ(d.rc, ZE_EOF);
}

TEST(TifRead, PredictorRowsStandAloneAndRandomAccessMatchesSequential) {
  // Planar RGB, LZW with the predictor, 3 rows per strip: read rows in a
  // scattered order and compare with reading them in order.
  const int w = 11, h = 10;
  std::vector<std::vector<uint8_t>> planes(3);
  std::vector<uint8_t> plain[3];
  for (int s = 0; s < 3; s++) plain[s] = Bytes((size_t)w * h, 50 + s);
  std::vector<std::vector<uint8_t>> strips;
  // Strips are stored plane by plane: rows 0 to 2, 3 to 5, 6 to 8 and row 9 of the first plane,
  // then the same for the next, twelve strips in all.
  for (int s = 0; s < 3; s++)
    for (int y0 = 0; y0 < h; y0 += 3) {
      std::vector<uint8_t> diff;
      for (int y = y0; y < std::min(h, y0 + 3); y++)
        for (int x = 0; x < w; x++) {
          uint8_t v = plain[s][(size_t)y * w + x];
          // The predictor keeps the difference to the pixel on the left, in bytes that wrap. The
          // first pixel of a row is stored as it is, so a row can be rebuilt without the one
          // above.
          diff.push_back(x ? (uint8_t)(v - plain[s][(size_t)y * w + x - 1]) : v);
        }
      strips.push_back(LzwBytes(diff));
    }
  std::vector<Tag> tags = Basic(w, h, 8, 3, 2, kTifLzw, 3);
  tags.push_back({kTagPlanarConfig, kTifShort, {2}});
  tags.push_back({kTagPredictor, kTifShort, {2}});
  std::vector<uint8_t> file = BuildTiff({Page{tags, strips}});
  Decoded seq = Decode(file, 3);
  ASSERT_EQ(seq.rc, ZE_OK) << seq.error;
  // Plane 0 is red and lands in byte 2 of the pixel, plane 2 is blue and lands in byte 0.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int s = 0; s < 3; s++) ASSERT_EQ(seq.px[((size_t)y * w + x) * 3 + 2 - s], plain[s][(size_t)y * w + x]);
  MemoryFile m;
  m.bytes = file;
  TiffReader r;
  ASSERT_EQ(TiffOpenRead(&r, m.io()), ZE_OK);
  std::vector<uint8_t> row((size_t)w * 3);
  // Goes back and forth between strips, asks for row 9 twice running, and ends inside a strip it
  // left long before. A reader that assumes the next row follows the last one fails here.
  for (int y : {7, 2, 9, 9, 0, 5, 4, 8, 1, 3, 6}) {
    ASSERT_EQ(TiffReadPixelRows(&r, y, 1, row.data(), 3), 1) << CodecErrorText();
    EXPECT_TRUE(std::equal(row.begin(), row.end(), seq.px.begin() + (size_t)y * w * 3)) << y;
  }
  // Plane rows as stored, with the predictor undone.
  std::vector<uint8_t> g((size_t)w * 2);
  // Plane 1 alone, rows 4 and 5, one byte a pixel; the answer is the number of rows read.
  ASSERT_EQ(TiffReadRows(&r, 1, 4, 2, g.data(), g.size()), 2);
  EXPECT_TRUE(std::equal(g.begin(), g.end(), plain[1].begin() + 4 * w));
  EXPECT_EQ(TiffReadRows(&r, 1, 4, 2, g.data(), g.size() - 1), ZE_UNSUPPORTED);  // no room
  EXPECT_EQ(TiffReadRows(&r, 3, 0, 1, g.data(), g.size()), ZE_UNSUPPORTED);      // no plane 3
  EXPECT_EQ(TiffReadRows(&r, 0, 9, 2, g.data(), g.size()), ZE_UNSUPPORTED);      // past the end
}

TEST(TifRead, StripsTooBigToHoldWholeReadAsSmallOnes) {
  // RGB with and without the predictor, as one strip of over 4 MB (decoded
  // row by row) and as strips of 13 rows (each decoded whole): the same pixels,
  // in order and out of order.
  const int w = 1100, h = 1300;
  const size_t row = (size_t)w * 3;
  std::vector<uint8_t> plain = Bytes(row * h, 8);
  // Rows 100 to 399 become runs of seven equal bytes, so the stream has long strings as well as
  // noise.
  for (size_t i = row * 100; i < row * 400; i++) plain[i] = (uint8_t)(i / 7 % 5);
  std::vector<uint8_t> bgr = plain;
  for (size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  for (uint32_t predictor : {1u, 2u}) {
    std::vector<uint8_t> stored = plain;
    // Goes through a row from right to left, because the byte three places to the left must still
    // hold its original value when it is subtracted. The first pixel stays as it is.
    if (predictor == 2)
      for (int y = 0; y < h; y++)
        for (size_t x = row - 1; x >= 3; x--) stored[y * row + x] -= stored[y * row + x - 3];
    std::vector<std::vector<uint8_t>> files;
    // 1300 rows of 3300 bytes are 4290000 bytes in one strip, more than 4 MB; 13 rows make 42900
    // bytes and exactly 100 strips.
    for (uint32_t rps : {(uint32_t)h, 13u}) {
      std::vector<std::vector<uint8_t>> strips;
      for (int y0 = 0; y0 < h; y0 += (int)rps)
        strips.push_back(LzwBytes(
            {stored.begin() + (ptrdiff_t)(y0 * row), stored.begin() + (ptrdiff_t)(std::min(h, y0 + (int)rps) * row)}));
      std::vector<Tag> tags = Basic(w, h, 8, 3, 2, kTifLzw, rps);
      tags.push_back({kTagPredictor, kTifShort, {predictor}});
      files.push_back(BuildTiff({Page{tags, strips}}));
      Decoded d = Decode(files.back(), 3);
      ASSERT_EQ(d.rc, ZE_OK) << rps << ": " << d.error;
      ASSERT_TRUE(d.px == bgr) << rps;
    }
    for (const std::vector<uint8_t> &file : files) {
      MemoryFile m;
      m.bytes = file;
      TiffReader r;
      ASSERT_EQ(TiffOpenRead(&r, m.io()), ZE_OK);
      std::vector<uint8_t> px(row);
      // Rows 12 and 13 lie on the two sides of the first boundary between small strips. The steps
      // back, as from 1299 to 12, make the reader of the one long strip start over.
      for (int y : {1299, 12, 13, 0, 700, 699, 1298}) {
        ASSERT_EQ(TiffReadPixelRows(&r, y, 1, px.data(), 3), 1) << CodecErrorText();
        ASSERT_TRUE(std::equal(px.begin(), px.end(), bgr.begin() + (ptrdiff_t)(y * row))) << y;
      }
    }
  }
}

TEST(TifPixels, RgbRowsTurnAroundAtEveryWidth) {
  // Red, green, blue rows to program pixels and back, at widths on both sides
  // of the word loop's end, in buffers of exactly a row (nothing written past).
  TiffPixelForm f;
  f.kind = kTifRgb;
  f.samples = 3;
  for (int32_t w = 1; w <= 23; w++) {
    const size_t n = (size_t)w * 3;
    std::vector<uint8_t> file = Bytes(n, (uint32_t)w);
    std::unique_ptr<uint8_t[]> px(new uint8_t[n]), back(new uint8_t[n]);
    const uint8_t *in[1] = {file.data()};
    TiffConvertRow(f, in, w, px.get(), 3, nullptr);
    // Finds the mirrored byte of the same pixel: for i = 3 that is 3 - 0 + 2 - 0 = 5, for i = 4 it
    // is 4 itself, for i = 5 it is 3.
    for (size_t i = 0; i < n; i++) ASSERT_EQ(px[i], file[i - i % 3 + 2 - i % 3]) << w << " " << i;
    // The row functions take an array of pointers to planes; with the samples side by side there
    // is one.
    uint8_t *out[1] = {back.get()};
    TiffPackRow(f, px.get(), 3, w, out);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), back.get())) << w;
  }
}

TEST(TifRead, ResolutionsInInchesAndCentimetres) {
  struct Case {
    uint32_t unit, num, den;
    int32_t dpi;
  } cases[] = {
      {2, 300, 1, 300},
      {2, 7201, 10, 720},
      {3, 118, 1, 300},
      {3, 1181, 10, 300},
      {2, 300, 0, 0},  // a zero denominator is no resolution, not a division by
                       // zero
      {2, 0, 1, 0},
  };
  for (const Case &c : cases) {
    std::vector<Tag> tags = Basic(1, 1, 8, 1, 1);
    // Unit 2 is the inch and 3 the centimetre: 118 per centimetre times 2.54 is 299.72, rounded to
    // 300, and 7201 / 10 per inch is rounded to 720. The vertical value keeps a denominator of 1,
    // so the zero is tried on the horizontal one alone.
    tags.push_back({kTagXResolution, kTifRational, {c.num, c.den}});
    tags.push_back({kTagYResolution, kTifRational, {c.num, 1}});
    tags.push_back({kTagResolutionUnit, kTifShort, {c.unit}});
    MemoryFile m;
    m.bytes = BuildTiff({Page{tags, {{0}}}});
    TiffReader r;
    ASSERT_EQ(TiffReadHeader(&r, m.io()), ZE_OK);
    EXPECT_EQ(r.image.xResolution, c.dpi) << c.num << "/" << c.den << " unit " << c.unit;
  }
}

TEST(TifRead, OrientationAndFillOrderFlags) {
  struct Case {
    uint32_t orientation;
    uint32_t set, clear;
  } cases[] = {
      {1, IF_TOPFIRST, IF_RIGHTORIGIN},
      {2, IF_TOPFIRST | IF_RIGHTORIGIN | IF_NOBACKING, 0},
      {3, IF_RIGHTORIGIN | IF_NOINPLACE, IF_TOPFIRST},
      {4, 0, IF_TOPFIRST | IF_RIGHTORIGIN},
      // Rows and columns exchanged: the driver turns the picture upright, top row first, in memory.
      {5, IF_TOPFIRST | IF_NOBACKING | IF_NOINPLACE, IF_RIGHTORIGIN},
      {6, IF_TOPFIRST | IF_NOBACKING | IF_NOINPLACE, IF_RIGHTORIGIN},
      {7, IF_TOPFIRST | IF_NOBACKING | IF_NOINPLACE, IF_RIGHTORIGIN},
      {8, IF_TOPFIRST | IF_NOBACKING | IF_NOINPLACE, IF_RIGHTORIGIN},
  };
  for (const Case &c : cases) {
    std::vector<Tag> tags = Basic(2, 1, 8, 1, 1);
    // 1 to 4 keep rows as rows and differ in the corner they start from, so two flags describe
    // them. The set and clear masks are checked separately, and a flag in neither is left open.
    tags.push_back({kTagOrientation, kTifShort, {c.orientation}});
    MemoryFile m;
    m.bytes = BuildTiff({Page{tags, {{0, 0}}}});
    TiffReader r;
    ASSERT_EQ(TiffReadHeader(&r, m.io()), ZE_OK);
    EXPECT_EQ(r.image.imageFlags & c.set, c.set) << c.orientation;
    EXPECT_EQ(r.image.imageFlags & c.clear, 0u) << c.orientation;
  }
}

TEST(TifRead, PaletteMapsOfOldWritersHoldEightBitValues) {
  // A 1-bit palette file whose map holds 0..255 values.
  std::vector<Tag> tags = Basic(8, 1, 1, 1, 3);
  // A TIFF map lists all reds, then all greens, then all blues, so entry 0 is 10, 20, 30 and entry
  // 1 is 200, 210, 220. The byte 0x0F makes four pixels of entry 0 and then four of entry 1.
  // Values of this size taken as 16-bit ones would come out nearly black.
  tags.push_back({kTagColorMap, kTifShort, {10, 200, 20, 210, 30, 220}});
  Decoded d = Decode(BuildTiff({Page{tags, {{0x0F}}}}), 4);
  ASSERT_EQ(d.rc, ZE_OK) << d.error;
  const uint8_t first[4] = {30, 20, 10, 0}, last[4] = {220, 210, 200, 0};
  EXPECT_TRUE(std::equal(first, first + 4, d.px.begin()));
  EXPECT_TRUE(std::equal(last, last + 4, d.px.end() - 4));
}

TEST(TifRead, WritesRowsInPlace) {
  // An uncompressed planar RGBA file in "MM" order: rows replaced in place
  // read back, the other rows stay.
  const int w = 5, h = 4;
  std::vector<std::vector<uint8_t>> strips;
  for (int s = 0; s < 4; s++) strips.push_back(Bytes((size_t)w * h, 70 + s));
  std::vector<Tag> tags = Basic(w, h, 8, 4, 2);
  tags.push_back({kTagPlanarConfig, kTifShort, {2}});
  tags.push_back({kTagExtraSamples, kTifShort, {2}});
  MemoryFile m;
  m.bytes = BuildTiff({Page{tags, strips}}, true);
  TiffReader r;
  ASSERT_EQ(TiffOpenRead(&r, m.io()), ZE_OK) << CodecErrorText();
  std::vector<uint8_t> before((size_t)w * h * 4);
  ASSERT_EQ(TiffReadPixelRows(&r, 0, h, before.data(), 4), h);
  // New rows in program order, four bytes a pixel; the codec has to take them apart into the four
  // planes.
  std::vector<uint8_t> rows = Bytes((size_t)w * 2 * 4, 5);
  ASSERT_EQ(TiffWritePixelRows(&r, 1, 2, rows.data(), 4), ZE_OK) << CodecErrorText();
  std::vector<uint8_t> after((size_t)w * h * 4);
  ASSERT_EQ(TiffReadPixelRows(&r, 0, h, after.data(), 4), h);
  std::vector<uint8_t> want = before;
  // Row 1 starts w * 4 bytes in, and the two new rows cover rows 1 and 2.
  std::copy(rows.begin(), rows.end(), want.begin() + (size_t)w * 4);
  EXPECT_EQ(after, want);
  // A second reader on the same memory shows that the rows reached the file itself and do not
  // merely sit in a buffer of the first reader.
  TiffReader again;
  ASSERT_EQ(TiffOpenRead(&again, m.io()), ZE_OK);
  ASSERT_EQ(TiffReadPixelRows(&again, 0, h, after.data(), 4), h);
  EXPECT_EQ(after, want);

  // Compressed files are not written in place.
  Page lzw{Basic(2, 1, 8, 1, 1, kTifLzw), {LzwBytes({1, 2})}};
  MemoryFile c;
  c.bytes = BuildTiff({lzw});
  TiffReader rc;
  ASSERT_EQ(TiffOpenRead(&rc, c.io()), ZE_OK);
  EXPECT_EQ(TiffWritePixelRows(&rc, 0, 1, rows.data(), 4), ZE_UNSUPPORTED);
}

TEST(TifRead, FirstDirectoryIsTakenWhateverItsSubfileType) {
  // The first directory says "reduced resolution" (1) and the second "page"
  // (2): the first is read all the same.
  std::vector<Tag> a = Basic(2, 1, 8, 1, 1), b = Basic(3, 1, 8, 1, 1);
  a.push_back({kTagNewSubfileType, kTifLong, {1}});
  b.push_back({kTagNewSubfileType, kTifLong, {2}});
  // The pages are 2 and 3 pixels wide with different samples, so size and pixels both tell which
  // directory was used.
  Decoded d = Decode(BuildTiff({Page{a, {{7, 8}}}, Page{b, {{1, 2, 3}}}}), 1);
  ASSERT_EQ(d.rc, ZE_OK) << d.error;
  EXPECT_EQ(d.image.width, 2);
  EXPECT_EQ(d.px, (std::vector<uint8_t>{7, 8}));
}

// ---- broken files ----

std::vector<std::vector<uint8_t>> SmallFiles() {
  std::vector<std::vector<uint8_t>> files;
  std::vector<uint8_t> rgb = Bytes(7 * 5 * 3, 8);
  // Four files in two layouts, eight in all. RGB rows are 21 bytes, so strips of two rows are 42,
  // 42 and 21 bytes, and strips of three are 63 and 42.
  for (bool ifdFirst : {false, true}) {
    files.push_back(BuildTiff(
        {Page{Basic(7, 5, 8, 3, 2, kTifNone, 2),
              {{rgb.begin(), rgb.begin() + 42}, {rgb.begin() + 42, rgb.begin() + 84}, {rgb.begin() + 84, rgb.end()}}}},
        false, ifdFirst));
    std::vector<Tag> lzw = Basic(7, 5, 8, 3, 2, kTifLzw, 3);
    lzw.push_back({kTagPredictor, kTifShort, {2}});
    files.push_back(
        BuildTiff({Page{lzw, {LzwBytes({rgb.begin(), rgb.begin() + 63}), LzwBytes({rgb.begin() + 63, rgb.end()})}}},
                  true, ifdFirst));
    // -20 gives 21 bytes and 13 gives 14 more, which makes the 35 bytes of the picture. The last
    // packet is more than it needs, so with the directory first its two bytes can be cut without
    // harm.
    files.push_back(
        BuildTiff({Page{Basic(7, 5, 8, 1, 1, kTifPackBits),
                        {{(uint8_t)-20, 5, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, (uint8_t)-1, 9}}}},
                  false, ifdFirst));
    std::vector<Tag> pal = Basic(9, 3, 4, 1, 3);
    std::vector<uint32_t> map(48);
    for (int i = 0; i < 48; i++) map[i] = (uint32_t)i * 1000;
    pal.push_back({kTagColorMap, kTifShort, map});
    // Nine pixels of 4 bits take 4.5 bytes, so a row is padded to 5 and three rows need the 15
    // bytes given.
    files.push_back(BuildTiff({Page{pal, {Bytes(15, 2)}}}, true, ifdFirst));
  }
  return files;
}

// A memory file that does not tell its size, so that only the reads find
// where the data ends.
CodecIO SizelessIO(MemoryFile *m) {
  // A copy of the callbacks, which still work on m, so m has to outlive what is returned.
  CodecIO io = m->io();
  io.size = nullptr;
  return io;
}

TEST(TifBroken, CutAtEveryLengthFailsCleanly) {
  int n = 0, eofInStrips = 0;
  for (const std::vector<uint8_t> &whole : SmallFiles()) {
    Decoded full = Decode(whole, 4);
    ASSERT_EQ(full.rc, ZE_OK) << "file " << n << ": " << full.error;
    for (bool sized : {true, false})
      for (size_t len = 0; len < whole.size(); len++) {
        SCOPED_TRACE("file " + std::to_string(n) + (sized ? "" : " (size unknown)") + " cut at " + std::to_string(len));
        MemoryFile m;
        m.bytes.assign(whole.begin(), whole.begin() + len);
        TiffReader r;
        // Cleared for each cut, so that the check for an empty text below cannot be met by the
        // message of an earlier one.
        CodecClearError();
        int rc = TiffOpenRead(&r, sized ? m.io() : SizelessIO(&m));
        std::vector<uint8_t> px(full.px.size());
        if (rc == ZE_OK) rc = TiffReadPixelRows(&r, 0, r.image.height, px.data(), 4);
        // After a good read rc is the number of rows, so success is any value from zero up.
        if (rc >= 0) {
          EXPECT_EQ(px, full.px);  // only bytes nobody needed were cut
        } else {
          EXPECT_TRUE(rc == ZE_EOF || rc == ZE_UNSUPPORTED) << rc;
          EXPECT_STRNE(CodecErrorText(), "");
          // Counts the cuts that let the reader get ready and were noticed while reading rows, as
          // opposed to those found on opening.
          if (rc == ZE_EOF && r.ready) eofInStrips++;
        }
        // The TIFF header is 8 bytes, and less than that is reported as not being a TIFF rather
        // than as a file that ends early.
        if (len < 8) EXPECT_EQ(rc, ZE_UNSUPPORTED);
      }
    n++;
  }
  // The files with their directory first were cut inside their strips too,
  // where only reading finds the end when the size is unknown.
  EXPECT_GT(eofInStrips, 100);
}

TEST(TifBroken, CorruptFieldsFailWithTheirReason) {
  // Returns a copy with one tag replaced, or added where it was missing, so each case spoils a
  // single field and the shared base stays as it was.
  auto with = [](std::vector<Tag> tags, Tag t) {
    for (Tag &x : tags)
      if (x.tag == t.tag) {
        x = t;
        return tags;
      }
    tags.push_back(t);
    return tags;
  };
  const std::vector<Tag> base = Basic(4, 3, 8, 1, 1);
  const std::vector<std::vector<uint8_t>> strip = {Bytes(12, 1)};
  // The 4 x 3 grey base has a strip of 12 bytes. In the "offset wraps" case 0xFFFFFFF8 + 12 would
  // be 4 in 32 bits and look like a place inside the file, so the end has to be worked out in a
  // wider type. The messages are matched by a part that names the field or value.
  struct Case {
    const char *what;
    std::vector<uint8_t> file;
    int rc;
    const char *detail;
  } cases[] = {
      {"huge width", BuildTiff({Page{with(base, {kTagImageWidth, kTifLong, {40000}}), strip}}), ZE_UNSUPPORTED,
       "at most"},
      {"zero height", BuildTiff({Page{with(base, {kTagImageLength, kTifLong, {0}}), strip}}), ZE_UNSUPPORTED,
       "not valid"},
      {"no width", BuildTiff({Page{{base.begin() + 1, base.end()}, strip}}), ZE_UNSUPPORTED, "ImageWidth"},
      {"16 bits", BuildTiff({Page{with(base, {kTagBitsPerSample, kTifShort, {16}}), strip}}), ZE_UNSUPPORTED,
       "16 bits per sample are not supported"},
      {"3 bits", BuildTiff({Page{with(base, {kTagBitsPerSample, kTifShort, {3}}), strip}}), ZE_UNSUPPORTED,
       "3 bits per sample"},
      {"mixed bits", BuildTiff({Page{with(Basic(4, 3, 8, 3, 2), {kTagBitsPerSample, kTifShort, {8, 8, 4}}), strip}}),
       ZE_UNSUPPORTED, "different sizes"},
      {"no samples", BuildTiff({Page{with(base, {kTagSamplesPerPixel, kTifShort, {0}}), strip}}), ZE_UNSUPPORTED,
       "samples per pixel"},
      {"nine samples", BuildTiff({Page{with(base, {kTagSamplesPerPixel, kTifShort, {9}}), strip}}), ZE_UNSUPPORTED,
       "9 samples"},
      {"RGB of 1 sample", BuildTiff({Page{with(base, {kTagPhotometric, kTifShort, {2}}), strip}}), ZE_UNSUPPORTED,
       "needs 3 samples"},
      {"YCbCr", BuildTiff({Page{with(Basic(4, 3, 8, 3, 6), {kTagPhotometric, kTifShort, {6}}), strip}}), ZE_UNSUPPORTED,
       "YCbCr"},
      {"LZW in 4-bit with predictor",
       BuildTiff({Page{with(with(Basic(4, 3, 4, 1, 1, kTifLzw), {kTagPredictor, kTifShort, {2}}),
                            {kTagCompression, kTifShort, {kTifLzw}}),
                       {LzwBytes(Bytes(6, 1))}}}),
       ZE_UNSUPPORTED, "predictor"},
      {"JPEG", BuildTiff({Page{with(base, {kTagCompression, kTifShort, {7}}), strip}}), ZE_UNSUPPORTED, "\"JPEG\""},
      {"planar 3", BuildTiff({Page{with(Basic(4, 3, 8, 3, 2), {kTagPlanarConfig, kTifShort, {3}}), strip}}),
       ZE_UNSUPPORTED, "planar configuration 3"},
      {"palette without map", BuildTiff({Page{with(base, {kTagPhotometric, kTifShort, {3}}), strip}}), ZE_UNSUPPORTED,
       "ColorMap"},
      {"no strips", BuildTiff({Page{with(base, {kTagStripOffsets, kTifLong, {}}), strip}}), ZE_UNSUPPORTED, "strips"},
      {"too few strips", BuildTiff({Page{with(base, {kTagRowsPerStrip, kTifLong, {1}}), strip}}), ZE_UNSUPPORTED,
       "3 are needed"},
      {"strip past the end", BuildTiff({Page{with(base, {kTagStripOffsets, kTifLong, {5000}}), strip}}), ZE_EOF,
       "past the end"},
      {"offset wraps", BuildTiff({Page{with(base, {kTagStripOffsets, kTifLong, {0xFFFFFFF8u}}), strip}}), ZE_EOF,
       "past the end"},
      {"huge byte count",
       BuildTiff({Page{with(Basic(4, 3, 8, 1, 1, kTifLzw), {kTagStripByteCounts, kTifLong, {0xFFFFFFF0u}}),
                       {LzwBytes(Bytes(12, 1))}}}),
       ZE_EOF, "past the end"},
      {"no tiled", BuildTiff({Page{with(base, {kTagTileWidth, kTifLong, {16}}), strip}}), ZE_UNSUPPORTED, "tiled"},
      {"signed", BuildTiff({Page{with(base, {kTagSampleFormat, kTifShort, {2}}), strip}}), ZE_UNSUPPORTED, "signed"},
      {"not CMYK inks", BuildTiff({Page{with(Basic(4, 3, 8, 4, 5), {kTagInkSet, kTifShort, {2}}), strip}}),
       ZE_UNSUPPORTED, "inks"},
  };
  for (const Case &c : cases) {
    Decoded d = Decode(c.file, 4);
    EXPECT_EQ(d.rc, c.rc) << c.what << ": " << d.error;
    EXPECT_NE(d.error.find(c.detail), std::string::npos) << c.what << ": " << d.error;
  }

  // Fields patched in a good file: the directory's offset and entry count,
  // and a strip offset array whose count says four billion.
  std::vector<uint8_t> good = BuildTiff({Page{base, strip}});
  struct Patch {
    const char *what;
    size_t at;
    std::vector<uint8_t> bytes;
    int rc;
    const char *detail;
  };
  // The file was built low byte first, so bytes 4 to 7 give the directory's offset in that order.
  uint32_t ifd = good[4] | good[5] << 8 | good[6] << 16 | (uint32_t)good[7] << 24;
  size_t stripEntry = 0;
  // Entries are 12 bytes and start after the two bytes of their count. The directory is the last
  // thing in this file, and the four bytes of its link are too few for another turn of the loop.
  for (size_t e = ifd + 2; e + 12 <= good.size(); e += 12)
    if ((good[e] | good[e + 1] << 8) == kTagStripOffsets) stripEntry = e;
  ASSERT_NE(stripEntry, 0u);
  // An entry is two bytes of tag, two of type, four of count and four of value, so the count of
  // the strip offsets is 4 bytes into it.
  Patch patches[] = {
      {"directory past the end", 4, {0xF0, 0xFF, 0, 0}, ZE_EOF, "past the end"},
      {"directory inside the header", 4, {2, 0, 0, 0}, ZE_UNSUPPORTED, "not valid"},
      {"no entries", ifd, {0, 0}, ZE_UNSUPPORTED, "no entries"},
      {"65535 entries", ifd, {0xFF, 0xFF}, ZE_EOF, "past the end"},
      {"four billion strips", stripEntry + 4, {0xFF, 0xFF, 0xFF, 0xFF}, ZE_EOF, "past the end"},
      {"not TIFF", 0, {'I', 'X'}, ZE_UNSUPPORTED, "TIFF header"},
      {"BigTIFF", 2, {43, 0}, ZE_UNSUPPORTED, "BigTIFF"},
  };
  for (const Patch &p : patches) {
    std::vector<uint8_t> f = good;
    std::copy(p.bytes.begin(), p.bytes.end(), f.begin() + p.at);
    Decoded d = Decode(f, 4);
    EXPECT_EQ(d.rc, p.rc) << p.what << ": " << d.error;
    EXPECT_NE(d.error.find(p.detail), std::string::npos) << p.what << ": " << d.error;
  }
}

TEST(TifBroken, LzwGarbageEndsWithACode) {
  std::mt19937 g(77);
  for (int i = 0; i < 300; i++) {
    std::vector<uint8_t> junk = Bytes(1 + g() % 300, (uint32_t)i);
    if (i % 2) junk[0] = 0x80;  // starts with a Clear
    Decoded d = Decode(BuildTiff({Page{Basic(31, 9, 8, 3, 2, kTifLzw), {junk}}}), 4);
    // Success is allowed too: random codes can be valid all the way, and once the 837 bytes of the
    // picture are there the rest is not needed.
    EXPECT_TRUE(d.rc == ZE_EOF || d.rc == ZE_UNSUPPORTED || d.rc == ZE_OK) << d.rc;
    if (d.rc != ZE_OK) EXPECT_FALSE(d.error.empty());
  }
}

// ---- the compression schemes ----

struct MemSource {
  ByteSource src;
  std::vector<uint8_t> data;
  size_t chunk, at = 0;
  // Hands out the next piece, at most chunk bytes of the data, and answers false when none are
  // left. Small pieces make codes and packets fall across two calls.
  static bool Refill(ByteSource *s) {
    MemSource *m = (MemSource *)s->ctx;
    if (m->at >= m->data.size()) return false;
    size_t k = std::min(m->chunk, m->data.size() - m->at);
    s->p = m->data.data() + m->at;
    s->end = s->p + k;
    m->at += k;
    return true;
  }
  MemSource(std::vector<uint8_t> d, size_t c) : data(std::move(d)), chunk(c) {
    // The source points back to this object, which therefore must stay where it is: in a copied or
    // moved one the pointer would still lead to the old place.
    src.ctx = this;
    src.refill = Refill;
  }
};

// LzwDecodeStrip into a buffer of exactly the size it asks for (so that the
// sanitizer catches a write past it), from an input of exactly its size.
struct StripResult {
  int status;
  std::vector<uint8_t> out;
  uint32_t badCode;
};
StripResult StripDecodeAll(const std::vector<uint8_t> &codes, size_t n) {
  std::unique_ptr<uint8_t[]> in(new uint8_t[codes.size() + 1]);
  std::copy(codes.begin(), codes.end(), in.get());
  std::unique_ptr<uint8_t[]> buf(new uint8_t[kLzwStripLead + n + kLzwStripSlack]);
  LzwStripBufferInit(buf.get());
  auto t = std::make_unique<LzwStripTable>();
  // Starts at a value no small strip can have, so a decoder that forgets to set it is caught by
  // the check against n.
  size_t got = 99;
  StripResult r;
  r.badCode = 0;
  r.status = LzwDecodeStrip(t.get(), in.get(), codes.size(), buf.get(), n, &got, &r.badCode);
  EXPECT_LE(got, n);
  // The decoded bytes begin kLzwStripLead bytes into the buffer; the room before and after them
  // belongs to the decoder.
  r.out.assign(buf.get() + kLzwStripLead, buf.get() + kLzwStripLead + got);
  return r;
}
std::vector<uint8_t> StripDecode(const std::vector<uint8_t> &codes, size_t n, int want) {
  StripResult r = StripDecodeAll(codes, n);
  EXPECT_EQ(r.status, want) << n;
  if (want == kDecodeOk) EXPECT_EQ(r.out.size(), n);
  return r.out;
}

TEST(Lzw, RoundTripsInPiecesOfAnySize) {
  std::vector<std::vector<uint8_t>> inputs = {{}, {42}, std::vector<uint8_t>(100000, 'a'), Bytes(70000, 1)};
  std::vector<uint8_t> mixed;
  for (int i = 0; i < 20; i++) {
    auto r = Bytes(3000, 100 + i);
    mixed.insert(mixed.end(), r.begin(), r.end());
    mixed.insert(mixed.end(), 500 + i * 37, (uint8_t)i);
  }
  inputs.push_back(mixed);
  for (const auto &in : inputs) {
    // Encoded in rows of 777 bytes, decoded in pieces of other sizes.
    auto e = std::make_unique<LzwEncoder>();
    // The spare room is there so that a stream slightly over the bound fails the check below
    // instead of writing past the vector.
    std::vector<uint8_t> enc(LzwEncodeBound(in.size()) + 64);
    uint8_t *o = LzwEncodeBegin(e.get(), enc.data());
    for (size_t at = 0; at < in.size(); at += 777)
      o = LzwEncodeBytes(e.get(), in.data() + at, std::min<size_t>(777, in.size() - at), o);
    o = LzwEncodeEnd(e.get(), o);
    enc.resize((size_t)(o - enc.data()));
    EXPECT_LE(enc.size(), LzwEncodeBound(in.size()));
    for (size_t piece : {1, 13, 4096, 100000}) {
      // Works out to pieces of 6, 11, 6 and 10 bytes for the four sizes, so the 9 to 12 bit codes
      // often lie across the end of one.
      MemSource ms(enc, 5 + piece % 7);
      auto d = std::make_unique<LzwDecoder>();
      LzwDecodeInit(d.get());
      std::vector<uint8_t> out(in.size());
      size_t at = 0;
      while (at < in.size()) {
        // Each piece into a buffer of its own size, so that a write past the
        // room given is caught.
        size_t n = std::min(piece, in.size() - at), got = 0;
        std::unique_ptr<uint8_t[]> room(new uint8_t[n]);
        ASSERT_EQ(LzwDecode(d.get(), &ms.src, room.get(), n, &got), kDecodeOk) << in.size() << " " << piece;
        ASSERT_EQ(got, n);
        std::copy(room.get(), room.get() + n, out.begin() + (ptrdiff_t)at);
        at += n;
      }
      EXPECT_EQ(out, in);
      // The output is complete at this point, but the End code has not been used up. Asking for
      // one more byte must come to it, and must also set got back from 9 to 0.
      uint8_t more;
      size_t got = 9;
      EXPECT_EQ(LzwDecode(d.get(), &ms.src, &more, 1, &got), kDecodeEnd);  // End follows
      EXPECT_EQ(got, 0u);
    }
    // Whole, into exactly the room the strip decoder asks for: all of it, then
    // room for only part, which must come out and stop there.
    for (size_t n : {in.size(), in.size() / 2, in.size() / 3 + 1}) {
      // For the empty input the third size is 0 / 3 + 1 = 1, more than there is, and End is the
      // right answer; for the other inputs the sizes all fit.
      std::vector<uint8_t> got = StripDecode(enc, n, n <= in.size() ? kDecodeOk : kDecodeEnd);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), in.begin())) << in.size() << " " << n;
    }
  }
}

// Codes packed most significant bit first at the given widths.
std::vector<uint8_t> Codes(std::initializer_list<std::pair<int, int>> codes) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int n = 0;
  for (auto [code, width] : codes) {
    // The codes must fit their widths, as nothing is cut off here. 256 and 65 at nine bits make
    // 0x80, 0x10 and two bits left over, 01, which end up as 0x40. Bits already written may stay
    // above the lowest n, since each byte is cut out when it is stored.
    bits = bits << width | (uint32_t)code;
    n += width;
    while (n >= 8) {
      n -= 8;
      out.push_back((uint8_t)(bits >> n));
    }
  }
  if (n) out.push_back((uint8_t)(bits << (8 - n)));
  return out;
}

// One encoder kept for strip after strip, fed in calls of various sizes (one
// byte a call puts every table reset at the end of a call): each strip must
// come out exactly as a fresh encoder writes it in one call, so that no string
// of an earlier strip or table survives into the next.
TEST(Lzw, AReusedEncoderForgetsEarlierStrips) {
  std::vector<std::vector<uint8_t>> strips = {
      Bytes(5000, 7), std::vector<uint8_t>(3000, 'z'), Bytes(40000, 8), {}, Bytes(9000, 7), {9}};
  std::vector<uint8_t> tiled;  // short repeats: many strings, resets every few KB
  for (int i = 0; i < 30000; i++) tiled.push_back((uint8_t)(i * 7 % 251 ^ i / 997));
  strips.push_back(tiled);
  // Kept across all strips and call sizes. The seeds matter: the noise of 9000 bytes begins with
  // the same 5000 as the first strip, so strings left over from that one would be found again and
  // change the codes.
  auto e = std::make_unique<LzwEncoder>();
  for (size_t call : {1, 5, 777}) {
    for (const auto &in : strips) {
      std::vector<uint8_t> enc(LzwEncodeBound(in.size()) + 16);
      uint8_t *o = LzwEncodeBegin(e.get(), enc.data());
      for (size_t at = 0; at < in.size(); at += call)
        o = LzwEncodeBytes(e.get(), in.data() + at, std::min(call, in.size() - at), o);
      o = LzwEncodeEnd(e.get(), o);
      enc.resize((size_t)(o - enc.data()));
      EXPECT_EQ(enc, LzwBytes(in)) << "calls of " << call << ", " << in.size() << " bytes";
      EXPECT_EQ(StripDecode(enc, in.size(), kDecodeOk), in) << call;
    }
  }
}

TEST(Lzw, CodesBeyondTheNextFreeOneAndMissingDataAreCaught) {
  // Puts one code stream through the row decoder twice and the strip decoder once, checks that
  // they agree, and returns the status they share together with the bytes that came out before the
  // stop.
  auto run = [](std::vector<uint8_t> data, size_t want, std::vector<uint8_t> *out) {
    // Fed a few bytes at a time, then all at once (read ahead in whole words):
    // both must agree.
    std::vector<uint8_t> whole(want);
    size_t wholeGot = 0;
    MemSource all(data, data.size());
    auto w = std::make_unique<LzwDecoder>();
    LzwDecodeInit(w.get());
    const int wholeSt = LzwDecode(w.get(), &all.src, whole.data(), want, &wholeGot);
    MemSource ms(std::move(data), 3);
    auto d = std::make_unique<LzwDecoder>();
    LzwDecodeInit(d.get());
    out->assign(want, 0);
    size_t got = 0;
    int st = LzwDecode(d.get(), &ms.src, out->data(), want, &got);
    out->resize(got);
    whole.resize(wholeGot);
    EXPECT_EQ(wholeSt, st);
    EXPECT_EQ(whole, *out);
    // The whole-strip decoder, from an input of exactly the data's size.
    StripResult sr = StripDecodeAll(ms.data, want);
    EXPECT_EQ(sr.status, st);
    EXPECT_EQ(sr.out, *out);
    if (st == kDecodeBadCode) EXPECT_EQ(sr.badCode, d->badCode);
    return st;
  };
  std::vector<uint8_t> out;
  // Clear, 'A', 258 (the next free code: "AA"), End.
  EXPECT_EQ(run(Codes({{256, 9}, {65, 9}, {258, 9}, {257, 9}}), 3, &out), kDecodeOk);
  // 258 is used before the decoder has finished defining it. It must then be the previous string
  // with its own first byte added, "A" and "A".
  EXPECT_EQ(out, (std::vector<uint8_t>{65, 65, 65}));
  // 259 is past the next free code.
  EXPECT_EQ(run(Codes({{256, 9}, {65, 9}, {259, 9}}), 3, &out), kDecodeBadCode);
  // A string code straight after a Clear.
  EXPECT_EQ(run(Codes({{256, 9}, {300, 9}}), 3, &out), kDecodeBadCode);
  // The data stops before the output is complete; the decoder stops with it.
  EXPECT_EQ(run(Codes({{256, 9}, {65, 9}, {66, 9}}), 10, &out), kDecodeEnd);
  EXPECT_EQ(out, (std::vector<uint8_t>{65, 66}));
  // End early.
  EXPECT_EQ(run(Codes({{65, 9}, {257, 9}, {66, 9}}), 2, &out), kDecodeEnd);
  // Enough codes to be read a word at a time: 'A', "AA", "AAA", 'B', "AAAB",
  // then 263 (the next free code is 262), then bytes that must not be read.
  EXPECT_EQ(run(Codes({{256, 9}, {65, 9}, {258, 9}, {259, 9}, {66, 9}, {260, 9}, {263, 9}, {67, 9}, {67, 9}, {67, 9}}),
                40, &out),
            kDecodeBadCode);
  // Codes 65, 258, 259, 66 and 260 give 1 + 2 + 3 + 1 + 4 = 11 bytes. What was decoded before the
  // bad code is kept, and nothing of the codes after it appears.
  EXPECT_EQ(out, (std::vector<uint8_t>{65, 65, 65, 65, 65, 65, 66, 65, 65, 65, 66}));
  // The same codes without the bad one run out of data: what came out stays.
  EXPECT_EQ(run(Codes({{256, 9}, {65, 9}, {258, 9}, {259, 9}, {66, 9}, {260, 9}, {67, 9}, {67, 9}, {67, 9}}), 40, &out),
            kDecodeEnd);
  // The 11 bytes from before and three single ones for the codes 67.
  EXPECT_EQ(out.size(), 14u);
}

TEST(Lzw, WholeStripAndRowDecodersAgreeOnAnyData) {
  // Noise, noise after a Clear, and real code streams with bytes broken: the
  // whole-strip decoder must stop where the row decoder stops, with the same
  // bytes and the same reason, whatever the room.
  std::mt19937 g(5);
  std::vector<uint8_t> real = LzwBytes([] {
    std::vector<uint8_t> v = Bytes(20000, 3);
    std::fill(v.begin() + 5000, v.begin() + 9000, 'x');
    return v;
  }());
  for (int i = 0; i < 600; i++) {
    std::vector<uint8_t> data;
    if (i % 3 == 2) {
      // Cuts the stream at a random place, possibly to nothing, which the loop condition below
      // takes care of before it divides by the size. The XOR value is at least 1, so a hit does
      // change its byte.
      data.assign(real.begin(), real.begin() + (ptrdiff_t)(g() % real.size()));
      for (int k = 0; k < 3 && !data.empty(); k++) data[g() % data.size()] ^= (uint8_t)(1 + g() % 255);
    } else {
      data = Bytes(2 + g() % 4000, (uint32_t)i);
      // Clear is 256 in nine bits: 0x80 and then a zero as the top bit of the next byte. With that
      // bit set the code would be 257, End, and the rest would not be decoded.
      if (i % 3 == 1) data[0] = 0x80, data[1] &= 0x7F;  // Clear, then a byte
    }
    // Up to 30000 bytes are asked for while the real stream holds 20000, so some runs stop because
    // the room is full and others because the data is.
    const size_t want = 1 + g() % 30000;
    MemSource ms(data, 1 + g() % 64);
    auto d = std::make_unique<LzwDecoder>();
    LzwDecodeInit(d.get());
    std::vector<uint8_t> rows(want);
    size_t got = 0;
    const int st = LzwDecode(d.get(), &ms.src, rows.data(), want, &got);
    rows.resize(got);
    StripResult sr = StripDecodeAll(data, want);
    ASSERT_EQ(sr.status, st) << i;
    ASSERT_EQ(sr.out, rows) << i;
    if (st == kDecodeBadCode) ASSERT_EQ(sr.badCode, d->badCode) << i;
  }
}

TEST(PackBits, EncodesRunsAndLiteralsAsTheRulesSay) {
  // A header from 0 to 127 is followed by that many literals plus one; a negative one, -n, by a
  // byte to repeat n + 1 times. So -2, 5 is three fives and 0, 6 a single six.
  struct Case {
    std::vector<uint8_t> in, want;
  } cases[] = {
      {{5, 5, 5, 6}, {(uint8_t)-2, 5, 0, 6}},  // a run of 3, then a literal
      {{1, 2, 2, 1}, {3, 1, 2, 2, 1}},         // a pair inside a literal stays literal
      {{2, 2, 1}, {(uint8_t)-1, 2, 0, 1}},     // a pair that starts is a run
      {{7}, {0, 7}},
      {{}, {}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> out(PackBitsBound(c.in.size()));
    out.resize(PackBitsEncodeRow(c.in.data(), c.in.size(), out.data()));
    EXPECT_EQ(out, c.want);
  }
  // Long runs split at 127, long literals at 128.
  std::vector<uint8_t> run(300, 4), out(PackBitsBound(300));
  out.resize(PackBitsEncodeRow(run.data(), run.size(), out.data()));
  // 300 is 127 + 127 + 46, and the header is one less than the length with its sign turned: -126,
  // -126, -45.
  EXPECT_EQ(out, (std::vector<uint8_t>{(uint8_t)-126, 4, (uint8_t)-126, 4, (uint8_t)-45, 4}));
  std::vector<uint8_t> lit(200);
  for (int i = 0; i < 200; i++) lit[i] = (uint8_t)i;
  out.assign(PackBitsBound(200), 0);
  out.resize(PackBitsEncodeRow(lit.data(), lit.size(), out.data()));
  // 200 literals are 128 and 72, each with a header byte. The second header therefore stands at 1
  // + 128 = 129 and says 71.
  ASSERT_EQ(out.size(), 202u);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[129], 71);
}

TEST(PackBits, PacketsCarryAcrossRowsAndStopAtTheRoom) {
  // A run of 5 and a literal of 4 decoded as rows of 3: both cross rows; the
  // no-op header -128 is skipped.
  MemSource ms({(uint8_t)-4, 9, 0x80, 3, 1, 2, 3, 4}, 2);
  // Holds the packet in progress between calls. The first row takes three of the five nines; the
  // second takes the other two, passes over 0x80 and begins the literal; the third takes its last
  // three bytes.
  PackBitsDecoder d;
  uint8_t row[3];
  size_t got;
  std::vector<uint8_t> all;
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(PackBitsDecode(&d, &ms.src, row, 3, &got), kDecodeOk);
    all.insert(all.end(), row, row + 3);
  }
  EXPECT_EQ(all, (std::vector<uint8_t>{9, 9, 9, 9, 9, 1, 2, 3, 4}));
  EXPECT_EQ(PackBitsDecode(&d, &ms.src, row, 3, &got), kDecodeEnd);
  EXPECT_EQ(got, 0u);
  // A run longer than the room fills the room and no more.
  MemSource big({(uint8_t)-127, 1}, 8);
  // -127 asks for 128 ones and there is room for 4. The buffer is longer than the room given, so a
  // write too many would show among the zeros.
  PackBitsDecoder d2;
  std::vector<uint8_t> small(10, 0);
  ASSERT_EQ(PackBitsDecode(&d2, &big.src, small.data(), 4, &got), kDecodeOk);
  EXPECT_EQ(small, (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(TifNames, CompressionNamesForMessages) {
  struct Case {
    unsigned value;
    const char *name;
    bool supported;
  } cases[] = {{1, "None", true},         {2, "Huffman", false},     {3, "Fax Group 3", false},
               {4, "Fax Group 4", false}, {5, "LZW", true},          {7, "JPEG", false},
               {8, "Deflate", false},     {32773, "PackBits", true}, {12345, "Unknown", false}};
  for (const Case &c : cases) {
    EXPECT_STREQ(TiffCompressionName(c.value), c.name);
    EXPECT_EQ(TiffCompressionSupported(c.value), c.supported) << c.value;
  }
  bool be = false;
  // The two good headers differ in byte order alone. The bad one has "II" with the 42 stored high
  // byte first, which reads as 0x2A00. A good header cut to 7 bytes must be refused in the same
  // way, with 0.
  const uint8_t mm[8] = {'M', 'M', 0, 42, 0, 0, 0, 8}, ii[8] = {'I', 'I', 42, 0, 8, 0, 0, 0},
                bad[8] = {'I', 'I', 0, 42, 8, 0, 0, 0};
  EXPECT_EQ(TiffCheckHeader(mm, 8, &be), 8);
  EXPECT_TRUE(be);
  EXPECT_EQ(TiffCheckHeader(ii, 8, &be), 8);
  EXPECT_FALSE(be);
  EXPECT_EQ(TiffCheckHeader(bad, 8, &be), 0);
  EXPECT_EQ(TiffCheckHeader(ii, 7, &be), 0);
}

}  // namespace
