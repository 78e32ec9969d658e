// The warp's arithmetic: the mesh lines' splines, the grid, the two
// oversampled passes, the shading of their lines and the mesh file's bytes.
// Portable (no windows.h); the task, the queue line and the dialogs are the
// Windows glue's (geometry/geometry.h). Every routine works on the record it
// is given and keeps no state of its own, so threads may run them on copies.
#pragma once
#include "geometry/geometryrecs.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// ---- Splines of the mesh lines

// The curves of every mesh column, then of every row: only once the points
// are set up (WARP_POINTSSET).
void UpdateWarpMeshSplines(WarpMesh *mesh);
// One mesh line from firstIndex while below lastIndex: direction 0 down a
// column (x as a function of v), 1 along a row (y as a function of u).
void UpdateWarpLineSpline(WarpMesh *mesh, int firstIndex, int lastIndex, int direction);
// (f1 - f0) / (t1 - t0), limited to +-0.75 (0.75 when t1 = t0).
float ClampedSecantSlope(float t0, float f0, float t1, float f1);
// The slope at p1 of the parabola through three points, limited to +-0.75.
float ThreePointSlope(const WarpPointInfo *p0, const WarpPointInfo *p1, const WarpPointInfo *p2, int direction);
// The cubic from p0 to p1 with their slopes, into p0's coefficients.
void SetSplineCoefficients(WarpPointInfo *p0, const WarpPointInfo *p1, int direction);
// The curve of a mesh line at t, from point p toward next (the point below it
// for direction 0, right of it for 1); linear when linear is set.
double EvaluateWarpSpline(const WarpPointInfo *p, const WarpPointInfo *next, int direction, double t, bool linear);

// ---- The grid

// Lays a regular grid over the rectangle (left, top, right, bottom,
// inclusive): nothing without arrays, cells, or a size of at least 2.
void InitWarpMeshGrid(WarpMesh *mesh, const int32_t rect[4]);
// Moves and scales the mesh from its target onto the rectangle.
void RemapWarpMesh(WarpMesh *mesh, const int32_t rect[4]);
// A mesh-space position (relative to targetStart) mapped bilinearly onto
// the perspective frame: image pixels, rounded.
void MapWarpMeshPoint(const WarpMesh *mesh, int32_t meshX, int32_t meshY, int32_t *x, int32_t *y);
// What a settings change asks of a mesh on a window: bit 1 recompute the
// curves, bit 2 redraw the overlay.
int CompareWarpSettings(const WarpMesh *before, const WarpMesh *after);
// The points of a mesh of so many cells, 0 outside 1..999.
int WarpPointCount(int columns, int rows);

// ---- The passes (whole pixels of bytesPerPixel bytes)

// Nearest scaling of a span of sourceLength pixels onto targetLength.
void ScaleSpanNearest(const uint8_t *source, uint8_t *target, int sourceLength, int targetLength, int bytesPerPixel);
// Four oversampled lines of 4 x length pixels into length pixels: the
// rounded mean of sixteen samples.
void AverageOversampled(uint8_t *const samples[4], uint8_t *out, int length, int bytesPerPixel);
// One source row (sourceWidth pixels in row, which is large enough for the
// result) onto targetWidth pixels for destination row y (image pixels).
// samples: four lines of 4 x targetWidth pixels, scratch (the pass clears
// what it uses).
void WarpRowPass(WarpMesh *mesh, uint8_t *row, uint8_t *const samples[4], int sourceWidth, int targetWidth, int y,
                 int bytesPerPixel);
// One column of a strip (stripWidth pixels a row, sourceLength rows): column
// stripColumn, image column x, onto its first targetHeight rows. column is a
// buffer of max(sourceLength, targetHeight) pixels.
void WarpColumnPass(WarpMesh *mesh, uint8_t *strip, int stripColumn, uint8_t *column, uint8_t *const samples[4],
                    int sourceLength, int targetHeight, int x, int stripWidth, int bytesPerPixel);
// The column pass on a column gathered already (sourceLength pixels in
// column, which holds max(sourceLength, targetHeight)): in place.
void WarpColumn(WarpMesh *mesh, uint8_t *column, uint8_t *const samples[4], int sourceLength, int targetHeight, int x,
                int bytesPerPixel);
// count columns of a strip from firstColumn, rows long, into columns (one
// every columnBytes) and back: read and written along the strip's rows, so
// that a group of columns costs what its rows' bytes cost.
void GatherStripColumns(const uint8_t *strip, int stripWidth, int firstColumn, int count, int rows, uint8_t *columns,
                        size_t columnBytes, int bytesPerPixel);
void ScatterStripColumns(uint8_t *strip, int stripWidth, int firstColumn, int count, int rows, const uint8_t *columns,
                         size_t columnBytes, int bytesPerPixel);
// The slots an array holds for this mesh: max(columns + 1, rows + 1).
int WarpSlotCount(const WarpMesh *mesh);

// ---- Shading

void ShadeFlat(const WarpMesh *mesh, uint8_t *line, const ShadeSlot *slots, int direction, int bytesPerPixel);
void ShadeGouraud(const WarpMesh *mesh, uint8_t *line, const ShadeSlot *slots, int direction, int bytesPerPixel);
void ShadePhong(const WarpMesh *mesh, uint8_t *line, const ShadeSlot *slots, int direction, int bytesPerPixel);
// Frees the Phong table; code bit 0 builds a new one (null when out of
// memory), bit 1 for the column pass's light angle.
void BuildPhongTable(WarpMesh *mesh, int code);
// The procedure of the mesh's shading type.
WarpShadeProc WarpShadeProcOf(int shadeType);
// The shading preview's picture: width x height pixels of 4 bytes, rows top
// first, from the mesh's shading words. The mesh is restored on return.
void RenderShadingPreview(WarpMesh *mesh, int width, int height, std::vector<uint8_t> &pixels);

// ---- The mesh file (.MSH)

enum : int {
  kWarpFileHeader = 256,
  kWarpFileMagic = 19799,  // "WM"
  kWarpFileVersion = 100,
  kWarpFileInvalid = 1,  // not a mesh file: the caller says so, nothing changed
};
// The file's bytes for the mesh (empty when it has no points).
std::vector<uint8_t> EncodeWarpMeshFile(const WarpMesh *mesh);
// Reads a whole mesh file. 0: the mesh has new arrays (the old ones freed),
// its frame, target, source and shading words, the shading bits of the
// flags, and is marked set up. kWarpFileInvalid for a wrong magic, version,
// count or size; ZE_EOF for a header cut short; ZE_NOMEM. On failure the
// mesh is as it was.
int DecodeWarpMeshFile(const uint8_t *data, size_t size, WarpMesh *mesh);
// The mesh's three arrays (zeroed) for its columns and rows, the old ones
// freed: 0, or ZE_NOMEM with none allocated.
int AllocWarpArrays(WarpMesh *mesh);
void FreeWarpArrays(WarpMesh *mesh);
