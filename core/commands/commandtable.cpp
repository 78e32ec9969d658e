// The command table: every command number the program distinguishes, with its
// availability rule and its owners in the dispatcher's two stages. Rows are in
// number order; a row may cover a range. Names and help lines are the string
// table's, at the command's own number.
#include "core/commands/commandtable.h"
#include "core/commands/commandprocs.h"
#include "effects/effects.h"
#include "formats/plugins.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>

namespace {

// Facts, short for the table.
constexpr uint64_t R = SF_R, D = SF_D, B = SF_B, S = SF_S, F = SF_F, L = SF_L, A = SF_A, U = SF_U, M = SF_M;
constexpr uint64_t BSF = B | S | F, DBSF = D | B | S | F;

constexpr StateRule Rule(uint64_t need, uint64_t refuse, StateExtra extra = nullptr) { return {need, refuse, extra}; }
constexpr StateRule kAny = {0, 0, nullptr};

bool Has(const StateFacts &f, uint64_t bits) { return (f.bits & bits) == bits; }
bool Any(const StateFacts &f, uint64_t bits) { return (f.bits & bits) != 0; }

// Rules that are not a plain list of facts.
int Undo(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OUNDO);
  return Has(f, R | U) && !Any(f, S | F | B | SF_NOUNDO);
}
int CutCopy(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OSEL);
  return Has(f, R) && !Any(f, BSF | SF_CB);
}
int Paste(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OPASTE);
  if (!Has(f, R) || Any(f, B)) return 0;
  if (Has(f, SF_SUB2200)) return !Any(f, F);
  return Has(f, SF_CI) && !Any(f, SF_CB | SF_SUB2201 | F);
}
int Dupe(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OSEL);
  if (!Has(f, R) || Any(f, BSF)) return 0;
  if (Has(f, L | A)) return !Any(f, SF_CB);
  if (Has(f, SF_MIRROR | SF_CFDIB)) return !Any(f, SF_WO);
  if (Any(f, SF_MIRROR | SF_CLIPEMPTY)) return 1;
  return !Any(f, SF_CB);
}
int Clear(const StateFacts &f, int) {
  if (Has(f, D)) return Any(f, SF_OSEL | SF_TEXTEDIT);
  return Has(f, R) && !Any(f, BSF);
}
int ApplyTool(const StateFacts &f, int) {
  if (Any(f, D | B) || !Has(f, R)) return 0;
  if (Has(f, SF_SUB2201)) return Has(f, SF_WARP);
  if (Has(f, SF_SUB2200)) return 1;
  if (Has(f, L)) return Any(f, A | F);
  return Has(f, F);
}
int ApplyFull(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OHAS);
  return Has(f, R) && !Any(f, BSF);
}
int PasteSystem(const StateFacts &f, int) {
  if (Has(f, D)) return !Any(f, SF_WO) && Has(f, SF_CFTEXT);
  return Has(f, R) && !Any(f, BSF | SF_WO) && Any(f, SF_CFDIB | SF_CFTEXT);
}
int Cancel(const StateFacts &f, int) {
  if (!Has(f, R)) return 0;
  if (Has(f, SF_TASK | B)) return 1;
  if (!Has(f, D)) return Any(f, S | F | SF_TEXTEDIT);
  return Has(f, SF_TEXTEDIT);
}
int UndoFlush(const StateFacts &f, int) {
  return Has(f, R | SF_UNDOSTORE) && !Any(f, B) && !Has(f, SF_NOUNDO | SF_NOREDO);
}
int QueueCancel(const StateFacts &f, int) { return Any(f, SF_QRUNNING | SF_QSUSPENDED); }
int Flip(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OSEL | SF_PICK);
  return Has(f, SF_SUB2200) || Has(f, A | SF_OHASSEL | SF_PICK);
}
int Warp(const StateFacts &f, int command) {
  if (Any(f, D | B) || !Has(f, R)) return 0;
  if (Has(f, S) ? !Has(f, SF_SUB2201) : Has(f, F)) return 0;
  if (command == CMD_ImageShade && !Has(f, SF_WARP)) return 0;
  if (command == CMD_ImageWarpApply && Has(f, SF_SUB2201)) return 0;
  return 1;
}
int Break(const StateFacts &f, int) { return Any(f, SF_OJOINED | SF_OTEXT); }
int Recent(const StateFacts &f, int command) {
  int index = command - CMD_FileOpenRecentFirst;
  if (Has(f, D)) return index < f.recentObjects && Has(f, R) && !Any(f, B);
  return index < f.recentImages;
}

