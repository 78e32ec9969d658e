// The rulers' and guides' arithmetic without windows (guidescalc.h): unit
// forms shared with the grid, the guide lists and the guides file's text.
#include "panels/grid/guidescalc.h"
#include "panels/grid/gridcalc.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps GuideUnitConvert's divisor at 1 or more when a record or caller holds no usable
// resolution.
int32_t DpiOrDefault(int32_t dpi) { return dpi < 1 ? GRID_DEFAULT_DPI : dpi; }

}  // namespace

void InitGuidesRecord(GuidesRecord *g) {
  // Zeroing comes first because the lines below set just the fields whose default is not 0; flags,
  // counts, origin and image size start at 0 this way.
  std::memset(g, 0, sizeof *g);
  g->RulerState = RULER_OFF;
  g->RulerShowGuides = 1;
  g->RulerUnits = RULER_PIXELS;
  g->RulerDpi[0] = g->RulerDpi[1] = GRID_DEFAULT_DPI;
  for (int32_t(&list)[GUIDES_MAX] : g->guides)
    for (int32_t &slot : list) slot = -1;
  g->RulerGuidesColor = 255;
  g->mark[0] = g->mark[1] = -1;
}

// Works in two directions. Without RULER_CONVERT the current unit's stored form is copied out to
// RulerOrigin; with it RulerOrigin is the source, and the forms of each axis named in flags are
// rebuilt from it. A null record or an unknown unit changes nothing.
void RulerConvertUnits(GuidesRecord *g, int flags) {
  if (!g) return;
  const int unit = UnitFormIndex(g->RulerUnits, RULER_PIXELS);
  if (unit < 0) return;
  if (!(flags & RULER_CONVERT)) {
    for (int a = 0; a < 2; a++) g->RulerOrigin[a] = g->origin[unit][a];
    return;
  }
  for (int a = 0; a < 2; a++) {
    // Comes before the flag test, so an unusable resolution is replaced even on an axis that is
    // not converted.
    if (g->RulerDpi[a] < 1) g->RulerDpi[a] = GRID_DEFAULT_DPI;
    if (!(flags & (a ? RULER_CONVERT_ORIGIN_Y : RULER_CONVERT_ORIGIN_X))) continue;
    int32_t forms[GRID_UNIT_FORMS];
    // origin is indexed by unit and then axis, while ConvertUnitForms takes one axis's forms in a
    // row; hence the copy out and back.
    for (int u = 0; u < GRID_UNIT_FORMS; u++) forms[u] = g->origin[u][a];
    ConvertUnitForms(g->RulerOrigin[a], unit, g->RulerDpi[a], forms);
    for (int u = 0; u < GRID_UNIT_FORMS; u++) g->origin[u][a] = forms[u];
  }
}

void RulerSetResolution(GuidesRecord *g, const int32_t dpi[2]) {
  for (int a = 0; a < 2; a++) {
    const int32_t d = DpiOrDefault(dpi[a]);
    // An axis whose resolution stays the same is skipped, so its forms are not rounded again.
    if (d == g->RulerDpi[a]) continue;
    g->RulerDpi[a] = d;
    int32_t f[GRID_UNIT_FORMS];
    for (int u = 0; u < GRID_UNIT_FORMS; u++) f[u] = g->origin[u][a];
    // The form the user typed in is the one that must survive. In pixels the other forms follow
    // from it; in another unit the pixel form alone is recomputed: 250 hundredths of an inch at
    // 300 dpi become 750 pixels.
    if (g->RulerUnits == RULER_PIXELS)
      ConvertUnitForms(f[0], 0, d, f);
    else
      f[0] = RoundHalfAway(d * f[1] * 0.01);
    for (int u = 0; u < GRID_UNIT_FORMS; u++) g->origin[u][a] = f[u];
  }
}

int32_t RulerUnitsToPixels(const GuidesRecord &g, int32_t value, int32_t resolution) {
  return UnitFormToPixel(value, UnitFormIndex(g.RulerUnits, RULER_PIXELS), resolution);
}

