// The parameter blocks of the effects that the option block carries (glow to
// motion blur), so that a dialog, a queue line and a task's snapshot work on
// the same values; their settings keys hold them between runs. Plain records
// of 32-bit words in the order the effects read them. Portable: no windows.h.
#pragma once
#include "panels/colour/swatch.h"
#include <cstdint>

// Placements, filters, shapes and choices are the ids of their dialog controls.
enum : int32_t {
  GLOW_UNDER = 30003,
  GLOW_OVER = 30004,
  GLOW_BOX = 30005,
  GLOW_ROUND = 30006,
  SHADOW_UNDER = 30104,
  SHADOW_OVER = 30105,
  EMBOSS_UNDER = 30210,
  EMBOSS_OVER = 30211,
  POSTERIZE_HUE = 30515,
  POSTERIZE_LIT = 30516,
  POSTERIZE_SAT = 30517,
  MONO_MAX = 30601,
  MONO_AVG = 30602,
  MONO_LUM = 30603,
  MONO_RED = 30604,
  MONO_GRN = 30605,
  MONO_BLU = 30606,
  MONO_HUE = 30607,
  MONO_LIT = 30608,
  MONO_SAT = 30609,
  MONO_CYA = 30610,
  MONO_MAG = 30611,
  MONO_YEL = 30612,
  MONO_BLK = 30613,
  MONO_ALPHA = 30614,
  PIXELLATE_SAMPLE = 9304,
  PIXELLATE_AVERAGE = 9305,
  POINTILLIZE_OVAL = 9401,
  POINTILLIZE_RECT = 9402,
  POINTILLIZE_IMAGE = 9426,
  POINTILLIZE_CANVAS = 9427,
  MOSAIC_TRIANGLE = 9531,
  MOSAIC_RECTANGLE = 9532,
  MOSAIC_OVAL = 9536,
  MOSAIC_IMAGE = 9516,
  MOSAIC_CANVAS = 9517,
};

struct GlowParams {
  int32_t softness, thickness;  // 0 to MaxEfxSize
  int32_t placement;            // GLOW_OVER or GLOW_UNDER
  int32_t filter;               // GLOW_BOX or GLOW_ROUND
  ColorSwatch color;
};
static_assert(sizeof(GlowParams) == 32, "eight 32-bit words");

struct EmbossParams {
  int32_t size;       // the kernel is 2 x size + 1 square, 0 to MaxEfxSize
  int32_t angle;      // light direction, 0-359 degrees
  int32_t placement;  // EMBOSS_OVER or EMBOSS_UNDER
  ColorSwatch highlight, shadow;
};
static_assert(sizeof(EmbossParams) == 44, "eleven 32-bit words");

struct ShadowParams {
  int32_t softness;   // 0 to MaxEfxSize
  int32_t dropX;      // positive: to the right
  int32_t dropY;      // positive: toward higher rows (up, rows count from the bottom)
  int32_t placement;  // SHADOW_OVER or SHADOW_UNDER
  ColorSwatch color;
};
static_assert(sizeof(ShadowParams) == 32, "eight 32-bit words");

// Each pair is a first and a last level, 0..255 (hue on its 0..255 scale).
struct RemapParams {
  int32_t hueIn[2], hueOut[2], litIn[2], litOut[2], satIn[2], satOut[2];
  int32_t flags;  // 1 hue, 2 lightness, 4 saturation remapped
};
static_assert(sizeof(RemapParams) == 52, "thirteen 32-bit words");

struct HiConParams {
  int32_t setPoint[2];  // low and high, 0..255
  ColorSwatch low, high;
};
static_assert(sizeof(HiConParams) == 40, "ten 32-bit words");

struct PosterizeParams {
  int32_t plane;  // POSTERIZE_HUE, POSTERIZE_LIT or POSTERIZE_SAT
  int32_t hueIn[2], litIn[2], satIn[2];
  int32_t range[2];            // first and last palette entry, 0..255
  const ColorSwatch *palette;  // the thread's current palette, taken when the effect starts
  int32_t flags;
};

// MONO_MAX .. MONO_ALPHA, one method for RGB images and one for CMYK images.
struct MonochromeParams {
  int32_t methodRGB, methodCMYK;
};
static_assert(sizeof(MonochromeParams) == 8, "two 32-bit words");

struct PixellateParams {
  int32_t width, height;  // cell size, 1..8192
  int32_t method;         // PIXELLATE_SAMPLE or PIXELLATE_AVERAGE
  int32_t flags;          // 1 cells start at the area's first row and column
};
static_assert(sizeof(PixellateParams) == 16, "four 32-bit words");

