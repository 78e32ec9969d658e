// The one table of commands: for each number or range, its state rule and its
// owners in the dispatcher's two stages, made from the command list
// (resources/commands.inc). A command's name and help line are its string
// ("Name: help line") at the same number in the string table.
#pragma once
#include "core/commands/cmdstate.h"

// One call of the dispatcher as the handlers see it.
struct CommandCall {
  HWND window;          // the window given (the active image window or null)
  HWND pane;            // the record's image pane, else the window given
  HWND child;           // the pane's parent, the MDI child
  ImageRecord *record;  // null without an image
  int command;          // may be changed by a translation of stage 1
  int notify;           // notification code (kFromShortcut from an accelerator)
  LPARAM lParam;
  bool draw;  // draw mode
};
// The notification code of a command that a keyboard shortcut sent; a menu's
// and the toolbar's carry 0.
enum { kFromShortcut = 1 };

// A handler returns DoCommand's result, or CR_GOON when the call goes on to
// the mode test (stage 1 handlers that only translate or prepare).
enum { CR_GOON = -0x7fff };
typedef int (*CommandHandler)(CommandCall &call);

struct CommandEntry {
  uint16_t first, last;  // the numbers the row covers
  StateRule rule;
  CommandHandler early;  // stage 1: either mode (null: not in stage 1)
  CommandHandler paint;  // stage 2: paint mode only (null: not in stage 2)
};

// The row of a command number, or null when the table does not know it.
const CommandEntry *FindCommand(int command);
// Every row, in number order, for walks over the table (count in *count).
const CommandEntry *CommandRows(int *count);
