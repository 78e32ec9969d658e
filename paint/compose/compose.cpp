// The compose kernels: a source row with alpha laid over a target row,
// premultiplied or straight, with or without a calculate mode, under plane
// locks; the constant blend, the mask weighting of a source row, and the
// ComposeFlags converters.
#include "paint/rowkernels.h"
#include "core/util/cpu.h"
#include <cstring>
#if ZADIRI_X86
#include <emmintrin.h>
#include <immintrin.h>
#endif

static inline int Min255(int v) { return v > 255 ? 255 : v; }
static inline int AlphaMerge(int t, int a) {
  if (t == 0) return a;
  if (t == 255) return 255;
  return 255 - (((255 - t) * (255 - a) + 128) >> 8);
}

// The four lock-aware kernels share their pixel loop; Form picks the colour
// formula (0 premultiplied, 1 straight; with Calc a mode result m in place of s).
enum { PREMUL = 0, STRAIGHT = 1 };

// Without locks or a mode, an opaque source pixel is the result whole (its
// alpha merged with any target's is 255) and a clear one changes nothing:
// runs of either are copied or skipped at once, the rest blended.
template <int Form, int Bytes>
static void ComposeRuns(const uint8_t *src, uint8_t *dst, int count) {
  constexpr int colour = Bytes - 1;
  int p = 0;
  while (p < count) {
    const int a = src[(size_t)p * Bytes + colour];
    int q = p + 1;
    if (a == 255 || a == 0) {
      while (q < count && src[(size_t)q * Bytes + colour] == a) q++;
      if (a == 255) memcpy(dst + (size_t)p * Bytes, src + (size_t)p * Bytes, (size_t)(q - p) * Bytes);
      p = q;
      continue;
    }
    const uint8_t *s = src + (size_t)p * Bytes;
    uint8_t *d = dst + (size_t)p * Bytes;
    for (int k = 0; k < colour; k++) {
      const int t = d[k];
      d[k] = (uint8_t)(Form == PREMUL ? Min255(s[k] + ((t * (256 - a) + 128) >> 8))
                                      : (t * (255 - a) + s[k] * a + 255) >> 8);
    }
    d[colour] = (uint8_t)AlphaMerge(d[colour], a);
    p = q;
  }
}

template <int Form, bool Calc, bool Cmyk>
static void Compose(const uint8_t *src, uint8_t *dst, int count, int pb, uint32_t lock, int mode) {
  if (!Calc && !lock && (pb == 4 || pb == 5)) {
    if (pb == 4)
      ComposeRuns<Form, 4>(src, dst, count);
    else
      ComposeRuns<Form, 5>(src, dst, count);
    return;
  }
  const int colour = pb - 1;
  const bool alphaLocked = lock & (1u << (pb - 1));
  for (int p = 0; p < count; p++) {
    const uint8_t *s = src + (size_t)p * pb;
    uint8_t *d = dst + (size_t)p * pb;
    const int a = s[colour];
    if (a == 0) continue;
    uint32_t bit = 1u << (pb - 2);
    for (int k = 0; k < colour; k++, bit >>= 1) {
      if (lock & bit) continue;
      const int t = d[k];
      int v;
      if (!Calc) {
        if (a == 255)
          v = s[k];
        else if (Form == PREMUL)
          v = Min255(s[k] + ((t * (256 - a) + 128) >> 8));
        else
          v = (t * (255 - a) + s[k] * a + 255) >> 8;
      } else if (Cmyk) {
        // Inks combine as light: the mode on complements, weighted in that
        // one space, turned back into ink.
        const int tl = 255 - t, ml = CalcModeByte(mode, 255 - s[k], tl);
        v = 255 - (a == 255 ? ml : ((255 - a) * tl + a * ml + 255) >> 8);
      } else {
        const int m = CalcModeByte(mode, s[k], t);
        if (a == 255)
          v = m;  // exact: the weighted form would add (t + 128) >> 8 here
        else if (Form == PREMUL)
          v = Min255(m + (((256 - a) * t + 128) >> 8));
        else
          v = ((255 - a) * t + a * m + 255) >> 8;
      }
      d[k] = (uint8_t)v;
    }
    if (!alphaLocked) d[colour] = (uint8_t)AlphaMerge(d[colour], a);
  }
}

void CompositeRowPremultiplied(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t lock) {
  Compose<PREMUL, false, false>(src, dst, count, pixelBytes, lock, CALC_NORMAL);
}

void CompositeRowStraight(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t lock) {
  Compose<STRAIGHT, false, false>(src, dst, count, pixelBytes, lock, CALC_NORMAL);
}

