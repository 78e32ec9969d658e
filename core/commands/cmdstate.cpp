// Command state: the facts the availability rules test, gathered once per
// question without waiting, the rules applied through the command table, and
// the paint- and draw-menu updaters with their check marks and changing texts.
#include "core/commands/cmdstate.h"
#include "core/commands/accel.h"
#include "core/commands/commandtable.h"
#include "core/display/display.h"
#include "core/windows/imagewin.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <climits>

// Decides which commands may run by turning the program's state into one set of bits.
// GatherStateFacts collects the bits, and EvaluateCommandState holds them against the command's
// need and refuse masks and then asks its extra test, if it has one. GetCommandState does both for
// a single command; the two popup updaters gather once and judge the items they update by that
// snapshot, so these agree with each other. The lasso test here supplies one of the bits, and
// counts the paste frame whatever tool is chosen.
int LassoToolInUse() {
  const OptionBlock *o = Options();
  if (!o) return 0;
  switch (o->words[OB_LASSOTOOL]) {
    case CMD_ToolsDraw:
    case CMD_ToolsNodes:
    case CMD_ToolsPick:
    case CMD_ToolsOval:
    case CMD_ToolsRect:
    case CMD_ToolsText: return 1;
  }
  return o->words[OB_SUBMODE] == SUBMODE_PASTEFRAME;
}

// The object-layer facts, each one predicate of the objects.
struct ObjectFact {
  uint64_t bit;
  int (*test)(ImageRecord *record);
};
// Pairs each bit with the function that answers it, so that a new object fact needs only a row
// here besides its bit. The functions run only with a record at hand.
static const ObjectFact kObjectFacts[] = {
    {SF_A, ObjAnyFillable},           {SF_OSEL, ObjAnySelected},         {SF_OUNDO, ObjCanUndo},
    {SF_OPASTE, ObjCanPaste},         {SF_OHAS, ObjLayerHasObjects},     {SF_OHASSEL, ObjHasSelection},
    {SF_OMULTI, ObjMultipleSelected}, {SF_OSINGLE, ObjSingleSelected},   {SF_OTEXT, ObjSelectedIsText},
    {SF_OGROUP, ObjSelectedIsGroup},  {SF_OJOINED, ObjSelectedIsJoined}, {SF_OCLIPPED, ObjSelectedIsClipped},
    {SF_OCROP, ObjCanCrop},
};

static bool ClipboardHas(UINT format) { return IsClipboardFormatAvailable(format) != 0; }

