// Targa codec: files of netpbm, ImageMagick and a small builder of every type,
// origin and colour-map entry size, read as tgatoppm reads them; our files read
// back by tgatoppm; round trips; the extension area; broken and cut files.
#include "codecs/tgacodec.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A test picture, top row first, blue-green-red-alpha per pixel.
struct Picture {
  // Row 0 is the top of the picture and a pixel takes four bytes, so bgra must hold w * h * 4
  // bytes. at() does no range check; the callers keep x and y inside the picture.
  int w = 0, h = 0;
  std::vector<uint8_t> bgra;
  uint8_t *at(int x, int y) { return bgra.data() + ((size_t)y * w + x) * 4; }
  const uint8_t *at(int x, int y) const { return bgra.data() + ((size_t)y * w + x) * 4; }
};

// The state steps modulo 2^32, so one seed gives the same picture on every run and a failure can
// be repeated. The lowest 8 bits are dropped because in a generator with a power-of-two modulus
// they repeat quickly: with this odd factor and odd increment the lowest bit simply alternates.
uint32_t Lcg(uint32_t *s) {
  *s = *s * 1664525u + 1013904223u;
  return *s >> 8;
}

// Segments of one colour along the pixels in reading order, so runs of every
// length occur, many longer than 128 and many across row ends. `colours`
// bounds the distinct colours (for colour-mapped files).
Picture MakePicture(int w, int h, uint32_t seed, int colours = 48, bool binaryAlpha = false) {
  // The seed is taken by value, so the caller's copy stays as it was. `colours` must be at least
  // 1, as it is the divisor when a segment picks its table entry.
  Picture p;
  p.w = w;
  p.h = h;
  p.bgra.resize((size_t)w * h * 4);
  std::vector<uint8_t> table(colours * 4);
  for (auto &v : table) v = (uint8_t)Lcg(&seed);
  // The fifteen lengths add up to 473 pixels and then start over. The run of 130 begins at pixel
  // 22 and the one of 300 at pixel 168, so a 7x5 picture ends inside the 130 run, while 33x17 (561
  // pixels) goes through the whole list and into it again.
  static const int lengths[] = {1, 1, 2, 3, 1, 5, 8, 1, 130, 2, 1, 13, 300, 1, 4};
  size_t i = 0, n = (size_t)w * h;
  for (int seg = 0; i < n; seg++) {
    // Two segments in a row may draw the same entry and then merge, so the listed lengths are the
    // shortest a run can be, apart from the last one, which is cut at the end of the picture.
    const uint8_t *c = &table[(Lcg(&seed) % colours) * 4];
    for (int k = 0; k < lengths[seg % 15] && i < n; k++, i++) {
      memcpy(&p.bgra[i * 4], c, 4);
      // Alpha is reduced to 0 or 255 by its top bit, since a 16-bit pixel has a single bit for it.
      // With such a picture the tests can compare alpha directly after a trip through 16 bits.
      if (binaryAlpha) p.bgra[i * 4 + 3] = c[3] & 0x80 ? 255 : 0;
    }
  }
  return p;
}

// Grey takes the green byte alone instead of an average, which is the same choice PutPixel makes
// for 8 bits, so a grey input and a grey built file agree. Colour is turned from blue-green-red
// into the red-green-blue order of PNM.
PnmImage ToPnm(const Picture &p, int channels) {
  PnmImage img;
  img.width = p.w;
  img.height = p.h;
  img.channels = channels;
  for (size_t i = 0; i < (size_t)p.w * p.h; i++) {
    const uint8_t *s = &p.bgra[i * 4];
    if (channels == 1) {
      img.pixels.push_back(s[1]);
    } else {
      img.pixels.insert(img.pixels.end(), {s[2], s[1], s[0]});
      if (channels == 4) img.pixels.push_back(s[3]);
    }
  }
  return img;
}

// Our decode, turned top row first and left to right at 4 bytes per pixel.
struct Decoded {
  // px is filled only when rc is ZE_OK, so a caller must check rc before at(). The step between
  // pixels is bpp, which is what the decoder reported and not necessarily the number asked for:
  // asking for 0 leaves the choice to the file.
  int rc = 0, w = 0, h = 0, bpp = 0;
  std::vector<uint8_t> px;  // top row first
  const uint8_t *at(int x, int y) const { return px.data() + ((size_t)y * w + x) * bpp; }
};

Decoded Decode(const std::vector<uint8_t> &bytes, int wanted = 4) {
  MemoryFile m;
  m.bytes = bytes;
  Decoded d;
  std::vector<uint8_t> bottomUp;
  d.rc = TgaReadImage(m.io(), wanted, &bottomUp, &d.w, &d.h, &d.bpp);
  if (d.rc == ZE_OK) {
    size_t rowBytes = (size_t)d.w * d.bpp;
    d.px.resize(bottomUp.size());
    // TgaReadImage delivers the bottom row first whatever the file's origin. Turning the rows here
    // lets the tests compare with Picture and PNM data by the same x and y; with three rows, row 0
    // is copied from row 2 of the buffer.
    for (int y = 0; y < d.h; y++)
      memcpy(&d.px[(size_t)y * rowBytes], &bottomUp[(size_t)(d.h - 1 - y) * rowBytes], rowBytes);
  }
  return d;
}

// The extension area and footer of a whole file as TgaReadFooter finds them;
// *end, when given, is where the reader stands afterwards.
int ReadFooter(const std::vector<uint8_t> &bytes, TgaHeaderBlock *got, int64_t *end = nullptr) {
  MemoryFile m;
  m.bytes = bytes;
  CodecReader in;
  in.init(m.io());
  const int rc = TgaReadFooter(in, got);
  // The position is taken even when the footer could not be read. The extension test relies on it
  // to see that the reader comes back to offset 18, just after the header.
  if (end) *end = in.tell();
  return rc;
}

// A fixture file the tools made: all of it, at least a header long.
::testing::AssertionResult ReadFixture(const std::string &path, std::vector<uint8_t> *bytes) {
  // The length check comes before any use of the bytes because the tests index the header directly
  // (bytes 2, 7 and 16). A tool that left an empty file then fails with a message instead of an
  // access out of bounds.
  if (!ReadFileBytes(path, bytes)) return ::testing::AssertionFailure() << "cannot read " << path;
  if (bytes->size() < 18)
    return ::testing::AssertionFailure() << path << " is " << bytes->size() << " bytes, less than a header";
  return ::testing::AssertionSuccess();
}

// The command that has tgatoppm read a file (and its alpha when asked) into
// path.ppm and path.alpha.pgm. tgatoppm follows the header's top/bottom origin
// but ignores the right-to-left bit, so for such files its reading is mirrored
// (pamflip) to give the picture as it is meant.
std::string TgatoppmCommand(const std::string &path, bool rightToLeft, bool alpha) {
  std::string out = path + ".ppm", al = path + ".alpha.pgm";
  std::string cmd =
      "tgatoppm " + (alpha ? "-alphaout=" + al + " " : std::string()) + path + " > " + out + " 2>/dev/null";
  // The mirrored picture goes to a second file and is then moved over the first. Redirecting
  // straight onto the input would have the shell empty it before pamflip could read it. The steps
  // are joined by && so that a failing tool fails the whole command.
  if (rightToLeft) {
    cmd += " && pamflip -lr " + out + " > " + out + ".lr && mv " + out + ".lr " + out;
    if (alpha) cmd += " && pamflip -lr " + al + " > " + al + ".lr && mv " + al + ".lr " + al;
  }
  return cmd;
}

// The alpha file exists only when TgatoppmCommand was called with alpha set, so both calls must be
// given the same condition.
bool ReadTgatoppm(const std::string &path, PnmImage *rgb, PnmImage *alpha = nullptr) {
  return ReadPnm(path + ".ppm", rgb) && (!alpha || ReadPnm(path + ".alpha.pgm", alpha));
}

// Five-bit value of a sample that the PNM reader scaled from maxval 31.
int From31(int s) { return (s * 31 + 127) / 255; }

// Compares our decode with a reference RGB image (and alpha when given).
// bits5: the file has 5-bit channels, the reference came at maxval 31.
::testing::AssertionResult SameAs(const Decoded &d, const PnmImage &ref, bool bits5 = false,
                                  const PnmImage *alpha = nullptr) {
  // The result code and the size are checked first, since the loops below index both pictures by
  // the size of ours. The comparison stops at the first difference, so the message names the first
  // bad pixel from the top left.
  if (d.rc != ZE_OK) return ::testing::AssertionFailure() << "decode failed " << d.rc << ": " << CodecErrorText();
  if (d.w != ref.width || d.h != ref.height)
    return ::testing::AssertionFailure() << "size " << d.w << "x" << d.h << " vs " << ref.width << "x" << ref.height;
  for (int y = 0; y < d.h; y++)
    for (int x = 0; x < d.w; x++) {
      const uint8_t *o = d.at(x, y);
      const uint8_t *r = ref.row(y) + (size_t)x * ref.channels;
      // A grey reference has one sample per pixel, which is spread over red, green and blue. The
      // reference is in red-green-blue order and ours in blue-green-red, hence the reversed
      // indexes of `got`.
      int want[3] = {r[0], ref.channels >= 3 ? r[1] : r[0], ref.channels >= 3 ? r[2] : r[0]};
      int got[3] = {o[2], o[1], o[0]};
      for (int c = 0; c < 3; c++) {
        // Five-bit channels are compared as five-bit values, because two programs may widen them
        // to 8 bits with different rounding. For 25 ours gives 206 and 206 >> 3 is 25; a reference
        // of either 205 or 206 also comes back as 25 through From31.
        int g = bits5 ? got[c] >> 3 : got[c], wv = bits5 ? From31(want[c]) : want[c];
        if (g != wv)
          return ::testing::AssertionFailure()
                 << "pixel " << x << "," << y << " channel " << c << ": ours " << g << " reference " << wv;
      }
      // Alpha is compared at its full 8 bits even when bits5 is set, and it needs a decode at 4
      // bytes per pixel, since o[3] would otherwise belong to the next pixel.
      if (alpha && o[3] != alpha->row(y)[x])
        return ::testing::AssertionFailure()
               << "alpha at " << x << "," << y << ": ours " << (int)o[3] << " reference " << (int)alpha->row(y)[x];
    }
  return ::testing::AssertionSuccess();
}

// The sizes cover a single pixel, odd widths, a picture that uses every run length of MakePicture,
// and a width of 257, which needs both bytes of the header field and makes rows longer than the
// 128 pixels of one packet.
const std::pair<int, int> kSizes[] = {{1, 1}, {7, 5}, {33, 17}, {257, 3}};

// All four tools are required together, so a test that needs only some of them is skipped too when
// one is missing.
bool HaveNetpbm() {
  return HaveTool("tgatoppm") && HaveTool("ppmtotga") && HaveTool("pamtotga") && HaveTool("pamflip");
}
// The same absolute path is used in the commands of the ImageMagick test, so the check speaks for
// the very program that will run.
bool HaveMagick() { return RunCommand("test -x /usr/bin/convert") == 0; }

// ---- a small builder of Targa files of every kind the reader takes ----

struct BuildSpec {
  // The tests fill this by position, so the order of the fields matters: {9, 8, 24, 7, 0x20, "An
  // image id", true} is a run-length mapped file with 24-bit entries from index 7, top row first,
  // with an id and a footer.
  int type;            // 1, 2, 3, 9, 10, 11
  int depth;           // pixel depth (8 for colour-mapped)
  int entryBits = 24;  // colour-map entry size
  // Pixel indexes start here and are stored in one byte, so mapFirst plus the number of distinct
  // colours must not pass 256. The id has the same kind of limit: its length is written as one
  // byte.
  int mapFirst = 0;
  uint8_t origin = 0;  // descriptor bits 0x10 and 0x20
  std::string id = "";
  bool footer = false;
};

