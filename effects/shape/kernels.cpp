// Emboss and shadow over a ring of source rows' alpha bytes with running
// column sums, the window slid along the row. Emboss weighs each window row
// by its running sums (a half-plane kernel is +1 on one side of a line, -1
// on the other), so a pixel costs one step per window row, not per cell.
#include "effects/shape/kernels.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The effect's colour laid over a pixel with strength e (1..255).
inline void BlendOver(uint8_t *p, const ShapeColour &c, int e, int pb) {
  // Adding 255 before the shift makes up for dividing by 256 in place of 255: laying a colour over
  // an equal one leaves it unchanged, as (255 * 255 + 255) >> 8 is 255.
  for (int b = 0; b < pb - 1; b++) p[b] = (uint8_t)((c.bytes[b] * e + p[b] * (255 - e) + 255) >> 8);
  // The transparencies multiply, so alpha can grow but not shrink: an opaque pixel stays 255, and
  // a clear one under strength 128 becomes 255 - 127 = 128.
  p[pb - 1] = (uint8_t)(255 - (((255 - p[pb - 1]) * (255 - e) + 128) >> 8));
}

// The colour's bytes and alpha a: what lies under the image.
inline void PutUnder(uint8_t *p, const ShapeColour &c, int a, int pb) {
  // The old pixel is replaced, not mixed, so the caller needs no image data in it.
  memcpy(p, c.bytes, (size_t)pb - 1);
  p[pb - 1] = (uint8_t)a;
}

// Subtracting undoes an earlier addition exactly, provided that the row's bytes have not changed
// in between. The row must hold at least as many bytes as there are sums.
void AddColumns(std::vector<uint32_t> &sums, const uint8_t *alpha, bool add) {
  uint32_t *s = sums.data();
  const size_t m = sums.size();
  if (add)
    for (size_t j = 0; j < m; j++) s[j] += alpha[j];
  else
    for (size_t j = 0; j < m; j++) s[j] -= alpha[j];
}

// The alpha bytes of a fetched row of m pixels.
void TakeAlpha(const uint8_t *row, int m, int pb, uint8_t *alpha) {
  // Alpha is the last byte of a pixel: with 4 bytes a pixel, pixel 2 has it at 2 * 4 + 3 = 11.
  for (int j = 0; j < m; j++) alpha[j] = row[(size_t)j * pb + pb - 1];
}

}  // namespace

// ---- Glow

int GlowWorkSetup(GlowWork &w, int softness, int thickness, bool round, bool under, const ShapeColour &colour, int n,
                  int pixelBytes) {
  // Starting from a fresh record also sets first, so the next computed row fills the rings anew.
  w = GlowWork();
  const int64_t s = std::max(0, softness), t = std::max(0, thickness);
  if (n < 1 || pixelBytes < 2 || pixelBytes > 8) return ZE_NOMEM;
  const int64_t ks = 2 * s + 1, kt = 2 * t + 1;
  // The mask looks t columns past each end of the span and the averaging window s columns, so the
  // two kinds of row have different widths.
  const int64_t sourceWidth = (int64_t)n + 2 * t, outlineWidth = (int64_t)n + 2 * s;
  // The sizes are summed in 64 bits and checked before anything is narrowed or allocated. The
  // terms are the prefix rows, the outline rows, the column sums, the fetched row and the half
  // widths.
  if (ks > 65535 || kt > 65535 ||
      kt * (sourceWidth + 1) * 4 + ks * outlineWidth + outlineWidth * 4 + sourceWidth * pixelBytes + kt * 4 >
          kMaxWorkBytes)
    return ZE_NOMEM;
  w.s = (int32_t)s, w.t = (int32_t)t, w.ks = (int32_t)ks, w.kt = (int32_t)kt;
  w.pixelBytes = pixelBytes, w.span = n;
  w.round = round, w.under = under, w.colour = colour;
  try {
    // A half width of t in every row makes a square mask; the round case below narrows it.
    w.halfWidth.assign((size_t)kt, (int32_t)t);
    w.source.assign((size_t)kt, std::vector<uint32_t>((size_t)sourceWidth + 1));
    // GlowBuildOutline writes just the n middle bytes, so the s bytes at each end keep this zero
    // and count as unlit in the averages.
    w.outline.assign((size_t)ks, std::vector<uint8_t>((size_t)outlineWidth, 0));
    w.columnSums.assign((size_t)outlineWidth, 0);
    w.fetched.assign((size_t)sourceWidth * pixelBytes, 0);
  } catch (const std::bad_alloc &) {
    w = GlowWork();
    return ZE_NOMEM;
  }
  if (round)
    for (int64_t dy = -t; dy <= t; dy++) {
      // The largest h with h*h + dy*dy <= t*t: the mask's row is -h..h.
      const int64_t room = t * t - dy * dy;
      // For t = 3 the half widths from dy = -3 to 3 are 0, 2, 2, 3, 2, 2, 0.
      int64_t h = 0;
      while ((h + 1) * (h + 1) <= room) h++;
      w.halfWidth[(size_t)(dy + t)] = (int32_t)h;
    }
  return ZE_OK;
}

