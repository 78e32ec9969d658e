// The command dispatcher: every menu, accelerator, toolbar and queue command
// enters DoCommand and reaches its owner through the command table, in two
// stages: first the commands that behave alike in both modes, then, in paint
// mode, the rest; in draw mode the rest goes to the objects hook.
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/app/ctllib.h"
#include "core/app/frame.h"
#include "core/windows/imagewin.h"
#include "core/runtime/options.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/memory/undo.h"
#include "effects/effects.h"
#include "formats/plugins/plugins.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "paint/clipboard/system.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <new>

static OptionBlock &Opt() { return ThreadOptions(); }

static int Reissue(CommandCall &c, int command, int notify = 0, LPARAM lParam = 0) {
  return (int)DoCommand(c.pane, WM_COMMAND, MAKEWPARAM(command, notify), lParam);
}

namespace {

// The chosen button of the group pressed, the others let up.
void PressToolboxGroup(int first, int last, int chosen) {
  if (!g_tools.toolbox) return;
  HWND button = GetDlgItem(g_tools.toolbox, chosen);
  // Only a button that is up is pressed; one already down stays as it is.
  if (button && SendMessageA(button, BM_GETCHECK, 0, 0) != BST_UNCHECKED) return;
  EnableGroupButton(g_tools.toolbox, first, last, chosen);
}

struct ToolboxGroup {
  int first, last, chosen;
};

void PressPostedToolboxGroup(void *record) {
  const ToolboxGroup *g = (const ToolboxGroup *)record;
  PressToolboxGroup(g->first, g->last, g->chosen);
  delete g;
}

}  // namespace

void SetToolboxGroup(int first, int last, int chosen) {
  if (!g_tools.toolbox) return;
  // From a queue's thread the buttons change on their own thread: each
  // message sent to them from here waited for it.
  if (GetWindowThreadProcessId(g_tools.toolbox, nullptr) == GetCurrentThreadId())
    PressToolboxGroup(first, last, chosen);
  else if (ToolboxGroup *g = new (std::nothrow) ToolboxGroup{first, last, chosen})
    RunOnFrameThread(PressPostedToolboxGroup, g);
}

// ---- Shared steps

// A flip that a playing queue asks for and the gate refuses says why, to the
// queue's log (or a box): else the line would pass with nothing flipped.
static void SayWhyNotFlipped(CommandCall &c) {
  const bool flip = (c.command >= CMD_FlipHorz && c.command <= CMD_FlipVert) ||
                    (c.command >= CMD_FlipHorzLeft && c.command <= CMD_FlipVertBottom);
  if (!flip || !QueuePlaying()) return;
  const char *why = !c.record                               ? "Flip Needs an Image"
                    : Opt().words[OB_TOOL] != CMD_ToolsPick ? "Flip Needs the Pick Tool"
                                                            : "Nothing Is Selected to Flip";
  ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s", why);
}

int CommandGate(CommandCall &c) {
  const int allowed = GetCommandState(c.record, c.command);
  if (!allowed) SayWhyNotFlipped(c);
  return allowed;
}

bool QueueShowsDialog() {
  QueueContext *q = TC().queue;
  return q && (q->flags & QF_SHOWDIALOG);
}

bool QueueSkipsDialog() { return QueuePlaying() && !QueueShowsDialog(); }

bool QueueStateSettled(CommandCall &c, bool shown, bool wanted) {
  if (!QueueSkipsDialog()) return false;
  if (shown == wanted) return true;
  if (OnFrameThread()) return false;
  SendMessageA(g_frame, UM_POSTCOMMAND, (WPARAM)c.command, 0);
  return true;
}

void ClearShowDialog() {
  if (QueueContext *q = TC().queue) q->flags &= ~QF_SHOWDIALOG;
}

void RecordCommand(CommandCall &c, int command) {
  QueueContext *q = TC().queue;
  if (q && (q->flags & QF_RECORDING)) QueueRecord(c.window, q, 0, command, 3);
}

static int ApplyAfterEffect(ImageRecord *record, HWND window) {
  int command = LassoToolInUse() && ObjAnyFillable(record) ? CMD_EditApplyTool : CMD_EditApplyFull;
  DoCommand(window, WM_COMMAND, command, 0);
  return 1;
}

