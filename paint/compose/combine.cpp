// The row combiners: blends by alpha and by mask rows, alpha moves between
// rows, signed adds, noise and the HLS row form, and the calculate modes'
// row form. Integer arithmetic, weights out of 255, shifts by 8.
#include "paint/rowkernels.h"
#include "core/util/cpu.h"
#include "core/util/pixels.h"
#include <cstring>
#if ZADIRI_X86
#include <immintrin.h>
#endif

static inline int Mix(int old, int now, int w) { return (old * (255 - w) + now * w + 255) >> 8; }
// The target alpha t after a blend at weight a: the union of the two, and
// t itself at weight 0.
static inline uint8_t JoinAlpha(int t, int a) {
  const int joined = t == 0 ? a : t == 255 ? 255 : 255 - (((255 - t) * (255 - a) + 128) >> 8);
  return (uint8_t)(a == 0 ? t : joined);
}
static inline uint8_t Clamp(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// One mode over whole rows of pb-byte pixels: the mode is fixed per loop, so
// the compiler sees a plain loop over bytes.
template <int Mode, bool Cmyk>
static void CalcLoop(uint8_t *out, const uint8_t *image, int count, int pb) {
  const int colour = pb - 1;
  for (int p = 0; p < count; p++) {
    uint8_t *e = out + (size_t)p * pb;
    const uint8_t *t = image + (size_t)p * pb;
    for (int k = 0; k < colour; k++) {
      if (Cmyk)
        e[k] = (uint8_t)(255 - CalcModeByte(Mode, 255 - e[k], 255 - t[k]));
      else
        e[k] = (uint8_t)CalcModeByte(Mode, e[k], t[k]);
    }
  }
}

template <bool Cmyk>
static void CalcDispatch(uint8_t *out, const uint8_t *image, int count, int pb, int mode) {
  switch (mode) {
    case CALC_ADD: CalcLoop<CALC_ADD, Cmyk>(out, image, count, pb); break;
    case CALC_DARKER: CalcLoop<CALC_DARKER, Cmyk>(out, image, count, pb); break;
    case CALC_DIFFERENCE: CalcLoop<CALC_DIFFERENCE, Cmyk>(out, image, count, pb); break;
    case CALC_DOUBLE: CalcLoop<CALC_DOUBLE, Cmyk>(out, image, count, pb); break;
    case CALC_LIGHTER: CalcLoop<CALC_LIGHTER, Cmyk>(out, image, count, pb); break;
    case CALC_MULTIPLY: CalcLoop<CALC_MULTIPLY, Cmyk>(out, image, count, pb); break;
    case CALC_SUBSOURCE: CalcLoop<CALC_SUBSOURCE, Cmyk>(out, image, count, pb); break;
    case CALC_SUBTARGET: CalcLoop<CALC_SUBTARGET, Cmyk>(out, image, count, pb); break;
    default: break;
  }
}

void CalculateRow(uint8_t *out, const uint8_t *image, int count, int pixelBytes, int mode) {
  if (mode == CALC_NORMAL || pixelBytes <= 1) return;
  if (pixelBytes == 5)
    CalcDispatch<true>(out, image, count, 5, mode);
  else if (pixelBytes == 4)
    CalcDispatch<false>(out, image, count, 4, mode);
  else
    CalcDispatch<false>(out, image, count, pixelBytes, mode);
}

static inline int Bytes(int pb) { return pb < 1 ? 4 : pb; }

void BlendRowByAlpha(const uint8_t *src, uint8_t *dst, int count, uint32_t lockMode, const uint8_t *table,
                     int pixelBytes) {
  const int pb = Bytes(pixelBytes), colour = pb - 1;
  if (pb == 4 && (lockMode & (0xFu | BLEND_TOWARD | BLEND_ERASE)) == 0) {
    // The common case (4-byte pixels, nothing locked, the union of the
    // alphas) without the per-byte lock tests: brushes lay every dab here.
    for (int p = 0; p < count; p++) {
      const uint8_t *s = src + (size_t)p * 4;
      uint8_t *d = dst + (size_t)p * 4;
      // Mix gives the old byte at weight 0 and the new one at 255 exactly,
      // so only the alpha byte needs its cases, as selects, not branches.
      const int a = table ? table[s[3]] : s[3];
      d[0] = (uint8_t)Mix(d[0], s[0], a), d[1] = (uint8_t)Mix(d[1], s[1], a), d[2] = (uint8_t)Mix(d[2], s[2], a);
      d[3] = JoinAlpha(d[3], a);
    }
    return;
  }
  const bool alphaLocked = lockMode & (1u << (pb - 1));
  const int v = (int)((lockMode >> 16) & 255);
  for (int p = 0; p < count; p++) {
    const uint8_t *s = src + (size_t)p * pb;
    uint8_t *d = dst + (size_t)p * pb;
    int a = s[colour];
    if (table) a = table[a];
    if (a == 0) continue;
    for (int k = 0; k < colour; k++) {
      if (lockMode & (1u << (pb - 2 - k))) continue;
      d[k] = a == 255 ? s[k] : (uint8_t)Mix(d[k], s[k], a);
    }
    if (alphaLocked) continue;
    int t = d[colour];
    if (lockMode & BLEND_TOWARD)
      t = a == 255 ? v : (t * (255 - a) + v * a + 255) >> 8;
    else if (lockMode & BLEND_ERASE)
      t = a == 255 ? 0 : (t * (255 - a) + 255) >> 8;  // the product, then the rounding, as every other rule
    else if (t == 0)
      t = a;
    else if (t != 255)
      t = 255 - (((255 - t) * (255 - a) + 128) >> 8);
    d[colour] = (uint8_t)t;
  }
}

#if ZADIRI_X86
// Mix on eight 16-bit lanes: old x (255 - w) + now x w is at most 255 x 255,
// so with the 255 added it stays below 2^16 and the shift gives Mix exactly.
__attribute__((target("sse2"))) static inline __m128i Mix16(__m128i old, __m128i now, __m128i w) {
  const __m128i full = _mm_set1_epi16(255);
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(old, _mm_sub_epi16(full, w)), _mm_mullo_epi16(now, w));
  return _mm_srli_epi16(_mm_add_epi16(sum, full), 8);
}

