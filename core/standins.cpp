// Stand-ins for routines whose owners are not built yet, grouped by owner.
// Each does the honest least: nothing, or a plain "not available yet" for a
// command. A module that gets built removes its group from here.
#include "core/standins.h"
#include "core/commands/commandowners.h"
#include "core/display/display.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/util/pixel.h"
#include "core/settings/settings.h"
#include "core/memory/spill.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/memory/undo.h"
#include "core/display/view.h"
#include "effects/effects.h"
#include "formats/imagefile.h"
#include "formats/importlib.h"
#include "formats/metafile.h"
#include "formats/plugins.h"
#include "formats/formats.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"

int CommandNotAvailable(int command) {
  const char *name = SplitCommandHelp((UINT)command, 1);
  char what[256];
  if (name[0])
    CopyText(what, sizeof what, name);
  else
    FormatText(what, sizeof what, "Command %d", command);
  DebugPrintf("%s: not available yet", what);
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "%s is not available yet.", what);
  return 0;
}

// ---- Application core: status bar, tasks, image windows ----




// ---- Image files and acquisition ----

void ScanPlugins(const char *) {}
void CloseImportLibMutex() {}
// The outside image-format library, metafiles and plug-ins: nothing reads
// through them yet, so probes of their files find nothing.
int ImportLibFileInfo(const char *, ImageFileInfo *) { return ZE_NODRIVER; }
int ChooseImagePage(const char *, int *page, int) {
  if (page) *page = 0;
  return 0;
}
int MetafileFileInfo(const char *, ImageFileInfo *) { return ZE_NODRIVER; }
int RunPlugin(HWND, int command, int mode, const char *, void *) {
  if (mode != 2) CommandNotAvailable(command);
  return 0;
}
void ClosePhotoCDMutex() {}
int GetPluginIndex(int) { return -1; }  // no plug-ins are registered yet
int GetPluginKind(int) { return 0; }

// ---- Masks and effects ----

int SetWindowLink(WindowLinkRecord *, int) { return 0; }  // no window links exist yet
HWND WindowLinkSource(const WindowLinkRecord *) { return nullptr; }
int EffectOptionsDialog(HWND, int command) { return CommandNotAvailable(command); }

// ---- Painting and compositing ----

BrushStroke g_brushStroke;
uint32_t g_toolControllerState;
HWND g_clipboardWindow;
BitmapEntry *g_bitmapTable;
int32_t g_bitmapCount;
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
void RestoreDensitometer() {}
void ShowDensitometer() {}
void DestroyDensitometer() {}
int ToolEffectSetup(HWND, BrushStroke *, int) { return 0; }
void FreeBitmapCallback(int32_t) {}
int FillState(HWND, int) { return 0; }  // no fill tool records exist yet
int CurrentFillKind() { return CMD_FillsSeed; }  // seed fill until the fill tool keeps its kind
// No paste floats and the internal clipboard stays empty until painting exists.
int GetFloatingState(ImageRecord *) { return 0; }
int IsClipboardTaskBusy() { return 0; }
int ClipboardHoldsImage() { return 0; }
int ClipboardIsEmpty() { return 1; }
int ClipboardMirrorsSystem() { return 0; }
int IsFillActive(ImageRecord *) { return 0; }

// ---- Vector objects ----

int TextTypingActive;
void ObjApplyPreferences() {}
void ShowLayersPalette() {}
void HideLayersPalette() {}
void DestroyLayersPalette() {}
LRESULT ObjChildMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }
// No object layers yet: nothing is selected, fillable or undoable.
int ObjAnySelected(ImageRecord *) { return 0; }
int ObjCanUndo(ImageRecord *) { return 0; }
int ObjCanPaste(ImageRecord *) { return 0; }
int ObjLayerHasObjects(ImageRecord *) { return 0; }
int ObjHasSelection(ImageRecord *) { return 0; }
int ObjMultipleSelected(ImageRecord *) { return 0; }
int ObjSingleSelected(ImageRecord *) { return 0; }
int ObjSelectedIsText(ImageRecord *) { return 0; }
int ObjSelectedIsGroup(ImageRecord *) { return 0; }
int ObjSelectedIsJoined(ImageRecord *) { return 0; }
int ObjSelectedIsClipped(ImageRecord *) { return 0; }
int ObjCanCrop(ImageRecord *) { return 0; }
int ObjAnyFillable(ImageRecord *) { return 0; }
int IsOutlineView(ImageRecord *) { return 0; }
int InitImageLayers(ImageRecord *, int) { return 1; }  // no object layers yet: nothing to make
void ObjFreeLayer(ImageRecord *) {}

// ---- Geometry and colour calibration ----

