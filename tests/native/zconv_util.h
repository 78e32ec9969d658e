// Running the twin's zconv.exe under wine from native tests: wine's
// environment as ./zadiri sets it for the build folder, conversions whose
// exit status and messages are kept beside a tag, run in batches or alone,
// and zconv's pictures against the tools'.
#pragma once
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <iterator>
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

// One conversion: zconv's arguments, a word each, and the tag beside which
// its standard output, messages and exit status are kept (TAG.out, TAG.err,
// TAG.rc).
struct Conversion {
  std::string tag;
  std::vector<std::string> args;
};

// A start of zconv of its own, as a shell command. zconv says why whenever it
// fails; a failure without a word is wine's start-up on a loaded machine, and
// the run is made again (three times at most).
inline std::string Command(const Conversion &c) {
  std::string args;
  for (const std::string &a : c.args) args += " " + Quote(a);
  const std::string err = Quote(c.tag + ".err");
  return "for z in 1 2 3; do wine " + Quote(Exe()) + args + " > " + Quote(c.tag + ".out") + " 2> " + err +
         "; zrc=$?; if [ $zrc -eq 0 ] || [ -s " + err + " ]; then break; fi; done; echo $zrc > " + Quote(c.tag + ".rc");
}

// The processors this test may use (ctest and taskset may give it fewer
// than the machine has).
inline int Processors() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

// A conversion's line in a batch list: the tag, then the arguments, each in
// double quotes as on a Windows command line.
inline std::string ListLine(const Conversion &c) {
  std::string line = "\"" + c.tag + "\"";
  for (const std::string &a : c.args) line += " \"" + a + "\"";
  return line + "\n";
}

// `zconv -batch` over the list file `list` as a shell command; what the batch
// itself says goes to LIST.out and LIST.err.
inline std::string BatchCommand(const std::string &list) {
  return "wine " + Quote(Exe()) + " -batch " + Quote(list) + " > " + Quote(list + ".out") + " 2> " +
         Quote(list + ".err");
}

// Runs every conversion as a start of its own would, in few wine starts (each
// costs a good part of a second): a `zconv -batch` a processor (or
// `processes`), the conversions dealt out in turn. A conversion whose TAG.rc
// is missing afterwards (one that crashes takes its batch down with it, and
// those after it never run) then runs alone, so its own status and messages
// are what the test sees, and the missing ones after it in a new batch (all
// alone when the batch ran none); a note says so. Within a batch the
// conversions run in the order given, but batches run side by side: none may
// need another's output.
inline bool RunAll(const std::vector<Conversion> &all, const std::string &dir, int processes = Processors()) {
  static int batches;  // list names of this process's own
  std::vector<const Conversion *> pending;
  for (const Conversion &c : all) {
    unlink((c.tag + ".rc").c_str());
    pending.push_back(&c);
  }
  while (!pending.empty()) {
    const size_t n = std::min(pending.size(), (size_t)std::max(1, processes));
    std::vector<std::vector<const Conversion *>> lists(n);
    for (size_t i = 0; i < pending.size(); i++) lists[i % n].push_back(pending[i]);
    std::vector<std::string> commands, names;
    for (const auto &list : lists) {
      std::string text;
      for (const Conversion *c : list) text += ListLine(*c);
      names.push_back(dir + "/zconv-batch" + std::to_string(++batches) + ".list");
      if (!WriteFileBytes(names.back(), std::vector<uint8_t>(text.begin(), text.end()))) return false;
      commands.push_back(BatchCommand(names.back()));
    }
    RunCommandsParallel(commands, dir, (int)n);  // a batch that ended early shows by what it left undone
    pending.clear();
    commands.clear();
    for (size_t k = 0; k < n; k++) {
      const auto &list = lists[k];
      auto done = [](const Conversion *c) { return FileExists(c->tag + ".rc"); };
      auto first = std::find_if_not(list.begin(), list.end(), done);
      if (first == list.end()) continue;
      std::vector<uint8_t> said;
      ReadFileBytes(names[k] + ".err", &said);
      // A batch that ran none of its conversions may not have started at all: they all run alone.
      auto alone = first == list.begin() ? list.end() : first + 1;
      const size_t starts = commands.size(), batched = pending.size();
      for (auto c = first; c != alone; c++)
        if (!done(*c)) commands.push_back(Command(**c));
      std::copy_if(alone, list.end(), std::back_inserter(pending), [&](const Conversion *c) { return !done(c); });
      fprintf(stderr, "zconv -batch %s stopped at %s (%s): %zu run alone, %zu in a new batch\n", names[k].c_str(),
              (*first)->tag.c_str(), said.empty() ? "nothing said" : std::string(said.begin(), said.end()).c_str(),
              commands.size() - starts, pending.size() - batched);
    }
    RunCommandsParallel(commands, dir, (int)n);
  }
  return true;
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
