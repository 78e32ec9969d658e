// The vector objects' records that the option block carries, so that a
// dialog and a queue line edit the same values: the object shadow settings
// (APPLY:SHADOW) and the edge options (APPLY:EDGES). Plain records of 32-bit
// words; each thread's option block holds its own.
#pragma once
#include "panels/colour/swatch.h"
#include <cstdint>

// Shadow cast modes: the radio buttons of the Object Shadow Options dialog.
enum : int32_t { SHADOW_NONE = 7702, SHADOW_BACK = 7703, SHADOW_OBJECTS = 7704 };
enum : uint32_t { SHADOW_ANGLEONLY = 0x1 };  // apply only the angle to the selected objects

struct ShadowSettings {
  int32_t cast;          // SHADOW_NONE, SHADOW_BACK (behind all objects), SHADOW_OBJECTS
  int32_t offset;        // 0..9999 image pixels
  double angle;          // degrees, 0..359.9
  int32_t softness;      // 0..127 image pixels
  int32_t transparency;  // the shadow's opacity, 0..255 (255 opaque)
  ColorSwatch color;
  uint32_t flags;  // SHADOW_ANGLEONLY
  int32_t reserved;
};
static_assert(sizeof(ShadowSettings) == 48, "twelve 32-bit words");

// Edge styles and placements: the Edge Options dialog's buttons.
enum : int32_t { EDGE_OVAL = 28001, EDGE_RECT = 28002, EDGE_NONE = 28003, EDGE_UNDER = 28008, EDGE_OVER = 28009 };

struct EdgeOptions {
  int32_t style;         // EDGE_OVAL, EDGE_RECT, EDGE_NONE
  int32_t angle;         // degrees 0..359
  int32_t sizeX, sizeY;  // 1..9999
  int32_t place;         // EDGE_UNDER, EDGE_OVER
  int32_t transparency;  // 0..255
  int32_t softness;      // 0..MaxEfxSize
  int32_t unused[4];     // copied with the block
};
static_assert(sizeof(EdgeOptions) == 44, "eleven 32-bit words");

// Ramp types: the ramp palette's type buttons.
enum : int32_t { RAMP_4PT = 28451, RAMP_5PT = 28452, RAMP_CIRC = 28453, RAMP_LINE = 28454 };

// The current colour ramp (APPLY:RAMPS), which the ramp apply draws and
// ramp fills take. Twenty-nine 32-bit words.
struct RampSettings {
  int32_t type;              // RAMP_4PT, RAMP_5PT, RAMP_CIRC, RAMP_LINE
  int32_t mode;              // 0 colour, 1 alpha (only the alpha bytes are edited)
  int32_t reserved;          // left alone
  int32_t angle;             // degrees 0..359 (Line)
  ColorSwatch stops[5];      // the corners top-left, top-right, bottom-right, bottom-left, and the fifth point
  int32_t centerX, centerY;  // the fifth point or centre, thousandths of the area from the left and the bottom
  int32_t start, end;        // the table range; it wraps past 255 when end is below start
  int32_t ownTable;          // 1: the range is of the option block's ramp table, 0: of the palette
};
static_assert(sizeof(RampSettings) == 116, "twenty-nine 32-bit words");

// The text tool's settings (the head of TextStateBlock): seventeen 32-bit
// words. alignment holds the chosen radio button's id.
enum : int32_t { TEXT_ALIGNLEFT = 28104, TEXT_ALIGNCENTER = 28105, TEXT_ALIGNRIGHT = 28106 };
enum : int32_t { TEXT_BOLD = 0x1, TEXT_ITALIC = 0x2 };
struct TextSettings {
  char face[44];      // the face asked for; empty or "(none)": none chosen
  int32_t size;       // points, 1..999
  int32_t width;      // glyph width in percent of the height, 1..999
  int32_t alignment;  // TEXT_ALIGN*
  int32_t tracking;   // letter spacing, -250..250
  int32_t spacing;    // line spacing, -250..250
  int32_t style;      // TEXT_BOLD, TEXT_ITALIC
};
static_assert(sizeof(TextSettings) == 68, "seventeen 32-bit words");

// A font description laid out as Windows' LOGFONTA, so the block keeps one
// layout in both builds and the Windows side copies it as it stands.
struct TextLogFont {
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily;
  char faceName[32];
};
static_assert(sizeof(TextLogFont) == 60, "LOGFONTA's layout");

// The text state block: the settings, the face of the font in use and the
// font chosen in Text Options. 104 words, always copied whole; each option
// block and each text object keeps one.
struct TextStateBlock {
  TextSettings settings;
  char faceInUse[44];
  int32_t reserved[61];
  TextLogFont font;
};
static_assert(sizeof(TextStateBlock) == 416, "104 32-bit words");
