// The Photo CD access library PCDLIB32.DLL: its entry points by ordinal, their
// argument records and callbacks. Every entry is cdecl (the caller removes the
// arguments) and answers a 16-bit status, 0 for success. Shared by the
// library and the program, which looks the entries up by ordinal.
#pragma once
#include "platform/win.h"
#include <cstdint>

struct PcdPackState;
typedef PcdPackState *PCDHANDLE;

// The rectangle of a resolution or of a read: top, left, bottom, right.
struct PCDRect {
  int16_t top, left, bottom, right;
};
static_assert(sizeof(PCDRect) == 8, "four 16-bit values");

// Brightness, red, green, blue and saturation offsets (-255..255), then show
// out-of-gamut pixels and remove the scene balance adjustment (0/1).
struct PCDAdjustments {
  int16_t brightness, red, green, blue, saturation, showGamut, noSceneBalance;
};
static_assert(sizeof(PCDAdjustments) == 14, "seven 16-bit values");

// The library calls the abort callback while reading and stops when it
// answers non-zero; the progress callback gets rows done and rows in all.
typedef int (*PCDAbortFn)(int *flag);
typedef int (*PCDProgressFn)(int32_t done, int32_t total, void *record);

enum : int32_t {
  PCD_FORMAT_RGB = 11,  // pixel format: 24-bit colour rows, blue-green-red in the DIB
  PCD_FORMAT_YCC = 12,  // pixel format: PhotoYCC triples, bottom row first, for a preview (ordinals 2 and 123)
  PCD_CURVE_SIZE = 361,
};

// Ordinals and their signatures.
#define PCDLIB_ENTRIES(X)                                                                             \
  X(2, PCDReadPreview, (PCDHANDLE h, int32_t zero, void *buffer, int32_t rowBytes))                   \
  X(3, PCDReadToDib, (PCDHANDLE h, const PCDRect *rect, HGLOBAL *dib))                                \
  X(4, PCDSetProgress, (PCDHANDLE h, PCDProgressFn fn, void *record))                                 \
  X(5, PCDOpen, (const char *path, PCDHANDLE *h))                                                     \
  X(6, PCDClose, (PCDHANDLE h))                                                                       \
  X(7, PCDPrepareRead, (PCDHANDLE h, int32_t zero))                                                   \
  X(14, PCDGetResolutions, (PCDHANDLE h, uint32_t * mask, int16_t * highest))                         \
  X(16, PCDGetSize, (PCDHANDLE h, PCDRect * rect))                                                    \
  X(17, PCDSetPlaneColumn, (PCDHANDLE h, int32_t plane, int32_t column))                              \
  X(28, PCDSetResolution, (PCDHANDLE h, int32_t code))                                                \
  X(30, PCDSetFormat, (PCDHANDLE h, int32_t format))                                                  \
  X(61, PCDFreeDib, (HGLOBAL dib))                                                                    \
  X(73, PCDSetAbort, (PCDHANDLE h, PCDAbortFn fn, int *flag))                                         \
  X(114, PCDSetCurve, (PCDHANDLE h, HGLOBAL curve, int32_t count))                                    \
  X(116, PCDGetCurve, (PCDHANDLE h, HGLOBAL * curve, int16_t * count))                                \
  X(119, PCDSetAdjustments, (PCDHANDLE h, const PCDAdjustments *adjust))                              \
  X(123, PCDConvertPixels,                                                                            \
    (PCDHANDLE h, const void *src, int32_t srcPlanes, int32_t srcBytes, void *dst, int32_t dstPlanes, \
     int32_t dstBytes, int32_t count))
