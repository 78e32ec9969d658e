// The neighbourhood filters' row kernels on a PPM: read it, filter it in B
// bands (default: every processor) as the band master splits the rows, each
// band on a thread of its own reading the unchanged picture (as bands read
// the undo step), write the result as a PPM, as `convert` and `vips` do the
// same work. Prints the seconds of the filtering alone.
//   filterbench IN.ppm OUT.ppm blur|unsharp|smear RADIUS [BANDS]
#include "bench/native/benchio.h"
#include "effects/engine/bands.h"
#include "effects/filters/kernels.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The picture as the program holds it: 4 bytes a pixel, blue, green, red, alpha.
struct Source {
  int w, h;
  const uint8_t *px;
};
struct Span {
  const Source *src;
};

int Fetch(void *context, uint8_t *dest, int y, int reach) {
  const Source &s = *((const Span *)context)->src;
  y = std::clamp(y, 0, s.h - 1);
  const uint8_t *row = s.px + (size_t)y * s.w * 4;
  for (int i = 0; i < reach; i++) memcpy(dest + (size_t)i * 4, row, 4);
  memcpy(dest + (size_t)reach * 4, row, (size_t)s.w * 4);
  for (int i = 0; i < reach; i++) memcpy(dest + (size_t)(reach + s.w + i) * 4, row + (size_t)(s.w - 1) * 4, 4);
  return ZE_OK;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: filterbench IN.ppm OUT.ppm blur|unsharp|smear RADIUS [BANDS]\n");
    return 2;
  }
  const std::string name = argv[3];
  const int radius = atoi(argv[4]);
  const int bands = argc > 5 ? atoi(argv[5]) : (int)std::max(1u, std::thread::hardware_concurrency());
  FilterOptions options = {};
  options.command = name == "blur" ? FILTER_BLUR : name == "unsharp" ? FILTER_UNSHARP : FILTER_SMEAR;
  options.radiusX = options.radiusY = radius;
  options.level = 0, options.choice1 = 100;
  // The file read whole and turned into 4-byte pixels in one pass.
  FILE *in = fopen(argv[1], "rb");
  int w = 0, h = 0, maxval = 0;
  if (!in || fscanf(in, "P6 %d %d %d", &w, &h, &maxval) != 3 || maxval != 255 || fgetc(in) == EOF || w < 1 || h < 1) {
    fprintf(stderr, "filterbench: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  const bool read = fread(rgb.data(), 1, rgb.size(), in) == rgb.size();
  fclose(in);
  if (!read) return 1;
  std::vector<uint8_t> src((size_t)w * h * 4);
  for (size_t i = 0, j = 0; i < src.size(); i += 4, j += 3)
    src[i] = rgb[j + 2], src[i + 1] = rgb[j + 1], src[i + 2] = rgb[j], src[i + 3] = 255;
  const Source source = {w, h, src.data()};
  std::vector<int> first, last;
  const int n = SplitBands(0, h - 1, bands, first, last);
  const double t0 = Now();
  std::vector<std::thread> threads;
  std::vector<int> results((size_t)n, 0);
  for (int b = 0; b < n; b++)
    threads.emplace_back([&, b] {
      FilterWork work;
      Span span = {&source};
      int rc = FilterWorkSetup(work, options, w, 4);
      // Each row goes straight back into the file's RGB buffer, which no band reads.
      std::vector<uint8_t> row((size_t)w * 4);
      for (int y = first[(size_t)b]; rc == ZE_OK && y <= last[(size_t)b]; y++) {
        rc = FilterComputeRow(work, y, row.data(), Fetch, &span);
        uint8_t *o = rgb.data() + (size_t)y * w * 3;
        for (size_t i = 0, j = 0; i < row.size(); i += 4, j += 3)
          o[j] = row[i + 2], o[j + 1] = row[i + 1], o[j + 2] = row[i];
      }
      results[(size_t)b] = rc;
    });
  for (std::thread &t : threads) t.join();
  const double t1 = Now();
  for (int rc : results)
    if (rc != ZE_OK) return 1;
  FILE *f = fopen(argv[2], "wb");
  if (!f) return 1;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  const bool ok = fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  fclose(f);
  printf("%.4f\n", t1 - t0);
  return ok ? 0 : 1;
}