int AutoApplyCurrentEffect(ImageRecord *record, HWND window) {
  int tool = Opt().words[OB_TOOL];
  if (!IsAutoApplyOn() || tool == CMD_ToolsFills || tool == CMD_ToolsBrush || QueuePlaying()) return 0;
  return ApplyAfterEffect(record, window);
}

static void SetupBrushTool(CommandCall &c, int action) {
  if (Opt().words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(c.pane, &g_brushStroke, action);
}

// ---- Owners in general

int CmdOwnerStandIn(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  return CommandNotAvailable(c.command);
}

int CmdNothing(CommandCall &) { return 0; }

int CmdToObjects(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  int result = (int)ObjChildMessage(c.pane, WM_COMMAND, MAKEWPARAM(c.command, c.notify), c.lParam);
  UpdateToolbarStates(c.record);
  RecordCommand(c, c.command);
  return result;
}

// ---- Stage 1: tools, apply modes, colour wells, masks

int CmdMoverZoom(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  OptionBlock &o = Opt();
  if (c.command == CMD_ToolsMover) {
    int &previous = TC().previousTool;
    if (o.words[OB_TOOL] == CMD_ToolsMover && previous) {
      int tool = previous;
      previous = 0;
      return Reissue(c, tool);
    }
    previous = o.words[OB_TOOL];
  }
  SetToolboxGroup(CMD_ToolsMover, CMD_ToolsText, c.command);
  o.words[OB_TOOL] = c.command;
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}

int CmdLassoTool(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  OptionBlock &o = Opt();
  SetToolboxGroup(CMD_ToolsMover, CMD_ToolsDraw, c.command);
  if (c.record) FillState(c.pane, FILL_END);
  o.words[OB_TOOL] = c.command;
  bool lasso = o.words[OB_SUBMODE] == 0;
  if (lasso) o.words[OB_LASSOTOOL] = c.command;
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  if (lasso && c.record) return (int)ObjChildMessage(c.pane, WM_COMMAND, MAKEWPARAM(c.command, c.notify), c.lParam);
  return 0;
}

int CmdApplyMode(CommandCall &c) {
  // In paint mode gate before anything changes: a refused mode must leave the
  // options alone. In draw mode the mode test gates the objects hook.
  if (!c.draw && !CommandGate(c)) return 0;
  if (c.command == CMD_ApplyRamps && QueuePlaying() && Reissue(c, CMD_RampColors)) return 0;
  SetToolboxGroup(CMD_ApplyColor, CMD_ApplyEfx, c.command);
  OptionBlock &o = Opt();
  if (c.draw) {
    if (c.command == CMD_ApplyEfx) {
      ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjTakeSoftness, (LPARAM)&o);
      if (g_tools.toolbox && IsWindowVisible(g_tools.toolbox)) ShowSoftnessPanel(g_tools.toolbox, c.command);
      return 0;
    }
    o.words[OB_OBJFILLKIND] = c.command;
  } else {
    o.words[OB_APPLYMODE] = c.command;
  }
  NotifyImageChanged(c.window);
  return CR_GOON;
}

int CmdApplyModePaint(CommandCall &c) {
  UpdateToolboxColorWells();
  SetupBrushTool(c, 1);
  if (Opt().words[OB_TOOL] == CMD_ToolsFills && c.record) FillState(c.pane, FILL_OPTIONSCHANGED);
  RecordCommand(c, c.command);
  return 0;
}

static ColorSwatch *WellSwatch(int command) {
  OptionBlock &o = Opt();
  return command == CMD_ColorCanvas ? &o.canvas : command == CMD_ColorPrimary ? &o.primary : &o.secondary;
}

int CmdColorWell(CommandCall &c) {
  // The well, its key and its menu item all ask for the colour: the menu
  // item promises the chooser ("Primary...") as much as a click does.
  ColorSwatch *swatch = WellSwatch(c.command);
  if (c.draw && c.command != CMD_ColorCanvas) {
    ObjChildMessage(c.pane, WM_COMMAND, c.command == CMD_ColorPrimary ? CMD_ObjTakeFillColor : CMD_ObjTakeEdgeColor,
                    (LPARAM)swatch);
    return CR_GOON;
  }
  // The eyedropper and the colour bar have set the colour already.
  const bool set = c.notify == COLORWELL_SET && !c.lParam;
  if (QueueSkipsDialog()) {
    // The queue set the colour's RGB only: its hue, lightness and saturation follow.
    UpdateSwatchHLS(swatch, c.record);
  } else if (!set && PickColor(g_frame, swatch, PICKER_SETTING) != 1) {
    return 0;
  }
  ClearShowDialog();
  UpdateToolboxColorWells();
  NotifyImageChanged(c.window);
  return CR_GOON;
}

