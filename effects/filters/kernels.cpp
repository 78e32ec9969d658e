// The neighbourhood filters and erode as row kernels over a ring of extended
// rows: box sums slide in both directions (Blur, Sharpen, Edges, Unsharp),
// Smear and Oil keep per-byte histograms of their window, Custom weighs the
// window by its kernel. Portable and free of globals: the state is the
// caller's FilterWork or ErodeWork.
#include "effects/filters/kernels.h"
#include "core/runtime/results.h"
#include "core/util/cpu.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#if ZADIRI_X86
#include <immintrin.h>
#endif

namespace {

// Working memory a run may ask for: far beyond any real kernel, well inside
// what a 32-bit process can address.
const int64_t kMaxWorkBytes = int64_t(1) << 30;

inline int Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : (int)v; }

// Truncating division toward zero, as C's.
inline int64_t DivTrunc(int64_t a, int64_t b) { return a / b; }

int RingSlot(int row, int k) {
  const int m = row % k;
  return m < 0 ? m + k : m;
}

// The window's rows below its centre row: kh/2 above it (an even kernel
// reaches one row further up, toward the picture's top), the rest below.
inline int RowsBelow(int kh) { return (kh - 1) / 2; }

bool UsesSums(int command) {
  return command == FILTER_BLUR || command == FILTER_SHARPEN || command == FILTER_EDGES || command == FILTER_UNSHARP;
}

// Msvcrt's rand, seeded per row so that a row's choices do not depend on
// which rows the same thread made before (bands match one thread).
inline int NextRand(uint32_t &state) {
  state = state * 214013u + 2531011u;
  return (int)((state >> 16) & 0x7FFF);
}

void AddRow(std::vector<int32_t> &sums, const uint8_t *row, int sign) {
  const size_t count = sums.size();
  int32_t *s = sums.data();
  if (sign > 0)
    for (size_t i = 0; i < count; i++) s[i] += row[i];
  else
    for (size_t i = 0; i < count; i++) s[i] -= row[i];
}

// Whether every value of a box row fits in 32 bits: the window sum, the
// centre weighed by the area (plus 9 for Unsharp), Unsharp's difference
// times its percent and less its limit. Then the divisions by 9 and 100 are
// 32-bit divisions by constants, which the compiler makes exact reciprocal
// multiplications; beyond it (kernels of millions of pixels) 64 bits.
bool BoxFits32(const FilterWork &w) {
  const int64_t A = (int64_t)w.kw * w.kh;
  const int64_t weight = std::max<int64_t>({A + 9, w.centreWeight});
  if (255 * weight > INT32_MAX) return false;
  if (w.options.command != FILTER_UNSHARP) return true;
  const int64_t percent = w.options.choice1, limit = w.options.level;
  const int64_t d = 255 * weight / 9 + 256;  // |difference| bound
  return percent >= -500 && percent <= 500 && d * 500 <= INT32_MAX && limit >= 0 && limit <= 255;
}

