// WINTAB32.DLL, our Wintab layer: the seven entries the program looks up by
// name, over the tablet of the device block (wintab32.h). One context at a
// time per process; its packets are the device's, mapped to the context's
// output extent, at most the context's queue size of them kept.
#include "platform/win.h"
#include "platform/wintab32/wintab32.h"
#include <cstring>

namespace {

HANDLE s_mapping;
WintabDevice *s_device;
WintabContext s_context;
bool s_open;
uint32_t s_queue = 8;  // the Wintab default queue length
enum { kInfo, kOpen, kClose, kPacketsGet, kQueueSizeSet, kOverlap, kGet };

// The device block when a tablet is attached, else null.
WintabDevice *Device(int entry) {
  if (!s_device) return nullptr;
  InterlockedIncrement((LONG *)&s_device->calls[entry]);
  return s_device->size == sizeof(WintabDevice) && s_device->present ? s_device : nullptr;
}

HCTX Handle() { return (HCTX)(uintptr_t)0x5A01; }

// out's size when out is null, else the bytes copied.
UINT Give(LPVOID out, const void *what, UINT size) {
  if (out) memcpy(out, what, size);
  return size;
}

// The default system context: the whole tablet onto the whole screen.
WintabContext DefaultContext(const WintabDevice &d) {
  WintabContext c = {};
  strcpy(c.lcName, "Default System Context");
  c.lcPktData = kWintabPacketData;
  c.lcMoveMask = kWintabPacketData;
  c.lcBtnDnMask = c.lcBtnUpMask = 0xFFFFFFFFu;
  c.lcInExtX = d.x.axMax - d.x.axMin + 1, c.lcInExtY = d.y.axMax - d.y.axMin + 1;
  c.lcOutExtX = c.lcInExtX, c.lcOutExtY = c.lcInExtY;
  c.lcSensX = c.lcSensY = c.lcSensZ = 0x10000;
  c.lcSysMode = 0;
  c.lcSysExtX = GetSystemMetrics(SM_CXSCREEN), c.lcSysExtY = GetSystemMetrics(SM_CYSCREEN);
  c.lcSysSensX = c.lcSysSensY = 0x10000;
  return c;
}

// A tablet coordinate onto the context's output; a negative output extent
// turns the axis over (y then counts from the top).
int32_t MapAxis(int32_t v, int32_t inOrg, int32_t inExt, int32_t outOrg, int32_t outExt) {
  if (inExt <= 0) return outOrg;
  int64_t t = (int64_t)v - inOrg;
  if (t < 0) t = 0;
  if (t >= inExt) t = inExt - 1;
  const int64_t ext = outExt < 0 ? -(int64_t)outExt : outExt;
  if (outExt < 0) t = inExt - 1 - t;
  return (int32_t)(outOrg + t * ext / inExt);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    s_mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, WINTAB_DEVICE_NAME);
    if (s_mapping) s_device = (WintabDevice *)MapViewOfFile(s_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(WintabDevice));
    if (s_device) InterlockedIncrement((LONG *)&s_device->loads);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (s_device) UnmapViewOfFile(s_device);
    if (s_mapping) CloseHandle(s_mapping);
    s_device = nullptr, s_mapping = nullptr;
  }
  return TRUE;
}

UINT WINAPI WTInfoA(UINT category, UINT index, LPVOID out) {
  const WintabDevice *d = Device(kInfo);
  if (!d) return 0;
  if (category == 0) return 1;  // the interface is there
  if (category == WTI_DEFSYSCTX) {
    const WintabContext c = DefaultContext(*d);
    return index == 0 ? Give(out, &c, sizeof c) : 0;
  }
  if (category == WTI_DEVICES) {
    switch (index) {
      case DVC_X: return Give(out, &d->x, sizeof d->x);
      case DVC_Y: return Give(out, &d->y, sizeof d->y);
      case DVC_NPRESSURE: return Give(out, &d->pressure, sizeof d->pressure);
      default: return 0;
    }
  }
  if (category == WTI_CURSORS) {
    switch (index) {
      case CSR_NPBUTTON: {
        const BYTE b = (BYTE)d->pressButton;
        return Give(out, &b, 1);
      }
      case CSR_BUTTONMAP: return Give(out, d->buttonMap, d->buttonMapLength > 32 ? 32 : d->buttonMapLength);
      case CSR_NPBTNMARKS: return Give(out, d->marks, sizeof d->marks);
      default: return 0;
    }
  }
  return 0;
}

HCTX WINAPI WTOpenA(HWND window, WintabContext *context, BOOL) {
  WintabDevice *d = Device(kOpen);
  // One context, of the packet fields the device has.
  if (!d || !context || !IsWindow(window) || s_open || (context->lcPktData & ~kWintabPacketData)) return nullptr;
  s_context = *context;
  s_open = true;
  s_queue = 8;
  d->tail = d->head;  // packets from before the context are not its
  return Handle();
}

BOOL WINAPI WTClose(HCTX context) {
  Device(kClose);
  if (!s_open || context != Handle()) return FALSE;
  s_open = false;
  return TRUE;
}

int WINAPI WTQueueSizeSet(HCTX context, int size) {
  const WintabDevice *d = Device(kQueueSizeSet);
  if (!d || !s_open || context != Handle() || size < 1 || size > d->queueMax) return 0;
  s_queue = (uint32_t)size;
  return 1;
}

BOOL WINAPI WTOverlap(HCTX context, BOOL) {
  Device(kOverlap);
  return s_open && context == Handle();
}

BOOL WINAPI WTGetA(HCTX context, WintabContext *out) {
  Device(kGet);
  if (!s_open || context != Handle() || !out) return FALSE;
  *out = s_context;
  return TRUE;
}

// The oldest waiting packets, up to maximum, into buffer (discarded when it
// is null), in the context's packet layout: the count taken.
int WINAPI WTPacketsGet(HCTX context, int maximum, LPVOID buffer) {
  WintabDevice *d = Device(kPacketsGet);
  if (!d || !s_open || context != Handle() || maximum <= 0) return 0;
  uint32_t head = d->head, tail = d->tail;
  if (head - tail > s_queue) tail = head - s_queue;  // the queue overflowed: the oldest are lost
  int n = 0;
  uint8_t *out = (uint8_t *)buffer;
  const WintabContext &c = s_context;
  for (; n < maximum && tail != head; n++, tail++) {
    WintabPacket p = d->ring[tail % kWintabRing];
    p.x = MapAxis(p.x, c.lcInOrgX, c.lcInExtX, c.lcOutOrgX, c.lcOutExtX);
    p.y = MapAxis(p.y, c.lcInOrgY, c.lcInExtY, c.lcOutOrgY, c.lcOutExtY);
    if (!out) continue;
    const uint32_t fields[] = {PK_CURSOR, PK_BUTTONS, PK_X, PK_Y, PK_NORMAL_PRESSURE, PK_ORIENTATION};
    const void *from[] = {&p.cursor, &p.buttons, &p.x, &p.y, &p.pressure, &p.azimuth};
    const size_t bytes[] = {4, 4, 4, 4, 4, 12};
    for (int f = 0; f < 6; f++)
      if (c.lcPktData & fields[f]) memcpy(out, from[f], bytes[f]), out += bytes[f];
  }
  d->tail = tail;
  return n;
}

}  // extern "C"
