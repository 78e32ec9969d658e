// Pixel and colour utilities every subsystem calls: row conversion between
// depths, RGB and hue-lightness-saturation on a 1536-step hue circle, pixels
// and lines in a plain buffer, line clipping, the shift-register random
// numbers and fixed-point decimal text. Portable: no windows.h, no globals.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Row conversion

// Depth codes: 0 one bit per pixel (packed, most significant bit first),
// 1 8-bit grey, 2 16-bit 5-5-5 (blue in bits 0-4, bit 15 a transparency
// mark), 3 blue-green-red, 4 blue-green-red-alpha, 5 five bytes (CMYK and alpha).
enum : int { PIX_1BIT = 0, PIX_GREY = 1, PIX_555 = 2, PIX_BGR = 3, PIX_BGRA = 4, PIX_CMYKA = 5 };

// Converts count pixels in place from depth `from` to depth `to`; the row must
// hold count pixels of the wider depth. Returns to x count, the converted
// row's byte count. Pairs without a conversion leave the row unchanged. A
// one-bit source may have any count (its last byte is partly used).
int ConvertPixelRow(uint8_t *row, int count, int from, int to);

// ---- Colour

// Hue 0..1535 (red 0, green 512, blue 1024; -1 for grey), lightness and
// saturation 0..255.
void HLStoRGB(int *red, int *green, int *blue, int hue, int lightness, int saturation);
void RGBtoHLS(int red, int green, int blue, int *hue, int *lightness, int *saturation);

// ---- Pixel buffers

struct PixelRect {
  int32_t left, top, right, bottom;
};

// A plain pixel buffer built by its caller: rows top-down, each directly after
// the previous one. The routines below read width, height, bytesPerPixel and data.
struct PixelBuffer {
  int32_t width, height;
  PixelRect rect;
  int32_t bytesPerPixel;
  int32_t rowBytes;
  uint8_t *data;
};

// Clips the segment in place to the inclusive rectangle (Cohen-Sutherland):
// 1 when some part remains, 0 (points untouched) when it lies wholly outside.
int ClipLine(int *x0, int *y0, int *x1, int *y1, const PixelRect *rect);

// The address of pixel (x, y) into *out; null (and 0) outside the buffer.
int PixelAddress(const PixelBuffer *buffer, int x, int y, uint8_t **out);
// Pixel writes: mode 1 AND, 2 OR, 3 XOR with the existing bytes, else copy.
// Pixels outside the buffer are not written.
enum : int { PIX_COPY = 0, PIX_AND = 1, PIX_OR = 2, PIX_XOR = 3 };
void PixPutPixel(const PixelBuffer *buffer, const uint8_t *pixel, int x, int y, int mode);
// A line of PixPutPixel writes, both end points included.
void PixDrawLine(const PixelBuffer *buffer, const uint8_t *pixel, int x0, int y0, int x1, int y1, int mode);
// Copies pixels x0..x1 of row y from src (clipped to the buffer).
void PixPutRun(const PixelBuffer *buffer, const uint8_t *src, int x0, int x1, int y);
void PixGetPixel(const PixelBuffer *buffer, uint8_t *dest, int x, int y);
// Fills the rectangle between two corners given in any order.
void PixFillRect(const PixelBuffer *buffer, const uint8_t *pixel, int x0, int y0, int x1, int y1);

// ---- Random numbers: a 16-bit Galois shift register with taps 0xB400

inline uint16_t LfsrStep(uint16_t state) {
  return (state & 1) ? (uint16_t)((state >> 1) ^ 0xB400) : (uint16_t)(state >> 1);
}
// value when n is 0 (or below); value mod n when sign is 0; else value mod 2n
// minus n, a value in -n..n-1.
int ReduceRandom(uint16_t value, int n, int sign);
// The program's table: 8192 states, each the one after the previous, the
// first the step after the seed's low 16 bits.
constexpr int kRandomTableSize = 8192;
void FillRandomTable(uint16_t *table, uint32_t seed);

// ---- Fixed-point decimal text

// Writes value / 10^decimals right-justified into width characters and a
// terminating zero (text holds width + 1 bytes): "123.45", "  -1.50",
// "   .05" (no zero before the point). Nothing is written when width - 1 is
// below decimals. A value whose digits, point and sign do not fit fills the
// field with '*' rather than show another number.
void FormatFixedPoint(int32_t value, char *text, int decimals, int width);
