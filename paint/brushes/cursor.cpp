// The brush's feedback on an image pane: its outline (or a circle, a
// rectangle or a crosshair, as the brush options choose) drawn in XOR at the
// pointer, taken off before the picture changes under it and put back
// after, and XOR rectangles and lines for the other feedback.
#include "paint/brushes/ui.h"
#include "paint/brushes/shape.h"
#include "core/settings/settings.h"
#include "platform/handles.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// What is drawn now: exactly this is drawn again to take it off.
struct Feedback {
  HWND pane;
  bool shown;
  int kind;                      // BFB_*
  RECT box;                      // the brush's rectangle on the pane
  int width, height;             // of the outline bitmap
  std::vector<uint8_t> outline;  // header, palette and rows, as built
} s_fb, s_source;                // the brush at the pointer; where a clone reads from

enum { kCrossArm = 8 };

void Draw(HDC dc, const Feedback &f) {
  const int old = SetROP2(dc, R2_NOT);
  SelectGuard pen(dc, GetStockObject(BLACK_PEN));
  SelectGuard brush(dc, GetStockObject(NULL_BRUSH));
  const RECT &b = f.box;
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  switch (f.kind) {
    case BFB_OUTLINE:
      if (!f.outline.empty()) {
        StretchDIBits(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, 0, 0, f.width, f.height,
                      f.outline.data() + kOutlineHeaderBytes, (const BITMAPINFO *)f.outline.data(), DIB_RGB_COLORS,
                      SRCINVERT);
        break;
      }
      Ellipse(dc, b.left, b.top, b.right, b.bottom);
      break;
    case BFB_RECT: Rectangle(dc, b.left, b.top, b.right, b.bottom); break;
    case BFB_CROSS:
      MoveToEx(dc, cx - kCrossArm, cy, nullptr), LineTo(dc, cx + kCrossArm + 1, cy);
      MoveToEx(dc, cx, cy - kCrossArm, nullptr), LineTo(dc, cx, cy + kCrossArm + 1);
      break;
    default: break;
  }
  SetROP2(dc, old);
}

void DrawOn(HWND pane, const Feedback &f, const RECT *clip) {
  WindowDC dc(pane);
  if (!dc) return;
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  Draw(dc, f);
}

void Hide(Feedback &f) {
  if (!f.shown) return;
  f.shown = false;
  if (!IsWindow(f.pane)) return;
  // Painted again from the picture where the pane is painted now: whatever
  // drew over the feedback meanwhile (a task's rows, an undo) leaves no
  // trace, and a feedback shown before that paint is put back by it. A pane
  // painted only later takes it off by drawing it again.
  const ImageRecord *r = WindowRecord(f.pane);
  if (r && ((r->WindowState & WST_ACTIVEIMAGE) || g_UpdateNonTopVIW)) {
    const RECT &b = f.box;
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    const RECT drawn = {std::min<LONG>(b.left, cx - kCrossArm) - 1, std::min<LONG>(b.top, cy - kCrossArm) - 1,
                        std::max<LONG>(b.right, cx + kCrossArm + 1) + 1,
                        std::max<LONG>(b.bottom, cy + kCrossArm + 1) + 1};
    InvalidateRect(f.pane, &drawn, FALSE);
    return;
  }
  DrawOn(f.pane, f, nullptr);
}

}  // namespace

void DrawXorRect(HWND pane, const RECT *r) {
  Feedback f{};
  f.kind = BFB_RECT;
  f.box = {r->left, r->top, r->right + 1, r->bottom + 1};
  DrawOn(pane, f, nullptr);
}

void DrawXorLine(HWND pane, POINT from, POINT to) {
  WindowDC dc(pane);
  if (!dc) return;
  const int old = SetROP2(dc, R2_NOT);
  SelectGuard pen(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  SetROP2(dc, old);
}

int BuildBrushOutlineBitmap(const uint8_t *mask, int width, int height, uint8_t **out) {
  const int rowBytes = ((width + 31) / 32) * 4;
  const int64_t bits = BrushBufferBytes(rowBytes, height, 1);
  if (bits < 0) return ZE_NOMEM;
  uint8_t *p = (uint8_t *)calloc((size_t)(kOutlineHeaderBytes + bits), 1);
  if (!p) return ZE_NOMEM;
  BITMAPINFOHEADER *h = (BITMAPINFOHEADER *)p;
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width, h->biHeight = -height;  // rows from the top, as the mask's
  h->biPlanes = 1, h->biBitCount = 1, h->biCompression = BI_RGB, h->biClrUsed = 2;
  RGBQUAD *palette = (RGBQUAD *)(p + sizeof(BITMAPINFOHEADER));
  palette[1] = {128, 128, 128, 0};  // the outline flips the top bit of what it lies over
  BuildBrushOutline(mask, width, height, p + kOutlineHeaderBytes, rowBytes);
  *out = p;
  return ZE_OK;
}

void ShowBrushFeedback(HWND pane, const BrushStroke *s, POINT at, int kind) {
  Hide(s_fb);
  ImageRecord *r = WindowRecord(pane);
  if (!r || kind <= 0 || !s->width) return;
  // The brush's size at the pane's zoom, centred as a dab is on its point.
  auto scale = [](int v, int num, int den) {
    return den > 0 && num > 0 ? (int)(((int64_t)v * num + den / 2) / den) : v;
  };
  const int sw = std::max(1, scale(s->width, r->ZoomXNum, r->ZoomXDen));
  const int sh = std::max(1, scale(s->height, r->ZoomYNum, r->ZoomYDen));
  const int rx = scale(s->radiusX, r->ZoomXNum, r->ZoomXDen), ry = scale(s->radiusY, r->ZoomYNum, r->ZoomYDen);
  s_fb.pane = pane;
  s_fb.kind = kind;
  s_fb.box = {at.x - rx, at.y - ry, at.x - rx + sw, at.y - ry + sh};
  s_fb.width = s->width, s_fb.height = s->height;
  s_fb.outline.clear();
  if (kind == BFB_OUTLINE && s->outline) {
    const size_t bytes = kOutlineHeaderBytes + (size_t)((s->width + 31) / 32) * 4 * s->height;
    s_fb.outline.assign(s->outline, s->outline + bytes);
  }
  DrawOn(pane, s_fb, nullptr);
  s_fb.shown = true;
}

void ShowBrushSourceFeedback(HWND pane, POINT at) {
  Hide(s_source);
  s_source.pane = pane;
  s_source.kind = BFB_CROSS;
  s_source.box = {at.x, at.y, at.x + 1, at.y + 1};
  DrawOn(pane, s_source, nullptr);
  s_source.shown = true;
}

void HideBrushFeedback() {
  Hide(s_fb);
  Hide(s_source);
}

void RepaintBrushFeedback(HWND pane, HDC dc, const RECT *painted) {
  // The paint took the feedback off where it painted: put that part back,
  // through the paint's own context, whose clipping is the region painted
  // (two regions taken off at once are not their bounding rectangle).
  for (const Feedback *f : {&s_fb, &s_source})
    if (f->shown && f->pane == pane) {
      if (dc)
        Draw(dc, *f);
      else
        DrawOn(pane, *f, painted);
    }
}

int BrushFeedbackShown(HWND pane) { return s_fb.shown && s_fb.pane == pane; }
