// Geometry's records that the option block carries, so that a dialog, a tool
// and a queue line work on the same values: the trace settings (IMAGE:TRACE)
// and the warp mesh with its settings (IMAGE:WARP). The working words belong
// to a run of their owner; each thread's option block holds its own.
// Portable (no windows.h): window handles are the opaque HWND__ pointers.
#pragma once
#include "panels/colour/swatch.h"
#include "geometry/resize/resizecalc.h"
#include <cstddef>
#include <cstdint>

struct PathPoint;
struct RowStore;
struct HWND__;

// Trace channels, areas and curves: the Trace Options dialog's buttons.
enum : int32_t {
  TRACE_FULL = 9103,
  TRACE_WINDOW = 9104,
  TRACE_POLYGON = 9105,
  TRACE_LINE = 9106,
  TRACE_BEZIER = 9107,
  TRACE_MAX = 9110,
  TRACE_AVERAGE = 9111,
  TRACE_LUMINANCE = 9112,
  TRACE_RED = 9113,
  TRACE_GREEN = 9114,
  TRACE_BLUE = 9115,
  TRACE_HUE = 9116,
  TRACE_LIGHTNESS = 9117,
  TRACE_SATURATION = 9118,
  TRACE_CYAN = 9119,
  TRACE_MAGENTA = 9120,
  TRACE_YELLOW = 9121,
  TRACE_BLACK = 9122,
  TRACE_ALPHA = 9123,
};
// Trace flags: 0x1-0x4 are the contour follower's working bits.
enum : uint32_t { TRACE_MERGEPOINTS = 0x8, TRACE_START = 0x10 };

// One run of inside pixels of a row, and a row's runs in increasing x.
struct TraceRun {
  uint16_t first, last;
  uint16_t visited;  // 0x1 its left end is on a traced boundary, 0x2 its right end
};
static_assert(sizeof(TraceRun) == 6, "three 16-bit words");
struct TraceRunRow {
  int32_t count;
  TraceRun *runs;
};

struct TraceSettings {
  int32_t method;     // TRACE_MAX .. TRACE_ALPHA
  int32_t area;       // TRACE_FULL, TRACE_WINDOW, TRACE_POLYGON
  int32_t low, high;  // 0..255
  int32_t curve;      // TRACE_LINE, TRACE_BEZIER
  int32_t reserved1;
  double tolerance;            // the curve fitter's error bound
  int32_t inflectionAngle;     // degrees 0..359
  int32_t inflectionSegments;  // 0..999
  double reserved2;
  int32_t window[4];  // the box: left, top, right, bottom in image pixels (-1 each when none)
  // Working words of a trace run.
  TraceRunRow *runs;
  int32_t currentRun, currentRow;
  int32_t *points;  // pairs of x, y
  int32_t pointCount, pointBlocks;
  PathPoint *nodes;
  int32_t nodeCount, nodeBlocks;
  int32_t keptControl[2];
  uint32_t flags;    // TRACE_MERGEPOINTS, TRACE_START and the working bits
  int32_t *polygon;  // the clicked polygon's image points, pairs of x, y
  int32_t polygonCount;
  uint8_t *maskBits;  // the polygon mask's bottom-up one-bit rows
  int32_t reserved3;
  int32_t maskStride;
  int32_t reserved4;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TraceSettings) == 136, "34 32-bit words");
#endif

// One mesh point's record (also the mesh file's form) and its mesh-space
// positions (likewise).
#pragma pack(push, 1)
struct WarpPointInfo {
  int32_t x, y;                       // position in image pixels
  int32_t u, v;                       // grid position: the curves' parameters
  float columnSlope, columnCoeff[4];  // direction 0, down a column
  float rowSlope, rowCoeff[4];        // direction 1, along a row
  uint8_t column, row;                // modulo 256
  uint8_t flags;  // 0x01 selected, 0x02 left column, 0x04 right column, 0x08 bottom row, 0x10 top row
  uint8_t zero;
};
#pragma pack(pop)
static_assert(sizeof(WarpPointInfo) == 60, "the mesh file's 60-byte point record");
struct WarpMeshPoint {
  int32_t x, y;              // in mesh space, moved by point drags
  int32_t scaledX, scaledY;  // rescaled with the first pair when the mesh space grows
};
static_assert(sizeof(WarpMeshPoint) == 16, "the mesh file's 16-byte point");

