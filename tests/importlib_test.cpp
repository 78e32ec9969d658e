// The image-format library's front end in the test's own process, with the
// real accuimr5.dll: a library file read into a real image window and Esc
// ending a read with the cancelled report; saves through the library that
// write under another name, so a failed one leaves the existing file whole;
// a wait for the library on the interface thread that handles the messages
// a load sends it; file information, pages, and whole images at their own
// size and resampled.
#include "core/windows/document.h"
#include "core/windows/imagewin.h"
#include "core/memory/imagemem.h"
#include "core/tasks/tasks.h"
#include "formats/files/imagefile.h"
#include "formats/library/importlib.h"
#include "formats/dialogs/saveopts.h"
#include "codecs/tifcodec.h"
#include "platform/accuimr5/accuimr5.h"
#include "resources/resource.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/docframe.h"
#include "tests/support/libfiles.h"
#include "tests/support/taskimages.h"
#include "tests/support/testthread.h"
#include <gtest/gtest.h>

namespace {

using tgafiles::Picture;

// The library beside the program, for this process only (other test
// programs run without it).
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { SetDllDirectoryA(ui::BinDir().c_str()); }
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

char *CopyOf(const std::string &s) {
  char *p = (char *)MemCalloc(1, s.size() + 1);
  memcpy(p, s.c_str(), s.size());
  return p;
}

// The pixels of an image window's rows as a picture (row 0 the bottom row).
Picture RowsOf(ImageRecord *r) {
  Picture p;
  p.w = r->Width, p.h = r->Height;
  p.px.resize((size_t)p.w * p.h * 4);
  for (int y = 0; y < p.h; y++) EXPECT_EQ(GetImageRows(r->Pane, p.row(y), 0, p.w - 1, y, GR_NOUNDO), 0);
  return p;
}

// The load task's worker as the load starter hands it a library file, run on this thread.
int RunOpen(const std::string &path, int format, int page, ImageRecord **made) {
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  t->Data = CopyOf(path);
  t->FormatOrOptions = format;
  t->Page = page;
  int rc = ImportLibOpenFile(t);
  *made = t->Image;
  MemFree(t->Data);
  MemFree(t);
  return rc;
}

void Destroy(ImageRecord *r) {
  if (r && r->Pane && IsWindow(GetParent(r->Pane)))
    SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)GetParent(r->Pane), 0);
  docframe::Pump();
}

TEST(ImportLib, LibraryFileReadsIntoAWindowAndEscEndsAReadWithTheCancelledReport) {
  taskimages::SpillSetup spill("importlib_spill_open");
  docframe::Ensure();
  tgafiles::Folder dir("importlib_open_inproc");
  const std::string gif = dir.path("read.gif");
  ASSERT_TRUE(libfiles::MakeWithTool("pamtogif -interlace SRC", libfiles::MakeColours(45, 33, 50, 2), gif));
  Picture want = libfiles::ReadWithTool("giftopnm IN", gif);
  ASSERT_EQ(want.w, 45);
  const size_t before = ListImageWindows().size();
  ImageRecord *r = nullptr;
  {
    BoxCatcher boxes;
    ASSERT_EQ(RunOpen(gif, FMT_GIF, 0, &r), ZE_OK);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  ASSERT_TRUE(r);
  EXPECT_TRUE(tgafiles::SameColours(RowsOf(r), want));
  EXPECT_STREQ(r->FileName, "read.gif");
  EXPECT_EQ(r->FormatId, FMT_GIF);
  EXPECT_TRUE(r->ImageState & IS_HASFILE);
  EXPECT_FALSE(r->ImageState & IS_CHANGED);
  EXPECT_TRUE(r->ImageFlags & IF_COLORMAPPED);
  Destroy(r);

  // Esc released before the first row: the read ends, says it was cancelled
  // (not a library status), and leaves no window.
  {
    BoxCatcher boxes;
    PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(RunOpen(gif, FMT_GIF, 0, &r), ZE_CANCELLED);
    docframe::Pump();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Cancelled By User");
  }
  EXPECT_FALSE(r);
  EXPECT_EQ(ListImageWindows().size(), before);
}

// Saves the window's image through the library as the save task hands it over.
int RunSave(HWND child, int command, int format, const std::string &target) {
  ImageRecord *r = WindowRecord(child);
  FileFormatRecord so = g_formatRegistry[FindFormatById(format)];
  FillSaveOptionsFromImage(r, &so);
  TaskRecord t = {};
  t.Window = r->Pane;
  t.Image = r;
  t.CommandId = command;
  t.Data = (void *)target.c_str();
  t.FormatOrOptions = (intptr_t)&so;
  return ImportLibSaveFile(&t);
}

HWND MakeWindow(const Picture &p) {
  docframe::Ensure();
  NewImageRequest q = {};
  q.Width = p.w, q.Height = p.h, q.BitsPerPixel = 24, q.ColorModel = COLORMODEL_RGB;
  q.Resolution[0] = q.Resolution[1] = 72;
  HWND child = CreateImageWindow(nullptr, &q, 1);
  if (!child) return nullptr;
  ImageRecord *r = WindowRecord(child);
  DropPaneDC(r);
  for (int y = 0; y < p.h; y++) EXPECT_EQ(PutImageRows(r->Pane, p.row(y), 0, p.w - 1, y, PR_NOSCREEN), 0);
  return child;
}

// Files in the folder besides the references the tools wrote (*.ppm).
int FilesIn(const tgafiles::Folder &dir) {
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(dir.path("*").c_str(), &fd);
  int files = 0;
  if (f == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = fd.cFileName;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.rfind(".ppm") != name.size() - 4) files++;
  } while (FindNextFileA(f, &fd));
  FindClose(f);
  return files;
}

