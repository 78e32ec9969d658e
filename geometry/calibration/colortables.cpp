// CMYK correction tables and monitor calibration tables: building them,
// converting rows with them, and their files. Every reader works on a copy
// and commits it only when the whole file was good.
#include "geometry/calibration/colortables.h"
#include "core/util/paths.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Closes the file on every early return. The writers release the pointer and call fclose
// themselves, because this deleter drops fclose's result.
struct FileCloser {
  void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

inline uint8_t Byte(int v) { return (uint8_t)std::clamp(v, 0, 255); }

}  // namespace

// ---------------------------------------------------------------- CMYK

void DefaultCMYKTables(CMYKTables *t) {
  static const int32_t kSettings[kCMYKTableCount] = {30, 15, 30, 0, 0, 0, 22, 100, 100};
  // The zeroed point count makes the first BuildCMYKCurve lay out its three starting points, and
  // the zeroed tables give tables 7 and 8 their lower end of 0.
  memset(t, 0, sizeof *t);
  t->curveMask = 1;
  t->dialogSetting = 1;
  memcpy(t->settings, kSettings, sizeof kSettings);
  // Points into this same object. A plain struct copy carries the address along, so the copy's
  // pointer still leads to the original's settings.
  t->settingsPtr = t->settings;
  t->tableCount = kCMYKTableCount;
  BuildCMYKTables(t);
}

// Resamples curve k from its table: each point keeps its x and takes y and slope from the table.
// With fewer than three points the x positions of all curves are reset, but y and slope are filled
// for k alone, so a reset needs a call for each curve.
void BuildCMYKCurve(CMYKTables *t, int k) {
  if (t->pointCount < 3) {
    t->pointCount = 3;
    for (int c = 0; c < kCMYKTableCount; c++) t->curves[c][0].x = 0, t->curves[c][1].x = 128, t->curves[c][2].x = 255;
  }
  const uint8_t *T = t->tables[k];
  for (int j = 0; j < t->pointCount; j++) {
    CMYKCurvePoint &p = t->curves[k][j];
    p.x = std::clamp(p.x, 0, 255);
    p.y = T[p.x];
    // Half the difference of the two neighbouring entries, and 0 at the first and last point. The
    // min and max keep the index inside the table for an inner point at x 0 or 255.
    p.slope =
        (j == 0 || j == t->pointCount - 1) ? 0.0f : (float)(T[std::min(p.x + 1, 255)] - T[std::max(p.x - 1, 0)]) / 2;
  }
}

// Tables 0 to 6 are straight percentage ramps and the rest are power curves. A power curve reads
// entries 0 and 255 and never writes them, so both must be set before the call.
void BuildCMYKTable(CMYKTables *t, int k) {
  uint8_t *T = t->tables[k];
  if (k < 7) {
    // The division truncates: a setting of 30 makes the last entry 255 * 30 / 100 = 76. Settings
    // above 100 flatten at 255, negative ones at 0.
    for (int i = 0; i < 256; i++) T[i] = Byte(i * t->settings[k] / 100);
    return;
  }
  // The power curve between the ends the table has.
  const int base = T[0], a = std::abs(T[255] - base);
  // The floor of 1 keeps a zero or negative setting from dividing by zero or turning the curve
  // over.
  const double e = 100.0 / std::max(t->settings[k], 1);
  for (int i = 254; i >= 1; i--) {
    // The i + 1 makes entry 254 reach the upper end already. With setting 100 and ends 0 and 255,
    // entry 128 becomes 129.
    const int d = (int)std::trunc(a * std::pow((i + 1) / 255.0, e) + 0.5);
    T[i] = Byte(T[255] < base ? base - d : base + d);
  }
}

