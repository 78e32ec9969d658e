// The strip render of objects into an image over a real row store: a memory
// budget too small for one row of the image is reported as the objects'
// failure and changes nothing, not even the undo ring.
#include "objects/objpixels.h"
#include "tests/support/taskimages.h"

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

TEST(ObjPixels, ABudgetTooSmallForOneRowIsReportedAndChangesNothing) {
  SpillSetup spill("objpixels_spill");
  Image im = MakeImage(300, 40, 4);
  std::vector<uint8_t> row((size_t)im.width * 4);
  for (int y = 0; y < im.height; y++) {
    for (size_t i = 0; i < row.size(); i++) row[i] = (uint8_t)(i * 7 + y * 13);
    ASSERT_EQ(PutImageRows(im.pane, row.data(), 0, im.width - 1, y, PR_NOSCREEN), 0);
  }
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

}  // namespace
