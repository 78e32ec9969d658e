// Node editing on point arrays against values worked out by hand from the
// rules: generated rectangle and oval nodes, control drags on the three node
// kinds, the kind and segment commands, add (halving toward minus infinity),
// delete, the join cases, break and splits, and the node box's predicates.
#include "objects/tools/nodeedit.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

PathPoint P(int32_t x, int32_t y, int32_t inX, int32_t inY, int32_t outX, int32_t outY, int32_t flags = 0) {
  return {x, y, inX, inY, outX, outY, flags};
}
// A straight node: both controls on it.
PathPoint S(int32_t x, int32_t y, int32_t flags = 0) { return {x, y, x, y, x, y, flags | PP_INONNODE | PP_OUTONNODE}; }

std::string Str(const PathPoint &p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + " in " + std::to_string(p.inX) + "," +
         std::to_string(p.inY) + " out " + std::to_string(p.outX) + "," + std::to_string(p.outY) + " f" +
         std::to_string(p.flags);
}
std::string Str(const NodePath &path) {
  std::string s = path.open ? "open:" : "closed:";
  for (const PathPoint &p : path.points) s += " [" + Str(p) + "]";
  return s;
}
// Node positions only.
std::string Xy(const NodePath &path) {
  std::string s;
  for (const PathPoint &p : path.points) s += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  return s;
}

NodePath Path(std::vector<PathPoint> pts, bool open) {
  NodePath p;
  p.points = std::move(pts);
  p.open = open;
  return p;
}

}  // namespace

TEST(NodeEdit, RectanglesAndOvalsGiveFourNodes) {
  PathPoint r[4];
  RectToPathPoints({10, 20, 110, 220}, r);
  EXPECT_EQ(Str(r[0]), "110,220 in 110,220 out 110,220 f60");
  EXPECT_EQ(Str(r[1]), "110,20 in 110,20 out 110,20 f60");
  EXPECT_EQ(Str(r[2]), "10,20 in 10,20 out 10,20 f60");
  EXPECT_EQ(Str(r[3]), "10,220 in 10,220 out 10,220 f60");
  // Centre (-4, 50) and radii 101 and 50, all truncated toward zero; controls trunc(r x 0.55) = 55 and 27.
  PathPoint o[4];
  OvalToPathPoints({-106, 0, 97, 101}, o);
  EXPECT_EQ(Str(o[0]), "-4,100 in -59,100 out 51,100 f0");
  EXPECT_EQ(Str(o[1]), "97,50 in 97,77 out 97,23 f0");
  EXPECT_EQ(Str(o[2]), "-4,0 in 51,0 out -59,0 f0");
  EXPECT_EQ(Str(o[3]), "-105,50 in -105,23 out -105,77 f0");
}

TEST(NodeEdit, ADraggedControlCouplesTheOtherByTheNodesKind) {
  struct Case {
    int32_t flags;
    int kind;
    int32_t dx, dy;
    const char *want;
  } cases[] = {
      // Symmetric: the other control mirrors the moved one through the node.
      {0, NODEDRAG_IN, 0, 10, "0,0 in -10,10 out 10,-10 f0"},
      {0, NODEDRAG_OUT, 0, 10, "0,0 in -20,-10 out 20,10 f0"},
      // Asymmetric flat: opposite, keeping its own length 20.
      {PP_ASYMMETRIC, NODEDRAG_IN, 10, 10, "0,0 in 0,10 out 0,-20 f4"},
      {PP_ASYMMETRIC, NODEDRAG_OUT, -20, -20, "0,0 in 0,10 out 0,-20 f4"},
      // Cusp: it stays.
      {PP_ASYMMETRIC | PP_CUSP, NODEDRAG_IN, 10, 10, "0,0 in 0,10 out 20,0 f12"},
      // The node carries both controls along.
      {PP_ASYMMETRIC, NODEDRAG_NODE, 3, -4, "3,-4 in -7,-4 out 23,-4 f4"},
  };
  for (const Case &c : cases) {
    PathPoint p = P(0, 0, -10, 0, 20, 0, c.flags);
    NodeMoveHandle(&p, c.kind, c.dx, c.dy);
    EXPECT_EQ(Str(p), c.want) << c.flags << " kind " << c.kind;
  }
}

