// CALS raster, type 1: a 2048-byte header of sixteen 128-byte text records
// ("rpelcnt: 000200,000300", "rtype: 1", "rorient: 000,270", "rdensty:
// 0200"), then the picture coded in CCITT Group 4 (T.6): each line coded
// against the line above by pass, horizontal and vertical modes, set bits
// black.
#include "codecs/library/librast.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads a one-bit picture from a keyed text header and a Group 4 bit stream, and hands it row by
// row to a sink. CalsRead takes the header values through Field, sends the picture's description,
// then calls DecodeLine once for each row. DecodeLine draws mode codes from a BitReader and run
// lengths through ReadRun, which looks them up in tables built on first use. A line is held as a
// list of the columns where the colour flips, and each finished list becomes the reference for the
// next line. Rows must therefore be decoded in order from the top, and a bad one ends the read.
constexpr int kHeaderBytes = 2048, kRecordBytes = 128;

// ---- The run-length codes of T.4, as bit strings, and their look-up tables.

struct RunCode {
  int16_t run;
  const char *bits;
};

// Runs 0 to 63 are terminating codes; 64 and up, in steps of 64, are make-up codes that ReadRun
// adds together. No code of one colour is the beginning of another, so AddCodes can give each its
// own block of table entries.
const RunCode kWhite[] = {
    {0, "00110101"},     {1, "000111"},       {2, "0111"},         {3, "1000"},         {4, "1011"},
    {5, "1100"},         {6, "1110"},         {7, "1111"},         {8, "10011"},        {9, "10100"},
    {10, "00111"},       {11, "01000"},       {12, "001000"},      {13, "000011"},      {14, "110100"},
    {15, "110101"},      {16, "101010"},      {17, "101011"},      {18, "0100111"},     {19, "0001100"},
    {20, "0001000"},     {21, "0010111"},     {22, "0000011"},     {23, "0000100"},     {24, "0101000"},
    {25, "0101011"},     {26, "0010011"},     {27, "0100100"},     {28, "0011000"},     {29, "00000010"},
    {30, "00000011"},    {31, "00011010"},    {32, "00011011"},    {33, "00010010"},    {34, "00010011"},
    {35, "00010100"},    {36, "00010101"},    {37, "00010110"},    {38, "00010111"},    {39, "00101000"},
    {40, "00101001"},    {41, "00101010"},    {42, "00101011"},    {43, "00101100"},    {44, "00101101"},
    {45, "00000100"},    {46, "00000101"},    {47, "00001010"},    {48, "00001011"},    {49, "01010010"},
    {50, "01010011"},    {51, "01010100"},    {52, "01010101"},    {53, "00100100"},    {54, "00100101"},
    {55, "01011000"},    {56, "01011001"},    {57, "01011010"},    {58, "01011011"},    {59, "01001010"},
    {60, "01001011"},    {61, "00110010"},    {62, "00110011"},    {63, "00110100"},    {64, "11011"},
    {128, "10010"},      {192, "010111"},     {256, "0110111"},    {320, "00110110"},   {384, "00110111"},
    {448, "01100100"},   {512, "01100101"},   {576, "01101000"},   {640, "01100111"},   {704, "011001100"},
    {768, "011001101"},  {832, "011010010"},  {896, "011010011"},  {960, "011010100"},  {1024, "011010101"},
    {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"}, {1344, "011011010"},
    {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"}, {1600, "010011010"}, {1664, "011000"},
    {1728, "010011011"},
};

const RunCode kBlack[] = {
    {0, "0000110111"},
    {1, "010"},
    {2, "11"},
    {3, "10"},
    {4, "011"},
    {5, "0011"},
    {6, "0010"},
    {7, "00011"},
    {8, "000101"},
    {9, "000100"},
    {10, "0000100"},
    {11, "0000101"},
    {12, "0000111"},
    {13, "00000100"},
    {14, "00000111"},
    {15, "000011000"},
    {16, "0000010111"},
    {17, "0000011000"},
    {18, "0000001000"},
    {19, "00001100111"},
    {20, "00001101000"},
    {21, "00001101100"},
    {22, "00000110111"},
    {23, "00000101000"},
    {24, "00000010111"},
    {25, "00000011000"},
    {26, "000011001010"},
    {27, "000011001011"},
    {28, "000011001100"},
    {29, "000011001101"},
    {30, "000001101000"},
    {31, "000001101001"},
    {32, "000001101010"},
    {33, "000001101011"},
    {34, "000011010010"},
    {35, "000011010011"},
    {36, "000011010100"},
    {37, "000011010101"},
    {38, "000011010110"},
    {39, "000011010111"},
    {40, "000001101100"},
    {41, "000001101101"},
    {42, "000011011010"},
    {43, "000011011011"},
    {44, "000001010100"},
    {45, "000001010101"},
    {46, "000001010110"},
    {47, "000001010111"},
    {48, "000001100100"},
    {49, "000001100101"},
    {50, "000001010010"},
    {51, "000001010011"},
    {52, "000000100100"},
    {53, "000000110111"},
    {54, "000000111000"},
    {55, "000000100111"},
    {56, "000000101000"},
    {57, "000001011000"},
    {58, "000001011001"},
    {59, "000000101011"},
    {60, "000000101100"},
    {61, "000001011010"},
    {62, "000001100110"},
    {63, "000001100111"},
    {64, "0000001111"},
    {128, "000011001000"},
    {192, "000011001001"},
    {256, "000001011011"},
    {320, "000000110011"},
    {384, "000000110100"},
    {448, "000000110101"},
    {512, "0000001101100"},
    {576, "0000001101101"},
    {640, "0000001001010"},
    {704, "0000001001011"},
    {768, "0000001001100"},
    {832, "0000001001101"},
    {896, "0000001110010"},
    {960, "0000001110011"},
    {1024, "0000001110100"},
    {1088, "0000001110101"},
    {1152, "0000001110110"},
    {1216, "0000001110111"},
    {1280, "0000001010010"},
    {1344, "0000001010011"},
    {1408, "0000001010100"},
    {1472, "0000001010101"},
    {1536, "0000001011010"},
    {1600, "0000001011011"},
    {1664, "0000001100100"},
    {1728, "0000001100101"},
};

// Make-up codes of 1792 and more, shared by both colours.
const RunCode kExtended[] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},  {1984, "000000010010"},
    {2048, "000000010011"}, {2112, "000000010100"}, {2176, "000000010101"}, {2240, "000000010110"},
    {2304, "000000010111"}, {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"},
};

constexpr int kPeekBits = 13;  // the longest code

// Indexed by the next 13 bits: the code's length (0 none) and run.
struct RunTable {
  uint8_t length[1 << kPeekBits];
  int16_t run[1 << kPeekBits];
};

// Fills each table entry whose leading bits are the code, so one look-up finds it whatever bits
// follow. White run 2 is "0111": length 4, value 7, so it takes the 512 entries from 7 << 9 = 3584
// to 4095. A 13-bit code takes a single entry.
void AddCodes(RunTable *t, const RunCode *codes, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const int len = (int)strlen(codes[i].bits);
    const unsigned code = (unsigned)strtoul(codes[i].bits, nullptr, 2);
    const unsigned first = code << (kPeekBits - len), count = 1u << (kPeekBits - len);
    for (unsigned k = 0; k < count; k++) t->length[first + k] = (uint8_t)len, t->run[first + k] = codes[i].run;
  }
}

