// The whole program started for a test under wine: ZADIRI.EXE in a folder of
// the test's own, its frame, its image windows and their panes, and File
// Exit at the end. Header only.
#pragma once
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/uidriver/uidriver.h"
#include <tlhelp32.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace program {

// A started program; child and pane are those of the picture it was started
// on, when it was.
struct Running {
  ui::Process app;
  HWND frame = nullptr, mdi = nullptr, child = nullptr, pane = nullptr;
  std::string dir;
};

// A frame of a program this test did not start, which a start that ended at
// once handed itself over to: named in the test's output and ended. False
// when there is none.
inline bool EndForeignFrame(const std::string &dir) {
  HWND other = FindWindowA("FRAMECLASS", nullptr);
  DWORD pid = 0;
  if (!other || !GetWindowThreadProcessId(other, &pid)) return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  char image[MAX_PATH] = "?";
  DWORD size = sizeof image;
  // Newer than the system version the sources are built for.
  using ImageName = BOOL(WINAPI *)(HANDLE, DWORD, LPSTR, PDWORD);
  if (auto name = (ImageName)GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryFullProcessImageNameA"))
    name(process, 0, image, &size);
  fprintf(stderr, "ZADIRI.EXE in %s handed its start to the frame \"%s\" of process %lu (%s): ended, started again\n",
          dir.c_str(), ui::Text(other).c_str(), pid, image);
  const bool ended = TerminateProcess(process, 1) && WaitForSingleObject(process, ui::kWait) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// A program an earlier case closed that is still on its way out (its frame
// gone, its hold on the one-program-at-a-time lock not yet): a start hands
// itself to it and ends. Each such other ZADIRI.EXE of this wine server is
// waited for, and ended when it has not gone within the long wait. False
// when there was none.
inline bool WaitLeavingPrograms(const std::string &dir, DWORD self) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  std::vector<DWORD> others;
  PROCESSENTRY32 e = {};
  e.dwSize = sizeof e;
  for (BOOL more = Process32First(snap, &e); more; more = Process32Next(snap, &e))
    if (e.th32ProcessID != self && _stricmp(e.szExeFile, "ZADIRI.EXE") == 0) others.push_back(e.th32ProcessID);
  CloseHandle(snap);
  for (DWORD pid : others) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!process) continue;
    fprintf(stderr, "ZADIRI.EXE in %s handed its start to process %lu, which was leaving: waited for\n", dir.c_str(),
            pid);
    if (WaitForSingleObject(process, ui::kWait) != WAIT_OBJECT_0) {
      fprintf(stderr, "process %lu did not end: ended\n", pid);
      TerminateProcess(process, 1);
      WaitForSingleObject(process, ui::kWait);
    }
    CloseHandle(process);
  }
  return !others.empty();
}

// ZADIRI.EXE of the folder dir started there with args on its command line
// (and env added to its environment); frame and MDI client once the frame
// shows (both null when it never does).
inline Running StartIn(const std::string &dir, const std::string &args = "", const std::vector<std::string> &env = {}) {
  Running r;
  r.dir = dir;
  for (int attempt = 0;; attempt++) {
    r.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), args, dir, env);
    const DWORD startError = GetLastError();
    if (r.app) r.frame = r.app.WaitFrame("FRAMECLASS");
    if (r.frame) {
      r.mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
    } else if (!r.app) {  // why, in the test's output: the caller sees only no frame
      fprintf(stderr, "ZADIRI.EXE in %s did not start: error %lu\n", dir.c_str(), startError);
    } else if (!r.app.Running()) {
      fprintf(stderr, "ZADIRI.EXE in %s ended before its frame showed: exit code %lu\n", dir.c_str(), r.app.ExitCode());
      // A program left in this wine server by another run, not one of the
      // test's: the start gave it its names and ended. Once it is gone the
      // test's own program starts.
      if (attempt == 0 && r.app.ExitCode() == 0 && (EndForeignFrame(dir) || WaitLeavingPrograms(dir, r.app.pid)))
        continue;
    } else {
      fprintf(stderr, "ZADIRI.EXE in %s showed no frame in time\n", dir.c_str());
    }
    return r;
  }
}

