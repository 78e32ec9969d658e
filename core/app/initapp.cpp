// The application's initialisation, run once the frame exists and the
// settings are read: memory, spill files, options, tools and tool windows.
#include "core/app/ctllib.h"
#include "core/display/display.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/util/pixel.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "formats/plugins/plugins.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstdlib>

int InitApplication() {
  // 1-2. Display row cache, screen cache, image memory.
  SetCCRowCacheLimit(g_VICacheRows);
  InitScreenCache();
  SetSplashText("%s", GetResString(IDS_SPLASH_MEMORY));
  if (!AllocVIHeap()) {
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }

  // 3. The user-interface thread's scratch rows.
  ThreadContext &tc = TC();
  size_t rowBytes = (size_t)(g_MaxImageWidth > 0 ? g_MaxImageWidth : 1) * 5;
  tc.taskRow1 = (uint8_t *)calloc(rowBytes, 1);
  tc.taskRow2 = (uint8_t *)calloc(rowBytes, 1);
  if (!tc.taskRow1 || !tc.taskRow2) {
    free(tc.taskRow1);
    free(tc.taskRow2);
    tc.taskRow1 = tc.taskRow2 = nullptr;
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }

  // 4. The default palette, and the screen's aspect unless the settings give one.
  ExpandRGBPalette(g_defaultPalette);
  if (g_AspectScreen == 0 && g_screen) g_AspectScreen = (int16_t)g_screen->aspect;

  // 5. Spill files.
  if (g_VMMType == 0) {
    SetSplashText("%s", GetResString(IDS_SPLASH_SPILLFILE));
    if (CreateImageSpillFile() != 0) return 0;
    SetSplashText("%s", GetResString(IDS_SPLASH_UNDOFILE));
    if (CreateUndoSpillFile() != 0) return 0;
    SetSplashText("%s", GetResString(IDS_SPLASH_CLIPFILE));
    if (OpenClipboardSpillFile() != 0) return 0;
  }

  // 6. The tablet: without it, pressure cannot drive density or size.
  if (!TabletIsOpen())
    g_BrushOptionsFlag &= ~0x180;
  else
    SetSplashText("%s", GetResString(IDS_SPLASH_WINTAB));

  // 7. The options and dialog locks exist for the program's life.

  // 8. Caption fonts of page setup and thumbnail printing follow the device.
  DefaultCaptionFont(&g_PageSetupFontStruct, g_PageSetupFontSize);
  DefaultCaptionFont(&g_ThumbPrtOptsFontStruct, g_ThumbPrtOptsFontSize);

  // 9. The user-interface thread's options.
  if (!InitThreadOptions(1)) {
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }

  // 10. Clipboard, brushes, primary colour.
  InitClipboard(&g_clipboardWindow, 1);
  LoadSaveBrushFile(1);
  BuildBrushCurves();
  g_brushStroke.color = g_PrimaryColor;

  // 11. Guides, calibration, grid and ruler units.
  LoadSaveDefaultGuides(1);
  InitMonitorCalibration(1);
  InitGridAndGuideDefaults();
  InitCMYKTables(1);

  // 12. Pending preference edits.
  DiscardPrefsEdits();

  // 13. Plug-ins.
  ScanPlugins(g_PluginFilePath);
  SetSplashText("%s", GetResString(IDS_SPLASH_TOOLS));

  // 14. Toolbar, status bar and colour bar, and the frame laid out between them.
  ShowHideToolbar(g_mainMenu);
  ToggleStatusBar();
  ShowHideColorBar();
  RECT r;
  GetClientRect(g_frame, &r);
  SendMessageA(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  RedrawWindow(g_frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

  // 15. Tool windows.
  ShowToolbox();
  CreateBrushPanel(g_tools.toolbox, CMD_ToolsBrush);
  CreateFillsPanel(g_tools.toolbox, CMD_ToolsFills);
  CreateMagicPanel(g_tools.toolbox, CMD_ToolsMagic);
  CreateTransparencyPanel(g_tools.toolbox, CMD_ToolsTransparency);
  CreateSoftnessPanel(g_tools.toolbox, CMD_ApplyEfx);
  // Each of these creates its window and shows it when its setting says so;
  // the full-screen view records the shown ones as the normal set when it begins.
  ShowLassoBox();
  ShowBrushToolbox();
  RestoreDensitometer();
  CreateNodeBox();
  ShowLayersPalette();
  ShowTaskManager();

  // 16-17. Tips, recent files, objects, processors.
  if (g_QuickTipsShow == 1) InstallTipHook(1);
  BuildRecentFileMenus();
  RemoveLeftoversBesideRecentFiles();
  SetSplashText("%s", "");
  ObjApplyPreferences();
  GetProcessorCount();

  // 18. The random-number table.
  if (!BuildRandomTable(g_RandomNumberSeed)) ReportError(ZE_NOMEM, GetResString(IDS_RANDOMTABLE));
  return 1;
}
