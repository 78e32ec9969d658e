// Placing a paste that is turned or skewed: the corners of a turned
// rectangle, the size the source is scaled to before it is turned, the edge
// padding of scaled rows, the point samplers, and the rasteriser that lays
// each scaled row over the pixels of a strip of the target that take their
// colour from it. Portable: no windows.h.
//
// Corners are target pixels (x right, y down) in a fixed order: where the
// source's top-left, bottom-left, bottom-right and top-right pixels land.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct QuadBox {
  int32_t left, top, right, bottom;  // inclusive
};

// An angle in tenths of a degree brought into 0..3599.
inline int32_t PasteAngle(int32_t angle) {
  angle %= 3600;
  return angle < 0 ? angle + 3600 : angle;
}
// The corners of a w x h rectangle turned by angle tenths of a degree
// (clockwise on the screen) about its centre, with the pixel aspect
// num / den, moved so that their bounding box's top-left is (x, y). Right
// angles (and 0) are exact permutations of the rounded corners.
void CalcTransformedCorners(int32_t w, int32_t h, int32_t angle, int32_t aspectNum, int32_t aspectDen, int32_t x,
                            int32_t y, QuadBox *bounds, int32_t corners[4][2]);
// The same at a skew (tenths of a degree, the sides leaning right as they go
// down for a positive one), square pixels.
void PasteCorners(int32_t w, int32_t h, int32_t angle, int32_t skew, int32_t x, int32_t y, int32_t corners[4][2]);
QuadBox QuadBounds(const int32_t corners[4][2]);
// The scaled source's size: the top edge's length (corner 0 to 3) and the
// left side's distance across it, each plus one.
void PasteTargetSize(int32_t *width, int32_t *height, const int32_t corners[4][2]);

// Fills the margin pixels left and right of a row of width pixels (margin
// each side; the row pointer is pixel 0) with fill when given, else copies of
// the row's first and last pixels; their alpha byte (the last of 4 or 5)
// becomes alpha. With whole, the row itself changes too: every pixel takes
// fill when given, else only every alpha byte becomes alpha.
void PadRowEdges(uint8_t *row, int width, int margin, int bpp, int alpha, bool whole, const uint8_t *fill);

// One pixel between two rows: x is 16.16 along the rows (pixel x>>16 and the
// next), fy 0..256 the share of the lower row. At fraction 0 the pixels come
// back unchanged.
void SampleBilinear(uint8_t *out, const uint8_t *upper, const uint8_t *lower, int32_t x, int fy, int bpp);
// One pixel of the 4 x 4 cubic: rows[1] the row at or above the position,
// columns (x>>16) - 1 .. + 2, phases fy and x's, weights as ResampleWeights
// gives them (the start of the table's row 3).
void SampleCubic(uint8_t *out, const uint8_t *const rows[4], int32_t x, int fy, const uint16_t *weights, int bpp);

// A strip of the target: the rectangle, its pixels (top row first, width x
// bpp bytes a row) and for each row the first and last column written
// (first > last: none).
struct PasteStrip {
  QuadBox box;
  uint8_t *pixels;
  int32_t *first, *last;
};

// The rasteriser of one paste: the scaled source (w x h) lands on the
// quadrilateral; each target pixel takes its colour at the source position
// its centre maps back to. quality 1 the nearest pixel, 2 bilinear, 3 cubic.
// With fade (pixels with alpha) interpolation reaches half a pixel further
// over transparent borders, so that edges fade out; without it the borders
// repeat the edge pixels.
struct PasteQuad {
  int w, h, bpp, quality;
  bool fade;
  const uint16_t *weights;
  int64_t u0, ux, uy, v0, vx, vy;  // 32.32 source position of target pixel (X, Y): u0 + X ux + Y uy
  int64_t ulo, uhi, vlo, vhi;      // what is covered: lo <= position < hi
  int lead;                        // a pixel at v is made when scaled row floor(v) + lead arrives
  int margin;
  size_t rowBytes;
  std::vector<uint8_t> ring;  // rows with margins, row j in slot j & (slots - 1)
  int slots;                  // 4, or more for a group
  int group;                  // rows placed together
  int next;                   // the scaled row expected next
  int pending;                // the first row not placed yet (-1: none)
};

// 0, or ZE_NOMEM without room for the ring.
int PasteQuadInit(PasteQuad *q, const int32_t corners[4][2], int w, int h, int quality, int bpp, bool fade,
                  const uint16_t *weights);
// The scaled rows a strip needs, first to last (last < first: none).
void PasteQuadRows(const PasteQuad &q, const QuadBox &strip, int *first, int *last);
// Rows placed together, at most `rows`, before any row arrives: each strip
// row then takes runs of pixels at once rather than a few a scaled row. The
// ring grows to hold them; without room for it (ZE_NOMEM) the rows are
// placed one by one as before.
int PasteQuadGroup(PasteQuad *q, int rows);
// Starts a strip: the ring forgets its rows.
void PasteQuadBegin(PasteQuad *q);
// Scaled row j (in order from 0) arrives: the strip pixels that it completes
// are made.
void PasteQuadRow(PasteQuad *q, PasteStrip *strip, int j, const uint8_t *row);
// The pixels of rows that arrived and wait in a group are made (a run of
// rows that ends early).
void PasteQuadFlush(PasteQuad *q, PasteStrip *strip);
// After the last row: the pixels still waiting and those that reach past
// the bottom edge.
void PasteQuadEnd(PasteQuad *q, PasteStrip *strip);

// Whether the paste only moves pixels: a quarter or half turn or a mirror
// that lays each scaled pixel on one target pixel, at whole positions, by
// the nearest or the bilinear sampler (whose phases are then 0). Such a
// paste's strips are made by PasteQuadMoveRows instead of the rows above,
// and give the same pixels.
bool PasteQuadMovesPixels(const PasteQuad &q);
// The scaled columns the strip's pixels come from (last < first: none),
// for a paste that moves pixels.
void PasteQuadColumns(const PasteQuad &q, const QuadBox &strip, int *first, int *last);
// The columns of target row y, within left .. right, that the paste covers
// (last < first: none), to a pixel: for sharing out its work.
void PasteQuadSpan(const PasteQuad &q, int y, int left, int right, int *first, int *last);
// Tiles of the box, `down` rows of `across` (the first row left to right,
// then the next; fewer where the box has fewer rows or columns), each
// holding about as many of the pixels the paste covers, none without rows
// or columns: a turned picture leaves the corners of its box empty, and
// tiles of one size would leave the bands that hold them idle while the
// others work. Rows are cut first, then each row of tiles across.
// Throws std::bad_alloc.
std::vector<QuadBox> PasteQuadTiles(const PasteQuad &q, const QuadBox &box, int down, int across);
// Scaled rows j .. j + count - 1 of a paste that moves pixels arrive, each
// holding the columns first .. last of PasteQuadColumns: column first + i
// of row j + k at rows + k * stride + i * bpp; rows that become target
// columns (a quarter turn) readable a byte past the last. The strip pixels
// they give are made. Rows that are target columns (a quarter turn) are best given
// in blocks: each target row then takes a run of pixels at once.
void PasteQuadMoveRows(const PasteQuad &q, PasteStrip *strip, int j, int count, const uint8_t *rows, size_t stride,
                       int first, int last);