// Low byte first, as Targa stores its numbers: 0x1234 in two bytes becomes 34 12. n may be at most
// 4, because shifting a 32-bit value by 32 or more is undefined.
void PutLe(std::vector<uint8_t> &v, uint32_t x, int n) {
  for (int i = 0; i < n; i++) v.push_back((uint8_t)(x >> 8 * i));
}

void PutPixel(std::vector<uint8_t> &v, const uint8_t *c, int bits) {
  // Five bits each with blue lowest. {200, 100, 50} gives 25, 12 and 6, so the word is 25 + 12 *
  // 32 + 6 * 1024 = 0x1999 and lies in the file as 99 19. At 16 bits a pixel whose alpha is 128 or
  // more also gets the top bit and becomes 0x9999.
  unsigned w = (c[0] >> 3) | (c[1] >> 3) << 5 | (c[2] >> 3) << 10;
  switch (bits) {
    case 8: v.push_back(c[1]); break;
    case 15: PutLe(v, w, 2); break;
    case 16: PutLe(v, w | (c[3] & 0x80 ? 0x8000 : 0), 2); break;
    case 24: v.insert(v.end(), c, c + 3); break;
    case 32: v.insert(v.end(), c, c + 4); break;
  }
}

// Greedy packets over the whole pixel stream: they run on across row ends.
void PutPackets(std::vector<uint8_t> &v, const std::vector<std::vector<uint8_t>> &px) {
  // This packer is separate from the codec's own encoder, so the reader is tested against packets
  // its sister code did not make. Pixels are compared as the bytes that go into the file, thus
  // colour-mapped ones by index.
  size_t i = 0, n = px.size();
  while (i < n) {
    size_t r = 1;
    while (i + r < n && r < 128 && px[i + r] == px[i]) r++;
    if (r >= 2) {
      // The top bit marks a run and the low seven bits hold the count less one, so 0x81 is a run
      // of 2 and 0xFF one of 128. The limit of 128 in the search above keeps the count inside
      // seven bits.
      v.push_back((uint8_t)(0x80 | (r - 1)));
      v.insert(v.end(), px[i].begin(), px[i].end());
      i += r;
      continue;
    }
    // A raw packet ends just before a pixel that equals its successor, leaving the pair to a run
    // packet. A B C C becomes 01 A B, then 81 C. The first pixel needs no test, since the run
    // search has already found it different from the next.
    size_t k = 1;
    while (i + k < n && k < 128 && !(i + k + 1 < n && px[i + k] == px[i + k + 1])) k++;
    v.push_back((uint8_t)(k - 1));
    for (size_t j = 0; j < k; j++) v.insert(v.end(), px[i + j].begin(), px[i + j].end());
    i += k;
  }
}

// Builds the file; *dataEnd receives where the pixel data ends.
std::vector<uint8_t> BuildTga(const BuildSpec &s, const Picture &p, size_t *dataEnd = nullptr) {
  const bool mapped = s.type == 1 || s.type == 9;
  std::vector<std::vector<uint8_t>> colours;  // distinct colours for the map
  std::vector<std::vector<uint8_t>> pixels;   // file pixels in file order
  for (int fy = 0; fy < p.h; fy++) {
    // The loops walk in file order and look up the picture pixel that belongs there: without 0x20
    // the first file row is the bottom row, and with 0x10 the first pixel of a row is the
    // rightmost one. Pixels and packets can then be written without thinking of the origin again.
    int y = (s.origin & 0x20) ? fy : p.h - 1 - fy;
    for (int fx = 0; fx < p.w; fx++) {
      int x = (s.origin & 0x10) ? p.w - 1 - fx : fx;
      const uint8_t *c = p.at(x, y);
      std::vector<uint8_t> px;
      if (mapped) {
        // Entries are added in order of first use and compared with all four bytes, alpha
        // included. Two colours that become equal only when packed to 15 or 16 bits therefore keep
        // separate entries, and the map can be no longer than the picture's count of distinct
        // colours.
        std::vector<uint8_t> col(c, c + 4);
        size_t k = 0;
        while (k < colours.size() && colours[k] != col) k++;
        if (k == colours.size()) colours.push_back(col);
        px.push_back((uint8_t)(s.mapFirst + k));
      } else if ((s.type == 3 || s.type == 11) && s.depth == 16) {
        px = {c[1], c[3]};  // a grey level and its alpha
      } else {
        PutPixel(px, c, s.depth);
      }
      pixels.push_back(px);
    }
  }
  std::vector<uint8_t> v;
  // The pushes from here to the descriptor make exactly 18 bytes, and their order is the layout of
  // the header. A file without a map gets zeros in the map's first index, length and entry size,
  // whatever the spec says.
  v.push_back((uint8_t)s.id.size());
  v.push_back(mapped ? 1 : 0);
  v.push_back((uint8_t)s.type);
  PutLe(v, mapped ? s.mapFirst : 0, 2);
  PutLe(v, mapped ? (uint32_t)colours.size() : 0, 2);
  v.push_back(mapped ? (uint8_t)s.entryBits : 0);
  PutLe(v, 0, 4);
  PutLe(v, p.w, 2);
  PutLe(v, p.h, 2);
  v.push_back((uint8_t)s.depth);
  const bool greyAlpha = (s.type == 3 || s.type == 11) && s.depth == 16;
  // The low bits of the descriptor give the number of alpha bits. They are 8 for 32-bit pixels,
  // for grey with alpha and for maps with 32-bit entries; a 16-bit pixel's single mark bit is not
  // announced here.
  v.push_back((uint8_t)(s.origin | (s.depth == 32 || greyAlpha ? 8 : 0) | (mapped && s.entryBits == 32 ? 8 : 0)));
  // The id comes right after the header, then the map, then the pixels. For files without a map
  // `colours` is empty and the loop writes nothing.
  v.insert(v.end(), s.id.begin(), s.id.end());
  for (auto &c : colours) PutPixel(v, c.data(), s.entryBits);
  if (s.type > 8) {
    PutPackets(v, pixels);
  } else {
    for (auto &px : pixels) v.insert(v.end(), px.begin(), px.end());
  }
  // Taken before the extension area is added. The test of cut files uses it as the border between
  // lengths that lose pixels and lengths that lose only the extra data.
  if (dataEnd) *dataEnd = v.size();
  if (s.footer) {
    // The extension area starts where the pixels end, and the footer must name that offset, so it
    // is noted before anything is appended. The area is zero-filled, which also ends the author
    // text after its seven letters. The footer is 4 + 4 + 18 = 26 bytes, the 18 including the
    // signature's closing zero.
    uint32_t ext = (uint32_t)v.size();
    std::vector<uint8_t> e(kTgaExtensionSize, 0);
    e[0] = kTgaExtensionSize & 255;
    e[1] = kTgaExtensionSize >> 8;
    memcpy(&e[2], "Builder", 7);
    v.insert(v.end(), e.begin(), e.end());
    PutLe(v, ext, 4);
    PutLe(v, 0, 4);
    v.insert(v.end(), kTgaSignature, kTgaSignature + 18);
  }
  return v;
}

// Built fixtures lie together in one folder while the tools run in parallel, so each needs its own
// name. mapFirst, the id and the footer are not part of it: two specs that differ only in those
// would share a file.
std::string BuildName(const BuildSpec &s, const Picture &p) {
  return "t" + std::to_string(s.type) + "-d" + std::to_string(s.depth) + "-e" + std::to_string(s.entryBits) + "-o" +
         std::to_string(s.origin) + "-" + std::to_string(p.w) + "x" + std::to_string(p.h) + ".tga";
}

// ---- writing through the encoder ----

struct WriteSpec {
  // callerBytes is the form of the rows handed to the encoder and is independent of `bits`, the
  // depth in the file; the encoder converts between them.
  int bits;
  bool rle;
  bool top, right;
  int callerBytes = 4;
};

// The picture written with rows passed in the order the origin asks for.
std::vector<uint8_t> WritePicture(const Picture &p, const WriteSpec &s, const TgaHeaderBlock *block = nullptr,
                                  const TgaStamp *stamp = nullptr, int *rc = nullptr) {
  MemoryFile m;
  TgaEncoder e{};
  TgaWriteParams wp{p.w, p.h, s.bits, s.callerBytes, s.rle, s.top, s.right, 12, 34};
  int r = TgaCreateWrite(&e, m.io(), wp, block);
  // The encoder owns the row buffer: TgaBeginWrite hands out the first one and each
  // TgaWriteNextRow takes the filled row and gives the place for the next. The pointer must
  // therefore be used afresh in each round, and the loop stops at the first error.
  uint8_t *row = nullptr;
  if (r == ZE_OK) r = TgaBeginWrite(&e, &row);
  for (int i = 0; r == ZE_OK && i < p.h; i++) {
    int y = s.top ? i : p.h - 1 - i;
    for (int x = 0; x < p.w; x++) {
      // The encoder takes rows and pixels in file order and does not turn them itself, so the
      // mirroring for a right-hand origin is done here, as is the bottom-up order of rows above.
      const uint8_t *c = p.at(s.right ? p.w - 1 - x : x, y);
      uint8_t *o = row + (size_t)x * s.callerBytes;
      switch (s.callerBytes) {
        case 1: o[0] = c[1]; break;
        case 2: {
          // The mark bit is set for any alpha other than 0, while PutPixel asks for at least 128.
          // The two agree only for pictures whose alpha is 0 or 255.
          unsigned w = (c[0] >> 3) | (c[1] >> 3) << 5 | (c[2] >> 3) << 10 | (c[3] ? 0x8000 : 0);
          o[0] = (uint8_t)w, o[1] = (uint8_t)(w >> 8);
          break;
        }
        default: memcpy(o, c, s.callerBytes);
      }
    }
    r = TgaWriteNextRow(&e, &row);
  }
  // Finishing runs even after a failed row, and its result is kept only if nothing failed before,
  // so the first error is the one reported. The check below is an EXPECT, so the bytes are
  // returned to the caller in any case.
  int f = TgaFinishWrite(&e, stamp);
  if (r == ZE_OK) r = f;
  if (rc) *rc = r;
  EXPECT_EQ(r, ZE_OK) << CodecErrorText();
  return m.bytes;
}

// What a program pixel becomes after a trip through a file of `bits` and a read
// at 4 bytes per pixel.
void ThroughFile(const uint8_t *c, int bits, uint8_t *out) {
  // Five bits are widened by repeating their top three bits below them, so that 0 stays 0 and 31
  // becomes 255. 200 gives 200 | 6 = 206, 100 gives 96 | 3 = 99 and 50 gives 48 | 1 = 49.
  auto e5 = [](unsigned v) { return (uint8_t)((v & 0xF8) | (v >> 5)); };
  switch (bits) {
    case 8: {
      // The three channels weigh the same and the sum is rounded up by adding 2 before dividing:
      // {200, 100, 50} gives 352 / 3 = 117. A file of 8 or 24 bits has no alpha, which is read
      // back as 0 and not as 255.
      uint8_t g = (uint8_t)((c[0] + c[1] + c[2] + 2) / 3);
      out[0] = out[1] = out[2] = g, out[3] = 0;
      break;
    }
    case 16: out[0] = e5(c[0]), out[1] = e5(c[1]), out[2] = e5(c[2]), out[3] = c[3] ? 255 : 0; break;
    case 24: memcpy(out, c, 3), out[3] = 0; break;
    default: memcpy(out, c, 4);
  }
}

// The file is taken by value, so the good file of the caller can be patched again for the next
// case. The bytes must lie inside the file, as the copy does not make it longer.
std::vector<uint8_t> WithHeader(std::vector<uint8_t> file, int offset, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), file.begin() + offset);
  return file;
}

}  // namespace

