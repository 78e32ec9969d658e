// The global new and delete of a test program replaced by malloc and free
// behind Allocate, which the including file defines before it: an answer of
// nullptr makes that allocation fail as memory running out would. Include it
// in one source file of a program only.
#pragma once
#include <cstdlib>
#include <new>

static void *Allocate(size_t n);
// Out of line: a compiler seeing a delete inlined to free would take the
// pair for a mismatch.
[[gnu::noinline]] static void Release(void *p) { free(p); }
void *operator new(size_t n) {
  if (void *p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void *operator new[](size_t n) {
  if (void *p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void *operator new(size_t n, const std::nothrow_t &) noexcept { return Allocate(n); }
void *operator new[](size_t n, const std::nothrow_t &) noexcept { return Allocate(n); }
void operator delete(void *p) noexcept { Release(p); }
void operator delete[](void *p) noexcept { Release(p); }
void operator delete(void *p, size_t) noexcept { Release(p); }
void operator delete[](void *p, size_t) noexcept { Release(p); }
