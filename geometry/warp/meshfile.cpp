// The mesh file (.MSH): a 256-byte header of 32-bit little-endian words
// (magic, version, cells, frame, target, source, shading words, flags), then
// the mesh-space points (16 bytes each) and the point records (60 bytes
// each), every field written and read one by one.
#include "geometry/warp/warp.h"
#include "core/runtime/results.h"
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPointBytes = 16, kInfoBytes = 60;
constexpr uint32_t kLoadedFlags = WARP_SHADE | WARP_SHADEREVERSE | WARP_SHADEONLY;

bool Sane(int32_t v) { return v >= -(1 << 24) && v <= (1 << 24); }
int32_t Limit(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

struct Writer {
  std::vector<uint8_t> &out;
  void U32(uint32_t v) {
    for (int k = 0; k < 4; k++) out.push_back((uint8_t)(v >> (8 * k)));
  }
  void I32(int32_t v) { U32((uint32_t)v); }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Words(const int32_t *w, int n) {
    for (int k = 0; k < n; k++) I32(w[k]);
  }
};

struct Reader {
  const uint8_t *p;
  uint32_t U32() {
    const uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    p += 4;
    return v;
  }
  int32_t I32() { return (int32_t)U32(); }
  float F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  void Words(int32_t *w, int n) {
    for (int k = 0; k < n; k++) w[k] = I32();
  }
};

}  // namespace

std::vector<uint8_t> EncodeWarpMeshFile(const WarpMesh *mesh) {
  std::vector<uint8_t> out;
  const int n = WarpPointCount(mesh->columns, mesh->rows);
  if (!mesh->points || !mesh->pointInfo || n == 0) return out;
  out.reserve(kWarpFileHeader + (size_t)n * (kPointBytes + kInfoBytes));
  Writer w{out};
  w.I32(kWarpFileMagic), w.I32(kWarpFileVersion), w.I32(mesh->columns), w.I32(mesh->rows);
  w.Words(mesh->frame, 8), w.Words(mesh->frameStart, 8);
  w.Words(mesh->target, 4), w.Words(mesh->targetStart, 4), w.Words(mesh->source, 4);
  w.I32(mesh->sourceWidth), w.I32(mesh->sourceHeight);
  w.Words(mesh->frameEdges, 6);
  w.I32(mesh->depthHigh), w.I32(mesh->depthLow), w.I32(mesh->lightAngleH), w.I32(mesh->lightAngleV);
  w.I32(mesh->fill), w.I32(mesh->main), w.I32(mesh->highlightValue), w.I32(mesh->gloss);
  w.I32(mesh->shadeType), w.U32(mesh->flags);
  out.resize(kWarpFileHeader, 0);
  for (int i = 0; i < n; i++) {
    const WarpMeshPoint &q = mesh->points[i];
    w.I32(q.x), w.I32(q.y), w.I32(q.scaledX), w.I32(q.scaledY);
  }
  for (int i = 0; i < n; i++) {
    const WarpPointInfo &p = mesh->pointInfo[i];
    w.I32(p.x), w.I32(p.y), w.I32(p.u), w.I32(p.v);
    w.F32(p.columnSlope);
    for (float c : p.columnCoeff) w.F32(c);
    w.F32(p.rowSlope);
    for (float c : p.rowCoeff) w.F32(c);
    out.push_back(p.column), out.push_back(p.row), out.push_back(p.flags), out.push_back(0);
  }
  return out;
}

