// Photo CD tone curves: stock curves made from their telling values, the
// editor's Hermite segments through its control points, and the ".PLT" and
// ".PLC" curve files.
#include "formats/photocd/pcdcurves.h"
#include "core/util/paths.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Builds and edits 361-entry tables that map input levels 0..360 to bytes. One static block, made
// at first use, holds the stock tables and the editor's curve, and callers get pointers straight
// into it. Points and tables feed each other: default points sample y and slope from an existing
// table, while the Hermite code redraws a stretch of table from the points. The text parser
// therefore fills the table first, then takes the slopes of accepted points from it, and falls
// back to default points otherwise.
const int kDefaultX[] = {0, 45, 112, 180, 249, 316, 360};

struct Knot {
  int x, y;
};

// Stock curve n (1..9) through its knots: the telling values of curves 1, 4,
// 5 and 9 and, between them, a blend; 0 up to the curve's dark end, 255 from
// the input where it saturates (325 for curve 1 up to 334 for curve 9).
void MakeStockCurve(int n, uint8_t *out) {
  static const int tell[4][5] = {
      {26, 74, 118, 188, 244}, {2, 46, 87, 165, 239}, {0, 39, 78, 159, 238}, {0, 19, 53, 134, 232}};
  static const int at[5] = {0, 45, 90, 180, 270};
  const int(*a)[5], (*b)[5];
  double t;
  // Curves 1..4 blend the first two rows, 5..9 the last two. Curve 2 has t = 1/3, so its first
  // values are 26 - 8 = 18 and 74 - 9.33, rounded to 65.
  if (n <= 4)
    a = &tell[0], b = &tell[1], t = (n - 1) / 3.0;
  else
    a = &tell[2], b = &tell[3], t = (n - 5) / 4.0;
  const int zeroTo = n >= 5 ? 5 * (n - 4) : 0, full = 325 + ((n - 1) * 9 + 4) / 8;
  Knot knots[9];
  int k = 0;
  for (int i = 0; i < 5; i++) {
    knots[k++] = {at[i], (int)std::lround((*a)[i] + ((*b)[i] - (*a)[i]) * t)};
    if (i == 0 && zeroTo) knots[k++] = {zeroTo, 0};
  }
  knots[k++] = {full, 255};
  knots[k++] = {360, 255};
  for (int i = 0; i + 1 < k; i++)
    for (int x = knots[i].x; x <= knots[i + 1].x; x++) {
      const int dx = knots[i + 1].x - knots[i].x;
      // Rounded, except on the way to 255, which comes only at `full`.
      const int half = knots[i + 1].x == full ? 0 : dx / 2;
      out[x] = (uint8_t)(knots[i].y + ((knots[i + 1].y - knots[i].y) * (x - knots[i].x) + half) / dx);
    }
}

struct Curves {
  uint8_t stock[9][kPcdLevels];
  PcdCurveBlock editor;
};

Curves *AllCurves() {
  static Curves c;
  static std::once_flag once;
  // The linear table must exist before the points sample it, and the zeroed count makes that call
  // install the default x positions. The once flag covers this construction, not later edits
  // through the returned pointer.
  std::call_once(once, [] {
    for (int n = 1; n <= 9; n++) MakeStockCurve(n, c.stock[n - 1]);
    memset(&c.editor, 0, sizeof c.editor);
    for (int ch = 0; ch < kPcdChannels; ch++) {
      SetLinearPCDCurve(&c.editor, ch);
      SetDefaultPCDPoints(&c.editor, ch);
    }
  });
  return &c;
}

// c1 is the chord's slope. The factor t gives p0.y at p0, and the factor x - p1.x vanishes at p1,
// leaving p0.y + h * c1 = p1.y; c2 and c3 make the derivatives at both ends equal the stored
// slopes.
double Hermite(const PcdPoint &p0, const PcdPoint &p1, double x) {
  double h = p1.x - p0.x;
  if (h == 0) h = 1000.0;
  const double c0 = p0.y, c1 = (p1.y - p0.y) / h, c2 = (c1 - p0.slope) / h, c3 = (p1.slope - c2 * h - c1) / (h * h);
  const double t = x - p0.x;
  return c0 + t * (c1 + (x - p1.x) * (c2 + c3 * t));
}

}  // namespace

const uint8_t *PcdCurveValues(int number) {
  if (number >= 1 && number <= 9) return AllCurves()->stock[number - 1];
  if (number == kPcdCurveCustom) return AllCurves()->editor.curve[0];
  return nullptr;
}

