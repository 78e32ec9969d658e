// The image-file layer under the row store: whole images written through the
// driver table, changed rows written back into the image's own Targa file in
// place, the reopen that makes room by closing other images' files, and the
// file-time text each information record keeps.
#include "formats/files/imagefile.h"
#include "core/display/view.h"
#include "formats/files/fileio.h"
#include "codecs/tgacodec.h"
#include "codecs/tifcodec.h"
#include "formats/drivers/tgadriver.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/taskimages.h"
#include "tests/support/testthread.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace taskimages;

namespace {

std::string TempPath(const char *name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + name;
}

bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  HANDLE h = OpenFileHandle(path.c_str(), ZF_WRONLY | ZF_CREAT, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteFileBytes(h, bytes.data(), (DWORD)bytes.size()) == bytes.size();
  CloseFileHandle(h);
  return ok;
}

std::vector<uint8_t> ReadBytes(const std::string &path) {
  std::vector<uint8_t> bytes;
  HANDLE h = OpenFileHandle(path.c_str(), 0, ZS_DENYNONE_READ);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  uint8_t buf[4096];
  for (DWORD got; (got = ReadFileBytes(h, buf, sizeof buf)) > 0;) bytes.insert(bytes.end(), buf, buf + got);
  CloseFileHandle(h);
  return bytes;
}

// The blue, green and red bytes of file row i, column x of the test picture.
void FilePixel(int i, int x, uint8_t *p) {
  p[0] = (uint8_t)(i * 16 + x), p[1] = (uint8_t)(100 + i), p[2] = (uint8_t)(200 - x);
}

// An uncompressed 24-bit Targa file of w x h; descriptor 0x20 stores the top row first.
std::vector<uint8_t> TargaFile(int w, int h, uint8_t descriptor) {
  std::vector<uint8_t> f = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)w, 0, (uint8_t)h, 0, 24, descriptor};
  for (int i = 0; i < h; i++)
    for (int x = 0; x < w; x++) {
      uint8_t p[3];
      FilePixel(i, x, p);
      f.insert(f.end(), p, p + 3);
    }
  return f;
}

// An image window over the file, read whole into its row store as the open
// task reads it (with `paged`, shown at the page zoom of a new window, as the
// open task lays it out); the driver's file closed afterwards.
Image OpenImage(const std::string &path, unsigned flags = RIR_STORE, int result = 0, bool paged = false) {
  Image im = MakeImage(1, 1, 0, "in place");
  ImageRecord *r = im.r;
  CreateImageMemory(r, 0);
  CopyText(r->FilePath, sizeof r->FilePath, path.c_str());
  r->FormatId = GetFileFormatId(path.c_str());
  const FormatDriver &drv = GetFormatDriver(r->FormatId);
  EXPECT_EQ(drv.openRead(path.c_str(), r, 4, OPEN_BUFFERED), 0);
  im.width = r->Width, im.height = r->Height;
  EXPECT_EQ(CreateImageMemory(r, 1), 0);
  if (paged) {
    InitViewGeometry(r, 1);
    BuildZoomMaps(r);
  }
  EXPECT_EQ(ReadImageRows(im.pane, r, flags), result);
  r->ImageState |= IS_HASFILE;
  drv.close(r);
  return im;
}

// Every pixel of the image read from TargaFile(w, h, descriptor): row 0 the
// bottom row, column 0 the left column, whatever corner the file starts in.
void ExpectFilePicture(const Image &im, int w, int h, uint8_t descriptor, unsigned flags = GR_NOUNDO) {
  std::vector<uint8_t> row((size_t)w * 4);
  for (int y = 0; y < h; y++) {
    ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, w - 1, y, flags), 0) << "row " << y;
    for (int x = 0; x < w; x++) {
      uint8_t p[3];
      FilePixel(descriptor & 0x20 ? h - 1 - y : y, descriptor & 0x10 ? w - 1 - x : x, p);
      ASSERT_EQ(std::vector<uint8_t>(&row[(size_t)x * 4], &row[(size_t)x * 4 + 3]), std::vector<uint8_t>(p, p + 3))
          << x << "," << y;
    }
  }
}

}  // namespace