void BuildCMYKTables(CMYKTables *t) {
  for (int k = 0; k < kCMYKTableCount; k++) {
    // The upper end is fixed before the build, which starts from it; entry 0 stays as the table
    // holds it.
    if (k >= 7) t->tables[k][255] = 255;
    BuildCMYKTable(t, k);
  }
  // A second pass, since the curves take their y values from finished tables.
  for (int k = 0; k < kCMYKTableCount; k++) BuildCMYKCurve(t, k);
}

// Converts in place between bpp-byte ink pixels (y, m, c, k and a fifth byte when bpp is 5) and
// 4-byte pixels of inverted inks. Direction 1 goes to the 4-byte form, any other value back. The
// row must have room for count pixels of the larger size. blackThreshold matters on the way back
// alone.
void ConvertCMYKRow(const CMYKTables &t, uint8_t *row, int count, int bpp, int direction, int blackThreshold) {
  const uint8_t(*T)[256] = t.tables;
  if (direction == 1) {
    // Left to right, because the pixels shrink or keep their size, so a write never reaches a
    // pixel still to be read.
    for (int i = 0; i < count; i++) {
      const uint8_t *s = row + (size_t)i * bpp;
      int y = s[0], m = s[1], c = s[2];
      const int k = s[3], extra = bpp == 5 ? s[4] : 0, y0 = y, m0 = m, c0 = c;
      // Each ink's hue error, its overflow moved onto the smaller of the
      // other two in proportion to their distance.
      m += T[0][c0] + T[5][y0];
      // The larger of the other two inks is lowered towards the smaller. With y 100, m 275, c 50,
      // y changes by (50 - 100) * 20 / 225 = -4 to 96, and m becomes 255. The divisor cannot be
      // zero, as the other inks are at most 255 here.
      if (m > 255) {
        if (c > y)
          c += (y - c) * (m - 255) / (m - y);
        else
          y += (c - y) * (m - 255) / (m - c);
        m = 255;
      }
      // Looked up with the inks as read (c0, m0), not the corrected ones, so one correction does
      // not feed the next table lookup.
      y += T[1][c0] + T[2][m0];
      if (y > 255) {
        if (c > m)
          c += (m - c) * (y - 255) / (y - m);
        else
          m += (c - m) * (y - 255) / (y - c);
        y = 255;
      }
      c += T[3][m0] + T[4][y0];
      if (c > 255) {
        if (y > m)
          y += (m - y) * (c - 255) / (c - m);
        else
          m += (y - m) * (c - 255) / (c - y);
        c = 255;
      }
      // Moves each ink towards 255 by the black table's share. The added 255 makes the ends exact:
      // b = 0 changes nothing, b = 255 takes an ink of 0 to 255.
      const int b = T[7][k];
      c += ((255 - c) * b + 255) / 256, m += ((255 - m) * b + 255) / 256, y += ((255 - y) * b + 255) / 256;
      // Colour balance: the two larger inks come down towards the least by
      // the table at their distance (never below no ink).
      int *ink[3] = {&c, &m, &y};
      // Sorts pointers rather than values, so the reductions below land in c, m and y themselves.
      std::sort(ink, ink + 3, [](const int *a, const int *b) { return *a < *b; });
      // With c 200, m 120, y 40 and table 6 built from setting 22, c loses entry 160 (35) and m
      // entry 80 (17), leaving 165 and 103.
      const int least = *ink[0];
      *ink[2] = std::max(*ink[2] - T[6][std::clamp(*ink[2] - least, 0, 255)], 0);
      *ink[1] = std::max(*ink[1] - T[6][std::clamp(*ink[1] - least, 0, 255)], 0);
      y = T[8][std::clamp(y, 0, 255)], m = T[8][std::clamp(m, 0, 255)], c = T[8][std::clamp(c, 0, 255)];
      uint8_t *d = row + (size_t)i * 4;
      d[0] = (uint8_t)(255 - y), d[1] = (uint8_t)(255 - m), d[2] = (uint8_t)(255 - c), d[3] = (uint8_t)extra;
    }
    return;
  }
  // Right to left, because a pixel may grow from 4 to 5 bytes: going forwards, pixel 0 would
  // overwrite the first byte of pixel 1 before it is read.
  for (int i = count - 1; i >= 0; i--) {
    const uint8_t *s = row + (size_t)i * 4;
    int y = 255 - s[0], m = 255 - s[1], c = 255 - s[2];
    const int extra = s[3];
    const int k = std::min(y, std::min(m, c));
    int black = 0;
    // At or below the threshold the common part stays in the three inks and black is 0.
    if (k > blackThreshold) {
      c -= k, m -= k, y -= k;
      // Black gets a quarter more than was taken out of the inks: 100 gives 125, and 204 and above
      // give 255.
      black = std::min(255, k + k * 25 / 100);
    }
    const int y0 = y, m0 = m, c0 = c;
    m -= T[0][c0] + T[5][y0];
    // The mirror of the overflow step: the smaller of the other two is raised towards the larger.
    // With m -10, c 50, y 100, c gains 500 / 110 = 4, and m becomes 0.
    if (m < 0) {
      if (c < y)
        c += (c - y) * m / (y - m);
      else
        y += (y - c) * m / (c - m);
      m = 0;
    }
    y -= T[2][m0] + T[1][c0];
    if (y < 0) {
      if (c < m)
        c += (c - m) * y / (m - y);
      else
        m += (m - c) * y / (c - y);
      y = 0;
    }
    c -= T[3][m0] + T[4][y0];
    if (c < 0) {
      if (y < m)
        y += (y - m) * c / (m - c);
      else
        m += (m - y) * c / (y - c);
      c = 0;
    }
    uint8_t *d = row + (size_t)i * bpp;
    if (bpp == 5) d[4] = (uint8_t)extra;
    d[0] = Byte(y), d[1] = Byte(m), d[2] = Byte(c), d[3] = (uint8_t)black;
  }
}

