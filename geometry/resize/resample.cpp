// The resampling engine. Every pixel loop is integer: 8-bit shares and
// phases, 16-bit weights, sums of 32 bits (64 where a huge reduction needs
// them); floating point only derives the steps. Both paths are written as a
// walk over the target rows whose counters (source row, share, phase, error)
// cost nothing to advance, so a band of rows can start anywhere: it walks the
// counters to its first row and only then reads pixels. That is what makes
// the banded result equal the one-thread result byte for byte.
#include "geometry/resize/resample.h"
#include "core/runtime/results.h"
#include "core/util/cpu.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#if ZADIRI_X86
#include <emmintrin.h>
#define RESAMPLE_SSE2 __attribute__((target("sse2")))
#endif

// ---------------------------------------------------------------- weights

void BuildResampleWeights(uint16_t *table, double a, int count, int step) {
  const double c = -a;
  int32_t t[4][256];
  for (int i = 0; i < count; i++) {
    const double x = 2.0 - (double)i / step;
    t[0][i] = (int32_t)std::abs(std::trunc((((x - 5) * x + 8) * x - 4) * c * 256 + 0.5));
  }
  // The inner lobe's g steps down by (c + 2) / 256 an entry, as x does.
  double g = (c + 2) * 1.0 - (c + 3);
  for (int i = 0; i < count; i++) {
    const double x = 1.0 - (double)i / step;
    t[1][i] = (int32_t)std::abs(std::trunc((x * g * x + 1) * 256 + 0.5));
    g -= (c + 2) / step;
  }
  for (int r = 0; r < 2; r++)
    for (int i = 0; i < count; i++) t[r][i] = std::min(t[r][i], 256);
  for (int i = 0; i < count; i++) t[2][i] = t[1][count - 1 - i], t[3][i] = t[0][count - 1 - i];
  // Unit gain: each phase's signed sum brought to 256, one unit at a time,
  // never twice running on the same tap (the memory carries across phases).
  int last = 3;
  for (int k = 0; k < count; k++) {
    for (;;) {
      const int s = -t[0][k] + t[1][k] + t[2][k] - t[3][k];
      int tap = -1, d = 0;
      if (s > 256) {
        if (last != 0 && t[0][k] < 256)
          tap = 0, d = 1;
        else if (last != 3 && t[3][k] < 256)
          tap = 3, d = 1;
        else if (last != 2 && t[2][k] > 0)
          tap = 2, d = -1;
        else if (last != 1 && t[1][k] > 0)
          tap = 1, d = -1;
      } else if (s < 256) {
        if (last != 0 && t[0][k] > 0)
          tap = 0, d = -1;
        else if (last != 3 && t[3][k] > 0)
          tap = 3, d = -1;
        else if (last != 2 && t[2][k] < 256)
          tap = 2, d = 1;
        else if (last != 1 && t[1][k] < 256)
          tap = 1, d = 1;
      }
      if (tap < 0) break;
      t[tap][k] += d;
      last = tap;
    }
  }
  for (int r = 0; r < 4; r++)
    for (int i = 0; i < count; i++) table[r * step + i] = (uint16_t)t[r][i];
}

namespace {

// One table per setting value (0-100), published once and kept: a thread
// filtering with one value's table never sees it change.
std::atomic<uint16_t *> g_tables[101];
std::atomic<int> g_builds{0};

}  // namespace

const uint16_t *ResampleWeights(int factor) {
  if (factor < 0) factor = 75;
  factor = std::min(factor, 100);
  uint16_t *t = g_tables[factor].load(std::memory_order_acquire);
  if (!t) {
    uint16_t *fresh = new uint16_t[kResampleTableSize];
    BuildResampleWeights(fresh, factor * 0.01, 256, 256);
    if (g_tables[factor].compare_exchange_strong(t, fresh, std::memory_order_acq_rel)) {
      t = fresh;
      g_builds++;
    } else {
      delete[] fresh;  // another thread published the same table first
    }
  }
  return t + kResampleRow3;
}

int ResampleWeightBuilds() { return g_builds.load(); }

// ---------------------------------------------------------------- steps

AreaStep AreaStepFor(double scale) {
  const double t = 1.0 / scale;
  AreaStep s;
  s.whole = (int)std::trunc(t);
  s.frac = (int)std::trunc((t - std::trunc(t)) * 256 + 0.5);
  s.divisor = (int)std::min(std::trunc(t * 256 + 0.5), 2147483647.0);
  return s;
}

CubicStep CubicStepFor(double scale) {
  CubicStep s;
  s.phase = (int)std::trunc(256 / scale);
  s.limit = (int)std::min(std::trunc(scale * 256), 2147483647.0);
  s.increment = (int)std::trunc((256 - s.phase * scale) * 256);
  return s;
}

LinearStep LinearStepFor(double scale) {
  LinearStep s;
  const double whole = std::trunc(scale);
  s.whole = (int)whole;
  s.frac = (int)std::trunc((scale - whole) * 256 + 0.5);
  return s;
}

int NearestSource(int t, int srcCount, int dstCount) {
  const int64_t s = ((2 * (int64_t)t + 1) * srcCount) / (2 * (int64_t)dstCount);
  return (int)std::min<int64_t>(s, srcCount - 1);
}

// ---------------------------------------------------------------- rows

