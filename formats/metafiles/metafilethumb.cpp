// A metafile's thumbnail: played at the thumbnail's size over white into the
// calling thread's rendering surface.
#include "formats/metafiles/metafile.h"
#include "core/memory/vimem.h"
#include "queue/thumbnails/thumbnail.h"
#include <algorithm>
#include <cstring>

// Fits the metafile into the box that the record or its picture box gives, never larger than its
// natural size, then renders it and copies the pixels into the record's own buffer. The record's
// size becomes the fitted size before ShowThumbnail, and a failed rendering drops the buffer
// again. The handle from GetMetafileSize is freed on every way out after it is obtained.
int MetafileThumbnail(ThumbnailRecord *t, const char *path) {
  if (!t || !path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return ZE_REPORTED;
  if (t->pictureBox) {
    RECT rc;
    if (!IsWindow(t->pictureBox) || !GetClientRect(t->pictureBox, &rc)) return ZE_REPORTED;
    t->width = rc.right, t->height = rc.bottom;
  }
  MetafileOptions o{};
  HENHMETAFILE e = GetMetafileSize(path, &o);
  if (!e) return ZE_REPORTED;
  const int64_t nw = o.naturalWidth, nh = o.naturalHeight;
  if (nw < 1 || nh < 1 || t->width < 1 || t->height < 1) {
    FreeMetafile(e);
    return ZE_REPORTED;
  }
  t->bitsPerPixel = 32;
  // The width is tried first. A 400 x 300 picture in a 100 x 50 box gives 100 x 75; 75 is too
  // high, so the height becomes 50 and the width (50 * 400 + 150) / 300 = 67.
  int64_t w = std::min<int64_t>(t->width, nw), h = (w * nh + nw / 2) / nw;
  if (h > t->height) {
    h = std::min<int64_t>(t->height, nh);
    w = (h * nw + nh / 2) / nh;
  }
  // Rounding can bring the short side of a long, thin picture to 0.
  w = std::max<int64_t>(w, 1), h = std::max<int64_t>(h, 1);
  t->pixels = NewThumbnailPixels((int)w, (int)h);
  if (!t->pixels) {
    FreeMetafile(e);
    return ZE_OK;
  }
  t->width = (int32_t)w, t->height = (int32_t)h;
  ShowThumbnail(t);
  const RECT play = {0, 0, (LONG)w, (LONG)h};
  const uint8_t *px = (const uint8_t *)RenderMetafile(e, (int)w, (int)h, 32, &play, 0xFFFFFF, false);
  if (px) {
    // The surface is bottom row first like the thumbnail; its fourth byte is cleared.
    const size_t n = (size_t)w * h;
    std::memcpy(t->pixels, px, n * 4);
    for (size_t i = 0; i < n; i++) t->pixels[i] &= 0x00FFFFFF;
  } else {
    FreeThumbnailPixels(t);
  }
  const int rc = ThumbnailAbortCheck() ? ZE_CANCELLED : ZE_OK;
  RenderMetafile(nullptr, 0, 0, 0, nullptr, 0, true);
  FreeMetafile(e);
  return rc;
}
