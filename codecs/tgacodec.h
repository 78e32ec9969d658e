// Truevision Targa codec: header and colour map, version 2.0 extension area and
// footer, run-length packets, and rows converted between the file's pixels and
// the program's pixel forms. The driver glue binds it to the image record and
// file handles. Portable: no windows.h.
#pragma once
#include "codecs/codec.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// Shown with the path ("%s %s") when a file is refused as a Targa file.
constexpr char kTgaNotTgaText[] = "This Is Not a TGA Type Image";
// The footer's signature; its terminating NUL is part of the 18 bytes on disk.
constexpr char kTgaSignature[] = "TRUEVISION-XFILE.";
constexpr int kTgaHeaderSize = 18;
constexpr int kTgaExtensionSize = 495;
constexpr int kTgaFooterSize = 26;

// The 18-byte file header, one field each (little-endian on disk).
struct TgaHeader {
  uint8_t idLength;
  uint8_t colorMapType;  // 0 none, 1 present
  uint8_t imageType;     // 1, 2, 3 plain; 9, 10, 11 run-length
  uint16_t mapFirst;     // colour-map first index
  uint16_t mapLength;    // colour-map entries in the file
  uint8_t mapEntryBits;  // 15, 16, 24 or 32
  uint16_t xOrigin, yOrigin;
  uint16_t width, height;
  uint8_t pixelDepth;
  uint8_t descriptor;  // bits 0-3 alpha bits, 0x10 right to left, 0x20 top row first
};

// Header, image id, extension area and footer of one file (or of the save
// options): a plain block, copied freely. Text fields are NUL-terminated.
struct TgaHeaderBlock {
  TgaHeader header;
  uint8_t id[256];  // image id: header.idLength bytes, then NUL
  // extension area
  uint16_t extSize;
  char author[41];
  char comments[4][81];
  uint16_t dateTime[6];  // month, day, year, hour, minute, second
  char jobName[41];
  uint16_t jobTime[3];  // hours, minutes, seconds
  char softwareId[41];
  uint16_t versionNumber;
  char versionLetter;
  uint32_t keyColor;  // alpha:red:green:blue; on disk its bytes are blue, green, red, alpha
  uint16_t aspectNum, aspectDen;
  uint16_t gammaNum, gammaDen;
  uint32_t colorCorrectionOffset, stampOffset, scanLineOffset;
  uint8_t attributesType;
  // footer
  uint32_t extOffset, devOffset;
  char signature[18];
  uint8_t stampWidth, stampHeight;  // the postage stamp's size bytes, when it has one
  int extFlag;                      // 1: write (or update) the extension area with the file
};

// What the caller supplies for the extension area when it is written.
struct TgaStamp {
  uint16_t dateTime[6];    // now, local time: month 1-12, day, year with century, hour, minute, second
  const char *frameTitle;  // software id: at most 39 characters, cut at the first ':' (null: empty)
  uint16_t version[2];     // the program's file version as GetOwnFileVersion gives it (1.2.3: 1 and 23);
                           // stored as major * 100 + minor
  uint8_t keyColor[4];     // blue, green, red, alpha
  uint16_t aspectNum, aspectDen;
  uint16_t gammaPercent;  // MonitorGammaPercent when calibration is on, else 100
};

// Reading state of one open file: allocate it with new TgaDecoder() (it holds
// vectors, so never a zeroed raw block); the caller frees it after TgaClose.
// One thread at a time.
struct TgaDecoder {
  TgaHeaderBlock block;
  CodecReader in;
  int width, height;
  int fileBits, fileBytes, wantedBytes;
  int form;  // the file's pixel form (internal)
  bool colorMapped, rle;
  uint8_t origin;  // descriptor bits 0x20 and 0x10
  uint32_t imageFlags;
  size_t rowUnits;  // pixels of a file row; bytes for depths below 8
  size_t fileRowBytes, wantedRowBytes;
  int64_t firstPixel;
  std::vector<uint8_t> fileRow, outRow;
  uint8_t palette[256 * 4];  // entries already in the wanted bytes per pixel (stride 4)
  int nextRow;               // next file row of sequential reading
  bool opened;               // the header was read and accepted
  bool attached;             // bound to an open file (TgaClose unbinds, TgaAttach binds again)
  // run-length state carried from row to row
  unsigned pending;
  bool pendingRun;
  uint8_t runPixel[4];
  // in-place writes gathered before they go to the file
  std::vector<uint8_t> gather;
  int64_t gatherPos;
  size_t gatherLen;
};