namespace {

// Stores running counts of the non-zero alphas, so that a stretch of columns is tested with one
// comparison: alphas 0, 9, 0, 200 give 0, 0, 1, 1, 2.
int GlowReadRow(GlowWork &w, int row, int x0, int x1, ShapeFetchProc fetch, void *context) {
  const int rc = fetch(context, w.fetched.data(), x0, x1, row, w.t);
  if (rc != ZE_OK) return rc;
  const int pb = w.pixelBytes, m = w.span + 2 * w.t;
  uint32_t *p = w.source[(size_t)RingSlot(row, w.kt)].data();
  const uint8_t *a = w.fetched.data() + pb - 1;
  p[0] = 0;
  for (int j = 0; j < m; j++) p[j + 1] = p[j] + (a[(size_t)j * pb] != 0);
  return ZE_OK;
}

// Outline row c from source rows c - t .. c + t: 255 where the mask centred
// on the pixel meets a non-zero alpha.
void GlowBuildOutline(GlowWork &w, int c) {
  const int t = w.t, n = w.span;
  uint8_t *o = w.outline[(size_t)RingSlot(c, w.ks)].data() + w.s;
  for (int i = 0; i < n; i++) {
    bool hit = false;
    // One hit settles the pixel, so the remaining mask rows are skipped.
    for (int dy = -t; dy <= t && !hit; dy++) {
      const uint32_t *p = w.source[(size_t)RingSlot(c + dy, w.kt)].data();
      // The counts on either side of the mask's row differ exactly when it holds a non-zero alpha.
      // With t = 2, h = 1 and i = 0 the test compares p[4] with p[1], which covers extended
      // columns 1 to 3 around centre 2.
      const int h = w.halfWidth[(size_t)(dy + t)];
      // Extended index i + t is column x0 + i.
      hit = p[i + t + h + 1] != p[i + t - h];
    }
    o[i] = hit ? 255 : 0;
  }
}

// Each outline row is added once and taken out once, and it must still be in its ring slot when it
// is taken out.
void GlowColumns(GlowWork &w, int c, bool add) {
  AddColumns(w.columnSums, w.outline[(size_t)RingSlot(c, w.ks)].data(), add);
}

}  // namespace

