// The arithmetic of a printed page (see printlayout.h): plain numbers in,
// rectangles, bands and texts out, so that it is checked natively.
#include "queue/printing/printlayout.h"
#include <cmath>
#include <cstring>

namespace {

// The layout's own copies of the PAGE_ flag bits it reads and of the caption alignment ids. They
// must stay equal to the values that s.flags and align arrive with.
enum { kFlagCenterX = 0x1, kFlagCenterY = 0x2, kFlagFitPage = 0x40 };
enum { kAlignLeft = 27017, kAlignCenter = 27018, kAlignRight = 27019 };

// Rounds halves upwards, below zero too: 2.5 gives 3 and -2.5 gives -2. A bare cast would cut
// towards zero and shift negative positions.
int32_t Round(double v) { return (int32_t)std::floor(v + 0.5); }

}  // namespace

// Works out the size in inches first and turns it into pixels last. The early failures leave *out
// zeroed; once the size is known, a failure still leaves widthIn and heightIn filled.
int PrintLayout(const PrintDevice &d, const PrintSetupValues &s, int32_t pixelW, int32_t pixelH, PrintPlacement *out) {
  *out = PrintPlacement{};
  if (d.ppiX <= 0 || d.ppiY <= 0 || pixelW <= 0 || pixelH <= 0) return PRINTLAYOUT_TOOSMALL;
  const int32_t pageW = d.pageW > 0 ? d.pageW : d.printW, pageH = d.pageH > 0 ? d.pageH : d.printH;
  // Margins count from the paper's edge; the printable area's offset only
  // moves device coordinates.
  const double availW = (double)pageW / d.ppiX - 2 * s.margins[0];
  const double availH = (double)pageH / d.ppiY - 2 * s.margins[1];
  // Negated tests, so that a NaN coming from the margins is refused too.
  if (!(availW > 0) || !(availH > 0)) return PRINTLAYOUT_NOROOM;
  const double aV = s.aspectV > 0 ? s.aspectV : 100, aH = s.aspectH > 0 ? s.aspectH : 100;
  double w, h;
  if (s.flags & kFlagFitPage) {
    w = availW;
    // Tries the full width, then falls back to the full height. With 8 by 10 inches of room and a
    // 1000 x 2000 image at equal aspects, h comes to 16, so h is cut to 10 and w to 5.
    h = w * pixelH * aV / (pixelW * aH);
    if (h > availH) {
      h = availH;
      w = h * pixelW * aH / (pixelH * aV);
    }
  } else {
    // Two positive sizes are taken as they stand, even out of proportion. With neither given, a
    // 640 x 480 image at equal aspects gets 4 inches of height and 5.33 of width.
    w = s.size[0], h = s.size[1];
    if (!(w > 0)) {
      if (!(h > 0)) h = 4.0;
      w = h * pixelW / pixelH * aH / aV;
    } else if (!(h > 0)) {
      h = w * pixelH / pixelW * aV / aH;
    }
  }
  out->widthIn = w, out->heightIn = h;
  const double dw = w * d.ppiX + 0.5, dh = h * d.ppiY + 0.5;
  // Below one device pixel the rows would have nothing to go to.
  if (!(dw >= 1) || !(dh >= 1)) return PRINTLAYOUT_TOOSMALL;
  // Tested before the casts, since a double beyond the range of int32_t has no defined conversion.
  if (dw > 2e9 || dh > 2e9) return PRINTLAYOUT_NOROOM;
  out->w = (int32_t)dw, out->h = (int32_t)dh;
  // Centres on the whole paper, then takes off the unprintable edge: a 2550 pixel page, a 1500
  // pixel picture and an offset of 75 give 525 - 75 = 450.
  if (s.flags & kFlagCenterX)
    out->x = (pageW - out->w) / 2 - d.offsetX;
  else
    out->x = Round((s.margins[0] - (double)d.offsetX / d.ppiX) * d.ppiX);
  if (s.flags & kFlagCenterY)
    out->y = (pageH - out->h) / 2 - d.offsetY;
  else
    out->y = Round((s.margins[1] - (double)d.offsetY / d.ppiY) * d.ppiY);
  return PRINTLAYOUT_OK;
}

// f is the division's remainder in 1/256 units, rounded. Enlarging 3 rows to 10 gives whole 3 and
// f 85; shrinking 10 rows to 4 gives whole 2 and f 128.
void StartPrintRows(PrintRowSteps *s, int32_t H, int32_t D) {
  *s = PrintRowSteps{};
  s->H = H, s->D = D;
  if (H <= 0 || D <= 0) return;
  if (D >= H) {
    s->whole = D / H;
    s->f = (int32_t)(((int64_t)(D % H) * 256 + H / 2) / H);
  } else {
    s->whole = H / D;
    s->f = (int32_t)(((int64_t)(H % D) * 256 + D / 2) / D);
  }
  s->acc = s->f;
  s->src = H - 1;
}

