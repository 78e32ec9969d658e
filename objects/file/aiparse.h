// Illustrator drawings (the PostScript-like text form) read into neutral
// paths: the path-construction, painting, colour, line-width and group
// operators, every other line skipped. Coordinates are the file's times 3,
// clamped; colours CMYK or grey bytes, clamped. Portable: no windows.h.
#pragma once
#include "objects/model/model.h"
#include "panels/colour/swatch.h"
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int32_t { AI_FILL = 1, AI_STROKE = 2 };
enum : int32_t { AI_MAXNODES = 1023, AI_MAXLINE = 124 };

// One painted path: nodes with their flags (16, 32 where a control lies on
// its node), what paints it, its colours and line width, its bounds.
struct AIPath {
  std::vector<PathPoint> nodes;
  int32_t paint;  // AI_FILL, AI_STROKE or both
  ColorSwatch fill, stroke;
  int32_t lineWidth;
  PixelRect bounds;
};
// A finished object: one path, or several that fill as one (joined).
struct AIItem {
  std::vector<AIPath> paths;
  bool joined;
};
struct AIImport {
  std::vector<AIItem> items;
  PixelRect bounds;  // of every node read into an object
};

// Reads size bytes of a file. newOnColorChange: a fill colour operator
// first ends the gathered paths' grouping (the NewAIobjOnColorChange
// setting). Lines of AI_MAXLINE characters or more are dropped; an operator
// short of operands, or a line or curve before any move, is skipped. 1, or
// 0 when memory ran out (out then holds what was finished).
int ParseAIFile(const uint8_t *data, size_t size, int newOnColorChange, AIImport *out);