static bool EffectUsesWellColors(const OptionBlock &o) {
  switch (o.words[OB_EFFECT]) {
    case CMD_EfxGlow:
    case CMD_EfxEmboss:
    case CMD_EfxShadow:
    case CMD_EfxHiCon: return true;
    case CMD_EfxFilter: return o.currentFilter && o.currentFilter->words[FP_COMMAND] == CMD_FilterRelief;
  }
  return false;
}

int CmdColorWellPaint(CommandCall &c) {
  OptionBlock &o = Opt();
  bool well = c.command == CMD_ColorPrimary || c.command == CMD_ColorSecondary;
  switch (o.words[OB_APPLYMODE]) {
    case CMD_ApplyEfx:
      // The colour effects and the relief filter take the wells' colours;
      // any other effect, other filters too, leaves the effect mode for the colour.
      if (!EffectUsesWellColors(o)) {
        if (well)
          Reissue(c, CMD_ApplyColor);
        else if (c.command == CMD_RampColors && !QueuePlaying())
          Reissue(c, CMD_ApplyRamps);
      }
      break;
    case CMD_ApplyRamps:
      g_brushStroke.color = o.primary;
      if (well) Reissue(c, CMD_ApplyColor);
      break;
    default:
      if (c.command == CMD_ColorPrimary) {
        if (o.words[OB_TOOL] == CMD_ToolsBrush)
          ToolEffectSetup(c.pane, &g_brushStroke, 6);
        else
          g_brushStroke.color = o.primary;
        if (o.words[OB_TOOL] == CMD_ToolsFills && c.record) FillState(c.pane, FILL_OPTIONSCHANGED);
      }
  }
  RecordCommand(c, c.command);
  return 0;
}

int CmdApplyBitmapNone(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  if (c.command == CMD_ApplyBitmap && c.draw) {
    // The bitmap fill's options first; the objects then take the fill.
    BitmapOptions &b = Opt().bitmap;
    if (QueueSkipsDialog())
      NormalizeBitmapOptions(&b);
    else if (DoBitmapObjectOptions(c.pane, &b, ObjAnySelected(c.record)) != 1)
      return 0;
  }
  SetToolboxGroup(CMD_ApplyColor, CMD_ApplyBitmap, c.command);
  return CR_GOON;
}

int CmdRampColors(CommandCall &c) {
  if (c.draw && !QueuePlaying()) ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjTakeRamp, 0);
  if (!QueueSkipsDialog() && RunPaletteDialog(c.pane ? c.pane : c.window, Opt().palettePtr, nullptr, &Opt().ramp,
                                              PALDLG_RAMP | PALDLG_SETRANGE) != 1)
    return 0;
  ClearShowDialog();
  return CR_GOON;
}

int CmdBitmapToolbox(CommandCall &c) {
  SetToolboxGroup(CMD_ApplyColor, CMD_ApplyBitmap, CMD_ApplyBitmap);
  Opt().words[OB_OBJFILLKIND] = CMD_ApplyBitmap;
  NotifyImageChanged(c.window);
  return 0;
}

int CmdTransparency(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  OptionBlock &o = Opt();
  if (g_tools.toolbox) {
    char text[16];
    FormatText(text, sizeof text, "%d", (int)o.words[OB_TRANSPARENCY]);
    SendDlgItemMessageA(g_tools.toolbox, CMD_ToolsTransparency, BBM_SETTEXT, 0, (LPARAM)text);
  }
  o.words[OB_TRANSPSHOWN] = o.words[OB_TRANSPARENCY];
  return CR_GOON;
}

int CmdNotifyRecord(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}