bool NextPrintRows(PrintRowSteps *s, int32_t *src, int32_t *dev, int32_t *band) {
  if (s->H <= 0 || s->D <= 0 || s->src < 0 || s->dev >= s->D) return false;
  int32_t extra = 0;
  // Passing 256 adds the extra row. For 3 rows to 10 the bands are 3, 3 and 4; for 10 rows to 4
  // the source rows are 9, 7, 4 and 2.
  if (s->acc >= 256) s->acc -= 256, extra = 1;
  s->acc += s->f;
  *src = s->src, *dev = s->dev;
  if (s->D >= s->H) {
    int32_t b = s->whole + extra;
    // The rounded accumulator may fall short by a row or more: the last
    // source row covers what is left, so that no blank line shows.
    if (b > s->D - s->dev || s->src == 0) b = s->D - s->dev;
    *band = b;
    s->src -= 1;
    s->dev += b;
  } else {
    *band = 1;
    s->src -= s->whole + extra;
    s->dev += 1;
    // ... and when it runs ahead, the bottom row fills the rows left.
    if (s->src < 0 && s->dev < s->D) s->src = 0;
  }
  return true;
}

// The horizontal test looks at the edge the alignment can cross: the left one for right-aligned
// text, the right one for left-aligned text. Vertically the caption is pushed back onto the page,
// even if it then overlaps the picture.
bool PlaceCaption(const PrintDevice &d, const PrintPlacement &r, int32_t align, bool above, double spacing,
                  int32_t textW, int32_t textH, int32_t *px, int32_t *py) {
  int32_t x;
  bool fits;
  if (align == kAlignRight) {
    x = r.x + r.w - textW;
    fits = x >= 0;
  } else if (align == kAlignLeft) {
    x = r.x;
    fits = x + textW < d.printW;
  } else {
    x = r.x + r.w / 2 - textW / 2;
    fits = textW <= d.printW;
  }
  const int32_t gap = Round(spacing * d.ppiY);
  int32_t y;
  if (above) {
    y = r.y - gap - textH;
    if (y < 0) y = 0;
  } else {
    y = r.y + r.h + gap;
    if (y + textH > d.printH) y = d.printH - textH;
  }
  fits = fits && y >= 0 && y + textH <= d.printH;
  *px = x, *py = y;
  return fits;
}

int CropMarkLines(const PrintDevice &d, const PrintPlacement &r, double markW, double markH, PrintLine lines[8]) {
  const int32_t gx = Round(0.125 * d.ppiX), gy = Round(0.125 * d.ppiY);
  const int32_t lw = Round(markW * d.ppiX), lh = Round(markH * d.ppiY);
  const int32_t left = r.x, right = r.x + r.w, top = r.y, bottom = r.y + r.h;
  const PrintLine all[8] = {
      {left - gx - lw, top, left - gx, top},
      {right + gx, top, right + gx + lw, top},
      {left - gx - lw, bottom - 1, left - gx, bottom - 1},
      {right + gx, bottom - 1, right + gx + lw, bottom - 1},
      {left, top - gy - lh, left, top - gy},
      {left, bottom + gy, left, bottom + gy + lh},
      {right - 1, top - gy - lh, right - 1, top - gy},
      {right - 1, bottom + gy, right - 1, bottom + gy + lh},
  };
  int n = 0;
  for (PrintLine l : all) {
    // A vertical mark whose length rounds to 0 lands here too; its x0 equals its x1, so it is
    // dropped below.
    if (l.y0 == l.y1) {  // horizontal
      if (l.y0 < 0 || l.y0 >= d.printH) continue;
      if (l.x0 < 0) l.x0 = 0;
      if (l.x1 > d.printW) l.x1 = d.printW;
      if (l.x0 >= l.x1) continue;
    } else {
      if (l.x0 < 0 || l.x0 >= d.printW) continue;
      if (l.y0 < 0) l.y0 = 0;
      if (l.y1 > d.printH) l.y1 = d.printH;
      if (l.y0 >= l.y1) continue;
    }
    lines[n++] = l;
  }
  return n;
}

