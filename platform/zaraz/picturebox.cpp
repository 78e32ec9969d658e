// "Picture Box Class": shows a copy of a 32-bit RGB or CMYK picture, or a
// bitmap resource, scaled, centred, framed or faded as asked, drawn in bands
// of rows, and reports mouse and key events on it to its parent.
#include "platform/zaraz/internal.h"
#include <algorithm>
#include <new>

namespace zaraz {
namespace {

// Keeps a private copy of a picture for each box and paints from that copy alone. A picture
// arrives through PBM_SETPICTURE or the window text, is built in a temporary and replaces the old
// one only when complete. PictureRect works out its place afresh from the client area and flags,
// and DrawBands scales the visible part a band of rows at a time. Mouse and key handlers store the
// event's data before they notify, because the parent reads it back while the notification is
// still being sent.
constexpr int kMaxSide = 32767;
constexpr size_t kMaxPixels = size_t(1) << 26;  // 256 MB of copied pixels at most

struct Picture {
  Pixels pic;  // converted to blue, green, red; top row first
  uint32_t flags = 0;
  POINT last{};  // pointer position of the last event
  UINT key = 0;  // key of the last key event
  bool pressed = false;
};

// The heavier of ink and black decides: ink 100 with black 40 gives 155, with black 200 it gives
// 55.
uint8_t Ink(unsigned ink, unsigned black) { return static_cast<uint8_t>(255 - std::max(ink, black)); }

// Copies the caller's picture (bottom row first) into a top-down RGB copy.
bool CopyPixels(const PictureBoxImage &img, Pixels &out) {
  if (!img.pixels || img.bitsPerPixel != 32) return false;
  if (img.width < 1 || img.height < 1 || img.width > kMaxSide || img.height > kMaxSide) return false;
  size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
  // With both sides at most 32767 the product stays below 2^30, so it cannot overflow a 32-bit
  // size_t; the side checks must come first.
  if (w * h > kMaxPixels) return false;
  Pixels p;
  p.width = img.width;
  p.height = img.height;
  try {
    p.px.resize(w * h);
  } catch (...) {
    return false;
  }
  const uint8_t *src = static_cast<const uint8_t *>(img.pixels);
  bool cmyk = (img.flags & PBF_CMYK) != 0;
  for (size_t y = 0; y < h; ++y) {
    // Rows are w * 4 bytes with no padding; with h = 3, output row 0 reads source row 2.
    const uint8_t *s = src + (h - 1 - y) * w * 4;
    uint32_t *d = p.px.data() + y * w;
    if (cmyk) {
      // bytes: yellow, magenta, cyan, black
      for (size_t x = 0; x < w; ++x, s += 4)
        d[x] = (uint32_t(Ink(s[2], s[3])) << 16) | (uint32_t(Ink(s[1], s[3])) << 8) | Ink(s[0], s[3]);
    } else {
      for (size_t x = 0; x < w; ++x, s += 4) d[x] = (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
    }
  }
  out = std::move(p);
  return true;
}

RECT ContentRect(HWND w, uint32_t flags) {
  RECT rc;
  GetClientRect(w, &rc);
  if (flags & PBF_FRAME) InflateRect(&rc, -2, -2);
  return rc;
}

// Where the picture lands in the box (may reach past the content rectangle).
bool PictureRect(HWND w, const Picture &p, RECT &out) {
  if (p.pic.empty()) return false;
  RECT c = ContentRect(w, p.flags);
  long long cw = std::max<long>(0, c.right - c.left), ch = std::max<long>(0, c.bottom - c.top);
  if (cw == 0 || ch == 0) return false;
  long long pw = p.pic.width, ph = p.pic.height, dw = pw, dh = ph;
  if (p.flags & PBF_FIT) {
    // Cross-multiplying compares the proportions without division. A 200x100 picture in a 100x100
    // area gives 20000 > 10000, so the width is the limit: dw = 100, dh = (10000 + 100) / 200 =
    // 50.
    if (pw * ch <= ph * cw) {
      dh = ch;
      dw = (pw * ch + ph / 2) / ph;
    } else {
      dw = cw;
      dh = (ph * cw + pw / 2) / pw;
    }
  } else if (p.flags & PBF_SCALE) {
    dh = ch;
    dw = (pw * ch + ph / 2) / ph;
  }
  // The lower bound keeps a very thin picture visible and dw and dh non-zero, since DrawBands
  // divides by them.
  dw = std::clamp<long long>(dw, 1, kMaxSide * 4LL);
  dh = std::clamp<long long>(dh, 1, kMaxSide * 4LL);
  long long x = c.left, y = c.top;
  if (p.flags & PBF_CENTRE) {
    if (dw < cw) x += (cw - dw) / 2;
    if (dh < ch) y += (ch - dh) / 2;
  }
  out = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + dw), static_cast<LONG>(y + dh)};
  return true;
}

// Draws the picture into `dest`, clipped to `clip`, in bands of at most the
// row limit: each band is scaled (area average when shrinking, nearest pixel
// when growing) into a scratch buffer and blitted.
void DrawBands(HDC dc, const Picture &p, const RECT &dest, const RECT &clip, const Colours &c) {
  RECT vis;
  if (!IntersectRect(&vis, &dest, &clip)) return;
  const int pw = p.pic.width, ph = p.pic.height;
  const long long dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  const int vw = vis.right - vis.left;
  // Source columns x0 to x1 - 1 feed each output column. Shrinking 10 columns to 4 gives 0-1, 2-4,
  // 5-6 and 7-9; when growing, max makes the span one column wide.
  std::vector<int> x0(vw), x1(vw);
  for (int i = 0; i < vw; ++i) {
    long long dx = vis.left - dest.left + i;
    x0[i] = static_cast<int>(dx * pw / dw);
    x1[i] = std::max(x0[i] + 1, static_cast<int>((dx + 1) * pw / dw));
  }
  // Read once, because the scratch buffer is sized from it and the limit can change between calls.
  const int band = std::max(1, RowBandLimit());
  const bool fade = (p.flags & PBF_PENDING) != 0;
  const uint32_t face = PixelOf(c.face);
  std::vector<uint32_t> scratch;
  try {
    scratch.resize(static_cast<size_t>(vw) * std::min(band, static_cast<int>(vis.bottom - vis.top)));
  } catch (...) {
    return;
  }
  for (int top = vis.top; top < vis.bottom; top += band) {
    int rows = std::min(band, static_cast<int>(vis.bottom - top));
    for (int r = 0; r < rows; ++r) {
      long long dy = top + r - dest.top;
      int y0 = static_cast<int>(dy * ph / dh);
      int y1 = std::max(y0 + 1, static_cast<int>((dy + 1) * ph / dh));
      uint32_t *out = scratch.data() + static_cast<size_t>(r) * vw;
      for (int i = 0; i < vw; ++i) {
        uint32_t v;
        if (y1 - y0 == 1 && x1[i] - x0[i] == 1) {
          v = p.pic.px[static_cast<size_t>(y0) * pw + x0[i]];
        } else {
          uint64_t sr = 0, sg = 0, sb = 0, n = 0;
          for (int y = y0; y < y1; ++y) {
            const uint32_t *row = p.pic.px.data() + static_cast<size_t>(y) * pw;
            for (int x = x0[i]; x < x1[i]; ++x) {
              sr += (row[x] >> 16) & 255;
              sg += (row[x] >> 8) & 255;
              sb += row[x] & 255;
              ++n;
            }
          }
          v = uint32_t((sr + n / 2) / n) << 16 | uint32_t((sg + n / 2) / n) << 8 | uint32_t((sb + n / 2) / n);
        }
        // Halves both pixels and adds them; the mask drops the bit each channel's shift pushes
        // into its neighbour. A channel of 255 over a face of 192 gives 127 + 96 = 223.
        if (fade) v = ((v >> 1) & 0x7F7F7F) + ((face >> 1) & 0x7F7F7F);
        out[i] = v;
      }
    }
    DrawPixels(dc, vis.left, top, vw, rows, scratch.data(), vw);
  }
}

void Paint(HWND w, Picture &p, HDC dc, RECT rc) {
  Colours c = CurrentColours();
  if (p.flags & PBF_FRAME) SunkenEdge(dc, rc, c);
  FillColour(dc, rc, c.face);
  RECT dest;
  if (PictureRect(w, p, dest)) DrawBands(dc, p, dest, rc, c);
  if (GetFocus() == w) {
    RECT f = rc;
    InflateRect(&f, -1, -1);
    SetTextColor(dc, c.text);
    SetBkColor(dc, c.face);
    DrawFocusRect(dc, &f);
  }
}

// Given pixels win over a resource name. With neither, the box is emptied but keeps the new flags,
// so a frame can stay; a null img clears the flags too.
LRESULT SetPicture(HWND w, Picture &p, const PictureBoxImage *img) {
  if (!img) {
    p.pic = Pixels();
    p.flags = 0;
    InvalidateRect(w, nullptr, FALSE);
    return TRUE;
  }
  Pixels next;
  bool ok = false;
  if (img->pixels) {
    ok = CopyPixels(*img, next);
  } else if (img->resourceName) {
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
    ok = LoadBitmapPixels(module, img->resourceName, next);
  } else {
    ok = true;  // nothing to show
  }
  if (!ok) return FALSE;
  // The same picture again (a colour well set at each refresh) is not drawn again.
  const bool same = p.flags == img->flags && p.pic.width == next.width && p.pic.height == next.height &&
                    p.pic.px == next.px && !next.empty();
  p.pic = std::move(next);
  p.flags = img->flags;
  if (!same) InvalidateRect(w, nullptr, FALSE);
  return TRUE;
}

// The window text as a bitmap resource of the creating module, shown centred.
void LoadTextPicture(HWND w, Picture &p, const char *text) {
  // Text may be a small integer in place of a pointer, so that is ruled out before *text is read.
  // Text that names no loadable bitmap leaves the current picture.
  if (!text || IS_INTRESOURCE(text) || !*text) return;
  auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
  Pixels next;
  if (LoadBitmapPixels(module, text, next)) {
    p.pic = std::move(next);
    p.flags = PBF_CENTRE;
    InvalidateRect(w, nullptr, FALSE);
  }
}

// Returns false when the parent destroyed the box during the notification; the handler must not
// touch p after that.
bool Event(HWND w, Picture &p, UINT code, LPARAM lp) {
  p.last = MousePoint(lp);
  return Notify(w, code);
}

}  // namespace