// ---------------------------------------------------------------------------

TEST(TgaNetpbm, ReadsEveryModeOfPpmtotgaAsTgatoppmDoes) {
  if (!HaveNetpbm()) GTEST_SKIP() << "netpbm is missing";
  TempFolder t("zadiri-tga");
  struct Mode {
    const char *tool, *options;
    bool grey;
    int type;  // what the tool must have written
  } modes[] = {
      {"ppmtotga", "-rgb", false, 10},   {"ppmtotga", "-rgb -norle", false, 2},
      {"ppmtotga", "-cmap", false, 9},   {"ppmtotga", "-cmap -norle", false, 1},
      {"ppmtotga", "-mono", false, 11},  {"ppmtotga", "-mono -norle", false, 3},
      {"ppmtotga", "", true, 11},        {"ppmtotga", "-norle", true, 3},
      {"pamtotga", "-cmap16", false, 9}, {"pamtotga", "-cmap16 -norle", false, 1},
      {"pamtotga", "-rgb", false, 10},   {"pamtotga", "-rgb -norle", true, 2},
  };
  struct Fixture {
    std::string tga, what;
    int type;
  };
  // The commands are gathered first and run together, and the results are compared only
  // afterwards; starting the tools one by one would take much longer. Each fixture has its own
  // number in its file names, so parallel commands do not write over each other.
  std::vector<Fixture> fixtures;
  std::vector<std::string> commands;
  for (auto [w, h] : kSizes)
    for (const Mode &m : modes) {
      Picture p = MakePicture(w, h, (uint32_t)(w * 31 + h));
      std::string n = std::to_string(fixtures.size());
      std::string in = t.path("in" + n + (m.grey ? ".pgm" : ".ppm")), tga = t.path("f" + n + ".tga");
      ASSERT_TRUE(WritePnm(in, ToPnm(p, m.grey ? 1 : 3)));
      commands.push_back(std::string(m.tool) + " " + m.options + " " + in + " > " + tga + " 2>/dev/null && " +
                         TgatoppmCommand(tga, false, false));
      fixtures.push_back(
          {tga, std::string(m.tool) + " " + m.options + " " + std::to_string(w) + "x" + std::to_string(h), m.type});
    }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  for (const Fixture &f : fixtures) {
    SCOPED_TRACE(f.what);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFixture(f.tga, &bytes));
    // This checks the test itself: the tool must have written the type the mode is listed for, or
    // a kind of file would silently go untested.
    EXPECT_EQ(bytes[2], f.type);
    PnmImage ref;
    ASSERT_TRUE(ReadTgatoppm(f.tga, &ref));
    // Byte 7 is the entry size of the colour map. Entries of 15 or 16 bits have five bits per
    // channel, so the comparison must drop to five bits as well.
    bool cmap16 = bytes[7] == 15 || bytes[7] == 16;
    EXPECT_TRUE(SameAs(Decode(bytes), ref, cmap16));
  }
}

TEST(TgaImageMagick, ReadsItsFilesAsTgatoppmDoes) {
  if (!HaveNetpbm() || !HaveMagick()) GTEST_SKIP() << "netpbm or ImageMagick is missing";
  TempFolder t("zadiri-tga");
  struct Variant {
    const char *options;
    int channels;  // of the input
    int depth;     // written by ImageMagick
    bool alpha;    // compare alpha
  } variants[] = {
      {"", 3, 24, false},
      {"-compress RLE", 3, 24, false},
      {"-type palette", 3, 8, false},
      {"-type palette -compress RLE", 3, 8, false},
      {"-colorspace gray", 1, 8, false},
      {"-colorspace gray -compress RLE", 1, 8, false},
      {"", 4, 32, true},
      {"-compress RLE", 4, 32, true},
      {"-depth 5", 3, 16, false},
      {"-depth 5", 4, 16, true},
      {"-depth 5 -compress RLE", 4, 16, true},
  };
  struct Fixture {
    std::string tga, what;
    // Points into the `variants` array of this test, which outlives the fixtures and does not
    // move.
    const Variant *v;
  };
  std::vector<Fixture> fixtures;
  std::vector<std::string> commands;
  for (auto [w, h] : kSizes)
    for (const Variant &v : variants) {
      // At 16 bits only one bit of alpha survives, so the input has alpha 0 or 255 there. With
      // other values the result would depend on how ImageMagick rounds them.
      Picture p = MakePicture(w, h, (uint32_t)(w + 7 * h), 48, v.depth == 16);
      std::string n = std::to_string(fixtures.size());
      std::string in = t.path("in" + n + (v.channels == 4 ? ".pam" : v.channels == 1 ? ".pgm" : ".ppm"));
      std::string tga = t.path("m" + n + ".tga");
      ASSERT_TRUE(WritePnm(in, ToPnm(p, v.channels)));
      std::string cmd = "/usr/bin/convert " + in + " " + v.options + " " + tga + " 2>/dev/null && ";
      if (v.alpha &&
          v.depth == 16)  // tgatoppm gives no alpha of 16-bit files; ImageMagick honours the origin when told to
        cmd += TgatoppmCommand(tga, false, false) + " && /usr/bin/convert " + tga + " -auto-orient -alpha extract " +
               tga + ".alpha.pgm";
      else
        cmd += TgatoppmCommand(tga, false, v.alpha);
      commands.push_back(cmd);
      fixtures.push_back({tga,
                          std::string("convert ") + v.options + " " + std::to_string(v.channels) + " channels " +
                              std::to_string(w) + "x" + std::to_string(h),
                          &v});
    }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  for (const Fixture &f : fixtures) {
    SCOPED_TRACE(f.what);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFixture(f.tga, &bytes));
    // As with the netpbm modes, the depth is checked so that each variant really covers the kind
    // of file it stands for.
    EXPECT_EQ(bytes[16], f.v->depth);
    PnmImage ref, alpha;
    ASSERT_TRUE(ReadTgatoppm(f.tga, &ref, f.v->alpha ? &alpha : nullptr));
    EXPECT_TRUE(SameAs(Decode(bytes), ref, f.v->depth == 16, f.v->alpha ? &alpha : nullptr));
  }
}

TEST(TgaReading, EveryTypeOriginAndMapEntrySizeAsTgatoppmReadsIt) {
  if (!HaveNetpbm()) GTEST_SKIP() << "netpbm is missing";
  TempFolder t("zadiri-tga");
  std::vector<BuildSpec> specs;
  // Each origin gets 10 mapped, 8 colour and 2 grey specs, so the four origins make 80 and the
  // four sizes 320 files. The map starts at index 3, so a reader that ignored the first index
  // would pick wrong colours; with at most 40 colours the highest index is 42.
  for (uint8_t origin : {0x00, 0x20, 0x10, 0x30}) {
    for (int type : {1, 9})
      for (int entry : {8, 15, 16, 24, 32}) specs.push_back({type, 8, entry, 3, origin, "id", type == 9});
    for (int type : {2, 10})
      for (int depth : {15, 16, 24, 32}) specs.push_back({type, depth, 0, 0, origin, "", depth == 32});
    for (int type : {3, 11}) specs.push_back({type, 8, 0, 0, origin, "grey picture", true});
  }
  struct Fixture {
    BuildSpec s;
    Picture p;
    std::vector<uint8_t> bytes;
    std::string path;
  };
  std::vector<Fixture> fixtures;
  std::vector<std::string> commands;
  for (auto [w, h] : kSizes)
    for (const BuildSpec &s : specs) {
      Fixture f{s, MakePicture(w, h, (uint32_t)(s.type * 100 + s.depth + s.origin), 40, true), {}, {}};
      f.bytes = BuildTga(s, f.p);
      f.path = t.path(BuildName(s, f.p));
      ASSERT_TRUE(WriteFileBytes(f.path, f.bytes));
      bool mapped = s.type == 1 || s.type == 9;
      commands.push_back(TgatoppmCommand(f.path, s.origin & 0x10, s.depth == 32 || (mapped && s.entryBits == 32)));
      // The fixture is moved away, so its path and spec must already have been used for the
      // command above.
      fixtures.push_back(std::move(f));
    }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  for (const Fixture &f : fixtures) {
    const BuildSpec &s = f.s;
    SCOPED_TRACE(f.path);
    bool mapped = s.type == 1 || s.type == 9;
    // A 24-bit or 32-bit map still has 8-bit colours, and a mapped file's depth is that of its
    // indexes, so the entry size decides for mapped files and the pixel depth for the others.
    bool bits5 = s.depth == 15 || s.depth == 16 || (mapped && (s.entryBits == 15 || s.entryBits == 16));
    bool alpha32 = s.depth == 32 || (mapped && s.entryBits == 32);
    PnmImage ref, alpha;
    ASSERT_TRUE(ReadTgatoppm(f.path, &ref, alpha32 ? &alpha : nullptr));
    Decoded d = Decode(f.bytes);
    EXPECT_TRUE(SameAs(d, ref, bits5, alpha32 ? &alpha : nullptr));
    // 16-bit pixels and map entries carry their mark as alpha 255; 15 and 24 bits have none
    bool mark16 = s.depth == 16 || (mapped && s.entryBits == 16);
    // tgatoppm is asked for alpha only with 32 bits, so for the other depths it is compared with
    // the source picture. That works because the picture was made with alpha 0 or 255. A failed
    // decode is left out, as it has no pixels to index and was reported above.
    if (d.rc == ZE_OK && !alpha32)
      for (int y = 0; y < f.p.h; y++)
        for (int x = 0; x < f.p.w; x++) ASSERT_EQ(d.at(x, y)[3], mark16 ? f.p.at(x, y)[3] : 0) << x << "," << y;
  }
}

TEST(TgaReading, HeaderFooterAndImageFlags) {
  Picture p = MakePicture(5, 3, 9);
  BuildSpec s{9, 8, 24, 7, 0x20, "An image id", true};
  std::vector<uint8_t> bytes = BuildTga(s, p);
  MemoryFile m;
  m.bytes = bytes;
  TgaDecoder *d = new TgaDecoder();
  ASSERT_EQ(TgaOpenRead(d, m.io(), 0, 0), ZE_OK) << CodecErrorText();
  EXPECT_EQ(d->width, 5);
  EXPECT_EQ(d->height, 3);
  EXPECT_EQ(d->wantedBytes, 4);  // 24-bit entries are delivered as 4 bytes
  EXPECT_EQ(d->fileBits, 8);
  EXPECT_STREQ((const char *)d->block.id, "An image id");
  EXPECT_STREQ(d->block.author, "Builder");
  EXPECT_EQ(d->block.extFlag, 1);
  // The file is run-length, mapped, top first and has an extension area, and each of these shows
  // in the flags. IF_NOBACKING and IF_NOINPLACE come along because its rows cannot be used from
  // the file as they are.
  EXPECT_EQ(d->imageFlags, IF_COMPRESSED | IF_COLORMAPPED | IF_TOPFIRST | IF_NOBACKING | IF_NOINPLACE | IF_MOREINFO);
  TgaClose(d);
  delete d;

  // the flags a file's header gives, as the image record wants them
  struct Case {
    uint8_t type, depth, descriptor;
    uint32_t flags;
  } cases[] = {
      {2, 24, 0x00, 0},
      {2, 32, 0x28, IF_TOPFIRST},
      {2, 24, 0x10, IF_RIGHTORIGIN | IF_NOBACKING | IF_NOINPLACE},
      {3, 8, 0x00, IF_GREY},
      {3, 1, 0x00, IF_MONOCHROME | IF_NOBACKING | IF_NOINPLACE},
      {1, 8, 0x00, IF_COLORMAPPED | IF_NOBACKING | IF_NOINPLACE},
      {9, 8, 0x00, IF_COLORMAPPED | IF_COMPRESSED | IF_NOBACKING | IF_NOINPLACE},
      {10, 16, 0x00, IF_COMPRESSED | IF_NOBACKING | IF_NOINPLACE},
      {11, 8, 0x20, IF_COMPRESSED | IF_GREY | IF_TOPFIRST | IF_NOBACKING | IF_NOINPLACE},
      {11, 1, 0x00, IF_COMPRESSED | IF_MONOCHROME | IF_NOBACKING | IF_NOINPLACE},
  };
  for (const Case &c : cases) {
    TgaHeader h{};
    h.imageType = c.type;
    h.pixelDepth = c.depth;
    h.descriptor = c.descriptor;
    EXPECT_EQ(TgaImageFlags(h, false), c.flags) << "type " << (int)c.type << " depth " << (int)c.depth;
    // The second argument adds IF_MOREINFO and changes nothing else, so the table need not be
    // written twice.
    EXPECT_EQ(TgaImageFlags(h, true), c.flags | IF_MOREINFO);
  }
}

