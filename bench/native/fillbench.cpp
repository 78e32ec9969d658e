// The fill tools' flood on a PPM as the program runs it (4 bytes a pixel,
// rows in memory, a 1-bit visited mask): read it, seed-fill from (X, Y) (X, Y
// counted from the top left, as ImageMagick's -floodfill counts) with red,
// write the result as a PPM. Prints the seconds of the flood alone. As in the
// program, the flood runs over the visited bits alone, a row's failing pixels
// marked visited when the flood first loads it, and then the rows reached are
// painted where their pixels are visited and pass the test.
//   fillbench IN.ppm OUT.ppm X Y
// Or makes the fragmented picture: one-pixel corridors between walls, each
// wall open at the top or the bottom in turn, so that the area snakes through
// the whole picture with half the columns a span of their own on every row.
//   fillbench maze W H OUT.ppm
#include "bench/native/benchio.h"
#include "paint/fill/flood.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
  int w, h;
  std::vector<uint8_t> px;    // 4 bytes a pixel, row 0 the top row
  std::vector<uint8_t> bits;  // visited, (w + 7) / 8 bytes a row
  size_t maskBytes;
  FloodTest test;
  std::vector<uint8_t> marked, reached;  // a byte a row
};

int Load(void *context, int y, int *x0, int *x1, const uint8_t **pixels, uint8_t **visited) {
  Picture &p = *(Picture *)context;
  *x0 = 0, *x1 = p.w - 1;
  *pixels = nullptr;
  *visited = p.bits.data() + (size_t)y * p.maskBytes;
  if (!p.marked[(size_t)y]) {
    FloodMarkOutside(p.test, p.px.data() + (size_t)y * p.w * 4, p.w, *visited, 0);
    p.marked[(size_t)y] = 1;
  }
  return ZE_OK;
}

int Reached(void *context, int, int, int y) {
  ((Picture *)context)->reached[(size_t)y] = 1;
  return ZE_OK;
}

// The second pass: red where a row's pixels are visited and pass the test.
void Paint(Picture &p) {
  static const uint8_t kRed[4] = {0, 0, 255, 255};
  std::vector<uint8_t> outside(p.maskBytes);
  for (int y = 0; y < p.h; y++) {
    if (!p.reached[(size_t)y]) continue;
    uint8_t *row = p.px.data() + (size_t)y * p.w * 4;
    const uint8_t *visited = p.bits.data() + (size_t)y * p.maskBytes;
    std::fill(outside.begin(), outside.end(), 0);
    FloodMarkOutside(p.test, row, p.w, outside.data(), 0);
    for (int x = 0; x < p.w; x++) {
      const uint8_t bit = (uint8_t)(0x80u >> (x & 7));
      if ((visited[x >> 3] & bit) && !(outside[x >> 3] & bit)) memcpy(row + (size_t)x * 4, kRed, 4);
    }
  }
}

bool WritePpm(const char *path, int w, int h, const std::vector<uint8_t> &rgb) {
  FILE *f = fopen(path, "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  const bool ok = fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  return fclose(f) == 0 && ok;
}

int Maze(int w, int h, const char *out) {
  std::vector<uint8_t> rgb((size_t)w * h * 3, 255);
  for (int y = 0; y < h; y++)
    for (int x = 1; x < w; x += 2) {
      const bool open = (x % 4 == 1) ? y == 0 : y == h - 1;
      if (!open) memset(rgb.data() + ((size_t)y * w + x) * 3, 0, 3);
    }
  return WritePpm(out, w, h, rgb) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 5 && std::string(argv[1]) == "maze") return Maze(atoi(argv[2]), atoi(argv[3]), argv[4]);
  if (argc < 5) {
    fprintf(stderr, "usage: fillbench IN.ppm OUT.ppm X Y | fillbench maze W H OUT.ppm\n");
    return 2;
  }
  int w = 0, h = 0;
  std::vector<uint8_t> bgr;
  if (!ReadPpm(argv[1], &w, &h, &bgr, false) || w < 1 || h < 1) {
    fprintf(stderr, "fillbench: cannot read %s\n", argv[1]);
    return 1;
  }
  Picture p = {w, h, std::vector<uint8_t>((size_t)w * h * 4), {}, (size_t)(w + 7) / 8, {}, {}, {}};
  p.bits.assign(p.maskBytes * h + 1, 0);
  p.marked.assign((size_t)h, 0), p.reached.assign((size_t)h, 0);
  for (size_t i = 0, j = 0; i < p.px.size(); i += 4, j += 3) memcpy(&p.px[i], &bgr[j], 3), p.px[i + 3] = 255;
  const int x = atoi(argv[3]), y = atoi(argv[4]);
  p.test = {FLOOD_SEED, 4, 0, {}};
  memcpy(p.test.target, p.px.data() + ((size_t)y * w + x) * 4, 3);
  const FloodTest open = {FLOOD_OPEN, 4, 0, {}};
  const FloodIO io = {&p, 0, w - 1, 0, h - 1, Load, Reached, nullptr, 0};
  const double t0 = Now();
  const int rc = FloodFill(open, io, x, y);
  Paint(p);
  const double t1 = Now();
  if (rc != ZE_OK) return 1;
  std::vector<uint8_t> &rgb = bgr;
  for (size_t i = 0, j = 0; i < p.px.size(); i += 4, j += 3)
    rgb[j] = p.px[i + 2], rgb[j + 1] = p.px[i + 1], rgb[j + 2] = p.px[i];
  if (!WritePpm(argv[2], w, h, rgb)) return 1;
  printf("%.4f\n", t1 - t0);
  return 0;
}