TEST(NodeEdit, KindCommandsKeepTheLongerControl) {
  struct Case {
    PathPoint p;
    NodeKind kind;
    const char *want;
  } cases[] = {
      // In 10 long, out 30: the 30 stays and the incoming mirrors it.
      {P(0, 0, -10, 0, 30, 0, PP_MARKED | PP_ASYMMETRIC), NODEKIND_SYMMETRIC, "0,0 in -30,0 out 30,0 f2"},
      {P(0, 0, -30, 0, 10, 0, PP_MARKED | PP_ASYMMETRIC), NODEKIND_SYMMETRIC, "0,0 in -30,0 out 30,0 f2"},
      // Equal lengths: the outgoing stays.
      {P(0, 0, 0, 20, 20, 0, PP_MARKED | PP_CUSP | PP_ASYMMETRIC), NODEKIND_SYMMETRIC, "0,0 in -20,0 out 20,0 f2"},
      // Flat: turned opposite the longer, its own length kept.
      {P(0, 0, 0, 10, 30, 0, PP_MARKED | PP_CUSP | PP_ASYMMETRIC), NODEKIND_FLAT, "0,0 in -10,0 out 30,0 f6"},
      // Asymmetric on a cusp leaves a cusp; cusp moves nothing.
      {P(0, 0, 0, 10, 30, 0, PP_MARKED | PP_CUSP | PP_ASYMMETRIC), NODEKIND_ASYMMETRIC, "0,0 in 0,10 out 30,0 f14"},
      {P(0, 0, 0, 10, 30, 0, PP_CURRENT), NODEKIND_CUSP, "0,0 in 0,10 out 30,0 f13"},
      // A control on the node: only the flags change.
      {S(5, 5, PP_MARKED | PP_CUSP | PP_ASYMMETRIC), NODEKIND_SYMMETRIC, "5,5 in 5,5 out 5,5 f50"},
      // Unselected: untouched.
      {P(0, 0, 0, 10, 30, 0, PP_CUSP | PP_ASYMMETRIC), NODEKIND_SYMMETRIC, "0,0 in 0,10 out 30,0 f12"},
  };
  for (const Case &c : cases) {
    NodePath path = Path({c.p}, true);
    NodesSetKind(&path, c.kind);
    EXPECT_EQ(Str(path.points[0]), c.want) << Str(c.p) << " kind " << c.kind;
  }
}

TEST(NodeEdit, SegmentKindsMoveControlsOntoNodes) {
  // A closed triangle of curves, its first node selected.
  NodePath closed =
      Path({P(0, 0, -5, 5, 5, 5, PP_MARKED), P(100, 0, 95, -5, 105, 5), P(50, 80, 60, 80, 40, 80)}, false);
  NodesSetSegmentKind(&closed, 1);
  EXPECT_EQ(Str(closed.points[0]), "0,0 in 0,0 out 5,5 f30");
  EXPECT_EQ(Str(closed.points[1]), "100,0 in 95,-5 out 105,5 f0");
  EXPECT_EQ(Str(closed.points[2]), "50,80 in 60,80 out 50,80 f44");
  EXPECT_EQ(NodePathsSegmentsAre(&closed, 1, 1), 1);
  EXPECT_EQ(NodePathsSegmentsAre(&closed, 1, 0), 0);
  NodesSetSegmentKind(&closed, 0);
  EXPECT_EQ(Str(closed.points[0]), "0,0 in 0,0 out 5,5 f14");
  EXPECT_EQ(Str(closed.points[2]), "50,80 in 60,80 out 50,80 f12");
  EXPECT_EQ(NodePathsSegmentsAre(&closed, 1, 0), 1);
  // An open path's first node has no segment before it: only its own control.
  NodePath open = Path({P(0, 0, -5, 5, 5, 5, PP_MARKED), P(100, 0, 95, -5, 105, 5)}, true);
  NodesSetSegmentKind(&open, 1);
  EXPECT_EQ(Str(open.points[1]), "100,0 in 95,-5 out 105,5 f0");
  EXPECT_EQ(NodePathsSegmentsAre(&open, 1, 1), 1);
}