TEST(TgaReading, TgaReadHeaderLeavesTheFileAfterTheId) {
  Picture p = MakePicture(2, 2, 1);
  std::vector<uint8_t> bytes = BuildTga({2, 24, 0, 0, 0, "identity"}, p);
  for (bool withId : {true, false}) {
    MemoryFile m;
    m.bytes = bytes;
    TgaHeader h{};
    uint8_t id[256];
    // The buffer is filled with a value other than zero, so the string comparison succeeds only if
    // the reader itself ends the id with a zero byte.
    memset(id, 0x55, sizeof id);
    ASSERT_EQ(TgaReadHeader(m.io(), &h, withId ? id : nullptr), ZE_OK);
    // The file must stand at 26 with and without an id buffer: passing null drops the id but must
    // still step over its 8 bytes, or the map or pixels would be read from the wrong place.
    EXPECT_EQ(m.pos, 18u + 8u);
    EXPECT_EQ(h.width, 2);
    EXPECT_EQ(h.pixelDepth, 24);
    if (withId) EXPECT_STREQ((const char *)id, "identity");
    EXPECT_EQ(TgaCheckHeader(h), ZE_OK);
  }
  // The first three lengths end inside the 18-byte header and 20 ends inside the id, which covers
  // both reads of the function.
  for (size_t cut : {0u, 10u, 17u, 20u}) {
    MemoryFile m;
    m.bytes.assign(bytes.begin(), bytes.begin() + cut);
    TgaHeader h{};
    uint8_t id[256];
    EXPECT_EQ(TgaReadHeader(m.io(), &h, id), ZE_EOF) << cut;
    EXPECT_NE(CodecErrorText()[0], 0);
  }
}

TEST(TgaReading, WantedBytesFollowTheProgramsConversions) {
  // one pixel of each kind read at 1-4 bytes per pixel
  Picture p;
  // One pixel with three different channels and full alpha. At 2 bytes it becomes 0x1999, or
  // 0x9999 where the file has alpha. As a grey file it stores 100, whose five-bit value 12 in all
  // channels is 0x318C, stored as 8C 31.
  p.w = 1, p.h = 1, p.bgra = {200, 100, 50, 255};
  struct Case {
    int depth;
    std::vector<uint8_t> w1, w2, w3, w4;
  } cases[] = {
      {8, {100}, {0x8C, 0x31}, {100, 100, 100}, {100, 100, 100, 0}},
      {24, {117}, {0x99, 0x19}, {200, 100, 50}, {200, 100, 50, 0}},
      {32, {117}, {0x99, 0x99}, {200, 100, 50}, {200, 100, 50, 255}},
      // 5-5-5 to grey averages the 5-bit fields: (6 + 12 + 25 + 2) / 3 = 15
      {16, {123}, {0x99, 0x99}, {206, 99, 49}, {206, 99, 49, 255}},
      {15, {123}, {0x99, 0x19}, {206, 99, 49}, {206, 99, 49, 0}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> bytes = BuildTga({c.depth == 8 ? 3 : 2, c.depth}, p);
    const std::vector<uint8_t> *want[4] = {&c.w1, &c.w2, &c.w3, &c.w4};
    for (int wb = 1; wb <= 4; wb++) {
      Decoded d = Decode(bytes, wb);
      ASSERT_EQ(d.rc, ZE_OK);
      EXPECT_EQ(std::vector<uint8_t>(d.px.begin(), d.px.end()), *want[wb - 1]) << "depth " << c.depth << " at " << wb;
    }
    // Fifteen bits round up to 2 bytes: (15 + 7) / 8 = 2.
    EXPECT_EQ(Decode(bytes, 0).bpp, (c.depth + 7) / 8);  // 0: as stored
  }
}

// Grey files of 16 bits hold a grey level and its alpha a pixel: read as
// that grey with that alpha in every origin, plain and run-length, against
// the picture top row first; 4 bytes a pixel when the caller takes them as
// stored, the grey alone at 1.
TEST(TgaReading, GreyWithAlphaIsGreyAndAlphaInEveryOriginAndPacking) {
  Picture p = MakePicture(23, 9, 316, 40);
  // Blue and red are made equal to green, so the picture really is grey and the builder's green
  // byte stands for the whole pixel.
  for (size_t i = 0; i < p.bgra.size(); i += 4) p.bgra[i] = p.bgra[i + 2] = p.bgra[i + 1];
  for (int type : {3, 11})
    for (uint8_t origin : {0x00, 0x20, 0x10, 0x30}) {
      SCOPED_TRACE("type " + std::to_string(type) + " origin " + std::to_string(origin));
      const std::vector<uint8_t> bytes = BuildTga({type, 16, 0, 0, origin}, p);
      TgaHeader h{};
      TgaParseHeader(bytes.data(), &h);
      EXPECT_TRUE(TgaImageFlags(h, false) & IF_GREY);
      for (int wanted : {4, 1, 0}) {
        const Decoded d = Decode(bytes, wanted);
        ASSERT_EQ(d.rc, ZE_OK) << CodecErrorText();
        // Asking for the stored form gives 4 bytes although the file has 2 per pixel. Two bytes
        // per pixel mean 5-5-5 colour to the caller, which could not hold an 8-bit grey and its
        // alpha.
        ASSERT_EQ(d.bpp, wanted ? wanted : 4);
        for (int y = 0; y < p.h; y++)
          for (int x = 0; x < p.w; x++) {
            const uint8_t *c = p.at(x, y), *got = d.at(x, y);
            if (wanted == 1) {
              ASSERT_EQ(got[0], c[1]) << x << "," << y;
              continue;
            }
            ASSERT_EQ(std::vector<uint8_t>(got, got + 4), (std::vector<uint8_t>{c[1], c[1], c[1], c[3]}))
                << x << "," << y;
          }
      }
    }
}

TEST(TgaReading, RowsBelowEightBitsKeepTheirLastPartialByte) {
  // 1, 2 and 4 bits per pixel, widths whose rows end inside a byte; plain and
  // run-length, both origins
  struct Case {
    int depth, width;
  } cases[] = {{1, 10}, {1, 3}, {2, 5}, {4, 3}, {1, 17}};
  for (const Case &c : cases)
    for (int type : {3, 11, 2})
      for (uint8_t origin : {0x00, 0x20}) {
        // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes, and the
        // last 6 bits are unused. `levels` is the highest sample value, 3 for 2 bits.
        const int h = 3, rowBytes = (c.width * c.depth + 7) / 8, levels = (1 << c.depth) - 1;
        std::vector<int> value((size_t)c.width * h);  // file order
        uint32_t seed = (uint32_t)(c.depth * 7 + c.width);
        for (int &v : value) v = (int)(Lcg(&seed) % (levels + 1));
        std::vector<uint8_t> f = {0,          0, (uint8_t)type,    0,     0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)c.width, 0,
                                  (uint8_t)h, 0, (uint8_t)c.depth, origin};
        std::vector<uint8_t> data;
        for (int y = 0; y < h; y++) {
          std::vector<uint8_t> row(rowBytes, 0);
          for (int x = 0; x < c.width; x++) {
            int bit = x * c.depth;
            // The leftmost pixel sits in the highest bits of its byte. At 2 bits, pixel 1 begins
            // at bit 2 and is shifted by 8 - 2 - 2 = 4, into the bits just below pixel 0.
            row[bit / 8] |= (uint8_t)(value[(size_t)y * c.width + x] << (8 - c.depth - bit % 8));
          }
          data.insert(data.end(), row.begin(), row.end());
        }
        // Below 8 bits the packets count bytes and not pixels, so the header is the row's byte
        // count less one. The longest row here has 3 bytes, far below the limit of 128.
        if (type == 11) {  // one raw packet per row's bytes (rows are short)
          std::vector<uint8_t> rle;
          for (int y = 0; y < h; y++) {
            rle.push_back((uint8_t)(rowBytes - 1));
            rle.insert(rle.end(), data.begin() + y * rowBytes, data.begin() + (y + 1) * rowBytes);
          }
          data = rle;
        }
        f.insert(f.end(), data.begin(), data.end());
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " width " + std::to_string(c.width) + " type " +
                     std::to_string(type) + " origin " + std::to_string(origin));
        Decoded d = Decode(f, 1);
        ASSERT_EQ(d.rc, ZE_OK) << CodecErrorText();
        for (int fy = 0; fy < h; fy++)
          for (int x = 0; x < c.width; x++) {
            int y = origin & 0x20 ? fy : h - 1 - fy;
            // Samples are stretched to the full range, so the highest value becomes 255: at 2 bits
            // 1 gives 85, at 4 bits 7 gives 119. The expected values are in file order, so the
            // origin is undone for ours only.
            ASSERT_EQ(d.at(x, y)[0], value[(size_t)fy * c.width + x] * 255 / levels) << x << "," << fy;
          }
        // the data ends exactly after the last row: one byte less is a cut file
        f.pop_back();
        EXPECT_EQ(Decode(f, 1).rc, ZE_EOF);
      }
}

TEST(TgaReading, ColourMapReachingPastIndex255IsReadWithoutOverrun) {
  // 24-bit entries from first index `first`, `length` of them; the pixels use
  // indexes 0-255. Entries past 255 are in the file and skipped.
  struct Case {
    int first, length;
  } cases[] = {{250, 20}, {255, 2}, {0, 300}, {300, 4}, {200, 56}, {1, 65535}};
  for (const Case &c : cases) {
    // 256 pixels use each index from 0 to 255 once, so one small picture checks the whole table
    // the reader builds.
    const int w = 16, h = 16;
    std::vector<uint8_t> f = {0,
                              1,
                              1,
                              (uint8_t)c.first,
                              (uint8_t)(c.first >> 8),
                              (uint8_t)c.length,
                              (uint8_t)(c.length >> 8),
                              24,
                              0,
                              0,
                              0,
                              0,
                              w,
                              0,
                              h,
                              0,
                              8,
                              0x20};
    // Each entry carries its own number in its first two bytes, so a wrong pixel shows which entry
    // was used in its place.
    for (int i = 0; i < c.length; i++) f.insert(f.end(), {(uint8_t)i, (uint8_t)(i >> 8), 0x77});
    for (int i = 0; i < w * h; i++) f.push_back((uint8_t)i);
    Decoded d = Decode(f);
    ASSERT_EQ(d.rc, ZE_OK) << CodecErrorText();
    for (int i = 0; i < w * h; i++) {
      const uint8_t *px = d.at(i % w, i / w);
      // With first 250 and length 20, index 250 must show entry 0 and index 255 entry 5. Entries 6
      // to 19 lie past the table, but their bytes must still be consumed, or the pixels would
      // begin inside the map. With first 300 no index is covered and the whole picture is black
      // with alpha 0.
      int entry = i - c.first;
      bool covered = i >= c.first && entry < c.length;
      std::vector<uint8_t> want = covered ? std::vector<uint8_t>{(uint8_t)entry, (uint8_t)(entry >> 8), 0x77, 0}
                                          : std::vector<uint8_t>{0, 0, 0, 0};
      ASSERT_EQ(std::vector<uint8_t>(px, px + 4), want) << "index " << i << " first " << c.first;
    }
  }
}

