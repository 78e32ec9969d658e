// The Wintab 1.1 interface as the program and our layer use it: the
// published records, categories and packet bits (facts of the interface),
// and the device block our layer serves tablets from.
#pragma once
#include <cstdint>

// A context's handle.
struct HCTX__;
typedef HCTX__ *HCTX;

// Packet data bits.
enum : uint32_t {
  PK_CURSOR = 0x20,
  PK_BUTTONS = 0x40,
  PK_X = 0x80,
  PK_Y = 0x100,
  PK_NORMAL_PRESSURE = 0x400,
  PK_ORIENTATION = 0x1000,
};
// Information categories and the indexes used.
enum : unsigned {
  WTI_INTERFACE = 1,
  WTI_DEFSYSCTX = 4,
  WTI_DEVICES = 100,
  WTI_CURSORS = 200,
  DVC_X = 12,
  DVC_Y = 13,
  DVC_NPRESSURE = 15,
  CSR_BUTTONMAP = 7,
  CSR_NPBUTTON = 9,
  CSR_NPBTNMARKS = 10,
};
enum : unsigned { WT_INFOCHANGE = 0x7FF6 };
enum { LCNAMELEN = 40 };

struct WintabAxis {
  int32_t axMin, axMax;
  uint32_t axUnits;
  uint32_t axResolution;  // 16.16 fixed point
};
static_assert(sizeof(WintabAxis) == 16, "AXIS is four 32-bit words");

struct WintabContext {  // LOGCONTEXTA
  char lcName[LCNAMELEN];
  uint32_t lcOptions, lcStatus, lcLocks, lcMsgBase, lcDevice, lcPktRate;
  uint32_t lcPktData, lcPktMode, lcMoveMask;
  uint32_t lcBtnDnMask, lcBtnUpMask;
  int32_t lcInOrgX, lcInOrgY, lcInOrgZ, lcInExtX, lcInExtY, lcInExtZ;
  int32_t lcOutOrgX, lcOutOrgY, lcOutOrgZ, lcOutExtX, lcOutExtY, lcOutExtZ;
  uint32_t lcSensX, lcSensY, lcSensZ;
  int32_t lcSysMode;
  int32_t lcSysOrgX, lcSysOrgY, lcSysExtX, lcSysExtY;
  uint32_t lcSysSensX, lcSysSensY;
};
static_assert(sizeof(WintabContext) == 172, "LOGCONTEXTA is 40 characters and 33 words");

// The packet of packet data PK_CURSOR | PK_BUTTONS | PK_X | PK_Y |
// PK_NORMAL_PRESSURE | PK_ORIENTATION (0x15E0), the fields in bit order.
struct WintabPacket {
  uint32_t cursor, buttons;
  int32_t x, y;
  uint32_t pressure;
  int32_t azimuth, altitude, twist;
};
static_assert(sizeof(WintabPacket) == 32, "eight 32-bit words");
enum : uint32_t { kWintabPacketData = PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE | PK_ORIENTATION };

// Our layer's tablet: a block of named shared memory ("ZadiriWintabDevice")
// that the tablet's feeder fills. Packets carry tablet coordinates within
// the device's X and Y axes (y up); the layer maps them to each context's
// output. Without the block, or with present 0, there is no tablet: no
// default context is given and the program keeps to the mouse.
#define WINTAB_DEVICE_NAME "ZadiriWintabDevice"
enum { kWintabRing = 256, kWintabEntries = 7 };
struct WintabDevice {
  uint32_t size;     // sizeof(WintabDevice): a block of another layout is not served
  int32_t present;   // a tablet is attached
  int32_t queueMax;  // the longest packet queue a context may have
  WintabAxis x, y;   // the tablet's extent
  WintabAxis pressure;
  uint32_t pressButton;  // the cursor's physical normal-pressure button
  uint32_t buttonMapLength;
  uint8_t buttonMap[32];  // physical to logical buttons
  uint32_t marks[2];      // the pressure button's release and press marks
  uint32_t head, tail;    // packets tail..head - 1 wait (counts, modulo the ring)
  WintabPacket ring[kWintabRing];
  // What the layer was asked: its loads and each entry's calls
  // (WTInfoA, WTOpenA, WTClose, WTPacketsGet, WTQueueSizeSet, WTOverlap, WTGetA).
  int32_t loads;
  int32_t calls[kWintabEntries];
};
