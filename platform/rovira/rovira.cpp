// The plug-in server "ROVIRA1.DLL": started by the program with the command
// line "<folder>ROVIRA1.DLL <version> <name>", it makes a hidden window of
// class "ZANPluginTransportLayerClass" titled <name> (the program then
// retitles it), takes each request as WM_COPYDATA tagged 2024 whose data is
// the name of a file mapping holding the request block, carries it out
// against the module named in the block (pluginmodule.cpp) and answers with
// the result code. Data slots lie in the mapping at their offsets; data a
// plug-in keeps in its own memory (acquire and format rows) is copied
// through slot 0. It quits on WM_QUIT.
#include "platform/plugins/pluginwire.h"
#include "platform/handles.h"
#include <cstring>

namespace {

// The slots as this process sees the mapping.
void PlaceSlots(PluginRequest *b) {
  for (int k = 0; k < 4; k++) b->slotAddress[k] = b->slotSize[k] ? (uint8_t *)b + b->slotOffset[k] : nullptr;
}

// A plug-in's own buffer of rows, and slot 0 that stands for it in the mapping.
template <typename R>
int64_t Reach(const R &r) {
  return DeliveredReach(r.theRect, r.loPlane, r.hiPlane, r.colBytes, r.rowBytes, r.planeBytes);
}

int Serve(PluginRequest *b) {
  PlaceSlots(b);
  PluginRecord &p = b->record;
  const bool call = b->request == PRQ_CALL && b->selector != PI_ABOUT;
  // A format write's rows go into the plug-in's buffer before it writes them.
  if (call && p.kind == PLK_FORMAT && b->params.format.data &&
      (b->selector == FMT_OPTIONSCONTINUE || b->selector == FMT_ESTIMATECONTINUE || b->selector == FMT_WRITECONTINUE) &&
      b->slotAddress[0]) {
    const int64_t reach = Reach(b->params.format);
    if (reach > b->slotSize[0]) return PLR_TOOLARGE;
    memcpy(b->params.format.data, b->slotAddress[0], (size_t)reach);
  }
  int rc = CallPluginModule(b);
  PlaceSlots(b);
  if (rc || !call) return rc;
  // Delivered rows come back through slot 0.
  const void *data = p.kind == PLK_ACQUIRE  ? b->params.acquire.data
                     : p.kind == PLK_FORMAT ? b->params.format.data
                                            : nullptr;
  const bool delivering = p.kind == PLK_ACQUIRE || (p.kind == PLK_FORMAT && b->selector == FMT_READCONTINUE);
  if (delivering && data) {
    const int64_t reach = p.kind == PLK_ACQUIRE ? Reach(b->params.acquire) : Reach(b->params.format);
    if (!b->slotAddress[0] || reach > b->slotSize[0]) return PLR_TOOLARGE;
    memcpy(b->slotAddress[0], data, (size_t)reach);
  }
  return 0;
}

LRESULT CALLBACK ServerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const COPYDATASTRUCT *data = (const COPYDATASTRUCT *)lParam;
    if (!data || data->dwData != PLUGIN_COPYDATA_TAG || !data->lpData || !data->cbData) return PLR_UNKNOWNMESSAGE;
    char name[MAX_PATH] = "";
    memcpy(name, data->lpData, data->cbData < sizeof name ? data->cbData : sizeof name - 1);
    UniqueHandle mapping(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name));
    if (!mapping) return PLR_TRANSPORTFAILED;
    MappedView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    PluginRequest *b = (PluginRequest *)view.get();
    return b && b->size == PLUGIN_BLOCKSIZE ? Serve(b) : PLR_NULLPOINTER;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  // "<version> <name>": the name is the last word.
  const char *name = strrchr(commandLine, ' ');
  name = name ? name + 1 : commandLine;
  if (!*name) return PLR_BADCOMMANDLINE;
  WNDCLASSA c = {};
  c.lpfnWndProc = ServerProc;
  c.hInstance = instance;
  c.lpszClassName = "ZANPluginTransportLayerClass";
  if (!RegisterClassA(&c)) return PLR_WINDOWFAILED;
  HWND window = CreateWindowA(c.lpszClassName, name, WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!window) return PLR_WINDOWFAILED;
  g_pluginHooks.frame = window;
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}
