// The strip render of objects into an image over a real row store: a memory
// budget too small for one row of the image is reported as the objects'
// failure and changes nothing, not even the undo ring; a write failing or a
// cancel in a later strip puts back every row drawn. The active set's
// objects make a mask as the lassos do. On the pane, the objects show
// through the mask a picture's alpha makes.
#include "objects/objects.h"
#include "objects/render/pixels.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "core/tasks/tasks.h"
#include "objects/model/layers.h"
#include "objects/render/display.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include <cstdlib>

using namespace taskimages;

namespace {

std::vector<std::string> g_boxes;
int Sink(const char *caption, UINT, const char *text) {
  g_boxes.push_back(std::string(caption ? caption : "") + "|" + (text ? text : ""));
  return IDOK;
}

ObjectNode *Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ObjectNode *node = ObjNew();
  node->type = OBJ_RECT;
  const PixelRect r{left, top, right, bottom};
  EXPECT_EQ(ObjSetRectBody(node, &r), 1);
  return node;
}

// A 300-pixel-wide image of height rows, each row's bytes a ramp of its own.
Image RampImage(int height) {
  Image im = MakeImage(300, height, 4);
  std::vector<uint8_t> row((size_t)im.width * 4);
  for (int y = 0; y < im.height; y++) {
    for (size_t i = 0; i < row.size(); i++) row[i] = (uint8_t)(i * 7 + y * 13);
    EXPECT_EQ(PutImageRows(im.pane, row.data(), 0, im.width - 1, y, PR_NOSCREEN), 0);
  }
  return im;
}

TEST(ObjPixels, ABudgetTooSmallForOneRowIsReportedAndChangesNothing) {
  SpillSetup spill("objpixels_spill");
  Image im = RampImage(40);
  const std::vector<uint8_t> before = Pixels(im);
  const int step = im.r->UndoCurrent;
  ObjList objects{};
  ObjListAppend(&objects, Rect(0, 0, 32767, 32767));
  SetMessageSink(Sink);
  g_boxes.clear();
  const int saved = g_UndoEnabled;
  g_UndoEnabled = 1;
  // With undo a strip may take a third of the budget: one byte short of a row.
  EXPECT_EQ(RenderObjectsInStrips(im.pane, &objects, nullptr, (int64_t)im.width * 4 * 3 - 1), ZE_REPORTED);
  g_UndoEnabled = saved;
  SetMessageSink(nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("objmisc.c"), std::string::npos) << g_boxes[0];
  EXPECT_EQ(Pixels(im), before);
  EXPECT_EQ(im.r->UndoCurrent, step);
  ObjListFree(&objects);
  DestroyImage(im);
}

// A later strip that fails to write (a span wider than a task thread may
// put) or is cancelled, after the strips above it were drawn: every row drawn
// goes back as it was; the failure is reported, the cancel is not. Strips of
// 20 rows on a 300 x 60 image (109.2 document units a pixel); a narrow
// rectangle over every strip, a wide one in the middle strip only. Each strip
// polls for a cancel twice per object (the shadow pass, then the objects), so
// poll 8 comes after the middle strip's first object and poll 9 as the last
// strip starts.
TEST(ObjPixels, AWriteFailingOrACancelInALaterStripPutsEveryRowBack) {
  SpillSetup spill("objpixels_fail");
  Image im = RampImage(60);
  const std::vector<uint8_t> before = Pixels(im);
  ObjList objects{};
  ObjListAppend(&objects, Rect(1092, 0, 4369, 6554));     // columns 10..39, every row
  ObjListAppend(&objects, Rect(0, 2731, 32767, 3823));    // every column, rows 25..34
  const int64_t budget = (int64_t)im.width * 4 * 20 * 3;  // a third of it per strip with undo
  SetMessageSink(Sink);
  g_boxes.clear();
  g_UndoEnabled = 1;
  // The two rows a task thread writes through.
  ThreadContext &tc = TC();
  std::vector<uint8_t> taskRows((size_t)g_MaxImageWidth * 5 * 2);
  tc.taskRow1 = taskRows.data(), tc.taskRow2 = taskRows.data() + (size_t)g_MaxImageWidth * 5;
  const int32_t widest = g_MaxImageWidth;
  g_MaxImageWidth = 100;
  EXPECT_EQ(RenderObjectsInStrips(im.pane, &objects, nullptr, budget), ZE_REPORTED);
  EXPECT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(Pixels(im), before);
  g_MaxImageWidth = widest;

  struct Poll {
    int at, count;
  };
  auto cancelAt = [](void *context) {
    Poll &p = *(Poll *)context;
    return ++p.count >= p.at ? 1 : 0;
  };
  for (const int at : {8, 9}) {
    SCOPED_TRACE(at);
    Poll poll{at, 0};
    EXPECT_EQ(RenderObjectsInStrips(im.pane, &objects, nullptr, budget, cancelAt, &poll), ZE_CANCELLED);
    EXPECT_EQ(poll.count, at);
    EXPECT_EQ(Pixels(im), before);
  }
  EXPECT_EQ(g_boxes.size(), 1u) << "a cancel is not reported";
  // Neither limited nor cancelled, the same render draws.
  Poll never{1000, 0};
  EXPECT_EQ(RenderObjectsInStrips(im.pane, &objects, nullptr, budget, cancelAt, &never), ZE_OK);
  EXPECT_EQ(never.count, 12);
  EXPECT_NE(Pixels(im), before);
  tc.taskRow1 = tc.taskRow2 = nullptr;
  SetMessageSink(nullptr);
  ObjListFree(&objects);
  DestroyImage(im);
}

