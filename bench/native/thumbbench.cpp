// Thumbnails of a folder's Targa files into a catalog, natively: each file
// decoded row by row (rows the sampler skips are read past), sampled into a
// box by the thumbnail rule, and all of them written as one catalog.
// bench/thumbnails.sh times it beside ImageMagick, GraphicsMagick and libvips.
//   thumbbench WIDTH HEIGHT CATALOG FILE...
#include "codecs/tgacodec.h"
#include "queue/catalogfile.h"
#include "queue/thumbsample.h"
#include "bench/native/benchio.h"
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5) return fprintf(stderr, "usage: thumbbench WIDTH HEIGHT CATALOG FILE...\n"), 2;
  const int bw = atoi(argv[1]), bh = atoi(argv[2]);
  const double t0 = Now();
  std::vector<Made> made(argc - 4);
  for (int i = 4; i < argc; i++)
    if (!Thumb(argv[i], bw, bh, &made[i - 4])) return fprintf(stderr, "%s: not read\n", argv[i]), 1;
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
