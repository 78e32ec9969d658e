// The polygon scan converter: flattened contours (objects and lasso paths) to
// rows of a target, as pixel spans or as 4 x 4 coverage counts, for the fill
// and for a pen swept along the outline. It blends nothing itself: each row
// goes to the target's row renderers after the pass's line buffer has been
// filled with its colour. Portable: no windows.h. All working state lives in
// the caller's ScanConversion, so threads convert at once, each with its own.
#pragma once
#include "core/util/pixels.h"
#include "objects/flatten.h"
#include "panels/swatch.h"
#include <cstdint>

// One contour of a list: count points in target units (quarter pixels when
// anti-aliased); a list ends with an entry whose points are null. y counts
// target rows downward: the first row drawn is the smallest y.
struct PolyContour {
  int32_t count;
  const PolyPoint *points;
};

// The edge pen: height rows, row 0 the top, each the pen's reach left and
// right of its centre (distances, so both are usually positive); halfWidth
// is the larger reach.
struct PenRow {
  int32_t left, right;
};
struct ScanPen {
  int32_t height, halfWidth;
  const PenRow *rows;
};

// Fill kinds.
enum : int32_t {
  SCANFILL_NONE = 0,
  SCANFILL_COLOR = 1,
  SCANFILL_RAMP4 = 2,
  SCANFILL_RAMP5 = 3,
  SCANFILL_CIRCULAR = 5,
  SCANFILL_BITMAP = 6,
  SCANFILL_LINEAR = 7,
};

// The attributes the converter reads.
struct ScanStyle {
  int32_t fillKind, fillOpacity;
  ColorSwatch fillColor;
  int32_t edgeStyle, edgeOpacity;  // style 0: no edge
  ColorSwatch edgeColor;
  uint8_t transparent;     // fill spans are blended by their alpha byte
  uint8_t fillBeforeEdge;  // 1: fill, then edge; 0: edge, then fill
  uint8_t edgeOnly;        // no fill
  uint8_t reserved;
  int32_t fillSoftness, edgeSoftness;  // non-zero: the pass writes the mask row
  ScanPen pen;                         // the edge pen, in the conversion's units
};

// The target and its row renderers. Each renderer gets the line buffer's
// pixels of columns x0..x1 (inclusive, whole pixels) and answers 0, or a
// negative code that ends the conversion with failure. Coverage rows hold
// one count a pixel, 0..16, from column x0.
struct ScanTarget {
  int32_t pixelBytes;  // the image's bytes a pixel (5: CMYK and alpha)
  int32_t intoImage;   // drawing into the image itself, not the screen preview
  int32_t rowMode;     // a mask is being built: edges are never blended
  // CMYK (4 bytes) to blue, green, red and the fourth byte, in place
  // (direction 1), for a CMYK image's screen preview.
  void (*cmykToRGB)(uint8_t *row, int count, int bytesPerPixel, int direction);
  void *context;
  int (*solidSpan)(void *context, uint8_t *pixels, int x0, int x1, int row);
  int (*transparentSpan)(void *context, uint8_t *pixels, int x0, int x1, int row);
  int (*bitmapSpan)(void *context, uint8_t *pixels, int x0, int x1, int row);
  int (*coverageRow)(void *context, uint8_t *pixels, const uint8_t *coverage, int x0, int x1, int row);
  int (*bitmapCoverageRow)(void *context, uint8_t *pixels, const uint8_t *coverage, int x0, int x1, int row);
  int (*contourRow)(void *context, uint8_t *pixels, const uint8_t *coverage, int x0, int x1, int row);
  // Fills columns x0..x1 of the line for a ramp or bitmap fill (kind) on
  // row; 0 when the shading failed (the row then becomes opaque grey).
  int (*shadeLine)(void *context, int kind, uint8_t *pixels, int x0, int x1, int row);
};

struct ScanWork;

// One conversion's state, owned by its caller (one at a time each).
struct ScanConversion {
  ScanWork *work;  // null between conversions
  // The mask row that soft passes write 255 or coverage bytes into: byte 0
  // is column maskLeft; writes stay within maskWidth bytes. The caller may
  // change it between rows.
  uint8_t *maskRow;
  int32_t maskLeft, maskWidth;
  // After the begin: the rows the passes may draw (clipped), and the next
  // row a row call draws.
  int32_t firstRow, lastRow, nextRow;
  // The union of the boxes the passes touched (whole pixels, clipped);
  // touchedAny 0 while none did.
  PixelRect touched;
  int32_t touchedAny;
};

// Results.
enum : int32_t { SCAN_FAILED = 0, SCAN_DONE = 1, SCAN_NOTHING = 2 };
// Passes: the whole outline at once, or begin, one row, end.
enum : int32_t { SCAN_WHOLE = 0, SCAN_BEGIN = 1, SCAN_ROW = 2, SCAN_END = 3 };

// Converts contours inside clip (whole pixels, inclusive) through the
// target's renderers: the fill (even-odd, or each contour by itself when
// perContour), then the edge, or the other way round by the style.
// antiAlias: points are quarter pixels and rows go out as coverage. Begin and
// whole conversions read contours, style, clip and target; the row calls
// and the end use what the begin kept (their other arguments are ignored;
// the contours and the pen must stay valid until the end). Answers
// SCAN_FAILED (memory, or a renderer's failure; the state is then freed),
// SCAN_DONE, or SCAN_NOTHING (fewer than two points, or outside the clip).
// A null list answers SCAN_DONE at once.
int FillPolygonContours(ScanConversion *conv, const PolyContour *contours, const ScanStyle *style, int antiAlias,
                        const PixelRect *clip, int pass, int perContour, const ScanTarget *target);
