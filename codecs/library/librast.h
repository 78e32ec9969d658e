// Steps shared by the library's raster codecs: the header hand-off to the
// sink, bit-packed indexes, the black-and-white palette of bitmap formats,
// PackBits rows and the writers' row fetch. Portable: no windows.h.
#pragma once
#include "codecs/library/libcodec.h"

// A zeroed info of one page with no transparent index.
void LibInfoInit(LibImageInfo *info, int32_t width, int32_t height, int32_t form, int32_t fileBits);

// The palette of 1-bit formats whose set bits are black: 0 white, 1 black.
void LibSetBitmapPalette(LibImageInfo *info);

// Hands the header to the sink. True: go on with the rows. False: stop with
// *result (the sink's nonzero answer, or ZE_OK after a header-only read).
bool LibSendHeader(LibImageSink *sink, const LibImageInfo *info, const LibReadOptions *opt, int *result);

// Indexes of `bits` (1, 2, 4 or 8) bits each, first pixel in the high bits,
// into one byte a pixel.
void LibUnpackIndexes(const uint8_t *src, int bits, int32_t width, uint8_t *out);
// The reverse; the unused low bits of the last byte are zero.
void LibPackIndexes(const uint8_t *idx, int bits, int32_t width, uint8_t *out);

// Decodes PackBits from `in` until `n` bytes are out: a run that passes the
// end is clamped. False when the reader ran dry.
bool LibUnpackBitsRow(CodecReader *in, uint8_t *out, size_t n);
// Encodes n bytes as PackBits into out (room for n + (n + 127) / 128 bytes);
// returns the bytes written.
size_t LibPackBitsRow(const uint8_t *in, size_t n, uint8_t *out);

// Row y of the writer's source, or null with the error text set.
const uint8_t *LibSourceRow(LibImageSource *src, int32_t y, const char *format);

// The bytes a pixel of a form takes (LPF_INDEX and LPF_GREY 1).
int LibFormBytes(int32_t form);

// Refusal of a writer for the form and depth asked: ZE_UNSUPPORTED with the text.
int LibRefuseDepth(const char *format, const LibImageInfo *info);

// The grey value of an RGB triple, as the program's pixel routines make it.
inline uint8_t LibGreyOf(const uint8_t *rgb) { return (uint8_t)((rgb[0] + rgb[1] + rgb[2] + 2) / 3); }
