// Test support for tasks, the task manager and undo: a stand-in frame with an
// MDI client that logs the frame messages tasks post and runs finish routines,
// image windows over real row stores, spill files with tiny bands and budget,
// and reading whole images back for comparison.
#pragma once
#include "core/app/app.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/windows/imagewin.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/memory/undo.h"
#include "paint/paint.h"
#include "tests/support/spillfolder.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace taskimages {

// What the frame saw, in order: "changed" for UM_IMAGECHANGED; finish
// routines of the tests add their own entries. User-interface thread only.
inline std::vector<std::string> &Events() {
  static std::vector<std::string> events;
  return events;
}

inline LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case UM_IMAGECHANGED: Events().push_back("changed"); return 0;
    case UM_RUNONUITHREAD:
      if (lp) ((UiThreadRoutine)lp)((void *)wp);
      return 0;
  }
  return DefFrameProcA(w, g_mdiClient, m, wp, lp);
}

inline void RegisterOnce(const char *name, WNDPROC proc, int extra) {
  WNDCLASSA have;
  if (GetClassInfoA(GetModuleHandleA(nullptr), name, &have)) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

inline LRESULT CALLBACK ChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefMDIChildProcA(w, m, wp, lp); }

// The frame and its MDI client, made once per test program and kept.
inline void EnsureFrame() {
  if (g_frame && IsWindow(g_frame)) return;
  RegisterOnce("ZTASKFRAME", FrameProc, 16);
  RegisterOnce(CHILDCLASS, ChildProc, 16);
  RegisterOnce("ZTASKPANE", DefWindowProcA, 16);
  g_frame = CreateWindowA("ZTASKFRAME", "Tasks", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 900, 700,
                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  CLIENTCREATESTRUCT ccs = {nullptr, FIRST_MDI_CHILD_ID};
  g_mdiClient = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 880, 600, g_frame,
                              nullptr, GetModuleHandleA(nullptr), &ccs);
}

constexpr ColorSwatch kPaper = {10, 20, 30, 255, 0, 0, 0, 255, 40, 50, 60, 70, 255, {}};

// An image window as the program makes one: an MDI child (CHILDCLASS) holding
// a pane, both with the record in window long 0, over a real row store of pb
// bytes a pixel whose rows start blank.
struct Image {
  HWND child = nullptr, pane = nullptr;
  ImageRecord *r = nullptr;
  int width = 0, height = 0, pb = 4;
};

inline Image MakeImage(int width, int height, int undoLevels, const char *name = "test image", int pb = 4) {
  EnsureFrame();
  Image im;
  im.width = width, im.height = height, im.pb = pb;
  MDICREATESTRUCTA mc = {CHILDCLASS, name, GetModuleHandleA(nullptr), 0, 0, 200, 150, 0, 0};
  im.child = (HWND)SendMessageA(g_mdiClient, WM_MDICREATE, 0, (LPARAM)&mc);
  im.pane = CreateWindowA("ZTASKPANE", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, im.child, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  im.r = NewImageRecord();
  im.r->Width = width;
  im.r->Height = height;
  im.r->PixelBytes = pb;
  im.r->PaperColor = kPaper;
  im.r->UndoLevels = undoLevels;
  im.r->Pane = im.pane;
  CopyText(im.r->FileName, sizeof im.r->FileName, name);
  EXPECT_EQ(CreateImageMemory(im.r, 1), 0);
  memset(im.r->Store.RowFlags, RF_BLANK, (size_t)height);
  SetWindowLongPtrA(im.child, GWLP_RECORD, (LONG_PTR)im.r);
  SetWindowLongPtrA(im.pane, GWLP_RECORD, (LONG_PTR)im.r);
  return im;
}

inline void DestroyImage(Image &im) {
  if (!im.pane) return;
  DestroyImageMemory(im.pane);  // frees the record and clears both window longs
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)im.child, 0);
  im = Image{};
}

// The image pane's paint and scroll bars as the image windows route them.
inline LRESULT CALLBACK ShowingPaneProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      if (ImageRecord *r = WindowRecord(w)) {
        PaneDCLoan loan(r, dc);
        PaintImagePane(w, dc, &ps.rcPaint, GR_DIRECTFILE | GR_DIRECTSPILL | GR_NOUNDO);
      }
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_HSCROLL:
    case WM_VSCROLL: ScrollImageView(w, m, LOWORD(wp), HIWORD(wp)); return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

