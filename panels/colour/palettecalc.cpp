// The palette editor's arithmetic: grid geometry and picture, hit test,
// colour search, spread, sliders, drop rules, toggle modes, range markers and
// the ramp's point.
#include "panels/colour/palettecalc.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

// Computes the palette grid's layout and picture and edits swatches, modes and markers that the
// caller owns; nothing is kept between calls. The size worked out here feeds the hit test, the
// patch corners and the painter, which share a step of patch plus a two-pixel gap; a tiny client
// still gets patches of one pixel. Many functions address a swatch by byte: 0-2 the RGB colour, 3
// alpha, 4-6 HLS, 7 the second alpha, 8-11 the inks, 12 the third alpha. Changing the swatch's
// layout therefore breaks them.
PaletteGrid PaletteGridSize(int clientWidth, int clientHeight) {
  PaletteGrid g;
  g.patchWidth = std::max(1, (clientWidth - 34) / PALETTE_COLUMNS);
  g.patchHeight = std::max(1, (clientHeight - 18) / PALETTE_ROWS);
  g.width = PALETTE_COLUMNS * g.patchWidth + 34;
  g.height = PALETTE_ROWS * g.patchHeight + 18;
  return g;
}

int HitTestPalettePatch(const PaletteGrid &grid, int bank, int x, int y) {
  // Integer division truncates toward zero: the first two pixels (the gap
  // before the first patch) must not count as row or column 0.
  if (x < 2 || y < 2) return -1;
  // The gap after a patch counts as part of it: with patches 20 wide, x 2 to 23 is column 0 and x
  // 24 begins column 1.
  const int row = (y - 2) / (grid.patchHeight + 2), column = (x - 2) / (grid.patchWidth + 2);
  if (row < 0 || row >= PALETTE_ROWS || column < 0 || column >= PALETTE_COLUMNS) return -1;
  return column + PALETTE_COLUMNS * row + (bank ? PALETTE_BANK : 0);
}

void PalettePatchCorner(const PaletteGrid &grid, int index, int *x, int *y) {
  // The mask brings an index of either bank to its place within the bank, which needs PALETTE_BANK
  // to be a power of two.
  const int i = index & (PALETTE_BANK - 1);
  *x = 2 + (i % PALETTE_COLUMNS) * (grid.patchWidth + 2);
  *y = 2 + (i / PALETTE_COLUMNS) * (grid.patchHeight + 2);
}

// The buffer must hold g.width times g.height pixels. One bank is drawn, and the markers go on
// last because their frames cover the gaps.
void PaintPaletteGrid(uint32_t *pixels, const PaletteGrid &g, const ColorSwatch *palette, int bank, bool alphaMode,
                      bool cmyk, const PaletteMarks &marks) {
  if (!pixels || !palette) return;
  const int W = g.width, H = g.height;
  std::fill(pixels, pixels + (size_t)W * H, cmyk ? 0x99999999u : 0x007F7F7Fu);
  const int first = bank ? PALETTE_BANK : 0;
  for (int i = 0; i < PALETTE_BANK; i++) {
    const ColorSwatch &s = palette[first + i];
    const uint32_t v =
        alphaMode ? s.alpha * 0x010101u
        : cmyk    ? (uint32_t)s.yellow | (uint32_t)s.magenta << 8 | (uint32_t)s.cyan << 16 | (uint32_t)s.black << 24
                  : (uint32_t)s.blue | (uint32_t)s.green << 8 | (uint32_t)s.red << 16;
    int x0, y0;
    PalettePatchCorner(g, i, &x0, &y0);
    for (int y = y0; y < y0 + g.patchHeight; y++) {
      uint32_t *row = pixels + (size_t)(H - 1 - y) * W;  // bottom-up
      std::fill(row + x0, row + x0 + g.patchWidth, v);
    }
  }
  // A marker is the two-line swatch frame round the patch, over its gaps.
  auto frame = [&](int index, int edges) {
    // A marker that is unset (negative) or lies in the other bank is not drawn.
    if (index < first || index >= first + PALETTE_BANK) return;
    int x0, y0;
    PalettePatchCorner(g, index, &x0, &y0);
    // Rows run from the bottom up, so the frame is moved down by passing a height reduced by y0 -
    // 2, while the pointer moves only sideways.
    DrawSwatchFrame(pixels + (x0 - 2), W, H - (y0 - 2), g.patchWidth + 4, g.patchHeight + 4, edges, cmyk);
  };
  frame(marks.selected, 0);
  frame(marks.openRight, 1);
  frame(marks.openLeft, 2);
}

