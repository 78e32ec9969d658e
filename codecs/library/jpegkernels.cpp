// The JPEG codec's hot kernels: the integer inverse and forward DCTs, the
// scaled inverse DCT, chroma upsampling and YCbCr to RGB, each plain and (where
// the processor has it) in SSE2 giving the same bytes. Portable: no windows.h.
#include "codecs/library/jpegint.h"
#include "core/util/cpu.h"
#include <cmath>
#include <cstring>
#if ZADIRI_X86
#include <immintrin.h>
#endif

const uint8_t kJpegNatural[64 + 16] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
                                       40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
                                       29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
                                       47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

const uint8_t kJpegStdQuant[2][64] = {
    {16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
     69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
     81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99},
    {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
     99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}};

static const uint8_t kDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
static const uint8_t kAcLumaSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
static const uint8_t kAcChromaSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
    0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
    0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

const JpegStdHuffman kJpegStdDc[2] = {{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, kDcSymbols, 12},
                                      {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, kDcSymbols, 12}};
const JpegStdHuffman kJpegStdAc[2] = {{{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, kAcLumaSymbols, 162},
                                      {{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, kAcChromaSymbols, 162}};

// The LL&M constants at 13 fraction bits.
enum : int32_t {
  kC0298 = 2446,
  kC0390 = 3196,
  kC0541 = 4433,
  kC0765 = 6270,
  kC0899 = 7373,
  kC1175 = 9633,
  kC1501 = 12299,
  kC1847 = 15137,
  kC1961 = 16069,
  kC2053 = 16819,
  kC2562 = 20995,
  kC3072 = 25172,
};
constexpr int kConstBits = 13, kPass1Bits = 2;

static inline uint8_t Clamp255(int32_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// One 8-point inverse transform of dequantised inputs, results before
// descaling into t[0..7]. Unsigned arithmetic: a corrupt file's overflow
// wraps (defined) and the clamp at the end keeps every sample in range.
using W = uint32_t;
static inline void Idct8Core(W i0, W i1, W i2, W i3, W i4, W i5, W i6, W i7, W *t) {
  W z1 = (i2 + i6) * (W)kC0541;
  W tmp2 = z1 - i6 * (W)kC1847, tmp3 = z1 + i2 * (W)kC0765;
  W tmp0 = (i0 + i4) << kConstBits, tmp1 = (i0 - i4) << kConstBits;
  W tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
  W o0 = i7, o1 = i5, o2 = i3, o3 = i1;
  W a = o0 + o3, b = o1 + o2, c = o0 + o2, d = o1 + o3;
  W z5 = (c + d) * (W)kC1175;
  o0 *= (W)kC0298, o1 *= (W)kC2053, o2 *= (W)kC3072, o3 *= (W)kC1501;
  a *= (W)-kC0899, b *= (W)-kC2562, c *= (W)-kC1961, d *= (W)-kC0390;
  c += z5, d += z5;
  o0 += a + c, o1 += b + d, o2 += b + c, o3 += a + d;
  t[0] = tmp10 + o3, t[7] = tmp10 - o3, t[1] = tmp11 + o2, t[6] = tmp11 - o2;
  t[2] = tmp12 + o1, t[5] = tmp12 - o1, t[3] = tmp13 + o0, t[4] = tmp13 - o0;
}
// (v + 2^(sh-1)) >> sh on the wrapped value, as a signed number.
static inline int32_t Descale(W v, int sh) { return (int32_t)(v + ((W)1 << (sh - 1))) >> sh; }

static void Idct8Plain(const int16_t *coef, const uint16_t *q, uint8_t *out, ptrdiff_t stride) {
  W ws[64];
  for (int c = 0; c < 8; c++) {
    const int16_t *in = coef + c;
    const uint16_t *qq = q + c;
    if (!(in[8] | in[16] | in[24] | in[32] | in[40] | in[48] | in[56])) {
      W dc = (W)(in[0] * qq[0]) << kPass1Bits;
      for (int r = 0; r < 8; r++) ws[r * 8 + c] = dc;
      continue;
    }
    W t[8];
    Idct8Core((W)(in[0] * qq[0]), (W)(in[8] * qq[8]), (W)(in[16] * qq[16]), (W)(in[24] * qq[24]), (W)(in[32] * qq[32]),
              (W)(in[40] * qq[40]), (W)(in[48] * qq[48]), (W)(in[56] * qq[56]), t);
    for (int r = 0; r < 8; r++) ws[r * 8 + c] = (W)Descale(t[r], kConstBits - kPass1Bits);
  }
  for (int r = 0; r < 8; r++, out += stride) {
    const W *w = ws + r * 8;
    if (!(w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7])) {
      memset(out, Clamp255(Descale(w[0], kPass1Bits + 3) + 128), 8);
      continue;
    }
    W t[8];
    Idct8Core(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], t);
    for (int k = 0; k < 8; k++) out[k] = Clamp255(Descale(t[k], kConstBits + kPass1Bits + 3) + 128);
  }
}

void JpegIdctScaled(const int16_t *coef, const uint16_t *q, int n, uint8_t *out, ptrdiff_t stride) {
  if (n == 1) {
    *out = Clamp255((int32_t)(((int64_t)coef[0] * q[0] + 4) >> 3) + 128);
    return;
  }
  // Each output sample is the mean of the f = 8/n samples of the full
  // transform that it stands for, taken in the frequency domain:
  // T[x][u] = c(u)/2 mean over k in [x f, x f + f) of cos((2k+1) u pi / 16),
  // at 13 fraction bits.
  struct Tables {
    int32_t t[2][4][8];
    Tables() {
      const double pi = 3.14159265358979323846;
      for (int k = 0; k < 2; k++) {
        int m = k ? 4 : 2, f = 8 / m;
        for (int x = 0; x < m; x++)
          for (int u = 0; u < 8; u++) {
            double cu = u ? 1.0 : std::sqrt(0.5), sum = 0;
            for (int j = x * f; j < x * f + f; j++) sum += std::cos((2 * j + 1) * u * pi / 16);
            t[k][x][u] = (int32_t)std::lround(cu / 2 * sum / f * 8192);
          }
      }
    }
  };
  static const Tables tables;
  const int32_t(*T)[8] = tables.t[n == 4];
  int64_t w[4][8];
  for (int u = 0; u < 8; u++)
    for (int y = 0; y < n; y++) {
      int64_t s = 0;
      for (int v = 0; v < 8; v++) s += (int64_t)T[y][v] * (coef[v * 8 + u] * q[v * 8 + u]);
      w[y][u] = s;
    }
  for (int y = 0; y < n; y++, out += stride)
    for (int x = 0; x < n; x++) {
      int64_t s = 0;
      for (int u = 0; u < 8; u++) s += T[x][u] * w[y][u];
      s = (s + ((int64_t)1 << 25)) >> 26;
      out[x] = Clamp255((int32_t)(s < -1024 ? -1024 : s > 1024 ? 1024 : s) + 128);
    }
}

// One 8-point forward transform over lanes: d(k) is input k of each of the
// 8 lanes, results go to o(k); `last` is the column pass.
template <class In, class Out>
static inline void Fdct8Pass(In d, Out o, bool last) {
  const int sh = last ? kConstBits + kPass1Bits : kConstBits - kPass1Bits;
  const int32_t half = 1 << (sh - 1);
  for (int i = 0; i < 8; i++) {
    int32_t tmp0 = d(0, i) + d(7, i), tmp7 = d(0, i) - d(7, i), tmp1 = d(1, i) + d(6, i), tmp6 = d(1, i) - d(6, i);
    int32_t tmp2 = d(2, i) + d(5, i), tmp5 = d(2, i) - d(5, i), tmp3 = d(3, i) + d(4, i), tmp4 = d(3, i) - d(4, i);
    int32_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    if (last) {
      o(0, i) = (tmp10 + tmp11 + (1 << (kPass1Bits - 1))) >> kPass1Bits;
      o(4, i) = (tmp10 - tmp11 + (1 << (kPass1Bits - 1))) >> kPass1Bits;
    } else {
      o(0, i) = (tmp10 + tmp11) * (1 << kPass1Bits);
      o(4, i) = (tmp10 - tmp11) * (1 << kPass1Bits);
    }
    int32_t z1 = (tmp12 + tmp13) * kC0541;
    o(2, i) = (z1 + tmp13 * kC0765 + half) >> sh;
    o(6, i) = (z1 - tmp12 * kC1847 + half) >> sh;
    int32_t a = tmp4 + tmp7, b = tmp5 + tmp6, c = tmp4 + tmp6, e = tmp5 + tmp7;
    int32_t z5 = (c + e) * kC1175;
    tmp4 *= kC0298, tmp5 *= kC2053, tmp6 *= kC3072, tmp7 *= kC1501;
    a *= -kC0899, b *= -kC2562, c *= -kC1961, e *= -kC0390;
    c += z5, e += z5;
    o(7, i) = (tmp4 + a + c + half) >> sh;
    o(5, i) = (tmp5 + b + e + half) >> sh;
    o(3, i) = (tmp6 + b + c + half) >> sh;
    o(1, i) = (tmp7 + a + e + half) >> sh;
  }
}

void JpegFdct8(const int16_t *in, int32_t *out) {
  int32_t ws[64];
  // rows, then columns
  Fdct8Pass([&](int k, int i) -> int32_t { return in[i * 8 + k]; },
            [&](int k, int i) -> int32_t & { return ws[i * 8 + k]; }, false);
  Fdct8Pass([&](int k, int i) -> int32_t { return ws[k * 8 + i]; },
            [&](int k, int i) -> int32_t & { return out[k * 8 + i]; }, true);
}

// YCbCr to RGB at 16 fraction bits, rounded as the JFIF conversion is
// usually done in integers: R = Y + 1.402 Cr', G = Y - 0.34414 Cb' - 0.71414 Cr',
// B = Y + 1.772 Cb'.
namespace {
struct YccTables {
  int16_t crR[256], cbB[256];
  int32_t cbG[256], crG[256];
  YccTables() {
    for (int i = 0; i < 256; i++) {
      int32_t x = i - 128;
      crR[i] = (int16_t)((91881 * x + 32768) >> 16);
      cbB[i] = (int16_t)((116130 * x + 32768) >> 16);
      cbG[i] = -22554 * x;
      crG[i] = -46802 * x + 32768;
    }
  }
};
const YccTables &Ycc() {
  static const YccTables t;
  return t;
}
}  // namespace

static void YccToRgbPlain(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *rgb, int n) {
  const YccTables &t = Ycc();
  for (int i = 0; i < n; i++, rgb += 3) {
    int32_t Y = y[i];
    rgb[0] = Clamp255(Y + t.crR[cr[i]]);
    rgb[1] = Clamp255(Y + ((t.cbG[cb[i]] + t.crG[cr[i]]) >> 16));
    rgb[2] = Clamp255(Y + t.cbB[cb[i]]);
  }
}

static void FancyH2Plain(const uint8_t *in, int n, uint8_t *out) {
  out[0] = in[0];
  out[1] = (uint8_t)((3 * in[0] + in[1] + 2) >> 2);
  for (int i = 1; i < n - 1; i++) {
    int v = 3 * in[i];
    out[2 * i] = (uint8_t)((v + in[i - 1] + 1) >> 2);
    out[2 * i + 1] = (uint8_t)((v + in[i + 1] + 2) >> 2);
  }
  out[2 * n - 2] = (uint8_t)((3 * in[n - 1] + in[n - 2] + 1) >> 2);
  out[2 * n - 1] = in[n - 1];
}

static void FancyH2V2Plain(const uint8_t *near, const uint8_t *far, int n, uint8_t *out) {
  int last = 3 * near[0] + far[0], cur = last;
  for (int i = 0; i < n; i++) {
    int next = i + 1 < n ? 3 * near[i + 1] + far[i + 1] : cur;
    out[2 * i] = (uint8_t)((3 * cur + last + 8) >> 4);
    out[2 * i + 1] = (uint8_t)((3 * cur + next + 7) >> 4);
    last = cur, cur = next;
  }
}

static void FancyV2Plain(const uint8_t *near, const uint8_t *far, int n, int bias, uint8_t *out) {
  for (int i = 0; i < n; i++) out[i] = (uint8_t)((3 * near[i] + far[i] + bias) >> 2);
}

void JpegMakeQuant(const uint8_t quantiser[64], JpegQuant *q) {
  for (int i = 0; i < 64; i++) {
    uint32_t d = (uint32_t)quantiser[i] * 8;
    q->divisor[i] = (int32_t)d;
    q->reciprocal[i] = (uint32_t)((((uint64_t)1 << 32) + d - 1) / d);
    uint32_t l = 0;
    while ((1u << l) < d) l++;  // 3..11, as 8 <= d <= 2040
    q->half[i] = (uint16_t)(d >> 1);
    q->multiplier[i] = (uint16_t)((((uint64_t)1 << 16) * ((1u << l) - d)) / d + 1);
    q->scale[i] = (uint16_t)(1u << (17 - l));
  }
}

// The quotient is the product with ceil(2^32/d) shifted down: exact, as
// |v| + d/2 < 2^16 and d < 2^11.
static uint64_t FdctQuantPlain(const uint8_t *p, ptrdiff_t stride, const JpegQuant *q, int16_t *out) {
  int16_t in[64];
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) in[y * 8 + x] = (int16_t)(p[y * stride + x] - 128);
  int32_t c[64];
  JpegFdct8(in, c);
  uint64_t nonzero = 0;
  for (int n = 0; n < 64; n++) {
    int32_t v = c[n];
    uint32_t a = (uint32_t)((v < 0 ? -v : v) + (q->divisor[n] >> 1));
    int32_t m = (int32_t)(((uint64_t)a * q->reciprocal[n]) >> 32);
    out[n] = (int16_t)(v < 0 ? -m : m);
    nonzero |= (uint64_t)(m != 0) << n;
  }
  return nonzero;
}

