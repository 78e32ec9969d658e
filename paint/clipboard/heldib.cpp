// The held bitmap: one bitmap reader (the codec's) over the locked block.
#include "paint/clipboard/heldib.h"
#include "core/runtime/results.h"

int OpenHeldDib(HeldDib *d, const uint8_t *block, size_t size, int maxWidth) {
  d->view = MemoryView{block, size, 0};
  int rc = BmpOpenRead(&d->reader, d->view.io(), 4);
  if (rc != ZE_OK) return rc;
  const BmpInfo &info = d->reader.info;
  if (info.width > maxWidth) {
    CodecSetError("The bitmap is %d pixels wide; at most %d are taken.", info.width, maxWidth);
    return ZE_TEMPBUF;
  }
  // Every row must lie inside the block before any is read.
  const uint64_t end = (uint64_t)info.dataOffset + (uint64_t)info.fileRowBytes * (uint64_t)info.height;
  if (info.dataOffset < 0 || end > size) {
    CodecSetError("The bitmap needs %llu bytes; its block holds %llu.", (unsigned long long)end,
                  (unsigned long long)size);
    return ZE_EOF;
  }
  return ZE_OK;
}

int ReadHeldDibRow(HeldDib *d, uint8_t *dest, int first, int last, int row) {
  const int rc = BmpReadRows(&d->reader, dest, first, last, row);
  if (rc != ZE_OK) return rc;
  for (int i = 0; i <= last - first; i++) dest[(size_t)i * 4 + 3] = 255;
  return ZE_OK;
}
