// Node editing on plain point arrays: generated rectangle and oval nodes,
// control coupling, the node commands' edits and the node box's predicates.
// Integer arithmetic as the objects files keep it; halvings round toward
// minus infinity.
#include "objects/tools/nodeedit.h"
#include "objects/model/model.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

PathPoint Node(int32_t x, int32_t y, int32_t inX, int32_t inY, int32_t outX, int32_t outY, int32_t flags) {
  return {x, y, inX, inY, outX, outY, flags};
}

// The sum is taken in 64 bits so that two large coordinates of one sign don't overflow. The shift
// rounds down for negative sums too: -3 and 0 give -2, where a division would give -1.
int32_t Half(int32_t a, int32_t b) { return (int32_t)(((int64_t)a + b) >> 1); }

// Couples the control opposite the one given (in true: the incoming control
// was moved, the outgoing one follows).
void Couple(PathPoint *p, bool in) {
  int32_t &moved_x = in ? p->inX : p->outX, &moved_y = in ? p->inY : p->outY;
  int32_t &other_x = in ? p->outX : p->inX, &other_y = in ? p->outY : p->inY;
  // A symmetric node mirrors the moved control through itself: with the node at 100 and the
  // control dragged to 130, the other goes to 70. PP_CUSP counts only together with PP_ASYMMETRIC.
  if (!(p->flags & PP_ASYMMETRIC)) {
    other_x = ObjTrunc(2.0 * p->x - moved_x), other_y = ObjTrunc(2.0 * p->y - moved_y);
    return;
  }
  if (p->flags & PP_CUSP) return;
  // Without a cusp the other control keeps its own length and only turns to point away from the
  // moved one. Node (0,0), moved control (30,40) and an opposite length of 100 give lin 50 and the
  // other control at (-60,-80).
  const float lin = std::hypot((float)moved_x - (float)p->x, (float)moved_y - (float)p->y);
  const float lout = std::hypot((float)other_x - (float)p->x, (float)other_y - (float)p->y);
  // A control lying on its node gives no direction to follow, and lin is the divisor below.
  if (lin == 0) return;
  other_x = ObjTrunc(p->x + (double)std::trunc(((float)p->x - (float)moved_x) * lout / lin));
  other_y = ObjTrunc(p->y + (double)std::trunc(((float)p->y - (float)moved_y) * lout / lin));
}

// The only node of an open path counts as an end; a closed path has no ends.
bool IsEnd(const NodePath &path, size_t i) { return path.open && (i == 0 || i + 1 == path.points.size()); }

// Node i's incoming segment is a line (lines) or a curve.
bool IncomingIs(const NodePath &path, size_t i, bool lines) {
  const std::vector<PathPoint> &pts = path.points;
  const bool own = (pts[i].flags & PP_INONNODE) != 0;
  // No segment comes into an open path's first node, so its own flag decides alone.
  if (i == 0 && path.open) return own == lines;
  const PathPoint &prev = pts[i == 0 ? pts.size() - 1 : i - 1];
  const bool prevOut = (prev.flags & PP_OUTONNODE) != 0;
  // A segment with just one control on its node is neither line nor curve: the answer is false for
  // both values of lines.
  return lines ? own && prevOut : !own && !prevOut;
}

// Nodes from .. to as an open path, wrapping past the end of a closed path.
NodePath Piece(const NodePath &path, size_t from, size_t to) {
  NodePath out;
  out.open = true;
  // The count includes both ends, and adding n first keeps the unsigned difference from wrapping.
  // With 5 nodes, from 3 to 1 gives 4 nodes: 3, 4, 0, 1. Equal ends give one node, not the whole
  // round.
  const size_t n = path.points.size(), count = (to + n - from) % n + 1;
  for (size_t j = 0; j < count; j++) out.points.push_back(path.points[(from + j) % n]);
  return out;
}

