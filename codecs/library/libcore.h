// The image-format library's portable core: finds the codec of a file by its
// content or of a format code, and turns the codecs' neutral rows into what
// the library's functions hand over (the header record and rows of palette
// indexes or blue-green-red pixels, whole packed bitmaps at a chosen size) and
// back. The Win32 glue (libglue.cpp) binds it to file handles and ordinals.
// Portable: no windows.h; any thread, no shared state.
#pragma once
#include "codecs/library/libcodec.h"
#include "codecs/library/librecord.h"
#include <cstdint>
#include <vector>

// The codec of a library format code (9 and 12 name the TIFF and BMP codecs);
// null when the library has none.
const LibCodec *LibCodecForCode(int32_t code);
// The first codec whose probe accepts the file's first bytes; null when none.
// The source is read from its start.
const LibCodec *LibCodecForFile(const CodecIO &io);
// A codec's result code as a library status (ZE_OK is 0).
int32_t LibStatusOf(int rc);

// A read's callbacks: a non-zero answer stops the read, which returns it.
struct LibReadCallbacks {
  void *ctx;
  int32_t (*header)(void *ctx, const ImportLibHeader *header);
  int32_t (*row)(void *ctx, const uint8_t *row, int32_t index, int32_t bytes);  // null: header only
};
// Reads page `page` (0-based) of the file: the header, then every row once,
// top row first. 0, a callback's stop value, or a library status.
int32_t LibReadFile(const CodecIO &io, int32_t page, const LibReadCallbacks &cb);
// Pages of the file (1 for single-image formats); a negative status when the
// library cannot read it.
int32_t LibPageCount(const CodecIO &io);

// Progress of a whole-image load: first the rows to come, then after each row
// the rows done; non-zero stops the load (LS_CANCEL).
struct LibProgress {
  void *ctx;
  int32_t (*step)(void *ctx, int32_t value);
};
// Page `page` as a packed bitmap: a 40-byte information header, the palette
// (8 bits and less: 256 entries), rows bottom-up padded to 4 bytes. At its
// own size and depth (1-8 bits as 8-bit palette, 24 or 32) when width or
// height is 0; else resampled to width x height at 24 bits. 0 or a status.
int32_t LibLoadDib(const CodecIO &io, int32_t page, int32_t width, int32_t height, const LibProgress *progress,
                   std::vector<uint8_t> *dib);

// A write's row source: fills `bytes` bytes of row `index` (0 the top row)
// into buffer; non-zero stops the write, which returns it.
struct LibWriteCallbacks {
  void *ctx;
  int32_t (*row)(void *ctx, uint8_t *buffer, int32_t index, int32_t bytes);
};
// Writes an image of header.width x header.height at header.bitsPerPixel (8:
// palette indexes through header.palette, colorsUsed entries or 256; 24 and
// 32: blue, green, red and alpha) in format `code`. 0, a callback's stop
// value, or a status: LS_UNSUPPORTED for a code without a writer, LS_DEPTH
// for a depth the format does not hold, LS_PALETTE for a palette image in a
// format that holds none.
int32_t LibWriteFile(const CodecIO &out, int32_t code, const ImportLibHeader &header, const LibWriteCallbacks &cb,
                     int32_t quality);

// The bytes of a row the library hands over or takes at bitsPerPixel bits.
inline int32_t LibRowBytes(int32_t width, int32_t bitsPerPixel) {
  return width * (bitsPerPixel <= 8 ? 1 : bitsPerPixel / 8);
}
