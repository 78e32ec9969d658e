// The paste's pipeline aimed at a memory buffer: a block of pixels scaled
// and laid on a turned quadrilateral of another block, as the brushes turn a
// custom brush. Portable: no windows.h.
#pragma once
#include <cstdint>

// Scales src (w x h pixels of bpp bytes, row 0 the top) to the size the
// quadrilateral's sides give (PasteTargetSize) with scaleKind (RESAMPLE_*)
// and lays it on corners within dst (dstW x dstH, row 0 the top), each pixel
// sampled by quality (1 nearest, 2 bilinear, 3 cubic; with an alpha byte the
// edges fade out). Pixels the quadrilateral does not reach stay as they were.
// weights: ResampleWeights' table (null: the default sharpness). 0, or
// ZE_NOMEM.
int ResampleToBuffer(const uint8_t *src, int w, int h, int bpp, const int32_t corners[4][2], int scaleKind, int quality,
                     const uint16_t *weights, uint8_t *dst, int dstW, int dstH);
