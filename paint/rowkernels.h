// The row combiners and compose kernels: the program's one definition of
// "blend". Pure functions of their rows and arguments (no globals, no Win32),
// each one pass over a whole row; callers on any thread may run them at once.
// A pixel row is count pixels of pixelBytes bytes, the last byte of each its
// alpha. Lock bits: colour byte k is guarded by bit (pixelBytes - 2 - k), the
// alpha byte by bit (pixelBytes - 1); a guarded byte is never written.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Calculate modes (the Calculate menu's command numbers)

enum : int32_t {
  CALC_NORMAL = 6430,
  CALC_ADD = 6431,
  CALC_DARKER = 6432,
  CALC_DIFFERENCE = 6433,
  CALC_DOUBLE = 6434,
  CALC_LIGHTER = 6435,
  CALC_MULTIPLY = 6436,
  CALC_SUBSOURCE = 6437,
  CALC_SUBTARGET = 6438,
};

// The mode's result for one byte: e the new (applied) byte, t the image byte.
inline int CalcModeByte(int mode, int e, int t) {
  switch (mode) {
    case CALC_ADD: return e + t > 255 ? 255 : e + t;
    case CALC_DARKER: return e < t ? e : t;
    case CALC_DIFFERENCE: return e > t ? e - t : t - e;
    case CALC_DOUBLE: return (((255 - t) * e + 255) >> 8) + t;
    case CALC_LIGHTER: return e > t ? e : t;
    case CALC_MULTIPLY: return t - (((255 - e) * t + 255) >> 8);
    case CALC_SUBSOURCE: return t > e ? t - e : 0;
    case CALC_SUBTARGET: return e > t ? e - t : 0;
    default: return e;
  }
}

// Combines the image row into the output row in place by the mode, every
// colour byte; alpha bytes stay. 5-byte (CMYK) pixels combine their inks
// complemented (as light). Normal and 1-byte pixels change nothing.
void CalculateRow(uint8_t *out, const uint8_t *image, int count, int pixelBytes, int mode);

// ---- Row combiners

// BlendRowByAlpha's lock-and-mode word: the lock bits, and for the alpha byte
enum : uint32_t {
  BLEND_ERASE = 0x4000,   // alpha moves toward 0
  BLEND_TOWARD = 0x8000,  // alpha moves toward the value in bits 16-23
};
// Blends each source pixel into the target by the source's alpha byte (through
// table when given); alpha 0 leaves the target pixel whole.
void BlendRowByAlpha(const uint8_t *src, uint8_t *dst, int count, uint32_t lockMode, const uint8_t *table,
                     int pixelBytes);
// Blends by a separate mask row (one byte a pixel), every unlocked byte
// including alpha.
void BlendRowMaskedPlanes(const uint8_t *src, uint8_t *dst, const uint8_t *mask, int count, uint32_t lock,
                          const uint8_t *table, int pixelBytes);
// Target alpha := source alpha, or 255 minus it.
void CopyPixelAlpha(const uint8_t *src, uint8_t *dst, int count, int invert, int pixelBytes);
void SetRowAlpha(uint8_t *row, int count, int value, int pixelBytes);
// Scales the target alpha by the source alpha, or by its complement.
void MultiplyRowAlpha(const uint8_t *src, uint8_t *dst, int count, int complement, int pixelBytes);
// toPixels 1: the pixel row's alpha bytes := the byte row's bytes; 0: the
// byte row := the pixel row's alpha bytes. The target comes first.
void TransferRowAlpha(uint8_t *target, const uint8_t *source, int count, int toPixels, int pixelBytes);
// Adds a signed amount to every unlocked byte, clamped; in the HLS plane
// model (31002) the hue byte (byte 2) wraps to the other end instead.
void AddToRowBytes(uint8_t *row, int count, int amount, int planeModel, uint32_t lock, int pixelBytes);
// Noise of -A..A-1 per colour byte, A = amounts[pixelBytes - 2 - k] for byte
// k, from the 16-bit shift register started at seed. src may be dst.
void NoiseRow(const uint8_t *src, uint8_t *dst, int count, const int32_t *amounts, uint32_t seed, int pixelBytes);
// 4-byte RGB pixels to the HLS row form (saturation, lightness, hue / 6,
// alpha) and back, in place.
void ConvertRowToHLS(uint8_t *row, int count);
void ConvertRowFromHLS(uint8_t *row, int count);
// Rebuilds RGB target pixels from the HLS-form target, taking hue (flag 1),
// lightness (2) and saturation (4) from the RGB source.
void CombineRowsHLS(uint8_t *target, const uint8_t *source, int count, uint32_t flags);

// ---- Compose kernels and their flags

enum : uint32_t {
  CF_STRAIGHT = 0x1,   // source colours are not premultiplied
  CF_REPLACE = 0x10,   // the source row is written as it stands
  CF_CALCANY = 0x1FEC, // a calculate mode is in force
  CF_MODEBITS = 0x1FE0,
};
// Source composed into target in place; lock as above; flags ComposeFlags.
void CompositeRowPremultiplied(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t lock);
void CompositeRowStraight(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t lock);
// The calculate forms; forceNormal is the thread's force-Normal switch.
void CompositeRowPremultipliedCalc(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t lock,
                                   uint32_t flags, int forceNormal);
void CompositeRowStraightCalc(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t lock,
                              uint32_t flags, int forceNormal);
// No locks: flags bit 0 straight, bit 1 keep the target's alpha.
void CompositeRowAlpha(const uint8_t *src, uint8_t *dst, int count, int pixelBytes, uint32_t flags);
// Every byte of a := (a x w + b x (255 - w) + 255) >> 8.
void BlendRowConstant(uint8_t *a, const uint8_t *b, int weight, int count, int pixelBytes);
// Weights the source by the target's alpha (mode bit 0 outside, bit 1 straight source).
void ApplyMaskToSourceRow(uint8_t *src, const uint8_t *dst, int count, int pixelBytes, int mode);
// The calculate command's bits set into *flags (other mode bits cleared).
uint32_t CalcModeFlags(int command, uint32_t *flags);
int CalcModeFromFlags(uint32_t flags, int forceNormal);
uint32_t NormalizeCalcFlags(uint32_t attributes, int forceNormal);
