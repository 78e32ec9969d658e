// The document commands' dialogs and messages: the plain common dialogs
// stand in for the image file dialogs, with the format registry's filters.
#include "core/windows/document.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/app/frame.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/display/view.h"
#include "formats/imagefile.h"
#include "formats/importlib.h"
#include "formats/plugins.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <commdlg.h>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <commdlg.h>

void NoStructBox(HWND owner) {
  ErrorBox(owner, nullptr, MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_NOIMAGESTRUCT),
           GetResString(IDS_ERR_OUTOFMEMORY));
}

int RegistryIndex(int format) { return format >= 0 ? FindFormatById(format) : -1; }

// Whether the program can write files of the registry record: an own driver
// with a write path, or the outside image-format library.
static bool CanWriteFormat(const FileFormatRecord &f) {
  if (f.Flags & FF_NOSAVE) return false;
  if (f.Flags & FF_LIBRARY) return ImportLibCanWrite(f.FormatId);
  return (f.Flags & FF_OWNDRIVER) && GetFormatDriver(f.FormatId).createWrite != DefaultFormatDriver().createWrite;
}

// The plain common dialogs stand in for the image file dialogs: the chosen
// path and its format's registry index, or false when cancelled.
bool AskFileName(HWND owner, bool save, const char *title, const char *initial, char *path, int *index) {
  // Save offers only the formats that can be written today.
  std::vector<FileFormatRecord> offered;
  {
    Locked<CritSec> lock(g_optionsLock);
    offered.assign(g_formatRegistry, g_formatRegistry + FORMAT_RECORDS);
  }
  int count = g_formatCount;
  if (save)
    for (int i = 0; i < count; i++)
      if (!CanWriteFormat(offered[i])) offered[i].Flags |= FF_NOSAVE;
  std::vector<int> indexes(count + 1, -1);
  char *filter = BuildFormatFilter(offered.data(), &count, indexes.data(), save ? FF_NOSAVE : FF_NOOPEN,
                                   save ? (uint32_t)(FF_OWNDRIVER | FF_LIBRARY) : (uint32_t)FF_OPENABLE);
  path[0] = 0;
  if (initial) CopyText(path, MAX_PATH, initial);
  OPENFILENAMEA of = {};
  of.lStructSize = sizeof of;
  of.hwndOwner = owner ? owner : g_frame;
  of.lpstrFilter = filter;
  of.nFilterIndex = save ? 1 : (DWORD)count + 1;  // open: "All Images"
  if (save && index && *index >= 0)
    for (int i = 0; i < count; i++)
      if (indexes[i] == *index) of.nFilterIndex = i + 1;
  of.lpstrFile = path;
  of.nMaxFile = MAX_PATH;
  of.lpstrTitle = title;
  of.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  BOOL ok = save ? GetSaveFileNameA(&of) : GetOpenFileNameA(&of);
  int chosen = of.nFilterIndex >= 1 && (int)of.nFilterIndex <= count ? indexes[of.nFilterIndex - 1] : -1;
  MemFree(filter);
  if (!ok) return false;
  int byName = FindFormatByExtension(PathExtension(path).c_str());
  // A typed extension of a format that can be written chooses that format.
  if (!save || chosen < 0 || (byName >= 0 && CanWriteFormat(offered[byName]))) chosen = byName;
  if (save && chosen >= 0 && byName != chosen && offered[chosen].Extensions) {
    // The name gets the chosen format's first extension.
    std::string ext = offered[chosen].Extensions;
    ext = ext.substr(0, ext.find(';'));
    CopyText(path, MAX_PATH, (std::string(path) + "." + ext).c_str());
  }
  if (index) *index = chosen;
  return true;
}
