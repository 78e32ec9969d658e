// Image rows read through a column index table: the display's zoomed read,
// which picks a resident row's columns straight out of band memory instead
// of copying the whole span out first.
#include "core/app.h"
#include "core/imagemem.h"
#include "core/imagerec.h"
#include "core/rowstore.h"
#include <cstring>
#include <vector>

namespace {

// Whether map[i] == map[0] + step * i throughout: branch free, so that the
// compiler checks many entries at once.
bool Regular(const uint16_t *map, int count, int step) {
  const unsigned m0 = map[0];
  unsigned bad = 0;
  for (int i = 0; i < count; i++) bad |= map[i] ^ (m0 + (unsigned)(step * i));
  return bad == 0;
}

// Fixed-size pixels let the compiler turn each copy into one load and store.
template <int N> void GatherFixed(const uint8_t *src, int first, const uint16_t *map, int count, uint8_t *out) {
  for (int i = 0; i < count; i++) memcpy(out + (size_t)i * N, src + (size_t)(map[i] - first) * N, N);
}

}  // namespace

ColumnMap MakeColumnMap(const uint16_t *map, int count) {
  ColumnMap c = {map, count, 0};
  if (count < 2) c.step = 1;
  else if (map[1] - map[0] == 1 && map[count - 1] - map[0] == count - 1 && Regular(map, count, 1)) c.step = 1;
  else if (map[1] - map[0] == 2 && map[count - 1] - map[0] == 2 * (count - 1) && Regular(map, count, 2)) c.step = 2;
  return c;
}

void GatherPixels(const uint8_t *src, int first, const ColumnMap &columns, int pixelBytes, uint8_t *out) {
  const uint16_t *map = columns.map;
  const int count = columns.count;
  if (count <= 0) return;
  const uint8_t *from = src + (size_t)(map[0] - first) * pixelBytes;
  if (columns.step == 1) {
    memcpy(out, from, (size_t)count * pixelBytes);
    return;
  }
  if (pixelBytes == 4) {
    const uint32_t *s = (const uint32_t *)(const void *)from;
    uint32_t *d = (uint32_t *)(void *)out;
    if (columns.step == 2) {
      for (int i = 0; i < count; i++) d[i] = s[2 * i];
    } else {
      const int m0 = map[0];
      for (int i = 0; i < count; i++) d[i] = s[map[i] - m0];
    }
    return;
  }
  switch (pixelBytes) {
  case 1: GatherFixed<1>(src, first, map, count, out); return;
  case 2: GatherFixed<2>(src, first, map, count, out); return;
  case 3: GatherFixed<3>(src, first, map, count, out); return;
  case 5: GatherFixed<5>(src, first, map, count, out); return;
  case 6: GatherFixed<6>(src, first, map, count, out); return;
  case 8: GatherFixed<8>(src, first, map, count, out); return;
  default:
    for (int i = 0; i < count; i++)
      memcpy(out + (size_t)i * pixelBytes, src + (size_t)(map[i] - first) * pixelBytes, (size_t)pixelBytes);
  }
}

int GetImageRowsMapped(HWND window, uint8_t *dest, const ColumnMap &columns, int y, unsigned flags) {
  ImageRecord *r = WindowRecord(window);
  if (!r) return ZE_REPORTED;
  if (!dest || !columns.map || columns.count <= 0) return ZE_UNSUPPORTED;
  const int x0 = columns.map[0], x1 = columns.map[columns.count - 1];
  if (x0 > x1 || y < 0 || y >= r->Height || x1 >= r->Width || !r->Store.Bands) return ZE_UNSUPPORTED;
  Locked<CritSec> lock(g_imageMemoryLock);
  RowStore *s = &r->Store;
  const int band = y / s->RowsPerBand;
  BandRecord &b = s->Bands[band];
  const uint8_t rf = s->RowFlags[y];
  // Straight out of the band only where GetImageRows would copy from it and do nothing else.
  if ((rf & RF_PRESENT) && b.data && ((flags & GR_NOUNDO) || (rf & RF_UNDOSAVED))) {
    r->LastBand = band;
    GatherPixels(b.data + (size_t)(y % s->RowsPerBand) * s->RowBytes, 0, columns, s->PixelBytes, dest);
    StampBand(&b);
    return ZE_OK;
  }
  thread_local std::vector<uint8_t> span;
  const size_t bytes = (size_t)(x1 - x0 + 1) * s->PixelBytes;
  if (span.size() < bytes) span.resize(bytes);
  const int rc = GetImageRows(window, span.data(), x0, x1, y, flags);
  if (rc != ZE_OK) return rc;
  GatherPixels(span.data(), x0, columns, s->PixelBytes, dest);
  return ZE_OK;
}