// Whatever corner the file starts in, image row 0 is the bottom row and
// column 0 the left column; with fast open the file backs the image and rows
// come from it when asked (files stored right to left may not back it).
TEST(ImageFileRead, EveryOriginGivesTheBottomRowFirstLeftToRight) {
  SpillSetup spill("imagefile_origin");
  const int W = 6, H = 4;
  for (uint8_t descriptor : {0x00, 0x10, 0x20, 0x30})
    for (unsigned flags : {(unsigned)RIR_STORE, (unsigned)(RIR_STORE | RIR_FASTOPEN)}) {
      SCOPED_TRACE("descriptor " + std::to_string(descriptor) + " flags " + std::to_string(flags));
      std::string path = TempPath("origin_test.tga");
      ASSERT_TRUE(WriteBytes(path, TargaFile(W, H, descriptor)));
      Image im = OpenImage(path, flags);
      ASSERT_EQ(im.width, W);
      EXPECT_EQ((im.r->ImageFlags & IF_NOBACKING) != 0, (descriptor & 0x10) != 0);
      const bool backed = (flags & RIR_FASTOPEN) && !(descriptor & 0x10);
      for (int y = 0; y < H; y++) EXPECT_EQ((im.r->Store.RowFlags[y] & RF_PRESENT) != 0, !backed) << "row " << y;
      if (backed) {
        // Read at their places through a handle of this thread's own: the same picture.
        OwnFileReads own(im.r);
        EXPECT_TRUE(own.active());
        ASSERT_NO_FATAL_FAILURE(ExpectFilePicture(im, W, H, descriptor, GR_NOUNDO | GR_DIRECTFILE));
      }
      ASSERT_NO_FATAL_FAILURE(ExpectFilePicture(im, W, H, descriptor));
      DestroyImage(im);
      DeleteFileA(path.c_str());
    }
}

// Fast open of a large uncompressed TIFF file reads the rows the page zoom
// shows and no others: a small part of the file (counted at the file layer),
// while every row still reads right from the file that backs the image.
TEST(ImageFileRead, FastOpenOfAnUncompressedTiffReadsOnlyTheShownRows) {
  SpillSetup spill("imagefile_fasttiff");
  const int W = 600, H = 4000;
  auto pixel = [](int fileRow, int x, uint8_t *p) {
    p[0] = (uint8_t)(fileRow * 7 + x), p[1] = (uint8_t)(fileRow >> 3), p[2] = (uint8_t)(x * 3 + fileRow);
  };
  MemoryFile m;
  {
    TiffWriter w;
    TiffWriteParams p;
    p.width = W, p.height = H, p.bitsPerPixel = 24, p.callerBytes = 3, p.topFirst = true;
    ASSERT_EQ(TiffCreateWrite(&w, m.io(), p), ZE_OK);
    std::vector<uint8_t> row((size_t)W * 3);
    for (int i = 0; i < H; i++) {
      for (int x = 0; x < W; x++) pixel(i, x, &row[(size_t)x * 3]);
      ASSERT_EQ(TiffWritePixelRows(&w, row.data(), 1), ZE_OK);
    }
    ASSERT_EQ(TiffFinishWrite(&w), ZE_OK);
  }
  const std::string path = TempPath("fastopen_test.tif");
  ASSERT_TRUE(WriteBytes(path, m.bytes));
  const int64_t before = FileIOBytesRead();
  Image im = OpenImage(path, RIR_STORE | RIR_FASTOPEN, 0, true);
  const int64_t read = FileIOBytesRead() - before;
  ASSERT_GT(im.r->MapCountY, 0);
  ASSERT_LT(im.r->MapCountY, H / 4) << "the page zoom shows every row";
  for (int y = 0; y < H; y++) ASSERT_FALSE(im.r->Store.RowFlags[y] & RF_PRESENT) << "row " << y << " was stored";
  // The shown rows, the header and the strip tables; never the whole file.
  EXPECT_LT(read, (int64_t)m.bytes.size() / 4) << "of " << m.bytes.size() << " bytes";
  std::vector<uint8_t> row((size_t)W * 4);
  for (int y = 0; y < H; y += 37) {
    ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, W - 1, y, GR_NOUNDO), 0);
    for (int x = 0; x < W; x++) {
      uint8_t p[3];
      pixel(H - 1 - y, x, p);
      ASSERT_EQ(std::vector<uint8_t>(&row[(size_t)x * 4], &row[(size_t)x * 4 + 3]), std::vector<uint8_t>(p, p + 3))
          << x << "," << y;
    }
  }
  DestroyImage(im);
  DeleteFileA(path.c_str());
}