static void RgbToYccPlain(const uint8_t *rgb, uint8_t *y, uint8_t *cb, uint8_t *cr, int n) {
  for (int x = 0; x < n; x++, rgb += 3) {
    int32_t r = rgb[0], g = rgb[1], b = rgb[2];
    y[x] = (uint8_t)((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
    cb[x] = (uint8_t)((-11059 * r - 21709 * g + 32768 * b + (128 << 16) + 32767) >> 16);
    cr[x] = (uint8_t)((32768 * r - 27439 * g - 5329 * b + (128 << 16) + 32767) >> 16);
  }
}

static void Average2x2Plain(const uint8_t *a, const uint8_t *b, int n, uint8_t *out) {
  for (int x = 0; x < n; x++)
    out[x] = (uint8_t)((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 1 + (x & 1)) >> 2);
}

static const JpegKernels kPlain = {Idct8Plain,   YccToRgbPlain,  FancyH2Plain,  FancyH2V2Plain,
                                   FancyV2Plain, FdctQuantPlain, RgbToYccPlain, Average2x2Plain};

#if ZADIRI_X86
#define SSE2 __attribute__((target("sse2")))

// 8 YCbCr pixels in 16-bit lanes to R, G and B in 16-bit lanes; the
// products that need more than 16 bits go through madd into 32 bits, so
// each value equals the tables'.
struct Rgb8 {
  __m128i r, g, b;
};
SSE2 static inline Rgb8 YccToRgb8(const uint8_t *y, const uint8_t *cb, const uint8_t *cr) {
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
  // R: Cr' + (26345 Cr' + 32768) >> 16;  B: 2 Cb' + (-14942 Cb' + 32768) >> 16;
  // G: -Cr' + (-22554 Cb' + 18734 Cr' + 32768) >> 16.
  const __m128i kR = _mm_set_epi16(16384, 26345, 16384, 26345, 16384, 26345, 16384, 26345);
  const __m128i kB = _mm_set_epi16(16384, -14942, 16384, -14942, 16384, -14942, 16384, -14942);
  const __m128i kG = _mm_set_epi16(18734, -22554, 18734, -22554, 18734, -22554, 18734, -22554);
  const __m128i two = _mm_set1_epi16(2), half = _mm_set1_epi32(32768);
  __m128i Y = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)y), zero);
  __m128i Cb = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)cb), zero), c128);
  __m128i Cr = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)cr), zero), c128);
  __m128i crLo = _mm_unpacklo_epi16(Cr, two), crHi = _mm_unpackhi_epi16(Cr, two);
  __m128i cbLo = _mm_unpacklo_epi16(Cb, two), cbHi = _mm_unpackhi_epi16(Cb, two);
  __m128i rAdd =
      _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(crLo, kR), 16), _mm_srai_epi32(_mm_madd_epi16(crHi, kR), 16));
  __m128i bAdd =
      _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(cbLo, kB), 16), _mm_srai_epi32(_mm_madd_epi16(cbHi, kB), 16));
  __m128i gLo = _mm_unpacklo_epi16(Cb, Cr), gHi = _mm_unpackhi_epi16(Cb, Cr);
  __m128i gAdd = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(gLo, kG), half), 16),
                                 _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(gHi, kG), half), 16));
  return {_mm_add_epi16(_mm_add_epi16(Y, Cr), rAdd), _mm_add_epi16(_mm_sub_epi16(Y, Cr), gAdd),
          _mm_add_epi16(_mm_add_epi16(Y, _mm_add_epi16(Cb, Cb)), bAdd)};
}

