// A CodecIO over a POSIX file descriptor for the native benchmark programs:
// whole reads and writes, seek, tell and size. Header only.
#pragma once
#include "formats/codec.h"
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Fd {
  int fd = -1;
};
size_t FdRead(void *c, void *b, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = read(((Fd *)c)->fd, (char *)b + done, n - done);
    if (r <= 0) break;
    done += (size_t)r;
  }
  return done;
}
size_t FdWrite(void *c, const void *b, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = write(((Fd *)c)->fd, (const char *)b + done, n - done);
    if (r <= 0) break;
    done += (size_t)r;
  }
  return done;
}
int FdSeek(void *c, int64_t pos) { return lseek(((Fd *)c)->fd, pos, SEEK_SET) < 0; }
int64_t FdTell(void *c) { return lseek(((Fd *)c)->fd, 0, SEEK_CUR); }
int64_t FdSize(void *c) {
  struct stat s;
  return fstat(((Fd *)c)->fd, &s) == 0 ? (int64_t)s.st_size : -1;
}
CodecIO IoOf(Fd *f) { return CodecIO{f, FdRead, FdWrite, FdSeek, FdTell, FdSize}; }

}  // namespace