struct RunTables {
  RunTable white, black;
  RunTables() {
    // Has to come before the AddCodes calls, since it wipes both tables. The zero lengths left
    // between the codes are how ReadRun recognises a bad pattern.
    memset(this, 0, sizeof *this);
    AddCodes(&white, kWhite, sizeof kWhite / sizeof kWhite[0]);
    AddCodes(&white, kExtended, sizeof kExtended / sizeof kExtended[0]);
    AddCodes(&black, kBlack, sizeof kBlack / sizeof kBlack[0]);
    AddCodes(&black, kExtended, sizeof kExtended / sizeof kExtended[0]);
  }
};

const RunTables &Tables() {
  // Built on the first call and shared from then on; the language makes this initialisation happen
  // once even with several threads.
  static const RunTables tables;
  return tables;
}

// ---- Bits, most significant first, with zeros past the end that may be
// looked at but not taken.

struct BitReader {
  // Borrowed: the CodecReader must outlive this object.
  CodecReader *in;
  // Only the low `count` bits are current; bits already taken stay above them until shifted out,
  // and peek masks them off.
  uint64_t bits = 0;
  int count = 0, padding = 0;  // bits held, and how many of the last of them are past the end
  bool ended = false, overrun = false;

  // Tops up a byte at a time and consumes nothing. With n at most 13 here, no more than 20 bits
  // are held, well within 64. Zeros are supplied past the end because the last codes of a picture
  // may be shorter than the bits looked at.
  unsigned peek(int n) {
    while (count < n) {
      uint8_t b = 0;
      if (!ended) {
        b = in->u8();
        if (in->failed) ended = true, b = 0;
      }
      bits = bits << 8 | b;
      count += 8;
      if (ended) padding += 8;
    }
    return (unsigned)(bits >> (count - n)) & ((1u << n) - 1);
  }
  // Call it only after a peek of at least n bits, or count would go negative. With 5 real bits and
  // 8 padding bits held, taking 5 leaves 8 and is fine; taking 6 leaves 7, fewer than the padding,
  // and sets overrun, which stays set.
  void take(int n) {
    count -= n;
    if (count < padding) overrun = true;
  }
};

