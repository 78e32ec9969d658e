// The colour-mapping kernels: look-up tables and their files, remap, hi-con,
// posterize, monochrome and pixellate, over plain rows.
#include "effects/colour/maps.h"
#include "core/runtime/results.h"
#include "core/util/pixels.h"
#include "formats/photocd/pcdcurves.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The argument is 64 bits wide so that the products of steep slopes in BuildLineTable reach the
// clamp before they are narrowed.
uint8_t Clamp255(int64_t v) { return (uint8_t)std::clamp<int64_t>(v, 0, 255); }

// The x positions DefaultCurvePoints lays out when a set has fewer than three points; they must
// stay increasing and within 0..255, since they index the tables directly.
const int kDefaultX[] = {0, 32, 80, 128, 176, 224, 255};

// CMYK tables come in fours; the RGB and HLS sets use three, and their fourth table is left alone
// by the callers that loop to this count.
int SetChannels(int set) { return set == IC_SET_CMYK ? 4 : 3; }

// The set a LUT file's first section fills: CMYK for the CMYK model, else RGB
// (files always hold the RGB tables first, the HLS tables after).
int FileSet(const ImageControlParams &p) { return p.model == IC_CMYK ? IC_SET_CMYK : IC_SET_RGB; }

// Whole numbers separated by white space, as "%d" reads them, but bounded:
// numbers beyond 32 bits count as the nearest 32-bit value, while `low`
// keeps the number's low 32 bits (its two's complement when negative), of
// which a table keeps the low byte. Reading stops for good at anything that
// is no number.
struct Scanner {
  const char *at, *end;
  bool stopped = false;
  uint32_t low = 0;
  // Returns false without touching *value once reading has stopped. A sign with no digit after it
  // also stops the scanner, and `at` then stays in front of the sign.
  bool Next(int32_t *value) {
    if (stopped) return false;
    while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) at++;
    const char *p = at;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (p >= end || *p < '0' || *p > '9') {
      stopped = true;
      return false;
    }
    int64_t v = 0;
    low = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++) {
      // Capping at 2^32 on each digit keeps v * 10 from overflowing however long the number is,
      // and still leaves v past the 32-bit range so that the final clamp takes effect.
      v = std::min<int64_t>(v * 10 + (*p - '0'), (int64_t)1 << 32);
      // Unsigned arithmetic wraps here by definition, so the low bits stay exact after v has hit
      // its cap. "300" leaves 300, whose low byte is 44; "-1" becomes 0xFFFFFFFF below, whose low
      // byte is 255.
      low = low * 10 + (uint32_t)(*p - '0');
    }
    at = p;
    v = negative ? -v : v;
    if (negative) low = 0u - low;
    *value = (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
    return true;
  }
};

// Reads up to channels x 256 values into set's tables; the count read. A
// section cut short repeats its last value when repeatLast.
int ReadTables(Scanner &s, CurveSet &set, int channels, bool repeatLast) {
  // Counts across channels, so value number k belongs to table k / 256 at entry k % 256. The
  // repeat below relies on that to find both the last value read and the gaps after it.
  int count = 0;
  int32_t v = 0;
  for (int c = 0; c < channels; c++)
    for (int i = 0; i < 256; i++) {
      if (!s.Next(&v)) {
        // Without a first value there is nothing to repeat, so an empty section leaves the tables
        // as they were. With 300 values and three channels, table 0 is whole, table 1 has 44
        // entries, and the other 468 take value number 299.
        if (repeatLast && count)
          for (int k = count; k < channels * 256; k++)
            set.tables[k / 256][k % 256] = set.tables[(count - 1) / 256][(count - 1) % 256];
        return count;
      }
      set.tables[c][i] = (uint8_t)s.low;
      count++;
    }
  return count;
}

// Sets the slope of one point in each channel to half the difference between the table entries on
// either side of it. The halving is in integers: neighbours 10 and 15 give 2. Points at 0 and 255
// lack a neighbour and keep the slope they have. The tables must be filled before this is called.
void PointSlopes(CurveSet &set, int channels, int index) {
  for (int c = 0; c < channels; c++) {
    CurvePoint &pt = set.points[c][index];
    if (pt.x > 0 && pt.x < 255) pt.slope = (float)((set.tables[c][pt.x + 1] - set.tables[c][pt.x - 1]) / 2);
  }
}

// The curve text's points into rgb (and hls once a -1 line switches to it).
// False when a point is unsound: x outside 0..255 or not increasing.
bool ReadPoints(Scanner &s, CurveSet &first, int channels, CurveSet *hls) {
  // Points are gathered a line at a time in pt and stored once the whole line is sound, so `set`
  // never holds a point with some channels missing.
  CurveSet *set = &first;
  int n = channels;
  set->pointCount = 0;
  // Starting at -1 lets the first point sit at x 0 while still passing the test that x increases.
  int lastX = -1;
  for (;;) {
    CurvePoint pt[4];
    bool switched = false;
    for (int c = 0; c < n; c++) {
      int32_t x, y;
      if (!s.Next(&x) || !s.Next(&y)) return true;  // the end, or a point cut short: not taken
      // The marker counts just at the start of a line and just once. With hls null, or after the
      // switch, -1 falls through to the range test and makes the text unsound.
      if (c == 0 && x == -1 && hls && set != hls) {
        // The HLS points follow: this pair's second number is their first x.
        set = hls, n = 3, set->pointCount = 0, lastX = -1, switched = true;
        x = y;
        if (!s.Next(&y)) return true;
      }
      if (x < 0 || x > 255) return false;
      pt[c] = {x, (int32_t)(s.low & 255), 0.0f};
    }
    (void)switched;
    if (pt[0].x <= lastX) return false;
    // The channels of a set share one list of x positions and one pointCount, so a line whose x
    // values differ between channels is refused.
    for (int c = 1; c < n; c++)
      if (pt[c].x != pt[0].x) return false;
    lastX = pt[0].x;
    // Points past the most a channel holds are read over, not stored.
    if (set->pointCount >= IC_MAXPOINTS) continue;
    for (int c = 0; c < n; c++) set->points[c][set->pointCount] = pt[c];
    PointSlopes(*set, n, set->pointCount);
    set->pointCount++;
  }
}

// Zeroing pointCount first makes the call for channel 0 lay out the default x positions; the calls
// after it find those points and just read their heights from the tables.
void DefaultPointsAll(CurveSet &set, int channels) {
  set.pointCount = 0;
  for (int c = 0; c < channels; c++) DefaultCurvePoints(&set, c);
}

void AppendTables(std::string &out, const CurveSet &set, int channels) {
  char cell[16];
  for (int c = 0; c < channels; c++) {
    for (int i = 0; i < 256; i++) {
      // Twenty numbers to a line, so a table takes thirteen lines, the last holding sixteen.
      if (i && i % 20 == 0) out += '\n';
      // A width of four leaves at least one space in front of a value up to 255, which is what
      // separates the numbers when Scanner reads them back.
      snprintf(cell, sizeof cell, "%4d", set.tables[c][i]);
      out += cell;
    }
    out += '\n';
  }
}

