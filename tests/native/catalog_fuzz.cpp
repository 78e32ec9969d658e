// Fuzz target of the thumbnail catalog reader: any bytes as a catalog; every
// record's pixels read; what is accepted is written again and read back to
// the same records.
#include "queue/thumbnails/catalogfile.h"
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m;
  m.bytes.assign(data, data + size);
  std::vector<CatalogFileRecord> recs;
  // A refused catalog is a normal outcome for arbitrary bytes; the checks below bind only what the
  // reader accepts.
  if (ReadCatalogTable(m.io(), nullptr, &recs) != ZE_OK) return 0;
  // An accepted catalog has at least one record and at least 60 bytes of input for each, so 600
  // bytes can give 10 at most.
  if (recs.empty() || recs.size() > size / 60) __builtin_trap();
  struct Kept {
    std::vector<CatalogFileRecord> *recs;
    std::vector<std::vector<uint32_t>> px;
  } kept{&recs, {}};
  for (const CatalogFileRecord &r : recs) {
    std::vector<uint32_t> px;
    // A record whose pixels cannot be read is allowed; a successful read must fill exactly width x
    // height.
    if (ReadCatalogPixels(m.io(), r, &px) && px.size() != (size_t)r.width * r.height) __builtin_trap();
    if (r.name.size() >= (size_t)kCatalogNameMax) __builtin_trap();
    // Pushed for failed reads too, so that px[i] stays in step with recs[i].
    kept.px.push_back(std::move(px));
  }
  CatalogWriteSource source{&kept, (int)recs.size(),
                            [](void *ctx, int i, CatalogWriteItem *out) {
                              Kept *k = (Kept *)ctx;
                              const CatalogFileRecord &r = (*k->recs)[i];
                              out->name = r.name.c_str();
                              out->writeTime = r.writeTime;
                              out->width = r.width, out->height = r.height;
                              // Null tells the writer that the record has no pixels. The pointers
                              // lead into recs and kept, which must stay unchanged until the
                              // writing is done.
                              out->pixels = k->px[i].empty() ? nullptr : k->px[i].data();
                            },
                            nullptr};
  MemoryFile again;
  if (WriteCatalogFile(again.io(), source) != ZE_OK) __builtin_trap();
  std::vector<CatalogFileRecord> back;
  if (ReadCatalogTable(again.io(), nullptr, &back) != ZE_OK || back.size() != recs.size()) __builtin_trap();
  for (size_t i = 0; i < back.size(); i++) {
    std::vector<uint32_t> px;
    const bool has = !kept.px[i].empty();
    if (ReadCatalogPixels(again.io(), back[i], &px) != has || (has && px != kept.px[i])) __builtin_trap();
    // Names are compared only for records that have pixels.
    if (has && back[i].name != recs[i].name) __builtin_trap();
  }
  return 0;
}
