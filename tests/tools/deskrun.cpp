// deskrun: starts a test program on a wine desktop of its own and returns its
// exit code. Programs on one desktop share its cursor, its foreground window
// and its window tree, so the real clicks and keys one test program sends
// could reach another's window; on a desktop of their own they cannot. What
// the program starts (ZADIRI.EXE) inherits the desktop.
//   deskrun program [arguments...]
#include "platform/win.h"
#include <cstdio>
#include <string>

int main() {
  // The command line after our own name, passed on as it came.
  const char *p = GetCommandLineA();
  if (*p == '"') {
    for (p++; *p && *p != '"'; p++) {}
    if (*p) p++;
  } else {
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  while (*p == ' ' || *p == '\t') p++;
  if (!*p) {
    std::fputs("usage: deskrun program [arguments...]\n", stderr);
    return 2;
  }
  std::string line = p;
  char name[32];
  std::snprintf(name, sizeof name, "ztest%lu", GetCurrentProcessId());
  char path[48];
  std::snprintf(path, sizeof path, "WinSta0\\%s", name);
  HDESK desk = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (!desk) {
    std::fprintf(stderr, "deskrun: no desktop (error %lu)\n", GetLastError());
    return 3;
  }
  // Started from a thread on that desktop, every thread of the program is on
  // it, not only its first one.
  if (!SetThreadDesktop(desk)) {
    std::fprintf(stderr, "deskrun: cannot use the desktop (error %lu)\n", GetLastError());
    return 3;
  }
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.lpDesktop = path;
  // The program ends with us (when ctest stops us at its time limit): a job
  // that is killed when its last handle, ours, closes. What the program
  // starts may go into a job of its own.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
  if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "deskrun: cannot start %s (error %lu)\n", line.c_str(), GetLastError());
    CloseDesktop(desk);
    return 4;
  }
  if (job) AssignProcessToJobObject(job, pi.hProcess);
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseDesktop(desk);
  return int(code);
}
