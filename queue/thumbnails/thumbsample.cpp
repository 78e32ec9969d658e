// The thumbnail sampler: sizes by the aspects, nearest-pixel steps with a
// 1/256 fraction, rows in the source's own numbering.
#include "queue/thumbnails/thumbsample.h"
#include "geometry/calibration/colortables.h"
#include <algorithm>
#include <cstring>

namespace {

// Integer division to the nearest whole number.
int64_t RoundDiv(int64_t n, int64_t d) { return d > 0 ? (n + d / 2) / d : 0; }

// The next run of an axis: step when the accumulator has carried a whole
// 256, else step - 1; then the fraction is added.
int64_t NextRun(const ThumbnailAxis &a, int32_t *acc) {
  int64_t n;
  // Callers start the accumulator at the fraction. With step 3 and fraction 85 it goes 85, 170,
  // 255, 340, so the runs are 2, 2, 2, then 3. The fraction is at most 256, so one subtraction per
  // call keeps up.
  if (*acc >= 256) {
    *acc -= 256;
    n = a.step;
  } else {
    n = a.step - 1;
  }
  *acc += a.fraction;
  return n;
}

}  // namespace

// Tries the full width first and falls back to the height. With both aspects 100, a 400 x 300
// picture in a 100 x 60 box gives 100 x 75, too tall, so the height becomes 60 and the width 80.
bool PlanThumbnail(int64_t W, int64_t H, int boxW, int boxH, int imageAspect, int screenAspect, ThumbnailPlan *plan) {
  if (W < 1 || H < 1 || boxW < 1 || boxH < 1 || !plan) return false;
  const int64_t ai = imageAspect > 0 ? imageAspect : 100, as = screenAspect > 0 ? screenAspect : 100;
  int64_t w = std::min<int64_t>(boxW, W);
  int64_t h = RoundDiv(ai * w * H, as * W);
  bool bounded = false;
  if (h > boxH) {
    h = boxH > H ? H : boxH;
    w = RoundDiv(as * h * W, ai * H);
    bounded = true;
  }
  w = std::max<int64_t>(w, 1), h = std::max<int64_t>(h, 1);
  plan->width = (int32_t)w, plan->height = (int32_t)h;
  if (bounded) {
    // The ratios come from the side that set the size, so rounding the other side does not shift
    // the steps: above, 6000 to 30000 is exactly 1 to 5.
    plan->hTarget = as * h, plan->hSource = ai * H;
    plan->vTarget = h, plan->vSource = H;
  } else {
    plan->hTarget = w, plan->hSource = W;
    plan->vTarget = ai * w, plan->vSource = as * W;
  }
  return true;
}

ThumbnailAxis MakeThumbnailAxis(int64_t target, int64_t source) {
  ThumbnailAxis a{1, 0, false};
  if (target < 1 || source < 1) return a;
  a.shrink = target < source;
  const int64_t num = a.shrink ? source : target, den = a.shrink ? target : source;
  a.step = num / den;
  // 1000 pixels into 300 give step 3, remainder 100 and fraction (25600 + 150) / 300 = 85.
  // Rounding can yield a full 256, which NextRun then carries each time.
  a.fraction = (int32_t)(((num % den) * 256 + den / 2) / den);
  return a;
}

void SampleThumbnailRow(const uint32_t *source, int W, uint32_t *out, int w, const ThumbnailAxis &axis) {
  if (W < 1 || w < 1) return;
  int32_t acc = axis.fraction;
  int64_t s = 0;
  if (!axis.shrink) {
    int o = 0;
    while (o < w) {
      out[o++] = source[s];
      for (int64_t n = NextRun(axis, &acc); n > 0 && o < w; n--) out[o++] = source[s];
      if (s < W - 1) s++;
    }
    return;
  }
  for (int o = 0; o < w; o++) {
    out[o] = source[s];
    if (s < W - 1) s++;
    // The sampled pixel counts as one of the step, so only the run is skipped here; the clamp
    // repeats the last pixel if rounding overshoots.
    s = std::min<int64_t>(s + NextRun(axis, &acc), W - 1);
  }
}

int SampleThumbnail(const ThumbnailPlan &plan, int64_t W, int64_t H, bool bottomUp, const ThumbnailRows &rows,
                    uint32_t *row, uint32_t *out) {
  const int w = plan.width, h = plan.height;
  if (w < 1 || h < 1 || W < 1 || H < 1 || !rows.read) return -1;
  const ThumbnailAxis across = MakeThumbnailAxis(plan.hTarget, plan.hSource);
  const ThumbnailAxis down = MakeThumbnailAxis(plan.vTarget, plan.vSource);
  const int dir = bottomUp ? -1 : 1;
  int64_t o = bottomUp ? h - 1 : 0, source = bottomUp ? H - 1 : 0;
  int done = 0, result = 0;
  int32_t acc = down.fraction;
  auto stopped = [&] { return rows.stop && rows.stop(rows.ctx); };
  while (done < h && result == 0) {
    if (stopped()) {
      result = -1;
      break;
    }
    // Once the source is used up, row still holds the last row read, and the remaining output rows
    // repeat it.
    if (source >= 0 && source < H) {
      if ((result = rows.read(rows.ctx, source, row)) != 0) break;
      source += dir;
    }
    SampleThumbnailRow(row, (int)W, out + o * w, w, across);
    done++;
    if (rows.shown) rows.shown(rows.ctx, done);
    for (int64_t n = NextRun(down, &acc); n > 0 && done < h; n--) {
      if (stopped()) {
        result = -1;
        break;
      }
      if (down.shrink) {
        // A sequential source must be told of each dropped row, or its next read would return the
        // wrong one.
        if (source >= 0 && source < H && rows.skip && (result = rows.skip(rows.ctx)) != 0) break;
        source += dir;
      } else {
        std::memcpy(out + (o + dir) * w, out + o * w, (size_t)w * 4);
        o += dir;
        done++;
      }
    }
    o += dir;
  }
  return result;
}

void WidenThumbnailRow(uint8_t *row, int W, int bytes, bool cmyk, const CMYKTables *tables, bool mirrored) {
  if (!row || W < 1) return;
  if (cmyk && (bytes == 4 || bytes == 5)) {
    if (tables)
      ConvertCMYKRow(*tables, row, W, bytes, 1, 0);
    else
      ConvertCMYKBufferPlain(row, W, bytes, 1);
    for (int i = 0; i < W; i++) row[i * 4 + 3] = 0;
  } else {
    // Backwards, so that a narrower pixel is never overwritten before it is read.
    for (int i = W - 1; i >= 0; i--) {
      const uint8_t *s = row + (size_t)i * bytes;
      // Source and destination bytes can overlap, so all three colours are read before any is
      // written. Under 3 bytes, the first serves as grey.
      const uint8_t b = s[0], g = bytes >= 3 ? s[1] : s[0], r = bytes >= 3 ? s[2] : s[0];
      uint8_t *d = row + (size_t)i * 4;
      d[0] = b, d[1] = g, d[2] = r, d[3] = 0;
    }
  }
  // Mirroring comes last because it swaps whole 32-bit pixels.
  if (mirrored) {
    uint32_t *p = (uint32_t *)row;
    for (int a = 0, z = W - 1; a < z; a++, z--) std::swap(p[a], p[z]);
  }
}