NodePath Reversed(const NodePath &path) {
  NodePath out = path;
  std::reverse(out.points.begin(), out.points.end());
  // Walking the path backwards turns each incoming control into an outgoing one, so the
  // coordinates and their on-node flags must change sides together. The other flags, the selection
  // mark included, stay.
  for (PathPoint &p : out.points) {
    std::swap(p.inX, p.outX), std::swap(p.inY, p.outY);
    const int32_t in = p.flags & PP_INONNODE, outFlag = p.flags & PP_OUTONNODE;
    p.flags = (p.flags & ~(PP_INONNODE | PP_OUTONNODE)) | (in ? PP_OUTONNODE : 0) | (outFlag ? PP_INONNODE : 0);
  }
  return out;
}

void OutOntoNode(PathPoint &p) { p.outX = p.x, p.outY = p.y; }
void InOntoNode(PathPoint &p) { p.inX = p.x, p.inY = p.y; }

}  // namespace

void RectToPathPoints(const PixelRect &r, PathPoint out[4]) {
  // Straight sides need both controls on the node and flagged so; the cusp flags let one control
  // be pulled out later without moving the other.
  const int32_t f = PP_ASYMMETRIC | PP_CUSP | PP_INONNODE | PP_OUTONNODE;
  const int32_t xs[4] = {r.right, r.right, r.left, r.left}, ys[4] = {r.bottom, r.top, r.top, r.bottom};
  for (int i = 0; i < 4; i++) out[i] = Node(xs[i], ys[i], xs[i], ys[i], xs[i], ys[i], f);
}

void OvalToPathPoints(const PixelRect &r, PathPoint out[4]) {
  // These halvings drop the fraction toward zero, unlike Half. An odd width loses a unit: 0 to 5
  // gives centre 2 and radius 2.
  const int32_t cx = (int32_t)(((int64_t)r.left + r.right) / 2), cy = (int32_t)(((int64_t)r.top + r.bottom) / 2);
  const int32_t rx = (int32_t)(((int64_t)r.right - r.left) / 2), ry = (int32_t)(((int64_t)r.bottom - r.top) / 2);
  // Controls at about 0.55 of the radius make each cubic segment close to a quarter ellipse. A box
  // of 200 by 100 at the origin has kx 55, so its first node (100,100) gets controls at (45,100)
  // and (155,100). Flags of 0 leave the four nodes symmetric.
  const int32_t kx = ObjTrunc(rx * 0.55), ky = ObjTrunc(ry * 0.55);
  out[0] = Node(cx, cy + ry, cx - kx, cy + ry, cx + kx, cy + ry, 0);
  out[1] = Node(cx + rx, cy, cx + rx, cy + ky, cx + rx, cy - ky, 0);
  out[2] = Node(cx, cy - ry, cx + kx, cy - ry, cx - kx, cy - ry, 0);
  out[3] = Node(cx - rx, cy, cx - rx, cy - ky, cx - rx, cy + ky, 0);
}

void NodeMoveHandle(PathPoint *p, int kind, int32_t dx, int32_t dy) {
  switch (kind) {
    // Node and controls shift together, so their relation holds and no coupling is needed.
    // Dragging a control leaves the node in place and lets the node's kind decide what the
    // opposite one does.
    case NODEDRAG_NODE: p->x += dx, p->y += dy, p->inX += dx, p->inY += dy, p->outX += dx, p->outY += dy; break;
    case NODEDRAG_IN:
      p->inX += dx, p->inY += dy;
      Couple(p, true);
      break;
    case NODEDRAG_OUT:
      p->outX += dx, p->outY += dy;
      Couple(p, false);
      break;
  }
}

int NodePathsCanBreak(const NodePath *paths, size_t n) {
  for (size_t e = 0; e < n; e++)
    for (size_t i = 0; i < paths[e].points.size(); i++)
      if (NodeSelected(paths[e].points[i]) && !IsEnd(paths[e], i)) return 1;
  return 0;
}

int NodePathsCanJoin(const NodePath *paths, size_t n) {
  int marked = 0, ends = 0;
  for (size_t e = 0; e < n; e++)
    for (size_t i = 0; i < paths[e].points.size(); i++) {
      const PathPoint &p = paths[e].points[i];
      if (p.flags & PP_MARKED) marked++;
      if (NodeSelected(p) && IsEnd(paths[e], i)) ends++;
    }
  // Two ends of one path qualify as well as ends of two paths, as NodesJoinEnds handles both. A
  // third mark anywhere rules the join out.
  return marked == 2 && ends == 2;
}

