// Plug-in transports: choosing a module's transport from its file header and
// sending requests through it: in process (pluginmodule.cpp) for 32-bit
// modules, or through the plug-in server program "ROVIRA1.DLL" by
// WM_COPYDATA with the name of the block's file mapping. 16-bit modules are
// recognised and refused: no 16-bit server can run on these systems, so our
// own server hosts 32-bit modules out of process, chosen by a test-only switch.
#include "formats/plugins/pluginhost.h"
#include "core/app/app.h"
#include "core/memory/vimem.h"
#include "core/status/status.h"
#include "core/settings/settings.h"
#include "panels/panels.h"
#include "core/util/paths.h"
#include <string>
#include <cstdio>
#include <cstring>

// The 16-bit server cannot run on this system: no module of that kind runs.
static int RefuseWin16(PluginRequest *) { return PLR_UNSUPPORTEDMETHOD; }

// ---- The plug-in server (method 3)

namespace {

const char kServerClass[] = "ZANPluginTransportLayerClass";
const char kServerName[] = "Local Win16";

// Program-wide: started by the first request that needs it, from a task thread;
// the server mutex serialises the requests.
struct PluginServer {
  HWND window;
  UniqueHandle process, thread;
  DWORD processId;
  UniqueHandle mutex;
};
PluginServer s_server;

// The test-only switch: ZADIRI_PLUGINSERVER names a module file whose
// plug-ins run in the server; ZADIRI_PLUGINSERVER_TIMEOUT, in milliseconds,
// shortens the request time-out.
bool RoutedToServer(const char *path) {
  char name[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("ZADIRI_PLUGINSERVER", name, sizeof name);
  if (!n || n >= sizeof name) return false;
  return SameNoCase(PathFileName(path), name);
}

int TestTimeout(int timeout) {
  char value[32];
  DWORD n = GetEnvironmentVariableA("ZADIRI_PLUGINSERVER_TIMEOUT", value, sizeof value);
  return n && n < sizeof value && atoi(value) > 0 ? atoi(value) : timeout;
}

bool StartPluginServer() {
  s_server.mutex.reset(CreateMutexA(nullptr, FALSE, nullptr));
  if (!s_server.mutex) return false;
  char folder[MAX_PATH], unique[MAX_PATH];
  if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "ZANPI", 0, unique)) return false;
  DeleteFileA(unique);  // only the name serves: the server window's first title
  DWORD n = GetModuleFileNameA(nullptr, folder, sizeof folder);
  const std::string program = PathFolder(std::string_view(folder, n));
  char command[3 * MAX_PATH];
  FormatText(command, sizeof command, "%s%s %lu %s", program.c_str(), "ROVIRA1.DLL", (unsigned long)GetVersion(),
             unique);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE,
                      NORMAL_PRIORITY_CLASS | (g_PluginSeparateWOWVDM ? CREATE_SEPARATE_WOW_VDM : 0), nullptr, nullptr,
                      &si, &pi))
    return false;
  s_server.process.reset(pi.hProcess);
  s_server.thread.reset(pi.hThread);
  s_server.processId = pi.dwProcessId;
  for (int waited = 0; waited <= 30000; waited += 500) {
    if (HWND w = FindWindowA(kServerClass, unique)) {
      SetWindowTextA(w, "ZAN 16-bit Plugin Server");
      s_server.window = w;
      return true;
    }
    if (WaitForSingleObject(pi.hProcess, 500) == WAIT_OBJECT_0) break;
  }
  return false;
}