// BlendRowByMask over the row's whole groups of eight pixels, as
// the SSE2 form below does four: the index of the first pixel left. AVX2
// code, only where the processor has it.
__attribute__((target("avx2"))) static int BlendRowByMaskAvx2(const uint8_t *src, const uint8_t *mask, uint8_t *dst,
                                                              int count, const uint8_t *table) {
  int p = 0;
  const __m256i zero = _mm256_setzero_si256(), full16 = _mm256_set1_epi16(255);
  const __m256i opaque = _mm256_set1_epi32((int)0xFF000000u), rgb = _mm256_set1_epi32(0x00FFFFFF);
  // The alpha lane mixes the target's complement toward 0 and rounds by 128:
  // 255 minus it is the union of the alphas (JoinAlpha's general case).
  const __m256i round = _mm256_set1_epi64x(0x008000FF00FF00FFll);
  // Each pixel's weight from the low byte of its 32-bit lane into all four bytes.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4, 4, 4, 8,
                                          8, 8, 8, 12, 12, 12, 12);
  for (; p + 8 <= count; p += 8) {
    uint64_t a8;
    if (table) {
      a8 = 0;
      for (int k = 0; k < 8; k++) a8 |= (uint64_t)table[mask[p + k]] << (8 * k);
    } else {
      memcpy(&a8, mask + p, 8);
    }
    if (a8 == 0) continue;  // weight 0 leaves the pixels whole
    uint8_t *d = dst + (size_t)p * 4;
    const __m256i dv = _mm256_loadu_si256((const __m256i *)d);
    const __m256i sv = _mm256_and_si256(_mm256_loadu_si256((const __m256i *)(src + (size_t)p * 4)), rgb);
    const __m256i dc = _mm256_xor_si256(dv, opaque);
    const __m256i w32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)&a8));
    const __m256i w8 = _mm256_shuffle_epi8(w32, spread);
    const __m256i wl = _mm256_unpacklo_epi8(w8, zero), wh = _mm256_unpackhi_epi8(w8, zero);
    const __m256i dl = _mm256_unpacklo_epi8(dc, zero), dh = _mm256_unpackhi_epi8(dc, zero);
    const __m256i sl = _mm256_unpacklo_epi8(sv, zero), sh = _mm256_unpackhi_epi8(sv, zero);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(dl, _mm256_sub_epi16(full16, wl)), _mm256_mullo_epi16(sl, wl)), round),
        8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(dh, _mm256_sub_epi16(full16, wh)), _mm256_mullo_epi16(sh, wh)), round),
        8);
    __m256i out = _mm256_xor_si256(_mm256_packus_epi16(lo, hi), opaque);
    // An opaque target stays opaque, as the rule gives; a clear one takes
    // the weight, and weight 0 keeps the target pixel whole.
    const __m256i t = _mm256_and_si256(dv, opaque);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(t, opaque)) != -1) {
      out = _mm256_blendv_epi8(out, w8, _mm256_and_si256(_mm256_cmpeq_epi32(t, zero), opaque));
      out = _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi32(w32, zero));
    }
    _mm256_storeu_si256((__m256i *)d, out);
  }
  return p;
}