// The same layouts and walking order as ConvertCMYKRow, without tables. Black is merged by
// maximum. On the way back k is the least ink but is not subtracted from the others, so converting
// forwards again returns the same colour.
void ConvertCMYKBufferPlain(uint8_t *row, int count, int bpp, int direction) {
  if (direction == 1) {
    for (int i = 0; i < count; i++) {
      const uint8_t *s = row + (size_t)i * bpp;
      const int y = s[0], m = s[1], c = s[2], k = s[3], extra = bpp == 5 ? s[4] : 0;
      uint8_t *d = row + (size_t)i * 4;
      d[0] = (uint8_t)(255 - std::max(y, k)), d[1] = (uint8_t)(255 - std::max(m, k));
      d[2] = (uint8_t)(255 - std::max(c, k)), d[3] = (uint8_t)extra;
    }
    return;
  }
  for (int i = count - 1; i >= 0; i--) {
    const uint8_t *s = row + (size_t)i * 4;
    const int y = 255 - s[0], m = 255 - s[1], c = 255 - s[2], extra = s[3];
    uint8_t *d = row + (size_t)i * bpp;
    if (bpp == 5) d[4] = (uint8_t)extra;
    d[0] = (uint8_t)y, d[1] = (uint8_t)m, d[2] = (uint8_t)c, d[3] = (uint8_t)std::min(y, std::min(m, c));
  }
}

// A null path counts as empty. A result too long for out is cut but still terminated.
void CMYKCurvePath(const char *tablePath, char *out, size_t outSize) {
  const std::string p = PathWithoutExtension(tablePath ? tablePath : "") + ".CLC";
  if (outSize) snprintf(out, outSize, "%s", p.c_str());
}

