// Program-wide state of the user-interface thread: the frame, the MDI client,
// the menus, the private frame messages and the locks created at start-up.
#pragma once
#include "core/runtime/runtime.h"

// Private frame messages; the numbers are part of the interface.
enum : UINT {
  UM_TOOLDEACTIVATE = 0x5F5,  // 1525: the pane's image window is losing the activation
  UM_TOOLACTIVATE = 0x5F6,    // 1526: ... gaining it (ToolNotify)
  UM_FINISHGESTURE = 0x5F7,   // 1527: finish the current tool's pending stroke
  UM_IMAGECHANGED = 0x5F8,    // 1528: lParam image window
  UM_RUNONUITHREAD = 0x5F9,   // 1529: wParam record, lParam routine
  UM_HELPKEY = 0x5FB,         // 1531
  UM_POSTCOMMAND = 0x5FC,     // 1532: wParam command, lParam QueueContext
  UM_TABLETINFO = 0x7FF6,
};
typedef void (*UiThreadRoutine)(void *record);
// Whether the calling thread is the frame's (false while there is no frame).
bool OnFrameThread();
// Runs routine(record) on the frame's thread: at once when called there (or
// when nothing can be posted), else posted, and the caller goes on. For
// tool-window updates from task and queue threads, which would otherwise wait
// for the frame's thread to take each message they send.
void RunOnFrameThread(UiThreadRoutine routine, void *record);

// Window class names.
#define FRAMECLASS "FRAMECLASS"
#define CHILDCLASS "CHILDCLASS"
#define CHILDIMAGECLASS "CHILDIMAGECLASS"
#define FIRST_MDI_CHILD_ID 10000

extern HINSTANCE g_instance;
extern HWND g_frame;
extern HWND g_mdiClient;
extern HMENU g_mainMenu;
extern HMENU g_drawMenu;
extern HMENU g_windowMenu;  // the main menu's window submenu
extern HACCEL g_accelerators;
extern DWORD g_windowsVersion;  // GetVersion()
extern int g_newShell;          // Windows major version 4 or more
extern UINT g_helpContext;
extern char g_frameTitle[256];  // product name and platform suffix
extern char g_helpFile[MAX_PATH];
extern char g_tutorialHelpFile[MAX_PATH];
extern char g_settingsFile[MAX_PATH];
extern char g_startupQueue[MAX_PATH];
extern int g_startupQueueFlag;
extern char g_spillName[MAX_PATH];  // the three temporary-file names
extern char g_undoName[MAX_PATH];
extern char g_clipName[MAX_PATH];
extern int g_exitCode;
extern int g_fullScreen;
extern HWND g_modelessDialog;  // gets messages first in the loop
// A modeless window's WM_ACTIVATE (wParam given): the active one is
// g_modelessDialog, so that it gets the dialog keys and gives the help context.
void TrackModelessDialog(HWND window, WPARAM activation);

extern CritSec g_imageMemoryLock;  // row stores, spill files, undo, caches, window list
extern CritSec g_objectsLock;      // object layers' paint and view copies
extern CritSec g_dialogLock;       // one options or file dialog at a time

int IsNewShell();
// The "Windows Version Info" box: the system's platform, version and build.
void ShowWindowsVersion(HWND owner);

// Tool windows; each is created and destroyed by its own module, null while
// absent. Kept together because enabling, colour changes and full screen walk them.
struct ToolWindows {
  HWND toolbox, lassoBox, brushToolbox, taskManager, layersPalette, densitometer, nodeBox;
  HWND brushPanel, fillsPanel, magicPanel, transparencyPanel, softnessPanel;
  HWND statusBar, colorBar, toolbar, splash;
};
extern ToolWindows g_tools;
