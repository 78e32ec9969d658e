// "DRAS A" raster files: 24-bit RGB or 32-bit RGB with alpha, each row stored
// top row first as red, green, blue (and alpha) lines of width + 1 bytes.
// Header reading and writing and the line converters; rows are read, written
// and accessed at random through the line-planar engine. Portable.
#pragma once
#include "codecs/lineplanar.h"

constexpr int kDrasHeaderBytes = 141;       // data start with 3 channels
constexpr int kDrasAlphaHeaderBytes = 145;  // with 4 channels

struct DrasInfo {
  int32_t width = 0, height = 0;
  int channels = 0;         // 3 or 4
  int bits = 0;             // 24 or 32
  uint32_t imageFlags = 0;  // IF_TOPFIRST
  LinePlanarLayout layout;  // rows of the file
};

// Reads and checks the header at the reader's position: the signature "DRAS A"
// with its zero byte (else ZE_UNSUPPORTED), 3 or 4 channels and a size of 1 to
// 32767 each way (else ZE_UNSUPPORTED); a short header gives ZE_EOF.
int DrasReadHeader(CodecReader &in, DrasInfo *info);
// OpenRead: reads the header of the file behind `io` and prepares reading of
// rows of `wantBytes` bytes per pixel (0: the channels; else 1, 3 or 4).
int DrasOpenRead(LinePlanarFile *f, DrasInfo *info, const CodecIO &io, int wantBytes);

// The header of a file of the given size and channels (141 or 145 bytes).
void DrasMakeHeader(int32_t width, int32_t height, int channels, uint8_t *header);

// CreateWrite: writes the header for a 24- or 32-bit image (rows passed at
// `callerBytes` 1, 3 or 4, top row first) and prepares the writer. `fileSize`
// receives the final size for reserving room.
int DrasCreateWrite(LinePlanarWriter *w, const CodecIO &io, int32_t width, int32_t height, int bits, int callerBytes,
                    uint64_t *fileSize);

// The line converters: pixel byte 0 (blue) = blue line, 1 = green line, 2 =
// red line, 3 = alpha line (0 when the file has 3 lines); one byte per pixel
// is grey (b + g + r + 2) / 3. Writing is the reverse, an alpha line from a
// pixel without one is 0.
void DrasLinesToPixels(const uint8_t *lines, size_t stride, int lineCount, int n, uint8_t *pixels, int pixelBytes);
void DrasPixelsToLines(const uint8_t *pixels, int pixelBytes, int n, uint8_t *lines, size_t stride, int lineCount);
