// Stand-ins of painting and compositing until they are built, and the state
// other subsystems read: no brush, tablet, fill, paste or internal clipboard
// exists yet (the fill tools have their module), so each routine does nothing or answers "none".
// The subsystem replaces this file with its own modules.
#include "paint/paint.h"
#include "resources/resource.h"
#include "core/commands/commandprocs.h"

BrushStroke g_brushStroke;
uint32_t g_toolControllerState;
HWND g_clipboardWindow;
BitmapEntry *g_bitmapTable;
int32_t g_bitmapCount;
int32_t g_customBrushSlot;
char g_brushFileName[260];

void InitClipboard(HWND *, int) {}
void ReleaseSystemClipboard(HWND) {}
void TabletOpen(HWND) {}
void TabletClose() {}
void TabletOverlap() {}
void TabletReadCaps() {}
int TabletIsOpen() { return 0; }
void LoadSaveBrushFile(int) {}
void BuildBrushCurves() {}
void ShowBrushToolbox() {}
void HideBrushToolbox() {}
void DestroyBrushToolbox() {}
int ToolEffectSetup(HWND, BrushStroke *, int) { return 0; }
void FreeBitmapCallback(int32_t) {}
// The internal clipboard stays empty until painting exists.
int IsClipboardTaskBusy() { return 0; }
int ClipboardHoldsImage() { return 0; }
int ClipboardIsEmpty() { return 1; }
int ClipboardMirrorsSystem() { return 0; }

// Until the subsystem is built its commands say so.
int PaintCommand(CommandCall &call) {
  // Esc's Cancel discards a floating fill overlay; no other paint operation
  // can be under way yet, so it must not answer a cancelled load or apply
  // with a second box.
  if (call.command == CMD_EditCancel) {
    const int tool = ThreadOptions().words[OB_TOOL];
    if ((tool == CMD_ToolsFills || tool == CMD_ToolsMagic) && call.record)
      FillToolMouse(call.pane, WM_COMMAND, CMD_EditCancel, 0);
    return 0;
  }
  return CmdOwnerStandIn(call);
}
