// The ramp apply's rows on their own: a Line (angle 90: the first colour at
// the top) or a Circ ramp of two colours over W x H, in B bands (default:
// every processor) split as the band master splits rows, each band on a
// thread with facets of its own, written as a PPM. Prints the seconds of
// the rows alone.
//   rampbench line|circ W H OUT.ppm [BANDS]
#include "bench/native/benchio.h"
#include "effects/ramps/kernels.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: rampbench line|circ W H OUT.ppm [BANDS]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const int w = atoi(argv[2]), h = atoi(argv[3]);
  const int bands = argc > 5 ? atoi(argv[5]) : (int)std::max(1u, std::thread::hardware_concurrency());
  if (w <= 0 || h <= 0 || bands <= 0 || (kind != "line" && kind != "circ")) return 2;
  std::vector<ColorSwatch> table(256);
  table[0] = {0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, {}};  // red
  table[1] = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, {}};  // blue
  ObjAttributes a{};
  ObjDefaultAttributes(&a);
  a.fillKind = kind == "line" ? FILLKIND_LINEAR : FILLKIND_CIRCULAR;
  a.rampTable = table.data();
  a.rampFirst = 0, a.rampLength = 2, a.rampAngle = 900, a.transparency = 255;
  a.rampCenterX = a.rampCenterY = 500;
  const PixelRect rect{0, 0, w - 1, h - 1};
  // The picture as the file holds it: RGB, the top row first.
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  const double t0 = Now();
  std::vector<std::thread> threads;
  for (int b = 0; b < bands; b++)
    threads.emplace_back([&, b] {
      RampFacets *f = BuildRampFacets(rect, a, 0);
      if (!f) return;
      std::vector<uint8_t> row((size_t)w * 4);
      for (int y = (int)((int64_t)h * b / bands); y < (int)((int64_t)h * (b + 1) / bands); y++) {
        RampRenderRow(*f, a, y, row.data(), 0, w - 1, 4);
        uint8_t *out = rgb.data() + (size_t)(h - 1 - y) * w * 3;
        for (int x = 0; x < w; x++)
          out[x * 3] = row[x * 4 + 2], out[x * 3 + 1] = row[x * 4 + 1], out[x * 3 + 2] = row[x * 4];
      }
      free(f);
    });
  for (std::thread &t : threads) t.join();
  const double t1 = Now();
  FILE *f = fopen(argv[4], "wb");
  if (!f) return 1;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  const bool ok = fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  fclose(f);
  printf("%.3f\n", t1 - t0);
  return ok ? 0 : 1;
}
