// Colour swatches: the 16-byte record every chosen colour lives in, holding
// it at once as blue-green-red with alpha, as saturation-lightness-hue and as
// CMYK, with the conversions between the three forms and the built-in
// default palette. Portable: no windows.h.
#pragma once
#include <cstdint>

// Byte positions are stored in palette files.
struct ColorSwatch {
  uint8_t blue, green, red, alpha;
  uint8_t saturation, lightness, hue, alpha2;  // hue: a 0..1535 hue scaled to a byte
  uint8_t yellow, magenta, cyan, black, alpha3;
  uint8_t reserved[3];
};
static_assert(sizeof(ColorSwatch) == 16, "ColorSwatch is a 16-byte record");

// mode 0: CMYK bytes from the RGB bytes; mode 1: RGB bytes from the CMYK ones.
void ConvertSwatchCMYK(ColorSwatch *s, int mode);
// mode 0 RGB to HLS and CMYK; 1 HLS to RGB and CMYK; 2 CMYK to RGB and HLS;
// another mode does nothing. A grey keeps its earlier hue byte.
void ConvertSwatchColor(ColorSwatch *s, int mode);
// The HLS bytes for the colour model in force (for CMYK, from the CMYK
// bytes); the RGB and CMYK bytes stay.
void UpdateSwatchHLSForModel(ColorSwatch *s, bool cmyk);
// 256 triplets (blue, green, red) in the first 768 bytes of palette become
// 256 swatches in place.
void ExpandRGBPalette(ColorSwatch *palette);
// The built-in palette's 256 triplets (blue, green, red) into 768 bytes.
void DefaultPaletteTriplets(uint8_t *triplets);
// A frame of two one-pixel lines into a bottom-up 32-bit picture of
// pictureWidth x pictureHeight (its first visual row is its last row in
// memory) over its top-left frameWidth x frameHeight: the outer line light
// (RGB white, CMYK no ink), the inner dark (RGB black, CMYK full ink). Edge
// flag 2 leaves out the left side lines, 1 the right ones.
void DrawSwatchFrame(uint32_t *pixels, int pictureWidth, int pictureHeight, int frameWidth, int frameHeight, int edges,
                     bool cmyk);