int NodePathsSegmentsAre(const NodePath *paths, size_t n, int lines) {
  for (size_t e = 0; e < n; e++)
    for (size_t i = 0; i < paths[e].points.size(); i++)
      if (NodeSelected(paths[e].points[i]) && !IncomingIs(paths[e], i, lines != 0)) return 0;
  // With nothing selected the answer is 1 for lines and for curves alike. A mixed selection gives
  // 0 for both.
  return 1;
}

int NodePathsControlsFree(const NodePath *paths, size_t n) {
  for (size_t e = 0; e < n; e++)
    for (const PathPoint &p : paths[e].points)
      if (NodeSelected(p) && (p.flags & (PP_INONNODE | PP_OUTONNODE))) return 0;
  return 1;
}

// A nonzero every asks whether all selected nodes have the flag, zero whether none has it. Getting
// 0 both ways means the selection is mixed.
int NodePathsFlagState(const NodePath *paths, size_t n, int32_t flag, int every) {
  for (size_t e = 0; e < n; e++)
    for (const PathPoint &p : paths[e].points)
      if (NodeSelected(p) && ((p.flags & flag) != 0) != (every != 0)) return 0;
  return 1;
}

void NodesSetKind(NodePath *path, NodeKind kind) {
  for (PathPoint &p : path->points) {
    if (!NodeSelected(p)) continue;
    // The cases that continue change flags only and leave the controls where they are; those that
    // break go on to realign them. NODEKIND_FLAT leaves PP_ASYMMETRIC as it was, so a symmetric
    // node stays symmetric.
    switch (kind) {
      case NODEKIND_CUSP: p.flags |= PP_ASYMMETRIC | PP_CUSP; continue;
      case NODEKIND_ASYMMETRIC: p.flags |= PP_ASYMMETRIC; continue;
      case NODEKIND_FLAT: p.flags &= ~PP_CUSP; break;
      case NODEKIND_SYMMETRIC: p.flags &= ~(PP_ASYMMETRIC | PP_CUSP); break;
    }
    // A control on its node belongs to a straight side; coupling could pull it off and bend the
    // line.
    if (p.flags & (PP_INONNODE | PP_OUTONNODE)) continue;
    // Lengths are compared as whole units, and on a tie the outgoing control stays. For a
    // symmetric node with lengths 50 in and 20 out, the incoming one stays and the outgoing one
    // becomes 50 long, opposite it.
    const int32_t lin = (int32_t)std::hypot((double)p.inX - p.x, (double)p.inY - p.y);
    const int32_t lout = (int32_t)std::hypot((double)p.outX - p.x, (double)p.outY - p.y);
    // The longer control stays; the other follows as if it had been dragged.
    NodeMoveHandle(&p, lout < lin ? NODEDRAG_IN : NODEDRAG_OUT, 0, 0);
  }
}

void NodesSetSegmentKind(NodePath *path, int lines) {
  std::vector<PathPoint> &pts = path->points;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; i++) {
    PathPoint &p = pts[i];
    if (!NodeSelected(p)) continue;
    // A segment's shape is held by two nodes, so the one before must change too. It is null at an
    // open path's start and wraps to the last node on a closed path.
    PathPoint *prev = i > 0 ? &pts[i - 1] : path->open ? nullptr : &pts[n - 1];
    if (lines) {
      if (!(p.flags & PP_INONNODE)) InOntoNode(p), p.flags |= PP_INONNODE | PP_CUSP | PP_ASYMMETRIC;
      // The last node of a closed path is made straight whatever it had.
      if (prev && (i == 0 || !(prev->flags & PP_OUTONNODE)))
        OutOntoNode(*prev), prev->flags |= PP_OUTONNODE | PP_CUSP | PP_ASYMMETRIC;
    } else {
      // Only the flags change: controls that lay on their nodes stay there, so the segment looks
      // straight until one is dragged. The cusp flags keep that drag from moving the opposite
      // control.
      p.flags = (p.flags & ~PP_INONNODE) | PP_ASYMMETRIC | PP_CUSP;
      if (prev) prev->flags = (prev->flags & ~PP_OUTONNODE) | PP_ASYMMETRIC | PP_CUSP;
    }
  }
}