void CompositeRowPremultipliedCalc(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t lock,
                                   uint32_t flags, int forceNormal) {
  const int mode = CalcModeFromFlags(flags, forceNormal);
  if (pixelBytes == 5)
    Compose<PREMUL, true, true>(src, dst, count, 5, lock, mode);
  else
    Compose<PREMUL, true, false>(src, dst, count, pixelBytes, lock, mode);
}

void CompositeRowStraightCalc(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t lock,
                              uint32_t flags, int forceNormal) {
  const int mode = CalcModeFromFlags(flags, forceNormal);
  if (pixelBytes == 5)
    Compose<STRAIGHT, true, true>(src, dst, count, 5, lock, mode);
  else
    Compose<STRAIGHT, true, false>(src, dst, count, pixelBytes, lock, mode);
}

// CompositeRowAlpha on straight 4-byte pixels (blue, green, red, alpha),
// the soft edges' rows: blue and red weighted together in two 16-bit lanes
// of one word (each lane's sum stays below 65,536), the same bytes as the
// formula per channel (pixels are little-endian words on every target).
static void CompositeAlphaStraight4(const uint8_t *src, uint8_t *dst, int count) {
  for (int p = 0; p < count; p++) {
    uint32_t s, d;
    memcpy(&s, src + (size_t)p * 4, 4);
    const uint32_t a = src[(size_t)p * 4 + 3];
    if (a == 0) continue;
    uint8_t *out = dst + (size_t)p * 4;
    if (a == 255) {
      memcpy(out, &s, 4);
      continue;
    }
    memcpy(&d, out, 4);
    const uint32_t u = 255 - a;
    const uint32_t br = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * u + 0xFF00FFu) >> 8) & 0xFF00FFu;
    const uint32_t g = (((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * u + 0xFFu) & 0xFF00u;
    const uint32_t merged = (uint32_t)AlphaMerge(out[3], (int)a);
    const uint32_t v = br | g | merged << 24;
    memcpy(out, &v, 4);
  }
}

#if ZADIRI_X86
#define SSE2 __attribute__((target("sse2")))

SSE2 static inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Two pixels in 16-bit lanes: the colour lanes (s a + d (255 - a) + 255) >> 8,
// which gives d at a = 0 and s at a = 255; the alpha lane the merge, t where
// a = 0 and a where t = 0. Every sum stays below 65,536.
SSE2 static inline __m128i StraightPair(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  const __m128i t = _mm_shufflehi_epi16(_mm_shufflelo_epi16(d, 0xFF), 0xFF);
  const __m128i u = _mm_sub_epi16(c255, a);
  const __m128i colour =
      _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, u)), c255), 8);
  __m128i merged =
      _mm_sub_epi16(c255, _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, t), u), c128), 8));
  merged = Select(_mm_cmpeq_epi16(t, zero), a, merged);
  merged = Select(_mm_cmpeq_epi16(a, zero), t, merged);
  return Select(alphaLanes, merged, colour);
}

// The colour lanes alone, over a target whose alpha is 255 (a screen):
// the merge then gives 255 whatever the source alpha.
SSE2 static inline __m128i StraightPairOverOpaque(__m128i s, __m128i d) {
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  const __m128i u = _mm_sub_epi16(c255, a);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, u)), c255), 8);
}

// Four pixels a step; the rest by the word form.
SSE2 static void CompositeAlphaStraight4Sse2(const uint8_t *src, uint8_t *dst, int count) {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
  const __m128i alphaBytes = _mm_set1_epi32((int)0xFF000000u);
  int p = 0;
  for (; p + 4 <= count; p += 4) {
    const __m128i s = _mm_loadu_si128((const __m128i *)(src + (size_t)p * 4));
    __m128i *out = (__m128i *)(dst + (size_t)p * 4);
    const __m128i d = _mm_loadu_si128(out);
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(d, ones)) & 0x8888) == 0x8888) {
      const __m128i lo = StraightPairOverOpaque(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
      const __m128i hi = StraightPairOverOpaque(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
      _mm_storeu_si128(out, _mm_or_si128(_mm_packus_epi16(lo, hi), alphaBytes));
      continue;
    }
    const __m128i lo = StraightPair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = StraightPair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
  }
  CompositeAlphaStraight4(src + (size_t)p * 4, dst + (size_t)p * 4, count - p);
}

#define AVX2 __attribute__((target("avx2")))

AVX2 static inline __m256i Select8(__m256i mask, __m256i yes, __m256i no) {
  return _mm256_or_si256(_mm256_and_si256(mask, yes), _mm256_andnot_si256(mask, no));
}