SSE2 static void YccToRgbSse2(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *rgb, int n) {
  int i = 0;
  alignas(16) uint8_t tmp[3][16];
  for (; i + 8 <= n; i += 8) {
    const Rgb8 c = YccToRgb8(y + i, cb + i, cr + i);
    _mm_storel_epi64((__m128i *)tmp[0], _mm_packus_epi16(c.r, c.r));
    _mm_storel_epi64((__m128i *)tmp[1], _mm_packus_epi16(c.g, c.g));
    _mm_storel_epi64((__m128i *)tmp[2], _mm_packus_epi16(c.b, c.b));
    for (int k = 0; k < 8; k++, rgb += 3) rgb[0] = tmp[0][k], rgb[1] = tmp[1][k], rgb[2] = tmp[2][k];
  }
  if (i < n) YccToRgbPlain(y + i, cb + i, cr + i, rgb, n - i);
}

// Interleaves evens and odds (16-bit lanes, already divided) into 16 bytes.
SSE2 static inline void StoreInterleaved(__m128i even, __m128i odd, uint8_t *out) {
  __m128i e = _mm_packus_epi16(even, even), o = _mm_packus_epi16(odd, odd);
  _mm_storeu_si128((__m128i *)out, _mm_unpacklo_epi8(e, o));
}

