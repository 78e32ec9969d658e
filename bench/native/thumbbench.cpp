// Thumbnails of a folder's Targa and JPEG files into a catalog, natively:
// each Targa file decoded row by row (rows the sampler skips are read past)
// and sampled into a box by the thumbnail rule, each JPEG file read by the
// image-format library at the thumbnail's size as the program asks it, and
// all of them written as one catalog.
// bench/thumbnails.sh times it beside ImageMagick, GraphicsMagick and libvips.
//   thumbbench WIDTH HEIGHT CATALOG FILE...
#include "codecs/tgacodec.h"
#include "codecs/library/libcore.h"
#include "queue/thumbnails/catalogfile.h"
#include "queue/thumbnails/thumbsample.h"
#include "bench/native/benchio.h"
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

struct Made {
  std::string name;
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

// The decoder's rows in file order: the sampler reads or skips one at a time.
struct Rows {
  TgaDecoder *d;
  static int Read(void *ctx, int64_t, uint32_t *row) {
    Rows *r = (Rows *)ctx;
    uint8_t *p = nullptr;
    const int rc = TgaReadNextRow(r->d, &p);
    if (rc == 0) std::memcpy(row, p, (size_t)r->d->width * 4);
    return rc;
  }
  static int Skip(void *ctx) { return TgaReadNextRow(((Rows *)ctx)->d, nullptr); }
};

bool Thumb(const char *path, int bw, int bh, Made *m) {
  Fd f{open(path, O_RDONLY)};
  if (f.fd < 0) return false;
  TgaDecoder *d = new TgaDecoder();
  bool ok = TgaOpenRead(d, IoOf(&f), 4, 0) == 0 && TgaBeginRead(d) == 0;
  ThumbnailPlan plan{};
  ok = ok && PlanThumbnail(d->width, d->height, bw, bh, 100, 100, &plan);
  if (ok) {
    m->w = plan.width, m->h = plan.height;
    m->px.assign((size_t)plan.width * plan.height, 0);
    std::vector<uint32_t> row((size_t)d->width);
    Rows rows{d};
    const ThumbnailRows source{&rows, Rows::Read, Rows::Skip, nullptr, nullptr};
    ok = SampleThumbnail(plan, d->width, d->height, (d->imageFlags & IF_TOPFIRST) != 0, source, row.data(),
                         m->px.data()) == 0;
  }
  TgaClose(d);
  delete d;
  close(f.fd);
  const char *slash = std::strrchr(path, '/');
  m->name = slash ? slash + 1 : path;
  return ok;
}

// A library format: its header for the size, then the picture resampled by
// the library to the thumbnail's size (24 bits, bottom row first).
bool LibraryThumb(const char *path, int bw, int bh, Made *m) {
  Fd f{open(path, O_RDONLY)};
  if (f.fd < 0) return false;
  ImportLibHeader header{};
  const LibReadCallbacks cb{&header,
                            [](void *ctx, const ImportLibHeader *h) {
                              *(ImportLibHeader *)ctx = *h;
                              return 0;
                            },
                            nullptr};
  ThumbnailPlan plan{};
  std::vector<uint8_t> dib;
  bool ok = LibReadFile(IoOf(&f), 0, cb) == 0 && lseek(f.fd, 0, SEEK_SET) == 0 &&
            PlanThumbnail(header.width, header.height, bw, bh, 100, 100, &plan) &&
            LibLoadDib(IoOf(&f), 0, plan.width, plan.height, nullptr, &dib) == 0;
  close(f.fd);
  const size_t stride = ((size_t)plan.width * 3 + 3) & ~(size_t)3;
  ok = ok && dib.size() >= 40 + stride * plan.height;
  if (ok) {
    m->w = plan.width, m->h = plan.height;
    m->px.resize((size_t)plan.width * plan.height);
    for (int y = 0; y < plan.height; y++)
      for (int x = 0; x < plan.width; x++) {
        const uint8_t *p = dib.data() + 40 + y * stride + x * 3;
        m->px[(size_t)y * plan.width + x] = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
      }
  }
  const char *slash = std::strrchr(path, '/');
  m->name = slash ? slash + 1 : path;
  return ok;
}

bool IsJpeg(const char *path) {
  const char *dot = std::strrchr(path, '.');
  return dot && (strcasecmp(dot, ".jpg") == 0 || strcasecmp(dot, ".jpeg") == 0);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5) return fprintf(stderr, "usage: thumbbench WIDTH HEIGHT CATALOG FILE...\n"), 2;
  const int bw = atoi(argv[1]), bh = atoi(argv[2]);
  const double t0 = Now();
  std::vector<Made> made(argc - 4);
  for (int i = 4; i < argc; i++)
    if (!(IsJpeg(argv[i]) ? LibraryThumb : Thumb)(argv[i], bw, bh, &made[i - 4]))
      return fprintf(stderr, "%s: not read\n", argv[i]), 1;
  Fd out{open(argv[3], O_RDWR | O_CREAT | O_TRUNC, 0644)};
  if (out.fd < 0) return perror(argv[3]), 1;
  const CatalogWriteSource source{&made, (int)made.size(),
                                  [](void *ctx, int i, CatalogWriteItem *item) {
                                    const Made &m = (*(std::vector<Made> *)ctx)[i];
                                    *item = CatalogWriteItem{m.name.c_str(), 0, m.w, m.h, m.px.data()};
                                  },
                                  nullptr};
  const int rc = WriteCatalogFile(IoOf(&out), source);
  close(out.fd);
  printf("%.4f\n", Now() - t0);
  return rc == 0 ? 0 : 1;
}
