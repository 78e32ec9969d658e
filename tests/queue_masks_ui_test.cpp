// The colour-plane, window-link, alpha-mask, mask-file and save-type lines of
// a queue played by the real program from the command line: pictures made by netpbm,
// results written by the queue and read back by netpbm and ImageMagick,
// compared with plain formulas over the source pixels; bad values stop the
// queue with the parser's message.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/tgafiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The primary colour of the tests: red 224, green 160, blue 48.
const int kColour[3] = {224, 160, 48};  // red, green, blue
const char kSettings[] =
    "FileOpenMode, 1\nUndoEnabled, 1\nWarningFlags, 0\n"
    "PrimaryColor, 30A0E0FF000000000000000000000000\n";

using program::Running;

using libfiles::ReadAll;
using libfiles::WriteAll;

// Red, green, blue and alpha per pixel, the top row first (as netpbm has it).
struct Pic {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  uint8_t &at(int i, int b) { return rgba[(size_t)i * 4 + b]; }
  int at(int i, int b) const { return rgba[(size_t)i * 4 + b]; }
};

Pic Noise(int w, int h, uint32_t seed, bool withAlpha) {
  Pic p{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
  for (size_t i = 0; i < p.rgba.size(); i++) {
    seed = seed * 1664525u + 1013904223u;
    p.rgba[i] = (uint8_t)(seed >> 24);
  }
  for (int i = 0; i < w * h; i++) {
    const int kEdges[] = {0, 255, 128, 1};
    if (!withAlpha)
      p.at(i, 3) = 255;
    else if (i % 7 < 4)
      p.at(i, 3) = (uint8_t)kEdges[i % 7];
  }
  return p;
}

// The picture as a Targa file written by netpbm (uncompressed, 24 bits, or
// 32 with alpha). With alpha, its rows are turned to a top-left origin and the
// alpha bits declared: ImageMagick 6.9.11 reads bottom-left files upside down
// and ignores undeclared alpha, netpbm does neither; this file every reader
// reads alike.
bool WriteTga(const Pic &p, const std::string &path, bool withAlpha) {
  const std::string pam = path + ".pam", plain = path + ".plain";
  {
    std::ofstream f(pam, std::ios::binary | std::ios::trunc);
    f << "P7\nWIDTH " << p.w << "\nHEIGHT " << p.h << "\nDEPTH " << (withAlpha ? 4 : 3) << "\nMAXVAL 255\nTUPLTYPE "
      << (withAlpha ? "RGB_ALPHA" : "RGB") << "\nENDHDR\n";
    for (int i = 0; i < p.w * p.h; i++) f.write((const char *)&p.rgba[(size_t)i * 4], withAlpha ? 4 : 3);
    if (!f) return false;
  }
  // -rgb: a picture of few colours would otherwise be written colour-mapped.
  const bool made = hostcmd::Run("pamtotga -norle -rgb '" + hostcmd::HostPath(pam) + "'", plain);
  DeleteFileA(pam.c_str());
  if (!made) return false;
  std::string b = ReadAll(plain);
  DeleteFileA(plain.c_str());
  const size_t head = b.empty() ? 0 : 18 + (uint8_t)b[0], row = (size_t)p.w * (withAlpha ? 4 : 3);
  if (b.size() < head + row * p.h || b[16] != (withAlpha ? 32 : 24)) return false;
  if (withAlpha) {
    std::string top = b.substr(0, head);
    top[17] = 0x28;
    for (int y = p.h - 1; y >= 0; y--) top += b.substr(head + row * y, row);
    b = top + b.substr(head + row * p.h);
  }
  WriteAll(path, b);
  return true;
}

// A Targa file's colours (red, green, blue) and its grey as netpbm reads them.
std::vector<uint8_t> TgaColours(const std::string &tga, int w, int h) {
  const std::string out = tga + ".ppm";
  if (!hostcmd::Run("tgatoppm '" + hostcmd::HostPath(tga) + "'", out)) return {};
  return libfiles::PnmSamples(ReadAll(out), "P6", w, h);
}

std::vector<uint8_t> Colours(const Pic &p) {
  std::vector<uint8_t> c;
  for (int i = 0; i < p.w * p.h; i++)
    for (int b = 0; b < 3; b++) c.push_back((uint8_t)p.at(i, b));
  return c;
}

// Plays the queue file given on the command line and waits for it to end
// with no message left up.
Running Play(const std::string &dir, const std::string &que) {
  WriteAll(ui::JoinPath(dir, "play.que"), que);
  return program::StartIn(dir, "\"" + ui::JoinPath(dir, "play.que") + "\"");
}

// The text of a message box the program left up ("" when none).
std::string BoxLeft(const Running &r) {
  HWND box = ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true});
  return box ? ui::Text(box) + ": " + ui::ReadMessageBox(box).text : "";
}