StateFacts GatherStateFacts(ImageRecord *r) {
  StateFacts f = {};
  const OptionBlock *o = Options();
  uint64_t b = 0;
  auto set = [&b](uint64_t bit, bool on) {
    if (on) b |= bit;
  };
  // The system clipboard first: asking it may wait on another program, and
  // meanwhile messages sent to this thread run, one of which may close the
  // image. Its record is read again through its window after that.
  const HWND pane = r ? r->Pane : nullptr;
  set(SF_WO, GetOpenClipboardWindow() != nullptr);
  set(SF_CFDIB, ClipboardHas(CF_DIB) || ClipboardHas(CF_BITMAP));
  set(SF_CFTEXT, ClipboardHas(CF_TEXT));
  // The handle is tested before it is used, since the window may be gone by now. In that case r
  // becomes null and the facts below describe a state without an image. A record that has no pane
  // is kept as it is.
  if (pane) r = IsWindow(pane) ? WindowRecord(pane) : nullptr;
  int sub = o ? o->words[OB_SUBMODE] : 0;
  set(SF_R, r != nullptr);
  set(SF_D, InDrawMode(r));
  set(SF_B, ImageHeldByTask(r));
  set(SF_S, sub == SUBMODE_PASTEFRAME || sub == SUBMODE_WARP);
  set(SF_SUB2200, sub == SUBMODE_PASTEFRAME);
  set(SF_SUB2201, sub == SUBMODE_WARP);
  // State 2 sets both SF_F and SF_F2, so a rule can ask for floating in general or for one exact
  // state. The sub-mode bits above work alike, with SF_S covering both modes.
  int floating = r ? GetFloatingState(r) : 0;
  set(SF_F, floating != 0);
  set(SF_F1, floating == 1);
  set(SF_F2, floating == 2);
  set(SF_L, LassoToolInUse());
  set(SF_U, g_UndoEnabled != 0);
  set(SF_M, o && o->words[OB_TOOL] == CMD_ToolsMagic);
  set(SF_PICK, o && o->words[OB_TOOL] == CMD_ToolsPick);
  set(SF_CB, IsClipboardTaskBusy());
  set(SF_CI, ClipboardHoldsImage());
  set(SF_CLIPEMPTY, ClipboardIsEmpty());
  set(SF_MIRROR, ClipboardMirrorsSystem());
  set(SF_OB, IsAnyImageBusy(r));
  set(SF_FULL, g_fullScreen != 0);
  set(SF_DIBSECTION, true);  // looked up at start-up on every system this program runs on
  set(SF_TEXTEDIT, TextTypingActive != 0);
  QueueContext *q = TC().queue;
  set(SF_QLOADED, q && q->loaded);
  set(SF_QSUSPENDED, IsQueueSuspended());
  set(SF_QRUNNING, IsQueueRunning());
  set(SF_WARP, IsWarpReady());
  set(SF_MANYWIN, EnumImageWindows(nullptr, 0, 1) > 1);
  // At index 0 SF_ZOOMIN stays clear, at the last index SF_ZOOMOUT does, and a negative index
  // leaves both clear.
  int last = 0, zoom = GetZoomIndex(&last);
  // Without an image these bits stay clear. A rule that needs one of them thus implies an image,
  // but a rule that merely refuses one, such as SF_NOUNDO, passes without an image unless it also
  // needs SF_R.
  if (r) {
    set(SF_PRINTING, IsImagePrinting(r));
    set(SF_UNDOSTORE, r->Undo != nullptr);
    set(SF_NOUNDO, (r->ImageState & IS_NOUNDO) != 0);
    set(SF_NOREDO, (r->ImageState & IS_NOREDO) != 0);
    set(SF_UNDOOFF, (r->ImageState & IS_UNDOOFF) != 0);
    set(SF_CHANGED, (r->ImageState & IS_CHANGED) != 0);
    set(SF_CMYK, r->ColorModel == COLORMODEL_CMYK || (r->ImageFlags & IF_CMYK));
    set(SF_LINKED, r->Link != nullptr);
    set(SF_TASK, r->TaskThreadId != 0);
    set(SF_FILLACTIVE, IsFillActive(r));
    for (const ObjectFact &fact : kObjectFacts) set(fact.bit, fact.test(r) != 0);
    set(SF_ZOOMIN, zoom > 0);
    set(SF_ZOOMOUT, zoom >= 0 && zoom < last);
    // The pane lies inside the MDI child, so it is the parent that can be iconic or maximised.
    HWND child = r->Pane ? GetParent(r->Pane) : nullptr;
    set(SF_ICONMAX, child && (IsIconic(child) || IsZoomed(child)));
    // The given image counts as well: of three windows with one held by a task, two are free and
    // the bit is set.
    int free = 0;
    for (HWND w : ListImageWindows()) {
      ImageRecord *other = WindowRecord(w);
      if (other && !ImageHeldByTask(other)) free++;
    }
    set(SF_TWOFREE, free >= 2);
  }
  f.bits = b;
  f.recentImages = RecentFileCount(0);
  f.recentObjects = RecentFileCount(1);
  return f;
}

int EvaluateCommandState(const StateFacts &f, int command) {
  const CommandEntry *e = FindCommand(command);
  // A number missing from the command table is answered as enabled, so a new command stays
  // available until it gets a rule.
  if (!e) return 1;
  const StateRule &rule = e->rule;
  // All needed bits must be there, not just some: a need of SF_R and SF_U is 0x201, and facts of
  // 0x200 leave 0x200, which differs, so the answer is 0. The extra test runs only after both
  // masks pass and may rely on them.
  if ((f.bits & rule.need) != rule.need || (f.bits & rule.refuse)) return 0;
  return rule.extra ? (rule.extra(f, command) ? 1 : 0) : 1;
}

int CommandNeedsImage(int command) {
  const CommandEntry *e = FindCommand(command);
  if (!e) return 0;
  // Every fact the rule wants granted, none it refuses, but no picture: a
  // rule that still says no wants one.
  StateFacts f = {};
  // For a rule that needs SF_R the missing bit makes the evaluation 0 and the answer 1. A rule
  // that needs only SF_U finds it set, passes and gives 0. Needing draw mode counts as needing an
  // image too.
  f.bits = ~(SF_R | SF_D | e->rule.refuse);
  // The largest counts keep a rule that compares a command with the number of recent files from
  // failing for lack of files, which would be mistaken for lack of an image.
  f.recentImages = f.recentObjects = INT_MAX;
  return !EvaluateCommandState(f, command);
}