// Writes one line a point, with an x and y pair for each channel in turn: the order ReadPoints
// expects. The count is capped at what the arrays hold.
void AppendPoints(std::string &out, const CurveSet &set, int channels) {
  char cell[32];
  for (int i = 0; i < std::min(set.pointCount, (int32_t)IC_MAXPOINTS); i++) {
    for (int c = 0; c < channels; c++) {
      snprintf(cell, sizeof cell, "%4d%4d", set.points[c][i].x, set.points[c][i].y);
      out += cell;
    }
    out += '\n';
  }
}

}  // namespace

// ---- Tables

void IdentityTable(uint8_t *table) { BuildLineTable(table, 256, 0); }

// Fills the table with a line of slope s / 256, worked from the bright end down: k counts steps
// away from the entry that gets 255 when b is 0. A negative s walks the table from entry 0
// instead, which mirrors the line. With s 256 and b 0, step k gives (-128 - 256k) / 256 = -k, so
// entry 255 - k gets 255 - k, the identity.
void BuildLineTable(uint8_t *table, int s, int b) {
  const int64_t a = s < 0 ? -(int64_t)s : s;
  auto entry = [&](int k) -> uint8_t & { return table[s >= 0 ? 255 - k : k]; };
  // Up to a slope of one, b is added to the output. Beyond it b moves the line along the input
  // instead: a positive b holds the first b steps at 255, a negative one starts the fall -b steps
  // further on.
  if (a <= 256) {
    for (int k = 0; k < 256; k++) entry(k) = Clamp255((-128 - k * a) / 256 + b + 255);
    return;
  }
  int k = 0;
  for (; b > 0 && k < std::min(b, 256); k++) entry(k) = 255;
  // The -128 is half a unit of the 1/256 scale, as in the shallow case. With a 512 and b 0, step 1
  // has acc -640, and -640 / 256 + 255 is 253.
  int64_t acc = (int64_t)std::min(b, 0) * a - 128;
  for (; k < 256; k++, acc -= a) entry(k) = Clamp255(acc / 256 + 255);
}

// Turns a contrast of -100..100 into an angle of -90..90 degrees and returns its tangent times
// 256, the scale BuildLineTable takes. The ends are fixed values because the tangent has no limit
// there. Contrast 25 gives 22 whole degrees, tangent 0.404 and a slope of 103.
int ContrastSlope(int contrast) {
  const int angle = 90 * contrast / 100;
  double m;
  if (angle >= 90)
    m = 127.99;
  else if (angle <= -90)
    m = -127.99;
  else
    m = std::tan((angle % 360) * 0.01745329);
  return (int)(256 * m);
}

void BuildGammaTable(int gamma, uint8_t *table) {
  // k scales the power curve so that 255 maps to itself. For gamma 200, e is 0.5 and k about
  // 15.97, so entry 64 becomes 8 * 15.97 + 0.5, cut to 128. A gamma below 1 counts as 1, which
  // keeps the division sound.
  const double e = 100.0 / std::max(1, gamma), k = std::pow(255.0, 1 - e);
  table[0] = 0, table[255] = 255;
  for (int i = 1; i < 255; i++) table[i] = Clamp255((int64_t)(std::pow((double)i, e) * k + 0.5));
}

// `value` is the gamma for IC_GAMMA and the contrast for IC_LINE; brightness has a part in the
// line alone. For other curve types the table is left as it is, since its contents come from
// points or from freehand drawing.
void RebuildChannelTable(ImageControlParams *p, int value, int brightness, int channel) {
  if (!p || channel < 0 || channel > 3 || p->currentSet < 0 || p->currentSet > 2) return;
  uint8_t *table = p->sets[p->currentSet].tables[channel];
  if (p->curveType == IC_GAMMA)
    BuildGammaTable(value, table);
  else if (p->curveType == IC_LINE)
    BuildLineTable(table, ContrastSlope(value), brightness);
}

// The curve maths are the Photo CD tone curves': one implementation over both.
double ChordSlope(double x0, double y0, double x1, double y1) { return TwoPointSlope(x0, y0, x1, y1); }

// Carries the points over to the Photo CD type so that the overload taking PcdPoint does the work.
double ThreePointSlope(const CurvePoint &p0, const CurvePoint &p1, const CurvePoint &p2) {
  return ThreePointSlope(PcdPoint{p0.x, p0.y, p0.slope}, PcdPoint{p1.x, p1.y, p1.slope},
                         PcdPoint{p2.x, p2.y, p2.slope});
}

// Hands the channel's points to HermiteSpan in the Photo CD type together with the table it
// writes, then copies the slopes back so that the set keeps the ones the span was made with. x and
// y are not copied back.
void RecomputeCurveSpan(CurveSet *set, int channel, int first, int last) {
  if (!set || channel < 0 || channel > 3) return;
  const int n = std::clamp(set->pointCount, 0, (int32_t)IC_MAXPOINTS);
  PcdPoint points[IC_MAXPOINTS];
  CurvePoint *pt = set->points[channel];
  for (int i = 0; i < n; i++) points[i] = {pt[i].x, pt[i].y, pt[i].slope};
  HermiteSpan(points, n, first, last, set->tables[channel], 256);
  for (int i = 0; i < n; i++) pt[i].slope = points[i].slope;
}

// Maps levels 0..255 onto a graph inset by one pixel, with level 0 of y at the bottom. At a width
// and height of 258, w and h are 255, so x lands on x + 1 and y on 256 - y. Sizes under 4 count as
// 4 to keep the divisors in MouseToLevel above zero.
void LevelToPixel(const CurveGraph &g, int x, int y, int *px, int *py) {
  const int w = std::max(4, g.width) - 3, h = std::max(4, g.height) - 3;
  if (g.inverted) x = 255 - x, y = 255 - y;
  *px = (x * w + 127) / 255 + 1;
  *py = h - (y * h + 127) / 255 + 1;
}

// The inverse of LevelToPixel, with rounding by half the divisor. The results are not clamped: a
// mouse outside the graph gives levels outside 0..255, so callers must check them before indexing
// a table.
void MouseToLevel(const CurveGraph &g, int mx, int my, int *x, int *y) {
  const int w = std::max(4, g.width) - 3, h = std::max(4, g.height) - 3;
  *x = ((mx - 1) * 255 + w / 2) / w;
  *y = 255 - ((my - 1) * 255 + h / 2) / h;
  if (g.inverted) *x = 255 - *x, *y = 255 - *y;
}

// Bit 16 of the mask selects every channel at once; the bits below it select channels 0 to 3
// singly.
bool ChannelSelected(int channelMask, int channel) { return (channelMask & 16) || (channelMask & (1 << channel)); }

