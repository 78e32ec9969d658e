// The grid's arithmetic without windows: its record, the four unit forms
// (pixels, hundredths of an inch, tenths of a millimetre, tenths of a point)
// kept in step, the snap of a point, the first line a view shows, and the
// colour bar's patch rules. Portable: no windows.h.
#pragma once
#include <cstdint>

enum {
  GRID_ON = 31401,
  GRID_OFF = 31402,
  GRID_PIXELS = 31405,  // then inches, millimetres, points
  GRID_UNIT_FORMS = 4,
  GRID_DEFAULT_DPI = 300,
};
// GridFlag bits.
enum { GRID_INVERT = 1, GRID_BELOW_OBJECTS = 2 };
// GridConvertUnits flags: bit 0 converts the entered values whose bits are
// set; without it the current unit's forms are copied into the entered ones.
enum {
  GRID_CONVERT = 1,
  GRID_CONVERT_ORIGIN_X = 4,
  GRID_CONVERT_ORIGIN_Y = 8,
  GRID_CONVERT_SPACING_X = 16,
  GRID_CONVERT_SPACING_Y = 32,
  GRID_CONVERT_ALL = 61,
};

// 28 words, in this order. spacing and origin hold each value in the four
// unit forms (index GridUnits - GRID_PIXELS), x then y; GridFrequency and
// GridOrigin the values as entered in the current unit's form.
struct GridRecord {
  int32_t GridState;      // GRID_ON or GRID_OFF
  int32_t GridTopOrigin;  // 1: y counted from the image's top row
  int32_t GridShow;       // 1: drawn; 0: snaps unseen
  int32_t GridUnits;      // 31405 pixels, 31406 inches, 31407 millimetres, 31408 points
  int32_t spacing[GRID_UNIT_FORMS][2];
  int32_t origin[GRID_UNIT_FORMS][2];
  int32_t GridDpi[2];
  int32_t GridFrequency[2];
  int32_t GridOrigin[2];
  int32_t GridColor;  // 0x00RRGGBB
  int32_t GridFlag;   // GRID_INVERT, GRID_BELOW_OBJECTS
};
static_assert(sizeof(GridRecord) == 28 * sizeof(int32_t), "the grid record is 28 words");

// R(v): rounded half away from zero.
int32_t RoundHalfAway(double v);
// The form index of a unit counted from first (31405 for the grid, 31505 for
// the rulers), -1 outside the four.
int UnitFormIndex(int32_t units, int32_t first);
// The four forms of a value v entered in form unit (0-3) at dpi (below 1:
// 300): pixels, hundredths of an inch, tenths of a millimetre, tenths of a point.
void ConvertUnitForms(int32_t v, int unit, int32_t dpi, int32_t forms[GRID_UNIT_FORMS]);
// Keeps the record's forms in step (flags above); a unit outside the four
// changes nothing, a resolution below 1 becomes 300 first.
void GridConvertUnits(GridRecord *grid, int flags);
// A new resolution (below 1: 300) on each axis where it differs: the
// physical size stays (pixels recomputed from the inch forms) unless the
// unit is pixels, whose pixel size stays (the other forms recomputed).
void GridSetResolution(GridRecord *grid, const int32_t dpi[2]);
// A pixel coordinate in the stored form of unit (0-3) at dpi, and back.
int32_t PixelToUnitForm(int32_t pixels, int unit, int32_t dpi);
int32_t UnitFormToPixel(int32_t value, int unit, int32_t dpi);
// A point in the grid's unit form to image pixels (row 0 the bottom row of
// an image height rows high): GridTopOrigin counts y from the top.
void GridPointToPixels(const GridRecord &grid, int32_t height, int32_t *x, int32_t *y);
// An image point (row 0 the bottom) in the grid's unit form.
void GridPointToUnits(const GridRecord &grid, int32_t height, int32_t *x, int32_t *y);
// The spacing of an axis in the current unit's form as a distance: a
// negative spacing counts as its magnitude, 0 means no lines.
int32_t GridAxisSpacing(const GridRecord &grid, int axis);
// The grid line of value u (unit form) for lines at origin + k * spacing,
// spacing > 0: the nearer, a point halfway taking the one away from the
// origin after it and towards it before it (integer division).
int32_t NearestGridLine(int32_t u, int32_t origin, int32_t spacing);
// Snap tolerance in image pixels on an axis shown num window pixels to den
// image pixels: twice the find radius, scaled up when the view reduces.
int32_t SnapTolerance(int32_t findRadius, int32_t num, int32_t den);
// The grid's snap of an image point (row 0 the bottom): the grid position of
// each axis within its tolerance into x, y; bit 0 x, bit 1 y. An axis that
// does not snap keeps its value.
int GridSnapPoint(const GridRecord &grid, int32_t height, const int32_t tolerance[2], int32_t *x, int32_t *y);
// Grid and guides together, per axis: the one that snapped, both: the nearer
// to the given value, the grid on a tie. Returns the bits of both.
int CombineSnaps(int32_t givenX, int32_t givenY, int gridBits, int32_t gridX, int32_t gridY, int guideBits,
                 int32_t guideX, int32_t guideY, int32_t *x, int32_t *y);
// The line indexes k (line = origin + k * spacing, spacing > 0) of the lines
// from the last at or below lo to the first at or above hi; found by division
// so that far-off origins cost nothing.
void GridLineSpan(int32_t lo, int32_t hi, int32_t origin, int32_t spacing, int64_t *first, int64_t *last);

// The colour bar. Patches as wide as the strip is high; first is the first
// palette entry shown (0-255).
enum { COLORBAR_PATCHES = 256 };
// The patches a strip width wide shows: first pulled back so that the strip
// stays full at the palette's end; the count (the last may be cut) back.
int ColorBarFit(int32_t *first, int32_t width, int32_t patch);
// The first entry after an arrow: the left arrow (direction 1) moves the
// patches left by step, up to 256 - shown; the right arrow (-1) back to 0.
int32_t ColorBarScroll(int32_t first, int32_t shown, int32_t step, int direction);
// The palette entry under strip pixel x, 255 at most.
int32_t ColorBarPatchAt(int32_t first, int32_t x, int32_t patch);
