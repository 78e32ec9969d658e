// Answering the program's image file dialogs as a user does, for the tests
// that drive the real program: a name typed and OK pressed, and the save
// options that Save As asks next taken as offered. Header only.
#pragma once
#include "tests/uidriver/uidriver.h"
#include <dlgs.h>
#include <string>
#include <vector>

namespace filedialogs {

// The save options a format asks after Save As, taken as offered.
inline bool AcceptSaveOptions(DWORD pid) {
  HWND options = nullptr;
  ui::WaitUntil([&] {
    for (const char *t :
         {"TGA Save Options", "TIF Save Options", "Image Save Options", "Alpha Save Options", "CMYK Save Options"})
      if ((options = ui::FindTop({.title = t, .pid = pid, .visible = true}))) return true;
    return false;
  });
  return options && ui::PressButton(options, IDOK) && ui::WaitGone(options);
}

// Picks entry `index` of the dialog's type list and tells the dialog, as the
// list does when the user picks it.
inline bool ChooseTypeAt(HWND dlg, int index) {
  HWND types = ui::FindChild(dlg, {.id = cmb1});
  if (!types || SendMessageA(types, CB_SETCURSEL, index, 0) != index) return false;
  for (int code : {CBN_SELCHANGE, CBN_SELENDOK})
    SendMessageA(ui::ParentOf(types), WM_COMMAND, MAKEWPARAM(cmb1, code), (LPARAM)types);
  return true;
}

// Picks the type list's entry whose text starts with `type`.
inline bool ChooseType(HWND dlg, const std::string &type) {
  const std::vector<std::string> items = ui::ListItems(ui::FindChild(dlg, {.id = cmb1}));
  for (size_t i = 0; i < items.size(); i++)
    if (items[i].rfind(type, 0) == 0) return ChooseTypeAt(dlg, (int)i);
  return false;
}

// Types a name into the file dialog's name field and presses its OK button.
inline bool TypeNameAndOk(HWND dlg, const std::string &name) {
  HWND edit = nullptr;
  for (HWND w : ui::ChildWindows(dlg, {.cls = "Edit"}))
    if (ui::IsShown(w)) {
      edit = w;
      break;
    }
  if (!edit) return false;
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)name.c_str());
  return ui::PressButton(dlg, IDOK);
}

// Types a name into the open or save dialog titled `title` and presses OK:
// with `type`, the type list's entry of that number is chosen first; with
// `replace`, the question whether to replace the existing file is answered
// Yes. The save options Save As asks next are taken as offered.
inline bool AnswerFileDialog(DWORD pid, const std::string &title, const std::string &name, int type = -1,
                             bool replace = false) {
  // Wine's dialog lists the folder and its places before it shows: on a
  // loaded machine that takes longer than a box does.
  HWND dlg = ui::WaitTop({.title = title.c_str(), .pid = pid, .visible = true}, ui::kStartWait);
  if (!dlg || (type >= 0 && !ChooseTypeAt(dlg, type)) || !TypeNameAndOk(dlg, name)) return false;
  if (replace) {
    HWND ask = ui::WaitDialog(pid, dlg);
    if (!ask || !ui::PressButton(ask, IDYES)) return false;
  }
  if (!ui::WaitGone(dlg)) return false;
  return title != "Save Image File" || AcceptSaveOptions(pid);
}

}  // namespace filedialogs