// BlendRowByMask over the row's whole groups of four pixels: the index of
// the first pixel left. SSE2 code (every 64-bit processor has it; 32-bit
// ones are asked first).
__attribute__((target("sse2"))) static int BlendRowByMaskSse2(const uint8_t *src, const uint8_t *mask, uint8_t *dst,
                                                              int count, const uint8_t *table) {
  int p = 0;
  // The colour bytes in 16-bit lanes, the alpha bytes joined in 32-bit ones.
  const __m128i zero = _mm_setzero_si128(), full32 = _mm_set1_epi32(255);
  for (; p + 4 <= count; p += 4) {
    uint32_t a4 = 0;
    for (int k = 0; k < 4; k++) a4 |= (uint32_t)(table ? table[mask[p + k]] : mask[p + k]) << (8 * k);
    if (a4 == 0) continue;  // weight 0 leaves the pixels whole
    uint8_t *d = dst + (size_t)p * 4;
    const __m128i dv = _mm_loadu_si128((const __m128i *)d);
    const __m128i sv = _mm_loadu_si128((const __m128i *)(src + (size_t)p * 4));
    // Each pixel's weight in its four bytes, then in 16-bit lanes.
    __m128i w8 = _mm_cvtsi32_si128((int)a4);
    w8 = _mm_unpacklo_epi8(w8, w8);
    w8 = _mm_unpacklo_epi16(w8, w8);
    const __m128i wl = _mm_unpacklo_epi8(w8, zero), wh = _mm_unpackhi_epi8(w8, zero);
    const __m128i lo = Mix16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), wl);
    const __m128i hi = Mix16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), wh);
    const __m128i colour = _mm_packus_epi16(lo, hi);
    // Opaque pixels stay opaque (the common picture).
    const __m128i opaque = _mm_set1_epi32((int)0xFF000000u);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, opaque), opaque)) == 0xFFFF) {
      _mm_storeu_si128((__m128i *)d, _mm_or_si128(colour, opaque));
      continue;
    }
    // JoinAlpha on the four alphas: the union, a where t is 0, t where a is 0.
    const __m128i t = _mm_srli_epi32(dv, 24), w = _mm_srli_epi32(w8, 24);
    const __m128i product = _mm_mullo_epi16(_mm_sub_epi32(full32, t), _mm_sub_epi32(full32, w));
    __m128i alpha = _mm_sub_epi32(full32, _mm_srli_epi32(_mm_add_epi32(product, _mm_set1_epi32(128)), 8));
    const __m128i noT = _mm_cmpeq_epi32(t, zero), noW = _mm_cmpeq_epi32(w, zero);
    alpha = _mm_or_si128(_mm_and_si128(noT, w), _mm_andnot_si128(noT, alpha));
    alpha = _mm_or_si128(_mm_and_si128(noW, t), _mm_andnot_si128(noW, alpha));
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    _mm_storeu_si128((__m128i *)d, _mm_or_si128(_mm_and_si128(colour, rgb), _mm_slli_epi32(alpha, 24)));
  }
  return p;
}
#endif