LRESULT CALLBACK PictureBoxProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Picture *p;
  LRESULT result;
  if (ControlMessage(w, msg, wp, lp, Paint, p, result)) return result;
  bool enabled = IsWindowEnabled(w) != FALSE;
  switch (msg) {
    case WM_CREATE: LoadTextPicture(w, *p, reinterpret_cast<const CREATESTRUCTA *>(lp)->lpszName); return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(w, msg, wp, lp);
      LoadTextPicture(w, *p, reinterpret_cast<const char *>(lp));
      return r;
    }
    case PBM_SETPICTURE: return SetPicture(w, *p, reinterpret_cast<const PictureBoxImage *>(lp));
    case PBM_GETPOINT:
      if (lp) *reinterpret_cast<POINT *>(lp) = p->last;
      // The casts keep the low 16 bits, so a drag to x = -5 travels as 0xFFFB and reads back
      // signed.
      return MAKELRESULT(static_cast<WORD>(p->last.x), static_cast<WORD>(p->last.y));
    case PBM_GETKEY: return p->key;
    case PBM_GETPICTURERECT: {
      RECT r{};
      BOOL shown = PictureRect(w, *p, r);
      if (lp) *reinterpret_cast<RECT *>(lp) = r;
      return shown;
    }
    case WM_GETDLGCODE: {
      const MSG *m = reinterpret_cast<const MSG *>(lp);
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // Claims only Enter from the dialog manager, which would otherwise press the default button;
      // Tab and Escape keep their dialog meaning.
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(w, nullptr, FALSE);
      Notify(w, msg == WM_SETFOCUS ? PBN_SETFOCUS : PBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!enabled) return 0;
      // Set before the notification, as the parent may disable or destroy the box from it.
      p->pressed = true;
      SetCapture(w);
      Event(w, *p, msg == WM_LBUTTONDOWN ? PBN_PRESS : PBN_DOUBLE, lp);
      return 0;
    case WM_MOUSEMOVE: {
      POINT pt = MousePoint(lp);
      // Windows can send a move without movement; comparing with the last point drops it.
      if (p->pressed && enabled && (pt.x != p->last.x || pt.y != p->last.y)) Event(w, *p, PBN_MOVE, lp);
      return 0;
    }
    case WM_LBUTTONUP:
      if (!p->pressed) return 0;
      // Cleared first: ReleaseCapture sends WM_CAPTURECHANGED at once, which would report
      // PBN_CAPTURELOST if pressed were still set.
      p->pressed = false;
      if (GetCapture() == w) ReleaseCapture();
      if (enabled) Event(w, *p, PBN_RELEASE, lp);
      return 0;
    case WM_CAPTURECHANGED:
      if (p->pressed && reinterpret_cast<HWND>(lp) != w) {
        p->pressed = false;
        // lParam is a window here, not a point, so last keeps the previous event's position.
        Notify(w, PBN_CAPTURELOST);
      }
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      if (!enabled) return 0;
      UINT code = msg == WM_RBUTTONDOWN     ? PBN_RPRESS
                  : msg == WM_RBUTTONUP     ? PBN_CONTEXT
                  : msg == WM_RBUTTONDBLCLK ? PBN_RDOUBLE
                  : msg == WM_MBUTTONDOWN   ? PBN_MPRESS
                                            : PBN_MRELEASE;
      Event(w, *p, code, lp);
      return 0;
    }
    case WM_KEYDOWN:
      if (!enabled) return 0;
      p->key = static_cast<UINT>(wp);
      Notify(w, wp == VK_RETURN ? PBN_ENTER : PBN_KEY);
      return 0;
    case WM_ENABLE:
      // Disabling ends a press silently: with pressed cleared first, neither a release nor a lost
      // capture is reported.
      if (!wp && p->pressed) {
        p->pressed = false;
        if (GetCapture() == w) ReleaseCapture();
      }
      InvalidateRect(w, nullptr, FALSE);
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace zaraz
