// The resampling engine: scales a block of pixels by cubic convolution where
// it grows and by area averaging where it shrinks, in 8.8 fixed point (256 is
// one source pixel), and the row primitives that the paste resamplers share.
// Blocks and rows are tightly packed; every byte is a channel of its own, any
// number of bytes a pixel. Portable: no windows.h.
#pragma once
#include <cstddef>
#include <cstdint>

struct ResampleSize {
  int32_t width, height;
};

// The cubic weights: four rows of 256 phases (row 0 the tap two pixels ahead,
// 1 the next pixel, 2 the current, 3 the one behind; rows 0 and 3 subtract).
// Filters address it through the start of row 3 (kResampleRow3).
constexpr int kResampleTableSize = 1024;
constexpr int kResampleRow3 = 768;

// Fills table (1024 weights) for sharpness a (the cubic parameter is -a),
// count phases a row, step apart in the table; count and step are 256.
void BuildResampleWeights(uint16_t *table, double a, int count, int step);
// The table for a sharpness setting (1-100; negative means 75), built once per
// value and never changed afterwards, so that threads filtering with one table
// are never disturbed by another value's build. Returns row 3's start.
const uint16_t *ResampleWeights(int factor);
// How many tables have been built in this process (tests).
int ResampleWeightBuilds();

// Scales src (srcSize, bpp bytes a pixel) into dst (dstSize) with the weights
// of sharpness factor, in bands of target rows on up to `bands` threads; the
// result is the same byte for byte at every band count. 0 success, 0 at once
// when either pointer is null, ZE_NOMEM (-3) when working rows cannot be had,
// ZE_UNSUPPORTED when a size is below one pixel or bpp below one.
int ResampleBlock(int factor, const ResampleSize &srcSize, const uint8_t *src, const ResampleSize &dstSize,
                  uint8_t *dst, int bpp, int bands);

// The same paths a row at a time, for sources read row by row and targets
// written row by row: read gives source row y (0 the top; asked in
// nondecreasing order, the same row possibly twice) as a pointer valid until
// the next read, and returns 0 or an error; put takes target row t (in
// order, 0 the top) and returns 0 to go on, 1 when it wants no more rows, or
// an error, which ends the run with it.
enum : int { RESAMPLE_NEAREST = 1, RESAMPLE_LINEAR = 2, RESAMPLE_CUBIC = 3 };
struct ResampleStream {
  int (*read)(void *source, int y, const uint8_t **row);
  void *source;
  int (*put)(void *target, int t, const uint8_t *row);
  void *target;
};
// kind: RESAMPLE_NEAREST takes the source pixel under each target pixel's
// centre; RESAMPLE_LINEAR stretches by linear blends (shrinks by area means);
// RESAMPLE_CUBIC as ResampleBlock, with weights (null: the default sharpness).
int ResampleRows(int kind, const ResampleSize &src, const ResampleSize &dst, int bpp, const uint16_t *weights,
                 const ResampleStream &io);
// Target rows first..end - 1 alone, the same bytes as those rows of the
// whole run: the source is read from where they need it, so that bands of a
// source read at any row can run side by side, each with its own reader.
int ResampleRowRange(int kind, const ResampleSize &src, const ResampleSize &dst, int bpp, const uint16_t *weights,
                     const ResampleStream &io, int first, int end);

// The two paths on one thread (scales are target / source, both positive):
// the vertical reduction by area average and the vertical enlargement (or
// 1:1) by the four-row cubic ring. weights: ResampleWeights' result.
int ResampleBufferDown(const uint8_t *src, uint8_t *dst, int srcW, int srcH, int dstW, int dstH, double hs, double vs,
                       int bpp, const uint16_t *weights);
int ResampleBufferUp(const uint8_t *src, uint8_t *dst, int srcW, int srcH, int dstW, int dstH, double hs, double vs,
                     int bpp, const uint16_t *weights);

// Steps of the row primitives. Area step for a reduction by scale s <= 1:
// t = 1 / s source pixels an output, whole and frac (1/256) parts, divisor
// t x 256. Cubic step for an enlargement by s >= 1: phase step, error limit
// and error increment, whose mean phase step is exactly 256 / s.
struct AreaStep {
  int whole, frac, divisor;
};
struct CubicStep {
  int phase, limit, increment;
};
AreaStep AreaStepFor(double scale);
CubicStep CubicStepFor(double scale);
// Linear step for an enlargement by s >= 1: each source pixel makes `whole`
// target pixels, one more whenever the 1/256 fraction carries.
struct LinearStep {
  int whole, frac;
};
LinearStep LinearStepFor(double scale);
// The source pixel (row or column) under the centre of target pixel t when
// srcCount pixels become dstCount.
int NearestSource(int t, int srcCount, int dstCount);

// Row primitives ("whole1" is the area step's whole part minus one).
void StretchRowLinear(const uint8_t *src, uint8_t *dst, int srcW, int dstW, int whole, int frac, int bpp);
void StretchRowLinearAdd(const uint8_t *src, uint32_t *sums, int srcW, int dstW, int whole, int frac, int bpp);
void StretchRowLinearAdd(const uint8_t *src, uint64_t *sums, int srcW, int dstW, int whole, int frac, int bpp);
// (a x wa + b x wb + divisor / 2) / divisor for count bytes.
void BlendRowPair(const uint8_t *a, const uint8_t *b, uint8_t *dst, size_t count, int wa, int wb, int divisor);
void ShrinkRowAverage(const uint8_t *src, uint8_t *dst, int srcW, int dstW, int whole1, int frac, int divisor, int bpp);
void ShrinkRowAverageAdd(const uint8_t *src, uint32_t *sums, int srcW, int dstW, int whole1, int frac, int bpp);
void ShrinkRowAverageAdd(const uint8_t *src, uint64_t *sums, int srcW, int dstW, int whole1, int frac, int bpp);
// Each byte min(255, (acc x 256 + share x cur + divisor / 2) / divisor); acc
// keeps cur's remainder, cur - (share x cur + 128) / 256.
void EmitShrunkRow(const uint32_t *cur, uint32_t *acc, uint8_t *dst, size_t count, int share, int64_t divisor);
void EmitShrunkRow(const uint64_t *cur, uint64_t *acc, uint8_t *dst, size_t count, int share, int64_t divisor);
void StretchRowCubic(const uint8_t *src, uint8_t *dst, int srcW, int dstW, int phaseStep, int errorIncrement,
                     int errorLimit, const uint16_t *weights, int bpp);
void StretchRowCubicAdd(const uint8_t *src, uint32_t *sums, int srcW, int dstW, int phaseStep, int errorIncrement,
                        int errorLimit, const uint16_t *weights, int bpp);
void StretchRowCubicAdd(const uint8_t *src, uint64_t *sums, int srcW, int dstW, int phaseStep, int errorIncrement,
                        int errorLimit, const uint16_t *weights, int bpp);
void BlendRowsCubic(const uint8_t *prev, const uint8_t *cur, const uint8_t *next, const uint8_t *next2, uint8_t *dst,
                    size_t count, int phase, const uint16_t *weights);