// With no image memory to be had, a file that may back the image is left to
// hold its rows, and one that may not (stored right to left) goes band by
// band straight into the spill file; either way every pixel reads back.
TEST(ImageFileRead, WithoutMemoryTheFileBacksTheImageOrItsBandsGoToTheSpillFile) {
  SpillSetup spill("imagefile_nomemory");
  const int W = 40, H = 70;  // 160-byte rows: three bands of 4096 bytes
  for (uint8_t descriptor : {0x00, 0x10, 0x20, 0x30}) {
    SCOPED_TRACE("descriptor " + std::to_string(descriptor));
    const bool spilled = (descriptor & 0x10) != 0;
    std::string path = TempPath("nomemory_test.tga");
    ASSERT_TRUE(WriteBytes(path, TargaFile(W, H, descriptor)));
    spill.Budget(0);
    Image im = OpenImage(path);
    const RowStore &s = im.r->Store;
    ASSERT_EQ(s.BandCount, 3);
    for (int b = 0; b < s.BandCount; b++) {
      EXPECT_EQ(s.Bands[b].data, nullptr) << "band " << b;
      EXPECT_EQ((s.Bands[b].flags & BF_SPILLED) != 0, spilled) << "band " << b;
    }
    for (int y = 0; y < H; y++) EXPECT_EQ(s.RowFlags[y], spilled ? RF_PRESENT : 0) << "row " << y;
    spill.Budget(64);
    ASSERT_NO_FATAL_FAILURE(ExpectFilePicture(im, W, H, descriptor));
    DestroyImage(im);
    DeleteFileA(path.c_str());
  }
}

