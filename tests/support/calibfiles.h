// The monitor calibration's tables and plain CMYK tables as the tests
// build them from the formulas, their files written by hand, and image panes compared pixel by
// pixel with what they must show. Header only.
#pragma once
#include "tests/uidriver/uidriver.h"
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace calibfiles {

// The first pane pixel (x, y) of w x h that is not want(x, y); "" when all are.
inline std::string Mismatch(HWND pane, int w, int h, const std::function<COLORREF(int, int)> &want) {
  const ui::Picture p = ui::Capture(pane, true);
  if (p.width < w || p.height < h) return "the pane is smaller than the picture";
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (p.At(x, y) != want(x, y)) {
        char text[120];
        snprintf(text, sizeof text, "(%d,%d) shows %06lx, not %06lx", x, y, (unsigned long)p.At(x, y),
                 (unsigned long)want(x, y));
        return text;
      }
  return "";
}

// The pane comes to show want; the mismatch left when it does not.
inline std::string Shows(HWND pane, int w, int h, const std::function<COLORREF(int, int)> &want) {
  std::string bad;
  ui::WaitUntil([&] { return (bad = Mismatch(pane, w, h, want)).empty(); });
  return bad;
}

// Three look-up tables, red, green and blue.
struct Tables {
  uint8_t t[3][256];
  COLORREF Of(COLORREF c) const { return RGB(t[0][GetRValue(c)], t[1][GetGValue(c)], t[2][GetBValue(c)]); }
};

// Grey gamma 200: 255 x (i / 255)^0.5, rounded.
inline Tables Gamma200() {
  Tables g;
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++) g.t[c][i] = (uint8_t)std::floor(255.0 * std::sqrt(i / 255.0) + 0.5);
  return g;
}

// Each channel its own: red inverted, green halved, blue squared.
inline Tables ChannelTables() {
  Tables g;
  for (int i = 0; i < 256; i++)
    g.t[0][i] = (uint8_t)(255 - i), g.t[1][i] = (uint8_t)(i / 2), g.t[2][i] = (uint8_t)(i * i / 255);
  return g;
}

// The table file: grey gamma, three gamma offsets (floats), white and black
// levels (words), then the red, green and blue tables.
inline std::string ZcpFile(int greyGamma, const Tables &g) {
  std::string f;
  auto word = [&](int v) { f += (char)(v & 255), f += (char)(v >> 8 & 255); };
  word(greyGamma);
  f.append(12, '\0');  // three offsets of 0.0f
  for (int i = 0; i < 3; i++) word(255);
  for (int i = 0; i < 3; i++) word(0);
  for (int c = 0; c < 3; c++) f.append((const char *)g.t[c], 256);
  return f;
}

// The text form: 768 numbers, red, green, blue.
inline std::string LutFile(const Tables &g, int count = 768) {
  std::string f;
  for (int i = 0; i < count; i++) f += std::to_string(g.t[i / 256][i % 256]) + (i % 20 == 19 ? "\n" : " ");
  return f;
}

// A table file of the CMYK tables: no hue errors and no colour balance, the
// black table the identity, the gain table the identity or its inverse;
// nine settings after the tables.
inline std::string PlainClt(bool invertGain) {
  std::string f;
  char v[8];
  for (int k = 0; k < 9; k++) {
    for (int i = 0; i < 256; i++) {
      if (i && i % 20 == 0) f += "\n";
      snprintf(v, sizeof v, "%4d", k == 7 ? i : k == 8 ? (invertGain ? 255 - i : i) : 0);
      f += v;
    }
    f += "\n";
  }
  for (int k = 0; k < 9; k++) f += k >= 7 ? "   100" : "     0";
  return f + "\n";
}

// What those tables show for file inks (cyan, magenta, yellow, black): each
// ink darkened by the black, v + ((255 - v) x k + 255) / 256, through the
// gain table, and its complement.
inline COLORREF PlainShown(const uint8_t *cmyk, bool invertGain) {
  const int k = cmyk[3];
  int out[3];
  for (int i = 0; i < 3; i++) {
    const int v = cmyk[i] + ((255 - cmyk[i]) * k + 255) / 256;
    out[i] = 255 - (invertGain ? 255 - v : v);
  }
  return RGB(out[0], out[1], out[2]);
}

}  // namespace calibfiles