int32_t MonitorGammaPercent = 100;
void InitMonitorCalibration(int) {}
void InitCMYKTables(int) {}
int IsCalibrationOn() { return 0; }
int IsWarpReady() { return 0; }  // no warp mesh yet
// No monitor calibration yet: display rows pass unchanged.
uint8_t *CalibrateBuffer(uint8_t *row, int, int, int) { return row; }

// ---- Macro queue, printing and browsing ----

char g_queueHelpKeyword[256];
int QueueLog(QueueContext *, int, const char *text, const char *caption) {
  DebugPrintf("Queue log: %s: %s", caption ? caption : "", text ? text : "");
  return 0;
}
int QueueRecord(HWND, QueueContext *, int, int, int) { return 0; }
int IsImagePrinting(ImageRecord *) { return 0; }  // nothing prints yet
void QueueCloseAll() {}
void FreeQueueLines(QueueContext *) {}
int QueueOpenAndPlay(HWND, const char *path) {
  DebugPrintf("Queue '%s'", path ? path : "");
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "Playing queue '%s' is not available yet.", path ? path : "");
  return 0;
}
int QueueStop(ImageRecord *) { return 0; }
int IsQueueRunning() { return 0; }
int IsQueueSuspended() { return 0; }
HWND SetQueueWindow(HWND) { return nullptr; }
void DefaultCaptionFont(LOGFONTA *, int) {}
int AllocPageSetup(ImageRecord *record, int create) {
  if (!create && record) record->PageSetup = nullptr;
  return 0;
}

// ---- Panels, palettes and preferences ----

ColorSwatch g_defaultPalette[256];
void ShowSplash(HWND, int) {}
void SetSplashText(const char *, ...) {}
void ExpandRGBPalette(ColorSwatch *) {}
void InstallTipHook(int) {}
void RefreshColorBar() {}
void ShowHideToolbar(HMENU) {}
void ShowHideColorBar() {}
int LayoutToolbar(int) { return 0; }
int ResizeToolbar(HWND, UINT, WPARAM, LPARAM) { return 0; }
int LayoutColorBar(HWND, int, int) { return 0; }
void ShowToolbox() {}
void HideToolbox() {}
void DestroyToolbox() {}
void ShowLassoBox() {}
void HideLassoBox() {}
void DestroyLassoBox() {}
void CreateNodeBox() {}
void DestroyNodeBox() {}
void CreateBrushPanel(HWND, int) {}
void CreateFillsPanel(HWND, int) {}
void CreateMagicPanel(HWND, int) {}
void CreateTransparencyPanel(HWND, int) {}
void CreateSoftnessPanel(HWND, int) {}
void DestroyBrushPanel() {}
void DestroyFillsPanel() {}
void DestroyMagicPanel() {}
void DestroyTransparencyPanel() {}
void DestroySoftnessPanel() {}
void LoadSaveDefaultGuides(int) {}
void InitGridAndGuideDefaults() {}
int AllocImageGrid(ImageRecord *, int) { return 0; }    // no grid record until the grid exists
int AllocImageGuides(ImageRecord *, int) { return 0; }  // no guides record until the rulers exist
void CommitPrefsEdits(int) {}
void ClearPrefsEdits() {}
void PlayWarningSound() {}
void UpdateToolboxButtons(ImageRecord *) {}
void UpdateToolboxMaskButtons(ImageRecord *) {}
void UpdateLassoBox(ImageRecord *) {}
void UpdateToolbarStates(ImageRecord *) {}
void UpdateToolboxColorWells() {}
int AddRulerThickness(ImageRecord *, int *, int *) { return 0; }  // no rulers yet
void DrawGridAndGuides(ImageRecord *, const RECT *) {}
int PixelToRulerUnits(ImageRecord *, int *, int) { return 0; }  // pixels until the rulers have units
int AskNewImage(NewImageRequest *q) {
  OptionBlock *o = Options();
  *q = NewImageRequest{};
  q->Width = g_NewImagePixels[0] > 0 ? g_NewImagePixels[0] : 640;
  q->Height = g_NewImagePixels[1] > 0 ? g_NewImagePixels[1] : 480;
  q->BitsPerPixel = 24;
  q->Resolution[0] = q->Resolution[1] = g_NewImageDpi > 0 ? g_NewImageDpi : 72;
  q->ColorModel = o && o->words[OB_COLORMODEL] == COLORMODEL_CMYK ? COLORMODEL_CMYK : COLORMODEL_RGB;
  if (o) q->Paper = o->canvas;
  return 1;
}
void ShowAboutBox(HWND) { CommandNotAvailable(CMD_HelpAbout); }
void OpenPreferences(HWND, int command) { CommandNotAvailable(command); }
int IsAutoApplyOn() { return 0; }
int IsGridShown(ImageRecord *) { return 0; }
int AreRulersShown(ImageRecord *) { return 0; }
int PickColor(HWND, ColorSwatch *, ColorSwatch *) { return CommandNotAvailable(CMD_ColorPrimary); }