namespace {

inline uint8_t Cubic(int prev, int cur, int next, int next2, const uint16_t *w, int p) {
  const int v = cur * w[p - 256] + next * w[p - 512] - prev * w[p] - next2 * w[p - 768];
  return v < 0 ? 0 : (uint8_t)std::min(v >> 8, 255);
}

// Calls out(j, pixel index of prev, cur, next, next2, phase) for every output
// j >= 1 of a cubic stretch, or copy(j, cur) where the phase falls on a
// source pixel; output 0 is pixel 0 and is the caller's.
template <class Filter, class Copy>
void WalkCubicRow(int srcW, int dstW, int phaseStep, int increment, int limit, Filter filter, Copy copy) {
  const int last = srcW - 1;
  int prev = 0, cur = 0, next = std::min(1, last), next2 = std::min(2, last), look = std::min(3, last);
  int p = phaseStep;
  int64_t err = increment;
  for (int j = 1; j < dstW; j++) {
    filter(j, prev, cur, next, next2, p);
    p += phaseStep, err += increment;
    if (err > limit) p++, err -= limit;
    if (p >= 256) {
      p -= 256;
      prev = cur, cur = next, next = next2, next2 = look;
      if (look < last) look++;
      if (p == 0) {
        if (++j < dstW) copy(j, cur);
        p = phaseStep;
      }
    }
  }
}

template <class Sum>
void StretchCubicAdd(const uint8_t *src, Sum *sums, int srcW, int dstW, int phaseStep, int increment, int limit,
                     const uint16_t *w, int bpp) {
  if (phaseStep == 256) {  // 1:1
    const size_t n = (size_t)std::min(srcW, dstW) * bpp;
    for (size_t i = 0; i < n; i++) sums[i] += src[i];
    return;
  }
  for (int c = 0; c < bpp; c++) sums[c] += src[c];
  WalkCubicRow(
      srcW, dstW, phaseStep, increment, limit,
      [&](int j, int a, int b, int n, int n2, int p) {
        for (int c = 0; c < bpp; c++)
          sums[(size_t)j * bpp + c] += Cubic(src[(size_t)a * bpp + c], src[(size_t)b * bpp + c],
                                             src[(size_t)n * bpp + c], src[(size_t)n2 * bpp + c], w, p);
      },
      [&](int j, int b) {
        for (int c = 0; c < bpp; c++) sums[(size_t)j * bpp + c] += src[(size_t)b * bpp + c];
      });
}

// The area walk of one row: emit(j, c, carry + part) for every output j and
// channel c. BPP > 0 fixes the pixel size at compile time.
template <int BPP, class Emit>
void WalkShrinkRow(const uint8_t *src, int srcW, int dstW, int whole1, int frac, int bppRun, Emit emit) {
  const int bpp = BPP > 0 ? BPP : bppRun;
  uint32_t carry[BPP > 0 ? BPP : 16];
  std::vector<uint32_t> carryBig;
  uint32_t *cy = carry;
  if (BPP == 0 && bpp > 16) carryBig.assign((size_t)bpp, 0), cy = carryBig.data();
  for (int c = 0; c < bpp; c++) cy[c] = 0;
  const int last = srcW - 1;
  int x = 0;
  int s = frac + 256;
  for (int j = 0; j < dstW; j++) {
    int n = whole1;
    if (s > 256) s -= 256, n++;
    // n whole pixels, never past the last one.
    const int run = std::min(n, last - x);
    const uint8_t *px = src + (size_t)x * bpp;
    for (int k = 0; k < run; k++, px += bpp)
      for (int c = 0; c < bpp; c++) cy[c] += px[c];
    x += run;
    for (int k = run; k < n; k++)
      for (int c = 0; c < bpp; c++) cy[c] += px[c];
    for (int c = 0; c < bpp; c++) {
      const uint32_t v = px[c], part = ((uint32_t)s * v + 128) >> 8;
      emit(j, c, cy[c] + part);
      cy[c] = v - part;
    }
    if (x < last) x++;
    s += frac;
  }
}

template <int BPP>
void ShrinkBytes(const uint8_t *src, uint8_t *dst, int srcW, int dstW, int whole1, int frac, int divisor, int bpp) {
  const uint64_t d = (uint64_t)std::max(divisor, 1), half = d / 2;
  const int n = BPP > 0 ? BPP : bpp;
  WalkShrinkRow<BPP>(src, srcW, dstW, whole1, frac, bpp, [&](int j, int c, uint32_t sum) {
    dst[(size_t)j * n + c] = (uint8_t)std::min<uint64_t>(255, ((uint64_t)sum * 256 + half) / d);
  });
}

template <int BPP, class Sum>
void ShrinkAdd(const uint8_t *src, Sum *sums, int srcW, int dstW, int whole1, int frac, int bpp) {
  const int n = BPP > 0 ? BPP : bpp;
  WalkShrinkRow<BPP>(src, srcW, dstW, whole1, frac, bpp,
                     [&](int j, int c, uint32_t sum) { sums[(size_t)j * n + c] += sum; });
}

#if ZADIRI_X86
// WalkShrinkRow<4> into 32-bit sums, the four bytes of a pixel side by side
// in 16-bit lanes: at most whole1 + 2 pixels a target (whole1 <= 254), so
// every carry and sum fits 16 bits, and s x v + 128 stays below 2^16 too.
RESAMPLE_SSE2 inline __m128i PixelLanes(const uint8_t *p) {
  int32_t v;
  memcpy(&v, p, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}

RESAMPLE_SSE2 void ShrinkAdd4Sse2(const uint8_t *src, uint32_t *sums, int srcW, int dstW, int whole1, int frac) {
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128);
  __m128i carry = zero;
  const int last = srcW - 1;
  int x = 0, s = frac + 256;
  for (int j = 0; j < dstW; j++) {
    int n = whole1;
    if (s > 256) s -= 256, n++;
    const int run = std::min(n, last - x);
    for (int k = 0; k < run; k++) carry = _mm_add_epi16(carry, PixelLanes(src + (size_t)(x + k) * 4));
    x += run;
    const __m128i v = PixelLanes(src + (size_t)x * 4);
    for (int k = run; k < n; k++) carry = _mm_add_epi16(carry, v);
    const __m128i part = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16((short)s)), round), 8);
    uint32_t *at = sums + (size_t)j * 4;
    const __m128i sum = _mm_unpacklo_epi16(_mm_add_epi16(carry, part), zero);
    _mm_storeu_si128((__m128i *)at, _mm_add_epi32(_mm_loadu_si128((const __m128i *)at), sum));
    carry = _mm_sub_epi16(v, part);
    if (x < last) x++;
    s += frac;
  }
}
#endif

