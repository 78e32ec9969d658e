// The contact sheets' layout rules worked in plain code for the tests: the
// cells of a grid on a page of given pixels and resolution, a picture fitted
// and centred in its cell, the header and footer bands. Header only.
#pragma once
#include <cmath>

namespace sheetlayout {

// A page of pageW x pageH pixels at dpi, its printable origin offset by
// offX, offY pixels (a printer's physical offsets).
struct Page {
  double dpi, pageW, pageH, offX, offY;
};
// Columns x rows, margins left, right, top, bottom and the spacings between
// cells (inches); captions: a spacing lies below the last row too.
struct Grid {
  int columns, rows;
  double margins[4], spacing[2];
  bool captions;
};
struct Box {
  int x, y, w, h;
};

inline int Nearest(double v) { return (int)std::floor(v + 0.5); }

// The index-th cell of the page, left to right, then top to bottom.
inline Box CellBox(const Page &pg, const Grid &g, int index) {
  const double areaW = pg.pageW / pg.dpi - g.margins[0] - g.margins[1];
  const double areaH = pg.pageH / pg.dpi - g.margins[2] - g.margins[3];
  const double cellW = (areaW - (g.columns - 1) * g.spacing[0]) / g.columns * pg.dpi;
  const int gaps = g.captions ? g.rows : g.rows - 1;
  const double cellH = (areaH - gaps * g.spacing[1]) / g.rows * pg.dpi;
  const int col = index % g.columns, row = index / g.columns;
  const double x = g.margins[0] * pg.dpi - pg.offX + col * (cellW + g.spacing[0] * pg.dpi);
  const double y = g.margins[2] * pg.dpi - pg.offY + row * (cellH + g.spacing[1] * pg.dpi);
  return Box{Nearest(x), Nearest(y), Nearest(cellW), Nearest(cellH)};
}

// A picW x picH picture in the index-th cell: as wide as the cell unless
// that makes it too high, then as high; centred.
inline Box PictureBox(const Page &pg, const Grid &g, int index, int picW, int picH) {
  const Box c = CellBox(pg, g, index);
  int w = c.w, h = Nearest((double)picH * c.w / picW);
  if (h > c.h) h = c.h, w = Nearest((double)c.h / picH * picW);
  return Box{c.x + (c.w - w) / 2, c.y + (c.h - h) / 2, w, h};
}

// The header's band (above the printable area, as high as the top margin)
// and the footer's (below it, as high as the bottom margin).
inline Box HeaderBand(const Page &pg, const Grid &g) {
  const double x0 = g.margins[0] * pg.dpi - pg.offX, y0 = g.margins[2] * pg.dpi - pg.offY;
  const double w = pg.pageW - (g.margins[0] + g.margins[1]) * pg.dpi;
  return Box{Nearest(x0), Nearest(y0 - g.margins[2] * pg.dpi), Nearest(w), Nearest(g.margins[2] * pg.dpi)};
}
inline Box FooterBand(const Page &pg, const Grid &g) {
  const double x0 = g.margins[0] * pg.dpi - pg.offX, y0 = g.margins[2] * pg.dpi - pg.offY;
  const double w = pg.pageW - (g.margins[0] + g.margins[1]) * pg.dpi;
  const double bottom = y0 + pg.pageH - (g.margins[2] + g.margins[3]) * pg.dpi;
  return Box{Nearest(x0), Nearest(bottom), Nearest(w), Nearest(g.margins[3] * pg.dpi)};
}

}  // namespace sheetlayout
