// The document commands' dialogs and messages: the image file dialog as the
// open and save commands ask it, and the message of a record that failed.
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
#include "formats/dialogs/filedialogs.h"
#include "formats/files/imagefile.h"
#include "formats/library/importlib.h"
#include "formats/plugins/plugins.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "queue/thumbnails/thumbnail.h"
#include "resources/resource.h"
#include <algorithm>
#include <commdlg.h>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

void NoStructBox(HWND owner) {
  ErrorBox(owner, nullptr, MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_NOIMAGESTRUCT),
           GetResString(IDS_ERR_OUTOFMEMORY));
}

int RegistryIndex(int format) { return format >= 0 ? FindFormatById(format) : -1; }

// The image file dialog for the document commands: the chosen path and its
// format's registry index, or false when cancelled. Open offers every format
// something can read; save what the program can write.
bool AskFileName(HWND owner, int mode, const char *title, ImageRecord *image, char *path, int *index, bool shortcut) {
  path[0] = 0;
  if (image && (image->ImageState & IS_HASFILE)) CopyText(path, MAX_PATH, image->FilePath);
  // The folder images were last taken from, else the current one (not the
  // system's memory of some other program's last folder).
  char folder[MAX_PATH] = "";
  CopyText(folder, sizeof folder, g_ImageFilePath);
  if (!folder[0]) GetCurrentDirectoryA(sizeof folder, folder);
  int entry = 0, chosen = -1;
  const uint32_t required = FF_LIBRARY | FF_PLUGIN | FF_OWNDRIVER | FF_PHOTOCD | FF_METAFILE;
  // The browser stands in for the Open dialog when the setting asks and Ctrl
  // is up, or the setting does not and Ctrl is down. The Ctrl of a shortcut
  // (Ctrl+O) is the shortcut's, not a choice.
  const bool ctrl = !shortcut && GetKeyState(VK_CONTROL) < 0;
  if (mode != FDLG_SAVE && ((g_ThumbnailFlag & THUMBFLAG_BROWSER) != 0) != ctrl) {
    int format = -1;
    if (ChooseWithBrowser(owner, required, TNO_HIDEFASTOPEN | TNO_HIDESPILL, path, folder, &format) != 1) return false;
    CopyText(g_ImageFilePath, sizeof g_ImageFilePath, folder);
    if (index) *index = RegistryIndex(format);
    return true;
  }
  if (ImageFileDialog(owner, path, image, folder, mode, title, &entry, &chosen, required) != 1) return false;
  CopyText(g_ImageFilePath, sizeof g_ImageFilePath, folder);
  if (index) *index = chosen;
  return true;
}