// A folder of the program as a user installs it (ZADIRI.EXE and the modules
// beside it) that holds the settings file the program wrote itself at its
// first start and File Exit: the settings a new user has. "" when that start
// failed.
inline std::string FirstStartFolder(const std::string &name) {
  std::vector<std::string> files{ui::ProgramPath()};
  for (const char *module : {"ZARAZ.DLL", "accuimr5.dll", "PCDLIB32.DLL"}) {
    const std::string path = ui::JoinPath(ui::BinDir(), module);
    if (ui::FileExists(path)) files.push_back(path);
  }
  const std::string dir = ui::MakeProgramFolder(name, files);
  if (dir.empty()) {
    fprintf(stderr, "no program folder %s: error %lu\n", name.c_str(), GetLastError());
    return dir;
  }
  Running r = StartIn(dir);
  if (!r.frame) return "";
  if (!ui::PostCommand(r.frame, CMD_FileExit) || !r.app.WaitExit(ui::kStartWait)) {
    fprintf(stderr, "the first start in %s did not end on File Exit\n", dir.c_str());
    return "";
  }
  if (ui::FileExists(ui::JoinPath(dir, "ZADIRI.INI"))) return dir;
  fprintf(stderr, "the first start in %s wrote no ZADIRI.INI (exit code %lu)\n", dir.c_str(), r.app.ExitCode());
  return "";
}

// The value of key in the settings file of dir as written, "(missing)"
// when it has none.
inline std::string IniValue(const std::string &dir, const std::string &key) {
  std::ifstream f(ui::JoinPath(dir, "ZADIRI.INI"));
  std::string line, value = "(missing)";
  while (std::getline(f, line))
    if (line.rfind(key + ",", 0) == 0) {
      value = line.substr(key.size() + 1, line.find(';') - key.size() - 1);
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of(" \r") + 1);
    }
  return value;
}

// The settings file of dir with key's line set to value: false when the
// file has no such line or cannot be written.
inline bool SetIniValue(const std::string &dir, const std::string &key, const std::string &value) {
  const std::string path = ui::JoinPath(dir, "ZADIRI.INI");
  std::ifstream in(path);
  std::string line, out;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.rfind(key + ",", 0) == 0) line = key + ", " + value, found = true;
    out += line + "\n";
  }
  in.close();
  if (!found) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  return f.write(out.data(), (std::streamsize)out.size()) && f.flush();
}

// A first start's settings and pic.tif, a width x height picture of one
// colour by netpbm; "" when either failed.
inline std::string FirstStartWithTiff(const char *name, int width, int height) {
  const std::string dir = FirstStartFolder(name);
  if (dir.empty()) return dir;
  if (!hostcmd::Run("ppmmake rgb:40/80/c0 " + std::to_string(width) + " " + std::to_string(height),
                    ui::JoinPath(dir, "pic.ppm")))
    return "";
  if (!hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                    ui::JoinPath(dir, "pic.tif")))
    return "";
  return dir;
}

// The shown image window whose title is title (any, when null). Loading
// under wine on a shared machine takes as long as starting: the start-up wait.
inline HWND WaitImageChild(HWND frame, const char *title, DWORD timeoutMs = ui::kStartWait) {
  HWND mdi = frame ? ui::FindChild(frame, {.cls = "MDICLIENT"}) : nullptr;
  return mdi ? ui::WaitChild(mdi, {.cls = "CHILDCLASS", .title = title, .visible = true}, timeoutMs) : nullptr;
}
inline HWND WaitImageChild(const Running &r, const char *title = nullptr, DWORD timeoutMs = ui::kStartWait) {
  return WaitImageChild(r.frame, title, timeoutMs);
}
inline HWND WaitImageChild(const Running &r, const std::string &title, DWORD timeoutMs = ui::kStartWait) {
  return WaitImageChild(r.frame, title.c_str(), timeoutMs);
}

