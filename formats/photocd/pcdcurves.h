// Photo CD tone curves: the nine stock curves, the curve editor's control
// points with their Hermite segments, and the curve files (".PLT" values and
// the companion ".PLC" control points). Portable (no windows.h).
#pragma once
#include <cstdint>
#include <cstddef>
#include <cstdio>

constexpr int kPcdLevels = 361;      // input levels 0..360
constexpr int kPcdMaxPoints = 128;   // control points per channel
constexpr int kPcdChannels = 1;      // channels the editor keeps
constexpr int kPcdCurveCustom = 10;  // the curve number of the editor's curve

struct PcdPoint {
  int32_t x, y;  // 0..360, 0..255
  float slope;
};

// The curve block: point count, the curves, then the points of each channel.
struct PcdCurveBlock {
  int32_t count;
  uint8_t curve[kPcdChannels][kPcdLevels];
  PcdPoint points[kPcdChannels][kPcdMaxPoints];
};

// Curve number 1..9: the stock curve; kPcdCurveCustom: the editor's first
// channel; anything else null (no curve).
const uint8_t *PcdCurveValues(int number);
// The editor's program-wide curves (made linear with default points at first use).
PcdCurveBlock *PcdEditorCurves();

// value i * 255 / 360.
void SetLinearPCDCurve(PcdCurveBlock *b, int channel);
// Fewer than 3 points: the default x positions in every channel; then each
// point of channel takes its y from the curve and (inner points) the slope of
// its neighbouring curve values.
void SetDefaultPCDPoints(PcdCurveBlock *b, int channel);
// Slopes and the Hermite segments over points lo..hi of channel into its curve.
void RecomputePCDCurve(PcdCurveBlock *b, int lo, int hi, int channel);
// The same over any curve of levels entries (the image control's tables too):
// the end points' slopes from their chords, the inner ones from the parabola
// through their neighbours, each segment the Hermite cubic of its two ends.
void HermiteSpan(PcdPoint *points, int count, int lo, int hi, uint8_t *curve, int levels);
double TwoPointSlope(double x0, double y0, double x1, double y1);
double ThreePointSlope(const PcdPoint &p, const PcdPoint &q, const PcdPoint &r);

// Curve files. Reading: 361 values per channel (a value that cannot be read
// is 255 and the companion is then ignored); the companion's lines give x y
// per channel, at most 128 of them, y clamped to 0..255, x strictly
// increasing from 0 to 360, else its points are dropped and the default
// points rebuilt. 0, or -2 when the values file cannot be opened (errno kept).
int ReadPCDLutFile(const char *path, const char *companion, PcdCurveBlock *b);
// The same from the files' texts (companion null when there is none).
void ParsePCDLutText(const char *values, size_t valuesSize, const char *companion, size_t companionSize,
                     PcdCurveBlock *b);
// 0, or -2 when either file cannot be written whole.
int WritePCDLutFile(const char *path, const char *companion, const PcdCurveBlock *b, const char *mode);
// The companion's name: the path with its extension replaced by "PLC".
void PcdCompanionPath(const char *path, char *out, size_t size);