// Rows of an image its file backs, read by several threads at once: the
// same rows not yet read (the file is read outside the image-memory lock,
// each image's reader in turn), whole rows and spans, some straight from the
// file, while another thread writes spans into some of the rows, and a
// budget of three blocks sends bands out all the time; two of the readers
// read the file through handles of their own. Every read gives the
// file's bytes (a span being written, before or after); every written row
// ends with its span over the rest of the file's row: no row read from the
// file is laid over one written meanwhile.
TEST(ImageFileRead, RowsReadFromTheFileByThreadsAtOnceAreTheFilesBytes) {
  SpillSetup spill("imagefile_threads");
  const int W = 50, H = 250;  // 200-byte rows: 20 rows a band of 4096 bytes
  const std::string path = TempPath("threads_test.tga");
  ASSERT_TRUE(WriteBytes(path, TargaFile(W, H, 0)));
  spill.Budget(0);
  Image im = OpenImage(path);
  for (int y = 0; y < H; y++) ASSERT_FALSE(im.r->Store.RowFlags[y] & RF_PRESENT) << "row " << y;
  spill.Budget(3);
  auto written = [](int y) { return y % 7 == 3; };
  const int wx0 = 10, wx1 = 29;
  auto mark = [](int y, int x, int c) { return (uint8_t)(y * 3 + x * 5 + c * 11 + 1); };
  std::atomic<int> failures{0};
  std::vector<TestThread> threads;
  for (int t = 0; t < 6; t++)
    threads.emplace_back([&, t] {
      const bool own = t == 1 || t == 4;
      OwnFileReads reads(own ? im.r : nullptr);
      if (reads.active() != own) failures++;
      std::vector<uint8_t> row((size_t)W * 4);
      for (int pass = 0; pass < 3; pass++)
        for (int k = 0; k < H; k++) {
          const int y = t < 3 ? k : (k * 97 + t * 31) % H;  // three in step, three in orders of their own
          const bool whole = (t + k) % 3 == 0;
          const int x0 = whole ? 0 : (y + t) % 20, x1 = whole ? W - 1 : W - 1 - y % 13;
          const unsigned flags = GR_NOUNDO | (t == 5 ? (unsigned)GR_DIRECTFILE : 0u);
          if (GetImageRows(im.pane, row.data(), x0, x1, y, flags) != 0) {
            failures++;
            continue;
          }
          for (int x = x0; x <= x1; x++) {
            uint8_t p[3], m[3];
            FilePixel(y, x, p);
            for (int c = 0; c < 3; c++) m[c] = mark(y, x, c);
            const uint8_t *got = &row[(size_t)(x - x0) * 4];
            // A row being written shows its span either before or after.
            const bool mayBeWritten = written(y) && x >= wx0 && x <= wx1;
            if (memcmp(got, p, 3) != 0 && !(mayBeWritten && memcmp(got, m, 3) == 0)) {
              failures++;
              break;
            }
          }
        }
    });
  threads.emplace_back([&] {
    std::vector<uint8_t> span((size_t)(wx1 - wx0 + 1) * 4);
    for (int y = H - 1; y >= 0; y--) {
      if (!written(y)) continue;
      for (int x = wx0; x <= wx1; x++)
        for (int c = 0; c < 4; c++) span[(size_t)(x - wx0) * 4 + c] = mark(y, x, c);
      if (PutImageRows(im.pane, span.data(), wx0, wx1, y, PR_NOSCREEN) != 0) failures++;
    }
  });
  for (TestThread &t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // The written rows: the span written, the rest the file's.
  std::vector<uint8_t> row((size_t)W * 4);
  for (int y = 0; y < H; y++) {
    if (!written(y)) continue;
    ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, W - 1, y, GR_NOUNDO), 0) << "row " << y;
    for (int x = 0; x < W; x++) {
      uint8_t p[3];
      FilePixel(y, x, p);
      const bool in = x >= wx0 && x <= wx1;
      for (int c = 0; c < 3; c++) ASSERT_EQ(row[(size_t)x * 4 + c], in ? mark(y, x, c) : p[c]) << x << "," << y;
    }
  }
  DestroyImage(im);
  DeleteFileA(path.c_str());
}

// Esc released during a read or a write ends it with "Cancelled By User".
TEST(ImageFileRead, EscEndsReadsAndWritesAsCancelled) {
  SpillSetup spill("imagefile_escape");
  std::string path = TempPath("escape_test.tga");
  ASSERT_TRUE(WriteBytes(path, TargaFile(5, 40, 0)));
  BoxCatcher boxes;
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
  Image im = OpenImage(path, RIR_STORE, ZE_CANCELLED);
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
  std::vector<uint8_t> row(20, 9);
  ASSERT_EQ(PutImageRows(im.pane, row.data(), 0, 4, 7, PR_NOSCREEN), 0);
  EXPECT_EQ(WriteImageRows(im.pane, im.r, WIR_INPLACE), ZE_CANCELLED);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  for (const CaughtBox &b : boxes.boxes()) {
    EXPECT_EQ(b.caption, "in place");
    EXPECT_EQ(b.text, "Cancelled By User");
  }
  EXPECT_NE(im.r->Store.RowFlags[7] & RF_MODIFIED, 0) << "the row still waits to be saved";
  DestroyImage(im);
  EXPECT_EQ(ReadBytes(path), TargaFile(5, 40, 0));
  DeleteFileA(path.c_str());
}

