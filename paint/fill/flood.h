// The flood of the fill tools: a scan-line flood over rows that a caller
// loads, with the seed, border and smart inside tests run over the loaded
// columns of a row at a time. Portable (no windows.h): the program binds it to the image
// rows and the fill masks, the tests to plain buffers.
#pragma once
#include <cstddef>
#include <cstdint>

// FLOOD_OPEN: every pixel passes, so the visited bits alone bound the area
// and the flood reads no pixels (load may give none). A binding that marks
// the pixels failing the real test as visited beforehand (FloodMarkOutside),
// a row at a time as the flood first reaches it, floods the same area over
// one bit a pixel: a maze that crosses every row thousands of times pages
// the picture once, not once a crossing.
enum : int32_t { FLOOD_OPEN = 0, FLOOD_SEED = 2501, FLOOD_BORDER = 2502, FLOOD_SMART = 2503 };

// Which pixels belong to the area. target: the seed colour (seed, smart) or
// the border colour (border), pixelBytes bytes, the last one an alpha byte.
struct FloodTest {
  int32_t kind;        // FLOOD_*
  int32_t pixelBytes;  // 1..8
  int64_t limit2;      // smart: the squared similarity limit
  uint8_t target[8];
};

// The rows the flood reads and the spans it fills. load makes columns
// *x0..*x1 of row y current, and may make more: it sets *x0 and *x1 to the
// columns it holds. *pixels and *visited point at the row from column first
// on (pixelBytes a pixel; bit 7 of byte 0 the first column), valid over the
// columns held until a load of another row. A load of the row that is current
// adds columns to it and keeps those it held as they are (their visited bits
// and filled pixels), so a binding that reads and writes whole bytes of the
// visited row holds columns on 8-column bounds. The flood asks only for the
// columns around the segments it visits, so a visit costs about its span's
// length, not the row's. fill is told each span [x0, x1] of the current row
// after its visited bits were set in *visited. cancel is asked every few
// rows (null: never). load, fill and cancel return 0 to go on, else the code
// that ends the flood.
struct FloodIO {
  void *context;
  int32_t first, last, top, bottom;  // the area's columns and rows
  int (*load)(void *context, int y, int *x0, int *x1, const uint8_t **pixels, uint8_t **visited);
  int (*fill)(void *context, int x0, int x1, int y);
  int (*cancel)(void *context);
  size_t stackLimit;  // most segments the stack may hold (0: as memory allows)
};

// Pixels from column x on, stepping by dir (+1 or -1), that pass the test
// and are not visited, up to and including column stop. pixels and visited
// hold the row from column first on.
int FloodRun(const FloodTest &test, const uint8_t *pixels, const uint8_t *visited, int first, int x, int dir, int stop);

// Sets bit `bit` + i of bits (most significant bit first) for each of the
// n pixels from pixels on that fails the test; other bits stay as they are.
void FloodMarkOutside(const FloodTest &test, const uint8_t *pixels, int n, uint8_t *bits, int bit);

// Floods the 4-connected area of (x, y): 0; -3 (out of memory) when the
// segment stack cannot grow, the spans filled so far kept; or the first
// non-zero code of load, fill or cancel.
int FloodFill(const FloodTest &test, const FloodIO &io, int x, int y);

// ---- Grow, shrink and smoothing of the fill's mask, one row at a time over
// three rows of bytes.

// Mask rows as bytes 0 or 1, each with one byte before column 0 and one after
// column n - 1 (above, row and below point at column 0). out[i] := 1 when the
// 3 x 3 neighbourhood holds any 1 (grow) or only 1s (shrink), else 0.
void GrowShrinkRow(const uint8_t *above, const uint8_t *row, const uint8_t *below, uint8_t *out, int n, int grow);
// Alpha rows of bytes, each with one byte before column 0 and one after
// column n - 1: out[i] := (the 1 2 1 / 2 4 2 / 1 2 1 weighted sum + 8) / 16.
void SmoothAlphaRow(const uint8_t *above, const uint8_t *row, const uint8_t *below, uint8_t *out, int n);