using program::WaitQueueEnd;

// The queue has written its last file and ended (before it starts, no queue
// window is up either).
bool WaitPlayed(const Running &r, const std::string &last) {
  return ui::WaitUntil([&] { return ui::FileExists(last); }, 4 * ui::kWait) && WaitQueueEnd(r.frame);
}

using program::Exit;

std::string Quoted(const std::string &path) { return "\"" + path + "\""; }

int Merge(int m, int a) {
  return a == 0 ? m : (m == 255 || a == 255) ? 255 : m == 0 ? a : 255 - (((255 - m) * (255 - a) + 127) >> 8);
}
int Subtract(int m, int a) { return m == 255 ? 0 : m == 0 ? a : (a * (255 - m) + 255) >> 8; }
int Intersect(int m, int a) { return m == 0 ? 0 : m == 255 ? a : (a * m + 255) >> 8; }

}  // namespace

// IMAGE:COLOR-PLANE with a plane switched off, then EDIT:APPLY-FULL: the
// planes left on take the primary colour, the ones off keep their bytes.
TEST(QueueMaskRows, ColourPlaneKeepsThePlanesSwitchedOff) {
  const std::string dir = ui::MakeZadiriFolder("qmask_plane");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const Pic in = Noise(31, 17, 3144, false);
  const std::string tga = ui::JoinPath(dir, "in.tga");
  ASSERT_TRUE(WriteTga(in, tga, false));
  struct Case {
    std::string keywords;
    bool kept[3];  // red, green, blue
  } cases[] = {{"GRN=OFF", {false, true, false}},
               {"MODEL=RGB RED=OFF BLU=OFF", {true, false, true}},
               {"RED=OFF GRN=OFF RED=ON", {false, true, false}}};  // the last appearance wins
  std::string que;
  for (size_t i = 0; i < std::size(cases); i++)
    que += "FILE:OPEN FILENAME=" + Quoted(tga) + "\nIMAGE:COLOR-PLANE " + cases[i].keywords +
           "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=" + Quoted(ui::JoinPath(dir, "out" + std::to_string(i) + ".tga")) +
           "\nFILE:CLOSE\n";
  Running r = Play(dir, que);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitPlayed(r, ui::JoinPath(dir, "out" + std::to_string(std::size(cases) - 1) + ".tga")));
  EXPECT_EQ(BoxLeft(r), "");
  Exit(r);
  for (size_t i = 0; i < std::size(cases); i++) {
    std::vector<uint8_t> want = Colours(in);
    for (size_t k = 0; k < want.size(); k++)
      if (!cases[i].kept[k % 3]) want[k] = (uint8_t)kColour[k % 3];
    EXPECT_EQ(TgaColours(ui::JoinPath(dir, "out" + std::to_string(i) + ".tga"), in.w, in.h), want) << cases[i].keywords;
  }
}