// Compares just the bytes of the chosen model, or the alpha byte in alpha mode, and needs an exact
// match. Of several equal patches the lowest index wins; -1 means none.
int FindPalettePatch(const ColorSwatch *palette, const ColorSwatch &c, int model, bool alphaMode) {
  if (!palette) return -1;
  const uint8_t *want = (const uint8_t *)&c;
  int at = 0, count = 3;
  if (alphaMode)
    at = 3, count = 1;
  else if (model == PALETTE_HLS)
    at = 4;
  else if (model == PALETTE_CMYK)
    at = 8, count = 4;
  for (int i = 0; i < 256; i++)
    if (memcmp((const uint8_t *)&palette[i] + at, want + at, (size_t)count) == 0) return i;
  return -1;
}

void SpreadPalette(ColorSwatch *palette, int a, int b, bool alphaMode) {
  if (!palette || a < 0 || b < 0 || a > 255 || b > 255 || std::abs(a - b) < 2) return;
  const int lo = std::min(a, b), hi = std::max(a, b), n = hi - lo;
  // HLS bytes are absent from the colour list because they are recomputed from the RGB afterwards.
  static const int kColour[] = {2, 1, 0, 10, 9, 8, 11}, kAlpha[] = {3, 7, 12};
  const int *channels = alphaMode ? kAlpha : kColour;
  const int count = alphaMode ? 3 : 7;
  for (int k = 0; k < count; k++) {
    const int c = channels[k];
    const int from = ((const uint8_t *)&palette[lo])[c], to = ((const uint8_t *)&palette[hi])[c];
    // Whole steps plus a running error give rounded values without fractions. From 10 to 20 over n
    // = 4, step and remainder are 2 and the error starts at 2, giving 13, 15 and 18. The remainder
    // is smaller than n, so one correction per entry is enough.
    const int delta = to - from, step = delta / n, remainder = delta % n;
    // -n >> 1 rounds toward minus infinity: the error starts half a step off.
    int error = remainder < 0 ? -(n + 1) / 2 : n / 2, value = from;
    for (int i = lo + 1; i < hi; i++) {
      value += step, error += remainder;
      if (std::abs(error) >= n) {
        if (remainder < 0)
          error += n, value -= 1;
        else
          error -= n, value += 1;
      }
      ((uint8_t *)&palette[i])[c] = (uint8_t)std::clamp(value, 0, 255);
    }
  }
  if (alphaMode) return;
  // The HLS bytes follow the RGB; the interpolated inks and the alpha stay.
  for (int i = lo + 1; i < hi; i++) {
    const ColorSwatch kept = palette[i];
    ConvertSwatchColor(&palette[i], 0);
    // The copy runs from alpha2 across the four inks into alpha3, so these fields must stay
    // adjacent in that order.
    memcpy(&palette[i].alpha2, &kept.alpha2, 6);  // bytes 7-12
  }
}

// In alpha mode the dropped swatch's first alpha goes to the target's three alpha bytes and its
// colour is ignored. Otherwise the colour, HLS and ink bytes are taken and the target keeps its
// own alphas, saved before the assignment overwrites them.
void DropSwatchColor(ColorSwatch *target, const ColorSwatch &color, bool alphaMode) {
  if (!target) return;
  if (alphaMode) {
    target->alpha = target->alpha2 = target->alpha3 = color.alpha;
    return;
  }
  const uint8_t a = target->alpha, a2 = target->alpha2, a3 = target->alpha3;
  *target = color;
  target->alpha = a, target->alpha2 = a2, target->alpha3 = a3;
}

int PaletteSliderCount(int model, bool alphaMode) { return alphaMode ? 1 : model == PALETTE_CMYK ? 4 : 3; }

// Inks are set in percent, the other channels as plain bytes.
int PaletteSliderMax(int model, bool alphaMode) { return !alphaMode && model == PALETTE_CMYK ? 100 : 255; }

namespace {
// The byte each slider stands for.
int SliderByte(int model, bool alphaMode, int slider) {
  // Each table follows slider order, which is the reverse of byte order except for the last ink.
  static const int kRgb[] = {2, 1, 0}, kHls[] = {6, 5, 4}, kCmyk[] = {10, 9, 8, 11};
  if (alphaMode) return 3;
  if (slider < 0 || slider >= PaletteSliderCount(model, false)) return -1;
  return model == PALETTE_HLS ? kHls[slider] : model == PALETTE_CMYK ? kCmyk[slider] : kRgb[slider];
}
}  // namespace