// Guide lists call this with mode 1 or 2 to read x or y values from a file's unit, and 5 or 6 to
// write them. Unit 0, or one out of range, returns the value as it came.
int32_t GuideUnitConvert(const GuidesRecord &g, int32_t value, int unit, int mode) {
  const double d = DpiOrDefault(g.RulerDpi[(mode & 1) ? 0 : 1]);
  if (unit <= 0 || unit >= GRID_UNIT_FORMS) return value;
  // Stored units per inch: hundredths of an inch, tenths of a millimetre, tenths of a point. Index
  // 0 is never used, since pixels returned above.
  static const double perInch[GRID_UNIT_FORMS] = {0, 100, 254, 720};
  // Values from a file may be anything: results are held within 32 bits.
  auto round = [](double v) { return RoundHalfAway(std::clamp(v, (double)INT32_MIN, (double)INT32_MAX)); };
  if (mode & 4) return round(value / d * perInch[unit]);
  // Millimetres and points go through rounded hundredths of an inch, as the
  // grid's forms do, so a file reads back the pixels it was written from.
  const double inches = unit == 1 ? value : round(value * (1.0 / perInch[unit]) * 100);
  return round(inches * d * 0.01);
}

// Guides stay in the order they were added, and duplicates are accepted. A full list or a negative
// count returns 0 and writes nothing.
int AddGuide(GuidesRecord *g, int list, int32_t value) {
  int32_t &n = g->count[list];
  if (n < 0 || n >= GUIDES_MAX) return 0;
  g->guides[list][n++] = value;
  return 1;
}

// Order is not kept: removing index 0 from 10, 20, 30 leaves 30, 20, so an index held for the last
// guide is stale afterwards.
void RemoveGuide(GuidesRecord *g, int list, int index) {
  int32_t &n = g->count[list];
  if (index < 0 || index >= n) return;
  g->guides[list][index] = g->guides[list][n - 1];
  g->guides[list][--n] = -1;
}

void ClearGuides(GuidesRecord *g) {
  for (int list = 0; list < 2; list++) {
    for (int32_t &slot : g->guides[list]) slot = -1;
    g->count[list] = 0;
  }
}

// imageSize is left as it was; the caller sets the new size afterwards, as ReadGuidesFile does, or
// a second call would scale from the old size again.
int RescaleGuideRanges(GuidesRecord *g, int32_t width, int32_t height, const int32_t first[2], const int32_t count[2]) {
  const int64_t from[2] = {g->imageSize[0], g->imageSize[1]}, to[2] = {width, height};
  if (from[0] < 1 || from[1] < 1) return -5;
  for (int list = 0; list < 2; list++) {
    const int end = std::min<int64_t>((int64_t)first[list] + count[list], GUIDES_MAX);
    for (int i = std::max(first[list], 0); i < end; i++) {
      int32_t &v = g->guides[list][i];
      // Half the divisor is added to round: guide 100 going from width 300 to 200 gives (20000 +
      // 150) / 300 = 67. The 64-bit sizes keep the product from overflowing.
      v = (int32_t)std::clamp<int64_t>((v * to[list] + from[list] / 2) / from[list], INT32_MIN, INT32_MAX);
    }
  }
  return 0;
}

// Within a list the first guide in reach wins, even if a later one is nearer; distance is compared
// between the two lists alone.
uint32_t HitTestGuideList(const GuidesRecord &g, int32_t x, int32_t y, const int32_t reach[2]) {
  const int32_t at[2] = {x, y};
  int found[2] = {-1, -1};
  // What is left of the reach after the distance. With reach 4 on both axes, distances 3 and 1
  // leave 1 and 3, so the horizontal guide wins; a tie goes to the vertical one.
  int64_t margin[2] = {0, 0};
  for (int list = 0; list < 2; list++) {
    const int n = std::clamp<int32_t>(g.count[list], 0, GUIDES_MAX);
    for (int i = 0; i < n && found[list] < 0; i++) {
      const int64_t d = std::llabs((int64_t)at[list] - g.guides[list][i]);
      if (d <= reach[list]) found[list] = i, margin[list] = reach[list] - d;
    }
  }
  // Both within reach: the one the point lies nearer to, relative to its reach.
  int list = found[0] < 0 ? 1 : found[1] < 0 ? 0 : margin[1] > margin[0] ? 1 : 0;
  if (found[list] < 0) return GUIDE_NONE | 2u << 16;
  return (uint32_t)found[list] | (uint32_t)(list + 1) << 16;
}

