// A CodecIO bound to a Windows file handle, for every driver: read, write,
// seek, tell and size through the runtime's file wrappers. A failing call
// keeps the system error, so the glue can tell a damaged file (end of data)
// from a failing disk or network (ZE_SYSTEM with the error saved).
#pragma once
#include "core/runtime/runtime.h"
#include "codecs/codec.h"

struct FileIO {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = 0;  // the system error of the first failing call, 0 when none

  // The byte source and sink over this handle; valid while the FileIO lives.
  // Readers and writers over it buffer FileIOBufferSize bytes.
  CodecIO io();
  bool open() const { return handle && handle != INVALID_HANDLE_VALUE; }
  // A codec result as the program reports it: the codec's end-of-data or
  // write failure becomes ZE_SYSTEM with the saved system error when a call
  // of this file failed (the detail stays in CodecErrorText).
  int result(int codecResult) const;
};

// Bytes read through every FileIO of the process so far: what a measurement
// of a driver's reads counts.
int64_t FileIOBytesRead();

// Opens a file for reading as the drivers do: read-write, others allowed to
// read but not to write, first; else read-only, beside others' readers and
// writers (*readOnly then set: the file could not be had for writing); with
// readOnlyAtOnce only the second, and *readOnly stays false.
// INVALID_HANDLE_VALUE with the error saved.
HANDLE OpenImageFileHandle(const char *path, bool readOnlyAtOnce, bool *readOnly);
