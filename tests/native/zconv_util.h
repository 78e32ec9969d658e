// Running the twin's zconv.exe under wine from native tests: wine's
// environment as ./zadiri sets it for the build folder, a zconv command line
// whose exit status and messages are kept beside a tag, and zconv's pictures
// against the tools'.
#pragma once
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace zconv {

inline const std::string &Root() {
  static const std::string root = ZADIRI_BUILD_ROOT;  // the build folder of the three builds
  return root;
}
inline std::string Exe() { return Root() + "/win64/zconv.exe"; }

inline std::string Quote(const std::string &s) { return "'" + s + "'"; }

inline bool FileExists(const std::string &p) {
  struct stat s;
  return stat(p.c_str(), &s) == 0;
}

// Wine as ./zadiri runs it for this build folder, when the caller's
// environment does not say otherwise; the reason when it cannot run.
inline std::string WineReady() {
  if (!FileExists(Exe())) return Exe() + " is not built";
  if (!HaveTool("wine")) return "wine is missing";
  if (!getenv("WINEPREFIX")) {
    setenv("WINEPREFIX", (Root() + "/wineprefix").c_str(), 1);
    setenv("WINEARCH", "win64", 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=,winemenubuilder.exe=d,winedbg.exe=d", 1);
  }
  if (!FileExists(std::string(getenv("WINEPREFIX")) + "/system.reg")) return "the wine prefix is not prepared";
  if (!getenv("DISPLAY")) {
    std::vector<uint8_t> n;
    if (ReadFileBytes(Root() + "/xvfb.display", &n) && !n.empty()) {
      std::string d(n.begin(), n.end());
      while (!d.empty() && isspace((unsigned char)d.back())) d.pop_back();
      setenv("DISPLAY", (":" + d).c_str(), 1);
    }
  }
  return "";
}

// A zconv run whose exit status and messages are kept beside `tag`. zconv
// says why whenever it fails; a failure without a word is wine's start-up on
// a loaded machine, and the run is made again (three times at most).
inline std::string Command(const std::string &args, const std::string &tag) {
  const std::string err = Quote(tag + ".err");
  return "for z in 1 2 3; do wine " + Quote(Exe()) + " " + args + " > " + Quote(tag + ".out") + " 2> " + err +
         "; zrc=$?; if [ $zrc -eq 0 ] || [ -s " + err + " ]; then break; fi; done; echo $zrc > " + Quote(tag + ".rc");
}

struct Result {
  int rc = -1;
  std::string err;
};
inline Result ResultOf(const std::string &tag) {
  Result r;
  std::vector<uint8_t> b;
  if (ReadFileBytes(tag + ".rc", &b)) r.rc = atoi(std::string(b.begin(), b.end()).c_str());
  if (ReadFileBytes(tag + ".err", &b)) r.err.assign(b.begin(), b.end());
  return r;
}

// Samples at 5 bits: a 16-bit Targa file's channel. tgatoppm gives maxval 31
// (the reader scales it to 255); ours expands to 8 bits.
inline int From31(int s) { return (s * 31 + 127) / 255; }

// zconv's picture against a tool's (grey, bilevel or colour): the same size
// and every sample; with bits5, at 5 bits (a 16-bit Targa file).
inline ::testing::AssertionResult SamePicture(const PnmImage &ours, const PnmImage &ref, bool bits5 = false) {
  if (ours.width != ref.width || ours.height != ref.height)
    return ::testing::AssertionFailure() << "size " << ours.width << "x" << ours.height << " vs " << ref.width << "x"
                                         << ref.height;
  for (int y = 0; y < ref.height; y++)
    for (int x = 0; x < ref.width; x++)
      for (int c = 0; c < 3; c++) {
        int o = ours.row(y)[x * ours.channels + (ours.channels >= 3 ? c : 0)];
        int r = ref.row(y)[x * ref.channels + (ref.channels >= 3 ? c : 0)];
        if (bits5) o >>= 3, r = From31(r);
        if (o != r)
          return ::testing::AssertionFailure()
                 << "pixel " << x << "," << y << " channel " << c << ": zconv " << o << ", the tool " << r;
      }
  return ::testing::AssertionSuccess();
}

}  // namespace zconv

#define REQUIRE_WINE()                     \
  do {                                     \
    std::string why = zconv::WineReady();  \
    if (!why.empty()) GTEST_SKIP() << why; \
  } while (0)
