// Catches message boxes the code under test shows on this thread: records each
// box's caption, text and style and answers it with a chosen button, as a
// user would. A CBT hook sees the box when it activates.
#pragma once
#include "platform/win.h"
#include <algorithm>
#include <string>
#include <vector>

struct CaughtBox {
  std::string caption, text;
};

class BoxCatcher {
 public:
  explicit BoxCatcher(int answer = IDOK) : answer_(answer) {
    self_ = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~BoxCatcher() {
    UnhookWindowsHookEx(hook_);
    self_ = nullptr;
  }
  BoxCatcher(const BoxCatcher &) = delete;
  BoxCatcher &operator=(const BoxCatcher &) = delete;
  const std::vector<CaughtBox> &boxes() const { return boxes_; }
  void set_answer(int answer) { answer_ = answer; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && self_) {
      HWND w = (HWND)wParam;
      char cls[32];
      GetClassNameA(w, cls, sizeof cls);
      // A box can be activated more than once (focus bouncing under load): one entry each.
      // Wine also reports the activation of other processes' boxes to this
      // hook: those are neither recorded nor answered.
      bool ours = GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId();
      if (ours && std::string(cls) == "#32770" &&
          std::find(self_->seen_.begin(), self_->seen_.end(), w) == self_->seen_.end()) {
        self_->seen_.push_back(w);
        char caption[512], text[2048];
        GetWindowTextA(w, caption, sizeof caption);
        GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
        self_->boxes_.push_back({caption, text});
        PostMessageA(w, WM_COMMAND, MAKEWPARAM(self_->answer_, BN_CLICKED), 0);
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline BoxCatcher *self_;
  HHOOK hook_;
  int answer_;
  std::vector<CaughtBox> boxes_;
  std::vector<HWND> seen_;
};
