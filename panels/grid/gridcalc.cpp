// The grid's arithmetic without windows: unit forms, the snap, the lines a
// view shows and the colour bar's patch rules (gridcalc.h).
#include "panels/grid/gridcalc.h"
#include <algorithm>
#include <cstdlib>

// Converts grid spacing, origins and points between pixels and physical units, and works out
// snaps, visible line ranges and colour bar positions. GridConvertUnits and GridSetResolution
// bring a GridRecord's stored forms up to date, and the point functions then read those forms, not
// the entered values. GridSnapPoint takes a pixel point into units, finds its lines and returns to
// pixels to compare distances; CombineSnaps can then merge that result with a guide snap. No state
// is kept between calls.
int32_t RoundHalfAway(double v) { return (int32_t)(v < 0 ? v - 0.5 : v + 0.5); }

int UnitFormIndex(int32_t units, int32_t first) {
  const int32_t i = units - first;
  return i >= 0 && i < GRID_UNIT_FORMS ? (int)i : -1;
}

namespace {

int32_t DpiOrDefault(int32_t dpi) { return dpi < 1 ? GRID_DEFAULT_DPI : dpi; }

// Whole units of each form in one inch; pixels take the resolution.
const double kPerInch[GRID_UNIT_FORMS] = {0, 100, 254, 720};

}  // namespace

// unit must be 0 to 3, because it indexes forms before the switch can reject it. At 300 dpi, 100
// hundredths of an inch give 300 pixels, 254 tenths of a millimetre and 720 tenths of a point.
void ConvertUnitForms(int32_t v, int unit, int32_t dpi, int32_t forms[GRID_UNIT_FORMS]) {
  const double d = DpiOrDefault(dpi);
  forms[unit] = v;
  switch (unit) {
    case 0:
      forms[1] = RoundHalfAway(v / d * 100);
      forms[2] = RoundHalfAway(v / d * 254);
      forms[3] = RoundHalfAway(v / d * 720);
      break;
    case 1:
      forms[0] = RoundHalfAway(d * v * 0.01);
      forms[2] = RoundHalfAway(v * 254 * 0.01);
      forms[3] = RoundHalfAway(v * 720 * 0.01);
      break;
    case 2:
      // Pixels follow the rounded inches, so that the forms agree with one another.
      forms[1] = RoundHalfAway(v * (1.0 / 254) * 100);
      // At 300 dpi one tenth of a millimetre rounds to 0 hundredths of an inch, so it gives 0
      // pixels, where a direct conversion would give 1.
      forms[0] = RoundHalfAway(d * forms[1] * 0.01);
      forms[3] = RoundHalfAway(v * 2.835);
      break;
    case 3:
      forms[1] = RoundHalfAway(v * (1.0 / 720) * 100);
      forms[0] = RoundHalfAway(d * forms[1] * 0.01);
      forms[2] = RoundHalfAway(v * 0.35278);
      break;
    default: break;
  }
}

void GridConvertUnits(GridRecord *g, int flags) {
  if (!g) return;
  const int unit = UnitFormIndex(g->GridUnits, GRID_PIXELS);
  if (unit < 0) return;
  // Without GRID_CONVERT the copy runs from the stored forms to the entered values; below, it runs
  // the other way.
  if (!(flags & GRID_CONVERT)) {
    for (int a = 0; a < 2; a++) g->GridFrequency[a] = g->spacing[unit][a], g->GridOrigin[a] = g->origin[unit][a];
    return;
  }
  for (int a = 0; a < 2; a++)
    if (g->GridDpi[a] < 1) g->GridDpi[a] = GRID_DEFAULT_DPI;
  struct Entered {
    int bit;
    const int32_t *value;
    int32_t (*forms)[2];
    int axis;
  };
  // Each row pairs an entered value with its table of forms; the axis picks the column.
  const Entered entered[] = {{GRID_CONVERT_SPACING_X, &g->GridFrequency[0], g->spacing, 0},
                             {GRID_CONVERT_SPACING_Y, &g->GridFrequency[1], g->spacing, 1},
                             {GRID_CONVERT_ORIGIN_X, &g->GridOrigin[0], g->origin, 0},
                             {GRID_CONVERT_ORIGIN_Y, &g->GridOrigin[1], g->origin, 1}};
  for (const Entered &e : entered) {
    if (!(flags & e.bit)) continue;
    int32_t forms[GRID_UNIT_FORMS];
    // The record stores forms by unit, then axis, so one axis is gathered into a contiguous array
    // for ConvertUnitForms and scattered back afterwards.
    for (int u = 0; u < GRID_UNIT_FORMS; u++) forms[u] = e.forms[u][e.axis];
    ConvertUnitForms(*e.value, unit, g->GridDpi[e.axis], forms);
    for (int u = 0; u < GRID_UNIT_FORMS; u++) e.forms[u][e.axis] = forms[u];
  }
}

