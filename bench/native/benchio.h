// What the native benchmark programs share: a CodecIO over a POSIX file
// descriptor (whole reads and writes, seek, tell and size), clocks, and a
// PPM reader. Header only.
#pragma once
#include "codecs/codec.h"
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

struct Fd {
  int fd = -1;
};
inline size_t FdRead(void *c, void *b, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = read(((Fd *)c)->fd, (char *)b + done, n - done);
    if (r <= 0) break;
    done += (size_t)r;
  }
  return done;
}
inline size_t FdWrite(void *c, const void *b, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = write(((Fd *)c)->fd, (const char *)b + done, n - done);
    if (r <= 0) break;
    done += (size_t)r;
  }
  return done;
}
inline int FdSeek(void *c, int64_t pos) { return lseek(((Fd *)c)->fd, pos, SEEK_SET) < 0; }
inline int64_t FdTell(void *c) { return lseek(((Fd *)c)->fd, 0, SEEK_CUR); }
inline int64_t FdSize(void *c) {
  struct stat s;
  return fstat(((Fd *)c)->fd, &s) == 0 ? (int64_t)s.st_size : -1;
}
inline CodecIO IoOf(Fd *f) { return CodecIO{f, FdRead, FdWrite, FdSeek, FdTell, FdSize, 0}; }

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time this thread has taken, seconds: on a loaded machine
// the wall clock also counts the other programs' turns.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

// A binary P6 file with maxval 255 as 3-byte blue-green-red rows, top row
// first, or bottom row first when bottomFirst.
inline bool ReadPpm(const char *path, int *w, int *h, std::vector<uint8_t> *bgr, bool bottomFirst) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  int maxval = 0;
  bool ok = fscanf(f, "P6 %d %d %d", w, h, &maxval) == 3 && maxval == 255 && fgetc(f) != EOF;
  const size_t row = (size_t)*w * 3;
  if (ok) {
    bgr->resize(row * *h);
    for (int i = 0; ok && i < *h; i++) {
      uint8_t *p = bgr->data() + row * (size_t)(bottomFirst ? *h - 1 - i : i);
      ok = fread(p, 1, row, f) == row;
      for (size_t k = 0; k < row; k += 3) std::swap(p[k], p[k + 2]);
    }
  }
  fclose(f);
  return ok;
}