// An image of MakeImage filled by pixel(x, row, p) (4 bytes; row 0 the
// bottom) and shown active in a child whose client area is clientW x
// clientH, at page zoom, painting and scrolling as an image window does.
template <class Pixel>
void ShowImage(Image &im, int clientW, int clientH, Pixel pixel) {
  SetWindowLongPtrA(im.pane, GWLP_WNDPROC, (LONG_PTR)ShowingPaneProc);
  SetWindowLongPtrA(im.child, GWLP_PANE, (LONG_PTR)im.pane);
  im.r->AspectX = im.r->AspectY = 100;
  std::vector<uint8_t> row((size_t)im.width * 4);
  for (int y = 0; y < im.height; y++) {
    for (int x = 0; x < im.width; x++) pixel(x, y, &row[(size_t)x * 4]);
    EXPECT_EQ(PutImageRows(im.pane, row.data(), 0, im.width - 1, y, PR_NOSCREEN), 0);
  }
  SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)im.child, 0);
  RECT want = {0, 0, clientW, clientH};
  AdjustWindowRectEx(&want, (DWORD)GetWindowLongA(im.child, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongA(im.child, GWL_EXSTYLE));
  MoveWindow(im.child, 0, 0, want.right - want.left, want.bottom - want.top, TRUE);
  InitViewGeometry(im.r, 1);
  LayoutImageChild(im.child, WM_SIZE, SIZE_RESTORED, 0, 1);
}

// The whole image as GetImageRows gives it (no undo capture).
inline std::vector<uint8_t> Pixels(const Image &im) {
  std::vector<uint8_t> all((size_t)im.width * im.height * im.pb);
  for (int y = 0; y < im.height; y++)
    EXPECT_EQ(GetImageRows(im.pane, &all[(size_t)y * im.width * im.pb], 0, im.width - 1, y, GR_NOUNDO), 0) << y;
  return all;
}

inline std::vector<uint8_t> PaperRow(const Image &im) {
  std::vector<uint8_t> row((size_t)im.width * im.pb);
  FillPaperColor(im.r, row.data(), im.width);
  return row;
}

// Spill files in a folder of the test's own, VMBlockSize `block`, and a budget
// of whole band blocks; the settings come back at the end.
class SpillSetup {
 public:
  explicit SpillSetup(const char *folderName, int block = 4096) : block_(block) {
    saved_.Save();
    g_UndoEnabled = 1;
    folder_ = ui::JoinPath(ui::CurrentDir(), folderName);
    ui::RemoveTree(folder_);
    // A spill file that cannot be made (another program's is in the way)
    // fails the case: its box would wait for an answer nobody gives.
    SetMessageSink([](const char *caption, UINT, const char *text) {
      ADD_FAILURE() << "spill file " << (caption ? caption : "") << ": " << (text ? text : "");
      return IDOK;
    });
    EXPECT_EQ(spillfolder::OpenSpillFolder(folder_, block, block * 1024, spillfolder::kAll), 0);
    SetMessageSink(nullptr);
    Budget(64);
  }
  ~SpillSetup() {
    spillfolder::CloseSpillFiles();
    saved_.Restore();
    ui::RemoveTree(folder_);
  }
  void Budget(int blocks) { SetVIMemoryBudget((int64_t)blocks * block_ + VIM_HEADER); }

 private:
  int block_;
  spillfolder::SavedSettings saved_;
  std::string folder_;
};

// A zeroed task record (MemCalloc, as callers allocate them).
inline TaskRecord *NewTask(TaskWorkerProc worker, const Image &im, TaskFinishProc finish, uintptr_t flags = 0,
                           void *data = nullptr) {
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  t->Worker = worker;
  t->Window = im.child;
  t->Image = im.r;
  t->Finish = finish;
  t->Flags = flags;
  t->Data = data;
  return t;
}

// Starts a task through the task thread and closes the caller's handle.
inline DWORD Start(TaskRecord *t) {
  DWORD id = 0;
  HANDLE h = StartTask(t->Window, 0, 0, TaskThreadProc, t, 0, &id);
  EXPECT_NE(h, nullptr);
  if (h) CloseHandle(h);
  return id;
}

// The message box a task thread shows: its text, after pressing OK.
inline std::string AnswerTaskBox(DWORD timeoutMs = ui::kWait) {
  HWND box = ui::WaitDialog(GetCurrentProcessId(), nullptr, timeoutMs);
  if (!box) return {};
  std::string text = ui::ReadMessageBox(box).text;
  ui::PressButton(box, IDOK);
  ui::WaitGone(box);
  return text;
}

}  // namespace taskimages