SSE2 static void FancyH2Sse2(const uint8_t *in, int n, uint8_t *out) {
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), two = _mm_set1_epi16(2);
  if (n < 10) return FancyH2Plain(in, n, out);
  out[0] = in[0];
  out[1] = (uint8_t)((3 * in[0] + in[1] + 2) >> 2);
  int i = 1;
  for (; i + 9 <= n; i += 8) {  // in[i-1 .. i+8] are read
    __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(in + i)), zero);
    __m128i l = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(in + i - 1)), zero);
    __m128i r = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(in + i + 1)), zero);
    __m128i c3 = _mm_add_epi16(_mm_add_epi16(c, c), c);
    __m128i e = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c3, l), one), 2);
    __m128i o = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c3, r), two), 2);
    StoreInterleaved(e, o, out + 2 * i);
  }
  for (; i < n; i++) {
    int v = 3 * in[i];
    out[2 * i] = (uint8_t)((v + in[i - 1] + 1) >> 2);
    out[2 * i + 1] = (uint8_t)((v + (i + 1 < n ? in[i + 1] : in[i]) + 2) >> 2);
  }
}

// 3 near + far for 8 samples.
SSE2 static inline __m128i ColSum8(const uint8_t *near, const uint8_t *far) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)near), zero);
  __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)far), zero);
  return _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(a, a), a), b);
}

SSE2 static void FancyH2V2Sse2(const uint8_t *near, const uint8_t *far, int n, uint8_t *out) {
  if (n < 10) return FancyH2V2Plain(near, far, n, out);
  const __m128i seven = _mm_set1_epi16(7), eight = _mm_set1_epi16(8);
  auto cs = [&](int at) { return 3 * near[at] + far[at]; };
  out[0] = (uint8_t)((4 * cs(0) + 8) >> 4);
  out[1] = (uint8_t)((3 * cs(0) + cs(1) + 7) >> 4);
  int i = 1;
  for (; i + 9 <= n; i += 8) {
    __m128i c = ColSum8(near + i, far + i), l = ColSum8(near + i - 1, far + i - 1);
    __m128i r = ColSum8(near + i + 1, far + i + 1);
    __m128i c3 = _mm_add_epi16(_mm_add_epi16(c, c), c);
    __m128i e = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c3, l), eight), 4);
    __m128i o = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(c3, r), seven), 4);
    StoreInterleaved(e, o, out + 2 * i);
  }
  for (; i < n; i++) {
    int c = cs(i);
    out[2 * i] = (uint8_t)((3 * c + cs(i - 1) + 8) >> 4);
    out[2 * i + 1] = (uint8_t)((3 * c + (i + 1 < n ? cs(i + 1) : c) + 7) >> 4);
  }
}

SSE2 static void FancyV2Sse2(const uint8_t *near, const uint8_t *far, int n, int bias, uint8_t *out) {
  const __m128i zero = _mm_setzero_si128(), b = _mm_set1_epi16((int16_t)bias);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(near + i)), zero);
    __m128i f = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(far + i)), zero);
    __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(a, a), a), f), b), 2);
    _mm_storel_epi64((__m128i *)(out + i), _mm_packus_epi16(v, v));
  }
  FancyV2Plain(near + i, far + i, n - i, bias, out + i);
}

// 8x8 of 16-bit values: rows in, columns out.
SSE2 static inline void Transpose8(__m128i *r) {
  __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4), r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5), r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6), r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7), r[7] = _mm_unpackhi_epi64(b3, b7);
}

// x * ca + y * cb + round, shifted down by sh, 8 lanes of 16 bits (madd:
// exact 32-bit products and sums).
SSE2 static inline __m128i MulAdd2(__m128i x, __m128i y, int16_t ca, int16_t cb, int sh) {
  const __m128i k = _mm_set_epi16(cb, ca, cb, ca, cb, ca, cb, ca), r = _mm_set1_epi32(1 << (sh - 1));
  __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(x, y), k), hi = _mm_madd_epi16(_mm_unpackhi_epi16(x, y), k);
  return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, r), sh), _mm_srai_epi32(_mm_add_epi32(hi, r), sh));
}
// (x*ca + y*cb) + (z*cc + w*cd), rounded and shifted.
SSE2 static inline __m128i MulAdd4(__m128i x, __m128i y, int16_t ca, int16_t cb, __m128i z, __m128i w, int16_t cc,
                                   int16_t cd, int sh) {
  const __m128i k1 = _mm_set_epi16(cb, ca, cb, ca, cb, ca, cb, ca), k2 = _mm_set_epi16(cd, cc, cd, cc, cd, cc, cd, cc);
  const __m128i r = _mm_set1_epi32(1 << (sh - 1));
  __m128i lo =
      _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, y), k1), _mm_madd_epi16(_mm_unpacklo_epi16(z, w), k2));
  __m128i hi =
      _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, y), k1), _mm_madd_epi16(_mm_unpackhi_epi16(z, w), k2));
  return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, r), sh), _mm_srai_epi32(_mm_add_epi32(hi, r), sh));
}

// One pass of the forward DCT over 8 lanes: d[k] is input k, o[k] output k.
// Level-shifted 8-bit samples keep every value within 16 bits except the
// column pass's DC and 4 sums, which go through 32 bits.
SSE2 static inline void Fdct8PassSse2(const __m128i *d, __m128i *o, bool last) {
  const int sh = last ? kConstBits + kPass1Bits : kConstBits - kPass1Bits;
  __m128i tmp0 = _mm_add_epi16(d[0], d[7]), tmp7 = _mm_sub_epi16(d[0], d[7]);
  __m128i tmp1 = _mm_add_epi16(d[1], d[6]), tmp6 = _mm_sub_epi16(d[1], d[6]);
  __m128i tmp2 = _mm_add_epi16(d[2], d[5]), tmp5 = _mm_sub_epi16(d[2], d[5]);
  __m128i tmp3 = _mm_add_epi16(d[3], d[4]), tmp4 = _mm_sub_epi16(d[3], d[4]);
  __m128i tmp10 = _mm_add_epi16(tmp0, tmp3), tmp13 = _mm_sub_epi16(tmp0, tmp3);
  __m128i tmp11 = _mm_add_epi16(tmp1, tmp2), tmp12 = _mm_sub_epi16(tmp1, tmp2);
  if (last) {
    o[0] = MulAdd2(tmp10, tmp11, 1, 1, kPass1Bits);
    o[4] = MulAdd2(tmp10, tmp11, 1, -1, kPass1Bits);
  } else {
    o[0] = _mm_slli_epi16(_mm_add_epi16(tmp10, tmp11), kPass1Bits);
    o[4] = _mm_slli_epi16(_mm_sub_epi16(tmp10, tmp11), kPass1Bits);
  }
  o[2] = MulAdd2(tmp12, tmp13, kC0541, kC0541 + kC0765, sh);
  o[6] = MulAdd2(tmp12, tmp13, kC0541 - kC1847, kC0541, sh);
  __m128i z3 = _mm_add_epi16(tmp4, tmp6), z4 = _mm_add_epi16(tmp5, tmp7);
  // z3 (-1.961) + z5 and z4 (-0.390) + z5, z5 = (z3 + z4) 1.175, folded into each output
  o[7] = MulAdd4(tmp4, tmp7, kC0298 - kC0899, -kC0899, z3, z4, kC1175 - kC1961, kC1175, sh);
  o[1] = MulAdd4(tmp4, tmp7, -kC0899, kC1501 - kC0899, z3, z4, kC1175, kC1175 - kC0390, sh);
  o[5] = MulAdd4(tmp5, tmp6, kC2053 - kC2562, -kC2562, z3, z4, kC1175, kC1175 - kC0390, sh);
  o[3] = MulAdd4(tmp5, tmp6, -kC2562, kC3072 - kC2562, z3, z4, kC1175 - kC1961, kC1175, sh);
}

