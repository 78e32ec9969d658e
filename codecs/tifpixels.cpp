// Row conversions of the TIFF codec between the file's samples (1 to 8 bits,
// chunky or planar, grey, palette, RGB, CMYK, with or without alpha) and the
// program's pixels: 4 bytes blue, green, red, alpha, or 5 bytes yellow,
// magenta, cyan, black, alpha for CMYK images.
#include "codecs/tifcodec.h"
#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Sub-byte samples are widened to bytes first: grey levels scaled to 0..255
// (and inverted for white-is-zero), palette indexes as they are.
void UnpackSmall(const TiffPixelForm &f, const uint8_t *src, int32_t width, uint8_t *out) {
  const int bits = f.bits, perByte = 8 / bits, mask = (1 << bits) - 1;
  const bool grey = f.kind != kTifPalette;
  const int scale = grey ? 255 / mask : 1;
  const uint8_t flip = grey && f.whiteIsZero ? 0xFF : 0;
  int32_t x = 0;
  for (int32_t i = 0; x < width; i++) {
    unsigned byte = src[i];
    for (int k = 0; k < perByte && x < width; k++, x++) {
      unsigned v = byte >> (8 - bits * (k + 1)) & mask;
      out[x] = (uint8_t)((v * scale) ^ flip);
    }
  }
}

template <int OUT>
void PutGrey(const uint8_t *g, const uint8_t *a, size_t st, int32_t w, uint8_t flip, uint8_t *d) {
  for (int32_t x = 0; x < w; x++, d += OUT) {
    uint8_t v = g[x * st] ^ flip;
    d[0] = v;
    if constexpr (OUT >= 3) d[1] = d[2] = v;
    if constexpr (OUT >= 4) d[3] = a ? a[x * st] : 0;
    if constexpr (OUT == 5) d[4] = 0;
  }
}

template <int OUT>
void PutRgb(const uint8_t *r, const uint8_t *g, const uint8_t *b, const uint8_t *a, size_t st, int32_t w, uint8_t *d) {
  for (int32_t x = 0; x < w; x++, d += OUT) {
    size_t i = x * st;
    if constexpr (OUT == 1) {
      d[0] = (uint8_t)((r[i] + g[i] + b[i] + 2) / 3);
    } else {
      d[0] = b[i];
      d[1] = g[i];
      d[2] = r[i];
      if constexpr (OUT >= 4) d[3] = a ? a[i] : 0;
      if constexpr (OUT == 5) d[4] = 0;
    }
  }
}

template <int OUT>
void PutPalette(const uint8_t *idx, const uint8_t *pal, int32_t w, uint8_t *d) {
  for (int32_t x = 0; x < w; x++, d += OUT) {
    const uint8_t *e = pal + idx[x] * 4;
    if constexpr (OUT == 1) {
      d[0] = (uint8_t)((e[0] + e[1] + e[2] + 2) / 3);
    } else {
      d[0] = e[0];
      d[1] = e[1];
      d[2] = e[2];
      if constexpr (OUT >= 4) d[3] = 0;
      if constexpr (OUT == 5) d[4] = 0;
    }
  }
}

// CMYK to RGB for callers that ask CMYK files for RGB pixels: each colour is
// what its ink and the black leave of white.
inline void CmykToRgb(unsigned c, unsigned m, unsigned y, unsigned k, unsigned *r, unsigned *g, unsigned *b) {
  *r = 255 - std::max(c, k);
  *g = 255 - std::max(m, k);
  *b = 255 - std::max(y, k);
}

template <int OUT>
void PutCmyk(const uint8_t *const *s, const uint8_t *a, size_t st, int32_t w, uint8_t *d) {
  const uint8_t *c = s[0], *m = s[1], *y = s[2], *k = s[3];
  for (int32_t x = 0; x < w; x++, d += OUT) {
    size_t i = x * st;
    if constexpr (OUT == 5) {
      d[0] = y[i];
      d[1] = m[i];
      d[2] = c[i];
      d[3] = k[i];
      d[4] = a ? a[i] : 0;
    } else {
      unsigned r, g, b;
      CmykToRgb(c[i], m[i], y[i], k[i], &r, &g, &b);
      if constexpr (OUT == 1) {
        d[0] = (uint8_t)((r + g + b + 2) / 3);
      } else {
        d[0] = (uint8_t)b;
        d[1] = (uint8_t)g;
        d[2] = (uint8_t)r;
        if constexpr (OUT == 4) d[3] = a ? a[i] : 0;
      }
    }
  }
}

