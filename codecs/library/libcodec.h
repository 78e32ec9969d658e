// The image-format library's codecs: each format's reader and writer in
// portable code (no windows.h). Bytes come in and go out through CodecIO,
// rows through the callbacks below, pixels in one neutral form; the library's
// ordinal glue turns them into what its callers are handed (DIB rows, the
// header record, progress). Failures are result codes (core/runtime/results.h)
// with the detail in the thread's codec error text (CodecSetError).
#pragma once
#include "codecs/codec.h"
#include <cstdint>

// The rows' pixel form, as a reader delivers them and a writer takes them.
enum LibPixelForm : int32_t {
  LPF_INDEX = 1,  // one byte a pixel: an index into the palette (1- to 8-bit files)
  LPF_GREY = 2,   // one byte a pixel, 0 black
  LPF_RGB = 3,    // red, green, blue
  LPF_RGBA = 4,   // red, green, blue, alpha (255 opaque)
  LPF_CMYK = 5,   // cyan, magenta, yellow, black; 0 no ink
};

// What a reader found in the file, handed to the sink before the first row.
struct LibImageInfo {
  int32_t width, height;
  int32_t form;              // LibPixelForm of the rows delivered
  int32_t fileBits;          // bits per pixel as stored in the file (1, 4, 8, 24, 32, ...)
  int32_t paletteSize;       // entries of palette in use (LPF_INDEX; 0 otherwise)
  uint8_t palette[256][3];   // red, green, blue
  int32_t transparentIndex;  // -1 when none
  int32_t xDpi, yDpi;        // 0 when the file does not say
  int32_t pages;             // pages (images) in the file; 1 for single-image formats
  int32_t compressed;        // non-zero when the file's pixel data is compressed
};

// Receives a decoded image: header once, then every row exactly once, row y
// counted from the top; rows may come in any order (bottom-up files,
// interlaced GIF). pixels holds width pixels in info->form. A non-zero
// return stops the reader, which then returns that value.
struct LibImageSink {
  void *ctx;
  int (*header)(void *ctx, const LibImageInfo *info);
  int (*row)(void *ctx, int32_t y, const uint8_t *pixels);
};

// Options of a read. A reader may deliver a smaller image when asked (the
// JPEG reader's scaled decode): the header tells the size delivered.
struct LibReadOptions {
  int32_t page;                 // 0-based image of a multi-image file
  int32_t maxWidth, maxHeight;  // 0: full size; else the smallest size at least this large is enough
  int32_t headerOnly;           // non-zero: stop after the header callback (returns ZE_OK)
};

// Rows for a writer: row y (top first), width pixels in info->form, valid
// until the next call.
struct LibImageSource {
  void *ctx;
  const uint8_t *(*row)(void *ctx, int32_t y);
};

struct LibWriteOptions {
  int32_t quality;      // 1-100 where the format has one (JPEG)
  int32_t dither;       // 0 none, 1 ordered, 2 diffused: 24-bit to a palette format
  int32_t compression;  // format-specific: 0 the format's default
};

// One format's codec; a null entry is an operation the format lacks.
struct LibCodec {
  int32_t code;      // the library's format code
  const char *name;  // short name for messages and tests ("GIF")
  // Whether the first bytes of a file (n of them, n >= 4096 unless the file is
  // shorter) are this format's; fileSize -1 when unknown.
  bool (*probe)(const uint8_t *head, size_t n, int64_t fileSize);
  int (*read)(const CodecIO &in, const LibReadOptions *opt, LibImageSink *sink);
  int (*pageCount)(const CodecIO &in);  // null: one page
  int (*write)(const CodecIO &out, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *opt);
  uint32_t writeForms;  // bit (1u << form) for each LibPixelForm the writer takes
};

// Every codec, by the X-macro list in libcodecs.inc (LIB_CODEC(name) defines
// `const LibCodec name` in the codec's own file).
#define LIB_CODEC(name) extern const LibCodec name;
#include "codecs/library/libcodecs.inc"
#undef LIB_CODEC