template <class Sum>
void ShrinkAddAny(const uint8_t *src, Sum *sums, int srcW, int dstW, int whole1, int frac, int bpp) {
#if ZADIRI_X86
  if constexpr (sizeof(Sum) == 4)
    if (bpp == 4 && whole1 <= 254 && CpuHasSse2()) return ShrinkAdd4Sse2(src, sums, srcW, dstW, whole1, frac);
#endif
  switch (bpp) {
    case 1: return ShrinkAdd<1>(src, sums, srcW, dstW, whole1, frac, 1);
    case 3: return ShrinkAdd<3>(src, sums, srcW, dstW, whole1, frac, 3);
    case 4: return ShrinkAdd<4>(src, sums, srcW, dstW, whole1, frac, 4);
    default: return ShrinkAdd<0>(src, sums, srcW, dstW, whole1, frac, bpp);
  }
}

template <class Sum>
void EmitShrunk(const Sum *cur, Sum *acc, uint8_t *dst, size_t count, int share, int64_t divisor) {
  const uint64_t d = (uint64_t)std::max<int64_t>(divisor, 1), half = d / 2, a = (uint64_t)share;
  for (size_t i = 0; i < count; i++) {
    const uint64_t b = cur[i], v = ((uint64_t)acc[i] * 256 + a * b + half) / d;
    dst[i] = (uint8_t)std::min<uint64_t>(v, 255);
    acc[i] = (Sum)(b - ((a * b + 128) >> 8));
  }
}

// Division by a constant as a multiply and a shift, exact for every
// numerator up to the bound it was made for: m = ceil(2^k / d) with
// bound x d <= 2^k leaves the quotient's error below 1 / d. Bounds from 2^31
// up keep the division.
struct Divider {
  uint64_t d = 1, m = 0;
  int k = 0;
  uint64_t operator()(uint64_t n) const { return m ? (n * m) >> k : n / d; }
};

Divider DividerFor(uint64_t d, uint64_t bound) {
  Divider v;
  v.d = std::max<uint64_t>(d, 1);
  if (bound >= (uint64_t(1) << 31) || v.d >= (uint64_t(1) << 31)) return v;
  while ((uint64_t(1) << v.k) < bound * v.d) v.k++;
  v.m = ((uint64_t(1) << v.k) + v.d - 1) / v.d;
  return v;
}

// EmitShrunk with the division made a multiply (numerators up to the
// divider's bound).
template <class Sum>
void EmitShrunkBy(const Sum *cur, Sum *acc, uint8_t *dst, size_t count, int share, const Divider &q) {
  const uint64_t half = q.d / 2, a = (uint64_t)share;
  for (size_t i = 0; i < count; i++) {
    const uint64_t b = cur[i], v = q((uint64_t)acc[i] * 256 + a * b + half);
    dst[i] = (uint8_t)std::min<uint64_t>(v, 255);
    acc[i] = (Sum)(b - ((a * b + 128) >> 8));
  }
}

// ---- whole steps both ways: column sums of a block's rows

#if ZADIRI_X86
RESAMPLE_SSE2 size_t AddBytesSse2(const uint8_t *src, uint16_t *sums, size_t n, bool first) {
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128((const __m128i *)(src + i));
    __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    if (!first) {
      lo = _mm_add_epi16(lo, _mm_loadu_si128((const __m128i *)(sums + i)));
      hi = _mm_add_epi16(hi, _mm_loadu_si128((const __m128i *)(sums + i + 8)));
    }
    _mm_storeu_si128((__m128i *)(sums + i), lo);
    _mm_storeu_si128((__m128i *)(sums + i + 8), hi);
  }
  return i;
}
#endif

// sums[i] = src[i] (first) or sums[i] + src[i] for n bytes.
void AddBytes(const uint8_t *src, uint16_t *sums, size_t n, bool first, bool vector) {
  size_t i = 0;
#if ZADIRI_X86
  if (vector) i = AddBytesSse2(src, sums, n, first);
#else
  (void)vector;
#endif
  if (first)
    for (; i < n; i++) sums[i] = src[i];
  else
    for (; i < n; i++) sums[i] = (uint16_t)(sums[i] + src[i]);
}

