// The neighbourhood filters' row kernels, the erode kernel and the custom
// kernel file's parser. Portable: no windows.h, no globals; each work record
// belongs to one thread (a band, a brush or a preview) and is filled by its
// own setup routine. Rows are pixels of pixelBytes bytes, the last byte of
// each the alpha byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The filters' command numbers (the Filter menu's commands).
enum : int32_t {
  FILTER_BLUR = 6320,
  FILTER_SHARPEN = 6321,
  FILTER_UNSHARP = 6322,
  FILTER_EXPLODE = 6323,
  FILTER_SMEAR = 6324,
  FILTER_EDGES = 6325,
  FILTER_OIL = 6326,
  FILTER_RELIEF = 6327,
  FILTER_CUSTOM = 6328,
};
// Relief's angle (choice 1) and colour (choice 2).
enum : int32_t {
  RELIEF_45 = 30821,
  RELIEF_135 = 30822,
  RELIEF_225 = 30823,
  RELIEF_315 = 30824,
  RELIEF_NATURAL = 30825,
  RELIEF_PALETTE = 30826,
};

// A custom kernel as the options keep it and a ".FLT" file gives it; 480
// bytes, the same on every build.
enum : int32_t {
  CUSTOM_ABSOLUTE = 1,  // negative sums count as their absolute value
  CUSTOM_FILEONLY = 2,  // larger than 7 by 7: the kernel lives only in its file
  CUSTOM_READFILE = 4,  // read the kernel from the file at the next apply
};
struct CustomFilterRecord {
  char path[260];
  int32_t width, height;
  int32_t unused[2];
  int32_t divisor;
  int32_t grid[49];  // 7 a row, row by row; cells beyond width x height are 0
  int32_t flags;     // CUSTOM_*
};
static_assert(sizeof(CustomFilterRecord) == 480, "the custom kernel record is 480 bytes");

// Parses the text of a ".FLT" file: header "width height divisor flags
// [ignored]" (at least three values) on its first line, then width*height
// integers. On success fills kernel (row by row) and the record's width,
// height, divisor (0 taken as 1), flags (CUSTOM_ABSOLUTE when the header's
// flags are non-zero) and grid (CUSTOM_FILEONLY when larger than 7 by 7);
// answers 1. On a malformed file answers 0 and leaves the record and kernel
// untouched.
int ParseCustomFilter(const char *text, size_t size, CustomFilterRecord *record, std::vector<int32_t> *kernel);
// The ".FLT" text of a kernel: "%4d %4d %4d %4d" header (width, height,
// divisor, absolute 0 or 1), then a row a line, "%4d" cells a blank apart.
std::string FormatCustomFilter(int width, int height, int divisor, int absolute, const int32_t *kernel);

// ---- The filters

// Fills dest with the extended row y: pixels x0 - reach .. x1 + reach of
// image row y (edge rows and columns repeated as the caller's bounds say).
// 0 or a negative result code, which ends the row.
typedef int (*FilterFetchProc)(void *context, uint8_t *dest, int y, int reach);

// What one filter run needs of its parameter block, read once at setup.
struct FilterOptions {
  int32_t command;  // FILTER_*
  int32_t radiusX, radiusY;
  int32_t level;    // Sharpen: 1-3; Unsharp: the limit 0-255
  int32_t choice1;  // Relief: the angle; Unsharp: the percent 0-500
  int32_t choice2;  // Relief: the colour
  // Custom: the kernel (kernelW x kernelH, row by row), its divisor and flags.
  const int32_t *kernel;
  int32_t kernelW, kernelH, divisor, absolute;
  uint8_t reliefColour[8];  // Relief Palette: the colour's bytes in pixel order
};

// One thread's working state of a filter run.
struct FilterWork {
  FilterOptions options{};
  int32_t kw = 0, kh = 0;  // kernel width and height
  int32_t reach = 0;       // kw / 2: extended rows hold n + 2 reach pixels
  int32_t pixelBytes = 0;
  int32_t span = 0;  // n, output pixels a row
  int32_t centreWeight = 0, shift = 0, divisor = 1, absolute = 0;
  std::vector<int32_t> kernel;  // Custom
  // Per extended byte: the sum of its column over the kh ring rows, at most
  // 255 * 65535, so 32 bits hold it; rowSums holds one row's window sums.
  std::vector<int32_t> columnSums, rowSums;
  std::vector<std::vector<uint8_t>> ring;  // kh extended rows
  int32_t ringStart = 0;                   // slot of the window's lowest row
  int32_t nextRow = 0;                     // the image row the next read fetches
  bool first = true;
  std::vector<int32_t> window, sorted;  // Smear, Oil: per byte, kw x kh values
  std::vector<uint8_t> explode;         // Explode
  uint32_t randState = 1;               // Explode's rand
};

// Prepares w for rows of n output pixels: kernel sizes from the radii in 64
// bits, refused (ZE_NOMEM) when the working memory would not fit. 0 or
// ZE_NOMEM. The next row computed is then a first row.
int FilterWorkSetup(FilterWork &w, const FilterOptions &options, int n, int pixelBytes);
// Output row y (n pixels) into out. Rows count from the bottom, so the
// window of row y spans rows y - (kh-1)/2 .. y + kh/2 (an even kernel reaches
// one row further toward the picture's top), and a custom kernel's first
// line weighs row y + kh/2, the top row as the picture shows it. On the first
// row the ring is primed from the window's lowest row; later rows must
// follow one by one. 0 or the fetch's code.
int FilterComputeRow(FilterWork &w, int y, uint8_t *out, FilterFetchProc fetch, void *context);

// ---- Erode

struct ErodeWork {
  int32_t s = 0, e = 0, kw = 0, ks = 0;
  int32_t pixelBytes = 0, span = 0;
  std::vector<std::vector<uint8_t>> source;  // ks source rows of n + 2e pixels
  std::vector<std::vector<uint8_t>> stage;   // kw stage-1 rows of n + 2s bytes
  std::vector<uint8_t> counts;               // per extended source column: at most ks
  std::vector<uint32_t> sums;                // stage-2 column sums
  int32_t sourceOldest = 0, stageOldest = 0;
  int32_t nextRow = 0;
  bool first = true;
};
// Softening reach s, erosion reach e (kw = 2s+1, ks = 2e+1). The counts are
// bytes, so e is held to ERODE_MAX_REACH (ks 255). 0, or ZE_NOMEM when the
// rows cannot be held.
enum : int32_t { ERODE_MAX_REACH = 127 };
int ErodeWorkSetup(ErodeWork &w, int s, int e, int n, int pixelBytes);
// Output row y: source row y's pixels with the alpha eroded and softened.
// The fetch is asked for reach e.
int ErodeComputeRow(ErodeWork &w, int y, uint8_t *out, FilterFetchProc fetch, void *context);
