// Document paint: the pane's paint from the screen cache or the image, the
// mask overlay, the checkerboard of a cancelled paint, the minimised child's
// picture, the new child's size and place, the window title, the one-line
// image description and the small rectangle routines.
#include "core/app/app.h"
#include "resources/resource.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/display/view.h"
#include "effects/effects.h"
#include "panels/panels.h"
#include "objects/model/model.h"
#include "core/util/paths.h"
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
// the rest of it skip loading and swapping. escHeld: see EscapeReleasedAfter.
int PaintKey(bool *escHeld) {
  MSG m;
  if (!PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE)) return 0;
  if (m.wParam == VK_ESCAPE) return EscapeReleasedAfter(escHeld) ? VK_ESCAPE : 0;
  if (m.wParam != VK_SPACE) return 0;
  PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE);
  return VK_SPACE;
}

// An 8 x 8 grey checkerboard for the part a cancelled paint left undone.
HBRUSH CheckerBrush() {
  static HBRUSH brush;
  if (!brush) {
    WORD bits[8];
    for (int i = 0; i < 8; i++) bits[i] = (i / 4) % 2 ? 0x0F : 0xF0;
    GdiObject<HBITMAP> bmp(CreateBitmap(8, 8, 1, 1, bits));
    brush = bmp ? CreatePatternBrush(bmp.get()) : nullptr;  // the brush keeps a copy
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

// Rows of a picture a task is still loading: the screen cache, which holds
// every row read so far over the canvas, or without one the canvas.
void PaintLoadingRows(HWND pane, ImageRecord *r, HDC dc, const RECT &rc) {
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    const ScreenCache *c = r->Cache;
    if (c && c->pixels && !(c->flags & SC_BANDED)) {
      PaintFromScreenCache(pane, r, dc, &rc);
      return;
    }
  }
  GdiObject<HBRUSH> canvas(CreateSolidBrush(RGB(r->PaperColor.red, r->PaperColor.green, r->PaperColor.blue)));
  FillRect(dc, &rc, canvas.get());
}

// A queue holds its image's mutex between its lines, so its paints go ahead
// without it; but not while the queue's own load is still reading the rows:
// rows not there yet would be read from the file under the loader's feet
// (and a run-length file cannot be read at random at all).
bool PaintTakesImage(const ImageRecord *r) { return !r->QueuePlayback || ImageBeingLoaded(r); }

}  // namespace

void RetryPendingPaint(HWND pane) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || EmptyRect(r->PendingPaint)) {
    KillTimer(pane, kPendingPaintTimer);
    return;
  }
  if (PaintTakesImage(r) && r->Mutex && IsMutexBusy(r->Mutex)) return;
  KillTimer(pane, kPendingPaintTimer);
  InvalidateRect(pane, &r->PendingPaint, FALSE);
}

