// Answering the program's image file dialogs as a user does, for the tests
// that drive the real program: a name typed and OK pressed, and the save
// options that Save As asks next taken as offered. Header only.
#pragma once
#include "tests/uidriver/uidriver.h"
#include <dlgs.h>
#include <string>

namespace filedialogs {

// The save options a format asks after Save As, taken as offered.
inline bool AcceptSaveOptions(DWORD pid) {
  HWND options = nullptr;
  ui::WaitUntil([&] {
    for (const char *t : {"TGA Save Options", "TIF Save Options", "Image Save Options", "Alpha Save Options"})
      if ((options = ui::FindTop({.title = t, .pid = pid, .visible = true}))) return true;
    return false;
  });
  return options && ui::PressButton(options, IDOK) && ui::WaitGone(options);
}

// Types a name into the open or save dialog titled `title` and presses OK:
// with `type`, the type list's entry of that number is chosen first; with
// `replace`, the question whether to replace the existing file is answered
// Yes. The save options Save As asks next are taken as offered.
inline bool AnswerFileDialog(DWORD pid, const std::string &title, const std::string &name, int type = -1,
                             bool replace = false) {
  HWND dlg = ui::WaitTop({.title = title.c_str(), .pid = pid, .visible = true});
  if (!dlg) return false;
  if (type >= 0) {
    HWND types = ui::FindChild(dlg, {.id = cmb1});
    if (!types || SendMessageA(types, CB_SETCURSEL, type, 0) != type) return false;
    // What the list tells its dialog when the user picks an entry.
    for (int code : {CBN_SELCHANGE, CBN_SELENDOK})
      SendMessageA(ui::ParentOf(types), WM_COMMAND, MAKEWPARAM(cmb1, code), (LPARAM)types);
  }
  HWND edit = nullptr;
  for (HWND w : ui::ChildWindows(dlg, {.cls = "Edit"}))
    if (ui::IsShown(w)) {
      edit = w;
      break;
    }
  if (!edit) return false;
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)name.c_str());
  if (!ui::PressButton(dlg, IDOK)) return false;
  if (replace) {
    HWND ask = ui::WaitDialog(pid, dlg);
    if (!ask || !ui::PressButton(ask, IDYES)) return false;
  }
  if (!ui::WaitGone(dlg)) return false;
  return title != "Save Image File" || AcceptSaveOptions(pid);
}

}  // namespace filedialogs
