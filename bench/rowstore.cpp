// Row store benchmark: image rows through GetImageRows and PutImageRows,
// resident and spilled, against what a user's machine does without them
// (memcpy, a plain file), and the cost of one band miss as more images open.
// Prints each figure beside its limit from the same run, with the ratio.
#include "bench/clock.h"
#include "tests/support/spillfolder.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The image sizes used below are whole multiples of this row size, so dividing bytes by it loses
// nothing: 256 MB makes 16384 rows, 64 MB makes 4096.
constexpr int kWidth = 4096, kPixel = 4, kRowBytes = kWidth * kPixel;  // 16 KB rows, 16 a band
constexpr int64_t kMB = 1 << 20;

struct Image {
  HWND w = nullptr;
  ImageRecord *r = nullptr;
  int height = 0;
};

// Failure ends the process, so callers use the result unchecked. The store has to exist before its
// row flags can be set, and the record is tied to the window last, since the row calls are given
// only the window.
Image NewImage(int64_t bytes) {
  Image im;
  im.height = (int)(bytes / kRowBytes);
  im.w = spillfolder::NewRecordWindow("ZROWSTOREBENCH", WS_POPUP, 8, 8);
  im.r = NewImageRecord();
  im.r->Width = kWidth;
  im.r->Height = im.height;
  im.r->PixelBytes = kPixel;
  im.r->Pane = im.w;
  if (CreateImageMemory(im.r, 1) != 0) {
    fprintf(stderr, "rowstore: no image memory\n");
    exit(1);
  }
  // One flag byte a row, so the row count is also the byte count.
  memset(im.r->Store.RowFlags, RF_BLANK, (size_t)im.height);
  SetWindowLongPtrA(im.w, GWLP_RECORD, (LONG_PTR)im.r);
  return im;
}

// The image memory is released through the window handle, so it goes before the window does. The
// reset leaves no stale handle or record pointer in the caller's Image.
void FreeImage(Image &im) {
  DestroyImageMemory(im.w);
  DestroyWindow(im.w);
  im = Image();
}

// Rounds down to whole blocks and adds the header on top, so the header takes nothing from the
// blocks. With 256 KB blocks, 64 MB comes to 256 of them.
void Budget(int64_t bytes) {
  int64_t blocks = bytes / g_VMBlockSize;
  SetVIMemoryBudget(blocks * g_VMBlockSize + VIM_HEADER);
}

// Ends the run at the first nonzero code, so no figure is printed from a pass in which a row call
// failed.
void Check(int rc, const char *what) {
  if (rc != 0) {
    fprintf(stderr, "rowstore: %s failed with %d\n", what, rc);
    exit(1);
  }
}

double MBs(int64_t bytes, double seconds) { return (double)bytes / kMB / seconds; }

// One figure beside its limit; goal 0 prints the ratio without judging it.
void Line(const char *what, double mine, double limit, const char *unit, double goal, bool higherBetter) {
  // Rates pass at or above the goal, costs at or below it: 600 against 1000 MB/s is 0.60 and meets
  // 0.5, while 12 against 10 us is 1.20 and meets 1.5.
  double ratio = mine / limit;
  bool ok = higherBetter ? ratio >= goal : ratio <= goal;
  printf("   %-34s %9.1f %s vs %9.1f %s  ratio %.2f", what, mine, unit, limit, unit, ratio);
  if (goal > 0) printf(" (goal %s %.2f) %s", higherBetter ? ">=" : "<=", goal, ok ? "ok" : "MISSED");
  printf("\n");
}

// ---- 1. Resident: every row of a 256 MB image in memory ----