// A run of one colour: make-up codes, then a terminating code. -1 on a bad code.
int ReadRun(BitReader *br, const RunTable &t) {
  // A white run of 200 is coded as make-up 192 "010111" and then terminating 8 "10011". A run that
  // is an exact multiple of 64 still needs the terminating code for 0.
  int total = 0;
  // Bounds the number of codes in one run, so a stream of endless make-up codes fails and the
  // total cannot overflow.
  for (int guard = 0; guard < 64; guard++) {
    const unsigned v = br->peek(kPeekBits);
    const int len = t.length[v];
    if (!len) return -1;
    br->take(len);
    if (br->overrun) return -1;
    total += t.run[v];
    if (t.run[v] < 64) return total;
  }
  return -1;
}

// Decodes one line against the reference line's changes (positions where
// the colour flips, white first, ending with width three times) into the
// current line's changes. False on corrupt data.
bool DecodeLine(BitReader *br, int width, const std::vector<int> &ref, std::vector<int> *cur) {
  cur->clear();
  // Starting at -1, left of the first pixel, lets a change in column 0 of the reference line count
  // as right of a0.
  int a0 = -1, colour = 0;  // 0 white, 1 black
  size_t i = 0;
  while (a0 < width) {
    // b1: the first change on the reference line right of a0 to the other colour.
    while (i > 0 && ref[i - 1] > a0) i--;
    while (ref[i] <= a0) i++;
    // Even entries of ref turn to black and odd ones to white, so the index parity must equal the
    // current colour. With ref {3, 7, 10, 10, 10}, a0 = 2 and black, entry 0 is skipped and b1 is
    // 7, b2 is 10. The search stops at the first closing width at the latest; this step and the i
    // + 1 below use up the other two.
    if ((int)(i & 1) != colour) i++;
    const int b1 = ref[i] < width ? ref[i] : width, b2 = ref[i + 1] < width ? ref[i + 1] : width;
    const unsigned m = br->peek(7);
    // Horizontal runs are measured from column 0 at the start of a line, not from -1.
    const int start = a0 < 0 ? 0 : a0;
    if (m >> 6 == 1) {  // 1: vertical 0
      br->take(1);
      if (b1 < start || (a0 >= 0 && b1 <= a0 && b1 != width)) return false;
      cur->push_back(b1);
      a0 = b1, colour ^= 1;
    } else if (m >> 4 == 1) {  // 001: horizontal
      br->take(3);
      const int r1 = ReadRun(br, colour ? Tables().black : Tables().white);
      // Not read when the first run failed. The two runs have opposite colours, so the colour
      // after them is the same as before and is not flipped.
      const int r2 = r1 < 0 ? -1 : ReadRun(br, colour ? Tables().white : Tables().black);
      if (r2 < 0 || start + r1 + r2 > width) return false;
      cur->push_back(start + r1);
      cur->push_back(start + r1 + r2);
      a0 = start + r1 + r2;
    } else if (m >> 3 == 1) {  // 0001: pass
      br->take(4);
      // Passes over a reference run without recording a change: the current colour simply
      // continues to b2.
      a0 = b2;
    } else {
      // 011/010 vertical 1, 000011/000010 vertical 2, 0000011/0000010 vertical 3.
      int k, len;
      if (m >> 4 == 3)
        k = 1, len = 3;
      else if (m >> 4 == 2)
        k = -1, len = 3;
      else if (m >> 1 == 3)
        k = 2, len = 6;
      else if (m >> 1 == 2)
        k = -2, len = 6;
      else if (m == 3)
        k = 3, len = 7;
      else if (m == 2)
        k = -3, len = 7;
      else
        return false;  // extensions, end of block, or bad data
      br->take(len);
      // With b1 = 10 and "000010" (k = -2) the change lands at column 8. It must lie right of a0,
      // except that the first change of a line may be at column 0; this keeps the list in
      // ascending order.
      const int a1 = b1 + k;
      if (a1 < start || a1 > width || (a0 >= 0 && a1 <= a0)) return false;
      cur->push_back(a1);
      a0 = a1, colour ^= 1;
    }
    // Empty horizontal runs add changes without moving on: a line holds at
    // most two for every pixel.
    if (br->overrun || cur->size() > 2 * (size_t)width + 8) return false;
  }
  return true;
}