// WINDOW:LINK names another open picture as the source, Image->Image: a full
// apply then writes the source's pixels into the target.
TEST(QueueMaskRows, WindowLinkToAnotherOpenPictureGivesItsPixels) {
  const std::string dir = ui::MakeZadiriFolder("qmask_link");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const Pic source = Noise(29, 19, 3106, false), target = Noise(29, 19, 61, false);
  const std::string src = ui::JoinPath(dir, "source.tga"), dst = ui::JoinPath(dir, "target.tga");
  ASSERT_TRUE(WriteTga(source, src, false));
  ASSERT_TRUE(WriteTga(target, dst, false));
  const std::string out = ui::JoinPath(dir, "out.tga");
  Running r = Play(dir, "FILE:OPEN FILENAME=" + Quoted(src) + "\nFILE:OPEN FILENAME=" + Quoted(dst) +
                            "\nWINDOW:LINK SOURCE=\"source.tga\" MODE=IMAGETOIMAGE\nEDIT:APPLY-FULL\n"
                            "FILE:SAVE-AS FILENAME=" +
                            Quoted(out) + "\n");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitPlayed(r, out));
  EXPECT_EQ(BoxLeft(r), "");
  // The linked window's title names its source.
  HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  std::string titles;
  for (HWND w : ui::ChildWindows(mdi, {.cls = "CHILDCLASS"})) titles += ui::Text(w) + "|";
  EXPECT_NE(titles.find("<source.tga>"), std::string::npos) << titles;
  Exit(r);
  EXPECT_EQ(TgaColours(out, target.w, target.h), Colours(source));
}

// SOURCE= takes wildcards as a file name does: in a loop over a folder, each
// pass links the target to the picture that pass opened from it.
TEST(QueueMaskRows, AWildcardSourceLinksEachPassToItsOwnPicture) {
  const std::string dir = ui::MakeZadiriFolder("qmask_linkloop");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const std::string in = ui::JoinPath(dir, "in");
  CreateDirectoryA(in.c_str(), nullptr);
  const Pic sources[] = {Noise(23, 13, 71, false), Noise(23, 13, 72, false)}, target = Noise(23, 13, 73, false);
  ASSERT_TRUE(WriteTga(sources[0], ui::JoinPath(in, "s1.tga"), false));
  ASSERT_TRUE(WriteTga(sources[1], ui::JoinPath(in, "s2.tga"), false));
  const std::string dst = ui::JoinPath(dir, "target.tga");
  ASSERT_TRUE(WriteTga(target, dst, false));
  const std::string wild = Quoted(ui::JoinPath(in, "*.tga"));
  Running r = Play(dir, "[LOOP] START=1\nFILE:OPEN FILENAME=" + wild + "\nFILE:OPEN FILENAME=" + Quoted(dst) +
                            "\nWINDOW:LINK SOURCE=" + wild +
                            " MODE=IMAGETOIMAGE\nEDIT:APPLY-FULL\n"
                            "FILE:SAVE-AS FILENAME=" +
                            Quoted(ui::JoinPath(dir, "out#.tga")) + "\nFILE:CLOSE\n[LOOPEND]\n");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(dir, "out2.tga")); }, 4 * ui::kWait))
      << BoxLeft(r);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_EQ(BoxLeft(r), "");
  Exit(r);
  EXPECT_EQ(TgaColours(ui::JoinPath(dir, "out1.tga"), 23, 13), Colours(sources[0]));
  EXPECT_EQ(TgaColours(ui::JoinPath(dir, "out2.tga"), 23, 13), Colours(sources[1]));
}

// WINDOW:SELECT makes the named picture the queue's, WINDOW:NEXT and
// WINDOW:PREVIOUS move the queue with the window they activate: each Save As
// writes the picture the line before chose.
TEST(QueueMaskRows, SelectNextAndPreviousMoveTheQueueToTheirPicture) {
  const std::string dir = ui::MakeZadiriFolder("qmask_select");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const Pic first = Noise(19, 11, 501, false), second = Noise(19, 11, 502, false);
  const std::string one = ui::JoinPath(dir, "one.tga"), two = ui::JoinPath(dir, "two.tga");
  ASSERT_TRUE(WriteTga(first, one, false));
  ASSERT_TRUE(WriteTga(second, two, false));
  auto name = [&](const char *n) { return ui::JoinPath(dir, n); };
  Running r = Play(dir, "FILE:OPEN FILENAME=" + Quoted(one) + "\nFILE:OPEN FILENAME=" + Quoted(two) +
                            "\nWINDOW:SELECT WINDOW=\"one.tga\"\nFILE:SAVE-AS FILENAME=" + Quoted(name("s1.tga")) +
                            "\nWINDOW:NEXT\nFILE:SAVE-AS FILENAME=" + Quoted(name("s2.tga")) +
                            "\nWINDOW:PREVIOUS\nFILE:SAVE-AS FILENAME=" + Quoted(name("s3.tga")) + "\n");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitPlayed(r, name("s3.tga"))) << BoxLeft(r);
  EXPECT_EQ(BoxLeft(r), "");
  Exit(r);
  EXPECT_EQ(TgaColours(name("s1.tga"), 19, 11), Colours(first));
  EXPECT_EQ(TgaColours(name("s2.tga"), 19, 11), Colours(second));
  EXPECT_EQ(TgaColours(name("s3.tga"), 19, 11), Colours(first));
}

