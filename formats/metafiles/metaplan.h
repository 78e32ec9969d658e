// Metafile import, the arithmetic of it: the placeable header, the options
// block with its target and natural sizes and the aspect rule, the strips of
// an anti-aliased rendering and the 4 x 4 averaging. Portable (no windows.h).
#pragma once
#include <cstddef>
#include <cstdint>

// Twelve words, mirrored by the settings at the same places.
struct MetafileOptions {
  int32_t width, height;  // target size; negative: percent of the natural size
  int32_t naturalWidth, naturalHeight;
  int32_t frame[4];  // left, top, right, bottom in display pixels
  int32_t aspect;    // percent, 1..500 (MetafileAspect)
  int32_t bits;      // MetafileBits
  int32_t unused;
  int32_t flags;  // MetafileFlag: bit 0 anti-alias
};
static_assert(sizeof(MetafileOptions) == 48, "twelve 32-bit words");
enum : int32_t { MFO_ANTIALIAS = 1, kMetafileAspectMin = 1, kMetafileAspectMax = 500 };

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kPlaceableHeaderSize = 22;

struct PlaceableHeader {
  int32_t left, top, right, bottom, unitsPerInch;
};
// 1 and the header when the bytes start with a placeable header that can be
// used; 0 when they do not start with its key; -1 when they do but are
// shorter than the header or give 0 units per inch.
int ParsePlaceableHeader(const uint8_t *bytes, size_t size, PlaceableHeader *h);

// The natural size in pixels of a placeable metafile on a screen of dpiX x
// dpiY pixels per inch: its bounding box in inches, to the nearest pixel, so
// that a file made at the screen's resolution keeps its size whole.
void PlaceablePixels(const PlaceableHeader &h, int32_t dpiX, int32_t dpiY, int32_t *width, int32_t *height);

// Whether the bytes of a Windows metafile (behind any placeable header) can
// be played: an 18-byte header of a memory or disk metafile (9 words, version
// 0x100 or 0x300), then records of at least 3 words that each lie inside the
// bytes, up to the end-of-file record (function 0).
bool WindowsMetafilePlayable(const uint8_t *bytes, size_t size);

// A target word as pixels: negative values are percent of the natural size,
// (natural * |value| + 50) / 100.
int32_t MetafileTargetPixels(int32_t value, int32_t natural);
// After the width (widthChanged) or the height changed, the other follows the
// natural size's ratio and the aspect. Needs a natural size of at least 1 x 1
// and an aspect of 1 or more; false (nothing changed) otherwise.
bool KeepMetafileAspect(MetafileOptions *o, bool widthChanged);
// The final target size from the options as the open path takes it: percent
// resolved, a missing side from the other, both missing the natural size.
// False for a natural size below 1 x 1.
bool ResolveMetafileTarget(MetafileOptions *o);

// Strips of an anti-aliased rendering 4 times the size: rowBytes is one row of
// the 4w-wide rendering, rows4 = 4h. Rows per strip: the budget, at least 4
// rows and at most all of them, in rows, less its remainder by 4.
struct MetafileStrips {
  int32_t rows, count;
};
bool PlanMetafileStrips(int64_t budget, int64_t rowBytes, int32_t rows4, MetafileStrips *out);
// One output row of w pixels of p bytes from 4 rendered rows starting at top
// (each rowStep bytes further; negative for bottom-up memory): each byte the
// truncated mean of its 16.
void AverageMetafileRow(const uint8_t *top, ptrdiff_t rowStep, int32_t w, int32_t p, uint8_t *out);