namespace {

// Reads the curve file into t: 0, or -2 when it is malformed (more points
// than a curve holds, or an x outside 0-255).
int ReadCMYKCurves(FILE *f, CMYKTables *t) {
  char line[1024];
  int points = 0;
  while (fgets(line, sizeof line, f)) {
    CMYKCurvePoint got[kCMYKTableCount];
    const char *at = line;
    int k = 0;
    for (; k < t->tableCount && k < kCMYKTableCount; k++) {
      char *end;
      const long x = strtol(at, &end, 10);
      // strtol leaves end where it started when it finds no number.
      if (end == at) break;
      at = end;
      const long y = strtol(at, &end, 10);
      if (end == at) break;
      at = end;
      // x is narrowed to -1 to 256 so that an out-of-range value survives the cast and is still
      // refused below, while y is simply clamped.
      got[k] = CMYKCurvePoint{(int32_t)std::clamp<long>(x, -1, 256), (int32_t)std::clamp<long>(y, 0, 255), 0.0f};
    }
    if (k < kCMYKTableCount) break;  // a line cut short ends the file
    if (points == kCMYKMaxPoints) return -2;
    for (k = 0; k < kCMYKTableCount; k++) {
      const int x = got[k].x;
      if (x < 0 || x > 255) return -2;
      t->curves[k][points] = got[k];
    }
    const int x = got[0].x;
    // x is 1 to 254 here, so both neighbours exist; at 0 and 255 the slope stays 0. The tables
    // must have been read before the curves.
    if (x != 0 && x != 255)
      for (k = 0; k < kCMYKTableCount; k++)
        t->curves[k][points].slope = (float)(t->tables[k][x + 1] - t->tables[k][x - 1]) / 2;
    points++;
  }
  t->pointCount = points;
  if (points < 3)
    for (int k = 0; k < kCMYKTableCount; k++) BuildCMYKCurve(t, k);
  return 0;
}

}  // namespace

// A table file that ends early is accepted. With 300 numbers, table 0 is full, table 1 has 44
// entries read and the rest identity, the settings stay as they were, and the curve file is not
// opened. A curve file that cannot be opened is no error, but a malformed one fails the whole
// read.
int ReadCMYKFiles(const char *tablePath, const char *curvePath, CMYKTables *live) {
  File f(fopen(tablePath, "r"));
  if (!f) return -2;
  auto t = std::make_unique<CMYKTables>(*live);
  bool complete = true;
  for (int k = 0; k < kCMYKTableCount; k++)
    for (int i = 0; i < 256; i++) {
      int v = 0;
      if (complete && fscanf(f.get(), "%d", &v) != 1) complete = false;
      t->tables[k][i] = complete ? Byte(v) : (uint8_t)i;  // what is missing is identity
    }
  if (complete)
    for (int k = 0; k < kCMYKTableCount; k++) {
      int v = 0;
      if (fscanf(f.get(), "%d", &v) != 1) break;
      t->settings[k] = v;
    }
  f.reset();
  // Zero points make the fallback below lay out three fresh ones from the loaded tables.
  t->pointCount = 0;
  File c(complete && curvePath && curvePath[0] ? fopen(curvePath, "r") : nullptr);
  if (c) {
    if (ReadCMYKCurves(c.get(), t.get()) != 0) return -2;
  } else {
    for (int k = 0; k < kCMYKTableCount; k++) BuildCMYKCurve(t.get(), k);
  }
  t->flags |= 1;
  *live = *t;
  return 0;
}

