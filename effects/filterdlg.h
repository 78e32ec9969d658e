// The filters' options dialogs with their live previews: the built-in
// filters' shared dialog and the Custom filter's kernel grid with its .FLT
// files. User-interface thread; each runs under the dialog lock and writes
// the caller's block back only on OK.
#pragma once
#include "effects/filters.h"

// Commands 6320-6328 over the image pane window: 1 on OK (params updated),
// 2 on Cancel. 6328 goes to FilterCustomDialog with the options' record.
int FilterOptionsDialog(HWND window, int command, FilterParams *params);
// The Custom filter's dialog: on OK only *record is written back. 1 on OK,
// 2 on Cancel or missing arguments.
int FilterCustomDialog(HWND window, FilterParams *params, CustomFilterRecord *record);

// Shared by the two dialogs: a whole-number spin's range and value, its
// value, and the title "<Name> Filter Options".
void SetSpin(HWND dialog, int id, int32_t low, int32_t high, int32_t value);
int32_t SpinValue(HWND dialog, int id);
void FilterDialogTitle(HWND dialog, int command);

// The options dialogs of the effects not built yet (effects/noeffects.cpp):
// they say so.
int OtherEffectOptionsDialog(HWND window, int command);
