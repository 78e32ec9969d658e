// Shared inside the control library: the snapshot of system colours, the list
// of live controls, the row-band limit, notifications and drawing helpers.
// Not for callers of the library (they use zaraz.h).
#pragma once
#include "platform/zaraz/zaraz.h"
#include "platform/handles.h"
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
template <class T> T *RecordOf(HWND w) { return reinterpret_cast<T *>(GetWindowLongPtrA(w, 0)); }
inline void SetRecord(HWND w, void *r) { SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(r)); }

// WM_COMMAND(MAKEWPARAM(id, code), control) to the parent. Returns false when
// the control was destroyed by the handler, so the caller must not touch its
// record any more.
bool Notify(HWND control, UINT code);

// Signed client coordinates of a mouse message.
inline POINT MousePoint(LPARAM lp) {
  return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
}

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

inline uint32_t PixelOf(COLORREF c) {
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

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
template <class F> void PaintControl(HWND w, HDC given, F draw) {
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

// The font a control draws with: the one given by WM_SETFONT, else the GUI font.
inline HFONT ControlFont(HFONT given) {
  return given ? given : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace zaraz
