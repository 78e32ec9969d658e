// Pixel and colour utilities: row conversion between depths, hue-lightness-
// saturation, pixels and lines in plain buffers, line clipping, the shift-
// register random numbers and fixed-point text. Pure functions of their arguments.
#include "core/util/pixels.h"
#include <cstdlib>
#include <cstring>

namespace {

// Bytes are combined low byte first, so the stored order does not depend on the machine and the
// pointer needs no alignment.
inline uint16_t Load16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
inline void Store16(uint8_t *p, unsigned v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
// The top three bits are repeated at the bottom so that the full range is reached: 31 becomes 255
// rather than 248, and 16 becomes 128 | 4 = 132.
inline uint8_t Widen5(unsigned c) { return (uint8_t)((c << 3) | (c >> 2)); }
// Adding 2 rounds the average up, so 0, 0, 1 gives 1; three times 255 still gives 255.
inline uint8_t Grey3(unsigned b, unsigned g, unsigned r) { return (uint8_t)((b + g + r + 2) / 3); }
// The low three bits of each colour are dropped and bit 15 stays clear: blue 8, green 16, red 24
// gives 1 + 64 + 3072 = 3137.
inline unsigned Pack555(unsigned b, unsigned g, unsigned r) { return (b >> 3) | ((g & 0xF8) << 2) | ((r & 0xF8) << 7); }

// A one-bit row expanded pixel by pixel from the last one backwards: pixel i
// lands at i x size >= i / 8 + 1 for i >= 1, so no source byte still needed is
// overwritten, and a count that is not a multiple of 8 never reaches outside.
template <class Put>
void ExpandBits(uint8_t *row, int count, int size, Put put) {
  for (int i = count - 1; i >= 0; i--) put(row + (size_t)i * size, (row[i >> 3] >> (7 - (i & 7))) & 1);
}

// Expanding conversions run backwards, shrinking ones forwards, so both work in place.
template <class F>
void Backward(uint8_t *row, int count, int from, int to, F f) {
  for (int i = count - 1; i >= 0; i--) f(row + (size_t)i * from, row + (size_t)i * to);
}
template <class F>
void Forward(uint8_t *row, int count, int from, int to, F f) {
  for (int i = 0; i < count; i++) f(row + (size_t)i * from, row + (size_t)i * to);
}

}  // namespace

int ConvertPixelRow(uint8_t *row, int count, int from, int to) {
  // Returned on every path, also for a null row or a pair without a conversion, so it is no sign
  // that anything was converted.
  const int result = to * count;
  if (!row || count <= 0 || from == to) return result;
  // The codes stay below 8, so each pair has a key of its own: PIX_555 to PIX_BGR is 2 * 8 + 3 =
  // 19.
  switch (from * 8 + to) {
    case PIX_1BIT * 8 + PIX_GREY: ExpandBits(row, count, 1, [](uint8_t *d, int bit) { d[0] = bit ? 255 : 0; }); break;
    case PIX_1BIT * 8 + PIX_555:
      ExpandBits(row, count, 2, [](uint8_t *d, int bit) { Store16(d, bit ? 32767 : 0); });
      break;
    case PIX_1BIT * 8 + PIX_BGR:
      ExpandBits(row, count, 3, [](uint8_t *d, int bit) { d[0] = d[1] = d[2] = bit ? 255 : 0; });
      break;
    case PIX_1BIT * 8 + PIX_BGRA:
      ExpandBits(row, count, 4, [](uint8_t *d, int bit) {
        d[0] = d[1] = d[2] = bit ? 255 : 0;
        d[3] = 0;
      });
      break;
    case PIX_GREY * 8 + PIX_555:
      Backward(row, count, 1, 2, [](const uint8_t *s, uint8_t *d) {
        unsigned v = s[0] >> 3;
        Store16(d, v | v << 5 | v << 10);
      });
      break;
    case PIX_GREY * 8 + PIX_BGR:
      Backward(row, count, 1, 3, [](const uint8_t *s, uint8_t *d) { d[0] = d[1] = d[2] = s[0]; });
      break;
    case PIX_GREY * 8 + PIX_BGRA:
      Backward(row, count, 1, 4, [](const uint8_t *s, uint8_t *d) {
        uint8_t g = s[0];
        d[0] = d[1] = d[2] = g;
        d[3] = 0;
      });
      break;
    case PIX_555 * 8 + PIX_GREY:
      Forward(row, count, 2, 1, [](const uint8_t *s, uint8_t *d) {
        // The average is taken on the 5-bit values and widened afterwards: 31, 0, 0 gives 33 / 3 =
        // 11, which becomes 88 | 2 = 90.
        unsigned v = Load16(s), grey5 = ((v & 31) + ((v >> 5) & 31) + ((v >> 10) & 31) + 2) / 3;
        d[0] = (uint8_t)((grey5 << 3) | (grey5 >> 2));
      });
      break;
    case PIX_555 * 8 + PIX_BGR:
    case PIX_555 * 8 + PIX_BGRA: {
      const bool alpha = to == PIX_BGRA;
      Backward(row, count, 2, to, [alpha](const uint8_t *s, uint8_t *d) {
        // The whole source pixel is read before any write, because pixel 0 has the same address in
        // both depths.
        unsigned v = Load16(s);
        uint8_t b = Widen5(v & 31), g = Widen5((v >> 5) & 31), r = Widen5((v >> 10) & 31);
        if (alpha) d[3] = (v & 0x8000) ? 255 : 0;
        d[2] = r, d[1] = g, d[0] = b;
      });
      break;
    }
    case PIX_BGR * 8 + PIX_GREY:
    case PIX_BGRA * 8 + PIX_GREY:
      Forward(row, count, from, 1, [](const uint8_t *s, uint8_t *d) { d[0] = Grey3(s[0], s[1], s[2]); });
      break;
    case PIX_BGR * 8 + PIX_555:
      Forward(row, count, 3, 2, [](const uint8_t *s, uint8_t *d) { Store16(d, Pack555(s[0], s[1], s[2])); });
      break;
    // Any non-zero alpha sets bit 15, so partial alpha is lost: 1 comes back from PIX_555 as 255.
    case PIX_BGRA * 8 + PIX_555:
      Forward(row, count, 4, 2,
              [](const uint8_t *s, uint8_t *d) { Store16(d, Pack555(s[0], s[1], s[2]) | (s[3] ? 0x8000u : 0u)); });
      break;
    case PIX_BGR * 8 + PIX_BGRA:
      Backward(row, count, 3, 4, [](const uint8_t *s, uint8_t *d) {
        // Written from the highest byte down because the pixels overlap: pixel 1 is read from
        // bytes 3-5 and written to 4-7, so storing d[0] first would destroy s[1].
        d[3] = 0;
        d[2] = s[2], d[1] = s[1], d[0] = s[0];
      });
      break;
    case PIX_BGRA * 8 + PIX_CMYKA:
      Backward(row, count, 4, 5, [](const uint8_t *s, uint8_t *d) {
        d[4] = 0;
        d[3] = s[3], d[2] = s[2], d[1] = s[1], d[0] = s[0];
      });
      break;
    // Byte by byte through locals (the pixels may overlap): a compiler may
    // make even a constant-size memmove a library call a pixel.
    case PIX_BGRA * 8 + PIX_BGR:
    case PIX_CMYKA * 8 + PIX_BGR:
      Forward(row, count, from, 3, [](const uint8_t *s, uint8_t *d) {
        const uint8_t b = s[0], g = s[1], r = s[2];
        d[0] = b, d[1] = g, d[2] = r;
      });
      break;
    case PIX_CMYKA * 8 + PIX_BGRA:
      Forward(row, count, from, 4, [](const uint8_t *s, uint8_t *d) {
        const uint8_t c0 = s[0], c1 = s[1], c2 = s[2], c3 = s[3];
        d[0] = c0, d[1] = c1, d[2] = c2, d[3] = c3;
      });
      break;
    default: break;  // no conversion for this pair
  }
  return result;
}

// ---- Colour

void HLStoRGB(int *red, int *green, int *blue, int hue, int lightness, int saturation) {
  // Hue is not looked at here, so the -1 that RGBtoHLS gives for grey is accepted.
  if (saturation == 0) {
    *red = *green = *blue = lightness;
    return;
  }
  // m2 is the strongest channel value and m1 the weakest, placed evenly around lightness.
  // Lightness 127 with saturation 255 gives m2 = 65025 >> 8 = 254 and m1 = 0; hue 0 then yields
  // red 254, green 0, blue 0.
  const int m2 = lightness > 127 ? lightness + saturation - ((saturation * lightness + 255) >> 8)
                                 : ((saturation + 255) * lightness + 255) >> 8;
  const int m1 = 2 * lightness - m2;
  auto value = [m1, m2](int h) {
    // The circle closes at 1535, not 1536: the table the program has always
    // drawn its colours with.
    if (h > 1535) h -= 1535;
    if (h < 0) h += 1535;
    // A channel climbs from m1 to m2 over 256 steps, holds m2 for 512, falls back over 256 and
    // rests at m1. The three channels read this one curve 512 steps apart.
    if (h < 256) return m1 + ((m2 - m1) * h >> 8);
    if (h < 768) return m2;
    if (h < 1024) return m1 + ((m2 - m1) * (1023 - h) >> 8);
    return m1;
  };
  *red = value(hue + 512);
  *green = value(hue);
  *blue = value(hue - 512);
}

void RGBtoHLS(int red, int green, int blue, int *hue, int *lightness, int *saturation) {
  int mx = red > green ? red : green, mn = red < green ? red : green;
  if (blue > mx) mx = blue;
  if (blue < mn) mn = blue;
  const int l = (mx + mn) >> 1;
  *lightness = l;
  if (mx == mn) {
    *saturation = 0;
    *hue = -1;
    return;
  }
  const int d = mx - mn;
  // Neither divisor can be 0, since mx and mn differ: their sum is at least 1 and at most 509. The
  // quotient reaches 256 when mn is 0 or mx is 255, hence the limit below.
  int s = l < 128 ? (d << 8) / (mx + mn) : (d << 8) / (510 - mx - mn);
  *saturation = s > 255 ? 255 : s;
  // Each channel's distance below the maximum, scaled to 0..256; the strongest channel gets 0.
  const int rc = ((mx - red) << 8) / d, gc = ((mx - green) << 8) / d, bc = ((mx - blue) << 8) / d;
  // The strongest channel picks the third of the circle, with red winning ties, then green. Red
  // 255, green 0, blue 128 gives 127 - 256 = -129, which wraps to 1407.
  int h = mx == red ? bc - gc : mx == green ? rc - bc + 512 : gc - rc + 1024;
  if (h < 0) h += 1536;
  *hue = h;
}

// ---- Buffers and lines

int ClipLine(int *x0, int *y0, int *x1, int *y1, const PixelRect *rect) {
  // One bit for each side the point lies beyond: 1 left, 2 right, 4 above, 8 below. A corner
  // region sets two, and 0 means inside.
  auto code = [rect](int x, int y) {
    int c = x < rect->left ? 1 : x > rect->right ? 2 : 0;
    return c | (y < rect->top ? 4 : y > rect->bottom ? 8 : 0);
  };
  // The work is done on copies so that a rejected segment leaves the caller's points alone.
  int ax = *x0, ay = *y0, bx = *x1, by = *y1;
  int ca = code(ax, ay), cb = code(bx, by);
  while (ca | cb) {
    // A shared bit means both ends lie beyond the same edge, so nothing between them can be
    // visible.
    if (ca & cb) return 0;
    const bool first = ca != 0;
    const int c = first ? ca : cb;
    int64_t x, y;
    // The other end lies on the inner side of this edge, so the divisor is not 0.
    if (c & 3) {
      // The end moves along the segment onto the edge: from (-10, 0) to (10, 20) with left 0, y
      // becomes 20 * 10 / 20 = 10. A point beyond two edges may need a second round.
      x = (c & 1) ? rect->left : rect->right;
      y = ay + (int64_t)(by - ay) * (x - ax) / (bx - ax);
    } else {
      y = (c & 4) ? rect->top : rect->bottom;
      x = ax + (int64_t)(bx - ax) * (y - ay) / (by - ay);
    }
    if (first) {
      ax = (int)x, ay = (int)y;
      ca = code(ax, ay);
    } else {
      bx = (int)x, by = (int)y;
      cb = code(bx, by);
    }
  }
  *x0 = ax, *y0 = ay, *x1 = bx, *y1 = by;
  return 1;
}

// The bounds test that the single-pixel routines rely on. The row step comes from width, not
// rowBytes, so rows must have no padding.
int PixelAddress(const PixelBuffer *b, int x, int y, uint8_t **out) {
  uint8_t *p = nullptr;
  if (b && b->data && x >= 0 && y >= 0 && x < b->width && y < b->height)
    p = b->data + ((size_t)b->width * (size_t)y + (size_t)x) * (size_t)b->bytesPerPixel;
  if (out) *out = p;
  return p != nullptr;
}

void PixPutPixel(const PixelBuffer *b, const uint8_t *pixel, int x, int y, int mode) {
  uint8_t *p;
  if (!PixelAddress(b, x, y, &p)) return;
  for (int i = 0; i < b->bytesPerPixel; i++) {
    switch (mode) {
      case PIX_AND: p[i] &= pixel[i]; break;
      case PIX_OR: p[i] |= pixel[i]; break;
      case PIX_XOR: p[i] ^= pixel[i]; break;
      default: p[i] = pixel[i]; break;
    }
  }
}

void PixDrawLine(const PixelBuffer *b, const uint8_t *pixel, int x0, int y0, int x1, int y1, int mode) {
  // A single point also ends here and is written once, which matters for PIX_XOR.
  if (x0 == x1) {
    for (int y = y0 < y1 ? y0 : y1, e = y0 < y1 ? y1 : y0; y <= e; y++) PixPutPixel(b, pixel, x0, y, mode);
    return;
  }
  if (y0 == y1) {
    for (int x = x0 < x1 ? x0 : x1, e = x0 < x1 ? x1 : x0; x <= e; x++) PixPutPixel(b, pixel, x, y0, mode);
    return;
  }
  // Sloping lines run from the smaller y, so both directions cover the same pixels and a second
  // PIX_XOR drawing undoes the first.
  if (y1 < y0) {
    int t = x0;
    x0 = x1;
    x1 = t;
    t = y0;
    y0 = y1;
    y1 = t;
  }
  const int sx = x1 > x0 ? 1 : -1, dx = abs(x1 - x0), dy = y1 - y0;
  int x = x0, y = y0;
  if (dy > dx) {
    // Steep lines step y each time and x when the error turns positive: (0,0) to (1,3) visits
    // (0,0), (0,1), (1,2), (1,3).
    int error = 2 * dx - dy;
    for (int i = 0; i <= dy; i++) {
      PixPutPixel(b, pixel, x, y, mode);
      if (error > 0) x += sx, error -= 2 * dy;
      y++, error += 2 * dx;
    }
  } else {
    // The extra 1 makes an exact tie step y early: (0,0) to (2,1) visits (0,0), (1,1), (2,1).
    int error = 2 * dy - dx + 1;
    for (int i = 0; i <= dx; i++) {
      PixPutPixel(b, pixel, x, y, mode);
      if (error > 0) y++, error -= 2 * dx;
      x += sx, error += 2 * dy;
    }
  }
}

void PixPutRun(const PixelBuffer *b, const uint8_t *src, int x0, int x1, int y) {
  if (!b || !b->data || y < 0 || y >= b->height || x1 < x0) return;
  int first = x0 < 0 ? 0 : x0, last = x1 >= b->width ? b->width - 1 : x1;
  if (first > last) return;
  uint8_t *p;
  // The result needs no test: y was checked above and first lies within the row after clipping.
  PixelAddress(b, first, y, &p);
  // src starts at pixel x0, so clipped pixels are skipped there too: with x0 = -3, copying begins
  // at its fourth pixel. src must not overlap the destination, as memcpy requires.
  memcpy(p, src + (size_t)(first - x0) * b->bytesPerPixel, (size_t)(last - first + 1) * b->bytesPerPixel);
}

void PixGetPixel(const PixelBuffer *b, uint8_t *dest, int x, int y) {
  uint8_t *p;
  // Outside the buffer dest keeps its old contents.
  if (PixelAddress(b, x, y, &p)) memcpy(dest, p, (size_t)b->bytesPerPixel);
}

void PixFillRect(const PixelBuffer *b, const uint8_t *pixel, int x0, int y0, int x1, int y1) {
  if (x1 < x0) {
    int t = x0;
    x0 = x1;
    x1 = t;
  }
  if (y1 < y0) {
    int t = y0;
    y0 = y1;
    y1 = t;
  }
  // Both corners are included. Clipping happens pixel by pixel, so parts outside the buffer still
  // cost loop time.
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) PixPutPixel(b, pixel, x, y, PIX_COPY);
}

