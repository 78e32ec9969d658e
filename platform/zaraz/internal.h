// Shared inside the control library: the snapshot of system colours, the list
// of live controls, the row-band limit, notifications and drawing helpers.
// Not for callers of the library (they use zaraz.h).
#pragma once
#include "platform/zaraz/zaraz.h"
#include "platform/handles.h"
#include <new>
#include <string>
#include <vector>

namespace zaraz {

// Colours and caption metrics the controls draw with; a copy is taken per paint.
struct Colours {
  COLORREF face, light, highlight, shadow, darkShadow, frame;
  COLORREF text, grayText, window, windowText;
  COLORREF activeCaption, activeCaptionText, inactiveCaption, inactiveCaptionText;
  LOGFONTA captionFont;
  int captionHeight;
};
Colours CurrentColours();
void RefreshColours();

enum Kind : int { KIND_BUTTON, KIND_SPIN, KIND_SLIDER, KIND_PICTURE, KIND_CAPTION, KIND_COUNT };
// The library kind of a window, -1 when it is no control of ours (subclassing
// by callers does not change the answer: the class decides).
int KindOf(HWND w);

// Live controls, for the repaint of ZARAZUpdateSystemColors.
void TrackControl(HWND w, bool live);
std::vector<HWND> LiveControls();

int RowBandLimit();

// Window procedures of the classes.
LRESULT CALLBACK BitmapButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK SpinButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK SliderbarProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK PictureBoxProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK CaptionBarProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// Each control keeps a heap record in its first window word.
template <class T>
T *RecordOf(HWND w) {
  return reinterpret_cast<T *>(GetWindowLongPtrA(w, 0));
}
inline void SetRecord(HWND w, void *r) { SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(r)); }

// The life of the record, alike for every class: made at WM_NCCREATE (without
// memory the window is not made), freed at WM_NCDESTROY; a message that comes
// when there is no record goes to DefWindowProc. Returns true with `result`
// when the message ends here, else false with `record` set.
template <class T>
bool RecordMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, T *&record, LRESULT &result) {
  if (msg == WM_NCCREATE) {
    record = new (std::nothrow) T;
    if (!record) {
      result = FALSE;
      return true;
    }
    SetRecord(w, record);
    TrackControl(w, true);
    result = DefWindowProcA(w, msg, wp, lp);
    return true;
  }
  record = RecordOf<T>(w);
  if (record && msg != WM_NCDESTROY) return false;
  if (record) {
    TrackControl(w, false);
    SetRecord(w, nullptr);
    delete record;
    record = nullptr;
  }
  result = DefWindowProcA(w, msg, wp, lp);
  return true;
}

// WM_COMMAND(MAKEWPARAM(id, code), control) to the parent. Returns false when
// the control was destroyed by the handler, so the caller must not touch its
// record any more.
bool Notify(HWND control, UINT code);

// Signed client coordinates of a mouse message.
inline POINT MousePoint(LPARAM lp) { return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}; }

// 32-bit pixels (blue, green, red, unused), top row first.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  bool empty() const { return px.empty(); }
};
// Loads a bitmap resource (name or MAKEINTRESOURCE id) of a module as pixels.
bool LoadBitmapPixels(HINSTANCE module, const char *name, Pixels &out);
// Copies the pixels of a bitmap handle.
bool BitmapHandlePixels(HBITMAP bitmap, Pixels &out);
// Draws top-down 32-bit pixels (rows of `stride` pixels) at (x, y).
void DrawPixels(HDC dc, int x, int y, int w, int h, const uint32_t *px, int stride);

inline uint32_t PixelOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

void FillColour(HDC dc, const RECT &r, COLORREF c);
// One-pixel lines: top and left in `tl`, bottom and right in `br`; r shrinks by one.
void Edge(HDC dc, RECT &r, COLORREF tl, COLORREF br);
// Two-pixel 3-D edges; r shrinks to the inside.
void RaisedEdge(HDC dc, RECT &r, const Colours &c);
void SunkenEdge(HDC dc, RECT &r, const Colours &c);
// Text drawn greyed and etched (the disabled look).
void DrawEtchedText(HDC dc, const char *text, RECT r, UINT format, const Colours &c);
// A small filled triangle pointing up (dir 0), down (1), left (2) or right (3),
// centred in r with the given half-width.
void Triangle(HDC dc, const RECT &r, int dir, int half, COLORREF c);

