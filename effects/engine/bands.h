// How an apply is split over processors, and the lasso's soft edge: the
// banding rule, the band rows, and the box average of the coverage ring.
// Portable: no windows.h; plain functions of their arguments.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Commands the lasso apply runs (numbers of the command list).
enum : int32_t {
  APPLY_COLOR = 2110,
  APPLY_RAMPS = 2111,
  APPLY_EFX = 2112,
  APPLY_UNDO = 6118,
  EFFECT_FIRST = 6300,      // glow, emboss, shadow, filters: 6300-6303
  EFFECT_POINTWISE = 6304,  // 6304-6308 read only their own row
  EFFECT_LAST = 6313,
};

// Whether an apply runs in bands: BAND_NO (one thread), BAND_YES, or
// BAND_NEEDSUNDO (it would band, but reads rows other bands change, and undo
// is off: one thread, after the message). Effects that read rows other than
// their own (6300-6303 and 6309-6313) read them from the undo step, so they
// band only with undo on; the colour and the effects 6304-6308 always band.
enum { BAND_NO = 0, BAND_YES = 1, BAND_NEEDSUNDO = 2 };
int BandingRule(int command, int processors, int win32s, int undoOn);

// The rows of each band for rows y0..y1 over n processors (at most one band
// a row): bands of (rows / n) rows from the top, the last one (the master's)
// taking the rest. first[i] and last[i]; the count is the result.
int SplitBands(int y0, int y1, int n, std::vector<int> &first, std::vector<int> &last);

// The soft edge: a ring of k = 2s + 1 mask rows of n = width + 2s bytes and
// running column sums.
struct LassoCoverageRing {
  std::vector<uint32_t> sums;  // one per mask column, plus one
  int write = 0;               // slot that receives the next mask row
  int oldest = 0;              // slot of the oldest row
  int first = 1;               // until the first coverage row
  int k = 0;                   // 2s + 1, 0 without softness
  std::vector<std::vector<uint8_t>> rows;
  // Per slot, the columns its row holds non-zero bytes in (lo > hi: none),
  // found when the row is taken in: only they are added and taken out.
  std::vector<int> lo, hi;
};
// Sets the ring up for softness s over mask rows of maskWidth bytes (at
// least 2s + 1, the window); 0, or -3 when it cannot be had: out of memory,
// narrower rows, or more than 2 GiB.
int InitCoverageRing(LassoCoverageRing &ring, int s, int maskWidth);
// One coverage row of `width` bytes: byte x is the truncated mean of the
// k x k window of mask bytes centred on it. The newest mask row must already
// be in slot `write`; advances the ring. Only the columns some mask row of
// the window touches are averaged, the rest cleared: *first and *last (when
// given) get the coverage bytes that may be non-zero (first > last: none).
void BoxAverageRow(LassoCoverageRing &ring, uint8_t *coverage, int width, int *first = nullptr, int *last = nullptr);
