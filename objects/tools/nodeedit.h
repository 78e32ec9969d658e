// Node editing on plain point arrays: the nodes a rectangle or an oval
// stands for, the coupling of a node's two controls while one is dragged, the
// node commands (delete, add, break, join, node kinds, segment kinds) and
// the predicates the node box asks. Portable: no windows.h; the node tool
// (objects/tools/nodes.cpp) applies these to the selected object's placed paths.
#pragma once
#include "core/util/pixels.h"
#include "objects/model/model.h"
#include <cstddef>
#include <vector>

// One path of a node selection: its nodes with their selection marks
// (PP_CURRENT, PP_MARKED) and whether it is open.
struct NodePath {
  std::vector<PathPoint> points;
  bool open = false;
};

// The drag kinds of the node tool: nothing, the node, its incoming or its
// outgoing control.
enum : int { NODEDRAG_NONE = 0, NODEDRAG_NODE = 11, NODEDRAG_IN = 12, NODEDRAG_OUT = 13 };

inline bool NodeSelected(const PathPoint &p) { return (p.flags & (PP_CURRENT | PP_MARKED)) != 0; }

// A rectangle's four nodes, right bottom first, as cusps with both controls
// on the node (flags 60).
void RectToPathPoints(const PixelRect &rect, PathPoint out[4]);
// An oval's four symmetric nodes (flags 0) from the bottom centre round,
// controls at 0.55 of the radius.
void OvalToPathPoints(const PixelRect &rect, PathPoint out[4]);
// Moves the node (kind 11) or one control (12, 13) by (dx, dy) and couples
// the other control by the node's kind: mirrored on a symmetric node, turned
// opposite keeping its length on an asymmetric one, left on a cusp.
void NodeMoveHandle(PathPoint *p, int kind, int32_t dx, int32_t dy);

// ---- Predicates over a selection of paths (the node box's)

// A selected node lies on a closed path or inside an open one.
int NodePathsCanBreak(const NodePath *paths, size_t n);
// Exactly two nodes are marked and exactly two selected nodes end open paths.
int NodePathsCanJoin(const NodePath *paths, size_t n);
// Every selected node's incoming segment is a line (lines 1) or a curve (0);
// 1 with nothing selected.
int NodePathsSegmentsAre(const NodePath *paths, size_t n, int lines);
// No selected node has a control on its node; 1 with nothing selected.
int NodePathsControlsFree(const NodePath *paths, size_t n);
// No selected node (every 0) or every selected node (1) carries flag.
int NodePathsFlagState(const NodePath *paths, size_t n, int32_t flag, int every);

// ---- Edits of the selected nodes of one path

// The node kinds the user sets.
enum NodeKind : int { NODEKIND_CUSP, NODEKIND_FLAT, NODEKIND_ASYMMETRIC, NODEKIND_SYMMETRIC };
// The selected nodes made of the kind: cusp and asymmetric only change the
// flags; flat and symmetric also couple the controls of a node whose controls
// are both off it, keeping the longer one (the outgoing one on a tie).
void NodesSetKind(NodePath *path, NodeKind kind);
// Incoming segments of the selected nodes made lines (1) or curves (0).
void NodesSetSegmentKind(NodePath *path, int lines);
// A node inserted before each selected node, halving the segment into it.
void NodesAddBefore(NodePath *path);
// The selected nodes removed; one node left stands twice; none leaves none.
void NodesDeleteSelected(NodePath *path);
// The two selected end nodes joined: within one path (*merged 0) the path
// closes with a straight segment; across two paths (*merged 1) the second
// found goes into the first (paths[*into]) and paths[*gone] is to be removed.
// 0 when the selection is not two end nodes of open paths.
int NodesJoinEnds(std::vector<NodePath> *paths, size_t *into, size_t *gone, int *merged);
// The path broken at its selected nodes, as open paths: pieces[0] is what
// the object keeps, the rest go to copies. A closed path with one selected
// node (or with none when openAnyway) opens there with one node more. False
// when nothing changes.
bool NodesBreakPath(const NodePath &path, bool openAnyway, std::vector<NodePath> *pieces);

// ---- Finding and marking

// The first node (paths in order, nodes in order) within tol of (x, y) in
// both directions, inclusive: true with *entry and *index.
bool NodeFindAt(const NodePath *paths, size_t n, int32_t x, int32_t y, int32_t tol, size_t *entry, size_t *index);
// Marks every node inside the normalised box (inclusive); the count marked.
int NodesSelectInRect(NodePath *paths, size_t n, const PixelRect &box);