int SendToPluginServer(PluginRequest *b) {
  PluginTransport *t = b->record.transport;
  if (!s_server.window) {
    SetSplashText("%s", "Starting plugin transport layer...");
    if (!StartPluginServer()) {
      StopPluginServer();
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "%s", "Unable to start plugin transport layer.");
      Sleep(1000);
      return PLR_TRANSPORTFAILED;
    }
  }
  DWORD wait = WaitForSingleObject(s_server.mutex.get(), b->selector == 2 ? 0 : INFINITE);
  while (wait == WAIT_TIMEOUT) {
    if (ErrorBox(nullptr, "Plugin Transport Layer", MB_RETRYCANCEL | MB_ICONQUESTION,
                 "The plugin transport server '%s' is busy, click 'Retry' to wait another %d seconds.", kServerName,
                 5) == IDCANCEL)
      return PLR_CANCELLED;
    wait = WaitForSingleObject(s_server.mutex.get(), 5000);
  }
  COPYDATASTRUCT data = {PLUGIN_COPYDATA_TAG, (DWORD)strlen(t->mappingName) + 1, t->mappingName};
  DWORD_PTR result = 0;
  const DWORD started = GetTickCount();
  LRESULT sent = SendMessageTimeoutA(s_server.window, WM_COPYDATA, (WPARAM)g_frame, (LPARAM)&data,
                                     SMTO_NORMAL | SMTO_ABORTIFHUNG, (UINT)TestTimeout(t->timeout), &result);
  int rc = sent && GetTickCount() - started <= (DWORD)TestTimeout(t->timeout) ? (int)(intptr_t)result
                                                                              : PLR_TRANSPORTINTERNAL;
  ReleaseMutex(s_server.mutex.get());
  // The server wrote its own addresses: the slots are ours again.
  for (int k = 0; k < 4; k++) b->slotAddress[k] = b->slotSize[k] ? t->view + b->slotOffset[k] : nullptr;
  return rc;
}

}  // namespace

void StopPluginServer() {
  if (s_server.window) PostMessageA(s_server.window, WM_QUIT, 0, 0);
  s_server.window = nullptr;
  s_server.process.reset();
  s_server.thread.reset();
  s_server.mutex.reset();
}

int CheckPluginServer() {
  if (!s_server.process || WaitForSingleObject(s_server.process.get(), 0) != WAIT_OBJECT_0) return 0;
  auto serverPlugins = [](auto act) {
    for (int i = 0; PluginRecord *p = PluginAt(i); i++)
      if (p->transport && p->transport->method == PTM_SERVER) act(p);
  };
  serverPlugins([](PluginRecord *p) { p->parameters = nullptr; });
  const int answer = ErrorBox(nullptr, nullptr, MB_OKCANCEL | MB_ICONSTOP,
                              "The plugin transport server '%s' has failed, if you choose OK, the program will "
                              "attempt to restart the transport and restore connections.",
                              kServerName);
  StopPluginServer();
  if (answer == IDOK) {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const bool started = StartPluginServer() && WaitForSingleObject(s_server.process.get(), 0) != WAIT_OBJECT_0;
    SetCursor(previous);
    if (!started) {
      StopPluginServer();
      serverPlugins([](PluginRecord *p) { p->flags |= PLF_FAILED; });
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "The plugin transport server '%s' could not be restarted.",
               kServerName);
    }
  }
  if (g_frame) SetForegroundWindow(g_frame);
  return 0;
}

int SelectPluginTransport(PluginTransport *t, const char *path, int32_t *flags) {
  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return 0;
  uint8_t dos[64];
  DWORD got = 0;
  if (!ReadFile(file.get(), dos, sizeof dos, &got, nullptr) || got != sizeof dos || dos[0] != 'M' || dos[1] != 'Z')
    return 0;
  uint32_t at;
  memcpy(&at, dos + 60, 4);
  uint8_t sig[4] = {};
  if (SetFilePointer(file.get(), (LONG)at, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !ReadFile(file.get(), sig, 4, &got, nullptr) || got < 2)
    return 0;
  t->timeout = 60000;
  if (got == 4 && memcmp(sig, "PE\0\0", 4) == 0) {
    t->moduleType = 1;
    t->method = PTM_INPROCESS;
    t->send = CallPluginModule;
    if (RoutedToServer(path)) {
      t->method = PTM_SERVER;
      t->send = SendToPluginServer;
    }
    *flags |= PLF_32BIT;
    return 1;
  }
  if (sig[0] == 'N' && sig[1] == 'E') {
    t->moduleType = 2;
    t->send = RefuseWin16;
    *flags |= PLF_16BIT;
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION,
             "The plugin module '%s' is a 16-bit module; 16-bit plugins cannot run in this program.", path);
    return 0;
  }
  return 0;
}

int SendPluginSubMessage(PluginRequest *block) {
  if (!block || !block->record.transport || !block->record.transport->send) return PLR_NULLPOINTER;
  return block->record.transport->send(block);
}
