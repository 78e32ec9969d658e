// The resampling engine on a PPM: read it, scale it to W x H in B bands
// (default: every processor), write the result as a PPM, as `convert -resize`
// and `vips resize` do the same work. Prints the seconds of the scaling alone.
//   resamplebench IN.ppm OUT.ppm W H [BANDS]
#include "bench/native/benchio.h"
#include "geometry/resize/resample.h"
#include <cstdlib>
#include <thread>

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: resamplebench IN.ppm OUT.ppm W H [BANDS]\n");
    return 2;
  }
  const int tw = atoi(argv[3]), th = atoi(argv[4]);
  const int bands = argc > 5 ? atoi(argv[5]) : (int)std::max(1u, std::thread::hardware_concurrency());
  int w = 0, h = 0;
  std::vector<uint8_t> src;
  if (!ReadPpm(argv[1], &w, &h, &src, false)) {
    fprintf(stderr, "resamplebench: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> dst((size_t)tw * th * 3);
  const double t0 = Now();
  const int rc = ResampleBlock(75, ResampleSize{w, h}, src.data(), ResampleSize{tw, th}, dst.data(), 3, bands);
  const double t1 = Now();
  if (rc != 0) return 1;
  FILE *f = fopen(argv[2], "wb");
  if (!f) return 1;
  fprintf(f, "P6\n%d %d\n255\n", tw, th);
  for (size_t i = 0; i < dst.size(); i += 3) std::swap(dst[i], dst[i + 2]);  // blue-green-red back to RGB
  const bool ok = fwrite(dst.data(), 1, dst.size(), f) == dst.size();
  fclose(f);
  printf("%.4f\n", t1 - t0);
  return ok ? 0 : 1;
}