#if ZADIRI_X86
// Pairs of four-byte pixels: blocks of 2 x fy whose pixel count is 2^shift
// (shift >= 1), with room in 16 bits for a block's sum and the rounding.
// There (sum x 256 + d / 2) / d with d = 256 x 2^shift is exactly
// (sum + 2^(shift - 1)) >> shift. Four targets a step; the count done.
RESAMPLE_SSE2 int PairMeans4Sse2(const uint16_t *cols, uint8_t *dst, int count, int shift) {
  const __m128i round = _mm_set1_epi16((short)(1 << (shift - 1))), by = _mm_cvtsi32_si128(shift);
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    const uint16_t *p = cols + (size_t)j * 8;
    const __m128i a = _mm_loadu_si128((const __m128i *)p), b = _mm_loadu_si128((const __m128i *)(p + 8));
    const __m128i c = _mm_loadu_si128((const __m128i *)(p + 16)), e = _mm_loadu_si128((const __m128i *)(p + 24));
    __m128i lo = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    __m128i hi = _mm_add_epi16(_mm_unpacklo_epi64(c, e), _mm_unpackhi_epi64(c, e));
    lo = _mm_srl_epi16(_mm_add_epi16(lo, round), by);
    hi = _mm_srl_epi16(_mm_add_epi16(hi, round), by);
    _mm_storeu_si128((__m128i *)(dst + (size_t)j * 4), _mm_packus_epi16(lo, hi));
  }
  return j;
}
#endif

// The shift that divides as q does for blocks of `pixels`, when one does
// and 16 bits hold a block's sum with the rounding; else 0.
int PairShift(const Divider &q, int pixels) {
  if (pixels < 2 || (pixels & (pixels - 1)) || q.d != (uint64_t)pixels * 256 || pixels * 255 + pixels / 2 > 65535)
    return 0;
  int shift = 0;
  while ((1 << shift) < pixels) shift++;
  return shift;
}

// Target row from the column sums of a block's rows: output j sums columns
// j x fx .. j x fx + fx - 1 (the last column repeated past the edge), then
// (sum x 256 + d / 2) / d as the area walk's emit has it. shift: PairShift's,
// for the vector form of pairs of four-byte pixels.
template <int BPP>
void BlockMeans(const uint16_t *cols, uint8_t *dst, int srcW, int dstW, int fx, int bppRun, const Divider &q,
                int shift) {
  const int bpp = BPP > 0 ? BPP : bppRun;
  const uint64_t half = q.d / 2;
  const int inside = std::min(dstW, srcW / fx), last = srcW - 1;
  auto put = [&](uint8_t *d, uint32_t sum) { *d = (uint8_t)std::min<uint64_t>(q((uint64_t)sum * 256 + half), 255); };
  const uint16_t *p = cols;
  uint8_t *d = dst;
  if (fx == 2) {
    int j = 0;
#if ZADIRI_X86
    if (BPP == 4 && shift > 0) j = PairMeans4Sse2(cols, dst, inside, shift);
#else
    (void)shift;
#endif
    p += (size_t)j * 2 * bpp, d += (size_t)j * bpp;
    for (; j < inside; j++, p += 2 * bpp, d += bpp)
      for (int c = 0; c < bpp; c++) put(d + c, (uint32_t)p[c] + p[bpp + c]);
  } else {
    for (int j = 0; j < inside; j++, p += (size_t)fx * bpp, d += bpp)
      for (int c = 0; c < bpp; c++) {
        uint32_t sum = 0;
        for (int k = 0; k < fx; k++) sum += p[(size_t)k * bpp + c];
        put(d + c, sum);
      }
  }
  for (int j = inside; j < dstW; j++)
    for (int c = 0; c < bpp; c++) {
      uint32_t sum = 0;
      const int x = (int)std::min<int64_t>((int64_t)j * fx, last);
      for (int k = 0; k < fx; k++) sum += cols[(size_t)std::min(x + k, last) * bpp + c];
      put(dst + (size_t)j * bpp + c, sum);
    }
}

}  // namespace

namespace {

// The linear stretch of one row: source pixel x covers `whole` outputs (one
// more when the fraction carries), blending from it towards the next pixel;
// put(i, v) takes sample v of output byte i.
template <class Put>
void StretchLinear(const uint8_t *src, int srcW, int dstW, int whole, int frac, int bpp, Put put) {
  int q = 0, out = 0;
  for (int x = 0; x < srcW && out < dstW; x++) {
    q += frac;
    int n = whole;
    if (q > 256) q -= 256, n++;
    if (x == srcW - 1) n = dstW - out;  // the last pixel fills what the rounding left
    const uint8_t *a = src + (size_t)x * bpp, *b = x + 1 < srcW ? a + bpp : a;
    for (int k = 0; k < n && out < dstW; k++, out++)
      for (int c = 0; c < bpp; c++)
        put((size_t)out * bpp + c, k == 0 ? a[c] : (uint32_t)((a[c] * (n - k) + b[c] * k + n / 2) / n));
  }
}

}  // namespace

void StretchRowLinear(const uint8_t *src, uint8_t *dst, int srcW, int dstW, int whole, int frac, int bpp) {
  StretchLinear(src, srcW, dstW, whole, frac, bpp, [dst](size_t i, uint32_t v) { dst[i] = (uint8_t)v; });
}

void StretchRowLinearAdd(const uint8_t *src, uint32_t *sums, int srcW, int dstW, int whole, int frac, int bpp) {
  StretchLinear(src, srcW, dstW, whole, frac, bpp, [sums](size_t i, uint32_t v) { sums[i] += v; });
}
void StretchRowLinearAdd(const uint8_t *src, uint64_t *sums, int srcW, int dstW, int whole, int frac, int bpp) {
  StretchLinear(src, srcW, dstW, whole, frac, bpp, [sums](size_t i, uint32_t v) { sums[i] += v; });
}

