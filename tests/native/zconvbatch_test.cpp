// zconv's batch mode under wine: each conversion of a list gives what a start
// of its own gives (status, messages, output, files written), whatever ran
// before it; a line that cannot run is named and the others run; a conversion
// that crashes leaves the others' results, and the harness runs it alone.
#include "tests/native/zconv_util.h"
#include <string>
#include <vector>

using namespace zconv;

namespace {

std::string Text(const std::string &path) {
  std::vector<uint8_t> b;
  return ReadFileBytes(path, &b) ? std::string(b.begin(), b.end()) : std::string("(missing)");
}

// Every occurrence of `from` in `s` replaced by `to`.
std::string Replaced(std::string s, const std::string &from, const std::string &to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// A Targa file's bytes without the time it was written (the extension
// area's stamp, 12 bytes from its 367th on).
std::string WithoutWriteTime(std::string bytes) {
  if (bytes.size() < 26 + 495 || bytes.compare(bytes.size() - 18, 16, "TRUEVISION-XFILE") != 0) return bytes;
  const uint8_t *f = (const uint8_t *)bytes.data() + bytes.size() - 26;
  const size_t at = (size_t)(f[0] | f[1] << 8 | f[2] << 16 | (uint32_t)f[3] << 24) + 367;
  if (at + 12 <= bytes.size()) bytes.replace(at, 12, 12, '\0');
  return bytes;
}

// Two files' bytes alike, or where they part.
::testing::AssertionResult Alike(const std::string &a, const std::string &b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  return ::testing::AssertionFailure() << a.size() << " and " << b.size() << " bytes, apart from byte " << at;
}

// src.bmp in the folder: a small picture netpbm wrote, made from seed.
bool MakeSourceBmp(const TempFolder &t, int seed) {
  return WritePnm(t.path("src.ppm"), MakeTestImage(9, 7, 3, 0, seed)) &&
         RunCommand("ppmtobmp " + Quote(t.path("src.ppm")) + " > " + Quote(t.path("src.bmp")) + " 2>/dev/null") == 0;
}

}  // namespace

// The same conversions, once each started alone and once all in one batch, in
// one folder each: every status, message (the folder's name aside), standard
// output and file written is the same. Options, a failure's detail, the
// quality and the memory budget of one conversion must not reach the next, so
// each is followed by one that leaves it at its default.
TEST(ZconvBatch, EachConversionGivesWhatAStartOfItsOwnGives) {
  if (!HaveTools({"ppmtobmp", "ppmtotga"})) GTEST_SKIP() << "netpbm is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-zconvbatch");
  struct Case {
    const char *tag;
    std::vector<std::string> args;  // "IN/" and "OUT/" stand for the mode's folder
    int rc;
  };
  const Case cases[] = {
      {"cube", {"-depth", "8", "-cube", "-dither", "IN/src.bmp", "OUT/cube.bmp"}, 0},
      {"plain", {"IN/src.bmp", "OUT/plain.bmp"}, 0},
      {"cut", {"IN/cut.bmp", "OUT/cut.ppm"}, 1},
      {"refused", {"IN/src.bmp", "OUT/refused.sct"}, 1},
      {"top16", {"-top", "-rle", "-depth", "16", "IN/src.tga", "OUT/top16.tga"}, 0},
      {"tga", {"IN/src.tga", "OUT/tga.tga"}, 0},
      {"spilled", {"-budget", "1", "-fast", "IN/big.bmp", "OUT/spilled.ppm"}, 0},
      {"big", {"IN/big.bmp", "OUT/big.tga"}, 0},
      {"usage", {"-depth", "7", "IN/src.bmp", "OUT/usage.bmp"}, 2},
      {"resized", {"-resize", "50", "40", "IN/src.bmp", "OUT/resized.ppm"}, 0},
      {"q20", {"-quality", "20", "IN/src.bmp", "OUT/q20.jpg"}, 0},
      {"q75", {"IN/src.bmp", "OUT/q75.jpg"}, 0},
      {"missing", {"IN/none.bmp", "OUT/none.ppm"}, 1},
      {"last", {"IN/src.tga", "OUT/last.bmp"}, 0},
  };
  const std::string modes[] = {"alone", "batch"};
  for (const std::string &m : modes) {
    const std::string d = t.path(m);
    ASSERT_EQ(RunCommand("mkdir " + Quote(d)), 0);
    ASSERT_TRUE(WritePnm(d + "/src.ppm", MakeTestImage(33, 17, 3, 0, 3)));
    ASSERT_TRUE(WritePnm(d + "/big.ppm", MakeTestImage(700, 500, 3, 0, 4)));
    ASSERT_EQ(RunCommand("cd " + Quote(d) + " && ppmtobmp -bpp 24 src.ppm > src.bmp 2>/dev/null && " +
                         "ppmtobmp -bpp 24 big.ppm > big.bmp 2>/dev/null && head -c 300 src.bmp > cut.bmp && " +
                         "ppmtotga -rgb src.ppm > src.tga 2>/dev/null"),
              0);
  }
  std::vector<Conversion> alone, batch;
  for (const Case &c : cases)
    for (const std::string &m : modes) {
      Conversion z{t.path(m + "/" + c.tag), {}};
      for (const std::string &a : c.args)
        z.args.push_back(a.compare(0, 3, "IN/") == 0 || a.compare(0, 4, "OUT/") == 0
                             ? t.path(m + "/" + a.substr(a.find('/') + 1))
                             : a);
      (m == "alone" ? alone : batch).push_back(z);
    }
  std::vector<std::string> starts;
  for (const Conversion &z : alone) starts.push_back(Command(z));
  ASSERT_TRUE(RunCommandsParallel(starts, t.dir));
  ASSERT_TRUE(RunAll(batch, t.dir, 1));
  for (size_t i = 0; i < alone.size(); i++) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.tag);
    const Result one = ResultOf(alone[i].tag), all = ResultOf(batch[i].tag);
    EXPECT_EQ(one.rc, c.rc) << one.err;
    EXPECT_EQ(all.rc, one.rc) << all.err;
    EXPECT_EQ(Replaced(all.err, t.path("batch"), t.path("alone")), one.err);
    EXPECT_EQ(Text(batch[i].tag + ".out"), Text(alone[i].tag + ".out"));
    const std::string out = alone[i].args.back(), outBatch = batch[i].args.back();
    EXPECT_EQ(FileExists(outBatch), FileExists(out)) << out;
    if (FileExists(out))
      EXPECT_TRUE(Alike(WithoutWriteTime(Text(outBatch)), WithoutWriteTime(Text(out)))) << "the file written";
  }
}