#if ZADIRI_X86
// Unsharp's output bytes eight at a time from their centres c and window
// sums H: v = c + d, d = (c (A + 9) - H) / 9 - c, times percent / 100, less
// the limit. The divisions are taken in single precision and truncated: an
// integer below 2^24 converts exactly, and a quotient by 9 below 2^20 (by
// 100 below 2^17) lies further from the next integer than half its last
// place, so the truncated quotient is C's. The caller keeps within those
// bounds. The index of the first byte left. AVX2 code, only where the
// processor has it.
__attribute__((target("avx2"))) size_t UnsharpBytesAvx2(const uint8_t *centre, const int32_t *H, uint8_t *out,
                                                        size_t count, int32_t weight, int percent, int limit) {
  const __m256i W = _mm256_set1_epi32(weight), P = _mm256_set1_epi32(percent), L = _mm256_set1_epi32(limit);
  const __m256i negL = _mm256_set1_epi32(-limit), zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(255);
  const __m256 nine = _mm256_set1_ps(9.0f), hundred = _mm256_set1_ps(100.0f);
  // The low byte of each 32-bit lane, lanes 0-3 and 4-7, into the low eight bytes.
  const __m256i gather = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
  size_t p = 0;
  for (; p + 8 <= count; p += 8) {
    const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i *)(centre + p)));
    const __m256i n = _mm256_sub_epi32(_mm256_mullo_epi32(c, W), _mm256_loadu_si256((const __m256i *)(H + p)));
    __m256i d = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), nine)), c);
    if (percent != 100) d = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(d, P)), hundred));
    if (limit != 0) {
      const __m256i above = _mm256_cmpgt_epi32(d, L), below = _mm256_cmpgt_epi32(negL, d);
      d = _mm256_or_si256(_mm256_and_si256(above, _mm256_sub_epi32(d, L)),
                          _mm256_and_si256(below, _mm256_add_epi32(d, L)));
    }
    __m256i v = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(c, d), zero), top);
    v = _mm256_packus_epi16(_mm256_packus_epi32(v, v), v);
    v = _mm256_permutevar8x32_epi32(v, gather);
    _mm_storel_epi64((__m128i *)(out + p), _mm256_castsi256_si128(v));
  }
  return p;
}
#endif

// Whether Unsharp's row may take the eight-byte form: the processor has it,
// and the quotients stay where single precision truncates them exactly.
bool UnsharpVectorFits(int32_t A, int percent) {
#if ZADIRI_X86
  const int64_t numerator = 255 * ((int64_t)A + 9);  // |c (A + 9) - H| at most
  const int64_t d = numerator / 9 + 256;
  if (numerator >= 9 * (int64_t(1) << 20) || d * std::abs(percent) >= 100 * (int64_t(1) << 17)) return false;
  return CpuHasAvx2();
#else
  (void)A, (void)percent;
  return false;
#endif
}

