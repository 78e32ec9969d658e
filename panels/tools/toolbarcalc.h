// The toolbar's rules without windows: its button table, the layout list kept
// in ToolbarItems, where the buttons go in the rows, a queue button's tip,
// and where a hover tip goes.
// Portable: no windows.h.
#pragma once
#include <string>

enum {
  TOOLBAR_BUTTONS = 193,    // table indexes 0-192
  TOOLBAR_MAX_ITEMS = 200,  // the most a layout list holds
  TOOLBAR_ROW_HEIGHT = 28,  // the toolbar's client height: one row
  TOOLBAR_ROW_PITCH = 29,   // what each row takes of the frame
  TOOLBAR_SEPARATOR_WIDTH = 10,
  TOOLBAR_BUTTON_SIZE = 24,
  TOOLBAR_MACRO = 4,  // flag: plays a queue file
};

struct ToolbarButton {
  const char *word;  // the face is "BMP_TLBAR_" + word; null for the separator
  int command;       // sent to the frame; also the button's control id
  int flags;         // TOOLBAR_MACRO
};
extern const ToolbarButton kToolbarButtons[TOOLBAR_BUTTONS];

// The width an item of the layout takes: 10 for the separator, else 24.
int ToolbarItemWidth(int index);

// The layout list from a ToolbarItems string: pairs of hexadecimal digits,
// "-1" (or nothing) for none; a pair that is not a number below 193 is
// skipped; at most TOOLBAR_MAX_ITEMS. Returns the count.
int ParseToolbarItems(const char *text, int *list);
// And back: "%02x" per item, "-1" for an empty list.
std::string FormatToolbarItems(const int *list, int count);

struct ToolbarPlace {
  int x, y;  // a button's top-left in the toolbar; the separator's x
};
// Places the items in rows across clientWidth: an item whose right edge
// would reach the width starts a new row. Returns the rows (at least 1).
int LayoutToolbarItems(const int *list, int count, int clientWidth, ToolbarPlace *at);

// A queue button's tip from the first line of its queue file: the rest of a
// line whose first word is "[REM]" (any case), else the queue's name.
std::string QueueTipFromLine(const char *firstLine, const char *queueName);

// Where a hover tip of width x height goes for the pointer at (x, y) on a
// screen of screenWidth x screenHeight: below the pointer, or above it near
// the bottom; shifted left to end 10 pixels before the right edge; pushed
// down again when above would leave the screen.
void PlaceTip(int *x, int *y, int width, int height, int screenWidth, int screenHeight);
