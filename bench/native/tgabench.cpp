// The Targa codec's speed on its own, natively: decodes a file to 3-byte
// rows, encodes a PPM's pixels into a Targa file (plain or run-length), and
// makes the benchmark's test picture. Timed inside; bench/formats.sh times it
// beside netpbm and ImageMagick on the same files.
#include "codecs/tgacodec.h"
#include "bench/native/benchio.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Decode(const char *path) {
  Fd f{open(path, O_RDONLY)};
  if (f.fd < 0) return perror(path), 1;
  double t0 = Now();
  TgaDecoder *d = new TgaDecoder();
  int rc = TgaOpenRead(d, IoOf(&f), 3, 0);
  if (rc == 0) rc = TgaBeginRead(d);
  uint64_t sum = 0;
  for (int y = 0; rc == 0 && y < d->height; y++) {
    uint8_t *row;
    rc = TgaReadNextRow(d, &row);
    if (rc == 0) sum += row[0];
  }
  double t1 = Now();
  TgaClose(d);
  delete d;
  close(f.fd);
  if (rc) return fprintf(stderr, "decode: %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f %llu\n", t1 - t0, (unsigned long long)sum);
  return 0;
}

int Encode(const char *ppm, const char *out, bool rle) {
  int w, h;
  std::vector<uint8_t> bgr;
  if (!ReadPpm(ppm, &w, &h, &bgr, true)) return fprintf(stderr, "%s: not a binary PPM\n", ppm), 1;
  Fd f{open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644)};
  if (f.fd < 0) return perror(out), 1;
  double t0 = Now();
  TgaEncoder *e = new TgaEncoder();
  TgaWriteParams p{};
  p.width = w, p.height = h, p.bitsPerPixel = 24, p.callerBytes = 3, p.rle = rle;
  int rc = TgaCreateWrite(e, IoOf(&f), p, nullptr);
  for (int y = 0; rc == 0 && y < h; y++) rc = TgaWriteRow(e, bgr.data() + (size_t)w * 3 * y);
  if (rc == 0) rc = TgaFinishWrite(e, nullptr);
  double t1 = Now();
  delete e;
  close(f.fd);
  if (rc) return fprintf(stderr, "encode: %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f\n", t1 - t0);
  return 0;
}

// The test picture: blocks of flat colour, gradients and noise, so that
// run-length packets of every length and raw stretches both occur.
int Make(int w, int h, const char *path) {
  FILE *f = fopen(path, "wb");
  if (!f) return perror(path), 1;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::vector<uint8_t> row((size_t)w * 3);
  uint32_t s = 12345;
  for (int y = 0; y < h; y++) {
    for (int x0 = 0; x0 < w; x0 += 250) {
      int kind = (x0 / 250 + y / 311) % 3, n = std::min(250, w - x0);
      uint8_t *p = row.data() + (size_t)x0 * 3;
      for (int i = 0; i < n * 3; i++) {
        if (kind == 0) {
          static const int k[3] = {7, 3, 5};
          p[i] = (uint8_t)((x0 * k[i % 3] + y / (i % 3 + 1)) & 255);
        } else if (kind == 1) {
          p[i] = (uint8_t)(((x0 + i / 3) * (i % 3 + 1) + y) & 255);
        } else if ((y / 97) % 4 == 0) {
          s = s * 1664525u + 1013904223u;
          p[i] = (uint8_t)(s >> 24);
        } else {
          p[i] = (uint8_t)(((x0 + i) / 6 + y / 2) & 255);
        }
      }
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  return fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && !strcmp(argv[1], "decode")) return Decode(argv[2]);
  if (argc == 5 && !strcmp(argv[1], "encode")) return Encode(argv[2], argv[3], !strcmp(argv[4], "rle"));
  if (argc == 5 && !strcmp(argv[1], "make")) return Make(atoi(argv[2]), atoi(argv[3]), argv[4]);
  fprintf(stderr,
          "usage: tgabench decode FILE.tga | encode IN.ppm OUT.tga plain|rle | make W H OUT.ppm\n"
          "  prints the codec's own time in seconds\n");
  return 2;
}
