// Printing's Windows side: an image whose page setup cannot be had says so,
// rows that cannot be read drop the page (on a printer of our own, whose job
// file shows whether a page came out), the caption's tokens come from the
// image record, the row header's resolution, and the page setup a new image
// takes.
#include "core/memory/imagerec.h"
#include "core/memory/vimem.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/memory/imagemem.h"
#include "queue/printing/pagesetup.h"
#include "queue/queue.h"
#include "tests/support/libfiles.h"
#include "tests/support/taskimages.h"
#include "tests/support/testprinter.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

// While armed, the allocation of a page-setup record fails.
static std::atomic<bool> g_refuse{false};
static void *Allocate(size_t n) {
  return g_refuse.load() && n == sizeof(PageSetupRecord) ? nullptr : malloc(n ? n : 1);
}
#include "tests/support/failingnew.h"

namespace {

std::vector<std::string> g_boxes;
int Sink(const char *caption, UINT, const char *text) {
  g_boxes.push_back(std::string(caption ? caption : "") + "|" + (text ? text : ""));
  return IDOK;
}

struct Record {
  ImageRecord *r = NewImageRecord();
  Record() {
    strcpy(r->FilePath, "C:\\pics\\cat.bmp");
    strcpy(r->FileName, "cat.bmp");
    r->Width = 300, r->Height = 200, r->PixelBytes = 3;
    r->Resolution[0] = r->Resolution[1] = 150;
  }
  ~Record() {
    AllocPageSetup(r, 0);
    MemFree(r);
  }
};

TEST(Printing, AnImageWithoutRoomForItsPageSetupSaysOutOfMemory) {
  Record rec;
  ASSERT_TRUE(rec.r);
  g_boxes.clear();
  SetMessageSink(Sink);
  HDC dc = CreateCompatibleDC(nullptr);  // takes bitmaps, as a printer must
  ASSERT_TRUE(dc);
  g_refuse = true;
  const int started = PrintImage(rec.r, dc);
  g_refuse = false;
  SetMessageSink(nullptr);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(rec.r->PageSetup, nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("Out Of Memory"), std::string::npos) << g_boxes[0];
}

TEST(Printing, ANewImageTakesTheThreadsPageSetup) {
  Record rec;
  PageSetupInfo &options = ThreadOptions().pageSetup;
  const PageSetupInfo keep = options;
  options.margins[0] = 1.25, options.flags = PAGE_BORDER | PAGE_CENTERX;
  strcpy(options.caption, "@NAME");
  ASSERT_EQ(AllocPageSetup(rec.r, 1), 0);
  const PageSetupInfo *own = ImagePageSetup(rec.r);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->margins[0], 1.25);
  EXPECT_EQ(own->flags, PAGE_BORDER | PAGE_CENTERX);
  // Kept when asked again; freed with create 0.
  options.margins[0] = 2;
  ASSERT_EQ(AllocPageSetup(rec.r, 1), 0);
  EXPECT_EQ(ImagePageSetup(rec.r)->margins[0], 1.25);
  AllocPageSetup(rec.r, 0);
  EXPECT_EQ(ImagePageSetup(rec.r), nullptr);
  options = keep;
}

TEST(Printing, CaptionTokensComeFromTheImage) {
  Record rec;
  char text[256] = "@NAME @info in @FULLNAME, @@ @xyz";
  ExpandPrintTokens(rec.r, text);
  EXPECT_STREQ(text, "cat.bmp (300x200x24 RGB) in C:\\pics\\cat.bmp, @ @xyz");
  // A path of 250 characters four times over stops at 255.
  memset(rec.r->FilePath, 'p', 250);
  rec.r->FilePath[250] = 0;
  strcpy(text, "@FULLNAME@FULLNAME@FULLNAME@FULLNAME");
  ExpandPrintTokens(rec.r, text);
  EXPECT_EQ(strlen(text), 255u);
  // No file: no date and no size.
  strcpy(text, "[@DATE][@SIZE]");
  ExpandPrintTokens(rec.r, text);
  EXPECT_STREQ(text, "[][]");
}

