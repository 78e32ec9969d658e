// Objects as outline contours, from the records to the lasso mask rows:
// bodies placed by their frames and their groups', open paths apart, no
// limit on the number of contours.
#include "objects/objoutline.h"
#include "objects/objrender.h"
#include <gtest/gtest.h>
#include <vector>

static bool operator==(const ObjPoint &a, const ObjPoint &b) { return a.x == b.x && a.y == b.y; }

namespace {

// A closed (or open) path through the corners, its frame the identity.
ObjectNode *Path(std::vector<ObjPoint> corners, int type = OBJ_CLOSEDPATH) {
  ObjectNode *node = ObjNew();
  node->type = (uint8_t)type;
  PathBody *body = (PathBody *)calloc(1, sizeof(PathBody));
  body->points = (PathPoint *)calloc(corners.size(), sizeof(PathPoint));
  body->count = (int32_t)corners.size();
  PixelRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t i = 0; i < corners.size(); i++) {
    const ObjPoint p = corners[i];
    body->points[i] = PathPointAt(p.x, p.y, p.x, p.y, p.x, p.y);
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  }
  node->body = body;
  FrameFromRect(node->frame, &bounds);
  return node;
}

std::vector<ObjPoint> Points(const ObjContour &c) { return std::vector<ObjPoint>(c.points, c.points + c.count); }

TEST(ObjOutline, LassoRecordsBecomeMaskRows) {
  // Two overlapping lasso squares and an open path: the mask is the two
  // squares with the hole of their overlap; the open path adds nothing.
  ObjList lassos{};
  ObjListAppend(&lassos, Path({{2, 2}, {2, 6}, {8, 6}, {8, 2}}));
  ObjListAppend(&lassos, Path({{5, 4}, {5, 8}, {12, 8}, {12, 4}}));
  ObjListAppend(&lassos, Path({{0, 0}, {19, 9}}, OBJ_OPENPATH));
  ContourList closed{}, open{};
  for (ObjectNode *node = lassos.head; node; node = node->next)
    ASSERT_EQ(ObjCollectContours(node, nullptr, &closed, &open), 1);
  ASSERT_EQ(closed.count, 2);
  ASSERT_EQ(open.count, 1);
  EXPECT_EQ(Points(closed.entries[0]), (std::vector<ObjPoint>{{2, 2}, {2, 6}, {8, 6}, {8, 2}, {2, 2}}));
  LassoMask mask;
  PixelRect extent;
  ASSERT_EQ(LassoMaskBegin(&mask, closed.entries, 20, 10, 0, 0, LASSO_INSIDE, &extent), SCAN_DONE);
  const char *picture[] = {
      "#######....",  // row 2
      "#######....",  //
      "###########",  // row 4: the overlap's top edge belongs to both
      "####..#####",  // row 5: its inside is the hole
      "###########",  //
      "...########",  //
      "...########",  // row 8
  };
  ASSERT_EQ(extent.top, 2);
  ASSERT_EQ(extent.bottom, 8);
  for (int y = 2; y <= 8; y++) {
    std::vector<uint8_t> row((size_t)(extent.right - extent.left + 1));
    ASSERT_EQ(LassoMaskRow(&mask, row.data()), 1);
    std::string shown;
    for (uint8_t b : row) shown += b == 255 ? '#' : b == 0 ? '.' : '?';
    EXPECT_EQ(shown, picture[y - 2]) << y;
  }
  LassoMaskEnd(&mask);
  ContourListFree(&closed);
  ContourListFree(&open);
  ObjListFree(&lassos);
}

TEST(ObjOutline, FramesPlaceBodiesThroughGroups) {
  // A rectangle and an oval in a group whose frame moves by (5, -3).
  ObjectNode *rect = ObjNew(), *oval = ObjNew(), *group = ObjNew();
  rect->type = OBJ_RECT, oval->type = OBJ_OVAL, group->type = OBJ_GROUP;
  const PixelRect r{10, 20, 30, 60}, o{0, 0, 40, 40};
  ASSERT_EQ(ObjSetRectBody(rect, &r), 1);
  ASSERT_EQ(ObjSetRectBody(oval, &o), 1);
  group->body = calloc(1, sizeof(ObjList));
  ObjListAppend(ObjChildren(group), rect);
  ObjListAppend(ObjChildren(group), oval);
  const PixelRect all{0, 0, 40, 60};
  FrameFromRect(group->frame, &all);
  group->frame->offsetX = 5, group->frame->offsetY = -3;
  ContourList closed{};
  ASSERT_EQ(ObjCollectContours(group, nullptr, &closed, nullptr), 1);
  ASSERT_EQ(closed.count, 2);
  EXPECT_EQ(Points(closed.entries[0]), (std::vector<ObjPoint>{{15, 17}, {15, 57}, {35, 57}, {35, 17}, {15, 17}}));
  for (const ObjPoint &p : Points(closed.entries[1]))  // on the circle of radius 20 round (25, 17)
    EXPECT_NEAR(std::hypot(p.x - 25, p.y - 17), 20.0, 1.5) << p.x << "," << p.y;
  ContourListFree(&closed);
  ObjFree(group);
}

TEST(ObjOutline, NoLimitOnContours) {
  // More than the 4,094 contours a fixed buffer held: none is dropped.
  ObjectNode *joined = ObjNew();
  joined->type = OBJ_JOINED;
  joined->body = calloc(1, sizeof(ObjList));
  for (int i = 0; i < 5000; i++) {
    ObjectNode *square = ObjNew();
    square->type = OBJ_RECT;
    const PixelRect r{i, 0, i + 2, 2};
    ASSERT_EQ(ObjSetRectBody(square, &r), 1);
    ObjListAppend(ObjChildren(joined), square);
  }
  const PixelRect all{0, 0, 5001, 2};
  FrameFromRect(joined->frame, &all);
  ContourList closed{};
  ASSERT_EQ(ObjCollectContours(joined, nullptr, &closed, nullptr), 1);
  ASSERT_EQ(closed.count, 5000);
  EXPECT_EQ(closed.entries[4999].points[2].x, 5001);
  EXPECT_EQ(closed.entries[5000].points, nullptr);
  ContourListFree(&closed);
  ObjFree(joined);
}

}  // namespace