// The shown image window of the file named file, at any zoom (its title
// begins with the name and the zoom follows).
inline HWND WaitFileChild(const Running &r, const std::string &file) {
  const std::string prefix = file + " (";
  return r.mdi ? ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = prefix.c_str(), .visible = true}, ui::kStartWait)
               : nullptr;
}

// A modal box or sheet as it must be: owned by the frame, which waits for it
// disabled, so that the box stays above it and a click on the frame cannot
// bring the frame over it.
inline void ExpectAboveDisabledFrame(const Running &r, HWND box, const char *what) {
  EXPECT_EQ(ui::OwnerOf(box), r.frame) << what << " is not owned by the frame";
  // A box that just ended under another enabled the frame for a moment; the
  // box still up disables it again at once.
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(r.frame); }, ui::kShortWait))
      << "the frame is enabled under " << what;
}

// The frame moved by its user away from the screen's middle, where a box
// centred on the screen would also be centred on it: 800 x 600 pixels at
// (360, 300), or false.
inline bool MoveFrameOffCentre(const Running &r) {
  if (!r.frame || !SetWindowPos(r.frame, nullptr, 360, 300, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE)) return false;
  return ui::WaitUntil([&] { return ui::WindowRect(r.frame).left == 360; }) && ui::Settle(r.frame);
}

