// The arithmetic of the brushes: the masks of the soft and hard brushes, the
// dab's opacity table, the brush outline and where dabs fall along a line.
// Portable (no windows.h): the brush controller calls it, the tests check it
// against the formulas.
#pragma once
#include <cstddef>
#include <cstdint>

// The largest mask a brush may allocate (bytes); a bigger brush is refused
// with "Brush Size Probably Too Large".
constexpr int64_t kBrushMaskLimit = (int64_t)1 << 28;
// Bytes of a width x height mask of pixelBytes a pixel, in 64 bits (sizes
// reach 32767, where 32 bits wrap), or -1 beyond kBrushMaskLimit.
int64_t BrushBufferBytes(int width, int height, int pixelBytes);

// The soft brush: a bell of radius R + 1 (R the larger half size) falling
// from 255 at the centre, whatever the mask's aspect. width x height bytes.
void SoftBrushShape(uint8_t *mask, int width, int height);
// The hard brush: 255 inside the circle of radius R + 1, else 0.
void HardBrushShape(uint8_t *mask, int width, int height);
// One pixel of each, at (dx, dy) from the centre of a brush whose larger half
// size is r: what the masks hold there (the previews draw by them).
int SoftBrushWeight(int r, int dx, int dy);
int HardBrushWeight(int r, int dx, int dy);

// The dab's weights: weight k = (opacity x density + 255) >> 8, and
// table[i] = (255 + i x k) >> 8.
void BuildBrushOpacityTable(uint8_t table[256], int opacity, int density);

// The 1-bit outline of the mask (rows of rowBytes, bit 7 the first column):
// non-zero mask pixels on the mask's border, or beside a zero neighbour.
void BuildBrushOutline(const uint8_t *mask, int width, int height, uint8_t *bits, int rowBytes);

// Calls dab(context, x, y) for each dab of a straight line from (x0, y0) to
// (x1, y1) with `spacing` pixels left between dabs: the start when
// includeStart, then along the line, and the end point. Lines along an axis
// count pixels; others step by Bresenham and dab at the first step at least
// `spacing` away from the last dab. A non-zero result of dab (or of cancel,
// asked before each step when given) ends the line with that result.
int WalkBrushLine(int x0, int y0, int x1, int y1, int spacing, int includeStart, int (*dab)(void *, int, int),
                  int (*cancel)(void *), void *context);

// A pressure response curve: t[i] = 255 x (i / 255)^(100 / response),
// rounded; t[0] = 0 and t[255] = 255. Response 100 is the identity, larger
// ones raise the curve.
void BuildPressureCurve(uint8_t table[256], int response);
// The mouse's raw pen pressure (bits 16-23 of a message's extra information)
// as 0..255: 0 (no pen) counts as full; otherwise min(raw, maximum) x num /
// den, at most 255, then spread above the threshold (1..254; else as it is).
int ScalePenPressure(int raw, int maximum, int num, int den, int threshold);

// A point of a connected stroke: where (image) and the pressure there.
struct BrushCurvePoint {
  int32_t x, y, pressure;
};
// Calls dab(context, x, y, pressure) along the smooth curve through count
// points with `spacing` pixels left between dabs: one point is one dab, two a
// straight line (WalkBrushLine, start included), more a cubic per segment in
// Newton form over the chord-length parameter, dabbed when the distance
// walked since the last dab reaches spacing + 1, and the last point always.
// cancel is asked before each segment.
int WalkBrushCurve(const BrushCurvePoint *points, int count, int spacing, int (*dab)(void *, int, int, int),
                   int (*cancel)(void *), void *context);
// The integer square root of v, rounded: Newton's iteration from 1.
int64_t RoundedSqrt(int64_t v);

// The ramp entry a brush paints next, from entry at (-1: none yet) over
// the range first..last: with restart (or none yet) the first; otherwise one
// toward the last (down when first > last) and, past the last, the first.
int NextRampEntry(int at, int first, int last, int restart);

// How a dab row lays the brush's pixels over the image's.
struct DabRowParams {
  int32_t pixelBytes;
  uint32_t combineFlags;  // lock-and-mode word of BlendRowByAlpha
  const uint8_t *table;   // the opacity weights (null: the mask as it is)
  int32_t calcMode;       // CALC_*
  int32_t hls;            // HLS plane model: hlsKeep takes those channels from the image
  uint32_t hlsKeep;
  const int32_t *noise;  // randomize amounts, or null
  uint32_t seed;         // of the noise
  int32_t maskBuild;     // painting the alpha mask: the colour stays as it is
  int32_t byMask;        // an effect's row: every byte, alpha too, blended by the mask row
};
// One row of a dab: the mask row becomes the brush row's alpha (a null mask
// row keeps the alpha the brush row has; byMask blends by it instead), the brush is
// shaped by noise, the HLS model and the calculate mode against the image
// row, and blended into it by the weights. count pixels.
void PaintDabRow(uint8_t *brush, const uint8_t *maskRow, uint8_t *image, int count, const DabRowParams &p);
// One row of a dab while the image's alpha mask is in use: the image's alpha
// (its complement when outside) weighs the brush against before, the row as
// the stroke found it, with no table; that result, weighed by the mask row
// through the table, is laid over image, the row as the dabs before this one
// left it. So a stroke's dabs build up toward the masked colour and never
// past it. The brush's and before's alpha bytes are overwritten; image keeps
// its alpha (combineFlags locks it). count pixels.
void PaintMaskUseDabRow(uint8_t *brush, const uint8_t *maskRow, uint8_t *before, uint8_t *image, int count, int outside,
                        const DabRowParams &p);
// Whether the row of a dab laid by a mask row goes in one pass that leaves
// the brush row as it was (4-byte pixels, nothing locked, no noise, HLS or
// calculate mode).
bool DabRowInOnePass(const DabRowParams &p);
