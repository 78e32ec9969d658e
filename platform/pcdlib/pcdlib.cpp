// PCDLIB32.DLL, the Photo CD access library: opens image packs, reads the
// base resolutions into packed DIBs under the caller's adjustments and tone
// curve, with abort and progress callbacks, and converts preview pixels.
// The pack reading itself is the portable reader of pcdcodec.cpp.
#include "platform/pcdlib/pcdlib.h"
#include "codecs/photocd/pcdcodec.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

// Statuses of this library (the callers tell their own by the call that failed).
enum : int16_t { ST_OK = 0, ST_FAIL = 1, ST_BADHANDLE = 8, ST_NOMEM = 6, ST_ABORTED = 11 };

// One open pack, made by PCDOpen and deleted by PCDClose. It holds the file's bytes in memory, so
// reads after opening need no file handle.
struct PcdPackState {
  MemoryFile file;
  // Bit c is set when the pack has resolution code c.
  uint32_t mask;
  // Code 0 means none chosen yet; PCDSetResolution accepts only 1 and up.
  int32_t code = 0, format = PCD_FORMAT_RGB;
  // Adjustments and tone curve, applied by both PCDReadToDib and PCDConvertPixels.
  PcdRender render;
  PCDAbortFn abort = nullptr;
  int *abortFlag = nullptr;
  PCDProgressFn progress = nullptr;
  void *progressRecord = nullptr;
};