// Returns the index of the point under the mouse, or -1, in which case *channel is not written.
// Distances are measured in levels, not pixels.
int HitCurvePoint(const CurveGraph &g, const CurveSet &set, int channelMask, int channels, int mx, int my,
                  int *channel) {
  int x, y, hit = -1;
  MouseToLevel(g, mx, my, &x, &y);
  const int n = std::clamp(set.pointCount, 0, (int32_t)IC_MAXPOINTS);
  // A later hit overwrites an earlier one, so going down from the highest channel makes the lowest
  // selected channel win where points overlap. Inside one channel the first point found wins.
  for (int c = std::min(channels, 4) - 1; c >= 0; c--) {
    if (!ChannelSelected(channelMask, c)) continue;
    for (int i = 0; i < n; i++) {
      const int dx = set.points[c][i].x - x, dy = set.points[c][i].y - y;
      // A radius of a little under six levels: offsets of 4 and 4 give 32 and hit, while 0 and 6
      // give 36 and miss.
      if (dx * dx + dy * dy < 33) {
        hit = i, *channel = c;
        break;
      }
    }
  }
  return hit;
}

// Inserts a point where the mouse is near a selected channel's curve and returns its index, or -1
// if none was added. The new points are read off the tables, so the curve itself does not change
// and needs no recompute.
int AddCurvePoint(const CurveGraph &g, CurveSet *set, int channelMask, int channels, int mx, int my) {
  const int n = set->pointCount;
  // Two end points are needed for the new one to fall between, and one slot must be free for the
  // shift below.
  if (n < 2 || n >= IC_MAXPOINTS) return -1;
  int x, y;
  MouseToLevel(g, mx, my, &x, &y);
  y = std::clamp(y, 0, 255);
  const CurvePoint *pts = set->points[0];
  // New points go strictly between the end points. With those inside 0..255 this also keeps x - 1
  // and x + 1 within the table for the slope.
  if (x <= pts[0].x || x >= pts[n - 1].x || x < 0 || x > 255) return -1;
  int after = -1;
  for (int i = 0; i < n; i++) {
    if (pts[i].x == x) return -1;
    if (pts[i].x < x) after = i;
  }
  bool near = false;
  // The mouse must be within four levels of the curve of at least one selected channel.
  for (int c = 0; c < std::min(channels, 4); c++)
    if (ChannelSelected(channelMask, c) && std::abs(set->tables[c][x] - y) < 5) near = true;
  if (!near || after < 0) return -1;
  const int at = after + 1;
  // All four channels take the point, whatever the mask and `channels` say, because they share
  // pointCount and the x positions; skipping one would put its points out of step.
  for (int c = 0; c < 4; c++) {
    CurvePoint *p = set->points[c];
    memmove(p + at + 1, p + at, sizeof(CurvePoint) * (size_t)(n - at));
    const uint8_t *t = set->tables[c];
    p[at] = {x, t[x], (float)((t[x + 1] - t[x - 1]) / 2)};
  }
  set->pointCount = n + 1;
  return at;
}

// Moves a point up or down by dy pixels in the selected channels and redraws the curve around it.
// x stays put, so the order of points and the x positions shared between channels hold.
void DragCurvePoint(const CurveGraph &g, CurveSet *set, int channelMask, int channels, int point, int dy) {
  const int n = set->pointCount, h = std::max(4, g.height) - 3;
  if (point < 0 || point >= n) return;
  // Pixels become levels, rounded to nearest with halves away from zero, so equal drags up and
  // down cancel. Screen y grows downwards, hence the sign change below for a graph that is not
  // inverted.
  int d = (dy * 255 + (dy < 0 ? -h / 2 : h / 2)) / h;
  if (!g.inverted) d = -d;
  // The span reaches two points to either side and is cut at the ends: of seven points, dragging
  // point 3 recomputes 1 to 5, dragging point 0 recomputes 0 to 2.
  const int first = std::max(point - 2, 0), last = std::min(point + 2, n - 1);
  for (int c = 0; c < std::min(channels, 4); c++) {
    if (!ChannelSelected(channelMask, c)) continue;
    CurvePoint &p = set->points[c][point];
    p.y = std::clamp(p.y + d, 0, 255);
    RecomputeCurveSpan(set, c, first, last);
  }
}

// Removes a point from all four channels to keep them in step. The end points cannot go, and at
// least three points remain, the fewest DefaultCurvePoints accepts without laying out a new list.
// The tables are not touched; RecomputeCurveSpan is what brings them into line.
bool DeleteCurvePoint(CurveSet *set, int point) {
  const int n = set->pointCount;
  if (n < 4 || point <= 0 || point >= n - 1) return false;
  for (int c = 0; c < 4; c++)
    memmove(set->points[c] + point, set->points[c] + point + 1, sizeof(CurvePoint) * (size_t)(n - point - 1));
  set->pointCount = n - 1;
  return true;
}

// Draws a straight line into the table with integer steps. Ends may come in either order, since a
// stroke can run leftwards; a stroke within one column sets that entry to y0.
void DrawFreehandLine(uint8_t *table, int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
  x0 = std::clamp(x0, 0, 255), x1 = std::clamp(x1, 0, 255);
  const int dx = x1 - x0, dy = y1 - y0;
  if (dx == 0) {
    table[x0] = (uint8_t)std::clamp(y0, 0, 255);
    return;
  }
  // Each column moves y by q, and the remainder r gathers in error until it is worth one more
  // level. From (0, 10) to (4, 12), q is 0 and r is 2; error starts at 2, and the columns get 10,
  // 11, 11, 12, 12. Starting at half of dx centres the steps.
  const int q = dy / dx, r = dy % dx;
  int error = r < 0 ? -(dx / 2) : dx / 2, y = y0;
  for (int x = x0; x <= x1; x++) {
    table[x] = (uint8_t)std::clamp(y, 0, 255);
    y += q, error += r;
    if (std::abs(error) >= dx) {
      y += r < 0 ? -1 : 1;
      error += r < 0 ? dx : -dx;
    }
  }
}

// Fills levels with the swatch's components for the current model, passed through the current
// set's tables if thruLut, and returns how many were filled. Entries beyond that count are not
// written.
int DensitometerLevels(const ImageControlParams &p, const ColorSwatch &s, bool thruLut, bool maskBuild, int levels[4]) {
  const CurveSet &set = p.sets[std::clamp(p.currentSet, 0, 2)];
  if (maskBuild) {
    // Table 1 of the RGB set is the one ImageControlPixels applies to a mask, so the reading
    // agrees with what the row will get.
    levels[0] = thruLut ? p.sets[IC_SET_RGB].tables[1][s.alpha] : s.alpha;
    return 1;
  }
  int n = 3;
  if (p.model == IC_CMYK)
    levels[0] = s.cyan, levels[1] = s.magenta, levels[2] = s.yellow, levels[3] = s.black, n = 4;
  else if (p.model == IC_HLS)
    levels[0] = s.hue, levels[1] = s.lightness, levels[2] = s.saturation;
  else
    levels[0] = s.red, levels[1] = s.green, levels[2] = s.blue;
  if (thruLut)
    for (int c = 0; c < n; c++) levels[c] = set.tables[c][levels[c]];
  return n;
}