void Resident() {
  const int64_t size = 256 * kMB;
  // The 16 MB beyond the image's own size leave room for all its rows at once, so this part times
  // memory and not the spill file.
  Budget(size + 16 * kMB);
  std::vector<uint8_t> src(kRowBytes), dst(kRowBytes);
  for (int i = 0; i < kRowBytes; i++) src[i] = (uint8_t)(i * 13);
  Image im = NewImage(size);
  double t0 = Now();
  for (int y = 0; y < im.height; y++) Check(PutImageRows(im.w, src.data(), 0, kWidth - 1, y, PR_NOSCREEN), "write");
  double t1 = Now();
  // The same loop again: the blocks were taken in the first pass, so the difference between the
  // two times is the cost of taking them.
  for (int y = 0; y < im.height; y++) Check(PutImageRows(im.w, src.data(), 0, kWidth - 1, y, PR_NOSCREEN), "write");
  double t2 = Now();
  for (int y = 0; y < im.height; y++) Check(GetImageRows(im.w, dst.data(), 0, kWidth - 1, y, GR_NOUNDO), "read");
  double t3 = Now();
  // Freed before the flat buffer is filled, so that the two 256 MB copies need not be in memory
  // together.
  FreeImage(im);

  // The same bytes with memcpy into and out of one flat buffer.
  uint8_t *flat = (uint8_t *)malloc((size_t)size);
  double m0 = Now();
  // This first pass also touches the fresh buffer's pages for the first time, which makes it the
  // counterpart of the store's first write; the second pass matches the rewrite.
  for (int y = 0; y < (int)(size / kRowBytes); y++) memcpy(flat + (size_t)y * kRowBytes, src.data(), kRowBytes);
  double m1 = Now();
  for (int y = 0; y < (int)(size / kRowBytes); y++) memcpy(flat + (size_t)y * kRowBytes, src.data(), kRowBytes);
  double m2 = Now();
  for (int y = 0; y < (int)(size / kRowBytes); y++) memcpy(dst.data(), flat + (size_t)y * kRowBytes, kRowBytes);
  double m3 = Now();
  free(flat);

  printf("1. resident: write then read every row of a 256 MB image (16 KB rows), vs memcpy of the same bytes\n");
  Line("first write (blocks taken)", MBs(size, t1 - t0), MBs(size, m1 - m0), "MB/s", 0.5, true);
  Line("write again", MBs(size, t2 - t1), MBs(size, m2 - m1), "MB/s", 0.5, true);
  Line("read", MBs(size, t3 - t2), MBs(size, m3 - m2), "MB/s", 0.5, true);
  Line("all three passes", MBs(3 * size, t3 - t0), MBs(3 * size, m3 - m0), "MB/s", 0.5, true);
}

// ---- 2. Spilled: an image four times the budget ----

struct Pass {
  // Seconds for each phase, not rates.
  double write, read;
};

// Writes the whole image, then reads it back in the same order. The caller sets the budget
// beforehand; with one a quarter of the image's size, most rows have to leave memory and come
// back.
Pass SpillRun(int64_t size) {
  std::vector<uint8_t> src(kRowBytes), dst(kRowBytes);
  for (int i = 0; i < kRowBytes; i++) src[i] = (uint8_t)(i * 7);
  Image im = NewImage(size);
  double t0 = Now();
  for (int y = im.height - 1; y >= 0; y--) {  // top to bottom: row 0 is the bottom row
    // Tags the row with the low byte of its number, so row 300 carries 44. The read loop compares
    // the tag to show that the row came back from the right place.
    src[0] = (uint8_t)y;
    Check(PutImageRows(im.w, src.data(), 0, kWidth - 1, y, PR_NOSCREEN), "write");
  }
  double t1 = Now();
  for (int y = im.height - 1; y >= 0; y--) {
    Check(GetImageRows(im.w, dst.data(), 0, kWidth - 1, y, GR_NOUNDO), "read");
    if (dst[0] != (uint8_t)y) {
      fprintf(stderr, "rowstore: row %d came back wrong\n", y);
      exit(1);
    }
  }
  double t2 = Now();
  FreeImage(im);
  return {t1 - t0, t2 - t1};
}