int GetCommandState(ImageRecord *record, int command) {
  // Most numbers carry no rule: answer them without gathering anything.
  const CommandEntry *e = FindCommand(command);
  if (!e || (!e->rule.need && !e->rule.refuse && !e->rule.extra)) return 1;
  return EvaluateCommandState(GatherStateFacts(record), command);
}

// ---- Menu updaters

static void EnableSubmenu(HMENU menu, int position, int enabled, int marked) {
  // An item that opens a submenu is reached by position here, not by command number. If the item
  // at that position has no submenu, nothing is changed.
  if (!GetSubMenu(menu, position)) return;
  EnableMenuItem(menu, (UINT)position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, (UINT)position, MF_BYPOSITION | (marked ? MF_CHECKED : MF_UNCHECKED));
}

// The MDI client's list of image windows in the Window menu: its check mark
// names the active window and is the client's to keep.
static bool IsWindowListItem(UINT id) { return id >= FIRST_MDI_CHILD_ID && id < FIRST_MDI_CHILD_ID + 10; }

// Null means either that the command shows no tool window or that its window does not exist now.
// The paint updater then goes on to its other tests, and the item stays unmarked.
static HWND ShownToolWindow(int command) {
  const ToolWindows &t = g_tools;
  switch (command) {
    case CMD_WindowShowBrushes: return t.brushToolbox;
    case CMD_WindowShowColorBar: return t.colorBar;
    case CMD_WindowShowDensitometer: return t.densitometer;
    case CMD_WindowShowToolbar: return t.toolbar;
    case CMD_WindowShowLassoEdit: return t.lassoBox;
    case CMD_WindowShowToolbox: return t.toolbox;
    case CMD_WindowShowStatusbar: return t.statusBar;
    case CMD_WindowShowTaskman: return t.taskManager;
    case CMD_WindowShowLayers: return t.layersPalette;
  }
  return nullptr;
}

static const char *CancelText(ImageRecord *r, const StateFacts &f) {
  // The order sets the priority: a task working on the held image comes before a tool or floating
  // image, and that before typing. With no image the last text is used.
  if (r && (f.bits & SF_TASK) && (f.bits & SF_B)) return (f.bits & SF_PRINTING) ? "Ca&ncel Printing" : "Ca&ncel Apply ";
  if (r && (f.bits & (SF_S | SF_F))) return "Ca&ncel Tool  ";
  if (r && (f.bits & SF_TEXTEDIT)) return "Ca&ncel Typing";
  return "Ca&ncel Apply ";
}

