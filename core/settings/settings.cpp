// The program folders and the settings file on disk: read at start-up,
// written at exit through a new file that replaces the old one only when it
// is complete.
#include "core/settings/settings.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "core/util/paths.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <string>

char g_programFolder[MAX_PATH];
char g_windowsFolder[MAX_PATH];
char g_queueFolder[MAX_PATH];
char g_programFileFolder[MAX_PATH];

// ---- Program folders ----

void PrefixProgramFolder(char *path, size_t size, const char *base) {
  if (!path || !base || size == 0) return;
  std::string joined = PathFolder(base) + path;
  CopyText(path, size, joined.c_str());
}

void SetDefaultFolders(const char *programFolder) {
  static const struct {
    char *setting;
    const char *subfolder;
  } kFolders[] = {
      {g_PluginFilePath, "PLUGINS\\"}, {g_FilterBrowsePath, "FILTERS\\"},
      {g_FilterFilePath, "FILTERS\\"}, {g_LutFilePath, ""},
      {g_BrushFilePath, "BRUSHES\\"},  {g_LassoFilePath, ""},
      {g_ObjectFilePath, ""},          {g_WarpFilePath, ""},
      {g_QueueFilePath, "QUEUES\\"},   {g_ThumbnailCatalogPath, "TNCATLOG\\"},
      {g_PaletteFilePath, "COLORS\\"}, {g_queueFolder, "QUEUES\\"},
      {g_programFileFolder, ""},
  };
  for (const auto &f : kFolders) FormatText(f.setting, MAX_PATH, "%s%s", programFolder, f.subfolder);
}

// A help file named without a folder lives in the program folder.
static void PlaceHelpFile(char *name) {
  if (name[0] && PathFolder(name).empty()) {
    std::string joined = std::string(g_programFolder) + name;
    CopyText(name, MAX_PATH, joined.c_str());
  }
}

void SetProgramFolders(char *settingsFile) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) path[0] = 0;
  CopyText(g_programFolder, sizeof g_programFolder, PathFolder(path).c_str());
  UINT w = GetWindowsDirectoryA(g_windowsFolder, sizeof g_windowsFolder);
  if (w == 0 || w >= sizeof g_windowsFolder) g_windowsFolder[0] = 0;
  SetDefaultFolders(g_programFolder);
  PlaceHelpFile(g_helpFile);
  PlaceHelpFile(g_tutorialHelpFile);
  if (settingsFile && !settingsFile[0])
    FormatText(settingsFile, MAX_PATH, "%s%s", g_programFolder, GetResString(IDS_SETTINGSFILE));
}

// ---- The settings file ----

// Larger files are not settings files; what lies beyond is not read.
static const DWORD kMostSettingsBytes = 16u << 20;

// A file saved by an editor as Unicode (UTF-16 of either byte order, or UTF-8,
// each with its byte-order mark) becomes the 8-bit text the parser reads. Keys
// are ASCII; a value the code page cannot show keeps what the conversion
// makes of it. Text without a mark is taken as it is.
static void SettingsTextAsAnsi(std::string &text) {
  const unsigned char *b = (const unsigned char *)text.data();
  const size_t n = text.size();
  std::wstring wide;
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool big = b[0] == 0xFE;
    wide.resize((n - 2) / 2);
    for (size_t i = 0; i < wide.size(); i++) {
      const unsigned char *u = b + 2 + 2 * i;
      wide[i] = (wchar_t)(big ? (u[0] << 8 | u[1]) : (u[1] << 8 | u[0]));
    }
  } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    int count = MultiByteToWideChar(CP_UTF8, 0, text.data() + 3, (int)(n - 3), nullptr, 0);
    wide.resize(count > 0 ? (size_t)count : 0);
    if (count > 0) MultiByteToWideChar(CP_UTF8, 0, text.data() + 3, (int)(n - 3), wide.data(), count);
  } else {
    return;
  }
  int count =
      wide.empty() ? 0 : WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
  text.assign(count > 0 ? (size_t)count : 0, '\0');
  if (count > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), text.data(), count, nullptr, nullptr);
}

int ReadSettingsFile(const char *path, const SettingsRecord *table, size_t count) {
  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 0;
  DWORD high = 0, size = GetFileSize(file.get(), &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
  if (high || size > kMostSettingsBytes) size = kMostSettingsBytes;
  std::string text(size, '\0');
  DWORD got = 0;
  if (size && !ReadFile(file.get(), text.data(), size, &got, nullptr)) got = 0;
  text.resize(got);
  SettingsTextAsAnsi(text);
  ReadSettingsText(table, count, text.data(), text.size());
  return 1;
}

BOOL SwapFileIntoPlace(const char *temp, const char *path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return MoveFileA(temp, path);
  // As a replacing move refuses it: a rename would carry the read-only file
  // off under another name, where it could not be deleted.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::string folder = PathFolder(path);
  char aside[MAX_PATH];
  // A bare name lies in the current folder.
  if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "ZAO", 0, aside)) return FALSE;
  DeleteFileA(aside);  // only its unique name is wanted
  if (!MoveFileA(path, aside)) return FALSE;
  if (!MoveFileA(temp, path)) {
    DWORD error = GetLastError();
    MoveFileA(aside, path);
    SetLastError(error);
    return FALSE;
  }
  DeleteFileA(aside);
  return TRUE;
}

// Writes the whole text into a new file and closes it; TRUE when all of it is on disk.
static BOOL WriteWholeFile(const char *name, const std::string &text) {
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  BOOL ok = TRUE;
  for (size_t done = 0; ok && done < text.size();) {
    DWORD chunk = (DWORD)std::min<size_t>(text.size() - done, 1u << 20), wrote = 0;
    ok = WriteFile(h, text.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
    done += wrote;
  }
  if (ok) ok = FlushFileBuffers(h);
  DWORD error = ok ? NO_ERROR : GetLastError();
  if (!CloseHandle(h) && ok) return FALSE;
  SetLastError(error);
  return ok;
}

BOOL WriteFileReplacing(const char *path, const std::string &text) {
  // The new file goes into the same folder, so that the replacement is a rename.
  const std::string folder = PathFolder(path);
  char temp[MAX_PATH];
  BOOL ok = FALSE;
  if (folder.size() >= MAX_PATH - 14)
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
  else
    ok = GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "ZAN", 0, temp);  // a bare name: here
  if (ok) {
    ok = WriteWholeFile(temp, text);
    if (ok) {
      ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      if (!ok && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) ok = SwapFileIntoPlace(temp, path);
    }
    if (!ok) {
      DWORD error = GetLastError();
      DeleteFileA(temp);
      SetLastError(error);
    }
  }
  return ok;
}

int WriteSettingsFile(const char *path, const SettingsRecord *table, size_t count) {
  const BOOL ok = WriteFileReplacing(path, WriteSettingsText(table, count));
  if (ok) return 0;
  DWORD error = GetLastError();
  char text[256];
  CopyText(text, sizeof text, ErrorText(error ? (int)error : (int)ERROR_CANNOT_MAKE));
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s %s", path, text);
  return ZE_REPORTED;
}

void ReadIniFile(char *settingsFile) {
  SetProgramFolders(settingsFile);
  if (settingsFile && settingsFile[0]) ReadSettingsFile(settingsFile, g_settingsTable, g_settingsCount);
}

int WriteIniFile(const char *settingsFile) {
  CommitPrefsEdits(1);
  if (!settingsFile || !settingsFile[0]) return ZE_REPORTED;
  return WriteSettingsFile(settingsFile, g_settingsTable, g_settingsCount);
}
