// The pressure tablet beside what paint.h gives the frame and the
// preferences: the queue size set, the pressure of a packet and the packets
// waiting, for the brush tracker.
#pragma once
#include "paint/paint.h"
#include "platform/wintab32/wintab32.h"

// The queue size set (0 while closed).
int TabletQueueSize();
// A packet's pressure, 0..255 (0 while closed).
int TabletPressure(uint32_t cursor, uint32_t buttons, int32_t x, int32_t y, uint32_t pressure);
// The newest packet's pressure (the last one when none waits), the queue
// flushed; its orientation (azimuth, altitude, twist) into orientation.
int TabletGetPacket(int32_t *orientation);
// Up to maximum waiting packets, oldest first: the count.
int TabletReadPackets(WintabPacket *out, int maximum);
// Frees the library; the next call loads it again.
void UnloadWintab();
