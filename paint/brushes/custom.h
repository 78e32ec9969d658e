// Custom brushes at the stroke's size: a brush of the set fitted to the
// brush size, turned by the brush angle, its pixels in the picture's model
// and the mask its painting mode makes of them. Portable: the brush
// controller calls it, the tests check it against plain models.
#pragma once
#include "paint/brushes/brushfile.h"
#include <cstdint>

// The size of a W x H brush at size S: its longer side S, the other in
// proportion, rounded; never 0.
void FitCustomBrushSize(int size, int storedW, int storedH, int32_t *width, int32_t *height);
// The box a width x height brush turned by angle (tenths of a degree) needs:
// its rotated rectangle's bounds, grown by 2 first unless the angle is a
// right one (so that the faded edges fit).
void RotateCustomBrushSize(int angle, int32_t *width, int32_t *height);

// Converts count pixels in place between CMYK and RGB (direction 1 to RGB,
// 0 to CMYK), as ConvertCMYKBuffer does.
typedef void (*BrushCMYKConvert)(uint8_t *row, int count, int bytesPerPixel, int direction);

// What a stroke asks of a brush: its fitted size and angle, the size of the
// turned box (width x height, the fitted size when the angle is 0), and
// whether the picture is CMYK.
struct CustomBrushRequest {
  int32_t fitWidth, fitHeight, angle;
  int32_t width, height;
  bool cmykImage;
  BrushCMYKConvert convert;
  const uint16_t *weights;  // the cubic weights that turn it (null: the default)
};
// Bytes a pixel of the brush's pixels for a picture: 5 (inks and alpha) for
// CMYK pictures, else 4 (blue, green, red, alpha); a brush painting through
// its colour bytes reads its RGB form whatever the picture.
int CustomBrushPixelBytes(const CustomBrush &brush, bool cmykImage);
// The brush's pixels at the request's size into pixels (width x height x
// CustomBrushPixelBytes, row 0 the top) and its mask into mask (width x
// height): alpha for image-and-alpha and alpha-only brushes, 255 for
// image-only ones (their alpha when turned: outside the turned brush is
// clear), the largest colour byte for image-as-alpha ones. 0, ZE_NOMEM.
int RenderCustomBrush(const CustomBrush &brush, const CustomBrushRequest &request, uint8_t *pixels, uint8_t *mask);

// The two ways a brush's pixels (src, w x h of bpp bytes, row 0 the top)
// reach the stroke's size: area means at the fitted size; or scaled to
// fitW x fitH and turned by angle, centred in width x height, clear around it.
int ResampleCustomBrush(const uint8_t *src, int w, int h, int bpp, uint8_t *dst, int width, int height);
int RenderRotatedCustomBrush(const uint8_t *src, int w, int h, int bpp, int fitW, int fitH, int angle,
                             const uint16_t *weights, uint8_t *dst, int width, int height);
