// The JPEG codec's inner parts shared by its reader and writer: the zig-zag
// order, the standard tables of the format's annex K, and the hot kernels
// (inverse DCT, chroma upsampling, colour conversion) with a plain and an SSE2
// form chosen once at run time. Portable: no windows.h.
#pragma once
#include <cstddef>
#include <cstdint>

// The markers the codec reads and writes (the byte after 0xFF).
enum JpegMarker : int {
  M_SOF0 = 0xC0,
  M_SOF1 = 0xC1,
  M_SOF2 = 0xC2,
  M_SOF3 = 0xC3,
  M_DHT = 0xC4,
  M_SOF7 = 0xC7,
  M_JPG = 0xC8,
  M_SOF9 = 0xC9,
  M_DAC = 0xCC,
  M_SOF15 = 0xCF,
  M_RST0 = 0xD0,
  M_SOI = 0xD8,
  M_EOI = 0xD9,
  M_SOS = 0xDA,
  M_DQT = 0xDB,
  M_DNL = 0xDC,
  M_DRI = 0xDD,
  M_APP0 = 0xE0,
  M_APP14 = 0xEE,
  M_APP15 = 0xEF,
  M_COM = 0xFE,
};

// Natural (row-major) position of the k-th coefficient in zig-zag order; 16
// extra entries of 63 absorb a corrupt run that steps past the end.
extern const uint8_t kJpegNatural[64 + 16];
// Standard luminance and chrominance quantisers at quality 50, natural order.
extern const uint8_t kJpegStdQuant[2][64];
// Standard Huffman tables: code counts by length 1..16, then the symbols.
struct JpegStdHuffman {
  uint8_t counts[16];
  const uint8_t *symbols;
  int nsymbols;
};
extern const JpegStdHuffman kJpegStdDc[2], kJpegStdAc[2];

// A quantiser table in the forms the writer's kernels divide by: the
// quotient of the rounded magnitude, (|v| + d/2) / d, v the DCT result.
struct JpegQuant {
  int32_t divisor[64];      // quantiser x 8 (the DCT's scale), natural order
  uint32_t reciprocal[64];  // ceil(2^32 / divisor)
  // The same quotient in 16 bits (Granlund and Montgomery's division by a
  // constant, exact for every dividend below 2^16), l = ceil(log2 divisor):
  uint16_t half[64];        // divisor / 2, rounded down
  uint16_t multiplier[64];  // floor(2^16 (2^l - divisor) / divisor) + 1
  uint16_t scale[64];       // 2^(17 - l): the final shift down by l - 1 as a high product
};
void JpegMakeQuant(const uint8_t quantiser[64], JpegQuant *q);

// The kernels. Every form gives identical output; samples are 8-bit, blocks
// are 64 coefficients in natural order multiplied by their quantiser on the way.
struct JpegKernels {
  // 8x8 inverse DCT (the LL&M integer form with 13-bit constants) of
  // coef[k] * q[k] into 8 rows of 8 samples, `stride` bytes apart.
  void (*idct8)(const int16_t *coef, const uint16_t *q, uint8_t *out, ptrdiff_t stride);
  // YCbCr to red, green, blue (3 bytes a pixel), n pixels.
  void (*yccToRgb)(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *rgb, int n);
  // Horizontal doubling of n samples by the triangle filter (n > 2):
  // out[2i] = (3 in[i] + in[i-1] + 1) / 4, out[2i+1] = (3 in[i] + in[i+1] + 2) / 4,
  // the ends copied.
  void (*fancyH2)(const uint8_t *in, int n, uint8_t *out);
  // Both directions (4:2:0): near is the row of this output row, far the
  // neighbour row above or below; 2n samples out.
  void (*fancyH2V2)(const uint8_t *near, const uint8_t *far, int n, uint8_t *out);
  // Vertical only (4:4:0): (3 near + far + bias) / 4, n samples.
  void (*fancyV2)(const uint8_t *near, const uint8_t *far, int n, int bias, uint8_t *out);
  // The writer's forward DCT of 8 rows of 8 samples (`stride` apart) and
  // the quantisation of the results, natural order out; returns the mask of
  // the non-zero results (bit n for out[n]).
  uint64_t (*fdctQuant)(const uint8_t *p, ptrdiff_t stride, const struct JpegQuant *q, int16_t *out);
  // Red, green, blue (3 bytes a pixel) to Y, Cb, Cr at 16 fraction bits:
  // Y = 0.299 R + 0.587 G + 0.114 B, Cb and Cr centred on 128 and rounded
  // so that they stay below 256.
  void (*rgbToYcc)(const uint8_t *rgb, uint8_t *y, uint8_t *cb, uint8_t *cr, int n);
  // The writer's 2x2 average of lines a and b into n samples, the rounding
  // bias alternating 1, 2 along the line.
  void (*average2x2)(const uint8_t *a, const uint8_t *b, int n, uint8_t *out);
};
// The kernels in use: the best the processor has (AVX2 for the writer's
// colour conversion and DCT, else SSE2), up to the limit set, else plain.
const JpegKernels &JpegKernelsInUse();
enum : int { JPEG_KERNELS_PLAIN = 0, JPEG_KERNELS_SSE2 = 1, JPEG_KERNELS_AVX2 = 2, JPEG_KERNELS_BEST = 2 };
// Forces the plain kernels (true) or lets the processor choose (false); for
// tests and benchmarks, set before any decode starts.
void JpegForcePlainKernels(bool plain);
// The best kernels allowed (JPEG_KERNELS_*), for tests and benchmarks.
void JpegLimitKernels(int level);

// Inverse DCT into n x n samples (n 1, 2 or 4), each the mean of the
// (8/n)^2 samples of the full transform it stands for: the scaled decode.
void JpegIdctScaled(const int16_t *coef, const uint16_t *q, int n, uint8_t *out, ptrdiff_t stride);

// Forward DCT of 8x8 samples (level-shifted by the caller, -128..127) into
// coefficients scaled by 8, natural order (the LL&M integer form).
void JpegFdct8(const int16_t *in, int32_t *out);