void UpdatePaintMenuPopup(HMENU menu) {
  if (!menu) return;
  ImageRecord *r = WindowRecord(GetActiveImageWindow());
  StateFacts f = GatherStateFacts(r);
  const OptionBlock *o = Options();
  bool draw = (f.bits & SF_D) != 0;
  // Each of these submenus is set once per popup, when the first command of its group turns up,
  // instead of again for each item in the group.
  bool effectsDone = false, calculateDone = false, zoomDone = false;
  for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
    if (GetSubMenu(menu, i)) continue;
    UINT id = GetMenuItemID(menu, i);
    // Separators have the number 0, and -1 stands for an item that has no command.
    if (id == 0 || id == (UINT)-1 || IsWindowListItem(id)) continue;
    int c = (int)id, mark = 0;
    const char *text = nullptr;
    if (HWND tool = ShownToolWindow(c)) {
      mark = IsWindowVisible(tool) ? 1 : 0;
    } else if (c >= CMD_EfxGlow && c <= CMD_EfxMotion) {
      // This leaves the whole function, not just this item: in draw mode the items further down
      // keep the state they had. The same holds for the two other returns in this loop.
      if (draw) return;
      int effect = o ? o->words[OB_EFFECT] : 0;
      if (!effectsDone) {
        // The submenu takes its enabled state from the effect command met first, and its mark
        // shows that the current effect is CMD_EfxFilter.
        EnableSubmenu(menu, MENUPOS_EFFECTS_FILTERS, EvaluateCommandState(f, c), effect == CMD_EfxFilter);
        effectsDone = true;
      }
      mark = effect == c;
    } else if (c >= CMD_FilterBlur && c <= CMD_FilterCustom) {
      mark = o && o->currentFilter && o->currentFilter->words[FP_COMMAND] == c;
    } else if (c == CMD_ImageAlphaMask || c == CMD_ImageColorPlane) {
      if (!calculateDone) {
        // CMD_CalculateNormal stands in for the whole submenu, whichever of the two image commands
        // led here.
        EnableSubmenu(menu, MENUPOS_IMAGE_CALCULATE, EvaluateCommandState(f, CMD_CalculateNormal), 0);
        calculateDone = true;
      }
    } else if (c == CMD_ImageResizeRotate || c == CMD_ImageWarp || c == CMD_ImageShade || c == CMD_ImageTrace) {
      if (draw) return;
    } else if (c >= CMD_CalculateNormal && c <= CMD_CalculateSubtractTarget) {
      mark = o && o->words[OB_CALCMODE] == c;
    } else if (c == CMD_ViewPage || c == CMD_View1to1) {
      if (!zoomDone) {
        EnableSubmenu(menu, MENUPOS_VIEW_ZOOM, EvaluateCommandState(f, c), 0);
        zoomDone = true;
      }
    } else if (c == CMD_ViewFull) {
      // The text names what the command will do next, so it is the opposite of the current state.
      // The queue, undo and layout items below follow the same pattern.
      text = g_fullScreen ? "&Full Menus" : "&Full Screen";
    } else if (c == CMD_ViewGrid) {
      mark = IsGridShown(r);
    } else if (c == CMD_ViewRulers) {
      mark = AreRulersShown(r);
    } else if (c == CMD_EditQueueRecord) {
      QueueContext *q = TC().queue;
      text = q && (q->flags & QF_RECORDING) ? "&Record Off" : "&Record On";
    } else if (c == CMD_EditUndoSuspend) {
      text = r && (r->ImageState & IS_UNDOOFF) ? "Re&sume Undo" : "&Suspend Undo";
    } else if (c == CMD_EditCancel) {
      text = CancelText(r, f);
    } else if (c == CMD_EditPaste) {
      text = r && !(f.bits & SF_B) && (f.bits & SF_SUB2200) ? "Paste &Options..." : "From &Clipboard...";
    } else if (c == CMD_ViewLayout) {
      text = r && IsOutlineView(r) ? "&Layout" : "Out&line";
    } else if ((c == CMD_FileSave || c == CMD_FileSaveAs) && draw) {
      return;
    }
    // A null text keeps the item's own label; either way UpdateMenuItem appends the current
    // shortcut, so the texts above carry none.
    UpdateMenuItem(menu, c, EvaluateCommandState(f, c), mark, text);
  }
}

// The commands of the draw menu's own set, updated from the top of a popup.
static bool InDrawSet(int c) {
  switch (c) {
    case CMD_FileOpenObjs:
    case CMD_FileSaveObjs:
    case CMD_FileSaveObjsAs:
    case CMD_FileSaveSelObjs:
    case CMD_FileMergeObjs:
    case CMD_FileNewObjs:
    case CMD_EditUndo:
    case CMD_EditPasteSystem:
    case CMD_EditPreviewRender:
    case CMD_EditFinalRender: return true;
  }
  // The ranges rely on the order of the command numbers: a command numbered between two of these
  // ends becomes part of the set.
  return (c >= CMD_EditCut && c <= CMD_EditClear) || (c >= CMD_EditSelectAll && c <= CMD_EditText) ||
         (c >= CMD_ArrangeFront && c <= CMD_ArrangeDrill) ||
         (c >= CMD_FileOpenRecentFirst && c <= CMD_FileOpenRecentLast);
}

int UpdateDrawMenuPopup(HMENU menu) {
  if (!menu) return 1;
  ImageRecord *r = WindowRecord(GetActiveImageWindow());
  StateFacts f = GatherStateFacts(r);
  for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
    if (GetSubMenu(menu, i)) continue;
    UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == (UINT)-1 || IsWindowListItem(id)) continue;  // separators belong to the set
    int c = (int)id;
    // Handled ahead of the set test, so its changing text does not depend on whether the set
    // includes it.
    if (c == CMD_EditCancel) {
      const char *text = r && TextTypingActive ? "Cancel Typing" : "Cancel Render";
      UpdateMenuItem(menu, c, EvaluateCommandState(f, c), 0, text);
      continue;
    }
    // The first command outside the set ends the update, so the order of items matters: a draw
    // command placed below it would not be refreshed.
    if (!InDrawSet(c)) break;
    // A mark of 0 clears any check mark the item had.
    UpdateMenuItem(menu, c, EvaluateCommandState(f, c), 0);
  }
  return 1;
}
