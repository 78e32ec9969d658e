// Colour swatches: the conversions between their three forms and the
// built-in default palette.
#include "panels/colour/swatch.h"
#include "core/util/pixels.h"
#include <algorithm>
#include <cstring>

namespace {

// Keeps a swatch's three colour forms in step and builds the default palette. Hue is computed in
// 1536ths of a turn but stored in one byte, so two helpers convert between the scales. HlsInto and
// ConvertSwatchCMYK do the byte work for the other conversions, which take one form as the source
// and rewrite others from it. ExpandRGBPalette reads triplets in the layout DefaultPaletteTriplets
// writes, while DrawSwatchFrame only paints pixels.
uint8_t ScaledHue(int h) { return (uint8_t)((h * 255 + 768) / 1536); }
// Rounding lets a stored byte survive the round trip: 128 becomes 196608 / 255 = 771, and
// ScaledHue(771) is 197373 / 1536 = 128.
int FullHue(uint8_t b) { return (b * 1535 + 128) / 255; }

// Bytes 4-7 from the RGB of `from`; a grey's hue stays (or becomes greyHue).
void HlsInto(ColorSwatch *s, const ColorSwatch &from, int greyHue) {
  // Results go to locals first because from may be *s itself.
  int h, l, sat;
  RGBtoHLS(from.red, from.green, from.blue, &h, &l, &sat);
  if (h >= 0)
    s->hue = ScaledHue(h);
  else if (greyHue >= 0)
    s->hue = (uint8_t)greyHue;
  s->saturation = (uint8_t)sat, s->lightness = (uint8_t)l;
}

}  // namespace

void ConvertSwatchCMYK(ColorSwatch *s, int mode) {
  if (mode == 0) {
    s->yellow = (uint8_t)(255 - s->blue), s->magenta = (uint8_t)(255 - s->green), s->cyan = (uint8_t)(255 - s->red);
    // Black is not taken out of the other inks, so mode 1 restores the RGB bytes exactly: red 200,
    // green 100, blue 50 give cyan 55, magenta 155, yellow 205, black 55, and 255 - max(55, 55) is
    // 200 again.
    s->black = std::min(s->yellow, std::min(s->magenta, s->cyan));
    s->alpha3 = s->alpha;
  } else if (mode == 1) {
    s->blue = (uint8_t)(255 - std::max(s->yellow, s->black));
    s->green = (uint8_t)(255 - std::max(s->magenta, s->black));
    s->red = (uint8_t)(255 - std::max(s->cyan, s->black));
    s->alpha = s->alpha3;
  }
}

void ConvertSwatchColor(ColorSwatch *s, int mode) {
  switch (mode) {
    case 0:
      HlsInto(s, *s, -1);
      s->alpha2 = s->alpha;
      ConvertSwatchCMYK(s, 0);
      break;
    case 1: {
      int r, g, b;
      // The HLS bytes stay as set, so a colour with saturation 0 keeps its hue.
      HLStoRGB(&r, &g, &b, FullHue(s->hue), s->lightness, s->saturation);
      s->red = (uint8_t)r, s->green = (uint8_t)g, s->blue = (uint8_t)b;
      ConvertSwatchCMYK(s, 0);
      break;
    }
    case 2:
      // RGB must be rebuilt first, since HlsInto reads only those bytes.
      ConvertSwatchCMYK(s, 1);
      HlsInto(s, *s, -1);
      s->alpha2 = s->alpha;
      break;
    default: break;
  }
}

void UpdateSwatchHLSForModel(ColorSwatch *s, bool cmyk) {
  // The CMYK colour becomes RGB in a copy, which leaves the swatch's own RGB alone; alpha2
  // likewise follows alpha, not alpha3.
  ColorSwatch copy = *s;
  if (cmyk) ConvertSwatchCMYK(&copy, 1);
  HlsInto(s, copy, -1);
  s->alpha2 = s->alpha;
}

void ExpandRGBPalette(ColorSwatch *palette) {
  const uint8_t *t = (const uint8_t *)palette;
  // From the last entry down: entry i's triplet lies below entry i itself.
  for (int i = 255; i >= 0; i--) {
    uint8_t bgr[3];
    // Copied out before the write because at i = 0 triplet and entry share byte 0. Entry 255 is
    // read at byte 765 and written at 4080; an upward pass would overwrite triplets 1-5 while
    // storing entry 0.
    memcpy(bgr, t + i * 3, 3);
    ColorSwatch s = {};
    s.blue = bgr[0], s.green = bgr[1], s.red = bgr[2];
    s.alpha = s.alpha2 = s.alpha3 = i == 0 ? 0 : 255;
    HlsInto(&s, s, 0);
    ConvertSwatchCMYK(&s, 0);
    palette[i] = s;
  }
}