int CmdMask(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ImageRecord *r = c.record;
  int command = c.command;
  bool wasBuild = r->MaskMode == MASK_BUILD;
  if ((command == CMD_MaskUse || command == CMD_MaskBuild) && !QueuePlaying() && r->MaskMode == command)
    command = CMD_MaskOff;  // pressing the mode again leaves it
  if (command == CMD_MaskInside || command == CMD_MaskOutside) {
    r->MaskPlace = command;
    SetToolboxGroup(CMD_MaskInside, CMD_MaskOutside, command);
  } else if (command == CMD_MaskOff) {
    r->MaskMode = MASK_OFF;
    if (g_tools.toolbox) {
      CheckDlgButton(g_tools.toolbox, CMD_MaskUse, BST_UNCHECKED);
      CheckDlgButton(g_tools.toolbox, CMD_MaskBuild, BST_UNCHECKED);
    }
  } else {
    r->MaskMode = command;
    SetToolboxGroup(CMD_MaskUse, CMD_MaskBuild, command);
    int tool = Opt().words[OB_TOOL];
    if ((tool == CMD_ToolsFills || tool == CMD_ToolsMagic) && r->FillRecord) FillState(c.pane, FILL_OPTIONSCHANGED);
  }
  bool buildChanged = wasBuild != (r->MaskMode == MASK_BUILD);
  int sub = Opt().words[OB_SUBMODE];
  if (buildChanged) InvalidateScreenCache(r);
  if (buildChanged || sub == SUBMODE_PASTEFRAME || sub == SUBMODE_WARP || InDrawMode(r))
    RedrawWindow(c.pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  SetupBrushTool(c, 1);
  NotifyImageChanged(c.window);
  RecordCommand(c, command);
  return 0;
}

int CmdCalculate(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  Opt().words[OB_CALCMODE] = c.command;
  SetupBrushTool(c, 1);
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}

// ---- Stage 1: draw-mode translations, paste, clear and cancel

int CmdDrawTranslate(CommandCall &c) {
  if (!c.draw) return CR_GOON;
  switch (c.command) {
    case CMD_LassoNew: c.command = CMD_EditSelectNext; break;
    case CMD_FilePrint: c.command = CMD_EditSelectPrev; break;
    case CMD_EditApplyTool: c.command = CMD_EditSelectAll; break;
    case CMD_EditPasteInternal:
      c.command = CMD_EditPaste;
      if (!CommandGate(c)) return 0;
      break;
    case CMD_FileSave: {
      c.command = CMD_FileSaveObjs;
      const CommandEntry *e = FindCommand(c.command);
      return e && e->early ? e->early(c) : 0;
    }
    case CMD_FileSaveAs: return 0;
  }
  return CR_GOON;
}

int CmdPasteSystem(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  const bool text = IsClipboardFormatAvailable(CF_TEXT) != 0;
  const bool picture = IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
  if (!text || (!c.draw && picture)) return CR_GOON;
  // Text goes into the text being edited, as if typed.
  ReleaseSystemClipboard(nullptr);
  PasteTextFromClipboard(c.pane);
  RecordCommand(c, c.command);
  UpdateToolbarStates(c.record);
  return 0;
}

int CmdClearCancel(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  if (c.command == CMD_EditCancel && QueueStop(c.record)) return 0;
  if (TextTypingActive) {
    int result = (int)ObjChildMessage(c.pane, WM_COMMAND, MAKEWPARAM(c.command, c.notify), c.lParam);
    UpdateToolbarStates(c.record);
    return result;
  }
  return CR_GOON;
}

// ---- Draw and paint mode

namespace {

// What the user interface shows now (the frame's menu and the tool windows
// of the mode), and the paint-mode tool windows draw mode hid.
int s_frameDraw;
bool s_brushToolboxWasShown, s_lassoBoxWasShown;

// The whole user interface follows the mode: toolbox buttons, menu bar, the
// tool windows of each mode, the zoom menu, the title and the objects.
void SwitchUserInterface(CommandCall &c, int draw) {
  Opt().words[OB_MODE] = draw ? CMD_FileDraw : CMD_FilePaint;
  if (c.record) {
    if (draw)
      c.record->WindowState |= WST_DRAWMODE;
    else
      c.record->WindowState &= ~WST_DRAWMODE;
  }
  if (g_tools.toolbox && GetDlgItem(g_tools.toolbox, CMD_FileDraw))
    SetToolboxGroup(CMD_FileDraw, CMD_FilePaint, draw ? CMD_FileDraw : CMD_FilePaint);
  UpdateLayersPalette(c.record);
  if (draw != s_frameDraw) {
    s_frameDraw = draw;
    SwitchFrameMenu(draw);
    if (draw) {
      s_brushToolboxWasShown = g_tools.brushToolbox && IsWindowVisible(g_tools.brushToolbox);
      s_lassoBoxWasShown = g_tools.lassoBox && IsWindowVisible(g_tools.lassoBox);
      if (g_tools.brushToolbox) ShowWindow(g_tools.brushToolbox, SW_HIDE);
      if (g_tools.lassoBox) ShowWindow(g_tools.lassoBox, SW_HIDE);
      ShowLayersPalette();
    } else {
      // The user's choice to show the palette in draw mode stays for the next time.
      if (g_tools.layersPalette) ShowWindow(g_tools.layersPalette, SW_HIDE);
      if (s_brushToolboxWasShown) ShowBrushToolbox();
      if (s_lassoBoxWasShown) ShowLassoBox();
    }
  }
  if (c.record) {
    BuildZoomMenu(c.pane, draw ? g_drawMenu : g_mainMenu);
    RetitleImageWindow(c.child);
    ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjFollowDrawMode, 0);
  }
  NotifyImageChanged(c.window);
}

// Leaving draw mode with objects not rendered since they changed asks first
// when the user wants to be asked; 0 keeps draw mode.
bool MayLeaveDrawMode(CommandCall &c) {
  ImageRecord *r = c.record;
  if (!r || !(r->WindowState & WST_OBJSUNRENDERED) || !(g_WarningFlags & 0x20) || !ObjLayerHasObjects(r)) return true;
  const char *caption = r->FileName[0] ? r->FileName : GetResString(IDS_UNTITLED);
  return ErrorBox(c.pane, caption, MB_OKCANCEL | MB_ICONQUESTION, "%s",
                  "Objects Have Changed Since Last Render\nLeave Draw Mode Now?") == IDOK;
}

}  // namespace

