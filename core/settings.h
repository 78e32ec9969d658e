// The program's persistent settings: one global variable per key of the
// settings file. The table that names them, and the reader and writer of the
// file, live in the settings module; each subsystem's code reads its own keys.
#pragma once
#include <cstdint>

struct ColorSwatch;

// Application core.
extern int32_t g_MainWindowPosition[4];   // left, top, right, bottom
extern int32_t g_MainWindowState;
extern int32_t g_FullScreenItems;
extern int32_t g_MaxImageWidth;
extern int32_t g_VMMType;
extern int32_t g_VMBlockSize;
extern int32_t g_VICacheRows;
extern int32_t g_MDIWindowColorRed, g_MDIWindowColorGrn, g_MDIWindowColorBlu;
extern int32_t g_ProcessorsInSystem;
extern int32_t g_PriorityDefaultProcess;
extern int32_t g_PriorityDefaultThread;
extern int32_t g_RandomNumberSeed;
extern int32_t g_StatusWindowVisible;
extern int32_t g_TaskManagerVisible;
extern int32_t g_WarningFlags;
extern int32_t g_UndoEnabled;
extern int32_t g_FileOpenMode, g_FileSaveMode;
extern char g_BackupFileExtension[16];
extern char g_AcceleratorKeys[2401];

// Panels: the tool colours.
extern ColorSwatch g_PrimaryColor, g_SecondaryColor, g_CanvasColor;

extern int32_t g_QuickTipsShow;
extern int32_t g_ToolboxVisible, g_LassoEditVisible, g_BrushToolboxVisible, g_LayersToolboxVisible;

// Image files.
extern int32_t g_FileSavePreAlloc;
extern int32_t g_FileSaveWriteThrough;
extern int32_t g_FileIOBufferSize;
extern char g_PluginFilePath[260];

// Painting: the clipboard spill file.
extern char g_SpillFilePathClipboard[260];
extern int32_t g_ClipBoardFileMinSize, g_ClipBoardFileMaxSize, g_ClipBoardFileRemove;

// Program folders (filled before the settings file is read).
extern char g_programFolder[260];
extern char g_windowsFolder[260];

void SetProgramFolders(char *settingsFile);
void ReadIniFile(char *settingsFile);
int WriteIniFile(const char *settingsFile);