// The comparison is strict, so a tolerance of 0 never snaps, while HitTestGuideList accepts a
// distance equal to its reach. A coordinate without a near guide is left untouched.
int SnapPointToGuides(const GuidesRecord &g, const int32_t tolerance[2], int32_t *x, int32_t *y) {
  int32_t *at[2] = {x, y};
  int bits = 0;
  for (int list = 0; list < 2; list++) {
    const int n = std::clamp<int32_t>(g.count[list], 0, GUIDES_MAX);
    for (int i = 0; i < n; i++)
      if (std::llabs((int64_t)*at[list] - g.guides[list][i]) < tolerance[list]) {
        *at[list] = g.guides[list][i], bits |= 1 << list;
        // Stopping here matters: the coordinate has just moved, and going on could carry it from
        // guide to guide.
        break;
      }
  }
  return bits;
}

// Each step divides the next one, so a tick on a coarse step also lies on the finer ones;
// RulerTickLevel relies on this.
const int32_t kRulerSteps[RULER_STEP_LEVELS] = {5, 10, 50, 100};

// Picks the finest step whose ticks get at least 2 pixels. For 3000 units in a pane of 502, steps
// 5 and 10 give 600 and 300 ticks in 500 pixels, too many; 50 gives 60, so level 2 is returned.
int RulerStepChoice(int32_t units, int32_t paneLength, int32_t *step) {
  const int64_t room = (int64_t)paneLength - 2, span = std::llabs((int64_t)units);
  for (int k = 0; k < RULER_STEP_LEVELS; k++) {
    const int64_t n = span / kRulerSteps[k];
    // A span shorter than one step has n 0 and is accepted before the division.
    if (n == 0 || room / n >= 2) return *step = kRulerSteps[k], k;
  }
  int64_t s = kRulerSteps[RULER_STEP_LEVELS - 1];
  // Ends even for a tiny pane, because doubling finally exceeds the span and makes n 0. Example:
  // 10000 units in a pane of 102 settle on step 200.
  for (;;) {
    s *= 2;
    const int64_t n = span / s;
    if (n == 0 || room / n >= 2) break;
  }
  *step = (int32_t)std::min<int64_t>(s, INT32_MAX);
  return RULER_STEP_LEVELS - 1;
}

// Example: with k 1, offset 150 is no multiple of 100 but is one of 50, so its level is 2. Offset
// 0 is level 3.
int RulerTickLevel(int32_t offset, int k) {
  for (int j = RULER_STEP_LEVELS - 1; j > k; j--)
    if (offset % kRulerSteps[j] == 0) return j;
  return k;
}

std::string RulerLabel(int32_t offset, int unit) {
  static const int32_t divisor[GRID_UNIT_FORMS] = {1, 100, 10, 10};
  static const char *const suffix[GRID_UNIT_FORMS] = {"", "''", "mm", "pt"};
  if (unit < 0 || unit >= GRID_UNIT_FORMS) unit = 0;
  // The division drops fractions: 250 hundredths of an inch are labelled 2''.
  return std::to_string(offset / divisor[unit]) + suffix[unit];
}

namespace {

const char kHeader[] = "ZAN Ruler Guides";
const char kVersion[] = "Version 5.00";

// The file as text read by a stream in text mode: lines of at most 79
// characters, numbers as "%d" reads them, failure sticky at the end.
struct TextIn {
  // The position is shared by Line and Int, so numbers are read from where the header lines ended.
  // The bytes are borrowed and must outlive the reader.
  const uint8_t *p, *end;
  // A line of at most 79 characters without its line end (CR LF or LF).
  std::string Line() {
    std::string line;
    // The rest of a longer line stays unread and becomes the next line.
    while (p < end && line.size() < 79) {
      const char c = (char)*p++;
      if (c == '\n') break;
      if (c == '\r' && p < end && *p == '\n') continue;
      line += c;
    }
    return line;
  }
  // "%d": blanks skipped, a sign and digits; false at the end or before
  // anything else. Values beyond 32 bits are held at the nearest limit.
  bool Int(int32_t *v) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) p++;
    // The position moves only once a number is complete, so after a failure the next call meets
    // the same character and fails too.
    const uint8_t *q = p;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q >= end || *q < '0' || *q > '9') return false;
    int64_t n = 0;
    // Held one above INT32_MAX so that the lowest 32-bit value can still be read after a minus
    // sign, and long digit runs cannot overflow.
    for (; q < end && *q >= '0' && *q <= '9'; q++) n = std::min<int64_t>(n * 10 + (*q - '0'), (int64_t)INT32_MAX + 1);
    p = q;
    *v = (int32_t)std::clamp<int64_t>(negative ? -n : n, INT32_MIN, INT32_MAX);
    return true;
  }
};

