// Drawing helpers of the control library: bitmaps as plain pixels, 3-D edges
// in the snapshot colours, etched text, glyph triangles and the double buffer
// every control paints through. None of them keeps a GDI object.
#include "platform/zaraz/internal.h"
#include <algorithm>

namespace zaraz {

// Fills a local Pixels and moves it into out as the last step, so a failure at an earlier check
// leaves out as it was.
bool BitmapHandlePixels(HBITMAP bitmap, Pixels &out) {
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return false;
  if (bm.bmWidth < 1 || bm.bmHeight == 0) return false;
  // A negative bmHeight is folded to its size here; the order of the rows is settled by biHeight
  // below.
  int w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  if (w > 32767 || h > 32767) return false;
  Pixels p;
  p.width = w;
  p.height = h;
  // The buffer can need gigabytes at the size limit, so a failed allocation becomes a plain false
  // instead of an exception in a window procedure.
  try {
    p.px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  } catch (...) {
    return false;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  WindowDC screen(nullptr);
  // GetDIBits returns the number of rows copied; less than h would leave zero rows at the end, so
  // it counts as failure.
  if (!screen.dc || GetDIBits(screen, bitmap, 0, h, p.px.data(), &bi, DIB_RGB_COLORS) != h) return false;
  // BI_RGB leaves the top byte undefined; clearing it makes the pixels comparable with what
  // PixelOf returns.
  for (uint32_t &v : p.px) v &= 0xFFFFFF;
  out = std::move(p);
  return true;
}

bool LoadBitmapPixels(HINSTANCE module, const char *name, Pixels &out) {
  // IS_INTRESOURCE comes before the read of *name because a resource id is no readable address.
  if (!name || (!IS_INTRESOURCE(name) && !*name)) return false;
  HINSTANCE modules[2] = {module, GetModuleHandleA(nullptr)};
  for (HINSTANCE m : modules) {
    if (!m) continue;
    GdiObject<HBITMAP> b(static_cast<HBITMAP>(LoadImageA(m, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (b && BitmapHandlePixels(b.get(), out)) return true;
    // When module is the executable itself, the second round would repeat the same search.
    if (m == modules[1]) break;
  }
  return false;
}

// stride goes in as the bitmap width and w as the width to copy, so a part of wider rows can be
// drawn.
void DrawPixels(HDC dc, int x, int y, int w, int h, const uint32_t *px, int stride) {
  if (w <= 0 || h <= 0 || !px) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = stride;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, w, h, 0, 0, 0, h, px, &bi, DIB_RGB_COLORS);
}

void FillColour(HDC dc, const RECT &r, COLORREF c) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  COLORREF old = SetBkColor(dc, c);
  // With ETO_OPAQUE and no characters, ExtTextOutA just fills r with the background colour, so no
  // brush has to be made or freed.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

// The bottom and right lines are drawn last, so the top right and bottom left corners take br. An
// r one pixel wide comes back inverted (0..1 becomes 1..0), which FillColour ignores.
void Edge(HDC dc, RECT &r, COLORREF tl, COLORREF br) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  FillColour(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
  FillColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
  FillColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  FillColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
  InflateRect(&r, -1, -1);
}

void RaisedEdge(HDC dc, RECT &r, const Colours &c) {
  Edge(dc, r, c.highlight, c.darkShadow);
  Edge(dc, r, c.light, c.shadow);
}

void SunkenEdge(HDC dc, RECT &r, const Colours &c) {
  Edge(dc, r, c.shadow, c.highlight);
  Edge(dc, r, c.darkShadow, c.light);
}

// The highlight copy goes down first, one pixel right and below, so the shadow text covers it
// where they overlap.
void DrawEtchedText(HDC dc, const char *text, RECT r, UINT format, const Colours &c) {
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, c.highlight);
  RECT shifted = r;
  OffsetRect(&shifted, 1, 1);
  DrawTextA(dc, text, -1, &shifted, format);
  SetTextColor(dc, c.shadow);
  DrawTextA(dc, text, -1, &r, format);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

void Triangle(HDC dc, const RECT &r, int dir, int half, COLORREF c) {
  if (half < 1) return;
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < half; ++i) {
    // With half 4 the lines are 7, 5, 3 and 1 long. Pointing down they lie at cy-2 to cy+1;
    // pointing up the same rows are filled from the bottom.
    int len = 2 * (half - i) - 1;  // the base is 2*half-1 long, the tip one pixel
    switch (dir) {
      case 0: {  // up: tip on top
        int y = cy - half / 2 + (half - 1 - i);
        FillColour(dc, RECT{cx - (len / 2), y, cx + len / 2 + 1, y + 1}, c);
        break;
      }
      case 1: {  // down
        int y = cy - half / 2 + i;
        FillColour(dc, RECT{cx - (len / 2), y, cx + len / 2 + 1, y + 1}, c);
        break;
      }
      case 2: {  // left
        int x = cx - half / 2 + (half - 1 - i);
        FillColour(dc, RECT{x, cy - len / 2, x + 1, cy + len / 2 + 1}, c);
        break;
      }
      default: {  // right
        int x = cx - half / 2 + i;
        FillColour(dc, RECT{x, cy - len / 2, x + 1, cy + len / 2 + 1}, c);
        break;
      }
    }
  }
}

// dc starts as the target and switches to the memory DC only once a bitmap is selected, so an
// early return still leaves a dc to draw on.
PaintBuffer::PaintBuffer(HDC t, const RECT &r) : target(t), rect(r), dc(t), mem(t) {
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0 || !mem.dc) return;
  bitmap.reset(CreateCompatibleBitmap(t, w, h));
  if (!bitmap) return;
  oldBitmap = SelectObject(mem.dc, bitmap.get());
  // Moving the origin lets callers draw with the target's coordinates even when rect does not
  // start at 0,0.
  SetWindowOrgEx(mem.dc, r.left, r.top, nullptr);
  dc = mem.dc;
}

PaintBuffer::~PaintBuffer() {
  // dc equals mem.dc only if the constructor got to its end; otherwise the drawing is already on
  // the target.
  if (dc != mem.dc || !mem.dc) return;
  BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, mem.dc, rect.left, rect.top,
         SRCCOPY);
  // The bitmap member is destroyed before mem, and GDI does not delete a bitmap that is still
  // selected, so the old one goes back first.
  SelectObject(mem.dc, oldBitmap);
}

}  // namespace zaraz