int DecodeWarpMeshFile(const uint8_t *data, size_t size, WarpMesh *mesh) {
  if (size < kWarpFileHeader) return ZE_EOF;
  Reader r{data};
  if (r.I32() != kWarpFileMagic || r.I32() != kWarpFileVersion) return kWarpFileInvalid;
  const int32_t columns = r.I32(), rows = r.I32();
  const int n = WarpPointCount(columns, rows);
  if (n == 0 || size != kWarpFileHeader + (size_t)n * (kPointBytes + kInfoBytes)) return kWarpFileInvalid;
  // Into arrays of its own, so that the user's mesh stays whole until the
  // file is read.
  WarpMesh fresh = {};
  fresh.columns = columns, fresh.rows = rows;
  if (AllocWarpArrays(&fresh) != 0) return ZE_NOMEM;
  WarpMesh header = {};
  r.Words(header.frame, 8), r.Words(header.frameStart, 8);
  r.Words(header.target, 4), r.Words(header.targetStart, 4), r.Words(header.source, 4);
  header.sourceWidth = r.I32(), header.sourceHeight = r.I32();
  r.Words(header.frameEdges, 6);
  header.depthHigh = r.I32(), header.depthLow = r.I32(), header.lightAngleH = r.I32(), header.lightAngleV = r.I32();
  header.fill = r.I32(), header.main = r.I32(), header.highlightValue = r.I32(), header.gloss = r.I32();
  header.shadeType = r.I32();
  const uint32_t flags = r.U32();
  // Positions beyond any image are not a mesh: they would overflow the
  // arithmetic that moves and scales it.
  const int32_t *words = header.frame;
  const size_t wordCount = (size_t)(&header.frameEdges[5] - words) + 1;
  bool sane = true;
  for (size_t k = 0; k < wordCount; k++) sane = sane && Sane(words[k]);
  for (const int32_t *rect : {header.target, header.targetStart, header.source})
    sane = sane && rect[2] >= rect[0] && rect[3] >= rect[1];
  r.p = data + kWarpFileHeader;
  for (int i = 0; i < n; i++) {
    WarpMeshPoint &q = fresh.points[i];
    q.x = r.I32(), q.y = r.I32(), q.scaledX = r.I32(), q.scaledY = r.I32();
    sane = sane && Sane(q.x) && Sane(q.y) && Sane(q.scaledX) && Sane(q.scaledY);
  }
  for (int i = 0; i < n; i++) {
    WarpPointInfo &p = fresh.pointInfo[i];
    p.x = r.I32(), p.y = r.I32(), p.u = r.I32(), p.v = r.I32();
    sane = sane && Sane(p.x) && Sane(p.y) && Sane(p.u) && Sane(p.v);
    p.columnSlope = r.F32();
    for (float &c : p.columnCoeff) c = r.F32();
    p.rowSlope = r.F32();
    for (float &c : p.rowCoeff) c = r.F32();
    // The indexes and edges follow from the place in the array, whatever the
    // file says; nothing is selected in a fresh selection.
    r.p += 4;
    const int c = i % (columns + 1), row = i / (columns + 1);
    p.column = (uint8_t)c, p.row = (uint8_t)row;
    p.flags =
        (uint8_t)((row == 0 ? 0x10 : 0) | (c == 0 ? 0x02 : 0) | (c == columns ? 0x04 : 0) | (row == rows ? 0x08 : 0));
  }
  if (!sane) {
    FreeWarpArrays(&fresh);
    return kWarpFileInvalid;
  }
  FreeWarpArrays(mesh);
  mesh->columns = columns, mesh->rows = rows;
  mesh->pointInfo = fresh.pointInfo, mesh->points = fresh.points, mesh->selection = fresh.selection;
  std::memcpy(mesh->frame, header.frame, sizeof header.frame);
  std::memcpy(mesh->frameStart, header.frameStart, sizeof header.frameStart);
  std::memcpy(mesh->target, header.target, sizeof header.target);
  std::memcpy(mesh->targetStart, header.targetStart, sizeof header.targetStart);
  std::memcpy(mesh->source, header.source, sizeof header.source);
  mesh->sourceWidth = header.sourceWidth, mesh->sourceHeight = header.sourceHeight;
  std::memcpy(mesh->frameEdges, header.frameEdges, sizeof header.frameEdges);
  // The shading words within the limits the dialog and the queue keep.
  mesh->depthHigh = Limit(header.depthHigh, 0, 999), mesh->depthLow = Limit(header.depthLow, 0, 999);
  mesh->lightAngleH = Limit(header.lightAngleH, -90, 90), mesh->lightAngleV = Limit(header.lightAngleV, -90, 90);
  mesh->fill = Limit(header.fill, 0, 999), mesh->main = Limit(header.main, 0, 999);
  mesh->highlightValue = Limit(header.highlightValue, 0, 999), mesh->gloss = Limit(header.gloss, 10, 999);
  mesh->shadeType = header.shadeType >= WARP_FLAT && header.shadeType <= WARP_PHONG ? header.shadeType : WARP_PHONG;
  // Only the shading bits come from the file; a loaded mesh is set up, so
  // that the set-up remaps it instead of laying a plain grid over it.
  mesh->flags = (mesh->flags & ~kLoadedFlags) | (flags & kLoadedFlags) | WARP_POINTSSET;
  return 0;
}
