// The shutdown sequence once no image window is left: tool windows, the task
// manager, the modules' tables and locks, and the temporary files.
#include "core/commands/command.h"
#include "core/app/ctllib.h"
#include "core/display/display.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/util/pixel.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "formats/library/importlib.h"
#include "formats/photocd/photocd.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cstdlib>
#include <cstring>
#include "core/app/frameparts.h"

// Runs its teardown calls once, top to bottom, and checks no result; only the spill files hang on
// a condition. The queue closes before the tool windows go, and the task manager and band workers
// end before mutexes, tables and buffers are released. A new step that frees data the band workers
// use belongs after EndBandWorkers.
void ShutdownSequence() {
  QueueCloseAll();
  DestroyBrushPanel();
  DestroyFillsPanel();
  DestroyMagicPanel();
  DestroyTransparencyPanel();
  DestroySoftnessPanel();
  DestroyToolbox();
  DestroyToolbar();
  DestroyLassoBox();
  DestroyBrushToolbox();
  DestroyDensitometer();
  DestroyNodeBox();
  DestroyLayersPalette();
  CloseTaskManager();
  EndBandWorkers();
  CloseImportLibMutex();
  ClosePhotoCDMutex();
  InitMonitorCalibration(0);
  LoadSaveDefaultGuides(0);
  UnregisterRulerClass();
  LoadSaveBrushFile(0);
  ToolEffectSetup(nullptr, &g_brushStroke, 10);
  FreeBitmapTable();
  // Comes before InitClipboard, which gets the variable's address and so can change the handle
  // passed by value here.
  ReleaseSystemClipboard(g_clipboardWindow);
  InitClipboard(&g_clipboardWindow, 0);
  FreeQueueLines(g_queueContext);
  EnumImageWindows(nullptr, 0, 0);
  InitCMYKTables(0);
  InitThreadOptions(0);
  ThreadContext &tc = TC();
  free(tc.taskRow1);
  free(tc.taskRow2);
  // tc is a reference, so the nulls land in the context itself and a repeated free would do
  // nothing.
  tc.taskRow1 = tc.taskRow2 = nullptr;
  if (g_VMMType == 0) {
    DeleteImageSpillFile();
    DeleteUndoSpillFile();
    CloseClipboardSpillFile();
  }
  FreeRandomTable();
  DebugDisconnect();
}
