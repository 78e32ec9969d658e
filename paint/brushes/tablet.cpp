// The pressure tablet: one Wintab context for the frame, its packet queue,
// and each packet's pressure as 0..255. The library "Wintab32" is loaded at
// the first need and each entry looked up by name; when the library or an
// entry is missing the call answers 0, and pressure comes from the mouse.
#include "paint/paint.h"
#include "paint/brushes/tablet.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The binding table: each entry's name and address (null until found), and
// the next found entry, so that unloading clears them all.
struct Binding {
  const char *name;
  FARPROC address;
  Binding *next;
};
enum { B_INFO, B_OPEN, B_CLOSE, B_PACKETSGET, B_QUEUESIZESET, B_OVERLAP, B_GET, B_COUNT };
Binding s_bindings[B_COUNT] = {{"WTInfoA", nullptr, nullptr},        {"WTOpenA", nullptr, nullptr},
                               {"WTClose", nullptr, nullptr},        {"WTPacketsGet", nullptr, nullptr},
                               {"WTQueueSizeSet", nullptr, nullptr}, {"WTOverlap", nullptr, nullptr},
                               {"WTGetA", nullptr, nullptr}};
Binding *s_found;  // the entries found, newest first
HMODULE s_library;
bool s_libraryTried;  // a load that failed is not tried again until unloaded

FARPROC Entry(int which) {
  Binding &b = s_bindings[which];
  if (b.address) return b.address;
  if (!s_library && !s_libraryTried) {
    s_libraryTried = true;
    const UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    s_library = LoadLibraryA("Wintab32");
    SetErrorMode(mode);
  }
  if (!s_library || !(b.address = GetProcAddress(s_library, b.name))) return nullptr;
  b.next = s_found;
  s_found = &b;
  return b.address;
}

UINT WTInfo(UINT category, UINT index, void *out) {
  auto f = (UINT(WINAPI *)(UINT, UINT, void *))(void *)Entry(B_INFO);
  return f ? f(category, index, out) : 0;
}
HCTX WTOpen(HWND window, WintabContext *context, BOOL enable) {
  auto f = (HCTX(WINAPI *)(HWND, WintabContext *, BOOL))(void *)Entry(B_OPEN);
  return f ? f(window, context, enable) : nullptr;
}
BOOL WTCloseContext(HCTX context) {
  auto f = (BOOL(WINAPI *)(HCTX))(void *)Entry(B_CLOSE);
  return f ? f(context) : FALSE;
}
int WTPackets(HCTX context, int maximum, void *buffer) {
  auto f = (int(WINAPI *)(HCTX, int, void *))(void *)Entry(B_PACKETSGET);
  return f ? f(context, maximum, buffer) : 0;
}
int WTQueueSize(HCTX context, int size) {
  auto f = (int(WINAPI *)(HCTX, int))(void *)Entry(B_QUEUESIZESET);
  return f ? f(context, size) : 0;
}
BOOL WTOverlapContext(HCTX context, BOOL top) {
  auto f = (BOOL(WINAPI *)(HCTX, BOOL))(void *)Entry(B_OVERLAP);
  return f ? f(context, top) : FALSE;
}
BOOL WTGet(HCTX context, WintabContext *out) {
  auto f = (BOOL(WINAPI *)(HCTX, WintabContext *))(void *)Entry(B_GET);
  return f ? f(context, out) : FALSE;
}

// The open context and what is known of the pen.
struct TabletContext {
  HCTX context;
  int open;
  WintabPacket *packets;  // queue size packets
  int32_t queue;
  uint32_t cursor;  // of the last packet (-1: none yet)
  int pressure;     // the last pressure, 0..255
  int32_t orientation[3];
  int32_t pressButton;  // -1: none
  int32_t minimum, range;
  int32_t pressMark, pressRange;
} s_tablet = {nullptr, 0, nullptr, 0, 0xFFFFFFFFu, 255, {0, 0, 0}, -1, 0, 0, 0, 0};

}  // namespace

void TabletOpen(HWND frame) {
  if (!g_UseWintabInterface || s_tablet.open) return;
  WintabContext c = {};
  const UINT mode = SetErrorMode(0x8000);
  const UINT got = WTInfo(WTI_DEFSYSCTX, 0, &c);
  SetErrorMode(mode);
  if (!got) return;  // no tablet: the mouse gives the pressure
  FormatText(c.lcName, sizeof c.lcName, "ZADIRI %x", (unsigned)(uintptr_t)g_instance);
  c.lcPktData = c.lcMoveMask = kWintabPacketData;
  c.lcPktMode = 0;
  c.lcBtnUpMask = c.lcBtnDnMask;
  c.lcOutOrgX = c.lcOutOrgY = 0;
  // Screen pixels, y counted from the top.
  c.lcOutExtX = GetSystemMetrics(SM_CXSCREEN), c.lcOutExtY = -GetSystemMetrics(SM_CYSCREEN);
  s_tablet.context = WTOpen(frame, &c, TRUE);
  if (!s_tablet.context) {
    MessageBoxA(nullptr, "Unable to Open Wintab Interface", nullptr, MB_OK | MB_ICONHAND);
    return;
  }
  s_tablet.open = 1;
  s_tablet.cursor = 0xFFFFFFFFu;
  int32_t size = g_TabletPacketQueueSize;
  if (TabletSetQueueSize(&size)) g_TabletPacketQueueSize = size;
}