void BlendRowPair(const uint8_t *a, const uint8_t *b, uint8_t *dst, size_t count, int wa, int wb, int divisor) {
  const int d = std::max(divisor, 1), half = d / 2;
  for (size_t i = 0; i < count; i++) dst[i] = (uint8_t)std::min((a[i] * wa + b[i] * wb + half) / d, 255);
}

void ShrinkRowAverage(const uint8_t *src, uint8_t *dst, int srcW, int dstW, int whole1, int frac, int divisor,
                      int bpp) {
  if (whole1 == 0 && frac == 0) {  // 1:1
    memcpy(dst, src, (size_t)std::min(srcW, dstW) * bpp);
    return;
  }
  switch (bpp) {
    case 1: return ShrinkBytes<1>(src, dst, srcW, dstW, whole1, frac, divisor, 1);
    case 3: return ShrinkBytes<3>(src, dst, srcW, dstW, whole1, frac, divisor, 3);
    case 4: return ShrinkBytes<4>(src, dst, srcW, dstW, whole1, frac, divisor, 4);
    default: return ShrinkBytes<0>(src, dst, srcW, dstW, whole1, frac, divisor, bpp);
  }
}

void ShrinkRowAverageAdd(const uint8_t *src, uint32_t *sums, int srcW, int dstW, int whole1, int frac, int bpp) {
  ShrinkAddAny(src, sums, srcW, dstW, whole1, frac, bpp);
}
void ShrinkRowAverageAdd(const uint8_t *src, uint64_t *sums, int srcW, int dstW, int whole1, int frac, int bpp) {
  ShrinkAddAny(src, sums, srcW, dstW, whole1, frac, bpp);
}

void EmitShrunkRow(const uint32_t *cur, uint32_t *acc, uint8_t *dst, size_t count, int share, int64_t divisor) {
  EmitShrunk(cur, acc, dst, count, share, divisor);
}
void EmitShrunkRow(const uint64_t *cur, uint64_t *acc, uint8_t *dst, size_t count, int share, int64_t divisor) {
  EmitShrunk(cur, acc, dst, count, share, divisor);
}

void StretchRowCubic(const uint8_t *src, uint8_t *dst, int srcW, int dstW, int phaseStep, int errorIncrement,
                     int errorLimit, const uint16_t *w, int bpp) {
  if (dstW <= 0 || srcW <= 0) return;
  memcpy(dst, src, (size_t)bpp);
  WalkCubicRow(
      srcW, dstW, phaseStep, errorIncrement, errorLimit,
      [&](int j, int a, int b, int n, int n2, int p) {
        for (int c = 0; c < bpp; c++)
          dst[(size_t)j * bpp + c] = Cubic(src[(size_t)a * bpp + c], src[(size_t)b * bpp + c], src[(size_t)n * bpp + c],
                                           src[(size_t)n2 * bpp + c], w, p);
      },
      [&](int j, int b) { memcpy(dst + (size_t)j * bpp, src + (size_t)b * bpp, (size_t)bpp); });
}

void StretchRowCubicAdd(const uint8_t *src, uint32_t *sums, int srcW, int dstW, int phaseStep, int errorIncrement,
                        int errorLimit, const uint16_t *w, int bpp) {
  if (dstW > 0 && srcW > 0) StretchCubicAdd(src, sums, srcW, dstW, phaseStep, errorIncrement, errorLimit, w, bpp);
}
void StretchRowCubicAdd(const uint8_t *src, uint64_t *sums, int srcW, int dstW, int phaseStep, int errorIncrement,
                        int errorLimit, const uint16_t *w, int bpp) {
  if (dstW > 0 && srcW > 0) StretchCubicAdd(src, sums, srcW, dstW, phaseStep, errorIncrement, errorLimit, w, bpp);
}

void BlendRowsCubic(const uint8_t *prev, const uint8_t *cur, const uint8_t *next, const uint8_t *next2, uint8_t *dst,
                    size_t count, int phase, const uint16_t *w) {
  const int wp = w[phase], wc = w[phase - 256], wn = w[phase - 512], wn2 = w[phase - 768];
  for (size_t i = 0; i < count; i++) {
    const int v = cur[i] * wc + next[i] * wn - prev[i] * wp - next2[i] * wn2;
    dst[i] = v < 0 ? 0 : (uint8_t)std::min(v >> 8, 255);
  }
}

// ---------------------------------------------------------------- paths

