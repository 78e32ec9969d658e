// The Illustrator reader on hand-written drawings: the operators' paths,
// colours and widths, groups joining their fills, the colour-change switch,
// the node and line limits, and hostile lines (huge and NaN numbers,
// missing operands, curves before a move).
#include "objects/file/aiparse.h"
#include <gtest/gtest.h>
#include <string>

namespace {

AIImport Parse(const std::string &text, int newOnColorChange = 0) {
  AIImport out;
  EXPECT_EQ(ParseAIFile((const uint8_t *)text.data(), text.size(), newOnColorChange, &out), 1);
  return out;
}

std::string Nodes(const AIPath &p) {
  std::string s;
  for (const PathPoint &n : p.nodes)
    s += "(" + std::to_string(n.x) + "," + std::to_string(n.y) + " in " + std::to_string(n.inX) + "," +
         std::to_string(n.inY) + " out " + std::to_string(n.outX) + "," + std::to_string(n.outY) + " f" +
         std::to_string(n.flags) + ")";
  return s;
}

TEST(AIParse, PathsColoursAndWidths) {
  EXPECT_TRUE(Parse("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n%%EOF\n").items.empty());

  // A filled triangle, the file's coordinates times 3; CR line ends too.
  AIImport a = Parse("0 0 m\r10 0 l\r10 10 l\rf\r");
  ASSERT_EQ(a.items.size(), 1u);
  ASSERT_EQ(a.items[0].paths.size(), 1u);
  const AIPath &tri = a.items[0].paths[0];
  EXPECT_EQ(tri.paint, AI_FILL);
  EXPECT_EQ(Nodes(tri), "(0,0 in 0,0 out 0,0 f48)(30,0 in 30,0 out 30,0 f48)(30,30 in 30,30 out 30,30 f48)");
  EXPECT_EQ(a.bounds.left, 0);
  EXPECT_EQ(a.bounds.right, 30);

  // Two nodes stroke to an open path and fill to nothing.
  EXPECT_EQ(Parse("0 0 m\n10 0 l\nS\n").items.size(), 1u);
  EXPECT_TRUE(Parse("0 0 m\n10 0 l\nf\n").items.empty());

  // Curves: c sets both controls, y puts the second on the end, v the first
  // on the start.
  AIImport c = Parse("0 0 m\n1 2 3 4 5 6 c\n7 8 9 10 y\n11 12 13 14 v\nS\n");
  EXPECT_EQ(Nodes(c.items[0].paths[0]),
            "(0,0 in 0,0 out 3,6 f16)(15,18 in 9,12 out 21,24 f0)(27,30 in 27,30 out 27,30 f48)"
            "(39,42 in 33,36 out 39,42 f32)");

  // Grey 0.5 is 127; CMYK bytes by 255; a width of 0.1 is 1, of 2 is 6.
  AIImport g = Parse("0.5 g\n0 0 1 0.5 K\n0.1 w\n0 0 m\n5 0 l\n5 5 l\nB\n2 w\n0 0 m\n1 1 l\nS\n");
  ASSERT_EQ(g.items.size(), 2u);
  const AIPath &both = g.items[0].paths[0];
  EXPECT_EQ(both.paint, AI_FILL | AI_STROKE);
  EXPECT_EQ(both.fill.red, 127);
  EXPECT_EQ(both.fill.green, 127);
  EXPECT_EQ(both.fill.alpha, 255);
  EXPECT_EQ(both.stroke.yellow, 255);
  EXPECT_EQ(both.stroke.black, 127);
  EXPECT_EQ(both.stroke.cyan, 0);
  EXPECT_EQ(both.lineWidth, 1);
  EXPECT_EQ(g.items[1].paths[0].lineWidth, 6);
}

TEST(AIParse, GroupsJoinTheirFills) {
  const std::string two = "u\n0 0 m\n5 0 l\n5 5 l\nf\n1 g\n9 9 m\n12 9 l\n12 12 l\nf\nU\n";
  AIImport joined = Parse(two);
  ASSERT_EQ(joined.items.size(), 1u);
  EXPECT_TRUE(joined.items[0].joined);
  EXPECT_EQ(joined.items[0].paths.size(), 2u);
  // With the switch on, the colour change ends the first path's gathering.
  AIImport apart = Parse(two, 1);
  ASSERT_EQ(apart.items.size(), 2u);
  EXPECT_FALSE(apart.items[0].joined);
  // One fill in a group stays a path; a group end without a group is harmless.
  AIImport one = Parse("U\nu\n0 0 m\n5 0 l\n5 5 l\nf\nU\nU\n");
  ASSERT_EQ(one.items.size(), 1u);
  EXPECT_FALSE(one.items[0].joined);
}

TEST(AIParse, LimitsAndHostileLines) {
  std::string many = "0 0 m\n";
  for (int i = 1; i <= 1100; i++) many += std::to_string(i) + " 0 l\n";
  AIImport m = Parse(many + "S\n");
  ASSERT_EQ(m.items.size(), 1u);
  EXPECT_EQ(m.items[0].paths[0].nodes.size(), (size_t)AI_MAXNODES);

  // A line of 124 characters is dropped whole; 123 are read.
  auto padded = [](std::string line, size_t length) { return line + std::string(length - line.size(), ' ') + "\n"; };
  EXPECT_EQ(Parse("0 0 m\n" + padded("9 0 l", 123) + "9 9 l\nf\n").items.size(), 1u);
  EXPECT_TRUE(Parse("0 0 m\n" + padded("9 0 l", 124) + "9 9 l\nf\n").items.empty());

  // Lines and curves before any move, and operators short of operands, are
  // skipped; huge and NaN numbers are clamped, colours too.
  AIImport h = Parse("5 5 l\n1 2 3 4 5 6 c\n7 l\n0 0 m\n1e300 -1e300 l\nnan nan l\n5 c\n3 g\n-2 0 0 nan k\nf\n");
  ASSERT_EQ(h.items.size(), 1u);
  const AIPath &p = h.items[0].paths[0];
  ASSERT_EQ(p.nodes.size(), 3u);
  EXPECT_EQ(p.nodes[1].x, 1 << 28);
  EXPECT_EQ(p.nodes[1].y, -(1 << 28));
  EXPECT_EQ(p.nodes[2].x, 0);
  EXPECT_EQ(p.fill.cyan, 0);
  EXPECT_EQ(p.fill.black, 0);
  // Eight tokens and more: the seventh is the operator.
  EXPECT_EQ(Parse("0 0 m\n1 2 3 4 5 6 c 9 9\n9 0 l\nS\n").items[0].paths[0].nodes.size(), 3u);
}

}  // namespace