void NodesAddBefore(NodePath *path) {
  std::vector<PathPoint> pts = path->points, out;
  const size_t n = pts.size();
  out.reserve(n * 2);
  bool front = false;
  PathPoint frontNode = {};
  for (size_t i = 0; i < n; i++) {
    if (NodeSelected(pts[i])) {
      if (i == 0 && path->open) {
        // Nothing comes into an open path's first node: a copy goes before it.
        const PathPoint &f = pts[0];
        out.push_back(Node(f.x, f.y, f.x, f.y, f.x, f.y, PP_ASYMMETRIC | PP_CUSP));
        InOntoNode(pts[0]);
      } else {
        // The predecessor is taken from out, where it was already copied, so its shortened control
        // reaches the result. For the closing segment it is still in pts and is copied at the end
        // of the loop.
        PathPoint &p0 = i == 0 ? pts[n - 1] : out.back();
        PathPoint &p3 = pts[i];
        // Halving the segment at its middle by repeated midpoints keeps the curve's shape, up to
        // rounding. From (0,0) by controls (0,40) and (40,40) to (40,0), the new node is (20,30)
        // with controls (10,30) and (30,30), and the outer controls shrink to (0,20) and (40,20).
        // Controls lying on their nodes stay there, so on-node flags remain true.
        const int32_t m01x = Half(p0.x, p0.outX), m01y = Half(p0.y, p0.outY);
        const int32_t m12x = Half(p0.outX, p3.inX), m12y = Half(p0.outY, p3.inY);
        const int32_t m23x = Half(p3.inX, p3.x), m23y = Half(p3.inY, p3.y);
        const int32_t m012x = Half(m01x, m12x), m012y = Half(m01y, m12y);
        const int32_t m123x = Half(m12x, m23x), m123y = Half(m12y, m23y);
        const PathPoint added =
            Node(Half(m012x, m123x), Half(m012y, m123y), m012x, m012y, m123x, m123y, PP_ASYMMETRIC | PP_CUSP);
        p0.outX = m01x, p0.outY = m01y;
        p3.inX = m23x, p3.inY = m23y;
        if (i == 0)
          front = true, frontNode = added;  // the closing segment's node leads the array
        else
          out.push_back(added);
      }
    }
    out.push_back(pts[i]);
  }
  // The last node, copied after the split of the closing segment, carries its new control.
  if (front) out.insert(out.begin(), frontNode);
  path->points = std::move(out);
}

void NodesDeleteSelected(NodePath *path) {
  std::vector<PathPoint> kept;
  for (const PathPoint &p : path->points)
    if (!NodeSelected(p)) kept.push_back(p);
  // A single survivor is doubled in place, so the path keeps two nodes. If all were selected the
  // path ends up empty, which the caller must expect.
  if (kept.size() == 1) {
    PathPoint &p = kept[0];
    InOntoNode(p), OutOntoNode(p);
    kept.push_back(p);
  }
  path->points = std::move(kept);
}

int NodesJoinEnds(std::vector<NodePath> *paths, size_t *into, size_t *gone, int *merged) {
  size_t found[2][2], count = 0;
  for (size_t e = 0; e < paths->size(); e++)
    for (size_t i = 0; i < (*paths)[e].points.size(); i++) {
      if (!NodeSelected((*paths)[e].points[i])) continue;
      // A third selected node or one inside a path refuses the join before the paths or the
      // outputs are touched.
      if (count == 2 || !IsEnd((*paths)[e], i)) return 0;
      found[count][0] = e, found[count][1] = i, count++;
    }
  if (count != 2) return 0;
  const size_t a = found[0][0], b = found[1][0];
  NodePath &pa = (*paths)[a];
  *into = a, *gone = b;
  // Two ends of the same path just close it with a straight segment. Here gone equals into, so the
  // caller must look at merged before dropping that entry.
  if (a == b) {
    pa.open = false;
    InOntoNode(pa.points.front());
    OutOntoNode(pa.points.back());
    *merged = 0;
    return 1;
  }
  const NodePath &pb = (*paths)[b];
  const bool aFirst = found[0][1] == 0, bFirst = found[1][1] == 0;
  NodePath joined;
  joined.open = true;
  auto append = [&](const NodePath &p) { joined.points.insert(joined.points.end(), p.points.begin(), p.points.end()); };
  // The pieces are ordered, and B reversed where needed, so that the two selected ends meet; A
  // keeps its direction in all four cases.
  if (aFirst && !bFirst)
    append(pb), append(pa);
  else if (!aFirst && !bFirst)
    append(pa), append(Reversed(pb));
  else if (aFirst && bFirst)
    append(Reversed(pb)), append(pa);
  else
    append(pa), append(pb);  // A's incoming control stays: only the seam is made straight
  // The seam is the index of the second piece's first node. With A of 3 nodes and B of 4, both
  // joined at their first node, B reversed fills 0 to 3 and A starts at 4. Both end nodes remain,
  // linked by a straight segment.
  const size_t seam = aFirst ? pb.points.size() : pa.points.size();
  OutOntoNode(joined.points[seam - 1]);
  InOntoNode(joined.points[seam]);
  // A is replaced only now, because the appends above read it. B's entry stays in the list for the
  // caller to remove.
  pa = std::move(joined);
  *merged = 1;
  return 1;
}