// Rows must be asked for in rising order, one by one and with the same columns, because each call
// after the first reads a single new source row and moves the window up by one.
int GlowComputeRow(GlowWork &w, int y, int x0, int x1, uint8_t *out, ShapeFetchProc fetch, void *context) {
  const int s = w.s, t = w.t, pb = w.pixelBytes, n = w.span, ks = w.ks;
  int rc;
  if (w.first) {
    // With s = 1, t = 2 and y = 10 this reads rows 7 to 10, then 11 and 12 while building outlines
    // 9 and 10. The common step below adds row 13 and outline 11, which completes the window 9 to
    // 11.
    w.nextRow = y - s - t;
    for (int i = 0; i < w.kt - 1; i++, w.nextRow++)
      if ((rc = GlowReadRow(w, w.nextRow, x0, x1, fetch, context)) != ZE_OK) return rc;
    for (int c = y - s; c < y + s; c++, w.nextRow++) {
      if ((rc = GlowReadRow(w, w.nextRow, x0, x1, fetch, context)) != ZE_OK) return rc;
      GlowBuildOutline(w, c);
    }
    std::fill(w.columnSums.begin(), w.columnSums.end(), 0);
    for (int c = y - s; c < y + s; c++) GlowColumns(w, c, true);
  }
  if ((rc = GlowReadRow(w, w.nextRow, x0, x1, fetch, context)) != ZE_OK) return rc;
  w.nextRow++;
  GlowBuildOutline(w, y + s);
  GlowColumns(w, y + s, true);
  // Under starts from the plain colour and gets its alpha later; over needs the image's own row in
  // out before blending.
  if (w.under) {
    for (int i = 0; i < n; i++) memcpy(out + (size_t)i * pb, w.colour.bytes, (size_t)pb);
  } else if ((rc = fetch(context, out, x0, x1, y, 0)) != ZE_OK) {
    return rc;
  }
  const uint32_t *cs = w.columnSums.data();
  const uint64_t area = (uint64_t)ks * (uint64_t)ks;
  uint64_t sum = 0;
  for (int j = 0; j < ks; j++) sum += cs[j];
  for (int i = 0; i < n; i++) {
    // One column enters and one leaves: with ks = 3, pixel 1 adds column 3 and drops column 0. A
    // negative difference wraps in unsigned arithmetic and still gives the right sum.
    if (i > 0) sum += (uint64_t)cs[i + ks - 1] - cs[i - 1];
    // The mean of bytes of 0 or 255 stays within 0 to 255: 5 lit cells of 9 give 1275 / 9 = 141.
    const int g = (int)(sum / area);
    uint8_t *o = out + (size_t)i * pb;
    if (w.under)
      o[pb - 1] = (uint8_t)g;
    else if (g > 0)
      BlendOver(o, w.colour, g, pb);
  }
  // The lowest row leaves now, because the next call builds outline y + 1 + s in the same ring
  // slot.
  GlowColumns(w, y - s, false);
  w.first = false;
  return ZE_OK;
}

// ---- Emboss

int EmbossDirection(int angle) {
  // Rounds to the nearest step of 45 degrees and mirrors it: 0 gives 180, 45 gives 135, 225 gives
  // 315, and 359 rounds up to 360 and also gives 180.
  if (angle > 360) angle -= 360;
  const int rounded = ((angle + 22) / 45) * 45;
  int d = 180 - rounded;
  if (d < 0) d += 360;
  return d;
}

// Besides sizing the buffers this turns the angle into a small table, one line column and two
// signs for each window row, which EmbossComputeRow applies without looking at the angle again.
int EmbossWorkSetup(EmbossWork &w, int size, int angle, bool under, const ShapeColour &highlight,
                    const ShapeColour &shadow, int n, int pixelBytes) {
  w = EmbossWork();
  const int64_t reach = std::max(0, size), k = 2 * reach + 1;
  if (n < 1 || pixelBytes < 2 || pixelBytes > 8) return ZE_NOMEM;
  const int64_t m = (int64_t)n + 2 * reach;
  if (k > 65535 || (m + 1) * 4 * k + m * (4 + pixelBytes) + 12 * k > kMaxWorkBytes) return ZE_NOMEM;
  w.k = (int32_t)k, w.reach = (int32_t)reach;
  w.pixelBytes = pixelBytes, w.span = n;
  w.under = under, w.highlight = highlight, w.shadow = shadow;
  try {
    w.lineCol.assign((size_t)k, -1), w.leftSign.assign((size_t)k, 0), w.rightSign.assign((size_t)k, 0);
    w.prefix.assign((size_t)k, std::vector<uint32_t>((size_t)m + 1));
    w.columnSums.assign((size_t)m, 0);
    w.fetched.assign((size_t)m * pixelBytes, 0);
  } catch (const std::bad_alloc &) {
    w = EmbossWork();
    return ZE_NOMEM;
  }
  // Window rows t from the top (as the picture shows them), columns from the left.
  const int K = (int)k, r = (int)reach;
  // Cells left of the line take the left sign, cells right of it the right sign, and the line
  // itself counts 0; a line of -1 gives the whole row the left sign. With size 1, direction 45 has
  // the rows 0 -1 -1, then 1 0 -1, then 1 1 0.
  for (int t = 0; t < K; t++) {
    int line = -1, left = 0, right = 0;
    switch (EmbossDirection(angle)) {
      case 45: line = t, left = 1, right = -1; break;
      case 90: line = r, left = 1, right = -1; break;
      case 135: line = K - 1 - t, left = 1, right = -1; break;
      case 180: left = right = t < r ? 1 : t > r ? -1 : 0; break;
      case 225: line = t, left = -1, right = 1; break;
      case 270: line = r, left = -1, right = 1; break;
      case 315: line = K - 1 - t, left = -1, right = 1; break;
      default: left = right = t > r ? 1 : t < r ? -1 : 0; break;  // 0 and any other
    }
    w.lineCol[(size_t)t] = line, w.leftSign[(size_t)t] = left, w.rightSign[(size_t)t] = right;
  }
  return ZE_OK;
}