// A box the program placed centred over its frame (within a pixel of
// rounding either way), as it places a box that has no place of its own yet,
// waited for: a file dialog places itself once it has made its controls.
inline ::testing::AssertionResult CentredOnFrame(const Running &r, HWND box) {
  RECT f{}, b{};
  const auto centred = [&] {
    f = ui::WindowRect(r.frame), b = ui::WindowRect(box);
    return std::abs((b.left + b.right) - (f.left + f.right)) <= 2 &&
           std::abs((b.top + b.bottom) - (f.top + f.bottom)) <= 2;
  };
  if (ui::WaitUntil(centred, ui::kShortWait)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the box at " << b.left << "," << b.top << " - " << b.right << "," << b.bottom
                                       << " over the frame at " << f.left << "," << f.top << " - " << f.right << ","
                                       << f.bottom;
}

// Whether the program took a command just posted to its frame, boxes being
// the dialogs it had before: once the frame's thread has handled it, a new
// dialog exists, if only hidden and half made, or the frame is disabled.
inline bool TookCommand(const Running &r, const std::vector<HWND> &boxes) {
  if (!ui::Settle(r.frame)) return true;
  if (!ui::IsEnabled(r.frame)) return true;
  for (HWND w : ui::TopWindows({.cls = "#32770", .pid = r.app.pid}))
    if (std::find(boxes.begin(), boxes.end(), w) == boxes.end()) return true;
  return false;
}

// Picks a command from the menu, as a user does, until the window it opens
// comes (opened gives it, or null while none): the command is refused
// without a word while a task holds the picture (or before its window has
// the picture), so it is picked again when nothing came up. Only then: a
// file dialog can take seconds to come on a loaded machine, and a second
// pick behind it would open a second dialog inside the first.
inline HWND PickUntilOpens(const Running &r, int command, const std::function<HWND()> &opened) {
  HWND got = nullptr;
  const auto came = [&] { return (got = opened()) != nullptr; };
  // Why nothing came, in the test's output: the caller sees only no window.
  const auto none = [&](const char *why) {
    std::string boxes;
    for (HWND w : ui::TopWindows({.cls = "#32770", .pid = r.app.pid, .visible = true}))
      boxes += " \"" + ui::Text(w) + "\"";
    fprintf(stderr, "command %d opened nothing: %s; the frame %s; boxes up:%s\n", command, why,
            ui::IsEnabled(r.frame) ? "enabled" : "disabled", boxes.empty() ? " none" : boxes.c_str());
    return nullptr;
  };
  // A large picture's load holds it for as long as the machine takes.
  for (const DWORD start = GetTickCount(); GetTickCount() - start < ui::kStartWait;) {
    const std::vector<HWND> boxes = ui::TopWindows({.cls = "#32770", .pid = r.app.pid});
    if (!ui::PostCommand(r.frame, command)) return none("the frame took no message");
    if (ui::WaitUntil(came, ui::kShortWait)) return got;
    if (TookCommand(r, boxes)) return ui::WaitUntil(came, ui::kStartWait) ? got : none("taken, but not opened");
  }
  return none("refused until the time was up");
}

// The same for a dialog titled title, or any box when title is null.
inline HWND PickUntilDialog(const Running &r, int command, const char *title = nullptr) {
  return PickUntilOpens(r, command, [&] {
    return title ? ui::FindTop({.title = title, .pid = r.app.pid, .visible = true}) : ui::FindDialog(r.app.pid);
  });
}

// A dialog titled title opened by a command, which stands above the disabled
// frame.
inline HWND CommandOpensDialog(const Running &r, int command, const char *title) {
  HWND dlg = PickUntilDialog(r, command, title);
  if (dlg) ExpectAboveDisabledFrame(r, dlg, title);
  return dlg;
}

// Picks a tool as its menu command until the Toolbox shows it chosen: a tool
// is refused without a word while something holds the picture (a queue just
// ended among them).
inline bool ChooseTool(const Running &r, int tool) {
  HWND toolbox = ui::WaitTop({.cls = "Toolbox Class", .title = "Tools", .pid = r.app.pid, .visible = true});
  HWND button = toolbox ? GetDlgItem(toolbox, tool) : nullptr;
  return button &&
         ui::PostCommandUntil(r.frame, tool, [&] { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; });
}

// Moves an image window to the right of the Toolbox, which stands over the
// client's top-left corner where pictures open (width and height 0: its size
// kept), so that clicks on the picture reach it. False without a Toolbox.
inline bool MoveRightOfToolbox(const Running &r, HWND child, int width = 0, int height = 0) {
  HWND box = ui::WaitTop({.cls = "Toolbox Class", .title = "Tools", .pid = r.app.pid, .visible = true});
  if (!box || !child) return false;
  const RECT b = ui::WindowRect(box), mdi = ui::WindowRect(r.mdi), w = ui::WindowRect(child);
  return MoveWindow(child, b.right - mdi.left + 10, 0, width ? width : w.right - w.left,
                    height ? height : w.bottom - w.top, TRUE);
}

// The pane of an image window, which shows the picture.
inline HWND PaneOf(HWND child) { return child ? ui::FindChild(child, {.cls = "CHILDIMAGECLASS"}) : nullptr; }

// Every image window under the frame, shown or not.
inline std::vector<HWND> ImageWindows(HWND frame) { return ui::ChildWindows(frame, {.cls = "CHILDCLASS"}); }

// Started in dir on the one file named: also that file's image window (its
// title begins with the name and the zoom follows) and pane.
inline Running StartOnFile(const std::string &dir, const std::string &file) {
  Running r = StartIn(dir, file);
  r.child = WaitFileChild(r, file);
  r.pane = PaneOf(r.child);
  return r;
}

// Waits until no task holds the picture, as a user sees it: Save As opens
// its dialog only then. The dialog is cancelled.
inline bool WaitPictureFree(const Running &r) {
  HWND dlg = CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File");
  if (!dlg) return false;
  if (ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg)) return true;
  fprintf(stderr, "Save As's dialog stayed up after Cancel\n");
  return false;
}