TEST(TgaReading, RefusesHeadersItCannotReadAsNotATargaFile) {
  Picture p = MakePicture(4, 4, 5);
  const std::vector<uint8_t> good = BuildTga({2, 24}, p);
  const std::vector<uint8_t> mapped = BuildTga({1, 8, 24}, p);
  struct Case {
    const char *what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"width 0", WithHeader(good, 12, {0, 0})},
      {"height 0", WithHeader(good, 14, {0, 0})},
      {"depth 0", WithHeader(good, 16, {0})},
      {"depth 12", WithHeader(good, 16, {12})},
      {"depth 33", WithHeader(good, 16, {33})},
      {"depth 64", WithHeader(good, 16, {64})},
      {"image type 0", WithHeader(good, 2, {0})},
      {"image type 4", WithHeader(good, 2, {4})},
      {"image type 32", WithHeader(good, 2, {32})},
      {"colour-map type 2", WithHeader(good, 1, {2})},
      {"mapped without map", WithHeader(mapped, 1, {0})},
      {"mapped, empty map", WithHeader(mapped, 5, {0, 0})},
      {"mapped, 16-bit index", WithHeader(mapped, 16, {16})},
      {"map entries of 0 bits", WithHeader(mapped, 7, {0})},
      {"map entries of 12 bits", WithHeader(mapped, 7, {12})},
      {"width beyond the program's", WithHeader(good, 12, {0x40, 0x9C})},
  };
  for (const Case &c : cases) {
    Decoded d = Decode(c.file);
    EXPECT_EQ(d.rc, ZE_UNSUPPORTED) << c.what;
    // Only the beginning of the message is compared, so the codec may add the reason after the
    // fixed text.
    EXPECT_EQ(strncmp(CodecErrorText(), kTgaNotTgaText, strlen(kTgaNotTgaText)), 0) << CodecErrorText();
    // The same refusal must come from the header alone, so a program can turn a file down without
    // starting to decode it.
    TgaHeader h;
    TgaParseHeader(c.file.data(), &h);
    EXPECT_EQ(TgaCheckHeader(h), ZE_UNSUPPORTED) << c.what;
  }
  // The two files the cases are made from are readable, which shows that each refusal above comes
  // from the patched bytes.
  EXPECT_EQ(Decode(good).rc, ZE_OK);
  EXPECT_EQ(Decode(mapped).rc, ZE_OK);
}

TEST(TgaReading, CutFilesEndWithAnErrorAtEveryLength) {
  Picture p = MakePicture(9, 7, 77, 6, true);
  const BuildSpec specs[] = {
      {9, 8, 16, 5, 0x00, "cut", true},  // run-length, colour-mapped, id, extension area
      {10, 32, 0, 0, 0x30, "", true},    // run-length, packets across rows
      {2, 24, 0, 0, 0x20, "x", false},  {1, 8, 24, 0, 0x00, "", false}, {11, 8, 0, 0, 0x10, "", false},
  };
  for (const BuildSpec &s : specs) {
    size_t dataEnd = 0;
    std::vector<uint8_t> file = BuildTga(s, p, &dataEnd);
    Decoded whole = Decode(file);
    ASSERT_EQ(whole.rc, ZE_OK);
    // Every length is tried, from the empty file on, so the end falls once into each header field,
    // the id, the map, the packet headers and the pixels. The specs are small so that this stays
    // quick.
    for (size_t n = 0; n < file.size(); n++) {
      std::vector<uint8_t> cut(file.begin(), file.begin() + n);
      Decoded d = Decode(cut);
      if (n < dataEnd) {
        ASSERT_EQ(d.rc, ZE_EOF) << "type " << s.type << " cut at " << n;
        ASSERT_NE(CodecErrorText()[0], 0);
      } else {
        // only the extension area or footer is missing: the picture stands
        ASSERT_EQ(d.rc, ZE_OK) << "type " << s.type << " cut at " << n;
        // Losing the extension area or the footer must not change a single pixel, so the whole
        // result is compared and not just the code.
        ASSERT_EQ(d.px, whole.px);
      }
    }
  }
}

// A file too short for the picture its header claims is refused before the
// picture's memory is taken (gigabytes here, which the sanitizer's allocator
// would not hand out).
TEST(TgaReading, SizesTheFileCannotHoldAreRefusedBeforeAllocating) {
  for (uint8_t type : {3, 11}) {
    // grey, 14000 x 60000: 3.4 GB at the 4 bytes a pixel asked for
    const uint8_t header[18] = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xb0, 0x36, 0x60, 0xea, 8, 0x20};
    // The header asks for 840 million pixels. Even packed as runs of 128 in two bytes each they
    // need about 13 million bytes, and 4000 are there, so the size check can refuse the run-length
    // file as surely as the plain one.
    std::vector<uint8_t> file(header, header + 18);
    file.resize(18 + 4000, 0x7f);
    const Decoded d = Decode(file);
    EXPECT_EQ(d.rc, ZE_EOF) << "type " << int(type);
    // The size appears in the message, so the user can see what the header claimed.
    EXPECT_NE(std::string(CodecErrorText()).find("14000x60000"), std::string::npos) << CodecErrorText();
  }
}