// StraightPair and StraightPairOverOpaque on four pixels, two in each half.
AVX2 static inline __m256i StraightQuad(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
  const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  const __m256i t = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(d, 0xFF), 0xFF);
  const __m256i u = _mm256_sub_epi16(c255, a);
  const __m256i colour = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, u)), c255), 8);
  __m256i merged = _mm256_sub_epi16(
      c255, _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, t), u), c128), 8));
  merged = Select8(_mm256_cmpeq_epi16(t, zero), a, merged);
  merged = Select8(_mm256_cmpeq_epi16(a, zero), t, merged);
  return Select8(alphaLanes, merged, colour);
}

AVX2 static inline __m256i StraightQuadOverOpaque(__m256i s, __m256i d) {
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  const __m256i u = _mm256_sub_epi16(c255, a);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, u)), c255),
                           8);
}

// Eight pixels a step (the unpacks and the pack work within each half, so
// the pixels come back in order); the rest by the SSE2 form.
AVX2 static void CompositeAlphaStraight4Avx2(const uint8_t *src, uint8_t *dst, int count) {
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
  const __m256i alphaBytes = _mm256_set1_epi32((int)0xFF000000u);
  int p = 0;
  for (; p + 8 <= count; p += 8) {
    const __m256i s = _mm256_loadu_si256((const __m256i *)(src + (size_t)p * 4));
    __m256i *out = (__m256i *)(dst + (size_t)p * 4);
    const __m256i d = _mm256_loadu_si256(out);
    const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
    const __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
    if (((unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(d, ones)) & 0x88888888u) == 0x88888888u) {
      const __m256i packed = _mm256_packus_epi16(StraightQuadOverOpaque(sl, dl), StraightQuadOverOpaque(sh, dh));
      _mm256_storeu_si256(out, _mm256_or_si256(packed, alphaBytes));
      continue;
    }
    _mm256_storeu_si256(out, _mm256_packus_epi16(StraightQuad(sl, dl), StraightQuad(sh, dh)));
  }
  CompositeAlphaStraight4Sse2(src + (size_t)p * 4, dst + (size_t)p * 4, count - p);
}

#endif

void CompositeRowAlpha(const uint8_t *src, uint8_t *dst, int count, int pb, uint32_t flags) {
  const int colour = pb - 1;
  const bool straight = flags & 1, keepAlpha = flags & 2;
  if (pb == 4 && straight && !keepAlpha) {
#if ZADIRI_X86
    if (CpuHasAvx2()) {
      CompositeAlphaStraight4Avx2(src, dst, count);
      return;
    }
    if (CpuHasSse2()) {
      CompositeAlphaStraight4Sse2(src, dst, count);
      return;
    }
#endif
    CompositeAlphaStraight4(src, dst, count);
    return;
  }
  for (int p = 0; p < count; p++) {
    const uint8_t *s = src + (size_t)p * pb;
    uint8_t *d = dst + (size_t)p * pb;
    const int a = s[colour];
    if (a == 0) continue;
    if (a == 255) {
      for (int k = 0; k < colour; k++) d[k] = s[k];
      if (!keepAlpha) d[colour] = 255;
      continue;
    }
    for (int k = 0; k < colour; k++)
      d[k] = (uint8_t)(straight ? (s[k] * a + d[k] * (255 - a) + 255) >> 8
                                : Min255(s[k] + ((d[k] * (256 - a) + 128) >> 8)));
    if (!keepAlpha) d[colour] = (uint8_t)AlphaMerge(d[colour], a);
  }
}

void BlendRowConstant(uint8_t *a, const uint8_t *b, int weight, int count, int pixelBytes) {
  const size_t n = (size_t)count * (size_t)pixelBytes;
  const int w = weight, u = 255 - weight;
  for (size_t i = 0; i < n; i++) a[i] = (uint8_t)((a[i] * w + b[i] * u + 255) >> 8);
}

void ApplyMaskToSourceRow(uint8_t *src, const uint8_t *dst, int count, int pb, int mode) {
  const int ai = pb - 1;
  for (int p = 0; p < count; p++) {
    uint8_t *s = src + (size_t)p * pb;
    int k = dst[(size_t)p * pb + ai];
    if (mode & 1) k = 255 - k;
    if (k == 255) continue;
    if (mode & 2) {
      s[ai] = k == 0 ? 0 : (uint8_t)((s[ai] * k + 255) >> 8);
    } else if (k == 0) {
      s[ai] = 0;
    } else {
      for (int i = 0; i < pb; i++) s[i] = (uint8_t)((s[i] * k + 255) >> 8);
    }
  }
}

