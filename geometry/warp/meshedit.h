// The warp tool's arithmetic on a mesh: finding points and frame corners,
// selecting, dragging points within their neighbours, moving and sizing the
// whole mesh with its frame, and growing the mesh space after a resize.
// Portable: no windows.h. Every position is in image pixels with row 0 at the
// top; mesh space is the rectangle targetStart, carried onto the frame.
#pragma once
#include "geometry/warp/warp.h"
#include <cstdint>

// Frame corners as the tool numbers them: frame[2 * (corner - 1)] is x.
enum : int { FRAME_TOPLEFT = 1, FRAME_BOTTOMLEFT = 2, FRAME_BOTTOMRIGHT = 3, FRAME_TOPRIGHT = 4 };
// ScaleWarpMesh's modes: the frame stays a rectangle, keeps its aspect, or
// only the grabbed corner moves.
enum : int { FRAME_RECTANGLE = 0, FRAME_PERSPECTIVE = 1, FRAME_PROPORTIONAL = 2 };

// The points of the mesh's arrays, 0 without them.
int MeshPointCount(const WarpMesh &m);
// A window radius in image pixels at a zoom of numerator / denominator.
int32_t ZoomedRadius(int32_t radius, int32_t numerator, int32_t denominator);
// The first point (index order) within rx, ry of (x, y) in both axes, or -1.
int HitTestWarpPoint(const WarpMesh &m, int32_t x, int32_t y, int32_t rx, int32_t ry);
// The first frame corner (top-left, bottom-left, bottom-right, top-right)
// within rx, ry, or -1.
int HitTestFrameCorner(const WarpMesh &m, int32_t x, int32_t y, int32_t rx, int32_t ry);

// The selection is m.selection[0 .. *count): each selected record also has
// its 0x01 bit. A plain hit on an unselected point makes it the only one; on
// a selected one the selection stays (a group drag); with toggle the point
// leaves or joins. Returns 1 when the selection changed.
int SelectHitPoint(WarpMesh &m, int32_t *count, int index, int toggle);
void ClearWarpSelection(WarpMesh &m, int32_t *count);
// Adds the points inside the inclusive rectangle; returns how many.
int SelectPointsInRect(WarpMesh &m, int32_t *count, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Where a point may go in mesh space: left, top, right, bottom (inclusive),
// targetStart narrowed by each neighbour that is not selected.
void PointDragLimits(const WarpMesh &m, int index, int32_t limits[4]);
// Moves the selected points by an image-space delta, turned into mesh units
// and cut so that none leaves its limits; their image positions follow,
// clamped into target. 1 when they moved.
int DragSelectedPoints(WarpMesh &m, int32_t count, int32_t dx, int32_t dy);
// The image rectangle (inclusive) of the points in rows and columns around
// those with indexes first..last, one cell wider each way.
void WarpPointsBounds(const WarpMesh &m, int first, int last, int32_t rect[4]);

// Moves the frame, target and every point by (dx, dy).
void TranslateWarpMesh(WarpMesh &m, int32_t dx, int32_t dy);
// Moves a frame corner (FRAME_TOPLEFT..) by (dx, dy), never across the
// opposite side, the others following as mode says; target, the scale words
// and every point follow the new frame. 1 when the frame changed.
int ScaleWarpMesh(WarpMesh &m, int corner, int32_t dx, int32_t dy, int mode);
// After a resize: a mesh space smaller than the target is widened to it, so
// that point drags keep whole-pixel steps; the picture is unchanged.
void GrowMeshSpace(WarpMesh &m);
// The box being opened: its current corner follows (x, y) clamped into the
// image, and box is the normalised rectangle of start and that corner.
void DragBoxCorner(const int32_t start[2], int32_t x, int32_t y, int32_t width, int32_t height, int32_t current[2],
                   int32_t box[4]);