TEST(ImportLib, SavesWriteUnderAnotherNameSoAFailedOneLeavesTheExistingFileWhole) {
  taskimages::SpillSetup spill("importlib_spill_save");
  tgafiles::Folder dir("importlib_save_inproc");
  // Colours of the 216-colour cube: the GIF written holds the picture itself.
  Picture p = libfiles::MakeColours(39, 27, 80, 9, true);
  HWND child = MakeWindow(p);
  ASSERT_TRUE(child);
  const int savedMode = g_FileSaveMode;
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    g_FileSaveMode = mode;
    const std::string target = dir.path("out.gif");
    DeleteFileA(target.c_str());
    {
      BoxCatcher boxes;
      ASSERT_EQ(RunSave(child, CMD_FileSaveAs, FMT_GIF, target), ZE_OK);
      EXPECT_TRUE(boxes.boxes().empty());
    }
    EXPECT_TRUE(tgafiles::SameColours(libfiles::ReadWithTool("giftopnm IN", target), p));
    EXPECT_STREQ(WindowRecord(child)->FileName, "out.gif");
    const std::string before = libfiles::ReadAll(target);
    for (int command : {CMD_FileSaveAs, CMD_FileSave}) {
      // Esc during the write: the save fails, and the file it was to replace
      // keeps every byte; nothing is left under another name.
      BoxCatcher boxes;
      PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0);
      EXPECT_EQ(RunSave(child, command, FMT_GIF, target), ZE_REPORTED);
      docframe::Pump();
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, "Cancelled By User");
      EXPECT_EQ(libfiles::ReadAll(target), before);
      EXPECT_EQ(FilesIn(dir), 1);
    }
  }
  g_FileSaveMode = savedMode;
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)child, 0);
  docframe::Pump();
}

