// Document paint: the pane's paint from the screen cache or the image, the
// mask overlay, the checkerboard of a cancelled paint, the new child's size
// and place, the window title and the one-line image description.
#include "core/app.h"
#include "resources/resource.h"
#include "core/imagemem.h"
#include "core/imagewin.h"
#include "core/screencache.h"
#include "core/settings.h"
#include "core/view.h"
#include "effects/effects.h"
#include "panels/panels.h"
#include <algorithm>
#include <cstring>

namespace {

bool EmptyRect(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

void UnionInto(RECT &into, const RECT &add) {
  if (EmptyRect(add)) return;
  if (EmptyRect(into)) {
    into = add;
    return;
  }
  into.left = std::min(into.left, add.left), into.top = std::min(into.top, add.top);
  into.right = std::max(into.right, add.right), into.bottom = std::max(into.bottom, add.bottom);
}

// A key-up waiting for the image windows: Esc cancels the paint, Space makes
// the rest of it skip loading and swapping.
int PaintKey() {
  MSG m;
  if (!PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE)) return 0;
  if (m.wParam != VK_ESCAPE && m.wParam != VK_SPACE) return 0;
  PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE);
  return (int)m.wParam;
}

// An 8 x 8 grey checkerboard for the part a cancelled paint left undone.
HBRUSH CheckerBrush() {
  static HBRUSH brush;
  if (!brush) {
    WORD bits[8];
    for (int i = 0; i < 8; i++) bits[i] = (i / 4) % 2 ? 0x0F : 0xF0;
    HBITMAP bmp = CreateBitmap(8, 8, 1, 1, bits);
    brush = bmp ? CreatePatternBrush(bmp) : nullptr;
    if (bmp) DeleteObject(bmp);
  }
  return brush;
}

// The image's mutex without waiting: true when it is ours (or there is none).
bool TakeMutex(HANDLE mutex) {
  if (!mutex) return true;
  DWORD w = WaitForSingleObject(mutex, 0);
  return w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
}

unsigned PaintReadFlags(bool active) {
  unsigned f = GR_NOUNDO;
  if (g_SpillFileNoSwap || (!active && g_NoSwapNonTop)) f |= GR_DIRECTSPILL;
  if (!active && g_NoLoadNonTop) f |= GR_DIRECTFILE;
  return f;
}

}  // namespace

void PaintImageView(HWND pane, const PAINTSTRUCT *ps) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !ps) return;
  RECT rc = ps->rcPaint;
  UnionInto(rc, r->PendingPaint);
  r->PendingPaint = RECT{};
  RECT client;
  GetClientRect(pane, &client);
  if (!IntersectRect(&rc, &rc, &client)) return;

  const bool queue = r->QueuePlayback != nullptr;
  if (!queue && !TakeMutex(r->Mutex)) {
    // A task holds the image: paint it when the task is done.
    UnionInto(r->PendingPaint, rc);
    return;
  }
  const bool active = (r->WindowState & WST_ACTIVEIMAGE) != 0;
  unsigned flags = PaintReadFlags(active);
  HDC held = r->PaneDC;
  r->PaneDC = ps->hdc;
  // Strips of VICacheRows rows, so that a key between them can stop the paint.
  const int step = std::max(g_VICacheRows, 16);
  for (LONG top = rc.top; top < rc.bottom; top += step) {
    RECT strip = {rc.left, top, rc.right, std::min<LONG>(top + step, rc.bottom)};
    if (top > rc.top) {
      int key = PaintKey();
      if (key == VK_SPACE) flags |= GR_DIRECTSPILL | GR_DIRECTFILE;
      if (key == VK_ESCAPE) {
        RECT rest = {rc.left, top, rc.right, rc.bottom};
        UnionInto(r->PendingPaint, rest);
        FillRect(ps->hdc, &rest, CheckerBrush());
        break;
      }
    }
    if (PaintImagePane(pane, ps->hdc, &strip, flags) > 0) {
      // A row could not be read (already reported): the rest waits.
      RECT rest = {rc.left, strip.top, rc.right, rc.bottom};
      UnionInto(r->PendingPaint, rest);
      break;
    }
  }
  r->PaneDC = held;
  if (!queue && r->Mutex) ReleaseMutex(r->Mutex);
}

