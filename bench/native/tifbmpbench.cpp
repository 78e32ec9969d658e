// The TIFF and bitmap codecs' speed on their own, natively: decodes a file to
// 3-byte rows (and a PPM file), encodes a PPM's pixels as a TIFF file (plain
// or LZW) or a 24-bit bitmap, or copies a TIFF file as tiffcp does. Timed
// inside; bench/formats.sh times it beside libtiff-tools, netpbm and
// ImageMagick on the same files.
#include "codecs/bmpcodec.h"
#include "codecs/tifcodec.h"
#include "bench/native/benchio.h"
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool IsTiff(const std::string &p) { return p.size() > 4 && p.substr(p.size() - 4) == ".tif"; }

// With ppm, the rows also go out as a binary PPM file (red-green-blue, top
// row first): the same work as tifftopnm, and a check of every pixel.
int Decode(const char *path, const char *ppm) {
  Fd f{open(path, O_RDONLY)};
  if (f.fd < 0) return perror(path), 1;
  FILE *o = ppm ? fopen(ppm, "wb") : nullptr;
  if (ppm && !o) return perror(ppm), 1;
  uint64_t sum = 0;
  int rc;
  double t0 = Now();
  if (IsTiff(path)) {
    std::unique_ptr<TiffReader> r(new TiffReader());
    rc = TiffOpenRead(r.get(), IoOf(&f));
    const int32_t w = r->image.width;
    std::vector<uint8_t> row((size_t)w * 3);
    if (o) fprintf(o, "P6\n%d %d\n255\n", w, r->image.height);
    for (int32_t y = 0; rc == 0 && y < r->image.height; y++) {
      int got = TiffReadPixelRows(r.get(), y, 1, row.data(), 3);
      rc = got == 1 ? 0 : 1;
      sum += row[0];
      if (o) {
        for (size_t i = 0; i < row.size(); i += 3) std::swap(row[i], row[i + 2]);
        if (fwrite(row.data(), 1, row.size(), o) != row.size()) rc = 1;
      }
    }
    if (o && fclose(o) != 0) rc = 1;
  } else {
    std::unique_ptr<BmpReader> r(new BmpReader());
    rc = BmpOpenRead(r.get(), IoOf(&f), 3);
    if (rc == 0) rc = BmpBeginRead(r.get());
    for (int32_t y = 0; rc == 0 && y < r->info.height; y++) {
      uint8_t *row;
      rc = BmpReadNextRow(r.get(), &row);
      if (rc == 0) sum += row[0];
    }
  }
  double t1 = Now();
  close(f.fd);
  if (rc) return fprintf(stderr, "decode: %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f %llu\n", t1 - t0, (unsigned long long)sum);
  return 0;
}

// A TIFF file decoded and written again (plain or LZW) a row at a time, rows
// as the file stores them: the same work as tiffcp, which turns no samples
// into pixels and back (decode, above, measures that beside tifftopnm).
int Copy(const char *in, const char *out, const std::string &kind) {
  Fd fi{open(in, O_RDONLY)};
  if (fi.fd < 0) return perror(in), 1;
  Fd fo{open(out, O_RDWR | O_CREAT | O_TRUNC, 0644)};
  if (fo.fd < 0) return perror(out), 1;
  double t0 = Now();
  std::unique_ptr<TiffReader> r(new TiffReader());
  std::unique_ptr<TiffWriter> wr(new TiffWriter());
  int rc = TiffOpenRead(r.get(), IoOf(&fi));
  TiffWriteParams p;
  p.width = r->image.width, p.height = r->image.height, p.bitsPerPixel = 24, p.callerBytes = 3;
  p.compression = kind == "lzw" ? kTifLzw : kTifNone;
  if (rc == 0) rc = TiffCreateWrite(wr.get(), IoOf(&fo), p);
  if (rc == 0 && (r->rowBytes != wr->rowBytes || r->planes != 1)) {
    CodecSetError("only chunky 24-bit files are copied");
    rc = 1;
  }
  std::vector<uint8_t> row(wr->rowBytes);
  for (int32_t y = 0; rc == 0 && y < p.height; y++) {
    rc = TiffReadRows(r.get(), 0, y, 1, row.data(), row.size()) == 1 ? 0 : 1;
    if (rc == 0) rc = TiffWriteRows(wr.get(), row.data(), 1) == ZE_OK ? 0 : 1;
  }
  if (rc == 0) rc = TiffFinishWrite(wr.get());
  double t1 = Now();
  close(fi.fd);
  close(fo.fd);
  if (rc) return fprintf(stderr, "copy: %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f\n", t1 - t0);
  return 0;
}

// kind: tif (plain), lzw or bmp.
int Encode(const char *ppm, const char *out, const std::string &kind) {
  int w, h;
  std::vector<uint8_t> px;
  if (!ReadPpm(ppm, &w, &h, &px, false)) return fprintf(stderr, "%s: not a P6 file\n", ppm), 1;
  Fd f{open(out, O_RDWR | O_CREAT | O_TRUNC, 0644)};
  if (f.fd < 0) return perror(out), 1;
  const size_t row = (size_t)w * 3;
  int rc;
  double t0 = Now();
  if (kind == "bmp") {
    std::unique_ptr<BmpWriter> wr(new BmpWriter());
    BmpWriteParams p;
    p.width = w, p.height = h, p.bits = 24, p.callerBytes = 3;
    rc = BmpCreateWrite(wr.get(), IoOf(&f), p);
    for (int y = h - 1; rc == 0 && y >= 0; y--) {  // bottom row first
      memcpy(BmpWriteBuffer(wr.get()), px.data() + (size_t)y * row, row);
      rc = BmpWriteNextRow(wr.get());
    }
    if (rc == 0) rc = BmpFinishWrite(wr.get());
  } else {
    std::unique_ptr<TiffWriter> wr(new TiffWriter());
    TiffWriteParams p;
    p.width = w, p.height = h, p.bitsPerPixel = 24, p.callerBytes = 3;
    p.compression = kind == "lzw" ? kTifLzw : kTifNone;
    rc = TiffCreateWrite(wr.get(), IoOf(&f), p);
    if (rc == 0) rc = TiffWritePixelRows(wr.get(), px.data(), h) == ZE_OK ? 0 : 1;
    if (rc == 0) rc = TiffFinishWrite(wr.get());
  }
  double t1 = Now();
  close(f.fd);
  if (rc) return fprintf(stderr, "encode: %d %s\n", rc, CodecErrorText()), 1;
  printf("%.4f\n", t1 - t0);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if ((argc == 3 || argc == 4) && !strcmp(argv[1], "decode"))
    return Decode(argv[2], argc == 4 && IsTiff(argv[2]) ? argv[3] : nullptr);
  if (argc == 5 && !strcmp(argv[1], "encode")) return Encode(argv[2], argv[3], argv[4]);
  if (argc == 5 && !strcmp(argv[1], "copy")) return Copy(argv[2], argv[3], argv[4]);
  fprintf(stderr,
          "usage: tifbmpbench decode FILE.tif [OUT.ppm] | decode FILE.bmp | encode IN.ppm OUT tif|lzw|bmp\n"
          "       | copy IN.tif OUT.tif tif|lzw\n");
  return 2;
}
