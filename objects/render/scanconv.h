// The polygon scan converter: flattened contours (objects and lasso paths) to
// rows of a target, as pixel spans or as 4 x 4 coverage counts, for the fill
// and for a pen swept along the outline. It blends nothing itself: each row
// goes to the target's row renderers after the pass's line buffer has been
// filled with its colour. Portable: no windows.h. All working state lives in
// the caller's ScanConversion, so threads convert at once, each with its own.
#pragma once
#include "core/util/pixels.h"
#include "objects/model/model.h"
#include <cstdint>

// The contours it takes (ObjContour lists, ended by null points) are in
// target units, quarter pixels when anti-aliased; y counts target rows
// downward: the first row drawn is the smallest y.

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

// The edge pen of an object: its dot (an ellipse for OBJEDGE_OVAL, else a
// rectangle) of sizeX x sizeY target units centred on its centre pixel,
// turned by angle (tenths of a degree; the caller negates it for an
// unflipped y axis), one row a row of the turned dot's box. Sizes both below
// 3 give one row reaching nowhere, two for a height of 2. pen->rows comes
// from malloc (the caller frees it); 0 when memory ran out.
int MakeDotOutline(int32_t edgeStyle, int32_t sizeX, int32_t sizeY, int32_t angle, ScanPen *pen);

// The target and its row renderers. Each renderer gets the line buffer's
// pixels of columns x0..x1 (inclusive, whole pixels) and answers 0, or a
// negative code that ends the conversion with failure. Coverage rows hold
// one count a pixel, 0..16, from column x0.
//
// The attributes read: fillKind, transparency (the fill's opacity), the
// fill colour (stop 0), blend (fill spans blended by their alpha byte),
// edgeStyle, edgeTransparency, edgeColor, edgePlacement (1: fill, then
// edge), openOutline (edge only), softness and edgeSoftness (non-zero: the
// pass goes to the mask span renderer instead of drawing).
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
  // A soft pass's span or coverage row (coverage null: whole pixels) for
  // the mask row.
  int (*maskSpan)(void *context, const uint8_t *coverage, int x0, int x1, int row);
  // Fills columns x0..x1 of the line for a ramp or bitmap fill (kind) on
  // row; 0 when the shading failed (the row then becomes opaque grey).
  int (*shadeLine)(void *context, int kind, uint8_t *pixels, int x0, int x1, int row);
};

struct ScanWork;

// A coverage count (0..16, a count above 16 as 16) as a mask byte.
inline uint8_t CoverageByte(int count) { return (uint8_t)(count >= 16 ? 255 : count * 16); }

// One conversion's state, owned by its caller (one at a time each).
struct ScanConversion {
  ScanWork *work;  // null between conversions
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
// perContour), then the edge swept with pen (in the conversion's units;
// null: no edge), or the other way round by the attributes.
// antiAlias: points are quarter pixels and rows go out as coverage. Begin and
// whole conversions read contours, style, clip and target; the row calls
// and the end use what the begin copied (their other arguments are ignored). Answers
// SCAN_FAILED (memory, or a renderer's failure; the state is then freed),
// SCAN_DONE, or SCAN_NOTHING (fewer than two points, or outside the clip).
// A null list answers SCAN_DONE at once.
int FillPolygonContours(ScanConversion *conv, const ObjContour *contours, const ObjAttributes *attributes,
                        const ScanPen *pen, int antiAlias, const PixelRect *clip, int pass, int perContour,
                        const ScanTarget *target);

// The bytes a pixel of the target's line buffers: 5 for a CMYK image drawn
// into, else 4 (the alpha byte last).
int ScanLinePixel(const ScanTarget *target);
// count line pixels of color at opacity (a CMYK image's screen preview gets
// the colour's RGB through the target's converter).
void ScanColorLine(const ScanTarget *target, const ColorSwatch &color, int opacity, uint8_t *line, int count);
// Pixels of columns x0..x1 of a ramp or bitmap fill (kind) on row through the
// target's shading; opaque grey where it fails.
void ScanShadeLine(const ScanTarget *target, int kind, uint8_t *line, int x0, int x1, int row);
