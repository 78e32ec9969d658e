// The toolbox's rules without windows.
#include "panels/tools/toolboxcalc.h"
#include <algorithm>

// Holds the toolbox's id tables and the rules that work on plain values, writing answers into the
// caller's arrays and pointers. ToolboxEnabledStates asks Enabled about each row of
// kToolboxStateIds, so enabled[i] belongs to the id in row i and a caller must walk the same
// table. The grid, saved position, node box and cursor rules stand apart from it and from one
// another. Nothing is kept between calls, so they need no order.
const int kToolboxModeIds[TOOLBOX_MODES] = {6015, 6014};
const int kToolboxToolIds[TOOLBOX_TOOLS] = {2101, 2103, 2102, 2104, 2117, 2105, 2121, 2120, 2106, 2122, 2108, 2109};
const int kToolboxApplyIds[TOOLBOX_APPLY] = {2110, 2125, 2111, 2126, 2112, 2123};
// Repeats the ids of the three tables above, with 2113 added; an id added to one of them needs a
// row here to get an enabled state.
const int kToolboxStateIds[TOOLBOX_STATE_ROWS] = {6015, 6014, 2101, 2103, 2102, 2104, 2117, 2105, 2121, 2120, 2106,
                                                  2122, 2108, 2109, 2113, 2110, 2125, 2111, 2126, 2112, 2123};

namespace {

enum {
  B_PAINT = 6015,
  B_DRAW = 6014,
  B_MOVER = 2101,
  B_ZOOM = 2103,
  B_EYEDROPPER = 2102,
  B_BRUSH = 2104,
  B_MAGIC = 2117,
  B_FILLS = 2105,
  B_NODES = 2121,
  B_PICK = 2120,
  B_RAMPS = 2111,
  B_EFX = 2112,
  B_EDGES = 2123,
  B_BITMAP = 2125,
  B_NOFILL = 2126
};

bool IsModeOrTool(int id) {
  if (id == B_PAINT || id == B_DRAW) return true;
  return std::find(kToolboxToolIds, kToolboxToolIds + TOOLBOX_TOOLS, id) != kToolboxToolIds + TOOLBOX_TOOLS;
}

// The tests run in order and the first that applies decides. Draw mode returns before the sub-mode
// and floating paste are looked at, so those count only outside it.
bool Enabled(const ToolboxState &s, int id) {
  if (s.image && s.busy) return false;
  if ((id == B_RAMPS || id == B_EFX) && s.tool == B_MAGIC) return false;
  const bool objectOnly = id == B_EDGES || id == B_BITMAP || id == B_NOFILL;
  if (s.drawMode) return !(id == B_EYEDROPPER || id == B_BRUSH || id == B_MAGIC || id == B_FILLS);
  if (objectOnly) return false;
  if (id == B_DRAW && !s.image) return false;
  const bool special = s.subMode == 2200 || s.subMode == 2201 || s.floating != 0;
  // With subMode 2201 and no floating paste, 2101, 2103, 2120 and 2121 stay enabled among modes
  // and tools; apply buttons and 2113 fall through to true.
  if (special && IsModeOrTool(id)) {
    return id == B_MOVER || id == B_ZOOM || (id == B_FILLS && s.floating == 1) || (id == B_MAGIC && s.floating == 2) ||
           (id == B_PICK && (s.subMode == 2200 || s.subMode == 2201)) || (id == B_NODES && s.subMode == 2201);
  }
  return true;
}

}  // namespace

void ToolboxEnabledStates(const ToolboxState &s, bool enabled[TOOLBOX_STATE_ROWS]) {
  for (int i = 0; i < TOOLBOX_STATE_ROWS; i++) enabled[i] = Enabled(s, kToolboxStateIds[i]);
}

int GridLayout(const int *widths, const int *heights, int count, int x, int y, int perRow, int rows, int *at,
               int *width, int *height) {
  int placed = 0, row = 0, cx = x, cy = y, rowHeight = 0, widest = 0;
  // Keeps the remainder below from dividing by zero.
  if (perRow < 1) perRow = 1;
  while (placed < count && row < rows) {
    at[2 * placed] = cx, at[2 * placed + 1] = cy;
    cx += widths[placed];
    rowHeight = std::max(rowHeight, heights[placed]);
    widest = std::max(widest, cx - x);
    placed++;
    // Three 30 x 28 controls, two per row from (0, 0), land at (0, 0), (30, 0) and (0, 28): width
    // 60, height 56.
    if (placed % perRow == 0) {
      row++;
      cy += rowHeight;
      cx = x, rowHeight = 0;
    }
  }
  if (width) *width = widest;
  // rowHeight is 0 after a full row, so only an unfinished last row is added here.
  if (height) *height = cy + rowHeight - y;
  return placed;
}

void ApplySavedToolPos(int64_t savedX, int64_t savedY, int screenWidth, int screenHeight, int caption, int *x, int *y) {
  // A rejected coordinate keeps the caller's value. On a 1920 wide screen with a caption of 20,
  // 1879 is taken and 1880 is not.
  if (savedX >= 0 && savedX < (int64_t)screenWidth - 2 * caption) *x = (int)savedX;
  if (savedY >= 0 && savedY < (int64_t)screenHeight - caption) *y = (int)savedY;
}

// With nothing selected allLines and allCurves are both true; allCurves is tested first, so only
// CURVE is disabled.
void NodeBoxStates(const NodeBoxFacts &f, bool pressed[NODEBOX_BUTTONS], bool enabled[NODEBOX_BUTTONS]) {
  enum { DEL, ADD, BREAK, JOIN, CUSP, FLAT, ASYMM, SYMM, LINE, CURVE };
  for (int i = 0; i < NODEBOX_BUTTONS; i++) pressed[i] = false, enabled[i] = true;
  // A mixed selection is neither "none" nor "every": neither of a pair.
  pressed[SYMM] = f.noneAsymmetric, pressed[ASYMM] = f.allAsymmetric;
  pressed[CUSP] = f.allCusp, pressed[FLAT] = f.noneCusp;
  enabled[BREAK] = f.canBreak;
  enabled[JOIN] = f.canJoin;
  // The segment kind every selected node already has is not offered.
  if (f.allCurves)
    enabled[CURVE] = false;
  else if (f.allLines)
    enabled[LINE] = false;
  for (int i : {CUSP, FLAT, ASYMM, SYMM}) enabled[i] = f.controlsFree;
}

void NodeBoxPlace(int pointerX, int pointerY, int width, int height, int screenWidth, int screenHeight, int *x,
                  int *y) {
  int left = pointerX - width / 2, top = pointerY - height / 2;
  left = std::min(left, screenWidth - width), top = std::min(top, screenHeight - height);
  *x = std::max(left, 0), *y = std::max(top, 0);
}

int ToolCursorState(const char *const names[CURSOR_STATES], bool shift, bool ctrl, bool alt) {
  const struct {
    int state;
    bool down;
  } order[] = {{CURSOR_CTRLALT, ctrl && alt},
               {CURSOR_CTRLSHIFT, ctrl && shift},
               {CURSOR_ALTSHIFT, alt && shift},
               {CURSOR_SHIFT, shift},
               {CURSOR_CTRL, ctrl},
               {CURSOR_ALT, alt}};
  // Pairs come before single keys, since Ctrl+Shift also satisfies Shift. An unnamed pair falls
  // through: Alt+Shift shows the Shift cursor if only that is named.
  for (const auto &o : order)
    if (o.down && names[o.state]) return o.state;
  return names[CURSOR_PLAIN] ? CURSOR_PLAIN : -1;
}
