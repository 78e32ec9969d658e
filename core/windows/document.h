// What the document modules (open, save, new images, names) share: the image
// file dialog as they ask it, the names saves are
// writing through, and the messages they give alike. Internal to core/windows.
#pragma once
#include "core/memory/imagerec.h"
#include "core/util/paths.h"
#include "formats/dialogs/filedialogs.h"
#include <string>

void NoStructBox(HWND owner);
bool OnRemovableDrive(const char *path);
// Names other saves are writing through right now.
bool NameInUse(const std::string &name);
void ReserveName(const std::string &name, bool on);
// Whether an image window other than except's shows the file name.
bool IsOpenImageFile(const std::string &name, const ImageRecord *except = nullptr);
// A fresh name in the folder of path with path's extension, for writing a
// file that is swapped in afterwards; empty when none can be made.
std::string TemporaryBeside(const std::string &path);
// The registry index of a format id, -1 for none.
int RegistryIndex(int format);
// The image file dialog (save: of image, starting on its file): the chosen
// path and its format's registry index, or false when cancelled.
// mode: FDLG_OPEN (with the read-only choice), FDLG_SAVE or FDLG_OPENNOREADONLY.
// Ctrl held swaps the Open dialog and the Thumbnails Browser, unless the
// question comes from a keyboard shortcut (shortcut), whose own Ctrl that is.
bool AskFileName(HWND owner, int mode, const char *title, ImageRecord *image, char *path, int *index,
                 bool shortcut = false);