// FILE:ALPHA-SAVE writes the picture's alpha (as ImageMagick extracts it);
// FILE:ALPHA-MERGE, -SUBTRACT and -INTERSECT combine a mask file made by
// netpbm into it by their formulas; TYPE= names the format where the name's
// extension names none, COMPRESS=YES writes a run-length file.
TEST(QueueMaskRows, AlphaFilesSaveAndCombineByTheirFormulas) {
  const std::string dir = ui::MakeZadiriFolder("qmask_alpha");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const int w = 37, h = 19;
  const Pic in = Noise(w, h, 3105, true);
  const std::string tga = ui::JoinPath(dir, "in.tga");
  ASSERT_TRUE(WriteTga(in, tga, true));
  // The mask file: the edge values and others, 8-bit grey by netpbm.
  std::vector<uint8_t> m((size_t)w * h);
  for (int i = 0; i < w * h; i++) {
    const int kEdges[] = {0, 255, 128, 200};
    m[(size_t)i] = i % 5 < 4 ? (uint8_t)kEdges[(i / 5) % 4] : (uint8_t)(i * 37);
  }
  const std::string pgm = ui::JoinPath(dir, "m.pgm"), mask = ui::JoinPath(dir, "m.tga");
  {
    std::ofstream f(pgm, std::ios::binary);
    f << "P5\n" << w << " " << h << "\n255\n";
    f.write((const char *)m.data(), (std::streamsize)m.size());
  }
  ASSERT_TRUE(hostcmd::Run("ppmtotga -mono '" + hostcmd::HostPath(pgm) + "'", mask));
  auto name = [&](const char *n) { return ui::JoinPath(dir, n); };
  const std::string que =
      "FILE:OPEN FILENAME=" + Quoted(tga) + "\n" + "FILE:ALPHA-SAVE FILENAME=" + Quoted(name("a0.msk")) +
      " TYPE=TGA COMPRESS=NO\n" + "FILE:ALPHA-MERGE FILENAME=" + Quoted(mask) + "\n" +
      "FILE:ALPHA-SAVE FILENAME=" + Quoted(name("a1.tga")) + "\n" + "FILE:ALPHA-SUBTRACT FILENAME=" + Quoted(mask) +
      " TYPE=TGA\n" + "FILE:ALPHA-SAVE FILENAME=" + Quoted(name("a2.tga")) + "\n" +
      "FILE:ALPHA-INTERSECT FILENAME=" + Quoted(mask) + "\n" + "FILE:ALPHA-SAVE FILENAME=" + Quoted(name("a3.tga")) +
      "\n" + "FILE:ALPHA-SAVE FILENAME=" + Quoted(name("a4.tga")) + " COMPRESS=YES\n" +
      "FILE:SAVE-AS FILENAME=" + Quoted(name("end.tga")) + "\n";
  Running r = Play(dir, que);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitPlayed(r, name("end.tga")));
  EXPECT_EQ(BoxLeft(r), "");
  Exit(r);

  // The first mask is the alpha as ImageMagick extracts it.
  const std::string extracted = name("extract.pgm");
  // Named as Targa: pamtotga writes the file's name as the image ID, and an ID
  // 40 bytes long makes the header's first bytes those of a DIB to
  // ImageMagick's guess.
  ASSERT_TRUE(hostcmd::Run("convert 'tga:" + hostcmd::HostPath(tga) + "' -alpha extract -depth 8 pgm:-", extracted));
  std::vector<uint8_t> alpha = libfiles::PnmSamples(ReadAll(extracted), "P5", w, h);
  ASSERT_EQ(alpha.size(), (size_t)w * h);
  for (int i = 0; i < w * h; i++) ASSERT_EQ(alpha[(size_t)i], in.at(i, 3)) << i;  // the fixture as made
  EXPECT_EQ(libfiles::TgaGrey(name("a0.msk"), w, h), alpha);
  int (*const rules[])(int, int) = {Merge, Subtract, Intersect};
  for (int k = 0; k < 3; k++) {
    for (size_t i = 0; i < alpha.size(); i++) alpha[i] = (uint8_t)rules[k](m[i], alpha[i]);
    EXPECT_EQ(libfiles::TgaGrey(name(("a" + std::to_string(k + 1) + ".tga").c_str()), w, h), alpha) << k;
  }
  // Targa image types: 3 plain grey, 11 run-length grey.
  const std::string unpacked = ReadAll(name("a3.tga")), packed = ReadAll(name("a4.tga"));
  ASSERT_GT(unpacked.size(), 18u);
  ASSERT_GT(packed.size(), 18u);
  EXPECT_EQ(unpacked[2], 3);
  EXPECT_EQ(packed[2], 11);
  EXPECT_EQ(libfiles::TgaGrey(name("a4.tga"), w, h), alpha);
}