// The current unit's own form is left as it was, so entered values that matched it still do. Going
// from 300 to 600 dpi, a 150 pixel spacing stays 150 in pixels but becomes 300 when the unit is
// inches.
void GridSetResolution(GridRecord *g, const int32_t dpi[2]) {
  const bool pixels = g->GridUnits == GRID_PIXELS;
  for (int a = 0; a < 2; a++) {
    const int32_t d = DpiOrDefault(dpi[a]);
    // An unchanged axis is skipped, which spares its forms another rounding.
    if (d == g->GridDpi[a]) continue;
    g->GridDpi[a] = d;
    for (int32_t(*forms)[2] : {g->spacing, g->origin}) {
      int32_t f[GRID_UNIT_FORMS];
      for (int u = 0; u < GRID_UNIT_FORMS; u++) f[u] = forms[u][a];
      if (pixels)
        ConvertUnitForms(f[0], 0, d, f);
      else
        f[0] = RoundHalfAway(d * f[1] * 0.01);
      for (int u = 0; u < GRID_UNIT_FORMS; u++) forms[u][a] = f[u];
    }
  }
}

int32_t PixelToUnitForm(int32_t pixels, int unit, int32_t dpi) {
  // Also catches the -1 of an unknown unit, which is then treated as pixels.
  if (unit <= 0 || unit >= GRID_UNIT_FORMS) return pixels;
  return RoundHalfAway((double)pixels / DpiOrDefault(dpi) * kPerInch[unit]);
}

int32_t UnitFormToPixel(int32_t value, int unit, int32_t dpi) {
  // Keeps the zero entry of kPerInch from being used as a divisor.
  if (unit <= 0 || unit >= GRID_UNIT_FORMS) return value;
  return RoundHalfAway(value * (1.0 / kPerInch[unit]) * DpiOrDefault(dpi));
}

void GridPointToPixels(const GridRecord &g, int32_t height, int32_t *x, int32_t *y) {
  const int unit = UnitFormIndex(g.GridUnits, GRID_PIXELS);
  *x = UnitFormToPixel(*x, unit, g.GridDpi[0]);
  *y = UnitFormToPixel(*y, unit, g.GridDpi[1]);
  if (g.GridTopOrigin) *y = height - *y - 1;
}

void GridPointToUnits(const GridRecord &g, int32_t height, int32_t *x, int32_t *y) {
  const int unit = UnitFormIndex(g.GridUnits, GRID_PIXELS);
  // The flip counts pixel rows, so it comes before the conversion here and after it in
  // GridPointToPixels.
  if (g.GridTopOrigin) *y = height - *y - 1;
  *x = PixelToUnitForm(*x, unit, g.GridDpi[0]);
  *y = PixelToUnitForm(*y, unit, g.GridDpi[1]);
}

int32_t GridAxisSpacing(const GridRecord &g, int axis) {
  const int unit = UnitFormIndex(g.GridUnits, GRID_PIXELS);
  if (unit < 0) return 0;
  const int64_t s = g.spacing[unit][axis];
  // Widened to 64 bits because the magnitude of INT32_MIN does not fit in 32.
  return (int32_t)std::min<int64_t>(s < 0 ? -s : s, INT32_MAX);
}

// s must be above 0, as it divides. With origin 0 and spacing 10, 15 goes to 20 but -15 goes to
// -10, and -16 to -20.
int32_t NearestGridLine(int32_t u, int32_t origin, int32_t s) {
  const int64_t d = (int64_t)u - origin;
  // Halfway after the origin goes away from it, halfway before it towards
  // it; any other point to the nearer line on either side.
  const int64_t k = d >= 0 ? (d + s / 2) / s : -((-d + (s - 1) / 2) / s);
  return (int32_t)std::clamp<int64_t>(origin + k * s, INT32_MIN, INT32_MAX);
}

int32_t SnapTolerance(int32_t findRadius, int32_t num, int32_t den) {
  int64_t t = 2 * (int64_t)findRadius;
  // Multiplying before dividing keeps the fraction: radius 5 at 1 to 4 gives 40, while an enlarged
  // view keeps 10.
  if (num > 0 && den > num) t = t * den / num;
  return (int32_t)std::min<int64_t>(t, INT32_MAX);
}