// The objects drawn on a pane, through the render strip, into a memory
// device context standing for the pane: everywhere without a mask; under
// MaskUse and MaskBuild only where the mask shown (the picture's alpha) lets
// them through, the other side where it is placed outside; a paint of part
// of the pane shows that part alone.
TEST(ObjPixels, TheRenderStripShowsTheObjectsThroughTheMask) {
  SpillSetup spill("objpixels_strip");
  const int w = 64, h = 16;
  Image im = MakeImage(w, h, 0);
  ImageRecord *r = im.r;
  // Columns 0..31 transparent, 32..63 opaque: the mask.
  std::vector<uint8_t> row((size_t)w * 4);
  for (int x = 0; x < w; x++) {
    uint8_t *p = &row[(size_t)x * 4];
    p[0] = 30, p[1] = 60, p[2] = 90, p[3] = x < w / 2 ? 0 : 255;
  }
  for (int y = 0; y < h; y++) ASSERT_EQ(PutImageRows(im.pane, row.data(), 0, w - 1, y, PR_NOSCREEN), 0);
  // No pane paint fills a screen cache here: the pixels shown are read from the image.
  FreeScreenCache(r);
  r->ZoomXNum = r->ZoomXDen = r->ZoomYNum = r->ZoomYDen = 1;
  r->VisX1 = r->ImageX1 = w - 1, r->VisY1 = r->ImageY1 = h - 1;
  BuildZoomMaps(r);
  r->ObjLayer = ObjNewLayer(0, &g_objState);
  ASSERT_TRUE(r->ObjLayer);
  ObjectNode *cover = Rect(-2000, -2000, 40000, 40000);
  cover->attributes->stops[0].color.red = 200;
  cover->layerId = r->Layers ? (int32_t)LayerIdAt(r->Layers, 0) : 0;
  ObjListAppend(&r->ObjLayer->active.objects, cover);
  r->ObjLayer->outlineMode = 0;
  ObjSyncViewGeometry(r);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w, info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1, info.bmiHeader.biBitCount = 32, info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bitmap && bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ was = SelectObject(dc, bitmap);
  const uint8_t *pane = (const uint8_t *)bits;
  // A pane pixel's colour: "O" the object's, "S" the pixel the pane shows
  // there without objects, "-" untouched.
  auto at = [&](int x, int y) -> std::string {
    const uint8_t *p = pane + ((size_t)y * w + x) * 4;
    if (p[0] == 7 && p[1] == 7 && p[2] == 7) return "-";
    if (p[0] == 128 && p[1] == 128 && p[2] == 200) return "O";
    uint8_t shown[4];
    EXPECT_EQ(ReadScreenPixels(r, shown, x, x, r->VisY1 - y, 0), 1);
    return memcmp(p, shown, 3) == 0 ? "S" : "?";
  };
  const RECT all = {0, 0, w, h}, part = {8, 4, 20, 10};
  const struct {
    int32_t mode, place;
    const RECT *paint;
    const char *left, *right, *elsewhere;  // columns 10 and 40 of rows 5 and 12, and outside the paint
  } cases[] = {
      {MASK_OFF, MASK_INSIDE, &all, "OO", "OO", ""},      {MASK_USE, MASK_INSIDE, &all, "SS", "OO", ""},
      {MASK_USE, MASK_OUTSIDE, &all, "OO", "SS", ""},     {MASK_BUILD, MASK_INSIDE, &all, "SS", "OO", ""},
      {MASK_OFF, MASK_INSIDE, &part, "O-", "--", "----"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.place) + (c.paint == &part ? " part" : " all"));
    memset(bits, 7, (size_t)w * h * 4);
    r->MaskMode = c.mode, r->MaskPlace = c.place;
    EXPECT_EQ(ObjPaintLayer(r, dc, c.paint, 0), 1);
    GdiFlush();
    EXPECT_EQ(at(10, 5) + at(10, 12), c.left);
    EXPECT_EQ(at(40, 5) + at(40, 12), c.right);
    if (*c.elsewhere) {
      EXPECT_EQ(at(7, 5) + at(20, 5) + at(10, 3) + at(10, 10), c.elsewhere);
    }
  }
  r->MaskMode = MASK_OFF;
  SelectObject(dc, was);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DestroyImage(im);
}