// IMAGE:ALPHA-MASK STATE=USE MODE=OUT/REMOVE, or MASK:USE and MASK:OUTSIDE:
// a full apply puts the colour on each pixel by 255 minus its alpha; VALUE=
// sets the level MASK:WIPE writes.
TEST(QueueMaskRows, AlphaMaskLinesLimitTheApplyAndSetTheLevel) {
  const std::string dir = ui::MakeZadiriFolder("qmask_use");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const int w = 23, h = 13;
  const Pic in = Noise(w, h, 30900, true);
  const std::string tga = ui::JoinPath(dir, "in.tga");
  ASSERT_TRUE(WriteTga(in, tga, true));
  const char *const ways[] = {"IMAGE:ALPHA-MASK STATE=USE MODE=OUT", "MASK:USE\nMASK:OUTSIDE"};
  std::string que;
  for (size_t i = 0; i < std::size(ways); i++)
    que += "FILE:OPEN FILENAME=" + Quoted(tga) + "\n" + ways[i] +
           "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=" + Quoted(ui::JoinPath(dir, "out" + std::to_string(i) + ".tga")) +
           "\nFILE:CLOSE\n";
  const std::string wiped = ui::JoinPath(dir, "wiped.tga");
  que += "FILE:OPEN FILENAME=" + Quoted(tga) +
         "\nIMAGE:ALPHA-MASK STATE=OFF VALUE=77\nMASK:WIPE\n"
         "FILE:ALPHA-SAVE FILENAME=" +
         Quoted(wiped) + "\nFILE:SAVE-AS FILENAME=" + Quoted(ui::JoinPath(dir, "end.tga")) + "\n";
  Running r = Play(dir, que);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitPlayed(r, ui::JoinPath(dir, "end.tga")));
  EXPECT_EQ(BoxLeft(r), "");
  Exit(r);
  std::vector<uint8_t> want = Colours(in);
  for (size_t i = 0; i < want.size(); i++) {
    const int k = 255 - in.at((int)(i / 3), 3), t = want[i], e = kColour[i % 3];
    want[i] = (uint8_t)(k == 0 ? t : k == 255 ? e : (t * (255 - k) + e * k + 255) >> 8);
  }
  for (size_t i = 0; i < std::size(ways); i++)
    EXPECT_EQ(TgaColours(ui::JoinPath(dir, "out" + std::to_string(i) + ".tga"), w, h), want) << ways[i];
  EXPECT_EQ(libfiles::TgaGrey(wiped, w, h), std::vector<uint8_t>((size_t)w * h, 77));
}

