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
// BlendRowByAlpha of 4-byte pixels with nothing locked, the weights a mask
// row's bytes (through table when given) in place of the source's alpha
// bytes, which it leaves alone: the dab's blend in one pass.
void BlendRowByMask(const uint8_t *src, const uint8_t *mask, uint8_t *dst, int count, const uint8_t *table);
// Blends by a separate mask row (one byte a pixel), every unlocked byte
// including alpha.
void BlendRowMaskedPlanes(const uint8_t *src, uint8_t *dst, const uint8_t *mask, int count, uint32_t lock,
                          const uint8_t *table, int pixelBytes);
// Target alpha := source alpha, or 255 minus it.
void CopyPixelAlpha(const uint8_t *src, uint8_t *dst, int count, int invert, int pixelBytes);
void SetRowAlpha(uint8_t *row, int count, int value, int pixelBytes);
// The two alphas as one mask: an out alpha of 0 takes the earlier one, 255
// stays, any other a becomes 255 - ((255 - a)(255 - e) + 128) / 256.
void UnionRowAlpha(const uint8_t *earlier, uint8_t *out, int count, int pixelBytes);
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
  CF_STRAIGHT = 0x1,    // source colours are not premultiplied
  CF_REPLACE = 0x10,    // the source row is written as it stands
  CF_CALCANY = 0x1FEC,  // a calculate mode is in force
  CF_MODEBITS = 0x1FE0,
  // PutRowCalculated saves for undo only what the compose changes in the
  // target row (UndoSaveChange): an undo step then keeps what the edit changed.
  CF_KEEPCHANGED = 0x10000,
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

// The per-thread state of the compose writers (paste strips, resamplers and
// PutPointCalculated fill it for the row they write).
struct ComposeRowState {
  uint32_t readFlags, writeFlags;  // for GetImageRows and PutImageRows
  int32_t noise;                   // some plane has a randomize amount
  uint32_t lock;                   // plane-lock mask
  int32_t opacity;                 // 0..255
  uint32_t flags;                  // ComposeFlags
  uint8_t *target;                 // the thread's first task row buffer; null under CF_REPLACE
};

// The masking ids of ApplyPasteAlphaMode: None and Clear of paste, bitmap
// objects and warp; every other id keeps the row's alpha.
enum : int32_t {
  PASTEMASK_NONE = 31202,
  PASTEMASK_CLEAR = 31203,
  BITMAPMASK_NONE = 28203,
  BITMAPMASK_CLEAR = 28204,
  WARPMASK_NONE = 31611,
  WARPMASK_CLEAR = 31612,
};
// Sets a pasted row's alpha bytes by the masking: None makes every pixel
// opaque; Clear makes the pixels of the key colour clear and the rest opaque
// (4-byte pixels compare blue, green and red with key bytes 0-2, 5-byte pixels
// their inks with the key's CMYK bytes 8-11; other sizes stay as they are).
void ApplyPasteAlphaMode(uint8_t *row, int count, int masking, int pixelBytes, const uint8_t key[16]);

// ---- The compose chain of one target row
//
// What PutRowCalculated and PutPointCalculated do between reading the target
// and writing it back, on buffers: the mask weights the source by the
// target's alpha, the HLS plane model and noise shape the source, a kernel
// composes it into the target, and the opacity blends the result with the
// target as it was read.
struct ComposeChain {
  int32_t pixelBytes;
  uint32_t lock;         // plane-lock mask of the kernels (ComposePlaneLocks)
  uint32_t planeLocks;   // the image's plane-lock bits, for the HLS recombination
  int32_t hls;           // plane model HLS (4-byte pixels only)
  int32_t mask;          // -1 mask off, else ApplyMaskToSourceRow's mode
  const int32_t *noise;  // per-plane randomize amounts, null when none
  uint32_t noiseSeed;
  int32_t opacity;      // 0..255, 255 opaque
  uint32_t flags;       // ComposeFlags
  int32_t forceNormal;  // the thread's force-Normal switch
};
// The kernels' lock mask: the image's plane-lock bits, the colour bits
// cleared under the HLS model (the recombination keeps those planes), the
// alpha bit added whenever a mask is in force so that painting through a mask
// never changes it.
uint32_t ComposePlaneLocks(uint32_t planeLocks, int hls, int masked, int pixelBytes);
// Runs the chain over count pixels. source is working space (masked, noised,
// recombined in place); target holds the image row as read and receives the
// composed row; saved (count pixels) keeps the target as read when the opacity
// is below 255. target may be null only under CF_REPLACE with the mask off
// and the HLS model off. Answers the row to write: source under CF_REPLACE,
// else target.
const uint8_t *ComposeRowChain(const ComposeChain &chain, uint8_t *source, uint8_t *target, uint8_t *saved, int count);

// ---- The clipboard's rows

enum : int32_t { SCALE_ALPHAONLY = 1 };
// Scales each pixel by its coverage byte: coverage 255 keeps the pixel, 0
// clears its alpha only, anything between scales (v x c + 255) / 256 the
// alpha byte alone (mode SCALE_ALPHAONLY) or every byte (any other mode).
// pixelBytes below 1 means 4.
void ScaleAlphaByCoverage(uint8_t *row, const uint8_t *coverage, int count, int mode, int pixelBytes);
// Lays each pixel over colour (pixelBytes - 1 colour bytes) by its alpha:
// alpha 0 takes the colour, 255 keeps the pixel, between mixes
// (colour x (255 - a) + pixel x a + 255) / 256. Alpha bytes stay.
void CompositeOverColor(uint8_t *row, const uint8_t *color, int count, int pixelBytes);
