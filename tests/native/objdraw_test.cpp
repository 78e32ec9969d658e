// Objects drawn into rows: a joined compound of more contours than a fixed
// buffer of 4,094 would hold loses none, and a render in strips of uneven
// height gives the bytes of one render of the whole (clipped compounds
// included, whose shape mask is the strip's own). Drawn off the image into a
// buffer, they come out bottom row first at the buffer's own scale.
#include "objects/objdraw.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

namespace {

// A picture of 4-byte pixels that the rows are laid over by their alpha.
struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
};

int Put(void *writer, const uint8_t *pixels, int x0, int x1, int row, int, uint32_t) {
  Canvas &c = *(Canvas *)writer;
  if (row < 0 || row >= c.h) return -1;
  for (int x = x0; x <= x1; x++) {
    const uint8_t *s = pixels + (size_t)(x - x0) * 4;
    uint8_t *d = &c.px[((size_t)row * c.w + x) * 4];
    for (int b = 0; b < 3; b++) d[b] = (uint8_t)((s[b] * s[3] + d[b] * (255 - s[3]) + 127) / 255);
    d[3] = 255;
  }
  return 0;
}

ObjectNode *Square(int32_t x, int32_t y, int32_t side, uint8_t red) {
  ObjectNode *node = ObjNew();
  node->type = OBJ_CLOSEDPATH;
  PathBody *body = (PathBody *)calloc(1, sizeof(PathBody));
  const ObjPoint corners[4] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  body->points = (PathPoint *)calloc(4, sizeof(PathPoint));
  body->count = 4;
  for (int i = 0; i < 4; i++)
    body->points[i] = PathPointAt(corners[i].x, corners[i].y, corners[i].x, corners[i].y, corners[i].x, corners[i].y);
  node->body = body;
  const PixelRect bounds{x, y, x + side, y + side};
  FrameFromRect(node->frame, &bounds);
  node->attributes->edgeStyle = OBJEDGE_NONE;
  node->attributes->stops[0].color.red = red;
  return node;
}

ObjectNode *Compound(uint8_t type, std::vector<ObjectNode *> members, int32_t kind = 0) {
  ObjectNode *node = ObjNew();
  node->type = type;
  node->kind = kind;
  ObjList *children = (ObjList *)calloc(1, sizeof(ObjList));
  for (ObjectNode *m : members) ObjListAppend(children, m);
  node->body = children;
  const PixelRect bounds{0, 0, 1000, 1000};
  FrameFromRect(node->frame, &bounds);
  node->attributes->edgeStyle = OBJEDGE_NONE;
  node->attributes->stops[0].color.green = 200;
  return node;
}

// Renders the list over a canvas of w x h in strips of the given heights
// (document units are pixels), anti-aliased.
Canvas Render(const ObjList &objects, int w, int h, std::vector<int> strips) {
  Canvas c{w, h, std::vector<uint8_t>((size_t)w * h * 4, 40)};
  ObjRowTarget target{};
  target.pixelBytes = 4;
  target.intoImage = 1;
  target.putRow = Put;
  target.writer = &c;
  ObjDrawContext ctx{};
  ctx.rows = &target;
  ObjRowRenderers(&target, &ctx.scan);
  ctx.antiAlias = 1;
  ctx.unitsPerDoc = 4;
  int top = 0;
  for (int rows : strips) {
    ctx.clip = {0, top, w - 1, std::min(h - 1, top + rows - 1)};
    EXPECT_EQ(ObjRenderAll(&ctx, &objects), 0);
    top += rows;
  }
  ObjRowTargetFree(&target);
  return c;
}

TEST(ObjDraw, AJoinedCompoundOfFiveThousandContoursDrawsThemAll) {
  std::vector<ObjectNode *> squares;
  for (int i = 0; i < 5000; i++) squares.push_back(Square(i % 100 * 4, i / 100 * 4, 2, 0));
  ObjList objects{};
  ObjListAppend(&objects, Compound(OBJ_JOINED, squares));
  const Canvas c = Render(objects, 400, 200, {200});
  int full = 0;
  for (size_t i = 0; i < c.px.size(); i += 4) full += c.px[i + 1] == 200;
  EXPECT_EQ(full, 5000 * 4);  // every square's 2 x 2 inner pixels
  ObjListFree(&objects);
}

TEST(ObjDraw, StripsOfUnevenHeightGiveTheBytesOfOneRender) {
  ObjList objects{};
  ObjListAppend(&objects, Square(5, 7, 60, 250));
  // A clipped compound (a square seen through another) and an inverted one.
  ObjListAppend(&objects, Compound(OBJ_CLIPPED, {Square(30, 20, 70, 90), Square(50, 40, 40, 0)}));
  ObjListAppend(&objects, Compound(OBJ_CLIPPED, {Square(70, 60, 50, 30), Square(80, 70, 20, 0)}, 2));
  ObjListAppend(&objects, Compound(OBJ_JOINED, {Square(10, 80, 30, 10), Square(25, 90, 30, 10)}, 1));
  const Canvas whole = Render(objects, 131, 127, {127});
  const Canvas strips = Render(objects, 131, 127, {1, 17, 40, 3, 66});
  EXPECT_TRUE(whole.px == strips.px);
  int changed = 0;
  for (size_t i = 0; i < whole.px.size(); i += 4) changed += whole.px[i] != 40 || whole.px[i + 1] != 40;
  EXPECT_GT(changed, 5000);
  ObjListFree(&objects);
}

// A square in the top left quarter of a 64 x 32 buffer (512 document units
// a pixel): the buffer's last rows hold it, its first rows are clear.
TEST(ObjDraw, APhantomRenderGivesItsRowsBottomFirst) {
  ObjList objects{};
  ObjListAppend(&objects, Square(0, 8192, 8192, 250));  // columns 0..15, rows 0..15 from the top
  for (int aa : {0, 1}) {
    SCOPED_TRACE(aa);
    std::vector<uint8_t> buffer((size_t)64 * 32 * 4, 77);
    uint32_t notices = 9;
    ASSERT_EQ(ObjRenderPhantom(&objects, nullptr, 64, 32, aa, buffer.data(), nullptr, nullptr, &notices), 0);
    EXPECT_EQ(notices, 0u);
    auto at = [&](int x, int rowFromTop) { return &buffer[((size_t)(31 - rowFromTop) * 64 + x) * 4]; };
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 64; x++) {
        const uint8_t *p = at(x, y);
        if (x < 15 && y < 15) {
          EXPECT_EQ(p[2], 250) << x << "," << y;
          EXPECT_EQ(p[3], 255) << x << "," << y;
        } else if (x > 16 || y > 16) {
          EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
        }
      }
  }
  ObjListFree(&objects);
}

}  // namespace