int CmdDrawPaintMode(CommandCall &c) {
  switch (c.command) {
    case CMD_FileDraw:
    case CMD_FilePaint: {
      if (!CommandGate(c)) return 0;
      const int draw = c.command == CMD_FileDraw;
      // The active image switches the user interface with it; another one
      // (a queue's) only changes its own mode.
      if (!c.record || (c.record->WindowState & WST_ACTIVEIMAGE)) {
        if (!draw && !MayLeaveDrawMode(c)) return 0;
        SwitchUserInterface(c, draw);
        if (!draw) Reissue(c, CMD_ColorPrimary, COLORWELL_SET);  // the well shows the paint colour again, no chooser
      } else if (InDrawMode(c.record) != (draw != 0)) {
        if (draw)
          c.record->WindowState |= WST_DRAWMODE;
        else
          c.record->WindowState &= ~WST_DRAWMODE;
        RetitleImageWindow(c.child);
        ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjFollowDrawMode, 0);
      }
      RecordCommand(c, c.command);
      return 0;
    }
    case CMD_EnterDrawMode:
    case CMD_LeaveDrawMode: {
      const int draw = c.command == CMD_EnterDrawMode;
      // Sent on every activation and open: only a change of mode moves the tool windows.
      if (draw == s_frameDraw && (!c.record || InDrawMode(c.record) == (draw != 0))) return 0;
      SwitchUserInterface(c, draw);
      return 0;
    }
  }
  return 0;
}

int QueueDrawPaintMode(HWND, QueueContext *queue, int mode) {
  if (!queue || !queue->command) return QR_DISPATCH;
  if (mode == QH_PARSEDINLINE) return QR_DONE;
  if (mode != QH_PARSED) return QR_DISPATCH;
  DoCommand(queue->target, WM_COMMAND, (WPARAM)queue->command->id, 0);
  return QR_UPDATE;
}

// ---- Stage 1: frame, windows and views

int CmdExit(CommandCall &c) {
  RecordCommand(c, c.command);
  if (g_frame) SendMessageA(g_frame, WM_CLOSE, 0, 0);
  return 0;
}

int CmdCloseAll(CommandCall &c) {
  if (c.command == CMD_WindowCloseAll && !CommandGate(c)) return 0;
  RecordCommand(c, c.command);
  CloseAllImageWindows();
  return 0;
}