PcdCurveBlock *PcdEditorCurves() { return &AllCurves()->editor; }

void SetLinearPCDCurve(PcdCurveBlock *b, int channel) {
  // The division truncates: 180 gives 127, and 255 is reached only at 360.
  for (int i = 0; i < kPcdLevels; i++) b->curve[channel][i] = (uint8_t)(i * 255 / 360);
}

double TwoPointSlope(double x0, double y0, double x1, double y1) { return x0 == x1 ? 1000.0 : (y1 - y0) / (x1 - x0); }

// Derivative at q of the parabola through three points, evenly spaced or not: (0,0), (1,1), (3,9)
// give 0.5 + 1.5 = 2, the slope of x squared at 1. A zero distance becomes 1000 to avoid dividing
// by zero.
double ThreePointSlope(const PcdPoint &p, const PcdPoint &q, const PcdPoint &r) {
  double a = p.x - q.x, b = p.x - r.x, c = q.x - r.x;
  if (a == 0) a = 1000.0;
  if (b == 0) b = 1000.0;
  if (c == 0) c = 1000.0;
  return c / (b * a) * p.y - (c - a) / (c * a) * q.y - a / (c * b) * r.y;
}

void SetDefaultPCDPoints(PcdCurveBlock *b, int channel) {
  // The count is shared by the channels, so x is replaced in each of them, while y and slope are
  // refreshed for the requested channel alone.
  if (b->count < 3) {
    b->count = (int32_t)(sizeof kDefaultX / sizeof kDefaultX[0]);
    for (int ch = 0; ch < kPcdChannels; ch++)
      for (int i = 0; i < b->count; i++) b->points[ch][i].x = kDefaultX[i];
  }
  const uint8_t *c = b->curve[channel];
  for (int i = 0; i < b->count; i++) {
    PcdPoint &p = b->points[channel][i];
    p.y = c[p.x];
    // Central difference: on the linear table x = 45 gives (32 - 31) / 2 = 0.5. End points at 0
    // and 360 would read outside the table; HermiteSpan gives them chord slopes instead.
    if (i > 0 && i < b->count - 1) p.slope = (float)TwoPointSlope(p.x - 1, c[p.x - 1], p.x + 1, c[p.x + 1]);
  }
}

void RecomputePCDCurve(PcdCurveBlock *b, int lo, int hi, int channel) {
  HermiteSpan(b->points[channel], b->count, lo, hi, b->curve[channel], kPcdLevels);
}

void HermiteSpan(PcdPoint *p, int n, int lo, int hi, uint8_t *c, int levels) {
  if (n < 2 || lo < 0 || hi >= n || lo >= hi) return;
  if (lo < 2) p[0].slope = (float)TwoPointSlope(p[0].x, p[0].y, p[1].x, p[1].y);
  if (hi > n - 2) p[n - 1].slope = (float)TwoPointSlope(p[n - 2].x, p[n - 2].y, p[n - 1].x, p[n - 1].y);
  for (int i = lo; i < hi; i++) {
    // Set before drawing, since Hermite reads it as the segment's right-hand slope. An inner point
    // at hi keeps its stored slope, which the segment beyond the span was drawn with.
    if (i < hi - 1) p[i + 1].slope = (float)ThreePointSlope(p[i], p[i + 1], p[i + 2]);
    // The right end is left to the next segment, or to the write after the loop. The clamp matters
    // because a cubic can overshoot its end points.
    for (int x = std::max(p[i].x, 0); x < p[i + 1].x && x < levels; x++)
      c[x] = (uint8_t)std::clamp((int)std::trunc(Hermite(p[i], p[i + 1], x) + 0.5), 0, 255);
  }
  c[std::clamp(p[hi].x, 0, levels - 1)] = (uint8_t)std::clamp(p[hi].y, 0, 255);
}

void PcdCompanionPath(const char *path, char *out, size_t size) {
  if (!size) return;
  const std::string s = PathWithoutExtension(path) + ".PLC";
  snprintf(out, size, "%s", s.c_str());
}

namespace {

bool ReadWhole(const char *path, std::string *out) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  fclose(f);
  return true;
}

// Next integer of the text from *at (blanks skipped), as "%d" reads it.
bool NextInt(const char *&at, const char *end, int *v) {
  while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) at++;
  const char *s = at;
  bool neg = false;
  if (at < end && (*at == '-' || *at == '+')) neg = *at++ == '-';
  if (at >= end || *at < '0' || *at > '9') {
    at = s;
    return false;
  }
  // The cap prevents overflow while the remaining digits are still consumed, so no tail is left to
  // be read as the next value.
  long long n = 0;
  while (at < end && *at >= '0' && *at <= '9') n = std::min(n * 10 + (*at++ - '0'), 1000000000LL);
  *v = (int)(neg ? -n : n);
  return true;
}

}  // namespace

