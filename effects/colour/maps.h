// The colour-mapping effects' kernels: image control (look-up tables built
// from lines, gamma curves and Hermite curves, with the LUT and curve file
// texts), remap, hi-con, posterize, monochrome and pixellate. Portable: no
// windows.h; the Windows glue (effects/colour/procs.cpp) reads rows and files.
// Pixels are blue, green, red, alpha (4 bytes) or yellow, magenta, cyan,
// black, alpha (5 bytes, CMYK images); the last byte is the alpha or mask.
#pragma once
#include "effects/engine/params.h"
#include "panels/colour/swatch.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Image control

// Curve types, models and densitometer modes are their dialog controls' ids.
enum : int32_t {
  IC_LINE = 30703,
  IC_GAMMA = 30704,
  IC_CURVE = 30705,
  IC_FREE = 30706,
  IC_RGB = 30707,
  IC_CMY = 30708,
  IC_HLS = 30709,
  IC_CMYK = 30727,
  IC_DIRECT = 30732,
  IC_THRULUT = 30733,
};
// The sets of the block, by index.
enum : int32_t { IC_SET_RGB = 0, IC_SET_HLS = 1, IC_SET_CMYK = 2 };
// State flags.
enum : int32_t { IC_TABLESREADY = 1, IC_HLSVALID = 2, IC_INVERTED = 8, IC_CHANGED = 16 };
enum { IC_MAXPOINTS = 128 };

struct CurvePoint {
  int32_t x, y;  // 0..255
  float slope;   // dy/dx at the point
};
static_assert(sizeof(CurvePoint) == 12, "three 32-bit fields");

struct CurveSet {
  int32_t contrast[5];    // per channel, then the mean; -100..100, 50 the identity
  int32_t brightness[5];  // -255..255, 0 the identity
  int32_t gamma[5];       // hundredths, 1..500, 100 the identity
  int32_t pointCount;     // 0..IC_MAXPOINTS; point i has the same x in every channel
  uint8_t tables[4][256];
  CurvePoint points[4][IC_MAXPOINTS];
};

// The block holds values only: the set edited is an index, so that a task's
// snapshot of the options carries no pointer into another copy.
struct ImageControlParams {
  int32_t curveType;    // IC_LINE .. IC_FREE
  int32_t model;        // IC_RGB, IC_CMY, IC_HLS or IC_CMYK
  int32_t channelMask;  // bit n edits channel n; 31 all together
  int32_t channel;      // the channel the fields show; 4 all
  int32_t reserved;
  int32_t hlsInUse;  // the HLS tables differ from the identity: the HLS pass runs
  int32_t densitometerMode;
  int32_t realTime;    // bit 0 RGB/CMY curves, bit 1 HLS curves refresh the preview while dragged
  uint8_t sample[28];  // the last densitometer sample
  CurveSet sets[3];    // IC_SET_RGB, IC_SET_HLS, IC_SET_CMYK
  int32_t currentSet;
  int32_t channels;  // 3, or 4 for CMYK
  int32_t state;     // IC_TABLESREADY ...
};

// table[i] = i.
void IdentityTable(uint8_t *table);
// A straight line of slope s/256 through the top corner of the fill (level
// 255 + b); negative s fills from index 0 up.
void BuildLineTable(uint8_t *table, int s, int b);
// The slope in 1/256 units of a contrast -100..100 (50 is 255: 45 degrees truncated).
int ContrastSlope(int contrast);
// table[i] = trunc(i^e x 255^(1-e) + 0.5), e = 100 / gamma; ends 0 and 255.
void BuildGammaTable(int gamma, uint8_t *table);
// The channel's table of the current set rebuilt for the line or gamma type
// from its contrast (or gamma) and brightness.
void RebuildChannelTable(ImageControlParams *p, int value, int brightness, int channel);
double ChordSlope(double x0, double y0, double x1, double y1);
double ThreePointSlope(const CurvePoint &p0, const CurvePoint &p1, const CurvePoint &p2);
// Slopes and table entries of one channel between control points first and
// last: Hermite cubics through the points.
void RecomputeCurveSpan(CurveSet *set, int channel, int first, int last);
// Seven default points (x 0, 32, 80, 128, 176, 224, 255) when the set has
// fewer than 3, and the channel's points take y and slope from its table.
void DefaultCurvePoints(CurveSet *set, int channel);
// Every selected channel of the current set back to the identity (contrast
// 50, brightness 0, gamma 100; default points in the curve type), means recomputed.
void ResetImageControl(ImageControlParams *p);
// Every table of every set the identity, with the identity's fields.
void InitImageControl(ImageControlParams *p);
// The means (sum + n/2) / n of the set's first n channels, half away from zero.
void ImageControlMeans(CurveSet *set, int n);

// ---- The curve graph's editing (the dialog draws and takes the mouse)

// The graph's client size, and whether it shows inks (CMY, CMYK): levels are
// then mirrored, 255 minus the value, on the way in and out.
struct CurveGraph {
  int32_t width, height;
  bool inverted;
};
// A level point's pixel (y down), and a mouse pixel's level point (not clamped).
void LevelToPixel(const CurveGraph &g, int x, int y, int *px, int *py);
void MouseToLevel(const CurveGraph &g, int mx, int my, int *x, int *y);
// The channels an edit changes: bit n of the mask, or all with bit 4.
bool ChannelSelected(int channelMask, int channel);
// The control point under the mouse (squared level distance below 33) of the
// selected channels, the lowest channel winning; -1 when none.
int HitCurvePoint(const CurveGraph &g, const CurveSet &set, int channelMask, int channels, int mx, int my,
                  int *channel);