TEST(NodeEdit, AddHalvesTheSegmentIntoEachSelectedNode) {
  // A straight segment (0,0)-(3,0): halving rounds toward minus infinity, the new node at x = 1.
  NodePath line = Path({S(0, 0), S(3, 0, PP_MARKED)}, true);
  NodesAddBefore(&line);
  EXPECT_EQ(Xy(line), "0,0 1,0 3,0 ");
  EXPECT_EQ(Str(line.points[1]), "1,0 in 0,0 out 2,0 f12");
  // A curve: P0 (0,0) out (0,64), P3 (64,64) in (64,0): the curve's midpoint (32,32), its tangent level.
  NodePath curve = Path({P(0, 0, 0, 0, 0, 64), P(64, 64, 64, 0, 64, 64, PP_CURRENT)}, true);
  NodesAddBefore(&curve);
  EXPECT_EQ(Str(curve.points[0]), "0,0 in 0,0 out 0,32 f0");
  EXPECT_EQ(Str(curve.points[1]), "32,32 in 16,32 out 48,32 f12");
  EXPECT_EQ(Str(curve.points[2]), "64,64 in 64,32 out 64,64 f1");
  // Negative halves round down: (-3 + 0) >> 1 = -2.
  NodePath neg = Path({S(-3, 0), S(0, 0, PP_MARKED)}, true);
  NodesAddBefore(&neg);
  EXPECT_EQ(neg.points[1].x, -2);
  // First node of a closed path: the closing segment (10,10)-(0,0) is split, the new node leads;
  // three halvings each rounding down give 4 (7 + 2 = 9, >> 1).
  NodePath closed = Path({S(0, 0, PP_MARKED), S(10, 0), S(10, 10)}, false);
  NodesAddBefore(&closed);
  EXPECT_EQ(Xy(closed), "4,4 0,0 10,0 10,10 ");
  EXPECT_EQ(Str(closed.points[3]), "10,10 in 10,10 out 10,10 f48");
  // First node of an open path: a copy in front with its controls on it.
  NodePath open = Path({P(0, 0, -4, 0, 4, 0, PP_MARKED), S(10, 0)}, true);
  NodesAddBefore(&open);
  EXPECT_EQ(Str(open.points[0]), "0,0 in 0,0 out 0,0 f12");
  EXPECT_EQ(Str(open.points[1]), "0,0 in 0,0 out 4,0 f2");
  // Two selected neighbours: each segment halved once.
  NodePath two = Path({S(0, 0), S(8, 0, PP_MARKED), S(16, 0, PP_MARKED)}, true);
  NodesAddBefore(&two);
  EXPECT_EQ(Xy(two), "0,0 4,0 8,0 12,0 16,0 ");
}

TEST(NodeEdit, DeleteLeavesTwoCoincidentNodesOrNone) {
  NodePath path =
      Path({P(0, 0, 1, 1, 2, 2, PP_MARKED), P(10, 0, 9, 1, 11, 1, PP_ASYMMETRIC), S(20, 0, PP_MARKED)}, false);
  NodesDeleteSelected(&path);
  ASSERT_EQ(path.points.size(), 2u);
  EXPECT_EQ(Str(path.points[0]), "10,0 in 10,0 out 10,0 f4");
  EXPECT_EQ(Str(path.points[1]), "10,0 in 10,0 out 10,0 f4");
  path.points[0].flags |= PP_MARKED, path.points[1].flags |= PP_MARKED;
  NodesDeleteSelected(&path);
  EXPECT_TRUE(path.points.empty());
  NodePath three = Path({S(0, 0), S(1, 0, PP_MARKED), S(2, 0)}, true);
  NodesDeleteSelected(&three);
  EXPECT_EQ(Xy(three), "0,0 2,0 ");
}