// The quotient in 16-bit lanes: x = |v| + d/2 < 2^16, t = x m >> 16, then
// (((x - t) >> 1) + t) >> (l - 1), the last shift as a high product.
SSE2 static inline __attribute__((always_inline)) uint64_t FdctQuantBody(const uint8_t *p, ptrdiff_t stride,
                                                                         const JpegQuant *q, int16_t *out) {
  __m128i r[8], o[8];
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
  for (int i = 0; i < 8; i++)
    r[i] = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(p + i * stride)), zero), c128);
  Transpose8(r);  // r[k]: sample k of each row
  Fdct8PassSse2(r, o, false);
  Transpose8(o);  // o[j]: row j's results, lane k = coefficient k
  Fdct8PassSse2(o, r, true);
  __m128i v[8];
  for (int j = 0; j < 8; j++) {
    __m128i sign = _mm_cmpgt_epi16(zero, r[j]);
    __m128i mag = _mm_sub_epi16(_mm_xor_si128(r[j], sign), sign);  // below 2^15
    __m128i x = _mm_add_epi16(mag, _mm_loadu_si128((const __m128i *)(q->half + 8 * j)));
    __m128i t = _mm_mulhi_epu16(x, _mm_loadu_si128((const __m128i *)(q->multiplier + 8 * j)));
    __m128i u = _mm_add_epi16(_mm_srli_epi16(_mm_sub_epi16(x, t), 1), t);
    v[j] = _mm_mulhi_epu16(u, _mm_loadu_si128((const __m128i *)(q->scale + 8 * j)));
    _mm_storeu_si128((__m128i *)(out + 8 * j), _mm_sub_epi16(_mm_xor_si128(v[j], sign), sign));
  }
  // The quotients are non-negative: saturating them to bytes keeps zero and non-zero apart.
  uint64_t nonzero = 0;
  for (int j = 0; j < 8; j += 2) {
    __m128i zeros = _mm_cmpeq_epi8(_mm_packs_epi16(v[j], v[j + 1]), zero);
    nonzero |= (uint64_t)(~_mm_movemask_epi8(zeros) & 0xFFFF) << (8 * j);
  }
  return nonzero;
}

SSE2 static uint64_t FdctQuantSse2(const uint8_t *p, ptrdiff_t stride, const JpegQuant *q, int16_t *out) {
  return FdctQuantBody(p, stride, q, out);
}

// The plain form's sums regrouped into 16-bit factors: 38470 G = -27066 G +
// 65536 G; 32768 B + 8421375 = 16384 (2 B + 514) - 1, and so for R.
// Four pixels' bytes in the low three bytes of 32-bit lanes (each load takes
// a byte past its pixel, so the caller keeps one pixel back).
SSE2 static inline __m128i FourPixels(const uint8_t *rgb) {
  uint32_t v[4];
  for (int i = 0; i < 4; i++) memcpy(&v[i], rgb + 3 * i, 4);
  return _mm_set_epi32((int)v[3], (int)v[2], (int)v[1], (int)v[0]);
}

// Y, Cb and Cr of 8 pixels whose red, green and blue are 16-bit lanes.
struct Ycc8 {
  __m128i y, cb, cr;
};
// (a ka + b kb + c kc + d kd) >> 16 for 8 lanes, the products and sums exact in madd's 32 bits.
SSE2 static inline __m128i Madd2Shift16(__m128i a, __m128i b, int16_t ka, int16_t kb, __m128i c, __m128i d, int16_t kc,
                                        int16_t kd) {
  const __m128i k1 = _mm_set_epi16(kb, ka, kb, ka, kb, ka, kb, ka), k2 = _mm_set_epi16(kd, kc, kd, kc, kd, kc, kd, kc);
  __m128i lo =
      _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), k1), _mm_madd_epi16(_mm_unpacklo_epi16(c, d), k2));
  __m128i hi =
      _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), k1), _mm_madd_epi16(_mm_unpackhi_epi16(c, d), k2));
  return _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
}

// The chroma's 32768 x + 8421375 is 16384 (2x + 514) - 1: one madd pair
// with a lane of -1, so no sum needs a third term.
SSE2 static inline Ycc8 RgbToYcc8(__m128i r, __m128i g, __m128i b) {
  const __m128i two = _mm_set1_epi16(2), k514 = _mm_set1_epi16(514), minusOne = _mm_set1_epi16(-1);
  const __m128i b2 = _mm_add_epi16(_mm_add_epi16(b, b), k514), r2 = _mm_add_epi16(_mm_add_epi16(r, r), k514);
  // G << 16 added after the shift is G itself
  return {_mm_add_epi16(Madd2Shift16(r, g, 19595, -27066, b, two, 7471, 16384), g),
          Madd2Shift16(r, g, -11059, -21709, b2, minusOne, 16384, 1),
          Madd2Shift16(g, b, -27439, -5329, r2, minusOne, 16384, 1)};
}