// Double buffering: drawing goes into a memory bitmap the size of `rect`,
// copied to the target when the buffer ends. Falls back to the target itself
// when no bitmap can be made.
struct PaintBuffer {
  HDC target;
  RECT rect;
  HDC dc = nullptr;
  MemoryDC mem;
  GdiObject<HBITMAP> bitmap;
  HGDIOBJ oldBitmap = nullptr;
  PaintBuffer(HDC t, const RECT &r);
  ~PaintBuffer();
  PaintBuffer(const PaintBuffer &) = delete;
  PaintBuffer &operator=(const PaintBuffer &) = delete;
};

// WM_PAINT and WM_PRINTCLIENT of every control: draw(dc, client rect).
template <class F>
void PaintControl(HWND w, HDC given, F draw) {
  RECT rc;
  GetClientRect(w, &rc);
  if (given) {
    PaintBuffer pb(given, rc);
    draw(pb.dc, rc);
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (dc) {
    PaintBuffer pb(dc, rc);
    draw(pb.dc, rc);
  }
  EndPaint(w, &ps);
}

// The messages every control answers alike: no background to erase (the
// paint covers it all), WM_PAINT and WM_PRINTCLIENT through draw(dc, client
// rect), and new system colours. Returns true when `msg` was one of them.
template <class F>
bool DrawingMessage(HWND w, UINT msg, WPARAM wp, F draw, LRESULT &result) {
  result = 0;
  switch (msg) {
    case WM_ERASEBKGND: result = 1; return true;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintControl(w, msg == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wp) : nullptr, draw);
      return true;
    case WM_SYSCOLORCHANGE:
      RefreshColours();
      InvalidateRect(w, nullptr, FALSE);
      return true;
  }
  return false;
}

// Both of the above for a control drawn by paint(w, record, dc, client rect).
template <class T>
bool ControlMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, void (*paint)(HWND, T &, HDC, RECT), T *&record,
                    LRESULT &result) {
  if (RecordMessage(w, msg, wp, lp, record, result)) return true;
  return DrawingMessage(
      w, msg, wp, [&](HDC dc, const RECT &rc) { paint(w, *record, dc, rc); }, result);
}

// WM_CREATE and WM_SETTEXT of a control whose window text names what it
// shows: take(text) with the text it is made with or given, then a repaint.
template <class F>
bool TextMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, F take, LRESULT &result) {
  if (msg == WM_CREATE) {
    take(reinterpret_cast<const CREATESTRUCTA *>(lp)->lpszName);
    result = 0;
    return true;
  }
  if (msg != WM_SETTEXT) return false;
  result = DefWindowProcA(w, msg, wp, lp);
  take(reinterpret_cast<const char *>(lp));
  InvalidateRect(w, nullptr, FALSE);
  return true;
}

// A state the look depends on (pressed, hot); a repaint when it changes.
inline void SetLook(HWND w, bool &state, bool now) {
  if (now == state) return;
  state = now;
  InvalidateRect(w, nullptr, FALSE);
}

// The auto-repeat of a held arrow: the first repeat after kRepeatDelay
// milliseconds, the next ones every kRepeatRate.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatDelay = 400, kRepeatRate = 60;

// One tick of that timer: fire() while the arrow is held (false from fire: the
// control is gone), then the faster rate; the timer stops once the press ended.
template <class F>
void RepeatTick(HWND w, bool held, bool pressed, F fire) {
  if (held) {
    if (!fire()) return;
    SetTimer(w, kRepeatTimer, kRepeatRate, nullptr);
  } else if (!pressed) {
    KillTimer(w, kRepeatTimer);
  }
}

// The font a control draws with: the one given by WM_SETFONT, else the GUI font.
inline HFONT ControlFont(HFONT given) { return given ? given : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace zaraz
