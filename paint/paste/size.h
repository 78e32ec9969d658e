// The paste request's sizes and scales: percent of the source to pixels and
// back, and completing one from the other. Portable.
#pragma once
#include "paint/paintrecs.h"

// A scale as the request holds it: exactly 0 means 100 percent.
inline double PasteScale(double scale) { return scale != 0.0 ? scale : 100.0; }
// The source's width and height at the two scales (0 counting as 100).
void PasteSizeAtScales(int32_t sizes[2], double scaleX, double scaleY, int32_t width, int32_t height);
// For bit 1 of `which` the width, for bit 2 the height: |scale| percent of
// the source size, rounded, and at least 1.
void PastePercentToSize(int32_t sizes[2], const double scales[2], const int32_t sources[2], int which);
// The scale of each size asked for (bits as above) over its source, keeping
// the sign the scale had (a mirror survives a change of size); a source of 0
// leaves the scale.
void PasteSizeToPercent(double scales[2], const int32_t sizes[2], const int32_t sources[2], int which);
// A size below 1 takes its scale (a scale of exactly 0 meaning 100 percent);
// a size given sets its scale.
void PasteNormalizeScale(PasteOptions *paste);
// With the proportion locked: bit 1 gives scale Y the value of scale X and
// the height its size, bit 2 scale X and the width from scale Y.
void PasteLockProportion(PasteOptions *paste, int which);
// An angle or skew typed in degrees as tenths of a degree, cut toward zero.
int32_t PasteTenths(double degrees);