// A list's lines that cannot run are each named by their number and reason
// on the batch's own error stream, its status is 1, and every other line runs;
// a list that cannot be read ends with status 2.
TEST(ZconvBatch, ALineThatCannotRunIsNamedAndTheOthersRun) {
  if (!HaveTool("ppmtobmp")) GTEST_SKIP() << "netpbm is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-zconvlist");
  ASSERT_TRUE(MakeSourceBmp(t, 5));
  const std::string list = t.path("runs.list"), src = "\"" + t.path("src.bmp") + "\"";
  const std::string text = ListLine({t.path("first"), {t.path("src.bmp"), t.path("first.ppm")}}) +         // 1
                           "\"" + t.path("open") + "\" " + src + " \"" + t.path("open.ppm") + "\n" +       // 2
                           "\"\" " + src + " \"" + t.path("empty.ppm") + "\"\n" +                          // 3
                           "\"" + t.path("no/folder") + "\" " + src + " \"" + t.path("nf.ppm") + "\"\n" +  // 4
                           "   \r\n" +                                                                     // 5
                           ListLine({t.path("last"), {t.path("src.bmp"), t.path("last.ppm")}});            // 6
  ASSERT_TRUE(WriteFileBytes(list, std::vector<uint8_t>(text.begin(), text.end())));
  EXPECT_EQ(RunCommand(BatchCommand(list)), 1);
  const std::string said = Text(list + ".err");
  for (const std::string &reason :
       {list + " line 2: a quotation mark is not closed", list + " line 3: the tag is empty",
        list + " line 4: cannot write " + t.path("no/folder") + ".out and .err"})
    EXPECT_NE(said.find(reason), std::string::npos) << said;
  EXPECT_EQ(said.find("line 5"), std::string::npos) << "a blank line is no conversion: " << said;
  for (const char *ran : {"first", "last"}) {
    SCOPED_TRACE(ran);
    EXPECT_EQ(ResultOf(t.path(ran)).rc, 0) << ResultOf(t.path(ran)).err;
    PnmImage back;
    EXPECT_TRUE(ReadPnm(t.path(std::string(ran) + ".ppm"), &back));
  }
  EXPECT_FALSE(FileExists(t.path("open.rc")));
  EXPECT_FALSE(FileExists(t.path("open.ppm")));
  EXPECT_FALSE(FileExists(t.path("empty.ppm")));

  const std::string none = t.path("none.list");
  EXPECT_EQ(RunCommand(BatchCommand(none)), 2);
  EXPECT_NE(Text(none + ".err").find("cannot read the list " + none), std::string::npos) << Text(none + ".err");
}

// A conversion that crashes in the middle of a batch takes the process down:
// the harness runs it alone, so the test sees its own crash, and runs those
// after it again; every other conversion's result is there.
TEST(ZconvBatch, ACrashInABatchLeavesEveryOtherResult) {
  if (!HaveTool("ppmtobmp")) GTEST_SKIP() << "netpbm is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-zconvcrash");
  ASSERT_TRUE(MakeSourceBmp(t, 6));
  std::vector<Conversion> runs;
  for (const char *tag : {"before", "crash", "after1", "after2"}) {
    runs.push_back({t.path(tag), {t.path("src.bmp"), t.path(std::string(tag) + ".ppm")}});
    if (std::string(tag) == "crash") runs.back().args.insert(runs.back().args.begin(), "-crash");
  }
  ASSERT_TRUE(RunAll(runs, t.dir, 1));
  PnmImage src;
  ASSERT_TRUE(ReadPnm(t.path("src.ppm"), &src));
  for (const char *tag : {"before", "after1", "after2"}) {
    SCOPED_TRACE(tag);
    const Result r = ResultOf(t.path(tag));
    ASSERT_EQ(r.rc, 0) << r.err;
    PnmImage back;
    ASSERT_TRUE(ReadPnm(t.path(std::string(tag) + ".ppm"), &back));
    EXPECT_TRUE(SamePicture(back, src));
  }
  // A crash is neither success, nor a failure zconv reports (1), nor a usage error (2).
  const int crashed = ResultOf(t.path("crash")).rc;
  EXPECT_TRUE(crashed != 0 && crashed != 1 && crashed != 2 && crashed != -1) << crashed;
  EXPECT_FALSE(FileExists(t.path("crash.ppm")));
}
