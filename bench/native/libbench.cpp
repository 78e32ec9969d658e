// The image-format library's GIF and PCX codecs on their own, natively,
// through its portable core as the library runs them: decodes a file to the
// library's rows, encodes a PPM into GIF (its colours as the palette, at most
// 256) or 24-bit PCX, and makes the benchmark's picture (colours in runs, as
// drawings and scans reduced to a palette have them). Timed inside;
// bench/libformats.sh times it beside netpbm and ImageMagick.
#include "codecs/library/libcore.h"
#include "bench/native/benchio.h"
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

struct Sum {
  uint64_t sum = 0;
};
int32_t Header(void *, const ImportLibHeader *) { return 0; }
int32_t Row(void *ctx, const uint8_t *row, int32_t, int32_t bytes) {
  ((Sum *)ctx)->sum += row[0] + row[bytes - 1];
  return 0;
}

int Decode(const char *path) {
  Fd f{open(path, O_RDONLY)};
  if (f.fd < 0) return perror(path), 1;
  double t0 = Now();
  Sum s;
  LibReadCallbacks cb = {&s, Header, Row};
  int32_t rc = LibReadFile(IoOf(&f), 0, cb);
  double t1 = Now();
  close(f.fd);
  if (rc) return fprintf(stderr, "decode: status %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f %llu\n", t1 - t0, (unsigned long long)s.sum);
  return 0;
}

struct Rows {
  const uint8_t *data;
  size_t rowBytes;
};
int32_t Fill(void *ctx, uint8_t *buf, int32_t y, int32_t bytes) {
  Rows *r = (Rows *)ctx;
  memcpy(buf, r->data + r->rowBytes * (size_t)y, (size_t)bytes);
  return 0;
}

int Encode(const char *ppm, const char *out, const char *kind) {
  int w, h;
  std::vector<uint8_t> bgr;
  if (!ReadPpm(ppm, &w, &h, &bgr, false)) return fprintf(stderr, "%s: not a binary PPM\n", ppm), 1;
  const bool gif = strcmp(kind, "gif") == 0;
  Fd f{open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644)};
  if (f.fd < 0) return perror(out), 1;
  double t0 = Now();
  ImportLibHeader hd = {};
  hd.size = 40, hd.width = w, hd.height = h, hd.planes = 1;
  std::vector<uint8_t> index;
  Rows rows = {bgr.data(), (size_t)w * 3};
  if (gif) {
    // The picture's colours become the palette, as pamtogif's do.
    std::map<uint32_t, uint8_t> colours;
    index.resize((size_t)w * h);
    for (size_t i = 0; i < index.size(); i++) {
      const uint8_t *p = &bgr[i * 3];
      const uint32_t key = p[0] | p[1] << 8 | p[2] << 16;
      auto at = colours.find(key);
      if (at == colours.end()) {
        if (colours.size() == 256) return fprintf(stderr, "%s: more than 256 colours\n", ppm), 1;
        at = colours.emplace(key, (uint8_t)colours.size()).first;
        memcpy(hd.palette[at->second], p, 3);
      }
      index[i] = at->second;
    }
    hd.bitsPerPixel = 8;
    hd.colorsUsed = (int32_t)colours.size();
    rows = {index.data(), (size_t)w};
  } else {
    hd.bitsPerPixel = 24;
  }
  LibWriteCallbacks cb = {&rows, Fill};
  int32_t rc = LibWriteFile(IoOf(&f), gif ? LC_GIF : LC_PCX, hd, cb, 0);
  double t1 = Now();
  close(f.fd);
  if (rc) return fprintf(stderr, "encode: status %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f\n", t1 - t0);
  return 0;
}

// 200 colours in runs of 1 to 40 pixels.
int Make(int w, int h, const char *out) {
  FILE *f = fopen(out, "wb");
  if (!f) return perror(out), 1;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  uint32_t s = 12345;
  auto next = [&] { return (s = s * 1664525u + 1013904223u) >> 8; };
  uint8_t table[200][3];
  for (auto &c : table)
    for (auto &v : c) v = (uint8_t)next();
  std::vector<uint8_t> row((size_t)w * 3);
  int left = 0;
  const uint8_t *c = table[0];
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      if (left-- <= 0) c = table[next() % 200], left = (int)(next() % 40);
      memcpy(&row[(size_t)x * 3], c, 3);
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  return fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && !strcmp(argv[1], "decode")) return Decode(argv[2]);
  if (argc == 5 && !strcmp(argv[1], "encode")) return Encode(argv[2], argv[3], argv[4]);
  if (argc == 5 && !strcmp(argv[1], "make")) return Make(atoi(argv[2]), atoi(argv[3]), argv[4]);
  fprintf(stderr, "usage: libbench decode FILE | encode PPM OUT gif|pcx | make W H OUT.ppm\n");
  return 2;
}
