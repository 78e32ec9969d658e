// The program's persistent settings: one global variable per key of the
// settings file, each made from its entry in settingslist.h (grouped there by
// the subsystem that owns it), and the program folders. The file is read at
// start-up (ReadIniFile) and written at exit (WriteIniFile).
#pragma once
#include "platform/win.h"
#include "core/settings/settingsfile.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

struct ColorSwatch;

// The persisted part of the monitor calibration: its tables are built from
// these values at start, and no pointer of the live record reaches the file.
struct MonitorCalibrationSettings {
  int32_t state;                               // 1 = on
  int32_t selection;                           // 32411 black, 32412 midtone, 32413 white
  int32_t greyGamma;                           // 1-500, 100 linear
  int32_t black[3], gammaOffset[3], white[3];  // red, green, blue
  int32_t fileFormat;                          // 32419 table, 32420 text, 32421 converted table
};

// Every setting's variable, declared from its entry in the list.
#define SETTING(key, control, ctype, variable, ...) extern std::type_identity_t<ctype> variable;
#include "core/settings/settingslist.h"
#undef SETTING

// Program folders, each ending in "\" (filled before the settings file is read).
extern char g_programFolder[MAX_PATH];
extern char g_windowsFolder[MAX_PATH];
extern char g_queueFolder[MAX_PATH];        // a second queue folder, not a setting
extern char g_programFileFolder[MAX_PATH];  // one more folder, not a setting

// The settings table, sorted by key (CompareSettingKeys).
extern const SettingsRecord *const g_settingsTable;
extern const size_t g_settingsCount;

// The program folder (of the program file), the Windows folder, every default
// folder setting, the help file names prefixed with the program folder, and,
// when settingsFile (MAX_PATH characters) is empty, the default settings file.
void SetProgramFolders(char *settingsFile);
// Every default folder setting from a program folder ending in "\".
void SetDefaultFolders(const char *programFolder);
// Puts the drive and folder of base in front of path (size bytes), in place.
void PrefixProgramFolder(char *path, size_t size, const char *base);

// Sets the program folders and the default file name (settingsFile holds
// MAX_PATH characters), then reads the file when it exists.
void ReadIniFile(char *settingsFile);
// Commits pending preference edits and writes every key. 0, or -4 after the
// failure was shown; the old file is then left as it was.
int WriteIniFile(const char *settingsFile);

// The file operations behind them, for any table: reading answers 1 when the
// file was read, 0 when it does not exist or cannot be opened. Writing makes
// a new file beside the old one and replaces the old one only when the new one
// is complete: 0, or -4 after "%s %s" (file name, error text) was shown.
int ReadSettingsFile(const char *path, const SettingsRecord *table, size_t count);
int WriteSettingsFile(const char *path, const SettingsRecord *table, size_t count);
// Replaces path by the complete file temp where MoveFileEx is missing (as on
// Windows 95): the old file is renamed aside until the new one is in place.
// TRUE on success; otherwise the old file is back and GetLastError says why.
BOOL SwapFileIntoPlace(const char *temp, const char *path);
// Writes text as the whole of path through a new file beside it that
// replaces the old one only when complete: a failed write leaves the old file
// as it was. TRUE on success; otherwise GetLastError says why.
BOOL WriteFileReplacing(const char *path, const std::string &text);
