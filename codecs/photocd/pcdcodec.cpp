// Photo CD image packs: the base resolutions' PhotoYCC planes and their
// conversion to colour. A pack starts with its information sectors ("PCD_IPI"
// at sector 1); Base/16, Base/4 and Base follow uncompressed at fixed sectors,
// each as groups of two luma rows and one row of each chroma at half width.
#include "codecs/photocd/pcdcodec.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Resolution {
  int32_t width, height, sector;
};
// Indexed by code; codes 4..6 are coded residuals and have no plain plane.
const Resolution kResolutions[] = {{0, 0, 0}, {192, 128, 4}, {384, 256, 23}, {768, 512, 96}};

int64_t PlaneEnd(int32_t code) {
  const Resolution &r = kResolutions[code];
  return (int64_t)r.sector * kPcdSector + (int64_t)r.width * r.height * 3 / 2;
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

int32_t PcdIndexCode(int32_t index) {
  static const int32_t codes[] = {PCD_BASE, PCD_BASE4, PCD_BASE16, 4, 5, 6};
  return index >= 0 && index < 6 ? codes[index] : PCD_BASE;
}

bool PcdResolutionSize(int32_t code, int32_t *width, int32_t *height) {
  if (code < PCD_BASE16 || code > PCD_BASE) return false;
  *width = kResolutions[code].width, *height = kResolutions[code].height;
  return true;
}

int PcdProbe(const CodecIO &in, uint32_t *mask) {
  *mask = 0;
  CodecReader rd;
  rd.init(in, 4096);
  uint8_t sig[7];
  if (rd.readAt(kPcdSector, sig, sizeof sig) != sizeof sig || memcmp(sig, "PCD_IPI", 7) != 0) {
    CodecSetError("no image pack signature");
    return ZE_UNSUPPORTED;
  }
  const int64_t size = rd.fileSize();
  for (int32_t code = PCD_BASE16; code <= PCD_BASE; code++)
    if (size < 0 || PlaneEnd(code) <= size) *mask |= 1u << code;
  return ZE_OK;
}

void PcdDefaultRender(PcdRender *r) { memset(r, 0, sizeof *r); }

int PcdReadYcc(const CodecIO &in, int32_t code, int32_t top, int32_t bottom, PcdRowFn row, void *ctx) {
  uint32_t mask = 0;
  int rc = PcdProbe(in, &mask);
  if (rc != ZE_OK) return rc;
  if (code < PCD_BASE16 || code > PCD_BASE || !(mask & (1u << code))) {
    CodecSetError("resolution %d is not in the pack", code);
    return ZE_UNSUPPORTED;
  }
  const Resolution &res = kResolutions[code];
  const int32_t w = res.width, h = res.height, half = w / 2;
  top = std::max(top, 0), bottom = std::min(bottom, h);
  const int64_t base = (int64_t)res.sector * kPcdSector, group = (int64_t)w * 3;
  CodecReader rd;
  rd.init(in);
  std::vector<uint8_t> luma(w), chroma[2] = {std::vector<uint8_t>(w), std::vector<uint8_t>(w)}, out((size_t)w * 3);
  for (int32_t y = top; y < bottom; y++) {
    const int32_t g = y / 2, g2 = std::min(g + 1, h / 2 - 1);
    const bool between = (y & 1) != 0;
    rd.readAt(base + g * group + (y & 1) * w, luma.data(), w);
    // Chroma of this group's pair of rows, and of the next pair for the odd
    // row, which lies half way between the two chroma rows.
    for (int c = 0; c < 2; c++) {
      rd.readAt(base + g * group + 2 * w + c * half, chroma[c].data(), half);
      if (between) rd.readAt(base + g2 * group + 2 * w + c * half, chroma[c].data() + half, half);
    }
    if (rd.failed) {
      CodecSetError("pack cut short in row %d", y);
      return ZE_EOF;
    }
    for (int32_t x = 0; x < w; x++) {
      const int32_t i = x / 2, i2 = std::min(i + 1, half - 1);
      for (int c = 0; c < 2; c++) {
        const uint8_t *a = chroma[c].data(), *b = between ? a + half : a;
        int v = a[i], n = 1;
        if (between) v += b[i], n = 2;
        if (x & 1) v += a[i2] + (between ? b[i2] : 0), n *= 2;
        out[(size_t)x * 3 + 1 + c] = (uint8_t)((v + n / 2) / n);
      }
      out[(size_t)x * 3] = luma[x];
    }
    rc = row(ctx, y, out.data());
    if (rc) return rc;
  }
  return ZE_OK;
}

void PcdYccToColour(const uint8_t *ycc, uint8_t *out, int outBytes, size_t n, const PcdRender *r) {
  // PhotoYCC: luma scaled by 1.3584, chroma centred on 156 and 137; the
  // colour levels come out on a scale of 0..360 where 255 / 1.3584 is white.
  const double sat = (256.0 + std::clamp<int>(r->saturation, -255, 255)) / 256.0;
  for (size_t i = 0; i < n; i++, ycc += 3, out += outBytes) {
    const double y = 1.3584 * ycc[0], c1 = 2.2179 * (ycc[1] - 156) * sat, c2 = 1.8215 * (ycc[2] - 137) * sat;
    const double level[3] = {y + c2, y - 0.194 * c1 - 0.509 * c2, y + c1};
    const int offset[3] = {r->red, r->green, r->blue};
    int rgb[3];
    bool outside = false;
    for (int c = 0; c < 3; c++) {
      const int l = (int)lround(level[c]);
      outside |= l < 0 || l > 360;
      const int at = std::clamp(l, 0, 360);
      const int v = r->hasCurve ? r->curve[at] : (int)lround(std::clamp(level[c], 0.0, 360.0) / 1.3584);
      rgb[c] = Clamp255(v + r->brightness + offset[c]);
    }
    if (outside && r->showGamut) rgb[0] = rgb[1] = rgb[2] = 0;
    if (outBytes == 4)
      out[0] = (uint8_t)rgb[2], out[1] = (uint8_t)rgb[1], out[2] = (uint8_t)rgb[0], out[3] = 255;
    else
      out[0] = (uint8_t)rgb[0], out[1] = (uint8_t)rgb[1], out[2] = (uint8_t)rgb[2];
  }
}