namespace {

struct Job {
  const uint8_t *src;
  uint8_t *dst;
  int srcW, srcH, dstW, dstH, bpp;
  double hs, vs;
  const uint16_t *w;
  int kind;                      // RESAMPLE_LINEAR or RESAMPLE_CUBIC
  const ResampleStream *stream;  // rows in and out one at a time, else src and dst
  size_t srcRow() const { return (size_t)srcW * bpp; }
  size_t dstRow() const { return (size_t)dstW * bpp; }
  // Source row y (past the last one: the last one), or the reader's error.
  int row(int64_t y, const uint8_t **out) const {
    const int at = (int)std::min<int64_t>(y, srcH - 1);
    if (stream) return stream->read(stream->source, at, out);
    *out = src + srcRow() * (size_t)at;
    return ZE_OK;
  }
};

// Where target row t is made: its place in dst, or one scratch row handed on
// by emit.
struct Out {
  const Job &j;
  std::vector<uint8_t> scratch;
  explicit Out(const Job &job) : j(job) {
    if (j.stream) scratch.assign(j.dstRow(), 0);
  }
  uint8_t *at(int t) { return j.stream ? scratch.data() : j.dst + j.dstRow() * (size_t)t; }
  // 0 on, 1 stop (the writer has all it wants), else the writer's error.
  int emit(int t, const uint8_t *row = nullptr) {
    return j.stream ? j.stream->put(j.stream->target, t, row ? row : scratch.data()) : ZE_OK;
  }
};

// A writer's answer as a band's result: stopping early is success.
inline int Settled(int rc) { return rc > 0 ? ZE_OK : rc; }

// Whole steps both ways (AreaStepFor's fraction 0 across and down): the
// walk's shares are all whole, so each target pixel is the plain sum of a
// block of fx x fy source pixels (rows and columns past the edges repeat
// the last), divided as the walk divides. The rows of a block are summed
// column by column, then the block's columns once a target row.
int WholeDownBand(const Job &j, int r0, int r1, int fx, int fy, int64_t divisor) {
  const size_t width = j.srcRow();
  std::vector<uint16_t> cols;
  Out out(j);
  try {
    cols.assign(width, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  const Divider q = DividerFor((uint64_t)divisor, (uint64_t)fx * fy * 255 * 256 + (uint64_t)divisor);
  const bool vector = CpuHasSse2();
  const int shift = vector && fx == 2 ? PairShift(q, fx * fy) : 0;
  int rc = ZE_OK;
  for (int r = r0; r < r1 && rc == ZE_OK; r++) {
    for (int k = 0; k < fy && rc == ZE_OK; k++) {
      const uint8_t *src = nullptr;
      if ((rc = j.row((int64_t)r * fy + k, &src)) == ZE_OK) AddBytes(src, cols.data(), width, k == 0, vector);
    }
    if (rc != ZE_OK) break;
    switch (j.bpp) {
      case 1: BlockMeans<1>(cols.data(), out.at(r), j.srcW, j.dstW, fx, 1, q, shift); break;
      case 3: BlockMeans<3>(cols.data(), out.at(r), j.srcW, j.dstW, fx, 3, q, shift); break;
      case 4: BlockMeans<4>(cols.data(), out.at(r), j.srcW, j.dstW, fx, 4, q, shift); break;
      default: BlockMeans<0>(cols.data(), out.at(r), j.srcW, j.dstW, fx, j.bpp, q, shift); break;
    }
    rc = out.emit(r);
  }
  return Settled(rc);
}

// Vertical reduction over target rows [r0, r1).
template <class Sum>
int DownBand(const Job &j, int r0, int r1) {
  const bool shrinkX = j.hs < 1.0;
  const AreaStep ax = AreaStepFor(shrinkX ? j.hs : 1.0);
  const CubicStep cx = CubicStepFor(shrinkX ? 1.0 : j.hs);
  const LinearStep lx = LinearStepFor(shrinkX ? 1.0 : j.hs);
  const AreaStep ay = AreaStepFor(j.vs);
  const double vstep = 1.0 / j.vs, hstep = 1.0 / j.hs;
  const int64_t divisor = (int64_t)std::trunc((shrinkX ? vstep * hstep : vstep) * 256 + 0.5);
  // Column sums of up to 257 rows fit 16 bits.
  if (shrinkX && ax.frac == 0 && ay.frac == 0 && ay.whole <= 257 && (int64_t)ax.whole * ay.whole < 32768)
    return WholeDownBand(j, r0, r1, ax.whole, ay.whole, divisor);
  const size_t n = j.dstRow();
  std::vector<Sum> acc, cur;
  Out out(j);
  try {
    acc.assign(n, 0), cur.assign(n, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  auto add = [&](int64_t y, Sum *into) -> int {
    const uint8_t *src = nullptr;
    const int rc = j.row(y, &src);
    if (rc != ZE_OK) return rc;
    if (shrinkX)
      ShrinkAddAny(src, into, j.srcW, j.dstW, ax.whole - 1, ax.frac, j.bpp);
    else if (j.kind == RESAMPLE_LINEAR)
      StretchRowLinearAdd(src, into, j.srcW, j.dstW, lx.whole, lx.frac, j.bpp);
    else
      StretchCubicAdd(src, into, j.srcW, j.dstW, cx.phase, cx.increment, cx.limit, j.w, j.bpp);
    return ZE_OK;
  };
  // The counters before target row r: the next source row and the share.
  int64_t y = 1;
  int a = ay.frac;
  int splitShare = 0;
  int64_t splitRow = -1;
  for (int r = 0; r < r0; r++) {
    y += ay.whole - 1;
    if (a > 256) {
      const int k = (a - 1) / 256;
      y += k, a -= k * 256;
    }
    splitRow = y++, splitShare = a;
    a += ay.frac;
  }
  // The accumulator: source row 0, or what the last split row left over.
  // A sum is at most the pixels a target pixel reaches, each 255.
  const double reach = (1.0 / j.vs + 2) * (shrinkX ? 1.0 / j.hs + 2 : 1.0) * 255;
  const Divider q = DividerFor((uint64_t)std::max<int64_t>(divisor, 1),
                               reach < 4194304.0 ? ((uint64_t)reach + 1) * 512 + (uint64_t)divisor : UINT64_MAX);
  int rc = ZE_OK;
  if (r0 == 0) {
    rc = add(0, acc.data());
  } else {
    rc = add(splitRow, acc.data());
    const uint64_t s = (uint64_t)splitShare;
    for (size_t i = 0; i < n; i++) acc[i] = (Sum)(acc[i] - ((s * acc[i] + 128) >> 8));
  }
  for (int r = r0; r < r1 && rc == ZE_OK; r++) {
    for (int k = 1; k < ay.whole && rc == ZE_OK; k++) rc = add(y++, acc.data());
    if (a > 256) {
      const int k = (a - 1) / 256;
      for (int i = 0; i < k && rc == ZE_OK; i++) rc = add(y++, acc.data());
      a -= k * 256;
    }
    std::fill(cur.begin(), cur.end(), 0);
    if (rc == ZE_OK) rc = add(y++, cur.data());
    if (rc != ZE_OK) break;
    EmitShrunkBy(cur.data(), acc.data(), out.at(r), n, a, q);
    rc = out.emit(r);
    a += ay.frac;
  }
  return Settled(rc);
}

// Vertical enlargement (or 1:1) over target rows [r0, r1): the cubic over
// four rows, or the linear blend of the two around each target row.
int UpBand(const Job &j, int r0, int r1) {
  const bool shrinkX = j.hs <= 1.0;
  const AreaStep ax = AreaStepFor(shrinkX ? j.hs : 1.0);
  const CubicStep cx = CubicStepFor(shrinkX ? 1.0 : j.hs);
  const LinearStep lx = LinearStepFor(shrinkX ? 1.0 : j.hs);
  const CubicStep cy = CubicStepFor(j.vs);
  const bool linear = j.kind == RESAMPLE_LINEAR;
  const size_t n = j.dstRow();
  std::vector<uint8_t> ring;
  Out out(j);
  try {
    ring.assign(n * 4, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  auto slot = [&](int i) { return ring.data() + n * (size_t)(i & 3); };
  auto scaled = [&](int64_t y, uint8_t *into) -> int {
    const uint8_t *src = nullptr;
    const int rc = j.row(y, &src);
    if (rc != ZE_OK) return rc;
    if (shrinkX)
      ShrinkRowAverage(src, into, j.srcW, j.dstW, ax.whole - 1, ax.frac, ax.divisor, j.bpp);
    else if (linear)
      StretchRowLinear(src, into, j.srcW, j.dstW, lx.whole, lx.frac, j.bpp);
    else
      StretchRowCubic(src, into, j.srcW, j.dstW, cx.phase, cx.increment, cx.limit, j.w, j.bpp);
    return ZE_OK;
  };
  // Which source row each slot holds; the slots are read only once the walk
  // reaches the band.
  int64_t held[4] = {0, 0, 1, 2}, nextRow = 3;
  bool live = false;
  int prev = 0;  // the slot of the oldest row
  // Oldest first, so that a reader sees its rows in order.
  auto goLive = [&]() -> int {
    if (live) return ZE_OK;
    live = true;
    for (int i = 0; i < 4; i++)
      if (const int rc = scaled(held[(prev + i) & 3], slot(prev + i))) return rc;
    return ZE_OK;
  };
  int rc = ZE_OK;
  if (r0 == 0 && (rc = goLive()) == ZE_OK) memcpy(out.at(0), slot(0), n), rc = out.emit(0);
  int t = 1;
  int p = cy.phase;
  int64_t err = cy.increment;
  while (t < r1 && rc == ZE_OK) {
    if (p != 256) {
      if (t >= r0 && (rc = goLive()) == ZE_OK) {
        if (linear)
          BlendRowPair(slot(prev + 1), slot(prev + 2), out.at(t), n, 256 - p, p, 256);
        else
          BlendRowsCubic(slot(prev), slot(prev + 1), slot(prev + 2), slot(prev + 3), out.at(t), n, p, j.w);
        rc = out.emit(t);
      }
      t++;
      p += cy.phase, err += cy.increment;
      if (err >= cy.limit) p++, err -= cy.limit;
    }
    if (p >= 256 && rc == ZE_OK) {
      p -= 256;
      const int refill = prev;  // the old top row makes way for the next source row
      prev = (prev + 1) & 3;
      held[refill] = nextRow++;
      if (live) rc = scaled(held[refill], slot(refill));
      if (p == 0 && rc == ZE_OK) {
        if (t < r1) {
          if (t >= r0 && (rc = goLive()) == ZE_OK) memcpy(out.at(t), slot(prev + 1), n), rc = out.emit(t);
          t++;
        }
        p = cy.phase;
      }
    }
  }
  return Settled(rc);
}

// The source pixel under each target pixel's centre, across and down.
int NearestBand(const Job &j, int r0, int r1) {
  std::vector<int> column;
  Out out(j);
  try {
    column.resize((size_t)j.dstW);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  for (int x = 0; x < j.dstW; x++) column[(size_t)x] = NearestSource(x, j.srcW, j.dstW);
  int rc = ZE_OK;
  for (int t = r0; t < r1 && rc == ZE_OK; t++) {
    const uint8_t *src = nullptr;
    if ((rc = j.row(NearestSource(t, j.srcH, j.dstH), &src)) != ZE_OK) break;
    uint8_t *d = out.at(t);
    const size_t b = (size_t)j.bpp;
    if (b == 4)
      for (int x = 0; x < j.dstW; x++) memcpy(d + 4 * (size_t)x, src + 4 * (size_t)column[(size_t)x], 4);
    else
      for (int x = 0; x < j.dstW; x++) memcpy(d + b * (size_t)x, src + b * (size_t)column[(size_t)x], b);
    rc = out.emit(t);
  }
  return Settled(rc);
}

// The bound of a down-path sum: whether 32 bits hold it.
bool DownFitsIn32(const Job &j) {
  const double rows = 1.0 / j.vs + 2, cols = j.hs < 1.0 ? 1.0 / j.hs + 2 : 1.0;
  return rows * cols * 255 < 4294967295.0;
}

int RunBand(const Job &j, bool down, int r0, int r1) {
  if (j.kind == RESAMPLE_NEAREST) return NearestBand(j, r0, r1);
  if (!down) return UpBand(j, r0, r1);
  return DownFitsIn32(j) ? DownBand<uint32_t>(j, r0, r1) : DownBand<uint64_t>(j, r0, r1);
}

int RunPath(const Job &j, bool down, int bands) {
  bands = std::max(1, std::min(bands, j.dstH));
  if (bands == 1) return RunBand(j, down, 0, j.dstH);
  // The bands only compute over memory. Nothing here may use a thread_local
  // object with a destructor: the Windows threads library gives a
  // std::thread's thread_local storage back before such objects are destroyed.
  std::vector<std::thread> threads;
  std::vector<int> results((size_t)bands, ZE_OK);
  for (int b = 0; b < bands; b++) {
    const int r0 = (int)((int64_t)j.dstH * b / bands), r1 = (int)((int64_t)j.dstH * (b + 1) / bands);
    if (b == bands - 1) {
      results[(size_t)b] = RunBand(j, down, r0, r1);
    } else {
      try {
        threads.emplace_back([&j, down, r0, r1, &results, b] { results[(size_t)b] = RunBand(j, down, r0, r1); });
      } catch (const std::system_error &) {
        results[(size_t)b] = RunBand(j, down, r0, r1);  // no thread to be had: do it here
      }
    }
  }
  for (auto &t : threads) t.join();
  for (int r : results)
    if (r != ZE_OK) return r;
  return ZE_OK;
}

Job MakeJob(const uint8_t *src, uint8_t *dst, int srcW, int srcH, int dstW, int dstH, double hs, double vs, int bpp,
            const uint16_t *w) {
  return Job{src, dst, srcW, srcH, dstW, dstH, bpp, hs, vs, w, RESAMPLE_CUBIC, nullptr};
}

}  // namespace

int ResampleBufferDown(const uint8_t *src, uint8_t *dst, int srcW, int srcH, int dstW, int dstH, double hs, double vs,
                       int bpp, const uint16_t *weights) {
  if (dstH < 1) return ZE_OK;
  return RunPath(MakeJob(src, dst, srcW, srcH, dstW, dstH, hs, vs, bpp, weights), true, 1);
}

int ResampleBufferUp(const uint8_t *src, uint8_t *dst, int srcW, int srcH, int dstW, int dstH, double hs, double vs,
                     int bpp, const uint16_t *weights) {
  if (dstH < 1) return ZE_OK;
  return RunPath(MakeJob(src, dst, srcW, srcH, dstW, dstH, hs, vs, bpp, weights), false, 1);
}

int ResampleRows(int kind, const ResampleSize &srcSize, const ResampleSize &dstSize, int bpp, const uint16_t *weights,
                 const ResampleStream &io) {
  return ResampleRowRange(kind, srcSize, dstSize, bpp, weights, io, 0, dstSize.height);
}

int ResampleRowRange(int kind, const ResampleSize &srcSize, const ResampleSize &dstSize, int bpp,
                     const uint16_t *weights, const ResampleStream &io, int first, int end) {
  if (srcSize.width < 1 || srcSize.height < 1 || dstSize.width < 1 || dstSize.height < 1 || bpp < 1)
    return ZE_UNSUPPORTED;
  first = std::max(first, 0), end = std::min(end, dstSize.height);
  if (first >= end) return ZE_OK;
  if (kind == RESAMPLE_CUBIC && !weights) weights = ResampleWeights(-1);
  // One to one every kind gives each row as it is (phase 0 weighs the pixel
  // itself alone): the rows go straight through.
  if (srcSize.width == dstSize.width && srcSize.height == dstSize.height) {
    for (int y = first; y < end; y++) {
      const uint8_t *row = nullptr;
      int rc = io.read(io.source, y, &row);
      if (rc == ZE_OK) rc = io.put(io.target, y, row);
      if (rc != ZE_OK) return Settled(rc);
    }
    return ZE_OK;
  }
  Job j = MakeJob(nullptr, nullptr, srcSize.width, srcSize.height, dstSize.width, dstSize.height,
                  (double)dstSize.width / srcSize.width, (double)dstSize.height / srcSize.height, bpp, weights);
  j.kind = kind, j.stream = &io;
  return RunBand(j, j.vs < 1.0, first, end);
}

int ResampleBlock(int factor, const ResampleSize &srcSize, const uint8_t *src, const ResampleSize &dstSize,
                  uint8_t *dst, int bpp, int bands) {
  if (!src || !dst) return ZE_OK;
  // A size below one pixel has no scale.
  if (srcSize.width < 1 || srcSize.height < 1 || dstSize.width < 1 || dstSize.height < 1 || bpp < 1)
    return ZE_UNSUPPORTED;
  const double hs = std::abs((double)dstSize.width / srcSize.width);
  const double vs = std::abs((double)dstSize.height / srcSize.height);
  const Job j = MakeJob(src, dst, srcSize.width, srcSize.height, dstSize.width, dstSize.height, hs, vs, bpp,
                        ResampleWeights(factor));
  return RunPath(j, vs < 1.0, bands);
}
