// Scitex CT files: CMYK images behind a 2048-byte header, each row stored
// top row first as cyan, magenta, yellow and black lines (values inverted,
// lines padded to even length). Header reading and writing and the line
// converters; rows go through the line-planar engine. Portable.
#pragma once
#include "codecs/lineplanar.h"

constexpr int kSctHeaderBytes = 2048;
constexpr int kSctPixelBytes = 5;  // delivered CMYK pixels with their fifth (alpha) byte
constexpr int kSctDefaultResolution = 300;

struct SctInfo {
  char name[81] = {};   // the name field, blanks kept
  int units = 0;        // 0 millimetres, 1 inches
  int separations = 0;  // 4
  int mask = 0;
  double physicalHeight = 0, physicalWidth = 0;
  int32_t width = 0, height = 0;
  int32_t resolution[2] = {0, 0};  // dots per inch, horizontal first; 0 when unknown
  int bits = 32;
  uint32_t imageFlags = 0;  // IF_CMYK | IF_TOPFIRST
  LinePlanarLayout layout;
};

// Reads and checks the 2048-byte header at the reader's position: "CT" at
// offset 80, four separations, readable size fields and a size of 1 to the
// codec maximum each way (else ZE_UNSUPPORTED); a short header gives ZE_EOF.
int SctReadHeader(CodecReader &in, SctInfo *info);
// OpenRead: reads the header of the file behind `io` and prepares reading of
// 5-byte pixels (any wanted size of 5 or less gives 5).
int SctOpenRead(LinePlanarFile *f, SctInfo *info, const CodecIO &io, int wantBytes);

// A physical size as 14 characters: sign, ".", eight significant digits, "E",
// the exponent's sign and two digits (value = 0.digits x 10^exponent).
void FormatScitexNumber(double value, char out[15]);

struct SctWriteParams {
  const char *name = "";  // the file's name and extension
  int32_t width = 0, height = 0;
  int callerBytes = 5;             // 4 or 5
  int32_t resolution[2] = {0, 0};  // dots per inch; 0 or less is taken as kSctDefaultResolution
};

// The header of a file (2048 bytes).
void SctMakeHeader(const SctWriteParams &params, uint8_t *header);
// CreateWrite: writes the header and prepares the writer; rows are passed top
// row first. `fileSize` receives the final size for reserving room.
int SctCreateWrite(LinePlanarWriter *w, const CodecIO &io, const SctWriteParams &params, uint64_t *fileSize);

// The line converters: pixel byte 0 = 255 - yellow, 1 = 255 - magenta,
// 2 = 255 - cyan, 3 = 255 - black, further bytes 0; writing inverts back.
// The file keeps 255 less the ink, so the pixel holds the ink amounts in the
// order yellow, magenta, cyan, black (as blue, green, red in an RGB pixel).
void SctLinesToPixels(const uint8_t *lines, size_t stride, int lineCount, int n, uint8_t *pixels, int pixelBytes);
void SctPixelsToLines(const uint8_t *pixels, int pixelBytes, int n, uint8_t *lines, size_t stride, int lineCount);
