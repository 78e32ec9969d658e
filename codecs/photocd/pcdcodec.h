// Photo CD image packs: which base resolutions a pack holds and their rows,
// as PhotoYCC triples or converted to colour under the user's adjustments and
// a 361-entry tone curve. Portable (no windows.h): bytes come in through
// CodecIO. Only the three base resolutions (Base/16, Base/4, Base) are stored
// uncoded in a pack; the higher ones are Huffman-coded residuals that this
// reader does not decode, so they are never reported present.
#pragma once
#include "codecs/codec.h"
#include <cstdint>

// Resolution codes as the Photo CD library numbers them.
enum : int32_t { PCD_BASE16 = 1, PCD_BASE4 = 2, PCD_BASE = 3, PCD_MAXCODE = 6 };
constexpr int32_t kPcdSector = 2048;
constexpr int32_t kPcdCurveSize = 361;

// The resolution code of a resolution index, as the PhotoCD Options dialog
// and a load's page word number them (0 Base, 1 Base/4, 2 Base/16, 3 4Base,
// 4 16Base, 5 64Base); any other index is Base.
int32_t PcdIndexCode(int32_t index);

// Width and height of a resolution code's image as stored (landscape);
// false for codes this reader cannot read.
bool PcdResolutionSize(int32_t code, int32_t *width, int32_t *height);

// ZE_OK and the mask of resolution codes present (bit c for code c) when the
// bytes are an image pack (a resolution counts when the pack holds all its
// bytes, or when the source cannot tell its size); ZE_UNSUPPORTED otherwise.
int PcdProbe(const CodecIO &in, uint32_t *mask);

// How pixels are rendered: offsets of -255..255 for brightness, red, green,
// blue and saturation; out-of-gamut pixels shown black when showGamut is set;
// a tone curve of 361 levels (0..360 to 0..255) when hasCurve, else the plain
// scale of PhotoYCC's 1.3584 to 0..255. noSceneBalance is kept for the
// caller; packs carry no scene balance to remove, so it changes nothing.
struct PcdRender {
  int16_t brightness, red, green, blue, saturation, showGamut, noSceneBalance;
  int32_t hasCurve;
  uint8_t curve[kPcdCurveSize];
};
void PcdDefaultRender(PcdRender *r);

// Reads rows top..bottom - 1 (top of the picture is row 0) of resolution code
// as PhotoYCC triples (Y, C1, C2), chroma interpolated to every pixel; row()
// gets each row in turn and may stop the read with a non-zero result, which
// is returned. ZE_UNSUPPORTED for a resolution the pack lacks, ZE_EOF when the
// pack is cut short.
typedef int (*PcdRowFn)(void *ctx, int32_t y, const uint8_t *ycc);
int PcdReadYcc(const CodecIO &in, int32_t code, int32_t top, int32_t bottom, PcdRowFn row, void *ctx);

// Converts n PhotoYCC triples into red, green, blue bytes (3 a pixel) or,
// with outBytes 4, blue, green, red, 255.
void PcdYccToColour(const uint8_t *ycc, uint8_t *out, int outBytes, size_t n, const PcdRender *r);