int CmdMdi(CommandCall &c) {
  if (!CommandGate(c) || !g_mdiClient) return 0;
  switch (c.command) {
    case CMD_WindowTile: SendMessageA(g_mdiClient, WM_MDITILE, 0, 0); break;
    case CMD_WindowCascade: SendMessageA(g_mdiClient, WM_MDICASCADE, 0, 0); break;
    case CMD_WindowArrange: SendMessageA(g_mdiClient, WM_MDIICONARRANGE, 0, 0); break;
    case CMD_WindowRestore:
      if (c.child) SendMessageA(g_mdiClient, WM_MDIRESTORE, (WPARAM)c.child, 0);
      break;
    case CMD_WindowNext:
    case CMD_WindowPrevious:
      // Recorded as the command itself, not as the window it activates.
      QuietWindowSelect(true);
      SendMessageA(g_mdiClient, WM_MDINEXT, 0, c.command == CMD_WindowPrevious);
      QuietWindowSelect(false);
      break;
  }
  RecordCommand(c, c.command);
  return 0;
}

namespace {
bool TaskManagerShown() { return g_tools.taskManager && IsWindowVisible(g_tools.taskManager); }
bool StatusBarShown() { return g_tools.statusBar && IsWindowVisible(g_tools.statusBar); }
}  // namespace

int ShowLineHook(int mode, int32_t *visible, bool shown) {
  if (mode == QH_TOKEN) *visible = !shown;
  return QR_DISPATCH;
}

int ShowTaskmanQueueHook(HWND, QueueContext *, int mode) {
  return ShowLineHook(mode, &g_TaskManagerVisible, TaskManagerShown());
}

int ShowStatusbarQueueHook(HWND, QueueContext *, int mode) {
  return ShowLineHook(mode, &g_StatusWindowVisible, StatusBarShown());
}

int ToggleToolWindow(CommandCall &c, bool shown, int32_t *visible, void (*show)(), void (*hide)()) {
  if (QueueStateSettled(c, shown, *visible != 0)) return 0;
  // The command toggles the window; showing it makes it shown at start too.
  if (shown) {
    hide();
  } else {
    *visible = 1;
    show();
  }
  RecordCommand(c, c.command);
  return 0;
}

int CmdTaskman(CommandCall &c) {
  return ToggleToolWindow(c, TaskManagerShown(), &g_TaskManagerVisible, ShowTaskManager, HideTaskManager);
}

int CmdStatusbar(CommandCall &c) {
  if (QueueStateSettled(c, StatusBarShown(), g_StatusWindowVisible != 0)) return 0;
  // The command toggles the bar; the frame is laid out again around it.
  g_StatusWindowVisible = !StatusBarShown();
  ToggleStatusBar();
  RECT client;
  if (g_frame && GetClientRect(g_frame, &client))
    SendMessageA(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  RecordCommand(c, c.command);
  return 0;
}

int CmdImageInfo(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  ShowFileInfo(c.record);
  return 0;
}

int CmdOpenNamed(CommandCall &c) {
  // A queue replays it as File Open of the same name.
  if (FileOpenCommand(c.window, c.command) == 1) {
    ClearShowDialog();
    RecordCommand(c, CMD_FileOpen);
  }
  return 0;
}

int CmdDocNew(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  if (NewImageCommand() != 1) return 0;  // refused or failed: nothing to record
  ClearShowDialog();
  RecordCommand(c, c.command);
  // The new window is the active one now.
  HWND window = GetActiveImageWindow();
  DoCommand(window, WM_COMMAND, CMD_LeaveDrawMode, 0);
  if (ImageRecord *r = WindowRecord(window)) {
    if (Opt().words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(r->Pane, &g_brushStroke, 1);
  }
  NotifyImageChanged(window);
  return 0;
}

int CmdDocOpen(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  // In draw mode the Open of the draw menu (sent with a code or lParam) opens objects.
  if (c.draw && (c.notify || c.lParam)) return Reissue(c, CMD_FileOpenObjs, c.notify, c.lParam);
  if (FileOpenCommand(c.window, c.command, c.notify == kFromShortcut) == 1) {
    ClearShowDialog();
    RecordCommand(c, c.command);
  }
  return 0;
}

int CmdDocClose(CommandCall &c) {
  if (!CommandGate(c) || !c.record || !c.child) return 0;
  // Recorded only when the window agreed to close, before it goes.
  if (!SendMessageA(c.pane, WM_QUERYENDSESSION, 0, 0)) return 0;
  RecordCommand(c, c.command);
  SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)c.child, 0);
  return 0;
}

enum { WARN_ASKSAVE = 4 };  // WarningFlags: ask before saving an image or objects

