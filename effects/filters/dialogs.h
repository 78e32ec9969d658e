// The filters' options dialogs with their live previews: the built-in
// filters' shared dialog and the Custom filter's kernel grid with its .FLT
// files. User-interface thread; each runs under the dialog lock and writes
// the caller's block back only on OK.
#pragma once
#include "effects/filters/procs.h"
#include <cstddef>
#include <span>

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

// An effect dialog's controls over its parameter block's 32-bit words: a
// spin holds a word within its limits, a check box one bit of a word.
struct SpinWord {
  int id;
  size_t at;  // offsetof the word in the block
  int32_t low, high;
};
struct CheckBit {
  int id;
  size_t at;
  int32_t bit;
};
// The block's words into the controls; a word out of its limits is brought
// into them, in the block too.
void ShowBlockWords(HWND dialog, void *block, std::span<const SpinWord> spins, std::span<const CheckBit> checks);
// A spin's or check box's change into its word: false when id is none of
// the table's controls.
bool TakeSpinWord(HWND dialog, void *block, std::span<const SpinWord> spins, int id);
bool TakeCheckBit(HWND dialog, void *block, std::span<const CheckBit> checks, int id);
void FilterDialogTitle(HWND dialog, int command);