int GridSnapPoint(const GridRecord &g, int32_t height, const int32_t tolerance[2], int32_t *x, int32_t *y) {
  const int32_t s[2] = {GridAxisSpacing(g, 0), GridAxisSpacing(g, 1)};
  // An unknown unit gives zero spacing on both axes, so it leaves here and unit is a valid index
  // below.
  if (!s[0] && !s[1]) return 0;
  const int unit = UnitFormIndex(g.GridUnits, GRID_PIXELS);
  int32_t u[2] = {*x, *y};
  GridPointToUnits(g, height, &u[0], &u[1]);
  for (int a = 0; a < 2; a++)
    if (s[a]) u[a] = NearestGridLine(u[a], g.origin[unit][a], s[a]);
  // Distances are compared in pixels, the measure of tolerance. The test is strict, so a tolerance
  // of 0 snaps nothing.
  GridPointToPixels(g, height, &u[0], &u[1]);
  int32_t *given[2] = {x, y};
  int bits = 0;
  for (int a = 0; a < 2; a++)
    if (s[a] && std::llabs((int64_t)*given[a] - u[a]) < tolerance[a]) *given[a] = u[a], bits |= 1 << a;
  return bits;
}

// Given 100, a grid line at 104 and a guide at 97, the guide wins by 3 to 4.
int CombineSnaps(int32_t givenX, int32_t givenY, int gridBits, int32_t gridX, int32_t gridY, int guideBits,
                 int32_t guideX, int32_t guideY, int32_t *x, int32_t *y) {
  const int32_t given[2] = {givenX, givenY}, grid[2] = {gridX, gridY}, guide[2] = {guideX, guideY};
  int32_t *out[2] = {x, y};
  for (int a = 0; a < 2; a++) {
    const bool byGrid = gridBits & (1 << a), byGuide = guideBits & (1 << a);
    if (byGrid && byGuide)
      *out[a] = std::llabs((int64_t)guide[a] - given[a]) < std::llabs((int64_t)grid[a] - given[a]) ? guide[a] : grid[a];
    else
      *out[a] = byGrid ? grid[a] : byGuide ? guide[a] : given[a];
  }
  return (gridBits | guideBits) & 3;
}

namespace {
// C++ division truncates towards zero; this takes one off for an inexact negative quotient, so -7
// / 2 gives -4. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

// The upper end is a ceiling, made by negating around FloorDiv. From 5 to 25 with origin 0 and
// spacing 10, the indexes are 0 to 3.
void GridLineSpan(int32_t lo, int32_t hi, int32_t origin, int32_t s, int64_t *first, int64_t *last) {
  if (lo > hi) std::swap(lo, hi);
  *first = FloorDiv((int64_t)lo - origin, s);
  *last = -FloorDiv(-((int64_t)hi - origin), s);
}

int ColorBarFit(int32_t *first, int32_t width, int32_t patch) {
  *first = std::clamp<int32_t>(*first, 0, COLORBAR_PATCHES - 1);
  if (patch <= 0) return 0;
  width = std::max<int32_t>(width, 0);
  // From first 250, a strip 95 wide with patches of 10 has only 6 entries left, so first moves
  // back to 246 and 10 are shown. The 64-bit count keeps the products from overflowing.
  int64_t n = COLORBAR_PATCHES - *first;
  while (*first > 0 && n * patch < width) --*first, ++n;
  while (n > 1 && (n - 1) * patch > width) n--;
  return (int)n;
}

int32_t ColorBarScroll(int32_t first, int32_t shown, int32_t step, int direction) {
  // From 240 with 10 shown, a step of 10 stops at 246. The outer limit holds the result at 0 if
  // shown exceeds the palette.
  if (direction > 0) return std::max<int32_t>(0, std::min<int32_t>(first + step, COLORBAR_PATCHES - shown));
  return std::max<int32_t>(0, first - step);
}

int32_t ColorBarPatchAt(int32_t first, int32_t x, int32_t patch) {
  if (patch <= 0) return std::clamp<int32_t>(first, 0, COLORBAR_PATCHES - 1);
  // A negative x counts as 0; with first 246 and patches of 10, x 37 gives entry 249.
  return std::clamp<int32_t>(first + std::max<int32_t>(x, 0) / patch, 0, COLORBAR_PATCHES - 1);
}