SSE2 static void RgbToYccSse2(const uint8_t *rgb, uint8_t *y, uint8_t *cb, uint8_t *cr, int n) {
  const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi32(0xFF);
  int x = 0;
  for (; x + 16 <= n; x += 16, rgb += 48) {
    // 48 bytes of 16 pixels into planes: each round interleaves the 8-byte
    // halves h0..h5 as (h0 h3) (h1 h4) (h2 h5); four rounds leave the reds
    // in v0, the greens in v1 and the blues in v2.
    __m128i v0 = _mm_loadu_si128((const __m128i *)rgb), v1 = _mm_loadu_si128((const __m128i *)(rgb + 16));
    __m128i v2 = _mm_loadu_si128((const __m128i *)(rgb + 32));
    for (int round = 0; round < 4; round++) {
      __m128i a = _mm_unpacklo_epi8(v0, _mm_unpackhi_epi64(v1, v1));
      __m128i b = _mm_unpacklo_epi8(_mm_unpackhi_epi64(v0, v0), v2);
      __m128i c = _mm_unpacklo_epi8(v1, _mm_unpackhi_epi64(v2, v2));
      v0 = a, v1 = b, v2 = c;
    }
    Ycc8 lo = RgbToYcc8(_mm_unpacklo_epi8(v0, zero), _mm_unpacklo_epi8(v1, zero), _mm_unpacklo_epi8(v2, zero));
    Ycc8 hi = RgbToYcc8(_mm_unpackhi_epi8(v0, zero), _mm_unpackhi_epi8(v1, zero), _mm_unpackhi_epi8(v2, zero));
    _mm_storeu_si128((__m128i *)(y + x), _mm_packus_epi16(lo.y, hi.y));
    _mm_storeu_si128((__m128i *)(cb + x), _mm_packus_epi16(lo.cb, hi.cb));
    _mm_storeu_si128((__m128i *)(cr + x), _mm_packus_epi16(lo.cr, hi.cr));
  }
  for (; x + 9 <= n; x += 8, rgb += 24) {
    __m128i p0 = FourPixels(rgb), p1 = FourPixels(rgb + 12);
    __m128i r = _mm_packs_epi32(_mm_and_si128(p0, low), _mm_and_si128(p1, low));
    __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 8), low), _mm_and_si128(_mm_srli_epi32(p1, 8), low));
    __m128i b = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 16), low), _mm_and_si128(_mm_srli_epi32(p1, 16), low));
    Ycc8 v = RgbToYcc8(r, g, b);
    _mm_storel_epi64((__m128i *)(y + x), _mm_packus_epi16(v.y, v.y));
    _mm_storel_epi64((__m128i *)(cb + x), _mm_packus_epi16(v.cb, v.cb));
    _mm_storel_epi64((__m128i *)(cr + x), _mm_packus_epi16(v.cr, v.cr));
  }
  RgbToYccPlain(rgb, y + x, cb + x, cr + x, n - x);
}

// The inverse DCT's odd part and even part as sums of madd products: the
// plain form's sums regrouped by input (arithmetic modulo 2^32, so every
// value, even a corrupt file's wrapped one, is the plain form's).
// t[0..7] as Idct8Core, each 8 lanes in two halves of 32 bits.
struct Lanes {
  __m128i lo, hi;
};
SSE2 static inline Lanes Madd2(__m128i x, __m128i y, int16_t kx, int16_t ky) {
  const __m128i k = _mm_set_epi16(ky, kx, ky, kx, ky, kx, ky, kx);
  return {_mm_madd_epi16(_mm_unpacklo_epi16(x, y), k), _mm_madd_epi16(_mm_unpackhi_epi16(x, y), k)};
}
SSE2 static inline Lanes Add(Lanes a, Lanes b) { return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)}; }
SSE2 static inline Lanes Sub(Lanes a, Lanes b) { return {_mm_sub_epi32(a.lo, b.lo), _mm_sub_epi32(a.hi, b.hi)}; }

SSE2 static inline void Idct8CoreSse2(const __m128i *i, Lanes *t) {
  Lanes tmp2 = Madd2(i[2], i[6], kC0541, kC0541 - kC1847);
  Lanes tmp3 = Madd2(i[2], i[6], kC0541 + kC0765, kC0541);
  Lanes tmp0 = Madd2(i[0], i[4], 1 << kConstBits, 1 << kConstBits);
  Lanes tmp1 = Madd2(i[0], i[4], 1 << kConstBits, -(1 << kConstBits));
  Lanes tmp10 = Add(tmp0, tmp3), tmp13 = Sub(tmp0, tmp3), tmp11 = Add(tmp1, tmp2), tmp12 = Sub(tmp1, tmp2);
  // odd part by inputs 1, 3, 5, 7
  Lanes o0 = Add(Madd2(i[1], i[3], kC1175 - kC0899, kC1175 - kC1961),
                 Madd2(i[5], i[7], kC1175, kC0298 - kC0899 - kC1961 + kC1175));
  Lanes o1 = Add(Madd2(i[1], i[3], kC1175 - kC0390, kC1175 - kC2562),
                 Madd2(i[5], i[7], kC2053 - kC2562 - kC0390 + kC1175, kC1175));
  Lanes o2 = Add(Madd2(i[1], i[3], kC1175, kC3072 - kC2562 - kC1961 + kC1175),
                 Madd2(i[5], i[7], kC1175 - kC2562, kC1175 - kC1961));
  Lanes o3 = Add(Madd2(i[1], i[3], kC1501 - kC0899 - kC0390 + kC1175, kC1175),
                 Madd2(i[5], i[7], kC1175 - kC0390, kC1175 - kC0899));
  t[0] = Add(tmp10, o3), t[7] = Sub(tmp10, o3), t[1] = Add(tmp11, o2), t[6] = Sub(tmp11, o2);
  t[2] = Add(tmp12, o1), t[5] = Sub(tmp12, o1), t[3] = Add(tmp13, o0), t[4] = Sub(tmp13, o0);
}

SSE2 static inline __m128i DescaleLanes(__m128i v, int sh) {
  return _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << (sh - 1))), sh);
}

// Whether every 32-bit lane of a and b lies in the 16-bit range.
SSE2 static inline bool Fits16(__m128i a, __m128i b) {
  __m128i p = _mm_packs_epi32(a, b);
  __m128i za = _mm_cmpeq_epi32(_mm_unpacklo_epi16(p, _mm_srai_epi16(p, 15)), a);
  __m128i zb = _mm_cmpeq_epi32(_mm_unpackhi_epi16(p, _mm_srai_epi16(p, 15)), b);
  return _mm_movemask_epi8(_mm_and_si128(za, zb)) == 0xFFFF;
}