// Fits the channel's points to its table: y is read at each x. With fewer than three points, the
// default seven are laid out first in all four channels, with y 0 for the others until this is
// called for them too.
void DefaultCurvePoints(CurveSet *set, int channel) {
  if (!set || channel < 0 || channel > 3) return;
  if (set->pointCount < 3) {
    set->pointCount = 7;
    for (int c = 0; c < 4; c++)
      for (int i = 0; i < 7; i++) set->points[c][i] = {kDefaultX[i], 0, 0.0f};
  }
  const uint8_t *table = set->tables[channel];
  for (int i = 0; i < set->pointCount; i++) {
    CurvePoint &pt = set->points[channel][i];
    pt.y = table[pt.x];
    // The end points keep the slope they have; the x test also guards the look-ups on either side
    // of the point.
    if (i > 0 && i < set->pointCount - 1 && pt.x > 0 && pt.x < 255)
      pt.slope = (float)((table[pt.x + 1] - table[pt.x - 1]) / 2);
  }
}

// Slot 4 of each setting holds the mean over the first n channels, the value for all channels
// together. Halves round away from zero: with four channels a sum of 2 gives 1 and a sum of -2
// gives -1.
void ImageControlMeans(CurveSet *set, int n) {
  if (!set || n < 1) return;
  auto mean = [n](const int32_t *v) {
    int sum = 0;
    for (int c = 0; c < n; c++) sum += v[c];
    return sum >= 0 ? (sum + n / 2) / n : (sum - n / 2) / n;
  };
  set->contrast[4] = mean(set->contrast);
  set->brightness[4] = mean(set->brightness);
  set->gamma[4] = mean(set->gamma);
}

void ResetImageControl(ImageControlParams *p) {
  if (!p || p->currentSet < 0 || p->currentSet > 2) return;
  CurveSet &set = p->sets[p->currentSet];
  const int n = SetChannels(p->currentSet);
  // Either sign of "all channels" will do: bit 16 of the mask or channel number 4.
  const bool all = (p->channelMask & 16) || p->channel == 4;
  for (int c = 0; c < n; c++) {
    if (!all && !(p->channelMask & (1 << c))) continue;
    IdentityTable(set.tables[c]);
    set.contrast[c] = 50, set.brightness[c] = 0, set.gamma[c] = 100;
  }
  if (p->curveType == IC_CURVE) {
    // Only a reset of all channels may drop the point list, because the x positions are shared. A
    // partial reset keeps them and lets DefaultCurvePoints move the chosen channels' points onto
    // the identity table. The tables must be reset before this step.
    if (all) set.pointCount = 0;
    for (int c = 0; c < n; c++)
      if (all || (p->channelMask & (1 << c))) DefaultCurvePoints(&set, c);
  }
  ImageControlMeans(&set, n);
}

void InitImageControl(ImageControlParams *p) {
  if (!p) return;
  // Every set gets neutral tables, not just the current one, since the row code picks its set by
  // model and not by currentSet.
  for (CurveSet &set : p->sets) {
    for (int c = 0; c < 4; c++) IdentityTable(set.tables[c]);
    for (int c = 0; c < 5; c++) set.contrast[c] = 50, set.brightness[c] = 0, set.gamma[c] = 100;
    set.pointCount = 0;
  }
  // Relies on IC_LINE and IC_FREE being the first and last curve types; a value outside them falls
  // back to a line.
  if (p->curveType < IC_LINE || p->curveType > IC_FREE) p->curveType = IC_LINE;
  if (p->model != IC_RGB && p->model != IC_CMY && p->model != IC_HLS && p->model != IC_CMYK) p->model = IC_RGB;
  p->channelMask = 31, p->channel = 4, p->hlsInUse = 0;
  p->currentSet = p->model == IC_HLS ? IC_SET_HLS : p->model == IC_CMYK ? IC_SET_CMYK : IC_SET_RGB;
  p->channels = p->model == IC_CMYK ? 4 : 3;
  p->state |= IC_TABLESREADY;
}

// ---- LUT and curve files

int ParseLutText(const char *lut, size_t lutSize, const char *curve, size_t curveSize, ImageControlParams *p,
                 bool *curveRead) {
  // Set before any early return, so a caller that passes curveRead gets an answer on failure as
  // well.
  if (curveRead) *curveRead = false;
  if (!p) return LUT_NOVALUE;
  const int setIndex = FileSet(*p), channels = SetChannels(setIndex);
  // Read into copies: a file without a value changes nothing.
  std::unique_ptr<CurveSet> set(new (std::nothrow) CurveSet(p->sets[setIndex]));
  std::unique_ptr<CurveSet> hls(new (std::nothrow) CurveSet(p->sets[IC_SET_HLS]));
  if (!set || !hls) return LUT_NOVALUE;
  // A null lut gives an empty range, which reads no value and ends as LUT_NOVALUE.
  Scanner s{lut, lut + (lut ? lutSize : 0)};
  const int read = ReadTables(s, *set, channels, true);
  if (read == 0) return LUT_NOVALUE;
  // Curve points are considered just when the first section is whole; a table padded with its last
  // value would not match them.
  bool readCurve = read == channels * 256;
  bool hlsInUse = false;
  if (p->model != IC_CMYK && readCurve) {
    // No HLS section at all is fine and leaves HLS out of use. One that breaks off part way is
    // dropped, and the curve text is dropped with it.
    const int hlsRead = ReadTables(s, *hls, 3, false);
    hlsInUse = hlsRead == 3 * 256;
    if (hlsRead && !hlsInUse) readCurve = false;
  }
  bool pointsRead = false;
  if (readCurve && curve) {
    Scanner c{curve, curve + curveSize};
    // The points go into further copies, made after the tables were read so that PointSlopes sees
    // the new tables. If the text turns out unsound, these copies are discarded and the tables
    // already read survive.
    std::unique_ptr<CurveSet> a(new (std::nothrow) CurveSet(*set)), b(new (std::nothrow) CurveSet(*hls));
    if (a && b && ReadPoints(c, *a, channels, hlsInUse ? b.get() : nullptr) && a->pointCount >= 3) {
      *set = *a;
      if (hlsInUse) *hls = *b;
      pointsRead = true;
    }
  }
  // Without usable points, default ones are read off the new tables, so points and tables agree
  // either way.
  if (!pointsRead) DefaultPointsAll(*set, channels);
  if (hlsInUse && (!pointsRead || hls->pointCount < 3)) DefaultPointsAll(*hls, 3);
  // From here nothing can fail, so the parameters change in one go.
  p->sets[setIndex] = *set;
  if (p->model != IC_CMYK) {
    p->hlsInUse = hlsInUse;
    if (hlsInUse) p->sets[IC_SET_HLS] = *hls;
  }
  if (curveRead) *curveRead = pointsRead;
  return LUT_READ;
}

