// The drawing objects on the screen with all their attributes (fills,
// edges, soft parts, shadows): over a rectangle the pane has just painted,
// the pixels the screen cache shows there are read into a render buffer,
// the objects are drawn into it at the view's zoom and the buffer goes back
// to the pane. Target rows run up as the view's rows do, so the shadows'
// offsets need no turning. User-interface thread.
#include "objects/render/display.h"
#include "objects/fills/bitmapfill.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/util/docunits.h"
#include "objects/render/draw.h"
#include "objects/render/pixels.h"
#include "objects/tools/drawtools.h"
#include "objects/objects.h"
#include "panels/panels.h"
#include "paint/rowkernels.h"
#include "platform/handles.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Esc stops the paint; on this thread every other key stays queued for the
// tools (see EscapePressed). context: the paint's held flag (EscapeReleasedAfter).
int EscapeReleased(void *context) { return EscapeReleasedAfter((bool *)context); }

// The part of a window rectangle (right and bottom exclusive) that shows
// the picture, in zoomed pixels: x from the picture's left edge, y up from
// its bottom row, both inclusive. False when nothing of it shows.
bool ZoomedArea(const ImageRecord *r, const RECT *window, PixelRect *out) {
  const int zw = ZoomedWidth(r), zh = ZoomedHeight(r);
  // View x is window x; view y runs up from the pane's row VisY1.
  const int vx0 = std::max({(int)window->left, r->VisX0, r->OriginX});
  const int vx1 = std::min({(int)window->right - 1, r->VisX1, r->OriginX + zw - 1});
  const int vy0 = std::max({r->VisY1 - ((int)window->bottom - 1), r->VisY0, r->OriginY});
  const int vy1 = std::min({r->VisY1 - (int)window->top, r->VisY1, r->OriginY + zh - 1});
  if (vx0 > vx1 || vy0 > vy1) return false;
  *out = {vx0 - r->OriginX, vy0 - r->OriginY, vx1 - r->OriginX, vy1 - r->OriginY};
  return true;
}

}  // namespace

namespace {

// This thread's render strip: the pane's pixels of one paint with the objects
// drawn over them, 4 bytes a pixel, row 0 the lowest row shown (as a
// bottom-up DIB keeps it), and where it lies on the pane.
struct RenderStrip {
  ImageRecord *image = nullptr;  // null: no strip
  HDC dc = nullptr;
  RECT window = {};  // right and bottom exclusive
  std::vector<uint8_t> pixels;
};
thread_local RenderStrip t_strip;

bool MaskShown(const ImageRecord *r) { return r->MaskMode == MASK_USE || r->MaskMode == MASK_BUILD; }

void ShowPixels(HDC dc, const RECT &at, const uint8_t *pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = at.right - at.left;
  info.bmiHeader.biHeight = at.bottom - at.top;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, at.left, at.top, (DWORD)(at.right - at.left), (DWORD)(at.bottom - at.top), 0, 0, 0,
                    (UINT)(at.bottom - at.top), pixels, &info, DIB_RGB_COLORS);
}

}  // namespace