// Spreads the remainder of 255 / steps over the patches. Four steps give 255, 191 and 127, and the
// last is then set to 0; a single step ends as 0.
void GrayBarLevels(int32_t steps, uint8_t *levels) {
  if (steps <= 0) return;
  if (steps > 256) steps = 256;
  const int32_t q = 255 / steps, rem = 255 % steps;
  int32_t level = 255, acc = steps / 2;
  levels[0] = 255;
  for (int32_t i = 1; i < steps; i++) {
    acc += rem;
    int32_t step = q;
    if (acc >= steps) acc -= steps, step++;
    level -= step;
    levels[i] = (uint8_t)(level < 0 ? 0 : level);
  }
  levels[steps - 1] = 0;
}

void GrayBarPlace(const PrintDevice &d, double barW, double barH, int32_t *x, int32_t *y, int32_t *w, int32_t *h) {
  int32_t bw = barW > 0 ? Round(barW * d.ppiX) : 0;
  if (bw > d.printW) bw = d.printW;
  // Taken from the width after clamping, so a bar cut to the page keeps its proportion.
  const int32_t bh = barW > 0 && barH > 0 ? Round(barH * bw / barW) : 0;
  *w = bw, *h = bh;
  *x = (d.printW - bw) / 2;
  *y = d.printH - bh;
}

void ExpandTextTokens(const TextToken *tokens, size_t count, const char *text, char out[PRINT_CAPTION_MAX + 1]) {
  static const char kEnds[] = " ~`!@#$%^&*()_-+=|\\{[}]:;\"'<,>.?/";
  size_t n = 0;
  auto put = [&](char c) {
    if (n < PRINT_CAPTION_MAX) out[n++] = c;
  };
  // strchr also finds the terminating zero, so c itself is tested first.
  auto isEnd = [&](char c) { return c && std::strchr(kEnds, c); };
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; };
  const char *p = text ? text : "";
  while (*p && n < PRINT_CAPTION_MAX) {
    if (*p != '@') {
      put(*p++);
      continue;
    }
    ++p;
    if (!*p) break;   // an at sign at the very end ends the text
    if (isEnd(*p)) {  // "@@" gives "@", "@." gives "."
      put(*p++);
      continue;
    }
    const char *word = p;
    while (*p && !isEnd(*p)) ++p;
    const size_t len = (size_t)(p - word);
    const TextToken *hit = nullptr;
    // The first match wins, so the table's order decides what an abbreviation means.
    for (size_t k = 0; k < count && !hit; k++) {
      const TextToken &t = tokens[k];
      // A word longer than the name cannot begin it; the test also keeps the comparison inside the
      // name.
      if (len > std::strlen(t.name)) continue;
      size_t i = 0;
      while (i < len && upper(word[i]) == t.name[i]) ++i;
      if (i == len) hit = &t;
    }
    if (hit) {
      for (const char *s = hit->value ? hit->value : ""; *s; ++s) put(*s);
    } else {
      put('@');
      for (size_t i = 0; i < len; ++i) put(word[i]);
    }
  }
  out[n] = 0;
}

void ExpandPrintTokenText(const PrintTokenValues &v, const char *text, char out[PRINT_CAPTION_MAX + 1]) {
  const TextToken tokens[] = {{"DATE", v.date}, {"FULLNAME", v.fullName}, {"INFO", v.info},
                              {"NAME", v.name}, {"SIZE", v.size},         {"TODAY", v.today}};
  ExpandTextTokens(tokens, sizeof tokens / sizeof tokens[0], text, out);
}

bool NaturalPrintInches(int32_t pixelW, int32_t pixelH, int32_t resX, double percent, int32_t aspectV, int32_t aspectH,
                        double size[2]) {
  if (resX <= 0 || pixelW <= 0 || pixelH <= 0) return false;
  double w = (double)pixelW / resX * percent / 100.0;
  // A floor of 0.1 inch; the height below is derived from the raised width.
  if (w < 0.1) w = 0.1;
  size[0] = w;
  size[1] = ProportionalPrintHeight(w, pixelW, pixelH, aspectV, aspectH);
  return true;
}

double ProportionalPrintHeight(double width, int32_t pixelW, int32_t pixelH, int32_t aspectV, int32_t aspectH) {
  if (pixelW <= 0 || aspectH <= 0) return 0;
  return width * pixelH / pixelW * aspectV / aspectH;
}

const PageUnit g_pageUnits[3] = {{"Inches", 1.0, 1973}, {"Millimeters", 25.4, 1974}, {"Points", 72.0, 1975}};

int PageUnitRow(int32_t id) {
  for (int i = 0; i < 3; i++)
    if (g_pageUnits[i].id == id) return i;
  return 0;
}

// 720 decipoints make an inch: 120 at 300 ppi gives 50 pixels.
int32_t CaptionFontHeight(int32_t decipoints, int32_t ppi) { return Round(decipoints / 720.0 * ppi); }