namespace {

// Running sums of the alpha give any stretch by one subtraction: alphas 10, 20, 30 are kept as 0,
// 10, 30, 60, and the last two add up to 60 - 10 = 50.
int EmbossReadRow(EmbossWork &w, int row, int x0, int x1, ShapeFetchProc fetch, void *context) {
  const int rc = fetch(context, w.fetched.data(), x0, x1, row, w.reach);
  if (rc != ZE_OK) return rc;
  const int pb = w.pixelBytes, m = (int)w.columnSums.size();
  uint32_t *p = w.prefix[(size_t)RingSlot(row, w.k)].data();
  const uint8_t *a = w.fetched.data() + pb - 1;
  p[0] = 0;
  for (int j = 0; j < m; j++) p[j + 1] = p[j] + a[(size_t)j * pb];
  return ZE_OK;
}

// Neighbouring running sums differ by the alpha itself, so no separate ring of alpha bytes is
// needed.
void EmbossColumns(EmbossWork &w, int row, bool add) {
  const uint32_t *p = w.prefix[(size_t)RingSlot(row, w.k)].data();
  uint32_t *s = w.columnSums.data();
  const size_t m = w.columnSums.size();
  if (add)
    for (size_t j = 0; j < m; j++) s[j] += p[j + 1] - p[j];
  else
    for (size_t j = 0; j < m; j++) s[j] -= p[j + 1] - p[j];
}

}  // namespace