void BlendRowOverColor(ImageRecord *, uint8_t *row, int pixels) {
  if (!row) return;
  const ColorSwatch &c = g_MaskOverlayColor;
  const int trans = std::clamp(g_MaskOverlayTrans, 0, 255);
  for (int i = 0; i < pixels; i++, row += 4) {
    const int a = (row[3] * trans + 255) / 256;
    row[0] = (uint8_t)((c.blue * a + row[0] * (255 - a) + 255) / 256);
    row[1] = (uint8_t)((c.green * a + row[1] * (255 - a) + 255) / 256);
    row[2] = (uint8_t)((c.red * a + row[2] * (255 - a) + 255) / 256);
  }
}

HWND CreateImageChild(ImageRecord *r) {
  if (!r || !g_mdiClient) return nullptr;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT wr = {0, 0, std::max(ZoomedWidth(r), 1), std::max(ZoomedHeight(r), 1)};
  int rw = 0, rh = 0;
  if ((r->ImageState & IS_RULERS) && AddRulerThickness(r, &rw, &rh)) wr.right += rw, wr.bottom += rh;
  AdjustWindowRectEx(&wr, style, FALSE, WS_EX_MDICHILD);
  OffsetRect(&wr, -wr.left, -wr.top);
  RECT c = {};
  GetClientRect(g_mdiClient, &c);
  int x = std::max<int>((c.right - wr.right) / 2, 0) + g_MDIWindowOffsetX;
  int y = std::max<int>((c.bottom - wr.bottom) / 2, 0) + g_MDIWindowOffsetY;
  MDICREATESTRUCTA mc = {CHILDCLASS, "", g_instance, x, y, wr.right, wr.bottom, style, 0};
  return (HWND)SendMessageA(g_mdiClient, WM_MDICREATE, 0, (LPARAM)&mc);
}

const char *UpdateImageTitle(HWND window) {
  static thread_local char title[600];
  title[0] = 0;
  ImageRecord *r = WindowRecord(window);
  if (!r) return title;
  // The page ratio shows as "P", unless it is full size.
  const bool page = r->ZoomXNum == r->FitXNum && r->ZoomXDen == r->FitXDen && r->ZoomXNum != r->ZoomXDen;
  int n = page ? FormatText(title, sizeof title, "%s (P)", r->FileName)
               : FormatText(title, sizeof title, "%s (%d:%d)", r->FileName, (int)r->ZoomXNum, (int)r->ZoomXDen);
  if (r->Link) {
    ImageRecord *src = WindowRecord(WindowLinkSource(r->Link));
    if (src) n += FormatText(title + n, sizeof title - n, " <%s>", src->FileName);
  }
  if ((r->WindowState & WST_DRAWMODE) || r->ObjLayer)
    FormatText(title + n, sizeof title - n, " [%s]", GetResString(IDS_UNTITLED));
  return title;
}

void DescribeImage(const ImageRecord *r, char *buffer, size_t size) {
  if (!buffer || !size) return;
  const char *type = (r->ImageFlags & IF_COLORMAPPED) ? "Color Mapped"
                     : (r->ImageFlags & IF_MONOCHROME) ? "Monochrome"
                     : (r->ImageFlags & IF_GREY)  ? "Grayscale"
                     : (r->ImageFlags & IF_CMYK)       ? (r->BitsPerPixel == 40 ? "CMYK+Alpha" : "CMYK")
                                                       : "True Color";
  const char *compressed = (r->ImageFlags & IF_COMPRESSED) ? ((r->ImageFlags & IF_LZW) ? "LZW Compressed " : "Compressed ") : "";
  FormatText(buffer, size, "(%dx%dx%d %s%s)", (int)r->Width, (int)r->Height, (int)r->BitsPerPixel, compressed, type);
}