// Only the rows marked changed go back, each at its place in the file (top
// first files count rows from the top); every other byte stays, and the
// marks and the image's changed state are cleared.
TEST(ImageFileInPlace, WritesOnlyTheChangedRowsWhereTheFileKeepsThem) {
  SpillSetup spill("imagefile_inplace");
  const int W = 7, H = 5;
  for (uint8_t descriptor : {0x00, 0x20}) {
    SCOPED_TRACE(descriptor);
    std::string path = TempPath("inplace_test.tga");
    std::vector<uint8_t> before = TargaFile(W, H, descriptor);
    ASSERT_TRUE(WriteBytes(path, before));
    Image im = OpenImage(path);
    ASSERT_EQ(im.width, W);
    // Row 0 of the image is the bottom row, whatever the file's order.
    std::vector<uint8_t> row((size_t)W * 4);
    ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, W - 1, 0, GR_NOUNDO), 0);
    uint8_t p[3];
    FilePixel(descriptor ? H - 1 : 0, 3, p);
    EXPECT_EQ(std::vector<uint8_t>(row.begin() + 12, row.begin() + 15), std::vector<uint8_t>(p, p + 3));

    for (int y : {1, 3}) {
      for (int x = 0; x < W; x++)
        row[x * 4] = 0xEE, row[x * 4 + 1] = (uint8_t)y, row[x * 4 + 2] = 0x11, row[x * 4 + 3] = 255;
      ASSERT_EQ(PutImageRows(im.pane, row.data(), 0, W - 1, y, PR_NOSCREEN), 0);
    }
    im.r->ImageState |= IS_CHANGED;
    ASSERT_NE(im.r->Store.RowFlags[3] & RF_MODIFIED, 0);
    ASSERT_EQ(WriteImageRows(im.pane, im.r, WIR_INPLACE), 0);
    EXPECT_EQ(im.r->Store.RowFlags[1] & RF_MODIFIED, 0);
    EXPECT_EQ(im.r->Store.RowFlags[3] & RF_MODIFIED, 0);
    EXPECT_EQ(im.r->ImageState & IS_CHANGED, 0u);
    EXPECT_EQ(im.r->FileHandle, INVALID_HANDLE_VALUE) << "the file is closed again";

    std::vector<uint8_t> want = before;
    for (int y : {1, 3}) {
      int fileRow = descriptor ? H - 1 - y : y;
      for (int x = 0; x < W; x++) {
        uint8_t *q = &want[18 + ((size_t)fileRow * W + x) * 3];
        q[0] = 0xEE, q[1] = (uint8_t)y, q[2] = 0x11;
      }
    }
    EXPECT_EQ(ReadBytes(path), want);
    DestroyImage(im);
    DeleteFileA(path.c_str());
  }
}

// A file that could only be had read-only (another program keeps others from
// writing it) is not written in place: the save fails with a message instead
// of passing for done.
TEST(ImageFileInPlace, ReadOnlyFileFailsWithAMessage) {
  SpillSetup spill("imagefile_readonly");
  std::string path = TempPath("inplace_readonly.tga");
  std::vector<uint8_t> before = TargaFile(4, 3, 0);
  ASSERT_TRUE(WriteBytes(path, before));
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  Image im = OpenImage(path);
  EXPECT_NE(im.r->ImageFlags & IF_READONLY, 0u);
  std::vector<uint8_t> row(16, 0x55);
  ASSERT_EQ(PutImageRows(im.pane, row.data(), 0, 3, 2, PR_NOSCREEN), 0);
  {
    BoxCatcher boxes;
    EXPECT_NE(WriteImageRows(im.pane, im.r, WIR_INPLACE), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "in place");
  }
  EXPECT_NE(im.r->Store.RowFlags[2] & RF_MODIFIED, 0) << "the row still waits to be saved";
  DestroyImage(im);
  CloseHandle(reader);
  EXPECT_EQ(ReadBytes(path), before);
  DeleteFileA(path.c_str());
}

