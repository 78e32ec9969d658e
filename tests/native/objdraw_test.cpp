// Objects drawn into rows: a joined compound of more contours than a fixed
// buffer of 4,094 would hold loses none, and a render in strips of uneven
// height gives the bytes of one render of the whole (clipped compounds and
// soft parts included, whose shape mask and blur are the strip's own). Drawn
// off the image into a buffer, they come out bottom row first at the
// buffer's own scale. Soft fills, edges and shadows are the box mean of
// their hard masks, at any radius, and a failed allocation anywhere in a
// render leaves every switch of the draw as it was. A cancelled render keeps
// what it drew; a hidden layer never draws.
#include "core/runtime/results.h"
#include "objects/fills/bitmapfill.h"
#include "objects/render/draw.h"
#include "objects/render/renderers.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Every allocation through new counts down while a test arms it, and the one
// that reaches zero fails.
static long g_failIn = 0;
static void *Allocate(size_t n) {
  if (g_failIn > 0 && --g_failIn == 0) return nullptr;
  return malloc(n ? n : 1);
}
#include "tests/support/failingnew.h"

namespace {

// A picture of 4-byte pixels that the rows are laid over by their alpha; its
// first pixel is column ox of row oy.
struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  int ox = 0, oy = 0;
};

int Put(void *writer, const uint8_t *pixels, int x0, int x1, int row, int, uint32_t) {
  Canvas &c = *(Canvas *)writer;
  if (row < c.oy || row >= c.oy + c.h || x0 < c.ox || x1 >= c.ox + c.w) return -1;
  for (int x = x0; x <= x1; x++) {
    const uint8_t *s = pixels + (size_t)(x - x0) * 4;
    uint8_t *d = &c.px[((size_t)(row - c.oy) * c.w + (x - c.ox)) * 4];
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

// A canvas with the row target and draw context over it.
struct Drawing {
  Canvas canvas;
  ObjRowTarget target{};
  ObjDrawContext ctx{};
  Drawing(int w, int h, uint8_t background, int antiAlias, double unitsPerDoc)
      : canvas{w, h, std::vector<uint8_t>((size_t)w * h * 4, background)} {
    target.pixelBytes = 4;
    target.intoImage = 1;
    target.putRow = Put;
    target.writer = &canvas;
    ctx.rows = &target;
    ObjRowRenderers(&target, &ctx.scan);
    ctx.antiAlias = antiAlias;
    ctx.unitsPerDoc = unitsPerDoc;
  }
  ~Drawing() { ObjRowTargetFree(&target); }
  Drawing(const Drawing &) = delete;
  int Draw(const ObjList &objects, const PixelRect &clip) {
    ctx.clip = clip;
    ctx.error = 0;
    return ObjRenderAll(&ctx, &objects);
  }
};

// Renders the list over a canvas of w x h in strips of the given heights
// (document units are pixels), anti-aliased.
Canvas Render(const ObjList &objects, int w, int h, std::vector<int> strips) {
  Drawing d(w, h, 40, 1, 4);
  int top = 0;
  for (int rows : strips) {
    EXPECT_EQ(d.Draw(objects, {0, top, w - 1, std::min(h - 1, top + rows - 1)}), 0);
    top += rows;
  }
  return d.canvas;
}

void Paint(ColorSwatch &c, uint8_t red, uint8_t green, uint8_t blue) { c.red = red, c.green = green, c.blue = blue; }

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
  // Soft parts reach rows of the strips beside theirs: a soft fill with a
  // soft edge and a soft shadow behind, and one of a clipped compound.
  ObjectNode *soft = Square(60, 15, 40, 120);
  ObjAttributes &a = *soft->attributes;
  a.softness = 6, a.edgeStyle = OBJEDGE_OVAL, a.edgeSizeX = a.edgeSizeY = 3, a.edgeSoftness = 2;
  a.shadowOn = 1, a.shadowSoftness = 4, a.shadowOffset = 9;
  ObjListAppend(&objects, soft);
  ObjectNode *clipped = Compound(OBJ_CLIPPED, {Square(15, 30, 40, 60), Square(20, 35, 30, 0)});
  ObjChildren(clipped)->head->attributes->softness = 5;
  ObjListAppend(&objects, clipped);
  // A hard shadow dropped far from its square, into strips the square
  // itself does not reach: objects off a strip are skipped only when
  // nothing of theirs reaches it.
  ObjectNode *dropped = Square(100, 90, 10, 90);
  dropped->attributes->shadowOn = 1, dropped->attributes->shadowOffset = 24, dropped->attributes->shadowSoftness = 0;
  ObjListAppend(&objects, dropped);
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

// Off the image, a list from elsewhere is drawn whatever layer ids it
// carries: a square on a layer the list lacks is drawn like one on a shown
// layer; one on a hidden layer is not.
TEST(ObjDraw, APhantomRenderDrawsObjectsOfUnlistedLayers) {
  LayerRecord records[2] = {{1, "Shown", LAYER_DEFAULTFLAGS}, {2, "Hidden", LAYER_ACTIVE | LAYER_EDITABLE}};
  const LayerList layers{2, 0, records};
  struct Case {
    int32_t layerId;
    uint8_t red;
    bool drawn;
  };
  const Case cases[] = {{1, 100, true}, {2, 150, false}, {7, 200, true}, {0, 250, true}};
  ObjList objects{};
  for (int i = 0; i < 4; i++) {
    ObjectNode *square = Square(8192 * i, 8192, 4096, cases[i].red);  // columns 16i..16i+8, rows 8..16 from the top
    square->layerId = cases[i].layerId;
    ObjListAppend(&objects, square);
  }
  std::vector<uint8_t> buffer((size_t)64 * 32 * 4, 77);
  ASSERT_EQ(ObjRenderPhantom(&objects, &layers, 64, 32, 0, buffer.data(), nullptr, nullptr, nullptr), 0);
  for (int i = 0; i < 4; i++) {
    const uint8_t *p = &buffer[((size_t)(31 - 12) * 64 + 16 * i + 4) * 4];  // the square's middle
    EXPECT_EQ(p[2], cases[i].drawn ? cases[i].red : 0) << "layer " << cases[i].layerId;
    EXPECT_EQ(p[3], cases[i].drawn ? 255 : 0) << "layer " << cases[i].layerId;
  }
  ObjListFree(&objects);
}

// Squares side by side on two layers, the second hidden, the first's
// third square casting a hard shadow behind: each pass polls once before
// each of the first layer's squares. A render stopped at a poll answers
// ZE_CANCELLED and keeps exactly what was drawn before it; the hidden
// layer's squares are never drawn.
TEST(ObjDraw, ACancelledRenderKeepsWhatItDrewAndHiddenLayersNeverDraw) {
  LayerRecord records[2] = {{1, "Shown", LAYER_DEFAULTFLAGS}, {2, "Hidden", LAYER_ACTIVE | LAYER_EDITABLE}};
  const LayerList layers{2, 0, records};
  ObjList objects{};
  for (int i = 0; i < 4; i++) {
    ObjectNode *shown = Square(2 + 10 * i, 2, 6, (uint8_t)(100 + 40 * i));
    ObjectNode *hidden = Square(2 + 10 * i, 12, 6, 250);
    shown->layerId = 1, hidden->layerId = 2;
    ObjListAppend(&objects, shown);
    ObjListAppend(&objects, hidden);
  }
  // The third shown square's shadow falls 4 down (document y runs down here).
  ObjectNode *third = objects.head->next->next->next->next;
  ObjAttributes &cast = *third->attributes;
  cast.shadowOn = cast.shadowBehind = 1, cast.shadowOffset = 4, cast.shadowAngle = 0, cast.shadowSoftness = 0;
  cast.shadowTransparency = 255;
  Paint(cast.shadowColor, 0, 0, 0);
  struct Poll {
    int left;
  };
  auto poll = [](void *c) { return --((Poll *)c)->left < 0 ? 1 : 0; };
  auto red = [](const Canvas &cv, int x, int y) { return (int)cv.px[((size_t)y * cv.w + x) * 4 + 2]; };
  // What shows when the first polls polls let the render go on (-1: all).
  for (int polls : {-1, 0, 2, 3, 5, 6, 7}) {
    SCOPED_TRACE(polls);
    Drawing d(44, 24, 40, 1, 4);
    d.ctx.layers = &layers;
    Poll p{polls < 0 ? 1000 : polls};
    d.ctx.cancelled = poll, d.ctx.cancelContext = &p;
    EXPECT_EQ(d.Draw(objects, {0, 0, 43, 23}), polls < 0 ? ZE_OK : ZE_CANCELLED);
    // Polls 1..4 come in the shadow pass, 5..8 in the object pass.
    const bool shadow = polls < 0 || polls >= 3;
    for (int i = 0; i < 4; i++) {
      const bool drawn = polls < 0 || polls >= 5 + i;
      EXPECT_EQ(red(d.canvas, 4 + 10 * i, 4), drawn ? 100 + 40 * i : 40) << "square " << i;
      EXPECT_EQ(red(d.canvas, 4 + 10 * i, 14), 40) << "hidden square " << i;
    }
    EXPECT_EQ(red(d.canvas, 24, 9), shadow ? 0 : 40) << "the shadow below the third square";
  }
  ObjListFree(&objects);
}

// A red square drawn opaque over black, anti-aliased as the final render
// draws, one part of it soft at a time: the part's red channel is then its
// alpha. Its hard mask is the coverage of the same part drawn hard (taken
// back from its alpha, 255 c / 16, as 16 c); the soft part must be, at every
// pixel, the truncated mean of the (2r + 1)^2 mask bytes around it, laid on
// as alpha x mean >> 8.
TEST(ObjDraw, SoftPartsAreTheBoxMeanOfTheirHardMask) {
  enum Part { FILL, EDGE, SHADOW };
  struct Case {
    const char *name;
    Part part;
    int r;
  } cases[] = {{"fill r1", FILL, 1}, {"fill r4", FILL, 4}, {"edge r3", EDGE, 3}, {"shadow r5", SHADOW, 5}};
  const int w = 90, h = 80;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [&](int softness) {
      ObjectNode *node = Square(25, 20, 33, 0);
      ObjAttributes &a = *node->attributes;
      Paint(a.stops[0].color, 255, 0, 0);
      Paint(a.edgeColor, 255, 0, 0);
      Paint(a.shadowColor, 255, 0, 0);
      if (c.part == FILL) a.softness = softness;
      if (c.part == EDGE) a.fillKind = FILLKIND_NONE, a.edgeStyle = OBJEDGE_OVAL, a.edgeSizeX = a.edgeSizeY = 5;
      if (c.part == EDGE) a.edgeSoftness = softness;
      // The shadow alone: the square itself is clear.
      if (c.part == SHADOW) a.transparency = 0, a.shadowOn = 1, a.shadowOffset = 7, a.shadowAngle = 900;
      if (c.part == SHADOW) a.shadowSoftness = softness;
      ObjList list{};
      ObjListAppend(&list, node);
      return list;
    };
    // Document units are pixels.
    ObjList hard = make(0), soft = make(c.r);
    Drawing hd(w, h, 0, 1, 4), sd(w, h, 0, 1, 4);
    ASSERT_EQ(hd.Draw(hard, {0, 0, w - 1, h - 1}), 0);
    ASSERT_EQ(sd.Draw(soft, {0, 0, w - 1, h - 1}), 0);
    auto red = [](const Canvas &cv, int x, int y) { return (int)cv.px[((size_t)y * cv.w + x) * 4 + 2]; };
    std::vector<int> mask((size_t)w * h);
    int inside = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int a = red(hd.canvas, x, y);
        mask[(size_t)y * w + x] = a == 255 ? 255 : (a * 16 + 254) / 255 * 16;
        inside += a == 255;
      }
    ASSERT_GT(inside, 100);
    const int k = 2 * c.r + 1;
    int wrong = 0, faded = 0;
    for (int y = c.r; y < h - c.r; y++)
      for (int x = c.r; x < w - c.r; x++) {
        int sum = 0;
        for (int dy = -c.r; dy <= c.r; dy++)
          for (int dx = -c.r; dx <= c.r; dx++) sum += mask[(size_t)(y + dy) * w + x + dx];
        const int mean = sum / (k * k), want = mean == 255 ? 255 : (255 * mean) >> 8;
        faded += want > 0 && want < 255;
        if (red(sd.canvas, x, y) != want && wrong++ < 5)
          ADD_FAILURE() << "at " << x << "," << y << " got " << red(sd.canvas, x, y) << " want " << want;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(faded, 100);
    ObjListFree(&hard);
    ObjListFree(&soft);
  }
}

// At r = 2,100 the window holds 4,201^2 mask bytes: 255 times that passes
// 2^32. The middle of a square far larger than the window stays whole. Only
// a few pixels at the middle are drawn, through the clip.
TEST(ObjDraw, ABlurWiderThanThirtyTwoBitSumsKeepsTheInsideWhole) {
  ObjList objects{};
  ObjectNode *node = Square(0, 0, 9000, 0);
  Paint(node->attributes->stops[0].color, 250, 10, 20);
  node->attributes->softness = 2100;
  ObjListAppend(&objects, node);
  Drawing d(3, 3, 0, 0, 1);
  d.canvas.ox = d.canvas.oy = 4500;
  ASSERT_EQ(d.Draw(objects, {4500, 4500, 4502, 4502}), 0);
  for (size_t i = 0; i < d.canvas.px.size(); i += 4) {
    EXPECT_EQ(d.canvas.px[i + 2], 250) << i / 4;
    EXPECT_EQ(d.canvas.px[i + 1], 10) << i / 4;
  }
  ObjListFree(&objects);
}

// Fails the first allocation of a render, then the second, and so on until a
// render needs no more: each failure answers ZE_NOMEM and leaves the clip,
// the row target's switches and the objects' attributes as they were, and
// the next render on the same context draws what one never failed draws. (An
// allocation with a way round it, as a sort's scratch, may fail unseen: the
// render then draws the same.)
TEST(ObjDraw, AFailedAllocationAnywhereLeavesTheDrawAsItWas) {
  ObjList objects{};
  ObjectNode *behind = Square(10, 10, 30, 200);
  ObjAttributes &a = *behind->attributes;
  a.softness = 3, a.edgeStyle = OBJEDGE_OVAL, a.edgeSizeX = a.edgeSizeY = 3, a.edgeSoftness = 2;
  a.shadowOn = 1, a.shadowSoftness = 2;
  ObjListAppend(&objects, behind);
  ObjectNode *over = Square(30, 25, 20, 90);
  over->attributes->shadowOn = 1, over->attributes->shadowBehind = 0, over->attributes->shadowSoftness = 4;
  over->attributes->edgeStyle = OBJEDGE_RECT, over->attributes->edgeSizeX = 4, over->attributes->edgeSizeY = 2;
  ObjListAppend(&objects, over);
  const PixelRect clip{0, 0, 63, 55};
  Drawing clean(64, 56, 40, 1, 4);
  ASSERT_EQ(clean.Draw(objects, clip), 0);
  const ObjAttributes first = *behind->attributes, second = *over->attributes;
  int failures = 0;
  for (long n = 1; n < 20000; n++) {
    Drawing d(64, 56, 40, 1, 4);
    const ObjRowTarget before = d.target;
    g_failIn = n;
    const int rc = d.Draw(objects, clip);
    const bool failed = g_failIn == 0;
    g_failIn = 0;
    if (!failed) {
      EXPECT_EQ(rc, 0);
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(n));
    if (rc == 0) {
      ASSERT_TRUE(d.canvas.px == clean.canvas.px);
      continue;
    }
    failures++;
    EXPECT_EQ(rc, ZE_NOMEM);
    EXPECT_EQ(memcmp(&d.ctx.clip, &clip, sizeof clip), 0);
    const ObjRowTarget &t = d.target;
    EXPECT_EQ(t.maskRow, before.maskRow);
    EXPECT_EQ(t.maskLeft, before.maskLeft);
    EXPECT_EQ(t.maskWidth, before.maskWidth);
    EXPECT_EQ(t.rowMode, before.rowMode);
    EXPECT_EQ(t.shading, before.shading);
    EXPECT_EQ(t.collect | t.clip | t.invertClip, 0);
    EXPECT_EQ(t.shape, nullptr);
    EXPECT_EQ(memcmp(behind->attributes, &first, sizeof first), 0);
    EXPECT_EQ(memcmp(over->attributes, &second, sizeof second), 0);
    d.canvas.px.assign(d.canvas.px.size(), 40);
    ASSERT_EQ(d.Draw(objects, clip), 0);
    ASSERT_TRUE(d.canvas.px == clean.canvas.px);
  }
  EXPECT_GT(failures, 10);
  ObjListFree(&objects);
}

// A soft bitmap fill without masking: the picture is placed over the body
// grown by the softness on every side (the soft edge spreads that far), so
// where the softened mask is whole it shows what the hard fill of the grown
// body shows there; a masked picture keeps its own edges sharp.
TEST(ObjDraw, ASoftBitmapFillPlacesThePictureOverTheBodyGrownByTheSoftness) {
  const int w = 90, h = 80, pw = 11, ph = 7, s = 4;
  static std::vector<uint8_t> picture((size_t)pw * ph * 4);
  for (int y = 0; y < ph; y++)
    for (int x = 0; x < pw; x++) {
      uint8_t *px = &picture[((size_t)y * pw + x) * 4];
      px[0] = (uint8_t)(20 * x), px[1] = (uint8_t)(30 * y), px[2] = (uint8_t)(200 - 10 * x), px[3] = 255;
    }
  auto render = [&](int at, int side, uint32_t mode, int softness) {
    ObjectNode *node = Square(at, at - 5, side, 0);
    ObjAttributes &a = *node->attributes;
    a.fillKind = FILLKIND_BITMAP, a.bitmapFill = 0, a.bitmapFillMode = mode, a.softness = softness;
    ObjList list{};
    ObjListAppend(&list, node);
    Drawing d(w, h, 0, 1, 4);
    d.ctx.bitmapPixels = [](void *, int32_t, ObjBitmapPixels *out) {
      *out = ObjBitmapPixels{picture.data(), pw, ph, 2, 2, nullptr};
      return true;
    };
    // The program's shader for bitmap rows: the placed picture's pixels.
    d.ctx.scan.shadeLine = [](void *context, int kind, uint8_t *pixels, int x0, int x1, int row) {
      const ObjRowTarget *t = (const ObjRowTarget *)context;
      if (kind != FILLKIND_BITMAP || !t->bitmap) return 0;
      ObjBitmapFillRow(t->bitmap, pixels, x0, x1, row);
      return 1;
    };
    EXPECT_EQ(d.Draw(list, {0, 0, w - 1, h - 1}), 0);
    ObjListFree(&list);
    return d.canvas.px;
  };
  const std::vector<uint8_t> soft = render(25, 33, 0, s), grown = render(25 - s, 33 + 2 * s, 0, 0);
  int wrong = 0, compared = 0, coloured = 0;
  // Deep inside the body (25..58 by 20..53), where the soft mask is whole.
  for (int y = 20 + 2 * s; y <= 53 - 2 * s; y++)
    for (int x = 25 + 2 * s; x <= 58 - 2 * s; x++) {
      const size_t i = ((size_t)y * w + x) * 4;
      compared++;
      coloured += soft[i] != soft[i + 2];
      for (int b = 0; b < 3; b++)
        if (std::abs(soft[i + b] - grown[i + b]) > 1 && wrong++ < 5)
          ADD_FAILURE() << "at " << x << "," << y << " byte " << b << ": " << (int)soft[i + b] << " not "
                        << (int)grown[i + b];
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(compared, 100);
  EXPECT_GT(coloured, 100) << "the picture's own colours";
  EXPECT_EQ(render(25, 33, 3, s), render(25, 33, 3, 0));
}

}  // namespace