bool NodesBreakPath(const NodePath &path, bool openAnyway, std::vector<NodePath> *pieces) {
  pieces->clear();
  const size_t n = path.points.size();
  std::vector<size_t> at;
  // An open path's ends are skipped, since there is nothing to cut off beyond them.
  for (size_t i = 0; i < n; i++)
    if (NodeSelected(path.points[i]) && !(path.open && (i == 0 || i + 1 == n))) at.push_back(i);
  if (n < 2) return false;
  if (!path.open) {
    if (at.empty() && !openAnyway) return false;
    if (at.size() <= 1) {
      // Opened at the node, which then stands at both ends.
      const size_t k = at.empty() ? 0 : at[0];
      NodePath open;
      open.open = true;
      // Running to n inclusive repeats the start node: 4 nodes opened at node 2 become 2, 3, 0, 1,
      // 2.
      for (size_t j = 0; j <= n; j++) open.points.push_back(path.points[(k + j) % n]);
      pieces->push_back(std::move(open));
      return true;
    }
    // The first piece wraps past the array's end, and each break node stands in both of its
    // neighbours. Six nodes broken at 1 and 4 give 4, 5, 0, 1 and 1, 2, 3, 4.
    pieces->push_back(Piece(path, at.back(), at.front()));
    for (size_t j = 1; j < at.size(); j++) pieces->push_back(Piece(path, at[j - 1], at[j]));
    return true;
  }
  if (at.empty()) return false;
  // The tail comes first in the list, then the pieces from the start: five nodes broken at 2 give
  // 2 to 4, then 0 to 2.
  pieces->push_back(Piece(path, at.back(), n - 1));
  size_t from = 0;
  for (size_t j : at) pieces->push_back(Piece(path, from, j)), from = j;
  return true;
}

bool NodeFindAt(const NodePath *paths, size_t n, int32_t x, int32_t y, int32_t tol, size_t *entry, size_t *index) {
  for (size_t e = 0; e < n; e++)
    for (size_t i = 0; i < paths[e].points.size(); i++) {
      const PathPoint &p = paths[e].points[i];
      // The tolerance is a square with its edges included, and the first match in array order wins
      // over a node lying on top of it. Differences are taken in 64 bits so that distant
      // coordinates can't overflow.
      if (std::llabs((int64_t)p.x - x) <= tol && std::llabs((int64_t)p.y - y) <= tol) {
        *entry = e, *index = i;
        return true;
      }
    }
  return false;
}

int NodesSelectInRect(NodePath *paths, size_t n, const PixelRect &box) {
  // The box may have been dragged in any direction, so its sides are sorted first; nodes on any
  // edge count as inside.
  const int32_t l = std::min(box.left, box.right), r = std::max(box.left, box.right);
  const int32_t t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
  int marked = 0;
  for (size_t e = 0; e < n; e++)
    for (PathPoint &p : paths[e].points)
      if (p.x >= l && p.x <= r && p.y >= t && p.y <= b) p.flags |= PP_MARKED, marked++;
  return marked;
}
