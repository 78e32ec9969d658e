// The frame proxy's pixels: the floating paste resampled by nearest
// neighbour into its frame (only the part that can be seen), composed over
// the pixels the screen shows under it. Portable: no windows.h; the image
// window's side (reading the source and the screen, drawing) is
// paint/paste/frameproxy.cpp.
//
// Positions are target pixels, x right and y down: the pane's pixels when
// the proxy previews a paste over an image window.
#pragma once
#include "paint/paste/quad.h"
#include <cstdint>
#include <vector>

enum : uint32_t {
  PROXY_WRITTEN = 0x3,  // the writers put pixels into it
  PROXY_TURNED = 0x4,   // its frame is not an axis-aligned rectangle: a move rebuilds it
};

// One program-wide record, reused from one build to the next.
struct FrameProxy {
  int32_t width, height;  // of the proxy's rectangle
  QuadBox rect;           // where it lies
  QuadBox bounds;         // the whole frame's bounds (origin: left, top) when built
  int32_t bytesPerPixel;  // 4: blue, green, red, alpha
  int32_t rowBytes;       // width x 4
  // Two planes of height x rowBytes: the proxy, then the screen under it
  // (composed there for drawing).
  std::vector<uint8_t> pixels;
  uint32_t state;  // PROXY_*
  // Working rows of the compose: the proxy row weighted by a mask, and the
  // screen row kept for the opacity blend.
  std::vector<uint8_t> masked, saved;
  uint8_t *proxyRow(int y) { return pixels.data() + (size_t)y * (size_t)rowBytes; }
  uint8_t *screenRow(int y) { return pixels.data() + ((size_t)height + (size_t)y) * (size_t)rowBytes; }
};

// Where the picture lands and how it is read. Rows are read from the top in
// 4-byte pixels with their alpha already set by the masking; columns first
// to last of row y (the rest of the row buffer may be left as it was).
struct ProxySource {
  int32_t width, height;
  int (*read)(void *context, int y, int first, int last, const uint8_t **row);
  void *context;
  // Polled between rows: true ends the build (Esc).
  bool (*cancelled)(void *context);
};
struct ProxyPlacement {
  // Target pixels of the picture's top-left, bottom-left, bottom-right and
  // top-right pixels, as the paste takes them: negative scales mirror them.
  int32_t corners[4][2];
  bool turned;           // the frame has an angle or a skew
  bool mirror, invert;   // scale X or scale Y below 0
  int32_t targetWidth;   // the size the picture is scaled to (pixels, > 0)
  int32_t targetHeight;  // 0: from the corners
  int32_t margin;        // widens the proxy on every side (a frame effect's reach)
};

// Builds the proxy of the part of the frame that meets visible: 1 when one
// was built, 0 when the frame misses visible (the proxy is then released),
// ZE_NOMEM without room for its planes, ZE_CANCELLED when cancelled (both
// release it too). Pixels the frame does not reach are clear (alpha 0).
int BuildProxyPixels(FrameProxy *proxy, const ProxySource &source, const ProxyPlacement &place, const QuadBox &visible);
// Frees the proxy's pixels.
void ReleaseProxyPixels(FrameProxy *proxy);
// A pure move of an axis-aligned proxy: shifts it with the frame, whose
// bounds are now newBounds, when the part of them inside visible lies within
// what was built. 1 when shifted, 0 when it must be built again.
int ShiftProxy(FrameProxy *proxy, const QuadBox &newBounds, const QuadBox &visible);

// The compose of one proxy row over the screen row under it (4-byte pixels,
// the screen row receives the result). flags: compose flags (CF_STRAIGHT,
// calculate modes; bit 0x2 keeps the screen's alpha); mask -1 off, else 0
// for a mask placed inside and 1 outside: the proxy's alpha is weighted by
// the screen's alpha (or its complement). masked and saved: count pixels
// of working room.
enum : uint32_t { PROXY_KEEPALPHA = 0x2 };
void ComposeProxyRow(const uint8_t *proxy, uint8_t *screen, int count, int opacity, uint32_t flags, int mask,
                     uint8_t *masked, uint8_t *saved);
// The transparent proxy: every proxy pixel with alpha above 0 becomes the
// mean of screen and proxy, (s + p) >> 1 a colour byte, with the proxy's alpha.
void ComposeProxyRowTransparent(const uint8_t *proxy, uint8_t *screen, int count);

// After the frame effect ran over the widened proxy: m pixels cut off each
// side, the rows packed and the rest cleared.
void TrimProxyMargin(FrameProxy *proxy, int m);

// Swaps rows from the outside in: a bitmap turned upside down.
void FlipRowsVertical(uint8_t *pixels, size_t stride, int rows);