// A point at the mouse when a selected channel's curve passes within 4 levels
// there, between the first and last points and at a new x: each channel's
// point takes its table's value (the curves stay as they are). The new
// point's index, or -1 when refused.
int AddCurvePoint(const CurveGraph &g, CurveSet *set, int channelMask, int channels, int mx, int my);
// Point i of the selected channels moved by dy mouse pixels (down lowers it,
// on an ink display raises it), clamped to 0..255, and the tables rebuilt
// over the two points either side.
void DragCurvePoint(const CurveGraph &g, CurveSet *set, int channelMask, int channels, int point, int dy);
// Point i taken out of every channel, unless it is the first or last or only
// 3 points are left; the tables stay. True when deleted.
bool DeleteCurvePoint(CurveSet *set, int point);
// The table along the integer line between two level points, every x between
// them set, values clamped to 0..255.
void DrawFreehandLine(uint8_t *table, int x0, int y0, int x1, int y1);

// The densitometer's levels of a picked colour, one a channel of the model
// (red, green, blue for RGB and CMY; cyan, magenta, yellow, black; hue / 6,
// lightness, saturation), passed through the current set's tables when
// thruLut. Building a mask reads the alpha alone, through table 1. The count
// of levels.
int DensitometerLevels(const ImageControlParams &p, const ColorSwatch &s, bool thruLut, bool maskBuild, int levels[4]);

// What reading a LUT file found.
enum : int {
  LUT_READ = 0,     // the tables, and the points when the curve text was sound
  LUT_NOVALUE = 1,  // no readable value: nothing changed
};
// The LUT text read into the current set (and the HLS set unless the model is
// CMYK) of *p, then the curve text (null: none) into the points. Values keep
// their low 8 bits (numbers beyond 32 bits count as the nearest 32-bit value);
// a file cut short repeats its last value. Curve points stop at
// IC_MAXPOINTS; a point whose x lies outside 0..255 or does not increase
// makes the default points instead. *curveRead: the points came from the text.
int ParseLutText(const char *lut, size_t lutSize, const char *curve, size_t curveSize, ImageControlParams *p,
                 bool *curveRead);
// The LUT file's text of the current set (with the HLS tables appended for a
// non-CMYK model with HLS in use), and the curve file's text ("" unless the
// curve type is the curve).
std::string FormatLutText(const ImageControlParams &p);
std::string FormatCurveText(const ImageControlParams &p);

// The rows: count pixels of pixelBytes of src mapped into row (src itself,
// or another row: the copy and the map in one pass).
void ImageControlPixels(const ImageControlParams &p, const uint8_t *src, uint8_t *row, int count, int pixelBytes,
                        bool maskBuild);
inline void ImageControlPixels(const ImageControlParams &p, uint8_t *row, int count, int pixelBytes, bool maskBuild) {
  ImageControlPixels(p, row, row, count, pixelBytes, maskBuild);
}

// ---- Remap, hi-con, posterize, monochrome

// Hue, lightness and saturation tables: the new level, or 65535 outside the source range.
struct RemapTables {
  uint16_t planes[3][256];
};
void BuildRemapTables(const RemapParams &p, RemapTables *t);
void RemapPixels(const RemapTables &t, uint8_t *row, int count, int pixelBytes, bool maskBuild);

void HiConPixels(const HiConParams &p, uint8_t *row, int count, int pixelBytes, bool maskBuild);

// The posterize slots of a run: the chosen plane's levels first..last (with
// wrap, first..255 then 0..last), each a palette colour.
struct PosterizeSlots {
  std::vector<ColorSwatch> slots;
  int32_t plane, first, last;
  bool wrap;
};
// Spreads palette entries range[0]..range[1] over the plane's range.
// False when the slots cannot be allocated.
bool BuildPosterizeSlots(const PosterizeParams &p, const ColorSwatch *palette, PosterizeSlots *s);
// Spreads the palette's entries first..last (stepping toward last) over n
// slots (at most 258): with more entries than slots runs of entries are
// skipped, with more slots each entry fills a run of slots.
void DistributePalette(const ColorSwatch *palette, int first, int last, ColorSwatch *slots, int n);
// rgb: for a CMYK image the row converted to 4-byte RGB pixels, which the
// tests read; else null.
void PosterizePixels(const PosterizeSlots &s, uint8_t *row, int count, int pixelBytes, bool maskBuild,
                     const uint8_t *rgb);

void MonochromePixels(const MonochromeParams &p, uint8_t *row, int count, int pixelBytes, bool maskBuild);

// The run scheme remap and posterize share: longCount items over shortCount,
// runs[i] (shortCount entries) the items of the i-th short item.
void SpreadRuns(int longCount, int shortCount, int *runs);

// ---- Pixellate

// Reads pixels x0..x1 of image row y (rows outside replicated) into dest.
typedef int (*CellFetch)(void *context, uint8_t *dest, int x0, int x1, int y);
struct PixellateWork {
  PixellateParams p;
  int pixelBytes;
  int areaLeft, areaTop;  // the apply area's first column and row (align)
  bool first;             // the next row starts a call sequence
  int counter;            // rows since the grid's origin
  std::vector<uint8_t> cache, read;
  std::vector<uint64_t> sums;
};
// 0, or ZE_NOMEM when the span's cache cannot be sized.
int PixellateSetup(PixellateWork &w, const PixellateParams &p, int pixelBytes, int areaLeft, int areaTop);
// Output pixels x0..x1 of row y; rows count up from the bottom and the cells
// of an unaligned grid start at multiples of the cell size from row 0 and
// column 0, an aligned grid at the area's first row and column.
int PixellateComputeRow(PixellateWork &w, int y, int x0, int x1, uint8_t *out, CellFetch fetch, void *context);