void ParsePCDLutText(const char *values, size_t valuesSize, const char *companion, size_t companionSize,
                     PcdCurveBlock *b) {
  const char *at = values, *end = values + valuesSize;
  bool whole = true;
  for (int ch = 0; ch < kPcdChannels; ch++)
    for (int i = 0; i < kPcdLevels; i++) {
      int v = 255;
      if (!whole || !NextInt(at, end, &v)) whole = false, v = 255;
      b->curve[ch][i] = (uint8_t)std::clamp(v, 0, 255);
    }
  b->count = 0;
  bool good = whole && companion != nullptr;
  if (good) {
    // At most the 128 points the block holds, each x after the one before,
    // the first at 0 and the last at 360: anything else keeps none.
    PcdPoint got[kPcdChannels][kPcdMaxPoints];
    int n = 0;
    const char *line = companion, *stop = companion + companionSize;
    while (good && line < stop) {
      // NextInt skips line ends as blanks, so eol is its limit; otherwise a short line would take
      // numbers from the next.
      const char *eol = std::find(line, stop, '\n');
      const char *p = line;
      int x, y, found = 0;
      for (int ch = 0; ch < kPcdChannels && good; ch++) {
        if (!NextInt(p, eol, &x) || !NextInt(p, eol, &y)) break;
        found++;
        if (n == kPcdMaxPoints || x < 0 || x > 360 || (n > 0 && x <= got[ch][n - 1].x) || (n == 0 && x != 0))
          good = false;
        else
          got[ch][n] = {x, std::clamp(y, 0, 255), 0.0f};
      }
      if (found && found < kPcdChannels) good = false;
      // A line whose first pair cannot be read adds no point, so blank lines are passed over.
      if (good && found) n++;
      line = eol < stop ? eol + 1 : stop;
    }
    for (int ch = 0; ch < kPcdChannels && good; ch++) good = n >= 2 && got[ch][n - 1].x == 360;
    if (good) {
      b->count = n;
      for (int ch = 0; ch < kPcdChannels; ch++)
        for (int i = 0; i < n; i++) {
          PcdPoint &p = b->points[ch][i];
          p = got[ch][i];
          const uint8_t *c = b->curve[ch];
          if (p.x != 0 && p.x != 360) p.slope = (float)TwoPointSlope(p.x - 1, c[p.x - 1], p.x + 1, c[p.x + 1]);
        }
    }
  }
  if (!good) {
    // The zero count makes SetDefaultPCDPoints lay down the default x positions again.
    b->count = 0;
    for (int ch = 0; ch < kPcdChannels; ch++) SetDefaultPCDPoints(b, ch);
  }
}

int ReadPCDLutFile(const char *path, const char *companion, PcdCurveBlock *b) {
  std::string values, points;
  if (!ReadWhole(path, &values)) return -2;
  const bool hasCompanion = ReadWhole(companion, &points);
  ParsePCDLutText(values.data(), values.size(), hasCompanion ? points.data() : nullptr, points.size(), b);
  return 0;
}

int WritePCDLutFile(const char *path, const char *companion, const PcdCurveBlock *b, const char *mode) {
  FILE *f = fopen(path, mode);
  if (!f) return -2;
  bool ok = true;
  for (int ch = 0; ch < kPcdChannels; ch++) {
    for (int i = 0; i < kPcdLevels; i++) {
      if (i && i % 20 == 0) ok &= fputc('\n', f) != EOF;
      // A byte has at most three digits, so each field is exactly four characters with a leading
      // blank as separator; another count means a failed write.
      ok &= fprintf(f, "%4d", b->curve[ch][i]) == 4;
    }
    ok &= fputc('\n', f) != EOF;
  }
  // Closing flushes buffered output, so a write error may first appear here; the companion is then
  // not opened.
  ok &= fclose(f) == 0;
  if (!ok) return -2;
  FILE *g = fopen(companion, mode);
  if (!g) return -2;
  for (int i = 0; i < b->count && i < kPcdMaxPoints; i++) {
    for (int ch = 0; ch < kPcdChannels; ch++) ok &= fprintf(g, "%4d%4d", b->points[ch][i].x, b->points[ch][i].y) >= 8;
    ok &= fputc('\n', g) != EOF;
  }
  ok &= fclose(g) == 0;
  return ok ? 0 : -2;
}
