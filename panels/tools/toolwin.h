// What the tool windows of the panels share: their window class, staying
// above the frame, the menu check of their show command and their caption
// bar's roll-up.
#pragma once
#include "platform/win.h"

// The caption-bar menu's Roll Up / Roll Down item.
enum { ID_ROLLMENU = 2950 };

// The modeless tool window of the dialog template, owned by the frame (or
// by owner); param reaches its WM_INITDIALOG.
HWND CreateToolWindow(int dialogId, DLGPROC proc, HWND owner = nullptr, LPARAM param = 0);
// Puts a shown tool window on top, and again on its timer for a moment; the
// window procedure hands its WM_TIMER to ToolWindowRaiseTimer (true when it
// was that timer).
void KeepToolWindowAbove(HWND window);
bool ToolWindowRaiseTimer(HWND window, WPARAM timer);
// A box of tool buttons first..last (each made 30 x 28) in rows of perRow,
// at most rows rows, under its caption bar captionId, which gets the block's
// width: returns the block's size; *outer is the window's size for the bar,
// the block and extraHigh pixels below it, plus 2 pixels each way.
SIZE LayOutButtonBlock(HWND window, int captionId, int first, int last, int perRow, int rows, int extraHigh,
                       SIZE *outer);
// Checks or unchecks a show command in both main menus.
void CheckMenus(int command, bool checked);
bool IsRolledUp(HWND captionBar);
void ToggleRollUp(HWND captionBar);
// The roll item of a caption-bar menu says what it will do.
void ShowRollMenuItem(HMENU menu, HWND captionBar);