// Writes the sections in the order ParseLutText reads them. The HLS tables go out only while in
// use, as their presence in the text is what turns hlsInUse on again.
std::string FormatLutText(const ImageControlParams &p) {
  std::string out;
  const int set = FileSet(p);
  AppendTables(out, p.sets[set], SetChannels(set));
  if (p.model != IC_CMYK && p.hlsInUse) AppendTables(out, p.sets[IC_SET_HLS], 3);
  return out;
}

std::string FormatCurveText(const ImageControlParams &p) {
  std::string out;
  // Other curve types have no points worth keeping, so the text is empty.
  if (p.curveType != IC_CURVE) return out;
  const int set = FileSet(p);
  AppendPoints(out, p.sets[set], SetChannels(set));
  if (p.model != IC_CMYK && p.hlsInUse) {
    // The line that makes ReadPoints switch to the HLS set.
    out += "  -1\n";
    AppendPoints(out, p.sets[IC_SET_HLS], 3);
  }
  return out;
}

// ---- The image control row

namespace {

// Bytes 2, 1, 0 (and 3 when N is 4) of every PB-byte pixel of src through
// t0, t1, t2 (and t3) into dst (src itself, or another row of as many
// pixels; the bytes past the tables are copied). Four pixels are loaded
// before any is stored and the tables cannot alias the row, so the look-ups
// run side by side; no branch or call a pixel.
template <int PB, int N>
void MapChannels(const uint8_t *src, uint8_t *dst, size_t count, const uint8_t *__restrict t0,
                 const uint8_t *__restrict t1, const uint8_t *__restrict t2, const uint8_t *__restrict t3) {
  static_assert(N == 3 || N == 4, "three or four tables");
  if (src != dst) memcpy(dst, src, count * PB);
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    uint8_t *px = dst + i * PB;
    uint8_t v[4][N];
    for (int k = 0; k < 4; k++)
      for (int c = 0; c < N; c++) v[k][c] = px[k * PB + c];
    for (int k = 0; k < 4; k++) {
      // Tables run opposite to the bytes: t0 serves byte 2 and t2 byte 0, because pixels are
      // stored blue first, or yellow first for inks.
      px[k * PB] = t2[v[k][0]], px[k * PB + 1] = t1[v[k][1]], px[k * PB + 2] = t0[v[k][2]];
      if (N == 4) px[k * PB + 3] = t3[v[k][3]];
    }
  }
  for (; i < count; i++) {
    uint8_t *px = dst + i * PB;
    px[0] = t2[px[0]], px[1] = t1[px[1]], px[2] = t0[px[2]];
    if (N == 4) px[3] = t3[px[3]];
  }
}

// Four-byte pixels from src into dst through three tables: each table
// widened to 32-bit entries already shifted into their byte, so a pixel is
// one load, three look-ups or-ed together with its alpha, and one store. One
// pass when src is another row: the copy and the map at once.
void MapChannels4(const uint8_t *src, uint8_t *dst, size_t count, const uint8_t *__restrict t0,
                  const uint8_t *__restrict t1, const uint8_t *__restrict t2) {
  size_t i = 0;
  // Short rows are not worth widening the tables for.
  if (count < 256) {
    for (; i < count; i++) {
      const uint8_t *s = src + i * 4;
      uint8_t *px = dst + i * 4;
      const uint8_t b = t2[s[0]], g = t1[s[1]], r = t0[s[2]], a = s[3];
      px[0] = b, px[1] = g, px[2] = r, px[3] = a;
    }
    return;
  }
  // Pixels read as little-endian words: blue in the low byte, alpha the high.
  uint32_t w0[256], w1[256], w2[256];
  // Shifting in advance lets the three results be joined with a plain or. For a table 0 value of
  // 0x12 the entry is 0x120000, already in the red byte.
  for (int k = 0; k < 256; k++) w0[k] = (uint32_t)t0[k] << 16, w1[k] = (uint32_t)t1[k] << 8, w2[k] = t2[k];
  for (; i + 4 <= count; i += 4) {
    uint32_t v[4], o[4];
    // memcpy avoids any demand on the row's alignment, and loading all four pixels before storing
    // keeps the loop right when src and dst are the same row.
    memcpy(v, src + i * 4, sizeof v);
    for (int k = 0; k < 4; k++)
      o[k] = (v[k] & 0xFF000000u) | w2[v[k] & 255] | w1[(v[k] >> 8) & 255] | w0[(v[k] >> 16) & 255];
    memcpy(dst + i * 4, o, sizeof o);
  }
  for (; i < count; i++) {
    uint32_t v;
    memcpy(&v, src + i * 4, 4);
    v = (v & 0xFF000000u) | w2[v & 255] | w1[(v >> 8) & 255] | w0[(v >> 16) & 255];
    memcpy(dst + i * 4, &v, 4);
  }
}

}  // namespace

// Maps one row through the tables of the model's set, then through the HLS tables if those are in
// use. src may be row itself. For a mask, just the last byte of each pixel is mapped, through
// table 1 of the RGB set.
void ImageControlPixels(const ImageControlParams &p, const uint8_t *src, uint8_t *row, int count, int pb,
                        bool maskBuild) {
  if (count <= 0) return;
  if (maskBuild) {
    if (src != row) memcpy(row, src, (size_t)count * pb);
    const uint8_t *t = p.sets[IC_SET_RGB].tables[1];
    for (int i = 0; i < count; i++) row[(size_t)i * pb + pb - 1] = t[row[(size_t)i * pb + pb - 1]];
    return;
  }
  if (p.model == IC_CMYK) {
    const CurveSet &s = p.sets[IC_SET_CMYK];
    // Black is the fourth byte of a CMYK pixel only; a 4-byte one keeps its alpha.
    if (pb == 5)
      MapChannels<5, 4>(src, row, (size_t)count, s.tables[0], s.tables[1], s.tables[2], s.tables[3]);
    else
      MapChannels4(src, row, (size_t)count, s.tables[0], s.tables[1], s.tables[2]);
    return;
  }
  const CurveSet &s = p.sets[IC_SET_RGB];
  if (pb == 5)
    MapChannels<5, 3>(src, row, (size_t)count, s.tables[0], s.tables[1], s.tables[2], nullptr);
  else
    MapChannels4(src, row, (size_t)count, s.tables[0], s.tables[1], s.tables[2]);
  // The HLS step works on row, not src, so it sees colours the RGB tables have already changed.
  if (!p.hlsInUse) return;
  const CurveSet &h = p.sets[IC_SET_HLS];
  for (int i = 0; i < count; i++) {
    uint8_t *px = row + (size_t)i * pb;
    int hue, lit, sat, r, g, b;
    RGBtoHLS(px[2], px[1], px[0], &hue, &lit, &sat);
    // A grey has no hue and comes back negative; its hue and saturation look-ups are skipped and
    // lightness alone is mapped.
    if (hue >= 0) {
      // Tables hold hue in 256 steps of six. Adding t >> 8 stretches 0..1530 to the full 0..1535:
      // an entry of 255 gives 1530 + 5, and 128 gives 768 + 3.
      const int t = 6 * h.tables[0][hue / 6];
      hue = t + (t >> 8);
      sat = h.tables[2][sat];
    }
    lit = h.tables[1][lit];
    HLStoRGB(&r, &g, &b, hue, lit, sat);
    px[0] = (uint8_t)b, px[1] = (uint8_t)g, px[2] = (uint8_t)r;
  }
}