void PaintImageView(HWND pane, const PAINTSTRUCT *ps) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !ps) return;
  RECT rc = ps->rcPaint;
  UnionInto(rc, r->PendingPaint);
  r->PendingPaint = RECT{};
  RECT client;
  GetClientRect(pane, &client);
  if (!IntersectRect(&rc, &rc, &client)) return;

  const bool loading = ImageBeingLoaded(r);
  const bool take = PaintTakesImage(r);
  if (take && !TakeMutex(r->Mutex)) {
    // A task holds the image: paint it when the task is done. Meanwhile a
    // load shows the rows it has read and the canvas for the rest, never what
    // lay on the screen before (its error box may stay up for long).
    UnionInto(r->PendingPaint, rc);
    if (loading) PaintLoadingRows(pane, r, ps->hdc, rc);
    // Not every holder says when it lets go (a probe, a paste reading the
    // image as its source): the pane asks again until the image is free.
    SetTimer(pane, kPendingPaintTimer, kPendingPaintMs, nullptr);
    return;
  }
  const bool active = (r->WindowState & WST_ACTIVEIMAGE) != 0;
  unsigned flags = PaintReadFlags(active);
  PaneDCLoan loan(r, ps->hdc);
  // Strips of VICacheRows rows, so that a key between them can stop the paint.
  const int step = std::max(g_VICacheRows, 16);
  bool escHeld = EscapeDown();
  bool whole = true;
  int readError = ZE_OK;
  for (LONG top = rc.top; top < rc.bottom; top += step) {
    RECT strip = {rc.left, top, rc.right, std::min<LONG>(top + step, rc.bottom)};
    if (top > rc.top) {
      int key = PaintKey(&escHeld);
      // Peeking delivers messages other threads send, a queue's close among
      // them: the image may be gone, and with it the record.
      if (WindowRecord(pane) != r) {
        loan.r = nullptr;
        return;
      }
      if (key == VK_SPACE) flags |= GR_DIRECTSPILL | GR_DIRECTFILE;
      if (key == VK_ESCAPE) {
        RECT rest = {rc.left, top, rc.right, rc.bottom};
        UnionInto(r->PendingPaint, rest);
        FillRect(ps->hdc, &rest, CheckerBrush());
        whole = false;
        break;
      }
    }
    if (PaintImagePane(pane, ps->hdc, &strip, flags, &readError) > 0) {
      // A row could not be read: the rest waits.
      RECT rest = {rc.left, strip.top, rc.right, rc.bottom};
      UnionInto(r->PendingPaint, rest);
      whole = false;
      break;
    }
  }
  // The rectangle held all that was invalid, so every part the cache lacked
  // (the strips scrolls uncovered) is rendered now. A cache still stale has
  // parts no paint could show yet: it says itself when it is whole.
  if (whole && SetScreenCacheState(r, SCS_ASK) != SC_STALE) SetScreenCacheState(r, SC_VALID);
  loan.end();  // before another thread may take the image
  if (take && r->Mutex) ReleaseMutex(r->Mutex);
  // Said once for a failure, not at every paint that meets it again; a whole
  // paint ends it.
  if (whole) {
    r->WindowState &= ~WST_PAINTREADREPORTED;
  } else if (readError != ZE_OK && !(r->WindowState & WST_PAINTREADREPORTED)) {
    r->WindowState |= WST_PAINTREADREPORTED;
    ReportError(readError, r->FileName[0] ? r->FileName : r->FilePath);
  }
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
  // New windows follow the others into maximised-windows mode.
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (IsMaximisedWindowsMode() ? WS_MAXIMIZE : 0);
  RECT wr = {0, 0, std::max(ZoomedWidth(r), 1), std::max(ZoomedHeight(r), 1)};
  SIZE size = {wr.right, wr.bottom};
  AddRulerOffset(r, &size);
  wr.right = size.cx, wr.bottom = size.cy;
  AdjustWindowRectEx(&wr, style, FALSE, WS_EX_MDICHILD);
  OffsetRect(&wr, -wr.left, -wr.top);
  const SIZE least = MinImageChildSize(style, WS_EX_MDICHILD);
  wr.right = std::max(wr.right, least.cx), wr.bottom = std::max(wr.bottom, least.cy);
  RECT c = {};
  GetClientRect(g_mdiClient, &c);
  int x = std::max<int>((c.right - wr.right) / 2, 0) + g_MDIWindowOffsetX;
  int y = std::max<int>((c.bottom - wr.bottom) / 2, 0) + g_MDIWindowOffsetY;
  // Titled from the start, so that the Window menu names it at once.
  MDICREATESTRUCTA mc = {CHILDCLASS, RecordTitle(r), g_instance, x, y, wr.right, wr.bottom, style, 0};
  return (HWND)SendMessageA(g_mdiClient, WM_MDICREATE, 0, (LPARAM)&mc);
}

const char *UpdateImageTitle(HWND window) { return RecordTitle(WindowRecord(window)); }

void RetitleImageWindow(HWND child) {
  const char *title = UpdateImageTitle(child);
  if (child && title && *title) SetWindowTextA(child, title);
}

const char *RecordTitle(const ImageRecord *r) {
  static thread_local char title[600];
  title[0] = 0;
  if (!r) return title;
  // The page ratio shows as "P", unless it is full size.
  const bool page = r->ZoomXNum == r->FitXNum && r->ZoomXDen == r->FitXDen && r->ZoomXNum != r->ZoomXDen;
  int n = page ? FormatText(title, sizeof title, "%s (P)", r->FileName)
               : FormatText(title, sizeof title, "%s (%d:%d)", r->FileName, (int)r->ZoomXNum, (int)r->ZoomXDen);
  if (r->Link) {
    ImageRecord *src = WindowRecord(WindowLinkSource(r->Link));
    if (src) n += FormatText(title + n, sizeof title - n, " <%s>", src->FileName);
  }
  if (InDrawMode(r) || ObjDrawSetNotEmpty(r->ObjLayer)) {
    std::string objects = ObjectsDisplayName(r);
    FormatText(title + n, sizeof title - n, " [%s]", objects.c_str());
  }
  return title;
}

std::string ObjectsDisplayName(const ImageRecord *r) {
  if (r && r->ObjLayer && r->ObjLayer->path[0]) return PathFileName(r->ObjLayer->path);
  return GetResString(IDS_UNTITLED);
}

void DescribeImage(const ImageRecord *r, char *buffer, size_t size) {
  if (!buffer || !size) return;
  const char *type = (r->ImageFlags & IF_COLORMAPPED)  ? "Color Mapped"
                     : (r->ImageFlags & IF_MONOCHROME) ? "Monochrome"
                     : (r->ImageFlags & IF_GREY)       ? "Grayscale"
                     : (r->ImageFlags & IF_CMYK)       ? (r->BitsPerPixel == 40 ? "CMYK+Alpha" : "CMYK")
                                                       : "True Color";
  const char *compressed =
      (r->ImageFlags & IF_COMPRESSED) ? ((r->ImageFlags & IF_LZW) ? "LZW Compressed " : "Compressed ") : "";
  FormatText(buffer, size, "(%dx%dx%d %s%s)", (int)r->Width, (int)r->Height, (int)r->BitsPerPixel, compressed, type);
}