TEST(ImportLib, WaitingForTheLibraryOnTheInterfaceThreadHandlesWhatALoadSendsIt) {
  docframe::Ensure();
  tgafiles::Folder dir("importlib_wait");
  const std::string gif = dir.path("wait.gif");
  ASSERT_TRUE(libfiles::MakeWithTool("pamtogif SRC", libfiles::MakeColours(21, 13, 20, 4), gif));
  // A load's header callback holds the library and sends to this thread.
  HANDLE mutex = CreateImportLibMutex(nullptr);
  ASSERT_TRUE(mutex);
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool delivered = false;
  TestThread load([&] {
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(taken);
    DWORD_PTR answer = 0;
    // Long enough never to run out on a loaded machine; a thread that never
    // handles it would hold everything up for good.
    delivered = SendMessageTimeoutA(g_frame, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer) != 0;
    ReleaseMutex(mutex);
  });
  WaitForSingleObject(taken, INFINITE);
  SIZE size = {};
  int bits = 0;
  EXPECT_EQ(ImportLibGetDimensions(gif.c_str(), &size, &bits, 0), 1);
  load.join();
  CloseHandle(taken);
  EXPECT_TRUE(delivered);
  EXPECT_EQ(size.cx, 21);
  EXPECT_EQ(size.cy, 13);
  EXPECT_EQ(bits, 8);
}

TEST(ImportLib, FileInformationAndPagesOfLibraryFiles) {
  docframe::Ensure();
  tgafiles::Folder dir("importlib_info");
  const std::string gif = dir.path("a.gif"), pcx = dir.path("b.pcx"), dcx = dir.path("c.dcx");
  ASSERT_TRUE(libfiles::MakeWithTool("pamtogif SRC", libfiles::MakeColours(17, 9, 2, 1), gif));
  ASSERT_TRUE(libfiles::MakeWithTool("ppmtopcx -24bit SRC", libfiles::MakeColours(23, 11, 0, 2), pcx));
  ASSERT_TRUE(libfiles::MakeWithTool("/usr/bin/convert SRC SRC SRC dcx:-", libfiles::MakeColours(5, 4, 0, 3), dcx));
  // Two files written at different times: each record its own time text.
  const struct {
    std::string path;
    WORD year;
    int w, h, bits;
  } files[] = {{gif, 2001, 17, 9, 1}, {pcx, 2019, 23, 11, 24}};
  ImageFileInfo info[2] = {};
  for (int i = 0; i < 2; i++) {
    SYSTEMTIME st = {files[i].year, 3, 0, 14, 15, 9, 26, 0};
    FILETIME local, utc;
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    UniqueHandle h(
        CreateFileA(files[i].path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(h);
    ASSERT_TRUE(SetFileTime(h.get(), nullptr, nullptr, &utc));
  }
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(ProbeImageFile(files[i].path.c_str(), -1, &info[i]), ZE_OK);
    EXPECT_EQ(info[i].Width, files[i].w);
    EXPECT_EQ(info[i].Height, files[i].h);
    EXPECT_EQ(info[i].BitsPerPixel, files[i].bits);
    EXPECT_EQ(info[i].FileSize, (int64_t)libfiles::ReadAll(files[i].path).size());
  }
  EXPECT_STREQ(info[0].FileTime, "3/14/2001 (15:9:26)");
  EXPECT_STREQ(info[1].FileTime, "3/14/2019 (15:9:26)");
  // Pages: counted without asking; one page sets page 0.
  int page = -5;
  EXPECT_EQ(ChooseImagePage(dcx.c_str(), &page, 0), 1);
  EXPECT_EQ(page, -5);
  EXPECT_EQ(ChooseImagePage(gif.c_str(), &page, 0), 0);
  EXPECT_EQ(page, 0);
}

TEST(ImportLib, WholeImagesAtTheirOwnSizeAndResampled) {
  docframe::Ensure();
  tgafiles::Folder dir("importlib_whole");
  const std::string gif = dir.path("whole.gif");
  ASSERT_TRUE(libfiles::MakeWithTool("pamtogif SRC", libfiles::MakeColours(40, 28, 30, 6), gif));
  Picture want = libfiles::ReadWithTool("giftopnm IN", gif);
  ASSERT_EQ(want.w, 40);
  DecodedImage d = {};
  ASSERT_EQ(ImportLibReadImage(nullptr, gif.c_str(), nullptr, &d), 1);
  ASSERT_EQ(d.Width, 40);
  ASSERT_EQ(d.Height, 28);
  ASSERT_EQ(d.Bits, 8);
  ASSERT_TRUE(d.Palette);
  for (int y = 0; y < 28; y++)
    for (int x = 0; x < 40; x++) {
      const uint8_t *c = d.Palette + 4 * d.Pixels[(size_t)y * d.Stride + x];
      ASSERT_EQ(memcmp(c, want.row(y) + x * 4, 3), 0) << x << "," << y;
    }
  ImportLibCloseImage(&d);
  // A quarter of the size: each pixel the rounded mean of its 4 x 4 block.
  DecodedImage q = {};
  SIZE quarter = {10, 7};
  ASSERT_EQ(ImportLibReadImage(nullptr, gif.c_str(), &quarter, &q), 1);
  ASSERT_EQ(q.Width, 10);
  ASSERT_EQ(q.Height, 7);
  ASSERT_EQ(q.Bits, 24);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 10; x++)
      for (int c = 0; c < 3; c++) {
        int sum = 0;
        // Output row y (bottom first) covers picture rows counted from the top.
        for (int dy = 0; dy < 4; dy++)
          for (int dx = 0; dx < 4; dx++) sum += want.row(y * 4 + dy)[(x * 4 + dx) * 4 + c];
        ASSERT_EQ(q.Pixels[(size_t)y * q.Stride + x * 3 + c], (sum + 8) / 16) << x << "," << y;
      }
  ImportLibCloseImage(&q);
}