TEST(NodeEdit, JoinClosesOnePathOrMergesTwo) {
  // Both ends of one open path: closed, keeping its count, the closing segment straight.
  std::vector<NodePath> one = {
      Path({P(0, 0, -5, 0, 5, 5, PP_MARKED), P(50, 0, 45, 0, 55, 0), P(50, 50, 50, 45, 50, 55, PP_MARKED)}, true)};
  size_t into = 9, gone = 9;
  int merged = -1;
  ASSERT_EQ(NodesJoinEnds(&one, &into, &gone, &merged), 1);
  EXPECT_EQ(merged, 0);
  EXPECT_FALSE(one[0].open);
  EXPECT_EQ(Str(one[0]), "closed: [0,0 in 0,0 out 5,5 f2] [50,0 in 45,0 out 55,0 f0] [50,50 in 50,45 out 50,50 f2]");

  // Two paths a (0..20) and b (100..120), A and B by which ends are selected.
  struct Case {
    bool aFirst, bFirst;
    const char *want;
  } cases[] = {
      {true, false,
       "open: [100,0 in 99,1 out 101,1 f0] [120,0 in 119,1 out 120,0 f2] [0,0 in 0,0 out 1,1 f2] "
       "[20,0 in 19,1 out 21,1 f0]"},
      {false, false,
       "open: [0,0 in -1,1 out 1,1 f0] [20,0 in 19,1 out 20,0 f2] [120,0 in 120,0 out 119,1 f2] "
       "[100,0 in 101,1 out 99,1 f0]"},
      {true, true,
       "open: [120,0 in 121,1 out 119,1 f0] [100,0 in 101,1 out 100,0 f2] [0,0 in 0,0 out 1,1 f2] "
       "[20,0 in 19,1 out 21,1 f0]"},
      // A last, B first: A's incoming control stays where it was.
      {false, true,
       "open: [0,0 in -1,1 out 1,1 f0] [20,0 in 19,1 out 20,0 f2] [100,0 in 100,0 out 101,1 f2] "
       "[120,0 in 119,1 out 121,1 f0]"},
  };
  for (const Case &c : cases) {
    std::vector<NodePath> two = {Path({P(0, 0, -1, 1, 1, 1), P(20, 0, 19, 1, 21, 1)}, true),
                                 Path({P(100, 0, 99, 1, 101, 1), P(120, 0, 119, 1, 121, 1)}, true)};
    two[0].points[c.aFirst ? 0 : 1].flags |= PP_MARKED;
    two[1].points[c.bFirst ? 0 : 1].flags |= PP_MARKED;
    EXPECT_EQ(NodePathsCanJoin(two.data(), 2), 1);
    ASSERT_EQ(NodesJoinEnds(&two, &into, &gone, &merged), 1);
    EXPECT_EQ(merged, 1);
    EXPECT_EQ(into, 0u);
    EXPECT_EQ(gone, 1u);
    EXPECT_EQ(Str(two[0]), c.want) << c.aFirst << c.bFirst;
  }
  // A reversed path swaps the on-node flags with the controls.
  std::vector<NodePath> flags = {Path({S(0, 0, PP_MARKED), S(10, 0)}, true),
                                 Path({P(50, 0, 50, 0, 51, 1, PP_MARKED | PP_INONNODE), S(60, 0)}, true)};
  ASSERT_EQ(NodesJoinEnds(&flags, &into, &gone, &merged), 1);
  EXPECT_EQ(Str(flags[0].points[1]), "50,0 in 51,1 out 50,0 f34");
  // An interior node, three nodes, or a closed path: nothing.
  std::vector<NodePath> bad = {Path({S(0, 0, PP_MARKED), S(5, 0, PP_MARKED), S(9, 0)}, true)};
  EXPECT_EQ(NodesJoinEnds(&bad, &into, &gone, &merged), 0);
  EXPECT_EQ(NodePathsCanJoin(bad.data(), 1), 0);
  std::vector<NodePath> shut = {Path({S(0, 0, PP_MARKED), S(5, 0), S(9, 0, PP_MARKED)}, false)};
  EXPECT_EQ(NodesJoinEnds(&shut, &into, &gone, &merged), 0);
}