// ---- The minimised child's picture

int BuildIconicPicture(ImageRecord *r, int width, int height, COLORREF back, std::vector<uint8_t> &out) {
  if (width <= 0 || height <= 0) return 0;
  out.assign((size_t)width * height * 4, 0);
  for (size_t i = 0; i < out.size(); i += 4) {
    out[i] = GetBValue(back), out[i + 1] = GetGValue(back), out[i + 2] = GetRValue(back);
  }
  if (!r) return 0;
  // The visible part of the image, in view coordinates (y up).
  const int x0 = std::max(r->OriginX, 0), x1 = std::min(r->ImageX1, r->VisX1);
  const int y0 = std::max(r->OriginY, 0), y1 = std::min(r->ImageY1, r->VisY1);
  const int sw = x1 - x0 + 1, sh = y1 - y0 + 1;
  if (sw <= 0 || sh <= 0) return 0;
  // Fit it keeping its proportions, centred; steps carry an 8-bit fraction.
  int dw = width, dh = height;
  if ((int64_t)sw * height >= (int64_t)sh * width)
    dh = std::max<int>((int)((int64_t)sh * width / sw), 1);
  else
    dw = std::max<int>((int)((int64_t)sw * height / sh), 1);
  const int ox = (width - dw) / 2, oy = (height - dh) / 2;
  const int64_t stepX = ((int64_t)sw << 8) / dw, stepY = ((int64_t)sh << 8) / dh;
  std::vector<uint8_t> row((size_t)sw * 4);
  int have = -1;
  for (int j = 0; j < dh; j++) {
    const int viewRow = y1 - (int)((j * stepY) >> 8);
    if (viewRow != have) {
      if (!ReadScreenPixels(r, row.data(), x0, x1, viewRow, 0)) return 0;
      have = viewRow;
    }
    uint8_t *to = &out[((size_t)(oy + j) * width + ox) * 4];
    for (int i = 0; i < dw; i++, to += 4) {
      const uint8_t *from = &row[(size_t)((i * stepX) >> 8) * 4];
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
  }
  return 1;
}

void PaintIconicImage(HWND child, const PAINTSTRUCT *ps) {
  ImageRecord *r = WindowRecord(child);
  if (!ps || !ps->hdc) return;
  RECT c;
  GetClientRect(child, &c);
  if (c.right <= 0 || c.bottom <= 0) return;
  COLORREF back = GetSysColor(COLOR_APPWORKSPACE);
  if (GetDeviceCaps(ps->hdc, BITSPIXEL) < 16) back = GetNearestColor(ps->hdc, back);
  std::vector<uint8_t> pixels;
  // Rows missing from the cache are read from the image: not while a task holds it.
  const bool mine = r && (r->QueuePlayback || TakeMutex(r->Mutex));
  BuildIconicPicture(mine ? r : nullptr, c.right, c.bottom, back, pixels);
  if (mine && !r->QueuePlayback && r->Mutex) ReleaseMutex(r->Mutex);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = c.right;
  bi.bmiHeader.biHeight = -c.bottom;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(ps->hdc, 0, 0, c.right, c.bottom, 0, 0, 0, c.bottom, pixels.data(), &bi, DIB_RGB_COLORS);
}

// ---- Rectangles

int IntersectRects(const RECT *a, const RECT *b, RECT *out) {
  if (!a || !out) return 0;
  if (!b) {
    *out = *a;
    return 1;
  }
  // Edges are inclusive: rectangles that share an edge meet on it.
  RECT m = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom)};
  if (m.left > m.right || m.top > m.bottom) return 0;
  *out = m;
  return 1;
}

int ClipRectToClient(RECT *rect, HWND window) {
  if (!rect) return 0;
  RECT c;
  if (!window || !GetClientRect(window, &c)) return 0;
  rect->left = std::max(rect->left, c.left), rect->top = std::max(rect->top, c.top);
  rect->right = std::min(rect->right, c.right), rect->bottom = std::min(rect->bottom, c.bottom);
  return rect->right > rect->left && rect->bottom > rect->top;
}

void AddRulerOffset(ImageRecord *r, SIZE *size) {
  int rw = 0, rh = 0;
  if (r && size && (r->ImageState & IS_RULERS) && AddRulerThickness(r, &rw, &rh)) size->cx += rw, size->cy += rh;
}

int RepaintFromScreenCache(ImageRecord *r, const RECT *rect) {
  if (!r || !r->Pane) return 0;
  RECT all;
  if (!rect) {
    GetClientRect(r->Pane, &all);
    rect = &all;
  }
  PaneDrawDC dc(r, nullptr);
  if (!dc) return 0;
  return PaintFromScreenCache(r->Pane, r, dc, rect);
}