// mode bits for TgaOpenRead
enum : unsigned {
  kTgaKeepBlock = 32,  // keep the header block's extension fields already in the decoder
};

// Writing state of one file being written: new TgaEncoder(), as above.
struct TgaEncoder {
  TgaHeaderBlock block;
  CodecWriter out;
  int width, height, fileBits, fileBytes, callerBytes;
  int callerForm;
  bool rle;
  size_t fileRowBytes, callerRowBytes;
  int rowsWritten;
  int rowsPerLoad, rowsInLoad;
  std::vector<uint8_t> callerRow, load, packets;
};

struct TgaWriteParams {
  int width, height;
  int bitsPerPixel;  // 8 (grey), 16, 24 or 32
  int callerBytes;   // bytes per pixel of the rows passed: 1 grey, 2 5-5-5, 3 BGR, 4 BGRA
  bool rle;          // types 10 and 11 (ImageFlags 0x1)
  bool topFirst;     // ImageFlags 0x8 after the save-origin settings: rows are passed top first
  bool rightToLeft;  // ImageFlags 0x4: rows are passed mirrored
  uint16_t xOrigin, yOrigin;
};

// ZE_OK, or ZE_UNSUPPORTED when the header is not one this codec reads (detail in
// CodecErrorText).
// Beyond the type rules it refuses zero or too large sizes, depths it cannot
// read and colour maps it cannot expand.
int TgaCheckHeader(const TgaHeader &h);
// The 18 header bytes, field by field.
void TgaParseHeader(const uint8_t raw[kTgaHeaderSize], TgaHeader *h);
void TgaFormatHeader(const TgaHeader &h, uint8_t raw[kTgaHeaderSize]);
// Reads the header and the image id straight from io (unbuffered, so io stays
// positioned right after the id). id: 256 bytes, receives the id and a NUL
// (empty when there is none), or null to skip it. ZE_OK or ZE_EOF.
int TgaReadHeader(const CodecIO &io, TgaHeader *h, uint8_t *id);
// Reads header and id from the start of the file, then the footer and, when it
// is valid, the extension area; leaves the reader after the id. ZE_OK or ZE_EOF.
int TgaReadFooter(CodecReader &in, TgaHeaderBlock *b);
// The file's ImageFlags as the header gives them (not the read-only bits).
uint32_t TgaImageFlags(const TgaHeader &h, bool extensionArea);