uint32_t CalcModeFlags(int command, uint32_t *flags) {
  uint32_t f = *flags & ~(uint32_t)CF_CALCANY;
  switch (command) {
    case CALC_ADD: f |= 0x20; break;
    case CALC_DARKER: f |= 0x40; break;
    case CALC_DIFFERENCE: f |= 0x80; break;
    case CALC_DOUBLE:
    case 31207: f |= 0x104; break;
    case CALC_LIGHTER: f |= 0x200; break;
    case CALC_MULTIPLY:
    case 31208: f |= 0x408; break;
    case CALC_SUBSOURCE: f |= 0x800; break;
    case CALC_SUBTARGET: f |= 0x1000; break;
    default: break;
  }
  *flags = f;
  return f;
}

int CalcModeFromFlags(uint32_t flags, int forceNormal) {
  if (forceNormal) return CALC_NORMAL;
  if (flags & CF_MODEBITS) {
    int id = CALC_ADD;
    for (uint32_t bit = 0x20; bit <= 0x1000; bit <<= 1, id++)
      if (flags & bit) return id;
  }
  if (flags & 0x4) return CALC_DOUBLE;
  if (flags & 0x8) return CALC_MULTIPLY;
  return CALC_NORMAL;
}

uint32_t NormalizeCalcFlags(uint32_t attributes, int forceNormal) {
  uint32_t f = attributes & ~(uint32_t)0x1F;
  if (!(attributes & 1)) f |= CF_STRAIGHT;
  if (forceNormal) return f & ~(uint32_t)CF_MODEBITS;
  if (attributes & 8) f |= (attributes & 0x10) ? 0x400 : 0x100;
  return f;
}

void ApplyPasteAlphaMode(uint8_t *row, int count, int masking, int pb, const uint8_t key[16]) {
  const int ai = pb - 1;
  switch (masking) {
    case PASTEMASK_NONE:
    case BITMAPMASK_NONE:
    case WARPMASK_NONE: SetRowAlpha(row, count, 255, pb); return;
    case PASTEMASK_CLEAR:
    case BITMAPMASK_CLEAR:
    case WARPMASK_CLEAR: {
      if (pb != 4 && pb != 5) return;
      const uint8_t *k = pb == 4 ? key : key + 8;  // blue, green, red; or the swatch's CMYK bytes
      for (int p = 0; p < count; p++) {
        uint8_t *px = row + (size_t)p * pb;
        px[ai] = memcmp(px, k, (size_t)ai) == 0 ? 0 : 255;
      }
      return;
    }
    default: return;  // alpha and matte keep the row's own alpha
  }
}

uint32_t ComposePlaneLocks(uint32_t planeLocks, int hls, int masked, int pb) {
  uint32_t lock = planeLocks;
  if (hls) lock &= ~7u;
  if (masked) lock |= 1u << (pb - 1);
  return lock;
}

const uint8_t *ComposeRowChain(const ComposeChain &c, uint8_t *source, uint8_t *target, uint8_t *saved, int n) {
  const int pb = c.pixelBytes;
  // The replace bit writes the source as it stands, unless the straight
  // kernels compose it (the straight bit is tested first).
  const bool replace = (c.flags & CF_REPLACE) && !(c.flags & CF_STRAIGHT);
  const bool blend = c.opacity < 255 && !replace && saved && target;
  if (blend) memcpy(saved, target, (size_t)n * (size_t)pb);
  if (c.mask >= 0 && target) ApplyMaskToSourceRow(source, target, n, pb, c.mask);
  const bool hls = c.hls && pb == 4 && target;
  if (hls) ConvertRowToHLS(source, n);
  if (c.noise) NoiseRow(source, source, n, c.noise, c.noiseSeed, pb);
  if (hls) CombineRowsHLS(source, target, n, c.planeLocks & 7);
  if (!target) return source;  // nothing read to compose into
  if (c.flags & CF_STRAIGHT) {
    if (c.flags & CF_CALCANY)
      CompositeRowStraightCalc(source, target, n, pb, c.lock, c.flags, c.forceNormal);
    else
      CompositeRowStraight(source, target, n, pb, c.lock);
  } else if (replace) {
    return source;
  } else if (c.flags & CF_CALCANY) {
    CompositeRowPremultipliedCalc(source, target, n, pb, c.lock, c.flags, c.forceNormal);
  } else {
    CompositeRowPremultiplied(source, target, n, pb, c.lock);
  }
  if (blend) BlendRowConstant(target, saved, c.opacity, n, pb);
  return target;
}