// ---- The header.

// The text of a record after "key:", "" when absent.
std::string Field(const char *head, const char *key) {
  // The first matching record wins. An absent key and a blank value both give "", so callers
  // cannot tell them apart.
  const size_t k = strlen(key);
  for (int r = 0; r < kHeaderBytes / kRecordBytes; r++) {
    const char *rec = head + r * kRecordBytes;
    if (strncmp(rec, key, k) != 0 || rec[k] != ':') continue;
    std::string v(rec + k + 1, rec + kRecordBytes);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\0' || v.back() == '\r' || v.back() == '\n')) v.pop_back();
    size_t s = v.find_first_not_of(' ');
    return s == std::string::npos ? "" : v.substr(s);
  }
  return "";
}

bool CalsProbe(const uint8_t *head, size_t n, int64_t) {
  // Nine bytes is the longest key compared below, so no comparison reads past n.
  if (n < 9) return false;
  return !memcmp(head, "srcdocid:", 9) || !memcmp(head, "rtype:", 6) || !memcmp(head, "rpelcnt:", 8);
}

int CalsRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  std::vector<char> head(kHeaderBytes + 1, 0);
  if (in.read(head.data(), kHeaderBytes) != (size_t)kHeaderBytes) {
    CodecSetError("CALS: the file is shorter than its 2048-byte header");
    return ZE_EOF;
  }
  const std::string type = Field(head.data(), "rtype"), size = Field(head.data(), "rpelcnt");
  const std::string orient = Field(head.data(), "rorient"), density = Field(head.data(), "rdensty");
  // Compared as text, so a missing field or "01" is refused as well.
  if (type != "1") {
    CodecSetError("CALS: raster type '%s' is not supported (type 1 only)", type.c_str());
    return ZE_UNSUPPORTED;
  }
  long w = 0, h = 0;
  // %ld reads decimal despite leading zeros: "000200,000300" gives 200 by 300. The sizes are
  // checked as long, before they are narrowed to 32 bits.
  if (sscanf(size.c_str(), "%ld,%ld", &w, &h) != 2 || !DimensionsOk(w, h)) {
    CodecSetError("CALS: bad picture size '%s'", size.c_str());
    return ZE_UNSUPPORTED;
  }
  // A file without the orientation record is accepted.
  if (!orient.empty() && orient != "000,270") {
    CodecSetError("CALS: orientation '%s' is not supported", orient.c_str());
    return ZE_UNSUPPORTED;
  }
  LibImageInfo info;
  LibInfoInit(&info, (int32_t)w, (int32_t)h, LPF_INDEX, 1);
  LibSetBitmapPalette(&info);
  info.compressed = 1;
  // A missing density gives 0, as atoi does for empty text.
  info.xDpi = info.yDpi = atoi(density.c_str());
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  BitReader br;
  br.in = &in;
  const int width = (int)w;
  // The first line is coded against an imaginary all-white one, which has no changes, only the
  // three closing widths.
  std::vector<int> ref = {width, width, width}, cur;
  std::vector<uint8_t> row((size_t)w);
  for (int32_t y = 0; y < (int32_t)h; y++) {
    // Truncated and corrupt data both end here with ZE_EOF; the rows before have already gone to
    // the sink.
    if (!DecodeLine(&br, width, ref, &cur)) {
      CodecSetError("CALS: the coded picture ends or goes wrong in row %d of %ld", y + 1, h);
      return ZE_EOF;
    }
    int x = 0, colour = 0;
    // With changes {3, 7} and width 10, columns 0-2 become 0, 3-6 become 1, and the loop after
    // this one fills 7-9 with 0. Equal neighbours in the list write nothing but still flip the
    // colour.
    for (int c : cur) {
      for (; x < c && x < width; x++) row[x] = (uint8_t)colour;
      colour ^= 1;
    }
    for (; x < width; x++) row[x] = (uint8_t)colour;
    // The closing widths are added only after the row is painted; DecodeLine relies on them to
    // stop its search and clears the old list now in cur.
    ref.swap(cur);
    ref.push_back(width), ref.push_back(width), ref.push_back(width);
    if ((result = sink->row(sink->ctx, y, row.data())) != 0) return result;
  }
  return ZE_OK;
}

}  // namespace

// Read only: the writer slot and the mask of pixel forms, both filled in for BMP, are empty here.
extern const LibCodec kLibCals = {18, "CALS", CalsProbe, CalsRead, nullptr, nullptr, 0};