TEST(ImportLib, UseInternalTIFCompressedSendsCompressedTiffThroughTheLibrary) {
  taskimages::SpillSetup spill("importlib_spill_tif");
  tgafiles::Folder dir("importlib_tif");
  const std::string lzw = dir.path("lzw.tif"), plain = dir.path("plain.tif");
  Picture p = libfiles::MakeColours(29, 19, 0, 12);
  ASSERT_TRUE(libfiles::MakeWithTool("pnmtotiff -lzw SRC", p, lzw));
  ASSERT_TRUE(libfiles::MakeWithTool("pnmtotiff -none SRC", p, plain));
  const int saved = g_UseInternalTIFCompressed;
  FileFormatRecord so = g_formatRegistry[FindFormatById(FMT_TIFF)];
  so.MaxBits = 24, so.Color = 1;
  // Bit 0 reads, bit 1 writes compressed TIFF through the own driver.
  for (int setting : {0, 1, 2, 3}) {
    SCOPED_TRACE(setting);
    g_UseInternalTIFCompressed = setting;
    EXPECT_EQ(ImportLibReadsFile(lzw.c_str(), FMT_TIFF, 0), !(setting & 1));
    EXPECT_FALSE(ImportLibReadsFile(plain.c_str(), FMT_TIFF, 0));
    EXPECT_TRUE(ImportLibReadsFile(plain.c_str(), FMT_TIFF, 1));  // later pages always
    so.Quality = SO_COMPRESSED;
    EXPECT_EQ(ImportLibWritesFile(&so), !(setting & 2));
    so.Quality = 0;
    EXPECT_FALSE(ImportLibWritesFile(&so));
  }
  // Read and written by the library: the same pixels as the tools see, and a
  // compressed file (format code 9) that tifftopnm reads back.
  g_UseInternalTIFCompressed = 0;
  ImageRecord *r = nullptr;
  ASSERT_EQ(RunOpen(lzw, FMT_TIFF, 0, &r), ZE_OK);
  ASSERT_TRUE(r);
  EXPECT_TRUE(tgafiles::SameColours(RowsOf(r), libfiles::ReadWithTool("tifftopnm IN", lzw)));
  EXPECT_TRUE(r->ImageFlags & IF_COMPRESSED);
  const std::string out = dir.path("out.tif");
  so.Quality = SO_COMPRESSED;
  TaskRecord t = {};
  t.Window = r->Pane;
  t.Image = r;
  t.CommandId = CMD_FileSaveAs;
  t.Data = (void *)out.c_str();
  t.FormatOrOptions = (intptr_t)&so;
  ASSERT_EQ(ImportLibSaveFile(&t), ZE_OK);
  EXPECT_TRUE(tgafiles::SameColours(libfiles::ReadWithTool("tifftopnm IN", out), p));
  MemoryFile written;
  const std::string bytes = libfiles::ReadAll(out);
  written.bytes.assign(bytes.begin(), bytes.end());
  TiffReader tr;
  ASSERT_EQ(TiffReadHeader(&tr, written.io()), ZE_OK);
  EXPECT_EQ(tr.image.compression, kTifLzw);
  g_UseInternalTIFCompressed = saved;
  Destroy(r);
}