// As with the glow, rows must come in rising order without gaps: the first call loads the window's
// lower k - 1 rows, and each call adds row y + r at the top.
int EmbossComputeRow(EmbossWork &w, int y, int x0, int x1, uint8_t *out, ShapeFetchProc fetch, void *context) {
  const int k = w.k, r = w.reach, pb = w.pixelBytes, n = w.span;
  int rc;
  if (w.first) {
    w.nextRow = y - r;
    for (int i = 0; i < k - 1; i++, w.nextRow++)
      if ((rc = EmbossReadRow(w, w.nextRow, x0, x1, fetch, context)) != ZE_OK) return rc;
    std::fill(w.columnSums.begin(), w.columnSums.end(), 0);
    for (int row = y - r; row < y + r; row++) EmbossColumns(w, row, true);
  }
  if ((rc = EmbossReadRow(w, w.nextRow, x0, x1, fetch, context)) != ZE_OK) return rc;
  EmbossColumns(w, w.nextRow, true);
  w.nextRow++;
  if (w.under) {
    // Pixels skipped in the loop below keep these zeros and so stay transparent.
    memset(out, 0, (size_t)n * pb);
  } else if ((rc = fetch(context, out, x0, x1, y, 0)) != ZE_OK) {
    return rc;
  }
  // The window's rows from its top: image row y + r first.
  std::vector<const uint32_t *> rows((size_t)k);
  // Row numbers rise toward the top of the picture, so t = 0 must be y + r to match the table from
  // EmbossWorkSetup.
  for (int t = 0; t < k; t++) rows[(size_t)t] = w.prefix[(size_t)RingSlot(y + r - t, k)].data();
  const int32_t *line = w.lineCol.data(), *left = w.leftSign.data(), *right = w.rightSign.data();
  const uint32_t *cs = w.columnSums.data();
  // The plain alpha sum serves just to skip empty windows, which saves the k steps per pixel where
  // nothing is near.
  int64_t total = 0;
  for (int j = 0; j < k; j++) total += cs[j];
  for (int i = 0; i < n; i++) {
    if (i > 0) total += (int64_t)cs[i + k - 1] - cs[i - 1];
    if (total == 0) continue;  // nothing opaque near: under stays transparent, over stays
    int64_t v = 0;
    for (int t = 0; t < k; t++) {
      const uint32_t *P = rows[(size_t)t];
      // With k = 3, i = 0 and a line at 1, the left part is P[1] - P[0] and the right part P[3] -
      // P[2], so column 1 is left out.
      const int b = line[t];
      if (b < 0)
        v += (int64_t)left[t] * (P[i + k] - P[i]);
      else
        v += (int64_t)left[t] * (P[i + b] - P[i]) + (int64_t)right[t] * (P[i + k] - P[i + b + 1]);
    }
    // Dividing by the side and not by the cell count gives a sharp edge full strength: with size 1
    // and one outer column opaque, 3 * 255 / 3 is 255. Larger sums are capped.
    const int64_t e = std::min<int64_t>((v < 0 ? -v : v) / k, 255);
    if (e == 0) continue;
    // A zero sum has already been skipped, so the sign alone picks between highlight and shadow.
    const ShapeColour &c = v >= 0 ? w.highlight : w.shadow;
    uint8_t *o = out + (size_t)i * pb;
    if (w.under)
      PutUnder(o, c, (int)e, pb);
    else
      BlendOver(o, c, (int)e, pb);
  }
  // Row y - r must leave the sums before the next call reads row y + 1 + r over it.
  EmbossColumns(w, y - r, false);
  w.first = false;
  return ZE_OK;
}

// ---- Shadow

int ShadowWorkSetup(ShadowWork &w, int softness, int dx, int dy, bool under, const ShapeColour &colour, int left,
                    int right, int n, int pixelBytes) {
  w = ShadowWork();
  const int64_t reach = std::max(0, softness), k = 2 * reach + 1;
  if (n < 1 || pixelBytes < 2 || pixelBytes > 8) return ZE_NOMEM;
  const int64_t m = (int64_t)n + 2 * reach;
  // A window below the row is read before the rows above it are written: the
  // ring reaches up to the row itself.
  const int64_t rows = dy > 0 ? std::max(k, reach + dy + 1) : k;
  if (k > 65535 || rows * m + m * (4 + pixelBytes) > kMaxWorkBytes) return ZE_NOMEM;
  w.k = (int32_t)k, w.reach = (int32_t)reach;
  w.dx = dx, w.dy = dy;
  w.pixelBytes = pixelBytes, w.span = n;
  w.left = left, w.right = right;
  w.under = under, w.colour = colour;
  try {
    // With softness 1 and dy = 4 the ring has 6 rows, y - 5 to y, although the window itself is
    // just the lowest 3 of them.
    w.ring.assign((size_t)rows, std::vector<uint8_t>((size_t)m));
    w.columnSums.assign((size_t)m, 0);
    w.fetched.assign((size_t)m * pixelBytes, 0);
  } catch (const std::bad_alloc &) {
    w = ShadowWork();
    return ZE_NOMEM;
  }
  return ZE_OK;
}

