// Start-up, the frame window, the command line and single instance, dropped
// files, full screen, F1 help, the frame title and the ordered shutdown.
#pragma once
#include "core/app/app.h"
#include "core/memory/imagerec.h"
#include <string>
#include <vector>

int ZadiriMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int ActivatePreviousInstance(const char *semaphore, const char *className, const char *title, const char *commandLine);
// handedOver: the names came from another start of the program, whose ".INI"
// must not replace this instance's settings file.
int ParseCommandLine(const char *text, int handedOver = 0);
void OpenCommandLineFiles();
const std::vector<std::string> &CommandLineNames();
int HandleCopyData(WPARAM wParam, const COPYDATASTRUCT *data);  // 1 when the command line was taken
void HandleDroppedFiles(HWND window, HDROP drop);

void ToggleFullScreen(HWND imageWindow);
void ApplyToolWindowSet(uint32_t *set, int apply);
// The frame's menu bar: the draw menu (draw 1) or the paint menu, with its
// Window menu as the MDI window list; in full screen the toolbox's menu too.
void SwitchFrameMenu(int draw);
void RefreshToolWindows(ImageRecord *record);
// The tool windows show the window's image as it is now: at once on the
// frame's thread, else by a notice posted to it (none while one for the same
// window still waits).
void NotifyImageChanged(HWND window);
void UpdateFrameTitle(char *out, size_t size);
// Where a window of width x height saved at (x, y) goes so that it lies on
// the screen (at its left or top when it is larger).
POINT PlaceOnScreen(int64_t x, int64_t y, int width, int height);
void RestoreFrameRect(const int32_t saved[4], int *left, int *top, int *width, int *height);
void SaveFrameRect(HWND window, int32_t saved[4]);

void InstallHelpKeyHook(int install);
void ShowContextHelp();
void SetMenuHelpContext(WPARAM wParam, LPARAM lParam);
void ShowHelpContext(UINT context);

ImageRecord *GetActiveImageRecord();

// Close all and the deferred exit.
void CloseAllImageWindows();

// The start-up sequence that runs once the frame exists and the settings are read.
int InitApplication();