// ---- Runs

void SpreadRuns(int longCount, int shortCount, int *runs) {
  if (shortCount < 1 || !runs) return;
  const int q = longCount / shortCount;
  // The leftover share of each run in 1/256 units. For 10 over 4, q is 2 and f is 128; acc passes
  // 256 on every second run, giving 2, 3, 2, 3.
  const int f = ((longCount % shortCount) * 256 + shortCount / 2) / shortCount;
  int acc = f, left = longCount;
  for (int i = 0; i < shortCount; i++) {
    int extra = q - 1;
    if (acc >= 256) acc -= 256, extra = q;
    acc += f;
    // Never more than leaves one item for each short item after this one;
    // the last takes what is left.
    int run = std::clamp(1 + extra, 1, std::max(1, left - (shortCount - 1 - i)));
    if (i == shortCount - 1) run = std::max(1, left);
    runs[i] = run;
    left -= run;
  }
}

// ---- Remap

namespace {

// Maps the source range in[0]..in[1] onto out[0]..out[1], both ends included, and marks entries
// outside the source range with 65535. Ranges may run backwards: for hue that means going round
// through 255 to 0, for the other planes a reversed direction.
void BuildRemapPlane(uint16_t *t, const int32_t *in, const int32_t *out, bool hue) {
  int sF = in[0], sL = in[1], tF = out[0], tL = out[1];
  int n = sL - sF, m = tL - tF;
  // Makes the counts include both ends while keeping the sign, which still tells the direction.
  n += n >= 0 ? 1 : -1;
  m += m >= 0 ? 1 : -1;
  int step = 1;
  if (n < 0) {
    if (hue) {
      // The count for a range through zero: 250 to 5 gives -245, then -246, then 12, which is six
      // hues up to 255 and six from 0.
      n += 258;
    } else {
      // Both ranges are swapped together so each source end keeps its partner; step then records
      // that the output runs the other way, and the test on m below may turn it back.
      std::swap(sF, sL), std::swap(tF, tL);
      n = -n, step = -1;
    }
  }
  if (m < 0) {
    if (hue)
      m += 258;
    else
      step = -step, m = -m;
  }
  for (int i = 0; i < 256; i++) t[i] = 65535;
  // The limits keep SpreadRuns within runs, and n at 256 means no source entry is written twice.
  n = std::clamp(n, 1, 256), m = std::clamp(m, 1, 258);
  int v = tF & 255, s = sF & 255;
  auto next = [&] {
    v += step;
    // For hue this is the way round the circle, from 255 on to 0.
    if (v > 255) v = 0;
    if (v < 0) v = 0;
  };
  int runs[258];
  // With at least as many sources as outputs, neighbouring sources share an output. Otherwise each
  // source takes the first output of its run and the rest of that run is skipped.
  if (n >= m) {
    SpreadRuns(n, m, runs);
    for (int j = 0; j < m; j++) {
      for (int k = 0; k < runs[j]; k++, s = (s + 1) & 255) t[s] = (uint16_t)v;
      next();
    }
  } else {
    SpreadRuns(m, n, runs);
    for (int j = 0; j < n; j++, s = (s + 1) & 255) {
      t[s] = (uint16_t)v;
      for (int k = 0; k < runs[j]; k++) next();
    }
  }
}

// Red, green, blue of a pixel: its own, or for a CMYK pixel the complements of
// each ink with black.
void PixelRGB(const uint8_t *px, int pb, int *r, int *g, int *b) {
  if (pb == 5) {
    *r = 255 - std::max(px[2], px[3]), *g = 255 - std::max(px[1], px[3]), *b = 255 - std::max(px[0], px[3]);
  } else {
    *r = px[2], *g = px[1], *b = px[0];
  }
}

}  // namespace

void BuildRemapTables(const RemapParams &p, RemapTables *t) {
  if (!t) return;
  const int32_t *in[3] = {p.hueIn, p.litIn, p.satIn}, *out[3] = {p.hueOut, p.litOut, p.satOut};
  for (int k = 0; k < 3; k++) {
    // Flag bits 0, 1 and 2 switch on hue, lightness and saturation. A plane left off becomes the
    // identity, so it never holds 65535 and excludes no pixel.
    if (p.flags & (1 << k))
      BuildRemapPlane(t->planes[k], in[k], out[k], k == 0);
    else
      for (int i = 0; i < 256; i++) t->planes[k][i] = (uint16_t)i;
  }
}

// Recolours the pixels inside all three source ranges and leaves the rest alone. When building a
// mask, colours stay as they are and the last byte records in or out as 255 or 0.
void RemapPixels(const RemapTables &t, uint8_t *row, int count, int pb, bool maskBuild) {
  for (int i = 0; i < count; i++) {
    uint8_t *px = row + (size_t)i * pb;
    int r, g, b, hue, lit, sat;
    PixelRGB(px, pb, &r, &g, &b);
    RGBtoHLS(r, g, b, &hue, &lit, &sat);
    // A grey has no hue to test, so it is judged by lightness and saturation alone.
    const bool outside =
        (hue >= 0 && t.planes[0][hue / 6] == 65535) || t.planes[1][lit] == 65535 || t.planes[2][sat] == 65535;
    if (maskBuild) {
      px[pb - 1] = outside ? 0 : 255;
      continue;
    }
    if (outside) continue;
    if (hue >= 0) {
      const int e = 6 * t.planes[0][hue / 6];
      hue = e + (e >> 8);
      sat = t.planes[2][sat];
    } else {
      sat = 0;
    }
    lit = t.planes[1][lit];
    HLStoRGB(&r, &g, &b, hue, lit, sat);
    if (pb == 5) {
      // PixelRGB has already folded black into the three inks, so they are written back as plain
      // complements; the black byte and the last byte are not written.
      px[2] = (uint8_t)(255 - r), px[1] = (uint8_t)(255 - g), px[0] = (uint8_t)(255 - b);
    } else {
      px[2] = (uint8_t)r, px[1] = (uint8_t)g, px[0] = (uint8_t)b;
    }
  }
}

