// Windows and OS/2 device-independent bitmaps: reading bitmap files and DIBs
// held in memory (with or without the 14-byte file header), random access to
// rows, in-place row updates, packed DIBs for the bitmap loaders, and writing
// uncompressed files. Portable; the driver glue binds it to files and records.
#pragma once
#include "codecs/codec.h"
#include "codecs/dither.h"

// Shown with the path when a file is not a bitmap the reader takes.
constexpr const char *kBmpNotBmpText = "This Is Not a BMP Type Image";

// The information header in its 40-byte form, whatever form the file holds.
struct BmpHeader {
  uint32_t size;          // as stored: 12 (OS/2 core), 40, 52, 56, 64, 108 or 124
  int32_t width, height;  // as stored: a negative height means top row first
  uint16_t planes, bits;
  uint32_t compression;  // 0, or 3 (bit fields) for 32-bit rows laid out as 0
  uint32_t imageSize;    // filled when the file has 0: row bytes x height
  int32_t xPelsPerMeter, yPelsPerMeter;
  uint32_t clrUsed;  // filled when the file has 0: the colour count
  uint32_t clrImportant;
};

// What a bitmap holds, as the driver's open and file-information entries report it.
struct BmpInfo {
  BmpHeader header;
  bool fileHeader;           // the DIB began with "BM"
  bool core;                 // 12-byte header with 3-byte colour entries
  int32_t width, height;     // height positive
  int bits;                  // 1, 4, 8, 16, 24 or 32
  int colors;                // colour-table entries (DibNumColors), 0 above 8 bits
  uint32_t imageFlags;       // IF_ bits of the image record
  int32_t resolution[2];     // dots per inch, horizontal first; 0 when the file has none
  int32_t aspect[2];         // aspect pair (numerator, 100); 0, 0 when the file has none
  int64_t start;             // position of the DIB: its file header or information header
  int64_t dataOffset;        // position of the first pixel byte
  size_t fileRowBytes;       // ((width x bits + 31) / 32) x 4
  uint8_t palette[256 * 4];  // blue, green, red, 0; entries from `colors` on are black
  // 16-bit pixels, and 32-bit ones whose bit fields are not the plain byte
  // layout, are taken apart by these red, green and blue masks.
  bool bitFields;
  uint32_t masks[3];
};

// Reads and checks the headers and colour table of the DIB at the reader's
// position (ReadDibHeader and GetDibInfo). Supported: header sizes 12, 40, 52,
// 56, 64, 108 and 124 (bit-field masks follow a 40-byte header, and lie
// inside the longer ones); 1, 4, 8, 16, 24 and 32 bits; compression 0, and
// bit fields on 16- and 32-bit pixels (16 bits without them are 5-5-5); a
// negative height (top row first). Run-length bitmaps and
// other depths give ZE_UNSUPPORTED, a short header ZE_EOF; the detail is in
// CodecErrorText. Leaves the reader at the first pixel byte.
int BmpReadHeader(CodecReader &in, BmpInfo *info);

// One open bitmap: sequential and random reading, in-place updates.
struct BmpReader {
  BmpInfo info{};
  CodecIO io{};
  CodecReader in;
  CodecPatchWriter out;
  int wantBytes = 0;      // bytes per pixel delivered: 1, 3 or 4
  int nextRow = 0;        // next row of sequential reading, in file order
  bool wrote = false;     // in-place writes since the reader's buffer was filled
  int64_t fileSize = -1;  // at open, -1 when unknown; in-place writes stay within it
  std::vector<uint8_t> fileRow, outRow;
  uint8_t colors[256 * 4];  // the palette in the delivered bytes per pixel
};

// OpenRead: reads the header of the file behind `io` (positioned at the DIB)
// and prepares rows of `wantBytes` bytes per pixel (0: 4 for palette files,
// else the file's 3 or 4; 3 for 16-bit files). ZE_NOMEM, ZE_EOF, ZE_UNSUPPORTED.
int BmpOpenRead(BmpReader *s, const CodecIO &io, int wantBytes);
// After the file was closed and opened again (Reopen): binds the new handle
// and restores the buffers Close freed. ZE_NOMEM.
int BmpAttach(BmpReader *s, const CodecIO &io);
// Close: frees the row buffers (the state stays for the caller to free).
void BmpClose(BmpReader *s);

// BeginRead and BeginReadRaw: positions at the first row in file order.
int BmpBeginRead(BmpReader *s);
// ReadNextRow and ReadNextRowRaw: the next row in file order, converted; with
// a null `row` the row is skipped. The row stays valid until the next call.
int BmpReadNextRow(BmpReader *s, uint8_t **row);
// ReadRows: columns first..last of image row `row` (row 0 the bottom row) into
// dst at the delivered bytes per pixel.
int BmpReadRows(BmpReader *s, uint8_t *dst, int first, int last, int row);
// WriteRows: writes columns first..last of image row `row` from src (delivered
// bytes per pixel) into the file in place; a null src writes out what is
// gathered. Only files without a palette (ZE_UNSUPPORTED otherwise), and only
// rows the file holds (ZE_EOF otherwise).
int BmpWriteRows(BmpReader *s, const uint8_t *src, int first, int last, int row);

// The header block of a packed DIB (40-byte header and the colour table in
// 4-byte entries) for a bitmap; bottom-up, compression 0.
void BmpMakeDibHeader(const BmpInfo &info, std::vector<uint8_t> *block);
// LoadBmpFile's reading: the whole DIB at the position of `io` as one packed
// DIB (header block then the rows, bottom row first).
int BmpReadPackedDib(const CodecIO &io, std::vector<uint8_t> *dib);
// CreateDibPalette's palette for bitmaps without a colour table: 256 entries
// (blue, green, red, 0), red fastest in steps of 32, then green in steps of
// 32, then blue in steps of 64.
void DibDefaultPalette(uint8_t *table);

// What the writer is asked to write.
struct BmpWriteParams {
  int32_t width = 0, height = 0;
  int bits = 24;                   // 8, 24 or 32
  int callerBytes = 4;             // bytes per pixel of the rows passed: 1, 3 or 4
  bool grey = false;               // 8 bits: the grey ramp instead of the colour cube
  bool diffuse = false;            // 8-bit colour: error diffusion instead of the ordered dither
  bool topFirst = false;           // rows come top row first: a top-down file
  int32_t resolution[2] = {0, 0};  // dots per inch; 0 writes 0 pixels per metre
};

struct BmpWriter {
  BmpWriteParams params;
  CodecWriter out;
  DitherTables dither;
  std::vector<uint8_t> row, fileRow;
  size_t fileRowBytes = 0;
  uint64_t fileSize = 0;  // the final size, for reserving room
  int rowsWritten = 0;
};

// CreateWrite: writes the file header, information header and palette.
// ZE_UNSUPPORTED for a depth or size the format cannot hold, ZE_SYSTEM when a
// write falls short, ZE_NOMEM.
int BmpCreateWrite(BmpWriter *w, const CodecIO &io, const BmpWriteParams &params);
// BeginWrite and WriteNextRow: where the caller puts the next row
// (width x callerBytes bytes; the writer may change it).
uint8_t *BmpWriteBuffer(BmpWriter *w);
// Takes the row in the buffer: dithers or converts it and writes it.
int BmpWriteNextRow(BmpWriter *w);
// FinishWrite: writes out what is buffered. ZE_SYSTEM when a write fell short,
// ZE_EOF when fewer rows than the height were passed.
int BmpFinishWrite(BmpWriter *w);
