// The seed fill through the program as a user gives it: ZADIRI.EXE of the
// folder DIR started on PICTURE (a name in DIR), the fill tool and the seed
// kind chosen, the view at 1:1 scrolled to the top left corner, a click at
// the pane's top left corner (the picture's top left pixel), then Save As
// OUT and File Exit. Prints the time from the click until the picture is
// free again (the flood and its redraw) and the program's peak working set
// so far; last, the two alone (seconds, KiB).
//   fillprogram DIR PICTURE OUT     (OUT a full path)
#include "bench/clock.h"
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/uidriver/uidriver.h"
#include <psapi.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char *what) {
  fprintf(stderr, "fillprogram: %s\n", what);
  exit(1);
}

// Asks for Save As until its dialog comes: the picture is free. Each ask is
// handled (Settle) before the next, so that no second dialog follows.
HWND SaveDialogOnceFree(const ui::Process &app, HWND frame, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  do {
    const size_t boxes = ui::TopWindows({.cls = "#32770", .pid = app.pid}).size();
    if (!ui::PostCommand(frame, CMD_FileSaveAs) || !ui::Settle(frame)) return nullptr;
    // Taken: a new dialog exists, if only half made, or the frame waits for one.
    if (ui::TopWindows({.cls = "#32770", .pid = app.pid}).size() > boxes || !ui::IsEnabled(frame))
      return ui::WaitTop({.title = "Save Image File", .pid = app.pid, .visible = true}, ui::kStartWait);
    Sleep(10);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

// The cursor the pane sets for a mouse move over it (the foreground thread's).
HCURSOR PaneCursor(HWND pane) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(pane, WM_SETCURSOR, (WPARAM)pane, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), SMTO_NORMAL, ui::kWait,
                      &answer);
  CURSORINFO ci = {};
  ci.cbSize = sizeof ci;
  return GetCursorInfo(&ci) ? ci.hCursor : nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: fillprogram DIR PICTURE OUT\n");
    return 2;
  }
  const std::string dir = argv[1], picture = argv[2], out = argv[3];
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), picture, dir);
  HWND frame = app ? app.WaitFrame("FRAMECLASS") : nullptr;
  HWND mdi = frame ? ui::FindChild(frame, {.cls = "MDICLIENT"}) : nullptr;
  if (!mdi) Fail("the program did not start");
  HWND child = ui::WaitChild(mdi, {.cls = "CHILDCLASS", .prefix = picture.c_str(), .visible = true}, 600000);
  HWND pane = child ? ui::FindChild(child, {.cls = "CHILDIMAGECLASS"}) : nullptr;
  if (!pane) Fail("the picture did not open");
  // The load holds the picture until it is read.
  HWND dlg = SaveDialogOnceFree(app, frame, 600000);
  if (!dlg || !ui::PressButton(dlg, IDCANCEL) || !ui::WaitGone(dlg)) Fail("the picture was not read");
  DWORD_PTR answer = 0;
  for (int command : {CMD_View1to1, CMD_ToolsFills, CMD_FillsSeed})
    if (!SendMessageTimeoutA(frame, WM_COMMAND, (WPARAM)command, 0, SMTO_NORMAL, ui::kWait, &answer))
      Fail("the tool was not chosen");
  // 1:1 keeps the middle of the view: paged back to the top left corner (a
  // page past the edge stops there).
  for (int page = 0; page < 200; page++)
    if (!SendMessageTimeoutA(pane, WM_HSCROLL, SB_PAGEUP, 0, SMTO_NORMAL, ui::kWait, &answer) ||
        !SendMessageTimeoutA(pane, WM_VSCROLL, SB_PAGEUP, 0, SMTO_NORMAL, ui::kWait, &answer))
      Fail("the view did not scroll");
  ui::Foreground(frame);

  // The click's fill starts as a task of its own, which takes the picture a
  // moment later: timed by the cursor the pane sets, the wait cursor while a
  // task holds the picture, the tool's again once it is free.
  const HCURSOR tool = PaneCursor(pane);
  const double t0 = Now();
  if (!ui::PostClick(pane, 0, 0)) Fail("no click");
  // A fill over before the first look counts as none.
  bool busy = false;
  if (!ui::WaitUntil(
          [&] {
            const bool now = PaneCursor(pane) != tool;
            busy = busy || now;
            return busy ? !now : Now() - t0 > 1;
          },
          3600000, 1))
    Fail("the fill did not end");
  const double fill = busy ? Now() - t0 : 0;
  dlg = SaveDialogOnceFree(app, frame, 3600000);
  if (!dlg) Fail("the picture did not come free");
  // An ask taken late opens a second dialog over the first: all are
  // cancelled, and the picture, free now, asked once more.
  Sleep(500);
  for (int round = 0; round < 20; round++) {
    const std::vector<HWND> open = ui::TopWindows({.title = "Save Image File", .pid = app.pid, .visible = true});
    if (open.empty()) break;
    for (HWND d : open) ui::PressButton(d, IDCANCEL);
    Sleep(250);
  }
  if (!ui::PostCommand(frame, CMD_FileSaveAs) ||
      !(dlg = ui::WaitTop({.title = "Save Image File", .pid = app.pid, .visible = true}, 600000)))
    Fail("the save dialog did not come");
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  const double peak = GetProcessMemoryInfo(app.handle, &pmc, sizeof pmc) ? pmc.PeakWorkingSetSize / 1048576.0 : -1;

  // A loaded machine may take longer than a test's waits over a picture this size.
  if (!filedialogs::TypeNameAndOk(dlg, out) || !ui::WaitGone(dlg, 600000)) Fail("the name was not taken");
  HWND options = nullptr;
  ui::WaitUntil([&] { return (options = ui::FindTop({.title = "TGA Save Options", .pid = app.pid, .visible = true})); },
                600000);
  if (!options || !ui::PressButton(options, IDOK) || !ui::WaitGone(options, 600000)) Fail("the picture was not saved");
  // Saved: the window takes the file's name.
  const std::string name = out.substr(out.find_last_of('\\') + 1);
  if (!ui::WaitUntil([&] { return ui::Text(child).rfind(name, 0) == 0; }, 600000)) Fail("the save did not end");
  ui::PostCommand(frame, CMD_FileExit);
  if (!app.WaitExit(ui::kStartWait)) Fail("the program did not end");
  printf("fill and redraw %.3f s, the program's peak working set %.0f MiB\n%.3f %.0f\n", fill, peak, fill, peak * 1024);
  return 0;
}
