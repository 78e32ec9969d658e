// Program result codes, shared by every module (portable: no windows.h).
// 0 or a count is success; negative codes are failures.
#pragma once

enum : int {
  ZE_OK = 0,
  ZE_CANCELLED = -1,    // "Cancelled By User"
  ZE_SYSTEM = -2,       // the saved system error of the thread
  ZE_NOMEM = -3,        // "Out Of Memory"
  ZE_REPORTED = -4,     // already reported, show nothing
  ZE_UNSUPPORTED = -5,  // "Image Type Is Not Supported or Is Unknown"
  ZE_SPILLFULL = -6,
  ZE_VMFULL = -7,
  ZE_UNDOROW = -8,  // undo row not saved (readers fall back, no message)
  ZE_UNDOFULL = -9,
  ZE_CLIPFULL = -10,
  ZE_TEMPBUF = -11,
  ZE_DISKFULL = -12,
  ZE_NODRIVER = -13,
  ZE_EOF = -15,
};
