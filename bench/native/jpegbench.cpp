// The JPEG codec's speed on its own, natively: decodes a file into a PPM,
// encodes a PPM at a quality (4:2:0), and makes the benchmark's photo-like
// picture. Timed inside; bench/jpeg.sh times it beside djpeg, cjpeg and
// ImageMagick on the same files.
#include "codecs/library/jpegcodec.h"
#include "codecs/library/jpegint.h"
#include "bench/native/benchio.h"
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct PpmOut {
  FILE *f = nullptr;
  int width = 0, bytes = 3;
};
int OnHeader(void *ctx, const LibImageInfo *info) {
  PpmOut *o = (PpmOut *)ctx;
  o->width = info->width;
  o->bytes = info->form == LPF_GREY ? 1 : 3;
  fprintf(o->f, "P%d\n%d %d\n255\n", o->bytes == 1 ? 5 : 6, info->width, info->height);
  return info->form == LPF_CMYK ? 1 : 0;
}
int OnRow(void *ctx, int32_t, const uint8_t *p) {
  PpmOut *o = (PpmOut *)ctx;
  return fwrite(p, 1, (size_t)o->width * o->bytes, o->f) == (size_t)o->width * o->bytes ? 0 : 1;
}

int Decode(const char *path, const char *out) {
  Fd f{open(path, O_RDONLY)};
  if (f.fd < 0) return perror(path), 1;
  FILE *o = fopen(out, "wb");
  if (!o) return perror(out), 1;
  static char buf[1 << 20];
  setvbuf(o, buf, _IOFBF, sizeof buf);
  double t0 = Now();
  PpmOut po;
  po.f = o;
  LibImageSink sink{&po, OnHeader, OnRow};
  int rc = JpegRead(IoOf(&f), nullptr, &sink);
  fflush(o);
  double t1 = Now();
  fclose(o);
  close(f.fd);
  if (rc) return fprintf(stderr, "decode: %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f\n", t1 - t0);
  return 0;
}

// PPM rows read in order as the writer asks for them (it may ask for the
// last row again to fill its last band).
struct PpmIn {
  FILE *f = nullptr;
  int width = 0, height = 0, have = -1;
  std::vector<uint8_t> row;
};
const uint8_t *NextRow(void *ctx, int32_t y) {
  PpmIn *in = (PpmIn *)ctx;
  while (in->have < y)
    if (fread(in->row.data(), 1, in->row.size(), in->f) != in->row.size())
      return nullptr;
    else
      in->have++;
  return in->row.data();
}

int Encode(const char *ppm, const char *out, int quality) {
  PpmIn in;
  in.f = fopen(ppm, "rb");
  int maxval = 0;
  if (!in.f || fscanf(in.f, "P6 %d %d %d", &in.width, &in.height, &maxval) != 3 || maxval != 255 || fgetc(in.f) == EOF)
    return fprintf(stderr, "%s: not a binary PPM\n", ppm), 1;
  // No stdio buffer of our own: reads of whole rows then go straight into
  // the row, as cjpeg's do.
  in.row.resize((size_t)in.width * 3);
  Fd f{open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644)};
  if (f.fd < 0) return perror(out), 1;
  double t0 = Now();
  LibImageInfo info{};
  info.width = in.width, info.height = in.height, info.form = LPF_RGB;
  LibImageSource src{&in, NextRow};
  LibWriteOptions opt{};
  opt.quality = quality;
  CodecIO io = IoOf(&f);
  io.bufferSize = 1 << 20;
  int rc = JpegWrite(io, &info, &src, &opt);
  double t1 = Now();
  close(f.fd);
  fclose(in.f);
  if (rc) return fprintf(stderr, "encode: %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f\n", t1 - t0);
  return 0;
}

// A photo-like picture: smooth shapes of several sizes, edges, and a little
// grain, so that the coefficients are neither all zero nor all noise.
int Make(int w, int h, const char *out) {
  FILE *f = fopen(out, "wb");
  if (!f) return perror(out), 1;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::vector<uint8_t> row((size_t)w * 3);
  uint32_t s = 12345;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      s = s * 1664525u + 1013904223u;
      double u = x / (double)w, v = y / (double)h;
      double r = 0.5 + 0.3 * std::sin(u * 7 + v * 3) + 0.2 * std::sin(u * 41 * v + 1);
      double g = 0.5 + 0.3 * std::sin(u * 5 - v * 9 + 2) + 0.15 * std::cos(v * 60 * u);
      double b = 0.5 + 0.4 * std::cos(u * 11 + v * 4) * std::sin(v * 13);
      bool disc = (u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4) < 0.04;
      int grain = (int)(s >> 28) - 8;
      double c[3] = {disc ? 0.9 : r, disc ? 0.2 : g, disc ? 0.3 : b};
      for (int k = 0; k < 3; k++) {
        int iv = (int)(c[k] * 255) + grain;
        row[(size_t)x * 3 + k] = (uint8_t)(iv < 0 ? 0 : iv > 255 ? 255 : iv);
      }
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  return fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  (void)ReadPpm;  // benchio's whole-file reader: the encoder here streams its rows instead
  if (getenv("JPEG_PLAIN")) JpegForcePlainKernels(true);
  if (getenv("JPEG_SSE2")) JpegLimitKernels(JPEG_KERNELS_SSE2);
  if (argc == 4 && !strcmp(argv[1], "decode")) return Decode(argv[2], argv[3]);
  if (argc == 5 && !strcmp(argv[1], "encode")) return Encode(argv[2], argv[3], atoi(argv[4]));
  if (argc == 5 && !strcmp(argv[1], "make")) return Make(atoi(argv[2]), atoi(argv[3]), argv[4]);
  fprintf(stderr, "usage: jpegbench decode in.jpg out.ppm | encode in.ppm out.jpg quality | make w h out.ppm\n");
  return 2;
}
