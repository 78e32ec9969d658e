// The toolbox's rules without windows: its button table and which buttons a
// state enables, the grid the tool windows lay their buttons in, and where a
// saved tool-window position is taken. Portable: no windows.h.
#pragma once
#include <cstdint>

// The toolbox's buttons in layout order.
enum { TOOLBOX_MODES = 2, TOOLBOX_TOOLS = 12, TOOLBOX_APPLY = 6, TOOLBOX_STATE_ROWS = 21 };
extern const int kToolboxModeIds[TOOLBOX_MODES];  // paint, draw
extern const int kToolboxToolIds[TOOLBOX_TOOLS];
extern const int kToolboxApplyIds[TOOLBOX_APPLY];
// The state table's buttons: modes, tools, transparency, apply.
extern const int kToolboxStateIds[TOOLBOX_STATE_ROWS];

// What the toolbox's enabled states follow.
struct ToolboxState {
  bool image;     // an image is active
  bool busy;      // a task holds it
  bool drawMode;  // the frame is in draw mode
  int tool;       // the current tool command
  int subMode;    // 2200 floating paste frame, 2201 warp, 0 none
  int floating;   // the image's floating paste: 0 none, 1 or 2
};
// Whether each row of kToolboxStateIds is enabled.
void ToolboxEnabledStates(const ToolboxState &s, bool enabled[TOOLBOX_STATE_ROWS]);

// Lays count controls of the given sizes out in rows of perRow from (x, y),
// at most rows rows, each row one control height below the last: positions
// into at (x, y pairs, count entries); returns how many were placed, with
// the widest row's width and the rows' total height.
int GridLayout(const int *widths, const int *heights, int count, int x, int y, int perRow, int rows, int *at,
               int *width, int *height);

// A saved tool-window position replaces each coordinate of (x, y) on its
// own when it lies on the screen: 0 <= saved x < screen width - 2 captions,
// 0 <= saved y < screen height - a caption.
void ApplySavedToolPos(int64_t savedX, int64_t savedY, int screenWidth, int screenHeight, int caption, int *x, int *y);

// The node box's ten buttons, in layout order (delete, add, break, join,
// cusp, flat, asymmetric, symmetric, line, curve), and what the node tool's
// selection says of them.
enum { NODEBOX_BUTTONS = 10 };
struct NodeBoxFacts {
  bool canBreak, canJoin;
  bool allLines, allCurves;  // every selected node's incoming segment (true with none selected)
  bool controlsFree;         // no selected node has a control on the node
  bool noneAsymmetric, allAsymmetric, noneCusp, allCusp;
};
// Each button's pressed and enabled state by the facts: the kind buttons
// show the selection's common kind (neither of a pair when it is mixed).
void NodeBoxStates(const NodeBoxFacts &f, bool pressed[NODEBOX_BUTTONS], bool enabled[NODEBOX_BUTTONS]);
// The box's top-left corner: centred on the pointer, then moved fully onto
// the screen (left and top win when the box is larger than the screen).
void NodeBoxPlace(int pointerX, int pointerY, int width, int height, int screenWidth, int screenHeight, int *x, int *y);

// The tool cursors' modifier states, in the order of a cursor row.
enum {
  CURSOR_PLAIN,
  CURSOR_SHIFT,
  CURSOR_CTRL,
  CURSOR_ALT,
  CURSOR_CTRLALT,
  CURSOR_CTRLSHIFT,
  CURSOR_ALTSHIFT,
  CURSOR_STATES
};
// The state whose cursor a row shows for the keys held: the first named one
// of Ctrl+Alt, Ctrl+Shift, Alt+Shift, Shift, Ctrl, Alt whose keys are all
// down, else plain; -1 when that has no name either.
int ToolCursorState(const char *const names[CURSOR_STATES], bool shift, bool ctrl, bool alt);