void DefaultPaletteTriplets(uint8_t *t) {
  auto put = [t](int i, int r, int g, int b) {
    t[i * 3] = (uint8_t)b, t[i * 3 + 1] = (uint8_t)g, t[i * 3 + 2] = (uint8_t)r;
  };
  // The saturated hue circle of entries 1-31: red at 1, green at 16, blue at
  // 26, magenta at 31 (hues of 1536 a turn).
  auto circleHue = [](int k) {  // k = 1..31
    return k <= 16 ? (k - 1) * 512 / 15 : k <= 26 ? 512 + (k - 16) * 512 / 10 : 1024 + (k - 26) * 256 / 5;
  };
  // Green and blue use red's curve shifted by 512 and 1024, so hue 256 gives 255, 255, 0.
  auto hueColour = [](int h, int *r, int *g, int *b) {
    auto ch = [](int x) {  // one channel of a saturated hue, x the distance in 1536ths
      x = ((x % 1536) + 1536) % 1536;
      if (x < 256) return 255;
      if (x < 512) return 255 - (x - 256) * 255 / 256;
      if (x < 1024) return 0;
      if (x < 1280) return (x - 1024) * 255 / 256;
      return 255;
    };
    *r = ch(h), *g = ch(h - 512 + 1536), *b = ch(h - 1024 + 1536);
  };
  put(0, 0, 0, 0);
  for (int k = 1; k <= 31; k++) {
    int r, g, b;
    hueColour(circleHue(k), &r, &g, &b);
    put(k, r, g, b);
  }
  for (int k = 0; k < 32; k++) {
    int r, g, b;
    // The circle starts at 1, so k = 0 repeats its red: entries 32 and 33 are both 255, 165, 165.
    hueColour(circleHue(std::max(k, 1)), &r, &g, &b);
    auto pastel = [](int v) { return 165 + v * 90 / 255; };
    auto dark = [](int v) { return v * 156 / 255; };
    put(32 + k, pastel(r), pastel(g), pastel(b));
    put(64 + k, dark(r), dark(g), dark(b));
  }
  for (int k = 0; k < 16; k++) {
    put(96 + k, 231 + (105 - 231) * k / 15, 212 + (68 - 212) * k / 15, 182 + (0 - 182) * k / 15);
    put(112 + k, 255 - 17 * k, 255 - 17 * k, 255 - 17 * k);
    const int ramp = 128 + 127 * k / 15, white = 16 * k + 15;
    put(128 + k, ramp, 0, 0), put(144 + k, 255, white, white);
    put(160 + k, 0, ramp, 0), put(176 + k, white, 255, white);
    put(192 + k, 0, 0, ramp), put(208 + k, white, white, 255);
  }
  static const int kTen[] = {64, 85, 106, 127, 148, 170, 191, 212, 233, 255};
  static const int kEleven[] = {64, 83, 102, 121, 140, 159, 178, 197, 216, 235, 255};
  // Ten cyans at 224-233, eleven magentas at 234-244 and ten yellows at 245-254 leave just 255 for
  // the closing black.
  for (int k = 0; k < 10; k++) put(224 + k, 0, kTen[k], kTen[k]), put(245 + k, kTen[k], kTen[k], 0);
  for (int k = 0; k < 11; k++) put(234 + k, kEleven[k], 0, kEleven[k]);
  put(255, 0, 0, 0);
}

void DrawSwatchFrame(uint32_t *pixels, int pictureWidth, int pictureHeight, int frameWidth, int frameHeight, int edges,
                     bool cmyk) {
  if (!pixels || pictureWidth <= 0 || pictureHeight <= 0) return;
  const int w = frameWidth < pictureWidth ? frameWidth : pictureWidth;
  const int h = frameHeight < pictureHeight ? frameHeight : pictureHeight;
  if (w <= 0 || h <= 0) return;
  const uint32_t light = cmyk ? 0u : 0x00FFFFFFu, dark = cmyk ? 0xFFFFFFFFu : 0u;
  auto row = [&](int visual) { return pixels + (size_t)(pictureHeight - 1 - visual) * (size_t)pictureWidth; };
  const bool left = !(edges & 2), right = !(edges & 1);
  for (int x = 0; x < w; x++) row(0)[x] = light;
  if (h > 1) {
    uint32_t *last = row(h - 1);
    for (int x = 0; x < w; x++) last[x] = light;
  }
  if (h > 2) {
    // Row 1 dark across, the row above the last dark between the side lines.
    uint32_t *top = row(1), *bottom = row(h - 2);
    for (int x = 0; x < w; x++) top[x] = dark;
    for (int x = left ? 1 : 0; x < (right ? w - 1 : w); x++) bottom[x] = dark;
  }
  // The sides come last so their light pixels replace the ends of dark row 1. The width tests
  // protect narrow frames: at w = 2 the dark p[w - 2] would wipe out the left light pixel.
  for (int y = 1; y <= h - 2; y++) {
    uint32_t *p = row(y);
    if (left) {
      p[0] = light;
      if (w > 1) p[1] = dark;
    }
    if (right && w > 1) {
      p[w - 1] = light;
      if (w > 2) p[w - 2] = dark;
    }
  }
}