#define ROW(first, last, rule, early, paint) {first, last, rule, early, paint}
#define ONE(number, rule, early, paint) {number, number, rule, early, paint}

const CommandEntry kCommands[] = {
    ONE(CMD_ToolsMover, Rule(0, B), CmdMoverZoom, nullptr),
    ONE(CMD_ToolsEyedropper, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_ToolsZoom, Rule(0, B), CmdMoverZoom, nullptr),
    ONE(CMD_ToolsBrush, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_ToolsFills, Rule(0, B | S | SF_F2 | D), nullptr, CmdOwnerStandIn),
    ONE(CMD_ToolsOval, Rule(0, BSF), CmdLassoTool, nullptr),
    ONE(CMD_ToolsRect, Rule(0, BSF), CmdLassoTool, nullptr),
    ONE(CMD_ToolsText, Rule(0, BSF), CmdLassoTool, nullptr),
    ONE(CMD_ApplyColor, Rule(0, BSF), CmdApplyMode, CmdApplyModePaint),
    ONE(CMD_ApplyRamps, Rule(0, BSF | M), CmdApplyMode, CmdApplyModePaint),
    ONE(CMD_ApplyEfx, Rule(0, DBSF | M), CmdApplyMode, CmdApplyModePaint),
    ONE(CMD_ToolsTransparency, Rule(0, BSF), CmdOwnerStandIn, nullptr),
    ROW(CMD_ColorCanvas, CMD_ColorSecondary, kAny, CmdColorWell, CmdColorWellPaint),
    ONE(CMD_ToolsMagic, Rule(0, B | S | SF_F1 | D), nullptr, CmdOwnerStandIn),
    ROW(CMD_ToolsPick, CMD_ToolsNodes, Rule(0, B | F), CmdLassoTool, nullptr),
    ONE(CMD_ToolsDraw, Rule(0, BSF), CmdLassoTool, nullptr),
    ONE(CMD_ApplyEdges, Rule(D, BSF), CmdOwnerStandIn, nullptr),
    ROW(CMD_ApplyBitmap, CMD_ApplyNone, Rule(D, BSF), CmdApplyBitmapNone, nullptr),
    ROW(CMD_MaskUse, CMD_MaskBuild, Rule(R, B | M), CmdMask, nullptr),
    ONE(CMD_RampColors, kAny, CmdRampColors, CmdColorWellPaint),
    ONE(CMD_TextOptions, Rule(0, BSF), CmdToObjects, nullptr),
    ONE(CMD_ApplyBitmapMenu, Rule(D, BSF), CmdOwnerStandIn, nullptr),
    ONE(CMD_ApplyBitmapToolbox, kAny, CmdBitmapToolbox, nullptr),
    ROW(CMD_BrushPaint, CMD_BrushApply1X, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_BrushSmudge, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ROW(CMD_FillsSeed, CMD_FillsSmart, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_FillsLimit, Rule(0, B | S | D), nullptr, CmdOwnerStandIn),
    ROW(CMD_MagicGrow, CMD_MagicShrink, Rule(M | SF_FILLACTIVE, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_ApplyTransparency, Rule(0, BSF), CmdTransparency, CmdNotifyRecord),
    ONE(CMD_ApplySoftness, Rule(D, BSF), nullptr, nullptr),
    ONE(CMD_ApplyShadow, Rule(D, BSF), CmdOwnerStandIn, nullptr),
    ONE(CMD_LassoOptions, Rule(0, D), nullptr, CmdOwnerStandIn),
    ROW(CMD_LassoUndo, CMD_LassoClear, Rule(R | L, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_LassoNew, Rule(R | L, DBSF), CmdDrawTranslate, CmdOwnerStandIn),
    ONE(CMD_LassoLast, Rule(R | L, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_PaletteReload, kAny, CmdOwnerStandIn, nullptr),
    ROW(CMD_BrushSoft, CMD_BrushHard, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ROW(CMD_BrushSize, CMD_BrushesLoad, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_BrushesSave, kAny, nullptr, CmdOwnerStandIn),
    ROW(CMD_BrushesAppend, CMD_BrushOptions, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_BrushCustom, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_BrushSetup, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_DensitometerOptions, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_QuickTips, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_BrushConnect, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_BrushLine, Rule(0, DBSF), nullptr, CmdOwnerStandIn),
    ROW(CMD_QueueFileFirst, CMD_QueueFileLast, kAny, CmdOwnerStandIn, nullptr),
    ROW(CMD_QueueButtonFirst, CMD_QueueButtonLast, kAny, CmdOwnerStandIn, nullptr),
    ROW(CMD_QueueKeyFirst, CMD_QueueKeyLast, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_FileNew, kAny, CmdDocNew, nullptr),
    ONE(CMD_FileOpen, kAny, CmdDocOpen, nullptr),
    ONE(CMD_FileOpenObjs, Rule(D | R, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_FileClose, Rule(R, B), CmdDocClose, nullptr),
    ONE(CMD_FileSave, Rule(R | SF_CHANGED, D | B), CmdDrawTranslate, CmdDocSave),
    ONE(CMD_FileSaveAs, Rule(R, D | B), CmdDrawTranslate, CmdDocSave),
    ONE(CMD_FileExport, Rule(R, D | B), nullptr, CmdOwnerStandIn),
    ONE(CMD_FilePrint, Rule(R, D | B), CmdDrawTranslate, nullptr),
    ONE(CMD_FilePrintSetup, Rule(R, D | SF_PRINTING), CmdOwnerStandIn, nullptr),
    ONE(CMD_FileExit, kAny, CmdExit, nullptr),
    ONE(CMD_FileDraw, Rule(R, DBSF), CmdOwnerStandIn, nullptr),
    ONE(CMD_FilePaint, Rule(D | R, B), CmdOwnerStandIn, nullptr),
    ROW(CMD_FileSaveObjs, CMD_FileSaveObjsAs, Rule(R | SF_OHAS, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_FileAcquire, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_FileNoOp, kAny, CmdNothing, nullptr),
    ROW(CMD_PreferencesLast, CMD_PreferencesPlugins, kAny, CmdPreferences, nullptr),
    ROW(CMD_PreferencesObjects, CMD_PreferencesToolbar, kAny, CmdPreferences, nullptr),
    ONE(CMD_PreferencesCalib, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_PreferencesWarn, kAny, CmdPreferences, nullptr),
    ONE(CMD_PreferencesCMYK, Rule(R | SF_CMYK, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_PreferencesKeyboard, kAny, CmdPreferences, nullptr),
    ONE(CMD_FilePhotoCDImport, kAny, nullptr, CmdOwnerStandIn),
    ROW(CMD_FileOpenObjsNamed, CMD_FileImportAI, Rule(D | R, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_FileSaveSelObjs, Rule(D | R | SF_OSEL, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_FileSaveClose, Rule(R, D | B), nullptr, CmdDocSave),
    ROW(CMD_FileMergeObjs, CMD_FileNewObjs, Rule(D | R, B), CmdOwnerStandIn, nullptr),
    ROW(CMD_FileAlphaSave, CMD_FileAlphaIntersect, Rule(R, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_FileClipboardLoad, Rule(0, S | SF_CB), CmdOwnerStandIn, nullptr),
    ROW(CMD_FileClipboardSave, CMD_FileClipboardClear, Rule(SF_CI, S | SF_CB), CmdOwnerStandIn, nullptr),
    ONE(CMD_FileClipboardCopySys, Rule(SF_CI, SF_WO | SF_CB), CmdOwnerStandIn, nullptr),
    ONE(CMD_FileClipboardSysCopy, Rule(SF_CFDIB, SF_WO | SF_CB), CmdOwnerStandIn, nullptr),
    ONE(CMD_FilePageSetup, Rule(R, D | SF_PRINTING), CmdOwnerStandIn, nullptr),
    // Entering and leaving draw mode belong to the objects; until they exist
    // an image simply stays in paint mode.
    ROW(CMD_EnterDrawMode, CMD_LeaveDrawMode, kAny, CmdNothing, nullptr),
    ONE(CMD_FileOpenNamed, kAny, CmdOpenNamed, nullptr),
    ONE(CMD_FileThumbnails, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_EditUndo, Rule(0, 0, Undo), nullptr, CmdUndoRedo),
    ONE(CMD_EditRedo, Rule(R | U, D | BSF | SF_NOREDO), nullptr, CmdUndoRedo),
    ROW(CMD_EditCut, CMD_EditCopy, Rule(0, 0, CutCopy), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditPaste, Rule(0, 0, Paste), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditDupe, Rule(0, 0, Dupe), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditClear, Rule(0, 0, Clear), CmdClearCancel, CmdOwnerStandIn),
    ONE(CMD_EditCrop, Rule(R | L | A, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditApplyTool, Rule(0, 0, ApplyTool), CmdDrawTranslate, CmdOwnerStandIn),
    ONE(CMD_EditApplyFull, Rule(0, 0, ApplyFull), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditSelectAll, Rule(D | SF_OHAS, 0), nullptr, nullptr),
    ROW(CMD_EditDeselectAll, CMD_EditSelectPrev, Rule(D | SF_OSEL, 0), nullptr, nullptr),
    ONE(CMD_EditText, Rule(D | SF_OSEL | SF_OTEXT, 0), nullptr, nullptr),
    ONE(CMD_EditApplyUndo, Rule(R | L | A | U, DBSF | SF_NOUNDO), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditApplyUndoFull, Rule(R | U, DBSF | SF_NOUNDO), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditPasteInternal, kAny, CmdDrawTranslate, CmdOwnerStandIn),
    ONE(CMD_EditPasteFile, Rule(R, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditPasteAtOffset, kAny, nullptr, CmdOwnerStandIn),
    ONE(CMD_EditPasteSystem, Rule(0, 0, PasteSystem), CmdPasteSystem, CmdOwnerStandIn),
    ONE(CMD_EditPasteFrame, kAny, nullptr, CmdOwnerStandIn),
    ONE(CMD_EditCancel, Rule(0, 0, Cancel), CmdClearCancel, CmdOwnerStandIn),
    ONE(CMD_EditUndoSuspend, Rule(R | SF_UNDOSTORE | U, B), CmdUndoSuspend, nullptr),
    ONE(CMD_EditUndoFlush, Rule(0, 0, UndoFlush), CmdOwnerStandIn, nullptr),
    ONE(CMD_EditUndoResume, Rule(R | SF_UNDOSTORE | U, B), CmdUndoSuspend, nullptr),
    ONE(CMD_EditQueueEdit, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_EditQueueRecord, Rule(0, D), CmdOwnerStandIn, nullptr),
    ONE(CMD_EditQueuePlay, Rule(SF_QLOADED, 0), CmdOwnerStandIn, nullptr),
    ONE(CMD_EditQueueSuspend, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_EditQueueResume, Rule(SF_QSUSPENDED, 0), CmdOwnerStandIn, nullptr),
    ONE(CMD_EditQueueCancel, Rule(0, 0, QueueCancel), CmdOwnerStandIn, nullptr),
    ONE(CMD_EditCopySystem, Rule(R, DBSF | SF_WO), nullptr, CmdOwnerStandIn),
    ONE(CMD_EditPasteFrom, kAny, nullptr, CmdOwnerStandIn),
    ONE(CMD_EditCopyInternal, Rule(R, DBSF | SF_CB), nullptr, CmdOwnerStandIn),
    ONE(CMD_ExecUser, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_WindowRefresh, Rule(R, 0), CmdRefresh, nullptr),
    ROW(CMD_FlipHorz, CMD_FlipVert, Rule(0, 0, Flip), CmdOwnerStandIn, nullptr),
    ROW(CMD_FlipHorzLeft, CMD_FlipVertBottom, Rule(0, 0, Flip), CmdOwnerStandIn, nullptr),
    ROW(CMD_ViewPage, CMD_View1to1, Rule(R, B), CmdOwnerStandIn, nullptr),
    ROW(CMD_ViewZoomFirst, CMD_ViewZoomLast, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_ViewZoomIn, Rule(R | SF_ZOOMIN, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_ViewZoomOut, Rule(R | SF_ZOOMOUT, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_ViewFull, Rule(0, SF_OB), CmdViewFull, nullptr),
    ROW(CMD_ViewGrid, CMD_ViewRulers, Rule(0, B), CmdOwnerStandIn, nullptr),
    ROW(CMD_EfxGlow, CMD_EfxShadow, Rule(R, D | B | F), nullptr, CmdEffect),
    ROW(CMD_EfxImageControl, CMD_EfxPixellate, Rule(R, D | B | F), nullptr, CmdEffect),
    ROW(CMD_EfxPointillize, CMD_EfxMosaic, Rule(R | SF_DIBSECTION, D | B | F), nullptr, CmdEffect),
    ONE(CMD_EfxDisplace, Rule(R | SF_LINKED | U | SF_UNDOSTORE, D | B | SF_UNDOOFF | F), nullptr, CmdEffect),
    ONE(CMD_EfxMotion, Rule(R, D | B | F), nullptr, CmdEffect),
    ROW(CMD_FilterBlur, CMD_FilterCustom, Rule(R, D | B | F), nullptr, CmdFilter),
    ROW(CMD_ImageAlphaMask, CMD_ImageColorPlane, Rule(R, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_ImageResizeRotate, Rule(0, D | S | F), nullptr, CmdOwnerStandIn),
    ROW(CMD_ImageWarp, CMD_ImageShade, Rule(0, 0, Warp), nullptr, CmdOwnerStandIn),
    ONE(CMD_ImageTrace, Rule(R | L, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_ImageWarpApply, Rule(0, 0, Warp), nullptr, CmdOwnerStandIn),
    ONE(CMD_RenderObjects, kAny, CmdOwnerStandIn, nullptr),
    ROW(CMD_CalculateNormal, CMD_CalculateSubtractTarget, Rule(R, B | D), CmdCalculate, nullptr),
    ONE(CMD_WindowLink, Rule(R | SF_TWOFREE, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_WindowUnlink, Rule(R | SF_LINKED, B), CmdOwnerStandIn, nullptr),
    ROW(CMD_WindowTile, CMD_WindowCascade, Rule(R, B | SF_OB | SF_FULL), CmdMdi, nullptr),
    ONE(CMD_WindowArrange, Rule(R, B | SF_OB), CmdMdi, nullptr),
    ONE(CMD_WindowCloseAll, Rule(R, B | SF_OB), CmdCloseAll, nullptr),
    ONE(CMD_WindowShowBrushes, Rule(0, D), CmdOwnerStandIn, nullptr),
    ROW(CMD_WindowShowColorBar, CMD_WindowShowToolbar, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_WindowShowLassoEdit, Rule(0, D), CmdOwnerStandIn, nullptr),
    ONE(CMD_WindowShowToolbox, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_WindowShowStatusbar, kAny, CmdStatusbar, nullptr),
    ONE(CMD_WindowShowTaskman, kAny, CmdTaskman, nullptr),
    ONE(CMD_WindowShowImageInfo, Rule(R, 0), CmdImageInfo, nullptr),
    ONE(CMD_CloseAll, kAny, CmdCloseAll, nullptr),
    ONE(CMD_WindowRestore, Rule(R | SF_ICONMAX, B | SF_FULL), CmdMdi, nullptr),
    ONE(CMD_WindowShowLayers, Rule(D, 0), CmdOwnerStandIn, nullptr),
    ROW(CMD_WindowNext, CMD_WindowPrevious, Rule(SF_MANYWIN, 0), CmdMdi, nullptr),
    ONE(CMD_WindowPunch, Rule(R, B | D), CmdOwnerStandIn, nullptr),
    ROW(CMD_ArrangeFront, CMD_ArrangePush, Rule(D | SF_OSEL, 0), nullptr, nullptr),
    ONE(CMD_ArrangeGroup, Rule(D | SF_OMULTI, 0), nullptr, nullptr),
    ONE(CMD_ArrangeUngroup, Rule(D | SF_OSINGLE | SF_OGROUP, 0), nullptr, nullptr),
    ONE(CMD_ArrangeJoin, Rule(D | SF_OMULTI, 0), nullptr, nullptr),
    ONE(CMD_ArrangeBreak, Rule(D | SF_OSINGLE, 0, Break), nullptr, nullptr),
    ONE(CMD_ArrangeUnion, Rule(D | SF_OMULTI, 0), nullptr, nullptr),
    ONE(CMD_ArrangeCrop, Rule(D | SF_OCROP, 0), nullptr, nullptr),
    ONE(CMD_ArrangeUncrop, Rule(D | SF_OCLIPPED, 0), nullptr, nullptr),
    ONE(CMD_ArrangeDrill, Rule(D | SF_OCROP, 0), nullptr, nullptr),
    ROW(CMD_ViewOutline, CMD_ViewLayout, Rule(D, B), CmdToObjects, nullptr),
    ROW(CMD_EditPreviewRender, CMD_EditFinalRender, Rule(D | SF_OHAS, 0), nullptr, nullptr),
    ROW(CMD_HelpContents, CMD_HelpFind, kAny, CmdOwnerStandIn, nullptr),
    ONE(CMD_HelpAbout, kAny, CmdAbout, nullptr),
    ROW(CMD_HelpWhatsNew, CMD_HelpTutorial, kAny, CmdOwnerStandIn, nullptr),
    ROW(CMD_ExecPlugin, CMD_PluginLast, kAny, nullptr, CmdPlugin),
    ONE(CMD_LayersOptions, kAny, CmdOwnerStandIn, nullptr),
    ROW(CMD_FileOpenRecentFirst, CMD_FileOpenRecentLast, Rule(0, 0, Recent), CmdRecent, nullptr),
    ROW(CMD_LassoNodeDelete, CMD_LassoNodeCurv, kAny, CmdToObjects, nullptr),
    ONE(CMD_MaskOff, Rule(R, B), CmdMask, nullptr),
    ROW(CMD_MaskInside, CMD_MaskOutside, Rule(R, B | M), CmdMask, nullptr),
    ROW(CMD_MaskInvert, CMD_MaskErase, Rule(R, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_MaskShow, Rule(R, B), CmdOwnerStandIn, nullptr),
    ONE(CMD_LassoLoad, Rule(R, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_LassoSave, Rule(R | A, D | B), nullptr, CmdOwnerStandIn),
    ONE(CMD_LassoMerge, Rule(R | A, DBSF), nullptr, CmdOwnerStandIn),
    ONE(CMD_LassoSaveSelected, Rule(R | A | SF_OHASSEL, D | B), nullptr, CmdOwnerStandIn),
};

}  // namespace

const CommandEntry *FindCommand(int command) {
  const CommandEntry *end = kCommands + sizeof kCommands / sizeof kCommands[0];
  const CommandEntry *e =
      std::lower_bound(kCommands, end, command, [](const CommandEntry &row, int c) { return row.last < c; });
  return e != end && command >= e->first && command <= e->last ? e : nullptr;
}

const CommandEntry *CommandRows(int *count) {
  if (count) *count = (int)(sizeof kCommands / sizeof kCommands[0]);
  return kCommands;
}