// Opens a file for reading: header, footer, checks, colour map, row buffers.
// wantedBytes: 1-4 bytes per pixel of the rows handed out, 0 as stored (but
// 4 for 24-bit colour maps, and for grey files of 16 bits, whose pixels are
// a grey level and its alpha).
// ZE_OK; ZE_UNSUPPORTED when refused (show kTgaNotTgaText and the path);
// ZE_EOF when the file ends early; ZE_NOMEM.
int TgaOpenRead(TgaDecoder *d, const CodecIO &io, int wantedBytes, unsigned mode);
// Binds the decoder to its file again after the glue reopened it; the header,
// geometry and palette kept, random access and reading from TgaBeginRead work.
void TgaAttach(TgaDecoder *d, const CodecIO &io);
// Writes out rows gathered by TgaWriteRows, frees the buffers and unbinds the
// file (the glue closes it). ZE_OK, or ZE_SYSTEM when the gathered rows could
// not be written.
int TgaClose(TgaDecoder *d);
// Sequential reading in file order. *row receives the next row in the wanted
// bytes per pixel, valid until the next call; a null row skips one. Rows are
// as the file stores them: the caller maps top-first files and mirrors
// right-to-left ones (flags 0x8 and 0x4). The same pair serves raw reading.
int TgaBeginRead(TgaDecoder *d);
int TgaReadNextRow(TgaDecoder *d, uint8_t **row);
// Random access to columns first..last (file order) of image row `row` (row 0 is
// the bottom of the picture). Uncompressed files only.
int TgaReadRows(TgaDecoder *d, uint8_t *dest, int firstCol, int lastCol, int row);
// The same through `io`, a source of the caller's own over the decoder's
// file: the decoder is only looked at, so that threads with sources of their
// own read rows at once. A null dest only asks whether rows can be read so:
// ZE_UNSUPPORTED where rows have no fixed place (run-length, packed pixels)
// or rows written in place still wait in the decoder.
int TgaReadRowsFrom(const TgaDecoder *d, const CodecIO &io, uint8_t *dest, int firstCol, int lastCol, int row);
// In-place write of those columns from wanted-bytes pixels; gathered and written
// when the next span is not adjacent. Null src writes out what is gathered.
// Uncompressed, not colour-mapped files of 8 bits or more only.
int TgaWriteRows(TgaDecoder *d, const uint8_t *src, int firstCol, int lastCol, int row);

// Whole image, row 0 the bottom row, columns left to right, at wantedBytes
// (0: as stored; the actual count goes to *bytesPerPixel).
int TgaReadImage(const CodecIO &io, int wantedBytes, std::vector<uint8_t> *pixels, int *width, int *height,
                 int *bytesPerPixel);

// Writing: header at once; rows in the order they are to be stored.
int TgaCreateWrite(TgaEncoder *e, const CodecIO &io, const TgaWriteParams &p, const TgaHeaderBlock *block);
// The driver contract's pair: *row receives the buffer the caller fills.
int TgaBeginWrite(TgaEncoder *e, uint8_t **row);
int TgaWriteNextRow(TgaEncoder *e, uint8_t **row);
// One row from the caller's own buffer.
int TgaWriteRow(TgaEncoder *e, const uint8_t *row);
// Writes what is buffered and, when block.extFlag is set, the extension area
// and footer from the stamp. ZE_OK; ZE_SYSTEM when a write fell short; ZE_EOF
// when fewer rows than the height were written.
int TgaFinishWrite(TgaEncoder *e, const TgaStamp *stamp);
// Bytes of an uncompressed file without extension area (for preallocation).
uint64_t TgaPlainFileBytes(const TgaEncoder *e);

// Writes a new extension area and footer at the end of the file (update 0;
// the table offsets are cleared, the new file has no such tables) or rewrites
// the existing extension area in place (update 1; nothing when the file has no
// valid footer, whose fields are then cleared in the block). The file position
// is restored. fileBytes decides the attributes type.
int TgaWriteFooter(const CodecIO &io, TgaHeaderBlock *b, const TgaStamp &s, int fileBytes, int update);
// Appends author, job name and comment lines 1-4 of the file's extension area,
// each non-empty one followed by "\n", to text (NUL-terminated, room bytes in
// all); never writes past room. A null source appends nothing. Returns the
// new length of text.
size_t GetTgaInfoText(const CodecIO *source, char *text, size_t room);

// Run-length packets of one or more rows. Pixels are pixelBytes long, taken
// stride bytes apart from srcBytes bytes of source; a run starts after one
// repeat, or two when depthHint is 8. dst needs pixels * (pixelBytes + 1)
// bytes. Returns the bytes written.
size_t TgaEncodeRleRow(const uint8_t *src, uint8_t *dst, size_t srcBytes, size_t stride, int pixelBytes, int depthHint);
// Replaces each index byte by its palette entry (stride 4 in the table) of
// bytesPerPixel bytes, from the last pixel back so that it works in place.
void TgaExpandPalette(uint8_t *row, const uint8_t *palette, size_t pixels, int bytesPerPixel);