// Save As to name, asked again until the picture is free, the dialog and the
// save options answered as a user would.
inline bool SaveAsWhenFree(const Running &r, const std::string &name) {
  return CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File") &&
         filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", name);
}

// A played queue has ended: its hidden window is gone (before a queue
// starts, none is up either).
inline bool WaitQueueEnd(HWND frame) {
  return ui::WaitUntil([&] { return !ui::FindChild(frame, {.cls = "PHANTOMCLASS"}); }, 4 * ui::kWait);
}

// Starts text as the first macro queue (QUEUES\Macro_1.QUE of the program's
// folder) on the active picture, once the queue before it has ended, and
// waits for it to begin: the frame makes the queue's hidden window as it
// takes the command. A loaded machine may take it later than a short wait
// (a queue not yet begun passed for one already over, and the next macro
// written over this one before it was read). A sent message is answered
// before any posted one, so one round of them lets the frame take only the
// next posted message, which may be one posted before the command: rounds
// go on until the queue is seen up, or enough have gone for the command to
// have been taken. The command is posted only once the picture has read the
// clicks and drags sent before: it would overtake them.
inline bool StartMacro(const Running &r, const std::string &text) {
  if (!WaitQueueEnd(r.frame)) return false;
  if (r.pane && IsWindowVisible(r.pane) && !ui::InputRead(r.pane)) return false;
  const std::string folder = ui::JoinPath(r.dir, "QUEUES");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::ofstream(ui::JoinPath(folder, "Macro_1.QUE"), std::ios::binary) << text;
  if (!ui::PostCommand(r.frame, CMD_QueueFileFirst)) return false;
  auto up = [&] { return ui::FindChild(r.frame, {.cls = "PHANTOMCLASS"}) != nullptr; };
  if (ui::WaitUntil(up, ui::kShortWait)) return true;
  for (int round = 0; round < 16; round++) {
    if (!ui::Settle(r.frame)) return false;
    if (up()) break;
  }
  return true;
}

// The same, played to its end: the next line's file is written only once
// this queue has read its own.
inline bool PlayMacro(const Running &r, const std::string &text) {
  return StartMacro(r, text) && WaitQueueEnd(r.frame);
}

// The message box the program raised, as "caption: text", answered with
// button; "" when none came within timeoutMs.
inline std::string AnswerBox(const Running &r, int button = IDOK, DWORD timeoutMs = ui::kWait) {
  HWND box = ui::WaitDialog(r.app.pid, nullptr, timeoutMs);
  if (!box) return "";
  ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  ui::PressButton(box, button);
  ui::WaitGone(box);
  return info.caption + ": " + info.text;
}

// File Exit; the program must end (given the start-up's time: on a loaded
// machine wine takes seconds to take its windows down).
inline void Exit(Running &r) {
  ui::PostCommand(r.frame, CMD_FileExit);
  EXPECT_TRUE(r.app.WaitExit(ui::kStartWait));
}

// File Exit after changes that are not kept: the question whether to save
// them is answered No; the program must end.
inline void ExitDiscarding(Running &r) {
  ui::PostCommand(r.frame, CMD_FileExit);
  if (HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait)) ui::PressButton(box, IDNO);
  EXPECT_TRUE(r.app.WaitExit(ui::kStartWait));
}

// Plays the queue file que of dir in the program started there with settings
// as its ZADIRI.INI: the outputs out0 ... out<count - 1> plus ext are removed
// first, and the queue must write the last of them and end with no box up.
inline ::testing::AssertionResult PlayQueueWritingOutputs(const std::string &dir, const std::string &settings,
                                                          const std::string &que, size_t count,
                                                          const std::string &ext) {
  const auto out = [&](size_t i) { return ui::JoinPath(dir, "out" + std::to_string(i) + ext); };
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI"), std::ios::binary) << settings;
  for (size_t i = 0; i < count; i++) DeleteFileA(out(i).c_str());
  Running r = StartIn(dir, que);
  if (!r.frame) return ::testing::AssertionFailure() << "no frame";
  const bool written = count == 0 || ui::WaitUntil([&] { return ui::FileExists(out(count - 1)); }, 6 * ui::kWait);
  const bool ended = WaitQueueEnd(r.frame);
  HWND box = ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true});
  const std::string text = box ? ui::ReadMessageBox(box).text : "";
  Exit(r);
  if (!written || !ended || box)
    return ::testing::AssertionFailure() << (written ? "" : "the last output was not written; ")
                                         << (ended ? "" : "the queue did not end; ") << text;
  return ::testing::AssertionSuccess();
}