// The table file is finished before the curve file is opened, so -2 can also mean that the tables
// were saved and the curves were not. An empty curve path saves the tables alone.
int WriteCMYKFiles(const char *tablePath, const char *curvePath, const CMYKTables &t) {
  File f(fopen(tablePath, "w"));
  if (!f) return -2;
  bool ok = true;
  for (int k = 0; k < kCMYKTableCount && ok; k++) {
    for (int i = 0; i < 256 && ok; i++) {
      if (i && i % 20 == 0) ok = fputc('\n', f.get()) != EOF;
      ok = ok && fprintf(f.get(), "%4d", t.tables[k][i]) == 4;
    }
    ok = ok && fputc('\n', f.get()) != EOF;
  }
  for (int k = 0; k < kCMYKTableCount && ok; k++) ok = fprintf(f.get(), "%6d", t.settings[k]) == 6;
  ok = ok && fputc('\n', f.get()) != EOF;
  // fclose comes first in the test so that it runs even after a failure; buffered data that cannot
  // be written may show up only here.
  ok = fclose(f.release()) == 0 && ok;
  if (!ok) return -2;
  if (!curvePath || !curvePath[0]) return 0;
  File c(fopen(curvePath, "w"));
  if (!c) return -2;
  for (int j = 0; j < std::min(t.pointCount, kCMYKMaxPoints) && ok; j++) {
    int n = 0;
    for (int k = 0; k < kCMYKTableCount; k++) n += fprintf(c.get(), "%4d%4d", t.curves[k][j].x, t.curves[k][j].y);
    // Each pair prints at least 8 characters, so a smaller total means that a write failed.
    ok = n >= kCMYKTableCount * 8 && fputc('\n', c.get()) != EOF;
  }
  ok = fclose(c.release()) == 0 && ok;
  return ok ? 0 : -2;
}

// ---------------------------------------------------------------- calibration

void DefaultMonitorCalibration(MonitorCalibration *m) {
  memset(m, 0, sizeof *m);
  m->selection = 32412;
  m->greyGamma = 100;
  for (int c = 0; c < 3; c++) m->white[c] = 255;
  m->fileFormat = CAL_FORMAT_TABLE;
  // Built last, from the settings above: gamma 100, black 0 and white 255 give the identity table.
  for (int c = 0; c < 3; c++) BuildCalibrationLUT(m, c);
  m->flags |= 1;
}

void BuildCalibrationLUT(MonitorCalibration *m, int c) {
  // The sum is limited, not its parts: 100 with an offset of -255 becomes 1, which keeps the
  // division below valid.
  const int g = std::clamp(m->gammaOffset[c] + m->greyGamma, 1, 500);
  // K scales the power so that 255 maps to 255. For g = 200, e is 0.5 and K about 15.97, so entry
  // 64 becomes 128.
  const double e = 100.0 / g, K = std::pow(255.0, 1 - e);
  const double B = m->black[c], W = 255 - m->white[c];
  const double inv = 1.5378700499807765e-5;  // 1 / 65025
  uint8_t *lut = m->lut[c];
  lut[0] = Byte(m->black[c]);
  lut[255] = Byte(m->white[c]);
  for (int i = 254; i >= 1; i--) {
    // The black lift fades with the square of the distance from 255, and the white drop grows with
    // the square of i. With gamma 100, black 20 and white 255, entry 128 becomes 128 + 5 = 133.
    const int v = (int)std::trunc(K * std::pow((double)i, e) + 0.5) +
                  (int)std::trunc(B * (255 - i) * (255 - i) * inv + 0.5) - (int)std::trunc(W * i * i * inv + 0.5);
    lut[i] = Byte(v);
  }
}

// Pixels hold blue, green, red, while table 0 is red. Bytes past the third are left alone, and bpp
// must be at least 3.
void CalibrateRow(const MonitorCalibration &m, uint8_t *row, int count, int bpp) {
  const uint8_t *r = m.lut[0], *g = m.lut[1], *b = m.lut[2];
  for (int i = 0; i < count; i++, row += bpp) row[0] = b[row[0]], row[1] = g[row[1]], row[2] = r[row[2]];
}

int32_t CalibrationFormatFromName(const char *path, int32_t otherwise) {
  const std::string ext = PathExtension(path ? path : "");
  static const struct {
    const char *ext;
    int32_t format;
  } kinds[] = {{"ZCP", CAL_FORMAT_TABLE}, {"LUT", CAL_FORMAT_TEXT}, {"AGP", CAL_FORMAT_CONVERTED}};
  for (const auto &k : kinds)
    if (SameNoCase(ext, k.ext)) return k.format;
  return otherwise;
}

namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
float FloatLE(const uint8_t *p) {
  const uint32_t u = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
  float f;
  memcpy(&f, &u, 4);
  return f;
}
void PutFloatLE(uint8_t *p, float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(u >> (8 * i));
}
int U16(const uint8_t *p) { return p[0] | p[1] << 8; }
void PutU16(uint8_t *p, int v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }

// Settings outside their ranges take their neutral values.
void SaneCalibrationSettings(MonitorCalibration *m) {
  // Replaced, not clamped: a grey gamma of 600 becomes 100, not 500. The tables are not rebuilt.
  if (m->greyGamma < 1 || m->greyGamma > 500) m->greyGamma = 100;
  for (int c = 0; c < 3; c++) {
    if (m->gammaOffset[c] < -255 || m->gammaOffset[c] > 255) m->gammaOffset[c] = 0;
    if (m->white[c] < 0 || m->white[c] > 255) m->white[c] = 255;
    if (m->black[c] < 0 || m->black[c] > 255) m->black[c] = 0;
  }
}

// Values that are not finite or too large for an int become 100000, which SaneCalibrationSettings
// then turns into the neutral offset.
int TruncFloat(double v) { return std::isfinite(v) && std::fabs(v) < 1e9 ? (int)std::trunc(v) : 100000; }

}  // namespace

// The format comes from live's fileFormat, not from the path, so the caller sets it first. An
// unknown format returns 0 with nothing read or changed.
int ReadCalibrationFile(MonitorCalibration *live, const char *path) {
  MonitorCalibration m = *live;
  if (m.fileFormat == CAL_FORMAT_TEXT) {
    File f(fopen(path, "r"));
    if (!f) return -2;
    for (int c = 0; c < 3; c++)
      for (int i = 0; i < 256; i++) {
        int v;
        if (fscanf(f.get(), "%d", &v) != 1) return -2;
        m.lut[c][i] = Byte(v);
      }
    // A text file holds tables alone, so the settings go neutral; building the tables from them
    // afterwards would lose what was loaded.
    m.greyGamma = 100;
    for (int c = 0; c < 3; c++) m.gammaOffset[c] = 0, m.black[c] = 0, m.white[c] = 255;
  } else if (m.fileFormat == CAL_FORMAT_TABLE || m.fileFormat == CAL_FORMAT_CONVERTED) {
    File f(fopen(path, "rb"));
    if (!f) return -2;
    // The header is a 16-bit gamma, three floats from byte 2, three white words from 14 and three
    // black words from 20.
    uint8_t h[26], tables[768];
    if (fread(h, 1, sizeof h, f.get()) != sizeof h || fread(tables, 1, sizeof tables, f.get()) != sizeof tables)
      return -15;
    if (m.fileFormat == CAL_FORMAT_TABLE) {
      m.greyGamma = U16(h);
      for (int c = 0; c < 3; c++) m.gammaOffset[c] = TruncFloat(FloatLE(h + 2 + 4 * c));
    } else {
      // The word is written signed (negative for grey gammas of 118 and
      // below), so it is read signed.
      const int word = (int16_t)U16(h);
      // Reverses the writer's scaling: a grey gamma of 220 is stored as 83, and 183 * 1.2 + 0.5
      // truncates to 220. The offsets below need g, as the file stores them with it added.
      const int g = (int)std::trunc((word + 100) * 1.2 + 0.5);
      m.greyGamma = g;
      for (int c = 0; c < 3; c++) m.gammaOffset[c] = TruncFloat(FloatLE(h + 2 + 4 * c) * (1 / 2.2) * 120 + 0.5) - g;
    }
    for (int c = 0; c < 3; c++) m.white[c] = U16(h + 14 + 2 * c), m.black[c] = U16(h + 20 + 2 * c);
    memcpy(m.lut, tables, sizeof tables);
  } else {
    return 0;
  }
  SaneCalibrationSettings(&m);
  m.flags |= 1;
  *live = m;
  return 0;
}