// One mesh cell of a warped line, handed to the shading: its extent on the
// grid, its extent on the line in whole pixels and its first position on the
// line (quarter pixels in the warp). The closing slot's start ends the last
// cell. 32-bit, so that columns taller than 65,535 pixels do not wrap.
struct ShadeSlot {
  int32_t cell, span, start;
};
struct WarpMesh;
// A shading procedure: one line of count-less pixels (the slots bound it),
// direction 0 for a row pass and 1 for a column pass.
typedef void (*WarpShadeProc)(const WarpMesh *mesh, uint8_t *line, const ShadeSlot *slots, int direction,
                              int bytesPerPixel);

// Warp source areas, masking and shading: the Warp Options dialog's buttons.
enum : int32_t {
  WARP_FULL = 31601,
  WARP_WINDOW = 31602,
  WARP_CLIPBOARD = 31603,
  WARP_MASKNONE = 31611,
  WARP_MASKCLEAR = 31612,
  WARP_MASKALPHA = 31613,
  WARP_MASKMATTE = 31614,
  WARP_FLAT = 31709,
  WARP_GOURAUD = 31710,
  WARP_PHONG = 31711,
};
enum : uint32_t {
  WARP_ONWINDOW = 0x1,
  WARP_POINTSSET = 0x2,
  WARP_CURVES = 0x4,
  WARP_TOOLSTATE = 0x8,
  WARP_TRANSPARENTPROXY = 0x10,
  WARP_HORZ = 0x20,
  WARP_VERT = 0x40,
  WARP_NOPOINTS = 0x100,
  WARP_LASTMESH = 0x200,
  WARP_PLACING = 0x400,
  WARP_SHADE = 0x800,
  WARP_SHADEREVERSE = 0x1000,
  WARP_SHADEONLY = 0x2000,
  WARP_SLOTHEIGHTS = 0x4000,
  WARP_CMYK = 0x8000,
};

struct WarpMesh {
  int32_t area;              // WARP_FULL, WARP_WINDOW, WARP_CLIPBOARD
  int32_t columns, rows;     // mesh cells, 1..999
  WarpPointInfo *pointInfo;  // (columns + 1) x (rows + 1), row-major
  WarpPointInfo **selection;
  WarpMeshPoint *points;
  int32_t frame[8];  // the perspective frame's corners: top-left, bottom-left, bottom-right, top-right
  int32_t frameStart[8];
  int32_t target[4];  // left, top, right, bottom (inclusive) in target pixels
  int32_t targetStart[4];
  int32_t source[4];
  int32_t sourceWidth, sourceHeight;
  int32_t frameEdges[6];
  int32_t frameMode;
  HWND__ *sourceWindow;
  RowStore *sourceStore;
  int32_t proxyEntry, proxyId;
  int32_t masking;  // WARP_MASKNONE .. WARP_MASKMATTE
  ColorSwatch colour;
  int32_t transparency;              // 0..255
  int32_t calculateMode;             // 6430..6438
  int32_t depthHigh, depthLow;       // 0..999
  int32_t lightAngleH, lightAngleV;  // degrees -90..90
  int32_t fill, main;                // hundredths, 0..999
  int32_t highlightValue, gloss;     // 0..999 hundredths; 10..999, the exponent gloss x 0.1
  int32_t shadeType;                 // WARP_FLAT, WARP_GOURAUD, WARP_PHONG
  // Working words of a warp run.
  WarpShadeProc shadeProc;
  ShadeSlot *shadeSlots[4];  // one array per sample line, when shading is on
  uint16_t *phongTable;
  uint32_t flags;  // WARP_*
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(WarpMesh) == 280, "70 32-bit words");
#endif