TEST(NodeEdit, BreakOpensAClosedPathOrSplitsIt) {
  const std::vector<PathPoint> square = {S(0, 0), S(10, 0), S(10, 10), S(0, 10), S(-5, 5)};
  std::vector<NodePath> pieces;
  // One node: opened there, one node more, its ends coincide.
  NodePath one = Path(square, false);
  one.points[2].flags |= PP_MARKED;
  ASSERT_TRUE(NodesBreakPath(one, false, &pieces));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].open);
  EXPECT_EQ(Xy(pieces[0]), "10,10 0,10 -5,5 0,0 10,0 10,10 ");
  // None selected: nothing, unless asked to open at the first node.
  EXPECT_FALSE(NodesBreakPath(Path(square, false), false, &pieces));
  ASSERT_TRUE(NodesBreakPath(Path(square, false), true, &pieces));
  EXPECT_EQ(Xy(pieces[0]), "0,0 10,0 10,10 0,10 -5,5 0,0 ");
  // Three nodes of a closed path: the object keeps the last to the first, copies the rest.
  NodePath three = Path(square, false);
  for (int i : {1, 2, 4}) three.points[(size_t)i].flags |= PP_CURRENT;
  ASSERT_TRUE(NodesBreakPath(three, false, &pieces));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(Xy(pieces[0]), "-5,5 0,0 10,0 ");
  EXPECT_EQ(Xy(pieces[1]), "10,0 10,10 ");
  EXPECT_EQ(Xy(pieces[2]), "10,10 0,10 -5,5 ");
  // An open path at its interior nodes; its ends do not count.
  NodePath open = Path(square, true);
  for (int i : {0, 1, 3}) open.points[(size_t)i].flags |= PP_MARKED;
  EXPECT_EQ(NodePathsCanBreak(&open, 1), 1);
  ASSERT_TRUE(NodesBreakPath(open, false, &pieces));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(Xy(pieces[0]), "0,10 -5,5 ");
  EXPECT_EQ(Xy(pieces[1]), "0,0 10,0 ");
  EXPECT_EQ(Xy(pieces[2]), "10,0 10,10 0,10 ");
  NodePath ends = Path(square, true);
  ends.points[0].flags |= PP_MARKED, ends.points[4].flags |= PP_MARKED;
  EXPECT_EQ(NodePathsCanBreak(&ends, 1), 0);
  EXPECT_FALSE(NodesBreakPath(ends, false, &pieces));
}

TEST(NodeEdit, PredicatesAnswerForTheSelectedNodes) {
  std::vector<NodePath> none = {Path({S(0, 0), P(5, 0, 4, 0, 6, 0)}, true)};
  // Nothing selected: every "all" and "none" answer holds.
  EXPECT_EQ(NodePathsCanBreak(none.data(), 1), 0);
  EXPECT_EQ(NodePathsSegmentsAre(none.data(), 1, 1), 1);
  EXPECT_EQ(NodePathsSegmentsAre(none.data(), 1, 0), 1);
  EXPECT_EQ(NodePathsControlsFree(none.data(), 1), 1);
  EXPECT_EQ(NodePathsFlagState(none.data(), 1, PP_CUSP, 0), 1);
  EXPECT_EQ(NodePathsFlagState(none.data(), 1, PP_CUSP, 1), 1);
  std::vector<NodePath> mixed = {Path({S(0, 0, PP_MARKED | PP_CUSP), P(5, 0, 4, 0, 6, 0, PP_MARKED)}, false)};
  EXPECT_EQ(NodePathsCanBreak(mixed.data(), 1), 1);
  EXPECT_EQ(NodePathsControlsFree(mixed.data(), 1), 0);
  EXPECT_EQ(NodePathsFlagState(mixed.data(), 1, PP_CUSP, 0), 0);
  EXPECT_EQ(NodePathsFlagState(mixed.data(), 1, PP_CUSP, 1), 0);
  EXPECT_EQ(NodePathsSegmentsAre(mixed.data(), 1, 1), 0);
  EXPECT_EQ(NodePathsSegmentsAre(mixed.data(), 1, 0), 0);
}

TEST(NodeEdit, FindAndMarkInclusive) {
  std::vector<NodePath> paths = {Path({S(0, 0), S(100, 100)}, true), Path({S(100, 104), S(50, 50)}, false)};
  size_t e = 9, i = 9;
  ASSERT_TRUE(NodeFindAt(paths.data(), 2, 103, 103, 4, &e, &i));
  EXPECT_EQ(e, 0u);
  EXPECT_EQ(i, 1u);
  ASSERT_TRUE(NodeFindAt(paths.data(), 2, 100, 108, 4, &e, &i));
  EXPECT_EQ(e, 1u);
  EXPECT_FALSE(NodeFindAt(paths.data(), 2, 105, 109, 4, &e, &i));
  EXPECT_EQ(NodesSelectInRect(paths.data(), 2, {100, 104, 0, 0}), 4);
  EXPECT_EQ(NodesSelectInRect(paths.data(), 2, {1, 1, 100, 103}), 2);
  EXPECT_EQ(paths[1].points[0].flags & PP_MARKED, PP_MARKED);
  EXPECT_EQ(paths[1].points[1].flags & PP_MARKED, PP_MARKED);
}