// The reopen for an in-place write retries after closing another image's
// file while the process is out of handles, and gives up as soon as no other
// image has a file open (it once looped for ever there).
TEST(ImageFileInPlace, ReopenRetriesOnlyWhileAnotherFileCanBeClosed) {
  struct Count {
    int calls = 0;
  };
  auto outOfHandles = [](void *context) {
    Count *c = (Count *)context;
    if (++c->calls > 5) return 0;  // a loop that never ends would pass here
    TC().lastError = ERROR_TOO_MANY_OPEN_FILES;
    return (int)ZE_SYSTEM;
  };
  Image self = MakeImage(4, 4, 0, "self"), other = MakeImage(4, 4, 0, "other");
  std::string path = TempPath("reopen_other.tga");
  ASSERT_TRUE(WriteBytes(path, TargaFile(2, 2, 0)));
  other.r->FileHandle = OpenFileHandle(path.c_str(), 0, ZS_DENYNONE_READ);
  ASSERT_NE(other.r->FileHandle, INVALID_HANDLE_VALUE);

  Count c;
  EXPECT_EQ(RetryOpenClosingOthers(self.pane, outOfHandles, &c), ZE_SYSTEM);
  EXPECT_EQ(c.calls, 2) << "one retry after closing the other image's file";
  EXPECT_EQ(other.r->FileHandle, INVALID_HANDLE_VALUE);
  c.calls = 0;
  EXPECT_EQ(RetryOpenClosingOthers(self.pane, outOfHandles, &c), ZE_SYSTEM);
  EXPECT_EQ(c.calls, 1) << "nothing left to close";
  // Other failures are not retried.
  c.calls = 0;
  auto missing = [](void *context) {
    ((Count *)context)->calls++;
    TC().lastError = ERROR_FILE_NOT_FOUND;
    return (int)ZE_SYSTEM;
  };
  other.r->FileHandle = OpenFileHandle(path.c_str(), 0, ZS_DENYNONE_READ);
  EXPECT_EQ(RetryOpenClosingOthers(self.pane, missing, &c), ZE_SYSTEM);
  EXPECT_EQ(c.calls, 1);
  EXPECT_NE(other.r->FileHandle, INVALID_HANDLE_VALUE);
  CloseFileHandle(other.r->FileHandle);
  other.r->FileHandle = INVALID_HANDLE_VALUE;
  DestroyImage(other);
  DestroyImage(self);
  DeleteFileA(path.c_str());
}