namespace {

// Only null is caught; a handle already closed must not be passed again.
bool Valid(PCDHANDLE h) { return h != nullptr; }

struct DibFill {
  PcdPackState *pack;
  // Points into locked global memory, so it holds only until PCDReadToDib unlocks it.
  uint8_t *bits;
  size_t stride;
  int32_t top, bottom, width;
  // One row of 4-byte pixels, the converter's output before it is packed to 3 bytes.
  std::vector<uint8_t> bgra;
};

// Takes one row from the reader, y counted in the full picture. For rows 100 to 300, row 100 lands
// at 199 strides and row 299 at 0.
int FillRow(void *ctx, int32_t y, const uint8_t *ycc) {
  DibFill *f = (DibFill *)ctx;
  PcdPackState *p = f->pack;
  // Asked before each row is converted; ZE_CANCELLED ends the read and becomes ST_ABORTED in
  // PCDReadToDib.
  if (p->abort && p->abort(p->abortFlag)) return ZE_CANCELLED;
  // The DIB is bottom-up: the rectangle's top row is its last.
  uint8_t *row = f->bits + (size_t)(f->bottom - 1 - y) * f->stride;
  PcdYccToColour(ycc, f->bgra.data(), 4, (size_t)f->width, &p->render);
  // Drops the fourth byte of each pixel, as the DIB has 24 bits.
  for (int32_t x = 0; x < f->width; x++) memcpy(row + x * 3, &f->bgra[(size_t)x * 4], 3);
  // Reports rows done out of rows wanted: for rows 100 to 300 it runs from 1 of 200 to 200 of 200.
  if (p->progress) p->progress(y - f->top + 1, f->bottom - f->top, p->progressRecord);
  return 0;
}

struct PreviewFill {
  uint8_t *buffer;
  int32_t rowBytes, width, height;
};

// Copies the YCC bytes unconverted, leaving colour to PCDConvertPixels; neither the abort nor the
// progress callback is called here.
int PreviewRow(void *ctx, int32_t y, const uint8_t *ycc) {
  PreviewFill *f = (PreviewFill *)ctx;
  // Bottom row first, as a DIB and a picture box take rows.
  memcpy(f->buffer + (size_t)(f->height - 1 - y) * f->rowBytes, ycc, (size_t)f->width * 3);
  return 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) int16_t PCDOpen(const char *path, PCDHANDLE *h) {
  if (!h) return ST_FAIL;
  *h = nullptr;
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return ST_FAIL;
  PcdPackState *p = new (std::nothrow) PcdPackState();
  LARGE_INTEGER size;
  // The limit of 1 GiB keeps the size within the 32-bit count of the single ReadFile below.
  bool ok = p && GetFileSizeEx(f, &size) && size.QuadPart < (1 << 30);
  if (ok) {
    p->file.bytes.resize((size_t)size.QuadPart);
    DWORD got = 0;
    // A short read counts as failure, so a partly read pack is never probed.
    ok = ReadFile(f, p->file.bytes.data(), (DWORD)p->file.bytes.size(), &got, nullptr) && got == p->file.bytes.size();
  }
  CloseHandle(f);
  if (ok) ok = PcdProbe(p->file.io(), &p->mask) == ZE_OK;
  if (!ok) {
    // Deleting null does nothing, so this also covers a failed allocation.
    delete p;
    return ST_FAIL;
  }
  // Gives the pack usable settings even if the caller sets no adjustments.
  PcdDefaultRender(&p->render);
  *h = p;
  return ST_OK;
}

__declspec(dllexport) int16_t PCDClose(PCDHANDLE h) {
  if (!h) return ST_BADHANDLE;
  delete h;
  return ST_OK;
}

__declspec(dllexport) int16_t PCDGetResolutions(PCDHANDLE h, uint32_t *mask, int16_t *highest) {
  if (!Valid(h)) return ST_BADHANDLE;
  if (mask) *mask = h->mask;
  if (highest) {
    *highest = 0;
    // Goes upward, so the last hit is the highest: mask 14 has bits 1, 2 and 3 and gives 3. With
    // no bit set in the range it stays 0.
    for (int16_t c = 1; c <= PCD_MAXCODE; c++)
      if (h->mask & (1u << c)) *highest = c;
  }
  return ST_OK;
}

__declspec(dllexport) int16_t PCDSetResolution(PCDHANDLE h, int32_t code) {
  if (!Valid(h)) return ST_BADHANDLE;
  // The range is tested first, so the shift never gets a negative or oversized count.
  if (code < 1 || code > PCD_MAXCODE || !(h->mask & (1u << code))) return ST_FAIL;
  h->code = code;
  return ST_OK;
}

// The format decides which read works: PCDReadToDib wants RGB and PCDReadPreview wants YCC, and
// each fails on the other.
__declspec(dllexport) int16_t PCDSetFormat(PCDHANDLE h, int32_t format) {
  if (!Valid(h)) return ST_BADHANDLE;
  if (format != PCD_FORMAT_RGB && format != PCD_FORMAT_YCC) return ST_FAIL;
  h->format = format;
  return ST_OK;
}

// Accepts the one layout supported, interleaved pixels of 3 bytes, and stores nothing.
__declspec(dllexport) int16_t PCDSetPlaneColumn(PCDHANDLE h, int32_t plane, int32_t column) {
  if (!Valid(h)) return ST_BADHANDLE;
  return plane == 1 && column == 3 ? ST_OK : ST_FAIL;
}

// Only checks the handle; the read calls do all the work themselves.
__declspec(dllexport) int16_t PCDPrepareRead(PCDHANDLE h, int32_t) { return Valid(h) ? ST_OK : ST_BADHANDLE; }

__declspec(dllexport) int16_t PCDSetAdjustments(PCDHANDLE h, const PCDAdjustments *a) {
  if (!Valid(h)) return ST_BADHANDLE;
  const PCDAdjustments zero{};
  // Null resets the adjustments to zero. The tone curve is kept either way, as only PCDSetCurve
  // changes it.
  if (!a) a = &zero;
  PcdRender &r = h->render;
  r.brightness = a->brightness, r.red = a->red, r.green = a->green, r.blue = a->blue;
  r.saturation = a->saturation, r.showGamut = a->showGamut, r.noSceneBalance = a->noSceneBalance;
  return ST_OK;
}

// Copies the curve, so the caller keeps its memory and may free it afterwards. A null curve
// switches the tone curve off.
__declspec(dllexport) int16_t PCDSetCurve(PCDHANDLE h, HGLOBAL curve, int32_t count) {
  if (!Valid(h)) return ST_BADHANDLE;
  if (!curve) {
    h->render.hasCurve = 0;
    return ST_OK;
  }
  // GlobalSize may report more than was asked for, so a larger block is accepted.
  if (count != PCD_CURVE_SIZE || GlobalSize(curve) < (SIZE_T)count) return ST_FAIL;
  const uint8_t *v = (const uint8_t *)GlobalLock(curve);
  if (!v) return ST_FAIL;
  memcpy(h->render.curve, v, PCD_CURVE_SIZE);
  GlobalUnlock(curve);
  h->render.hasCurve = 1;
  return ST_OK;
}

// Hands out a new copy that the caller must free. ST_OK with a null handle and count 0 means no
// curve is set.
__declspec(dllexport) int16_t PCDGetCurve(PCDHANDLE h, HGLOBAL *curve, int16_t *count) {
  if (!Valid(h) || !curve) return ST_BADHANDLE;
  *curve = nullptr;
  if (count) *count = 0;
  if (!h->render.hasCurve) return ST_OK;
  HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, PCD_CURVE_SIZE);
  void *v = m ? GlobalLock(m) : nullptr;
  if (!v) {
    if (m) GlobalFree(m);
    return ST_NOMEM;
  }
  memcpy(v, h->render.curve, PCD_CURVE_SIZE);
  GlobalUnlock(m);
  *curve = m;
  if (count) *count = PCD_CURVE_SIZE;
  return ST_OK;
}

__declspec(dllexport) int16_t PCDGetSize(PCDHANDLE h, PCDRect *rect) {
  if (!Valid(h) || !rect) return ST_BADHANDLE;
  int32_t w = 0, ht = 0;
  if (!PcdResolutionSize(h->code, &w, &ht)) return ST_FAIL;
  *rect = PCDRect{0, 0, (int16_t)ht, (int16_t)w};
  return ST_OK;
}

