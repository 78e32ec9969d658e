// The colour a colour well holds, as a user sees it: the well's command
// opens the system colour chooser, whose fields show the colour, and the
// chooser is cancelled. Header only.
#pragma once
#include "tests/support/program.h"
#include <cstdlib>
#include <string>

namespace colourwell {

// The system chooser's red, green and blue fields.
enum { kRedField = 706, kGreenField = 707, kBlueField = 708 };

// The colour the chooser shows for a well's command (CLR_INVALID when none
// came); with shot, its screenshot is taken. The wells' commands are never
// refused: asked once, as asking again behind a slow chooser would bring up
// a second one after it.
inline COLORREF ChooserShows(const program::Running &r, int command, const std::string &shot = "") {
  ui::PostCommand(r.frame, command);
  HWND dlg = ui::WaitDialog(r.app.pid, nullptr, ui::kWait);
  if (!dlg) return CLR_INVALID;
  auto field = [&](int id) { return ui::Text(GetDlgItem(dlg, id)); };
  ui::WaitUntil([&] { return !field(kRedField).empty(); });
  const COLORREF c =
      RGB(atoi(field(kRedField).c_str()), atoi(field(kGreenField).c_str()), atoi(field(kBlueField).c_str()));
  if (!shot.empty()) ui::Screenshot(dlg, shot);
  ui::PressButton(dlg, IDCANCEL);
  ui::WaitGone(dlg);
  return c;
}

}  // namespace colourwell
