// The 6 x 6 x 6 colour cube: its colour table, the ordered dither that both
// the display of palette screens and the image-file writers use, and error
// diffusion to n levels per channel for the writers. Portable; the tables a
// conversion changes live in the caller's DitherTables, so conversions on
// different threads share nothing (the display's tables are constants).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kCubeColors = 216;

// Cube index i has red (i mod 6) x 51, green ((i / 6) mod 6) x 51, blue
// ((i / 36) mod 6) x 51: index = 36 x blue level + 6 x green level + red level.
// Writes 216 four-byte entries blue, green, red, 0.
void FillCubePalette(uint8_t *table);

// The 16 x 16 threshold of column x and row y (0..50).
int DitherThreshold(int x, int y);

// One diffusion level: the level value nearest v (the lower on a tie) and v minus it.
struct DitherLevel {
  uint16_t value;
  int16_t error;
};

struct DitherTables {
  uint8_t quotient[256];        // v / 51: the cube level at or below v
  uint8_t remainder[256];       // v - 51 x quotient
  DitherLevel level[256];       // error diffusion, built by BuildDitherLevels
  std::vector<int16_t> errors;  // three errors per pixel carried to the next row
  int count = 0;                // pixels per row of the diffusion
};

// Fills the cube's quotient and remainder tables.
void InitDitherTables(DitherTables *t);

// The display's ordered dither: count pixels of bytesPerPixel bytes (3 or
// more: blue, green, red first) from src to cube indices in dst, a separate
// buffer. The first pixel is at column x0 of row y of the threshold pattern.
void DitherRowToCube(const uint8_t *src, int bytesPerPixel, uint8_t *dst, int count, int x0, int y);

// Ordered dither of a row of 4-byte pixels (blue, green, red, fourth byte) to
// cube indices, in place: output byte i overwrites the start of pixel i. The
// first pixel is at column x0, the row is row y of the threshold pattern.
void DitherRowOrdered(const DitherTables *t, uint8_t *row, int count, int x0, int y);

// Prepares error diffusion to `levels` levels per channel (2..256) over rows
// of `count` pixels and zeroes the carried errors. ZE_NOMEM when the error row
// cannot be had, ZE_UNSUPPORTED for levels outside 2..256 (one level would
// divide by zero).
int BuildDitherLevels(DitherTables *t, int count, int levels);

// Diffuses one row in place: each colour byte becomes a level value and the
// error goes 3/8 right, 3/8 down and 2/8 down-right. The fourth and later
// bytes of a pixel are left alone. Rows follow one another top to bottom (or
// bottom to top) as the caller passes them.
void DitherRowDiffuse(DitherTables *t, uint8_t *row, int count, int bytesPerPixel);

// After diffusion to 6 levels: each 4-byte pixel becomes its cube index, in place.
void MapRowToColorCube(uint8_t *row, int count);