// The flag is never read here, only passed to fn, so it must stay valid while fn is set. A null fn
// ends the polling.
__declspec(dllexport) int16_t PCDSetAbort(PCDHANDLE h, PCDAbortFn fn, int *flag) {
  if (!Valid(h)) return ST_BADHANDLE;
  h->abort = fn, h->abortFlag = flag;
  return ST_OK;
}

__declspec(dllexport) int16_t PCDSetProgress(PCDHANDLE h, PCDProgressFn fn, void *record) {
  if (!Valid(h)) return ST_BADHANDLE;
  h->progress = fn, h->progressRecord = record;
  return ST_OK;
}

// On success the caller owns the DIB and gives it back through PCDFreeDib; on failure *dib stays
// null.
__declspec(dllexport) int16_t PCDReadToDib(PCDHANDLE h, const PCDRect *rect, HGLOBAL *dib) {
  if (!Valid(h) || !dib) return ST_BADHANDLE;
  *dib = nullptr;
  int32_t w = 0, ht = 0;
  if (!PcdResolutionSize(h->code, &w, &ht) || h->format != PCD_FORMAT_RGB) return ST_FAIL;
  PCDRect r = rect ? *rect : PCDRect{0, 0, (int16_t)ht, (int16_t)w};
  // Whole rows only: the columns are always the picture's.
  const int32_t top = std::max<int32_t>(r.top, 0), bottom = std::min<int32_t>(r.bottom, ht);
  // Rows outside the picture are clipped: -5 to 9999 in a picture of 512 rows reads 0 to 512. An
  // empty or inverted range fails.
  if (top >= bottom) return ST_FAIL;
  // Rows are padded to 4 bytes: a width of 770 needs 2310 bytes and takes 2312.
  const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
  // Zeroed memory leaves the header fields not set below, and the padding of each row, at 0.
  HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * (size_t)(bottom - top));
  BITMAPINFOHEADER *bi = m ? (BITMAPINFOHEADER *)GlobalLock(m) : nullptr;
  if (!bi) {
    if (m) GlobalFree(m);
    return ST_NOMEM;
  }
  // The positive height marks the DIB as bottom-up, which FillRow relies on when it places rows.
  bi->biSize = sizeof *bi, bi->biWidth = w, bi->biHeight = bottom - top, bi->biPlanes = 1, bi->biBitCount = 24;
  bi->biCompression = BI_RGB;
  DibFill fill{h, (uint8_t *)(bi + 1), stride, top, bottom, w, std::vector<uint8_t>((size_t)w * 4)};
  const int rc = PcdReadYcc(h->file.io(), h->code, top, bottom, FillRow, &fill);
  GlobalUnlock(m);
  if (rc != ZE_OK) {
    // An aborted or failed read gives up the rows already done; no partial picture is returned.
    GlobalFree(m);
    return rc == ZE_CANCELLED ? ST_ABORTED : ST_FAIL;
  }
  *dib = m;
  return ST_OK;
}

__declspec(dllexport) int16_t PCDFreeDib(HGLOBAL dib) {
  if (dib) GlobalFree(dib);
  return ST_OK;
}

// Reads the full picture into the caller's buffer, which must hold rowBytes times the height.
// rowBytes may exceed three times the width; the extra bytes are left untouched.
__declspec(dllexport) int16_t PCDReadPreview(PCDHANDLE h, int32_t, void *buffer, int32_t rowBytes) {
  if (!Valid(h) || !buffer) return ST_BADHANDLE;
  int32_t w = 0, ht = 0;
  if (!PcdResolutionSize(h->code, &w, &ht) || h->format != PCD_FORMAT_YCC || rowBytes < w * 3) return ST_FAIL;
  PreviewFill fill{(uint8_t *)buffer, rowBytes, w, ht};
  return PcdReadYcc(h->file.io(), h->code, 0, ht, PreviewRow, &fill) == ZE_OK ? ST_OK : ST_FAIL;
}

// Applies the pack's current settings to YCC pixels such as PCDReadPreview delivers, so a preview
// can follow new adjustments without another read. count is in pixels: 100 take 300 bytes and fill
// 400.
__declspec(dllexport) int16_t PCDConvertPixels(PCDHANDLE h, const void *src, int32_t srcPlanes, int32_t srcBytes,
                                               void *dst, int32_t dstPlanes, int32_t dstBytes, int32_t count) {
  if (!Valid(h) || !src || !dst) return ST_BADHANDLE;
  if (srcPlanes != 1 || srcBytes != 3 || dstPlanes != 1 || dstBytes != 4 || count < 0) return ST_FAIL;
  PcdYccToColour((const uint8_t *)src, (uint8_t *)dst, 4, (size_t)count, &h->render);
  return ST_OK;
}

}  // extern "C"

// The table of ordinals and the signatures must agree.
#define PCDLIB_CHECK(ordinal, name, args) static_assert(std::is_same_v<decltype(&name), int16_t(*) args>, #name);
PCDLIB_ENTRIES(PCDLIB_CHECK)
