// Image rows read through a column index table: the display's zoomed read,
// which picks a resident row's columns straight out of band memory instead
// of copying the whole span out first.
#include "core/app/app.h"
#include "core/memory/imagemem.h"
#include "core/memory/imagerec.h"
#include "core/memory/rowstore.h"
#include <cstring>
#include <vector>

namespace {

// Whether the table's entries follow the kind: branch free, so that the
// compiler checks many entries at once.
bool Follows(const uint32_t *map, int count, int kind, int phase) {
  const unsigned m0 = map[0];
  unsigned bad = 0;
  if (kind == CM_DOUBLE)
    for (int i = 0; i < count; i++) bad |= map[i] ^ (m0 + ((unsigned)(i + phase) >> 1));
  else
    for (int i = 0; i < count; i++) bad |= map[i] ^ (m0 + (unsigned)(kind * i));
  return bad == 0;
}

// Fixed-size pixels let the compiler turn each copy into one load and store.
template <int N>
void GatherFixed(const uint8_t *src, int first, const uint32_t *map, int count, uint8_t *out) {
  for (int i = 0; i < count; i++) memcpy(out + (size_t)i * N, src + (size_t)(map[i] - first) * N, N);
}

void GatherAny(const uint8_t *src, int first, const uint32_t *map, int count, int pixelBytes, uint8_t *out) {
  switch (pixelBytes) {
    case 1: GatherFixed<1>(src, first, map, count, out); return;
    case 2: GatherFixed<2>(src, first, map, count, out); return;
    case 3: GatherFixed<3>(src, first, map, count, out); return;
    case 4: GatherFixed<4>(src, first, map, count, out); return;
    case 5: GatherFixed<5>(src, first, map, count, out); return;
    case 6: GatherFixed<6>(src, first, map, count, out); return;
    case 8: GatherFixed<8>(src, first, map, count, out); return;
    default:
      for (int i = 0; i < count; i++)
        memcpy(out + (size_t)i * pixelBytes, src + (size_t)(map[i] - first) * pixelBytes, (size_t)pixelBytes);
  }
}

// The run of a halving or doubling zoom, 4-byte pixels from s.
void GatherWords(const uint32_t *s, int kind, int phase, int count, uint32_t *d) {
  if (kind == CM_HALVE) {
    for (int i = 0; i < count; i++) d[i] = s[2 * i];
    return;
  }
  int i = 0;
  if (phase && count > 0) d[i++] = *s++;
  for (; i + 1 < count; i += 2, s++) d[i] = d[i + 1] = *s;
  if (i < count) d[i] = *s;
}

}  // namespace

ColumnMap MakeColumnMap(const uint32_t *map, int count) {
  ColumnMap c = {map, count, CM_ANY, 0, 0};
  // Reads stay inside the row only when the columns never go back.
  unsigned back = 0;
  for (int i = 1; i < count; i++) back |= map[i] < map[i - 1];
  if (back) {
    c.count = 0;
    return c;
  }
  if (count < 2) {
    c.kind = CM_STRAIGHT, c.run = count;
    return c;
  }
  // A zoom table may end on the image's last column instead of where the
  // ratio puts it: the last entry is left out of the run then.
  const int d = map[1] - map[0];
  const int kind = d == 1 && count > 2 && map[2] == map[1] ? CM_DOUBLE
                   : d == 1                                ? CM_STRAIGHT
                   : d == 2                                ? CM_HALVE
                   : d == 0                                ? CM_DOUBLE
                                                           : CM_ANY;
  const int phase = kind == CM_DOUBLE && d == 1 ? 1 : 0;
  if (kind == CM_ANY) return c;
  for (int run : {count, count - 1})
    if (Follows(map, run, kind, phase)) {
      c.kind = kind, c.run = run, c.phase = phase;
      return c;
    }
  return c;
}

void GatherPixels(const uint8_t *src, int first, const ColumnMap &columns, int pixelBytes, uint8_t *out) {
  const uint32_t *map = columns.map;
  const int count = columns.count, run = columns.kind == CM_ANY ? 0 : columns.run;
  if (count <= 0) return;
  const uint8_t *from = src + (size_t)(map[0] - first) * pixelBytes;
  if (columns.kind == CM_STRAIGHT) {
    memcpy(out, from, (size_t)run * pixelBytes);
  } else if (run > 0 && pixelBytes == 4) {
    GatherWords((const uint32_t *)(const void *)from, columns.kind, columns.phase, run, (uint32_t *)(void *)out);
  } else {
    GatherAny(src, first, map, count, pixelBytes, out);
    return;
  }
  GatherAny(src, first, map + run, count - run, pixelBytes, out + (size_t)run * pixelBytes);
}

const uint8_t *ResidentImageRow(const ImageRecord *r, int y, unsigned flags) {
  const RowStore *s = &r->Store;
  if (y < 0 || y >= r->Height || !s->Bands || s->RowsPerBand <= 0) return nullptr;
  const BandRecord &b = s->Bands[y / s->RowsPerBand];
  const uint8_t rf = s->RowFlags[y];
  // Only where GetImageRows would copy from the band and do nothing else.
  if (!(rf & RF_PRESENT) || !b.data || !((flags & GR_NOUNDO) || (rf & RF_UNDOSAVED))) return nullptr;
  return b.data + (size_t)(y % s->RowsPerBand) * s->RowBytes;
}

int GetImageRowsMapped(HWND window, uint8_t *dest, const ColumnMap &columns, int y, unsigned flags,
                       ImageRecord *record) {
  ImageRecord *r = record ? record : WindowRecord(window);
  if (!r) return ZE_REPORTED;
  if (!dest || !columns.map || columns.count <= 0) return ZE_UNSUPPORTED;
  const int x0 = columns.map[0], x1 = columns.map[columns.count - 1];
  if (x0 > x1 || y < 0 || y >= r->Height || x1 >= r->Width || !r->Store.Bands) return ZE_UNSUPPORTED;
  RowLock lock;
  RowStore *s = &r->Store;
  if (const uint8_t *row = ResidentImageRow(r, y, flags)) {
    // Picked after the lock, the band pinned.
    const int band = y / s->RowsPerBand;
    r->LastBand = band;
    StampBand(&s->Bands[band]);
    lock.PinAfter(&s->Bands[band]);
    lock.Unlock();
    GatherPixels(row, 0, columns, s->PixelBytes, dest);
    return ZE_OK;
  }
  lock.Unlock();  // a row from the file is read outside it
  thread_local std::vector<uint8_t> span;
  const size_t bytes = (size_t)(x1 - x0 + 1) * s->PixelBytes;
  if (span.size() < bytes) span.resize(bytes);
  const int rc = GetImageRows(window, span.data(), x0, x1, y, flags);
  if (rc != ZE_OK) return rc;
  GatherPixels(span.data(), x0, columns, s->PixelBytes, dest);
  return ZE_OK;
}