namespace {

// The slot follows the ring's real length, which can exceed k, so k must not be used here.
uint8_t *ShadowRing(ShadowWork &w, int row) { return w.ring[(size_t)RingSlot(row, (int)w.ring.size())].data(); }

int ShadowReadRow(ShadowWork &w, int row, int sx0, int sx1, ShapeFetchProc fetch, void *context) {
  const int rc = fetch(context, w.fetched.data(), sx0, sx1, row, w.reach);
  if (rc != ZE_OK) return rc;
  TakeAlpha(w.fetched.data(), sx1 - sx0 + 1 + 2 * w.reach, w.pixelBytes, ShadowRing(w, row));
  return ZE_OK;
}

}  // namespace

// Rows must rise by one per call over the same columns: the coverage is worked out on the first
// call, and each later call adds one row to the sums and drops one.
int ShadowComputeRow(ShadowWork &w, int y, int x0, int x1, uint8_t *out, ShapeFetchProc fetch, void *context) {
  const int k = w.k, r = w.reach, pb = w.pixelBytes, n = w.span;
  int rc;
  if (w.first) {
    // Output x takes the window centred on source column x - dx: only the
    // columns whose source lies inside the bounds receive shadow.
    const int64_t c0 = std::max<int64_t>(x0, (int64_t)w.left + w.dx);
    const int64_t c1 = std::min<int64_t>(x1, (int64_t)w.right + w.dx);
    // A last column below the first marks a span that no shadow reaches.
    w.coverFirst = 0, w.coverLast = -1;
    if (c0 <= c1) w.coverFirst = (int32_t)(c0 - x0), w.coverLast = (int32_t)(c1 - x0);
  }
  if (w.under) {
    memset(out, 0, (size_t)n * pb);
  } else if ((rc = fetch(context, out, x0, x1, y, 0)) != ZE_OK) {
    return rc;
  }
  // The row in out is already finished here, and no alpha rows are read.
  if (w.coverFirst > w.coverLast) {
    w.first = false;
    return ZE_OK;
  }
  const int count = w.coverLast - w.coverFirst + 1;
  // With x0 = 0, x1 = 9, bounds 0 to 9 and dx = 3, the shadow covers outputs 3 to 9 and is taken
  // from source columns 0 to 6.
  const int sx0 = x0 + w.coverFirst - w.dx, sx1 = sx0 + count - 1;
  const int centre = y - w.dy;
  // The column sums run over the span's own columns and its reach.
  w.columnSums.resize((size_t)count + 2 * r);
  // Rows are read up to the window's top or row y, whichever is higher, so
  // that none is read after the apply has written it.
  const int top = std::max(y, centre + r);
  if (w.first) w.nextRow = centre - r;
  // The first call reads the whole stretch up to top; since top rises with y, later calls read one
  // row each.
  for (; w.nextRow <= top; w.nextRow++)
    if ((rc = ShadowReadRow(w, w.nextRow, sx0, sx1, fetch, context)) != ZE_OK) return rc;
  if (w.first) {
    std::fill(w.columnSums.begin(), w.columnSums.end(), 0);
    for (int row = centre - r; row <= centre + r; row++) AddColumns(w.columnSums, ShadowRing(w, row), true);
  } else {
    // With a large positive dy this row was read on an earlier call and has waited in the ring, so
    // it is not the row just fetched.
    AddColumns(w.columnSums, ShadowRing(w, centre + r), true);
  }
  const uint32_t *cs = w.columnSums.data();
  const uint64_t area = (uint64_t)k * (uint64_t)k;
  uint64_t sum = 0;
  for (int j = 0; j < k; j++) sum += cs[j];
  for (int i = 0; i < count; i++) {
    if (i > 0) sum += (uint64_t)cs[i + k - 1] - cs[i - 1];
    const int g = (int)(sum / area);
    uint8_t *o = out + (size_t)(w.coverFirst + i) * pb;
    if (w.under)
      PutUnder(o, w.colour, g, pb);
    else if (g > 0)
      BlendOver(o, w.colour, g, pb);
  }
  // The next call's read reuses this row's slot, so its bytes are subtracted while they are still
  // there.
  AddColumns(w.columnSums, ShadowRing(w, centre - r), false);
  w.first = false;
  return ZE_OK;
}
