// Keyboard shortcuts: the live accelerator table the message loop applies, the
// working copy that menus and the keyboard preferences read and edit, the
// user's table in the ~AcceleratorKeys setting, and menu items with their
// shortcut text. User-interface thread only.
#pragma once
#include "core/commands/accelkeys.h"
#include "core/app/app.h"
#undef LoadAccelerators  // ours loads the program's table; windows.h's is LoadAcceleratorsA

// Start-up: the user's table from ~AcceleratorKeys, else ZADIRI_ACCELERATORS
// (also when the user's text is broken, so a bad setting never leaves the
// program without shortcuts).
void LoadAccelerators();
void FreeAccelerators();
// Rebuilds the live table from a user's hex text: 1 when it did; 0 (nothing
// changed) when the text holds no whole entry or is broken.
int SetAcceleratorsFromString(const char *text);
// Frees the working copy and loads VUKWIN_ACCELERATORS (alternative non-zero)
// or ZADIRI_ACCELERATORS as the live table.
void ResetAccelerators(int alternative);

// The working copy (made from the live table on first need) and its count.
const AccelKey *WorkingAccelerators(int *count);
// The shortcut of a command ("Ctrl+Shift+A"), "" when it has none. The text is
// program-wide and overwritten by the next call.
const char *GetAcceleratorText(int command);
int CommandHasAccelerator(int command);
// The command bound to the entry's key and Ctrl/Shift/Alt bits: 1 and the
// command written into the entry, else 0.
int FindAcceleratorByKey(AccelKey *entry);
// The name of the command bound to the entry's key, or "[unassigned]".
const char *GetAcceleratorCommandText(AccelKey *entry);
// add 1 appends the entry (as a virtual key); refused (0) when its key is
// already bound or the table is full. add 0 removes the command's first entry.
int EditAcceleratorTable(const AccelKey *entry, int add);
// Binds a key to a command: 0 and nothing changed when the key is already
// bound; else the command's old shortcut is replaced. A command has at most
// one shortcut.
int AssignAccelerator(AccelKey entry);
// restore 0 snapshots the working copy; 1 puts the snapshot back.
void SaveRestoreAccelerators(int restore);
// The keyboard page's end: the snapshot released and the working copy
// dropped, so that the menus read the live table again.
void ReleaseWorkingAccelerators();
// The working copy as the setting's hex text (at most 200 entries).
int WriteAcceleratorSetting(char *out, size_t size);

// Writes one menu item: text (the given base text, else the item's own) cut
// at the tab with the shortcut appended, grey or enabled, marked or not.
void UpdateMenuItem(HMENU menu, int command, int enabled, int marked, const char *text = nullptr);