// ---- Random numbers

int ReduceRandom(uint16_t value, int n, int sign) {
  if (n <= 0) return value;
  if (!sign) return value % n;
  // With n = 10, 57 gives 17 - 10 = 7 and 20 gives -10. Doubling in unsigned keeps a large n from
  // overflowing.
  return (int)(value % (2 * (unsigned)n)) - n;
}

void FillRandomTable(uint16_t *table, uint32_t seed) {
  uint16_t state = (uint16_t)seed;
  // Seed 1 gives 46080, then 23040. State 0 steps to 0, so a seed whose low 16 bits are zero fills
  // the table with zeros.
  for (int i = 0; i < kRandomTableSize; i++) table[i] = state = LfsrStep(state);
}

// ---- Fixed-point text

void FormatFixedPoint(int32_t value, char *text, int decimals, int width) {
  if (!text || width <= 0 || decimals < 0 || width - 1 < decimals) return;
  // This also sets the terminating zero at text[width], which the later fills leave in place.
  memset(text, 0, (size_t)width + 1);
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also handles the lowest int32_t, whose magnitude 2147483648
  // has no signed counterpart.
  uint32_t magnitude = negative ? 0u - (uint32_t)value : (uint32_t)value;
  char digits[16];
  int n = 0;
  do {
    digits[n++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  // The digits in front of the point, the point and the digits behind it
  // (at least `decimals`, zero-filled), and the sign: what the field must hold.
  const int shown = n > decimals ? n : decimals;
  // For -150 with 2 decimals this is 3 + 1 + 1 = 5; for 5 it is 2 + 1 = 3.
  const int need = shown + (decimals > 0) + negative;
  if (need > width) {
    memset(text, '*', (size_t)width);
    return;
  }
  memset(text, ' ', (size_t)width);
  int pos = width - 1;
  // digits holds the lowest digit first, so the field is filled from its right end.
  for (int i = 0; i < shown; i++) {
    if (decimals > 0 && i == decimals) text[pos--] = '.';
    text[pos--] = i < n ? digits[i] : '0';
  }
  // The loop writes the point only when another digit follows it; for ".05" it ends first, so the
  // point is added here.
  if (decimals > 0 && shown == decimals) text[pos--] = '.';
  if (negative) text[pos] = '-';
}
