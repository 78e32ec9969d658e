// The thumbnail sampler: the size a picture gets inside a bounding box by its
// pixel aspect and the screen's, and the nearest-pixel sampling (steps with a
// fraction in 1/256) of its rows into that size. One rule for the file
// dialogs' preview, the browser and the contact sheets. Portable: no windows.h.
#pragma once
#include <cstdint>

struct CMYKTables;

// The thumbnail's size and the two axes' ratios (target term, source term).
struct ThumbnailPlan {
  int32_t width, height;     // of the thumbnail, 1 or more each
  int64_t hTarget, hSource;  // horizontal ratio pair
  int64_t vTarget, vSource;  // vertical ratio pair
};

// Plans a W x H picture of pixel aspect `imageAspect` (x 100) in a box of
// boxW x boxH on a screen of aspect `screenAspect` (x 100). Aspects of 0 or
// less read as 100; every product is taken in 64 bits and each side is at
// least one pixel. False when the picture or the box is empty.
bool PlanThumbnail(int64_t W, int64_t H, int boxW, int boxH, int imageAspect, int screenAspect, ThumbnailPlan *plan);

// One axis stepped by a ratio: every source pixel (enlarging) or output pixel
// (shrinking) is followed by step or step - 1 more, as the accumulator of the
// fraction carries.
struct ThumbnailAxis {
  int64_t step;
  int32_t fraction;  // 1/256 units
  bool shrink;
};
ThumbnailAxis MakeThumbnailAxis(int64_t target, int64_t source);

// The horizontal pass: a source row of W 32-bit pixels into an output row of w.
void SampleThumbnailRow(const uint32_t *source, int W, uint32_t *out, int w, const ThumbnailAxis &axis);

// Where the rows come from. read() fills the W 32-bit pixels of source row
// `index` (in the order it is given: the caller's numbering), converted and,
// when the file says so, mirrored; skip() drops the next row of a sequential
// source (0 for random access); both answer 0 or a result code that ends the
// sampling. stop() answers non-zero to cancel; shown() is told after every
// output row (the caller refreshes a box every so often). Any may be null
// except read.
struct ThumbnailRows {
  void *ctx;
  int (*read)(void *ctx, int64_t index, uint32_t *row);
  int (*skip)(void *ctx);
  int (*stop)(void *ctx);
  void (*shown)(void *ctx, int rowsDone);
};

// Samples a W x H source into out (plan.width x plan.height pixels, row k the
// source's row numbering). bottomUp: the source delivers its last row first
// (rows stored top first), so output starts at the last row and the source
// at H - 1. row is scratch of W pixels. 0, -1 when stopped, or read's code;
// the rows done so far stay in out.
int SampleThumbnail(const ThumbnailPlan &plan, int64_t W, int64_t H, bool bottomUp, const ThumbnailRows &rows,
                    uint32_t *row, uint32_t *out);

// A row as a driver delivers it (W pixels of `bytes` each: 1 grey, 3 or 4
// blue, green, red; CMYK of 4 or 5 when cmyk) made 32-bit blue, green, red,
// 0 in place; the buffer holds W x max(bytes, 4). CMYK goes through the
// tables (CMYK to RGB); mirrored rows are reversed.
void WidenThumbnailRow(uint8_t *row, int W, int bytes, bool cmyk, const CMYKTables *tables, bool mirrored);
