// Between resize and rotate's command and its dialog.
#pragma once
#include "geometry/resize/resizecalc.h"
#include "platform/win.h"

struct ImageRecord;

// The source's size, kind and flags into the settings (the whole image or
// its region, the internal clipboard, or an image file by its header, a
// file that cannot be opened reported by name); false when it cannot be
// used. dpi, when given, gets the source's resolution (0: none of its own).
bool ResizeTakeSource(ResizeRotateSettings &settings, ImageRecord *record, int32_t *dpi = nullptr);
// "Resize / Rotate Options" over window's image on a copy of settings, which
// takes it back on OK; sourceDpi is the resolution Reset goes back to. 1 on
// OK, 2 on Cancel.
int RunResizeRotateDialog(HWND window, ResizeRotateSettings *settings, int32_t sourceDpi);

// Resize / Rotate's region pick lent to another dialog (Trace Options):
// started over pane with region (inclusive, rows from the top; -1s for
// none) as the first box; it ends by EndRegionPick or the pane's Enter or
// Esc, telling dialog (unless tell is false) with command IDC_RESIZE_PICKED:
// HIWORD 1 and lParam the region's RECT when a box was taken. One pick at a
// time for the program. User-interface thread.
void StartRegionPick(HWND dialog, HWND pane, const int32_t region[4]);
void EndRegionPick(bool take, bool tell);
bool RegionPickActive();
