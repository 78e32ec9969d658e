// The status bar: messages, progress, lamps and readouts.
#pragma once
#include "core/imagerec.h"

int LayoutStatusBar(HWND frame, int width, int height);  // its height, 0 when hidden
void ShowHideStatusBar();
void UpdateStatusReadouts(ImageRecord *record);

// The per-image status record: the last message and the progress state.
struct StatusBlock {
  char message[128];
  int32_t position, counter, reload, mode, startTick, done, total;
};
static_assert(sizeof(StatusBlock) == 156, "the status record is 156 bytes");

int StatusPrintf(HWND window, const char *format, ...) __attribute__((format(printf, 2, 3)));
// n > 0 starts a run of n units, n < 0 advances, 0 ends.
void StatusProgress(HWND window, int n);
// The disk lamp: 0 idle, 1 writing, 2 reading.
void StatusDiskLamp(HWND bar, int state);