int CmdDocSave(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  // Save over the image's own file asks first; one that must go through
  // Save As asks in its dialog instead.
  if (c.command == CMD_FileSave && !QueuePlaying() && (g_WarningFlags & WARN_ASKSAVE) && !SaveNeedsSaveAs(c.record) &&
      ErrorBox(c.pane, c.record->FilePath, MB_OKCANCEL | MB_ICONQUESTION, "%s", GetResString(IDS_ASK_SAVEIMAGE)) !=
          IDOK)
    return 0;
  if (FileSaveCommand(c.pane, c.command) == 1) {
    ClearShowDialog();
    RecordCommand(c, c.command);
  }
  return 0;
}

int CmdRecent(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  const char *path = RecentFileName(c.draw, c.command - CMD_FileOpenRecentFirst);
  if (!path[0]) return 0;
  // A file already open is not opened twice: its window comes forward.
  if (HWND shown = c.draw ? nullptr : FindImageWindowByPath(path)) {
    SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)shown, 0);
    UpdateMRUMenu(WindowRecord(shown));
    return 0;
  }
  OptionBlock &o = Opt();
  CopyText(o.fileName, sizeof o.fileName, path);
  return Reissue(c, c.draw ? CMD_FileOpenObjsNamed : CMD_FileOpenNamed);
}

int CmdUndoSuspend(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  // The menu's one item (6126) toggles, its text saying which it does;
  // Resume (6128) only ever resumes.
  if (c.command == CMD_EditUndoResume || (c.record->ImageState & IS_UNDOOFF))
    c.record->ImageState &= ~IS_UNDOOFF;
  else
    c.record->ImageState |= IS_UNDOOFF;
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}

int CmdRefresh(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  RedrawWindow(c.pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return 0;
}

// The point a zoom keeps in place: for Zoom In and Out the cursor when it is
// over the pane (the key or the click that sent the command was there),
// otherwise the pane's centre.
static POINT ZoomAbout(const CommandCall &c) {
  RECT client = {};
  GetClientRect(c.pane, &client);
  POINT about = {client.right / 2, client.bottom / 2};
  if (c.command == CMD_ViewZoomIn || c.command == CMD_ViewZoomOut) {
    const DWORD at = GetMessagePos();
    POINT cursor = {(short)LOWORD(at), (short)HIWORD(at)};
    if (ScreenToClient(c.pane, &cursor) && PtInRect(&client, cursor)) about = cursor;
  }
  return about;
}

int CmdZoom(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ZoomCommand(c.pane, c.command, 0, ZoomAbout(c));
  RecordCommand(c, c.command);
  return 0;
}

int CmdZoomSlot(CommandCall &c) {
  // The Select submenu's ratios: not recorded (the queue names no ratio).
  if (!c.record || ImageHeldByTask(c.record)) return 0;
  ZoomCommand(c.pane, CMD_ViewZoomFirst, c.command - CMD_ViewZoomFirst, ZoomAbout(c));
  return 0;
}

int CmdViewFull(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  ToggleFullScreen(c.window);
  return 0;
}

int CmdPreferences(CommandCall &c) {
  if (QueueSkipsDialog()) {
    // A queue's line has set the page's settings itself: no window to open.
    // The save mode also lives in the option blocks, which would put the old
    // one back: the queue's and the user-interface thread's take the new one.
    if (c.command == CMD_PreferencesSystem) {
      Locked<CritSec> lock(g_optionsLock);
      if (g_optionBlock) g_optionBlock->fileSaveMode = g_FileSaveMode;
      if (OptionBlock *o = Options()) o->fileSaveMode = g_FileSaveMode;
    }
    return 0;
  }
  // A queue that asks for the window waits in its task until it closes.
  if (QueuePlaying() && !OnFrameThread())
    OpenPreferencesFromTask(g_frame, c.command);
  else
    OpenPreferences(g_frame, c.command);
  return 0;
}

int CmdAbout(CommandCall &) {
  ShowAboutBox(g_frame);
  return 0;
}

// ---- Stage 2: undo, effects, filters, plug-ins

int CmdUndoRedo(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  if (LassoToolInUse()) ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjOverlayHidden, 0);
  StartUndoTask(c.window, c.command == CMD_EditRedo);
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}

// The options dialog of an effect, or the queue's options while it plays.
static bool EffectOptions(CommandCall &c) {
  if (QueueSkipsDialog()) return true;
  return EffectOptionsDialog(c.pane, c.command) == 1;
}

