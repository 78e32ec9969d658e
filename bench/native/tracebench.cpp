// The tracer's stages on a bitmap, natively, for bench/trace.sh:
//   tracebench make W H CELL SEED OUT.pbm   smooth noise (random values every
//                                           CELL pixels, bilinear between)
//                                           thresholded at its middle, as a
//                                           P4 bitmap (1 black: inside)
//   tracebench LINE|BEZIER IN.pbm           the bitmap read, scanned into runs
//                                           and traced into lines or Bezier
//                                           nodes; prints the regions, lassos,
//                                           nodes, and last the seconds the
//                                           trace took inside the process
#include "geometry/trace/tracecore.h"
#include "bench/native/benchio.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

int Make(int w, int h, int cell, unsigned seed, const char *out) {
  const int gw = w / cell + 2, gh = h / cell + 2;
  std::mt19937 rng(seed);
  std::vector<float> grid((size_t)gw * gh);
  for (float &v : grid) v = (float)(rng() % 1000) / 1000.0f;
  FILE *f = fopen(out, "wb");
  if (!f) return 1;
  fprintf(f, "P4\n%d %d\n", w, h);
  std::vector<uint8_t> row((size_t)(w + 7) / 8);
  for (int y = 0; y < h; y++) {
    std::fill(row.begin(), row.end(), 0);
    const int gy = y / cell;
    const float fy = (float)(y % cell) / cell;
    for (int x = 0; x < w; x++) {
      const int gx = x / cell;
      const float fx = (float)(x % cell) / cell;
      const float *g = &grid[(size_t)gy * gw + gx];
      const float v = (1 - fy) * ((1 - fx) * g[0] + fx * g[1]) + fy * ((1 - fx) * g[gw] + fx * g[gw + 1]);
      if (v > 0.5f) row[(size_t)x / 8] |= (uint8_t)(0x80 >> (x % 8));
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  return fclose(f) != 0;
}

struct Counts {
  long lassos = 0, nodes = 0;
};

int CountLasso(TraceSettings *t, void *context) {
  Counts &c = *(Counts *)context;
  const int n = t->curve == TRACE_BEZIER ? t->nodeCount : t->pointCount - 1;
  if (n < 2) return 0;
  c.lassos++, c.nodes += n;
  return 1;
}

int Trace(const char *curve, const char *in) {
  FILE *f = fopen(in, "rb");
  int w = 0, h = 0;
  if (!f || fscanf(f, "P4 %d %d", &w, &h) != 2 || fgetc(f) == EOF || w <= 0 || h <= 0) return 1;
  const size_t stride = (size_t)(w + 7) / 8;
  std::vector<uint8_t> bits(stride * h);
  if (fread(bits.data(), 1, bits.size(), f) != bits.size()) return 1;
  fclose(f);
  const double t0 = Now();
  TraceSettings t{};
  t.method = TRACE_ALPHA, t.low = 127, t.high = 255;
  t.curve = strcmp(curve, "BEZIER") == 0 ? TRACE_BEZIER : TRACE_LINE;
  t.tolerance = 4.0, t.inflectionAngle = 45, t.inflectionSegments = 3;
  if (TraceAllocRuns(&t, h) != ZE_OK) return 1;
  // The rows as the program reads them: four bytes a pixel, alpha the channel.
  std::vector<uint8_t> row((size_t)w * 4, 0);
  for (int y = 0; y < h; y++) {
    const uint8_t *b = bits.data() + stride * y;
    for (int x = 0; x < w; x++) row[(size_t)x * 4 + 3] = (b[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    if (TraceScanRow(&t, y, row.data(), 0, w, 4, 0, nullptr, 0) != ZE_OK) return 1;
  }
  const double t1 = Now();
  Counts counts;
  int outer = 0;
  const int rc = TraceRegions(&t, {0, 0, w - 1, h - 1}, nullptr, CountLasso, &counts, &outer);
  const double t2 = Now();
  TraceFreeWork(&t, h);
  if (rc != ZE_OK) return 1;
  printf("regions %d, lassos %ld, nodes %ld; scan %.3f s, trace %.3f s\n", outer, counts.lassos, counts.nodes, t1 - t0,
         t2 - t1);
  printf("%.4f\n", t2 - t0);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 7 && strcmp(argv[1], "make") == 0)
    return Make(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), (unsigned)atoi(argv[5]), argv[6]);
  if (argc == 3) return Trace(argv[1], argv[2]);
  fprintf(stderr, "usage: tracebench make W H CELL SEED OUT.pbm | tracebench LINE|BEZIER IN.pbm\n");
  return 2;
}