int TabletSetQueueSize(int32_t *size) {
  if (!s_tablet.open) return 0;
  for (int n = std::clamp<int>(*size, 1, 999); n >= 1; n--) {
    WintabPacket *buffer = (WintabPacket *)realloc(s_tablet.packets, (size_t)n * sizeof(WintabPacket));
    if (!buffer) break;
    s_tablet.packets = buffer;
    if (WTQueueSize(s_tablet.context, n)) {
      s_tablet.queue = *size = n;
      return 1;
    }
  }
  TabletClose();
  ReportError(ZE_NOMEM, "Wintab Packet Queue");
  return 0;
}

void TabletClose() {
  if (s_tablet.context) WTCloseContext(s_tablet.context);
  s_tablet.context = nullptr;
  s_tablet.open = 0;
  free(s_tablet.packets);
  s_tablet.packets = nullptr;
  s_tablet.queue = 0;
  UnloadWintab();
}

void UnloadWintab() {
  for (Binding *b = s_found; b; b = b->next) b->address = nullptr;
  s_found = nullptr;
  if (s_library) FreeLibrary(s_library);
  s_library = nullptr;
  s_libraryTried = false;
}

void TabletOverlap() {
  if (s_tablet.open) WTOverlapContext(s_tablet.context, TRUE);
}

int TabletIsOpen() { return s_tablet.open; }
int TabletQueueSize() { return s_tablet.open ? s_tablet.queue : 0; }

void TabletReadCaps() {
  if (!s_tablet.open) return;
  const UINT cursor = s_tablet.cursor == 0xFFFFFFFFu ? 0 : s_tablet.cursor;
  s_tablet.pressButton = -1;
  BYTE button = 0;
  if (WTInfo(WTI_CURSORS + cursor, CSR_NPBUTTON, &button)) {
    BYTE map[32] = {};
    const UINT length = WTInfo(WTI_CURSORS + cursor, CSR_BUTTONMAP, map);
    s_tablet.pressButton = length > button ? map[button] : button;
  }
  WintabContext c = {};
  WintabAxis axis = {};
  if (WTGet(s_tablet.context, &c) && WTInfo(WTI_DEVICES + c.lcDevice, DVC_NPRESSURE, &axis))
    s_tablet.minimum = axis.axMin, s_tablet.range = axis.axMax - axis.axMin;
  uint32_t marks[2] = {};
  if (WTInfo(WTI_CURSORS + cursor, CSR_NPBTNMARKS, marks))
    s_tablet.pressMark = (int32_t)marks[1], s_tablet.pressRange = s_tablet.minimum + s_tablet.range - (int32_t)marks[1];
}

int TabletPressure(uint32_t cursor, uint32_t buttons, int32_t, int32_t, uint32_t pressure) {
  if (!s_tablet.open) return 0;
  if (cursor != s_tablet.cursor) {
    s_tablet.cursor = cursor;
    TabletReadCaps();
  }
  const bool pressed = s_tablet.pressButton >= 0 && s_tablet.pressButton < 32 && (buttons >> s_tablet.pressButton) & 1;
  const int32_t base = pressed ? s_tablet.pressMark : s_tablet.minimum;
  const int32_t range = pressed ? s_tablet.pressRange : s_tablet.range;
  if (range <= 0) return 0;
  const int p = MulDiv((int)pressure - base, 255, range);
  // Beyond the calibrated range the pen is pressed as far as it goes.
  return std::clamp(p, 0, 255);
}

int TabletGetPacket(int32_t *orientation) {
  if (s_tablet.open && s_tablet.packets && WTPackets(s_tablet.context, 1, s_tablet.packets) > 0) {
    const WintabPacket &p = s_tablet.packets[0];
    s_tablet.pressure = TabletPressure(p.cursor, p.buttons, p.x, p.y, p.pressure);
    s_tablet.orientation[0] = p.azimuth, s_tablet.orientation[1] = p.altitude, s_tablet.orientation[2] = p.twist;
    // Only the newest counts: the rest of the queue goes.
    if (s_tablet.queue > 1) WTPackets(s_tablet.context, s_tablet.queue, nullptr);
  }
  if (orientation) memcpy(orientation, s_tablet.orientation, sizeof s_tablet.orientation);
  return s_tablet.pressure;
}

int TabletReadPackets(WintabPacket *out, int maximum) {
  if (!s_tablet.open || maximum <= 0) return 0;
  return WTPackets(s_tablet.context, maximum, out);
}
