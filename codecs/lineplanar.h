// Files whose rows are stored as separate channel lines ("DRAS A" and Scitex
// CT): buffered sequential reading, random access by row and span, in-place
// span writes and sequential writing, over a layout and two row converters
// that each format supplies. Portable.
#pragma once
#include "codecs/codec.h"

// Converts n pixels between a row's channel lines (line c at lines + c x
// stride) and interleaved pixels of `pixelBytes` bytes.
typedef void (*LinesToPixelsProc)(const uint8_t *lines, size_t stride, int lineCount, int n, uint8_t *pixels,
                                  int pixelBytes);
typedef void (*PixelsToLinesProc)(const uint8_t *pixels, int pixelBytes, int n, uint8_t *lines, size_t stride,
                                  int lineCount);

struct LinePlanarLayout {
  const char *format = "";  // the format's name, for messages
  int32_t width = 0, height = 0;
  int lines = 0;          // channel lines per row
  size_t lineBytes = 0;   // bytes of a line: the pixels and what follows them
  size_t rowBytes = 0;    // lines x lineBytes
  int64_t dataStart = 0;  // file position of the first row
  size_t endSlack = 0;    // bytes the last row may lack at the end of the file (never pixels)
  bool topFirst = true;   // the first row of the file is the top row
  LinesToPixelsProc toPixels = nullptr;
  PixelsToLinesProc toLines = nullptr;
};

// One open file for reading, random access and in-place writes.
struct LinePlanarFile {
  LinePlanarLayout layout;
  CodecIO io{};
  CodecReader in;
  CodecPatchWriter out;
  bool wrote = false;     // in-place writes since the reader's buffer was filled
  int64_t fileSize = -1;  // at open, -1 when unknown; in-place writes stay within it
  int wantBytes = 0;      // bytes per pixel delivered and taken
  int nextRow = 0;        // next row of sequential reading, in file order
  std::vector<uint8_t> fileRow, outRow;
};

// Prepares reading of the file behind `io` with the given layout (the format's
// open has read and checked the header). ZE_NOMEM.
int LinePlanarOpen(LinePlanarFile *f, const CodecIO &io, const LinePlanarLayout &layout, int wantBytes);
// After Reopen: binds the new handle and restores the buffers Close freed.
int LinePlanarAttach(LinePlanarFile *f, const CodecIO &io);
// Close: frees the buffers; the state stays for the caller to free.
void LinePlanarClose(LinePlanarFile *f);
// BeginRead and BeginReadRaw: back to the first row.
int LinePlanarBeginRead(LinePlanarFile *f);
// ReadNextRow and ReadNextRowRaw: the next row in file order, converted (valid
// until the next call); a null `row` skips it. Short data give ZE_EOF, except
// for the non-pixel bytes a file's last row may lack, which read as 0.
int LinePlanarReadNextRow(LinePlanarFile *f, uint8_t **row);
// ReadRows: columns first..last of image row `row` (row 0 the bottom row).
int LinePlanarReadRows(LinePlanarFile *f, uint8_t *dst, int first, int last, int row);
// WriteRows: writes columns first..last of image row `row` from src in place
// (rows past the end of the file give ZE_EOF); a null src writes out what is
// gathered.
int LinePlanarWriteRows(LinePlanarFile *f, const uint8_t *src, int first, int last, int row);

// Sequential writing after the format has written its header through `out`.
struct LinePlanarWriter {
  LinePlanarLayout layout;
  CodecWriter out;
  int callerBytes = 0;
  int rowsWritten = 0;
  std::vector<uint8_t> row, fileRow;
};

// Sets up the row buffers once the header is in `w->out`. ZE_NOMEM.
int LinePlanarBeginWriter(LinePlanarWriter *w, const LinePlanarLayout &layout, int callerBytes);
// BeginWrite and WriteNextRow: where the caller puts the next row, in file order.
uint8_t *LinePlanarWriteBuffer(LinePlanarWriter *w);
int LinePlanarWriteNextRow(LinePlanarWriter *w);
// FinishWrite: ZE_SYSTEM when a write fell short, ZE_EOF when rows are missing.
int LinePlanarFinishWrite(LinePlanarWriter *w);