// A value no keyword of the row names, and a link to a picture that is not
// open, stop the queue with the parser's message naming the line.
TEST(QueueMaskRows, BadValuesStopTheQueueWithTheParsersMessage) {
  const std::string dir = ui::MakeZadiriFolder("qmask_bad");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const Pic in = Noise(31, 17, 5, false);
  const std::string tga = ui::JoinPath(dir, "in.tga");
  ASSERT_TRUE(WriteTga(in, tga, false));
  struct Case {
    std::string line, message, detail;
  } cases[] = {
      {"IMAGE:COLOR-PLANE GRN=MAYBE", "Syntax Error in Queue:", "GRN=MAYBE"},
      {"WINDOW:LINK MODE=SIDEWAYS", "Syntax Error in Queue:", "MODE=SIDEWAYS"},
      {"IMAGE:ALPHA-MASK VALUE=256", "Out-of-Range Value in Queue:", "VALUE=256"},
      {"FILE:ALPHA-SAVE FILENAME=\"x.tga\" COMPRESS=PERHAPS", "Syntax Error in Queue:", "COMPRESS=PERHAPS"},
      {"WINDOW:LINK SOURCE=\"elsewhere.tga\" MODE=IMAGETOIMAGE",
       "Syntax Error in Queue:", "Link Source Window Not Found"},
      {"WINDOW:SELECT WINDOW=\"elsewhere.tga\"", "Syntax Error in Queue:", "Image Window Not Found"},
      {"FILE:SAVE-AS FILENAME=\"x.bmp\" BITS=12", "Out-of-Range Value in Queue:", "BITS=12 (8, 16, 24, 32 or 40)"},
      {"FILE:SAVE-AS FILENAME=\"x.bmp\" BITS=8 COLOR=PURPLE", "Syntax Error in Queue:", "COLOR=PURPLE"},
  };
  for (const Case &c : cases) {
    Running r = Play(dir, "FILE:OPEN FILENAME=" + Quoted(tga) + "\n" + c.line + "\n");
    ASSERT_TRUE(r.frame);
    HWND box = ui::WaitDialog(r.app.pid, nullptr, 2 * ui::kWait);
    ASSERT_TRUE(box) << c.line;
    const std::string text = ui::ReadMessageBox(box).text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find(c.detail), std::string::npos) << text;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    ASSERT_TRUE(WaitQueueEnd(r.frame));
    Exit(r);
  }
}

