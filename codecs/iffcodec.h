// Amiga IFF ILBM pictures: the chunk walk (FORM ILBM with BMHD, CMAP, CAMG
// and BODY), plane rows to pixels with ByteRun1 decoding, random access to
// uncompressed rows, and writing uncompressed files with a colour map for
// 8-bit images. Portable; the driver glue binds it to files and records.
#pragma once
#include "codecs/codec.h"
#include "codecs/dither.h"

// The BMHD chunk and what the other chunks told.
struct IffInfo {
  int32_t width = 0, height = 0;  // BMHD, unsigned 16-bit in the file
  int32_t origin[2] = {0, 0};     // x and y origin (signed 16-bit)
  int planes = 0;                 // 1..16 with a colour map or 1..8 grey, or 24
  int masking = 0;                // 0 none, 1 a mask plane follows the planes, 2 transparent colour, 3 lasso
  int compression = 0;            // 0 none, 1 ByteRun1
  int transparent = 0;
  int xAspect = 0, yAspect = 0;
  int pageWidth = 0, pageHeight = 0;
  uint32_t camg = 0;           // viewport mode, 0 when there is no CAMG
  int cmapEntries = 0;         // whole entries of the CMAP chunk (0: none)
  std::vector<uint8_t> cmap;   // red, green, blue per entry (at most 65,536 entries kept)
  bool colorMapped = false;    // pixels are indices into the colour map
  uint32_t imageFlags = 0;     // IF_ bits of the image record
  int32_t aspect[2] = {0, 0};  // aspect pair (y aspect x 100 / x aspect, 100); 0, 0: none
  int64_t bodyPos = 0;         // first byte of the BODY data
  uint32_t bodySize = 0;
  size_t planeRowBytes = 0;  // 2 x ((width + 15) / 16)
  size_t fileRowBytes = 0;   // plane rows of one image row, the mask plane included
};

// IffReadChunks and the checks of the open and file-information entries: walks
// the chunks from the reader's position, stops at the first BODY of an ILBM
// that has a BMHD, and checks what it found. No ILBM BODY before the end gives
// ZE_UNSUPPORTED; so do zero sizes or planes, HAM and extra-half-bright modes,
// plane counts 9..16 without a colour map and 17..23 or above 24, and unknown
// compression or masking. A short BMHD, CMAP or CAMG gives ZE_EOF.
int IffReadHeader(CodecReader &in, IffInfo *info);

// One open picture for reading.
struct IffReader {
  IffInfo info;
  CodecIO io{};
  CodecReader in;
  int wantBytes = 0;   // bytes per pixel delivered: 1, 3 or 4
  int nextRow = 0;     // next file row (top row first)
  int64_t seqPos = 0;  // where the next compressed row starts
  std::vector<uint8_t> fileRow, outRow;
  std::vector<uint8_t> chunky;    // blue, green, red per pixel of a 24-plane row
  std::vector<uint16_t> indices;  // one colour index per pixel of a row
  std::vector<uint8_t> table;     // 2^planes entries of wantBytes: the map, or a grey ramp
};

// OpenRead: reads the chunks of the file behind `io` and prepares rows of
// `wantBytes` (0: 3 with a colour map, else 1 for grey, 3 for 24 planes).
int IffOpenRead(IffReader *s, const CodecIO &io, int wantBytes);
// After Reopen: binds the new handle and restores the buffers Close freed.
int IffAttach(IffReader *s, const CodecIO &io);
void IffClose(IffReader *s);
// BeginRead and BeginReadRaw: positions at the BODY.
int IffBeginRead(IffReader *s);
// ReadNextRow and ReadNextRowRaw: the next row (top row first), converted; a
// null `row` skips it (compressed rows are still decoded to stay in step).
int IffReadNextRow(IffReader *s, uint8_t **row);
// ReadRows: columns first..last of image row `row` (row 0 the bottom row) of
// an uncompressed file; ZE_UNSUPPORTED for a compressed one.
int IffReadRows(IffReader *s, uint8_t *dst, int first, int last, int row);

// ByteRun1: decodes one row of `n` bytes from the reader into out. Runs are
// clamped to the row, a literal that passes the row's end is consumed but only
// its first bytes are kept, and -128 is skipped. ZE_EOF when the data end.
int ByteRun1DecodeRow(CodecReader &in, uint8_t *out, size_t n);

// Plane rows of one image row to colour indices (planes 1..16).
void IffPlanarToIndices(const uint8_t *planar, size_t planeRowBytes, int planes, int width, uint16_t *indices);
// 24 plane rows to blue, green, red pixels (planes 0-7 red, 8-15 green, 16-23 blue).
void IffPlanarToBgr(const uint8_t *planar, size_t planeRowBytes, int width, uint8_t *bgr);

// What the writer is asked to write.
struct IffWriteParams {
  int32_t width = 0, height = 0;
  int bits = 24;         // 8 (colour map) or 24
  int callerBytes = 4;   // bytes per pixel of the rows passed: 1, 3 or 4
  bool grey = false;     // 8 bits: the grey ramp instead of the colour cube
  bool diffuse = false;  // 8-bit colour: error diffusion instead of the ordered dither
  int32_t origin[2] = {0, 0};
  int32_t aspect[2] = {100, 100};  // the image's aspect pair
};

struct IffWriter {
  IffWriteParams params;
  CodecWriter out;
  DitherTables dither;
  std::vector<uint8_t> row, chunky, planar;
  size_t planeRowBytes = 0;
  uint64_t fileSize = 0;  // the final size, for reserving room
  int rowsWritten = 0;
};

// CreateWrite and IffWriteHeader: FORM ILBM, BMHD, CMAP for 8 bits, CAMG 0 and
// the BODY header. Rows are passed top row first.
int IffCreateWrite(IffWriter *w, const CodecIO &io, const IffWriteParams &params);
uint8_t *IffWriteBuffer(IffWriter *w);
int IffWriteNextRow(IffWriter *w);
int IffFinishWrite(IffWriter *w);
// Pixel indices (8 planes) or blue, green, red pixels (24 planes) to plane rows.
void IffChunkyToPlanar(const uint8_t *chunky, int bits, int width, size_t planeRowBytes, uint8_t *planar);
// The x and y aspect bytes of BMHD for an aspect pair.
void IffAspectBytes(int32_t num, int32_t den, int *xAspect, int *yAspect);
