// Running a tool of the host (netpbm, libtiff-tools) from a test under wine,
// for fixtures made by another program. Header only.
#pragma once
#include "tests/uidriver/uidriver.h"
#include <string>

namespace hostcmd {

// A Windows path on the Z: drive as the host sees it.
inline std::string HostPath(const std::string &path) {
  std::string p = path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' ? path.substr(2) : path;
  for (char &c : p)
    if (c == '\\') c = '/';
  return p;
}

// Runs a shell command on the host whose output goes to the file `result`
// (a Windows path): the file appears whole, only once the command succeeded.
// False when it did not appear within timeoutMs.
inline bool Run(const std::string &command, const std::string &result, DWORD timeoutMs = 60000) {
  DeleteFileA(result.c_str());
  const std::string out = HostPath(result);
  std::string cmd = "start.exe /unix /bin/sh -c \"(" + command + ") > '" + out + ".part' 2>/dev/null && mv '" + out +
                    ".part' '" + out + "'\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // Starting a process can fail for a moment on a loaded machine: tried a few times.
  bool started = false;
  for (int tries = 0; tries < 5 && !started; tries++) {
    started = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    if (!started) Sleep(200);
  }
  if (!started) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ui::WaitUntil([&] { return ui::FileExists(result); }, timeoutMs, 50);
}

}  // namespace hostcmd