int PaletteSliderValue(const ColorSwatch &c, int model, bool alphaMode, int slider) {
  const int at = SliderByte(model, alphaMode, slider);
  if (at < 0) return 0;
  const int v = ((const uint8_t *)&c)[at];
  // Rounds to the nearest percent, the counterpart of SetPaletteSliderValue: 50 percent is stored
  // as 12800 / 100 = 128, and 128 reads back as 12927 / 255 = 50.
  return !alphaMode && model == PALETTE_CMYK ? (v * 100 + 127) / 255 : v;
}

void SetPaletteSliderValue(ColorSwatch *c, int model, bool alphaMode, int slider, int value) {
  const int at = SliderByte(model, alphaMode, slider);
  if (!c || at < 0) return;
  const int top = PaletteSliderMax(model, alphaMode);
  value = std::clamp(value, 0, top);
  if (alphaMode) {
    c->alpha = c->alpha2 = c->alpha3 = (uint8_t)value;
    return;
  }
  ((uint8_t *)c)[at] = (uint8_t)(model == PALETTE_CMYK ? (value * 255 + 50) / 100 : value);
  // The second argument tells which form was just edited (0 RGB, 1 HLS, 2 inks), so that the
  // others are derived from it.
  ConvertSwatchColor(c, model == PALETTE_HLS ? 1 : model == PALETTE_CMYK ? 2 : 0);
}

// Labels run 0-2 for RGB, 3-5 for HLS, 6-9 for the inks and 10 for alpha.
int PaletteSliderLabel(int model, bool alphaMode, int slider) {
  if (alphaMode) return 10;
  return (model == PALETTE_HLS ? 3 : model == PALETTE_CMYK ? 6 : 0) + slider;
}

// Leaves at most one mode on; pressing the active mode turns it off. Answers the other mode that
// was switched off, so its button can be updated, or -1 if there was none.
int PressPaletteMode(PaletteModes *m, int mode) {
  if (!m || mode < 0 || mode >= PALETTE_MODES) return -1;
  int off = -1;
  for (int k = 0; k < PALETTE_MODES; k++)
    if (k != mode && m->on[k]) m->on[k] = false, off = k;
  m->on[mode] = !m->on[mode];
  // A half-finished spread is forgotten as soon as its mode is off.
  if (!m->on[PALETTE_SPREAD]) m->spreadStart = -1;
  if (mode == PALETTE_SETRANGE && m->on[mode]) m->grabbedEnd = false;
  return off;
}

// A click on a marker takes hold of it and answers 1; a click elsewhere moves the held marker and
// answers 0. With markers at 10 and 20, clicking 20 and then 30 moves the end to 30. The start is
// tested first, so it wins when both share a patch. The start may pass the end.
int PressRangeMarker(PaletteModes *m, int *start, int *end, int index) {
  if (!m || !start || !end || index < 0 || index > 255) return 0;
  if (index == *start) {
    m->grabbedEnd = false;
    return 1;
  }
  if (index == *end) {
    m->grabbedEnd = true;
    return 1;
  }
  (m->grabbedEnd ? *end : *start) = index;
  return 0;
}

// Each end is settled separately: a marker within 0-255 sets the ramp, and one outside takes the
// ramp's value instead.
void SetRampPaletteRange(int32_t *rampStart, int32_t *rampEnd, int *markStart, int *markEnd) {
  auto one = [](int32_t *ramp, int *mark) {
    if (*mark >= 0 && *mark <= 255)
      *ramp = *mark;
    else
      *mark = *ramp;
  };
  one(rampStart, markStart);
  one(rampEnd, markEnd);
}

// Tests two inclusive ranges for overlap, each given in either order; a negative a or b counts as
// touching. Range 40 to 20 and change 35 to 60 meet, since 35 <= 40 and 60 >= 20.
bool RampRangeTouched(int32_t start, int32_t end, int a, int b) {
  if (a < 0 || b < 0) return true;
  const int lo = std::min(a, b), hi = std::max(a, b);
  return lo <= std::max(start, end) && hi >= std::min(start, end);
}

// Rounds to thousandths of the range: offset 100 of 300 gives 100150 / 300 = 333, which
// RampOffsetFromPoint turns back into 100. Raising the range to 1 avoids a division by zero.
int RampPointFromOffset(int offset, int range) {
  range = std::max(range, 1);
  return std::clamp((range / 2 + 1000 * offset) / range, 0, 1000);
}

// A negative range counts as 0 and gives offset 0; the point itself is not clamped here.
int RampOffsetFromPoint(int point, int range) { return (std::max(range, 0) * point + 500) / 1000; }