// Plays lines as the queue file QUEUES\<name>.QUE of dir (logging to
// <name>.log) in the program started there, waits for it to end and exits
// discarding changes: the log after its first line, "(not ended)" before it
// when the queue did not end, and the text of any box left up after it.
inline std::string PlayQueueWithLog(const std::string &dir, const std::string &name, const std::string &lines) {
  const std::string log = ui::JoinPath(dir, name + ".log");
  DeleteFileA(log.c_str());
  CreateDirectoryA(ui::JoinPath(dir, "QUEUES").c_str(), nullptr);
  {
    std::ofstream que(ui::JoinPath(ui::JoinPath(dir, "QUEUES"), name + ".QUE"), std::ios::binary);
    que << "[LOG] FILENAME=\"" << name << ".log\"\r\n" << lines;
    if (!que) return "(no queue)";
  }
  Running r = StartIn(dir, name + ".QUE");
  if (!r.frame) return "(no start)";
  const bool ended = ui::WaitUntil([&] { return ui::FileExists(log); }, 2 * ui::kWait) && WaitQueueEnd(r.frame);
  HWND box = ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true});
  const std::string left = box ? " box: " + ui::ReadMessageBox(box).text : "";
  ExitDiscarding(r);
  // A program that fell over on its way out (a task's end running after
  // the queue's) left a log that looks whole: its exit code says so.
  const DWORD code = r.app.ExitCode();
  const std::string fell = code ? " exit code " + std::to_string(code) : "";
  std::ifstream in(log, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at; (at = got.find("\r\n")) != std::string::npos;) got.erase(at, 1);
  const size_t first = got.find('\n');
  return (ended ? "" : "(not ended)") + (first == std::string::npos ? "" : got.substr(first + 1)) + left + fell;
}

// Ends the recording started before and plays it again on the picture as it
// was: the picture is saved under base first, unrecorded, so that the files
// the recorded lines wrote (outputs, in the order written) can go; they are
// deleted, and the recorded lines must write the last of them again and end.
inline ::testing::AssertionResult PlayRecordingAgain(const Running &r, const std::string &base,
                                                     const std::vector<std::string> &outputs) {
  if (!ui::PostCommand(r.frame, CMD_EditQueueRecord)) return ::testing::AssertionFailure() << "no frame";
  HWND away = PickUntilDialog(r, CMD_FileSaveAs, "Save Image File");
  if (!away || !filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", base) ||
      !ui::WaitUntil([&] { return ui::FileExists(base); }) || !WaitPictureFree(r))
    return ::testing::AssertionFailure() << "the picture was not saved as " << base;
  for (const std::string &out : outputs)
    if (!DeleteFileA(out.c_str())) return ::testing::AssertionFailure() << out << " was not written while recording";
  if (!ui::PostCommand(r.frame, CMD_EditQueuePlay)) return ::testing::AssertionFailure() << "no frame";
  if (!outputs.empty() && !ui::WaitUntil([&] { return ui::FileExists(outputs.back()); }, 4 * ui::kWait))
    return ::testing::AssertionFailure() << "the recording did not write " << outputs.back() << " again";
  if (!WaitQueueEnd(r.frame)) return ::testing::AssertionFailure() << "the recording played did not end";
  return ::testing::AssertionSuccess();
}

}  // namespace program