TEST(TgaReading, CorruptPacketsFootersAndIndexesAreHandled) {
  // A run-length picture of 3 x 2 pixels at 24 bits, top row first. It needs 6 pixels, so the
  // packets below can be checked by hand.
  const uint8_t h24[18] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20};
  auto file = [&](std::initializer_list<uint8_t> data) {
    std::vector<uint8_t> f(h24, h24 + 18);
    f.insert(f.end(), data);
    return f;
  };
  // a run longer than the whole image: the rest of it is ignored
  Decoded d = Decode(file({0xFF, 1, 2, 3}));
  ASSERT_EQ(d.rc, ZE_OK);
  // The packet promises 128 pixels and 6 are taken; the last pixel of the last row must still
  // carry the run's colour.
  EXPECT_EQ(d.at(2, 1)[2], 3);
  // a raw packet reaching past the image: only what the image needs is read
  d = Decode(file({0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  ASSERT_EQ(d.rc, ZE_OK);
  // The 18 bytes after the packet header are just the 6 pixels of the image, though the packet
  // announces 128. A reader that wanted the whole packet would report the end of the file here.
  EXPECT_EQ(d.at(2, 1)[0], 16);
  // packets that end before the image does, or stop inside a pixel
  EXPECT_EQ(Decode(file({0x82, 1, 2, 3})).rc, ZE_EOF);
  // The first of these announces 6 pixels but has 2 of the 3 colour bytes; the next is a raw
  // packet of 6 pixels that stops at the first byte of the third; the last has no packet at all.
  EXPECT_EQ(Decode(file({0x85, 1, 2})).rc, ZE_EOF);
  EXPECT_EQ(Decode(file({0x05, 1, 2, 3, 4, 5, 6, 7})).rc, ZE_EOF);
  EXPECT_EQ(Decode(file({})).rc, ZE_EOF);

  // footers that point nowhere are ignored; the picture is read
  Picture p = MakePicture(3, 2, 3);
  std::vector<uint8_t> good = BuildTga({2, 24, 0, 0, 0, "", true}, p);
  // The footer is the last 26 bytes and begins with the offset of the extension area, so a patch
  // at `foot` changes that offset. The area's 495 bytes lie directly before it.
  size_t foot = good.size() - 26;
  auto patch32 = [](std::vector<uint8_t> f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) f[at + i] = (uint8_t)(v >> 8 * i);
    return f;
  };
  std::vector<uint8_t> broken[] = {
      patch32(good, foot, 0xFFFFFFF0u),                 // extension offset past the end
      patch32(good, foot, 5),                           // inside the header
      patch32(good, foot, (uint32_t)good.size() - 30),  // overlapping the footer
      patch32(good, foot - 495 + 486, 0xFFFFFF00u),     // postage stamp offset past the end
  };
  for (auto &f : broken) {
    MemoryFile m;
    m.bytes = f;
    TgaDecoder *dec = new TgaDecoder();
    ASSERT_EQ(TgaOpenRead(dec, m.io(), 4, 0), ZE_OK);
    // A damaged offset may cost the extra information but not the picture, so opening succeeds and
    // the pixels equal those of the undamaged file.
    EXPECT_EQ(Decode(f).px, Decode(good).px);
    delete dec;
  }

  // pixel indexes beyond the map read as black with alpha 0
  std::vector<uint8_t> f = {0, 1, 1, 0,    0,  2,  0,  24, 0,  0,  0, 0, 3,  0,
                            1, 0, 8, 0x20, 10, 20, 30, 40, 50, 60, 1, 2, 255};
  // The map has the two entries 0 and 1 and the pixels ask for 1, 2 and 255. The first gives 40,
  // 50, 60, and the other two lie outside the map.
  d = Decode(f);
  ASSERT_EQ(d.rc, ZE_OK);
  EXPECT_EQ(std::vector<uint8_t>(d.px.begin(), d.px.end()),
            (std::vector<uint8_t>{40, 50, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // a map that runs past the end of the file
  f = {0, 1, 1, 0, 0, 255, 255, 32, 0, 0, 0, 0, 3, 0, 1, 0, 8, 0, 1, 2, 3};
  // The header announces 65535 entries of 4 bytes and 3 bytes follow, so the end is met while the
  // map is read, before any pixel.
  EXPECT_EQ(Decode(f).rc, ZE_EOF);
}

TEST(TgaReading, RandomRowsMatchSequentialRows) {
  for (uint8_t origin : {0x00, 0x20})
    for (int depth : {8, 16, 24, 32}) {
      Picture p = MakePicture(29, 11, depth + origin);
      std::vector<uint8_t> bytes = BuildTga({depth == 8 ? 3 : 2, depth, 0, 0, origin, "rows"}, p);
      for (int wanted : {1, 2, 3, 4}) {
        Decoded whole = Decode(bytes, wanted);
        ASSERT_EQ(whole.rc, ZE_OK);
        MemoryFile m;
        m.bytes = bytes;
        TgaDecoder *d = new TgaDecoder();
        ASSERT_EQ(TgaOpenRead(d, m.io(), wanted, 1), ZE_OK);
        // The same rows through a source of the reader's own over the file.
        MemoryFile own;
        own.bytes = bytes;
        // A null destination only asks whether rows can be read this way and reads none. For the
        // run-length file at the end of this test the same question is answered with
        // ZE_UNSUPPORTED.
        EXPECT_EQ(TgaReadRowsFrom(d, own.io(), nullptr, 0, 0, 0), ZE_OK);
        uint32_t seed = 5;
        std::vector<uint8_t> got(29 * 4), from(29 * 4);
        for (int i = 0; i < 40; i++) {
          int row = (int)(Lcg(&seed) % 11), a = (int)(Lcg(&seed) % 29), b = (int)(Lcg(&seed) % 29);
          // The column range includes both ends, so a row holds last - first + 1 pixels and 28 is
          // the highest column of the 29. The buffer receives the first wanted pixel at its start,
          // not at its column.
          int first = std::min(a, b), last = std::max(a, b);
          ASSERT_EQ(TgaReadRows(d, got.data(), first, last, row), ZE_OK);
          ASSERT_EQ(TgaReadRowsFrom(d, own.io(), from.data(), first, last, row), ZE_OK);
          // Rows are numbered from the bottom for both origins, while `whole` has the top row
          // first, so row 0 is found at index 10 of the 11.
          const uint8_t *want = whole.at(first, whole.h - 1 - row);  // row 0 is the bottom
          ASSERT_EQ(memcmp(got.data(), want, (size_t)(last - first + 1) * wanted), 0)
              << "row " << row << " columns " << first << "-" << last << " depth " << depth;
          ASSERT_EQ(memcmp(from.data(), want, (size_t)(last - first + 1) * wanted), 0)
              << "own source: row " << row << " columns " << first << "-" << last << " depth " << depth;
        }
        EXPECT_EQ(TgaReadRowsFrom(d, own.io(), from.data(), 0, 29, 0), ZE_UNSUPPORTED);
        EXPECT_EQ(TgaReadRows(d, got.data(), 0, 29, 0), ZE_UNSUPPORTED);
        EXPECT_EQ(TgaReadRows(d, got.data(), 0, 0, 11), ZE_UNSUPPORTED);
        // the file closed to spare handles, then opened again
        EXPECT_EQ(TgaClose(d), ZE_OK);
        // Closing drops the file but keeps what was learnt from the header. That is why a source
        // of the reader's own still works below, and why TgaAttach alone makes the decoder usable
        // again without a new TgaOpenRead.
        EXPECT_EQ(TgaReadRows(d, got.data(), 0, 28, 3), ZE_NODRIVER);
        // a source of its own still reads while the decoder's file is closed
        ASSERT_EQ(TgaReadRowsFrom(d, own.io(), from.data(), 0, 28, 3), ZE_OK);
        EXPECT_EQ(memcmp(from.data(), whole.at(0, whole.h - 1 - 3), (size_t)29 * wanted), 0);
        MemoryFile again;
        again.bytes = bytes;
        TgaAttach(d, again.io());
        ASSERT_EQ(TgaReadRows(d, got.data(), 0, 28, 3), ZE_OK);
        EXPECT_EQ(memcmp(got.data(), whole.at(0, whole.h - 1 - 3), (size_t)29 * wanted), 0);
        TgaClose(d);
        delete d;
      }
    }
  // run-length rows cannot be reached at random
  Picture p = MakePicture(4, 4, 1);
  MemoryFile m;
  m.bytes = BuildTga({10, 24}, p);
  TgaDecoder *d = new TgaDecoder();
  ASSERT_EQ(TgaOpenRead(d, m.io(), 4, 1), ZE_OK);
  uint8_t row[16];
  EXPECT_EQ(TgaReadRows(d, row, 0, 3, 0), ZE_UNSUPPORTED);
  EXPECT_EQ(TgaReadRowsFrom(d, m.io(), nullptr, 0, 0, 0), ZE_UNSUPPORTED);
  EXPECT_EQ(TgaReadRowsFrom(d, m.io(), row, 0, 3, 0), ZE_UNSUPPORTED);
  delete d;
}

TEST(TgaReading, SequentialReadingSkipsRowsAndStopsAtTheEnd) {
  for (int type : {2, 10}) {
    Picture p = MakePicture(13, 9, 4);
    MemoryFile m;
    m.bytes = BuildTga({type, 24, 0, 0, 0x20}, p);
    Decoded whole = Decode(m.bytes);
    TgaDecoder *d = new TgaDecoder();
    ASSERT_EQ(TgaOpenRead(d, m.io(), 4, 1), ZE_OK);
    ASSERT_EQ(TgaBeginRead(d), ZE_OK);
    for (int y = 0; y < 9; y++) {
      uint8_t *row = nullptr;
      if (y % 3 == 1) {
        // Passing null skips a row, but the decoder must still move past it. For run-length data
        // this means going through its packets, since the next row's place is not known otherwise.
        ASSERT_EQ(TgaReadNextRow(d, nullptr), ZE_OK);
        continue;
      }
      ASSERT_EQ(TgaReadNextRow(d, &row), ZE_OK);
      // The file has its top row first, and sequential reading delivers rows in file order, so row
      // y can be compared with row y of the decoded picture without turning it.
      ASSERT_EQ(memcmp(row, whole.at(0, y), 13 * 4), 0) << "type " << type << " row " << y;
    }
    uint8_t *row;
    EXPECT_EQ(TgaReadNextRow(d, &row), ZE_EOF);
    // again from the start
    ASSERT_EQ(TgaBeginRead(d), ZE_OK);
    ASSERT_EQ(TgaReadNextRow(d, &row), ZE_OK);
    EXPECT_EQ(memcmp(row, whole.at(0, 0), 13 * 4), 0);
    TgaClose(d);
    EXPECT_EQ(TgaReadNextRow(d, &row), ZE_NODRIVER);
    delete d;
  }
}

TEST(TgaReading, ExpandPaletteWorksInPlace) {
  uint8_t table[256 * 4];
  for (int i = 0; i < 1024; i++) table[i] = (uint8_t)(i * 7 + 1);
  for (int bpp : {1, 2, 4}) {
    // The five indexes lie one byte each at the start of the row that also receives the pixels. At
    // 4 bytes the first pixel covers the places of indexes 0 to 3, so expanding from left to right
    // would destroy them before use. `idx` keeps a copy for the check.
    uint8_t row[16 * 4] = {3, 0, 255, 128, 9};
    TgaExpandPalette(row, table, 5, bpp);
    const int idx[5] = {3, 0, 255, 128, 9};
    for (int i = 0; i < 5; i++) EXPECT_EQ(memcmp(row + i * bpp, table + 4 * idx[i], bpp), 0) << bpp << " " << i;
  }
}

// ---------------------------------------------------------------------------

TEST(TgaWriting, TgatoppmReadsWhatWeWrite) {
  if (!HaveNetpbm()) GTEST_SKIP() << "netpbm is missing";
  TempFolder t("zadiri-tga");
  TgaHeaderBlock block{};
  strcpy(block.author, "A. Painter");
  // The extension area is written only when this flag is set, so tgatoppm also has to cope with
  // the data after the pixels.
  block.extFlag = 1;
  TgaStamp stamp{{7, 14, 2024, 9, 30, 5}, "ZADIRI", {1, 0}, {1, 2, 3, 4}, 100, 100, 220};
  struct Fixture {
    std::string path, what;
    Picture p;
    int bits;
  };
  std::vector<Fixture> fixtures;
  std::vector<std::string> commands;
  for (auto [w, h] : kSizes)
    for (int bits : {8, 16, 24, 32})
      for (bool rle : {false, true})
        for (int corner = 0; corner < 4; corner++) {
          // Bit 0 of `corner` is the top-first order and bit 1 the right-hand origin, so 0 to 3 go
          // through all four corners.
          WriteSpec s{bits, rle, (corner & 1) != 0, (corner & 2) != 0};
          Picture p = MakePicture(w, h, (uint32_t)(bits * 10 + corner + w), 48, bits == 16);
          std::vector<uint8_t> bytes = WritePicture(p, s, &block, &stamp);
          std::string path = t.path("w" + std::to_string(fixtures.size()) + ".tga");
          std::string what =
              path + " bits " + std::to_string(bits) + (rle ? " rle" : "") + " corner " + std::to_string(corner);
          ASSERT_TRUE(WriteFileBytes(path, bytes));
          // The grey types are one above the colour types: 2 becomes 3, and with run-length
          // packets 10 becomes 11.
          EXPECT_EQ(bytes[2], (rle ? 10 : 2) + (bits == 8)) << what;
          EXPECT_EQ(bytes[17], (bits == 32 ? 8 : 0) | (s.top ? 0x20 : 0) | (s.right ? 0x10 : 0)) << what;
          commands.push_back(TgatoppmCommand(path, s.right, bits == 32));
          fixtures.push_back({path, what, p, bits});
        }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  for (const Fixture &f : fixtures) {
    SCOPED_TRACE(f.what);
    PnmImage ref, alpha;
    ASSERT_TRUE(ReadTgatoppm(f.path, &ref, f.bits == 32 ? &alpha : nullptr));
    // the picture as it should arrive: through the file's depth
    Decoded want;
    // The expected picture is computed by ThroughFile and not by our decoder, so a mistake shared
    // by the encoder and the decoder cannot hide here. It is put into a Decoded so that SameAs can
    // compare it.
    want.w = f.p.w, want.h = f.p.h, want.bpp = 4;
    want.px.resize((size_t)f.p.w * f.p.h * 4);
    for (int y = 0; y < f.p.h; y++)
      for (int x = 0; x < f.p.w; x++) ThroughFile(f.p.at(x, y), f.bits, &want.px[((size_t)y * f.p.w + x) * 4]);
    EXPECT_TRUE(SameAs(want, ref, f.bits == 16, f.bits == 32 ? &alpha : nullptr));
  }
}

TEST(TgaWriting, RoundTripsAtEveryDepthTypeAndCallerForm) {
  for (int bits : {8, 16, 24, 32})
    for (bool rle : {false, true})
      for (int caller : {1, 2, 3, 4})
        for (int corner = 0; corner < 4; corner++) {
          WriteSpec s{bits, rle, (corner & 1) != 0, (corner & 2) != 0, caller};
          Picture p = MakePicture(37, 9, (uint32_t)(bits + caller * 3 + corner), 48, true);
          // what the caller's rows hold, as a program pixel
          Picture given = p;
          // A caller's row of 1 to 3 bytes holds less than the picture does, so the expected value
          // starts from what the row can carry: grey without alpha, 5-5-5 widened back to 8 bits,
          // or colour without alpha.
          for (size_t i = 0; i < given.bgra.size(); i += 4) {
            uint8_t *c = &given.bgra[i];
            if (caller == 1) c[0] = c[2] = c[1], c[3] = 0;
            if (caller == 2)
              for (int k = 0; k < 3; k++) c[k] = (uint8_t)((c[k] & 0xF8) | (c[k] >> 5));
            if (caller == 2) c[3] = c[3] ? 255 : 0;
            if (caller == 3) c[3] = 0;
          }
          std::vector<uint8_t> bytes = WritePicture(p, s);
          Decoded d = Decode(bytes);
          ASSERT_EQ(d.rc, ZE_OK) << CodecErrorText();
          SCOPED_TRACE("bits " + std::to_string(bits) + (rle ? " rle" : "") + " caller " + std::to_string(caller) +
                       " corner " + std::to_string(corner));
          for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++) {
              uint8_t want[4];
              ThroughFile(given.at(x, y), bits, want);
              if (caller == 2 && bits == 8) {
                // 5-5-5 rows turn grey by their 5-bit fields
                const uint8_t *c = given.at(x, y);
                // The average is taken before widening, which can differ from averaging the
                // widened channels. Fields 25, 12 and 6 give 45 / 3 = 15, widened 123, whereas
                // 206, 99 and 49 would average to 118.
                unsigned g5 = ((c[0] >> 3) + (c[1] >> 3) + (c[2] >> 3) + 2) / 3;
                want[0] = want[1] = want[2] = (uint8_t)((g5 << 3) | (g5 >> 2));
              }
              ASSERT_EQ(memcmp(d.at(x, y), want, 4), 0) << x << "," << y;
            }
          // read back at the file's own bytes per pixel, the rows are the file's
          EXPECT_EQ(Decode(bytes, 0).bpp, bits / 8);
        }
}

TEST(TgaWriting, MaskFilesAreEightBitGreyRoundTripsOfOneBytePerPixel) {
  Picture p = MakePicture(31, 8, 99);
  for (bool rle : {false, true}) {
    std::vector<uint8_t> bytes = WritePicture(p, {8, rle, false, false, 1});
    EXPECT_EQ(bytes[2], rle ? 11 : 3);
    EXPECT_EQ(bytes[16], 8);
    Decoded d = Decode(bytes, 1);
    ASSERT_EQ(d.rc, ZE_OK);
    for (int y = 0; y < p.h; y++)
      for (int x = 0; x < p.w; x++) ASSERT_EQ(*d.at(x, y), p.at(x, y)[1]);
  }
  // a colour file read as a mask gives the grey of its pixels
  Picture one;
  one.w = one.h = 1, one.bgra = {10, 20, 40, 0};
  // The average is rounded: 72 / 3 = 24.
  EXPECT_EQ(Decode(WritePicture(one, {24, false, false, false}), 1).px, std::vector<uint8_t>{(10 + 20 + 40 + 2) / 3});
}

TEST(TgaWriting, PacketsCrossRowEndsAndCompress) {
  // a flat picture is a few long runs, running on from row to row
  Picture p;
  p.w = 50, p.h = 40;
  p.bgra.assign((size_t)p.w * p.h * 4, 0x42);
  std::vector<uint8_t> bytes = WritePicture(p, {24, true, false, false});
  // 2000 equal pixels need 16 runs, 15 full ones and one of 80, so the file has 18 + 16 * 4 = 82
  // bytes. Ending the runs at each row would take 40 packets.
  size_t pixels = 50 * 40, runs = (pixels + 127) / 128;
  EXPECT_EQ(bytes.size(), 18 + runs * 4);
  EXPECT_EQ(Decode(bytes).rc, ZE_OK);
}

TEST(TgaWriting, RunLengthPacketsAsSpecified) {
  struct Case {
    const char *what;
    std::vector<uint8_t> pixels;  // one byte each
    // With a hint of 8 a pair does not end a raw packet, since at one byte per pixel a run of two
    // saves nothing over two raw bytes. From three on a run is used. With -1 each pair becomes a
    // run.
    int hint;
    std::vector<uint8_t> packets;
  } cases[] = {
      {"single", {5}, -1, {0x00, 5}},
      {"pair is a run", {5, 5}, -1, {0x81, 5}},
      {"literal then run", {1, 2, 2}, -1, {0x00, 1, 0x81, 2}},
      {"run then literals", {2, 2, 1, 3}, -1, {0x81, 2, 0x01, 1, 3}},
      {"depth 8 keeps pairs raw", {1, 2, 2}, 8, {0x02, 1, 2, 2}},
      {"depth 8 runs from three", {1, 2, 2, 2}, 8, {0x00, 1, 0x82, 2}},
      {"depth 8 pair at the start", {2, 2, 1}, 8, {0x02, 2, 2, 1}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> out(c.pixels.size() * 2 + 2);
    size_t n = TgaEncodeRleRow(c.pixels.data(), out.data(), c.pixels.size(), 1, 1, c.hint);
    out.resize(n);
    EXPECT_EQ(out, c.packets) << c.what;
  }
  // 128 is the longest packet of either kind
  std::vector<uint8_t> same(300, 9), out(600);
  size_t n = TgaEncodeRleRow(same.data(), out.data(), same.size(), 1, 1, -1);
  // 300 splits into 128, 128 and 44, and 43 with the run bit is 0xAB.
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), (std::vector<uint8_t>{0xFF, 9, 0xFF, 9, 0xAB, 9}));
  std::vector<uint8_t> ramp(130);
  for (int i = 0; i < 130; i++) ramp[i] = (uint8_t)i;
  n = TgaEncodeRleRow(ramp.data(), out.data(), ramp.size(), 1, 1, -1);
  // 130 different pixels make a raw packet of 128 and one of 2, each with its header byte, which
  // is 132 bytes.
  ASSERT_EQ(n, 1 + 128 + 1 + 2u);
  EXPECT_EQ(out[0], 0x7F);
  EXPECT_EQ(out[129], 0x01);
  // pixels of 3 bytes taken 4 bytes apart
  const uint8_t src[] = {1, 2, 3, 0, 1, 2, 3, 9, 4, 5, 6, 0};
  // The length is that of the source in bytes, followed by the step between pixels and the bytes
  // taken from each. The fourth byte is neither written nor compared: the first two pixels differ
  // only there and still form a run.
  n = TgaEncodeRleRow(src, out.data(), sizeof src, 4, 3, -1);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), (std::vector<uint8_t>{0x81, 1, 2, 3, 0x00, 4, 5, 6}));
  // worst case of one header byte per pixel pair fits the stated bound
  std::vector<uint8_t> worst;
  // Each group is one single pixel and one pair, so 3 bytes become 00 a 81 b, which is 4. The 900
  // source bytes grow to 1200, inside the bound of twice the source.
  for (int i = 0; i < 300; i++)
    worst.insert(worst.end(), {(uint8_t)(3 * i), (uint8_t)(3 * i + 1), (uint8_t)(3 * i + 1)});
  std::vector<uint8_t> big(worst.size() * 2);
  n = TgaEncodeRleRow(worst.data(), big.data(), worst.size(), 1, 1, -1);
  EXPECT_LE(n, worst.size() * 2);
  EXPECT_GT(n, worst.size());  // grey packets of t = 1 do expand: the buffer must allow it
}