// Each information record keeps its own file-time text: probing another file,
// here or on another thread at the same time, leaves it as it was.
TEST(ProbeImageFile, EachRecordKeepsItsOwnFileTime) {
  struct File {
    std::string path;
    SYSTEMTIME when;
    const char *text;
  } files[] = {
      {TempPath("time_a.tga"), {2001, 3, 0, 4, 5, 6, 7, 0}, "3/4/2001 (5:6:7)"},
      {TempPath("time_b.tga"), {2019, 12, 0, 31, 23, 59, 58, 0}, "12/31/2019 (23:59:58)"},
  };
  for (File &f : files) {
    ASSERT_TRUE(WriteBytes(f.path, TargaFile(2, 2, 0)));
    FILETIME local, utc;
    ASSERT_TRUE(SystemTimeToFileTime(&f.when, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    HANDLE h = CreateFileA(f.path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &utc));
    CloseHandle(h);
  }
  ImageFileInfo a = {}, b = {};
  ASSERT_EQ(ProbeImageFile(files[0].path.c_str(), -1, &a), 0);
  ASSERT_EQ(ProbeImageFile(files[1].path.c_str(), -1, &b), 0);
  EXPECT_STREQ(a.FileTime, files[0].text);
  EXPECT_STREQ(b.FileTime, files[1].text);

  int wrong[2] = {0, 0};
  auto probe = [&](int k) {
    for (int i = 0; i < 200; i++) {
      ImageFileInfo info = {};
      if (ProbeImageFile(files[k].path.c_str(), -1, &info) != 0 || strcmp(info.FileTime, files[k].text) != 0)
        wrong[k]++;
    }
  };
  TestThread t0(probe, 0), t1(probe, 1);
  t0.join();
  t1.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
  for (File &f : files) DeleteFileA(f.path.c_str());
}

// A whole image written through the driver table as the save task does it:
// mask files are 8-bit grey Targa files (type 3, or 11 run-length), stored
// bottom-up, or top row first when the save origin asks for it, and read
// back as the picture they were written from.
TEST(ImageFileWrite, MaskFilesAreGreyTargaFilesInTheOrderAsked) {
  SpillSetup spill("imagefile_mask");
  const int W = 9, H = 6;
  const int32_t savedOrigin = g_FileSaveOrgVert;
  Image im = MakeImage(W, H, 0, "mask source");
  std::vector<uint8_t> row((size_t)W * 4);
  auto grey = [](int x, int y) { return (uint8_t)(x < 4 ? 40 * y : 7 * x + y); };  // runs and literals
  for (int y = 0; y < H; y++) {
    for (int x = 0; x < W; x++) memset(&row[(size_t)x * 4], grey(x, y), 4);
    ASSERT_EQ(PutImageRows(im.pane, row.data(), 0, W - 1, y, PR_NOSCREEN), 0);
  }
  for (bool rle : {false, true})
    for (bool top : {false, true}) {
      SCOPED_TRACE(std::string(rle ? "run-length" : "plain") + (top ? ", top first" : ", bottom-up"));
      std::string path = TempPath(rle ? "written_rle.msk" : "written.msk");
      ImageRecord *saved = NewImageRecord();
      *saved = *im.r;
      saved->DriverState = nullptr;
      saved->FileHandle = INVALID_HANDLE_VALUE;
      CopyText(saved->FilePath, sizeof saved->FilePath, path.c_str());
      saved->FormatId = GetFileFormatId(path.c_str());
      ASSERT_EQ(saved->FormatId, FMT_MASK);
      saved->BitsPerPixel = 8;
      saved->ImageFlags = IF_GREY | (rle ? (uint32_t)IF_COMPRESSED : 0u) | (top ? (uint32_t)IF_TOPFIRST : 0u);
      g_FileSaveOrgVert = top ? 2 : 0;
      const FormatDriver &drv = GetFormatDriver(FMT_MASK);
      ASSERT_EQ(drv.createWrite(path.c_str(), saved, 4, nullptr), 0);
      EXPECT_EQ(WriteImageRows(im.pane, saved, 0), 0);
      EXPECT_EQ(drv.finishWrite(saved), 0);
      EXPECT_EQ(saved->DriverState, nullptr);
      MemFree(saved);

      std::vector<uint8_t> bytes = ReadBytes(path);
      ASSERT_GE(bytes.size(), 18u + (rle ? 0 : (size_t)W * H));
      EXPECT_EQ(bytes[2], rle ? 11 : 3);
      EXPECT_EQ(bytes[16], 8);
      EXPECT_EQ(bytes[17], top ? 0x20 : 0);
      if (!rle)
        for (int i = 0; i < H; i++) {
          int y = top ? H - 1 - i : i;
          for (int x = 0; x < W; x++) ASSERT_EQ(bytes[18 + (size_t)i * W + x], grey(x, y)) << x << "," << y;
        }
      Image back = OpenImage(path);
      ASSERT_EQ(back.width, W);
      ASSERT_EQ(back.height, H);
      for (int y = 0; y < H; y++) {
        ASSERT_EQ(GetImageRows(back.pane, row.data(), 0, W - 1, y, GR_NOUNDO), 0);
        for (int x = 0; x < W; x++)
          ASSERT_EQ(std::vector<uint8_t>(&row[(size_t)x * 4], &row[(size_t)x * 4 + 3]),
                    std::vector<uint8_t>(3, grey(x, y)))
              << x << "," << y;
      }
      DestroyImage(back);
      DeleteFileA(path.c_str());
    }
  g_FileSaveOrgVert = savedOrigin;
  DestroyImage(im);
}