int WriteCalibrationFile(const MonitorCalibration &m, const char *path) {
  if (m.fileFormat == CAL_FORMAT_TEXT) {
    File f(fopen(path, "w"));
    if (!f) return -2;
    bool ok = true;
    for (int c = 0; c < 3 && ok; c++) {
      for (int i = 0; i < 256 && ok; i++) {
        if (i && i % 20 == 0) ok = fputc('\n', f.get()) != EOF;
        ok = ok && fprintf(f.get(), "%4d", m.lut[c][i]) == 4;
      }
      ok = ok && fputc('\n', f.get()) != EOF;
    }
    ok = fclose(f.release()) == 0 && ok;
    return ok ? 0 : -2;
  }
  // Tested before fopen, so an unknown format does not empty an existing file.
  if (m.fileFormat != CAL_FORMAT_TABLE && m.fileFormat != CAL_FORMAT_CONVERTED) return 0;
  uint8_t h[26];
  const int g = m.greyGamma;
  if (m.fileFormat == CAL_FORMAT_TABLE) {
    PutU16(h, g);
    for (int c = 0; c < 3; c++) PutFloatLE(h + 2 + 4 * c, (float)m.gammaOffset[c]);
  } else {
    PutU16(h, (int)std::trunc(g * 0.8333333333333334 - 99.5));
    for (int c = 0; c < 3; c++) PutFloatLE(h + 2 + 4 * c, (float)((m.gammaOffset[c] + g) / 120.0 * 2.2));
  }
  for (int c = 0; c < 3; c++) PutU16(h + 14 + 2 * c, m.white[c]), PutU16(h + 20 + 2 * c, m.black[c]);
  File f(fopen(path, "wb"));
  if (!f) return -2;
  bool ok = fwrite(h, 1, sizeof h, f.get()) == sizeof h && fwrite(m.lut, 1, 768, f.get()) == 768;
  ok = fclose(f.release()) == 0 && ok;
  return ok ? 0 : -2;
}

// Only adds request bits to live. Without an OK, the current window alone is redrawn, and only if
// 0x800 is set.
void ApplyCMYKRedraw(const CMYKTables &edited, CMYKTables *live, int result) {
  if (result == 1) {
    if (edited.flags & 0x1000) live->flags |= CMYK_REDRAW_CURRENT;
    if (edited.flags & 0x2000) live->flags |= CMYK_REDRAW_ALL;
  } else if (edited.flags & 0x800) {
    live->flags |= CMYK_REDRAW_CURRENT;
  }
}

// Compares the state before with the one live has now, so live must already hold the new state.
void ApplyCalibrationRedraw(int previousState, const MonitorCalibration &edited, MonitorCalibration *live, int result) {
  const bool before = previousState == 1, now = live->state == 1;
  // Copied first, because the queue hook passes the same object as edited and live, and f changes
  // below.
  const int32_t e = edited.flags;
  int32_t &f = live->flags;
  if (now && !before) {
    // Switched on: every window; the current one too unless its preview
    // already shows the unchanged tables.
    f |= CAL_REDRAW_ALL;
    if (!((e & 2) && !(e & 8))) f |= CAL_REDRAW_CURRENT;
  } else if (now && before) {
    if (result == 1) {
      if (e & 8) f |= CAL_REDRAW_CURRENT;
      if (e & 32) f |= CAL_REDRAW_ALL;
    } else if (e & 2) {
      f |= CAL_REDRAW_CURRENT;
    }
  } else if (!now && before) {
    f |= CAL_REDRAW_CURRENT | CAL_REDRAW_ALL;
  } else if (e & 2) {
    f |= CAL_REDRAW_CURRENT;
  }
}