// Interleaved 8-bit red, green, blue to blue, green, red or back: the
// commonest conversion. A pixel's three bytes and the next pixel's first are
// loaded as one little-endian word; turned end for end and shifted down, it
// holds the pixel's bytes reversed, and its last byte, stored as 0, is
// written again by the next pixel's store. So the words stop short of the
// row's end. s and d do not overlap.
bool PlainRgb(const TiffPixelForm &f) {
  return f.kind == kTifRgb && f.bits == 8 && f.samples == 3 && !f.planar && !f.alpha;
}
inline void SwapPixelWord(const uint8_t *s, uint8_t *d) {
  uint32_t v;
  memcpy(&v, s, 4);
  v = __builtin_bswap32(v) >> 8;
  memcpy(d, &v, 4);
}
void SwapOuterBytes(const uint8_t *__restrict s, uint8_t *__restrict d, int32_t w) {
  static_assert(std::endian::native == std::endian::little, "words are little-endian");
  int32_t x = 0;
  for (; x + 5 <= w; x += 4, s += 12, d += 12) {
    SwapPixelWord(s, d);
    SwapPixelWord(s + 3, d + 3);
    SwapPixelWord(s + 6, d + 6);
    SwapPixelWord(s + 9, d + 9);
  }
  for (; x < w; x++, s += 3, d += 3) {
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
  }
}

template <template <int> class Fn, typename... A>
void ByOut(int out, A... args) {
  switch (out) {
    case 1: Fn<1>::run(args...); break;
    case 3: Fn<3>::run(args...); break;
    case 4: Fn<4>::run(args...); break;
    default: Fn<5>::run(args...); break;
  }
}
template <int OUT>
struct GreyFn {
  static void run(const uint8_t *g, const uint8_t *a, size_t st, int32_t w, uint8_t flip, uint8_t *d) {
    PutGrey<OUT>(g, a, st, w, flip, d);
  }
};
template <int OUT>
struct RgbFn {
  static void run(const uint8_t *r, const uint8_t *g, const uint8_t *b, const uint8_t *a, size_t st, int32_t w,
                  uint8_t *d) {
    PutRgb<OUT>(r, g, b, a, st, w, d);
  }
};
template <int OUT>
struct PaletteFn {
  static void run(const uint8_t *idx, const uint8_t *pal, int32_t w, uint8_t *d) { PutPalette<OUT>(idx, pal, w, d); }
};
template <int OUT>
struct CmykFn {
  static void run(const uint8_t *const *s, const uint8_t *a, size_t st, int32_t w, uint8_t *d) {
    PutCmyk<OUT>(s, a, st, w, d);
  }
};

// Program pixels of IN bytes read as grey, RGB or CMYK and alpha.
template <int IN>
inline void GetRgb(const uint8_t *p, unsigned *r, unsigned *g, unsigned *b) {
  if constexpr (IN == 1) {
    *r = *g = *b = p[0];
  } else if constexpr (IN == 5) {
    CmykToRgb(p[2], p[1], p[0], p[3], r, g, b);
  } else {
    *r = p[2];
    *g = p[1];
    *b = p[0];
  }
}
template <int IN>
inline unsigned GetGrey(const uint8_t *p) {
  if constexpr (IN == 1) return p[0];
  unsigned r, g, b;
  GetRgb<IN>(p, &r, &g, &b);
  return (r + g + b + 2) / 3;
}
template <int IN>
inline uint8_t GetAlpha(const uint8_t *p) {
  if constexpr (IN == 4) return p[3];
  if constexpr (IN == 5) return p[4];
  return 0;
}