// The line read against the text over the line's length, without regard to
// case; an empty line is no header.
bool HeaderMatches(const std::string &line, const char *text) {
  const size_t n = std::strlen(text);
  // A shortened header passes, as "zan ruler" does; one longer than the text fails.
  if (line.empty() || line.size() > n) return false;
  for (size_t i = 0; i < line.size(); i++) {
    char a = line[i], b = text[i];
    if (a >= 'a' && a <= 'z') a = (char)(a - 32);
    if (b >= 'a' && b <= 'z') b = (char)(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

// On -5 the output is untouched. On success count holds the announced numbers, which may exceed
// the values really stored.
int ParseGuidesFile(const uint8_t *data, size_t size, GuidesFile *f) {
  TextIn in = {data, data + size};
  if (!data || !HeaderMatches(in.Line(), kHeader) || !HeaderMatches(in.Line(), kVersion)) return -5;
  int32_t head[5];
  for (int32_t &v : head)
    if (!in.Int(&v)) return -5;
  if (head[0] < 0 || head[1] < 0 || head[4] < 0 || head[4] >= GRID_UNIT_FORMS) return -5;
  f->count[0] = head[0], f->count[1] = head[1], f->size[0] = head[2], f->size[1] = head[3], f->unit = head[4];
  for (int list = 0; list < 2; list++) {
    f->values[list].clear();
    // Every value the list announces is read; those past 256 can never fit
    // and are dropped, not taken for the next list.
    for (int32_t i = 0, v; i < f->count[list] && in.Int(&v); i++)
      if (i < GUIDES_MAX) f->values[list].push_back(v);
  }
  return 0;
}

// Example: merging 100 guides into a list of 200 gives start 200, fit 56 and the result 1.
// Announced counts are used here; PlaceGuides lowers fit to the values present.
int FitGuides(const GuidesRecord &g, const GuidesFile &f, int merge, int32_t start[2], int32_t fit[2]) {
  int cut = 0;
  for (int list = 0; list < 2; list++) {
    start[list] = merge ? std::clamp<int32_t>(g.count[list], 0, GUIDES_MAX) : 0;
    fit[list] = f.count[list];
    if ((int64_t)start[list] + fit[list] > GUIDES_MAX) fit[list] = GUIDES_MAX - start[list], cut = 1;
  }
  return cut;
}

// Expects start and fit from FitGuides, which keep start + fit within the list's 256 slots.
void PlaceGuides(GuidesRecord *g, const GuidesFile &f, const int32_t start[2], const int32_t fit[2],
                 int32_t placed[2]) {
  for (int list = 0; list < 2; list++) {
    const int32_t n = std::min<int32_t>(fit[list], (int32_t)f.values[list].size());
    for (int32_t i = 0; i < n; i++)
      g->guides[list][start[list] + i] = GuideUnitConvert(*g, f.values[list][i], f.unit, list ? 2 : 1);
    g->count[list] = start[list] + n;
    placed[list] = n;
  }
  g->imageSize[0] = f.size[0], g->imageSize[1] = f.size[1];
}

std::string FormatGuidesFile(const GuidesRecord &g) {
  const int32_t n[2] = {std::clamp<int32_t>(g.count[0], 0, GUIDES_MAX), std::clamp<int32_t>(g.count[1], 0, GUIDES_MAX)};
  if (!n[0] && !n[1]) return "";
  int unit = UnitFormIndex(g.RulerUnits, RULER_PIXELS);
  if (unit < 0) unit = 0;
  char line[80];
  std::snprintf(line, sizeof line, "%d %d %d %d %d\r\n", (int)n[0], (int)n[1], (int)g.imageSize[0], (int)g.imageSize[1],
                unit);
  std::string text = std::string(kHeader) + "\r\n" + kVersion + "\r\n" + line;
  // Each list ends its own line, even when empty.
  for (int list = 0; list < 2; list++) {
    for (int32_t i = 0; i < n[list]; i++)
      text += std::to_string(GuideUnitConvert(g, g.guides[list][i], unit, list ? 6 : 5)) + " ";
    text += "\r\n";
  }
  return text;
}