// FILE:SAVE-AS's save type: TYPE= names the format where the name's extension
// names none, BITS= and COLOR= write 8-bit grey or colour-mapped files,
// DITHER= spreads the colour error, COMPRESS= writes LZW TIFF and run-length
// Targa files; FILE:OPEN's TYPE= reads such a file back. Each picture is opened afresh (a Save As takes the picture
// over in its new kind) and the files are read back by netpbm and libtiff.
TEST(QueueMaskRows, SaveAsTakesTheFormatDepthColourDitherAndCompressionItIsGiven) {
  const std::string dir = ui::MakeZadiriFolder("qmask_savetype");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const int w = 41, h = 27;
  const Pic in = Noise(w, h, 4242, false);
  const std::string tga = ui::JoinPath(dir, "in.tga");
  ASSERT_TRUE(WriteTga(in, tga, false));
  auto name = [&](const char *n) { return ui::JoinPath(dir, n); };
  const char *lines[] = {
      "FILENAME=\"grey.bmp\" BITS=8 COLOR=GRAY",
      "FILENAME=\"fixed.bmp\" BITS=8 COLOR=COLOR DITHER=NO",
      "FILENAME=\"spread.bmp\" BITS=8 COLOR=COLOR DITHER=YES",
      "FILENAME=\"lzw.tif\" COMPRESS=YES",
      "FILENAME=\"plain.tif\" TYPE=TIF COMPRESS=NO BITS=24",
      "FILENAME=\"rle.dat\" TYPE=TGA COMPRESS=YES",
      "FILENAME=\"last.tga\"",
  };
  std::string que;
  for (const char *line : lines) {
    std::string l = line;
    const size_t q1 = l.find('"') + 1, q2 = l.find('"', q1);
    l.replace(q1, q2 - q1, name(l.substr(q1, q2 - q1).c_str()));
    que += "FILE:OPEN FILENAME=" + Quoted(tga) + "\nFILE:SAVE-AS " + l + "\nFILE:CLOSE\n";
  }
  // And opened again: TYPE= reads the run-length file whose name names no
  // format. The pane must not paint from the file while the queue's load is
  // still reading it: rows not loaded yet would be fetched at random, which
  // a run-length file cannot give ("Image Type Is Not Supported").
  que += "FILE:OPEN FILENAME=" + Quoted(name("rle.dat")) +
         " TYPE=TGA\nFILE:SAVE-AS FILENAME=" + Quoted(name("back.tga")) + "\n";
  Running r = Play(dir, que);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitPlayed(r, name("back.tga"))) << BoxLeft(r);
  EXPECT_EQ(BoxLeft(r), "");
  Exit(r);

  const std::vector<uint8_t> colours = Colours(in);
  // A BMP's bits per pixel (the info header's word at 28).
  auto bmpBits = [&](const char *n) {
    const std::string b = ReadAll(name(n));
    return b.size() > 30 ? (uint8_t)b[28] | (uint8_t)b[29] << 8 : -1;
  };
  auto bmpPnm = [&](const char *n, const char *magic) {
    const std::string out = name(n) + std::string(".pnm");
    if (!hostcmd::Run("bmptopnm '" + hostcmd::HostPath(name(n)) + "'", out)) return std::vector<uint8_t>();
    return libfiles::PnmSamples(ReadAll(out), magic, w, h);
  };
  // Grey: 8 bits, netpbm reads a grey picture, each pixel the program's grey
  // of the colour, (red + green + blue + 2) / 3.
  EXPECT_EQ(bmpBits("grey.bmp"), 8);
  std::vector<uint8_t> luma;
  for (int i = 0; i < w * h; i++) luma.push_back((uint8_t)((in.at(i, 0) + in.at(i, 1) + in.at(i, 2) + 2) / 3));
  EXPECT_EQ(bmpPnm("grey.bmp", "P5"), luma);
  // Colour-mapped: 8 bits in colour, and the dithered file's pixels differ
  // from the fixed one's.
  EXPECT_EQ(bmpBits("fixed.bmp"), 8);
  EXPECT_EQ(bmpBits("spread.bmp"), 8);
  const std::vector<uint8_t> fixed = bmpPnm("fixed.bmp", "P6"), spread = bmpPnm("spread.bmp", "P6");
  ASSERT_EQ(fixed.size(), colours.size());
  ASSERT_EQ(spread.size(), colours.size());
  EXPECT_NE(fixed, spread);
  // TIFF: LZW or none as asked, the pixels whole.
  for (const char *n : {"lzw.tif", "plain.tif"}) {
    const std::string info = name(n) + std::string(".info"), out = name(n) + std::string(".ppm");
    ASSERT_TRUE(hostcmd::Run("tiffinfo '" + hostcmd::HostPath(name(n)) + "'", info));
    EXPECT_NE(ReadAll(info).find(n[0] == 'l' ? "Compression Scheme: LZW" : "Compression Scheme: None"),
              std::string::npos)
        << ReadAll(info);
    ASSERT_TRUE(hostcmd::Run("tifftopnm '" + hostcmd::HostPath(name(n)) + "'", out));
    EXPECT_EQ(libfiles::PnmSamples(ReadAll(out), "P6", w, h), colours) << n;
  }
  // A Targa file under a name of no format: run-length true colour (type 10).
  const std::string rle = ReadAll(name("rle.dat"));
  ASSERT_GT(rle.size(), 18u);
  EXPECT_EQ(rle[2], 10);
  EXPECT_EQ(TgaColours(name("rle.dat"), w, h), colours);
  EXPECT_EQ(TgaColours(name("back.tga"), w, h), colours);
}