// 16-bit lanes throughout where the values allow; a block whose dequantised
// coefficients or first-pass results do not fit 16 bits goes the plain way.
SSE2 static void Idct8Sse2(const int16_t *coef, const uint16_t *q, uint8_t *out, ptrdiff_t stride) {
  // A block of its mean alone (most chroma blocks): one value, the plain form's.
  __m128i ac = _mm_and_si128(_mm_loadu_si128((const __m128i *)coef), _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
  for (int r = 1; r < 8; r++) ac = _mm_or_si128(ac, _mm_loadu_si128((const __m128i *)(coef + 8 * r)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(ac, _mm_setzero_si128())) == 0xFFFF) {
    const uint8_t v = Clamp255(Descale((W)(coef[0] * q[0]) << kPass1Bits, kPass1Bits + 3) + 128);
    for (int r = 0; r < 8; r++, out += stride) memset(out, v, 8);
    return;
  }
  __m128i in[8];
  __m128i bad = _mm_setzero_si128();
  for (int r = 0; r < 8; r++) {
    __m128i c = _mm_loadu_si128((const __m128i *)(coef + 8 * r)), k = _mm_loadu_si128((const __m128i *)(q + 8 * r));
    __m128i lo = _mm_mullo_epi16(c, k), hi = _mm_mulhi_epi16(c, k);
    // the product fits 16 bits when its high half is the low half's sign; a
    // quantiser above 32767 reads as negative here
    bad = _mm_or_si128(bad, _mm_xor_si128(hi, _mm_srai_epi16(lo, 15)));
    bad = _mm_or_si128(bad, _mm_srai_epi16(k, 15));
    in[r] = lo;
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(bad, _mm_setzero_si128())) != 0xFFFF) return Idct8Plain(coef, q, out, stride);
  Lanes t[8];
  Idct8CoreSse2(in, t);
  __m128i ws[8];
  for (int r = 0; r < 8; r++) {
    __m128i lo = DescaleLanes(t[r].lo, kConstBits - kPass1Bits), hi = DescaleLanes(t[r].hi, kConstBits - kPass1Bits);
    if (!Fits16(lo, hi)) return Idct8Plain(coef, q, out, stride);
    ws[r] = _mm_packs_epi32(lo, hi);
  }
  Transpose8(ws);  // ws[k]: coefficient k of each row
  Idct8CoreSse2(ws, t);
  __m128i o[8];
  const __m128i c128 = _mm_set1_epi16(128);
  for (int k = 0; k < 8; k++) {
    const int sh = kConstBits + kPass1Bits + 3;
    // a 32-bit value shifted down 18 is within +-2^13, so the pack is exact
    o[k] = _mm_add_epi16(_mm_packs_epi32(DescaleLanes(t[k].lo, sh), DescaleLanes(t[k].hi, sh)), c128);
  }
  Transpose8(o);  // o[r]: row r
  for (int r = 0; r < 8; r++, out += stride) _mm_storel_epi64((__m128i *)out, _mm_packus_epi16(o[r], o[r]));
}

SSE2 static void Average2x2Sse2(const uint8_t *a, const uint8_t *b, int n, uint8_t *out) {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1), bias = _mm_set_epi32(2, 1, 2, 1);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    __m128i va = _mm_loadu_si128((const __m128i *)(a + 2 * x)), vb = _mm_loadu_si128((const __m128i *)(b + 2 * x));
    __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
    __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
    // pairs summed into 32 bits; x is even here, so the bias runs 1, 2, 1, 2
    __m128i s0 = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(lo, ones), bias), 2);
    __m128i s1 = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(hi, ones), bias), 2);
    __m128i v = _mm_packs_epi32(s0, s1);
    _mm_storel_epi64((__m128i *)(out + x), _mm_packus_epi16(v, v));
  }
  for (; x < n; x++) out[x] = (uint8_t)((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 1 + (x & 1)) >> 2);
}

static const JpegKernels kSse2 = {Idct8Sse2,   YccToRgbSse2,  FancyH2Sse2,  FancyH2V2Sse2,
                                  FancyV2Sse2, FdctQuantSse2, RgbToYccSse2, Average2x2Sse2};

// ---- AVX2: the writer's colour conversion 32 pixels at a time, and its
// forward DCT in the shorter encodings (the SSE2 form's arithmetic, lane for lane)

#define AVX2 __attribute__((target("avx2")))

// pshufb masks between 16 pixels' 48 interleaved bytes (three 16-byte
// chunks) and 16 bytes of one channel, [channel][chunk]: gather takes the
// channel's bytes out of a chunk, spread puts them into one; 0x80 where the
// chunk's byte is not the channel's.
struct ChannelMasks {
  alignas(16) uint8_t gather[3][3][16], spread[3][3][16];
  ChannelMasks() {
    for (int c = 0; c < 3; c++)
      for (int k = 0; k < 3; k++)
        for (int j = 0; j < 16; j++) {
          const int in = 3 * j + c, out = 16 * k + j;
          gather[c][k][j] = (uint8_t)(in / 16 == k ? in % 16 : 0x80);
          spread[c][k][j] = (uint8_t)(out % 3 == c ? out / 3 : 0x80);
        }
  }
};
const ChannelMasks kMasks;

AVX2 static inline __m256i Madd2Shift16x16(__m256i a, __m256i b, int16_t ka, int16_t kb, __m256i c, __m256i d,
                                           int16_t kc, int16_t kd) {
  const __m256i k1 = _mm256_set1_epi32((int)((uint32_t)(uint16_t)kb << 16 | (uint16_t)ka));
  const __m256i k2 = _mm256_set1_epi32((int)((uint32_t)(uint16_t)kd << 16 | (uint16_t)kc));
  __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), k1),
                                _mm256_madd_epi16(_mm256_unpacklo_epi16(c, d), k2));
  __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), k1),
                                _mm256_madd_epi16(_mm256_unpackhi_epi16(c, d), k2));
  return _mm256_packs_epi32(_mm256_srai_epi32(lo, 16), _mm256_srai_epi32(hi, 16));
}

struct Ycc16 {
  __m256i y, cb, cr;
};
// RgbToYcc8 over 16 lanes.
AVX2 static inline Ycc16 RgbToYcc16(__m256i r, __m256i g, __m256i b) {
  const __m256i two = _mm256_set1_epi16(2), k514 = _mm256_set1_epi16(514), minusOne = _mm256_set1_epi16(-1);
  const __m256i b2 = _mm256_add_epi16(_mm256_add_epi16(b, b), k514),
                r2 = _mm256_add_epi16(_mm256_add_epi16(r, r), k514);
  return {_mm256_add_epi16(Madd2Shift16x16(r, g, 19595, -27066, b, two, 7471, 16384), g),
          Madd2Shift16x16(r, g, -11059, -21709, b2, minusOne, 16384, 1),
          Madd2Shift16x16(g, b, -27439, -5329, r2, minusOne, 16384, 1)};
}

