// Running a tool of the host (netpbm, libtiff-tools) from a test under wine,
// for fixtures made by another program. Header only.
#pragma once
#include "tests/uidriver/uidriver.h"
#include <string>
#include <vector>

namespace hostcmd {

// A Windows path on the Z: drive as the host sees it.
inline std::string HostPath(const std::string &path) {
  std::string p = path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' ? path.substr(2) : path;
  for (char &c : p)
    if (c == '\\') c = '/';
  return p;
}

// Hands a script to the host command server of the test runner (winrun sets
// ZADIRI_HOSTCMD to its folder): written aside, then renamed, so that the
// server never reads half a script. False without a server.
inline bool HandToServer(const std::string &script) {
  const char *folder = getenv("ZADIRI_HOSTCMD");
  if (!folder || !*folder) return false;
  static LONG serial = 0;
  std::string base = std::string("Z:") + folder + "\\" + std::to_string(GetCurrentProcessId()) + "_" +
                     std::to_string(InterlockedIncrement(&serial));
  for (char &c : base)
    if (c == '/') c = '\\';
  const std::string aside = base + ".tmp", req = base + ".req";
  HANDLE h = CreateFileA(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const bool whole = WriteFile(h, script.data(), (DWORD)script.size(), &wrote, nullptr) && wrote == script.size();
  CloseHandle(h);
  if (whole && MoveFileA(aside.c_str(), req.c_str())) return true;
  DeleteFileA(aside.c_str());
  return false;
}

// Starts the command once, its output going to part and then renamed to out.
inline bool StartOnHost(const std::string &command, const std::string &part, const std::string &out) {
  const std::string script = "(" + command + ") > '" + part + "' 2>/dev/null && mv '" + part + "' '" + out + "'";
  if (HandToServer(script)) return true;
  std::string cmd = "start.exe /unix /bin/sh -c \"" + script + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // Starting a process can fail for a moment on a loaded machine: tried a few times.
  for (int tries = 0; tries < 5; tries++) {
    if (CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      return true;
    }
    Sleep(200);
  }
  return false;
}

// Runs a shell command on the host whose output goes to the file `result`
// (a Windows path): the file appears whole, only once the command succeeded.
// False when it did not appear within timeoutMs. Under load wine's start.exe
// now and then starts nothing at all: a command whose output has not come
// after a third of the time is started again, each run writing a part file
// of its own so that runs never mix their bytes.
inline bool Run(const std::string &command, const std::string &result, DWORD timeoutMs = ui::kStartWait) {
  DeleteFileA(result.c_str());
  const std::string out = HostPath(result);
  const int kRuns = 3;
  for (int run = 0; run < kRuns; run++) {
    const std::string part = out + ".part" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(run);
    if (!StartOnHost(command, part, out)) continue;
    if (ui::WaitUntil([&] { return ui::FileExists(result); }, timeoutMs / kRuns, 50)) return true;
  }
  return ui::FileExists(result);
}

// A command and the file (a Windows path) its output goes to.
struct Job {
  std::string command, result;
};

// Several commands in one start on the host, side by side, each command's
// output appearing whole in its own file as Run's does: each start of a host
// program from wine costs a second or more, a tool's run on a test picture a
// few milliseconds. timeoutMs is the whole batch's time beyond ten seconds a
// command. True when every output came.
inline bool RunEach(const std::vector<Job> &jobs, DWORD timeoutMs = ui::kStartWait) {
  if (jobs.empty()) return true;
  std::string script;
  for (const Job &j : jobs) {
    DeleteFileA(j.result.c_str());
    // A run started again writes part files of its own: $$ is its shell's.
    const std::string out = HostPath(j.result), part = "'" + out + ".part'$$";
    script += "( (" + j.command + ") > " + part + " 2>/dev/null && mv " + part + " '" + out + "') & ";
  }
  if (!Run(script + "wait; echo ok", jobs.back().result + ".all", timeoutMs + 10000 * (DWORD)jobs.size())) return false;
  for (const Job &j : jobs)
    if (!ui::FileExists(j.result)) return false;
  return true;
}

}  // namespace hostcmd