// FILE:TGAINFO sets the Targa extension area new Targa files are written
// with: the author, the job and the comment lines land in the file's
// extension area (read here by its published layout), and SaveInfo=NO writes
// none. The picture comes from a BMP, so that no Targa file's own area is kept.
TEST(QueueMaskRows, TargaInfoLinesNameTheAuthorJobAndCommentsOfNewTargaFiles) {
  const std::string dir = ui::MakeZadiriFolder("qmask_tgainfo");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  ASSERT_TRUE(WriteTga(Noise(12, 9, 77, false), ui::JoinPath(dir, "in.tga"), false));
  auto name = [&](const char *n) { return ui::JoinPath(dir, n); };
  const std::string que =
      "FILE:OPEN FILENAME=" + Quoted(name("in.tga")) + "\nFILE:SAVE-AS FILENAME=" + Quoted(name("in.bmp")) +
      "\nFILE:CLOSE\nFILE:TGAINFO Author=\"Ada Byron\" JobID=\"night run\" Comment1=\"first, line\" "
      "Comment4=\"last\" SaveInfo=YES\nFILE:OPEN FILENAME=" +
      Quoted(name("in.bmp")) + "\nFILE:SAVE-AS FILENAME=" + Quoted(name("info.tga")) +
      "\nFILE:CLOSE\nFILE:TGAINFO SaveInfo=NO\n" + "FILE:OPEN FILENAME=" + Quoted(name("in.bmp")) +
      "\nFILE:SAVE-AS FILENAME=" + Quoted(name("plain.tga")) + "\n";
  Running r = Play(dir, que);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitPlayed(r, name("plain.tga"))) << BoxLeft(r);
  EXPECT_EQ(BoxLeft(r), "");
  Exit(r);

  const tgafiles::TgaTexts info = tgafiles::ReadTgaTexts(ReadAll(name("info.tga")));
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.author, "Ada Byron");
  EXPECT_EQ(info.comments[0], "first, line");
  EXPECT_EQ(info.comments[1], "");
  EXPECT_EQ(info.comments[3], "last");
  EXPECT_EQ(info.job, "night run");
  EXPECT_FALSE(tgafiles::ReadTgaTexts(ReadAll(name("plain.tga"))).found);
}

// FILE:OPEN READONLY=YES opens the picture read-only: a changed picture is
// not written over its file by FILE:SAVE (it asks for Save As), and the next
// FILE:OPEN line, which does not say READONLY=, opens for writing again.
TEST(QueueMaskRows, AReadOnlyOpenIsNeverSavedOverItsFile) {
  const std::string dir = ui::MakeZadiriFolder("qmask_readonly");
  ASSERT_FALSE(dir.empty());
  WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), kSettings);
  const std::string tga = ui::JoinPath(dir, "in.tga"), other = ui::JoinPath(dir, "other.tga");
  ASSERT_TRUE(WriteTga(Noise(14, 10, 91, false), tga, false));
  ASSERT_TRUE(WriteTga(Noise(14, 10, 92, false), other, false));
  const std::string before = ReadAll(tga), otherBefore = ReadAll(other);
  Running r = Play(dir, "FILE:OPEN FILENAME=" + Quoted(other) + "\nFILTER:BLUR RADIUS=2,2\nEDIT:APPLY-FULL\n" +
                            "FILE:SAVE\nFILE:CLOSE\nFILE:OPEN FILENAME=" + Quoted(tga) + " READONLY=YES\n" +
                            "FILTER:BLUR RADIUS=2,2\nEDIT:APPLY-FULL\nFILE:SAVE\n");
  ASSERT_TRUE(r.frame);
  HWND box = ui::WaitDialog(r.app.pid, nullptr, 4 * ui::kWait);
  ASSERT_TRUE(box);
  EXPECT_NE(ui::ReadMessageBox(box).text.find("Image Must Be Saved Using The 'Save As' Command."), std::string::npos)
      << ui::ReadMessageBox(box).text;
  ui::PressButton(box, IDOK);
  EXPECT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_EQ(ReadAll(tga), before);
  EXPECT_NE(ReadAll(other), otherBefore);  // the line without READONLY= wrote its file
  ui::PostCommand(r.frame, CMD_FileExit);
  if (HWND ask = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait)) ui::PressButton(ask, IDNO);
  EXPECT_TRUE(r.app.WaitExit());
}