void BlendRowByMask(const uint8_t *src, const uint8_t *mask, uint8_t *dst, int count, const uint8_t *table) {
  int p = 0;
#if ZADIRI_X86
  if (CpuHasAvx2()) p = BlendRowByMaskAvx2(src, mask, dst, count, table);
  if (CpuHasSse2()) p += BlendRowByMaskSse2(src + (size_t)p * 4, mask + p, dst + (size_t)p * 4, count - p, table);
#endif
  for (; p < count; p++) {
    const uint8_t *s = src + (size_t)p * 4;
    uint8_t *d = dst + (size_t)p * 4;
    const int a = table ? table[mask[p]] : mask[p];
    if (a == 0) continue;
    d[0] = (uint8_t)Mix(d[0], s[0], a), d[1] = (uint8_t)Mix(d[1], s[1], a), d[2] = (uint8_t)Mix(d[2], s[2], a);
    d[3] = JoinAlpha(d[3], a);
  }
}

void BlendRowMaskedPlanes(const uint8_t *src, uint8_t *dst, const uint8_t *mask, int count, uint32_t lock,
                          const uint8_t *table, int pixelBytes) {
  const int pb = Bytes(pixelBytes);
  if (lock == 0 && !table) {
    // The common case: no locks, so one byte loop the compiler can widen.
    for (int p = 0; p < count; p++) {
      const int m = mask[p];
      const uint8_t *s = src + (size_t)p * pb;
      uint8_t *d = dst + (size_t)p * pb;
      for (int k = 0; k < pb; k++) d[k] = (uint8_t)(m == 0 ? d[k] : m == 255 ? s[k] : Mix(d[k], s[k], m));
    }
    return;
  }
  for (int p = 0; p < count; p++) {
    int m = mask[p];
    if (table) m = table[m];
    if (m == 0) continue;
    const uint8_t *s = src + (size_t)p * pb;
    uint8_t *d = dst + (size_t)p * pb;
    for (int k = 0; k < pb; k++) {
      const int bit = k == pb - 1 ? pb - 1 : pb - 2 - k;
      if (lock & (1u << bit)) continue;
      d[k] = m == 255 ? s[k] : (uint8_t)Mix(d[k], s[k], m);
    }
  }
}

void CopyPixelAlpha(const uint8_t *src, uint8_t *dst, int count, int invert, int pixelBytes) {
  const int pb = Bytes(pixelBytes), a = pb - 1;
  for (int p = 0; p < count; p++) {
    const uint8_t v = src[(size_t)p * pb + a];
    dst[(size_t)p * pb + a] = invert ? (uint8_t)(255 - v) : v;
  }
}

void SetRowAlpha(uint8_t *row, int count, int value, int pixelBytes) {
  const int pb = Bytes(pixelBytes);
  if (pb == 4) {
    // Four-byte pixels as little-endian words: a loop the compiler widens
    // (byte stores every fourth byte were a copy's largest cost after its
    // memory).
    const uint32_t alpha = (uint32_t)(value & 255) << 24;
    for (int p = 0; p < count; p++) {
      uint32_t v;
      memcpy(&v, row + (size_t)p * 4, 4);
      v = (v & 0xFFFFFFu) | alpha;
      memcpy(row + (size_t)p * 4, &v, 4);
    }
    return;
  }
  for (int p = 0; p < count; p++) row[(size_t)p * pb + pb - 1] = (uint8_t)value;
}

void UnionRowAlpha(const uint8_t *earlier, uint8_t *out, int count, int pixelBytes) {
  for (int i = 0, k = pixelBytes - 1; i < count; i++, k += pixelBytes) {
    const int a = out[k], e = earlier[k];
    if (a == 0)
      out[k] = (uint8_t)e;
    else if (a != 255)
      out[k] = (uint8_t)(255 - (((255 - a) * (255 - e) + 128) / 256));
  }
}

