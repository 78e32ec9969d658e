// Photo CD reading's checks: a band's DIB is used only when it has the depth,
// size and length asked for; resolution indexes map to the library's codes;
// the open never waits for the library's mutex on the user-interface thread.
#include "formats/photocd/photocd.h"
#include "core/runtime/runtime.h"
#include "tests/support/docframe.h"
#include "tests/support/taskimages.h"
#include "core/settings/settings.h"
#include "tests/uidriver/uidriver.h"
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

struct Dib {
  HGLOBAL block = nullptr;
  BITMAPINFOHEADER *bi = nullptr;
  Dib(int width, int height, int bits, size_t bytes) {
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    bi = (BITMAPINFOHEADER *)GlobalLock(block);
    bi->biSize = sizeof *bi, bi->biWidth = width, bi->biHeight = height, bi->biPlanes = 1;
    bi->biBitCount = (WORD)bits, bi->biCompression = BI_RGB;
  }
  ~Dib() {
    GlobalUnlock(block);
    GlobalFree(block);
  }
};

TEST(PhotoCDBands, OnlyTheBandAskedForIsCopied) {
  const int w = 10, rows = 7;
  const size_t stride = 32, whole = 40 + stride * rows;  // 30 bytes a row, padded to 32
  struct Case {
    const char *what;
    int width, height, bits;
    size_t bytes;
    uint32_t colours;
    bool good;
  } cases[] = {
      {"as asked", w, rows, 24, whole, 0, true},
      {"top-down", w, -rows, 24, whole, 0, true},
      {"32 bits", w, rows, 32, 40 + 40 * rows, 0, false},
      {"8 bits", w, rows, 8, whole + 1024, 0, false},
      {"narrower", w - 1, rows, 24, whole, 0, false},
      {"more rows", w, rows + 1, 24, whole + stride, 0, false},
      {"fewer rows", w, rows - 1, 24, whole, 0, false},
      {"block cut short", w, rows, 24, whole - 1, 0, false},
      {"a palette past the end", w, rows, 24, whole, 200, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Dib d(k.width, k.height, k.bits, k.bytes);
    d.bi->biClrUsed = k.colours;
    size_t got = 0;
    const uint8_t *px = PCDBandPixels(d.block, d.bi, w, rows, &got);
    if (k.good) {
      EXPECT_EQ(px, (const uint8_t *)d.bi + 40);
      EXPECT_EQ(got, stride);
    } else {
      EXPECT_EQ(px, nullptr);
    }
  }
  // A header shorter than its own record is no header.
  Dib d(w, rows, 24, whole);
  d.bi->biSize = 12;
  size_t got = 0;
  EXPECT_EQ(PCDBandPixels(d.block, d.bi, w, rows, &got), nullptr);
}

TEST(PhotoCDBands, ResolutionCodes) {
  const int codes[] = {3, 2, 1, 4, 5, 6};
  for (int i = 0; i < 6; i++) EXPECT_EQ(PCDResolutionCode(i), codes[i]) << i;
  for (int i : {-1, 6, 7, 100}) EXPECT_EQ(PCDResolutionCode(i), 3) << i;
}

std::vector<std::string> s_messages;
int Catch(const char *caption, UINT, const char *) {
  s_messages.push_back(caption ? caption : "");
  return IDCANCEL;
}

// Holds the Photo CD mutex on a thread of its own, as the colour-correction
// dialog does for its whole run, until released.
DWORD WINAPI HoldMutex(void *event) {
  HANDLE m = PCDCreateMutex();
  WaitForSingleObject(m, INFINITE);
  SetEvent(((HANDLE *)event)[0]);
  WaitForSingleObject(((HANDLE *)event)[1], INFINITE);
  ReleaseMutex(m);
  return 0;
}

// On the user-interface thread the open would wait for a mutex that the
// dialog of that same thread holds: it refuses at once and says where.
TEST(PhotoCDOpen, NeverWaitsOnTheUserInterfaceThread) {
  docframe::Ensure();
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE holder = CreateThread(nullptr, 0, HoldMutex, events, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(events[0], 10000), WAIT_OBJECT_0);
  s_messages.clear();
  SetMessageSink(Catch);
  char path[] = "c:\\nowhere\\x.pcd";
  TaskRecord t = {};
  t.Data = path;
  EXPECT_EQ(PCDOpenImage(&t), ZE_REPORTED);
  SetMessageSink(nullptr);
  ASSERT_EQ(s_messages.size(), 1u);
  // The assertion's caption names the source file and line.
  EXPECT_EQ(s_messages[0].rfind("File: 'photocd.cpp', Line: ", 0), 0u) << s_messages[0];
  SetEvent(events[1]);
  WaitForSingleObject(holder, 10000);
  CloseHandle(holder);
  CloseHandle(events[0]);
  CloseHandle(events[1]);
}

struct OpenRun {
  TaskRecord t{};
  int rc = 99;
};
DWORD WINAPI OpenOnTaskThread(void *p) {
  OpenRun *o = (OpenRun *)p;
  o->rc = PCDOpenImage(&o->t);
  return 0;
}

// PhotoCDrowsPerStrip of 0 or less would never move the band loop on: it is
// taken as 1, and the pack's Base/16 is read whole on a task thread.
TEST(PhotoCDOpen, BandsOfNoRowsStillMoveOn) {
  taskimages::SpillSetup spill("pcd_spill_bands");
  docframe::Ensure();
  SetDllDirectoryA(ui::BinDir().c_str());
  SetMessageSink(Catch);
  s_messages.clear();
  const int saved = g_PhotoCDrowsPerStrip;
  g_PhotoCDrowsPerStrip = 0;
  std::string pack = ui::WinPath(ui::JoinPath(ui::SrcDir(), "tests/corpus/pcd/base16.pcd"));
  OpenRun run;
  run.t.Data = pack.data();
  run.t.Page = 2;  // 128 x 192
  HANDLE thread = CreateThread(nullptr, 0, OpenOnTaskThread, &run, 0, nullptr);
  const DWORD start = GetTickCount();
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0 &&
         GetTickCount() - start < 60000)
    docframe::Pump();
  const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
  g_PhotoCDrowsPerStrip = saved;
  SetMessageSink(nullptr);
  ASSERT_TRUE(ended) << "the band loop never ended";
  CloseHandle(thread);
  EXPECT_EQ(run.rc, ZE_OK);
  EXPECT_TRUE(s_messages.empty()) << s_messages.front();
  ImageRecord *r = run.t.Image;
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Width, 192);
  EXPECT_EQ(r->Height, 128);
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)GetParent(r->Pane), 0);
  docframe::Pump();
}

}  // namespace
