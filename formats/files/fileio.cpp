// A CodecIO over a Windows file handle, and the drivers' way of opening an
// image file for reading (read-write first, read-only shared as the fallback).
#include "formats/files/fileio.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include <algorithm>
#include <atomic>

namespace {

// ReadFile and WriteFile take 32-bit counts: larger requests go in pieces.
constexpr size_t kPiece = 1u << 30;

std::atomic<int64_t> s_bytesRead{0};

void Keep(FileIO *f) {
  DWORD e = GetLastError();
  if (!f->error) f->error = e ? e : ERROR_READ_FAULT;
  SaveLastError(ZE_SYSTEM);
}

size_t Read(void *ctx, void *buf, size_t n) {
  FileIO *f = (FileIO *)ctx;
  size_t done = 0;
  while (done < n) {
    DWORD want = (DWORD)std::min(n - done, kPiece), got = 0;
    if (!ReadFile(f->handle, (uint8_t *)buf + done, want, &got, nullptr)) {
      Keep(f);
      break;
    }
    done += got;
    if (got < want) break;  // end of the file
  }
  s_bytesRead += (int64_t)done;
  return done;
}

size_t Write(void *ctx, const void *buf, size_t n) {
  FileIO *f = (FileIO *)ctx;
  size_t done = 0;
  while (done < n) {
    DWORD want = (DWORD)std::min(n - done, kPiece), put = 0;
    if (!WriteFile(f->handle, (const uint8_t *)buf + done, want, &put, nullptr)) {
      Keep(f);
      break;
    }
    done += put;
    if (put < want) {
      // A short write without an error is a full disk.
      SetLastError(ERROR_DISK_FULL);
      Keep(f);
      break;
    }
  }
  return done;
}

int Seek(void *ctx, int64_t pos) {
  FileIO *f = (FileIO *)ctx;
  if (pos < 0) return 1;
  if (SeekFile(f->handle, pos, 0) < 0) {
    Keep(f);
    return 1;
  }
  return 0;
}

int64_t Tell(void *ctx) { return TellFile(((FileIO *)ctx)->handle); }

int64_t Size(void *ctx) {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(((FileIO *)ctx)->handle, &s)) return -1;
  return s.QuadPart;
}

}  // namespace

// The FileIOBufferSize setting, within what a codec buffer may be.
CodecIO FileIO::io() {
  const size_t bytes = (size_t)std::clamp<int64_t>(g_FileIOBufferSize, 4096, (int64_t)kCodecBufferLimit);
  return CodecIO{this, Read, Write, Seek, Tell, Size, bytes};
}

int64_t FileIOBytesRead() { return s_bytesRead.load(); }

int FileIO::result(int codecResult) const {
  if (codecResult == ZE_OK || !error) return codecResult;
  if (codecResult != ZE_EOF && codecResult != ZE_SYSTEM) return codecResult;
  TC().lastError = error;
  return ZE_SYSTEM;
}

HANDLE OpenImageFileHandle(const char *path, bool readOnlyAtOnce, bool *readOnly) {
  if (readOnly) *readOnly = false;
  HANDLE h = INVALID_HANDLE_VALUE;
  // Others may go on reading the file while it is open here, never writing it.
  if (!readOnlyAtOnce) h = OpenFileHandle(path, ZF_RDWR, ZS_DENYNONE_READ);
  if (h == INVALID_HANDLE_VALUE) {
    // Read only: beside a reader that has it open for writing too (another
    // window or program that opened it first), which never lets it be replaced.
    h = OpenFileHandle(path, 0, ZS_DENYNONE_READ | ZS_DENYNONE_WRITE);
    if (h != INVALID_HANDLE_VALUE && readOnly && !readOnlyAtOnce) *readOnly = true;
  }
  if (h == INVALID_HANDLE_VALUE) SaveLastError(ZE_SYSTEM);
  return h;
}