static int FinishEffect(CommandCall &c, int effect) {
  OptionBlock &o = Opt();
  o.words[OB_EFFECT] = effect;
  if (o.words[OB_APPLYMODE] != CMD_ApplyEfx) {
    Reissue(c, CMD_ApplyEfx, c.notify, c.lParam);
  } else {
    SetupBrushTool(c, 1);
    UpdateToolboxColorWells();
    NotifyImageChanged(c.window);
  }
  ClearShowDialog();
  RecordCommand(c, c.command);
  AutoApplyCurrentEffect(c.record, c.window);
  return 0;
}

int CmdEffect(CommandCall &c) {
  if (!CommandGate(c) || !EffectOptions(c)) return 0;
  return FinishEffect(c, c.command);
}

int CmdFilter(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  OptionBlock &o = Opt();
  FilterParams *chosen = &o.filters[c.command - FILTER_FIRST];
  chosen->words[FP_COMMAND] = c.command;
  o.currentFilter = chosen;
  if (!EffectOptions(c)) return 0;
  return FinishEffect(c, CMD_EfxFilter);
}

int QueueExecPlugin(HWND, QueueContext *queue, int mode) {
  if (!queue) return QR_DISPATCH;
  char name[QUEUE_NAME];
  if (mode == QH_PARAM) {
    // A plug-in's name is no file name: its "(*.EXT)" is no wildcard.
    QueueHookParamName(queue, name, sizeof name, false);
    const int command = FindPluginCommand(name);
    queue->lastPluginCommand = command < 0 ? 0 : command;
    if (command < 0) {
      CopyText(queue->errorText, sizeof queue->errorText, name);
      return QR_UNKNOWN;
    }
  } else if (mode == QH_FORMAT && GetPluginName(queue->lastPluginCommand, name, sizeof name)) {
    QueueHookFormatText(queue, queue->param->keyword, name);
  }
  return QR_DISPATCH;
}

int CmdPlugin(CommandCall &c) {
  QueueContext *queue = TC().queue;
  int command = c.command;
  if (command == CMD_ExecPlugin) {
    // ExecPlugin is the recorded form: only a playing queue runs it, with the
    // plug-in its line names (or the one it ran last).
    if (!QueuePlaying() || !queue->lastPluginCommand) return 0;
    command = queue->lastPluginCommand;
  }
  int index = GetPluginIndex(command);
  if (index < 0) return 0;
  if (queue) queue->lastPluginCommand = command;
  RecordCommand(c, CMD_ExecPlugin);
  RunPlugin(c.child ? c.child : c.window, command, -1, nullptr, nullptr);
  int tool = Opt().words[OB_TOOL];
  if (IsAutoApplyOn() && tool != CMD_ToolsFills && GetPluginKind(index) == 3 && !QueuePlaying())
    ApplyAfterEffect(c.record, c.window);
  return 0;
}

// ---- The dispatcher

LRESULT DoCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 1;
  CommandCall c = {};
  c.window = window;
  c.pane = window;
  c.record = WindowRecord(window);
  if (c.record && c.record->Pane) {
    c.pane = c.record->Pane;
    c.child = GetParent(c.pane);
  }
  c.lParam = lParam;

  // Finish the current tool's gesture before anything else changes.
  int tool = Opt().words[OB_TOOL];
  if (c.record && tool == CMD_ToolsBrush)
    SendMessageA(c.pane, UM_FINISHGESTURE, 0, 0);
  else if (c.record && tool == CMD_ToolsDraw)
    ObjChildMessage(c.pane, UM_FINISHGESTURE, 0, 0);

  c.command = LOWORD(wParam);
  c.notify = HIWORD(wParam);
  c.draw = InDrawMode(c.record);

  const CommandEntry *e = FindCommand(c.command);
  if (e && e->early) {
    int result = e->early(c);
    if (result != CR_GOON) return result;
    if (c.command != (int)LOWORD(wParam)) e = FindCommand(c.command);  // translated
  }
  if (c.draw) {
    if (!CommandGate(c)) return 0;
    LRESULT result = ObjChildMessage(c.pane, WM_COMMAND, MAKEWPARAM(c.command, c.notify), c.lParam);
    UpdateToolbarStates(c.record);
    RecordCommand(c, c.command);
    return result;
  }
  if (e && e->paint) return e->paint(c);
  // Neither table: the MDI child may know it.
  if (c.child && IsWindow(c.child)) SendMessageA(c.child, WM_COMMAND, wParam, lParam);
  return 1;
}
