// The shape effects' row kernels on a PPM: read it (its alpha opaque where
// the red is above half, so that glow and emboss have edges to work on),
// run one effect in B bands (default: every processor) as the band master
// splits the rows, each band on a thread of its own reading the unchanged
// picture (as bands read the undo step), write the colours as a PPM. Prints
// the seconds of the effect alone. "identity" copies the rows: mosaic's
// yardstick.
//   effectbench IN.ppm OUT.ppm glow|emboss|displace|motion|mosaic|identity [BANDS]
#include "bench/native/benchio.h"
#include "effects/engine/bands.h"
#include "effects/shape/displace.h"
#include "effects/shape/mosaic.h"
#include "effects/shape/motion.h"
#include "effects/shape/kernels.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The picture as the program holds it: 4 bytes a pixel, blue, green, red,
// alpha, the kernel's row y the file's row h - 1 - y.
struct Source {
  int w, h;
  const uint8_t *px;
  const uint8_t *row(int y) const { return px + (size_t)(h - 1 - y) * w * 4; }
};

// Columns beyond the sides repeat the edge, rows beyond the top and bottom are 0.
int FetchShape(void *context, uint8_t *dest, int x0, int x1, int y, int reach) {
  const Source &s = *(const Source *)context;
  const size_t n = (size_t)(x1 - x0 + 1 + 2 * reach);
  if (y < 0 || y >= s.h) {
    memset(dest, 0, n * 4);
    return ZE_OK;
  }
  const uint8_t *row = s.row(y);
  for (int i = 0; i < reach; i++) memcpy(dest + (size_t)i * 4, row + (size_t)std::max(0, x0 - reach + i) * 4, 4);
  memcpy(dest + (size_t)reach * 4, row + (size_t)x0 * 4, (size_t)(x1 - x0 + 1) * 4);
  for (int i = 0; i < reach; i++)
    memcpy(dest + (size_t)(reach + x1 - x0 + 1 + i) * 4, row + (size_t)std::min(s.w - 1, x1 + 1 + i) * 4, 4);
  return ZE_OK;
}

// Mosaic's screen rows are the file's rows.
int FetchTiles(void *context, uint8_t *dest, int x0, int x1, int s) {
  const Source &src = *(const Source *)context;
  memcpy(dest, src.px + ((size_t)std::clamp(s, 0, src.h - 1) * src.w + x0) * 4, (size_t)(x1 - x0 + 1) * 4);
  return ZE_OK;
}

int TableRandom(void *, int *position, int n, int sign) {
  if (*position < 0 || *position >= 8192) *position = 0;
  const uint16_t v = (uint16_t)(((uint32_t)(*position)++ * 2654435761u) >> 13);
  return n <= 0 ? v : sign ? (int)(v % (2 * (unsigned)n)) - n : v % n;
}