// Pointillize flags.
enum : int32_t {
  PT_OVERUNDER = 1,
  PT_ANTIALIAS = 2,
  PT_RANDSHAPE = 4,
  PT_RANDTABLE = 8,
  PT_SEEDRAND = 16,
};
struct PointillizeParams {
  int32_t shape;               // POINTILLIZE_OVAL or POINTILLIZE_RECT
  int32_t width, height;       // dot size, 1..8192
  int32_t sizeOptions;         // 1 vary by a plane, 2 random
  int32_t varySizeBy;          // 9406 hue, 9407 lightness, 9408 saturation
  int32_t sizeMin, sizeMax;    // percent, 0..999
  int32_t angle;               // 0..359
  int32_t angleOptions;        // 1 vary by a plane, 2 random
  int32_t varyAngleBy;         // 9414 hue, 9415 lightness, 9416 saturation
  int32_t angleMin, angleMax;  // -359..359
  int32_t overlap[2];          // horizontal, vertical percent of the dot, -99..99
  int32_t positionOptions;     // 2 random position
  int32_t positionRange;       // 1..999
  int32_t shapeRange;          // 1..999
  int32_t background;          // POINTILLIZE_IMAGE or POINTILLIZE_CANVAS
  int32_t flags;               // PT_*
};
static_assert(sizeof(PointillizeParams) == 76, "nineteen 32-bit words");

// Mosaic flags (16 is the row procedure's own working bit).
enum : int32_t {
  MZ_ANTIALIAS = 1,
  MZ_RANDSHAPE = 2,
  MZ_ALIGN = 4,
  MZ_ODDTURN = 8,
  MZ_ODDROW = 16,
  MZ_RANDTABLE = 32,
  MZ_SEEDRAND = 64,
  MZ_FILLIMAGE = 128,
  MZ_OVERUNDER = 256,
};
struct MosaicParams {
  int32_t shape;               // MOSAIC_TRIANGLE .. MOSAIC_OVAL
  int32_t width, height;       // tile size, 1..8192
  int32_t sizeOptions;         // 1 random size
  int32_t sizeMin, sizeMax;    // percent, 0..999
  int32_t angle;               // 0..359
  int32_t angleOptions;        // 1 random angle
  int32_t angleMin, angleMax;  // -359..359
  int32_t offset[2];           // even and odd cell rows, percent of the tile step, -100..100
  int32_t border[2];           // horizontal, vertical, percent of the tile, -99..999
  int32_t positionOptions;     // 1 random position
  int32_t positionRange;       // 1..999
  int32_t shapeRange;          // 1..999
  int32_t background;          // MOSAIC_IMAGE or MOSAIC_CANVAS
  int32_t flags;               // MZ_*
};
static_assert(sizeof(MosaicParams) == 76, "nineteen 32-bit words");

// Displace methods: 0 average grey, 1 maximum grey, 2 luminance, 3 lightness,
// 4 alpha, 5-7 red, green, blue (cyan, magenta, yellow of a CMYK image), 8 black.
enum : int32_t { DISPLACE_INVERTX = 1, DISPLACE_INVERTY = 2, DISPLACE_ANTIALIAS = 4 };
struct DisplaceParams {
  int32_t percent[2];  // x, y scale, 0-9999
  int32_t offset[2];   // map values meaning no shift, 0-255
  int32_t method[2];   // x, y
  int32_t edges;       // 0 wrap, 1 repeat, 2 canvas colour
  int32_t flags;       // DISPLACE_*
};
static_assert(sizeof(DisplaceParams) == 32, "eight 32-bit words");

enum : int32_t { MOTION_DOUBLEEXPOSE = 1, MOTION_PUNCHCENTRE = 2, MOTION_MASKED = 4 };
struct MotionParams {
  int32_t distance;  // 1-9999 pixels
  int32_t angle;     // 0-359, Linear only
  int32_t type;      // 0 Linear, 1 Radial In, 2 Radial Out, 3 Zoom In, 4 Zoom Out, 5 Spin Right, 6 Spin Left
  int32_t accel;     // 1-999 percent
  int32_t centreX, centreY, radius;  // working
  int32_t unused;
  double cos, sin;    // working: the spin step
  int32_t intensity;  // double-exposure intensity, 0-100 percent
  int32_t flags;      // MOTION_*
};
static_assert(sizeof(MotionParams) == 56, "fourteen 32-bit words");

// The blocks of b from the settings (direction 1) or the settings from them (0).
struct OptionBlock;
void ExchangeEffectSettings(OptionBlock *b, int direction);
