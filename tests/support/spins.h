// The control library's spin buttons in a dialog of the program: the value
// shown, and typing into one as a user does.
#pragma once
#include "tests/uidriver/uidriver.h"
#include <cstdlib>
#include <string>

namespace spins {

inline double Shows(HWND dlg, int id) { return std::atof(ui::Text(ui::FindChild(dlg, {.id = id})).c_str()); }

// The text typed over the spin's own, once the field shows it.
inline bool Type(HWND dlg, int id, const std::string &text) {
  HWND spin = ui::FindChild(dlg, {.id = id});
  HWND edit = spin ? ui::FindChild(spin, {.cls = "Edit"}) : nullptr;
  if (!edit) return false;
  SendMessageA(edit, EM_SETSEL, 0, -1);
  return ui::PostChars(edit, text) && ui::WaitUntil([&] { return ui::Text(edit) == text; });
}

}  // namespace spins