// ---- Hi-con

void HiConPixels(const HiConParams &p, uint8_t *row, int count, int pb, bool maskBuild) {
  const int lo = p.setPoint[0], hi = p.setPoint[1];
  const bool inverted = hi < lo;
  for (int i = 0; i < count; i++) {
    uint8_t *px = row + (size_t)i * pb;
    if (maskBuild) {
      const int m = px[pb - 1];
      if (!inverted) {
        if (m <= lo)
          px[pb - 1] = 0;
        else if (m >= hi)
          px[pb - 1] = 255;
      } else if (m >= hi && m <= lo) {
        px[pb - 1] = 255;
      }
      continue;
    }
    int mx = px[0], mn = px[0];
    // Stops before the last byte, which is the alpha; for a five-byte pixel black therefore counts
    // among the inks.
    for (int k = 1; k < pb - 1; k++) mx = std::max(mx, (int)px[k]), mn = std::min(mn, (int)px[k]);
    int level = (mx + mn) >> 1;
    // More ink is darker, so the level is turned over to compare with the set points as lightness.
    if (pb == 5) level = 255 - level;
    const ColorSwatch *c = nullptr;
    if (!inverted)
      c = level <= lo ? &p.low : level >= hi ? &p.high : nullptr;
    else if (level >= hi && level <= lo)
      c = &p.high;
    if (!c) continue;
    if (pb == 5)
      px[0] = c->yellow, px[1] = c->magenta, px[2] = c->cyan, px[3] = c->black;
    else
      px[0] = c->blue, px[1] = c->green, px[2] = c->red;
  }
}

// ---- Posterize

bool BuildPosterizeSlots(const PosterizeParams &p, const ColorSwatch *palette, PosterizeSlots *s) {
  if (!s) return false;
  const int32_t *range = p.plane == POSTERIZE_HUE ? p.hueIn : p.plane == POSTERIZE_SAT ? p.satIn : p.litIn;
  int first = std::clamp(range[0], 0, 255), last = std::clamp(range[1], 0, 255);
  int pf = std::clamp(p.range[0], 0, 255), pl = std::clamp(p.range[1], 0, 255);
  int n = last - first;
  n += n >= 0 ? 1 : -1;
  s->wrap = false;
  if (n < 0) {
    if (p.plane == POSTERIZE_HUE) {
      // A hue range running backwards passes through 255 to 0: 250 to 5 makes twelve slots.
      // PosterizePixels puts hues 250..255 in slots 0..5 and hues 0..5 in slots 6..11.
      s->wrap = true, n += 258;
    } else {
      // Swapping the palette ends along with the levels keeps each level tied to its colour.
      std::swap(first, last), std::swap(pf, pl);
      n = -n;
    }
  }
  s->plane = p.plane == POSTERIZE_HUE || p.plane == POSTERIZE_SAT ? p.plane : POSTERIZE_LIT;
  s->first = first, s->last = last;
  try {
    s->slots.assign((size_t)n, ColorSwatch{});
  } catch (const std::bad_alloc &) {
    return false;
  }
  DistributePalette(palette, pf, pl, s->slots.data(), n);
  return true;
}

// Spreads palette entries first..last, in either direction, over n slots. With more colours than
// slots, each slot takes the first colour of its run: 256 colours over 4 slots give 0, 64, 128 and
// 192. With fewer, colours repeat. A null palette gives zeroed swatches.
void DistributePalette(const ColorSwatch *palette, int first, int last, ColorSwatch *slots, int n) {
  if (!slots || n < 1) return;
  n = std::min(n, 258);
  first = std::clamp(first, 0, 255), last = std::clamp(last, 0, 255);
  const int m = std::abs(last - first) + 1, dir = last >= first ? 1 : -1;
  int runs[258];
  ColorSwatch none = {};
  auto entry = [&](int j) { return palette ? palette[first + dir * j] : none; };
  if (m >= n) {
    SpreadRuns(m, n, runs);
    for (int i = 0, j = 0; i < n; j += runs[i], i++) slots[i] = entry(j);
  } else {
    SpreadRuns(n, m, runs);
    for (int j = 0, i = 0; j < m; j++)
      for (int k = 0; k < runs[j] && i < n; k++) slots[i++] = entry(j);
  }
}

// Replaces pixels whose lightness, hue or saturation falls in the prepared range. rgb, when given,
// is a matching row of four-byte pixels that supplies the colours to judge by, while the result
// still goes to row.
void PosterizePixels(const PosterizeSlots &s, uint8_t *row, int count, int pb, bool maskBuild, const uint8_t *rgb) {
  const int n = (int)s.slots.size();
  for (int i = 0; i < count; i++) {
    uint8_t *px = row + (size_t)i * pb;
    const uint8_t *c = rgb ? rgb + (size_t)i * 4 : px;
    int slot = -1;
    if (s.plane == POSTERIZE_LIT) {
      int level;
      if (maskBuild)
        level = px[pb - 1];
      else
        level = (std::max({c[0], c[1], c[2]}) + std::min({c[0], c[1], c[2]})) >> 1;
      if (level >= s.first && level <= s.last) slot = level - s.first;
    } else {
      int hue, lit, sat;
      RGBtoHLS(c[2], c[1], c[0], &hue, &lit, &sat);
      if (s.plane == POSTERIZE_SAT) {
        if (sat >= s.first && sat <= s.last) slot = sat - s.first;
      } else if (hue >= 0) {
        const int t = hue / 6;
        if (!s.wrap)
          slot = t >= s.first && t <= s.last ? t - s.first : -1;
        else
          slot = t >= s.first ? t - s.first : t <= s.last ? t + 256 - s.first : -1;
      }
    }
    // Pixels outside the range, and greys on the hue plane, have slot -1 and stay as they are.
    if (slot < 0 || slot >= n) continue;
    // The five-byte case below copies straight from the swatch, so yellow and the four bytes after
    // it must lie in the order of a CMYK pixel.
    const ColorSwatch &w = s.slots[slot];
    if (maskBuild)
      px[pb - 1] = std::max({w.red, w.green, w.blue});
    else if (pb == 5)
      memcpy(px, &w.yellow, 5);
    else
      px[0] = w.blue, px[1] = w.green, px[2] = w.red, px[3] = w.alpha;
  }
}

// ---- Monochrome