TEST(Printing, RowHeaderCarriesTheResolutionInPixelsPerMetre) {
  BITMAPINFOHEADER h;
  MakeRowBitmapInfo(&h, 640, 1, 24, 300, 72);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 640);
  EXPECT_EQ(h.biHeight, 1);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, (DWORD)BI_RGB);
  EXPECT_EQ(h.biXPelsPerMeter, 11811);  // 300 / 0.0254 = 11811.02
  EXPECT_EQ(h.biYPelsPerMeter, 2835);   // 72 / 0.0254 = 2834.65
  EXPECT_EQ(h.biClrUsed, 0u);
}

// An image whose upper rows its file holds, the lower half of them unreadable.
constexpr int kRows = 30, kCols = 40;
int ReadRow(ImageRecord *, uint8_t *dest, int x0, int x1, int row) {
  if (row < kRows / 2) return ZE_EOF;
  memset(dest, 0x80, (size_t)(x1 - x0 + 1) * 4);
  return ZE_OK;
}
int FileOk(ImageRecord *) { return ZE_OK; }
int NoOwnHandle(ImageRecord *, HANDLE, uint8_t *, int, int, int) { return ZE_UNSUPPORTED; }
const ImageFileAccess kHalfReadable{FileOk, FileOk, ReadRow, NoOwnHandle};

TEST(Printing, RowsThatCannotBeReadDropThePage) {
  // The printer, in this program's own prefix.
  const std::string job = ui::JoinPath(ui::TestsDir(), "printing_rows.ps");
  DeleteFileA(job.c_str());
  ASSERT_TRUE(testprinter::Install(job));

  RegisterImageFileAccess(&kHalfReadable);
  taskimages::Image im = taskimages::MakeImage(kCols, kRows, 0, "rows.tif");
  CopyText(im.r->FilePath, sizeof im.r->FilePath, "C:\\pics\\rows.tif");
  im.r->ImageState |= IS_HASFILE;
  memset(im.r->Store.RowFlags, 0, kRows);  // every row is the file's
  g_boxes.clear();
  SetMessageSink(Sink);
  ASSERT_EQ(PrintImage(im.r), 1);
  ASSERT_TRUE(ui::WaitUntil([&] {
    for (MSG m; PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&m);
    return !IsImagePrinting(im.r);
  }));
  SetMessageSink(nullptr);
  // Said once, with the file's name; the top half that was read is no page.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("rows.tif"), std::string::npos) << g_boxes[0];
  EXPECT_EQ(libfiles::ReadAll(job).find("showpage"), std::string::npos);
  taskimages::DestroyImage(im);
}

// A queue's FILE:CLOSE can close the image between the print task's end and
// its finish on the user-interface thread: the finish then reaches nothing of
// the record (here kept, with the window's hold on it gone as a close leaves
// it, so that a touch shows).
TEST(Printing, TheFinishOfAPrintLeavesAnImageClosedMeanwhileAlone) {
  const std::string job = ui::JoinPath(ui::TestsDir(), "printing_closed.ps");
  DeleteFileA(job.c_str());
  ASSERT_TRUE(testprinter::Install(job));
  taskimages::Image im = taskimages::MakeImage(kCols, kRows, 0, "closed.tif");
  g_boxes.clear();
  SetMessageSink(Sink);
  ASSERT_EQ(PrintImage(im.r), 1);
  // Everything but the finish is handled as it comes; the finish waits
  // (the driver's waits would dispatch it).
  std::vector<MSG> finishes;
  for (const DWORD start = GetTickCount(); finishes.empty() && GetTickCount() - start < ui::kWait; Sleep(10))
    for (MSG m; PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);)
      if (m.message == UM_RUNONUITHREAD)
        finishes.push_back(m);
      else
        DispatchMessageA(&m);
  SetMessageSink(nullptr);
  ASSERT_FALSE(finishes.empty()) << "the print never ended";
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  SetWindowLongPtrA(im.child, GWLP_RECORD, 0);
  SetWindowLongPtrA(im.pane, GWLP_RECORD, 0);
  for (const MSG &m : finishes) DispatchMessageA(&m);
  EXPECT_TRUE(IsImagePrinting(im.r)) << "the finish changed the closed image's record";
  ((PageSetupRecord *)im.r->PageSetup)->printing = 0;
  SetWindowLongPtrA(im.pane, GWLP_RECORD, (LONG_PTR)im.r);
  taskimages::DestroyImage(im);
}

}  // namespace