// A plain file of the same size, written and read in band-sized pieces
// through the same file wrappers: a new file (what a user's save makes), or
// the same file written over in place (as the spill file is after its first use).
Pass PlainFileRun(int64_t size, bool inPlace) {
  std::string path = std::string(g_SpillFilePathImage) + "\\plainfile.tmp";
  // Only whole pieces are written, so size should be a multiple of the block size: 256 MB in 256
  // KB pieces is 1024 calls.
  const int64_t piece = g_VMBlockSize;
  std::vector<uint8_t> buf((size_t)piece, 0x5A);
  double t0 = Now();
  // Without ZF_CREAT the in-place run relies on the file an earlier run left behind.
  HANDLE h = OpenFileHandle(path.c_str(), inPlace ? (unsigned)ZF_RDWR : (unsigned)(ZF_RDWR | ZF_CREAT), 0);
  for (int64_t at = 0; at < size; at += piece) WriteFileBytes(h, buf.data(), (DWORD)piece);
  // Closing falls inside the write time, and the file is reopened for the read phase.
  CloseFileHandle(h);
  double t1 = Now();
  h = OpenFileHandle(path.c_str(), 0, 0);
  for (int64_t at = 0; at < size; at += piece) ReadFileBytes(h, buf.data(), (DWORD)piece);
  CloseFileHandle(h);
  double t2 = Now();
  return {t1 - t0, t2 - t1};
}

// The faster of several runs, phase by phase (timing noise only slows runs down).
template <class Run>
Pass Best(int runs, Run run) {
  // The minima are taken separately, so the two may come from different runs: 1.0 and 0.9 s
  // followed by 1.2 and 0.7 s give 1.0 and 0.7. The work is run at least once, even for a count
  // below one.
  Pass best = run();
  for (int i = 1; i < runs; i++) {
    Pass p = run();
    best.write = std::min(best.write, p.write);
    best.read = std::min(best.read, p.read);
  }
  return best;
}

void Spilled() {
  const int64_t size = 256 * kMB, budget = 64 * kMB;
  const std::string plain = std::string(g_SpillFilePathImage) + "\\plainfile.tmp";
  Budget(budget);
  // Declarators are initialised from left to right, so the spilled run comes before the plain
  // file. Both must precede the repeated runs, which would warm up the memory.
  Pass first = SpillRun(size), plainFirst = PlainFileRun(size, false);
  Pass steady = Best(3, [&] { return SpillRun(size); });
  Pass plainNew = Best(3, [&] {
    // Makes every repeat create its file anew. The deletion happens before the timed part starts.
    DeleteFileA(plain.c_str());
    return PlainFileRun(size, false);
  });
  // Writes over the file left by the last of the runs above, so it has to come after them and
  // before the deletion.
  Pass plainInPlace = Best(3, [&] { return PlainFileRun(size, true); });
  DeleteFileA(plain.c_str());
  printf(
      "2. spilled: a 256 MB image under a 64 MB budget, written top to bottom and read back,\n"
      "   vs a plain 256 MB file written and read in 256 KB pieces through the same file wrappers\n"
      "   first run in a fresh process (the budget's 64 MB faulted in at this machine's first-touch speed):\n");
  // Written and read bytes both count, hence twice the size over the summed times.
  Line("write and read", MBs(2 * size, first.write + first.read), MBs(2 * size, plainFirst.write + plainFirst.read),
       "MB/s", 0, true);
  printf("   steady state (best of 3; the memory is already the program's), vs a new plain file:\n");
  Line("write", MBs(size, steady.write), MBs(size, plainNew.write), "MB/s", 0, true);
  Line("read back", MBs(size, steady.read), MBs(size, plainNew.read), "MB/s", 0, true);
  Line("write and read", MBs(2 * size, steady.write + steady.read), MBs(2 * size, plainNew.write + plainNew.read),
       "MB/s", 0.5, true);
  printf("   the same vs a plain file written over in place (no new file pages to find):\n");
  Line("write", MBs(size, steady.write), MBs(size, plainInPlace.write), "MB/s", 0, true);
  Line("read back", MBs(size, steady.read), MBs(size, plainInPlace.read), "MB/s", 0, true);
  Line("write and read", MBs(2 * size, steady.write + steady.read),
       MBs(2 * size, plainInPlace.write + plainInPlace.read), "MB/s", 0, true);
}

// ---- 3. Growth: one band miss as more images are open ----

struct MissCost {
  // In seconds, over the reads that missed; misses is their number, not the number of reads asked
  // for.
  double mean, median;
  int misses;
};