void MultiplyRowAlpha(const uint8_t *src, uint8_t *dst, int count, int complement, int pixelBytes) {
  const int pb = Bytes(pixelBytes), i = pb - 1;
  for (int p = 0; p < count; p++) {
    const int a = src[(size_t)p * pb + i];
    uint8_t &t = dst[(size_t)p * pb + i];
    if (complement) {
      if (a == 255)
        t = 0;
      else if (a > 0)
        t = (uint8_t)((t * (255 - a) + 255) >> 8);
    } else {
      if (a == 0)
        t = 0;
      else if (a < 255)
        t = (uint8_t)((t * a + 255) >> 8);
    }
  }
}

void TransferRowAlpha(uint8_t *target, const uint8_t *source, int count, int toPixels, int pixelBytes) {
  const int pb = Bytes(pixelBytes), i = pb - 1;
  if (toPixels)
    for (int p = 0; p < count; p++) target[(size_t)p * pb + i] = source[p];
  else
    for (int p = 0; p < count; p++) target[p] = source[(size_t)p * pb + i];
}

void AddToRowBytes(uint8_t *row, int count, int amount, int planeModel, uint32_t lock, int pixelBytes) {
  const int pb = Bytes(pixelBytes);
  for (int p = 0; p < count; p++) {
    uint8_t *d = row + (size_t)p * pb;
    for (int k = 0; k < pb; k++) {
      const int bit = k == pb - 1 ? pb - 1 : pb - 2 - k;
      if (lock & (1u << bit)) continue;
      const int v = d[k] + amount;
      if (planeModel == 31002 && k == 2 && pb == 4)
        d[k] = (uint8_t)(v < 0 ? 255 : v > 255 ? 0 : v);
      else
        d[k] = Clamp(v);
    }
  }
}

void NoiseRow(const uint8_t *src, uint8_t *dst, int count, const int32_t *amounts, uint32_t seed, int pixelBytes) {
  const int pb = Bytes(pixelBytes);
  uint16_t s = (uint16_t)seed;
  for (int p = 0; p < count; p++) {
    const uint8_t *a = src + (size_t)p * pb;
    uint8_t *d = dst + (size_t)p * pb;
    for (int k = 0; k < pb - 1; k++) {
      const int A = amounts[pb - 2 - k];
      if (A <= 0) {
        d[k] = a[k];
        continue;
      }
      s = LfsrStep(s);
      const int n = (int)(s % (unsigned)(2 * A));
      d[k] = Clamp(a[k] + n - A);
    }
    d[pb - 1] = a[pb - 1];
  }
}

static inline int ExpandHue(int b) { return b ? b * 6 + ((b * 6) >> 8) : 0; }

void ConvertRowToHLS(uint8_t *row, int count) {
  for (int p = 0; p < count; p++) {
    uint8_t *d = row + (size_t)p * 4;
    int h, l, s;
    RGBtoHLS(d[2], d[1], d[0], &h, &l, &s);
    d[0] = (uint8_t)s, d[1] = (uint8_t)l, d[2] = (uint8_t)(h < 0 ? 0 : h / 6);
  }
}

void ConvertRowFromHLS(uint8_t *row, int count) {
  for (int p = 0; p < count; p++) {
    uint8_t *d = row + (size_t)p * 4;
    int r, g, b;
    HLStoRGB(&r, &g, &b, ExpandHue(d[2]), d[1], d[0]);
    d[0] = (uint8_t)b, d[1] = (uint8_t)g, d[2] = (uint8_t)r;
  }
}

void CombineRowsHLS(uint8_t *target, const uint8_t *source, int count, uint32_t flags) {
  for (int p = 0; p < count; p++) {
    uint8_t *t = target + (size_t)p * 4;
    const uint8_t *s = source + (size_t)p * 4;
    int H = 0, L = 0, S = 0;
    if (flags & 7) RGBtoHLS(s[2], s[1], s[0], &H, &L, &S);
    if (!(flags & 4)) S = t[0];
    if (!(flags & 2)) L = t[1];
    if (!(flags & 1)) {
      if (t[2] == 0 && t[0] == 0) {
        S = 0;
        H = -1;
      } else {
        H = ExpandHue(t[2]);
      }
    }
    int r, g, b;
    HLStoRGB(&r, &g, &b, H, L, S);
    t[0] = (uint8_t)b, t[1] = (uint8_t)g, t[2] = (uint8_t)r;
  }
}