void ShowRenderStrip(ImageRecord *r, const RECT *rect) {
  const RenderStrip &s = t_strip;
  if (!r || s.image != r || !s.dc || (r->WindowState & WST_MINIMISED)) return;
  RECT at = s.window;
  if (rect) {
    const RECT asked = {rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    if (!IntersectRect(&at, &asked, &s.window)) return;
  }
  const int w = at.right - at.left, h = at.bottom - at.top, stride = s.window.right - s.window.left;
  if (w <= 0 || h <= 0) return;
  const bool mask = MaskShown(r);
  if (!mask && EqualRect(&at, &s.window)) {
    ShowPixels(s.dc, at, s.pixels.data());
    return;
  }
  std::vector<uint8_t> shown, row;
  try {
    shown.resize((size_t)w * h * 4);
    row.resize((size_t)w * 4);
  } catch (const std::bad_alloc &) {
    ReportAssertAt("objdisp", 120);
    return;
  }
  for (int k = 0; k < h; k++) {
    // Row k from the bottom of the target; its window row and strip row.
    const int y = at.bottom - 1 - k, from = s.window.bottom - 1 - y;
    const uint8_t *strip = s.pixels.data() + ((size_t)from * stride + (at.left - s.window.left)) * 4;
    uint8_t *out = shown.data() + (size_t)k * w * 4;
    if (!mask) {
      memcpy(out, strip, (size_t)w * 4);
      continue;
    }
    // Under a mask the objects show where the mask lets the pixels through:
    // the strip goes over the pixels shown by their alpha, the mask.
    if (!ReadScreenPixels(r, out, at.left, at.right - 1, r->VisY1 - y, 0)) return;
    memcpy(row.data(), strip, (size_t)w * 4);
    const bool outside = r->MaskPlace == MASK_OUTSIDE;
    for (int i = 0; i < w; i++) row[i * 4 + 3] = outside ? (uint8_t)(255 - out[i * 4 + 3]) : out[i * 4 + 3];
    CompositeRowAlpha(row.data(), out, w, 4, CF_STRAIGHT);
  }
  ShowPixels(s.dc, at, shown.data());
}

void FreeRenderStrip(ImageRecord *r) {
  RenderStrip &s = t_strip;
  if (!r || s.image != r) return;
  const RECT rect = s.window;
  s = RenderStrip{};
  // The grid and guides that lie over the objects, drawn over the pixels the
  // strip covered; those below them went into the strip.
  XorGridAndGuides(r, &rect);
}

int ObjPaintLayer(ImageRecord *r, HDC dc, const RECT *paint, int antiAlias) {
  const ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer || !dc || !paint || !layer->active.objects.head) return 1;
  PixelRect area;
  if (r->ZoomXNum <= 0 || r->ZoomXDen <= 0 || !ZoomedArea(r, paint, &area)) return 1;
  const int w = area.right - area.left + 1, h = area.bottom - area.top + 1;
  RenderStrip &strip = t_strip;
  try {
    strip.pixels.resize((size_t)w * (size_t)h * 4);
  } catch (const std::bad_alloc &) {
    strip = RenderStrip{};
    ReportAssertAt("objdisp", 40);
    return 0;
  }
  const int wx0 = area.left + r->OriginX;
  strip.image = r;
  strip.dc = dc;
  strip.window = {wx0, r->VisY1 - (area.bottom + r->OriginY), wx0 + w, r->VisY1 - (area.top + r->OriginY) + 1};
  for (int k = 0; k < h; k++) {
    uint8_t *row = strip.pixels.data() + (size_t)k * w * 4;
    if (!ReadScreenPixels(r, row, wx0, wx0 + w - 1, area.top + k + r->OriginY, 0)) {
      strip = RenderStrip{};
      return 0;
    }
    for (int i = 0; i < w; i++) row[i * 4 + 3] = 255;
  }
  if (IsGridBelowObjects(r)) {
    PixelBuffer below{w, h, {}, 4, w * 4, strip.pixels.data()};
    below.rect = {strip.window.left, strip.window.top, strip.window.right, strip.window.bottom};
    PaintGridAndGuides(&below, r);
  }

  ObjRowTarget target{};
  target.pixelBytes = 4;
  target.buffer = strip.pixels.data();
  target.bufferStride = w * 4;
  target.renderRect = area;
  ObjDrawContext ctx{};
  ctx.rows = &target;
  ObjRowRenderers(&target, &ctx.scan);
  ctx.scan.shadeLine = ObjShadeRow;
  ctx.antiAlias = antiAlias ? 1 : 0;
  ctx.unitsPerDoc = DocUnitsToPixels(r->Width, r->Height, antiAlias ? 4 : 1) * r->ZoomXNum / r->ZoomXDen;
  ctx.clip = area;
  ctx.layers = r->Layers;
  bool escHeld = EscapeDown();
  ctx.cancelled = EscapeReleased;
  ctx.cancelContext = &escHeld;
  ctx.bitmapPixels = ProgramBitmapPixels;
  static_assert(sizeof ctx.bitmapKey == sizeof(ColorSwatch), "the key is a colour swatch");
  memcpy(ctx.bitmapKey, &ThreadOptions().canvas, sizeof ctx.bitmapKey);
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const int rc = ObjRenderAll(&ctx, &layer->active.objects);
  ObjRowTargetFree(&target);
  // What was drawn before an Escape stays; a failure shows nothing new.
  if (rc == ZE_OK || rc == ZE_CANCELLED) ShowRenderStrip(r, nullptr);
  FreeRenderStrip(r);
  SetCursor(old);
  if (rc != ZE_OK && rc != ZE_CANCELLED) {
    ReportError(rc, r->FileName[0] ? r->FileName : nullptr);
    return 0;
  }
  return rc == ZE_OK ? 1 : 0;
}

void ObjInvalidate(ImageRecord *r, const PixelRect *doc) {
  if (!r || !r->Pane) return;
  if (!doc) {
    InvalidateRect(r->Pane, nullptr, FALSE);
    return;
  }
  int32_t x0 = doc->left, y0 = doc->top, x1 = doc->right, y1 = doc->bottom;
  UnzoomPoint(r, &x0, &y0);
  UnzoomPoint(r, &x1, &y1);
  POINT a = {x0, y0}, b = {x1, y1};
  ImageToWindowInPlace(r, &a);
  ImageToWindowInPlace(r, &b);
  // A zoomed pixel and the rounding of the conversions on every side.
  const int pad = 2 + (r->ZoomXDen > 0 ? r->ZoomXNum / r->ZoomXDen : 1);
  const RECT rect = {std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad, std::max(a.x, b.x) + pad + 1,
                     std::max(a.y, b.y) + pad + 1};
  InvalidateRect(r->Pane, &rect, FALSE);
}

void ObjPreviewRender(ImageRecord *r) {
  if (!r || !r->Pane || !r->ObjLayer || r->ObjLayer->lassoSetActive) return;
  // Out of the outline view: the outlines go with a repaint, then the
  // objects are drawn anti-aliased over it. A paint still pending is done
  // first, so that the overlay on the pane is the one drawn last.
  if (r->ObjLayer->outlineMode) {
    r->ObjLayer->outlineMode = 0;
    RedrawWindow(r->Pane, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  } else {
    UpdateWindow(r->Pane);
  }
  ObjSyncViewGeometry(r);
  WindowDC dc(r->Pane);
  RECT client;
  GetClientRect(r->Pane, &client);
  // The selection overlay (XOR) is taken off, the objects drawn over the
  // picture, and the overlay drawn again on top of them.
  ObjPaintOverlay(r, dc, &client);
  ObjPaintLayer(r, dc, &client, 1);
  ObjPaintOverlay(r, dc, &client);
}