// The 32-bit box row: the window sums of every byte first (a running sum per
// byte position), then each output byte from its centre and sum alone, a
// loop without carried state.
void BoxRow32(FilterWork &w, const uint8_t *centre, uint8_t *out) {
  const int pb = w.pixelBytes, kw = w.kw;
  const size_t count = (size_t)w.span * pb;
  const int32_t A = w.kw * w.kh;
  const int32_t *cs = w.columnSums.data();
  int32_t *H = w.rowSums.data();
  for (int b = 0; b < pb; b++) {
    int32_t S = 0;
    for (int j = 0; j < kw; j++) S += cs[(size_t)j * pb + b];
    H[b] = S;
  }
  const int32_t *enter = cs + (size_t)kw * pb;
  for (size_t p = pb; p < count; p++) H[p] = H[p - pb] + enter[p - pb] - cs[p - pb];
  const int limit = w.options.level, percent = w.options.choice1;
  switch (w.options.command) {
    case FILTER_BLUR: {
      // floor(S * inv / 2^32) with inv = floor((2^32 - 1) / A) is the mean
      // or one less (S < 2^31), and the remainder's test settles which.
      const uint32_t inv = (uint32_t)(UINT32_MAX / (uint32_t)A);
      for (size_t p = 0; p < count; p++) {
        const uint32_t S = (uint32_t)H[p];
        uint32_t q = (uint32_t)(((uint64_t)S * inv) >> 32);
        q += S - q * (uint32_t)A >= (uint32_t)A;
        out[p] = (uint8_t)q;
      }
      break;
    }
    case FILTER_SHARPEN: {
      const int32_t weight = w.centreWeight, shift = w.shift;
      for (size_t p = 0; p < count; p++) {
        const int32_t v = (centre[p] * weight - H[p]) >> shift;
        out[p] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
      break;
    }
    case FILTER_EDGES:
      for (size_t p = 0; p < count; p++) {
        int32_t e = centre[p] * A - H[p];
        e = e < 0 ? -e : e;
        out[p] = (uint8_t)(e > 255 ? 255 : e);
      }
      break;
    default: {  // Unsharp
      const int32_t weight = A + 9;
      size_t p = 0;
#if ZADIRI_X86
      if (UnsharpVectorFits(A, percent)) p = UnsharpBytesAvx2(centre, H, out, count, weight, percent, limit);
#endif
      for (; p < count; p++) {
        const int32_t c = centre[p];
        int32_t d = (c * weight - H[p]) / 9 - c;
        if (percent != 100) d = d * percent / 100;
        if (limit != 0) d = d > limit ? d - limit : d < -limit ? d + limit : 0;
        const int32_t v = c + d;
        out[p] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
      break;
    }
  }
}

// Blur, Sharpen, Edges and Unsharp over the column sums.
void BoxRow(FilterWork &w, int y, uint8_t *out) {
  const int pb = w.pixelBytes, n = w.span, kw = w.kw, r = w.reach;
  const uint8_t *centre = w.ring[(size_t)RingSlot(y, w.kh)].data();
  if (BoxFits32(w)) {
    BoxRow32(w, centre + (size_t)r * pb, out);
    return;
  }
  const int64_t A = (int64_t)w.kw * w.kh;
  const int32_t *cs = w.columnSums.data();
  const int cmd = w.options.command;
  const int limit = w.options.level, percent = w.options.choice1;
  for (int b = 0; b < pb; b++) {
    int64_t S = 0;
    for (int j = 0; j < kw; j++) S += cs[(size_t)j * pb + b];
    for (int i = 0; i < n; i++) {
      if (i > 0) S += cs[(size_t)(i + kw - 1) * pb + b] - cs[(size_t)(i - 1) * pb + b];
      const int64_t c = centre[(size_t)(i + r) * pb + b];
      int v;
      switch (cmd) {
        case FILTER_BLUR: v = (int)(S / A); break;
        case FILTER_SHARPEN: v = Clamp255((c * w.centreWeight - S) >> w.shift); break;
        case FILTER_EDGES: {
          int64_t e = c * A - S;
          if (e < 0) e = -e;
          v = e > 255 ? 255 : (int)e;
          break;
        }
        default: {  // Unsharp
          int64_t d = DivTrunc(c * (A + 9) - S, 9) - c;
          if (percent != 100) d = DivTrunc(d * percent, 100);
          if (d != 0 && limit != 0) d = d > 0 ? std::max<int64_t>(0, d - limit) : std::min<int64_t>(0, d + limit);
          v = Clamp255(c + d);
          break;
        }
      }
      out[(size_t)i * pb + b] = (uint8_t)v;
    }
  }
}

// The kh ring rows in row order (image rows count from the bottom): row
// y - RowsBelow first.
void OrderedRows(const FilterWork &w, int y, std::vector<const uint8_t *> &rows) {
  rows.resize((size_t)w.kh);
  for (int i = 0; i < w.kh; i++) rows[(size_t)i] = w.ring[(size_t)RingSlot(y - RowsBelow(w.kh) + i, w.kh)].data();
}

void CustomRow(FilterWork &w, int y, uint8_t *out) {
  const int pb = w.pixelBytes, n = w.span, kw = w.kw, kh = w.kh;
  std::vector<const uint8_t *> rows;
  OrderedRows(w, y, rows);
  const int32_t *K = w.kernel.data();
  const int64_t divisor = w.divisor;
  // The window's left column is x - kw/2: extended index i + reach - kw/2 = i.
  const int left = w.reach - kw / 2;
  for (int i = 0; i < n; i++)
    for (int b = 0; b < pb; b++) {
      int64_t v = 0;
      for (int a = 0; a < kh; a++) {
        // The kernel's first line is the window's top row as the picture
        // shows it: image row y + kh/2, the last of the ordered rows.
        const uint8_t *p = rows[(size_t)(kh - 1 - a)] + (size_t)(i + left) * pb + b;
        const int32_t *k = K + (size_t)a * kw;
        for (int j = 0; j < kw; j++) v += (int64_t)k[j] * p[(size_t)j * pb];
      }
      if (divisor != 1) v = DivTrunc(v, divisor);
      if (v < 0) v = w.absolute ? -v : 0;
      out[(size_t)i * pb + b] = (uint8_t)(v > 255 ? 255 : v);
    }
}

// Smear and Oil: a 256-bin histogram per colour byte, slid along the row,
// one byte position at a time so that its state stays in registers.
void RankRow(FilterWork &w, int y, uint8_t *out) {
  const int pb = w.pixelBytes, n = w.span, kw = w.kw, kh = w.kh;
  const int bytes = pb - 1;  // the alpha byte keeps the centre's
  if (bytes <= 0) return;
  std::vector<const uint8_t *> rows;
  OrderedRows(w, y, rows);
  int32_t *h = w.window.data();  // 256 counts
  const int k = (int)(((int64_t)kw * kh) / 2);
  const bool smear = w.options.command == FILTER_SMEAR;
  for (int b = 0; b < bytes; b++) {
    std::fill(h, h + 256, 0);
    for (int a = 0; a < kh; a++)
      for (int j = 0; j < kw; j++) h[rows[(size_t)a][(size_t)j * pb + b]]++;
    int m = 0, lt = 0;  // Smear: the median and the count of values below it
    for (int i = 0; i < n; i++) {
      if (i > 0)
        for (int a = 0; a < kh; a++) {
          const int leave = rows[(size_t)a][(size_t)(i - 1) * pb + b];
          const int enter = rows[(size_t)a][(size_t)(i + kw - 1) * pb + b];
          h[leave]--, h[enter]++;
          lt += (enter < m) - (leave < m);
        }
      int v;
      if (smear) {
        // The median: the value m with lt <= k < lt + h[m].
        while (lt > k) lt -= h[--m];
        while (lt + h[m] <= k) lt += h[m++];
        v = m;
      } else {
        // The most frequent; ties go to the smallest on a row's first pixel,
        // to the largest after it.
        int best = 0;
        for (int u = 1; u < 256; u++)
          if (i == 0 ? h[u] > h[best] : h[u] >= h[best]) best = u;
        v = best;
      }
      out[(size_t)i * pb + b] = (uint8_t)v;
    }
  }
}

void ExplodeRow(FilterWork &w, int y, uint8_t *out) {
  const int pb = w.pixelBytes, n = w.span, kw = w.kw, kh = w.kh;
  std::vector<const uint8_t *> rows;
  OrderedRows(w, y, rows);
  uint32_t state = (uint32_t)y * 2654435761u + 1u;
  const int area = kw * kh;
  for (int i = 0; i < n; i++) {
    const int pick = NextRand(state) % area;
    const int col = pick / kh, row = pick % kh;  // column order
    memcpy(out + (size_t)i * pb, rows[(size_t)row] + (size_t)(i + col) * pb, (size_t)pb);
  }
}

void ReliefRow(FilterWork &w, int y, uint8_t *out) {
  const int pb = w.pixelBytes, n = w.span, rx = w.options.radiusX, ry = w.options.radiusY;
  // Corner: 45 (x-rx, y-ry), 135 (x-rx, y+ry), 225 (x+rx, y+ry), 315 (x+rx, y-ry).
  const int angle = w.options.choice1;
  const int dy = (angle == RELIEF_135 || angle == RELIEF_225) ? ry : -ry;
  const int dx = (angle == RELIEF_225 || angle == RELIEF_315) ? rx : -rx;
  const uint8_t *corner = w.ring[(size_t)RingSlot(y + dy, w.kh)].data();
  const uint8_t *centre = w.ring[(size_t)RingSlot(y, w.kh)].data();
  const bool palette = w.options.choice2 == RELIEF_PALETTE;
  for (int i = 0; i < n; i++) {
    const uint8_t *c = centre + (size_t)(i + w.reach) * pb;
    const uint8_t *o = corner + (size_t)(i + w.reach + dx) * pb;
    uint8_t *d = out + (size_t)i * pb;
    if (!palette || pb < 4) {
      for (int b = 0; b < pb; b++) d[b] = (uint8_t)Clamp255((int)c[b] - o[b] + 127);
      continue;
    }
    const int lc = std::max({c[0], c[1], c[2]}) + std::min({c[0], c[1], c[2]});
    const int lo = std::max({o[0], o[1], o[2]}) + std::min({o[0], o[1], o[2]});
    int L = lc - lo + 255;
    if (L < 0) L = 0;
    for (int b = 0; b < pb - 1; b++) d[b] = (uint8_t)std::min(255, (w.options.reliefColour[b] * L + 255) >> 8);
    d[pb - 1] = c[pb - 1];
  }
}

}  // namespace

int FilterWorkSetup(FilterWork &w, const FilterOptions &options, int n, int pixelBytes) {
  w = FilterWork();
  w.options = options;
  w.options.radiusX = std::max(0, options.radiusX), w.options.radiusY = std::max(0, options.radiusY);
  const bool custom = options.command == FILTER_CUSTOM;
  const int64_t kw = custom ? options.kernelW : 2 * (int64_t)w.options.radiusX + 1;
  const int64_t kh = custom ? options.kernelH : 2 * (int64_t)w.options.radiusY + 1;
  if (n < 1 || pixelBytes < 1 || kw < 1 || kh < 1) return ZE_NOMEM;
  if (custom && (!options.kernel || kw * kh > kMaxWorkBytes / 4)) return ZE_NOMEM;
  const int64_t extended = (int64_t)n + 2 * (kw / 2);
  const int64_t rowBytes = extended * pixelBytes;
  if (kw > 65535 || kh > 65535 || rowBytes * kh > kMaxWorkBytes) return ZE_NOMEM;
  w.kw = (int32_t)kw, w.kh = (int32_t)kh, w.reach = (int32_t)(kw / 2);
  w.pixelBytes = pixelBytes, w.span = n;
  const int64_t A = kw * kh;
  switch (options.command) {
    case FILTER_SHARPEN:
      if (options.level == 2)
        w.centreWeight = (int32_t)std::min<int64_t>(A + 2, INT32_MAX), w.shift = 1;
      else if (options.level == 3)
        w.centreWeight = (int32_t)std::min<int64_t>(A + 1, INT32_MAX), w.shift = 0;
      else
        w.centreWeight = (int32_t)std::min<int64_t>(A + 4, INT32_MAX), w.shift = 2;
      break;
    case FILTER_UNSHARP: w.divisor = 9; break;
    case FILTER_EDGES: w.absolute = 1; break;
    case FILTER_CUSTOM:
      w.divisor = options.divisor == 0 ? 1 : options.divisor;
      w.absolute = options.absolute ? 1 : 0;
      break;
    default: break;
  }
  try {
    w.ring.assign((size_t)kh, std::vector<uint8_t>((size_t)rowBytes));
    if (UsesSums(options.command)) {
      w.columnSums.assign((size_t)rowBytes, 0);
      w.rowSums.assign((size_t)n * pixelBytes, 0);
    }
    if (custom) w.kernel.assign(options.kernel, options.kernel + kw * kh);
    if (options.command == FILTER_SMEAR || options.command == FILTER_OIL) {
      if (A >= 268435455) return ZE_NOMEM;
      w.window.assign(256, 0);
    }
  } catch (const std::bad_alloc &) {
    w = FilterWork();
    return ZE_NOMEM;
  }
  w.first = true;
  return ZE_OK;
}

int FilterComputeRow(FilterWork &w, int y, uint8_t *out, FilterFetchProc fetch, void *context) {
  const int kh = w.kh, below = RowsBelow(kh);
  const bool sums = UsesSums(w.options.command);
  if (w.first) {
    w.nextRow = y - below;
    for (int i = 0; i < kh - 1; i++, w.nextRow++) {
      const int rc = fetch(context, w.ring[(size_t)RingSlot(w.nextRow, kh)].data(), w.nextRow, w.reach);
      if (rc != ZE_OK) return rc;
    }
    if (sums) std::fill(w.columnSums.begin(), w.columnSums.end(), 0);
  }
  // The ring's newest row: y - below + kh - 1.
  const int newest = w.nextRow;
  uint8_t *slot = w.ring[(size_t)RingSlot(newest, kh)].data();
  int rc = fetch(context, slot, newest, w.reach);
  if (rc != ZE_OK) return rc;
  w.nextRow++;
  if (sums) {
    if (w.first)
      for (int i = 0; i < kh; i++) AddRow(w.columnSums, w.ring[(size_t)RingSlot(y - below + i, kh)].data(), 1);
    else
      AddRow(w.columnSums, slot, 1);
  }
  const int pb = w.pixelBytes;
  // The centre row's pixels are the output's start: c for the kernels, and
  // the bytes a kernel leaves (the alpha of Smear, Oil and Relief Palette).
  memcpy(out, w.ring[(size_t)RingSlot(y, kh)].data() + (size_t)w.reach * pb, (size_t)w.span * pb);
  switch (w.options.command) {
    case FILTER_BLUR:
    case FILTER_SHARPEN:
    case FILTER_EDGES:
    case FILTER_UNSHARP: BoxRow(w, y, out); break;
    case FILTER_CUSTOM: CustomRow(w, y, out); break;
    case FILTER_SMEAR:
    case FILTER_OIL: RankRow(w, y, out); break;
    case FILTER_EXPLODE: ExplodeRow(w, y, out); break;
    case FILTER_RELIEF: ReliefRow(w, y, out); break;
    default: break;
  }
  if (sums) AddRow(w.columnSums, w.ring[(size_t)RingSlot(y - below, kh)].data(), -1);
  w.first = false;
  return ZE_OK;
}

// ---- Erode

int ErodeWorkSetup(ErodeWork &w, int s, int e, int n, int pixelBytes) {
  w = ErodeWork();
  s = std::max(0, s), e = std::min(std::max(0, e), (int)ERODE_MAX_REACH);
  if (n < 1 || pixelBytes < 1) return ZE_NOMEM;
  const int64_t sourceRows = std::max<int64_t>(2 * (int64_t)e + 1, (int64_t)s + e + 1);
  const int64_t sourceBytes = ((int64_t)n + 2 * e) * pixelBytes;
  const int64_t stageBytes = (int64_t)n + 2 * (int64_t)s;
  if (s > 32767 || sourceBytes * sourceRows + stageBytes * (2 * (int64_t)s + 1) > kMaxWorkBytes) return ZE_NOMEM;
  w.s = s, w.e = e, w.kw = 2 * s + 1, w.ks = 2 * e + 1;
  w.pixelBytes = pixelBytes, w.span = n;
  try {
    w.source.assign((size_t)sourceRows, std::vector<uint8_t>((size_t)sourceBytes));
    w.stage.assign((size_t)w.kw, std::vector<uint8_t>((size_t)stageBytes));
    w.counts.assign((size_t)(n + 2 * e), 0);
    w.sums.assign((size_t)stageBytes, 0);
  } catch (const std::bad_alloc &) {
    w = ErodeWork();
    return ZE_NOMEM;
  }
  return ZE_OK;
}

namespace {

void CountRow(ErodeWork &w, const uint8_t *row, int sign) {
  const int pb = w.pixelBytes;
  const size_t count = w.counts.size();
  for (size_t x = 0; x < count; x++)
    if (row[x * pb + pb - 1]) w.counts[x] = (uint8_t)(w.counts[x] + sign);
}

const uint8_t *SourceRow(const ErodeWork &w, int row) {
  return w.source[(size_t)RingSlot(row, (int)w.source.size())].data();
}

// Stage 1 for row c: its alpha where the whole ks x ks square is non-zero.
void BuildStage(ErodeWork &w, int c, bool firstStage) {
  const int pb = w.pixelBytes, n = w.span, e = w.e, ks = w.ks;
  if (firstStage) {
    std::fill(w.counts.begin(), w.counts.end(), 0);
    for (int r = c - e; r <= c + e; r++) CountRow(w, SourceRow(w, r), 1);
  } else {
    CountRow(w, SourceRow(w, c + e), 1);
  }
  uint8_t *stage = w.stage[(size_t)RingSlot(c, w.kw)].data();
  std::fill(w.stage[(size_t)RingSlot(c, w.kw)].begin(), w.stage[(size_t)RingSlot(c, w.kw)].end(), 0);
  const uint8_t *centre = SourceRow(w, c);
  int sum = 0;
  for (int j = 0; j < ks; j++) sum += w.counts[(size_t)j];
  for (int i = 0; i < n; i++) {
    if (i > 0) sum += w.counts[(size_t)(i + ks - 1)] - w.counts[(size_t)(i - 1)];
    stage[(size_t)(w.s + i)] = sum == ks * ks ? centre[(size_t)(i + e) * pb + pb - 1] : 0;
  }
  CountRow(w, SourceRow(w, c - e), -1);
}

void StageSums(ErodeWork &w, int row, int sign) {
  const uint8_t *stage = w.stage[(size_t)RingSlot(row, w.kw)].data();
  const size_t count = w.sums.size();
  for (size_t p = 0; p < count; p++) w.sums[p] = sign > 0 ? w.sums[p] + stage[p] : w.sums[p] - stage[p];
}

}  // namespace

int ErodeComputeRow(ErodeWork &w, int y, uint8_t *out, FilterFetchProc fetch, void *context) {
  const int s = w.s, e = w.e;
  const int L = (int)w.source.size();
  if (w.first) {
    w.nextRow = y - s - e;
    for (; w.nextRow < y - s + e; w.nextRow++) {
      const int rc = fetch(context, w.source[(size_t)RingSlot(w.nextRow, L)].data(), w.nextRow, e);
      if (rc != ZE_OK) return rc;
    }
    for (int c = y - s; c < y + s; c++) {
      const int rc = fetch(context, w.source[(size_t)RingSlot(w.nextRow, L)].data(), w.nextRow, e);
      if (rc != ZE_OK) return rc;
      w.nextRow++;
      BuildStage(w, c, c == y - s);
    }
  }
  const int rc = fetch(context, w.source[(size_t)RingSlot(w.nextRow, L)].data(), w.nextRow, e);
  if (rc != ZE_OK) return rc;
  w.nextRow++;
  BuildStage(w, y + s, w.first && s == 0);
  if (w.first) {
    std::fill(w.sums.begin(), w.sums.end(), 0);
    for (int r = y - s; r <= y + s; r++) StageSums(w, r, 1);
  } else {
    StageSums(w, y + s, 1);
  }
  const int pb = w.pixelBytes, n = w.span, kw = w.kw;
  memcpy(out, SourceRow(w, y) + (size_t)e * pb, (size_t)n * pb);
  const uint32_t area = (uint32_t)kw * (uint32_t)kw;
  uint32_t sum = 0;
  for (int j = 0; j < kw; j++) sum += w.sums[(size_t)j];
  for (int i = 0; i < n; i++) {
    if (i > 0) sum += w.sums[(size_t)(i + kw - 1)] - w.sums[(size_t)(i - 1)];
    out[(size_t)i * pb + pb - 1] = (uint8_t)(sum / area);
  }
  StageSums(w, y - s, -1);
  w.first = false;
  return ZE_OK;
}