// One band's rows y0..y1 of the effect into out (the file's rows).
int RunBand(const std::string &name, const Source &src, int y0, int y1, std::vector<uint8_t> &out) {
  const int w = src.w;
  const ShapeColour white{{255, 255, 255, 255}}, black{{0, 0, 0, 255}};
  std::vector<uint8_t> row((size_t)w * 4);
  auto put = [&](int y) { memcpy(out.data() + (size_t)(src.h - 1 - y) * w * 4, row.data(), row.size()); };
  int rc = ZE_OK;
  if (name == "glow") {
    GlowWork g;
    rc = GlowWorkSetup(g, 5, 5, true, false, white, w, 4);
    for (int y = y0; rc == ZE_OK && y <= y1; y++)
      if ((rc = GlowComputeRow(g, y, 0, w - 1, row.data(), FetchShape, (void *)&src)) == ZE_OK) put(y);
  } else if (name == "emboss") {
    EmbossWork e;
    rc = EmbossWorkSetup(e, 5, 45, false, white, black, w, 4);
    for (int y = y0; rc == ZE_OK && y <= y1; y++)
      if ((rc = EmbossComputeRow(e, y, 0, w - 1, row.data(), FetchShape, (void *)&src)) == ZE_OK) put(y);
  } else if (name == "motion") {
    MotionWork m;
    rc = MotionWorkSetup(m, 20, 90, 0, 100, 100, false, false, w, 4);
    m.bounds = PixelRect{0, 0, w - 1, src.h - 1};
    for (int y = y0; rc == ZE_OK && y <= y1; y++)
      if ((rc = MotionComputeRow(m, y, 0, w - 1, row.data(), FetchShape, (void *)&src)) == ZE_OK) put(y);
  } else if (name == "displace") {
    // The picture displaces itself, 10 percent each way.
    DisplaceWork d;
    const int32_t percent[2] = {10, 10}, offset[2] = {128, 128}, method[2] = {5, 6};
    const uint8_t canvas[4] = {};
    rc = DisplaceWorkSetup(d, percent, offset, method, 1, false, false, false, false, canvas, w, 4);
    d.bounds = PixelRect{0, 0, w - 1, src.h - 1};
    for (int y = y0; rc == ZE_OK && y <= y1; y++)
      if ((rc = DisplaceComputeRow(d, y, 0, w - 1, src.row(y), nullptr, row.data(), FetchShape, (void *)&src)) == ZE_OK)
        put(y);
  } else if (name == "mosaic") {
    MosaicWork m;
    MosaicParams p{};
    p.shape = MOSAIC_RECTANGLE, p.width = p.height = 10, p.sizeMin = 95, p.sizeMax = 105;
    p.border[0] = p.border[1] = 20, p.positionRange = p.shapeRange = 1, p.background = MOSAIC_IMAGE;
    const uint8_t canvas[4] = {};
    rc = MosaicSetup(m, p, w, 4, canvas, TableRandom, nullptr);
    for (int y = y0; rc == ZE_OK && y <= y1; y++)
      if ((rc = MosaicComputeRow(m, src.h - 1 - y, 0, w - 1, 0, w - 1, row.data(), FetchTiles, (void *)&src)) == ZE_OK)
        put(y);
  } else if (name == "identity") {
    for (int y = y0; y <= y1; y++) memcpy(row.data(), src.row(y), row.size()), put(y);
  } else {
    return ZE_REPORTED;
  }
  return rc;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: effectbench IN.ppm OUT.ppm glow|emboss|displace|motion|mosaic|identity [BANDS]\n");
    return 2;
  }
  const std::string name = argv[3];
  const int bands = argc > 4 ? atoi(argv[4]) : (int)std::max(1u, std::thread::hardware_concurrency());
  int w = 0, h = 0;
  std::vector<uint8_t> bgr;
  if (!ReadPpm(argv[1], &w, &h, &bgr, false)) {
    fprintf(stderr, "effectbench: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> src((size_t)w * h * 4), out(src.size());
  for (size_t i = 0, j = 0; i < src.size(); i += 4, j += 3)
    memcpy(&src[i], &bgr[j], 3), src[i + 3] = bgr[j + 2] > 128 ? 255 : 0;
  const Source source = {w, h, src.data()};
  std::vector<int> first, last;
  const int n = SplitBands(0, h - 1, bands, first, last);
  const double t0 = Now();
  std::vector<std::thread> threads;
  std::vector<int> results((size_t)n, 0);
  std::vector<double> began((size_t)n), ended((size_t)n);
  for (int b = 0; b < n; b++)
    threads.emplace_back([&, b] {
      began[(size_t)b] = Now();
      results[(size_t)b] = RunBand(name, source, first[(size_t)b], last[(size_t)b], out);
      ended[(size_t)b] = Now();
    });
  for (std::thread &t : threads) t.join();
  const double t1 = Now();
  // Each band's start and end: where banding loses time (start-up, an uneven split, waits).
  if (getenv("EFFECTBENCH_BANDS"))
    for (int b = 0; b < n; b++)
      fprintf(stderr, "band %d rows %d..%d: %.4f .. %.4f s\n", b, first[(size_t)b], last[(size_t)b],
              began[(size_t)b] - t0, ended[(size_t)b] - t0);
  for (int rc : results)
    if (rc != ZE_OK) return 1;
  FILE *f = fopen(argv[2], "wb");
  if (!f) return 1;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (size_t i = 0, j = 0; i < out.size(); i += 4, j += 3)
    bgr[j] = out[i + 2], bgr[j + 1] = out[i + 1], bgr[j + 2] = out[i];
  const bool ok = fwrite(bgr.data(), 1, bgr.size(), f) == bgr.size();
  fclose(f);
  printf("%.4f\n", t1 - t0);
  return ok ? 0 : 1;
}