TEST(TgaWriting, RefusesWhatItCannotWriteAndReportsShortWrites) {
  Picture p = MakePicture(4, 3, 2);
  for (int bits : {0, 1, 15, 48}) {
    MemoryFile m;
    TgaEncoder e{};
    EXPECT_EQ(TgaCreateWrite(&e, m.io(), {4, 3, bits, 4, false, false, false, 0, 0}, nullptr), ZE_UNSUPPORTED) << bits;
  }
  // 70000 does not fit the 16-bit height field. 40000 would fit the width field but is beyond the
  // width the codec accepts, as in the test of refused headers.
  for (auto [w, h] : {std::pair{0, 3}, {4, 0}, {40000, 1}, {1, 70000}}) {
    MemoryFile m;
    TgaEncoder e{};
    EXPECT_EQ(TgaCreateWrite(&e, m.io(), {w, h, 24, 4, false, false, false, 0, 0}, nullptr), ZE_UNSUPPORTED);
  }
  // too few rows, then too many
  {
    MemoryFile m;
    TgaEncoder e{};
    ASSERT_EQ(TgaCreateWrite(&e, m.io(), {4, 3, 24, 4, true, false, false, 0, 0}, nullptr), ZE_OK);
    EXPECT_EQ(TgaWriteRow(&e, p.bgra.data()), ZE_OK);
    // One of three rows was given, so finishing must report the picture as incomplete. The encoder
    // can then be used for a new file. There the surplus row is refused, yet the finish succeeds
    // because the picture itself is complete.
    EXPECT_EQ(TgaFinishWrite(&e, nullptr), ZE_EOF);
    ASSERT_EQ(TgaCreateWrite(&e, m.io(), {4, 1, 24, 4, false, false, false, 0, 0}, nullptr), ZE_OK);
    EXPECT_EQ(TgaWriteRow(&e, p.bgra.data()), ZE_OK);
    EXPECT_EQ(TgaWriteRow(&e, p.bgra.data()), ZE_UNSUPPORTED);
    EXPECT_EQ(TgaFinishWrite(&e, nullptr), ZE_OK);
  }
  // a sink that fills up
  struct Full {
    size_t room;
  } full{40};
  CodecIO io{&full,
             nullptr,
             [](void *c, const void *, size_t n) -> size_t {
               Full *f = (Full *)c;
               size_t k = std::min(n, f->room);
               f->room -= k;
               return k;
             },
             nullptr,
             nullptr,
             nullptr};
  TgaEncoder e{};
  ASSERT_EQ(TgaCreateWrite(&e, io, {100, 100, 24, 4, false, false, false, 0, 0}, nullptr), ZE_OK);
  std::vector<uint8_t> row(400, 1);
  int rc = ZE_OK;
  for (int y = 0; y < 100 && rc == ZE_OK; y++) rc = TgaWriteRow(&e, row.data());
  int f = TgaFinishWrite(&e, nullptr);
  // The encoder may gather output before passing it on, so the failure may appear at a row or only
  // at the end. Either is accepted, but it must not be lost.
  EXPECT_TRUE(rc == ZE_SYSTEM || f == ZE_SYSTEM);
}

// ---------------------------------------------------------------------------

TEST(TgaExtension, IsWrittenWithTheCallersFieldsAndReadBack) {
  TgaHeaderBlock block{};
  strcpy(block.author, "Author Name");
  strcpy(block.comments[0], "first line");
  strcpy(block.comments[2], "third line");
  strcpy(block.jobName, "Job 7");
  block.jobTime[0] = 3, block.jobTime[1] = 4, block.jobTime[2] = 5;
  block.extFlag = 1;
  TgaStamp stamp{{12, 31, 1999, 23, 59, 58}, "ZADIRI Imaging: picture.tga", {2, 34}, {10, 20, 30, 40}, 3, 2, 180};
  Picture p = MakePicture(6, 5, 8);
  for (int bits : {24, 32}) {
    std::vector<uint8_t> bytes = WritePicture(p, {bits, false, false, false}, &block, &stamp);
    // 18 + 90 = 108 for 24 bits and 138 for 32. The extension area starts there, so this value is
    // also the offset the footer must hold.
    const size_t dataEnd = 18 + 6 * 5 * bits / 8;
    ASSERT_EQ(bytes.size(), dataEnd + 495 + 26);
    // footer and key colour as they lie on disk
    EXPECT_EQ(memcmp(&bytes[bytes.size() - 18], "TRUEVISION-XFILE.", 18), 0);
    EXPECT_EQ(bytes[bytes.size() - 26], dataEnd & 255);
    const uint8_t *ext = &bytes[dataEnd];
    EXPECT_EQ(ext[0] | ext[1] << 8, 495);
    EXPECT_EQ(memcmp(ext + 470, "\x0a\x14\x1e\x28", 4), 0);

    TgaHeaderBlock got{};
    int64_t end = 0;
    ASSERT_EQ(ReadFooter(bytes, &got, &end), ZE_OK);
    EXPECT_EQ(end, 18);
    EXPECT_EQ(got.extOffset, dataEnd);
    EXPECT_EQ(got.devOffset, 0u);
    EXPECT_STREQ(got.author, "Author Name");
    EXPECT_STREQ(got.comments[0], "first line");
    EXPECT_STREQ(got.comments[1], "");
    EXPECT_STREQ(got.comments[2], "third line");
    EXPECT_STREQ(got.jobName, "Job 7");
    EXPECT_EQ(got.jobTime[2], 5);
    EXPECT_EQ(std::vector<uint16_t>(got.dateTime, got.dateTime + 6), (std::vector<uint16_t>{12, 31, 1999, 23, 59, 58}));
    EXPECT_STREQ(got.softwareId, "ZADIRI Imaging");  // the title up to its ':'
    EXPECT_EQ(got.versionNumber, 234);
    EXPECT_EQ(got.versionLetter, ' ');
    // The same four bytes as on disk, 0A 14 1E 28, read as a number with the low byte first.
    EXPECT_EQ(got.keyColor, 0x281E140Au);  // alpha:red:green:blue
    EXPECT_EQ(got.aspectNum, 3);
    EXPECT_EQ(got.aspectDen, 2);
    EXPECT_EQ(got.gammaNum, 180);
    EXPECT_EQ(got.gammaDen, 100);
    // 3 says that the file has a usable alpha channel, 0 that it has none, so the value must
    // follow the depth.
    EXPECT_EQ(got.attributesType, bits == 32 ? 3 : 0);
    // the decoder sees it and keeps it for the next save
    Decoded d = Decode(bytes);
    EXPECT_EQ(d.rc, ZE_OK);
    MemoryFile m;
    m.bytes = bytes;
    TgaDecoder *dec = new TgaDecoder();
    ASSERT_EQ(TgaOpenRead(dec, m.io(), 4, 0), ZE_OK);
    EXPECT_TRUE(dec->imageFlags & IF_MOREINFO);
    EXPECT_EQ(dec->block.extFlag, 1);
    delete dec;
  }
  // a software id of more than 39 characters is cut
  TgaStamp longTitle = stamp;
  longTitle.frameTitle = "A very long frame window title that goes on and on";
  TgaHeaderBlock got{};
  ASSERT_EQ(ReadFooter(WritePicture(p, {24, true, false, false}, &block, &longTitle), &got), ZE_OK);
  EXPECT_EQ(strlen(got.softwareId), 39u);
  // without the flag nothing follows the pixels
  block.extFlag = 0;
  EXPECT_EQ(WritePicture(p, {24, false, false, false}, &block, &stamp).size(), 18u + 6 * 5 * 3);
}

