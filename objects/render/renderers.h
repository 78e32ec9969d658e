// The object row renderers and the lasso mask. The renderers decide where a
// row of the scan converter goes: the screen preview's render buffer, the
// image itself (through the caller's row writer), the shape mask of a
// clipped compound, or a mask row. The lasso mask turns the lasso outlines
// into byte rows, one a call, for the effect engine. Portable: no windows.h;
// all state is in the caller's records, one conversion at a time each.
#pragma once
#include "objects/render/scanconv.h"
#include <cstdint>

// Writes pixels of columns x0..x1 into image row row, composed by the calc
// flags at opacity: the image's PutRowCalculated. 0, or an error code.
typedef int (*ObjRowWriter)(void *writer, const uint8_t *pixels, int x0, int x1, int row, int opacity, uint32_t flags);

// Where the rows of one render go, and the switches of a clipped compound.
struct ObjRowTarget {
  int32_t pixelBytes;  // the image's bytes a pixel
  int32_t intoImage;   // rows go to the image (or, in the row mode, to the mask row)
  int32_t rowMode;     // a mask row is being built
  // The screen preview: the render buffer of renderRect, 4 bytes a pixel,
  // row 0 its top row; null when none was built.
  uint8_t *buffer;
  int32_t bufferStride;
  PixelRect renderRect;
  // The shape mask of renderRect (a byte a pixel, stride its width) while a
  // clipped compound draws: collect adds rows to it, clip scales rows by it
  // (or by 255 minus it when invertClip).
  uint8_t *shape;
  int32_t collect, clip, invertClip;
  // The mask row of the row mode: byte 0 is column maskLeft.
  uint8_t *maskRow;
  int32_t maskLeft, maskWidth;
  // The image: the writer and the mode bits given with its calc flags (2:
  // spill file without swapping, 4: undo file without swapping).
  ObjRowWriter putRow;
  void *writer;
  uint32_t modeBits;
  // The attributes of the object being drawn, for the shading of ramp rows.
  const ObjAttributes *shading;
  // The object's fill, for bitmap-fill rows.
  int32_t fillKind, fillOpacity;
  uint32_t bitmapFlags;                  // the bitmap fill's blend flags
  const struct ObjBitmapRaster *bitmap;  // the placed picture of a bitmap fill
  int32_t forceNormal;                   // the thread's force-Normal switch
  // The renderers' row copy, grown as needed; ObjRowTargetFree lets it go.
  uint8_t *scratch;
  int32_t scratchBytes;
};
void ObjRowTargetFree(ObjRowTarget *t);

// Renderer results besides 0.
enum : int32_t { OBJROW_NOMEMORY = -3 };

// The converter's target for t: every renderer bound to it, pixel sizes and
// modes copied (later changes to t's switches, buffers and mask row still
// reach the renderers; t must outlive the conversion).
void ObjRowRenderers(ObjRowTarget *t, ScanTarget *out);

// ---- The lasso mask

// Settings of one mask: the lasso softness as margin (whole pixels), the
// 4 x 4 anti-aliasing, and the fill mode (0 inside the lassos, 1 outside).
enum : int32_t { LASSO_INSIDE = 0, LASSO_OUTSIDE = 1 };

struct LassoMask {
  ScanConversion conv;
  ObjRowTarget target;
  int32_t fillMode, margin, rowWidth, counter;
  PixelRect rect;  // the mask rectangle, image pixels
};

// Starts the mask of the lassos (contours in image pixels, rows counting down
// from the image's top row; quarter pixels when antiAlias) over an image of
// width x height. *extent gets the mask rectangle: outside, the image grown
// by the margin on every side; inside, the lassos' box grown by twice the
// margin, clipped to the image grown by the margin. Answers SCAN_DONE,
// SCAN_NOTHING (no lasso inside the image; nothing to end) or SCAN_FAILED.
int LassoMaskBegin(LassoMask *mask, const ObjContour *contours, int32_t width, int32_t height, int32_t margin,
                   int antiAlias, int fillMode, PixelRect *extent);
// The next row of the mask rectangle, top to bottom, into row (its width
// bytes): 255 where the effect applies, 0 where it does not, between on
// anti-aliased edges. 1, or 0 on failure.
int LassoMaskRow(LassoMask *mask, uint8_t *row);
void LassoMaskEnd(LassoMask *mask);
