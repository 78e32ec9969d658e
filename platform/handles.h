// Owners for what Windows hands out and wants back: kernel handles, find
// handles, GDI objects, menus, modules, registry keys, window and memory
// DCs; the guard that puts back a selected GDI object; a critical section
// with its scoped lock. Header only and free of any other code of
// ours, so the program and the control library share it.
// Every owner is move-only: a copy would give its handle back twice.
#pragma once
#include "platform/win.h"
#include <atomic>

// One handle, given back by Closer::Close when the owner ends or is reset.
// Closer::Adopt turns a failure value other than null into null (kernel and
// find handles fail with INVALID_HANDLE_VALUE), so "no handle" is always null.
template <class Closer>
struct Owned {
  using Type = typename Closer::Type;
  Type h = nullptr;
  Owned() = default;
  explicit Owned(Type v) : h(Closer::Adopt(v)) {}
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  Owned(Owned &&o) noexcept : h(o.release()) {}
  Owned &operator=(Owned &&o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  ~Owned() { reset(); }
  void reset(Type v = nullptr) {
    if (h) Closer::Close(h);
    h = Closer::Adopt(v);
  }
  // Hands the handle over to a caller or a record that gives it back itself.
  Type release() {
    Type v = h;
    h = nullptr;
    return v;
  }
  Type get() const { return h; }
  explicit operator bool() const { return h != nullptr; }
};

namespace closers {
// A handle given back by `close`; failsInvalid for the kinds that fail with
// INVALID_HANDLE_VALUE rather than null.
template <class T, auto close, bool failsInvalid = false>
struct By {
  using Type = T;
  static T Adopt(T v) {
    if constexpr (failsInvalid)
      return v == INVALID_HANDLE_VALUE ? nullptr : v;
    else
      return v;
  }
  static void Close(T v) { close(v); }
};
using Kernel = By<HANDLE, CloseHandle, true>;
using Find = By<HANDLE, FindClose, true>;
template <class T>
using Gdi = By<T, DeleteObject>;
using Menu = By<HMENU, DestroyMenu>;
using Module = By<HMODULE, FreeLibrary>;
using Key = By<HKEY, RegCloseKey>;
using View = By<void *, UnmapViewOfFile>;
}  // namespace closers

using UniqueHandle = Owned<closers::Kernel>;  // CloseHandle
using FindHandle = Owned<closers::Find>;      // FindClose
template <class T>
using GdiObject = Owned<closers::Gdi<T>>;     // DeleteObject
using MenuHandle = Owned<closers::Menu>;      // DestroyMenu
using ModuleHandle = Owned<closers::Module>;  // FreeLibrary
using RegistryKey = Owned<closers::Key>;      // RegCloseKey
using MappedView = Owned<closers::View>;      // UnmapViewOfFile

// Selects an object into a DC and puts the previous one back. A null DC or
// object selects nothing.
struct SelectGuard {
  HDC dc;
  HGDIOBJ old;
  SelectGuard(HDC d, HGDIOBJ o) : dc(d), old(d && o ? SelectObject(d, o) : nullptr) {}
  SelectGuard(const SelectGuard &) = delete;
  SelectGuard &operator=(const SelectGuard &) = delete;
  ~SelectGuard() {
    if (old) SelectObject(dc, old);
  }
};

// A DC of a window (of the screen for a null window), released to the
// window it came from. Empty when default-made.
struct WindowDC {
  HWND wnd = nullptr;
  HDC dc = nullptr;
  WindowDC() = default;
  explicit WindowDC(HWND w) : wnd(w), dc(GetDC(w)) {}
  WindowDC(const WindowDC &) = delete;
  WindowDC &operator=(const WindowDC &) = delete;
  WindowDC(WindowDC &&o) noexcept : wnd(o.wnd), dc(o.dc) { o.dc = nullptr; }
  WindowDC &operator=(WindowDC &&o) noexcept {
    if (this != &o) {
      reset();
      wnd = o.wnd, dc = o.dc;
      o.dc = nullptr;
    }
    return *this;
  }
  ~WindowDC() { reset(); }
  void reset() {
    if (dc) ReleaseDC(wnd, dc);
    dc = nullptr;
  }
  operator HDC() const { return dc; }
};

// A memory DC compatible with ref (with the screen for a null ref). Empty
// when default-made.
struct MemoryDC {
  HDC dc = nullptr;
  MemoryDC() = default;
  explicit MemoryDC(HDC ref) : dc(CreateCompatibleDC(ref)) {}
  MemoryDC(const MemoryDC &) = delete;
  MemoryDC &operator=(const MemoryDC &) = delete;
  MemoryDC(MemoryDC &&o) noexcept : dc(o.dc) { o.dc = nullptr; }
  MemoryDC &operator=(MemoryDC &&o) noexcept {
    if (this != &o) {
      reset();
      dc = o.dc;
      o.dc = nullptr;
    }
    return *this;
  }
  ~MemoryDC() { reset(); }
  void reset() {
    if (dc) DeleteDC(dc);
    dc = nullptr;
  }
  operator HDC() const { return dc; }
};

// A critical section with a scoped lock (re-entrant, as the section is). It
// records its owner itself: the thread id on the first enter, cleared on the
// last leave, so any thread can ask whether it holds it without reading the
// system's private fields.
struct CritSec {
  CRITICAL_SECTION cs;
  CritSec() { InitializeCriticalSection(&cs); }
  // Waiters spin that many turns before they sleep: for a lock held briefly
  // and often by several threads at once.
  explicit CritSec(DWORD spins) { InitializeCriticalSectionAndSpinCount(&cs, spins); }
  ~CritSec() { DeleteCriticalSection(&cs); }
  CritSec(const CritSec &) = delete;
  CritSec &operator=(const CritSec &) = delete;
  void lock() {
    EnterCriticalSection(&cs);
    if (depth_++ == 0) owner_.store(GetCurrentThreadId(), std::memory_order_relaxed);
  }
  void unlock() {
    if (--depth_ == 0) owner_.store(0, std::memory_order_relaxed);
    LeaveCriticalSection(&cs);
  }
  // Takes it when no other thread holds it; false without waiting otherwise.
  bool tryLock() {
    if (!TryEnterCriticalSection(&cs)) return false;
    if (depth_++ == 0) owner_.store(GetCurrentThreadId(), std::memory_order_relaxed);
    return true;
  }
  // Whether the calling thread holds it. Only the owner writes the id while
  // it holds the section, so a thread reads its own id there exactly when it
  // is the owner.
  bool heldHere() const { return owner_.load(std::memory_order_relaxed) == GetCurrentThreadId(); }

 private:
  std::atomic<DWORD> owner_{0};
  int depth_ = 0;  // changed by the owner only
};
template <class L>
struct Locked {
  L &l;
  explicit Locked(L &x) : l(x) { l.lock(); }
  ~Locked() { l.unlock(); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;
};

// Gives a mutex back at the end of its scope: adopt it once a wait for it
// succeeded. Empty when default-made.
struct MutexOwnership {
  HANDLE m = nullptr;
  MutexOwnership() = default;
  explicit MutexOwnership(HANDLE owned) : m(owned) {}
  MutexOwnership(const MutexOwnership &) = delete;
  MutexOwnership &operator=(const MutexOwnership &) = delete;
  ~MutexOwnership() {
    if (m) ReleaseMutex(m);
  }
  void adopt(HANDLE owned) {
    if (m) ReleaseMutex(m);
    m = owned;
  }
};