// In draw mode the mask of the objects is the draw set's; the lasso mask
// stays the lasso set's. A 40 x 20 image: document units 819.2 a pixel.
TEST(ObjPixels, TheObjectsMaskIsTheActiveSetsAndTheLassoMaskTheLassos) {
  SpillSetup spill("objpixels_mask");
  Image im = MakeImage(40, 20, 0);
  im.r->ObjLayer = ObjNewLayer(0, &g_objState);
  ASSERT_TRUE(im.r->ObjLayer);
  ObjListAppend(&im.r->ObjLayer->active.objects, Rect(8192, 0, 24576, 32767));      // columns 10..29
  ObjListAppend(&im.r->ObjLayer->storedLasso.objects, Rect(0, 4096, 8192, 12288));  // columns 0..9, rows 5..14
  const int aa = g_LassoAntiAlias, soft = g_LassoSoftness, fill = g_LassoFillMode;
  g_LassoAntiAlias = 0, g_LassoSoftness = 0, g_LassoFillMode = 0;
  struct {
    bool objects;
    PixelRect want;
  } cases[] = {{true, {10, 0, 29, 19}}, {false, {0, 5, 9, 14}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.objects ? "objects" : "lassos");
    PixelRect e{};
    ASSERT_GT(c.objects ? ObjMaskContours(im.r, OBJMASK_BEGIN, &e, nullptr) : ObjMaskBegin(&e, im.r), 0);
    EXPECT_LE(std::abs(e.left - c.want.left) + std::abs(e.right - c.want.right), 1);
    EXPECT_LE(std::abs(e.top - c.want.top) + std::abs(e.bottom - c.want.bottom), 1);
    std::vector<uint8_t> row((size_t)(e.right - e.left + 1));
    for (int y = e.top; y <= e.bottom; y++) {
      ASSERT_GT(c.objects ? ObjMaskContours(im.r, OBJMASK_ROW, nullptr, row.data()) : ObjMaskRow(row.data(), im.r), 0);
      if (y <= c.want.top || y >= c.want.bottom) continue;
      for (int x = c.want.left + 1; x < c.want.right; x++) EXPECT_EQ(row[(size_t)(x - e.left)], 255) << x << "," << y;
    }
    if (c.objects)
      ObjMaskContours(im.r, OBJMASK_END, nullptr, nullptr);
    else
      ObjMaskEnd(im.r);
  }
  g_LassoAntiAlias = aa, g_LassoSoftness = soft, g_LassoFillMode = fill;
  DestroyImage(im);
}

