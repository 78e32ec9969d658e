// Ramp fills of drawing objects: the ramp settings into an attribute block
// and back, and the facets of an object's ramp placed by its frame in the
// target's pixels. Portable: no windows.h.
#pragma once
#include "effects/ramps/kernels.h"
#include "objects/objectrecs.h"

// The fill kind a ramp type gives (RAMP_4PT kind 2, RAMP_5PT 3, RAMP_CIRC 5,
// RAMP_LINE 7), 0 for another type.
int32_t RampKindOf(int32_t type);
// The palette the ramp's range refers to: its own table, or palette.
inline const ColorSwatch *RampPalette(const RampSettings &ramp, const ColorSwatch *ownTable,
                                      const ColorSwatch *palette) {
  return ramp.ownTable ? ownTable : palette;
}

// Fills a from the ramp (its range of palette for Circ and Line, copied into
// a table of the block's own) with the transparency: the corner colours into
// stops 3, 2, 1 and 0, the fifth point into stop 5, the centre, the table's
// first index and length (wrapping past 255), the angle in tenths; the
// translucent flag when a colour used has alpha below 255, and the blend
// flag. 1, or 0 when the table could not be had (a is then left as it was).
int ObjSetRampFill(ObjAttributes *a, const RampSettings &ramp, const ColorSwatch *palette, int32_t transparency);
// The ramp of a (a ramp kind) back into ramp, and its table into table (256
// swatches, the range then starting at the block's first index); ownTable
// is set when a table was copied. Other fields stay. 0 when a has no ramp.
int ObjGetRamp(const ObjAttributes &a, RampSettings *ramp, ColorSwatch *table);
// Whether b's fill is a's: the kind, colours, centre, angle, range and the
// table entries of the range.
bool ObjSameFill(const ObjAttributes &a, const ObjAttributes &b);

// The facets of the ramp of a for an object placed by frame: the frame's base
// rectangle widened by twice the softness, turned, skewed and scaled with the
// frame, in whole target pixels (unitsPerDoc target units a document unit,
// four a pixel when antiAlias). Null when memory ran out or a table ramp has
// no table (*noMemory tells which).
RampFacets *ObjRampFacets(const ObjFrame &frame, const ObjAttributes &a, double unitsPerDoc, int antiAlias,
                          bool *noMemory);