void MonochromePixels(const MonochromeParams &p, uint8_t *row, int count, int pb, bool maskBuild) {
  const bool cmyk = pb == 5;
  const int method = cmyk ? p.methodCMYK : p.methodRGB;
  for (int i = 0; i < count; i++) {
    uint8_t *px = row + (size_t)i * pb;
    // Stays -1 when the method does not apply to this pixel type, and the pixel is then left
    // unchanged.
    int g = -1;
    const int b = px[0], gr = px[1], r = px[2];
    if (method == MONO_ALPHA) {
      // Spreads the alpha over the colour bytes; the alpha itself keeps its value.
      memset(px, px[pb - 1], (size_t)pb);
      continue;
    }
    if (cmyk) {
      switch (method) {
        case MONO_MAX: g = std::max({px[0], px[1], px[2], px[3]}); break;
        // Adding 3 before dividing by 4 rounds up, as adding 2 does in the three-colour average.
        case MONO_AVG: g = (px[0] + px[1] + px[2] + px[3] + 3) / 4; break;
        case MONO_CYA: g = px[2]; break;
        case MONO_MAG: g = px[1]; break;
        case MONO_YEL: g = px[0]; break;
        case MONO_BLK: g = px[3]; break;
        default: break;
      }
    } else {
      int hue = 0, lit = 0, sat = 0;
      // Converts just for the methods that use the result; the test relies on MONO_HUE, MONO_LIT
      // and MONO_SAT having neighbouring values.
      if (method >= MONO_HUE && method <= MONO_SAT) RGBtoHLS(r, gr, b, &hue, &lit, &sat);
      switch (method) {
        case MONO_MAX: g = std::max({b, gr, r}); break;
        case MONO_AVG: g = (b + gr + r + 2) / 3; break;
        // The weights add up to 256, so white stays 255 and no clamp is needed.
        case MONO_LUM: g = (77 * r + 151 * gr + 28 * b + 128) >> 8; break;
        case MONO_RED: g = r; break;
        case MONO_GRN: g = gr; break;
        case MONO_BLU: g = b; break;
        // Hue is brought down to a byte by dividing by six; a grey has none and gives its
        // lightness instead.
        case MONO_HUE: g = hue >= 0 ? hue / 6 : lit; break;
        case MONO_LIT: g = lit; break;
        case MONO_SAT: g = sat; break;
        case MONO_CYA: g = 255 - r; break;
        case MONO_MAG: g = 255 - gr; break;
        case MONO_YEL: g = 255 - b; break;
        default: break;
      }
    }
    if (g < 0) continue;
    memset(px, g, (size_t)(pb - 1));
    if (maskBuild) px[pb - 1] = (uint8_t)g;
  }
}

// ---- Pixellate

namespace {
// A remainder that is never negative, so cells line up to the left of and above the origin too: -1
// with a cell of 8 gives 7, where % alone gives -1.
int FloorMod(int64_t a, int64_t m) { return (int)(((a % m) + m) % m); }
}  // namespace

// Must run before the first row of a pass: setting `first` forces PixellateComputeRow to compute
// instead of repeating a row cached from earlier.
int PixellateSetup(PixellateWork &w, const PixellateParams &p, int pixelBytes, int areaLeft, int areaTop) {
  w.p = p;
  w.p.width = std::clamp(p.width, 1, 8192), w.p.height = std::clamp(p.height, 1, 8192);
  w.pixelBytes = pixelBytes > 0 ? pixelBytes : 4;
  w.areaLeft = areaLeft, w.areaTop = areaTop;
  w.first = true;
  w.counter = 0;
  return ZE_OK;
}

// Produces columns x0..x1, both included, of row y. A band of cells is computed at its first row
// and repeated from the cache for the others, so rows must come in increasing order with the same
// x0 and x1 throughout a band.
int PixellateComputeRow(PixellateWork &w, int y, int x0, int x1, uint8_t *out, CellFetch fetch, void *context) {
  const int cw = w.p.width, ch = w.p.height, pb = w.pixelBytes;
  const bool align = w.p.flags & 1;
  // The grid's origin: image column and row 0, or the apply area's first
  // column and row whichever band computes the row.
  const int ox = align ? w.areaLeft : 0, oy = align ? w.areaTop : 0;
  const size_t bytes = (size_t)(x1 - x0 + 1) * pb;
  // The first row asked for may lie in the middle of a band, hence the separate flag.
  const bool newBand = w.first || FloorMod((int64_t)y - oy, ch) == 0;
  w.first = false;
  if (!newBand && w.cache.size() == bytes) {
    memcpy(out, w.cache.data(), bytes);
    return ZE_OK;
  }
  const int top = y - FloorMod((int64_t)y - oy, ch);
  // Widens the row to whole cells so that edge cells have the same value whichever part is asked
  // for. With cells of 8 from column 0, columns 10..20 become 8..23, two cells. fetch is therefore
  // asked for columns, and in averaging rows, beyond those requested, and must supply them.
  const int wx0 = x0 - FloorMod((int64_t)x0 - ox, cw);
  const int64_t wx1 = (int64_t)x1 + (cw - 1 - FloorMod((int64_t)x1 - ox, cw));
  const int64_t span = wx1 - wx0 + 1, cells = span / cw;
  try {
    w.read.resize((size_t)span * pb);
    w.cache.resize(bytes);
    // 64-bit sums are needed: a cell of 8192 by 8192 at 255 adds up to about 17 thousand million,
    // too much for 32 bits.
    if (w.p.method == PIXELLATE_AVERAGE) w.sums.assign((size_t)cells * pb, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  std::vector<uint8_t> cellValue;
  if (w.p.method == PIXELLATE_AVERAGE) {
    for (int r = top; r < top + ch; r++) {
      const int rc = fetch(context, w.read.data(), wx0, (int)wx1, r);
      if (rc != ZE_OK) return rc;
      for (int64_t c = 0; c < cells; c++) {
        uint64_t *sum = &w.sums[(size_t)c * pb];
        const uint8_t *px = &w.read[(size_t)c * cw * pb];
        for (int k = 0; k < cw; k++, px += pb)
          for (int b = 0; b < pb; b++) sum[b] += px[b];
      }
    }
    const uint64_t area = (uint64_t)cw * ch;
    // The read buffer is reused for the results; it has room, as there are no more cells than
    // columns.
    for (size_t i = 0; i < w.sums.size(); i++) w.read[i] = (uint8_t)(w.sums[i] / area);
  } else {
    // The other method samples one pixel a cell, at column cw / 2 of row ch / 2, so a single fetch
    // serves the band.
    const int rc = fetch(context, w.read.data(), wx0, (int)wx1, top + ch / 2);
    if (rc != ZE_OK) return rc;
    // Packing the values to the front in increasing order is sound because a cell's target never
    // lies beyond its source, so no later sample is overwritten. memmove allows for the two being
    // the same place when cells are one column wide.
    for (int64_t c = 0; c < cells; c++) memmove(&w.read[(size_t)c * pb], &w.read[((size_t)c * cw + cw / 2) * pb], pb);
  }
  // read now holds one value per cell.
  for (int x = x0; x <= x1; x++) memcpy(&w.cache[(size_t)(x - x0) * pb], &w.read[(size_t)((x - wx0) / cw) * pb], pb);
  memcpy(out, w.cache.data(), bytes);
  return ZE_OK;
}
