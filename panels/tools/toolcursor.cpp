// The tool cursors: one row per tool of the cursor for each modifier state,
// loaded from the program's resources on first use.
#include "panels/panels.h"
#include "panels/tools/toolboxcalc.h"
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "resources/resource.h"

namespace {

// Sets the mouse cursor that fits a tool and the modifier keys held down. SetToolCursor finds the
// tool's row in s_cursors, has ToolCursorState choose a column from the names, then loads that
// cursor and keeps its handle in the row for later calls. The three arrays of a row are parallel
// and indexed by the CURSOR_ states, so their order must follow that enum.
struct ToolCursorEntry {
  int tool;
  const char *names[CURSOR_STATES];  // plain, Shift, Ctrl, Alt, Ctrl+Alt, Ctrl+Shift, Alt+Shift
  HCURSOR cursors[CURSOR_STATES];
  bool system[CURSOR_STATES];
};

// Fills the Ctrl+Shift column of every row.
#define PUNCH "IDC_PUNCH"
// clang-format off
ToolCursorEntry s_cursors[] = {
    {2104, {"IDC_BRUSHEMPTY", nullptr, nullptr, nullptr, "IDC_SIZE_NS", PUNCH, nullptr}, {}, {}},
    {2101, {"IDC_MOVERHAND", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2102, {"IDC_EYEDROPPER", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2103, {"IDC_ZOOMIN", "IDC_ZOOMOUT", nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2121, {"IDC_TOOLNODES", nullptr, "IDC_CROSSHAIR", nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2105, {"IDC_TOOLFILLS", nullptr, "IDC_CROSSHAIR", nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2117, {"IDC_TOOLMAGIC", nullptr, "IDC_CROSSHAIR", nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2120, {"IDC_TOOLPICK", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2122, {"IDC_TOOLDRAW", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2106, {"IDC_OVALCROSS", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2108, {"IDC_RECTCROSS", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2109, {"IDC_TOOLTEXT", nullptr, "IDC_CROSSHAIR", nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2118, {"IDC_FILL_BORDER", nullptr, "IDC_CROSSHAIR", nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2123, {"IDC_CROSSHAIR", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2124, {"IDC_DOUBLECROSS", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
    {2125, {"IDC_POINT", nullptr, nullptr, nullptr, nullptr, PUNCH, nullptr}, {}, {}},
};
// clang-format on
#undef PUNCH

}  // namespace

// Returns null and leaves the current cursor alone when the tool has no row, no name fits or
// loading fails.
HCURSOR SetToolCursor(int tool) {
  // The draw tool's rows follow the chosen kind of drawing cursor.
  if (tool == CMD_ToolsDraw) tool += g_ObjectDrawCursor >= 0 && g_ObjectDrawCursor <= 3 ? g_ObjectDrawCursor : 0;
  for (ToolCursorEntry &e : s_cursors) {
    if (e.tool != tool) continue;
    // A negative GetKeyState result means the key is down.
    const int s =
        ToolCursorState(e.names, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
    if (s < 0) return nullptr;
    // A failed load leaves the handle null, so the next call tries again. A system entry would
    // load from Windows instead of the program's resources.
    if (!e.cursors[s]) e.cursors[s] = LoadCursorA(e.system[s] ? nullptr : g_instance, e.names[s]);
    if (e.cursors[s]) SetCursor(e.cursors[s]);
    return e.cursors[s];
  }
  return nullptr;
}