MissCost MeasureMisses(std::vector<Image> &images, int reads, std::mt19937 &rng) {
  std::vector<uint8_t> dst(kRowBytes);
  std::vector<double> costs;
  for (int i = 0; i < reads; i++) {
    Image &im = images[std::uniform_int_distribution<size_t>(0, images.size() - 1)(rng)];
    int y = std::uniform_int_distribution<int>(0, im.height - 1)(rng);
    // Has to be looked up before the read, which brings the band into memory. At 16 rows a band,
    // row 100 lies in band 6.
    bool miss = im.r->Store.Bands[y / im.r->Store.RowsPerBand].data == nullptr;
    double t0 = Now();
    Check(GetImageRows(im.w, dst.data(), 0, kWidth - 1, y, GR_NOUNDO), "read");
    double t = Now() - t0;
    // Reads of resident bands are dropped, as they would pull the figures down while few images
    // are open.
    if (miss) costs.push_back(t);
  }
  MissCost c = {0, 0, (int)costs.size()};
  // With no miss at all the costs stay zero; going on would divide by zero and index an empty
  // list.
  if (costs.empty()) return c;
  for (double t : costs) c.mean += t;
  c.mean /= (double)costs.size();
  std::sort(costs.begin(), costs.end());
  // For an even number this is the upper of the two middle values: the third smallest of four.
  c.median = costs[costs.size() / 2];
  return c;
}

void Growth() {
  const int64_t imageSize = 64 * kMB, budget = 16 * kMB;
  Budget(budget);
  std::vector<uint8_t> src(kRowBytes, 0x33);
  std::vector<Image> images;
  // The fixed seed repeats the same series of picks in each run. The generator is shared by all
  // levels, so the measured reads continue the series after the settling ones.
  std::mt19937 rng(7);
  const int levels[] = {1, 8, 32};  // 64 MB, 512 MB, 2 GB of images
  MissCost cost[3];
  int bands[3];
  for (int level = 0; level < 3; level++) {
    // Images stay open from one level to the next: 1 is made, then 7 more, then 24 more.
    while ((int)images.size() < levels[level]) {
      images.push_back(NewImage(imageSize));
      Image &im = images.back();
      for (int y = 0; y < im.height; y++) Check(PutImageRows(im.w, src.data(), 0, kWidth - 1, y, PR_NOSCREEN), "fill");
    }
    MeasureMisses(images, 1000, rng);  // settle: resident bands become read-back ones
    cost[level] = MeasureMisses(images, 4000, rng);
    bands[level] = 0;
    for (Image &im : images) bands[level] += im.r->Store.BandCount;
  }
  for (Image &im : images) FreeImage(im);

  printf("3. growth: one band miss (random rows) under a 16 MB budget with more images open\n");
  const char *names[] = {"64 MB open", "512 MB open", "2 GB open"};
  for (int level = 0; level < 3; level++)
    printf("   %-12s %6d bands, %5d misses: mean %7.1f us, median %7.1f us\n", names[level], bands[level],
           cost[level].misses, cost[level].mean * 1e6, cost[level].median * 1e6);
  // The store may take at most half as long again for a miss with 32 times the images open;
  // scaling both sides to microseconds leaves the ratio as it is.
  Line("miss, 2 GB vs 64 MB (mean)", cost[2].mean * 1e6, cost[0].mean * 1e6, "us", 1.5, false);
  Line("miss, 2 GB vs 64 MB (median)", cost[2].median * 1e6, cost[0].median * 1e6, "us", 1.5, false);
}

}  // namespace

// An optional argument picks one part by name; any other word runs none. A missed goal shows only
// in the printed text, and the exit code stays 0.
int main(int argc, char **argv) {
  std::string spill = spillfolder::Here("rowstore_spill");
  g_SpillFileRemove = 1;
  if (spillfolder::OpenSpillFolder(spill, 262144, 2147483647, spillfolder::kImage) != 0) return 1;
  printf("rowstore benchmark: the twin under wine, VMBlockSize %d, spill file %s\n", g_VMBlockSize,
         ImageSpillFile().name);
  std::string only = argc > 1 ? argv[1] : "";
  // The spilled run first: its first pass is the one with a cold process.
  if (only.empty() || only == "spilled") Spilled();
  if (only.empty() || only == "resident") Resident();
  if (only.empty() || only == "growth") Growth();
  // RemoveDirectoryA removes only an empty folder, so the spill file is deleted first.
  DeleteImageSpillFile();
  RemoveDirectoryA(spill.c_str());
  return 0;
}