// Each 128-bit lane takes 16 pixels: the low one pixels 0..15, the high one 16..31.
AVX2 static inline __m256i LoadLanes(const uint8_t *lo, const uint8_t *hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)lo)),
                                 _mm_loadu_si128((const __m128i *)hi), 1);
}
AVX2 static inline __m256i Gather(__m256i a, __m256i b, __m256i c, int channel) {
  const __m256i m0 = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)kMasks.gather[channel][0]));
  const __m256i m1 = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)kMasks.gather[channel][1]));
  const __m256i m2 = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i *)kMasks.gather[channel][2]));
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, m0), _mm256_shuffle_epi8(b, m1)),
                         _mm256_shuffle_epi8(c, m2));
}

AVX2 static void RgbToYccAvx2(const uint8_t *rgb, uint8_t *y, uint8_t *cb, uint8_t *cr, int n) {
  const __m256i zero = _mm256_setzero_si256();
  int x = 0;
  for (; x + 32 <= n; x += 32, rgb += 96) {
    const __m256i a = LoadLanes(rgb, rgb + 48), b = LoadLanes(rgb + 16, rgb + 64), c = LoadLanes(rgb + 32, rgb + 80);
    const __m256i r = Gather(a, b, c, 0), g = Gather(a, b, c, 1), bl = Gather(a, b, c, 2);
    // Unpacked and packed again within each lane: the pixels keep their order.
    const Ycc16 lo =
        RgbToYcc16(_mm256_unpacklo_epi8(r, zero), _mm256_unpacklo_epi8(g, zero), _mm256_unpacklo_epi8(bl, zero));
    const Ycc16 hi =
        RgbToYcc16(_mm256_unpackhi_epi8(r, zero), _mm256_unpackhi_epi8(g, zero), _mm256_unpackhi_epi8(bl, zero));
    _mm256_storeu_si256((__m256i *)(y + x), _mm256_packus_epi16(lo.y, hi.y));
    _mm256_storeu_si256((__m256i *)(cb + x), _mm256_packus_epi16(lo.cb, hi.cb));
    _mm256_storeu_si256((__m256i *)(cr + x), _mm256_packus_epi16(lo.cr, hi.cr));
  }
  // Clean upper halves before SSE code runs again: else each of its
  // instructions pays for the dirty state.
  _mm256_zeroupper();
  RgbToYccSse2(rgb, y + x, cb + x, cr + x, n - x);
}

AVX2 static uint64_t FdctQuantAvx2(const uint8_t *p, ptrdiff_t stride, const JpegQuant *q, int16_t *out) {
  return FdctQuantBody(p, stride, q, out);
}

// The SSE2 form's arithmetic lane for lane, 16 pixels a step (the madd
// pairs and packs stay within each 128-bit lane, so the pixels keep their
// order), stored interleaved by pshufb.
AVX2 static void YccToRgbAvx2(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *rgb, int n) {
  const __m256i c128 = _mm256_set1_epi16(128), two = _mm256_set1_epi16(2), half = _mm256_set1_epi32(32768);
  const __m256i kR = _mm256_set1_epi32(16384 << 16 | 26345);
  const __m256i kB = _mm256_set1_epi32(16384 << 16 | (uint16_t)-14942);
  const __m256i kG = _mm256_set1_epi32(18734 << 16 | (uint16_t)-22554);
  int i = 0;
  for (; i + 16 <= n; i += 16, rgb += 48) {
    const __m256i Y = _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)(y + i)));
    const __m256i Cb = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)(cb + i))), c128);
    const __m256i Cr = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)(cr + i))), c128);
    const __m256i rAdd =
        _mm256_packs_epi32(_mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(Cr, two), kR), 16),
                           _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(Cr, two), kR), 16));
    const __m256i bAdd =
        _mm256_packs_epi32(_mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(Cb, two), kB), 16),
                           _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(Cb, two), kB), 16));
    const __m256i gAdd = _mm256_packs_epi32(
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(Cb, Cr), kG), half), 16),
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(Cb, Cr), kG), half), 16));
    const __m256i R = _mm256_add_epi16(_mm256_add_epi16(Y, Cr), rAdd);
    const __m256i G = _mm256_add_epi16(_mm256_sub_epi16(Y, Cr), gAdd);
    const __m256i B = _mm256_add_epi16(_mm256_add_epi16(Y, _mm256_add_epi16(Cb, Cb)), bAdd);
    // Each lane's 8 bytes packed, then the two lanes' halves side by side.
    const __m256i rg = _mm256_permute4x64_epi64(_mm256_packus_epi16(R, G), 0xD8);
    const __m256i bb = _mm256_permute4x64_epi64(_mm256_packus_epi16(B, B), 0xD8);
    const __m128i ch[3] = {_mm256_castsi256_si128(rg), _mm256_extracti128_si256(rg, 1), _mm256_castsi256_si128(bb)};
    for (int k = 0; k < 3; k++) {
      __m128i out = _mm_setzero_si128();
      for (int c = 0; c < 3; c++)
        out = _mm_or_si128(out, _mm_shuffle_epi8(ch[c], _mm_load_si128((const __m128i *)kMasks.spread[c][k])));
      _mm_storeu_si128((__m128i *)(rgb + 16 * k), out);
    }
  }
  _mm256_zeroupper();
  if (i < n) YccToRgbSse2(y + i, cb + i, cr + i, rgb, n - i);
}

static const JpegKernels kAvx2 = {Idct8Sse2,   YccToRgbAvx2,  FancyH2Sse2,  FancyH2V2Sse2,
                                  FancyV2Sse2, FdctQuantAvx2, RgbToYccAvx2, Average2x2Sse2};

#endif

static int gKernelLimit = JPEG_KERNELS_BEST;
void JpegForcePlainKernels(bool plain) { gKernelLimit = plain ? JPEG_KERNELS_PLAIN : JPEG_KERNELS_BEST; }
void JpegLimitKernels(int level) { gKernelLimit = level; }

const JpegKernels &JpegKernelsInUse() {
#if ZADIRI_X86
  const bool sse2 = CpuHasSse2(), avx2 = sse2 && CpuHasAvx2();
  if (avx2 && gKernelLimit >= JPEG_KERNELS_AVX2) return kAvx2;
  if (sse2 && gKernelLimit >= JPEG_KERNELS_SSE2) return kSse2;
#endif
  return kPlain;
}