TEST(TgaExtension, SavingAgainWritesANewAreaKeepingAuthorAndComments) {
  TgaHeaderBlock block{};
  strcpy(block.author, "Keeper");
  strcpy(block.comments[3], "kept comment");
  block.extFlag = 1;
  TgaStamp old{{1, 2, 1990, 3, 4, 5}, "Old", {1, 0}, {0, 0, 0, 0}, 100, 100, 100};
  Picture p = MakePicture(4, 4, 1);
  std::vector<uint8_t> first = WritePicture(p, {24, false, false, false}, &block, &old);
  MemoryFile m;
  m.bytes = first;
  TgaDecoder *d = new TgaDecoder();
  ASSERT_EQ(TgaOpenRead(d, m.io(), 4, 0), ZE_OK);
  TgaStamp now{{6, 7, 2025, 8, 9, 10}, "New", {1, 0}, {0, 0, 0, 0}, 100, 100, 100};
  // tables the old file had are not copied: their offsets must not follow
  d->block.stampOffset = 600;
  d->block.colorCorrectionOffset = 700;
  d->block.scanLineOffset = 800;
  std::vector<uint8_t> second = WritePicture(p, {32, true, false, false}, &d->block, &now);
  // The encoder was given a pointer to the block inside the decoder, so the decoder may go only
  // after the writing is done.
  delete d;
  TgaHeaderBlock got{};
  ASSERT_EQ(ReadFooter(second, &got), ZE_OK);
  EXPECT_STREQ(got.author, "Keeper");
  EXPECT_STREQ(got.comments[3], "kept comment");
  EXPECT_EQ(got.dateTime[2], 2025);
  EXPECT_STREQ(got.softwareId, "New");
  EXPECT_EQ(got.extOffset + 495u + 26u, second.size());
  // The new file has none of these tables. An offset carried over from the old block would point
  // into its pixels or past its end.
  EXPECT_EQ(got.stampOffset, 0u);
  EXPECT_EQ(got.colorCorrectionOffset, 0u);
  EXPECT_EQ(got.scanLineOffset, 0u);
}

TEST(TgaExtension, UpdateRewritesTheAreaInPlace) {
  TgaHeaderBlock block{};
  strcpy(block.author, "Before");
  block.extFlag = 1;
  TgaStamp stamp{{1, 1, 2000, 0, 0, 0}, "X", {1, 0}, {0, 0, 0, 0}, 100, 100, 100};
  Picture p = MakePicture(4, 4, 1);
  MemoryFile m;
  m.bytes = WritePicture(p, {24, false, false, false}, &block, &stamp);
  const size_t size = m.bytes.size();
  TgaHeaderBlock b{};
  strcpy(b.author, "After");
  stamp.dateTime[2] = 2001;
  // A position in the middle of the file, so that restoring it can be told from going to the start
  // or the end.
  m.pos = 20;
  EXPECT_EQ(TgaWriteFooter(m.io(), &b, stamp, 3, 1), ZE_OK);
  EXPECT_EQ(m.pos, 20u);  // the position is restored
  EXPECT_EQ(m.bytes.size(), size);
  TgaHeaderBlock got{};
  ASSERT_EQ(ReadFooter(m.bytes, &got), ZE_OK);
  EXPECT_STREQ(got.author, "After");
  EXPECT_EQ(got.dateTime[2], 2001);
  // The update also fills in the caller's block, whose offset was 0 before the call.
  EXPECT_EQ(b.extOffset, got.extOffset);
  // a file without a footer is left as it is and the block's footer fields cleared
  MemoryFile plain;
  plain.bytes = WritePicture(p, {24, false, false, false});
  std::vector<uint8_t> before = plain.bytes;
  // A stale offset is planted, so the check below shows that it is cleared when the file has no
  // footer.
  b.extOffset = 1234;
  EXPECT_EQ(TgaWriteFooter(plain.io(), &b, stamp, 3, 1), ZE_OK);
  EXPECT_EQ(plain.bytes, before);
  EXPECT_EQ(b.extOffset, 0u);
  EXPECT_EQ(b.signature[0], 0);
}

TEST(TgaExtension, InfoTextStaysInsideTheCallersRoom) {
  TgaHeaderBlock block{};
  strcpy(block.author, "Ann");
  strcpy(block.jobName, "Poster");
  strcpy(block.comments[0], "one");
  strcpy(block.comments[2], "three");
  block.extFlag = 1;
  TgaStamp stamp{};
  Picture p = MakePicture(3, 3, 1);
  MemoryFile m;
  m.bytes = WritePicture(p, {24, false, false, false}, &block, &stamp);
  const std::string prefix = "caption: ";
  // Author, job name and comments each take a line, and the empty second comment gives none. With
  // the caption already in the buffer the text has 30 characters, so 31 bytes of room are the
  // first that hold it all.
  const std::string full = prefix + "Ann\nPoster\none\nthree\n";
  for (size_t room = 1; room <= full.size() + 4; room++) {
    // Sixteen marked bytes follow the room given to the function, and any write past it changes
    // one of them.
    std::vector<char> text(room + 16, '#');
    strncpy(text.data(), prefix.c_str(), room);
    // strncpy leaves no closing zero when the prefix fills the room, so it is set here: the
    // function appends to the text it finds and needs it to be terminated.
    text[std::min(room - 1, prefix.size())] = 0;
    m.pos = 0;
    CodecIO io = m.io();
    size_t len = GetTgaInfoText(&io, text.data(), room);
    ASSERT_LT(len, room);
    ASSERT_EQ(strlen(text.data()), len);
    ASSERT_EQ(std::string(text.data()), full.substr(0, len)) << "room " << room;
    if (room > full.size()) ASSERT_EQ(len, full.size());
    for (size_t i = room; i < text.size(); i++) ASSERT_EQ(text[i], '#') << "room " << room << " byte " << i;
  }
  // no file or no extension area: the text stays
  char text[32] = "kept";
  EXPECT_EQ(GetTgaInfoText(nullptr, text, sizeof text), 4u);
  MemoryFile plain;
  plain.bytes = WritePicture(p, {24, false, false, false});
  CodecIO io = plain.io();
  EXPECT_EQ(GetTgaInfoText(&io, text, sizeof text), 4u);
  EXPECT_STREQ(text, "kept");
  // With no room at all there is no place even for the closing zero, so the answer is 0 and the
  // buffer is not touched.
  EXPECT_EQ(GetTgaInfoText(&io, text, 0), 0u);
}

TEST(TgaInPlace, WrittenRowsReadBackAndTheRestStays) {
  for (uint8_t origin : {0x00, 0x20})
    for (auto [type, depth] :
         {std::pair{3, 8}, std::pair{2, 15}, std::pair{2, 16}, std::pair{3, 16}, std::pair{2, 24}, std::pair{2, 32}}) {
      Picture p = MakePicture(21, 10, depth, 48, true);
      MemoryFile m;
      m.bytes = BuildTga({type, depth, 0, 0, origin, "in place"}, p);
      Decoded before = Decode(m.bytes);
      TgaDecoder *d = new TgaDecoder();
      ASSERT_EQ(TgaOpenRead(d, m.io(), 4, 33), ZE_OK);
      // rows 2 and 3 whole (adjacent on disk for one origin), part of row 7
      std::vector<uint8_t> src(21 * 4);
      for (size_t i = 0; i < src.size(); i++) src[i] = (uint8_t)(i * 13 + depth);
      // Alpha alternates between 255 on even pixels and 0 on odd ones, because a 16-bit pixel can
      // keep only these two.
      for (size_t i = 3; i < src.size(); i += 4) src[i] = i % 8 == 3 ? 255 : 0;
      ASSERT_EQ(TgaWriteRows(d, src.data(), 0, 20, 2), ZE_OK);
      ASSERT_EQ(TgaWriteRows(d, src.data(), 0, 20, 3), ZE_OK);
      ASSERT_EQ(TgaWriteRows(d, src.data(), 5, 9, 7), ZE_OK);
      // a read before the flush sees the new pixels
      std::vector<uint8_t> got(21 * 4);
      // Written rows may still be gathered in memory at this point, so the read has to take them
      // into account. The bytes are compared with the finished file further down.
      ASSERT_EQ(TgaReadRows(d, got.data(), 0, 20, 2), ZE_OK);
      ASSERT_EQ(TgaWriteRows(d, src.data(), 0, 0, 0), ZE_OK);
      // A call without pixels writes out what is gathered, and so does closing. Each origin uses
      // one of the two ways, so both are tested.
      if (origin)
        ASSERT_EQ(TgaWriteRows(d, nullptr, 0, 0, 0), ZE_OK);
      else
        ASSERT_EQ(TgaClose(d), ZE_OK);  // closing writes out what is gathered too
      delete d;
      Decoded after = Decode(m.bytes);
      ASSERT_EQ(after.rc, ZE_OK);
      SCOPED_TRACE("type " + std::to_string(type) + " depth " + std::to_string(depth) + " origin " +
                   std::to_string(origin));
      for (int y = 0; y < 10; y++)
        for (int x = 0; x < 21; x++) {
          int row = 9 - y;  // program row number
          bool written = row == 2 || row == 3 || (row == 7 && x >= 5 && x <= 9) || (row == 0 && x == 0);
          uint8_t want[4];
          if (written) {
            // The source begins with the first column of the range and not with column 0, so
            // column 5 of row 7 comes from pixel 0.
            const uint8_t *s = &src[(size_t)(row == 7 ? x - 5 : x) * 4];
            // 15 bits keep the colours as 16 bits do but have no mark, so the alpha is set to 0
            // afterwards. Grey with alpha is no 5-5-5 pixel at all, and its expected value is
            // replaced below.
            ThroughFile(s, depth == 15 ? 16 : depth, want);
            if (depth == 15) want[3] = 0;
            if (type == 3 && depth == 16) {
              // A grey level and its alpha.
              want[0] = want[1] = want[2] = (uint8_t)((s[0] + s[1] + s[2] + 2) / 3);
              want[3] = s[3];
            }
          } else {
            memcpy(want, before.at(x, y), 4);
          }
          ASSERT_EQ(memcmp(after.at(x, y), want, 4), 0) << x << "," << y;
          if (row == 2) ASSERT_EQ(memcmp(&got[(size_t)x * 4], after.at(x, y), 4), 0);
        }
    }
  // files that cannot be written in place
  Picture p = MakePicture(4, 4, 1);
  // Run-length data can change its length, mapped pixels would need a matching colour in the map,
  // and a right-to-left file holds its rows mirrored. All three open normally and refuse only the
  // writing.
  for (BuildSpec s : {BuildSpec{10, 24}, BuildSpec{1, 8, 24}, BuildSpec{2, 24, 0, 0, 0x10}}) {
    MemoryFile m;
    m.bytes = BuildTga(s, p);
    TgaDecoder *d = new TgaDecoder();
    ASSERT_EQ(TgaOpenRead(d, m.io(), 4, 33), ZE_OK);
    uint8_t row[16] = {};
    EXPECT_EQ(TgaWriteRows(d, row, 0, 3, 0), ZE_UNSUPPORTED) << s.type;
    delete d;
  }
}