// The library's own answers by path, as the thumbnails browser is to call
// them: the header (ordinal 78), and a load (5) at the size set by 79 whose
// bitmap (6) has that size, with the progress callback (51) stepped once per
// row after the first call's count, then released (4).
int32_t ACCUAPI CountRows(void *transfer, int32_t value) {
  std::vector<int32_t> *seen = (std::vector<int32_t> *)transfer;
  seen->push_back(value);
  return 0;
}

TEST(ImportLib, TheLibrarysHeaderAndLoadByPath) {
  tgafiles::Folder dir("importlib_bypath");
  const std::string pcx = dir.path("bypath.pcx");
  ASSERT_TRUE(libfiles::MakeWithTool("ppmtopcx -8bit SRC", libfiles::MakeColours(30, 20, 9, 3), pcx));
  HMODULE lib = LoadLibraryA(ACCUIMR5_DLL_NAME);
  ASSERT_TRUE(lib);
  auto header = (AccuHeaderFn)GetProcAddress(lib, MAKEINTRESOURCEA(ACCU_HEADER));
  auto loadSize = (AccuLoadSizeFn)GetProcAddress(lib, MAKEINTRESOURCEA(ACCU_LOADSIZE));
  auto progress = (AccuProgressFn)GetProcAddress(lib, MAKEINTRESOURCEA(ACCU_PROGRESS));
  auto loadFile = (AccuLoadFileFn)GetProcAddress(lib, MAKEINTRESOURCEA(ACCU_LOADFILE));
  auto getDib = (AccuGetDibFn)GetProcAddress(lib, MAKEINTRESOURCEA(ACCU_GETDIB));
  auto release = (AccuReleaseFn)GetProcAddress(lib, MAKEINTRESOURCEA(ACCU_RELEASE));
  ASSERT_TRUE(header && loadSize && progress && loadFile && getDib && release);
  ImportLibHeader h = {};
  ASSERT_EQ(header(pcx.c_str(), &h), 0);
  EXPECT_EQ(h.width, 30);
  EXPECT_EQ(h.height, 20);
  EXPECT_EQ(h.bitsPerPixel, 8);
  EXPECT_EQ(h.format, LC_PCX);
  EXPECT_LT(header(dir.path("none.pcx").c_str(), &h), 0);
  std::vector<int32_t> seen;
  loadSize(12, 8);
  progress(&seen, CountRows, 1);
  const int32_t image = loadFile(pcx.c_str());
  progress(nullptr, nullptr, 0);
  ASSERT_GE(image, 0);
  int32_t w = 0, hgt = 0, bits = 0;
  HGLOBAL dib = getDib(image, &w, &hgt, &bits);
  ASSERT_TRUE(dib);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(hgt, 8);
  EXPECT_EQ(bits, 24);
  const BITMAPINFOHEADER *bh = (const BITMAPINFOHEADER *)GlobalLock(dib);
  ASSERT_TRUE(bh);
  EXPECT_EQ(bh->biWidth, 12);
  EXPECT_EQ(bh->biCompression, (DWORD)BI_RGB);
  GlobalUnlock(dib);
  ASSERT_EQ(seen.size(), 21u);  // the count, then one step a row
  EXPECT_EQ(seen[0], 20);
  EXPECT_EQ(seen.back(), 20);
  EXPECT_EQ(release(image), 0);
  EXPECT_NE(release(image), 0);  // once only
  // The next load is at the file's own size again.
  const int32_t again = loadFile(pcx.c_str());
  ASSERT_GE(again, 0);
  ASSERT_TRUE(getDib(again, &w, &hgt, &bits));
  EXPECT_EQ(w, 30);
  EXPECT_EQ(bits, 8);
  release(again);
}

}  // namespace