// The final render runs on a task thread while the user-interface thread
// paints the same objects on the pane again and again: the image's object
// layer stays the record the pane paints from (the render keeps its geometry
// and masks to itself), and the pixels rendered equal the same render with
// nothing painting beside it.
TEST(ObjPixels, TheFinalRenderLeavesTheLayerThePanePaintsFrom) {
  SpillSetup spill("objpixels_render");
  spill.Budget(2048);  // the whole image in one strip
  const int saved = g_ReturnToPaintAfterRender;
  g_ReturnToPaintAfterRender = 0;
  SetMessageSink(Sink);
  g_boxes.clear();
  // Tall enough that the render outlasts the waits of a loaded machine's
  // scheduler: the pane must be painted while it runs.
  Image painted = RampImage(1200), alone = RampImage(1200);
  ImageRecord *r = painted.r;
  // The objects on the picture's first user layer.
  const int64_t id = r->Layers ? LayerIdAt(r->Layers, 0) : 0;
  auto objects = [id](ObjList *list) {
    // Soft translucent rectangles and ones casting a soft shadow behind:
    // work for every row, long enough to paint beside.
    for (int i = 0; i < 240; i++) {
      ObjectNode *soft = Rect(2000 + 25 * i, 2000, 20000, 16000), *shadowed = Rect(12000, 6000 + 12 * i, 30000, 20000);
      soft->attributes->softness = 1500;
      soft->attributes->transparency = 60;
      ObjAttributes &a = *shadowed->attributes;
      a.shadowOn = 1, a.shadowOffset = 2500, a.shadowSoftness = 800, a.transparency = 90;
      a.stops[0].color.red = (uint8_t)i;
      soft->layerId = shadowed->layerId = (int32_t)id;
      ObjListAppend(list, soft);
      ObjListAppend(list, shadowed);
    }
  };
  r->ZoomXNum = r->ZoomXDen = r->ZoomYNum = r->ZoomYDen = 1;
  r->VisX1 = r->ImageX1 = painted.width - 1, r->VisY1 = r->ImageY1 = painted.height - 1;
  BuildZoomMaps(r);
  r->ObjLayer = ObjNewLayer(0, &g_objState);
  ASSERT_TRUE(r->ObjLayer);
  objects(&r->ObjLayer->active.objects);
  // All attributes shown; the render's end step (on this thread) turns the
  // outlines on.
  r->ObjLayer->outlineMode = 0;
  ObjSyncViewGeometry(r);
  ObjLayerRecord *const layer = r->ObjLayer;
  const ObjViewGeometry view = layer->view;
  const ObjectNode *const first = layer->active.objects.head;

  const std::vector<uint8_t> unrendered = Pixels(painted);
  // A task thread starts with a copy of the program's options.
  if (!g_optionBlock) InitThreadOptions(1);
  ASSERT_EQ(StartObjectsRender(r, CMD_EditFinalRender), ZE_OK);
  int paints = 0;
  HDC dc = GetDC(painted.pane);
  const RECT all = {0, 0, painted.width, painted.height};
  int held = 0;
  // A paint of all these objects is long on two processors: the first one
  // waits until the task has the image, or it may outlast the render.
  ui::WaitUntil([&] { return ImageHeldByTask(r) || layer->outlineMode == 1; }, ui::kWait, 1);
  EXPECT_TRUE(ui::WaitUntil(
      [&] {
        held += ImageHeldByTask(r);
        ObjSyncViewGeometry(r);
        ObjPaintLayer(r, dc, &all, paints & 1);
        paints++;
        EXPECT_EQ(r->ObjLayer, layer);
        EXPECT_EQ(layer->lassoSetActive, 0);
        EXPECT_EQ(layer->active.objects.head, first);
        EXPECT_EQ(memcmp(&layer->view, &view, sizeof view), 0) << "the pane's geometry";
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        return layer->outlineMode == 1;
      },
      ui::kWait, 1));  // polled at once and often: on two processors the render is short
  ReleaseDC(painted.pane, dc);
  EXPECT_GT(held, 0) << "painted while the render ran";
  EXPECT_NE(Pixels(painted), unrendered) << "rendered";

  // The same objects on this thread alone, through the rows a task thread
  // writes with.
  ObjList list{};
  objects(&list);
  ThreadContext &tc = TC();
  std::vector<uint8_t> taskRows((size_t)g_MaxImageWidth * 5 * 2);
  tc.taskRow1 = taskRows.data(), tc.taskRow2 = taskRows.data() + (size_t)g_MaxImageWidth * 5;
  const std::vector<uint8_t> before = Pixels(alone);
  EXPECT_EQ(RenderObjectsInStrips(alone.pane, &list, r->Layers, GetVIMemoryBudget()), ZE_OK);
  tc.taskRow1 = tc.taskRow2 = nullptr;
  EXPECT_NE(Pixels(alone), before);
  EXPECT_EQ(Pixels(painted), Pixels(alone)) << paints << " paints beside the render";
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  ObjListFree(&list);
  SetMessageSink(nullptr);
  g_ReturnToPaintAfterRender = saved;
  DestroyImage(painted);
  DestroyImage(alone);
}

}  // namespace
