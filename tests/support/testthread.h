// A test's own threads, made as the program makes its threads (CreateThread),
// with what the tests use of std::thread. A std::thread ends through the
// threads library, which gives the thread's thread_local storage back before
// the runtime destroys the objects kept there: a thread that had used the
// image memory's per-thread rows then freed heap blocks another thread held.
// A thread still running when its owner ends is waited for.
#pragma once
#include "platform/win.h"
#include <functional>
#include <memory>
#include <utility>

class TestThread {
 public:
  TestThread() = default;
  template <class F, class... A>
  explicit TestThread(F &&f, A &&...args) {
    auto run = std::make_unique<std::function<void()>>(std::bind(std::forward<F>(f), std::forward<A>(args)...));
    h_ = CreateThread(nullptr, 0, Start, run.get(), 0, nullptr);
    if (h_)
      run.release();
    else
      (*run)();  // no thread to be had: the work is still done
  }
  TestThread(TestThread &&o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  TestThread &operator=(TestThread &&o) noexcept {
    if (this != &o) {
      join();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  TestThread(const TestThread &) = delete;
  TestThread &operator=(const TestThread &) = delete;
  ~TestThread() { join(); }
  bool joinable() const { return h_ != nullptr; }
  void join() {
    if (!h_) return;
    WaitForSingleObject(h_, INFINITE);
    CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  static DWORD WINAPI Start(void *p) {
    std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()> *>(p));
    (*run)();
    return 0;
  }
  HANDLE h_ = nullptr;
};
