// The status bar along the frame's bottom edge: the message pane every long
// operation writes to, the progress meter, the image's channels, calculate
// mode, mask, tool and queue state, free image memory, the undo and disk
// lamps, and the readouts tools show while they drag. Its routines may be
// called from any thread; they draw straight into the bar's device context
// and never send a message to the user-interface thread.
#pragma once
#include "core/memory/imagerec.h"
#include <cstddef>

#define STATUSBARCLASS "STATUSBARCLASS"
enum { STATUSBAR_ID = 2020, STATUSPANE_ID = 2021, STATUS_PANES = 11 };
// WM_COPYDATA tag for another process's progress (window, done, total), and
// the message asking whether an Esc release waits for a window's parent.
enum : UINT { STATUS_COPYDATA_PROGRESS = 2034, SBM_ESCAPEPRESSED = 2035 };

struct StatusBarRecord;
struct StatusPane;
typedef void (*StatusPaintProc)(HDC dc, StatusBarRecord *bar, int pane, ImageRecord *image, int state);
typedef void (*StatusClickProc)(HWND bar, StatusBarRecord *record, int pane, WPARAM wParam, LPARAM lParam);

// Pane flags: non-zero draws a sunken frame.
enum : int32_t { SP_OWNEDTEXT = 4, SP_BITMAP = 16 };

struct StatusPane {
  int32_t flags;
  int32_t state;     // a bitmap pane's on/off
  RECT rect;         // bar client coordinates
  const char *text;  // or the bitmap resource of a bitmap pane
  HBITMAP bitmap;
  StatusPaintProc paint;
  StatusClickProc click;
};

struct StatusBarRecord {
  int32_t height;       // 22
  int32_t bitmapWidth;  // the screen's width
  HBITMAP bitmap;       // the panes are composed here and copied to the window
  HFONT font;
  char message[128];
  int32_t paneCount;  // 11
  StatusPane panes[STATUS_PANES];
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(StatusPane) == 40 && sizeof(StatusBarRecord) == 148 + 40 * STATUS_PANES, "status record layout");
#endif

// The per-image status record: the last message and the progress state.
struct StatusBlock {
  char message[128];
  int32_t position, counter, reload, mode, startTick, done, total;
};
static_assert(sizeof(StatusBlock) == 156, "the status record is 156 bytes");

// ---- The bar

// Makes the bar in the frame from a template: bar height + 2; 0 when the
// window cannot be made, -1 when the class cannot be registered or memory is short.
int CreateStatusBar(HWND frame, const StatusBarRecord *templ);
// Applies StatusWindowVisible: makes and shows the bar, or destroys it; checks
// WindowShowStatusbar (6512) in both menus.
void ToggleStatusBar();
// The frame's WM_SIZE: lays the bar out along the bottom; returns the height
// the bar (and, for the frame, the colour bar) takes, 0 when there is no bar.
int ResizeStatusBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Repaints every pane for the image (or none) and copies the bar to the screen.
void StatusRefresh(ImageRecord *record);
HWND GetStatusBar();
LRESULT CALLBACK StatusBarWndProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Messages and panes

// Formats into the message pane (and, for an image window, the image's own
// last message, at most 127 characters); the characters written, 0 when
// there is no bar to show it in.
int StatusPrintf(HWND window, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The same for any pane of the bar (the text is kept in the bar only).
int StatusPaneText(HWND window, int pane, const char *format, ...) __attribute__((format(printf, 3, 4)));
// The image's last message: its length; copied when it fits in size.
int GetImageStatusText(HWND window, char *buffer, int size);
// 2021 + the pane under a screen point, with the pane's screen rectangle; 0 for none.
int HitTestStatusPane(POINT point, RECT *rect);

// ---- Progress and lamps

// The meter of the image shown in window: n > 0 starts a run of n units,
// n < 0 advances by -n, 0 ends. Drawn only for the active image, and only
// once the run has lasted 250 ms.
void StatusProgress(HWND window, int n);
// Sets the meter to done / total at once (done limited to total).
void StatusProgressPercent(HWND window, int done, int total);
// Advances window's meter by the rows of a row loop a few at a time (and
// the rest at Flush or the end): each step asks the system about the window
// several times, which under wine takes a lock every thread shares, and
// bands step at once. Does nothing when show is false.
struct ProgressPacer {
  enum { kRows = 8 };
  HWND window;
  bool show;
  int pending = 0;
  ProgressPacer(HWND w, bool shown) : window(w), show(shown) {}
  ~ProgressPacer() { Flush(); }
  void Row() {
    if (show && ++pending == kRows) Flush();
  }
  void Flush() {
    if (pending) StatusProgress(window, -pending);
    pending = 0;
  }
  ProgressPacer(const ProgressPacer &) = delete;
  ProgressPacer &operator=(const ProgressPacer &) = delete;
};
// The disk lamp: 0 idle (green), 1 writing (red), 2 reading (yellow). Called
// by the spill files under the image-memory lock, from any thread.
void StatusDiskLamp(HWND bar, int state);

// ---- Readouts (in the image window's message pane, in ruler units)

enum : int { SR_WINDOWCOORDS = 1 };
void StatusShowCursorInfo(ImageRecord *image, POINT point, int flags);
// A rectangle given as two corners (any order).
void StatusShowRectInfo(ImageRecord *image, const RECT *rect, int flags);
// An object tool's transform.
struct StatusObjectInfo {
  double scaleX, scaleY;
  int32_t angle, skew;  // tenths of a degree
  POINT size, location;
  int32_t aspectX, aspectY;
};
void StatusShowObjectInfo(ImageRecord *image, const StatusObjectInfo *info, int flags);
// Appends count number formats for a ruler unit kind ("%d", "%.1f", "%.2f"), separated by ",".
void StatusAppendNumberFormats(char *buffer, size_t size, int kind, int count);

// Helpers of the panes, pure for tests: free image memory as "12.5M", and the
// meter's mode and counter for a run of n units on `inner` pixels.
void FormatFreeMemory(int64_t bytes, char *text, size_t size);
