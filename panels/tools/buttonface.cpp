// Raised, pressed and disabled button faces drawn around an image, for
// pictures of buttons outside the toolbar (the Preferences Toolbar page).
#include "panels/panels.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"

namespace {

// LineTo leaves out its end point, so callers pass one past the last pixel: from 0 to w covers x 0
// to w - 1. The guard is declared after the pen and so is destroyed before it.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, c));
  SelectGuard keep(dc, pen.get());
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// One face: the button colour, its edges, the image inset by inset pixels.
void DrawFace(HDC dc, HDC image, const BITMAP &info, int w, int h, DWORD rop, int kind) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW);
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, SysColorBrush(COLOR_BTNFACE));
  int inset = 3;
  // The kinds follow the order of the caller's out array: 0 up, 1 down, 2 disabled. A pressed face
  // has no light edge, and its image starts one pixel further in.
  if (kind == 1) {  // down
    Line(dc, 0, 0, w, 0, shadow);
    Line(dc, 0, 0, 0, h, shadow);
    inset = 4;
  } else {
    Line(dc, 0, 0, w - 1, 0, light);
    Line(dc, 0, 0, 0, h - 1, light);
    Line(dc, w - 1, 0, w - 1, h, shadow);
    Line(dc, 0, h - 1, w, h - 1, shadow);
    Line(dc, w - 2, 1, w - 2, h - 1, shadow);
    Line(dc, 1, h - 2, w - 1, h - 2, shadow);
  }
  // Odd rows start at x 2 and even rows at x 1, so white falls where x + y is odd. It stops short
  // of the double shadow, and the image is drawn over it.
  if (kind == 2)  // disabled: a checker of white over the inside
    for (int y = 1; y < h - 2; y++)
      for (int x = 1 + (y & 1); x < w - 2; x += 2) SetPixel(dc, x, y, RGB(255, 255, 255));
  // A 24 pixel wide face leaves 18 for the image, or 16 when pressed; a face with no room left
  // gets no image.
  if (image && w > 2 * inset && h > 2 * inset) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, inset, inset, w - 2 * inset, h - 2 * inset, image, 0, 0, info.bmWidth, info.bmHeight, rop);
  }
  // Last, because the edge lines have run through the corners.
  for (POINT p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}}) SetPixel(dc, p.x, p.y, face);
}

}  // namespace

// Returns 1 with a bitmap in each non-null output, which the caller then owns, or 0 with those
// outputs null.
int MakeButtonFaceBitmaps(int width, int height, HBITMAP image, DWORD rop, HBITMAP *up, HBITMAP *down,
                          HBITMAP *disabled) {
  HBITMAP *out[3] = {up, down, disabled};
  for (HBITMAP *o : out)
    if (o) *o = nullptr;
  WindowDC frame(g_frame);
  if (!frame) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "Unable to get a Device Context.");
    return 0;
  }
  MemoryDC dc(frame), source(frame);
  if (!dc || !source) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "CreateCompatibleDC() function failed.");
    return 0;
  }
  BITMAP info{};
  if (image) GetObjectA(image, sizeof info, &info);
  SelectGuard keepImage(source, image);
  for (int kind = 0; kind < 3; kind++) {
    if (!out[kind]) continue;
    // Made from the frame's DC: a fresh memory DC holds a monochrome bitmap and would give a
    // monochrome one.
    HBITMAP made = CreateCompatibleBitmap(frame, width, height);
    if (!made) {
      for (HBITMAP *o : out)
        if (o && *o) DeleteObject(*o), *o = nullptr;
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "CreateBitmap() function failed.");
      return 0;
    }
    {
      SelectGuard keep(dc, made);
      DrawFace(dc, image ? (HDC)source : nullptr, info, width, height, rop, kind);
    }
    *out[kind] = made;
  }
  return 1;
}
