// The settings' variables with their built-in defaults, and the program folders.
#include "core/settings.h"
#include "core/options.h"
#include "core/runtime.h"
#include "resources/resource.h"
#include <cstring>

// Gives the settings their start values and works out the folders that depend on where the program
// runs. Variables without an initialiser start as zero or empty text. SetProgramFolders overwrites
// the plug-in folder, so a stored value has to be loaded after it.
int32_t g_MainWindowPosition[4];
int32_t g_MainWindowState = 0;
int32_t g_FullScreenItems = 0x80;
int32_t g_MaxImageWidth = 16384;
int32_t g_VMMType = 0;
int32_t g_VMBlockSize = 262144;
int32_t g_VICacheRows = 50;
int32_t g_MDIWindowColorRed, g_MDIWindowColorGrn, g_MDIWindowColorBlu;
int32_t g_ProcessorsInSystem = 0;
int32_t g_PriorityDefaultProcess = 32;
int32_t g_PriorityDefaultThread = -1;
int32_t g_RandomNumberSeed = 0;
int32_t g_StatusWindowVisible = 1;
int32_t g_TaskManagerVisible = 0;
int32_t g_WarningFlags = 214;
int32_t g_UndoEnabled = 1;
int32_t g_FileOpenMode, g_FileSaveMode;
char g_BackupFileExtension[16] = "BAK";
char g_AcceleratorKeys[2401];
int32_t g_QuickTipsShow = 1;
int32_t g_ToolboxVisible = 1, g_LassoEditVisible = 0, g_BrushToolboxVisible = 0, g_LayersToolboxVisible = 0;

int32_t g_FileSavePreAlloc = 0;
int32_t g_FileSaveWriteThrough = 0;
int32_t g_FileIOBufferSize = 65520;
char g_PluginFilePath[260];

char g_SpillFilePathClipboard[260];
int32_t g_ClipBoardFileMinSize = 262144, g_ClipBoardFileMaxSize = 2147483647, g_ClipBoardFileRemove = 1;

ColorSwatch g_PrimaryColor = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, {}};
ColorSwatch g_SecondaryColor = {255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}};
ColorSwatch g_CanvasColor = {255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}};

char g_programFolder[260];
char g_windowsFolder[260];

// The program folder (ending in "\"), the Windows folder and the default file
// name; the settings file itself is read and written by the settings module.
void SetProgramFolders(char *settingsFile) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A result equal to the buffer size means a truncated path, which is dropped like a failure,
  // since its last backslash could name the wrong folder.
  if (n == 0 || n >= sizeof path) path[0] = 0;
  char *cut = strrchr(path, '\\');
  // "C:\ZAN\APP.EXE" becomes "C:\ZAN\"; without a backslash the folder stays empty.
  if (cut) cut[1] = 0; else path[0] = 0;
  CopyText(g_programFolder, sizeof g_programFolder, path);
  UINT w = GetWindowsDirectoryA(g_windowsFolder, sizeof g_windowsFolder);
  // For a short buffer the call returns the size it needs, so this test covers that as well as
  // failure.
  if (w == 0 || w >= sizeof g_windowsFolder) g_windowsFolder[0] = 0;
  FormatText(g_PluginFilePath, sizeof g_PluginFilePath, "%sPLUGINS\\", g_programFolder);
  // Only an empty buffer gets the default name: a name already given is kept and null is skipped.
  // The buffer must hold MAX_PATH characters.
  if (settingsFile && !settingsFile[0]) FormatText(settingsFile, MAX_PATH, "%s%s", g_programFolder, GetResString(IDS_SETTINGSFILE));
}
