// Document units: the objects' coordinates, 32768 across the image's larger
// side, y up as the rows are kept. One image pixel is DocScale / 4096 units.
// Every conversion rounds to the nearest (halves up). Portable: no windows.h.
#pragma once
#include <cstdint>

// 2^27 / the larger side (a side below 1 counts as 1).
int32_t DocScaleOf(int32_t width, int32_t height);
// Target units (image pixels times unit; 4: quarter pixels) that one
// document unit spans on an image of width x height at 1:1.
double DocUnitsToPixels(int32_t width, int32_t height, int unit);
// A document coordinate in image pixels times unit.
int32_t DocToImageUnits(int32_t p, int32_t docScale, int unit);
// An image pixel coordinate in document units.
int32_t ImageToDocUnits(int32_t p, int32_t docScale);