template <int IN>
void PackRow(const TiffPixelForm &f, const uint8_t *px, int32_t w, uint8_t *const *planes) {
  const size_t st = f.planar ? 1 : (size_t)f.samples;
  uint8_t *s[8];
  for (int i = 0; i < f.samples && i < 8; i++) s[i] = f.planar ? planes[i] : planes[0] + i;
  const int colour = f.kind == kTifRgb ? 3 : f.kind == kTifCmyk ? 4 : 1;
  uint8_t *alpha = f.alpha ? s[colour] : nullptr;
  if (f.kind == kTifGrey && f.bits < 8) {
    const int bits = f.bits, mask = (1 << bits) - 1;
    uint8_t *o = planes[0];
    std::fill(o, o + ((size_t)w * bits + 7) / 8, 0);
    for (int32_t x = 0; x < w; x++) {
      unsigned q = GetGrey<IN>(px + (size_t)x * IN) >> (8 - bits);
      if (f.whiteIsZero) q = mask - q;
      size_t bit = (size_t)x * bits;
      o[bit / 8] |= (uint8_t)(q << (8 - bits - bit % 8));
    }
    return;
  }
  const uint8_t flip = f.whiteIsZero ? 0xFF : 0;
  for (int32_t x = 0; x < w; x++) {
    const uint8_t *p = px + (size_t)x * IN;
    size_t i = x * st;
    if (f.kind == kTifGrey) {
      s[0][i] = (uint8_t)(GetGrey<IN>(p) ^ flip);
    } else if (f.kind == kTifRgb) {
      unsigned r, g, b;
      GetRgb<IN>(p, &r, &g, &b);
      s[0][i] = (uint8_t)r;
      s[1][i] = (uint8_t)g;
      s[2][i] = (uint8_t)b;
    } else if constexpr (IN == 5) {
      s[0][i] = p[2];
      s[1][i] = p[1];
      s[2][i] = p[0];
      s[3][i] = p[3];
    } else {
      // RGB pixels into a CMYK file: plain inks, no black, so that reading
      // them back as RGB gives the same colours.
      unsigned r, g, b;
      GetRgb<IN>(p, &r, &g, &b);
      s[0][i] = (uint8_t)(255 - r);
      s[1][i] = (uint8_t)(255 - g);
      s[2][i] = (uint8_t)(255 - b);
      s[3][i] = 0;
    }
    if (alpha) alpha[i] = GetAlpha<IN>(p);
  }
  // Samples beyond the alpha are left as they are (in-place writes keep them).
}

}  // namespace

void TiffConvertRow(const TiffPixelForm &f, const uint8_t *const *planes, int32_t width, uint8_t *dest, int outBytes,
                    uint8_t *scratch) {
  const uint8_t *s[8];
  const int n = std::min(f.samples, 8);
  size_t st = f.planar ? 1 : (size_t)f.samples;
  for (int i = 0; i < n; i++) s[i] = f.planar ? planes[i] : planes[0] + i;
  if (outBytes == 3 && PlainRgb(f)) {
    SwapOuterBytes(planes[0], dest, width);
    return;
  }
  uint8_t flip = f.whiteIsZero ? 0xFF : 0;
  if (f.bits < 8) {
    UnpackSmall(f, planes[0], width, scratch);
    s[0] = scratch;
    st = 1;
    flip = 0;
  }
  switch (f.kind) {
    case kTifGrey: ByOut<GreyFn>(outBytes, s[0], f.alpha && n > 1 ? s[1] : nullptr, st, width, flip, dest); break;
    case kTifPalette: ByOut<PaletteFn>(outBytes, s[0], f.palette, width, dest); break;
    case kTifRgb: ByOut<RgbFn>(outBytes, s[0], s[1], s[2], f.alpha && n > 3 ? s[3] : nullptr, st, width, dest); break;
    case kTifCmyk:
      ByOut<CmykFn>(outBytes, (const uint8_t *const *)s, f.alpha && n > 4 ? s[4] : nullptr, st, width, dest);
      break;
  }
}

void TiffPackRow(const TiffPixelForm &f, const uint8_t *pixels, int inBytes, int32_t width, uint8_t *const *planes) {
  if (f.kind == kTifPalette) return;
  if (inBytes == 3 && PlainRgb(f)) {
    SwapOuterBytes(pixels, planes[0], width);
    return;
  }
  switch (inBytes) {
    case 1: PackRow<1>(f, pixels, width, planes); break;
    case 3: PackRow<3>(f, pixels, width, planes); break;
    case 4: PackRow<4>(f, pixels, width, planes); break;
    default: PackRow<5>(f, pixels, width, planes); break;
  }
}
